// Chat channels on the socket (channel_join, channel_leave, the three message envelopes), their
// history and the notifications over REST, and the core's chat test API. Member order, omitted
// members and error texts follow what a real server sends.
#include <algorithm>
#include <climits>

#include "chat_state.h"
#include "lua_runtime.h"
#include "platform/device/device.h"

namespace GlimmarkServer {

using OJson = nlohmann::ordered_json;

namespace {

// Bytes that are not valid UTF-8 are replaced rather than making dump throw, so bad text in a
// username or message cannot abort a reply. The compact form, with no indent, is what goes out on
// the wire.
std::string Dump(const OJson& j) { return j.dump(-1, ' ', false, OJson::error_handler_t::replace); }

// A missing or null field reads as an empty string, and callers decide whether that is an error. A
// field of another type throws RealtimeClose instead of a RealtimeError, the same split FlagOf and
// IntOf keep for malformed envelopes.
std::string TextOf(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return "";
    if (!it->is_string()) throw RealtimeClose(0);
    return it->get<std::string>();
}

bool FlagOf(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw RealtimeClose(0);
    return it->get<bool>();
}

// Missing and null read as 0, which channel_join then treats as a room.
int64_t IntOf(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return 0;
    auto v = ReadInt64(*it);
    // The value must fit 32 bits although it is read as 64. A float has to equal the integer read
    // from it, so 2.5 is refused whichever way it was rounded.
    if (!v || *v < INT32_MIN || *v > INT32_MAX || (it->is_number_float() && it->get<double>() != double(*v)))
        throw RealtimeClose(0);
    return *v;
}

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). The two bytes C3 A9 count as
// one, so the 64 character limits apply to code points and not to bytes.
size_t CodePointCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The content a message must carry: a string holding a JSON object.
std::string ContentOf(const Json& body) {
    auto it = body.find("content");
    if (it != body.end() && !it->is_null() && !it->is_string()) throw RealtimeClose(0);
    std::string content = TextOf(body, "content");
    auto parsed = ParseJson(content);
    // Valid JSON is not enough: an array or a bare number parses but is refused here. The caller
    // gets the sender's text back unchanged, with its own spacing and key order.
    if (!parsed || !parsed->is_object()) throw RealtimeError(3, "Message content must be a valid JSON object");
    return content;
}

// Goes by the mode, so exactly one kind of target is written for modes 2 to 4.
void AddTarget(OJson& out, const ChannelTarget& t) {
    if (t.mode == 2) out["room_name"] = t.roomName;
    if (t.mode == 3) out["group_id"] = t.groupId;
    if (t.mode == 4) {
        out["user_id_one"] = t.userIdOne;
        out["user_id_two"] = t.userIdTwo;
    }
}

// Goes by which fields are filled in. SendChannelMessage and SeedMessage copy all four from a
// parsed channel id, where only those of its own mode are set, so the result matches the overload
// for ChannelTarget.
void AddTarget(OJson& out, const ChannelMessage& m) {
    if (!m.roomName.empty()) out["room_name"] = m.roomName;
    if (!m.groupId.empty()) out["group_id"] = m.groupId;
    if (!m.userIdOne.empty()) out["user_id_one"] = m.userIdOne;
    if (!m.userIdTwo.empty()) out["user_id_two"] = m.userIdTwo;
}

// The hidden flag is never written, so callers must drop hidden members before they get here.
// Persistence appears only when true.
OJson PresenceJson(const ChannelMember& m) {
    OJson p{{"user_id", m.userId}, {"session_id", m.sessionId}, {"username", m.username}};
    if (m.persistence) p["persistence"] = true;
    return p;
}

// The side is the JSON key itself, "joins" or "leaves", holding an array with one presence. The
// channel id and target fields are written on the outer event.
std::string PresenceEvent(const ChannelTarget& t, const char* side, const ChannelMember& m) {
    OJson e{{"channel_id", t.Id()}, {side, OJson::array({PresenceJson(m)})}};
    AddTarget(e, t);
    return Dump(OJson{{"channel_presence_event", e}});
}

// The push (with sender and content) or the ack form of a message.
OJson MessageJson(const ChannelMessage& m, bool push, const std::string* content = nullptr) {
    // The ordered JSON type keeps insertion order, so the order of these statements is the member
    // order the client sees. Moving a line changes the wire format.
    OJson j{{"channel_id", m.channelId}, {"message_id", m.messageId}, {"code", m.code}};
    if (push) j["sender_id"] = m.senderId;
    j["username"] = m.username;
    // A caller may supply other text for the content, as the history route does with its
    // normalised form, without changing the message.
    if (push) j["content"] = content ? *content : m.content;
    j["create_time"] = Rfc3339(m.createTime);
    j["update_time"] = Rfc3339(m.updateTime);
    j["persistent"] = m.persistent;
    AddTarget(j, m);
    return j;
}

// Text that does not parse is returned as it stands, so one odd stored message cannot fail a whole
// listing.
std::string NormalContent(const std::string& content) {
    auto parsed = ParseJson(content);
    return parsed ? NormalJson(*parsed) : content;
}

// The REST listing asks for normalised content, while the socket push sends the stored text. An
// empty subject or sender, a zero code and a false persistent flag are left out of the object.
OJson NotificationJson(const Notification& n, bool normal) {
    OJson j{{"id", n.id}};
    if (!n.subject.empty()) j["subject"] = n.subject;
    j["content"] = normal ? NormalContent(n.content) : n.content;
    if (n.code) j["code"] = n.code;
    if (!n.senderId.empty()) j["sender_id"] = n.senderId;
    j["create_time"] = Rfc3339(n.createTime);
    if (n.persistent) j["persistent"] = true;
    return j;
}

HttpResponse Reply(int status, const OJson& body) {
    HttpResponse r;
    r.status = status;
    r.body = Dump(body);
    r.headers.emplace_back("Content-Type", "application/json");
    return r;
}

// An absent or empty limit means 1, not the maximum. The bounds are inclusive: "100" passes, while
// "0", "101" and text that is no number raise an API error.
int LimitOf(const Query& q) {
    auto text = q.Get("limit");
    if (!text || text->empty()) return 1;
    auto v = ReadInt64(Json(*text));
    if (!v || *v < 1 || *v > 100) throw ApiError(kInvalidArgument, "Invalid limit - limit must be between 1 and 100.");
    return static_cast<int>(*v);
}

}  // namespace

// Builds the form that ParseChannelId takes apart, with three dots in each mode: "2...lobby" for a
// room, "3.group.." for a group, "4.one.two." for a direct channel. The default branch takes any
// other mode as direct, so the mode must be set first.
std::string ChannelTarget::Id() const {
    switch (mode) {
        case 2: return "2..." + roomName;
        case 3: return "3." + groupId + "..";
        default: return "4." + userIdOne + "." + userIdTwo + ".";
    }
}

std::optional<ChannelTarget> ParseChannelId(const std::string& id) {
    // mode.subject.subcontext.label; the label may itself hold dots.
    size_t a = id.find('.');
    // All three separators are required. For "2...lobby" they sit at 1, 2 and 3, which leaves mode
    // "2", an empty subject and subcontext, and the label "lobby". Only the first three dots
    // split, so "2...a.b" gives the room "a.b".
    if (a == std::string::npos) return std::nullopt;
    size_t b = id.find('.', a + 1);
    if (b == std::string::npos) return std::nullopt;
    size_t c = id.find('.', b + 1);
    if (c == std::string::npos) return std::nullopt;
    std::string mode = id.substr(0, a), subject = id.substr(a + 1, b - a - 1), sub = id.substr(b + 1, c - b - 1),
                label = id.substr(c + 1);
    ChannelTarget t;
    // Each mode demands that the parts it does not use are empty, so an id that parses is rebuilt
    // by Id() to the same text. That text is the key into the channel map and the message store.
    if (mode == "2" && subject.empty() && sub.empty() && !label.empty() && CodePointCount(label) <= 64) {
        t.mode = 2;
        t.roomName = label;
    } else if (mode == "3" && IsUuid(subject) && sub.empty() && label.empty()) {
        t.mode = 3;
        t.groupId = subject;
    } else if (mode == "4" && IsUuid(subject) && IsUuid(sub) && label.empty()) {
        t.mode = 4;
        t.userIdOne = subject;
        t.userIdTwo = sub;
    } else {
        return std::nullopt;
    }
    return t;
}

void Core::InstallChatHandlers() {
    // The handlers and the other chat methods dereference chat_ without a check, so this has to
    // run before any of them.
    chat_ = std::make_shared<ChatState>();
    realtimeHandlers_["channel_join"] = [this](RealtimeCall& call) -> std::optional<Json> {
        const Json& body = call.body;
        // The fields are read before the gate below, so a malformed envelope fails at once even
        // while joins are held.
        std::string target = TextOf(body, "target");
        int64_t type = IntOf(body, "type");
        bool persistence = FlagOf(body, "persistence"), hidden = FlagOf(body, "hidden");
        {
            // A gate that HoldChannelJoins can shut. The wait gives up the lock only while the
            // gate is shut, so with it open the count goes up and down unseen, and
            // ChannelJoinsInFlight reports only joins that were stopped here.
            std::unique_lock lock(chat_->mutex);
            ++chat_->joinsWaiting;
            chat_->joinsCv.wait(lock, [this] { return !chat_->holdJoins; });
            --chat_->joinsWaiting;
        }
        const RealtimeSessionInfo& me = call.session;
        ChannelTarget t;
        // Type 0, which is also what a missing type reads as, is taken as a room just like type 1.
        if (type == 0 || type == 1) {
            if (target.empty()) throw RealtimeError(3, "Invalid channel target");
            if (CodePointCount(target) > 64)
                throw RealtimeError(3, "Channel name is required and must be 1-64 chars: Invalid channel target");
            t.mode = 2;
            t.roomName = target;
        } else if (type == 2) {
            if (target.empty()) throw RealtimeError(3, "Invalid channel target");
            if (!IsUuid(target)) throw RealtimeError(3, "Invalid user ID in direct message join: Invalid channel target");
            // A target who blocked the joiner reads as no user at all; the blocker may still open it.
            if (!store_.HasAccount(target) || BlockedBy(target, me.userId))
                throw RealtimeError(3, "User ID not found: Invalid channel target");
            t.mode = 4;
            // The two ids are sorted so that both users arrive at the same channel. Whether a
            // joins b or b joins a, the id is "4.a.b.".
            t.userIdOne = std::min(me.userId, target);
            t.userIdTwo = std::max(me.userId, target);
        } else if (type == 3) {
            if (target.empty()) throw RealtimeError(3, "Invalid channel target");
            // The UUID check comes first, so membership is looked up only for a well-formed id. A
            // malformed id, an unknown group and a group without the joiner all give the same
            // error.
            if (!IsUuid(target) || !GroupChatMember(target, me.userId))
                throw RealtimeError(3, "Group not found: Invalid channel target");
            t.mode = 3;
            t.groupId = target;
        } else {
            throw RealtimeError(3, "Invalid channel type");
        }
        {
            std::lock_guard lock(mutex_);
            // The session may have ended while the join waited at the gate. Returning nothing here
            // keeps it from being entered as a member.
            if (!sessions_.count(me.sessionId)) return std::nullopt;  // closed meanwhile
        }
        std::string id = t.Id();
        // When a user opens a direct channel with themselves both ids are equal, so this comes out
        // as the joiner's own id. The test for wantsToChat relies on that.
        std::string other = t.mode == 4 ? (t.userIdOne == me.userId ? t.userIdTwo : t.userIdOne) : "";
        OJson presences = OJson::array();
        std::vector<std::string> notify;
        std::optional<ChannelMember> joined;
        bool wantsToChat = false;
        {
            std::lock_guard lock(chat_->mutex);
            // The first join creates the entry. The target is kept with it because
            // ChatSessionClosed and RemoveUserFromChannel build their leave events from it.
            Channel& channel = chat_->channels[id];
            channel.target = t;
            auto& members = channel.members;
            // Membership belongs to a session, not to a user: two sockets of one user are two
            // members. A repeated join by the same session adds nothing, raises no event and
            // leaves the first persistence and hidden flags in place.
            bool rejoin = std::any_of(members.begin(), members.end(),
                                      [&](const ChannelMember& m) { return m.sessionId == me.sessionId; });
            if (!rejoin) {
                // The other user is notified only when none of their sessions is in the channel,
                // as those would see the conversation anyway. A channel with oneself never
                // notifies.
                wantsToChat = t.mode == 4 && other != me.userId &&
                              std::none_of(members.begin(), members.end(),
                                           [&](const ChannelMember& m) { return m.userId == other; });
                members.push_back({me.userId, me.sessionId, me.username, persistence, hidden});
                // Both maps must change together. ChatSessionClosed and PresencesOf find a
                // session's channels only through this set, so a member missing from it would stay
                // in the channel after its socket closed.
                chat_->sessionChannels[me.sessionId].insert(id);
                if (!hidden) {
                    // The list is taken after the insertion, so the joiner also receives its own
                    // join event. Hidden members receive it too, but a hidden joiner leaves joined
                    // empty and is announced to no one.
                    joined = members.back();
                    for (const ChannelMember& m : members) notify.push_back(m.sessionId);
                }
            }
            // On a first join the joiner is left out of the list, since the reply names it under
            // "self". On a rejoin its own entry is included. Hidden members are not shown in
            // either case.
            for (const ChannelMember& m : members)
                if (!m.hidden && (rejoin || m.sessionId != me.sessionId)) presences.push_back(PresenceJson(m));
        }
        OJson channelJson{{"id", id}};
        if (!presences.empty()) channelJson["presences"] = presences;
        ChannelMember self{me.userId, me.sessionId, me.username, persistence, false};
        channelJson["self"] = PresenceJson(self);
        AddTarget(channelJson, t);
        // Everything but this is captured by copy, because the function may run after the handler
        // has returned. The recipients are those recorded under the lock, and the pushing itself
        // happens without it.
        auto pushEvent = [this, notify, joined, t] {
            if (!joined) return;
            std::string text = PresenceEvent(t, "joins", *joined);
            for (const std::string& sid : notify) PushToSession(sid, text);
        };
        if (wantsToChat) {
            // The notification is stored before the answer, so the joiner's event goes out first.
            pushEvent();
            Notification n;
            n.userId = other;
            n.subject = me.username + " wants to chat";
            n.content = Json{{"username", me.username}}.dump();
            n.code = -1;
            n.senderId = me.userId;
            n.persistent = true;
            SendNotifications({n});
        } else {
            call.afterReply.push_back(pushEvent);
        }
        // Going through text turns the ordered object into the Json type the handler returns, and
        // replaces invalid UTF-8 on the way.
        return Json::parse(Dump(OJson{{"channel", channelJson}}));
    };
    realtimeHandlers_["channel_leave"] = [this](RealtimeCall& call) -> std::optional<Json> {
        auto t = ParseChannelId(TextOf(call.body, "channel_id"));
        if (!t) throw RealtimeError(3, "Invalid channel identifier");
        std::string id = t->Id(), sid = call.session.sessionId;
        std::vector<std::string> notify;
        std::optional<ChannelMember> left;
        {
            std::lock_guard lock(chat_->mutex);
            auto it = chat_->channels.find(id);
            // Leaving a channel that has no entry, or one the session is not in, is no error: the
            // reply is still an empty object and no event is sent. Only a malformed id is refused.
            if (it != chat_->channels.end()) {
                auto& members = it->second.members;
                auto m = std::find_if(members.begin(), members.end(),
                                      [&](const ChannelMember& x) { return x.sessionId == sid; });
                if (m != members.end()) {
                    // The member is copied before the erase invalidates it. The recipients are
                    // gathered after the erase, so the one who leaves gets no event.
                    if (!m->hidden) left = *m;
                    members.erase(m);
                    for (const ChannelMember& x : members) notify.push_back(x.sessionId);
                    // A channel lives only as long as it has members. This ends the life of the
                    // members reference, so nothing after it may use that.
                    if (members.empty()) chat_->channels.erase(it);
                    chat_->sessionChannels[sid].erase(id);
                }
            }
        }
        if (left) {
            ChannelTarget target = *t;
            call.afterReply.push_back([this, notify, left, target] {
                std::string text = PresenceEvent(target, "leaves", *left);
                for (const std::string& s : notify) PushToSession(s, text);
            });
        }
        return Json::object();
    };
    // Finds the caller's place in a channel; nothing when not joined.
    auto memberOf = [this](const std::string& channelId, const std::string& sessionId) -> std::optional<ChannelMember> {
        // Returns a copy, so the caller can use the member's flags after the lock is released.
        std::lock_guard lock(chat_->mutex);
        auto it = chat_->channels.find(channelId);
        if (it == chat_->channels.end()) return std::nullopt;
        for (const ChannelMember& m : it->second.members)
            if (m.sessionId == sessionId) return m;
        return std::nullopt;
    };
    realtimeHandlers_["channel_message_send"] = [this, memberOf](RealtimeCall& call) -> std::optional<Json> {
        auto t = ParseChannelId(TextOf(call.body, "channel_id"));
        if (!t) throw RealtimeError(3, "Invalid channel identifier");
        // Content is checked before membership, so a sender who has not joined but sends bad
        // content gets the content error.
        std::string content = ContentOf(call.body);
        auto member = memberOf(t->Id(), call.session.sessionId);
        if (!member) throw RealtimeError(3, "Must join channel before sending messages");
        // Whether the message is stored follows the persistence flag given at the join, not
        // anything in this request. The sender is a member too and so receives the push, which
        // goes out before this handler returns the ack.
        ChannelMessage m =
            SendChannelMessage(t->Id(), call.session.userId, call.session.username, content, member->persistence);
        return Json::parse(Dump(OJson{{"channel_message_ack", MessageJson(m, false)}}));
    };
    // Update and remove share their checks and the fan-out; only the sender's stored message moves.
    auto change = [this, memberOf](RealtimeCall& call, bool remove) -> std::optional<Json> {
        auto t = ParseChannelId(TextOf(call.body, "channel_id"));
        if (!t) throw RealtimeError(3, "Invalid channel identifier");
        std::string messageId = TextOf(call.body, "message_id");
        if (!IsUuid(messageId)) throw RealtimeError(3, "Invalid message identifier");
        // A removal carries an empty object as its content, and any content in the request is
        // ignored.
        std::string content = remove ? "{}" : ContentOf(call.body);
        std::string id = t->Id();
        auto member = memberOf(id, call.session.sessionId);
        if (!member)
            throw RealtimeError(3, remove ? "Must join channel before removing messages"
                                          : "Must join channel before updating messages");
        int64_t now = NowSeconds();
        std::optional<ChannelMessage> m =
            remove ? store_.RemoveMessage(id, messageId, call.session.userId)
                   : store_.UpdateMessage(id, messageId, call.session.userId, content, now);
        if (!m)
            throw RealtimeError(3, remove ? "Could not find message to remove in channel history"
                                          : "Could not find message to update in channel history");
        // The code tells clients what happened: 1 for an update, 2 for a removal. This and the
        // next three fields are set on the local copy, for the push and the ack.
        m->code = remove ? 2 : 1;
        m->content = content;
        m->updateTime = now;
        m->persistent = true;
        std::string text = Dump(OJson{{"channel_message", MessageJson(*m, true)}});
        std::vector<std::string> notify;
        {
            std::lock_guard lock(chat_->mutex);
            if (auto it = chat_->channels.find(id); it != chat_->channels.end())
                for (const ChannelMember& x : it->second.members) notify.push_back(x.sessionId);
        }
        for (const std::string& sid : notify) PushToSession(sid, text);
        // Must come after the push text is built. The push keeps the creation time from the store,
        // while the ack gives the time of the change as both create_time and update_time.
        m->createTime = now;
        return Json::parse(Dump(OJson{{"channel_message_ack", MessageJson(*m, false)}}));
    };
    realtimeHandlers_["channel_message_update"] = [change](RealtimeCall& call) { return change(call, false); };
    realtimeHandlers_["channel_message_remove"] = [change](RealtimeCall& call) { return change(call, true); };
}

// Shared by the socket handler and the Lua backend. It does not check that the sender has joined,
// so a caller who needs that must check first, as channel_message_send does. A malformed id throws
// ApiError, not RealtimeError.
ChannelMessage Core::SendChannelMessage(const std::string& channelId, const std::string& senderId,
                                        const std::string& username, const std::string& content, bool persist,
                                        int code) {
    auto t = ParseChannelId(channelId);
    if (!t) throw ApiError(kInvalidArgument, "Invalid channel identifier");
    ChannelMessage m;
    m.channelId = t->Id();
    m.messageId = Quillmoor::Platform::NewRandomUuid();
    m.senderId = senderId;
    m.username = username;
    m.content = content;
    m.code = code;
    // One clock reading fills both times, so a new message has equal create and update times.
    m.createTime = m.updateTime = NowSeconds();
    m.persistent = persist;
    m.roomName = t->roomName;
    m.groupId = t->groupId;
    m.userIdOne = t->userIdOne;
    m.userIdTwo = t->userIdTwo;
    // Stored before anyone is told, so a client that reacts to the push by reading the history can
    // find the message. Without persist it reaches only the sessions joined now.
    if (persist) store_.AddMessage(m);
    std::vector<std::string> notify;
    {
        std::lock_guard lock(chat_->mutex);
        // A channel without members has no entry. The message then reaches nobody, but it may
        // still have been stored and the caller still gets it back.
        if (auto it = chat_->channels.find(m.channelId); it != chat_->channels.end())
            for (const ChannelMember& x : it->second.members) notify.push_back(x.sessionId);
    }
    std::string text = Dump(OJson{{"channel_message", MessageJson(m, true)}});
    for (const std::string& sid : notify) PushToSession(sid, text);
    return m;
}

// The callbacks keep a pointer to this Core, and lua_ must already be set because the backend is
// handed to it at the end.
void Core::InstallChatBackend() {
    LuaRuntime::ChatBackend backend;
    backend.channelIdBuild = [this](const std::string& sender, const std::string& target, int type) {
        ChannelTarget t;
        if (type == 1) {
            if (target.empty() || CodePointCount(target) > 64) throw std::runtime_error("Invalid channel target");
            t.mode = 2;
            t.roomName = target;
        } else if (type == 2) {
            if (!IsUuid(target)) throw std::runtime_error("Invalid user ID in direct message join");
            // An empty sender skips the account and block checks, as there is no one to check
            // against.
            if (!sender.empty() && (!store_.HasAccount(target) || BlockedBy(target, sender)))
                throw std::runtime_error("User ID not found");
            // With no sender the target stands in for both sides, so target x gives the id
            // "4.x.x.". With a sender the ids are sorted as in channel_join, so scripts and
            // sockets reach the same channel.
            const std::string& one = sender.empty() ? target : sender;
            t.mode = 4;
            t.userIdOne = std::min(one, target);
            t.userIdTwo = std::max(one, target);
        } else {
            // Any type other than 1 or 2 is taken as a group. Only the form of the id is checked,
            // not whether the group exists or the sender belongs to it.
            if (!IsUuid(target)) throw std::runtime_error("Invalid group ID");
            t.mode = 3;
            t.groupId = target;
        }
        return t.Id();
    };
    backend.channelMessageSend = [this](const std::string& channelId, const std::string& content,
                                        const std::string& senderId, const std::string& username, bool persist) {
        ChannelMessage m = SendChannelMessage(channelId, senderId, username, content, persist);
        // The ack as a real server's Lua runtime gives it: camel-case keys, times in seconds.
        return Json{{"channelId", m.channelId}, {"messageId", m.messageId}, {"code", m.code},
                    {"username", m.username}, {"createTime", m.createTime}, {"updateTime", m.updateTime},
                    {"persistent", m.persistent}};
    };
    backend.streamUserList = [this](int mode, const std::string& subject, const std::string& subcontext,
                                    const std::string& label, bool includeHidden, bool includeNotHidden) {
        ChannelTarget t;
        t.mode = mode;
        if (mode == 2) t.roomName = label;
        if (mode == 3) t.groupId = subject;
        if (mode == 4) {
            t.userIdOne = subject;
            t.userIdTwo = subcontext;
        }
        Json out = Json::array();
        // Other modes are turned away before Id() is called, because its default branch would
        // build a direct channel's id for them.
        if (mode < 2 || mode > 4) return out;
        std::lock_guard lock(chat_->mutex);
        auto it = chat_->channels.find(t.Id());
        if (it == chat_->channels.end()) return out;
        for (const ChannelMember& m : it->second.members) {
            // Each flag admits its own kind of member: hidden ones need includeHidden, visible
            // ones includeNotHidden. With both false the list is empty.
            if (m.hidden ? !includeHidden : !includeNotHidden) continue;
            out.push_back({{"user_id", m.userId}, {"session_id", m.sessionId}, {"username", m.username},
                           {"node", "glimmark"}, {"persistence", m.persistence}, {"hidden", m.hidden},
                           {"status", ""}});
        }
        return out;
    };
    lua_->SetChatBackend(std::move(backend));
}

// Missing ids and times are filled in before storing, so the store, the pushes and the returned
// list all carry the same values.
std::vector<Notification> Core::SendNotifications(std::vector<Notification> notifications) {
    for (Notification& n : notifications) {
        if (n.id.empty()) n.id = Quillmoor::Platform::NewRandomUuid();
        if (n.createTime == 0) n.createTime = NowSeconds();
    }
    store_.AddNotifications(notifications);
    // Recipients are listed once each, in order of first appearance. Notifications for a, b and a
    // give two envelopes: one with two entries for a, one with a single entry for b.
    std::vector<std::string> users;
    for (const Notification& n : notifications)
        if (std::find(users.begin(), users.end(), n.userId) == users.end()) users.push_back(n.userId);
    for (const std::string& user : users) {
        OJson list = OJson::array();
        for (const Notification& n : notifications)
            if (n.userId == user) list.push_back(NotificationJson(n, false));
        std::string text = Dump(OJson{{"notifications", OJson{{"notifications", list}}}});
        // Every session of the user gets the same text. A user with no session gets no push, only
        // what the store keeps.
        for (const RealtimeSessionInfo& s : SessionsOf(user)) PushToSession(s.sessionId, text);
    }
    StateChanged();
    return notifications;
}

// The caller must pass at least two path parts, since parts[1] is read without a length check. A
// path or method that matches no branch ends in the not found error.
HttpResponse Core::RouteChat(const HttpRequest& req, const std::vector<std::string>& parts, const Query& query,
                             const std::string& userId) {
    const std::string& m = req.method;
    if (parts[1] == "channel" && parts.size() == 3 && m == "GET") {
        auto t = ParseChannelId(parts[2]);
        if (!t) throw ApiError(kInvalidArgument, "Invalid channel ID.");
        if (t->mode == 3 && !GroupChatMember(t->groupId, userId)) throw ApiError(kInvalidArgument, "Group not found.");
        int limit = LimitOf(query);
        std::string forwardText = query.Get("forward").value_or("true");
        // Only "false" and "0" turn the order round. A missing value or any other text means
        // forward.
        bool forward = !(forwardText == "false" || forwardText == "0");
        std::string cursor = query.Get("cursor").value_or("");
        // A direct channel's history is not limited to its two users: a real server checks only groups.
        MessagePage page = store_.ListMessages(t->Id(), limit, forward, cursor);
        OJson out = OJson::object();
        // An empty page answers with a bare {}, without even a cacheable cursor. A page with
        // messages always carries that cursor, while next and prev appear only when they are set.
        if (page.messages.empty()) return Reply(200, out);
        OJson list = OJson::array();
        for (ChannelMessage& msg : page.messages) {
            msg.code = 0;  // an edited message reads as an ordinary one
            std::string content = NormalContent(msg.content);
            list.push_back(MessageJson(msg, true, &content));
        }
        out["messages"] = list;
        if (!page.nextCursor.empty()) out["next_cursor"] = page.nextCursor;
        if (!page.prevCursor.empty()) out["prev_cursor"] = page.prevCursor;
        out["cacheable_cursor"] = page.cacheableCursor;
        return Reply(200, out);
    }
    if (parts[1] == "notification" && parts.size() == 2 && m == "GET") {
        int limit = LimitOf(query);
        NotificationPage page = store_.ListNotifications(userId, limit, query.Get("cacheable_cursor").value_or(""));
        OJson out = OJson::object();
        if (!page.notifications.empty()) {
            OJson list = OJson::array();
            for (const Notification& n : page.notifications) list.push_back(NotificationJson(n, true));
            out["notifications"] = list;
        }
        // Unlike the message listing, an empty page can still return a cacheable cursor here.
        if (!page.cacheableCursor.empty()) out["cacheable_cursor"] = page.cacheableCursor;
        return Reply(200, out);
    }
    if (parts[1] == "notification" && parts.size() == 2 && m == "DELETE") {
        store_.DeleteNotifications(userId, query.All("ids"));
        // Runs even if none of the ids matched, and the reply is the same empty object.
        StateChanged();
        return Reply(200, OJson::object());
    }
    throw ApiError(kNotFound, "Not Found");
}

// Takes a session out of every channel it joined and out of both follow maps. The events are built
// under the lock but sent after it is released, each with its own list of recipients.
void Core::ChatSessionClosed(const RealtimeSessionInfo& gone) {
    std::vector<std::pair<std::vector<std::string>, std::string>> events;
    {
        std::lock_guard lock(chat_->mutex);
        auto mine = chat_->sessionChannels.find(gone.sessionId);
        if (mine != chat_->sessionChannels.end()) {
            // The loop walks the session's own set, so that set must stay unchanged until the walk
            // ends. It is erased as a whole afterwards.
            for (const std::string& id : mine->second) {
                auto it = chat_->channels.find(id);
                if (it == chat_->channels.end()) continue;
                auto& members = it->second.members;
                auto m = std::find_if(members.begin(), members.end(),
                                      [&](const ChannelMember& x) { return x.sessionId == gone.sessionId; });
                if (m == members.end()) continue;
                std::optional<ChannelMember> left;
                if (!m->hidden) left = *m;
                members.erase(m);
                if (left && !members.empty()) {
                    std::vector<std::string> notify;
                    for (const ChannelMember& x : members) notify.push_back(x.sessionId);
                    // The event text is built now, while the channel still holds its target, as
                    // the next step may erase the channel.
                    events.emplace_back(std::move(notify), PresenceEvent(it->second.target, "leaves", *left));
                }
                if (members.empty()) chat_->channels.erase(it);
            }
            chat_->sessionChannels.erase(mine);
        }
        // The two maps mirror each other: session to the users it follows, and user to the
        // sessions following them. Both sides are cleared, and a user's entry goes once no session
        // is left in it.
        if (auto f = chat_->following.find(gone.sessionId); f != chat_->following.end()) {
            for (const std::string& user : f->second) {
                auto& set = chat_->followers[user];
                set.erase(gone.sessionId);
                if (set.empty()) chat_->followers.erase(user);
            }
            chat_->following.erase(f);
        }
    }
    for (const auto& [notify, text] : events)
        for (const std::string& sid : notify) PushToSession(sid, text);
}

// Takes out every session the user has in the channel, while the sockets themselves stay open. The
// channel id is used as a key as it stands, so it must be in the form Id() builds.
void Core::RemoveUserFromChannel(const std::string& channelId, const std::string& userId) {
    std::vector<std::pair<std::vector<std::string>, std::string>> events;
    {
        std::lock_guard lock(chat_->mutex);
        auto it = chat_->channels.find(channelId);
        if (it == chat_->channels.end()) return;
        auto& members = it->second.members;
        for (auto m = members.begin(); m != members.end();) {
            if (m->userId != userId) {
                ++m;
                continue;
            }
            // A copy, because the erase below invalidates the iterator and the event still needs
            // the member. The erase returns the next position, so the loop does not advance by
            // itself here.
            const ChannelMember gone = *m;
            chat_->sessionChannels[gone.sessionId].erase(channelId);
            m = members.erase(m);
            if (gone.hidden) continue;
            // The one who goes hears no leave of its own, as with a socket's channel leave.
            std::vector<std::string> notify;
            // The user's other sessions may still be in the list at this point, so they are
            // filtered by user id. A user with two visible sockets causes two leave events, and
            // neither of those sockets gets one.
            for (const ChannelMember& x : members)
                if (x.userId != userId) notify.push_back(x.sessionId);
            events.emplace_back(std::move(notify), PresenceEvent(it->second.target, "leaves", gone));
        }
        if (members.empty()) chat_->channels.erase(it);
    }
    for (const auto& [notify, text] : events)
        for (const std::string& sid : notify) PushToSession(sid, text);
}

// ---- test API ----

void Core::SeedMessage(ChannelMessage message) {
    auto t = ParseChannelId(message.channelId);
    if (!t) throw std::invalid_argument("not a channel id: " + message.channelId);
    if (message.messageId.empty()) message.messageId = Quillmoor::Platform::NewRandomUuid();
    if (message.createTime == 0) message.createTime = NowSeconds();
    // Depends on createTime having been filled in just above: a seeded message without times
    // counts as never edited.
    if (message.updateTime == 0) message.updateTime = message.createTime;
    // The target fields are derived from the channel id and overwrite whatever the test passed in,
    // so they cannot disagree with it.
    message.channelId = t->Id();
    message.roomName = t->roomName;
    message.groupId = t->groupId;
    message.userIdOne = t->userIdOne;
    message.userIdTwo = t->userIdTwo;
    message.persistent = true;
    // Goes straight to the store: joined sessions get no push, unlike with SendChannelMessage.
    store_.AddMessage(message);
    StateChanged();
}

// Only stores the notification. The user's open sockets hear nothing of it, which is the
// difference from SendNotifications.
void Core::SeedNotification(Notification notification) {
    if (notification.id.empty()) notification.id = Quillmoor::Platform::NewRandomUuid();
    if (notification.createTime == 0) notification.createTime = NowSeconds();
    notification.persistent = true;
    store_.AddNotifications({notification});
    StateChanged();
}

// Looks only at sessions the user has now, and gives one entry per session and channel, hidden
// ones included. The sessions are fetched before the chat lock is taken, so the two steps are not
// one snapshot.
std::vector<ChannelPresence> Core::PresencesOf(const std::string& userId) const {
    std::vector<RealtimeSessionInfo> sessions = SessionsOf(userId);
    std::vector<ChannelPresence> out;
    std::lock_guard lock(chat_->mutex);
    for (const RealtimeSessionInfo& s : sessions) {
        auto mine = chat_->sessionChannels.find(s.sessionId);
        if (mine == chat_->sessionChannels.end()) continue;
        for (const std::string& id : mine->second) {
            auto it = chat_->channels.find(id);
            if (it == chat_->channels.end()) continue;
            for (const ChannelMember& m : it->second.members)
                if (m.sessionId == s.sessionId) out.push_back({id, m.sessionId, m.persistence, m.hidden});
        }
    }
    return out;
}

void Core::CloseSocketsOf(const std::string& userId, int code) {
    for (const RealtimeSessionInfo& s : SessionsOf(userId)) {
        // The close code is given to the socket first, then the session is unregistered right
        // here.
        s.sink->Close(code);
        UnregisterSession(s.sessionId);
    }
}

void Core::RefuseUpgradesFor(std::chrono::milliseconds span) {
    std::lock_guard lock(chat_->mutex);
    // The steady clock keeps the span right if the system time is changed. A later call replaces
    // the earlier deadline, so a span of 0 ends a refusal at once.
    chat_->refuseUntil = std::chrono::steady_clock::now() + span;
}

bool Core::UpgradesRefused() const {
    std::lock_guard lock(chat_->mutex);
    // With no deadline set nothing is refused. An expired one is left in place and simply compares
    // as past.
    return chat_->refuseUntil && std::chrono::steady_clock::now() < *chat_->refuseUntil;
}

void Core::HoldChannelJoins(bool hold) {
    {
        std::lock_guard lock(chat_->mutex);
        chat_->holdJoins = hold;
    }
    // Several joins can be waiting, so all are woken. Each checks holdJoins again, so a call with
    // true wakes them only to wait on.
    chat_->joinsCv.notify_all();
}

// The count rises under the same lock before a join starts to wait, so a test that sees 1 here
// knows the join has reached the gate and has not yet entered the channel.
size_t Core::ChannelJoinsInFlight() const {
    std::lock_guard lock(chat_->mutex);
    return chat_->joinsWaiting;
}

}  // namespace GlimmarkServer
