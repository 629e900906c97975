/*
 * Lays out and fills one member row and turns its button clicks into events. EnsureLayout runs
 * once, from whichever of Awake, OnEnable or Bind comes first, and finds or makes the parts the
 * other methods use. Bind stores the shared record, writes the texts, shows the permitted buttons
 * and then spaces them out. Clicks are connected while the row is enabled and pass on the record
 * bound at the time of the click. TryUpdatePresence changes the presence alone, without a full
 * Bind.
 */
#include "chat_ui/groups/chat_member_item_view.h"

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Application::ChatUiStrings;

// Accepts null, so callers need not check for a missing label. Text stays on one line and ends in
// an ellipsis when it is too long.
void MemberRowLabel(UI::TextLabel* label, float size, bool bold, UI::HorizontalAlign align, Platform::Color color) {
    if (!label) return;
    label->SetFontSize(size);
    label->SetBold(bold);
    label->SetAlignment(align, UI::VerticalAlign::Middle);
    label->SetColor(color);
    label->SetWrap(false);
    label->SetOverflow(UI::TextOverflow::Ellipsis);
    label->raycastTarget = false;
}

// Places an object by fractions of its parent. Zero offsets make the rectangle match its anchors
// exactly, so it follows the row's width.
void MemberRowRect(Platform::SceneObject& object, float minX, float minY, float maxX, float maxY) {
    UI::RectTransform& rect = UI::EnsureRectTransform(object);
    rect.SetAnchors({minX, minY}, {maxX, maxY});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetAnchoredPosition({0, 0});
}

// Tries the current reference, then a button of that name below the row, and creates one when both
// fail. A button that already exists is returned untouched: the text and colour apply to a newly
// made one.
UI::Button* MemberRowEnsureButton(Platform::SceneObject& row, UI::Button* current, const char* name,
                                  const std::string& text, Platform::Color color) {
    if (current) return current;
    if (UI::Button* found = ChatMemberItemView::FindDeepChild<UI::Button>(row, name)) return found;
    Platform::SceneObject& object = row.CreateChild(name);
    object.SetLayer(row.layer());
    UI::EnsureRectTransform(object);
    auto& image = object.AddComponent<UI::Image>();
    image.SetColor(color);
    auto& button = object.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    Platform::SceneObject& labelObject = object.CreateChild("Label");
    labelObject.SetLayer(row.layer());
    LayoutWords::Stretch(UI::EnsureRectTransform(labelObject));
    auto& label = labelObject.AddComponent<UI::TextLabel>();
    MemberRowLabel(&label, 18, false, UI::HorizontalAlign::Center, {1, 1, 1, 1});
    label.SetAutoSize(true);
    label.SetAutoSizeRange(14, 18);
    ChatUiTheme::SetRtlText(&label, text);
    // A new button starts hidden, so no moderation action is offered before Bind has read the
    // record's permissions.
    object.SetActive(false);
    return &button;
}

}  // namespace

// After cloning, these references still point into the source row. One left out here would make
// the clone change the source's label or listen to its button.
void ChatMemberItemView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(_nameText);
    r.Remap(_roleText);
    r.Remap(_presenceText);
    r.Remap(_kickButton);
    r.Remap(_banButton);
    r.Remap(_promoteButton);
    r.Remap(_demoteButton);
}

// The layout must come first, since it may create the buttons that are connected below.
void ChatMemberItemView::OnEnable() {
    EnsureLayout();
    Platform::Ref<ChatMemberItemView> self(this);
    // One helper serves the four buttons through a pointer to the event member. It reads _model
    // when clicked, not when connected, so a rebound row reports its current member. A missing
    // button is skipped.
    auto hook = [&](UI::Button* button, Platform::ScopedConnection& slot, Platform::Event<Member> ChatMemberItemView::*event) {
        if (!button) return;
        slot = button->onClick.Subscribe([self, event] {
            if (ChatMemberItemView* view = self.Get()) (view->*event).Raise(view->_model);
        });
    };
    hook(_kickButton.Get(), _kickClick, &ChatMemberItemView::KickRequested);
    hook(_banButton.Get(), _banClick, &ChatMemberItemView::BanRequested);
    hook(_promoteButton.Get(), _promoteClick, &ChatMemberItemView::PromoteRequested);
    hook(_demoteButton.Get(), _demoteClick, &ChatMemberItemView::DemoteRequested);
}

// Pairs with OnEnable, which connects the buttons again when the row comes back.
void ChatMemberItemView::OnDisable() {
    _kickClick.Disconnect();
    _banClick.Disconnect();
    _promoteClick.Disconnect();
    _demoteClick.Disconnect();
}

// Minimum and preferred height are both 104 and the flexible height is 0, so a layout group has no
// reason to squeeze or stretch the row. The anchors pin it to the parent's top edge, and a zero
// width delta makes it as wide as the parent.
void ChatMemberItemView::EnsureListLayoutElement() {
    Platform::SceneObject& root = sceneObject();
    auto& element = LayoutWords::Ensure<UI::LayoutElement>(root);
    element.SetIgnoreLayout(false);
    element.SetMinHeight(PreferredHeight);
    element.SetPreferredHeight(PreferredHeight);
    element.SetFlexibleWidth(1);
    element.SetFlexibleHeight(0);
    UI::RectTransform& rect = UI::EnsureRectTransform(root);
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta({0, PreferredHeight});
    rect.SetLocalScale({1, 1, 1});
}

// The flag is set before the work and is copied into clones, so a clone of a row already laid out
// relies on its remapped parts and does not search again.
void ChatMemberItemView::EnsureLayout() {
    if (_layoutApplied) return;
    _layoutApplied = true;
    Platform::SceneObject& root = sceneObject();
    if (!root.GetComponent<UI::RectTransform>()) return;
    // Runs ahead of the lock check, so a locked row gets the list height too. The lock protects
    // the colours, texts and buttons handled further down.
    EnsureListLayoutElement();
    if (LayoutWords::Locked(&root)) return;
    if (auto* image = root.GetComponent<UI::Image>()) {
        image->SetColor(CardBackground());
        image->raycastTarget = false;
    }
    EnsureListLayoutElement();
    EnsureTexts();
    EnsureActionButtons();
}

// Assigned references win over a search by name. Unlike the buttons, a label that is not found is
// not created and its reference stays null.
void ChatMemberItemView::EnsureTexts() {
    Platform::SceneObject& root = sceneObject();
    if (!_nameText) _nameText = FindDeepChild<UI::TextLabel>(root, "Name");
    if (!_roleText) _roleText = FindDeepChild<UI::TextLabel>(root, "Role");
    if (!_presenceText) _presenceText = FindDeepChild<UI::TextLabel>(root, "Presence");
    if (UI::TextLabel* presence = _presenceText.Get()) {
        MemberRowLabel(presence, 22, false, UI::HorizontalAlign::Left, OfflineColor());
        // The labels share the band from 0.18 to 0.88 of the height, 72.8 units in a 104 unit row.
        // Presence sits left, the role in the middle and the name at the right.
        MemberRowRect(presence->sceneObject(), 0.04f, 0.18f, 0.38f, 0.88f);
    }
    if (UI::TextLabel* role = _roleText.Get()) {
        MemberRowLabel(role, 22, false, UI::HorizontalAlign::Center, RoleColor());
        MemberRowRect(role->sceneObject(), 0.42f, 0.18f, 0.68f, 0.88f);
    }
    if (UI::TextLabel* name = _nameText.Get()) {
        MemberRowLabel(name, 28, true, UI::HorizontalAlign::Right, {1, 1, 1, 1});
        MemberRowRect(name->sceneObject(), 0.68f, 0.18f, 0.98f, 0.88f);
    }
}

void ChatMemberItemView::EnsureActionButtons() {
    Platform::SceneObject& root = sceneObject();
    _kickButton = MemberRowEnsureButton(root, _kickButton.Get(), "KickButton", ChatUiStrings::Kick(), KickColor());
    _banButton = MemberRowEnsureButton(root, _banButton.Get(), "BanButton", ChatUiStrings::Ban(), BanColor());
    _promoteButton =
        MemberRowEnsureButton(root, _promoteButton.Get(), "PromoteButton", ChatUiStrings::Promote(), PromoteColor());
    _demoteButton =
        MemberRowEnsureButton(root, _demoteButton.Get(), "DemoteButton", ChatUiStrings::Demote(), DemoteColor());
    LayoutActionButtons();
}

// Hidden buttons take no space, so this must run after any change to which buttons are active. It
// looks at each button's own active flag, so the row itself may still be inactive.
void ChatMemberItemView::LayoutActionButtons() {
    UI::Button* buttons[] = {_kickButton.Get(), _banButton.Get(), _promoteButton.Get(), _demoteButton.Get()};
    int shown = 0;
    for (UI::Button* button : buttons)
        if (button && button->sceneObject().activeSelf()) ++shown;
    if (shown == 0) return;
    // The visible buttons divide 0.2 of the row's width. One button spans 0.78 to 0.98; two get
    // 0.1 each and span 0.78 to 0.88 and 0.89 to 0.99.
    const float width = 0.2f / static_cast<float>(shown);
    float x = 0.78f;
    for (UI::Button* button : buttons) {
        if (!button || !button->sceneObject().activeSelf()) continue;
        MemberRowRect(button->sceneObject(), x, 0.14f, x + width, 0.86f);
        x += width + 0.01f;
    }
}

// Online in either the member record or its user is enough. Any other status, or a null model,
// counts as offline.
Domain::ChatPresenceStatus ChatMemberItemView::ResolvePresence(const Domain::ChatGroupMemberModel* model) {
    using Domain::ChatPresenceStatus;
    if (!model) return ChatPresenceStatus::Offline;
    if (model->Presence == ChatPresenceStatus::Online) return ChatPresenceStatus::Online;
    if (model->User && model->User->Presence == ChatPresenceStatus::Online) return ChatPresenceStatus::Online;
    return ChatPresenceStatus::Offline;
}

void ChatMemberItemView::ShowPresence(bool online) {
    UI::TextLabel* presence = _presenceText.Get();
    if (!presence) return;
    ChatUiTheme::SetRtlText(presence, online ? ChatUiStrings::Online() : ChatUiStrings::OfflinePresence());
    presence->SetColor(online ? OnlineColor() : OfflineColor());
}

void ChatMemberItemView::Bind(Member model) {
    // A row can be bound before it has been awake, so the parts are made ready here as well.
    EnsureLayout();
    _model = std::move(model);
    if (!_model || !_model->User) return;
    ChatUiTheme::SetRtlText(_nameText.Get(), _model->User->GetDisplayLabel());
    ChatUiTheme::SetRtlText(_roleText.Get(), ChatUiStrings::RoleLabel(_model->Role));
    ShowPresence(ResolvePresence(_model.get()) == Domain::ChatPresenceStatus::Online);
    const std::pair<UI::Button*, bool> flags[] = {{_kickButton.Get(), _model->CanKick},
                                                  {_banButton.Get(), _model->CanBan},
                                                  {_promoteButton.Get(), _model->CanPromote},
                                                  {_demoteButton.Get(), _model->CanDemote}};
    // All flags are applied before LayoutActionButtons, which counts the active buttons to work
    // out their width.
    for (const auto& [button, allowed] : flags)
        if (button) button->sceneObject().SetActive(allowed);
    LayoutActionButtons();
}

// False means the update was not for this row, or that the row has no usable record; nothing is
// changed then.
bool ChatMemberItemView::TryUpdatePresence(const std::string& userId, Domain::ChatPresenceStatus status) {
    if (!_model || !_model->User || userId.empty() || userId != _model->User->UserId) return false;
    // Both records are written because ResolvePresence accepts Online from either. If one kept the
    // old value, a member who went offline would show as online at the next Bind.
    _model->Presence = status;
    _model->User->Presence = status;
    ShowPresence(status == Domain::ChatPresenceStatus::Online);
    return true;
}

}  // namespace Quillmoor::Chat::Presentation
