#pragma once
// Stand-in for the level windows until the real ones exist: a home UI root that logs every
// call and, when asked to, answers each window the way a player who always goes on would
// (Play, the cover, Next, accept the loss), one answer per Pump, so a level runs to its end
// without a screen.

#include "match3/puzzle/level_windows.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View {

class LevelWindowsStandIn : public GameUiManager {
public:
    LevelWindowsStandIn();

    bool autoAnswer = false;
    std::vector<std::string> calls;

    // Runs the answers queued before this call.
    void Pump();

    void CloseHomeLayers() override { calls.push_back("CloseHomeLayers"); }
    void OpenMach3StartMenu(const BoardData&, bool) override;
    void StartMatch3Game(const PuzzleQuestData&) override;
    void OpenMatch3Game(const BoardData&, bool, std::int32_t) override { calls.push_back("OpenMatch3Game"); }
    void OpenMatch3OutOfMoves() override;
    void OpenMatch3Win(std::uint32_t, std::uint32_t, std::uint32_t, bool, std::uint32_t, Profile::PlayerProfileV3*) override;
    void OpenNoEnergy() override;
    void OpenExitConfirmation() override { calls.push_back("OpenExitConfirmation"); }
    void OpenShopMenu(const std::string& source) override { calls.push_back("OpenShopMenu " + source); }
    void OpenSceneUiController() override { calls.push_back("OpenSceneUiController"); }
    void ConfirmCloseMatch3Game() override { calls.push_back("ConfirmCloseMatch3Game"); }
    void EndMatch3GameplayUi(bool) override { calls.push_back("EndMatch3GameplayUi"); }

private:
    void Answer(std::function<void()> answer);

    struct Reduction : EnergyReduction {
        LevelWindowsStandIn* owner = nullptr;
        void Open() override;
    };
    Match3StartMenu _start;
    Match3GameUi _hud;
    Match3OutOfMoves _outOfMoves;
    PowerUpPurchase _purchase;
    NoEnergy _noEnergy;
    Reduction _reduction;
    std::deque<std::function<void()>> _answers;
};

}  // namespace Quillmoor::Match3::View
