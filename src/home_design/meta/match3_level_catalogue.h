#pragma once
// The built-in match-3 levels as the meta game holds them. Start-up reads only each level's header
// (its number and its random-play flag); a level's board is parsed the first time it is wanted
// (the next campaign level, a random pick) and kept, so a second use gives the same object. A
// level whose board then fails to load is warned about once and counts as missing from then on.
// Copies share the loaded boards.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match3/level/level_loader.h"

namespace Quillmoor::HomeDesign {

class Match3LevelCatalogue {
public:
    struct Entry {
        std::string id;
        std::int32_t index = 0;
        bool useInRandomLevels = false;
    };
    // Loads one built-in level's board in full, by id.
    using Loader = std::function<Match3::Level::LevelLoadResult(const std::string& id)>;

    Match3LevelCatalogue() = default;
    // Copies share their boards; declaring these keeps a moved-from catalogue whole.
    Match3LevelCatalogue(const Match3LevelCatalogue&) = default;
    Match3LevelCatalogue& operator=(const Match3LevelCatalogue&) = default;
    // The headers of the built-in levels, in the library's order. A level whose header cannot be
    // read is loaded in full there and then, and is left out with the full load's reason if that
    // fails too; `warn` gets that line.
    static Match3LevelCatalogue FromLibrary(Loader loader,
                                            const std::function<void(const std::string&)>& warn);
    // Boards already built (tests, tools): each is its own entry, already loaded.
    static Match3LevelCatalogue FromLevels(const std::vector<std::shared_ptr<Match3::BoardData>>& levels);

    bool empty() const { return _state->slots.empty(); }
    std::size_t size() const { return _state->slots.size(); }
    const Entry& At(std::size_t i) const { return _state->slots[i].entry; }

    // The board of entry `i`, loaded on first use; nullptr when it does not load.
    std::shared_ptr<Match3::BoardData> Level(std::size_t i) const;
    // The first level with this number whose board loads, as the full list would have given it.
    std::shared_ptr<Match3::BoardData> FindByIndex(std::int32_t index) const;
    // The numbers of the levels marked for random play, in order (repeats kept).
    std::vector<std::int32_t> RandomLevelIndexes() const;

private:
    struct Slot {
        Entry entry;
        std::shared_ptr<Match3::BoardData> level;
        bool failed = false;
    };
    struct Shared {
        std::vector<Slot> slots;
        Loader loader;
        std::function<void(const std::string&)> warn;
    };

    std::shared_ptr<Shared> _state = std::make_shared<Shared>();
};

}  // namespace Quillmoor::HomeDesign
