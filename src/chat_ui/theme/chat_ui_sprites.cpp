/*
 * Turns the text of the sprite record into a ChatUiSprites, one named entry at a time.
 * FromRecordText parses the text and hands the record to ChatSpritesRead for each sprite, which
 * checks the entry's types, size and art before it asks StartupArt for the sprite. A bad entry
 * costs only its own field, while text that does not parse to an object yields no ChatUiSprites at
 * all.
 */
#include "chat_ui/theme/chat_ui_sprites.h"

#include <nlohmann/json.hpp>

#include "core/startup/startup_art.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Chat::Presentation {

namespace {

constexpr int ChatSpritesMaxDepth = 8;
// Inclusive limit for either side: 2048 passes, 2049 rejects the entry.
constexpr int ChatSpritesMaxEdge = 2048;

std::shared_ptr<Platform::UI::UiSprite> ChatSpritesRead(const nlohmann::ordered_json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end() || !it->is_object()) return nullptr;
    const auto& entry = *it;
    auto art = entry.find("art");
    auto size = entry.find("size");
    if (art == entry.end() || !art->is_string() || size == entry.end() || !size->is_array() || size->size() != 2)
        return nullptr;
    // A size written as 240.0 is a float to the parser and is rejected here, before get<int> could
    // cut off a fraction.
    if (!(*size)[0].is_number_integer() || !(*size)[1].is_number_integer()) return nullptr;
    const int width = (*size)[0].get<int>(), height = (*size)[1].get<int>();
    if (width <= 0 || height <= 0 || width > ChatSpritesMaxEdge || height > ChatSpritesMaxEdge) return nullptr;
    const std::string path = art->get<std::string>();
    // Art that is not there leaves the field empty (the styles' colours stand in), never a white square.
    if (!Platform::Resources::Locate(path)) {
        // Only absent art is logged; a missing or mistyped entry returns null silently.
        Platform::Diag::Warn("chat", "[Chat] ChatUiSprites: " + std::string(name) + " art " + path + " not found.");
        return nullptr;
    }
    Platform::UI::RectOffset border;
    // The border cannot fail the entry. A wrong shape leaves the default RectOffset, and a bad
    // element alone becomes 0: [12, -3, "x", 8] is read as 12, 0, 0, 8.
    if (auto b = entry.find("border"); b != entry.end() && b->is_array() && b->size() == 4) {
        float v[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            if ((*b)[i].is_number() && (*b)[i].get<double>() >= 0) v[i] = (*b)[i].get<float>();
        border = {v[0], v[1], v[2], v[3]};
    }
    return HomeDesign::Controllers::StartupArt::Sprite(path, width, height, border);
}

}  // namespace

std::unique_ptr<ChatUiSprites> ChatUiSprites::FromRecordText(std::string_view text) {
    nlohmann::ordered_json record;
    if (!Platform::ParseJsonWithin(text, ChatSpritesMaxDepth, record) || !record.is_object()) return nullptr;
    auto sprites = std::make_unique<ChatUiSprites>();
    sprites->MainCadr = ChatSpritesRead(record, "MainCadr");
    sprites->Header = ChatSpritesRead(record, "Header");
    sprites->Close = ChatSpritesRead(record, "Close");
    sprites->RowBackground = ChatSpritesRead(record, "RowBackground");
    sprites->SendButton = ChatSpritesRead(record, "SendButton");
    sprites->NavTabActive = ChatSpritesRead(record, "NavTabActive");
    sprites->NavTabInactive = ChatSpritesRead(record, "NavTabInactive");
    sprites->DeliveryTick = ChatSpritesRead(record, "DeliveryTick");
    sprites->DefaultAvatar = ChatSpritesRead(record, "DefaultAvatar");
    // Kept as written; ChatUiTheme::GetBodyFont passes over it when it is empty or a default font.
    if (auto font = record.find("BodyFont"); font != record.end() && font->is_string())
        sprites->BodyFont = font->get<std::string>();
    return sprites;
}

}  // namespace Quillmoor::Chat::Presentation
