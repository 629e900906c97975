#include "match3/editor/level_player.h"

#include <algorithm>
#include <sstream>

#include "match3/board/match_predictor.h"
#include "match3/cells/cell.h"
#include "match3/puzzle/board_tutorial_steps.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3/states/swap_state.h"
#include "match3/views/board_view_data_loader.h"
#include "platform/app/engine.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Match3::Editor {

using Cells::Cell;
using Cells::Point;
using Cells::Modules::BlockModule;
using Cells::Modules::BoosterModule;

LevelPlayer::LevelPlayer(BoardData& level, View::IBoardView* view, std::int32_t seed) {
    if (!view) {
        if (!level.boardTutorialPrefabs.empty()) {
            if (!Platform::Engine::Current()) _host = std::make_unique<Platform::HeadlessHost>();
            _ownedView = std::make_unique<HeadlessTutorialBoardView>();
        } else {
            _ownedView = std::make_unique<View::NullBoardView>();
        }
        // The board gets the built-in look, as in the game; without one, the level's own kinds.
        if (!View::TryHandBoardLook(*_ownedView, nullptr)) {
            View::BoardViewData data;
            data.blockViewData.blockViewDatas = level.blockTypes;
            _ownedView->SetViewData(data, nullptr);
        }
        view = _ownedView.get();
    }
    _tutorialView = dynamic_cast<HeadlessTutorialBoardView*>(view);
    if (_tutorialView) _tutorialView->SetBoardData(level);
    _board = std::make_unique<Board>(level, view);
    _board->Random().Reseed(seed);
    QuestGiver::SetData(*_board, view, level.questData);
    _moveConnection = _board->OnSuccessMove.Subscribe([this] { ++_moves; });
}

LevelPlayer::~LevelPlayer() {
    _moveConnection.Disconnect();
    QuestGiver::Dispose();
    if (_board) _board->Dispose();
}

void LevelPlayer::Frame() {
    if (beforeFrame) beforeFrame();
    _board->Update(FrameTime);
    ++_frames;
}

bool LevelPlayer::AtRest() const {
    auto* machine = _board->Machine();
    auto* state = machine ? machine->CurrentState() : nullptr;
    // Asked every frame: the cast is made once per state of the machine.
    if (machine != _restMachine) {
        _restMachine = machine;
        _restState = nullptr;
        _restSwap = nullptr;
        _stateClasses.clear();
        _recentClasses.fill({});
    }
    if (state != _restState) {
        _restState = state;
        _restSwap = nullptr;
        if (state) {
            auto& recent = _recentClasses[(reinterpret_cast<std::uintptr_t>(state) >> 4) % _recentClasses.size()];
            if (recent.first != state) {
                auto known = std::find_if(_stateClasses.begin(), _stateClasses.end(),
                                          [&](const auto& entry) { return entry.first == state; });
                if (known == _stateClasses.end())
                    known = _stateClasses.insert(_stateClasses.end(),
                                                 {state, dynamic_cast<BoardStates::SwapState*>(state)});
                recent = *known;
            }
            _restSwap = recent.second;
        }
    }
    return _restSwap && _restSwap->IsListening();
}

bool LevelPlayer::LevelOver() const {
    return QuestGiver::IsFinished();
}

bool LevelPlayer::RunUntilRest(std::int64_t maxFrames) {
    for (std::int64_t i = 0; i < maxFrames; ++i) {
        if (AtRest() || LevelOver()) return true;
        Frame();
    }
    if (AtRest() || LevelOver()) return true;
    auto* machine = _board->Machine();
    auto* state = machine ? machine->CurrentState() : nullptr;
    _error =
        "the board did not come to rest (stuck in " + (state ? state->Name : std::string("no state")) + ")";
    return false;
}

namespace {

std::int32_t Score(Board& board, Cell& a, Cell& b, bool awayFromGoals) {
    auto& predictor = board.GetMatchPredictor();
    // Only swaps the board would take count (a booster next to an empty cell is not one).
    auto taken = [&](const SwapResponse verdict) {
        return verdict == SwapResponse::Success || verdict == SwapResponse::BoosterActivated ||
               verdict == SwapResponse::BoosterCombo;
    };
    const bool boosterA = a.Contains<BoosterModule>(), boosterB = b.Contains<BoosterModule>();
    if (boosterA || boosterB)
        return awayFromGoals || !taken(board.GetSwapBehaviour().IsAValidSwap(a, b)) ? 0 : boosterA && boosterB ? 40 : 20;
    std::int32_t best = 0;
    bool willMatch = false;
    for (auto [from, to] : {std::pair<Cell*, Cell*>{&a, &b}, std::pair<Cell*, Cell*>{&b, &a}}) {
        if (!predictor.WillMatchBySwap(*from, *to)) continue;
        willMatch = true;
        const auto& others = predictor.WorkingList();
        std::int32_t score = 1 + static_cast<std::int32_t>(others.size());
        // Cells that count for a goal are worth more; so are lines that make boosters.
        auto* moved = from->GetModule<BlockModule>();
        if (awayFromGoals) {
            bool goal = moved && QuestGiver::IsInQuest(*moved);
            for (Cell* c : others)
                if (auto* block = c ? c->GetModule<BlockModule>() : nullptr; block && QuestGiver::IsInQuest(*block)) goal = true;
            if (goal || others.size() >= 3) continue;
        } else if (moved && QuestGiver::IsInQuest(*moved)) {
            score += 3 * (1 + static_cast<std::int32_t>(others.size()));
        }
        if (others.size() >= 3) score += 6;
        // Matches next to obstacles break them.
        for (Cell* c : others) {
            if (!c) continue;
            for (Cell* n : c->Adjacents)  // by reference: a conditional here would copy the list
                if (n && !n->Contains<BlockModule>() && !n->Contains<BoosterModule>() && n->GetTopRestriction())
                    ++score;
        }
        best = std::max(best, score);
    }
    // Both directions were asked above: the verdict reuses their answer instead of asking again.
    return best > 0 && taken(board.GetSwapBehaviour().IsAValidSwap(a, b, willMatch)) ? best : 0;
}

}  // namespace

bool BoardWaitsForSwap(Board& board) {
    auto* machine = board.Machine();
    auto* swap = machine ? dynamic_cast<BoardStates::SwapState*>(machine->CurrentState()) : nullptr;
    return swap && swap->IsListening();
}

std::optional<PlayerMove> LevelPlayer::BestMove() { return BestMoveOn(*_board); }

std::optional<PlayerMove> BestMoveOn(Board& board, bool awayFromGoals) {
    Board* _board = &board;
    const std::int32_t w = _board->Width(), h = _board->Height();
    // The kinds on the board, looked up once: the predictor is asked only about swaps that can
    // line three up (it moves blocks to find out, which costs far more than this look).
    std::vector<const BlockType*> kinds(static_cast<std::size_t>(w * h), nullptr);
    std::vector<char> booster(static_cast<std::size_t>(w * h), 0);
    std::vector<char> open(static_cast<std::size_t>(w * h), 0);  // HasEmptyCell, asked once
    for (std::int32_t x = 0; x < w; ++x)
        for (std::int32_t y = 0; y < h; ++y) {
            if (!_board->HasEmptyCell(x, y)) continue;
            open[static_cast<std::size_t>(x * h + y)] = 1;
            Cell* c = _board->CellAt(x, y);
            if (c->Contains<BoosterModule>())
                booster[static_cast<std::size_t>(x * h + y)] = 1;
            else if (auto* b = c->GetModule<BlockModule>())
                kinds[static_cast<std::size_t>(x * h + y)] = &b->blockType;
        }
    // Their colours, which settle most comparisons (kinds of two colours never match).
    std::vector<std::int32_t> colours(kinds.size(), -1);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i]) colours[i] = static_cast<std::int32_t>(kinds[i]->color);
    // Asked only of cells on the board.
    // The same colours inside a border of two cells without one, for a first look without bounds checks.
    const std::int32_t ph = h + 4;
    std::vector<std::int32_t> padded(static_cast<std::size_t>((w + 4) * ph), -1);
    for (std::int32_t x = 0; x < w; ++x)
        for (std::int32_t y = 0; y < h; ++y)
            padded[static_cast<std::size_t>((x + 2) * ph + y + 2)] = colours[static_cast<std::size_t>(x * h + y)];
    // Could a block of type t moved from `from` to (x, y) complete a line or a square? `from`
    // lies at (fx, fy) from (x, y), constants at each call.
    // Inline, as the small looks inside it: called for every neighbour pair of every search.
    auto couldMatch = [&](const BlockType* t, Point from, std::int32_t x, std::int32_t y, std::int32_t fx,
                          std::int32_t fy) __attribute__((always_inline)) {
        if (!t) return false;
        const std::int32_t colour = static_cast<std::int32_t>(t->color);
        // Colours first: a kind never matches one of another colour, and most swaps line up no
        // three of one colour, so only those that do are asked about their kinds below.
        const std::int32_t* at = &padded[static_cast<std::size_t>((x + 2) * ph + y + 2)];
        // The cell the block leaves has no colour while it is asked about.
        auto hue = [&](std::int32_t dx, std::int32_t dy) __attribute__((always_inline)) {
            return !(dx == fx && dy == fy) && at[dx * ph + dy] == colour;
        };
        const bool l1 = hue(-1, 0), r1 = hue(1, 0), d1 = hue(0, -1), u1 = hue(0, 1);
        const bool lines = (l1 && (hue(-2, 0) || r1)) || (r1 && hue(2, 0)) || (d1 && (hue(0, -2) || u1)) ||
                           (u1 && hue(0, 2));
        const bool squares = ((l1 || r1) && (d1 || u1)) &&
                             ((l1 && d1 && hue(-1, -1)) || (r1 && d1 && hue(1, -1)) || (l1 && u1 && hue(-1, 1)) ||
                              (r1 && u1 && hue(1, 1)));
        if (!lines && !squares) return false;
        auto same = [&](std::int32_t cx, std::int32_t cy) __attribute__((always_inline)) {
            if (cx == from.x && cy == from.y) return false;
            if (cx < 0 || cy < 0 || cx >= w || cy >= h) return false;
            const std::size_t i = static_cast<std::size_t>(cx * h + cy);
            return colours[i] == colour && kinds[i]->CanMatchWith(*t);
        };
        if ((same(x - 1, y) && (same(x - 2, y) || same(x + 1, y))) || (same(x + 1, y) && same(x + 2, y)))
            return true;
        if ((same(x, y - 1) && (same(x, y - 2) || same(x, y + 1))) || (same(x, y + 1) && same(x, y + 2)))
            return true;
        for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
            if (same(x + dx, y) && same(x, y + dy) && same(x + dx, y + dy)) return true;
        return false;
    };
    MatchPredictor::BoardScan scan(_board->GetMatchPredictor());  // nothing below changes the board
    std::optional<PlayerMove> best;
    std::int32_t bestScore = 0;
    // The swap of (x, y) with its neighbour at (dx, dy), to the right or above.
    auto tryPair = [&](std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, Direction d)
        __attribute__((always_inline)) {
        const Point t(x + dx, y + dy);
        const std::size_t a = static_cast<std::size_t>(x * h + y), b = static_cast<std::size_t>(t.x * h + t.y);
        if (!open[b]) return;
        if (!booster[a] && !booster[b] && !couldMatch(kinds[a], Point(x, y), t.x, t.y, -dx, -dy) &&
            !couldMatch(kinds[b], t, x, y, dx, dy))
            return;
        const std::int32_t s = Score(board, *_board->CellAt(x, y), *_board->CellAt(t), awayFromGoals);
        if (s > bestScore) {
            bestScore = s;
            best = PlayerMove{Point(x, y), d};
        }
    };
    for (std::int32_t x = 0; x < w; ++x)
        for (std::int32_t y = 0; y < h; ++y) {
            if (!open[static_cast<std::size_t>(x * h + y)]) continue;
            if (x + 1 < w) tryPair(x, y, 1, 0, Direction::Right);
            if (y + 1 < h) tryPair(x, y, 0, 1, Direction::Top);
        }
    return best;
}

bool LevelPlayer::Swipe(const PlayerMove& move) {
    const std::int32_t before = _moves;
    Cell* cell = _board->CellAt(move.position);
    if (!cell) return false;
    if (cell->Contains<BoosterModule>())
        Cell::RaiseBoosterSwapRequest(move.position, move.direction);
    else
        Cell::RaiseSwapRequest(move.position, move.direction);
    if (_moves == before) return false;
    _taken.push_back(move);
    return true;
}

PlayOutcome LevelPlayer::Outcome() const {
    PlayOutcome o;
    o.finished = QuestGiver::IsFinished();
    if (auto& r = QuestGiver::LastResult()) o.status = r->winStatus;
    o.movesMade = _moves;
    o.remainingMoves = QuestGiver::CurrentMoves();
    o.frames = _frames;
    o.error = _error;
    return o;
}

BoardTutorial* LevelPlayer::TutorialStep() const {
    return _tutorialView ? _tutorialView->sequence.Current() : nullptr;
}

void LevelPlayer::AnswerTutorial() {
    if (!_tutorialView) return;
    // Each press ends its step; the guard only bounds a step that would not end.
    for (int i = 0; i < 256 && _tutorialView->sequence.PressOk(); ++i) {
    }
}

bool LevelPlayer::PlayTutorialArrows(BoardTutorial& step) {
    const std::vector<ValidMove> arrows = step.ValidMoves();  // the step may go with the move
    for (const auto& arrow : arrows) {
        if (Swipe(PlayerMove{arrow.Position, arrow.Direction})) return true;
        if (!RunUntilRest()) return false;  // a swap sent back animates home first
    }
    _error = "the board took none of the arrows of the tutorial step \"" + step.sceneObject().name() + "\"";
    return false;
}

PlayOutcome LevelPlayer::PlayAuto(std::int32_t maxMoves) {
    for (std::int32_t i = 0; i < maxMoves; ++i) {
        if (!RunUntilRest() || LevelOver()) break;
        AnswerTutorial();
        if (BoardTutorial* step = TutorialStep(); step && !step->ValidMoves().empty()) {
            if (!PlayTutorialArrows(*step)) break;
            continue;
        }
        auto move = BestMove();
        if (!move) {
            _error = "no move on the board at rest";
            break;
        }
        if (!Swipe(*move)) {
            _error = "the board refused the swap " + move->position.ToString() + " " +
                     Match3::ToString(move->direction);
            Cell* a = _board->CellAt(move->position);
            Cell* b = _board->CellAt(SwapBehaviour::GetTargetCoords(move->position, move->direction));
            if (a && b)
                _error += " (" +
                          std::to_string(static_cast<int>(_board->GetSwapBehaviour().IsAValidSwap(*a, *b))) +
                          (_board->IsInputLocked() ? ", input locked" : "") + ")";
            break;
        }
    }
    RunUntilRest();
    return Outcome();
}

PlayOutcome LevelPlayer::PlayScript(const std::vector<PlayerMove>& moves) {
    for (const auto& move : moves) {
        if (!RunUntilRest() || LevelOver()) break;
        AnswerTutorial();
        Swipe(move);  // a refused swipe leaves the board waiting, as for a player
    }
    RunUntilRest();
    return Outcome();
}

std::optional<std::vector<PlayerMove>> LevelPlayer::ParseScript(const std::string& text, std::string& error) {
    std::vector<PlayerMove> moves;
    std::istringstream in(text);
    std::string line;
    for (std::int32_t number = 1; std::getline(in, line); ++number) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::int32_t x, y;
        std::string dir;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // a blank line
        std::string rest;
        if (!(words >> x >> y >> dir) || (words >> rest)) {
            error = "line " + std::to_string(number) + ": expected \"x y Direction\"";
            return std::nullopt;
        }
        Direction d;
        if (dir == "Top")
            d = Direction::Top;
        else if (dir == "Left")
            d = Direction::Left;
        else if (dir == "Bottom")
            d = Direction::Bottom;
        else if (dir == "Right")
            d = Direction::Right;
        else {
            error = "line " + std::to_string(number) + ": unknown direction \"" + dir + "\"";
            return std::nullopt;
        }
        moves.push_back({Point(x, y), d});
    }
    return moves;
}

std::string ToString(const PlayOutcome& o) {
    std::string text = !o.finished ? std::string("Unfinished") : ToString(o.status);
    text += " moves=" + std::to_string(o.movesMade) + " remaining=" + std::to_string(o.remainingMoves) +
            " frames=" + std::to_string(o.frames);
    if (!o.error.empty()) text += " error=\"" + o.error + "\"";
    return text;
}

}  // namespace Quillmoor::Match3::Editor
