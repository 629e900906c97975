/*
 * Keeps GPU render targets, memory-side textures, PNG encoding and delayed readback working
 * together. Drawing goes into the SDL texture that NativeFor makes on demand; pixels come back
 * through ReadPixels into an Image, which a Texture2D can edit, encode or upload again through
 * GpuTexture. SDL frees textures together with their renderer, so both texture classes hold a weak
 * life token and check it before they touch a handle. The temporary pool, the active target, the
 * live count and the readback settings are shared by the whole process.
 */
#include "platform/render/render_texture.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/render/camera.h"
#include "platform/time/time.h"

namespace Quillmoor::Platform {

namespace {

// A temporary texture sits in one of the two lists at a time. Both lists own their entries, so a
// lent texture stays alive, and counted as in use, until it is released, even if the borrower
// drops its pointer.
struct Pool {
    std::vector<std::shared_ptr<RenderTexture>> free;
    std::vector<std::shared_ptr<RenderTexture>> lent;
    // Not owning; the RenderTexture destructor and ReleaseTemporary reset it when their texture
    // was the active one.
    RenderTexture* active = nullptr;
};
Pool& ThePool() {
    static Pool pool;
    return pool;
}

// Counts Texture2D objects, not RenderTextures: up in the constructor, down once in either Destroy
// or the destructor.
int g_liveRenderTextures = 0;

struct ReadbackConfig {
    bool supported = true;
    bool fail = false;
    int requests = 0;
};
ReadbackConfig& Readback() {
    static ReadbackConfig config;
    return config;
}

}  // namespace

// ---- RenderTexture ----

RenderTexture::RenderTexture(RenderTextureDescriptor descriptor) : desc_(descriptor) {}

RenderTexture::~RenderTexture() {
    // An expired token means SDL has already freed the texture with its renderer, and destroying
    // it again would be a double free.
    if (native_ && !rendererLife_.expired()) SDL_DestroyTexture(native_);
    if (ThePool().active == this) ThePool().active = nullptr;
}

SDL_Texture* RenderTexture::NativeFor(Renderer& renderer) {
    if (native_ && renderer_ == &renderer && !rendererLife_.expired()) return native_;
    // The object holds one native texture at a time, so moving to another renderer destroys the
    // old one and its contents are lost.
    if (native_ && !rendererLife_.expired()) SDL_DestroyTexture(native_);
    native_ = nullptr;
    if (desc_.width < 1 || desc_.height < 1) return nullptr;
    native_ = SDL_CreateTexture(renderer.Native(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, desc_.width,
                                desc_.height);
    // On failure renderer_ stays null and the next call tries again.
    renderer_ = native_ ? &renderer : nullptr;
    rendererLife_ = renderer.LifeToken();
    if (native_) SDL_SetTextureBlendMode(native_, SDL_BLENDMODE_BLEND);
    return native_;
}

void RenderTexture::Clear(Renderer& renderer, Color color) {
    SDL_Texture* t = NativeFor(renderer);
    if (!renderer.BeginTarget(t)) return;
    renderer.Clear(color);
    renderer.EndTarget();
}

// Reads only a target that already exists and does not create one.
Image RenderTexture::ReadPixels() const {
    if (!native_ || !renderer_ || rendererLife_.expired()) return {};
    return renderer_->ReadTargetPixels(native_);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBufferBits, bool sRGB) {
    RenderTextureDescriptor d{width, height, depthBufferBits, RenderTextureFormat::ARGB32, sRGB};
    auto& pool = ThePool();
    for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
        // The whole description must match: a free 256 x 256 target with 24 depth bits does not
        // serve a request with 0. A reused target is not cleared, so it still holds what was last
        // drawn into it.
        if ((*it)->descriptor() == d) {
            auto t = *it;
            pool.free.erase(it);
            pool.lent.push_back(t);
            return t;
        }
    }
    auto t = std::make_shared<RenderTexture>(d);
    pool.lent.push_back(t);
    return t;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    auto& pool = ThePool();
    auto it = std::find(pool.lent.begin(), pool.lent.end(), texture);
    // A texture that was not lent, or was already released, is ignored; otherwise a second release
    // would put it in the free list twice and two borrowers could share it.
    if (it == pool.lent.end()) return;
    pool.free.push_back(*it);
    pool.lent.erase(it);
    // Later reads then come from the screen output, not from a target the next borrower may draw
    // over.
    if (pool.active == texture.get()) pool.active = nullptr;
}

std::size_t RenderTexture::TemporaryInUse() {
    return ThePool().lent.size();
}
std::size_t RenderTexture::TemporaryPooled() {
    return ThePool().free.size();
}
RenderTexture* RenderTexture::active() {
    return ThePool().active;
}
void RenderTexture::SetActive(RenderTexture* texture) {
    ThePool().active = texture;
}
void RenderTexture::ResetForTests() {
    auto& pool = ThePool();
    pool.active = nullptr;
    pool.free.clear();
    pool.lent.clear();
}

// ---- Texture2D ----

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format), mipChain_(mipChain),
      pixels_(width_, height_) {
    // RGB24 pixels are also stored as four bytes each, so alpha (bytes 3, 7, 11 and so on) is set
    // to opaque here and kept at 255 by each method that writes pixels.
    if (format_ == TextureFormat::RGB24) {
        auto& p = pixels_.pixels();
        for (std::size_t i = 3; i < p.size(); i += 4) p[i] = 255;
    }
    ++g_liveRenderTextures;
}

Texture2D::~Texture2D() {
    // Destroy has already lowered the count for a destroyed texture.
    if (!destroyed_) --g_liveRenderTextures;
    // SDL freed the texture with its renderer; its handle must not be freed again.
    if (gpu_ && gpuLife_.expired()) new std::shared_ptr<Texture>(std::move(gpu_));
}

std::shared_ptr<Texture2D> Texture2D::FromImage(const Image& image, TextureFormat format) {
    auto t = std::make_shared<Texture2D>(image.width(), image.height(), format);
    t->pixels_ = image;
    // The assignment above replaced the pixels the constructor had made opaque, so the alpha has
    // to be filled again.
    if (format == TextureFormat::RGB24) {
        auto& p = t->pixels_.pixels();
        for (std::size_t i = 3; i < p.size(); i += 4) p[i] = 255;
    }
    t->dirty_ = true;
    return t;
}

bool Texture2D::ReadPixels(Renderer& renderer, int rx, int ry, int rw, int rh, int x, int y) {
    if (destroyed_) return false;
    RenderTexture* source = RenderTexture::active();
    // The whole source is read back even for a small rectangle.
    Image src = source ? source->ReadPixels() : renderer.ReadPixels();
    if (src.empty()) return false;
    // Rectangles are bottom-up; images top-down.
    for (int row = 0; row < rh; ++row) {
        // In a source 100 high, ry 0 and row 0 give sy 99, the last stored row, which is the
        // bottom of the picture.
        const int sy = src.height() - 1 - (ry + row);
        const int dy = height_ - 1 - (y + row);
        // Parts outside the source or this texture are skipped and leave the old pixels there; the
        // call still returns true.
        if (sy < 0 || sy >= src.height() || dy < 0 || dy >= height_) continue;
        for (int col = 0; col < rw; ++col) {
            const int sx = rx + col, dx = x + col;
            if (sx < 0 || sx >= src.width() || dx < 0 || dx >= width_) continue;
            const std::uint8_t* s = &src.pixels()[(static_cast<std::size_t>(sy) * src.width() + sx) * 4];
            std::uint8_t* d = &pixels_.pixels()[(static_cast<std::size_t>(dy) * width_ + dx) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = format_ == TextureFormat::RGB24 ? 255 : s[3];
        }
    }
    // dirty_ is not set here, so a GPU copy that already exists keeps showing the old pixels until
    // Apply is called.
    return true;
}

bool Texture2D::LoadRawTextureData(std::span<const std::uint8_t> data) {
    if (destroyed_) return false;
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    const std::size_t bpp = format_ == TextureFormat::RGB24 ? 3 : 4;
    // The size must be exact, with no row padding: a 4 x 2 texture takes 24 bytes as RGB24 and 32
    // as RGBA32.
    if (data.size() != n * bpp) return false;
    auto& p = pixels_.pixels();
    if (bpp == 4) {
        std::memcpy(p.data(), data.data(), data.size());
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            p[i * 4] = data[i * 3];
            p[i * 4 + 1] = data[i * 3 + 1];
            p[i * 4 + 2] = data[i * 3 + 2];
            p[i * 4 + 3] = 255;
        }
    }
    return true;
}

void Texture2D::Apply() {
    dirty_ = true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG(std::string* error) const {
    if (destroyed_ || pixels_.empty()) {
        if (error) *error = "no pixels";
        return {};
    }
    return EncodePng(pixels_, format_ == TextureFormat::RGBA32, error);
}

// Returns the cached GPU copy while it is current, updates it in place when only the pixels
// changed, and otherwise builds a new one. The pointer belongs to gpu_, so a later rebuild or
// Destroy can invalidate it.
Texture* Texture2D::GpuTexture(Renderer& renderer) {
    if (destroyed_ || pixels_.empty()) return nullptr;
    const bool sameRenderer = gpu_ && gpuFor_ == &renderer && !gpuLife_.expired();
    if (sameRenderer && !dirty_) return gpu_.get();
    // When the in-place update fails, control falls through and a new texture is made.
    if (sameRenderer && gpu_->UpdatePixels(pixels_.pixels().data())) {
        dirty_ = false;
        return gpu_.get();
    }
    if (gpu_ && gpuLife_.expired()) {
        // Its renderer is gone, and SDL freed the texture with it: let the handle go unfreed.
        new std::shared_ptr<Texture>(std::move(gpu_));
    }
    gpu_ = Texture::FromImage(renderer, pixels_);
    gpuFor_ = gpu_ ? &renderer : nullptr;
    gpuLife_ = renderer.LifeToken();
    // Cleared even if creation failed, which is harmless: gpu_ is then null, so the next call does
    // not count as the same renderer and tries again.
    dirty_ = false;
    return gpu_.get();
}

void Texture2D::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    --g_liveRenderTextures;
    // Frees the pixel memory, while width() and height() keep reporting the old size.
    pixels_ = Image{};
    if (gpu_ && gpuLife_.expired()) new std::shared_ptr<Texture>(std::move(gpu_));
    gpu_.reset();
}

int Texture2D::LiveCount() {
    return g_liveRenderTextures;
}

std::shared_ptr<Texture2D> CaptureScreenshotAsTexture(Renderer& renderer) {
    Image img = renderer.ReadPixels();
    if (img.empty()) return nullptr;
    // RGB24 forces alpha to 255, so the screenshot is opaque whatever alpha the output held.
    return Texture2D::FromImage(img, TextureFormat::RGB24);
}

// ---- PNG ----

namespace {
// libpng calls this with each piece of output; the io pointer is the vector that EncodePng passed
// to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void FlushNothing(png_structp) {}
}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha, std::string* error) {
    std::vector<std::uint8_t> out;
    if (image.empty()) {
        if (error) *error = "empty image";
        return out;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (error) *error = "out of memory";
        return out;
    }
    // Rows in the format written (RGB drops the alpha channel).
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width()) * (withAlpha ? 4 : 3));
    // libpng reports errors in the calls below by jumping back here. The vectors out and row are
    // declared before this point, so the jump does not skip their destructors, and half-written
    // output is thrown away.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "PNG encoding failed";
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A photo is written once behind a flash: speed over the last few per cent of size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    const auto& p = image.pixels();
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* src = &p[static_cast<std::size_t>(y) * image.width() * 4];
        if (withAlpha) {
            std::memcpy(row.data(), src, row.size());
        } else {
            // Pixel 2, for example, moves from source bytes 8 to 10 to row bytes 6 to 8.
            for (int x = 0; x < image.width(); ++x) {
                row[x * 3] = src[x * 4];
                row[x * 3 + 1] = src[x * 4 + 1];
                row[x * 3 + 2] = src[x * 4 + 2];
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> EncodePng(const Image& image, std::string* error) {
    return EncodePng(image, true, error);
}

// ---- AsyncGPUReadback ----

bool AsyncGPUReadbackRequest::done() const {
    // A request without state counts as done, and hasError reports it as failed, so a caller
    // polling for completion does not wait forever.
    return !state_ || Time::frameCount() >= state_->readyFrame;
}
// An error stays hidden until the ready frame, so failures arrive with the same delay as data.
bool AsyncGPUReadbackRequest::hasError() const {
    return !state_ || (done() && state_->error);
}
// The reference points into the state shared by all copies of the request, or to a static empty
// vector, so keep a request alive while using its data.
const std::vector<std::uint8_t>& AsyncGPUReadbackRequest::GetData() const {
    static const std::vector<std::uint8_t> none;
    if (!state_ || !done() || state_->error) return none;
    return state_->data;
}

bool AsyncGPUReadback::supportsAsyncGPUReadback() {
    return Readback().supported;
}

AsyncGPUReadbackRequest AsyncGPUReadback::Request(RenderTexture& source, int mipIndex, TextureFormat format) {
    auto state = std::make_shared<AsyncGPUReadbackRequest::State>();
    // Counted before the checks, so failed requests are included.
    ++Readback().requests;
    // Asked for in frame 10, the request is done from frame 11 on.
    state->readyFrame = Time::frameCount() + 1;
    // The pixels are copied now, so drawing into the target before the request is done does not
    // change the result.
    const Image img = source.ReadPixels();
    if (Readback().fail || !Readback().supported || mipIndex != 0 || img.empty()) {
        state->error = true;
        return AsyncGPUReadbackRequest(state);
    }
    const std::size_t n = static_cast<std::size_t>(img.width()) * img.height();
    if (format == TextureFormat::RGBA32) {
        state->data = img.pixels();
    } else {
        state->data.resize(n * 3);
        const auto& p = img.pixels();
        for (std::size_t i = 0; i < n; ++i) {
            state->data[i * 3] = p[i * 4];
            state->data[i * 3 + 1] = p[i * 4 + 1];
            state->data[i * 3 + 2] = p[i * 4 + 2];
        }
    }
    return AsyncGPUReadbackRequest(state);
}

void AsyncGPUReadback::SetSupported(bool supported) {
    Readback().supported = supported;
}
void AsyncGPUReadback::SetFailRequests(bool fail) {
    Readback().fail = fail;
}
int AsyncGPUReadback::RequestCount() {
    return Readback().requests;
}
void AsyncGPUReadback::ResetForTests() {
    Readback() = ReadbackConfig{};
}

}  // namespace Quillmoor::Platform
