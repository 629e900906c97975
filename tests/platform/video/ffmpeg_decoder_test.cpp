// The FFmpeg decoder on the committed clips: their records, the frame the clock picks under a fixed
// step, fast playback, loops, a clean worker end, and bad files (each refused with a reason, the
// poster playing instead; mutated copies neither crash nor hang).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/render/image_decoder.h"
#include "platform/resources/resources.h"
#include "platform/util/address_sanitizer.h"
#include "platform/video/ffmpeg_library.h"
#include "platform/video/ffmpeg_video_decoder.h"
#include "support/needed_libraries.h"
#include "support/temp_dir.h"

using namespace Quillmoor::Platform;
using TestSupport::TempDir;

namespace {

VideoClip ClipOf(const std::string& record) {
    auto json = Resources::TryLoadJson(record);
    EXPECT_TRUE(json) << record;
    VideoClip clip;
    clip.name = record;
    if (!json) return clip;
    clip.posterImage = json->value("posterImage", std::string());
    clip.duration = json->value("duration", 0.0);
    clip.frameRate = json->value("frameRate", 30.0);
    clip.videoFile = json->value("videoFile", std::string());
    clip.width = json->value("width", 0);
    clip.height = json->value("height", 0);
    return clip;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::filesystem::path ClipFile(const std::string& name) { return Resources::AssetRoot() / "video" / name; }

struct DecoderFactoryScope {
    DecoderFactoryScope() { InstallFfmpegVideoDecoder(); }
    ~DecoderFactoryScope() { VideoPlayer::SetDecoderFactory(nullptr); }
};

// Runs a player at a fixed step until it stops or `seconds` of steps have passed; the steps taken.
int RunFor(VideoPlayer& player, double seconds, double step = 1.0 / 60) {
    int steps = 0;
    while (player.isPlaying() && steps * step < seconds + 1e-9) {
        player.Tick(step);
        ++steps;
    }
    return steps;
}

}  // namespace

// The program starts without FFmpeg; the first clip opens the libraries.
TEST(FfmpegVideoDecoder, TheLibrariesAreOpenedWhenAClipIsOpened) {
    const auto linked = TestSupport::NeededStartingWith(
        {"libav", "libsw"}, {"libavformat", "libavcodec", "libavutil", "libswscale", "libswresample", "libavfilter",
                             "libavdevice", "libpostproc"});
    EXPECT_TRUE(linked.empty()) << linked.front();

    FfmpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.OpenFile(ClipFile("splash.mp4"))) << decoder.LastError();
    ASSERT_NE(FfmpegLibrary::Get(), nullptr) << FfmpegLibrary::LoadError();
    EXPECT_EQ(FfmpegLibrary::LoadError(), "");
    EXPECT_TRUE(TestSupport::IsLoaded("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)));
}

TEST(FfmpegVideoDecoder, EveryCommittedClipMatchesItsRecord) {
    for (const char* record :
         {"Video/SplashVideo", "Video/IntroVideo", "Video/Stage1EndingVideo", "Video/Stage2StartingVideo"}) {
        SCOPED_TRACE(record);
        VideoClip clip = ClipOf(record);
        ASSERT_FALSE(clip.videoFile.empty());
        EXPECT_LT(std::filesystem::file_size(Resources::AssetRoot() / clip.videoFile), 1'000'000u);
        FfmpegVideoDecoder decoder;
        ASSERT_TRUE(decoder.Open(clip)) << decoder.LastError();
        EXPECT_EQ(decoder.sourceWidth(), clip.width);
        EXPECT_EQ(decoder.sourceHeight(), clip.height);
        EXPECT_NEAR(decoder.frameRate(), clip.frameRate, 1e-6);
        EXPECT_NEAR(decoder.Duration(), clip.duration, 1e-6);
        EXPECT_EQ(decoder.frameCount(), std::lround(clip.duration * clip.frameRate));
    }
}

TEST(FfmpegVideoDecoder, FixedStepShowsTheClockFrameWithTheToolsPixels) {
    DecoderFactoryScope factory;
    VideoPlayer player;
    player.clip = ClipOf("Video/SplashVideo");
    std::vector<long> frames;
    player.frameReady.Subscribe([&](VideoPlayer&, long f) { frames.push_back(f); });
    player.Play();
    player.Tick(1.0 / 60);  // prepares
    ASSERT_TRUE(player.isPlaying());
    for (int i = 0; i < 60; ++i) player.Tick(1.0 / 60);  // t = 1.0 s
    ASSERT_EQ(player.frame(), 30);
    const Image* shown = player.texture();
    ASSERT_NE(shown, nullptr);
    auto reference = LoadImageFile((std::filesystem::path(__FILE__).parent_path() / "data/splash_frame30.png").string());
    ASSERT_TRUE(reference);
    ASSERT_EQ(shown->width(), reference->width());
    ASSERT_EQ(shown->height(), reference->height());
    double total = 0;
    int far = 0;
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x) {
            Color a = shown->GetPixel(x, y), b = reference->GetPixel(x, y);
            double d = (std::abs(a.R8() - b.R8()) + std::abs(a.G8() - b.G8()) + std::abs(a.B8() - b.B8())) / 3.0;
            total += d;
            if (d > 48) ++far;
        }
    EXPECT_LT(total / (shown->width() * shown->height()), 4.0);
    EXPECT_LT(far, shown->width() * shown->height() / 100);
    // Two steps a frame: every frame once, in order.
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], long(i));
}

TEST(FfmpegVideoDecoder, FourTimesSpeedEndsAfterAQuarterAndLoopsRestartAtFrameZero) {
    DecoderFactoryScope factory;
    VideoPlayer fast;
    fast.clip = ClipOf("Video/SplashVideo");
    int ends = 0;
    fast.loopPointReached.Subscribe([&](VideoPlayer&) { ++ends; });
    fast.Play();
    fast.Tick(1.0 / 60);
    fast.playbackSpeed = 4;
    EXPECT_EQ(RunFor(fast, 10), 30);  // 2 s / 4 = 0.5 s of 1/60 s steps
    EXPECT_EQ(ends, 1);

    VideoPlayer looping;
    looping.clip = ClipOf("Video/SplashVideo");
    looping.isLooping = true;
    std::vector<long> afterLoop;
    int loops = 0;
    looping.loopPointReached.Subscribe([&](VideoPlayer&) { ++loops; });
    looping.frameReady.Subscribe([&](VideoPlayer&, long f) {
        if (loops > 0 && afterLoop.size() < 3) afterLoop.push_back(f);
    });
    looping.Play();
    looping.Tick(1.0 / 30);
    for (int i = 0; i < 150; ++i) looping.Tick(1.0 / 30);  // 5 s: two and a half cycles
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(afterLoop, (std::vector<long>{0, 1, 2}));
    EXPECT_TRUE(looping.isPlaying());
}

TEST(FfmpegVideoDecoder, StopDestroyAndPrepareAgainEndTheWorker) {
    DecoderFactoryScope factory;
    for (int round = 0; round < 3; ++round) {
        VideoPlayer player;
        player.clip = ClipOf("Video/IntroVideo");
        player.Play();
        for (int i = 0; i < 5; ++i) player.Tick(1.0 / 60);
        ASSERT_NE(player.texture(), nullptr);
        if (round == 0) player.Stop();
        if (round <= 1) {
            player.Prepare();
            player.Prepare();  // a second call while preparing changes nothing
            player.Tick(1.0 / 60);
            EXPECT_TRUE(player.isPrepared());
        }
        // round 2: destroyed while playing
    }
}

TEST(FfmpegVideoDecoder, BadFilesAreRefusedWithAReasonAndThePosterPlaysInstead) {
    TempDir dir("video-bad");
    const auto good = Bytes(ClipFile("splash.mp4"));
    ASSERT_GT(good.size(), 1000u);
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 3);
    std::vector<std::uint8_t> garbage(4096);
    std::mt19937 rng(7);
    for (auto& b : garbage) b = std::uint8_t(rng());
    // The sample description and its decoder configuration name a codec nobody knows.
    auto unknownCodec = good;
    for (std::size_t i = 0; i + 22 <= unknownCodec.size(); ++i) {
        if (std::memcmp(&unknownCodec[i], "mp4v", 4) == 0) std::memcpy(&unknownCodec[i], "qzqz", 4);
        // esds: version and flags, the ES descriptor (0x03), then the decoder config (0x04) whose
        // first byte is the object type, 0x20 for MPEG-4 video.
        if (std::memcmp(&unknownCodec[i], "esds", 4) == 0 && unknownCodec[i + 16] == 0x04 && unknownCodec[i + 21] == 0x20)
            unknownCodec[i + 21] = 0xC0;
    }
    Write(dir.Path() / "truncated.mp4", truncated);
    Write(dir.Path() / "garbage.mp4", garbage);
    Write(dir.Path() / "codec.mp4", unknownCodec);

    struct Case {
        std::string file;
        FfmpegVideoDecoder::Options options;
        std::string reason;
    };
    FfmpegVideoDecoder::Options small;
    small.maxWidth = small.maxHeight = 200;
    const std::vector<Case> cases = {
        {"truncated.mp4", {}, "not a video file"},
        {"garbage.mp4", {}, "not a video file"},
        {"codec.mp4", {}, "unknown video codec"},
        {ClipFile("splash.mp4").string(), small, "frame size 360x640 is above the limit of 200x200"},
        {"missing.mp4", {}, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FfmpegVideoDecoder decoder(c.options);
        EXPECT_FALSE(decoder.OpenFile(std::filesystem::path(c.file).is_absolute() ? std::filesystem::path(c.file) : dir.Path() / c.file));
        EXPECT_NE(decoder.LastError().find(c.reason), std::string::npos) << decoder.LastError();
        long index = 0;
        EXPECT_EQ(decoder.FrameAt(0, index), nullptr);
    }

    // Through the player: the asset path is joined safely, the error is raised, and the poster
    // plays for the record's length so the end still comes.
    DecoderFactoryScope factory;
    for (const char* path : {"../outside.mp4", "video/none.mp4"}) {
        VideoPlayer player;
        player.clip = ClipOf("Video/SplashVideo");
        player.clip->videoFile = path;
        std::vector<std::string> errors;
        int ends = 0;
        player.errorReceived.Subscribe([&](VideoPlayer&, const std::string& e) { errors.push_back(e); });
        player.loopPointReached.Subscribe([&](VideoPlayer&) { ++ends; });
        player.Play();
        ASSERT_EQ(errors.size(), 1u) << path;
        EXPECT_NE(errors[0].find("Video/SplashVideo"), std::string::npos) << errors[0];
        if (std::string(path) == "../outside.mp4") {
            EXPECT_NE(errors[0].find("refused video path"), std::string::npos);
        }
        player.Tick(1.0 / 60);
        EXPECT_EQ(RunFor(player, 10), 120);
        EXPECT_EQ(ends, 1);
        EXPECT_DOUBLE_EQ(player.length(), 2.0);
    }
}

namespace {
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}
}  // namespace

TEST(FfmpegVideoDecoder, MutatedClipsNeitherCrashNorHang) {
    TempDir dir("video-fuzz");
    const auto good = Bytes(ClipFile("splash.mp4"));
    std::mt19937 rng(20261228);
    const long before = ResidentKb();
    int opened = 0;
    for (int round = 0; round < 40; ++round) {
        auto bytes = good;
        const int kind = round % 4;
        if (kind == 0) {  // scattered byte flips
            for (int i = 0; i < 20; ++i) bytes[rng() % bytes.size()] ^= std::uint8_t(1 + rng() % 255);
        } else if (kind == 1) {  // a burst of noise
            std::size_t at = rng() % bytes.size();
            for (std::size_t i = at; i < std::min(bytes.size(), at + 256); ++i) bytes[i] = std::uint8_t(rng());
        } else if (kind == 2) {  // cut short
            bytes.resize(rng() % bytes.size());
        } else {  // flips in the header, where the sizes live
            for (int i = 0; i < 6; ++i) bytes[rng() % std::min<std::size_t>(bytes.size(), 2048)] ^= 0xFF;
            std::size_t tail = bytes.size() - std::min<std::size_t>(bytes.size(), 4096);
            for (int i = 0; i < 6; ++i) bytes[tail + rng() % (bytes.size() - tail)] ^= 0xFF;
        }
        const auto file = dir.Path() / ("m" + std::to_string(round) + ".mp4");
        Write(file, bytes);
        FfmpegVideoDecoder::Options options;
        options.maxWaitSeconds = 0.05;  // a stalled stream must not stall the loop
        FfmpegVideoDecoder decoder(options);
        if (!decoder.OpenFile(file)) {
            EXPECT_FALSE(decoder.LastError().empty());
            continue;
        }
        ++opened;
        long index = 0;
        // The budget: at most 90 pictures asked for, whatever length the file claims.
        for (int i = 0; i < 90; ++i) (void)decoder.FrameAt(i / 30.0, index);
        (void)decoder.TakeError();
    }
    EXPECT_GT(opened, 0);  // some mutations still play: the decoding path was exercised
#if !QUILL_ASAN  // the sanitizer's quarantine (256 MB) keeps freed memory on purpose
    EXPECT_LT(ResidentKb() - before, 256 * 1024);
#else
    (void)before;
#endif
}
