#pragma once
// AudioPlayer: plays every music and effect of the game by name from the clip table, honouring
// the music and effects switches. One per app, built from the prototype "AudioPlayer".

#include "core/audio/audio_data.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace Quillmoor::Core::Modules::Audio {

class AudioPlayer : public Platform::Component {
public:
    static constexpr std::string_view PrototypeName = "AudioPlayer";
    static constexpr std::string_view IntroMusicName = "LoadingIntroBackground";

    AudioPlayer() = default;
    AudioPlayer(const AudioPlayer& o)
        : Platform::Component(o), _audioData(o._audioData), _musicSource(o._musicSource), _sfxSource(o._sfxSource) {}

    // The current player, else the first active one in the loaded scenes (may be nullptr).
    static AudioPlayer* Instance();

    Platform::AudioMixer* Mixer() const;

    void SetSoundSetting(bool isMusicOn, bool isSfxOn);
    std::array<bool, 2> GetSoundSetting() const { return {_isMusicOn, _isSfxOn}; }
    void Stop();
    void SetIntroMusicActive(bool active) { _isIntroMusicActive = active; }

    void PlayClip(std::string_view clipName, float delay = 0);
    void PlayLoopingClip(std::string_view clipName, float delay = 0);
    void PlaySfxBurst(std::string_view clipName, int count, float gap);
    void StopIntroAudio();

    // Set on the prototype.
    void SetAudioData(std::shared_ptr<HomeDesign::DataManagement::AudioData> data) { _audioData = std::move(data); }
    void SetSources(Platform::AudioSource* music, Platform::AudioSource* sfx) {
        _musicSource = music;
        _sfxSource = sfx;
    }
    Platform::AudioSource* musicSource() const { return _musicSource.Get(); }
    Platform::AudioSource* sfxSource() const { return _sfxSource.Get(); }
    bool isBurstRunning() const { return IsRoutineRunning(_introHornRoutine); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_musicSource);
        r.Remap(_sfxSource);
    }

    // The prototype: the player with a "Music" and an "Sfx" source on the default mixer's groups
    // and the built-in clip table.
    static void BuildPrototype(Platform::SceneObject& root);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    HomeDesign::DataManagement::AudioFile* FindClip(std::string_view clipName) const;
    static Platform::Routine PlayAfter(Platform::Ref<AudioPlayer> self, std::shared_ptr<Platform::AudioClip> clip,
                                       float delay);
    static Platform::Routine Burst(Platform::Ref<AudioPlayer> self, std::string clipName, int count, float gap);

    std::shared_ptr<HomeDesign::DataManagement::AudioData> _audioData;
    Platform::Ref<Platform::AudioSource> _musicSource;
    Platform::Ref<Platform::AudioSource> _sfxSource;
    bool _isMusicOn = true;
    bool _isSfxOn = true;
    bool _isIntroMusicActive = false;
    Platform::RoutineHandle _introHornRoutine;
};

}  // namespace Quillmoor::Core::Modules::Audio
