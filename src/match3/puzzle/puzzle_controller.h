#pragma once
// Runs one offline level from its start window to a win or a loss: takes the pre-game
// power-ups, builds the board and its goals, charges the energy, opens the out-of-moves or win
// window, pays the reward, and tells the home game what happened (WinMatch3Level, Exit).
// A small machine does the work: "Puzzle Init" -> "Puzzle Enter" -> "Puzzle Play" ->
// "Puzzle Exit", which either ends the machine or restarts the level; its states live in
// match3/puzzle/states/.

#include "core/controllers/controller.h"
#include "core/fsm/fsm.h"
#include "match3/board/match_info.h"
#include "match3/cells/enums.h"
#include "match3/level/board_data.h"
#include "match3/puzzle/i_level_windows.h"
#include "platform/render/camera.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
class ProfileModule;
}  // namespace Quillmoor::Profile
namespace Quillmoor::Match3::View {
class IBoardView;
}

namespace Quillmoor::Match3 {

class Board;

class PuzzleController : public Core::Controllers::Controller {
public:
    static constexpr const char* kMatch3CameraTag = "match3_camera";
    using BoosterType = Cells::Modules::BoosterType;

    // True while a challenge event is available: falling blocks may carry coupons.
    static inline bool IsCouponEvent = false;
    static void SetCouponEvent(bool state) { IsCouponEvent = state; }
    static void ResetStatics();

    // Telemetry of a level ("level_started", "first_playable", "level_completed", "level_failed")
    // with the level id; the analytics side installs the sink.
    static inline std::function<void(const std::string& type, const std::string& levelId)> TelemetrySink;

    PuzzleController();
    ~PuzzleController() override;

    Platform::Event<const BoardData&, std::uint32_t, std::uint32_t> WinMatch3Level;  // level, coins, coupons
    Platform::Event<> CheckForAds;
    // The player left the win window (Next): a win paid while it showed is presented now.
    Platform::Event<> WinWindowLeft;
    Platform::Event<> Exit;

    bool Restart = false;
    bool ExitWithoutPlay = false;

    // Starts a level; drops any machine under way (its board and goals are disposed first).
    // `gameData` may be null (the editor's test play).
    void Enter(std::shared_ptr<BoardData> data, const Profile::GameData* gameData, bool isChallengeAvailable,
               bool isRandomLevel);

    // Pays the win (once) and opens the home layers again.
    void WinTheGame(std::uint32_t coinsWon, std::uint32_t couponsWon);
    // Pays a won level once and raises WinMatch3Level: done as the win window opens, so that a
    // game closed on that window keeps the win.
    void PayWin(std::uint32_t coinsWon, std::uint32_t couponsWon);
    void DisposeBoard();
    void SetBoardBoosters(std::vector<BoosterType> boosters);
    void SetBoardFingerBooster(BoosterType booster);
    void UnSetBoardFingerBooster();

    // The level's reward plus the bonus for the moves left.
    std::uint32_t CalcReward(std::int32_t movesLeft) const;
    std::uint32_t CalcBonusCoin(std::int32_t movesLeft) const;

    // One frame of the machine (the component's Update calls it with the frame time).
    void Tick(float deltaTime);

    // The board's presentation (tests); without one the controller makes its "BoardView" object
    // through the installed maker, else the board runs on a view that shows nothing.
    void SetBoardView(View::IBoardView* view) { _externalView = view; }
    // The camera that draws the board; when none is set, the one tagged "match3_camera".
    void SetPuzzleCamera(Platform::Camera* camera);
    Platform::Camera* Match3Camera();
    // The home UI root; by default the one the presentation installed, when a context exists.
    void SetGameUi(View::IGameUiManager* gameUi) { _gameUiOverride = gameUi; }

    bool IsRandomLevel() const { return _isRandomLevel; }
    Board* CurrentBoard() const { return _board.get(); }
    const std::shared_ptr<BoardData>& Level() const { return _boardData; }
    StateMachine::Fsm<PuzzleController>* Machine() const { return _fsm.get(); }
    std::string CurrentStateName() const;
    std::int32_t ExtraMoves() const { return _extraMoves; }

    // ---- the machine's states (match3/puzzle/states/) ----
    struct PuzzleStateContext;
    struct ResultStateContext;
    class PuzzleState;
    class InitState;
    class EnterState;
    class PlayingState;
    class ExitState;

    EnterState& EnterStateRef() { return *_enterState; }
    PlayingState& PlayingStateRef() { return *_playingState; }

protected:
    void Update() override;

private:
    void CreateFsm();
    void PlayClip(const std::string& clip, float delay = 0.0f);
    void Telemetry(const std::string& type) const;
    void SaveProfile();
    Economy::Wallet* GetWallet() const;
    View::IBoardView* ActiveView();

    // A machine replaced while it runs (Enter from its own Exit) lives until the next frame.
    struct Retired {
        std::unique_ptr<StateMachine::Fsm<PuzzleController>> fsm;
        std::unique_ptr<InitState> init;
        std::unique_ptr<EnterState> enter;
        std::unique_ptr<PlayingState> play;
        std::unique_ptr<ExitState> exit;
    };

    std::unique_ptr<Board> _board;
    std::shared_ptr<BoardData> _boardData;
    std::vector<Retired> _retired;
    std::unique_ptr<StateMachine::Fsm<PuzzleController>> _fsm;
    std::unique_ptr<InitState> _initState;
    std::unique_ptr<EnterState> _enterState;
    std::unique_ptr<PlayingState> _playingState;
    std::unique_ptr<ExitState> _exitState;

    View::IGameUiManager* _gameUi = nullptr;
    View::IGameUiManager* _gameUiOverride = nullptr;
    View::IBoardView* _externalView = nullptr;
    std::unique_ptr<View::IBoardView> _ownView;
    Platform::Ref<Platform::Component> _drawnView;
    Platform::Ref<Platform::Camera> _puzzleCamera;
    Platform::Ref<Platform::Camera> _homeCameraBeforeMatch3;
    Core::Modules::Audio::AudioPlayer* _audioPlayer = nullptr;
    std::optional<Profile::GameData> _gameData;
    std::shared_ptr<Profile::PlayerProfileV3> _profile;
    std::shared_ptr<Profile::ProfileModule> _profileModule;

    bool _isRandomLevel = false;
    std::int32_t _extraMoves = 0;
    bool _boardDisposed = false;
    bool _winTheGameFinalized = false;
};

}  // namespace Quillmoor::Match3
