#pragma once
// HomeEditorCanvas: the decoration editor, a window of the home UI hub. It shows a marker over
// each spot the stage offers, checks the price when one is picked, opens a variant strip (top or
// bottom, by the spot's screen position) with the stage's progress bar, and reports each step by
// event; the stage pays and applies. One preview at a time: from the pick to OK or Cancel the
// markers are collapsed, the input blocker is up and the panel catches touches.
// Its layout is built in code the first time it is set up (BuildLayout).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/decor/action_set.h"
#include "home_design/editor/set_ui_element.h"
#include "home_design/editor/set_view.h"
#include "home_design/stage_selection/stage_prize_progress_ui.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::HomeDesign {

class Stage;
class VfxManager;

class HomeEditorCanvas : public Core::Modules::GUI::Window {
public:
    Platform::Event<bool> RayCastChanged;
    Platform::Event<> CloseUiWindow;
    Platform::Event<> OnActionReleased;
    Platform::Event<> OnNotEnoughResourceStarted;
    Platform::Event<> OnNotEnoughResourceFinished;
    Platform::Event<ActionSetData*> OnActionSelected;
    Platform::Event<ActionSetData*, ItemData*> OnSetViewChanged;
    Platform::Event<ActionSetData*, int> OnSetChangeConfirmed;
    Platform::Event<ActionSetData*, int> OnCancelSetChange;
    Platform::Event<ActionSetData*> OnLoadSetPreviewForFirstTime;

    // Spot icon sprites by DecorSetIcon member name; DefaultIcon for a spot without one.
    static std::map<std::string, std::shared_ptr<Platform::UI::UiSprite>>& Icons();
    static std::shared_ptr<Platform::UI::UiSprite> DefaultIcon();
    // Authored sprites in DecorSetIcon order (an empty entry has no sprite).
    std::vector<std::shared_ptr<Platform::UI::UiSprite>> IconSprites;

    Platform::Ref<Platform::UI::Image> _thisPanel;
    Platform::Ref<Platform::SceneObject> _actionsParent;
    Platform::Ref<Platform::UI::TextLabel> _notEnoughSource;
    Platform::Ref<SetView> _setViewDown, _setViewUp;
    Platform::Ref<Ui_Menus::StagePrizeProgressUI> _stagePrizeProgressUiDown, _stagePrizeProgressUiUp;
    Platform::Ref<Platform::SceneObject> _stopRaycast;
    bool _isTutorialActive = false;

    void Init() override;
    void Init(VfxManager* vfx, std::shared_ptr<Economy::Wallet> wallet, Stage* stage,
              const std::vector<ActionSet*>& sets, bool isChallenge);
    void Open() override;
    void Close() override;

    void LoadActiveSetUiElements(const std::vector<ActionSetData*>& data);
    void LoadSetPreview(ActionSetData* data, const ActionSetState& state);
    void LoadSetPreview(ActionSetData* data);
    void SelectAction(SetUiElement* element, ActionSetData* data);
    void ConfirmSetChange(ActionSetData* data, int index);
    void FinalizeSetChange(ActionSetData* data, int index);
    void CancelSetChange(ActionSetData* data);
    void SetViewOnOnItemSelected(ActionSetData* data, ItemData* item);
    void CanvasClicked();
    void SetTutorialState(bool active) { _isTutorialActive = active; }
    int GetTotalHomeDecorCompleted() const;
    int GetTotalActionsCount() const;
    void ShowInsufficientCoins();
    Platform::UI::TextLabel* InsufficientCoinsText() const { return _notEnoughSource.Get(); }
    void RaycastOn();
    void RaycastOff();
    void UnSelect();
    void ShowActiveActions();
    void HideActiveActions();
    void DestroyAllUiElements();

    // What tests and the whole-room run look at.
    const std::vector<Platform::Ref<SetUiElement>>& UiElements() const { return _uiElements; }
    SetView* ActiveSetView() const { return _activeSetView.Get(); }
    Ui_Menus::StagePrizeProgressUI* ActiveProgressUi() const { return _activeStagePrizeProgressUi.Get(); }
    ActionSetData* ActiveData() const { return _activeData.Get(); }
    bool PanelCatchesTouches() const;
    int ActiveIndex() const { return _activeIndex; }
    Stage* CurrentStage() const;

    // The editor's panel, markers, blocker, two strips, two bars and the coins-low text.
    void BuildLayout();
    // Icons from IconSprites (for each DecorSetIcon member with a sprite).
    void RefreshIcons();
    // Stands in for the profile's "FurniturePlacedCount" when no server data sender runs (tests).
    static inline std::function<void()> FurniturePlacedSink;

protected:
    void OnDestroy() override;

private:
    void GenerateActionUiElement(ActionSetData* data);
    void ShowStrip(SetView* view, Ui_Menus::StagePrizeProgressUI* bar);
    std::vector<Profile::StageProgressPrizeData> Prizes() const;

    std::vector<Platform::Ref<SetUiElement>> _uiElements;
    bool _hasElementList = false;
    Platform::Ref<SetUiElement> _selectedUiElement;
    Platform::Ref<VfxManager> _vfxManager;
    Platform::Ref<ActionSetData> _activeData;
    std::shared_ptr<Economy::Wallet> _wallet;
    bool _isChallengeLevel = false;
    Platform::Ref<Stage> _stage;
    Platform::Ref<SetView> _activeSetView;
    Platform::Ref<Ui_Menus::StagePrizeProgressUI> _activeStagePrizeProgressUi;
    bool _isPurchasedBefore = false;
    int _activeIndex = 0;
    bool _layoutBuilt = false;
    Platform::ConnectionBag _stripConnections;
    Platform::ConnectionBag _markerConnections;
};

}  // namespace Quillmoor::HomeDesign
