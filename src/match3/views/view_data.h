#pragma once
// Look records: block kinds with their refused actions and nested kinds (the engine reads
// these), goal looks, and the board look with its tiles, templates and effect catalogue (the
// presentation builds its prototypes from those).

#include "match3/cells/block_type.h"
#include "match3/cells/enums.h"
#include "match3/cells/point.h"
#include "platform/scene/math_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    using SpriteMap = std::unordered_map<BlockType, std::string, BlockTypeIdColorComparer, BlockTypeIdColorComparer>;
    // Each entry's block type to its sprite name; a block type listed twice throws std::invalid_argument.
    SpriteMap ToDictionary() const;
};

struct CellTile {
    std::string name;  // the asset name goals and the editor look tiles up by
    std::string sprite;
    std::string questSprite;
    // Sofa tiles: the cells the sofa covers, and its sprite's scale and offset about the anchor cell.
    bool isSofa = false;
    Cells::Point size{1, 1};
    std::array<float, 2> scale{1, 1};
    std::array<float, 3> offsetPosition{0, 0, 0};
};

// The kinds of named templates the presentation builds from the look (each kind has a builder).
enum class LookTemplateKind { PieceShell, BoosterShell, BucketShell, CandleShell, CannonShell, LockQuestShell, ExitShell, SweepTrail };
enum class EffectKind { ParticleBurst, CollectFlight, BucketSpawn, BucketBurst, CollectCounter, MoveWarning };
std::string_view ToString(LookTemplateKind kind);
std::string_view ToString(EffectKind kind);
std::optional<LookTemplateKind> LookTemplateKindFromName(std::string_view name);
std::optional<EffectKind> EffectKindFromName(std::string_view name);

// One particle system of a template.
struct ParticleLook {
    float duration = 0.4f;
    float lifetime = 0.5f;
    std::int32_t burst = 12;
    float rate = 0;
    float speed = 2;
    float size = 0.2f;
    float cone = 180;
    float gravity = 0;
    bool loop = false;
    std::string sprite;
    Platform::Color color = Platform::Color::White();
};

// A shell or trail template, named after the object layer that spawns it ("Block", "BucketView").
struct ObjectTemplate {
    std::string name;
    LookTemplateKind kind = LookTemplateKind::PieceShell;
    std::string sprite;
    std::vector<std::string> ids;      // the module ids its shells draw
    std::vector<std::string> sprites;  // further looks (health stages, lit and unlit)
    float scale = 1;
    std::vector<ParticleLook> particles;
};

// An entry of the effect catalogue; its id names the effect's pool.
struct EffectTemplate {
    std::string id;
    EffectKind kind = EffectKind::ParticleBurst;
    float clearDuration = 1;
    // Given: the template names its particle system and keeps this; absent: the main particle
    // system's duration.
    std::optional<float> completeDuration;
    bool deactiveOnComplete = true;
    std::int32_t poolWarmUpCount = 5;
    std::vector<std::string> sprites;
    std::vector<Platform::Color> colors;
    std::vector<BlockColor> blockColors;  // in step with colors (bucket bursts)
    std::vector<ParticleLook> particles;
    float scale = 1;
};

struct LayerViewData {
    std::vector<CellTile> allTiles;
    std::vector<ObjectTemplate> templates;
    std::vector<EffectTemplate> effects;

    const CellTile* FindTile(std::string_view name) const;
    const ObjectTemplate* FindTemplate(std::string_view name) const;
    const EffectTemplate* FindEffect(std::string_view id) const;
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
    // The goal's icon: a block goal's piece sprite, a cell goal's tile questSprite in the look.
    virtual std::string QuestSprite(const LayerViewData& look) const = 0;
};

class BlockQuestView : public QuestViewData {
public:
    std::shared_ptr<BlockViewData> blockViewData;
    std::int32_t MaxCount = 0;
    std::string QuestName() const override { return blockViewData ? blockViewData->blockType.ToString() : ""; }
    std::string QuestSprite(const LayerViewData&) const override { return blockViewData ? blockViewData->sprite : ""; }
};

class CellQuestView : public QuestViewData {
public:
    std::string tileName;
    std::string QuestName() const override { return tileName; }
    std::string QuestSprite(const LayerViewData& look) const override {
        const CellTile* tile = look.FindTile(tileName);
        return tile ? tile->questSprite : "";
    }
};

struct QuestData {
    std::string QuestName;
    std::int32_t count = 0;
};

}  // namespace Quillmoor::Match3::View
