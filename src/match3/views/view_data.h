#pragma once
// Look records the engine reads: block kinds with their refused actions and nested kinds,
// goal looks, and the board look.

#include "match3/cells/block_type.h"
#include "match3/cells/enums.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View {

struct BlockViewData {
    BlockType blockType;
    ActionType restrictionType = NoAction;
    std::shared_ptr<BlockViewData> nestedBlockType;  // the kind this one turns into when cleared
    std::string sprite;
};

// The block types of all entries in order, without the id "None".
std::vector<BlockType> GetBlockTypes(const std::vector<std::shared_ptr<BlockViewData>>& entries);

struct BlockViewDataBase {
    std::vector<std::shared_ptr<BlockViewData>> blockViewDatas;
    std::vector<BlockType> GetBlockTypes() const { return View::GetBlockTypes(blockViewDatas); }
};

struct CellTile {
    std::string name;  // the asset name goals and the editor look tiles up by
    std::string questSprite;
};

struct LayerViewData {
    std::vector<CellTile> allTiles;
};

struct BoardViewData {
    BlockViewDataBase blockViewData;
    LayerViewData layerViewData;
};

// A goal look. Block goals are named by their block type's text, cell goals by their tile.
class QuestViewData {
public:
    virtual ~QuestViewData() = default;
    std::int32_t count = 0;
    virtual std::string QuestName() const = 0;
};

class BlockQuestView : public QuestViewData {
public:
    std::shared_ptr<BlockViewData> blockViewData;
    std::int32_t MaxCount = 0;
    std::string QuestName() const override { return blockViewData ? blockViewData->blockType.ToString() : ""; }
};

class CellQuestView : public QuestViewData {
public:
    std::string tileName;
    std::string QuestName() const override { return tileName; }
};

struct QuestData {
    std::string QuestName;
    std::int32_t count = 0;
};

}  // namespace Quillmoor::Match3::View
