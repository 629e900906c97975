#pragma once
// The five states of the meta machine (meta_controller.h). Each asynchronous sequence holds a
// shared life token: a sequence that resumes after its controller is gone does nothing.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "home_design/meta/meta_controller.h"
#include "platform/util/event.h"
#include "profile/game_state.h"
#include "profile/save_policy.h"
#include "economy/currency_name.h"
#include "home_design/ui/home_ui_hub.h"
#include "platform/render/camera.h"
#include "server/cloud/connectivity_service.h"

namespace Quillmoor::HomeDesign {

using MetaLife = std::shared_ptr<bool>;

class MetaController::InitState : public MetaState {
public:
    static constexpr int TweenCapacity = 200;
    static constexpr int SequenceCapacity = 100;

    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnExit() override;

    bool isInitialized() const { return _isInitialized; }
    const std::optional<Profile::StageData>& nextStageData() const { return _nextStageData; }
    const std::optional<std::string>& openStageSelectorActiveStage() const { return _openStageSelectorActiveStage; }
    // Tests: the stage list the choice reads (filled by Init).
    std::vector<Profile::StageData>& stageDataList() { return _stageDataList; }

    // The stage choice of a start: its result, and the selector title it may set.
    Platform::Task<std::optional<Profile::StageData>> AssignStageToLoad();
    // The billing client of the active market (made when there is none that works).
    ::Quillmoor::Payment::ITolmeBillingClient* EnsureBillingClient();

private:
    static Platform::Task<void> Init(InitState* self, MetaLife life);
    static Platform::Task<std::shared_ptr<Profile::GameData>> LoadGameData(std::string name, double waitSeconds);

    std::shared_ptr<Profile::GameData> _data;
    std::shared_ptr<Core::AssetStreaming::AssetLoader> _loader;
    std::shared_ptr<Profile::ProfileModule> _profileContainer;
    std::shared_ptr<Profile::PlayerProfileV3> _profile;
    HomeUiHub* _gameUi = nullptr;
    std::vector<Profile::StageData> _stageDataList;
    bool _isInitialized = false;
    bool _initStarted = false;
    std::optional<Profile::StageData> _nextStageData;
    std::optional<std::string> _openStageSelectorActiveStage;
    MetaLife _life;
};

class MetaController::LoadingStageState : public MetaState {
public:
    static constexpr float DownloadTimeOut = 300;
    static constexpr const char* PromptTag = "DownloadLevel";
    static constexpr const char* PromptHeader = "توجه";
    static constexpr const char* PromptText =
        "این مرحله هنوز روی دستگاه شما نیست. فقط یک‌بار آن را دانلود کنید؛ بعد از آن مانند ویدیوهای "
        "ذخیره‌شده، هر زمان حتی بدون اینترنت هم می‌توانید بازی کنید.";

    LoadingStageState();
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnExit() override;

    void OnProgress(float progress, std::int64_t bytes);
    void DownloadLatest(const std::string& tag);
    void LoadFirst(const std::string& tag);

    // Tests.
    bool downloading() const { return _downloading; }
    bool downloadAwaitInProgress() const { return _downloadAwaitInProgress; }
    float downloadProgressPercent() const { return _downloadProgressPercent; }
    float downloadTimeOutTimer() const { return _downloadTimeOutTimer; }
    int prompts() const { return _prompts; }
    int sceneLoads() const { return _sceneLoads; }
    const std::optional<Profile::StageData>& targetStageData() const { return targetStage; }
    // Real seconds from the last scene load's start to its scene being up.
    double sceneLoadSeconds() const { return _sceneLoadSeconds; }

private:
    static Platform::Task<void> Sequence(LoadingStageState* self, MetaLife life);
    static Platform::Task<void> Download(LoadingStageState* self, MetaLife life);
    static Platform::Task<void> LoadFirstSequence(LoadingStageState* self, MetaLife life);
    static Platform::Task<bool> RunDownloadAsync(LoadingStageState* self, MetaLife life, std::uint64_t generation);
    void PromptDownloadRetry();
    void UnsubscribePrompt();
    // Starts the scene of the context's stage; false (with the failure shown) when it cannot.
    bool LoadSceneInternal();
    void OnSceneLoaded(const std::string& sceneName);

    std::shared_ptr<Core::AssetStreaming::AssetLoader> _loader;
    std::shared_ptr<LoadingStateContext> _loadingContext;
    bool _downloading = false;
    bool _downloadAwaitInProgress = false;
    bool _downloadOutcomeHandled = false;
    float _downloadProgressPercent = 0;
    float _downloadTimeOutTimer = 0;
    float _downloadTimeOutDuration = DownloadTimeOut;
    std::uint64_t _generation = 0;  // only the latest download acts on its result
    std::string _key;
    std::string _expectedScene;
    bool _awaitingScene = false;
    std::chrono::steady_clock::time_point _sceneLoadStart;
    double _sceneLoadSeconds = 0;
    std::optional<Profile::StageData> targetStage;
    Platform::ScopedConnection _sceneLoaded;
    Platform::ConnectionBag _prompt;
    int _prompts = 0;
    int _sceneLoads = 0;
    MetaLife _life;
};

class MetaController::EnterStageState : public MetaState {
public:
    void OnEnter() override;
    void OnExit() override;

    const Profile::StageData* LoadActiveStageData() const;
    void GetOrCreateStageState(const Profile::StageData& data);
    void IncrementHomeLevel(std::int32_t lastLevelIndex);
    void CheckForMatch3Levels();
    // Tests: the entry's saves; the real seconds the last entry waited for the loading intro.
    int saves() const { return _saves; }
    double introWaitSeconds() const { return _introWaitSeconds; }

private:
    static Platform::Task<void> Sequence(EnterStageState* self, MetaLife life);
    void StartStage();

    Platform::Ref<Stage> _stage;
    Platform::Ref<TutorialSegment> _tutorialSegment;
    std::shared_ptr<EnterStageStateContext> _enterContext;
    std::shared_ptr<Profile::PlayerProfileV3> _profile;
    Platform::ScopedConnection _shopHandler;
    int _saves = 0;
    double _introWaitSeconds = 0;
    MetaLife _life;
};

// "Meta PlayStage State": the stage being played. It has no loop of its own: it listens to the hub,
// the stage, the puzzle, the videos, the tutorial, the wallet, the ads and the connectivity
// while entered, and is left only when the player picks another stage.
class MetaController::PlayingStageState : public MetaState {
public:
    static constexpr const char* NoLevelHeader = "توجه";
    static constexpr const char* NoLevelTag = "Match3StartButton";
    static constexpr const char* AlertHeader = "توجه";
    static constexpr const char* AppFailedText = "خطا در هنگام باز کردن ";
    static constexpr const char* AppFailedTag = "SocialMenu";
    static constexpr const char* InvalidProfileText = "Invalid profile data.";
    static constexpr const char* ProfileSaveFailedText = "Could not save profile. Try again.";

    PlayingStageState();
    ~PlayingStageState() override;
    void OnEnter() override;
    void OnExit() override;

    // The chosen stage loads now (no starting video): the loading context is stored and the
    // machine moves on before this returns.
    void ChangeStage(const Profile::StageData& next);

    // ---- levels, stages and progress ----
    void StartMatch3ButtonPressed();
    void WinMatch3Level(const Match3::BoardData& level, std::uint32_t coinsWon, std::uint32_t couponsWon);
    void PuzzleControllerOnExit();
    void ChangeGameStage(const Profile::StageData& data);
    Platform::Task<void> EventSwitchBtnClicked();
    void OnStageStateUpdated();
    void OnLevelCompleted();
    void VideoClipFinished();
    void VideoSceneLoaded();
    void LevelCompletedUpdatedUI();
    void UpdateGameUIState();
    void ReOpenEventConfirmStuff();
    void TutorialStepStarted(int step);
    void TutorialStepPassed(int step);
    void IncrementHomeLevel();

    // ---- wallet, connectivity, ads, shop, profile, social and sound ----
    void OnConnectivityChanged(Networking::ConnectivityState state);
    void PuzzleControllerOnCheckForAds();
    void OnPreloadVideoAdZone(EAdZone zone);
    void OnSeeRewardedAd(EAdZone zone);
    void VideoReadyToPlay(EAdZone zone, bool ready);
    void VideoPlayFailed(EAdZone zone, const std::string& message);
    void OnAdRewardStatusReceived(EAdZone zone, bool granted, std::int32_t sessionId);
    void CheckForShopData(std::function<void(std::shared_ptr<const ShopData>)> callBack);
    void PurchaseFailed(const std::string& message);
    // The own-profile window's save; the task ends when the edit is settled.
    Platform::Task<void> ProfileSaveRequested(std::optional<Server::PlayerProfileEditData> editData);
    void SocialActionDone(const SocialActionData& data);
    void FailedToOpenApp(const SocialActionData& data);
    void SoundSettingsChanged(bool musicOn, bool sfxOn);

    // Whether cloud operations may run; the game server's own rule unless a test replaces it.
    static inline std::function<bool()> cloudAllowedOverride;

    // Tests: the state's own saves (all, and those with a cloud push) and its subscriptions.
    int stateSaves() const { return _stateSaves; }
    int saves() const { return _saves; }
    int pushSaves() const { return _pushSaves; }
    bool listenersAdded() const { return _listenersAdded; }
    const std::vector<std::string>& syncRequests() const { return _syncRequests; }
    std::size_t subscriptionCount() const { return _connections.Size(); }
    Platform::Camera* stageCameraHiddenForVideo() const { return _stageCameraHiddenForVideo.Get(); }

private:
    void AddListeners();
    void RemoveListeners();
    void SubscribeConnectivity();
    void RequestSync(const std::string& reason);
    void InitializeShop();
    void LoadScene(const Profile::StageData& data);
    void StartLevel(std::shared_ptr<Match3::BoardData> level, bool random);
    void AfterCoinAnimation(std::int32_t wonIndex);
    void ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::int32_t wonIndex);
    void PresentPendingWin();
    void ShowNoLevel();
    void ShowAlert(const std::string& text, Controllers::AlertType type, const std::string& tag,
                   const std::string& header);
    void RefreshHomeUi();
    void Save(Profile::SaveReason reason);
    std::int32_t NextLevel() const;
    const Profile::StageData* LatestStage() const;
    void PrepareStageCameraForVideo();
    void RestoreStageCameraAfterVideo();
    void RecordFirstOpening(const Profile::StageData& data);
    static Platform::Task<void> EventSwitch(PlayingStageState* self, MetaLife life);
    static Platform::Task<void> ProfileEdit(PlayingStageState* self, MetaLife life,
                                            std::optional<Server::PlayerProfileEditData> editData);
    static Platform::Task<void> PushDisplayName(std::string displayName);

    Platform::ConnectionBag _connections;
    Platform::ScopedConnection _connectivity;
    Platform::Ref<Match3::PuzzleController> _boundPuzzle;
    Platform::Ref<Stage> _stage;
    Platform::Ref<TutorialSegment> _tutorialSegment;
    std::shared_ptr<EnterStageStateContext> _enterContext;
    std::shared_ptr<Profile::PlayerProfileV3> _profile;
    std::shared_ptr<Profile::ProfileModule> _profileModule;
    Platform::Ref<Platform::Camera> _stageCameraHiddenForVideo;
    // A win paid while its level is still on screen: its coins fly home when the level closes.
    struct PendingCoins {
        std::uint32_t coins = 0, coupons = 0;
        std::int32_t wonIndex = -1;
    };
    std::optional<PendingCoins> _pendingCoins;
    bool _listenersAdded = false;
    int _stateSaves = 0;
    int _saves = 0;
    int _pushSaves = 0;
    std::vector<std::string> _syncRequests;
    // Lives as long as the state object: late continuations of edits and switches check it.
    MetaLife _life = std::make_shared<bool>(true);
};

class MetaController::ExitStageState : public MetaState {
public:
    void OnEnter() override;
    void OnExit() override;

private:
    Platform::Ref<Stage> _stage;
    std::shared_ptr<Profile::ProfileModule> _profileModule;
};

// The answer to the hub's request for the shop catalogue: the remote one when a retry loads it,
// else the current or the built-in one.
Platform::Task<void> AnswerShopData(MetaController* controller,
                                    std::function<void(std::shared_ptr<const ShopData>)> callBack);

// The memory reclaim between stages: cached textures and sprites nothing refers to any more.
void ReclaimUnusedMemory();

}  // namespace Quillmoor::HomeDesign
