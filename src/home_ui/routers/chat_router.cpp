// The hub's chat side: the optional chat hub window, opened on its own or at a direct chat, a
// group or the friends list, and closed back to the home screen.

#include "home_ui/routers/chat_router.h"

#include "home_ui/routers/meta_router.h"
#include "home_ui/routers/online_router.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

// The static inside the function is created on first use, so boot code can fill it whatever the
// order of static initialisation.
ChatRouter::ServiceFactoryFn& ChatRouter::ServiceFactory() {
    static ServiceFactoryFn factory;
    return factory;
}

ChatRouter::ChatRouter(GameUiManager& hub) : HubRouter(hub) {
    if (auto& make = ServiceFactory()) _chatService = make();
    // Covers both an empty factory and one that answered null, so Wire has a service to bind.
    if (!_chatService) _chatService = std::make_unique<UnavailableChatService>();
}

// ---- wiring ----

void ChatRouter::Wire() {
    _hub.SceneUiController->BindChatService(_chatService.get());
    // The optional chat hub, fetched as the other optional windows are.
    Ui_Menus::ChatHubWindow* chat = nullptr;
    // The lookup by type comes first; the loop then accepts the first modal whose class derives
    // from ChatHubWindow. An empty entry casts to null and is passed over, and chat ends null when
    // nothing fits.
    if (!_hub.TryGetModal<Ui_Menus::ChatHubWindow>(chat) || !chat) {
        // The chat screens' hub, added at boot, derives from the shell class.
        for (const auto& modal : _hub.modalWindows)
            if ((chat = dynamic_cast<Ui_Menus::ChatHubWindow*>(modal.Get()))) break;
    }
    if (chat) {
        chat->Init();
        ChatHubWindow = chat;
        _hub._fetchOrder.emplace_back("ChatHubWindow");
        _subscriptions.Add(chat->Closed.Subscribe([this](UiWidget&) { ChatHubWindow_Closed(); }));
    }
    if (auto* other = _hub.PublicProfileMenu.Get()) other->BindChatService(_chatService.get());

    Ui_Menus::SceneUiController& icons = *_hub.SceneUiController;
    Listen(icons.ChatBtnPressed, [this] { SceneUiController_ChatBtnPressed(); });
}

void ChatRouter::Unwire() {
    HubRouter::Unwire();
    // The service is disposed but still held, so the raw pointers given out in Wire keep pointing
    // at a live object.
    if (_chatService) _chatService->Dispose();
}

void ChatRouter::UseChatService(std::unique_ptr<IChatApplicationService> service) {
    if (_chatService) _chatService->Dispose();
    // The assignment destroys the old service, so the windows bound in Wire are given the new
    // pointer straight away. The chat hub takes it in OpenChatHub.
    _chatService = std::move(service);
    if (auto* icons = _hub.SceneUiController.Get()) icons->BindChatService(_chatService.get());
    if (auto* other = _hub.PublicProfileMenu.Get()) other->BindChatService(_chatService.get());
}

// ---- chat hub ----

void ChatRouter::SceneUiController_ChatBtnPressed() {
    OpenChatHub();
}

void ChatRouter::OpenChatHub() {
    auto* chat = ChatHubWindow.Get();
    if (!OnlineRouter::IsOnline() || !chat) return;
    // Bound on each opening, which picks up a service replaced since the last one.
    chat->BindService(_chatService.get());
    chat->Init();
    chat->sceneObject().SetAsLastSibling();
    // Takes touches away from the first backdrop image; an empty list or a vanished image is
    // skipped.
    auto backdropOff = [this] {
        if (!_hub._darkBackground.empty())
            if (auto* image = _hub._darkBackground[0].Get()) image->raycastTarget = false;
    };
    backdropOff();
    chat->Open();
    _hub.RayCastChanged.Raise(true);
    // Paired with the pop in ChatHubWindow_Closed.
    _hub.PushTopMostWindow(*chat);
    _hub.OpenDarkBg(0);
    // The dimming shows, but every touch reaches the chat hub.
    backdropOff();
}

// This and the openers below first bring up the hub, then steer it to the wanted view, since
// OpenChatHub binds the service the view works with.
void ChatRouter::OpenDirectChat(const std::string& userId) {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenDirectChat(userId);
}

void ChatRouter::OpenGroupList() {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenGroupList();
}

void ChatRouter::OpenCreateGroup() {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenCreateGroup();
}

void ChatRouter::OpenGroupDetails(const std::string& groupId) {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenGroupDetails(groupId);
}

void ChatRouter::OpenGroupChat(const std::string& groupId) {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenGroupChat(groupId);
}

void ChatRouter::OpenFriendsList() {
    OpenChatHub();
    if (auto* chat = ChatHubWindow.Get()) chat->OpenFriendsList();
}

void ChatRouter::ChatHubWindow_Closed() {
    // While the online match screen is active, the window stack is left alone. The pop comes
    // before the second test, so an open match-3 game still loses the chat entry and only the
    // return home is skipped.
    if (_hub._onlineMatch3UiActive) return;
    _hub.PopTopMostWindow();
    if (_hub._isMatch3Open) return;
    _hub.Router<MetaRouter>().HomeReturn();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
