#pragma once
// Touches on a level entered from the home game's windows, shared by the tests that play one:
// a tap on a button's centre, whether the board rests for the player, and the predictor's swap
// dragged from the piece to its neighbour; `EnteredLevelRun` is the fixture of a headless run
// that boots straight into a campaign level's start window.

#include <array>
#include <cstdlib>
#include <functional>
#include <string>

#include "main/startup_wiring.h"
#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/level_windows_hub.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "support/main/game_run_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main::TestBoot {

// The pieces' main fills (their art's body colour), by block colour 1..6.
inline constexpr std::array<std::array<int, 3>, 7> kPieceFill{{{0, 0, 0},
                                                        {0xE8, 0x50, 0x5B},
                                                        {0x6C, 0xC0, 0x4A},
                                                        {0x35, 0xBC, 0xD0},
                                                        {0x9C, 0x6A, 0xDE},
                                                        {0xFF, 0xD8, 0x4D},
                                                        {0xF3, 0x9C, 0x34}}};

inline int Distance(Platform::Color c, const std::array<int, 3>& rgb) {
    return std::abs(c.R8() - rgb[0]) + std::abs(c.G8() - rgb[1]) + std::abs(c.B8() - rgb[2]);
}


inline void TapButton(Platform::HeadlessHost& host, Platform::UI::Button& button) {
    const Platform::Rect r = Platform::UI::ScreenRectOf(*button.sceneObject().GetComponent<Platform::UI::RectTransform>());
    host.Tap({r.x + r.width / 2, 1280 - (r.y + r.height / 2)});
    host.Step();
    host.Step();
}

// Waiting for a swap with the head-up display up and the cover gone; tutorial hints are pressed away.
inline bool LevelAtRest(Match3::PuzzleController& controller, Match3::View::LevelWindowsHub& hub) {
    auto* board = controller.CurrentBoard();
    if (!board || Match3::QuestGiver::IsFinished()) return false;
    if (controller.CurrentStateName() != "Puzzle Play") return false;
    if (auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(board->BoardView()))
        while (view->Tutorials().PressOk()) {
        }
    return Match3::Editor::BoardWaitsForSwap(*board) && hub.Hud()->sceneObject().activeInHierarchy() &&
           !hub.Cover()->sceneObject().activeInHierarchy();
}

inline Platform::Vector2 LevelCellPoint(Match3::PuzzleController& controller, Match3::Cells::Point cell) {
    auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(controller.CurrentBoard()->BoardView());
    const Platform::Vector3 s = controller.Match3Camera()->WorldToScreenPoint(view->CellToWorld(cell));
    return {s.x, s.y};
}

// The best (or a goal-avoiding) swap as a drag from the piece to its neighbour.
inline bool DragBestMove(Platform::HeadlessHost& host, Match3::PuzzleController& controller, bool awayFromGoals) {
    auto& board = *controller.CurrentBoard();
    auto move = Match3::Editor::BestMoveOn(board, awayFromGoals);
    if (!move && awayFromGoals) move = Match3::Editor::BestMoveOn(board, false);
    if (!move) return false;
    const auto to = Match3::SwapBehaviour::GetTargetCoords(move->position, move->direction);
    host.Press(LevelCellPoint(controller, move->position));
    host.Step();
    host.Move(LevelCellPoint(controller, to));
    host.Step();
    host.Release();
    host.Step();
    return true;
}

// A run entered into a level by `--enter-level`, with the level's windows and controller found as
// they come up.
class EnteredLevelRun : public GameRunTest {
protected:
    using GameRunTest::GameRunTest;
    // Boots into `level` with the drawn board, as the executable's start does.
    void BootIntoLevel(CommandLineOptions options, int level, int seed) {
        options.developer["--enter-level"] = std::to_string(level);
        options.developer["--seed"] = std::to_string(seed);
        options.developer["--print-play"] = "1";
        BootGame(host->engine(), options);
        Match3::View::Drawn::InstallDrawnBoardView();
    }
    void ResetStatics() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    // Steps until `done`, at most `frames`; false when it never came.
    bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (!hub) hub = Platform::SceneObject::FindObjectOfType<Match3::View::LevelWindowsHub>();
            if (!controller) controller = Platform::SceneObject::FindObjectOfType<Match3::PuzzleController>();
            if (hub && done()) return true;
            host->Step();
        }
        return false;
    }
    bool Printed(const std::string& text) const { return printed.str().find(text) != std::string::npos; }
    // A finger on the button's centre.
    void Tap(Platform::UI::Button& button) { TapButton(*host, button); }
    Match3::Board* Board() const { return controller ? controller->CurrentBoard() : nullptr; }
    bool AtRest() { return controller && hub && LevelAtRest(*controller, *hub); }
    Platform::Vector2 CellPoint(Match3::Cells::Point cell) const { return LevelCellPoint(*controller, cell); }
    bool DragMove(bool awayFromGoals = false) { return DragBestMove(*host, *controller, awayFromGoals); }

    Match3::View::LevelWindowsHub* hub = nullptr;
    Match3::PuzzleController* controller = nullptr;
};

}  // namespace Quillmoor::Main::TestBoot
