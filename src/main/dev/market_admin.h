#pragma once
// The stand-in market's developer flags:
//   --market-admin list|refund ORDER_ID|clear  - prints the owned purchases (tokens only as their
//                                               last four characters), marks one refunded, or
//                                               empties the market, then exits (2 for bad input)
//   --market-script FILE                        - the stand-in answers as the script says this run

#include "main/command_line.h"

#include <ostream>
#include <string>

namespace Quillmoor::Main {

bool WantsMarketAdmin(const CommandLineOptions& options);
int RunMarketAdmin(const CommandLineOptions& options, std::ostream& out, std::ostream& err);
// Reads --market-script (an error text when the file cannot be read or is malformed); in a
// window the stand-in asks its dialog before it takes a payment.
std::string SetUpMarket(const CommandLineOptions& options);

}  // namespace Quillmoor::Main
