/*
 * Lets a test play the chat server and decide when, in what order and with what result each group
 * call is answered. A window under test calls the service, the call is recorded and stays open,
 * and the test later completes or fails it, then looks at the window's state view and at the
 * recorded navigation. Window builds the bare object around the tested component; the deriving
 * fixtures add its remaining parts, bind the shared service and navigator, and call Init before
 * opening it.
 */
#pragma once
// The group windows' fixture: a scripted service whose group calls the test completes later, a
// bare child window under a canvas with its own screen-state view, and a navigator that records.

#include <memory>
#include <string>
#include <vector>

#include "chat_ui/windows/chat_navigator.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "chat_ui_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_label.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {

// Each override records its call and hands back the pending result. The token is ignored, so a
// test can still answer a load that the window has since replaced, which the stale-answer tests
// rely on.
class GroupScriptedService : public Testing::ScriptedChatService {
public:
    Testing::ScriptedCalls<std::vector<Group>> discoverLoads;
    Testing::ScriptedCalls<ServiceResult> creates, joins;
    // Keeps name and description as a pair, since the list of creates records the name alone.
    std::vector<std::pair<std::string, std::string>> createArgs;

    Task<std::vector<Group>> LoadDiscoverableGroupsAsync(Token) override { return discoverLoads.Add(); }
    Result CreateGroupAsync(std::string name, std::string description, Token) override {
        createArgs.emplace_back(name, description);
        return creates.Add(name);
    }
    Result JoinGroupAsync(std::string groupId, Token) override { return joins.Add(groupId); }

    using Member = std::shared_ptr<Chat::Domain::ChatGroupMemberModel>;
    using Request = std::shared_ptr<Chat::Domain::ChatGroupJoinRequestModel>;
    Testing::ScriptedCalls<Group> groupReads;
    Testing::ScriptedCalls<Chat::Domain::ChatGroupMembershipState> membershipReads;
    Testing::ScriptedCalls<std::vector<Member>> memberLoads;
    Testing::ScriptedCalls<std::vector<Request>> joinRequestLoads;
    // Kicks and bans share memberActions, so their order stays visible; the prefix in the argument
    // tells them apart.
    Testing::ScriptedCalls<ServiceResult> leaves, deletes, memberActions;

    Task<Group> LoadGroupAsync(std::string id, Token) override { return groupReads.Add(id); }
    Task<Chat::Domain::ChatGroupMembershipState> GetGroupMembershipAsync(std::string id, Token) override {
        return membershipReads.Add(id);
    }
    Task<std::vector<Member>> LoadGroupMembersAsync(std::string id, Token) override { return memberLoads.Add(id); }
    Task<std::vector<Request>> LoadGroupJoinRequestsAsync(std::string id, Token) override {
        return joinRequestLoads.Add(id);
    }
    Result LeaveGroupAsync(std::string id, Token) override { return leaves.Add(id); }
    Result DeleteGroupAsync(std::string id, Token) override { return deletes.Add(id); }
    Result KickGroupMemberAsync(std::string id, std::string user, Token) override {
        // Joins action, group and user into one string: kicking "plain" from "g1" records
        // "kick:g1:plain".
        return memberActions.Add("kick:" + id + ":" + user);
    }
    Result BanGroupMemberAsync(std::string id, std::string user, Token) override {
        return memberActions.Add("ban:" + id + ":" + user);
    }
    // Accepts and rejects share this list in the same way, with their own prefixes.
    Testing::ScriptedCalls<ServiceResult> requestAnswers;
    Result AcceptGroupJoinRequestAsync(std::string id, std::string user, Token) override {
        return requestAnswers.Add("accept:" + id + ":" + user);
    }
    Result RejectGroupJoinRequestAsync(std::string id, std::string user, Token) override {
        return requestAnswers.Add("reject:" + id + ":" + user);
    }
};

// Opens nothing. Each request becomes one string in call order, with the id after the colon where
// there is one, such as "chat:g1" or plain "create".
class RecordingNavigator : public Chat::Presentation::IChatNavigator {
public:
    std::vector<std::string> calls;
    void OpenDirectChat(const std::string& id) override { calls.push_back("direct:" + id); }
    void OpenGroupList() override { calls.push_back("list"); }
    void OpenCreateGroup() override { calls.push_back("create"); }
    void OpenGroupDetails(const std::string& id) override { calls.push_back("details:" + id); }
    void OpenGroupChat(const std::string& id) override { calls.push_back("chat:" + id); }
    void OpenFriendsList() override { calls.push_back("friends"); }
    void OpenGroupInvite(const std::string& id) override { calls.push_back("invite:" + id); }
    void OpenAddFriend() override { calls.push_back("add"); }
    void OpenFriendRequests() override { calls.push_back("requests"); }
};

// Googletest makes a new fixture object for each test, so recorded calls never carry over from one
// test to the next.
class ChatGroupWindowsFixture : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        canvas_ = &CanvasOf({720, 1280});
    }

    // A window object with a canvas, a panel and a state view; T added last, left inactive.
    template <typename T>
    T& Window(const char* name) {
        namespace UI = Platform::UI;
        Platform::SceneObject& object = Ui(name, canvas_);
        object.AddComponent<UI::Canvas>();
        object.AddComponent<UI::GraphicRaycaster>();
        Platform::SceneObject& panel = Ui("Panel", &object);
        Platform::SceneObject& stateObject = Ui("State", &panel);
        auto& state = stateObject.AddComponent<Chat::Presentation::ChatScreenStateView>();
        state._loadingRoot = &Ui("Loading", &stateObject);
        state._contentRoot = &Ui("Content", &stateObject);
        state._emptyRoot = &Ui("Empty", &stateObject);
        state._errorRoot = &Ui("Error", &stateObject);
        state._emptyText = &Ui("Text", state._emptyRoot.Get()).AddComponent<UI::TextLabel>();
        state._errorText = &Ui("Text", state._errorRoot.Get()).AddComponent<UI::TextLabel>();
        // The component is added when its panel and state view already exist, and gets the state
        // view by pointer. The object is then switched off, so a test that finds it active knows
        // that opening did it.
        T& window = object.AddComponent<T>();
        window._screenState = &state;
        object.SetActive(false);
        return window;
    }

    // True when exactly the root of the given state is active. The array must keep the order of
    // the enum's values: Content, for instance, has to be 1 to match the second root. All four
    // roots must be set, as Window does.
    static bool Shows(const Chat::Presentation::ChatScreenStateView& view, Chat::Presentation::ChatUiState state) {
        const Platform::SceneObject* roots[] = {view._loadingRoot.Get(), view._contentRoot.Get(),
                                                view._emptyRoot.Get(), view._errorRoot.Get()};
        for (int i = 0; i < 4; ++i)
            if (roots[i]->activeSelf() != (i == static_cast<int>(state))) return false;
        return true;
    }

    Platform::SceneObject* canvas_ = nullptr;
    GroupScriptedService service;
    RecordingNavigator navigator;
};

}  // namespace Quillmoor::ChatUiTests
