/*
 * Declares the strip, its entries and the camera pieces, which are linked by events and scene
 * references and not by ownership. An entry reports clicks with its set and item; the view turns
 * them into a choice and raises its own events for whoever opened it. The camera control doesn't
 * know the strip: a caller passes it a target object and later asks it to leave. References to
 * buttons, panels and templates must be wired before use, though the code skips missing ones.
 */
#pragma once
// The luxury variants of a room's spots (ItemData index 4): LuxuryReferenceView, a strip of
// entries three at a time with swipes and arrows; LuxuryRefItem, one entry; LuxCamera, a
// viewpoint's camera; LuxuryCameraControl, which moves the scene camera to a viewpoint and back
// behind a black fade. Nothing in the game opens the view or moves the camera; a room's start-up
// switches every viewpoint camera off.

#include <functional>
#include <vector>

#include "home_design/decor/action_set.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {
class Camera;
}

namespace Quillmoor::HomeDesign {

class LuxuryRefItem : public Platform::Component {
public:
    LuxuryRefItem() = default;
    // Copies only the wired parts. Subscribers, the click connection, the shown data and the price
    // text start fresh, so an entry made from the template doesn't report to the template's
    // listeners.
    LuxuryRefItem(const LuxuryRefItem& o)
        : Component(o), _thumbNail(o._thumbNail), _priceBubble(o._priceBubble), _lock(o._lock),
          _greenCheck(o._greenCheck), _greenBG(o._greenBG), _priceText(o._priceText), _button(o._button) {}

    Platform::Event<LuxuryRefItem*, ActionSetData*, ItemData*> BtnClicked;

    Platform::Ref<Platform::UI::Image> _thumbNail;
    Platform::Ref<Platform::SceneObject> _priceBubble, _lock, _greenCheck, _greenBG;
    Platform::Ref<Platform::UI::TextLabel> _priceText;
    Platform::Ref<Platform::UI::Button> _button;

    void SetState(const ActionSetState& state, ActionSetData* data, ItemData* item);
    // Virtual so that a derived entry can react to the click in its own way. Such an override has
    // to raise BtnClicked itself if the view should still hear of it.
    virtual void OnBtnClicked();
    void SetGreenBg(bool on);
    bool GreenBg() const { return _greenBgOn; }
    // Null until SetState has been given data.
    ActionSetData* SetData() const { return _setData.Get(); }
    const std::string& PriceText() const { return _priceTextValue; }

    void RemapRefs(const Platform::RefRemapper& remapper) override;

protected:
    void Awake() override;
    void OnDestroy() override { _click.Disconnect(); }

private:
    Platform::Ref<ActionSetData> _setData;
    Platform::Ref<ItemData> _itemData;
    Platform::Connection _click;
    std::string _priceTextValue;
    // Follows the last SetGreenBg call even when there is no background object to show.
    bool _greenBgOn = false;
};

class LuxuryReferenceView : public Platform::Component,
                            public Platform::UI::IPointerDownHandler,
                            public Platform::UI::IPointerUpHandler,
                            public Platform::UI::IDragHandler {
public:
    LuxuryReferenceView() = default;
    // Copies none of the view's own members: references, events and lists all start at their
    // defaults, so the copy needs its own wiring and Init.
    LuxuryReferenceView(const LuxuryReferenceView& o) : Component(o) {}

    Platform::Event<ActionSetData*, ItemData*> ItemClicked;
    // The number is the index of the chosen variant, which Ok passes as 4.
    Platform::Event<ActionSetData*, int> OkClicked;
    // The argument is null when the user cancels without having chosen an entry.
    Platform::Event<ActionSetData*> CancelClicked;

    Platform::Ref<Platform::UI::RectTransform> _root, _itemsParent;
    Platform::Ref<Platform::SceneObject> _itemTemplate;
    Platform::Ref<Platform::UI::Button> _rightBtn, _leftBtn, _okBtn, _cancelBtn;

    void Init(std::vector<ActionSet*> actions);
    bool _levelHasLuxury();
    void LoadItems();
    void ClearUi();
    void Right();
    void Left();
    void Ok();
    void Cancel();
    void DraggingStarted(float x) { _initPos = x; }
    // Each release realigns the row, even after a tap. Only the start and end positions count, not
    // the path between them.
    void DraggingStopped(float x) {
        _finalPos = x;
        DoAlignWidget();
    }
    void OnPointerDown(Platform::UI::PointerEventData& e) override { DraggingStarted(e.position.x); }
    void OnPointerUp(Platform::UI::PointerEventData& e) override { DraggingStopped(e.position.x); }
    // Empty because the swipe is judged on release; the row doesn't follow the finger. The
    // interface still requires the method.
    void OnDrag(Platform::UI::PointerEventData&) override {}

    int ActiveItemIndex() const { return _activeItemIndex; }
    const std::vector<Platform::Ref<LuxuryRefItem>>& RefItems() const { return _refItems; }
    ActionSetData* ActiveItem() const { return _activeItem.Get(); }
    // The row's position the last alignment moves to.
    Platform::Vector2 TargetRowPosition() const { return _rowTarget; }

protected:
    void OnEnable() override;
    // Drops the arrows and the OK and cancel buttons only. Clicks on entries stay connected until
    // ClearUi or OnDestroy.
    void OnDisable() override { _buttons.DisconnectAll(); }
    void OnDestroy() override { _entries.DisconnectAll(); }

private:
    void DoAlignWidget();
    void OnItemBtn(LuxuryRefItem* item, ActionSetData* data, ItemData* itemData);

    std::vector<Platform::Ref<ActionSet>> _actions;
    std::vector<Platform::Ref<LuxuryRefItem>> _refItems;
    // Index of the first entry in view, not of the chosen one. After an alignment it lies between
    // 0 and the larger of 0 and the entry count minus 3. LoadItems doesn't reset it; the next
    // alignment brings it into range.
    int _activeItemIndex = 0;
    // Both are 0 between gestures, which is how an alignment started by an arrow measures no
    // swipe.
    float _initPos = 0, _finalPos = 0;
    float _leftMargin = 0, _itemsSpacing = 0;
    Platform::Ref<ActionSetData> _activeItem;
    Platform::ConnectionBag _buttons;
    Platform::ConnectionBag _entries;  // the entries' clicks, dropped with them
    Platform::Vector2 _rowTarget{};
    Platform::Tween _rowTween;
};

class LuxCamera : public Platform::Component {
public:
    // May stay unset: DisableCam then looks for a camera on its own object.
    Platform::Ref<Platform::Camera> _thisCam;
    void DisableCam();
};

class LuxuryCameraControl : public Platform::Component {
public:
    LuxuryCameraControl() = default;
    // Only the settings are copied. The stored pose, the active flag and the running sequence are
    // not, so a copy records its own pose in Start.
    LuxuryCameraControl(const LuxuryCameraControl& o)
        : Component(o), _blackPanel(o._blackPanel), _fadeTime(o._fadeTime), _initDelay(o._initDelay),
          _stayTime(o._stayTime) {}

    Platform::Ref<Platform::UI::Image> _blackPanel;
    // Length of one fade in seconds, used twice per move. With these defaults a show takes 0.2 +
    // 0.5 + 0.5 = 1.2 seconds and jumps at 0.7, while the panel is black; leaving takes 1 second
    // with no initial delay.
    float _fadeTime = 0.5f;
    float _initDelay = 0.2f;
    float _stayTime = 1;

    void ShowLuxury(Platform::SceneObject* target);
    // An empty callback is allowed.
    void LuxuryOut(std::function<void()> callback);
    // Turns true when a show begins and false when a leave begins, so it doesn't tell whether a
    // fade is still running.
    bool IsLuxuryCamActive() const { return _isLuxuryCamActive; }
    // Fades started so far (each show or leave that runs counts one).
    int FadeCount() const { return _fades; }
    Platform::Vector3 DefaultPosition() const { return _defaultPosition; }

protected:
    void Start() override;

private:
    void CatchTouches(bool on);
    Platform::Tween FadeTo(float alpha);

    Platform::Vector3 _defaultPosition{};
    Platform::Quaternion _defaultRotation{};
    // Not cleared on leaving. ShowLuxury therefore tests the active flag along with it; on its
    // own, this would block a return to the same viewpoint.
    Platform::Ref<Platform::SceneObject> _luxCamPos;
    bool _isLuxuryCamActive = false;
    int _fades = 0;
    Platform::Tween _sequence;
};

}  // namespace Quillmoor::HomeDesign
