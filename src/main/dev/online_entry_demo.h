#pragma once
// --dev-online-entry MATCH_ID: once the home screen is up and connected, asks the server for the
// entry status, shows the price confirmation (accepted by itself after a second), pays the entry
// of that match and prints the result and the economy.
//   InstallOnlineEntryDemo(matchId) - the persistent object that runs it

#include <string>

namespace Quillmoor::Main {

void InstallOnlineEntryDemo(const std::string& matchId);

}  // namespace Quillmoor::Main
