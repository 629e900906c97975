#include "core/audio/audio_player.h"

#include "platform/audio/audio_backend.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"

#include <cmath>

namespace Quillmoor::Core::Modules::Audio {

using HomeDesign::DataManagement::AudioClipType;
using HomeDesign::DataManagement::AudioFile;

namespace {
Platform::Ref<AudioPlayer>& Current() {
    static Platform::Ref<AudioPlayer> current;
    return current;
}

// Float seconds as the clock's doubles: 0.2f waits 0.2 s, not 0.2000000030 s (a frame later).
double Seconds(float s) { return std::round(static_cast<double>(s) * 1e6) / 1e6; }

bool IsLoopingMusic(std::string_view name) {
    return name == "HomeEditorMusic" || name == "Match3Music" || name == AudioPlayer::IntroMusicName;
}
}  // namespace

AudioPlayer* AudioPlayer::Instance() {
    if (!Current()) Current() = Platform::SceneObject::FindObjectOfType<AudioPlayer>(false);
    return Current().Get();
}

void AudioPlayer::Awake() { Current() = this; }

void AudioPlayer::OnDestroy() {
    if (Current().Get() == this) Current().Reset();
}

Platform::AudioMixer* AudioPlayer::Mixer() const {
    Platform::AudioSource* music = _musicSource.Get();
    if (!music || !music->outputAudioMixerGroup()) return nullptr;
    return &music->outputAudioMixerGroup()->audioMixer();
}

void AudioPlayer::SetSoundSetting(bool isMusicOn, bool isSfxOn) {
    _isMusicOn = isMusicOn;
    _isSfxOn = isSfxOn;
    if (auto* m = _musicSource.Get()) m->SetMute(!isMusicOn);
    if (auto* s = _sfxSource.Get()) s->SetMute(!isSfxOn);
}

void AudioPlayer::Stop() {
    if (auto* m = _musicSource.Get()) m->Stop();
    if (auto* s = _sfxSource.Get()) s->Stop();
}

AudioFile* AudioPlayer::FindClip(std::string_view clipName) const {
    if (!_audioData) return nullptr;
    return _audioData->Find(clipName);
}

void AudioPlayer::PlayClip(std::string_view clipName, float delay) {
    if (clipName.empty()) return;
    AudioFile* entry = FindClip(clipName);
    if (!entry) return;
    auto clip = entry->GetClip();
    if (!clip) return;
    if (entry->type == AudioClipType::Music) {
        if (!_isMusicOn || (_isIntroMusicActive && clipName != IntroMusicName)) return;
        Platform::AudioSource* music = _musicSource.Get();
        if (!music) return;
        if (music->clip() == clip && music->isPlaying()) return;
        music->SetLoop(IsLoopingMusic(clipName));
        music->SetClip(clip);
        music->PlayDelayed(delay);
        return;
    }
    if (!_isSfxOn) return;
    StartRoutine(PlayAfter(Platform::Ref<AudioPlayer>(this), std::move(clip), delay));
}

Platform::Routine AudioPlayer::PlayAfter(Platform::Ref<AudioPlayer> self, std::shared_ptr<Platform::AudioClip> clip,
                                         float delay) {
    // Never in the calling frame, also for a zero delay.
    if (delay > 0)
        co_await Platform::WaitSeconds(Seconds(delay));
    else
        co_await Platform::NextFrame();
    if (AudioPlayer* p = self.Get())
        if (auto* sfx = p->_sfxSource.Get()) sfx->PlayOneShot(clip, 1.0f);
}

void AudioPlayer::PlayLoopingClip(std::string_view clipName, float delay) {
    if (clipName.empty()) return;
    AudioFile* entry = FindClip(clipName);
    if (!entry) return;
    auto clip = entry->GetClip();
    if (!clip) return;
    Platform::AudioSource* target = nullptr;
    if (entry->type == AudioClipType::Music) {
        if (!_isMusicOn) return;
        target = _musicSource.Get();
        if (target && target->clip() == clip && target->isPlaying()) return;
    } else {
        if (!_isSfxOn) return;
        target = _sfxSource.Get();
    }
    if (!target) return;
    target->SetLoop(true);
    target->SetClip(clip);
    if (delay > 0)
        target->PlayDelayed(delay);
    else
        target->Play();
}

void AudioPlayer::PlaySfxBurst(std::string_view clipName, int count, float gap) {
    if (count < 1 || clipName.empty() || !_isSfxOn) return;
    if (_introHornRoutine) StopRoutine(_introHornRoutine);
    _introHornRoutine = StartRoutine(Burst(Platform::Ref<AudioPlayer>(this), std::string(clipName), count, gap));
    // A burst without gaps has already ended inside StartRoutine.
    if (!IsRoutineRunning(_introHornRoutine)) _introHornRoutine = {};
}

Platform::Routine AudioPlayer::Burst(Platform::Ref<AudioPlayer> self, std::string clipName, int count, float gap) {
    AudioPlayer* p = self.Get();
    if (!p) co_return;
    AudioFile* entry = p->FindClip(clipName);
    std::shared_ptr<Platform::AudioClip> clip = entry ? entry->GetClip() : nullptr;
    if (!clip) {
        p->_introHornRoutine = {};
        co_return;
    }
    for (int i = 0; i < count; ++i) {
        p = self.Get();
        if (!p || !p->_isSfxOn) break;
        if (auto* sfx = p->_sfxSource.Get()) sfx->PlayOneShot(clip, 1.0f);
        if (i < count - 1 && gap > 0) co_await Platform::WaitSeconds(Seconds(gap));
    }
    if ((p = self.Get())) p->_introHornRoutine = {};
}

void AudioPlayer::StopIntroAudio() {
    if (_introHornRoutine) StopRoutine(_introHornRoutine);
    _introHornRoutine = {};
    if (auto* m = _musicSource.Get()) {
        if (m->isPlaying()) m->Stop();
        m->SetLoop(false);
    }
    if (auto* s = _sfxSource.Get()) {
        if (s->isPlaying()) s->Stop();
        s->SetLoop(false);
        s->SetClip(nullptr);
    }
}

void AudioPlayer::BuildPrototype(Platform::SceneObject& root) {
    Platform::AudioMixer& mixer = Platform::AudioSystem::Instance().DefaultMixer();
    auto& music = root.CreateChild("Music").AddComponent<Platform::AudioSource>();
    music.SetOutputAudioMixerGroup(mixer.FindGroup("Music"));
    auto& sfx = root.CreateChild("Sfx").AddComponent<Platform::AudioSource>();
    sfx.SetOutputAudioMixerGroup(mixer.FindGroup("SFX"));
    auto& player = root.AddComponent<AudioPlayer>();
    player.SetSources(&music, &sfx);
    player.SetAudioData(HomeDesign::DataManagement::AudioData::LoadBuiltIn());
}

}  // namespace Quillmoor::Core::Modules::Audio
