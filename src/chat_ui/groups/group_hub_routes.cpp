/*
 * Teaches the chat hub to find and open its group windows: each route pairs a lookup among the
 * hub's modals with an opener that takes the route's argument. GroupHubRoute makes both halves for
 * one window type, and RegisterGroupHubRoutes stores them with the ChatHubChild value as the
 * index.
 */
#include "chat_ui/groups/group_hub_routes.h"

#include "chat_ui/groups/group_create_window.h"
#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/groups/group_list_window.h"
#include "chat_ui/windows/chat_hub_window.h"

namespace Quillmoor::Chat::Presentation {

namespace {

template <typename T, typename Open>
ChatHubWindow::ChildRoute GroupHubRoute(Open open) {
    return ChatHubWindow::ChildRoute{[](ChatHubWindow& hub) -> Core::Modules::GUI::Window* {
                                         T* found = nullptr;
                                         return hub.TryGetModal(found) ? found : nullptr;
                                     },
                                     [open](Core::Modules::GUI::Window& window, const std::string& argument, int) {
                                         // The hub hands over a plain Window, so the type is
                                         // checked again; a window of another type is left
                                         // unopened without an error.
                                         if (auto* typed = dynamic_cast<T*>(&window)) open(*typed, argument);
                                     }};
}

}  // namespace

void RegisterGroupHubRoutes(ChatHubWindow& hub) {
    auto& routes = hub.childRoutes;
    routes[static_cast<std::size_t>(ChatHubChild::GroupList)] =
        GroupHubRoute<GroupListWindow>([](GroupListWindow& w, const std::string&) { w.OpenList(); });
    routes[static_cast<std::size_t>(ChatHubChild::CreateGroup)] =
        GroupHubRoute<GroupCreateWindow>([](GroupCreateWindow& w, const std::string&) { w.OpenCreate(); });
    // Of the three routes, only this one uses the argument, as the group id.
    routes[static_cast<std::size_t>(ChatHubChild::GroupDetails)] = GroupHubRoute<GroupDetailsWindow>(
        [](GroupDetailsWindow& w, const std::string& groupId) { w.OpenForGroup(groupId); });
}

}  // namespace Quillmoor::Chat::Presentation
