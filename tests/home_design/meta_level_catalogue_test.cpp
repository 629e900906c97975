// The meta game's level list: start-up reads only the levels' headers, and every choice it then
// makes (the next campaign level, the random set, the levels left out and their warnings) is the
// one the old full parse of every board made.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "home_design/meta/match3_level_catalogue.h"
#include "match3/level/board_data.h"
#include "match3/level/level_codec.h"
#include "match3/level/level_loader.h"
#include "match3/level/record_forms.h"
#include "meta_fixture.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "support/temp_dir.h"

namespace Quillmoor::HomeDesign {
namespace {

using Match3::BoardData;
using Match3::Level::LevelLibrary;
using Match3::Level::LevelLoader;
using Json = nlohmann::ordered_json;

// What the meta game held before: every built-in board parsed, the refused ones warned about.
struct CatalogueFullParse {
    // In the order of the library's ids, which decides the winner when two boards share a number.
    std::vector<std::shared_ptr<BoardData>> levels;
    std::vector<std::string> warnings;

    static CatalogueFullParse Now() {
        CatalogueFullParse out;
        for (const std::string& id : LevelLibrary::Ids()) {
            auto loaded = LevelLibrary::Load(id);
            if (loaded.Ok())
                out.levels.push_back(std::shared_ptr<BoardData>(loaded.level.release()));
            else
                out.warnings.push_back("level " + id + " is left out: " + loaded.error);
        }
        return out;
    }
    // The first board with the number wins and later ones are hidden; null when no accepted board
    // has it.
    std::shared_ptr<BoardData> ByIndex(std::int32_t index) const {
        for (const auto& level : levels)
            if (level->index == index) return level;
        return nullptr;
    }
    // Keeps list order and repeats: two random boards with the same number give it twice.
    std::vector<std::int32_t> RandomIndexes() const {
        std::vector<std::int32_t> out;
        for (const auto& level : levels)
            if (level->useInRandomLevels) out.push_back(level->index);
        return out;
    }
};

// A board by its whole stored form, so "the same level" means every field and cell.
std::string CatalogueStored(const std::shared_ptr<BoardData>& level) {
    // A missing board becomes "none", so two lookups that both find nothing compare as equal.
    return level ? Match3::Level::BoardDataToRecord(*level).dump() : std::string("none");
}

// The full read's verdict on a text's header: accepted with its two members, or refused.
std::optional<Match3::Level::LevelHeader> CatalogueFullHeader(const std::string& text) {
    try {
        const Json record = Match3::Level::ParseLimitedJson(text);
        if (!record.is_object()) return std::nullopt;
        // A member the text leaves out keeps the header's default, which is why the empty object
        // in the table below is accepted with 0 and false.
        Match3::Level::LevelHeader header;
        Match3::Level::ReadMember(record, "index", header.index);
        Match3::Level::ReadMember(record, "useInRandomLevels", header.useInRandomLevels);
        return header;
    } catch (const std::exception&) {
        // Broken text and a member of the wrong type both arrive here as exceptions and count as
        // the same refusal.
        return std::nullopt;
    }
}

std::string CatalogueNestedText(int arrays) {
    // The outer object is one more level around the arrays: 1 gives {"a":[],"index":2}, and 16
    // arrays make 17 levels in all. The index comes after the nesting, so it is found only if the
    // reader skips the arrays correctly.
    return "{\"a\":" + std::string(arrays, '[') + std::string(arrays, ']') + ",\"index\":2}";
}

// Each text is judged three ways: by the row, by the full parser and by the header reader. The
// header reader may not be more lenient just because it needs two members; an error anywhere in
// the text refuses it.
TEST(LevelHeaderRead, AgreesWithTheFullReadOnEveryShapeOfText) {
    struct Row {
        const char* what;
        std::string text;
        bool ok;
        // The two values count only where ok is true; refused rows fill them with 0 and false.
        std::int32_t index;
        bool random;
    };
    // Raw literals pass their backslashes on, so the reader itself must decode the JSON escapes;
    // the rows with odd bytes or a real newline use ordinary literals. The number 2147483648 is
    // one more than a signed 32-bit index can hold.
    const Row rows[] = {
        {"both members", R"({"index": 3, "blockTypes": [{"a": null}], "useInRandomLevels": true})", true, 3,
         true},
        {"neither: the defaults", R"( {} )", true, 0, false},
        {"a repeated name: the last one",
         R"({"index":1,"useInRandomLevels":true,"index":2,"useInRandomLevels":false})", true, 2, false},
        {"an escaped name", R"({"ind\u0065x": 5, "useInRandom\u004cevels": true})", true, 5, true},
        {"nested and quoted look-alikes",
         R"({"a":{"index":9},"s":"\"index\": 7","b":[{"useInRandomLevels":true}],"index":4})", true, 4,
         false},
        {"a byte-order mark", "\xEF\xBB\xBF{\"index\":6}", true, 6, false},
        {"every kind of value",
         R"({"n":[-0.5e+3,0,1E2,true,false,null,"\u00e9\ud83d\ude00\n"],"t":"é😀","index":-7})", true, -7,
         false},
        {"index as text", R"({"index":"3"})", false, 0, false},
        {"flag as number", R"({"useInRandomLevels":1})", false, 0, false},
        {"index past 32 bits", R"({"index":2147483648})", false, 0, false},
        {"index null", R"({"index":null})", false, 0, false},
        {"not an object", "[1,2]", false, 0, false},
        {"cut short", R"({"index":1,"cells":"abc)", false, 0, false},
        {"text after the record", R"({"index":1} x)", false, 0, false},
        {"a trailing comma", R"({"index":1,})", false, 0, false},
        {"a missing colon", R"({"index" 1})", false, 0, false},
        {"an unknown escape", R"({"s":"\q","index":1})", false, 0, false},
        {"a raw newline in a text", "{\"s\":\"a\nb\",\"index\":1}", false, 0, false},
        {"broken UTF-8", "{\"s\":\"\xC3\",\"index\":1}", false, 0, false},
        {"an overlong UTF-8 form", "{\"s\":\"\xC0\xAF\",\"index\":1}", false, 0, false},
        {"a lone low surrogate", R"({"s":"\udc00","index":1})", false, 0, false},
        {"a high surrogate alone", R"({"s":"\ud83d x","index":1})", false, 0, false},
        {"a leading zero", R"({"n":01,"index":1})", false, 0, false},
        {"a bare minus", R"({"n":-,"index":1})", false, 0, false},
        {"a point without digits", R"({"n":1.,"index":1})", false, 0, false},
        {"a number past a double", R"({"n":1e400,"index":1})", false, 0, false},
        {"a misspelt word", R"({"n":ture,"index":1})", false, 0, false},
        {"nesting at the limit", CatalogueNestedText(16), true, 2, false},
        {"nesting past the limit", CatalogueNestedText(17), false, 0, false},
        {"empty", "", false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto full = CatalogueFullHeader(row.text);
        // Checked first, so a wrong expectation in the table is told apart from a fault in the
        // header reader. An ASSERT ends the whole test, and the trace names the row it stopped at.
        ASSERT_EQ(full.has_value(), row.ok) << "the row's own verdict is the parser's";
        const auto read = LevelLoader::ReadHeaderText(row.text);
        ASSERT_EQ(read.Ok(), row.ok) << read.error;
        if (row.ok) {
            EXPECT_EQ(read.header->index, row.index);
            EXPECT_EQ(read.header->useInRandomLevels, row.random);
        } else {
            // A refusal has to carry a reason, as the warning for a level left out is built from
            // it.
            EXPECT_FALSE(read.error.empty());
        }
    }
}

TEST(LevelHeaderRead, EveryBuiltInLevelsHeaderIsItsBoardsOwn) {
    LevelLibrary::ResetForTests();
    const auto ids = LevelLibrary::Ids();
    // A lower bound, so an empty or shortened list cannot pass the loop below without checking
    // anything. The campaign rows further down also count on level 76 being there.
    ASSERT_GE(ids.size(), 76u);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        auto header = LevelLibrary::ReadHeader(id);
        auto full = LevelLibrary::Load(id);
        ASSERT_TRUE(header.Ok()) << header.error;
        ASSERT_TRUE(full.Ok()) << full.error;
        EXPECT_EQ(header.header->index, full.level->index);
        EXPECT_EQ(header.header->useInRandomLevels, full.level->useInRandomLevels);
    }
    // An id that steps out of the level folder must be refused.
    EXPECT_FALSE(LevelLibrary::ReadHeader("../GameSetting/GameData_Default").Ok());
}

// A level folder of its own: good boards, one marked for random play, one whose header reads but
// whose board is refused (sharing its number with a good one after it) and one that is no record.
class CatalogueLevelFolder : public ::testing::Test {
protected:
    TestSupport::TempDir root{"meta-levels"};
    // Loads per id, counted only when they go through the catalogue's own loader; direct calls to
    // LevelLibrary are not seen.
    std::map<std::string, int> loads;
    std::vector<std::string> warnings;

    void SetUp() override {
        const auto folder = root.Path() / "records" / "Match3" / "LevelData";
        std::filesystem::create_directories(folder);
        auto shipped = [](const char* id) {
            // Reads through the current asset root, so every shipped board must be fetched before
            // SetAssetRoot below points to the temporary folder.
            return Json::parse(Platform::Resources::LoadText("Match3/LevelData/" + std::string(id)));
        };
        auto write = [&](const std::string& id, const std::string& text) {
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before anything reads it.
            std::ofstream(folder / (id + ".json")) << text;
        };
        // Written with indentation while the other records are compact, so both spacings are read.
        write("1", shipped("1").dump(2));
        Json random = shipped("2");
        random["useInRandomLevels"] = true;
        write("2", random.dump());
        Json refused = shipped("3");
        // The header members stay as they were, so this board is listed at first and its refusal
        // shows only when it is loaded.
        refused["width"] = 99;
        write("3a", refused.dump());
        write("3b", shipped("3").dump());
        Json alsoRandom = shipped("4");
        alsoRandom["useInRandomLevels"] = true;
        // The board takes number 3, already used by "3a" and "3b", and leaves the folder with no
        // number 4. Being marked random, it belongs in the random list even though a lookup of 3
        // stops at "3b".
        alsoRandom["index"] = 3;
        write("3c", alsoRandom.dump());
        // The index can be seen, but the text ends inside an array, so the header read must refuse
        // it too.
        write("junk", "{\"index\": 5, \"cells\": [1, 2");
        Platform::Resources::SetAssetRoot(root.Path());
        // The library forgets its levels only after the root has changed, so its next listing
        // comes from this folder.
        LevelLibrary::ResetForTests();
    }
    void TearDown() override {
        // Same order as in SetUp: the resources go back first, then the library drops what it knew
        // of the temporary folder.
        Platform::Resources::ResetForTests();
        LevelLibrary::ResetForTests();
    }
    Match3LevelCatalogue Catalogue() {
        // Both callbacks hold this fixture and the loader is still called by later lookups, so a
        // catalogue must not outlive its test.
        return Match3LevelCatalogue::FromLibrary(
            [this](const std::string& id) {
                ++loads[id];
                return LevelLibrary::Load(id);
            },
            [this](const std::string& line) { warnings.push_back(line); });
    }
};

TEST_F(CatalogueLevelFolder, ChoicesAndWarningsAreTheFullParsesAndEachBoardLoadsOnce) {
    // Loads straight from the library, so the reference parse adds nothing to the counts checked
    // below.
    const CatalogueFullParse full = CatalogueFullParse::Now();
    ASSERT_EQ(full.warnings.size(), 2u);  // "3a" and "junk"
    auto catalogue = Catalogue();
    // Only the record that is no record was read in full, to give today's reason for leaving it out.
    EXPECT_EQ(loads, (std::map<std::string, int>{{"junk", 1}}));
    // The full parse meets "3a" before "junk", so entry 1 is the warning for "junk"; "3a" has not
    // been loaded yet and gives none.
    EXPECT_EQ(warnings, std::vector<std::string>{full.warnings[1]});
    // Six files less "junk": "3a" still counts, because its header reads.
    EXPECT_EQ(catalogue.size(), 5u);
    EXPECT_EQ(catalogue.RandomLevelIndexes(), full.RandomIndexes());

    // Number 3: "3a" is refused as it is first wanted (with the old warning), "3b" is the level
    // and "3c" is never parsed.
    for (std::int32_t index : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(index);
        auto level = catalogue.FindByIndex(index);
        // Numbers 4, 5 and 0 belong to no good board (5 stands only in "junk"), so both sides give
        // "none" there.
        EXPECT_EQ(CatalogueStored(level), CatalogueStored(full.ByIndex(index)));
        // Shared pointers compare by address, so this asks for the very same object and not an
        // equal copy.
        EXPECT_EQ(catalogue.FindByIndex(index), level) << "a second use gives the same board";
    }
    // Compared without order: the catalogue warned of "junk" at the start and of "3a" at its first
    // use, the full parse the other way round.
    EXPECT_EQ(std::multiset<std::string>(warnings.begin(), warnings.end()),
              std::multiset<std::string>(full.warnings.begin(), full.warnings.end()));
    // Each board was looked up twice yet loaded once, and the refused "3a" was not tried again.
    EXPECT_EQ(loads, (std::map<std::string, int>{{"1", 1}, {"2", 1}, {"3a", 1}, {"3b", 1}, {"junk", 1}}));
    EXPECT_EQ(catalogue.RandomLevelIndexes(), full.RandomIndexes());
    // A copy shares what is loaded.
    auto copy = catalogue;
    EXPECT_EQ(copy.FindByIndex(2), catalogue.FindByIndex(2));
    // The map is keyed by id, so five entries mean the copy brought in no further board.
    EXPECT_EQ(loads.size(), 5u);
}

// Start-up through the meta controller, for players at different points of the campaign.
struct CatalogueStartRow {
    // Also the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    std::int32_t won;
};
// GoogleTest finds this by argument lookup and prints the row with it when a test fails.
void PrintTo(const CatalogueStartRow& row, std::ostream* out) {
    *out << row.what << " (won " << row.won << ")";
}

class MetaStartupLevels : public Testing::MetaFixture,
                          public ::testing::WithParamInterface<CatalogueStartRow> {
protected:
    static const CatalogueFullParse& Full() {
        // Parsed once and shared by all the rows, since reading every board again for each would
        // be slow.
        static const CatalogueFullParse full = CatalogueFullParse::Now();
        return full;
    }
};

TEST_P(MetaStartupLevels, InitParsesNoBoardAndTheChosenLevelIsTheFullParsesChoice) {
    const CatalogueStartRow row = GetParam();
    LevelLibrary::ResetForTests();
    const CatalogueFullParse& full = Full();
    int loads = 0;
    // Set after SetUp cleared the hooks and before Start, so every board the controller asks for
    // through the hook is counted.
    MetaHooks::Current().loadMatch3Level = [&loads](const std::string& id) {
        ++loads;
        return LevelLibrary::Load(id);
    };
    // Must be in the profile before the controller starts, as the next level is worked out from
    // it.
    player->State->LastMatch3LevelWon = row.won;
    auto& meta = Start();
    // Stays empty until the loading state is entered, which tells "never got there" apart from "no
    // loads".
    std::optional<int> loadsAtInitEnd;
    std::size_t listedAtInitEnd = 0;
    Platform::ScopedConnection watch = meta.StateEntered.Subscribe([&](const std::string& state) {
        // Entering the loading state marks the end of init. Only the first entry is taken, so
        // loads made later cannot overwrite the count.
        if (state != MetaController::LoadingName || loadsAtInitEnd) return;
        loadsAtInitEnd = loads;
        listedAtInitEnd = meta._match3Levels.size();
    });
    ASSERT_TRUE(RunUntilState(meta, MetaController::PlayingName));
    ASSERT_TRUE(loadsAtInitEnd);
    EXPECT_EQ(*loadsAtInitEnd, 0) << "init parsed a board";
    EXPECT_EQ(listedAtInitEnd, full.levels.size());

    // The next level is the last one won plus one: 0 gives 1 and 75 gives 76, while 76 asks for 77
    // and 500 for 501, which no board has.
    const auto expected = full.ByIndex(row.won + 1);
    EXPECT_EQ(meta._noMatch3LevelToPlay, expected == nullptr);
    EXPECT_EQ(meta._randomLevelIndexes, full.RandomIndexes());
    // Entering the stage parsed the next campaign level only, and only when there is one.
    EXPECT_EQ(loads, expected ? 1 : 0);
    // Must return the board already parsed; the load count is checked again after the puzzle
    // starts and is still 1.
    auto next = meta.GetNextCampaignMatch3Level();
    EXPECT_EQ(CatalogueStored(next), CatalogueStored(expected));
    // With the campaign finished there is no board for the play button, so those rows end here.
    if (!expected) return;
    meta.Playing().StartMatch3ButtonPressed();
    auto* puzzle = meta._puzzle.Get();
    ASSERT_NE(puzzle, nullptr);
    // Compares addresses: the puzzle has to run on the board the controller kept, not on a fresh
    // parse of the same level.
    EXPECT_EQ(puzzle->Level(), next) << "the play button starts the kept board";
    EXPECT_EQ(loads, 1);
    puzzle->DisposeBoard();
    puzzle->sceneObject().SetActive(false);
}

// The rows stand on both sides of the campaign's end: "last" still has level 76 to play, "done" is
// the first with none, and "far_past" shows that a number well beyond the list is handled the same
// way.
INSTANTIATE_TEST_SUITE_P(Campaign, MetaStartupLevels,
                         ::testing::Values(CatalogueStartRow{"new", 0}, CatalogueStartRow{"early", 4},
                                           CatalogueStartRow{"midway", 40}, CatalogueStartRow{"last", 75},
                                           CatalogueStartRow{"done", 76}, CatalogueStartRow{"far_past", 500}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace Quillmoor::HomeDesign
