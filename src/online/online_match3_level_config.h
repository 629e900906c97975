#pragma once
// The online level records:
//   OnlineMatch3LevelConfig   - the online level's defaults and the mapping from the server's
//                               block type ids to colours ("Match3/Online/online-match3-level-config")
//   OnlineMatch3LevelCatalog  - the level ids offered to online play and the loader of their local
//                               boards ("Match3/Online/online-match3-level-catalog")

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "match3/cells/block_type.h"
#include "match3/level/board_data.h"
#include "match3/views/view_data.h"
#include "online/online_json.h"

namespace Quillmoor::Online {

class OnlineMatch3LevelConfig {
public:
    static constexpr std::string_view RecordPath = "Match3/Online/online-match3-level-config";

    struct BlockTypeMapping {
        std::int32_t typeId = 0;
        Match3::BlockColor color = Match3::BlockColor::Red;
    };

    std::string levelId = "online_basic";
    std::int32_t width = 8;
    std::int32_t height = 8;
    std::int32_t blockTypeCount = 6;
    std::int32_t turnsPerPlayer = 15;
    std::int32_t targetScore = 1500;
    std::vector<BlockTypeMapping> blockTypes = DefaultBlockTypes();

    static std::vector<BlockTypeMapping> DefaultBlockTypes();

    // The colour of the first mapping of `typeId` (Red when none), as the first "simple" piece
    // look of that colour stores it; a bare "simple" type of that colour (hash 0) when the look
    // has none.
    Match3::BlockType ResolveBlockType(std::int32_t typeId, const Match3::View::BoardViewData& viewData) const;

    // Members the record lacks keep their defaults; none when the record is missing or not an object.
    static std::optional<OnlineMatch3LevelConfig> FromRecord(const Json& record);
    static std::optional<OnlineMatch3LevelConfig> LoadDefault();
};

class OnlineMatch3LevelCatalog {
public:
    static constexpr std::string_view RecordPath = "Match3/Online/online-match3-level-catalog";
    static constexpr std::string_view LevelResourcePath = "Match3/LevelData/";

    std::vector<std::string> levelIds{"Match3Level_0001"};

    static std::optional<OnlineMatch3LevelCatalog> FromRecord(const Json& record);
    static std::optional<OnlineMatch3LevelCatalog> LoadDefault();
    // Exact (case-sensitive) match; false for an empty id.
    bool Contains(std::string_view levelId) const;
    // The local board of "Match3/LevelData/<id>" with its cells built from their JSON; whether
    // the id is listed is not asked. None (with a warning) when the record is missing or refused.
    std::unique_ptr<Match3::BoardData> LoadBoardData(std::string_view levelId) const;

private:
    // The last record read, parsed: every board set-up of a match reloads the same level, and
    // parsing its text is most of the load. The text is still read and compared each time.
    struct ParsedRecord {
        std::string path;
        std::string text;
        std::shared_ptr<const Json> record;
    };
    mutable std::shared_ptr<const ParsedRecord> _lastRecord;
};

}  // namespace Quillmoor::Online
