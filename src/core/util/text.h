/*
 * Compares, searches, folds and trims text byte by byte without a locale. The one-character
 * ToLowerAscii is the fold behind EqualsIgnoreCase, which ContainsIgnoreCase in turn applies at
 * each position; bytes that are not ASCII letters pass unchanged.
 */
#pragma once
// Small text helpers shared by the core (ordinal, ASCII-only case folding).

#include <string>
#include <string_view>

namespace Quillmoor::Core::Util {

inline char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

// An empty part is found in any text, even an empty one. For "abc" and "BC", position 0 compares
// "ab" and fails, position 1 compares "bc" and matches.
inline bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (EqualsIgnoreCase(text.substr(at, part.size()), part)) return true;
    return false;
}

inline std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

inline std::string ToUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

inline bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result points into the caller's characters, so it must not outlive them.
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsWhiteSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhiteSpace(s.back())) s.remove_suffix(1);
    return s;
}

inline bool IsBlank(std::string_view s) { return Trim(s).empty(); }

}  // namespace Quillmoor::Core::Util
