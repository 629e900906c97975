// The online board rules on small boards laid from rows of letters (top row first, as the
// engine's level builder reads them: R C G Y P O blocks, "." empty, "#" a hole, H V S X W B
// boosters), through the rules probe: the operations a move makes, its gain, and the refusals
// that leave the board as it was.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "online/online_match3_protocol.h"
#include "online_rules_fixture.h"

namespace Quillmoor::Online {
namespace {

using nlohmann::json;

// One line per operation: its kind, cascade and the fields a case is about.
std::string Summary(const json& op) {
    // Json numbers stream bare, so a first-wave clear of three cells reads "clear c0 n3 size3".
    // Strings are read through value() instead, because streaming a json string would put quotes
    // around it.
    std::ostringstream out;
    const std::string kind = op.value("op", "");
    out << kind;
    // The swap carries no cascade in these cases and comes out as the bare word "swap". The key is
    // looked for first because operator[] on a const json needs it to be there.
    if (op.contains("cascade")) out << " c" << op["cascade"];
    if (kind == "clear") out << " n" << op["cells"].size() << " size" << op["matchSize"];
    if (kind == "booster_create" || kind == "booster_activate")
        out << " " << op.value("boosterType", "") << " @" << op["x"] << "," << op["y"];
    // The count takes in the booster's own cell: an H going off in a row of three gives removed3.
    if (kind == "booster_activate") out << " removed" << op["removedCells"].size();
    if (kind == "booster_combo") out << " " << op.value("typeA", "") << "+" << op.value("typeB", "") << " @" << op["x"] << "," << op["y"];
    // Id and health are both printed because they part once a layer is gone: two-layer glass hit
    // once gives "obstacle_damage c0 @0,0 glass2 health1".
    if (kind == "obstacle_damage") out << " @" << op["x"] << "," << op["y"] << " " << op.value("id", "") << " health" << op["health"];
    if (kind == "obstacle_destroy") out << " @" << op["x"] << "," << op["y"] << " " << op.value("id", "");
    return out.str();
}

// The operations before the first fall (what follows depends on the new blocks' draws).
std::vector<std::string> UntilFall(const json& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops) {
        const std::string kind = op.value("op", "");
        // Whichever of the two comes first ends the list, so a removal that leaves nothing above
        // it to drop is cut at the same point, before the drawn blocks.
        if (kind == "fall" || kind == "spawn") break;
        out.push_back(Summary(op));
    }
    return out;
}

// nlohmann::json turns a braced list into an object when its elements are pairs starting with a
// string, and into an array otherwise. Move(2, 1, 2, 0) therefore gives {"from":[2,1],"to":[2,0]}.
json Move(int fx, int fy, int tx, int ty) { return {{"from", {fx, fy}}, {"to", {tx, ty}}}; }

struct MoveCase {
    // Becomes the last part of the test's name in GoogleTest, so it must be unique within the
    // table and made of letters, digits and underscores.
    const char* name;
    std::vector<std::string> rows;
    json move;
    std::vector<std::string> expected;  // the operations until the first fall
    int gain;                            // -1: not checked
};

// One probe server serves the whole suite. The cases can share it because each sends its own rows
// and seed, so none builds on a board that another left.
class OnlineRulesMoves : public ::testing::TestWithParam<MoveCase> {
protected:
    static void SetUpTestSuite() { server = new OnlineRulesTest::ProbeServer(); }
    static void TearDownTestSuite() {
        // Runs after the suite's last case. Clearing the pointer as well keeps a repeated run from
        // meeting a deleted server before the set-up makes the next one.
        delete server;
        server = nullptr;
    }
    static OnlineRulesTest::ProbeServer* server;
};
OnlineRulesTest::ProbeServer* OnlineRulesMoves::server = nullptr;

TEST_P(OnlineRulesMoves, MakesTheEnginesOperations) {
    const auto& p = GetParam();
    // The seed fixes the blocks drawn to refill the board. The expected list stops before them,
    // but the gain and the score compared below cover the whole turn, later waves included.
    const auto got = server->Call("online_rules_probe_play", {{"rows", p.rows}, {"seed", 7}, {"moves", {p.move}}});
    // There are two ok flags: this one is for the request, the one below for the single move in
    // it. A missing flag reads as false, so an answer without it fails here.
    ASSERT_TRUE(got.value("ok", false)) << got.dump();
    const auto& turn = got["turns"][0];
    ASSERT_TRUE(turn.value("ok", false)) << turn.dump();
    // Comparing the whole list checks the order too, and that no other operation slips in before
    // the fall.
    EXPECT_EQ(UntilFall(turn["operations"]), p.expected) << turn["operations"].dump();
    if (p.gain >= 0) {
        EXPECT_EQ(turn["gain"], p.gain);
    }
    // The gain is the client's estimate of the operations, so its steps need no correction.
    EXPECT_EQ(server->Call("online_rules_probe_score", {{"operations", turn["operations"]}})["score"], turn["gain"]);
}

// The last string of rows is y 0. In LShape the R at (0,3) trades places with the C at (0,2):
// column 0 then has R at y 0, 1 and 2, row 2 has R at x 0, 1 and 2, five cells in all with (0,2)
// shared. In TwoBoosters the V lands on (0,0) and removes its column of three, so the H at (1,0)
// finds only two cells left in its row, hence removed2.
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineRulesMoves,
    ::testing::Values(
        // (2,1) R down into the bottom row: three reds.
        MoveCase{"LineOfThree", {"GYP", "CPR", "RRC"}, Move(2, 1, 2, 0), {"swap", "clear c0 n3 size3"}, -1},
        // Four in a row make the booster that clears across it, on the swapped cell.
        MoveCase{"LineOfFour",
                 {"GYPC", "CPRY", "RRCR"},
                 Move(2, 1, 2, 0),
                 {"swap", "clear c0 n4 size4", "booster_create c0 vertical @2,0"},
                 -1},
        MoveCase{"ColumnOfFour",
                 {"RG", "RY", "CR", "RP"},
                 Move(1, 1, 0, 1),
                 {"swap", "clear c0 n4 size4", "booster_create c0 horizontal @0,1"},
                 -1},
        // A column and a row through one corner: a cross where they meet.
        MoveCase{"LShape",
                 {"RGC", "CRR", "RGY", "RYG"},
                 Move(0, 3, 0, 2),
                 {"swap", "clear c0 n5 size5", "booster_create c0 cross @0,2"},
                 -1},
        MoveCase{"Square",
                 {"GYP", "RCR", "RRG"},
                 Move(2, 1, 1, 1),
                 {"swap", "clear c0 n4 size4", "booster_create c0 square @1,1"},
                 -1},
        // A square with a fifth cell beside it in a row.
        MoveCase{"SquareAndOneMore",
                 {"GRP", "RCR", "RRG"},
                 Move(1, 2, 1, 1),
                 {"swap", "clear c0 n5 size5", "booster_create c0 bomb @1,1"},
                 -1},
        MoveCase{"LineOfFive",
                 {"GYPCG", "CPRYO", "RRCRR"},
                 Move(2, 1, 2, 0),
                 {"swap", "clear c0 n5 size5", "booster_create c0 rainbow @2,0"},
                 -1},
        // A horizontal booster swapped with a block goes off along its row.
        MoveCase{"BoosterWithABlock",
                 {"GYP", "CPR", "HGC"},
                 Move(0, 0, 0, 1),
                 {"swap", "booster_activate c0 horizontal @0,1 removed3"},
                 -1},
        // Two boosters swapped: the combo (the moved one first) at the target cell, then each goes off,
        // lowest column first.
        MoveCase{"TwoBoosters",
                 {"GYP", "CPR", "HVC"},
                 Move(0, 0, 1, 0),
                 {"swap", "booster_combo horizontal+vertical @1,0", "booster_activate c0 vertical @0,0 removed3",
                  "booster_activate c0 horizontal @1,0 removed2"},
                 -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The swap brings the R of (1,2) to (0,2), on top of the reds at (0,0) and (0,1). Once those three
// are gone the G at (0,3) drops three cells to (0,0), next to the greens at (1,0) and (2,0), which
// makes the second wave without any drawn block.
TEST(OnlineRulesTurn, ACascadeRaisesTheCascadeAndMultipliesTheScore) {
    OnlineRulesTest::ProbeServer server;
    // The column of reds goes; the green above it falls beside two greens.
    const std::vector<std::string> rows{"POR", "GYC", "CRP", "RCY", "RGG"};
    const auto got = server.Call("online_rules_probe_play", {{"rows", rows}, {"seed", 3}, {"moves", {Move(1, 2, 0, 2)}}});
    const auto& turn = got["turns"][0];
    ASSERT_TRUE(turn.value("ok", false)) << got.dump();
    int firstCascade1 = -1, clears0 = 0;
    const auto& ops = turn["operations"];
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (ops[i]["op"] == "clear" && ops[i]["cascade"] == 0) ++clears0;
        // Keeps the index of the first clear in cascade 1 and ignores later ones; -1 means there
        // was none, and the assertion below stops the test before it could be used as an index.
        if (ops[i]["op"] == "clear" && ops[i]["cascade"] == 1 && firstCascade1 < 0) firstCascade1 = static_cast<int>(i);
    }
    EXPECT_EQ(clears0, 1);
    ASSERT_GE(firstCascade1, 0) << ops.dump();
    // Json arrays compare element by element, so the cells must also come in this order, from left
    // to right.
    EXPECT_EQ(ops[firstCascade1]["cells"], json::parse("[[0,0],[1,0],[2,0]]"));
    // 30 for the first wave, 3 × 10 × 2 for the second, more for any later one.
    EXPECT_GE(turn["gain"].get<int>(), 90);
    EXPECT_EQ(server.Call("online_rules_probe_score", {{"operations", ops}})["score"], turn["gain"]);
}

// Both moves name the same two cells. The first makes RRR in the bottom row; the columns then
// drop, leaving G G C at y 0 with a G at (2,1), so the same swap makes GGG there. Each clear takes
// one layer from the glass at (0,0).
TEST(OnlineRulesTurn, GlassOfTwoLayersIsDamagedThenDestroyed) {
    OnlineRulesTest::ProbeServer server;
    const std::vector<std::string> rows{"POC", "OPY", "CYG", "GGR", "RRC"};
    // A glass entry is x, y and layers. The two moves go in one call because the second has to
    // play on the board the first one left.
    const auto got = server.Call("online_rules_probe_play", {{"rows", rows},
                                                             {"seed", 5},
                                                             {"glass", {{0, 0, 2}}},
                                                             {"moves", {Move(2, 0, 2, 1), Move(2, 0, 2, 1)}}});
    ASSERT_TRUE(got.value("ok", false)) << got.dump();
    // Looks through the whole turn rather than up to the first fall, so a second hit in a later
    // wave would show up as an extra entry.
    auto glassOps = [](const json& ops) {
        std::vector<std::string> out;
        for (const auto& op : ops)
            if (op["op"] == "obstacle_damage" || op["op"] == "obstacle_destroy") out.push_back(Summary(op));
        return out;
    };
    ASSERT_TRUE(got["turns"][0].value("ok", false)) << got["turns"][0].dump();
    ASSERT_TRUE(got["turns"][1].value("ok", false)) << got["turns"][1].dump();
    // The id keeps the number of layers the glass began with, while health tells what is left.
    // That is why the second turn still destroys a "glass2" although one layer remained.
    EXPECT_EQ(glassOps(got["turns"][0]["operations"]), std::vector<std::string>{"obstacle_damage c0 @0,0 glass2 health1"});
    EXPECT_EQ(glassOps(got["turns"][1]["operations"]), std::vector<std::string>{"obstacle_destroy c0 @0,0 glass2"});
    EXPECT_TRUE(got["glass"].empty()) << got["glass"].dump();
}

// The move is raw json rather than four numbers, so that a case can send shapes that Move() cannot
// build.
struct RefusalCase {
    const char* name;
    json move;
    const char* reason;
};

class OnlineRulesRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Rows with a hole, an empty cell and no match for most swaps.
const std::vector<std::string> kRefusalRows{"GYP#", "CPR.", "RGCY"};

// The same rows and seed are laid twice, once only to be read and once to be played on, so the two
// boards can differ only by what the refused move did.
TEST_P(OnlineRulesRefusals, RefusesWithItsReasonAndChangesNothing) {
    const auto& p = GetParam();
    OnlineRulesTest::ProbeServer server;
    const auto before = server.Call("online_rules_probe_board", {{"rows", kRefusalRows}, {"seed", 1}});
    const auto got = server.Call("online_rules_probe_play", {{"rows", kRefusalRows}, {"seed", 1}, {"moves", {p.move}}});
    // A refused move does not make the request fail: the outer ok stays true and the refusal
    // stands in the turn.
    ASSERT_TRUE(got.value("ok", false)) << got.dump();
    const auto& turn = got["turns"][0];
    // The default is true here, the reverse of the accepting tests, so a turn without the flag
    // fails instead of passing for a refusal.
    EXPECT_FALSE(turn.value("ok", true)) << turn.dump();
    EXPECT_EQ(turn.value("reason", ""), p.reason);
    EXPECT_EQ(got["board"], before["board"]);
}

// In these rows (3,2) is the hole and (3,1) the empty cell. NoMatch trades G and Y in the top row,
// giving Y G P with nothing lined up. The malformed moves must get an ordinary refusal: 1e300, for
// one, has no defined conversion to int in C++, so it has to be turned down before it serves as a
// coordinate.
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineRulesRefusals,
    ::testing::Values(RefusalCase{"NoMatch", Move(0, 2, 1, 2), "no_match"},
                      RefusalCase{"Diagonal", Move(0, 0, 1, 1), "not_adjacent"},
                      RefusalCase{"TwoApart", Move(0, 0, 2, 0), "not_adjacent"},
                      RefusalCase{"IntoAHole", Move(2, 2, 3, 2), "not_playable"},
                      RefusalCase{"OutOfTheBoard", Move(0, 0, -1, 0), "not_playable"},
                      RefusalCase{"AboveTheBoard", Move(0, 2, 0, 3), "not_playable"},
                      RefusalCase{"IntoAnEmptyCell", Move(2, 1, 3, 1), "empty_cell"},
                      RefusalCase{"TapOnABlock", {{"tap", {0, 0}}}, "not_activatable"},
                      RefusalCase{"TapOnAnEmptyCell", {{"tap", {3, 1}}}, "empty_cell"},
                      RefusalCase{"Fractional", {{"from", {0.5, 0}}, {"to", {1, 0}}}, "not_playable"},
                      RefusalCase{"Strings", {{"from", {"0", "0"}}, {"to", {1, 0}}}, "not_playable"},
                      RefusalCase{"Huge", {{"from", {1e300, 0}}, {"to", {1, 0}}}, "not_playable"},
                      RefusalCase{"Missing", {{"to", {1, 0}}}, "not_playable"},
                      RefusalCase{"NotAnObject", json(7), "not_playable"},
                      RefusalCase{"TapMissing", {{"tap", json::object()}}, "not_playable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnlineRulesTurn, ABoardWithoutAMoveIsReshuffledIntoOneWithAMoveAndNoMatch) {
    OnlineRulesTest::ProbeServer server;
    const std::vector<std::string> rows{"RCGY", "GYRC", "RCGY", "GYRC"};
    const auto before = server.Call("online_rules_probe_board", {{"rows", rows}, {"seed", 4}});
    // The case means nothing on a board that still has a move, so this is asserted before the
    // reshuffle is asked for.
    ASSERT_FALSE(before["hasMove"].get<bool>());
    const auto got = server.Call("online_rules_probe_play", {{"rows", rows}, {"seed", 4}, {"reshuffle", true}});
    // The reshuffle is reported in the turns list although no move was sent, as an event with a
    // type and its own operations.
    const auto& event = got["turns"][0];
    EXPECT_EQ(event["type"], "board_reshuffled");
    ASSERT_FALSE(event["operations"].empty());
    EXPECT_EQ(event["operations"][0]["op"], "reshuffle");
    // The new layout travels as a list of swaps; an empty one would leave the board as it was.
    EXPECT_FALSE(event["operations"][0]["swaps"].empty());
    EXPECT_TRUE(event["hasMove"].get<bool>());
    // No three in a line and no square left standing.
    std::map<std::pair<int, int>, int> kinds;
    // A cell that has no block type is stored as 0, which the k > 0 tests below leave out of the
    // matches.
    for (const auto& c : got["board"]["cells"]) kinds[{c["x"].get<int>(), c["y"].get<int>()}] = c.value("blockTypeId", 0);
    // Cells off the board give -1, which never equals a positive type, so the loops may look past
    // the edges. The count comes first because operator[] on a map would insert the missing key.
    auto at = [&](int x, int y) { return kinds.count({x, y}) ? kinds[{x, y}] : -1; };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            const int k = at(x, y);
            // A run is found from its leftmost or lowest cell and a square from its lower left
            // corner, so looking right and up from every cell covers the board.
            EXPECT_FALSE(k > 0 && at(x + 1, y) == k && at(x + 2, y) == k) << x << "," << y;
            EXPECT_FALSE(k > 0 && at(x, y + 1) == k && at(x, y + 2) == k) << x << "," << y;
            EXPECT_FALSE(k > 0 && at(x + 1, y) == k && at(x, y + 1) == k && at(x + 1, y + 1) == k) << x << "," << y;
        }
}

// A matched cell is worth 10 times the cascade plus one, and a cell removed by a booster 20 times
// that. Four cells in cascade 0 give 40 and 10 for the size of the match; five in cascade 1 give
// 100 and 60 for the size; five booster cells in cascade 2 give 5 × 20 × 3 = 300.
TEST(OnlineRulesScore, TheEstimateCountsCellsCascadesAndMatchBonuses) {
    OnlineRulesTest::ProbeServer server;
    struct Row {
        const char* operations;
        int score;
    };
    const Row rows[] = {
        {R"([{"op":"clear","cells":[[0,0],[1,0],[2,0]],"cascade":0,"matchSize":3}])", 30},
        {R"([{"op":"clear","cells":[[0,0],[1,0],[2,0],[3,0]],"cascade":0,"matchSize":4}])", 50},
        {R"([{"op":"clear","cells":[[0,0],[1,0],[2,0],[3,0],[4,0]],"cascade":1,"matchSize":5}])", 160},
        {R"([{"op":"clear","cells":[[0,0],[1,0],[2,0]],"cascade":0,"matchSize":3},
             {"op":"clear","cells":[[0,1],[1,1],[2,1]],"cascade":1,"matchSize":3}])", 90},
        {R"([{"op":"booster_activate","removedCells":[[0,0],[1,0],[2,0],[3,0],[4,0]],"cascade":2}])", 300},
        // Cells a booster removed count once in their cascade; the clear adds nothing.
        {R"([{"op":"booster_activate","removedCells":[[0,0],[1,0],[2,0]],"cascade":0},
             {"op":"clear","cells":[[0,0],[1,0],[2,0]],"cascade":0,"matchSize":3}])", 60},
        {R"([{"op":"fall","moves":[]},{"op":"spawn","blocks":[]}])", 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(server.Call("online_rules_probe_score", {{"operations", json::parse(r.operations)}})["score"], r.score)
            << r.operations;
}

TEST(OnlineRulesLevelsOnTheWire, SnapshotsAndLevelConfigurationsReadAsTheClientReadsThem) {
    OnlineRulesTest::ProbeServer server;
    const auto levels = OnlineRulesTest::ServerLevelsText();
    for (const char* id : {"online_basic", "online_mask", "online_glass"}) {
        const auto board = server.Call("online_rules_probe_board", {{"level", id}, {"seed", 9}});
        ASSERT_TRUE(board.value("ok", false)) << board.dump();
        const auto dto = OnlineMatch3Protocol::BoardSnapshotDto::FromJson(board["board"]);
        // The parsed snapshot must hold as many cells as the json did, so none is dropped on the
        // way into the client's type.
        ASSERT_EQ(dto.cells.size(), board["board"]["cells"].size());
        for (const auto& c : dto.cells) {
            ASSERT_TRUE(c.blockTypeId.has_value()) << id;
            EXPECT_TRUE(*c.blockTypeId >= 1 && *c.blockTypeId <= 6);
        }
        const auto config = server.Call("online_rules_probe_level_config", {{"level", id}})["levelConfig"];
        EXPECT_EQ(config.value("id", ""), id);
        EXPECT_EQ(config["width"], dto.width);
        EXPECT_EQ(config["height"], dto.height);
        ASSERT_TRUE(config["playableMask"].is_array());
        // The mask is a list of columns: its outer size is the width and each inner one the
        // height, so a cell is read as mask[x][y].
        ASSERT_EQ(config["playableMask"].size(), static_cast<std::size_t>(dto.width));
        int playable = 0;
        for (const auto& column : config["playableMask"]) {
            ASSERT_EQ(column.size(), static_cast<std::size_t>(dto.height));
            // get<bool>() throws on anything but a json boolean, so a mask written with 0 and 1
            // would fail here.
            for (const auto& p : column) playable += p.get<bool>();
        }
        // Every playable cell is filled on a new board.
        EXPECT_EQ(static_cast<std::size_t>(playable), dto.cells.size()) << id;
        EXPECT_EQ(config["blockTypeCount"], 6);
        EXPECT_EQ(config["turnsPerPlayer"], 15);
        EXPECT_EQ(config["targetScore"], 1500);
        EXPECT_TRUE(config["boardOffset"].is_object());
    }
    EXPECT_EQ(server.Call("online_rules_probe_level_config", {{"level", "nope"}}).value("reason", ""), "unknown_level");
}

// CallText takes the payload as text, which lets a case send something that is not json at all.
// The bad_rows cases cover a string in place of the list, no rows, uneven rows, numbers for rows
// and a row that is too long; the first bad_glass case puts x 5 on a board two cells wide.
TEST(OnlineRulesProbe, BadRequestsAreRefusedWithTheirReason) {
    OnlineRulesTest::ProbeServer server;
    struct Row {
        const char* rpc;
        std::string payload;
        const char* reason;
    };
    const Row rows[] = {
        {"online_rules_probe_play", "not json", "bad_request"},
        {"online_rules_probe_play", "[1,2]", "unknown_level"},  // an array names no rows and no level
        {"online_rules_probe_board", R"({"rows":"RGB"})", "bad_rows"},
        {"online_rules_probe_board", R"({"rows":[]})", "bad_rows"},
        {"online_rules_probe_board", R"({"rows":["RG","R"]})", "bad_rows"},
        {"online_rules_probe_board", R"({"rows":[1,2]})", "bad_rows"},
        {"online_rules_probe_board", R"({"rows":["RRRRRRRRRRRRRRRRR"]})", "bad_rows"},
        {"online_rules_probe_board", R"({"rows":["RG"],"glass":[[5,0,1]]})", "bad_glass"},
        {"online_rules_probe_board", R"({"rows":["RG"],"glass":[["0",0,1]]})", "bad_glass"},
        {"online_rules_probe_board", R"({"rows":["RG"],"glass":7})", "bad_glass"},
        {"online_rules_probe_board", R"({"level":"nope"})", "unknown_level"},
        {"online_rules_probe_board", R"({"level":7})", "unknown_level"},
        {"online_rules_probe_board", R"({"level":"order"})", "unknown_level"},
        {"online_rules_probe_best_move", "", "bad_request"},
    };
    for (const auto& r : rows) {
        const auto got = server.CallText(r.rpc, r.payload);
        EXPECT_FALSE(got.value("ok", true)) << r.rpc << " " << r.payload << ": " << got.dump();
        EXPECT_EQ(got.value("reason", ""), r.reason) << r.rpc << " " << r.payload << ": " << got.dump();
    }
    // 501 moves are over the limit. The reason is read from the top of the answer, not from a
    // turn, as the request is refused as a whole.
    json many = json::array();
    for (int i = 0; i < 501; ++i) many.push_back(Move(0, 0, 1, 0));
    EXPECT_EQ(server.Call("online_rules_probe_play", {{"level", "online_basic"}, {"moves", many}}).value("reason", ""),
              "too_many_moves");
}

struct TapCase {
    const char* name;
    std::vector<std::string> rows;
    // Entries of x, y and layers; an empty array lays no glass.
    json glass;
    std::vector<std::string> expected;  // the operations until the first fall
};

class OnlineRulesTaps : public ::testing::TestWithParam<TapCase> {};

// The tap is fixed at (0,0), so a case must put its booster first in its last row.
TEST_P(OnlineRulesTaps, ATappedBoosterGoesOff) {
    const auto& p = GetParam();
    OnlineRulesTest::ProbeServer server;
    const auto got = server.Call("online_rules_probe_play",
                                 {{"rows", p.rows}, {"seed", 2}, {"glass", p.glass}, {"moves", {{{"tap", {0, 0}}}}}});
    const auto& turn = got["turns"][0];
    ASSERT_TRUE(turn.value("ok", false)) << got.dump();
    EXPECT_EQ(UntilFall(turn["operations"]), p.expected) << turn["operations"].dump();
}

// The counts can be followed on the rows. The rainbow takes the greens at (0,2), (2,2), (1,1) and
// (1,0) and itself, five cells. The bomb in the corner reaches (1,0), (2,0), (0,1), (0,2) and
// (1,1), which makes six with its own; the rest of its reach lies off the board.
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineRulesTaps,
    ::testing::Values(
        TapCase{"Horizontal", {"GYP", "CPR", "HGC"}, json::array(), {"booster_activate c0 horizontal @0,0 removed3"}},
        // A square flies to the first glass not hit yet and breaks it.
        TapCase{"SquareToGlass",
                {"GYP", "CPR", "SGC"},
                {{2, 2, 1}},
                {"booster_activate c0 square @0,0 removed2", "obstacle_destroy c0 @2,2 glass1"}},
        // A rainbow with no colour of its own takes the commonest: the four greens.
        TapCase{"Rainbow", {"GYG", "CGR", "WGC"}, json::array(), {"booster_activate c0 rainbow @0,0 removed5"}},
        // Two cells each way along the row and the column, and the corners beside it.
        TapCase{"Bomb", {"GYPC", "CPRY", "BGCP"}, json::array(), {"booster_activate c0 bomb @0,0 removed6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows, seed and move are those of the cascade test above, where a second wave is known to follow,
// so the limit of 1 is what stops this turn.
TEST(OnlineRulesTurn, TheCascadeLimitEndsATurnWithAWarning) {
    OnlineRulesTest::ProbeServer server;
    const std::vector<std::string> rows{"POR", "GYC", "CRP", "RCY", "RGG"};
    const auto got = server.Call("online_rules_probe_play",
                                 {{"rows", rows}, {"seed", 3}, {"cascadeLimit", 1}, {"moves", {Move(1, 2, 0, 2)}}});
    const auto& turn = got["turns"][0];
    ASSERT_TRUE(turn.value("ok", false)) << got.dump();
    EXPECT_EQ(turn.value("warning", ""), "the turn stopped after 1 cascades");
    // An operation without a cascade, such as the swap, counts as 0 here; what must not appear is
    // one from the second wave.
    for (const auto& op : turn["operations"]) EXPECT_EQ(op.value("cascade", 0), 0) << op.dump();
    // The board stays as the turn left it: the greens that fell still stand in a row.
    int greens = 0;
    for (const auto& c : got["board"]["cells"])
        if (c["y"] == 0 && c.value("blockTypeId", 0) == 3) ++greens;
    EXPECT_EQ(greens, 3);
}

}  // namespace
}  // namespace Quillmoor::Online
