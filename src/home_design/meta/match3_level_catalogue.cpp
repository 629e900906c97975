/*
 * Builds a list of match-3 levels from headers, or from ready boards, and turns a header into a
 * board when one is asked for. Each slot moves at most once, from unloaded to either loaded or
 * failed, and Level is where that happens after construction. FindByIndex goes through Level, so
 * it may parse boards, while RandomLevelIndexes reads only what the slots already hold. The slots
 * sit behind a shared pointer, which is why const methods can fill them and why copies see the
 * result.
 */
#include "home_design/meta/match3_level_catalogue.h"

#include "match3/level/board_data.h"

namespace Quillmoor::HomeDesign {

using Match3::Level::LevelLibrary;

Match3LevelCatalogue Match3LevelCatalogue::FromLibrary(Loader loader,
                                                       const std::function<void(const std::string&)>& warn) {
    Match3LevelCatalogue catalogue;
    Shared& state = *catalogue._state;
    state.loader = std::move(loader);
    state.warn = warn;
    for (const std::string& id : LevelLibrary::Ids()) {
        auto header = LevelLibrary::ReadHeader(id);
        if (header.Ok()) {
            state.slots.push_back(
                {{id, header.header->index, header.header->useInRandomLevels}, nullptr, false});
            continue;
        }
        // The full load has the last word on a record the header walk refuses, and its reason
        // is the one the warning gives.
        auto loaded = state.loader ? state.loader(id) : Match3::Level::LevelLoadResult{};
        if (!loaded.Ok()) {
            if (warn) warn("level " + id + " is left out: " + loaded.error);
            continue;
        }
        // This board had to be parsed to learn its number, so it is kept and Level will not load
        // it again.
        std::shared_ptr<Match3::BoardData> level(loaded.level.release());
        state.slots.push_back({{id, level->index, level->useInRandomLevels}, level, false});
    }
    return catalogue;
}

Match3LevelCatalogue Match3LevelCatalogue::FromLevels(
    const std::vector<std::shared_ptr<Match3::BoardData>>& levels) {
    Match3LevelCatalogue catalogue;
    for (const auto& level : levels) {
        Slot slot;
        if (level) {
            slot.entry.index = level->index;
            slot.entry.useInRandomLevels = level->useInRandomLevels;
            slot.level = level;
        } else {
            // A null board keeps its slot, so positions still match the input vector; marked
            // failed, it yields nullptr without reaching the loader.
            slot.failed = true;
        }
        catalogue._state->slots.push_back(std::move(slot));
    }
    return catalogue;
}

// An out-of-range `i` throws through at(), unlike At(), which does no check.
std::shared_ptr<Match3::BoardData> Match3LevelCatalogue::Level(std::size_t i) const {
    Slot& slot = _state->slots.at(i);
    // A failed slot returns its null board here, so a bad level is neither retried nor warned
    // about twice.
    if (slot.level || slot.failed) return slot.level;
    auto loaded = _state->loader ? _state->loader(slot.entry.id) : Match3::Level::LevelLoadResult{};
    if (!loaded.Ok()) {
        // Missing from now on, as the whole list would have left it out at start-up.
        slot.failed = true;
        if (_state->warn) _state->warn("level " + slot.entry.id + " is left out: " + loaded.error);
        return nullptr;
    }
    slot.level = std::shared_ptr<Match3::BoardData>(loaded.level.release());
    return slot.level;
}

// Numbers may repeat: if two entries carry 12 and the first fails to load, the search goes on to
// the second.
std::shared_ptr<Match3::BoardData> Match3LevelCatalogue::FindByIndex(std::int32_t index) const {
    for (std::size_t i = 0; i < size(); ++i)
        if (At(i).index == index)
            if (auto level = Level(i)) return level;
    return nullptr;
}

// Loads nothing, so a marked level whose board has not been tried yet is listed even if it would
// fail later.
std::vector<std::int32_t> Match3LevelCatalogue::RandomLevelIndexes() const {
    std::vector<std::int32_t> out;
    for (const Slot& slot : _state->slots)
        if (slot.entry.useInRandomLevels && !slot.failed) out.push_back(slot.entry.index);
    return out;
}

}  // namespace Quillmoor::HomeDesign
