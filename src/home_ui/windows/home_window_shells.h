#pragma once
// The home screen's windows as the hub fetches them and listens to them (the icon layer and the
// event pop-up are in icons/): the settings, the gameplay background, the coins animation, the
// social and rate-us windows, the daily reward and the optional leaderboard and profile windows. Each carries the events and
// operations the hub uses; the window's content comes with its own feature.

#include <cstdint>
#include <string>
#include <vector>

#include "economy/ad_receiver_window.h"
#include "home_design/challenge_module.h"
#include "home_design/ui/home_ui_neighbours.h"
#include "home_ui/chat_application_service.h"
#include "home_ui/icons/event_button.h"
#include "home_ui/icons/scene_ui_controller.h"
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

class SettingMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
    Platform::Event<const std::string&> ErrorGetPrize;
    Platform::Event<const std::vector<ProductEarning>&> GetPrizeEarnings;
    Platform::Event<bool, bool> SoundSettingsChanged;

    virtual void Init(bool music, bool sfx) {
        _music = music;
        _sfx = sfx;
    }
    using Window::Init;
    bool music() const { return _music; }
    bool sfx() const { return _sfx; }

private:
    bool _music = true, _sfx = true;
};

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

class DailyRewardUI : public Window {};

class LeaderBoardMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
    Platform::Event<const std::string&> RowClicked;
    virtual void RefreshLeaderboard() {}
};

class MyProfileMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
};

class PublicProfileMenu : public Window {
public:
    Platform::Event<> CloseBtnClicked;
    void BindChatService(IChatApplicationService* service) { _chat = service; }
    IChatApplicationService* chatService() const { return _chat; }

private:
    IChatApplicationService* _chat = nullptr;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
