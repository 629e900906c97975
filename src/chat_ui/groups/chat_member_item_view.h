#pragma once
// ChatMemberItemView: one row of a group's member list: name, role, presence and the moderation
// buttons the member record allows. The row never calls the service: a button raises its event
// with the bound record and the details window decides. It builds its layout once from child
// names (making missing buttons), unless locked; visible buttons are placed after every Bind.

#include <memory>
#include <string>
#include <string_view>

#include "chat/domain/chat_records.h"
#include "chat_ui/layout/chat_list_part.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class ChatMemberItemView : public Platform::Component, public IChatListPart {
public:
    using Member = std::shared_ptr<Domain::ChatGroupMemberModel>;

    static constexpr float PreferredHeight = 104;

    static Platform::Color CardBackground() { return {0.11f, 0.12f, 0.16f, 0.98f}; }
    static Platform::Color RoleColor() { return {0.62f, 0.66f, 0.74f, 1}; }
    static Platform::Color OnlineColor() { return {0.45f, 0.92f, 0.62f, 1}; }
    static Platform::Color OfflineColor() { return {0.58f, 0.62f, 0.7f, 1}; }
    static Platform::Color KickColor() { return {0.55f, 0.22f, 0.24f, 1}; }
    static Platform::Color BanColor() { return {0.4f, 0.14f, 0.16f, 1}; }
    static Platform::Color PromoteColor() { return {0.18f, 0.45f, 0.75f, 1}; }
    static Platform::Color DemoteColor() { return {0.35f, 0.35f, 0.4f, 1}; }

    ChatMemberItemView() = default;
    // Clones keep the parts (remapped into the clone), never the subscribers.
    ChatMemberItemView(const ChatMemberItemView& o)
        : Platform::Component(o), IChatListPart(o), _nameText(o._nameText), _roleText(o._roleText), _presenceText(o._presenceText), _kickButton(o._kickButton), _banButton(o._banButton), _promoteButton(o._promoteButton), _demoteButton(o._demoteButton), _model(o._model), _layoutApplied(o._layoutApplied) {}

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::Member; }

    Platform::Ref<Platform::UI::TextLabel> _nameText, _roleText, _presenceText;
    Platform::Ref<Platform::UI::Button> _kickButton, _banButton, _promoteButton, _demoteButton;

    Platform::Event<Member> KickRequested, BanRequested, PromoteRequested, DemoteRequested;

    // A null record or one without a user is stored, but the row keeps what it showed.
    void Bind(Member model);
    // Only for the bound user (exact id); writes the status into the shared records.
    bool TryUpdatePresence(const std::string& userId, Domain::ChatPresenceStatus status);
    void EnsureLayout();
    void LayoutActionButtons();

    static Domain::ChatPresenceStatus ResolvePresence(const Domain::ChatGroupMemberModel* model);

    // The start object itself, then depth first below it: the first object of that name with a T.
    template <typename T>
    static T* FindDeepChild(Platform::SceneObject& root, std::string_view name);

    const Member& model() const { return _model; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override { EnsureLayout(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureListLayoutElement();
    void EnsureTexts();
    void EnsureActionButtons();
    void ShowPresence(bool online);

    Member _model;
    bool _layoutApplied = false;
    Platform::ScopedConnection _kickClick, _banClick, _promoteClick, _demoteClick;
};

template <typename T>
T* ChatMemberItemView::FindDeepChild(Platform::SceneObject& root, std::string_view name) {
    if (root.name() == name)
        if (T* found = root.GetComponent<T>()) return found;
    for (std::size_t i = 0; i < root.childCount(); ++i)
        if (T* found = FindDeepChild<T>(root.GetChild(i), name)) return found;
    return nullptr;
}

}  // namespace Quillmoor::Chat::Presentation
