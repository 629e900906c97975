/*
 * Turns raw price text into display text. Format asks TryFormatNumber for a whole number, groups
 * its digits through Grouped, or falls back to the trimmed text, and then adds the currency. No
 * state is kept.
 */
#include "economy/store/ui/store_ui_price_formatter.h"

#include "core/util/text.h"

#include <charconv>

namespace Quillmoor::Store {

using Core::Util::Trim;

bool StoreUIPriceFormatter::TryFormatNumber(std::string_view price, std::int64_t& value) {
    value = 0;
    if (Core::Util::IsBlank(price)) return false;
    std::string digits;
    // Commas go wherever they stand, so "1,2,3" reads as 123.
    for (char c : Trim(price))
        if (c != ',') digits += c;
    std::string_view text = Trim(digits);
    // from_chars accepts a minus but no plus, so a plus is removed here; "+-5" is refused rather
    // than read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Catches overflow and leftover text: "12.5" stops at the point with 12 stored, so value is
    // reset.
    if (ec != std::errc() || ptr != end) {
        value = 0;
        return false;
    }
    return true;
}

namespace {
std::string Grouped(std::int64_t value) {
    const bool negative = value < 0;
    // Through the unsigned magnitude: the lowest value has no positive counterpart.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits left are a multiple of three: 1234567 gets one before 2
        // and one before 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}
}  // namespace

std::string StoreUIPriceFormatter::Format(std::string_view price, std::string_view currency) {
    if (Core::Util::IsBlank(price)) return {};
    std::int64_t value = 0;
    std::string out = TryFormatNumber(price, value) ? Grouped(value) : std::string(Trim(price));
    if (!Core::Util::IsBlank(currency)) {
        out += ' ';
        out += currency;
    }
    return out;
}

}  // namespace Quillmoor::Store
