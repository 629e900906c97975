// The currency header: totals net of online receipts, the receipt count-up and its cancelling,
// the energy clock and the transitions.

#include <cmath>

#include "economy/wallet.h"
#include "home_ui/icons_fixture.h"
#include "home_ui/standin_online_overlay_host.h"

namespace Quillmoor::HomeUiTests {
namespace {

using namespace Quillmoor::Platform;
using Economy::CurrencyName;

class TopPanelTest : public IconsFixture {
protected:
    TopPanel& header() { return *icons()._topPanel; }
    // Reads the number as the icon shows it, not the wallet's. std::stoi stops at the first
    // character that is not a digit, so this suits plain digits only.
    int Coins() { return std::stoi(header()._coinsIcon->_coins->text()); }
    int Gems() { return std::stoi(header()._gemsIcon->_gems->text()); }
    // Engine time only: the count runs on unscaled frame time.
    void Frames(double seconds, double step = 0.05) {
        // The small margin absorbs rounding in the summed steps, so Frames(0.2) makes four steps
        // of 0.05 and not a fifth.
        for (double t = 0; t < seconds - 1e-9; t += step) Step(step);
    }
};

TEST_F(TopPanelTest, ACoinReceiptIsHeldBackThenCountedSmoothlyAndCompleted) {
    profile->Wallet->SetValue(CurrencyName::Coin, 500);
    // The wallet's 500 already includes the receipt's 100. The header holds that part back and
    // starts from 500 - 100 = 400.
    store->Add(CurrencyName::Coin, 100);
    Ready(3);
    EXPECT_EQ(Coins(), 400);
    Frames(0.7);
    EXPECT_EQ(Coins(), 400);
    EXPECT_FALSE(header().presenting());
    Frames(0.2);  // visible 0.8 s: the count starts on the next frame
    Frames(0.05);
    ASSERT_TRUE(header().presenting());
    // Smoothstep: slow at the ends, at half way exactly half.
    std::vector<int> seen;
    // 36 frames of 0.05 s make 1.8 s, the length of one count.
    for (int i = 0; i < 36; ++i) {
        Frames(0.05);
        seen.push_back(Coins());
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Compares a step near the start with one near the middle; a linear count would make them
    // about equal.
    EXPECT_LT(seen[1] - seen[0], seen[18] - seen[17]);
    EXPECT_EQ(Coins(), 500);
    // The receipt is removed once its count is done, so it will not be presented again.
    EXPECT_FALSE(OnlineWalletFeedback::Peek());
    EXPECT_GE(store->saves, 1);
}

TEST_F(TopPanelTest, AGemPaymentCountsDownAndCoinsRunBeforeGemsWithAGap) {
    profile->Wallet->SetValue(CurrencyName::Coin, 200);
    profile->Wallet->SetValue(CurrencyName::Gem, 20);
    store->Add(CurrencyName::Coin, 50);
    // A payment is a negative receipt: 20 - (-30) = 50 is shown first and then counted down to 20.
    store->Add(CurrencyName::Gem, -30);
    Ready(3);
    EXPECT_EQ(Coins(), 150);
    EXPECT_EQ(Gems(), 50);
    // The 0.8 s wait, a margin of 0.1 s and the 1.8 s count. Gems must not have moved by then.
    Frames(0.8 + 0.1 + 1.8);
    EXPECT_EQ(Coins(), 200);
    EXPECT_EQ(Gems(), 50);
    Frames(0.15);
    EXPECT_EQ(Gems(), 50) << "the gap between two receipts";
    Frames(0.2 + 0.9);
    EXPECT_LT(Gems(), 50);
    EXPECT_GT(Gems(), 20);
    // Brings the time since the coin check to 0.15 + 1.1 + 1.0 = 2.25 s, enough for the gap and a
    // second 1.8 s count.
    Frames(1.0);
    EXPECT_EQ(Gems(), 20);
}

TEST_F(TopPanelTest, OverlayCancelsAtOnceAndTheSameReceiptStartsOverLater) {
    profile->Wallet->SetValue(CurrencyName::Coin, 500);
    profile->Wallet->SetValue(CurrencyName::Gem, 10);
    store->Add(CurrencyName::Coin, 100);
    Ready(3);
    // About half of the count has run, so the cancel below hits it between its two ends.
    Frames(0.9 + 0.9);
    ASSERT_TRUE(header().presenting());
    ASSERT_GT(Coins(), 400);

    // A coin change waits for the count; a gem change shows at once.
    profile->Wallet->Earn(CurrencyName::Coin, 5, "Test");
    profile->Wallet->Earn(CurrencyName::Gem, 3, "Test");
    EXPECT_LT(Coins(), 505);
    EXPECT_EQ(Gems(), 13);

    auto& host = OnlineMatch3OverlayHost::EnsureExists();
    host.SetLive(&host.sceneObject(), nullptr);
    Step(0.05);
    EXPECT_FALSE(header().presenting());
    // The wallet now holds 505 and the receipt is still open, so the icon falls back to 505 - 100
    // = 405.
    EXPECT_EQ(Coins(), 405);
    host.SetLive(nullptr, nullptr);
    // The wait starts from zero after the overlay: 0.5 s shows no change yet. At 1.1 s the count
    // is about 0.3 s old, and smoothstep has added only some 7 of the 100 coins.
    Frames(0.5);
    EXPECT_EQ(Coins(), 405);
    Frames(0.5 + 0.1);
    ASSERT_TRUE(header().presenting());
    EXPECT_LT(Coins(), 420) << "counted again from its start";
    Frames(1.9);
    EXPECT_EQ(Coins(), 505);
}

TEST_F(TopPanelTest, AmountsClampAndOtherCurrenciesShowNothing) {
    EXPECT_EQ(OnlineWalletFeedback::DisplayAmount(10, CurrencyName::Coin), 10);
    store->Add(CurrencyName::Coin, 40);
    store->Add(CurrencyName::Energy, 5);
    // 10 - 40 would be negative and is shown as 0. At the other end, amounts too large for an int
    // stop at its maximum.
    EXPECT_EQ(OnlineWalletFeedback::DisplayAmount(10, CurrencyName::Coin), 0);
    EXPECT_EQ(OnlineWalletFeedback::DisplayAmount(9'000'000'000LL, CurrencyName::Gem), 2147483647);
    EXPECT_EQ(OnlineWalletFeedback::DisplayAmount(7, CurrencyName::Gem), 7);

    // An energy receipt counts on no icon and is completed like any other.
    store->Remove(OnlineWalletFeedback::Peek()->Id);
    profile->Wallet->SetValue(CurrencyName::Coin, 70);
    Ready(3);
    const std::string gems = header()._gemsIcon->_gems->text();
    Frames(0.9 + 1.9);
    EXPECT_EQ(Coins(), 70);
    EXPECT_EQ(header()._gemsIcon->_gems->text(), gems);
    EXPECT_FALSE(OnlineWalletFeedback::Peek());
}

TEST_F(TopPanelTest, EnergyClockWritesTheTimersAndTicksOncePerSecond) {
    struct Row {
        double minutes;
        const char* text;
    };
    // Below an hour the text is minutes and seconds; from an hour on, hours come first. They are
    // not turned into days, so 25 hours stays 25:00:00.
    for (const Row& row : {Row{45, "45:00"}, Row{130, "02:10:00"}, Row{13 * 60, "13:00:00"}, Row{25 * 60, "25:00:00"},
                           Row{59.5, "59:30"}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(EnergyIconInTopPanel::InfiniteEnergyText(TimeSpan::FromMinutes(row.minutes)), row.text);
    }

    profile->Wallet->SetValue(CurrencyName::Energy, 5);
    profile->Wallet->SetCapacity(CurrencyName::Energy, 5);
    Ready(3);
    EnergyIconInTopPanel& icon = *header()._energyIcon;
    // A fixed source of 185 seconds makes the expected 03:05 independent of the clock.
    icon.timeToNext = [] { return TimeSpan::FromSeconds(3 * 60 + 5); };
    EXPECT_FALSE(icon._timerGroup->activeSelf()) << "full energy hides the timer";

    profile->Wallet->SetValue(CurrencyName::Energy, 2);
    EXPECT_TRUE(icon._timerGroup->activeSelf());
    Advance(1, 0.25);
    EXPECT_EQ(icon._timerText->text(), "03:05");
    const int ticks = icon.tickCount();
    // The values alternate between 2 and 3, both below the capacity of 5, so each call is a change
    // and the timer stays visible.
    for (int i = 0; i < 30; ++i) profile->Wallet->SetValue(CurrencyName::Energy, 2 + i % 2);
    EXPECT_EQ(icon.tickCount(), ticks) << "a burst of changes adds no tick";
    Advance(1, 0.25);
    EXPECT_EQ(icon.tickCount(), ticks + 1);

    profile->State->InfiniteEnergyEndTime = clock->UtcNow() + TimeSpan::FromMinutes(45);
    // The end time was set on the state and not through the wallet, so the header is told to look
    // again.
    header().RefreshAllCurrencies();
    EXPECT_TRUE(icon._infiniteEnergyGroup->activeSelf());
    Advance(1, 0.25);
    EXPECT_EQ(icon._infiniteEnergyText->text(), "44:59");
}

TEST_F(TopPanelTest, DefaultTransitionsTakePointEightAndPointFourSeconds) {
    Ready(3);
    TopPanel& panel = header();
    // Longer than the 0.8 s opening, so an opening still running is over before the counters are
    // connected.
    Frames(1);
    int opened = 0, closed = 0;
    // The connections are declared after the counters they refer to, so they are destroyed first
    // and no callback outlives its counter.
    ScopedConnection a = panel.Opened.Subscribe([&](Core::Modules::GUI::UiWidget&) { ++opened; });
    ScopedConnection b = panel.Closed.Subscribe([&](Core::Modules::GUI::UiWidget&) { ++closed; });
    panel.Close();
    // Checked on both sides of the limit: 0.35 s is too early, 0.45 s is past it. Opening is
    // bracketed likewise by 0.75 and 0.85 s.
    Frames(0.35);
    EXPECT_EQ(closed, 0);
    Frames(0.1);
    EXPECT_EQ(closed, 1) << "closed after 0.4 s";
    EXPECT_FALSE(panel.sceneObject().activeSelf());
    panel.Open();
    Frames(0.75);
    EXPECT_EQ(opened, 0);
    Frames(0.1);
    EXPECT_GE(opened, 1);
    EXPECT_NEAR(panel.sceneObject().localScale().x, 1.0f, 1e-4);
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
