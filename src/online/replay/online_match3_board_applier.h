#pragma once
// OnlineMatch3BoardApplier: replays the server's board operations of one turn on the view-only
// board, one after another and animated, then compares the board with the server's final
// snapshot and rebuilds from it on the first difference. It also plays the local swap before the
// server answers and takes it back on refusal. It decides no rule: it only moves, creates and
// removes the cells' modules and drives their views.
//
// Sections: set-up · turns and snapshots · optimistic swap · the operation sequence (private).
//
// Every delayed step and every animation completion carries the generation it was started for;
// a newer turn, an abort or an animated revert raises the generation, and whatever is still
// pending from before then does nothing. The sequence runs from a loop, so views that complete
// at once never deepen the stack, however long the list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "match3/cells/point.h"
#include "match3/views/i_board_view.h"
#include "match3/views/view_data.h"
#include "online/online_json.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Online {

class OnlinePresentationBoard;
class IOnlineBoardView;

struct FallMoveEntry {
    Match3::Cells::Point FromCell;
    Match3::Cells::Point ToCell;
};

class OnlineMatch3BoardApplier {
public:
    using Point = Match3::Cells::Point;
    using Cell = Match3::Cells::Cell;

    static constexpr float PauseAfterClearSeconds = 0.2f;
    static constexpr float ReplacementShrinkSeconds = 0.15f;
    static constexpr float ReplacementReplaceAfterSeconds = 0.16f;
    static constexpr float ReplacementGrowSeconds = 0.2f;
    static constexpr float ReplacementDoneAfterSeconds = 0.21f;
    static constexpr float OptimisticPollSeconds = 0.016f;
    static constexpr std::int32_t SpawnRowsAbove = 3;
    static constexpr std::int32_t MaxMatchChromIndex = 7;

    OnlineMatch3BoardApplier();
    ~OnlineMatch3BoardApplier();
    OnlineMatch3BoardApplier(const OnlineMatch3BoardApplier&) = delete;
    OnlineMatch3BoardApplier& operator=(const OnlineMatch3BoardApplier&) = delete;

    // ---- set-up ----
    // Neither is owned; both must outlive the applier's use of them (a new board: Configure again).
    void Configure(OnlinePresentationBoard* board, const Match3::View::BoardViewData* viewData);

    // ---- turns and snapshots ----
    // Starts the presentation of one turn; ends with ApplyCompleted. The result is copied once;
    // the shared form keeps the caller's.
    void ApplyTurnResult(const Json& turnResult, bool animate);
    void ApplyTurnResult(std::shared_ptr<const Json> turnResult, bool animate);
    // Every block and booster visual from the snapshot, at once.
    void RebuildFromSnapshot(const Json& snapshot);
    // Invalidates every running replay and swap animation.
    void AbortPendingPresentation();

    // ---- optimistic swap ----
    void PlayOptimisticSwap(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY);
    // Takes the swap back, then calls onDone (may be empty).
    void RevertOptimisticSwap(std::function<void()> onDone);
    bool IsOptimisticSwapInProgress = false;
    bool IsOptimisticSwapVisualActive() const { return _optimisticSwapVisualActive; }

    Platform::Event<> ApplyCompleted;
    Platform::Event<std::int32_t> OperationCompleted;
    Platform::Event<bool> ShufflePresentationChanged;

    OnlinePresentationBoard* Board() const { return _board; }
    std::int32_t AnimationGeneration() const { return _animationGeneration; }
    std::int32_t OptimisticSwapEpoch() const { return _optimisticSwapEpoch; }
    std::int32_t MatchChromIndex() const { return _matchChromIndex; }
    bool IsTrackingOptimisticSwap() const { return _optimisticFromX.has_value(); }

private:
    using Completion = std::function<void()>;
    struct Run;
    struct PairWalk;

    // ---- the operation sequence ----
    void StartSequence(std::shared_ptr<const Json> turn, const Json* operations, const Json* board,
                       std::int32_t generation);
    void ContinueAt(std::int32_t generation, std::size_t index);
    void RunLoop();
    void Step(const std::shared_ptr<Run>& run, std::size_t index);
    void RunOperation(const Json& entry, const std::string& op, Completion next);
    Completion SequenceContinuation(const std::shared_ptr<Run>& run, std::size_t index, bool pauseAfter);

    // ---- handlers ----
    void HandleSwap(const Json& entry, Completion next);
    void HandleClear(const Json& entry, Completion next);
    void StartFall(const Json* moves, Completion next);
    void HandleSpawn(const Json& entry, Completion next);
    void HandleBoosterCreate(const Json& entry);
    void HandleBoosterActivate(const Json& entry, Completion next);
    void HandleBoosterCombo(const Json& entry, Completion next);
    void HandleObstacle(const Json& entry, bool destroy);
    void HandleSpecialClear(const Json& entry);
    void HandleMeterStep(const Json& entry);
    void HandleReshuffle(const Json& entry, Completion next);
    void HandleRecolor(const Json& entry, Completion next);

    // ---- pieces ----
    void AnimatedExchange(Cell& a, Cell& b, bool sweep, std::int32_t generation, std::int32_t epoch,
                          Completion onDone);
    static void LogicalExchange(Cell& a, Cell& b);
    void FinishOptimisticSwap(Completion next);
    void BoardReplacement(std::int32_t generation, Completion replace, Completion done);
    void ReconcileSnapshot(const Json* snapshot);
    void Complete(std::int32_t generation);
    void ClearOptimisticTracking();
    bool MatchesOptimistic(Point from, Point to) const;
    void PlaySound(const std::string& clip);
    void PlayDeduplicated(const Json& entry, const std::string& clip);
    void RaiseShuffle(bool active);
    Cell* CellAt(const Json& entry) const;  // "x", "y"
    Cell* CellAt(std::optional<Point> p) const;
    std::int32_t BoardHeight() const;
    Match3::View::IBoardView* EngineView() const;
    IOnlineBoardView* OnlineView() const;
    bool IsCurrent(std::int32_t generation) const { return generation == _animationGeneration; }
    std::weak_ptr<int> Life() const { return _life; }

    std::shared_ptr<int> _life = std::make_shared<int>(0);
    OnlinePresentationBoard* _board = nullptr;
    const Match3::View::BoardViewData* _boardViewData = nullptr;
    std::int32_t _animationGeneration = 0;
    std::int32_t _completedGeneration = INT32_MIN;
    std::int32_t _matchChromIndex = 0;
    std::set<std::string> _cascadeSounds;
    std::optional<std::int32_t> _optimisticFromX, _optimisticFromY, _optimisticToX, _optimisticToY;
    bool _optimisticBlocksExchanged = false;
    std::int32_t _optimisticSwapEpoch = 0;
    bool _optimisticSwapVisualActive = false;

    std::shared_ptr<Run> _run;
    std::size_t _nextIndex = 0;
    bool _looping = false;
    bool _stepAgain = false;
};

// An [x, y] array of two 32-bit integers; nothing for any other shape.
std::optional<Match3::Cells::Point> ReadCellPoint(const Json* value);

}  // namespace Quillmoor::Online
