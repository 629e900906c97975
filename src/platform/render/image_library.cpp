/*
 * Opens the SDL_image shared library and applies the lookup macro to each name in
 * QUILL_IMAGE_FUNCTIONS, stopping early if opening fails.
 */
#include "platform/render/image_library.h"

namespace Quillmoor::Platform {

bool ImageLibrary::Open(SharedLibrary& library, ImageLibrary& table, std::string& error) {
    constexpr std::string_view what = "SDL_image";
    if (!library.Open("libSDL2_image-2.0.so.0", what, error)) return false;
    QUILL_IMAGE_FUNCTIONS(QUILL_LIBRARY_LOOKUP)
    return true;
}

}  // namespace Quillmoor::Platform
