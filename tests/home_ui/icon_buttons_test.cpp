// The icons with behaviour of their own: the chat badge, the watch-an-ad cool-down, the play
// button's look and the periodic wiggle.

#include "home_ui/icons_fixture.h"
#include "platform/tasks/task.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeUiTests {
namespace {

using namespace Quillmoor::Platform;

// Holds each refresh open until the test calls Finish, so the time between start and end can be
// examined.
class FakeChat : public IChatApplicationService {
public:
    int count = 0;
    int refreshes = 0;
    std::optional<TaskCompletionSource<void>> pending;
    bool IsAvailable() const override { return true; }
    int HubBadgeCount() const override { return count; }
    void Dispose() override {}
    Task<void> RefreshHubBadgeAsync() override {
        ++refreshes;
        pending.emplace();
        return pending->GetTask();
    }
    // Needs a refresh in progress, since it reads pending without checking.
    void Finish(bool fail = false) {
        // Moved out and cleared before completion, so a new refresh started in response can fill
        // pending without being wiped afterwards.
        auto done = std::move(*pending);
        pending.reset();
        if (fail)
            done.SetException(std::make_exception_ptr(std::runtime_error("offline")));
        else
            done.SetResult();
    }
};

class IconButtonsTest : public IconsFixture {
protected:
    ChatButton& MakeChatButton(bool authoredBadge = false) {
        SceneObject& o = MakeObject("Chat");
        UI::EnsureRectTransform(o).SetSizeDelta({112, 112});
        o.AddComponent<UI::Button>();
        // The badge is built before ChatButton is added, so the component finds it already in
        // place.
        if (authoredBadge) {
            SceneObject& badge = o.CreateChild("UnreadBadge");
            auto& rt = UI::EnsureRectTransform(badge);
            rt.SetAnchors({0, 0}, {0, 0});
            rt.SetAnchoredPosition({11, 12});
            rt.SetSizeDelta({50, 40});
            badge.AddComponent<UI::Image>();
            SceneObject& count = badge.CreateChild("Count");
            UI::EnsureRectTransform(count);
            count.AddComponent<UI::TextLabel>();
        }
        return o.AddComponent<ChatButton>();
    }
};

// The cap lies between 99, shown as is, and 100, shown as "99+". Negative counts hide the badge
// just as 0 does.
TEST_F(IconButtonsTest, ChatBadgeShowsTheCountCappedAndHidesAtZero) {
    ChatButton& chat = MakeChatButton();
    struct Row {
        int count;
        bool shown;
        const char* text;
    };
    for (const Row& row : {Row{0, false, ""}, Row{-3, false, ""}, Row{1, true, "1"}, Row{99, true, "99"},
                           Row{100, true, "99+"}, Row{250, true, "99+"}}) {
        SCOPED_TRACE(row.count);
        chat.SetBadgeCount(row.count);
        // Holds for the first row too: the badge object exists even when the count is 0, only
        // inactive.
        ASSERT_NE(chat.badgeImage(), nullptr);
        EXPECT_EQ(chat.badgeImage()->sceneObject().activeSelf(), row.shown);
        if (row.shown) { EXPECT_EQ(chat.badgeText()->text(), row.text); }
    }
    auto* rt = chat.badgeImage()->GetComponent<UI::RectTransform>();
    EXPECT_EQ(rt->sizeDelta(), (Vector2{30, 30}));
    EXPECT_EQ(rt->anchoredPosition(), ChatButton::DefaultBadgeInset);
}

// The authored size and position differ from the 30 by 30 default, so a badge that was laid out
// again would show up here.
TEST_F(IconButtonsTest, AnAuthoredBadgeKeepsItsLayout) {
    ChatButton& chat = MakeChatButton(true);
    chat.SetBadgeCount(5);
    auto* rt = chat.badgeImage()->GetComponent<UI::RectTransform>();
    EXPECT_EQ(chat.badgeImage()->sceneObject().name(), "UnreadBadge");
    EXPECT_EQ(rt->sizeDelta(), (Vector2{50, 40}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{11, 12}));
    EXPECT_EQ(chat.badgeText()->text(), "5");
}

TEST_F(IconButtonsTest, OneRefreshInFlightAndBindingTwiceSubscribesOnce) {
    ChatButton& chat = MakeChatButton();
    FakeChat service;
    service.count = 3;
    chat.BindChatService(&service);
    chat.BindChatService(&service);
    // The second bind of the same service must not start another refresh.
    EXPECT_EQ(service.refreshes, 1);
    EXPECT_TRUE(chat.refreshInFlight());
    // The count appears while the refresh is still pending, so binding reads the known value at
    // once.
    EXPECT_EQ(chat.badgeText()->text(), "3");

    // Notifications meanwhile only re-read the count.
    service.count = 4;
    service.NotificationReceived.Raise("n");
    service.FriendsChanged.Raise();
    EXPECT_EQ(service.refreshes, 1);
    EXPECT_EQ(chat.badgeText()->text(), "4");

    // A failed refresh keeps the last count; the next notification starts another.
    service.Finish(true);
    // Gives the button a frame to notice that the task has failed.
    Step();
    EXPECT_FALSE(chat.refreshInFlight());
    EXPECT_EQ(chat.badgeText()->text(), "4");
    service.ConnectionStateChanged.Raise();
    EXPECT_EQ(service.refreshes, 2);

    // One subscription each: a raise re-reads once.
    service.count = 7;
    service.HubBadgeChanged.Raise();
    EXPECT_EQ(chat.badgeText()->text(), "7");

    // Unbinding hides the badge and must also end the subscriptions: the raise below, with a count
    // of 9, may not bring it back.
    chat.BindChatService(nullptr);
    EXPECT_FALSE(chat.badgeImage()->sceneObject().activeSelf());
    service.count = 9;
    service.HubBadgeChanged.Raise();
    EXPECT_FALSE(chat.badgeImage()->sceneObject().activeSelf());
    // The second refresh is still pending, so this lets it complete on a button that has no
    // service any more.
    service.Finish();
    Step();
}

// With a 24-hour interval and the last ad one hour ago, 23 hours remain, written without zero
// padding as "23:0:0". One second later it reads "22:59:59".
TEST_F(IconButtonsTest, WatchAdCoolsDownWithItsCountdownAndIgnoresASecondTap) {
    SceneUiController& layer = Ready(3);
    Profile::GameData data;
    data.TimeIntervalForFreeGemsByAds = 24;
    (*profile->TimeVariable)["SeeAdGetGem"] = clock->UtcNow().AddHours(-1);
    layer.VideoAvailable(true, 3);
    SeeAdsBtn& ads = *layer._seeAdsBtn;
    ads.Init(profile.get(), &data);
    EXPECT_FALSE(ads.button()->interactable());
    EXPECT_EQ(ads._timerText->text(), "23:0:0");
    Advance(1, 0.5);
    EXPECT_EQ(ads._timerText->text(), "22:59:59");

    int raised = 0;
    ScopedConnection c = ads.BtnClicked.Subscribe([&] { ++raised; });
    ads.button()->Press();
    EXPECT_EQ(raised, 0);

    // Skips the rest of the cool-down on the clock; the short advance then lets the button update
    // itself.
    clock->Advance(TimeSpan::FromHours(23));
    Advance(1.1);
    EXPECT_TRUE(ads.button()->interactable());
    EXPECT_EQ(ads._timerText->text(), "");
    ads.button()->Press();
    ads.button()->Press();
    // The first press locks the button until the ad session ends, so the second raises nothing.
    EXPECT_EQ(raised, 1);
    // Ending without a reward unlocks the button and starts no new cool-down.
    ads.OnAdSessionEndedWithoutReward();
    EXPECT_TRUE(ads.button()->interactable());
}

TEST_F(IconButtonsTest, PlayButtonLookAndWiggle) {
    SceneUiController& layer = Ready(3);
    Match3Button& play = *layer._mach3Btn;
    // The last argument selects the sprite: true gives purple, false yellow.
    layer.UpdateData(nullptr, false, true);
    EXPECT_EQ(play.GetComponent<UI::Image>()->sprite(), play.PurpleBtn);
    layer.UpdateData(nullptr, false, false);
    EXPECT_EQ(play.GetComponent<UI::Image>()->sprite(), play.yellowBtn);
    // The layer was made ready with 3, and the label shows the number after it.
    EXPECT_EQ(play._levelText->text(), "4");

    // The wiggle fires when enabled and then every 5 s.
    auto* wiggle = play.GetComponent<PeriodicAnimatorTrigger>();
    ASSERT_NE(wiggle, nullptr);
    play.sceneObject().SetActive(false);
    play.sceneObject().SetActive(true);
    // Taken as a baseline because the trigger may have fired before the object was switched off
    // and on.
    const int start = wiggle->fireCount();
    EXPECT_GE(start, 1);
    // Stops just short of the interval. The next 0.2 brings the total to 5.1 and gives one more
    // firing, and another 5 brings the second.
    Advance(4.9);
    EXPECT_EQ(wiggle->fireCount(), start);
    Advance(0.2);
    EXPECT_EQ(wiggle->fireCount(), start + 1);
    Advance(5);
    EXPECT_EQ(wiggle->fireCount(), start + 2);
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
