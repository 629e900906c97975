#pragma once
// FfmpegVideoDecoder: plays a clip's video file (libavformat demuxes, libavcodec decodes,
// libswscale converts to RGBA at the output size). A worker thread decodes ahead into a small
// bounded queue; FrameAt, on the main thread, takes the frame the player's clock asks for and
// drops the ones it has passed. FrameAt waits (bounded) for the frame it asks for, so a headless
// run at a fixed step shows the same frame for the same time on every machine.
// Refused at Open, with LastError(): a missing or refused path, a file no demuxer reads, no video
// stream, an unknown codec, a frame size above the cap. Decode errors later come out once through
// TakeError; the clip then keeps its last picture until its end.
//   InstallFfmpegVideoDecoder(): the player's factory makes one for every clip that names a file.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/video_player.h"

namespace Quillmoor::Platform {

class FfmpegVideoDecoder : public VideoDecoder {
public:
    struct Options {
        int outputWidth = 0;  // 0: the clip's own size
        int outputHeight = 0;
        int maxWidth = 4096;  // larger frames are refused
        int maxHeight = 4096;
        std::size_t queueFrames = 4;
        double maxWaitSeconds = 1.0;  // FrameAt's bound when the worker is behind
    };

    FfmpegVideoDecoder();
    explicit FfmpegVideoDecoder(Options options);
    ~FfmpegVideoDecoder() override;
    FfmpegVideoDecoder(const FfmpegVideoDecoder&) = delete;
    FfmpegVideoDecoder& operator=(const FfmpegVideoDecoder&) = delete;

    // The clip's videoFile, an asset path joined safely onto the asset folder.
    bool Open(const VideoClip& clip) override;
    // Any file (tools, tests).
    bool OpenFile(const std::filesystem::path& file);
    double Duration() const override { return duration_; }
    const Image* FrameAt(double time, long& frameIndex) override;
    std::string TakeError() override;
    std::string LastError() const override { return openError_; }

    // Ends the worker; FrameAt answers nothing afterwards. Also done by destruction and Open.
    void Close();

    int sourceWidth() const { return srcWidth_; }
    int sourceHeight() const { return srcHeight_; }
    int width() const { return outWidth_; }
    int height() const { return outHeight_; }
    double frameRate() const { return fps_; }
    long frameCount() const { return frameCount_; }
    // Frames the worker converted and the ones it skipped because the clock had passed them.
    long convertedFrames() const { return converted_.load(); }
    long skippedFrames() const { return skipped_.load(); }

private:
    struct Frame {
        long index = -1;
        long generation = 0;
        Image image;
    };
    struct Av;  // the FFmpeg objects, owned by the worker once it runs

    bool Fail(std::string message);
    void Worker();
    bool DecodeNext(long& index);  // the next decoded picture into the codec frame; false at the end
    void ConvertInto(Image& image);
    void RequestSeek(long frame);

    Options options_;
    std::unique_ptr<Av> av_;
    std::string openError_;
    int srcWidth_ = 0, srcHeight_ = 0, outWidth_ = 0, outHeight_ = 0;
    double fps_ = 30, duration_ = 0;
    long frameCount_ = 0;

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> queue_;
    std::vector<Image> spare_;
    bool stop_ = false, ended_ = false, errorTaken_ = false;
    long seekTo_ = -1;          // asked by the main thread, taken by the worker
    long generation_ = 0;       // bumped by each seek; frames of an older one are dropped
    std::string pendingError_;
    std::atomic<long> wanted_{0};  // the main thread's frame: the worker skips converting older ones
    std::atomic<long> converted_{0}, skipped_{0};

    Frame current_;
};

// Installs the FFmpeg decoder as the player's factory for clips that name a video file (the
// poster decoder plays the others), and starts opening FFmpeg's libraries in the background.
void InstallFfmpegVideoDecoder(FfmpegVideoDecoder::Options options = {});

}  // namespace Quillmoor::Platform
