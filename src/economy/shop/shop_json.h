/*
 * Converts records to JSON and back by handing VisitFields a lambda that receives each field's
 * name and member. Write and Read choose a branch from the member's type at compile time and
 * recurse through optionals, vectors and nested records. Reading fills the record in place, so an
 * exception leaves the fields visited earlier already changed.
 */
#pragma once
// The shop records' JSON form, read and written through their VisitFields: members named after
// the fields, a missing member keeps its default, a null sets an optional member to none, and a
// member of the wrong type or out of range throws std::invalid_argument naming it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Quillmoor::Payment::ShopJson {

using Json = nlohmann::ordered_json;

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Declared ahead because the record functions call these with types such as std::string, for which
// argument-dependent lookup would not find this namespace.
template <class T>
Json Write(const T& value);
template <class T>
void Read(const Json& j, T& value, const char* name);

template <class T>
Json WriteRecord(const T& record) {
    Json out = Json::object();
    // The index is ignored. ordered_json keeps insertion order, so the output follows the order of
    // VisitFields.
    auto emit = [&](int, const char* name, const auto& member) { out[name] = Write(member); };
    T::VisitFields(record, emit);
    return out;
}

template <class T>
void ReadRecord(const Json& j, T& record) {
    if (!j.is_object()) throw std::invalid_argument("expected an object");
    auto read = [&](int, const char* name, auto& member) {
        // Only visited names are looked up, so unknown members in the JSON are ignored.
        auto it = j.find(name);
        if (it != j.end()) Read(*it, member, name);
    };
    T::VisitFields(record, read);
}

template <class T>
Json Write(const T& value) {
    if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (const auto& e : value) out.push_back(Write(e));
        return out;
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::int32_t>(value));
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return Json(value);
    } else {
        return WriteRecord(value);
    }
}

template <class T>
void Read(const Json& j, T& value, const char* name) {
    auto fail = [name](const char* why) { throw std::invalid_argument(std::string(name) + ": " + why); };
    if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            value.reset();
            return;
        }
        // Read into a temporary first, so a failed read leaves the optional as it was.
        typename T::value_type inner{};
        Read(j, inner, name);
        value = std::move(inner);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) fail("expected an array");
        value.clear();
        for (const auto& e : j) {
            typename T::value_type item{};
            Read(e, item, name);
            value.push_back(std::move(item));
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        // Must come before the integer branch, since bool is an integral type too.
        if (!j.is_boolean()) fail("expected a boolean");
        value = j.get<bool>();
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        using Int = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
        using I = typename Int::type;
        if (!j.is_number_integer()) fail("expected an integer");
        // Large unsigned values would wrap if read as int64. For an int32 field, 3000000000 is
        // above 2147483647 and is refused.
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) fail("out of range");
            value = static_cast<T>(static_cast<I>(v));
        } else {
            const auto v = j.get<std::int64_t>();
            // The v > 0 test keeps negatives out of the unsigned comparison, where -1 would turn
            // into a huge number and be refused.
            if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
                (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
                fail("out of range");
            value = static_cast<T>(static_cast<I>(v));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        // Whole numbers are accepted as well, so 5 reads as 5.0.
        if (!j.is_number()) fail("expected a number");
        value = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) fail("expected a string");
        value = j.get<std::string>();
    } else {
        ReadRecord(j, value);
    }
}

}  // namespace Quillmoor::Payment::ShopJson
