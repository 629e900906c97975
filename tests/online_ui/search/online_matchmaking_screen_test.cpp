#include <string>

#include "online_ui/search/online_matchmaking_screen.h"
#include "platform/tasks/cancellation.h"
#include "platform/ui/rect_transform.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace OnlineSearchTest {
namespace {

namespace P = Quillmoor::Platform;
namespace OU = Quillmoor::OnlineUi;

class OnlineMatchmakingScreenTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    P::HeadlessOptions Options() const override {
        P::HeadlessOptions o;
        o.step = 0.05;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        P::SceneObject& root = MakeObject("Search");
        root.SetActive(false);
        screen = &root.AddComponent<OU::OnlineMatchmakingScreenView>();
        auto label = [&](const char* name) { return &root.CreateChild(name).AddComponent<P::UI::TextLabel>(); };
        screen->statusText = label("Status");
        screen->timerText = label("Timer");
        screen->playersText = label("Players");
        screen->longSearchText = label("LongSearch");
        for (auto* card : {&screen->localCard, &screen->opponentCard}) {
            P::SceneObject& o = root.CreateChild("Card");
            auto& view = o.AddComponent<OU::OnlineMatchmakingPlayerCardView>();
            view.nameText = &o.CreateChild("Name").AddComponent<P::UI::TextLabel>();
            view.avatarImage = &o.CreateChild("Avatar").AddComponent<P::UI::Image>();
            *card = &view;
        }
        P::SceneObject& viewport = root.CreateChild("Reel");
        viewport.AddComponent<P::UI::RectTransform>();
        auto& reel = viewport.AddComponent<OU::OnlineOpponentSearchReelView>();
        reel.viewport = &viewport;
        reel.content = &viewport.CreateChild("Content");
        reel.SetCatalog(nullptr);
        screen->opponentReel = &reel;
    }
    OU::OnlineMatchmakingScreenView* screen = nullptr;
};

TEST_F(OnlineMatchmakingScreenTest, TheTimerCountsInPersianUntilTheLimitAndTheNoteComesLate) {
    screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    EXPECT_TRUE(screen->opponentReel->IsScrolling());
    struct Case {
        float elapsed;
        std::string timer, status;
        bool note;
    };
    for (const Case& c : {Case{0, "زمان: ۰۰ ثانیه", "در حال جستجوی حریف…", false},
                          Case{4.49f, "زمان: ۰۴ ثانیه", "در حال جستجوی حریف…", false},
                          Case{4.5f, "…", "در حال آماده‌سازی بازی…", false},
                          Case{30, "…", "در حال آماده‌سازی بازی…", true}}) {
        screen->UpdateSearchProgress(c.elapsed, 1, 2);
        EXPECT_EQ(screen->timerText->text(), c.timer) << c.elapsed;
        EXPECT_EQ(screen->statusText->text(), c.status) << c.elapsed;
        EXPECT_EQ(screen->longSearchText->sceneObject().activeSelf(), c.note) << c.elapsed;
    }
    EXPECT_EQ(screen->playersText->text(), "بازیکن‌ها: ۱ از ۲");
}

TEST_F(OnlineMatchmakingScreenTest, AFriendChallengeShowsNoReelAndItsThreeTexts) {
    screen->BeginSearch(2, "شما", nullptr, std::string("دوست"));
    EXPECT_FALSE(screen->opponentReel->sceneObject().activeSelf());
    for (float elapsed : {0.0f, 10.0f, 100.0f}) {
        screen->UpdateSearchProgress(elapsed, 1, 2);
        EXPECT_EQ(screen->statusText->text(), "رقابت با دوست شما");
        EXPECT_EQ(screen->timerText->text(), "در حال اتصال به مسابقه…");
        EXPECT_EQ(screen->playersText->text(), "دعوت پذیرفته شد");
    }
    EXPECT_EQ(screen->opponentCard->nameText->text(), "دوست");
}

TEST_F(OnlineMatchmakingScreenTest, StaleRevealsAndAHiddenScreenLeaveTheOpponentCard) {
    const int first = screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    const int second = screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    auto stale = screen->PlayConfirmedOpponentRevealAsync(first, "قدیمی", nullptr, false, {});
    EXPECT_TRUE(stale.IsCompleted());
    EXPECT_NE(screen->statusText->text(), "حریف پیدا شد!");

    auto reveal = screen->PlayConfirmedOpponentRevealAsync(second, "حریف تازه", nullptr, false, {});
    RunFrames(5);
    screen->HideScreen();  // during the stop
    RunFrames(40);
    EXPECT_TRUE(reveal.IsCompleted());
    EXPECT_EQ(screen->opponentCard->nameText->text(), "بازیکن");  // the blank search card, untouched

    // A reveal that runs through gives the card the opponent.
    const int third = screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    auto found = screen->PlayConfirmedOpponentRevealAsync(third, "حریف تازه", nullptr, true, {});
    RunFrames(40);
    ASSERT_TRUE(found.IsCompleted());
    EXPECT_EQ(screen->opponentCard->nameText->text(), "حریف تازه");
    EXPECT_FALSE(screen->opponentReel->sceneObject().activeSelf());
}

}  // namespace
}  // namespace OnlineSearchTest
