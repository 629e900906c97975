/*
 * Shows the chosen option and, on a click, builds the open list from scratch as objects under the
 * root canvas, with a clear blocker behind it. Show keeps both in Refs, and a live list_ is what
 * counts as open; Hide and the destructor destroy them through those Refs. Item and blocker clicks
 * come back through handlers that hold a Ref to the dropdown. Both public setters end in Set,
 * which clamps, refreshes the caption and then raises the event.
 */
#include "platform/ui/dropdown.h"

#include "platform/ui/canvas.h"

namespace Quillmoor::Platform::UI {

// The list and blocker normally hang under the root canvas, not under the dropdown, so they would
// outlive it if not destroyed here.
Dropdown::~Dropdown() {
    if (auto* l = list_.Get()) Destroy(*l);
    if (auto* b = blocker_.Get()) Destroy(*b);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}
void Dropdown::ClearOptions() {
    options.clear();
    // The value returns to 0 without raising onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0. The empty case is split off because
    // std::clamp may not be given an upper bound of -1.
    int clamped = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    bool changed = clamped != value_;
    value_ = clamped;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Raise(value_);
}

void Dropdown::RefreshShownValue() {
    if (TextLabel* t = caption_.Get())
        t->SetText(value_ >= 0 && value_ < int(options.size()) ? options[std::size_t(value_)].text
                                                               : std::string{});
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable()) return;
    Canvas* root = sceneObject().GetComponentInParent<Canvas>();
    // Climbs to the outermost canvas so that the blocker covers the whole screen even when the
    // dropdown sits in a nested one.
    if (root) root = root->rootCanvas();
    SceneObject* parent = root ? &root->sceneObject() : &sceneObject();

    // A blocker over the whole screen closes the list when tapped outside it.
    SceneObject& blocker = parent->CreateChild("Blocker");
    auto& bc = blocker.AddComponent<Canvas>();
    bc.SetOverrideSorting(true);
    // One below the list's 30000, so the blocker catches taps meant for the rest of the screen but
    // not those on the items.
    bc.SetSortingOrder(29999);
    EnsureRectTransform(blocker).Stretch();
    auto& bi = blocker.AddComponent<Image>();
    bi.SetColor(Color::Clear());
    auto& bb = blocker.AddComponent<Button>();
    bb.transition = Selectable::Transition::None;
    Ref<Dropdown> self(this);
    bb.onClick.Subscribe([self] {
        if (self) self->Hide();
    });
    blocker_ = &blocker;

    SceneObject& list = parent->CreateChild("Dropdown List");
    auto& lc = list.AddComponent<Canvas>();
    lc.SetOverrideSorting(true);
    lc.SetSortingOrder(30000);
    RectTransform& lrt = EnsureRectTransform(list);
    RectTransform& mine = EnsureRectTransform(sceneObject());
    // Below the dropdown, as wide as it.
    Vector3 corners[4];
    mine.GetWorldCorners(corners);
    Vector2 size{corners[2].x - corners[1].x, itemHeight * float(options.size())};
    lrt.SetPivot({0, 1});
    lrt.SetSizeDelta(size);
    // The pivot is the list's top left corner, so placing it at the dropdown's bottom left makes
    // the list hang directly below.
    list.SetPosition({corners[0].x, corners[0].y, 0});
    auto& bg = list.AddComponent<Image>();
    bg.SetColor(listColor);
    for (std::size_t i = 0; i < options.size(); ++i) {
        SceneObject& item = list.CreateChild("Item " + std::to_string(i));
        RectTransform& irt = EnsureRectTransform(item);
        irt.SetPivot({0.5f, 0.5f});
        irt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, itemHeight * float(i), itemHeight);
        irt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 0, size.x);
        auto& ii = item.AddComponent<Image>();
        ii.SetColor(int(i) == value_ ? Color{0.85f, 0.9f, 1, 1} : listColor);
        auto& ib = item.AddComponent<Button>();
        int index = int(i);
        ib.onClick.Subscribe([self, index] {
            if (!self) return;
            // Closes first, so onValueChanged listeners already see IsExpanded() as false.
            self->Hide();
            self->SetValue(index);
        });
        SceneObject& label = item.CreateChild("Item Label");
        EnsureRectTransform(label).Stretch();
        auto& t = label.AddComponent<TextLabel>();
        t.raycastTarget = false;
        t.SetText(options[i].text);
        t.SetFontSize(itemFontSize);
        t.SetColor(itemColor);
        t.SetMargins({16, 16, 0, 0});
        t.SetAlignment(HorizontalAlign::Auto, VerticalAlign::Middle);
        t.SetWrap(false);
        t.SetOverflow(TextOverflow::Ellipsis);
    }
    list_ = &list;
}

void Dropdown::Hide() {
    if (auto* l = list_.Get()) Destroy(*l);
    if (auto* b = blocker_.Get()) Destroy(*b);
    // Clearing the Refs makes the dropdown count as closed at once, whenever Destroy takes effect.
    list_ = nullptr;
    blocker_ = nullptr;
}

// Relies on Show making each item a direct child of the list, in option order.
std::vector<Button*> Dropdown::ItemButtons() const {
    std::vector<Button*> out;
    if (auto* l = list_.Get())
        for (std::size_t i = 0; i < l->childCount(); ++i)
            if (auto* b = l->GetChild(i).GetComponent<Button>()) out.push_back(b);
    return out;
}

}  // namespace Quillmoor::Platform::UI
