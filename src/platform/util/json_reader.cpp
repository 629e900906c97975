/*
 * Parses a JSON text into an ordered nlohmann value and refuses malformed text or nesting beyond a
 * limit. ParseJsonWithin runs a Reader: Value chooses a method by the next character, and Object
 * and Array call Value again for what they hold. They share the cursor p_, which only moves
 * forwards, and report failure by returning false, after which neither the cursor nor a partly
 * written result is meant to be used. Members and items wait in levels_ until their container
 * closes.
 */
#include "platform/util/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <locale.h>

namespace Quillmoor::Platform {
namespace {

using Json = nlohmann::ordered_json;

// One recursive-descent pass over the text. An object's members and an array's items are gathered
// on a list of their depth first, so each container's storage is allocated once, at its size.
class Reader {
public:
    // Keeps pointers into the caller's text, which must outlive the reader. The text needs no
    // terminating zero, as reads are checked against end_.
    Reader(std::string_view text, int maxDepth) : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    bool Document(Json& out) {
        // Like nlohmann's parser: a UTF-8 byte order mark before the value is skipped.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        SkipSpace();
        // Depth counts the containers already open. With a limit of 1, `[1]` passes and `[[1]]`
        // fails in Open.
        if (!Value(out, 0)) return false;
        SkipSpace();
        // Only white space may follow the value: `1 2` stops at the 2 and fails.
        return p_ == end_;
    }

private:
    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // The length is compared first, so a cut-off `tru` is refused without reading past the end.
    bool Literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Expects white space to be skipped already. A character that starts no value falls through to
    // Number, which refuses it. For the literals `out` is set before the word is checked, so it
    // means nothing when the result is false.
    bool Value(Json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                out = true;
                return Literal("true", 4);
            case 'f':
                out = false;
                return Literal("false", 5);
            case 'n':
                out = nullptr;
                return Literal("null", 4);
            default:
                return Number(out);
        }
    }

    // The open container of one depth: only one is open per depth at a time.
    struct Level {
        // Both lists are emptied but not freed after use, so the next container of the same depth
        // reuses their storage.
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> items;
    };

    // Looked up again after each value: a deeper container may grow the list of levels.
    Level& At(int depth) { return levels_[static_cast<std::size_t>(depth - 1)]; }

    // Enters the container whose bracket p_ stands on. The limit is checked before anything inside
    // is read, which also bounds the recursion through Value. A limit of 0 refuses every container
    // but still admits a plain number or string.
    bool Open(int depth) {
        if (depth > maxDepth_) return false;
        if (levels_.size() < static_cast<std::size_t>(depth)) levels_.resize(static_cast<std::size_t>(depth));
        ++p_;
        SkipSpace();
        return true;
    }

    bool Object(Json& out, int depth) {
        if (!Open(depth)) return false;
        At(depth).members.clear();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            out = Json::object();
            return true;
        }
        for (;;) {
            SkipSpace();
            // A key is required after a comma too, so `{"a":1,}` fails here.
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            SkipSpace();
            Json value;
            if (!Value(value, depth)) return false;
            // A repeated key keeps its first place and takes the last value, as nlohmann does.
            auto& members = At(depth).members;
            // `{"a":1,"b":2,"a":3}` ends up as a = 3, then b = 2.
            bool repeated = false;
            for (auto& member : members)
                if (member.first == key) {
                    member.second = std::move(value);
                    repeated = true;
                    break;
                }
            if (!repeated) members.emplace_back(std::move(key), std::move(value));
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
        auto& members = At(depth).members;
        out = Json::object();
        // get_ref throws unless the value already holds an object, hence the assignment before it.
        auto& object = out.get_ref<Json::object_t&>();
        object.reserve(members.size());
        // emplace_back adds at the end without looking for an equal key; the loop above has
        // already made the keys unique.
        for (auto& member : members) object.emplace_back(std::move(member.first), std::move(member.second));
        members.clear();
        return true;
    }

    bool Array(Json& out, int depth) {
        if (!Open(depth)) return false;
        At(depth).items.clear();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = Json::array();
            return true;
        }
        for (;;) {
            SkipSpace();
            Json value;
            // In `[1,]` the closing bracket reaches Number as if it began a value, and is refused
            // there.
            if (!Value(value, depth)) return false;
            At(depth).items.push_back(std::move(value));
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
        auto& items = At(depth).items;
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(items.size());
        for (auto& item : items) array.push_back(std::move(item));
        items.clear();
        return true;
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four digits, the highest first: `00e9` gives 0xE9. The cursor moves only when
    // all four are valid.
    bool Hex4(unsigned& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(p_[i]);
            if (h < 0) return false;
            v = v * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        return true;
    }

    // Expects a code point that is no surrogate and at most 0x10FFFF, which String ensures. 0xE9
    // becomes the bytes C3 A9, and 0x20AC becomes E2 82 AC.
    static void AppendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Well-formed UTF-8 only (no overlong forms, no surrogates, nothing above U+10FFFF).
    bool Utf8Sequence(std::string& s) {
        const auto b0 = static_cast<unsigned char>(*p_);
        int extra;
        // The range allowed for the second byte. E0 and F0 raise its lower end to shut out
        // overlong forms, ED lowers the upper end to shut out surrogates, and F4 lowers it to stop
        // at U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // The lead byte counts as well: with extra = 2, three bytes must be left.
        if (end_ - p_ <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            const auto b = static_cast<unsigned char>(p_[i]);
            if (b < lo || b > hi) return false;
            // The narrowed range applies to the second byte only; later ones take the full 80 to
            // BF.
            lo = 0x80;
            hi = 0xBF;
        }
        s.append(p_, static_cast<std::size_t>(extra + 1));
        p_ += extra + 1;
        return true;
    }

    // Appends the decoded text to `s` and leaves p_ just after the closing quote. Each turn copies
    // a plain run, then deals with the one character that ended it.
    bool String(std::string& s) {
        ++p_;  // the opening quote
        for (;;) {
            // Copy the plain run at once.
            const char* run = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            s.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // A raw control character, such as a line break, is not allowed inside a JSON string;
            // it has to be escaped.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!Utf8Sequence(s)) return false;
                continue;
            }
            // A backslash escape.
            if (++p_ == end_) return false;
            // Steps past the escape letter, so for `u` the cursor is on the first hex digit.
            const char e = *p_++;
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u': {
                    unsigned cp;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low;
                        // A high surrogate counts only with a low one escaped directly after it.
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    AppendUtf8(s, cp);
                    break;
                }
                default: return false;
            }
        }
    }

    // JSON's number grammar; integers keep nlohmann's types (unsigned unless negative) and fall
    // back to a double when they do not fit 64 bits.
    bool Number(Json& out) {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // A leading zero stands alone: `012` ends after the 0, and the caller then refuses the 1.
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        } else {
            return false;
        }
        // A fraction or an exponent makes the value a double even when it is whole, as in `1.0` or
        // `1e2`.
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            const char* digits = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == digits) return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            const char* digits = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == digits) return false;
        }
        if (integral) {
            if (negative) {
                std::int64_t v = 0;
                // from_chars reads the minus sign itself, so parsing begins at `start`.
                const auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                const auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            }
        }
        // Integers too large for 64 bits arrive here as well: 18446744073709551616, one above the
        // unsigned maximum, becomes a double.
        double d = 0;
        const auto r = std::from_chars(start, p_, d);
        // An out-of-range result also leaves r.ptr at the end of the number, so it passes this
        // check and is handled next.
        if (r.ptr != p_) return false;
        if (r.ec == std::errc::result_out_of_range) d = OutOfRange(start, p_);
        // `1e400` comes back as infinity and is refused, while `1e-400` comes back as zero and is
        // kept.
        if (!std::isfinite(d)) return false;
        out = d;
        return true;
    }

    // nlohmann takes strtod's answer for these (zero, or an infinity that it refuses), so the
    // reader does too.
    static double OutOfRange(const char* start, const char* end) {
        // Plain strtod follows the process locale, where the decimal point may be a comma. This
        // "C" locale is made on first use and kept for later calls.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        // strtod_l needs a terminating zero, which the viewed text may not have.
        const std::string digits(start, end);
        return strtod_l(digits.c_str(), nullptr, c);
    }

    const char* p_;
    const char* end_;
    int maxDepth_;
    // Indexed by depth - 1; it grows to the deepest nesting met and does not shrink.
    std::vector<Level> levels_;
};

}  // namespace

// `out` is assigned only after the whole text has parsed, so a failure leaves the caller's value
// as it was.
bool ParseJsonWithin(std::string_view text, int maxDepth, nlohmann::ordered_json& out) {
    Reader reader(text, maxDepth);
    Json value;
    if (!reader.Document(value)) return false;
    out = std::move(value);
    return true;
}

}  // namespace Quillmoor::Platform
