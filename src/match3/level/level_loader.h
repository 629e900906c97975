#pragma once
// The load boundary of level records. A record (built in, or sent by the online mode) is
// parsed, checked and fully built before anything sees it; a bad record is refused with a
// clear error and nothing of it is kept. Built-in levels are found by id in the index of
// built-in records, never by turning an id into a path.

#include "match3/level/board_data.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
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

class LevelLoader {
public:
    static constexpr std::int32_t kMaxSide = 32;

    // Parses, checks and deserialises (the JSON form unless asked for the bytes).
    static LevelLoadResult LoadRecordText(const std::string& text, bool withMessagePack = false);
    static LevelLoadResult LoadRecord(const nlohmann::ordered_json& record, bool withMessagePack = false);
    // The checks of a record whose cells are live; an empty text when it is sound.
    static std::string Check(const BoardData& level);
};

// The built-in levels under "Match3/LevelData", by id (the record's name in that folder).
class LevelLibrary {
public:
    static constexpr const char* Folder = "Match3/LevelData";

    static std::vector<std::string> Ids();
    static bool Has(const std::string& id);
    // Refuses any id that is not in the index.
    static LevelLoadResult Load(const std::string& id, bool withMessagePack = false);
    // Forget the index (tests that point the resources elsewhere).
    static void ResetForTests();
};

}  // namespace Quillmoor::Match3::Level
