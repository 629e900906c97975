#pragma once
// FinalPhotoSequence: the photograph that ends a finished room. One routine stages it: the scene is
// prepared, the flash fires, the capture camera's view becomes a photo texture and a PNG in the
// temporary cache folder, the room is rebuilt from its undecorated look (swaps, toggle objects,
// reveal batches), the photo settles as a polaroid and the room-photo popup takes it over. The
// completion restores every camera and object the run changed.
//
// Sections of final_photo_sequence.cpp: photo mode; set-up; the sequence; the flash and the
// polaroid; capture (size, camera snapshot, reads, loading overlay, file); the reveal; restoring.
//
// Photo mode (IsPhotoModeActive, with its blocking events) is shared by every stage scene. It never
// outlives a run: stopping or disabling a running sequence from outside restores what the run
// changed and ends photo mode (without SequenceCompleted).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "home_design/photo/animation_curve.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raw_image.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {
class SpriteRenderer;
}

namespace Quillmoor::HomeDesign {

class PhotoPopup;

struct ObjectReplacementPair {
    Platform::Ref<Platform::SceneObject> oldObject;
    Platform::Ref<Platform::SceneObject> newObject;
};

// Values saved per object or camera; the first value saved wins.
template <typename T, typename V>
class SavedStates {
public:
    bool Has(const T* key) const { return Find(key) != nullptr; }
    const V* Find(const T* key) const {
        for (const auto& [ref, value] : entries_)
            if (ref.Get() == key && key) return &value;
        return nullptr;
    }
    void SaveIfAbsent(T* key, V value) {
        if (key && !Has(key)) entries_.emplace_back(Platform::Ref<T>(key), value);
    }
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<Platform::Ref<T>, V>>& entries() const { return entries_; }

private:
    std::vector<std::pair<Platform::Ref<T>, V>> entries_;
};

class FinalPhotoSequence : public Platform::Component {
public:
    FinalPhotoSequence();
    ~FinalPhotoSequence() override;

    // ---- settings: the sequence ----
    Platform::Ref<Platform::SceneObject> flashSpriteObject;
    float polaroidAnimationDuration = 0.5f;
    float polaroidStartScale = 0.6f;
    Platform::Vector2 polaroidRotationRange{-5, 5};
    float delayBeforeCapture = 0.75f;
    float flashDuration = 0.25f;
    float flashHoldDuration = 0.4f;
    float delayAfterCapture = 0.5f;
    Platform::Ref<Platform::UI::RawImage> photoPreview;
    Platform::Ref<Platform::SceneObject> photoContainer;
    bool applyRecommendedLayout = true;

    // ---- settings: the capture ----
    Platform::Ref<Platform::Camera> captureCamera;
    bool useMainCameraAsFallback = true;
    Platform::Vector2Int captureResolution{1920, 1080};
    int mobileCaptureMaxWidth = 960;
    int mobileCaptureMaxHeight = 540;
    Platform::Ref<Platform::SceneObject> captureLoadingIndicator;

    // ---- settings: the reveal ----
    std::vector<Platform::Ref<Platform::SceneObject>> legacyObjectsToDisable;
    std::vector<Platform::Ref<Platform::Camera>> camerasToDisable;
    std::vector<Platform::Ref<Platform::SceneObject>> objectsToToggle;
    float objectRevealDelay = 0.15f;
    float objectScaleDuration = 0.25f;
    float initialScaleMultiplier = 0.3f;
    AnimationCurve revealCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    std::vector<ObjectReplacementPair> replacementObjects;
    float replacementDelay = 0.4f;
    float replacementScaleDuration = 0.4f;
    float replacementStartScale = 0.3f;
    float replacementOldHoldDuration = 1.0f;
    float replacementOldActivateDelay = 0.1f;
    AnimationCurve replacementCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    std::vector<Platform::Ref<Platform::SceneObject>> revealObjects;
    int revealBatchSize = 2;
    float delayBetweenBatches = 0.2f;
    float revealDuration = 0.3f;
    float revealStartScale = 0.2f;
    Platform::Ease revealEase = Platform::Ease::OutBack;

    // ---- photo mode ----
    static bool IsPhotoModeActive();
    static void BeginPhotoMode();
    static void EndPhotoMode();
    static Platform::Event<>& PhotoModeBlockingStarted();
    static Platform::Event<>& PhotoModeBlockingEnded();
    // Sets the flag without the events (test set-up).
    static void SetPhotoModeActive(bool active);
    // The reset point: flag clear, events without subscribers.
    static void ResetForTests();

    Platform::Event<> SequenceCompleted;

    void Play();
    Platform::Routine RunSequence();
    void EnsureReadyForPlay();
    bool HasCapturedPhoto() const { return _capturedTexture != nullptr; }
    // A run is between its start and its completion.
    bool IsRunning() const { return _inRun; }
    // The completion is running (its handlers may switch objects off; the run ends right after).
    bool IsCompleting() const { return _completing; }
    // Stops a run from outside: restores what it changed and ends photo mode, without completion.
    void StopAndRestore();
    // After a settings change: the lookup sets again.
    void RebuildLookupSets();
    // The set-up of Awake (lookup sets, flash, polaroid frame, popup), again for references set later.
    void Initialise();
    bool IsInitialised() const { return _initialised; }

    // ---- capture ----
    Platform::Camera* ResolveCaptureCamera() const;
    bool ValidateCaptureCameraBeforeCapture(const Platform::Camera* camera) const { return camera != nullptr; }
    Platform::Vector2Int ResolveCaptureResolution(const Platform::Camera* camera) const;
    // The size rule: aspect of the camera (none or <= 0.01: the captureResolution ratio), limited by
    // the mobile limits on a mobile device, else by captureResolution; even sizes of at least 2.
    static Platform::Vector2Int CaptureSize(std::optional<float> cameraAspect, Platform::Vector2Int captureResolution,
                                            int mobileMaxWidth, int mobileMaxHeight, bool mobile);
    void CacheAllCameraStatesForCapture();
    void ForceCameraShutdownForCapture();
    void RestoreCameraStatesAfterCapture();
    using CaptureCallback = std::function<void(std::shared_ptr<Platform::Texture2D>)>;
    Platform::Routine CaptureFromCameraRoutine(Platform::Camera* camera, int width, int height, CaptureCallback onComplete);
    Platform::Routine CaptureFromCameraAsyncReadback(Platform::Camera* camera, int width, int height,
                                                     CaptureCallback onComplete);
    Platform::Routine CaptureFromCameraReadPixels(Platform::Camera* camera, int width, int height,
                                                  CaptureCallback onComplete);
    void SetCaptureLoadingVisible(bool visible);
    Platform::Routine SaveCapturedTextureToTempFileRoutine();
    void DeleteScreenshotFile();
    void ReleaseOwnedCaptureResources();
    // A new photo path: the temporary cache folder + "room_photo_" + 32 hex digits + ".png".
    static std::filesystem::path NewPhotoPath();

    // ---- reveal ----
    void DisableLegacyObjects();
    void DisableManagedCameras();
    void HideSceneAfterCapture();
    Platform::Routine ActivateReplacementOldObjectsAfterFlash(double flashStartedAt);
    Platform::Routine PlayRoomRevealSequence();
    void ResetRevealObjectScales();
    void ResetToggleObjectScales();
    void RestoreCachedStates();
    void KillRevealTweens();
    void CacheAndSetActive(Platform::SceneObject* object, bool active);
    void CacheAndSetCameraEnabled(Platform::Camera* camera, bool enabled);
    static void SetActiveWithAncestors(Platform::SceneObject* object, bool active);
    bool ShouldKeepDisabledDuringSequence(const Platform::SceneObject* object) const;
    bool IsReplacementNewObject(const Platform::SceneObject* object) const;
    static float EaseOutBack(float t);

    // ---- read by tests and the developer run ----
    const std::optional<std::filesystem::path>& screenshotPath() const { return _screenshotPath; }
    const std::shared_ptr<Platform::Texture2D>& capturedTexture() const { return _capturedTexture; }
    float flashAlpha() const { return _flashAlpha; }
    Platform::SceneObject* runtimeCaptureLoading() const { return _runtimeCaptureLoading.Get(); }
    const SavedStates<Platform::Camera, bool>& capturePhaseCameraSnapshot() const { return _capturePhaseCameraSnapshot; }
    // The random tilt of the polaroid (tests seed it).
    std::function<float(float, float)> randomRange;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Platform::Routine PlaySequence();
    Platform::Routine RunSequenceWrapper();
    Platform::Routine WaitSequenceDelay(float seconds);
    Platform::Routine PlayFlashFadeIn();
    Platform::Routine PlayFlashFadeOut();
    Platform::Routine FadeFlashAlpha(float from, float to, float duration);
    Platform::Routine AnimatePolaroid();
    Platform::Routine WaitForPhotoPopupDismissed();
    Platform::Routine ReplaceObjectsSequentially();
    Platform::Routine RevealObjectsSequentially();
    Platform::Routine RevealObjectsAnimated();
    Platform::Routine AnimateScale(Platform::Ref<Platform::SceneObject> object, Platform::Vector3 target, float duration,
                                   const AnimationCurve* curve);
    Platform::Tween AnimateReveal(Platform::SceneObject* object);

    void TryActivateFlashEffect();
    void SetFlashAlpha(float alpha);
    void ResetFlashEffect();
    void ResetPolaroid();
    void EnsureRuntimeCaptureLoading();
    void CompleteSequence();
    // The completion's restoring part (also for runs stopped from outside).
    void RestoreAll();

    Platform::RoutineHandle _runningSequence;
    Platform::Ref<PhotoPopup> _photoPopup;
    Platform::Ref<Platform::UI::CanvasGroup> _flashAlphaGroup;
    Platform::Ref<Platform::SpriteRenderer> _flashSpriteRenderer;
    Platform::Color _flashSpriteBaseColor = Platform::Color::White();
    float _flashSpritePeakAlpha = 1;
    float _flashAlpha = 0;
    Platform::Ref<Platform::SceneObject> _polaroidFrameRect;
    Platform::Vector3 _polaroidDefaultScale{1, 1, 1};
    Platform::Quaternion _polaroidDefaultRotation = Platform::Quaternion::Identity();

    SavedStates<Platform::SceneObject, bool> _cachedObjectStates;
    SavedStates<Platform::Camera, bool> _cachedCameraStates;
    SavedStates<Platform::Camera, bool> _capturePhaseCameraSnapshot;
    std::shared_ptr<Platform::Texture2D> _capturedTexture;
    std::optional<std::filesystem::path> _screenshotPath;
    Platform::Ref<Platform::SceneObject> _runtimeCaptureLoading;

    std::set<const void*> _legacyObjectSet, _camerasToDisableSet, _revealObjectSet, _toggleObjectSet,
        _replacementNewObjectSet, _replacedOldObjectSet;
    SavedStates<Platform::SceneObject, Platform::Vector3> _revealObjectScales, _toggleObjectScales,
        _replacementNewObjectScales;
    std::vector<Platform::Tween> _activeRevealTweens;
    bool _inRun = false;
    bool _completing = false;
    bool _initialised = false;
    bool _popupDismissed = false;
    void StopRunningRoutine();
};

}  // namespace Quillmoor::HomeDesign
