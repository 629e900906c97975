// The earned-currencies list: the gem panel's count, burst and text width, the other currencies'
// elements revealed one after another on a grid of up to three columns.

#include "economy/earning_ui.h"

#include <gtest/gtest.h>

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "support/headless_fixture.h"

namespace Quillmoor::Economy {
namespace {

using Payment::ProductEarning;

// Drives the list on a simulated clock: Make builds a canvas holding a 520 by 420 list, Init hands
// it the earnings, and Run moves time on before the tests read texts and active flags. Whatever is
// checked straight after Init is therefore the state at time zero. Init may be called again on the
// same list, and the new earnings then replace what the earlier call showed.
class EarningUiTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        o.step = 0.05;
        return o;
    }
    EarningUI& Make() {
        Platform::SceneObject& root = MakeObject("Canvas");
        Platform::UI::EnsureRectTransform(root).Stretch();
        root.AddComponent<Platform::UI::Canvas>();
        Platform::UI::RectTransform& list = Platform::UI::EnsureRectTransform(root.CreateChild("List"));
        list.SetSizeDelta({520, 420});
        return list.sceneObject().AddComponent<EarningUI>();
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest step. In doubles 0.3 / 0.05 comes out just under 6, so
        // a plain cast would run five steps (0.25 s) instead of six.
        for (int i = 0, n = static_cast<int>(seconds / 0.05 + 0.5); i < n; ++i) Step();
    }
    static std::string Text(const PowerupEarningUIElement* e) { return e->_powerupCountText->text(); }
    // A null component counts as not shown, so an EXPECT_FALSE on this passes for a missing
    // element as well as for a hidden one.
    static bool Shown(const Platform::Component* c) { return c && c->sceneObject().activeSelf(); }
};

TEST_F(EarningUiTest, GemsCountUpThenTheOtherEarningsRevealHalfASecondApart) {
    EarningUI& ui = Make();
    ui.Init({{CurrencyName::Gem, 50}, {CurrencyName::HammerPowerUp, 3}, {CurrencyName::Energy, 30}});
    GemEarningUI& gem = *ui._gemEarningUi;
    EXPECT_TRUE(Shown(&gem));
    EXPECT_EQ(gem._gemCountText->text(), "+0");
    EXPECT_EQ(gem.burstCount(), static_cast<std::size_t>(GemEarningUI::BurstCount));
    PowerupEarningUIElement* hammer = ui.ElementFor(CurrencyName::HammerPowerUp);
    PowerupEarningUIElement* energy = ui.ElementFor(CurrencyName::Energy);
    ASSERT_NE(hammer, nullptr);
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(ui.GridColumns(), 2);
    // The gem takes a row of its own count here: three earnings give three rows, while the two
    // columns match the two earnings besides the gem.
    EXPECT_EQ(ui.RowCount(), 3);
    EXPECT_TRUE(Shown(hammer->_powerupCountText.Get()));
    EXPECT_FALSE(Shown(energy->_powerupCountText.Get())) << "the second waits half a second";
    Run(0.3);
    EXPECT_FALSE(Shown(energy->_powerupCountText.Get()));
    // The check above falls at 0.3 s, before the half-second mark; this run brings the clock to
    // 0.6 s, just past it.
    Run(0.3);
    EXPECT_TRUE(Shown(energy->_powerupCountText.Get()));
    Run(2.5);
    EXPECT_EQ(gem._gemCountText->text(), "+50");
    EXPECT_EQ(gem.burstCount(), 0u);
    EXPECT_EQ(Text(hammer), "x3");
    EXPECT_EQ(Text(energy), "30" + std::string(PowerupEarningUIElement::MinutesSuffix));
    EXPECT_FLOAT_EQ(hammer->_powerupImage->sceneObject().localScale().x, 1.0f);
}

TEST_F(EarningUiTest, ColumnsPanelsAndElementsFollowTheList) {
    EarningUI& ui = Make();
    ui.Init({{CurrencyName::Coin, 1}, {CurrencyName::Coupon, 2}, {CurrencyName::HammerPowerUp, 3},
             {CurrencyName::Energy, 4}});
    EXPECT_EQ(ui.GridColumns(), 3);
    EXPECT_FALSE(Shown(ui._gemEarningUi.Get()));
    ui.Init({{CurrencyName::Gem, 5}});
    EXPECT_TRUE(Shown(ui._gemEarningUi.Get()));
    EXPECT_FALSE(Shown(ui.ElementFor(CurrencyName::Coin)));
    EXPECT_EQ(ui.RowCount(), 1);
    // Two earnings of one currency share an element; the later one wins.
    ui.Init({{CurrencyName::HammerPowerUp, 3}, {CurrencyName::HammerPowerUp, 7}});
    Run(2);
    EXPECT_EQ(Text(ui.ElementFor(CurrencyName::HammerPowerUp)), "x7");
    // Both entries landed in one element, yet two columns are expected, so the column count does
    // not follow the number of distinct elements.
    EXPECT_EQ(ui.GridColumns(), 2);
}

TEST_F(EarningUiTest, GemTextWidthAndNoBurstForNothing) {
    EarningUI& ui = Make();
    struct Row {
        std::uint32_t count;
        float width;
    };
    for (Row row : {Row{12345, 138}, Row{5, 46}}) {
        ui.Init({{CurrencyName::Gem, row.count}});
        // The width is read before any time passes, so it must already fit the final amount and
        // not the starting "+0". It comes to 23 per character with the plus sign: "+12345" has
        // six, giving 138, and "+5" has two, giving 46.
        auto* layout = ui._gemEarningUi->_gemCountText->sceneObject().GetComponent<Platform::UI::LayoutElement>();
        ASSERT_NE(layout, nullptr);
        EXPECT_FLOAT_EQ(layout->preferredWidth(), row.width);
    }
    ui.Init({{CurrencyName::Gem, 0}});
    EXPECT_EQ(ui._gemEarningUi->burstCount(), 0u);
    Run(2.5);
    EXPECT_EQ(ui._gemEarningUi->_gemCountText->text(), "+0");
}

TEST_F(EarningUiTest, ReplayingRestartsAndAListlessOneDoesNothingWhenEnabled) {
    EarningUI& ui = Make();
    ui.sceneObject().SetActive(false);
    ui.sceneObject().SetActive(true);
    EXPECT_EQ(ui.RowCount(), 0);
    ui.Init({{CurrencyName::HammerPowerUp, 3}, {CurrencyName::Energy, 30}});
    // One second is past the half-second wait, so energy is already revealed and finding it hidden
    // after Replay shows that the sequence began again.
    Run(1);
    ui.Replay();
    EXPECT_FALSE(Shown(ui.ElementFor(CurrencyName::Energy)->_powerupCountText.Get()));
    EXPECT_TRUE(ui.IsAnimating());
}

}  // namespace
}  // namespace Quillmoor::Economy
