#include "platform/video/ffmpeg_library.h"

#include "platform/util/shared_library.h"

#include <array>
#include <mutex>
#include <thread>

namespace Quillmoor::Platform {

namespace {

#define QUILL_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)
constexpr std::array<const char*, 4> kSonames = {
    QUILL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), QUILL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    QUILL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), QUILL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
#undef QUILL_SONAME

struct Loaded {
    // Kept open for the process: decoders may run on worker threads until exit.
    SharedLibrary library;
    FfmpegLibrary table;
    std::string error;
    bool ok = false;

    Loaded() {
        for (const char* soname : kSonames)
            if (!library.Open(soname, "FFmpeg", error)) return;
#define QUILL_FFMPEG_LOOKUP(name)                                                              \
    table.name = reinterpret_cast<decltype(table.name)>(library.Find(#name, "FFmpeg", error)); \
    if (!table.name) return;
        QUILL_FFMPEG_FUNCTIONS(QUILL_FFMPEG_LOOKUP)
#undef QUILL_FFMPEG_LOOKUP
        // The library's own console lines would repeat what the player reports once.
        table.av_log_set_level(AV_LOG_QUIET);
        ok = true;
    }
};

const Loaded& Library() {
    static const Loaded loaded;
    return loaded;
}

}  // namespace

const FfmpegLibrary* FfmpegLibrary::Get() { return Library().ok ? &Library().table : nullptr; }

std::string FfmpegLibrary::LoadError() { return Library().error; }

void FfmpegLibrary::LoadInBackground() {
    static std::once_flag started;
    // Detached: the load holds nothing but the loader's own lock, which exit waits for.
    std::call_once(started, [] { std::thread([] { (void)Library(); }).detach(); });
}

}  // namespace Quillmoor::Platform
