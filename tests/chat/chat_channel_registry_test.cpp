// The joined-channel registry: what a blank target, a re-registration, letter case and a
// snapshot taken earlier each leave.
#include <gtest/gtest.h>

#include "chat/infrastructure/chat_channel_registry.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace Infrastructure;

TEST(ChatChannelRegistry, ABlankTargetIsFoundByChannelIdOnly) {
    ChatChannelRegistry registry;
    // Spaces and the empty string both count as blank targets. The two channels are still recorded
    // under their ids, hence the snapshot of 2, but neither kind's lookup by target finds them.
    registry.Register("4.a.b.", "  ", ChatChannelKind::Direct);
    registry.Register("3.g..", "", ChatChannelKind::Group);
    JoinedChatChannel found;
    EXPECT_TRUE(registry.TryGetByChannelId("4.a.b.", found));
    EXPECT_EQ(registry.GetJoinedSnapshot().size(), 2u);
    std::string id;
    EXPECT_FALSE(registry.TryGetDirectChannel("  ", id));
    EXPECT_FALSE(registry.TryGetGroupChannel("", id));
}

TEST(ChatChannelRegistry, RegisteringAgainKeepsOneEntryWithTheNewTargetAndKind) {
    ChatChannelRegistry registry;
    registry.Register("chan", "peer", ChatChannelKind::Direct);
    // The channel id is the key: the same id with another target and kind replaces the entry
    // instead of adding a second.
    registry.Register("chan", "group", ChatChannelKind::Group);
    auto snapshot = registry.GetJoinedSnapshot();
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0].TargetId, "group");
    EXPECT_EQ(snapshot[0].Kind, ChatChannelKind::Group);
    std::string id;
    EXPECT_TRUE(registry.TryGetGroupChannel("group", id));
    EXPECT_EQ(id, "chan");
    // id already holds "chan" from the lookup above, so only the return value is checked here.
    EXPECT_TRUE(registry.TryGetDirectChannel("peer", id));  // the older reverse entry stays
}

TEST(ChatChannelRegistry, BlankIdsRegisterNothingAndLetterCaseMakesTwoChannels) {
    ChatChannelRegistry registry;
    // A blank channel id, tab and newline included, drops the whole registration: the usable
    // target "peer" gets no reverse entry either.
    for (const char* blank : {"", " ", "\t\n"}) registry.Register(blank, "peer", ChatChannelKind::Direct);
    EXPECT_TRUE(registry.JoinedChannels().empty());
    std::string id;
    EXPECT_FALSE(registry.TryGetDirectChannel("peer", id));
    // Blank targets keep the reverse lookup out of this, so the count of 2 rests on the ids alone.
    registry.Register("2...Room", "", ChatChannelKind::Group);
    registry.Register("2...room", "", ChatChannelKind::Group);
    EXPECT_EQ(registry.JoinedChannels().size(), 2u);
}

TEST(ChatChannelRegistry, ASnapshotDoesNotSeeLaterRegistrationsButTheLiveViewDoes) {
    ChatChannelRegistry registry;
    registry.Register("one", "p1", ChatChannelKind::Direct);
    // Bound by reference to follow the registry, while the snapshot is a separate copy: after
    // "two" is registered they hold 2 and 1.
    const auto& live = registry.JoinedChannels();
    auto snapshot = registry.GetJoinedSnapshot();
    registry.Register("two", "p2", ChatChannelKind::Direct);
    EXPECT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(live.size(), 2u);
    // Clear has to empty both directions: the joined entries, seen through the reference taken
    // earlier, and the lookup from "p1".
    registry.Clear();
    EXPECT_TRUE(live.empty());
    std::string id;
    EXPECT_FALSE(registry.TryGetDirectChannel("p1", id));
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
