#pragma once
// The in-level pause window and the confirmation before leaving a level after a move. Both only
// report the player's choice; the hub and the puzzle controller act on it.
//   PauseMenu             - close, resume and the back key hide it at once (CloseBtnClicked), exit
//                           hides it (ExitBtnClicked), settings only reports (SettingBtnPressed)
//   ExitConfirmAfterMove  - confirm and the back key close it (ConfirmExit), resume closes it
//                           (ResumeGame)

#include "core/ui/window.h"
#include "platform/ui/selectable.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3::View::Drawn {

class PauseMenu : public Core::Modules::GUI::Window {
public:
    Platform::Event<> SettingBtnPressed, ExitBtnClicked, CloseBtnClicked;
    Platform::Ref<Platform::UI::Button> _closeBtn, _exitButton, _settingButton, _resumeButton;

    static PauseMenu& Build(Platform::SceneObject& parent);
    void OnBackBtnPressed() override { HideAndClose(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void HideAndClose();
    void HideAndExit();
    Platform::ConnectionBag _buttons;
};

class ExitConfirmAfterMove : public Core::Modules::GUI::Window {
public:
    Platform::Event<> ConfirmExit, ResumeGame;
    Platform::Ref<Platform::UI::Button> _confirmExitBtn, _resumeBtn;

    static ExitConfirmAfterMove& Build(Platform::SceneObject& parent);
    void OnBackBtnPressed() override { Confirm(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Confirm();
    void Resume();
    Platform::ConnectionBag _buttons;
};

}  // namespace Quillmoor::Match3::View::Drawn
