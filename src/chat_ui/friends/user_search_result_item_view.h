#pragma once
// UserSearchResultItemView: one row of the add-friend search: the user name, the display name when
// it differs, a line stating the relation, and one action button that sends a friend request or
// accepts the user's own. Tapping anywhere on the row acts like the button while it is available.

#include <memory>
#include <optional>
#include <string>

#include "chat/domain/chat_records.h"
#include "chat/domain/chat_user_model.h"
#include "chat_ui/layout/chat_list_part.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class UserSearchResultItemView final : public Platform::Component, public IChatListPart {
public:
    using User = std::shared_ptr<Domain::ChatUserModel>;
    using Relation = std::optional<Domain::ChatFriendState>;

    static constexpr float TemplateRowHeight = 132;
    static constexpr float BuiltRowHeight = 148;

    UserSearchResultItemView() = default;
    // Clones keep the parts (remapped into the clone), never the subscribers or the handlers.
    UserSearchResultItemView(const UserSearchResultItemView& o)
        : Platform::Component(o), IChatListPart(o), usernameText(o.usernameText), displayNameText(o.displayNameText), relationshipText(o.relationshipText), actionButton(o.actionButton), actionLabel(o.actionLabel), backgroundImage(o.backgroundImage), fontReference(o.fontReference) {}

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::SearchResult; }

    static UserSearchResultItemView* Create(Platform::SceneObject* parent,
                                            const UserSearchResultItemView* rowTemplate = nullptr,
                                            const Platform::UI::TextLabel* fontReference = nullptr);

    void Initialize(Platform::UI::TextLabel* username, Platform::UI::TextLabel* displayName,
                    Platform::UI::TextLabel* relationship, Platform::UI::Button* button,
                    Platform::UI::TextLabel* label);
    void ApplyTheme(const Platform::UI::TextLabel* reference);
    void Bind(User user, Relation relation);
    void RefreshRelationship(Relation relation);
    void SetSentState() { RefreshRelationship(Domain::ChatFriendState::InviteSent); }

    std::optional<std::string> UserId() const;
    const User& user() const { return _user; }
    const Relation& relationship() const { return _relationship; }
    bool canAct() const { return _canAct; }

    Platform::Event<User> AddFriendRequested;

    Platform::Ref<Platform::UI::TextLabel> usernameText, displayNameText, relationshipText;
    Platform::Ref<Platform::UI::Button> actionButton;
    Platform::Ref<Platform::UI::TextLabel> actionLabel;
    Platform::Ref<Platform::UI::Image> backgroundImage;
    Platform::Ref<const Platform::UI::TextLabel> fontReference;

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnDestroy() override;

private:
    void WireControls();
    void EnsureRowClickTarget();
    void ApplyRelationshipState();
    void OnActionClicked();

    User _user;
    Relation _relationship;
    bool _canAct = true;
    Platform::ScopedConnection _actionClick, _rowClick;
};

}  // namespace Quillmoor::Chat::Presentation
