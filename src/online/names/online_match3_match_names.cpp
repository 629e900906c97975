/*
 * Settles which of several sources names and pictures each player of a match. ApplySnapshot runs
 * the merge: server labels fill gaps, names from the screens overwrite them, bots lacking a name
 * or picture get a catalogue profile, and the local player's own name comes last. The results stay
 * in maps keyed by player id until another match id arrives, so repeated snapshots build on
 * earlier ones. ResolveHudAvatarForPlayer reads those maps on demand, and it shares the lazily
 * loaded catalogue with the bot steps.
 */
#include "online/names/online_match3_match_names.h"

#include "online/names/online_names_texts.h"
#include "online/names/online_text_elements.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Online {

namespace TE = TextElements;
using Names = OnlineMatch3PlayerDisplayNames;

// Tells labels that must not be shown as names: blank ones, ones shaped like a user id, and ones
// starting with either bot prefix. The merge steps use it both to refuse a label and to decide
// that a stored name may be replaced.
bool OnlineMatch3MatchNames::IsServerPlaceholderLabel(std::string_view label) {
    if (TE::IsBlank(label)) return true;
    if (Names::LooksLikeUserId(label, {})) return true;
    return label.starts_with(NamesTexts::BotIdPrefix) || label.starts_with(NamesTexts::BotLabelPrefix);
}

void OnlineMatch3MatchNames::SetCatalog(std::shared_ptr<OnlineMatch3BotNameCatalog> value) {
    catalog = std::move(value);
    // Set even for a null catalogue, so handing in none turns catalogue profiles off instead of
    // triggering the built-in load.
    catalogLoaded = true;
}

const OnlineMatch3BotNameCatalog* OnlineMatch3MatchNames::Catalog() {
    // Loaded once per session: the record and its pictures do not change during a match.
    if (!catalogLoaded) {
        catalog = OnlineMatch3BotNameCatalog::LoadDefault();
        // Also set when the load gave null, so a missing record is not looked up again on later
        // calls.
        catalogLoaded = true;
    }
    return catalog.get();
}

void OnlineMatch3MatchNames::ApplySnapshot(const std::string& matchId, const std::vector<std::string>& playerOrder,
                                           const NameMap* serverLabels, const std::string& localUserId) {
    mirrorMatchId = matchId;
    // Must precede the merges, because it clears the maps they write to. Labels go before the
    // pending names so that, for a human with both, the pending name is the one that stays.
    EnsureMatchDisplayNamesScope(matchId);
    ApplyServerPlayerLabels(serverLabels);
    MergePendingDisplayNamesIntoMatch();
    MergePendingHumanAvatarIdsIntoMatch();
    AssignBotDisplayNames(matchId, playerOrder);
    EnsureLocalPlayerDisplayName(localUserId);
}

void OnlineMatch3MatchNames::EnsureMatchDisplayNamesScope(const std::string& matchId) {
    // An empty or unchanged id keeps the maps, which is what carries names from one snapshot to
    // the next.
    if (matchId.empty() || matchId == displayNamesMatchId) return;
    displayNamesMatchId = matchId;
    matchDisplayNames.clear();
    matchHumanAvatarIds.clear();
    matchBotAvatars.clear();
}

void OnlineMatch3MatchNames::ApplyServerPlayerLabels(const NameMap* labels) {
    if (!labels) return;
    for (const auto& [player, label] : *labels) {
        // The first usable label wins. A placeholder is not stored, so a real label in a later
        // snapshot can still fill the gap.
        if (player.empty() || matchDisplayNames.contains(player) || IsServerPlaceholderLabel(label)) continue;
        matchDisplayNames[player] = std::string(TE::Trim(label));
    }
}

void OnlineMatch3MatchNames::MergePendingDisplayNamesIntoMatch() {
    if (!pendingDisplayNames) return;
    for (const auto& [player, name] : *pendingDisplayNames) {
        // Bots are passed over, so their names come from the server labels or the catalogue. The
        // shared map is read again on each snapshot, which picks up names filled in since the last
        // one.
        if (player.empty() || IsBotPlayerId(player) || TE::IsBlank(name)) continue;
        matchDisplayNames[player] = std::string(TE::Trim(name));
    }
}

void OnlineMatch3MatchNames::MergePendingHumanAvatarIdsIntoMatch() {
    if (!pendingHumanAvatarIds) return;
    for (const auto& [player, avatarId] : *pendingHumanAvatarIds)
        if (!player.empty() && avatarId > 0)
            matchHumanAvatarIds.Set(player, Server::PlayerAvatarService::NormalizeAvatarId(avatarId));
}

void OnlineMatch3MatchNames::AssignBotDisplayNames(const std::string& matchId, const std::vector<std::string>& playerOrder) {
    // The Catalog() call also performs the lazy load that the direct use of the member below
    // relies on.
    if (playerOrder.empty() || !Catalog()) return;
    int slot = 0;
    for (const auto& player : playerOrder) {
        // Humans use up no slot: for a human followed by two bots, the bots get slots 0 and 1.
        if (!IsBotPlayerId(player)) continue;
        // Every bot owns its slot number, named or not, so a bot's key never shifts to another.
        const std::string slotKey = std::string(NamesTexts::BotSlotPrefix) + std::to_string(slot++);
        auto name = matchDisplayNames.find(player);
        const bool named = name != matchDisplayNames.end() && !IsServerPlaceholderLabel(name->second);
        const bool hasAvatar = matchBotAvatars.contains(player) && matchBotAvatars.find(player)->second;
        // A bot lacking either half is given both from one profile, so a server label is replaced
        // while no picture is held. The pick is repeatable, so doing this again with the same
        // catalogue, match and slot gives the same profile.
        if (named && hasAvatar) continue;
        const auto pick = catalog->PickDeterministicProfile(matchId, slotKey);
        RegisterDeterministicBotProfile(player, pick.DisplayName, pick.Avatar);
    }
}

void OnlineMatch3MatchNames::RegisterDeterministicBotProfile(const std::string& botId, const std::string& name,
                                                             const AvatarSprite& avatar) {
    if (botId.empty()) return;
    // A blank name or null picture leaves the stored value untouched.
    if (!TE::IsBlank(name)) matchDisplayNames[botId] = std::string(TE::Trim(name));
    if (avatar) matchBotAvatars[botId] = avatar;
}

OnlineMatch3BotProfilePick OnlineMatch3MatchNames::ResolveDeterministicBotProfile(std::string_view matchId,
                                                                                  std::string_view slotKey) {
    if (!Catalog()) return {std::string(NamesTexts::BotPlaceholder), nullptr};
    // An empty id falls back to the last applied snapshot's, the same id AssignBotDisplayNames was
    // given there, so an equal slot key yields an equal profile.
    const std::string_view key = matchId.empty() ? std::string_view(mirrorMatchId) : matchId;
    return catalog->PickDeterministicProfile(key, slotKey);
}

void OnlineMatch3MatchNames::EnsureLocalPlayerDisplayName(const std::string& localUserId) {
    if (localUserId.empty()) return;
    // A usable name already merged, such as one from the screens, is kept over the profile's. The
    // second test adds the player's own id, which the placeholder test does not know.
    if (auto current = matchDisplayNames.find(localUserId); current != matchDisplayNames.end() &&
                                                           !IsServerPlaceholderLabel(current->second) &&
                                                           !Names::LooksLikeUserId(current->second, localUserId))
        return;
    auto name = localName ? localName() : Names::ResolveLocalDisplayName();
    if (name && !TE::IsBlank(*name)) matchDisplayNames[localUserId] = std::string(TE::Trim(*name));
}

bool OnlineMatch3MatchNames::TryResolveHumanAvatarId(const std::string& playerId, std::int32_t& avatarId) const {
    avatarId = 0;
    if (playerId.empty()) return false;
    if (auto stored = matchHumanAvatarIds.Find(playerId); stored && *stored > 0) {
        avatarId = *stored;
        return true;
    }
    // Covers ids the screens have supplied but no snapshot has merged yet. These are still raw, so
    // they are normalised here, as the merge does for stored ones.
    if (pendingHumanAvatarIds)
        if (auto pending = pendingHumanAvatarIds->find(playerId);
            pending != pendingHumanAvatarIds->end() && pending->second > 0) {
            avatarId = Server::PlayerAvatarService::NormalizeAvatarId(pending->second);
            return true;
        }
    return false;
}

AvatarSprite OnlineMatch3MatchNames::GetLocalPlayerAvatarSprite(const OnlineMatch3BotNameCatalog* catalog) {
    auto* sender = Server::ServerDataSender::Instance();
    std::shared_ptr<Profile::PlayerProfileV3> profile =
        sender && sender->ProfileModule ? sender->ProfileModule->GetLatestActiveProfile() : nullptr;
    if (auto sprite = Server::PlayerAvatarService::GetAvatarSprite(Server::PlayerAvatarService::GetAvatarId(profile.get())))
        return sprite;
    return catalog ? catalog->FallbackAvatar() : nullptr;
}

AvatarSprite OnlineMatch3MatchNames::ResolveHudAvatarForPlayer(const std::string& playerId, const std::string& localUserId) {
    const auto* loaded = Catalog();
    if (!playerId.empty()) {
        // The local player is settled here before the maps are read; a null from the injected
        // source is returned as it is, without the catalogue's fallback.
        if (playerId == localUserId) return localAvatar ? localAvatar() : GetLocalPlayerAvatarSprite(loaded);
        if (auto bot = matchBotAvatars.find(playerId); bot != matchBotAvatars.end() && bot->second) return bot->second;
        std::int32_t avatarId = 0;
        // A bot without a stored picture skips the human lookup and drops to the fallback, as does
        // a human whose id yields no sprite.
        if (!IsBotPlayerId(playerId) && TryResolveHumanAvatarId(playerId, avatarId))
            if (auto sprite = Server::PlayerAvatarService::GetAvatarSprite(avatarId)) return sprite;
    }
    return loaded ? loaded->FallbackAvatar() : nullptr;
}

}  // namespace Quillmoor::Online
