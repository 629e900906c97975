#pragma once
// Holds the entry into the game while the device has neither an earlier successful character
// download nor any network, with a blocking pop-up and a retry button meanwhile.

#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

#include <string_view>

namespace Quillmoor::CharactersDownload {

class CharactersDownloadRequired;

class CharactersDownloadRequiredPopup : public Platform::Component {
public:
    static constexpr std::string_view DefaultTitle = "برای دریافت اطلاعات اولیه بازی لطفاً اینترنت خود را روشن کنید.";
    static constexpr std::string_view DefaultSubtitle =
        "برای اجرای صحیح بازی لازم است فایل‌های شخصیت‌ها یک بار دانلود شوند.";

    Platform::Ref<Platform::UI::Canvas> canvas;
    Platform::Ref<Platform::SceneObject> panelRoot;
    Platform::Ref<Platform::UI::TextLabel> titleText;
    Platform::Ref<Platform::UI::TextLabel> subtitleText;
    Platform::Ref<Platform::UI::Button> retryButton;

    void Setup(CharactersDownloadRequired* controller);
    void Show();
    void Hide();
    void Bind(Platform::UI::Canvas* canvas, Platform::SceneObject* panel, Platform::UI::TextLabel* title,
              Platform::UI::TextLabel* subtitle, Platform::UI::Button* retry);
    // Every button of the pop-up, inactive ones included.
    void SetButtonsInteractable(bool interactable);

protected:
    void Awake() override;

private:
    Platform::Ref<CharactersDownloadRequired> _controller;
    Platform::ScopedConnection _retryConnection;
};

class CharactersDownloadRequiredRuntimeUi {
public:
    static constexpr Platform::Vector2 ReferenceResolution{1920, 1080};
    static CharactersDownloadRequiredPopup& Create(Platform::SceneObject& parent);
};

class CharactersDownloadRequired : public Platform::Component {
public:
    Platform::Ref<CharactersDownloadRequiredPopup> popup;

    static CharactersDownloadRequired& EnsureInstance();
    Platform::Routine WaitUntilAllowedToEnterGame();
    bool IsFinished() const { return _isFinished; }
    bool IsWaitingForOnline() const { return _waitingForOnline; }
    bool IsRetryInProgress() const { return _retryInProgress; }
    void OnRetryClicked();

protected:
    void Awake() override;

private:
    static Platform::Routine WaitRoutine(Platform::Ref<CharactersDownloadRequired> self);
    static Platform::Routine RetryRoutine(Platform::Ref<CharactersDownloadRequired> self);
    static bool IsReachable();

    bool _waitingForOnline = false;
    bool _isFinished = true;
    bool _retryInProgress = false;
};

}  // namespace Quillmoor::CharactersDownload
