/*
 * Builds and drives one marker: a round selector to tap, and a preview circle with four info
 * boxes, one of which is shown for the spot's part of the screen. A tap climbs from the selector
 * through SetUiElement to whoever subscribed, while dropping the icon on the circle climbs from
 * DraggableElement through SetInfoUi and PreviewGroup and ends as SetPreviewConfirmed. Build
 * creates and wires the objects at scale zero, Init then fills them with data and connects the
 * events, and tweens make them visible. Handlers can end in the marker's destruction, so each
 * level tidies up before it raises its event.
 */
#include "home_design/editor/set_ui_element.h"

#include "core/startup/startup_art.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/random/seeded_random.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;
using Controllers::StartupArt;

namespace {

Vector2 ScreenPos(const Component& c) {
    auto* rt = c.GetComponent<UI::RectTransform>();
    const Vector3 world = c.sceneObject().position();
    // Without a RectTransform the world x and y are taken as screen coordinates as they are.
    return rt ? rt->WorldToScreen(world) : Vector2{world.x, world.y};
}

SeededRandom& PopInRandom() {
    // One generator serves all markers, and its fixed seed gives the same series of delays in each
    // run.
    static SeededRandom random(20240);
    return random;
}

}  // namespace

std::shared_ptr<UI::UiSprite> EditorIcon(DecorSetIcon icon) {
    auto it = HomeEditorCanvas::Icons().find(std::string(NameOf(icon)));
    // Covers both a name that is not in the map and one stored with an empty sprite.
    if (it != HomeEditorCanvas::Icons().end() && it->second) return it->second;
    return HomeEditorCanvas::DefaultIcon();
}

// ---- DraggableElement ----

void DraggableElement::SetIcon(std::shared_ptr<UI::UiSprite> icon) {
    if (auto* img = _draggableImage.Get()) img->SetSprite(std::move(icon));
}

void DraggableElement::OnPointerDown(UI::PointerEventData& e) {
    const Vector3 pos = sceneObject().position();
    // Keeps the grip point, so the icon does not jump to the pointer. With the icon at x 100 and
    // the press at 110 the offset is -10, and moving the pointer to 150 puts the icon at 140.
    _offset = {pos.x - e.position.x, pos.y - e.position.y, 0};
    // The home position is taken on the first press only, so a later press on a displaced icon
    // cannot overwrite it. It is local, so it stays right when the marker itself moves.
    if (!_hasInitPos) {
        _initPos = sceneObject().localPosition();
        _hasInitPos = true;
    }
    _dragging = true;
}

void DraggableElement::OnDrag(UI::PointerEventData& e) {
    if (!_dragging) return;
    const Vector3 pos = sceneObject().position();
    // Moved before the event is raised, because listeners measure the distance from the new
    // position.
    sceneObject().SetPosition({e.position.x + _offset.x, e.position.y + _offset.y, pos.z});
    OnDraggableDragging.Raise();
}

void DraggableElement::OnPointerUp(UI::PointerEventData&) {
    if (!_dragging) return;
    _dragging = false;
    OnDraggableRelease.Raise();
}

void DraggableElement::ResetPosition() {
    if (_hasInitPos) sceneObject().SetLocalPosition(_initPos);
    // Also ends a drag in progress: further moves are ignored until the next press.
    _dragging = false;
}

// ---- SetInfoUi ----

void SetInfoUi::Init(ActionSetData* data, VfxManager* vfx, bool isChallenge) {
    _vfxManager = Ref<VfxManager>(vfx);
    if (!data) return;
    if (auto* t = _infoText.Get()) t->SetText(data->ShowTitle);
    if (auto* t = _priceTagText.Get()) t->SetText(std::to_string(data->Price));
    // The two currency icons share one place, and exactly one of them is shown.
    if (auto* c = _coinImage.Get()) c->sceneObject().SetActive(!isChallenge);
    if (auto* c = _couponImage.Get()) c->sceneObject().SetActive(isChallenge);
    // Init may run again for the same box; without this each drag step would be handled twice.
    _connections.DisconnectAll();
    if (auto* d = Draggable.Get()) {
        d->SetIcon(EditorIcon(data->Icon));
        _connections += d->OnDraggableDragging.Subscribe([this] { OnDragging(); });
        _connections += d->OnDraggableRelease.Subscribe([this] { OnRelease(); });
    }
}

float SetInfoUi::DistanceToCircle() const {
    auto* d = Draggable.Get();
    auto* circle = _previewGroupImage.Get();
    // A missing part counts as very far away, so it can neither light the big stars nor pass as a
    // drop.
    if (!d || !circle) return 1e9f;
    const Vector2 a = ScreenPos(*d), b = ScreenPos(*circle);
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

void SetInfoUi::OnDragging() {
    auto* vfx = _vfxManager.Get();
    auto* d = Draggable.Get();
    if (!vfx || !d) return;
    for (auto t : {ParticlesType::UiSmallStars, ParticlesType::UiExpandingRing, ParticlesType::UiLight})
        vfx->MoveParticle(t, &d->sceneObject());
    // Tested on each drag step, so the stars on the circle come and go as the icon crosses
    // BigStarsDistance.
    if (DistanceToCircle() < BigStarsDistance) {
        if (auto* circle = _previewGroupImage.Get())
            vfx->PlayParticle(ParticlesType::UiBigStars, &circle->sceneObject());
    } else {
        vfx->StopParticle(ParticlesType::UiBigStars);
    }
}

void SetInfoUi::OnRelease() {
    // Measured first, since ResetDraggable moves the icon home and would change the distance.
    const bool dropped = DistanceToCircle() < DropDistance;
    // Back first: the drop may destroy the marker.
    ResetDraggable();
    if (dropped) DraggableReleased.Raise();
}

void SetInfoUi::ResetDraggable() {
    auto* d = Draggable.Get();
    if (d) d->ResetPosition();
    auto* vfx = _vfxManager.Get();
    if (!vfx) return;
    vfx->StopParticle(ParticlesType::UiBigStars);
    // The effects followed the icon during the drag and have to be brought back to its resting
    // place too.
    if (d)
        for (auto t : {ParticlesType::UiSmallStars, ParticlesType::UiExpandingRing, ParticlesType::UiLight})
            vfx->MoveParticle(t, &d->sceneObject());
}

// ---- PreviewGroup ----

const char* PreviewGroup::CornerFor(int x, int y) {
    // Names the quarter of the screen the spot lies in, with 50 counting as right and top: (50,
    // 49) gives BottomRight, (49, 50) gives TopLeft.
    if (x >= 50) return y >= 50 ? "TopRight" : "BottomRight";
    return y >= 50 ? "TopLeft" : "BottomLeft";
}

void PreviewGroup::Init(ActionSetData* data, VfxManager* vfx, bool isChallenge) {
    _vfxManager = Ref<VfxManager>(vfx);
    _data = Ref<ActionSetData>(data);
    // Collected once and keyed by object name, so the names of the box objects must match the
    // strings CornerFor returns.
    if (InfoTemplates.empty())
        for (auto* box : sceneObject().GetComponentsInChildren<SetInfoUi>(false))
            InfoTemplates[box->sceneObject().name()] = Ref<SetInfoUi>(box);
    // All boxes are hidden and the old subscription is cut before one is chosen, so a repeated
    // Init for another corner leaves no second box open or listening.
    for (auto& [name, box] : InfoTemplates)
        if (auto* b = box.Get()) b->sceneObject().SetActive(false);
    _released.Disconnect();
    _activeInfoBox = {};
    if (!data) return;
    auto it = InfoTemplates.find(CornerFor(data->XScreenPosition, data->YScreenPosition));
    // With no box for this corner the group stays without an active one, and the methods that use
    // it test for that.
    if (it == InfoTemplates.end() || !it->second) return;
    SetInfoUi* box = it->second.Get();
    box->sceneObject().SetActive(true);
    _activeInfoBox = it->second;
    _released = box->DraggableReleased.Subscribe([this] { OnCheckForPreview.Raise(); });
    box->Init(data, vfx, isChallenge);
}

void PreviewGroup::ActionSelected() {
    // Stops a collapse that is still running, which would otherwise pull the scale the other way.
    _tween.Kill();
    _tween = Tweens::Scale(sceneObject(), 1.0f, 0.2f);
    _tween.SetEase(Ease::OutBack);
    Ref<PreviewGroup> self(this);
    // The effects wait until the group has its full size, so they start where the icon comes to
    // rest. The reference covers a group destroyed during the tween.
    _tween.OnComplete([self] {
        auto* g = self.Get();
        if (!g) return;
        auto* vfx = g->_vfxManager.Get();
        auto* box = g->_activeInfoBox.Get();
        if (!vfx || !box || !box->Draggable) return;
        for (auto t : {ParticlesType::UiSmallStars, ParticlesType::UiExpandingRing, ParticlesType::UiLight})
            vfx->PlayParticle(t, &box->Draggable->sceneObject());
    });
}

void PreviewGroup::ActionReleased() {
    // The effects stop at once, ahead of the shrinking, and do so even when there is no circle
    // image.
    if (auto* vfx = _vfxManager.Get())
        for (auto t : {ParticlesType::UiSmallStars, ParticlesType::UiExpandingRing, ParticlesType::UiLight})
            vfx->StopParticle(t);
    if (!_previewGroupImage) return;
    _tween.Kill();
    _tween = Tweens::Scale(sceneObject(), 0.0f, 0.1f);
    _tween.SetEase(Ease::InQuad);
}

void PreviewGroup::ResetDraggable() {
    if (auto* box = _activeInfoBox.Get()) box->ResetDraggable();
}

void PreviewGroup::OnDestroy() {
    _tween.Kill();
    _released.Disconnect();
}

// ---- SetSelectorElement ----

void SetSelectorElement::Init(ActionSetData* data) {
    auto* img = _circleImage.Get();
    if (!img || !data) return;
    img->SetSprite(EditorIcon(data->Icon));
}

void SetSelectorElement::OnPointerClick(UI::PointerEventData&) {
    // SetUiElement::Init subscribes to this and passes it on together with the marker and its
    // data.
    ActionSelected.Raise();
}

// ---- SetUiElement ----

void SetUiElement::Init(ActionSetData* data, VfxManager* vfx, bool isChallenge) {
    _data = Ref<ActionSetData>(data);
    _connections.DisconnectAll();
    // Build has already set both parts; the search serves a marker that was put together in
    // another way.
    if (!_previewGroup)
        _previewGroup = Ref<PreviewGroup>(sceneObject().GetComponentInChildren<PreviewGroup>(true));
    if (!_selector)
        _selector = Ref<SetSelectorElement>(sceneObject().GetComponentInChildren<SetSelectorElement>(true));
    Ref<SetUiElement> self(this);
    if (auto* g = _previewGroup.Get()) {
        g->Init(data, vfx, isChallenge);
        _connections += g->OnCheckForPreview.Subscribe([self] {
            auto* m = self.Get();
            if (!m) return;
            // The group collapses before the event, because the editor may destroy this marker
            // while handling it.
            if (auto* group = m->_previewGroup.Get()) group->ActionReleased();
            m->SetPreviewConfirmed.Raise(m->_data.Get());
        });
    }
    if (auto* s = _selector.Get()) {
        s->Init(data);
        _connections += s->ActionSelected.Subscribe([self] {
            if (auto* m = self.Get()) m->SelectAction();
        });
    }
}

void SetUiElement::SelectAction() {
    ActionSelected.Raise(this, _data.Get());
}

void SetUiElement::TweenUpSelectorElement() {
    auto* s = _selector.Get();
    if (!s) return;
    _tween.Kill();
    // Each marker waits its own 0.3 to 0.6 seconds, so they pop up one after another. A delay of
    // 0.45 has the selector at full size after 0.55 seconds.
    _lastDelay = PopInRandom().NextFloat(0.3f, 0.6f);
    _tween = Tweens::Scale(s->sceneObject(), 1.0f, 0.1f);
    _tween.SetEase(Ease::OutBack).SetDelay(_lastDelay);
}

void SetUiElement::TweenDownSelectorElement() {
    // A pop-in still waiting for its delay must be stopped, or the selector would grow back after
    // being hidden.
    _tween.Kill();
    if (auto* g = _previewGroup.Get()) {
        g->ActionReleased();
        // Hides the group at once instead of waiting for the short shrink that ActionReleased
        // starts; that tween also ends at zero.
        g->sceneObject().SetLocalScale({0, 0, 0});
    }
    if (auto* s = _selector.Get()) s->sceneObject().SetLocalScale({0, 0, 0});
}

void SetUiElement::Release() {
    if (auto* g = _previewGroup.Get()) g->ActionReleased();
}

void SetUiElement::OnDestroy() {
    // The tween and the subscriptions must not outlive the objects they act on.
    _tween.Kill();
    _connections.DisconnectAll();
}

SetUiElement& SetUiElement::Build(SceneObject& parent) {
    SceneObject& o = parent.CreateChild("SetUiElement");
    auto& rt = UI::EnsureRectTransform(o);
    // The marker has no size of its own: its anchor is the spot, and the parts around it bring
    // their own sizes.
    rt.SetSizeDelta({0, 0});
    auto& marker = o.AddComponent<SetUiElement>();

    // The preview circle with its four corner boxes.
    SceneObject& groupObj = o.CreateChild("PreviewGroup");
    auto& grt = UI::EnsureRectTransform(groupObj);
    grt.SetSizeDelta({150, 150});
    auto& circle = StartupArt::Picture(grt, "art/home_editor/preview_circle.svg", 150, 150);
    auto& group = groupObj.AddComponent<PreviewGroup>();
    // The group and all four boxes share this circle; it is the target the boxes measure a drop
    // against.
    group._previewGroupImage = &circle;
    struct Corner {
        const char* name;
        float sx, sy;
    };
    // The signs push each box towards the middle of the screen. TopRight has -1, -1 and lands at
    // (-190, -110), left of and below the circle, where a spot near the top right corner has room.
    for (const Corner& c : {Corner{"TopRight", -1, -1}, Corner{"BottomRight", -1, 1},
                            Corner{"TopLeft", 1, -1}, Corner{"BottomLeft", 1, 1}}) {
        SceneObject& boxObj = groupObj.CreateChild(c.name);
        auto& brt = UI::EnsureRectTransform(boxObj);
        brt.SetSizeDelta({260, 150});
        brt.SetAnchoredPosition({c.sx * 190, c.sy * 110});
        StartupArt::Picture(brt, "art/home_editor/info_box.svg", 260, 150, {30, 30, 30, 30});
        auto& box = boxObj.AddComponent<SetInfoUi>();
        box._previewGroupImage = &circle;
        box._infoText = &StartupArt::Label(boxObj, "Title", "", 30, Color::FromRGBA8(0x4A, 0x2C, 0x5E));
        if (auto* trt = box._infoText->GetComponent<UI::RectTransform>()) {
            // The title fills the upper half of the box, with 12 units free at the sides and 8 at
            // the top; the price takes the left 60 percent of the lower half.
            trt->SetAnchors({0, 0.5f}, {1, 1});
            trt->SetOffsetMin({12, 0});
            trt->SetOffsetMax({-12, -8});
        }
        SceneObject& priceObj = boxObj.CreateChild("Price");
        auto& prt = UI::EnsureRectTransform(priceObj);
        prt.SetAnchors({0, 0}, {0.6f, 0.5f});
        prt.SetOffsetMin({12, 8});
        prt.SetOffsetMax({0, 0});
        box._priceTagText = &StartupArt::Label(priceObj, "Text", "", 30, Color::FromRGBA8(0x4A, 0x2C, 0x5E));
        // Coin and coupon get the same anchor and size, as SetInfoUi::Init shows one and hides the
        // other.
        auto icon = [&](const char* n, const char* art) -> UI::Image& {
            auto& irt = UI::EnsureRectTransform(boxObj.CreateChild(n));
            irt.SetAnchors({0.6f, 0.25f}, {0.6f, 0.25f});
            irt.SetSizeDelta({44, 44});
            return StartupArt::Picture(irt, art, 44, 44);
        };
        box._coinImage = &icon("Coin", "art/ui/icon_coin.svg");
        box._couponImage = &icon("Coupon", "art/ui/icon_coupon.svg");
        SceneObject& dragObj = boxObj.CreateChild("Draggable");
        auto& drt = UI::EnsureRectTransform(dragObj);
        drt.SetAnchors({0.85f, 0.3f}, {0.85f, 0.3f});
        drt.SetSizeDelta({72, 72});
        auto& dragImg = dragObj.AddComponent<UI::Image>();
        dragImg.SetPreserveAspect(true);
        auto& drag = dragObj.AddComponent<DraggableElement>();
        drag._draggableImage = &dragImg;
        box.Draggable = &drag;
    }
    // Starts collapsed; PreviewGroup::ActionSelected scales it up to 1.
    groupObj.SetLocalScale({0, 0, 0});
    marker._previewGroup = &group;

    // The round selector above the group.
    SceneObject& selObj = o.CreateChild("Selector");
    auto& srt = UI::EnsureRectTransform(selObj);
    srt.SetSizeDelta({110, 110});
    // The circle takes the touch and the icon on top of it does not, so a tap hits the object that
    // carries SetSelectorElement.
    StartupArt::Picture(srt, "art/home_editor/selector_circle.svg", 110, 110).raycastTarget = true;
    auto& irt = UI::EnsureRectTransform(selObj.CreateChild("Icon"));
    irt.SetSizeDelta({72, 72});
    auto& iconImg = irt.sceneObject().AddComponent<UI::Image>();
    iconImg.raycastTarget = false;
    iconImg.SetPreserveAspect(true);
    auto& selector = selObj.AddComponent<SetSelectorElement>();
    selector._circleImage = &iconImg;
    // Stays at zero until TweenUpSelectorElement, so a marker that is only built shows nothing.
    selObj.SetLocalScale({0, 0, 0});
    marker._selector = &selector;
    return marker;
}

}  // namespace Quillmoor::HomeDesign
