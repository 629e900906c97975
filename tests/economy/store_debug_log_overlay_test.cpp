// The store debug log panel: the game log's lines after redaction, the 250-entry cap, its
// controls (Clear, Hide / Show Logs, Auto, Stack), the escaped rich text and the kind colours.

#include "core/logging/log_buffer.h"
#include "economy/store/store_log.h"
#include "economy/store/ui/store_debug_log_overlay.h"
#include "platform/scene/scene_object.h"
#include "platform/text/rich_text.h"
#include "platform/text/utf8.h"
#include "support/economy/store_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace Quillmoor::Store {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Type = StoreDebugLogOverlay::LogType;

class StoreDebugLogOverlayTest : public Testing::StoreFixture {
protected:
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns a reference.
    StoreDebugLogOverlay& Overlay() {
        auto* overlay = StoreDebugLogOverlay::EnsureExists();
        EXPECT_NE(overlay, nullptr);
        return *overlay;
    }
};

TEST_F(StoreDebugLogOverlayTest, ShowsTheGameLogAfterRedactionAndKeepsTheLatest250) {
    StoreDebugLogOverlay& overlay = Overlay();
    EXPECT_EQ(&Overlay(), &overlay);
    EXPECT_EQ(overlay.sceneObject().name(), "StoreDebugLogOverlay");
    // The overlay writes one line of its own when created. The counts below include it: 1 now,
    // then 3 after two more lines.
    ASSERT_EQ(overlay.Entries().size(), 1u);
    EXPECT_EQ(overlay.Entries()[0].Message, "Store debug log overlay ready.");

    // Goes through the log call rather than AddEntry, so the line passes redaction on its way to
    // the panel.
    StoreDebugLogOverlay::Log("[StoreShopUI] session token=abc123secret");
    StoreLog::Warning("Test", "careful");
    ASSERT_EQ(overlay.Entries().size(), 3u);
    EXPECT_THAT(overlay.Entries()[1].Message, HasSubstr("token=***"));
    // Checks the finished text as well as the stored entry, so the secret cannot reappear through
    // the formatting step.
    EXPECT_THAT(overlay.BuildLogText(), Not(HasSubstr("abc123secret")));
    EXPECT_EQ(overlay.Entries()[2].Type, Type::Warning);
    EXPECT_EQ(overlay.Entries()[2].Time.size(), 8u);  // HH:mm:ss

    overlay.AddEntry("   ", Type::Log);  // blank lines are not kept
    EXPECT_EQ(overlay.Entries().size(), 3u);
    for (int i = 0; i < 300; ++i) overlay.AddEntry("line " + std::to_string(i), Type::Log);
    ASSERT_EQ(overlay.Entries().size(), 250u);
    EXPECT_EQ(overlay.Entries().front().Message, "line 50");
    EXPECT_EQ(overlay.Entries().back().Message, "line 299");

    // Lines logged on another thread arrive with the next frame.
    std::thread([] { StoreDebugLogOverlay::Log("from a worker"); }).join();
    // The thread has been joined, so its line is already waiting and one frame is enough to
    // deliver it.
    Step();
    EXPECT_EQ(overlay.Entries().back().Message, "from a worker");

    // A second overlay goes away; the first stays.
    auto& other = MakeObject("Second");
    other.AddComponent<StoreDebugLogOverlay>();
    // The duplicate removes itself by the next frame, together with the scene object it was added
    // to.
    Step();
    EXPECT_EQ(Platform::SceneObject::Find("Second"), nullptr);
    EXPECT_EQ(StoreDebugLogOverlay::Existing(), &overlay);
}

TEST_F(StoreDebugLogOverlayTest, ControlsClearHideAndShow) {
    StoreDebugLogOverlay& overlay = Overlay();
    Step();
    EXPECT_TRUE(overlay.Panel()->activeInHierarchy());
    EXPECT_FALSE(overlay.ShowLogsButton()->sceneObject().activeSelf());
    EXPECT_THAT(overlay.LogText()->text(), HasSubstr("Store debug log overlay ready."));

    overlay.ClearButton()->Press();
    EXPECT_TRUE(overlay.Entries().empty());
    // Clear empties the entries at once, but the label is checked after a frame has refreshed it.
    Step();
    EXPECT_EQ(overlay.LogText()->text(), "<color=#AAAAAA>No logs yet...</color>");

    // Hiding switches off the panel object. The Show Logs button must be active in the hierarchy
    // at that moment, so it cannot sit under the panel.
    overlay.HideButton()->Press();
    EXPECT_FALSE(overlay.IsVisible());
    EXPECT_FALSE(overlay.Panel()->activeSelf());
    auto* show = overlay.ShowLogsButton();
    EXPECT_TRUE(show->sceneObject().activeInHierarchy());
    auto* label = show->sceneObject().FindChild("Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Platform::UI::TextLabel>()->text(), "Show Logs");
    show->Press();
    EXPECT_TRUE(overlay.IsVisible());
    EXPECT_TRUE(overlay.Panel()->activeSelf());

    // The values are set through the toggles and read back from the overlay, which proves that the
    // controls are wired to its state.
    overlay.StackToggle()->SetIsOn(true);
    EXPECT_TRUE(overlay.ShowStackTrace());
    overlay.AutoToggle()->SetIsOn(false);
    EXPECT_FALSE(overlay.AutoScroll());

    // Sizes along the bottom of the 720 x 1280 screen.
    Step();
    auto* panel = overlay.Panel()->GetComponent<Platform::UI::RectTransform>();
    // 1280 * 0.42 is 537.6. The tolerance of half a unit allows for rounding in the layout.
    EXPECT_NEAR(panel->rect().height, 1280 * 0.42f, 0.5);
    // 700 of the 720 units of screen width, leaving 20 for the sides.
    EXPECT_NEAR(panel->rect().width, 700, 0.5);
    auto* clear = overlay.ClearButton()->GetComponent<Platform::UI::RectTransform>();
    EXPECT_NEAR(clear->rect().width, 90, 0.5);
    EXPECT_NEAR(clear->rect().height, 36, 0.5);
}

TEST_F(StoreDebugLogOverlayTest, TextIsEscapedAndColouredByKind) {
    // The "&lt;" row fixes the order of replacement: ampersands must go before brackets. The other
    // way round "<" would first become "&lt;" and then "&amp;lt;", and the label would show the
    // entity instead of the bracket.
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {{"", ""}, {"a<b>&c", "a&lt;b&gt;&amp;c"}, {"&lt;", "&amp;lt;"}, {"<color=#000000>x</color>", "&lt;color=#000000&gt;x&lt;/color&gt;"}};
    for (const auto& r : rows) EXPECT_EQ(StoreDebugLogOverlay::Escape(r.in), r.out) << r.in;

    // Built by hand with fixed times so that the whole output can be compared. The traces cover
    // real text, empty, blank, and text with brackets.
    std::deque<StoreDebugLogOverlay::LogEntry> entries{
        {"10:00:00", Type::Log, "hello <b>", "trace"},
        {"10:00:01", Type::Warning, "warn", ""},
        {"10:00:02", Type::Error, "bad", "at <main>"},
        {"10:00:03", Type::Assert, "assert", "   "},
        {"10:00:04", Type::Exception, "boom", "frame"},
    };
    // With traces off, each entry gives one line ending in a newline. Error, Assert and Exception
    // share one colour.
    EXPECT_EQ(StoreDebugLogOverlay::BuildLogText(entries, false),
              "<color=#888888>[10:00:00]</color> <color=#FFFFFF>hello &lt;b&gt;</color>\n"
              "<color=#888888>[10:00:01]</color> <color=#FFD166>warn</color>\n"
              "<color=#888888>[10:00:02]</color> <color=#FF6B6B>bad</color>\n"
              "<color=#888888>[10:00:03]</color> <color=#FF6B6B>assert</color>\n"
              "<color=#888888>[10:00:04]</color> <color=#FF6B6B>boom</color>\n");
    // The plain log entry has a trace too, yet it is not printed. The error and the exception show
    // theirs, escaped like the message, and the blank trace of the assert adds no empty line.
    EXPECT_EQ(StoreDebugLogOverlay::BuildLogText(entries, true),
              "<color=#888888>[10:00:00]</color> <color=#FFFFFF>hello &lt;b&gt;</color>\n"
              "<color=#888888>[10:00:01]</color> <color=#FFD166>warn</color>\n"
              "<color=#888888>[10:00:02]</color> <color=#FF6B6B>bad</color>\n<color=#888888>at &lt;main&gt;</color>\n"
              "<color=#888888>[10:00:03]</color> <color=#FF6B6B>assert</color>\n"
              "<color=#888888>[10:00:04]</color> <color=#FF6B6B>boom</color>\n<color=#888888>frame</color>\n");
    // No entries give the placeholder text whatever the trace setting.
    EXPECT_EQ(StoreDebugLogOverlay::BuildLogText({}, true), StoreDebugLogOverlay::EmptyText);
}

TEST_F(StoreDebugLogOverlayTest, AngleBracketsAndLongLinesShowLiterally) {
    StoreDebugLogOverlay& overlay = Overlay();
    overlay.Clear();
    overlay.AddEntry("<b>not bold</b> & <color=#FF0000>", Type::Log);
    // The message is 9001 characters and the trace 4000. Each "<" is escaped to the four
    // characters "&lt;", so the bracket run alone takes 12000 characters of markup.
    overlay.AddEntry(std::string(6000, 'x') + " " + std::string(3000, '<'), Type::Error, std::string(4000, 's'));
    overlay.SetShowStackTrace(true);
    Step();
    Step();
    auto* text = overlay.LogText();
    // The label must have produced a layout for text of this length before its content is judged.
    ASSERT_NE(text->CurrentLayout(), nullptr);
    // What the label draws: the characters themselves, not markup.
    const std::string shown = Platform::EncodeUtf8(Platform::ParseRichText(text->text(), true).text);
    EXPECT_THAT(shown, HasSubstr("<b>not bold</b> & <color=#FF0000>"));
    // The run must come back unbroken: a cut inside it, or through the middle of an entity, would
    // leave fewer than 3000 brackets in a row.
    EXPECT_THAT(shown, HasSubstr(std::string(3000, '<')));
}

}  // namespace
}  // namespace Quillmoor::Store
