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
#include <optional>
#include <string_view>
#include <limits>
#include <stdexcept>
#include <string>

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
Platform::DateTime ParseTime(const Json& j);
Json WalletToJson(const Economy::Wallet& wallet, WriteMode mode = WriteMode::Default);
void WalletFromJson(const Json& j, Economy::Wallet& wallet, ReadMode mode = ReadMode::Strict);
Json ServiceDataToJson(const ServiceDataSlot& slot);
void ServiceDataFromJson(const Json& j, ServiceDataSlot& slot);
std::int64_t ReadInteger(const Json& j, std::int64_t min, std::int64_t max);
// An integer written as text ("2"), for enumerations read by number in the lenient mode.
std::int64_t ReadIntegerText(std::string_view text, std::int64_t min, std::int64_t max);

template <class T> Json ToJson(const T& value, WriteMode mode = WriteMode::Default);
template <class T> void WriteText(std::string& out, const T& value);
// A JSON string literal; invalid UTF-8 becomes U+FFFD, as the DOM writer's replace mode does.
void AppendQuoted(std::string& out, std::string_view text);
// A record field's name with its colon: names are the code's own identifiers, nothing to escape.
inline void AppendFieldName(std::string& out, const char* name) {
    out += '"';
    out += name;
    out += "\":";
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

// The same JSON text as RecordToJson(...).dump(), written straight into a string: the profile's
// copy is written at every save.
template <class T>
void WriteText(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        char digits[24];
        char* end;
        if constexpr (std::is_enum_v<T>)
            end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int32_t>(value)).ptr;
        else
            end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendQuoted(out, value);
    } else if constexpr (std::is_same_v<T, Platform::DateTime>) {
        AppendQuoted(out, FormatTime(value));
    } else if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, Json> || std::is_same_v<T, Platform::TimeSpan> ||
                         std::is_same_v<T, ServiceDataSlot> || std::is_same_v<T, Economy::Wallet>) {
        out += ToJson(value).dump(-1, ' ', false, Json::error_handler_t::replace);
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        if (value)
            WriteText(out, *value);
        else
            out += "null";
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            WriteText(out, item);
        }
        out += ']';
    } else if constexpr (IsStringMap<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value) {
            if (!first) out += ',';
            first = false;
            AppendQuoted(out, key);
            out += ':';
            WriteText(out, item);
        }
        out += '}';
    } else if constexpr (Record<T>) {
        out += '{';
        bool first = true;
        auto emit = [&](int, const char* name, const auto& member) {
            if (!first) out += ',';
            first = false;
            AppendFieldName(out, name);
            WriteText(out, member);
        };
        T::VisitFields(value, emit);
        out += '}';
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
}

}  // namespace Quillmoor::Profile::JsonCodec
