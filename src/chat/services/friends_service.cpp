/*
 * Runs friend lists, user searches, relation checks and friend changes as coroutines in the
 * unnamed namespace, which the two service classes only start. Each coroutine takes its gateway,
 * and the resolver where needed, by value, so a running task does not reach back into the service
 * that started it. After any check of its input a coroutine secures a session, then asks the
 * server; the lists and the search then resolve the user ids in one batch and build a plain record
 * for an id the resolver leaves out. Without a session reads yield no value and changes a failed
 * result, while a cancelled server call passes on as an exception.
 */
#include "chat/services/friends_service.h"

#include <algorithm>
#include <regex>

#include "chat/chat_constants.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "economy/chat_error_translator.h"
#include "economy/chat_ui_strings.h"
#include "platform/nakama/errors.h"
#include "server/hub/nakama_controller_names.h"

namespace Quillmoor::Chat::Services {

namespace FsPN = Platform::Nakama;
namespace FsUtil = Core::Util;
using FsState = Domain::ChatFriendState;
using FsResult = Domain::ChatServiceResult;
using FsStrings = Application::ChatUiStrings;

namespace {

constexpr std::string_view kFriendsSource = "FriendsService";

// One page of every relation (or of one state), never paged further.
Platform::Task<std::optional<FsPN::FriendList>> FetchFriendPage(Infrastructure::NakamaChatGateway gateway,
                                                               std::optional<int> state) {
    // Both are fetched anew for each request and may be absent even after the session step, so
    // they are tested before being dereferenced.
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return std::nullopt;
    try {
        auto call = client->ListFriendsAsync(*session, ChatConstants::DefaultListPageSize, state);
        FsPN::FriendList list = co_await call;
        co_return list;
    } catch (const FsPN::CancelledError&) {
        // A cancel must leave as an exception; caught below, it would be logged as a failed read
        // and look to the caller like a missing page.
        throw;
    } catch (const std::exception& e) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kFriendsSource,
                                         std::string("the friend list could not be read: ") + e.what());
        co_return std::nullopt;
    }
}

// The first fallback form: the server's names when the resolver gave no record.
FriendsService::User FriendsServerFallback(const FsPN::User& u) {
    // Each name falls back to the next plainer one, so with a non-empty id no name stays empty.
    // User "u7" with user name "ana" and no display name shows as "ana"; with neither name both
    // fields become "u7".
    auto user = std::make_shared<Domain::ChatUserModel>();
    user->UserId = u.id;
    user->Username = u.username.empty() ? u.id : u.username;
    user->DisplayName = !u.displayName.empty() ? u.displayName : !u.username.empty() ? u.username : u.id;
    return user;
}

// The last resort of the filtered lists: the id stands in for both names. The snapshot and the
// search use the server's names instead, so the same unresolved user can read differently in the
// two.
FriendsService::User FriendsIdFallback(const std::string& id) {
    auto user = std::make_shared<Domain::ChatUserModel>();
    user->UserId = id;
    user->Username = id;
    user->DisplayName = id;
    return user;
}

// Wraps a user, shared and not copied, with its relation. The pending flag is set for received
// requests only, not for those the player sent.
FriendEntry MakeFriendEntry(FriendsService::User user, FsState state) {
    auto entry = std::make_shared<Domain::ChatFriendModel>();
    entry->User = std::move(user);
    entry->State = state;
    // Reads the user through the entry, because the parameter was moved from two lines above and
    // is now empty. The flag reflects the presence at this moment.
    entry->IsOnline = entry->User && entry->User->Presence == Domain::ChatPresenceStatus::Online;
    entry->HasPendingInvite = state == FsState::InviteReceived;
    // Holds because the callers drop blocked rows before they get here; a caller that let them
    // through would have to set this from the state.
    entry->IsBlocked = false;
    return entry;
}

// Null stands for an id without a record, and callers must test for it before building an entry.
FriendsService::User FriendsFromResolved(const Infrastructure::ChatUserResolver::UserMap& resolved, const std::string& id) {
    auto it = resolved.find(id);
    return it != resolved.end() ? it->second : nullptr;
}

// Yields no value when the session or the page fails, and an empty list when the page has no
// usable row, so a caller can tell "unknown" from "nobody". Entries keep the order of the page.
Platform::Task<std::optional<std::vector<FriendEntry>>> FriendsListFilteredCo(Infrastructure::NakamaChatGateway gateway,
                                                                      Infrastructure::ChatUserResolver users,
                                                                      FsState state, Platform::CancellationToken cancel) {
    // Awaited outside any try block, so an exception thrown by the session step itself reaches the
    // caller.
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return std::nullopt;
    auto fetch = FetchFriendPage(gateway, static_cast<int>(state));
    auto page = co_await fetch;
    if (!page) co_return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& f : page->friends)
        if (f.state != static_cast<int>(FsState::Blocked)) ids.push_back(f.user.id);
    Infrastructure::ChatUserResolver::UserMap resolved;
    // With no ids there is nothing to look up, and the empty map serves the loop below as it is.
    if (!ids.empty()) {
        auto resolve = users.ResolveManyAsync(ids, cancel);
        resolved = co_await resolve;
    }
    std::vector<FriendEntry> out;
    for (const auto& f : page->friends) {
        // The same rows must be skipped here as when the ids were gathered; a row let through only
        // here would never have been resolved and would always show its bare id.
        if (f.state == static_cast<int>(FsState::Blocked)) continue;
        auto user = FriendsFromResolved(resolved, f.user.id);
        out.push_back(MakeFriendEntry(user ? user : FriendsIdFallback(f.user.id), static_cast<FsState>(f.state)));
    }
    co_return out;
}

// Sorts one unfiltered page into the snapshot. With A mutual, B invited by the player, C inviting
// the player and D blocked, the relationships hold A, B and C, the friends hold A, the incoming
// requests hold C, and only A and C are resolved.
Platform::Task<std::optional<FriendsListSnapshot>> FriendsListAllCo(Infrastructure::NakamaChatGateway gateway,
                                                            Infrastructure::ChatUserResolver users,
                                                            Platform::CancellationToken cancel) {
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return std::nullopt;
    auto fetch = FetchFriendPage(gateway, std::nullopt);
    auto page = co_await fetch;
    if (!page) co_return std::nullopt;
    FriendsListSnapshot snapshot;
    std::vector<std::string> ids;
    for (const auto& f : page->friends) {
        const auto state = static_cast<FsState>(f.state);
        if (state == FsState::Blocked) continue;
        // Recorded before the narrower test below, so that outgoing requests are known here
        // although they get no entry. A repeated id keeps its last state.
        snapshot.Relationships[f.user.id] = state;
        if (state == FsState::Mutual || state == FsState::InviteReceived) ids.push_back(f.user.id);
    }
    Infrastructure::ChatUserResolver::UserMap resolved;
    if (!ids.empty()) {
        auto resolve = users.ResolveManyAsync(ids, cancel);
        resolved = co_await resolve;
    }
    for (const auto& f : page->friends) {
        const auto state = static_cast<FsState>(f.state);
        if (state != FsState::Mutual && state != FsState::InviteReceived) continue;
        auto user = FriendsFromResolved(resolved, f.user.id);
        auto entry = MakeFriendEntry(user ? user : FriendsServerFallback(f.user), state);
        (state == FsState::Mutual ? snapshot.Mutual : snapshot.IncomingRequests).push_back(std::move(entry));
    }
    co_return snapshot;
}

// Only a failed session gives no value; an empty query, the player's own id, a missing client and
// a failed request all give an empty list.
Platform::Task<std::optional<std::vector<FriendsService::User>>> FriendsSearchCo(Infrastructure::NakamaChatGateway gateway,
                                                                         Infrastructure::ChatUserResolver users,
                                                                         std::string query,
                                                                         Platform::CancellationToken cancel) {
    using UserList = std::vector<FriendsService::User>;
    // Must come before the tests below: they compare the whole text, so a stray space or at sign
    // would hide an id.
    query = FriendsService::NormalizeSearchQuery(query);
    if (query.empty()) co_return UserList{};
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return std::nullopt;
    const std::string local = gateway.LocalUserId().value_or("");
    // Catches a search for the player's own id without a request. A search for the player's own
    // user name is caught later, by the id of the user found.
    if (query == local) co_return UserList{};
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return UserList{};
    std::vector<FsPN::User> found;
    try {
        // An id-shaped query is looked up as an id only, with no second try as a user name.
        if (FriendsService::LooksLikeUserId(query)) {
            auto call = client->GetUsersAsync(*session, {query});
            found = co_await call;
        } else {
            auto call = client->GetUsersByUsernameAsync(*session, FriendsService::BuildUsernameSearchCandidates(query));
            found = co_await call;
        }
    } catch (const FsPN::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kFriendsSource,
                                         std::string("a user search failed: ") + e.what());
        co_return UserList{};
    }
    std::vector<std::string> ids;
    // These pointers refer to elements of the found list, which must not grow, shrink or be moved
    // from until the output is built. The list lives in the coroutine's frame, so they stay valid
    // across the await.
    std::vector<const FsPN::User*> kept;
    for (const auto& u : found) {
        if (FsUtil::IsBlank(u.id) || u.id == local) continue;
        ids.push_back(u.id);
        kept.push_back(&u);
    }
    Infrastructure::ChatUserResolver::UserMap resolved;
    if (!ids.empty()) {
        auto resolve = users.ResolveManyAsync(ids, cancel);
        resolved = co_await resolve;
    }
    UserList out;
    for (const FsPN::User* u : kept) {
        auto user = FriendsFromResolved(resolved, u->id);
        out.push_back(user ? user : FriendsServerFallback(*u));
    }
    co_return out;
}

// No value can mean a blank id, no session, an unreadable page or a user not on that page, and the
// caller cannot tell which. Unlike the snapshot, this does report a blocked user as blocked.
Platform::Task<std::optional<FsState>> FriendsRelationCo(Infrastructure::NakamaChatGateway gateway, std::string userId,
                                                  Platform::CancellationToken cancel) {
    if (FsUtil::IsBlank(userId)) co_return std::nullopt;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return std::nullopt;
    auto fetch = FetchFriendPage(gateway, std::nullopt);
    auto page = co_await fetch;
    if (!page) co_return std::nullopt;
    for (const auto& f : page->friends)
        if (f.user.id == userId) co_return static_cast<FsState>(f.state);
    co_return std::nullopt;
}

// Selects the server call below. The last branch there takes whatever is neither add nor delete,
// so a new value needs its own branch or it would block the user.
enum class FriendChange { Add, Delete, Block };

// The one path for all changes to the friend graph. The flag chooses the error text: the friend
// wording for adding and removing, the general chat wording for blocking and unblocking. The id is
// not tested here; that is left to the callers.
Platform::Task<FsResult> FriendsChangeCo(Infrastructure::NakamaChatGateway gateway, std::string userId, FriendChange change,
                                  bool mapFriendError, Platform::CancellationToken cancel) {
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return FsResult::Fail(FsStrings::NotConnected());
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return FsResult::Fail(FsStrings::NotConnected());
    std::exception_ptr failure;
    try {
        std::vector<std::string> ids{userId};
        if (change == FriendChange::Add) {
            auto call = client->AddFriendsAsync(*session, ids);
            co_await call;
        } else if (change == FriendChange::Delete) {
            auto call = client->DeleteFriendsAsync(*session, ids);
            co_await call;
        } else {
            auto call = client->BlockFriendsAsync(*session, ids);
            co_await call;
        }
    } catch (const FsPN::CancelledError&) {
        // Has to stand before the catch-all, which would otherwise turn a cancel into a failed
        // result with an error text.
        throw;
    } catch (...) {
        // Kept as a pointer to the live exception, not as text, because the mapping needs its type
        // to find the message.
        failure = std::current_exception();
    }
    if (!failure) co_return FsResult::Ok();
    co_return FsResult::Fail(mapFriendError ? FriendsService::MapFriendError(failure)
                                            : Infrastructure::ChatErrorTranslator::Translate(failure));
}

Platform::Task<FsResult> FriendsSendRequestCo(Infrastructure::NakamaChatGateway gateway, std::string userId,
                                       Platform::CancellationToken cancel) {
    // Tested before the comparison with the player's own id: when that id is unknown it reads as
    // empty, and an empty input would then be refused as adding oneself.
    if (FsUtil::IsBlank(userId)) co_return FsResult::Fail(FsStrings::InvalidUser());
    if (userId == gateway.LocalUserId().value_or("")) co_return FsResult::Fail(FsStrings::CannotAddSelf());
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return FsResult::Fail(FsStrings::NotConnected());
    auto relation = FriendsRelationCo(gateway, userId, cancel);
    // No value equals neither state tested below, so a failed relation check does not stop the
    // request; the add goes out and the server's answer decides.
    const auto state = co_await relation;
    if (state == FsState::Mutual) co_return FsResult::Fail(FsStrings::AlreadyFriends());
    if (state == FsState::InviteSent) co_return FsResult::Fail(FsStrings::RequestAlreadySent());
    // An open request from that user is accepted by the same add.
    auto add = FriendsChangeCo(gateway, userId, FriendChange::Add, true, cancel);
    co_return co_await add;
}

}  // namespace

// Shared by the accepted, incoming and outgoing lists, which differ only in the state they pass.
Platform::Task<std::optional<std::vector<FriendEntry>>> FriendsService::ListFiltered(FsState state, Token cancel) {
    return FriendsListFilteredCo(gateway_, users_, state, cancel);
}
Platform::Task<std::optional<std::vector<FriendEntry>>> FriendsService::ListAcceptedAsync(Token cancel) {
    return ListFiltered(FsState::Mutual, cancel);
}
Platform::Task<std::optional<std::vector<FriendEntry>>> FriendsService::ListIncomingRequestsAsync(Token cancel) {
    return ListFiltered(FsState::InviteReceived, cancel);
}
Platform::Task<std::optional<std::vector<FriendEntry>>> FriendsService::ListOutgoingRequestsAsync(Token cancel) {
    return ListFiltered(FsState::InviteSent, cancel);
}

Platform::Task<std::optional<FriendsListSnapshot>> FriendsService::ListAllAsync(Token cancel) {
    // Counted at the call, before any session check, so a fetch that later fails counts too.
    // Copies of the service share the counter through its pointer.
    ++*calls_;
    return FriendsListAllCo(gateway_, users_, cancel);
}

Platform::Task<std::optional<std::vector<FriendsService::User>>> FriendsService::SearchUsersAsync(std::string query,
                                                                                              Token cancel) {
    return FriendsSearchCo(gateway_, users_, std::move(query), cancel);
}

// Answers from a snapshot already held, without a request. A blocked user is not in the map and so
// looks the same as a stranger; the asynchronous query tells them apart.
std::optional<FsState> FriendsService::GetRelationshipFromSnapshot(const FriendsListSnapshot* snapshot,
                                                                  const std::string& userId) {
    if (!snapshot || FsUtil::IsBlank(userId)) return std::nullopt;
    auto it = snapshot->Relationships.find(userId);
    if (it == snapshot->Relationships.end()) return std::nullopt;
    return it->second;
}

// Fetches a whole page for a single answer, on every call; for many users, one snapshot is
// cheaper.
Platform::Task<std::optional<FsState>> FriendsService::GetRelationshipStateAsync(std::string userId, Token cancel) {
    return FriendsRelationCo(gateway_, std::move(userId), cancel);
}

FriendsService::Result FriendsService::SendRequestAsync(std::string userId, Token cancel) {
    return FriendsSendRequestCo(gateway_, std::move(userId), cancel);
}

// Accepting is the same add as a new request, but without the relation check, since an open
// request is expected here.
FriendsService::Result FriendsService::AcceptRequestAsync(std::string userId, Token cancel) {
    return FriendsChangeCo(gateway_, std::move(userId), FriendChange::Add, true, cancel);
}

// Also serves the rejection of a request, which deletes the relation in the same way.
FriendsService::Result FriendsService::RemoveAsync(std::string userId, Token cancel) {
    return FriendsChangeCo(gateway_, std::move(userId), FriendChange::Delete, true, cancel);
}

// Removes one leading at sign and the space around it: " @ ana " becomes "ana", "@@ana" becomes
// "@ana", and "@" alone becomes empty, which ends the search early.
std::string FriendsService::NormalizeSearchQuery(std::string_view query) {
    std::string_view q = FsUtil::Trim(query);
    if (!q.empty() && q.front() == '@') q = FsUtil::Trim(q.substr(1));
    return std::string(q);
}

// One to three spellings, sent in a single request: as typed, in lower case, and in the ASCII form
// if there is one. "Ana" gives "Ana" and "ana"; "ana" is not repeated. The query is expected to be
// normalized and not empty.
std::vector<std::string> FriendsService::BuildUsernameSearchCandidates(const std::string& query) {
    std::vector<std::string> out{query};
    const std::string lower = FsUtil::ToLowerAscii(query);
    if (lower != query) out.push_back(lower);
    // Compared with the whole list, since the ASCII form may equal either the typed or the
    // lower-case spelling.
    if (auto ascii = Nakama::NakamaControllerNames::ToAsciiNakamaUsernameOrNull(query);
        ascii && !FsUtil::IsBlank(*ascii) && std::find(out.begin(), out.end(), *ascii) == out.end())
        out.push_back(*ascii);
    return out;
}

// True for 36 characters in groups of 8, 4, 4, 4 and 12 hexadecimal digits of either case, joined
// by hyphens. The whole text must match, so braces or surrounding spaces make it false.
bool FriendsService::LooksLikeUserId(std::string_view query) {
    // Static, so the pattern is compiled on the first call only and reused by later searches.
    static const std::regex kUserIdPattern(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$", std::regex::optimize);
    return !query.empty() && std::regex_match(query.begin(), query.end(), kUserIdPattern);
}

// Rethrows the failure to reach the message by its type, looks for a missing user in it, and hands
// everything else to the general translation.
std::string FriendsService::MapFriendError(const std::exception_ptr& failure) {
    std::string message;
    try {
        // Rethrowing a null pointer is undefined, hence the test. A null failure, or one of a type
        // not listed below, leaves the message empty.
        if (failure) std::rethrow_exception(failure);
    } catch (const FsPN::ApiError& e) {
        message = e.Message();
    } catch (const FsPN::SocketError& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    if (Infrastructure::ChatErrorTranslator::Contains(message, "not found") ||
        Infrastructure::ChatErrorTranslator::Contains(message, "no user"))
        return FsStrings::UserNotFound();
    return Infrastructure::ChatErrorTranslator::Translate(failure);
}

Platform::Task<FsResult> BlockUserService::BlockAsync(std::string userId, Platform::CancellationToken cancel) {
    // Returns a finished task, so a blank id causes neither a login nor a request.
    if (FsUtil::IsBlank(userId)) return Platform::Task<FsResult>::FromResult(FsResult::Fail(FsStrings::InvalidUser()));
    return FriendsChangeCo(gateway_, std::move(userId), FriendChange::Block, false, cancel);
}

// No blank test: the server answers a blank id and its refusal is translated.
Platform::Task<FsResult> BlockUserService::UnblockAsync(std::string userId, Platform::CancellationToken cancel) {
    // Unblocking deletes the relation, the same call as removing a friend; nothing here restores
    // an earlier friendship.
    return FriendsChangeCo(gateway_, std::move(userId), FriendChange::Delete, false, cancel);
}

}  // namespace Quillmoor::Chat::Services
