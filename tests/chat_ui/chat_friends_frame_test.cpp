// The friends window built in code, drawn headless with a scripted service: the add-friend search
// with one result, compared with docs/chat-friends-add.png (RGB). GLIMMARK_UPDATE_DOCS=1 writes the
// picture anew. The same window closes from its close mark.

#include <cstdlib>
#include <memory>
#include <string>

#include "chat_ui/friends/friends_list_window.h"
#include "chat_ui_fixture.h"
#include "platform/render/image_decoder.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatFriendState;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::FriendsListWindow;

// Draws the friends window from answers given by hand: a search or relation call is kept in its
// ScriptedCalls list, and its task stays open until the test completes it. The window is built on
// a canvas of fixed size and gets a frame before the service is bound and Init runs. With no
// server or waiting involved, the picture depends on the scripted data and the shipped theme
// records.
class FramedSearchService : public Testing::ScriptedChatService {
public:
    Testing::ScriptedCalls<std::vector<std::shared_ptr<ChatUserModel>>> searches;
    Testing::ScriptedCalls<std::optional<ChatFriendState>> relations;
    Task<std::vector<User>> SearchUsersAsync(std::string query, Token) override { return searches.Add(std::move(query)); }
    using Testing::ScriptedChatService::GetFriendRelationshipAsync;
    Task<std::optional<ChatFriendState>> GetFriendRelationshipAsync(std::string userId, Token) override {
        return relations.Add(std::move(userId));
    }
};

class ChatFriendsFrameTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        // The colours and sprites must be in place before the window is built, since the picture
        // is compared with them applied.
        UseShippedRecord("Ui/Theme/ChatUiColors");
        UseShippedRecord("Ui/Theme/ChatUiSprites");
    }

    FriendsListWindow& BuiltWindow() {
        Platform::SceneObject& canvas = CanvasOf({720, 1280});
        FriendsListWindow& window = FriendsListWindow::Build(canvas);
        RunFrames(1);  // the root canvas takes the screen's size
        window.BindService(&service);
        window.Init();
        return window;
    }

    FramedSearchService service;
};

TEST_F(ChatFriendsFrameTest, AddFriendSearchWithAResultDrawsAsItsPicture) {
    FriendsListWindow& window = BuiltWindow();
    window.OpenAddFriend();
    RunFrames(1);
    window._searchInput->SetText("roya_92");
    window._searchButton->onClick.Raise();
    auto user = std::make_shared<ChatUserModel>();
    user->UserId = "3f8c1d3e-0000-4000-8000-0000000000a1";
    user->Username = "roya_92";
    user->DisplayName = "رویا";
    service.searches.CompleteLast({user});
    // CompleteLast answers the latest call, so this must follow the search result, which makes the
    // window ask for the relation. An empty relation leaves the add action on the row.
    service.relations.CompleteLast(std::nullopt);
    ASSERT_EQ(window.searchItems().size(), 1u);
    RunFrames(2);

    ExpectFrameIsDocPicture("chat-friends-add.png");
}

TEST_F(ChatFriendsFrameTest, BuiltWindowClosesFromItsCloseMark) {
    FriendsListWindow& window = BuiltWindow();
    window.OpenList();
    ASSERT_TRUE(window.sceneObject().activeSelf());
    ASSERT_NE(window._backButton.Get(), nullptr);
    window._backButton->onClick.Raise();
    // Closing switches the window's object off without destroying it, so the reference can still
    // be read here.
    EXPECT_FALSE(window.sceneObject().activeSelf());
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
