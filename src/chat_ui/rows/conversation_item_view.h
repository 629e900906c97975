#pragma once
// ConversationItemView: one row of the hub's direct tab: the other player's avatar and presence
// dot, name, a one-line preview of the last message, the time of the last activity and an unread
// badge. The row builds or repairs its own layout once from child names; under the layout lock it
// only finds its parts by name. The hub changes the badge and the dot of a bound row in place.

#include <cstdint>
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

class ConversationItemView : public Platform::Component, public IChatListPart {
public:
    using Conversation = std::shared_ptr<Domain::ChatConversationModel>;

    static constexpr float PreferredHeight = 88;
    static constexpr Platform::Color AvatarBackground{0.22f, 0.26f, 0.34f, 1};
    static constexpr Platform::Color UnreadBadgeColor{0.85f, 0.28f, 0.28f, 1};

    ConversationItemView() = default;
    // Clones keep the parts (remapped into the clone), never the subscribers.
    ConversationItemView(const ConversationItemView& o)
        : Platform::Component(o), IChatListPart(o), _button(o._button), _avatarImage(o._avatarImage), _avatarInitial(o._avatarInitial), _presenceDot(o._presenceDot), _nameText(o._nameText), _previewText(o._previewText), _timeText(o._timeText), _unreadBadge(o._unreadBadge), _unreadCountText(o._unreadCountText), _model(o._model), _layoutApplied(o._layoutApplied) {}

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::Conversation; }

    Platform::Ref<Platform::UI::Button> _button;
    Platform::Ref<Platform::UI::Image> _avatarImage;
    Platform::Ref<Platform::UI::TextLabel> _avatarInitial;
    Platform::Ref<Platform::UI::Image> _presenceDot;
    Platform::Ref<Platform::UI::TextLabel> _nameText, _previewText, _timeText;
    Platform::Ref<Platform::UI::Image> _unreadBadge;
    Platform::Ref<Platform::UI::TextLabel> _unreadCountText;

    Platform::Event<Conversation> ConversationClicked;

    // A null conversation keeps the texts and forgets the model.
    void Bind(Conversation conversation);
    void UpdateUnread(int count);
    bool TryUpdatePresence(const std::string& userId, Domain::ChatPresenceStatus status);
    // Null when nothing is bound.
    const std::string* TargetUserId() const { return _model ? &_model->TargetUserId : nullptr; }
    void ApplyLiveThemeColors();
    void EnsureLayout();

    const Conversation& model() const { return _model; }
    bool layoutApplied() const { return _layoutApplied; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override { EnsureLayout(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void FindReferences();
    void LayoutAvatarColumn();
    void SetTime(std::int64_t unixSeconds);
    void SetUnread(int count);
    void SetPresence(bool online);

    Conversation _model;
    bool _layoutApplied = false;
    Platform::ScopedConnection _click;
};

}  // namespace Quillmoor::Chat::Presentation
