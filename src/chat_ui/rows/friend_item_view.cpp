/*
 * Builds a friend's row with avatar, name, presence and two action buttons, and keeps it in step
 * with a shared friend record. EnsureLayout first collects existing children and then creates what
 * is lacking, so OnEnable and Bind call it before they use a widget. Bind stores the record plus a
 * copy of the user id, and TryUpdatePresence matches later changes against that copy. Presence
 * drawing runs through UpdatePresenceDisplay, whether it comes from a bind, a live change or a
 * theme refresh. The buttons raise events carrying the record held at click time.
 */
#include "chat_ui/rows/friend_item_view.h"

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Application::ChatUiStrings;

// The font shrinks to fit between 18 and the given size, so a name at 30 can drop to 18; beyond
// that the text runs past its rectangle instead of being cut. A null label is ignored.
void FriendRowLabel(UI::TextLabel* label, float size, UI::HorizontalAlign align) {
    if (!label) return;
    label->SetFontSize(size);
    label->SetAlignment(align, UI::VerticalAlign::Middle);
    label->SetAutoSize(true);
    label->SetAutoSizeRange(18, size);
    label->SetOverflow(UI::TextOverflow::Overflow);
    label->SetWrap(false);
    label->raycastTarget = false;
}

// Adds a new child on every call and gives it the parent's layer, so callers look for an existing
// part first.
Platform::SceneObject& FriendRowNode(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = parent.CreateChild(name);
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object);
    return object;
}

// Looks at exact positions, one or two levels down, and gives null as soon as a step or the
// component is missing.
template <typename T>
T* FriendRowAtPath(Platform::SceneObject& root, std::string_view first, std::string_view second = {}) {
    Platform::SceneObject* object = LayoutWords::DirectChild(&root, first);
    if (object && !second.empty()) object = LayoutWords::DirectChild(object, second);
    return object ? object->GetComponent<T>() : nullptr;
}

// With both offsets at zero the rectangle is exactly the anchor fractions of its parent: 0.24 to
// 0.78 in a row 500 wide gives 270 units, and it follows when the row is resized.
void FriendRowTextRect(UI::TextLabel* label, float minX, float minY, float maxX, float maxY) {
    if (!label) return;
    UI::RectTransform& rect = UI::EnsureRectTransform(label->sceneObject());
    rect.SetAnchors({minX, minY}, {maxX, maxY});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetPivot({0.5f, 0.5f});
}

void FriendRowActionButton(UI::Button* button, Platform::Color color, float height) {
    if (!button) return;
    Platform::SceneObject& object = button->sceneObject();
    if (auto* image = object.GetComponent<UI::Image>()) {
        // Colour and size are guarded separately: this test decides about the tint, the lock below
        // about the geometry. The target graphic is set in either case.
        if (ChatUiInspectorLayout::ShouldApplyRuntimeColors(&object)) image->SetColor(color);
        button->SetTargetGraphic(image);
    }
    // The lock is asked for the button itself, not for the row, and everything after this line is
    // geometry.
    if (LayoutWords::Locked(&object)) return;
    auto& element = LayoutWords::Ensure<UI::LayoutElement>(object);
    element.SetIgnoreLayout(false);
    // Equal minimum and preferred heights with no flexible height keep the button from being
    // squeezed or stretched by the layout group. The rectangle below repeats the same size.
    element.SetMinHeight(height);
    element.SetPreferredHeight(height);
    element.SetPreferredWidth(108);
    element.SetFlexibleWidth(0);
    element.SetFlexibleHeight(0);
    UI::RectTransform& rect = UI::EnsureRectTransform(object);
    rect.SetLocalScale({1, 1, 1});
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta({108, height});
}

// The label is created without text or style; EnsureActionButtons finds it beneath the button and
// styles it, and Bind writes the words.
UI::Button& FriendRowMakeButton(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = FriendRowNode(parent, name);
    auto& image = object.AddComponent<UI::Image>();
    auto& button = object.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    auto& label = FriendRowNode(object, "Label").AddComponent<UI::TextLabel>();
    LayoutWords::Stretch(UI::EnsureRectTransform(label.sceneObject()));
    return button;
}

}  // namespace

// These getters ask the theme on each call and keep no copy, so restyling a row picks up whatever
// the theme returns at that moment.
Platform::Color FriendItemView::OnlineDot() { return ChatUiTheme::OnlinePresenceDotColor(); }
Platform::Color FriendItemView::OfflineDot() { return ChatUiTheme::OfflinePresenceDotColor(); }
Platform::Color FriendItemView::OnlineText() { return ChatUiTheme::OnlinePresenceTextColor(); }
Platform::Color FriendItemView::OfflineText() { return ChatUiTheme::OfflinePresenceTextColor(); }
Platform::Color FriendItemView::ChatButtonColor() { return ChatUiTheme::FriendChatButtonColor(); }
Platform::Color FriendItemView::BlockButtonColor() { return ChatUiTheme::FriendBlockButtonColor(); }

// Each widget reference has to be listed, or a clone would keep pointing at the widget of the row
// it was copied from.
void FriendItemView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(_nameText);
    r.Remap(_presenceText);
    r.Remap(_openChatButton);
    r.Remap(_blockButton);
    r.Remap(_openChatLabel);
    r.Remap(_blockLabel);
    r.Remap(_avatarImage);
    r.Remap(_avatarInitial);
    r.Remap(_presenceDot);
}

void FriendItemView::OnEnable() {
    EnsureLayout();
    // Both handlers hold a Ref and test it, so a click after the view is gone does nothing. They
    // read the record at click time, which keeps them correct when the row is bound to another
    // friend.
    Platform::Ref<FriendItemView> self(this);
    if (UI::Button* chat = _openChatButton.Get())
        _chatClick = chat->onClick.Subscribe([self] {
            if (FriendItemView* view = self.Get()) view->OpenChatRequested.Raise(view->_model);
        });
    if (UI::Button* block = _blockButton.Get())
        _blockClick = block->onClick.Subscribe([self] {
            if (FriendItemView* view = self.Get()) view->BlockRequested.Raise(view->_model);
        });
}

// Releases both subscriptions made in OnEnable, so a disabled row raises neither event.
void FriendItemView::OnDisable() {
    _chatClick.Disconnect();
    _blockClick.Disconnect();
}

// Fills empty references from child names and never replaces one that is set. It creates nothing,
// so under the lock some may stay null.
void FriendItemView::ResolveReferencesFromHierarchy() {
    Platform::SceneObject& root = sceneObject();
    if (!_nameText) _nameText = FindDeepChild<UI::TextLabel>(root, "Name");
    if (!_presenceText) _presenceText = FindDeepChild<UI::TextLabel>(root, "Presence");
    if (!_openChatButton) _openChatButton = FindDeepChild<UI::Button>(root, "OpenChatButton");
    // A button may carry either of two names; the second is tried only if the first finds nothing.
    // The block button works the same way.
    if (!_openChatButton) _openChatButton = FindDeepChild<UI::Button>(root, "گفتگوButton");
    if (!_blockButton) _blockButton = FindDeepChild<UI::Button>(root, "BlockButton");
    if (!_blockButton) _blockButton = FindDeepChild<UI::Button>(root, "مسدودButton");
    // Must follow the button lookups, because the label is searched for beneath the button that
    // was found.
    if (!_openChatLabel)
        if (UI::Button* chat = _openChatButton.Get())
            _openChatLabel = chat->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    if (!_blockLabel)
        if (UI::Button* block = _blockButton.Get())
            _blockLabel = block->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    // The column is tried before the root. EnsureAvatar later moves an avatar found directly under
    // the root into the column.
    if (!_avatarImage) _avatarImage = FriendRowAtPath<UI::Image>(root, "AvatarColumn", "Avatar");
    if (!_avatarImage) _avatarImage = FriendRowAtPath<UI::Image>(root, "Avatar");
    if (!_avatarInitial)
        if (UI::Image* avatar = _avatarImage.Get())
            _avatarInitial = avatar->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    if (!_presenceDot) _presenceDot = FriendRowAtPath<UI::Image>(root, "AvatarColumn", "PresenceDot");
    if (!_presenceDot) _presenceDot = FriendRowAtPath<UI::Image>(root, "PresenceDot");
}

void FriendItemView::EnsureLayout() {
    if (_layoutApplied) return;
    Platform::SceneObject& root = sceneObject();
    if (LayoutWords::Locked(&root)) {
        ResolveReferencesFromHierarchy();
        _layoutApplied = true;
        return;
    }
    // Leaves without setting the flag, so a later call tries again once the root has a rectangle.
    if (!root.GetComponent<UI::RectTransform>()) return;
    // Has to come before the Ensure methods: they create a part whenever its reference is empty
    // and would otherwise duplicate existing children.
    ResolveReferencesFromHierarchy();
    // The card.
    auto& element = LayoutWords::Ensure<UI::LayoutElement>(root);
    element.SetMinHeight(PreferredHeight);
    element.SetPreferredHeight(PreferredHeight);
    element.SetFlexibleWidth(1);
    if (auto* image = root.GetComponent<UI::Image>()) {
        ChatUiTheme::ApplyListRowBackground(image);
        // The background takes no pointer hits, since this row acts through its two buttons and
        // not as a whole.
        image->raycastTarget = false;
    }
    EnsureAvatar(root);
    EnsureInfoTexts(root);
    EnsureActionButtons(root);
    _layoutApplied = true;
}

// Called by EnsureLayout and again by Bind on an unlocked row, so the picture, the dot and their
// placement return to a known state before a new friend is shown.
void FriendItemView::EnsureAvatar(Platform::SceneObject& root) {
    Platform::SceneObject* column = LayoutWords::DirectChild(&root, "AvatarColumn");
    if (!column || !LayoutWords::RectOf(column)) column = &FriendRowNode(root, "AvatarColumn");
    UI::RectTransform& columnRect = UI::EnsureRectTransform(*column);
    columnRect.SetAnchors({0, 0.5f}, {0, 0.5f});
    columnRect.SetPivot({0, 0.5f});
    columnRect.SetAnchoredPosition({16, 0});
    columnRect.SetLocalScale({1, 1, 1});
    // The avatar fills the top 72 of the 90 units, which leaves a strip of 18 beneath it.
    columnRect.SetSizeDelta({72, 90});
    if (!_avatarImage) {
        auto& avatar = FriendRowNode(*column, "Avatar").AddComponent<UI::Image>();
        avatar.SetColor(ChatUiTheme::AvatarBackgroundColor());
        avatar.raycastTarget = false;
        auto& initial = FriendRowNode(avatar.sceneObject(), "Initial").AddComponent<UI::TextLabel>();
        FriendRowLabel(&initial, 30, UI::HorizontalAlign::Center);
        initial.SetBold(true);
        LayoutWords::Stretch(UI::EnsureRectTransform(initial.sceneObject()));
        _avatarImage = &avatar;
        _avatarInitial = &initial;
    } else {
        // Its rectangle is written again below, so the placement it had under another parent does
        // not carry over.
        _avatarImage->sceneObject().SetParent(column, false);
    }
    UI::RectTransform& avatarRect = UI::EnsureRectTransform(_avatarImage->sceneObject());
    avatarRect.SetAnchors({0.5f, 1}, {0.5f, 1});
    avatarRect.SetPivot({0.5f, 1});
    avatarRect.SetAnchoredPosition({0, 0});
    avatarRect.SetSizeDelta({72, 72});
    ChatUiTheme::ApplyDefaultAvatar(_avatarImage.Get());
    // The letter label stays hidden because the avatar is shown as a picture.
    if (UI::TextLabel* initial = _avatarInitial.Get()) initial->sceneObject().SetActive(false);
    if (!_presenceDot) {
        auto& dot = FriendRowNode(*column, "PresenceDot").AddComponent<UI::Image>();
        dot.raycastTarget = false;
        _presenceDot = &dot;
    } else {
        _presenceDot->sceneObject().SetParent(column, false);
    }
    ChatUiTheme::LayoutPresenceDotOnAvatar(LayoutWords::RectOf(&_presenceDot->sceneObject()), 12, 2);
    // The dot starts as offline; Bind corrects it through UpdatePresenceDisplay once the friend is
    // known.
    ChatUiTheme::ApplyPresenceDot(_presenceDot.Get(), false, 12, true);
}

// Relies on the lookup in EnsureLayout having run. After the first two lines both labels exist, so
// the name is dereferenced without a test.
void FriendItemView::EnsureInfoTexts(Platform::SceneObject& root) {
    if (!_nameText) _nameText = &FriendRowNode(root, "Name").AddComponent<UI::TextLabel>();
    if (!_presenceText) _presenceText = &FriendRowNode(root, "Presence").AddComponent<UI::TextLabel>();
    FriendRowLabel(_nameText.Get(), 30, UI::HorizontalAlign::Right);
    ChatUiTheme::StyleBodyLabel(_nameText.Get(), false);
    // Set after StyleBodyLabel, in the same order as in Bind and ApplyLiveThemeColors.
    _nameText->SetBold(true);
    FriendRowTextRect(_nameText.Get(), 0.24f, 0.52f, 0.78f, 0.96f);
    FriendRowLabel(_presenceText.Get(), 24, UI::HorizontalAlign::Right);
    FriendRowTextRect(_presenceText.Get(), 0.24f, 0.08f, 0.78f, 0.48f);
}

void FriendItemView::EnsureActionButtons(Platform::SceneObject& root) {
    Platform::SceneObject* actions = LayoutWords::DirectChild(&root, "Actions");
    if (!actions || !LayoutWords::RectOf(actions)) actions = &FriendRowNode(root, "Actions");
    UI::RectTransform& rect = UI::EnsureRectTransform(*actions);
    rect.SetAnchors({0.8f, 0.14f}, {0.97f, 0.86f});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    // The group sizes the buttons from their layout elements; with forced expansion off they keep
    // those sizes and sit centred, 8 units apart.
    auto& group = LayoutWords::Ensure<UI::VerticalLayoutGroup>(*actions);
    group.spacing = 8;
    group.padding = {};
    group.childAlignment = UI::TextAnchor::MiddleCenter;
    group.childControlWidth = true;
    group.childControlHeight = true;
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = false;
    if (!_openChatButton) _openChatButton = &FriendRowMakeButton(*actions, "OpenChatButton");
    if (!_blockButton) _blockButton = &FriendRowMakeButton(*actions, "BlockButton");
    // Done after the buttons exist, so it also picks up the label of a button created just above.
    if (!_openChatLabel) _openChatLabel = _openChatButton->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    if (!_blockLabel) _blockLabel = _blockButton->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    // Buttons found elsewhere in the row move under the group, since it arranges its own children.
    _openChatButton->sceneObject().SetParent(actions, false);
    _blockButton->sceneObject().SetParent(actions, false);
    // Fixes the order for buttons that were found as well as for new ones: chat first, block last.
    _blockButton->sceneObject().SetAsLastSibling();
    StyleButtons();
    FriendRowLabel(_openChatLabel.Get(), 24, UI::HorizontalAlign::Center);
    FriendRowLabel(_blockLabel.Get(), 22, UI::HorizontalAlign::Center);
}

// Shared by the first layout and the theme refresh, so colours and sizes come from one place. The
// two buttons differ in height but not in width.
void FriendItemView::StyleButtons() {
    FriendRowActionButton(_openChatButton.Get(), ChatButtonColor(), ChatUiTheme::StandardActionButtonHeight);
    FriendRowActionButton(_blockButton.Get(), BlockButtonColor(), ChatUiTheme::CompactActionButtonHeight);
}

void FriendItemView::Bind(Friend friendModel) {
    EnsureLayout();
    Platform::SceneObject& root = sceneObject();
    // A locked row skips this and keeps its own geometry.
    if (!LayoutWords::Locked(&root) && root.GetComponent<UI::RectTransform>()) EnsureAvatar(root);
    _model = std::move(friendModel);
    // A later presence change must not write into a record that is gone.
    if (!_model || !_model->User) {
        // With the id empty TryUpdatePresence refuses every change. A record without a user stays
        // stored, so the buttons still pass it on, and the texts of the previous friend remain.
        _userId.clear();
        return;
    }
    const Domain::ChatUserModel& user = *_model->User;
    _userId = user.UserId;
    if (UI::TextLabel* name = _nameText.Get()) {
        ChatUiTheme::ApplyBodyFont(name);
        ChatUiTheme::SetRtlText(name, user.GetDisplayLabel());
        ChatUiTheme::StyleBodyLabel(name, false);
        name->SetBold(true);
    }
    if (UI::TextLabel* initial = _avatarInitial.Get()) initial->sceneObject().SetActive(false);
    ChatUiTheme::ApplyPlayerAvatar(_avatarImage.Get(), user.AvatarId);
    // Reads the friend's own online flag, not the user's presence status; TryUpdatePresence writes
    // both so they stay in agreement.
    UpdatePresenceDisplay(_model->IsOnline);
    // Written on every bind, which undoes ConfigureInviteAction. A row meant for inviting needs
    // that call after Bind.
    ChatUiTheme::SetRtlText(_openChatLabel.Get(), ChatUiStrings::OpenChat());
    ChatUiTheme::SetRtlText(_blockLabel.Get(), ChatUiStrings::Block());
    // A friend who is already blocked has no block button; it comes back when the row is bound to
    // one who is not.
    if (UI::Button* block = _blockButton.Get()) block->sceneObject().SetActive(!_model->IsBlocked);
}

void FriendItemView::UpdatePresenceDisplay(bool online) {
    if (UI::TextLabel* presence = _presenceText.Get()) {
        ChatUiTheme::SetRtlText(presence, online ? ChatUiStrings::Online() : ChatUiStrings::OfflinePresence());
        // The general style goes first and the online colour over it; the other way round the
        // style could overwrite the colour. An offline friend keeps the plain style.
        ChatUiTheme::StyleBodyLabel(presence, !online);
        if (online && ChatUiInspectorLayout::ShouldApplyRuntimeColors(&presence->sceneObject()))
            presence->SetColor(OnlineText());
    }
    if (UI::Image* dot = _presenceDot.Get()) {
        ChatUiTheme::ApplyPresenceDot(dot, online, 12, true);
        // The lock protects the dot's position, not its look, which was already applied above.
        if (!LayoutWords::Locked(&sceneObject()))
            ChatUiTheme::LayoutPresenceDotOnAvatar(LayoutWords::RectOf(&dot->sceneObject()), 12, 2);
    }
}

bool FriendItemView::TryUpdatePresence(const std::string& userId, Domain::ChatPresenceStatus status) {
    // The empty test comes first, so an empty argument cannot match a row that shows nobody.
    if (_userId.empty() || _userId != userId || !_model) return false;
    const bool online = status == Domain::ChatPresenceStatus::Online;
    // Stored before drawing because ApplyLiveThemeColors later redraws from this flag. A status
    // other than Online counts as offline here, while the user record keeps the exact status.
    _model->IsOnline = online;
    if (_model->User) _model->User->Presence = status;
    UpdatePresenceDisplay(online);
    return true;
}

// Changes just the wording and hides the block button. A click still raises OpenChatRequested with
// the same record, so the subscriber has to know that this row means an invitation.
void FriendItemView::ConfigureInviteAction() {
    ChatUiTheme::SetRtlText(_openChatLabel.Get(), ChatUiStrings::Invite());
    if (UI::Button* block = _blockButton.Get()) block->sceneObject().SetActive(false);
}

void FriendItemView::ApplyLiveThemeColors() {
    if (UI::TextLabel* name = _nameText.Get()) {
        ChatUiTheme::StyleBodyLabel(name, false);
        name->SetBold(true);
    }
    // A bound row redraws text and dot from the stored flag; an unbound one has no presence to
    // show and gets the same text style as an offline friend.
    if (_model)
        UpdatePresenceDisplay(_model->IsOnline);
    else
        ChatUiTheme::StyleBodyLabel(_presenceText.Get(), true);
    // Runs whether or not a friend is bound, because the button colours do not depend on the
    // record.
    StyleButtons();
}

}  // namespace Quillmoor::Chat::Presentation
