#pragma once
// Graphic: a drawable UI element (colour, touch-target flag, mesh in local space).
// UiSprite: pixels (or a texture) with a sub-rectangle, nine-slice borders and pixels per unit;
//   the texture is made from the pixels on the renderer that first draws it (a texture that keeps
//   its own copy of them then holds the only one).
// Image: simple, sliced (nine-slice) and filled (horizontal, vertical, radial 360) sprites.
// RectMask2D / Mask: clip the drawing and the hit testing of their subtree to their rectangle
//   (Mask also shows or hides its own graphic).

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Platform::UI {

class Canvas;

struct UiSprite {
    Platform::Image pixels;            // source pixels (or empty when `texture` is given); see Pixels()
    std::shared_ptr<Texture> texture;  // made from pixels on first draw when empty
    Rect rect;                         // in texture pixels, y down from the top-left
    RectOffset border;                 // nine-slice borders in pixels
    float pixelsPerUnit = 100;

    static std::shared_ptr<UiSprite> FromImage(Platform::Image image, RectOffset border = {});
    static std::shared_ptr<UiSprite> FromTexture(std::shared_ptr<Texture> texture, RectOffset border = {});
    // A small opaque white picture: a plain panel in whatever colour it is tinted.
    static Platform::Image WhiteImage();
    static std::shared_ptr<UiSprite> White() { return FromImage(WhiteImage()); }
    // A render/ sprite (its texture, rectangle, borders and pixels per unit).
    static std::shared_ptr<UiSprite> FromSprite(const Sprite& sprite);
    // A width x height sprite whose pixels are made when first needed: the art of windows that
    // may never open is not rasterised at start-up. make must return pixels of that size.
    static std::shared_ptr<UiSprite> Deferred(int width, int height, RectOffset border,
                                              std::function<Platform::Image()> make);
    // The source pixels, made now if they were deferred (or copied back from the texture).
    const Platform::Image& Pixels();
    // Their size, without making them.
    Vector2Int PixelSize() const;
    // The source pixels without a copy: `pixels`, or once they are given up, the texture's own
    // copy of them. Empty (null data) when there are none.
    struct PixelView {
        int width = 0, height = 0;
        const std::uint8_t* data = nullptr;
        bool empty() const { return data == nullptr; }
    };
    PixelView Source();
    // The texture for `renderer`, made on first use. A texture that keeps a copy of its pixels
    // (the software renderer's) takes the place of `pixels`, which are freed.
    Texture* TextureFor(Renderer& renderer);
    Vector2 size() const { return {rect.width, rect.height}; }

private:
    Renderer* madeFor_ = nullptr;
    std::function<Platform::Image()> make_;
    Vector2Int madeSize_;
    bool givenUp_ = false;  // `pixels` freed: the texture's copy holds them
};

// A triangle mesh in the graphic's local space (y up, origin at the pivot); uv in 0..1 of the texture.
struct UiMesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    bool quadsOnly = true;  // only AddQuad was used: every 4 vertices are an axis-aligned rectangle
    void Clear() {
        vertices.clear();
        indices.clear();
        quadsOnly = true;
    }
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color c);
    void AddTriangle(Vertex a, Vertex b, Vertex c);
};

class Graphic : public UIBehaviour {
public:
    Graphic() = default;
    Graphic(const Graphic& o) : UIBehaviour(o), raycastTarget(o.raycastTarget), color_(o.color_) {}

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    bool raycastTarget = true;

    // Selectables tint their target graphic through this (multiplies the colour).
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    RectTransform& rectTransform() const;
    Canvas* canvas() const;

    // The mesh in local space; rebuilt when marked dirty or the rectangle changed.
    const UiMesh& Mesh();
    void SetVerticesDirty() { meshDirty_ = true; }
    // The texture to draw the mesh with (nullptr: plain colour).
    virtual Texture* MainTexture(Renderer& renderer) {
        (void)renderer;
        return nullptr;
    }
    // Hit test in local space (default: inside the rectangle).
    virtual bool RaycastLocal(Vector2 local) const;
    // Mesh colours are multiplied by this at draw time (colour × tint × group alpha).
    virtual Color DrawColor() const { return color_ * tint_; }

    static std::uint64_t MeshBuilds();  // debug counter
    // Bumped whenever the mesh is rebuilt.
    std::uint64_t meshVersion() const { return meshVersion_; }

protected:
    virtual void PopulateMesh(UiMesh& mesh);
    void OnRectTransformDimensionsChange() override { meshDirty_ = true; }

    Color color_ = Color::White();
    Color tint_ = Color::White();

private:
    UiMesh mesh_;
    std::uint64_t meshVersion_ = 0;
    bool meshDirty_ = true;
    Rect meshRect_{};
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    Image() = default;
    Image(const Image& o)
        : Graphic(o),
          sprite_(o.sprite_),
          type_(o.type_),
          preserveAspect_(o.preserveAspect_),
          fillCenter_(o.fillCenter_),
          fillMethod_(o.fillMethod_),
          fillOrigin_(o.fillOrigin_),
          fillClockwise_(o.fillClockwise_),
          fillAmount_(o.fillAmount_),
          ppuMultiplier_(o.ppuMultiplier_) {}

    const std::shared_ptr<UiSprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<UiSprite> s) {
        sprite_ = std::move(s);
        SetVerticesDirty();
    }
    Type type() const { return type_; }
    void SetType(Type t) { Change(type_, t); }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { Change(preserveAspect_, v); }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v) { Change(fillCenter_, v); }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { Change(fillMethod_, m); }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { Change(fillOrigin_, o); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { Change(fillClockwise_, v); }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { Change(fillAmount_, Mathf::Clamp01(v)); }
    // Pixels of sprite per UI unit in sliced borders (larger: thinner borders).
    float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }
    void SetPixelsPerUnitMultiplier(float v) { Change(ppuMultiplier_, v > 0.01f ? v : 0.01f); }

    // The sprite's size in UI units.
    Vector2 NativeSize() const;
    void SetNativeSize();

    Texture* MainTexture(Renderer& renderer) override;
    // The mesh's rectangles drawn once into a texture of `width` x `height` pixels, kept until
    // the mesh or the size changes (the software renderer copies one texture much faster than
    // it stretches nine slices). nullptr when the sprite has no pixels in memory.
    Texture* ComposedTexture(Renderer& renderer, int width, int height);

protected:
    void PopulateMesh(UiMesh& mesh) override;

private:
    template <typename T>
    void Change(T& field, T v) {
        if (field == v) return;
        field = v;
        SetVerticesDirty();
    }
    void SimpleMesh(UiMesh& mesh, Rect r, Vector2 uv0, Vector2 uv1);
    void SlicedMesh(UiMesh& mesh, Rect r, Vector2 uv0, Vector2 uv1);
    void FilledMesh(UiMesh& mesh, Rect r, Vector2 uv0, Vector2 uv1);

    std::shared_ptr<UiSprite> sprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1;
    float ppuMultiplier_ = 1;
    std::shared_ptr<Texture> composed_;
    Renderer* composedFor_ = nullptr;
    int composedW_ = 0, composedH_ = 0;
    std::uint64_t composedMesh_ = 0;
    const UiSprite* composedSprite_ = nullptr;
};

class RectMask2D : public UIBehaviour {
public:
    RectOffset padding;
};

class Mask : public UIBehaviour {
public:
    bool showMaskGraphic = true;
};

}  // namespace Quillmoor::Platform::UI
