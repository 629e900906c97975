/*
 * Checks the opponent reel's motion, names and settling, and the hold of the match found panel,
 * against exact times in a headless scene. A reel is given its catalogue and pictures, BeginScroll
 * fills the items and starts the motion under a search number, and SettleOnAvatarAsync with that
 * same number slows it, snaps one item to the centre and gives it the opponent. Some tests move
 * the reel by hand with UpdateSearchMotion and StepScroll; settling and holds advance with the
 * frames.
 */
#include <cmath>
#include <string>
#include <vector>

#include "online/names/online_match3_bot_name_catalog.h"
#include "online_ui/search/online_opponent_search_reel.h"
#include "platform/tasks/cancellation.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace OnlineSearchTest {
namespace {

namespace P = Quillmoor::Platform;
namespace OU = Quillmoor::OnlineUi;
namespace O = Quillmoor::Online;

class OnlineSearchReelTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    P::HeadlessOptions Options() const override {
        P::HeadlessOptions o;
        // Times turn into frame counts through this step: the 1.15 s stop is 23 frames, the 0.35 s
        // snap 7 and the 2.5 s hold 50.
        o.step = 0.05;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        P::SceneObject& viewport = MakeObject("Viewport");
        viewport.AddComponent<P::UI::RectTransform>();
        reel = &viewport.AddComponent<OU::OnlineOpponentSearchReelView>();
        reel->viewport = &viewport;
        reel->content = &viewport.CreateChild("Content");
    }
    // A catalogue of one profile without an avatar.
    void OneBot(std::string name) {
        nlohmann::ordered_json record{{"profiles", {{{"displayName", name}}}}};
        reel->SetCatalog(O::OnlineMatch3BotNameCatalog::FromJson(record));
    }
    OU::OnlineOpponentSearchReelView* reel = nullptr;
};

TEST(OnlineSearchCurve, TheTwoKeyEaseInOut) {
    EXPECT_FLOAT_EQ(OU::EaseInOutCurve(1, 0.2f, 0), 1);
    EXPECT_FLOAT_EQ(OU::EaseInOutCurve(1, 0.2f, 0.5f), 0.6f);
    // Times past the end are held at the last value, which keeps the reel from slowing further in
    // a long search.
    EXPECT_FLOAT_EQ(OU::EaseInOutCurve(1, 0.2f, 2), 0.2f);
}

TEST_F(OnlineSearchReelTest, TheSpeedFallsOverTwelveSecondsAndTheStopAndSnapTakeTheirTime) {
    OneBot("ربات");
    reel->BeginScroll(1);
    EXPECT_FLOAT_EQ(reel->currentSpeed(), 420);
    ASSERT_EQ(reel->items().size(), 10u);
    reel->UpdateSearchMotion(6);
    // Six seconds are half of the twelve, where the curve gives 0.6: 90 + 330 * 0.6 = 288.
    EXPECT_NEAR(reel->currentSpeed(), 90 + 330 * 0.6f, 1e-3);
    reel->UpdateSearchMotion(20);  // found after 20 s
    // After twelve seconds the curve rests at 0.2, so the speed stays at 90 + 330 * 0.2 = 156 and
    // the reel never stops by itself.
    EXPECT_NEAR(reel->currentSpeed(), 156, 1e-3);

    P::CancellationTokenSource cts;
    auto sprite = P::UI::UiSprite::White();
    auto settle = reel->SettleOnAvatarAsync(sprite, "حریف", 1, cts.Token());
    EXPECT_TRUE(reel->settling());
    int frames = 0;
    // The bound of 100 frames turns a reel that never stops into a failed count instead of a hang.
    while (reel->currentSpeed() > 0.01f && frames < 100) {
        Step();
        ++frames;
    }
    // 1.15 s of 0.05 s frames.
    EXPECT_NEAR(frames, 23, 1);
    int snapFrames = 0;
    while (!settle.IsCompleted() && snapFrames < 100) {
        Step();
        ++snapFrames;
    }
    EXPECT_NEAR(snapFrames, 7, 1);  // 0.35 s
    EXPECT_FALSE(reel->settling());
    // Picking again after the snap finds the item at the centre, which must be the one that was
    // given the opponent.
    auto* winner = reel->PickSettleItem();
    ASSERT_NE(winner, nullptr);
    EXPECT_NEAR(OU::OnlineOpponentSearchReelView::ItemY(*winner), 0, 0.5f);
    EXPECT_EQ(winner->avatarImage->sprite(), sprite);
    EXPECT_EQ(winner->nameText->text(), "حریف");
}

// The catalogue is swapped twice under a moving reel. Names already on show must stay; only an
// item that wraps during the search may draw from the new catalogue.
TEST_F(OnlineSearchReelTest, WrappedItemsGetNewProfilesOnlyWhileSearching) {
    OneBot("الف");
    reel->BeginScroll(1);
    for (auto& item : reel->items()) EXPECT_EQ(item->nameText->text(), "الف");
    OneBot("ب");
    // Speed 420 for 0.2 s gives the 84 units, enough for exactly one item to pass the end and come
    // back at the far side.
    reel->StepScroll(0.2f);  // 84 units: the item at 0 wraps
    int renamed = 0;
    for (auto& item : reel->items()) renamed += item->nameText->text() == "ب";
    EXPECT_EQ(renamed, 1);
    EXPECT_GE(OU::OnlineOpponentSearchReelView::ItemY(*reel->items()[0]), 900);
    // During the stop items wrap with the names they have; only the settled one changes.
    OneBot("ج");
    P::CancellationTokenSource cts;
    auto settle = reel->SettleOnAvatarAsync(nullptr, "حریف", 1, cts.Token());
    RunFrames(40);
    ASSERT_TRUE(settle.IsCompleted());
    int fresh = 0, found = 0;
    for (auto& item : reel->items()) {
        fresh += item->nameText->text() == "ج";
        found += item->nameText->text() == "حریف";
    }
    // Any item with this third name would have drawn a new profile during the stop.
    EXPECT_EQ(fresh, 0);
    EXPECT_EQ(found, 1);
}

TEST_F(OnlineSearchReelTest, AStaleOrCancelledSettleChangesNothing) {
    OneBot("الف");
    reel->BeginScroll(2);
    P::CancellationTokenSource cts;
    // The search running is number 2, so a settle for number 1 returns already completed and
    // leaves the reel scrolling.
    auto stale = reel->SettleOnAvatarAsync(nullptr, "حریف", 1, cts.Token());
    EXPECT_TRUE(stale.IsCompleted());
    EXPECT_TRUE(reel->IsScrolling());
    auto settle = reel->SettleOnAvatarAsync(P::UI::UiSprite::White(), "حریف", 2, cts.Token());
    // A quarter of a second in, the reel is still in its 1.15 s stop, so the cancel comes before
    // the opponent is placed.
    RunFrames(5);
    cts.Cancel();
    // Enough frames for a full settle, so a cancel that was ignored would show the name by now.
    RunFrames(40);
    EXPECT_TRUE(settle.IsCompleted());
    for (auto& item : reel->items()) EXPECT_NE(item->nameText->text(), "حریف");
}

TEST_F(OnlineSearchReelTest, EmptyDeckAndNoCatalogueShowNoPictureAndThePlaceholder) {
    reel->SetCatalog(nullptr);
    reel->ConfigureSprites({});
    reel->BeginScroll(1);
    // With no sprite the image is disabled, so no blank square is drawn in its place.
    for (auto& item : reel->items()) EXPECT_FALSE(item->avatarImage->enabled());
    for (auto& item : reel->items()) EXPECT_EQ(item->nameText->text(), "بازیکن");
}

TEST_F(OnlineSearchReelTest, TinyPoolsAndAHugeDeckRunWithoutFault) {
    std::vector<Quillmoor::Online::AvatarSprite> deck(10000, P::UI::UiSprite::White());
    // A pool of 0 leaves the settle with no item to pick, and with a pool of 1 the same item must
    // both wrap and win. Both still have to finish and clear the settling flag, or the reveal
    // waiting on them would not go on.
    for (int pool : {0, 1}) {
        P::SceneObject& viewport = MakeObject("Viewport");
        viewport.AddComponent<P::UI::RectTransform>();
        auto& small = viewport.AddComponent<OU::OnlineOpponentSearchReelView>();
        small.viewport = &viewport;
        small.content = &viewport.CreateChild("Content");
        small.poolSize = pool;
        small.SetCatalog(nullptr);
        small.ConfigureSprites(deck);
        small.BeginScroll(1);
        EXPECT_EQ(small.items().size(), static_cast<std::size_t>(pool));
        // Each step is 210 units at the starting speed of 420, far more than one frame moves.
        for (int i = 0; i < 10; ++i) small.StepScroll(0.5f);
        P::CancellationTokenSource cts;
        auto settle = small.SettleOnAvatarAsync(nullptr, "حریف", 1, cts.Token());
        RunFrames(40);
        EXPECT_TRUE(settle.IsCompleted()) << pool;
        EXPECT_FALSE(small.settling());
    }
}

TEST_F(OnlineSearchReelTest, NamesAreGuardedAndCut) {
    auto& item = OU::OnlineSearchAvatarItemView::Build(MakeObject("Parent"), "Item");
    // The name joins three hazards: a markup tag, a length that would overrun the line, and
    // U+202E, the right-to-left override, which can reorder the text around it.
    item.SetDisplayName(std::string("<b>") + std::string(10000, 'x') + "\u202E");
    const std::string shown = item.nameText->text();
    EXPECT_FALSE(item.nameText->richText());
    EXPECT_EQ(shown.find('<'), std::string::npos);
    EXPECT_EQ(shown.find("\u202E"), std::string::npos);
    // The size counts bytes, and the letters used here take one byte each.
    EXPECT_LT(shown.size(), 40u);
}

TEST_F(OnlineSearchReelTest, TheMatchFoundHoldWaitsItsTimeAndACancelEndsItQuietly) {
    EXPECT_EQ(OU::OnlineMatchFoundPanelView::HoldMilliseconds(2.5f), 2500);
    EXPECT_EQ(OU::OnlineMatchFoundPanelView::HoldMilliseconds(0), 0);
    auto& panel = MakeObject("Found").AddComponent<OU::OnlineMatchFoundPanelView>();
    auto hold = panel.WaitHoldAsync({});
    // 49 frames are 2.45 s, just short of the panel's default hold of 2.5 s; two more make 2.55 s
    // and pass it.
    RunFrames(49);
    EXPECT_FALSE(hold.IsCompleted());
    RunFrames(2);
    EXPECT_TRUE(hold.IsCompleted());
    P::CancellationTokenSource cts;
    auto cancelled = panel.WaitHoldAsync(cts.Token());
    cts.Cancel();
    RunFrames(2);
    ASSERT_TRUE(cancelled.IsCompleted());
    // A cancelled hold ends as a success, so awaiting it does not throw; a caller that must tell
    // the two apart has to look at its own token.
    EXPECT_TRUE(cancelled.IsCompletedSuccessfully());
}

}  // namespace
}  // namespace OnlineSearchTest
