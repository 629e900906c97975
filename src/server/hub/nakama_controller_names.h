#pragma once
// The game-server hub's names: the local display name, its normal form, a user-name candidate,
// and the display name sent to the server with a pending mark that lasts until the server has
// it. Owned by the hub (NakamaController::Names()).

#include <optional>
#include <string>
#include <string_view>

#include "platform/nakama/api_types.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::Nakama {

class NakamaController;

class NakamaControllerNames {
public:
    explicit NakamaControllerNames(NakamaController& hub) : hub_(hub) {}
    NakamaControllerNames(const NakamaControllerNames&) = delete;
    NakamaControllerNames& operator=(const NakamaControllerNames&) = delete;

    static constexpr std::string_view PendingDisplayNamePrefPrefix = "PendingPlayerDisplayName.";
    static constexpr std::string_view DefaultPlayerDisplayName = "Glimmark";
    static constexpr int NakamaUsernameMinLength = 6;
    static std::optional<std::string> GetLocalPlayerDisplayName(const Profile::PlayerProfileV3* profile);
    static std::string NormalizePlayerDisplayName(std::string_view name);
    static std::optional<std::string> ToAsciiNakamaUsernameOrNull(std::string_view displayName);
    static std::string MakeRandomGuestUsername();
    Platform::Task<bool> TryUpdateDisplayNameOnServerAsync(std::string displayName);
    Platform::Task<bool> TryUpdateUsernameOnServerAsync(std::string username);
    // Fetch errors reach the caller.
    Platform::Task<std::optional<Platform::Nakama::Account>> GetServerAccountAsync();
    Platform::Task<std::optional<std::string>> TryGetServerDisplayNameAsync();
    Platform::Task<std::optional<std::string>> TryGetServerUsernameAsync();
    static std::optional<std::string> GetLocalNakamaUsername();

private:
    NakamaController& hub_;
};

}  // namespace Quillmoor::Nakama
