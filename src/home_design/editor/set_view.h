#pragma once
// The decoration editor's variant strip: up to three thumbnails (slots for variants 1 to 3; the
// fourth slot, for a luxury variant, stays hidden), a highlight on the chosen one, OK and Cancel.
//   ItemView - one thumbnail slot; reports its item when tapped.
//   SetView  - Init fills the slots from a spot's items and, a frame later (layout), puts the
//              highlight on the selected variant; a tap selects, OK and Cancel report.

#include <vector>

#include "home_design/decor/action_set.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign {

class ItemView : public Platform::Component {
public:
    Platform::Event<ItemData*> OnClicked;
    Platform::Ref<Platform::UI::Button> _button;
    Platform::Ref<Platform::UI::Image> _thumbnail;

    void Init(ItemData* data);
    void Clear();
    ItemData* Data() const { return _data.Get(); }
    void Click();

protected:
    void OnDestroy() override { _click.Disconnect(); }

private:
    Platform::Ref<ItemData> _data;
    Platform::Connection _click;
};

class SetView : public Platform::Component {
public:
    Platform::Event<ActionSetData*, ItemData*> OnItemSelected;
    Platform::Event<ActionSetData*, int> OnOkButtonClicked;
    Platform::Event<ActionSetData*> OnCancelButtonClicked;

    Platform::Ref<Platform::UI::Image> _selectHighLight;
    Platform::Ref<Platform::UI::Button> _okButton, _cancelButton;
    Platform::Ref<Platform::SceneObject> _luxuryPrice;
    Platform::Ref<Platform::UI::TextLabel> _luxuryPriceText;
    std::vector<Platform::Ref<ItemView>> _items;
    Platform::Ref<Platform::UI::RectTransform> _itemsPanel;

    // Selected index: the state's applied variant, or 1 without a state.
    void Init(ActionSetData* data, const ActionSetState* state = nullptr);
    void TweenHighLight(int index);
    void SelectItem(ItemData* item);
    void OkClicked();
    void CancelClicked();

    int SelectedIndex() const { return _selectedIndex; }
    ActionSetData* Data() const { return _data.Get(); }
    bool HighlightPending() const { return _highlightPending; }

    // The strip with its four slots, highlight, OK and Cancel under `parent`.
    static SetView& Build(Platform::SceneObject& parent, const char* name);

protected:
    void Start() override { SetUp(); }
    void Update() override;
    void OnDestroy() override;

private:
    void SetUp();

    Platform::Ref<ActionSetData> _data;
    int _selectedIndex = 1;
    float _initialWidths = 0;
    bool _initialized = false;
    bool _highlightPending = false;
    Platform::ConnectionBag _connections;
};

}  // namespace Quillmoor::HomeDesign
