// The hub's names: the local display name, its normal form, a user-name candidate, and the
// display name sent to the server with a pending mark that lasts until the server has it.
#include "server/hub/nakama_controller_names.h"

#include <algorithm>

#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "core/startup/player_display_name.h"
#include "platform/device/device.h"
#include "platform/prefs/player_prefs.h"
#include "profile/player_profile.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Nakama {

using HomeDesign::Controllers::PlayerDisplayName;
using Platform::PlayerPrefs;
using Platform::Task;
using Tolme::Logging::LogCategory;

namespace {
void NamesTrace(const std::string& line) {
    GAME_LOG_DEBUG(LogCategory::Nakama, "NakamaController", line);
}

// Folds blank text into an empty result, so the server-name getters below report "no name" in one
// way: "  Ann " gives "Ann", "   " gives nothing.
std::optional<std::string> Trimmed(std::string_view s) {
    std::string t = PlayerDisplayName::Trim(s);
    if (t.empty()) return std::nullopt;
    return t;
}
}  // namespace

std::optional<std::string> NakamaControllerNames::GetLocalPlayerDisplayName(
    const Profile::PlayerProfileV3* profile) {
    // A missing profile and a profile without its string table both count as "no name set", as do
    // an absent, null or blank entry below.
    if (!profile || !profile->StringVariables) return std::nullopt;
    auto it = profile->StringVariables->find("PlayerDisplayName");
    if (it == profile->StringVariables->end() || !it->second || PlayerDisplayName::IsBlank(*it->second))
        return std::nullopt;
    return PlayerDisplayName::Trim(*it->second);
}

std::string NakamaControllerNames::NormalizePlayerDisplayName(std::string_view name) {
    return PlayerDisplayName::Normalize(name);
}

// Trims, lowers A-Z, keeps a-z, digits and underscore, and drops the rest. "Zoë_42 x" becomes
// "zo_42x", six characters, and passes; "Zoë_42" becomes "zo_42", five, and gives nothing.
std::optional<std::string> NakamaControllerNames::ToAsciiNakamaUsernameOrNull(std::string_view displayName) {
    if (PlayerDisplayName::IsBlank(displayName)) return std::nullopt;
    std::string out;
    for (char c : PlayerDisplayName::Trim(displayName)) {
        // Explicit ranges keep the result independent of the locale; the bytes of a non-ASCII
        // UTF-8 character fall outside all of them and vanish one by one.
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            out += c;
    }
    // The minimum is tested on the filtered text, so a long name in a non-Latin script can still
    // yield nothing.
    if (static_cast<int>(out.size()) < NakamaUsernameMinLength) return std::nullopt;
    return out;
}

std::string NakamaControllerNames::MakeRandomGuestUsername() {
    std::string id = Platform::NewRandomUuid();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    // The cast parameter matters: std::tolower is undefined for a negative char other than EOF.
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "guest_" + id.substr(0, 12);
}

// Records the normal form locally as pending, then sends it. False means the server did not
// confirm it; if a session existed, the mark stays behind for a later attempt.
Task<bool> NakamaControllerNames::TryUpdateDisplayNameOnServerAsync(std::string displayName) {
    if (!NakamaController::ShouldAttemptNakamaCloud() || !hub_.Session()) co_return false;
    const std::string name = NormalizePlayerDisplayName(displayName);
    // The key carries the user id, so a name left pending under one account is not taken for
    // another's.
    const std::string pendingKey = std::string(PendingDisplayNamePrefPrefix) + hub_.Session()->UserId();
    // Stored and saved before the connection check, so that an offline attempt or a failed request
    // still leaves the name on the device.
    PlayerPrefs::SetString(pendingKey, name);
    PlayerPrefs::Save();
    if (!hub_.IsConnected() || !hub_.Client()) co_return false;
    auto client = hub_.Client();
    // The session is copied because the hub may replace or drop its own while the request is under
    // way; after the wait the code no longer touches hub_.
    const PN::Session session = *hub_.Session();
    try {
        PN::AccountUpdate update;
        update.displayName = name;
        auto send = client->UpdateAccountAsync(session, update);
        co_await send;
    } catch (const std::exception& e) {
        NamesTrace(std::string("UpdateAccount failed: ") + e.what());
        co_return false;
    }
    // A newer name stored meanwhile stays pending.
    if (PlayerPrefs::HasKey(pendingKey) && PlayerPrefs::GetString(pendingKey) == name) {
        // Example: "Ann" is in flight and "Bea" gets stored; when "Ann" returns, the stored text
        // differs and the mark for "Bea" survives.
        PlayerPrefs::DeleteKey(pendingKey);
        PlayerPrefs::Save();
    }
    NamesTrace("UpdateAccount: DisplayName=" + name);
    co_return true;
}

// Unlike the display name, a username leaves no pending mark: without a connection, or after a
// failed request, false is the only trace the caller gets.
Task<bool> NakamaControllerNames::TryUpdateUsernameOnServerAsync(std::string username) {
    if (Config::TrimText(username).empty() || !NakamaController::ShouldAttemptNakamaCloud() || !hub_.IsConnected() || !hub_.Client() ||
        !hub_.Session())
        co_return false;
    auto client = hub_.Client();
    const PN::Session session = *hub_.Session();
    try {
        PN::AccountUpdate update;
        update.username = username;
        auto send = client->UpdateAccountAsync(session, update);
        co_await send;
    } catch (const std::exception& e) {
        NamesTrace(std::string("UpdateAccount failed: ") + e.what());
        co_return false;
    }
    NamesTrace("UpdateAccount: Username=" + username);
    co_return true;
}

// Connects first if the client, session or connection is lacking. An empty result means no usable
// connection, while an exception from the fetch passes through; the two TryGet methods below catch
// it.
Task<std::optional<PN::Account>> NakamaControllerNames::GetServerAccountAsync() {
    // Taken before the wait, since the hub owns this object: if the hub goes away while
    // connecting, hub_ and this object go with it, and only the handle can tell.
    auto life = hub_.LifeHandle();
    if (!hub_.IsConnected() || !hub_.Client() || !hub_.Session()) {
        auto connect = hub_.ConnectLocalAsync();
        const bool ok = co_await connect;
        if (!life->hub || !ok) co_return std::nullopt;
    }
    auto* hub = life->hub;
    // Checked again because a successful connect may have been followed by the session being
    // dropped before this coroutine resumed.
    if (!hub->Client() || !hub->Session()) co_return std::nullopt;
    auto client = hub->Client();
    auto fetch = client->GetAccountAsync(*hub->Session());
    co_return co_await fetch;
}

// Cloud switched off, no connection, a blank name and a failed fetch all come back empty; callers
// cannot tell them apart.
Task<std::optional<std::string>> NakamaControllerNames::TryGetServerDisplayNameAsync() {
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return std::nullopt;
    try {
        auto fetch = GetServerAccountAsync();
        auto account = co_await fetch;
        if (!account) co_return std::nullopt;
        co_return Trimmed(account->user.displayName);
    } catch (const std::exception& e) {
        NamesTrace(std::string("TryGetServerDisplayName: ") + e.what());
    }
    co_return std::nullopt;
}

Task<std::optional<std::string>> NakamaControllerNames::TryGetServerUsernameAsync() {
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return std::nullopt;
    // The session already carries a username, so the server is asked only when there is no session
    // or its name is blank.
    if (hub_.Session())
        if (auto name = Trimmed(hub_.Session()->Username())) co_return name;
    try {
        auto fetch = GetServerAccountAsync();
        auto account = co_await fetch;
        if (!account) co_return std::nullopt;
        co_return Trimmed(account->user.username);
    } catch (const std::exception& e) {
        NamesTrace(std::string("TryGetServerUsername: ") + e.what());
    }
    co_return std::nullopt;
}

// Answers at once from the current hub's session, without connecting or fetching; empty before
// there is a session.
std::optional<std::string> NakamaControllerNames::GetLocalNakamaUsername() {
    auto* hub = NakamaController::Instance();
    if (!hub || !hub->Session()) return std::nullopt;
    return Trimmed(hub->Session()->Username());
}

}  // namespace Quillmoor::Nakama
