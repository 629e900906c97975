#pragma once
// Outline: next to a graphic, draws that graphic four more times behind itself, offset by
// ±effectDistance (local units) in effectColor (its alpha times the graphic's): a text or an
// icon gets an edge of that colour.

#include "platform/scene/component.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Platform::UI {

class Outline : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
};

}  // namespace Quillmoor::Platform::UI
