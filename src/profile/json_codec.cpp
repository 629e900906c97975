/*
 * Does the JSON work that the record templates hand over: times, quoted text, integers, the wallet
 * and service data. The templates call these functions for such values, and the wallet code calls
 * back into them for its currencies and members. A read failure travels outwards as a
 * JsonFormatError and gains a path segment at each level that catches it. Output has two routes, a
 * document tree and direct text, and the wallet's two writers must keep the same members in the
 * same order. Service data passes through MessagePack in both directions.
 */
#include "profile/json_codec.h"

#include "core/serialization/msgpack_reader.h"
#include "profile/profile_text.h"

#include <msgpack.hpp>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Quillmoor::Profile::JsonCodec {

using Platform::DateTime;
using Platform::DateTimeKind;

namespace {

// `width` digits of `value`, zero-padded: the fields of a time are never negative.
char* PutDigits(char* at, std::int64_t value, int width) {
    // Fills from the last digit back, so 7 in width 2 gives "07". A value with too many digits
    // loses its leading ones (123 in width 2 gives "23"), which is why callers check the range
    // first.
    for (int k = width - 1; k >= 0; --k) {
        at[k] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

}  // namespace

std::string FormatTime(DateTime value) {
    // No terminator is relied on: the length comes from the returned end.
    char buf[MaxTimeText];
    return std::string(buf, static_cast<std::size_t>(FormatTimeTo(buf, value) - buf));
}

char* FormatTimeTo(char* at, DateTime value) {
    // Written out by hand: this runs for every time of the profile at every save.
    const int year = value.Year();
    // Years outside four digits go to snprintf, whose terminating zero is then overwritten by the
    // first separator.
    if (year >= 0 && year <= 9999) {
        at = PutDigits(at, year, 4);
    } else {
        at += std::snprintf(at, 16, "%04d", year);
    }
    // Both arrays run in step, each separator standing before its field: month 3 becomes "-03",
    // hour 9 becomes "T09".
    const int fields[] = {value.Month(), value.Day(), value.Hour(), value.Minute(), value.Second()};
    const char separators[] = {'-', '-', 'T', ':', ':'};
    for (int k = 0; k < 5; ++k) {
        *at++ = separators[k];
        at = PutDigits(at, fields[k], 2);
    }
    // There are 10,000,000 ticks to a second, so the remainder is the fraction in seven digits.
    // 5,000,000 is written as "5000000" and trimmed to ".5"; a whole second gets no point at all.
    const std::int64_t fraction = value.Ticks() % 10'000'000;
    if (fraction != 0) {
        *at++ = '.';
        // Marks where trimming must stop. The fraction is not zero here, so at least one digit
        // stays behind the point.
        char* digits = at;
        at = PutDigits(at, fraction, 7);
        while (at > digits && at[-1] == '0') --at;
    }
    // A time of any other kind than Utc or Local gets no suffix.
    if (value.Kind() == DateTimeKind::Utc) {
        *at++ = 'Z';
    } else if (value.Kind() == DateTimeKind::Local) {
        // The offset is asked for the value's own moment, not for now, and divided down to
        // minutes. The sign is split off first so that the division and remainder stay positive:
        // -210 gives '-', then 3 and 30, written "-03:30".
        const std::int64_t minutes = Platform::LocalTimeZone::UtcOffsetAtLocal(value.Ticks()).Ticks() / 600'000'000;
        const std::int64_t a = minutes < 0 ? -minutes : minutes;
        *at++ = minutes < 0 ? '-' : '+';
        // PutDigits would cut an hour count of three digits, so such a count goes to snprintf.
        at = a / 60 < 100 ? PutDigits(at, a / 60, 2) : at + std::snprintf(at, 8, "%lld", static_cast<long long>(a / 60));
        *at++ = ':';
        at = PutDigits(at, a % 60, 2);
    }
    return at;
}

// Alternates between two steps until the text ends: copy the longest plain run in one piece, then
// handle the single character or multi-byte sequence that stopped it.
void AppendQuoted(TextOut& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out.Put('"');
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Plain printable ASCII, most of a save's text, goes in as one piece.
        std::size_t plain = i;
        // Eight bytes at a time up to the word that holds something to escape or a non-ASCII byte.
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        // The bound keeps the eight-byte load inside the text; a shorter tail is left to the byte
        // loop below.
        while (plain + 8 <= n) {
            std::uint64_t w;
            // Copying the bytes works at any alignment, which a cast pointer would not.
            std::memcpy(&w, text.data() + plain, 8);
            // After the XOR a byte equal to the sought character is zero, so finding the character
            // becomes finding a zero byte.
            const std::uint64_t quote = w ^ (ones * '"'), slash = w ^ (ones * '\\');
            // Each term sets a byte's top bit on a hit: non-ASCII, below 0x20, quote, backslash.
            // For a quote, 0x22 ^ 0x22 is 0, and 0 - 1 leaves 0xFF with the top bit set. A borrow
            // can also mark a byte above a real hit, but zero still means that all eight are
            // plain.
            const std::uint64_t special =
                (w | ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((slash - ones) & ~slash)) & highs;
            if (special) break;
            plain += 8;
        }
        // Finds the exact stopping byte, which the word test does not tell, and also covers the
        // last bytes of the text.
        while (plain < n) {
            const auto p = static_cast<unsigned char>(text[plain]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
            ++plain;
        }
        if (plain > i) {
            out.Put(text.data() + i, plain - i);
            i = plain;
            // Without this stop the read of text[i] below would go past the end.
            if (i == n) break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out.Literal("\\\""); break;
                case '\\': out.Literal("\\\\"); break;
                case '\b': out.Literal("\\b"); break;
                case '\f': out.Literal("\\f"); break;
                case '\n': out.Literal("\\n"); break;
                case '\r': out.Literal("\\r"); break;
                case '\t': out.Literal("\\t"); break;
                default:
                    if (c < 0x20) {
                        const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                        out.Put(escaped, sizeof escaped);
                    } else {
                        out.Put(static_cast<char>(c));
                    }
            }
            ++i;
            continue;
        }
        // A well-formed multi-byte sequence passes through; anything else becomes U+FFFD.
        const std::size_t len = ProfileText::Utf8SequenceLength(text, i);
        // Length 0 means the bytes at i form no valid sequence. Only one byte is skipped then, so
        // that a good character right behind it is still found.
        if (len != 0) {
            out.Put(text.data() + i, len);
            i += len;
        } else {
            out.Literal("\xef\xbf\xbd");
            ++i;
        }
    }
    out.Put('"');
}

// Builds the path from the inside out: "ProfileSceneDatas" around "[2].SceneName" gives
// "ProfileSceneDatas[2].SceneName", with no dot before a bracket. It starts again from the bare
// reason, since the message already contains the old path.
JsonFormatError JsonFormatError::Within(std::string_view segment) const {
    std::string path(segment);
    if (!path_.empty()) {
        if (path_.front() != '[') path += '.';
        path += path_;
    }
    return JsonFormatError(reason_, path);
}

std::string MapKeySegment(std::string_view key) {
    // An empty key is not plain and becomes [''], and "a.b" becomes ['a.b'], so its dot is not
    // taken for a level. The cast matters because isalnum is undefined for negative char values.
    bool plain = !key.empty();
    for (char c : key) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (plain) return std::string(key);
    std::string out = "['";
    out += key;
    out += "']";
    return out;
}

std::int64_t ReadIntegerText(std::string_view text, std::int64_t min, std::int64_t max) {
    std::string t(text);
    std::size_t used = 0;
    long long v = 0;
    try {
        // stoll throws both for text without a number and for one beyond 64 bits, and both end as
        // an unknown name.
        v = std::stoll(t, &used);
    } catch (const std::exception&) {
        throw JsonFormatError("JSON: unknown name \"" + t + "\"");
    }
    // stoll stops at the first foreign character: "2x" uses one of two characters and is refused
    // here.
    if (used != t.size()) throw JsonFormatError("JSON: unknown name \"" + t + "\"");
    if (v < min || v > max) throw JsonFormatError("JSON: number out of range");
    return v;
}

DateTime ParseTime(const Json& j) {
    if (!j.is_string()) throw JsonFormatError("JSON: expected a date-time text");
    auto parsed = DateTime::TryParseIso(j.get_ref<const std::string&>(), DateTimeKind::Unspecified);
    if (!parsed) throw JsonFormatError("JSON: unreadable date-time \"" + j.get<std::string>() + "\"");
    return *parsed;
}

std::int64_t ReadInteger(const Json& j, std::int64_t min, std::int64_t max) {
    std::int64_t v = 0;
    // The unsigned test must come first, because the library's is_number_integer is also true for
    // unsigned numbers. Values above the signed maximum are refused before the cast, which would
    // otherwise turn them negative.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw JsonFormatError("JSON: number out of range");
        v = static_cast<std::int64_t>(u);
    } else if (j.is_number_integer()) {
        v = j.get<std::int64_t>();
    } else if (j.is_number_float()) {
        // Whole numbers written with a point ("12.0") are accepted, as the usual readers do.
        double d = j.get<double>();
        // The 9.2e18 bound lies just inside the 64-bit range, so the cast below is defined. 12.0
        // passes as 12, while 12.5 fails the floor comparison.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18) throw JsonFormatError("JSON: expected a whole number");
        v = static_cast<std::int64_t>(d);
    } else {
        throw JsonFormatError("JSON: expected a number");
    }
    // The caller's limits apply to all number forms: 3000000000 fails for a 32-bit member however
    // it was written.
    if (v < min || v > max) throw JsonFormatError("JSON: number out of range");
    return v;
}

Json WalletToJson(const Economy::Wallet& wallet, WriteMode mode) {
    const bool omitNulls = mode == WriteMode::Cloud;
    Json out = Json::object();
    // A missing table and an empty one stay distinct: none becomes null, or no member in cloud
    // mode, and empty becomes {}.
    if (const auto& table = wallet.Currencies()) {
        Json currencies = Json::object();
        for (const auto& [name, currency] : *table) currencies[Economy::CurrencyNameText(name)] = RecordToJson(currency, mode);
        out["_currencies"] = std::move(currencies);
    } else if (!omitNulls) {
        out["_currencies"] = nullptr;
    }
    Json list = Json::array();
    for (const auto& pair : wallet.CurrencyObjects()) {
        if (!pair) {
            // An empty slot is written as null in either mode, so later pairs keep their index.
            list.push_back(nullptr);
            continue;
        }
        Json item = Json::object();
        if (pair->_currencyName)
            item["_currencyName"] = *pair->_currencyName;
        else if (!omitNulls)
            item["_currencyName"] = nullptr;
        item["_amount"] = pair->_amount;
        list.push_back(std::move(item));
    }
    out["_currencyObjects"] = std::move(list);
    out["AuthoritativeCoinSeq"] = wallet.AuthoritativeCoinSeq;
    return out;
}

// Matches the default mode only: a value that is none is written as null, not left out.
void WriteWalletText(TextOut& out, const Economy::Wallet& wallet) {
    // Member for member what WalletToJson builds: currency names are distinct, so the document's
    // table would hold each once, in the map's order.
    out.Literal("{\"_currencies\":");
    if (const auto& table = wallet.Currencies()) {
        out.Put('{');
        bool first = true;
        for (const auto& [name, currency] : *table) {
            if (!first) out.Put(',');
            first = false;
            // An empty view means that the currency has no ready name, and the text from
            // CurrencyNameText is used instead.
            if (const std::string_view known = Economy::CurrencyNameView(name); !known.empty())
                AppendQuoted(out, known);
            else
                AppendQuoted(out, Economy::CurrencyNameText(name));
            out.Put(':');
            WriteText(out, currency);
        }
        out.Put('}');
    } else {
        out.Literal("null");
    }
    out.Literal(",\"_currencyObjects\":[");
    bool first = true;
    for (const auto& pair : wallet.CurrencyObjects()) {
        // The comma goes out before the null test, so null elements are separated too.
        if (!first) out.Put(',');
        first = false;
        if (!pair) {
            out.Literal("null");
            continue;
        }
        out.Literal("{\"_currencyName\":");
        WriteText(out, pair->_currencyName);
        out.Literal(",\"_amount\":");
        WriteText(out, pair->_amount);
        out.Put('}');
    }
    out.Literal("],\"AuthoritativeCoinSeq\":");
    WriteText(out, wallet.AuthoritativeCoinSeq);
    out.Put('}');
}

namespace {

// Reads one part of a record, naming it in the path of any failure.
template <class F>
void Within(std::string_view segment, F&& read) {
    // Only JsonFormatError carries a path; other exceptions pass through unchanged.
    try {
        read();
    } catch (const JsonFormatError& e) {
        throw e.Within(segment);
    }
}

}  // namespace

// Changes the wallet in place, and a member that the JSON lacks leaves its part as it was. The
// currency table is swapped in only after all of it has been read, while the pair list is cleared
// first and filled as it goes.
void WalletFromJson(const Json& j, Economy::Wallet& wallet, ReadMode mode) {
    if (!j.is_object()) throw JsonFormatError("JSON: expected a wallet object");
    const bool cloud = mode == ReadMode::Cloud;
    // In cloud mode a null counts as absent and keeps the table; in strict mode it goes on and
    // resets the table to none.
    if (auto it = j.find("_currencies"); it != j.end() && !(cloud && it->is_null())) {
        Within("_currencies", [&] {
            if (it->is_null()) {
                wallet.Currencies().reset();
                return;
            }
            if (!it->is_object()) throw JsonFormatError("JSON: expected the currency table");
            Economy::Wallet::CurrencyTable table;
            for (auto e = it->begin(); e != it->end(); ++e) {
                std::optional<Economy::CurrencyName> name = Economy::ParseCurrencyName(e.key(), /*ignoreCase=*/true);
                if (!name) {
                    // A numeric key names the currency by its number.
                    try {
                        std::size_t used = 0;
                        int n = std::stoi(e.key(), &used);
                        // The whole key must be a number: "3" is taken, "3a" leaves the name
                        // unset.
                        if (used == e.key().size()) name = static_cast<Economy::CurrencyName>(n);
                    } catch (const std::exception&) {
                    }
                }
                // An unknown currency is skipped without failing the rest of the wallet.
                if (!name) continue;
                std::optional<Economy::Currency> currency;
                Within(MapKeySegment(e.key()), [&] { FromJson(e.value(), currency, mode); });
                // A null currency leaves the optional empty in both modes, so it gets no entry. If
                // two keys name the same currency, as "gem" and "Gem" do, the later one replaces
                // the earlier.
                if (currency) table.insert_or_assign(*name, std::move(*currency));
            }
            wallet.Currencies() = std::move(table);
        });
    }
    if (auto it = j.find("_currencyObjects"); it != j.end() && !(cloud && it->is_null())) {
        Within("_currencyObjects", [&] {
            auto& list = wallet.CurrencyObjects();
            // Cleared before the null test, so a strict null means an empty list.
            list.clear();
            if (it->is_null()) return;
            if (cloud) {
                if (EmptyLuaListConverter::IsEmptyTable(*it)) return;
            } else if (!it->is_array()) {
                throw JsonFormatError("JSON: expected the currency list");
            }
            std::size_t index = 0;
            for (const auto& item : *it) {
                // Null elements advance the index too, so the path in an error matches the
                // position in the JSON.
                Within("[" + std::to_string(index++) + "]", [&] {
                    if (item.is_null()) {
                        list.emplace_back();
                        return;
                    }
                    if (!item.is_object()) throw JsonFormatError("JSON: expected a currency pair");
                    Economy::Wallet::CurrencyObject pair;
                    if (auto n = item.find("_currencyName"); n != item.end())
                        Within("_currencyName", [&] { FromJson(*n, pair._currencyName, mode); });
                    if (auto a = item.find("_amount"); a != item.end())
                        Within("_amount", [&] { FromJson(*a, pair._amount, mode); });
                    list.push_back(std::move(pair));
                });
            }
        });
    }
    // Needs no null test of its own: FromJson returns early on a null in cloud mode.
    if (auto it = j.find("AuthoritativeCoinSeq"); it != j.end())
        Within("AuthoritativeCoinSeq", [&] { FromJson(*it, wallet.AuthoritativeCoinSeq, mode); });
}

namespace {

// Copies everything out of the unpacked tree, calling itself for arrays and maps, so the result
// does not depend on the memory behind it.
Json ObjectToJson(const msgpack::object& o) {
    switch (o.type) {
        case msgpack::type::NIL: return nullptr;
        case msgpack::type::BOOLEAN: return o.via.boolean;
        case msgpack::type::POSITIVE_INTEGER: return o.via.u64;
        case msgpack::type::NEGATIVE_INTEGER: return o.via.i64;
        // The library keeps both float widths in the same 64-bit member.
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64: return o.via.f64;
        case msgpack::type::STR: return std::string(o.via.str.ptr, o.via.str.size);
        case msgpack::type::ARRAY: {
            Json out = Json::array();
            for (std::uint32_t i = 0; i < o.via.array.size; ++i) out.push_back(ObjectToJson(o.via.array.ptr[i]));
            return out;
        }
        case msgpack::type::MAP: {
            Json out = Json::object();
            for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                const auto& kv = o.via.map.ptr[i];
                // JSON keys must be text, so any other key is replaced by its JSON text: the
                // number 5 becomes "5".
                std::string key = kv.key.type == msgpack::type::STR ? std::string(kv.key.via.str.ptr, kv.key.via.str.size)
                                                                     : ObjectToJson(kv.key).dump();
                // A repeated key keeps its first place but takes the last value.
                out[key] = ObjectToJson(kv.val);
            }
            return out;
        }
        default: return nullptr;  // bytes and extensions have no JSON form
    }
}

// The reverse of ObjectToJson, though not an exact one: keys are packed as text, so a number key
// that became "5" stays text, and what became null is packed as nil.
void PackJson(SaveCodec::Packer& pk, const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: pk.pack_nil(); break;
        case Json::value_t::boolean: j.get<bool>() ? pk.pack_true() : pk.pack_false(); break;
        case Json::value_t::number_unsigned: pk.pack_uint64(j.get<std::uint64_t>()); break;
        case Json::value_t::number_integer: pk.pack_int64(j.get<std::int64_t>()); break;
        case Json::value_t::number_float: pk.pack_double(j.get<double>()); break;
        case Json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            // The header announces the byte count, and exactly that many bytes must follow.
            pk.pack_str(static_cast<std::uint32_t>(s.size()));
            pk.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
            break;
        }
        case Json::value_t::array:
            pk.pack_array(static_cast<std::uint32_t>(j.size()));
            for (const auto& item : j) PackJson(pk, item);
            break;
        case Json::value_t::object:
            // The count is a promise as well: one key and one value per member must follow, or the
            // reader takes later data for part of this map.
            pk.pack_map(static_cast<std::uint32_t>(j.size()));
            for (auto it = j.begin(); it != j.end(); ++it) {
                pk.pack_str(static_cast<std::uint32_t>(it.key().size()));
                pk.pack_str_body(it.key().data(), static_cast<std::uint32_t>(it.key().size()));
                PackJson(pk, it.value());
            }
            break;
        default: pk.pack_nil(); break;
    }
}

}  // namespace

Json ServiceDataToJson(const ServiceDataSlot& slot) {
    // A slot that holds no bytes has nothing to unpack and is shown as null.
    if (slot.packed.empty()) return nullptr;
    // The handle owns the unpacked tree, so it has to live until ObjectToJson has finished
    // copying.
    auto handle = Serialization::UnpackLimited(slot.packed, SaveCodec::SaveLimits());
    return ObjectToJson(handle.get());
}

// Packs the JSON first so that ReadServiceData, the save codec's own reader, fills the slot. A
// null takes this way too, as nil, which is why FromJson exempts this type from its null check.
void ServiceDataFromJson(const Json& j, ServiceDataSlot& slot) {
    msgpack::sbuffer buffer;
    SaveCodec::Packer pk(buffer);
    PackJson(pk, j);
    auto* p = reinterpret_cast<const std::uint8_t*>(buffer.data());
    std::vector<std::uint8_t> bytes(p, p + buffer.size());
    auto handle = Serialization::UnpackLimited(bytes, SaveCodec::SaveLimits());
    try {
        SaveCodec::ReadServiceData(handle.get(), slot);
    } catch (const std::exception& e) {
        // Turned into a JsonFormatError so that the enclosing record can add the member path.
        throw JsonFormatError(e.what());
    }
}

}  // namespace Quillmoor::Profile::JsonCodec
