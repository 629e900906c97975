// The live theme: open chat views are restyled, inactive ones too; with none nothing happens.

#include <memory>

#include "chat_ui/rows/friend_item_view.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/theme/chat_ui_live_theme.h"
#include "chat_ui_fixture.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiLiveTheme;
using Chat::Presentation::FriendItemView;
using Chat::Presentation::GroupItemView;
using Platform::SceneObject;
namespace UI = Platform::UI;

// Row hangs rows under one shared content object, built on first use. GoogleTest makes a new
// fixture object for each test, so content_ starts null every time and never points into an
// earlier test's scene.
class ChatUiLiveThemeTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
    }
    SceneObject& Row(const char* name) {
        if (!content_) {
            content_ = &Ui("Content");
            Rect(*content_).SetSizeDelta({900, 1000});
        }
        SceneObject& row = Ui(name, content_);
        // Each row gets an Image and a Button before its view component is added, so the view
        // finds them on its own object.
        row.AddComponent<UI::Image>();
        row.AddComponent<UI::Button>();
        return row;
    }
    SceneObject* content_ = nullptr;
};

TEST_F(ChatUiLiveThemeTest, RestylesOpenViewsInactiveOnesToo) {
    ChatUiLiveTheme::ApplyToOpenUi();  // no chat view: nothing to do, nothing fails

    auto& friendRow = Row("FriendItem").AddComponent<FriendItemView>();
    auto model = std::make_shared<Chat::Domain::ChatFriendModel>();
    model->User = std::make_shared<Chat::Domain::ChatUserModel>();
    model->User->UserId = "u1";
    model->User->Username = "u1";
    friendRow.Bind(model);
    SceneObject& groupObject = Row("GroupItem");
    Ui("Name", &groupObject).AddComponent<UI::TextLabel>();
    auto& groupRow = groupObject.AddComponent<GroupItemView>();
    auto group = std::make_shared<Chat::Domain::ChatGroupModel>();
    group->GroupId = "g1";
    group->Name = "g";
    groupRow.Bind(group);
    // The expected colours are read from what Bind painted, so this test needs no palette values
    // of its own.
    const Platform::Color friendName = friendRow._nameText->color();
    ASSERT_NE(groupRow.nameText.Get(), nullptr);
    ASSERT_NE(friendRow._nameText.Get(), nullptr);
    const Platform::Color groupName = groupRow.nameText->color();
    // A search that looks at active objects alone would miss this row and leave its name magenta.
    friendRow.sceneObject().SetActive(false);
    // Both names are painted over by hand, so the later comparisons can hold only if the restyle
    // puts the bound colours back.
    friendRow._nameText->SetColor({1, 0, 1, 1});
    groupRow.nameText->SetColor({1, 0, 1, 1});

    ChatUiLiveTheme::ApplyToOpenUi();
    EXPECT_EQ(friendRow._nameText->color(), friendName);
    EXPECT_EQ(groupRow.nameText->color(), groupName);

    // A view made after the last call is found by the next one.
    SceneObject& laterObject = Row("LaterGroupItem");
    Ui("Name", &laterObject).AddComponent<UI::TextLabel>();
    auto& later = laterObject.AddComponent<GroupItemView>();
    // The same group model is bound again, so groupName is the right colour to expect here too.
    later.Bind(group);
    later.nameText->SetColor({1, 0, 1, 1});
    ChatUiLiveTheme::ApplyToOpenUi();
    EXPECT_EQ(later.nameText->color(), groupName);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
