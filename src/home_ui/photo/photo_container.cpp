/*
 * Runs one photo step from preview to clean-up. Initialize takes over the texture, shows the
 * window and starts writing a file; the story and close buttons each start a routine on the
 * engine, and both end in CompletePhotoFlow, which releases the texture, deletes the file and
 * calls back. _hasFinished lets that happen once per step, and _sessionActive tells Awake and
 * OnEnable whether the window is in use. InstagramShareExample stands apart: it captures the
 * screen and shares the file directly.
 */
#include "home_ui/photo/photo_container.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/logging/log.h"
#include "home_design/photo/photo_preview_aspect_utility.h"
#include "home_ui/photo/instagram_story_share.h"
#include "home_ui/photo/photo_files.h"
#include "home_ui/photo/screenshot_manager.h"
#include "platform/app/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"
#include "server/analytics/analytics_service.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

namespace {
constexpr std::string_view kPhotoContainerChannel = "HomeUi";

// The lambda takes unsigned char because tolower is undefined for negative char values.
std::string PhotoLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
std::string PhotoTag() {
    return std::string(PhotoContainer::LogTag);
}
// The share and close routines end the step themselves, which switches this window off: they run on
// the engine's runner so that switching off never destroys the frame that is running.
Platform::RoutineHandle StartOnEngine(Platform::Routine routine) {
    // Without a current engine nothing is started and the handle comes back empty.
    auto* engine = Platform::Engine::Current();
    return engine ? engine->routines().Start(std::move(routine)) : Platform::RoutineHandle{};
}
void StopOnEngine(Platform::RoutineHandle& handle) {
    if (handle) {
        if (auto* engine = Platform::Engine::Current()) engine->routines().Stop(handle);
    }
    // Emptied even when there is no engine to stop it on, so the handle never points at an old
    // routine afterwards.
    handle = {};
}
}  // namespace

PhotoContainer::AnalyticsCall PhotoContainer::Analytics;

Platform::Task<bool> PhotoContainer::Track(const std::string& eventName, const std::string& shareTarget,
                                           std::int32_t stageId, std::int32_t roomId) {
    // A hook that is set replaces both service calls. Otherwise "story_shared" has a call of its
    // own and other names go through the generic one.
    if (Analytics) return Analytics(eventName, shareTarget, stageId, roomId);
    if (eventName == "story_shared") return ::Quillmoor::Analytics::AnalyticsService::TrackStorySharedAsync(shareTarget, stageId, roomId);
    return ::Quillmoor::Analytics::AnalyticsService::TrackGenericEventAsync(eventName, shareTarget, stageId, roomId);
}

// ---- set-up ----

void PhotoContainer::ResolveReferences() {
    // Fills only references that are still empty, so those already set win. Inactive children are
    // searched too.
    if (!_photoPreview) _photoPreview = sceneObject().GetComponentInChildren<Platform::UI::RawImage>(true);
    if (!_storyBtn || !_closeBtn) {
        for (auto* button : sceneObject().GetComponentsInChildren<Platform::UI::Button>(true)) {
            const std::string name = PhotoLower(button->sceneObject().name());
            // The names decide: the first button containing "cancel" in any letter case closes,
            // while the story button must be called exactly "button" after lowering. "Cancel
            // Button" therefore can't be taken for the story button.
            if (!_closeBtn && name.find("cancel") != std::string::npos) {
                _closeBtn = button;
            } else if (!_storyBtn && name == "button") {
                _storyBtn = button;
            }
        }
    }
}

void PhotoContainer::Awake() {
    ResolveReferences();
    auto* group = GetComponent<Platform::UI::CanvasGroup>();
    if (!group) group = &sceneObject().AddComponent<Platform::UI::CanvasGroup>();
    _blockingCanvasGroup = group;
    SetBlocking(false);
    // Initialize may be what activates this object for the first time. It sets _sessionActive
    // before that, or Awake would switch the window straight off again.
    if (!_sessionActive) sceneObject().SetActive(false);
}

void PhotoContainer::OnEnable() {
    HookButtons();
    ApplySessionVisualState();
}

void PhotoContainer::OnDisable() {
    UnhookButtons();
}

// The share and close routines belong to the engine and do not end with this object, so they are
// stopped here. A step still open is completed, so its owner gets the callback.
void PhotoContainer::OnDestroy() {
    StopOnEngine(_storyRoutine);
    StopOnEngine(_closeRoutine);
    if (!_hasFinished) CompletePhotoFlow();
    UnhookButtons();
}

void PhotoContainer::SetBlocking(bool blocking) {
    if (auto* group = _blockingCanvasGroup.Get()) {
        group->blocksRaycasts = blocking;
        group->interactable = blocking;
    }
}

void PhotoContainer::HookButtons() {
    UnhookButtons();
    if (auto* b = _storyBtn.Get()) _storyHook = b->onClick.Subscribe([this] { OnStoryButtonClicked(); });
    if (auto* b = _closeBtn.Get()) _closeHook = b->onClick.Subscribe([this] { OnCloseButtonClicked(); });
}

void PhotoContainer::UnhookButtons() {
    _storyHook.Disconnect();
    _closeHook.Disconnect();
}

void PhotoContainer::SetButtonsInteractable(bool interactable) {
    if (auto* b = _storyBtn.Get()) b->SetInteractable(interactable);
    if (auto* b = _closeBtn.Get()) b->SetInteractable(interactable);
}

void PhotoContainer::ApplySessionVisualState() {
    if (!_sessionActive) {
        SetButtonsInteractable(false);
        SetBlocking(false);
        return;
    }
    SetButtonsInteractable(true);
    SetBlocking(true);
    // Narrows the general switch-on above: closing is possible throughout, sharing needs a file or
    // a live texture.
    if (auto* b = _storyBtn.Get()) b->SetInteractable(CanShareStory());
}

bool PhotoContainer::HasShareableScreenshot() const {
    std::error_code ec;
    // With the error_code overload a file system error counts as no file and does not throw.
    return _screenshotPath && !_screenshotPath->empty() && std::filesystem::exists(*_screenshotPath, ec);
}

// A live texture is enough, because StoryShareRoutine writes the file from it before sharing.
bool PhotoContainer::CanShareStory() const {
    return HasShareableScreenshot() || (_previewTexture && !_previewTexture->IsDestroyed());
}

// ---- a photo step ----

void PhotoContainer::Initialize(std::shared_ptr<Platform::Texture2D> previewTexture,
                                std::optional<std::string> screenshotPath, std::int32_t stageId, std::int32_t roomId,
                                std::function<void()> onCompleted) {
    // A step still waiting for its callback is completed first, while its texture, file and
    // callback are still in the fields overwritten below.
    if (!_hasFinished && _onCompleted) CompletePhotoFlow();
    _previewTexture = std::move(previewTexture);
    _screenshotPath = std::move(screenshotPath);
    _onCompleted = std::move(onCompleted);
    _stageId = stageId;
    _roomId = roomId;
    _hasFinished = false;
    // From here the container destroys the texture at the end of the step, so the caller must not
    // go on using it.
    _ownsPreviewTexture = _previewTexture != nullptr;
    if (auto* preview = _photoPreview.Get()) {
        preview->SetTexture(_previewTexture);
        PhotoPreviewAspectUtility::ApplyToRawImage(preview, _previewTexture);
    }
    _sessionActive = true;
    // An object that is already active gets no OnEnable, so the state is applied by hand;
    // otherwise activation does it.
    if (sceneObject().activeSelf() && sceneObject().activeInHierarchy()) {
        ApplySessionVisualState();
    } else {
        sceneObject().SetActive(true);
    }
    // Writes the file ahead while the user looks at the preview. An inactive parent can still keep
    // the object out of the active hierarchy, hence the last test.
    if (CanShareStory() && !HasShareableScreenshot() && sceneObject().activeInHierarchy()) {
        if (_writeRoutine) StopRoutine(_writeRoutine);
        _writeRoutine = StartRoutine(WriteScreenshotFromTexture());
    }
}

// Runs on its own from Initialize and is awaited by StoryShareRoutine. The first test makes a
// second run end at once when the file exists.
Platform::Routine PhotoContainer::WriteScreenshotFromTexture() {
    if (HasShareableScreenshot() || !_previewTexture || _previewTexture->IsDestroyed()) co_return;
    std::string error;
    // Encoding comes before the wait, so the bytes no longer depend on the texture, which may be
    // destroyed in the meantime.
    std::vector<std::uint8_t> png = _previewTexture->EncodeToPNG(&error);
    if (png.empty() && !error.empty()) {
        Logger::Log::Warn(kPhotoContainerChannel, PhotoTag() + " Could not encode the photo: " + error);
        co_return;
    }
    // Puts the encoding and the disk write in separate frames.
    co_await Platform::NextFrame();
    if (png.empty()) co_return;
    auto path = PhotoFiles::Write(PhotoFiles::RoomPhotoPrefix, png);
    if (!path) {
        Logger::Log::Warn(kPhotoContainerChannel, PhotoTag() + " Could not write the photo file.");
        co_return;
    }
    // A file written for an earlier path would otherwise be left behind.
    if (_screenshotPath && *_screenshotPath != path->string()) PhotoFiles::DeleteIfOwned(*_screenshotPath);
    _screenshotPath = path->string();
    ApplySessionVisualState();
}

void PhotoContainer::OnStoryButtonClicked() {
    if (_hasFinished) return;
    SetButtonsInteractable(false);
    // Replacing the handle alone would leave an earlier routine running on the engine with nothing
    // to stop it by.
    StopOnEngine(_storyRoutine);
    _storyRoutine = StartOnEngine(StoryShareRoutine());
}

void PhotoContainer::OnCloseButtonClicked() {
    if (_hasFinished) return;
    SetButtonsInteractable(false);
    StopOnEngine(_closeRoutine);
    _closeRoutine = StartOnEngine(CloseRoutine());
}

// True for a started share and also for an opened store page. When Instagram is installed but the
// share fails, the store is not opened.
bool PhotoContainer::LaunchStoryShareOrPlayStore() {
    if (!HasShareableScreenshot()) {
        Logger::Log::Warn(kPhotoContainerChannel, PhotoTag() + " No photo file could be written; nothing to share.");
        return false;
    }
    if (InstagramStoryShare::IsInstagramInstalled()) {
        const bool sent = InstagramStoryShare::ShareStory(*_screenshotPath);
        if (!sent) Logger::Log::Warn(kPhotoContainerChannel, PhotoTag() + " The story share could not be started.");
        return sent;
    }
    const bool opened = InstagramStoryShare::OpenInstagramPlayStore();
    if (!opened) Logger::Log::Warn(kPhotoContainerChannel, PhotoTag() + " Instagram's store page could not be opened.");
    return opened;
}

Platform::Routine PhotoContainer::StoryShareRoutine() {
    // Stops the write begun by Initialize, so that two writes don't run side by side; the awaited
    // one below finishes the job or finds the file there.
    if (_writeRoutine) {
        StopRoutine(_writeRoutine);
        _writeRoutine = {};
    }
    {
        Platform::Routine write = WriteScreenshotFromTexture();
        co_await write;
    }
    bool launched = false;
    bool threw = false;
    // An exception must not end the routine here, because CompletePhotoFlow below still has to
    // close the window and call back.
    try {
        launched = LaunchStoryShareOrPlayStore();
    } catch (const std::exception& e) {
        threw = true;
        Logger::Log::Error(kPhotoContainerChannel, PhotoTag() + " Story share failed: " + e.what());
    }
    co_await Platform::WaitRealSeconds(StoryIntentDelaySeconds);
    // Only a share that reached Instagram or its store page counts as shared.
    if (!threw && launched) {
        Platform::Task<bool> report = Track("story_shared", "instagram", _stageId, _roomId);
        Platform::Routine wait = TrackAnalyticsWithTimeout(report);
        co_await wait;
    }
    // CompletePhotoFlow stops whatever _storyRoutine holds. Emptying it first keeps this routine
    // from being stopped while it is running.
    _storyRoutine = {};
    CompletePhotoFlow();
}

Platform::Routine PhotoContainer::CloseRoutine() {
    {
        // The skip is reported before completion, with an empty share target. The timeout keeps a
        // slow report from holding the window open.
        Platform::Task<bool> report = Track("story_share_skipped", "", _stageId, _roomId);
        Platform::Routine wait = TrackAnalyticsWithTimeout(report);
        co_await wait;
    }
    // Emptied for the same reason as in StoryShareRoutine: completion would otherwise stop the
    // routine it is called from.
    _closeRoutine = {};
    CompletePhotoFlow();
}

// Polls once a frame in unscaled time. On timeout it merely stops waiting and does not cancel the
// task; an invalid task is passed over.
Platform::Routine PhotoContainer::TrackAnalyticsWithTimeout(Platform::Task<bool> task) {
    if (!task.IsValid()) co_return;
    float waited = 0;
    while (task.Status() == Platform::TaskStatus::Running && waited < AnalyticsTimeoutSeconds) {
        co_await Platform::NextFrame();
        waited += Platform::Time::unscaledDeltaTime();
    }
    if (task.Status() == Platform::TaskStatus::Faulted) task.Exception();  // seen, so not reported as lost
}

void PhotoContainer::ReleasePreviewTexture() {
    if (_ownsPreviewTexture && _previewTexture) {
        // The preview lets go of the texture before it is destroyed, but only if it still shows
        // this one.
        if (auto* preview = _photoPreview.Get(); preview && preview->texture() == _previewTexture)
            preview->SetTexture(nullptr);
        _previewTexture->Destroy();
    }
    _previewTexture.reset();
    _ownsPreviewTexture = false;
}

void PhotoContainer::DeleteScreenshotFile() {
    if (_screenshotPath && !_screenshotPath->empty()) PhotoFiles::DeleteIfOwned(*_screenshotPath);
    // The path is forgotten even when DeleteIfOwned leaves the file alone.
    _screenshotPath.reset();
}

void PhotoContainer::CompletePhotoFlow() {
    if (_hasFinished) return;
    // Set before anything else, so a second call made during the steps below, from OnDestroy for
    // instance, returns at once.
    _hasFinished = true;
    _sessionActive = false;
    StopOnEngine(_storyRoutine);
    StopOnEngine(_closeRoutine);
    if (_writeRoutine) StopRoutine(_writeRoutine);
    _writeRoutine = {};
    UnhookButtons();
    SetBlocking(false);
    SetButtonsInteractable(false);
    // When OnDestroy leads here the object is already going away and is not switched off again.
    if (!sceneObject().IsPendingDestroy()) sceneObject().SetActive(false);
    ReleasePreviewTexture();
    DeleteScreenshotFile();
    // The callback is moved out and called last, since it may call Initialize for the next step:
    // the new callback would be lost if the field were cleared after the call.
    auto done = std::move(_onCompleted);
    _onCompleted = nullptr;
    if (done) done();
}

// ---- InstagramShareExample ----

void InstagramShareExample::ShareCurrentScreen() {
    // The success handler gets copies of the ids, so it does not read this component when the
    // capture is done.
    const std::int32_t stage = stageId, room = roomId;
    auto onSuccess = [stage, room](const std::string& path) {
        if (path.empty()) {
            Logger::Log::Warn(kPhotoContainerChannel, std::string(LogTag) + " Screenshot path is empty.");
            return;
        }
        // Ids of zero are only logged; the share goes ahead all the same.
        if (stage == 0 || room == 0) Logger::Log::Warn(kPhotoContainerChannel, "[Analytics] Invalid stageId/roomId detected");
        InstagramStoryShare::ShareStory(path);
    };
    auto onError = [](const std::string& message) {
        Logger::Log::Error(kPhotoContainerChannel, std::string(LogTag) + " Screenshot failed: " + message);
    };
    StartRoutine(ScreenshotManager::CaptureScreenshot(onSuccess, onError));
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
