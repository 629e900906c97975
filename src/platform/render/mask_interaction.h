#pragma once
// Drawing through sprite masks for any renderer that draws world quads. With VisibleInsideMask
// the quads show only inside the union of the enabled masks that cover `sortingOrder` (nowhere
// without one); with VisibleOutsideMask only outside all of them (everywhere without one); with
// None everywhere. Masks are axis-aligned rectangles on screen.

#include <vector>

#include "platform/render/sprite_renderer.h"

namespace Quillmoor::Platform {

void DrawWorldQuadsMasked(RenderContext& context, const SceneObject& object, const Texture* texture,
                          const std::vector<WorldQuad>& quads, SpriteMaskInteraction interaction, int sortingOrder);

// The part of `screen` inside the union of `masks` (or outside all of them), as disjoint
// rectangles, so a translucent quad drawn through them is drawn once.
std::vector<Rect> MaskRegion(const std::vector<Rect>& masks, const Rect& screen, bool inside);

}  // namespace Quillmoor::Platform
