/*
 * Builds the purchase dialog as a tree of scene objects under one root and hands the player's
 * choice to a callback once. A component on the root holds that callback, and both buttons, a
 * second Show and the destruction of the root all end in it. The static pointer to the open dialog
 * is the shared state: creating the component sets it, answering or destroying clears it, and
 * Active and Press work through it.
 */
#include "platform/market/standin_market_dialog.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform {

namespace {

using namespace UI;

// Answers once, then takes the dialog away.
class MarketDialogView : public Component {
public:
    static inline MarketDialogView* active = nullptr;
    std::function<void(bool)> answer;

    void Awake() override { active = this; }
    void OnDestroy() override {
        // Only its own entry is cleared: a newer dialog may have registered before this one is
        // destroyed.
        if (active == this) active = nullptr;
        // A dialog that goes away unanswered (a scene teardown) counts as cancelled.
        if (auto fn = std::exchange(answer, nullptr)) fn(false);
    }
    // The callback is moved out before anything else, so a second tap or the later OnDestroy finds
    // it empty and cannot answer again. Being a local, it outlives the view, and it runs last,
    // when a callback that opens another dialog no longer finds this one active.
    void Answer(bool buy) {
        auto fn = std::exchange(answer, nullptr);
        if (!fn) return;
        if (active == this) active = nullptr;
        Destroy(sceneObject());
        fn(buy);
    }
};

RectTransform& Node(SceneObject& parent, const char* name) { return EnsureRectTransform(parent.CreateChild(name)); }

// Anchors are fractions of the parent and both offsets are zero, so the box scales with it: the
// panel's {0.08, 0.33} to {0.92, 0.67} covers 84% of the width and 34% of the height.
RectTransform& Box(SceneObject& parent, const char* name, Vector2 min, Vector2 max, Color color) {
    RectTransform& rt = Node(parent, name);
    rt.SetAnchors(min, max);
    rt.SetOffsetMin({0, 0});
    rt.SetOffsetMax({0, 0});
    auto& image = rt.sceneObject().AddComponent<UI::Image>();
    image.SetSprite(UiSprite::White());
    image.SetColor(color);
    return rt;
}

TextLabel& Label(SceneObject& parent, const char* name, const std::string& text, float size, Color color) {
    RectTransform& rt = Node(parent, name);
    rt.Stretch();
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetDirection(TextDirection::Auto);
    // Lets a tap on the text through to the button's box beneath it.
    label.raycastTarget = false;
    label.SetText(text);
    return label;
}

Button& ButtonBox(SceneObject& parent, const char* name, Vector2 min, Vector2 max, Color color, const char* text) {
    RectTransform& rt = Box(parent, name, min, max, color);
    auto& button = rt.sceneObject().AddComponent<Button>();
    Label(rt.sceneObject(), "Label", text, 36, Color::White());
    return button;
}

}  // namespace

void StandInMarketDialog::Show(const StandInProduct& product, std::function<void(bool buy)> answer) {
    // The earlier caller gets its Cancel before the new view takes over the active pointer;
    // otherwise that purchase would still be waiting for an answer.
    if (MarketDialogView::active) MarketDialogView::active->Answer(false);
    SceneObject& root = SceneObject::Create(ObjectName);
    DontDestroyOnLoad(root);
    EnsureRectTransform(root);
    AddScreenCanvas(root, SortingOrder);
    if (!EventSystem::current()) root.CreateChild("EventSystem").AddComponent<EventSystem>();

    Box(root, "Backdrop", {0, 0}, {1, 1}, {0, 0, 0, 0.6f});
    RectTransform& panel = Box(root, "Panel", {0.08f, 0.33f}, {0.92f, 0.67f}, {0.96f, 0.96f, 0.96f, 1});
    RectTransform& header = Box(panel.sceneObject(), "Header", {0, 0.8f}, {1, 1}, {0.2f, 0.55f, 0.3f, 1});
    Label(header.sceneObject(), "Market", "Stand-in market", 30, Color::White());
    RectTransform& title = Node(panel.sceneObject(), "Title");
    title.SetAnchors({0.05f, 0.55f}, {0.95f, 0.78f});
    Label(title.sceneObject(), "Text", product.title.empty() ? product.sku : product.title, 40, {0.1f, 0.1f, 0.1f, 1});
    RectTransform& price = Node(panel.sceneObject(), "Price");
    price.SetAnchors({0.05f, 0.38f}, {0.95f, 0.55f});
    Label(price.sceneObject(), "Text", product.price + " تومان", 34, {0.25f, 0.25f, 0.25f, 1});

    auto& view = root.AddComponent<MarketDialogView>();
    view.answer = std::move(answer);
    // The handlers hold a Ref, not the raw pointer, and do nothing once the view is gone.
    Ref<MarketDialogView> ref(&view);
    ButtonBox(panel.sceneObject(), "Buy", {0.55f, 0.06f}, {0.95f, 0.3f}, {0.2f, 0.55f, 0.3f, 1}, "Buy").onClick.Subscribe([ref] {
        if (auto* v = ref.Get()) v->Answer(true);
    });
    ButtonBox(panel.sceneObject(), "Cancel", {0.05f, 0.06f}, {0.45f, 0.3f}, {0.55f, 0.55f, 0.55f, 1}, "Cancel")
        .onClick.Subscribe([ref] {
            if (auto* v = ref.Get()) v->Answer(false);
        });
}

SceneObject* StandInMarketDialog::Active() {
    return MarketDialogView::active ? &MarketDialogView::active->sceneObject() : nullptr;
}

bool StandInMarketDialog::Press(bool buy) {
    auto* dialog = Active();
    if (!dialog) return false;
    // These paths must match the names Show gives to the panel and its buttons.
    auto* button = dialog->FindChild(buy ? "Panel/Buy" : "Panel/Cancel");
    if (!button || !button->GetComponent<Button>()) return false;
    button->GetComponent<Button>()->Press();
    return true;
}

}  // namespace Quillmoor::Platform
