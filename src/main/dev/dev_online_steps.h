#pragma once
// Steps the developer runs that reach an online match share: waiting for the connected home
// screen, and reading the search's outcome from the online screens.
//   DevHomeConnected(now, homeAt, limit) - Waiting until the home screen after "MainMenu" has
//       entered its room (opening the online mode earlier gets closed by the room) and the hub
//       holds a session; NotConnected once `limit` seconds passed on the home screen without one
//   DevOnlineScreens()                   - the online screens, through the home screen's online menu
//   ReadDevSearch(ui, seconds)           - accepts any gem price; once the found match is handed
//       over, its "matchmaking humans|bots ID after S s" and "opponent NAME" lines, or the failure

#include <string>
#include <vector>

namespace Quillmoor::OnlineUi {
class OnlineMatch3UiController;
}

namespace Quillmoor::Main {

OnlineUi::OnlineMatch3UiController* DevOnlineScreens();

enum class DevHome { Waiting, Connected, NotConnected };
DevHome DevHomeConnected(double now, double& homeAt, double limit);

struct DevSearchOutcome {
    bool joined = false;
    std::string failure;             // "matchmaking failed: TEXT"
    std::vector<std::string> lines;  // to print once joined
};
DevSearchOutcome ReadDevSearch(OnlineUi::OnlineMatch3UiController& ui, double seconds);

}  // namespace Quillmoor::Main
