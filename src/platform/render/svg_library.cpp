#include "platform/render/svg_library.h"

namespace Quillmoor::Platform {

bool SvgLibrary::Open(SharedLibrary& library, SvgLibrary& table, std::string& error) {
    // cairo, GObject and GLib are librsvg's own dependencies, so its handle finds their functions.
    constexpr std::string_view what = "librsvg";
    if (!library.Open("librsvg-2.so.2", what, error)) return false;
    QUILL_SVG_FUNCTIONS(QUILL_LIBRARY_LOOKUP)
    return true;
}

}  // namespace Quillmoor::Platform
