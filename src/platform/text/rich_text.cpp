#include "platform/text/rich_text.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <cstdlib>

#include "platform/text/utf8.h"

namespace Quillmoor::Platform {

namespace {

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

std::string Ascii(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c >= 0x80) return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
    return s;
}

bool ParseNumber(std::string_view s, float& out) {
    if (s.empty()) return false;
    std::string tmp(s);
    char* end = nullptr;
    out = std::strtof(tmp.c_str(), &end);
    return end == tmp.c_str() + tmp.size() && out == out;  // rejects junk and NaN
}

bool ParseIndex(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

}  // namespace

bool ParseHexColor(std::string_view text, TextColor& out) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    std::uint8_t v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(static_cast<unsigned char>(text[i]));
        const int lo = HexDigit(static_cast<unsigned char>(text[i + 1]));
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = TextColor{v[0], v[1], v[2], v[3]};
    return true;
}

StyledText ParseRichText(std::string_view utf8, bool richText) {
    StyledText out;
    out.styles.push_back(CharStyle{});
    const std::u32string src = DecodeUtf8(utf8);
    out.text.reserve(src.size());
    out.styleOf.reserve(src.size());

    std::vector<TextColor> colors;
    std::vector<std::pair<float, float>> sizes;  // (absolute, scale)
    int boldDepth = 0;

    auto styleIndex = [&](const CharStyle& s) -> std::uint16_t {
        auto it = std::find(out.styles.begin(), out.styles.end(), s);
        if (it != out.styles.end()) return static_cast<std::uint16_t>(it - out.styles.begin());
        if (out.styles.size() >= 0xFFFF) return 0;
        out.styles.push_back(s);
        return static_cast<std::uint16_t>(out.styles.size() - 1);
    };
    auto current = [&] {
        CharStyle s;
        s.bold = boldDepth > 0;
        if (!colors.empty()) {
            s.hasColor = true;
            s.color = colors.back();
        }
        if (!sizes.empty()) {
            s.size = sizes.back().first;
            s.sizeScale = sizes.back().second;
        }
        return s;
    };
    std::uint16_t cur = 0;
    auto restyle = [&] { cur = styleIndex(current()); };

    // One tag's body (between '<' and '>'); true when it was understood and applied.
    auto apply = [&](const std::string& body) -> bool {
        std::string_view b = body;
        if (b == "b") { ++boldDepth; restyle(); return true; }
        if (b == "/b") { if (boldDepth == 0) return false; --boldDepth; restyle(); return true; }
        if (b == "/color") { if (colors.empty()) return false; colors.pop_back(); restyle(); return true; }
        if (b == "/size") { if (sizes.empty()) return false; sizes.pop_back(); restyle(); return true; }
        auto eq = b.find('=');
        if (eq == std::string_view::npos) return false;
        std::string_view name = Trim(b.substr(0, eq));
        std::string_view value = Trim(b.substr(eq + 1));
        if (name == "color") {
            TextColor c;
            if (!ParseHexColor(value, c)) return false;
            colors.push_back(c);
            restyle();
            return true;
        }
        if (name == "size") {
            float v = 0;
            if (!value.empty() && value.back() == '%') {
                if (!ParseNumber(value.substr(0, value.size() - 1), v) || v <= 0) return false;
                float base = sizes.empty() ? 0.0f : sizes.back().first;
                float scale = sizes.empty() ? 1.0f : sizes.back().second;
                sizes.emplace_back(base, scale * v / 100.0f);
            } else {
                if (!ParseNumber(value, v) || v <= 0) return false;
                sizes.emplace_back(v, 1.0f);
            }
            restyle();
            return true;
        }
        if (name == "sprite" || name == "sprite index") {
            int index = 0;
            if (!ParseIndex(value, index)) return false;
            CharStyle s = current();
            s.sprite = index;
            out.text.push_back(kInlineSpriteChar);
            out.styleOf.push_back(styleIndex(s));
            return true;
        }
        return false;
    };

    for (std::size_t i = 0; i < src.size(); ++i) {
        if (richText && src[i] == U'<') {
            auto close = src.find(U'>', i + 1);
            if (close != std::u32string::npos && close - i <= 64) {
                std::string body = Ascii(std::u32string_view(src).substr(i + 1, close - i - 1));
                if (!body.empty() && apply(body)) {
                    i = close;
                    continue;
                }
            }
        }
        // "&lt;", "&gt;" and "&amp;" stand for the characters, so escaped text shows literally.
        if (richText && src[i] == U'&') {
            static constexpr std::pair<std::u32string_view, char32_t> entities[] = {
                {U"&lt;", U'<'}, {U"&gt;", U'>'}, {U"&amp;", U'&'}};
            bool decoded = false;
            for (const auto& [entity, ch] : entities) {
                if (std::u32string_view(src).substr(i, entity.size()) != entity) continue;
                out.text.push_back(ch);
                out.styleOf.push_back(cur);
                i += entity.size() - 1;
                decoded = true;
                break;
            }
            if (decoded) continue;
        }
        if (src[i] == kInlineSpriteChar) continue;  // only tags make sprites
        out.text.push_back(src[i]);
        out.styleOf.push_back(cur);
    }
    return out;
}

}  // namespace Quillmoor::Platform
