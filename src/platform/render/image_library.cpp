#include "platform/render/image_library.h"

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform {

namespace {

struct ImageLoaded {
    SharedLibrary library;
    ImageLibrary table;
    std::string error;
    bool ok = false;

    ImageLoaded() {
        if (!library.Open("libSDL2_image-2.0.so.0", "SDL_image", error)) return;
#define QUILL_IMAGE_LOOKUP(name) \
    if (!library.Find(table.name, #name, "SDL_image", error)) return;
        QUILL_IMAGE_FUNCTIONS(QUILL_IMAGE_LOOKUP)
#undef QUILL_IMAGE_LOOKUP
        ok = true;
    }
};

const ImageLoaded& Images() {
    static const ImageLoaded loaded;
    return loaded;
}

}  // namespace

const ImageLibrary* ImageLibrary::Get() { return Images().ok ? &Images().table : nullptr; }

std::string ImageLibrary::LoadError() { return Images().error; }

}  // namespace Quillmoor::Platform
