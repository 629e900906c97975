// Groups and their members with a real server's rights: superadmins (0) and admins (1) act on
// others, members (2) and outsiders are refused as if the group did not exist, a join request (3)
// waits for an admin, a ban (4) keeps the user out. An admin acting on a superadmin (or kicking
// another admin), and the last superadmin demoting or kicking itself, is answered as done and
// changes nothing.
#include <algorithm>
#include <set>

#include "platform/device/device.h"
#include "store.h"

namespace GlimmarkServer {

namespace {

// One text for a missing group and for a caller without rights, so the reply does not tell the two
// apart.
const char* const kGroupDenied = "Group not found or permission denied.";
const char* const kGroupCursorInvalid = "Cursor is invalid.";

// Only ASCII letters are folded, without the locale. The bytes of a multi-byte UTF-8 character
// fall outside 'A' to 'Z' and pass through, so "É" and "é" stay different in a name search.
std::string GroupsLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "%" matches any run of bytes, everything else itself (already lower-cased).
bool GroupsNameMatches(const std::string& pattern, const std::string& name) {
    // star is the place of the latest "%" in the pattern and mark the place in the name where its
    // run ends for now. On a mismatch the run grows by one byte and matching resumes after that
    // "%". With "%ab" against "aab", the first "a" matches, "b" fails against the second "a", mark
    // goes from 0 to 1, and "ab" then matches to the end.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        // Tested before the plain comparison, so that a "%" inside the name cannot use up the
        // pattern's wildcard as an ordinary byte.
        if (p < pattern.size() && pattern[p] == '%') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    // The name is used up here. Trailing "%" signs were skipped because they match an empty run,
    // so "ab%" accepts "ab", while "abc" still has a "c" left and fails.
    return p == pattern.size();
}

// A cursor is the Base64 of the listing's tag, a newline and the offset of the next entry, such as
// "groups\n20". The offset counts entries in the list as it is built on the next call; no snapshot
// is kept between pages.
std::string GroupsCursor(const char* tag, size_t offset) {
    return Base64Encode(std::string(tag) + "\n" + std::to_string(offset));
}

// Empty text means the first page. Anything else must decode, start with this listing's own tag
// and end in a whole number of 0 or more.
size_t GroupsReadCursor(const char* tag, const std::string& text) {
    if (text.empty()) return 0;
    auto bytes = Base64Decode(text);
    const std::string prefix = std::string(tag) + "\n";
    // rfind with position 0 is a "starts with" test. The newline belongs to the prefix, so one tag
    // cannot pass for a longer one that begins the same way.
    if (!bytes || bytes->rfind(prefix, 0) != 0) throw ApiError(kInvalidArgument, kGroupCursorInvalid);
    // Wrapped as a JSON string, the digits go through the string branch of ReadInt64, which wants
    // the whole text to be a number: "20" passes, "20x" is refused.
    auto v = ReadInt64(Json(bytes->substr(prefix.size())));
    if (!v || *v < 0) throw ApiError(kInvalidArgument, kGroupCursorInvalid);
    return static_cast<size_t>(*v);
}

// Cuts one page out of a complete, already sorted list. With 5 entries and a limit of 2, the pages
// start at 0, 2 and 4, and the last one comes with an empty cursor, which tells the client to
// stop. An offset past the end gives an empty page and an empty cursor.
template <class T>
std::pair<std::vector<T>, std::string> GroupsPage(std::vector<T> all, const char* tag, int limit,
                                                  const std::string& cursor) {
    const size_t from = GroupsReadCursor(tag, cursor);
    std::vector<T> page;
    for (size_t i = from; i < all.size() && static_cast<int>(page.size()) < limit; ++i) page.push_back(std::move(all[i]));
    // Worked out before the return statement moves page away, since its size can't be relied on
    // after that.
    const size_t next = from + page.size();
    return {std::move(page), next < all.size() ? GroupsCursor(tag, next) : std::string()};
}

// Kick, ban, demote and leave ask this before they take state 0 from someone, so that none of them
// removes a group's last superadmin.
int SuperadminCount(const Group& g) {
    return static_cast<int>(std::count_if(g.members.begin(), g.members.end(),
                                          [](const auto& m) { return m.second.state == 0; }));
}

// Keeps the first of each id, in the order given. Promote and demote move a user one step per
// entry, so without this an id listed twice by a superadmin would go from member to admin to
// superadmin in one request.
std::vector<std::string> UniqueIds(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& id : ids)
        if (seen.insert(id).second) out.push_back(id);
    return out;
}

}  // namespace

// Only states 0 to 2 take up a place that counts against maxCount. Waiting requests and bans are
// entries in members too, so members.size() would be too high.
int Group::EdgeCount() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(),
                                          [](const auto& m) { return m.second.state >= 0 && m.second.state <= 2; }));
}

// Adds the user or changes the state of an existing entry; the caller holds mutex_. The position
// is handed out once, so a promotion or a ban keeps it, while a user who was erased and comes back
// gets a new one. Counting starts at 1, which leaves 0 free to mean "not yet given".
void Store::PutMemberLocked(Group& group, const std::string& userId, int state) {
    GroupMember& m = group.members[userId];
    if (m.position == 0) m.position = ++groupSeq_;
    m.state = state;
    m.updateTime = clock_();
}

// The user becomes the first superadmin even when creatorId names somebody else. A maxCount of 0
// means "not set" and becomes 100; a negative one is refused.
Group Store::CreateGroup(const GroupCreate& c) {
    if (c.name.empty()) throw ApiError(kInvalidArgument, "Group name must be set.");
    if (c.maxCount < 0) throw ApiError(kInvalidArgument, "Group max count must be >= 1 when set.");
    std::lock_guard lock(mutex_);
    if (!accounts_.count(c.userId)) throw ApiError(kNotFound, "User not found.");
    // Names are unique as written: "gr1" and "Gr1" are two groups.
    for (const auto& [id, g] : groups_)
        if (g.name == c.name) throw ApiError(kAlreadyExists, "Group name is in use.");
    Group g;
    g.id = Quillmoor::Platform::NewRandomUuid();
    g.creatorId = c.creatorId.empty() ? c.userId : c.creatorId;
    g.name = c.name;
    g.description = c.description;
    g.avatarUrl = c.avatarUrl;
    // When langTag or metadata is empty, the value a fresh Group starts with is kept.
    if (!c.langTag.empty()) g.langTag = c.langTag;
    if (!c.metadata.empty()) g.metadata = c.metadata;
    g.open = c.open;
    g.maxCount = c.maxCount == 0 ? 100 : c.maxCount;
    g.createTime = g.updateTime = clock_();
    g.position = ++groupSeq_;
    PutMemberLocked(g, c.userId, 0);
    // The group goes in only when it is complete, its superadmin included. It is copied, not
    // moved, because g is also the return value.
    groups_[g.id] = g;
    TouchLocked();
    return g;
}

// Returns a copy, so the caller can go on reading it after the lock is released; changes to it do
// not reach the store.
std::optional<Group> Store::FindGroup(const std::string& groupId) const {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) return std::nullopt;
    return it->second;
}

// An empty name lists everything. Otherwise the pattern must cover the whole name, without regard
// to ASCII case: "gr" does not find "Gr1", "gr%" does. Matches are copied under the lock, so
// sorting and paging can run without it.
std::pair<std::vector<Group>, std::string> Store::ListGroups(const std::string& name, int limit,
                                                             const std::string& cursor) const {
    std::vector<Group> all;
    {
        std::lock_guard lock(mutex_);
        const std::string pattern = GroupsLower(name);
        for (const auto& [id, g] : groups_)
            if (name.empty() || GroupsNameMatches(pattern, GroupsLower(g.name))) all.push_back(g);
    }
    std::sort(all.begin(), all.end(), [](const Group& a, const Group& b) { return a.position < b.position; });
    return GroupsPage(std::move(all), "groups", limit, cursor);
}

// Without a state, bans are left out; they are listed only when state 4 is asked for. Members
// whose account no longer exists are skipped, and an unknown group gives an empty page instead of
// an error.
std::pair<std::vector<std::pair<std::string, int>>, std::string> Store::GroupUsers(
    const std::string& groupId, std::optional<int> state, int limit, const std::string& cursor) const {
    std::vector<std::tuple<int, uint64_t, std::string>> sorted;
    {
        std::lock_guard lock(mutex_);
        auto it = groups_.find(groupId);
        if (it != groups_.end())
            for (const auto& [user, m] : it->second.members)
                if ((state ? m.state == *state : m.state != 4) && accounts_.count(user))
                    sorted.emplace_back(m.state, m.position, user);
    }
    // Tuples compare from left to right: state first, then position. A superadmin at position 9
    // therefore comes before an admin at position 3, and users of equal state stand in the order
    // they got their positions.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<std::string, int>> all;
    for (auto& [s, pos, user] : sorted) all.emplace_back(user, s);
    return GroupsPage(std::move(all), "group_users", limit, cursor);
}

// The same state filter as in GroupUsers, seen from the user's side: each group comes with this
// user's state in it, and within a state the group's position decides, not the member's.
std::pair<std::vector<std::pair<Group, int>>, std::string> Store::UserGroups(
    const std::string& userId, std::optional<int> state, int limit, const std::string& cursor) const {
    std::vector<std::tuple<int, uint64_t, const Group*>> sorted;
    std::vector<std::pair<Group, int>> all;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, g] : groups_) {
            auto m = g.members.find(userId);
            if (m == g.members.end()) continue;
            if (state ? m->second.state != *state : m->second.state == 4) continue;
            sorted.emplace_back(m->second.state, g.position, &g);
        }
        // The tuples hold pointers into groups_, so the groups have to be copied out before the
        // lock is released.
        std::sort(sorted.begin(), sorted.end());
        for (auto& [s, pos, g] : sorted) all.emplace_back(*g, s);
    }
    return GroupsPage(std::move(all), "user_groups", limit, cursor);
}

GroupJoin Store::JoinGroup(const std::string& groupId, const std::string& userId) {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) throw ApiError(kNotFound, "Group not found.");
    Group& g = it->second;
    // A member, a waiting request or a ban: answered as done, nothing changes.
    if (g.members.count(userId)) return GroupJoin::Unchanged;
    // Checked for closed groups as well, so a full group takes no requests either. A waiting
    // request holds no place, which is why AddGroupUsers checks again when it accepts one.
    if (g.EdgeCount() >= g.maxCount) throw ApiError(kInvalidArgument, "Group is full.");
    PutMemberLocked(g, userId, g.open ? 2 : 3);
    TouchLocked();
    return g.open ? GroupJoin::Joined : GroupJoin::Requested;
}

// The common gate of add, kick, ban, promote and demote. No caller means the server itself acts,
// with the rights of a superadmin (0); otherwise callerState comes back as 0 or 1. The result
// refers to the entry in groups_, so it may be used only while the caller's lock on mutex_ lasts.
Group& Store::GroupForActionLocked(const std::string& groupId, const std::optional<std::string>& caller,
                                   int* callerState) {
    auto it = groups_.find(groupId);
    if (it == groups_.end()) throw ApiError(kNotFound, kGroupDenied);
    *callerState = 0;
    if (caller) {
        auto m = it->second.members.find(*caller);
        if (m == it->second.members.end() || m->second.state > 1) throw ApiError(kNotFound, kGroupDenied);
        *callerState = m->second.state;
    }
    return it->second;
}

// Adds users as plain members at once, also in a closed group, and turns waiting requests into
// memberships. Ids without an account are passed over, and the result names only those who were
// really added.
std::vector<GroupChange> Store::AddGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                              const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    int mine = 0;
    Group& g = GroupForActionLocked(groupId, caller, &mine);
    std::vector<GroupChange> out;
    for (const std::string& id : UniqueIds(ids)) {
        if (!accounts_.count(id)) continue;
        auto m = g.members.find(id);
        // Members stay as they are, and a ban is lifted only by its own kind of request.
        if (m != g.members.end() && m->second.state != 3) continue;
        if (g.EdgeCount() >= g.maxCount) throw ApiError(kInvalidArgument, "Group is full.");
        PutMemberLocked(g, id, 2);
        out.push_back({id, 4, false});
    }
    if (!out.empty()) TouchLocked();
    return out;
}

// Erases the entry, so a kicked user may join or ask again. A banned user is skipped, because
// erasing that entry would lift the ban.
std::vector<GroupChange> Store::KickGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                               const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    int mine = 0;
    Group& g = GroupForActionLocked(groupId, caller, &mine);
    std::vector<GroupChange> out;
    for (const std::string& id : UniqueIds(ids)) {
        auto m = g.members.find(id);
        if (m == g.members.end() || m->second.state == 4) continue;
        // Copied because m is no longer valid after the erase, while the reported change still
        // depends on the old state.
        const int state = m->second.state;
        // An admin removes members and requests only; answered as done all the same.
        if (mine == 1 && state <= 1) continue;
        // Counted afresh for every id. If both of a group's two superadmins are listed, the first
        // is removed, the count drops to 1 and the second stays.
        if (state == 0 && SuperadminCount(g) <= 1) continue;
        g.members.erase(m);
        // A refused request was never in the channel.
        out.push_back({id, state == 3 ? 0 : 6, state != 3});
    }
    if (!out.empty()) TouchLocked();
    return out;
}

// Keeps the entry and sets it to 4 instead of erasing it. That entry is what makes a later
// JoinGroup answer Unchanged and AddGroupUsers pass the user over.
std::vector<GroupChange> Store::BanGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                              const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    int mine = 0;
    Group& g = GroupForActionLocked(groupId, caller, &mine);
    std::vector<GroupChange> out;
    for (const std::string& id : UniqueIds(ids)) {
        if (!accounts_.count(id)) continue;
        auto m = g.members.find(id);
        // -1 stands for "no entry", so the checks below need not look at the iterator again.
        const int state = m == g.members.end() ? -1 : m->second.state;
        // A user with no place in the group (not even a request) is left alone, as a real server does.
        if (state < 0 || state == 4) continue;
        if (mine == 1 && state <= 1) continue;
        if (state == 0 && SuperadminCount(g) <= 1) continue;
        PutMemberLocked(g, id, 4);
        // Someone who was only waiting to join is banned too, but had no membership to lose, so
        // the change is reported with 0 and false.
        const bool wasMember = state <= 2;
        out.push_back({id, wasMember ? 8 : 0, wasMember});
    }
    if (!out.empty()) TouchLocked();
    return out;
}

// Moves each user up one step at most. Requests and bans match neither branch, so promoting cannot
// be used to accept a request or lift a ban.
std::vector<GroupChange> Store::PromoteGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                                  const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    int mine = 0;
    Group& g = GroupForActionLocked(groupId, caller, &mine);
    std::vector<GroupChange> out;
    for (const std::string& id : UniqueIds(ids)) {
        auto m = g.members.find(id);
        if (m == g.members.end()) continue;
        // A member becomes an admin; an admin becomes a superadmin, by a superadmin only.
        if (m->second.state == 2) PutMemberLocked(g, id, 1);
        else if (m->second.state == 1 && mine == 0) PutMemberLocked(g, id, 0);
        else continue;
        out.push_back({id, 7, false});
    }
    if (!out.empty()) TouchLocked();
    return out;
}

// The reverse of promoting, one step down. An admin may turn another admin, or itself, into a
// member; only a superadmin, or the server, can lower a superadmin. Plain members stay as they
// are, since demoting does not remove anyone.
std::vector<GroupChange> Store::DemoteGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                                 const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    int mine = 0;
    Group& g = GroupForActionLocked(groupId, caller, &mine);
    std::vector<GroupChange> out;
    for (const std::string& id : UniqueIds(ids)) {
        auto m = g.members.find(id);
        if (m == g.members.end()) continue;
        if (m->second.state == 1) PutMemberLocked(g, id, 2);
        else if (m->second.state == 0 && mine == 0 && SuperadminCount(g) > 1) PutMemberLocked(g, id, 1);
        else continue;
        out.push_back({id, 9, false});
    }
    if (!out.empty()) TouchLocked();
    return out;
}

// An unknown group, a user without an entry and a banned user all get an empty answer and change
// nothing, so leaving does not clear a ban. Unlike a kick, which quietly skips the last
// superadmin, leaving as one is an error.
std::vector<GroupChange> Store::LeaveGroup(const std::string& groupId, const std::string& userId) {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) return {};
    Group& g = it->second;
    auto m = g.members.find(userId);
    if (m == g.members.end() || m->second.state == 4) return {};
    const int state = m->second.state;
    if (state == 0 && SuperadminCount(g) <= 1)
        throw ApiError(kInvalidArgument, "Cannot leave group when you are the last superadmin.");
    g.members.erase(m);
    TouchLocked();
    // Withdrawing a request has changed the store, hence the TouchLocked above, but no member has
    // left, so there is no change to report.
    if (state == 3) return {};
    return {{userId, 5, true}};
}

// Needs a superadmin, or no caller for the server itself; an admin is not enough. It does its own
// check because GroupForActionLocked would let admins through and answers with another code and
// text.
void Store::DeleteGroup(const std::string& groupId, const std::optional<std::string>& caller) {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    const char* denied = "Group not found or you're not allowed to delete.";
    if (it == groups_.end()) throw ApiError(kInvalidArgument, denied);
    if (caller) {
        auto m = it->second.members.find(*caller);
        if (m == it->second.members.end() || m->second.state != 0) throw ApiError(kInvalidArgument, denied);
    }
    // Members, requests and bans live inside the Group, so they go with it.
    groups_.erase(it);
    TouchLocked();
}

// Gives the raw state, so a value alone does not mean membership: 3 is a waiting request and 4 a
// ban. An unknown group and a user without an entry look the same.
std::optional<int> Store::GroupState(const std::string& groupId, const std::string& userId) const {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) return std::nullopt;
    auto m = it->second.members.find(userId);
    if (m == it->second.members.end()) return std::nullopt;
    return m->second.state;
}

// The flag is read when somebody joins. Opening a group leaves the requests already waiting at
// state 3.
void Store::SetGroupOpen(const std::string& groupId, bool open) {
    std::lock_guard lock(mutex_);
    auto it = groups_.find(groupId);
    if (it == groups_.end()) throw ApiError(kNotFound, "Group not found.");
    it->second.open = open;
    it->second.updateTime = clock_();
    TouchLocked();
}

// Stores a ready-made group, replacing all of an existing one with the same id. That group may
// keep its own name; a name held by another id is refused.
void Store::PutGroup(Group group) {
    if (!IsUuid(group.id)) throw ApiError(kInvalidArgument, "a group needs a UUID id");
    if (group.name.empty()) throw ApiError(kInvalidArgument, "Group name must be set.");
    std::lock_guard lock(mutex_);
    for (const auto& [id, g] : groups_)
        if (g.name == group.name && id != group.id) throw ApiError(kAlreadyExists, "Group name is in use.");
    if (group.createTime == 0) group.createTime = group.updateTime = clock_();
    if (group.maxCount <= 0) group.maxCount = 100;
    // A replaced group gets a new number too and so moves to the end of ListGroups.
    group.position = ++groupSeq_;
    for (auto& [user, m] : group.members) {
        // Thrown before groups_ is written, so a refused group leaves the stored ones as they
        // were; only some numbers of groupSeq_ are used up.
        if (m.state < 0 || m.state > 4) throw ApiError(kInvalidArgument, "a group member has an unknown state");
        if (m.position == 0) m.position = ++groupSeq_;
        if (m.updateTime == 0) m.updateTime = group.createTime;
    }
    // Takes the first superadmin in the order of members. The second empty() test keeps later ones
    // from replacing it, and without any superadmin the field stays empty.
    if (group.creatorId.empty())
        for (const auto& [user, m] : group.members)
            if (m.state == 0 && group.creatorId.empty()) group.creatorId = user;
    groups_[group.id] = std::move(group);
    TouchLocked();
}

// Writes what GroupsFromJsonLocked reads back, with the caller holding mutex_. Positions are saved
// along with the rest, so listings keep their order after a reload.
void Store::GroupsToJsonLocked(Json& state) const {
    Json& list = state["groups"] = Json::array();
    for (const auto& [id, g] : groups_) {
        Json members = Json::array();
        for (const auto& [user, m] : g.members)
            members.push_back({{"user_id", user}, {"state", m.state}, {"position", m.position},
                               {"update_time", m.updateTime}});
        list.push_back({{"id", g.id}, {"creator_id", g.creatorId}, {"name", g.name}, {"description", g.description},
                        {"avatar_url", g.avatarUrl}, {"lang_tag", g.langTag}, {"metadata", g.metadata},
                        {"open", g.open}, {"max_count", g.maxCount}, {"create_time", g.createTime},
                        {"update_time", g.updateTime}, {"position", g.position}, {"members", members}});
    }
}

// Replaces all groups with the saved ones. The id, the name and each member's user_id and state
// must be present, or at() throws; the other fields fall back to defaults.
void Store::GroupsFromJsonLocked(const Json& state) {
    groups_.clear();
    groupSeq_ = 0;
    for (const Json& j : state.value("groups", Json::array())) {
        Group g;
        g.id = j.at("id");
        g.creatorId = j.value("creator_id", "");
        g.name = j.at("name");
        g.description = j.value("description", "");
        g.avatarUrl = j.value("avatar_url", "");
        g.langTag = j.value("lang_tag", "en");
        g.metadata = j.value("metadata", "{}");
        g.open = j.value("open", false);
        g.maxCount = j.value("max_count", 100);
        g.createTime = j.value("create_time", int64_t{0});
        g.updateTime = j.value("update_time", int64_t{0});
        g.position = j.value("position", uint64_t{0});
        groupSeq_ = std::max(groupSeq_, g.position);
        for (const Json& mj : j.value("members", Json::array())) {
            GroupMember m;
            m.state = mj.at("state");
            if (m.state < 0 || m.state > 4) throw std::runtime_error("a group member has an unknown state");
            m.position = mj.value("position", uint64_t{0});
            m.updateTime = mj.value("update_time", int64_t{0});
            // Ends up as the highest position of any group or member, so that new ones sort after
            // them. A group at 7 with members at 8 and 12 leaves 12, and the next position is 13.
            groupSeq_ = std::max(groupSeq_, m.position);
            g.members[mj.at("user_id").get<std::string>()] = m;
        }
        groups_[g.id] = std::move(g);
    }
}

// Reads hand-written groups with looser defaults than a saved state: open unless told otherwise,
// members at state 2. Each goes through PutGroup, which checks it, fills in positions and times
// and takes mutex_ itself, so no lock is held here.
void Store::GroupsSeed(const Json& seed) {
    for (const Json& j : seed.value("groups", Json::array())) {
        Group g;
        g.id = j.at("id");
        g.name = j.at("name");
        g.description = j.value("description", "");
        g.open = j.value("open", true);
        g.maxCount = j.value("max_count", 100);
        for (const Json& mj : j.value("members", Json::array())) {
            const std::string user = mj.at("user_id");
            if (!IsUuid(user)) throw ApiError(kInvalidArgument, "a group member needs a user id");
            g.members[user].state = mj.value("state", 2);
        }
        PutGroup(std::move(g));
    }
}

}  // namespace GlimmarkServer
