#pragma once
// ChatEmojiPresentation: the game's emoji table ("Ui/Theme/ChatEmoji") and the display form of a
// message text: angle brackets become "‹" and "›", so no player can send markup, and each emoji
// of the table becomes its inline picture tag "<sprite=N>" (N its position in the table).
//
// The record is {"Emoji": [{"code": "1F600", "art": "art/chat_ui/emoji/smile.svg"}, …]}. Every
// entry keeps its position, also one whose code point is unreadable or out of the emoji range
// (U+1F000 .. U+10FFFF): such an entry is neither offered nor replaced. Of duplicate code points
// the first entry's picture is used.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/text_renderer.h"

namespace Quillmoor::Chat::Presentation {

struct ChatEmojiEntry {
    char32_t CodePoint = 0;
    std::string Art;
};

class ChatEmojiAsset {
public:
    std::vector<ChatEmojiEntry> Entries;
    // The pictures by table position; an entry whose art is missing has none.
    std::shared_ptr<Platform::InlineSpriteAtlas> Atlas;

    static constexpr char32_t FirstEmoji = 0x1F000;
    static constexpr char32_t LastEmoji = 0x10FFFF;
    static bool InEmojiRange(char32_t c) { return c >= FirstEmoji && c <= LastEmoji; }

    // Nothing when the text is not a JSON object with an "Emoji" list.
    static std::unique_ptr<ChatEmojiAsset> FromRecordText(std::string_view text);
    // Table position of the first in-range entry of each code point.
    const std::unordered_map<char32_t, std::size_t>& PositionsByCode() const { return _positions; }

private:
    std::unordered_map<char32_t, std::size_t> _positions;
};

class ChatEmojiPresentation {
public:
    static constexpr std::string_view ResourcePath = "Ui/Theme/ChatEmoji";
    static constexpr std::size_t PickerCapacity = 18;

    // The table once loaded; while there is none every read looks again.
    static const ChatEmojiAsset* Asset();
    static std::string Format(std::optional<std::string_view> value);
    // "<sprite=N>"
    static std::string SpriteTag(std::size_t position);
    static std::string Utf8(char32_t codePoint);

    static void ResetStatics();
};

}  // namespace Quillmoor::Chat::Presentation
