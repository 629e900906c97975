// The profile module: the player's profile, created, loaded through the backup chain and saved.
//   create - a new profile;  load - main file, backups and preference copies, with one warning
//   for what was refused;  save - the binary file with rotation and the preference copy
#include "profile/profile_module.h"

#include "core/app/game_time.h"
#include "core/logging/game_log_calls.h"
#include "economy/economy_service.h"
#include "platform/app/engine.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/prefs/player_prefs.h"
#include "platform/time/clock.h"
#include "profile/player_data_login_log.h"
#include "profile/profile_files.h"
#include "profile/profile_serializer.h"

#include <cmath>
#include <system_error>

namespace Quillmoor::Profile {

namespace fs = std::filesystem;
using Tolme::Logging::LogCategory;

namespace {
constexpr const char* Source = "ProfileModule";
}

ProfileModule::ProfileModule() = default;
ProfileModule::ProfileModule(ProfileEnvironment environment) : _env(std::move(environment)) {}
ProfileModule::~ProfileModule() {
    *_alive = false;
    if (_pending) {
        try {
            FlushPending();
        } catch (const std::exception& e) {
            GAME_LOG_ERROR(LogCategory::SaveSystem, Source, std::string("The last merged save failed: ") + e.what());
        }
    }
}

void ProfileModule::SetEnvironment(ProfileEnvironment environment) { _env = std::move(environment); }

fs::path ProfileModule::DataDir() const { return _env.dataDir.empty() ? Platform::AppPaths::DataDir() : _env.dataDir; }

Platform::Preferences& ProfileModule::Prefs() const {
    return _env.preferences ? *_env.preferences : Platform::PlayerPrefs::Instance();
}

void ProfileModule::OnRegister(Core::DI::IContext& context) {
    Module::OnRegister(context);
    _context = &context;
}

void ProfileModule::EnsureLifecycleFlushHooks(Platform::Event<>& unFocus, Platform::Event<>& quitting) {
    if (_lifecycleFlushHooked) return;
    _lifecycleFlushHooked = true;
    _unFocusConnection = unFocus.Subscribe([this] { OnAppUnFocusOrQuitting(); });
    _quittingConnection = quitting.Subscribe([this] { OnAppUnFocusOrQuitting(); });
}

void ProfileModule::OnAppUnFocusOrQuitting() {
    if (!_profile) return;
    try {
        Save(SaveReason::AppPausedOrQuitting);
    } catch (const std::exception& e) {
        GAME_LOG_ERROR(LogCategory::SaveSystem, Source, std::string("Save on focus loss or quit failed: ") + e.what());
    }
}

bool ProfileModule::IsOfflineGameProfileMode() const {
    return _env.isOfflineGameProfileMode && _env.isOfflineGameProfileMode();
}

// ---- create ----

std::shared_ptr<PlayerProfileV3> ProfileModule::Create() {
    if (!_profile) {
        auto p = std::make_shared<PlayerProfileV3>();
        p->Id = _env.deviceUid ? _env.deviceUid() : Platform::Device::Current().DeviceId();
        p->State = std::make_shared<GameState>();
        p->Wallet = std::make_shared<Economy::Wallet>();
        p->AbGroup = std::string();
        p->AuthKey = std::string();
        p->TutorialStepStarted = -1;
        p->TutorialStepFinished = -1;
        p->_stagesOpened.emplace();
        p->hasPurchasedOnce = false;
        p->ProfileVersion = 2;
        p->IntVariables.emplace();
        p->StringVariables.emplace();
        p->TimeVariable.emplace();
        p->ProfilePurchaseDatas.emplace();
        p->LastVisitTime = Timers::GameTime::Now();
        _profile = p;
        for (std::string_view name : Strings::AllIntVariables) (*p->IntVariables)[std::string(name)] = 0;
        // The device clock, not the game clock: the join time is the player's real first day.
        (*p->TimeVariable)["JoinTime"] = Platform::DateTime::UtcNow();
        (*p->StringVariables)["JoinVersion"] = _env.appVersion;
    }
    AttachToServerDataSenderIfPresent();
    return _profile;
}

// ---- load ----

void ProfileModule::EnqueueLoadCallback(std::function<void(Core::DI::IModule&)> callback) {
    if (callback) _onLoadedMulticast.push_back(std::move(callback));
}

void ProfileModule::InvokeLoadCallbacks() {
    auto waiting = std::move(_onLoadedMulticast);
    _onLoadedMulticast.clear();
    for (auto& callback : waiting) {
        try {
            callback(*this);
        } catch (const std::exception& e) {
            GAME_LOG_ERROR(LogCategory::SaveSystem, Source, std::string("A profile-load callback failed: ") + e.what());
        }
    }
}

void ProfileModule::Load(std::function<void(Core::DI::IModule&)> onLoaded) {
    if (_profileLoginBootstrapDone) {
        PlayerDataLoginLog::Step("ProfileModule.Load",
                                 "همگام‌سازی اولیه قبلاً انجام شد — فراخوان دوم ILoadable (مثلاً از Loading Scene) بدون "
                                 "بارگذاری مجدد پروفایل.");
        if (onLoaded) onLoaded(*this);
        return;
    }
    EnqueueLoadCallback(std::move(onLoaded));
    if (_profileLoginBootstrapInFlight) return;
    _profileLoginBootstrapInFlight = true;
    PlayerDataLoginLog::NetworkSnapshot("ProfileModule.Load.start");
    PlayerDataLoginLog::Step("ProfileModule.Load",
                             IsOfflineGameProfileMode()
                                 ? "GameMode=Offline — همگام Nakama انجام نمی‌شود؛ فقط لوکال تا حالت غیر Offline."
                                 : "GameMode غیر Offline؛ همگام Nakama در صورت شبکه و NakamaController انجام می‌شود.");
    std::string message;
    if (_profile) {
        message = "پروفایل از قبل در حافظه؛ همگام Nakama برای PlayerData.";
    } else {
        LoadFromLocalSources();
        ApplyProfileLoadFixupsBeforeCloud();
        message = std::string("لود اولیه لوکال؛ localProfile=") + (_profile ? "وجود دارد" : "خالی — نیاز به Nakama یا Create") + ".";
    }
    PlayerDataLoginLog::Step("ProfileModule.Load", message);
    FinishLoadWithNakamaSync();
}

std::shared_ptr<PlayerProfileV3> ProfileModule::LoadBinary(const fs::path& path, std::string* whyNot) const {
    std::string readError;
    auto bytes = ProfileFiles::ReadAll(path, whyNot ? &readError : nullptr);
    if (!bytes) {
        // A missing file is no refusal: a new player has none.
        if (whyNot && Platform::Files::Exists(path)) {
            // The caller names the file; the folder it is in does not belong in the reason.
            if (auto at = readError.find(path.string()); at != std::string::npos)
                readError.replace(at, path.string().size(), path.filename().string());
            *whyNot = "unreadable: " + readError;
        }
        return nullptr;
    }
    return std::shared_ptr<PlayerProfileV3>(ProfileSerializer::DeserializeProfile(*bytes, whyNot));
}

std::shared_ptr<PlayerProfileV3> ProfileModule::LoadJsonPreference(const char* key, std::string* whyNot) const {
    try {
        Platform::Preferences& prefs = Prefs();
        if (!prefs.HasKey(key)) return nullptr;
        std::unique_ptr<PlayerProfileV3> p = ProfileSerializer::FromJson(prefs.GetString(key));
        if (!p && whyNot) *whyNot = "no profile in the copy (null)";
        return std::shared_ptr<PlayerProfileV3>(std::move(p));
    } catch (const std::exception& e) {
        if (whyNot) *whyNot = e.what();
        return nullptr;
    }
}

namespace {

// A reader's reason without the text it quotes: parse errors quote what they last read, which
// may be the player's own data.
std::string ReasonWithoutContents(std::string_view reason) {
    constexpr std::size_t MaxLength = 200;
    std::string out;
    char quote = 0;
    for (char c : reason) {
        if (quote) {
            if (c == quote) {
                quote = 0;
                out += "...";
                out += c;
            }
            continue;
        }
        out += c;
        if (c == '\'' || c == '"') quote = c;
    }
    if (quote) out += "...";
    if (out.size() > MaxLength) out = out.substr(0, MaxLength) + "...";
    return out;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

void ProfileModule::LoadFromLocalSources() {
    const fs::path dir = DataDir();
    const fs::path main = ChatTestProfileIsolation::ProfilePath(dir);
    std::vector<std::string> refused;
    std::string loadedFrom;
    bool mainMissing = false;

    auto fromFile = [&](const fs::path& path, const char* what) {
        if (_profile) return;
        std::string whyNot;
        _profile = LoadBinary(path, &whyNot);
        const std::string name = Quoted(path.filename().string());
        if (_profile) {
            loadedFrom = std::string(what) + " " + name;
        } else if (!whyNot.empty()) {
            std::string entry = name + " (" + ReasonWithoutContents(whyNot);
            // The next save's rotation keeps it under this name, out of the backups' way.
            if (path == main) entry += "; kept as " + Quoted(path.filename().string() + UnreadableProfileSuffix) + " at the next save";
            refused.push_back(entry + ")");
        } else if (path == main) {
            mainMissing = true;
        }
    };
    auto fromPreference = [&](const char* key, const char* what) {
        if (_profile) return;
        std::string whyNot;
        _profile = LoadJsonPreference(key, &whyNot);
        if (_profile)
            loadedFrom = std::string(what) + " " + Quoted(key);
        else if (!whyNot.empty())
            refused.push_back("preference " + Quoted(key) + " (" + ReasonWithoutContents(whyNot) + ")");
    };
    fromFile(main, "the save file");
    fromFile(ChatTestProfileIsolation::ProfilePathBackup(dir), "the backup");
    fromFile(ChatTestProfileIsolation::ProfilePathBackup2(dir), "the second backup");
    fromPreference(ChatTestProfileIsolation::ProfileJsonPrefKey, "the preference copy");
    fromPreference(ChatTestProfileIsolation::ProfileJsonBackupPrefKey, "the preference backup copy");

    const bool fellBack = _profile && mainMissing;
    if (refused.empty() && !fellBack) return;
    // One warning for the whole chain; names and reasons only, never the profile's contents.
    std::string text = "Profile load: ";
    if (mainMissing) text += "the save file " + Quoted(main.filename().string()) + " is missing";
    for (std::size_t i = 0; i < refused.size(); ++i) {
        text += (i == 0 && !mainMissing) ? "refused " : (i == 0 ? "; refused " : ", ");
        text += refused[i];
    }
    text += _profile ? "; loaded " + loadedFrom + " instead."
                     : "; no local copy was readable, so the cloud copy or a new profile takes its place.";
    GAME_LOG_WARNING(LogCategory::SaveSystem, Source, text);
}

std::shared_ptr<PlayerProfileV3> ProfileModule::DeserializeProfile(const std::vector<std::uint8_t>& bytes) {
    return std::shared_ptr<PlayerProfileV3>(ProfileSerializer::DeserializeProfile(bytes));
}

std::vector<std::uint8_t> ProfileModule::GetBytes() const { return ProfileSerializer::ToSaveFile(_profile.get()); }

void ProfileModule::ApplyProfileLoadFixupsBeforeCloud() {
    if (!_profile) return;
    const std::string group = _profile->AbGroup.value_or(std::string());
    if (group == "DefaultGroupA" || group == "DefaultGroupB" || group == "Group_B" || group == "Group_A")
        _profile->AbGroup = std::string();
    _profile->EnsureIntVariable("NumberOfMatch3Retries");
    _profile->EnsureIntVariable("AdsWatched");
    _profile->LastVisitTime = Timers::GameTime::Now();
}

void ProfileModule::AttachToServerDataSenderIfPresent() {
    if (_env.cloudBridge) _env.cloudBridge->AttachProfileModule(this);
}

void ProfileModule::FinishLoadWithNakamaSync() {
    if (!_env.cloudBridge) {
        PlayerDataLoginLog::Warn("ProfileModule.Load",
                                 "ServerDataSender روی صحنه نیست؛ همگام Nakama و Push بعدی غیرفعال است.");
        AttachToServerDataSenderIfPresent();
        OnLoginNakamaSyncDone(nullptr);
        return;
    }
    auto bridge = _env.cloudBridge;
    bridge->AttachProfileModule(this);
    auto called = std::make_shared<bool>(false);
    try {
        bridge->SyncProfileFromNakamaAfterLocalLoad(*this, _profile, [this, called](std::shared_ptr<PlayerProfileV3> cloud) {
            if (*called) return;  // exactly once, whatever the bridge does
            *called = true;
            OnLoginNakamaSyncDone(std::move(cloud));
        });
    } catch (const std::exception& e) {
        GAME_LOG_ERROR(LogCategory::PlayerData, Source, std::string("Cloud step of the profile load failed: ") + e.what());
        if (!*called) {
            *called = true;
            OnLoginNakamaSyncDone(nullptr);
        }
    }
}

void ProfileModule::OnLoginNakamaSyncDone(std::shared_ptr<PlayerProfileV3> cloudProfile) {
    std::optional<std::uint32_t> baseline;
    if (_profile && _profile->Wallet) baseline = _profile->Wallet->GetAmount(Economy::CurrencyName::Coin);

    if (cloudProfile) {
        PlayerDataLoginLog::Step("ProfileModule.OnLoginDone",
                                 "پروفایل از مجموعهٔ PlayerData روی Nakama اعمال شد (PlayerProfileV3 جایگزین محلی قبل از بازی).");
        PlayerDataLoginLog::AppliedProfileOutcome("ProfileModule", PlayerDataLoadOutcome::FromNakamaStorage);
        _profile = std::move(cloudProfile);
        _profile->CheckForNull();
    } else if (_profile) {
        PlayerDataLoginLog::Step("ProfileModule.OnLoginDone",
                                 "کلود پروفایلی برنگرداند یا اتصال Nakama ناموفق بود — از پروفایل لوکال استفاده می‌شود.");
        PlayerDataLoginLog::AppliedProfileOutcome("ProfileModule", PlayerDataLoadOutcome::KeptLocalOnly);
        _profile->CheckForNull();
    } else {
        PlayerDataLoginLog::Warn("ProfileModule.OnLoginDone",
                                 "نه لوکال نه Nakama — پروفایل تهی؛ Preload احتمالاً Create() برای پلیر جدید.");
        PlayerDataLoginLog::AppliedProfileOutcome("ProfileModule", PlayerDataLoadOutcome::PendingCreateNewProfile);
    }
    ApplyProfileLoadFixupsBeforeCloud();
    AttachToServerDataSenderIfPresent();

    auto bridge = _env.cloudBridge;
    if (_profile && _profile->Wallet && bridge && bridge->ShouldAttemptNakamaCloud()) {
        auto called = std::make_shared<bool>(false);
        try {
            bridge->SyncWalletFromServerAsync(baseline, [this, called, baseline](bool) {
                if (*called) return;
                *called = true;
                ContinueAfterWalletSync(baseline);
            });
        } catch (const std::exception& e) {
            GAME_LOG_WARNING(LogCategory::Economy, Source, std::string("Coin sync after the profile load failed: ") + e.what());
            if (!*called) {
                *called = true;
                ContinueAfterWalletSync(baseline);
            }
        }
        return;
    }
    ContinueAfterWalletSync(baseline);
}

void ProfileModule::ContinueAfterWalletSync(std::optional<std::uint32_t>) {
    auto amount = [this](Economy::CurrencyName c) -> std::uint32_t {
        return _profile && _profile->Wallet ? _profile->Wallet->GetAmount(c) : 0;
    };
    PlayerDataLoginLog::Step("ProfileModule.OnLoginDone",
                             "Coin ≈ " + std::to_string(amount(Economy::CurrencyName::Coin)) +
                                 ", Gem ≈ " + std::to_string(amount(Economy::CurrencyName::Gem)) +
                                 ", Coupon ≈ " + std::to_string(amount(Economy::CurrencyName::Coupon)) +
                                 ", Energy ≈ " + std::to_string(amount(Economy::CurrencyName::Energy)));
    if (_profile) {
        try {
            Save(SaveReason::LoginSynced);
            PlayerDataLoginLog::Step("ProfileModule.OnLoginDone",
                                     "نوشتن فوری فایل/.prefs لوکال پس از همگام سکه (تا دفعهٔ بعد همان موجودی از دیسک لود شود).");
        } catch (const std::exception& e) {
            GAME_LOG_ERROR(LogCategory::SaveSystem, Source, std::string("Save after the profile load failed: ") + e.what());
        }
    }

    auto bridge = _env.cloudBridge;
    if (!bridge) {
        FinishFirstLoad();
        return;
    }
    if (bridge->PendingLoginCloudPush() && _profile && bridge->ShouldAttemptNakamaCloud()) {
        auto called = std::make_shared<bool>(false);
        auto onDone = [this, bridge, called](bool ok) {
            if (*called) return;
            *called = true;
            try {
                bridge->ClearPendingLoginCloudPush();
                if (ok) {
                    if (_profile) bridge->OnDeferredCloudPushDone(*_profile);
                    PlayerDataLoginLog::Step("ProfileModule.OnLoginDone", "آپلود معوق json_profile_v3 پس از SyncWallet انجام شد.");
                } else {
                    PlayerDataLoginLog::Warn("ProfileModule.OnLoginDone",
                                             "آپلود معوق پس از SyncWallet ناموفق — needsCloudSync نگه داشته شد.");
                }
            } catch (const std::exception&) {
                bridge->ClearPendingLoginCloudPush();
                bridge->MarkNeedsCloudSync();
            }
            FinishFirstLoad();
        };
        try {
            bridge->PushCloudForCoordinatorAsync(*this, onDone);
        } catch (const std::exception&) {
            if (!*called) {
                *called = true;
                bridge->ClearPendingLoginCloudPush();
                bridge->MarkNeedsCloudSync();
                FinishFirstLoad();
            }
        }
        return;
    }
    bridge->ClearPendingLoginCloudPush();
    FinishFirstLoad();
}

void ProfileModule::FinishFirstLoad() {
    _profileLoginBootstrapDone = true;
    _profileLoginBootstrapInFlight = false;
    InvokeLoadCallbacks();
}

// ---- save ----

void ProfileModule::UpdateABGroup() {
    if (_profile && _env.setAbGroup) _env.setAbGroup(_profile->AbGroup.value_or(std::string()));
    Save(SaveReason::AbGroup);
}

void ProfileModule::BindWallet() {
    if (!_profile) return;
    PlayerProfileV3* profile = _profile.get();
    std::weak_ptr<bool> alive = _alive;
    profile->BindWallet([this, alive](const Economy::Wallet::Commit& commit) {
        return !alive.expired() && *alive.lock() && OnWalletCommitted(commit);
    });
}

bool ProfileModule::OnWalletCommitted(const Economy::Wallet::Commit& commit) {
    const SaveRule rule = SavePolicy::ForWalletCommit(commit, _env.cloudBridge ? _env.cloudBridge->WalletContext()
                                                                               : WalletSaveContext{});
    if (!rule.writeLocally && !rule.pushToCloud) return false;
    Store(rule);
    return rule.immediate && _lastSaveWritten;
}

void ProfileModule::Save(SaveReason reason) { Store(SavePolicy::For(reason)); }

ProfileModule::SaveBatch::SaveBatch(ProfileModule* module) : _module(module) {
    if (_module) ++_module->_batches;
}

ProfileModule::SaveBatch::~SaveBatch() {
    if (!_module || --_module->_batches > 0) return;
    try {
        _module->FlushPending();
    } catch (const std::exception& e) {
        GAME_LOG_ERROR(LogCategory::SaveSystem, Source, std::string("A merged save failed: ") + e.what());
    }
}

void ProfileModule::Store(const SaveRule& rule) {
    if (!_profile) return;
    SaveRule merged = _pending ? _pending->MergedWith(rule) : rule;
    if (rule.immediate) {
        _pending.reset();
        Write(merged);
        return;
    }
    Platform::Engine* engine = Platform::Engine::Current();
    const bool inFrame = engine && engine->InFrame();
    if (_batches == 0 && !inFrame) {
        _pending.reset();
        Write(merged);
        return;
    }
    _pending = merged;
    // The scheduled flush holds the ticket; an engine gone with it drops it, and the next
    // request schedules anew.
    if (_batches > 0 || (_flushTicket && _flushTicket.use_count() > 1)) return;
    // The frame's saves become one write at its end.
    _flushTicket = std::make_shared<int>(0);
    std::weak_ptr<bool> alive = _alive;
    engine->scheduler().AtEndOfFrame([this, alive, ticket = _flushTicket] {
        if (alive.expired() || !*alive.lock()) return;
        _flushTicket.reset();
        try {
            FlushPending();
        } catch (const std::exception& e) {
            GAME_LOG_ERROR(LogCategory::SaveSystem, Source, std::string("The frame's merged save failed: ") + e.what());
        }
    });
}

void ProfileModule::FlushPending() {
    if (!_pending) return;
    const SaveRule rule = *_pending;
    _pending.reset();
    Write(rule);
}

void ProfileModule::Write(const SaveRule& rule) {
    if (!_profile) return;
    if (_isSaving) {
        _dirty = true;
        _pending = _pending ? _pending->MergedWith(rule) : rule;
        return;
    }
    _isSaving = true;
    try {
        int repeats = 0;
        SaveRule next = rule;
        do {
            _dirty = false;
            SaveInternal(next);
            if (_dirty && _pending) {
                next = *_pending;
                _pending.reset();
            }
            if (_dirty && ++repeats > MaxSaveRepeats) {
                // Something asks for a save from inside every save; stop rather than loop forever.
                GAME_LOG_WARNING(LogCategory::SaveSystem, Source,
                                 "Save requested again during each of " + std::to_string(MaxSaveRepeats) +
                                     " repeats; the last request is left to the next save.");
                _dirty = false;
                break;
            }
        } while (_dirty);
    } catch (...) {
        _isSaving = false;
        throw;
    }
    _isSaving = false;
}

void ProfileModule::SaveInternal(const SaveRule& rule) {
    PlayerProfileV3& p = *_profile;
    // Coins changed offline are marked before the write, so the mark survives with them.
    if (rule.markNeedsSync) Economy::EconomyService::MarkNeedsCloudSync();
    p.CheckForNull();
    p.EnsureIntVariable("HighestHomeDesignLevel");
    p.EnsureIntVariable("ThisSessionTimePassedSync");
    p.EnsureIntVariable("TotalSessionsLengthMinute");

    auto minutes = [this] {
        double seconds = _env.realtimeSinceStartup ? _env.realtimeSinceStartup()
                                                   : Platform::Clock::Current().Elapsed().TotalSeconds();
        return static_cast<std::int32_t>(std::trunc(seconds / 60.0));
    };
    std::int32_t m = minutes();
    p.AddToIntVariable("TotalSessionsLengthMinute", m - (*p.IntVariables)["ThisSessionTimePassedSync"]);
    (*p.IntVariables)["ThisSessionTimePassedSync"] = minutes();

    if (!p.StringVariables) p.StringVariables.emplace();
    (*p.StringVariables)["version"] = _env.appVersion;
    // Every stamp is on the profile before its bytes are made: the local and the cloud copy match.
    if (_env.cloudBridge) _env.cloudBridge->StampBeforeSave(p);
    if (!rule.writeLocally) {
        PushAndSync(rule);
        return;
    }

    const fs::path dir = DataDir();
    const bool mainInPlace = RotateSaveFiles(dir);
    bool written = false;
    try {
        const Platform::FileResult result = WriteSaveFiles(dir, mainInPlace);
        written = result.ok;
        if (!written) GAME_LOG_ERROR(LogCategory::SaveSystem, Source, "Profile save failed: " + result.error);
    } catch (const std::exception& e) {
        GAME_LOG_ERROR(LogCategory::SaveSystem, Source, std::string("Profile save failed: ") + e.what());
    }
    _lastSaveWritten = written;
    if (written) {
        try {
            Platform::Preferences& prefs = Prefs();
            prefs.SetString(ChatTestProfileIsolation::ProfileJsonPrefKey, ProfileSerializer::ToJson(p));
            prefs.Save();
        } catch (const std::exception& e) {
            GAME_LOG_WARNING(LogCategory::SaveSystem, Source, std::string("Profile JSON copy failed: ") + e.what());
        }
    }
    ++_writes;
    PushAndSync(rule);
}

void ProfileModule::PushAndSync(const SaveRule& rule) {
    if (rule.pushToCloud && _env.cloudBridge) {
        ++_pushes;
        _env.cloudBridge->SaveProfile(*this);
    }
    if (rule.requestSync && _env.cloudBridge) _env.cloudBridge->RequestSync("ProfileModule.WalletCommit");
}

bool ProfileModule::ReadsAsProfile(const fs::path& path, ProfileFiles::FileFacts* facts) {
    auto bytes = ProfileFiles::ReadAll(path, nullptr, facts);
    if (!bytes) return false;
    for (const auto& known : _readableContents)
        if (!known.empty() && known == *bytes) return true;
    if (!ProfileSerializer::DeserializeProfile(*bytes)) return false;
    _readableContents[_nextReadable] = std::move(*bytes);
    _nextReadable = (_nextReadable + 1) % _readableContents.size();
    return true;
}

bool ProfileModule::RotateSaveFiles(const fs::path& dir) {
    const fs::path main = ChatTestProfileIsolation::ProfilePath(dir);
    const fs::path backup = ChatTestProfileIsolation::ProfilePathBackup(dir);
    const fs::path backup2 = ChatTestProfileIsolation::ProfilePathBackup2(dir);
    using ProfileFiles::Flush;
    Platform::FileResult result = Platform::FileResult::Success();
    ProfileFiles::FileFacts mainFacts;
    bool mainInPlace = true;
    if (ReadsAsProfile(main, &mainFacts)) {
        // Backups are not flushed one by one: the main file is the copy that must survive a power
        // cut, and the write below flushes it. The backup itself is the main file's second name,
        // made by that write's replace step.
        ProfileFiles::FileFacts backupFacts;
        const bool backupReads = ReadsAsProfile(backup, &backupFacts);
        if (backupFacts.missing) result = ProfileFiles::Write(backup, {}, Flush::None);
        // A backup that does not read never replaces one that does: one good generation survives.
        if (result && !backupReads && ReadsAsProfile(backup2))
            GAME_LOG_INFO(LogCategory::SaveSystem, Source,
                          "Kept the second backup: the backup " + Quoted(backup.filename().string()) + " does not read.");
        else if (result)
            // A backup of ours gets the second name, no bytes copied; anything else is copied.
            result = backupReads && backupFacts.soleName
                         ? Platform::Files::CopyAsLink(backup, backup2, ProfileFiles::WriteOptions(Flush::None))
                         : ProfileFiles::CopyOver(backup, backup2, Flush::None);
    } else if (!mainFacts.missing) {
        // An unreadable main file must not push the good backup out at the replace below.
        const fs::path aside(main.string() + UnreadableProfileSuffix);
        result = Platform::Files::Rename(main, aside);
        if (result)
            GAME_LOG_INFO(LogCategory::SaveSystem, Source,
                          "Kept the unreadable save file as " + Quoted(aside.filename().string()) + ".");
        mainInPlace = !result;
    } else {
        mainInPlace = false;
    }
    if (!result) GAME_LOG_WARNING(LogCategory::SaveSystem, Source, "Save rotation step failed: " + result.error);
    return mainInPlace;
}

Platform::FileResult ProfileModule::WriteSaveFiles(const fs::path& dir, bool mainInPlace) {
    const fs::path main = ChatTestProfileIsolation::ProfilePath(dir);
    const fs::path temp = ChatTestProfileIsolation::ProfilePathTemp(dir);
    using ProfileFiles::Flush;
    const std::vector<std::uint8_t> bytes = GetBytes();
    if (!mainInPlace) {
        Platform::FileResult result = ProfileFiles::Write(temp, bytes, Flush::Content);
        if (!result) return result;
        return ProfileFiles::Write(main, bytes, Flush::Content);  // the temporary file stays
    }
    // The new content is written and flushed under the temporary file's own name, then renamed
    // over the main file; the replaced main file becomes the backup. The renames are not flushed:
    // one lost to a power cut leaves the previous save in place.
    Platform::AtomicReplaceOptions replace = ProfileFiles::WriteOptions(Flush::Content);
    replace.sideSuffix = temp.string().substr(main.string().size());  // ".temp"
    replace.backupSideSuffix = ProfileFiles::WriteOptions(Flush::None).sideSuffix;
    replace.keepBackup = true;
    // The backup's name is the main file's plus a suffix (".backup").
    replace.backupSuffix = ChatTestProfileIsolation::ProfilePathBackup(dir).string().substr(main.string().size());
    return Platform::Files::AtomicReplace(main, bytes.data(), bytes.size(), replace);
}

}  // namespace Quillmoor::Profile
