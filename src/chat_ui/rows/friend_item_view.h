#pragma once
// FriendItemView: one friend row: avatar with a presence dot, the friend's name and presence
// text, and the chat and block buttons. The hub's friends tab and the friends window use it; the
// friends window's group-invite mode turns the chat button into an invite button and hides the
// block button. The row builds or repairs its layout once from child names, unless locked.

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

class FriendItemView : public Platform::Component, public IChatListPart {
public:
    using Friend = std::shared_ptr<Domain::ChatFriendModel>;

    static constexpr float PreferredHeight = 104;

    static Platform::Color OnlineDot();
    static Platform::Color OfflineDot();
    static Platform::Color OnlineText();
    static Platform::Color OfflineText();
    static Platform::Color ChatButtonColor();
    static Platform::Color BlockButtonColor();

    FriendItemView() = default;
    // Clones keep the parts (remapped into the clone), never the subscribers.
    FriendItemView(const FriendItemView& o)
        : Platform::Component(o), IChatListPart(o), _nameText(o._nameText), _presenceText(o._presenceText), _openChatButton(o._openChatButton), _blockButton(o._blockButton), _openChatLabel(o._openChatLabel), _blockLabel(o._blockLabel), _avatarImage(o._avatarImage), _avatarInitial(o._avatarInitial), _presenceDot(o._presenceDot), _model(o._model), _userId(o._userId), _layoutApplied(o._layoutApplied) {}

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::Friend; }

    Platform::Ref<Platform::UI::TextLabel> _nameText, _presenceText;
    Platform::Ref<Platform::UI::Button> _openChatButton, _blockButton;
    Platform::Ref<Platform::UI::TextLabel> _openChatLabel, _blockLabel;
    Platform::Ref<Platform::UI::Image> _avatarImage;
    Platform::Ref<Platform::UI::TextLabel> _avatarInitial;
    Platform::Ref<Platform::UI::Image> _presenceDot;

    Platform::Event<Friend> OpenChatRequested, BlockRequested;

    // A null friend, or one without a user, clears the bound record and its id; the texts stay.
    void Bind(Friend friendModel);
    bool TryUpdatePresence(const std::string& userId, Domain::ChatPresenceStatus status);
    void ConfigureInviteAction();
    void ApplyLiveThemeColors();
    void EnsureLayout();

    // Depth first below parent (not parent itself): the first object of that name carrying T.
    template <typename T>
    static T* FindDeepChild(Platform::SceneObject& parent, std::string_view name);

    const Friend& model() const { return _model; }
    const std::string& userId() const { return _userId; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override { EnsureLayout(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResolveReferencesFromHierarchy();
    void EnsureAvatar(Platform::SceneObject& root);
    void EnsureInfoTexts(Platform::SceneObject& root);
    void EnsureActionButtons(Platform::SceneObject& root);
    void UpdatePresenceDisplay(bool online);
    void StyleButtons();

    Friend _model;
    std::string _userId;
    bool _layoutApplied = false;
    Platform::ScopedConnection _chatClick, _blockClick;
};

template <typename T>
T* FriendItemView::FindDeepChild(Platform::SceneObject& parent, std::string_view name) {
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        Platform::SceneObject& child = parent.GetChild(i);
        if (child.name() == name)
            if (T* found = child.GetComponent<T>()) return found;
        if (T* found = FindDeepChild<T>(child, name)) return found;
    }
    return nullptr;
}

}  // namespace Quillmoor::Chat::Presentation
