#pragma once
// A MessagePack value of any shape, for fields the records type as "any value" (ExtraInfo).

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Quillmoor::Networking::Wire {

struct LegacyValue;
using LegacyArray = std::vector<LegacyValue>;
using LegacyMap = std::vector<std::pair<LegacyValue, LegacyValue>>;

struct LegacyExt {
    int8_t type = 0;
    std::vector<uint8_t> data;
    bool operator==(const LegacyExt&) const = default;
};

struct LegacyValue {
    using Storage = std::variant<std::monostate, bool, int64_t, uint64_t, float, double, std::string,
                                 std::vector<uint8_t>, LegacyArray, LegacyMap, LegacyExt>;
    Storage value;

    LegacyValue() = default;
    LegacyValue(bool v) : value(v) {}                 // NOLINT: implicit by design
    LegacyValue(int32_t v) : value(int64_t{v}) {}     // NOLINT
    LegacyValue(int64_t v) : value(v) {}              // NOLINT
    LegacyValue(uint64_t v) : value(v) {}             // NOLINT
    LegacyValue(float v) : value(v) {}                // NOLINT
    LegacyValue(double v) : value(v) {}               // NOLINT
    LegacyValue(std::string v) : value(std::move(v)) {}  // NOLINT
    LegacyValue(const char* v) : value(std::string(v)) {}  // NOLINT

    bool IsNil() const { return std::holds_alternative<std::monostate>(value); }
    // The value as a signed integer when it is one that fits.
    bool TryGetInt(int64_t& out) const {
        if (auto* i = std::get_if<int64_t>(&value)) {
            out = *i;
            return true;
        }
        if (auto* u = std::get_if<uint64_t>(&value); u && *u <= static_cast<uint64_t>(INT64_MAX)) {
            out = static_cast<int64_t>(*u);
            return true;
        }
        return false;
    }
    bool operator==(const LegacyValue& o) const {
        int64_t a = 0, b = 0;
        if (TryGetInt(a) && o.TryGetInt(b)) return a == b;
        return value == o.value;
    }
};

}  // namespace Quillmoor::Networking::Wire
