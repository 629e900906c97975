/*
 * Converts between the server's values and the text that goes over the wire: dates, URL and Base64
 * encoding, query strings, JSON, MD5 and UTF-8 checks. The functions keep no shared state beyond a
 * per-thread cache of the last date and the MD5 algorithm fetched once. Decoders report bad input
 * through an empty optional instead of throwing, while UrlDecode passes what it cannot decode
 * through unchanged. AppendJsonQuoted writes strings without building a JSON tree and falls back
 * to the tree's own dump when the text is not UTF-8.
 */
#include "wire.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdio>
#include <climits>
#include <ctime>

#include <openssl/evp.h>

#include "platform/util/json_depth.h"

namespace GlimmarkServer {

std::string Rfc3339(int64_t unixSeconds) {
    // Replies stamp many times with the same second.
    thread_local int64_t lastSeconds = INT64_MIN;
    // Each thread has its own pair, so no lock is needed.
    thread_local std::string last;
    if (unixSeconds == lastSeconds) return last;
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    lastSeconds = unixSeconds;
    last = buf;
    return last;
}

std::string HttpDate(int64_t unixSeconds) {
    // Every response carries one, nearly always of the same second as the one before.
    thread_local int64_t lastSeconds = INT64_MIN;
    thread_local std::string last;
    if (unixSeconds == lastSeconds) return last;
    // English names from fixed tables, because strftime would take them from the current locale.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    lastSeconds = unixSeconds;
    last = buf;
    return last;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The form-encoding rule for a space. UrlEncode writes a space as "%20" and a plus as
        // "%2B", so its output comes back unchanged.
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A". The index then skips both digits.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            // Also reached by a "%" without two hex digits after it, so "100%" stays "100%".
            out += c;
        }
    }
    return out;
}

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum must not be given a negative value and the shifts below serve as
    // table indexes.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Base64Encode(std::string_view bytes, bool urlSafe, bool pad) {
    const char* alphabet = urlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                   : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The exact padded length: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    // One byte left over fills two characters, the second with four zero bits at its end: "A" is
    // 65 and becomes "QQ", plus "==" when padded.
    if (rest == 1) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (pad) out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        if (pad) out += '=';
    }
    return out;
}

// Takes both alphabets, with or without padding, so it reads the tokens and cursors alike. Any
// other character, white space included, makes the whole text invalid.
std::optional<std::string> Base64Decode(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+' || c == '-') v = 62;
        else if (c == '/' || c == '_') v = 63;
        else return std::nullopt;
        // Old bits run off the top of acc, which is harmless: fewer than 8 are pending before each
        // step, so at most 13 matter. "QQ" gives 16 * 64 + 16 = 1040, and shifted right by the 4
        // spare bits that is 65, "A".
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    if (bits >= 6) return std::nullopt;  // a lone trailing character carries no byte
    return out;
}

// The first match wins when a name is repeated; All returns every value in the order of the query.
std::optional<std::string> Query::Get(std::string_view name) const {
    for (const auto& [k, v] : items)
        if (k == name) return v;
    return std::nullopt;
}

std::vector<std::string> Query::All(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : items)
        if (k == name) out.push_back(v);
    return out;
}

// Splits before decoding, so an encoded "&" or "=" stays part of its name or value. "a=1&&b" gives
// "a" with "1" and "b" with an empty value; empty parts are dropped.
Query ParseQuery(std::string_view text) {
    Query q;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view part = text.substr(0, amp);
        if (!part.empty()) {
            size_t eq = part.find('=');
            if (eq == std::string_view::npos) q.items.emplace_back(UrlDecode(part), "");
            else q.items.emplace_back(UrlDecode(part.substr(0, eq)), UrlDecode(part.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return q;
}

bool WithinDepth(std::string_view text, int maxDepth) { return Quillmoor::Platform::JsonNestsWithin(text, maxDepth); }

// The depth is checked before parsing, which also bounds the recursion of WriteNormal for values
// that come from here. The error text is written only on failure, and only if the caller passed a
// place for it.
std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    if (!WithinDepth(text)) {
        if (error) *error = "JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

static void WriteNormal(const Json& v, std::string& out) {
    if (v.is_object()) {
        std::vector<const std::string*> keys;
        // Pointers to the keys inside v, which stay valid because v is not changed here.
        for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(&it.key());
        // Shorter keys come first and equal lengths go by bytes, so "b" stands before "aa". The
        // order does not depend on how the object was built.
        std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) {
            return a->size() != b->size() ? a->size() < b->size() : *a < *b;
        });
        out += '{';
        bool first = true;
        for (const std::string* k : keys) {
            if (!first) out += ", ";
            first = false;
            out += Json(*k).dump();
            out += ": ";
            WriteNormal(v.at(*k), out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            WriteNormal(v[i], out);
        }
        out += ']';
    } else {
        // Bytes that are not UTF-8 become replacement characters here; a plain dump() would throw.
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string NormalJson(const Json& value) {
    std::string out;
    WriteNormal(value, out);
    return out;
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    static EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);  // fetched once, not per call
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, md5, nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Checks the shape only, 8-4-4-4-12 hex digits in either case; the version and variant digits may
// be anything.
bool IsUuid(std::string_view t) {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != '-') return false;
        } else if (HexValue(t[i]) < 0) {
            return false;
        }
    }
    return true;
}

// The length of the well-formed UTF-8 sequence that starts `s` (a byte of 0x80 or more), or 0.
static size_t Utf8SequenceLength(const unsigned char* s, size_t available) {
    const unsigned char c = s[0];
    size_t n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        // n counts the bytes that follow the lead byte, and cp starts with the lead byte's payload
        // bits.
        n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3, cp = c & 0x07;
    } else {
        return 0;
    }
    // available includes the lead byte, so n + 1 bytes are needed.
    if (available <= n) return 0;
    for (size_t k = 1; k <= n; ++k) {
        const unsigned char d = s[k];
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses code points written longer than necessary, those past the Unicode range and
    // surrogates. C0 80 decodes to 0, below the 0x80 that two bytes must reach; ED A0 80 decodes
    // to 0xD800, a surrogate.
    if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n + 1;
}

void AppendJsonQuoted(std::string& out, std::string_view text) {
    const char* s = text.data();
    const size_t n = text.size();
    // Remembered so that the fallback can drop what this call has written and leave the caller's
    // earlier text alone.
    const size_t start = out.size();
    out += '"';
    size_t run = 0;  // bytes copied as they are
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s + i), n - i);
            if (length == 0) {
                // Not UTF-8: the dump's replacement characters, as the tree writes them.
                out.resize(start);
                out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
                return;
            }
            i += length;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        // Copies the plain bytes since the last escape in one go, then starts the next run after
        // this character. For a"b, "a" is copied at i = 1, the escaped quote follows, and the last
        // append adds "b".
        out.append(s + run, i - run);
        run = ++i;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(esc, sizeof esc);
            }
        }
    }
    out.append(s + run, n - run);
    out += '"';
}

bool IsValidUtf8(std::string_view t) {
    const auto* s = reinterpret_cast<const unsigned char*>(t.data());
    size_t i = 0;
    while (i < t.size()) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(s + i, t.size() - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Accepts an integer, a float, whose fraction is cut off (2.9 gives 2), or a string of digits.
std::optional<int64_t> ReadInt64(const Json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        // A cast outside the int64 range is undefined, and 9.2e18 lies just below its limit of
        // about 9.22e18. NaN fails both comparisons and is refused too.
        if (d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
        return std::nullopt;
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        int64_t out = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The number must fill the whole string and fit: "12x", " 12", "+12" and values too large
        // for int64 give nothing.
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return out;
    }
    return std::nullopt;
}

}  // namespace GlimmarkServer
