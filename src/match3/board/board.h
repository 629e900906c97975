#pragma once
// The running model of one match-3 level: the grid of cells built from a loaded level record,
// the services that play it, and the board state machine. It never draws: everything it
// shows goes through the board view and the cell and module views.

#include "core/fsm/fsm.h"
#include "match3/board/match_behaviour.h"
#include "match3/board/match_info.h"
#include "match3/board/match_predictor.h"
#include "match3/cells/block_type.h"
#include "match3/cells/cell.h"
#include "match3/cells/possible_match.h"
#include "match3/cells/swap_data.h"
#include "match3/level/board_data.h"
#include "platform/random/seeded_random.h"
#include "platform/util/event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quillmoor::Match3::View {
class IBoardView;
}
namespace Quillmoor::Match3::Cells::Modules {
class BoosterModule;
}

namespace Quillmoor::Match3 {

class SwapBehaviour;
class BoosterActivationService;
class BlockFactory;
class CreateBehaviour;
class FallBehaviour;
class BoardFlow;
// One booster a move is to create (filled by booster detection).
struct BoosterInfo {
    Cells::Modules::BoosterType Type = Cells::Modules::BoosterType::None;
    Cells::Cell* OriginCell = nullptr;
    std::vector<Cells::Cell*> cells;  // the match's cells
};

class Board {
public:
    using BoosterType = Cells::Modules::BoosterType;

    // The level must have been loaded (BoardData::Deserialize). Throws std::out_of_range when
    // the level has fewer cells than width x height.
    Board(BoardData& data, View::IBoardView* boardView);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // One running board at a time.
    static Board* Current();
    static void SetCurrent(Board* board);
    static bool IsActive();
    static void SetIsActive(bool active);
    static Cells::Point Offset();
    static void SetOffset(Cells::Point offset);
    // The reset point of the board's statics.
    static void ResetStatics();

    Platform::Event<> OnSuccessMove;
    Platform::Event<> OnReshuffle;
    Platform::Event<> OnFingerBoosterUsed;
    Platform::Event<std::int32_t> OnAddMoves;

    std::int32_t NumberOfTimesMovePurchased = 0;
    std::int32_t NumberOfInGameBoosterUsed = 0;
    std::int32_t NumberOFPreGameBoosterUsed = 0;
    BoosterType fingerBooster = BoosterType::None;

    // ---- running ----
    void Update(float deltaTime);
    void ReduceAMove();
    void AddMoves(std::int32_t count);
    void InvokeReshuffle();
    bool WillCreateMatchBySwap(Cells::Cell& cell, Cells::Cell& otherCell);
    void Dispose();

    // ---- finger power-ups ----
    void CacheBoosterUnderFinger(BoosterType booster);
    void ClearBoosterUnderFinger();
    bool HasFingerBooster() const { return fingerBooster != BoosterType::None; }
    void ExecuteFingerBooster(Cells::Cell& cell, std::function<void()> OnClear);

    // ---- boosters ----
    void CacheInitialBoosters(std::vector<BoosterType> boosters) { _initialBoosters = std::move(boosters); }
    void AddInitialBoosters();
    Cells::Modules::BoosterModule* GetOrAddBoosterModule(Cells::Cell& cell, BoosterType type, bool playAudio,
                                                         bool fromMatch);
    void EnforceAllBoosterExclusiveOccupancy();
    void RepairBoardTileIntegrity();
    void SyncAllTileViewsToLogic() { RepairBoardTileIntegrity(); }

    // ---- grid queries ----
    bool IsInBounds(Cells::Point p) const { return IsInBounds(p.x, p.y); }
    bool IsInBounds(std::int32_t x, std::int32_t y) const { return x >= 0 && x < _width && y >= 0 && y < _height; }
    bool HasEmptyCell(Cells::Point p) const { return HasEmptyCell(p.x, p.y); }
    bool HasEmptyCell(std::int32_t x, std::int32_t y) const {
        const Cells::Cell* c = CellAt(x, y);
        return c && c->IsVisible;
    }
    bool HasSpawnerCell(Cells::Point p) const;
    static bool IsAdjacent(Cells::Point pos, Cells::Point otherPos);
    static bool IsIgnoredBlockType(const BlockType& type) { return IsIgnoredBlockType(type, BlockType::None()); }
    // The same with None read once by a walk over every cell (its static's guard is a call).
    static bool IsIgnoredBlockType(const BlockType& type, const BlockType& none) { return &type == &none || type == none; }
    BlockType GetNestedBlockType(const BlockType& type) const;
    BlockType RandomBlockType();
    bool IsInputLocked() const;

    // Every cell in the grid's order (column by column, [x * height + y]); null where none is.
    const std::vector<Cells::Cell*>& Grid() const { return _grid; }
    // The grid, indexed [x, y]; nullptr outside the board.
    Cells::Cell* CellAt(std::int32_t x, std::int32_t y) const {
        return IsInBounds(x, y) ? _grid[static_cast<std::size_t>(x) * _height + y] : nullptr;
    }
    Cells::Cell* CellAt(Cells::Point p) const { return CellAt(p.x, p.y); }
    std::int32_t Width() const { return _width; }
    std::int32_t Height() const { return _height; }
    MatchInfoList& MatchInfos() { return *_matchInfos; }
    const MatchInfoList& MatchInfos() const { return *_matchInfos; }
    const std::shared_ptr<PossibleMatch>& GetPossibleMatch() const { return _possibleMatch; }
    void SetPossibleMatch(std::shared_ptr<PossibleMatch> match) { _possibleMatch = std::move(match); }
    std::vector<BoosterInfo>& GetBoosterInfo() { return _boosterInfo; }
    BoardFlow* GetBoardFlow() const { return _boardFlow.get(); }
    void CreateNewBoardFlow();
    // The same graph again while the board's shape has not changed since it was built.
    void RefreshBoardFlow();
    SofaList& GetSofaList() { return _sofaList; }
    const std::unique_ptr<SwapData>& LastValidSwap() const { return _lastValidSwap; }
    SwapData* MutableLastValidSwap() { return _lastValidSwap.get(); }
    MatchPredictor& GetMatchPredictor() { return *_matchPredictor; }
    MatchBehaviour& GetMatchBehaviour() { return *_matchBehaviour; }
    BoosterActivationService& BoosterActivation() { return *_boosterActivation; }
    BlockFactory& GetBlockFactory() { return *_blockFactory; }
    Platform::SeededRandom& Random() { return _random; }
    std::int32_t RandomSeed() const { return _randomSeed; }
    View::IBoardView* BoardView() const { return _boardView; }
    // A view that is destroyed before its board calls this; the board then plays without it.
    static void ForgetView(View::IBoardView* view);
    StateMachine::Fsm<Board>* Machine() const { return _fsm.get(); }
    SwapBehaviour& GetSwapBehaviour() { return *_swapBehaviour; }
    CreateBehaviour& GetCreateBehaviour() { return *_createBehaviour; }
    FallBehaviour& GetFallBehaviour() { return *_fallBehaviour; }
    // The state table is wired by the board states; until then the board has no machine.
    void SetMachine(std::unique_ptr<StateMachine::Fsm<Board>> machine) { _fsm = std::move(machine); }

    void CreateSofaViews();
    void LogAllCells(const std::string& prefix) const;

private:
    Cells::Cell* ChooseInitialBoosterCell();

    View::IBoardView* _boardView;
    BoardData& _data;
    std::int32_t _width = 0;
    std::int32_t _height = 0;
    CellList _cells;                   // the level's own cells
    std::vector<Cells::Cell*> _grid;   // [x * height + y]
    std::unique_ptr<MatchInfoList> _matchInfos;
    std::vector<BoosterInfo> _boosterInfo;
    std::shared_ptr<PossibleMatch> _possibleMatch;
    std::unique_ptr<SwapData> _lastValidSwap;
    SofaList _sofaList;
    std::unordered_map<BlockType, BlockType, BlockTypeIdColorComparer, BlockTypeIdColorComparer> nestedBlockTypes;
    std::optional<std::vector<BoosterType>> _initialBoosters;
    std::int32_t _randomSeed = 0;
    Platform::SeededRandom _random;

    std::unique_ptr<MatchPredictor> _matchPredictor;
    std::unique_ptr<BoosterActivationService> _boosterActivation;
    std::unique_ptr<SwapBehaviour> _swapBehaviour;
    std::unique_ptr<MatchBehaviour> _matchBehaviour;
    std::unique_ptr<BlockFactory> _blockFactory;
    std::unique_ptr<CreateBehaviour> _createBehaviour;
    std::unique_ptr<FallBehaviour> _fallBehaviour;
    std::unique_ptr<BoardFlow> _boardFlow;
    std::vector<std::uint16_t> _flowShape;  // scratch for RefreshBoardFlow
    std::unique_ptr<StateMachine::Fsm<Board>> _fsm;
    bool _disposed = false;
};

}  // namespace Quillmoor::Match3
