#pragma once
// Small builders the level windows' layouts share: a sized and placed child, an image of our own
// SVG art, a centred label and a button on an image. Sizes are in reference pixels (720 x 1280).

#include "core/ui/layout_node.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quillmoor::Match3::View::Drawn::Layout {

// A child rect of that size, centred at that offset.
using Core::Modules::GUI::Node;
// "art/ui/panel.svg" rasterised at the given size.
std::shared_ptr<Platform::UI::UiSprite> ArtSprite(std::string_view path, Platform::Vector2 size);
Platform::UI::Image& Art(Platform::SceneObject& parent, const char* name, std::string_view art, Platform::Vector2 size,
                         Platform::Vector2 pos);
Platform::UI::TextLabel& Label(Platform::SceneObject& parent, const char* name, Platform::Vector2 size,
                               Platform::Vector2 pos, float fontSize);
Platform::UI::Button& ButtonOn(Platform::SceneObject& parent, const char* name, std::string_view art,
                               Platform::Vector2 size, Platform::Vector2 pos);
// A centred row of fixed-size children (goal icons).
void Row(Platform::SceneObject& parent, float spacing);
// The ink colour of texts on the light panels.
Platform::Color Ink();
// A full-screen root with a dimmed backdrop, inactive until opened.
Platform::SceneObject& WindowRoot(Platform::SceneObject& parent, const char* name, float dim);
// A goal or piece sprite of the board look by name; none for a blank or unknown name.
std::shared_ptr<Platform::UI::UiSprite> LookSprite(const std::string& name);

}  // namespace Quillmoor::Match3::View::Drawn::Layout
