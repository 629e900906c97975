// The match message format: commands byte for byte, their ids, the event parser and the shared
// decision rules.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "online/online_match3_command_sender.h"
#include "online/online_match3_protocol.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online {
namespace {

using P = OnlineMatch3Protocol;
using Policy = OnlineMatch3ProtocolPolicy;

// The sender numbers its ids in call order, so the order of these calls is part of the
// expectation: tap takes ...0001, swap ...0002, the state request ...0003 and the forfeit ...0004.
TEST(OnlineProtocol, CommandsAreWrittenByteForByte) {
    OnlineMatch3CommandSender sender(Testing::SequenceIds());
    // The acknowledgement is static and builds its id from its two arguments, version 12 and turn
    // 7. It draws nothing from the id sequence, which is why the tap after it still gets number
    // one.
    EXPECT_EQ(OnlineMatch3CommandSender::CreatePresentationAck(12, 7).Serialize(),
              R"({"commandId":"ack-12-7","type":"presentation_ack","fromX":0,"fromY":0,"toX":0,"toY":0,)"
              R"("expectedStateVersion":12,"expectedTurnNumber":7})");
    // A tap has no target cell, yet toX and toY are written as 0. The last two arguments are the
    // expected version and turn, in that order.
    EXPECT_EQ(sender.CreateTap(2, 5, 9, 3).Serialize(),
              R"({"commandId":"00000000-0000-4000-8000-000000000001","type":"tap","fromX":2,"fromY":5,)"
              R"("toX":0,"toY":0,"expectedStateVersion":9,"expectedTurnNumber":3})");
    EXPECT_EQ(sender.CreateSwap(1, 2, 1, 3, 4, 2).Serialize(),
              R"({"commandId":"00000000-0000-4000-8000-000000000002","type":"swap","fromX":1,"fromY":2,)"
              R"("toX":1,"toY":3,"expectedStateVersion":4,"expectedTurnNumber":2})");
    EXPECT_EQ(sender.CreateRequestState().Serialize(),
              R"({"commandId":"00000000-0000-4000-8000-000000000003","type":"request_state","fromX":0,"fromY":0,)"
              R"("toX":0,"toY":0,"expectedStateVersion":0,"expectedTurnNumber":0})");
    EXPECT_EQ(sender.CreateForfeit().Serialize(),
              R"({"commandId":"00000000-0000-4000-8000-000000000004","type":"forfeit","fromX":0,"fromY":0,)"
              R"("toX":0,"toY":0,"expectedStateVersion":0,"expectedTurnNumber":0})");
}

TEST(OnlineProtocol, AcknowledgementsOfOneTurnShareAnIdWhileOtherCommandsNeverRepeatOne) {
    EXPECT_EQ(OnlineMatch3CommandSender::CreatePresentationAck(3, 2).commandId,
              OnlineMatch3CommandSender::CreatePresentationAck(3, 2).commandId);
    // Only the turn number differs here, so the version alone is not enough to form the id.
    EXPECT_NE(OnlineMatch3CommandSender::CreatePresentationAck(3, 2).commandId,
              OnlineMatch3CommandSender::CreatePresentationAck(3, 3).commandId);

    // The game's own id source: random lower-case GUIDs.
    const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    OnlineMatch3CommandSender sender;
    std::set<std::string> ids;
    // 250 rounds of four commands make 1000 ids from one sender, collected in one set across the
    // command kinds.
    for (int i = 0; i < 250; ++i) {
        for (const auto& c : {sender.CreateSwap(0, 0, 1, 0, 1, 1), sender.CreateTap(0, 0, 1, 1),
                              sender.CreateRequestState(), sender.CreateForfeit()}) {
            EXPECT_TRUE(std::regex_match(c.commandId, guid)) << c.commandId;
            // insert reports false in second when the id is already in the set, which is how a
            // repeat shows.
            EXPECT_TRUE(ids.insert(c.commandId).second) << "repeated " << c.commandId;
        }
    }
}

TEST(OnlineProtocol, TheParserGivesOutObjectsOnly) {
    struct Row {
        std::string text;
        bool ok;
        // Whether a payload is left after the call. It is separate from ok: an object whose type
        // is empty, a number or missing is still handed out although the parser returns false.
        bool payload;
        std::string type;
    };
    // Balanced brackets one level over the limit. The row that uses them wraps them in an object,
    // so the text is well formed and only its depth can get it refused.
    const std::string deep = std::string(P::MaxEventDepth + 1, '[') + std::string(P::MaxEventDepth + 1, ']');
    // The padding alone is as long as the limit, so the text around it pushes the message over. It
    // is valid JSON with a good type, which leaves size as the only reason to refuse it.
    const std::string tooLong = R"({"type":"state_sync","pad":")" + std::string(P::MaxMessageBytes, 'x') + R"("})";
    const std::vector<Row> rows{
        {"", false, false, ""},
        {"not json", false, false, ""},
        {"[1,2]", false, false, ""},
        {"\"state_sync\"", false, false, ""},
        {R"({"type":"state_sync","stateVersion":3})", true, true, "state_sync"},
        {R"({"type":""})", false, true, ""},
        {R"({"type":7})", false, true, ""},
        {R"({"stateVersion":1})", false, true, ""},
        {R"({"type":"x")", false, false, ""},
        {"{\"type\":\"a\",\"v\":" + deep + "}", false, false, ""},
        {tooLong, false, false, ""},
    };
    for (const auto& row : rows) {
        // Both outputs start with leftovers, an empty object and "stale", so a refusal has to
        // reset them and not merely leave them alone.
        std::optional<Json> payload = Json::object();
        std::string type = "stale";
        EXPECT_EQ(P::TryParseServerEvent(row.text, payload, type), row.ok) << row.text.substr(0, 60);
        EXPECT_EQ(payload.has_value(), row.payload) << row.text.substr(0, 60);
        EXPECT_EQ(type, row.type) << row.text.substr(0, 60);
    }
}

TEST(OnlineProtocol, ASnapshotCellWithoutABlockTypeIsEmpty) {
    const auto board = P::BoardSnapshotDto::FromJson(Json::parse(
        R"({"width":8,"height":9,"cells":[{"x":1,"y":2,"blockTypeId":null,"boosterType":"Bomb"},
            {"x":3,"y":4,"blockTypeId":2,"jumboCount":null},"junk",{"x":"5","blockTypeId":1.5}]})"));
    EXPECT_EQ(board.width, 8);
    EXPECT_EQ(board.height, 9);
    // Four entries went in and three come out: "junk" is not an object and is dropped, while the
    // malformed object after it is kept.
    ASSERT_EQ(board.cells.size(), 3u);
    EXPECT_FALSE(board.cells[0].blockTypeId);
    EXPECT_EQ(board.cells[0].boosterType, "Bomb");
    EXPECT_EQ(board.cells[1].blockTypeId, 2);
    EXPECT_FALSE(board.cells[1].jumboCount);
    // A string "5" is not read as a number, so x falls back to 0. In the same way 1.5 is no
    // integer and leaves the cell without a block type.
    EXPECT_EQ(board.cells[2].x, 0);
    EXPECT_FALSE(board.cells[2].blockTypeId);
}

TEST(OnlineProtocol, ThePolicyRules) {
    struct Deliver {
        const char *accepted, *message;
        bool expected;
    };
    // The ids must be equal, case included, and an empty accepted id matches nothing, not even an
    // empty message id.
    for (const auto& r : std::vector<Deliver>{
             {"", "", false}, {"", "m", false}, {"m", "m", true}, {"m", "M", false}, {"m", "n", false}})
        EXPECT_EQ(Policy::ShouldDeliverMatchMessage(r.accepted, r.message), r.expected) << r.accepted << "/" << r.message;

    struct Replay {
        std::int32_t generation, animation, completed;
        bool expected;
    };
    // The generation must equal the animation's and differ from the completed one. The last row
    // shows that this is inequality and not order: 0 against a completed 1 still completes.
    for (const auto& r : std::vector<Replay>{{1, 1, 0, true}, {1, 2, 0, false}, {2, 2, 2, false}, {0, 0, 1, true}})
        EXPECT_EQ(Policy::ShouldCompleteReplay(r.generation, r.animation, r.completed), r.expected)
            << r.generation << " " << r.animation << " " << r.completed;

    struct Clear {
        const char* pending;
        std::int32_t pendingVersion, incoming;
        bool expected;
    };
    // The incoming version must be strictly above the one the command was sent at: 3 is cleared by
    // 4, but 4 is not. With an empty id there is nothing to clear.
    for (const auto& r : std::vector<Clear>{{"c", 3, 4, true}, {"c", 4, 4, false}, {"c", 5, 4, false}, {"", 3, 4, false}})
        EXPECT_EQ(Policy::ShouldClearPendingCommand(r.pending, r.pendingVersion, r.incoming), r.expected)
            << r.pending << " " << r.pendingVersion << " " << r.incoming;

    struct Swap {
        std::int32_t live, callback;
        bool tracking, expected;
    };
    // Equal numbers are not enough: 0 and -1 match themselves and are still refused, so the number
    // must be positive and tracking must be on.
    for (const auto& r : std::vector<Swap>{
             {2, 2, true, true}, {0, 0, true, false}, {2, 2, false, false}, {3, 2, true, false}, {-1, -1, true, false}})
        EXPECT_EQ(Policy::ShouldApplyOptimisticSwapCompletion(r.live, r.callback, r.tracking), r.expected)
            << r.live << " " << r.callback << " " << r.tracking;
}

}  // namespace
}  // namespace Quillmoor::Online
