#pragma once
// AudioModule: creates the app's AudioPlayer from its prototype at load and keeps it; master pause
// and the two mixer volumes.

#include "core/audio/audio_player.h"
#include "core/content/asset_loader.h"
#include "core/di/context.h"
#include "core/di/module.h"
#include "core/di/mono_module.h"
#include "platform/audio/audio_mixer.h"
#include "platform/scene/ref.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Quillmoor::Core::Modules::Audio {

class AudioModule : public DI::MonoModule, public DI::ILoadable {
public:
    static constexpr std::string_view MusicVolumeParameter = "MusicVolume";
    static constexpr std::string_view SfxVolumeParameter = "SfxVolume";
    static constexpr float MinVolume = 0.0001f;  // −80 dB

    void OnRegister(DI::IContext& context) override;
    // Synchronous.
    void Load(std::function<void(DI::IModule& loaded)> onLoaded) override;

    AudioPlayer* GetAudioPlayer() const { return _audioPlayer.Get(); }
    // vol is clamped to [0.0001, 1] and set as 20·log10(vol) dB.
    void SetMusicVolume(float vol);
    void SetSfxVolume(float vol);
    float volume() const { return _volume; }

    static void MuteAll();
    static void UnMuteAll();

private:
    void SetVolume(std::string_view parameter, float vol);

    float _volume = 1;
    Platform::AudioMixer* _mixer = nullptr;  // the audio system's mixer, which outlives modules
    Platform::Ref<AudioPlayer> _audioPlayer;
    std::weak_ptr<AssetStreaming::AssetLoader> _assetLoader;  // kept for the screens that load through it
};

}  // namespace Quillmoor::Core::Modules::Audio
