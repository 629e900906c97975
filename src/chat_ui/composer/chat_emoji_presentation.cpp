/*
 * Loads the emoji table from its JSON resource, draws each entry's art into a sprite atlas and
 * rewrites message text for display. One number ties the parts together: an entry's index in the
 * list is also its atlas key, its value in the lookup by code point and the N of its sprite tag.
 * Formatting asks for the table, which is parsed on first demand and then shared by the whole
 * process. Resetting drops that copy, so a table pointer obtained earlier must not be used
 * afterwards.
 */
#include "chat_ui/composer/chat_emoji_presentation.h"

#include <nlohmann/json.hpp>

#include "platform/render/image_decoder.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Chat::Presentation {

namespace {

// The record nests three levels deep (object, list, entry), well within this limit.
constexpr int ChatEmojiRecordMaxDepth = 8;
constexpr int ChatEmojiPictureEdge = 64;
// Bounds how many pictures one load can rasterize; entries after the 512th are ignored.
constexpr std::size_t ChatEmojiMaxEntries = 512;

// A function-local static is built on first use, so no other static's initialisation order
// matters. It is returned by reference because the loader fills it and the reset empties it.
std::unique_ptr<ChatEmojiAsset>& ChatEmojiCached() {
    static std::unique_ptr<ChatEmojiAsset> asset;
    return asset;
}

// Accepts a JSON number or a string of hex digits: 128512 and "1F600" give the same code point.
// Anything else, a negative number or a fraction included, gives 0, which lies outside the emoji
// range and so keeps the entry out of the lookup.
char32_t ChatEmojiReadCode(const nlohmann::ordered_json& entry) {
    auto code = entry.find("code");
    if (code == entry.end()) return 0;
    if (code->is_number_unsigned()) {
        const auto v = code->get<std::uint64_t>();
        return v <= 0x10FFFF ? static_cast<char32_t>(v) : 0;
    }
    if (!code->is_string()) return 0;
    const std::string hex = code->get<std::string>();
    // Six digits are enough for 10FFFF and keep the sum below within 24 bits, so it cannot
    // overflow.
    if (hex.empty() || hex.size() > 6) return 0;
    char32_t v = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return 0;
        v = v * 16 + static_cast<char32_t>(d);
    }
    // Six digits can still spell a value up to FFFFFF, hence the second range check.
    return v <= 0x10FFFF ? v : 0;
}

// Decodes one UTF-8 sequence at `i`; a malformed byte reads as itself, one byte long.
char32_t ChatEmojiDecode(std::string_view s, std::size_t i, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    length = 1;
    // Two- and three-byte sequences leave here too, with their lead byte as the result, so a
    // caller has to test the length before using the value.
    if (b0 < 0xF0 || b0 > 0xF4 || i + 3 >= s.size()) return b0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]),
               b3 = static_cast<unsigned char>(s[i + 3]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80 || (b3 & 0xC0) != 0x80) return b0;
    length = 4;
    // F0 9F 98 80 gives 0 + 0x1F000 + 0x600 + 0, which is U+1F600.
    return (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(b2 & 0x3F) << 6) | char32_t(b3 & 0x3F);
}

}  // namespace

std::unique_ptr<ChatEmojiAsset> ChatEmojiAsset::FromRecordText(std::string_view text) {
    nlohmann::ordered_json record;
    if (!Platform::ParseJsonWithin(text, ChatEmojiRecordMaxDepth, record) || !record.is_object()) return nullptr;
    auto list = record.find("Emoji");
    if (list == record.end() || !list->is_array()) return nullptr;
    auto asset = std::make_unique<ChatEmojiAsset>();
    asset->Atlas = std::make_shared<Platform::InlineSpriteAtlas>();
    for (const auto& item : *list) {
        // The size grows by one for every list item, readable or not, so it counts items and not
        // usable emoji.
        if (asset->Entries.size() >= ChatEmojiMaxEntries) break;
        ChatEmojiEntry entry;
        if (item.is_object()) {
            entry.CodePoint = ChatEmojiReadCode(item);
            if (auto art = item.find("art"); art != item.end() && art->is_string()) entry.Art = art->get<std::string>();
        }
        const std::size_t position = asset->Entries.size();
        // emplace leaves an existing key alone, which is how the first of two duplicate code
        // points wins.
        if (InEmojiRange(entry.CodePoint)) asset->_positions.emplace(entry.CodePoint, position);
        if (!entry.Art.empty()) {
            auto bytes = Platform::Resources::LoadBytes(entry.Art);
            std::string error;
            auto image = bytes ? Platform::RasterizeSvg(*bytes, ChatEmojiPictureEdge, ChatEmojiPictureEdge, &error)
                               : std::nullopt;
            if (image) {
                Platform::TextBitmap bitmap(image->width(), image->height());
                bitmap.pixels = image->pixels();
                asset->Atlas->Set(static_cast<int>(position), std::move(bitmap));
            } else {
                // A picture that fails to load does not fail the table: the entry stays, without
                // an atlas picture.
                Platform::Diag::Warn("chat", "[Chat] ChatEmoji: art " + entry.Art + " not loaded.");
            }
        }
        // Comes last because the move empties the entry, whose code point and art path are read
        // above.
        asset->Entries.push_back(std::move(entry));
    }
    return asset;
}

const ChatEmojiAsset* ChatEmojiPresentation::Asset() {
    auto& cached = ChatEmojiCached();
    // A missing or unreadable record leaves the cache empty, so the next call tries the load
    // again.
    if (!cached)
        if (auto text = Platform::Resources::TryLoadText(ResourcePath)) cached = ChatEmojiAsset::FromRecordText(*text);
    return cached.get();
}

std::string ChatEmojiPresentation::SpriteTag(std::size_t position) {
    return "<sprite=" + std::to_string(position) + ">";
}

// Encodes one code point in the shortest UTF-8 form; U+1F600 becomes F0 9F 98 80. The value is not
// checked, so it must be at most 10FFFF.
std::string ChatEmojiPresentation::Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// With a table whose entry 0 is U+1F600, the text "a<" followed by that emoji becomes
// "a‹<sprite=0>". Apply it once, to raw text: a second pass would replace the brackets of the tags
// made by the first. No value gives an empty string.
std::string ChatEmojiPresentation::Format(std::optional<std::string_view> value) {
    if (!value) return {};
    const std::string_view s = *value;
    const ChatEmojiAsset* asset = Asset();
    std::string out;
    // Replacements are longer than what they replace (a bracket grows from one byte to three), so
    // a quarter is added up front; the string still grows if that is too little.
    out.reserve(s.size() + s.size() / 4);
    // One pass: the brackets first (they are ASCII and never part of an emoji), then the four-byte
    // sequences of the table's emoji.
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '<') {
            out += "\u2039";
            ++i;
            continue;
        }
        if (c == '>') {
            out += "\u203A";
            ++i;
            continue;
        }
        std::size_t length = 1;
        // Without a table, emoji are copied through unchanged, while brackets are still replaced.
        if (asset && static_cast<unsigned char>(c) >= 0xF0) {
            const char32_t code = ChatEmojiDecode(s, i, length);
            if (length == 4) {
                auto it = asset->PositionsByCode().find(code);
                if (it != asset->PositionsByCode().end()) {
                    out += SpriteTag(it->second);
                    i += 4;
                    continue;
                }
            }
        }
        // An emoji the table lacks is copied whole, as four bytes. All other text moves one byte
        // at a time, which keeps shorter multi-byte characters intact because their bytes stay in
        // order.
        out.append(s.substr(i, length));
        i += length;
    }
    return out;
}

void ChatEmojiPresentation::ResetStatics() { ChatEmojiCached().reset(); }

}  // namespace Quillmoor::Chat::Presentation
