#include "platform/video/ffmpeg_library.h"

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

}  // namespace

bool FfmpegLibrary::Open(SharedLibrary& library, FfmpegLibrary& table, std::string& error) {
    constexpr std::string_view what = "FFmpeg";
    for (const char* soname : kSonames)
        if (!library.Open(soname, what, error)) return false;
    QUILL_FFMPEG_FUNCTIONS(QUILL_LIBRARY_LOOKUP)
    // The library's own console lines would repeat what the player reports once.
    table.av_log_set_level(AV_LOG_QUIET);
    return true;
}

void FfmpegLibrary::LoadInBackground() {
    static std::once_flag started;
    // Detached: the load holds nothing but the loader's own lock, which exit waits for.
    std::call_once(started, [] { std::thread([] { (void)Get(); }).detach(); });
}

}  // namespace Quillmoor::Platform
