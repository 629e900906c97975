// The server's handlers as plain functions: a request in, a response out.
//   core       - set-up, the Date clock, recorded requests, C++ functions for tests
//   HTTP       - authentication, account, storage, RPC and leaderboard routes
//   realtime   - the socket's envelopes (ping, rpc, status) and their errors
#include "server_core.h"

#include <algorithm>
#include <cctype>

#include "lua_runtime.h"
#include "match_runtime.h"
#include "matchmaker.h"
#include "platform/device/device.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/util/diag.h"
#include "tokens.h"

namespace GlimmarkServer {

using OJson = nlohmann::ordered_json;
namespace Diag = Quillmoor::Platform::Diag;
namespace Files = Quillmoor::Platform::Files;

namespace {

// The log of requests is a window: the 1001st entry pushes out the first.
constexpr size_t kMaxRecorded = 1000;
// Longer bodies are cut to this many bytes in the log; the handlers still get the whole body.
constexpr size_t kRecordedBodyBytes = 4096;

// Several codes share a status (9 and 11 both give 400), so clients need the code in the body to
// tell them apart. kInternal has no case of its own and gets 500 through the default, like a code
// that is not listed.
int HttpStatusFor(int code) {
    switch (code) {
        case kOk: return 200;
        case kCancelled: return 499;
        case kInvalidArgument: return 400;
        case 4: return 504;
        case kNotFound: return 404;
        case kAlreadyExists: return 409;
        case kPermissionDenied: return 403;
        case 8: return 429;
        case 9: return 400;
        case 10: return 409;
        case 11: return 400;
        case 12: return 501;
        case 14: return 503;
        case kUnauthenticated: return 401;
        default: return 500;
    }
}

// Writes the compact form. The replace handler turns bytes that are not UTF-8 into U+FFFD, where
// the default handler would throw and turn a good answer into a 500.
HttpResponse JsonResponse(int status, const OJson& body) {
    HttpResponse r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, OJson::error_handler_t::replace);
    r.headers.emplace_back("Content-Type", "application/json");
    return r;
}

// {"payload": text} as JsonResponse writes it, without the tree: a server function's answer
// can be long, and every call sends one.
HttpResponse PayloadResponse(const std::string& payload) {
    HttpResponse r;
    // Leaves an eighth of the payload as room for escapes, plus the wrapper: 8000 bytes reserve
    // 9016. More escapes than that only cost a reallocation.
    r.body.reserve(payload.size() + payload.size() / 8 + 16);
    r.body = "{\"payload\":";
    AppendJsonQuoted(r.body, payload);
    r.body += '}';
    r.headers.emplace_back("Content-Type", "application/json");
    return r;
}

// The string a request body of one JSON string holds, read by hand; nothing when it is anything
// else or uses an escape the hand reading leaves to the parser (\u), which then decides.
std::optional<std::string> PlainJsonString(std::string_view text) {
    // The four characters JSON counts as white space; isspace would let in others, such as a
    // vertical tab.
    auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    size_t i = 0;
    while (i < text.size() && space(text[i])) ++i;
    if (i == text.size() || text[i] != '"') return std::nullopt;
    std::string out;
    out.reserve(text.size());
    // Notes whether a byte of 0x80 or more was seen, so that plain ASCII text skips the UTF-8
    // check at the end.
    bool high = false;
    for (++i; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"') break;
        // JSON does not allow raw control characters in a string. Returning nothing hands the text
        // to the parser, which words the error.
        if (c < 0x20) return std::nullopt;
        high |= c >= 0x80;
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        // Steps onto the escaped character; a backslash as the last byte leaves none to read.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return std::nullopt;
        }
    }
    // The loop ran out without meeting the closing quote.
    if (i == text.size()) return std::nullopt;
    // Only white space may follow: "a" with a trailing newline is accepted, "a" followed by 1 goes
    // to the parser.
    for (++i; i < text.size(); ++i)
        if (!space(text[i])) return std::nullopt;
    if (high && !IsValidUtf8(out)) return std::nullopt;
    return out;
}

// The body carries the code itself while the status line carries its HTTP counterpart, for example
// kNotFound with 404.
HttpResponse ErrorResponse(int code, const std::string& message) {
    return JsonResponse(HttpStatusFor(code), OJson{{"code", code}, {"message", message}});
}

// Used to make lookups of function ids and file extensions ignore case; it works byte by byte, so
// it is not meant for text in other scripts.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Splits before decoding, so an encoded slash stays inside its part: "/v2/storage/a%2Fb" gives
// "v2", "storage" and "a/b". Empty parts are dropped, which makes "/v2//account/" the same as
// "/v2/account".
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(UrlDecode(path.substr(i, j - i)));
        i = j + 1;
    }
    return parts;
}

// An empty body counts as an empty object, so a route then reports its own missing field. Text
// that does not parse, or parses to a list or a plain value, is an invalid argument.
Json BodyObject(const HttpRequest& req) {
    if (req.body.empty()) return Json::object();
    std::string error;
    auto value = ParseJson(req.body, &error);
    if (!value) throw ApiError(kInvalidArgument, error);
    if (!value->is_object()) throw ApiError(kInvalidArgument, "The request body must be a JSON object.");
    return *value;
}

// A missing member and a null one both read as "". The contains test has to come first, because
// operator[] on a const Json must not be given a key that is not there.
std::string StringMember(const Json& body, const char* name) {
    if (!body.contains(name) || body[name].is_null()) return "";
    if (!body[name].is_string()) throw ApiError(kInvalidArgument, std::string("Field '") + name + "' must be a string.");
    return body[name].get<std::string>();
}

// Keeps "not sent" apart from "sent as an empty string", which StringMember merges; account
// updates and storage versions need the difference.
std::optional<std::string> OptionalString(const Json& body, const char* name) {
    if (!body.contains(name) || body[name].is_null()) return std::nullopt;
    return StringMember(body, name);
}

// Values outside 32 bits are refused before the cast, which would otherwise change them:
// 3000000000 is an error, not a negative number.
int IntMember(const Json& body, const char* name, int fallback) {
    if (!body.contains(name) || body[name].is_null()) return fallback;
    auto v = ReadInt64(body[name]);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        throw ApiError(kInvalidArgument, std::string("Field '") + name + "' must be a number.");
    return static_cast<int>(*v);
}

// The fallback is returned without the range check, so a caller may pass 0 to mean that no limit
// was asked for, while "limit=0" from a client is refused.
int LimitParam(const Query& q, int fallback) {
    auto text = q.Get("limit");
    if (!text || text->empty()) return fallback;
    auto v = ReadInt64(Json(*text));
    if (!v || *v < 1 || *v > 100) throw ApiError(kInvalidArgument, "Invalid limit - limit must be between 1 and 100.");
    return static_cast<int>(*v);
}

// A permission of 0 is left out and other values are written, so a reader takes a missing
// permission as 0.
OJson ObjectJson(const StorageObject& o) {
    OJson j;
    j["collection"] = o.collection;
    j["key"] = o.key;
    j["user_id"] = o.userId;
    j["value"] = o.value;
    j["version"] = o.version;
    if (o.permissionRead) j["permission_read"] = o.permissionRead;
    if (o.permissionWrite) j["permission_write"] = o.permissionWrite;
    j["create_time"] = Rfc3339(o.createTime);
    j["update_time"] = Rfc3339(o.updateTime);
    return j;
}

// Score, subscore and rank go out as strings, because a JSON reader that keeps numbers as doubles
// loses digits above 2^53. A subscore or num_score of 0 is left out; the score is written even
// when it is 0.
OJson RecordJson(const LeaderboardRecord& r) {
    OJson j;
    j["leaderboard_id"] = r.leaderboardId;
    j["owner_id"] = r.ownerId;
    if (!r.username.empty()) j["username"] = r.username;
    j["score"] = std::to_string(r.score);
    if (r.subscore) j["subscore"] = std::to_string(r.subscore);
    if (r.numScore) j["num_score"] = r.numScore;
    j["metadata"] = r.metadata;
    j["create_time"] = Rfc3339(r.createTime);
    j["update_time"] = Rfc3339(r.updateTime);
    j["rank"] = std::to_string(r.rank);
    j["max_num_score"] = 1000000;
    return j;
}

// Starts from an explicit object so that an empty page is sent as {} and not as null.
OJson PageJson(const RecordPage& page) {
    OJson j = OJson::object();
    if (!page.records.empty()) {
        // An ordered_json object keeps its members in a vector, so adding another member can move
        // this list. The reference must not be used after the next member is added, which its
        // narrow scope ensures.
        OJson& list = j["records"] = OJson::array();
        for (const auto& r : page.records) list.push_back(RecordJson(r));
    }
    if (!page.ownerRecords.empty()) {
        OJson& list = j["owner_records"] = OJson::array();
        for (const auto& r : page.ownerRecords) list.push_back(RecordJson(r));
    }
    if (!page.nextCursor.empty()) j["next_cursor"] = page.nextCursor;
    if (!page.prevCursor.empty()) j["prev_cursor"] = page.prevCursor;
    return j;
}

// Goes by the extension without regard to case, so "LOGO.PNG" is image/png. An extension that is
// not listed, or none, is sent as plain bytes.
std::string ContentTypeFor(const std::filesystem::path& p) {
    std::string ext = Lower(p.extension().string());
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript";
    if (ext == ".css") return "text/css";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// Counts the bytes that start a character by skipping the continuation bytes 10xxxxxx: "é" is two
// bytes and counts as 1.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// Ignores the case of the name and returns the first match. A missing header and an empty one both
// read as "". The sizes are compared first because equal reads as many characters from name as k
// has.
std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() &&
            std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return v;
    return "";
}

// ---- core: set-up, clock, records ----

Core::Core(ServerOptions options)
    : options_(std::move(options)), store_([this] { return NowSeconds(); }) {
    // The clock shared by the modules, the matches and the matchmaker, so SetNow moves them
    // together. It takes mutex_, so it must not be called with that lock held.
    auto nowMillis = [this]() -> int64_t {
        using namespace std::chrono;
        std::optional<system_clock::time_point> fixed;
        {
            std::lock_guard lock(mutex_);
            fixed = fixedNow_;
        }
        return duration_cast<milliseconds>((fixed ? *fixed : system_clock::now()).time_since_epoch()).count();
    };
    // At least two Lua states are asked for, even when the option says 0 or 1.
    lua_ = std::make_unique<LuaRuntime>(store_, nowMillis, std::max(2, options_.luaPoolSize));
    MatchRuntime::Hooks hooks;
    hooks.nowMillis = nowMillis;
    hooks.push = [this](const std::string& sessionId, const std::string& text) { PushToSession(sessionId, text); };
    hooks.clockFixed = [this] { return ClockFixed(); };
    // Copies the sink under the lock and closes it outside. The session is unregistered at once
    // instead of waiting for the socket; when OnClosed asks for the same later, UnregisterSession
    // finds nothing and returns.
    hooks.disconnect = [this](const std::string& sessionId) {
        std::shared_ptr<RealtimeSink> sink;
        {
            std::lock_guard lock(mutex_);
            if (auto it = sessions_.find(sessionId); it != sessions_.end()) sink = it->second.sink;
        }
        if (!sink) return;
        sink->Close(0);
        UnregisterSession(sessionId);
    };
    // The match runtime uses the Lua runtime, and the Lua runtime gets a plain pointer back to it,
    // so lua_ must exist first and the host can be set only after this line.
    matches_ = std::make_unique<MatchRuntime>(*lua_, std::move(hooks));
    lua_->SetMatchHost(matches_.get());
    lua_->SetNotificationSender([this](Notification n) { SendNotifications({std::move(n)}); });
    // Online means that at least one session shows a status. An empty status counts, while a
    // socket without a status does not.
    lua_->SetOnlineCheck([this](const std::string& userId) {
        for (const RealtimeSessionInfo& s : SessionsOf(userId))
            if (s.status) return true;
        return false;
    });
    InstallChatBackend();
    InstallGroupFunctions();
    Matchmaker::Settings matchmaking{options_.matchmakerIntervalSec, options_.matchmakerMaxIntervals,
                                     options_.matchmakerMaxTickets};
    Matchmaker::Hooks found;
    found.nowMillis = nowMillis;
    found.clockFixed = [this] { return ClockFixed(); };
    found.push = [this](const std::string& sessionId, const std::string& text) { PushToSession(sessionId, text); };
    found.matched = [this](const std::vector<MatchmakerEntry>& entries) { return MatchmakerMatched(entries); };
    found.tokenKey = options_.encryptionKey;
    matchmaker_ = std::make_unique<Matchmaker>(matchmaking, std::move(found));
    lua_->SetEnv(options_.runtimeEnv);
    // Has to run before the other installers: it stores empty handlers for names such as
    // match_create, and would wipe a real handler already set under the same name.
    InstallDefaultRealtimeHandlers();
    InstallMatchHandlers();
    InstallMatchmakerHandlers();
    InstallChatHandlers();
    InstallStatusHandlers();
    // Started last, when the members its loop uses are in place. Without a state file there is no
    // thread, and StateChanged then does nothing.
    if (!options_.statePath.empty()) writer_ = std::thread([this] { StateWriterLoop(); });
}

// The matchmaker and the matches stop first, so what they changed until then is in the final save.
// The writer is joined next, and the last write, which goes through to the device, runs on this
// thread.
Core::~Core() {
    matchmaker_->Stop();
    matches_->Stop();
    if (writer_.joinable()) {
        {
            std::lock_guard lock(writerMutex_);
            // Set under the mutex the writer waits with; otherwise the notification could fall
            // between its check and its sleep and be lost.
            writerStop_ = true;
        }
        writerCv_.notify_one();
        writer_.join();
    }
    FlushState();
}

void Core::LoadRuntime(const std::filesystem::path& folder) { lua_->Load(folder); }

// A missing file is the normal first start and leaves the store as it is. A file that exists but
// cannot be read or parsed throws, so the server does not start with empty data by mistake.
void Core::LoadState() {
    if (options_.statePath.empty() || !Files::Exists(options_.statePath)) return;
    std::string error;
    auto text = Files::ReadText(options_.statePath, &error);
    if (!text) throw std::runtime_error("cannot read " + options_.statePath.string() + ": " + error);
    auto value = ParseJson(*text, &error);
    if (!value) throw std::runtime_error(options_.statePath.string() + ": " + error);
    store_.LoadJson(*value);
    std::lock_guard lock(saveMutex_);
    // The store now matches the file, so the writer's first pass has nothing to write until
    // something changes.
    savedRevision_ = store_.Revision();
}

// Unlike the state file, a seed that was asked for must exist. What it brings in is saved right
// away, not left to the writer thread.
void Core::ApplySeed(const std::filesystem::path& seedFile) {
    std::string error;
    auto text = Files::ReadText(seedFile, &error);
    if (!text) throw std::runtime_error("cannot read " + seedFile.string() + ": " + error);
    auto value = ParseJson(*text, &error);
    if (!value) throw std::runtime_error(seedFile.string() + ": " + error);
    store_.ApplySeed(*value);
    FlushState();
}

bool Core::FlushState() { return WriteState(true); }

// Saves a snapshot of the store if the file is behind it; false means that the save failed. Both
// the writer thread and FlushState come through here.
bool Core::WriteState(bool toDevice) {
    if (options_.statePath.empty()) return true;
    // Held for the whole write, so that an older snapshot cannot replace a newer one when the
    // writer and a flush meet.
    std::lock_guard lock(saveMutex_);
    // The same revision is written again only to make it durable: if the writer saved revision 12
    // without a device flush, FlushState at 12 still writes, and another writer pass at 12 does
    // not.
    if (store_.Revision() == savedRevision_ && (savedToDevice_ || !toDevice)) return true;
    std::string error;
    uint64_t revision = 0;
    try {
        Json state = store_.ToJson(&revision);
        // A stored byte that is not UTF-8 is written as U+FFFD rather than failing every write.
        std::string text = state.dump(-1, ' ', false, Json::error_handler_t::replace);
        // The writer's own writes skip the device flush: a flush can stall for a long time on a
        // busy disk, and the page cache keeps a renamed file through a crash of the program.
        Quillmoor::Platform::AtomicReplaceOptions how;
        if (!toDevice) how.flush = Quillmoor::Platform::AtomicReplaceOptions::Flush::None;
        auto result = Files::AtomicReplace(options_.statePath, text, how);
        if (!result) error = result.error;
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        // Logged once per run of failures, since the writer retries after each pause and would
        // fill the log.
        if (!saveFailing_) Diag::Error("server", "cannot save the state (retrying quietly): " + error);
        saveFailing_ = true;
        return false;
    }
    if (saveFailing_) Diag::Info("server", "the state is saved again");
    saveFailing_ = false;
    // Takes the revision handed out with the snapshot, not the store's present one: a change made
    // during the write leaves the two different, and the next pass picks it up.
    savedRevision_ = revision;
    savedToDevice_ = toDevice;
    return true;
}

// Called after requests and socket messages, whether or not they changed something, so it has to
// be cheap when nothing did.
void Core::StateChanged() {
    if (!writer_.joinable()) return;
    uint64_t revision = store_.Revision();
    // The exchange lets one thread per revision wake the writer; others that see the same revision
    // return without touching the writer's lock.
    if (notifiedRevision_.exchange(revision, std::memory_order_acq_rel) == revision) return;
    {
        std::lock_guard lock(writerMutex_);
        writerWake_ = true;
    }
    writerCv_.notify_one();
}

// Waits for a change, writes, then pauses, so a burst of changes costs one write per interval. On
// stop it leaves without writing, because the destructor saves after joining it.
void Core::StateWriterLoop() {
    std::unique_lock lock(writerMutex_);
    for (;;) {
        writerCv_.wait(lock, [this] { return writerWake_ || writerStop_; });
        if (writerStop_) return;
        writerWake_ = false;
        // Released during the write, so that StateChanged does not block a request while the disk
        // is slow.
        lock.unlock();
        bool written = WriteState(false);
        lock.lock();
        // Changes made meanwhile wait for the next write; a failed one is retried after the pause.
        if (!written) writerWake_ = true;
        // Only a stop ends this pause early. A wake-up that arrives meanwhile stays in writerWake_
        // and is seen by the wait at the top.
        writerCv_.wait_for(lock, options_.stateWriteInterval, [this] { return writerStop_; });
        if (writerStop_) return;
    }
}

// An empty value returns to the system clock. Token expiry, the Date header and the store's times
// follow the value set here.
void Core::SetNow(std::optional<std::chrono::system_clock::time_point> now) {
    std::lock_guard lock(mutex_);
    fixedNow_ = now;
}

// Takes mutex_, so it must not be called while that lock is held. Fractions of a second are
// dropped.
int64_t Core::NowSeconds() const {
    using namespace std::chrono;
    std::optional<system_clock::time_point> fixed;
    {
        std::lock_guard lock(mutex_);
        fixed = fixedNow_;
    }
    return duration_cast<seconds>((fixed ? *fixed : system_clock::now()).time_since_epoch()).count();
}

void Core::Record(RecordedRequest r) {
    // Cut again here because websocket frames arrive whole, while Handle has already shortened its
    // copy.
    if (r.body.size() > kRecordedBodyBytes) r.body.resize(kRecordedBodyBytes);
    std::lock_guard lock(mutex_);
    recorded_.push_back(std::move(r));
    while (recorded_.size() > kMaxRecorded) recorded_.pop_front();
}

// Returns a copy taken under the lock, so the caller can read it while requests go on.
std::vector<RecordedRequest> Core::RecordedRequests() const {
    std::lock_guard lock(mutex_);
    return {recorded_.begin(), recorded_.end()};
}

void Core::ClearRecordedRequests() {
    std::lock_guard lock(mutex_);
    recorded_.clear();
}

// Ids are kept in lower case, as CallRpc looks them up. Registering an id again replaces the
// function, and it takes precedence over a Lua function of that name.
void Core::RegisterRpc(const std::string& id, CppRpc function) {
    std::lock_guard lock(mutex_);
    cppRpcs_[Lower(id)] = std::move(function);
}

// Runs outside a request, so it has to announce the change itself; Handle does that for routes.
Account Core::SeedAccount(const std::string& deviceId, const std::string& userId, const std::string& username) {
    Account a = store_.PutAccount(deviceId, userId, username);
    StateChanged();
    return a;
}

namespace {
// A user as the API shows it, in the API's member order: `text(name, value)` for each text
// member, `online()` when the user shows a status.
template <class Text, class Online>
void WalkApiUser(const Account& a, bool online, Text text, Online onlineMember) {
    text("id", a.id);
    text("username", a.username);
    if (!a.displayName.empty()) text("display_name", a.displayName);
    if (!a.avatarUrl.empty()) text("avatar_url", a.avatarUrl);
    text("lang_tag", a.langTag);
    if (!a.location.empty()) text("location", a.location);
    if (!a.timezone.empty()) text("timezone", a.timezone);
    text("metadata", a.metadata);
    if (online) onlineMember();
    text("create_time", Rfc3339(a.createTime));
    text("update_time", Rfc3339(a.updateTime));
}
}  // namespace

nlohmann::ordered_json ApiUserJson(const Account& a, bool online) {
    nlohmann::ordered_json u;
    WalkApiUser(
        a, online, [&u](const char* name, const std::string& value) { u[name] = value; },
        [&u] { u["online"] = true; });
    return u;
}

void AppendApiUserJson(std::string& out, const Account& a, bool online) {
    // The first member is preceded by "{" and the later ones by ",". This relies on at least one
    // member being written, which holds because "id" has no condition.
    char separator = '{';
    WalkApiUser(
        a, online,
        [&](const char* name, const std::string& value) {
            out += separator;
            separator = ',';
            out += '"';
            // Names are appended without escaping, which is right only while WalkApiUser passes
            // plain literals; the values go through AppendJsonQuoted.
            out += name;
            out += "\":";
            AppendJsonQuoted(out, value);
        },
        [&] {
            out += separator;
            separator = ',';
            out += "\"online\":true";
        });
    out += '}';
}

// An expirySec of 0 means the configured lifetime. A negative one gives a token that has already
// expired, for instance -60 for a minute ago.
std::string Core::IssueToken(const std::string& userId, int64_t expirySec) {
    auto account = store_.FindAccount(userId);
    if (!account) throw std::runtime_error("no account " + userId);
    TokenClaims c;
    c.userId = userId;
    c.username = account->username;
    c.expiresAt = NowSeconds() + (expirySec ? expirySec : options_.tokenExpirySec);
    return Issued(SignToken(c, options_.encryptionKey));
}

std::string Core::Issued(std::string token) {
    // A token issued now is taken, even when a forgotten one of the same second reads the same.
    std::lock_guard lock(mutex_);
    if (!forgottenTokens_.empty()) forgottenTokens_.erase(token);
    return token;
}

// Makes the next count calls of a function lose their answer; 0 or less cancels what is left.
void Core::DropRpcReplies(const std::string& id, int count) {
    std::lock_guard lock(mutex_);
    if (count > 0) droppedRpcReplies_[Lower(id)] = count;
    else droppedRpcReplies_.erase(Lower(id));
}

// Uses up one drop. With a count of 2, the first call leaves 1, the second removes the entry and
// the third returns false. Callers ask after the function has run, so its effects stand and only
// the answer is lost.
bool Core::TakeRpcReplyDrop(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto it = droppedRpcReplies_.find(Lower(id));
    if (it == droppedRpcReplies_.end()) return false;
    if (--it->second <= 0) droppedRpcReplies_.erase(it);
    return true;
}

// Looks for a C++ function first and for a Lua one after that. An unknown id comes back as an
// outcome that is not found rather than as an exception, because HTTP and the socket report it
// differently.
RpcOutcome Core::CallRpc(const std::string& rawId, const RpcContext& context, const std::string& payload) {
    std::string id = Lower(rawId);
    CppRpc cpp;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the function runs without the lock: it may be slow, and it may call back
        // into methods that take mutex_.
        if (auto it = cppRpcs_.find(id); it != cppRpcs_.end()) cpp = it->second;
    }
    if (cpp) {
        RpcOutcome out;
        try {
            out.payload = cpp(context, payload);
        } catch (const ApiError& e) {
            // An ApiError keeps its code for the client, while another exception becomes kInternal
            // with its text.
            out.failure = RpcFailure{e.code, e.what()};
        } catch (const std::exception& e) {
            out.failure = RpcFailure{kInternal, e.what()};
        }
        return out;
    }
    if (!lua_->Has(id)) return RpcOutcome{false, std::nullopt, ""};
    return lua_->Call(id, context, payload);
}

// Checking a signature is the costly part, so the claims of a token that passed are kept. What can
// change later, namely expiry, revocation and the account's existence, is checked again on each
// call.
std::optional<TokenClaims> Core::VerifySession(const std::string& token) {
    int64_t now = NowSeconds();
    std::optional<TokenClaims> claims;
    {
        std::lock_guard lock(mutex_);
        // Comes before the lookup, so a forgotten token is refused even though its signature would
        // still pass.
        if (forgottenTokens_.count(token)) return std::nullopt;
        if (auto it = verifiedTokens_.find(token); it != verifiedTokens_.end()) claims = it->second;
    }
    if (!claims) {
        claims = VerifyToken(token, options_.encryptionKey, now);
        if (!claims) return std::nullopt;
        std::lock_guard lock(mutex_);
        // A simple bound on memory: at 1024 tokens the cache is emptied, and the ones still in use
        // are verified once more.
        if (verifiedTokens_.size() >= 1024) verifiedTokens_.clear();
        verifiedTokens_[token] = *claims;
    }
    // The claims may come from the cache, where the expiry was checked against an earlier time, so
    // it is compared with the present one here.
    if (claims->expiresAt <= now || store_.IsRevoked(token) || !store_.HasAccount(claims->userId)) return std::nullopt;
    return claims;
}

// Refuses from now on the session tokens in the cache, that is, ones that have been presented. A
// token issued but not yet used still works, and so do refresh tokens, whose route does not
// consult this set.
void Core::ForgetUsedSessions() {
    std::lock_guard lock(mutex_);
    for (const auto& [token, claims] : verifiedTokens_) forgottenTokens_.insert(token);
    verifiedTokens_.clear();
}

// ---- HTTP ----

namespace {

struct Caller {
    TokenClaims claims;
};

}  // namespace

// The entry point for one HTTP request: record it, offer it to the interceptor, check its size,
// route it. Exceptions derived from std::exception become responses here, so the routes simply
// throw.
HttpResponse Core::Handle(const HttpRequest& request) {
    std::string path = request.target;
    std::string queryText;
    if (size_t q = path.find('?'); q != std::string::npos) {
        queryText = path.substr(q + 1);
        path.resize(q);
    }
    // Recorded before the request is judged, so refused and failing ones show up in the log as
    // well.
    Record({"http", request.method, path, queryText, request.body.substr(0, kRecordedBodyBytes)});
    HttpResponse response;
    HttpInterceptor interceptor;
    {
        std::lock_guard lock(mutex_);
        // A copy, so that the interceptor runs without the lock and may call methods that need it.
        interceptor = interceptor_;
    }
    try {
        // The interceptor comes before the size check and so also sees bodies over the limit.
        // Returning nothing lets the request go on as usual.
        std::optional<HttpResponse> replaced = interceptor ? interceptor(request) : std::nullopt;
        if (replaced) {
            response = std::move(*replaced);
        } else if (request.body.size() > options_.maxRequestBytes) {
            response = ErrorResponse(kInvalidArgument, "http: request body too large");
        } else {
            response = Route(request, path, ParseQuery(queryText));
        }
    } catch (const ApiError& e) {
        response = ErrorResponse(e.code, e.what());
    } catch (const std::exception& e) {
        // The details go to the log alone and the client gets a fixed text. An ApiError, by
        // contrast, is worded for the client and passed on.
        Diag::Error("server", std::string("request failed: ") + e.what());
        response = ErrorResponse(kInternal, "Internal server error.");
    }
    // Uses the server's own clock, so a client that reads the date sees the time a test has set.
    response.headers.emplace_back("Date", HttpDate(NowSeconds()));
    // Runs after failures too, since a request may have changed something before it threw.
    StateChanged();
    return response;
}

// Finds the route by path and method and returns its response; refusals leave as ApiError. The
// order matters: routes with their own kind of authentication come first, then one bearer check
// covers the rest of v2.
HttpResponse Core::Route(const HttpRequest& req, const std::string& path, const Query& query) {
    const std::string& m = req.method;
    std::vector<std::string> parts = SplitPath(path);

    if (path == "/healthcheck" && (m == "GET" || m == "HEAD")) return JsonResponse(200, OJson::object());

    // Expects "Basic " and base64 of "key:password". The part before the first colon is compared
    // and the password is ignored; text without a colon is taken whole.
    auto serverKeyCheck = [&] {
        std::string auth = req.Header("Authorization");
        if (auth.rfind("Basic ", 0) != 0) throw ApiError(kUnauthenticated, "Server key required");
        auto decoded = Base64Decode(auth.substr(6));
        std::string key = decoded ? decoded->substr(0, decoded->find(':')) : "";
        if (!decoded || key != options_.serverKey) throw ApiError(kUnauthenticated, "Server key invalid");
    };
    auto verifySession = [&](const std::string& token) -> TokenClaims {
        auto claims = VerifySession(token);
        if (!claims) throw ApiError(kUnauthenticated, "Auth token invalid");
        return *claims;
    };
    auto bearer = [&]() -> TokenClaims {
        std::string auth = req.Header("Authorization");
        if (auth.rfind("Bearer ", 0) != 0) throw ApiError(kUnauthenticated, "Auth token required");
        return verifySession(auth.substr(7));
    };
    // Makes a session token and a refresh token with the same user and variables. They differ in
    // lifetime and in signing key, so neither passes for the other as long as the keys differ.
    auto issue = [&](const Account& a, const std::map<std::string, std::string>& vars) {
        TokenClaims c;
        c.userId = a.id;
        c.username = a.username;
        c.vars = vars;
        c.expiresAt = NowSeconds() + options_.tokenExpirySec;
        TokenClaims r = c;
        r.expiresAt = NowSeconds() + options_.refreshTokenExpirySec;
        return std::make_pair(Issued(SignToken(c, options_.encryptionKey)), Issued(SignToken(r, options_.refreshEncryptionKey)));
    };
    // Entries that are not strings are skipped without an error: {"a":"1","b":2} gives only a.
    auto readVars = [](const Json& body) {
        std::map<std::string, std::string> vars;
        if (body.contains("vars") && body["vars"].is_object())
            for (auto it = body["vars"].begin(); it != body["vars"].end(); ++it)
                if (it->is_string()) vars[it.key()] = it->get<std::string>();
        return vars;
    };

    // A dropped connection from outside a test's child process; off unless the flag turned it on.
    if (options_.testRoutes && path == "/test/close_sockets" && m == "POST") {
        serverKeyCheck();
        const std::string user = query.Get("user_id").value_or("");
        if (!store_.HasAccount(user)) throw ApiError(kNotFound, "User account not found.");
        CloseSocketsOf(user);
        return JsonResponse(200, OJson::object());
    }
    if (options_.testRoutes && path == "/test/refuse_upgrades" && m == "POST") {
        serverKeyCheck();
        const std::string text = query.Get("ms").value_or("");
        std::int64_t ms = -1;
        // Digits only and at most nine of them, so stoll cannot throw or overflow. "1500" gives
        // 1500, while a missing value, "-5" and "1e3" leave -1 and are refused below.
        if (!text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos) ms = std::stoll(text);
        if (ms < 0) throw ApiError(kInvalidArgument, "ms must be a whole number of milliseconds.");
        RefuseUpgradesFor(std::chrono::milliseconds(ms));
        return JsonResponse(200, OJson::object());
    }

    // Tests only: a group made closed or open, as an operator would (the players create open ones).
    if (options_.testRoutes && path == "/test/group_open" && m == "POST") {
        serverKeyCheck();
        // Only the exact text "true" opens the group; another value, or none, closes it.
        store_.SetGroupOpen(query.Get("group_id").value_or(""), query.Get("open").value_or("") == "true");
        StateChanged();
        return JsonResponse(200, OJson::object());
    }

    if (parts.size() >= 2 && parts[0] == "v2") {
        const std::string& area = parts[1];
        // ---- authentication and sessions ----
        if (area == "account" && parts.size() == 4 && parts[2] == "authenticate" && parts[3] == "device" && m == "POST") {
            serverKeyCheck();
            Json body = BodyObject(req);
            // Takes the account fields wrapped in "account" or at the top level. The assignment
            // copies the inner object before the outer one is replaced. The variables are read
            // from whichever object is left.
            if (body.contains("account") && body["account"].is_object()) body = body["account"];
            std::string id = StringMember(body, "id");
            if (id.empty()) throw ApiError(kInvalidArgument, "Device ID is required.");
            // Lengths are in bytes, so characters outside ASCII count more than once.
            if (id.size() < 10 || id.size() > 128) throw ApiError(kInvalidArgument, "Device ID invalid, must be 10-128 bytes.");
            // Creating the account is the default; only "create=false" turns it off.
            bool create = query.Get("create").value_or("true") != "false";
            std::string username = query.Get("username").value_or("");
            bool created = false;
            Account a = store_.AuthenticateDevice(id, create, username, &created);
            auto [token, refresh] = issue(a, readVars(body));
            OJson out;
            // Present only when this call made the account, so a client can tell a first sign-in
            // from a later one.
            if (created) out["created"] = true;
            out["token"] = token;
            out["refresh_token"] = refresh;
            return JsonResponse(200, out);
        }
        if (area == "account" && parts.size() == 4 && parts[2] == "session" && parts[3] == "refresh" && m == "POST") {
            serverKeyCheck();
            Json body = BodyObject(req);
            std::string token = StringMember(body, "token");
            if (token.empty()) throw ApiError(kInvalidArgument, "Refresh token is required.");
            // Checked against the refresh key directly, without the cache of VerifySession, so
            // revocation and the account have to be looked up here as well.
            auto claims = VerifyToken(token, options_.refreshEncryptionKey, NowSeconds());
            if (!claims || store_.IsRevoked(token)) throw ApiError(kUnauthenticated, "Refresh token invalid or expired.");
            auto account = store_.FindAccount(claims->userId);
            if (!account) throw ApiError(kNotFound, "User account not found.");
            auto vars = readVars(body);
            // New variables replace the old set as a whole; without any, the old ones carry over.
            // The username comes from the account, so a rename reaches the new token.
            auto [fresh, refresh] = issue(*account, vars.empty() ? claims->vars : vars);
            return JsonResponse(200, OJson{{"token", fresh}, {"refresh_token", refresh}});
        }
        if (area == "session" && parts.size() == 3 && parts[2] == "logout" && m == "POST") {
            TokenClaims me = bearer();
            Json body = BodyObject(req);
            std::string token = StringMember(body, "token");
            std::string refresh = StringMember(body, "refresh_token");
            // A token is revoked only if it is valid and belongs to the caller. Others are passed
            // over and the answer is still 200, so logging out with a token that has just expired
            // is not an error.
            if (auto c = VerifyToken(token, options_.encryptionKey, NowSeconds()); c && c->userId == me.userId)
                store_.RevokeToken(token, c->expiresAt);
            if (auto c = VerifyToken(refresh, options_.refreshEncryptionKey, NowSeconds()); c && c->userId == me.userId)
                store_.RevokeToken(refresh, c->expiresAt);
            return JsonResponse(200, OJson::object());
        }
        // ---- server functions: a Bearer token, or the HTTP key for server-to-server calls ----
        if (area == "rpc" && parts.size() == 3 && (m == "POST" || m == "GET")) {
            RpcContext ctx;
            // A call with the HTTP key has no user, so the function gets a context with an empty
            // user id. A wrong key is refused even if the request also carries a good session.
            if (auto key = query.Get("http_key")) {
                if (*key != options_.httpKey) throw ApiError(kUnauthenticated, "HTTP key invalid");
            } else {
                TokenClaims me = bearer();
                ctx.userId = me.userId;
                ctx.username = me.username;
                ctx.vars = me.vars;
            }
            std::string payload;
            if (m == "GET") {
                payload = query.Get("payload").value_or("");
            } else if (query.Get("unwrap")) {
                payload = req.body;
            } else if (auto plain = PlainJsonString(req.body)) {
                payload = std::move(*plain);
            } else if (!req.body.empty()) {
                std::string error;
                auto value = ParseJson(req.body, &error);
                if (!value) throw ApiError(kInvalidArgument, error);
                if (!value->is_string()) throw ApiError(kInvalidArgument, "The request body must be a JSON string.");
                payload = value->get<std::string>();
            }
            RpcOutcome out = CallRpc(parts[2], ctx, payload);
            // The order of the test matters: a call to a function that does not exist must not use
            // up a drop.
            if (out.found && TakeRpcReplyDrop(parts[2])) {
                HttpResponse lost;
                lost.dropConnection = true;
                return lost;
            }
            if (!out.found)
                return JsonResponse(404, OJson{{"error", "RPC function not found"},
                                               {"message", "RPC function not found"}, {"code", kNotFound}});
            if (out.failure)
                return JsonResponse(HttpStatusFor(out.failure->code),
                                    OJson{{"code", out.failure->code}, {"error", OJson::object()},
                                          {"message", out.failure->message}});
            return PayloadResponse(out.payload);
        }

        // Routes from here on need a session, so a v2 path that does not exist answers 401 without
        // a token and 404 with one.
        TokenClaims me = bearer();
        // What a module's before hook of this request sees as its caller.
        auto hooked = [&](const char* message, const Json& body) {
            return lua_->BeforeRequest(message, RpcContext{me.userId, me.username, me.vars, "before", ""}, body);
        };
        // ---- account and users ----
        if (area == "account" && parts.size() == 2 && m == "GET") {
            // VerifySession has already seen the account, so this fails only if it was deleted in
            // between.
            auto a = store_.FindAccount(me.userId);
            if (!a) throw ApiError(kNotFound, "User account not found.");
            OJson out;
            out["user"] = ApiUserJson(*a);
            out["wallet"] = a->wallet;
            OJson& devices = out["devices"] = OJson::array();
            for (const auto& d : a->devices) devices.push_back(OJson{{"id", d}});
            return JsonResponse(200, out);
        }
        if (area == "account" && parts.size() == 2 && m == "PUT") {
            Json body = BodyObject(req);
            Store::AccountUpdate u;
            // A field the client left out stays unset, while one sent as "" is passed on as empty,
            // so a client can clear a field without resending the others.
            u.username = OptionalString(body, "username");
            u.displayName = OptionalString(body, "display_name");
            u.avatarUrl = OptionalString(body, "avatar_url");
            u.langTag = OptionalString(body, "lang_tag");
            u.location = OptionalString(body, "location");
            u.timezone = OptionalString(body, "timezone");
            store_.UpdateAccount(me.userId, u);
            return JsonResponse(200, OJson::object());
        }
        if (area == "user" && parts.size() == 2 && m == "GET") {
            OJson users = OJson::array();
            // Holds the ids already listed, so a user asked for twice, or by id and by name,
            // appears once.
            std::set<std::string> seen;
            for (const std::string& id : query.All("ids")) {
                // One malformed id refuses the whole request, but a well-formed id that belongs to
                // nobody is just left out of the answer.
                if (!IsUuid(id)) throw ApiError(kInvalidArgument, "ID '" + id + "' is not a valid system ID.");
                if (auto a = store_.FindAccount(id); a && seen.insert(a->id).second) users.push_back(ApiUserJson(*a));
            }
            for (const std::string& name : query.All("usernames"))
                if (auto a = store_.FindAccountByUsername(name); a && seen.insert(a->id).second) users.push_back(ApiUserJson(*a));
            OJson out = OJson::object();
            if (!users.empty()) out["users"] = users;
            return JsonResponse(200, out);
        }
        if (area == "friend") return RouteFriends(req, parts, query, me.userId, me.username, me.vars);
        if (area == "group" || (area == "user" && parts.size() == 4 && parts[3] == "group"))
            return RouteGroups(req, parts, query, me.userId, me.username, me.vars);
        if (area == "channel" || area == "notification")
            return RouteChat(req, parts, query, bearer().userId);
        // ---- storage ----
        if (area == "storage") {
            if (parts.size() == 2 && m == "PUT") {
                Json body = hooked("WriteStorageObjects", BodyObject(req));
                // The list is built completely before the store is called, so a malformed object
                // at the end means that none of them is written.
                std::vector<StorageWrite> writes;
                if (body.contains("objects")) {
                    if (!body["objects"].is_array()) throw ApiError(kInvalidArgument, "Field 'objects' must be a list.");
                    for (const Json& o : body["objects"]) {
                        if (!o.is_object()) throw ApiError(kInvalidArgument, "Each object must be a JSON object.");
                        StorageWrite w;
                        w.collection = StringMember(o, "collection");
                        w.key = StringMember(o, "key");
                        // The owner is the caller, whatever the body says.
                        w.userId = me.userId;
                        std::string text = StringMember(o, "value");
                        // The value is JSON inside a string, so it is parsed a second time:
                        // "{\"a\":1}" is accepted, while "5" and "[1]" are refused because they
                        // are not objects.
                        auto value = ParseJson(text);
                        if (!value || !value->is_object()) throw ApiError(kInvalidArgument, "Value must be a JSON object.");
                        w.value = std::move(*value);
                        w.version = OptionalString(o, "version");
                        // A missing permission counts as 1 for reading and for writing; a client
                        // that wants 0 has to send it.
                        w.permissionRead = IntMember(o, "permission_read", 1);
                        w.permissionWrite = IntMember(o, "permission_write", 1);
                        writes.push_back(std::move(w));
                    }
                }
                if (writes.empty()) throw ApiError(kInvalidArgument, "No objects were submitted.");
                OJson acks = OJson::array();
                for (const StorageAck& a : store_.WriteObjects(me.userId, writes))
                    acks.push_back(OJson{{"collection", a.collection}, {"key", a.key}, {"version", a.version},
                                         {"user_id", a.userId}});
                return JsonResponse(200, OJson{{"acks", acks}});
            }
            // Reads the list for two routes: a delete carries versions and leaves the user id
            // empty, while a read carries user ids and no version. An empty list is refused in
            // both.
            auto readIds = [&](const Json& body, bool withVersion) {
                std::vector<StorageId> ids;
                if (body.contains("object_ids")) {
                    if (!body["object_ids"].is_array()) throw ApiError(kInvalidArgument, "Field 'object_ids' must be a list.");
                    for (const Json& o : body["object_ids"]) {
                        if (!o.is_object()) throw ApiError(kInvalidArgument, "Each object ID must be a JSON object.");
                        StorageId id{StringMember(o, "collection"), StringMember(o, "key"), "", ""};
                        if (withVersion) id.version = StringMember(o, "version");
                        else id.userId = StringMember(o, "user_id");
                        ids.push_back(std::move(id));
                    }
                }
                if (ids.empty()) throw ApiError(kInvalidArgument, "No object IDs were submitted.");
                return ids;
            };
            if (parts.size() == 2 && m == "POST") {
                OJson out = OJson::object();
                auto objects = store_.ReadObjects(me.userId, readIds(BodyObject(req), false));
                if (!objects.empty()) {
                    OJson& list = out["objects"] = OJson::array();
                    for (const auto& o : objects) list.push_back(ObjectJson(o));
                }
                return JsonResponse(200, out);
            }
            if (parts.size() == 3 && parts[2] == "delete" && m == "PUT") {
                store_.DeleteObjects(me.userId, readIds(hooked("DeleteStorageObjects", BodyObject(req)), true));
                return JsonResponse(200, OJson::object());
            }
            if ((parts.size() == 3 || parts.size() == 4) && m == "GET") {
                // The owner may be the fourth path part or a query parameter; the path wins. None
                // at all is allowed and passed on as empty.
                std::string owner = parts.size() == 4 ? parts[3] : query.Get("user_id").value_or("");
                if (!owner.empty() && !IsUuid(owner)) throw ApiError(kInvalidArgument, "Invalid user ID.");
                StoragePage page = store_.ListObjects(me.userId, owner, parts[2], LimitParam(query, 100),
                                                      query.Get("cursor").value_or(""));
                OJson out = OJson::object();
                if (!page.objects.empty()) {
                    OJson& list = out["objects"] = OJson::array();
                    for (const auto& o : page.objects) list.push_back(ObjectJson(o));
                }
                if (!page.cursor.empty()) out["cursor"] = page.cursor;
                return JsonResponse(200, out);
            }
        }
        // ---- leaderboards ----
        if (area == "leaderboard" && parts.size() >= 3) {
            const std::string& board = parts[2];
            if (parts.size() == 3 && m == "GET") {
                std::vector<std::string> owners = query.All("owner_ids");
                // Without owner ids the default is one record. With them it is 0, so the page is
                // not padded with records nobody asked for; a client cannot send 0 itself.
                int limit = LimitParam(query, owners.empty() ? 1 : 0);
                return JsonResponse(200, PageJson(store_.ListRecords(board, owners, limit, query.Get("cursor").value_or(""))));
            }
            if (parts.size() == 3 && m == "POST") {
                Json body = BodyObject(req);
                if (body.contains("record") && body["record"].is_object()) body = body["record"];
                ScoreWrite w;
                // A missing score counts as 0, but one that is present and unreadable is refused,
                // so a typing error does not become a score of 0.
                auto score = body.contains("score") ? ReadInt64(body["score"]) : std::optional<int64_t>(0);
                auto subscore = body.contains("subscore") ? ReadInt64(body["subscore"]) : std::optional<int64_t>(0);
                if (!score || !subscore) throw ApiError(kInvalidArgument, "Invalid score or subscore.");
                w.score = *score;
                w.subscore = *subscore;
                w.metadata = OptionalString(body, "metadata");
                if (body.contains("operator") && !body["operator"].is_null()) {
                    auto op = ParseOperator(body["operator"]);
                    // ParseOperator alone cannot tell a deliberate "no override" from nonsense, so
                    // the two spellings of it, 0 and "NO_OVERRIDE", are recognised here.
                    bool noOverride = body["operator"] == Json(0) || body["operator"] == Json("NO_OVERRIDE");
                    if (!op && !noOverride) throw ApiError(kInvalidArgument, "Invalid operator.");
                    w.op = op;
                }
                auto a = store_.FindAccount(me.userId);
                // Prefers the account's present username, as the token keeps the one from when it
                // was issued.
                LeaderboardRecord r = store_.WriteRecord(board, me.userId, a ? a->username : me.username, w, true);
                return JsonResponse(200, RecordJson(r));
            }
            if (parts.size() == 5 && parts[3] == "owner" && m == "GET") {
                if (!IsUuid(parts[4])) throw ApiError(kInvalidArgument, "Invalid owner ID.");
                return JsonResponse(200, PageJson(store_.ListRecordsAroundOwner(board, parts[4], LimitParam(query, 1))));
            }
        }
        // Reached by v2 paths that matched no route and by known paths with a method they do not
        // support.
        throw ApiError(kNotFound, "Not Found");
    }

    // ---- static files for the web-host stand-in ----
    if (!options_.webRoot.empty() && (m == "GET" || m == "HEAD")) {
        std::string name = path.size() > 1 ? path.substr(1) : "index.html";
        // A folder stands for its index page: "/docs/" becomes "docs/index.html", as "/" became
        // "index.html" above.
        if (!name.empty() && name.back() == '/') name += "index.html";
        // Decoded before joining, so that SafeJoin judges the name that would really be opened,
        // including an encoded "..".
        auto joined = Quillmoor::Platform::SafeJoin(options_.webRoot, UrlDecode(name));
        // A folder named without its final slash is not a regular file and ends in the 404 below.
        if (joined && std::filesystem::is_regular_file(*joined.path)) {
            auto bytes = Files::ReadText(*joined.path);
            if (bytes) {
                HttpResponse r;
                // HEAD reads the file as well, to learn whether it can be served, but sends no
                // body.
                r.body = m == "HEAD" ? "" : *bytes;
                r.headers.emplace_back("Content-Type", ContentTypeFor(*joined.path));
                return r;
            }
        }
    }
    throw ApiError(kNotFound, "Not Found");
}

// ---- realtime ----

class RealtimeSession : public RealtimeConnection {
public:
    RealtimeSession(Core& core, RealtimeSessionInfo info, bool visible)
        : core_(core), info_(std::move(info)), visible_(visible) {}

    const std::string& SessionId() const override { return info_.sessionId; }

    // Registering comes first, because SetStatus ignores a session it cannot find. A visible
    // session starts with an empty status, which still counts as online.
    void OnOpened() override {
        core_.RegisterSession(info_);
        if (visible_) core_.SetStatus(info_.sessionId, std::string());
    }

    // Handles one frame from start to finish: read the envelope, find the handler, run the before
    // hook, call the handler, reply, then run what was put off until after the reply. It relies on
    // the frames of a socket arriving one at a time.
    void OnText(std::string_view frame) override {
        // Frames may still arrive between asking for the close and the socket ending; they are
        // dropped.
        if (closed_) return;
        // Checked before parsing, so a huge frame costs no parse. 1009 is the websocket close code
        // for a message too big.
        if (frame.size() > core_.options_.maxMessageBytes) return CloseWith(1009);
        std::optional<Json> envelope = ParseJson(frame);
        // A frame the protocol cannot read ends the socket, as on a real server: no error envelope.
        if (!envelope || !envelope->is_object()) return CloseWith(0);
        std::string cid;
        std::string name;
        int messages = 0;
        // An envelope holds an optional "cid" and one message named by its key, such as
        // {"cid":"3","ping":{}}. Other keys are counted, so that two messages in one frame can be
        // told from one.
        for (auto it = envelope->begin(); it != envelope->end(); ++it) {
            if (it.key() == "cid") {
                if (!it->is_string()) return CloseWith(0);
                cid = it->get<std::string>();
            } else {
                name = it.key();
                ++messages;
            }
        }
        // Recorded once the envelope could be read, and before the handler runs; with several
        // messages, the name is that of the last key.
        core_.Record({"ws", name, "/ws", "", std::string(frame)});
        if (messages > 1) return CloseWith(0);
        // An envelope with nothing but a cid gets an error and the socket stays open.
        if (messages == 0) return SendError(cid, 1, "Unrecognized message.");
        const Json& body = (*envelope)[name];
        if (!body.is_object()) return CloseWith(0);
        RealtimeHandler handler;
        {
            std::lock_guard lock(core_.mutex_);
            auto it = core_.realtimeHandlers_.find(name);
            // A name that was not registered closes the socket. One registered with an empty
            // handler is known but unanswered, and gets an error further down.
            if (it == core_.realtimeHandlers_.end()) return CloseWith(0);
            // Copied so that the handler runs without the lock; it may take mutex_ itself, as
            // CallRpc does.
            handler = it->second;
        }
        if (!handler) return SendError(cid, 1, "Unrecognized message.");
        // Taken from the session table, since the status may have changed after this object was
        // made.
        RealtimeSessionInfo current = Info();
        // A before hook sees every message but rpc, and may change it, refuse it or turn it off.
        Json hooked;
        // Points at the client's body until a hook answers and then at hooked, which is declared
        // outside the block so that it lives as long as the call.
        const Json* message = &body;
        if (name != "rpc") {
            std::optional<RealtimeBeforeResult> before = core_.RealtimeBefore(name, current, cid, body);
            if (before) {
                // A refusal leaves the socket open and gives the client the hook's message; a
                // disabled message also closes the socket.
                if (before->outcome == RealtimeBeforeResult::Refused) return SendError(cid, 7, before->message);
                if (before->outcome == RealtimeBeforeResult::Disabled) {
                    SendError(cid, 1, "Requested resource was not found.");
                    return CloseWith(0);
                }
                Json& answer = before->envelope;
                auto newCid = answer.find("cid");
                auto newBody = answer.find(name);
                // The hook is module code, so the shape of its answer is checked. Null counts as
                // absent; another type in place of the cid string or the body object is an error
                // for the client.
                if ((newCid != answer.end() && !newCid->is_string() && !newCid->is_null()) ||
                    (newBody != answer.end() && !newBody->is_object() && !newBody->is_null()))
                    return SendError(cid, 7, "Could not complete runtime Before function.");
                // If the hook drops the cid, the reply goes out without one.
                cid = newCid != answer.end() && newCid->is_string() ? newCid->get<std::string>() : std::string();
                // Another message in its place leaves this one empty, as on a real server.
                hooked = newBody != answer.end() && newBody->is_object() ? std::move(*newBody) : Json::object();
                message = &hooked;
            }
        }
        RealtimeCall call{current, cid, *message, {}};
        std::optional<Json> reply;
        try {
            reply = handler(call);
        } catch (const RealtimeClose& e) {
            // A handler throws this to end the connection itself; the other exceptions below
            // become error envelopes and keep the socket open.
            return CloseWith(e.code);
        } catch (const RealtimeError& e) {
            // Work queued in afterReply is skipped when the handler throws, because these branches
            // return before it runs.
            SendError(cid, e.code, e.what());
            core_.StateChanged();
            return;
        } catch (const ApiError& e) {
            SendError(cid, 3, e.what());
            core_.StateChanged();
            return;
        } catch (const std::exception& e) {
            SendError(cid, 0, e.what());
            core_.StateChanged();
            return;
        }
        // No value means that nothing is sent; an empty object still sends an acknowledgement such
        // as {"cid":"3"}.
        if (reply) {
            OJson out = OJson::object();
            if (!cid.empty()) out["cid"] = cid;
            for (auto it = reply->begin(); it != reply->end(); ++it) out[it.key()] = *it;
            info_.sink->Send(out.dump(-1, ' ', false, OJson::error_handler_t::replace));
        }
        // Runs after the reply is handed to the sink, so events caused by the message come behind
        // its acknowledgement.
        for (auto& after : call.afterReply) after();
        core_.StateChanged();
    }

    // Guarded so that a second call does nothing. The session may already be gone from the table
    // if the server disconnected it.
    void OnClosed() override {
        if (unregistered_) return;
        unregistered_ = true;
        closed_ = true;
        core_.UnregisterSession(info_.sessionId);
    }

private:
    // Falls back to the copy from the start when the session is no longer registered, so a caller
    // gets usable data either way.
    RealtimeSessionInfo Info() const {
        std::lock_guard lock(core_.mutex_);
        auto it = core_.sessions_.find(info_.sessionId);
        return it != core_.sessions_.end() ? it->second : info_;
    }
    void SendError(const std::string& cid, int code, const std::string& message) {
        OJson out = OJson::object();
        if (!cid.empty()) out["cid"] = cid;
        OJson error = OJson::object();
        // A code of 0 is left out of the error, so a plain exception from a handler arrives with a
        // message only.
        if (code) error["code"] = code;
        error["message"] = message;
        out["error"] = error;
        info_.sink->Send(out.dump(-1, ' ', false, OJson::error_handler_t::replace));
    }
    // Only asks the sink to close and stops reading frames; the session leaves the table in
    // OnClosed.
    void CloseWith(int code) {
        closed_ = true;
        info_.sink->Close(code);
    }

    Core& core_;
    RealtimeSessionInfo info_;
    bool visible_;
    bool closed_ = false;
    bool unregistered_ = false;
};

// Returns either a connection or the HTTP response that refuses the upgrade. The session is not in
// the table yet: that happens in OnOpened, once the socket is really open.
std::variant<std::unique_ptr<RealtimeConnection>, HttpResponse> Core::OpenRealtime(
    const HttpRequest& upgrade, std::shared_ptr<RealtimeSink> sink) {
    std::string target = upgrade.target;
    std::string queryText;
    if (size_t q = target.find('?'); q != std::string::npos) queryText = target.substr(q + 1);
    // Logged as "/ws" whatever path was used, before the token is checked, so refused attempts are
    // visible too.
    Record({"http", upgrade.method, "/ws", queryText, ""});
    Query query = ParseQuery(queryText);
    auto refuse = [&](const std::string& message) {
        HttpResponse r = ErrorResponse(kUnauthenticated, message);
        r.headers.emplace_back("Date", HttpDate(NowSeconds()));
        return r;
    };
    // Comes before the token check, so during an outage set by a test even a bad token gets 503
    // and not 401.
    if (UpgradesRefused()) {
        HttpResponse r = ErrorResponse(14, "Service unavailable");
        r.headers.emplace_back("Date", HttpDate(NowSeconds()));
        return r;
    }
    auto token = query.Get("token");
    if (!token || token->empty()) return refuse("Auth token required");
    auto claims = VerifySession(*token);
    if (!claims) return refuse("Auth token invalid");
    auto account = store_.FindAccount(claims->userId);
    if (!account) return refuse("Auth token invalid");
    RealtimeSessionInfo info;
    // A fresh id per socket, so one user may have several sessions at once.
    info.sessionId = Quillmoor::Platform::NewRandomUuid();
    info.userId = account->id;
    info.username = account->username;
    info.vars = claims->vars;
    // Moved only after the last refusal, when the session is certain to be made.
    info.sink = std::move(sink);
    bool visible = query.Get("status").value_or("false") == "true";
    return std::unique_ptr<RealtimeConnection>(std::make_unique<RealtimeSession>(*this, std::move(info), visible));
}

// Returns a snapshot. The copies share ownership of the sinks, so a session that closes meanwhile
// does not leave the caller with a dangling one.
std::vector<RealtimeSessionInfo> Core::AllSessions() const {
    std::lock_guard lock(mutex_);
    std::vector<RealtimeSessionInfo> out;
    for (const auto& [id, info] : sessions_) out.push_back(info);
    return out;
}

void Core::RegisterSession(const RealtimeSessionInfo& info) {
    std::lock_guard lock(mutex_);
    sessions_[info.sessionId] = info;
}

// May be called more than once for a session, by the disconnect hook and by OnClosed; the one that
// erases the entry does the rest.
void Core::UnregisterSession(const std::string& sessionId) {
    std::optional<RealtimeSessionInfo> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end()) return;
        gone = it->second;
        // Erased before the others are told, so the user's remaining sessions are what they find.
        // They are told outside the lock because pushing to sessions needs it.
        sessions_.erase(it);
    }
    matches_->SessionClosed(sessionId);
    matchmaker_->SessionClosed(sessionId);
    ChatSessionClosed(*gone);
    // Followers hear of the departure only if the session showed a status; otherwise they never
    // saw it arrive.
    if (gone->status) {
        OJson presence{{"user_id", gone->userId}, {"session_id", gone->sessionId}, {"username", gone->username},
                       {"status", *gone->status}};
        OJson event{{"status_presence_event", OJson{{"leaves", OJson::array({presence})}}}};
        PushStatusEvent(gone->userId, event.dump(-1, ' ', false, OJson::error_handler_t::replace));
    }
}

std::vector<RealtimeSessionInfo> Core::SessionsOf(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    std::vector<RealtimeSessionInfo> out;
    for (const auto& [id, s] : sessions_)
        if (s.userId == userId) out.push_back(s);
    return out;
}

// A set, so a user who shows a status on two devices appears once.
std::set<std::string> Core::UsersShowingStatus() const {
    std::lock_guard lock(mutex_);
    std::set<std::string> out;
    for (const auto& [id, s] : sessions_)
        if (s.status) out.insert(s.userId);
    return out;
}

size_t Core::RealtimeSessionCount() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

void Core::PushToUser(const std::string& userId, const Json& envelope) {
    // Turned into text once and sent as it is to each of the user's sessions.
    std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    for (const auto& s : SessionsOf(userId)) PushToSession(s.sessionId, text);
}

// Stores the new status and tells those who follow the user. From "a" to "b" sends a join with "b"
// and a leave with "a"; a first status sends only the join, and an empty optional only the leave.
void Core::SetStatus(const std::string& sessionId, std::optional<std::string> status) {
    std::optional<std::string> old;
    RealtimeSessionInfo info;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end()) return;
        old = it->second.status;
        it->second.status = status;
        // Old and new state are read in one locked step, so two changes at the same time cannot
        // both announce the same old status as left.
        info = it->second;
    }
    auto presence = [&](const std::string& s) {
        return OJson{{"user_id", info.userId}, {"session_id", info.sessionId}, {"username", info.username}, {"status", s}};
    };
    OJson event = OJson::object();
    if (status) event["joins"] = OJson::array({presence(*status)});
    if (old) event["leaves"] = OJson::array({presence(*old)});
    // The session had no status and gets none, so there is nothing to tell.
    if (event.empty()) return;
    // An ordered_json keeps "joins" before "leaves" as a real server sends them.
    std::string text = OJson{{"status_presence_event", event}}.dump(-1, ' ', false, OJson::error_handler_t::replace);
    PushStatusEvent(info.userId, text);
}

// Replaces the handler under that name. An empty one marks the message as known but unanswered,
// which keeps the socket open.
void Core::SetRealtimeHandler(const std::string& name, RealtimeHandler handler) {
    std::lock_guard lock(mutex_);
    realtimeHandlers_[name] = std::move(handler);
}

// An empty function removes the interceptor. A request already under way keeps the copy it took.
void Core::SetHttpInterceptor(HttpInterceptor interceptor) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(interceptor);
}

// Writes the table without the lock, which is fine only because the constructor calls it before a
// session can exist.
void Core::InstallDefaultRealtimeHandlers() {
    realtimeHandlers_["ping"] = [](RealtimeCall&) -> std::optional<Json> { return Json{{"pong", Json::object()}}; };
    // A client's answer to a ping needs no reply, but has to be listed or the socket would be
    // closed.
    realtimeHandlers_["pong"] = [](RealtimeCall&) -> std::optional<Json> { return std::nullopt; };
    realtimeHandlers_["rpc"] = [this](RealtimeCall& call) -> std::optional<Json> {
        // The first look tests the type, since asking value for a string when the id is a number
        // would throw a type error with a message of the library. Such an id counts as missing
        // instead.
        std::string id = call.body.value("id", Json("")).is_string() ? call.body.value("id", "") : "";
        if (id.empty()) throw RealtimeError(3, "RPC ID must be set");
        std::string payload;
        if (call.body.contains("payload")) {
            if (!call.body["payload"].is_string()) throw RealtimeError(3, "RPC payload must be a string");
            payload = call.body["payload"].get<std::string>();
        }
        RpcContext ctx;
        ctx.userId = call.session.userId;
        ctx.username = call.session.username;
        RpcOutcome out = CallRpc(id, ctx, payload);
        // The function has run but no reply is sent, while the socket stays open: to the client it
        // looks like an answer lost on the way.
        if (out.found && TakeRpcReplyDrop(id)) return std::nullopt;
        if (!out.found) throw RealtimeError(6, "RPC function not found");
        if (out.failure) throw RealtimeError(7, out.failure->message);
        Json rpc{{"id", id}};
        // An empty payload is left out, so the client sees a reply with the id alone.
        if (!out.payload.empty()) rpc["payload"] = out.payload;
        return Json{{"rpc", rpc}};
    };
    realtimeHandlers_["status_update"] = [this](RealtimeCall& call) -> std::optional<Json> {
        // Stays empty when the status is missing or null, which makes the user appear offline; an
        // empty string is a status and keeps them online.
        std::optional<std::string> status;
        if (call.body.contains("status") && !call.body["status"].is_null()) {
            if (!call.body["status"].is_string()) throw RealtimeError(3, "Status must be a string");
            status = call.body["status"].get<std::string>();
            // Counts characters, not bytes, so 2048 accented letters are accepted although they
            // take 4096 bytes.
            if (CodePoints(*status) > 2048) throw RealtimeError(3, "Status must be 2048 characters or less");
        }
        std::string sessionId = call.session.sessionId;
        // Put off so that the client gets its acknowledgement before the presence event. The id
        // and the status are captured by value, so the work does not depend on this handler's
        // locals.
        call.afterReply.push_back([this, sessionId, status] { SetStatus(sessionId, status); });
        return Json::object();
    };
    // Envelopes a real server knows that this server answers only in later versions: an error
    // rather than a closed socket, so a client sees what is missing.
    for (const char* name : {"match_create", "match_join", "match_leave", "match_data_send", "party_create",
                             "party_join", "party_leave"})
        realtimeHandlers_[name] = nullptr;
}

}  // namespace GlimmarkServer
