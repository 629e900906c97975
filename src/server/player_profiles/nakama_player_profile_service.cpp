/*
 * Fetches a player's public profile by RPC and completes it from a leaderboard entry that the
 * caller may supply. The cloud is tried first; a lost connection, an exception, an unreadable
 * reply or a negative answer all lead to a profile built from the entry alone. Without an entry
 * for the same user, the result carries an error text and Found stays false. The coroutines are
 * free functions that own copies of their arguments, so a running task does not depend on the
 * service object.
 */
#include "server/player_profiles/nakama_player_profile_service.h"

#include <climits>

#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "core/startup/player_display_name.h"
#include "platform/nakama/api_types.h"
#include "server/hub/nakama_controller.h"
#include "server/player_profiles/player_avatars.h"
#include "server/player_profiles/player_profile_validation.h"

namespace Quillmoor::Server {

namespace PN = Platform::Nakama;
using HomeDesign::Controllers::PlayerDisplayName;
using Json = nlohmann::json;
using Nakama::NakamaController;
using Platform::Task;

namespace {

bool Blank(std::string_view s) { return PlayerDisplayName::Trim(s).empty(); }
// Needed for plain strings: they convert equally well to a view and to an optional, so without
// this overload the call would be ambiguous.
bool Blank(const std::string& s) { return Blank(std::string_view(s)); }
bool Blank(const std::optional<std::string>& s) { return !s || Blank(std::string_view(*s)); }

// Thrown by the field readers and caught in ReadReply, which turns it into an empty result. A
// reader used outside that try block would let it escape.
struct WrongType {};

// A reply is read through a tree kept in key order of arrival: a dozen members, found by a short
// walk, without a map node per member.
using ReplyJson = nlohmann::ordered_json;

std::optional<std::string> OptText(const ReplyJson& o, const char* name) {
    auto it = o.find(name);
    // Missing and null mean the same here, while a value of another type rejects the whole reply.
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw WrongType{};
    return it->get<std::string>();
}

// Reads a whole number within the given limits, with missing or null as 0. A float is accepted if
// it has no fraction: 12.0 gives 12, but 12.5 throws.
std::int64_t Number(const ReplyJson& o, const char* name, std::int64_t min, std::int64_t max) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return 0;
    std::int64_t v = 0;
    if (it->is_number_integer()) {
        // A larger unsigned value would turn negative when read as signed, so it is refused before
        // the conversion.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) throw WrongType{};
        v = it->get<std::int64_t>();
    } else if (it->is_number_float()) {
        const double d = it->get<double>();
        // The range test must come before the cast, because converting a double outside the int64
        // range is undefined. Its negated form also refuses NaN.
        if (!(d >= -9.2e18 && d <= 9.2e18) || d != static_cast<double>(static_cast<std::int64_t>(d))) throw WrongType{};
        v = static_cast<std::int64_t>(d);
    } else {
        throw WrongType{};
    }
    if (v < min || v > max) throw WrongType{};
    return v;
}

// The limits are checked before the cast, so narrowing loses nothing; 3000000000 throws instead of
// wrapping.
std::int32_t Int32(const ReplyJson& o, const char* name) { return static_cast<std::int32_t>(Number(o, name, INT32_MIN, INT32_MAX)); }
std::int64_t Int64(const ReplyJson& o, const char* name) { return Number(o, name, INT64_MIN, INT64_MAX); }

// Both trees: the reply's, and the public reader's for callers that hold a parsed token.
template <class J>
std::vector<std::string> GroupNames(const J& token) {
    // More lenient than the scalar readers: a token that is not an array gives an empty list, and
    // elements that are not strings are skipped, so ["a", 5, "b"] gives a and b.
    std::vector<std::string> out;
    if (!token.is_array()) return out;
    for (const J& g : token)
        if (g.is_string()) out.push_back(g.template get<std::string>());
    return out;
}

Task<std::optional<PublicPlayerProfile>> FetchFrame(std::string userId) {
    try {
        NakamaController* hub = NakamaController::Instance();
        if (!hub || !hub->Client() || !hub->Session()) {
            // A connection is attempted only when the hub exists and reports itself as not
            // connected. If it is connected but lacks a client or session, the check below ends
            // the fetch.
            if (hub && !hub->IsConnected()) {
                auto connect = hub->ConnectLocalAsync();
                const bool connected = co_await connect;
                if (!connected) co_return std::nullopt;
            }
            // The hub is looked up again because it may have changed while the coroutine was
            // suspended, and a successful connect alone does not prove that client and session are
            // present.
            hub = NakamaController::Instance();
            if (!hub || !hub->Client() || !hub->Session()) co_return std::nullopt;
        }
        auto client = hub->Client();
        // This copy lives in the coroutine frame, so it stays valid if the hub replaces its
        // session during the call.
        PN::Session session = *hub->Session();
        const std::string payload = Json{{"user_id", userId}}.dump();
        auto call = client->RpcAsync(session, std::string(ProfileConstants::RpcGetPublicProfile), payload);
        PN::RpcResult reply = co_await call;
        co_return NakamaPlayerProfileService::ReadReply(userId, reply.payload);
    } catch (...) {
        // Exceptions end here as a warning and an empty result, so awaiting callers need no
        // handler for a failed request.
        GAME_LOG_WARNING(Tolme::Logging::LogCategory::Social, "NakamaPlayerProfileService",
                         "Public profile read of " + userId + " failed");
    }
    co_return std::nullopt;
}

Task<PublicPlayerProfile> GetFrame(std::string userId, std::optional<LeaderboardEntry> fallback) {
    if (Blank(userId)) {
        PublicPlayerProfile invalid;
        invalid.Error = "Invalid player id.";
        co_return invalid;
    }
    if (NakamaController::ShouldAttemptNakamaCloud()) {
        auto fetch = FetchFrame(userId);
        std::optional<PublicPlayerProfile> fetched = co_await fetch;
        // An answer with Found false is treated like a failed fetch, so its error text is dropped
        // in favour of the fallback result.
        if (fetched && fetched->Found) {
            NakamaPlayerProfileService::MergeFallbackEntry(&*fetched, fallback ? &*fallback : nullptr);
            co_return std::move(*fetched);
        }
    }
    co_return NakamaPlayerProfileService::BuildFallbackProfile(userId, fallback ? &*fallback : nullptr);
}

}  // namespace

Task<PublicPlayerProfile> NakamaPlayerProfileService::GetPublicProfileAsync(std::string userId,
                                                                            std::optional<LeaderboardEntry> fallback) const {
    return GetFrame(std::move(userId), std::move(fallback));
}

Task<std::optional<PublicPlayerProfile>> NakamaPlayerProfileService::TryFetchPublicProfileRpcAsync(std::string userId) const {
    return FetchFrame(std::move(userId));
}

std::optional<PublicPlayerProfile> NakamaPlayerProfileService::ReadReply(const std::string& requestedId,
                                                                          const std::string& payload) {
    // Nesting is limited on the raw text, before a tree is built from it.
    if (Blank(payload) || !PN::ApiCodec::WithinDepth(payload, 32)) return std::nullopt;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check handles.
    ReplyJson o = ReplyJson::parse(payload, nullptr, false);
    if (o.is_discarded() || !o.is_object()) return std::nullopt;
    try {
        PublicPlayerProfile p;
        auto success = o.find("success");
        // The flag has three outcomes. True reads the profile; false, null or missing gives a
        // profile with Found false and an error text; any other type, such as 1, makes the reply
        // unreadable.
        if (success != o.end() && !success->is_null() && !success->is_boolean()) return std::nullopt;
        if (success == o.end() || !success->is_boolean() || !success->get<bool>()) {
            p.UserId = requestedId;
            p.Error = OptText(o, "error").value_or("Profile not found.");
            return p;
        }
        p.UserId = OptText(o, "user_id").value_or(requestedId);
        p.Username = OptText(o, "username");
        p.DisplayName = OptText(o, "display_name");
        p.InstagramUsername = OptText(o, "instagram");
        // The text is not kept; the call only checks the type, so a numeric error field rejects
        // even a successful reply.
        OptText(o, "error");
        p.Age = Int32(o, "age");
        p.Match3Level = Int32(o, "match3_level");
        p.Score = Int64(o, "score");
        p.Rank = Int64(o, "rank");
        p.LastSeenUnix = Int64(o, "last_seen_unix");
        auto groups = o.find("groups");
        if (groups != o.end()) p.Groups = GroupNames(*groups);
        const std::int32_t avatar = Int32(o, "avatar_id");
        // An unknown avatar number falls back to the default instead of rejecting the reply.
        p.AvatarId = avatar >= 1 && PlayerAvatarService::IsValidAvatarId(avatar) ? avatar : PlayerAvatarIds::Default;
        p.Found = true;
        return p;
    } catch (const WrongType&) {
        return std::nullopt;
    }
}

std::vector<std::string> NakamaPlayerProfileService::ParseGroupsToken(const Json& token) { return GroupNames(token); }

std::string NakamaPlayerProfileService::ResolveFallbackUsername(const LeaderboardEntry& entry) {
    if (!Blank(entry.Username)) return PlayerDisplayName::Trim(entry.Username);
    return entry.GetDisplayLabel();
}

std::int64_t NakamaPlayerProfileService::ToUnixSeconds(Platform::DateTime value) {
    // Zero ticks stands for no time and stays 0, which MergeFallbackEntry treats as a gap.
    if (value.Ticks() == 0) return 0;
    return value.ToUniversalTime().ToUnixTimeSeconds();
}

// Fills gaps only, and only from an entry with exactly the same user id. Numbers below 1 count as
// gaps: a fetched score of 0 takes the entry's 1200, while a fetched 900 stays.
void NakamaPlayerProfileService::MergeFallbackEntry(PublicPlayerProfile* profile, const LeaderboardEntry* entry) {
    if (!profile || !entry || entry->UserId != profile->UserId) return;
    if (Blank(profile->Username)) profile->Username = ResolveFallbackUsername(*entry);
    if (Blank(profile->DisplayName)) profile->DisplayName = entry->GetDisplayLabel();
    if (Blank(profile->InstagramUsername) && !Blank(entry->InstagramPageName))
        profile->InstagramUsername = PlayerDisplayName::Trim(*entry->InstagramPageName);
    if (profile->Age < 1 && entry->Age > 0) profile->Age = entry->Age;
    if (profile->Match3Level < 1 && entry->Match3Level > 0) profile->Match3Level = entry->Match3Level;
    if (profile->Score < 1 && entry->Score > 0) profile->Score = entry->Score;
    if (profile->Rank < 1 && entry->Rank > 0) profile->Rank = entry->Rank;
    if (profile->LastSeenUnix < 1) profile->LastSeenUnix = ToUnixSeconds(entry->LastUpdated);
    if (profile->AvatarId < 1) profile->AvatarId = PlayerAvatarIds::Default;
}

PublicPlayerProfile NakamaPlayerProfileService::BuildFallbackProfile(const std::string& userId, const LeaderboardEntry* entry) {
    PublicPlayerProfile p;
    p.UserId = userId;
    // An entry for another player is treated as no entry, so its data can never appear under this
    // id.
    if (!entry || entry->UserId != userId) {
        p.Error = "Profile unavailable offline.";
        return p;
    }
    p.Username = ResolveFallbackUsername(*entry);
    p.DisplayName = entry->GetDisplayLabel();
    p.InstagramUsername = entry->InstagramPageName;
    p.Age = entry->Age;
    p.Match3Level = entry->Match3Level;
    p.Score = entry->Score;
    p.Rank = entry->Rank;
    p.LastSeenUnix = ToUnixSeconds(entry->LastUpdated);
    p.AvatarId = PlayerAvatarIds::Default;
    // Found is also true for a profile built purely from the entry, so it does not tell callers
    // that the server answered.
    p.Found = true;
    return p;
}

}  // namespace Quillmoor::Server
