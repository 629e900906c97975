#pragma once
// The home screen's windows as the hub fetches them and listens to them: the icon layer, the
// gameplay background, the coins animation, the social, rate-us and event windows, the daily
// reward and the optional chat hub (the leaderboard, profile and settings windows have files of
// their own). Each carries the events and operations the hub uses; the window's content comes
// with its own feature.

#include <cstdint>
#include <string>
#include <vector>

#include "economy/ad_receiver_window.h"
#include "home_design/challenge_module.h"
#include "home_design/ui/home_ui_neighbours.h"
#include "home_ui/chat_application_service.h"
#include "home_ui/windows/leaderboard_menu.h"
#include "home_ui/windows/profile_menus.h"
#include "home_ui/windows/setting_menu.h"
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

// Opens the Instagram page of the icon layer's social button.
class TempInstagramLoader : public Platform::Component {
public:
    std::string link;
    int openCount = 0;
    void SetLink(std::string address) { link = std::move(address); }
    virtual void OpenInstagram() { ++openCount; }
};

// The home icon layer.
class SceneUiController : public Economy::AdReceiverWindow {
public:
    Platform::Event<> GemBtnPressed, LevelsBtnPressed, ShopBtnPressed, ShopOfferBtnPressed, Mach3BtnPressed,
        SettingBtnPressed, DailyRewardBtnPressed, SocialBtnPressed, EventSwitchBtnClicked,
        LeaderBoardBtnPressed, OnlineMultiplayerBtnPressed, ProfileBtnPressed, ChatBtnPressed,
        InstaActionDone, InstaFailedToOpenApp, EventTimeFinished;
    Platform::Event<const std::string&> NoInternetConnection;
    Platform::Event<std::int32_t> VideoAdSuccessful;

    Platform::Ref<TempInstagramLoader> instagramLoader;

    void BindChatService(IChatApplicationService* service) { _chat = service; }
    IChatApplicationService* chatService() const { return _chat; }
    virtual void SetProfile(Profile::PlayerProfileV3* profile, const Profile::GameData* gameData) {
        (void)profile;
        (void)gameData;
    }
    virtual void UpdateData(Economy::EnergyModule* energy, bool challengeAvailable, bool randomMatch3Level) {
        (void)energy;
        _challengeAvailable = challengeAvailable;
        (void)randomMatch3Level;
    }
    virtual void SetChallengeInfo(const ChallengeEventData* event) { _challenge = event; }
    virtual void ActivateShopOfferButton(bool active) { (void)active; }
    // The online-mode icon, and the layer closed with its header while a board plays.
    virtual void SetOnlineMultiplayerButtonVisible(bool visible) { _onlineButtonVisible = visible; }
    virtual void RefreshOnlineMultiplayerButton() {}
    virtual void CloseForMatch3Gameplay() { Close(); }
    bool onlineMultiplayerButtonVisible() const { return _onlineButtonVisible; }
    // Opens the layer for the player's last won level and Instagram state.
    virtual void Open(std::int32_t lastMatch3LevelWon, std::int32_t instagramDone) {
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
    bool _onlineButtonVisible = true;
    bool _challengeAvailable = false;
    const ChallengeEventData* _challenge = nullptr;
    std::int32_t _lastLevelWon = 0, _instagram = 0;
};

// The layer behind every match-3 board.
class GameUiBackground : public Window {
public:
    virtual void SetGameplayCamera(Platform::Camera* camera) { _camera = camera; }
    Platform::Camera* gameplayCamera() const { return _camera; }

private:
    Platform::Camera* _camera = nullptr;
};

class CoinsAnimator : public Window {};

class SocialMenu : public Window {
public:
    Platform::Event<const std::string&> NoInternetConnection;
    Platform::Event<const SocialActionData&> ActionStarted, ActionDone, FailedToOpenApp;

    virtual void Init(const std::vector<SocialActionData>& actions, Profile::PlayerProfileV3* profile) {
        _actions = actions;
        (void)profile;
    }
    using Window::Init;
    const std::vector<SocialActionData>& actions() const { return _actions; }

private:
    std::vector<SocialActionData> _actions;
};

class RateUsMenu : public Window {
public:
    Platform::Event<> RateDone;
    Platform::Event<const SocialActionData&> FailedToOpenApp;
};

// The challenge-event pop-up.
class EventPopUp : public Window {
public:
    Platform::Event<> EnterButtonClicked;
    virtual void Open(const Profile::StageData& stage, const ChallengeEventData& event, ChallengeState status,
                      Profile::PlayerProfileV3* profile) {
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

class DailyRewardUI : public Window {};

// The chat hub window, absent until the chat screens exist: the hub fetches it when there is one.
// Its close is the widget's Closed event.
class ChatHubWindow : public Window {
public:
    virtual void BindService(IChatApplicationService* service) { _chat = service; }
    virtual void CloseForGameplay() { Close(); }
    virtual void OpenDirectChat(const std::string& userId) { (void)userId; }
    virtual void OpenGroupList() {}
    virtual void OpenCreateGroup() {}
    virtual void OpenGroupDetails(const std::string& groupId) { (void)groupId; }
    virtual void OpenGroupChat(const std::string& groupId) { (void)groupId; }
    virtual void OpenFriendsList() {}
    IChatApplicationService* chatService() const { return _chat; }

private:
    IChatApplicationService* _chat = nullptr;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
