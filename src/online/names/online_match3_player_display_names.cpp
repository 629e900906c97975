/*
 * Tells real player names from ids and placeholders, and refreshes other players' labels from the
 * game server. A label is trimmed and tested for being blank, an id or the placeholder, and names
 * that come back from the server are tested too, so an id is not shown as a name.
 * EnrichFromNakamaAsync connects if needed, collects the remote ids, puts the placeholder on them,
 * then fills in profile or account names and returns avatar ids.
 */
#include "online/names/online_match3_player_display_names.h"

#include <exception>
#include <memory>

#include "online/names/online_names_texts.h"
#include "online/names/online_text_elements.h"
#include "online/online_log.h"
#include "platform/text/utf8.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_controller_names.h"
#include "server/player_profiles/nakama_player_profile_service.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Online {

namespace TE = TextElements;

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool AllHex(std::string_view s) {
    for (char c : s)
        if (!IsHex(c)) return false;
    return !s.empty();
}
// "8-4-4-4-12" hex groups.
bool IsHyphenated(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Dashes follow groups of 8, 4, 4 and 4 digits: at 8, 8+1+4=13, 18 and 23; the last 12
        // digits end at 36.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !IsHex(s[i])) return false;
    }
    return true;
}
// "0x" and 1 to `max` hex digits at `pos`; moves `pos` past them.
bool HexField(std::string_view s, std::size_t& pos, std::size_t max) {
    if (pos + 2 > s.size() || s[pos] != '0' || Lower(s[pos + 1]) != 'x') return false;
    pos += 2;
    // With `max` 4, "0x12345" stops before the 5, and the caller's next Expect then fails on it.
    const std::size_t start = pos;
    while (pos < s.size() && IsHex(s[pos]) && pos - start < max) ++pos;
    return pos > start;
}
bool Expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}
// {0xXXXXXXXX,0xXXXX,0xXXXX,{0xXX,0xXX,0xXX,0xXX,0xXX,0xXX,0xXX,0xXX}}
bool IsHexForm(std::string_view s) {
    std::size_t pos = 0;
    if (!Expect(s, pos, '{') || !HexField(s, pos, 8) || !Expect(s, pos, ',') || !HexField(s, pos, 4) ||
        !Expect(s, pos, ',') || !HexField(s, pos, 4) || !Expect(s, pos, ',') || !Expect(s, pos, '{'))
        return false;
    for (int i = 0; i < 8; ++i) {
        if (!HexField(s, pos, 2)) return false;
        if (i < 7 && !Expect(s, pos, ',')) return false;
    }
    // The last test refuses text after the closing braces.
    return Expect(s, pos, '}') && Expect(s, pos, '}') && pos == s.size();
}
}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::optional<std::int32_t> OnlineAvatarIdMap::Find(std::string_view userId) const {
    for (const auto& [id, avatar] : entries_)
        if (EqualsIgnoringCase(id, userId)) return avatar;
    return std::nullopt;
}

// Overwrites the avatar of an id already held in another letter case and keeps its first spelling,
// so Find has one entry per id.
void OnlineAvatarIdMap::Set(std::string_view userId, std::int32_t avatarId) {
    for (auto& [id, avatar] : entries_)
        if (EqualsIgnoringCase(id, userId)) {
            avatar = avatarId;
            return;
        }
    entries_.emplace_back(std::string(userId), avatarId);
}

// A missing sender or profile module passes a null profile on to the name lookup; a blank result
// becomes nullopt, so the caller chooses the fallback.
std::optional<std::string> OnlineMatch3PlayerDisplayNames::ResolveLocalDisplayName() {
    auto* sender = Server::ServerDataSender::Instance();
    std::shared_ptr<Profile::PlayerProfileV3> profile =
        sender && sender->ProfileModule ? sender->ProfileModule->GetLatestActiveProfile() : nullptr;
    auto name = Nakama::NakamaControllerNames::GetLocalPlayerDisplayName(profile.get());
    if (!name || TE::IsBlank(*name)) return std::nullopt;
    return std::string(TE::Trim(*name));
}

// With a limit of 10, an 11-letter name becomes its first 10 letters and "..", while a 10-letter
// name returns whole. The cut falls between text elements, so it does not part a letter from its
// marks.
std::string OnlineMatch3PlayerDisplayNames::FormatForDisplay(std::string_view name) {
    const std::string_view trimmed = TE::Trim(name);
    if (trimmed.empty()) return std::string(NamesTexts::PlayerPlaceholder);
    bool more = false;
    const std::size_t bytes = TE::PrefixOfElements(trimmed, MaxDisplayElements, &more);
    if (!more) return std::string(trimmed);
    std::string out(trimmed.substr(0, bytes));
    out += NamesTexts::ShorteningMark;
    return out;
}

bool OnlineMatch3PlayerDisplayNames::IsBotPlayerId(std::string_view playerId) {
    return !playerId.empty() && playerId.starts_with(NamesTexts::BotIdPrefix);
}

// Accepts 32 bare hex digits, the hyphenated form, that form in matching braces or parentheses,
// and the nested 0x form.
bool OnlineMatch3PlayerDisplayNames::LooksLikeGuid(std::string_view text) {
    const std::string_view s = TE::Trim(text);
    if (s.size() == 32) return AllHex(s);
    if (IsHyphenated(s)) return true;
    if (s.size() == 38 && ((s.front() == '{' && s.back() == '}') || (s.front() == '(' && s.back() == ')')))
        return IsHyphenated(s.substr(1, 36));
    return !s.empty() && s.front() == '{' && IsHexForm(s);
}

// The exact id is tested first because an id can be short or of another shape. After the GUID
// forms, length and characters decide: 32 Latin letters count as an id, 31 do not, and one space
// inside makes the text a name.
bool OnlineMatch3PlayerDisplayNames::LooksLikeUserId(std::string_view label, std::string_view userId) {
    const std::string_view trimmed = TE::Trim(label);
    if (trimmed.empty()) return false;
    if (!userId.empty() && trimmed == userId) return true;
    if (LooksLikeGuid(trimmed)) return true;
    // Length is counted in UTF-16 units: a letter above U+FFFF counts as two, so 16 of them reach
    // 32.
    const auto points = Platform::DecodeUtf8(trimmed);
    std::size_t units = 0;
    for (char32_t c : points) units += Platform::Utf16Units(c);
    if (units < 32) return false;
    for (char32_t c : points) {
        if (c == U' ' || c == U'@') return false;
        if (!(TE::IsLetter(c) || TE::IsDecimalDigit(c) || c == U'_' || c == U'-')) return false;
    }
    return true;
}

// The placeholder counts as missing, so a label left by an earlier failed lookup can be asked for
// again.
bool OnlineMatch3PlayerDisplayNames::NeedsRemoteEnrichment(std::string_view label, std::string_view userId) {
    if (TE::IsBlank(label)) return true;
    if (LooksLikeUserId(label, userId)) return true;
    return TE::Trim(label) == NamesTexts::PlayerPlaceholder;
}

std::optional<std::string> OnlineMatch3PlayerDisplayNames::ResolveRemoteDisplayName(
    const Platform::Nakama::User* account) {
    if (!account || TE::IsBlank(account->displayName)) return std::nullopt;
    if (LooksLikeUserId(account->displayName, account->id)) return std::nullopt;
    return std::string(TE::Trim(account->displayName));
}

// A null or empty map, a missing hub or a failed connect returns no avatars and leaves the labels
// as they were. Once the ids are collected, remote players' old labels are overwritten, and a
// failed request leaves the placeholder.
Platform::Task<OnlineAvatarIdMap> OnlineMatch3PlayerDisplayNames::EnrichFromNakamaAsync(PlayerMap<std::string>* names) {
    OnlineAvatarIdMap avatars;
    if (!names || names->empty()) co_return avatars;
    auto* hub = Nakama::NakamaController::Instance();
    if (!hub || !hub->Client() || !hub->Session()) co_return avatars;
    if (!hub->IsConnected()) {
        auto connect = hub->ConnectLocalAsync();
        bool connected = false;
        try {
            connected = co_await connect;
        } catch (const std::exception& e) {
            OnlineLog::Warn(std::string("display names: connect failed: ") + e.what());
        }
        // The controller is read again because it may have changed during the wait.
        hub = Nakama::NakamaController::Instance();
        if (!connected || !hub || !hub->Client() || !hub->Session()) co_return avatars;
    }
    const auto session = *hub->Session();
    const auto client = hub->Client();
    const std::string localUserId = session.UserId();

    std::vector<std::string> ids;
    // Bots and the local player keep the labels the caller set.
    for (const auto& [id, label] : *names) {
        if (id.empty() || IsBotPlayerId(id) || id == localUserId) continue;
        bool seen = false;
        for (const auto& other : ids) seen = seen || other == id;
        if (!seen) ids.push_back(id);
    }
    if (ids.empty()) co_return avatars;
    for (const auto& id : ids) (*names)[id] = std::string(NamesTexts::PlayerPlaceholder);

    std::vector<Platform::Nakama::User> accounts;
    {
        auto request = client->GetUsersAsync(session, ids);
        try {
            accounts = co_await request;
        } catch (const std::exception& e) {
            OnlineLog::Warn(std::string("GetUsersAsync failed: ") + e.what());
            // Without accounts the loop below still tries the public profiles.
            accounts.clear();
        }
    }
    // The returned pointer refers into `accounts`, which must not change while the loop below uses
    // it.
    auto accountOf = [&accounts](const std::string& id) -> const Platform::Nakama::User* {
        for (const auto& a : accounts)
            if (!TE::IsBlank(a.id) && EqualsIgnoringCase(a.id, id)) return &a;
        return nullptr;
    };

    const Server::NakamaPlayerProfileService profiles;
    for (const auto& id : ids) {
        std::optional<Server::PublicPlayerProfile> profile;
        // A cosmetic lookup must not end the match's start: a failed profile keeps its placeholder.
        {
            auto fetch = profiles.GetPublicProfileAsync(id, std::nullopt);
            try {
                profile = co_await fetch;
            } catch (const std::exception& e) {
                OnlineLog::Warn("public profile of " + id + " failed: " + e.what());
                profile.reset();
            }
        }
        std::optional<std::string> name;
        const bool found = profile && profile->Found;
        if (found && profile->DisplayName && !TE::IsBlank(*profile->DisplayName) &&
            !LooksLikeUserId(*profile->DisplayName, id))
            name = std::string(TE::Trim(*profile->DisplayName));
        // The account name is the second choice, when the profile gives none; the placeholder
        // itself is refused as a name.
        if (!name) {
            auto remote = ResolveRemoteDisplayName(accountOf(id));
            if (remote && !NeedsRemoteEnrichment(*remote, id)) name = std::move(remote);
        }
        if (name && !TE::IsBlank(*name)) (*names)[id] = std::string(TE::Trim(*name));
        // The avatar is taken even if no usable name was found; a normalized id under 1 is left
        // out, so Find answers nullopt for that player.
        if (found) {
            const std::int32_t avatar = Server::PlayerAvatarService::NormalizeAvatarId(profile->AvatarId);
            if (avatar >= 1) avatars.Set(id, avatar);
        }
    }
    co_return avatars;
}

}  // namespace Quillmoor::Online
