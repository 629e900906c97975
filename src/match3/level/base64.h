#pragma once
// Base64 (RFC 4648, with padding) for the byte fields of records stored as JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Level {

std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
// Nothing for text that is not canonical base64.
std::optional<std::vector<std::uint8_t>> Base64Decode(const std::string& text);

}  // namespace Quillmoor::Match3::Level
