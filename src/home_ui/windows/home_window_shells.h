/*
 * Declares window classes that report user actions as events and keep the few values handed to
 * them. The hub subscribes to the events and calls the virtual operations; several of these ignore
 * arguments or have empty bodies here, which leaves the real work to overriding classes. Chat
 * services, challenge data and the gameplay camera are held as plain pointers that start null and
 * are not owned by the windows. The Open overloads with arguments store what they keep first and
 * then run Window::Open.
 */
#pragma once
// The home screen's windows as the hub fetches them and listens to them: the icon layer, the
// settings, the gameplay background, the coins animation, the social, rate-us and event windows,
// the daily reward and the optional leaderboard and profile windows. Each carries the events and
// operations the hub uses; the window's content comes with its own feature.

#include <cstdint>
#include <string>
#include <vector>

#include "economy/ad_receiver_window.h"
#include "home_design/challenge_module.h"
#include "home_design/ui/home_ui_neighbours.h"
#include "home_ui/chat_application_service.h"
#include "home_ui/daily_reward/daily_reward_ui.h"
#include "home_ui/social/rate_us_menu.h"
#include "home_ui/social/social_menu.h"
#include "home_ui/social/temp_instagram_loader.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

namespace Quillmoor::Platform {
class Camera;
}
namespace Quillmoor::Economy {
class EnergyModule;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::Window;

// The home icon layer.
class SceneUiController : public Economy::AdReceiverWindow {
public:
    // These events carry no data, so a subscriber learns only that something happened and must
    // read any details elsewhere.
    Platform::Event<> GemBtnPressed, LevelsBtnPressed, ShopBtnPressed, ShopOfferBtnPressed, Mach3BtnPressed,
        SettingBtnPressed, DailyRewardBtnPressed, SocialBtnPressed, EventSwitchBtnClicked,
        LeaderBoardBtnPressed, OnlineMultiplayerBtnPressed, ProfileBtnPressed, ChatBtnPressed,
        InstaActionDone, InstaFailedToOpenApp, EventTimeFinished;
    Platform::Event<const std::string&> NoInternetConnection;
    Platform::Event<std::int32_t> VideoAdSuccessful;

    Platform::Ref<TempInstagramLoader> instagramLoader;

    // Stores the pointer without taking ownership: the service must outlive its use here, and
    // chatService() gives null until this has been called.
    void BindChatService(IChatApplicationService* service) { _chat = service; }
    IChatApplicationService* chatService() const { return _chat; }
    virtual void SetProfile(Profile::PlayerProfileV3* profile, const Profile::GameData* gameData) {
        (void)profile;
        (void)gameData;
    }
    // Keeps just the challenge flag. The field is private, so an override has to call this version
    // too, or challengeAvailable() goes on returning the old value.
    virtual void UpdateData(Economy::EnergyModule* energy, bool challengeAvailable, bool randomMatch3Level) {
        (void)energy;
        _challengeAvailable = challengeAvailable;
        (void)randomMatch3Level;
    }
    // The event data is not copied. The caller keeps it alive for as long as challengeInfo() may
    // be read.
    virtual void SetChallengeInfo(const ChallengeEventData* event) { _challenge = event; }
    virtual void ActivateShopOfferButton(bool active) { (void)active; }
    // Opens the layer for the player's last won level and Instagram state.
    virtual void Open(std::int32_t lastMatch3LevelWon, std::int32_t instagramDone) {
        // Both values are stored before Window::Open, so code that runs during opening already
        // reads the new ones.
        _lastLevelWon = lastMatch3LevelWon;
        _instagram = instagramDone;
        Window::Open();
    }
    using Window::Open;
    void RewardConfirmed() override {}

    bool challengeAvailable() const { return _challengeAvailable; }
    const ChallengeEventData* challengeInfo() const { return _challenge; }
    std::int32_t lastLevelWon() const { return _lastLevelWon; }
    std::int32_t instagramDone() const { return _instagram; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        AdReceiverWindow::RemapRefs(r);
        r.Remap(instagramLoader);
    }

private:
    IChatApplicationService* _chat = nullptr;
    bool _challengeAvailable = false;
    const ChallengeEventData* _challenge = nullptr;
    std::int32_t _lastLevelWon = 0, _instagram = 0;
};

class SettingMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
    Platform::Event<const std::string&> ErrorGetPrize;
    Platform::Event<const std::vector<ProductEarning>&> GetPrizeEarnings;
    Platform::Event<bool, bool> SoundSettingsChanged;

    // Records the two switches without raising SoundSettingsChanged, so loading saved settings
    // does not look like a change by the player.
    virtual void Init(bool music, bool sfx) {
        _music = music;
        _sfx = sfx;
    }
    using Window::Init;
    bool music() const { return _music; }
    bool sfx() const { return _sfx; }

private:
    // Both switches read as on until Init supplies the real values.
    bool _music = true, _sfx = true;
};

// The layer behind every match-3 board.
class GameUiBackground : public Window {
public:
    // The camera is borrowed, and null stands for no camera set.
    virtual void SetGameplayCamera(Platform::Camera* camera) { _camera = camera; }
    Platform::Camera* gameplayCamera() const { return _camera; }

private:
    Platform::Camera* _camera = nullptr;
};

class CoinsAnimator : public Window {};

// The challenge-event pop-up.
class EventPopUp : public Window {
public:
    Platform::Event<> EnterButtonClicked;
    virtual void Open(const Profile::StageData& stage, const ChallengeEventData& event, ChallengeState status,
                      Profile::PlayerProfileV3* profile) {
        // The title is copied, so it stays valid after the stage data is gone. A stage without a
        // title gives an empty string and never an unset value.
        _stageTitle = stage.Title.value_or("");
        (void)event;
        (void)status;
        (void)profile;
        Window::Open();
    }
    using Window::Open;
    const std::string& stageTitle() const { return _stageTitle; }

private:
    std::string _stageTitle;
};

class LeaderBoardMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
    Platform::Event<const std::string&> RowClicked;
    // Does nothing at this level, so calling it on a menu without an override has no effect.
    virtual void RefreshLeaderboard() {}
};

class MyProfileMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
};

class PublicProfileMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
    // Same arrangement as in the icon layer: a borrowed pointer that is null until bound.
    void BindChatService(IChatApplicationService* service) { _chat = service; }
    IChatApplicationService* chatService() const { return _chat; }

private:
    IChatApplicationService* _chat = nullptr;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
