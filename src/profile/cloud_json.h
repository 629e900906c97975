#pragma once
// Parsing of cloud documents, which are outside input: bounded in size and nesting before the
// parser sees them. Every failure is a JsonCodec::JsonFormatError.

#include "profile/json_codec.h"

#include <cstddef>
#include <string_view>

namespace Quillmoor::Profile::CloudJson {

inline constexpr std::size_t MaxDocumentBytes = 4 * 1024 * 1024;
inline constexpr int MaxNesting = 64;

JsonCodec::Json Parse(std::string_view text);

}  // namespace Quillmoor::Profile::CloudJson
