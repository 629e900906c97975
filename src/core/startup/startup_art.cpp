/*
 * Turns start-up art into shared sprites and puts images and text labels onto UI nodes. Sprite
 * looks in one process-wide cache first, then makes either an SVG sprite that is drawn later or an
 * image decoded at once, with a white image standing in for a failed load. Picture attaches such a
 * sprite to a node, and Fill chooses the raster size and border before handing over to Picture.
 * ReleaseUnused works by reference count, so callers keep a sprite cached simply by holding it.
 */
#include "core/startup/startup_art.h"

#include "core/logging/game_log.h"
#include "platform/render/image_decoder.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"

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
Platform::Image Unloaded(std::string_view path, const std::string& error) {
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::UI, "StartupArt",
                                     "art " + std::string(path) + " not loaded: " + error);
    return Platform::UI::UiSprite::WhiteImage();
}
}  // namespace

std::shared_ptr<Platform::UI::UiSprite> StartupArt::Sprite(std::string_view path, int width, int height,
                                                           Platform::UI::RectOffset border) {
    // The size is part of the key because the pixels are made for it: one path asked for at 96 ×
    // 96 and at 160 × 72 gives two entries.
    Key key{std::string(path), width, height};
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    std::shared_ptr<Platform::UI::UiSprite> sprite;
    if (width > 0 && height > 0 && Platform::EndsWithSvg(path)) {
        if (auto bytes = Platform::Resources::LoadBytes(path)) {
            // Rasterised when first drawn: most windows built at start-up are not open yet.
            sprite = Platform::UI::UiSprite::Deferred(
                width, height, border,
                [svg = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes)), art = std::string(path),
                 width, height] {
                    std::string error;
                    auto image = Platform::RasterizeSvg(*svg, width, height, &error);
                    return image ? std::move(*image) : Unloaded(art, error);
                });
        }
    }
    if (!sprite) {
        std::string error;
        auto image = Platform::LoadImageResource(path, width, height, &error);
        sprite = Platform::UI::UiSprite::FromImage(image ? std::move(*image) : Unloaded(path, error), border);
    }
    Cache()[key] = sprite;
    return sprite;
}

void StartupArt::ResetForTests() { Cache().clear(); }

void StartupArt::ReleaseUnused() {
    // The cache itself holds one reference, so a count of 1 means nobody else has the sprite.
    std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; });
}

Platform::UI::Image& StartupArt::Picture(Platform::UI::RectTransform& rt, std::string_view art, int width, int height,
                                         Platform::UI::RectOffset border) {
    auto& img = rt.sceneObject().AddComponent<Platform::UI::Image>();
    img.SetSprite(Sprite(art, width, height, border));
    if (border.left > 0) img.SetType(Platform::UI::Image::Type::Sliced);
    img.raycastTarget = false;
    return img;
}

Platform::UI::Image& StartupArt::Fill(Platform::UI::RectTransform& rt, std::string_view art, Platform::Vector2 size) {
    // A frame is rasterised at one fixed size whatever `size` says: 96 - 28 - 28 leaves a 40-pixel
    // middle to stretch, and panels of different sizes share one cache entry.
    if (art == "art/ui/panel.svg") return Picture(rt, art, 96, 96, {28, 28, 28, 28});
    if (art == "art/ui/button.svg") return Picture(rt, art, 160, 72, {32, 32, 28, 28});
    return Picture(rt, art, static_cast<int>(size.x), static_cast<int>(size.y));
}

Platform::UI::TextLabel& StartupArt::Label(Platform::SceneObject& parent, const char* name, const std::string& text,
                                           float size, Platform::Color color) {
    using namespace Platform::UI;
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.Stretch();
    auto& t = rt.sceneObject().AddComponent<TextLabel>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetWrap(true);
    t.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    t.raycastTarget = false;
    return t;
}

}  // namespace Quillmoor::HomeDesign::Controllers
