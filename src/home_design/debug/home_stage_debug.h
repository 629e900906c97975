#pragma once
// The developer scene "HomeStageDebug": one stage scene (a room) with a throwaway profile.
// A tap selects a spot (a press on a decorated spot's model also previews it); keys and a small
// panel preview the selected spot (P), change it to variant 1-3, confirm (Return), cancel (Escape)
// and reset it (R); Tab selects the next spot.

#include <optional>
#include <string>
#include <vector>

#include "home_design/decor/action_set.h"
#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"
#include "profile/game_data.h"

namespace Quillmoor::HomeDesign {

class VfxManager;

inline constexpr const char* kHomeStageDebugScene = "HomeStageDebug";

// The throwaway profile of --dev-profile "level=N,coins=N,gems=N,coupons=N".
struct DevProfile {
    int level = 1;
    int coins = 1000;
    int gems = 100;
    int coupons = 10;
    // Nothing, with the reason, for an unknown key or a value that is not a whole number >= 0.
    static std::optional<DevProfile> Parse(std::string_view text, std::string* error = nullptr);
};

struct HomeStageDebugOptions {
    std::string room;        // address ("Level_1") or title ("Stage_1")
    DevProfile profile;
    bool decorated = false;  // every spot decorated (variants 1, 2, 3 in turn)
    std::string dialogue;    // a block of the room's dialogue to play over it
    bool photo = false;      // decorated, then the room's final photo sequence runs
};

// Registers the built-in stage scenes and "HomeStageDebug"; false (logged) for an unknown room.
bool RegisterHomeStageDebugScene(Platform::Engine& engine, const HomeStageDebugOptions& options, std::string* error = nullptr);

class HomeStageDebug : public Platform::Component {
public:
    HomeStageDebug() = default;
    HomeStageDebug(const HomeStageDebug& o) : Component(o) {}

    Profile::StageData stage;
    HomeStageDebugOptions options;

    const std::vector<Platform::Ref<ActionSet>>& Spots() const { return _spots; }
    ActionSet* Selected() const { return _selected.Get(); }
    void Select(ActionSet* spot);
    void SelectNext();
    void Preview();
    void ChangeTo(int variant);
    void Confirm();
    void Cancel();
    void Reset();
    void DecorateAll();
    // The panel's text.
    std::string StatusText() const;
    Platform::Ref<Platform::UI::TextLabel> status;

protected:
    void Start() override;
    void Update() override;

private:
    void Refresh();
    std::vector<Platform::Ref<ActionSet>> _spots;
    Platform::Ref<ActionSet> _selected;
    Platform::Ref<VfxManager> _vfx;
    int _index = 1;
    bool _previewing = false;
    double _photoAt = -1;  // real time the photo starts at, once the decoration has settled
    Platform::ConnectionBag _connections;
};

}  // namespace Quillmoor::HomeDesign
