#pragma once
// ChatUiSprites: the chat screens' art and body font, read from the record "Ui/Theme/ChatUiSprites".
// Each sprite field names our own SVG art with the size it is drawn at and, for nine-slice art,
// its borders: {"art": "art/chat_ui/header_band.svg", "size": [240, 96], "border": [l, r, t, b]}.
// A field that is missing, mistyped or names art that is not there stays empty; every style has a
// colour fallback for it. "BodyFont" is a font family name of the text stack.

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace Quillmoor::Chat::Presentation {

class ChatUiSprites {
public:
    static constexpr std::string_view ResourcePath = "Ui/Theme/ChatUiSprites";

    std::shared_ptr<Platform::UI::UiSprite> MainCadr;
    std::shared_ptr<Platform::UI::UiSprite> Header;
    std::shared_ptr<Platform::UI::UiSprite> Close;
    std::shared_ptr<Platform::UI::UiSprite> RowBackground;
    std::shared_ptr<Platform::UI::UiSprite> SendButton;
    std::shared_ptr<Platform::UI::UiSprite> NavTabActive;
    std::shared_ptr<Platform::UI::UiSprite> NavTabInactive;
    std::shared_ptr<Platform::UI::UiSprite> DeliveryTick;
    std::shared_ptr<Platform::UI::UiSprite> DefaultAvatar;
    std::string BodyFont;

    // The record read into sprites; nothing when the text is not a JSON object.
    static std::unique_ptr<ChatUiSprites> FromRecordText(std::string_view text);
};

}  // namespace Quillmoor::Chat::Presentation
