/*
 * Turns JSON records from the resources into the online level's settings, the list of level ids
 * and the boards themselves. Both record readers start from an object holding its defaults and
 * overwrite what they can read, so a partial record still gives a full object. The block type
 * mapping read here later turns a server type id into a piece look. Board loading stands apart
 * from the id list: it builds a path from the id, reads the text each time and reuses the last
 * parsed record while path and text are unchanged.
 */
#include "online/online_match3_level_config.h"

#include "match3/level/level_codec.h"
#include "match3/level/level_loader.h"
#include "online/online_log.h"
#include "platform/resources/resources.h"

namespace Quillmoor::Online {

namespace {
// Accepts a colour as its number or as its exact name. The range is checked before the cast; a
// number outside it is not a string either, so it ends as no colour.
std::optional<Match3::BlockColor> ColorFrom(const Json& value) {
    if (auto n = JsonRead::AsInt(value); n && *n >= 0 && *n <= Match3::kMaxBlockColor)
        return static_cast<Match3::BlockColor>(*n);
    if (value.is_string()) {
        const auto name = value.get<std::string>();
        for (std::int32_t c = 0; c <= Match3::kMaxBlockColor; ++c)
            if (Match3::ToString(static_cast<Match3::BlockColor>(c)) == name) return static_cast<Match3::BlockColor>(c);
    }
    return std::nullopt;
}
}  // namespace

std::vector<OnlineMatch3LevelConfig::BlockTypeMapping> OnlineMatch3LevelConfig::DefaultBlockTypes() {
    using C = Match3::BlockColor;
    return {{1, C::Red}, {2, C::Cyan}, {3, C::Green}, {4, C::Yellow}, {5, C::Purple}, {6, C::Orange}};
}

Match3::BlockType OnlineMatch3LevelConfig::ResolveBlockType(std::int32_t typeId,
                                                            const Match3::View::BoardViewData& viewData) const {
    Match3::BlockColor color = Match3::BlockColor::Red;
    // The first match wins, so later rows with the same id are ignored. With the default mapping,
    // id 4 gives Yellow, while id 9 matches nothing and stays Red.
    for (const auto& mapping : blockTypes) {
        if (mapping.typeId == typeId) {
            color = mapping.color;
            break;
        }
    }
    for (const auto& entry : viewData.blockViewData.blockViewDatas)
        if (entry && entry->blockType.IdIs(Match3::BlockIDs::Simple) && entry->blockType.color == color)
            return entry->blockType;
    return Match3::BlockType(Match3::BlockIDs::Simple, color);
}

std::optional<OnlineMatch3LevelConfig> OnlineMatch3LevelConfig::FromRecord(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    OnlineMatch3LevelConfig config;
    if (auto v = JsonRead::String(record, "levelId")) config.levelId = *v;
    if (auto v = JsonRead::Int(record, "width")) config.width = *v;
    if (auto v = JsonRead::Int(record, "height")) config.height = *v;
    if (auto v = JsonRead::Int(record, "blockTypeCount")) config.blockTypeCount = *v;
    if (auto v = JsonRead::Int(record, "turnsPerPlayer")) config.turnsPerPlayer = *v;
    if (auto v = JsonRead::Int(record, "targetScore")) config.targetScore = *v;
    if (const Json* rows = JsonRead::Array(record, "blockTypes")) {
        // A list in the record replaces the default mapping as a whole instead of merging with it.
        // An empty list, or one whose rows all fail, leaves no mapping, and ResolveBlockType then
        // falls back to Red.
        config.blockTypes.clear();
        for (const Json& row : *rows) {
            auto typeId = JsonRead::Int(row, "typeId");
            const Json* color = JsonRead::Member(row, "color");
            auto parsed = color ? ColorFrom(*color) : std::nullopt;
            // A row needs both a number and a known colour; a bad row is dropped alone and the
            // others still count.
            if (typeId && parsed) config.blockTypes.push_back({*typeId, *parsed});
        }
    }
    return config;
}

std::optional<OnlineMatch3LevelConfig> OnlineMatch3LevelConfig::LoadDefault() {
    auto record = Platform::Resources::TryLoadJson(RecordPath);
    return record ? FromRecord(*record) : std::nullopt;
}

std::optional<OnlineMatch3LevelCatalog> OnlineMatch3LevelCatalog::FromRecord(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    OnlineMatch3LevelCatalog catalog;
    if (auto ids = JsonRead::StringList(record, "levelIds")) catalog.levelIds = std::move(*ids);
    return catalog;
}

std::optional<OnlineMatch3LevelCatalog> OnlineMatch3LevelCatalog::LoadDefault() {
    auto record = Platform::Resources::TryLoadJson(RecordPath);
    return record ? FromRecord(*record) : std::nullopt;
}

bool OnlineMatch3LevelCatalog::Contains(std::string_view levelId) const {
    if (levelId.empty()) return false;
    for (const auto& id : levelIds)
        if (id == levelId) return true;
    return false;
}

std::unique_ptr<Match3::BoardData> OnlineMatch3LevelCatalog::LoadBoardData(std::string_view levelId) const {
    if (levelId.empty()) return nullptr;
    const std::string path = std::string(LevelResourcePath) + std::string(levelId);
    auto text = Platform::Resources::TryLoadText(path);
    if (!text) {
        OnlineLog::Warn("Level not found in Resources: " + path);
        return nullptr;
    }
    if (!_lastRecord || _lastRecord->path != path || _lastRecord->text != *text) {
        // Cleared before parsing, because the load below uses this slot whenever it is filled:
        // after a failed parse it would otherwise build the previous level's board.
        _lastRecord.reset();
        std::shared_ptr<const Json> record;
        try {
            record = std::make_shared<const Json>(Match3::Level::ParseLimitedJson(*text));
        } catch (const std::exception&) {
            // The loader below refuses the text again and says why.
        }
        // The text is moved away only once parsing has succeeded, so after a failure it is still
        // intact for LoadRecordText below.
        if (record) _lastRecord = std::make_shared<const ParsedRecord>(ParsedRecord{path, std::move(*text), std::move(record)});
    }
    auto loaded = _lastRecord ? Match3::Level::LevelLoader::LoadRecord(*_lastRecord->record, false)
                              : Match3::Level::LevelLoader::LoadRecordText(*text, false);
    if (!loaded.Ok()) {
        OnlineLog::Warn("Level " + path + " refused: " + loaded.error);
        return nullptr;
    }
    return std::move(loaded.level);
}

}  // namespace Quillmoor::Online
