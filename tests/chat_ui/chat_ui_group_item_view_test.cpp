// The group row: its self-repair from a bare template, the action button by membership, the text
// column, stray labels, the layout lock, and group texts shown as plain text.

#include <memory>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "platform/text/text_measurer.h"
#include "platform/ui/layout.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatGroupMembershipState;
using Chat::Domain::ChatGroupModel;
using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::GroupItemView;
using Chat::Presentation::LayoutWords::DirectChild;
using Platform::Color;
using Platform::SceneObject;
using Platform::Vector2;
namespace UI = Platform::UI;

// Fixture for the group row tests. A test first builds a template with Template(), adds any labels
// the case needs, and only then adds the GroupItemView, because the view does its layout pass at
// the moment it is added. Children put in later would miss that pass. Group() supplies the model
// that Bind reads.
class ChatGroupRowTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        // The colour record is put in place after the base set-up and before any row exists, so a
        // view finds it from its first pass on.
        UseShippedRecord("Ui/Theme/ChatUiColors");
    }
    // The bare template: a root with an image and a button, under a list content.
    SceneObject& Template(bool locked = false) {
        SceneObject& content = Ui("Content");
        Rect(content).SetSizeDelta({900, 1000});
        SceneObject& row = Ui("GroupItem", &content);
        // The lock component has to be on the row before the view is added, since the view's own
        // pass runs on being added and would otherwise lay the row out.
        if (locked) row.AddComponent<ChatUiInspectorLayout>();
        row.AddComponent<UI::Image>();
        row.AddComponent<UI::Button>();
        return row;
    }
    // Makes a group with a fixed id and name. LastMessage stays unset and the description is empty
    // by default, so a test that wants a subtitle or a time must add one itself.
    static std::shared_ptr<ChatGroupModel> Group(ChatGroupMembershipState membership, std::string description = "") {
        auto group = std::make_shared<ChatGroupModel>();
        group->GroupId = "g1";
        group->Name = "Tea House";
        group->Description = std::move(description);
        group->Membership = membership;
        return group;
    }
};

// Starts from a row with only an image and a button and checks which children the view adds, which
// are hidden, and how the existing components are wired.
TEST_F(ChatGroupRowTest, ABareTemplateGetsAFullRowHiddenUntilBound) {
    SceneObject& row = Template();
    auto& view = row.AddComponent<GroupItemView>();
    // The pass is already done here, with no Bind and no frame run in between.
    EXPECT_TRUE(view.layoutApplied());
    struct Part {
        const char* name;
        const char* child;
    };
    // Pairs a part with the child it must contain; a null child means the part stands alone.
    // ActionButton, for example, must hold a Label, while Meta needs nothing inside it.
    for (const Part& part : {Part{"Meta", nullptr}, Part{"UnreadBadge", "Count"}, Part{"Avatar", "Initial"},
                             Part{"OnlineIndicator", nullptr}, Part{"ActionButton", "Label"}}) {
        SCOPED_TRACE(part.name);
        SceneObject* made = DirectChild(&row, part.name);
        ASSERT_NE(made, nullptr);
        if (part.child) { EXPECT_NE(DirectChild(made, part.child), nullptr); }
        // Meta is left out of the hidden check; the other four parts stay inactive until Bind
        // decides whether they are wanted.
        if (std::string(part.name) != "Meta") { EXPECT_FALSE(made->activeSelf()); }
    }
    // The view does not make up a name label: without one in the template the field stays null,
    // and the tests that check names add a "Name" object first.
    EXPECT_EQ(view.nameText.Get(), nullptr);
    // The button on the root is taken over instead of a second one being made, and the root's own
    // image becomes the graphic it tints.
    EXPECT_EQ(view.button.Get(), row.GetComponent<UI::Button>());
    EXPECT_EQ(view.button->targetGraphic(), row.GetComponent<UI::Image>());
    EXPECT_EQ(row.GetComponent<UI::LayoutElement>()->preferredHeight(), 128);
    EXPECT_EQ(view.actionButton->targetGraphic(), view.actionButtonImage.Get());

    // The pass runs once: enabling again makes nothing new.
    const auto children = row.childCount();
    // Switching the row off and on runs its enabling again. A second pass that created parts would
    // show up as a higher child count.
    row.SetActive(false);
    row.SetActive(true);
    EXPECT_EQ(row.childCount(), children);
}

// Binds one group per membership state and follows it through label, interactability, colour and
// the event raised by a press.
TEST_F(ChatGroupRowTest, TheActionFollowsTheMembership) {
    using Ms = ChatGroupMembershipState;
    struct Row {
        Ms membership;
        std::string label;
        bool interactable;
        Color color;
    };
    const Color green{0.16f, 0.5f, 0.36f, 1};
    // Owner, Admin and Member share one label and the green button. A pending request is the one
    // state that cannot be pressed. The value 42 lies outside the named states and must come out
    // the same as None, so an unknown state still offers a usable button.
    const Row rows[] = {
        {Ms::Owner, "\u0628\u0627\u0632 \u06a9\u0631\u062f\u0646 \u06af\u0641\u062a\u06af\u0648", true, green},
        {Ms::Admin, "\u0628\u0627\u0632 \u06a9\u0631\u062f\u0646 \u06af\u0641\u062a\u06af\u0648", true, green},
        {Ms::Member, "\u0628\u0627\u0632 \u06a9\u0631\u062f\u0646 \u06af\u0641\u062a\u06af\u0648", true, green},
        {Ms::JoinRequestPending, "\u062f\u0631\u062e\u0648\u0627\u0633\u062a \u0627\u0631\u0633\u0627\u0644 \u0634\u062f",
         false, Color{0.35f, 0.38f, 0.44f, 1}},
        {Ms::None, "\u067e\u06cc\u0648\u0633\u062a\u0646", true, Color::White()},
        {static_cast<Ms>(42), "\u067e\u06cc\u0648\u0633\u062a\u0646", true, Color::White()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.membership));
        // Each state gets its own template and view, so nothing set for the previous state can
        // make the next one pass.
        SceneObject& row = Template();
        auto& view = row.AddComponent<GroupItemView>();
        auto group = Group(r.membership);
        // The last message carries a creation time so that the row has a time it could show.
        // Without it, the check that the time label is hidden would pass for the wrong reason.
        group->LastMessage = std::make_shared<Chat::Domain::ChatMessageModel>();
        group->LastMessage->CreateTimeUnix = 1700000000;
        std::vector<std::shared_ptr<ChatGroupModel>> requested;
        view.ActionRequested.Subscribe([&](std::shared_ptr<ChatGroupModel> g) { requested.push_back(g); });
        view.Bind(group);
        EXPECT_TRUE(view.actionVisible());
        EXPECT_TRUE(view.actionButton->sceneObject().activeSelf());
        EXPECT_EQ(view.actionLabel->text(), r.label);
        EXPECT_EQ(view.actionButton->interactable(), r.interactable);
        EXPECT_EQ(view.actionButtonImage->color(), r.color);
        // With an action button the row shows no time.
        EXPECT_FALSE(view.metaText->sceneObject().activeSelf());
        // A press is sent in every state, including the pending one, where the button must swallow
        // it and raise no request.
        view.actionButton->Press();
        if (r.interactable) {
            // The size is asserted before the element is read, because a missing event would
            // otherwise mean indexing an empty vector.
            ASSERT_EQ(requested.size(), 1u);
            EXPECT_EQ(requested[0], group);
        } else {
            EXPECT_TRUE(requested.empty());
        }
    }
    // Ties the pending label in the table to the shared string, so that a change to one of them
    // alone fails here.
    EXPECT_EQ(Chat::Application::ChatUiStrings::JoinRequestSent(),
              "\u062f\u0631\u062e\u0648\u0627\u0633\u062a \u0627\u0631\u0633\u0627\u0644 \u0634\u062f");
}

// Binds one view twice, first without and then with a subtitle, to show that the text bands are
// worked out again on each Bind.
TEST_F(ChatGroupRowTest, TheTextColumnFollowsTheSubtitleAndTheAction) {
    SceneObject& row = Template();
    // The labels sit one level down, under "Texts". The view must find them there by name and move
    // them to be direct children of the row, since their anchors are fractions of the row.
    SceneObject& deep = Ui("Texts", &row);
    Ui("Name", &deep).AddComponent<UI::TextLabel>();
    Ui("Subtitle", &deep).AddComponent<UI::TextLabel>();
    auto& view = row.AddComponent<GroupItemView>();
    ASSERT_NE(view.nameText.Get(), nullptr);
    EXPECT_EQ(view.nameText->sceneObject().parent(), &row);
    EXPECT_EQ(view.subtitleText->sceneObject().parent(), &row);

    // A description of blanks and a tab counts as no subtitle. The subtitle label is hidden and
    // the name gets the tall band from 0.28 to 0.9 of the row height.
    view.Bind(Group(ChatGroupMembershipState::Member, "  \t"));
    auto& name = Rect(view.nameText->sceneObject());
    EXPECT_FALSE(view.subtitleText->sceneObject().activeSelf());
    EXPECT_EQ(name.anchorMin(), (Vector2{0.06f, 0.28f}));
    // The text column ends at 0.58 and the action button starts at 0.62, which leaves a gap of
    // 0.04 of the row width between them.
    EXPECT_EQ(name.anchorMax(), (Vector2{0.58f, 0.9f}));
    EXPECT_EQ(view.nameText->fontSize(), 30);
    EXPECT_EQ(view.nameText->color(), (Color{0.25f, 0.12f, 0.1f, 1}));
    EXPECT_EQ(Rect(row).sizeDelta().y, 128);
    auto& action = Rect(view.actionButton->sceneObject());
    EXPECT_EQ(action.anchorMin(), (Vector2{0.62f, 0.5f}));
    EXPECT_EQ(action.sizeDelta().y, 52);

    auto withText = Group(ChatGroupMembershipState::Member);
    // With an empty description the text of the last message becomes the subtitle.
    withText->LastMessage = std::make_shared<Chat::Domain::ChatMessageModel>();
    withText->LastMessage->Text = "see you";
    view.Bind(withText);
    EXPECT_TRUE(view.subtitleText->sceneObject().activeSelf());
    EXPECT_EQ(view.subtitleText->text(), "see you");
    // The name's lower edge has moved from 0.28 up to 0.54 to make room. The subtitle ends at 0.5,
    // so 0.04 of the 128 high row, about 5 units, stays free between them.
    EXPECT_EQ(name.anchorMin(), (Vector2{0.06f, 0.54f}));
    EXPECT_EQ(Rect(view.subtitleText->sceneObject()).anchorMax(), (Vector2{0.58f, 0.5f}));
    EXPECT_EQ(view.subtitleText->fontSize(), 24);
}

// With fixed text metrics (a line is 1.25 em): a name alone, however long, stays one line of 30
// inside its band from 0.28 to 0.9; with a subtitle both lines fit their bands.
TEST_F(ChatGroupRowTest, NameAndSubtitleEachFitOneLineInTheirBands) {
    // The fixed measurer is chosen before any label is made, so that the heights below come from
    // exact numbers and not from a real font.
    Platform::TextMeasurers::Use("fixed");
    SceneObject& row = Template();
    Rect(row).SetSizeDelta({900, 128});
    Ui("Name", &row).AddComponent<UI::TextLabel>();
    Ui("Subtitle", &row).AddComponent<UI::TextLabel>();
    auto& view = row.AddComponent<GroupItemView>();
    auto group = Group(ChatGroupMembershipState::Member);
    // The name is 401 characters long with one space, the place where a wrapping label would
    // break. Two lines would measure 75, so the 37.5 expected below shows that it stays on one.
    group->Name = std::string(200, 'n') + " " + std::string(200, 'm');
    view.Bind(group);
    ASSERT_FALSE(view.subtitleText->sceneObject().activeSelf());
    auto& name = Rect(view.nameText->sceneObject());
    // The band is 0.62 of 128, about 79.4 units, which is ample for a line of 37.5.
    EXPECT_NEAR(name.size().y, (0.9f - 0.28f) * 128, 1e-3f);
    EXPECT_FLOAT_EQ(view.nameText->preferredHeight(), 30 * 1.25f);
    EXPECT_GT(view.nameText->preferredWidth(), name.size().x);  // cut by its ellipsis, not wrapped

    // The same group object is changed and bound again. Bind has to read it afresh and may not
    // skip the work because the pointer is unchanged.
    group->Description = std::string(300, 'd');
    view.Bind(group);
    ASSERT_TRUE(view.subtitleText->sceneObject().activeSelf());
    auto& subtitle = Rect(view.subtitleText->sceneObject());
    EXPECT_FLOAT_EQ(view.nameText->preferredHeight(), 30 * 1.25f);
    EXPECT_LE(view.nameText->preferredHeight(), name.size().y);
    // One subtitle line is 24 times 1.25, so 30 units; 300 characters must not raise that.
    EXPECT_FLOAT_EQ(view.subtitleText->preferredHeight(), 24 * 1.25f);
    EXPECT_LE(view.subtitleText->preferredHeight(), subtitle.size().y);
    // The two bands do not overlap.
    EXPECT_LE(subtitle.anchorMax().y, name.anchorMin().y);
}

// The first half shows which unused labels the view hides, the second what a locked row still
// accepts.
TEST_F(ChatGroupRowTest, StrayTextsAndTheLayoutLock) {
    SceneObject& row = Template();
    UI::TextLabel& stray = Ui("Caption", &row).AddComponent<UI::TextLabel>();
    SceneObject& box = Ui("Box", &row);
    UI::TextLabel& nested = Ui("Caption", &box).AddComponent<UI::TextLabel>();
    row.AddComponent<GroupItemView>();
    // Only the label placed directly on the row is hidden; the one of the same name inside "Box"
    // keeps its state, because the box may be a part of the template's own design.
    EXPECT_FALSE(stray.sceneObject().activeSelf());
    EXPECT_TRUE(nested.sceneObject().activeSelf());

    // Locked: nothing created or moved, but texts, visibility and the button style still set.
    SceneObject& locked = Template(true);
    SceneObject& texts = Ui("Texts", &locked);
    UI::TextLabel& name = Ui("Name", &texts).AddComponent<UI::TextLabel>();
    // These anchors match none of the bands the view uses, so any layout done in spite of the lock
    // would be seen.
    Rect(name.sceneObject()).SetAnchors({0.1f, 0.1f}, {0.2f, 0.2f});
    SceneObject& actionObject = Ui("ActionButton", &locked);
    UI::Image& actionImage = actionObject.AddComponent<UI::Image>();
    auto& actionButton = actionObject.AddComponent<UI::Button>();
    // The button starts hidden so that its being active after Bind can only come from the view.
    actionObject.SetActive(false);
    // Counted before the view is added, so the comparison covers both the pass on adding and the
    // later Bind.
    const auto children = locked.childCount();
    auto& view = locked.AddComponent<GroupItemView>();
    // The references are set by hand before Bind, which then writes to these very objects and
    // leaves their place in the tree alone.
    view.nameText = &name;
    view.actionButton = &actionButton;
    view.actionButtonImage = &actionImage;
    // The pending state is used because it needs both a disabled button and a grey image, so the
    // two style changes can be checked at once.
    view.Bind(Group(ChatGroupMembershipState::JoinRequestPending));
    EXPECT_EQ(locked.childCount(), children);
    EXPECT_EQ(name.sceneObject().parent(), &texts);
    EXPECT_EQ(Rect(name.sceneObject()).anchorMin(), (Vector2{0.1f, 0.1f}));
    EXPECT_EQ(name.text(), "Tea House");
    EXPECT_TRUE(actionObject.activeSelf());
    EXPECT_FALSE(actionButton.interactable());
    EXPECT_EQ(actionImage.color(), (Color{0.35f, 0.38f, 0.44f, 1}));
}

TEST_F(ChatGroupRowTest, GroupTextsAreShownAsPlainText) {
    SceneObject& row = Template();
    Ui("Name", &row).AddComponent<UI::TextLabel>();
    Ui("Subtitle", &row).AddComponent<UI::TextLabel>();
    auto& view = row.AddComponent<GroupItemView>();
    auto group = Group(ChatGroupMembershipState::None, "<color=red>x</color>\u2067y\u2069");
    group->Name = "<size=200>Big</size>\u202E";
    std::vector<std::shared_ptr<ChatGroupModel>> clicked;
    view.Clicked.Subscribe([&](std::shared_ptr<ChatGroupModel> g) { clicked.push_back(g); });
    view.Bind(group);
    EXPECT_EQ(view.nameText->text(), "<size=200>Big</size>");
    EXPECT_FALSE(view.nameText->richText());
    EXPECT_EQ(view.subtitleText->text(), "<color=red>x</color>y");
    EXPECT_FALSE(view.subtitleText->richText());
    // A press on the row's own button raises Clicked with the bound group, separately from
    // ActionRequested.
    view.button->Press();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], group);

    // A missing group forgets the old one; the action then raises nothing.
    view.Bind(nullptr);
    EXPECT_EQ(view.groupModel(), nullptr);
    int actions = 0;
    view.ActionRequested.Subscribe([&](std::shared_ptr<ChatGroupModel>) { ++actions; });
    view.actionButton->Press();
    EXPECT_EQ(actions, 0);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
