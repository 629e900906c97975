// Bare and broken window templates through every run-time layout rule: what a template lacks is
// skipped, nothing logs, throws or crashes, and surplus parts go (footer docks at once, backdrops
// at the end of the frame).

#include <functional>
#include <string>
#include <vector>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "chat_ui_fixture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatScreenStateView;
using Chat::Presentation::ChatUiLayoutUtility;
using Chat::Presentation::GroupItemView;
using Chat::Presentation::LayoutWords::DirectChild;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Counts direct children only, adding each name comparison as 0 or 1. A child already marked for
// destruction still counts while it hangs on the parent, so the number depends on whether a frame
// has ended since the surplus was marked.
int BrokenCountNamed(const SceneObject& parent, const std::string& name) {
    int n = 0;
    for (std::size_t i = 0; i < parent.childCount(); ++i) n += parent.GetChild(i).name() == name;
    return n;
}

// Runs whole templates through the layout rules and reads the result from the object tree and from
// the collected log messages. EveryRule is the shared pass; the tests build a window, call it or
// single rules, let frames run where a deferred destroy matters, and then count what is left.
class ChatBrokenTemplateTest : public ChatUiFixture {
protected:
    // The base SetUp has to come first: it makes the asset folder that the colour record is copied
    // into, and it installs a sink of its own, which the one set here replaces. The base TearDown
    // clears the sink, so the captured this is not called after the test.
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        // Errors count too, not only the warnings the fixture keeps.
        Platform::Diag::SetSink(
            [this](Platform::Diag::Level level, std::string_view, std::string_view message) {
                // Compares by order, so a level above Warning lands in warnings_ too; the base
                // sink tests for equality and would let an error pass unnoticed.
                if (level >= Platform::Diag::Level::Warning) warnings_.emplace_back(message);
            });
    }

    // Every window, screen, list and row rule, as the windows run them, on one template.
    static void EveryRule(SceneObject& window) {
        // The three components are looked up rather than passed as references, because each lookup
        // can give null and the rule has to take that.
        ChatUiLayoutUtility::ConfigureOverlayWindow(window.GetComponent<UI::RectTransform>(),
                                                    window.GetComponent<UI::Canvas>(),
                                                    window.GetComponent<UI::GraphicRaycaster>(), 130);
        ChatUiLayoutUtility::EnsureWindowBlocksInput(&window);
        ChatUiLayoutUtility::EnsureModalBackdrop(&window);
        ChatUiLayoutUtility::ApplyHubLayout(&window);
        // Looked up once per pass and null when the window has no direct child "Panel", as in the
        // first two templates. The calls below get that null unchecked, and so does
        // DirectChild(panel, ...), so each of them must accept a missing panel.
        SceneObject* panel = DirectChild(&window, "Panel");
        ChatUiLayoutUtility::ApplyChatScreenLayout(panel);
        ChatUiLayoutUtility::ReapplyChatHeaderLabels(panel);
        ChatUiLayoutUtility::ApplyListScreenLayout(panel);
        ChatUiLayoutUtility::ApplyGroupListScreenLayout(panel);
        ChatUiLayoutUtility::ApplyGroupDetailsLayout(panel);
        // Called with the flag on and a count of 3, then with the flag off and 0, so one pass runs
        // both settings and the second call has to cope with what the first left behind.
        ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(panel, true, 3);
        ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(panel, false, 0);
        // "InviteButton" exists in just one template, where it is a plain rectangle without a
        // Button; in the others the rule gets null.
        ChatUiLayoutUtility::ApplyGroupDetailsHeaderButton(DirectChild(panel, "InviteButton"), 20,
                                                           Platform::Color::White());
        ChatUiLayoutUtility::EnsureGroupDetailsRequestsScroll(DirectChild(panel, "RequestsSection"));
        // The search starts at the window, not at the panel, so an input bar placed straight on
        // the window is configured although panel is null.
        ChatUiLayoutUtility::ConfigureChatInputWidget(
            Chat::Presentation::LayoutWords::FindDeep(&window, "ChatInput"));
        // Gathered after the requests rule above, so a scroll view which that rule sets up is in
        // the list as well. All the scroll rules run on each one, although a real screen would
        // need just some of them.
        for (UI::ScrollRect* scroll : window.GetComponentsInChildren<UI::ScrollRect>(true)) {
            ChatUiLayoutUtility::ConfigureScrollList(scroll, true);
            ChatUiLayoutUtility::ConfigureChatMessageScrollList(scroll);
            ChatUiLayoutUtility::PrepareDynamicScrollList(scroll, 148);
            // content() is read again for each call and handed on unchecked. The "missing
            // children" template adds a ScrollRect without setting its content, so a null here is
            // part of what is tested.
            ChatUiLayoutUtility::ConfigureMemberScrollContent(scroll->content());
            ChatUiLayoutUtility::RebuildScrollContent(scroll->content());
            ChatUiLayoutUtility::ApplyScrollContentHeight(scroll->content());
        }
        for (GroupItemView* row : window.GetComponentsInChildren<GroupItemView>(true)) {
            // Binding null leaves the row without a group, and RefreshLayout then has to work on a
            // row that has neither data nor, in most templates, any child labels.
            row->Bind(nullptr);
            row->RefreshLayout();
            // The rectangle is fetched with GetComponent, which adds nothing, so a row built by
            // Bare may hand the rule a null.
            ChatUiLayoutUtility::ConfigureGroupListItem(row->sceneObject().GetComponent<UI::RectTransform>());
        }
        // Moves the panel among the window's children, so it can change which "Panel" the next
        // pass finds. It stays after the rules that work on the panel found above.
        ChatUiLayoutUtility::EnsureModalLayerOrder(&window);
        ChatUiLayoutUtility::DisableScreenStateInputBlockers(panel);
        ChatUiLayoutUtility::EnsureOverlayInputEnabled(&window);
        ChatUiLayoutUtility::SetModalBackdropRaycast(&window, true);
        // The last setting wins: a pass ends with the backdrop's touches off, and the following
        // pass has to start from that state.
        ChatUiLayoutUtility::SetModalBackdropRaycast(&window, false);
        ChatUiLayoutUtility::ClearDecorativeSurfaces(panel);
    }

    // Plain objects: no rectangle unless asked.
    static SceneObject& Bare(SceneObject& parent, const std::string& name) {
        // Unlike Ui, this does not call EnsureRectTransform. It is static and touches no fixture
        // state, so the table's lambdas can use it without capturing this.
        return parent.CreateChild(name);
    }
};

// Takes each damaged template through two passes in one frame, then two frames, and checks what
// remains and that nothing was logged. The calls with null arguments come last, outside the table.
TEST_F(ChatBrokenTemplateTest, EveryRuleSkipsWhatATemplateLacks) {
    struct Row {
        const char* name;
        std::function<void(SceneObject& window)> build;
    };
    // Each row fills a fresh window that already has a rectangle, a Canvas and a GraphicRaycaster.
    // A new kind of damage needs just a name, which shows in the failure trace, and a builder.
    const Row rows[] = {
        {"an empty window", [](SceneObject&) {}},
        {"no Panel: its parts straight on the window",
         [this](SceneObject& window) {
             // These names are what the rules look for under the panel. Here they hang one level
             // too high, so a lookup through the null panel must miss them.
             Ui("Header", &window);
             Ui("ChatInput", &window).AddComponent<UI::Button>();
             Ui("Navigation", &window);
             Ui("FooterDock", &window);
             Ui("RequestsSection", &window);
         }},
        {"no rectangles anywhere",
         [](SceneObject& window) {
             SceneObject& panel = Bare(window, "Panel");
             Bare(panel, "Header");
             Bare(panel, "Title").AddComponent<UI::TextLabel>();
             SceneObject& bar = Bare(panel, "ChatInput");
             Bare(bar, "Send").AddComponent<UI::Button>();
             Bare(bar, "Field").AddComponent<UI::InputField>();
             Bare(panel, "Navigation");
             // Two docks, the first with a button and the second empty, so merging docks is also
             // tried on objects that were given no rectangle.
             Bare(Bare(panel, "FooterDock"), "JoinButton");
             Bare(panel, "FooterDock");
             SceneObject& section = Bare(panel, "RequestsSection");
             // "RequestScroll" has the expected name and a viewport but no ScrollRect, so finding
             // it by name is not enough for the rule to use it.
             Bare(Bare(section, "RequestScroll"), "Viewport");
             Bare(panel, "ScreenState").AddComponent<ChatScreenStateView>();
             Bare(panel, "Row").AddComponent<GroupItemView>();
             // The backdrop already exists but has neither rectangle nor image. The rules must
             // adopt it: making another would break the count of one checked after the frames.
             Bare(window, "ModalBackdrop");
         }},
        {"missing children",
         [this](SceneObject& window) {
             SceneObject& panel = Ui("Panel", &window);
             Ui("Navigation", &panel);
             Ui("ChatInput", &panel);
             Ui("RequestsSection", &panel);
             Ui("ScreenState", &panel).AddComponent<ChatScreenStateView>();
             Ui("Scroll", &panel).AddComponent<UI::ScrollRect>();
             Ui("GroupItem", &panel).AddComponent<GroupItemView>();
         }},
        {"children of the wrong kind",
         [this](SceneObject& window) {
             SceneObject& panel = Ui("Panel", &window);
             // Each part has the right name with an unexpected component, or lacks the expected
             // one, so a rule that trusts the name and uses the component unchecked would crash
             // here.
             Ui("Header", &panel).AddComponent<UI::ScrollRect>();
             Ui("Title", &panel).AddComponent<UI::Image>();
             Ui("Presence", &panel).AddComponent<UI::Button>();
             Ui("ChatInput", &panel).AddComponent<UI::TextLabel>();
             SceneObject& navigation = Ui("Navigation", &panel);
             navigation.AddComponent<UI::TextLabel>();
             Bare(navigation, "Tab").AddComponent<UI::Button>();
             Ui("ContentRoot", &panel).AddComponent<UI::InputField>();
             Ui("FooterDock", &panel).AddComponent<UI::Button>();
             Ui("InviteButton", &panel);
             Ui("OpenChatButton", &Ui("GroupName", &panel));
             SceneObject& section = Ui("RequestsSection", &panel);
             Ui("RequestScroll", &section).AddComponent<UI::Image>();
             Ui("RequestsList", &section);
             // A scroll view that is its own content, and one whose content is a row.
             SceneObject& self = Ui("SelfScroll", &panel);
             auto& selfScroll = self.AddComponent<UI::ScrollRect>();
             // Content and scroll view are one rectangle, so a rule that resizes the content
             // resizes the view it measures, and a walk between the two comes back to where it
             // began.
             selfScroll.SetContent(&Rect(self));
             SceneObject& odd = Ui("OddScroll", &panel);
             auto& oddScroll = odd.AddComponent<UI::ScrollRect>();
             SceneObject& row = Ui("GroupRow", &odd);
             row.AddComponent<GroupItemView>();
             // The content is itself a GroupItemView, so the same object goes through the content
             // rules in one loop of EveryRule and through the row rules in the next.
             oddScroll.SetContent(&Rect(row));
             SceneObject& state = Ui("ScreenState", &panel);
             state.AddComponent<ChatScreenStateView>();
             Ui("InputBlocker", &state).AddComponent<UI::TextLabel>();
             Ui("ModalBackdrop", &window).AddComponent<UI::TextLabel>();
         }},
        {"duplicated children",
         [this](SceneObject& window) {
             // Three backdrops before the panel: one is to be kept and two are surplus, and those
             // two are still children during the second pass.
             for (int i = 0; i < 3; ++i) Ui("ModalBackdrop", &window);
             SceneObject& panel = Ui("Panel", &window);
             for (int i = 0; i < 2; ++i) {
                 Ui("Header", &panel);
                 Ui("Title", &panel).AddComponent<UI::TextLabel>();
                 SceneObject& bar = Ui("ChatInput", &panel);
                 Ui("SendButton", &bar).AddComponent<UI::Button>();
                 Ui("Navigation", &panel);
                 Ui("ContentRoot", &panel);
                 SceneObject& section = Ui("RequestsSection", &panel);
                 Ui("RequestScroll", &section);
                 Ui("RequestScroll", &section);
                 Ui("RequestsList", &section);
                 // Each of the two docks has its own "JoinButton", so folding them into one dock
                 // also meets two buttons of the same name.
                 Ui("JoinButton", &Ui("FooterDock", &panel));
                 SceneObject& state = Ui("ScreenState", &panel);
                 state.AddComponent<ChatScreenStateView>();
                 Ui("InputBlocker", &state);
                 Ui("InputBlocker", &state);
             }
         }},
        // The layer order puts the first "Panel" last, so the next lookup finds the other one.
        {"two Panels",
         [this](SceneObject& window) {
             for (int i = 0; i < 2; ++i) {
                 SceneObject& panel = Ui("Panel", &window);
                 Ui("Header", &panel);
                 Ui("JoinButton", &Ui("FooterDock", &panel));
             }
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A canvas of its own for each row keeps the templates apart. Nothing here destroys the
        // earlier ones, so RunFrames updates them too and a late message from one would show under
        // a later row's trace.
        SceneObject& window = Ui("Window", &CanvasOf({1280, 720}));
        window.AddComponent<UI::Canvas>();
        window.AddComponent<UI::GraphicRaycaster>();
        row.build(window);
        EXPECT_NO_THROW(EveryRule(window));
        // A second pass finds what the first made and makes nothing more.
        EXPECT_NO_THROW(EveryRule(window));
        // The frames must run before the counting: surplus backdrops leave at the frame's end, so
        // counting now would still give 3 for the duplicated template.
        EXPECT_NO_THROW(RunFrames(2));
        // Exactly one for each row. The empty window starts with 0 and gets one made; the
        // duplicated template starts with 3 and loses two.
        EXPECT_EQ(BrokenCountNamed(window, "ModalBackdrop"), 1);
        for (std::size_t i = 0; i < window.childCount(); ++i)
            if (SceneObject& panel = window.GetChild(i); panel.name() == "Panel") {
                // At most one, since a panel need not have a dock. The loop visits every "Panel",
                // because with two of them a lookup by name would check just the first.
                EXPECT_LE(BrokenCountNamed(panel, "FooterDock"), 1);
            }
        EXPECT_TRUE(warnings_.empty()) << (warnings_.empty() ? "" : warnings_.front());
        // Emptied for the next row, so one template's messages do not fail the rows after it, and
        // the final check below sees just the calls with missing arguments.
        warnings_.clear();
    }

    // Missing arguments everywhere.
    ChatUiLayoutUtility::ConfigureOverlayWindow(nullptr, nullptr, nullptr, 120);
    ChatUiLayoutUtility::SuppressOverlayWindow(nullptr, nullptr);
    ChatUiLayoutUtility::ApplyTopBand(nullptr, 1, 2);
    ChatUiLayoutUtility::ApplyFillArea(nullptr, 1, 2, 3);
    ChatUiLayoutUtility::DisableRaycastsInSubtree(nullptr, true);
    ChatUiLayoutUtility::ApplyNavigationBar(nullptr);
    ChatUiLayoutUtility::ApplyGroupDetailsFooterDock(nullptr);
    ChatUiLayoutUtility::ApplyGroupDetailsRequestsSection(nullptr, 100, true);
    // With no section there is nothing to hang a scroll view on, so the answer is null rather than
    // a new object.
    EXPECT_EQ(ChatUiLayoutUtility::EnsureGroupDetailsRequestsScroll(nullptr), nullptr);
    ChatUiLayoutUtility::ConfigureRequestsListContent(nullptr);
    ChatUiLayoutUtility::ConfigureChatInputWidget(nullptr);
    EXPECT_FALSE(ChatUiLayoutUtility::HasChatInput(nullptr));
    EXPECT_TRUE(warnings_.empty());
}

// The engine's two destroys: a surplus footer dock is gone at once, so the next pass of the same
// frame sees one dock; surplus backdrops stay, marked, until the frame ends.
TEST_F(ChatBrokenTemplateTest, SurplusDocksGoAtOnceAndSurplusBackdropsAtTheFramesEnd) {
    SceneObject& window = Ui("Window", &CanvasOf({1920, 1080}));
    SceneObject& first = Ui("ModalBackdrop", &window);
    SceneObject& second = Ui("ModalBackdrop", &window);
    SceneObject& third = Ui("ModalBackdrop", &window);
    SceneObject& panel = Ui("Panel", &window);
    Ui("Decor", &window);
    // The dock to be kept is the empty first one, while the two surplus docks hold one button
    // each. The buttons therefore have to move, not merely stay where they were.
    SceneObject& dock = Ui("FooterDock", &panel);
    SceneObject& leave = Ui("LeaveButton", &Ui("FooterDock", &panel));
    SceneObject& join = Ui("JoinButton", &Ui("FooterDock", &panel));

    ChatUiLayoutUtility::ApplyGroupDetailsFooterDock(&panel);
    EXPECT_EQ(BrokenCountNamed(panel, "FooterDock"), 1);
    EXPECT_EQ(DirectChild(&panel, "FooterDock"), &dock);
    // The buttons must be moved out before their docks are destroyed. Otherwise they would go with
    // them, and these references would point at dead objects.
    EXPECT_EQ(leave.parent(), &dock);
    EXPECT_EQ(join.parent(), &dock);
    // The same frame's next pass finds the one dock and its buttons.
    ChatUiLayoutUtility::ApplyGroupDetailsLayout(&panel);
    EXPECT_EQ(BrokenCountNamed(panel, "FooterDock"), 1);
    // Still the two moved buttons: a repeated pass neither adds a button nor loses one.
    EXPECT_EQ(dock.childCount(), 2u);

    ChatUiLayoutUtility::EnsureModalBackdrop(&window);
    // The one kept: first, the panel right after it, black at 0.55, taking touches.
    EXPECT_EQ(first.GetSiblingIndex(), 0u);
    // The panel started at index 3, behind three backdrops. Index 1 shows it was moved ahead of
    // the two surplus ones, which are still children at this point.
    EXPECT_EQ(panel.GetSiblingIndex(), 1u);
    // Ui gave the backdrop no Image, so the rule has to add one. This is an ASSERT because the
    // next lines dereference it.
    ASSERT_NE(first.GetComponent<UI::Image>(), nullptr);
    EXPECT_EQ(first.GetComponent<UI::Image>()->color(), (Platform::Color{0, 0, 0, 0.55f}));
    EXPECT_TRUE(first.GetComponent<UI::Image>()->raycastTarget);
    EXPECT_FALSE(first.IsPendingDestroy());
    EXPECT_TRUE(second.IsPendingDestroy());
    EXPECT_TRUE(third.IsPendingDestroy());
    EXPECT_EQ(BrokenCountNamed(window, "ModalBackdrop"), 3);
    // Lookups by name in the same frame must reach the kept backdrop although two marked ones
    // share its name, and that rests on it standing first.
    EXPECT_EQ(DirectChild(&window, "ModalBackdrop"), &first);
    // A pass in the same frame keeps the first one and marks nothing new.
    ChatUiLayoutUtility::EnsureModalBackdrop(&window);
    EXPECT_FALSE(first.IsPendingDestroy());
    EXPECT_EQ(first.GetSiblingIndex(), 0u);
    RunFrames(1);
    EXPECT_EQ(BrokenCountNamed(window, "ModalBackdrop"), 1);
    EXPECT_EQ(DirectChild(&window, "ModalBackdrop"), &first);
    ChatUiLayoutUtility::EnsureModalLayerOrder(&window);
    EXPECT_EQ(first.GetSiblingIndex(), 0u);
    // EnsureModalBackdrop left the panel at index 1, below "Decor". The layer order moves it to
    // the end, so it is drawn over its siblings, while the backdrop stays at 0.
    EXPECT_EQ(panel.GetSiblingIndex(), window.childCount() - 1);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
