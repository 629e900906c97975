/*
 * Replays a server turn on the presentation board, one JSON operation after another, then compares
 * the board with the turn's snapshot and rebuilds it on a mismatch. ApplyTurnResult starts a
 * sequence; Step picks a handler, and the handler's completion leads back through ContinueAt into
 * RunLoop. Delayed callbacks compare a captured _animationGeneration and hold a weak_ptr to _life,
 * so work left over from a replaced turn or a destroyed applier does nothing. A swap shown before
 * the server answers is tracked apart, under _optimisticSwapEpoch, and is either adopted by the
 * matching swap operation or reverted.
 */
#include "online/replay/online_match3_board_applier.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "match3/cells/cell.h"
#include "online/online_log.h"
#include "online/presentation/online_block_clear.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_transit_visual.h"
#include "online/presentation/online_booster_presenter.h"
#include "online/presentation/online_presentation_board.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/ease.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"

namespace Quillmoor::Online {

using Match3::Cells::Modules::BlockModule;
using Match3::Cells::Modules::BoosterModule;
using Match3::Cells::Modules::BoosterType;
using Match3::Cells::Modules::RestrictionModule;
using Transit = OnlineMatch3BlockTransitVisual;

// The turn being replayed: the result is kept alive by the run, the two pointers look into it.
struct OnlineMatch3BoardApplier::Run {
    // Owns the JSON that operations and board point into; dropping it while a Run is in use would
    // leave both dangling.
    std::shared_ptr<const Json> turn;
    const Json* operations = nullptr;
    const Json* board = nullptr;
    std::int32_t generation = 0;
};

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string StringOrEmpty(const Json& object, std::string_view name) {
    return JsonRead::String(object, name).value_or(std::string());
}

// A snapshot cell naming a booster with no "blockTypeId" key: the booster occupies the cell
// alone. A Nakama Lua server writes its cells from tables, which cannot hold a null, so it leaves
// the key out where the board's contract has null.
bool BoosterAlone(const Json& cell) {
    // The key itself has to be absent: with "blockTypeId": null present, Member returns a pointer
    // and this is false. A positive jumboCount also gives false, since a jumbo is attached on top
    // of a block.
    return !JsonRead::Member(cell, "blockTypeId") && !StringOrEmpty(cell, "boosterType").empty() &&
           JsonRead::Int(cell, "jumboCount").value_or(0) <= 0;
}

std::int32_t Cascade(const Json& entry) { return JsonRead::Int(entry, "cascade").value_or(0); }

// Runs `done` once, after as many count-downs as were added plus the one the starter gives.
struct Countdown {
    // Starts at 1 for the starter's own count, which keeps done from running while the starter is
    // still registering work that may finish at once. With three cells to clear, pending is 1 + 3
    // = 4 and the fourth CountDown runs done.
    std::size_t pending = 1;
    std::function<void()> done;
};

std::shared_ptr<Countdown> MakeCountdown(std::function<void()> done) {
    auto c = std::make_shared<Countdown>();
    c->done = std::move(done);
    return c;
}

void CountDown(const std::shared_ptr<Countdown>& c) {
    if (c->pending == 0) return;
    if (--c->pending == 0 && c->done) {
        // Moved out before the call, so the countdown no longer holds the callback's captures, and
        // a nested CountDown on the same object finds pending at 0.
        auto done = std::move(c->done);
        done();
    }
}

// SetUpdate(true) runs the delay on unscaled time, so a replay keeps its pace when game time is
// slowed or paused.
Platform::Tween UnscaledDelay(float seconds, std::function<void()> callback) {
    return Platform::Tweens::DelayedCall(seconds, std::move(callback)).SetUpdate(true);
}

void StopBlockMovement(Match3::Cells::Cell* cell) {
    if (!cell) return;
    if (auto* block = cell->GetModule<BlockModule>()) block->CancelActiveMovement();
}

void SnapViews(Match3::Cells::Cell* cell, bool boosters) {
    if (!cell) return;
    if (auto* block = cell->GetModule<BlockModule>()) block->SnapViewToCell(cell->position);
    if (!boosters) return;
    if (auto* booster = cell->GetModule<BoosterModule>()) booster->SnapViewToCell(cell->position);
}

// Gathers the objects afresh per call, because BoardReplacement needs the blocks that exist before
// and then after the replacement. Cells without a block are skipped.
std::vector<Platform::SceneObject*> BlockContents(const OnlinePresentationBoard& board) {
    std::vector<Platform::SceneObject*> contents;
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            auto* cell = board.GetCell(x, y);
            auto* block = cell ? cell->GetModule<BlockModule>() : nullptr;
            if (auto* content = block ? Transit::GetContentTransform(*block) : nullptr) contents.push_back(content);
        }
    return contents;
}

}  // namespace

// Reads x and y from the first two elements of an array: [3, 5] gives Point(3, 5), while [3], a
// non-array or an element AsInt rejects gives nullopt. Board bounds are not checked here.
std::optional<Match3::Cells::Point> ReadCellPoint(const Json* value) {
    if (!value || !value->is_array() || value->size() < 2) return std::nullopt;
    auto x = JsonRead::AsInt((*value)[0]);
    auto y = JsonRead::AsInt((*value)[1]);
    if (!x || !y) return std::nullopt;
    return Match3::Cells::Point(*x, *y);
}

OnlineMatch3BoardApplier::OnlineMatch3BoardApplier() = default;
// Resetting _life first expires the weak_ptrs held by pending callbacks before the other members
// are destroyed, so a late tween sees that the applier is gone and returns.
OnlineMatch3BoardApplier::~OnlineMatch3BoardApplier() { _life.reset(); }

// ---- set-up ----

void OnlineMatch3BoardApplier::Configure(OnlinePresentationBoard* board, const Match3::View::BoardViewData* viewData) {
    // Whatever still runs on the previous board's cells must not reach them; those cells may be
    // gone already, so they are not touched here.
    ++_animationGeneration;
    // Optimistic arrivals are checked against this epoch and not against the generation, so both
    // counters have to move to retire the old board's callbacks.
    ++_optimisticSwapEpoch;
    _run.reset();
    ClearOptimisticTracking();
    _board = board;
    _boardViewData = viewData;
}

Match3::View::IBoardView* OnlineMatch3BoardApplier::EngineView() const { return _board ? _board->BoardView() : nullptr; }
IOnlineBoardView* OnlineMatch3BoardApplier::OnlineView() const { return _board ? _board->OnlineView() : nullptr; }
std::int32_t OnlineMatch3BoardApplier::BoardHeight() const { return _board ? _board->Height() : 0; }

OnlineMatch3BoardApplier::Cell* OnlineMatch3BoardApplier::CellAt(std::optional<Point> p) const {
    return p && _board ? _board->GetCell(*p) : nullptr;
}

OnlineMatch3BoardApplier::Cell* OnlineMatch3BoardApplier::CellAt(const Json& entry) const {
    auto x = JsonRead::Int(entry, "x");
    auto y = JsonRead::Int(entry, "y");
    return x && y && _board ? _board->GetCell(*x, *y) : nullptr;
}

void OnlineMatch3BoardApplier::PlaySound(const std::string& clip) {
    if (auto* view = OnlineView()) view->PlayAudio(clip);
}

// A clip sounds once per cascade within a turn: the key for "wood" in cascade 2 is "2:wood", and
// insert reports false the second time. ApplyTurnResult clears the set, so the next turn can sound
// it again.
void OnlineMatch3BoardApplier::PlayDeduplicated(const Json& entry, const std::string& clip) {
    if (clip.empty()) return;
    if (_cascadeSounds.insert(std::to_string(Cascade(entry)) + ":" + clip).second) PlaySound(clip);
}

void OnlineMatch3BoardApplier::RaiseShuffle(bool active) { ShufflePresentationChanged.Raise(active); }

// ---- turns and snapshots ----

void OnlineMatch3BoardApplier::ApplyTurnResult(const Json& turnResult, bool animate) {
    // Copies the JSON into shared ownership, because the replay reads it from tween callbacks that
    // may run after the caller's object is gone.
    ApplyTurnResult(std::make_shared<const Json>(turnResult), animate);
}

void OnlineMatch3BoardApplier::ApplyTurnResult(std::shared_ptr<const Json> turn, bool animate) {
    _cascadeSounds.clear();
    // With nothing to apply, completion is still raised so that a waiting listener is released;
    // the generation is untouched, so a turn already replaying goes on.
    if (!turn || !turn->is_object() || !_board) {
        ApplyCompleted.Raise();
        return;
    }
    // From here on, callbacks of the previous turn fail IsCurrent. An optimistic swap in flight
    // survives, because its arrival checks the epoch instead.
    const std::int32_t generation = ++_animationGeneration;
    const Json* operations = JsonRead::Array(*turn, "operations");
    const Json* board = JsonRead::Object(*turn, "board");

    // True when the first operation carries a swaps array with nothing in it, such as [{"op":
    // "reshuffle", "swaps": []}]. Together with type "board_reshuffled" this leaves no pairs to
    // animate, so the blocks are shrunk away and the board is taken from the snapshot.
    const bool emptySwaps = operations && !operations->empty() && [&] {
        const Json* swaps = JsonRead::Array((*operations)[0], "swaps");
        return swaps && swaps->empty();
    }();
    if (animate && JsonRead::String(*turn, "type") == "board_reshuffled" &&
        (!operations || operations->empty() || emptySwaps)) {
        PlayDeduplicated(*turn, "Reshuffle");
        std::weak_ptr<int> life = _life;
        // Capturing turn keeps board valid through the delay, since this path makes no Run to own
        // the JSON.
        BoardReplacement(
            generation, [this, life, turn, board] { if (!life.expired()) ReconcileSnapshot(board); },
            [this, life, generation] { if (!life.expired()) Complete(generation); });
        return;
    }
    if (!operations) {
        ClearOptimisticTracking();
        ReconcileSnapshot(board);
        Complete(generation);
        return;
    }
    if (animate) {
        StartSequence(std::move(turn), operations, board, generation);
        return;
    }
    // The operations are not played on this path, so a turn that has some is rebuilt outright from
    // its board; with an empty list a comparison is enough.
    ClearOptimisticTracking();
    if (!operations->empty() && board)
        RebuildFromSnapshot(*board);
    else
        ReconcileSnapshot(board);
    Complete(generation);
}

void OnlineMatch3BoardApplier::Complete(std::int32_t generation) {
    // Raises ApplyCompleted at most once for a generation, and not at all for one that has been
    // replaced or aborted.
    if (!IsCurrent(generation) || generation == _completedGeneration) return;
    _completedGeneration = generation;
    ApplyCompleted.Raise();
}

void OnlineMatch3BoardApplier::AbortPendingPresentation() {
    // Both counters move before movement is stopped, so a completion callback triggered by the
    // stopping is already stale. ApplyCompleted is not raised for the aborted turn.
    ++_animationGeneration;
    ++_optimisticSwapEpoch;
    _run.reset();
    if (_board)
        for (std::int32_t x = 0; x < _board->Width(); ++x)
            for (std::int32_t y = 0; y < _board->Height(); ++y) StopBlockMovement(_board->GetCell(x, y));
    ClearOptimisticTracking();
}

// Stops at the first difference, because RebuildFromSnapshot then replaces the whole board. A
// snapshot without a cells array changes nothing.
void OnlineMatch3BoardApplier::ReconcileSnapshot(const Json* snapshot) {
    if (!snapshot || !_board) return;
    const Json* cells = JsonRead::Array(*snapshot, "cells");
    if (!cells) return;
    for (const Json& entry : *cells) {
        if (!entry.is_object()) continue;
        const auto x = JsonRead::Int(entry, "x").value_or(-1);
        const auto y = JsonRead::Int(entry, "y").value_or(-1);
        const Json* typeMember = JsonRead::Member(entry, "blockTypeId");
        std::optional<std::int32_t> serverType;
        // An empty serverType means that no block is expected: an explicit null or a booster alone
        // gives that, and a "blockTypeId" of 4 has to meet a local 4. A value that is present but
        // not an integer counts as type 0.
        if (typeMember ? !typeMember->is_null() : !BoosterAlone(entry))
            serverType = typeMember ? JsonRead::AsInt(*typeMember).value_or(0) : 0;
        const std::optional<std::int32_t> localType = _board->GetBlockTypeId(x, y);
        bool desync = serverType != localType;

        if (!desync) {
            // Block types agree at this point, so the booster decides. A named server booster has
            // to match the local one regardless of case; with no name and no jumbo, a local
            // booster other than None is a desync.
            const std::string serverBooster = StringOrEmpty(entry, "boosterType");
            const std::int32_t jumbo = JsonRead::Int(entry, "jumboCount").value_or(0);
            Cell* cell = _board->GetCell(x, y);
            auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
            const std::string localBooster = booster ? Match3::Cells::Modules::ToString(booster->BoosterType) : "";
            if (!serverBooster.empty() && !SameIgnoringCase(serverBooster, localBooster)) desync = true;
            if (serverBooster.empty() && jumbo <= 0 && booster && booster->BoosterType != BoosterType::None)
                desync = true;
        }
        if (desync) {
            OnlineLog::Warn("Desync detected — rebuilding from authoritative snapshot.");
            RebuildFromSnapshot(*snapshot);
            return;
        }
    }
}

void OnlineMatch3BoardApplier::RebuildFromSnapshot(const Json& snapshot) {
    if (!_board || snapshot.is_null()) return;
    ClearOptimisticTracking();
    for (std::int32_t x = 0; x < _board->Width(); ++x)
        for (std::int32_t y = 0; y < _board->Height(); ++y)
            if (Cell* cell = _board->GetCell(x, y)) {
                // Cells are emptied in a pass of their own, so those the snapshot does not mention
                // end up empty as well.
                OnlineBoosterPresenter::RemoveBoosterVisual(cell);
                OnlineBlockClear::RemoveBlockImmediate(*cell);
            }
    const Json* cells = JsonRead::Array(snapshot, "cells");
    if (!cells || !_boardViewData) return;
    for (const Json& entry : *cells) {
        if (!entry.is_object()) continue;
        const auto typeId = JsonRead::Int(entry, "blockTypeId");
        if (!typeId) {
            // Missing or null: the cell stays empty, unless it names a booster alone.
            if (Cell* cell = BoosterAlone(entry) ? CellAt(entry) : nullptr)
                OnlineBoosterPresenter::AttachBoosterVisual(cell, StringOrEmpty(entry, "boosterType"), EngineView(), false);
            continue;
        }
        Cell* cell = CellAt(entry);
        if (!cell) continue;
        const std::int32_t jumbo = JsonRead::Int(entry, "jumboCount").value_or(0);
        const std::string booster = StringOrEmpty(entry, "boosterType");
        // The block is created first because the jumbo is attached on top of it. A jumboCount of 1
        // or more takes precedence over boosterType.
        if (jumbo >= 1) {
            OnlineBlockSpawner::CreateBlockFromTypeId(*cell, *typeId, *_boardViewData);
            OnlineBoosterPresenter::AttachJumboVisual(cell, jumbo);
        } else if (booster.empty()) {
            OnlineBlockSpawner::CreateBlockFromTypeId(*cell, *typeId, *_boardViewData);
        } else {
            OnlineBoosterPresenter::AttachBoosterVisual(cell, booster, EngineView(), false);
        }
    }
}

// ---- the operation sequence ----

void OnlineMatch3BoardApplier::StartSequence(std::shared_ptr<const Json> turn, const Json* operations,
                                             const Json* board, std::int32_t generation) {
    auto run = std::make_shared<Run>();
    run->turn = std::move(turn);
    run->operations = operations;
    run->board = board;
    run->generation = generation;
    _run = std::move(run);
    _nextIndex = 0;
    if (_looping)
        _stepAgain = true;  // a handler of the loop below started this turn: the loop takes it
    else
        RunLoop();
}

// Handlers may complete at once, inside Step. The index is then just noted and RunLoop takes it on
// its next pass, so a long list of instant operations does not deepen the call stack; a late
// completion starts the loop itself.
void OnlineMatch3BoardApplier::ContinueAt(std::int32_t generation, std::size_t index) {
    if (!_run || _run->generation != generation || !IsCurrent(generation)) return;
    _nextIndex = index;
    if (_looping)
        _stepAgain = true;
    else
        RunLoop();
}

void OnlineMatch3BoardApplier::RunLoop() {
    _looping = true;
    std::weak_ptr<int> life = _life;
    do {
        _stepAgain = false;
        // The local copy keeps the run and its JSON alive through Step, which resets _run at the
        // end of the list and whose listeners may start another turn.
        auto run = _run;
        if (!run || !IsCurrent(run->generation)) break;
        Step(run, _nextIndex);
        // Returns without clearing _looping, because the member no longer exists.
        if (life.expired()) return;  // a handler's listener destroyed the applier
    } while (_stepAgain);
    _looping = false;
}

// Builds the completion handed to an operation's handler. It acts once even if called repeatedly:
// it raises OperationCompleted, then moves on to index + 1, after a pause if asked.
OnlineMatch3BoardApplier::Completion OnlineMatch3BoardApplier::SequenceContinuation(const std::shared_ptr<Run>& run,
                                                                                    std::size_t index,
                                                                                    bool pauseAfter) {
    std::weak_ptr<int> life = _life;
    const std::int32_t generation = run->generation;
    auto called = std::make_shared<bool>(false);
    return [this, life, generation, index, pauseAfter, called] {
        if (*called || life.expired() || !IsCurrent(generation)) return;
        *called = true;
        OperationCompleted.Raise(static_cast<std::int32_t>(index));
        if (life.expired() || !IsCurrent(generation)) return;
        if (!pauseAfter) {
            ContinueAt(generation, index + 1);
            return;
        }
        UnscaledDelay(PauseAfterClearSeconds, [this, life, generation, index] {
            if (!life.expired()) ContinueAt(generation, index + 1);
        });
    };
}

void OnlineMatch3BoardApplier::Step(const std::shared_ptr<Run>& run, std::size_t index) {
    const Json& operations = *run->operations;
    if (index >= operations.size()) {
        // The board is reconciled before Complete, whose listeners may start the next turn at once
        // and then work from the finished board.
        _run.reset();
        ClearOptimisticTracking();
        ReconcileSnapshot(run->board);
        Complete(run->generation);
        return;
    }
    const Json& entry = operations[index];
    const std::string op = entry.is_object() ? StringOrEmpty(entry, "op") : std::string();

    // A fall directly followed by a spawn of the same cascade is played together with it, so new
    // blocks drop in behind the falling ones. The cascade values have to be equal or both absent:
    // 1 and 1 pair up, 1 and 2 do not, nor does 0 with a missing key.
    if (op == "fall" && index + 1 < operations.size()) {
        const Json& next = operations[index + 1];
        if (next.is_object() && JsonRead::String(next, "op") == "spawn") {
            const Json* a = JsonRead::Member(entry, "cascade");
            const Json* b = JsonRead::Member(next, "cascade");
            if ((!a && !b) || (a && b && *a == *b)) {
                std::weak_ptr<int> life = _life;
                const std::int32_t generation = run->generation;
                auto both = MakeCountdown([this, life, generation, index] {
                    if (!life.expired()) ContinueAt(generation, index + 2);
                });
                // Set to exactly the two handlers, with no extra count for the starter. If the
                // fall ends at once the count goes from 2 to 1, and the spawn's completion takes
                // it to 0 and resumes at index + 2.
                both->pending = 2;
                // The fall comes first because StartFall moves the blocks logically before it
                // returns, which vacates cells for the spawn to fill.
                StartFall(JsonRead::Array(entry, "moves"), [both] { CountDown(both); });
                HandleSpawn(next, [both] { CountDown(both); });
                return;
            }
        }
    }
    RunOperation(entry, op, SequenceContinuation(run, index, op == "clear" || op == "booster_activate"));
}

void OnlineMatch3BoardApplier::RunOperation(const Json& entry, const std::string& op, Completion next) {
    if (op == "swap") return HandleSwap(entry, std::move(next));
    if (op == "clear") return HandleClear(entry, std::move(next));
    if (op == "fall") return StartFall(JsonRead::Array(entry, "moves"), std::move(next));
    if (op == "spawn") return HandleSpawn(entry, std::move(next));
    if (op == "booster_activate") return HandleBoosterActivate(entry, std::move(next));
    if (op == "booster_combo") return HandleBoosterCombo(entry, std::move(next));
    if (op == "reshuffle") return HandleReshuffle(entry, std::move(next));
    if (op == "recolor") return HandleRecolor(entry, std::move(next));
    if (op == "booster_create")
        HandleBoosterCreate(entry);
    else if (op == "obstacle_damage")
        HandleObstacle(entry, false);
    else if (op == "obstacle_destroy")
        HandleObstacle(entry, true);
    else if (op == "special_clear")
        HandleSpecialClear(entry);
    else if (op == "special_update") {
        const Json* special = JsonRead::Object(entry, "special");
        if (special && JsonRead::String(*special, "kind") == "candle" && JsonRead::Bool(*special, "active") == true)
            PlayDeduplicated(entry, "candle-on");
    } else if (op == "cannon_fire") {
        PlaySound("CannonFire");
    } else if (op == "meter_step") {
        HandleMeterStep(entry);
    }
    next();  // the rest, and every unknown operation, go straight on
}

// ---- handlers ----

void OnlineMatch3BoardApplier::HandleSwap(const Json& entry, Completion next) {
    const auto from = ReadCellPoint(JsonRead::Member(entry, "from"));
    const auto to = ReadCellPoint(JsonRead::Member(entry, "to"));
    if (!from || !to) return next();
    if (MatchesOptimistic(*from, *to)) return FinishOptimisticSwap(std::move(next));
    Cell* a = CellAt(from);
    Cell* b = CellAt(to);
    if (!a || !b) return next();
    // A swap restarts the rising match sound: the first clear after it raises the index to 1, and
    // later clears add one until MaxMatchChromIndex.
    _matchChromIndex = 0;
    PlaySound("Switch");
    AnimatedExchange(*a, *b, true, _animationGeneration, 0, std::move(next));
}

void OnlineMatch3BoardApplier::HandleClear(const Json& entry, Completion next) {
    const Json* cells = JsonRead::Array(entry, "cells");
    if (!cells || cells->empty()) return next();
    _matchChromIndex = std::min(_matchChromIndex + 1, MaxMatchChromIndex);
    PlaySound("Match_chrom_" + std::to_string(_matchChromIndex));
    auto pending = MakeCountdown(std::move(next));
    // One count per listed cell, including those whose lookup fails, which are counted down on the
    // spot; otherwise the sequence would wait forever.
    pending->pending += cells->size();
    for (const Json& item : *cells) {
        Cell* cell = CellAt(ReadCellPoint(&item));
        if (!cell) {
            CountDown(pending);
            continue;
        }
        OnlineBoosterPresenter::RemoveBoosterVisual(cell);
        OnlineBlockClear::ClearBlockAnimated(*cell, [pending] { CountDown(pending); });
    }
    CountDown(pending);
}

// Moves the contents between cells first and animates afterwards. By the time this returns the
// logical moves are done, while next waits for the last view to land. A null next is allowed, for
// a fall that nobody waits on.
void OnlineMatch3BoardApplier::StartFall(const Json* moves, Completion next) {
    auto finish = [&next] {
        if (next) next();
    };
    if (!moves || moves->empty()) return finish();
    std::vector<FallMoveEntry> entries;
    for (const Json& move : *moves) {
        if (!move.is_object()) continue;
        const auto from = ReadCellPoint(JsonRead::Member(move, "from"));
        const auto to = ReadCellPoint(JsonRead::Member(move, "to"));
        Cell* source = CellAt(from);
        if (!source || !CellAt(to) || !source->HasTileOccupant()) continue;
        entries.push_back({*from, *to});
    }
    if (entries.empty()) return finish();
    // Lower rows move first so that a target is vacated before it is filled. With (2,3) to (2,2)
    // and (2,2) to (2,0), the row 2 block goes first; in the other order the row 3 block would
    // meet an occupied cell.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FallMoveEntry& a, const FallMoveEntry& b) { return a.FromCell.y < b.FromCell.y; });

    for (const auto& e : entries) {
        Cell* source = _board->GetCell(e.FromCell);
        Cell* target = _board->GetCell(e.ToCell);
        StopBlockMovement(source);
        StopBlockMovement(target);
        const bool moved = source->Contains<BlockModule>() ? source->TryMoveBlockTo(target) : source->TryMoveBoosterTo(target);
        if (!moved)
            OnlineLog::Warn("Fall logical move failed " + e.FromCell.ToString() + " -> " + e.ToCell.ToString());
    }

    std::weak_ptr<int> life = _life;
    const std::int32_t generation = _animationGeneration;
    auto pending = MakeCountdown(std::move(next));
    pending->pending += entries.size();
    for (const auto& e : entries) {
        Cell* target = _board->GetCell(e.ToCell);
        auto* block = target->GetModule<BlockModule>();
        auto* booster = target->GetModule<BoosterModule>();
        if (!block && !booster) {
            CountDown(pending);
        } else if (!block) {
            booster->MoveTo(e.ToCell, [pending] { CountDown(pending); }, false);
        } else {
            const bool shrink = Transit::ShouldUseInTransitScaleForFall(e.FromCell, e.ToCell);
            if (shrink) Transit::ApplyInTransitScale(*block);
            // Holds the module until its landing callback has restored the scale, whatever happens
            // to the cell in the meantime.
            auto keep = std::static_pointer_cast<BlockModule>(block->shared_from_this());
            block->Fall(
                e.ToCell,
                [this, life, generation, keep, shrink, pending] {
                    if (life.expired() || !IsCurrent(generation)) return;
                    if (shrink) Transit::RestoreLandedScale(*keep);
                    CountDown(pending);
                },
                Transit::FallDuration(e.FromCell, e.ToCell));
        }
    }
    CountDown(pending);
}

void OnlineMatch3BoardApplier::HandleSpawn(const Json& entry, Completion next) {
    const Json* blocks = JsonRead::Array(entry, "blocks");
    if (!blocks || blocks->empty() || !_boardViewData) return next();
    std::weak_ptr<int> life = _life;
    const std::int32_t generation = _animationGeneration;
    auto pending = MakeCountdown(std::move(next));
    pending->pending += blocks->size();
    const std::int32_t top = BoardHeight() - 1;
    for (const Json& item : *blocks) {
        Cell* cell = item.is_object() ? CellAt(item) : nullptr;
        BlockModule* block =
            cell ? OnlineBlockSpawner::CreateBlockFromTypeId(*cell, JsonRead::Int(item, "typeId").value_or(0),
                                                             *_boardViewData)
                 : nullptr;
        if (!block) {
            CountDown(pending);
            continue;
        }
        const Point home = cell->position;
        // New blocks start above home, but not above the top row. On a board 8 high, top is 7: a
        // block for row 7 starts at min(7 + SpawnRowsAbove, 7) = 7, which is home, so the next
        // branch lands it at once without a fall.
        const Point start(home.x, std::min(home.y + SpawnRowsAbove, top));
        if (start.y == home.y) {
            Transit::ApplyInTransitScale(*block);
            Transit::RestoreLandedScale(*block);
            CountDown(pending);
            continue;
        }
        block->SnapViewToCell(start);
        Transit::ApplyInTransitScale(*block);
        auto keep = std::static_pointer_cast<BlockModule>(block->shared_from_this());
        block->Fall(
            home,
            [this, life, generation, keep, pending] {
                if (life.expired() || !IsCurrent(generation)) return;
                Transit::RestoreLandedScale(*keep);
                CountDown(pending);
            },
            Transit::FallDuration(start, home));
    }
    CountDown(pending);
}

void OnlineMatch3BoardApplier::HandleBoosterCreate(const Json& entry) {
    Cell* cell = CellAt(entry);
    if (!cell) return;
    const std::string name = StringOrEmpty(entry, "boosterType");
    // An absent jumboCount reads as 1 here, where snapshots read it as 0: the operation itself
    // says that a jumbo exists.
    if (OnlineBoosterPresenter::IsJumboName(name))
        OnlineBoosterPresenter::AttachJumboVisual(cell, JsonRead::Int(entry, "jumboCount").value_or(1));
    else
        OnlineBoosterPresenter::AttachBoosterVisual(cell, name, EngineView(), true);
}

void OnlineMatch3BoardApplier::HandleBoosterActivate(const Json& entry, Completion next) {
    const auto x = JsonRead::Int(entry, "x").value_or(-1);
    const auto y = JsonRead::Int(entry, "y").value_or(-1);
    const std::string name = StringOrEmpty(entry, "boosterType");
    const auto affected = OnlineBoosterPresenter::ParseAffectedCells(JsonRead::Member(entry, "affectedCells"));
    // The affected list goes to the activation effect, while this one names the cells emptied once
    // the effect completes. It is parsed up front and captured by value, so the callback does not
    // depend on the JSON.
    const auto removed = OnlineBoosterPresenter::ParseAffectedCells(JsonRead::Member(entry, "removedCells"));
    OnlineBoosterPresenter::RemoveBoosterVisual(_board->GetCell(x, y));
    std::weak_ptr<int> life = _life;
    const std::int32_t generation = _animationGeneration;
    OnlineBoosterPresenter::PlayActivation(
        OnlineView(), name, Point(x, y), affected,
        [this, life, generation, removed, next = std::move(next)] {
            if (life.expired() || !IsCurrent(generation)) return;
            for (const Point& p : removed)
                if (Cell* cell = _board->GetCell(p)) {
                    OnlineBoosterPresenter::RemoveBoosterVisual(cell);
                    OnlineBlockClear::RemoveBlockImmediate(*cell);
                }
            next();
        },
        [this, life, generation] { return !life.expired() && IsCurrent(generation); });
}

void OnlineMatch3BoardApplier::HandleBoosterCombo(const Json& entry, Completion next) {
    const auto x = JsonRead::Int(entry, "x").value_or(-1);
    const auto y = JsonRead::Int(entry, "y").value_or(-1);
    OnlineBoosterPresenter::RemoveBoosterVisual(_board->GetCell(x, y));
    std::weak_ptr<int> life = _life;
    const std::int32_t generation = _animationGeneration;
    OnlineBoosterPresenter::PlayCombo(OnlineView(), StringOrEmpty(entry, "typeA"), StringOrEmpty(entry, "typeB"),
                                      Point(x, y), [this, life, generation, next = std::move(next)] {
                                          if (!life.expired() && IsCurrent(generation)) next();
                                      });
}

void OnlineMatch3BoardApplier::HandleObstacle(const Json& entry, bool destroy) {
    const std::string id = StringOrEmpty(entry, "id");
    const std::int32_t health = destroy ? 0 : JsonRead::Int(entry, "health").value_or(0);
    if (!id.empty()) {
        std::string clip;
        // "ironwall" is tested before "iron" because it contains it; the other order would give
        // walls the plain iron sound. An id that matches nothing leaves clip empty, and
        // PlayDeduplicated ignores that.
        if (id.find("ironwall") != std::string::npos)
            clip = destroy ? "WallDestroy" : "WallBreak";
        else if (id.find("lock") != std::string::npos)
            clip = "chain-break";
        else if (id.find("wood") != std::string::npos)
            clip = "wood";
        else if (id.find("glass") != std::string::npos)
            clip = "glass";
        else if (id.find("iron") != std::string::npos)
            clip = "iron";
        PlayDeduplicated(entry, clip);
    }
    Cell* cell = CellAt(entry);
    if (!cell) return;
    // Collected first, because RemoveInstance would change the module list while it is being
    // walked.
    std::vector<RestrictionModule*> obstacles;
    for (auto* module : cell->GetModules())
        if (auto* restriction = dynamic_cast<RestrictionModule*>(module)) obstacles.push_back(restriction);
    for (auto it = obstacles.rbegin(); it != obstacles.rend(); ++it) {
        RestrictionModule* module = *it;
        const std::string own = module->id.value_or(std::string());
        // Skips a module when both ids are present and its own does not contain the entry's:
        // "wood" reaches "wood_1" but not "glass_1". If either id is empty the module is taken.
        if (!id.empty() && !own.empty() && own.find(id) == std::string::npos) continue;
        module->SetHealthValue(health);
        if (destroy) {
            module->Dispose();
            cell->RemoveInstance(*module);
        }
    }
}

void OnlineMatch3BoardApplier::HandleSpecialClear(const Json& entry) {
    const std::string kind = StringOrEmpty(entry, "kind");
    if (kind == "flower")
        PlayDeduplicated(entry, "bucket-splash-onboard");
    else if (kind == "sofa")
        PlayDeduplicated(entry, "ReleaseSofa");
    else if (kind == "candle")
        PlayDeduplicated(entry, "candle-clear");
    if (Cell* cell = CellAt(entry)) {
        OnlineBoosterPresenter::RemoveBoosterVisual(cell);
        OnlineBlockClear::RemoveBlockImmediate(*cell);
    }
}

void OnlineMatch3BoardApplier::HandleMeterStep(const Json& entry) {
    PlaySound("meter-sfx");
    // The fall is not waited for, yet its logical moves are finished on return, so the block
    // spawned below can go into a cell they have just vacated.
    if (const Json* moves = JsonRead::Array(entry, "moves"); moves && !moves->empty()) StartFall(moves, nullptr);
    const Json* spawn = JsonRead::Object(entry, "spawn");
    Cell* cell = spawn ? CellAt(*spawn) : nullptr;
    if (cell && _boardViewData)
        OnlineBlockSpawner::CreateBlockFromTypeId(*cell, JsonRead::Int(*spawn, "blockTypeId").value_or(0),
                                                  *_boardViewData);
}

// The pairs of a reshuffle, one after another; exchanges that complete at once are taken by the
// loop here instead of a call per pair.
struct OnlineMatch3BoardApplier::PairWalk {
    // Holds the turn's JSON, which swaps points into, across exchanges that outlast the current
    // step.
    std::shared_ptr<const Json> keep;
    const Json* swaps = nullptr;
    std::size_t next = 0;
    bool looping = false;
    bool again = false;
    std::function<void()> done;
};

void OnlineMatch3BoardApplier::HandleReshuffle(const Json& entry, Completion next) {
    PlayDeduplicated(entry, "Reshuffle");
    RaiseShuffle(true);
    auto chain = std::make_shared<PairWalk>();
    chain->keep = _run ? _run->turn : nullptr;
    chain->swaps = JsonRead::Array(entry, "swaps");
    std::weak_ptr<int> life = _life;
    const std::int32_t generation = _animationGeneration;
    chain->done = [this, life, generation, next = std::move(next)] {
        if (life.expired() || !IsCurrent(generation)) return;
        RaiseShuffle(false);
        next();
    };
    // Walks the pairs from chain->next; a pair whose exchange completes later resumes it.
    auto walk = std::make_shared<std::function<void()>>();
    // The walk refers to itself weakly, since a strong reference stored inside it would be a cycle
    // that keeps it alive forever.
    std::weak_ptr<std::function<void()>> weakWalk = walk;
    *walk = [this, life, generation, chain, weakWalk] {
        if (life.expired() || !IsCurrent(generation)) return;
        if (chain->looping) {
            chain->again = true;
            return;
        }
        chain->looping = true;
        do {
            chain->again = false;
            bool started = false;
            // Skips pairs with an unusable cell until one exchange starts. Pairs run one at a time
            // because a later pair may name a cell that an earlier one changes, and
            // AnimatedExchange reads a cell's modules as it starts.
            while (!started && chain->swaps && chain->next < chain->swaps->size()) {
                const Json& pair = (*chain->swaps)[chain->next++];
                Cell* a = pair.is_object() ? CellAt(ReadCellPoint(JsonRead::Member(pair, "from"))) : nullptr;
                Cell* b = pair.is_object() ? CellAt(ReadCellPoint(JsonRead::Member(pair, "to"))) : nullptr;
                if (!a || !b) continue;
                started = true;
                auto self = weakWalk.lock();
                AnimatedExchange(*a, *b, false, generation, 0, [self] {
                    if (self) (*self)();
                });
                if (life.expired() || !IsCurrent(generation)) return;
            }
            // Reached when the list is used up or absent. The looping flag is reset and done moved
            // out before the call, which may carry the replay on into later operations.
            if (!started) {
                chain->looping = false;
                auto done = std::move(chain->done);
                chain->done = nullptr;
                if (done) done();
                return;
            }
        } while (chain->again);
        chain->looping = false;
    };
    // The exchange a pair waits on holds the walk; nothing else does once this returns.
    (*walk)();
}

void OnlineMatch3BoardApplier::HandleRecolor(const Json& entry, Completion next) {
    PlayDeduplicated(entry, "Reshuffle");
    RaiseShuffle(true);
    std::weak_ptr<int> life = _life;
    const std::int32_t generation = _animationGeneration;
    // The replacement runs after a delay; keep holds the turn so that cells still points at live
    // JSON by then.
    auto keep = _run ? _run->turn : nullptr;
    const Json* cells = JsonRead::Array(entry, "cells");
    BoardReplacement(
        generation,
        [this, life, keep, cells] {
            if (life.expired() || !cells || !_boardViewData) return;
            for (const Json& item : *cells)
                if (Cell* cell = item.is_object() ? CellAt(item) : nullptr)
                    OnlineBlockSpawner::CreateBlockFromTypeId(
                        *cell, JsonRead::Int(item, "blockTypeId").value_or(0), *_boardViewData);
        },
        [this, life, next = std::move(next)] {
            if (life.expired()) return;
            RaiseShuffle(false);
            next();
        });
}

// ---- pieces ----

void OnlineMatch3BoardApplier::LogicalExchange(Cell& a, Cell& b) {
    if (a.Contains<BoosterModule>() || b.Contains<BoosterModule>())
        a.ExchangeModulesForSwap(b);
    else
        a.ExchangeBlocks(b);
}

// Slides the views first and exchanges the cells' contents after the last one has arrived. The
// cells are held as raw pointers, so they have to outlive the animation unless the counters move
// on, as Configure makes them.
void OnlineMatch3BoardApplier::AnimatedExchange(Cell& a, Cell& b, bool sweep, std::int32_t generation,
                                                std::int32_t epoch, Completion onDone) {
    std::weak_ptr<int> life = _life;
    Cell* pa = &a;
    Cell* pb = &b;
    auto arrived = MakeCountdown([this, life, pa, pb, generation, epoch, onDone = std::move(onDone)] {
        if (life.expired()) return;
        // An epoch above 0 marks an optimistic swap, which a newly arrived turn does not stop
        // although it raises the generation. If the swap started under epoch 4 and a revert made
        // that 5, the arrival is dropped. With epoch 0 the generation decides, and a negative one
        // is not checked.
        const bool passes = epoch > 0 ? epoch == _optimisticSwapEpoch && IsTrackingOptimisticSwap()
                                      : generation < 0 || IsCurrent(generation);
        if (!passes) return;
        LogicalExchange(*pa, *pb);
        if (epoch > 0) {
            IsOptimisticSwapInProgress = false;
            _optimisticBlocksExchanged = true;
            _optimisticSwapVisualActive = false;
        }
        if (onDone) onDone();
    });
    auto* blockA = a.GetModule<BlockModule>();
    auto* blockB = b.GetModule<BlockModule>();
    auto* boosterA = a.GetModule<BoosterModule>();
    auto* boosterB = b.GetModule<BoosterModule>();
    // Two plain blocks give 1 + 2 = 3 counts: two arrivals and the starter's. With nothing in
    // either cell the count stays 1, and the last line here finishes the exchange before
    // returning.
    arrived->pending += (blockA ? 1 : 0) + (blockB ? 1 : 0) + (boosterA ? 1 : 0) + (boosterB ? 1 : 0);
    auto down = [arrived] { CountDown(arrived); };
    if (blockA) blockA->MoveTo(b.position, down, sweep);
    if (blockB) blockB->MoveTo(a.position, down, false);
    if (boosterA) boosterA->MoveTo(b.position, down, sweep);
    if (boosterB) boosterB->MoveTo(a.position, down, false);
    CountDown(arrived);
}

void OnlineMatch3BoardApplier::ClearOptimisticTracking() {
    _optimisticFromX.reset();
    _optimisticFromY.reset();
    _optimisticToX.reset();
    _optimisticToY.reset();
    _optimisticBlocksExchanged = false;
    _optimisticSwapVisualActive = false;
    IsOptimisticSwapInProgress = false;
}

bool OnlineMatch3BoardApplier::MatchesOptimistic(Point from, Point to) const {
    if (!IsTrackingOptimisticSwap()) return false;
    const Point a(*_optimisticFromX, *_optimisticFromY);
    const Point b(*_optimisticToX, *_optimisticToY);
    // The server may name the two cells in either order: a local swap of (1,2) to (1,3) also
    // matches (1,3) to (1,2).
    return (from == a && to == b) || (from == b && to == a);
}

void OnlineMatch3BoardApplier::PlayOptimisticSwap(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                                                  std::int32_t toY) {
    Cell* a = _board ? _board->GetCell(fromX, fromY) : nullptr;
    Cell* b = _board ? _board->GetCell(toX, toY) : nullptr;
    if (!a || !b) return;
    _optimisticFromX = fromX;
    _optimisticFromY = fromY;
    _optimisticToX = toX;
    _optimisticToY = toY;
    _matchChromIndex = 0;
    _optimisticBlocksExchanged = false;
    // The flags are set before AnimatedExchange, which can finish at once and clears them on
    // arrival; setting them later would leave a finished swap marked as running.
    IsOptimisticSwapInProgress = true;
    _optimisticSwapVisualActive = true;
    const std::int32_t epoch = ++_optimisticSwapEpoch;
    PlaySound("Switch");
    AnimatedExchange(*a, *b, true, _animationGeneration, epoch, nullptr);
}

void OnlineMatch3BoardApplier::RevertOptimisticSwap(std::function<void()> onDone) {
    auto done = [&onDone] {
        if (onDone) onDone();
    };
    if (!IsTrackingOptimisticSwap()) return done();
    Cell* a = _board ? _board->GetCell(*_optimisticFromX, *_optimisticFromY) : nullptr;
    Cell* b = _board ? _board->GetCell(*_optimisticToX, *_optimisticToY) : nullptr;
    const bool exchanged = _optimisticBlocksExchanged;
    // Raised before the movement stops, so the forward swap's arrival can no longer exchange the
    // cells.
    ++_optimisticSwapEpoch;
    StopBlockMovement(a);
    StopBlockMovement(b);
    ClearOptimisticTracking();
    if (!a || !b) return done();
    IsOptimisticSwapInProgress = true;
    if (exchanged) {
        // The cells have already been exchanged, so they are exchanged back with an animation.
        // Epoch 0 places it under the generation check, and the new generation retires whatever
        // was replaying.
        const std::int32_t generation = ++_animationGeneration;
        std::weak_ptr<int> life = _life;
        AnimatedExchange(*a, *b, false, generation, 0, [this, life, onDone = std::move(onDone)] {
            if (life.expired()) return;
            IsOptimisticSwapInProgress = false;
            if (onDone) onDone();
        });
        return;
    }
    SnapViews(a, false);
    SnapViews(b, false);
    IsOptimisticSwapInProgress = false;
    done();
}

void OnlineMatch3BoardApplier::FinishOptimisticSwap(Completion next) {
    std::weak_ptr<int> life = _life;
    const std::int32_t generation = _animationGeneration;
    const Point a(*_optimisticFromX, *_optimisticFromY);
    const Point b(*_optimisticToX, *_optimisticToY);
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakPoll = poll;
    *poll = [this, life, generation, a, b, weakPoll, next = std::move(next)] {
        if (life.expired() || !IsCurrent(generation)) return;
        // Waiting lets the animation's own arrival do the exchange; doing it here while that is
        // still pending would exchange the cells twice and undo the swap.
        if (_optimisticSwapVisualActive || IsOptimisticSwapInProgress) {
            auto self = weakPoll.lock();
            UnscaledDelay(OptimisticPollSeconds, [self] {
                if (self) (*self)();
            });
            return;
        }
        // Read after the wait: a swap animation that finished meanwhile has already exchanged.
        Cell* ca = _board->GetCell(a);
        Cell* cb = _board->GetCell(b);
        if (!_optimisticBlocksExchanged && ca && cb) LogicalExchange(*ca, *cb);
        StopBlockMovement(ca);
        StopBlockMovement(cb);
        SnapViews(ca, true);
        SnapViews(cb, true);
        // Tracking ends before next runs, so a further swap operation on the same two cells is
        // played as a new one.
        ClearOptimisticTracking();
        next();
    };
    // Only the delayed call holds the poll once this returns.
    (*poll)();
}

// Shrinks the current blocks, runs replace, grows the blocks that are there afterwards, then calls
// done. The two delays set the pace, not the tweens, so a killed tween cannot hold up the
// sequence.
void OnlineMatch3BoardApplier::BoardReplacement(std::int32_t generation, Completion replace, Completion done) {
    for (auto* content : BlockContents(*_board)) {
        Platform::Tweens::Kill(content);
        Platform::Tweens::Scale(*content, 0.0f, ReplacementShrinkSeconds)
            .SetEase(Platform::Ease::InQuad)
            .SetUpdate(true);
    }
    std::weak_ptr<int> life = _life;
    UnscaledDelay(ReplacementReplaceAfterSeconds, [this, life, generation, replace = std::move(replace),
                                                   done = std::move(done)] {
        if (life.expired() || !IsCurrent(generation)) return;
        if (replace) replace();
        if (life.expired() || !IsCurrent(generation)) return;
        // Looked up again because replace may have created new blocks; they are set to scale 0
        // first so that they grow from nothing instead of appearing at full size.
        for (auto* content : BlockContents(*_board)) {
            content->SetLocalScale({0, 0, 0});
            Platform::Tweens::Kill(content);
            Platform::Tweens::Scale(*content, 1.0f, ReplacementGrowSeconds)
                .SetEase(Platform::Ease::OutQuad)
                .SetUpdate(true);
        }
        UnscaledDelay(ReplacementDoneAfterSeconds, [this, life, generation, done] {
            if (!life.expired() && IsCurrent(generation) && done) done();
        });
    });
}

}  // namespace Quillmoor::Online
