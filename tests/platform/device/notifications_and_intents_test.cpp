// Local notifications on their one channel, the intent launcher's forms and the device log sink.
#include "platform/device/device_intents.h"
#include "platform/device/device_log.h"
#include "platform/device/local_notifications.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Notifications {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;

class NotificationManagerTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationManager::Use(platform); }
    void TearDown() override { Quillmoor::Testing::ResetAllStatics(); }
    std::shared_ptr<RecordingLocalNotifications> platform = std::make_shared<RecordingLocalNotifications>();
};

TEST_F(NotificationManagerTest, TheChannelIsRegisteredOnTheRunsFirstScheduleOnly) {
    const DateTime at(2025, 3, 1, 9, 0, 0, DateTimeKind::Local);
    EXPECT_TRUE(platform->channels.empty());
    const auto a = NotificationManager::ScheduleNotification("Energy", "Full again", at);
    NotificationManager handle;  // what the energy module holds
    const auto b = handle.Schedule("Away", "Come back", at);
    const auto c = NotificationManager::ScheduleNotification("Event", "Starts", at);
    ASSERT_EQ(platform->channels.size(), 1u);
    const auto& channel = platform->channels[0];
    EXPECT_EQ(channel.id, "channel_id");
    EXPECT_EQ(channel.name, "Local Channel");
    EXPECT_EQ(channel.description, "Local notifications");
    EXPECT_EQ(channel.importance, 4);
    EXPECT_FALSE(channel.canShowBadge || channel.enableLights || channel.enableVibration || channel.canBypassDnd);
    EXPECT_TRUE(channel.lockScreenPrivate);
    ASSERT_EQ(platform->scheduled.size(), 3u);
    EXPECT_EQ((std::vector<std::int32_t>{a, b, c}), (std::vector<std::int32_t>{platform->scheduled[0].id,
                                                                               platform->scheduled[1].id,
                                                                               platform->scheduled[2].id}));
    for (const auto& n : platform->scheduled) {
        EXPECT_EQ(n.channelId, "channel_id");
        EXPECT_EQ(n.largeIcon, "icon_0");
    }
    EXPECT_EQ(platform->scheduled[1].title, "Away");
    EXPECT_EQ(platform->scheduled[1].fireTime, at);
}

TEST(DesktopNotifications, CancellingIsHarmlessAndIdsComeBackAsScheduled) {
    auto desktop = std::make_shared<DesktopLocalNotifications>();
    NotificationManager::Use(desktop);
    const DateTime at(2025, 3, 1, DateTimeKind::Utc);
    EXPECT_EQ(NotificationManager::ScheduleNotification("a", "1", at), 1);
    EXPECT_EQ(NotificationManager::ScheduleNotification("b", "2", at), 2);
    EXPECT_EQ(NotificationManager::ScheduleNotification("c", "3", at), 3);
    NotificationManager::CancelNotification(2);
    NotificationManager::CancelNotification(2);
    NotificationManager::CancelNotification(404);
    ASSERT_EQ(desktop->Pending().size(), 2u);
    EXPECT_EQ(desktop->Pending()[1].id, 3);
    NotificationManager::CancelNotifications();
    NotificationManager::CancelNotifications();
    EXPECT_TRUE(desktop->Pending().empty());
    EXPECT_EQ(desktop->Channels().size(), 1u);
    // A new run on another form registers the channel there.
    auto next = std::make_shared<RecordingLocalNotifications>();
    NotificationManager::Use(next);
    NotificationManager::ScheduleNotification("d", "4", at);
    EXPECT_EQ(next->channels.size(), 1u);
    NotificationManager::ResetForTests();
}

}  // namespace
}  // namespace Quillmoor::Notifications

namespace Quillmoor::Platform {
namespace {

TEST(Intents, DesktopStartsNoneAndTheFakeRecords) {
    std::vector<std::string> lines;
    DeviceLog::SetSink([&](DeviceLogLevel, const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(Intents::Current().StartIntent({"android.intent.action.VIEW", "myket://comment?id=x", "ir.mservices.market"}));
    EXPECT_EQ(lines.size(), 1u);
    auto fake = std::make_shared<RecordingIntentLauncher>();
    Intents::Use(fake);
    EXPECT_TRUE(Intents::Current().StartIntent({"a", "d", "p"}));
    fake->SetResult(false);
    EXPECT_FALSE(Intents::Current().StartIntent({"a2", "d2", "p2"}));
    ASSERT_EQ(fake->Started().size(), 2u);
    EXPECT_EQ(fake->Started()[1].package, "p2");
    Intents::ResetForTests();
    DeviceLog::ResetForTests();
}

}  // namespace
}  // namespace Quillmoor::Platform
