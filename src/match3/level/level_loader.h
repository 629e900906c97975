#pragma once
// The load boundary of level records. A record (built in, or sent by the online mode) is
// parsed, checked and fully built before anything sees it; a bad record is refused with a
// clear error and nothing of it is kept. Built-in levels are found by id in the index of
// built-in records, never by turning an id into a path.

#include "match3/level/board_data.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Match3::Level {

// The record's own stored form: its plain fields, with the byte fields in base64.
nlohmann::ordered_json BoardDataToRecord(const BoardData& level);
// Throws Serialization::SerializationError for a record it cannot accept.
std::unique_ptr<BoardData> BoardDataFromRecord(const nlohmann::ordered_json& record);

struct LevelLoadResult {
    std::unique_ptr<BoardData> level;  // loaded, checked and deserialised
    std::string error;                 // set when refused
    bool Ok() const { return level != nullptr; }
};

// The two members a level list needs before any board: read from a record's text without building
// the record or its cells.
struct LevelHeader {
    std::int32_t index = 0;
    bool useInRandomLevels = false;
};

struct LevelHeaderResult {
    std::optional<LevelHeader> header;
    std::string error;  // set when the text is not a readable record
    bool Ok() const { return header.has_value(); }
};

class LevelLoader {
public:
    static constexpr std::int32_t kMaxSide = 32;

    // Parses, checks and deserialises (the JSON form unless asked for the bytes).
    static LevelLoadResult LoadRecordText(const std::string& text, bool withMessagePack = false);
    static LevelLoadResult LoadRecord(const nlohmann::ordered_json& record, bool withMessagePack = false);
    // The checks of a record whose cells are live; an empty text when it is sound.
    static std::string Check(const BoardData& level);
    // Walks the whole text, checking it as the parser does (shape, escapes, UTF-8, numbers, the
    // size and nesting limits), and keeps only the header's members, read as the full load reads
    // them. A text it accepts may still be refused by the full load for its board.
    static LevelHeaderResult ReadHeaderText(std::string_view text);
};

// The built-in levels under "Match3/LevelData", by id (the record's name in that folder).
class LevelLibrary {
public:
    static constexpr const char* Folder = "Match3/LevelData";

    static std::vector<std::string> Ids();
    static bool Has(const std::string& id);
    // Refuses any id that is not in the index.
    static LevelLoadResult Load(const std::string& id, bool withMessagePack = false);
    // The header of a built-in level, without its board.
    static LevelHeaderResult ReadHeader(const std::string& id);
    // Forget the index (tests that point the resources elsewhere).
    static void ResetForTests();
};

}  // namespace Quillmoor::Match3::Level
