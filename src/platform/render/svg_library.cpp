#include "platform/render/svg_library.h"

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform {

namespace {

constexpr const char* kSoname = "librsvg-2.so.2";

struct Loaded {
    // cairo, GObject and GLib are librsvg's own dependencies, so its handle finds their functions.
    SharedLibrary library;
    SvgLibrary table;
    std::string error;
    bool ok = false;

    Loaded() {
        if (!library.Open(kSoname, "librsvg", error)) return;
#define QUILL_SVG_LOOKUP(name)                                                                  \
    table.name = reinterpret_cast<decltype(table.name)>(library.Find(#name, "librsvg", error)); \
    if (!table.name) return;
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
