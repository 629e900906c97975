#pragma once
// The dialogue records: a SceneDialogueData holds blocks, a block holds sequences (one speaker
// side each), a sequence holds lines. Read-only at run time; loaded from the records under
// "Dialogue/" and checked there (see Load).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::DialogueSystem {

enum class SequencePosition { Left = 0, Right = 1 };
// From where a speech box slides in; not the board's direction.
enum class Direction { Vertical = 0, Horizontal = 1 };

struct DlgLineData {
    std::string CharacterName;
    std::string CharacterShowName;
    std::string CharImageName;
    std::string SpriteAddress;  // the portrait's key in the character cache; blanks around it ignored
    std::shared_ptr<Platform::Sprite> CharacterImage;  // its name is the key when SpriteAddress is blank
    std::string DlgLineText;
    int HighlightWordIndex = 0;  // 1-based; 0 or less: none
    Platform::Color HighlightColor = Platform::Color::White();
    std::string AdjustEventOnShow;
    std::string AnalaticsEventOnShow;
};

struct DlgSequenceData {
    std::string SeqName;
    SequencePosition PositionOnPage = SequencePosition::Left;
    Direction EntranceDirection = Direction::Horizontal;
    std::vector<DlgLineData> LineDataList;
};

struct DlgBlockData {
    std::string BlockName;
    std::vector<DlgSequenceData> SequenceDataList;
    std::string AdjustEventOnStart;
    std::string AnalaticsEventOnStart;
};

struct SceneDialogueLoadResult;

struct SceneDialogueData {
    std::vector<DlgBlockData> DlgBlockDataList;

    void Init(std::vector<DlgBlockData> blocks) { DlgBlockDataList = std::move(blocks); }

    using LoadResult = SceneDialogueLoadResult;
    // "Dialogue/Stage_1": refused when missing or malformed, with no blocks, a block without
    // sequences, a sequence without lines or a block name used twice.
    static LoadResult Load(const std::string& record);
    // The same checks on a parsed record (its name for the messages).
    static LoadResult FromJsonText(const std::string& name, const std::string& text);
    // The check alone: empty when the asset can be played.
    static std::string Validate(const SceneDialogueData& data);
};

struct SceneDialogueLoadResult {
    std::optional<SceneDialogueData> data;
    std::string error;  // names the record and what is wrong with it
};

}  // namespace Quillmoor::DialogueSystem
