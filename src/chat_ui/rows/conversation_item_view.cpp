/*
 * Builds a conversation row's widgets, fills them from a shared conversation record and reports
 * clicks. EnsureLayout must have run before a widget is touched, so OnEnable and Bind both call it
 * first, and a flag makes repeat calls return at once. Bind stores the record and pushes it into
 * the labels, avatar, badge and dot. Later unread and presence changes write to that same record
 * and then go through the setters Bind uses, so a theme refresh can redraw the dot from the
 * record. Under the layout lock parts may stay unresolved, which is why the setters test their
 * widget first.
 */
#include "chat_ui/rows/conversation_item_view.h"

#include <exception>
#include <functional>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;

// Depth first below the root, a child tested before its own children.
template <typename T>
T* ConversationRowFind(Platform::SceneObject& root, std::string_view name) {
    T* found = nullptr;
    // A std::function, because the lambda has to call itself by name to go down a level.
    std::function<bool(Platform::SceneObject&)> walk = [&](Platform::SceneObject& o) {
        for (std::size_t i = 0; i < o.childCount(); ++i) {
            Platform::SceneObject& child = o.GetChild(i);
            // A child with the right name but without a T does not end the search; its children
            // and later siblings are still tried.
            if (child.name() == name)
                if ((found = child.GetComponent<T>())) return true;
            if (walk(child)) return true;
        }
        return false;
    };
    walk(root);
    return found;
}

// Follows a fixed path of one or two names, unlike the search above. With second left empty it
// stops at the first child. A missing step or a missing component gives null.
template <typename T>
T* ConversationRowAtPath(Platform::SceneObject& root, std::string_view first, std::string_view second = {}) {
    Platform::SceneObject* object = LayoutWords::DirectChild(&root, first);
    if (object && !second.empty()) object = LayoutWords::DirectChild(object, second);
    return object ? object->GetComponent<T>() : nullptr;
}

template <typename T>
T* ConversationRowDirect(Platform::SceneObject& root, std::string_view name) {
    Platform::SceneObject* child = LayoutWords::DirectChild(&root, name);
    return child ? child->GetComponent<T>() : nullptr;
}

// Text stays on one line and is cut with an ellipsis. The label is no raycast target, so it does
// not compete with the row's button for pointer hits.
void ConversationRowLabel(UI::TextLabel& label, float size, bool bold, UI::HorizontalAlign align) {
    label.SetFontSize(size);
    label.SetBold(bold);
    label.SetAlignment(align, UI::VerticalAlign::Middle);
    label.SetWrap(false);
    label.SetOverflow(UI::TextOverflow::Ellipsis);
    label.raycastTarget = false;
    ChatUiTheme::ApplyBodyFont(&label);
}

// Makes a new child without looking for one of the same name, so callers test for an existing part
// first; a second call would add a duplicate. The child takes over the parent's layer.
Platform::SceneObject& ConversationRowNode(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = parent.CreateChild(name);
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object);
    return object;
}

void ConversationRowBand(UI::TextLabel& label, Platform::Vector2 min, Platform::Vector2 max) {
    LayoutWords::ApplyBand(UI::EnsureRectTransform(label.sceneObject()), min, max);
}

// Turns an empty reference into a null object, so callers can chain it into one null test.
template <typename T>
Platform::SceneObject* ConversationRowObject(const Platform::Ref<T>& ref) {
    T* target = ref.Get();
    return target ? &target->sceneObject() : nullptr;
}

// An empty string counts as blank too, since the search then also ends in npos. Only ASCII white
// space is skipped; a no-break space counts as text.
bool ConversationRowBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

// Covers the widget references alone. The record is a shared pointer copied by the copy
// constructor, so a clone shows the same conversation object until it is bound again. A new widget
// reference has to be added both here and in that constructor.
void ConversationItemView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(_button);
    r.Remap(_avatarImage);
    r.Remap(_avatarInitial);
    r.Remap(_presenceDot);
    r.Remap(_nameText);
    r.Remap(_previewText);
    r.Remap(_timeText);
    r.Remap(_unreadBadge);
    r.Remap(_unreadCountText);
}

void ConversationItemView::OnEnable() {
    EnsureLayout();
    // The handler holds a Ref instead of a raw this, so a click that arrives after the view is
    // gone finds null and does nothing.
    Platform::Ref<ConversationItemView> self(this);
    // The record is read at click time, so a row bound again reports its current conversation, or
    // null when none is bound. A row without a button raises nothing.
    if (UI::Button* button = _button.Get())
        _click = button->onClick.Subscribe([self] {
            if (ConversationItemView* view = self.Get()) view->ConversationClicked.Raise(view->_model);
        });
}

// Pairs with the subscription in OnEnable: a disabled row raises no clicks until it is enabled
// again.
void ConversationItemView::OnDisable() { _click.Disconnect(); }

// Fills just the empty references and creates nothing, so references that are already set win over
// child names.
void ConversationItemView::FindReferences() {
    Platform::SceneObject& root = sceneObject();
    if (!_button) _button = root.GetComponent<UI::Button>();
    // The avatar may sit inside the column or directly under the root; the column is tried first.
    if (!_avatarImage) _avatarImage = ConversationRowAtPath<UI::Image>(root, "AvatarColumn", "Avatar");
    if (!_avatarImage) _avatarImage = ConversationRowAtPath<UI::Image>(root, "Avatar");
    // Depends on the avatar found above, because the label is searched for beneath it. The badge
    // and its count below have the same order.
    if (!_avatarInitial)
        if (UI::Image* avatar = _avatarImage.Get())
            _avatarInitial = avatar->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    if (!_presenceDot) _presenceDot = ConversationRowAtPath<UI::Image>(root, "AvatarColumn", "PresenceDot");
    if (!_presenceDot) _presenceDot = ConversationRowAtPath<UI::Image>(root, "PresenceDot");
    // Name, preview and time are searched at any depth, so a locked hierarchy may nest them; the
    // build path in EnsureLayout looks at direct children.
    if (!_nameText) _nameText = ConversationRowFind<UI::TextLabel>(root, "Name");
    if (!_previewText) _previewText = ConversationRowFind<UI::TextLabel>(root, "Preview");
    if (!_timeText) _timeText = ConversationRowFind<UI::TextLabel>(root, "Time");
    if (!_unreadBadge) _unreadBadge = ConversationRowAtPath<UI::Image>(root, "UnreadBadge");
    if (!_unreadCountText)
        if (UI::Image* badge = _unreadBadge.Get())
            _unreadCountText = badge->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
}

void ConversationItemView::EnsureLayout() {
    if (_layoutApplied) return;
    Platform::SceneObject& root = sceneObject();
    if (LayoutWords::Locked(&root)) {
        FindReferences();
        _layoutApplied = true;
        return;
    }
    _layoutApplied = true;
    if (!root.GetComponent<UI::RectTransform>()) return;

    auto* rootImage = root.GetComponent<UI::Image>();
    if (rootImage) ChatUiTheme::ApplyListRowBackground(rootImage);
    if (!_button) _button = root.GetComponent<UI::Button>();
    // A button that already has a target graphic keeps it.
    if (UI::Button* own = _button.Get(); own && !own->targetGraphic() && rootImage) own->SetTargetGraphic(rootImage);
    auto& sizes = LayoutWords::Ensure<UI::LayoutElement>(root);
    sizes.SetMinHeight(PreferredHeight);
    sizes.SetPreferredHeight(PreferredHeight);
    sizes.SetFlexibleWidth(1);

    LayoutAvatarColumn();

    // Text column.
    if (!_nameText) _nameText = ConversationRowDirect<UI::TextLabel>(root, "Name");
    if (!_previewText) _previewText = ConversationRowDirect<UI::TextLabel>(root, "Preview");
    // A label comes from a set reference, then a direct child, then a new node. After these two
    // lines both references are filled, so they are dereferenced below without a test.
    if (!_nameText) _nameText = &ConversationRowNode(root, "Name").AddComponent<UI::TextLabel>();
    if (!_previewText) _previewText = &ConversationRowNode(root, "Preview").AddComponent<UI::TextLabel>();
    ConversationRowLabel(*_nameText, 26, true, UI::HorizontalAlign::Right);
    ChatUiTheme::StyleBodyLabel(_nameText.Get(), false);
    // Bold is set again after StyleBodyLabel, as at the other places that style the name.
    _nameText->SetBold(true);
    // Bands are fractions of the row. At the preferred height of 88 the name gets 0.4 x 88 = 35.2
    // units and the preview 0.36 x 88 = 31.7, with a gap of 0.02 between them.
    ConversationRowBand(*_nameText, {0.2f, 0.5f}, {0.78f, 0.9f});
    ConversationRowLabel(*_previewText, 22, false, UI::HorizontalAlign::Right);
    ChatUiTheme::StyleBodyLabel(_previewText.Get(), true);
    ConversationRowBand(*_previewText, {0.2f, 0.12f}, {0.78f, 0.48f});

    // Meta column.
    if (!_timeText) _timeText = ConversationRowDirect<UI::TextLabel>(root, "Time");
    if (!_timeText) _timeText = &ConversationRowNode(root, "Time").AddComponent<UI::TextLabel>();
    ConversationRowLabel(*_timeText, 18, false, UI::HorizontalAlign::Left);
    ChatUiTheme::StyleMetaLabel(_timeText.Get());
    // Starts at 0.8, just right of the 0.78 where name and preview end, so a long name is cut
    // before it reaches the time.
    ConversationRowBand(*_timeText, {0.8f, 0.54f}, {0.96f, 0.88f});
    // A new badge and its count label are created and stored together; an existing badge keeps its
    // own look and gets just the placement below.
    if (!_unreadBadge) {
        auto& badge = ConversationRowNode(root, "UnreadBadge").AddComponent<UI::Image>();
        badge.SetColor(UnreadBadgeColor);
        badge.raycastTarget = false;
        ChatUiTheme::ApplyCountBadge(&badge);
        auto& count = ConversationRowNode(badge.sceneObject(), "Count").AddComponent<UI::TextLabel>();
        ConversationRowLabel(count, 16, true, UI::HorizontalAlign::Center);
        count.SetColor(Platform::Color::White());
        LayoutWords::Stretch(UI::EnsureRectTransform(count.sceneObject()));
        _unreadBadge = &badge;
        _unreadCountText = &count;
    }
    // Pinned to the bottom right corner. The badge spans 14 to 40 units above the bottom edge; in
    // a row of 88 the time band starts at 0.54 x 88 = 47.5, so the two do not overlap.
    if (UI::RectTransform* badgeRect = LayoutWords::RectOf(ConversationRowObject(_unreadBadge))) {
        badgeRect->SetAnchors({1, 0}, {1, 0});
        badgeRect->SetPivot({1, 0});
        badgeRect->SetAnchoredPosition({-14, 14});
        badgeRect->SetSizeDelta({26, 26});
    }
    // Stays hidden until SetUnread receives a count above zero.
    if (Platform::SceneObject* badge = ConversationRowObject(_unreadBadge)) badge->SetActive(false);
}

// Runs again on each Bind of an unlocked row, so it has to be repeatable: it reuses the column and
// the parts it finds set, and writes the same rectangles each time.
void ConversationItemView::LayoutAvatarColumn() {
    Platform::SceneObject& root = sceneObject();
    Platform::SceneObject* column = LayoutWords::DirectChild(&root, "AvatarColumn");
    if (!column) column = &ConversationRowNode(root, "AvatarColumn");
    // The column is 72 high and centred, which leaves 8 units above and below in a row of 88. The
    // avatar takes the top 56 and leaves 16 beneath it.
    if (UI::RectTransform* rect = LayoutWords::RectOf(column)) {
        rect->SetAnchors({0, 0.5f}, {0, 0.5f});
        rect->SetPivot({0, 0.5f});
        rect->SetAnchoredPosition({14, 0});
        rect->SetSizeDelta({56, 72});
        rect->SetLocalScale({1, 1, 1});
    }
    if (!_avatarImage) {
        auto& avatar = ConversationRowNode(*column, "Avatar").AddComponent<UI::Image>();
        avatar.SetColor(AvatarBackground);
        avatar.raycastTarget = false;
        auto& initial = ConversationRowNode(avatar.sceneObject(), "Initial").AddComponent<UI::TextLabel>();
        ConversationRowLabel(initial, 26, true, UI::HorizontalAlign::Center);
        initial.SetColor(Platform::Color::White());
        LayoutWords::Stretch(UI::EnsureRectTransform(initial.sceneObject()));
        _avatarImage = &avatar;
        _avatarInitial = &initial;
    } else if (_avatarImage->sceneObject().parent() != column) {
        // An avatar found elsewhere moves into the column; its rectangle is written next, so its
        // former placement does not matter.
        _avatarImage->sceneObject().SetParent(column, false);
    }
    if (UI::RectTransform* rect = LayoutWords::RectOf(&_avatarImage->sceneObject())) {
        rect->SetAnchors({0.5f, 1}, {0.5f, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({0, 0});
        rect->SetSizeDelta({56, 56});
    }
    // Puts the default picture back on every run, so Bind has to apply the player's avatar after
    // this method, not before.
    ChatUiTheme::ApplyDefaultAvatar(_avatarImage.Get());
    if (Platform::SceneObject* initial = ConversationRowObject(_avatarInitial)) initial->SetActive(false);
    if (!_presenceDot) {
        auto& dot = ConversationRowNode(*column, "PresenceDot").AddComponent<UI::Image>();
        dot.raycastTarget = false;
        _presenceDot = &dot;
    } else if (_presenceDot->sceneObject().parent() != column) {
        _presenceDot->sceneObject().SetParent(column, false);
    }
    // The 10 and 2 match the values in SetPresence, which places the dot again on each change;
    // alter them together.
    ChatUiTheme::LayoutPresenceDotOnAvatar(LayoutWords::RectOf(&_presenceDot->sceneObject()), 10, 2);
}

void ConversationItemView::Bind(Conversation conversation) {
    EnsureLayout();
    const bool locked = LayoutWords::Locked(&sceneObject());
    // Same condition under which EnsureLayout builds the parts; a locked row keeps the placement
    // it came with.
    if (!locked && sceneObject().GetComponent<UI::RectTransform>()) LayoutAvatarColumn();
    _model = std::move(conversation);
    // By now an unlocked row has its default avatar back, although its texts are left as they
    // were.
    if (!_model) return;
    const Domain::ChatConversationModel& model = *_model;

    std::string name;
    if (model.TargetUser) name = model.TargetUser->GetDisplayLabel();
    // Falls back to the raw id when there is no user record or its label is empty.
    if (name.empty()) name = model.TargetUserId;
    if (UI::TextLabel* label = _nameText.Get()) {
        ChatUiTheme::SetRtlText(label, name);
        ChatUiTheme::StyleBodyLabel(label, false);
        label->SetBold(true);
    }

    // Hidden here as well because a locked row does not pass through LayoutAvatarColumn.
    if (Platform::SceneObject* initial = ConversationRowObject(_avatarInitial)) initial->SetActive(false);
    ChatUiTheme::ApplyPlayerAvatar(_avatarImage.Get(), model.TargetUser ? model.TargetUser->AvatarId : 1);

    if (UI::TextLabel* preview = _previewText.Get()) {
        std::string text;
        // A deleted message shows a fixed notice instead of its own text. Without a last message
        // the text stays empty and the label is hidden below.
        if (model.LastMessage)
            text = model.LastMessage->State == Domain::ChatMessageState::Deleted
                       ? Application::ChatUiStrings::MessageDeleted()
                       : model.LastMessage->Text;
        ChatUiTheme::SetRtlText(preview, text);
        ChatUiTheme::StyleBodyLabel(preview, true);
        // Set both ways on each bind, so a row reused after an empty preview shows its label
        // again.
        preview->sceneObject().SetActive(!ConversationRowBlank(text));
    }

    std::int64_t time = model.LastActivityUnix;
    // An activity time of 0 or less gives way to the last message's creation time; with no message
    // the 0 makes SetTime hide the label.
    if (time < 1) time = model.LastMessage ? model.LastMessage->CreateTimeUnix : 0;
    SetTime(time);
    SetUnread(model.UnreadCount);
    SetPresence(model.TargetUser && model.TargetUser->Presence == Domain::ChatPresenceStatus::Online);
}

// The record is updated along with the badge, so others holding the same pointer see the new
// count. An unbound row still changes its badge.
void ConversationItemView::UpdateUnread(int count) {
    if (_model) _model->UnreadCount = count;
    SetUnread(count);
}

// Returns true only if this row shows the given user, so a caller can tell whether the change
// landed here. A blank stored id matches nobody, not even a blank argument.
bool ConversationItemView::TryUpdatePresence(const std::string& userId, Domain::ChatPresenceStatus status) {
    if (!_model || ConversationRowBlank(_model->TargetUserId) || _model->TargetUserId != userId) return false;
    if (_model->TargetUser) _model->TargetUser->Presence = status;
    SetPresence(status == Domain::ChatPresenceStatus::Online);
    return true;
}

void ConversationItemView::ApplyLiveThemeColors() {
    if (UI::TextLabel* name = _nameText.Get()) {
        ChatUiTheme::StyleBodyLabel(name, false);
        name->SetBold(true);
    }
    ChatUiTheme::StyleBodyLabel(_previewText.Get(), true);
    // The dot is redrawn from the stored status; an unbound row leaves it alone.
    if (_model) SetPresence(_model->TargetUser && _model->TargetUser->Presence == Domain::ChatPresenceStatus::Online);
}

void ConversationItemView::SetTime(std::int64_t unixSeconds) {
    UI::TextLabel* time = _timeText.Get();
    if (!time) return;
    const auto hide = [&] {
        time->SetText("");
        time->sceneObject().SetActive(false);
    };
    // Past the last representable day the conversion would clamp to a false date.
    constexpr std::int64_t ConversationRowLastSecond = 253402300799;  // 9999-12-31 23:59:59 UTC
    // Accepts 1 up to the last second inclusive. Zero and negative values mean there is no time to
    // show.
    if (unixSeconds < 1 || unixSeconds > ConversationRowLastSecond) return hide();
    try {
        const Platform::DateTime local = Platform::DateTime::FromUnixTimeSeconds(unixSeconds).ToLocalTime();
        // Compares local calendar days, not elapsed time: a message from 23:58 seen at 00:01 shows
        // its date. The text is not refreshed at midnight; it changes with the next Bind.
        const Platform::DateTime today = Platform::Clock::Current().LocalNow().Date();
        time->SetText(local.ToString(local.Date() == today ? "HH:mm" : "MM/dd"));
        // Needed because an earlier conversation in this row may have hidden the label.
        time->sceneObject().SetActive(true);
    } catch (const std::exception&) {
        hide();
    }
}

void ConversationItemView::SetUnread(int count) {
    if (Platform::SceneObject* badge = ConversationRowObject(_unreadBadge)) badge->SetActive(count > 0);
    // 99 shows as "99" and 100 as "99+". Zero still writes "0", but the badge is already hidden
    // then.
    if (UI::TextLabel* text = _unreadCountText.Get()) text->SetText(count < 100 ? std::to_string(count) : "99+");
}

void ConversationItemView::SetPresence(bool online) {
    UI::Image* dot = _presenceDot.Get();
    if (!dot) return;
    ChatUiTheme::ApplyPresenceDot(dot, online, 10, true);
    // The colour changes even under the lock, while the position is left to the locked layout.
    if (!LayoutWords::Locked(&sceneObject()))
        ChatUiTheme::LayoutPresenceDotOnAvatar(LayoutWords::RectOf(&dot->sceneObject()), 10, 2);
}

}  // namespace Quillmoor::Chat::Presentation
