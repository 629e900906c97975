#pragma once
// The save file's integrity seal: an 8-byte header ("QSV1" and the CRC-32 of what follows) in
// front of the profile's MessagePack bytes. Files written before the seal existed are the bare
// MessagePack array and still read; the next save writes them sealed.
//
// The header's first byte is no MessagePack array marker, and no single flipped bit makes it one,
// so a damaged header never passes as an unsealed file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Quillmoor::Profile::SaveChecksum {

inline constexpr std::size_t HeaderSize = 8;

enum class Form {
    Sealed,    // header present and the checksum matches
    Unsealed,  // no header: a file from before the seal (its bytes must still decode)
    Damaged,   // a header whose checksum or version does not match
};

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> Seal(std::span<const std::uint8_t> payload);

// The form of `file`; for Sealed and Unsealed, `payload` is the MessagePack part. `whyNot` says
// what is wrong with a damaged file.
Form Open(std::span<const std::uint8_t> file, std::span<const std::uint8_t>& payload, std::string* whyNot = nullptr);

}  // namespace Quillmoor::Profile::SaveChecksum
