#pragma once
// A decoration spot: ActionSetData (what it is and costs, authored per spot) and ActionSet (its
// logic and saved ActionSetState), with one DecorChanger on the same object. The stage calls the
// spot for each editor step; presses on the spot's models reach the stage only while the spot
// is decorated.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "economy/currency_name.h"
#include "home_design/decor/decor_changer.h"
#include "home_design/decor/decor_types.h"
#include "profile/game_data.h"
#include "profile/home_saved_records.h"
#include "platform/scene/component.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign {

class LuxCamera;
class VfxManager;

class ActionSetData : public Platform::Component {
public:
    HomeDesign::DecorType DecorType = HomeDesign::DecorType::GameObjChanger;
    std::string Info;
    Economy::CurrencyName CurrencyType = Economy::CurrencyName::Coin;
    int Price = 0;
    std::string ShowTitle;
    int GroupNo = 0;
    DecorSetIcon Icon = DecorSetIcon::Stuff;
    Platform::Ref<HomeDesign::LuxCamera> LuxCamera;
    bool HasLuxuryVariant = false;
    Economy::CurrencyName LuxuryCurrencyType = Economy::CurrencyName::Coin;
    int LuxuryPrice = 0;
    int XScreenPosition = 0;
    int YScreenPosition = 0;
    std::vector<Platform::Ref<ItemData>> ItemsData;

    // Every active ItemData below the spot, in scene order (also run when the component wakes).
    void CollectItemsData();

protected:
    void Awake() override { CollectItemsData(); }
};

class ActionSet : public Platform::Component {
public:
    ActionSet() = default;
    ActionSet(const ActionSet& other) : Component(other) {}

    // Where first decorations are reported ("home_action_completed", no level id); set at boot.
    static inline std::function<void(const std::string& type, const std::optional<std::string>& levelId)> TelemetrySink;

    Platform::Event<ActionSetData*, HomeDesign::ActionSetState*> OnActionSetPressed;

    ActionSetData* Data();
    HomeDesign::ActionSetState& State();
    std::string ActionName();
    DecorChanger* Changer() const { return _decorChanger.Get(); }
    bool IsInert() const { return _inert; }

    void SetChangeableData(const Profile::ActionChangeableData& data);
    void Init();
    void Init(VfxManager* vfx);
    void Change(ActionSetData* data, int index);
    void LoadPreviewFirstTime(ActionSetData* data);
    void LoadPreviewOnClick(ActionSetData* data);
    void ActionSelectedFromUi(ActionSetData* data);
    void ActionReleased();
    void FinalizeChange(ActionSetData* data, int index);
    void CancelChange(ActionSetData* data);
    void SetState(const HomeDesign::ActionSetState& state);
    HomeDesign::ActionSetState GetState() { return State(); }
    // The look of a saved variant before the spot is set up (no bounce, no events): the room's
    // first frames show the save, never the scene's authored picture with every variant up.
    void ShowApplied(int appliedIndex);

protected:
    void OnDestroy() override;

private:
    void OnModelPressed(Item* item);
    void OnDecorFinalizedHandler(int index);
    void Play(const std::vector<ParticlesType>& types);
    static void Record();

    Platform::Ref<ActionSetData> _data;
    std::optional<HomeDesign::ActionSetState> _state;
    Platform::Ref<DecorChanger> _decorChanger;
    Platform::Ref<VfxManager> _vfxManager;
    std::vector<Platform::Ref<Item>> _items;
    Platform::ConnectionBag _connections;
    bool _inert = true;
};

}  // namespace Quillmoor::HomeDesign
