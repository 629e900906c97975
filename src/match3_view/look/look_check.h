#pragma once
// Checks of a board look against what the game needs from it, each missing name reported by
// name ("effect \"trail\"", "tile \"glass1\"", "clip \"Switch\""):
//   CheckLookNames  - every effect id the board plays (with the ids composed for the look's own
//                     piece kinds and colours), every tile and object template it names, and
//                     every sound the board plays in the clip table
//   CheckLevels     - every module of the given levels: its view's tile or template, the id its
//                     shell draws, and its block type among the piece looks

#include "match3/views/view_data.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Match3 {
struct BoardData;
}

namespace Quillmoor::Match3::View::Drawn {

struct LookCheckResult {
    std::vector<std::string> missing;
    bool Ok() const { return missing.empty(); }
    std::string Report() const;  // one name a line
};

// The names the board asks for by themselves (not composed from the look's kinds).
const std::vector<std::string>& RequiredEffectIds();
const std::vector<std::string>& RequiredTiles();
const std::vector<std::string>& RequiredTemplates();
const std::vector<std::string>& RequiredClips();
// The catalogue ids composed from the look's piece kinds: goal-named clears, "{kind}-jumbo",
// rainbow clears, the lock-quest impacts and clears, the line boosters and restriction kinds.
std::vector<std::string> ComposedEffectIds(const BoardViewData& look);

// Every art name the look draws with (piece, tile, template and effect sprites), sorted.
std::vector<std::string> ArtNames(const BoardViewData& look);

LookCheckResult CheckLookNames(const BoardViewData& look, const std::function<bool(std::string_view)>& hasClip);
// The levels' cells (and sofas) must be deserialised.
LookCheckResult CheckLevels(const BoardViewData& look, const std::vector<const BoardData*>& levels);

// Both checks against the built-in clip table and every built-in level (the tests hold the whole
// library to it).
LookCheckResult CheckAgainstBuiltIns(const BoardViewData& look);
// What the game does as it plays: the look's names against the built-in clip table at the first
// look of a run, and each level against the look as it is shown (parsing the whole library at
// the first level entry was most of its cost). What is missing goes to the game log, each name
// once a run (the board still plays: a missing effect calls back at once, a missing tile draws
// nothing).
void ReportLookProblemsOnce(const BoardViewData& look);
void ReportLevelLookProblems(const BoardViewData& look, const BoardData& level);
// The reset point's part: the next look and levels are checked again.
void ForgetLookReport();

}  // namespace Quillmoor::Match3::View::Drawn
