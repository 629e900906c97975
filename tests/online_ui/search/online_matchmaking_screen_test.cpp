/*
 * Drives the matchmaking screen directly in a headless scene, with no server or real match behind
 * it. The fixture wires one screen from bare labels, cards and a reel; the tests start a search,
 * feed it elapsed seconds or a reveal, and read texts and active flags back. BeginSearch returns a
 * number that ties a later reveal to that search, so a reveal is accepted only with the number of
 * the newest one. Progress updates and preview states show at once, while a reveal needs frames to
 * run.
 */
#include <string>

#include "online/names/online_match3_bot_name_catalog.h"
#include "online/names/online_match3_rtl_label.h"
#include "online_ui/search/online_matchmaking_preview.h"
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
        // Frame counts below rest on this step: 40 frames are 2 s, longer than the reel's 1.15 s
        // stop and 0.35 s snap together, and 5 frames are 0.25 s, still inside the stop.
        o.step = 0.05;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        // Statics are reset before the first object is made, so the views built below do not start
        // from what an earlier test left there.
        Quillmoor::Testing::ResetAllStatics();
        P::SceneObject& root = MakeObject("Search");
        // The root is switched off before the view is added, so the view's pointers are all filled
        // while it is inactive.
        root.SetActive(false);
        screen = &root.AddComponent<OU::OnlineMatchmakingScreenView>();
        auto label = [&](const char* name) { return &root.CreateChild(name).AddComponent<P::UI::TextLabel>(); };
        screen->statusText = label("Status");
        screen->timerText = label("Timer");
        screen->playersText = label("Players");
        screen->longSearchText = label("LongSearch");
        // The loop goes over the addresses of the screen's own card fields, so the assignment at
        // the end of the body wires each new card into the screen.
        for (auto* card : {&screen->localCard, &screen->opponentCard, &screen->thirdPlayerCard, &screen->fourthPlayerCard}) {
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
        // Without a catalogue the reel has no bot profiles to draw from, so the names it shows do
        // not depend on catalogue data.
        reel.SetCatalog(nullptr);
        screen->opponentReel = &reel;
    }
    OU::OnlineMatchmakingScreenView* screen = nullptr;
};

// The elapsed time is passed in, so no frames run here. The cases sit on both sides of the 4.5 s
// limit: 4.49 is cut down to 4 and not rounded up, and 4.5 itself already swaps the counter for an
// ellipsis and changes the status. The long search note is a separate, later threshold, still off
// at 4.5 and on at 30.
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
    // The player count keeps its text past the limit; the last update was 1 of 2 at 30 s.
    EXPECT_EQ(screen->playersText->text(), "بازیکن‌ها: ۱ از ۲");
}

// A name in the last argument of BeginSearch makes it a friend challenge. The times go past both
// the 4.5 s limit and the 30 s of the late note, and the count of 1 of 2 is passed in too, yet the
// three texts must stay the same throughout.
TEST_F(OnlineMatchmakingScreenTest, AFriendChallengeShowsNoReelAndItsThreeTexts) {
    screen->BeginSearch(2, "شما", nullptr, std::string("دوست"));
    EXPECT_FALSE(screen->opponentReel->sceneObject().activeSelf());
    for (float elapsed : {0.0f, 10.0f, 100.0f}) {
        screen->UpdateSearchProgress(elapsed, 1, 2);
        EXPECT_EQ(screen->statusText->text(), "رقابت با دوست شما");
        EXPECT_EQ(screen->timerText->text(), "در حال اتصال به مسابقه…");
        EXPECT_EQ(screen->playersText->text(), "دعوت پذیرفته شد");
    }
    // The friend is known from the start, so the card has the name without any reveal.
    EXPECT_EQ(screen->opponentCard->nameText->text(), "دوست");
}

TEST_F(OnlineMatchmakingScreenTest, StaleRevealsAndAHiddenScreenLeaveTheOpponentCard) {
    const int first = screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    // The second search starts without hiding the first, which alone must make the first number
    // stale.
    const int second = screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    auto stale = screen->PlayConfirmedOpponentRevealAsync(first, "قدیمی", nullptr, false, {});
    // A stale reveal is finished on return, before a single frame has run, and must not have
    // touched the status either.
    EXPECT_TRUE(stale.IsCompleted());
    EXPECT_NE(screen->statusText->text(), "حریف پیدا شد!");

    auto reveal = screen->PlayConfirmedOpponentRevealAsync(second, "حریف تازه", nullptr, false, {});
    RunFrames(5);
    screen->HideScreen();  // during the stop
    RunFrames(40);
    // Hiding must also end the pending reveal; a task left open would hold up whoever awaits it.
    EXPECT_TRUE(reveal.IsCompleted());
    EXPECT_EQ(screen->opponentCard->nameText->text(), "بازیکن");  // the blank search card, untouched

    // A reveal that runs through gives the card the opponent.
    const int third = screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    auto found = screen->PlayConfirmedOpponentRevealAsync(third, "حریف تازه", nullptr, true, {});
    RunFrames(40);
    ASSERT_TRUE(found.IsCompleted());
    EXPECT_EQ(screen->opponentCard->nameText->text(), "حریف تازه");
    // The reel lies over the opponent's card during the search, so it has to go once the card
    // holds the real opponent.
    EXPECT_FALSE(screen->opponentReel->sceneObject().activeSelf());
}

TEST_F(OnlineMatchmakingScreenTest, FourPlayerSearchesShowTheExtraCardsAndTheirRevealFillsThem) {
    // The two player search comes first to show that the extra cards are hidden by the player
    // count, and that the next search on the same screen brings them back.
    screen->BeginSearch(2, "شما", nullptr, std::nullopt);
    EXPECT_FALSE(screen->thirdPlayerCard->sceneObject().activeSelf());
    screen->BeginSearch(4, "شما", nullptr, std::nullopt);
    EXPECT_TRUE(screen->thirdPlayerCard->sceneObject().activeSelf());
    EXPECT_TRUE(screen->fourthPlayerCard->sceneObject().activeSelf());
    // One slot fills only the third card; names go through the guard.
    screen->RevealExtraPlayers({{"<b>سوم</b>", nullptr}});
    // The test asks only that the name survives and the bracket does not, so the guard may treat
    // the rest of the tag as it likes.
    const std::string third = screen->thirdPlayerCard->nameText->text();
    EXPECT_NE(third.find("سوم"), std::string::npos);
    EXPECT_EQ(third.find('<'), std::string::npos);
    EXPECT_FALSE(screen->thirdPlayerCard->nameText->richText());
    // A card without a slot stays blank; it does not repeat the third player's name.
    EXPECT_EQ(screen->fourthPlayerCard->nameText->text(), "");
    // An empty list is valid input and must simply return.
    screen->RevealExtraPlayers({});
}

// One screen goes through all the states in turn, so each state must also undo the one before: the
// note shown by LongSearch has to be off again for HumanFound, and Cancelled has to end the search
// BotFound left active.
TEST_F(OnlineMatchmakingScreenTest, ThePreviewHostPutsTheScreenIntoEachState) {
    const std::string bot = Quillmoor::Online::OnlineMatch3BotNameCatalog::DefaultNames().front();
    using State = OU::OnlineMatchmakingPreviewState;
    struct Case {
        State state;
        bool active, note;
        std::string status, opponent;
    };
    for (const Case& c : {Case{State::Searching, true, false, "در حال جستجوی حریف…", ""},
                          Case{State::LongSearch, true, true, "در حال آماده‌سازی بازی…", ""},
                          Case{State::HumanFound, true, false, "", "حریف"},
                          Case{State::BotFound, true, false, "", bot},
                          Case{State::Cancelled, false, false, "", ""},
                          Case{State::Error, false, false, "", ""}}) {
        // Cleared so that a status left by the previous case cannot satisfy this one.
        screen->statusText->SetText("");
        P::SceneObject& o = MakeObject("Preview");
        // The host acts when it becomes active, so its screen and state are set while the object
        // is off. No frame runs before the checks: the state must be in place when SetActive
        // returns.
        o.SetActive(false);
        auto& host = o.AddComponent<OU::OnlineMatchmakingPreviewHost>();
        host.screen = screen;
        host.previewState = c.state;
        o.SetActive(true);
        EXPECT_EQ(screen->searchActive(), c.active) << static_cast<int>(c.state);
        EXPECT_EQ(screen->longSearchText->sceneObject().activeSelf(), c.note) << static_cast<int>(c.state);
        // An empty string in a case means that the text is not checked, not that it must be empty.
        if (!c.status.empty()) {
            EXPECT_EQ(screen->statusText->text(), c.status);
        }
        if (!c.opponent.empty()) {
            EXPECT_EQ(screen->opponentCard->nameText->text(), c.opponent);
        }
        EXPECT_EQ(screen->localCard->nameText->text(), "شما");
    }
    // Without a screen set, the first one among its children (hidden too) is taken.
    P::SceneObject& parent = MakeObject("PreviewParent");
    // Off again for the same reason: the state must be set, and the screen must already be a
    // child, before the host wakes and looks for it.
    parent.SetActive(false);
    screen->sceneObject().SetParent(&parent);
    auto& host = parent.AddComponent<OU::OnlineMatchmakingPreviewHost>();
    host.previewState = State::Searching;
    parent.SetActive(true);
    EXPECT_EQ(host.screen.Get(), screen);
}

TEST_F(OnlineMatchmakingScreenTest, AMissingReelNameIsMadeInTheScreensRightToLeftFont) {
    auto* status = screen->statusText.Get();
    status->SetFont("NotoSans");
    OU::OnlineMatchmakingRtlDefaults::ApplyPersianLabel(status, false);
    EXPECT_EQ(status->direction(), P::TextDirection::RightToLeft);
    EXPECT_EQ(status->horizontalAlignment(), P::UI::HorizontalAlign::Center);
    auto* switches = status->GetComponent<Quillmoor::Online::OnlineMatch3RtlLabel>();
    ASSERT_NE(switches, nullptr);
    EXPECT_TRUE(switches->persianShaping);
    EXPECT_FALSE(switches->preserveNumbers);
    const std::string persian = OU::OnlineMatchmakingRtlDefaults::LoadPersianFont();
    // The Persian font may be unavailable, in which case LoadPersianFont gives an empty name and
    // the label must keep the font it had.
    EXPECT_EQ(status->font(), persian.empty() ? "NotoSans" : persian);

    // An item without a name line makes one under its picture.
    P::SceneObject& bare = screen->opponentReel->content->CreateChild("BareItem");
    bare.AddComponent<P::UI::RectTransform>();
    auto& item = bare.AddComponent<OU::OnlineSearchAvatarItemView>();
    // The item has neither a picture nor a name line wired, so SetDisplayName has to create the
    // label itself before it can write to it.
    item.SetDisplayName("حریف");
    auto* name = item.nameText.Get();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "حریف");
    EXPECT_EQ(name->sceneObject().name(), "Name");
    EXPECT_EQ(name->font(), status->font());
    EXPECT_EQ(name->fontSize(), 22);
    EXPECT_EQ(name->overflow(), P::UI::TextOverflow::Ellipsis);
    EXPECT_FALSE(name->wrap());
    auto* r = name->GetComponent<P::UI::RectTransform>();
    EXPECT_EQ(r->sizeDelta(), (P::Vector2{170, 34}));
    // The negative y puts the line below the item's centre, as y grows upwards here.
    EXPECT_EQ(r->anchoredPosition(), (P::Vector2{0, -78}));
}

}  // namespace
}  // namespace OnlineSearchTest
