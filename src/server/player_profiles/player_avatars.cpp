/*
 * Reads the avatar record into a catalogue held in one static slot and answers questions about ids
 * and pictures from it. Ids from outside are checked against that catalogue and become the default
 * when they fail. The chat bridge keeps a separate static id, which changes only on a sync or a
 * reset. The text helpers turn an id into the name shown to the player and need no catalogue.
 */
#include "server/player_profiles/player_avatars.h"

#include <algorithm>
#include <set>

#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "core/startup/startup_art.h"
#include "platform/resources/resources.h"
#include "profile/player_profile.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Server {

namespace {
constexpr int kPictureSize = 256;

// Returns the slot by reference, so that Catalog, UseCatalog and ResetForTests all work on the
// same pointer.
std::shared_ptr<PlayerAvatarCatalog>& Cached() {
    static std::shared_ptr<PlayerAvatarCatalog> catalog;
    return catalog;
}

std::int32_t& LocalAvatarId() {
    static std::int32_t id = PlayerAvatarIds::Default;
    return id;
}
}  // namespace

// ---- catalogue ----

std::shared_ptr<PlayerAvatarCatalog> PlayerAvatarCatalog::LoadRecord(std::string_view recordPath) {
    auto json = Platform::Resources::TryLoadJson(recordPath);
    // Null here means the load failed. A record that is an object but has no "_avatars" list still
    // gives an empty catalogue, which counts as loaded and is kept.
    if (!json || !json->is_object()) return nullptr;
    auto list = json->find("_avatars");
    std::vector<std::optional<AvatarDefinition>> avatars;
    if (list != json->end() && list->is_array()) {
        for (const auto& item : *list) {
            if (!item.is_object() || !item.contains("Id") || !item["Id"].is_number_integer()) {
                // An unreadable entry becomes an empty slot, so the other entries keep their
                // positions in the list. Code that walks _avatars must test each slot before using
                // it.
                avatars.emplace_back();
                continue;
            }
            AvatarDefinition d;
            d.Id = item["Id"].get<std::int32_t>();
            auto sprite = item.find("Sprite");
            // The picture is located before it is loaded. An entry whose picture is not found
            // stays in the catalogue with a null Sprite, so its id remains valid.
            if (sprite != item.end() && sprite->is_string() && !sprite->get_ref<const std::string&>().empty() &&
                Platform::Resources::Locate(sprite->get_ref<const std::string&>()))
                d.Sprite = HomeDesign::Controllers::StartupArt::Sprite(sprite->get_ref<const std::string&>(),
                                                                       kPictureSize, kPictureSize);
            avatars.emplace_back(std::move(d));
        }
    }
    return std::make_shared<PlayerAvatarCatalog>(std::move(avatars));
}

bool PlayerAvatarCatalog::TryGetById(std::int32_t id, AvatarDefinition& definition) const {
    if (id <= 0) return false;
    for (const auto& d : _avatars) {
        if (d && d->Id == id) {
            definition = *d;
            return true;
        }
    }
    return false;
}

std::vector<AvatarDefinition> PlayerAvatarCatalog::GetOrderedAvatars() const {
    std::vector<AvatarDefinition> out;
    std::set<std::int32_t> seen;
    // insert reports true only for an id not seen before, so a later duplicate is dropped. Ids 3,
    // 1, 3, 0 leave 3 and 1 here, and the sort then gives 1, 3.
    for (const auto& d : _avatars)
        if (d && d->Id > 0 && seen.insert(d->Id).second) out.push_back(*d);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    return out;
}

// ---- service ----

std::shared_ptr<PlayerAvatarCatalog> PlayerAvatarService::Catalog() {
    auto& cached = Cached();
    if (!cached) {
        cached = PlayerAvatarCatalog::LoadRecord(CatalogResourcePath);
        // A failed load leaves the slot null, so each later call reads the record again and logs
        // this warning again.
        if (!cached)
            GAME_LOG_WARNING(Tolme::Logging::LogCategory::Avatar, "PlayerAvatarService",
                             std::string("Avatar catalogue missing: ") + std::string(CatalogResourcePath));
    }
    return cached;
}

bool PlayerAvatarService::IsValidAvatarId(std::int32_t id) {
    if (id <= 0) return false;
    auto catalog = Catalog();
    AvatarDefinition unused;
    return catalog && catalog->TryGetById(id, unused);
}

std::int32_t PlayerAvatarService::NormalizeAvatarId(std::int32_t id) {
    // The default is returned without being looked up itself. With no catalogue every id therefore
    // becomes 1.
    return id >= 1 && IsValidAvatarId(id) ? id : PlayerAvatarIds::Default;
}

std::optional<AvatarDefinition> PlayerAvatarService::GetDefinition(std::int32_t id) {
    auto catalog = Catalog();
    if (!catalog) return std::nullopt;
    AvatarDefinition d;
    // Normalising first means that an unknown id such as 99 finds avatar 1. Nothing is returned
    // only when the catalogue is absent or does not hold avatar 1.
    if (!catalog->TryGetById(NormalizeAvatarId(id), d)) return std::nullopt;
    return d;
}

std::shared_ptr<Platform::UI::UiSprite> PlayerAvatarService::GetAvatarSprite(std::int32_t id) {
    auto d = GetDefinition(id);
    return d ? d->Sprite : nullptr;
}

std::int32_t PlayerAvatarService::GetAvatarId(const Profile::PlayerProfileV3* profile) {
    if (!profile || !profile->IntVariables) return PlayerAvatarIds::Default;
    auto it = profile->IntVariables->find("PlayerAvatarId");
    if (it == profile->IntVariables->end()) return PlayerAvatarIds::Default;
    // The stored number is checked on each read, so an id that has left the catalogue shows as the
    // default while the profile keeps its value.
    return it->second > 0 && IsValidAvatarId(it->second) ? it->second : PlayerAvatarIds::Default;
}

void PlayerAvatarService::UseCatalog(std::shared_ptr<PlayerAvatarCatalog> catalog) { Cached() = std::move(catalog); }

void PlayerAvatarService::ResetForTests() { Cached().reset(); }

// ---- chat bridge ----

void ChatProfileAvatarBridge::SyncFromProfile(const Profile::PlayerProfileV3* profile) {
    // Takes a copy of the id. A later change in the profile reaches chat only through another
    // sync.
    LocalAvatarId() = PlayerAvatarService::GetAvatarId(profile);
}

std::int32_t ChatProfileAvatarBridge::GetLocalAvatarId() { return LocalAvatarId(); }

std::optional<std::string> ChatProfileAvatarBridge::GetLocalUserId() {
    auto* hub = Nakama::NakamaController::Instance();
    if (!hub || !hub->Session()) return std::nullopt;
    return hub->Session()->UserId();
}

void ChatProfileAvatarBridge::ResetForTests() { LocalAvatarId() = PlayerAvatarIds::Default; }

// ---- texts ----

std::string ProfileAvatarUiText::ToPersianDigits(std::int32_t value) {
    // Returning here also keeps a minus sign out of the loop, where c - '0' holds only for digits.
    if (value < 1) return "\u06F1";
    std::string out;
    for (char c : std::to_string(value)) {
        // U+06F0 + digit: 0xDB 0xB0..0xB9 in UTF-8.
        out += '\xDB';
        // For 12, '1' gives the bytes DB B1 and '2' gives DB B2. The digits keep their order, most
        // significant first.
        out += static_cast<char>(0xB0 + (c - '0'));
    }
    return out;
}

std::string ProfileAvatarUiText::FormatAvatarName(std::int32_t id) {
    return "آواتار " + ToPersianDigits(id);
}

}  // namespace Quillmoor::Server
