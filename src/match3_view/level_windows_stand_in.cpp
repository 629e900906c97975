/*
 * Logs each window call by name and, while autoAnswer is set, queues the event that a player's
 * click would raise. Pump runs those events later, so a caller gets its answer after the opening
 * call has returned, not from inside it. autoAnswer is read as the window opens, so turning it off
 * leaves answers already queued in place.
 */
#include "match3_view/level_windows_stand_in.h"

namespace Quillmoor::Match3::View {

LevelWindowsStandIn::LevelWindowsStandIn() {
    startMenu = &_start;
    gameUi = &_hud;
    outOfMoves = &_outOfMoves;
    powerUpPurchase = &_purchase;
    noEnergy = &_noEnergy;
    _reduction.owner = this;
    energyReduction = &_reduction;
}

void LevelWindowsStandIn::Answer(std::function<void()> answer) {
    if (autoAnswer) _answers.push_back(std::move(answer));
}

void LevelWindowsStandIn::Pump() {
    // The count is fixed first, so an answer that opens another window has its own reply wait for
    // the next Pump. The emptiness test covers an answer that calls Pump itself and drains the
    // queue.
    std::size_t n = _answers.size();
    while (n-- > 0 && !_answers.empty()) {
        auto answer = std::move(_answers.front());
        _answers.pop_front();
        answer();
    }
}

void LevelWindowsStandIn::OpenMach3StartMenu(const BoardData&, bool) {
    calls.push_back("OpenMach3StartMenu");
    Answer([this] { Match3StartMenuPlayBtnClicked.Raise(); });
}

void LevelWindowsStandIn::StartMatch3Game(const PuzzleQuestData&) {
    calls.push_back("StartMatch3Game");
    Answer([this] {
        PreMatch3Started.Raise();
        PreMatch3Finished.Raise();
    });
}

void LevelWindowsStandIn::OpenMatch3OutOfMoves() {
    calls.push_back("OpenMatch3OutOfMoves");
    Answer([this] { Match3OutOfMovesConfirmed.Raise(); });
}

void LevelWindowsStandIn::OpenMatch3Win(std::uint32_t, std::uint32_t, std::uint32_t, bool, std::uint32_t,
                                        Profile::PlayerProfileV3*) {
    calls.push_back("OpenMatch3Win");
    Answer([this] { Match3WinNextButtonClicked.Raise(); });
}

void LevelWindowsStandIn::OpenNoEnergy() {
    calls.push_back("OpenNoEnergy");
    Answer([this] { _noEnergy.Closed.Raise(); });
}

void LevelWindowsStandIn::Reduction::Open() {
    owner->calls.push_back("EnergyReduction.Open");
    owner->Answer([this] { CloseBtnClicked.Raise(); });
}

}  // namespace Quillmoor::Match3::View
