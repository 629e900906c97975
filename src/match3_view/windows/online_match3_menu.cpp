/*
 * Puts the online match screen in a menu window and switches the window's title bar on and off
 * around play. Opening the menu resolves its child references, activates the root, repairs
 * collapsed scales and has the controller fit its own canvas before the base window opens. The
 * title bar and the screen controller sit in separate branches under the root, so one can be
 * hidden while the other stays active. Leaving goes through the installed UI hub, if there is one,
 * and then through the overlay closer.
 */
#include "match3_view/windows/online_match3_menu.h"

#include "core/logging/log.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;

namespace {
// Compares the squared length, so no root is needed: a scale of 0.01 on each axis gives 0.0003 and
// counts as collapsed, 0.02 gives 0.0012 and does not. One axis at zero is not enough while the
// others are near 1.
bool OnlineMenuCollapsed(Vector3 s) { return s.x * s.x + s.y * s.y + s.z * s.z < 0.001f; }
}  // namespace

// ---- OnlineMatch3UiControllerBase ----

void OnlineMatch3UiControllerBase::EnsureFitsMenuCanvas() {
    // The fit is applied once per controller; later calls return here and leave canvas, scaler and
    // sibling order as they are.
    if (_fitted) return;
    _fitted = true;
    ++_fitCount;
    SceneObject& o = sceneObject();
    auto* canvas = o.GetComponent<Canvas>();
    if (!canvas) canvas = &o.AddComponent<Canvas>();
    canvas->SetEnabled(true);
    // A nested canvas follows its parent's sorting unless it overrides it, so the order below
    // depends on this.
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(120);
    auto* scaler = o.GetComponent<CanvasScaler>();
    if (!scaler) scaler = &o.AddComponent<CanvasScaler>();
    scaler->SetEnabled(true);
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = referenceResolution;
    scaler->matchWidthOrHeight = 0.5f;
    EnsureRectTransform(o).Stretch();
    o.SetAsLastSibling();
}

void OnlineMatch3UiControllerBase::Initialize(Component* matchController, OnlineMatch3Menu* menu) {
    _matchController = matchController;
    _menu = menu;
}

OnlineMatch3Menu* OnlineMatch3UiControllerBase::menu() const { return static_cast<OnlineMatch3Menu*>(_menu.Get()); }

// ---- OnlineMatch3Menu ----

void OnlineMatch3Menu::Awake() {
    Window::Awake();
    ResolveRefs();
}

// Fills only references that are still empty, so repeated calls are cheap and assigned ones are
// kept. Body must be a direct child of the root, while the controller and CloseBtn may sit at any
// depth. The chrome root comes last because it is taken from the body.
void OnlineMatch3Menu::ResolveRefs() {
    SceneObject& self = sceneObject();
    if (!_mainBody)
        for (std::size_t i = 0; i < self.childCount(); ++i)
            if (SceneObject& c = self.GetChild(i); c.name() == "Body") {
                _mainBody = c.GetComponent<RectTransform>();
                if (!_mainBody) _mainBody = &EnsureRectTransform(c);
                break;
            }
    if (!_ui) _ui = self.GetComponentInChildren<OnlineMatch3UiControllerBase>(true);
    if (!_closeBtn)
        for (auto* b : self.GetComponentsInChildren<Button>(true))
            if (b->sceneObject().name() == "CloseBtn") {
                _closeBtn = b;
                break;
            }
    if (!_menuChromeRoot)
        if (auto* body = _mainBody.Get()) _menuChromeRoot = &body->sceneObject();
}

OnlineMatch3UiControllerBase* OnlineMatch3Menu::Ui() {
    if (!_ui) _ui = sceneObject().GetComponentInChildren<OnlineMatch3UiControllerBase>(true);
    return _ui.Get();
}

void OnlineMatch3Menu::OnEnable() {
    Window::OnEnable();
    ResolveRefs();
    // Dropping the old connection first keeps one click from requesting the exit twice.
    _closeClick.Disconnect();
    if (auto* b = _closeBtn.Get()) _closeClick = b->onClick.Subscribe([this] { RequestExit(); });
}

void OnlineMatch3Menu::OnDisable() {
    _closeClick.Disconnect();
    Window::OnDisable();
}

void OnlineMatch3Menu::Open() {
    ResolveRefs();
    sceneObject().SetActive(true);
    EnsureRootVisible();
    Window::Open();
}

void OnlineMatch3Menu::EnsureRootVisible() {
    if (OnlineMenuCollapsed(sceneObject().localScale())) sceneObject().SetLocalScale({1, 1, 1});
    if (auto* body = _mainBody.Get(); body && OnlineMenuCollapsed(body->localScale())) body->SetLocalScale({1, 1, 1});
    EnsureCanvasFit();
}

void OnlineMatch3Menu::EnsureCanvasFit() {
    EnsureRectTransform(sceneObject()).Stretch();
    // Scaling is left to the scaler on the controller's own canvas.
    if (auto* scaler = GetComponent<CanvasScaler>()) scaler->SetEnabled(false);
    HideChildrenWithoutController();
    if (auto* ui = Ui()) ui->EnsureFitsMenuCanvas();
}

// Only direct children are switched off, and one with a controller anywhere below it stays. In the
// layout from Build this hides Body, so the title and close button are off after Open until
// ShowMenuChrome.
void OnlineMatch3Menu::HideChildrenWithoutController() {
    SceneObject& self = sceneObject();
    for (std::size_t i = 0; i < self.childCount(); ++i) {
        SceneObject& c = self.GetChild(i);
        if (!c.GetComponentInChildren<OnlineMatch3UiControllerBase>(true)) c.SetActive(false);
    }
}

void OnlineMatch3Menu::HideMenuChromeForGameplay() {
    ResolveRefs();
    if (auto* chrome = _menuChromeRoot.Get()) chrome->SetActive(false);
}

void OnlineMatch3Menu::ShowMenuChrome() {
    ResolveRefs();
    // Must run before the chrome is activated: Body holds no controller, so the reverse order
    // would hide it again.
    HideChildrenWithoutController();
    // Title and close button come back for the lobby, the end and the error screens.
    if (auto* chrome = _menuChromeRoot.Get()) chrome->SetActive(true);
}

void OnlineMatch3Menu::RequestExit() {
    if (auto* hub = IGameUiManager::Installed()) hub->CloseOnlineMatch3Ui();
    OnlineMatch3OverlayCloser::RequestClose();
}

OnlineMatch3Menu& OnlineMatch3Menu::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "OnlineMatch3Menu", 0.0f);
    RectTransform& body = Layout::Node(root, "Body", {720, 160}, {0, 560});
    Layout::Label(body.sceneObject(), "Title", {500, 80}, {0, 0}, 40).SetText("بازی آنلاین");
    Layout::ButtonOn(body.sceneObject(), "CloseBtn", "art/ui/icon_close.svg", {72, 72}, {300, 0});
    RectTransform& controller = Layout::Node(root, "OnlineMatch3Ui", {720, 1280}, {0, 0});
    if (auto& make = OnlineMatch3UiControllerBase::Factory())
        make(controller.sceneObject());
    else
        controller.sceneObject().AddComponent<OnlineMatch3UiControllerBase>();
    // Added last, when Body, CloseBtn and the controller's node already exist for ResolveRefs to
    // find.
    return root.AddComponent<OnlineMatch3Menu>();
}

}  // namespace Quillmoor::Match3::View::Drawn
