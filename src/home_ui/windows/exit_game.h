#pragma once
// ExitGame: the quit confirmation the back key opens on the bare home screen. Confirm closes it
// and quits the app; resume, or back, closes it and raises ResumeGame.

#include <functional>

#include "core/ui/window.h"
#include "platform/scene/ref.h"
#include "platform/ui/selectable.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class ExitGame : public Core::Modules::GUI::Window {
public:
    ExitGame() = default;
    ExitGame(const ExitGame& o) : Window(o), _confirmExitBtn(o._confirmExitBtn), _resumeBtn(o._resumeBtn) {}

    Platform::Event<> ResumeGame;
    Platform::Ref<Platform::UI::Button> _confirmExitBtn;
    Platform::Ref<Platform::UI::Button> _resumeBtn;

    void OnConfirmExit();
    void OnResumeGame();
    void OnBackBtnPressed() override { OnResumeGame(); }

    // How the app quits: the running engine's Quit unless replaced (tests).
    static std::function<void()>& QuitApplication();

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_confirmExitBtn);
        r.Remap(_resumeBtn);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::ScopedConnection _confirm, _resume;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
