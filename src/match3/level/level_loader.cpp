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

#include <cmath>
#include <cstdlib>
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
    j["nestedBlockType"] = d.nestedBlockType ? BlockViewDataToJson(*d.nestedBlockType) : Json(nullptr);
    j["sprite"] = d.sprite;
    return j;
}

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

std::vector<std::uint8_t> BytesMember(const Json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) throw SerializationError(std::string("level record: \"") + name + "\" must be base64 text");
    auto bytes = Base64Decode(it->get<std::string>());
    if (!bytes) throw SerializationError(std::string("level record: \"") + name + "\" is not valid base64");
    return *bytes;
}

const Json& ArrayMember(const Json& j, const char* name) {
    static const Json empty = Json::array();
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return empty;
    if (!it->is_array()) throw SerializationError(std::string("level record: \"") + name + "\" must be an array");
    return *it;
}

bool FlagsWithin(std::int32_t value, std::int32_t mask) { return (value & ~mask) == 0; }

std::string CheckColor(BlockColor c, const std::string& where) {
    auto v = static_cast<std::int32_t>(c);
    return v < 0 || v > kMaxBlockColor ? where + ": colour " + std::to_string(v) + " out of range" : "";
}

std::string CheckRestriction(const std::optional<Restriction>& r, const std::string& where) {
    if (!r) return "";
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

Json BoardDataToRecord(const BoardData& level) {
    Json j;
    j["index"] = level.index;
    Json kinds = Json::array();
    for (auto& k : level.blockTypes) kinds.push_back(k ? BlockViewDataToJson(*k) : Json(nullptr));
    j["blockTypes"] = kinds;
    j["height"] = level.height;
    j["width"] = level.width;
    j["boardOffset"] = PointToJson(level.boardOffset);
    Json quests = Json::array();
    for (auto& q : level.questData.questDatas) {
        if (!q) continue;
        Json g;
        if (auto* b = dynamic_cast<const View::BlockQuestView*>(q.get())) {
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
    j["cellsData"] = Base64Encode(level.cellsData);
    j["cellDataJson"] = level.cellDataJson;
    j["sofaData"] = Base64Encode(level.sofaData);
    j["sofaDataJson"] = level.sofaDataJson;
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

std::unique_ptr<BoardData> BoardDataFromRecord(const Json& j) {
    if (!j.is_object()) throw SerializationError("level record: the record must be an object");
    auto level = std::make_unique<BoardData>();
    ReadMember(j, "index", level->index);
    for (auto& k : ArrayMember(j, "blockTypes")) {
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
        LockQuestPair pair;
        ReadMember(p, "count", pair.count);
        if (auto it = p.find("position"); it != p.end()) pair.position = PointFromJson(*it);
        ReadEnumMember(p, "color", pair.color);
        level->lockQuestPairs.push_back(pair);
    }
    return level;
}

std::string LevelLoader::Check(const BoardData& level) {
    if (level.width < 1 || level.height < 1 || level.width > kMaxSide || level.height > kMaxSide)
        return "level: size " + std::to_string(level.width) + " x " + std::to_string(level.height) +
               " outside 1 to " + std::to_string(kMaxSide);
    const std::size_t count = static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height);
    if (!level.cells) return "level: no cells";
    if (level.cells->size() != count)
        return "level: " + std::to_string(level.cells->size()) + " cells for a " + std::to_string(level.width) +
               " x " + std::to_string(level.height) + " board";
    for (auto& kind : level.blockTypes) {
        int depth = 0;
        for (auto* k = kind.get(); k; k = k->nestedBlockType.get()) {
            if (++depth > 8) return "level: block kinds nested too deeply";
            if (auto e = CheckColor(k->blockType.color, "level: block kind"); !e.empty()) return e;
            if (!FlagsWithin(static_cast<std::int32_t>(k->restrictionType), kActionTypeBits))
                return "level: a block kind's refused actions are out of range";
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto& cell = (*level.cells)[i];
        const Cells::Point expected(static_cast<std::int32_t>(i % level.width), static_cast<std::int32_t>(i / level.width));
        if (cell->position != expected)
            return "level: cell " + std::to_string(i) + " says it stands at " + cell->position.ToString() +
                   ", its place is " + expected.ToString();
        auto modules = cell->GetModules();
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

LevelLoadResult LevelLoader::LoadRecord(const Json& record, bool withMessagePack) {
    LevelLoadResult result;
    try {
        auto level = BoardDataFromRecord(record);
        if (level->width < 1 || level->height < 1 || level->width > kMaxSide || level->height > kMaxSide)
            throw SerializationError("level: size " + std::to_string(level->width) + " x " +
                                     std::to_string(level->height) + " outside 1 to " + std::to_string(kMaxSide));
        level->Deserialize(withMessagePack);
        if (auto error = Check(*level); !error.empty()) throw SerializationError(error);
        result.level = std::move(level);
    } catch (const std::exception& e) {
        result.error = e.what();
        Logger::Log::Error("Match3", "Level refused: " + result.error);
    }
    return result;
}

namespace {
// A walk over a record's text that checks its JSON shape as the parser would (structure, strings
// and their escapes, numbers, literals, nesting) and keeps the raw text of the wanted top-level
// members; it builds nothing else, so a 50 KB board costs one pass over its bytes.
class LevelHeaderWalk {
public:
    explicit LevelHeaderWalk(std::string_view text) : _s(text) {}

    // The wanted members' values (the last one of a repeated name, as the parser keeps), or an error.
    bool Run(Json& picked) {
        if (_s.size() > LevelLimits::kMaxTextBytes) return Fail("text too large");
        if (_s.substr(0, 3) == "\xEF\xBB\xBF") _p = 3;  // the parser skips a byte-order mark too
        Space();
        if (!Peek('{')) return Fail("the record must be an object");
        if (!Object(0, &picked)) return false;
        Space();
        if (_p != _s.size()) return Fail("text after the record");
        return true;
    }
    const std::string& Error() const { return _error; }

private:
    bool Fail(const std::string& what) {
        if (_error.empty()) _error = "level header: " + what + " (at byte " + std::to_string(_p) + ")";
        return false;
    }
    bool Peek(char c) const { return _p < _s.size() && _s[_p] == c; }
    void Space() {
        while (_p < _s.size() && (_s[_p] == ' ' || _s[_p] == '\n' || _s[_p] == '\r' || _s[_p] == '\t')) ++_p;
    }

    // `depth`: the containers around this value (the parser's own count for its limit).
    bool Value(int depth) {
        if (depth > LevelLimits::kMaxJsonDepth) return Fail("nested too deeply");
        if (_p >= _s.size()) return Fail("the text ends inside a value");
        switch (_s[_p]) {
            case '{': return Object(depth, nullptr);
            case '[': return Array(depth);
            case '"': return String(nullptr);
            case 't': return Literal("true");
            case 'f': return Literal("false");
            case 'n': return Literal("null");
            default: return Number();
        }
    }

    // `picked` only for the record itself: its wanted members are kept there.
    bool Object(int depth, Json* picked) {
        ++_p;  // '{'
        Space();
        if (Peek('}')) {
            ++_p;
            return true;
        }
        for (;;) {
            if (depth + 1 > LevelLimits::kMaxJsonDepth) return Fail("nested too deeply");
            if (!Peek('"')) return Fail("a member name must be a text");
            bool escaped = false;
            const std::size_t nameStart = _p;
            if (!String(&escaped)) return false;
            const std::string_view rawName = _s.substr(nameStart, _p - nameStart);
            Space();
            if (!Peek(':')) return Fail("a member name must be followed by ':'");
            ++_p;
            Space();
            const std::size_t valueStart = _p;
            if (!Value(depth + 1)) return false;
            if (picked) {
                std::string name(rawName.substr(1, rawName.size() - 2));
                if (escaped) name = Json::parse(rawName).get<std::string>();  // already checked
                if (name == "index" || name == "useInRandomLevels")
                    (*picked)[name] = Json::parse(_s.substr(valueStart, _p - valueStart));
            }
            Space();
            if (Peek(',')) {
                ++_p;
                Space();
                continue;
            }
            if (Peek('}')) {
                ++_p;
                return true;
            }
            return Fail("expected ',' or '}' in an object");
        }
    }

    bool Array(int depth) {
        ++_p;  // '['
        Space();
        if (Peek(']')) {
            ++_p;
            return true;
        }
        for (;;) {
            if (!Value(depth + 1)) return false;
            Space();
            if (Peek(',')) {
                ++_p;
                Space();
                continue;
            }
            if (Peek(']')) {
                ++_p;
                return true;
            }
            return Fail("expected ',' or ']' in an array");
        }
    }

    static bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    static unsigned HexValue(std::string_view four) {
        unsigned v = 0;
        for (char c : four) v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        return v;
    }

    bool String(bool* escaped) {
        ++_p;  // '"'
        const std::size_t n = _s.size();
        while (_p < n) {
            const auto c = static_cast<unsigned char>(_s[_p]);
            if (c == '"') {
                ++_p;
                return true;
            }
            if (c < 0x20) return Fail("a control character inside a text");
            if (c >= 0x80) {
                if (!Utf8()) return Fail("a text is not valid UTF-8");
                continue;
            }
            if (c != '\\') {
                ++_p;
                continue;
            }
            if (escaped) *escaped = true;
            if (_p + 1 >= n) break;
            const char e = _s[_p + 1];
            if (e == 'u') {
                if (!UnicodeEscape()) return false;
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
                return Fail("an unknown escape inside a text");
            _p += 2;
        }
        return Fail("the text ends inside a text");
    }

    // "\uXXXX", with a high surrogate followed by its low one, as the parser wants.
    bool UnicodeEscape() {
        auto four = [this](std::size_t at) {
            if (at + 4 > _s.size()) return false;
            for (std::size_t i = 0; i < 4; ++i)
                if (!Hex(_s[at + i])) return false;
            return true;
        };
        if (!four(_p + 2)) return Fail("a broken \\u escape");
        const unsigned unit = HexValue(_s.substr(_p + 2, 4));
        _p += 6;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail("a lone low surrogate");
        if (unit < 0xD800 || unit > 0xDBFF) return true;
        if (_p + 1 >= _s.size() || _s[_p] != '\\' || _s[_p + 1] != 'u' || !four(_p + 2))
            return Fail("a high surrogate without its low one");
        const unsigned low = HexValue(_s.substr(_p + 2, 4));
        if (low < 0xDC00 || low > 0xDFFF) return Fail("a high surrogate without its low one");
        _p += 6;
        return true;
    }

    // One multi-byte UTF-8 sequence at _p (the parser's ranges: no overlongs, no surrogates).
    bool Utf8() {
        const auto b = [this](std::size_t i) { return static_cast<unsigned char>(_s[_p + i]); };
        const auto in = [](unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; };
        const std::size_t left = _s.size() - _p;
        const unsigned char c = b(0);
        std::size_t len = 0;
        bool ok = false;
        if (in(c, 0xC2, 0xDF)) {
            len = 2;
            ok = left >= 2 && in(b(1), 0x80, 0xBF);
        } else if (in(c, 0xE0, 0xEF)) {
            len = 3;
            const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            ok = left >= 3 && in(b(1), lo, hi) && in(b(2), 0x80, 0xBF);
        } else if (in(c, 0xF0, 0xF4)) {
            len = 4;
            const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
            ok = left >= 4 && in(b(1), lo, hi) && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF);
        }
        if (ok) _p += len;
        return ok;
    }

    bool Literal(std::string_view word) {
        if (_s.substr(_p, word.size()) != word) return Fail("an unknown word");
        _p += word.size();
        return true;
    }

    bool Digits() {
        const std::size_t start = _p;
        while (_p < _s.size() && _s[_p] >= '0' && _s[_p] <= '9') ++_p;
        return _p > start;
    }

    bool Number() {
        const std::size_t start = _p;
        if (Peek('-')) ++_p;
        if (Peek('0')) ++_p;
        else if (!(_p < _s.size() && _s[_p] >= '1' && _s[_p] <= '9') || !Digits()) return Fail("an unexpected character");
        bool floating = _p - start > 18;  // past 64 bits the parser reads it as a double too
        if (Peek('.')) {
            ++_p;
            if (!Digits()) return Fail("a number without digits after its point");
            floating = true;
        }
        if (Peek('e') || Peek('E')) {
            ++_p;
            if (Peek('+') || Peek('-')) ++_p;
            if (!Digits()) return Fail("a number without digits in its exponent");
            floating = true;
        }
        // The parser refuses a number that overflows a double.
        if (floating && !std::isfinite(std::strtod(std::string(_s.substr(start, _p - start)).c_str(), nullptr)))
            return Fail("a number too large");
        return true;
    }

    std::string_view _s;
    std::size_t _p = 0;
    std::string _error;
};
}  // namespace

LevelHeaderResult LevelLoader::ReadHeaderText(std::string_view text) {
    LevelHeaderResult result;
    try {
        Json picked = Json::object();
        LevelHeaderWalk walk(text);
        if (!walk.Run(picked)) {
            result.error = walk.Error();
            return result;
        }
        // The full load's own readers, so a wrong type is refused with its words.
        LevelHeader header;
        ReadMember(picked, "index", header.index);
        ReadMember(picked, "useInRandomLevels", header.useInRandomLevels);
        result.header = header;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

LevelLoadResult LevelLoader::LoadRecordText(const std::string& text, bool withMessagePack) {
    try {
        return LoadRecord(ParseLimitedJson(text), withMessagePack);
    } catch (const std::exception& e) {
        LevelLoadResult result;
        result.error = e.what();
        Logger::Log::Error("Match3", "Level refused: " + result.error);
        return result;
    }
}

namespace {
std::optional<std::map<std::string, std::string>>& Index() {
    static std::optional<std::map<std::string, std::string>> index;
    return index;
}

const std::map<std::string, std::string>& LoadIndex() {
    auto& index = Index();
    if (!index) {
        index.emplace();
        const std::string prefix = std::string(LevelLibrary::Folder) + "/";
        for (auto& path : Platform::Resources::ListRecords(LevelLibrary::Folder)) {
            if (path.rfind(prefix, 0) != 0) continue;
            std::string id = path.substr(prefix.size());
            if (id.empty() || id.find('/') != std::string::npos) continue;  // only the folder's own records
            index->emplace(id, path);
        }
    }
    return *index;
}
}  // namespace

std::vector<std::string> LevelLibrary::Ids() {
    std::vector<std::string> ids;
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
    auto text = Platform::Resources::TryLoadText(it->second);
    if (!text) {
        LevelLoadResult result;
        result.error = "level: the built-in level \"" + id + "\" cannot be read";
        return result;
    }
    return LevelLoader::LoadRecordText(*text, withMessagePack);
}

LevelHeaderResult LevelLibrary::ReadHeader(const std::string& id) {
    const auto& index = LoadIndex();
    auto it = index.find(id);
    if (it == index.end()) return {std::nullopt, "level: no built-in level has the id \"" + id + "\""};
    auto text = Platform::Resources::TryLoadText(it->second);
    if (!text) return {std::nullopt, "level: the built-in level \"" + id + "\" cannot be read"};
    return LevelLoader::ReadHeaderText(*text);
}

void LevelLibrary::ResetForTests() { Index().reset(); }

}  // namespace Quillmoor::Match3::Level
