// The energy windows: NoEnergy's texts, countdown, refill and closing; EnergyReduction's animation.

#include "energy_fixture.h"

#include "economy/energy/energy_windows.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/tween/tween.h"

namespace Quillmoor::Economy::Testing {
namespace {

class EnergyWindowsTest : public EnergyFixture {
protected:
    // Makes a new UI root at each call for a window to be built under.
    Platform::SceneObject& Canvas() {
        auto& root = MakeObject("Canvas");
        Platform::UI::EnsureRectTransform(root);
        root.AddComponent<Platform::UI::Canvas>();
        return root;
    }
};

TEST_F(EnergyWindowsTest, NoEnergyShowsPriceGemsAndCountdown) {
    // Puts the start 24:53 ago. That is less than one interval, so Init adds no point and the next
    // one is due in 5:07.
    State().EnergyCollectStartTime = clock->UtcNow() - TimeSpan::FromMinutes(30) + TimeSpan::FromSeconds(5 * 60 + 7);
    StartModule(0);
    wallet->Earn(CurrencyName::Gem, 12, "Test");
    auto& window = NoEnergy::Build(Canvas());
    window.Init();
    window.SetData(wallet, 20, module, profiles.get());
    window.Open();
    EXPECT_EQ(window.priceText->text(), "20");
    EXPECT_EQ(window.gemAmountText->text(), "12");
    EXPECT_EQ(window.countdownText->text(), "05:07");
    wallet->Earn(CurrencyName::Gem, 3, "Test");
    EXPECT_EQ(window.gemAmountText->text(), "15");

    // A time that is not positive leaves the text alone.
    clock->Advance(TimeSpan::FromMinutes(6));
    window.UpdateCountdown();
    EXPECT_EQ(window.countdownText->text(), "05:07");

    // The back key closes it; then gem changes are no longer followed.
    window.OnBackBtnPressed();
    EXPECT_FALSE(window.sceneObject().activeSelf());
    wallet->Earn(CurrencyName::Gem, 1, "Test");
    EXPECT_EQ(window.gemAmountText->text(), "15");
}

// Covers both sides of the price: 19 gems are refused, and the window stays open with the energy
// unchanged; exactly 20 are enough.
TEST_F(EnergyWindowsTest, RefillNeedsTheGemsThenFillsAndCloses) {
    State().EnergyCollectStartTime = clock->UtcNow();
    State().LastMatch3LevelWon = 6;
    StartModule(0);
    wallet->Earn(CurrencyName::Gem, 19, "Test");
    auto& window = NoEnergy::Build(Canvas());
    window.Init();
    window.SetData(wallet, 20, module, profiles.get());
    window.Open();
    int refused = 0;
    auto c = window.NotEnoughGemsToRefill.Subscribe([&] { ++refused; });
    window.refillButton->Press();
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(window.sceneObject().activeSelf());
    EXPECT_EQ(Energy(), 0u);

    wallet->Earn(CurrencyName::Gem, 1, "Test");
    int closed = 0;
    auto d = window.Closed.Subscribe([&](Core::Modules::GUI::UiWidget&) { ++closed; });
    window.refillButton->Press();
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 0u);
    EXPECT_EQ(Energy(), 5u);
    EXPECT_EQ(closed, 1);
    // The gems spent are also added to a total in the profile, which starts from nothing here, so
    // one refill makes it 20.
    EXPECT_EQ(profile->EnsureIntVariable("TotalGemsUsedOnRefillEnergy"), 20);
}

// Steps the tweens by hand through the whole animation. The icon grows to 1.5 in 0.3 seconds; the
// window is still open at 0.7 in total and has closed by 0.81.
TEST_F(EnergyWindowsTest, EnergyReductionGrowsHoldsClosesOnce) {
    auto& window = EnergyReduction::Build(Canvas());
    window.Init();
    int clicked = 0;
    auto c = window.CloseBtnClicked.Subscribe([&] { ++clicked; });
    window.Open();
    auto* icon = window.reducedEnergyIcon.Get();
    ASSERT_TRUE(icon);
    EXPECT_FLOAT_EQ(icon->localScale().x, 0);
    Platform::TweenManager::Default().Update(0.3, 0.3);
    EXPECT_NEAR(icon->localScale().x, 1.5f, 1e-4);
    Platform::TweenManager::Default().Update(0.4, 0.4);
    EXPECT_EQ(clicked, 0);
    Platform::TweenManager::Default().Update(0.11, 0.11);
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(window.sceneObject().activeSelf());
    // The scale is back at zero, ready for the window to be opened again.
    EXPECT_FLOAT_EQ(icon->localScale().x, 0);

    // The close button ends it earlier, once.
    window.Open();
    Platform::TweenManager::Default().Update(0.1, 0.1);
    window.closeButton->Press();
    // A full second is longer than the whole animation. The count of 2, one for each opening,
    // shows that the press also stopped the automatic close.
    Platform::TweenManager::Default().Update(1.0, 1.0);
    EXPECT_EQ(clicked, 2);
    EXPECT_FLOAT_EQ(icon->localScale().x, 0);
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
