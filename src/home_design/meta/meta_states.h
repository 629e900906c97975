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

namespace Quillmoor::HomeDesign {

class PuzzleMetaReactions;

using MetaLife = std::shared_ptr<bool>;

class MetaController::InitState : public MetaState {
public:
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

// Until the playing stage's own state: the next campaign level on the play button, the puzzle's
// meta reactions for a win, and the stage's state saved whenever it changes.
class MetaController::PlayingStageState : public MetaState {
public:
    static constexpr const char* NoLevelText = "مرحلهٔ بعدی هنوز آماده نیست!";
    static constexpr const char* NoLevelHeader = "توجه";
    static constexpr const char* NoLevelTag = "Match3StartButton";

    PlayingStageState();
    ~PlayingStageState() override;
    void OnEnter() override;
    void OnExit() override;

    // The player chose another stage: the loading context is stored and the machine moves on.
    void ChangeStage(const Profile::StageData& next);
    void OnPlay();
    int stateSaves() const { return _stateSaves; }

private:
    void StoreStageState();
    void ShowNoLevel();

    Platform::ConnectionBag _connections;
    std::unique_ptr<PuzzleMetaReactions> _reactions;
    Platform::Ref<Match3::PuzzleController> _boundPuzzle;
    int _stateSaves = 0;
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
