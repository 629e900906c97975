#include "core/audio/audio_module.h"

#include "platform/audio/audio_backend.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quillmoor::Core::Modules::Audio {

void AudioModule::OnRegister(DI::IContext& context) {
    MonoModule::OnRegister(context);
    _assetLoader = context.Get<AssetStreaming::AssetLoader>();
}

void AudioModule::Load(std::function<void(DI::IModule& loaded)> onLoaded) {
    if (!_audioPlayer) {
        auto& tree = Platform::SceneTree::Require();
        if (!tree.HasPrototype(AudioPlayer::PrototypeName))
            tree.RegisterPrototype(std::string(AudioPlayer::PrototypeName), &AudioPlayer::BuildPrototype);
        Platform::SceneObject& object = Platform::Instantiate(AudioPlayer::PrototypeName, nullptr);
        _audioPlayer = object.GetComponent<AudioPlayer>();
        Platform::DontDestroyOnLoad(object);
        _mixer = _audioPlayer ? _audioPlayer->Mixer() : nullptr;
    }
    if (onLoaded) onLoaded(*this);
}

void AudioModule::SetVolume(std::string_view parameter, float vol) {
    _volume = std::clamp(vol, MinVolume, 1.0f);
    if (_mixer) _mixer->SetFloat(parameter, 20.0f * std::log10(_volume));
}

void AudioModule::SetMusicVolume(float vol) { SetVolume(MusicVolumeParameter, vol); }
void AudioModule::SetSfxVolume(float vol) { SetVolume(SfxVolumeParameter, vol); }

void AudioModule::MuteAll() { Platform::AudioSystem::Instance().SetPausedAll(true); }
void AudioModule::UnMuteAll() { Platform::AudioSystem::Instance().SetPausedAll(false); }

}  // namespace Quillmoor::Core::Modules::Audio
