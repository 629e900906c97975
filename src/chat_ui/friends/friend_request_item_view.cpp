/*
 * Builds and fills one row of a friend request list, with a name label and accept and reject
 * buttons. Create either copies a template or assembles the row from scratch; Bind then stores the
 * request and makes sure the buttons are connected, and ApplyTheme writes the texts. Bind has to
 * come before ApplyTheme, which reads the stored request and copy flag. A press raises
 * AcceptRequested or RejectRequested with the request bound at that moment, and the row itself
 * does not act on it.
 */
#include "chat_ui/friends/friend_request_item_view.h"

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/prototypes.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Application::ChatUiStrings;

Platform::SceneObject& RequestRowNode(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = parent.CreateChild(name);
    // The child takes its parent's layer explicitly, so the whole row stays on the layer of the
    // list it is put in.
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object);
    return object;
}

// Places a part by anchors alone: with zero offsets it fills the given share of the row's width
// and the middle 76% of its height. In a row 500 wide and 100 high, 0.04 to 0.56 gives x 20 to 280
// and y 12 to 88.
void RequestRowRect(Platform::SceneObject* object, float minX, float maxX) {
    if (!object) return;
    UI::RectTransform& rect = UI::EnsureRectTransform(*object);
    rect.SetAnchors({minX, 0.12f}, {maxX, 0.88f});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetPivot({0.5f, 0.5f});
}

void RequestRowNameLabel(UI::TextLabel* label) {
    if (!label) return;
    label->SetFontSize(24);
    label->SetBold(true);
    label->SetAlignment(UI::HorizontalAlign::Right, UI::VerticalAlign::Middle);
    label->SetWrap(true);
    label->SetOverflow(UI::TextOverflow::Ellipsis);
    // The label does not take presses, so it cannot block what lies under it.
    label->raycastTarget = false;
}

// Makes the coloured image, the button and a caption stretched over it. The caption is handed back
// through labelOut because ApplyTheme has to rewrite it later.
UI::Button& RequestRowButton(Platform::SceneObject& parent, const char* name, const std::string& text, float minX,
                             float maxX, Platform::Color color, UI::TextLabel*& labelOut) {
    Platform::SceneObject& object = RequestRowNode(parent, name);
    RequestRowRect(&object, minX, maxX);
    auto& image = object.AddComponent<UI::Image>();
    image.SetColor(color);
    auto& button = object.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    auto& label = RequestRowNode(object, "Label").AddComponent<UI::TextLabel>();
    LayoutWords::Stretch(UI::EnsureRectTransform(label.sceneObject()));
    ChatUiTheme::SetRtlText(&label, text);
    label.SetFontSize(24);
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // The caption covers the whole button, so it must let presses through to the image behind it.
    label.raycastTarget = false;
    labelOut = &label;
    return button;
}

}  // namespace

// Returns null without a parent, or when the template's copy has no FriendRequestItemView. The row
// is not ready to show yet: the name stays unset until Bind and ApplyTheme have run.
FriendRequestItemView* FriendRequestItemView::Create(Platform::SceneObject* parent,
                                                     const FriendRequestItemView* rowTemplate) {
    if (!parent) return nullptr;
    FriendRequestItemView* view = nullptr;
    if (rowTemplate) {
        Platform::SceneObject& made = Platform::Instantiate(rowTemplate->sceneObject(), parent, false);
        // The copy is switched on explicitly, so the template itself may be kept inactive.
        made.SetActive(true);
        view = made.GetComponent<FriendRequestItemView>();
        if (!view) return nullptr;
        // A locked object keeps the layout it came with; EnsureLayout makes the same test for the
        // parts inside the row.
        if (!LayoutWords::Locked(&made))
            ChatUiLayoutUtility::ConfigureFriendRequestListItem(&UI::EnsureRectTransform(made));
    } else {
        Platform::SceneObject& row = RequestRowNode(*parent, "FriendRequestItem");
        auto& image = row.AddComponent<UI::Image>();
        image.SetColor(RowColor());
        view = &row.AddComponent<FriendRequestItemView>();
        ChatUiLayoutUtility::ConfigureFriendRequestListItem(&UI::EnsureRectTransform(row));
        // ConfigureFriendRequestListItem gives the list-row background; the built row keeps its own colour.
        image.SetColor(RowColor());
        auto& name = RequestRowNode(row, "Name").AddComponent<UI::TextLabel>();
        RequestRowNameLabel(&name);
        // The three parts share the width without overlapping: name 0.04 to 0.56, accept 0.58 to
        // 0.78, reject 0.80 to 0.98. EnsureLayout repeats these numbers, so a change has to be
        // made in both places.
        RequestRowRect(&name.sceneObject(), 0.04f, 0.56f);
        UI::TextLabel* acceptLabel = nullptr;
        UI::TextLabel* rejectLabel = nullptr;
        UI::Button& accept =
            RequestRowButton(row, "AcceptButton", ChatUiStrings::Accept(), 0.58f, 0.78f, AcceptColor(), acceptLabel);
        UI::Button& reject =
            RequestRowButton(row, "RejectButton", ChatUiStrings::Reject(), 0.8f, 0.98f, RejectColor(), rejectLabel);
        // Only a built row is initialised here; a template's copy gets its button handlers from
        // EnsureListeners when Bind runs.
        view->Initialize(&name, &accept, &reject, acceptLabel, rejectLabel);
    }
    view->EnsureLayout();
    return view;
}

void FriendRequestItemView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(_nameText);
    r.Remap(_acceptButton);
    r.Remap(_rejectButton);
    r.Remap(_acceptLabel);
    r.Remap(_rejectLabel);
}

void FriendRequestItemView::Initialize(UI::TextLabel* nameText, UI::Button* acceptButton, UI::Button* rejectButton,
                                       UI::TextLabel* acceptLabel, UI::TextLabel* rejectLabel) {
    _nameText = nameText;
    _acceptButton = acceptButton;
    _rejectButton = rejectButton;
    _acceptLabel = acceptLabel;
    _rejectLabel = rejectLabel;
    // The old connections and the flag are cleared together. With the flag still set,
    // EnsureListeners would return early and the new buttons would stay unconnected.
    _acceptClick.Disconnect();
    _rejectClick.Disconnect();
    _listenersAttached = false;
    EnsureListeners();
}

void FriendRequestItemView::EnsureLayout() {
    if (LayoutWords::Locked(&sceneObject())) return;
    if (UI::TextLabel* name = _nameText.Get()) {
        RequestRowNameLabel(name);
        RequestRowRect(&name->sceneObject(), 0.04f, 0.56f);
    }
    if (UI::Button* accept = _acceptButton.Get()) RequestRowRect(&accept->sceneObject(), 0.58f, 0.78f);
    if (UI::Button* reject = _rejectButton.Get()) RequestRowRect(&reject->sceneObject(), 0.8f, 0.98f);
}

// Can be called repeatedly, since the flag stops a second subscription. The handlers read _model
// at the press, so a row bound to another request reports the new one without subscribing again.
void FriendRequestItemView::EnsureListeners() {
    if (_listenersAttached) return;
    Platform::Ref<FriendRequestItemView> self(this);
    if (UI::Button* accept = _acceptButton.Get())
        _acceptClick = accept->onClick.Subscribe([self] {
            if (FriendRequestItemView* view = self.Get()) view->AcceptRequested.Raise(view->_model);
        });
    if (UI::Button* reject = _rejectButton.Get())
        _rejectClick = reject->onClick.Subscribe([self] {
            if (FriendRequestItemView* view = self.Get()) view->RejectRequested.Raise(view->_model);
        });
    // Stays false while both buttons are missing, so the next Bind tries again; one connected
    // button is enough to set it.
    _listenersAttached = _acceptButton.Get() || _rejectButton.Get();
}

void FriendRequestItemView::OnDestroy() {
    _acceptClick.Disconnect();
    _rejectClick.Disconnect();
    _listenersAttached = false;
}

// Stores the request without writing any text, so after binding again the row shows the former
// name until ApplyTheme runs.
void FriendRequestItemView::Bind(Request model, bool showFriendRequestCopy) {
    _model = std::move(model);
    _showFriendRequestCopy = showFriendRequestCopy;
    EnsureListeners();
    EnsureLayout();
}

// Gives "label: name" on one line, and with the copy flag set puts the request message on a line
// above it.
std::string FriendRequestItemView::BuildDisplayText(const std::string& displayName) const {
    std::string line = ChatUiStrings::FriendRequestRequesterLabel() + ": " + displayName;
    if (!_showFriendRequestCopy) return line;
    return ChatUiStrings::FriendRequestItemMessage() + "\n" + line;
}

void FriendRequestItemView::ApplyTheme(const UI::TextLabel* fontReference) {
    UI::TextLabel* name = _nameText.Get();
    // Without a request, a user or a name label the name text is left as it was, while the button
    // captions are still refreshed.
    if (_model && _model->User && name) {
        RequestRowNameLabel(name);
        // The user's name is another player's text: plain, controls stripped; only our own
        // line break between the two lines is kept.
        ChatTextOptions options;
        options.keepLineBreaks = _showFriendRequestCopy;
        const std::string shown = HomeDesign::Ui_Menus::WindowText::StripBidiControls(_model->User->GetDisplayLabel());
        ChatUiTheme::SetRtlText(name, BuildDisplayText(shown), fontReference, options);
        ChatUiTheme::StyleBodyLabel(name, false);
        // Repeated after StyleBodyLabel so that the name ends up bold whatever that style sets.
        name->SetBold(true);
    }
    ChatUiTheme::SetRtlText(_acceptLabel.Get(), ChatUiStrings::Accept(), fontReference);
    ChatUiTheme::SetRtlText(_rejectLabel.Get(), ChatUiStrings::Reject(), fontReference);
}

}  // namespace Quillmoor::Chat::Presentation
