#pragma once
// Prices as the store shop screen shows them: a whole number with comma thousands separators,
// else the price text trimmed; a blank and the currency follow when there is one.

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillmoor::Store {

struct StoreUIPriceFormatter {
    // ("10000000", "IRR") -> "10,000,000 IRR"; ("12.5", "IRR") -> "12.5 IRR"; a blank price -> "".
    static std::string Format(std::string_view price, std::string_view currency);
    // A signed 64-bit decimal integer after trimming and dropping every comma.
    static bool TryFormatNumber(std::string_view price, std::int64_t& value);
};

}  // namespace Quillmoor::Store
