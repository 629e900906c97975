/*
 * Encodes three bytes at a time into four characters, and decodes by shifting six-bit values into
 * an accumulator that gives out a byte whenever eight bits are ready. The decoder settles padding
 * and length first, so its loop has only characters outside the alphabet left to refuse.
 */
#include "platform/util/base64.h"

#include <cstdint>

namespace Quillmoor::Platform {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Goes through unsigned char because a negative char would sign-extend and overwrite the
    // neighbouring bytes of the group.
    auto byte = [&bytes](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
    }
    // One or two bytes are left over, padded with zero bits: "M" gives "TQ==" and "Ma" gives
    // "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t v = byte(i) << 16 | (two ? byte(i + 1) << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += two ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text, Base64Padding padding) {
    if (padding == Base64Padding::Required && text.size() % 4 != 0) return std::nullopt;
    std::size_t end = text.size();
    for (int pads = 0; pads < 2 && end > 0 && text[end - 1] == '='; ++pads) --end;
    // One character beyond whole groups carries six bits, too few for a byte.
    if (end % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const int v = Value(text[i]);
        if (v < 0) return std::nullopt;
        // At most 12 bits are pending here, so the mask drops only bits already written out.
        bits = (bits << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

}  // namespace Quillmoor::Platform
