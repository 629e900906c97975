#include "match3/views/board_view_data_loader.h"

#include "core/logging/game_log_calls.h"
#include "match3/views/i_board_view.h"
#include "platform/resources/resources.h"

#include <set>

namespace Quillmoor::Match3::View {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw BoardViewDataError("board look: " + where + ": " + what);
}

const Json& Section(const Json& j, const char* name, const std::string& where) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) Fail(where, std::string("missing section \"") + name + "\"");
    return *it;
}

const Json& ArraySection(const Json& j, const char* name, const std::string& where) {
    const Json& s = Section(j, name, where);
    if (!s.is_array()) Fail(where + "." + name, "must be a list");
    return s;
}

// Optional members: absent leaves the default; a wrong type names the member.
template <typename T>
void Read(const Json& j, const char* name, T& out, const std::string& where) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    try {
        if constexpr (std::is_same_v<T, std::string>) {
            if (!it->is_string()) throw std::invalid_argument("");
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) throw std::invalid_argument("");
        } else {
            if (!it->is_number()) throw std::invalid_argument("");
        }
        out = it->get<T>();
    } catch (const std::exception&) {
        Fail(where, std::string("member \"") + name + "\" has the wrong type");
    }
}

std::vector<std::string> ReadNames(const Json& j, const char* name, const std::string& where) {
    std::vector<std::string> out;
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return out;
    if (!it->is_array()) Fail(where, std::string("member \"") + name + "\" must be a list");
    for (const auto& e : *it) {
        if (!e.is_string()) Fail(where, std::string("member \"") + name + "\" must list names");
        out.push_back(e.get<std::string>());
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
Platform::Color ParseColor(const Json& j, const std::string& where) {
    const std::string text = j.is_string() ? j.get<std::string>() : std::string();
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') Fail(where, "a colour must read \"#RRGGBB\" or \"#RRGGBBAA\"");
    std::uint8_t v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) Fail(where, "bad colour \"" + text + "\"");
        v[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Platform::Color::FromRGBA8(v[0], v[1], v[2], v[3]);
}

BlockColor ParseBlockColor(const Json& j, const std::string& where) {
    static const char* names[] = {"none", "red", "green", "cyan", "purple", "yellow", "orange"};
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < 0 || v > kMaxBlockColor) Fail(where, "colour " + std::to_string(v) + " out of range");
        return static_cast<BlockColor>(v);
    }
    if (j.is_string())
        for (int i = 0; i <= kMaxBlockColor; ++i)
            if (j.get<std::string>() == names[i]) return static_cast<BlockColor>(i);
    Fail(where, "unknown block colour " + j.dump());
}

BlockType ParseBlockType(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "\"blockType\" must be an object");
    std::string id;
    Read(j, "id", id, where);
    if (id.empty()) Fail(where, "\"blockType\" has no id");
    BlockColor color = BlockColor::None;
    if (auto it = j.find("color"); it != j.end()) color = ParseBlockColor(*it, where);
    return BlockType(id, color);
}

std::shared_ptr<BlockViewData> ParseBlockLook(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "must be an object");
    auto d = std::make_shared<BlockViewData>();
    d->blockType = ParseBlockType(Section(j, "blockType", where), where);
    std::int32_t restriction = 0;
    Read(j, "restrictionType", restriction, where);
    if ((restriction & ~kActionTypeBits) != 0) Fail(where, "refused actions out of range");
    d->restrictionType = static_cast<ActionType>(restriction);
    if (auto it = j.find("nestedBlockType"); it != j.end() && !it->is_null())
        d->nestedBlockType = ParseBlockLook(*it, where + ".nestedBlockType");
    Read(j, "sprite", d->sprite, where);
    return d;
}

std::vector<ParticleLook> ReadParticles(const Json& j, const std::string& where) {
    std::vector<ParticleLook> out;
    auto it = j.find("particles");
    if (it == j.end() || it->is_null()) return out;
    if (!it->is_array()) Fail(where, "member \"particles\" must be a list");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& p = (*it)[i];
        const std::string w = where + ".particles[" + std::to_string(i) + "]";
        if (!p.is_object()) Fail(w, "must be an object");
        ParticleLook look;
        Read(p, "duration", look.duration, w);
        Read(p, "lifetime", look.lifetime, w);
        Read(p, "burst", look.burst, w);
        Read(p, "rate", look.rate, w);
        Read(p, "speed", look.speed, w);
        Read(p, "size", look.size, w);
        Read(p, "cone", look.cone, w);
        Read(p, "gravity", look.gravity, w);
        Read(p, "loop", look.loop, w);
        Read(p, "sprite", look.sprite, w);
        if (auto c = p.find("color"); c != p.end()) look.color = ParseColor(*c, w);
        out.push_back(std::move(look));
    }
    return out;
}

std::string Named(const std::string& list, std::size_t index, const std::string& name) {
    return list + "[" + std::to_string(index) + "]" + (name.empty() ? "" : " (\"" + name + "\")");
}

}  // namespace

BoardViewData ParseBoardViewData(const Json& record) {
    if (!record.is_object()) Fail("the record", "must be an object");
    BoardViewData data;

    const Json& blocks = Section(record, "blockViewData", "the record");
    const Json& looks = ArraySection(blocks, "blockViewDatas", "blockViewData");
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const std::string w = Named("blockViewData.blockViewDatas", i, "");
        auto look = ParseBlockLook(looks[i], w);
        for (auto& earlier : data.blockViewData.blockViewDatas)
            if (earlier->blockType == look->blockType)
                Fail(Named("blockViewData.blockViewDatas", i, look->blockType.ToString()), "duplicate block type");
        data.blockViewData.blockViewDatas.push_back(std::move(look));
    }

    const Json& layer = Section(record, "layerViewData", "the record");
    auto& lv = data.layerViewData;
    const Json& tiles = ArraySection(layer, "allTiles", "layerViewData");
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Json& t = tiles[i];
        std::string w = Named("layerViewData.allTiles", i, "");
        if (!t.is_object()) Fail(w, "must be an object");
        CellTile tile;
        Read(t, "name", tile.name, w);
        w = Named("layerViewData.allTiles", i, tile.name);
        if (tile.name.empty()) Fail(w, "has no name");
        if (lv.FindTile(tile.name)) Fail(w, "duplicate tile name");
        Read(t, "sprite", tile.sprite, w);
        Read(t, "questSprite", tile.questSprite, w);
        if (auto s = t.find("sofa"); s != t.end() && !s->is_null()) {
            if (!s->is_object()) Fail(w, "\"sofa\" must be an object");
            tile.isSofa = true;
            std::int32_t sx = 1, sy = 1;
            if (auto size = s->find("size"); size != s->end()) {
                Read(*size, "x", sx, w);
                Read(*size, "y", sy, w);
            }
            if (sx < 1 || sy < 1) Fail(w, "a sofa covers at least one cell");
            tile.size = Cells::Point(sx, sy);
            auto floats = [&](const char* name, float* out, std::size_t n) {
                auto it = s->find(name);
                if (it == s->end()) return;
                if (!it->is_array() || it->size() != n) Fail(w, std::string("\"") + name + "\" must list " + std::to_string(n) + " numbers");
                for (std::size_t k = 0; k < n; ++k) {
                    if (!(*it)[k].is_number()) Fail(w, std::string("\"") + name + "\" must list numbers");
                    out[k] = (*it)[k].get<float>();
                }
            };
            floats("scale", tile.scale.data(), 2);
            floats("offsetPosition", tile.offsetPosition.data(), 3);
        }
        lv.allTiles.push_back(std::move(tile));
    }

    const Json& templates = ArraySection(layer, "templates", "layerViewData");
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const Json& t = templates[i];
        std::string w = Named("layerViewData.templates", i, "");
        if (!t.is_object()) Fail(w, "must be an object");
        ObjectTemplate tpl;
        Read(t, "name", tpl.name, w);
        w = Named("layerViewData.templates", i, tpl.name);
        if (tpl.name.empty()) Fail(w, "has no name");
        if (lv.FindTemplate(tpl.name)) Fail(w, "duplicate template name");
        std::string kind;
        Read(t, "kind", kind, w);
        auto k = LookTemplateKindFromName(kind);
        if (!k) Fail(w, "unknown kind \"" + kind + "\"");
        tpl.kind = *k;
        Read(t, "sprite", tpl.sprite, w);
        tpl.ids = ReadNames(t, "ids", w);
        tpl.sprites = ReadNames(t, "sprites", w);
        Read(t, "scale", tpl.scale, w);
        tpl.particles = ReadParticles(t, w);
        lv.templates.push_back(std::move(tpl));
    }

    const Json& effects = ArraySection(layer, "effects", "layerViewData");
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const Json& e = effects[i];
        std::string w = Named("layerViewData.effects", i, "");
        if (!e.is_object()) Fail(w, "must be an object");
        EffectTemplate fx;
        Read(e, "id", fx.id, w);
        w = Named("layerViewData.effects", i, fx.id);
        if (fx.id.empty()) Fail(w, "has no id");
        if (lv.FindEffect(fx.id)) Fail(w, "duplicate effect id");
        std::string kind;
        Read(e, "kind", kind, w);
        auto k = EffectKindFromName(kind);
        if (!k) Fail(w, "unknown kind \"" + kind + "\"");
        fx.kind = *k;
        Read(e, "clearDuration", fx.clearDuration, w);
        if (auto c = e.find("completeDuration"); c != e.end() && !c->is_null()) {
            float v = 0;
            Read(e, "completeDuration", v, w);
            fx.completeDuration = v;
        }
        Read(e, "deactiveOnComplete", fx.deactiveOnComplete, w);
        Read(e, "poolWarmUpCount", fx.poolWarmUpCount, w);
        if (fx.poolWarmUpCount < 0 || fx.poolWarmUpCount > 100) Fail(w, "poolWarmUpCount must be 0 to 100");
        fx.sprites = ReadNames(e, "sprites", w);
        if (auto c = e.find("colors"); c != e.end() && !c->is_null()) {
            if (!c->is_array()) Fail(w, "member \"colors\" must be a list");
            for (auto& v : *c) fx.colors.push_back(ParseColor(v, w));
        }
        if (auto c = e.find("blockColors"); c != e.end() && !c->is_null()) {
            if (!c->is_array()) Fail(w, "member \"blockColors\" must be a list");
            for (auto& v : *c) fx.blockColors.push_back(ParseBlockColor(v, w));
        }
        if (fx.blockColors.size() != fx.colors.size() && !fx.blockColors.empty())
            Fail(w, "\"blockColors\" and \"colors\" must be in step");
        fx.particles = ReadParticles(e, w);
        Read(e, "scale", fx.scale, w);
        lv.effects.push_back(std::move(fx));
    }
    return data;
}

BoardViewData LoadBoardViewData(std::string_view recordPath) {
    const std::string where = "\"" + std::string(recordPath) + "\"";
    std::optional<std::string> text = Platform::Resources::TryLoadText(recordPath);
    if (!text) throw BoardViewDataError("board look: the record " + where + " is missing");
    Json record;
    try {
        record = Json::parse(*text);
    } catch (const std::exception& e) {
        throw BoardViewDataError("board look: the record " + where + " is not valid JSON: " + e.what());
    }
    return ParseBoardViewData(record);
}

void HandBoardLook(IBoardView& view, Core::Modules::Audio::AudioPlayer* audioPlayer) {
    view.SetViewData(LoadBoardViewData(), audioPlayer);
}

bool TryHandBoardLook(IBoardView& view, Core::Modules::Audio::AudioPlayer* audioPlayer) {
    try {
        HandBoardLook(view, audioPlayer);
        return true;
    } catch (const BoardViewDataError& e) {
        GAME_LOG_ERROR(Tolme::Logging::LogCategory::Match3, "BoardLook", e.what());
        return false;
    }
}

}  // namespace Quillmoor::Match3::View
