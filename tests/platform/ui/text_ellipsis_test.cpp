// Ellipsis overflow only where something is cut: a one-line text in a box lower than its line
// shows whole, a text too wide for its box still ends with "…".

#include <gtest/gtest.h>

#include "platform/text/text_layout.h"
#include "platform/ui/text_label.h"
#include "ui_fixture.h"

namespace UiTest {
namespace {

using TextEllipsisTest = UiFixture;

TEST_F(TextEllipsisTest, OnlyCutTextEndsWithAnEllipsis) {
    RectTransform& rt = Child("Low", {400, 20});  // lower than a 24 px line
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(24);
    label.SetWrap(false);
    label.SetOverflow(TextOverflow::Ellipsis);
    label.SetText("Shop");
    ASSERT_NE(label.CurrentLayout(), nullptr);
    EXPECT_EQ(label.CurrentLayout()->text, U"Shop");

    label.SetText("A status line far too long for a box four hundred pixels wide");
    const std::u32string& shown = label.CurrentLayout()->text;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), U'\u2026');
}

}  // namespace
}  // namespace UiTest
