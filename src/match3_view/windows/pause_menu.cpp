/*
 * Turns button presses in two level windows into events: a handler first hides or closes its
 * window and then raises the matching event, so listeners run with the window already on its way
 * out. Settings is the exception, raising its event and leaving the window up. Build makes the
 * layout, adds the window component and stores the buttons in it; OnEnable subscribes to those
 * buttons and OnDisable drops the subscriptions.
 */
#include "match3_view/windows/pause_menu.h"

#include "match3_view/windows/layout_kit.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;
using Platform::UI::Image;

// ---- PauseMenu ----

void PauseMenu::OnEnable() {
    Window::OnEnable();
    if (auto* b = _closeBtn.Get()) _buttons += b->onClick.Subscribe([this] { HideAndClose(); });
    if (auto* b = _resumeButton.Get()) _buttons += b->onClick.Subscribe([this] { HideAndClose(); });
    if (auto* b = _exitButton.Get()) _buttons += b->onClick.Subscribe([this] { HideAndExit(); });
    // Raised straight from the click with no hide, so the pause window stays open and its buttons
    // stay connected while listeners react.
    if (auto* b = _settingButton.Get()) _buttons += b->onClick.Subscribe([this] { SettingBtnPressed.Raise(); });
}

void PauseMenu::OnDisable() {
    // Every enable subscribes again, so the old connections must go here; left in place, a window
    // enabled twice would run its handler twice for one click.
    _buttons.DisconnectAll();
    Window::OnDisable();
}

// Hidden at once, without the closing animation.
void PauseMenu::HideAndClose() {
    Window::OnClosed();
    CloseBtnClicked.Raise();
}

// Calls the base OnClosed directly instead of Close(), as HideAndClose does, and differs from it
// only in the event, which is how listeners tell leaving from resuming.
void PauseMenu::HideAndExit() {
    Window::OnClosed();
    ExitBtnClicked.Raise();
}

PauseMenu& PauseMenu::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "PauseMenu", 0.0f);
    RectTransform& body = Layout::Node(root, "Body", {560, 640}, {0, 40});
    Layout::Art(body.sceneObject(), "Panel", "art/ui/panel.svg", {560, 640}, {0, 0});
    Image& header = Layout::Art(body.sceneObject(), "Header", "art/ui/header_normal.svg", {500, 120}, {0, 290});
    Layout::Label(header.sceneObject(), "Title", {460, 90}, {0, 0}, 44).SetText("توقف");
    // The three buttons are 100 high and sit at y 120, -10 and -140: steps of 130, which leave a
    // gap of 30 between neighbours.
    Button& resume = Layout::ButtonOn(body.sceneObject(), "ResumeButton", "art/ui/button.svg", {360, 100}, {0, 120});
    Layout::Label(resume.sceneObject(), "Text", {320, 80}, {0, 0}, 38).SetText("ادامه بازی");
    Button& settings = Layout::ButtonOn(body.sceneObject(), "SettingButton", "art/ui/button.svg", {360, 100}, {0, -10});
    Layout::Art(settings.sceneObject(), "Icon", "art/ui/icon_settings.svg", {56, 56}, {-130, 0}).raycastTarget = false;
    Layout::Label(settings.sceneObject(), "Text", {260, 80}, {30, 0}, 38).SetText("تنظیمات");
    Button& exit = Layout::ButtonOn(body.sceneObject(), "ExitButton", "art/ui/button.svg", {360, 100}, {0, -140});
    Layout::Art(exit.sceneObject(), "Icon", "art/ui/icon_back.svg", {56, 56}, {-130, 0}).raycastTarget = false;
    Layout::Label(exit.sceneObject(), "Text", {260, 80}, {30, 0}, 38).SetText("خروج");
    Button& close = Layout::ButtonOn(body.sceneObject(), "CloseBtn", "art/ui/icon_close.svg", {72, 72}, {-240, 290});

    auto& w = root.AddComponent<PauseMenu>();
    w._closeBtn = &close;
    w._exitButton = &exit;
    w._settingButton = &settings;
    w._resumeButton = &resume;
    return w;
}

// ---- ExitConfirmAfterMove ----

void ExitConfirmAfterMove::OnEnable() {
    Window::OnEnable();
    if (auto* b = _confirmExitBtn.Get()) _buttons += b->onClick.Subscribe([this] { Confirm(); });
    if (auto* b = _resumeBtn.Get()) _buttons += b->onClick.Subscribe([this] { Resume(); });
}

void ExitConfirmAfterMove::OnDisable() {
    _buttons.DisconnectAll();
    Window::OnDisable();
}

void ExitConfirmAfterMove::Confirm() {
    // Close() takes the ordinary closing path, unlike the pause window's direct OnClosed. The
    // event comes last, so nothing here touches the window after listeners have run.
    Close();
    ConfirmExit.Raise();
}

void ExitConfirmAfterMove::Resume() {
    Close();
    ResumeGame.Raise();
}

ExitConfirmAfterMove& ExitConfirmAfterMove::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "ExitConfirmAfterMove", 0.0f);
    RectTransform& body = Layout::Node(root, "Body", {580, 520}, {0, 40});
    Layout::Art(body.sceneObject(), "Panel", "art/ui/panel.svg", {580, 520}, {0, 0});
    Layout::Art(body.sceneObject(), "Heart", "art/ui/icon_heart.svg", {110, 110}, {0, 150}).raycastTarget = false;
    TextLabel& text = Layout::Label(body.sceneObject(), "Message", {500, 130}, {0, 20}, 30);
    text.SetText("اگر الان بروی، انرژی این مرحله را از دست می‌دهی.");
    text.SetColor(Layout::Ink());
    // Both buttons are 230 wide with centres at x -130 and 130, so 260 - 230 leaves 30 between
    // them.
    Button& confirm = Layout::ButtonOn(body.sceneObject(), "ConfirmExitBtn", "art/ui/button.svg", {230, 96}, {-130, -160});
    Layout::Label(confirm.sceneObject(), "Text", {200, 80}, {0, 0}, 36).SetText("خروج");
    Button& resume = Layout::ButtonOn(body.sceneObject(), "ResumeBtn", "art/ui/button.svg", {230, 96}, {130, -160});
    Layout::Label(resume.sceneObject(), "Text", {200, 80}, {0, 0}, 36).SetText("ادامه");

    auto& w = root.AddComponent<ExitConfirmAfterMove>();
    w._confirmExitBtn = &confirm;
    w._resumeBtn = &resume;
    return w;
}

}  // namespace Quillmoor::Match3::View::Drawn
