/*
 * Builds and drives the strip of luxury entries, and moves the scene camera between its normal
 * pose and a viewpoint. Init records the candidate sets and LoadItems then creates one entry for
 * each usable set. An entry's click goes through BtnClicked to OnItemBtn, which stores the choice
 * that Ok and Cancel later report. Arrows and swipes both end in DoAlignWidget, which keeps the
 * index in range and slides the row. The camera control keeps one sequence at a time, so a new
 * move kills the one before it.
 */
#include "home_design/luxury/luxury_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/layout.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;
namespace UIk = Quillmoor::Platform::UI;

namespace {
// Does nothing for an unset reference, so an entry that lacks one of its optional parts still
// works.
void Show(const Ref<SceneObject>& o, bool on) {
    if (auto* p = o.Get()) p->SetActive(on);
}
// A pointer movement shorter than this, in the units of the pointer's position, counts as a tap
// and doesn't change the index.
constexpr float kSwipe = 70;
constexpr int kVisible = 3;
}  // namespace

// ---- LuxuryRefItem ----

void LuxuryRefItem::Awake() {
    if (auto* b = _button.Get()) _click = b->onClick.Subscribe([this] { OnBtnClicked(); });
}

// Covers the same seven references that the copy constructor carries over. A reference added there
// needs a line here too.
void LuxuryRefItem::RemapRefs(const RefRemapper& r) {
    r.Remap(_thumbNail);
    r.Remap(_priceBubble);
    r.Remap(_lock);
    r.Remap(_greenCheck);
    r.Remap(_greenBG);
    r.Remap(_priceText);
    r.Remap(_button);
}

void LuxuryRefItem::SetState(const ActionSetState& state, ActionSetData* data, ItemData* item) {
    if (auto* img = _thumbNail.Get(); img && item && item->Thumbnail)
        img->SetSprite(UIk::UiSprite::FromSprite(*item->Thumbnail));
    // An undecorated spot shows the lock and its button is off. Once decorated it can be clicked
    // and shows its price. Once also bought it shows the check, hides the price and can't be
    // clicked again.
    const bool decorated = state.IsPurchased, bought = state.IsLuxuryPurchased;
    Show(_priceBubble, !(decorated && bought));
    if (auto* b = _button.Get()) b->SetInteractable(decorated && !bought);
    Show(_greenCheck, bought);
    Show(_lock, !decorated);
    // Missing data gives a price of 0. The text is kept apart from the label so that PriceText()
    // works without one.
    _priceTextValue = std::to_string(data ? data->LuxuryPrice : 0);
    if (auto* t = _priceText.Get()) t->SetText(_priceTextValue);
    _setData = Ref<ActionSetData>(data);
    _itemData = Ref<ItemData>(item);
}

void LuxuryRefItem::OnBtnClicked() { BtnClicked.Raise(this, _setData.Get(), _itemData.Get()); }

void LuxuryRefItem::SetGreenBg(bool on) {
    _greenBgOn = on;
    Show(_greenBG, on);
}

// ---- LuxuryReferenceView ----

void LuxuryReferenceView::OnEnable() {
    // Clearing first keeps a repeated enable from subscribing twice, which would make one arrow
    // click move two steps.
    _buttons.DisconnectAll();
    if (auto* b = _rightBtn.Get()) _buttons += b->onClick.Subscribe([this] { Right(); });
    if (auto* b = _leftBtn.Get()) _buttons += b->onClick.Subscribe([this] { Left(); });
    if (auto* b = _okBtn.Get()) _buttons += b->onClick.Subscribe([this] { Ok(); });
    if (auto* b = _cancelBtn.Get()) _buttons += b->onClick.Subscribe([this] { Cancel(); });
}

void LuxuryReferenceView::Init(std::vector<ActionSet*> actions) {
    _actions.clear();
    for (auto* a : actions) _actions.emplace_back(a);
    _refItems.clear();
    // Only sets memory aside. It isn't a limit, and the vector grows past ten entries if needed.
    _refItems.reserve(10);
}

// A missing set or one without data counts as having no luxury variant, and an empty list gives
// false.
bool LuxuryReferenceView::_levelHasLuxury() {
    return std::any_of(_actions.begin(), _actions.end(), [](const Ref<ActionSet>& a) {
        auto* set = a.Get();
        return set && set->Data() && set->Data()->HasLuxuryVariant;
    });
}

void LuxuryReferenceView::ClearUi() {
    // The choice is dropped too; otherwise OnItemBtn would ignore a click on the same set after a
    // reload.
    _activeItem = {};
    _entries.DisconnectAll();
    for (auto& item : _refItems)
        if (auto* i = item.Get()) Destroy(i->sceneObject());
    _refItems.clear();
}

void LuxuryReferenceView::LoadItems() {
    ClearUi();
    SceneObject* tmpl = _itemTemplate.Get();
    SceneObject* row = _itemsParent ? &_itemsParent->sceneObject() : &sceneObject();
    for (auto& a : _actions) {
        ActionSet* set = a.Get();
        ActionSetData* data = set ? set->Data() : nullptr;
        if (!data || !data->HasLuxuryVariant || !tmpl) continue;
        // Stays null when no child has index 4; the entry is still made and keeps the template's
        // picture. If several children match, the last one wins.
        ItemData* luxury = nullptr;
        for (auto* d : set->sceneObject().GetComponentsInChildren<ItemData>(true))
            if (d->Index == 4) luxury = d;
        SceneObject& entry = Instantiate(*tmpl, row);
        // Switches the entry on whatever the template's own state was, so the template can stay
        // hidden in the scene.
        entry.SetActive(true);
        auto* item = entry.GetComponent<LuxuryRefItem>();
        // A template without the entry component gives a copy that nobody could fill or click, so
        // it is removed at once.
        if (!item) {
            Destroy(entry);
            continue;
        }
        item->SetState(set->State(), data, luxury);
        _entries += item->BtnClicked.Subscribe([this](LuxuryRefItem* i, ActionSetData* d, ItemData* it) { OnItemBtn(i, d, it); });
        _refItems.emplace_back(item);
    }
    for (auto& item : _refItems)
        if (auto* i = item.Get()) i->SetGreenBg(false);
    // A room without luxury entries shows no green background at all.
    if (!_refItems.empty())
        if (auto* first = _refItems.front().Get()) first->SetGreenBg(true);
    if (auto* rt = _itemsParent.Get()) {
        if (auto* layout = rt->sceneObject().GetComponent<UIk::HorizontalLayoutGroup>()) {
            _leftMargin = layout->padding.left;
            _itemsSpacing = layout->spacing;
        }
    }
}

void LuxuryReferenceView::OnItemBtn(LuxuryRefItem* item, ActionSetData* data, ItemData* itemData) {
    // A second click on the chosen entry raises no event. Null data skips this test and goes on.
    if (data && _activeItem.Get() == data) return;
    for (auto& r : _refItems)
        if (auto* i = r.Get()) i->SetGreenBg(false);
    // Stored before the event, so a handler that asks ActiveItem() sees the new choice.
    _activeItem = Ref<ActionSetData>(data);
    ItemClicked.Raise(data, itemData);
    if (item) item->SetGreenBg(true);
}

// Silent until an entry has been clicked: the green background LoadItems gives the first entry
// doesn't choose it.
void LuxuryReferenceView::Ok() {
    if (auto* d = _activeItem.Get()) OkClicked.Raise(d, 4);
}

void LuxuryReferenceView::Cancel() {
    // Raised before the choice is cleared, so handlers still learn what was cancelled. They
    // receive null if nothing was chosen.
    CancelClicked.Raise(_activeItem.Get());
    _activeItem = {};
}

void LuxuryReferenceView::Left() {
    if (_activeItemIndex > 0) {
        --_activeItemIndex;
        DoAlignWidget();
    }
}

void LuxuryReferenceView::Right() {
    // With 5 entries the limit is 2, where entries 2, 3 and 4 are in view. With three or fewer the
    // limit is at most 0, so the arrow does nothing.
    if (_activeItemIndex < static_cast<int>(_refItems.size()) - kVisible) {
        ++_activeItemIndex;
        DoAlignWidget();
    }
}

void LuxuryReferenceView::DoAlignWidget() {
    const int count = static_cast<int>(_refItems.size());
    const float d = _finalPos - _initPos;
    if (std::fabs(d) >= kSwipe) {
        // A drag from x 300 to 200 gives -100 and moves to the next entry. This test alone would
        // let 5 entries reach index 3 or 4; the clamp below brings that back to 2.
        if (d < 0 && _activeItemIndex < count - 1) ++_activeItemIndex;
        if (d > 0 && _activeItemIndex > 0) --_activeItemIndex;
    }
    // Reset so that a later arrow click, which also comes through here, sees a distance of 0 and
    // doesn't replay the last swipe.
    _initPos = _finalPos = 0;
    // Fewer entries than fit: the row stays at its start.
    _activeItemIndex = std::clamp(_activeItemIndex, 0, std::max(0, count - kVisible));
    if (count == 0) return;
    float width = 0;
    if (auto* entry = _refItems[static_cast<std::size_t>(_activeItemIndex)].Get())
        if (auto* rt = entry->GetComponent<UIk::RectTransform>()) width = rt->size().x;
    // Negative x moves the row left. A margin of 20, a width of 200 and index 2 give -440.
    _rowTarget = {(-_leftMargin - width) * static_cast<float>(_activeItemIndex), 0};
    if (auto* rt = _itemsParent.Get()) {
        UIk::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
        // Without this, quick clicks would leave two tweens pulling the row to different places.
        _rowTween.Kill();
        _rowTween = Tweens::AnchorPos(*rt, _rowTarget, 0.3f);
    }
}

// ---- cameras ----

void LuxCamera::DisableCam() {
    Camera* cam = _thisCam.Get();
    if (!cam) cam = GetComponent<Camera>();
    if (cam) cam->SetEnabled(false);
}

void LuxuryCameraControl::Start() {
    // This pose is where LuxuryOut returns to, so it must be read before ShowLuxury first moves
    // the object.
    _defaultPosition = sceneObject().position();
    _defaultRotation = sceneObject().rotation();
    for (auto* lux : SceneObject::FindObjectsOfType<LuxCamera>(true)) lux->DisableCam();
}

void LuxuryCameraControl::CatchTouches(bool on) {
    if (auto* p = _blackPanel.Get()) p->raycastTarget = on;
}

Tween LuxuryCameraControl::FadeTo(float alpha) {
    if (auto* p = _blackPanel.Get()) return Tweens::Fade(*p, alpha, _fadeTime);
    // Without a panel an empty delay of the same length stands in, so the camera moves and
    // callbacks keep their timing.
    return Tweens::DelayedCall(_fadeTime, [] {});
}

void LuxuryCameraControl::ShowLuxury(SceneObject* target) {
    if (!target) return;
    // A repeat of the current target would only restart the fade. A different target goes on and
    // replaces the running sequence.
    if (_isLuxuryCamActive && _luxCamPos.Get() == target) return;
    _luxCamPos = Ref<SceneObject>(target);
    _isLuxuryCamActive = true;
    ++_fades;
    CatchTouches(true);
    _sequence.Kill();
    // The callbacks run later, when either object may be gone, so they hold references they can
    // test instead of plain pointers.
    Ref<SceneObject> self(&sceneObject());
    Ref<SceneObject> to(target);
    Sequence s = Tweens::NewSequence();
    s.AppendInterval(_initDelay);
    s.Append(FadeTo(1));
    s.AppendCallback([self, to] {
        if (self && to) {
            self->SetPosition(to->position());
            self->SetRotation(to->rotation());
        }
    });
    s.Append(FadeTo(0));
    Ref<LuxuryCameraControl> me(this);
    s.OnComplete([me] {
        if (me) me->CatchTouches(false);
    });
    _sequence = s;
}

void LuxuryCameraControl::LuxuryOut(std::function<void()> callback) {
    // Nothing to leave, so the callback runs before this call returns. In the other case it waits
    // for the fade to finish.
    if (!_isLuxuryCamActive) {
        if (callback) callback();
        return;
    }
    // Cleared at the start of the fade, so a second call during it takes the immediate path above.
    _isLuxuryCamActive = false;
    ++_fades;
    CatchTouches(true);
    _sequence.Kill();
    Ref<SceneObject> self(&sceneObject());
    const Vector3 pos = _defaultPosition;
    const Quaternion rot = _defaultRotation;
    Sequence s = Tweens::NewSequence();
    s.Append(FadeTo(1));
    s.AppendCallback([self, pos, rot] {
        if (self) {
            self->SetPosition(pos);
            self->SetRotation(rot);
        }
    });
    s.Append(FadeTo(0));
    Ref<LuxuryCameraControl> me(this);
    // Touches are released before the completion step, so the caller's callback finds the panel no
    // longer catching them.
    s.AppendCallback([me] {
        if (me) me->CatchTouches(false);
    });
    s.OnComplete([callback] {
        if (callback) callback();
    });
    _sequence = s;
}

}  // namespace Quillmoor::HomeDesign
