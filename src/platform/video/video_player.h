#pragma once
// VideoPlayer: plays a VideoClip. Decoding goes through a VideoDecoder chosen by a factory; the
// built-in one shows the clip's poster image for the clip's configured duration, so timing, events
// and audio behave as with a real video. A decoder that cannot open its clip raises errorReceived
// and the poster plays instead, so the end still arrives.
//   Prepare → prepareCompleted (next tick); Play → started, frameReady(0), … loopPointReached
//   at the end (again each cycle when looping); Stop rewinds. Time advances by the frame clock
//   (Update) or by Tick(dt).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/render/image.h"
#include "platform/scene/component.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {

// A configured clip record.
struct VideoClip {
    std::string name;
    std::string posterImage;  // asset path of the poster (PNG or SVG)
    double duration = 0;      // seconds
    bool hasAudio = false;
    std::string audioTrack;   // asset path of the sound played with it (WAV/OGG), optional
    double frameRate = 30;
    std::string videoFile{};  // asset path of the video; empty: the poster plays
    int width = 0, height = 0;  // the video's frame size as the record states it
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // False when the clip cannot be played at all.
    virtual bool Open(const VideoClip& clip) = 0;
    virtual double Duration() const = 0;
    // The picture at `time` (nullptr while there is none) and its frame index.
    virtual const Image* FrameAt(double time, long& frameIndex) = 0;
    // Why Open failed.
    virtual std::string LastError() const { return {}; }
    // A failure found while playing, once (empty: none).
    virtual std::string TakeError() { return {}; }
};

// Shows the poster for the whole clip; a missing poster leaves a black 16 × 9 frame.
class PosterVideoDecoder : public VideoDecoder {
public:
    bool Open(const VideoClip& clip) override;
    double Duration() const override { return duration_; }
    const Image* FrameAt(double time, long& frameIndex) override;

private:
    Image poster_;
    double duration_ = 0;
};

enum class VideoAudioOutputMode { None, Direct };

class VideoPlayer : public Component {
public:
    using DecoderFactory = std::function<std::unique_ptr<VideoDecoder>(const VideoClip&)>;
    // nullptr restores the poster decoder.
    static void SetDecoderFactory(DecoderFactory factory);

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    std::optional<VideoClip> clip;
    bool isLooping = false;
    bool playOnAwake = false;
    bool waitForFirstFrame = true;
    bool sendFrameReadyEvents = true;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    float playbackSpeed = 1.0f;
    bool useUnscaledTime = false;

    void SetDirectAudioMute(bool mute);
    bool GetDirectAudioMute() const { return muted_; }
    void SetDirectAudioVolume(float volume);

    void Prepare();
    void Play();
    void Pause();
    void Stop();
    void Tick(double dt);

    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    double time() const { return time_; }
    double length() const { return decoder_ ? decoder_->Duration() : 0.0; }
    long frame() const { return frame_; }
    // The picture shown now (nullptr before the first frame).
    const Image* texture() const { return image_; }

    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&> started;
    Event<VideoPlayer&, long> frameReady;
    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&, const std::string&> errorReceived;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override { Stop(); }

private:
    bool OpenDecoder();
    void StartAudio();
    void StopAudio();
    void ShowFrame();

    std::unique_ptr<VideoDecoder> decoder_;
    bool preparing_ = false, prepared_ = false, playing_ = false, paused_ = false;
    bool startAfterPrepare_ = false;
    double time_ = 0;
    long frame_ = -1;
    const Image* image_ = nullptr;
    bool muted_ = false;
    float volume_ = 1.0f;
    std::shared_ptr<AudioClip> audio_;
    AudioVoiceId voice_ = 0;
};

}  // namespace Quillmoor::Platform
