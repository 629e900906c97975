#pragma once
// FinalPhotoSequence: the photograph that ends a finished room. One routine stages it: the scene is
// prepared, the flash fires, the capture camera's view becomes a photo texture and a PNG in the
// temporary cache folder, the room is rebuilt from its undecorated look (swaps, toggle objects,
// reveal batches), the photo settles as a polaroid and the room-photo popup takes it over. The
// completion restores every camera and object the run changed.
//
// Sections of final_photo_sequence.cpp: photo mode; set-up; the sequence; the polaroid; the reveal;
// restoring. The flash (photo_flash.h) and the capture (photo_capture.h: size, camera snapshot,
// reads, loading overlay, file) are collaborators the sequence owns.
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
#include "home_design/photo/photo_capture.h"
#include "home_design/photo/photo_flash.h"
#include "home_design/photo/saved_states.h"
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

class FinalPhotoSequence : public Platform::Component {
public:
    FinalPhotoSequence();
    ~FinalPhotoSequence() override;

    // ---- settings: the sequence ----
    PhotoFlash flash;
    float polaroidAnimationDuration = 0.5f;
    float polaroidStartScale = 0.6f;
    Platform::Vector2 polaroidRotationRange{-5, 5};
    float delayBeforeCapture = 0.75f;
    float delayAfterCapture = 0.5f;
    Platform::Ref<Platform::UI::RawImage> photoPreview;
    Platform::Ref<Platform::SceneObject> photoContainer;
    bool applyRecommendedLayout = true;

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
    PhotoCapture capture;
    bool HasCapturedPhoto() const { return capture.capturedTexture() != nullptr; }
    const std::optional<std::filesystem::path>& screenshotPath() const { return capture.screenshotPath(); }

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
    Platform::Routine AnimatePolaroid();
    Platform::Routine WaitForPhotoPopupDismissed();
    Platform::Routine ReplaceObjectsSequentially();
    Platform::Routine RevealObjectsSequentially();
    Platform::Routine RevealObjectsAnimated();
    Platform::Routine AnimateScale(Platform::Ref<Platform::SceneObject> object, Platform::Vector3 target, float duration,
                                   const AnimationCurve* curve);
    Platform::Tween AnimateReveal(Platform::SceneObject* object);

    void ResetPolaroid();
    void CompleteSequence();
    // The completion's restoring part (also for runs stopped from outside).
    void RestoreAll();

    Platform::RoutineHandle _runningSequence;
    Platform::Ref<PhotoPopup> _photoPopup;
    Platform::Ref<Platform::SceneObject> _polaroidFrameRect;
    Platform::Vector3 _polaroidDefaultScale{1, 1, 1};
    Platform::Quaternion _polaroidDefaultRotation = Platform::Quaternion::Identity();

    SavedStates<Platform::SceneObject, bool> _cachedObjectStates;
    SavedStates<Platform::Camera, bool> _cachedCameraStates;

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
