#pragma once
// ChatRouter: the hub's chat side: the optional chat hub window and its openers, bound to the
// chat service, made by ServiceFactory when the hub is made. The router owns the service and
// disposes it when the hub leaves.

#include <functional>
#include <memory>
#include <string>

#include "home_ui/standin_chat_application_service.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/hub_router.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class ChatRouter : public HubRouter {
public:
    // Makes the hub's chat service; boot fills it (the chat sits above the home folders). Empty,
    // or answering nothing: the never-available service.
    using ServiceFactoryFn = std::function<std::unique_ptr<IChatApplicationService>()>;
    static ServiceFactoryFn& ServiceFactory();

    explicit ChatRouter(GameUiManager& hub);
    void Wire() override;
    void Unwire() override;

    // Fetched by Wire when the scene has one.
    Platform::Ref<Ui_Menus::ChatHubWindow> ChatHubWindow;

    IChatApplicationService& chatService() const { return *_chatService; }
    // Replaces the chat service (tests); the router owns and disposes it.
    void UseChatService(std::unique_ptr<IChatApplicationService> service);

    void OpenChatHub();
    void OpenDirectChat(const std::string& userId);
    void OpenGroupList();
    void OpenCreateGroup();
    void OpenGroupDetails(const std::string& groupId);
    void OpenGroupChat(const std::string& groupId);
    void OpenFriendsList();

    // ---- handlers ----
    void SceneUiController_ChatBtnPressed();
    void ChatHubWindow_Closed();

private:
    std::unique_ptr<IChatApplicationService> _chatService;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus

