#include "match3/board/board.h"

#include <algorithm>
#include <vector>

#include "core/app/game_time.h"
#include "core/logging/log.h"
#include "match3/behaviours/block_factory.h"
#include "match3/behaviours/board_flow.h"
#include "match3/behaviours/create_behaviour.h"
#include "match3/behaviours/fall_behaviour.h"
#include "match3/boosters/booster_activation_service.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/states/board_machine.h"
#include "match3/states/match_state.h"
#include "match3/states/swap_behaviour.h"
#include "match3/views/i_board_view.h"

#include <stdexcept>

namespace Quillmoor::Match3 {

using Cells::Cell;
using namespace Cells::Modules;

namespace {
Board* g_current = nullptr;
bool g_isActive = false;
Cells::Point g_offset;
}  // namespace

Board* Board::Current() { return g_current; }
void Board::SetCurrent(Board* board) { g_current = board; }
bool Board::IsActive() { return g_isActive; }
void Board::SetIsActive(bool active) { g_isActive = active; }
Cells::Point Board::Offset() { return g_offset; }
void Board::SetOffset(Cells::Point offset) { g_offset = offset; }
void Board::ResetStatics() {
    g_current = nullptr;
    g_isActive = false;
    g_offset = Cells::Point();
}

namespace {
// Boards alive now, so a view that goes first can take itself out of them.
std::vector<Board*>& LiveBoards() {
    static std::vector<Board*> boards;
    return boards;
}
}  // namespace

void Board::ForgetView(View::IBoardView* view) {
    if (!view) return;
    for (Board* board : LiveBoards())
        if (board->_boardView == view) board->_boardView = nullptr;
}

Board::Board(BoardData& data, View::IBoardView* boardView) : _boardView(boardView), _data(data) {
    Logger::Log::Debug("Board", "Create a new board");
    LiveBoards().push_back(this);
    g_current = this;
    g_isActive = true;

    _width = data.width;
    _height = data.height;
    _matchInfos = std::make_unique<MatchInfoList>();
    if (_width < 0 || _height < 0) throw std::out_of_range("The level's size is negative.");
    const std::size_t count = static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height);
    if (!data.cells || data.cells->size() < count)
        throw std::out_of_range("Index was outside the bounds of the array.");
    _cells = *data.cells;
    _grid.assign(count, nullptr);
    _lastValidSwap = std::make_unique<SwapData>();
    for (std::int32_t x = 0; x < _width; ++x)
        for (std::int32_t y = 0; y < _height; ++y)
            _grid[static_cast<std::size_t>(x) * _height + y] = _cells[static_cast<std::size_t>(_width) * y + x].get();

    if (data.sofaList) _sofaList = *data.sofaList;
    g_offset = Cells::Point(data.boardOffset.x, data.boardOffset.y);

    _matchPredictor = std::make_unique<MatchPredictor>(*this);
    _boosterActivation = std::make_unique<BoosterActivationService>(*this);
    _swapBehaviour = std::make_unique<SwapBehaviour>(*this, *_matchPredictor);
    _matchBehaviour = std::make_unique<MatchBehaviour>(*this);

    std::vector<BlockType> blockTypes;
    for (auto& entry : data.blockTypes) {
        if (!entry) continue;
        blockTypes.push_back(entry->blockType);
        if (!nestedBlockTypes.count(entry->blockType))
            nestedBlockTypes.emplace(entry->blockType,
                                     entry->nestedBlockType ? entry->nestedBlockType->blockType : BlockType::None());
    }

    // A new board takes its seed from the clock's millisecond, so two boards made in the same
    // millisecond replay the same sequence.
    if (_randomSeed == 0) _randomSeed = Timers::GameTime::Now().Millisecond();
    _random.Reseed(_randomSeed);

    _blockFactory = std::make_unique<BlockFactory>(std::move(blockTypes),
                                                   boardView ? &boardView->GetBlockViewData() : nullptr, _random);
    _createBehaviour = std::make_unique<CreateBehaviour>(*this, _boardView, *_blockFactory, _data, _random);
    _fallBehaviour = std::make_unique<FallBehaviour>(*this, *_blockFactory);
    BoardStates::BuildBoardMachine(*this);
    if (!_boardFlow) CreateNewBoardFlow();
}

Board::~Board() {
    auto& live = LiveBoards();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (g_current == this) {
        g_current = nullptr;
        g_isActive = false;
    }
}

void Board::Update(float deltaTime) {
    if (!g_isActive || !_fsm) return;
    _fsm->Update(deltaTime);
}

void Board::ReduceAMove() {
    if (!OnSuccessMove.Empty()) OnSuccessMove.Raise();
}

void Board::AddMoves(std::int32_t count) {
    if (!OnAddMoves.Empty()) OnAddMoves.Raise(count);
}

void Board::InvokeReshuffle() {
    if (!OnReshuffle.Empty()) OnReshuffle.Raise();
    if (_boardView) _boardView->Reshuffle();
}

bool Board::WillCreateMatchBySwap(Cell& cell, Cell& otherCell) {
    return _matchPredictor->WillMatchBySwap(cell, otherCell) || _matchPredictor->WillMatchBySwap(otherCell, cell);
}

void Board::CacheBoosterUnderFinger(BoosterType booster) {
    fingerBooster = booster;
    if (_boardView) _boardView->PlayFingerBoosterEffect();
}

void Board::ClearBoosterUnderFinger() {
    fingerBooster = BoosterType::None;
    if (_boardView) _boardView->ReleaseFingerBoosterEffect();
}

void Board::ExecuteFingerBooster(Cell& cell, std::function<void()> OnClear) {
    if (cell.Contains<BucketModule>() || cell.Contains<CannonModule>() || !cell.IsVisible ||
        fingerBooster == BoosterType::None)
        return;
    if (fingerBooster == BoosterType::Hammer) {
        cell.AddMatchType(MatchType::Booster);
        cell.Hit(HitType::Direct, 1);
        BoardStates::MatchState::IgnoreAdjacent = true;
        MatchInfo info;
        info.OriginCell = &cell;
        info.matchType = MatchType::Booster;
        info.MatchedCells = {&cell};
        _matchInfos->push_back(std::move(info));
        if (_boardView) {
            _boardView->PlayEffect(cell.position, "hammer", [OnClear] {
                if (OnClear) OnClear();
            });
        } else if (OnClear) {
            OnClear();
        }
        View::BoardViewServices::PlayAudio("Hammer", 0.0f);
        ClearBoosterUnderFinger();
        if (!OnFingerBoosterUsed.Empty()) OnFingerBoosterUsed.Raise();
        return;
    }
    if (!cell.CanReceiveBooster(false, false)) return;
    if (GetOrAddBoosterModule(cell, fingerBooster, true, false)) {
        cell.ClearFlags();
        _boosterActivation->RegisterCreatedBooster(cell);
    }
    ClearBoosterUnderFinger();
    if (!OnFingerBoosterUsed.Empty()) OnFingerBoosterUsed.Raise();
    if (OnClear) OnClear();
}

BoosterModule* Board::GetOrAddBoosterModule(Cell& cell, BoosterType type, bool playAudio, bool fromMatch) {
    if (!cell.CanReceiveBooster(true, fromMatch)) return nullptr;
    cell.RemoveBlockForBoosterPlacement();
    BoosterModule* booster = cell.GetModule<BoosterModule>();
    if (!booster) {
        booster = cell.AddModule<BoosterModule>();
        if (cell.View) cell.View->AddModuleView(cell.position, booster);
        booster->SetBoard(this);
    }
    booster->SetData(type, cell.position, playAudio, &cell, true, true);
    booster->SetLifecycleState(BoosterLifecycleState::Idle);
    cell.EnforceBoosterExclusiveOccupancy();
    return booster;
}

Cell* Board::ChooseInitialBoosterCell() {
    for (std::int32_t x = 0; x < _width; ++x)
        for (std::int32_t y = 0; y < _height; ++y) {
            Cell* c = CellAt(x, y);
            if (c->IsBoosterHost && !c->Contains<BoosterModule>() && !c->IsLocked(ActionType::Swap, Direction::Center) &&
                c->CanReceiveBooster(true, false))
                return c;
        }
    auto eligible = [](Cell* c) {
        return c->IsVisible && !c->IsLocked(ActionType::Swap, Direction::All) && !c->Contains<BoosterModule>() &&
               c->CanReceiveBooster(true, false);
    };
    bool any = false;
    for (Cell* c : _grid)
        if (eligible(c)) {
            any = true;
            break;
        }
    if (!any) return nullptr;
    for (;;) {
        std::int32_t x = _random.Next(0, _width);
        std::int32_t y = _random.Next(0, _height);
        Cell* c = CellAt(x, y);
        if (eligible(c)) return c;
    }
}

void Board::AddInitialBoosters() {
    if (!_initialBoosters) return;
    for (auto type : *_initialBoosters) {
        if (Cell* cell = ChooseInitialBoosterCell()) GetOrAddBoosterModule(*cell, type, true, false);
    }
}

void Board::EnforceAllBoosterExclusiveOccupancy() {
    // Asked several times a fall; a cell rarely holds both, and when none does the walk does nothing.
    if (Cells::CellContext::HoldingBlockAndBooster() == 0) return;
    for (std::int32_t x = 0; x < _width; ++x)
        for (std::int32_t y = 0; y < _height; ++y) CellAt(x, y)->EnforceBoosterExclusiveOccupancy();
}

void Board::RepairBoardTileIntegrity() {
    EnforceAllBoosterExclusiveOccupancy();
    // Without block views (a headless board) only boosters have something to snap.
    const bool blockViews = BlockModule::ViewCount() > 0, boosters = BoosterModule::LiveCount() > 0;
    if (!blockViews && !boosters) return;
    if (!blockViews) {
        // Only the boosters to snap: the kind bit first, most cells hold none.
        for (Cell* c : _grid)
            if (c->Contains<BoosterModule>() && c->IsVisible)
                c->GetModule<BoosterModule>()->SnapViewToCell(c->position);
        return;
    }
    // The grid in its own order (column by column), each cell's kind bits asked first.
    for (Cell* c : _grid) {
        if (!c->IsVisible) continue;
        if (blockViews && c->Contains<BlockModule>()) c->GetModule<BlockModule>()->SnapViewToCell(c->position);
        if (boosters && c->Contains<BoosterModule>()) c->GetModule<BoosterModule>()->SnapViewToCell(c->position);
    }
}

bool Board::HasSpawnerCell(Cells::Point p) const {
    Cell* c = CellAt(p);
    return c && c->Contains<SpawnerModule>();
}

bool Board::IsAdjacent(Cells::Point a, Cells::Point b) {
    std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
    std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
    return ((dx == 1 || dx == -1) && dy == 0) || ((dy == 1 || dy == -1) && dx == 0);
}

BlockType Board::GetNestedBlockType(const BlockType& type) const {
    auto it = nestedBlockTypes.find(type);
    return it == nestedBlockTypes.end() ? BlockType::None() : it->second;
}

BlockType Board::RandomBlockType() { return _blockFactory->GetRandomBlockType(false); }

bool Board::IsInputLocked() const { return _boosterActivation->IsInputLocked(); }

void Board::CreateNewBoardFlow() { _boardFlow = std::make_unique<BoardFlow>(*this); }

void Board::RefreshBoardFlow() {
    BoardFlow::ReadShape(_grid, _flowShape);
    if (_boardFlow && _boardFlow->BuiltFor(_flowShape)) {
        _boardFlow->Reuse();
        return;
    }
    CreateNewBoardFlow();
}

void Board::CreateSofaViews() {
    for (auto& sofa : _sofaList) {
        if (!sofa) continue;
        if (_boardView) _boardView->CreateView(*sofa, sofa->position);
        sofa->Init(*this);
    }
}

void Board::LogAllCells(const std::string& prefix) const {
    std::string text = prefix + "\n";
    for (std::int32_t x = 0; x < _width; ++x)
        for (std::int32_t y = 0; y < _height; ++y) {
            Cell* c = CellAt(x, y);
            if (!c->IsVisible) continue;
            text += c->position.ToString() + " : ";
            for (auto* m : c->GetModules()) text += m->IdOrEmpty() + " - ";
            text += "\n";
        }
    Logger::Log::Debug("LogAllCells", "Cells: " + text);
}

void Board::Dispose() {
    if (_disposed) return;
    _disposed = true;
    // Only the running board may stop the board machine: an older board disposed late must
    // not stop a newer one.
    if (g_current == this) {
        g_isActive = false;
        g_current = nullptr;
    }
    ClearBoosterUnderFinger();
    _boosterActivation->Clear();
    _fsm.reset();
    _matchInfos->clear();
    if (_initialBoosters) _initialBoosters->clear();
    _lastValidSwap.reset();
    for (std::int32_t x = 0; x < _width; ++x)
        for (std::int32_t y = 0; y < _height; ++y) CellAt(x, y)->Dispose();
    for (auto& sofa : _sofaList)
        if (sofa) sofa->Dispose();
    if (_boardView) _boardView->Dispose();
}

}  // namespace Quillmoor::Match3
