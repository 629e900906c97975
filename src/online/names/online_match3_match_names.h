#pragma once
// OnlineMatch3MatchNames: the names and avatars of one match's players, merged on every snapshot
// from the server's labels (only those that look like human names), the names and avatar ids the
// matchmaking screens showed, deterministic bot profiles (both devices agree) and the local
// player's profile name. A new match id empties the maps first, so nothing leaks between matches.
//   ApplySnapshot(matchId, playerOrder, serverLabels, localUserId) - the five steps, in order
//   DisplayNames()                                                 - what the mirror's labels copy
//   ResolveHudAvatarForPlayer(id)                                  - on demand for the head-up display

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/names/online_match3_bot_name_catalog.h"
#include "online/names/online_match3_player_display_names.h"
#include "online/online_json.h"

namespace Quillmoor::Online {

class OnlineMatch3MatchNames {
public:
    using NameMap = PlayerMap<std::string>;
    using AvatarIds = PlayerMap<std::int32_t>;

    // ---- what the screens hand in (the maps themselves: enrichment may still fill them) ----
    void SetPendingDisplayNames(std::shared_ptr<NameMap> names) { pendingDisplayNames = std::move(names); }
    void SetPendingHumanAvatarIds(std::shared_ptr<AvatarIds> ids) { pendingHumanAvatarIds = std::move(ids); }
    // Tests and the screens: the catalogue to use (default: the built-in one, loaded on first use).
    void SetCatalog(std::shared_ptr<OnlineMatch3BotNameCatalog> catalog);
    // The local profile's display name (default: ResolveLocalDisplayName).
    void SetLocalNameSource(std::function<std::optional<std::string>()> source) { localName = std::move(source); }
    // The local avatar (default: GetLocalPlayerAvatarSprite).
    void SetLocalAvatarSource(std::function<AvatarSprite()> source) { localAvatar = std::move(source); }

    // ---- one snapshot ----
    void ApplySnapshot(const std::string& matchId, const std::vector<std::string>& playerOrder,
                       const NameMap* serverLabels, const std::string& localUserId);
    void EnsureMatchDisplayNamesScope(const std::string& matchId);
    void ApplyServerPlayerLabels(const NameMap* labels);
    void MergePendingDisplayNamesIntoMatch();
    void MergePendingHumanAvatarIdsIntoMatch();
    void AssignBotDisplayNames(const std::string& matchId, const std::vector<std::string>& playerOrder);
    void RegisterDeterministicBotProfile(const std::string& botId, const std::string& name, const AvatarSprite& avatar);
    OnlineMatch3BotProfilePick ResolveDeterministicBotProfile(std::string_view matchId, std::string_view slotKey);
    void EnsureLocalPlayerDisplayName(const std::string& localUserId);

    // ---- avatars ----
    AvatarSprite ResolveHudAvatarForPlayer(const std::string& playerId, const std::string& localUserId);
    bool TryResolveHumanAvatarId(const std::string& playerId, std::int32_t& avatarId) const;
    // The local profile's avatar, else the catalogue's fallback.
    static AvatarSprite GetLocalPlayerAvatarSprite(const OnlineMatch3BotNameCatalog* catalog);

    // ---- label rules ----
    static bool IsServerPlaceholderLabel(std::string_view label);
    static bool IsHumanDisplayName(std::string_view label) { return !IsServerPlaceholderLabel(label); }
    static bool IsBotPlayerId(std::string_view playerId) { return OnlineMatch3PlayerDisplayNames::IsBotPlayerId(playerId); }

    const NameMap& DisplayNames() const { return matchDisplayNames; }
    const OnlineAvatarIdMap& HumanAvatarIds() const { return matchHumanAvatarIds; }
    const std::string& DisplayNamesMatchId() const { return displayNamesMatchId; }
    const OnlineMatch3BotNameCatalog* Catalog();

private:
    std::shared_ptr<NameMap> pendingDisplayNames;
    std::shared_ptr<AvatarIds> pendingHumanAvatarIds;
    NameMap matchDisplayNames;
    OnlineAvatarIdMap matchHumanAvatarIds;
    PlayerMap<AvatarSprite> matchBotAvatars;
    std::string displayNamesMatchId;
    std::string mirrorMatchId;  // of the snapshot being applied

    std::shared_ptr<OnlineMatch3BotNameCatalog> catalog;
    bool catalogLoaded = false;
    std::function<std::optional<std::string>()> localName;
    std::function<AvatarSprite()> localAvatar;
};

}  // namespace Quillmoor::Online
