// The chat screens' theme reaches the home screen's chat badge and the online board's status line
// through the slots filled at boot; without them both keep their own look.

#include <gtest/gtest.h>

#include "chat_ui/theme/chat_ui_theme.h"
#include "home_ui/icons/icon_buttons.h"
#include "main/chat_ui_wiring.h"
#include "online/presentation/online_visual_board_background.h"
#include "platform/ui/rect_transform.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using HomeDesign::Ui_Menus::ChatButton;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Runs each test on a headless scene with empty theme slots; a test that wants the chat theme
// installs it itself.
class ChatUiWiringTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        // Cleared before the scene is built and again after it is torn down. Otherwise a theme
        // installed by one test would still fill the slots in the test that needs them empty.
        Testing::ResetAllStatics();
        HeadlessFixture::SetUp();
    }
    void TearDown() override {
        HeadlessFixture::TearDown();
        Testing::ResetAllStatics();
    }
    // Builds the button's object by hand, with its rectangle and Button in place by the time the
    // ChatButton is added.
    ChatButton& MakeChatButton() {
        SceneObject& o = MakeObject("Chat");
        UI::EnsureRectTransform(o).SetSizeDelta({112, 112});
        o.AddComponent<UI::Button>();
        return o.AddComponent<ChatButton>();
    }
};

TEST_F(ChatUiWiringTest, TheBadgeDrawsTheThemesDotAndCountsAsBefore) {
    // Comes before the button is made, so the slots are filled by the time the badge is built.
    InstallChatUiTheme();
    ChatButton& chat = MakeChatButton();
    struct Row {
        int count;
        const char* text;
    };
    // The rows sit on both sides of the cap: 99 is still written out, 100 is the first count shown
    // as 99+.
    for (const Row& row : {Row{1, "1"}, Row{99, "99"}, Row{100, "99+"}}) {
        chat.SetBadgeCount(row.count);
        ASSERT_NE(chat.badgeImage(), nullptr);
        EXPECT_TRUE(chat.badgeImage()->sceneObject().activeSelf());
        EXPECT_EQ(chat.badgeText()->text(), row.text);
    }
    EXPECT_EQ(chat.badgeImage()->sprite(), Chat::Presentation::ChatUiTheme::GetPresenceDotSprite());
    // The theme supplies the dot's sprite only; the colour stays the button's own.
    EXPECT_EQ(chat.badgeImage()->color(), ChatButton::BadgeColor);
    chat.SetBadgeCount(0);
    // A count of zero switches the badge's object off but does not destroy it, so its image can
    // still be asked.
    EXPECT_FALSE(chat.badgeImage()->sceneObject().activeSelf());
}

TEST_F(ChatUiWiringTest, WithoutTheSlotsTheBadgeKeepsItsOwnDot) {
    ChatButton& chat = MakeChatButton();
    chat.SetBadgeCount(7);
    ASSERT_NE(chat.badgeImage(), nullptr);
    // Checked first, because a missing sprite would also differ from the theme's and let the next
    // check pass for the wrong reason.
    ASSERT_NE(chat.badgeImage()->sprite(), nullptr);
    EXPECT_NE(chat.badgeImage()->sprite(), Chat::Presentation::ChatUiTheme::GetPresenceDotSprite());
    // Sprites are compared by address, so the fallback has to hand out the same sprite on every
    // call.
    EXPECT_EQ(chat.badgeImage()->sprite(), HomeDesign::Ui_Menus::ChatBadgeTheme::PresenceDotSprite());
    EXPECT_EQ(chat.badgeText()->text(), "7");
}

TEST_F(ChatUiWiringTest, TheOnlineStatusLineTakesTheBodyStyle) {
    // The board background takes its style when it is created, so the theme goes in first.
    InstallChatUiTheme();
    auto& background = Online::OnlineVisualBoardBackground::Create(nullptr);
    UI::TextLabel* status = background.Status();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->richText());
    EXPECT_FALSE(status->raycastTarget);
    EXPECT_EQ(status->color(), Chat::Presentation::ChatUiTheme::BodyTextColor());
    EXPECT_EQ(status->direction(), Platform::TextDirection::RightToLeft);
}

}  // namespace
}  // namespace Quillmoor::Main
