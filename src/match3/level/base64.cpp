/*
 * Adapts the platform's Base64 functions, which work on characters, to the byte vectors used by
 * level records.
 */
#include "match3/level/base64.h"

#include "platform/util/base64.h"

namespace Quillmoor::Match3::Level {

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
    return Platform::Base64Encode({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::optional<std::vector<std::uint8_t>> Base64Decode(const std::string& text) {
    auto bytes = Platform::Base64Decode(text);
    // A failed decode stays distinct from a valid but empty result.
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace Quillmoor::Match3::Level
