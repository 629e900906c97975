#pragma once
// OnlineMatch3GameplayPresentation: enters and leaves the online board's presentation. Entering
// takes over the match-3 camera (OnlineMatch3CameraRig), frames and clips the board, closes the
// home screen's gameplay layers and puts the arena background behind the board; leaving gives
// everything back. The session enters on its first full board and names the arena with each
// state; the overlay and the home screen leave when the online overlay closes.

#include <memory>

#include "match3/level/board_data.h"
#include "online/online_json.h"
#include "online/presentation/online_board_view.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Platform {
class Camera;
}

namespace Quillmoor::Online {

class OnlineVisualBoardBackground;

class OnlineMatch3GameplayPresentation {
public:
    static constexpr const char* NoCameraError =
        "match3_camera not found. Ensure PuzzleController or tag match3_camera exists in the scene.";

    // False without a board view, a configuration or a match-3 camera (then logged).
    static bool TryEnter(const std::shared_ptr<IOnlineBoardView>& boardView, const Json* levelConfig,
                         const Match3::BoardData* boardData, Platform::Camera*& match3Camera);
    // The arena record of a state sync (none without one); nothing before the background exists.
    static void SetEnvironment(const Json* board);
    // Clips the board view to the configuration's playable cells ("width" and "height", 8 when
    // missing) and to the cells the level record shows.
    static void RefreshClip(IOnlineBoardView* boardView, const Json* levelConfig, const Match3::BoardData* boardData);
    static void Exit();

    static OnlineVisualBoardBackground* Environment();
    static std::shared_ptr<IOnlineBoardView> ActiveBoardView() { return S().activeBoardView.lock(); }
    static void ResetStatics() { S() = State{}; }

private:
    struct State {
        std::weak_ptr<IOnlineBoardView> activeBoardView;
        Platform::Ref<OnlineVisualBoardBackground> environment;
    };
    static State& S() {
        static State state;
        return state;
    }
};

}  // namespace Quillmoor::Online
