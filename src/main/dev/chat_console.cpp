/*
 * Turns lines typed on standard input into chat service calls and prints their outcomes and the
 * chat events as lines of text. One component does the work: Start creates the service and
 * subscribes to its events, then each Update runs the typed lines and looks through the unfinished
 * tasks. Calls that end in a success-or-error result wait in results_ and are printed by Update;
 * calls that load a list are awaited by coroutines that print for themselves and wait in pending_.
 * Quitting is put off until both are empty. The scene has to be registered before it can be
 * loaded.
 */
#include "main/dev/chat_console.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "chat/application/chat_application_service.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "core/app/app.h"
#include "main/dev/dev_input_lines.h"
#include "main/startup_wiring.h"
#include "platform/app/engine.h"
#include "platform/files/app_paths.h"
#include "platform/nakama/socket.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/text/utf8.h"
#include "platform/util/diag.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

namespace {

using Chat::Application::ChatApplicationService;
using Chat::Infrastructure::ChatConnectionState;

// Text counts as UTF-8 when decoding it and encoding it again gives the same bytes. A stray 0xFF
// byte, for example, cannot come out of a UTF-8 encoder, so the comparison fails.
bool IsUtf8(const std::string& text) {
    return Platform::EncodeUtf8(Platform::DecodeUtf8(text)) == text;
}

// A typed command: UTF-8 without control characters other than tabs.
bool IsConsoleCommandText(const std::string& line) {
    // The bytes are read as unsigned: where char is signed, every byte of a multi-byte character
    // would be negative, compare below 0x20 and get the line refused.
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return IsUtf8(line);
}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// state; until it gets a case it prints as "unknown".
const char* StateName(ChatConnectionState state) {
    switch (state) {
        case ChatConnectionState::Disconnected: return "disconnected";
        case ChatConnectionState::Connecting: return "connecting";
        case ChatConnectionState::Connected: return "connected";
        case ChatConnectionState::Reconnecting: return "reconnecting";
    }
    return "unknown";
}

// One printable line: control characters (and invalid UTF-8) never reach the terminal as they are.
std::string Printable(const std::string& text) {
    // Invalid text is replaced as a whole, not patched byte by byte, so the reader sees that it
    // was unreadable.
    std::string clean = IsUtf8(text) ? text : std::string("(not UTF-8)");
    // Each control byte becomes one space, so a message "a\nb" prints as "a b" and stays on one
    // line. Tabs are replaced too, although commands may contain them.
    for (auto& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return clean;
}

// Splits at white space, and runs of blanks count as one. This serves the command word and the
// ids; free text is cut from the raw line by Tail, so that its inner spacing survives.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The component behind the console scene. Its coroutines hold a raw pointer to it, so it has to
// outlive the tasks in pending_ and results_; the ordinary way out keeps this rule by waiting for
// both before it asks the engine to quit.
class ChatConsoleRun : public Platform::Component {
public:
    // Filled in by the scene callback after the component is added. The stream is not owned here
    // and must outlive the component; while the pointer is null, Print drops its lines.
    std::ostream* out = nullptr;
    bool headless = true;

protected:
    // The service is created before anything subscribes to it, and the subscriptions are in place
    // before Update first asks for initialisation, so the connection events of the opening are
    // printed as well.
    void Start() override {
        input_ = StartDevInputReader();
        service_ = std::make_unique<ChatApplicationService>();
        auto& s = *service_;
        using Home = HomeDesign::Ui_Menus::IChatApplicationService;
        // This event carries no value, so the handler asks the service for the state at the moment
        // it fires. The handlers capture this, which is why their connections are collected in
        // events_ and cut in OnDestroy.
        events_ += s.Home::ConnectionStateChanged.Subscribe(
            [this] { Print(std::string("event state ") + StateName(service_->ConnectionState())); });
        events_ += s.Home::HubBadgeChanged.Subscribe(
            [this] { Print("event badge " + std::to_string(service_->HubBadgeCount())); });
        events_ += s.Home::FriendsChanged.Subscribe([this] { Print("event friends"); });
        // Ids, subject and content pass through Printable, since a line break in one of them would
        // split the event over two lines.
        events_ += s.NotificationReceived.Subscribe([this](const ChatApplicationService::Notification& n) {
            if (!n) return;
            Print("event notification " + std::to_string(n->Code) + " " + Printable(n->Id) + " from " +
                  Printable(n->SenderId) + " " + Printable(n->Subject) + " " + Printable(n->Content));
        });
        events_ += s.MessageReceived.Subscribe([this](const ChatApplicationService::Message& m) {
            // As the screens show them: a group's system notices carry no text and are no message.
            if (m && Chat::Infrastructure::ChatMessageMapper::ShouldDisplay(m.get())) Print("event received " + Printable(m->ChannelId) + " " + Printable(m->MessageId) + " from " +
                         Printable(m->SenderUserId) + " " + Printable(m->Text));
        });
        events_ += s.MessageUpdated.Subscribe([this](const ChatApplicationService::Message& m) {
            if (m) Print("event updated " + Printable(m->ChannelId) + " " + Printable(m->MessageId) + " " + Printable(m->Text));
        });
        events_ += s.MessageRemoved.Subscribe([this](const std::string& channel, const std::string& message) {
            Print("event removed " + Printable(channel) + " " + Printable(message));
        });
        events_ += s.PeerReadStateChanged.Subscribe([this](const std::string& peer, const std::string& message, std::int64_t time) {
            Print("event read " + Printable(peer) + " " + Printable(message) + " " + std::to_string(time));
        });
        // Only the counts are printed: 4 merged messages, 2 reconciled channels and no failed one
        // give "event recovered merged 4 reconciled 2 failed 0".
        events_ += s.Host().RecoveryCompleted.Subscribe([this](const Chat::Services::ReconnectReconcileResult& r) {
            Print("event recovered merged " + std::to_string(r.MergedMessageCount) + " reconciled " +
                  std::to_string(r.ReconciledChannelIds.size()) + " failed " + std::to_string(r.FailedChannelIds.size()));
        });
        events_ += s.GroupsChanged.Subscribe([this] { Print("event groups changed"); });
        // The status is printed as the number of its enum value, as the presence command does too,
        // so reordering that enum changes the output for whoever reads it.
        events_ += s.UserPresenceChanged.Subscribe([this](const std::string& user, Chat::Domain::ChatPresenceStatus st) {
            Print("event presence " + Printable(user) + " " + std::to_string(static_cast<int>(st)));
        });
    }

    // The order within a frame matters: open the chat once the hub is ready, run the typed lines,
    // notice the end of input, then clear finished tasks. The quit test comes last, so a command
    // typed just before "quit" has already stored its task and its result is still waited for.
    void Update() override {
        if (!started_) {
            auto* hub = Quillmoor::Nakama::NakamaController::Instance();
            // After the hub's own socket connect: a second connect meanwhile would be refused.
            if (hub && hub->IsConnected() && hub->Session() && hub->IsSocketConnected()) {
                // Set before the call, so initialisation is requested once. Its task joins
                // pending_, and a quit typed meanwhile waits for it.
                started_ = true;
                // The chat opens at once; the page kept while the player was away arrives with it.
                pending_.push_back(service_->Host().EnsureInitializedAsync());
            }
        }
        // Lines run even while started_ is false; nothing holds them back until the chat is open.
        // As "quit" only raises a flag, lines that follow it still run as long as tasks are
        // outstanding.
        for (auto& line : input_->Take()) Run(line);
        // The end of the input acts like "quit", so a piped script needs no last command. The
        // queue must be empty as well: a line that arrived after the Take above is then run in the
        // next frame and not lost.
        if (input_->ended && input_->lines.empty() && !quit_) quit_ = true;
        // Only completion counts here. The printing coroutines report their own errors, and the
        // tasks pushed directly, such as initialisation, follow and read, end without a line of
        // their own.
        std::erase_if(pending_, [](const Platform::Task<void>& t) { return t.IsCompleted(); });
        // Finished calls are printed in the order typed, but only among those found complete in
        // the same frame. A quick later command can overtake a slow earlier one, which is why each
        // task is stored with its command word.
        for (auto it = results_.begin(); it != results_.end();) {
            if (!it->first.IsCompleted()) {
                ++it;
                continue;
            }
            PrintResult(it->second, it->first);
            // erase returns the entry after the removed one, so the loop must not advance the
            // iterator again here.
            it = results_.erase(it);
        }
        // With both lists empty, no coroutine started here still needs the service. OnDestroy
        // calls Dispose once more, so Dispose has to bear a second call.
        if (quit_ && pending_.empty() && results_.empty()) {
            service_->Dispose();
            Platform::Engine::Require().Quit();
        }
    }

    // In a headless run each frame gives up at least 5 ms, which caps the loop at about 200 frames
    // a second; other runs get no delay from here.
    void LateUpdate() override {
        if (!headless) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // no spinning core while waiting
    }

    // The handlers are disconnected first, so nothing that Dispose triggers can call back into a
    // component being destroyed. The service is null when Start never ran.
    void OnDestroy() override {
        events_.DisconnectAll();
        if (service_) service_->Dispose();
    }

private:
    // std::endl flushes each line, so a process reading through a pipe sees it at once and not
    // when a buffer fills up.
    void Print(const std::string& line) {
        if (out) *out << line << std::endl;
    }

    void Usage() { Print("usage: " + ChatConsoleCommands()); }

    // Tells three outcomes apart: the task itself failed, the service answered with an error, or
    // the call succeeded. Result is read only after the first test, since a failed task has none.
    // A success prints as "send ok CHANNEL MESSAGE"; an economy error code follows the error
    // message only when there is one.
    void PrintResult(const std::string& what, const Platform::Task<Chat::Domain::ChatServiceResult>& task) {
        if (!task.IsCompletedSuccessfully()) return Print(what + " failed " + Printable(Platform::Diag::MessageOf(task.Exception())));
        const auto& r = task.Result();
        if (r.Success) return Print(what + " ok " + Printable(r.ChannelId) + " " + Printable(r.MessageId));
        Print(what + " failed " + Printable(r.ErrorMessage) + (r.EconomyErrorCode.empty() ? "" : " " + r.EconomyErrorCode));
    }

    // The rest of the line after `skip` words, as typed.
    static std::string Tail(const std::string& line, std::size_t skip) {
        // For "edit c m  a  b" with skip 3, the loop steps over "edit", "c" and "m" and leaves
        // `at` at 8, the blank after "m". The next non-blank is at 10, so the result is "a  b"
        // with its double space kept.
        std::size_t at = 0;
        for (std::size_t i = 0; i < skip; ++i) {
            at = line.find_first_not_of(" \t", at);
            // A line that runs out of words gives an empty string. The callers check the word
            // count first, so they do have text left to pass on.
            if (at == std::string::npos) return {};
            at = line.find_first_of(" \t", at);
            if (at == std::string::npos) return {};
        }
        // Blanks here are space and tab, which agrees with the split in Words: Run has already
        // refused lines with any other white-space control character.
        const auto start = line.find_first_not_of(" \t", at);
        return start == std::string::npos ? std::string() : line.substr(start);
    }

    void History(const std::string& channel) {
        auto load = service_->LoadMessageHistoryAsync(channel, "", 30);
        histories_.push_back(load);
        // The printing coroutine goes into pending_, not just the load, so quitting waits until
        // the lines are out.
        pending_.push_back(PrintHistory(this, load));
    }

    // The parameters of this and the other coroutines are taken by value on purpose: they are kept
    // in the coroutine's own frame, while a reference to a caller's temporary would dangle after
    // the first suspension. Exceptions are caught inside, so a failed load becomes a line of
    // output and the task still ends normally.
    static Platform::Task<void> PrintHistory(ChatConsoleRun* self, Platform::Task<Chat::Domain::ChatHistoryPage> load) {
        try {
            auto page = co_await load;
            for (const auto& m : page.Messages)
                if (m) self->Print("history " + Printable(m->MessageId) + " " + std::to_string(m->CreateTimeUnix) + " " +
                                   Printable(m->SenderUserId) + " " + Printable(m->Text));
            // The closing line comes for an empty page too, so a reader of the output knows where
            // the listing stops.
            self->Print(std::string("history end ") + (page.HasMore ? "more" : "done"));
        } catch (const std::exception& e) {
            self->Print(std::string("history failed ") + e.what());
        }
    }

    // One line per entry, then the count: "<label> ID NAME online|offline", "<label>s end N".
    static Platform::Task<void> PrintFriends(ChatConsoleRun* self, Platform::Task<std::vector<ChatApplicationService::Friend>> load,
                                             std::string label) {
        try {
            auto list = co_await load;
            for (const auto& f : list)
                if (f && f->User)
                    self->Print(label + " " + Printable(f->User->UserId) + " " + Printable(f->User->GetDisplayLabel()) +
                                (f->IsOnline ? " online" : " offline"));
            // The count is the size of the loaded list; an entry without a user prints no line but
            // is still counted. The label gets an "s" here: "friend" closes with "friends end 2".
            self->Print(label + "s end " + std::to_string(list.size()));
        } catch (const std::exception& e) {
            self->Print(label + "s failed " + Printable(e.what()));
        }
    }

    static Platform::Task<void> PrintSearch(ChatConsoleRun* self, Platform::Task<std::vector<ChatApplicationService::User>> search) {
        try {
            auto users = co_await search;
            for (const auto& u : users)
                if (u) self->Print("user " + Printable(u->UserId) + " " + Printable(u->Username) + " " + Printable(u->GetDisplayLabel()));
            self->Print("search end " + std::to_string(users.size()));
        } catch (const std::exception& e) {
            self->Print(std::string("search failed ") + Printable(e.what()));
        }
    }

    // The direct conversations as the hub lists them: "conversation PEER CHANNEL unread N read
    // MESSAGE|- activity T preview MESSAGE|- TEXT", then "list end N".
    static Platform::Task<void> PrintConversations(ChatConsoleRun* self,
                                                   Platform::Task<std::vector<ChatApplicationService::Conversation>> load) {
        try {
            auto list = co_await load;
            for (const auto& c : list) {
                if (!c) continue;
                // An empty field becomes "-", so the words of the line keep their positions. A
                // conversation with no channel, read mark or last message prints as "conversation
                // u1 - unread 0 read - activity 0 preview -".
                const auto orDash = [](const std::string& v) { return v.empty() ? std::string("-") : Printable(v); };
                self->Print("conversation " + Printable(c->TargetUserId) + " " + orDash(c->ChannelId) + " unread " +
                            std::to_string(c->UnreadCount) + " read " + orDash(c->LastReadMessageId) + " activity " +
                            std::to_string(c->LastActivityUnix) + " preview " +
                            (c->LastMessage ? orDash(c->LastMessage->MessageId) + " " + Printable(c->LastMessage->Text)
                                            : std::string("-")));
            }
            self->Print("list end " + std::to_string(list.size()));
        } catch (const std::exception& e) {
            self->Print(std::string("list failed ") + Printable(e.what()));
        }
    }

    // A second socket of the player, opened appearing online, as an online match opens one.
    static Platform::Task<void> OpenSecondSocket(ChatConsoleRun* self) {
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        // The hub supplies both the client options and the session for the new socket, so without
        // them there is nothing to connect with.
        if (!hub || !hub->Client() || !hub->Session()) {
            self->Print("second-socket failed no session");
            co_return;
        }
        auto socket = std::make_shared<Platform::Nakama::Socket>(hub->Client()->Options());
        // Stored before the connection is open, so "second-socket close" can drop it at any time.
        // The coroutine's own shared pointer keeps the socket alive until ConnectAsync has ended.
        self->secondSocket_ = socket;
        try {
            auto open = socket->ConnectAsync(*hub->Session(), true);
            co_await open;
            self->Print("second-socket open");
        } catch (const std::exception& e) {
            // After a failure the member is cleared, so no unconnected socket is kept as if it
            // were open.
            self->secondSocket_.reset();
            self->Print(std::string("second-socket failed ") + Printable(e.what()));
        }
    }

    // "group ID MEMBERSHIP open|closed NAME" per entry, then "<label> end N".
    static Platform::Task<void> PrintGroups(ChatConsoleRun* self, Platform::Task<std::vector<ChatApplicationService::Group>> load,
                                            std::string label) {
        try {
            auto list = co_await load;
            for (const auto& g : list)
                if (g)
                    self->Print("group " + Printable(g->GroupId) + " " + std::to_string(static_cast<int>(g->Membership)) +
                                (g->OpenMembership ? " open " : " closed ") + Printable(g->Name));
            // The label is used whole, unlike in PrintFriends, which adds an "s". It tells the two
            // callers apart: "groups end 3" or "group-find end 3".
            self->Print(label + " end " + std::to_string(list.size()));
        } catch (const std::exception& e) {
            self->Print(label + " failed " + Printable(e.what()));
        }
    }

    // "member ID ROLE PRESENCE FLAGS" (flags: k kick, b ban, p promote, d demote, - none), then the count.
    static Platform::Task<void> PrintMembers(
        ChatConsoleRun* self, Platform::Task<std::vector<std::shared_ptr<Chat::Domain::ChatGroupMemberModel>>> load) {
        try {
            auto list = co_await load;
            for (const auto& m : list) {
                if (!m) continue;
                // Starting with a std::string makes the + signs concatenate, since two plain
                // character pointers cannot be added. A member who may be kicked and banned but
                // neither promoted nor demoted shows as "kb".
                std::string flags = std::string(m->CanKick ? "k" : "") + (m->CanBan ? "b" : "") + (m->CanPromote ? "p" : "") +
                                    (m->CanDemote ? "d" : "");
                self->Print("member " + (m->User ? Printable(m->User->UserId) : std::string("none")) + " " +
                            std::to_string(static_cast<int>(m->Role)) + " " + std::to_string(static_cast<int>(m->Presence)) +
                            " " + (flags.empty() ? "-" : flags));
            }
            self->Print("members end " + std::to_string(list.size()));
        } catch (const std::exception& e) {
            self->Print(std::string("members failed ") + Printable(e.what()));
        }
    }

    // Prints "join-request ID LABEL" per entry and closes with the command's own name,
    // "requests-of", so that it isn't mixed up with "requests", which lists friend requests.
    static Platform::Task<void> PrintJoinRequests(
        ChatConsoleRun* self, Platform::Task<std::vector<std::shared_ptr<Chat::Domain::ChatGroupJoinRequestModel>>> load) {
        try {
            auto list = co_await load;
            for (const auto& r : list)
                if (r && r->User) self->Print("join-request " + Printable(r->User->UserId) + " " + Printable(r->User->GetDisplayLabel()));
            self->Print("requests-of end " + std::to_string(list.size()));
        } catch (const std::exception& e) {
            self->Print(std::string("requests-of failed ") + Printable(e.what()));
        }
    }

    // A group message: into the group's channel, opened first when this console has not joined it.
    static Platform::Task<Chat::Domain::ChatServiceResult> GroupSend(ChatConsoleRun* self, std::string groupId, std::string text) {
        // The channel id is put together from the group id: group "g1" gives "3.g1..". It has to
        // match the form under which joined channels are registered, or the lookup below misses
        // and the group is opened again for each message.
        const std::string channel = "3." + groupId + "..";
        Chat::Infrastructure::JoinedChatChannel joined;
        // Only the yes or no of the lookup is used; `joined` is there because the call needs
        // somewhere to write.
        if (!self->service_->Host().Channels().TryGetByChannelId(channel, joined)) {
            auto open = self->service_->OpenGroupChatAsync(groupId);
            auto opened = co_await open;
            // A failed open is returned as the result of the whole command, so Update prints it as
            // "gsend failed ..." and no message is sent.
            if (!opened.Success) co_return opened;
        }
        auto send = self->service_->SendMessageAsync(channel, text);
        co_return co_await send;
    }

    // The last branch takes every name not tested above it, so a command added to the list in
    // RunGroupCommand needs its own branch here, or it would remove a moderator.
    void GroupAction(const std::string& cmd, const std::string& group, const std::string& user) {
        auto& host = service_->Host();
        Platform::Task<Chat::Domain::ChatServiceResult> call;
        if (cmd == "accept-join") call = host.AcceptGroupJoinRequestAsync(group, user);
        else if (cmd == "reject-join") call = host.RejectGroupJoinRequestAsync(group, user);
        else if (cmd == "invite") call = host.InviteToGroupAsync(group, user);
        else if (cmd == "kick") call = host.KickGroupMemberAsync(group, user);
        else if (cmd == "ban") call = host.BanGroupMemberAsync(group, user);
        else if (cmd == "promote") call = host.PromoteGroupMemberAsync(group, user);
        else if (cmd == "demote") call = host.DemoteGroupMemberAsync(group, user);
        else if (cmd == "mod-assign") call = host.AssignModeratorAsync(group, user);
        else call = host.RemoveModeratorAsync(group, user);
        results_.emplace_back(call, cmd);
    }

    // Expects at least one word. True means that a command matched and its call was started, not
    // that it succeeded; the outcome is printed later from results_ or by a coroutine.
    bool RunGroupCommand(const std::string& line, const std::vector<std::string>& words) {
        const auto& cmd = words[0];
        auto& host = service_->Host();
        if (cmd == "groups" && words.size() == 1) {
            pending_.push_back(PrintGroups(this, host.LoadGroupsAsync(), "groups"));
        } else if (cmd == "group-find" && words.size() == 1) {
            pending_.push_back(PrintGroups(this, host.LoadDiscoverableGroupsAsync(), "group-find"));
        } else if (cmd == "group-create" && words.size() >= 2) {
            // The name is taken from the raw line, so "group-create Red  Foxes" keeps both words
            // and the gap between them.
            results_.emplace_back(host.CreateGroupAsync(Tail(line, 1), ""), cmd);
        } else if (cmd == "group-join" && words.size() == 2) {
            results_.emplace_back(host.JoinGroupAsync(words[1]), cmd);
        } else if (cmd == "group-leave" && words.size() == 2) {
            results_.emplace_back(host.LeaveGroupAsync(words[1]), cmd);
        } else if (cmd == "group-delete" && words.size() == 2) {
            results_.emplace_back(host.DeleteGroupAsync(words[1]), cmd);
        } else if (cmd == "group-open" && words.size() == 2) {
            results_.emplace_back(service_->OpenGroupChatAsync(words[1]), cmd);
        } else if (cmd == "members" && words.size() == 2) {
            pending_.push_back(PrintMembers(this, host.LoadGroupMembersAsync(words[1])));
        } else if (cmd == "requests-of" && words.size() == 2) {
            pending_.push_back(PrintJoinRequests(this, host.LoadGroupJoinRequestsAsync(words[1])));
        } else if ((cmd == "accept-join" || cmd == "reject-join" || cmd == "invite" || cmd == "kick" || cmd == "ban" ||
                    cmd == "promote" || cmd == "demote" || cmd == "mod-assign" || cmd == "mod-remove") &&
                   words.size() == 3) {
            GroupAction(cmd, words[1], words[2]);
        } else if (cmd == "gsend" && words.size() >= 3) {
            // Two words are skipped, the command and the group id. At least three are required, so
            // the text is never empty.
            results_.emplace_back(GroupSend(this, words[1], Tail(line, 2)), cmd);
        } else {
            return false;
        }
        return true;
    }

    // As in GroupAction, the last branch is the fallback: any command passed in without a test of
    // its own would unblock the user.
    void Friendship(const std::string& cmd, const std::string& user) {
        auto& host = service_->Host();
        Platform::Task<Chat::Domain::ChatServiceResult> call;
        if (cmd == "friend-add") call = host.SendFriendRequestAsync(user, {});
        else if (cmd == "friend-accept") call = host.AcceptFriendRequestAsync(user, {});
        else if (cmd == "friend-reject") call = host.RejectFriendRequestAsync(user);
        else if (cmd == "friend-remove") call = host.RemoveFriendAsync(user);
        else if (cmd == "block") call = host.BlockUserAsync(user);
        else call = host.UnblockUserAsync(user);
        results_.emplace_back(call, cmd);
    }

    void Run(std::string line) {
        // This has to come before the check below, which refuses a carriage return as a control
        // character and would answer every such line with the usage text.
        if (!line.empty() && line.back() == '\r') line.pop_back();  // typed on a terminal that ends lines with CR LF
        if (!IsConsoleCommandText(line)) return Usage();
        const auto words = Words(line);
        // A blank line is skipped without a word; the usage text is kept for lines that say
        // something unknown.
        if (words.empty()) return;
        const auto& cmd = words[0];
        if (cmd == "quit" && words.size() == 1) {
            quit_ = true;
        } else if (cmd == "me" && words.size() == 1) {
            auto* hub = Quillmoor::Nakama::NakamaController::Instance();
            // Both a missing hub and a missing session end as an empty optional, so one test
            // covers the time before sign-in.
            auto session = hub ? hub->Session() : std::nullopt;
            if (!session) return Print("me none");
            Print("me " + session->UserId() + " " + Printable(session->Username()));
        } else if (cmd == "state" && words.size() == 1) {
            // Answered at once from what the service holds, as are badge and presence, so these
            // lines can appear before the results of commands typed earlier.
            Print(std::string("state ") + StateName(service_->ConnectionState()));
        } else if (cmd == "badge" && words.size() == 1) {
            Print("badge " + std::to_string(service_->HubBadgeCount()));
        } else if (cmd == "dm" && words.size() == 2) {
            // Update goes through results_ after running the typed lines, so a call that completes
            // at once is printed in the same frame.
            results_.emplace_back(service_->OpenDirectChatAsync(words[1]), "dm");
        } else if (cmd == "send" && words.size() >= 3) {
            results_.emplace_back(service_->SendMessageAsync(words[1], Tail(line, 2)), "send");
        } else if (cmd == "edit" && words.size() >= 4) {
            // Four words are the least: the command, the channel, the message and one word of
            // text. Tail skips the first three and keeps the spacing of the rest.
            results_.emplace_back(service_->EditMessageAsync(words[1], words[2], Tail(line, 3)), "edit");
        } else if (cmd == "delete" && words.size() == 3) {
            results_.emplace_back(service_->DeleteMessageAsync(words[1], words[2]), "delete");
        } else if (cmd == "list" && words.size() == 1) {
            pending_.push_back(PrintConversations(this, service_->LoadDirectConversationsAsync()));
        } else if (cmd == "history" && words.size() == 2) {
            History(words[1]);
        } else if (cmd == "active" && words.size() <= 2) {
            // The argument is optional: "active c1" passes that channel, while "active" alone
            // passes an empty optional and prints "active none".
            service_->SetActiveChannel(words.size() == 2 ? std::optional<std::string>(words[1]) : std::nullopt);
            Print("active " + (words.size() == 2 ? Printable(words[1]) : std::string("none")));
        } else if (cmd == "search" && words.size() >= 2) {
            pending_.push_back(PrintSearch(this, service_->Host().SearchUsersAsync(Tail(line, 1))));
        } else if ((cmd == "friend-add" || cmd == "friend-accept" || cmd == "friend-reject" || cmd == "friend-remove" ||
                    cmd == "block" || cmd == "unblock") &&
                   words.size() == 2) {
            Friendship(cmd, words[1]);
        } else if (cmd == "friends" && words.size() == 1) {
            pending_.push_back(PrintFriends(this, service_->Host().LoadFriendsAsync(), "friend"));
        } else if (cmd == "requests" && words.size() == 1) {
            pending_.push_back(PrintFriends(this, service_->Host().LoadIncomingFriendRequestsAsync(), "request"));
        } else if (cmd == "follow" && words.size() >= 2) {
            // The braces build the user list from all words after the command. The line printed
            // next, like the one for "read", only says that the request was made; it does not wait
            // for the task.
            pending_.push_back(service_->Host().StatusPresence().FollowUsersAsync({words.begin() + 1, words.end()}));
            Print("follow " + Printable(Tail(line, 1)));
        } else if (cmd == "presence" && words.size() == 2) {
            Print("presence " + Printable(words[1]) + " " +
                  std::to_string(static_cast<int>(service_->Host().Store().GetPresence(words[1]))));
        } else if (cmd == "second-socket" && words.size() == 2 && (words[1] == "open" || words[1] == "close")) {
            if (words[1] == "open") {
                pending_.push_back(OpenSecondSocket(this));
            } else {
                secondSocket_.reset();  // closes it
                Print("second-socket closed");
            }
        } else if (cmd == "read" && words.size() == 3) {
            pending_.push_back(service_->MarkConversationReadAsync(words[1], words[2]));
            Print("read " + Printable(words[1]) + " " + Printable(words[2]));
        } else if (!RunGroupCommand(line, words)) {
            // Reached for an unknown command and also for a known one with the wrong number of
            // words, since the counts are part of the conditions above.
            Usage();
        }
    }

    std::shared_ptr<DevInputLines> input_;
    std::unique_ptr<ChatApplicationService> service_;
    Platform::ConnectionBag events_;
    // Tasks that only have to finish before the console may quit; Update prints nothing for them.
    std::vector<Platform::Task<void>> pending_;
    // Calls whose result Update prints, each with the command word that begins its line.
    std::vector<std::pair<Platform::Task<Chat::Domain::ChatServiceResult>, std::string>> results_;
    std::vector<Platform::Task<Chat::Domain::ChatHistoryPage>> histories_;
    std::shared_ptr<Platform::Nakama::Socket> secondSocket_;
    // Never goes back to false: a later loss of the connection does not start the initialisation a
    // second time.
    bool started_ = false;
    bool quit_ = false;
};

}  // namespace

// Only the presence of the option counts, not its value.
bool WantsChatConsole(const CommandLineOptions& options) { return options.developer.count("--chat-console") > 0; }

// The text is built on the first call and lives until the program ends, so the returned reference
// stays valid. Nothing ties it to the tests in Run and RunGroupCommand, so a new command has to be
// added in both places.
const std::string& ChatConsoleCommands() {
    static const std::string commands =
        "me | state | badge | dm USER | send CHANNEL TEXT | edit CHANNEL MESSAGE TEXT | delete CHANNEL MESSAGE | "
        "list | history CHANNEL | active [CHANNEL] | read PEER MESSAGE | search QUERY | friend-add USER | "
        "friend-accept USER | friend-reject USER | friend-remove USER | block USER | unblock USER | friends | "
        "requests | follow USER... | presence USER | second-socket open|close | groups | group-find | "
        "group-create NAME | group-join GROUP | group-leave GROUP | group-delete GROUP | group-open GROUP | "
        "members GROUP | requests-of GROUP | accept-join GROUP USER | reject-join GROUP USER | invite GROUP USER | "
        "kick GROUP USER | ban GROUP USER | promote GROUP USER | demote GROUP USER | mod-assign GROUP USER | "
        "mod-remove GROUP USER | gsend GROUP TEXT | quit";
    return commands;
}

void RegisterChatConsoleScene(Platform::Engine& engine, const CommandLineOptions& options, std::ostream& out) {
    // The data folder is set before the preferences are opened, because they are opened inside it.
    if (!options.dataDir.empty()) Platform::AppPaths::Configure(std::filesystem::path(options.dataDir));
    try {
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::OpenInDataFolder()));
    } catch (const std::exception& e) {
        // Not fatal: the reason is printed and the console goes on without preferences of its own.
        out << "chat-console: preferences not opened: " << e.what() << std::endl;
    }
    WireGameServer(options);
    Platform::SceneObject& dispatcher = Platform::SceneObject::Create("_EventDispatcher");
    // The dispatcher is created before the console scene is loaded and would go with the current
    // scene if it were not marked to survive.
    Platform::DontDestroyOnLoad(dispatcher);
    dispatcher.AddComponent<EventDispatcherHost>();
    const bool headless = options.headless;
    // The callback copies what it captures, and a stream cannot be copied, so a pointer is taken.
    // The caller's stream must therefore outlive the scene.
    std::ostream* output = &out;
    // The callback runs when the scene is loaded, after this function has returned; that is why
    // `headless` is copied out of the options first.
    engine.scenes().RegisterScene(kChatConsoleScene, [=](Platform::Scene& scene) {
        auto& run = scene.CreateObject("ChatConsoleRun").AddComponent<ChatConsoleRun>();
        run.out = output;
        run.headless = headless;
    });
    AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
}

}  // namespace Quillmoor::Main
