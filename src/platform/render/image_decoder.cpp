/*
 * Turns encoded picture bytes into Images of straight, top-down RGBA. The two loaders fetch bytes
 * by path or from the resources and pick a route by extension: SVG goes through the raster cache
 * and then librsvg with cairo, the rest through SDL_image. Failures come back as an empty
 * optional, with the reason in the caller's string if one was given. Rasterising that the cache
 * did not spare is added to process-wide totals.
 */
#include "platform/render/image_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/render/image_library.h"
#include "platform/render/svg_library.h"
#include "platform/render/svg_raster_cache.h"
#include "platform/resources/resources.h"

namespace Quillmoor::Platform {

namespace {

// Callers may pass a null error, so every failure here reports through this check.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}


}  // namespace

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        SetError(error, "no image bytes");
        return std::nullopt;
    }
    const ImageLibrary* images = ImageLibrary::Get();
    if (!images) {
        SetError(error, "cannot decode image: " + ImageLibrary::LoadError());
        return std::nullopt;
    }
    // This reads the caller's bytes in place without copying them, so the span has to stay alive
    // until the load returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands rw to SDL_image, which closes it whether or not the load succeeds; closing it
    // here too would free it twice.
    SDL_Surface* loaded = rw ? images->IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        SetError(error, std::string("cannot decode image: ") + SDL_GetError());
        return std::nullopt;
    }
    // RGBA32 means the byte order R, G, B, A in memory on either endianness, which is the layout
    // Image uses.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        SetError(error, std::string("cannot convert image: ") + SDL_GetError());
        return std::nullopt;
    }
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Rows are copied one at a time because SDL may pad them: a 3-pixel row holds 12 bytes, while
    // the pitch can be larger.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(img.pixels().data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

namespace {
// Atomic, so rasterising on several threads still adds up. Time is kept in whole nanoseconds and
// becomes seconds only when read.
std::atomic<std::uint64_t> svgRasterCount{0};
std::atomic<std::uint64_t> svgRasterNanoseconds{0};
std::optional<Image> RasterizeSvgUntimed(std::span<const std::uint8_t> bytes, int width, int height, std::string* error);
}  // namespace

bool EndsWithSvg(std::string_view path) {
    // Guards the substr below, whose start would wrap around for a shorter path. The name ".svg"
    // alone passes.
    if (path.size() < 4) return false;
    std::string ext(path.substr(path.size() - 4));
    // tolower is undefined for negative values, which a plain char from a UTF-8 path can have,
    // hence the unsigned cast.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

SvgRasterTotals GetSvgRasterTotals() {
    return {svgRasterCount.load(), static_cast<double>(svgRasterNanoseconds.load()) / 1e9};
}

std::optional<Image> RasterizeSvg(std::span<const std::uint8_t> bytes, int width, int height, std::string* error) {
    // The lookup uses the size as requested, before any 0 is replaced by the document's own size.
    // A hit returns before the clock starts and leaves error untouched.
    if (auto cached = SvgRasterCache::Load(bytes, width, height)) return cached;
    const auto start = std::chrono::steady_clock::now();
    auto image = RasterizeSvgUntimed(bytes, width, height, error);
    // Only successes are stored, so a broken document is tried again on each call. The store falls
    // inside the measured time, and failed attempts are counted as well.
    if (image) SvgRasterCache::Store(bytes, width, height, *image);
    const auto spent = std::chrono::steady_clock::now() - start;
    svgRasterCount.fetch_add(1);
    svgRasterNanoseconds.fetch_add(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()));
    return image;
}

namespace {
// c * 255 / a rounded, for every alpha and premultiplied channel: three divisions a pixel made
// rasterising a large picture slow.
const std::array<std::array<std::uint8_t, 256>, 256>& UnpremultiplyTable() {
    // Built once, on first use; the language makes that initialisation thread-safe. Example: alpha
    // 128 with channel 64 gives (16320 + 64) / 128 = 128. A channel above its alpha is capped at
    // 255.
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 256>, 256> t{};
        // Starts at 1 to avoid dividing by zero; row 0 stays all zero.
        for (std::uint32_t a = 1; a < 256; ++a)
            for (std::uint32_t c = 0; c < 256; ++c)
                t[a][c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        return t;
    }();
    return table;
}

std::optional<Image> RasterizeSvgUntimed(std::span<const std::uint8_t> bytes, int width, int height, std::string* error) {
    const SvgLibrary* library = SvgLibrary::Get();
    if (!library) {
        SetError(error, SvgLibrary::LoadError());
        return std::nullopt;
    }
    const SvgLibrary& svg = *library;
    // GLib expects the error pointer to be null before a call. It is still null when the render
    // call reuses it, since loading succeeded by then.
    GError* gerr = nullptr;
    RsvgHandle* handle = svg.rsvg_handle_new_from_data(bytes.data(), bytes.size(), &gerr);
    if (!handle) {
        SetError(error, std::string("cannot read SVG: ") + (gerr ? gerr->message : "unknown error"));
        if (gerr) svg.g_error_free(gerr);
        return std::nullopt;
    }
    double iw = 0, ih = 0;
    // A document may give no size in pixels. The logical rectangle of the whole drawing (null
    // element id) then stands in for it.
    if (!svg.rsvg_handle_get_intrinsic_size_in_pixels(handle, &iw, &ih) || iw <= 0 || ih <= 0) {
        RsvgRectangle ink{}, logical{};
        if (svg.rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr)) {
            iw = logical.width;
            ih = logical.height;
        }
    }
    if (iw <= 0 || ih <= 0) iw = ih = 64;  // no size at all: a sensible icon size
    if (width <= 0 && height <= 0) {
        width = static_cast<int>(std::lround(iw));
        height = static_cast<int>(std::lround(ih));
    } else if (width <= 0) {
        // A 200x100 document asked for at height 50 becomes 50 * 200 / 100 = 100 wide. The lower
        // bound of 1 keeps a very narrow picture from rounding to no width.
        width = std::max(1, static_cast<int>(std::lround(height * iw / ih)));
    } else if (height <= 0) {
        height = std::max(1, static_cast<int>(std::lround(width * ih / iw)));
    }
    // Checked after the size is settled, so the limit also covers a document's own size and a side
    // derived from the ratio. 8192 itself is allowed.
    if (width > 8192 || height > 8192) {
        svg.g_object_unref(handle);
        SetError(error, "SVG size too large");
        return std::nullopt;
    }
    cairo_surface_t* surface = svg.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = svg.cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    const bool ok = svg.rsvg_handle_render_document(handle, cr, &viewport, &gerr);
    // The context and the handle are finished with on both outcomes. The surface must live on
    // until its pixels are copied.
    svg.cairo_destroy(cr);
    svg.g_object_unref(handle);
    if (!ok) {
        SetError(error, std::string("cannot draw SVG: ") + (gerr ? gerr->message : "unknown error"));
        if (gerr) svg.g_error_free(gerr);
        svg.cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Cairo requires a flush before its pixel memory is read directly.
    svg.cairo_surface_flush(surface);
    // Cairo keeps premultiplied native-endian ARGB; images are straight RGBA bytes.
    Image img(width, height);
    const unsigned char* data = svg.cairo_image_surface_get_data(surface);
    const int stride = svg.cairo_image_surface_get_stride(surface);
    const auto& unpremultiplied = UnpremultiplyTable();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = img.pixels().data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            if (a == 0) continue;  // the image starts clear
            // One table row serves all three channels of the pixel. Example: 0x80402000 has alpha
            // 128, red 64, green 32 and blue 0, and is written as the bytes 128, 64, 0, 128.
            const std::uint8_t* un = unpremultiplied[a].data();
            out[x * 4 + 0] = un[(p >> 16) & 0xFF];
            out[x * 4 + 1] = un[(p >> 8) & 0xFF];
            out[x * 4 + 2] = un[p & 0xFF];
            out[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
    svg.cairo_surface_destroy(surface);
    return img;
}
}  // namespace

std::optional<Image> LoadImageFile(const std::string& path, int width, int height, std::string* error) {
    const auto bytes = Files::ReadBytes(path);
    if (!bytes) {
        SetError(error, "image file missing: " + path);
        return std::nullopt;
    }
    // Width and height matter only for SVG; a decoded picture keeps its stored size.
    return EndsWithSvg(path) ? RasterizeSvg(*bytes, width, height, error) : DecodeImage(*bytes, error);
}

std::optional<Image> LoadImageResource(std::string_view relativePath, int width, int height, std::string* error) {
    auto bytes = Resources::LoadBytes(relativePath);
    if (!bytes) {
        SetError(error, "image not found: " + std::string(relativePath));
        return std::nullopt;
    }
    return EndsWithSvg(relativePath) ? RasterizeSvg(*bytes, width, height, error) : DecodeImage(*bytes, error);
}

}  // namespace Quillmoor::Platform
