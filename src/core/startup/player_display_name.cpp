#include "core/startup/player_display_name.h"

#include <cstdint>
#include <vector>

namespace Quillmoor::HomeDesign::Controllers {
namespace {

struct CodePoint {
    char32_t value;
    std::size_t offset;  // byte offset in the source
    std::size_t length;  // bytes
};

std::vector<CodePoint> Decode(std::string_view s) {
    std::vector<CodePoint> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        if (i + len > s.size()) len = 1;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back({cp, i, len});
        i += len;
    }
    return out;
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsControlOrFormat(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C ||
           c == 0x6DD || c == 0x70F || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

std::string PlayerDisplayName::Trim(std::string_view value) {
    auto cps = Decode(value);
    std::size_t first = 0, last = cps.size();
    while (first < last && IsWhiteSpace(cps[first].value)) ++first;
    while (last > first && IsWhiteSpace(cps[last - 1].value)) --last;
    if (first == last) return {};
    std::size_t begin = cps[first].offset;
    std::size_t end = cps[last - 1].offset + cps[last - 1].length;
    return std::string(value.substr(begin, end - begin));
}

bool PlayerDisplayName::IsBlank(std::string_view value) {
    for (const CodePoint& cp : Decode(value))
        if (!IsWhiteSpace(cp.value) && !IsControlOrFormat(cp.value)) return false;
    return true;
}

std::string PlayerDisplayName::Normalize(std::string_view value) {
    std::string name = Trim(value);
    if (IsBlank(name)) return std::string(Default);
    auto cps = Decode(name);
    int units = 0;
    std::size_t cut = name.size();
    for (const CodePoint& cp : cps) {
        int w = cp.value >= 0x10000 ? 2 : 1;
        // A pair that would straddle unit 80 is dropped whole, leaving 79.
        if (units + w > MaxUtf16Units) {
            cut = cp.offset;
            break;
        }
        units += w;
    }
    if (cut < name.size()) {
        name = Trim(std::string_view(name).substr(0, cut));
        if (IsBlank(name)) return std::string(Default);
    }
    return name;
}

}  // namespace Quillmoor::HomeDesign::Controllers
