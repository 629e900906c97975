/*
 * Builds two popups from one layout and drives them through references that may be empty. Each
 * Create lets BuildPopup make the object tree, adds the popup component to its root and hands over
 * the parts through Bind; Show then fills and reveals them, and Hide conceals them. Visibility has
 * two switches, the canvas and the panel, which are moved together. The popups know nothing of
 * queues or access states: OK reports back through a callback, while Close only hides.
 */
#include "server/gates/gate_popups.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Nakama {

using namespace Platform;
using namespace Platform::UI;

namespace {

// Plain pointers into a freshly built tree, used for the hand-over to Bind; the popups themselves
// keep the parts as Ref.
struct PopupParts {
    SceneObject* root = nullptr;
    Canvas* canvas = nullptr;
    SceneObject* panel = nullptr;
    TextLabel* title = nullptr;
    TextLabel* message = nullptr;
    Button* button = nullptr;
};

TextLabel& PlainText(SceneObject& object, float size, Color color) {
    auto& t = object.AddComponent<TextLabel>();
    t.SetFontSize(size);
    t.SetColor(color);
    // With rich text on, markup inside a server text would be interpreted instead of shown as it
    // is.
    t.SetRichText(false);
    t.SetWrap(true);
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    t.SetDirection(TextDirection::LeftToRight);
    // The button's label lies over the button; as it is no ray target, a press on the text reaches
    // the button itself.
    t.raycastTarget = false;
    return t;
}

// With both anchors on one point, the size delta is the real size, and the offset runs from that
// point to the centre of the rectangle.
RectTransform& Placed(SceneObject& parent, const char* name, Vector2 anchor, Vector2 offset, Vector2 size) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors(anchor, anchor);
    rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(offset);
    return rt;
}

// The layout both popups share; it is created hidden (canvas off, panel inactive).
PopupParts BuildPopup(SceneObject* parent, std::string_view canvasName, int sortingOrder, const char* buttonName,
                      const char* buttonLabel) {
    PopupParts p;
    SceneObject& root = SceneObject::Create(std::string(canvasName), parent);
    // A popup under a parent lives and dies with that parent, so only one without a parent is
    // marked to survive scene loads.
    if (!parent) DontDestroyOnLoad(root);
    RectTransform& rootRect = EnsureRectTransform(root);
    rootRect.Stretch();
    rootRect.SetPivot({0.5f, 0.5f});
    Canvas& canvas = AddScreenCanvas(root, sortingOrder, {1920, 1080});

    RectTransform& panel = EnsureRectTransform(root.CreateChild("Panel"));
    panel.Stretch();
    panel.SetPivot({0.5f, 0.5f});
    panel.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.75f});

    RectTransform& box = Placed(panel.sceneObject(), "PopupBox", {0.5f, 0.5f}, {0, 0}, {1000, 560});
    box.sceneObject().AddComponent<UI::Image>().SetColor({0.12f, 0.12f, 0.14f, 1});

    // The three rows must fit the box height of 560, which spans -280 to 280 around its centre.
    // The title covers 160 to 260, the message -100 to 120 and the button -255 to -165, so
    // changing one height or offset can make rows overlap.
    RectTransform& title = Placed(box.sceneObject(), "TitleText", {0.5f, 1}, {0, -70}, {920, 100});
    p.title = &PlainText(title.sceneObject(), 42, Color::White());
    RectTransform& message = Placed(box.sceneObject(), "MessageText", {0.5f, 0.5f}, {0, 10}, {920, 220});
    p.message = &PlainText(message.sceneObject(), 32, {0.85f, 0.85f, 0.88f, 1});

    RectTransform& button = Placed(box.sceneObject(), buttonName, {0.5f, 0}, {0, 70}, {360, 90});
    button.sceneObject().AddComponent<UI::Image>().SetColor({0.25f, 0.4f, 0.7f, 1});
    p.button = &button.sceneObject().AddComponent<Button>();
    // SetButtonLabel later finds this label by searching below the button, so it has to stay a
    // child of it.
    RectTransform& label = EnsureRectTransform(button.sceneObject().CreateChild("Text"));
    label.Stretch();
    PlainText(label.sceneObject(), 30, Color::White()).SetText(buttonLabel);

    canvas.SetEnabled(false);
    panel.sceneObject().SetActive(false);
    p.root = &root;
    p.canvas = &canvas;
    p.panel = &panel.sceneObject();
    return p;
}

void SetButtonLabel(Button* button, const std::string& label) {
    // An empty label keeps the text already on the button, at first the one given to BuildPopup.
    if (!button || label.empty()) return;
    if (auto* text = button->sceneObject().GetComponentInChildren<TextLabel>(true)) text->SetText(label);
}

// Each reference is tested on its own, so a popup with one part gone or not yet bound still hides
// the other.
void Close(Ref<SceneObject>& panel, Ref<Canvas>& canvas) {
    if (SceneObject* p = panel.Get()) p->SetActive(false);
    if (Canvas* c = canvas.Get()) c->SetEnabled(false);
}

bool Showing(const Ref<SceneObject>& panel, const Ref<Canvas>& canvas) {
    const SceneObject* p = panel.Get();
    const Canvas* c = canvas.Get();
    return p && c && p->activeSelf() && c->enabled();
}

}  // namespace

// ---- access popup ----

void GameAccessPopup::Awake() {
    // The canvas sits on the same object and can be found before Bind has run. The panel may still
    // be unbound at that point, and Hide then passes over it.
    if (!canvas) canvas = sceneObject().GetComponent<Canvas>();
    Hide();
}

// Has to come before Show, which silently skips every part that is not bound.
void GameAccessPopup::Bind(Canvas* c, SceneObject* panel, TextLabel* title, TextLabel* message, Button* close) {
    canvas = c;
    panelRoot = panel;
    titleText = title;
    messageText = message;
    closeButton = close;
}

void GameAccessPopup::Show(const std::string& title, const std::string& message, const std::string& closeLabel) {
    if (Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (SceneObject* p = panelRoot.Get()) p->SetActive(true);
    if (TextLabel* t = titleText.Get()) t->SetText(title);
    if (TextLabel* m = messageText.Get()) m->SetText(message);
    if (Button* b = closeButton.Get()) {
        b->sceneObject().SetActive(true);
        SetButtonLabel(b, closeLabel);
        // Show can run many times on one popup. Without this, each run would add another handler
        // and a single click would call them all.
        b->onClick.Clear();
        // The handler holds a Ref and tests it, so a click that arrives after the popup is gone
        // does nothing.
        b->onClick.Subscribe([self = Ref<GameAccessPopup>(this)] {
            if (self) self->OnCloseClicked();
        });
    }
}

void GameAccessPopup::Hide() { Close(panelRoot, canvas); }
// Closing does not lift the restriction: the game stays where it stopped.
void GameAccessPopup::OnCloseClicked() { Hide(); }
bool GameAccessPopup::IsShowing() const { return Showing(panelRoot, canvas); }

// ---- message popup ----

void PlayerMessagePopup::Awake() {
    if (!canvas) canvas = sceneObject().GetComponent<Canvas>();
    Hide();
}

void PlayerMessagePopup::Bind(Canvas* c, SceneObject* panel, TextLabel* title, TextLabel* message, Button* ok) {
    canvas = c;
    panelRoot = panel;
    titleText = title;
    messageText = message;
    okButton = ok;
}

void PlayerMessagePopup::Show(const std::string& title, const std::string& message, const std::string& okLabel,
                              std::function<void()> onOk, bool dismissAllowed) {
    // Replaces the callback of the message shown before, which is dropped without being called.
    onOk_ = std::move(onOk);
    if (Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (SceneObject* p = panelRoot.Get()) p->SetActive(true);
    if (TextLabel* t = titleText.Get()) t->SetText(title);
    if (TextLabel* m = messageText.Get()) m->SetText(message);
    if (Button* b = okButton.Get()) {
        // With dismissAllowed false the button is hidden and gets no handler, so the popup stays
        // open until code calls Hide.
        b->sceneObject().SetActive(dismissAllowed);
        SetButtonLabel(b, okLabel);
        b->onClick.Clear();
        if (dismissAllowed)
            b->onClick.Subscribe([self = Ref<PlayerMessagePopup>(this)] {
                if (self) self->OnOkClicked();
            });
    }
}

// Leaves onOk_ in place: hiding from code neither runs nor clears the callback.
void PlayerMessagePopup::Hide() { Close(panelRoot, canvas); }

// The callback may show the popup again: it finds it hidden and free.
void PlayerMessagePopup::OnOkClicked() {
    auto callback = std::move(onOk_);
    // A moved-from std::function has an unspecified value, so it is emptied by hand. This must
    // precede the call, because the callback may run Show, whose new onOk_ would be wiped by a
    // later reset. The local variable also keeps the running closure alive during that Show.
    onOk_ = nullptr;
    Hide();
    if (callback) callback();
}

bool PlayerMessagePopup::IsShowing() const { return Showing(panelRoot, canvas); }

// The component belongs on the root, because Awake looks for the canvas on its own object.
GameAccessPopup& GameAccessPopupRuntimeUi::Create(SceneObject* parent) {
    PopupParts p = BuildPopup(parent, CanvasName, SortingOrder, "CloseButton", "Close");
    auto& popup = p.root->AddComponent<GameAccessPopup>();
    popup.Bind(p.canvas, p.panel, p.title, p.message, p.button);
    return popup;
}

// Each call builds a new tree and returns it hidden; the caller keeps a reference to reuse it, as
// ShowMessageHead does.
PlayerMessagePopup& PlayerMessagePopupRuntimeUi::Create(SceneObject* parent) {
    PopupParts p = BuildPopup(parent, CanvasName, SortingOrder, "OkButton", "OK");
    auto& popup = p.root->AddComponent<PlayerMessagePopup>();
    popup.Bind(p.canvas, p.panel, p.title, p.message, p.button);
    return popup;
}

}  // namespace Quillmoor::Nakama
