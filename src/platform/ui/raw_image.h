#pragma once
// RawImage: a UI picture of a Texture2D (a photo, a render target's copy), with the part shown
// (uvRect, 0..1 of the texture) and an optional material whose composite it shows instead.

#include <memory>

#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Platform::UI {

class RawImage : public Graphic {
public:
    RawImage() = default;
    RawImage(const RawImage& o) : Graphic(o), texture_(o.texture_), uvRect_(o.uvRect_), material_(o.material_) {}

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture2D> texture) {
        texture_ = std::move(texture);
        SetVerticesDirty();
    }
    Rect uvRect() const { return uvRect_; }
    void SetUvRect(Rect r) {
        uvRect_ = r;
        SetVerticesDirty();
    }
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

    Texture* MainTexture(Renderer& renderer) override;

protected:
    void PopulateMesh(UiMesh& mesh) override;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
    std::shared_ptr<Material> material_;
    std::shared_ptr<Texture2D> composed_;
};

}  // namespace Quillmoor::Platform::UI
