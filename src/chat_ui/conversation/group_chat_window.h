#pragma once
// GroupChatWindow: the conversation of a group: its name and member count, its channel joined
// through the chat service, the message list with sender names and the composer. Sends are paid;
// the bubble comes from the service's MessageReceived. It marks nothing read and a long press
// does nothing.
//
// A failed send is joined again and sent again only when the server refused it before charging
// (the channel was not joined); any other failure may already have been paid for, so it is shown
// and never sent a second time. `sessionVersion` rises on every opening and every disable: a
// look-up or join answer of an older one is dropped.

#include <cstdint>
#include <memory>
#include <string>

#include "chat/domain/chat_message_model.h"
#include "chat_ui/direct/chat_input_view.h"
#include "chat_ui/direct/chat_message_list_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class GroupChatWindow : public ChatWindowBase {
public:
    using MessagePtr = std::shared_ptr<Domain::ChatMessageModel>;
    // The economy's code for a send refused because the sender has not joined the channel.
    static constexpr const char* ChannelNotJoinedCode = "CHANNEL_NOT_JOINED";

    // A window with a back button, name and member count labels, a list and a composer under `parent`.
    static GroupChatWindow& Build(Platform::SceneObject& parent);

    Platform::Ref<Platform::UI::Button> backButton;
    Platform::Ref<Platform::UI::TextLabel> groupNameText;
    Platform::Ref<Platform::UI::TextLabel> memberCountText;
    Platform::Ref<ChatMessageListView> messageList;
    Platform::Ref<ChatInputView> chatInput;

    std::string groupId;
    std::string channelId;
    std::uint32_t sessionVersion = 0;

    void OpenForGroup(std::string id);
    void Open() override;
    void OnBackBtnPressed() override { Close(); }

    Platform::Task<void> LoadAsync(std::uint32_t version);
    void ApplyConnectionState();
    Platform::Task<void> OnSendRequested(std::string text);
    const Platform::Task<void>& loadRun() const { return _loadRun; }
    const Platform::Task<void>& sendRun() const { return _sendRun; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static Platform::Task<void> LoadBody(Platform::Ref<GroupChatWindow> self, std::uint32_t version);
    static Platform::Task<void> SendBody(Platform::Ref<GroupChatWindow> self, std::string text);

    Platform::Task<void> _loadRun, _sendRun;
    Platform::ConnectionBag _openConnections;
};

}  // namespace Quillmoor::Chat::Presentation
