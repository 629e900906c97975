#pragma once
// Tolerant readers of server JSON: a member that is missing or of another type reads as absent,
// never as an exception, so a malformed event changes nothing it does not carry.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmoor::Online {

using Json = nlohmann::ordered_json;
// Player id to value, in the order the server listed them (the winner rule walks that order).
// A handful of players: a vector searched in order beats any tree.
template <typename T>
class PlayerMap {
public:
    using Entry = std::pair<std::string, T>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    void reserve(std::size_t n) { entries_.reserve(n); }
    const_iterator find(std::string_view key) const {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) return it;
        return entries_.end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    T& operator[](std::string_view key) {
        for (auto& e : entries_)
            if (e.first == key) return e.second;
        entries_.emplace_back(std::string(key), T{});
        return entries_.back().second;
    }
    friend bool operator==(const PlayerMap&, const PlayerMap&) = default;

private:
    std::vector<Entry> entries_;
};

namespace JsonRead {

inline const Json* Member(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

inline bool Has(const Json& object, std::string_view name) { return Member(object, name) != nullptr; }

// A JSON integer that fits 32 bits; anything else (floats, strings, huge numbers) is absent.
inline std::optional<std::int32_t> AsInt(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

inline std::optional<std::int32_t> Int(const Json& object, std::string_view name) {
    const Json* m = Member(object, name);
    return m ? AsInt(*m) : std::nullopt;
}

// Any JSON number as a double.
inline std::optional<double> Number(const Json& object, std::string_view name) {
    const Json* m = Member(object, name);
    if (!m || !m->is_number()) return std::nullopt;
    return m->get<double>();
}

inline std::optional<std::string> String(const Json& object, std::string_view name) {
    const Json* m = Member(object, name);
    if (!m || !m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

inline std::optional<bool> Bool(const Json& object, std::string_view name) {
    const Json* m = Member(object, name);
    if (!m || !m->is_boolean()) return std::nullopt;
    return m->get<bool>();
}

inline const Json* Object(const Json& object, std::string_view name) {
    const Json* m = Member(object, name);
    return m && m->is_object() ? m : nullptr;
}

inline const Json* Array(const Json& object, std::string_view name) {
    const Json* m = Member(object, name);
    return m && m->is_array() ? m : nullptr;
}

// A player → integer object; absent unless every value is a 32-bit integer.
inline std::optional<PlayerMap<std::int32_t>> IntMap(const Json& object, std::string_view name) {
    const Json* m = Object(object, name);
    if (!m) return std::nullopt;
    PlayerMap<std::int32_t> out;
    out.reserve(m->size());
    for (auto it = m->begin(); it != m->end(); ++it) {
        auto v = AsInt(it.value());
        if (!v) return std::nullopt;
        out[it.key()] = *v;
    }
    return out;
}

// A player → text object; absent unless every value is a string.
inline std::optional<PlayerMap<std::string>> StringMap(const Json& object, std::string_view name) {
    const Json* m = Object(object, name);
    if (!m) return std::nullopt;
    PlayerMap<std::string> out;
    for (auto it = m->begin(); it != m->end(); ++it) {
        if (!it.value().is_string()) return std::nullopt;
        out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

// An array of strings; absent unless every entry is a string.
inline std::optional<std::vector<std::string>> StringList(const Json& object, std::string_view name) {
    const Json* m = Array(object, name);
    if (!m) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(m->size());
    for (const auto& e : *m) {
        if (!e.is_string()) return std::nullopt;
        out.push_back(e.get<std::string>());
    }
    return out;
}

}  // namespace JsonRead
}  // namespace Quillmoor::Online
