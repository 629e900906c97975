#pragma once
// Stand-in for the home game's play-stage reactions to a level, until the meta game exists:
// on a win it records the level as the last one won, resets "CurrentMatch3Retries" and saves;
// on Exit it hides the level's object; on CheckForAds it asks for videos (no ads here).

#include "platform/util/event.h"

#include <functional>
#include <memory>

namespace Quillmoor::Match3 {
class PuzzleController;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
class ProfileModule;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign {

class PuzzleMetaReactions {
public:
    // `profileModule` may be null (nothing is recorded). `onExit` runs after the level's Exit.
    PuzzleMetaReactions(Match3::PuzzleController& controller, std::shared_ptr<Profile::ProfileModule> profileModule,
                        std::function<void()> onExit = {});

    int wins = 0;
    int exits = 0;
    int adChecks = 0;

private:
    std::shared_ptr<Profile::ProfileModule> _profileModule;
    std::function<void()> _onExit;
    Platform::ConnectionBag _connections;
};

}  // namespace Quillmoor::HomeDesign
