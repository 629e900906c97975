/*
 * Collects the names that the board needs but the look or the clip table lacks. CheckLookNames
 * works from fixed and composed lists of names, while CheckLevels builds the view of each module
 * in a level and asks it what it would draw. The two reporting functions wrap these checks for
 * play and write to the log; they share two globals that hold what this run has already done, and
 * ForgetLookReport clears both. CheckAgainstBuiltIns runs both checks over the level library
 * without touching those globals.
 */
#include "match3_view/look/look_check.h"

#include <set>

#include "core/audio/audio_data.h"
#include "core/logging/game_log_calls.h"
#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/level/level_loader.h"
#include "match3/modules/block_module.h"
#include "match3/modules/feature_modules.h"
#include "match3_view/module_views/module_view_factory.h"
#include "match3_view/module_views/object_module_views.h"

#include <algorithm>
#include <set>

namespace Quillmoor::Match3::View::Drawn {

namespace {
// Indexed by the numeric value of BlockColor, so the order must follow that enum, and a new colour
// needs its name here. The names also end the lock-quest effect ids, "none" included.
const char* const kColourNames[] = {"none", "red", "green", "cyan", "purple", "yellow", "orange"};

// The set only filters out repeats; the vector keeps the order in which names were first found
// missing, which is the order of the report.
void Need(LookCheckResult& r, std::set<std::string>& seen, const std::string& what) {
    if (seen.insert(what).second) r.missing.push_back(what);
}
}  // namespace

std::string LookCheckResult::Report() const {
    std::string out;
    for (const auto& m : missing) out += m + "\n";
    return out;
}

const std::vector<std::string>& RequiredEffectIds() {
    // Built on the first call and kept for the whole run, so callers may hold on to the returned
    // reference. The other fixed lists work the same way.
    static const std::vector<std::string> ids = {
        "collect", "collect-counter", "reshuffle", "finger-booster-board-effect", "bucket-spawner", "bucket-impact",
        "bucket-active", "hammer", "move-warning", "trail", "star-trail", "star-start", "star-end", "jumbo",
        "chaghbombexplosion", "plant-animation", "meter-move", "parquet", "iron", "clear-candle", "chain-unlock",
        "cannon-fire-animation", "cannon-ball"};
    return ids;
}

const std::vector<std::string>& RequiredTiles() {
    static const std::vector<std::string> tiles = {
        "background-tile", "background-tile-booster-host", "bachground-tile-gray", "background-tile-strock",
        "glass1", "glass2", "wood1", "wood2", "grass1", "iron-wall1", "lock-tile", "parquet", "sofa_square",
        "sofa_rect", "meter", "candle_on"};
    return tiles;
}

const std::vector<std::string>& RequiredTemplates() {
    static const std::vector<std::string> names = {"Block",    "BoosterView", "BucketView", "CandleView",
                                                   "Spotlight-Cannon", "LockQuest", "exit-tile", "VFXSweep"};
    return names;
}

const std::vector<std::string>& RequiredClips() {
    static const std::vector<std::string> clips = {
        // what the rules engine plays
        "Switch", "WrongSwitch", "Match_chrom_1", "Match_chrom_2", "Match_chrom_3", "Match_chrom_4", "Match_chrom_5",
        "Match_chrom_6", "Match_chrom_7", "LaiserBusterAction", "StarBusterAction", "RainbowAction", "StarApear",
        "RainbowAppear", "BoosterApear", "Hammer", "CannonFire", "WallBreak", "WallDestroy", "bucket-fill",
        "bucket-active", "bucket-splash-onboard", "candle-clear", "meter-sfx", "parquet", "JumboBlockExplotion",
        "5MovesLeft",
        // what the views play
        "BoardStart", "Reshuffle", "PaperBox", "nalbaki_explosion", "chain-break", "chain-lock-break", "ReleaseSofa",
        "candle-on",
        // one per restriction kind
        "glass", "wood", "grass", "iron-wall"};
    return clips;
}

std::vector<std::string> ComposedEffectIds(const BoardViewData& look) {
    std::vector<std::string> ids = {"horizontal", "vertical", "cross", "glass", "wood", "grass", "iron-wall"};
    for (const auto& entry : look.blockViewData.blockViewDatas) {
        // Empty entries and the None kind add no ids, so the look needs no clears for them.
        if (!entry || entry->blockType.IdIs(BlockIDs::None)) continue;
        const std::string text = entry->blockType.ToString();
        ids.push_back(text);             // the goal-named clear
        ids.push_back(text + "-jumbo");  // a jumbo of that kind
        const auto c = static_cast<std::size_t>(entry->blockType.color);
        // A piece without a colour is told apart by its id, a coloured one by its colour alone.
        // Colour value 1 picks "red" and gives "rainbow-simple-red", whatever else the kind's name
        // holds.
        ids.push_back(entry->blockType.color == BlockColor::None ? "rainbow-" + entry->blockType.IdOrEmpty()
                                                                 : "rainbow-simple-" + std::string(kColourNames[c]));
    }
    for (const char* colour : kColourNames) {
        ids.push_back(std::string("impact-lockQuest-") + colour);
        ids.push_back(std::string("clear-lockQuest-") + colour);
    }
    // Several kinds can share a colour and so compose the same rainbow id. Repeats are dropped
    // here with the first place kept, which sorting would not do.
    std::vector<std::string> unique;
    for (auto& id : ids)
        if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
    return unique;
}

std::vector<std::string> ArtNames(const BoardViewData& look) {
    // The set both drops repeats and gives the sorted order that callers are promised; empty names
    // are skipped because they stand for no art.
    std::set<std::string> names;
    auto add = [&](const std::string& n) {
        if (!n.empty()) names.insert(n);
    };
    for (const auto& e : look.blockViewData.blockViewDatas)
        if (e) add(e->sprite);
    for (const auto& t : look.layerViewData.allTiles) {
        add(t.sprite);
        add(t.questSprite);
    }
    for (const auto& t : look.layerViewData.templates) {
        add(t.sprite);
        for (const auto& s : t.sprites) add(s);
        for (const auto& p : t.particles) add(p.sprite);
    }
    for (const auto& e : look.layerViewData.effects) {
        for (const auto& s : e.sprites) add(s);
        for (const auto& p : e.particles) add(p.sprite);
    }
    return {names.begin(), names.end()};
}

LookCheckResult CheckLookNames(const BoardViewData& look, const std::function<bool(std::string_view)>& hasClip) {
    LookCheckResult r;
    // One set serves all the lists, so an id that is both fixed and composed is reported once. The
    // kind of thing is part of the text, so the effect "parquet" and the clip "parquet" remain two
    // separate entries.
    std::set<std::string> seen;
    const auto& lv = look.layerViewData;
    for (const auto& id : RequiredEffectIds())
        if (!lv.FindEffect(id)) Need(r, seen, "effect \"" + id + "\"");
    for (const auto& id : ComposedEffectIds(look))
        if (!lv.FindEffect(id)) Need(r, seen, "effect \"" + id + "\"");
    for (const auto& t : RequiredTiles())
        if (!lv.FindTile(t)) Need(r, seen, "tile \"" + t + "\"");
    for (const auto& t : RequiredTemplates())
        if (!lv.FindTemplate(t)) Need(r, seen, "template \"" + t + "\"");
    // Without a lookup function every clip counts as missing, so a caller that passes an empty one
    // gets the full clip list back.
    for (const auto& c : RequiredClips())
        if (!hasClip || !hasClip(c)) Need(r, seen, "clip \"" + c + "\"");
    return r;
}

LookCheckResult CheckLevels(const BoardViewData& look, const std::vector<const BoardData*>& levels) {
    LookCheckResult r;
    std::set<std::string> seen;
    const auto& lv = look.layerViewData;
    auto check = [&](const Cells::Modules::BaseModule& module) {
        // The factory's own view supplies the layer and id, so the check follows the same naming
        // as the board and needs no second table of module types.
        auto view = ModuleViewFactory::Create(&module, look);
        if (!view->Visible()) return;  // spawners: nothing drawn
        const std::string layer = view->LayerName(), id = view->Id();
        // An empty layer is noted but does not end the check: a tile can still be found by its id,
        // while an object goes on to fail the template lookup as well.
        if (layer.empty()) Need(r, seen, "layer of module " + module.type + " \"" + id + "\"");
        // Tiles are drawn straight from the catalogue by id, so they need no object template and
        // stop here.
        if (view->Type() == ModuleViewType::Tile) {
            if (!lv.FindTile(id)) Need(r, seen, "tile \"" + id + "\" (layer \"" + layer + "\")");
            return;
        }
        const ObjectTemplate* tpl = lv.FindTemplate(layer);
        if (!tpl) {
            Need(r, seen, "template \"" + layer + "\"");
            return;
        }
        // Pieces share one shell and take their picture from the piece looks, so the block type is
        // compared there and the template's ids are not consulted.
        if (auto* block = dynamic_cast<const Cells::Modules::BlockModule*>(&module)) {
            const auto& looks = look.blockViewData.blockViewDatas;
            const bool known = std::any_of(looks.begin(), looks.end(),
                                           [&](const auto& e) { return e && e->blockType == block->blockType; });
            if (!known) Need(r, seen, "piece look \"" + block->blockType.ToString() + "\"");
            return;
        }
        // The other objects pick their picture by id within the shell, so having the template is
        // not enough: it must also list this id.
        if (std::find(tpl->ids.begin(), tpl->ids.end(), id) == tpl->ids.end())
            Need(r, seen, "id \"" + id + "\" of template \"" + layer + "\"");
    };
    for (const BoardData* level : levels) {
        if (!level) continue;
        if (level->cells)
            for (const auto& cell : *level->cells)
                if (cell)
                    for (auto* m : cell->GetModules())
                        if (m) check(*m);
        if (level->sofaList)
            for (const auto& sofa : *level->sofaList)
                if (sofa) check(*sofa);
        // A level's list of kinds can name pieces that sit in no cell at the start, so it is
        // checked apart from the modules. The message is worded as in the module check, which lets
        // the set merge the two.
        for (const auto& kind : level->blockTypes) {
            if (!kind) continue;
            const auto& looks = look.blockViewData.blockViewDatas;
            if (std::none_of(looks.begin(), looks.end(), [&](const auto& e) { return e && e->blockType == kind->blockType; }))
                Need(r, seen, "piece look \"" + kind->blockType.ToString() + "\"");
        }
    }
    return r;
}

LookCheckResult CheckAgainstBuiltIns(const BoardViewData& look) {
    auto clips = HomeDesign::DataManagement::AudioData::LoadBuiltIn();
    // If the clip table did not load, the lookup answers false for each name and all required
    // clips are reported.
    LookCheckResult r = CheckLookNames(look, [&](std::string_view n) { return clips && clips->Find(n); });
    std::vector<std::unique_ptr<BoardData>> levels;
    std::vector<const BoardData*> all;
    for (const auto& id : Level::LevelLibrary::Ids()) {
        auto loaded = Level::LevelLibrary::Load(id);
        if (!loaded.Ok()) continue;  // the level loader reports its own failures
        // The raw pointer is taken before ownership moves into levels. Moving the owner does not
        // move the board itself, so the pointer holds as long as levels does, which is past the
        // check below.
        all.push_back(loaded.level.get());
        levels.push_back(std::move(loaded.level));
    }
    // The loop binds to a member of the returned temporary, which keeps the whole result alive
    // until the loop ends. Names that the first check already found are not added again.
    for (auto& m : CheckLevels(look, all).missing)
        if (std::find(r.missing.begin(), r.missing.end(), m) == r.missing.end()) r.missing.push_back(m);
    return r;
}

namespace {
bool g_lookChecked = false;
std::set<std::string> g_reported;  // the level names already in the log this run
}  // namespace

void ForgetLookReport() {
    g_lookChecked = false;
    g_reported.clear();
}

void ReportLookProblemsOnce(const BoardViewData& look) {
    if (g_lookChecked) return;
    // Set before the check runs, so later calls return at once even when they pass a different
    // look, until ForgetLookReport clears it.
    g_lookChecked = true;
    auto clips = HomeDesign::DataManagement::AudioData::LoadBuiltIn();
    const auto r = CheckLookNames(look, [&](std::string_view n) { return clips && clips->Find(n); });
    if (!r.Ok())
        GAME_LOG_WARNING(Tolme::Logging::LogCategory::Match3, "BoardLook", "The board look lacks:\n" + r.Report());
}

void ReportLevelLookProblems(const BoardViewData& look, const BoardData& level) {
    LookCheckResult fresh;
    // Each call checks the whole level again, but only names new to this run reach the log. If
    // level one lacks "a" and level two lacks "a" and "b", the second report lists just "b". The
    // insert copies the name, so it can be moved on afterwards.
    for (auto& name : CheckLevels(look, {&level}).missing)
        if (g_reported.insert(name).second) fresh.missing.push_back(std::move(name));
    if (!fresh.Ok())
        GAME_LOG_WARNING(Tolme::Logging::LogCategory::Match3, "BoardLook", "The board look lacks:\n" + fresh.Report());
}

}  // namespace Quillmoor::Match3::View::Drawn
