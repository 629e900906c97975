// The purchase success window: its earned-items list, opening without confetti or list, and the
// confetti stopping when it closes.

#include "economy/shop/purchase_success_screen.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::HomeDesign::Ui_Menus {
namespace {

using Economy::CurrencyName;

class PurchaseSuccessScreenTest : public Testing::HeadlessFixture {
protected:
    // Builds the window under a new canvas and runs its own Init, which the tests do before they
    // set contents or open it. The Init overloads that take earnings fill the list and the title.
    PurchaseSuccessScreen& Built() {
        auto& screen = PurchaseSuccessScreen::Build(MakeObject("Canvas"));
        screen.Init();
        return screen;
    }
};

TEST_F(PurchaseSuccessScreenTest, OneEarningShowsAOneRowList) {
    auto& screen = Built();
    screen.Open();
    screen.Init(Payment::ProductEarning{CurrencyName::Gem, 500}, "جایزه");
    EXPECT_EQ(screen.earningUI->RowCount(), 1);
    EXPECT_EQ(screen.title->text(), "جایزه");
    // Filling the window again replaces the rows: one earlier row and three new earnings give 3,
    // not 4.
    screen.Init({{CurrencyName::Gem, 800}, {CurrencyName::Energy, 60}, {CurrencyName::HammerPowerUp, 2}}, "خرید موفق");
    EXPECT_EQ(screen.earningUI->RowCount(), 3);
    // The rows' icons pop in one after the other.
    const auto& lastIcon = screen.earningUI->sceneObject().GetChild(2).GetChild(0);
    // The last icon starts at scale 0 and must be at full size after 90 frames, so the delays of
    // all rows together have to fit in that time.
    EXPECT_FLOAT_EQ(lastIcon.localScale().x, 0.0f);
    RunFrames(90);
    EXPECT_FLOAT_EQ(lastIcon.localScale().x, 1.0f);
}

TEST_F(PurchaseSuccessScreenTest, OpensWithoutConfettiAndWithoutAList) {
    auto& screen = Built();
    // Takes both optional parts away before the window is filled, so Init, Open and the close
    // button each run without them.
    Platform::DestroyImmediate(screen.confetti->sceneObject());
    Platform::DestroyImmediate(screen.earningUI->sceneObject());
    screen.Init({{CurrencyName::Gem, 1}}, "خرید موفق");
    screen.Open();
    EXPECT_TRUE(screen.sceneObject().activeSelf());
    screen.CloseBTNPressed();
}

TEST_F(PurchaseSuccessScreenTest, OpeningPlaysTheConfettiAndClosingStopsIt) {
    auto& screen = Built();
    screen.Init({{CurrencyName::Gem, 500}}, "خرید موفق");
    // Filling the window does not start the confetti; opening it does.
    EXPECT_FALSE(screen.confetti->sceneObject().activeSelf());
    screen.Open();
    // Particles are emitted as frames pass, so the count is read after a few of them and not right
    // after Open.
    RunFrames(3);
    EXPECT_TRUE(screen.confetti->sceneObject().activeInHierarchy());
    EXPECT_TRUE(screen.confetti->IsWatching());
    ASSERT_TRUE(screen.confetti->System());
    EXPECT_GT(screen.confetti->System()->particleCount(), 0);
    // Goes through the button's own event, so the test also covers the wiring from the button to
    // closing.
    screen.closeButton->onClick.Raise();
    EXPECT_FALSE(screen.confetti->sceneObject().activeSelf());
    EXPECT_FALSE(screen.confetti->IsWatching());
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Ui_Menus
