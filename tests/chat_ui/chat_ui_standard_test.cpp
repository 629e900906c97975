// The standard styling of chat controls: action buttons by role, tabs, the hub's action rows and
// the panel chrome.

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/theme/chat_ui_standard.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::ChatUiStandard;
using Platform::Color;
using Platform::SceneObject;
using Platform::Vector2;
using Role = ChatUiStandard::ActionRole;
namespace UI = Platform::UI;

// Most tests here make buttons with known starting values, run one styling call and check what
// changed and what stayed. The shipped palette is loaded first, so the literal colours in the
// checks are its values.
class ChatStandardTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
    }
    // These are plain pointers to components that belong to scene objects. The struct owns nothing
    // and can be copied freely while those objects live.
    struct ActionButton {
        UI::Button* button;
        UI::Image* image;
        UI::TextLabel* label;
    };
    // The starting text "old" and size 30 are markers: a check can tell a value that styling
    // replaced from one it left alone. No target graphic is set here; tests that need one set it
    // themselves.
    ActionButton MakeButton(SceneObject* parent = nullptr, const char* text = "old") {
        SceneObject& o = Ui("Button", parent);
        auto* image = &o.AddComponent<UI::Image>();
        auto* button = &o.AddComponent<UI::Button>();
        auto* label = &Ui("Label", &o).AddComponent<UI::TextLabel>();
        label->SetText(text);
        label->SetFontSize(30);
        return {button, image, label};
    }
};

TEST_F(ChatStandardTest, ActionButtonsByRole) {
    struct Row {
        Role role;
        Color fill;
    };
    for (const Row& row : {Row{Role::Primary, {0.16f, 0.5f, 0.36f, 1}}, Row{Role::Secondary, Color::White()},
                           Row{Role::Destructive, {0.55f, 0.18f, 0.18f, 1}}}) {
        SCOPED_TRACE(static_cast<int>(row.role));
        ActionButton b = MakeButton();
        // Both raycast flags start the wrong way round, so the checks below fail unless the
        // styling really sets them.
        b.label->raycastTarget = true;
        b.image->raycastTarget = false;
        ChatUiStandard::StyleAction(b.button, row.role, "\u062a\u0627\u06cc\u06cc\u062f", nullptr, 22.0f);
        EXPECT_EQ(b.image->color(), row.fill);
        // MakeButton set no target graphic, so the styling must have filled in the button's own
        // image.
        EXPECT_EQ(b.button->targetGraphic(), b.image);
        EXPECT_EQ(b.label->text(), "\u062a\u0627\u06cc\u06cc\u062f");
        EXPECT_EQ(b.label->color(), Color::White());
        EXPECT_TRUE(b.label->bold());
        EXPECT_EQ(b.label->horizontalAlignment(), UI::HorizontalAlign::Center);
        EXPECT_EQ(b.label->fontSize(), 22);
        // The label must not catch pointer hits and the image must, so that a click anywhere on
        // the button lands on its image.
        EXPECT_FALSE(b.label->raycastTarget);
        EXPECT_TRUE(b.image->raycastTarget);
    }
}

TEST_F(ChatStandardTest, AnEmptyTextKeepsTheLabelAndTheColourLockKeepsItsSize) {
    ActionButton b = MakeButton();
    // Here the text is left to its default. The label keeps its words but still gets the weight
    // and colour of an action button.
    ChatUiStandard::StyleAction(b.button, Role::Primary);
    EXPECT_EQ(b.label->text(), "old");
    EXPECT_TRUE(b.label->bold());
    EXPECT_EQ(b.label->color(), Color::White());

    SceneObject& locked = Ui("Locked");
    // The lock is set on the parent and reaches the button below it, so one component can cover a
    // whole template.
    locked.AddComponent<ChatUiInspectorLayout>()._preserveTemplateColors = true;
    ActionButton l = MakeButton(&locked);
    ChatUiStandard::StyleAction(l.button, Role::Secondary, "", nullptr, 22.0f);
    // A size of 22 was asked for, yet the authored 30 stays under the lock. Alignment is not
    // covered by it and is still centred.
    EXPECT_EQ(l.label->fontSize(), 30);
    EXPECT_EQ(l.label->horizontalAlignment(), UI::HorizontalAlign::Center);

    // A target graphic set by the template stays, even another object's image.
    ActionButton t = MakeButton();
    UI::Image& elsewhere = Ui("Frame").AddComponent<UI::Image>();
    t.button->SetTargetGraphic(&elsewhere);
    ChatUiStandard::StyleAction(t.button, Role::Primary, "x");
    EXPECT_EQ(t.button->targetGraphic(), &elsewhere);

    // A null button has nothing to check afterwards; the test passes if the call returns.
    ChatUiStandard::StyleAction(nullptr, Role::Primary, "x");
}

TEST_F(ChatStandardTest, TabsStyleTheirImageOnlyWhenItIsTheTarget) {
    ActionButton tab = MakeButton();
    tab.button->SetTargetGraphic(tab.image);
    UI::TextLabel& second = Ui("Hidden", &tab.button->sceneObject()).AddComponent<UI::TextLabel>();
    // The inactive label must be styled as well, or it would show old colours when it is switched
    // on later.
    second.sceneObject().SetActive(false);
    ChatUiStandard::StyleTab(tab.button, true);
    EXPECT_EQ(tab.image->color(), (Color{0.75f, 0.24f, 0.2f, 1}));
    EXPECT_TRUE(tab.label->bold());
    EXPECT_TRUE(second.bold());
    EXPECT_EQ(second.color(), Color::White());

    ActionButton other = MakeButton();
    other.image->SetColor(Color{0, 0, 1, 1});
    // The target is the label here, so the image is treated as decoration and keeps its blue. The
    // label still takes the colour of an inactive tab.
    other.button->SetTargetGraphic(other.label);
    ChatUiStandard::StyleTab(other.button, false);
    EXPECT_EQ(other.image->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(other.label->color(), (Color{0.41f, 0, 0, 1}));
}

TEST_F(ChatStandardTest, TheHubRowsTakeTheirTextsAndSizes) {
    ActionButton requests = MakeButton(), friends = MakeButton(), add = MakeButton();
    ChatUiStandard::StyleHubActionRow(requests.button, friends.button, add.button);
    // Texts are compared with the string provider and not with literals, so a change of wording
    // there does not break this test.
    EXPECT_EQ(requests.label->text(), Chat::Application::ChatUiStrings::FriendRequests());
    EXPECT_EQ(friends.label->text(), Chat::Application::ChatUiStrings::AllFriends());
    EXPECT_EQ(add.label->text(), Chat::Application::ChatUiStrings::AddFriend());
    // Requests is filled as a secondary action and Add as the primary one.
    EXPECT_EQ(requests.image->color(), Color::White());
    EXPECT_EQ(add.image->color(), (Color{0.16f, 0.5f, 0.36f, 1}));
    EXPECT_EQ(add.label->fontSize(), 22);
    ActionButton browse = MakeButton(), create = MakeButton();
    ChatUiStandard::StyleHubGroupsActions(browse.button, create.button);
    EXPECT_EQ(create.label->text(), Chat::Application::ChatUiStrings::CreateGroup());
    // The group actions use size 24, while the hub row above uses 22.
    EXPECT_EQ(browse.label->fontSize(), 24);
}

TEST_F(ChatStandardTest, PanelChromeStylesHeaderAndCloseButtonOnTop) {
    SceneObject& window = Ui("Window", &CanvasOf({1920, 1080}));
    SceneObject& panel = Ui("Panel", &window);
    SceneObject& header = Ui("Header", &panel);
    SceneObject& close = Ui("Close", &panel);
    close.AddComponent<UI::Button>();
    Ui("Body", &panel);
    ChatUiStandard::ApplyPanelChrome(&window);
    // The children start as Header, Close, Body and must end as Body, Header, Close. The close
    // button comes last so that the header does not cover it.
    EXPECT_EQ(panel.GetChild(panel.childCount() - 1).name(), "Close");
    EXPECT_EQ(panel.GetChild(panel.childCount() - 2).name(), "Header");
    EXPECT_EQ(Rect(header).sizeDelta(), (Vector2{613.3334f, 173.3333f}));
    // The header was made without an Image, so the chrome has to add one before it can colour it.
    EXPECT_EQ(header.GetComponent<UI::Image>()->color(), (Color{0.82f, 0.24f, 0.2f, 1}));
    EXPECT_EQ(Rect(close).sizeDelta(), (Vector2{96, 96}));
}

TEST_F(ChatStandardTest, UnderTheLockTheChromeOnlyMovesToTheEnd) {
    SceneObject& window = Ui("Window", &CanvasOf({1920, 1080}));
    // The component is added with its default settings; its presence alone is enough to lock sizes
    // and colours here.
    window.AddComponent<ChatUiInspectorLayout>();
    SceneObject& panel = Ui("Panel", &window);
    SceneObject& close = Ui("CloseBtn", &panel);
    // The sizes and the green are unlike the standard chrome values, so any restyling would show
    // in the checks below.
    Rect(close).SetSizeDelta({33, 33});
    UI::Image& closeImage = close.AddComponent<UI::Image>();
    closeImage.SetColor(Color{0, 1, 0, 1});
    SceneObject& header = Ui("Header", &panel);
    Rect(header).SetSizeDelta({300, 80});
    Ui("Body", &panel);
    ChatUiStandard::ApplyPanelChrome(&window);
    // The close button was created before the header and still ends after it. The final order is
    // therefore fixed by role and not taken over from the template.
    EXPECT_EQ(panel.GetChild(2).name(), "CloseBtn");
    EXPECT_EQ(panel.GetChild(1).name(), "Header");
    EXPECT_EQ(Rect(close).sizeDelta(), (Vector2{33, 33}));
    EXPECT_EQ(Rect(header).sizeDelta(), (Vector2{300, 80}));
    EXPECT_EQ(closeImage.color(), (Color{0, 1, 0, 1}));
    // Under the lock no Image is added to the header either, unlike in the test above.
    EXPECT_EQ(header.GetComponent<UI::Image>(), nullptr);
}

// Three cases must leave the scene alone: a window without a panel, a panel with neither header
// nor close button, and a null window.
TEST_F(ChatStandardTest, ChromeWithoutPanelOrPartsDoesNothing) {
    SceneObject& bare = Ui("Window");
    SceneObject& body = Ui("Body", &bare);
    ChatUiStandard::ApplyPanelChrome(&bare);
    EXPECT_EQ(bare.childCount(), 1u);
    SceneObject& window = Ui("Window");
    SceneObject& panel = Ui("Panel", &window);
    SceneObject& first = Ui("First", &panel);
    Ui("Second", &panel);
    ChatUiStandard::ApplyPanelChrome(&window);
    // First would no longer be at index 0 if the chrome had moved children it does not know to the
    // end.
    EXPECT_EQ(panel.GetChild(0).name(), "First");
    EXPECT_EQ(first.GetComponents<UI::Image>().size(), 0u);
    EXPECT_EQ(body.GetComponents<UI::Image>().size(), 0u);
    ChatUiStandard::ApplyPanelChrome(nullptr);
}

// Areas are picked by name: ScreenState and RequestsPanel are placed, while Other keeps its
// starting size of 100 by 100.
TEST_F(ChatStandardTest, ListAndChatPanelContentAreas) {
    SceneObject& panel = Ui("Panel");
    auto& screen = Rect(Ui("ScreenState", &panel));
    auto& requests = Rect(Ui("RequestsPanel", &panel));
    auto& other = Rect(Ui("Other", &panel));
    ChatUiStandard::ApplyPanelContentAreas(&panel);
    EXPECT_EQ(screen.anchoredPosition(), (Vector2{6, -35.218834f}));
    EXPECT_EQ(requests.sizeDelta(), (Vector2{-64, -231.20235f}));
    EXPECT_EQ(other.sizeDelta(), (Vector2{100, 100}));
    ChatUiStandard::ApplyChatPanelLayout(&panel);
    // The chat layout runs on the same panel after the list layout and replaces the place it gave
    // ScreenState, so the order of the two calls decides the result.
    EXPECT_EQ(screen.offsetMin(), (Vector2{52, 168}));
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
