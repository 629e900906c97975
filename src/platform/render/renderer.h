#pragma once
// Renderer: 2D drawing on one SDL_Renderer, the same for the window and the headless surface.
// Canvas coordinates: pixels, origin at the top-left corner, y down (screen coordinates in input and
// cameras are y up: RenderContext converts).
//   OutputSize(), Clear(color), FillRect, DrawRect(outline), DrawLine,
//   DrawTexture(texture, src (nullptr: whole), dst, tint, rotationDegrees (clockwise, about pivot),
//               pivot (in dst pixels; nullptr: centre), flipX, flipY)
//   DrawGeometry(texture or nullptr, vertices, indices)   - triangles (nine-slices, particles, meshes)
//   PushClipRect(rect) / PopClipRect()                    - nested clips intersect
//   ReadPixels() -> Image (RGBA8), Native() for anything not covered here.
// A renderer made for a surface of its own (headless runs) blends tinted textures itself, with
// SDL's exact arithmetic (SDL's software blitter does those one channel at a time in generic C),
// and draws a frame from a list it keeps: what a later full-screen opaque drawing hides is never
// drawn, and a frame that lists exactly what the one before listed, with no texture of it changed
// since, is not drawn again (the surface still holds it). A frame that differs from the one
// before in a part only is drawn again in that part alone: the rectangle around everything that
// changed (grown to hold whole any drawing SDL makes, whose pixels a cut would move), started
// from a copy of the surface kept at the point where the frames begin to differ when that point
// stays put. Only drawing straight through SDL (Native()) steps around the list.
// With SetDrawOnRead (a headless run nobody watches) a frame's list waits until pixels are read:
// a later frame that covers the screen drops it undrawn, so only frames someone reads get drawn.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene/math_types.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace Quillmoor::Platform {

struct Vertex {
    Vector2 position;
    Color color = Color::White();
    Vector2 uv;
};

class Renderer {
public:
    // Whole pixels: a clip rectangle as applied, a part of the screen.
    struct IntRect {
        int x = 0, y = 0, w = 0, h = 0;
        friend bool operator==(const IntRect&, const IntRect&) = default;
    };
    // Takes ownership of renderer. softwareTarget: the surface a software renderer draws into
    // (RGBA32), when the caller owns it.
    explicit Renderer(SDL_Renderer* renderer, SDL_Surface* softwareTarget = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Anything drawn straight through SDL goes after what the list holds.
    SDL_Renderer* Native() const;
    SDL_Surface* SoftwareTarget() const { return software_; }
    Vector2Int OutputSize() const;
    // Limits drawing to the top-left size (a headless surface larger than the screen).
    void SetOutputSize(Vector2Int size);

    void Clear(Color color);
    void FillRect(const Rect& rect, Color color);
    // The same with its own blending (BlendMode::None writes the colour as it is).
    void FillRect(const Rect& rect, Color color, BlendMode mode);
    void DrawRect(const Rect& rect, Color color, float thickness = 1);
    void DrawLine(Vector2 a, Vector2 b, Color color);
    void DrawTexture(const Texture& texture, const Rect* src, const Rect& dst, Color tint = Color::White(),
                     float rotationDegrees = 0, const Vector2* pivot = nullptr, bool flipX = false,
                     bool flipY = false);
    void DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                      std::span<const int> indices = {});

    void PushClipRect(const Rect& rect);
    void PopClipRect();
    bool HasClip() const { return !clips_.empty(); }
    Rect CurrentClip() const { return clips_.empty() ? Rect{} : clips_.back(); }

    Image ReadPixels() const;
    // The same into an image kept by the caller: one of the right size is overwritten, not made
    // again, so reading every frame costs a copy and no fresh 4 bytes a pixel. False: unreadable
    // (the image is then empty).
    bool ReadPixels(Image& into) const;

    // Drawing into a render target instead of the output: everything between Begin and End draws at
    // once through SDL into the target (targets nest; OutputSize is the target's size meanwhile).
    bool BeginTarget(SDL_Texture* target);
    void EndTarget();
    bool DrawingIntoTarget() const { return !targets_.empty(); }
    // The pixels of a target (RGBA8, rows top to bottom); empty when they cannot be read.
    Image ReadTargetPixels(SDL_Texture* target) const;
    // Answers false once this renderer is gone (textures made on it must not be freed after it).
    std::weak_ptr<void> LifeToken() const { return life_; }

    // Frame stats, reset by BeginFrame (draw calls issued). EndFrame draws the frame's list.
    void BeginFrame() {
        drawCalls_ = 0;
        frameSplit_ = false;
    }
    void EndFrame();
    int drawCalls() const { return drawCalls_; }
    // Frames whose list matched the one before (they were not drawn again). Off, every frame is
    // drawn (benchmarks measure drawing so).
    std::int64_t framesRepeated() const { return framesRepeated_; }
    // Frames drawn again in a changed part only, and those of them started from the kept copy.
    std::int64_t framesDrawnInPart() const { return framesInPart_; }
    std::int64_t framesFromKeptCopy() const { return framesFromCopy_; }
    void SetFrameRepeat(bool enabled) { repeatFrames_ = enabled; }
    // Frames are drawn only when their pixels are needed (ReadPixels, a render target, Native()).
    void SetDrawOnRead(bool enabled);

private:
    // Textures are made on renderer_ without settling the list: making one draws nothing.
    friend class Texture;
    // A texture is about to change: frames kept from before draw first if they use it.
    void BeforeTextureChange(const Texture& texture);
    struct Command;
    void SetColor(Color c);
    IntRect AppliedClip() const;
    bool Recording() const { return software_ != nullptr && targets_.empty(); }
    void Record(Command command);
    // Draws the list (without what it hides); mid-frame, the frame can no longer be repeated.
    void Settle(bool frameEnd = false) const;
    void Run(const Command& command);
    bool CoversScreen(const Texture& texture, const Rect* src, const Rect& dst, Color tint) const;

    using ClipState = std::optional<IntRect>;
    // The part-only drawing of a frame (false: it must be drawn whole).
    bool DrawChangedPart();
    // The frame's whole list, a copy of the surface taken before entry keepAt when asked.
    void RunWhole(std::size_t keepAt);
    IntRect Bounds(const Command& c, const ClipState& clip, Vector2Int out) const;
    // Whether a drawing cut to any rectangle leaves its pixels inside as they were.
    bool CutsExactly(const Command& c, const ClipState& clip);
    ClipState SdlClip() const;
    void SetSdlClip(const ClipState& clip);
    bool UsesChangedTexture(const Command& c) const;
    // The columns [0] to [1] and rows [2] to [3] of a copy at x, y of w x h inside the part drawn.
    std::array<int, 4> PartOf(int x, int y, int w, int h) const;

    void ClearNow(Color color);
    void DrawTextureNow(const Texture& texture, const Rect* src, const Rect& dst, Color tint, float rotationDegrees,
                        const Vector2* pivot, bool flipX, bool flipY, const IntRect* clip, BlendMode blend);
    void DrawGeometryNow(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices);
    // A copy into the software target by this renderer's own blitter (tinted or opaque blends,
    // unscaled); false when SDL must draw it. clip: the clip rectangle in force, if any.
    bool OwnQuads(const Texture& texture, std::span<const Vertex> vertices, std::span<const int> indices);
    bool ScaledOwnCopy(const Texture& texture, int sx, int sy, int sw, int sh, int x, int y, int w, int h, Color tint,
                       const IntRect* clip);
    bool OwnCopy(const Texture& texture, const Rect* src, const Rect& dst, Color tint, const IntRect* clip,
                 BlendMode blend);

    // Set while a part is drawn: the renderer's own blitters write inside it only, and the clip the
    // list set (SDL's is cut to the part meanwhile).
    const IntRect* restrict_ = nullptr;
    ClipState listClip_;
    bool probe_ = false;  // the blitters answer whether they would draw, and draw nothing
    std::vector<const Texture*> changedTextures_;  // since the last frame drawn, of those it drew
    ClipState lastFrameStartClip_;
    std::vector<std::uint8_t> keptCopy_;  // the surface before entry keptAt_ of the last frame
    std::size_t keptAt_ = 0;
    bool keptValid_ = false;
    Vector2Int keptSize_;
    std::size_t lastPrefix_ = 0;
    int framesSinceCopy_ = 0;
    std::int64_t framesInPart_ = 0;
    std::int64_t framesFromCopy_ = 0;

    SDL_Renderer* renderer_;
    SDL_Surface* software_ = nullptr;
    mutable std::vector<Command> list_;
    mutable std::vector<Command> lastFrame_;  // the last frame drawn whole from its list
    mutable bool lastFrameValid_ = false;
    mutable bool frameSplit_ = false;
    std::int64_t framesRepeated_ = 0;
    bool repeatFrames_ = true;
    bool drawOnRead_ = false;
    std::size_t kept_ = 0;  // leading list entries that earlier frames left undrawn
    bool running_ = false;
    std::vector<Rect> clips_;
    int drawCalls_ = 0;
    Vector2Int outputOverride_;
    std::vector<SDL_Texture*> targets_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Quillmoor::Platform
