#pragma once
// SvgLibrary: librsvg and cairo opened with dlopen when the first SVG is rasterised, so a start
// that reads its art from the raster cache (and every start's loader) does without them and the
// ~15 shared objects they bring.
//   Get(), LoadError(): OnDemandLibrary (platform/util/shared_library.h).

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform {

#define QUILL_SVG_FUNCTIONS(X)                                                                  \
    X(rsvg_handle_new_from_data) X(rsvg_handle_get_intrinsic_size_in_pixels)                    \
    X(rsvg_handle_get_geometry_for_element) X(rsvg_handle_render_document) X(g_object_unref)    \
    X(g_error_free) X(cairo_image_surface_create) X(cairo_create) X(cairo_destroy)              \
    X(cairo_surface_flush) X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride)    \
    X(cairo_surface_destroy)

struct SvgLibrary : OnDemandLibrary<SvgLibrary> {
    QUILL_SVG_FUNCTIONS(QUILL_LIBRARY_MEMBER)

    static bool Open(SharedLibrary& library, SvgLibrary& table, std::string& error);
};

}  // namespace Quillmoor::Platform
