#pragma once
// Texture: pixels on the GPU side of a Renderer (an SDL_Texture), shared by std::shared_ptr.
//   Texture::FromPixels(renderer, w, h, rgba)  - RGBA8 rows top to bottom
//   Texture::FromImage(renderer, image), Texture::FromSurface(renderer, surface) (for image/SVG loaders)
//   width(), height(), SetBlendMode, SetSmooth(linear or nearest sampling), Native()
// A texture belongs to the renderer that made it; do not keep it past that renderer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;
struct SDL_Surface;

namespace Quillmoor::Platform {

class Image;
class Renderer;

enum class BlendMode { None, Blend, Add, Multiply };

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // nullptr (with the reason in error) when the pixels cannot become a texture.
    static std::shared_ptr<Texture> FromPixels(Renderer& renderer, int width, int height,
                                               const std::uint8_t* rgba, std::string* error = nullptr);
    static std::shared_ptr<Texture> FromImage(Renderer& renderer, const Image& image,
                                              std::string* error = nullptr);
    static std::shared_ptr<Texture> FromSurface(Renderer& renderer, SDL_Surface* surface,
                                                std::string* error = nullptr);

    Texture(SDL_Texture* texture, int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Texture* Native() const { return texture_; }
    void SetBlendMode(BlendMode mode);
    BlendMode blendMode() const { return blendMode_; }
    void SetSmooth(bool linear);
    // New pixels of the same size (RGBA8, rows top to bottom), e.g. the next video frame.
    bool UpdatePixels(const std::uint8_t* rgba, std::string* error = nullptr);

    // The pixels again in memory (RGBA8, rows top to bottom), kept only for a renderer that
    // draws into a surface of its own (see Renderer::DrawTexture); empty otherwise.
    const std::vector<std::uint8_t>& CpuPixels() const { return cpuPixels_; }
    // Every pixel fully opaque (known for textures made from pixels).
    bool IsOpaque() const { return opaque_; }
    // The CPU pixels with each colour channel multiplied by a tint (c * t / 255, truncated),
    // kept for the last tint asked: an opaque picture drawn tinted frame after frame.
    const std::vector<std::uint8_t>& TintedPixels(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    // The CPU pixels as a tinted blend adds them to what lies below: alpha a = s.a * t.a / 255 and
    // each colour (s * t / 255) * a / 255 (truncated), so the blend is left with d = p + (255 - a)
    // * d / 255. Kept for the last tint asked, and made only when the tint is asked twice running
    // (a tint that changes every frame would make one each frame); nullptr until then.
    const std::vector<std::uint8_t>* BlendReadyPixels(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                       std::uint8_t a) const;
    // With those pixels: for each row, the columns [first, last) outside which all is clear (a
    // clear pixel leaves the target as it is), two entries a row.
    const std::vector<int>& BlendReadyRows() const { return readyRows_; }
    // The CPU pixels of the source rectangle stretched to w x h by SDL's own linear scaling (its
    // software renderer blends a smooth scaled copy from such a picture), kept for the last few
    // sizes asked; nullptr when SDL cannot make it.
    const std::vector<std::uint8_t>* StretchedPixels(int sx, int sy, int sw, int sh, int w, int h) const;

    // Textures made and not yet freed (for leak checks in tests).
    static std::int64_t LiveCount();

private:
    void BeforeChange() const;

    SDL_Texture* texture_;
    // The renderer that made it, which may still hold frames that draw it.
    Renderer* owner_ = nullptr;
    std::weak_ptr<void> ownerLife_;
    int width_;
    int height_;
    BlendMode blendMode_ = BlendMode::Blend;
    bool opaque_ = false;
    std::vector<std::uint8_t> cpuPixels_;
    mutable std::vector<std::uint8_t> tinted_;
    mutable std::uint32_t tintedFor_ = 0;  // 0x01RRGGBB once made
    mutable std::vector<std::uint8_t> ready_;
    mutable std::vector<int> readyRows_;
    mutable std::uint64_t readyFor_ = 0, readyAsked_ = 0;  // 0x1RRGGBBAA
    struct Stretched {
        int key[6];
        std::vector<std::uint8_t> pixels;
    };
    mutable std::vector<Stretched> stretched_;  // newest last
};

}  // namespace Quillmoor::Platform
