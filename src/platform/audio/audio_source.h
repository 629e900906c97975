#pragma once
// AudioSource: plays clips through the audio backend. One main voice (Play, PlayDelayed) plus
// any number of overlapping one-shots; Stop ends all of them. Mute keeps voices running at
// zero volume, so unmuting resumes audibly where the sound is. The voice volume is
// volume × (mute ? 0 : 1) × the output group's gain, followed as the mixer changes.

#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/scene/component.h"

namespace Quillmoor::Platform {

class AudioSource : public Component {
public:
    AudioSource();
    AudioSource(const AudioSource& other);  // copies the settings, not the voices
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }  // takes effect at the next Play
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    AudioMixerGroup* outputAudioMixerGroup() const { return group_; }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);
    bool playOnAwake = false;

    void Play();                   // restarts the main voice with the clip
    void PlayDelayed(float delay); // starts it `delay` seconds later on the audio clock
    void Stop();                   // main voice, pending start and one-shots
    void Pause();
    void UnPause();
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // Playing, waiting for a delayed start, or a one-shot still sounding.
    bool isPlaying() const;

    // Starts a delayed play when due and follows mixer changes; Update calls it every frame.
    void Tick();

protected:
    void Awake() override;
    void Update() override { Tick(); }
    void OnDestroy() override { Stop(); }

private:
    friend class AudioSystem;
    struct Shot {
        AudioVoiceId voice;
        float scale;
    };
    float EffectiveVolume(float scale = 1.0f) const;
    void RefreshVolumes();
    void ForgetVoices(bool dropGroup);
    void StartMain(double time);

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    AudioMixerGroup* group_ = nullptr;

    AudioVoiceId voice_ = 0;
    bool pending_ = false;
    double pendingAt_ = 0;
    bool paused_ = false;
    std::vector<Shot> shots_;
    unsigned long long mixerRevision_ = 0;
};

}  // namespace Quillmoor::Platform
