#pragma once
// The goals ("quests") and move budget of the level being played: counts cleared modules,
// takes a move per successful move, adds granted moves, warns at 5 moves, reports progress,
// and decides win or loss each time the board comes to rest. One set of goals at a time.

#include "match3/board/match_info.h"
#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/level/board_data.h"
#include "match3/views/view_data.h"
#include "platform/util/event.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View {
class IBoardView;
class IEffect;
}  // namespace Quillmoor::Match3::View
namespace Quillmoor::Match3::Cells {
class Cell;
}
namespace Quillmoor::Match3::Cells::Modules {
class BaseModule;
}

namespace Quillmoor::Match3 {
class Board;

// Points in the order they were added; adding one twice keeps the first place.
class OrderedPointSet {
public:
    void Add(Cells::Point p);
    bool Contains(Cells::Point p) const;
    void Clear();
    const std::vector<Cells::Point>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<Cells::Point> items_;
};

class QuestGiver {
public:
    static void SetData(Board& board, View::IBoardView* boardView, const PuzzleQuestData& puzzleQuestData);
    static void Dispose();
    static void RemoveListeners();

    static void ReduceAMove();
    static void AddMoves(std::int32_t value);
    static void OnModuleCleared(Cells::Modules::BaseModule* module);
    static void CheckFinish();

    static bool IsInQuest(const std::string& questName);
    static bool IsInQuest(const Cells::Modules::BaseModule& module);
    static BlockType RequiredBlockType();
    // The same goal's kind in place, or nullptr where RequiredBlockType gives None: asked for
    // every falling block, most of which any kind may fill.
    static const BlockType* RequiredBlockTypeIfAny();
    static std::int32_t GetBlockTypeCountInBoard(const BlockType& type);
    static bool BoardHasBlockType(const BlockType& type, std::int32_t maxCount);
    static std::int32_t GetMaxCount(const std::string& blockID);
    static void RemoveLockQuest(Cells::Cell* cell);
    static Cells::Point GetQuestPos();
    static void ExtractAllInformation();

    static std::int32_t CurrentMoves();
    static void SetCurrentMoves(std::int32_t moves);
    static std::int32_t Coupons();
    static void SetCoupons(std::int32_t coupons);
    static bool IsFinished();
    static void SetIsFinished(bool finished);
    static std::vector<Cells::Cell*>& LockQuests();
    static const std::vector<View::QuestData>& QuestData();
    static const std::vector<std::string>& FinishedQuestsInView();
    static const std::shared_ptr<Match3Result>& LastResult();

    static Platform::Event<const MoveData&>& OnBlocksMatched();
    static Platform::Event<const Match3Result&>& OnFinished();

    // The reset point: forgets the goals, the board and every listener.
    static void ResetStatics();
};

}  // namespace Quillmoor::Match3
