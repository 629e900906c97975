#pragma once
// The capture of the room photo: which camera and size, the snapshot of every camera's state
// around the capture (all but the capture camera go dark), the camera's view read into a texture
// (asynchronous read-back where the renderer has it, else a direct read), the loading overlay
// meanwhile, and the PNG in the temporary cache folder. Owned by FinalPhotoSequence (its
// `capture`), which drives it and hands over the texture and the file.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "home_design/photo/saved_states.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/routine.h"
#include "platform/ui/raw_image.h"

namespace Quillmoor::HomeDesign {

class FinalPhotoSequence;

class PhotoCapture {
public:
    // ---- settings ----
    Platform::Ref<Platform::Camera> captureCamera;
    bool useMainCameraAsFallback = true;
    Platform::Vector2Int captureResolution{1920, 1080};
    int mobileCaptureMaxWidth = 960;
    int mobileCaptureMaxHeight = 540;
    Platform::Ref<Platform::SceneObject> captureLoadingIndicator;

    Platform::Camera* ResolveCaptureCamera() const;
    bool ValidateCaptureCameraBeforeCapture(const Platform::Camera* camera) const { return camera != nullptr; }
    Platform::Vector2Int ResolveCaptureResolution(const Platform::Camera* camera) const;
    // The size rule: aspect of the camera (none or <= 0.01: the captureResolution ratio), limited by
    // the mobile limits on a mobile device, else by captureResolution; even sizes of at least 2.
    static Platform::Vector2Int CaptureSize(std::optional<float> cameraAspect, Platform::Vector2Int captureResolution,
                                            int mobileMaxWidth, int mobileMaxHeight, bool mobile);
    // The snapshot covers the capture camera, the managed ones, every camera and those the run
    // has switched already.
    void CacheAllCameraStatesForCapture(const std::vector<Platform::Ref<Platform::Camera>>& camerasToDisable,
                                        const SavedStates<Platform::Camera, bool>& cachedCameraStates);
    void ForceCameraShutdownForCapture();
    void RestoreCameraStatesAfterCapture();
    using CaptureCallback = std::function<void(std::shared_ptr<Platform::Texture2D>)>;
    Platform::Routine CaptureFromCameraRoutine(Platform::Camera* camera, int width, int height, CaptureCallback onComplete);
    Platform::Routine CaptureFromCameraAsyncReadback(Platform::Camera* camera, int width, int height,
                                                     CaptureCallback onComplete);
    Platform::Routine CaptureFromCameraReadPixels(Platform::Camera* camera, int width, int height,
                                                  CaptureCallback onComplete);
    // Without an indicator set in the scene, an overlay made on first use under the photo's canvas
    // (else under `owner`).
    void SetCaptureLoadingVisible(bool visible, Platform::SceneObject& owner, Platform::SceneObject* photoContainer);
    Platform::Routine SaveCapturedTextureToTempFileRoutine();
    void DeleteScreenshotFile();
    // The texture (taken off the preview showing it) and the file go.
    void ReleaseOwnedCaptureResources(Platform::UI::RawImage* photoPreview);
    // A new photo path: the temporary cache folder + "room_photo_" + 32 hex digits + ".png".
    static std::filesystem::path NewPhotoPath();

    // ---- read by tests and the developer run ----
    const std::optional<std::filesystem::path>& screenshotPath() const { return _screenshotPath; }
    const std::shared_ptr<Platform::Texture2D>& capturedTexture() const { return _capturedTexture; }
    Platform::SceneObject* runtimeCaptureLoading() const { return _runtimeCaptureLoading.Get(); }
    const SavedStates<Platform::Camera, bool>& capturePhaseCameraSnapshot() const { return _capturePhaseCameraSnapshot; }

private:
    // The sequence sets the texture it shows and hands texture and file to the popup.
    friend class FinalPhotoSequence;
    void EnsureRuntimeCaptureLoading(Platform::SceneObject& owner, Platform::SceneObject* photoContainer);

    SavedStates<Platform::Camera, bool> _capturePhaseCameraSnapshot;
    std::shared_ptr<Platform::Texture2D> _capturedTexture;
    std::optional<std::filesystem::path> _screenshotPath;
    Platform::Ref<Platform::SceneObject> _runtimeCaptureLoading;
};

}  // namespace Quillmoor::HomeDesign
