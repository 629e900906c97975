#pragma once
// ChatWindowBase: what every chat window shares: the bound chat service and navigator, its own
// full-screen overlay canvas with its own drawing order (the hub 120, child windows 130), the
// run-time layout of its panel unless the layout lock holds, the screen-state overlays, the
// availability check that every load runs first, the coins-low feedback and the foreground
// reports (every Open tells the service true, every Close false; the service counts them).
//
// The chat hub is also the home screen's shell window (a Window of its own), so the shared part
// is written once over either base class: ChatWindowBase over Window for the child windows, and
// BasicChatWindow<Ui_Menus::ChatHubWindow> for the hub. IChatWindow is the face the hub finds
// its children by.

#include <string_view>

#include "chat/application/i_chat_application_service.h"
#include "chat_ui/windows/chat_navigator.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "core/ui/window.h"
#include "home_ui/windows/standin_home_windows.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Chat::Presentation {

class IChatWindow {
public:
    virtual ~IChatWindow() = default;
    virtual Core::Modules::GUI::Window& AsWindow() = 0;
    virtual void BindService(Application::IChatApplicationService* service) = 0;
    virtual void BindNavigator(IChatNavigator* navigator) = 0;
    virtual void SetSortingOrder(int order) = 0;
    virtual int SortingOrder() const = 0;
    virtual void EnsureVisibleLayout() = 0;
    virtual void SuppressOverlayInput() = 0;
};

template <class WindowBase>
class BasicChatWindow : public WindowBase, public IChatWindow {
public:
    static constexpr int HubSortingOrder = 120;
    static constexpr int ChildSortingOrder = 130;

    Application::IChatApplicationService* ChatService() const { return _chatService; }
    IChatNavigator* Navigator() const { return _navigator; }

    Platform::Ref<ChatScreenStateView> _screenState;
    Platform::Ref<Platform::UI::TextLabel> _insufficientCoinsTarget;

    Core::Modules::GUI::Window& AsWindow() override { return *this; }
    void Init() override;
    void Open() override;
    void Close() override;
    using WindowBase::Close;
    void BindService(Application::IChatApplicationService* service) override { _chatService = service; }
    void BindNavigator(IChatNavigator* navigator) override { _navigator = navigator; }
    void SetSortingOrder(int order) override { _sortingOrder = order; }
    int SortingOrder() const override { return _sortingOrder; }
    void EnsureVisibleLayout() override;
    void SuppressOverlayInput() override;

    void RemapRefs(const Platform::RefRemapper& r) override {
        WindowBase::RemapRefs(r);
        r.Remap(_screenState);
        r.Remap(_insufficientCoinsTarget);
    }

protected:
    void SetScreenState(ChatUiState state, std::string_view message = {});
    // False (and the not-connected error on screen) without an available service.
    bool EnsureServiceAvailable();
    // The home screen's toast when there is a home screen, else the window's own text.
    void ShowInsufficientCoinsFeedback();

    int _sortingOrder = HubSortingOrder;

private:
    bool IsHubObject();
    void NormalizeStateOverlays();

    Application::IChatApplicationService* _chatService = nullptr;
    IChatNavigator* _navigator = nullptr;
};

using ChatWindowBase = BasicChatWindow<Core::Modules::GUI::Window>;
using ChatHubWindowBase = BasicChatWindow<HomeDesign::Ui_Menus::ChatHubWindow>;

extern template class BasicChatWindow<Core::Modules::GUI::Window>;
extern template class BasicChatWindow<HomeDesign::Ui_Menus::ChatHubWindow>;

}  // namespace Quillmoor::Chat::Presentation
