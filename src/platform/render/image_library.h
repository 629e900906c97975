#pragma once
// ImageLibrary: SDL_image opened with dlopen when the first image is decoded or saved, so a start
// that reads none (--help, the tools) does without it and the ~20 image codecs it brings.
//   Get(), LoadError(): OnDemandLibrary (platform/util/shared_library.h).

#include <SDL_image.h>

#include <string>

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform {

#define QUILL_IMAGE_FUNCTIONS(X) X(IMG_Load_RW) X(IMG_SavePNG)

struct ImageLibrary : OnDemandLibrary<ImageLibrary> {
    QUILL_IMAGE_FUNCTIONS(QUILL_LIBRARY_MEMBER)

    static bool Open(SharedLibrary& library, ImageLibrary& table, std::string& error);
};

}  // namespace Quillmoor::Platform
