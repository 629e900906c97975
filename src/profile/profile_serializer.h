#pragma once
// The save file's bytes and the preference copy's JSON text of a profile.

#include "profile/player_profile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Profile {

class ProfileSerializer {
public:
    // MessagePack bytes (a 24-element array; nil for no profile).
    static std::vector<std::uint8_t> ToBytes(const PlayerProfileV3* profile);
    // The save file's bytes: ToBytes behind the checksum header (profile/save_checksum.h).
    static std::vector<std::uint8_t> ToSaveFile(const PlayerProfileV3* profile);

    // One version's reader: the record's slots only, no repair. Throws SerializationError for
    // malformed data; nullptr for a nil document.
    static std::unique_ptr<PlayerProfile> ReadV0(const std::vector<std::uint8_t>& bytes);
    static std::unique_ptr<PlayerProfileV1> ReadV1(const std::vector<std::uint8_t>& bytes);
    static std::unique_ptr<PlayerProfileV2> ReadV2(const std::vector<std::uint8_t>& bytes);
    static std::unique_ptr<PlayerProfileV3> ReadV3(const std::vector<std::uint8_t>& bytes);

    // Save-file bytes, sealed or from before the seal: a seal that does not match refuses them. Then
    // the readers newest first with repairs and upgrades; nullptr when none accepts the bytes, with
    // the newest reader's reason in `whyNot` (when given). Text that is not valid UTF-8 is mended
    // here, once, so the save file and the JSON copy written from it hold the same text.
    static std::unique_ptr<PlayerProfileV3> DeserializeProfile(const std::vector<std::uint8_t>& bytes,
                                                               std::string* whyNot = nullptr);

    // Compact JSON text.
    static std::string ToJson(const PlayerProfileV3& profile);
    // Throws (JsonFormatError or a parse error) for text that is not a profile. No repair.
    static std::unique_ptr<PlayerProfileV3> FromJson(std::string_view text);
};

}  // namespace Quillmoor::Profile
