/*
 * Renders one camera into a temporary target, reads the pixels back into a texture and writes that
 * texture as a PNG. A capture expects an order of calls: snapshot the camera states, shut the
 * other cameras down, run the capture routine, then restore from the snapshot. The capture routine
 * only passes its texture to the callback; saving and releasing work on the stored texture member,
 * which the owning sequence sets. The screenshot path is filled only after a complete write, so an
 * empty path means there is no file to use.
 */
#include "home_design/photo/photo_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/logging/log.h"
#include "platform/app/engine.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign {

using Platform::Camera;
using Platform::Ref;
using Platform::Routine;
using Platform::SceneObject;
using Platform::Texture2D;
using Platform::Vector2Int;

namespace {
constexpr std::string_view LogChannel = "Home";

// Null when no engine is current. Both capture routines ask again after their frame wait instead
// of holding a renderer across it.
Platform::Renderer* CurrentRenderer() {
    auto* engine = Platform::Engine::Current();
    return engine ? &engine->renderer() : nullptr;
}
}  // namespace

// Looked up on each call, not cached, so the answer can change when the set camera goes away or
// the main camera changes. Null means there is nothing to capture with.
Camera* PhotoCapture::ResolveCaptureCamera() const {
    if (auto* c = captureCamera.Get()) return c;
    if (useMainCameraAsFallback) return Camera::main();
    return nullptr;
}

// Fits width first, then shrinks to the height limit. With mobile limits 960x540 and aspect
// 0.5625, width 960 would need height 1707, so height becomes 540 and width 303.75, rounded to
// 304.
Vector2Int PhotoCapture::CaptureSize(std::optional<float> cameraAspect, Vector2Int resolution, int mobileMaxWidth,
                                           int mobileMaxHeight, bool mobile) {
    // The threshold keeps the division by aspect below away from zero, and the max does the same
    // for a resolution with zero height.
    const float aspect = cameraAspect && *cameraAspect > 0.01f
                             ? *cameraAspect
                             : static_cast<float>(resolution.x) / static_cast<float>(std::max(1, resolution.y));
    const int maxW = mobile ? mobileMaxWidth : resolution.x;
    const int maxH = mobile ? mobileMaxHeight : resolution.y;
    // Halves go to the even neighbour, as the engines round.
    auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    int width = std::max(2, maxW);
    int height = std::max(2, round(width / static_cast<double>(aspect)));
    if (maxH < height) {
        height = maxH;
        width = std::max(2, round(static_cast<double>(aspect) * maxH));
    }
    // Odd sizes go up, never down, so an odd limit such as 541 gives 542.
    if (width % 2 != 0) ++width;
    if (height % 2 != 0) ++height;
    return {width, height};
}

Vector2Int PhotoCapture::ResolveCaptureResolution(const Camera* camera) const {
    // Stays empty without a camera, which makes CaptureSize use the ratio of captureResolution.
    std::optional<float> aspect;
    if (camera) aspect = camera->aspect();
    return CaptureSize(aspect, captureResolution, mobileCaptureMaxWidth, mobileCaptureMaxHeight,
                       Platform::Device::Current().IsMobilePlatform());
}

void PhotoCapture::CacheAllCameraStatesForCapture(const std::vector<Ref<Camera>>& camerasToDisable,
                                                  const SavedStates<Camera, bool>& cachedCameraStates) {
    // States left from an earlier capture would otherwise be put back by the next restore.
    _capturePhaseCameraSnapshot.Clear();
    auto record = [this](Camera* c) {
        if (c) _capturePhaseCameraSnapshot.SaveIfAbsent(c, c->enabled());
    };
    // These sources overlap, so one camera can come up several times. Nothing here switches a
    // camera, so every pass sees the same enabled value.
    record(ResolveCaptureCamera());
    for (auto& c : camerasToDisable) record(c.Get());
    for (Camera* c : Camera::allCameras()) record(c);
    for (const auto& [ref, wasEnabled] : cachedCameraStates.entries()) record(ref.Get());
}

// Walks the snapshot, so it has to follow CacheAllCameraStatesForCapture: a camera that was not
// recorded stays on. With no capture camera, every recorded one goes dark.
void PhotoCapture::ForceCameraShutdownForCapture() {
    // Resolved once before the loop, so the main-camera fallback is not looked up again while
    // cameras are being switched off.
    Camera* capture = ResolveCaptureCamera();
    for (const auto& [ref, wasEnabled] : _capturePhaseCameraSnapshot.entries()) {
        Camera* c = ref.Get();
        if (c && c != capture && c->enabled()) c->SetEnabled(false);
    }
}

// Returns cameras to their state at the snapshot, not at the start of the run: one the run had
// already disabled stays disabled. Destroyed cameras are skipped, and a second call does nothing
// because the snapshot is cleared.
void PhotoCapture::RestoreCameraStatesAfterCapture() {
    for (const auto& [ref, wasEnabled] : _capturePhaseCameraSnapshot.entries())
        if (Camera* c = ref.Get()) c->SetEnabled(wasEnabled);
    _capturePhaseCameraSnapshot.Clear();
}

// Tries the asynchronous read first and falls back to the direct one when that is unsupported or
// yields nothing. The callback runs once either way, with null if both failed.
Routine PhotoCapture::CaptureFromCameraRoutine(Camera* camera, int width, int height, CaptureCallback onComplete) {
    // Lives in this coroutine's frame. The lambdas may hold it by reference because both routines
    // are awaited here.
    std::shared_ptr<Texture2D> result;
    if (Platform::AsyncGPUReadback::supportsAsyncGPUReadback()) {
        Routine async = CaptureFromCameraAsyncReadback(camera, width, height,
                                                       [&result](std::shared_ptr<Texture2D> t) { result = std::move(t); });
        co_await async;
    }
    if (!result) {
        Routine direct = CaptureFromCameraReadPixels(camera, width, height,
                                                     [&result](std::shared_ptr<Texture2D> t) { result = std::move(t); });
        co_await direct;
    }
    if (onComplete) onComplete(result);
}

namespace {
// What a capture changes on its camera, put back on every path.
struct CameraCaptureScope {
    Ref<Camera> camera;
    Platform::RenderTexture* previousActive = nullptr;
    std::shared_ptr<Platform::RenderTexture> previousTarget;
    bool wasEnabled = false;
    bool objectWasActive = false;
    std::shared_ptr<Platform::RenderTexture> temporary;

    // Reads all the old values before changing any. The object is activated as well as the camera
    // enabled, since a camera on an inactive object would otherwise stay off.
    CameraCaptureScope(Camera* cam, int width, int height) : camera(cam) {
        previousActive = Platform::RenderTexture::active();
        previousTarget = cam->targetTexture;
        wasEnabled = cam->enabled();
        objectWasActive = cam->sceneObject().activeSelf();
        temporary = Platform::RenderTexture::GetTemporary(width, height, 24, true);
        if (!objectWasActive) cam->sceneObject().SetActive(true);
        cam->SetEnabled(true);
        cam->targetTexture = temporary;
    }
    // Also runs on an early co_return. The previous active texture and camera target go back
    // before the temporary one is released, so neither still points at it. The camera may have
    // been destroyed during a wait, hence the check.
    ~CameraCaptureScope() {
        Platform::RenderTexture::SetActive(previousActive);
        if (Camera* cam = camera.Get()) {
            cam->targetTexture = previousTarget;
            cam->SetEnabled(wasEnabled);
            if (!objectWasActive) cam->sceneObject().SetActive(false);
        }
        Platform::RenderTexture::ReleaseTemporary(temporary);
    }
};
}  // namespace

// Reports success only: on any failure the callback is not called, and CaptureFromCameraRoutine
// takes its empty result as the sign to read directly.
Routine PhotoCapture::CaptureFromCameraAsyncReadback(Camera* cameraIn, int width, int height,
                                                           CaptureCallback onComplete) {
    if (!cameraIn || width < 1 || height < 1) co_return;
    Ref<Camera> camera = cameraIn;
    std::shared_ptr<Texture2D> texture;
    {
        CameraCaptureScope scope(cameraIn, width, height);
        co_await Platform::NextFrame();
        Platform::Renderer* renderer = CurrentRenderer();
        // The camera or the engine can disappear during the frame wait, so both are checked before
        // rendering.
        if (!camera || !renderer) co_return;
        Platform::RenderCamera(*renderer, *camera);
        // The scope stays open until the request is done, because the request reads from its
        // temporary target.
        auto request = Platform::AsyncGPUReadback::Request(*scope.temporary, 0, Platform::TextureFormat::RGB24);
        while (!request.done()) co_await Platform::NextFrame();
        if (!request.hasError()) {
            texture = std::make_shared<Texture2D>(width, height, Platform::TextureFormat::RGB24, false);
            if (texture->LoadRawTextureData(request.GetData())) {
                texture->Apply();
            } else {
                // A texture that could not be filled is dropped, so the caller sees a failure and
                // not a blank photo.
                texture->Destroy();
                texture.reset();
            }
        }
    }
    // Called after the scope has closed, so the camera already has its own target and state back.
    if (texture && onComplete) onComplete(texture);
}

// Unlike the asynchronous read, this one calls back on failure too, with null.
Routine PhotoCapture::CaptureFromCameraReadPixels(Camera* cameraIn, int width, int height,
                                                        CaptureCallback onComplete) {
    if (!cameraIn || width < 1 || height < 1) {
        if (onComplete) onComplete(nullptr);
        co_return;
    }
    Ref<Camera> camera = cameraIn;
    std::shared_ptr<Texture2D> texture;
    {
        CameraCaptureScope scope(cameraIn, width, height);
        co_await Platform::NextFrame();
        Platform::Renderer* renderer = CurrentRenderer();
        if (camera && renderer) {
            Platform::RenderCamera(*renderer, *camera);
            // ReadPixels is given no source, it reads the active render texture. The scope's
            // destructor puts the previous one back.
            Platform::RenderTexture::SetActive(scope.temporary.get());
            texture = std::make_shared<Texture2D>(width, height, Platform::TextureFormat::RGB24, false);
            if (texture->ReadPixels(*renderer, 0, 0, width, height, 0, 0)) {
                texture->Apply();
            } else {
                texture->Destroy();
                texture.reset();
            }
        }
    }
    if (onComplete) onComplete(texture);
}

// An indicator set in the scene takes precedence and the runtime overlay is left alone. Hiding
// never creates an overlay.
void PhotoCapture::SetCaptureLoadingVisible(bool visible, SceneObject& owner, SceneObject* photoContainer) {
    if (auto* indicator = captureLoadingIndicator.Get()) {
        indicator->SetActive(visible);
        return;
    }
    if (visible) EnsureRuntimeCaptureLoading(owner, photoContainer);
    if (auto* overlay = _runtimeCaptureLoading.Get()) overlay->SetActive(visible);
}

void PhotoCapture::EnsureRuntimeCaptureLoading(SceneObject& owner, SceneObject* photoContainer) {
    if (_runtimeCaptureLoading) return;
    SceneObject* parent = nullptr;
    if (photoContainer) {
        if (auto* canvas = photoContainer->GetComponentInParent<Platform::UI::Canvas>(true)) parent = &canvas->sceneObject();
    }
    if (!parent) parent = &owner;
    SceneObject& overlay = SceneObject::Create("CaptureLoading", parent);
    // Built inactive; SetCaptureLoadingVisible switches it on.
    overlay.SetActive(false);
    overlay.SetAsLastSibling();
    auto& rect = overlay.AddComponent<Platform::UI::RectTransform>();
    rect.Stretch();
    auto& image = overlay.AddComponent<Platform::UI::Image>();
    image.SetColor({0, 0, 0, 0.08f});
    // Nearly transparent, but as a raycast target it catches pointer input meant for what lies
    // beneath.
    image.raycastTarget = true;
    _runtimeCaptureLoading = &overlay;
}

std::filesystem::path PhotoCapture::NewPhotoPath() {
    std::string guid = Platform::NewRandomUuid();
    guid.erase(std::remove(guid.begin(), guid.end(), '-'), guid.end());
    return Platform::AppPaths::CacheDir() / ("room_photo_" + guid + ".png");
}

// Forgets the old path first, so each early exit leaves it empty. Encoding and writing fall in
// separate frames.
Routine PhotoCapture::SaveCapturedTextureToTempFileRoutine() {
    _screenshotPath.reset();
    if (!_capturedTexture) co_return;
    std::string error;
    std::vector<std::uint8_t> png = _capturedTexture->EncodeToPNG(&error);
    if (png.empty() && !error.empty()) {
        Logger::Log::Warn(LogChannel, "Room photo could not be encoded: " + error);
        co_return;
    }
    co_await Platform::NextFrame();
    if (png.empty()) co_return;
    const std::filesystem::path path = NewPhotoPath();
    std::error_code ec;
    // The error is not checked here; a missing folder shows up as a failed fopen.
    std::filesystem::create_directories(path.parent_path(), ec);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            Logger::Log::Warn(LogChannel, "Room photo could not be written: " + path.string());
            co_return;
        }
        const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
        // Buffered data may only reach the disk at the close, so a failed close counts as a failed
        // write and the partial file is removed.
        const bool closed = std::fclose(f) == 0;
        if (!ok || !closed) {
            std::filesystem::remove(path, ec);
            Logger::Log::Warn(LogChannel, "Room photo could not be written: " + path.string());
            co_return;
        }
    }
    if (std::filesystem::exists(path, ec)) _screenshotPath = path;
}

// The error_code overloads keep file errors from throwing. The path is forgotten even if the
// removal fails.
void PhotoCapture::DeleteScreenshotFile() {
    if (_screenshotPath) {
        std::error_code ec;
        if (std::filesystem::exists(*_screenshotPath, ec)) std::filesystem::remove(*_screenshotPath, ec);
    }
    _screenshotPath.reset();
}

void PhotoCapture::ReleaseOwnedCaptureResources(Platform::UI::RawImage* photoPreview) {
    if (_capturedTexture) {
        // Only a preview still showing this texture is emptied, and before Destroy, so it is not
        // left with a destroyed one. Destroy acts on the shared object, so other holders are
        // affected too.
        if (photoPreview && photoPreview->texture() == _capturedTexture) photoPreview->SetTexture(nullptr);
        _capturedTexture->Destroy();
        _capturedTexture.reset();
    }
    DeleteScreenshotFile();
}

}  // namespace Quillmoor::HomeDesign
