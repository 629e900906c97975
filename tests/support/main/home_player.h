#pragma once
// A player's touches over the booted game, one at a time, chosen from what the screen shows:
//   StartUpTouch()     - the start-up's screens: a story video held until it is skipped, the loading
//                        window's start button, its dialogue, stage selector and name confirmation
//   HomeTouch(spot)    - the home screen: dialogue lines, prize and photo windows, a spot's marker
//                        (only `spot`'s when one is named), the strip's second thumbnail and OK
//   PlayLevelToWin()   - from the play button's start window to a won level's Next: Play, then the
//                        predictor's best move dragged at each rest; out of moves, the level is given
//                        up and started again
// Every action is an injected touch at a widget's centre; nothing is pressed in code.

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "core/startup/loading_window.h"
#include "core/startup/startup_scene_parts.h"
#include "economy/energy/energy_windows.h"
#include "economy/shop/purchase_success_screen.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/editor/set_ui_element.h"
#include "home_design/editor/set_view.h"
#include "home_design/meta/meta_controller.h"
#include "home_design/stage_selection/level_selection_canvas.h"
#include "home_design/stage_selection/stage_widget.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/photo/photo_container.h"
#include "main/home_level_play.h"
#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"

namespace Quillmoor::Main::TestBoot {

struct HomePlayer {
    using Hub = HomeDesign::Ui_Menus::GameUiManager;

    Platform::HeadlessHost* host = nullptr;
    // What the player chose on each strip: the spot's name, its price and the variant's index.
    std::map<std::string, int> pickedIndex, pricePaid;
    int holds = 0;  // videos skipped by holding

    static bool Shown(const Platform::Component* c) { return c && c->sceneObject().activeInHierarchy(); }
    static Hub* HubNow() { return dynamic_cast<Hub*>(HomeDesign::HomeUiHub::Installed()); }

    // A finger on the widget's centre (screen origin bottom-left).
    void TapAt(const Platform::Component& c, int settle = 2) {
        auto* rect = c.GetComponent<Platform::UI::RectTransform>();
        if (!rect) return;
        const Platform::Rect r = Platform::UI::ScreenRectOf(*rect);
        host->Tap({r.x + r.width / 2, static_cast<float>(Platform::Screen::height()) - (r.y + r.height / 2)});
        host->RunFrames(settle);
    }
    static bool Tappable(const Platform::UI::Button* b) { return b && Shown(b) && b->interactable(); }

    // Holds a finger on a playing story video until it ends (the hold skips it).
    bool HoldThroughVideo() {
        auto* videos = Platform::SceneObject::FindObjectOfType<HomeDesign::Controllers::VideoManager>(false);
        if (!videos || !videos->IsPlaying()) return false;
        ++holds;
        host->Press({360, 640});
        for (int i = 0; i < 600; ++i) {
            host->Step();
            videos = Platform::SceneObject::FindObjectOfType<HomeDesign::Controllers::VideoManager>(false);
            if (!videos || !videos->IsPlaying()) break;
        }
        host->Release();
        host->RunFrames(2);
        return true;
    }

    bool StartUpTouch() {
        if (HoldThroughVideo()) return true;
        auto* window = Platform::SceneObject::FindObjectOfType<HomeDesign::GUI::LoadingWindow>(false);
        if (!window) return false;
        if (window->startButtonVisible() && Tappable(window->loadButton.Get())) {
            TapAt(*window->loadButton, 20);
            return true;
        }
        if (window->_dialoguePanel && Shown(window->_dialoguePanel.Get()) && window->dialogueIndex() < 2 &&
            !window->dialogueAnimating() && !window->dialogueInputLocked() && Tappable(window->_dialoguePanelEventTrigger.Get())) {
            TapAt(*window->_dialoguePanelEventTrigger, 30);
            return true;
        }
        if (Tappable(window->_startGame.Get())) {
            TapAt(*window->_startGame, 20);
            return true;
        }
        if (window->nameSelectionShown() && !window->nameSelectionConfirmed() && Tappable(window->confirmButton())) {
            TapAt(*window->confirmButton(), 20);
            return true;
        }
        return false;
    }

    // One touch for the home screen; false when nothing there asks for one. `spot`, when named, is
    // the only marker tapped (a tutorial points at one).
    bool HomeTouch(Hub& hub, const std::string& spot = "") {
        if (HoldThroughVideo()) return true;
        if (Shown(hub.PurchaseSuccessScreen.Get()) && Tappable(hub.PurchaseSuccessScreen->closeButton.Get())) {
            TapAt(*hub.PurchaseSuccessScreen->closeButton);
            return true;
        }
        if (auto* photo = Platform::SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::PhotoContainer>();
            photo && Tappable(photo->_closeBtn.Get())) {
            TapAt(*photo->_closeBtn);
            return true;
        }
        if (Shown(hub.DlgUiController.Get())) {
            host->Tap({360, 640});  // a tap ends a line or goes on
            host->RunFrames(6);
            return true;
        }
        HomeDesign::HomeEditorCanvas* editor = hub.HomeEditorCanvas.Get();
        if (!Shown(editor)) return false;
        if (auto* strip = editor->ActiveSetView(); strip && Shown(strip) && !strip->HighlightPending()) {
            HomeDesign::ActionSetData* data = strip->Data();
            // The second visible thumbnail, then OK.
            int index = strip->SelectedIndex();
            if (strip->_items.size() > 1 && strip->_items[1]->Data()) {
                TapAt(*strip->_items[1]->_button);
                index = strip->_items[1]->Data()->Index;
            }
            if (data) {
                pickedIndex[data->Info] = index;
                pricePaid[data->Info] = data->Price;
            }
            TapAt(*strip->_okButton);
            host->RunFrames(90);  // the bar fills, then the stage applies the spot
            return true;
        }
        for (auto& marker : editor->UiElements()) {
            auto* m = marker.Get();
            if (!m || !m->_selector || m->_selector->sceneObject().localScale().x < 0.99f) continue;
            if (!spot.empty() && (!m->Data() || m->Data()->Info != spot)) continue;
            if (!Shown(m->_selector.Get())) continue;
            TapAt(*m->_selector);
            host->RunFrames(3);
            return true;
        }
        return false;
    }

    // ---- a level ----

    static Match3::PuzzleController* Puzzle() {
        auto* play = Platform::SceneObject::FindObjectOfType<HomeLevelPlay>();
        return play ? play->controller() : nullptr;
    }
    static Match3::Board* Board() {
        auto* puzzle = Puzzle();
        return puzzle ? puzzle->CurrentBoard() : nullptr;
    }
    bool AtRest(Hub& hub) {
        auto* board = Board();
        if (!board || Match3::QuestGiver::IsFinished()) return false;
        if (Puzzle()->CurrentStateName() != "Puzzle Play") return false;
        return Match3::Editor::BoardWaitsForSwap(*board) && Shown(hub.Match3GameUi.Get()) && !Shown(hub.PreMatch3.Get());
    }
    Platform::Vector2 CellPoint(Match3::Cells::Point cell) const {
        auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(Board()->BoardView());
        const Platform::Vector3 s = Puzzle()->Match3Camera()->WorldToScreenPoint(view->CellToWorld(cell));
        return {s.x, s.y};
    }
    // The predictor's best swap as a drag from the piece to its neighbour.
    bool DragMove() {
        auto move = Match3::Editor::BestMoveOn(*Board(), false);
        if (!move) return false;
        const auto to = Match3::SwapBehaviour::GetTargetCoords(move->position, move->direction);
        host->Press(CellPoint(move->position));
        host->Step();
        host->Move(CellPoint(to));
        host->Step();
        host->Release();
        host->Step();
        return true;
    }

    // From the start window (or a level already running) to the won level's counted win window;
    // `onWin` sees the window before Next is tapped. `tries` counts the levels started.
    bool PlayLevelToWin(Hub& hub, int& tries, const std::function<void()>& onBoard = {},
                        const std::function<void()>& onWin = {}, int maxFrames = 30000) {
        bool boardSeen = false;
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (auto* win = hub.Match3Win.Get(); Shown(win) && Tappable(win->_nextButton.Get())) {
                host->RunFrames(240);  // the counting plays out
                if (onWin) onWin();
                TapAt(*win->_nextButton);
                return true;
            }
            if (auto* start = hub.Match3StartMenu.Get(); Shown(start) && Tappable(start->_playButton.Get())) {
                host->RunFrames(60);  // its opening plays out
                TapAt(*start->_playButton, 10);
                ++tries;
                continue;
            }
            if (auto* lost = hub.Match3OutOfMoves.Get(); Shown(lost) && Tappable(lost->_closeBtn.Get())) {
                TapAt(*lost->_closeBtn, 10);
                continue;
            }
            if (auto* notice = hub.EnergyReduction.Get(); Shown(notice) && Tappable(notice->closeButton.Get())) {
                TapAt(*notice->closeButton, 10);
                continue;
            }
            if (AtRest(hub)) {
                if (!boardSeen) {
                    boardSeen = true;
                    host->RunFrames(30);  // the pop-in settles
                    if (onBoard) onBoard();
                }
                if (!DragMove()) return false;
                continue;
            }
            // Given up and home again: the play button starts the level once more.
            if (auto* icons = hub.SceneUiController.Get(); tries > 0 && Shown(icons) && icons->_mach3Btn &&
                                                           !hub.isMatch3Open() && Tappable(icons->_mach3Btn->button())) {
                TapAt(*icons->_mach3Btn->button(), 10);
                continue;
            }
            host->Step();
        }
        return false;
    }
};

}  // namespace Quillmoor::Main::TestBoot
