/*
 * Decodes a video file on one worker thread and hands the pictures to FrameAt through a queue
 * guarded by mutex_. OpenFile sets up FFmpeg and decodes the first picture on the calling thread,
 * then starts the worker, which drives the FFmpeg objects until Close joins it. A backward jump in
 * time travels through seekTo_ and generation_, so pictures decoded for the old position never
 * reach the queue. Image buffers circulate through spare_, the queue and current_. The one
 * condition variable serves both sides: it tells the worker of room, a seek or a stop, and FrameAt
 * of a new frame or the end.
 */
#include "platform/video/ffmpeg_video_decoder.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/files/safe_join.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "platform/video/ffmpeg_library.h"

namespace Quillmoor::Platform {

namespace {

using Clock = std::chrono::steady_clock;
// A read that takes longer than this is a stuck demuxer, not a slow disk.
constexpr auto kIoDeadline = std::chrono::seconds(5);
// This many broken packets in a row end the clip early.
constexpr int kMaxBadPacketsInARow = 64;

// Only reached once Open has loaded the library.
const FfmpegLibrary& Ff() { return *FfmpegLibrary::Get(); }

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Ff().av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Members start out null or neutral because OpenFile fills them step by step and may give up after
// any of them.
struct FfmpegVideoDecoder::Av {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // Seconds per timestamp unit of the stream.
    double timeBase = 0;
    // Timestamp of the stream's start, subtracted so that frame indices count from 0.
    std::int64_t startPts = 0;
    // Set once the codec has been told that no more packets come; cleared by a seek.
    bool flushing = false;
    long lastIndex = -1;
    int badPackets = 0;
    std::vector<std::uint8_t> scratch;  // the converted picture, rows padded
    std::atomic<bool> abort{false};
    std::atomic<Clock::rep> deadline{0};

    // Gives the next blocking call a fresh five seconds. It must run before each open, probe, read
    // or seek, or Interrupt would measure against an old deadline.
    void Arm() { deadline.store((Clock::now() + kIoDeadline).time_since_epoch().count()); }
    // FFmpeg polls this during blocking input; returning 1 makes the call give up, either because
    // Close set abort or because the deadline has passed.
    static int Interrupt(void* opaque) {
        auto* av = static_cast<Av*>(opaque);
        return av->abort.load() || Clock::now().time_since_epoch().count() > av->deadline.load() ? 1 : 0;
    }

    // The FFmpeg free functions accept null, so this also cleans up after an OpenFile that stopped
    // halfway.
    ~Av() {
        Ff().sws_freeContext(sws);
        Ff().av_frame_free(&frame);
        Ff().av_packet_free(&packet);
        Ff().avcodec_free_context(&codec);
        Ff().avformat_close_input(&fmt);
    }
};

FfmpegVideoDecoder::FfmpegVideoDecoder() : FfmpegVideoDecoder(Options{}) {}
FfmpegVideoDecoder::FfmpegVideoDecoder(Options options) : options_(options) {
    // With a queue of 0 the worker's wait would never find room and nothing after the first
    // picture would be decoded.
    if (options_.queueFrames < 1) options_.queueFrames = 1;
}
FfmpegVideoDecoder::~FfmpegVideoDecoder() { Close(); }

// Frees whatever OpenFile had built so far and returns false, so a caller can report and leave in
// one statement.
bool FfmpegVideoDecoder::Fail(std::string message) {
    openError_ = std::move(message);
    av_.reset();
    return false;
}

bool FfmpegVideoDecoder::Open(const VideoClip& clip) {
    // Closing first means that a refused path also ends the clip that was open before.
    Close();
    if (clip.videoFile.empty()) return Fail(clip.name + ": the clip names no video file");
    auto joined = SafeJoin(Resources::AssetRoot(), clip.videoFile);
    if (!joined) return Fail("refused video path \"" + clip.videoFile + "\": " + joined.error);
    return OpenFile(*joined.path);
}

bool FfmpegVideoDecoder::OpenFile(const std::filesystem::path& file) {
    Close();
    openError_.clear();
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Fail(name + ": no such file");
    // Has to come before the first use of Ff(), which dereferences the table without a check; Av's
    // destructor uses it too.
    if (!FfmpegLibrary::Get()) return Fail(FfmpegLibrary::LoadError());

    av_ = std::make_unique<Av>();
    Av& av = *av_;
    av.fmt = Ff().avformat_alloc_context();
    if (!av.fmt) return Fail(name + ": out of memory");
    // Installed before the open call, so that opening the file can be interrupted as well. The Av
    // lives on the heap, so the pointer stays valid until av_ is reset.
    av.fmt->interrupt_callback.callback = &Av::Interrupt;
    av.fmt->interrupt_callback.opaque = &av;
    av.Arm();
    if (int r = Ff().avformat_open_input(&av.fmt, name.c_str(), nullptr, nullptr); r < 0) {
        av.fmt = nullptr;  // freed by the failed open
        return Fail(name + ": not a video file (" + AvError(r) + ")");
    }
    av.Arm();
    if (int r = Ff().avformat_find_stream_info(av.fmt, nullptr); r < 0)
        return Fail(name + ": unreadable streams (" + AvError(r) + ")");

    const AVCodec* decoder = nullptr;
    av.stream = Ff().av_find_best_stream(av.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (av.stream == AVERROR_STREAM_NOT_FOUND) return Fail(name + ": no video stream");
    if (av.stream < 0 || !decoder) return Fail(name + ": unknown video codec");
    AVStream* st = av.fmt->streams[av.stream];
    srcWidth_ = st->codecpar->width;
    srcHeight_ = st->codecpar->height;
    if (srcWidth_ <= 0 || srcHeight_ <= 0) return Fail(name + ": the video has no frame size");
    // The size comes from the file, so it is bounded before the codec opens or a picture is
    // allocated; a side equal to the limit passes.
    if (srcWidth_ > options_.maxWidth || srcHeight_ > options_.maxHeight)
        return Fail(name + ": frame size " + std::to_string(srcWidth_) + "x" + std::to_string(srcHeight_) +
                    " is above the limit of " + std::to_string(options_.maxWidth) + "x" +
                    std::to_string(options_.maxHeight));
    // Each side is chosen on its own and the aspect ratio is not kept: an outputWidth of 640 with
    // outputHeight 0 draws a 1920x1080 clip at 640x1080.
    outWidth_ = options_.outputWidth > 0 ? options_.outputWidth : srcWidth_;
    outHeight_ = options_.outputHeight > 0 ? options_.outputHeight : srcHeight_;
    if (outWidth_ > options_.maxWidth || outHeight_ > options_.maxHeight)
        return Fail(name + ": the drawn size is above the limit");

    av.codec = Ff().avcodec_alloc_context3(decoder);
    if (!av.codec || Ff().avcodec_parameters_to_context(av.codec, st->codecpar) < 0)
        return Fail(name + ": the decoder cannot take the stream");
    av.codec->thread_count = 1;  // the worker is the decoding thread
    if (int r = Ff().avcodec_open2(av.codec, decoder, nullptr); r < 0)
        return Fail(name + ": cannot open the " + decoder->name + " decoder (" + AvError(r) + ")");

    AVRational rate = Ff().av_guess_frame_rate(av.fmt, st, nullptr);
    fps_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    // The rate turns times into frame indices and is a divisor when seeking, so it must be above
    // zero.
    if (!(fps_ > 0 && fps_ <= 240)) return Fail(name + ": implausible frame rate");
    av.timeBase = av_q2d(st->time_base);
    av.startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // The stream's own duration counts in its time base, the container's in AV_TIME_BASE units;
    // failing both, the frame count gives it, and 0 means unknown.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) duration_ = st->duration * av.timeBase;
    else if (av.fmt->duration > 0) duration_ = double(av.fmt->duration) / AV_TIME_BASE;
    else duration_ = st->nb_frames > 0 ? st->nb_frames / fps_ : 0;
    // Without a stored count it is estimated: 10 s at 29.97 fps is 299.7, so 300. At 0, FrameAt
    // does not clamp to a last frame.
    frameCount_ = st->nb_frames > 0 ? long(st->nb_frames) : std::lround(duration_ * fps_);

    av.packet = Ff().av_packet_alloc();
    av.frame = Ff().av_frame_alloc();
    if (!av.packet || !av.frame) return Fail(name + ": out of memory");

    // The first picture proves the stream decodes before the clip counts as open.
    long index = 0;
    if (!DecodeNext(index)) {
        // No worker runs yet, so pendingError_ needs no lock here. It moves into the open error
        // and is cleared, so TakeError does not report it again.
        std::string why = pendingError_.empty() ? "no picture decodes" : pendingError_;
        pendingError_.clear();
        return Fail(name + ": " + why);
    }
    Frame first{index, 0, Image(outWidth_, outHeight_)};
    ConvertInto(first.image);
    if (!openError_.empty()) return Fail(openError_);
    queue_.push_back(std::move(first));
    converted_ = 1;
    // Started last, because the worker reads the sizes, the rate and av_ without a lock.
    worker_ = std::thread([this] { Worker(); });
    return true;
}

void FfmpegVideoDecoder::Close() {
    if (worker_.joinable()) {
        {
            // Set under the mutex, so the worker cannot test its wait condition, miss the change
            // and then sleep through the notification.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // Breaks off a read in progress, so the join need not wait for the I/O deadline. The join
        // in turn must come before av_ is freed, since the worker uses it.
        if (av_) av_->abort = true;
        changed_.notify_all();
        worker_.join();
    }
    av_.reset();
    std::lock_guard lock(mutex_);
    queue_.clear();
    spare_.clear();
    current_ = {};
    stop_ = ended_ = errorTaken_ = false;
    pendingError_.clear();
    seekTo_ = -1;
    generation_ = 0;
    wanted_ = 0;
}

// Asks the codec for a picture first and feeds it a packet only when it wants more, because one
// packet may yield no picture or several. The picture stays in av.frame for ConvertInto. Locks
// mutex_ to record errors, so the caller must not hold it.
bool FfmpegVideoDecoder::DecodeNext(long& index) {
    Av& av = *av_;
    for (;;) {
        int r = Ff().avcodec_receive_frame(av.codec, av.frame);
        if (r == 0) {
            const std::int64_t pts = av.frame->best_effort_timestamp;
            // The timestamp becomes seconds, then a frame number: 33 units of 1/1000 s at 30 fps
            // give 0.99, rounded to frame 1. A picture without a timestamp follows the one before
            // it.
            index = pts == AV_NOPTS_VALUE ? av.lastIndex + 1
                                          : std::lround(double(pts - av.startPts) * av.timeBase * fps_);
            if (index < 0) index = 0;
            av.lastIndex = index;
            return true;
        }
        if (r == AVERROR_EOF) return false;
        if (r != AVERROR(EAGAIN)) {
            std::lock_guard lock(mutex_);
            if (pendingError_.empty()) pendingError_ = "decoding failed (" + AvError(r) + ")";
            return false;
        }
        if (av.flushing) return false;
        av.Arm();
        r = Ff().av_read_frame(av.fmt, av.packet);
        if (r < 0) {
            // A read that Close broke off is no fault of the file and is not reported.
            if (r != AVERROR_EOF && !av.abort) {
                std::lock_guard lock(mutex_);
                if (pendingError_.empty()) pendingError_ = "the file ends early (" + AvError(r) + ")";
            }
            av.flushing = true;
            // A null packet makes the codec hand out the pictures it still holds back, after a
            // read error as well as at the end of the file.
            Ff().avcodec_send_packet(av.codec, nullptr);
            continue;
        }
        if (av.packet->stream_index == av.stream) {
            r = Ff().avcodec_send_packet(av.codec, av.packet);
            if (r < 0 && r != AVERROR(EAGAIN)) {
                std::lock_guard lock(mutex_);
                if (pendingError_.empty()) pendingError_ = "broken video data (" + AvError(r) + ")";
                // A broken packet is skipped and decoding goes on; the count restarts at each
                // packet the codec accepts, so only an unbroken run ends the clip.
                if (++av.badPackets >= kMaxBadPacketsInARow) {
                    Ff().av_packet_unref(av.packet);
                    return false;
                }
            } else {
                av.badPackets = 0;
            }
        }
        // Each read hands over a new reference, which is released here for packets of other
        // streams too.
        Ff().av_packet_unref(av.packet);
    }
}

void FfmpegVideoDecoder::ConvertInto(Image& image) {
    Av& av = *av_;
    AVFrame* f = av.frame;
    if (image.width() != outWidth_ || image.height() != outHeight_) image = Image(outWidth_, outHeight_);
    // A damaged stream may change its size mid-way; the context follows the frame it gets.
    av.sws = Ff().sws_getCachedContext(av.sws, f->width, f->height, AVPixelFormat(f->format), outWidth_, outHeight_,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!av.sws || f->width <= 0 || f->height <= 0 || f->width > options_.maxWidth || f->height > options_.maxHeight) {
        if (openError_.empty() && converted_ == 0) openError_ = "cannot convert the picture";
        return;
    }
    // swscale's vector code writes past the end of a tightly packed picture: convert into a
    // padded buffer, then copy the rows.
    const int rowBytes = outWidth_ * 4;
    // Rounds the row up to a multiple of 64 bytes: a width of 100 needs 400 bytes and gets 448.
    // The copy below takes only the first 400 of each row.
    const int stride = (rowBytes + 63) / 64 * 64;
    av.scratch.resize(static_cast<std::size_t>(stride) * outHeight_ + 256);
    std::uint8_t* dst[4] = {av.scratch.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    Ff().sws_scale(av.sws, f->data, f->linesize, 0, f->height, dst, dstStride);
    std::uint8_t* out = image.pixels().data();
    for (int y = 0; y < outHeight_; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * rowBytes, av.scratch.data() + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(rowBytes));
}

// Holds the lock only to exchange state, not while decoding or converting, so FrameAt can take
// queued frames meanwhile. After the end it sleeps until a seek or a stop.
void FfmpegVideoDecoder::Worker() {
    long generation = 0;
    for (;;) {
        long seekTo = -1;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return stop_ || seekTo_ >= 0 || (!ended_ && queue_.size() < options_.queueFrames);
            });
            if (stop_) return;
            if (seekTo_ >= 0) {
                seekTo = seekTo_;
                seekTo_ = -1;
                generation = generation_;
            }
        }
        Av& av = *av_;
        if (seekTo >= 0) {
            // From frame to seconds to stream units: frame 60 at 30 fps with a time base of 1/1000
            // is 2 s, so 2000 past the start.
            const auto ts = av.startPts + std::int64_t(std::floor(seekTo / fps_ / av.timeBase));
            av.Arm();
            // Lands on a key frame at or before the target, because later pictures depend on it;
            // those ahead of the target are decoded but dropped below by the wanted_ test.
            Ff().av_seek_frame(av.fmt, av.stream, ts, AVSEEK_FLAG_BACKWARD);
            // Discards pictures from the old position and lets a codec that was draining accept
            // packets again.
            Ff().avcodec_flush_buffers(av.codec);
            av.flushing = false;
            av.lastIndex = -1;
        }
        long index = 0;
        if (!DecodeNext(index)) {
            std::lock_guard lock(mutex_);
            // If a seek arrived during the decode, this end belongs to the old position and must
            // not mark the new one as ended.
            if (generation == generation_) ended_ = true;
            changed_.notify_all();
            continue;
        }
        if (index < wanted_.load()) {  // the clock has passed it: not worth converting
            ++skipped_;
            continue;
        }
        Frame frame{index, generation, {}};
        {
            std::lock_guard lock(mutex_);
            // Reuses a picture buffer that FrameAt has finished with; without one the image is
            // empty and ConvertInto allocates it.
            if (!spare_.empty()) {
                frame.image = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        ConvertInto(frame.image);
        ++converted_;
        std::lock_guard lock(mutex_);
        // A seek during the conversion has already emptied the queue; a frame from before it would
        // break the index order FrameAt relies on, so only its buffer is kept.
        if (generation == generation_) queue_.push_back(std::move(frame));
        else spare_.push_back(std::move(frame.image));
        changed_.notify_all();
    }
}

// Takes the mutex itself, so the caller must not hold it. If two seeks come before the worker
// wakes, the later target replaces the earlier one.
void FfmpegVideoDecoder::RequestSeek(long frame) {
    std::lock_guard lock(mutex_);
    for (Frame& f : queue_) spare_.push_back(std::move(f.image));
    queue_.clear();
    seekTo_ = frame;
    ++generation_;
    ended_ = false;
    // Marks the old picture as not to be shown; its buffer stays in current_ until the next frame
    // replaces it.
    current_.index = -1;
    changed_.notify_all();
}

const Image* FfmpegVideoDecoder::FrameAt(double time, long& frameIndex) {
    if (!av_) return nullptr;
    // The small addend absorbs floating-point error: 0.29 s at 100 fps computes to
    // 28.999999999999996, which would otherwise floor to frame 28.
    long want = long(std::floor(time * fps_ + 1e-6));
    if (frameCount_ > 0) want = std::min(want, frameCount_ - 1);
    want = std::max(want, 0L);
    // Only a step backwards seeks; going forwards, the worker decodes on and passes over the
    // frames between.
    if (current_.index >= 0 && want < current_.index) {
        // Lowered before the seek, or the worker would skip the earlier frames as already passed.
        wanted_ = want;
        RequestSeek(want);
    }
    if (current_.index != want) {
        wanted_ = want;
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(options_.maxWaitSeconds));
        std::unique_lock lock(mutex_);
        for (;;) {
            bool took = false;
            // With frames 4 to 7 queued and 6 wanted, this ends with 6 as the current one and 7
            // still waiting.
            while (!queue_.empty() && queue_.front().index <= want) {
                if (!current_.image.empty()) spare_.push_back(std::move(current_.image));
                current_ = std::move(queue_.front());  // frames it passes on the way are dropped
                queue_.pop_front();
                took = true;
            }
            if (took) changed_.notify_all();
            // Done: the frame asked for, a later one waiting (this one does not exist), or the end.
            if (current_.index == want || !queue_.empty() || ended_ || !worker_.joinable()) break;
            // The deadline was fixed before the loop, so repeated wake-ups do not lengthen the
            // wait. On a timeout the picture already held is returned, if there is one.
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) break;
        }
    }
    if (current_.index < 0) return nullptr;
    // Reports the picture really returned, which may be older than the one asked for. The pointer
    // refers to current_, which a later call may replace.
    frameIndex = current_.index;
    return &current_.image;
}

std::string FfmpegVideoDecoder::TakeError() {
    std::lock_guard lock(mutex_);
    if (errorTaken_ || pendingError_.empty()) return {};
    errorTaken_ = true;  // one report per clip: a broken stream fails packet after packet
    return pendingError_;
}

void InstallFfmpegVideoDecoder(FfmpegVideoDecoder::Options options) {
    FfmpegLibrary::LoadInBackground();
    // The options are captured by value, since the factory outlives this call.
    VideoPlayer::SetDecoderFactory([options](const VideoClip& clip) -> std::unique_ptr<VideoDecoder> {
        if (clip.videoFile.empty()) return nullptr;
        if (!FfmpegLibrary::Get()) {
            // Without FFmpeg the posters stand in for the clips; one line says why.
            static std::once_flag told;
            std::call_once(told, [] { Diag::Warn("video", FfmpegLibrary::LoadError() + ": videos show their poster"); });
            return nullptr;
        }
        return std::make_unique<FfmpegVideoDecoder>(options);
    });
}

}  // namespace Quillmoor::Platform
