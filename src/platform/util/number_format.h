#pragma once
// Custom numeric format patterns of the kind UI texts use:
//   "####"    digits without separators; a value that rounds to 0 gives an empty text
//   "##,###"  digits grouped by threes with ","; 0 gives an empty text
//   "0%"      the value times 100 with at least one digit, then "%"
// Values are rounded half away from zero. Any other pattern prints the rounded whole number.

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillmoor::Platform {

std::string FormatNumber(double value, std::string_view pattern);
// Exact for every unsigned 64-bit value (no trip through double).
std::string FormatNumber(std::uint64_t value, std::string_view pattern);

}  // namespace Quillmoor::Platform
