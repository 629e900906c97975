/*
 * Connects the two buttons while the window is enabled, and closes the window before quitting or
 * raising ResumeGame.
 */
#include "home_ui/windows/exit_game.h"

#include "platform/app/engine.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

// Returned by reference so that callers can replace it. With an empty function, confirming just
// closes the window; the default does nothing without a current engine.
std::function<void()>& ExitGame::QuitApplication() {
    static std::function<void()> quit = [] {
        if (auto* engine = Platform::Engine::Current()) engine->Quit();
    };
    return quit;
}

void ExitGame::OnEnable() {
    Window::OnEnable();
    if (auto* b = _confirmExitBtn.Get()) _confirm = b->onClick.Subscribe([this] { OnConfirmExit(); });
    if (auto* b = _resumeBtn.Get()) _resume = b->onClick.Subscribe([this] { OnResumeGame(); });
}

void ExitGame::OnDisable() {
    _confirm.Disconnect();
    _resume.Disconnect();
    Window::OnDisable();
}

void ExitGame::OnConfirmExit() {
    Close();
    if (auto& quit = QuitApplication()) quit();
}

void ExitGame::OnResumeGame() {
    Close();
    ResumeGame.Raise();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
