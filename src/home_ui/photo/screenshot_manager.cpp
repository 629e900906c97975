/*
 * Takes pictures in two ways: the whole screen into a PNG file, and a single camera into a
 * texture. CaptureScreenshot is a routine that reports through callbacks and releases its texture
 * itself. CameraCaptureUtility works at once and reports failure as null; its caller owns the
 * texture, may wrap it with CreateSprite and gives both back through DestroyCapture.
 */
#include "home_ui/photo/screenshot_manager.h"

#include <system_error>

#include "core/logging/log.h"
#include "home_ui/photo/photo_files.h"
#include "platform/app/engine.h"
#include "platform/tasks/frame_scheduler.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

std::function<std::shared_ptr<Platform::Texture2D>()> ScreenshotManager::ScreenSource;

namespace {
constexpr std::string_view kScreenshotChannel = "HomeUi";

// Logs before calling back, so a failure is recorded even when the caller passed no onError.
void Fail(const std::function<void(const std::string&)>& onError, const std::string& message) {
    Logger::Log::Error(kScreenshotChannel, std::string(ScreenshotManager::LogTag) + " " + message);
    if (onError) onError(message);
}
}  // namespace

// The callbacks are taken by value because the routine outlives the call: references could dangle
// once it is suspended.
Platform::Routine ScreenshotManager::CaptureScreenshot(std::function<void(const std::string&)> onSuccess,
                                                       std::function<void(const std::string&)> onError) {
    // Waits until the frame is drawn, so that the picture is not taken halfway through it.
    co_await Platform::EndOfFrame();
    std::shared_ptr<Platform::Texture2D> texture;
    try {
        // A replaced source wins over the engine. With neither, texture stays null and ends in the
        // error below.
        if (ScreenSource) {
            texture = ScreenSource();
        } else if (auto* engine = Platform::Engine::Current()) {
            texture = Platform::CaptureScreenshotAsTexture(engine->renderer());
        }
        if (!texture) {
            Fail(onError, "Screen capture returned null texture.");
            co_return;
        }
        const std::vector<std::uint8_t> png = texture->EncodeToPNG();
        if (png.empty()) {
            texture->Destroy();
            Fail(onError, "Failed to encode screenshot to PNG.");
            co_return;
        }
        const std::filesystem::path path = PhotoFiles::NewPath(ScreenshotFilePrefix);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        bool written = false;
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
            // fclose stands first in the condition so that the file is closed even after a short
            // write.
            written = std::fclose(f) == 0 && written;
        }
        // The pixels are already encoded in png, so the texture can go before the callbacks run.
        texture->Destroy();
        if (written && std::filesystem::exists(path, ec)) {
            Logger::Log::Info(kScreenshotChannel, std::string(LogTag) + " Screenshot saved to " + path.string());
            if (onSuccess) onSuccess(path.string());
        } else {
            // Removes what a failed write may have left, so that no partial PNG stays in the
            // cache.
            std::filesystem::remove(path, ec);
            Fail(onError, "Screenshot file was not written: " + path.string());
        }
    } catch (const std::exception& e) {
        if (texture) texture->Destroy();
        Fail(onError, std::string("Screenshot capture failed: ") + e.what());
    }
}

std::shared_ptr<Platform::Texture2D> CameraCaptureUtility::Capture(Platform::Camera* camera, int width, int height) {
    if (!camera || width < 1 || height < 1) return nullptr;
    auto* engine = Platform::Engine::Current();
    if (!engine) return nullptr;
    Platform::Renderer& renderer = engine->renderer();
    // The active render texture and the camera's target are both borrowed, so they are remembered
    // here and put back at the end, also after an exception.
    Platform::RenderTexture* previousActive = Platform::RenderTexture::active();
    std::shared_ptr<Platform::RenderTexture> previousTarget = camera->targetTexture;
    auto temporary = Platform::RenderTexture::GetTemporary(width, height, 24, true);
    std::shared_ptr<Platform::Texture2D> texture;
    try {
        camera->targetTexture = temporary;
        Platform::RenderCamera(renderer, *camera);
        camera->targetTexture = previousTarget;
        // ReadPixels reads from the active render texture, so the temporary one must be active
        // first.
        Platform::RenderTexture::SetActive(temporary.get());
        texture = std::make_shared<Platform::Texture2D>(width, height, Platform::TextureFormat::RGBA32, false);
        if (texture->ReadPixels(renderer, 0, 0, width, height, 0, 0)) {
            texture->Apply();
        } else {
            texture->Destroy();
            texture.reset();
        }
    } catch (...) {
        // Swallowing the exception turns it into a null result and lets the clean-up below run.
        texture.reset();
    }
    Platform::RenderTexture::SetActive(previousActive);
    // Repeats the earlier restore for the case where drawing threw before reaching it.
    camera->targetTexture = previousTarget;
    // Released only after neither the active slot nor the camera refers to it.
    Platform::RenderTexture::ReleaseTemporary(temporary);
    return texture;
}

// The sprite covers the whole texture with its pivot in the centre. At 100 pixels per unit, a 720
// x 1280 picture becomes 7.2 x 12.8 units.
std::shared_ptr<Platform::Sprite> CameraCaptureUtility::CreateSprite(const std::shared_ptr<Platform::Texture2D>& texture,
                                                                     float pixelsPerUnit) {
    if (!texture || texture->IsDestroyed()) return nullptr;
    auto* engine = Platform::Engine::Current();
    if (!engine) return nullptr;
    auto gpu = texture->SharedGpuTexture(engine->renderer());
    if (!gpu) return nullptr;
    return Platform::Sprite::Create(gpu, Platform::Rect{0, 0, static_cast<float>(texture->width()),
                                                        static_cast<float>(texture->height())},
                                    {0.5f, 0.5f}, pixelsPerUnit);
}

void CameraCaptureUtility::DestroyCapture(std::shared_ptr<Platform::Sprite>& sprite,
                                          std::shared_ptr<Platform::Texture2D>& texture) {
    // The sprite goes before the texture it shows. Both pointers end up null, so a second call
    // does nothing.
    sprite.reset();
    if (texture) texture->Destroy();
    texture.reset();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
