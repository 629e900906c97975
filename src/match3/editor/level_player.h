#pragma once
// Plays a loaded level without graphics: builds the board, runs its machine frame by frame,
// feeds it swaps (scripted, or the best move the predictor finds) and reports how it ended.
// The developer level runner, the campaign check and the move benchmark all drive this.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "match3/board/board.h"
#include "match3/cells/enums.h"
#include "match3/cells/point.h"

namespace Quillmoor::Match3::View {
class IBoardView;
}
namespace Quillmoor::Platform {
class HeadlessHost;
}
namespace Quillmoor::Match3::BoardStates {
class SwapState;
}
namespace Quillmoor::Match3 {
class BoardTutorial;
class HeadlessTutorialBoardView;
}

namespace Quillmoor::Match3::Editor {

struct PlayerMove {
    Cells::Point position;
    Direction direction = Direction::None;
};

struct PlayOutcome {
    bool finished = false;  // the goals or the moves ran out
    WinStatus status = WinStatus::Lose;
    std::int32_t movesMade = 0;  // swaps the board took
    std::int32_t remainingMoves = 0;
    std::int64_t frames = 0;
    std::string error;  // set when the board stopped answering
};

// The predictor's best swap on a board (the game's own too), or nothing when no swap makes a match.
// With `awayFromGoals` only swaps that touch no goal count, so a level can be run out of moves.
std::optional<PlayerMove> BestMoveOn(Board& board, bool awayFromGoals = false);
// The board waits for the player's swap.
bool BoardWaitsForSwap(Board& board);

class LevelPlayer {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;
    static constexpr std::int64_t MaxFramesPerMove = 20000;

    // The level must stay alive as long as the player. A null view plays without views, except
    // that a level with tutorial steps then gets a headless view that shows them (and an engine
    // for their objects when none is running). A HeadlessTutorialBoardView passed in is given the
    // level's steps too.
    LevelPlayer(BoardData& level, View::IBoardView* view, std::int32_t seed);
    ~LevelPlayer();
    LevelPlayer(const LevelPlayer&) = delete;
    LevelPlayer& operator=(const LevelPlayer&) = delete;

    Board& GetBoard() { return *_board; }
    // Runs before each frame (tests advance their views' completions here).
    std::function<void()> beforeFrame;

    // Frames until the board waits for the player or the level is over; false when the budget
    // ran out first.
    bool RunUntilRest(std::int64_t maxFrames = MaxFramesPerMove);
    bool AtRest() const;
    bool LevelOver() const;
    // The best swap the predictor knows, or nothing when no swap makes a match.
    std::optional<PlayerMove> BestMove();
    // Sends a swipe to the board; true when the board took it (it now resolves the move).
    bool Swipe(const PlayerMove& move);
    // The swipes the board took, in order.
    const std::vector<PlayerMove>& MovesTaken() const { return _taken; }

    // The tutorial step shown now, if any.
    BoardTutorial* TutorialStep() const;
    // Presses OK on every step that has the button, as a player does before moving.
    void AnswerTutorial();

    // While a step with arrows is shown, the automatic player plays its arrows (the first the
    // board takes) instead of the predictor's move.
    PlayOutcome PlayAuto(std::int32_t maxMoves = 1000);
    PlayOutcome PlayScript(const std::vector<PlayerMove>& moves);
    // "x y Dir" per line (Dir: Top, Left, Bottom, Right); '#' starts a comment.
    static std::optional<std::vector<PlayerMove>> ParseScript(const std::string& text, std::string& error);

private:
    void Frame();
    PlayOutcome Outcome() const;
    bool PlayTutorialArrows(BoardTutorial& step);

    // Declared before the board: it goes first, while the steps' scene still stands.
    std::unique_ptr<Platform::HeadlessHost> _host;
    std::unique_ptr<View::IBoardView> _ownedView;
    HeadlessTutorialBoardView* _tutorialView = nullptr;
    std::unique_ptr<Board> _board;
    std::int64_t _frames = 0;
    std::int32_t _moves = 0;
    std::vector<PlayerMove> _taken;
    mutable const void* _restMachine = nullptr;
    mutable const void* _restState = nullptr;
    mutable BoardStates::SwapState* _restSwap = nullptr;
    // Each state the machine entered and its swap-state class (a state keeps its class), and a
    // few of them by address, asked first: the machine passes a score of states a move.
    mutable std::vector<std::pair<const void*, BoardStates::SwapState*>> _stateClasses;
    mutable std::array<std::pair<const void*, BoardStates::SwapState*>, 64> _recentClasses{};
    std::string _error;
    Platform::ScopedConnection _moveConnection;
};

std::string ToString(const PlayOutcome& outcome);

}  // namespace Quillmoor::Match3::Editor
