#include "main/chat_ui_wiring.h"

#include "chat_ui/conversation/group_chat_window.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/groups/group_create_window.h"
#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/groups/group_list_window.h"
#include "chat_ui/friends/friends_list_window.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "home_ui/extra_modal_windows.h"
#include "home_ui/icons/icon_buttons.h"
#include "online/presentation/online_visual_board_background.h"

namespace Quillmoor::Main {

void InstallChatUiTheme() {
    using Chat::Presentation::ChatUiTheme;
    HomeDesign::Ui_Menus::ChatBadgeTheme::CountBadgeSlot() = [](Platform::UI::Image& image) {
        ChatUiTheme::ApplyCountBadge(&image);
    };
    HomeDesign::Ui_Menus::ChatBadgeTheme::PresenceDotSpriteSlot() = [] { return ChatUiTheme::GetPresenceDotSprite(); };
    Online::OnlineBackgroundStatusStyle::Apply() = [](Platform::UI::TextLabel& label) {
        ChatUiTheme::ApplyBodyFont(&label);
        ChatUiTheme::StyleBodyLabel(&label);
    };
    InstallChatHubWindow();
}

void InstallChatHubWindow() {
    auto& extras = HomeDesign::Ui_Menus::ExtraModalWindows();
    for (const auto& extra : extras)
        if (extra.name == "ChatHubWindow") return;
    extras.push_back({"ChatHubWindow", [](Platform::SceneObject& root) -> Core::Modules::GUI::Window& {
                          auto& hub = Chat::Presentation::ChatHubWindow::Build(root);
                          // The direct chat is the hub's child window.
                          auto& direct = ChatUi::DirectChatWindow::Build(hub.sceneObject());
                          hub.modalWindows.emplace_back(&direct);
                          // The group windows: list, creation, details and the group's chat.
                          namespace Groups = Chat::Presentation;
                          hub.modalWindows.emplace_back(&Groups::GroupListWindow::Build(hub.sceneObject()));
                          hub.modalWindows.emplace_back(&Groups::GroupCreateWindow::Build(hub.sceneObject()));
                          hub.modalWindows.emplace_back(&Groups::GroupDetailsWindow::Build(hub.sceneObject()));
                          hub.modalWindows.emplace_back(&Groups::GroupChatWindow::Build(hub.sceneObject()));
                          auto& friends = Chat::Presentation::FriendsListWindow::Build(hub.sceneObject());
                          hub.modalWindows.emplace_back(&friends);
                          return hub;
                      }});
}

}  // namespace Quillmoor::Main
