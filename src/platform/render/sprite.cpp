#include "platform/render/sprite.h"

#include <algorithm>

namespace Quillmoor::Platform {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, SpriteBorder border)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100),
      border_(border) {
    if ((rect_.width <= 0 || rect_.height <= 0) && texture_) {
        rect_ = Rect{0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
    }
    // Borders never overlap: clamp each pair to the rect.
    border_.left = std::clamp(border_.left, 0.0f, rect_.width);
    border_.right = std::clamp(border_.right, 0.0f, rect_.width - border_.left);
    border_.top = std::clamp(border_.top, 0.0f, rect_.height);
    border_.bottom = std::clamp(border_.bottom, 0.0f, rect_.height - border_.top);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                                       SpriteBorder border) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border);
}

std::vector<Sprite::Slice> Sprite::NineSlice(const Rect& dst, float borderScale) const {
    const SpriteBorder& b = border_;
    // Source columns and rows (texture space, y down: top border first).
    const float sx[4] = {rect_.x, rect_.x + b.left, rect_.xMax() - b.right, rect_.xMax()};
    const float sy[4] = {rect_.y, rect_.y + b.top, rect_.yMax() - b.bottom, rect_.yMax()};
    float l = b.left * borderScale, r = b.right * borderScale;
    float t = b.top * borderScale, btm = b.bottom * borderScale;
    if (l + r > dst.width && l + r > 0) {
        const float k = dst.width / (l + r);
        l *= k;
        r *= k;
    }
    if (t + btm > dst.height && t + btm > 0) {
        const float k = dst.height / (t + btm);
        t *= k;
        btm *= k;
    }
    const float dx[4] = {dst.x, dst.x + l, dst.xMax() - r, dst.xMax()};
    const float dy[4] = {dst.y, dst.y + t, dst.yMax() - btm, dst.yMax()};
    std::vector<Slice> out;
    out.reserve(9);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Slice s{{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                    {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}};
            if (s.src.width <= 0 || s.src.height <= 0 || s.dst.width <= 0 || s.dst.height <= 0) continue;
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace Quillmoor::Platform
