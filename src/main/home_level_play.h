#pragma once
// HomeLevelPlay: the home screen's own part of a level that the meta controller's playing state
// starts: it lets the board camera draw only while the level's cover or head-up display shows.
// (The won coins' flight to the header is the playing state's.)

#include <cstdint>

#include "home_design/meta/meta_states.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3 {
class PuzzleController;
}
namespace Quillmoor::Platform {
class Camera;
}
namespace Quillmoor::HomeDesign::Ui_Menus {
class GameUiManager;
}

namespace Quillmoor::Main {

class HomeLevelPlay : public Platform::Component {
public:
    using PlayingState = HomeDesign::MetaController::PlayingStageState;
    static constexpr const char* NoLevelHeader = PlayingState::NoLevelHeader;
    static constexpr const char* NoLevelTag = PlayingState::NoLevelTag;

    HomeLevelPlay();
    ~HomeLevelPlay() override;

    void Bind(HomeDesign::Ui_Menus::GameUiManager& hub, Match3::PuzzleController& controller);
    Match3::PuzzleController* controller() const;

protected:
    // The board camera would clear over the room otherwise.
    void Update() override;
    void OnDestroy() override;

private:
    Platform::Ref<HomeDesign::Ui_Menus::GameUiManager> _hub;
    Platform::Ref<Match3::PuzzleController> _controller;
    Platform::Ref<Platform::Camera> _boardCamera;
    Platform::ConnectionBag _connections;
};

// Binds the extras on an object of their own that outlives the scene changes (made once).
void AttachHomeLevelPlay(HomeDesign::Ui_Menus::GameUiManager& hub, Match3::PuzzleController& controller);

}  // namespace Quillmoor::Main
