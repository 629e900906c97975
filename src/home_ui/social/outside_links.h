#pragma once
// The two ways the social actions reach outside the game: opening a link in its outside app (or
// the browser on the desktop) and asking whether the device is online at all.
//   OpenOutsideLink(link): only "scheme:rest" text that does not start with '-' and holds no blanks
//   or control characters goes to the device's OpenUrl (one argument, no shell); anything else is
//   logged and opens nothing. True when the device took the link.
//   InternetProbe::CheckAsync(): one plain HTTP GET of the probe address (the launch mode's
//   settings, else the built-in default); online means the request ended without a transport
//   error, whatever the status.

#include <optional>
#include <string>
#include <string_view>

#include "platform/tasks/task.h"

namespace Quillmoor::HomeDesign::Social {

bool IsOpenableLink(std::string_view link);
bool OpenOutsideLink(const std::string& link);

class InternetProbe {
public:
    static constexpr int TimeoutMs = 5000;
    static Platform::Task<bool> CheckAsync();
    static std::string Address();
    // Another address instead of the settings' (tests, developer runs); nothing: the settings again.
    static void OverrideAddress(std::optional<std::string> address);
};

}  // namespace Quillmoor::HomeDesign::Social
