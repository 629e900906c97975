/*
 * Drives one main voice and a list of one-shot voices through the backend that AudioSystem holds,
 * where voice id 0 means none. Setters store a value and push it through RefreshVolumes, which
 * recomputes volumes with EffectiveVolume. Tick does what depends on time: it starts a delayed
 * play, drops one-shots that have ended and notices mixer changes by revision. A delayed play
 * therefore starts only if Tick keeps being called.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

namespace Quillmoor::Platform {

AudioSource::AudioSource() { AudioSystem::Instance().Attach(this); }

// The voice, pending and pause members are left to their defaults, so a copy starts silent, and it
// must attach itself.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o), playOnAwake(o.playOnAwake), clip_(o.clip_), volume_(o.volume_), loop_(o.loop_), mute_(o.mute_),
      group_(o.group_) {
    AudioSystem::Instance().Attach(this);
}

AudioSource::~AudioSource() {
    Stop();
    AudioSystem::Instance().Detach(this);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

float AudioSource::EffectiveVolume(float scale) const {
    if (mute_) return 0.0f;
    const float gain = group_ ? group_->EffectiveGain() : 1.0f;
    // The clamp comes before the group gain: volume 0.8 at scale 2 counts as 1.0, and a gain of
    // 0.5 makes 0.5.
    return std::clamp(volume_ * scale, 0.0f, 1.0f) * gain;
}

void AudioSource::RefreshVolumes() {
    AudioSystem& sys = AudioSystem::Instance();
    // Noted even without a backend, or Tick would refresh again on each call.
    if (group_) mixerRevision_ = group_->audioMixer().revision();
    if (!sys.HasBackend()) return;
    AudioBackend& b = sys.Backend();
    if (voice_) b.SetVolume(voice_, EffectiveVolume());
    for (const Shot& s : shots_) b.SetVolume(s.voice, EffectiveVolume(s.scale));
}

// Unlike Stop, this makes no backend call; it only forgets the ids.
void AudioSource::ForgetVoices(bool dropGroup) {
    voice_ = 0;
    pending_ = false;
    paused_ = false;
    shots_.clear();
    if (dropGroup) group_ = nullptr;  // its mixer is going away
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    RefreshVolumes();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    RefreshVolumes();
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
    group_ = group;
    RefreshVolumes();
}

void AudioSource::StartMain(double time) {
    AudioBackend& b = AudioSystem::Instance().Backend();
    // The old voice ends first, so a source holds at most one main voice.
    if (voice_) b.Stop(voice_);
    voice_ = clip_ ? b.Play(clip_, EffectiveVolume(), loop_, time) : 0;
    paused_ = false;
}

void AudioSource::Play() {
    pending_ = false;
    StartMain(AudioSystem::Instance().Now());
}

void AudioSource::PlayDelayed(float delay) {
    if (delay <= 0) {
        Play();
        return;
    }
    // The current sound ends now, not when the delay is over.
    if (voice_) AudioSystem::Instance().Backend().Stop(voice_);
    voice_ = 0;
    pending_ = true;
    pendingAt_ = AudioSystem::Instance().Now() + delay;
}

void AudioSource::Stop() {
    pending_ = false;
    paused_ = false;
    AudioSystem& sys = AudioSystem::Instance();
    if (sys.HasBackend()) {
        AudioBackend& b = sys.Backend();
        if (voice_) b.Stop(voice_);
        for (const Shot& s : shots_) b.Stop(s.voice);
    }
    voice_ = 0;
    shots_.clear();
}

void AudioSource::Pause() {
    if (!voice_ || paused_) return;
    AudioSystem::Instance().Backend().SetPaused(voice_, true);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!voice_ || !paused_) return;
    AudioSystem::Instance().Backend().SetPaused(voice_, false);
    paused_ = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    AudioSystem& sys = AudioSystem::Instance();
    const AudioVoiceId v = sys.Backend().Play(clip, EffectiveVolume(volumeScale), false, sys.Now());
    // The scale is kept so that RefreshVolumes can recompute this shot's volume later.
    if (v) shots_.push_back(Shot{v, volumeScale});
}

bool AudioSource::isPlaying() const {
    if (pending_) return true;
    AudioSystem& sys = AudioSystem::Instance();
    if (!sys.HasBackend()) return false;
    AudioBackend& b = sys.Backend();
    if (voice_ && b.IsPlaying(voice_)) return true;
    return std::any_of(shots_.begin(), shots_.end(), [&](const Shot& s) { return b.IsPlaying(s.voice); });
}

void AudioSource::Tick() {
    AudioSystem& sys = AudioSystem::Instance();
    if (pending_ && sys.Now() >= pendingAt_) {
        pending_ = false;
        // The backend gets the due time: due at 10.0 and ticked at 10.016, it is told 10.0.
        StartMain(pendingAt_);
    }
    if (!shots_.empty() && sys.HasBackend()) {
        AudioBackend& b = sys.Backend();
        shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [&](const Shot& s) { return !b.IsPlaying(s.voice); }),
                     shots_.end());
    }
    if (group_ && group_->audioMixer().revision() != mixerRevision_) RefreshVolumes();
}

}  // namespace Quillmoor::Platform
