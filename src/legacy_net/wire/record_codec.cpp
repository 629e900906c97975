#include "legacy_net/wire/record_codec.h"

#include <cstring>

namespace Quillmoor::Networking::Wire {

namespace {

// Walks the bytes once without building anything, refusing what the limits forbid. Every
// declared element needs at least one byte, so the sum of declared sizes may not pass the
// buffer's length: that keeps the real unpack's up-front allocations proportional to the input.
struct LimitCheck : msgpack::null_visitor {
    const DecodeLimits& limits;
    std::size_t budget;
    std::size_t depth = 0;
    const char* failure = nullptr;

    LimitCheck(const DecodeLimits& l, std::size_t size) : limits(l), budget(size) {}

    bool Fail(const char* why) {
        if (!failure) failure = why;
        return false;
    }
    bool Declare(uint64_t elements) {
        if (elements > budget) return Fail("declared size exceeds the data");
        budget -= static_cast<std::size_t>(elements);
        return true;
    }
    bool visit_str(const char*, uint32_t size) { return size <= limits.maxString || Fail("string too long"); }
    bool visit_bin(const char*, uint32_t size) { return size <= limits.maxBinary || Fail("binary too long"); }
    bool visit_ext(const char*, uint32_t size) { return size <= limits.maxExt || Fail("extension too long"); }
    bool start_array(uint32_t n) {
        if (++depth > limits.maxDepth) return Fail("nesting too deep");
        if (n > limits.maxContainer) return Fail("array too long");
        return Declare(n);
    }
    bool end_array() {
        --depth;
        return true;
    }
    bool start_map(uint32_t n) {
        if (++depth > limits.maxDepth) return Fail("nesting too deep");
        if (n > limits.maxContainer) return Fail("map too long");
        return Declare(uint64_t{n} * 2);
    }
    bool end_map() {
        --depth;
        return true;
    }
    void parse_error(std::size_t, std::size_t) { Fail("malformed data"); }
    void insufficient_bytes(std::size_t, std::size_t) { Fail("data ends early"); }
};

const char* TypeName(const Object& o) {
    switch (o.type) {
        case msgpack::type::NIL: return "nil";
        case msgpack::type::BOOLEAN: return "boolean";
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER: return "integer";
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64: return "float";
        case msgpack::type::STR: return "string";
        case msgpack::type::BIN: return "binary";
        case msgpack::type::ARRAY: return "array";
        case msgpack::type::MAP: return "map";
        case msgpack::type::EXT: return "extension";
    }
    return "unknown";
}

constexpr int8_t kTimestampExt = -1;
constexpr int64_t kTicksPerSecond = Platform::TimeSpan::TicksPerSecond;

void PutBigEndian(char* out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<char>(v & 0xff);
        v >>= 8;
    }
}
uint64_t GetBigEndian(const char* in, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(in[i]);
    return v;
}

}  // namespace

msgpack::object_handle Unpack(const void* data, std::size_t size, const DecodeLimits& limits) {
    const char* bytes = static_cast<const char*>(data);
    if (size == 0 || bytes == nullptr) throw DecodeError("no data");
    LimitCheck check(limits, size);
    std::size_t off = 0;
    bool ok = msgpack::parse(bytes, size, off, check);
    if (!ok || check.failure) throw DecodeError(check.failure ? check.failure : "malformed data");
    try {
        std::size_t unpackOff = 0;
        msgpack::unpack_limit limit(limits.maxContainer, limits.maxContainer, limits.maxString, limits.maxBinary,
                                    limits.maxExt, limits.maxDepth);
        return msgpack::unpack(bytes, size, unpackOff, nullptr, nullptr, limit);
    } catch (const std::exception& e) {
        throw DecodeError(e.what());
    }
}

void ThrowUnexpected(const Object& o, const char* wanted) {
    throw DecodeError(std::string("unexpected ") + TypeName(o) + ", expected " + wanted);
}

void Write(Packer& pk, const std::string& v) {
    pk.pack_str(static_cast<uint32_t>(v.size()));
    pk.pack_str_body(v.data(), static_cast<uint32_t>(v.size()));
}
void Read(const Object& o, std::string& out) {
    if (o.type != msgpack::type::STR) ThrowUnexpected(o, "string");
    out.assign(o.via.str.ptr, o.via.str.size);
}

void Write(Packer& pk, const Str& v) {
    if (!v) {
        pk.pack_nil();
        return;
    }
    pk.pack_str(static_cast<uint32_t>(v->size()));
    pk.pack_str_body(v->data(), static_cast<uint32_t>(v->size()));
}
void Write(Packer& pk, const Bin& v) {
    if (!v) {
        pk.pack_nil();
        return;
    }
    pk.pack_bin(static_cast<uint32_t>(v->size()));
    pk.pack_bin_body(reinterpret_cast<const char*>(v->data()), static_cast<uint32_t>(v->size()));
}

void Write(Packer& pk, const LegacyDateTime& v) {
    // The timestamp extension in its shortest form; the zero date-time (year 1) needs 96 bits.
    int64_t rel = v.Ticks - LegacyDateTime::UnixEpochTicks;
    int64_t seconds = rel / kTicksPerSecond;
    int64_t rest = rel % kTicksPerSecond;
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    uint32_t nanos = static_cast<uint32_t>(rest * 100);
    char buf[12];
    if ((static_cast<uint64_t>(seconds) >> 34) == 0) {
        uint64_t data64 = (uint64_t{nanos} << 34) | static_cast<uint64_t>(seconds);
        if ((data64 & 0xffffffff00000000ULL) == 0) {
            PutBigEndian(buf, data64, 4);
            pk.pack_ext(4, kTimestampExt);
            pk.pack_ext_body(buf, 4);
        } else {
            PutBigEndian(buf, data64, 8);
            pk.pack_ext(8, kTimestampExt);
            pk.pack_ext_body(buf, 8);
        }
        return;
    }
    PutBigEndian(buf, nanos, 4);
    PutBigEndian(buf + 4, static_cast<uint64_t>(seconds), 8);
    pk.pack_ext(12, kTimestampExt);
    pk.pack_ext_body(buf, 12);
}

void Read(const Object& o, LegacyDateTime& out) {
    if (o.type != msgpack::type::EXT || o.via.ext.type() != kTimestampExt) ThrowUnexpected(o, "timestamp");
    const char* d = o.via.ext.data();
    int64_t seconds = 0;
    uint32_t nanos = 0;
    switch (o.via.ext.size) {
        case 4: seconds = static_cast<int64_t>(GetBigEndian(d, 4)); break;
        case 8: {
            uint64_t v = GetBigEndian(d, 8);
            nanos = static_cast<uint32_t>(v >> 34);
            seconds = static_cast<int64_t>(v & 0x3ffffffffULL);
            break;
        }
        case 12:
            nanos = static_cast<uint32_t>(GetBigEndian(d, 4));
            seconds = static_cast<int64_t>(GetBigEndian(d + 4, 8));
            break;
        default: throw DecodeError("bad timestamp length");
    }
    if (nanos >= 1'000'000'000u) throw DecodeError("bad timestamp nanoseconds");
    // Keep within the representable calendar before any multiplication.
    constexpr int64_t minSeconds = -LegacyDateTime::UnixEpochTicks / kTicksPerSecond;
    constexpr int64_t maxSeconds = (LegacyDateTime::MaxTicks - LegacyDateTime::UnixEpochTicks) / kTicksPerSecond;
    if (seconds < minSeconds || seconds > maxSeconds) throw DecodeError("timestamp out of range");
    out.Ticks = LegacyDateTime::UnixEpochTicks + seconds * kTicksPerSecond + nanos / 100;
}

void Write(Packer& pk, const Platform::TimeSpan& v) { pk.pack(v.Ticks()); }
void Read(const Object& o, Platform::TimeSpan& out) {
    int64_t ticks = 0;
    Read(o, ticks);
    out = Platform::TimeSpan(ticks);
}

void Read(const Object& o, Str& out) {
    if (o.type == msgpack::type::NIL) {
        out.reset();
        return;
    }
    if (o.type != msgpack::type::STR) ThrowUnexpected(o, "string");
    out = std::string(o.via.str.ptr, o.via.str.size);
}
void Read(const Object& o, Bin& out) {
    if (o.type == msgpack::type::NIL) {
        out.reset();
        return;
    }
    if (o.type != msgpack::type::BIN) ThrowUnexpected(o, "binary");
    const auto* p = reinterpret_cast<const uint8_t*>(o.via.bin.ptr);
    out = std::vector<uint8_t>(p, p + o.via.bin.size);
}

void Write(Packer& pk, const LegacyValue& v) {
    std::visit(
        [&pk](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) {
                pk.pack_nil();
            } else if constexpr (std::is_same_v<X, bool> || std::is_same_v<X, int64_t> ||
                                 std::is_same_v<X, uint64_t> || std::is_same_v<X, float> ||
                                 std::is_same_v<X, double>) {
                pk.pack(x);
            } else if constexpr (std::is_same_v<X, std::string>) {
                Write(pk, Str(x));
            } else if constexpr (std::is_same_v<X, std::vector<uint8_t>>) {
                Write(pk, Bin(x));
            } else if constexpr (std::is_same_v<X, LegacyArray>) {
                pk.pack_array(static_cast<uint32_t>(x.size()));
                for (const auto& e : x) Write(pk, e);
            } else if constexpr (std::is_same_v<X, LegacyMap>) {
                pk.pack_map(static_cast<uint32_t>(x.size()));
                for (const auto& [k, e] : x) {
                    Write(pk, k);
                    Write(pk, e);
                }
            } else if constexpr (std::is_same_v<X, LegacyExt>) {
                pk.pack_ext(x.data.size(), x.type);
                pk.pack_ext_body(reinterpret_cast<const char*>(x.data.data()), static_cast<uint32_t>(x.data.size()));
            }
        },
        v.value);
}

void Read(const Object& o, LegacyValue& out) {
    switch (o.type) {
        case msgpack::type::NIL: out.value = std::monostate{}; return;
        case msgpack::type::BOOLEAN: out.value = o.via.boolean; return;
        case msgpack::type::POSITIVE_INTEGER:
            if (o.via.u64 <= static_cast<uint64_t>(INT64_MAX))
                out.value = static_cast<int64_t>(o.via.u64);
            else
                out.value = o.via.u64;
            return;
        case msgpack::type::NEGATIVE_INTEGER: out.value = o.via.i64; return;
        case msgpack::type::FLOAT32: out.value = static_cast<float>(o.via.f64); return;
        case msgpack::type::FLOAT64: out.value = o.via.f64; return;
        case msgpack::type::STR: out.value = std::string(o.via.str.ptr, o.via.str.size); return;
        case msgpack::type::BIN: {
            const auto* p = reinterpret_cast<const uint8_t*>(o.via.bin.ptr);
            out.value = std::vector<uint8_t>(p, p + o.via.bin.size);
            return;
        }
        case msgpack::type::ARRAY: {
            LegacyArray items(o.via.array.size);
            for (uint32_t i = 0; i < o.via.array.size; ++i) Read(o.via.array.ptr[i], items[i]);
            out.value = std::move(items);
            return;
        }
        case msgpack::type::MAP: {
            LegacyMap items(o.via.map.size);
            for (uint32_t i = 0; i < o.via.map.size; ++i) {
                Read(o.via.map.ptr[i].key, items[i].first);
                Read(o.via.map.ptr[i].val, items[i].second);
            }
            out.value = std::move(items);
            return;
        }
        case msgpack::type::EXT: {
            const auto* p = reinterpret_cast<const uint8_t*>(o.via.ext.data());
            out.value = LegacyExt{o.via.ext.type(), std::vector<uint8_t>(p, p + o.via.ext.size)};
            return;
        }
    }
    ThrowUnexpected(o, "value");
}

}  // namespace Quillmoor::Networking::Wire
