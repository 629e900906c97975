#pragma once
// FfmpegLibrary: FFmpeg's libraries (libavformat, libavcodec, libswscale, libavutil) opened with
// dlopen when the first clip plays, so the game starts without loading them and their ~50 shared
// objects. The sonames are the ones the build's headers name, so the structures the decoder reads
// match the library it calls.
//   Get(), LoadError(): OnDemandLibrary (platform/util/shared_library.h). LoadInBackground().

#include <string>

#include "platform/util/shared_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace Quillmoor::Platform {

// The functions the decoder calls; one list makes the table and its look-ups.
#define QUILL_FFMPEG_FUNCTIONS(X)                                                                   \
    X(av_strerror) X(av_log_set_level) X(av_frame_alloc) X(av_frame_free) X(av_packet_alloc)        \
    X(av_packet_free) X(av_packet_unref) X(av_find_best_stream) X(av_guess_frame_rate)              \
    X(av_read_frame) X(av_seek_frame) X(avformat_alloc_context) X(avformat_open_input)              \
    X(avformat_find_stream_info) X(avformat_close_input) X(avcodec_alloc_context3)                  \
    X(avcodec_free_context) X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_send_packet) \
    X(avcodec_receive_frame) X(avcodec_flush_buffers) X(sws_getCachedContext) X(sws_scale)          \
    X(sws_freeContext)

struct FfmpegLibrary : OnDemandLibrary<FfmpegLibrary> {
    QUILL_FFMPEG_FUNCTIONS(QUILL_LIBRARY_MEMBER)

    static bool Open(SharedLibrary& library, FfmpegLibrary& table, std::string& error);
    // Starts the loading on a thread of its own (once a process), so the first clip finds the
    // libraries open; Get waits for a load under way.
    static void LoadInBackground();
};

}  // namespace Quillmoor::Platform
