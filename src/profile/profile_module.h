#pragma once
// Owns the player's one profile for the life of the app: creates it, loads it once per run through
// a chain of recovery sources, hands it to the cloud step, and saves it with a rotation of three
// files plus a JSON copy in the preferences, also on its own when the app loses focus or quits.

#include "core/di/module.h"
#include "platform/files/file_io.h"
#include "platform/prefs/preferences.h"
#include "platform/util/event.h"
#include "profile/player_profile.h"
#include "profile/profile_cloud_bridge.h"
#include "profile/profile_files.h"
#include "profile/save_policy.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Profile {

// Save locations and names. The test-build isolation switch is off: every answer is fixed.
class ChatTestProfileIsolation {
public:
    static bool IsActive() { return false; }
    static bool PreferLocalProfileOverCloud() { return false; }
    static std::filesystem::path ProfilePath(const std::filesystem::path& dataDir) { return dataDir / "wexor.users.profile"; }
    static std::filesystem::path ProfilePathTemp(const std::filesystem::path& dataDir) {
        return dataDir / "wexor.users.profile.temp";
    }
    static std::filesystem::path ProfilePathBackup(const std::filesystem::path& dataDir) {
        return dataDir / "wexor.users.profile.backup";
    }
    static std::filesystem::path ProfilePathBackup2(const std::filesystem::path& dataDir) {
        return dataDir / "wexor.users.profile.backup2";
    }
    static constexpr const char* ProfileJsonPrefKey = "profile-json";
    static constexpr const char* ProfileJsonBackupPrefKey = "profile-json-backup";
    static void EnsureProfileDirectoryExists() {}
};

// Where an unreadable main file is moved so that it never overwrites a good backup.
inline constexpr const char* UnreadableProfileSuffix = ".unreadable";

// What the module takes from the app; every hook has a working default.
struct ProfileEnvironment {
    // Persistent data folder; empty: the platform's data folder.
    std::filesystem::path dataDir;
    // Preferences store for the JSON copy; null: the app's preferences (PlayerPrefs).
    std::shared_ptr<Platform::Preferences> preferences;
    std::function<std::string()> deviceUid;            // default: the platform device id
    std::string appVersion = "1.0";                      // the app's version text
    std::function<double()> realtimeSinceStartup;       // seconds; default: the clock's elapsed time
    std::function<bool()> isOfflineGameProfileMode;     // default: false
    std::function<void(const std::string&)> setAbGroup; // the content loader's test-group hook
    // The game-server side; null: no data sender (the load warns and goes on locally).
    std::shared_ptr<IProfileCloudBridge> cloudBridge = std::make_shared<NoCloudProfileBridge>();
};

class ProfileModule : public Core::DI::Module, public Core::DI::ILoadable {
public:
    // Repeats of one save when new requests keep arriving during it.
    static constexpr int MaxSaveRepeats = 3;

    ProfileModule();
    explicit ProfileModule(ProfileEnvironment environment);
    ~ProfileModule() override;
    ProfileModule(const ProfileModule&) = delete;
    ProfileModule& operator=(const ProfileModule&) = delete;

    void SetEnvironment(ProfileEnvironment environment);
    const ProfileEnvironment& Environment() const { return _env; }

    void OnRegister(Core::DI::IContext& context) override;
    Core::DI::IContext* Context() const { return _context; }

    // Subscribes the focus-loss and quit saves, once per module. The app core passes its events.
    void EnsureLifecycleFlushHooks(Platform::Event<>& unFocus, Platform::Event<>& quitting);

    void Load(std::function<void(Core::DI::IModule&)> onLoaded) override;
    std::shared_ptr<PlayerProfileV3> Create();
    // Saves by the policy's rule for `reason`: at once, or merged with the other saves of this
    // frame (or of the open SaveBatch) into one write at its end.
    void Save(SaveReason reason);
    // A commit of the held profile's wallet, saved by the policy's wallet rule; true when it is on
    // disk already (only rules that save at once are).
    bool OnWalletCommitted(const Economy::Wallet::Commit& commit);
    // Binds the held profile's wallet: its statistics and its commits come here.
    void BindWallet();
    // Whether the last save reached the save file (a failed write is only logged).
    bool LastSaveWritten() const { return _lastSaveWritten; }
    // Writes and pushes done so far (each merged write counts once).
    int WriteCount() const { return _writes; }
    int PushCount() const { return _pushes; }

    // Saves asked while one is alive merge into one write when the last one ends.
    class SaveBatch {
    public:
        explicit SaveBatch(ProfileModule* module);
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;

    private:
        ProfileModule* _module;
    };
    std::shared_ptr<PlayerProfileV3> GetLatestActiveProfile() const { return _profile; }
    void UpdateABGroup();
    bool IsOfflineGameProfileMode() const;
    void OnLoginNakamaSyncDone(std::shared_ptr<PlayerProfileV3> cloudProfile);

    static std::shared_ptr<PlayerProfileV3> DeserializeProfile(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> GetBytes() const;

    bool IsLoadDone() const { return _profileLoginBootstrapDone; }
    bool IsLoadInFlight() const { return _profileLoginBootstrapInFlight; }
    std::filesystem::path DataDir() const;

private:
    void OnAppUnFocusOrQuitting();
    void EnqueueLoadCallback(std::function<void(Core::DI::IModule&)> callback);
    void InvokeLoadCallbacks();
    // Nothing for a missing or refused source; for a refused one, `whyNot` (when given) says why.
    std::shared_ptr<PlayerProfileV3> LoadBinary(const std::filesystem::path& path, std::string* whyNot = nullptr) const;
    std::shared_ptr<PlayerProfileV3> LoadJsonPreference(const char* key, std::string* whyNot = nullptr) const;
    // The recovery chain: main file, two backups, the preference copy and its backup.
    void LoadFromLocalSources();
    void ApplyProfileLoadFixupsBeforeCloud();
    void FinishLoadWithNakamaSync();
    void AttachToServerDataSenderIfPresent();
    void Store(const SaveRule& rule);
    void FlushPending();
    void Write(const SaveRule& rule);
    void SaveInternal(const SaveRule& rule);
    void PushAndSync(const SaveRule& rule);
    // Whether the main file is still in place afterwards (it is moved aside when it does not read).
    bool RotateSaveFiles(const std::filesystem::path& dir);
    // Whether the file reads as a profile. The rotation asks it of each save's main file and then
    // of the same bytes as the backup: contents found to read are remembered (the last two), and
    // bytes equal to one of them are not read again. `facts` (when given) get what the read saw.
    bool ReadsAsProfile(const std::filesystem::path& path, ProfileFiles::FileFacts* facts = nullptr);
    Platform::FileResult WriteSaveFiles(const std::filesystem::path& dir, bool mainInPlace);
    void ContinueAfterWalletSync(std::optional<std::uint32_t> coinBaseline);
    void FinishFirstLoad();
    Platform::Preferences& Prefs() const;

    ProfileEnvironment _env;
    std::shared_ptr<PlayerProfileV3> _profile;
    Core::DI::IContext* _context = nullptr;
    bool _profileLoginBootstrapDone = false;
    bool _lastSaveWritten = false;
    bool _profileLoginBootstrapInFlight = false;
    bool _isSaving = false;
    bool _dirty = false;
    bool _lifecycleFlushHooked = false;
    int _batches = 0;
    int _writes = 0;
    int _pushes = 0;
    std::optional<SaveRule> _pending;
    std::array<std::vector<std::uint8_t>, 2> _readableContents;
    std::size_t _nextReadable = 0;
    std::shared_ptr<int> _flushTicket;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<std::function<void(Core::DI::IModule&)>> _onLoadedMulticast;
    Platform::ScopedConnection _unFocusConnection;
    Platform::ScopedConnection _quittingConnection;
};

}  // namespace Quillmoor::Profile
