/*
 * Shows a modal price question and passes the player's answer to a callback. Show stores the
 * callback, fills the price into the texts and activates the object; the buttons lead through
 * Answer, and hiding the object by other means leads through OnDisable. Both paths empty the
 * stored callback before calling it, so one callback cannot be answered twice. Build assembles the
 * prototype by hand and wires its parts into the component.
 */
#include "online/economy/online_entry_confirmation_view.h"

#include "online/economy/online_match3_texts.h"
#include "online/names/online_match3_rtl_label.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Online {

using namespace Platform;

OnlineEntryConfirmationView::OnlineEntryConfirmationView()
    : _messageTemplate(OnlineEconomyTexts::ConfirmMessage), _acceptTemplate(OnlineEconomyTexts::ConfirmAccept) {}

// Replaces every "{GEMS}" in the text; the 6 added to the position is the length of that token.
// "Pay {GEMS} now" with 200 gives "Pay 200 now", and a text without the token comes back
// unchanged.
std::string OnlineEntryConfirmationView::Fill(const std::string& text, std::int32_t gems) {
    const std::string price = std::to_string(gems);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("{GEMS}", from)) != std::string::npos; from = at + 6) out += text.substr(from, at - from) + price;
    return out + text.substr(from);
}

void OnlineEntryConfirmationView::Show(std::int32_t gems, std::function<void(bool)> completion) {
    _completion = std::move(completion);  // an earlier one is dropped unanswered
    // Bound here as well as in OnEnable, because the object may already be active, in which case
    // activating it again need not enable the component anew.
    BindButtons();
    SetPrices(gems);
    sceneObject().SetActive(true);
    sceneObject().SetAsLastSibling();
}

// Stores no callback, so with no question waiting, either button merely hides the window.
void OnlineEntryConfirmationView::Preview() {
    SetPrices(_previewGemCost);
    sceneObject().SetActive(true);
}

void OnlineEntryConfirmationView::OnEnable() { BindButtons(); }

void OnlineEntryConfirmationView::OnDisable() {
    UnbindButtons();
    // A moved-from std::function has an unspecified state, hence the explicit reset. It happens
    // before the call, so a callback that opens the window again does not have its new callback
    // wiped afterwards.
    if (auto completion = std::move(_completion)) {
        _completion = nullptr;
        completion(false);
    }
}

void OnlineEntryConfirmationView::BindButtons() {
    // Dropping the old connections first keeps one subscription per button however often this
    // runs; a second one would run the handler twice per press.
    UnbindButtons();
    if (auto* accept = _acceptButton.Get()) _acceptConnection = accept->onClick.Subscribe([this] { Accept(); });
    if (auto* cancel = _cancelButton.Get()) _cancelConnection = cancel->onClick.Subscribe([this] { Cancel(); });
}

void OnlineEntryConfirmationView::UnbindButtons() {
    _acceptConnection.Disconnect();
    _cancelConnection.Disconnect();
    _acceptConnection = {};
    _cancelConnection = {};
}

// The labels are filled from the stored templates, which stay untouched, so the token is still
// there for the next price. The right-to-left refresh must follow SetText since it works on the
// label's new text.
void OnlineEntryConfirmationView::SetPrices(std::int32_t gems) {
    if (auto* message = _message.Get()) {
        message->SetText(Fill(_messageTemplate, gems));
        OnlineMatch3RtlLabel::Refresh(message);
    }
    if (auto* accept = _acceptLabel.Get()) {
        accept->SetText(Fill(_acceptTemplate, gems));
        OnlineMatch3RtlLabel::Refresh(accept);
    }
}

void OnlineEntryConfirmationView::Answer(bool yes) {
    auto completion = std::move(_completion);
    _completion = nullptr;
    // Hiding answers nothing now: the answer was taken above.
    sceneObject().SetActive(false);
    // Called last, when the window is hidden and the member is empty, so the callback may call
    // Show again. Without a stored callback the window simply closes.
    if (completion) completion(yes);
}

namespace {
UI::RectTransform& Rect(SceneObject& o, Vector2 size, Vector2 position = {}) {
    auto& rt = UI::EnsureRectTransform(o);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

UI::TextLabel& Label(SceneObject& parent, const std::string& name, Vector2 size, Vector2 position, int fontSize) {
    auto& o = parent.CreateChild(name);
    Rect(o, size, position);
    auto& label = o.AddComponent<UI::TextLabel>();
    label.SetFontSize(fontSize);
    label.SetColor(Color::White());
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // The text covers the whole button it sits on, so it must not take the pointer in the button's
    // place.
    label.raycastTarget = false;
    o.AddComponent<OnlineMatch3RtlLabel>();
    return label;
}

UI::Button& ButtonAt(SceneObject& parent, const std::string& name, Vector2 position, Color color) {
    auto& o = parent.CreateChild(name);
    Rect(o, {260, 84}, position);
    auto& image = o.AddComponent<UI::Image>();
    image.SetSprite(UI::UiSprite::White());
    image.SetColor(color);
    auto& button = o.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    return button;
}

void Build(SceneObject& root) {
    Rect(root, {720, 1280});
    auto& canvas = root.AddComponent<UI::Canvas>();
    // The window sorts on its own canvas, independent of the canvas it is placed under.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(520);
    auto& scaler = root.AddComponent<UI::CanvasScaler>();
    scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    root.AddComponent<UI::GraphicRaycaster>();
    auto& shade = root.AddComponent<UI::Image>();
    shade.SetSprite(UI::UiSprite::White());
    shade.SetColor({0, 0, 0, 0.6f});

    auto& panel = root.CreateChild("Panel");
    Rect(panel, {560, 420});
    auto& paper = panel.AddComponent<UI::Image>();
    paper.SetSprite(UI::UiSprite::White());
    paper.SetColor({0.22f, 0.16f, 0.32f, 1});

    auto& view = root.AddComponent<OnlineEntryConfirmationView>();
    view._message = &Label(panel, "Message", {500, 200}, {0, 70}, 30);
    // The button centres are 270 apart and each button is 260 wide, which leaves a gap of 10.
    auto& accept = ButtonAt(panel, "AcceptButton", {-135, -130}, {0.2f, 0.62f, 0.35f, 1});
    view._acceptLabel = &Label(accept.sceneObject(), "Text", {260, 84}, {}, 28);
    // The references are set after the component has been added. Binding tolerates empty ones, and
    // Show binds again once they are filled.
    view._acceptButton = &accept;
    auto& cancel = ButtonAt(panel, "CancelButton", {135, -130}, {0.55f, 0.25f, 0.3f, 1});
    // This text carries no price, so the view keeps no reference to the label.
    Label(cancel.sceneObject(), "Text", {260, 84}, {}, 28).SetText("انصراف");
    view._cancelButton = &cancel;
}
}  // namespace

void OnlineEntryConfirmationView::RegisterPrototype() { Prototypes::Register(PrototypeName, Build); }

}  // namespace Quillmoor::Online
