// The server's state: accounts, storage objects, leaderboards and revoked tokens, under one lock.
//   accounts, storage, leaderboards, tokens and counts
//   persistence - the whole state as one JSON document, the state file and the seed file

#include "store.h"

#include <algorithm>
#include <random>

#include "platform/device/device.h"

namespace GlimmarkServer {

// ---- helpers ----

namespace {

// Gives the spelling that ToJson writes to the state file. ParseOperator must accept each of these
// words, or a board reloaded by LoadJson would fall back to Best.
const char* OperatorName(Operator op) {
    switch (op) {
        case Operator::Best: return "best";
        case Operator::Set: return "set";
        case Operator::Increment: return "incr";
        case Operator::Decrement: return "decr";
    }
    return "best";
}

// A cursor is the position's JSON text in Base64. ListObjects stores a [key, owner] pair in it,
// the record lists store a plain offset.
std::string EncodeCursor(const Json& position) { return Base64Encode(position.dump(), true, false); }

// Base64 that does not decode and text that is not JSON end in the same error. The shape of the
// value is not checked here, so each caller tests it for its own kind of position before use.
Json DecodeCursor(const std::string& cursor) {
    auto text = Base64Decode(cursor);
    std::optional<Json> value = text ? ParseJson(*text) : std::nullopt;
    if (!value) throw ApiError(kInvalidArgument, "Malformed cursor was used.");
    return *value;
}

// No caller means the server itself, which sees everything. For a client, 2 is readable by
// everyone, 1 by the owner alone, and 0 by no client, not even the owner.
bool Visible(const StorageObject& o, const std::optional<std::string>& caller) {
    if (!caller) return true;
    return o.permissionRead == 2 || (o.permissionRead == 1 && o.userId == *caller);
}

}  // namespace

// Accepts the numeric enum or a word in any letter case. Everything else, including 0, gives
// nullopt, which lets callers pick their own default with value_or.
std::optional<Operator> ParseOperator(const Json& v) {
    if (v.is_number_integer()) {
        // The API's enum: 0 no override, 1 best, 2 set, 3 increment, 4 decrement.
        switch (v.get<int>()) {
            case 1: return Operator::Best;
            case 2: return Operator::Set;
            case 3: return Operator::Increment;
            case 4: return Operator::Decrement;
            default: return std::nullopt;
        }
    }
    if (!v.is_string()) return std::nullopt;
    std::string s = v.get<std::string>();
    std::transform(s.begin(), s.end(), s.begin(), ::tolower);
    if (s == "best") return Operator::Best;
    if (s == "set") return Operator::Set;
    if (s == "incr" || s == "increment") return Operator::Increment;
    if (s == "decr" || s == "decrement") return Operator::Decrement;
    return std::nullopt;
}

// Unlike ParseOperator this takes strings only and compares them as written, so "DESC" gives
// nullopt.
std::optional<SortOrder> ParseSortOrder(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    std::string s = v.get<std::string>();
    if (s == "asc" || s == "ascending") return SortOrder::Ascending;
    if (s == "desc" || s == "descending") return SortOrder::Descending;
    return std::nullopt;
}

void CheckUsername(const std::string& name) {
    if (name.empty() || name.size() > 128) throw ApiError(kInvalidArgument, "Username invalid, must be 1-128 bytes.");
    // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
    // otherwise be negative, compare below 0x20 and be taken for control characters.
    bool control = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control || !IsValidUtf8(name))
        throw ApiError(kInvalidArgument, "Username invalid, no spaces or control characters allowed.");
}

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per character:
// "é" is the two bytes C3 A9, and only C3 is counted. The result means something only for valid
// UTF-8, which CheckAccountField tests separately.
size_t CodePoints(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A real server keeps these in columns of a fixed width (in characters) that hold no NUL; a value
// that does not fit fails the update as its database fails it.
void CheckAccountField(const std::optional<std::string>& value, size_t maxChars) {
    // An absent value means the field is not being updated, so there is nothing to check.
    if (!value) return;
    if (CodePoints(*value) > maxChars || value->find('\0') != std::string::npos || !IsValidUtf8(*value))
        throw ApiError(kInternal, "Error while trying to update account.");
}

}  // namespace

Store::Store(Clock clock) : clock_(std::move(clock)) {}

// ---- accounts ----

std::string Store::NewUsernameLocked() const {
    // One generator per thread, seeded on first use, so threads never share its state.
    static thread_local std::mt19937 rng{std::random_device{}()};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Draws ten letters until the name is free. The caller must hold mutex_ and keep it until the
    // name is entered in usernames_, or another thread could take the same name in between.
    for (;;) {
        std::string name;
        for (int i = 0; i < 10; ++i) name += letters[rng() % 52];
        if (!usernames_.count(name)) return name;
    }
}

// Logs a device in, or registers a new account for it when create is set. For a known device the
// stored account is returned unchanged, and a username passed along is checked for form but not
// applied.
Account Store::AuthenticateDevice(const std::string& deviceId, bool create, const std::string& username,
                                  bool* created) {
    if (!username.empty()) CheckUsername(username);
    // A unique_lock rather than a lock_guard, because the lock has to be released before the end
    // of the function.
    std::unique_lock lock(mutex_);
    *created = false;
    if (auto it = deviceOwners_.find(deviceId); it != deviceOwners_.end()) return accounts_.at(it->second);
    if (!create) throw ApiError(kNotFound, "User account not found.");
    std::string name = username.empty() ? NewUsernameLocked() : username;
    // Tested before anything is stored, so a name clash leaves no half-made account behind.
    if (usernames_.count(name)) throw ApiError(kAlreadyExists, "Username is already in use.");
    Account a;
    a.id = Quillmoor::Platform::NewRandomUuid();
    a.username = name;
    a.devices.push_back(deviceId);
    a.createTime = a.updateTime = clock_();
    // The account and its two indexes, by device and by name, change together under the lock.
    // Lookups use accounts_.at on the ids found in the indexes and rely on every id being present.
    accounts_[a.id] = a;
    deviceOwners_[deviceId] = a.id;
    usernames_[name] = a.id;
    *created = true;
    TouchLocked();
    // Copied while the lock is still held, since ApplySeed may replace the list from another
    // thread.
    std::vector<StorageWrite> writes = newAccountStorage_;
    // WriteObjects takes mutex_ itself, so it must be free by then. From here on only the local
    // copies a and writes are used.
    lock.unlock();
    // The templates carry no owner. Without this step WriteObjects would file them under the
    // system user instead of the new account.
    for (auto& w : writes) w.userId = a.id;
    if (!writes.empty()) WriteObjects(std::nullopt, writes);
    return a;
}

// Creates or updates an account under a given id. An empty deviceId adds no device. An empty
// username keeps the current name, or draws a random one if the account has none yet. It does not
// write the new-account storage that AuthenticateDevice adds.
Account Store::PutAccount(const std::string& deviceId, const std::string& userId, const std::string& username) {
    std::lock_guard lock(mutex_);
    if (auto it = deviceOwners_.find(deviceId); it != deviceOwners_.end() && it->second != userId)
        throw ApiError(kAlreadyExists, "Device ID already in use.");
    // Inserts a blank account when the id is unknown. The empty id field is what tells a new entry
    // from an existing one in the next test.
    Account& a = accounts_[userId];
    if (a.id.empty()) {
        a.id = userId;
        a.createTime = a.updateTime = clock_();
    }
    std::string name = username.empty() ? (a.username.empty() ? NewUsernameLocked() : a.username) : username;
    // Finding the name under the same userId is no clash, so applying the same seed again passes.
    if (auto it = usernames_.find(name); it != usernames_.end() && it->second != userId)
        throw ApiError(kAlreadyExists, "Username is already in use.");
    // The old name leaves the index before the new one enters, so it becomes free for others. When
    // both are the same, the entry is simply put back.
    usernames_.erase(a.username);
    a.username = name;
    usernames_[name] = userId;
    // The search keeps a repeated call from listing the same device twice.
    if (!deviceId.empty() && std::find(a.devices.begin(), a.devices.end(), deviceId) == a.devices.end()) {
        a.devices.push_back(deviceId);
        deviceOwners_[deviceId] = userId;
    }
    TouchLocked();
    return a;
}

// Returns a copy, because a reference into accounts_ would be used after the lock is gone.
std::optional<Account> Store::FindAccount(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(userId);
    if (it == accounts_.end()) return std::nullopt;
    return it->second;
}

bool Store::HasAccount(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    return accounts_.count(userId) > 0;
}

std::optional<Account> Store::FindAccountByUsername(const std::string& username) const {
    std::lock_guard lock(mutex_);
    auto it = usernames_.find(username);
    if (it == usernames_.end()) return std::nullopt;
    return accounts_.at(it->second);
}

// Applies the fields that are set and leaves the others alone. Every check, including the one for
// a taken name, comes before the first assignment, so a refused update changes nothing.
void Store::UpdateAccount(const std::string& userId, const AccountUpdate& u) {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(userId);
    if (it == accounts_.end()) throw ApiError(kNotFound, "User account not found.");
    Account& a = it->second;
    if (u.username) CheckUsername(*u.username);
    CheckAccountField(u.displayName, 255);
    CheckAccountField(u.avatarUrl, 512);
    CheckAccountField(u.langTag, 18);
    CheckAccountField(u.location, 255);
    CheckAccountField(u.timezone, 255);
    if (u.username) {
        const std::string& name = *u.username;
        if (auto owner = usernames_.find(name); owner != usernames_.end() && owner->second != userId)
            throw ApiError(kAlreadyExists, "Username is already in use.");
        usernames_.erase(a.username);
        a.username = name;
        usernames_[name] = userId;
    }
    if (u.displayName) a.displayName = *u.displayName;
    if (u.avatarUrl) a.avatarUrl = *u.avatarUrl;
    if (u.langTag) a.langTag = *u.langTag;
    if (u.location) a.location = *u.location;
    if (u.timezone) a.timezone = *u.timezone;
    if (u.metadata) a.metadata = *u.metadata;
    a.updateTime = clock_();
    TouchLocked();
}

// Adds each amount of the changeset to the wallet and returns the new wallet first, then the
// previous one. An empty changeset changes no amounts, which ApplySeed uses to read a wallet.
std::pair<Json, Json> Store::UpdateWallet(const std::string& userId, const Json& changeset) {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(userId);
    if (it == accounts_.end()) throw ApiError(kNotFound, "User account not found.");
    Account& a = it->second;
    // The wallet is kept as JSON text. Text that does not parse, or that holds something other
    // than an object, counts as an empty wallet.
    Json previous = ParseJson(a.wallet).value_or(Json::object());
    if (!previous.is_object()) previous = Json::object();
    if (!changeset.is_object()) throw ApiError(kInvalidArgument, "Wallet changeset must be an object.");
    // The work is done on a copy, so an amount refused halfway through the loop leaves the stored
    // wallet as it was.
    Json updated = previous;
    for (auto c = changeset.begin(); c != changeset.end(); ++c) {
        if (!c->is_number_integer()) throw ApiError(kInvalidArgument, "Wallet changeset values must be integers.");
        // The conditional yields a temporary Json, a copy of the old value, and the reference
        // keeps it alive. It therefore stays valid when updated is written below.
        const Json& old = updated.contains(c.key()) ? updated[c.key()] : Json(0);
        const int64_t base = old.is_number_integer() ? old.get<int64_t>() : 0;
        const int64_t next = base + c->get<int64_t>();
        // With 30 stored, a change of -30 gives 0 and passes, while -31 gives -1 and refuses the
        // whole changeset.
        if (next < 0) throw ApiError(kInvalidArgument, "Wallet update rejected: negative value.");
        updated[c.key()] = next;
    }
    a.wallet = updated.dump();
    a.updateTime = clock_();
    TouchLocked();
    return {updated, previous};
}

// ---- storage ----

std::vector<StorageAck> Store::WriteObjects(const std::optional<std::string>& caller,
                                            const std::vector<StorageWrite>& writes) {
    std::lock_guard lock(mutex_);
    // Check everything first: a batch is written whole or not at all.
    std::vector<StorageObject> ready;
    // Each write is checked against the state before the batch, not against earlier writes in it.
    // If two writes name the same object, both are checked against the stored one and the later
    // one stays.
    for (const StorageWrite& w : writes) {
        if (w.collection.empty() || w.key.empty() || w.collection.size() > 128 || w.key.size() > 128)
            throw ApiError(kInvalidArgument, "Invalid collection or key value supplied. They must be set and 1-128 bytes.");
        if (!w.value.is_object()) throw ApiError(kInvalidArgument, "Value must be a JSON object.");
        if (w.permissionRead < 0 || w.permissionRead > 2)
            throw ApiError(kInvalidArgument, "Invalid read permission supplied. It must be either 0, 1 or 2.");
        if (w.permissionWrite < 0 || w.permissionWrite > 1)
            throw ApiError(kInvalidArgument, "Invalid write permission supplied. It must be either 0 or 1.");
        // Objects without an owner belong to the system user. ReadObjects and DeleteObjects make
        // the same substitution, so such an object is found again with an empty user id.
        std::string owner = w.userId.empty() ? kSystemUserId : w.userId;
        auto it = objects_.find({w.collection, w.key, owner});
        if (it != objects_.end() && caller && it->second.permissionWrite == 0)
            throw ApiError(kInvalidArgument, "Storage write rejected - permission denied.");
        // An empty version counts as no condition. "*" asks that the object does not exist yet.
        // Any other text must equal the stored version, so a writer holding an outdated version is
        // refused.
        if (w.version && !w.version->empty()) {
            bool ok = *w.version == "*" ? it == objects_.end()
                                        : it != objects_.end() && it->second.version == *w.version;
            if (!ok) throw ApiError(kInvalidArgument, "Storage write rejected - version check failed.");
        }
        StorageObject o;
        o.collection = w.collection;
        o.key = w.key;
        o.userId = owner;
        o.value = NormalJson(w.value);
        // The version is a hash of the normalised text, so it depends on the content alone:
        // writing the same value again gives the same version.
        o.version = Md5Hex(o.value);
        o.permissionRead = w.permissionRead;
        o.permissionWrite = w.permissionWrite;
        o.updateTime = clock_();
        // Overwriting keeps the original creation time. A new object gets the same time in both
        // fields.
        o.createTime = it != objects_.end() ? it->second.createTime : o.updateTime;
        ready.push_back(std::move(o));
    }
    std::vector<StorageAck> acks;
    for (StorageObject& o : ready) {
        // The ack is copied out first, because the next line moves the object's strings away.
        acks.push_back({o.collection, o.key, o.version, o.userId});
        objects_[{o.collection, o.key, o.userId}] = std::move(o);
    }
    TouchLocked();
    return acks;
}

// Objects that are missing or not visible to the caller are left out without an error, so the
// result can be shorter than ids. Callers must match results by collection, key and owner, not by
// position.
std::vector<StorageObject> Store::ReadObjects(const std::optional<std::string>& caller,
                                              const std::vector<StorageId>& ids) const {
    std::lock_guard lock(mutex_);
    std::vector<StorageObject> out;
    for (const StorageId& id : ids) {
        if (id.collection.empty() || id.key.empty())
            throw ApiError(kInvalidArgument, "Invalid collection or key value supplied. They must be set.");
        auto it = objects_.find({id.collection, id.key, id.userId.empty() ? kSystemUserId : id.userId});
        if (it != objects_.end() && Visible(it->second, caller)) out.push_back(it->second);
    }
    return out;
}

void Store::DeleteObjects(const std::optional<std::string>& caller, const std::vector<StorageId>& ids) {
    std::lock_guard lock(mutex_);
    // Keys are collected first and erased after the loop, so one refused id leaves the whole batch
    // in place. An id given twice is harmless, since erasing an absent key does nothing.
    std::vector<ObjectKey> doomed;
    for (const StorageId& id : ids) {
        if (id.collection.empty() || id.key.empty())
            throw ApiError(kInvalidArgument, "Invalid collection or key value supplied. They must be set.");
        // A client can delete its own objects and no others: its id replaces whatever owner the
        // request names. Without a caller the named owner counts, or the system user if none is
        // named.
        std::string owner = caller ? *caller : (id.userId.empty() ? kSystemUserId : id.userId);
        auto it = objects_.find({id.collection, id.key, owner});
        // Deleting something that does not exist succeeds, unless a version was given, because
        // that version cannot match.
        if (it == objects_.end()) {
            if (!id.version.empty()) throw ApiError(kInvalidArgument, "Storage delete rejected - version check failed.");
            continue;
        }
        if (caller && it->second.permissionWrite == 0)
            throw ApiError(kInvalidArgument, "Storage delete rejected - permission denied.");
        if (!id.version.empty() && id.version != it->second.version)
            throw ApiError(kInvalidArgument, "Storage delete rejected - version check failed.");
        doomed.push_back(it->first);
    }
    for (const auto& k : doomed) objects_.erase(k);
    TouchLocked();
}

StoragePage Store::ListObjects(const std::optional<std::string>& caller, const std::string& owner,
                               const std::string& collection, int limit, const std::string& cursor) const {
    if (limit < 1 || limit > 100) throw ApiError(kInvalidArgument, "Invalid limit - limit must be between 1 and 100.");
    // The cursor is decoded and checked before the lock is taken, as this needs no shared state.
    std::string afterKey, afterUser;
    bool hasAfter = false;
    if (!cursor.empty()) {
        Json c = DecodeCursor(cursor);
        if (!c.is_array() || c.size() != 2 || !c[0].is_string() || !c[1].is_string())
            throw ApiError(kInvalidArgument, "Malformed cursor was used.");
        afterKey = c[0].get<std::string>();
        afterUser = c[1].get<std::string>();
        hasAfter = true;
    }
    std::lock_guard lock(mutex_);
    // Listed by key, then owner: one collection, stable across pages. The map holds a collection's
    // objects in that order already, and a cursor's page starts right after the object it names.
    StoragePage page;
    // upper_bound skips the object named by the cursor, which was the last one on the previous
    // page. It need not exist any more: the scan then starts at the next larger key.
    auto it = hasAfter ? objects_.upper_bound({collection, afterKey, afterUser}) : objects_.lower_bound({collection, "", ""});
    for (; it != objects_.end(); ++it) {
        const StorageObject& o = it->second;
        if (o.collection != collection) break;
        // Without a caller, an empty owner lists everyone's objects. A client that names no owner
        // sees public objects only, its own included. A client that names an owner sees what
        // Visible allows of that owner's objects.
        bool shown;
        if (!caller) shown = owner.empty() || o.userId == owner;
        else if (owner.empty()) shown = o.permissionRead == 2;
        else shown = o.userId == owner && Visible(o, caller);
        if (!shown) continue;
        // The limit is tested when a further visible object turns up, so a cursor is set only if
        // there is more to show. With limit 2 and three visible objects, the third one triggers a
        // cursor naming the second. With exactly two, the cursor stays empty.
        if (static_cast<int>(page.objects.size()) == limit) {
            const StorageObject& last = page.objects.back();
            page.cursor = EncodeCursor(Json::array({last.key, last.userId}));
            break;
        }
        page.objects.push_back(o);
    }
    return page;
}

// ---- leaderboards ----

bool Store::CreateLeaderboard(const Leaderboard& board) {
    if (board.id.empty()) throw ApiError(kInvalidArgument, "Invalid leaderboard ID.");
    std::lock_guard lock(mutex_);
    if (boards_.count(board.id)) return false;
    Leaderboard b = board;
    // A creation time of 0 means not set.
    if (!b.createTime) b.createTime = clock_();
    boards_[b.id] = b;
    TouchLocked();
    return true;
}

std::optional<Leaderboard> Store::FindLeaderboard(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = boards_.find(id);
    if (it == boards_.end()) return std::nullopt;
    return it->second;
}

// Builds the ranking anew on each call, and ranks are not stored. The caller must hold mutex_ and
// have checked that the board exists, since at() throws otherwise. A board without records gives
// an empty list.
std::vector<LeaderboardRecord> Store::RankedLocked(const std::string& boardId) const {
    const Leaderboard& board = boards_.at(boardId);
    std::vector<LeaderboardRecord> out;
    if (auto it = records_.find(boardId); it != records_.end())
        for (const auto& [owner, r] : it->second) out.push_back(r);
    bool asc = board.sortOrder == SortOrder::Ascending;
    // Score decides, then subscore, both in the board's direction, then the older update time.
    // Records equal in all three keep the order in which the map lists them, so repeated calls
    // rank them alike.
    std::stable_sort(out.begin(), out.end(), [asc](const LeaderboardRecord& a, const LeaderboardRecord& b) {
        if (a.score != b.score) return asc ? a.score < b.score : a.score > b.score;
        if (a.subscore != b.subscore) return asc ? a.subscore < b.subscore : a.subscore > b.subscore;
        return a.updateTime < b.updateTime;  // the earlier score keeps the better rank
    });
    // Ranks start at 1 and are never shared: two equal scores at the top get 1 and 2.
    for (size_t i = 0; i < out.size(); ++i) out[i].rank = static_cast<int64_t>(i + 1);
    return out;
}

// Submits one score and returns the owner's record with its current rank. Clients are refused on
// authoritative boards, while the server passes fromClient as false.
LeaderboardRecord Store::WriteRecord(const std::string& boardId, const std::string& ownerId,
                                     const std::string& username, const ScoreWrite& w, bool fromClient) {
    std::lock_guard lock(mutex_);
    auto bit = boards_.find(boardId);
    if (bit == boards_.end()) throw ApiError(kNotFound, "Leaderboard not found.");
    const Leaderboard& board = bit->second;
    if (fromClient && board.authoritative)
        throw ApiError(kPermissionDenied, "Leaderboard only allows authoritative score submissions.");
    // Checked before records_ is touched, so the second parse below can be dereferenced without a
    // test.
    if (w.metadata) {
        auto meta = ParseJson(*w.metadata);
        if (!meta || !meta->is_object()) throw ApiError(kInvalidArgument, "Metadata value must be JSON, if provided.");
    }
    auto& byOwner = records_[boardId];
    auto it = byOwner.find(ownerId);
    int64_t now = clock_();
    // An operator sent with the score overrides the board's own for this write only.
    Operator op = w.op.value_or(board.op);
    if (it == byOwner.end()) {
        LeaderboardRecord r;
        r.leaderboardId = boardId;
        r.ownerId = ownerId;
        r.username = username;
        // A first record starts from zero, so a decrement of 5 stores -5, just as it would on a
        // record holding 0. The other operators store the score as sent.
        r.score = op == Operator::Decrement ? -w.score : w.score;
        r.subscore = op == Operator::Decrement ? -w.subscore : w.subscore;
        r.numScore = 1;
        if (w.metadata) r.metadata = NormalJson(*ParseJson(*w.metadata));
        r.createTime = r.updateTime = now;
        byOwner[ownerId] = r;
    } else {
        LeaderboardRecord& r = it->second;
        bool asc = board.sortOrder == SortOrder::Ascending;
        bool changed = true;
        switch (op) {
            case Operator::Best: {
                // Tuples compare the score first and the subscore on a tie. On a descending board
                // holding (100, 5), a submission of (100, 7) is better and (99, 50) is not. An
                // equal result is not better.
                bool better = asc ? std::tie(w.score, w.subscore) < std::tie(r.score, r.subscore)
                                  : std::tie(w.score, w.subscore) > std::tie(r.score, r.subscore);
                if (better) {
                    r.score = w.score;
                    r.subscore = w.subscore;
                } else {
                    changed = false;
                }
                break;
            }
            case Operator::Set: r.score = w.score; r.subscore = w.subscore; break;
            case Operator::Increment: r.score += w.score; r.subscore += w.subscore; break;
            case Operator::Decrement: r.score -= w.score; r.subscore -= w.subscore; break;
        }
        // An empty username keeps the name already on the record.
        if (!username.empty()) r.username = username;
        if (w.metadata) r.metadata = NormalJson(*ParseJson(*w.metadata));
        // Counts every submission, also one that does not beat the best.
        ++r.numScore;
        // A submission that improves nothing and brings no metadata keeps the old time. The time
        // breaks ties in RankedLocked, so the owner does not lose a place by trying again.
        if (changed || w.metadata) r.updateTime = now;
    }
    TouchLocked();
    // The record is returned from the ranked list, because the stored one carries no computed
    // rank.
    for (const LeaderboardRecord& r : RankedLocked(boardId))
        if (r.ownerId == ownerId) return r;
    return byOwner[ownerId];
}

// Returns one page of the ranking, plus the records of ownerIds wherever they rank. A limit of 0
// gives no page and no cursors, only those owner records.
RecordPage Store::ListRecords(const std::string& boardId, const std::vector<std::string>& ownerIds, int limit,
                              const std::string& cursor) const {
    if (limit < 0 || limit > 100) throw ApiError(kInvalidArgument, "Invalid limit - limit must be between 1 and 100.");
    size_t offset = 0;
    if (!cursor.empty()) {
        Json c = DecodeCursor(cursor);
        // The JSON parser reads a whole number without a minus sign as unsigned, so negative
        // numbers, fractions and other types are refused before the value becomes an offset.
        if (!c.is_number_unsigned()) throw ApiError(kInvalidArgument, "Malformed cursor was used.");
        offset = c.get<size_t>();
    }
    std::lock_guard lock(mutex_);
    if (!boards_.count(boardId)) throw ApiError(kNotFound, "Leaderboard not found.");
    std::vector<LeaderboardRecord> ranked = RankedLocked(boardId);
    RecordPage page;
    if (limit > 0) {
        // An offset beyond the end gives an empty page rather than an error.
        for (size_t i = offset; i < ranked.size() && page.records.size() < static_cast<size_t>(limit); ++i)
            page.records.push_back(ranked[i]);
        // With 25 records and limit 10, offset 10 returns ranks 11 to 20 and a next cursor of 20.
        // Offset 20 returns the last five and no next cursor.
        if (offset + page.records.size() < ranked.size())
            page.nextCursor = EncodeCursor(Json(offset + page.records.size()));
        if (offset > 0)
            page.prevCursor = EncodeCursor(Json(offset > static_cast<size_t>(limit) ? offset - limit : 0));
    }
    // Follows the order of ownerIds. Owners without a record are skipped.
    for (const std::string& owner : ownerIds)
        for (const LeaderboardRecord& r : ranked)
            if (r.ownerId == owner) page.ownerRecords.push_back(r);
    return page;
}

RecordPage Store::ListRecordsAroundOwner(const std::string& boardId, const std::string& ownerId, int limit) const {
    if (limit < 1 || limit > 100) throw ApiError(kInvalidArgument, "Invalid limit - limit must be between 1 and 100.");
    std::lock_guard lock(mutex_);
    if (!boards_.count(boardId)) throw ApiError(kNotFound, "Leaderboard not found.");
    std::vector<LeaderboardRecord> ranked = RankedLocked(boardId);
    RecordPage page;
    auto it = std::find_if(ranked.begin(), ranked.end(), [&](const LeaderboardRecord& r) { return r.ownerId == ownerId; });
    // An owner without a record gets an empty page, not an error.
    if (it == ranked.end()) return page;
    size_t index = static_cast<size_t>(it - ranked.begin());
    size_t n = std::min(ranked.size(), static_cast<size_t>(limit));
    // The owner in the middle of the window, pushed inwards at either end.
    size_t start = index >= n / 2 ? index - n / 2 : 0;
    // Index 9 of 10 with limit 5 would start at 7 and run past the end, so the start moves back to
    // 5. As n is at most the number of records, the subtraction cannot go below zero.
    if (start + n > ranked.size()) start = ranked.size() - n;
    for (size_t i = start; i < start + n; ++i) page.records.push_back(ranked[i]);
    page.ownerRecords.push_back(*it);
    // The cursors are offsets in the form that ListRecords reads, so paging can continue there
    // from this window.
    if (start + n < ranked.size()) page.nextCursor = EncodeCursor(Json(start + n));
    if (start > 0) page.prevCursor = EncodeCursor(Json(start > n ? start - n : 0));
    return page;
}

// ---- tokens and counts ----

void Store::RevokeToken(const std::string& token, int64_t expiresAt) {
    std::lock_guard lock(mutex_);
    int64_t now = clock_();
    // Each revocation first drops the entries whose time has passed, which keeps the map from
    // growing forever. erase returns the next iterator, so the loop goes on correctly after a
    // removal.
    for (auto it = revoked_.begin(); it != revoked_.end();) it = it->second <= now ? revoked_.erase(it) : std::next(it);
    // The map is keyed by the token's hash, so the token text itself does not reach the state
    // file. Revoking a token again replaces its expiry time.
    revoked_[Md5Hex(token)] = expiresAt;
    TouchLocked();
}

bool Store::IsRevoked(const std::string& token) const {
    std::lock_guard lock(mutex_);
    // The empty test spares the hashing when nothing is revoked.
    return !revoked_.empty() && revoked_.count(Md5Hex(token));
}

// An atomic read without the lock, so it can be polled while other threads work on the state.
uint64_t Store::Revision() const { return revision_.load(std::memory_order_acquire); }

size_t Store::AccountCount() const {
    std::lock_guard lock(mutex_);
    return accounts_.size();
}

size_t Store::ObjectCount() const {
    std::lock_guard lock(mutex_);
    return objects_.size();
}

// ---- persistence: one JSON document ----

Json Store::ToJson(uint64_t* revision) const {
    std::lock_guard lock(mutex_);
    // Read under the same lock as the state, so the number belongs to exactly the document
    // returned. The pointer may be null if the caller does not need it.
    if (revision) *revision = revision_.load();
    Json s;
    // LoadJson refuses any other number, so both places must change together if the format does.
    s["version"] = 1;
    Json& accounts = s["accounts"] = Json::array();
    // The device and username indexes are not written out, because LoadJson rebuilds them from the
    // accounts.
    for (const auto& [id, a] : accounts_)
        accounts.push_back({{"id", a.id}, {"username", a.username}, {"display_name", a.displayName},
                            {"avatar_url", a.avatarUrl}, {"lang_tag", a.langTag}, {"location", a.location},
                            {"timezone", a.timezone}, {"metadata", a.metadata}, {"wallet", a.wallet},
                            {"devices", a.devices}, {"create_time", a.createTime}, {"update_time", a.updateTime}});
    Json& objects = s["storage"] = Json::array();
    for (const auto& [k, o] : objects_)
        objects.push_back({{"collection", o.collection}, {"key", o.key}, {"user_id", o.userId}, {"value", o.value},
                           {"version", o.version}, {"permission_read", o.permissionRead},
                           {"permission_write", o.permissionWrite}, {"create_time", o.createTime},
                           {"update_time", o.updateTime}});
    Json& boards = s["leaderboards"] = Json::array();
    for (const auto& [id, b] : boards_)
        boards.push_back({{"id", b.id}, {"authoritative", b.authoritative},
                          {"sort_order", b.sortOrder == SortOrder::Ascending ? "asc" : "desc"},
                          {"operator", OperatorName(b.op)}, {"reset_schedule", b.resetSchedule},
                          {"metadata", b.metadata}, {"create_time", b.createTime}});
    Json& records = s["records"] = Json::array();
    for (const auto& [board, byOwner] : records_)
        for (const auto& [owner, r] : byOwner)
            records.push_back({{"leaderboard_id", r.leaderboardId}, {"owner_id", r.ownerId}, {"username", r.username},
                               {"score", r.score}, {"subscore", r.subscore}, {"num_score", r.numScore},
                               {"metadata", r.metadata}, {"create_time", r.createTime}, {"update_time", r.updateTime}});
    s["revoked"] = revoked_;
    ChatToJsonLocked(s);
    FriendsToJsonLocked(s);
    GroupsToJsonLocked(s);
    return s;
}

// Replaces the current state with the document's. Fields read with at() must be present, while
// those read with value() fall back to a default when missing.
void Store::LoadJson(const Json& s) {
    if (!s.is_object() || s.value("version", 0) != 1) throw std::runtime_error("not a state file of this server");
    std::lock_guard lock(mutex_);
    try {
        accounts_.clear(); deviceOwners_.clear(); usernames_.clear();
        objects_.clear(); boards_.clear(); records_.clear(); revoked_.clear();
        for (const Json& j : s.at("accounts")) {
            Account a;
            a.id = j.at("id"); a.username = j.at("username"); a.displayName = j.value("display_name", "");
            a.avatarUrl = j.value("avatar_url", ""); a.langTag = j.value("lang_tag", "en");
            a.location = j.value("location", ""); a.timezone = j.value("timezone", "");
            a.metadata = j.value("metadata", "{}"); a.wallet = j.value("wallet", "{}");
            a.devices = j.at("devices").get<std::vector<std::string>>();
            a.createTime = j.at("create_time"); a.updateTime = j.at("update_time");
            // The indexes are filled before the account is moved into the map, since its strings
            // are gone afterwards.
            for (const auto& d : a.devices) deviceOwners_[d] = a.id;
            usernames_[a.username] = a.id;
            accounts_[a.id] = std::move(a);
        }
        for (const Json& j : s.at("storage")) {
            StorageObject o;
            o.collection = j.at("collection"); o.key = j.at("key"); o.userId = j.at("user_id");
            o.value = j.at("value"); o.version = j.at("version"); o.permissionRead = j.at("permission_read");
            o.permissionWrite = j.at("permission_write"); o.createTime = j.at("create_time");
            o.updateTime = j.at("update_time");
            objects_[{o.collection, o.key, o.userId}] = std::move(o);
        }
        for (const Json& j : s.at("leaderboards")) {
            Leaderboard b;
            b.id = j.at("id"); b.authoritative = j.at("authoritative");
            // An unknown word falls back to descending, as ApplySeed does too.
            b.sortOrder = ParseSortOrder(j.at("sort_order")).value_or(SortOrder::Descending);
            b.op = ParseOperator(j.at("operator")).value_or(Operator::Best);
            b.resetSchedule = j.value("reset_schedule", ""); b.metadata = j.value("metadata", "{}");
            b.createTime = j.value("create_time", int64_t{0});
            boards_[b.id] = b;
        }
        for (const Json& j : s.at("records")) {
            LeaderboardRecord r;
            r.leaderboardId = j.at("leaderboard_id"); r.ownerId = j.at("owner_id"); r.username = j.at("username");
            r.score = j.at("score"); r.subscore = j.at("subscore"); r.numScore = j.at("num_score");
            r.metadata = j.value("metadata", "{}"); r.createTime = j.at("create_time");
            r.updateTime = j.at("update_time");
            records_[r.leaderboardId][r.ownerId] = r;
        }
        // Optional, so a document without this part loads with no revoked tokens.
        revoked_ = s.value("revoked", std::map<std::string, int64_t>{});
        ChatFromJsonLocked(s);
        FriendsFromJsonLocked(s);
        GroupsFromJsonLocked(s);
    } catch (const Json::exception& e) {
        throw std::runtime_error(std::string("state file is malformed: ") + e.what());
    }
    TouchLocked();
}

// Adds the seed to the state through the store's ordinary methods, so their checks apply to it as
// well. Each of them takes mutex_ itself, so the lock must not be held across these calls. Both
// kinds of failure leave as a runtime_error with a readable text.
void Store::ApplySeed(const Json& seed) {
    if (!seed.is_object()) throw std::runtime_error("a seed file holds one JSON object");
    try {
        for (const Json& j : seed.value("accounts", Json::array())) {
            PutAccount(j.value("device_id", ""), j.at("user_id"), j.value("username", ""));
            // The wallet is set to the seed's amounts, so a restart with the same seed adds nothing.
            if (const auto wallet = j.find("wallet"); wallet != j.end() && wallet->is_object()) {
                const Json current = UpdateWallet(j.at("user_id"), Json::object()).first;
                Json change = Json::object();
                for (auto c = wallet->begin(); c != wallet->end(); ++c)
                    change[c.key()] = c->get<int64_t>() - current.value(c.key(), Json(0)).get<int64_t>();
                UpdateWallet(j.at("user_id"), change);
            }
        }
        // Boards come before records, because WriteRecord refuses a board that does not exist.
        for (const Json& j : seed.value("leaderboards", Json::array())) {
            Leaderboard b;
            b.id = j.at("id");
            b.authoritative = j.value("authoritative", false);
            b.sortOrder = ParseSortOrder(j.value("sort_order", Json("desc"))).value_or(SortOrder::Descending);
            b.op = ParseOperator(j.value("operator", Json("best"))).value_or(Operator::Best);
            CreateLeaderboard(b);
        }
        std::vector<StorageWrite> writes;
        for (const Json& j : seed.value("storage", Json::array())) {
            StorageWrite w;
            w.collection = j.at("collection"); w.key = j.at("key"); w.userId = j.value("user_id", "");
            w.value = j.at("value"); w.permissionRead = j.value("permission_read", 1);
            w.permissionWrite = j.value("permission_write", 1);
            writes.push_back(std::move(w));
        }
        // Written as one batch without a caller, so the seed's values replace stored ones even
        // where clients may not write. One bad entry refuses the whole batch.
        if (!writes.empty()) WriteObjects(std::nullopt, writes);
        std::vector<StorageWrite> perAccount;
        for (const Json& j : seed.value("new_account_storage", Json::array())) {
            StorageWrite w;
            w.collection = j.at("collection"); w.key = j.at("key");
            w.value = j.at("value"); w.permissionRead = j.value("permission_read", 1);
            w.permissionWrite = j.value("permission_write", 1);
            // Refused here, at the time of seeding. Otherwise WriteObjects would reject the value
            // later, each time AuthenticateDevice registers an account.
            if (!w.value.is_object()) throw ApiError(kInvalidArgument, "new_account_storage values must be objects");
            perAccount.push_back(std::move(w));
        }
        if (!perAccount.empty()) {
            // The lock is held just for this assignment, since AuthenticateDevice copies the list
            // under it. A seed without such entries leaves the present list in place.
            std::lock_guard lock(mutex_);
            newAccountStorage_ = std::move(perAccount);
        }
        for (const Json& j : seed.value("records", Json::array())) {
            ScoreWrite w;
            w.score = ReadInt64(j.at("score")).value_or(0);
            w.subscore = ReadInt64(j.value("subscore", Json(0))).value_or(0);
            // Set overrides the board's operator, so the score lands as written and applying the
            // seed again does not add it up on an incrementing board.
            w.op = Operator::Set;
            // A string is taken as JSON text already, anything else is turned into text.
            // WriteRecord then requires an object in either case.
            if (j.contains("metadata")) w.metadata = j["metadata"].is_string() ? j["metadata"].get<std::string>() : j["metadata"].dump();
            WriteRecord(j.at("leaderboard_id"), j.at("owner_id"), j.value("username", ""), w, false);
        }
        ChatSeed(seed);
        FriendsSeed(seed);
        GroupsSeed(seed);
    } catch (const Json::exception& e) {
        throw std::runtime_error(std::string("seed file is malformed: ") + e.what());
    } catch (const ApiError& e) {
        throw std::runtime_error(std::string("seed file refused: ") + e.what());
    }
}

}  // namespace GlimmarkServer
