#pragma once
// The settings record of one launch mode (built-in records under "AppSettings").

#include <nlohmann/json.hpp>
#include <string>

#include "core/app/game_mode.h"
#include "core/networking/connection_info.h"

namespace Quillmoor::HomeDesign::Controllers {

struct AppSettings {
    GameMode mode = GameMode::None;
    Networking::ConnectionInfo connectionInfo;
    // A public host answering plain HTTP: a reply of any kind means the device is online.
    std::string internetProbeAddress = DefaultInternetProbeAddress;

    static constexpr const char* DefaultInternetProbeAddress = "http://example.com/";

    // Throws std::invalid_argument on a record that is not an object or names an unknown mode.
    static AppSettings FromJson(const nlohmann::ordered_json& json);
};

}  // namespace Quillmoor::HomeDesign::Controllers
