/*
 * Builds and drives one result row of the add-friend search. Create clones a template or assembles
 * the parts in code; Bind then fills in the user and the relation, and RefreshRelationship can
 * later change the relation alone. Both paths meet in ApplyRelationshipState, which derives the
 * texts and the _canAct flag from the stored relation. Taps on the button and on the row end in
 * OnActionClicked, which checks that flag and raises AddFriendRequested, leaving the request
 * itself to the subscriber.
 */
#include "chat_ui/friends/user_search_result_item_view.h"

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/scene/prototypes.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Application::ChatUiStrings;
using Domain::ChatFriendState;

// Anchors are fractions of the parent and the offsets are zero, so the node scales with its
// parent. In a row 148 units high, a band from 0.66 to 0.96 is 0.3 * 148 = 44.4 units tall.
Platform::SceneObject& SearchRowNode(Platform::SceneObject& parent, const char* name, float minX, float minY,
                                     float maxX, float maxY) {
    Platform::SceneObject& object = parent.CreateChild(name);
    object.SetLayer(parent.layer());
    UI::RectTransform& rect = UI::EnsureRectTransform(object);
    rect.SetAnchors({minX, minY}, {maxX, maxY});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    return object;
}

// Text lines span the row from 0.04 to 0.96 of its width. They ignore raycasts so that a tap on
// them falls through to the row's own image.
UI::TextLabel& SearchRowText(Platform::SceneObject& row, const char* name, float minY, float maxY) {
    auto& label = SearchRowNode(row, name, 0.04f, minY, 0.96f, maxY).AddComponent<UI::TextLabel>();
    label.raycastTarget = false;
    ChatUiTheme::ApplyBodyFont(&label);
    return label;
}

// What one relation looks like: the button caption, the status line and whether a tap may act. An
// empty line means there is nothing to state.
struct SearchRowRelationLook {
    std::string action;
    std::string line;
    bool available = true;
};

// No relation gives the add caption with the action on. Of the four listed states, InviteReceived
// alone keeps the action available, since the user can still accept; the other three leave nothing
// to do from this row.
SearchRowRelationLook SearchRowLookFor(const std::optional<ChatFriendState>& relation) {
    if (!relation) return {ChatUiStrings::AddFriend(), {}, true};
    switch (*relation) {
        case ChatFriendState::Mutual: return {ChatUiStrings::FriendsLabel(), ChatUiStrings::AlreadyFriends(), false};
        case ChatFriendState::InviteSent:
            return {ChatUiStrings::FriendRequestSent(), ChatUiStrings::RequestAlreadySent(), false};
        case ChatFriendState::InviteReceived:
            return {ChatUiStrings::AcceptRequest(), ChatUiStrings::IncomingRequest(), true};
        case ChatFriendState::Blocked: return {ChatUiStrings::Blocked(), ChatUiStrings::UserBlocked(), false};
    }
    // A state the server added later: offer the request, the server decides.
    return {ChatUiStrings::AddFriend(), {}, true};
}

}  // namespace

// Returns null without a parent, or when the clone does not carry this component. The row holds no
// user until Bind is called, so taps do nothing before that.
UserSearchResultItemView* UserSearchResultItemView::Create(Platform::SceneObject* parent,
                                                           const UserSearchResultItemView* rowTemplate,
                                                           const UI::TextLabel* reference) {
    if (!parent) return nullptr;
    UserSearchResultItemView* view = nullptr;
    if (rowTemplate) {
        Platform::SceneObject& made = Platform::Instantiate(rowTemplate->sceneObject(), parent, false);
        // The template may be kept inactive, and its clone would then be inactive too.
        made.SetActive(true);
        view = made.GetComponent<UserSearchResultItemView>();
        if (!view) return nullptr;
        // A locked template keeps its authored size; an unlocked one is set up with
        // TemplateRowHeight, 132, instead of the 148 used for rows built in code.
        if (!LayoutWords::Locked(&made))
            ChatUiLayoutUtility::ConfigureVerticalListItem(&UI::EnsureRectTransform(made), TemplateRowHeight);
    } else {
        Platform::SceneObject& row = parent->CreateChild("UserSearchResultItem");
        row.SetLayer(parent->layer());
        UI::RectTransform& rowRect = UI::EnsureRectTransform(row);
        auto& image = row.AddComponent<UI::Image>();
        view = &row.AddComponent<UserSearchResultItemView>();
        LayoutWords::Ensure<UI::LayoutElement>(row);
        ChatUiTheme::ApplyListRowBackground(&image);
        ChatUiLayoutUtility::ConfigureUserSearchResultListItem(&rowRect, BuiltRowHeight);
        UI::TextLabel& username = SearchRowText(row, "Username", 0.66f, 0.96f);
        UI::TextLabel& displayName = SearchRowText(row, "DisplayName", 0.4f, 0.64f);
        UI::TextLabel& relation = SearchRowText(row, "Relationship", 0.34f, 0.4f);
        ChatUiTheme::StyleSearchResultTexts(&username, &displayName, &relation);
        Platform::SceneObject& buttonObject = SearchRowNode(row, "AddFriendButton", 0.04f, 0.04f, 0.96f, 0.3f);
        auto& buttonImage = buttonObject.AddComponent<UI::Image>();
        auto& button = buttonObject.AddComponent<UI::Button>();
        button.SetTargetGraphic(&buttonImage);
        auto& label = SearchRowNode(buttonObject, "Label", 0, 0, 1, 1).AddComponent<UI::TextLabel>();
        ChatUiTheme::SetRtlText(&label, ChatUiStrings::AddFriend());
        label.SetFontSize(22);
        label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        label.raycastTarget = false;
        ChatUiTheme::StyleSecondaryButton(&buttonImage, &label, true);
        // The image was added to the row before this call, so Initialize can find it and store it
        // as the background.
        view->Initialize(&username, &displayName, &relation, &button, &label);
    }
    view->ApplyTheme(reference);
    return view;
}

// The copy constructor copies these references as they are, so they still point at the template's
// parts until this runs. A new Ref to a part belongs both there and here; otherwise a clone would
// write into the template's labels.
void UserSearchResultItemView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(usernameText);
    r.Remap(displayNameText);
    r.Remap(relationshipText);
    r.Remap(actionButton);
    r.Remap(actionLabel);
    r.Remap(backgroundImage);
    r.Remap(fontReference);
}

void UserSearchResultItemView::Initialize(UI::TextLabel* username, UI::TextLabel* displayName,
                                          UI::TextLabel* relationship, UI::Button* button, UI::TextLabel* label) {
    usernameText = username;
    displayNameText = displayName;
    relationshipText = relationship;
    actionButton = button;
    actionLabel = label;
    if (!backgroundImage) backgroundImage = sceneObject().GetComponent<UI::Image>();
    WireControls();
}

// Stores the reference label so that later Bind and RefreshRelationship calls use the same font
// source. Passing null drops the one stored before.
void UserSearchResultItemView::ApplyTheme(const UI::TextLabel* reference) {
    fontReference = reference;
    if (!backgroundImage) backgroundImage = sceneObject().GetComponent<UI::Image>();
    ChatUiTheme::ApplyListRowBackground(backgroundImage.Get());
    ChatUiTheme::StyleSearchResultTexts(usernameText.Get(), displayNameText.Get(), relationshipText.Get(), reference);
}

std::optional<std::string> UserSearchResultItemView::UserId() const {
    if (!_user) return std::nullopt;
    return _user->UserId;
}

// Can be called again on the same row. With a null user the relation is stored but the visuals
// stay as they were, UserId returns nullopt and taps are ignored because _user is empty.
void UserSearchResultItemView::Bind(User user, Relation relation) {
    _user = std::move(user);
    _relationship = relation;
    if (!_user) return;
    // The id stands in for a missing user name, so the main line is not left blank while the
    // record has an id.
    const std::string& shownName = !_user->Username.empty() ? _user->Username : _user->UserId;
    ChatUiTheme::SetRtlText(usernameText.Get(), shownName, fontReference.Get());
    if (UI::TextLabel* display = displayNameText.Get()) {
        const std::string label = _user->GetDisplayLabel();
        const bool blank = label.find_first_not_of(" \t\r\n") == std::string::npos;
        // The second line is dropped when it is blank or would repeat the name or the id. With an
        // empty Username, UserId "u17" and label "u17", the first line shows u17 and this one is
        // hidden; with the label "Sara" it is shown. Visibility is set in both directions, so a
        // rebound row can get the line back.
        const bool hidden = blank || label == _user->Username || label == _user->UserId;
        display->sceneObject().SetActive(!hidden);
        if (!hidden) ChatUiTheme::SetRtlText(display, label, fontReference.Get());
    }
    ApplyTheme(fontReference.Get());
    ApplyRelationshipState();
    EnsureRowClickTarget();
    // Clones arrive without click handlers, so binding is where a row made from a template gets
    // its button connected.
    WireControls();
    sceneObject().SetActive(true);
}

// Leaves the user and name texts alone. SetSentState goes through here too: InviteSent clears
// _canAct, so a second tap raises nothing.
void UserSearchResultItemView::RefreshRelationship(Relation relation) {
    _relationship = relation;
    ApplyRelationshipState();
}

void UserSearchResultItemView::ApplyRelationshipState() {
    const SearchRowRelationLook look = SearchRowLookFor(_relationship);
    _canAct = look.available;
    ChatUiTheme::SetRtlText(relationshipText.Get(), look.line, fontReference.Get());
    ChatUiTheme::SetRtlText(actionLabel.Get(), look.action, fontReference.Get());
    if (UI::Button* button = actionButton.Get()) {
        button->SetInteractable(_canAct);
        ChatUiTheme::StyleSecondaryButton(dynamic_cast<UI::Image*>(button->targetGraphic()), actionLabel.Get(), _canAct,
                                          fontReference.Get());
        // The button stays visible when it cannot be used, because its caption then tells the
        // state, such as a request already sent.
        button->sceneObject().SetActive(true);
    }
}

void UserSearchResultItemView::WireControls() {
    UI::Button* button = actionButton.Get();
    if (!button) return;
    // The handler holds a Ref instead of a raw pointer and tests it on each click, so a click
    // arriving after the view is gone does nothing.
    Platform::Ref<UserSearchResultItemView> self(this);
    _actionClick = button->onClick.Subscribe([self] {
        if (UserSearchResultItemView* view = self.Get()) view->OnActionClicked();
    });
    if (!button->targetGraphic())
        if (auto* image = button->sceneObject().GetComponent<UI::Image>()) button->SetTargetGraphic(image);
}

void UserSearchResultItemView::EnsureRowClickTarget() {
    Platform::SceneObject& root = sceneObject();
    if (!backgroundImage) backgroundImage = root.GetComponent<UI::Image>();
    if (!backgroundImage) {
        backgroundImage = &root.AddComponent<UI::Image>();
        ChatUiTheme::ApplyListRowBackground(backgroundImage.Get());
    }
    // The row can be tapped through this image, so raycasts are turned on even if the template had
    // them off.
    backgroundImage->raycastTarget = true;
    UI::Button* rowButton = root.GetComponent<UI::Button>();
    if (!rowButton) rowButton = &root.AddComponent<UI::Button>();
    rowButton->SetTargetGraphic(backgroundImage.Get());
    Platform::Ref<UserSearchResultItemView> self(this);
    // This button is not disabled with the action button; the _canAct test in OnActionClicked is
    // what stops row taps in unavailable states.
    _rowClick = rowButton->onClick.Subscribe([self] {
        if (UserSearchResultItemView* view = self.Get()) view->OnActionClicked();
    });
}

void UserSearchResultItemView::OnActionClicked() {
    if (!_canAct || !_user) return;
    // Adding and accepting raise the same event with just the user. A subscriber that must tell
    // them apart has to look at relationship().
    AddFriendRequested.Raise(_user);
}

void UserSearchResultItemView::OnDestroy() {
    _actionClick.Disconnect();
    _rowClick.Disconnect();
}

}  // namespace Quillmoor::Chat::Presentation
