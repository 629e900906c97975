#pragma once
// ScreenshotManager: the whole screen as a PNG in the temporary cache folder ("screenshot_" + GUID
// + ".png"), as a routine the caller's component runs. CameraCaptureUtility: one camera drawn once
// into a new texture, and a sprite of it (the gameplay background's screen transition).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/render/sprite.h"
#include "platform/tasks/routine.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class ScreenshotManager {
public:
    static constexpr std::string_view LogTag = "[ScreenshotManager]";
    static constexpr std::string_view ScreenshotFilePrefix = "screenshot_";
    static constexpr std::string_view PngExtension = ".png";

    static Platform::Routine CaptureScreenshot(std::function<void(const std::string&)> onSuccess,
                                               std::function<void(const std::string&)> onError);
    // Where the screen picture comes from (tests replace it; empty: the running engine's output).
    static std::function<std::shared_ptr<Platform::Texture2D>()> ScreenSource;
};

class CameraCaptureUtility {
public:
    static std::shared_ptr<Platform::Texture2D> Capture(Platform::Camera* camera, int width, int height);
    static std::shared_ptr<Platform::Sprite> CreateSprite(const std::shared_ptr<Platform::Texture2D>& texture,
                                                          float pixelsPerUnit = 100);
    static void DestroyCapture(std::shared_ptr<Platform::Sprite>& sprite, std::shared_ptr<Platform::Texture2D>& texture);
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
