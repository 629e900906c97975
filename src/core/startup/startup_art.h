#pragma once
// The start-up screens' own art (assets/art/startup/*.svg, assets/art/ui/*.svg), rasterised once.

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quillmoor::HomeDesign::Controllers {

class StartupArt {
public:
    // "art/startup/logo.svg" at width × height; a plain white square when the file is missing.
    static std::shared_ptr<Platform::UI::UiSprite> Sprite(std::string_view path, int width, int height,
                                                          Platform::UI::RectOffset border = {});
    // The art as a non-clickable image on rt; sliced when it has a border.
    static Platform::UI::Image& Picture(Platform::UI::RectTransform& rt, std::string_view art, int width, int height,
                                        Platform::UI::RectOffset border = {});
    // The art filling rt at `size`: the UI's frames ("art/ui/panel.svg", "art/ui/button.svg") nine-sliced,
    // so a wide button or a tall panel keeps its corners instead of shrinking to the art's own aspect.
    static Platform::UI::Image& Fill(Platform::UI::RectTransform& rt, std::string_view art, Platform::Vector2 size);
    // A centred, wrapped, non-clickable text filling a new child of parent.
    static Platform::UI::TextLabel& Label(Platform::SceneObject& parent, const char* name, const std::string& text,
                                          float size, Platform::Color color);
    // Drops the cached art nothing on screen holds any more.
    static void ReleaseUnused();
    static void ResetForTests();
};

}  // namespace Quillmoor::HomeDesign::Controllers
