#pragma once
// FriendRequestItemView: one row of a request list: who is asking, an accept and a reject button.
// The friends window binds incoming friend requests (two lines of text); the group details window
// binds join requests (the requester line only). The row never calls the chat service: a press
// raises an event with the bound record and the owning window acts on it.

#include <memory>
#include <string>

#include "chat/domain/chat_records.h"
#include "chat_ui/layout/chat_list_part.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class FriendRequestItemView final : public Platform::Component, public IChatListPart {
public:
    using Request = std::shared_ptr<Domain::ChatFriendModel>;

    static constexpr std::string_view TemplateResource = "Ui/Widgets/Chat/FriendRequestItem";

    static Platform::Color RowColor() { return {0.11f, 0.12f, 0.16f, 0.98f}; }
    static Platform::Color AcceptColor() { return {0.16f, 0.5f, 0.36f, 1}; }
    static Platform::Color RejectColor() { return {0.55f, 0.22f, 0.24f, 1}; }

    FriendRequestItemView() = default;
    // Clones keep the parts (remapped into the clone), never the subscribers or the handlers.
    FriendRequestItemView(const FriendRequestItemView& o)
        : Platform::Component(o), IChatListPart(o), _nameText(o._nameText), _acceptButton(o._acceptButton), _rejectButton(o._rejectButton), _acceptLabel(o._acceptLabel), _rejectLabel(o._rejectLabel), _model(o._model), _showFriendRequestCopy(o._showFriendRequestCopy) {}

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::FriendRequest; }

    // A copy of rowTemplate under parent, else a row built in code; none without a parent.
    static FriendRequestItemView* Create(Platform::SceneObject* parent, const FriendRequestItemView* rowTemplate = nullptr);

    void EnsureLayout();
    void Initialize(Platform::UI::TextLabel* nameText, Platform::UI::Button* acceptButton,
                    Platform::UI::Button* rejectButton, Platform::UI::TextLabel* acceptLabel,
                    Platform::UI::TextLabel* rejectLabel);
    // Writes no text: follow it with ApplyTheme.
    void Bind(Request model, bool showFriendRequestCopy);
    void ApplyTheme(const Platform::UI::TextLabel* fontReference = nullptr);

    std::string BuildDisplayText(const std::string& displayName) const;

    Platform::Event<Request> AcceptRequested, RejectRequested;

    Platform::Ref<Platform::UI::TextLabel> _nameText;
    Platform::Ref<Platform::UI::Button> _acceptButton, _rejectButton;
    Platform::Ref<Platform::UI::TextLabel> _acceptLabel, _rejectLabel;

    const Request& model() const { return _model; }
    bool showsFriendRequestCopy() const { return _showFriendRequestCopy; }
    bool listenersAttached() const { return _listenersAttached; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnDestroy() override;

private:
    void EnsureListeners();

    Request _model;
    bool _showFriendRequestCopy = true;
    bool _listenersAttached = false;
    Platform::ScopedConnection _acceptClick, _rejectClick;
};

}  // namespace Quillmoor::Chat::Presentation
