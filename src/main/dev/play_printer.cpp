/*
 * Prints what a driver outside the process needs to play a level with the mouse. Level windows
 * announce themselves through their Opened events and wait in a list; Frame measures them each
 * frame and prints one when its line has stopped changing. Frame also watches the board and prints
 * its pieces and best swap at the moment it comes to rest. Positions are turned into window pixels
 * with the origin at the top left, so both kinds of line can be clicked directly.
 */
#include "main/dev/play_printer.h"

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/block_module.h"
#include "match3/editor/level_player.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/level_windows_hub.h"
#include "platform/app/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace Quillmoor::Main {

using namespace Platform;
using Core::Modules::GUI::UiWidget;
using Core::Modules::GUI::Window;

namespace {

const char* ColourName(Match3::BlockColor c) {
    switch (c) {
        case Match3::BlockColor::Red: return "Red";
        case Match3::BlockColor::Green: return "Green";
        case Match3::BlockColor::Cyan: return "Cyan";
        case Match3::BlockColor::Purple: return "Purple";
        case Match3::BlockColor::Yellow: return "Yellow";
        case Match3::BlockColor::Orange: return "Orange";
        default: return "None";
    }
}

// Rounds to whole pixels, halves away from zero: (100.5, 42.4) becomes "101,42".
std::string Point(Vector2 p) { return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)); }

}  // namespace

struct PlayPrinter::State {
    std::ostream& out;
    Match3::View::LevelWindowsHub& hub;
    Match3::PuzzleController& controller;
    // Opened windows wait until their buttons and texts hold still: the window's own transition
    // may end before a child's tween does, and a printed point must be where a click lands.
    struct Pending {
        Ref<Window> window;
        std::string line;
        int stillFrames = 0;
    };
    std::vector<Pending> opened;
    ConnectionBag connections;
    bool atRest = false;

    State(std::ostream& o, Match3::View::LevelWindowsHub& h, Match3::PuzzleController& c) : out(o), hub(h), controller(c) {}

    // A window the hub does not have is skipped. The cast back to Window holds because only
    // windows are subscribed here.
    void Watch(Window* w) {
        if (!w) return;
        connections += w->Opened.Subscribe([this](UiWidget& widget) {
            // The count of -1 marks an entry that was never measured, so its empty line is not
            // compared. The Ref lets Frame notice a window that was destroyed while it waited.
            opened.push_back(Pending{Ref<Window>(static_cast<Window*>(&widget)), {}, -1});
        });
    }

    // Builds the whole line anew each time, because Frame compares it with the previous one to see
    // whether anything moved.
    std::string WindowLine(Window& w) {
        std::ostringstream line;
        line << "window " << w.sceneObject().name();
        for (auto* b : w.sceneObject().GetComponentsInChildren<UI::Button>(false)) {
            auto* rt = b->sceneObject().GetComponent<UI::RectTransform>();
            if (!rt) continue;
            const Rect r = UI::ScreenRectOf(*rt);
            // The centre of the button is given: a rectangle at 100,200 of size 80 by 40 prints as
            // @140,220.
            line << " " << b->sceneObject().name() << "@" << Point({r.x + r.width / 2, r.y + r.height / 2});
        }
        // The coin text is part of the compared line, so a win window whose coins are still
        // counting up is not yet still and is printed with the final number.
        if (&w == hub.Win())
            if (auto* coins = hub.Win()->_winTransition ? hub.Win()->_winTransition->_coinsWonText.Get() : nullptr)
                line << " coins=" << coins->text();
        return line.str();
    }

    // The camera measures height from the bottom and the printout from the top, so y is flipped:
    // 1000 in a window 1280 high becomes 280. The 1280 is also the height assumed when no engine
    // is running.
    Vector2 CellPixel(Camera& camera, Match3::View::Drawn::BoardView& view, Match3::Cells::Point cell) const {
        const Vector3 s = camera.WorldToScreenPoint(view.CellToWorld(cell));
        const float height = Engine::Current() ? static_cast<float>(Engine::Current()->screenSize().y) : 1280.0f;
        return {s.x, height - s.y};
    }

    void PrintRest(Match3::Board& board) {
        auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(board.BoardView());
        Camera* camera = controller.Match3Camera();
        if (!view || !camera) return;
        std::ostringstream line;
        line << "rest moves=" << Match3::QuestGiver::CurrentMoves();
        if (auto* hud = hub.Hud(); hud && hud->_remainingMoves) line << " hud=" << hud->_remainingMoves->text();
        line << " best=";
        // The predictor gives a cell and a direction. The neighbour in that direction is worked
        // out here, so a driver can drag from the first point to the second.
        if (auto best = Match3::Editor::BestMoveOn(board)) {
            const auto to = Match3::SwapBehaviour::GetTargetCoords(best->position, best->direction);
            line << Point(CellPixel(*camera, *view, best->position)) << ">" << Point(CellPixel(*camera, *view, to));
        } else {
            line << "none";
        }
        line << " pieces=";
        bool first = true;
        for (std::int32_t x = 0; x < board.Width(); ++x)
            for (std::int32_t y = 0; y < board.Height(); ++y) {
                auto* cell = board.CellAt(x, y);
                auto* block = cell ? cell->GetModule<Match3::Cells::Modules::BlockModule>() : nullptr;
                // Empty places, cells without a block and blocks of no colour are left out, so the
                // list can be shorter than width times height.
                if (!block || block->blockType.color == Match3::BlockColor::None) continue;
                line << (first ? "" : ";") << Point(CellPixel(*camera, *view, {x, y})) << ":" << ColourName(block->blockType.color);
                first = false;
            }
        out << line.str() << std::endl;
    }
};

PlayPrinter::PlayPrinter(std::ostream& out, Match3::View::LevelWindowsHub& hub, Match3::PuzzleController& controller)
    : _state(std::make_unique<State>(out, hub, controller)) {
    auto& s = *_state;
    s.Watch(hub.StartMenu());
    s.Watch(hub.Hud());
    s.Watch(hub.Purchase());
    s.Watch(hub.NoEnergyWindow());
    s.Watch(hub.EnergyReductionWindow());
    s.Watch(hub.OutOfMoves());
    // The move pack menu belongs to the out-of-moves window and not to the hub, so it is reached
    // through that window.
    if (auto* lost = hub.OutOfMoves()) s.Watch(lost->_movePackMenu.Get());
    s.Watch(hub.Win());
    s.Watch(hub.Pause());
    s.Watch(hub.ExitConfirm());
}

// The handlers hold a pointer to the state, so they are disconnected before it is freed.
PlayPrinter::~PlayPrinter() { _state->connections.DisconnectAll(); }

void PlayPrinter::Frame() {
    auto& s = *_state;
    constexpr int kStillFrames = 2;
    std::erase_if(s.opened, [&](State::Pending& p) {
        auto* window = p.window.Get();
        // A window that closed before it held still is dropped without a line, as its points could
        // no longer be clicked.
        if (!window || !window->sceneObject().activeInHierarchy()) return true;
        std::string line = s.WindowLine(*window);
        // The first frame stores the line with count 0, an equal second frame makes it 1, and an
        // equal third makes it 2 and prints. Any change in between starts again from 0.
        if (p.stillFrames >= 0 && line == p.line) {
            if (++p.stillFrames < kStillFrames) return false;
            s.out << line << std::endl;
            return true;
        }
        p.line = std::move(line);
        p.stillFrames = 0;
        return false;
    });
    auto* board = s.controller.CurrentBoard();
    auto* hud = s.hub.Hud();
    // A board alone is not enough: the HUD must be showing, the quest unfinished and the
    // controller in its play state, or a board behind a start or end window would count as
    // waiting.
    const bool playing = board && hud && hud->sceneObject().activeInHierarchy() && !Match3::QuestGiver::IsFinished() &&
                         s.controller.CurrentStateName() == "Puzzle Play";
    const bool rest = playing && Match3::Editor::BoardWaitsForSwap(*board);
    // Prints on the change from busy to resting, so a board that waits for many frames gives one
    // line and the next comes after a move.
    if (rest && !s.atRest) s.PrintRest(*board);
    s.atRest = rest;
}

}  // namespace Quillmoor::Main
