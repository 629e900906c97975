#include "home_design/photo/final_photo_sequence.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <system_error>

#include "core/logging/log.h"
#include "home_design/photo/photo_popup.h"
#include "home_design/photo/photo_preview_aspect_utility.h"
#include "platform/app/engine.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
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
constexpr std::string_view LogChannel = "Home";

struct PhotoModeState {
    bool active = false;
    Platform::Event<> started;
    Platform::Event<> ended;
};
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
Platform::Renderer* CurrentRenderer() {
    auto* engine = Platform::Engine::Current();
    return engine ? &engine->renderer() : nullptr;
}
}  // namespace

// ---- photo mode ----

bool FinalPhotoSequence::IsPhotoModeActive() {
    return PhotoMode().active;
}
void FinalPhotoSequence::BeginPhotoMode() {
    if (PhotoMode().active) return;
    PhotoMode().active = true;
    PhotoMode().started.Raise();
}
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
    if (auto* flash = flashSpriteObject.Get()) {
        if (auto* sr = flash->GetComponent<Platform::SpriteRenderer>()) {
            _flashSpriteRenderer = sr;
            _flashSpriteBaseColor = sr->color;
            _flashSpritePeakAlpha = sr->color.a;
        }
        flash->SetActive(false);
    }
    SetFlashAlpha(0);
    if (auto* container = photoContainer.Get()) {
        _photoPopup = container->GetComponent<PhotoPopup>();
        container->SetActive(false);
        if (applyRecommendedLayout && photoPreview) {
            if (auto* rect = container->GetComponent<Platform::UI::RectTransform>()) {
                rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                rect->SetPivot({0.5f, 0.5f});
                rect->SetAnchoredPosition({0, 0});
            }
        }
    }
}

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

void FinalPhotoSequence::OnDestroy() {
    StopRunningRoutine();
    SetCaptureLoadingVisible(false);
    KillRevealTweens();
    if (_inRun) RestoreAll();
    _inRun = false;
    EndPhotoMode();
    ReleaseOwnedCaptureResources();
}

void FinalPhotoSequence::EnsureReadyForPlay() {
    if (!sceneObject().activeSelf()) sceneObject().SetActive(true);
    if (!enabled()) SetEnabled(true);
}

void FinalPhotoSequence::Play() {
    EnsureReadyForPlay();
    if (_completing) return;
    if (_runningSequence) {
        StopRunningRoutine();
        // What the stopped run changed goes back before the new run saves states again.
        if (_inRun) RestoreAll();
        _inRun = false;
    }
    auto* engine = Platform::Engine::Current();
    if (!engine || !sceneObject().activeInHierarchy()) return;
    _runningSequence = engine->routines().Start(RunSequenceWrapper());
}

Routine FinalPhotoSequence::RunSequenceWrapper() {
    Routine run = PlaySequence();
    co_await run;
    _runningSequence = {};
}

Routine FinalPhotoSequence::RunSequence() {
    return PlaySequence();
}

void FinalPhotoSequence::StopAndRestore() {
    if (_completing) return;
    StopRunningRoutine();
    if (_inRun) RestoreAll();
    _inRun = false;
    EndPhotoMode();
}

// ---- the sequence ----

Routine FinalPhotoSequence::WaitSequenceDelay(float seconds) {
    if (seconds <= 0) co_return;
    co_await Platform::WaitRealSeconds(seconds);
}

Routine FinalPhotoSequence::PlaySequence() {
    // 1. references
    if (!ResolveCaptureCamera() || !photoPreview || !photoContainer) {
        CompleteSequence();
        co_return;
    }
    // 2. preparation
    _inRun = true;
    BeginPhotoMode();
    _cachedObjectStates.Clear();
    _cachedCameraStates.Clear();
    _capturePhaseCameraSnapshot.Clear();
    _toggleObjectScales.Clear();
    _replacementNewObjectScales.Clear();
    _replacedOldObjectSet.clear();
    photoContainer->SetActive(false);
    ResetPolaroid();
    ResetFlashEffect();
    DisableLegacyObjects();
    DisableManagedCameras();
    // 3.
    {
        Routine wait = WaitSequenceDelay(delayBeforeCapture);
        co_await wait;
    }
    // 4. camera snapshot and flash
    CacheAllCameraStatesForCapture();
    ForceCameraShutdownForCapture();
    const double flashStartedAt = Platform::Time::time();
    TryActivateFlashEffect();
    {
        Routine fade = PlayFlashFadeIn();
        co_await fade;
    }
    // 5. capture
    Camera* camera = ResolveCaptureCamera();
    if (!ValidateCaptureCameraBeforeCapture(camera)) {
        Routine fade = PlayFlashFadeOut();
        co_await fade;
        RestoreCameraStatesAfterCapture();
        CompleteSequence();
        co_return;
    }
    const Vector2Int size = ResolveCaptureResolution(camera);
    SetCaptureLoadingVisible(true);
    if (auto* sr = _flashSpriteRenderer.Get()) sr->SetEnabled(false);
    std::shared_ptr<Texture2D> texture;
    {
        Routine capture = CaptureFromCameraRoutine(camera, size.x, size.y,
                                                   [&texture](std::shared_ptr<Texture2D> t) { texture = std::move(t); });
        co_await capture;
    }
    // 6.
    SetCaptureLoadingVisible(false);
    if (auto* sr = _flashSpriteRenderer.Get(); sr && flashSpriteObject && flashSpriteObject->activeSelf()) {
        sr->SetEnabled(true);
        SetFlashAlpha(1);
    }
    if (!texture) {
        Routine fade = PlayFlashFadeOut();
        co_await fade;
        RestoreCameraStatesAfterCapture();
        CompleteSequence();
        co_return;
    }
    // 7.
    HideSceneAfterCapture();
    RestoreCameraStatesAfterCapture();
    {
        Routine old = ActivateReplacementOldObjectsAfterFlash(flashStartedAt);
        co_await old;
    }
    // 8.
    if (flashHoldDuration > 0) {
        Routine hold = WaitSequenceDelay(flashHoldDuration);
        co_await hold;
    }
    {
        Routine fade = PlayFlashFadeOut();
        co_await fade;
    }
    // 9. preview
    if (_capturedTexture) {
        if (photoPreview && photoPreview->texture() == _capturedTexture) photoPreview->SetTexture(nullptr);
        _capturedTexture->Destroy();
    }
    _capturedTexture = texture;
    PhotoPreviewAspectUtility::ApplyToPhotoImage(photoPreview.Get(), _capturedTexture);
    if (photoContainer) {
        for (auto* other : photoContainer->GetComponentsInChildren<Platform::UI::RawImage>(true)) {
            if (other != photoPreview.Get()) {
                PhotoPreviewAspectUtility::ApplyToPhotoImage(other, _capturedTexture);
                break;
            }
        }
    }
    if (photoPreview) photoPreview->SetTexture(_capturedTexture);
    // 10.
    {
        Routine save = SaveCapturedTextureToTempFileRoutine();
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

void FinalPhotoSequence::RestoreAll() {
    SetCaptureLoadingVisible(false);
    ReleaseOwnedCaptureResources();
    if (photoContainer) photoContainer->SetActive(false);
    if (!_capturePhaseCameraSnapshot.empty()) RestoreCameraStatesAfterCapture();
    ResetPolaroid();
    ResetFlashEffect();
    ResetRevealObjectScales();
    ResetToggleObjectScales();
    RestoreCachedStates();
}

void FinalPhotoSequence::CompleteSequence() {
    RestoreAll();
    _inRun = false;
    _completing = true;
    EndPhotoMode();
    _runningSequence = {};
    SequenceCompleted.Raise();
    _completing = false;
}

Routine FinalPhotoSequence::WaitForPhotoPopupDismissed() {
    if (!_photoPopup || !_capturedTexture) co_return;
    auto texture = std::move(_capturedTexture);
    _capturedTexture.reset();
    std::optional<std::string> path;
    if (_screenshotPath) path = _screenshotPath->string();
    _screenshotPath.reset();
    const auto [stageId, roomId] = ::Quillmoor::Analytics::AnalyticsContext::Current();
    _popupDismissed = false;
    auto dismissed = std::make_shared<bool>(false);
    _photoPopup->Initialize(texture, path, stageId, roomId, [dismissed] { *dismissed = true; });
    // Made in one statement and awaited in the next (g++ 12 frees the temporaries of a call inside
    // co_await twice).
    auto closed = Platform::WaitUntil([dismissed] { return *dismissed; });
    co_await closed;
}

// ---- the flash and the polaroid ----

void FinalPhotoSequence::SetFlashAlpha(float alpha) {
    _flashAlpha = std::clamp(alpha, 0.0f, 1.0f);
    if (auto* sr = _flashSpriteRenderer.Get()) {
        Platform::Color c = _flashSpriteBaseColor;
        c.a = _flashAlpha * _flashSpritePeakAlpha;
        sr->color = c;
    } else if (auto* group = _flashAlphaGroup.Get()) {
        group->SetAlpha(_flashAlpha);
    }
}

void FinalPhotoSequence::TryActivateFlashEffect() {
    if (auto* sr = _flashSpriteRenderer.Get()) {
        if (flashSpriteObject) flashSpriteObject->SetActive(true);
        sr->SetEnabled(true);
        SetFlashAlpha(0);
    } else if (_flashAlphaGroup) {
        SetFlashAlpha(0);
    }
}

void FinalPhotoSequence::ResetFlashEffect() {
    if (auto* sr = _flashSpriteRenderer.Get()) {
        SetFlashAlpha(0);
        sr->SetEnabled(true);
        if (flashSpriteObject) flashSpriteObject->SetActive(false);
    } else {
        SetFlashAlpha(0);
    }
}

Routine FinalPhotoSequence::FadeFlashAlpha(float from, float to, float duration) {
    if (duration <= 0) {
        SetFlashAlpha(to);
        co_return;
    }
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += Platform::Time::unscaledDeltaTime();
        SetFlashAlpha(from + (to - from) * std::clamp(elapsed / duration, 0.0f, 1.0f));
        co_await Platform::NextFrame();
    }
    SetFlashAlpha(to);
}

Routine FinalPhotoSequence::PlayFlashFadeIn() {
    if (flashDuration <= 0 || (!_flashSpriteRenderer && !_flashAlphaGroup)) co_return;
    Routine fade = FadeFlashAlpha(0, 1, flashDuration * 0.5f);
    co_await fade;
}

Routine FinalPhotoSequence::PlayFlashFadeOut() {
    if (flashDuration <= 0 || (!_flashSpriteRenderer && !_flashAlphaGroup)) co_return;
    Routine fade = FadeFlashAlpha(1, 0, flashDuration * 0.5f);
    co_await fade;
    ResetFlashEffect();
}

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
        if (!frame) co_return;
        elapsed += Platform::Time::unscaledDeltaTime();
        const float t = std::clamp(elapsed / polaroidAnimationDuration, 0.0f, 1.0f);
        frame->SetLocalScale(Lerp(start, target, EaseOutBack(t)));
        frame->SetLocalRotation(Platform::Quaternion::Slerp(startRotation, targetRotation, t));
    }
    frame->SetLocalScale(target);
    frame->SetLocalRotation(targetRotation);
}

// ---- capture ----

Camera* FinalPhotoSequence::ResolveCaptureCamera() const {
    if (auto* c = captureCamera.Get()) return c;
    if (useMainCameraAsFallback) return Camera::main();
    return nullptr;
}

Vector2Int FinalPhotoSequence::CaptureSize(std::optional<float> cameraAspect, Vector2Int resolution, int mobileMaxWidth,
                                           int mobileMaxHeight, bool mobile) {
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
    if (width % 2 != 0) ++width;
    if (height % 2 != 0) ++height;
    return {width, height};
}

Vector2Int FinalPhotoSequence::ResolveCaptureResolution(const Camera* camera) const {
    std::optional<float> aspect;
    if (camera) aspect = camera->aspect();
    return CaptureSize(aspect, captureResolution, mobileCaptureMaxWidth, mobileCaptureMaxHeight,
                       Platform::Device::Current().IsMobilePlatform());
}

void FinalPhotoSequence::CacheAllCameraStatesForCapture() {
    _capturePhaseCameraSnapshot.Clear();
    auto record = [this](Camera* c) {
        if (c) _capturePhaseCameraSnapshot.SaveIfAbsent(c, c->enabled());
    };
    record(ResolveCaptureCamera());
    for (auto& c : camerasToDisable) record(c.Get());
    for (Camera* c : Camera::allCameras()) record(c);
    for (const auto& [ref, wasEnabled] : _cachedCameraStates.entries()) record(ref.Get());
}

void FinalPhotoSequence::ForceCameraShutdownForCapture() {
    Camera* capture = ResolveCaptureCamera();
    for (const auto& [ref, wasEnabled] : _capturePhaseCameraSnapshot.entries()) {
        Camera* c = ref.Get();
        if (c && c != capture && c->enabled()) c->SetEnabled(false);
    }
}

void FinalPhotoSequence::RestoreCameraStatesAfterCapture() {
    for (const auto& [ref, wasEnabled] : _capturePhaseCameraSnapshot.entries())
        if (Camera* c = ref.Get()) c->SetEnabled(wasEnabled);
    _capturePhaseCameraSnapshot.Clear();
}

Routine FinalPhotoSequence::CaptureFromCameraRoutine(Camera* camera, int width, int height, CaptureCallback onComplete) {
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

Routine FinalPhotoSequence::CaptureFromCameraAsyncReadback(Camera* cameraIn, int width, int height,
                                                           CaptureCallback onComplete) {
    if (!cameraIn || width < 1 || height < 1) co_return;
    Ref<Camera> camera = cameraIn;
    std::shared_ptr<Texture2D> texture;
    {
        CameraCaptureScope scope(cameraIn, width, height);
        co_await Platform::NextFrame();
        Platform::Renderer* renderer = CurrentRenderer();
        if (!camera || !renderer) co_return;
        Platform::RenderCamera(*renderer, *camera);
        auto request = Platform::AsyncGPUReadback::Request(*scope.temporary, 0, Platform::TextureFormat::RGB24);
        while (!request.done()) co_await Platform::NextFrame();
        if (!request.hasError()) {
            texture = std::make_shared<Texture2D>(width, height, Platform::TextureFormat::RGB24, false);
            if (texture->LoadRawTextureData(request.GetData())) {
                texture->Apply();
            } else {
                texture->Destroy();
                texture.reset();
            }
        }
    }
    if (texture && onComplete) onComplete(texture);
}

Routine FinalPhotoSequence::CaptureFromCameraReadPixels(Camera* cameraIn, int width, int height,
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

void FinalPhotoSequence::SetCaptureLoadingVisible(bool visible) {
    if (auto* indicator = captureLoadingIndicator.Get()) {
        indicator->SetActive(visible);
        return;
    }
    if (visible) EnsureRuntimeCaptureLoading();
    if (auto* overlay = _runtimeCaptureLoading.Get()) overlay->SetActive(visible);
}

void FinalPhotoSequence::EnsureRuntimeCaptureLoading() {
    if (_runtimeCaptureLoading) return;
    SceneObject* parent = nullptr;
    if (photoContainer) {
        if (auto* canvas = photoContainer->GetComponentInParent<Platform::UI::Canvas>(true)) parent = &canvas->sceneObject();
    }
    if (!parent) parent = &sceneObject();
    SceneObject& overlay = SceneObject::Create("CaptureLoading", parent);
    overlay.SetActive(false);
    overlay.SetAsLastSibling();
    auto& rect = overlay.AddComponent<Platform::UI::RectTransform>();
    rect.Stretch();
    auto& image = overlay.AddComponent<Platform::UI::Image>();
    image.SetColor({0, 0, 0, 0.08f});
    image.raycastTarget = true;
    _runtimeCaptureLoading = &overlay;
}

std::filesystem::path FinalPhotoSequence::NewPhotoPath() {
    std::string guid = Platform::NewRandomUuid();
    guid.erase(std::remove(guid.begin(), guid.end(), '-'), guid.end());
    return Platform::AppPaths::CacheDir() / ("room_photo_" + guid + ".png");
}

Routine FinalPhotoSequence::SaveCapturedTextureToTempFileRoutine() {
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
    std::filesystem::create_directories(path.parent_path(), ec);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            Logger::Log::Warn(LogChannel, "Room photo could not be written: " + path.string());
            co_return;
        }
        const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
        const bool closed = std::fclose(f) == 0;
        if (!ok || !closed) {
            std::filesystem::remove(path, ec);
            Logger::Log::Warn(LogChannel, "Room photo could not be written: " + path.string());
            co_return;
        }
    }
    if (std::filesystem::exists(path, ec)) _screenshotPath = path;
}

void FinalPhotoSequence::DeleteScreenshotFile() {
    if (_screenshotPath) {
        std::error_code ec;
        if (std::filesystem::exists(*_screenshotPath, ec)) std::filesystem::remove(*_screenshotPath, ec);
    }
    _screenshotPath.reset();
}

void FinalPhotoSequence::ReleaseOwnedCaptureResources() {
    if (_capturedTexture) {
        if (photoPreview && photoPreview->texture() == _capturedTexture) photoPreview->SetTexture(nullptr);
        _capturedTexture->Destroy();
        _capturedTexture.reset();
    }
    DeleteScreenshotFile();
}

// ---- the reveal ----

void FinalPhotoSequence::CacheAndSetActive(SceneObject* object, bool active) {
    if (!object) return;
    _cachedObjectStates.SaveIfAbsent(object, object->activeSelf());
    object->SetActive(active);
}

void FinalPhotoSequence::CacheAndSetCameraEnabled(Camera* camera, bool enabled) {
    if (!camera) return;
    _cachedCameraStates.SaveIfAbsent(camera, camera->enabled());
    camera->SetEnabled(enabled);
}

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

bool FinalPhotoSequence::ShouldKeepDisabledDuringSequence(const SceneObject* object) const {
    if (!object) return true;
    if (_revealObjectSet.count(object) || _legacyObjectSet.count(object) || IsReplacementNewObject(object)) return true;
    if (auto* cam = object->GetComponent<Camera>(); cam && _camerasToDisableSet.count(cam)) return true;
    return false;
}

void FinalPhotoSequence::DisableLegacyObjects() {
    for (auto& o : legacyObjectsToDisable) CacheAndSetActive(o.Get(), false);
}

void FinalPhotoSequence::DisableManagedCameras() {
    Camera* capture = ResolveCaptureCamera();
    for (auto& c : camerasToDisable)
        if (c && c.Get() != capture) CacheAndSetCameraEnabled(c.Get(), false);
}

void FinalPhotoSequence::HideSceneAfterCapture() {
    for (auto& ref : objectsToToggle) {
        SceneObject* o = ref.Get();
        if (!o) continue;
        if (auto* cam = o->GetComponent<Camera>(); cam && _camerasToDisableSet.count(cam)) continue;
        _toggleObjectScales.SaveIfAbsent(o, o->localScale());
        CacheAndSetActive(o, false);
    }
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
    const double remaining = replacementOldActivateDelay - (Platform::Time::time() - flashStartedAt);
    if (remaining > 0) co_await Platform::WaitRealSeconds(remaining);
    for (auto& pair : replacementObjects) SetActiveWithAncestors(pair.oldObject.Get(), true);
}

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
        const float e = curve && curve->keyCount() > 0 ? curve->Evaluate(t) : EaseOutBack(t);
        object->SetLocalScale(Lerp(start, target, e));
    }
    object->SetLocalScale(target);
}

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
        if (i >= replacementObjects.size()) break;
        ObjectReplacementPair pair = replacementObjects[i];
        SceneObject* oldObject = pair.oldObject.Get();
        SceneObject* newObject = pair.newObject.Get();
        if (!oldObject || !newObject) continue;
        oldObject->SetActive(false);
        _replacedOldObjectSet.insert(oldObject);
        const Vector3* saved = _replacementNewObjectScales.Find(newObject);
        const Vector3 target = saved ? *saved : newObject->localScale();
        newObject->SetActive(true);
        newObject->SetLocalScale(replacementStartScale > 0 ? Scaled(target, replacementStartScale) : Vector3{});
        {
            Routine grow = AnimateScale(pair.newObject, target, replacementScaleDuration, &replacementCurve);
            co_await grow;
        }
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
    _activeRevealTweens.push_back(t);
    return t;
}

Routine FinalPhotoSequence::RevealObjectsAnimated() {
    if (revealObjects.empty()) co_return;
    _revealObjectScales.Clear();
    for (auto& ref : revealObjects)
        if (SceneObject* o = ref.Get()) _revealObjectScales.SaveIfAbsent(o, o->localScale());
    KillRevealTweens();
    for (auto& ref : revealObjects)
        if (SceneObject* o = ref.Get(); o && !IsReplacementNewObject(o)) o->SetActive(false);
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
        if (started.empty()) continue;
        Platform::Tween longest = started.front();
        for (const auto& t : started)
            if (t.Duration() >= longest.Duration()) longest = t;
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
    KillRevealTweens();
    for (const auto& [ref, scale] : _revealObjectScales.entries())
        if (SceneObject* o = ref.Get()) o->SetLocalScale(scale);
}

void FinalPhotoSequence::ResetToggleObjectScales() {
    for (const auto& [ref, scale] : _toggleObjectScales.entries())
        if (SceneObject* o = ref.Get()) o->SetLocalScale(scale);
}

void FinalPhotoSequence::RestoreCachedStates() {
    for (const auto& [ref, wasActive] : _cachedObjectStates.entries()) {
        SceneObject* o = ref.Get();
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
    _cachedCameraStates.Clear();
    _cachedObjectStates.Clear();
}

}  // namespace Quillmoor::HomeDesign
