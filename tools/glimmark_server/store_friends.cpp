// The friend graph: one directed edge per owner and other user, as a real server keeps them.
// A friendship is two edges in state 0; an invite is 1 at the sender and 2 at the receiver; a
// block is 3 at the blocker alone. Cursors are standard base64 of "friends\n<state>\n<position>".
#include <algorithm>

#include "store.h"

namespace GlimmarkServer {

namespace {

const char* const kFriendCursorInvalid = "Cursor is invalid.";

// The place of the first edge of the next page, not of the last one already given.
struct FriendCursorKey {
    int state = 0;
    uint64_t position = 0;
};

// An edge in state 1 at position 5 becomes "friends\n1\n5" before the base64 step.
std::string EncodeFriendCursor(const FriendEdge& next) {
    return Base64Encode("friends\n" + std::to_string(next.state) + "\n" + std::to_string(next.position));
}

FriendCursorKey DecodeFriendCursor(const std::string& text) {
    auto bytes = Base64Decode(text);
    if (!bytes) throw ApiError(kInvalidArgument, kFriendCursorInvalid);
    const std::string& b = *bytes;
    const size_t a = b.find('\n');
    // Without a first newline the second search is skipped; npos + 1 would wrap to 0 and search
    // from the start.
    const size_t c = a == std::string::npos ? a : b.find('\n', a + 1);
    if (a == std::string::npos || c == std::string::npos || b.substr(0, a) != "friends")
        throw ApiError(kInvalidArgument, kFriendCursorInvalid);
    auto state = ReadInt64(Json(b.substr(a + 1, c - a - 1)));
    auto position = ReadInt64(Json(b.substr(c + 1)));
    // The range checks come before the casts, so a negative position cannot turn into a huge
    // unsigned one.
    if (!state || !position || *state < 0 || *state > 3 || *position < 0)
        throw ApiError(kInvalidArgument, kFriendCursorInvalid);
    return {static_cast<int>(*state), static_cast<uint64_t>(*position)};
}

// State outranks position: state 0 at position 9 comes before state 1 at position 2. ListFriends
// sorts and searches with this same order, and the search is only right while both use it.
bool FriendEdgeBefore(const FriendEdge& x, const FriendEdge& y) {
    return x.state != y.state ? x.state < y.state : x.position < y.position;
}

}  // namespace

// Writes one direction only, and leaves the other edge and the revision to the caller, who must
// hold the lock.
void Store::PutEdgeLocked(const std::string& owner, const std::string& other, int state) {
    FriendEdge& e = edges_[owner][other];
    // An empty `otherId` marks an edge that operator[] has just made. Only then is a position
    // given, so an invite that becomes a friendship or a block keeps its arrival order within the
    // new state.
    if (e.otherId.empty()) {
        e.otherId = other;
        e.position = ++edgeSeq_;
    }
    e.state = state;
    e.updateTime = clock_();
}

// Decides each id from the pair of edges, the caller's and the other user's. The caller's own id
// is skipped.
std::vector<std::pair<std::string, bool>> Store::AddFriends(const std::string& userId,
                                                             const std::vector<std::string>& ids) {
    std::vector<std::pair<std::string, bool>> notify;
    std::lock_guard lock(mutex_);
    // Handles a repeated id once. Otherwise a blocked user listed twice would be put on the notify
    // list twice.
    std::set<std::string> seen;
    bool changed = false;
    // FriendState cannot be used here, because it locks the mutex this method already holds. The
    // lookups use find, so asking about a user creates no empty entry.
    auto stateOf = [this](const std::string& owner, const std::string& other) -> std::optional<int> {
        auto o = edges_.find(owner);
        if (o == edges_.end()) return std::nullopt;
        auto e = o->second.find(other);
        if (e == o->second.end()) return std::nullopt;
        return e->second.state;
    };
    for (const std::string& id : ids) {
        if (!seen.insert(id).second || id == userId) continue;
        const auto mine = stateOf(userId, id);
        const auto theirs = stateOf(id, userId);
        // Re-adding someone the caller blocked changes nothing, yet that user is still told of an
        // invite: a real server does exactly this.
        if (mine == 3) {
            notify.emplace_back(id, false);
            continue;
        }
        // Accepting needs both halves of the invite. If A invited B, A holds 1 and B holds 2; when
        // B adds A, both become 0 and A is reported with true.
        if (theirs == 1 && mine == 2) {
            PutEdgeLocked(userId, id, 0);
            PutEdgeLocked(id, userId, 0);
            notify.emplace_back(id, true);
            changed = true;
            continue;
        }
        // Already asked, already friends, blocked by the other side, or no such user: nothing.
        if (mine || theirs || !accounts_.count(id)) continue;
        PutEdgeLocked(userId, id, 1);
        PutEdgeLocked(id, userId, 2);
        notify.emplace_back(id, false);
        changed = true;
    }
    // A call that only met blocked users gives notices but changes no data, so the revision stays.
    if (changed) TouchLocked();
    return notify;
}

// Removes the caller's edge whatever its state, so this one call ends a friendship, withdraws or
// declines an invite, and lifts the caller's own block. Accounts are not checked, so an edge to a
// user without one can still be removed.
void Store::DeleteFriends(const std::string& userId, const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    bool changed = false;
    for (const std::string& id : ids) {
        if (auto o = edges_.find(userId); o != edges_.end() && o->second.erase(id)) changed = true;
        // The other side's block stays: only its owner lifts it.
        if (auto o = edges_.find(id); o != edges_.end()) {
            auto e = o->second.find(userId);
            if (e != o->second.end() && e->second.state != 3) {
                o->second.erase(e);
                changed = true;
            }
        }
    }
    if (changed) TouchLocked();
}

// Sets the caller's edge to 3 from any earlier state or from none. Two friends holding 0 and 0 end
// with 3 on the caller's side and no edge on the other. AddFriends from the blocked user then sees
// the 3 and does nothing.
void Store::BlockFriends(const std::string& userId, const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    bool changed = false;
    for (const std::string& id : ids) {
        if (id == userId || !accounts_.count(id)) continue;
        PutEdgeLocked(userId, id, 3);
        changed = true;
        if (auto o = edges_.find(id); o != edges_.end()) {
            auto e = o->second.find(userId);
            // A block the other user holds stays, so two users can block each other independently.
            if (e != o->second.end() && e->second.state != 3) o->second.erase(e);
        }
    }
    if (changed) TouchLocked();
}

FriendPage Store::ListFriends(const std::string& userId, int limit, std::optional<int> state,
                              const std::string& cursor) const {
    std::optional<FriendCursorKey> from;
    if (!cursor.empty()) {
        from = DecodeFriendCursor(cursor);
        // A cursor from an unfiltered list may point into any state, so with a filter it must
        // match that state. Without a filter any valid cursor will do.
        if (state && *state != from->state) throw ApiError(kInvalidArgument, kFriendCursorInvalid);
    }
    // Matching edges are copied under the lock, and sorting and paging then run without it. Edges
    // to users with no account are left out of the list but stay stored.
    std::vector<FriendEdge> all;
    {
        std::lock_guard lock(mutex_);
        if (auto o = edges_.find(userId); o != edges_.end())
            for (const auto& [other, e] : o->second)
                if ((!state || e.state == *state) && accounts_.count(other)) all.push_back(e);
    }
    std::sort(all.begin(), all.end(), FriendEdgeBefore);
    auto it = all.begin();
    if (from) {
        // Only state and position matter to the comparison; the empty id and zero time are
        // fillers.
        const FriendEdge key{"", from->state, 0, from->position};
        // Includes the cursor's edge itself, which the earlier page did not give. If that edge is
        // gone by now, the list goes on with the next one in order.
        it = std::lower_bound(all.begin(), all.end(), key, FriendEdgeBefore);
    }
    FriendPage page;
    for (; it != all.end() && static_cast<int>(page.edges.size()) < limit; ++it) page.edges.push_back(*it);
    // For edges (0,3), (0,8), (1,5) and limit 2, the page holds the first two and the cursor names
    // (1,5).
    if (it != all.end()) page.cursor = EncodeFriendCursor(*it);
    return page;
}

// Answers for the owner's side only. After a block the blocker's edge says 3, while the other
// direction may have no edge at all.
std::optional<int> Store::FriendState(const std::string& owner, const std::string& other) const {
    std::lock_guard lock(mutex_);
    auto o = edges_.find(owner);
    if (o == edges_.end()) return std::nullopt;
    auto e = o->second.find(other);
    if (e == o->second.end()) return std::nullopt;
    return e->second.state;
}

void Store::PutFriendEdge(const std::string& owner, const std::string& other, int state) {
    if (state < 0 || state > 3) throw ApiError(kInvalidArgument, "Invalid state - state must be between 0 and 3.");
    std::lock_guard lock(mutex_);
    PutEdgeLocked(owner, other, state);
    TouchLocked();
}

// Positions are saved with the edges, so list order and cursors already handed out still hold
// after a reload.
void Store::FriendsToJsonLocked(Json& state) const {
    Json& list = state["friends"] = Json::array();
    for (const auto& [owner, byOther] : edges_)
        for (const auto& [other, e] : byOther)
            list.push_back({{"user_id", owner}, {"friend_id", other}, {"state", e.state},
                            {"update_time", e.updateTime}, {"position", e.position}});
}

void Store::FriendsFromJsonLocked(const Json& state) {
    edges_.clear();
    edgeSeq_ = 0;
    for (const Json& j : state.value("friends", Json::array())) {
        FriendEdge e;
        e.otherId = j.at("friend_id");
        e.state = j.at("state");
        // The state comes straight from the file, and one bad value refuses the load.
        if (e.state < 0 || e.state > 3) throw std::runtime_error("a friend edge has an unknown state");
        e.updateTime = j.value("update_time", int64_t{0});
        e.position = j.value("position", uint64_t{0});
        // Kept at the highest position read, so new edges sort after loaded ones: positions 4, 9
        // and 2 leave it at 9, and the next new edge gets 10.
        edgeSeq_ = std::max(edgeSeq_, e.position);
        edges_[j.at("user_id").get<std::string>()][e.otherId] = e;
    }
}

// PutFriendEdge locks for each entry, so this must run without the lock. Entries before a bad one
// stay in place. Accounts need not exist yet; ListFriends shows such an edge once the account
// does.
void Store::FriendsSeed(const Json& seed) {
    for (const Json& j : seed.value("friends", Json::array())) {
        const std::string owner = j.at("user_id"), other = j.at("friend_id");
        if (!IsUuid(owner) || !IsUuid(other) || owner == other)
            throw ApiError(kInvalidArgument, "a friend edge needs two different user ids");
        PutFriendEdge(owner, other, j.at("state").get<int>());
    }
}

}  // namespace GlimmarkServer
