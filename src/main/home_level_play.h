#pragma once
// HomeLevelPlay: until the home game's playing stage exists, the home scene's answer to the
// play button. It enters the next campaign level (the last won + 1) through the puzzle
// controller, lets the landed meta reactions record a win, and after a won level's Next shows
// the won coins flying to the header. A next level that is missing or does not load shows the
// no-level message box, and the home screen stays usable.

#include <cstdint>
#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3 {
class PuzzleController;
}
namespace Quillmoor::Platform {
class Camera;
}
namespace Quillmoor::HomeDesign {
class PuzzleMetaReactions;
namespace Ui_Menus {
class GameUiManager;
}
}  // namespace Quillmoor::HomeDesign
namespace Quillmoor::Profile {
class ProfileModule;
}

namespace Quillmoor::Main {

class HomeLevelPlay : public Platform::Component {
public:
    static constexpr const char* NoLevelText = "مرحلهٔ بعدی هنوز آماده نیست!";
    static constexpr const char* NoLevelHeader = "توجه";
    static constexpr const char* NoLevelTag = "Match3StartButton";

    HomeLevelPlay();
    ~HomeLevelPlay() override;

    // Listens to `hub`'s play button; `profiles` may be null (nothing is recorded then).
    void Bind(HomeDesign::Ui_Menus::GameUiManager& hub, std::shared_ptr<Profile::ProfileModule> profiles);
    // The level the play button enters now.
    std::int32_t NextLevel() const;
    Match3::PuzzleController* controller() const;
    int coinAnimations() const { return _coinAnimations; }

protected:
    // The board camera draws only while the level's cover or head-up display shows: it would
    // clear over the room otherwise.
    void Update() override;
    void OnDestroy() override;

private:
    void OnPlay();
    void OnExit();
    void ShowNoLevel();

    Platform::Ref<HomeDesign::Ui_Menus::GameUiManager> _hub;
    Platform::Ref<Match3::PuzzleController> _controller;
    Platform::Ref<Platform::Camera> _boardCamera;
    std::shared_ptr<Profile::ProfileModule> _profiles;
    std::unique_ptr<HomeDesign::PuzzleMetaReactions> _reactions;
    Platform::ConnectionBag _connections;
    bool _won = false;
    std::uint32_t _coinsWon = 0, _couponsWon = 0;
    int _coinAnimations = 0;
};

// Binds the play handling to `hub`: on an object of its own that outlives the home scene's
// change to the starting room, as the hub does (made once, bound again by a later home scene).
void AttachHomeLevelPlay(HomeDesign::Ui_Menus::GameUiManager& hub, std::shared_ptr<Profile::ProfileModule> profiles);

}  // namespace Quillmoor::Main
