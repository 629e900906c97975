/*
 * Feeds the graphic its texture, the material's composite when there is one and otherwise the
 * plain texture, and a single quad over the rectangle.
 */
#include "platform/ui/raw_image.h"

#include "platform/ui/rect_transform.h"

namespace Quillmoor::Platform::UI {

Texture* RawImage::MainTexture(Renderer& renderer) {
    if (material_) {
        Platform::Image picture = material_->Compose();
        if (!picture.empty()) {
            // The composite texture is kept between calls and replaced only when the picture's
            // size changes; its pixels are uploaded anew each time.
            if (!composed_ || composed_->width() != picture.width() || composed_->height() != picture.height())
                composed_ = std::make_shared<Texture2D>(picture.width(), picture.height());
            composed_->LoadRawTextureData(picture.pixels());
            composed_->Apply();
            return composed_->GpuTexture(renderer);
        }
    }
    if (!texture_ || texture_->IsDestroyed()) return nullptr;
    return texture_->GpuTexture(renderer);
}

void RawImage::PopulateMesh(UiMesh& mesh) {
    Rect r = rectTransform().rect();
    // uv y runs down in textures; uvRect is bottom-up.
    Vector2 uv0{uvRect_.x, 1 - uvRect_.y}, uv1{uvRect_.xMax(), 1 - uvRect_.yMax()};
    // The default uvRect gives uv0 (0, 1) and uv1 (1, 0).
    mesh.AddQuad({r.x, r.y}, {r.xMax(), r.yMax()}, uv0, uv1, Color::White());
}

}  // namespace Quillmoor::Platform::UI
