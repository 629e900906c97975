#pragma once
// GroupItemView: one row of a group list: the group's name, its description or last message, a
// time column and an action button that follows the player's membership (open the chat, join,
// or a greyed request-sent state). The row repairs its own template by child names once, so a
// bare or outdated template still gives the standard card; under the layout lock it builds and
// moves nothing, but binding still sets texts, visibility and the button's style.

#include <cstdint>
#include <memory>

#include "chat/domain/chat_records.h"
#include "chat_ui/layout/chat_list_part.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class GroupItemView : public Platform::Component, public IChatListPart {
public:
    GroupItemView() = default;
    // Clones keep the parts (remapped into the clone), never the subscribers.
    GroupItemView(const GroupItemView& o)
        : Platform::Component(o), IChatListPart(o), nameText(o.nameText), subtitleText(o.subtitleText), metaText(o.metaText), onlineIndicator(o.onlineIndicator), unreadBadge(o.unreadBadge), unreadCountText(o.unreadCountText), pinnedIndicator(o.pinnedIndicator), mutedIndicator(o.mutedIndicator), button(o.button), actionButton(o.actionButton), actionLabel(o.actionLabel), avatarImage(o.avatarImage), avatarInitial(o.avatarInitial), onlineDotImage(o.onlineDotImage), actionButtonImage(o.actionButtonImage), _groupModel(o._groupModel), _layoutApplied(o._layoutApplied), _actionVisible(o._actionVisible) {}

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::Group; }

    using Group = std::shared_ptr<Domain::ChatGroupModel>;

    static constexpr float PreferredHeight = 128;
    static constexpr float GroupTextColumnMin = 0.06f;
    static constexpr float GroupTextColumnMaxWithAction = 0.58f;
    static constexpr float GroupTextColumnMaxFull = 0.94f;
    static constexpr float GroupActionColumnMin = 0.62f;
    static constexpr float GroupActionColumnMax = 0.96f;
    static constexpr Platform::Color AvatarBackground{0.22f, 0.26f, 0.34f, 1};
    static constexpr Platform::Color UnreadBadgeColor{0.85f, 0.28f, 0.28f, 1};
    static constexpr Platform::Color JoinActionColor{0.18f, 0.45f, 0.75f, 1};
    static constexpr Platform::Color OpenActionColor{0.16f, 0.5f, 0.36f, 1};
    static constexpr Platform::Color PendingActionColor{0.35f, 0.38f, 0.44f, 1};
    static Platform::Color OnlineDot();
    static Platform::Color OfflineDot();

    Platform::Ref<Platform::UI::TextLabel> nameText, subtitleText, metaText;
    Platform::Ref<Platform::SceneObject> onlineIndicator, unreadBadge;
    Platform::Ref<Platform::UI::TextLabel> unreadCountText;
    Platform::Ref<Platform::SceneObject> pinnedIndicator, mutedIndicator;
    Platform::Ref<Platform::UI::Button> button, actionButton;
    Platform::Ref<Platform::UI::TextLabel> actionLabel;
    Platform::Ref<Platform::UI::Image> avatarImage;
    Platform::Ref<Platform::UI::TextLabel> avatarInitial;
    Platform::Ref<Platform::UI::Image> onlineDotImage, actionButtonImage;

    Platform::Event<Group> Clicked;
    Platform::Event<Group> ActionRequested;

    // A missing group only forgets the previous one.
    void Bind(Group group);
    void RefreshLayout();
    void ApplyLiveThemeColors();

    const Group& groupModel() const { return _groupModel; }
    bool layoutApplied() const { return _layoutApplied; }
    bool actionVisible() const { return _actionVisible; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override { EnsureLayout(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureLayout();
    void ConfigureActionButton(Domain::ChatGroupMembershipState membership);
    void SetActionButton(std::string_view label, bool interactable, Platform::Color color);
    void SetMeta(std::int64_t unixSeconds);
    void SetUnread(int count);
    void HideGroupDecorations();
    bool SubtitleShown() const;

    Group _groupModel;
    bool _layoutApplied = false;
    bool _actionVisible = false;
    Platform::ScopedConnection _rowClick, _actionClick;
};

}  // namespace Quillmoor::Chat::Presentation
