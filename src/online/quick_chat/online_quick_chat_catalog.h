#pragma once
// The server's quick chat catalogue as the tray shows it, and a phrase's display form.
//   Parse(config)     - the valid, enabled phrases in order; throws OnlineQuickChatFormatError
//                       ("Invalid quick chat catalogue") for a config that is not one
//   DisplayText(text) - no tags from the server, no controls or direction overrides, the name
//                       markup bold on its own line, the table's emoji as "<sprite=N>"
//   Utf16Length(text) - the length the limits count in

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "online/online_json.h"

namespace Quillmoor::Online {

struct OnlineQuickChatEntry {
    std::string Id;
    std::string Text;
    std::int32_t Order = 0;
    friend bool operator==(const OnlineQuickChatEntry&, const OnlineQuickChatEntry&) = default;
};

class OnlineQuickChatFormatError : public std::runtime_error {
public:
    OnlineQuickChatFormatError() : std::runtime_error("Invalid quick chat catalogue") {}
};

class OnlineQuickChatCatalog {
public:
    static constexpr std::size_t MaxMessages = 200;
    static constexpr std::size_t MaxTextUnits = 240;
    // Sprite N of the chat's sprite sheet draws Emoji[N].
    static constexpr std::array<std::string_view, 8> Emoji = {"👋", "👏", "🔥", "😎", "😉", "😏", "😄", "🎮"};

    static std::vector<OnlineQuickChatEntry> Parse(const Json& config);
    static std::string DisplayText(std::string_view text);
    static std::size_t Utf16Length(std::string_view text);
    static bool IsValidId(std::string_view id);
};

}  // namespace Quillmoor::Online
