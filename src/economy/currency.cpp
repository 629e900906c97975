#include "economy/currency.h"

#include "core/app/game_time.h"

#include <cstdint>

namespace Quillmoor::Economy {

bool Currency::Earn(std::uint32_t amount) {
    // Saturates instead of wrapping: a wrapped sum would turn a huge earn into a loss.
    const std::uint64_t wide = static_cast<std::uint64_t>(Amount) + amount;
    const std::uint32_t sum = wide > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(wide);
    std::uint32_t next = (Capacity != 0 && sum > Capacity) ? Capacity : sum;
    if (next == Amount) return false;
    Amount = next;
    LastEarnTime = Timers::GameTime::Now();
    return true;
}

bool Currency::Pay(std::uint32_t amount) {
    if (Amount < amount) return false;
    Amount -= amount;
    LastPayTime = Timers::GameTime::Now();
    return true;
}

}  // namespace Quillmoor::Economy
