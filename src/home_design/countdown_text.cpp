/*
 * Appends the parts largest first, each with its own Persian unit word, so 1 day 0 hours 5 minutes
 * skips the hours.
 */
#include "home_design/countdown_text.h"

namespace Quillmoor::HomeDesign {

std::string CountdownText(Platform::TimeSpan span) {
    std::string text;
    if (span.Days() >= 1) text += std::to_string(span.Days()) + " روز و ";
    if (span.Hours() >= 1) text += std::to_string(span.Hours()) + " ساعت و ";
    if (span.Minutes() >= 1) text += std::to_string(span.Minutes()) + " دقیقه ";
    return text;
}

}  // namespace Quillmoor::HomeDesign
