#include "platform/audio/audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/app/engine.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer_library.h"
#include "platform/time/time.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
constexpr std::string_view kCategory = "audio";

// Silent stand-in when not even SDL's dummy driver opens, so a game build never falls back to
// the recording backend.
class SilentAudioBackend : public AudioBackend {
public:
    std::string_view Name() const override { return "none"; }
    AudioVoiceId Play(const std::shared_ptr<AudioClip>&, float, bool, double) override { return 0; }
};

std::map<std::string, AudioSystem::Factory, std::less<>>& Registry() {
    static std::map<std::string, AudioSystem::Factory, std::less<>> registry = {
        {"sdl_mixer", [] { return std::make_unique<SdlMixerAudioBackend>(); }},
        {"recording", [] { return std::make_unique<RecordingAudioBackend>(); }},
    };
    return registry;
}
}  // namespace

// ---- recording ----

AudioVoiceId RecordingAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double time) {
    const AudioVoiceId id = ++next_;
    voices_[id] = Voice{clip, time, volume, loop};
    cues_.push_back(AudioCue{clip ? clip->name() : std::string(), time, volume, loop, id});
    return id;
}

void RecordingAudioBackend::Stop(AudioVoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.stopped) return;
    it->second.stopped = true;
    ++stops_;
}

void RecordingAudioBackend::SetVolume(AudioVoiceId voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void RecordingAudioBackend::SetPaused(AudioVoiceId voice, bool paused) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused == paused) return;
    const double now = AudioSystem::Instance().Now();
    if (paused) {
        it->second.pausedAt = now;
    } else {
        it->second.start += now - it->second.pausedAt;  // the clip resumes where it was
    }
    it->second.paused = paused;
}

bool RecordingAudioBackend::IsPlaying(AudioVoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    if (v.stopped || v.paused) return false;
    if (v.loop) return true;
    const double length = v.clip ? v.clip->length() : 0.0;
    return AudioSystem::Instance().Now() < v.start + length;
}

float RecordingAudioBackend::VoiceVolume(AudioVoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1.0f : it->second.volume;
}

// ---- SDL_mixer ----

bool SdlMixerAudioBackend::Open() {
    if (open_) return true;
    mix_ = MixerLibrary::Get();
    if (!mix_) {
        Diag::Error(kCategory, "audio could not open: " + MixerLibrary::LoadError());
        return false;
    }
    auto tryOpen = [mix = mix_]() -> bool {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (mix->Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    };
    if (!tryOpen()) {
        Diag::Warn(kCategory, std::string("no audio device (") + SDL_GetError() + "), using the dummy driver");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!tryOpen()) {
            Diag::Error(kCategory, std::string("audio could not open: ") + SDL_GetError());
            return false;
        }
    }
    mix_->Mix_Init(MIX_INIT_OGG);
    mix_->Mix_AllocateChannels(32);
    channelOwner_.assign(32, 0);
    const char* drv = SDL_GetCurrentAudioDriver();
    driver_ = drv ? drv : "";
    open_ = true;
    return true;
}

void SdlMixerAudioBackend::Close() {
    if (!open_) return;
    mix_->Mix_HaltChannel(-1);
    mix_->Mix_CloseAudio();
    mix_->Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    voiceChannel_.clear();
    channelOwner_.clear();
    open_ = false;
}

AudioVoiceId SdlMixerAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, double) {
    if (!open_ || !clip) return 0;
    if (!clip->backendData) {
        const auto& bytes = clip->bytes();
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* chunk = rw ? mix_->Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            Diag::Error(kCategory, "cannot decode clip " + clip->name() + ": " + Mix_GetError());
            return 0;
        }
        clip->backendData = std::shared_ptr<void>(
            chunk, [release = mix_->Mix_FreeChunk](void* c) { release(static_cast<Mix_Chunk*>(c)); });
    }
    auto* chunk = static_cast<Mix_Chunk*>(clip->backendData.get());
    int channel = mix_->Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {  // every channel busy: grow and try once more
        const int n = mix_->Mix_AllocateChannels(-1);
        mix_->Mix_AllocateChannels(n * 2);
        channelOwner_.resize(static_cast<std::size_t>(n) * 2, 0);
        channel = mix_->Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) return 0;
    }
    mix_->Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    const AudioVoiceId id = ++next_;
    if (static_cast<std::size_t>(channel) >= channelOwner_.size()) channelOwner_.resize(channel + 1, 0);
    if (AudioVoiceId old = channelOwner_[channel]) voiceChannel_.erase(old);
    channelOwner_[channel] = id;
    voiceChannel_[id] = channel;
    return id;
}

int SdlMixerAudioBackend::ChannelOf(AudioVoiceId voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return -1;
    return channelOwner_[it->second] == voice ? it->second : -1;
}

void SdlMixerAudioBackend::Stop(AudioVoiceId voice) {
    if (int ch = ChannelOf(voice); ch >= 0) mix_->Mix_HaltChannel(ch);
    voiceChannel_.erase(voice);
}

void SdlMixerAudioBackend::SetVolume(AudioVoiceId voice, float volume) {
    if (int ch = ChannelOf(voice); ch >= 0)
        mix_->Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlMixerAudioBackend::SetPaused(AudioVoiceId voice, bool paused) {
    if (int ch = ChannelOf(voice); ch >= 0) paused ? mix_->Mix_Pause(ch) : mix_->Mix_Resume(ch);
}

bool SdlMixerAudioBackend::IsPlaying(AudioVoiceId voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && mix_->Mix_Playing(ch) && !mix_->Mix_Paused(ch);
}

void SdlMixerAudioBackend::PauseAll(bool paused) {
    if (!open_) return;
    paused ? mix_->Mix_Pause(-1) : mix_->Mix_Resume(-1);
}

// ---- AudioSystem ----

AudioSystem& AudioSystem::Instance() {
    static AudioSystem system;
    return system;
}

void AudioSystem::ResetForTests() {
    AudioSystem& s = Instance();
    if (s.backend_) s.backend_->Close();
    s.backend_.reset();
    s.clock_ = nullptr;
    s.mixer_.reset();
    s.pausedAll_ = false;
    for (AudioSource* src : s.sources_) src->ForgetVoices(true);
}

void AudioSystem::Shutdown() {
    for (AudioSource* src : sources_) src->ForgetVoices(false);
    if (backend_) backend_->Close();
    backend_.reset();
}

void AudioSystem::RegisterBackend(const std::string& name, Factory factory) { Registry()[name] = std::move(factory); }

std::vector<std::string> AudioSystem::BackendNames() {
    std::vector<std::string> names;
    for (const auto& [name, f] : Registry()) names.push_back(name);
    return names;
}

bool AudioSystem::Use(std::string_view name) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        Diag::Error(kCategory, "unknown audio backend: " + std::string(name));
        return false;
    }
    auto backend = it->second();
    if (!backend || !backend->Open()) return false;
    for (AudioSource* src : sources_) src->ForgetVoices(false);
    if (backend_) backend_->Close();
    backend_ = std::move(backend);
    if (pausedAll_) backend_->PauseAll(true);
    return true;
}

AudioBackend& AudioSystem::Backend() {
    if (!backend_) {
        const char* env = std::getenv("QUILLMOOR_AUDIO_BACKEND");
        if (!Use(env && *env ? env : "sdl_mixer")) backend_ = std::make_unique<SilentAudioBackend>();
    }
    return *backend_;
}

double AudioSystem::Now() const {
    if (clock_) return clock_();
    // The engine's real-time clock: in headless runs the sum of the steps, so cues are repeatable.
    if (Engine::Current()) return Time::realtimeSinceStartup();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

AudioMixer& AudioSystem::DefaultMixer() {
    if (!mixer_) mixer_ = AudioMixer::CreateDefault();
    return *mixer_;
}

void AudioSystem::SetPausedAll(bool paused) {
    pausedAll_ = paused;
    if (backend_) backend_->PauseAll(paused);
}

void AudioSystem::Detach(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

}  // namespace Quillmoor::Platform
