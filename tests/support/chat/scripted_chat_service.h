/*
 * Each list load, friend-request load and block call goes into its own ScriptedCalls recorder, and
 * the screen under test gets a task that stays pending until the test settles that call by its
 * index. The remaining service methods take no part in this: their answers are finished before the
 * caller sees them. Tests feed the caches through public fields and raise the change events
 * themselves, since settling a load neither updates a cache nor raises an event. A usual run lets
 * the screen start a load, checks size(), settles the call and then looks at the screen.
 */
#pragma once
// ScriptedChatService: a chat service for screen tests. The list loads, the friend-request count
// and the block each return a task the test completes later, in any order (Complete, Fail,
// Cancel on the recorded call); everything else answers at once with an empty or refused value.
// The caches, availability and the foreground reports are plain fields.

#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chat/application/i_chat_application_service.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Testing {

// Records calls in the order they arrive, so index 0 is the first call. Entries are not removed
// when settled, so an index keeps meaning the same call and size() counts calls made, not calls
// pending.
template <typename T>
class ScriptedCalls {
public:
    // The task is taken from the source already stored in the vector, so settling that entry later
    // reaches the task the caller holds. The argument stays empty for calls that have nothing to
    // record.
    Platform::Task<T> Add(std::string argument = {}) {
        calls_.push_back({std::move(argument), {}});
        return calls_.back().source.GetTask();
    }
    std::size_t size() const { return calls_.size(); }
    // The reference points into the vector, so the next Add may invalidate it; copy the string if
    // it has to outlast another call.
    const std::string& argument(std::size_t i) const { return calls_.at(i).argument; }
    // An index with no recorded call throws std::out_of_range. CompleteLast relies on this too:
    // with no calls, size() - 1 wraps to the largest size_t, which at() rejects.
    void Complete(std::size_t i, T value) { calls_.at(i).source.SetResult(std::move(value)); }
    // The task ends with a std::runtime_error carrying the given text. This is the path of a call
    // that throws, unlike a ServiceResult that reports failure as a value.
    void Fail(std::size_t i, const std::string& why = "scripted failure") {
        calls_.at(i).source.SetException(std::make_exception_ptr(std::runtime_error(why)));
    }
    void Cancel(std::size_t i) { calls_.at(i).source.SetCanceled(); }
    // The newest call.
    void CompleteLast(T value) { Complete(size() - 1, std::move(value)); }

private:
    struct Call {
        std::string argument;
        Platform::TaskCompletionSource<T> source;
    };
    // There is no lock here, so recording and settling belong on the same thread.
    std::vector<Call> calls_;
};

// The base class declares further overloads of some names. The using lines below keep them
// visible, because an override hides the other base functions of the same name.
class ScriptedChatService : public Chat::Application::IChatApplicationService {
public:
    using ServiceResult = Chat::Domain::ChatServiceResult;

    // Drives both IsAvailable and ConnectionState, so the two cannot disagree. Changing it raises
    // no event.
    bool available = true;
    // Independent of directLoads and friendLoads: a test can show stale or empty caches while a
    // load is pending, and must fill these itself if a finished load should appear in them.
    std::vector<Conversation> cachedDirect;
    std::vector<Friend> cachedFriends;
    // Net number of foreground claims still held; it does not drop below zero.
    int foregroundCount = 0;
    // Raw history of the reports, including releases that the count above ignored.
    std::vector<bool> foregroundReports;

    // Indexes are kept separately for each kind of call: friendLoads 0 is the first friend load,
    // however many direct or group loads came before it.
    ScriptedCalls<std::vector<Conversation>> directLoads;
    ScriptedCalls<std::vector<Group>> groupLoads;
    ScriptedCalls<std::vector<Friend>> friendLoads;
    ScriptedCalls<std::vector<Friend>> requestLoads;
    ScriptedCalls<ServiceResult> blocks;

    // Raise the events the screens listen to.
    void RaiseConversationsChanged() { ConversationsChanged.Raise(); }
    // Listeners that read the cache while the event is raised see cachedFriends as it stands, so
    // set the field before raising.
    void RaiseFriendsChanged() { FriendsChanged.Raise(); }
    void RaiseGroupsChanged() { GroupsChanged.Raise(); }
    void RaisePresence(const std::string& userId, Chat::Domain::ChatPresenceStatus status) {
        UserPresenceChanged.Raise(userId, status);
    }

    bool IsAvailable() const override { return available; }
    void Dispose() override {}
    Chat::Infrastructure::ChatConnectionState ConnectionState() const override {
        return available ? Chat::Infrastructure::ChatConnectionState::Connected
                         : Chat::Infrastructure::ChatConnectionState::Disconnected;
    }
    int HubBadgeCount() const override { return 0; }

    // The token is ignored here and in the other methods. Cancelling it does not end a recorded
    // task; the test has to call Cancel on that call.
    Task<std::vector<Conversation>> LoadDirectConversationsAsync(Token) override { return directLoads.Add(); }
    std::vector<Conversation> GetCachedDirectConversations() const override { return cachedDirect; }
    // Hands out the field itself, not a copy, so a later change to cachedFriends shows through a
    // reference the caller kept. The direct conversations above are copied instead.
    const std::vector<Friend>& GetCachedFriends() const override { return cachedFriends; }
    std::vector<Message> GetCachedChannelMessages(const std::string&) const override { return {}; }
    void SetChatForeground(bool active) override {
        foregroundReports.push_back(active);
        // Reports of true, true, false, false, false take the count through 1, 2, 1, 0, 0, while
        // foregroundReports holds five entries. The clamp keeps an extra release from cancelling
        // out the next claim.
        foregroundCount = active ? foregroundCount + 1 : (foregroundCount > 0 ? foregroundCount - 1 : 0);
    }
    using Chat::Application::IChatApplicationService::RefreshHubBadgeAsync;
    Task<void> RefreshHubBadgeAsync(Token) override { return Platform::CompletedTask(); }

    Task<std::vector<Group>> LoadGroupsAsync(Token) override { return groupLoads.Add(); }
    Task<std::vector<Group>> LoadDiscoverableGroupsAsync(Token) override { return Done(std::vector<Group>{}); }
    Task<Chat::Domain::ChatGroupMembershipState> GetGroupMembershipAsync(std::string, Token) override {
        return Done(Chat::Domain::ChatGroupMembershipState::None);
    }
    Task<std::vector<std::shared_ptr<Chat::Domain::ChatGroupJoinRequestModel>>> LoadGroupJoinRequestsAsync(
        std::string, Token) override {
        return Done(std::vector<std::shared_ptr<Chat::Domain::ChatGroupJoinRequestModel>>{});
    }
    Task<std::vector<Friend>> LoadFriendsAsync(Token) override { return friendLoads.Add(); }
    Task<std::vector<Friend>> LoadIncomingFriendRequestsAsync(Token) override { return requestLoads.Add(); }
    Task<std::vector<User>> SearchUsersAsync(std::string, Token) override { return Done(std::vector<User>{}); }
    using Chat::Application::IChatApplicationService::GetFriendRelationshipAsync;
    // Answers with an empty optional, which is different from answering with one of the
    // ChatFriendState values.
    Task<std::optional<Chat::Domain::ChatFriendState>> GetFriendRelationshipAsync(std::string, Token) override {
        return Done(std::optional<Chat::Domain::ChatFriendState>{});
    }
    Task<User> ResolveUserAsync(std::string, Token) override { return Done(User{}); }
    Task<Group> LoadGroupAsync(std::string, Token) override { return Done(Group{}); }
    Task<std::vector<std::shared_ptr<Chat::Domain::ChatGroupMemberModel>>> LoadGroupMembersAsync(std::string,
                                                                                                Token) override {
        return Done(std::vector<std::shared_ptr<Chat::Domain::ChatGroupMemberModel>>{});
    }
    Task<Chat::Domain::ChatHistoryPage> LoadMessageHistoryAsync(std::string, std::string, int, Token) override {
        return Done(Chat::Domain::ChatHistoryPage{});
    }
    Result OpenDirectChatAsync(std::string, Token) override { return Refused(); }
    Result OpenGroupChatAsync(std::string, Token) override { return Refused(); }
    Result SendMessageAsync(std::string, std::string, Token) override { return Refused(); }
    Result EditMessageAsync(std::string, std::string, std::string, Token) override { return Refused(); }
    Result DeleteMessageAsync(std::string, std::string, Token) override { return Refused(); }
    Task<void> MarkConversationReadAsync(std::string, std::string, std::int64_t, Token) override {
        return Platform::CompletedTask();
    }
    Task<std::pair<std::optional<std::string>, std::int64_t>> GetPeerReadStateAsync(std::string, Token) override {
        return Done(std::pair<std::optional<std::string>, std::int64_t>{});
    }
    void SetActiveChannel(std::optional<std::string>) override {}
    Result CreateGroupAsync(std::string, std::string, Token) override { return Refused(); }
    Result JoinGroupAsync(std::string, Token) override { return Refused(); }
    Result AcceptGroupJoinRequestAsync(std::string, std::string, Token) override { return Refused(); }
    Result RejectGroupJoinRequestAsync(std::string, std::string, Token) override { return Refused(); }
    Result InviteToGroupAsync(std::string, std::string, Token) override { return Refused(); }
    Result KickGroupMemberAsync(std::string, std::string, Token) override { return Refused(); }
    Result BanGroupMemberAsync(std::string, std::string, Token) override { return Refused(); }
    Result PromoteGroupMemberAsync(std::string, std::string, Token) override { return Refused(); }
    Result DemoteGroupMemberAsync(std::string, std::string, Token) override { return Refused(); }
    Result AssignModeratorAsync(std::string, std::string, Token) override { return Refused(); }
    Result RemoveModeratorAsync(std::string, std::string, Token) override { return Refused(); }
    Result LeaveGroupAsync(std::string, Token) override { return Refused(); }
    Result DeleteGroupAsync(std::string, Token) override { return Refused(); }
    using Chat::Application::IChatApplicationService::SendFriendRequestAsync;
    using Chat::Application::IChatApplicationService::AcceptFriendRequestAsync;
    Result SendFriendRequestAsync(std::string, Token) override { return Refused(); }
    Result AcceptFriendRequestAsync(std::string, Token) override { return Refused(); }
    Result RejectFriendRequestAsync(std::string, Token) override { return Refused(); }
    Result RemoveFriendAsync(std::string, Token) override { return Refused(); }
    // The user id is kept as the call's argument, so a test can check who was blocked through
    // blocks.argument(i) before choosing the outcome.
    Result BlockUserAsync(std::string userId, Token) override { return blocks.Add(std::move(userId)); }
    Result UnblockUserAsync(std::string, Token) override { return Refused(); }

private:
    // Wraps a value in a task that is already complete, so awaiting it does not wait for the test.
    // T is deduced from the argument, which is why callers spell out the empty value's type.
    template <typename T>
    static Task<T> Done(T value) {
        return Task<T>::FromResult(std::move(value));
    }
    // The task itself succeeds and carries a failed ServiceResult, so awaiting it does not throw;
    // the caller has to inspect the result to see the refusal.
    static Result Refused() { return Result::FromResult(ServiceResult::Fail("scripted")); }
};

}  // namespace Quillmoor::Testing
