/*
 * Opens, closes and lays out chat windows, written once over two window bases and instantiated for
 * both at the end. Init and Open both run EnsureVisibleLayout, which sets up the overlay canvas,
 * styles the panel and picks a layout for it. Open then raises the window and reports chat as in
 * the foreground; Close reports the opposite and suppresses the overlay. The remaining helpers
 * turn a missing service or a lack of coins into something the player sees. Service and state view
 * are both optional and checked before use.
 */
#include "chat_ui/windows/chat_window_base.h"

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_standard.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "economy/chat_ui_strings.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "home_ui/game_ui_manager.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::Chat::Presentation {

namespace {
namespace UI = Platform::UI;
}  // namespace

// Asks the scene object, not the template argument. The name here means this namespace's
// ChatHubWindow, not the home screen's shell class of the same name.
template <class WindowBase>
bool BasicChatWindow<WindowBase>::IsHubObject() {
    return this->sceneObject().template GetComponent<ChatHubWindow>() != nullptr;
}

template <class WindowBase>
void BasicChatWindow<WindowBase>::Init() {
    WindowBase::Init();
    EnsureVisibleLayout();
}

template <class WindowBase>
void BasicChatWindow<WindowBase>::Open() {
    // Repeated on every Open, so a sorting order set after Init, or a panel added since, still
    // takes effect.
    EnsureVisibleLayout();
    this->sceneObject().SetAsLastSibling();
    // Each Open needs its matching Close, because the service counts: with two windows open the
    // count is 2, and closing one leaves chat in the foreground.
    if (_chatService) _chatService->SetChatForeground(true);
    if (!IsHubObject()) ChatUiLayoutUtility::SetModalBackdropRaycast(&this->sceneObject(), true);
    WindowBase::Open();
}

template <class WindowBase>
void BasicChatWindow<WindowBase>::Close() {
    // Reported also for a window that was not open: the service never counts below zero.
    if (_chatService) _chatService->SetChatForeground(false);
    if (!IsHubObject()) ChatUiLayoutUtility::SetModalBackdropRaycast(&this->sceneObject(), false);
    WindowBase::Close();
    // Runs after the base has closed. The next Open configures the same canvas and raycaster again
    // through EnsureVisibleLayout.
    SuppressOverlayInput();
}

template <class WindowBase>
void BasicChatWindow<WindowBase>::SuppressOverlayInput() {
    Platform::SceneObject& self = this->sceneObject();
    ChatUiLayoutUtility::SuppressOverlayWindow(self.GetComponent<UI::Canvas>(), self.GetComponent<UI::GraphicRaycaster>());
}

template <class WindowBase>
void BasicChatWindow<WindowBase>::EnsureVisibleLayout() {
    Platform::SceneObject& self = this->sceneObject();
    UI::RectTransform* rect = self.GetComponent<UI::RectTransform>();
    if (!rect) return;
    ChatUiLayoutUtility::ConfigureOverlayWindow(rect, self.GetComponent<UI::Canvas>(),
                                               self.GetComponent<UI::GraphicRaycaster>(), _sortingOrder);
    // The lock protects only the panel's layout, the state overlays and the input-blocking step.
    // Canvas setup, panel chrome and the last three calls run either way.
    const bool locked = ChatUiInspectorLayout::ShouldLockLayout(&self);
    Platform::SceneObject* panel = LayoutWords::DirectChild(&self, "Panel");
    if (panel) ChatUiStandard::ApplyPanelChrome(&self);
    if (!locked) {
        if (panel) {
            // The hub is tested first, so it never gets a child's layout. Among the children, a
            // panel with a chat input gets the chat screen layout and the others the list layout.
            if (IsHubObject())
                ChatUiLayoutUtility::ApplyHubLayout(&self);
            else if (ChatUiLayoutUtility::HasChatInput(panel))
                ChatUiLayoutUtility::ApplyChatScreenLayout(panel);
            else
                ChatUiLayoutUtility::ApplyListScreenLayout(panel);
        }
        NormalizeStateOverlays();
        ChatUiLayoutUtility::EnsureWindowBlocksInput(&self);
    }
    ChatUiLayoutUtility::DisableScreenStateInputBlockers(panel);
    ChatUiLayoutUtility::EnsureModalLayerOrder(&self);
    ChatUiLayoutUtility::EnsureOverlayInputEnabled(&self);
}

// Finds the overlays by name under the view, hidden ones included, instead of through its refs.
// InputBlocker is deliberately not in the list: it has to keep taking touches while loading.
template <class WindowBase>
void BasicChatWindow<WindowBase>::NormalizeStateOverlays() {
    ChatScreenStateView* view = _screenState.Get();
    if (!view) return;
    for (std::string_view name : {"Loading", "Empty", "Error", "Content"}) {
        Platform::SceneObject* child = LayoutWords::DirectChild(&view->sceneObject(), name);
        if (UI::RectTransform* childRect = LayoutWords::RectOf(child)) {
            LayoutWords::Stretch(*childRect);
            ChatUiLayoutUtility::DisableRaycastOnImage(child);
        }
    }
}

template <class WindowBase>
void BasicChatWindow<WindowBase>::SetScreenState(ChatUiState state, std::string_view message) {
    if (ChatScreenStateView* view = _screenState.Get()) view->SetState(state, message);
}

// A bound service that reports itself unavailable is treated like no service at all. Callers
// should stop on false, as the error is already on screen.
template <class WindowBase>
bool BasicChatWindow<WindowBase>::EnsureServiceAvailable() {
    if (_chatService && _chatService->IsAvailable()) return true;
    SetScreenState(ChatUiState::Error, Application::ChatUiStrings::NotConnected());
    return false;
}

// The home screen is searched for on each call. Returning after its toast keeps the window's own
// text from showing as well; with neither present, nothing is shown.
template <class WindowBase>
void BasicChatWindow<WindowBase>::ShowInsufficientCoinsFeedback() {
    if (auto* home = Platform::SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::GameUiManager>()) {
        home->ShowInsufficientCoins();
        return;
    }
    if (UI::TextLabel* own = _insufficientCoinsTarget.Get()) Economy::InsufficientCoinsFeedback::Show(own, false);
}

// The method bodies exist only in this source file and the header declares both instantiations
// extern, so a third window base would need its own line here and there to link.
template class BasicChatWindow<Core::Modules::GUI::Window>;
template class BasicChatWindow<HomeDesign::Ui_Menus::ChatHubWindow>;

}  // namespace Quillmoor::Chat::Presentation
