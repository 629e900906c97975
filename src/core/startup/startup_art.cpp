#include "core/startup/startup_art.h"

#include "core/logging/game_log.h"
#include "platform/render/image_decoder.h"

#include <map>
#include <string>
#include <tuple>

namespace Quillmoor::HomeDesign::Controllers {
namespace {
using Key = std::tuple<std::string, int, int>;
std::map<Key, std::shared_ptr<Platform::UI::UiSprite>>& Cache() {
    static std::map<Key, std::shared_ptr<Platform::UI::UiSprite>> cache;
    return cache;
}
}  // namespace

std::shared_ptr<Platform::UI::UiSprite> StartupArt::Sprite(std::string_view path, int width, int height,
                                                           Platform::UI::RectOffset border) {
    Key key{std::string(path), width, height};
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    std::string error;
    auto image = Platform::LoadImageResource(path, width, height, &error);
    if (!image) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::UI, "StartupArt",
                                         "art " + std::string(path) + " not loaded: " + error);
        image = Platform::UI::UiSprite::WhiteImage();
    }
    auto sprite = Platform::UI::UiSprite::FromImage(std::move(*image), border);
    Cache()[key] = sprite;
    return sprite;
}

void StartupArt::ResetForTests() { Cache().clear(); }

}  // namespace Quillmoor::HomeDesign::Controllers
