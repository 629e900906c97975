#include "chat_ui/direct/direct_chat_window.h"

#include <utility>

#include "online/names/online_match3_rtl_label.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::ChatUi {

namespace {

Platform::UI::RectTransform& DirectChatRect(Platform::SceneObject& o, Platform::Vector2 size, Platform::Vector2 position = {}) {
    auto& rt = Platform::UI::EnsureRectTransform(o);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

}  // namespace

// ---- the window ----

DirectChatWindow& DirectChatWindow::Build(Platform::SceneObject& parent) {
    auto& root = parent.CreateChild("DirectChatWindow");
    DirectChatRect(root, {720, 1280}).Stretch();
    auto& window = root.AddComponent<DirectChatWindow>();
    auto& header = root.CreateChild("Username");
    DirectChatRect(header, {600, 80}, {0, 580});
    auto& name = header.AddComponent<Platform::UI::TextLabel>();
    name.SetFontSize(30);
    name.raycastTarget = false;
    window.usernameText = &name;
    auto& list = root.CreateChild("MessageList");
    auto& listRect = DirectChatRect(list, {720, 1000});
    listRect.Stretch();
    listRect.SetOffsetMin({0, 160});
    listRect.SetOffsetMax({0, -120});
    window.messageList = &ChatMessageListView::Build(list);
    window.chatInput = &ChatInputView::Build(root);
    root.SetActive(false);
    return window;
}

void DirectChatWindow::OpenForUser(std::string userId) {
    targetUserId = std::move(userId);
    invitation.reset();
    launchingInvite = false;
    Open();
}

std::optional<std::string> DirectChatWindow::PeerName() const {
    auto* label = usernameText.Get();
    if (!label) return std::nullopt;
    // The right-to-left twin keeps the text as it was given, before digits and shaping.
    if (auto* rtl = label->GetComponent<Online::OnlineMatch3RtlLabel>(); rtl && !rtl->LastOriginalText().empty())
        return rtl->LastOriginalText();
    return label->text();
}

void DirectChatWindow::OnOpened() {
    Window::OnOpened();
    EnsureInviteControls();
    const int generation = ++invitePollGeneration;
    _pollRun = PollInvitationsAsync(generation);
}

void DirectChatWindow::OnDisable() {
    ++invitePollGeneration;
    Window::OnDisable();
}

void DirectChatWindow::RemapRefs(const Platform::RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(chatInput);
    r.Remap(messageList);
    r.Remap(usernameText);
    r.Remap(inviteButton);
    r.Remap(declineInviteButton);
    r.Remap(inviteLabel);
}

}  // namespace Quillmoor::ChatUi
