#pragma once
// One wallet entry.

#include "platform/time/date_time.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Quillmoor::Economy {

struct Currency {
    std::optional<std::string> Name;  // the enumeration name, set when the entry is made
    std::uint32_t Amount = 0;
    std::uint32_t Capacity = 0;  // 0: no bound
    Platform::DateTime LastEarnTime;
    Platform::DateTime LastPayTime;

    // Adds up to the capacity; true when the amount changed.
    bool Earn(std::uint32_t amount);
    // Takes the amount when there is enough; true when paid.
    bool Pay(std::uint32_t amount);
    bool AmountIsCapped() const { return Capacity != 0; }

    // Stored layout: position → member.
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "Name", s.Name);
        v(1, "Amount", s.Amount);
        v(2, "Capacity", s.Capacity);
        v(3, "LastEarnTime", s.LastEarnTime);
        v(4, "LastPayTime", s.LastPayTime);
    }
};

}  // namespace Quillmoor::Economy
