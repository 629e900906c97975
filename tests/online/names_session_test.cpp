// The session fills the mirror's player labels from the names maps on every snapshot: the bots of
// the player order get their deterministic names, a raw id label is not shown, and the names the
// matchmaking screens handed in win.
#include "online/names/online_match3_bot_name_catalog.h"
#include "support/online/online_test_support.h"

namespace {

using namespace Quillmoor::Online;
using namespace Quillmoor::Online::Testing;

class NamesSession : public OnlineSessionFixture {};

TEST_F(NamesSession, SnapshotsCarryTheMergedNames) {
    auto catalog = std::make_shared<OnlineMatch3BotNameCatalog>();
    catalog->names = {"Aria", "Bahar", "Cyrus"};
    Join("match-7");
    controller->Names().SetCatalog(catalog);
    controller->Names().SetLocalNameSource([] { return std::optional<std::string>("Shirin"); });
    PlayerMap<std::string> pending;
    pending["rival"] = "Nima";
    controller->SetPendingDisplayNames(pending);

    Json sync = Snapshot(1);
    sync["playerOrder"] = Json::array({"me", "rival", "__bot_9"});
    sync["playerLabels"] = {{"me", "0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f"}, {"rival", "Dara"}, {"__bot_9", "Bot 1"}};
    Send(sync);
    const auto& labels = controller->State().PlayerLabels;
    EXPECT_EQ(labels.find("me")->second, "Shirin");
    EXPECT_EQ(labels.find("rival")->second, "Nima");
    EXPECT_EQ(labels.find("__bot_9")->second, catalog->PickDeterministicProfile("match-7", "bot_slot_0").DisplayName);
    EXPECT_EQ(controller->MatchDisplayNames(), labels);
}

}  // namespace
