#pragma once
// The home game's one countdown text: whole days, then the hours and minutes components, each
// part left out below 1, so a span under a minute (or a negative one) reads as the empty text.
// The stage cards, the luxury window and the event pop-up all show time left this way.

#include <string>

#include "platform/time/time_span.h"

namespace Quillmoor::HomeDesign {

std::string CountdownText(Platform::TimeSpan span);

}  // namespace Quillmoor::HomeDesign
