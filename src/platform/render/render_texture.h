#pragma once
// Render targets and what is read back from them.
//   RenderTexture        - a colour target of width x height (RGBA8, optionally sRGB) with a depth
//                          size; made on a Renderer the first time it is drawn into or read.
//                          GetTemporary/ReleaseTemporary lend targets from a pool keyed by their
//                          description; RenderTexture::active() is the target reads come from.
//   RenderCamera         - draws one camera into its targetTexture (or the output) once.
//   Texture2D            - pixels in memory (RGB24 or RGBA32, rows top to bottom) that can be shown
//                          on screen: ReadPixels from the active target, LoadRawTextureData, Apply,
//                          EncodeToPNG, Destroy.
//   AsyncGPUReadback     - a read of a target that completes on a later frame; the desktop renderer
//                          has the pixels at once and reports them done one frame later. Tests can
//                          switch support off or make requests fail.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

struct SDL_Texture;

namespace Quillmoor::Platform {

class Camera;

enum class RenderTextureFormat { ARGB32 };

struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    int depthBufferBits = 24;
    RenderTextureFormat format = RenderTextureFormat::ARGB32;
    bool sRGB = false;
    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

class RenderTexture {
public:
    explicit RenderTexture(RenderTextureDescriptor descriptor);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    const RenderTextureDescriptor& descriptor() const { return desc_; }
    int anisoLevel = 1;

    // The SDL target on `renderer`, made on first use (nullptr when it cannot be made).
    SDL_Texture* NativeFor(Renderer& renderer);
    Renderer* renderer() const { return renderer_; }
    // Clears the colour (and depth) to `color`.
    void Clear(Renderer& renderer, Color color);
    // Its pixels (RGBA8); empty when nothing was ever drawn or it cannot be read.
    Image ReadPixels() const;

    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBufferBits = 0,
                                                       bool sRGB = false);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static std::size_t TemporaryInUse();
    static std::size_t TemporaryPooled();

    // The target that reads (Texture2D::ReadPixels) come from; nullptr: the screen output.
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);
    // The reset point: the pool and the active target are forgotten.
    static void ResetForTests();

private:
    RenderTextureDescriptor desc_;
    SDL_Texture* native_ = nullptr;
    Renderer* renderer_ = nullptr;
    std::weak_ptr<void> rendererLife_;
};

// Draws the camera once into its targetTexture, or into the output when it has none.
void RenderCamera(Renderer& renderer, Camera& camera);

enum class TextureFormat { RGB24, RGBA32 };

class Texture2D {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    static std::shared_ptr<Texture2D> FromImage(const Image& image, TextureFormat format = TextureFormat::RGBA32);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }

    // Copies the rectangle (pixels, origin bottom-left as the engines have it) of the active target
    // (or the output) to (x, y); false when nothing could be read.
    bool ReadPixels(Renderer& renderer, int rx, int ry, int rw, int rh, int x, int y);
    // Bytes in this texture's format, rows top to bottom; false when the size does not match.
    bool LoadRawTextureData(std::span<const std::uint8_t> data);
    // Takes the pixels over for drawing (the GPU copy is made again on the next draw).
    void Apply();
    // The pixels (RGBA8; alpha 255 for RGB24).
    const Image& image() const { return pixels_; }
    // PNG bytes; empty when it cannot be encoded (a destroyed or empty texture).
    std::vector<std::uint8_t> EncodeToPNG(std::string* error = nullptr) const;

    // The texture to draw with on `renderer` (nullptr once destroyed).
    Texture* GpuTexture(Renderer& renderer);
    std::shared_ptr<Texture> SharedGpuTexture(Renderer& renderer) {
        return GpuTexture(renderer) ? gpu_ : nullptr;
    }

    void Destroy();
    bool IsDestroyed() const { return destroyed_; }
    // Textures made and not yet destroyed (for leak checks in tests).
    static int LiveCount();

private:
    int width_;
    int height_;
    TextureFormat format_;
    bool mipChain_;
    Image pixels_;
    std::shared_ptr<Texture> gpu_;
    Renderer* gpuFor_ = nullptr;
    std::weak_ptr<void> gpuLife_;
    bool dirty_ = true;
    bool destroyed_ = false;
};

// The whole output as last drawn, as a texture (nullptr when nothing can be read).
std::shared_ptr<Texture2D> CaptureScreenshotAsTexture(Renderer& renderer);

// PNG bytes of an image (withAlpha false: RGB, the alpha dropped); empty (with the reason) when it
// cannot be encoded. Written for speed (fast compression, one filter), since photos are written
// while the game runs.
std::vector<std::uint8_t> EncodePng(const Image& image, std::string* error = nullptr);
std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha, std::string* error = nullptr);

class AsyncGPUReadbackRequest {
public:
    bool done() const;
    bool hasError() const;
    // The bytes in the requested format (rows top to bottom); empty unless done without error.
    const std::vector<std::uint8_t>& GetData() const;

    struct State {
        std::int64_t readyFrame = 0;
        bool error = false;
        std::vector<std::uint8_t> data;
    };
    explicit AsyncGPUReadbackRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

class AsyncGPUReadback {
public:
    static bool supportsAsyncGPUReadback();
    // Request a read of mip level 0 of the target as `format`.
    static AsyncGPUReadbackRequest Request(RenderTexture& source, int mipIndex, TextureFormat format);

    // For tests.
    static void SetSupported(bool supported);
    static void SetFailRequests(bool fail);
    static int RequestCount();
    static void ResetForTests();
};

}  // namespace Quillmoor::Platform
