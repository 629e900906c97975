#pragma once
// Base64 of the standard alphabet (RFC 4648), the one codec of the game: record byte fields, the
// server's match data, its basic-auth header and the market's keys and signatures.

#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform {

std::string Base64Encode(std::string_view bytes);

// Required: whole groups of four, '=' only at the end. Optional: the trailing '=' may be left out
// (the server's match data is read either way).
enum class Base64Padding { Required, Optional };

// Nothing for a text outside the alphabet or of an impossible length.
std::optional<std::string> Base64Decode(std::string_view text, Base64Padding padding = Base64Padding::Required);

}  // namespace Quillmoor::Platform
