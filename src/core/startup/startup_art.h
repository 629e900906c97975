#pragma once
// The start-up screens' own art (assets/art/startup/*.svg, assets/art/ui/*.svg), rasterised once.

#include "platform/ui/graphic.h"

#include <memory>
#include <string_view>

namespace Quillmoor::HomeDesign::Controllers {

class StartupArt {
public:
    // "art/startup/logo.svg" at width × height; a plain white square when the file is missing.
    static std::shared_ptr<Platform::UI::UiSprite> Sprite(std::string_view path, int width, int height,
                                                          Platform::UI::RectOffset border = {});
    static void ResetForTests();
};

}  // namespace Quillmoor::HomeDesign::Controllers
