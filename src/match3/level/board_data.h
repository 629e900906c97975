#pragma once
// A level record: size, offset, block kinds, goals and moves, its cells (stored twice, as JSON
// text and as MessagePack bytes), sofas, booster-host cells, reward and power-up switches.

#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/views/view_data.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
}
namespace Quillmoor::Match3::BoardModules {
class SofaModule;
}

namespace Quillmoor::Match3 {

struct PuzzleQuestData {
    std::vector<std::shared_ptr<View::QuestViewData>> questDatas;
    std::int32_t totalMoves = 0;
};

struct LockQuestPair {
    std::int32_t count = 0;
    Cells::Point position;
    BlockColor color = BlockColor::None;
};

using CellList = std::vector<std::shared_ptr<Cells::Cell>>;
using SofaList = std::vector<std::shared_ptr<BoardModules::SofaModule>>;

struct BoardData {
    BoardData();

    std::int32_t index = 0;
    std::vector<std::shared_ptr<View::BlockViewData>> blockTypes;
    std::int32_t height = 0;
    std::int32_t width = 0;
    Cells::Point boardOffset;
    PuzzleQuestData questData;
    std::optional<SofaList> sofaList;  // live; filled by Deserialize
    std::optional<CellList> cells;     // live, row-major (width * y + x); filled by Deserialize
    std::vector<std::uint8_t> cellsData;
    std::string cellDataJson;
    std::vector<std::uint8_t> sofaData;
    std::string sofaDataJson;
    std::optional<std::vector<std::int32_t>> boosterHostCells;
    std::uint32_t reward = 0;
    bool hasBooster = false;
    bool isHardLevel = false;
    bool useInRandomLevels = false;
    std::int32_t criticalSessionCount = 0;
    std::int32_t criticalFinalMoves = 0;
    bool PreGameRainbow = true;
    bool PreGameStar = true;
    bool PreGameBlaster = true;
    bool PreGameJumbo = true;
    bool Hammer = true;
    bool InGameRainbow = true;
    bool InGameBlaster = true;
    std::vector<std::string> boardTutorialPrefabs;  // tutorial overlays by asset name
    std::vector<LockQuestPair> lockQuestPairs;

    // Live cells, sofas and booster-host marks into the stored fields (the editor's save).
    void Serialize();
    // Builds new cells and sofas from the stored fields. On failure it throws and keeps no
    // half-built cells: `cells` stays absent and `sofaList` keeps its value.
    void Deserialize(bool withMessagePack);
};

}  // namespace Quillmoor::Match3
