/*
 * Keeps the goals, moves and coupons of the running level in one static state, and picks the cell
 * a seeking booster should aim at. SetData ties it to a board and subscribes to moves, added
 * moves, cleared modules and the entry of the swap state; the first three change the counters, the
 * last runs CheckFinish, which turns them into a win or a loss. Because the state is static, it
 * serves one level at a time, and Dispose has to cut the listeners before the board goes.
 * GetQuestPos scans the board anew on each call and goes through a fixed list of priorities.
 */
#include "match3/puzzle/quest_giver.h"

#include <string_view>

#include "core/logging/log.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/states/swap_state.h"
#include "match3/views/i_board_view.h"
#include "platform/random/seeded_random.h"

#include <algorithm>

namespace Quillmoor::Match3 {

using Cells::Cell;
using Cells::Point;
using namespace Cells::Modules;

void OrderedPointSet::Add(Point p) {
    // Points keep the order they were added in, which matters because GetQuestPos takes the first
    // one that fits. The search is linear.
    if (!Contains(p)) items_.push_back(p);
}
bool OrderedPointSet::Contains(Point p) const { return std::find(items_.begin(), items_.end(), p) != items_.end(); }
void OrderedPointSet::Clear() { items_.clear(); }

namespace {

struct QuestState {
    Platform::SeededRandom aimRandom;  // the seeking boosters' pick when no goal is left to aim at
    std::int32_t currentMoves = 0;
    std::int32_t coupons = 0;
    bool isFinished = false;
    std::shared_ptr<std::vector<View::QuestData>> questData = std::make_shared<std::vector<View::QuestData>>();
    // Goals for which IsInQuest by name has already given its one last "yes" after they reached
    // zero.
    std::vector<std::string> finishedQuestsInView;
    std::vector<std::shared_ptr<View::BlockQuestView>> questBlockTypes;
    std::vector<Cell*> lockQuests;
    Board* board = nullptr;
    View::IBoardView* boardView = nullptr;
    std::shared_ptr<Match3Result> match3Result;
    View::IEffect* warningEffect = nullptr;
    Platform::ScopedConnection warningConnection;
    std::map<std::string, std::vector<Point>> questPoints;
    // Working lists of ExtractAllInformation, valid only for the scan that filled them.
    OrderedPointSet allquestPoints, allGlassPoints, allIronPoints, allWoodPoints, allPlantPoints, allCandlePoints,
        allUnParquetCells;
    std::vector<Point> notHitPoints;
    Platform::Connection moveConnection, addMovesConnection, clearedConnection, swapEnterConnection;
};

// Inline: the player asks whether the level is over every frame.
[[gnu::always_inline]] inline QuestState& S() {
    // Built on first use, so it does not depend on the order in which other static objects are set
    // up.
    static QuestState state;
    return state;
}

Platform::Event<const MoveData&>& BlocksMatchedEvent() {
    static Platform::Event<const MoveData&> e;
    return e;
}
Platform::Event<const Match3Result&>& FinishedEvent() {
    static Platform::Event<const Match3Result&> e;
    return e;
}

void InvokeBlockMatchedEvent() {
    // Raised for every cleared module: the goals are copied only for someone listening.
    if (BlocksMatchedEvent().Empty()) return;
    auto& s = S();
    MoveData data;
    // The goals are copied for the listener, whereas MatchInfos points into the board and must not
    // be kept longer than the board lives.
    data.RemainingQuests = *s.questData;
    data.MatchInfos = s.board ? &s.board->MatchInfos() : nullptr;
    data.RemainingMoves = s.currentMoves;
    data.TotalCoupons = s.coupons;
    BlocksMatchedEvent().Raise(data);
}

void RecycleWarningEffect() {
    auto& s = S();
    // Disconnected before the release, so an effect that has been given back can no longer call in
    // here.
    s.warningConnection.Disconnect();
    View::BoardViewServices::ReleaseEffect(s.warningEffect);
    s.warningEffect = nullptr;
}

bool IsAllQuestsDone() {
    // A level without goals counts as done, so CheckFinish reports a win for it.
    for (auto& q : *S().questData)
        if (q.count > 0) return false;
    return true;
}

}  // namespace

void QuestGiver::SetData(Board& board, View::IBoardView* boardView, const PuzzleQuestData& puzzleQuestData) {
    auto& s = S();
    s.questBlockTypes.clear();
    s.board = &board;
    s.aimRandom.Reseed(board.Random().Seed());
    s.boardView = boardView;
    s.currentMoves = puzzleQuestData.totalMoves;
    // A new vector instead of a cleared one: a Match3Result of the earlier level shares the old
    // one and keeps its numbers.
    s.questData = std::make_shared<std::vector<View::QuestData>>();
    for (auto& look : puzzleQuestData.questDatas) {
        if (!look) continue;
        s.questData->push_back(View::QuestData{look->QuestName(), look->count});
        // Every goal is counted, but only block goals go on this second list, from which
        // RequiredBlockTypeIfAny picks the block kinds the board lacks.
        if (auto block = std::dynamic_pointer_cast<View::BlockQuestView>(look)) s.questBlockTypes.push_back(block);
    }
    s.finishedQuestsInView.clear();
    s.isFinished = false;
    s.coupons = 0;
    s.moveConnection = board.OnSuccessMove.Subscribe([] { QuestGiver::ReduceAMove(); });
    s.addMovesConnection = board.OnAddMoves.Subscribe([](std::int32_t n) { QuestGiver::AddMoves(n); });
    s.clearedConnection = BaseModule::Cleared().Subscribe([](BaseModule* m) { QuestGiver::OnModuleCleared(m); });
    s.swapEnterConnection = BoardStates::SwapState::EnterState().Subscribe([] { QuestGiver::CheckFinish(); });
    s.match3Result.reset();
    s.lockQuests.clear();
    // The locked cells are collected once, so a cleared block visits only these instead of the
    // whole board. The loop relies on CellAt giving a cell for each position inside the width and
    // height.
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Cell* c = board.CellAt(x, y);
            if (c->Contains<LockQuestModule>()) s.lockQuests.push_back(c);
        }
}

void QuestGiver::RemoveListeners() {
    auto& s = S();
    Logger::Log::Debug("Match3", "QuestGiver. remove all listeners");
    s.moveConnection.Disconnect();
    s.addMovesConnection.Disconnect();
    s.clearedConnection.Disconnect();
    s.swapEnterConnection.Disconnect();
}

// The counters and the last result stay readable afterwards. Outside listeners of OnBlocksMatched
// and OnFinished are dropped as well, so they have to subscribe again for the next level.
void QuestGiver::Dispose() {
    RemoveListeners();
    S().lockQuests.clear();
    BlocksMatchedEvent().Clear();
    FinishedEvent().Clear();
}

void QuestGiver::ReduceAMove() {
    auto& s = S();
    s.currentMoves -= 1;
    InvokeBlockMatchedEvent();
    // Tested for equality, so the warning comes once on the way from 6 to 5 and not on each later
    // move. If moves are added and the count falls to 5 again, it plays again, which is why an
    // earlier effect is released first.
    if (s.currentMoves == 5) {
        RecycleWarningEffect();
        s.warningEffect = View::BoardViewServices::PlayEffect("move-warning", 0.0f, 0.0f);
        if (s.warningEffect) s.warningConnection = s.warningEffect->OnComplete.Subscribe([] { RecycleWarningEffect(); });
        View::BoardViewServices::PlayAudio("5MovesLeft", 0.0f);
    }
}

void QuestGiver::AddMoves(std::int32_t value) {
    auto& s = S();
    s.currentMoves += value;
    // Reopens a level that had ended: after a loss at 0 moves, adding 5 lets play go on, and
    // CheckFinish can report a second result.
    s.isFinished = false;
    InvokeBlockMatchedEvent();
}

void QuestGiver::OnModuleCleared(BaseModule* module) {
    if (!module) return;
    auto& s = S();
    // A module that is not a block counts as one item; a block counts for as many as its Count
    // says.
    std::int32_t n = 1;
    // Nearly every cleared module is a plain block: its kind answers without a cast.
    auto* block = module->ExactKind() == BlockModule::kKind ? static_cast<BlockModule*>(module)
                                                             : dynamic_cast<BlockModule*>(module);
    if (block) {
        n = block->Count;
        if (block->HasCoupon) s.coupons += 1;
        // Goals are matched by module id further down, so these blocks take the id of their kind
        // first. A flower does so only when it has no color.
        if (block->blockType.IdIs(BlockIDs::Meter)) block->id = BlockIDs::Meter;
        if (block->blockType.IdIs(BlockIDs::flower) && block->blockType.color == BlockColor::None)
            block->id = BlockIDs::flower;
        if (!s.lockQuests.empty()) {
            auto cells = s.lockQuests;  // a count-down may take a cell off the list
            for (Cell* c : cells)
                if (auto* lock = c->GetModule<LockQuestModule>(); lock && lock->color == block->blockType.color)
                    lock->ReduceCount(n);
        }
    }
    // Read in place: nothing below changes the module's id.
    static const std::string kNoId;
    const std::string& id = module->id ? *module->id : kNoId;
    // The count stops at zero: with 2 left and a block worth 4, the goal ends at 0 and not at -2.
    // If several goals share the name, all of them go down.
    for (auto& q : *s.questData)
        if (q.QuestName == id) q.count = std::max(0, q.count - n);
    // Raised even when no goal matched, since the coupons may have changed.
    InvokeBlockMatchedEvent();
}

void QuestGiver::CheckFinish() {
    auto& s = S();
    if (s.isFinished) return;
    WinStatus status;
    // The win is tested first, so reaching the last goal with the last move, at 0 moves left, is a
    // win and not a loss.
    if (IsAllQuestsDone()) status = WinStatus::Win;
    else if (s.currentMoves == 0) status = WinStatus::Lose;
    else return;
    auto result = std::make_shared<Match3Result>();
    result->winStatus = status;
    // Shares the live goal list instead of copying it, so goals that change after this result was
    // made show up in it too.
    result->RemainingQuests = s.questData;
    result->RemainingMoves = s.currentMoves;
    result->TotalCoupons = s.coupons;
    s.match3Result = result;
    // Set before the event is raised, so a listener that calls AddMoves can clear it again and the
    // level stays open. The result is stored first for the same reason: LastResult already holds
    // it during the event.
    s.isFinished = true;
    if (!FinishedEvent().Empty()) FinishedEvent().Raise(*result);
    Logger::Log::Debug("Match3", "Finished. " + ToString(status) + " - " + std::to_string(s.currentMoves));
}

// Not a plain query, since it remembers its answers. For a goal that has reached zero, the first
// call still returns true and notes the name; later calls return false.
bool QuestGiver::IsInQuest(const std::string& questName) {
    if (questName.empty()) return false;
    auto& s = S();
    auto& finished = s.finishedQuestsInView;
    for (auto& q : *s.questData) {
        if (q.QuestName != questName) continue;
        if (std::find(finished.begin(), finished.end(), q.QuestName) != finished.end()) continue;
        if (q.count >= 1) return true;
        finished.push_back(q.QuestName);
        return true;
    }
    return false;
}

// Unlike the overload by name this changes nothing, and a finished goal is false at once. Flowers
// are never reported here, and the first goal with the module's id decides.
bool QuestGiver::IsInQuest(const BaseModule& module) {
    // As a view of the literal: asked of most blocks a move, a C string would be measured each time.
    if (!module.id || module.id->empty() || std::string_view(*module.id) == std::string_view(BlockIDs::flower))
        return false;
    for (auto& q : *S().questData)
        if (q.QuestName == *module.id) return q.count > 0;
    return false;
}

std::int32_t QuestGiver::GetBlockTypeCountInBoard(const BlockType& type) {
    auto* board = S().board;
    if (!board) return 0;
    std::int32_t count = 0;
    for (std::int32_t x = 0; x < board->Width(); ++x)
        for (std::int32_t y = 0; y < board->Height(); ++y) {
            Cell* c = board->CellAt(x, y);
            if (c->IsVisible && c->BlockTypeRef() == type) ++count;
        }
    return count;
}

bool QuestGiver::BoardHasBlockType(const BlockType& type, std::int32_t maxCount) {
    // A limit of zero means the board never needs more of this kind, so the answer is true even
    // without a board.
    if (maxCount == 0) return true;
    auto* board = S().board;
    if (!board) return false;
    std::int32_t count = 0;
    for (std::int32_t x = 0; x < board->Width(); ++x)
        for (std::int32_t y = 0; y < board->Height(); ++y) {
            Cell* c = board->CellAt(x, y);
            // The counter goes up only for visible cells of the right type, because it stands last
            // in the condition. The scan ends as soon as the limit is reached.
            if (c->IsVisible && c->BlockTypeRef() == type && ++count >= maxCount) return true;
        }
    return false;
}

BlockType QuestGiver::RequiredBlockType() {
    const BlockType* required = RequiredBlockTypeIfAny();
    return required ? *required : BlockType::None();
}

// Finds the first block goal whose kind the board is short of. The pointer leads into that goal's
// view data, so it must not be kept past the next SetData, which replaces the goals. Null means
// nothing is needed.
const BlockType* QuestGiver::RequiredBlockTypeIfAny() {
    auto& s = S();
    for (auto& goal : s.questBlockTypes) {
        if (!goal->blockViewData) continue;
        const BlockType& t = goal->blockViewData->blockType;
        if (t.IdIs(BlockIDs::Meter) || t.IdIs(BlockIDs::flower)) continue;
        if (t.IdIs(BlockIDs::Plant)) {
            auto it = std::find_if(s.questData->begin(), s.questData->end(),
                                   [](const View::QuestData& q) { return q.QuestName == BlockIDs::Plant; });
            // No more plants are asked for once the board holds as many as the goal still needs:
            // with 3 left and 3 on the board, the goal is skipped. With fewer, the MaxCount test
            // below still applies.
            if (it != s.questData->end() && GetBlockTypeCountInBoard(t) >= it->count) continue;
        }
        // With a MaxCount of 2 and one such block on the board, the kind is returned; with two on
        // the board, the next goal is tried.
        if (BoardHasBlockType(t, goal->MaxCount)) continue;
        // A goal of kind None stands for no goal, as it always has.
        return t == BlockType::None() ? nullptr : &t;
    }
    return nullptr;
}

std::int32_t QuestGiver::GetMaxCount(const std::string& blockID) {
    for (auto& goal : S().questBlockTypes)
        if (goal->blockViewData && goal->blockViewData->blockType.IdOrEmpty() == blockID) return goal->MaxCount;
    // No goal for the kind gives 0, which BoardHasBlockType takes as "enough on the board".
    return 0;
}

void QuestGiver::RemoveLockQuest(Cell* cell) {
    auto& list = S().lockQuests;
    // Called for a cell that is no longer listed, this does nothing. OnModuleCleared walks a copy
    // of the list, so removing a cell during a count-down does not disturb its loop.
    if (auto it = std::find(list.begin(), list.end(), cell); it != list.end()) list.erase(it);
}

void QuestGiver::ExtractAllInformation() {
    auto& s = S();
    s.allquestPoints = OrderedPointSet();
    s.notHitPoints.clear();
    s.questPoints.clear();
    s.allGlassPoints.Clear();
    s.allIronPoints.Clear();
    s.allWoodPoints.Clear();
    s.allPlantPoints.Clear();
    s.allCandlePoints.Clear();
    s.allUnParquetCells.Clear();
    // Asked once before the scan, because a finished goal answers true only the first time; asking
    // per cell would give different answers within one scan.
    bool parquet = IsInQuest("parquet");
    auto* board = s.board;
    if (!board) return;
    for (std::int32_t x = 0; x < board->Width(); ++x)
        for (std::int32_t y = 0; y < board->Height(); ++y) {
            Cell* c = board->CellAt(x, y);
            // Cells that already have a hit type or carry a lock are left out of every list, so
            // none of them can be chosen as a target.
            if (c->HitType != HitType::None || c->Contains<LockModule>()) continue;
            Point p = c->position;
            // A cell can serve several goals and is then listed under each name, but only once in
            // allquestPoints. Goals at zero add nothing.
            for (auto& q : *s.questData) {
                if (q.count > 0 && c->HasModuleWithID(q.QuestName)) {
                    s.questPoints[q.QuestName].push_back(p);
                    s.allquestPoints.Add(p);
                }
            }
            if (parquet && c->CanHaveParquet()) s.allUnParquetCells.Add(p);
            if (c->Contains<GlassModule>()) s.allGlassPoints.Add(p);
            if (auto* w = c->GetModule<WoodIronModule>()) {
                // Matched as part of the id, so any id that contains the word counts.
                if (w->IdOrEmpty().find("wood") != std::string::npos) s.allWoodPoints.Add(p);
                if (w->IdOrEmpty().find("iron") != std::string::npos) s.allIronPoints.Add(p);
            }
            bool plant = false;
            c->context.ForEachModule([&](BaseModule* m) { plant = plant || m->IdOrEmpty() == "plant"; });
            if (plant) s.allPlantPoints.Add(p);
            // The last resort of GetQuestPos: visible cells without a cleared block or a candle,
            // whether or not a goal wants them.
            if (c->IsVisible && !c->ClearedBlock && !c->Contains<CandleModule>()) s.notHitPoints.push_back(p);
            // Only candles that are not active yet are worth aiming at.
            if (auto* candle = c->GetModule<CandleModule>(); candle && !candle->active) s.allCandlePoints.Add(p);
        }
}

// Tries the targets in a fixed order and returns the first that exists, so moving a step changes
// what boosters hit. The lists are refilled first because the board changes between calls.
Point QuestGiver::GetQuestPos() {
    ExtractAllInformation();
    auto& s = S();
    auto* board = s.board;
    if (!board) return Point::None();
    // A cell gets onto a goal's list through any of its modules. This checks that the block itself
    // is of the wanted kind.
    auto blockOfKind = [&](Point p, const char* kind) {
        auto* block = board->CellAt(p) ? board->CellAt(p)->GetModule<BlockModule>() : nullptr;
        return block && block->blockType.IdIs(kind);
    };
    // With a second set given, only points found in both count, but the order of the first set
    // decides.
    auto firstIn = [](const OrderedPointSet& set, const OrderedPointSet* also) -> std::optional<Point> {
        for (auto& p : set.Items())
            if (!also || also->Contains(p)) return p;
        return std::nullopt;
    };

    if (IsInQuest("flower") && s.questPoints.count("flower"))
        for (auto& p : s.questPoints["flower"])
            if (blockOfKind(p, BlockIDs::flower)) return p;
    if (auto p = firstIn(s.allCandlePoints, nullptr)) return *p;
    // Iron comes this early only where a goal wants it; other iron waits until almost the end.
    // Wood likewise has a second try without a goal, but sooner, right after glass.
    if (auto p = firstIn(s.allIronPoints, &s.allquestPoints)) return *p;
    if (auto p = firstIn(s.allWoodPoints, &s.allquestPoints)) return *p;
    if (auto p = firstIn(s.allGlassPoints, nullptr)) return *p;
    if (auto p = firstIn(s.allWoodPoints, nullptr)) return *p;
    if (IsInQuest("meter") && s.questPoints.count("meter"))
        for (auto& p : s.questPoints["meter"])
            if (blockOfKind(p, BlockIDs::Meter)) return p;
    // A plant is not aimed at directly. The search walks its column toward y = 0, passes over
    // other plants and invisible cells, and gives up at a locked cell. For a plant at y 5 with
    // another at 4 and an invisible cell at 3, the target is y 2 if that cell is visible, holds no
    // plant and is not locked.
    for (auto& plant : s.allPlantPoints.Items()) {
        for (std::int32_t y = plant.y - 1; y >= 0; --y) {
            Cell* c = board->CellAt(plant.x, y);
            if (!c) break;
            if (c->IsLocked(ActionType::HitBlock, Direction::Center)) break;
            auto* block = c->GetModule<BlockModule>();
            if ((block && block->IdOrEmpty() == "plant") || !c->IsVisible) continue;
            return c->position;
        }
    }
    if (auto p = firstIn(s.allUnParquetCells, nullptr)) return *p;

    // The goal with the fewest items left that still has a plain block to aim at.
    std::optional<Point> best, jumbo;
    std::int32_t m = 1000;
    for (auto& q : *s.questData) {
        // Plants had their turn above. A goal must have fewer items left than the best so far, so
        // on a tie the earlier goal stays, and goals with 1000 or more left do not take part.
        if (q.QuestName == "plant" || q.count <= 0 || !s.questPoints.count(q.QuestName) || q.count >= m) continue;
        BlockModule* plain = nullptr;
        BlockModule* big = nullptr;
        Point plainAt, bigAt;
        for (auto& p : s.questPoints[q.QuestName]) {
            auto* block = board->CellAt(p)->GetModule<BlockModule>();
            if (!block) continue;
            if (block->IsJumbo) {
                // Within a goal the block with the highest Count wins, and the first one found on
                // a tie.
                if (!big || block->Count > big->Count) big = block, bigAt = p;
            } else if (!plain || block->Count > plain->Count) {
                plain = block, plainAt = p;
            }
        }
        if (plain) {
            best = plainAt;
            // Only a plain block lowers the bar. With goal A at 8 and C at 5 both having plain
            // blocks, and B at 3 having only a jumbo, C is chosen: B does not shut it out.
            m = q.count;
        } else if (big) {
            jumbo = bigAt;
        }
    }
    if (best) return *best;
    // A jumbo is the target only if no goal offered a plain block.
    if (jumbo) return *jumbo;
    if (auto p = firstIn(s.allIronPoints, nullptr)) return *p;
    // Seeded from the board's seed, apart from its generator: a level plays the same for its
    // seed, and the board's own draws stay as they were.
    if (!s.notHitPoints.empty())
        return s.notHitPoints[static_cast<std::size_t>(
            s.aimRandom.Next(static_cast<std::int32_t>(s.notHitPoints.size())))];
    // Nothing left to aim at, so callers have to be ready for Point::None().
    return Point::None();
}

std::int32_t QuestGiver::CurrentMoves() { return S().currentMoves; }
// Writes the counter and nothing else: unlike AddMoves it raises no event and does not reopen a
// finished level.
void QuestGiver::SetCurrentMoves(std::int32_t moves) { S().currentMoves = moves; }
std::int32_t QuestGiver::Coupons() { return S().coupons; }
void QuestGiver::SetCoupons(std::int32_t coupons) { S().coupons = coupons; }
bool QuestGiver::IsFinished() { return S().isFinished; }
void QuestGiver::SetIsFinished(bool finished) { S().isFinished = finished; }
std::vector<Cell*>& QuestGiver::LockQuests() { return S().lockQuests; }
// The reference goes into the current level's list, which SetData replaces, so it should be
// fetched again for each level.
const std::vector<View::QuestData>& QuestGiver::QuestData() { return *S().questData; }
const std::vector<std::string>& QuestGiver::FinishedQuestsInView() { return S().finishedQuestsInView; }
const std::shared_ptr<Match3Result>& QuestGiver::LastResult() { return S().match3Result; }
Platform::Event<const MoveData&>& QuestGiver::OnBlocksMatched() { return BlocksMatchedEvent(); }
Platform::Event<const Match3Result&>& QuestGiver::OnFinished() { return FinishedEvent(); }

void QuestGiver::ResetStatics() {
    RemoveListeners();
    RecycleWarningEffect();
    // Comes after the two calls above, because it overwrites the connections and the effect
    // pointer they need. The two events live outside this state and are therefore cleared
    // separately.
    S() = QuestState();
    BlocksMatchedEvent().Clear();
    FinishedEvent().Clear();
}

}  // namespace Quillmoor::Match3
