/*
 * Converts level records between JSON and BoardData and hands out a loaded level after its shape,
 * cells and ranges have been checked. A full load goes from an id through the index to a path,
 * then its text, the parsed JSON, the BoardData, Deserialize and finally Check; failures while
 * parsing, building or checking become the result's error text instead of an exception. A header
 * read shares the lookup but streams over the text and keeps two members. The index is shared
 * static state, filled on first use and kept until it is reset.
 */
#include "match3/level/level_loader.h"

#include "core/logging/log.h"
#include "core/serialization/serialization_error.h"
#include "match3/cells/cell.h"
#include "match3/level/base64.h"
#include "match3/level/level_codec.h"
#include "match3/level/record_forms.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "platform/resources/resources.h"

#include <map>
#include <optional>

namespace Quillmoor::Match3::Level {

using Serialization::SerializationError;
namespace M = Cells::Modules;

namespace {

Json BlockViewDataToJson(const View::BlockViewData& d) {
    Json j;
    j["blockType"] = BlockTypeToJson(d.blockType);
    j["restrictionType"] = static_cast<std::int32_t>(d.restrictionType);
    // Recurses along the chain of nested kinds; the last one writes null, which
    // BlockViewDataFromJson turns back into a null pointer.
    j["nestedBlockType"] = d.nestedBlockType ? BlockViewDataToJson(*d.nestedBlockType) : Json(nullptr);
    j["sprite"] = d.sprite;
    return j;
}

// Members absent from the object leave the new block kind's defaults in place. When the record
// came from text, ParseLimitedJson has already bounded the nesting, and with it this recursion.
std::shared_ptr<View::BlockViewData> BlockViewDataFromJson(const Json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_object()) throw SerializationError("level record: a block kind must be an object");
    auto d = std::make_shared<View::BlockViewData>();
    if (auto it = j.find("blockType"); it != j.end()) d->blockType = BlockTypeFromJson(*it);
    ReadEnumMember(j, "restrictionType", d->restrictionType);
    if (auto it = j.find("nestedBlockType"); it != j.end()) d->nestedBlockType = BlockViewDataFromJson(*it);
    ReadMember(j, "sprite", d->sprite);
    return d;
}

// A missing or null member means no bytes and gives an empty vector, while text that does not
// decode is an error. The two cases stay apart because the decoder's result is tested for
// presence, not for length.
std::vector<std::uint8_t> BytesMember(const Json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) throw SerializationError(std::string("level record: \"") + name + "\" must be base64 text");
    auto bytes = Base64Decode(it->get<std::string>());
    if (!bytes) throw SerializationError(std::string("level record: \"") + name + "\" is not valid base64");
    return *bytes;
}

const Json& ArrayMember(const Json& j, const char* name) {
    // The function returns a reference, so the fallback for a missing or null member has to
    // outlive the call, which a static does. In the other case the reference points into the
    // caller's JSON, which must stay alive while it is looped over.
    static const Json empty = Json::array();
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return empty;
    if (!it->is_array()) throw SerializationError(std::string("level record: \"") + name + "\" must be an array");
    return *it;
}

// True when no bit lies outside the mask. With a mask of 7, the value 5 leaves nothing and passes,
// while 9 leaves 8 and fails. Zero passes, and a negative value fails against a non-negative mask
// because its sign bit remains.
bool FlagsWithin(std::int32_t value, std::int32_t mask) { return (value & ~mask) == 0; }

// Like the other text-returning checks below, gives the first problem found, or an empty text when
// there is none; the caller supplies the place to name in front.
std::string CheckColor(BlockColor c, const std::string& where) {
    auto v = static_cast<std::int32_t>(c);
    return v < 0 || v > kMaxBlockColor ? where + ": colour " + std::to_string(v) + " out of range" : "";
}

std::string CheckRestriction(const std::optional<Restriction>& r, const std::string& where) {
    if (!r) return "";
    // Absent locks are accepted, and the hit type further down is still checked without them.
    if (r->locks) {
        if (r->locks->size() > LevelLimits::kMaxLocksPerRestriction) return where + ": too many locks";
        for (auto& l : *r->locks) {
            if (!FlagsWithin(static_cast<std::int32_t>(l.actionType), kActionTypeBits))
                return where + ": action flags " + std::to_string(static_cast<std::int32_t>(l.actionType)) +
                       " out of range";
            if (!FlagsWithin(static_cast<std::int32_t>(l.direction), kDirectionBits))
                return where + ": direction flags " + std::to_string(static_cast<std::int32_t>(l.direction)) +
                       " out of range";
        }
    }
    if (!FlagsWithin(static_cast<std::int32_t>(r->hitType), kHitTypeBits))
        return where + ": hit type " + std::to_string(static_cast<std::int32_t>(r->hitType)) + " out of range";
    return "";
}

// The casts are tried one after another and not as else-if, so a module whose class matches
// several of them gets every matching check. A module that matches none passes, and the first
// problem ends the run.
std::string CheckModule(const M::BaseModule& m, const std::string& where) {
    std::string w = where + " " + m.type;
    if (auto* b = dynamic_cast<const M::BlockModule*>(&m)) {
        if (auto e = CheckColor(b->blockType.color, w); !e.empty()) return e;
        if (!FlagsWithin(static_cast<std::int32_t>(b->restrictionType), kActionTypeBits))
            return w + ": refused actions out of range";
    }
    if (auto* b = dynamic_cast<const M::BoosterModule*>(&m)) {
        auto v = static_cast<std::int32_t>(b->BoosterType);
        if (v < 0 || v > M::kMaxBoosterType) return w + ": booster type " + std::to_string(v) + " out of range";
    }
    if (auto* r = dynamic_cast<const M::RestrictionModule*>(&m))
        if (auto e = CheckRestriction(r->Restriction, w); !e.empty()) return e;
    if (auto* r = dynamic_cast<const M::ColoredRestrictionModule*>(&m))
        if (auto e = CheckColor(r->color, w); !e.empty()) return e;
    if (auto* r = dynamic_cast<const M::IronWallModule*>(&m))
        if (auto e = CheckRestriction(r->Restriction, w); !e.empty()) return e;
    if (auto* c = dynamic_cast<const M::CannonModule*>(&m))
        if (!FlagsWithin(static_cast<std::int32_t>(c->direction), kDirectionBits)) return w + ": direction out of range";
    return "";
}

}  // namespace

// Writes the stored cell and sofa fields as they stand. The live cells and the sofa list are not
// encoded here, so changes made to them must already be in those fields before this call.
Json BoardDataToRecord(const BoardData& level) {
    Json j;
    j["index"] = level.index;
    Json kinds = Json::array();
    // Null kinds are written as null and not skipped, so the kinds after them keep their places in
    // the list.
    for (auto& k : level.blockTypes) kinds.push_back(k ? BlockViewDataToJson(*k) : Json(nullptr));
    j["blockTypes"] = kinds;
    j["height"] = level.height;
    j["width"] = level.width;
    j["boardOffset"] = PointToJson(level.boardOffset);
    Json quests = Json::array();
    for (auto& q : level.questData.questDatas) {
        // A null goal, or one of neither class below, is left out of the record; the reader
        // refuses a goal whose kind it does not know.
        if (!q) continue;
        Json g;
        if (auto* b = dynamic_cast<const View::BlockQuestView*>(q.get())) {
            // The kind text is what BoardDataFromRecord uses to choose the class to build, so the
            // two must change together.
            g["kind"] = "block";
            g["count"] = b->count;
            g["MaxCount"] = b->MaxCount;
            g["blockViewData"] = b->blockViewData ? BlockViewDataToJson(*b->blockViewData) : Json(nullptr);
        } else if (auto* c = dynamic_cast<const View::CellQuestView*>(q.get())) {
            g["kind"] = "cell";
            g["count"] = c->count;
            g["tileName"] = c->tileName;
        } else {
            continue;
        }
        quests.push_back(g);
    }
    j["questData"] = Json{{"questDatas", quests}, {"totalMoves", level.questData.totalMoves}};
    // JSON has no byte type, so the MessagePack bytes travel as base64 text beside the JSON form
    // of the same data.
    j["cellsData"] = Base64Encode(level.cellsData);
    j["cellDataJson"] = level.cellDataJson;
    j["sofaData"] = Base64Encode(level.sofaData);
    j["sofaDataJson"] = level.sofaDataJson;
    // Null and an empty array mean different things: no list at all, or a list without entries.
    // The reader keeps that difference.
    j["boosterHostCells"] = level.boosterHostCells ? Json(*level.boosterHostCells) : Json(nullptr);
    j["reward"] = level.reward;
    j["hasBooster"] = level.hasBooster;
    j["isHardLevel"] = level.isHardLevel;
    j["useInRandomLevels"] = level.useInRandomLevels;
    j["criticalSessionCount"] = level.criticalSessionCount;
    j["criticalFinalMoves"] = level.criticalFinalMoves;
    j["PreGameRainbow"] = level.PreGameRainbow;
    j["PreGameStar"] = level.PreGameStar;
    j["PreGameBlaster"] = level.PreGameBlaster;
    j["PreGameJumbo"] = level.PreGameJumbo;
    j["Hammer"] = level.Hammer;
    j["InGameRainbow"] = level.InGameRainbow;
    j["InGameBlaster"] = level.InGameBlaster;
    j["boardTutorialPrefabs"] = level.boardTutorialPrefabs;
    Json pairs = Json::array();
    for (auto& p : level.lockQuestPairs)
        pairs.push_back(Json{{"count", p.count}, {"position", PointToJson(p.position)}, {"color", static_cast<std::int32_t>(p.color)}});
    j["lockQuestPairs"] = pairs;
    return j;
}

// Checks the JSON's shape and fills the fields, but leaves ranges such as the board size to the
// loader. Cells and sofas stay in their encoded fields until Deserialize runs.
std::unique_ptr<BoardData> BoardDataFromRecord(const Json& j) {
    if (!j.is_object()) throw SerializationError("level record: the record must be an object");
    auto level = std::make_unique<BoardData>();
    ReadMember(j, "index", level->index);
    for (auto& k : ArrayMember(j, "blockTypes")) {
        // Tested before the push, so 64 kinds are accepted and the 65th is refused.
        if (level->blockTypes.size() >= 64) throw SerializationError("level record: too many block kinds");
        level->blockTypes.push_back(BlockViewDataFromJson(k));
    }
    ReadMember(j, "height", level->height);
    ReadMember(j, "width", level->width);
    if (auto it = j.find("boardOffset"); it != j.end() && !it->is_null()) level->boardOffset = PointFromJson(*it);
    if (auto it = j.find("questData"); it != j.end() && !it->is_null()) {
        if (!it->is_object()) throw SerializationError("level record: \"questData\" must be an object");
        ReadMember(*it, "totalMoves", level->questData.totalMoves);
        for (auto& g : ArrayMember(*it, "questDatas")) {
            if (!g.is_object()) throw SerializationError("level record: a goal must be an object");
            std::string kind;
            // A goal without a kind leaves this text empty, matches neither branch and ends in the
            // refusal below.
            ReadMember(g, "kind", kind);
            if (kind == "block") {
                auto b = std::make_shared<View::BlockQuestView>();
                ReadMember(g, "count", b->count);
                ReadMember(g, "MaxCount", b->MaxCount);
                if (auto bv = g.find("blockViewData"); bv != g.end()) b->blockViewData = BlockViewDataFromJson(*bv);
                level->questData.questDatas.push_back(b);
            } else if (kind == "cell") {
                auto c = std::make_shared<View::CellQuestView>();
                ReadMember(g, "count", c->count);
                ReadMember(g, "tileName", c->tileName);
                level->questData.questDatas.push_back(c);
            } else {
                throw SerializationError("level record: unknown goal kind \"" + kind + "\"");
            }
        }
    }
    level->cellsData = BytesMember(j, "cellsData");
    ReadMember(j, "cellDataJson", level->cellDataJson);
    level->sofaData = BytesMember(j, "sofaData");
    ReadMember(j, "sofaDataJson", level->sofaDataJson);
    if (auto it = j.find("boosterHostCells"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw SerializationError("level record: \"boosterHostCells\" must be an array");
        // Created before the loop so that an empty array still gives a present, empty list.
        level->boosterHostCells.emplace();
        for (auto& v : *it) level->boosterHostCells->push_back(JsonInt32(v, "boosterHostCells"));
    }
    ReadMember(j, "reward", level->reward);
    ReadMember(j, "hasBooster", level->hasBooster);
    ReadMember(j, "isHardLevel", level->isHardLevel);
    ReadMember(j, "useInRandomLevels", level->useInRandomLevels);
    ReadMember(j, "criticalSessionCount", level->criticalSessionCount);
    ReadMember(j, "criticalFinalMoves", level->criticalFinalMoves);
    ReadMember(j, "PreGameRainbow", level->PreGameRainbow);
    ReadMember(j, "PreGameStar", level->PreGameStar);
    ReadMember(j, "PreGameBlaster", level->PreGameBlaster);
    ReadMember(j, "PreGameJumbo", level->PreGameJumbo);
    ReadMember(j, "Hammer", level->Hammer);
    ReadMember(j, "InGameRainbow", level->InGameRainbow);
    ReadMember(j, "InGameBlaster", level->InGameBlaster);
    for (auto& t : ArrayMember(j, "boardTutorialPrefabs")) {
        if (!t.is_string()) throw SerializationError("level record: a tutorial entry must be a text");
        level->boardTutorialPrefabs.push_back(t.get<std::string>());
    }
    for (auto& p : ArrayMember(j, "lockQuestPairs")) {
        if (!p.is_object()) throw SerializationError("level record: a lock-goal pair must be an object");
        // A fresh pair for each entry, so a member missing here takes its default and not the
        // previous entry's value.
        LockQuestPair pair;
        ReadMember(p, "count", pair.count);
        if (auto it = p.find("position"); it != p.end()) pair.position = PointFromJson(*it);
        ReadEnumMember(p, "color", pair.color);
        level->lockQuestPairs.push_back(pair);
    }
    return level;
}

// Needs live cells, so it runs after Deserialize. The order matters: the size test comes first
// because the width is a divisor below, and the cell count is compared before the cells are
// indexed.
std::string LevelLoader::Check(const BoardData& level) {
    if (level.width < 1 || level.height < 1 || level.width > kMaxSide || level.height > kMaxSide)
        return "level: size " + std::to_string(level.width) + " x " + std::to_string(level.height) +
               " outside 1 to " + std::to_string(kMaxSide);
    // With both sides held to 32, this is at most 1024. The negative and zero sides are already
    // refused, so the casts to an unsigned type keep their values.
    const std::size_t count = static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height);
    if (!level.cells) return "level: no cells";
    if (level.cells->size() != count)
        return "level: " + std::to_string(level.cells->size()) + " cells for a " + std::to_string(level.width) +
               " x " + std::to_string(level.height) + " board";
    for (auto& kind : level.blockTypes) {
        int depth = 0;
        for (auto* k = kind.get(); k; k = k->nestedBlockType.get()) {
            // Counts the outer kind as 1, so a chain of 8 passes and a ninth kind is refused. A
            // null entry in the list skips the loop altogether.
            if (++depth > 8) return "level: block kinds nested too deeply";
            if (auto e = CheckColor(k->blockType.color, "level: block kind"); !e.empty()) return e;
            if (!FlagsWithin(static_cast<std::int32_t>(k->restrictionType), kActionTypeBits))
                return "level: a block kind's refused actions are out of range";
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto& cell = (*level.cells)[i];
        // Cells are stored row by row. On a board 8 wide, index 11 must hold the cell at x = 11 %
        // 8 = 3, y = 11 / 8 = 1.
        const Cells::Point expected(static_cast<std::int32_t>(i % level.width), static_cast<std::int32_t>(i / level.width));
        // The stored position and the place in the list must agree, otherwise a lookup by index
        // and one by position would reach different cells.
        if (cell->position != expected)
            return "level: cell " + std::to_string(i) + " says it stands at " + cell->position.ToString() +
                   ", its place is " + expected.ToString();
        auto modules = cell->GetModules();
        // Counts the modules of the built cell, so the limit holds whichever stored form the cell
        // came from.
        if (modules.size() > LevelLimits::kMaxModulesPerCell) return "level: too many modules in cell " + std::to_string(i);
        for (auto* m : modules)
            if (auto e = CheckModule(*m, "level: cell " + expected.ToString()); !e.empty()) return e;
    }
    if (level.boosterHostCells)
        for (auto index : *level.boosterHostCells)
            if (index < 0 || static_cast<std::size_t>(index) >= count)
                return "level: booster-host cell " + std::to_string(index) + " is not on the board";
    if (level.sofaList)
        for (auto& sofa : *level.sofaList) {
            // Empty entries in the sofa list are tolerated; the tests below need a sofa to look
            // at.
            if (!sofa) continue;
            if (sofa->position.x < 0 || sofa->position.y < 0 || sofa->position.x >= level.width ||
                sofa->position.y >= level.height)
                return "level: a sofa stands off the board at " + sofa->position.ToString();
            if (sofa->size.x < 1 || sofa->size.y < 1 || sofa->size.x > kMaxSide || sofa->size.y > kMaxSide)
                return "level: a sofa has the size " + sofa->size.ToString();
        }
    for (auto& p : level.lockQuestPairs)
        if (auto e = CheckColor(p.color, "level: lock goal"); !e.empty()) return e;
    return "";
}

// The board stays in a local pointer until the last check has passed. If a step throws, that
// pointer frees the board and the result carries the error alone, which is why Ok can rely on the
// level pointer.
LevelLoadResult LevelLoader::LoadRecord(const Json& record, bool withMessagePack) {
    LevelLoadResult result;
    try {
        auto level = BoardDataFromRecord(record);
        // Stands before Deserialize so that cells are not built for a size that will be refused.
        // Check tests the size again because it can also be called by itself.
        if (level->width < 1 || level->height < 1 || level->width > kMaxSide || level->height > kMaxSide)
            throw SerializationError("level: size " + std::to_string(level->width) + " x " +
                                     std::to_string(level->height) + " outside 1 to " + std::to_string(kMaxSide));
        level->Deserialize(withMessagePack);
        // Turning the text into an exception sends a failed check down the same path as a bad
        // record, through the one catch that sets the error and logs it.
        if (auto error = Check(*level); !error.empty()) throw SerializationError(error);
        result.level = std::move(level);
    } catch (const std::exception& e) {
        result.error = e.what();
        Logger::Log::Error("Match3", "Level refused: " + result.error);
    }
    return result;
}

namespace {
// The parser's own event stream over a record's text: it checks the text exactly as a full parse
// does and keeps the wanted top-level members' values, building nothing else. A wanted member
// that holds a list or an object is left to the full load (its refusal gives the words).
class LevelHeaderEvents {
public:
    using Number = Json::number_integer_t;
    using Unsigned = Json::number_unsigned_t;
    using Float = Json::number_float_t;
    using String = Json::string_t;
    using Binary = Json::binary_t;

    // Starts as an object, not null, so a record with neither member still gives the readers an
    // object to search.
    Json picked = Json::object();
    std::string error;

    bool null() { return Scalar(Json(nullptr)); }
    bool boolean(bool v) { return Scalar(Json(v)); }
    bool number_integer(Number v) { return Scalar(Json(v)); }
    bool number_unsigned(Unsigned v) { return Scalar(Json(v)); }
    bool number_float(Float v, const String&) { return Scalar(Json(v)); }
    bool string(String& v) { return Scalar(Json(v)); }
    // Required by the parser's event interface, although JSON text has no binary values.
    bool binary(Binary&) { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(String& k) {
        if (_open > LevelLimits::kMaxJsonDepth) return Fail("nested too deeply");
        // One open container means the key belongs to the record itself. In {"index": 3, "a":
        // {"index": 9}} the inner key arrives with two open and is ignored, so 3 is kept. Other
        // keys clear the name, so their values are dropped.
        _wanted = _open == 1 && (k == "index" || k == "useInRandomLevels") ? std::optional<String>(k) : std::nullopt;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return Fail(std::string("malformed text (") + e.what() + ")");
    }

private:
    // Returning false from an event makes the parser stop. The first message is kept, so a later
    // failure cannot replace the one that explains the stop.
    bool Fail(const std::string& what) {
        if (error.empty()) error = "level header: " + what;
        return false;
    }
    bool Scalar(Json value) {
        // The open count equals the depth that the callback in ParseLimitedJson receives, so both
        // refuse a value inside more than 16 containers.
        if (_open > LevelLimits::kMaxJsonDepth) return Fail("nested too deeply");
        // A bare value at the top, such as 5, is valid JSON but not a record.
        if (_open == 0) return Fail("the record must be an object");
        if (_open == 1 && _wanted) picked[*_wanted] = std::move(value);  // the last of a repeat wins
        // The name applies to one value; clearing it keeps it from being matched with a later one.
        _wanted.reset();
        return true;
    }
    bool Open(bool object) {
        // Tested before the count goes up, so a 17th container may open, but a key, value or
        // container inside it is refused. ParseLimitedJson draws the line at the same point.
        if (_open > LevelLimits::kMaxJsonDepth) return Fail("nested too deeply");
        if (_open == 0 && !object) return Fail("the record must be an object");
        if (_open == 1 && _wanted) return Fail("a header member holds a list or an object");
        ++_open;
        return true;
    }
    // No lower bound is needed, since the parser reports an end event for a container it has seen
    // open.
    bool Close() {
        --_open;
        return true;
    }

    // Containers open at this moment: 0 before the record starts, 1 among its direct members.
    int _open = 0;
    // The header member whose value comes next, or empty when that value is not wanted.
    std::optional<String> _wanted;
};
}  // namespace

LevelHeaderResult LevelLoader::ReadHeaderText(std::string_view text) {
    LevelHeaderResult result;
    try {
        // The same size limit as the full load, applied before the parser starts.
        if (text.size() > LevelLimits::kMaxTextBytes) {
            result.error = "level header: text too large";
            return result;
        }
        LevelHeaderEvents events;
        // A stopped or malformed parse gives false. The parser is strict by default, so further
        // text after the record's closing brace is refused as well.
        if (!Json::sax_parse(text, &events) || !events.error.empty()) {
            result.error = events.error.empty() ? "level header: malformed text" : events.error;
            return result;
        }
        const Json& picked = events.picked;
        // The full load's own readers, so a wrong type is refused with its words.
        LevelHeader header;
        ReadMember(picked, "index", header.index);
        ReadMember(picked, "useInRandomLevels", header.useInRandomLevels);
        // Set after both reads have succeeded, so a member of the wrong type leaves the header
        // absent and the result not Ok.
        result.header = header;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

LevelLoadResult LevelLoader::LoadRecordText(const std::string& text, bool withMessagePack) {
    try {
        // LoadRecord catches and logs its own failures; the catch below serves the parse, which
        // throws before LoadRecord begins. A refusal is therefore logged once.
        return LoadRecord(ParseLimitedJson(text), withMessagePack);
    } catch (const std::exception& e) {
        LevelLoadResult result;
        result.error = e.what();
        Logger::Log::Error("Match3", "Level refused: " + result.error);
        return result;
    }
}

namespace {
// The optional tells an index not yet built from one that was built and found empty. LoadIndex and
// ResetForTests share this one static through the reference.
std::optional<std::map<std::string, std::string>>& Index() {
    static std::optional<std::map<std::string, std::string>> index;
    return index;
}

// Lists the folder on the first call and answers from memory afterwards. The returned reference
// holds until ResetForTests clears the index.
const std::map<std::string, std::string>& LoadIndex() {
    auto& index = Index();
    if (!index) {
        // Filled in before the listing is read, so a folder without records also counts as indexed
        // and is not listed again on each call.
        index.emplace();
        const std::string prefix = std::string(LevelLibrary::Folder) + "/";
        for (auto& path : Platform::Resources::ListRecords(LevelLibrary::Folder)) {
            if (path.rfind(prefix, 0) != 0) continue;
            // "Match3/LevelData/12" gives the id "12"; "Match3/LevelData/old/12" leaves "old/12",
            // whose slash excludes it.
            std::string id = path.substr(prefix.size());
            if (id.empty() || id.find('/') != std::string::npos) continue;  // only the folder's own records
            // If an id turned up twice, the map would keep the first path.
            index->emplace(id, path);
        }
    }
    return *index;
}
}  // namespace

std::vector<std::string> LevelLibrary::Ids() {
    std::vector<std::string> ids;
    // The map sorts ids as text, so "10" comes before "2"; a caller that wants number order has to
    // sort them itself.
    for (auto& [id, path] : LoadIndex()) ids.push_back(id);
    return ids;
}

bool LevelLibrary::Has(const std::string& id) { return LoadIndex().count(id) != 0; }

LevelLoadResult LevelLibrary::Load(const std::string& id, bool withMessagePack) {
    const auto& index = LoadIndex();
    auto it = index.find(id);
    if (it == index.end()) {
        LevelLoadResult result;
        result.error = "level: no built-in level has the id \"" + id + "\"";
        Logger::Log::Error("Match3", result.error);
        return result;
    }
    // The path comes from the index entry. Being listed does not guarantee that the text can be
    // loaded, so this failure has its own message.
    auto text = Platform::Resources::TryLoadText(it->second);
    if (!text) {
        LevelLoadResult result;
        result.error = "level: the built-in level \"" + id + "\" cannot be read";
        return result;
    }
    return LevelLoader::LoadRecordText(*text, withMessagePack);
}

// Uses the same lookup and messages as Load, but writes nothing to the log; the error text in the
// result is the one report of a failure.
LevelHeaderResult LevelLibrary::ReadHeader(const std::string& id) {
    const auto& index = LoadIndex();
    auto it = index.find(id);
    if (it == index.end()) return {std::nullopt, "level: no built-in level has the id \"" + id + "\""};
    auto text = Platform::Resources::TryLoadText(it->second);
    if (!text) return {std::nullopt, "level: the built-in level \"" + id + "\" cannot be read"};
    return LevelLoader::ReadHeaderText(*text);
}

// Ends the life of references handed out by LoadIndex; the next lookup lists the folder afresh.
void LevelLibrary::ResetForTests() { Index().reset(); }

}  // namespace Quillmoor::Match3::Level
