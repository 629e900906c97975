#pragma once
// The settings record of one launch mode (built-in records under "AppSettings").

#include <nlohmann/json.hpp>

#include "core/app/game_mode.h"
#include "core/networking/connection_info.h"

namespace Quillmoor::HomeDesign::Controllers {

struct AppSettings {
    GameMode mode = GameMode::None;
    Networking::ConnectionInfo connectionInfo;

    // Throws std::invalid_argument on a record that is not an object or names an unknown mode.
    static AppSettings FromJson(const nlohmann::ordered_json& json);
};

}  // namespace Quillmoor::HomeDesign::Controllers
