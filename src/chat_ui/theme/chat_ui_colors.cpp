/*
 * Turns an authored JSON record into the palette and hands out one shared instance. Instance asks
 * for the cached record first, then tries to load one through FromRecordText, and otherwise
 * answers Fallback. The loaded and the built-in palettes sit in separate static slots, so a later
 * successful load does not invalidate references to the fallback.
 */
#include "chat_ui/theme/chat_ui_colors.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Chat::Presentation {

namespace {

constexpr std::string_view ChatColorsLogCategory = "chat";
constexpr int ChatColorsMaxDepth = 8;

std::unique_ptr<ChatUiColors>& ChatColorsLoaded() {
    static std::unique_ptr<ChatUiColors> loaded;
    return loaded;
}

std::unique_ptr<ChatUiColors>& ChatColorsFallback() {
    static std::unique_ptr<ChatUiColors> fallback;
    return fallback;
}

std::optional<float> ChatColorsComponent(const nlohmann::ordered_json& value) {
    if (!value.is_number()) return std::nullopt;
    const double v = value.get<double>();
    // Written as a negated range test so that a NaN fails it as well. Both ends are allowed: 1
    // passes, 255 does not.
    if (!(v >= 0 && v <= 1)) return std::nullopt;
    return static_cast<float>(v);
}

// [r, g, b, a] or {"r":…, "g":…, "b":…, "a":…}; alpha may be left out (opaque).
std::optional<Platform::Color> ChatColorsRead(const nlohmann::ordered_json& value) {
    // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour. One bad component rejects the
    // whole colour, even if it is only the alpha.
    float c[4] = {0, 0, 0, 1};
    if (value.is_array()) {
        if (value.size() != 3 && value.size() != 4) return std::nullopt;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto v = ChatColorsComponent(value[i]);
            if (!v) return std::nullopt;
            c[i] = *v;
        }
    } else if (value.is_object()) {
        const char* names[4] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i) {
            auto it = value.find(names[i]);
            if (it == value.end()) {
                if (i == 3) continue;
                return std::nullopt;
            }
            auto v = ChatColorsComponent(*it);
            if (!v) return std::nullopt;
            c[i] = *v;
        }
    } else {
        return std::nullopt;
    }
    return Platform::Color{c[0], c[1], c[2], c[3]};
}

}  // namespace

const std::array<ChatUiColors::Field, ChatUiColors::FieldCount>& ChatUiColors::Fields() {
    // The macro expands the same list that declares the members, so names and members cannot drift
    // apart. FieldCount must be changed with the list: too many entries do not compile, and too
    // few would leave a null member pointer at the end.
    static const std::array<Field, FieldCount> fields{{
#define QUILLMOOR_CHAT_UI_COLOR_ENTRY(name, r, g, b, a) Field{#name, &ChatUiColors::name},
        QUILLMOOR_CHAT_UI_COLORS(QUILLMOOR_CHAT_UI_COLOR_ENTRY)
#undef QUILLMOOR_CHAT_UI_COLOR_ENTRY
    }};
    return fields;
}

// Starts from the defaults and overwrites only fields that read cleanly. An empty object {}
// therefore still gives a palette, with all 39 names in the warning. Unknown keys are ignored
// without a message.
std::unique_ptr<ChatUiColors> ChatUiColors::FromRecordText(std::string_view text) {
    nlohmann::ordered_json record;
    if (!Platform::ParseJsonWithin(text, ChatColorsMaxDepth, record) || !record.is_object()) return nullptr;
    auto colors = std::make_unique<ChatUiColors>();
    std::string kept;
    for (const Field& field : Fields()) {
        auto it = record.find(std::string(field.name));
        if (it != record.end())
            if (auto color = ChatColorsRead(*it)) {
                (*colors).*field.member = *color;
                continue;
            }
        if (!kept.empty()) kept += ", ";
        kept += field.name;
    }
    if (!kept.empty())
        Platform::Diag::Warn(ChatColorsLogCategory, "[Chat] ChatUiColors asset at Resources/" +
                                                        std::string(ResourcePath) + " lacks or mistypes " + kept +
                                                        ". Using built-in defaults for them.");
    return colors;
}

const ChatUiColors& ChatUiColors::Fallback() {
    auto& fallback = ChatColorsFallback();
    if (!fallback) fallback = std::make_unique<ChatUiColors>();
    return *fallback;
}

const ChatUiColors& ChatUiColors::Instance() {
    auto& loaded = ChatColorsLoaded();
    if (loaded) return *loaded;
    // A failed load is not remembered, so each call tries again and a record that appears later is
    // picked up. Text that does not parse gives null and ends in the same warning as a missing
    // record.
    if (auto text = Platform::Resources::TryLoadText(ResourcePath)) loaded = FromRecordText(*text);
    if (loaded) return *loaded;
    Platform::Diag::Warn(ChatColorsLogCategory,
                         "[Chat] ChatUiColors asset not found at Resources/" + std::string(ResourcePath) +
                             ". Using built-in defaults. Create one via Quillmoor \u2192 Chat \u2192 Create UI Colors "
                             "Asset.");
    return Fallback();
}

// Destroys both palettes, so references obtained earlier from Instance or Fallback must not be
// used afterwards.
void ChatUiColors::ResetForTests() {
    ChatColorsLoaded().reset();
    ChatColorsFallback().reset();
}

}  // namespace Quillmoor::Chat::Presentation
