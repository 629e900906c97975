#include "platform/video/video_player.h"

#include <cmath>

#include "platform/render/image_decoder.h"
#include "platform/time/time.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
VideoPlayer::DecoderFactory& Factory() {
    static VideoPlayer::DecoderFactory factory;
    return factory;
}
}  // namespace

// ---- poster decoder ----

bool PosterVideoDecoder::Open(const VideoClip& clip) {
    duration_ = std::max(0.0, clip.duration);
    std::string error;
    auto img = clip.posterImage.empty() ? std::nullopt : LoadImageResource(clip.posterImage, 0, 0, &error);
    if (img) {
        poster_ = std::move(*img);
    } else {
        if (!clip.posterImage.empty()) Diag::Warn("video", "poster of " + clip.name + ": " + error);
        poster_ = Image(16, 9);
        for (std::size_t i = 3; i < poster_.pixels().size(); i += 4) poster_.pixels()[i] = 255;
    }
    return true;
}

const Image* PosterVideoDecoder::FrameAt(double, long& frameIndex) {
    frameIndex = 0;  // one picture for the whole clip
    return &poster_;
}

// ---- player ----

void VideoPlayer::SetDecoderFactory(DecoderFactory factory) { Factory() = std::move(factory); }

VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Component(o), clip(o.clip), isLooping(o.isLooping), playOnAwake(o.playOnAwake),
      waitForFirstFrame(o.waitForFirstFrame), sendFrameReadyEvents(o.sendFrameReadyEvents),
      audioOutputMode(o.audioOutputMode), playbackSpeed(o.playbackSpeed), useUnscaledTime(o.useUnscaledTime),
      muted_(o.muted_), volume_(o.volume_) {}

VideoPlayer::~VideoPlayer() { StopAudio(); }

void VideoPlayer::Awake() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() { Tick(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

bool VideoPlayer::OpenDecoder() {
    if (!clip) {
        errorReceived.Raise(*this, "no clip");
        return false;
    }
    decoder_ = Factory() ? Factory()(*clip) : nullptr;
    if (decoder_ && !decoder_->Open(*clip)) {
        const std::string why = decoder_->LastError();
        decoder_.reset();
        Diag::Warn("video", "cannot play " + clip->name + ": " + why);
        errorReceived.Raise(*this, "cannot play " + clip->name + ": " + why);
    }
    if (!decoder_) decoder_ = std::make_unique<PosterVideoDecoder>();
    if (!decoder_->Open(*clip)) {
        decoder_.reset();
        errorReceived.Raise(*this, "cannot open " + clip->name);
        return false;
    }
    audio_.reset();
    if (clip->hasAudio && !clip->audioTrack.empty()) audio_ = AudioClip::FromResource(clip->audioTrack);
    return true;
}

void VideoPlayer::Prepare() {
    if (prepared_ || preparing_) return;
    if (!OpenDecoder()) return;
    preparing_ = true;  // completes on the next tick, like a real decoder would
}

void VideoPlayer::Play() {
    if (playing_ && !paused_) return;
    if (paused_) {
        paused_ = false;
        if (voice_ && AudioSystem::Instance().HasBackend()) AudioSystem::Instance().Backend().SetPaused(voice_, false);
        return;
    }
    if (!prepared_) {
        Prepare();
        if (!preparing_) return;
        startAfterPrepare_ = true;
        return;
    }
    playing_ = true;
    time_ = 0;
    frame_ = -1;
    started.Raise(*this);
    StartAudio();
    ShowFrame();
}

void VideoPlayer::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (voice_ && AudioSystem::Instance().HasBackend()) AudioSystem::Instance().Backend().SetPaused(voice_, true);
}

void VideoPlayer::Stop() {
    StopAudio();
    playing_ = paused_ = preparing_ = startAfterPrepare_ = false;
    prepared_ = false;  // like the usual players: Stop releases what Prepare made
    decoder_.reset();
    time_ = 0;
    frame_ = -1;
    image_ = nullptr;
}

void VideoPlayer::SetDirectAudioMute(bool mute) {
    muted_ = mute;
    if (voice_ && AudioSystem::Instance().HasBackend())
        AudioSystem::Instance().Backend().SetVolume(voice_, muted_ ? 0.0f : volume_);
}

void VideoPlayer::SetDirectAudioVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    SetDirectAudioMute(muted_);
}

void VideoPlayer::StartAudio() {
    StopAudio();
    if (!audio_ || audioOutputMode == VideoAudioOutputMode::None) return;
    AudioSystem& sys = AudioSystem::Instance();
    voice_ = sys.Backend().Play(audio_, muted_ ? 0.0f : volume_, isLooping, sys.Now());
}

void VideoPlayer::StopAudio() {
    if (voice_ && AudioSystem::Instance().HasBackend()) AudioSystem::Instance().Backend().Stop(voice_);
    voice_ = 0;
}

void VideoPlayer::ShowFrame() {
    if (!decoder_) return;
    long index = 0;
    const Image* img = decoder_->FrameAt(time_, index);
    if (std::string error = decoder_->TakeError(); !error.empty()) {
        Diag::Warn("video", clip->name + ": " + error);
        errorReceived.Raise(*this, clip->name + ": " + error);
        if (!decoder_) return;
    }
    if (img && index != frame_) {
        frame_ = index;
        image_ = img;
        if (sendFrameReadyEvents) frameReady.Raise(*this, index);
    }
}

void VideoPlayer::Tick(double dt) {
    if (preparing_) {
        preparing_ = false;
        prepared_ = true;
        prepareCompleted.Raise(*this);
        if (startAfterPrepare_) {
            startAfterPrepare_ = false;
            Play();
        }
        return;  // the frame that finished preparing does not also advance the clip
    }
    if (!playing_ || paused_ || dt <= 0) return;
    time_ += dt * playbackSpeed;
    const double len = length();
    // A tiny tolerance so a clip of 2 s at 1/60 s steps ends on the frame that reaches 2 s.
    if (time_ + 1e-9 >= len) {
        if (isLooping && len > 0) {
            // Subtract rather than fmod: a time a hair under the length must not end twice.
            time_ = std::max(0.0, time_ - len);
            if (time_ >= len) time_ = std::fmod(time_, len);
            loopPointReached.Raise(*this);
            frame_ = -1;
            StartAudio();
        } else {
            time_ = len;
            playing_ = false;
            StopAudio();
            loopPointReached.Raise(*this);
            return;
        }
    }
    ShowFrame();
}

}  // namespace Quillmoor::Platform
