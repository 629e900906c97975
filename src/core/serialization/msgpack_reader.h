#pragma once
// Reading MessagePack records as parsed object trees, with limits on sizes and nesting so a
// record from outside cannot exhaust memory or the stack.

#include "core/serialization/serialization_error.h"

#include <msgpack.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Serialization {

struct MsgpackLimits {
    std::size_t array = 1u << 16;
    std::size_t map = 1u << 12;
    std::size_t str = 1u << 16;
    std::size_t bin = 1u << 24;
    std::size_t ext = 0;
    std::size_t depth = 32;
};

// Parses one value; throws SerializationError for malformed bytes, trailing bytes or a limit hit.
msgpack::object_handle UnpackLimited(const std::uint8_t* data, std::size_t size, const MsgpackLimits& limits = {});
inline msgpack::object_handle UnpackLimited(const std::vector<std::uint8_t>& bytes, const MsgpackLimits& limits = {}) {
    return UnpackLimited(bytes.data(), bytes.size(), limits);
}

// Element access that follows the record rules: a missing element reads as empty.
class MsgpackArray {
public:
    explicit MsgpackArray(const msgpack::object& o);  // throws when `o` is not an array
    std::uint32_t Size() const { return size_; }
    bool Has(std::uint32_t i) const { return i < size_; }
    const msgpack::object& operator[](std::uint32_t i) const { return items_[i]; }

private:
    const msgpack::object* items_ = nullptr;
    std::uint32_t size_ = 0;
};

bool IsNil(const msgpack::object& o);
// Any integer form that fits; throws for other types or values out of range.
std::int32_t ReadInt32(const msgpack::object& o);
std::int64_t ReadInt64(const msgpack::object& o);
std::uint32_t ReadUInt32(const msgpack::object& o);
bool ReadBool(const msgpack::object& o);
std::optional<std::string> ReadNullableString(const msgpack::object& o);
std::vector<std::uint8_t> ReadBin(const msgpack::object& o);

// Array element readers where a missing element gives the default.
std::int32_t Int32At(const MsgpackArray& a, std::uint32_t i, std::int32_t fallback = 0);
bool BoolAt(const MsgpackArray& a, std::uint32_t i, bool fallback = false);
std::optional<std::string> StringAt(const MsgpackArray& a, std::uint32_t i);

}  // namespace Quillmoor::Serialization
