#include "core/app/app_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>

namespace Quillmoor::HomeDesign::Controllers {
namespace {
constexpr std::array<std::string_view, 5> kNames{"None", "RemoteHost", "LocalHost", "Offline", "Match3"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::string_view ToString(GameMode mode) {
    auto i = static_cast<std::size_t>(mode);
    return i < kNames.size() ? kNames[i] : std::string_view("Unknown");
}

std::optional<GameMode> ParseGameMode(std::string_view text) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (EqualsIgnoreCase(text, kNames[i])) return static_cast<GameMode>(i);
    }
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '4') return static_cast<GameMode>(text[0] - '0');
    return std::nullopt;
}

AppSettings AppSettings::FromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) throw std::invalid_argument("AppSettings record is not an object");
    AppSettings s;
    if (auto it = json.find("mode"); it != json.end()) {
        std::optional<GameMode> mode;
        if (it->is_number_integer()) {
            auto v = it->get<long long>();
            if (v >= 0 && v <= 4) mode = static_cast<GameMode>(v);
        } else if (it->is_string()) {
            mode = ParseGameMode(it->get<std::string>());
        }
        if (!mode) throw std::invalid_argument("AppSettings record has an unknown mode: " + it->dump());
        s.mode = *mode;
    }
    if (auto it = json.find("connectionInfo"); it != json.end() && it->is_object()) {
        const auto& c = *it;
        auto& info = s.connectionInfo;
        info.Address = c.value("Address", std::string{});
        info.Port = c.value("Port", 0);
        info.RetryCount = c.value("RetryCount", 0);
        info.RetryInterval = c.value("RetryInterval", 0.0f);
        std::string security = c.value("Security", std::string{"Default"});
        if (EqualsIgnoreCase(security, "Tls")) {
            info.Security = Networking::ConnectionSecurity::Tls;
        } else if (EqualsIgnoreCase(security, "PlainTcp")) {
            info.Security = Networking::ConnectionSecurity::PlainTcp;
        } else {
            info.Security = Networking::ConnectionSecurity::Default;
        }
    }
    if (auto it = json.find("internetProbeAddress"); it != json.end() && it->is_string() &&
                                                         !it->get<std::string>().empty())
        s.internetProbeAddress = it->get<std::string>();
    return s;
}

}  // namespace Quillmoor::HomeDesign::Controllers
