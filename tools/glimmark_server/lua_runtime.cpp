// The Lua 5.1 runtime: a pool of states that load the server modules and the nk functions they call.
//   errors     - C++ exceptions inside nk functions become Lua errors once their frames are gone
//   arguments  - reading Lua arguments without raising
//   values     - Lua values to and from JSON
//   nk         - the nk functions
//   hooks      - the REST messages whose before hooks run here, by their API field names
#include "lua_runtime.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <regex>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "platform/device/device.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/util/diag.h"

namespace GlimmarkServer {

namespace Diag = Quillmoor::Platform::Diag;

// One Lua interpreter and what its nk functions need from the host. The pointers are not owned and
// must outlive the state. The nk closures hold this object's raw address, so it must not move once
// PrepareState has run; that is why states live behind unique or shared pointers.
struct LuaRuntime::State {
    Store* store = nullptr;
    LuaRuntime::MillisClock nowMillis;
    std::filesystem::path folder;  // the runtime path: file_read reads below it only
    lua_State* L = nullptr;
    // A lua_State can serve one thread at a time; the pool's entry points hold this lock from the
    // first stack access until the stack is restored.
    std::mutex mutex;
    std::set<std::string> registered;  // rpc ids this state's modules registered
    std::set<std::string> hooks;       // messages this state's modules hook before
    std::set<std::string> afterHooks;  // messages hooked after, lower case
    std::set<std::string> rtHooks;     // realtime messages hooked before, "matchmakeradd"
    bool matchedHook = false;
    MatchHost* matches = nullptr;
    // These point at the runtime's own members instead of copying them, so a function set there
    // later is seen by states that already exist. The users test both the pointer and the function
    // behind it.
    const LuaRuntime::NotificationSender* notify = nullptr;
    const LuaRuntime::OnlineCheck* online = nullptr;
    const LuaRuntime::ChatBackend* chat = nullptr;
    const std::map<std::string, LuaRuntime::HostedFunction>* hosted = nullptr;
    const RuntimeEnv* env = nullptr;
    bool ignoreRegistrations = false;  // a match's state: its modules already registered in the pool
    std::string text;  // json_encode's buffer: a call's texts grow it once, not each time
    ~State() {
        // L stays null when the state could not be created, and lua_close does not take null.
        // Closing frees everything Lua owns, including the registered functions.
        if (L) lua_close(L);
    }
};

namespace {

// Registry keys. The first four each hold a table from lower-cased name to function; the last
// holds the matchmaker hook itself, since there is only one. Modules cannot reach the registry,
// and a function stored there is kept from the collector.
constexpr const char* kRpcTable = "glimmark.rpcs";
constexpr const char* kBeforeTable = "glimmark.before";
constexpr const char* kAfterTable = "glimmark.after";
constexpr const char* kRtBeforeTable = "glimmark.rtbefore";
constexpr const char* kMatchedHook = "glimmark.matched";

using State = LuaRuntime::State;

// ---- errors thrown inside nk functions become Lua errors once the C++ frames are gone ----
struct LuaArgError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Wraps a C++ function as a plain Lua C function. The body is a template argument, so each nk
// function gets its own instance with nothing to look up at run time. Upvalue 1 is the State; the
// body returns how many results it left on the stack.
template <int (*Body)(lua_State*, State&)>
int Guarded(lua_State* L) {
    State* state = static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        return Body(L, *state);
    } catch (const std::exception& e) {
        // Lua copies the text here, while the exception still lives; after the catch block
        // e.what() would dangle.
        lua_pushstring(L, e.what());
    }
    // The exception object and every C++ local of Body are destroyed by now; longjmp is safe.
    return lua_error(L);
}

// ---- arguments, read without anything that raises a Lua error ----
std::string ArgString(lua_State* L, int i, const char* what) {
    // Tests the exact type, so a number is refused and not converted. The length comes from Lua,
    // which keeps zero bytes inside the string.
    if (lua_type(L, i) != LUA_TSTRING) throw LuaArgError(std::string("expects ") + what + " as a string");
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string(s, n);
}

std::string OptString(lua_State* L, int i, const char* what) {
    if (lua_isnoneornil(L, i)) return "";
    return ArgString(L, i, what);
}

// Nil and a missing argument give the fallback. A string that looks like a number is refused,
// although Lua itself would convert it.
double ArgNumber(lua_State* L, int i, const char* what, double fallback) {
    if (lua_isnoneornil(L, i)) return fallback;
    if (lua_type(L, i) != LUA_TNUMBER) throw LuaArgError(std::string("expects ") + what + " as a number");
    return lua_tonumber(L, i);
}

void ArgTable(lua_State* L, int i, const char* what) {
    if (lua_type(L, i) != LUA_TTABLE) throw LuaArgError(std::string("expects ") + what + " as a table");
}

// Field of the table at `t` (absolute index), left on the stack.
int Field(lua_State* L, int t, const char* name) {
    // A raw read runs no __index metamethod, so no module code can raise an error in the middle of
    // a C++ function. The caller must pop the value, also when it is nil.
    lua_pushstring(L, name);
    lua_rawget(L, t);
    return lua_type(L, -1);
}

std::string FieldString(lua_State* L, int t, const char* name, bool required) {
    int type = Field(L, t, name);
    std::string out;
    if (type == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.assign(s, n);
    } else if (type != LUA_TNIL || required) {
        // Popped before the throw, so the helper leaves the stack as it found it on each way out.
        lua_pop(L, 1);
        throw LuaArgError(std::string("expects '") + name + "' as a string");
    }
    // The text was copied above; once popped, the Lua string may be collected.
    lua_pop(L, 1);
    return out;
}

// Nothing is returned for a missing field, which lets the caller tell it from a given 0 and choose
// its own default.
std::optional<double> FieldNumber(lua_State* L, int t, const char* name) {
    int type = Field(L, t, name);
    std::optional<double> out;
    if (type == LUA_TNUMBER) out = lua_tonumber(L, -1);
    else if (type != LUA_TNIL) {
        lua_pop(L, 1);
        throw LuaArgError(std::string("expects '") + name + "' as a number");
    }
    lua_pop(L, 1);
    return out;
}

// ---- Lua values and JSON ----
Json ToJson(lua_State* L, int index, int depth);

Json TableToJson(lua_State* L, int t, int depth) {
    // This also ends a table that contains itself: each round adds one level until the limit turns
    // it into an error instead of endless recursion.
    if (depth > kMaxJsonDepth) throw LuaArgError("value nests too deeply");
    if (!lua_checkstack(L, 4)) throw LuaArgError("value nests too deeply");
    // A table whose keys are exactly 1..n (n > 0) is a list; anything else is an object.
    size_t count = 0;
    // Counts the entries and clears the flag on a key that is not a whole number of at least 1.
    // {[1]=a,[3]=b} keeps the flag with count 2, but its length is 1 or 3, so the comparison below
    // makes it an object with the keys "1" and "3".
    bool sequence = true;
    lua_pushnil(L);
    while (lua_next(L, t)) {
        ++count;
        if (lua_type(L, -2) != LUA_TNUMBER) sequence = false;
        else {
            double k = lua_tonumber(L, -2);
            if (k < 1 || std::floor(k) != k) sequence = false;
        }
        lua_pop(L, 1);
    }
    // An empty table has count 0 and becomes an object. Callers that expect named values rely on
    // this, since Lua cannot tell an empty list from an empty map.
    if (sequence && count > 0 && lua_objlen(L, t) == count) {
        Json arr = Json::array();
        for (size_t i = 1; i <= count; ++i) {
            lua_rawgeti(L, t, static_cast<int>(i));
            // The index is taken as an absolute one, because the nested call pushes values and a
            // relative index would then point elsewhere.
            arr.push_back(ToJson(L, lua_gettop(L), depth + 1));
            lua_pop(L, 1);
        }
        return arr;
    }
    Json obj = Json::object();
    lua_pushnil(L);
    while (lua_next(L, t)) {
        std::string key;
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -2, &n);
            key.assign(s, n);
        } else if (lua_type(L, -2) == LUA_TNUMBER) {
            lua_pushvalue(L, -2);  // converting a copy keeps lua_next's key intact
            key = lua_tostring(L, -1);
            lua_pop(L, 1);
        } else {
            // Removes key and value, so the stack is level before the error.
            lua_pop(L, 2);
            throw LuaArgError("table keys must be strings or numbers");
        }
        // The number key 1 and the text key "1" end up under the same name, and the one visited
        // later stays. Lua does not define the order of the visit.
        obj[key] = ToJson(L, lua_gettop(L), depth + 1);
        lua_pop(L, 1);
    }
    return obj;
}

Json ToJson(lua_State* L, int index, int depth) {
    switch (lua_type(L, index)) {
        case LUA_TNIL: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, index);
            // Doubles hold whole numbers exactly up to 2^53, about 9.007e15, so below this bound
            // the cast loses nothing: 3.0 is written as 3. NaN fails the first comparison and
            // infinity the second, and both are refused on the next line.
            if (std::floor(d) == d && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
            if (!std::isfinite(d)) throw LuaArgError("numbers must be finite");
            return d;
        }
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            return std::string(s, n);
        }
        case LUA_TTABLE: return TableToJson(L, index, depth);
        // Functions, userdata and threads have no JSON form, so one of them anywhere in a value
        // fails the whole conversion.
        default: throw LuaArgError(std::string("cannot encode a ") + lua_typename(L, lua_type(L, index)));
    }
}

// Pushes exactly one value. All numbers become doubles, so an integer beyond 2^53 can lose its
// last digits. A null member of an object leaves no key at all, and a null in an array leaves a
// hole, because storing nil in a Lua table stores nothing.
void PushJson(lua_State* L, const Json& v, int depth = 0) {
    if (depth > kMaxJsonDepth || !lua_checkstack(L, 4)) throw LuaArgError("value nests too deeply");
    switch (v.type()) {
        case Json::value_t::null: lua_pushnil(L); break;
        case Json::value_t::boolean: lua_pushboolean(L, v.get<bool>()); break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: lua_pushnumber(L, v.get<double>()); break;
        case Json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Json::value_t::array: {
            // The size is only a hint that spares the table from growing step by step.
            lua_createtable(L, static_cast<int>(v.size()), 0);
            int i = 1;
            for (const Json& item : v) {
                PushJson(L, item, depth + 1);
                // Pops the item and stores it at the next position; Lua lists start at 1.
                lua_rawseti(L, -2, i++);
            }
            break;
        }
        case Json::value_t::object: {
            lua_createtable(L, 0, static_cast<int>(v.size()));
            for (auto it = v.begin(); it != v.end(); ++it) {
                lua_pushlstring(L, it.key().data(), it.key().size());
                PushJson(L, *it, depth + 1);
                lua_rawset(L, -3);
            }
            break;
        }
        default: lua_pushnil(L); break;
    }
}

// ---- the hot paths: JSON text straight into Lua and Lua straight into JSON text ----
// Both give exactly what the tree-building forms above give; anything out of the ordinary
// (a parse that needs more stack, number keys, a value json_encode refuses) goes the tree way.
struct FastJsonMiss {};

// A JSON text read straight into Lua by hand, for the plain texts stored values and payloads
// are. It pushes what PushJson of the parsed tree pushes (members sorted by key, the last of equal
// keys kept, the same table sizes) and gives up on anything it does not read plainly (\u escapes,
// a number out of range, a byte order mark, too deep a text), leaving the stack as it found it.
class LuaJsonReader {
public:
    // The reader keeps pointers into the text, so the text must outlive it. The buffers belong to
    // the thread, and entries left behind by a reader that gave up are cleared here.
    LuaJsonReader(lua_State* L, std::string_view text)
        : L_(L), p_(text.data()), end_(text.data() + text.size()), scratch_(Scratch().text), members_(Scratch().members) {
        members_.clear();
    }

    // True leaves exactly one value on the stack. The whole text must be used up: in "1 2" the
    // first number is read, but p_ is not at the end, so the value is dropped and false is
    // returned.
    bool Read() {
        const int base = lua_gettop(L_);
        bool read = Value(0);
        if (read) {
            SkipSpace();
            read = p_ == end_;
        }
        if (!read) lua_settop(L_, base);
        // One huge text does not keep its buffers.
        if (scratch_.capacity() > (size_t{1} << 20)) std::string().swap(scratch_);
        // Swapping with an empty vector gives the memory back; clear would keep it for the life of
        // the thread.
        if (members_.capacity() > 4096) std::vector<Member>().swap(members_);
        return read;
    }

private:
    struct Member {
        // Points into the Lua string on the stack, not into the scratch buffer, and so stays valid
        // while that string keeps its slot.
        std::string_view key;
        int slot;  // stack index of the value; the key sits just below it
    };

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool Value(int depth) {
        SkipSpace();
        // Reserves room for the value and for the table work of the container around it. Running
        // out of stack is a reason to give up, not a Lua error.
        if (p_ == end_ || !lua_checkstack(L_, 4)) return false;
        switch (*p_) {
            case '{': return depth < kMaxJsonDepth && Object(depth + 1);
            case '[': return depth < kMaxJsonDepth && Array(depth + 1);
            case '"': return String();
            // The comma operator pushes the value and yields true. Word does not look at what
            // follows, so "truex" passes here and is refused by the caller, which finds an x where
            // a comma, a closing bracket or the end must be.
            case 't': return Word("true", 4) && (lua_pushboolean(L_, 1), true);
            case 'f': return Word("false", 5) && (lua_pushboolean(L_, 0), true);
            case 'n': return Word("null", 4) && (lua_pushnil(L_), true);
            default: return Number();
        }
    }

    bool Word(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // A string pushed as it is, or through the scratch buffer when it has escapes.
    bool String() {
        std::string_view s;
        if (!StringText(s)) return false;
        lua_pushlstring(L_, s.data(), s.size());
        return true;
    }

    // The decoded text of the string at p_ (its opening quote); valid until the next string.
    bool StringText(std::string_view& out) {
        // Steps over the opening quote. Without escapes the result is a view into the input, so
        // nothing is copied until Lua takes the string.
        const char* start = ++p_;
        bool high = false;
        while (p_ != end_) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<size_t>(p_ - start));
                ++p_;
                // Plain ASCII is valid UTF-8 by definition; only a text with a byte of 0x80 or
                // above pays for the check.
                return !high || IsValidUtf8(out);
            }
            if (c == '\\') return EscapedText(start, out);
            // JSON does not allow raw control characters inside a string; they must be escaped.
            if (c < 0x20) return false;
            high |= c >= 0x80;
            ++p_;
        }
        return false;
    }

    bool EscapedText(const char* start, std::string_view& out) {
        // Takes over what was read before the first backslash and leaves p_ on it, so the loop
        // begins with the escape. For a\tb the buffer starts as "a", then gains a tab and a "b".
        scratch_.assign(start, p_);
        while (p_ != end_) {
            const unsigned char c = static_cast<unsigned char>(*p_++);
            if (c == '"') {
                out = scratch_;
                return IsValidUtf8(out);
            }
            if (c < 0x20) return false;
            if (c != '\\') {
                scratch_ += static_cast<char>(c);
                continue;
            }
            if (p_ == end_) return false;
            switch (*p_++) {
                case '"': scratch_ += '"'; break;
                case '\\': scratch_ += '\\'; break;
                case '/': scratch_ += '/'; break;
                case 'b': scratch_ += '\b'; break;
                case 'f': scratch_ += '\f'; break;
                case 'n': scratch_ += '\n'; break;
                case 'r': scratch_ += '\r'; break;
                case 't': scratch_ += '\t'; break;
                default: return false;  // \u and anything else: the lexer's way
            }
        }
        return false;
    }

    // A number as the tree holds it, pushed as a double: whole ones through int64 (so "-0" is 0),
    // the others correctly rounded, as strtod rounds them.
    bool Number() {
        // Walks the JSON number grammar itself and converts afterwards. For "01" it stops after
        // the 0, and the caller then refuses the 1, as JSON allows no leading zeros.
        const char* start = p_;
        if (p_ != end_ && *p_ == '-') ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        } else {
            return false;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            const char* digits = ++p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == digits) return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            const char* digits = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == digits) return false;
        }
        const bool negative = *start == '-';
        // Eighteen digits reach at most 999999999999999999, which fits an int64, so the loop
        // cannot overflow. "-42" gives v = 4, then 42, and is pushed as -42. Longer whole numbers
        // take the general way below.
        if (whole && p_ - start - (negative ? 1 : 0) <= 18) {
            int64_t v = 0;
            for (const char* d = start + (negative ? 1 : 0); d != p_; ++d) v = v * 10 + (*d - '0');
            lua_pushnumber(L_, static_cast<double>(negative ? -v : v));
            return true;
        }
        double d = 0;
        auto [ptr, ec] = std::from_chars(start, p_, d);
        // A number out of range, or one not consumed to its end, is left to the general parser,
        // which decides whether it is an error.
        if (ec != std::errc() || ptr != p_) return false;
        lua_pushnumber(L_, d);
        return true;
    }

    // The elements pile up on the stack first, so the table can be created with its exact size.
    // For [7,8] the values sit at first and first + 1 and are copied to positions 1 and 2; Close
    // then puts the table at first.
    bool Array(int depth) {
        ++p_;
        const int first = lua_gettop(L_) + 1;
        int count = 0;
        SkipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                // After a comma a value must follow, so [1,] fails here: the closing bracket is no
                // start of a number.
                if (!Value(depth)) return false;
                ++count;
                SkipSpace();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ != ']') return false;
                ++p_;
                break;
            }
        }
        // Value reserved four slots before the last element took one, so there is still room for
        // the table and one copied element.
        lua_createtable(L_, count, 0);
        for (int i = 0; i < count; ++i) {
            lua_pushvalue(L_, first + i);
            lua_rawseti(L_, -2, i + 1);
        }
        Close(first);
        return true;
    }

    bool Object(int depth) {
        ++p_;
        const int first = lua_gettop(L_) + 1;
        // Nested objects share the members_ vector. Each remembers where its own entries begin and
        // cuts the vector back to that mark before it returns, so what lies behind the mark always
        // belongs to the object being read.
        const size_t mark = members_.size();
        SkipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                SkipSpace();
                std::string_view key;
                if (p_ == end_ || *p_ != '"' || !lua_checkstack(L_, 4) || !StringText(key)) return false;
                lua_pushlstring(L_, key.data(), key.size());
                size_t n = 0;
                const char* interned = lua_tolstring(L_, -1, &n);  // outlives the scratch buffer
                SkipSpace();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                if (!Value(depth)) return false;
                // Added only after the value is complete, when nested objects have removed their
                // entries again. The value is on top of the stack and its key one slot below.
                members_.push_back({std::string_view(interned, n), lua_gettop(L_)});
                SkipSpace();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ != '}') return false;
                ++p_;
                break;
            }
        }
        // By key, and of equal keys the last one: the order and the members of a parsed object.
        auto begin = members_.begin() + static_cast<std::ptrdiff_t>(mark);
        // The sort must be stable: equal keys keep their order in the text, and the loop below
        // keeps the last of each run. {"b":1,"a":2,"b":3} sorts to a:2, b:1, b:3 and ends as a:2,
        // b:3.
        std::stable_sort(begin, members_.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
        auto last = begin;
        for (auto it = begin; it != members_.end(); ++it) {
            if (it + 1 != members_.end() && (it + 1)->key == it->key) continue;
            *last++ = *it;
        }
        members_.erase(last, members_.end());
        // Created after the duplicates are gone, so the size hint is the one PushJson would pass.
        // The table and the two copies below use the three slots left from the last value.
        lua_createtable(L_, 0, static_cast<int>(members_.size() - mark));
        for (auto it = members_.begin() + static_cast<std::ptrdiff_t>(mark); it != members_.end(); ++it) {
            lua_pushvalue(L_, it->slot - 1);
            lua_pushvalue(L_, it->slot);
            lua_rawset(L_, -3);
        }
        members_.resize(mark);
        Close(first);
        return true;
    }

    // The finished table, on top, takes the place of its members.
    void Close(int first) {
        // An empty list or object has no members below it, so its table already sits at `first`
        // and must stay there. Otherwise the table moves down to that slot and everything above it
        // is dropped.
        if (lua_gettop(L_) > first) {
            lua_replace(L_, first);
            lua_settop(L_, first);
        }
    }

    lua_State* L_;
    const char* p_;
    const char* end_;
    // The buffers of this thread's readers, kept from one text to the next: a list of stored
    // objects reads hundreds of texts in one call. A reader never starts inside another.
    struct Buffers {
        std::string text;
        std::vector<Member> members;
    };
    static Buffers& Scratch() {
        // One set per thread, because different pool states can read texts on different threads at
        // the same time.
        thread_local Buffers buffers;
        return buffers;
    }

    std::string& scratch_;
    std::vector<Member>& members_;
};

// What PushJson(L, ParseJson(text).value_or(Json::object())) pushes, without the tree.
void PushJsonText(lua_State* L, std::string_view text) {
    // When the fast reader gives up, the stack is as before, so the text can simply be parsed
    // again the general way. Text that is no JSON at all ends up as an empty table.
    if (LuaJsonReader(L, text).Read()) return;
    PushJson(L, ParseJson(text).value_or(Json::object()));
}

// A string-keyed member of a table being written: its value waits on the stack at `slot`.
struct LuaTextMember {
    std::string_view key;  // the table keeps the key alive
    // An absolute stack index, since the stack grows while nested tables are written.
    int slot;
};
using LuaTextMembers = std::vector<LuaTextMember>;

void AppendLuaJson(lua_State* L, int index, int depth, std::string& out, LuaTextMembers& members);

// A table as TableToJson and the dump write it: a list for keys exactly 1..n, else an object of
// string keys in byte order. Number keys outside a list go the tree way.
void AppendLuaTable(lua_State* L, int t, int depth, std::string& out, LuaTextMembers& members) {
    // Throws a miss and not the final error: the tree way then meets the same problem and raises
    // the proper message.
    if (depth > kMaxJsonDepth || !lua_checkstack(L, 4)) throw FastJsonMiss{};
    const int base = lua_gettop(L);
    // The vector is shared by all levels; this level owns the entries from the mark on.
    const size_t mark = members.size();
    size_t count = 0;
    bool sequence = true, numberKeys = false;
    lua_pushnil(L);
    while (lua_next(L, t)) {
        ++count;
        const int type = lua_type(L, -2);
        if (type == LUA_TSTRING) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -2, &n);
            // The value stays, below the key, so writing it needs no second look-up.
            lua_insert(L, -2);
            // After the swap the key is on top, where lua_next needs it, and the value lies one
            // below. lua_next consumes only the key, so the values stay behind on the stack.
            members.push_back({std::string_view(s, n), lua_gettop(L) - 1});
            // Each text key leaves a value on the stack, so the room has to be renewed in every
            // round.
            if (!lua_checkstack(L, 4)) throw FastJsonMiss{};
            sequence = false;
        } else if (type == LUA_TNUMBER) {
            numberKeys = true;
            const double k = lua_tonumber(L, -2);
            if (k < 1 || std::floor(k) != k) sequence = false;
            lua_pop(L, 1);
        } else {
            throw FastJsonMiss{};
        }
    }
    // Here no text key was seen, so no values were left on the stack and no members were added;
    // the early return has nothing to undo.
    if (sequence && count > 0 && lua_objlen(L, t) == count) {
        out += '[';
        for (size_t i = 1; i <= count; ++i) {
            if (i > 1) out += ',';
            lua_rawgeti(L, t, static_cast<int>(i));
            AppendLuaJson(L, lua_gettop(L), depth + 1, out, members);
            lua_pop(L, 1);
        }
        out += ']';
        return;
    }
    // Number keys would have to be turned into text and sorted among the other keys, which the
    // tree does already.
    if (numberKeys) throw FastJsonMiss{};
    // A plain sort is enough, since the text keys of one table are unique. Byte order is also the
    // order in which the tree writes its members.
    std::sort(members.begin() + static_cast<std::ptrdiff_t>(mark), members.end(),
              [](const LuaTextMember& a, const LuaTextMember& b) { return a.key < b.key; });
    out += '{';
    // By index: the members of nested tables go on after these while they are written.
    for (size_t i = mark, end = members.size(); i < end; ++i) {
        if (i > mark) out += ',';
        AppendJsonQuoted(out, members[i].key);
        out += ':';
        // The slot is passed by value before the call starts, so it does not matter that nested
        // tables may make the vector move its memory.
        AppendLuaJson(L, members[i].slot, depth + 1, out, members);
    }
    out += '}';
    members.resize(mark);
    // Drops the values that were kept on the stack for writing.
    lua_settop(L, base);
}

void AppendLuaJson(lua_State* L, int index, int depth, std::string& out, LuaTextMembers& members) {
    switch (lua_type(L, index)) {
        case LUA_TNIL: out += "null"; return;
        case LUA_TBOOLEAN: out += lua_toboolean(L, index) ? "true" : "false"; return;
        case LUA_TNUMBER: {
            const double d = lua_tonumber(L, index);
            if (std::floor(d) == d && std::fabs(d) < 9.0e15) {
                // Enough for every number that gets here: -8999999999999999 takes 17 characters.
                char buf[24];
                auto end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d)).ptr;
                out.append(buf, end);
                return;
            }
            if (!std::isfinite(d)) throw FastJsonMiss{};
            // Fractions go through the JSON library so that the digits match those of the tree
            // form.
            out += Json(d).dump();
            return;
        }
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            AppendJsonQuoted(out, std::string_view(s, n));
            return;
        }
        case LUA_TTABLE: AppendLuaTable(L, index, depth, out, members); return;
        default: throw FastJsonMiss{};
    }
}

// Sets `out` to the text ToJson(L, index, 0).dump(-1, ' ', false, replace) gives, or throws the
// same error.
void LuaJsonText(lua_State* L, int index, std::string& out) {
    // On a miss the stack can hold any number of half-written tables, and `out` a partial text.
    // The stack is cut back to this height and the text is overwritten as a whole by the tree way.
    const int top = lua_gettop(L);
    try {
        LuaTextMembers members;
        out.clear();
        AppendLuaJson(L, index, 0, out, members);
        return;
    } catch (const FastJsonMiss&) {
        lua_settop(L, top);
    }
    out = ToJson(L, index, 0).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The table must be on top of the stack. Name and value go above it, which puts the table at -3,
// and the raw write pops both. SetNumber works the same way.
void SetString(lua_State* L, const char* name, const std::string& value) {
    lua_pushstring(L, name);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

void SetNumber(lua_State* L, const char* name, double value) {
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

void PushObject(lua_State* L, const StorageObject& o) {
    lua_createtable(L, 0, 9);
    SetString(L, "collection", o.collection);
    SetString(L, "key", o.key);
    SetString(L, "user_id", o.userId);
    SetString(L, "version", o.version);
    SetNumber(L, "permission_read", o.permissionRead);
    SetNumber(L, "permission_write", o.permissionWrite);
    SetNumber(L, "create_time", static_cast<double>(o.createTime));
    SetNumber(L, "update_time", static_cast<double>(o.updateTime));
    lua_pushstring(L, "value");
    // The stored JSON text is read straight into a Lua table, so the module gets a value and not a
    // text to decode.
    PushJsonText(L, o.value);
    lua_rawset(L, -3);
}

void PushRecord(lua_State* L, const LeaderboardRecord& r) {
    lua_createtable(L, 0, 11);
    SetString(L, "leaderboard_id", r.leaderboardId);
    SetString(L, "owner_id", r.ownerId);
    SetString(L, "username", r.username);
    SetNumber(L, "score", static_cast<double>(r.score));
    SetNumber(L, "subscore", static_cast<double>(r.subscore));
    SetNumber(L, "num_score", r.numScore);
    // A fixed figure that is not taken from the record.
    SetNumber(L, "max_num_score", 1000000);
    SetNumber(L, "create_time", static_cast<double>(r.createTime));
    SetNumber(L, "update_time", static_cast<double>(r.updateTime));
    SetNumber(L, "rank", static_cast<double>(r.rank));
    lua_pushstring(L, "metadata");
    PushJsonText(L, r.metadata);
    lua_rawset(L, -3);
}

void PushRecordList(lua_State* L, const std::vector<LeaderboardRecord>& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    int i = 1;
    for (const auto& r : list) {
        PushRecord(L, r);
        lua_rawseti(L, -2, i++);
    }
}

Store& StoreOf(State& s) { return *s.store; }
int64_t NowMillis(State& s) { return s.nowMillis(); }

// ---- the nk functions ----

// Stores the function at 1 under the lower-cased name at 2 in the registry table `table`; names
// are case-insensitive, as on a real server.
struct NamedRegistration {
    const char* function;    // for the error without a function
    const char* nameKind;    // what the name is, for a bad argument
    const char* emptyName;   // the real server's text for an empty name
    const char* table;
};

// Shared by the four kinds of named registration. The name goes both into the registry table,
// where calls look the function up, and into `names`, which Load compares between states.
// "JoinGroup" is kept as "joingroup". Registering a name again replaces the function.
int RegisterNamed(lua_State* L, State& s, const NamedRegistration& r, std::set<std::string>& names) {
    if (lua_type(L, 1) != LUA_TFUNCTION) throw LuaArgError(std::string(r.function) + " expects a function");
    std::string id = ArgString(L, 2, r.nameKind);
    if (id.empty()) throw LuaArgError(r.emptyName);
    // After the argument checks, so a match's state still reports a wrong call in the same words
    // and only skips storing it.
    if (s.ignoreRegistrations) return 0;
    std::transform(id.begin(), id.end(), id.begin(), ::tolower);
    lua_getfield(L, LUA_REGISTRYINDEX, r.table);
    lua_pushlstring(L, id.data(), id.size());
    // Puts a second reference to the function on top; the table then keeps it alive after this
    // call returns.
    lua_pushvalue(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    names.insert(id);
    return 0;
}

int NkRegisterRpc(lua_State* L, State& s) {
    return RegisterNamed(L, s, {"register_rpc", "the function id", "register_rpc expects a function id", kRpcTable},
                         s.registered);
}

// nk.register_req_before(fn, message)
int NkRegisterReqBefore(lua_State* L, State& s) {
    return RegisterNamed(L, s, {"register_req_before", "the message name", "expects method name", kBeforeTable}, s.hooks);
}

// nk.register_req_after(fn, message): run once the request succeeded.
int NkRegisterReqAfter(lua_State* L, State& s) {
    return RegisterNamed(L, s, {"register_req_after", "the message name", "expects method name", kAfterTable},
                         s.afterHooks);
}

// nk.register_rt_before(fn, message): the envelope's message in CamelCase.
int NkRegisterRtBefore(lua_State* L, State& s) {
    return RegisterNamed(L, s, {"register_rt_before", "the message name", "expects message name", kRtBeforeTable},
                         s.rtHooks);
}

// nk.register_matchmaker_matched(fn): one hook; a later registration replaces it.
int NkRegisterMatchmakerMatched(lua_State* L, State& s) {
    if (lua_type(L, 1) != LUA_TFUNCTION) throw LuaArgError("register_matchmaker_matched expects a function");
    if (s.ignoreRegistrations) return 0;
    lua_pushvalue(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kMatchedHook);
    // The function itself stays in the registry; the flag lets the runtime know about the hook
    // without entering the state.
    s.matchedHook = true;
    return 0;
}

int NkJsonEncode(lua_State* L, State& s) {
    // Written into the state's own buffer, which nobody else uses meanwhile, as a state runs one
    // call at a time.
    LuaJsonText(L, 1, s.text);
    lua_pushlstring(L, s.text.data(), s.text.size());
    if (s.text.capacity() > (size_t{1} << 20)) std::string().swap(s.text);  // one huge text is not kept
    return 1;
}

int NkJsonDecode(lua_State* L, State&) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, 1, &n);
        // When the reader gives up, nothing is left on the stack and the argument is parsed again
        // below. That second pass also supplies the error text for invalid JSON.
        if (LuaJsonReader(L, std::string_view(s, n)).Read()) return 1;
    }
    std::string text = ArgString(L, 1, "a JSON text");
    std::string error;
    auto value = ParseJson(text, &error);
    if (!value) throw LuaArgError("json_decode: " + error);
    PushJson(L, *value);
    return 1;
}

template <Diag::Level level>
int NkLog(lua_State* L, State&) {
    size_t n = 0;
    // lua_isstring is true for numbers as well, so they are logged as text. For other values only
    // the type name is logged, so a table is written as "table". The logged text is also the
    // return value.
    const char* s = lua_isstring(L, 1) ? lua_tolstring(L, 1, &n) : nullptr;
    std::string message = s ? std::string(s, n) : std::string(lua_typename(L, lua_type(L, 1)));
    Diag::Write(level, "lua", message);
    lua_pushlstring(L, message.data(), message.size());
    return 1;
}

int NkTime(lua_State* L, State& s) {
    lua_pushnumber(L, static_cast<double>(NowMillis(s)));
    return 1;
}

// A file of the runtime path, by its relative name; names that leave the folder are refused.
int NkFileRead(lua_State* L, State& s) {
    std::string name = ArgString(L, 1, "the relative path");
    auto joined = Quillmoor::Platform::SafeJoin(s.folder, name);
    // The check comes before the file is touched; the module gets the reason as a Lua error.
    if (!joined) throw LuaArgError("refuses the path: " + joined.error);
    std::string error;
    auto text = Quillmoor::Platform::Files::ReadText(*joined.path, &error);
    if (!text) throw LuaArgError("cannot read the file: " + name);
    lua_pushlstring(L, text->data(), text->size());
    return 1;
}

int NkUuidV4(lua_State* L, State&) {
    std::string id = Quillmoor::Platform::NewRandomUuid();
    lua_pushlstring(L, id.data(), id.size());
    return 1;
}

// Reads the whole list before anything is done with it. The length is Lua's own, so the list must
// have no holes. On an error entries may stay on the stack, which is harmless because the Lua
// error unwinds it. Only the delete call asks for a version.
std::vector<StorageId> ReadIds(lua_State* L, bool withVersion) {
    ArgTable(L, 1, "a list of object ids");
    std::vector<StorageId> ids;
    size_t n = lua_objlen(L, 1);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i));
        // An absolute index, because the field helpers push onto the stack while reading the
        // entry.
        int t = lua_gettop(L);
        if (lua_type(L, t) != LUA_TTABLE) throw LuaArgError("expects each object id as a table");
        StorageId id;
        id.collection = FieldString(L, t, "collection", true);
        id.key = FieldString(L, t, "key", true);
        id.userId = FieldString(L, t, "user_id", false);
        if (withVersion) id.version = FieldString(L, t, "version", false);
        lua_pop(L, 1);
        ids.push_back(std::move(id));
    }
    return ids;
}

int NkStorageRead(lua_State* L, State& s) {
    // No caller is passed, so the call does not act for a particular user; the other storage
    // functions here do the same.
    std::vector<StorageObject> objects = StoreOf(s).ReadObjects(std::nullopt, ReadIds(L, false));
    lua_createtable(L, static_cast<int>(objects.size()), 0);
    int i = 1;
    for (const auto& o : objects) {
        PushObject(L, o);
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int NkStorageWrite(lua_State* L, State& s) {
    ArgTable(L, 1, "a list of objects");
    std::vector<StorageWrite> writes;
    size_t n = lua_objlen(L, 1);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i));
        int t = lua_gettop(L);
        if (lua_type(L, t) != LUA_TTABLE) throw LuaArgError("expects each object as a table");
        StorageWrite w;
        w.collection = FieldString(L, t, "collection", true);
        w.key = FieldString(L, t, "key", true);
        w.userId = FieldString(L, t, "user_id", false);
        std::string version = FieldString(L, t, "version", false);
        // Left unset when empty, so the store can tell a write without a version from one that
        // names it.
        if (!version.empty()) w.version = version;
        // Both permissions are 1 unless the module gives them.
        w.permissionRead = static_cast<int>(FieldNumber(L, t, "permission_read").value_or(1));
        w.permissionWrite = static_cast<int>(FieldNumber(L, t, "permission_write").value_or(1));
        // Leaves the value on the stack for ToJson. The two pops below remove it together with the
        // entry.
        if (Field(L, t, "value") != LUA_TTABLE) throw LuaArgError("expects 'value' as a table");
        w.value = ToJson(L, lua_gettop(L), 0);
        if (w.value.is_array() && w.value.empty()) w.value = Json::object();
        lua_pop(L, 2);
        writes.push_back(std::move(w));
    }
    // Called once, after all entries have been read, so a malformed entry anywhere in the list
    // means that nothing is written.
    std::vector<StorageAck> acks = StoreOf(s).WriteObjects(std::nullopt, writes);
    lua_createtable(L, static_cast<int>(acks.size()), 0);
    int i = 1;
    for (const auto& a : acks) {
        lua_createtable(L, 0, 4);
        SetString(L, "collection", a.collection);
        SetString(L, "key", a.key);
        SetString(L, "user_id", a.userId);
        SetString(L, "version", a.version);
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int NkStorageDelete(lua_State* L, State& s) {
    StoreOf(s).DeleteObjects(std::nullopt, ReadIds(L, true));
    return 0;
}

int NkStorageList(lua_State* L, State& s) {
    std::string owner = OptString(L, 1, "the user id");
    std::string collection = ArgString(L, 2, "the collection");
    int limit = static_cast<int>(ArgNumber(L, 3, "the limit", 100));
    std::string cursor = OptString(L, 4, "the cursor");
    StoragePage page = StoreOf(s).ListObjects(std::nullopt, owner, collection, limit, cursor);
    lua_createtable(L, static_cast<int>(page.objects.size()), 0);
    int i = 1;
    for (const auto& o : page.objects) {
        PushObject(L, o);
        lua_rawseti(L, -2, i++);
    }
    // The second result is nil when there is no further page. The cursor is pushed with its
    // length, so its content does not matter.
    if (page.cursor.empty()) lua_pushnil(L);
    else lua_pushlstring(L, page.cursor.data(), page.cursor.size());
    return 2;
}

int NkLeaderboardCreate(lua_State* L, State& s) {
    Leaderboard b;
    b.id = ArgString(L, 1, "the leaderboard id");
    // Lua's own truth rule: only nil and false give false, so a 0 here means true.
    b.authoritative = lua_toboolean(L, 2) != 0;
    std::string sort = OptString(L, 3, "the sort order");
    if (!sort.empty()) {
        // The parser takes JSON, so the text is wrapped first. A missing or empty order keeps the
        // default of Leaderboard, as does a missing operator below.
        auto order = ParseSortOrder(Json(sort));
        if (!order) throw LuaArgError("invalid sort order, expects 'asc' or 'desc'");
        b.sortOrder = *order;
    }
    std::string op = OptString(L, 4, "the operator");
    if (!op.empty()) {
        auto parsed = ParseOperator(Json(op));
        if (!parsed) throw LuaArgError("invalid operator, expects 'best', 'set', 'incr' or 'decr'");
        b.op = *parsed;
    }
    b.resetSchedule = OptString(L, 5, "the reset schedule");
    // Anything but a table is passed over without an error, and the board keeps its default
    // metadata.
    if (lua_type(L, 6) == LUA_TTABLE) b.metadata = NormalJson(ToJson(L, 6, 0));
    StoreOf(s).CreateLeaderboard(b);
    return 0;
}

int NkLeaderboardRecordWrite(lua_State* L, State& s) {
    std::string board = ArgString(L, 1, "the leaderboard id");
    std::string owner = ArgString(L, 2, "the owner id");
    std::string username = OptString(L, 3, "the username");
    ScoreWrite w;
    // Lua numbers are doubles: a fraction is cut off, so 12.9 is stored as 12, and a missing score
    // counts as 0.
    w.score = static_cast<int64_t>(ArgNumber(L, 4, "the score", 0));
    w.subscore = static_cast<int64_t>(ArgNumber(L, 5, "the subscore", 0));
    if (lua_type(L, 6) == LUA_TTABLE) w.metadata = ToJson(L, 6, 0).dump();
    std::string op = OptString(L, 7, "the operator");
    if (!op.empty()) {
        // Set only when the module names one, so the store sees whether this write overrides the
        // operator.
        w.op = ParseOperator(Json(op));
        if (!w.op) throw LuaArgError("invalid operator, expects 'best', 'set', 'incr' or 'decr'");
    }
    LeaderboardRecord r = StoreOf(s).WriteRecord(board, owner, username, w, false);
    PushRecord(L, r);
    return 1;
}

int NkLeaderboardRecordsList(lua_State* L, State& s) {
    std::string board = ArgString(L, 1, "the leaderboard id");
    std::vector<std::string> owners;
    // The owner list is optional; without a table the vector stays empty and the second result is
    // whatever the store gives for no owners.
    if (lua_type(L, 2) == LUA_TTABLE) {
        size_t n = lua_objlen(L, 2);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, 2, static_cast<int>(i));
            if (lua_type(L, -1) != LUA_TSTRING) throw LuaArgError("expects owner ids as strings");
            owners.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    int limit = static_cast<int>(ArgNumber(L, 3, "the limit", 10));
    std::string cursor = OptString(L, 4, "the cursor");
    RecordPage page = StoreOf(s).ListRecords(board, owners, limit, cursor);
    PushRecordList(L, page.records);
    PushRecordList(L, page.ownerRecords);
    if (page.nextCursor.empty()) lua_pushnil(L);
    else lua_pushstring(L, page.nextCursor.c_str());
    if (page.prevCursor.empty()) lua_pushnil(L);
    else lua_pushstring(L, page.prevCursor.c_str());
    // Four results in a fixed order: the page of records, the owners' records, the next cursor and
    // the previous cursor, where a missing cursor is nil.
    return 4;
}

// nk.wallet_update(user_id, changeset, metadata, update_ledger) -> updated, previous: the changeset's
// integers are added to the wallet at once; a result below zero refuses the whole change.
int NkWalletUpdate(lua_State* L, State& s) {
    const std::string userId = ArgString(L, 1, "the user id");
    ArgTable(L, 2, "the changeset");
    Json changeset = ToJson(L, 2, 0);
    // An empty Lua table has no type of its own; it is read as a changeset without entries.
    if (changeset.is_array() && changeset.empty()) changeset = Json::object();
    if (!lua_isnoneornil(L, 3)) ArgTable(L, 3, "the metadata");
    auto [updated, previous] = StoreOf(s).UpdateWallet(userId, changeset);
    PushJson(L, updated);
    PushJson(L, previous);
    return 2;
}

// A user as Nakama's runtime gives it: times in Unix seconds, metadata as a table.
void PushUser(lua_State* L, const Account& a) {
    lua_createtable(L, 0, 12);
    SetString(L, "user_id", a.id);
    SetString(L, "username", a.username);
    SetString(L, "display_name", a.displayName);
    SetString(L, "avatar_url", a.avatarUrl);
    SetString(L, "lang_tag", a.langTag);
    SetString(L, "location", a.location);
    SetString(L, "timezone", a.timezone);
    lua_pushstring(L, "online");
    // Always false here, since the account knows nothing of sessions. NkFriendsList overwrites the
    // field for users who are online.
    lua_pushboolean(L, 0);
    lua_rawset(L, -3);
    SetNumber(L, "edge_count", 0);
    SetNumber(L, "create_time", static_cast<double>(a.createTime));
    SetNumber(L, "update_time", static_cast<double>(a.updateTime));
    lua_pushstring(L, "metadata");
    PushJsonText(L, a.metadata);
    lua_rawset(L, -3);
}

// A Lua array of the users, in order.
void PushUsers(lua_State* L, const std::vector<Account>& users) {
    // Creates the outer table first, then stores one user table after the other from position 1,
    // so the list has no holes.
    lua_createtable(L, static_cast<int>(users.size()), 0);
    int i = 1;
    for (const auto& a : users) {
        PushUser(L, a);
        lua_rawseti(L, -2, i++);
    }
}

// nk.account_get_id(user_id): the account, or an error for an id that is not a UUID or has no account.
int NkAccountGetId(lua_State* L, State& s) {
    if (lua_type(L, 1) != LUA_TSTRING) throw LuaArgError("expects user id");
    std::string id = ArgString(L, 1, "the user id");
    if (id.empty()) throw LuaArgError("expects user id");
    if (!IsUuid(id)) throw LuaArgError("invalid user id");
    std::optional<Account> account = StoreOf(s).FindAccount(id);
    // An error and not nil, so a module that goes on after the call can rely on having an account.
    if (!account) throw LuaArgError("failed to get account for user_id " + id + ": account not found");
    PushUser(L, *account);  // the account table carries the user's fields at its top level
    lua_pushstring(L, "user");
    PushUser(L, *account);
    lua_rawset(L, -3);
    lua_pushstring(L, "wallet");
    // The wallet is stored as JSON text and handed out as a table.
    PushJsonText(L, account->wallet);
    lua_rawset(L, -3);
    lua_pushstring(L, "devices");
    // Each device becomes a small table {id = ...}, so the list holds records and not bare
    // strings.
    lua_createtable(L, static_cast<int>(account->devices.size()), 0);
    int i = 1;
    for (const auto& d : account->devices) {
        lua_createtable(L, 0, 1);
        SetString(L, "id", d);
        lua_rawseti(L, -2, i++);
    }
    lua_rawset(L, -3);
    return 1;
}

// nk.users_get_id(user_ids[, facebook_ids]): the users that exist, unknown ids left out.
int NkUsersGetId(lua_State* L, State& s) {
    std::vector<std::string> ids;
    if (!lua_isnoneornil(L, 1)) {
        if (lua_type(L, 1) != LUA_TTABLE) throw LuaArgError("invalid user ids list");
        size_t n = lua_objlen(L, 1);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, 1, static_cast<int>(i));
            // An empty string is refused together with other types. A number is refused as well,
            // although Lua would turn it into text.
            if (lua_type(L, -1) != LUA_TSTRING || lua_objlen(L, -1) == 0) {
                lua_pop(L, 1);
                throw LuaArgError("each user id must be a string");
            }
            std::string id = lua_tostring(L, -1);
            lua_pop(L, 1);
            if (!IsUuid(id)) throw LuaArgError("each user id must be a valid id string");
            ids.push_back(std::move(id));
        }
    }
    std::vector<Account> found;
    std::set<std::string> seen;
    for (const auto& id : ids) {
        // A repeated id is answered once, at its first place. As unknown ids are left out too, the
        // result cannot be matched to the argument by position.
        if (!seen.insert(id).second) continue;
        if (auto a = StoreOf(s).FindAccount(id)) found.push_back(std::move(*a));
    }
    PushUsers(L, found);
    return 1;
}

// nk.users_get_username(usernames): the users that exist, unknown names left out.
int NkUsersGetUsername(lua_State* L, State& s) {
    if (lua_type(L, 1) != LUA_TTABLE) throw LuaArgError("invalid username list");
    std::vector<Account> found;
    std::set<std::string> seen;
    const size_t n = lua_objlen(L, 1);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i));
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 1);
            throw LuaArgError("each username must be a string");
        }
        std::string name = lua_tostring(L, -1);
        lua_pop(L, 1);
        // Duplicates are found by account id and not by name, so names that lead to the same
        // account give one entry.
        if (auto a = StoreOf(s).FindAccountByUsername(name); a && seen.insert(a->id).second) found.push_back(std::move(*a));
    }
    PushUsers(L, found);
    return 1;
}

// nk.friends_list(user_id, limit, state, cursor): entries {state, update_time, user} and the
// cursor of the next page, nil when nothing more remains.
int NkFriendsList(lua_State* L, State& s) {
    if (lua_type(L, 1) != LUA_TSTRING) throw LuaArgError("expects user ID to be a valid identifier");
    const std::string userId = lua_tostring(L, 1);
    if (!IsUuid(userId)) throw LuaArgError("expects user ID to be a valid identifier");
    int limit = 100;
    if (!lua_isnoneornil(L, 2)) {
        if (lua_type(L, 2) != LUA_TNUMBER) throw LuaArgError("expects limit to be 1-100");
        const lua_Number v = lua_tonumber(L, 2);
        // Written as a negated range so that NaN fails as well. After the check the cast is exact
        // in range and only drops a fraction.
        if (!(v >= 1 && v <= 100)) throw LuaArgError("expects limit to be 1-100");
        limit = static_cast<int>(v);
    }
    std::optional<int> state;
    if (!lua_isnoneornil(L, 3)) {
        if (lua_type(L, 3) != LUA_TNUMBER) throw LuaArgError("expects state to be 0-3");
        const lua_Number v = lua_tonumber(L, 3);
        // -1 asks for all states, the same as nil, and leaves the filter unset.
        if (v != -1) {
            if (!(v >= 0 && v <= 3)) throw LuaArgError("expects state to be 0-3");
            state = static_cast<int>(v);
        }
    }
    std::string cursor;
    if (!lua_isnoneornil(L, 4)) cursor = ArgString(L, 4, "the cursor");
    FriendPage page;
    try {
        page = StoreOf(s).ListFriends(userId, limit, state, cursor);
    } catch (const ApiError& e) {
        // Keeps the store's reason and puts the name of the failed operation in front of it.
        throw LuaArgError(std::string("error while trying to list friends for a user: ") + e.what());
    }
    lua_createtable(L, static_cast<int>(page.edges.size()), 0);
    int i = 1;
    for (const FriendEdge& e : page.edges) {
        auto account = StoreOf(s).FindAccount(e.otherId);
        // The position i moves on only when an entry is stored, so skipped edges leave no hole in
        // the list; the page may then be shorter than the limit.
        if (!account) continue;
        lua_createtable(L, 0, 3);
        SetNumber(L, "state", e.state);
        SetNumber(L, "update_time", static_cast<double>(e.updateTime));
        lua_pushstring(L, "user");
        PushUser(L, *account);
        // PushUser wrote false, and its table is still on top, so the flag can be overwritten in
        // place. Without an online check every user stays offline.
        if (s.online && *s.online && (*s.online)(e.otherId)) {
            lua_pushstring(L, "online");
            lua_pushboolean(L, 1);
            lua_rawset(L, -3);
        }
        lua_rawset(L, -3);
        lua_rawseti(L, -2, i++);
    }
    if (page.cursor.empty()) lua_pushnil(L);
    else lua_pushlstring(L, page.cursor.data(), page.cursor.size());
    return 2;
}

// nk.account_update_id(user_id, metadata, username, display_name, timezone, location, language,
// avatar_url): nil leaves a member as it is; a given metadata table replaces the old one.
int NkAccountUpdateId(lua_State* L, State& s) {
    const std::string userId = ArgString(L, 1, "the user id");
    Store::AccountUpdate u;
    if (!lua_isnoneornil(L, 2)) {
        ArgTable(L, 2, "the metadata");
        Json metadata = ToJson(L, 2, 0);
        if (metadata.is_array() && metadata.empty()) metadata = Json::object();
        // An empty table has become an object by now; what is refused here is a list with entries,
        // which has no names to store values under.
        if (!metadata.is_object()) throw LuaArgError("expects the metadata as a table of named values");
        u.metadata = metadata.dump();
    }
    auto opt = [L](int i, const char* what) -> std::optional<std::string> {
        // A missing value and an empty string differ: nil leaves the member unset in the update,
        // while "" is passed on as a new, empty value.
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return ArgString(L, i, what);
    };
    u.username = opt(3, "the username");
    u.displayName = opt(4, "the display name");
    u.timezone = opt(5, "the timezone");
    u.location = opt(6, "the location");
    u.langTag = opt(7, "the language");
    u.avatarUrl = opt(8, "the avatar url");
    StoreOf(s).UpdateAccount(userId, u);
    return 0;
}

// States without a match host still load modules that mention matches; only a call that needs the
// host fails, with a message the module can catch.
MatchHost& MatchesOf(State& s) {
    if (!s.matches) throw LuaArgError("matches are not available here");
    return *s.matches;
}

// nk.match_create(module, params): params nil or a table of named values.
int NkMatchCreate(lua_State* L, State& s) {
    // The arguments are checked first and the host is asked for last, so a wrong argument is
    // reported even where no matches exist.
    std::string module = ArgString(L, 1, "the module name");
    if (module.empty()) throw LuaArgError("expects module name");
    Json params = Json::object();
    if (!lua_isnoneornil(L, 2)) {
        ArgTable(L, 2, "params");
        params = ToJson(L, 2, 0);
        if (params.is_array() && params.empty()) params = Json::object();
        if (!params.is_object()) throw LuaArgError("expects params to be nil or a table of key-value pairs");
    }
    std::string id = MatchesOf(s).CreateMatch(module, params);
    lua_pushlstring(L, id.data(), id.size());
    return 1;
}

int NkMatchGet(lua_State* L, State& s) {
    std::optional<Json> match = MatchesOf(s).GetMatch(ArgString(L, 1, "the match id"));
    // An unknown match is an ordinary answer, nil, and not an error.
    if (!match) lua_pushnil(L);
    else PushJson(L, *match);
    return 1;
}

int NkMatchSignal(lua_State* L, State& s) {
    std::string id = ArgString(L, 1, "the match id");
    // The data is optional and reaches the match as an empty string when missing; the match's
    // answer is returned as text.
    std::string answer = MatchesOf(s).SignalMatch(id, OptString(L, 2, "the data"));
    lua_pushlstring(L, answer.data(), answer.size());
    return 1;
}

// nk.notification_send(user_id, subject, content, code, sender_id, persistent): content a table,
// code above 0, sender a user id or nil (the system), persistent false unless given.
int NkNotificationSend(lua_State* L, State& s) {
    Notification n;
    n.userId = ArgString(L, 1, "the user id");
    if (!IsUuid(n.userId)) throw LuaArgError("expects user_id to be a valid UUID");
    n.subject = ArgString(L, 2, "the subject");
    if (n.subject.empty()) throw LuaArgError("expects subject to be a non-empty string");
    ArgTable(L, 3, "the content");
    Json content = ToJson(L, 3, 0);
    if (content.is_array() && content.empty()) content = Json::object();
    if (!content.is_object()) throw LuaArgError("expects content to be a table of named values");
    // Stored as JSON text; the table form is only needed for the checks above.
    n.content = content.dump();
    if (lua_type(L, 4) != LUA_TNUMBER) throw LuaArgError("expects code to be a number");
    // As a real server reads it: the whole part of the number.
    const lua_Number code = lua_tonumber(L, 4);
    // The upper bound keeps the cast inside an int. 0.5 is refused, while 1.9 passes and becomes
    // 1.
    if (!(code >= 1 && code <= INT32_MAX)) throw LuaArgError("expects code to number above 0");
    n.code = static_cast<int>(code);
    n.senderId = "00000000-0000-0000-0000-000000000000";
    if (!lua_isnoneornil(L, 5)) {
        std::string sender = ArgString(L, 5, "the sender id");
        if (!sender.empty()) {
            if (!IsUuid(sender)) throw LuaArgError("expects sender_id to either be not set, empty string or a valid UUID");
            n.senderId = std::move(sender);
        }
    }
    if (!lua_isnoneornil(L, 6)) {
        if (lua_type(L, 6) != LUA_TBOOLEAN) throw LuaArgError("expects persistent to be a boolean");
        n.persistent = lua_toboolean(L, 6) != 0;
    }
    // Tested after the arguments, so a module learns of its own mistakes first. Both the pointer
    // and the function behind it may be empty.
    if (!s.notify || !*s.notify) throw LuaArgError("notifications are not available here");
    (*s.notify)(std::move(n));
    return 0;
}

// nk.channel_id_build(sender_id, target, type): 1 a room, 2 a direct channel, 3 a group.
int NkChannelIdBuild(lua_State* L, State& s) {
    std::string sender;
    if (!lua_isnoneornil(L, 1)) sender = ArgString(L, 1, "the sender id");
    std::string target = ArgString(L, 2, "the target");
    if (lua_type(L, 3) != LUA_TNUMBER) throw LuaArgError("expects channel type to be a number");
    const lua_Number type = lua_tonumber(L, 3);
    // The range is tested on the number itself and the fraction is cut off afterwards, so 2.5
    // counts as 2 and 3.5 is refused.
    if (!(type >= 1 && type <= 3)) throw LuaArgError("invalid channel type: must be 1, 2 or 3");
    if (!s.chat || !s.chat->channelIdBuild) throw LuaArgError("channels are not available here");
    std::string id = s.chat->channelIdBuild(sender, target, static_cast<int>(type));
    lua_pushlstring(L, id.data(), id.size());
    return 1;
}

// nk.channel_message_send(channel_id, content, sender_id, sender_username, persist): the ack.
int NkChannelMessageSend(lua_State* L, State& s) {
    std::string channelId = ArgString(L, 1, "the channel id");
    if (channelId.empty()) throw LuaArgError("expects channel id");
    if (lua_type(L, 2) != LUA_TTABLE) throw LuaArgError("expects content to be a table");
    // A list is accepted here as well as named values; the backend gets the content as JSON text.
    const Json content = ToJson(L, 2, 0);
    std::string sender, username;
    if (!lua_isnoneornil(L, 3)) sender = ArgString(L, 3, "the sender id");
    if (!sender.empty() && !IsUuid(sender)) throw LuaArgError("expects sender id to either be not set, empty string or a valid UUID");
    if (!lua_isnoneornil(L, 4)) username = ArgString(L, 4, "the sender username");
    bool persist = false;  // the server's default is off
    if (!lua_isnoneornil(L, 5)) {
        if (lua_type(L, 5) != LUA_TBOOLEAN) throw LuaArgError("expects persist to be a boolean");
        persist = lua_toboolean(L, 5) != 0;
    }
    if (!s.chat || !s.chat->channelMessageSend) throw LuaArgError("channels are not available here");
    const Json ack = s.chat->channelMessageSend(channelId, content.dump(), sender, username, persist);
    PushJson(L, ack);
    return 1;
}

// nk.stream_user_list(stream, include_hidden, include_not_hidden): the stream's presences.
int NkStreamUserList(lua_State* L, State& s) {
    if (lua_type(L, 1) != LUA_TTABLE) throw LuaArgError("expects a stream table");
    const Json stream = ToJson(L, 1, 0);
    if (!stream.is_object() || !stream.contains("mode") || !stream["mode"].is_number())
        throw LuaArgError("stream mode is required");
    // A missing field and one of the wrong type both read as an empty string, so only the mode can
    // make this call fail.
    auto text = [&](const char* key) {
        auto it = stream.find(key);
        return it != stream.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // Both kinds are listed unless the module says otherwise; nil keeps the default and does not
    // count as false.
    bool includeHidden = true, includeNotHidden = true;
    if (!lua_isnoneornil(L, 2)) includeHidden = lua_toboolean(L, 2) != 0;
    if (!lua_isnoneornil(L, 3)) includeNotHidden = lua_toboolean(L, 3) != 0;
    if (!s.chat || !s.chat->streamUserList) throw LuaArgError("streams are not available here");
    const Json list = s.chat->streamUserList(stream["mode"].get<int>(), text("subject"), text("subcontext"),
                                             text("label"), includeHidden, includeNotHidden);
    // An answer that is not a list is turned into an empty one, so a module can loop over the
    // result without a check.
    PushJson(L, list.is_array() ? list : Json::array());
    return 1;
}

// An nk function the server fills in (upvalue 2 its name): arguments and results as JSON.
int NkHosted(lua_State* L, State& s) {
    // One C function serves all hosted names; the name in the closure picks the target at each
    // call.
    const std::string name = lua_tostring(L, lua_upvalueindex(2));
    if (!s.hosted) throw LuaArgError(name + " is not available here");
    auto fn = s.hosted->find(name);
    if (fn == s.hosted->end()) throw LuaArgError(name + " is not available here");
    Json args = Json::array();
    const int top = lua_gettop(L);
    // A nil argument becomes a null and keeps its place, so the positions the hosted function
    // reads stay right even with gaps.
    for (int i = 1; i <= top; ++i) args.push_back(lua_isnil(L, i) ? Json() : ToJson(L, i, 0));
    const Json results = fn->second(args);
    // The results all stay on the stack together, so room for the whole number is reserved before
    // the first is pushed.
    if (!lua_checkstack(L, static_cast<int>(results.size()) + 4)) throw LuaArgError("too many results");
    for (const Json& r : results) {
        if (r.is_null()) lua_pushnil(L);
        else PushJson(L, r);
    }
    // Tells Lua how many values to take as results; an empty array means the function returns
    // nothing.
    return static_cast<int>(results.size());
}

struct NkEntry {
    const char* name;
    lua_CFunction fn;
};

// The names modules see, each bound to its wrapped function. PrepareState copies the table into
// every state, so a row added here is available in the pool and in matches alike.
const NkEntry kNk[] = {
    {"register_rpc", Guarded<NkRegisterRpc>},
    {"register_req_before", Guarded<NkRegisterReqBefore>},
    {"register_req_after", Guarded<NkRegisterReqAfter>},
    {"register_rt_before", Guarded<NkRegisterRtBefore>},
    {"register_matchmaker_matched", Guarded<NkRegisterMatchmakerMatched>},
    {"json_encode", Guarded<NkJsonEncode>},
    {"json_decode", Guarded<NkJsonDecode>},
    {"logger_debug", Guarded<NkLog<Diag::Level::Debug>>},
    {"logger_info", Guarded<NkLog<Diag::Level::Info>>},
    {"logger_warn", Guarded<NkLog<Diag::Level::Warning>>},
    {"logger_error", Guarded<NkLog<Diag::Level::Error>>},
    {"time", Guarded<NkTime>},
    {"uuid_v4", Guarded<NkUuidV4>},
    {"file_read", Guarded<NkFileRead>},
    {"storage_read", Guarded<NkStorageRead>},
    {"storage_write", Guarded<NkStorageWrite>},
    {"storage_list", Guarded<NkStorageList>},
    {"storage_delete", Guarded<NkStorageDelete>},
    {"leaderboard_create", Guarded<NkLeaderboardCreate>},
    {"leaderboard_record_write", Guarded<NkLeaderboardRecordWrite>},
    {"leaderboard_records_list", Guarded<NkLeaderboardRecordsList>},
    {"wallet_update", Guarded<NkWalletUpdate>},
    {"account_get_id", Guarded<NkAccountGetId>},
    {"users_get_id", Guarded<NkUsersGetId>},
    {"users_get_username", Guarded<NkUsersGetUsername>},
    {"friends_list", Guarded<NkFriendsList>},
    {"notification_send", Guarded<NkNotificationSend>},
    {"channel_id_build", Guarded<NkChannelIdBuild>},
    {"channel_message_send", Guarded<NkChannelMessageSend>},
    {"stream_user_list", Guarded<NkStreamUserList>},
    {"account_update_id", Guarded<NkAccountUpdateId>},
    {"match_create", Guarded<NkMatchCreate>},
    {"match_get", Guarded<NkMatchGet>},
    {"match_signal", Guarded<NkMatchSignal>},
};

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
    // In Lua 5.1 the open functions have to be called through Lua and not directly, with the
    // library name as their argument.
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// The libraries the Nakama Lua runtime documents: no io, no debug, and an os without its
// process and file functions.
void OpenLibraries(lua_State* L) {
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_package, LUA_LOADLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(L, luaopen_os, LUA_OSLIBNAME);
    lua_getglobal(L, LUA_OSLIBNAME);
    for (const char* name : {"execute", "exit", "getenv", "remove", "rename", "setlocale", "tmpname"}) {
        // Assigning nil removes the entry; the rest of the os table, such as time and date, stays
        // usable.
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
    for (const char* name : {"dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    // Modules come only from the runtime folder: drop the C-library searchers.
    lua_getglobal(L, LUA_LOADLIBNAME);
    // Slots 3 and 4 hold Lua 5.1's searchers for C libraries; 1 looks in package.preload and 2
    // along package.path. Clearing 4 before 3 keeps the list free of holes at every step.
    lua_getfield(L, -1, "loaders");
    lua_pushnil(L);
    lua_rawseti(L, -2, 4);
    lua_pushnil(L);
    lua_rawseti(L, -2, 3);
    lua_pop(L, 1);
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);
}

// Nakama runs functions, hooks and match handlers in states whose strings have no methods; only
// module loading sees them. Indexing a string then fails in the real server's words, positioned
// at the caller's line as a Lua error is.
int RefuseStringIndex(lua_State* L) {
    int type = lua_type(L, 2);
    // Only strings and numbers have a text of their own. For other keys the type name stands in
    // the message, so lua_tostring cannot return null here.
    const char* key = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, 2) : lua_typename(L, type);
    luaL_where(L, 2);
    lua_pushfstring(L, "attempt to index a non-table object(string) with key '%s'", key);
    lua_concat(L, 2);
    return lua_error(L);
}

// Turns a state whose modules have loaded into one that runs calls. `__metatable` keeps a call
// from reaching the string library through getmetatable("").
void CloseStringMethods(lua_State* L) {
    // Must run after the modules have loaded, as code that calls s:upper() at load time would fail
    // afterwards. The functions of the string library stay reachable by name, so string.upper(s)
    // still works.
    lua_newtable(L);
    lua_pushcfunction(L, RefuseStringIndex);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pushliteral(L, "");
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);  // every string shares the one metatable
    // Takes off the sample string and the new metatable; by now the string type itself holds a
    // reference to that metatable.
    lua_pop(L, 2);
}

std::string ErrorText(lua_State* L) {
    // lua_tostring gives null for a table, nil or a boolean, and building a std::string from null
    // is undefined, hence the fixed text.
    const char* s = lua_tostring(L, -1);
    return s ? s : "(error object is not a string)";
}

// "file.lua:12: boom" reaches the caller as "boom", as a real server answers.
std::string StripPosition(const std::string& message) {
    // Compiled once, on first use. The pattern is tied to the start of the text, so a position
    // that appears later in the message stays.
    static const std::regex position(R"(^[^\n:]+:\d+: )");
    return std::regex_replace(message, position, "", std::regex_constants::format_first_only);
}

// ---- hooks: the request messages as Nakama hands them to a before hook ----
enum class FieldKind { Text, Int32 };

struct MessageField {
    const char* name;
    FieldKind kind;
};

// A message that is one list of records.
struct MessageShape {
    const char* name;  // lower case
    const char* list;
    std::vector<MessageField> fields;
};

const std::vector<MessageShape>& Messages() {
    // Built on the first call and never changed, so the pointers that ShapeOf hands out stay
    // valid.
    static const std::vector<MessageShape> messages{
        {"writestorageobjects", "objects",
         {{"collection", FieldKind::Text}, {"key", FieldKind::Text}, {"value", FieldKind::Text},
          {"version", FieldKind::Text}, {"permission_read", FieldKind::Int32}, {"permission_write", FieldKind::Int32}}},
        {"deletestorageobjects", "object_ids",
         {{"collection", FieldKind::Text}, {"key", FieldKind::Text}, {"version", FieldKind::Text}}},
    };
    return messages;
}

// Messages of plain fields whose before hooks run here (the group requests), lower case.
bool IsPlainHookedMessage(const std::string& name) {
    // Must hold the names in lower case, because callers compare after lowering the message name.
    static const std::set<std::string> plain{"creategroup", "deletegroup", "joingroup", "leavegroup",
                                             "addgroupusers", "kickgroupusers", "bangroupusers",
                                             "promotegroupusers", "demotegroupusers", "listgroups",
                                             "listgroupusers", "listusergroups"};
    return plain.count(name) > 0;
}

const MessageShape* ShapeOf(const std::string& name) {
    // Null means that the message has no list shape; it can still be one of the plain messages.
    for (const MessageShape& m : Messages())
        if (name == m.name) return &m;
    return nullptr;
}

// The message of `in` with only its known fields, unset ones left out. A request's unknown
// members are dropped, as the gateway drops them; a hook's answer may hold none (`strict`).
// Returns the reason when a member has the wrong type.
std::optional<Json> Shaped(const MessageShape& shape, const Json& in, bool strict, std::string& why) {
    if (!in.is_object()) {
        why = "The request must be a JSON object.";
        return std::nullopt;
    }
    Json out = Json::object();
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (it.key() != shape.list) {
            // The same function serves both directions: what a client sends is cut down to the
            // known fields, while an unknown field in a hook's answer is an error.
            if (!strict) continue;
            why = "Unknown field '" + it.key() + "'.";
            return std::nullopt;
        }
        // A null list counts as absent, as does a null field inside a record below.
        if (it->is_null()) continue;
        if (!it->is_array()) {
            why = std::string("Field '") + shape.list + "' must be a list.";
            return std::nullopt;
        }
        Json list = Json::array();
        for (const Json& item : *it) {
            if (!item.is_object()) {
                why = std::string("Each entry of '") + shape.list + "' must be a JSON object.";
                return std::nullopt;
            }
            Json record = Json::object();
            for (auto f = item.begin(); f != item.end(); ++f) {
                auto known = std::find_if(shape.fields.begin(), shape.fields.end(),
                                          [&](const MessageField& m) { return f.key() == m.name; });
                if (known == shape.fields.end()) {
                    if (!strict) continue;
                    why = "Unknown field '" + f.key() + "'.";
                    return std::nullopt;
                }
                if (f->is_null()) continue;
                if (known->kind == FieldKind::Text) {
                    if (!f->is_string()) {
                        why = "Field '" + f.key() + "' must be a string.";
                        return std::nullopt;
                    }
                    // An empty text is left out, so the hook sees nil for it, the same as for a
                    // field that was not sent.
                    if (!f->get_ref<const std::string&>().empty()) record[f.key()] = *f;
                } else {
                    auto v = ReadInt64(*f);
                    // The last condition refuses a fraction such as 1.5 even where ReadInt64 would
                    // accept it; the range test keeps the value within an Int32 field.
                    if (!v || *v < INT32_MIN || *v > INT32_MAX || (f->is_number_float() && std::floor(f->get<double>()) != f->get<double>())) {
                        why = "Field '" + f.key() + "' must be a number.";
                        return std::nullopt;
                    }
                    record[f.key()] = *v;
                }
            }
            list.push_back(std::move(record));
        }
        // A list without entries is dropped, so a request with an empty list and one without a
        // list look the same to the hook.
        if (!list.empty()) out[shape.list] = std::move(list);
    }
    return out;
}

void PushEnvTable(lua_State* L, const RuntimeEnv* env) {
    lua_pushstring(L, "env");
    // Expects the context table on top of the stack and adds `env` to it. Without an environment
    // the field is still there as an empty table, so modules can index it.
    lua_createtable(L, 0, env ? static_cast<int>(env->size()) : 0);
    if (env)
        for (const auto& [k, v] : *env) SetString(L, k.c_str(), v);
    lua_rawset(L, -3);
}

// The context table a server function or hook gets.
void PushContext(lua_State* L, const RpcContext& context, const RuntimeEnv* env) {
    // Empty values are left out, so a module sees nil and not "" when a call has no user or no
    // session.
    lua_createtable(L, 0, 6);
    if (!context.userId.empty()) SetString(L, "user_id", context.userId);
    if (!context.username.empty()) SetString(L, "username", context.username);
    if (!context.sessionId.empty()) SetString(L, "session_id", context.sessionId);
    SetString(L, "execution_mode", context.executionMode);
    SetString(L, "node", "glimmark");
    PushEnvTable(L, env);
    if (!context.vars.empty()) {
        lua_pushstring(L, "vars");
        lua_newtable(L);
        for (const auto& [k, v] : context.vars) SetString(L, k.c_str(), v);
        lua_rawset(L, -3);
    }
}

// The error a failed call left on the stack: error({"message", code}) carries its gRPC code,
// any other error is code 13 with the position taken off.
RpcFailure FailureOf(lua_State* L) {
    // Reads the error at the top of the stack but does not remove it; the caller restores the
    // stack. error({"no gold", 9}) gives the message "no gold" with code 9.
    RpcFailure failure{kInternal, ""};
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_rawgeti(L, -1, 1);
        if (lua_isstring(L, -1)) failure.message = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 2);
        if (lua_type(L, -1) == LUA_TNUMBER) {
            int code = static_cast<int>(lua_tonumber(L, -1));
            // Codes outside 1 to 16 are ignored, so {"x", 42} keeps the internal code and 0, which
            // means success in gRPC, cannot mark a failure.
            if (code > 0 && code <= 16) failure.code = code;
        }
        lua_pop(L, 1);
    } else {
        failure.message = StripPosition(ErrorText(L));
    }
    return failure;
}

}  // namespace

LuaRuntime::LuaRuntime(Store& store, MillisClock nowMillis, int poolSize)
    : store_(store), nowMillis_(std::move(nowMillis)), poolSize_(std::max(2, poolSize)) {}

// Defined here and not in the header, because destroying the pool needs the full definition of
// State, which only this file has.
LuaRuntime::~LuaRuntime() = default;

namespace {

// A state with the libraries, the nk table and every module compiled into package.preload.
template <class Modules>
void PrepareState(State& state, const std::filesystem::path& folder, const Modules& modules) {
    // The fields of the state, `hosted` above all, must be filled in before this call, as the nk
    // table is built from them. If it throws, the state's destructor closes L.
    state.L = luaL_newstate();
    if (!state.L) throw std::runtime_error("cannot create a Lua state");
    lua_State* L = state.L;
    OpenLibraries(L);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kRpcTable);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kBeforeTable);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kAfterTable);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kRtBeforeTable);
    lua_getglobal(L, LUA_LOADLIBNAME);
    // A single search pattern below the runtime folder replaces Lua's default path.
    lua_pushstring(L, (folder / "?.lua").string().c_str());
    lua_setfield(L, -2, "path");
    // require("nakama") answers the nk table.
    lua_getfield(L, -1, "loaded");
    lua_newtable(L);
    for (const NkEntry& e : kNk) {
        // Each closure carries the address of the state as upvalue 1, where Guarded reads it back.
        lua_pushlightuserdata(L, &state);
        lua_pushcclosure(L, e.fn, 1);
        lua_setfield(L, -2, e.name);
    }
    if (state.hosted)
        for (const auto& [name, fn] : *state.hosted) {
            // Set after the built-in entries, so a hosted function with the same name takes the
            // place of a built-in one.
            lua_pushlightuserdata(L, &state);
            lua_pushlstring(L, name.data(), name.size());
            lua_pushcclosure(L, Guarded<NkHosted>, 2);
            lua_setfield(L, -2, name.c_str());
        }
    lua_setfield(L, -2, "nakama");
    lua_pop(L, 1);
    // Modules are only compiled here. Their code runs when something first requires them, and
    // since package.preload is searched first, the files are not read again.
    lua_getfield(L, -1, "preload");
    for (const auto& m : modules) {
        if (luaL_loadbuffer(L, m.text.data(), m.text.size(), m.chunk.c_str()) != 0)
            throw std::runtime_error(ErrorText(L));
        lua_setfield(L, -2, m.name.c_str());
    }
    lua_pop(L, 2);
}

// The collector of a pool state waits for about kGcHeadroomKb of new garbage before a cycle (at
// least the default doubling, at most ten times what the modules keep): each cycle walks all the
// modules' code and tables, which outweigh what one call leaves behind many times over.
constexpr int kGcHeadroomKb = 4096;

void PaceCollector(lua_State* L) {
    // A full cycle first, so that the count covers only what the modules keep and not the garbage
    // from loading.
    lua_gc(L, LUA_GCCOLLECT, 0);
    const int liveKb = std::max(1, lua_gc(L, LUA_GCCOUNT, 0));
    // The pause is a percentage of live memory. With 2048 KB live it is 100 + 409600 / 2048 = 300,
    // so the next cycle starts at three times that size. 8192 KB gives 150, raised to 200; 100 KB
    // gives 4196, cut to 1000.
    lua_gc(L, LUA_GCSETPAUSE, std::clamp(100 + 100 * kGcHeadroomKb / liveKb, 200, 1000));
}

}  // namespace

// Reads all modules into memory, builds every state of the pool from them and takes the new set
// over only at the end. An error on the way throws and leaves the members as they were.
void LuaRuntime::Load(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw std::runtime_error("runtime path is not a folder: " + folder.string());
    // Every .lua under the folder is a module named by its relative path ("a/b.lua" is "a.b").
    std::vector<Module> modules;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file() || it->path().extension() != ".lua") continue;
        fs::path rel = fs::relative(it->path(), folder);
        std::string name = rel.generic_string();
        // Cuts off the four characters of ".lua", which the extension test above has made sure of.
        name.resize(name.size() - 4);
        std::replace(name.begin(), name.end(), '/', '.');
        std::string error;
        auto text = Quillmoor::Platform::Files::ReadText(it->path(), &error);
        if (!text) throw std::runtime_error(it->path().string() + ": " + error);
        // The leading "@" tells Lua that the chunk name is a file name, so errors read
        // "a/b.lua:12: ..." and StripPosition can find the position.
        modules.push_back({name, "@" + rel.generic_string(), std::move(*text)});
    }
    // Directory order is not defined. Sorting gives every state, and every start, the same load
    // order, and so the same winner when two modules register one name.
    std::sort(modules.begin(), modules.end(), [](const Module& a, const Module& b) { return a.name < b.name; });

    std::vector<std::unique_ptr<State>> states;
    for (int n = 0; n < poolSize_; ++n) {
        auto state = std::make_unique<State>();
        state->store = &store_;
        state->nowMillis = nowMillis_;
        state->folder = folder;
        state->matches = matchHost_;
        // Addresses of this object's members, so the runtime must not move while its states exist.
        state->notify = &notificationSender_;
        state->online = &onlineCheck_;
        state->chat = &chatBackend_;
        state->hosted = &hosted_;
        state->env = &env_;
        PrepareState(*state, folder, modules);
        lua_State* L = state->L;
        // Each module is required once, in name order.
        for (const Module& m : modules) {
            lua_getglobal(L, "require");
            lua_pushstring(L, m.name.c_str());
            // Runs the module. One that another module has already required comes from
            // package.loaded and does not run twice.
            if (lua_pcall(L, 1, 0, 0) != 0) {
                std::string message = ErrorText(L);
                lua_pop(L, 1);
                throw std::runtime_error(message);
            }
        }
        // Only now, as module code may use string methods while it loads.
        CloseStringMethods(L);
        PaceCollector(L);
        // A call can land on any state, so all must offer the same functions. A module that
        // registers depending on the time or on chance is caught here and fails the load.
        if (n > 0 && (state->registered != states.front()->registered || state->hooks != states.front()->hooks ||
                      state->afterHooks != states.front()->afterHooks ||
                      state->rtHooks != states.front()->rtHooks || state->matchedHook != states.front()->matchedHook))
            throw std::runtime_error("modules registered different functions in different states");
        states.push_back(std::move(state));
    }
    states_ = std::move(states);
    // The first state speaks for all, since the loop has shown them to be equal. These copies can
    // be read without locking a state.
    rpcIds_ = states_.front()->registered;
    beforeIds_ = states_.front()->hooks;
    afterIds_ = states_.front()->afterHooks;
    rtBeforeIds_ = states_.front()->rtHooks;
    matchedHook_ = states_.front()->matchedHook;
    folder_ = folder;
    // Kept with their text, because NewMatchState compiles them again for each match.
    modules_ = std::move(modules);
    loaded_ = true;
    // Such a hook is registered without an error but no request ever reaches it, so the load
    // points it out.
    for (const std::string& id : beforeIds_)
        if (!ShapeOf(id) && !IsPlainHookedMessage(id)) Diag::Warn("lua", "the before hook of '" + id + "' never runs on this server");
}

// Builds a state outside the pool, owned by whoever holds the pointer. Modules are compiled but
// not run; the match's handler is required later. Registrations are ignored, since the pool's
// states already hold those functions.
std::shared_ptr<LuaRuntime::State> LuaRuntime::NewMatchState() const {
    if (!loaded_) throw std::runtime_error("no runtime is loaded");
    auto state = std::make_shared<State>();
    state->store = &store_;
    state->nowMillis = nowMillis_;
    state->folder = folder_;
    state->matches = matchHost_;
    state->notify = &notificationSender_;
    state->online = &onlineCheck_;
    state->chat = &chatBackend_;
    state->hosted = &hosted_;
    state->env = &env_;
    state->ignoreRegistrations = true;
    PrepareState(*state, folder_, modules_);
    // A real server's match states never had string methods, even while the handler loads.
    CloseStringMethods(state->L);
    return state;
}

lua_State* LuaRuntime::Handle(State& state) { return state.L; }

Json LuaToJson(lua_State* L, int index) {
    // Turns a relative index into an absolute one before ToJson pushes anything: with five values
    // on the stack, -1 becomes 5.
    if (index < 0) index = lua_gettop(L) + index + 1;
    return ToJson(L, index, 0);
}

void LuaPushJson(lua_State* L, const Json& value) { PushJson(L, value); }

void LuaPushEnv(lua_State* L, const RuntimeEnv& env) {
    // Leaves one new table on the stack, the context of a match, which names no user or session.
    lua_createtable(L, 0, 7);
    SetString(L, "execution_mode", "match");
    SetString(L, "node", "glimmark");
    PushEnvTable(L, &env);
}

// The ids are stored in lower case and `id` is compared as it is, so the caller has to lower it
// first. The same holds for Call.
bool LuaRuntime::Has(const std::string& id) const { return rpcIds_.count(id) > 0; }

// Runs one server function and reports the result by value: not found, a failure with code and
// message, or a payload. Errors raised in the module end up in `failure` and are not thrown.
RpcOutcome LuaRuntime::Call(const std::string& id, const RpcContext& context, const std::string& payload) {
    RpcOutcome out;
    if (states_.empty() || !rpcIds_.count(id)) {
        out.found = false;
        return out;
    }
    // The states take turns. The lock may have to wait when the chosen state is still busy, even
    // if another one is free.
    State& state = *states_[next_++ % states_.size()];
    std::lock_guard lock(state.mutex);
    lua_State* L = state.L;
    int base = lua_gettop(L);
    // Fetches the function from the registry table and then removes the table beneath it, so that
    // function, context and payload lie in the order lua_pcall wants.
    lua_getfield(L, LUA_REGISTRYINDEX, kRpcTable);
    lua_pushlstring(L, id.data(), id.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    PushContext(L, context, state.env);
    lua_pushlstring(L, payload.data(), payload.size());
    if (lua_pcall(L, 2, 1, 0) != 0) {
        out.failure = FailureOf(L);
    } else if (lua_type(L, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        // The payload is copied before the stack is cut back. A nil result falls through all
        // branches and leaves an empty payload without a failure.
        out.payload.assign(s, n);
    } else if (!lua_isnil(L, -1)) {
        out.failure = RpcFailure{kInternal, "Runtime function returned invalid data - only allowed one return value of type String/Byte."};
    }
    // Pool states are used again and again; a value left behind by each call would fill the stack
    // in time.
    lua_settop(L, base);
    return out;
}

// Gives back the request to go on with: unchanged when no hook applies, otherwise the hook's
// answer. A hook that fails, answers nil or answers something of the wrong form ends in an
// ApiError, so the caller's own work does not start.
Json LuaRuntime::BeforeRequest(const std::string& message, const RpcContext& context, const Json& request) {
    std::string id = message;
    std::transform(id.begin(), id.end(), id.begin(), ::tolower);
    const MessageShape* shape = ShapeOf(id);
    if (states_.empty() || !beforeIds_.count(id) || (!shape && !IsPlainHookedMessage(id))) return request;
    std::string why;
    // A message of plain fields goes to its hook as the handler read it.
    std::optional<Json> passed = shape ? Shaped(*shape, request, false, why) : std::optional<Json>(request);
    // Thrown before a state is taken, so a malformed request is refused without running any module
    // code.
    if (!passed) throw ApiError(kInvalidArgument, why);

    State& state = *states_[next_++ % states_.size()];
    std::lock_guard lock(state.mutex);
    lua_State* L = state.L;
    const int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kBeforeTable);
    lua_pushlstring(L, id.data(), id.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    RpcContext hookContext = context;
    // Set here whatever the caller passed, on a copy that leaves the caller's context alone.
    hookContext.executionMode = "before";
    std::optional<Json> answer;
    std::optional<RpcFailure> failure;
    // lua_pcall catches errors raised by the hook. The try block is for the C++ side, where a
    // value nested too deeply or one that has no JSON form throws while being converted.
    try {
        PushContext(L, hookContext, state.env);
        PushJson(L, *passed);
        if (lua_pcall(L, 2, 1, 0) != 0) failure = FailureOf(L);
        else if (!lua_isnil(L, -1)) answer = ToJson(L, lua_gettop(L), 0);
    } catch (const std::exception& e) {
        lua_settop(L, base);
        Diag::Error("lua", "the before hook of '" + id + "' answered what no request can be: " + e.what());
        throw ApiError(kInternal, "Could not complete runtime Before function.");
    }
    // An error and a nil answer are different outcomes: the first carries the hook's own code and
    // message, the second is answered with Not Found.
    const bool refused = !failure && !answer;
    lua_settop(L, base);
    if (failure) throw ApiError(failure->code, failure->message);
    // A hook that answers nothing turns the call off.
    if (refused) throw ApiError(kNotFound, "Requested resource was not found.");
    // Checked strictly this time, so a misspelled field in the hook's answer is reported and not
    // silently dropped.
    std::optional<Json> replaced = shape ? Shaped(*shape, *answer, true, why) : std::optional<Json>(*answer);
    // A plain message must come back as an object; an empty list passes as well and means a
    // message without fields.
    if (!shape && !replaced->is_object() && !(replaced->is_array() && replaced->empty())) {
        why = "The request must be a JSON object.";
        // Sends this case through the same log entry and error as a failed shape check. The reason
        // goes to the log only, and the client gets a general message.
        replaced.reset();
    }
    if (!replaced) {
        Diag::Error("lua", "the before hook of '" + id + "' answered what no request can be: " + why);
        throw ApiError(kInternal, "Could not complete runtime Before function.");
    }
    return *replaced;
}

}  // namespace GlimmarkServer

namespace GlimmarkServer {

// Like the other lookups it expects the id in lower case, for example "matchmakeradd".
bool LuaRuntime::HasRealtimeBefore(const std::string& id) const { return rtBeforeIds_.count(id) > 0; }

// The counterpart of BeforeRequest for socket messages. It does not throw for a bad answer but
// reports through `outcome`, so one message can be refused while the caller carries on. Without a
// hook the envelope comes back as it was.
RealtimeBeforeResult LuaRuntime::BeforeRealtime(const std::string& id, const RpcContext& context, const Json& envelope) {
    RealtimeBeforeResult out;
    if (states_.empty() || !rtBeforeIds_.count(id)) {
        out.envelope = envelope;
        return out;
    }
    State& state = *states_[next_++ % states_.size()];
    std::lock_guard lock(state.mutex);
    lua_State* L = state.L;
    const int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kRtBeforeTable);
    lua_pushlstring(L, id.data(), id.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    RpcContext hookContext = context;
    hookContext.executionMode = "before";
    try {
        PushContext(L, hookContext, state.env);
        PushJson(L, envelope);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            out.outcome = RealtimeBeforeResult::Refused;
            // Only the text is passed on; the code the hook may have given is not used here.
            out.message = FailureOf(L).message;
        } else if (lua_isnil(L, -1)) {
            out.outcome = RealtimeBeforeResult::Disabled;
        } else if (lua_type(L, -1) != LUA_TTABLE) {
            // Thrown only to reach the catch block below, which logs all unusable answers in one
            // place and gives the client a general text.
            throw std::runtime_error("not a table");
        } else {
            out.envelope = ToJson(L, lua_gettop(L), 0);
            // An empty table reads as a list; as a message it is an empty one.
            if (out.envelope.is_array() && out.envelope.empty()) out.envelope = Json::object();
            if (!out.envelope.is_object()) throw std::runtime_error("not a message");
        }
    } catch (const std::exception& e) {
        Diag::Error("lua", "the before hook of '" + id + "' answered what no message can be: " + e.what());
        out.outcome = RealtimeBeforeResult::Refused;
        out.message = "Could not complete runtime Before function.";
    }
    lua_settop(L, base);
    return out;
}

// Lets a module turn a completed matchmaking into a match. Returns the match id the hook gave, or
// nothing when there is no hook or it answered nil; any other result is thrown as an error.
std::optional<std::string> LuaRuntime::MatchmakerMatched(const Json& entries) {
    if (states_.empty() || !matchedHook_) return std::nullopt;
    State& state = *states_[next_++ % states_.size()];
    std::lock_guard lock(state.mutex);
    lua_State* L = state.L;
    const int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kMatchedHook);
    std::optional<std::string> id;
    std::string error;
    try {
        // The context is built by hand because the call belongs to no single user.
        lua_createtable(L, 0, 4);
        SetString(L, "execution_mode", "matchmaker");
        SetString(L, "node", "glimmark");
        PushEnvTable(L, state.env);
        PushJson(L, entries);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            error = "Error running runtime Matchmaker Matched hook: " + FailureOf(L).message;
        } else if (lua_type(L, -1) == LUA_TSTRING) {
            id = lua_tostring(L, -1);
            auto dot = id->find('.');
            // A match id is a UUID, a dot and a further part. Only the part before the first dot
            // is checked; whether such a match exists is not tested here.
            if (dot == std::string::npos || !IsUuid(id->substr(0, dot)))
                error = "Invalid return value from runtime Matchmaker Matched hook, not a valid match ID.";
        } else if (!lua_isnil(L, -1)) {
            error = "Unexpected return type from runtime Matchmaker Matched hook, must be string or nil.";
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    lua_settop(L, base);
    // Thrown only after the stack has been restored, so a failed hook leaves the state ready for
    // the next call.
    if (!error.empty()) throw std::runtime_error(error);
    return id;
}

// Runs after the request has taken effect, so a failure can no longer undo it: errors are logged
// and the caller hears nothing. Unlike the before hooks, any message name with a registered
// function is accepted.
void LuaRuntime::AfterRequest(const std::string& message, const RpcContext& context, const Json& incoming) {
    std::string id = message;
    std::transform(id.begin(), id.end(), id.begin(), ::tolower);
    if (states_.empty() || !afterIds_.count(id)) return;
    State& state = *states_[next_++ % states_.size()];
    std::lock_guard lock(state.mutex);
    lua_State* L = state.L;
    const int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kAfterTable);
    lua_pushlstring(L, id.data(), id.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    RpcContext hookContext = context;
    hookContext.executionMode = "after";
    try {
        PushContext(L, hookContext, state.env);
        lua_pushnil(L);  // the outgoing message: these requests answer nothing
        PushJson(L, incoming);
        // Three arguments, the context, the outgoing message and the incoming one, and no results:
        // whatever the hook returns is dropped by Lua.
        if (lua_pcall(L, 3, 0, 0) != 0) {
            const RpcFailure failure = FailureOf(L);
            Diag::Warn("lua", "the after hook of '" + id + "' failed: " + failure.message);
        }
    } catch (const std::exception& e) {
        Diag::Warn("lua", "the after hook of '" + id + "' failed: " + e.what());
    }
    lua_settop(L, base);
}

}  // namespace GlimmarkServer
