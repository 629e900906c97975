/*
 * Takes a photo of a room and then plays its reveal, as one coroutine run from Play to
 * CompleteSequence. PlaySequence hides what must not be seen, fades a flash in, grabs a camera
 * picture behind it, then swaps, regrows and reveals objects before the polaroid and its popup
 * appear. Whatever ends a run goes through RestoreAll, which works from the state and scale tables
 * filled on the way. Three members steer this: _inRun says there are changes to undo, _completing
 * blocks restarts and stops while completion handlers run, and _runningSequence is the handle to
 * stop. Photo mode is one process-wide flag with events, shared by all instances.
 */
#include "home_design/photo/final_photo_sequence.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "home_design/photo/photo_popup.h"
#include "home_design/photo/photo_preview_aspect_utility.h"
#include "platform/app/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "server/analytics/analytics_service.h"

namespace Quillmoor::HomeDesign {

using Platform::Camera;
using Platform::Ref;
using Platform::Routine;
using Platform::SceneObject;
using Platform::Texture2D;
using Platform::Vector2Int;
using Platform::Vector3;

namespace {
struct PhotoModeState {
    bool active = false;
    Platform::Event<> started;
    Platform::Event<> ended;
};
// Function-local static: built on first use and then shared by the whole process, so two sequence
// objects see the same flag and the same subscribers.
PhotoModeState& PhotoMode() {
    static PhotoModeState state;
    return state;
}

Vector3 Scaled(Vector3 v, float k) {
    return {v.x * k, v.y * k, v.z * k};
}
Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
}  // namespace

// ---- photo mode ----

bool FinalPhotoSequence::IsPhotoModeActive() {
    return PhotoMode().active;
}
// Raises the event on the change from off to on and does nothing when already on. A run restarted
// by Play therefore does not announce a second start.
void FinalPhotoSequence::BeginPhotoMode() {
    if (PhotoMode().active) return;
    PhotoMode().active = true;
    PhotoMode().started.Raise();
}
// The flag is cleared before the event goes out, so a handler that asks IsPhotoModeActive already
// gets false. Calling this twice raises the event once.
void FinalPhotoSequence::EndPhotoMode() {
    if (!PhotoMode().active) return;
    PhotoMode().active = false;
    PhotoMode().ended.Raise();
}
Platform::Event<>& FinalPhotoSequence::PhotoModeBlockingStarted() {
    return PhotoMode().started;
}
Platform::Event<>& FinalPhotoSequence::PhotoModeBlockingEnded() {
    return PhotoMode().ended;
}
// Writes the flag without raising either event. After a call with true, BeginPhotoMode does
// nothing, while EndPhotoMode still raises its event.
void FinalPhotoSequence::SetPhotoModeActive(bool active) {
    PhotoMode().active = active;
}
void FinalPhotoSequence::ResetForTests() {
    PhotoMode().active = false;
    PhotoMode().started.Clear();
    PhotoMode().ended.Clear();
}

// ---- set-up ----

FinalPhotoSequence::FinalPhotoSequence() {
    // The generator is seeded once and kept between calls. An empty or reversed range returns lo,
    // since uniform_real_distribution needs ordered bounds: 5 to 5 gives 5, and 10 to -10 gives
    // 10.
    randomRange = [](float lo, float hi) {
        static std::mt19937 gen{std::random_device{}()};
        if (hi <= lo) return lo;
        return std::uniform_real_distribution<float>(lo, hi)(gen);
    };
}

FinalPhotoSequence::~FinalPhotoSequence() = default;

void FinalPhotoSequence::Awake() {
    Initialise();
}

// Reads the polaroid's rest scale and rotation from the preview's parent, so it has to run before
// anything animates that frame: ResetPolaroid and AnimatePolaroid treat these values as the pose
// to return to. If the parent has no RectTransform, no frame is set here.
void FinalPhotoSequence::Initialise() {
    _initialised = true;
    RebuildLookupSets();
    if (auto* preview = photoPreview.Get()) {
        SceneObject* parent = preview->sceneObject().parent();
        if (parent && parent->GetComponent<Platform::UI::RectTransform>()) {
            _polaroidFrameRect = parent;
            _polaroidDefaultScale = parent->localScale();
            _polaroidDefaultRotation = parent->localRotation();
        }
    }
    flash.Initialise();
    if (auto* container = photoContainer.Get()) {
        _photoPopup = container->GetComponent<PhotoPopup>();
        container->SetActive(false);
        // Anchors and pivot at the middle with a zero offset centre the container in its parent.
        if (applyRecommendedLayout && photoPreview) {
            if (auto* rect = container->GetComponent<Platform::UI::RectTransform>()) {
                rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                rect->SetPivot({0.5f, 0.5f});
                rect->SetAnchoredPosition({0, 0});
            }
        }
    }
}

// Copies the lists into pointer sets for quick membership tests. The sets do not follow the lists:
// after a list changes, this must run again before ShouldKeepDisabledDuringSequence or
// RestoreCachedStates take the change into account. Empty references are left out.
void FinalPhotoSequence::RebuildLookupSets() {
    _legacyObjectSet.clear();
    _camerasToDisableSet.clear();
    _revealObjectSet.clear();
    _toggleObjectSet.clear();
    _replacementNewObjectSet.clear();
    for (auto& o : legacyObjectsToDisable)
        if (o) _legacyObjectSet.insert(o.Get());
    for (auto& c : camerasToDisable)
        if (c) _camerasToDisableSet.insert(c.Get());
    for (auto& o : revealObjects)
        if (o) _revealObjectSet.insert(o.Get());
    for (auto& o : objectsToToggle)
        if (o) _toggleObjectSet.insert(o.Get());
    for (auto& p : replacementObjects)
        if (p.newObject) _replacementNewObjectSet.insert(p.newObject.Get());
}

// The run goes on the engine's runner, not the component's: switching an object off from inside the
// run's own completion (a handler of SequenceCompleted) must not destroy the frame that is running.
void FinalPhotoSequence::StopRunningRoutine() {
    if (_runningSequence && !_completing) {
        if (auto* engine = Platform::Engine::Current()) engine->routines().Stop(_runningSequence);
    }
    _runningSequence = {};
}

void FinalPhotoSequence::OnDisable() {
    // A run stopped with its object must not leave what it changed changed.
    if (_inRun && !_completing) StopAndRestore();
}

// The routine is stopped first, so that it cannot resume while its changes are being undone.
// EndPhotoMode is needed here because the flag outlives this object and would otherwise stay on.
void FinalPhotoSequence::OnDestroy() {
    StopRunningRoutine();
    capture.SetCaptureLoadingVisible(false, sceneObject(), photoContainer.Get());
    KillRevealTweens();
    if (_inRun) RestoreAll();
    _inRun = false;
    EndPhotoMode();
    capture.ReleaseOwnedCaptureResources(photoPreview.Get());
}

// Switches on this object and component but not the parents, which is why Play still tests
// activeInHierarchy afterwards.
void FinalPhotoSequence::EnsureReadyForPlay() {
    if (!sceneObject().activeSelf()) sceneObject().SetActive(true);
    if (!enabled()) SetEnabled(true);
}

void FinalPhotoSequence::Play() {
    EnsureReadyForPlay();
    // A Play from a completion handler ends here: the object has been switched on, but no new run
    // starts.
    if (_completing) return;
    if (_runningSequence) {
        StopRunningRoutine();
        // What the stopped run changed goes back before the new run saves states again.
        if (_inRun) RestoreAll();
        // Photo mode stays on across the restart, so listeners see one start and one end for both
        // runs together.
        _inRun = false;
    }
    auto* engine = Platform::Engine::Current();
    if (!engine || !sceneObject().activeInHierarchy()) return;
    _runningSequence = engine->routines().Start(RunSequenceWrapper());
}

// Clears the handle when the run ends by itself, so that a later Play does not take a finished run
// for one to be stopped.
Routine FinalPhotoSequence::RunSequenceWrapper() {
    Routine run = PlaySequence();
    co_await run;
    _runningSequence = {};
}

// Hands the bare run to the caller to drive. No handle is kept in _runningSequence, so
// StopRunningRoutine cannot stop such a run; its owner has to.
Routine FinalPhotoSequence::RunSequence() {
    return PlaySequence();
}

// Ends a run early. Photo mode ends with its event, but SequenceCompleted is not raised, so a
// listener waiting for completion hears nothing from a stopped run.
void FinalPhotoSequence::StopAndRestore() {
    if (_completing) return;
    StopRunningRoutine();
    if (_inRun) RestoreAll();
    _inRun = false;
    EndPhotoMode();
}

// ---- the sequence ----

Routine FinalPhotoSequence::WaitSequenceDelay(float seconds) {
    // Zero or less finishes without giving up a frame. Longer waits count real seconds, so a
    // changed time scale does not stretch them.
    if (seconds <= 0) co_return;
    co_await Platform::WaitRealSeconds(seconds);
}

Routine FinalPhotoSequence::PlaySequence() {
    // 1. references
    if (!capture.ResolveCaptureCamera() || !photoPreview || !photoContainer) {
        // Completes even though nothing was done, so that listeners of SequenceCompleted are
        // released when a reference is missing.
        CompleteSequence();
        co_return;
    }
    // 2. preparation
    _inRun = true;
    // _inRun is set before this call and before the first change to the scene, so a stop from here
    // on finds something to restore.
    BeginPhotoMode();
    // The tables must be empty before the first object is hidden, because SaveIfAbsent would
    // otherwise keep a value from an earlier run.
    _cachedObjectStates.Clear();
    _cachedCameraStates.Clear();
    capture._capturePhaseCameraSnapshot.Clear();
    _toggleObjectScales.Clear();
    _replacementNewObjectScales.Clear();
    _replacedOldObjectSet.clear();
    photoContainer->SetActive(false);
    ResetPolaroid();
    flash.ResetFlashEffect();
    DisableLegacyObjects();
    DisableManagedCameras();
    // 3.
    {
        Routine wait = WaitSequenceDelay(delayBeforeCapture);
        co_await wait;
    }
    // 4. camera snapshot and flash
    capture.CacheAllCameraStatesForCapture(camerasToDisable, _cachedCameraStates);
    // Comes after the states were cached by the line above; in the other order the shut-down state
    // would be the one restored.
    capture.ForceCameraShutdownForCapture();
    // ActivateReplacementOldObjectsAfterFlash measures its delay from this moment, not from the
    // end of the capture.
    const double flashStartedAt = Platform::Time::time();
    flash.TryActivateFlashEffect();
    {
        Routine fade = flash.PlayFlashFadeIn();
        co_await fade;
    }
    // 5. capture
    Camera* camera = capture.ResolveCaptureCamera();
    // The camera was resolved again after the fade, since it may have gone during those frames. On
    // failure the flash fades out and the cameras return before the run completes.
    if (!capture.ValidateCaptureCameraBeforeCapture(camera)) {
        Routine fade = flash.PlayFlashFadeOut();
        co_await fade;
        capture.RestoreCameraStatesAfterCapture();
        CompleteSequence();
        co_return;
    }
    const Vector2Int size = capture.ResolveCaptureResolution(camera);
    capture.SetCaptureLoadingVisible(true, sceneObject(), photoContainer.Get());
    // The flash sprite is not drawn while the picture is taken, so it cannot end up in the photo.
    // It returns at full alpha after the grab if its object is still active.
    if (auto* sr = flash.spriteRenderer()) sr->SetEnabled(false);
    std::shared_ptr<Texture2D> texture;
    {
        // The callback writes to a local of this coroutine by reference. That holds because the
        // grab is awaited right here, which keeps the local alive until the callback has run.
        Routine grab = capture.CaptureFromCameraRoutine(camera, size.x, size.y,
                                                        [&texture](std::shared_ptr<Texture2D> t) { texture = std::move(t); });
        co_await grab;
    }
    // 6.
    capture.SetCaptureLoadingVisible(false, sceneObject(), photoContainer.Get());
    if (auto* sr = flash.spriteRenderer(); sr && flash.flashSpriteObject && flash.flashSpriteObject->activeSelf()) {
        sr->SetEnabled(true);
        flash.SetFlashAlpha(1);
    }
    // No picture came back: the run winds down as it does for an unusable camera, before
    // HideSceneAfterCapture has touched the room.
    if (!texture) {
        Routine fade = flash.PlayFlashFadeOut();
        co_await fade;
        capture.RestoreCameraStatesAfterCapture();
        CompleteSequence();
        co_return;
    }
    // 7.
    HideSceneAfterCapture();
    // The cameras return after the hide above, so their first picture already lacks the hidden
    // objects.
    capture.RestoreCameraStatesAfterCapture();
    {
        Routine old = ActivateReplacementOldObjectsAfterFlash(flashStartedAt);
        co_await old;
    }
    // 8.
    if (flash.flashHoldDuration > 0) {
        Routine hold = WaitSequenceDelay(flash.flashHoldDuration);
        co_await hold;
    }
    {
        Routine fade = flash.PlayFlashFadeOut();
        co_await fade;
    }
    // 9. preview
    if (capture._capturedTexture) {
        // The preview lets go of the earlier texture before it is destroyed, so it never points at
        // a dead one.
        if (photoPreview && photoPreview->texture() == capture._capturedTexture) photoPreview->SetTexture(nullptr);
        capture._capturedTexture->Destroy();
    }
    capture._capturedTexture = texture;
    PhotoPreviewAspectUtility::ApplyToPhotoImage(photoPreview.Get(), capture._capturedTexture);
    if (photoContainer) {
        // Gives the picture to the first RawImage other than the preview and then stops. Inactive
        // children are included because the container is still switched off at this point.
        for (auto* other : photoContainer->GetComponentsInChildren<Platform::UI::RawImage>(true)) {
            if (other != photoPreview.Get()) {
                PhotoPreviewAspectUtility::ApplyToPhotoImage(other, capture._capturedTexture);
                break;
            }
        }
    }
    if (photoPreview) photoPreview->SetTexture(capture._capturedTexture);
    // 10.
    {
        Routine save = capture.SaveCapturedTextureToTempFileRoutine();
        co_await save;
    }
    // 11.
    {
        Routine wait = WaitSequenceDelay(delayAfterCapture);
        co_await wait;
    }
    // 12.
    {
        Routine reveal = PlayRoomRevealSequence();
        co_await reveal;
    }
    // 13.
    if (photoContainer && !photoContainer->activeSelf()) photoContainer->SetActive(true);
    {
        Routine polaroid = AnimatePolaroid();
        co_await polaroid;
    }
    {
        Routine popup = WaitForPhotoPopupDismissed();
        co_await popup;
    }
    // 14.
    CompleteSequence();
}

// Undoes a run, whole or partial. Scales go back before RestoreCachedStates, which walks the
// toggle scale table to find its objects; ResetToggleObjectScales therefore leaves that table
// filled. The camera snapshot is used if it still holds entries, as after a stop during the
// capture.
void FinalPhotoSequence::RestoreAll() {
    capture.SetCaptureLoadingVisible(false, sceneObject(), photoContainer.Get());
    capture.ReleaseOwnedCaptureResources(photoPreview.Get());
    if (photoContainer) photoContainer->SetActive(false);
    if (!capture._capturePhaseCameraSnapshot.empty()) capture.RestoreCameraStatesAfterCapture();
    ResetPolaroid();
    flash.ResetFlashEffect();
    ResetRevealObjectScales();
    ResetToggleObjectScales();
    RestoreCachedStates();
}

// The order matters: everything is restored and _inRun cleared before any handler runs, and
// _completing is set before the first event. A handler may then switch this object off without
// OnDisable stopping the coroutine that is raising the event.
void FinalPhotoSequence::CompleteSequence() {
    RestoreAll();
    _inRun = false;
    _completing = true;
    EndPhotoMode();
    _runningSequence = {};
    SequenceCompleted.Raise();
    _completing = false;
}

// Waits until the popup reports that it was closed. Without a popup or a picture it returns at
// once, and the run completes.
Routine FinalPhotoSequence::WaitForPhotoPopupDismissed() {
    if (!_photoPopup || !capture._capturedTexture) co_return;
    // The texture is moved out, so the release in RestoreAll no longer finds it in
    // _capturedTexture and leaves the popup's picture alone. The file path is handed over in the
    // same way.
    auto texture = std::move(capture._capturedTexture);
    capture._capturedTexture.reset();
    std::optional<std::string> path;
    if (capture._screenshotPath) path = capture._screenshotPath->string();
    capture._screenshotPath.reset();
    const auto [stageId, roomId] = ::Quillmoor::Analytics::AnalyticsContext::Current();
    _popupDismissed = false;
    // The flag is shared with the callback, so a popup closed after this run was stopped writes to
    // live memory and not to a destroyed coroutine frame.
    auto dismissed = std::make_shared<bool>(false);
    _photoPopup->Initialize(texture, path, stageId, roomId, [dismissed] { *dismissed = true; });
    // Made in one statement and awaited in the next (g++ 12 frees the temporaries of a call inside
    // co_await twice).
    auto closed = Platform::WaitUntil([dismissed] { return *dismissed; });
    co_await closed;
}

// ---- the polaroid ----

float FinalPhotoSequence::EaseOutBack(float t) {
    const float u = t - 1;
    return 1 + 2.70158f * u * u * u + 1.70158f * u * u;
}

void FinalPhotoSequence::ResetPolaroid() {
    if (auto* frame = _polaroidFrameRect.Get()) {
        frame->SetLocalScale(_polaroidDefaultScale);
        frame->SetLocalRotation(_polaroidDefaultRotation);
    }
}

// Scale follows the overshooting ease while rotation follows plain t, so the frame swells past its
// size but does not swing past its angle. With a start scale of 0.5 and a rest scale of 1, halfway
// through gives 0.5 + 0.5 * 1.088, about 1.04.
Routine FinalPhotoSequence::AnimatePolaroid() {
    Ref<SceneObject> frame = _polaroidFrameRect;
    if (!frame) co_return;
    const Vector3 target = _polaroidDefaultScale;
    const Vector3 start = Scaled(_polaroidDefaultScale, polaroidStartScale);
    const Platform::Quaternion targetRotation = _polaroidDefaultRotation;
    const float angle = randomRange(polaroidRotationRange.x, polaroidRotationRange.y);
    const Platform::Quaternion startRotation = Platform::Quaternion::Euler({0, 0, angle});
    frame->SetLocalScale(start);
    frame->SetLocalRotation(startRotation);
    if (polaroidAnimationDuration <= 0) {
        frame->SetLocalScale(target);
        frame->SetLocalRotation(targetRotation);
        co_return;
    }
    float elapsed = 0;
    while (elapsed < polaroidAnimationDuration) {
        co_await Platform::NextFrame();
        // The frame may be destroyed during the wait, so the reference is tested after each one.
        if (!frame) co_return;
        elapsed += Platform::Time::unscaledDeltaTime();
        const float t = std::clamp(elapsed / polaroidAnimationDuration, 0.0f, 1.0f);
        frame->SetLocalScale(Lerp(start, target, EaseOutBack(t)));
        frame->SetLocalRotation(Platform::Quaternion::Slerp(startRotation, targetRotation, t));
    }
    frame->SetLocalScale(target);
    frame->SetLocalRotation(targetRotation);
}

// ---- the reveal ----

void FinalPhotoSequence::CacheAndSetActive(SceneObject* object, bool active) {
    if (!object) return;
    // The first saved state wins. An object that is both legacy and toggle is saved as active by
    // the first hide; the second hide finds it inactive but does not overwrite that.
    _cachedObjectStates.SaveIfAbsent(object, object->activeSelf());
    object->SetActive(active);
}

void FinalPhotoSequence::CacheAndSetCameraEnabled(Camera* camera, bool enabled) {
    if (!camera) return;
    _cachedCameraStates.SaveIfAbsent(camera, camera->enabled());
    camera->SetEnabled(enabled);
}

// Collects the path from the object up to its root and then applies the state from the root down,
// so that parents are on before the object itself. For a window in a wall in a room the order is
// room, wall, window. These changes are not cached.
void FinalPhotoSequence::SetActiveWithAncestors(SceneObject* object, bool active) {
    if (!object) return;
    std::vector<SceneObject*> chain;
    for (SceneObject* o = object; o; o = o->parent()) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->activeSelf() != active) (*it)->SetActive(active);
}

bool FinalPhotoSequence::IsReplacementNewObject(const SceneObject* object) const {
    return object && _replacementNewObjectSet.count(object);
}

// Tells RevealObjectsSequentially which toggles to pass over: objects that another stage turns on,
// legacy objects and those carrying a managed camera. Null counts as one to pass over.
bool FinalPhotoSequence::ShouldKeepDisabledDuringSequence(const SceneObject* object) const {
    if (!object) return true;
    if (_revealObjectSet.count(object) || _legacyObjectSet.count(object) || IsReplacementNewObject(object)) return true;
    if (auto* cam = object->GetComponent<Camera>(); cam && _camerasToDisableSet.count(cam)) return true;
    return false;
}

void FinalPhotoSequence::DisableLegacyObjects() {
    for (auto& o : legacyObjectsToDisable) CacheAndSetActive(o.Get(), false);
}

// The capture camera is left on even when it is in the list, since it has to take the picture.
void FinalPhotoSequence::DisableManagedCameras() {
    Camera* captureCam = capture.ResolveCaptureCamera();
    for (auto& c : camerasToDisable)
        if (c && c.Get() != captureCam) CacheAndSetCameraEnabled(c.Get(), false);
}

// Saves each toggle's scale before hiding it, as the size it later grows back to. Objects with a
// managed camera are skipped; DisableManagedCameras deals with the camera itself.
void FinalPhotoSequence::HideSceneAfterCapture() {
    for (auto& ref : objectsToToggle) {
        SceneObject* o = ref.Get();
        if (!o) continue;
        if (auto* cam = o->GetComponent<Camera>(); cam && _camerasToDisableSet.count(cam)) continue;
        _toggleObjectScales.SaveIfAbsent(o, o->localScale());
        CacheAndSetActive(o, false);
    }
    // Hidden without caching the state, since RevealObjectsAnimated is the stage that turns these
    // objects on again. The new objects of the replacement pairs are treated alike, apart from
    // their scale being saved.
    for (auto& ref : revealObjects)
        if (SceneObject* o = ref.Get()) o->SetActive(false);
    _replacementNewObjectScales.Clear();
    for (auto& pair : replacementObjects) {
        if (SceneObject* n = pair.newObject.Get()) {
            _replacementNewObjectScales.SaveIfAbsent(n, n->localScale());
            n->SetActive(false);
        }
    }
}

Routine FinalPhotoSequence::ActivateReplacementOldObjectsAfterFlash(double flashStartedAt) {
    if (replacementObjects.empty()) co_return;
    // The time already spent since the flash began is taken off the delay: with a delay of 1 s and
    // 0.4 s gone, 0.6 s remain. If the capture took longer than the delay, the old objects appear
    // at once.
    const double remaining = replacementOldActivateDelay - (Platform::Time::time() - flashStartedAt);
    if (remaining > 0) co_await Platform::WaitRealSeconds(remaining);
    for (auto& pair : replacementObjects) SetActiveWithAncestors(pair.oldObject.Get(), true);
}

// Grows from the scale the caller has just set to the target, in unscaled time. The curve is held
// by pointer, so it must outlive the routine; the callers here pass members.
Routine FinalPhotoSequence::AnimateScale(Ref<SceneObject> object, Vector3 target, float duration,
                                         const AnimationCurve* curve) {
    if (!object) co_return;
    if (duration <= 0) {
        object->SetLocalScale(target);
        co_return;
    }
    const Vector3 start = object->localScale();
    float elapsed = 0;
    while (elapsed < duration) {
        co_await Platform::NextFrame();
        if (!object) co_return;
        elapsed += Platform::Time::unscaledDeltaTime();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        // A curve without keys evaluates to 0 and would hold the object at its start scale until
        // the end, so the built-in ease replaces it.
        const float e = curve && curve->keyCount() > 0 ? curve->Evaluate(t) : EaseOutBack(t);
        object->SetLocalScale(Lerp(start, target, e));
    }
    object->SetLocalScale(target);
}

// The stages run strictly one after another: first the old objects are held in view, then swapped
// for the new ones, then the toggles return, and last the reveal objects appear in batches.
Routine FinalPhotoSequence::PlayRoomRevealSequence() {
    if (replacementOldHoldDuration > 0) {
        Routine hold = WaitSequenceDelay(replacementOldHoldDuration);
        co_await hold;
    }
    {
        Routine swaps = ReplaceObjectsSequentially();
        co_await swaps;
    }
    {
        Routine toggles = RevealObjectsSequentially();
        co_await toggles;
    }
    {
        Routine batches = RevealObjectsAnimated();
        co_await batches;
    }
}

Routine FinalPhotoSequence::ReplaceObjectsSequentially() {
    const std::size_t count = replacementObjects.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The list can shrink while an animation is awaited, so the index is tested again on each
        // pass. The pair is copied for the same reason.
        if (i >= replacementObjects.size()) break;
        ObjectReplacementPair pair = replacementObjects[i];
        SceneObject* oldObject = pair.oldObject.Get();
        SceneObject* newObject = pair.newObject.Get();
        if (!oldObject || !newObject) continue;
        oldObject->SetActive(false);
        // The mark makes RestoreCachedStates leave this object off, so the swap lasts beyond the
        // run.
        _replacedOldObjectSet.insert(oldObject);
        const Vector3* saved = _replacementNewObjectScales.Find(newObject);
        const Vector3 target = saved ? *saved : newObject->localScale();
        newObject->SetActive(true);
        // With a saved scale of 2 and a start scale of 0.5 the object begins at 1 and grows to 2.
        newObject->SetLocalScale(replacementStartScale > 0 ? Scaled(target, replacementStartScale) : Vector3{});
        {
            Routine grow = AnimateScale(pair.newObject, target, replacementScaleDuration, &replacementCurve);
            co_await grow;
        }
        // Pauses lie between pairs, not after the last: three complete pairs give two pauses.
        if (i + 1 < count && replacementDelay > 0) {
            Routine pause = WaitSequenceDelay(replacementDelay);
            co_await pause;
        }
    }
}

Routine FinalPhotoSequence::RevealObjectsSequentially() {
    const std::size_t count = objectsToToggle.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= objectsToToggle.size()) break;
        Ref<SceneObject> ref = objectsToToggle[i];
        SceneObject* o = ref.Get();
        if (!o || ShouldKeepDisabledDuringSequence(o)) continue;
        // Uses the scale saved by HideSceneAfterCapture as the size to grow to, and the current
        // scale if none was saved.
        const Vector3* saved = _toggleObjectScales.Find(o);
        const Vector3 target = saved ? *saved : o->localScale();
        o->SetActive(true);
        o->SetLocalScale(initialScaleMultiplier > 0 ? Scaled(target, initialScaleMultiplier) : Vector3{});
        {
            Routine grow = AnimateScale(ref, target, objectScaleDuration, &revealCurve);
            co_await grow;
        }
        if (i + 1 < count && objectRevealDelay > 0) {
            Routine pause = WaitSequenceDelay(objectRevealDelay);
            co_await pause;
        }
    }
}

// Needs the rest scale that RevealObjectsAnimated has stored; without it the object stays hidden.
// An empty tween means there is nothing to wait for, which also covers a duration of zero, where
// the object appears at full size at once.
Platform::Tween FinalPhotoSequence::AnimateReveal(SceneObject* object) {
    if (!object) return {};
    const Vector3* rest = _revealObjectScales.Find(object);
    if (!rest) return {};
    const Vector3 target = *rest;
    object->SetActive(true);
    object->SetLocalScale(revealStartScale > 0 ? Scaled(target, revealStartScale) : Vector3{});
    if (revealDuration <= 0) {
        object->SetLocalScale(target);
        return {};
    }
    Platform::Tweens::Kill(object);
    Platform::Tween t = Platform::Tweens::Scale(*object, target, revealDuration);
    t.SetEase(revealEase).SetUpdate(true);
    // Kept so that KillRevealTweens can stop it if the run ends early.
    _activeRevealTweens.push_back(t);
    return t;
}

Routine FinalPhotoSequence::RevealObjectsAnimated() {
    if (revealObjects.empty()) co_return;
    // Rest scales are taken before any object is shrunk, because AnimateReveal looks them up as
    // its targets and ResetRevealObjectScales puts them back.
    _revealObjectScales.Clear();
    for (auto& ref : revealObjects)
        if (SceneObject* o = ref.Get()) _revealObjectScales.SaveIfAbsent(o, o->localScale());
    KillRevealTweens();
    for (auto& ref : revealObjects)
        if (SceneObject* o = ref.Get(); o && !IsReplacementNewObject(o)) o->SetActive(false);
    // At least 1, or the loop below would never advance. Five objects in batches of 2 start at
    // indexes 0, 2 and 4, with a pause after the first two batches.
    const std::size_t batch = static_cast<std::size_t>(std::max(1, revealBatchSize));
    const std::size_t count = revealObjects.size();
    for (std::size_t s = 0; s < count; s += batch) {
        std::vector<Platform::Tween> started;
        for (std::size_t i = s; i < std::min(s + batch, count); ++i) {
            SceneObject* o = i < revealObjects.size() ? revealObjects[i].Get() : nullptr;
            if (!o || IsReplacementNewObject(o)) continue;
            Platform::Tween t = AnimateReveal(o);
            if (t.IsActive()) started.push_back(t);
        }
        // A batch that started no tween is followed by neither a wait nor a pause, so with a
        // duration of zero all batches appear together.
        if (started.empty()) continue;
        Platform::Tween longest = started.front();
        for (const auto& t : started)
            if (t.Duration() >= longest.Duration()) longest = t;
        // A killed tween is no longer active, so the wait ends for it as well as for a finished
        // one.
        auto batchDone = Platform::WaitUntil([longest] { return !longest.IsActive() || longest.IsComplete(); });
        co_await batchDone;
        if (s + batch < count && delayBetweenBatches > 0) {
            Routine pause = WaitSequenceDelay(delayBetweenBatches);
            co_await pause;
        }
    }
}

// ---- restoring ----

void FinalPhotoSequence::KillRevealTweens() {
    for (auto& t : _activeRevealTweens)
        if (t.IsActive()) t.Kill(false);
    _activeRevealTweens.clear();
}

void FinalPhotoSequence::ResetRevealObjectScales() {
    // The tweens go first; one still running would write over the scale restored below.
    KillRevealTweens();
    for (const auto& [ref, scale] : _revealObjectScales.entries())
        if (SceneObject* o = ref.Get()) o->SetLocalScale(scale);
}

void FinalPhotoSequence::ResetToggleObjectScales() {
    for (const auto& [ref, scale] : _toggleObjectScales.entries())
        if (SceneObject* o = ref.Get()) o->SetLocalScale(scale);
}

// Two passes: the first handles cached objects outside the toggle and replacement groups, the
// second the toggles whose scale was saved. A toggle that was inactive before the run is switched
// off again, even though the reveal showed it.
void FinalPhotoSequence::RestoreCachedStates() {
    for (const auto& [ref, wasActive] : _cachedObjectStates.entries()) {
        SceneObject* o = ref.Get();
        // Replaced old objects and the new ones are left as they are, so the room keeps its swaps
        // after the run.
        if (!o || _toggleObjectSet.count(o) || _replacedOldObjectSet.count(o) || IsReplacementNewObject(o)) continue;
        o->SetActive(wasActive);
    }
    for (const auto& [ref, scale] : _toggleObjectScales.entries()) {
        SceneObject* o = ref.Get();
        if (!o || _replacedOldObjectSet.count(o)) continue;
        if (const bool* wasActive = _cachedObjectStates.Find(o)) o->SetActive(*wasActive);
    }
    for (const auto& [ref, wasEnabled] : _cachedCameraStates.entries())
        if (Camera* c = ref.Get()) c->SetEnabled(wasEnabled);
    // With both tables empty, a second restore changes no active or enabled states, and the next
    // run saves fresh ones.
    _cachedCameraStates.Clear();
    _cachedObjectStates.Clear();
}

}  // namespace Quillmoor::HomeDesign
