#pragma once
// OnlineBlockTypeRegistry: the process-wide translation between the server's integer block type
// ids and local block types, built from the online level configuration and the board look. Id 0
// stands for a type the registry does not know.

#include <cstdint>
#include <map>
#include <optional>

#include "match3/cells/block_type.h"
#include "match3/views/view_data.h"
#include "online/online_match3_level_config.h"

namespace Quillmoor::Online {

class OnlineBlockTypeRegistry {
public:
    // Keeps copies of both and maps every listed type id; a later row that resolves to the same
    // block type wins.
    static void Configure(const OnlineMatch3LevelConfig& config, const Match3::View::BoardViewData& viewData);
    // BlockType::None() before any configuration; else the configuration's resolution (an
    // unlisted id resolves as Red).
    static Match3::BlockType ResolveType(std::int32_t typeId);
    // 0 for a type no row maps to.
    static std::int32_t GetTypeId(const Match3::BlockType& type);
    static bool IsConfigured();
    // The online reset point's part: back to unconfigured.
    static void ResetStatics();

private:
    // Ordered by id text, then colour: no hashing of long ids, and a stable walk.
    struct Less {
        bool operator()(const Match3::BlockType& a, const Match3::BlockType& b) const {
            const std::string& ia = a.IdOrEmpty();
            const std::string& ib = b.IdOrEmpty();
            if (ia != ib) return ia < ib;
            if (a.id.has_value() != b.id.has_value()) return !a.id.has_value();
            return a.color < b.color;
        }
    };
    struct State {
        std::map<Match3::BlockType, std::int32_t, Less> BlockToTypeId;
        std::optional<OnlineMatch3LevelConfig> config;
        std::optional<Match3::View::BoardViewData> viewData;
    };
    static State& Current();
};

}  // namespace Quillmoor::Online
