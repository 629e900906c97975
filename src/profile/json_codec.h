#pragma once
// JSON form of the saved records (the profile copy kept in the preferences, and the built-in
// asset records): objects with members named after the fields. Reading keeps the construction
// default of every member the text lacks, ignores unknown members, and a null sets a member to
// none; a null or a wrong type for a member that cannot be none fails the read.
// The cloud documents are read in the lenient mode (ReadMode::Cloud): a null keeps the member's
// default, enumerations are read by name or number, and lists go through EmptyLuaListConverter
// (the server's Lua scripts write an empty list as an empty object). Errors name the member path
// from the root ("Wallet._currencies.Gem.Amount", "ProfileSceneDatas[2].SceneName").

#include "economy/wallet.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"
#include "profile/save_codec.h"
#include "profile/service_data_slot.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmoor::Profile::JsonCodec {

using Json = nlohmann::ordered_json;
using SaveCodec::IsOptional;
using SaveCodec::IsSharedPtr;
using SaveCodec::IsStringMap;
using SaveCodec::IsVector;
using SaveCodec::Record;

class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const std::string& reason) : JsonFormatError(reason, std::string()) {}
    JsonFormatError(const std::string& reason, const std::string& path)
        : std::runtime_error(path.empty() ? reason : reason + " at " + path), reason_(reason), path_(path) {}
    const std::string& Reason() const { return reason_; }
    const std::string& Path() const { return path_; }
    // The same failure seen one level further out: `segment` is a member name or "[index]".
    JsonFormatError Within(std::string_view segment) const;

private:
    std::string reason_, path_;
};

enum class ReadMode { Strict, Cloud };
// Cloud: the writer of the cloud documents leaves out record members whose value is null (map
// entries and list elements keep theirs).
enum class WriteMode { Default, Cloud };

// The path segment of a map key: the key itself, or ['key'] when it is not a plain name.
std::string MapKeySegment(std::string_view key);

// Enumeration names for the lenient mode; a type without names is read by number only.
template <class E>
std::optional<E> ParseEnumName(std::string_view) {
    return std::nullopt;
}
template <>
inline std::optional<Economy::CurrencyName> ParseEnumName<Economy::CurrencyName>(std::string_view text) {
    return Economy::ParseCurrencyName(text, /*ignoreCase=*/true);
}

// The list reading of the cloud documents: an empty object is an empty list, an array a list;
// anything else fails. (A null never reaches it: the lenient mode keeps the default.)
struct EmptyLuaListConverter {
    static constexpr const char* Message = "Expected an array or empty Lua table";
    // True for an empty object (an empty list); throws for anything that is neither that nor an array.
    static bool IsEmptyTable(const nlohmann::ordered_json& j) {
        if (j.is_array()) return false;
        if (j.is_object() && j.empty()) return true;
        throw JsonFormatError(Message);
    }
};

// ISO 8601 with up to seven fraction digits (trailing zeros dropped) and the kind as suffix.
std::string FormatTime(Platform::DateTime value);
// The same text into `at` (room for MaxTimeText characters); returns its end.
inline constexpr std::size_t MaxTimeText = 48;
char* FormatTimeTo(char* at, Platform::DateTime value);
Platform::DateTime ParseTime(const Json& j);
Json WalletToJson(const Economy::Wallet& wallet, WriteMode mode = WriteMode::Default);
void WalletFromJson(const Json& j, Economy::Wallet& wallet, ReadMode mode = ReadMode::Strict);
Json ServiceDataToJson(const ServiceDataSlot& slot);
void ServiceDataFromJson(const Json& j, ServiceDataSlot& slot);
std::int64_t ReadInteger(const Json& j, std::int64_t min, std::int64_t max);
// An integer written as text ("2"), for enumerations read by number in the lenient mode.
std::int64_t ReadIntegerText(std::string_view text, std::int64_t min, std::int64_t max);

// Appends to a string through a plain pointer: the profile's copy is written at every save, and
// each of the string's own appends costs a call and a check. The string holds exactly what was
// written once the writer is gone.
class TextOut {
public:
    explicit TextOut(std::string& text) : text_(text) {
        const std::size_t used = text.size();
        text.resize(text.capacity() > used + 64 ? text.capacity() : used + 256);
        at_ = text.data() + used;
        end_ = text.data() + text.size();
    }
    ~TextOut() { text_.resize(static_cast<std::size_t>(at_ - text_.data())); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Room for `n` more characters at the returned place; Advance() says how many were used.
    [[gnu::always_inline]] char* Room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) < n) Grow(n);
        return at_;
    }
    void Advance(char* to) { at_ = to; }
    [[gnu::always_inline]] void Put(char c) { *Room(1) = c, ++at_; }
    [[gnu::always_inline]] void Put(const char* data, std::size_t n) {
        std::memcpy(Room(n), data, n);
        at_ += n;
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }
    template <std::size_t N>
    [[gnu::always_inline]] void Literal(const char (&text)[N]) { Put(text, N - 1); }
private:
    [[gnu::noinline]] void Grow(std::size_t n) {
        const std::size_t used = static_cast<std::size_t>(at_ - text_.data());
        text_.resize(used + n > 2 * text_.size() ? used + n : 2 * text_.size());
        at_ = text_.data() + used;
        end_ = text_.data() + text_.size();
    }

    std::string& text_;
    char* at_;
    char* end_;
};

template <class T> Json ToJson(const T& value, WriteMode mode = WriteMode::Default);
template <class T> void WriteText(TextOut& out, const T& value);
template <class T> void WriteText(std::string& out, const T& value) {
    TextOut to(out);
    WriteText(to, value);
}
// A JSON string literal; invalid UTF-8 becomes U+FFFD, as the DOM writer's replace mode does.
void AppendQuoted(TextOut& out, std::string_view text);
inline void AppendQuoted(std::string& out, std::string_view text) {
    TextOut to(out);
    AppendQuoted(to, text);
}
// The wallet as WalletToJson(wallet).dump() writes it.
void WriteWalletText(TextOut& out, const Economy::Wallet& wallet);
// The text before each of a record's values, in visiting order: '"name":', with the comma before
// all but the first. Made once per record type, so a save copies each with its known length.
template <class T>
const std::vector<std::string>& FieldHeads() {
    static const std::vector<std::string> heads = [] {
        std::vector<std::string> out;
        const T probe{};
        auto add = [&](int, const char* name, const auto&) {
            out.push_back(std::string(out.empty() ? "" : ",") + '"' + name + "\":");
        };
        T::VisitFields(probe, add);
        return out;
    }();
    return heads;
}
template <class T> void FromJson(const Json& j, T& value, ReadMode mode = ReadMode::Strict);

// Appends a member whose name is known to be new (record fields, keys of a map), skipping the
// ordered object's search for an existing one.
inline void AppendMember(Json& object, std::string name, Json value) {
    auto& members = object.get_ref<Json::object_t&>();
    static_cast<std::vector<Json::object_t::value_type>&>(members).emplace_back(std::move(name), std::move(value));
}

template <Record T>
Json RecordToJson(const T& record, WriteMode mode = WriteMode::Default) {
    Json out = Json::object();
    auto emit = [&](int, const char* name, const auto& member) {
        Json value = ToJson(member, mode);
        if (mode == WriteMode::Cloud && value.is_null()) return;
        AppendMember(out, name, std::move(value));
    };
    T::VisitFields(record, emit);
    return out;
}

template <Record T>
void RecordFromJson(const Json& j, T& record, ReadMode mode = ReadMode::Strict) {
    if (!j.is_object()) throw JsonFormatError("JSON: expected an object");
    auto read = [&](int, const char* name, auto& member) {
        auto it = j.find(name);
        if (it == j.end()) return;
        try {
            FromJson(*it, member, mode);
        } catch (const JsonFormatError& e) {
            throw e.Within(name);
        }
    };
    T::VisitFields(record, read);
}

template <class T>
Json ToJson(const T& value, WriteMode mode) {
    if constexpr (std::is_same_v<T, Json>) {
        return value;  // authored data kept as written
    } else if constexpr (std::is_same_v<T, bool>) {
        return Json(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::int32_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return Json(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, Platform::DateTime>) {
        return Json(FormatTime(value));
    } else if constexpr (std::is_same_v<T, Platform::TimeSpan>) {
        return Json(value.Ticks());
    } else if constexpr (std::is_same_v<T, ServiceDataSlot>) {
        return ServiceDataToJson(value);
    } else if constexpr (std::is_same_v<T, Economy::Wallet>) {
        return WalletToJson(value, mode);
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        return value ? ToJson(*value, mode) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(ToJson(item, mode));
        return out;
    } else if constexpr (IsStringMap<T>::value) {
        Json out = Json::object();
        for (const auto& [key, item] : value) AppendMember(out, key, ToJson(item, mode));
        return out;
    } else if constexpr (Record<T>) {
        return RecordToJson(value, mode);
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
}

template <class T>
void FromJson(const Json& j, T& value, ReadMode mode) {
    if (mode == ReadMode::Cloud && j.is_null()) return;  // the member keeps its default
    if constexpr (std::is_same_v<T, Json>) {
        value = j;
        return;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            value.reset();
        } else {
            typename T::value_type item{};
            FromJson(j, item, mode);
            value = std::move(item);
        }
        return;
    } else if constexpr (IsSharedPtr<T>::value) {
        if (j.is_null()) {
            value.reset();
        } else {
            auto item = std::make_shared<typename T::element_type>();
            FromJson(j, *item, mode);
            value = std::move(item);
        }
        return;
    } else {
        if (j.is_null() && !std::is_same_v<T, ServiceDataSlot>) throw JsonFormatError("JSON: null for a value that cannot be none");
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) throw JsonFormatError("JSON: expected a flag");
            value = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            if (mode == ReadMode::Cloud && j.is_string()) {
                const auto& text = j.get_ref<const std::string&>();
                if (auto named = ParseEnumName<T>(text)) {
                    value = *named;
                    return;
                }
                value = static_cast<T>(ReadIntegerText(text, std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()));
                return;
            }
            value = static_cast<T>(ReadInteger(j, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
        } else if constexpr (std::is_integral_v<T>) {
            constexpr std::int64_t lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
            constexpr std::int64_t hi = sizeof(T) >= 8 ? std::numeric_limits<std::int64_t>::max()
                                                       : static_cast<std::int64_t>(std::numeric_limits<T>::max());
            value = static_cast<T>(ReadInteger(j, lo, hi));
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number()) throw JsonFormatError("JSON: expected a number");
            value = j.get<T>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) throw JsonFormatError("JSON: expected a text");
            value = j.get<std::string>();
        } else if constexpr (std::is_same_v<T, Platform::DateTime>) {
            value = ParseTime(j);
        } else if constexpr (std::is_same_v<T, Platform::TimeSpan>) {
            value = Platform::TimeSpan(ReadInteger(j, std::numeric_limits<std::int64_t>::min(),
                                                   std::numeric_limits<std::int64_t>::max()));
        } else if constexpr (std::is_same_v<T, ServiceDataSlot>) {
            ServiceDataFromJson(j, value);
        } else if constexpr (std::is_same_v<T, Economy::Wallet>) {
            WalletFromJson(j, value, mode);
        } else if constexpr (IsVector<T>::value) {
            if (mode == ReadMode::Cloud) {
                if (EmptyLuaListConverter::IsEmptyTable(j)) {
                    value = T{};
                    return;
                }
            } else if (!j.is_array()) {
                throw JsonFormatError("JSON: expected a list");
            }
            T items;
            items.resize(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                try {
                    FromJson(j[i], items[i], mode);
                } catch (const JsonFormatError& e) {
                    throw e.Within("[" + std::to_string(i) + "]");
                }
            }
            value = std::move(items);
        } else if constexpr (IsStringMap<T>::value) {
            if (!j.is_object()) throw JsonFormatError("JSON: expected an object");
            T items;
            for (auto it = j.begin(); it != j.end(); ++it) {
                typename T::mapped_type item{};
                try {
                    FromJson(it.value(), item, mode);
                } catch (const JsonFormatError& e) {
                    throw e.Within(MapKeySegment(it.key()));
                }
                items.insert_or_assign(it.key(), std::move(item));
            }
            value = std::move(items);
        } else if constexpr (Record<T>) {
            RecordFromJson(j, value, mode);
        } else {
            static_assert(sizeof(T) == 0, "no JSON form for this type");
        }
    }
}

// The same JSON text as RecordToJson(...).dump(), written straight into the text: the profile's
// copy is written at every save.
template <class T>
void WriteText(TextOut& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (value)
            out.Literal("true");
        else
            out.Literal("false");
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        char* at = out.Room(24);
        if constexpr (std::is_enum_v<T>)
            out.Advance(std::to_chars(at, at + 24, static_cast<std::int32_t>(value)).ptr);
        else
            out.Advance(std::to_chars(at, at + 24, value).ptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendQuoted(out, value);
    } else if constexpr (std::is_same_v<T, Platform::DateTime>) {
        // Time texts are plain ASCII: nothing in them to escape.
        char* at = out.Room(MaxTimeText + 2);
        *at = '"';
        at = FormatTimeTo(at + 1, value);
        *at++ = '"';
        out.Advance(at);
    } else if constexpr (std::is_same_v<T, Economy::Wallet>) {
        WriteWalletText(out, value);
    } else if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, Json> || std::is_same_v<T, Platform::TimeSpan> ||
                         std::is_same_v<T, ServiceDataSlot>) {
        out.Put(ToJson(value).dump(-1, ' ', false, Json::error_handler_t::replace));
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        if (value)
            WriteText(out, *value);
        else
            out.Literal("null");
    } else if constexpr (IsVector<T>::value) {
        out.Put('[');
        bool first = true;
        for (const auto& item : value) {
            if (!first) out.Put(',');
            first = false;
            WriteText(out, item);
        }
        out.Put(']');
    } else if constexpr (IsStringMap<T>::value) {
        out.Put('{');
        bool first = true;
        for (const auto& [key, item] : value) {
            if (!first) out.Put(',');
            first = false;
            AppendQuoted(out, key);
            out.Put(':');
            WriteText(out, item);
        }
        out.Put('}');
    } else if constexpr (Record<T>) {
        static_assert(std::is_default_constructible_v<T>, "a record's field names are read from a default one");
        out.Put('{');
        const std::string* head = FieldHeads<T>().data();
        auto emit = [&](int, const char*, const auto& member) {
            out.Put(head->data(), head->size());
            ++head;
            WriteText(out, member);
        };
        T::VisitFields(value, emit);
        out.Put('}');
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
}

}  // namespace Quillmoor::Profile::JsonCodec
