#pragma once
// The home screen's windows as the hub fetches them and listens to them (the icon layer and the
// event pop-up are in icons/; the leaderboard, profile and settings windows have files of their
// own): the social and rate-us windows, the daily reward and the optional chat hub. Each carries
// the events and operations the hub uses; the window's content comes with its own feature.

#include <cstdint>
#include <string>
#include <vector>

#include "economy/ad_receiver_window.h"
#include "home_design/challenge_module.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_ui/standin_chat_application_service.h"
#include "home_ui/icons/event_button.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/windows/leaderboard_menu.h"
#include "home_ui/windows/profile_menus.h"
#include "home_ui/windows/setting_menu.h"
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
