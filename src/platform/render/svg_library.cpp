#include "platform/render/svg_library.h"

#include <dlfcn.h>

namespace Quillmoor::Platform {

namespace {

constexpr const char* kSoname = "librsvg-2.so.2";

struct Loaded {
    SvgLibrary table;
    std::string error;
    bool ok = false;

    Loaded() {
        // Kept open for the process. cairo, GObject and GLib are librsvg's own dependencies, so
        // its handle finds their functions too.
        void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = std::string("librsvg is not installed (") + (why ? why : kSoname) + ")";
            return;
        }
#define QUILL_SVG_LOOKUP(name)                                                         \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, #name));         \
    if (!table.name) {                                                                 \
        error = "librsvg lacks " #name;                                                \
        return;                                                                        \
    }
        QUILL_SVG_FUNCTIONS(QUILL_SVG_LOOKUP)
#undef QUILL_SVG_LOOKUP
        ok = true;
    }
};

const Loaded& Library() {
    static const Loaded loaded;
    return loaded;
}

}  // namespace

const SvgLibrary* SvgLibrary::Get() { return Library().ok ? &Library().table : nullptr; }

std::string SvgLibrary::LoadError() { return Library().error; }

}  // namespace Quillmoor::Platform
