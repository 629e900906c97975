#pragma once
// An emoji table record for tests: `below` entries under the emoji range first (the first one
// `firstBelow`, the rest U+2600 up), then U+1F600 + position for the others. No art.

#include <string>

namespace Quillmoor::ChatUiTests {

inline std::string EmojiTableJson(int entries, int below, unsigned firstBelow = 0x2600) {
    auto hex = [](unsigned v) {
        static const char* digits = "0123456789ABCDEF";
        std::string s;
        do {
            s.insert(s.begin(), digits[v & 0xF]);
            v >>= 4;
        } while (v);
        return s;
    };
    std::string out = R"({"Emoji": [)";
    for (int i = 0; i < entries; ++i) {
        const unsigned code = i < below ? (i == 0 ? firstBelow : 0x2600u + static_cast<unsigned>(i))
                                        : 0x1F600u + static_cast<unsigned>(i);
        if (i) out += ", ";
        out += R"({"code": ")" + hex(code) + R"("})";
    }
    return out + "]}";
}

}  // namespace Quillmoor::ChatUiTests
