#pragma once
// MetaController: the home game's scene controller. It lives in "MainMenu", survives the scene
// changes to the rooms and owns one machine of five states, built from one table:
//   "Meta Init" -> "Meta Loading Stage State" -> "Meta Enter Stage State" -> "Meta PlayStage State"
//   -> "Exit Stage State" -> "Meta Loading Stage State" ...
// The states do the work (meta_*_state.cpp); the controller holds what they share. A state's
// failure is logged and offered again through the message box (MetaRetry), never left as a stall.
//
// What the home game cannot reach itself (the hub window, the social-action records and their
// server refresh, the home screen's extras around a level) comes through MetaHooks, filled at boot.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controllers/controller.h"
#include "core/fsm/fsm.h"
#include "home_design/meta/match3_level_catalogue.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

namespace Quillmoor::Core::AssetStreaming {
class AssetLoader;
}
namespace Quillmoor::Core::Modules::Audio {
class AudioModule;
class AudioPlayer;
}  // namespace Quillmoor::Core::Modules::Audio
namespace Quillmoor::HomeDesign::Controllers {
class LoadingScreen;
class VideoManager;
}  // namespace Quillmoor::HomeDesign::Controllers
namespace Quillmoor::Economy {
class EnergyModule;
}  // namespace Quillmoor::Economy
namespace Quillmoor::HomeDesign::Modules {
class OnlineShop;
}  // namespace Quillmoor::HomeDesign::Modules
namespace Quillmoor::Payment {
struct ShopData;
class ITolmeBillingClient;
}  // namespace Quillmoor::Payment
namespace Quillmoor::Ads {
class AdsManager;
}
namespace Quillmoor::Match3 {
class PuzzleController;
struct BoardData;
}  // namespace Quillmoor::Match3
namespace Quillmoor::Profile {
class ProfileModule;
class PlayerProfileV3;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign {

class HomeUiHub;
class ChallengeModule;
class Stage;

// Filled by the executable at boot; every slot may stay empty (tests, or nothing to do).
struct MetaHooks {
    // Opens the home UI hub window through the window module; nullptr when it cannot.
    std::function<HomeUiHub*()> openHub;
    // The built-in social-action records ("GameSetting/SocialActionData").
    std::function<std::vector<SocialActionData>()> loadSocialActions;
    // Refreshes one record from the server or its cache; the record outlives the task.
    std::function<Platform::Task<void>(SocialActionData*)> refreshSocialAction;
    // The home screen's own part of a level (its coin flight, the board camera): called once the
    // playing state has bound the puzzle controller to the hub.
    std::function<void(Match3::PuzzleController&, HomeUiHub&)> bindLevelExtras;
    // How long init waits for a named game-data record before it takes the built-in one.
    double gameDataWaitSeconds = 5;
    // A developer's run into one room (a stage title): init chooses it whatever its event's dates
    // say, and a room not on the device is downloaded by the loading state. Empty for players.
    std::string developerStage;
    // How a built-in level's board is loaded when it is first wanted; empty: the level library.
    Match3LevelCatalogue::Loader loadMatch3Level;

    static MetaHooks& Current();
};

// The context records handed from one state to the next.
struct MetaStateContext {
    virtual ~MetaStateContext() = default;
};
struct LoadingStateContext : MetaStateContext {
    std::optional<Profile::StageData> nextStageData;
    bool loadedBySystem = false;
    std::optional<std::string> OpenStageSelectorActiveStage;
};
struct EnterStageStateContext : MetaStateContext {
    Platform::Ref<Stage> loadedStage;
    Platform::Ref<TutorialSegment> tutorialSegment;
    bool loadedBySystem = false;
    std::optional<std::string> OpenStageSelectorActiveStage;
};

class MetaController : public Core::Controllers::Controller {
public:
    static constexpr const char* LogCategory = "MetaController";
    static constexpr const char* InitName = "Meta Init";
    static constexpr const char* LoadingName = "Meta Loading Stage State";
    static constexpr const char* EnterName = "Meta Enter Stage State";
    static constexpr const char* PlayingName = "Meta PlayStage State";
    static constexpr const char* ExitName = "Exit Stage State";
    static constexpr const char* CampaignCapHeader = "مراحل جدید";
    static constexpr const char* CampaignCapTag = "Match3CampaignCap";
    static constexpr const char* RetryTag = "MetaRetry";
    static constexpr const char* RetryHeader = "خطا";

    class MetaState : public StateMachine::State<MetaController> {
    public:
        static inline std::shared_ptr<MetaStateContext> stateContext;
    };
    class InitState;
    class LoadingStageState;
    class EnterStageState;
    class PlayingStageState;
    class ExitStageState;

    MetaController();
    ~MetaController() override;

    static MetaController* Instance() { return _instance; }
    static void ResetStatics();

    // Each state as it is entered ("Meta Init", ...), for the log and for tests.
    Platform::Event<const std::string&> StateEntered;
    std::string CurrentStateName() const;
    StateMachine::Fsm<MetaController>* Machine() const { return _fsm.get(); }

    // ---- shared by the states ----
    std::shared_ptr<Profile::GameData> _gameData;
    std::vector<Profile::StageData> _stageDataList;
    std::shared_ptr<Core::AssetStreaming::AssetLoader> _assetLoader;
    std::shared_ptr<Profile::ProfileModule> _profileModule;
    std::shared_ptr<Profile::PlayerProfileV3> _profile;
    HomeUiHub* _gameUi = nullptr;  // checked against the installed hub before each use
    Platform::Ref<HomeDesign::Controllers::LoadingScreen> _loadingScreen;
    Platform::Ref<HomeDesign::Controllers::VideoManager> _videoManager;
    std::shared_ptr<Core::Modules::Audio::AudioModule> _audioModule;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    std::shared_ptr<ChallengeModule> _challengeModule;
    Platform::Ref<Match3::PuzzleController> _puzzle;
    std::shared_ptr<Economy::EnergyModule> _energyModule;
    std::shared_ptr<Modules::OnlineShop> _onlineShop;
    std::shared_ptr<const ::Quillmoor::Payment::ShopData> _shopData;
    ::Quillmoor::Payment::ITolmeBillingClient* _billingClient = nullptr;
    Platform::Ref<Ads::AdsManager> _adsManager;
    std::vector<SocialActionData> _socialActionDataList;
    Match3LevelCatalogue _match3Levels;
    std::vector<std::int32_t> _randomLevelIndexes;
    bool _noMatch3LevelToPlay = false;
    Platform::Ref<TutorialSegment> _tutorialSegment;
    Platform::Ref<Stage> _currentStage;

    HomeUiHub* Hub() const;
    // The built-in levels' headers; their boards load when first wanted.
    static Match3LevelCatalogue LoadMatch3Levels();
    std::shared_ptr<Match3::BoardData> GetNextCampaignMatch3Level() const;
    bool IsMatch3CampaignCapped(const Profile::PlayerProfileV3* profile) const;
    void ShowMatch3CampaignCapPopup() const;
    // A failed step: logged, then offered again through the message box; `retry` runs on OK.
    void ReportFailure(const std::string& what, std::function<void()> retry);
    // The starting stage of the list, or nothing.
    const Profile::StageData* StartingStage() const;
    const Profile::StageData* FindStage(const std::string& title) const;

    // Tests: the state objects.
    InitState& Init() const { return *_init; }
    LoadingStageState& Loading() const { return *_loading; }
    EnterStageState& Entering() const { return *_enter; }
    PlayingStageState& Playing() const { return *_playing; }
    ExitStageState& Exiting() const { return *_exit; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetupFsm();

    static inline MetaController* _instance = nullptr;
    std::unique_ptr<InitState> _init;
    std::unique_ptr<LoadingStageState> _loading;
    std::unique_ptr<EnterStageState> _enter;
    std::unique_ptr<PlayingStageState> _playing;
    std::unique_ptr<ExitStageState> _exit;
    std::unique_ptr<StateMachine::Fsm<MetaController>> _fsm;
    Platform::ConnectionBag _retryHandlers;
    Platform::ScopedConnection _stateLog;
};

// "Puzzle_Controller", "AdsManager" and "IapManager" as prototypes, where none is registered.
void RegisterMetaPrototypes();

}  // namespace Quillmoor::HomeDesign
