/*
 * Fills the variant strip of one decoration spot and turns taps on it into events. SetView::Init
 * puts the spot's items into ItemView slots, and the next Update places the highlight, since slot
 * sizes may not be settled before then. A tap goes from the slot's button through ItemView::Click
 * to SetView::SelectItem, which moves the highlight and raises OnItemSelected. OK and Cancel pass
 * the current spot on, OK with the selected index. Build makes the scene objects and fills in the
 * references that SetUp later subscribes to.
 */
#include "home_design/editor/set_view.h"

#include "core/startup/startup_art.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;
using Controllers::StartupArt;

namespace {
// Besides the number of slots built, this is the entry count from which Init leaves out the index
// 0 entry.
constexpr int kSlots = 4;
constexpr float kSlotSize = 130;
// Three slots shown between the cancel and OK buttons (96 wide at ±280), with a gap on each side.
constexpr float kSlotStep = 148;
}  // namespace

// ---- ItemView ----

void ItemView::Init(ItemData* data) {
    // Init runs again for every new spot and for Clear, so the button is subscribed to just once;
    // a second subscription would raise OnClicked twice per tap.
    if (!_click.Connected())
        if (auto* b = _button.Get()) _click = b->onClick.Subscribe([this] { Click(); });
    _data = Ref<ItemData>(data);
    auto* img = _thumbnail.Get();
    if (!img) return;
    if (data && data->Thumbnail) {
        img->SetSprite(UI::UiSprite::FromSprite(*data->Thumbnail));
        img->SetColor(Color::White());
    } else {
        // With no thumbnail the image turns fully transparent, so an empty slot shows its
        // background alone.
        img->SetSprite(nullptr);
        img->SetColor(Color(1, 1, 1, 0));
    }
}

// The click subscription stays in place; a tap on a cleared slot finds no item in Click and raises
// nothing.
void ItemView::Clear() {
    Init(nullptr);
}

void ItemView::Click() {
    if (auto* d = _data.Get()) OnClicked.Raise(d);
}

// ---- SetView ----

void SetView::SetUp() {
    // Both Start and Init come here, in either order, and the flag keeps the subscriptions single.
    // Slots and buttons must be assigned before the first call, because later calls skip them.
    if (_initialized) return;
    _initialized = true;
    for (auto& item : _items)
        if (auto* v = item.Get())
            _connections += v->OnClicked.Subscribe([this](ItemData* d) { SelectItem(d); });
    if (auto* ok = _okButton.Get()) _connections += ok->onClick.Subscribe([this] { OkClicked(); });
    if (auto* cancel = _cancelButton.Get())
        _connections += cancel->onClick.Subscribe([this] { CancelClicked(); });
    // The width is taken once, before Update can stretch the strip, and serves as the base for
    // both stretching and restoring.
    if (auto* rt = GetComponent<UI::RectTransform>()) _initialWidths = rt->sizeDelta().x;
}

void SetView::OnDestroy() {
    _connections.DisconnectAll();
}

// Fills the slots by position in ItemsData. With four or more entries the index 0 entry is left
// out and the others move down one slot: indexes 0, 1, 2, 3 put 1, 2 and 3 into slots 0, 1 and 2.
// With fewer entries nothing is left out or moved. Without data the slots stay empty.
void SetView::Init(ActionSetData* data, const ActionSetState* state) {
    SetUp();
    _data = Ref<ActionSetData>(data);
    _selectedIndex = state ? state->AppliedIndex : 1;
    // Slots are emptied first, so a spot with fewer items doesn't keep thumbnails of the one shown
    // before.
    for (auto& slot : _items)
        if (auto* v = slot.Get()) v->Clear();
    if (data) {
        const auto& entries = data->ItemsData;
        const bool many = entries.size() >= static_cast<std::size_t>(kSlots);
        bool hasZero = false;
        for (auto& e : entries)
            if (e && e->Index == 0) hasZero = true;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ItemData* item = entries[i].Get();
            if (!item) continue;
            std::size_t slot = i;
            if (many) {
                if (item->Index == 0) continue;
                // The shift by one counts on the index 0 entry standing first in the list.
                if (hasZero) {
                    if (i == 0) continue;
                    slot = i - 1;
                }
            }
            if (slot < _items.size())
                if (auto* v = _items[slot].Get()) v->Init(item);
        }
    }
    if (auto* lux = _luxuryPrice.Get()) lux->SetActive(false);
    // Undoes a stretch made by Update while an earlier spot was shown.
    if (auto* rt = GetComponent<UI::RectTransform>(); rt && _initialWidths > 0)
        rt->SetSizeDelta({_initialWidths, rt->sizeDelta().y});
    // The fourth slot is hidden, then the highlight waits a frame for the layout.
    if (_items.size() > 3)
        if (auto* v = _items[3].Get()) v->sceneObject().SetActive(false);
    _highlightPending = true;
}

void SetView::Update() {
    if (_highlightPending) {
        _highlightPending = false;
        TweenHighLight(_selectedIndex);
    }
    // The A key widens the strip to 4/3 of its initial width, 680 to about 907. The base is the
    // stored width, so pressing again doesn't widen it further.
    if (Input::GetKeyDown(KeyCode::A) && _initialWidths > 0)
        if (auto* rt = GetComponent<UI::RectTransform>())
            rt->SetSizeDelta({_initialWidths * 4 / 3, rt->sizeDelta().y});
}

// Puts the highlight on its slot at once, without animation. Variant indexes count from 1 and
// slots from 0, so index 2 means slot 1; index 0 or one past the last slot leaves the highlight
// where it was.
void SetView::TweenHighLight(int index) {
    auto* hl = _selectHighLight.Get();
    const int slot = index - 1;
    if (!hl || slot < 0 || slot >= static_cast<int>(_items.size())) return;
    auto* view = _items[slot].Get();
    if (!view) return;
    auto* slotRect = view->GetComponent<UI::RectTransform>();
    auto* hlRect = hl->GetComponent<UI::RectTransform>();
    if (!slotRect || !hlRect) return;
    // The layout is applied first so that the slot's size and position below are current.
    if (auto* panel = _itemsPanel.Get()) panel->ApplyTree();
    Vector2 size = slotRect->size();
    // A size below 1 means the rectangle has no usable layout result yet, so the authored size
    // stands in.
    if (size.x < 1 || size.y < 1) size = slotRect->sizeDelta();
    hlRect->SetSizeDelta({size.x + 10, size.y + 10});
    hlRect->SetAnchoredPosition({view->sceneObject().localPosition().x, hlRect->anchoredPosition().y});
}

void SetView::SelectItem(ItemData* item) {
    if (!item) return;
    // The item's own index is kept, not its slot number; OkClicked later reports this value.
    _selectedIndex = item->Index;
    TweenHighLight(_selectedIndex);
    OnItemSelected.Raise(_data.Get(), item);
}

void SetView::OkClicked() {
    OnOkButtonClicked.Raise(_data.Get(), _selectedIndex);
}
void SetView::CancelClicked() {
    OnCancelButtonClicked.Raise(_data.Get());
}

SetView& SetView::Build(SceneObject& parent, const char* name) {
    SceneObject& o = parent.CreateChild(name);
    auto& rt = UI::EnsureRectTransform(o);
    rt.SetSizeDelta({680, 200});
    StartupArt::Picture(rt, "art/home_editor/strip.svg", 680, 200, {40, 40, 40, 40});
    auto& view = o.AddComponent<SetView>();
    auto& panelRt = UI::EnsureRectTransform(o.CreateChild("Items"));
    panelRt.SetSizeDelta({680, 200});
    view._itemsPanel = &panelRt;
    auto& hlRt = UI::EnsureRectTransform(panelRt.sceneObject().CreateChild("HighLight"));
    hlRt.SetSizeDelta({kSlotSize + 10, kSlotSize + 10});
    view._selectHighLight = &StartupArt::Picture(hlRt, "art/home_editor/strip_highlight.svg", 140, 140);
    for (int i = 0; i < kSlots; ++i) {
        SceneObject& s = panelRt.sceneObject().CreateChild("Slot" + std::to_string(i));
        auto& srt = UI::EnsureRectTransform(s);
        srt.SetSizeDelta({kSlotSize, kSlotSize});
        // Slots sit at -148, 0, 148 and 296, so the first three are centred. The third ends at 213
        // and the OK button begins at 232; the fourth would overlap that button, but Init hides
        // it.
        srt.SetAnchoredPosition({(i - 1) * kSlotStep, 0});
        auto& back = StartupArt::Picture(srt, "art/home_editor/strip_slot.svg", 130, 130);
        // The background receives the taps, while the thumbnail above it is no raycast target and
        // so doesn't intercept them.
        back.raycastTarget = true;
        auto& item = s.AddComponent<ItemView>();
        item._button = &s.AddComponent<UI::Button>();
        auto& thumbRt = UI::EnsureRectTransform(s.CreateChild("Thumbnail"));
        thumbRt.SetSizeDelta({kSlotSize - 16, kSlotSize - 16});
        auto& thumb = thumbRt.sceneObject().AddComponent<UI::Image>();
        thumb.raycastTarget = false;
        thumb.SetPreserveAspect(true);
        item._thumbnail = &thumb;
        view._items.emplace_back(&item);
    }
    auto button = [&](const char* n, const char* art, float x) -> UI::Button& {
        auto& brt = UI::EnsureRectTransform(o.CreateChild(n));
        brt.SetSizeDelta({96, 96});
        brt.SetAnchoredPosition({x, 0});
        auto& img = StartupArt::Picture(brt, art, 96, 96);
        img.raycastTarget = true;
        return brt.sceneObject().AddComponent<UI::Button>();
    };
    view._okButton = &button("Ok", "art/home_editor/btn_ok.svg", 280);
    view._cancelButton = &button("Cancel", "art/home_editor/btn_cancel.svg", -280);
    SceneObject& lux = o.CreateChild("LuxuryPrice");
    UI::EnsureRectTransform(lux);
    view._luxuryPriceText = &StartupArt::Label(lux, "Text", "", 28, Color::White());
    view._luxuryPrice = &lux;
    lux.SetActive(false);
    return view;
}

}  // namespace Quillmoor::HomeDesign
