#pragma once
// The economy's part of the desktop boot until the home game's init state exists: the energy
// module and the billing client set up once the profile is ready, the --market choice, and the
// --print-economy lines.

#include "core/di/context.h"

#include <optional>
#include <string>

namespace Quillmoor::Main {

// "bazaar" / "myket" -> the configuration's ActiveMarket for this run; other values change nothing.
void ApplyMarketFlag(const std::string& value);
// Registers and initialises the energy module with the built-in tuning (once) and makes sure the
// active market's billing client exists.
void SetUpEconomy(Core::DI::IContext& context);
// "energy amount=… capacity=… collectStart=… infiniteEnd=…" and "market active=… client=…".
std::string DescribeEconomy(Core::DI::IContext& context);

}  // namespace Quillmoor::Main
