#include "profile/save_codec.h"

namespace Quillmoor::Profile::SaveCodec {

using Platform::DateTime;
using Platform::DateTimeKind;

namespace {

constexpr std::int64_t TicksPerSecond = 10'000'000;
// Seconds from the Unix epoch to 0001-01-01 and to the end of 9999.
constexpr std::int64_t MinUnixSeconds = -62'135'596'800;
constexpr std::int64_t MaxUnixSeconds = 253'402'300'799;

void PutBigEndian(char* out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<char>(v & 0xff);
        v >>= 8;
    }
}

std::uint64_t GetBigEndian(const char* in, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(in[i]);
    return v;
}

}  // namespace

void WriteTime(Packer& pk, DateTime value) {
    if (value.Kind() == DateTimeKind::Local) value = value.ToUniversalTime();
    const std::int64_t t = value.Ticks() - DateTime::UnixEpochTicks;
    std::int64_t seconds = t / TicksPerSecond;
    std::int64_t rest = t % TicksPerSecond;
    if (rest < 0) {
        rest += TicksPerSecond;
        --seconds;
    }
    const auto nanos = static_cast<std::uint32_t>(rest * 100);
    char data[12];
    if ((static_cast<std::uint64_t>(seconds) >> 34) == 0) {
        if (nanos == 0 && seconds <= 0xffffffffLL) {
            PutBigEndian(data, static_cast<std::uint64_t>(seconds), 4);
            pk.pack_ext(4, -1);
            pk.pack_ext_body(data, 4);
        } else {
            PutBigEndian(data, (static_cast<std::uint64_t>(nanos) << 34) | static_cast<std::uint64_t>(seconds), 8);
            pk.pack_ext(8, -1);
            pk.pack_ext_body(data, 8);
        }
    } else {
        PutBigEndian(data, nanos, 4);
        PutBigEndian(data + 4, static_cast<std::uint64_t>(seconds), 8);
        pk.pack_ext(12, -1);
        pk.pack_ext_body(data, 12);
    }
}

DateTime ReadTime(const msgpack::object& o) {
    if (o.type != msgpack::type::EXT || o.via.ext.type() != -1)
        throw SerializationError("MessagePack: expected a timestamp");
    const char* d = o.via.ext.data();
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
    switch (o.via.ext.size) {
        case 4: seconds = static_cast<std::int64_t>(GetBigEndian(d, 4)); break;
        case 8: {
            std::uint64_t v = GetBigEndian(d, 8);
            nanos = static_cast<std::uint32_t>(v >> 34);
            seconds = static_cast<std::int64_t>(v & 0x3ffffffffULL);
            break;
        }
        case 12:
            nanos = static_cast<std::uint32_t>(GetBigEndian(d, 4));
            seconds = static_cast<std::int64_t>(GetBigEndian(d + 4, 8));
            break;
        default: throw SerializationError("MessagePack: bad timestamp length");
    }
    if (nanos >= 1'000'000'000u) throw SerializationError("MessagePack: bad timestamp nanoseconds");
    if (seconds < MinUnixSeconds || seconds > MaxUnixSeconds) throw SerializationError("MessagePack: timestamp out of range");
    return DateTime(DateTime::UnixEpochTicks + seconds * TicksPerSecond + nanos / 100, DateTimeKind::Utc);
}

std::string ReadString(const msgpack::object& o) {
    if (o.type != msgpack::type::STR) throw SerializationError("MessagePack: expected a string");
    return std::string(o.via.str.ptr, o.via.str.size);
}

void WriteWallet(Packer& pk, const Economy::Wallet& wallet) {
    // Locks, the mirror list, the bound profile and the coin sequence are not stored.
    pk.pack_array(1);
    const auto& table = wallet.Currencies();
    if (!table) {
        pk.pack_nil();
        return;
    }
    pk.pack_map(static_cast<std::uint32_t>(table->size()));
    for (const auto& [name, currency] : *table) {
        pk.pack_int32(static_cast<std::int32_t>(name));
        WriteRecord(pk, currency);
    }
}

void ReadWallet(const msgpack::object& o, Economy::Wallet& wallet) {
    Serialization::MsgpackArray a(o);
    auto& table = wallet.Currencies();
    if (a.Size() == 0 || a[0].type == msgpack::type::NIL) {
        table.reset();
        return;
    }
    const msgpack::object& m = a[0];
    if (m.type != msgpack::type::MAP) throw SerializationError("MessagePack: expected the currency map");
    Economy::Wallet::CurrencyTable read;
    for (std::uint32_t i = 0; i < m.via.map.size; ++i) {
        const auto& kv = m.via.map.ptr[i];
        auto name = static_cast<Economy::CurrencyName>(Serialization::ReadInt32(kv.key));
        std::optional<Economy::Currency> currency;
        Read(kv.val, currency);
        // A nil entry carries nothing; the wallet treats it as absent.
        if (currency) read.insert_or_assign(name, std::move(*currency));
    }
    table = std::move(read);
}

void WriteServiceData(Packer& pk, const ServiceDataSlot& slot) {
    if (slot.packed.empty()) {
        pk.pack_nil();
        return;
    }
    auto handle = Serialization::UnpackLimited(slot.packed, SaveLimits());
    pk.pack(handle.get());
}

void ReadServiceData(const msgpack::object& o, ServiceDataSlot& slot) {
    if (o.type == msgpack::type::NIL) {
        slot.packed.clear();
        return;
    }
    // A union value is [key, body]; anything else is damage.
    if (o.type != msgpack::type::ARRAY || o.via.array.size != 2 ||
        (o.via.array.ptr[0].type != msgpack::type::POSITIVE_INTEGER &&
         o.via.array.ptr[0].type != msgpack::type::NEGATIVE_INTEGER))
        throw SerializationError("MessagePack: expected a service-data union value");
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, o);
    auto* p = reinterpret_cast<const std::uint8_t*>(buffer.data());
    slot.packed.assign(p, p + buffer.size());
    // A known key with a damaged body fails the read; an unknown key is carried as it is.
    try {
        (void)slot.Decode();
    } catch (const std::exception& e) {
        throw SerializationError(std::string("MessagePack: damaged service-data record (") + e.what() + ")");
    }
}

Serialization::MsgpackLimits SaveLimits() {
    Serialization::MsgpackLimits limits;
    limits.array = 1u << 18;
    limits.map = 1u << 17;
    limits.str = 1u << 20;
    limits.bin = 1u << 24;
    limits.ext = 1u << 16;
    limits.depth = 32;
    return limits;
}

}  // namespace Quillmoor::Profile::SaveCodec
