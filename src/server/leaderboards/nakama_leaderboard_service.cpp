// The leaderboard service.
//   connection  - the cloud gate, the hub and its shared connect
//   resync      - "leaderboard_sync"
//   reads       - pages, top, around an owner, the own record, the multiplayer board
//   mapping     - records to entries, field by field
//   names       - enrichment from the players' accounts
#include "server/leaderboards/nakama_leaderboard_service.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <set>

#include "core/app/game_time.h"
#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "core/startup/player_display_name.h"
#include "core/util/text.h"
#include "platform/util/diag.h"
#include "server/leaderboards/leaderboard_constants.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Server {

namespace PN = Platform::Nakama;
using Json = nlohmann::json;
using HomeDesign::Controllers::PlayerDisplayName;
using Nakama::NakamaController;
using Platform::Task;
using Tolme::Logging::LogCategory;

namespace {

bool Blank(std::string_view s) { return PlayerDisplayName::Trim(s).empty(); }

void Warn(const std::string& message) {
    GAME_LOG_WARNING(LogCategory::Leaderboard, "NakamaLeaderboardService", message);
}

using Platform::Diag::MessageOf;

// Accepts null, so a hub just looked up can be passed directly; the frames test it after
// connecting because a true connect result alone does not promise a client and session.
bool HubReady(const NakamaController* hub) { return hub && hub->Client() && hub->Session(); }

std::string Text(const Json& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::int64_t> WholeNumber(const Json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range test must come first, since casting a double beyond int64 is undefined; the
        // round trip then rejects fractions, so 12.0 gives 12 and 12.5 gives nothing.
        if (d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<std::int64_t>(d)))
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// The record metadata as a JSON object: a JSON text (as the HTTP API sends it) or an object.
std::optional<Json> MetadataObject(const Json& metadata) {
    if (metadata.is_object()) return metadata;
    if (!metadata.is_string()) return std::nullopt;
    const std::string& text = metadata.get_ref<const std::string&>();
    // The depth check runs on the raw text before the parser sees it, so metadata nested too
    // deeply is dropped unparsed.
    if (Blank(text) || !PN::ApiCodec::WithinDepth(text, 32)) return std::nullopt;
    // With exceptions off, malformed text yields a discarded value, not a throw, so one bad record
    // does not fail a whole page.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A metadata member read as the record type reads it; a value of the wrong type fails the read.
template <class T>
bool ReadMember(const Json& object, const char* name, T& out) {
    auto it = object.find(name);
    // Absent and null count as success and leave out as it was, so the caller's default stands.
    if (it == object.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
        out = it->get<std::string>();
    } else {
        auto n = WholeNumber(*it);
        if (!n || *n < INT32_MIN || *n > INT32_MAX) return false;
        out = static_cast<T>(*n);
    }
    return true;
}

// Empty texts and zeros mean that the record gave no value; ApplyMetadataFields skips them.
struct RecordMetadata {
    std::string instagram, display_name;
    std::int32_t age = 0, match3_level = 0, avatar_id = 0;
};

// All or nothing: {"age": "30", "avatar_id": 4} gives nullopt because age is a string, so the
// avatar is not applied either.
std::optional<RecordMetadata> ReadMetadata(const Json& metadata) {
    auto object = MetadataObject(metadata);
    if (!object) return std::nullopt;
    RecordMetadata m;
    if (!ReadMember(*object, "instagram", m.instagram) || !ReadMember(*object, "display_name", m.display_name) ||
        !ReadMember(*object, "age", m.age) || !ReadMember(*object, "match3_level", m.match3_level) ||
        !ReadMember(*object, "avatar_id", m.avatar_id))
        return std::nullopt;
    return m;
}

std::string PathOf(const std::string& board) { return "/v2/leaderboard/" + PN::PercentEncode(board); }

// Client, session and strings are taken by value so that they live in the coroutine frame until
// the reply is read; a reference could dangle once the caller moves on.
Task<Json> GetJson(std::shared_ptr<PN::Client> client, PN::Session session, std::string path, std::string query) {
    PN::ApiRequest request{"GET", std::move(path), std::move(query), "", "Bearer " + session.AuthToken()};
    auto task = client->SendAsync(std::move(request));
    PN::ApiReply reply = co_await task;
    co_return PN::ApiCodec::ParseObject(reply.body);
}

// Returns a reference into reply, so reply must outlive its use; with no records the static null
// value takes their place, which MapRecords turns into an empty list.
const Json& RecordsOf(const Json& reply) {
    static const Json none;
    if (!reply.is_object()) return none;
    auto it = reply.find("records");
    return it == reply.end() ? none : *it;
}

// ---- the frames: each takes what it needs by value ----

Task<bool> SubmitFrame(std::string board) {
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return false;
    NakamaController* hub = NakamaLeaderboardService::ResolveNakama();
    if (!hub) co_return false;
    try {
        if (!(hub->IsConnected() && HubReady(hub))) {
            auto connect = hub->ConnectLocalAsync();
            const bool connected = co_await connect;
            if (!connected) co_return false;
            // The hub may have changed while the connect was awaited, so the old pointer is not
            // reused.
            hub = NakamaLeaderboardService::ResolveNakama();
            if (!HubReady(hub)) co_return false;
        }
        auto client = hub->Client();
        PN::Session session = *hub->Session();
        const std::string payload = Json{{"leaderboard_id", board}}.dump();
        auto call = client->RpcAsync(session, std::string(LeaderboardConstants::RpcSyncScore), payload);
        PN::RpcResult reply = co_await call;
        if (Blank(reply.payload)) co_return false;
        Json parsed = Json::parse(reply.payload, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) co_return false;
        bool success = false;
        std::string error;
        auto it = parsed.find("success");
        // A missing or null success counts as refused and is logged; a non-boolean one makes the
        // reply unreadable and returns false without a warning.
        if (it != parsed.end() && !it->is_null()) {
            if (!it->is_boolean()) co_return false;
            success = it->get<bool>();
        }
        // Neither value is used, but a wrong type marks the reply as malformed: success true with
        // rank "x" still gives false.
        for (const char* name : {"score", "rank"}) {
            auto n = parsed.find(name);
            if (n != parsed.end() && !n->is_null() && !WholeNumber(*n)) co_return false;
        }
        if (!ReadMember(parsed, "error", error)) co_return false;
        if (!success) Warn("Leaderboard sync refused: " + error);
        co_return success;
    } catch (...) {
        // Exceptions from connecting or from the RPC end as a warning and false, so callers need
        // no handler for them.
        Warn("Leaderboard sync failed: " + MessageOf(std::current_exception()));
    }
    co_return false;
}

Task<std::string> ResolveMultiplayerFrame(bool seasonal) {
    auto connect = NakamaLeaderboardService::EnsureConnectedAsync();
    const bool connected = co_await connect;
    NakamaController* hub = NakamaLeaderboardService::ResolveNakama();
    // Failures reach the caller as exceptions here, so an id that is returned is always one that
    // passed the test below.
    if (!connected || !HubReady(hub)) throw LeaderboardError(std::string(NakamaLeaderboardService::NotConnectedText));
    auto client = hub->Client();
    PN::Session session = *hub->Session();
    auto call = client->RpcAsync(session, std::string(LeaderboardConstants::RpcMultiplayerInfo), "{}");
    PN::RpcResult reply = co_await call;
    Json parsed = Json::parse(reply.payload);
    if (!parsed.is_object()) throw LeaderboardError("The multiplayer board reply is not a JSON object");
    const std::string id = Text(parsed, seasonal ? "seasonId" : "globalId");
    // The id must begin with the multiplayer board's name: "multiplayer_leaderboard_s1404_summer"
    // passes, while "global_leaderboard" is refused, so a reply cannot point the reader at another
    // family of boards.
    if (id.empty() || id.rfind(LeaderboardConstants::MultiplayerLeaderboardId, 0) != 0)
        throw LeaderboardError(std::string(NakamaLeaderboardService::InvalidMultiplayerIdText));
    co_return id;
}

// Steps 3 and 4 of a page read: the records of one page, mapped, cut and named.
struct PageRead {
    std::vector<LeaderboardEntry> entries;
    std::string nextCursor;
};

// Lets exceptions through: PageFrame turns them into its own error and TopFrame into an empty
// list. Both replace a limit below 1 beforehand, which the cast to size_t relies on.
Task<PageRead> ReadPage(std::shared_ptr<PN::Client> client, PN::Session session, std::string board, int limit,
                        std::string cursor) {
    std::string query = "limit=" + std::to_string(std::min(limit, NakamaLeaderboardService::MaxPageLimit));
    // A blank cursor is left out and so asks for the first page; others are encoded because
    // characters such as & or + would alter the query.
    if (!Blank(cursor)) query += "&cursor=" + PN::PercentEncode(cursor);
    auto get = GetJson(client, session, PathOf(board), query);
    Json reply = co_await get;
    PageRead page;
    page.entries = NakamaLeaderboardService::MapRecords(RecordsOf(reply));
    const auto keep = static_cast<std::size_t>(std::min(limit, NakamaLeaderboardService::MaxPageLimit));
    // A reply longer than asked for is cut before the name lookup, so no accounts are fetched for
    // dropped rows.
    if (page.entries.size() > keep) page.entries.resize(keep);
    page.nextCursor = Text(reply, "next_cursor");
    auto enrich = NakamaLeaderboardService::EnrichEntriesWithUserDisplayNamesAsync(client, session, std::move(page.entries));
    page.entries = co_await enrich;
    co_return page;
}

Task<LeaderboardPageResult> PageFrame(std::string board, int limit, std::string cursor) {
    if (limit < 1) limit = LeaderboardConstants::InitialPageSize;
    auto connect = NakamaLeaderboardService::EnsureConnectedAsync();
    const bool connected = co_await connect;
    NakamaController* hub = NakamaLeaderboardService::ResolveNakama();
    // A missing connection throws here, so a caller can tell it from an empty board; TopFrame and
    // AroundFrame return an empty list in the same case.
    if (!connected || !HubReady(hub)) throw LeaderboardError(std::string(NakamaLeaderboardService::UnavailableText));
    std::exception_ptr failure;
    PageRead page;
    try {
        auto read = ReadPage(hub->Client(), *hub->Session(), board, limit, cursor);
        page = co_await read;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Warn("Leaderboard page of " + board + " failed: " + MessageOf(failure));
        throw LeaderboardError(std::string(NakamaLeaderboardService::UnavailableText));
    }
    LeaderboardPageResult result;
    result.Entries = std::move(page.entries);
    // HasMore is the stricter test: a cursor of only spaces is stored but reported as no further
    // page, in step with ReadPage, which would not send it.
    if (!page.nextCursor.empty()) result.NextCursor = page.nextCursor;
    result.HasMore = !Blank(page.nextCursor);
    co_return result;
}

Task<std::vector<LeaderboardEntry>> TopFrame(std::string board, int limit) {
    if (limit < 1) limit = LeaderboardConstants::DefaultTopLimit;
    auto connect = NakamaLeaderboardService::EnsureConnectedAsync();
    const bool connected = co_await connect;
    NakamaController* hub = NakamaLeaderboardService::ResolveNakama();
    if (!connected || !HubReady(hub)) co_return std::vector<LeaderboardEntry>{};
    try {
        auto read = ReadPage(hub->Client(), *hub->Session(), board, limit, "");
        PageRead page = co_await read;
        co_return std::move(page.entries);
    } catch (...) {
        Warn("Leaderboard top of " + board + " failed: " + MessageOf(std::current_exception()));
    }
    co_return std::vector<LeaderboardEntry>{};
}

Task<std::vector<LeaderboardEntry>> AroundFrame(std::string board, std::string userId, int limit, bool firstOnly) {
    if (Blank(userId)) co_return std::vector<LeaderboardEntry>{};
    auto connect = NakamaLeaderboardService::EnsureConnectedAsync();
    const bool connected = co_await connect;
    NakamaController* hub = NakamaLeaderboardService::ResolveNakama();
    if (!connected || !HubReady(hub)) co_return std::vector<LeaderboardEntry>{};
    try {
        auto client = hub->Client();
        PN::Session session = *hub->Session();
        auto get = GetJson(client, session, PathOf(board) + "/owner/" + PN::PercentEncode(userId),
                           "limit=" + std::to_string(limit));
        Json reply = co_await get;
        std::vector<LeaderboardEntry> entries = NakamaLeaderboardService::MapRecords(RecordsOf(reply));
        // Cut before enrichment, so RankFrame costs a lookup of one account at most.
        if (firstOnly && entries.size() > 1) entries.resize(1);
        auto enrich = NakamaLeaderboardService::EnrichEntriesWithUserDisplayNamesAsync(client, session, std::move(entries));
        std::vector<LeaderboardEntry> named = co_await enrich;
        co_return named;
    } catch (...) {
        Warn("Leaderboard records around " + userId + " on " + board + " failed: " + MessageOf(std::current_exception()));
    }
    co_return std::vector<LeaderboardEntry>{};
}

Task<std::optional<LeaderboardEntry>> RankFrame(std::string board, std::string userId) {
    if (Blank(userId)) co_return std::nullopt;
    // The rank query is a window of one record around the owner. Blank id, no connection, failed
    // request and no record all end as nullopt, so callers cannot tell them apart.
    auto around = AroundFrame(board, userId, 1, true);
    std::vector<LeaderboardEntry> entries = co_await around;
    if (entries.empty()) co_return std::nullopt;
    co_return std::move(entries.front());
}

}  // namespace

// A blank id selects the default board, so a service always starts with a usable board name.
NakamaLeaderboardService::NakamaLeaderboardService(std::string id)
    : leaderboardId(Blank(id) ? std::string(LeaderboardConstants::DefaultLeaderboardId) : std::move(id)) {}

// The frames are free coroutines that receive copies or plain values, so a pending task does not
// refer to this object and may outlive it.
Task<bool> NakamaLeaderboardService::SubmitScoreAfterProfileUploadAsync() const { return SubmitFrame(leaderboardId); }

Task<std::string> NakamaLeaderboardService::ResolveMultiplayerBoardAsync(bool seasonal) const {
    return ResolveMultiplayerFrame(seasonal);
}

Task<LeaderboardPageResult> NakamaLeaderboardService::GetLeaderboardPage(int limit, std::string cursor) const {
    return PageFrame(leaderboardId, limit, std::move(cursor));
}

Task<std::vector<LeaderboardEntry>> NakamaLeaderboardService::GetTopLeaderboard(int limit) const {
    return TopFrame(leaderboardId, limit);
}

Task<std::vector<LeaderboardEntry>> NakamaLeaderboardService::GetRecordsAroundOwner(std::string userId, int limit) const {
    if (limit < 1) limit = LeaderboardConstants::DefaultAroundOwnerLimit;
    return AroundFrame(leaderboardId, std::move(userId), limit, false);
}

Task<std::optional<LeaderboardEntry>> NakamaLeaderboardService::GetPlayerRank(std::string userId) const {
    return RankFrame(leaderboardId, std::move(userId));
}

// ---- connection ----

NakamaController* NakamaLeaderboardService::ResolveNakama() { return NakamaController::Instance(); }

// An already usable hub answers at once; otherwise the result is whatever ConnectLocalAsync
// reports. The hub itself is not returned, so callers look it up again afterwards.
Task<bool> NakamaLeaderboardService::EnsureConnectedAsync() {
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return false;
    NakamaController* hub = ResolveNakama();
    if (!hub) co_return false;
    if (hub->IsConnected() && HubReady(hub)) co_return true;
    auto connect = hub->ConnectLocalAsync();
    const bool connected = co_await connect;
    co_return connected;
}

// ---- mapping ----

std::int64_t NakamaLeaderboardService::ParseLeaderboardLong(std::string_view text) {
    text = Core::Util::Trim(text);
    // std::from_chars accepts a minus sign but no plus, so a leading plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits: "1200" gives 1200, while "12a", empty text and an
    // overflow give 0, the same as a real zero.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return value;
}

std::int64_t NakamaLeaderboardService::ParseLeaderboardLong(const Json& value) {
    // JSON APIs often send 64-bit integers as strings to keep their precision, so both forms are
    // read.
    if (value.is_string()) return ParseLeaderboardLong(std::string_view(value.get_ref<const std::string&>()));
    return WholeNumber(value).value_or(0);
}

Platform::DateTime NakamaLeaderboardService::ParseLeaderboardTimestamp(const Json& updateTime, const Json& createTime) {
    // Whole seconds are tried in both members before any ISO text, so a numeric create_time wins
    // over a textual update_time. ISO text such as "2024-05-01T10:00:00Z" parses as 0 here, fails
    // the lower bound and falls to the second loop.
    for (const Json* v : {&updateTime, &createTime}) {
        const std::int64_t seconds = ParseLeaderboardLong(*v);
        if (seconds >= 1 && seconds < 253402300800) return Platform::DateTime::FromUnixTimeSeconds(seconds);
    }
    for (const Json* v : {&updateTime, &createTime}) {
        if (!v->is_string()) continue;
        if (auto parsed = Platform::DateTime::TryParseIsoToUtc(v->get_ref<const std::string&>())) return *parsed;
    }
    // With no readable time the row is dated now, so LastUpdated is set on every mapped entry.
    return Timers::GameTime::Now();
}

std::optional<std::string> NakamaLeaderboardService::ParseInstagramFromMetadata(const Json& metadata) {
    auto m = ReadMetadata(metadata);
    if (!m || Blank(m->instagram)) return std::nullopt;
    return PlayerDisplayName::Trim(m->instagram);
}

void NakamaLeaderboardService::ApplyMetadataFields(LeaderboardEntry& entry, const Json& metadata) {
    auto m = ReadMetadata(metadata);
    if (!m) return;
    // Instagram only fills a gap, so a name already on the entry stays; the display name below
    // overwrites.
    if ((!entry.InstagramPageName || Blank(*entry.InstagramPageName)) && !Blank(m->instagram))
        entry.InstagramPageName = PlayerDisplayName::Trim(m->instagram);
    // Zero and negative numbers count as not given and keep the entry's value.
    if (m->age > 0) entry.Age = m->age;
    if (m->match3_level > 0) entry.Match3Level = m->match3_level;
    if (!Blank(m->display_name)) entry.DisplayName = PlayerDisplayName::Trim(m->display_name);
    if (m->avatar_id > 0) entry.AvatarId = m->avatar_id;
}

std::optional<LeaderboardEntry> NakamaLeaderboardService::MapRecord(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    // Absent members read as JSON null, which the parsers below turn into 0, no time or no
    // metadata.
    static const Json none;
    auto member = [&](const char* name) -> const Json& {
        auto it = record.find(name);
        return it == record.end() ? none : *it;
    };
    const std::string owner = Text(record, "owner_id");
    const std::string username = Text(record, "username");
    // The constructor copies this into both names, so a record without a username shows its owner
    // id until a better name is found.
    const std::string name = Blank(username) ? owner : username;
    LeaderboardEntry entry(owner, name, ParseLeaderboardLong(member("score")), ParseLeaderboardLong(member("rank")),
                           ParseLeaderboardTimestamp(member("update_time"), member("create_time")));
    entry.InstagramPageName = ParseInstagramFromMetadata(member("metadata"));
    ApplyMetadataFields(entry, member("metadata"));
    return entry;
}

std::vector<LeaderboardEntry> NakamaLeaderboardService::MapRecords(const Json& records) {
    std::vector<LeaderboardEntry> out;
    if (!records.is_array()) return out;
    out.reserve(records.size());
    for (const Json& r : records)
        if (auto entry = MapRecord(r)) out.push_back(std::move(*entry));
    return out;
}

// ---- names ----

std::string NakamaLeaderboardService::ResolveDisplayName(const LeaderboardEntry& entry, const PN::User* user) {
    // First match wins: account display name, the entry's username, account username, owner id,
    // then "Player". The entry's present DisplayName takes no part.
    if (user && !Blank(user->displayName)) return PlayerDisplayName::Trim(user->displayName);
    if (!Blank(entry.Username)) return PlayerDisplayName::Trim(entry.Username);
    if (user && !Blank(user->username)) return PlayerDisplayName::Trim(user->username);
    if (!Blank(entry.UserId)) return entry.UserId;
    return "Player";
}

void NakamaLeaderboardService::ApplyUserNames(std::vector<LeaderboardEntry>& entries, const std::vector<PN::User>& users) {
    // Holds pointers into users, which must not change during the call. Keys are lower-cased so
    // that ids match whatever their case, and emplace keeps the first of duplicate ids.
    std::map<std::string, const PN::User*> byId;
    for (const PN::User& u : users)
        if (!Blank(u.id)) byId.emplace(Core::Util::ToLowerAscii(u.id), &u);
    for (LeaderboardEntry& e : entries) {
        if (Blank(e.UserId)) continue;
        auto it = byId.find(Core::Util::ToLowerAscii(e.UserId));
        const PN::User* user = it == byId.end() ? nullptr : it->second;
        // Resolved before the next line replaces Username, because ResolveDisplayName reads the
        // entry's old username ahead of the account's.
        e.DisplayName = ResolveDisplayName(e, user);
        if (user && !Blank(user->username)) e.Username = PlayerDisplayName::Trim(user->username);
    }
}

Task<std::vector<LeaderboardEntry>> NakamaLeaderboardService::EnrichEntriesWithUserDisplayNamesAsync(
    std::shared_ptr<PN::Client> client, std::optional<PN::Session> session, std::vector<LeaderboardEntry> entries) {
    if (!client || !session || entries.empty()) co_return entries;
    std::vector<std::string> ids;
    std::set<std::string> seen;
    // The insert reports whether the id was new, so each id is asked for once and in row order.
    for (const LeaderboardEntry& e : entries)
        if (!Blank(e.UserId) && seen.insert(e.UserId).second) ids.push_back(e.UserId);
    if (ids.empty()) co_return entries;
    std::vector<PN::User> users;
    try {
        auto get = client->GetUsersAsync(*session, ids);
        users = co_await get;
    } catch (...) {
        Warn("User names for the leaderboard failed: " + MessageOf(std::current_exception()));
        // A failed lookup costs names, not rows: with no users, ApplyUserNames falls back to each
        // entry's username or owner id.
        users.clear();
    }
    ApplyUserNames(entries, users);
    co_return entries;
}

}  // namespace Quillmoor::Server
