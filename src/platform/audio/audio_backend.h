#pragma once
// Audio backends, chosen by name like SDL's drivers: "sdl_mixer" (the device; SDL's dummy
// driver when no device opens) and "recording" (headless: keeps a list of cues and never
// makes a sound). The recording backend is used only when asked for by name.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"

namespace Quillmoor::Platform {

using AudioVoiceId = std::uint64_t;  // 0: no voice

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;
    virtual bool Open() { return true; }
    virtual void Close() {}

    // Starts `clip` now; `time` is the audio clock time the start was scheduled for.
    virtual AudioVoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double time) = 0;
    virtual void Stop(AudioVoiceId voice) { (void)voice; }
    virtual void SetVolume(AudioVoiceId voice, float volume) { (void)voice, (void)volume; }
    virtual void SetPaused(AudioVoiceId voice, bool paused) { (void)voice, (void)paused; }
    virtual bool IsPlaying(AudioVoiceId voice) const { (void)voice; return false; }
    // Pauses or resumes every voice at once (the app-wide mute).
    virtual void PauseAll(bool paused) { (void)paused; }
};

// One recorded play.
struct AudioCue {
    std::string clip;
    double time = 0;
    float volume = 1;
    bool loop = false;
    AudioVoiceId voice = 0;
};

class RecordingAudioBackend : public AudioBackend {
public:
    std::string_view Name() const override { return "recording"; }
    AudioVoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double time) override;
    void Stop(AudioVoiceId voice) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetPaused(AudioVoiceId voice, bool paused) override;
    bool IsPlaying(AudioVoiceId voice) const override;
    void PauseAll(bool paused) override { allPaused_ = paused; }

    const std::vector<AudioCue>& cues() const { return cues_; }
    void ClearCues() { cues_.clear(); }
    // The current volume of a voice (after mute and mixer gain); -1 for an unknown voice.
    float VoiceVolume(AudioVoiceId voice) const;
    bool allPaused() const { return allPaused_; }
    int stopCount() const { return stops_; }

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double start = 0;
        float volume = 1;
        bool loop = false;
        bool stopped = false;
        bool paused = false;
        double pausedAt = 0;
    };
    std::vector<AudioCue> cues_;
    std::map<AudioVoiceId, Voice> voices_;
    AudioVoiceId next_ = 0;
    bool allPaused_ = false;
    int stops_ = 0;
};

struct MixerLibrary;

class SdlMixerAudioBackend : public AudioBackend {
public:
    ~SdlMixerAudioBackend() override { Close(); }
    std::string_view Name() const override { return "sdl_mixer"; }
    bool Open() override;
    void Close() override;
    AudioVoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double time) override;
    void Stop(AudioVoiceId voice) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetPaused(AudioVoiceId voice, bool paused) override;
    bool IsPlaying(AudioVoiceId voice) const override;
    void PauseAll(bool paused) override;
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return driver_; }

private:
    int ChannelOf(AudioVoiceId voice) const;
    const MixerLibrary* mix_ = nullptr;  // set by Open
    bool open_ = false;
    std::string driver_;
    std::map<AudioVoiceId, int> voiceChannel_;
    std::vector<AudioVoiceId> channelOwner_;
    AudioVoiceId next_ = 0;
};

class AudioSource;

// The audio backend in use, the clock sources schedule on, the game's mixer and the live sources.
class AudioSystem {
public:
    using Factory = std::function<std::unique_ptr<AudioBackend>()>;

    static AudioSystem& Instance();
    // The reset point for tests: closes the backend, forgets the clock and the mixer.
    static void ResetForTests();

    // Closes the backend (the device) before the app quits SDL; the next use opens one again.
    void Shutdown();

    static void RegisterBackend(const std::string& name, Factory factory);
    static std::vector<std::string> BackendNames();

    // Switches to the named backend (opening it); false for an unknown name or a failed open.
    bool Use(std::string_view name);
    // The backend in use; opens "sdl_mixer" on first use, or $QUILLMOOR_AUDIO_BACKEND when set.
    AudioBackend& Backend();
    bool HasBackend() const { return backend_ != nullptr; }
    template <typename T>
    T* BackendAs() {
        return dynamic_cast<T*>(&Backend());
    }

    // Seconds on the audio clock: the set clock, else the engine's realtimeSinceStartup (the
    // sum of the steps when headless), else real time since first use.
    double Now() const;
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

    AudioMixer& DefaultMixer();

    // Pause or resume all output (sources keep their state).
    void SetPausedAll(bool paused);
    bool pausedAll() const { return pausedAll_; }

private:
    friend class AudioSource;
    AudioSystem() = default;
    void Attach(AudioSource* s) { sources_.push_back(s); }
    void Detach(AudioSource* s);

    std::unique_ptr<AudioBackend> backend_;
    std::function<double()> clock_;
    std::unique_ptr<AudioMixer> mixer_;
    std::vector<AudioSource*> sources_;
    bool pausedAll_ = false;
};

}  // namespace Quillmoor::Platform
