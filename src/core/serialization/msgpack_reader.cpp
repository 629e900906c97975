#include "core/serialization/msgpack_reader.h"

#include <limits>

namespace Quillmoor::Serialization {

msgpack::object_handle UnpackLimited(const std::uint8_t* data, std::size_t size, const MsgpackLimits& limits) {
    if (size == 0) throw SerializationError("MessagePack: no data");
    msgpack::unpack_limit lim(limits.array, limits.map, limits.str, limits.bin, limits.ext, limits.depth);
    std::size_t offset = 0;
    msgpack::object_handle handle;
    try {
        handle = msgpack::unpack(reinterpret_cast<const char*>(data), size, offset, nullptr, nullptr, lim);
    } catch (const msgpack::depth_size_overflow&) {
        throw SerializationError("MessagePack: record nested too deeply");
    } catch (const msgpack::size_overflow& e) {
        throw SerializationError(std::string("MessagePack: record too large (") + e.what() + ")");
    } catch (const std::exception& e) {
        throw SerializationError(std::string("MessagePack: malformed data (") + e.what() + ")");
    }
    if (offset != size) throw SerializationError("MessagePack: unexpected bytes after the record");
    return handle;
}

MsgpackArray::MsgpackArray(const msgpack::object& o) {
    if (o.type != msgpack::type::ARRAY) throw SerializationError("MessagePack: expected an array");
    items_ = o.via.array.ptr;
    size_ = o.via.array.size;
}

bool IsNil(const msgpack::object& o) { return o.type == msgpack::type::NIL; }

std::int64_t ReadInt64(const msgpack::object& o) {
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw SerializationError("MessagePack: integer out of range");
        return static_cast<std::int64_t>(o.via.u64);
    }
    if (o.type == msgpack::type::NEGATIVE_INTEGER) return o.via.i64;
    throw SerializationError("MessagePack: expected an integer");
}

std::int32_t ReadInt32(const msgpack::object& o) {
    auto v = ReadInt64(o);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw SerializationError("MessagePack: integer out of range");
    return static_cast<std::int32_t>(v);
}

std::uint32_t ReadUInt32(const msgpack::object& o) {
    auto v = ReadInt64(o);
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
        throw SerializationError("MessagePack: integer out of range");
    return static_cast<std::uint32_t>(v);
}

bool ReadBool(const msgpack::object& o) {
    if (o.type != msgpack::type::BOOLEAN) throw SerializationError("MessagePack: expected a flag");
    return o.via.boolean;
}

std::optional<std::string> ReadNullableString(const msgpack::object& o) {
    if (o.type == msgpack::type::NIL) return std::nullopt;
    if (o.type != msgpack::type::STR) throw SerializationError("MessagePack: expected a string");
    return std::string(o.via.str.ptr, o.via.str.size);
}

std::vector<std::uint8_t> ReadBin(const msgpack::object& o) {
    if (o.type == msgpack::type::NIL) return {};
    if (o.type != msgpack::type::BIN) throw SerializationError("MessagePack: expected bytes");
    auto* p = reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr);
    return std::vector<std::uint8_t>(p, p + o.via.bin.size);
}

std::int32_t Int32At(const MsgpackArray& a, std::uint32_t i, std::int32_t fallback) {
    return a.Has(i) ? ReadInt32(a[i]) : fallback;
}
bool BoolAt(const MsgpackArray& a, std::uint32_t i, bool fallback) { return a.Has(i) ? ReadBool(a[i]) : fallback; }
std::optional<std::string> StringAt(const MsgpackArray& a, std::uint32_t i) {
    return a.Has(i) ? ReadNullableString(a[i]) : std::nullopt;
}

}  // namespace Quillmoor::Serialization
