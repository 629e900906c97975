#pragma once
// UTF-8 <-> code points. Malformed bytes decode to U+FFFD, one per bad byte.

#include <string>
#include <string_view>

namespace Quillmoor::Platform {

std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace Quillmoor::Platform
