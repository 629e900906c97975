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
#include "home_design/ui/home_ui_neighbours.h"
#include "home_design/ui/home_windows.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

namespace Quillmoor::Platform {
class Camera;
}
namespace Quillmoor::Platform::UI {
class UiSprite;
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

    static void Install(HomeUiHub* hub) { Slot() = hub; }
    static HomeUiHub* Installed() { return Slot(); }

private:
    static HomeUiHub*& Slot() {
        static HomeUiHub* hub = nullptr;
        return hub;
    }
};

}  // namespace Quillmoor::HomeDesign
