#pragma once
// The least of the meta controller's stage entry and playing state, until that controller exists:
// once the starting room's scene is up, HomeStageEntry enters its Stage with the player's wallet,
// the home UI hub, the room's stage record, the audio player and the energy module, gives it the
// profile's saved StageState (or lets it make a new one), and on every StageStateUpdated stores
// the stage's state in the profile under the stage's title and saves the profile.
//   WatchStageEntry(address)   - puts a HomeStageEntry on the room's root when that scene loads.
//   DeveloperRoom              - `--room NAME [--dev-profile ...]`: the home screen over that room,
//                                with the profile's level and balances set from the developer
//                                profile at the home screen's start (and the home tutorial done).

#include <optional>
#include <string>

#include "home_design/debug/home_stage_debug.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign {
class Stage;
}

namespace Quillmoor::Main {

class HomeStageEntry : public Platform::Component {
public:
    std::string address;  // the room's address or title
    HomeDesign::Stage* stage() const;
    bool entered() const { return _entered; }
    // How many times the stage's state was stored and saved.
    int saves() const { return _saves; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Store();
    Platform::Ref<HomeDesign::Stage> _stage;
    Platform::ScopedConnection _updated;
    std::string _title;
    bool _entered = false;
    int _saves = 0;
};

void WatchStageEntry(const std::string& address);

struct CommandLineOptions;
// With --room and none of --room-decorated, --photo, --dialogue the room is decorated through the
// home screen; with one of them it is looked at in the developer scene.
bool DeveloperRoomUsesDebugScene(const CommandLineOptions& options);
// The home scene's room: --room's address (remembering the developer profile), else Level_1.
std::string StartingRoom(const CommandLineOptions& options);

struct DeveloperRoom {
    std::string address;
    HomeDesign::DevProfile profile;
    bool applied = false;
    // Set by the command line for one run; nothing for the normal game.
    static std::optional<DeveloperRoom>& Current();
    // The profile's level and balances from the developer profile (once per run).
    static void ApplyToLoadedProfile();
};

}  // namespace Quillmoor::Main
