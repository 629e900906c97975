/*
 * Reads a JSON record into a catalogue of names and pictures, then picks a profile from it by hash
 * or by random draw. Both picks build a fresh pool, answer a placeholder when it is empty, and
 * finish in ProfileFromPoolEntry, which fills in a blank name or missing picture. The hashed pick
 * depends on its two strings and on the pool's order and size, so editing the lists can change the
 * profile that a given match and slot get.
 */
#include "online/names/online_match3_bot_name_catalog.h"

#include <cstdlib>

#include "core/startup/startup_art.h"
#include "online/names/online_names_texts.h"
#include "online/names/online_text_elements.h"
#include "platform/resources/resources.h"
#include "platform/text/utf8.h"

namespace Quillmoor::Online {

namespace {
// A missing, non-string, empty or unlocatable path gives null rather than failing the load; the
// pick later puts the fallback picture in its place.
AvatarSprite LoadPicture(const nlohmann::ordered_json& record, const char* member) {
    auto it = record.find(member);
    if (it == record.end() || !it->is_string()) return nullptr;
    const auto& path = it->get_ref<const std::string&>();
    if (path.empty() || !Platform::Resources::Locate(path)) return nullptr;
    return HomeDesign::Controllers::StartupArt::Sprite(path, OnlineMatch3BotNameCatalog::AvatarPictureSize,
                                                       OnlineMatch3BotNameCatalog::AvatarPictureSize);
}
}  // namespace

std::vector<std::string> OnlineMatch3BotNameCatalog::DefaultNames() {
    return {"آرش", "نیلوفر", "کاوه", "ستاره", "بهرام", "مهسا", "سینا", "Leo", "Mia", "Noah"};
}

std::shared_ptr<OnlineMatch3BotNameCatalog> OnlineMatch3BotNameCatalog::LoadDefault() {
    auto json = Platform::Resources::TryLoadJson(DefaultAssetPath);
    if (!json || !json->is_object()) return nullptr;
    return FromJson(*json);
}

std::shared_ptr<OnlineMatch3BotNameCatalog> OnlineMatch3BotNameCatalog::FromJson(const nlohmann::ordered_json& record) {
    if (!record.is_object()) return nullptr;
    auto catalog = std::make_shared<OnlineMatch3BotNameCatalog>();
    if (auto it = record.find("profiles"); it != record.end() && it->is_array())
        for (const auto& item : *it) {
            if (!item.is_object()) continue;
            OnlineMatch3BotProfileEntry entry;
            // An entry without a string name keeps the struct's default, while a blank string
            // replaces that default and becomes the placeholder at pick time.
            if (auto name = item.find("displayName"); name != item.end() && name->is_string())
                entry.displayName = name->get<std::string>();
            entry.avatar = LoadPicture(item, "avatar");
            catalog->profiles.push_back(std::move(entry));
        }
    if (auto it = record.find("names"); it != record.end() && it->is_array()) {
        // An array replaces the built-in names even when it is empty; with no profiles either, the
        // pool is then empty.
        catalog->names.clear();
        for (const auto& name : *it)
            if (name.is_string()) catalog->names.push_back(name.get<std::string>());
    }
    catalog->fallbackAvatar = LoadPicture(record, "fallbackAvatar");
    return catalog;
}

std::int32_t OnlineMatch3BotNameCatalog::StableHash(std::string_view a, std::string_view b) {
    // Unsigned, because the wrapping is part of the result and signed overflow would be undefined.
    std::uint32_t h = 17;
    auto add = [&h](std::string_view text) {
        for (char32_t c : Platform::DecodeUtf8(text)) {
            // A code point above 0xFFFF is hashed as its surrogate pair: U+1F600 gives v = 0xF600,
            // so 0xD83D and then 0xDE00 are added.
            if (c >= 0x10000) {
                const char32_t v = c - 0x10000;
                h = h * 31u + static_cast<std::uint32_t>(0xD800 + (v >> 10));
                h = h * 31u + static_cast<std::uint32_t>(0xDC00 + (v & 0x3FF));
            } else {
                h = h * 31u + static_cast<std::uint32_t>(c);
            }
        }
    };
    add(a);
    // The second text continues from the first one's value: "a" gives 17 * 31 + 97 = 624, then "b"
    // gives 624 * 31 + 98 = 19442.
    add(b);
    return static_cast<std::int32_t>(h);
}

std::vector<OnlineMatch3BotProfileEntry> OnlineMatch3BotNameCatalog::BuildProfilePool() const {
    // Profiles are taken as they stand, blank names included, whereas blank plain names are
    // dropped and so take no index.
    if (!profiles.empty()) return profiles;
    std::vector<OnlineMatch3BotProfileEntry> pool;
    for (const auto& name : names)
        if (!TextElements::IsBlank(name)) pool.push_back({std::string(TextElements::Trim(name)), fallbackAvatar});
    return pool;
}

OnlineMatch3BotProfilePick OnlineMatch3BotNameCatalog::ProfileFromPoolEntry(const OnlineMatch3BotProfileEntry& entry) const {
    OnlineMatch3BotProfilePick pick;
    pick.DisplayName = TextElements::IsBlank(entry.displayName) ? std::string(NamesTexts::BotPlaceholder)
                                                               : std::string(TextElements::Trim(entry.displayName));
    pick.Avatar = entry.avatar ? entry.avatar : fallbackAvatar;
    return pick;
}

OnlineMatch3BotProfilePick OnlineMatch3BotNameCatalog::PickDeterministicProfile(std::string_view matchId,
                                                                                std::string_view botPlayerId) const {
    const auto pool = BuildProfilePool();
    if (pool.empty()) return {std::string(NamesTexts::BotPlaceholder), fallbackAvatar};
    // Widened first: the absolute value of the most negative hash does not fit 32 bits.
    const std::int64_t hash = StableHash(matchId, botPlayerId);
    // The absolute value keeps the index in range, since a negative remainder would cast to a huge
    // one: -7 with 10 entries gives 7, and 19442 gives 2.
    const std::int64_t index = std::llabs(hash) % static_cast<std::int64_t>(pool.size());
    return ProfileFromPoolEntry(pool[static_cast<std::size_t>(index)]);
}

OnlineMatch3BotProfilePick OnlineMatch3BotNameCatalog::PickRandomProfile(Platform::SeededRandom* random) const {
    const auto pool = BuildProfilePool();
    if (pool.empty()) return {std::string(NamesTexts::BotPlaceholder), fallbackAvatar};
    auto& source = random ? *random : Platform::AppRandom::Instance();
    const auto index = source.Next(static_cast<std::int32_t>(pool.size()));
    return ProfileFromPoolEntry(pool[static_cast<std::size_t>(index)]);
}

}  // namespace Quillmoor::Online
