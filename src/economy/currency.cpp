#include "economy/currency.h"

#include "core/app/game_time.h"

namespace Quillmoor::Economy {

bool Currency::Earn(std::uint32_t amount) {
    // The sum is not guarded against wrapping: amounts stay far below the 32-bit range in play.
    std::uint32_t sum = Amount + amount;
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
