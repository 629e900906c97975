/*
 * Runs the create-group form. Open sets the captions and shows the content state, and a click on
 * the create button starts a coroutine that validates the name, calls the chat service and shows
 * the outcome. Success closes the window, while a refusal or an exception leaves it open in the
 * Error state. The window can disappear during the service call, so the coroutine works through a
 * Ref.
 */
#include "chat_ui/groups/group_create_window.h"

#include <exception>
#include <string>

#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Chat::Presentation {

namespace {
namespace UI = Platform::UI;
using Application::ChatUiStrings;

// A missing field and one holding just blanks both give an empty string. For two spaces, "My
// group" and a newline, first is 2 and the last kept index is 9, so 9 - 2 + 1 = 8 characters
// remain.
std::string GroupCreateTrimmed(const UI::InputField* field) {
    if (!field) return {};
    const std::string& text = field->text();
    const char* blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// The coroutine body: checks after the wait that the window still exists.
struct GroupCreateFlow {
    static Platform::Task<void> Create(Platform::Ref<GroupCreateWindow> self) {
        GroupCreateWindow* window = self.Get();
        if (!window || !window->EnsureServiceAvailable()) co_return;
        const std::string name = GroupCreateTrimmed(window->nameInput.Get());
        const std::string description = GroupCreateTrimmed(window->descriptionInput.Get());
        // Checked before Loading is shown and before the service is called. An empty description
        // is let through.
        if (name.empty()) {
            window->SetScreenState(ChatUiState::Error, ChatUiStrings::EmptyGroupName());
            co_return;
        }
        window->SetScreenState(ChatUiState::Loading);
        bool failed = false;
        try {
            Domain::ChatServiceResult result = co_await window->ChatService()->CreateGroupAsync(name, description);
            // The pointer from before the wait may be stale by now, so it is fetched again before
            // any use.
            window = self.Get();
            if (!window) co_return;
            if (result.Success) {
                window->ChatWindowBase::Close();
            } else if (result.InsufficientCoins) {
                // Leaves Loading before the coin feedback is shown. Error is set last, so the
                // window ends on the message; the price of 500 coins is fixed text there, not
                // taken from the result.
                window->SetScreenState(ChatUiState::Content);
                window->ShowInsufficientCoinsFeedback();
                window->SetScreenState(ChatUiState::Error,
                                       ChatUiStrings::InsufficientCoins() + " (هزینه ساخت گروه: ۵۰۰ سکه)");
            } else {
                window->SetScreenState(ChatUiState::Error, result.ErrorMessage);
            }
        } catch (...) {
            // Covers a throw from the call itself as well as from the awaited result. The message
            // is set below, after the window has been looked up again.
            failed = true;
        }
        window = self.Get();
        if (failed && window) window->SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
    }
};

void GroupCreateWindow::RemapRefs(const Platform::RefRemapper& r) {
    ChatWindowBase::RemapRefs(r);
    r.Remap(backButton);
    r.Remap(createButton);
    r.Remap(nameInput);
    r.Remap(descriptionInput);
    r.Remap(titleText);
    r.Remap(nameLabel);
    r.Remap(descriptionLabel);
    r.Remap(createLabel);
}

void GroupCreateWindow::Open() {
    ChatWindowBase::Open();
    ChatUiTheme::SetRtlText(titleText.Get(), ChatUiStrings::CreateGroup());
    ChatUiTheme::SetRtlText(createLabel.Get(), ChatUiStrings::CreateGroup());
    ChatUiTheme::SetRtlText(nameLabel.Get(), ChatUiStrings::GroupName());
    ChatUiTheme::SetRtlText(descriptionLabel.Get(), ChatUiStrings::GroupDescription());
    if (UI::Button* create = createButton.Get())
        if (auto* image = create->sceneObject().GetComponent<UI::Image>()) image->SetColor({1, 1, 1, 1});
    // Also clears an Error or Loading state left from an earlier opening.
    SetScreenState(ChatUiState::Content);
}

// The task is kept in a member, so it is not a temporary that ends with the click handler.
void GroupCreateWindow::OnCreateClicked() { _lastCreate = GroupCreateFlow::Create(Platform::Ref<GroupCreateWindow>(this)); }

void GroupCreateWindow::OnEnable() {
    ChatWindowBase::OnEnable();
    Platform::Ref<GroupCreateWindow> self(this);
    if (UI::Button* back = backButton.Get())
        _backClick = back->onClick.Subscribe([self] {
            if (GroupCreateWindow* w = self.Get()) w->ChatWindowBase::Close();
        });
    if (UI::Button* create = createButton.Get())
        _createClick = create->onClick.Subscribe([self] {
            if (GroupCreateWindow* w = self.Get()) w->OnCreateClicked();
        });
}

// Undoes OnEnable in reverse: the buttons are disconnected before the base class is disabled.
void GroupCreateWindow::OnDisable() {
    _backClick.Disconnect();
    _createClick.Disconnect();
    ChatWindowBase::OnDisable();
}

}  // namespace Quillmoor::Chat::Presentation
