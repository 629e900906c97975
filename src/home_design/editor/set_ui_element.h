#pragma once
// The editor's marker of one offered spot and its parts.
//   SetUiElement       - the marker at the spot's screen position: a selector and a preview group.
//   SetSelectorElement - the round spot icon; a tap on it picks the spot.
//   PreviewGroup       - a circle with the info box of the spot's screen corner; dropping the
//                        box's icon on the circle picks the spot.
//   SetInfoUi          - one info box: title, price, coin or coupon icon and the draggable icon.
//   DraggableElement   - the draggable icon: follows the pointer, flies back when let go.
// Distances for the drop are in screen pixels between the icon and the circle.

#include <map>
#include <string>

#include "home_design/decor/action_set.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign {

class VfxManager;

class DraggableElement : public Platform::Component,
                         public Platform::UI::IPointerDownHandler,
                         public Platform::UI::IDragHandler,
                         public Platform::UI::IPointerUpHandler {
public:
    Platform::Event<> OnDraggableRelease;
    Platform::Event<> OnDraggableDragging;
    Platform::Ref<Platform::UI::Image> _draggableImage;

    void SetIcon(std::shared_ptr<Platform::UI::UiSprite> icon);
    void OnPointerDown(Platform::UI::PointerEventData& e) override;
    void OnDrag(Platform::UI::PointerEventData& e) override;
    void OnPointerUp(Platform::UI::PointerEventData& e) override;
    // Back to where the press started.
    void ResetPosition();
    bool Dragging() const { return _dragging; }

private:
    Platform::Vector3 _offset;
    Platform::Vector3 _initPos;
    bool _hasInitPos = false;
    bool _dragging = false;
};

class SetInfoUi : public Platform::Component {
public:
    static constexpr float BigStarsDistance = 100;
    static constexpr float DropDistance = 90;

    Platform::Event<> DraggableReleased;
    Platform::Ref<Platform::UI::TextLabel> _infoText, _priceTagText;
    Platform::Ref<Platform::UI::Image> _coinImage, _couponImage;
    Platform::Ref<DraggableElement> Draggable;
    Platform::Ref<Platform::UI::Image> _previewGroupImage;

    void Init(ActionSetData* data, VfxManager* vfx, bool isChallenge);
    // Screen distance between the draggable icon and the circle.
    float DistanceToCircle() const;
    void OnDragging();
    void OnRelease();
    void ResetDraggable();

protected:
    void OnDestroy() override { _connections.DisconnectAll(); }

private:
    Platform::Ref<VfxManager> _vfxManager;
    Platform::ConnectionBag _connections;
};

class PreviewGroup : public Platform::Component {
public:
    Platform::Event<> OnCheckForPreview;
    std::map<std::string, Platform::Ref<SetInfoUi>> InfoTemplates;
    Platform::Ref<Platform::UI::Image> _previewGroupImage;

    void Init(ActionSetData* data, VfxManager* vfx, bool isChallenge);
    // The corner box for a spot's screen position ("TopRight", "BottomRight", "TopLeft", "BottomLeft").
    static const char* CornerFor(int x, int y);
    SetInfoUi* ActiveInfoBox() const { return _activeInfoBox.Get(); }
    // Pops the circle in and lights the box's icon.
    void ActionSelected();
    // Collapses the circle and puts the effects out.
    void ActionReleased();
    void ResetDraggable();

protected:
    void OnDestroy() override;

private:
    Platform::Ref<SetInfoUi> _activeInfoBox;
    Platform::Ref<VfxManager> _vfxManager;
    Platform::Ref<ActionSetData> _data;
    Platform::Tween _tween;
    Platform::Connection _released;
};

class SetSelectorElement : public Platform::Component, public Platform::UI::IPointerClickHandler {
public:
    Platform::Event<> ActionSelected;
    Platform::Ref<Platform::UI::Image> _circleImage;

    void Init(ActionSetData* data);
    void OnPointerClick(Platform::UI::PointerEventData& e) override;
};

class SetUiElement : public Platform::Component {
public:
    Platform::Event<ActionSetData*> SetPreviewConfirmed;
    Platform::Event<SetUiElement*, ActionSetData*> ActionSelected;
    Platform::Ref<PreviewGroup> _previewGroup;
    Platform::Ref<SetSelectorElement> _selector;

    void Init(ActionSetData* data, VfxManager* vfx, bool isChallenge);
    ActionSetData* Data() const { return _data.Get(); }
    void SelectAction();
    // Pop-in after a random 0.3-0.6 s, over 0.1 s (back ease-out); the delay chosen is kept.
    void TweenUpSelectorElement();
    void TweenDownSelectorElement();
    void Release();
    float LastPopInDelay() const { return _lastDelay; }
    bool PopInRunning() const { return _tween.IsActive(); }

    // A marker (the editor's marker template) under `parent`.
    static SetUiElement& Build(Platform::SceneObject& parent);

protected:
    void OnEnable() override { _tween.Kill(); }
    void OnDisable() override { _tween.Kill(); }
    void OnDestroy() override;

private:
    Platform::Ref<ActionSetData> _data;
    Platform::Tween _tween;
    float _lastDelay = 0;
    Platform::ConnectionBag _connections;
};

// The sprite of a spot icon: its authored sprite, or the default icon when it has none.
std::shared_ptr<Platform::UI::UiSprite> EditorIcon(DecorSetIcon icon);

}  // namespace Quillmoor::HomeDesign
