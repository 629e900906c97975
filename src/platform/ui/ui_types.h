#pragma once
// Small types shared by the UI toolkit. UI space is y-up like the usual engines: anchors (0, 0)
// are the bottom-left of the parent, and an overlay canvas's world units are screen pixels
// from the bottom-left corner. The toolkit lives in Quillmoor::Platform::UI, so UI::Image stands
// beside the pixel Image of render/.

#include "platform/scene/math_types.h"

namespace Quillmoor::Platform::UI {

enum class Axis { Horizontal = 0, Vertical = 1 };

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// 0 left, 0.5 centre, 1 right.
inline float HorizontalFactor(TextAnchor a) {
    return float(int(a) % 3) * 0.5f;
}
// 0 top, 0.5 middle, 1 bottom (measured downwards from the top edge).
inline float VerticalFactorFromTop(TextAnchor a) {
    return float(int(a) / 3) * 0.5f;
}

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

inline float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
inline void Set(Vector2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

}  // namespace Quillmoor::Platform::UI
