/*
 * Runs one matchmaking search as a chain of coroutines: FindMatchAsync normalises the input,
 * FindMatchGated waits for the single search slot, and FindMatchAsyncCore does the work and turns
 * its failures into results. The matcher's notice and the search meet in _phase, which is the
 * arbiter between joining humans and falling back to bots. OnMatchmakerMatched records the notice
 * under the lock and completes _matchedTcs later from the main thread queue, so the claim methods
 * look at both the phase and the task. Each awaited server step may let a notice or a cancellation
 * in, which is why the phase or the token is checked again afterwards. EndSearch clears the
 * per-search state before the slot goes to the next caller.
 */
#include "online_ui/matchmaking/online_match3_matchmaking_service.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <utility>

#include "online/names/online_match3_player_display_names.h"
#include "online/network/online_match3_network_client.h"
#include "online/online_log.h"
#include "online_ui/matchmaking/online_matchmaking_texts.h"
#include "platform/nakama/errors.h"
#include "platform/nakama/socket.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/tasks/when_all.h"

namespace Quillmoor::OnlineUi {

namespace {

namespace Nk = Platform::Nakama;

// The message of a failure as the player's texts compare it (a socket error's own message).
std::string MatchmakingErrorMessage(const std::exception_ptr& error) {
    // Rethrowing is the way to learn the type behind an exception_ptr. A SocketError gives its own
    // message, or what() when that is empty; a null pointer or a type not derived from
    // std::exception ends as "unknown error".
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Nk::SocketError& e) {
        return e.Message().empty() ? std::string(e.what()) : e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

// Two types count as cancellation: the task library's and the Nakama client's. A null pointer is
// not a cancellation.
bool MatchmakingWasCancelled(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Platform::TaskCanceled&) {
        return true;
    } catch (const Nk::CancelledError&) {
        return true;
    } catch (...) {
    }
    return false;
}

// An empty text is blank too, since all_of holds for an empty range. The parameter is unsigned
// char because isspace is undefined for negative values, which bytes of UTF-8 text can be where
// char is signed.
bool MatchmakingBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// A task that ends as cancelled when the token is cancelled (never otherwise).
struct MatchmakingCancelWatch {
    std::shared_ptr<Platform::TaskCompletionSource<void>> source = std::make_shared<Platform::TaskCompletionSource<void>>();
    Platform::CancellationRegistration registration;
    explicit MatchmakingCancelWatch(const Platform::CancellationToken& token) {
        // The callback captures its own copy of the shared source, not this struct, so it never
        // depends on the watch still being in scope.
        auto s = source;
        registration = token.Register([s] { s->TrySetCanceled(); });
    }
};

}  // namespace

OnlineMatch3MatchmakingService::OnlineMatch3MatchmakingService(Online::OnlineMatch3NetworkClient* network,
                                                               Online::OnlineMatch3Hub hub)
    : _network(network), _hub(std::move(hub)) {}

// After Detach the pointer is null and this throws TaskCanceled. Inside FindMatchAsyncCore that is
// caught like a cancelled token, so a search whose client went away ends with CancelledText. Fetch
// the client through here again after each co_await instead of keeping a reference across it.
Online::OnlineMatch3NetworkClient& OnlineMatch3MatchmakingService::Network() const {
    if (!_network) throw Platform::TaskCanceled();
    return *_network;
}

MatchmakingPhase OnlineMatch3MatchmakingService::Phase() const {
    std::lock_guard lock(_gate);
    return _phase;
}

int OnlineMatch3MatchmakingService::HumansFound() const {
    std::lock_guard lock(_gate);
    return _humansFound;
}

void OnlineMatch3MatchmakingService::SetPhase(MatchmakingPhase phase) {
    std::lock_guard lock(_gate);
    _phase = phase;
}

// ---- the ticket ----

std::vector<std::pair<std::string, std::string>> OnlineMatch3MatchmakingService::MatchmakerProperties(
    int playerCount, const std::optional<std::string>& invitationId) {
    // An empty invitation id is treated like no id at all, so the ticket goes to the public queue.
    const bool invited = invitationId && !invitationId->empty();
    std::vector<std::pair<std::string, std::string>> out{
        {"mode", "online_match3"}, {"playerCount", std::to_string(playerCount)}, {"queue", invited ? "private" : "public"}};
    if (invited) out.emplace_back("inviteId", *invitationId);
    return out;
}

// The leading "+" makes a term mandatory in the matchmaker's query syntax. Four players with
// invitation abc give "+properties.mode:online_match3 +properties.playerCount:4
// +properties.queue:private +properties.inviteId:abc". The player count comes from the argument;
// only the queue and the invitation are read from the list.
std::string OnlineMatch3MatchmakingService::BuildQuery(int playerCount,
                                                       const std::vector<std::pair<std::string, std::string>>& properties) {
    std::string queue, invite;
    for (const auto& [key, value] : properties) {
        if (key == "queue") queue = value;
        if (key == "inviteId") invite = value;
    }
    std::string query = "+properties.mode:online_match3 +properties.playerCount:" + std::to_string(playerCount) +
                        " +properties.queue:" + queue;
    if (!invite.empty()) query += " +properties.inviteId:" + invite;
    return query;
}

// The query says whom this player accepts and the string properties say what others can match on,
// so both are built from the same list and must stay in step. For playerCount 4 the ticket asks
// for 2 to 4 players; for 2 it asks for exactly 2.
Nk::MatchmakerAdd OnlineMatch3MatchmakingService::BuildTicket(int playerCount, const std::optional<std::string>& invitationId) {
    const auto properties = MatchmakerProperties(playerCount, invitationId);
    Nk::MatchmakerAdd add;
    add.minCount = MinCount(playerCount);
    add.maxCount = playerCount;
    add.query = BuildQuery(playerCount, properties);
    for (const auto& [key, value] : properties) add.stringProperties[key] = value;
    return add;
}

// Decides by text, ignoring case, whether adding the ticket is worth a retry. "Matchmaker returned
// no ticket." qualifies, while NoSocketText does not contain the word and is passed on to the
// caller.
bool OnlineMatch3MatchmakingService::IsMatchmakerAddError(const std::exception_ptr& error) {
    if (!error) return false;
    std::string text = MatchmakingErrorMessage(error);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("matchmaker") != std::string::npos;
}

// ---- the result ----

std::optional<std::string> OnlineMatch3MatchmakingService::FormatArenaDisplayLine(const MatchmakingResult& result) {
    if (MatchmakingBlank(result.VisualBoardName)) return std::nullopt;
    std::string_view name = result.VisualBoardName;
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    // Angle brackets are dropped so that a board name cannot open or close a tag inside the
    // coloured line. A name " Old>Reef " is trimmed first and ends up as "OldReef" between the
    // colour tags.
    std::string kept;
    for (char c : name)
        if (c != '<' && c != '>') kept += c;
    return "<color=#FF4040>" + kept + "</color>";
}

// Only the local player gets a real name; anyone else is shown with the placeholder, and the user
// name passed in is not used. The check for an empty id matters when the hub has no localUserId
// function: local is then empty too, and a user without an id would otherwise pass as the local
// player.
std::string OnlineMatch3MatchmakingService::FormatHumanName(std::string_view, std::string_view userId) const {
    const std::string local = _hub.localUserId ? _hub.localUserId() : std::string();
    if (!userId.empty() && userId == local) {
        const auto name = Online::OnlineMatch3PlayerDisplayNames::ResolveLocalDisplayName();
        if (name && !MatchmakingBlank(*name)) return *name;
    }
    return std::string(MatchmakingTexts::PlayerPlaceholder);
}

// Starts with the session's own user, then adds the notice's self and its users. The same user may
// turn up more than once; the name depends on the id alone, so writing it again changes nothing.
// Without a notice the map holds at most the local player.
Online::PlayerMap<std::string> OnlineMatch3MatchmakingService::BuildDisplayNames(const std::optional<Session>& session,
                                                                                 const Nk::MatchmakerMatched* matched) const {
    Online::PlayerMap<std::string> names = BuildBotFallbackDisplayNames(session);
    if (!matched) return names;
    auto add = [&](const Nk::MatchmakerUser& user) {
        // A user without a presence has no id to name.
        if (user.presence.userId.empty()) return;
        names[user.presence.userId] = FormatHumanName(user.presence.username, user.presence.userId);
    };
    add(matched->self);
    for (const auto& user : matched->users) add(user);
    return names;
}

// Names the local player only, so bots get no entry here. Without a session, or with an empty user
// id, the map is empty.
Online::PlayerMap<std::string> OnlineMatch3MatchmakingService::BuildBotFallbackDisplayNames(
    const std::optional<Session>& session) const {
    Online::PlayerMap<std::string> names;
    if (session && !session->UserId().empty())
        names[session->UserId()] = FormatHumanName(session->Username(), session->UserId());
    return names;
}

MatchmakingResult OnlineMatch3MatchmakingService::Fail(std::string error) {
    MatchmakingResult r;
    r.Outcome = MatchmakingOutcome::Failed;
    r.Error = std::move(error);
    return r;
}

// Call this only after a join or create has succeeded. ApplyArenaFromCurrentMatch has to run
// before the Last... fields are read, because the result copies the level and arena from them.
MatchmakingResult OnlineMatch3MatchmakingService::CompleteJoinedResult(MatchmakingResult result) {
    auto& network = Network();
    network.ApplyArenaFromCurrentMatch();
    result.LevelId = network.LastCreatedLevelId;
    result.ArenaId = network.LastArenaId;
    result.ArenaDisplayNumber = network.LastArenaDisplayNumber;
    result.ArenaDisplayName = network.LastArenaDisplayName;
    result.VisualBoardName = network.LastVisualBoardName;
    return result;
}

// ---- claiming ----

void OnlineMatch3MatchmakingService::OnMatchmakerMatched(const Nk::MatchmakerMatched& matched) {
    std::shared_ptr<MatchedSource> source;
    {
        std::lock_guard lock(_gate);
        // A notice counts only while the search is still open. One that arrives after a cancel, a
        // failure or a join is dropped, and so is a second one, since the first has already moved
        // the phase to Matched. CreatingBotMatch is accepted because the ticket may still be on
        // its way out when a match forms.
        if (_phase != MatchmakingPhase::Searching && _phase != MatchmakingPhase::CreatingBotMatch) return;
        _phase = MatchmakingPhase::Matched;
        // The count never falls during a search: it starts at 1 for the local player, and a notice
        // with 2 users makes it 2.
        _humansFound = std::max(_humansFound, static_cast<int>(matched.users.size()));
        _notice = matched;
        source = _matchedTcs;
    }
    // Waiters continue from the queue, never inside the socket's callback.
    if (source) Platform::MainThreadQueue::Instance().Post([source, matched] { source->TrySetResult(matched); });
}

// Either sign is enough. The phase can be Matched while the task is still pending, because its
// completion is posted to the queue. Moving to Joined within the same lock makes later notices and
// TryBeginBotFallback refuse.
bool OnlineMatch3MatchmakingService::TryClaimHumanMatch() {
    std::lock_guard lock(_gate);
    const bool completed = _matchedTcs && _matchedTcs->GetTask().IsCompletedSuccessfully();
    if (_phase != MatchmakingPhase::Matched && !completed) return false;
    _phase = MatchmakingPhase::Joined;
    return true;
}

// The counterpart of TryClaimHumanMatch: under the same lock it refuses once a notice has arrived,
// so humans win over bots. Calling it again in CreatingBotMatch still returns true; Idle, Joined,
// Cancelled and Failed return false.
bool OnlineMatch3MatchmakingService::TryBeginBotFallback() {
    std::lock_guard lock(_gate);
    const bool completed = _matchedTcs && _matchedTcs->GetTask().IsCompletedSuccessfully();
    if (_phase == MatchmakingPhase::Matched || completed) return false;
    if (_phase == MatchmakingPhase::Searching) {
        _phase = MatchmakingPhase::CreatingBotMatch;
        return true;
    }
    return _phase == MatchmakingPhase::CreatingBotMatch;
}

// ---- stopping ----

Platform::Task<void> OnlineMatch3MatchmakingService::CancelMatchmakerAsync() { return CancelBody(shared_from_this()); }

// Static with self by value, like the other coroutines here, so that the coroutine's frame keeps
// the service alive across its awaits.
Platform::Task<void> OnlineMatch3MatchmakingService::CancelBody(Self self) {
    // The phase changes before the ticket is removed, so a notice that arrives during the removal
    // is ignored by OnMatchmakerMatched.
    self->SetPhase(MatchmakingPhase::Cancelled);
    auto remove = SafeCancelMatchmakerAsync(self);
    co_await remove;
    // Wakes the search from its wait at once. The source is looked up after the await because the
    // search may have ended meanwhile and reset it.
    if (auto source = self->_matchedTcs) source->TrySetCanceled();
}

Platform::Task<void> OnlineMatch3MatchmakingService::SafeCancelMatchmakerAsync(Self self) {
    if (self->_ticket.empty() || !self->_network || !self->_network->Socket()) co_return;
    // The member is emptied before the await, so a second call that runs during the removal finds
    // no ticket and returns instead of removing the same one twice.
    const std::string ticket = std::exchange(self->_ticket, std::string());
    std::exception_ptr failure;
    try {
        auto remove = self->_network->Socket()->RemoveMatchmakerAsync(ticket);
        co_await remove;
    } catch (...) {
        // co_await is not allowed inside a catch handler, so failures are carried out of it in an
        // exception_ptr. Here the failure is only logged, which lets callers clean up without
        // handling errors of their own.
        failure = std::current_exception();
    }
    if (failure) Online::OnlineLog::Warn("RemoveMatchmaker: " + MatchmakingErrorMessage(failure));
}

// Disconnects first so that no further notice is delivered to a search whose state is being
// cleared. Resetting _matchedTcs is also what makes Searching() return false.
void OnlineMatch3MatchmakingService::EndSearch() {
    _matchedConnection.Disconnect();
    _matchedTcs.reset();
    _ticket.clear();
    _notice.reset();
}

// ---- the search ----

Platform::Task<MatchmakingResult> OnlineMatch3MatchmakingService::FindMatchAsync(
    ServerClient client, std::optional<Session> session, int playerCount, Platform::CancellationToken token,
    std::optional<std::string> invitationId, std::string invitedPeerId) {
    // Any other size becomes a two-player search; a request for 3, for instance, is searched as 2.
    if (playerCount != 2 && playerCount != 4) playerCount = 2;
    return FindMatchGated(shared_from_this(), std::move(client), std::move(session), playerCount, std::move(token),
                          std::move(invitationId), std::move(invitedPeerId));
}

Platform::Task<MatchmakingResult> OnlineMatch3MatchmakingService::FindMatchGated(
    Self self, ServerClient client, std::optional<Session> session, int playerCount, Platform::CancellationToken token,
    std::optional<std::string> invitationId, std::string invitedPeerId) {
    // A cancellation here or while waiting for the slot leaves as an exception, since the handler
    // that turns failures into results belongs to FindMatchAsyncCore.
    token.ThrowIfCancellationRequested();
    auto acquire = self->_findMatchGate.AcquireAsync();
    if (!acquire.IsCompleted()) {
        MatchmakingCancelWatch watch(token);
        auto cancelled = watch.source->GetTask();
        auto first = Platform::WhenAny(acquire, cancelled);
        co_await first;
        // If the slot and the cancellation both arrived, the slot wins and the search itself
        // notices the token after its first server call.
        if (!acquire.IsCompleted()) {
            // The slot still comes to this waiter later: hand it straight back.
            std::weak_ptr<Platform::detail::TaskState<std::shared_ptr<Platform::AsyncGate::Permit>>> slot = acquire.GetState();
            acquire.OnCompleted([slot] {
                auto state = slot.lock();
                if (state && state->status == Platform::TaskStatus::Succeeded && state->value && *state->value)
                    (*state->value)->Release();
            });
            throw Platform::TaskCanceled();
        }
    }
    std::shared_ptr<Platform::AsyncGate::Permit> permit = acquire.Result();
    auto search = FindMatchAsyncCore(self, std::move(client), std::move(session), playerCount, token, std::move(invitationId),
                                     std::move(invitedPeerId));
    MatchmakingResult result = co_await search;
    // Released only after the core has finished its cleanup, so the next search does not share a
    // ticket or subscription with this one.
    permit->Release();
    co_return result;
}

// One foreign id is enough to fail: with local A and peer B, the users A, B and C give false. An
// empty user list passes.
bool OnlineMatch3MatchmakingService::OnlyInvitedPlayers(const Nk::MatchmakerMatched& notice, const std::string& localUserId,
                                                        const std::string& peerUserId) {
    for (const auto& user : notice.users)
        if (user.presence.userId != localUserId && user.presence.userId != peerUserId) return false;
    return true;
}

Platform::Task<MatchmakingResult> OnlineMatch3MatchmakingService::JoinClaimed(Self self, ServerClient client,
                                                                              std::optional<Session> session,
                                                                              std::string invitedPeerId) {
    // The notice is copied under the lock because OnMatchmakerMatched may write it from another
    // thread; the rest of the join works on the copy.
    std::optional<Nk::MatchmakerMatched> notice;
    {
        std::lock_guard lock(self->_gate);
        notice = self->_notice;
        if (notice) self->_humansFound = std::max(self->_humansFound, static_cast<int>(notice->users.size()));
    }
    // A friend's private queue is for the friend alone: a stranger who knew the id is never
    // joined, nor paid for.
    if (!invitedPeerId.empty() &&
        (!notice || !session || !OnlyInvitedPlayers(*notice, session->UserId(), invitedPeerId))) {
        // A missing notice or session ends here as well, because without them nobody can tell who
        // is in the match.
        Online::OnlineLog::Warn("Matchmaking: the invited match holds another player; leaving it.");
        auto remove = SafeCancelMatchmakerAsync(self);
        co_await remove;
        self->SetPhase(MatchmakingPhase::Failed);
        co_return Fail(std::string(MatchmakingTexts::InvitationTimedOut));
    }
    self->_ticket.clear();  // the matchmaker dropped it when it matched
    auto join = self->Network().JoinMatchmakerResultAsync(notice, client, session);
    const bool joined = co_await join;
    if (!joined) {
        self->SetPhase(MatchmakingPhase::Failed);
        co_return Fail(std::string(JoinFailedText));
    }
    self->SetPhase(MatchmakingPhase::Joined);
    MatchmakingResult r;
    r.Outcome = MatchmakingOutcome::MatchedWithHumans;
    r.MatchId = self->Network().MatchId();
    r.HumansFound = self->HumansFound();
    // Without a notice the names cover just the local player.
    r.PlayerDisplayNames = self->BuildDisplayNames(session, notice ? &*notice : nullptr);
    co_return self->CompleteJoinedResult(std::move(r));
}

Platform::Task<MatchmakingResult> OnlineMatch3MatchmakingService::FindMatchAsyncCore(
    Self self, ServerClient client, std::optional<Session> session, int playerCount, Platform::CancellationToken token,
    std::optional<std::string> invitationId, std::string invitedPeerId) {
    const bool invited = invitationId && !invitationId->empty();
    // A peer only has meaning together with an invitation. Clearing it switches off the stranger
    // check in JoinClaimed for public searches.
    if (!invited) invitedPeerId.clear();
    {
        std::lock_guard lock(self->_gate);
        self->_humansFound = 1;
        self->_phase = MatchmakingPhase::Searching;
        self->_notice.reset();
    }
    MatchmakingResult result;
    std::exception_ptr failure;
    try {
        auto leftover = SafeCancelMatchmakerAsync(self);
        co_await leftover;

        // A match the server still holds for the player comes first.
        if (!session) throw std::runtime_error("No session.");
        auto resume = self->Network().GetResumeInfoAsync(client, *session);
        const Online::Json info = co_await resume;
        token.ThrowIfCancellationRequested();
        const auto matchIt = info.is_object() ? info.find("matchId") : info.end();
        // A "result" key marks a match that is already over; it is not rejoined, even when its id
        // is still present. An answer that is not an object, or a matchId that is empty or not a
        // string, also leads to a new search.
        const bool finished = info.is_object() && info.contains("result");
        if (!finished && matchIt != info.end() && matchIt->is_string() && !matchIt->get<std::string>().empty()) {
            auto rejoin = self->Network().JoinMatchAsync(client, *session, matchIt->get<std::string>());
            co_await rejoin;
            self->SetPhase(MatchmakingPhase::Joined);
            MatchmakingResult r;
            r.Outcome = MatchmakingOutcome::MatchedWithHumans;
            r.MatchId = self->Network().MatchId();
            r.HumansFound = 1;
            result = self->CompleteJoinedResult(std::move(r));
        } else {
            auto leave = self->Network().LeaveCurrentMatchIfAnyAsync();
            co_await leave;
            auto ensure = self->Network().EnsureSocketConnectedAsync(client, session);
            const bool connected = co_await ensure;
            if (!connected) {
                self->SetPhase(MatchmakingPhase::Failed);
                result = Fail(std::string(NoSocketText));
            } else {
                // The order matters from here: the source must exist before the handler is
                // subscribed, and the handler must be subscribed before the ticket is placed, or a
                // match that forms at once would be missed.
                self->_matchedTcs = std::make_shared<MatchedSource>();
                // The handler holds a plain pointer; self in this coroutine keeps the service
                // alive until EndSearch, or the bot path before it, disconnects the handler.
                OnlineMatch3MatchmakingService* raw = self.get();
                self->_matchedConnection.Disconnect();
                self->_matchedConnection = self->Network().MatchmakerMatched.Subscribe(
                    [raw](const Nk::MatchmakerMatched& m) { raw->OnMatchmakerMatched(m); });

                auto add = AddMatchmakerWithRecoveryAsync(self, client, session, playerCount, invitationId);
                self->_ticket = co_await add;

                auto matched = self->_matchedTcs->GetTask();
                Platform::CancellationTokenSource linked;
                // Declared after linked, which its callback refers to, so it is destroyed before
                // it.
                Platform::CancellationRegistration link = token.Register([&linked] { linked.Cancel(); });
                const float wait = invited ? InvitationWaitSeconds : PublicWaitSeconds;
                auto timer = Platform::DelayRealtime(wait, linked.Token());
                float waited = 0;
                // Elapsed time is counted in nominal steps, not measured: 5 s is 20 steps of 0.25
                // s, and 15 s is 60. Progress is raised once per completed step.
                while (!matched.IsCompleted() && waited < wait) {
                    token.ThrowIfCancellationRequested();
                    auto step = Platform::DelayRealtime(PollStepSeconds, token);
                    auto either = Platform::WhenAny(step, matched);
                    co_await either;
                    if (!step.IsCompleted()) {
                        // The notice ended the step early; the wait is over.
                        continue;
                    }
                    // Throws if the token cancelled the delay, so a cancelled step is not counted
                    // or reported.
                    step.Result();
                    waited += PollStepSeconds;
                    const OnlineMatchmakingProgress progress{self->_humansFound, playerCount, waited};
                    self->MatchmakingProgress.Raise(progress);
                }
                // The step count and the real timer can drift apart, so the search still waits for
                // the full time or the notice, whichever is first. Cancelling linked afterwards
                // ends a timer that is still running.
                auto settled = Platform::WhenAny(matched, timer);
                co_await settled;
                linked.Cancel();
                token.ThrowIfCancellationRequested();

                if (self->TryClaimHumanMatch()) {
                    auto join = JoinClaimed(self, client, session, invitedPeerId);
                    result = co_await join;
                } else if (!self->TryBeginBotFallback()) {
                    // Reached when the phase is neither open nor matched, for example after
                    // CancelMatchmakerAsync set it to Cancelled during the wait.
                    self->SetPhase(MatchmakingPhase::Failed);
                    result = Fail(std::string(UnexpectedStateText));
                } else {
                    // Invitations pass through here as well: their ticket has to be gone before
                    // the search gives up. The phase is now CreatingBotMatch, so a notice that
                    // arrives during this await is still taken and the second claim below finds
                    // it.
                    auto remove = SafeCancelMatchmakerAsync(self);
                    co_await remove;
                    if (self->TryClaimHumanMatch()) {
                        // Formed while the ticket was being removed.
                        auto join = JoinClaimed(self, client, session, invitedPeerId);
                        result = co_await join;
                    } else if (invited) {
                        self->SetPhase(MatchmakingPhase::Failed);
                        result = Fail(std::string(MatchmakingTexts::InvitationTimedOut));
                    } else {
                        token.ThrowIfCancellationRequested();
                        // From here on a late notice must not disturb the bot match that is being
                        // created.
                        self->_matchedConnection.Disconnect();
                        auto create = self->Network().CreateMatchWithBotsAsync(client, session, playerCount, true);
                        const bool created = co_await create;
                        if (!created) {
                            self->SetPhase(MatchmakingPhase::Failed);
                            result = Fail(std::string(BotFallbackFailedText));
                        } else {
                            self->SetPhase(MatchmakingPhase::Joined);
                            MatchmakingResult r;
                            r.Outcome = MatchmakingOutcome::SoloWithBots;
                            r.MatchId = self->Network().MatchId();
                            r.HumansFound = 1;
                            r.PlayerDisplayNames = self->BuildBotFallbackDisplayNames(session);
                            result = self->CompleteJoinedResult(std::move(r));
                        }
                    }
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Cancellation is an expected end with its own text and phase and is not logged as an
        // error.
        if (MatchmakingWasCancelled(failure)) {
            self->SetPhase(MatchmakingPhase::Cancelled);
            result = Fail(std::string(CancelledText));
        } else {
            const std::string message = MatchmakingErrorMessage(failure);
            Online::OnlineLog::Error("Matchmaking error: " + message + " " + Platform::Diag::MessageOf(failure));
            self->SetPhase(MatchmakingPhase::Failed);
            result = Fail(message);
        }
        // The failure may have come after the ticket was placed. This removes it, so the server
        // does not match a player who has stopped waiting; it does nothing when no ticket is held.
        auto remove = SafeCancelMatchmakerAsync(self);
        co_await remove;
    }
    self->EndSearch();
    co_return result;
}

Platform::Task<std::string> OnlineMatch3MatchmakingService::AddMatchmakerWithRecoveryAsync(
    Self self, ServerClient client, std::optional<Session> session, int playerCount,
    std::optional<std::string> invitationId) {
    // Built once, so the retry sends exactly the same request.
    const Nk::MatchmakerAdd request = BuildTicket(playerCount, invitationId);
    std::exception_ptr failure;
    try {
        auto* socket = self->Network().Socket();
        if (!socket) throw std::runtime_error(std::string(NoSocketText));
        auto add = socket->AddMatchmakerAsync(request);
        const Nk::MatchmakerTicket ticket = co_await add;
        if (ticket.ticket.empty()) throw std::runtime_error("Matchmaker returned no ticket.");
        co_return ticket.ticket;
    } catch (...) {
        failure = std::current_exception();
    }
    // Recovery is tried once, and only for matchmaker errors. It leaves the match, drops the
    // connection and opens a new one before asking again.
    if (!IsMatchmakerAddError(failure)) std::rethrow_exception(failure);
    Online::OnlineLog::Warn("AddMatchmaker failed (" + MatchmakingErrorMessage(failure) +
                            "); leaving match and reconnecting socket.");
    auto remove = SafeCancelMatchmakerAsync(self);
    co_await remove;
    auto leave = self->Network().LeaveCurrentMatchIfAnyAsync();
    co_await leave;
    auto disconnect = self->Network().DisconnectAsync();
    co_await disconnect;
    auto ensure = self->Network().EnsureSocketConnectedAsync(client, session);
    const bool connected = co_await ensure;
    // If the reconnect fails, the caller sees the first error, which is why adding failed in the
    // first place. An error from the second attempt is passed on as it is.
    if (!connected || !self->Network().Socket()) std::rethrow_exception(failure);
    auto again = self->Network().Socket()->AddMatchmakerAsync(request);
    const Nk::MatchmakerTicket ticket = co_await again;
    if (ticket.ticket.empty()) throw std::runtime_error("Matchmaker returned no ticket.");
    co_return ticket.ticket;
}

}  // namespace Quillmoor::OnlineUi
