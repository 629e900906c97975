#pragma once
// The home UI hub as the home game sees it: the windows it reaches, the events it raises to the
// meta controller and the stage, and the operations they call. The hub of the home screen
// implements it and the executable installs it, so the home game never links the home UI.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/startup/startup_scene_parts.h"
#include "economy/ads/ads_manager.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_design/ui/home_windows.h"
#include "platform/util/event.h"
#include "profile/game_data.h"
#include "server/player_profiles/player_profile_validation.h"

namespace Quillmoor::Platform {
class Camera;
}
namespace Quillmoor::Platform::UI {
struct UiSprite;
}
namespace Quillmoor::Economy {
class EnergyModule;
}

namespace Quillmoor::HomeDesign {

using EAdZone = Ads::AdsManager::EAdZone;

class HomeUiHub {
public:
    virtual ~HomeUiHub() = default;

    Platform::Event<bool> RayCastChanged;
    Platform::Event<bool> TutorialStateChanged;
    Platform::Event<const Profile::StageData&> _levelWidget_EnterButtonClicked;
    Platform::Event<> CurrentLevelCompleted;
    Platform::Event<> LevelCompletedUpdatedUI;
    Platform::Event<EAdZone> SeeRewardedAd;
    Platform::Event<EAdZone> PreloadVideoAdZone;
    Platform::Event<const std::string&> DownloadChallenge;
    Platform::Event<> StartMatch3ButtonPressed;
    Platform::Event<const SocialActionData&> SocialActionDone;
    Platform::Event<const SocialActionData&> FailedToOpenApp;
    Platform::Event<std::function<void(std::shared_ptr<const ShopData>)>> CheckForShopData;
    Platform::Event<EAdZone> TestingBoxOkClicked;
    // Forwarded from the hub's windows: the icon layer's challenge button and countdown end, the
    // shop window's purchase failure, the settings' sound switches and the own-profile save.
    Platform::Event<> SceneUiEventSwitchBtnClicked;
    Platform::Event<> SceneUiEventTimeFinished;
    Platform::Event<const std::string&> ShopMenuPurchaseFailed;
    Platform::Event<bool, bool> SettingSoundSettingsChanged;
    Platform::Event<const Server::PlayerProfileEditData&> MyProfileSaveRequested;

    // The windows the home game reaches directly (nullptr before the hub's set-up).
    virtual Controllers::AlertBox* GetAlertBox() const = 0;
    virtual DlgUiController* GetDlgUiController() const = 0;
    virtual LevelSelectionCanvas* GetLevelSelection() const = 0;
    virtual HomeEditorCanvas* GetHomeEditorCanvas() const = 0;
    // Any window of the hub by its property name ("SceneUiController", "BlueprintController" …).
    virtual Core::Modules::GUI::Window* FindWindow(std::string_view propertyName) const = 0;

    virtual void SetData(const Profile::GameData* gameData,
                         const std::vector<Profile::StageData>& stageDataList,
                         Core::Modules::Audio::AudioPlayer* audioPlayer,
                         Core::AssetStreaming::AssetLoader* loader) = 0;
    virtual void SetProfile(Profile::PlayerProfileV3* profile) = 0;
    virtual void SetState(Profile::PlayerProfileV3* profile, ChallengeModule* challengeModule,
                          Economy::EnergyModule* energyModule, TutorialSegment* tutorialSegment,
                          const std::vector<SocialActionData>* socialData, bool randomMatch3Level) = 0;
    virtual void SetBlueprintImage(std::shared_ptr<Platform::UI::UiSprite> sprite) = 0;
    virtual void BindGameplayCamera(Platform::Camera* camera) = 0;
    virtual void OpenSceneUiController() = 0;
    virtual void OpenDarkBg(std::int32_t index) = 0;
    virtual void CloseDarkBg(std::int32_t index) = 0;
    virtual void OpenAlertBox(std::int32_t index) = 0;
    virtual void SuppressSceneUiIconReplay() = 0;

    // Rewards, the coins-low notice and purchase failures, as the playing stage reports them.
    // Empty by default so stand-in hubs need not answer.
    virtual void AdRewardReceived(std::int32_t sessionId) { (void)sessionId; }
    virtual void ClearActiveAdReceiver() {}
    virtual void ShowVideoAdUnavailable(const std::string& message) { (void)message; }
    virtual void ShowInsufficientCoins() {}
    // The message box of a failed purchase; a blank message shows the game data's own text.
    virtual void ShowPurchaseFailed(const std::string& message) { (void)message; }

    // The playing stage's calls into the home screen; stand-in hubs need not answer (the coin
    // animation then ends at once).
    virtual void CloseSceneUiController() {}
    virtual void StartRandomLevelTutorial() {}
    virtual void RefreshConnectivityGatedButtons() {}
    // Whether the entered stage is a challenge stage, for the icon layer's event button.
    virtual void SetIfItsAChallengeLevel(bool isChallenge) { (void)isChallenge; }
    virtual void ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::function<void()> onDone) {
        (void)coinsWon;
        (void)couponsWon;
        if (onDone) onDone();
    }
    virtual void CloseCoinsAnimator() {}
    virtual void OpenRateUsMenu() {}
    virtual void HomeLevelCompleted(const std::string& option, const std::string& stageTitle) {
        (void)option;
        (void)stageTitle;
    }
    virtual void OpenLevelSelection(const std::string& menuOption) { (void)menuOption; }
    // The own-profile window, when the hub has one: its save result and its refresh (with the
    // leaderboard's, when that is shown).
    virtual bool HasMyProfileMenu() const { return false; }
    virtual void MyProfileSaveFailed(const std::string& message) { (void)message; }
    virtual void MyProfileSaveSucceeded(Profile::PlayerProfileV3* profile) { (void)profile; }

    static void Install(HomeUiHub* hub) { Slot() = hub; }
    static HomeUiHub* Installed() { return Slot(); }

private:
    static HomeUiHub*& Slot() {
        static HomeUiHub* hub = nullptr;
        return hub;
    }
};

}  // namespace Quillmoor::HomeDesign
