#include "match3/states/match_state.h"

#include <algorithm>
#include <string>

#include "match3/board/match_behaviour.h"
#include "match3/cells/cell.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/behaviour_bridge.h"
#include "match3/views/i_board_view.h"

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;
using Cells::Modules::BlockModule;

namespace {

bool Holds(const MatchInfo& m, const Cell* c) {
    return std::find(m.MatchedCells.begin(), m.MatchedCells.end(), c) != m.MatchedCells.end();
}

// The first cell of a's list that b holds too; nullptr when they share none.
Cell* Intersection(const MatchInfo& a, const MatchInfo& b) {
    for (Cell* c : a.MatchedCells)
        if (Holds(b, c)) return c;
    return nullptr;
}

void Absorb(MatchInfo& into, const MatchInfo& from) {
    for (Cell* c : from.MatchedCells)
        if (!Holds(into, c)) into.MatchedCells.push_back(c);
}

bool IsLine(MatchType t) {
    return t == MatchType::Horizontal || t == MatchType::Vertical;
}

// One merge step: every eligible record absorbs every record `canAbsorb` allows that
// intersects it; absorbed records leave the list when the step ends.
template <typename Eligible, typename CanAbsorb, typename OnAbsorb>
void Step(MatchInfoList& list, Eligible eligible, CanAbsorb canAbsorb, OnAbsorb onAbsorb) {
    // A move makes a handful of records: their marks fit on the stack.
    constexpr std::size_t kOnStack = 32;
    bool onStack[kOnStack] = {};
    std::vector<bool> onHeap(list.size() > kOnStack ? list.size() : 0, false);
    auto mark = [&](std::size_t k) {
        if (list.size() > kOnStack) onHeap[k] = true;
        else onStack[k] = true;
    };
    auto marked = [&](std::size_t k) { return list.size() > kOnStack ? bool(onHeap[k]) : onStack[k]; };
    bool any = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (marked(i) || !eligible(list[i])) continue;
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (j == i || !canAbsorb(list[i], list[j])) continue;
            Cell* at = Intersection(list[i], list[j]);
            if (!at) continue;
            Absorb(list[i], list[j]);
            onAbsorb(list[i], at);
            mark(j);
            any = true;
        }
    }
    if (!any) return;  // every record stays where it is
    std::vector<bool> absorbed(list.size(), false);
    for (std::size_t k = 0; k < list.size(); ++k) absorbed[k] = marked(k);
    MatchInfoList kept;
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!absorbed[i]) kept.push_back(std::move(list[i]));
    list = std::move(kept);
}

}  // namespace

void MatchInfoMerger::Merge(MatchInfoList& list) {
    for (auto& m : list)
        if (IsLine(m.matchType) && m.MatchedCells.size() > 4) {
            m.matchType = MatchType::Rainbow;
            m.OriginCell = m.MatchedCells[m.MatchedCells.size() / 2];
        }
    auto any = [](const MatchInfo&, const MatchInfo&) { return true; };
    auto keep = [](MatchInfo&, Cell*) {};
    Step(
        list, [](const MatchInfo& m) { return m.matchType == MatchType::Rainbow; }, any, keep);
    Step(
        list, [](const MatchInfo& m) { return IsLine(m.matchType); },
        [](const MatchInfo&, const MatchInfo& o) { return IsLine(o.matchType); },
        [](MatchInfo& m, Cell* at) {
            m.matchType = MatchType::Cross;
            m.OriginCell = at;
        });
    Step(
        list, [](const MatchInfo& m) { return m.matchType == MatchType::Cross; }, any, keep);
    Step(
        list, [](const MatchInfo& m) { return IsLine(m.matchType) && m.MatchedCells.size() > 3; }, any,
        [](MatchInfo& m, Cell* at) { m.OriginCell = at; });
    Step(
        list, [](const MatchInfo& m) { return m.matchType == MatchType::Square; },
        [](const MatchInfo&, const MatchInfo& o) { return o.MatchedCells.size() == 3; },
        [](MatchInfo& m, Cell* at) { m.OriginCell = at; });
}

void MatchState::OnEnter() {
    FlagState::OnEnter();
    BehaviourBridge::Deselect(board());
    BehaviourBridge::BeginResolutionPass(board());
    if (CommingFromSwap) AudioChromIndex = 0;
    _matchBehaviour->CheckMatches([this] { OnMatches(); },
                                  [this] {
                                      BehaviourBridge::ForgetPendingSwapActivation(board());
                                      _finished = true;
                                  });
    ResetCombos();
    CommingFromSwap = false;
}

void MatchState::OnMatches() {
    MatchInfoMerger::Merge(board().MatchInfos());
    for (auto& info : board().MatchInfos())
        for (Cell* cell : info.MatchedCells) {
            cell->Hit(HitType::Direct, 1);
            if (!IgnoreAdjacent) cell->HitAdjacents();
        }
    _finished = true;
    IgnoreAdjacent = false;
    AudioChromIndex = std::min(AudioChromIndex + 1, 7);
    View::BoardViewServices::PlayAudio("Match_chrom_" + std::to_string(AudioChromIndex));
}

void MatchState::ResetCombos() {
    if (!CommingFromSwap) return;
    ForEachPlayable([](Cell& cell) {
        if (cell.IsLocked(ActionType::HitBlock, Direction::Center)) return;
        auto* block = cell.GetModule<BlockModule>();
        if (!block) return;
        if (cell.HitType == HitType::None ||
            (cell.HitType == HitType::Indirect && QuestGiver::IsInQuest(*block) && block->Count > 1 &&
             !block->IsJumbo))
            block->ResetCount();
    });
}

}  // namespace Quillmoor::Match3::BoardStates
