/*
 * Turns typed calls into HTTP requests and their JSON replies back into typed results. A call
 * builds its query or body, hands it to SendAsync and awaits the reply, and the calls that return
 * data then read the body through ApiCodec or SessionFromReply. SendAsync keeps the state of one
 * exchange in a shared Pending, which the time limit, the caller's cancellation and the
 * transport's reply all hold; the first to arrive ends the task and the later ones find it
 * finished. A status outside 200-299 becomes an exception there, so code after a co_await deals
 * with successful replies only. Requests also share the client's contact cell, which records
 * whether the server answered.
 */
#include "platform/nakama/client.h"

#include <cctype>

#include "platform/nakama/errors.h"
#include "platform/net/transport_security.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/util/base64.h"

namespace Quillmoor::Platform::Nakama {

namespace {

// Joins name=value pairs with '&'. Only values are encoded; names go in as written, so they must
// be URL-safe literals. The same name may be added repeatedly, which is how lists travel: ids a
// and b give "ids=a&ids=b".
class QueryBuilder {
public:
    QueryBuilder& Add(std::string_view name, std::string_view value) {
        if (!text_.empty()) text_ += '&';
        text_ += name;
        text_ += '=';
        text_ += PercentEncode(value);
        return *this;
    }
    // Moves the text out, so this is the last call on a builder. With nothing added the result is
    // empty, and SendAsync then leaves out the "?" too.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// One request in flight: whichever of reply, time limit and cancellation comes first ends it.
struct Pending {
    TaskCompletionSource<ApiReply> done;
    // Weak: the clock holds this request through its time limit until the limit passes.
    std::weak_ptr<ITimerClock> clock;
    std::shared_ptr<ILogger> logger;
    // Zero means no time limit is running: either none was scheduled yet, or it has fired or been
    // cancelled.
    ITimerClock::TimerId timer = 0;
    CancellationRegistration cancelRegistration;
    std::string method, path;
    std::shared_ptr<ServerContact> contact;
    bool finished = false;  // main thread only

    // The finished flag is set before anything else, so a call that arrives during the cleanup
    // returns at once. Timer and registration are released before the task completes, so code that
    // resumes on the result finds nothing of this request still pending.
    void Fail(std::exception_ptr error) {
        if (finished) return;
        finished = true;
        CancelTimer();
        cancelRegistration.Dispose();
        done.TrySetException(std::move(error));
    }
    void CancelTimer() {
        if (!timer) return;
        // The clock may be gone already, and then there is nothing left to cancel.
        if (auto c = clock.lock()) c->Cancel(timer);
        timer = 0;
    }
    void Succeed(ApiReply reply) {
        if (finished) return;
        finished = true;
        CancelTimer();
        cancelRegistration.Dispose();
        done.TrySetResult(std::move(reply));
    }
};

// Picks the exception type for a reply that was not delivered, so callers can catch cancellation
// and time-outs apart from other transport trouble. `what` is method and path: "GET /v2/account"
// with the default cap gives "the reply to GET /v2/account is over the limit of 8388608 bytes".
std::exception_ptr TransportFailure(const Net::HttpResponse& r, const std::string& what, std::int64_t cap) {
    using Net::HttpTransportError;
    switch (r.transport) {
        case HttpTransportError::Canceled:
            return std::make_exception_ptr(CancelledError(what));
        case HttpTransportError::TimedOut:
            return std::make_exception_ptr(TimeoutError(what));
        case HttpTransportError::TooLarge:
            return std::make_exception_ptr(TransportError(
                r.transport,
                "the reply to " + what + " is over the limit of " + std::to_string(cap) + " bytes"));
        default:
            return std::make_exception_ptr(TransportError(
                r.transport, std::string(Net::ToString(r.transport)) + ": " + r.transportMessage));
    }
}

}  // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "é" (C3 A9) gives
// "%C3%A9". A slash becomes "%2F" and a space "%20", not "+". Encoding text twice would escape the
// "%" signs again, so each value must pass through here once.
std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // A lower bound only: each escaped byte takes three characters, and the string grows as
    // needed.
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed. A negative value is not allowed in isalnum, and shifted it
        // would index kHex below its start.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            // High half first, then the low half: a space is 0x20, so 2 and 0 give "%20".
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// Header names compare without regard to case, so "date" finds "Date". The first match wins when a
// name repeats, and an absent header gives the same empty string as an empty one.
std::string ApiReply::Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (k.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < k.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(k[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return v;
    }
    return {};
}

// Null dependencies are replaced by the curl transport, the shared real clock and a logger that
// does nothing, so the other methods use them without null checks. A bad address does not throw
// here: the reason is kept in refusal_, and SendAsync fails each request with it. The scheme must
// be lower case, as "HTTPS" matches neither name.
Client::Client(ClientOptions options, std::shared_ptr<IHttpTransport> transport,
               std::shared_ptr<ITimerClock> clock, std::shared_ptr<ILogger> logger)
    : options_(std::move(options)),
      transport_(transport ? std::move(transport) : std::make_shared<CurlHttpTransport>()),
      clock_(clock ? std::move(clock) : RealTimerClock::Shared()),
      logger_(logger ? std::move(logger) : std::make_shared<NullLogger>()) {
    if (options_.scheme != "http" && options_.scheme != "https")
        refusal_ = "the scheme must be http or https";
    else
        refusal_ = Net::CheckTransportSecurity(options_.scheme, options_.host, options_.allowInsecure);
}

std::string Client::BaseUrl() const {
    const bool v6 = options_.host.find(':') != std::string::npos;
    return options_.scheme + "://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" +
           std::to_string(options_.port);
}

std::string Client::BasicAuth() const {
    // Basic credentials are "user:password" in Base64. The key stands as the user name and the
    // password is empty, but the colon is still required.
    return "Basic " + Base64Encode(options_.serverKey + ":");
}

std::string Client::BearerAuth(const Session& session) {
    return "Bearer " + session.AuthToken();
}

// A plain function, not a coroutine: it sets the exchange up, starts the transport and returns the
// task, while the outcome arrives through callbacks. Those callbacks hold the Pending and copies
// of what they need, never the client itself, so a request can end after the client is destroyed.
Task<ApiReply> Client::SendAsync(ApiRequest request, CancellationToken cancel) {
    auto p = std::make_shared<Pending>();
    p->clock = clock_;
    p->logger = logger_;
    p->method = request.method;
    p->path = request.path;
    p->contact = contact_;
    auto task = p->done.GetTask();
    // Used in error messages. It leaves out the query, which may carry user names and cursors.
    const std::string what = request.method + " " + request.path;

    // Failures found before sending still end at a later drain, like every other outcome.
    auto failLater = [&](std::exception_ptr e) {
        // No timer or registration exists yet, so the flag is set directly and the posted step
        // completes the task itself; Fail would return early on a finished request. The lambda
        // posted holds p and e by value because it runs after this function has returned.
        p->finished = true;
        MainThread::Post([p, e] { p->done.TrySetException(e); });
        return task;
    };
    // The refusal is checked before the token and before any log line or timer, so a refused
    // address costs no network traffic and leaves the contact value as it was.
    if (refusal_)
        return failLater(
            std::make_exception_ptr(TransportError(Net::HttpTransportError::BadRequest, *refusal_)));
    // A token cancelled beforehand ends the request here, with nothing sent.
    if (cancel.IsCancellationRequested()) return failLater(std::make_exception_ptr(CancelledError(what)));

    Net::HttpRequest http;
    http.url = BaseUrl() + request.path + (request.query.empty() ? "" : "?" + request.query);
    http.method = request.method;
    http.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    if (!request.authorization.empty())
        http.headers.emplace_back("Authorization", std::move(request.authorization));
    http.body = std::move(request.body);
    // The limit below decides; the transport's own limit only stops a transfer nobody waits for.
    http.timeout = options_.timeout + std::chrono::seconds(5);
    http.connectTimeout = options_.timeout;
    http.maxBodyBytes = options_.maxReplyBytes;
    http.caFile = options_.caFile;
    // A source of the request's own, because two parties must be able to stop the transfer: the
    // time limit and the caller's token.
    CancellationTokenSource transportCancel;
    http.cancel = transportCancel.Token();

    logger_->InfoFormat("Send: {0} {1}", {p->method, p->path});
    // Started before the transfer, so the limit covers connecting as well as waiting for the
    // reply.
    p->timer = clock_->Schedule(options_.timeout, [p, transportCancel, what]() mutable {
        // This timer has just fired, so its id is cleared first; otherwise Fail would try to
        // cancel it.
        p->timer = 0;
        transportCancel.Cancel();
        // Written before Fail, so whoever sees the time-out already reads NoAnswer. A request that
        // ended earlier must not overwrite the contact of a newer one, hence the check.
        if (!p->finished) *p->contact = ServerContact::NoAnswer;
        p->Fail(std::make_exception_ptr(TimeoutError("Request " + what)));
    });
    // A default token can never be cancelled and needs no registration.
    if (cancel.CanBeCanceled()) {
        p->cancelRegistration = cancel.Register([p, transportCancel, what]() mutable {
            transportCancel.Cancel();
            // Registered callbacks may run inside the caller's Cancel(); the task ends at a later drain.
            MainThread::Post([p, what] { p->Fail(std::make_exception_ptr(CancelledError(what))); });
        });
    }

    auto sent = transport_->Send(std::move(http));
    // Copied out because the callback must not read the options of a client that may be gone.
    const auto cap = options_.maxReplyBytes;
    // Weak: a continuation holding its own task would keep both alive when the reply never comes.
    sent.OnCompleted([p, weakSent = std::weak_ptr(sent.GetState()), what, cap] {
        // The request already timed out or was cancelled: the late reply is dropped, unlogged and
        // without touching the contact value.
        if (p->finished) return;
        const Task<Net::HttpResponse> sent(weakSent.lock());
        // Here the transport's task itself failed, as opposed to completing with a response that
        // carries an error code.
        if (!sent.IsCompletedSuccessfully()) {
            *p->contact = ServerContact::NoAnswer;
            try {
                // Called for its exception: Result rethrows the stored failure into the catch
                // below. Should it return after all, the next statement still ends the request, so
                // the caller is never left waiting.
                sent.Result();
                p->Fail(std::make_exception_ptr(
                    TransportError(Net::HttpTransportError::Other, "the transport failed")));
            } catch (...) {
                try {
                    // Must run inside the catch block, since it attaches the exception being
                    // handled. Callers get a TransportError like any other and can still reach the
                    // transport's own error as the nested one.
                    std::throw_with_nested(
                        TransportError(Net::HttpTransportError::Other, "the transport failed"));
                } catch (...) {
                    p->Fail(std::current_exception());
                }
            }
            return;
        }
        const Net::HttpResponse& r = sent.Result();
        if (!r.Delivered()) {
            // A cancelled transfer says nothing about the server, so the last known contact stays.
            if (r.transport != Net::HttpTransportError::Canceled) *p->contact = ServerContact::NoAnswer;
            p->logger->InfoFormat("Received: {0} {1}", {std::string("no reply"), p->path});
            return p->Fail(TransportFailure(r, what, cap));
        }
        *p->contact = ServerContact::Answered;
        p->logger->InfoFormat("Received: {0} {1}", {std::to_string(r.status), p->path});
        // Checked again on the size that arrived, since the transport is injected and might not
        // enforce maxBodyBytes. A body of exactly the cap passes: at the default, 8388608 bytes
        // are accepted and 8388609 are not. The contact stays Answered, as the server did reply.
        if (static_cast<std::int64_t>(r.body.size()) > cap)
            return p->Fail(std::make_exception_ptr(TransportError(
                Net::HttpTransportError::TooLarge,
                "the reply to " + what + " is over the limit of " + std::to_string(cap) + " bytes")));
        ApiReply reply;
        reply.status = r.status;
        reply.body = r.BodyText();
        reply.headers = r.headers;
        // 204 counts as success and 304 as a failure. The body goes into the ApiError, so the
        // server's own explanation is kept.
        if (r.status < 200 || r.status >= 300)
            return p->Fail(std::make_exception_ptr(ApiError::FromReply(r.status, reply.body)));
        p->Succeed(std::move(reply));
    });
    return task;
}

// ---- sessions ----

namespace {
// Only the token is required: a reply without one, or with one that is not a string, throws
// ReplyError, as does a token that Session::Restore rejects. A missing or mistyped refresh_token
// becomes an empty string, and a missing "created" leaves the session's own default.
Session SessionFromReply(const ApiReply& reply) {
    Json json = ApiCodec::ParseObject(reply.body);
    auto token = json.find("token");
    if (token == json.end() || !token->is_string()) throw ReplyError("the session reply has no token");
    std::string refresh;
    if (auto it = json.find("refresh_token"); it != json.end() && it->is_string())
        refresh = it->get<std::string>();
    std::string error;
    auto session = Session::Restore(token->get<std::string>(), std::move(refresh), &error);
    if (!session) throw ReplyError(error);
    if (auto it = json.find("created"); it != json.end() && it->is_boolean())
        session->SetCreated(it->get<bool>());
    return std::move(*session);
}

Json VarsJson(const std::map<std::string, std::string>& vars) {
    // Starts as an object because a default Json is null, which an empty map would otherwise send
    // as "null".
    Json out = Json::object();
    for (const auto& [k, v] : vars) out[k] = v;
    return out;
}
}  // namespace

Task<Session> Client::AuthenticateDeviceAsync(std::string deviceId, std::optional<std::string> username,
                                              std::map<std::string, std::string> vars, bool create,
                                              CancellationToken cancel) {
    QueryBuilder query;
    query.Add("create", create ? "true" : "false");
    // A username that is present but empty is still sent, as "username="; only nullopt leaves it
    // out.
    if (username) query.Add("username", *username);
    // The doubled braces matter: a list of pairs that start with a string becomes a JSON object,
    // here {"id": ...}.
    Json body{{"id", deviceId}};
    if (!vars.empty()) body["vars"] = VarsJson(vars);
    auto task = SendAsync({"POST", "/v2/account/authenticate/device", query.Take(), body.dump(), BasicAuth()},
                          cancel);
    ApiReply reply = co_await task;
    co_return SessionFromReply(reply);
}

// Sends the refresh token alone; the session's auth token takes no part. The session passed in is
// a copy and stays unchanged, so the caller must store the returned one.
Task<Session> Client::SessionRefreshAsync(Session session, std::map<std::string, std::string> vars,
                                          CancellationToken cancel) {
    Json body{{"token", session.RefreshToken()}};
    if (!vars.empty()) body["vars"] = VarsJson(vars);
    auto task = SendAsync({"POST", "/v2/account/session/refresh", "", body.dump(), BasicAuth()}, cancel);
    ApiReply reply = co_await task;
    co_return SessionFromReply(reply);
}

// Sends both tokens in the body and the auth token again as authorization. It does not alter the
// caller's session, which has to be discarded there.
Task<void> Client::SessionLogoutAsync(Session session, CancellationToken cancel) {
    Json body{{"token", session.AuthToken()}, {"refresh_token", session.RefreshToken()}};
    auto task = SendAsync({"POST", "/v2/session/logout", "", body.dump(), BearerAuth(session)}, cancel);
    co_await task;
}

// ---- account and users ----

Task<Account> Client::GetAccountAsync(Session session, CancellationToken cancel) {
    auto task = SendAsync({"GET", "/v2/account", "", "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadAccount(ApiCodec::ParseObject(reply.body));
}

Task<void> Client::UpdateAccountAsync(Session session, AccountUpdate update, CancellationToken cancel) {
    Json body = Json::object();
    // An absent field is left out of the body, while a present but empty string is sent as "".
    // With no field set the body is "{}".
    auto put = [&](const char* name, const std::optional<std::string>& value) {
        if (value) body[name] = *value;
    };
    put("username", update.username);
    put("display_name", update.displayName);
    put("avatar_url", update.avatarUrl);
    put("lang_tag", update.langTag);
    put("location", update.location);
    put("timezone", update.timezone);
    auto task = SendAsync({"PUT", "/v2/account", "", body.dump(), BearerAuth(session)}, cancel);
    co_await task;
}

Task<std::vector<User>> Client::GetUsersAsync(Session session, std::vector<std::string> ids,
                                              CancellationToken cancel) {
    QueryBuilder query;
    for (const auto& id : ids) query.Add("ids", id);
    auto task = SendAsync({"GET", "/v2/user", query.Take(), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    // Entries that cannot be read are counted and logged instead of failing the whole call, so the
    // result may be shorter than the list of ids and must not be matched to it by position.
    int skipped = 0;
    auto users = ApiCodec::ReadUsers(ApiCodec::ParseObject(reply.body), &skipped);
    if (skipped > 0) logger_->WarnFormat("Users: skipped {0} unreadable entries", {std::to_string(skipped)});
    co_return users;
}

Task<std::vector<User>> Client::GetUsersByUsernameAsync(Session session, std::vector<std::string> usernames,
                                                        CancellationToken cancel) {
    QueryBuilder query;
    for (const auto& name : usernames) query.Add("usernames", name);
    auto task = SendAsync({"GET", "/v2/user", query.Take(), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    int skipped = 0;
    auto users = ApiCodec::ReadUsers(ApiCodec::ParseObject(reply.body), &skipped);
    if (skipped > 0) logger_->WarnFormat("Users: skipped {0} unreadable entries", {std::to_string(skipped)});
    co_return users;
}

// ---- friends ----

Task<FriendList> Client::ListFriendsAsync(Session session, std::optional<int> limit, std::optional<int> state,
                                          std::string cursor, CancellationToken cancel) {
    QueryBuilder query;
    // The optional tells "not given" from zero: nullopt leaves the choice to the server, while 0
    // goes out as "limit=0". The same holds for state.
    if (limit) query.Add("limit", std::to_string(*limit));
    if (state) query.Add("state", std::to_string(*state));
    // An empty cursor asks for the first page.
    if (!cursor.empty()) query.Add("cursor", cursor);
    auto task = SendAsync({"GET", "/v2/friend", query.Take(), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    FriendList list = ApiCodec::ReadFriendList(ApiCodec::ParseObject(reply.body));
    if (list.skipped > 0)
        logger_->WarnFormat("Friend list: skipped {0} unreadable entries", {std::to_string(list.skipped)});
    co_return list;
}

namespace {
// Shared by add, delete and block. Ids come first: ids a, b and user name x give
// "ids=a&ids=b&usernames=x". Two empty lists give no query at all, and the request is still sent.
std::string FriendTargetsQuery(const std::vector<std::string>& ids, const std::vector<std::string>& usernames) {
    QueryBuilder query;
    for (const auto& id : ids) query.Add("ids", id);
    for (const auto& name : usernames) query.Add("usernames", name);
    return query.Take();
}
}  // namespace

Task<void> Client::AddFriendsAsync(Session session, std::vector<std::string> ids, std::vector<std::string> usernames,
                                   CancellationToken cancel) {
    auto task = SendAsync({"POST", "/v2/friend", FriendTargetsQuery(ids, usernames), "", BearerAuth(session)}, cancel);
    co_await task;
}

Task<void> Client::DeleteFriendsAsync(Session session, std::vector<std::string> ids,
                                      std::vector<std::string> usernames, CancellationToken cancel) {
    auto task = SendAsync({"DELETE", "/v2/friend", FriendTargetsQuery(ids, usernames), "", BearerAuth(session)}, cancel);
    co_await task;
}

Task<void> Client::BlockFriendsAsync(Session session, std::vector<std::string> ids,
                                     std::vector<std::string> usernames, CancellationToken cancel) {
    auto task =
        SendAsync({"POST", "/v2/friend/block", FriendTargetsQuery(ids, usernames), "", BearerAuth(session)}, cancel);
    co_await task;
}

// ---- chat history and notifications ----

Task<ChannelMessageList> Client::ListChannelMessagesAsync(Session session, std::string channelId, int limit,
                                                          bool forward, std::string cursor,
                                                          CancellationToken cancel) {
    QueryBuilder query;
    // Sent as given, without a range check.
    query.Add("limit", std::to_string(limit));
    query.Add("forward", forward ? "true" : "false");
    if (!cursor.empty()) query.Add("cursor", cursor);
    // The id holds dots and may hold anything a room is named: one encoded segment.
    auto task = SendAsync(
        {"GET", "/v2/channel/" + PercentEncode(channelId), query.Take(), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadChannelMessageList(ApiCodec::ParseObject(reply.body));
}

Task<NotificationList> Client::ListNotificationsAsync(Session session, int limit, std::string cacheableCursor,
                                                      CancellationToken cancel) {
    QueryBuilder query;
    query.Add("limit", std::to_string(limit));
    if (!cacheableCursor.empty()) query.Add("cacheable_cursor", cacheableCursor);
    auto task = SendAsync({"GET", "/v2/notification", query.Take(), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadNotificationList(ApiCodec::ParseObject(reply.body));
}

Task<void> Client::DeleteNotificationsAsync(Session session, std::vector<std::string> ids,
                                            CancellationToken cancel) {
    QueryBuilder query;
    for (const auto& id : ids) query.Add("ids", id);
    auto task = SendAsync({"DELETE", "/v2/notification", query.Take(), "", BearerAuth(session)}, cancel);
    co_await task;
}

// ---- storage ----

Task<std::vector<StorageObject>> Client::ReadStorageObjectsAsync(Session session,
                                                                 std::vector<StorageObjectId> ids,
                                                                 CancellationToken cancel) {
    // An explicit array, so an empty list of ids goes out as [] and not as null.
    Json list = Json::array();
    for (const auto& id : ids) {
        Json o{{"collection", id.collection}, {"key", id.key}};
        // An empty owner is left out, not sent as an empty id.
        if (!id.userId.empty()) o["user_id"] = id.userId;
        list.push_back(std::move(o));
    }
    auto task = SendAsync({"POST", "/v2/storage", "", Json{{"object_ids", list}}.dump(), BearerAuth(session)},
                          cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadObjects(ApiCodec::ParseObject(reply.body));
}

Task<std::vector<StorageObjectAck>> Client::WriteStorageObjectsAsync(Session session,
                                                                     std::vector<WriteStorageObject> objects,
                                                                     CancellationToken cancel) {
    Json list = Json::array();
    for (const auto& w : objects) {
        Json o{{"collection", w.collection}, {"key", w.key}, {"value", w.value}};
        // An empty version is left out, so the write carries no version condition. The permissions
        // are optionals for a similar reason: 0 is a real value and is sent, nullopt is not.
        if (!w.version.empty()) o["version"] = w.version;
        if (w.permissionRead) o["permission_read"] = *w.permissionRead;
        if (w.permissionWrite) o["permission_write"] = *w.permissionWrite;
        list.push_back(std::move(o));
    }
    auto task =
        SendAsync({"PUT", "/v2/storage", "", Json{{"objects", list}}.dump(), BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadAcks(ApiCodec::ParseObject(reply.body));
}

Task<void> Client::DeleteStorageObjectsAsync(Session session, std::vector<StorageObjectId> ids,
                                             CancellationToken cancel) {
    Json list = Json::array();
    for (const auto& id : ids) {
        // Unlike a read, a delete sends the version when there is one and ignores userId.
        Json o{{"collection", id.collection}, {"key", id.key}};
        if (!id.version.empty()) o["version"] = id.version;
        list.push_back(std::move(o));
    }
    auto task = SendAsync(
        {"PUT", "/v2/storage/delete", "", Json{{"object_ids", list}}.dump(), BearerAuth(session)}, cancel);
    co_await task;
}

Task<StorageObjectList> Client::ListStorageObjectsAsync(Session session, std::string collection,
                                                        std::string userId, std::optional<int> limit,
                                                        std::string cursor, CancellationToken cancel) {
    QueryBuilder query;
    // Each filter is sent only when given; the collection is part of the path, encoded as one
    // segment.
    if (!userId.empty()) query.Add("user_id", userId);
    if (limit) query.Add("limit", std::to_string(*limit));
    if (!cursor.empty()) query.Add("cursor", cursor);
    auto task = SendAsync(
        {"GET", "/v2/storage/" + PercentEncode(collection), query.Take(), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadObjectList(ApiCodec::ParseObject(reply.body));
}

// ---- server functions ----

void LogRpcFailure(ILogger& logger, std::string_view id, std::exception_ptr error) {
    // Rethrowing lets the catch clauses sort the error by type. They are tried in order, so the
    // specific types must stay above std::exception. The pointer must not be null, which
    // rethrow_exception does not allow.
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        // the caller gave up: nothing failed on the server's side
    } catch (const ApiError& e) {
        // Falls back to what() when the server sent no message, so the line still tells something.
        logger.WarnFormat("RPC {0} failed: HTTP {1} code {2}: {3}",
                          {std::string(id), std::to_string(e.Status()), std::to_string(e.GrpcCode()),
                           LogExcerpt(e.Message().empty() ? std::string(e.what()) : e.Message())});
    } catch (const SocketError& e) {
        logger.WarnFormat("RPC {0} failed: socket {1} code {2}: {3}",
                          {std::string(id), ToString(e.Kind()), std::to_string(e.Code()), LogExcerpt(e.Message())});
    } catch (const std::exception& e) {
        logger.WarnFormat("RPC {0} failed: {1}", {std::string(id), LogExcerpt(e.what())});
    } catch (...) {
        logger.WarnFormat("RPC {0} failed", {std::string(id)});
    }
}

// The payload is wrapped as a JSON string even when it is JSON itself: {"a":1} is sent as
// "{\"a\":1}", quotes included. The payload in the reply is text as well, and parsing it is left
// to the caller.
Task<RpcResult> Client::RpcAsync(Session session, std::string id, std::string payload,
                                 CancellationToken cancel) {
    // The server binds the body to a string field: the payload travels as one JSON string literal.
    auto task = SendAsync(
        {"POST", "/v2/rpc/" + PercentEncode(id), "", Json(payload).dump(), BearerAuth(session)}, cancel);
    ApiReply reply;
    // Covers only the exchange: its failure is logged and passed on unchanged. A reply that
    // arrives but cannot be read throws further down, without this log line.
    try {
        reply = co_await task;
    } catch (...) {
        LogRpcFailure(*logger_, id, std::current_exception());
        throw;
    }
    Json json = ApiCodec::ParseObject(reply.body);
    RpcResult result;
    result.id = id;
    // A reply without a payload gives an empty string. A payload of any other type, null included,
    // is an error.
    if (auto it = json.find("payload"); it != json.end()) {
        if (!it->is_string()) throw ReplyError("the payload of a server function is not text");
        // Moved instead of copied, as payloads can be large and the parsed reply is not used
        // again.
        result.payload = std::move(it->get_ref<std::string&>());
    }
    co_return result;
}

// ---- leaderboards ----

Task<LeaderboardRecordList> Client::ListLeaderboardRecordsAsync(Session session, std::string leaderboardId,
                                                                std::vector<std::string> ownerIds,
                                                                std::optional<std::int64_t> expiry,
                                                                std::optional<int> limit, std::string cursor,
                                                                CancellationToken cancel) {
    QueryBuilder query;
    if (limit) query.Add("limit", std::to_string(*limit));
    if (!cursor.empty()) query.Add("cursor", cursor);
    // One "owner_ids" entry per owner; an empty list adds none.
    for (const auto& owner : ownerIds) query.Add("owner_ids", owner);
    if (expiry) query.Add("expiry", std::to_string(*expiry));
    auto task = SendAsync(
        {"GET", "/v2/leaderboard/" + PercentEncode(leaderboardId), query.Take(), "", BearerAuth(session)},
        cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadRecordList(ApiCodec::ParseObject(reply.body));
}

Task<LeaderboardRecordList> Client::ListLeaderboardRecordsAroundOwnerAsync(Session session,
                                                                           std::string leaderboardId,
                                                                           std::string ownerId,
                                                                           std::optional<int> limit,
                                                                           CancellationToken cancel) {
    // Takes no cursor. Board and owner are encoded separately, so a slash inside either becomes
    // "%2F" and cannot be taken for the separators around "/owner/".
    QueryBuilder query;
    if (limit) query.Add("limit", std::to_string(*limit));
    auto task = SendAsync(
        {"GET", "/v2/leaderboard/" + PercentEncode(leaderboardId) + "/owner/" + PercentEncode(ownerId),
         query.Take(), "", BearerAuth(session)},
        cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadRecordList(ApiCodec::ParseObject(reply.body));
}

// The empty last field makes SendAsync leave out the Authorization header, so no session is
// needed. An unhealthy status throws ApiError instead of being returned, so the status in the
// result is always a 2xx; the date is empty when the server sends none.
Task<HealthCheck> Client::HealthCheckAsync(CancellationToken cancel) {
    auto task = SendAsync({"GET", "/healthcheck", "", "", ""}, cancel);
    ApiReply reply = co_await task;
    co_return HealthCheck{reply.status, reply.Header("Date")};
}

}  // namespace Quillmoor::Platform::Nakama
