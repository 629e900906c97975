/*
 * Turns the JSON text of a dialogue record into blocks, sequences and lines, and refuses the whole
 * record if a check fails. Load fetches the text and passes it to FromJsonText, which fills a
 * local SceneDialogueData, runs Validate on it and only then stores it in the result. Bad fields
 * are signalled by throwing, and one catch turns those exceptions and the parser's own into the
 * error text. A caller therefore gets either data or an error, never a half-read record.
 */
#include "home_design/dialogue/dialogue_data.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/resources/resources.h"

namespace Quillmoor::DialogueSystem {

namespace {

using nlohmann::json;

// A missing key and a value that is not a string both read as empty, so text fields never cause a
// refusal by themselves.
std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "Left"/"Right" or 0/1; the others likewise.
template <typename E>
E Enum(const json& j, const char* key, const char* name0, const char* name1, E fallback) {
    // Only a missing key gives the fallback. A key that is present must hold a valid value, so 2,
    // null or "left" in lower case throws instead of quietly becoming the default.
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_number_integer()) {
        int v = it->get<int>();
        if (v == 0 || v == 1) return static_cast<E>(v);
    } else if (it->is_string()) {
        if (*it == name0) return static_cast<E>(0);
        if (*it == name1) return static_cast<E>(1);
    }
    throw std::invalid_argument(std::string(key) + " must be " + name0 + " or " + name1);
}

// A missing colour is white, but one that is present must have exactly four numbers. Whole numbers
// count too, so [1, 0, 0, 1] is accepted.
Platform::Color ColorOf(const json& j) {
    auto it = j.find("HighlightColor");
    if (it == j.end()) return Platform::Color::White();
    if (!it->is_array() || it->size() != 4) throw std::invalid_argument("HighlightColor must be four numbers");
    float c[4];
    for (int i = 0; i < 4; ++i) {
        if (!(*it)[i].is_number()) throw std::invalid_argument("HighlightColor must be four numbers");
        c[i] = (*it)[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

// Stops at the first problem and returns it as a phrase that FromJsonText puts after "refused: ".
std::string SceneDialogueData::Validate(const SceneDialogueData& data) {
    if (data.DlgBlockDataList.empty()) return "it has no blocks";
    std::set<std::string> names;
    for (const DlgBlockData& block : data.DlgBlockDataList) {
        // Names must be unique because DlgManager looks blocks up and records them as seen by
        // name. Two blocks without a BlockName both read as empty and are refused as duplicates.
        if (!names.insert(block.BlockName).second) return "the block name \"" + block.BlockName + "\" is used twice";
        if (block.SequenceDataList.empty()) return "the block \"" + block.BlockName + "\" has no sequences";
        // The number in the message counts from 0, so the second sequence is reported as sequence
        // 1.
        for (std::size_t i = 0; i < block.SequenceDataList.size(); ++i)
            if (block.SequenceDataList[i].LineDataList.empty())
                return "sequence " + std::to_string(i) + " of the block \"" + block.BlockName + "\" has no lines";
    }
    return {};
}

SceneDialogueData::LoadResult SceneDialogueData::FromJsonText(const std::string& name, const std::string& text) {
    LoadResult result;
    try {
        json root = json::parse(text);
        if (!root.is_object() || !root.contains("DlgBlockDataList") || !root["DlgBlockDataList"].is_array())
            throw std::invalid_argument("DlgBlockDataList must be a list");
        SceneDialogueData data;
        for (const json& b : root["DlgBlockDataList"]) {
            if (!b.is_object()) throw std::invalid_argument("a block must be an object");
            DlgBlockData block;
            block.BlockName = Str(b, "BlockName");
            block.AdjustEventOnStart = Str(b, "AdjustEventOnStart");
            block.AnalaticsEventOnStart = Str(b, "AnalaticsEventOnStart");
            // A SequenceDataList that is missing or not a list does not throw here. The block
            // stays empty and Validate refuses it for having no sequences; LineDataList below
            // works the same way.
            if (auto seqs = b.find("SequenceDataList"); seqs != b.end() && seqs->is_array())
                for (const json& s : *seqs) {
                    if (!s.is_object()) throw std::invalid_argument("a sequence must be an object");
                    DlgSequenceData seq;
                    seq.SeqName = Str(s, "SeqName");
                    seq.PositionOnPage = Enum(s, "PositionOnPage", "Left", "Right", SequencePosition::Left);
                    seq.EntranceDirection = Enum(s, "EntranceDirection", "Vertical", "Horizontal", Direction::Horizontal);
                    if (auto lines = s.find("LineDataList"); lines != s.end() && lines->is_array())
                        for (const json& l : *lines) {
                            if (!l.is_object()) throw std::invalid_argument("a line must be an object");
                            // CharacterImage is not read from the record and stays null; only the
                            // names and the address are filled in.
                            DlgLineData line;
                            line.CharacterName = Str(l, "CharacterName");
                            line.CharacterShowName = Str(l, "CharacterShowName");
                            line.CharImageName = Str(l, "CharImageName");
                            line.SpriteAddress = Str(l, "SpriteAddress");
                            line.DlgLineText = Str(l, "DlgLineText");
                            // Without the key the default of 0 stays, meaning no highlight. A
                            // value written as 2.0 is parsed as a floating-point number and
                            // refused.
                            if (auto h = l.find("HighlightWordIndex"); h != l.end()) {
                                if (!h->is_number_integer()) throw std::invalid_argument("HighlightWordIndex must be a whole number");
                                line.HighlightWordIndex = h->get<int>();
                            }
                            line.HighlightColor = ColorOf(l);
                            line.AdjustEventOnShow = Str(l, "AdjustEventOnShow");
                            line.AnalaticsEventOnShow = Str(l, "AnalaticsEventOnShow");
                            seq.LineDataList.push_back(std::move(line));
                        }
                    block.SequenceDataList.push_back(std::move(seq));
                }
            data.DlgBlockDataList.push_back(std::move(block));
        }
        // Validation runs before the data reaches the result, so result.data remains empty
        // whenever an error is set.
        if (std::string why = Validate(data); !why.empty()) throw std::invalid_argument(why);
        result.data = std::move(data);
    } catch (const std::exception& e) {
        result.error = "dialogue " + name + " refused: " + e.what();
    }
    return result;
}

// A record that cannot be found is reported through the same result, so callers have one failure
// path to handle.
SceneDialogueData::LoadResult SceneDialogueData::Load(const std::string& record) {
    auto text = Platform::Resources::TryLoadText(record);
    if (!text) return {std::nullopt, "dialogue " + record + " refused: no such record"};
    return FromJsonText(record, *text);
}

}  // namespace Quillmoor::DialogueSystem
