#include "profile/save_checksum.h"

#include <array>
#include <cstring>

namespace Quillmoor::Profile::SaveChecksum {

namespace {

constexpr std::array<std::uint8_t, 4> Magic = {'Q', 'S', 'V', '1'};

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto Table = MakeTable();

// Tables[k][b]: the table entry of byte b followed by k zero bytes, so eight bytes are folded in
// at once (slicing by eight); the checksum is the same as byte by byte.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeSlices() {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    t[0] = Table;
    for (std::size_t k = 1; k < 8; ++k)
        for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ Table[t[k - 1][i] & 0xFF];
    return t;
}

constexpr auto Slices = MakeSlices();

bool HasMagic(std::span<const std::uint8_t> file) {
    if (file.size() < Magic.size()) return false;
    for (std::size_t i = 0; i < Magic.size(); ++i)
        if (file[i] != Magic[i]) return false;
    return true;
}

// Bytes that start like the header but differ in a bit or two: a damaged header, not an old file.
bool LooksLikeHeader(std::span<const std::uint8_t> file) {
    if (file.size() < Magic.size()) return false;
    int differing = 0;
    for (std::size_t i = 0; i < Magic.size(); ++i) differing += __builtin_popcount(file[i] ^ Magic[i]);
    return differing <= 2;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t lo = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                      std::uint32_t{p[3]} << 24);
        c = Slices[7][lo & 0xFF] ^ Slices[6][(lo >> 8) & 0xFF] ^ Slices[5][(lo >> 16) & 0xFF] ^ Slices[4][lo >> 24] ^
            Slices[3][p[4]] ^ Slices[2][p[5]] ^ Slices[1][p[6]] ^ Slices[0][p[7]];
    }
    for (; n > 0; ++p, --n) c = Table[(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> Seal(std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out(HeaderSize + payload.size());
    for (std::size_t i = 0; i < Magic.size(); ++i) out[i] = Magic[i];
    const std::uint32_t crc = Crc32(payload);
    for (std::size_t i = 0; i < 4; ++i) out[Magic.size() + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    if (!payload.empty()) std::memcpy(out.data() + HeaderSize, payload.data(), payload.size());
    return out;
}

Form Open(std::span<const std::uint8_t> file, std::span<const std::uint8_t>& payload, std::string* whyNot) {
    if (!HasMagic(file)) {
        if (LooksLikeHeader(file)) {
            if (whyNot) *whyNot = "damaged header";
            return Form::Damaged;
        }
        payload = file;
        return Form::Unsealed;
    }
    if (file.size() < HeaderSize) {
        if (whyNot) *whyNot = "checksum missing (file cut short)";
        return Form::Damaged;
    }
    std::uint32_t stored = 0;
    for (std::size_t i = Magic.size(); i < HeaderSize; ++i) stored = (stored << 8) | file[i];
    const auto body = file.subspan(HeaderSize);
    if (Crc32(body) != stored) {
        if (whyNot) *whyNot = "checksum mismatch";
        return Form::Damaged;
    }
    payload = body;
    return Form::Sealed;
}

}  // namespace Quillmoor::Profile::SaveChecksum
