/*
 * Turns the server's chat configuration into a sorted list of phrases, and a phrase's text into
 * label markup. Parse throws when the outer structure is wrong but merely skips a single bad
 * message. DisplayText works in passes whose order matters: foreign angle brackets are replaced
 * first, so the tags in its result are the ones its later passes write. Blank test, length count
 * and character filter share one tolerant UTF-8 decoder, and no state is kept between calls.
 */
#include "online/quick_chat/online_quick_chat_catalog.h"

#include <algorithm>
#include <set>

namespace Quillmoor::Online {

namespace {

// The next code point of UTF-8 text and its length in bytes; a broken byte counts as itself.
char32_t NextCodePoint(std::string_view s, std::size_t i, std::size_t& length) {
    // Needs i < s.size(). The lead byte's high bits give the length, then each following byte adds
    // six bits: E2 80 B9 goes 0x2, 0x80, 0x2039. The length is at least 1, so loops that step by
    // it always advance.
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is read as one byte, which keeps s[i + k] in
    // range.
    if (i + n > s.size()) n = 1;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) {
            n = 1;
            c = b;
            break;
        }
        c = (c << 6) | (t & 0x3F);
    }
    length = n;
    return c;
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsBlank(std::string_view s) {
    // NextCodePoint sets n in the loop body, before i += n reads it. Empty text counts as blank.
    for (std::size_t i = 0, n = 0; i < s.size(); i += n)
        if (!IsWhiteSpace(NextCodePoint(s, i, n))) return false;
    return true;
}

// Line feeds are removed too, so those in DisplayText's result are its own.
bool Removed(char32_t c) { return c <= 0x1F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// "**" + one or more characters other than "*" + "**" at `at`: the end of the inner run, else npos.
std::size_t MarkedRunEnd(std::string_view s, std::size_t at) {
    // compare accepts at == s.size() and finds no match there, but throws beyond it. For "**ab**"
    // at 0 the result is 4; "****" has no inner text and "**a*b**" stops at a single star, so both
    // give npos.
    if (s.compare(at, 2, "**") != 0) return std::string_view::npos;
    std::size_t j = at + 2;
    while (j < s.size() && s[j] != '*') ++j;
    if (j == at + 2 || s.compare(j, 2, "**") != 0) return std::string_view::npos;
    return j;
}

}  // namespace

std::size_t OnlineQuickChatCatalog::Utf16Length(std::string_view text) {
    std::size_t units = 0;
    // A code point from 0x10000 up is a surrogate pair in UTF-16: an emoji of four bytes counts as
    // 2, a Persian letter of two bytes as 1.
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) units += NextCodePoint(text, i, n) >= 0x10000 ? 2 : 1;
    return units;
}

bool OnlineQuickChatCatalog::IsValidId(std::string_view id) {
    constexpr std::string_view prefix = "chat_";
    // One to 59 characters after the prefix, so 6 to 64 in all. The length test also keeps begin()
    // + prefix.size() inside the text below.
    if (id.size() < prefix.size() + 1 || id.size() > prefix.size() + 59 || id.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(id.begin() + prefix.size(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::vector<OnlineQuickChatEntry> OnlineQuickChatCatalog::Parse(const Json& config) {
    if (!config.is_object()) throw OnlineQuickChatFormatError();
    const auto version = config.find("version");
    if (version == config.end() || !version->is_number_integer() || version->get<std::int64_t>() < 1)
        throw OnlineQuickChatFormatError();
    const auto messages = config.find("messages");
    // Too many messages refuse the whole catalogue instead of cutting it: 200 pass, 201 throw.
    if (messages == config.end() || !messages->is_array() || messages->size() > MaxMessages) throw OnlineQuickChatFormatError();

    std::vector<OnlineQuickChatEntry> out;
    std::set<std::string, std::less<>> seen;
    for (const Json& m : *messages) {
        if (!m.is_object()) continue;
        const auto id = m.find("id");
        if (id == m.end() || !id->is_string()) continue;
        const std::string& idText = id->get_ref<const std::string&>();
        // Seen from here on, whether or not this entry is kept: a repeat is never shown.
        if (!IsValidId(idText) || !seen.insert(idText).second) continue;
        const auto enabled = m.find("enabled");
        if (enabled == m.end() || !enabled->is_boolean() || !enabled->get<bool>()) continue;
        const auto text = m.find("text");
        if (text == m.end() || !text->is_string()) continue;
        const std::string& t = text->get_ref<const std::string&>();
        if (t.empty() || IsBlank(t) || Utf16Length(t) > MaxTextUnits || t.find_first_of("<>") != std::string::npos) continue;
        // A missing or non-integer order sorts as 0, and so does one too large, such as
        // 3000000000.
        std::int32_t order = 0;
        if (const auto o = m.find("order"); o != m.end() && o->is_number_integer()) {
            const auto v = o->get<std::int64_t>();
            if (v >= INT32_MIN && v <= INT32_MAX) order = static_cast<std::int32_t>(v);
        }
        out.push_back({idText, t, order});
    }
    // Ids are unique by now, so the tie-break fixes the order completely, whatever order the
    // server sent. It compares characters, not numbers: "chat_10" comes before "chat_2".
    std::stable_sort(out.begin(), out.end(), [](const OnlineQuickChatEntry& a, const OnlineQuickChatEntry& b) {
        return a.Order != b.Order ? a.Order < b.Order : a.Id < b.Id;
    });
    return out;
}

std::string OnlineQuickChatCatalog::DisplayText(std::string_view text) {
    // Angle brackets become look-alikes (no tag from the server), controls and overrides go.
    std::string plain;
    plain.reserve(text.size() + 16);
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        const char32_t c = NextCodePoint(text, i, n);
        if (c == '<')
            plain += "\u2039";
        else if (c == '>')
            plain += "\u203A";
        else if (!Removed(c))
            plain.append(text.substr(i, n));
    }
    // The name markup on a line of its own.
    constexpr std::string_view name = "Username:";
    // "Username:**Ali**" becomes a line feed and "**Username:Ali**", which the next pass turns
    // bold as one run. Without a marked run right after it, the name is copied unchanged.
    std::string named;
    named.reserve(plain.size() + 8);
    for (std::size_t i = 0; i < plain.size();) {
        if (plain.compare(i, name.size(), name) == 0) {
            const std::size_t run = MarkedRunEnd(plain, i + name.size());
            if (run != std::string::npos) {
                named += "\n**Username:";
                named.append(plain, i + name.size() + 2, run - (i + name.size() + 2));
                named += "**";
                i = run + 2;
                continue;
            }
        }
        named += plain[i++];
    }
    std::string bold;
    bold.reserve(named.size() + 16);
    for (std::size_t i = 0; i < named.size();) {
        const std::size_t run = MarkedRunEnd(named, i);
        if (run != std::string::npos) {
            bold += "<b>";
            bold.append(named, i + 2, run - i - 2);
            bold += "</b>";
            i = run + 2;
            continue;
        }
        // Copying byte by byte keeps UTF-8 whole, since a star never occurs inside a longer
        // sequence.
        bold += named[i++];
    }
    std::string out;
    out.reserve(bold.size() + 16);
    for (std::size_t i = 0; i < bold.size();) {
        bool replaced = false;
        // Each entry of the Emoji table starts with byte F0, so other bytes skip the search; an
        // entry with another first byte would never match. The fire emoji, at index 2, becomes
        // "<sprite=2>".
        if (static_cast<unsigned char>(bold[i]) == 0xF0) {
            for (std::size_t e = 0; e < Emoji.size(); ++e) {
                if (bold.compare(i, Emoji[e].size(), Emoji[e]) == 0) {
                    out += "<sprite=" + std::to_string(e) + ">";
                    i += Emoji[e].size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += bold[i++];
    }
    return out;
}

}  // namespace Quillmoor::Online
