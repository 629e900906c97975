#pragma once
// A bound on how deeply a JSON text nests arrays and objects, checked before it is parsed: a
// recursive parser would otherwise overflow the stack on a hostile text.

#include <string_view>

namespace Quillmoor::Platform {

// True when `text` nests no deeper than `maxDepth` (brackets inside strings do not count).
inline bool JsonNestsWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace Quillmoor::Platform
