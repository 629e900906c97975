#pragma once
// PhotoContainer: the room-photo window. It shows the finished room's photo and offers two buttons:
// share it to an Instagram story (the file goes to Instagram, or Instagram's store page opens when
// it is missing) or close. Either choice is reported to analytics (awaited at most 2 s); then the
// window closes, deletes its photo file, frees the texture it was given and calls the completion
// once. InstagramShareExample: shares a screen capture straight to a story.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "home_design/photo/photo_popup.h"
#include "platform/render/render_texture.h"
#include "platform/tasks/task.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/selectable.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class PhotoContainer : public PhotoPopup {
public:
    static constexpr float StoryIntentDelaySeconds = 0.4f;
    static constexpr float AnalyticsTimeoutSeconds = 2.0f;
    static constexpr std::string_view LogTag = "[PhotoContainer]";

    Platform::Ref<Platform::UI::Button> _storyBtn;
    Platform::Ref<Platform::UI::Button> _closeBtn;
    Platform::Ref<Platform::UI::RawImage> _photoPreview;

    void Initialize(std::shared_ptr<Platform::Texture2D> previewTexture, std::optional<std::string> screenshotPath,
                    std::int32_t stageId, std::int32_t roomId, std::function<void()> onCompleted) override;
    bool CanShareStory() const;
    bool HasShareableScreenshot() const;
    void OnStoryButtonClicked();
    void OnCloseButtonClicked();

    bool sessionActive() const { return _sessionActive; }
    bool hasFinished() const { return _hasFinished; }
    const std::optional<std::string>& screenshotPath() const { return _screenshotPath; }

    // Analytics as the window reports it (tests replace it): event, share target, stage, room.
    using AnalyticsCall = std::function<Platform::Task<bool>(const std::string& eventName, const std::string& shareTarget,
                                                             std::int32_t stageId, std::int32_t roomId)>;
    static AnalyticsCall Analytics;
    static Platform::Task<bool> Track(const std::string& eventName, const std::string& shareTarget, std::int32_t stageId,
                                      std::int32_t roomId);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ResolveReferences();
    void SetBlocking(bool blocking);
    void HookButtons();
    void UnhookButtons();
    void ApplySessionVisualState();
    void SetButtonsInteractable(bool interactable);
    Platform::Routine WriteScreenshotFromTexture();
    Platform::Routine StoryShareRoutine();
    Platform::Routine CloseRoutine();
    Platform::Routine TrackAnalyticsWithTimeout(Platform::Task<bool> task);
    // true when a share intent or the store page was started.
    bool LaunchStoryShareOrPlayStore();
    void ReleasePreviewTexture();
    void DeleteScreenshotFile();
    void CompletePhotoFlow();

    std::shared_ptr<Platform::Texture2D> _previewTexture;
    std::optional<std::string> _screenshotPath;
    std::int32_t _stageId = 0;
    std::int32_t _roomId = 0;
    std::function<void()> _onCompleted;
    bool _hasFinished = true;
    bool _sessionActive = false;
    bool _ownsPreviewTexture = false;
    Platform::Ref<Platform::UI::CanvasGroup> _blockingCanvasGroup;
    Platform::RoutineHandle _storyRoutine;
    Platform::RoutineHandle _closeRoutine;
    Platform::RoutineHandle _writeRoutine;
    Platform::Connection _storyHook;
    Platform::Connection _closeHook;
};

class InstagramShareExample : public Platform::Component {
public:
    static constexpr std::string_view LogTag = "[InstagramShareExample]";
    std::int32_t stageId = 0;
    std::int32_t roomId = 0;
    void ShareCurrentScreen();
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
