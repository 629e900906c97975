/*
 * Builds and runs the message composer: a text field, a send button, a hint line and an emoji
 * picker. A button click and the field's submit event both lead to one send step, which trims the
 * text and raises an event; clearing the field and marking a send as in flight are left to calls
 * from outside. Enabling the view subscribes the input events, then styles the bar, lays it out
 * and adds the picker if there is an emoji table. Parts are held through refs and tested at each
 * use, so a view that lacks some of them still works with the rest.
 */
#include "chat_ui/direct/chat_input_view.h"

#include <cmath>

#include "chat_ui/composer/chat_emoji_presentation.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "core/ui/window.h"
#include "economy/chat_ui_strings.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace ComposerUi = Platform::UI;

constexpr Platform::Color ComposerHintColor{0.95f, 0.45f, 0.45f, 1};
constexpr Platform::Color ComposerEmojiButtonColor{0.2f, 0.38f, 0.5f, 1};
constexpr Platform::Color ComposerEmojiPanelColor{0.08f, 0.13f, 0.2f, 0.98f};

// A fixed ASCII set, unlike std::isspace, whose answer depends on the C locale.
bool ComposerIsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Trims ASCII white space and the no-break and ideographic spaces a phone keyboard may add.
std::string_view ComposerTrim(std::string_view s) {
    // Gives the byte length of the white space at the front, 0 when there is none, which ends the
    // loop below. The two byte strings are U+00A0 and U+3000 in UTF-8. substr clamps its count, so
    // a short view needs no length check here.
    auto leading = [](std::string_view v) -> std::size_t {
        if (v.empty()) return 0;
        if (ComposerIsSpace(static_cast<unsigned char>(v[0]))) return 1;
        if (v.substr(0, 2) == "\xC2\xA0") return 2;
        if (v.substr(0, 3) == "\xE3\x80\x80") return 3;
        return 0;
    };
    auto trailing = [](std::string_view v) -> std::size_t {
        if (v.empty()) return 0;
        if (ComposerIsSpace(static_cast<unsigned char>(v.back()))) return 1;
        // Here the size check matters: on a one-byte view, size() - 2 would wrap round to a huge
        // offset and substr would throw.
        if (v.size() >= 2 && v.substr(v.size() - 2) == "\xC2\xA0") return 2;
        if (v.size() >= 3 && v.substr(v.size() - 3) == "\xE3\x80\x80") return 3;
        return 0;
    };
    while (std::size_t n = leading(s)) s.remove_prefix(n);
    while (std::size_t n = trailing(s)) s.remove_suffix(n);
    // The result points into the caller's text and lives no longer than that text.
    return s;
}

// Upper-case hex without padding, 0x1F600 giving "1F600". The do-while makes zero come out as "0"
// and not as an empty string.
std::string ComposerHex(char32_t c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[c & 0xF]);
        c >>= 4;
    } while (c);
    return out;
}

ComposerUi::RectTransform& ComposerRect(Platform::SceneObject& o) { return ComposerUi::EnsureRectTransform(o); }

// Insets are given as positive distances inward. The upper offset is measured from the parent's
// top right corner, hence the minus signs: insets of 10, 4, 10, 4 in a 300 by 60 parent leave 280
// by 52. The anchors are set first because the offsets are relative to them.
void ComposerStretchInset(ComposerUi::RectTransform& rt, float left, float bottom, float right, float top) {
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetOffsetMin({left, bottom});
    rt.SetOffsetMax({-right, -top});
}

// Shared by the typed text and the placeholder, so both sit in the same place: one line,
// right-aligned, cut with an ellipsis. Null is accepted, as a field may lack either label.
void ComposerPrepareFieldText(ComposerUi::TextLabel* text) {
    if (!text) return;
    text->SetMargins({});
    text->SetWrap(false);
    text->SetOverflow(ComposerUi::TextOverflow::Ellipsis);
    text->SetAlignment(ComposerUi::HorizontalAlign::Right, ComposerUi::VerticalAlign::Middle);
    ComposerStretchInset(ComposerRect(text->sceneObject()), 10, 4, 10, 4);
}

// Counts the bytes that do not continue a UTF-8 sequence: "a" plus a four-byte emoji is five bytes
// but two code points.
std::size_t ComposerCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// Creates the whole bar under the parent, anchored along its bottom edge, and returns the view
// component that sits on it.
ChatInputView& ChatInputView::Build(Platform::SceneObject& parent) {
    auto& bar = parent.CreateChild("ChatInput");
    // Enabled once its parts are in place: the enable step lays them out and adds the picker.
    bar.SetActive(false);
    auto& barRect = ComposerRect(bar);
    barRect.SetAnchors({0, 0}, {1, 0});
    barRect.SetPivot({0.5f, 0});
    barRect.SetSizeDelta({0, 120});
    barRect.SetAnchoredPosition({0, 0});
    bar.AddComponent<ComposerUi::Image>().SetColor(ChatUiTheme::InputBackgroundColor());
    auto& view = bar.AddComponent<ChatInputView>();

    auto& fieldObject = bar.CreateChild("InputField");
    ComposerRect(fieldObject);
    fieldObject.AddComponent<ComposerUi::Image>().SetColor(ChatUiTheme::InputFieldBackgroundColor());
    auto& field = fieldObject.AddComponent<ComposerUi::InputField>();
    auto& textObject = fieldObject.CreateChild("Text");
    ComposerRect(textObject);
    auto& text = textObject.AddComponent<ComposerUi::TextLabel>();
    text.SetFontSize(26);
    // The label covers its field, so it is kept from catching pointer events meant for the field.
    text.raycastTarget = false;
    field.SetTextComponent(&text);
    auto& placeholderObject = fieldObject.CreateChild("Placeholder");
    ComposerRect(placeholderObject);
    auto& placeholder = placeholderObject.AddComponent<ComposerUi::TextLabel>();
    placeholder.SetFontSize(26);
    placeholder.raycastTarget = false;
    field.SetPlaceholder(&placeholder);
    // The refs must be set before the bar is activated: OnEnable subscribes to the button and
    // field it finds through them.
    view.inputField = &field;

    auto& sendObject = bar.CreateChild("SendButton");
    ComposerRect(sendObject).SetSizeDelta({DefaultSendButtonWidth, 72});
    auto& sendImage = sendObject.AddComponent<ComposerUi::Image>();
    auto& send = sendObject.AddComponent<ComposerUi::Button>();
    send.SetTargetGraphic(&sendImage);
    auto& captionObject = sendObject.CreateChild("Label");
    ComposerRect(captionObject).Stretch();
    auto& caption = captionObject.AddComponent<ComposerUi::TextLabel>();
    caption.SetFontSize(26);
    caption.raycastTarget = false;
    view.sendButton = &send;
    view.sendButtonLabel = &caption;
    // Runs before the picker exists, so the field first gets the plain left inset; the enable step
    // widens it when the emoji button is added.
    view.WireLabels();
    bar.SetActive(true);
    return view;
}

// Includes the parts made at run time, because EnsureStatusHint and EnsureEmojiPicker use those
// refs to tell whether they have already built theirs.
void ChatInputView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(inputField);
    r.Remap(sendButton);
    r.Remap(sendButtonLabel);
    r.Remap(statusHint);
    r.Remap(_runtimeStatusHint);
    r.Remap(_emojiButton);
    r.Remap(_emojiPanel);
}

// ---- sending ----

void ChatInputView::TrySend() {
    auto* field = inputField.Get();
    // The in-flight flag is only read here; SetSendInFlight changes it. Submitting from the
    // keyboard bypasses the send button, so its disabled state alone would not stop a second send.
    if (_sendInFlight || !field || !field->interactable()) return;
    const std::string_view text = ComposerTrim(field->text());
    if (text.empty()) return;
    // The field keeps its text, so it is still there if the send fails. The event gets its own
    // string, so a handler may clear the field while using it. Text of nothing but spaces never
    // gets this far.
    SendRequested.Raise(std::string(text));
}

void ChatInputView::SetSendInFlight(bool inFlight) {
    _sendInFlight = inFlight;
    if (auto* button = sendButton.Get()) {
        auto* field = inputField.Get();
        // The end of a send must not re-enable the button while the field is switched off. A
        // missing field counts as switched on.
        button->SetInteractable(!inFlight && (!field || field->interactable()));
    }
}

void ChatInputView::SetInteractable(bool interactable) {
    // Switching the composer on during a send leaves the button disabled until
    // SetSendInFlight(false).
    if (auto* button = sendButton.Get()) button->SetInteractable(interactable && !_sendInFlight);
    if (auto* field = inputField.Get()) field->SetInteractable(interactable);
    if (auto* emoji = _emojiButton.Get()) emoji->SetInteractable(interactable);
    // ToggleEmojiPanel refuses to act while the field is off, so a panel left open here could not
    // be closed by its button.
    if (!interactable)
        if (auto* panel = _emojiPanel.Get()) panel->SetActive(false);
}

void ChatInputView::ClearInput() {
    if (auto* field = inputField.Get()) field->SetText("");
}

void ChatInputView::SetInputText(std::string_view text) {
    if (auto* field = inputField.Get()) field->SetText(std::string(text));
}

// ---- the hint line ----

void ChatInputView::ShowSendError(std::string_view message) {
    // A blank message would show an empty hint, so the general failure text takes its place.
    if (ComposerTrim(message).empty()) {
        ShowStatusHint(Application::ChatUiStrings::SendFailed());
        return;
    }
    ShowStatusHint(message);
}

void ChatInputView::ShowStatusHint(std::string_view message) {
    // Stored before the label is looked up, so the text is recorded even when there is no label to
    // show it.
    _statusText = std::string(message);
    auto* label = EnsureStatusHint();
    if (!label) return;
    ChatUiTheme::SetRtlText(label, message);
    label->sceneObject().SetActive(true);
}

void ChatInputView::HideStatusHint() {
    // Either label may be the one showing, so both are hidden. The stored status text stays as it
    // was.
    if (auto* label = statusHint.Get()) label->sceneObject().SetActive(false);
    if (auto* label = _runtimeStatusHint.Get()) label->sceneObject().SetActive(false);
}

bool ChatInputView::statusVisible() const {
    // Tests each label's own active flag, so a hint can count as visible while an object above it
    // is inactive.
    for (auto* label : {statusHint.Get(), _runtimeStatusHint.Get()})
        if (label && label->sceneObject().activeSelf()) return true;
    return false;
}

// An assigned label comes first, then one built earlier, and only then is a new one made. Under a
// locked layout nothing is created, so the result may be null, as it is when there is no field.
ComposerUi::TextLabel* ChatInputView::EnsureStatusHint() {
    if (auto* label = statusHint.Get()) return label;
    if (ChatUiInspectorLayout::ShouldLockLayout(&sceneObject())) return _runtimeStatusHint.Get();
    if (auto* label = _runtimeStatusHint.Get()) return label;
    auto* field = inputField.Get();
    if (!field) return nullptr;
    // Makes the hint a sibling of the field; in a bar made by Build that parent is the bar itself.
    Platform::SceneObject* parent = field->sceneObject().parent();
    if (!parent) parent = &sceneObject();
    auto& hint = parent->CreateChild("StatusHint");
    auto& rt = ComposerRect(hint);
    rt.SetAnchors({0, 0}, {1, 0});
    rt.SetPivot({0.5f, 0});
    rt.SetAnchoredPosition({0, 4});
    // With anchors stretched across the parent, the negative width means 24 less than the parent:
    // 12 on each side, as the pivot is centred.
    rt.SetSizeDelta({-24, 28});
    auto& label = hint.AddComponent<ComposerUi::TextLabel>();
    ChatUiTheme::StyleBodyLabel(&label, true);
    label.SetColor(ComposerHintColor);
    label.SetAlignment(ComposerUi::HorizontalAlign::Right, ComposerUi::VerticalAlign::Middle);
    label.SetFontSize(22);
    label.raycastTarget = false;
    // Left hidden, since ShowStatusHint sets the text before it activates the label.
    hint.SetActive(false);
    _runtimeStatusHint = &label;
    return &label;
}

// ---- style and layout ----

void ChatInputView::WireLabels() {
    if (auto* caption = sendButtonLabel.Get()) ChatUiTheme::SetRtlText(caption, Application::ChatUiStrings::Send());
    ApplyVisualStyle();
    EnsureInputLayout();
}

void ChatInputView::ApplyVisualStyle(std::optional<float> sendHeightOverride) {
    // The rect handed to the theme is this view's own, unless the enclosing window has a direct
    // child named "Panel" with a rect; the first such child wins.
    const ComposerUi::RectTransform* context = GetComponent<ComposerUi::RectTransform>();
    if (auto* window = GetComponentInParent<Core::Modules::GUI::Window>(true)) {
        Platform::SceneObject& root = window->sceneObject();
        for (std::size_t i = 0; i < root.childCount(); ++i) {
            Platform::SceneObject& child = root.GetChild(i);
            if (child.name() == "Panel")
                if (auto* rect = child.GetComponent<ComposerUi::RectTransform>()) {
                    context = rect;
                    break;
                }
        }
    }
    ChatUiTheme::ApplySendButton(sendButton.Get(), sendButtonLabel.Get(), context, sendHeightOverride);
}

void ChatInputView::SetFieldLeftInset(float inset, bool atLeast) {
    auto* field = inputField.Get();
    if (!field) return;
    auto& rt = ComposerRect(field->sceneObject());
    auto low = rt.offsetMin();
    // With atLeast set, a wider inset survives: 80 stays 80 when 70 is asked for, while without it
    // the result is 70. The lower edge keeps its value.
    low.x = atLeast ? std::max(low.x, inset) : inset;
    rt.SetOffsetMin(low);
}

void ChatInputView::EnsureInputLayout() {
    auto* field = inputField.Get();
    // A locked layout keeps its positions as they are.
    if (!field || ChatUiInspectorLayout::ShouldLockLayout(&sceneObject())) return;
    float w = DefaultSendButtonWidth;
    if (auto* button = sendButton.Get()) {
        auto& rt = ComposerRect(button->sceneObject());
        // A width of 1 or less is taken as not set yet, and the default width is used.
        if (rt.size().x > 1) w = rt.size().x;
        rt.SetAnchors({1, 0.5f}, {1, 0.5f});
        rt.SetPivot({1, 0.5f});
        rt.SetAnchoredPosition({0, 0});
        button->sceneObject().SetAsLastSibling();
    }
    auto& fieldRect = ComposerRect(field->sceneObject());
    fieldRect.SetPivot({0, 0.5f});
    // The field ends 6 units before the send button: a button 140 wide gives a right inset of 146.
    // The left inset depends on whether the emoji button exists by now.
    ComposerStretchInset(fieldRect, _emojiButton ? EmojiButtonInset : PlainInset, 6, w + 6, 6);
    // This method runs at every enable, so the mask is added only if it is absent.
    if (!field->GetComponent<ComposerUi::RectMask2D>()) field->sceneObject().AddComponent<ComposerUi::RectMask2D>();
    ComposerPrepareFieldText(field->textComponent());
    // A placeholder can be another kind of graphic; the cast then gives null, which the helper
    // ignores.
    ComposerPrepareFieldText(dynamic_cast<ComposerUi::TextLabel*>(field->placeholder()));
}

// ---- the emoji picker ----

void ChatInputView::EnsureEmojiPicker() {
    auto* field = inputField.Get();
    // The button ref marks the picker as built, so later enables stop here.
    if (!field || _emojiButton) return;
    const ChatEmojiAsset* asset = ChatEmojiPresentation::Asset();
    // Nothing has been marked yet, so the next enable looks for the table again.
    if (!asset) return;

    auto& buttonObject = sceneObject().CreateChild("EmojiButton");
    auto& buttonRect = ComposerRect(buttonObject);
    buttonRect.SetAnchors({0, 0.5f}, {0, 0.5f});
    buttonRect.SetPivot({0, 0.5f});
    buttonRect.SetSizeDelta({60, 60});
    buttonRect.SetAnchoredPosition({4, 0});
    auto& buttonImage = buttonObject.AddComponent<ComposerUi::Image>();
    buttonImage.SetColor(ComposerEmojiButtonColor);
    auto& button = buttonObject.AddComponent<ComposerUi::Button>();
    button.SetTargetGraphic(&buttonImage);
    auto& labelObject = buttonObject.CreateChild("Label");
    ComposerRect(labelObject).Stretch();
    auto& label = labelObject.AddComponent<ComposerUi::TextLabel>();
    label.SetSpriteAtlas(asset->Atlas);
    label.SetRichText(true);
    // The button shows table entry 0, whatever its code point.
    label.SetText(ChatEmojiPresentation::SpriteTag(0));
    label.SetAlignment(ComposerUi::HorizontalAlign::Center, ComposerUi::VerticalAlign::Middle);
    label.SetFontSize(36);
    label.raycastTarget = false;
    _emojiButton = &button;

    // Layout ran before the button existed, so room is made for it now. A field that already
    // starts further right is left there.
    SetFieldLeftInset(EmojiButtonInset, true);
    if (auto* text = field->textComponent()) text->SetSpriteAtlas(asset->Atlas);

    auto& panel = sceneObject().CreateChild("EmojiPicker");
    auto& panelRect = ComposerRect(panel);
    // Anchored to the bar's top left corner with its own pivot at the bottom left, the panel rises
    // above the bar with a gap of 8.
    panelRect.SetAnchors({0, 1}, {0, 1});
    panelRect.SetPivot({0, 0});
    panelRect.SetAnchoredPosition({4, 8});
    panelRect.SetSizeDelta({EmojiPanelWidth, 204});
    panel.AddComponent<ComposerUi::Image>().SetColor(ComposerEmojiPanelColor);
    auto& grid = panel.AddComponent<ComposerUi::GridLayoutGroup>();
    grid.cellSize = {EmojiCellSize, EmojiCellSize};
    grid.spacing = {EmojiCellSpacing, EmojiCellSpacing};
    grid.padding = {EmojiPanelPadding, EmojiPanelPadding, EmojiPanelPadding, EmojiPanelPadding};
    grid.constraint = ComposerUi::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = EmojiColumns;
    _emojiPanel = &panel;

    std::size_t count = 0;
    // The click handlers hold this ref and test it at each click, so they do nothing once the view
    // can no longer be reached through it.
    Platform::Ref<ChatInputView> self(this);
    for (std::size_t position = 0; position < asset->Entries.size(); ++position) {
        const char32_t code = asset->Entries[position].CodePoint;
        if (!ChatEmojiAsset::InEmojiRange(code)) continue;
        // Entries out of range were skipped above and take no place in the picker. The count runs
        // on past the capacity, which is why it is capped after the loop.
        if (++count > ChatEmojiPresentation::PickerCapacity) continue;
        // Each cell is a copy of the emoji button, with its label, atlas and rich text setting.
        // The copies are made before the toggle handler is attached below, so the button they come
        // from has no click handler yet. The tag uses the table position and not the cell's place
        // in the grid, since skipped entries make the two differ.
        auto& cell = Platform::Instantiate(buttonObject, &panel);
        cell.SetName("Emoji_" + ComposerHex(code));
        if (auto* cellLabel = cell.GetComponentInChildren<ComposerUi::TextLabel>(true))
            cellLabel->SetText(ChatEmojiPresentation::SpriteTag(position));
        if (auto* cellButton = cell.GetComponent<ComposerUi::Button>())
            _cellClicks += cellButton->onClick.Subscribe([self, code] {
                if (auto* view = self.Get()) view->InsertEmoji(code);
            });
    }
    const std::size_t shown = std::min(count, ChatEmojiPresentation::PickerCapacity);
    // The division is done in floating point so that a partly filled row counts: with six columns,
    // 7 pictures would need 2 rows.
    const float rows = std::ceil(static_cast<float>(shown) / EmojiColumns);
    // Replaces the provisional height set above, counting one gap for each row plus the padding at
    // top and bottom.
    panelRect.SetSizeDelta({EmojiPanelWidth, rows * (EmojiCellSize + EmojiCellSpacing) + 2 * EmojiPanelPadding});
    panel.SetActive(false);
    _emojiToggle = button.onClick.Subscribe([self] {
        if (auto* view = self.Get()) view->ToggleEmojiPanel();
    });
}

void ChatInputView::ToggleEmojiPanel() {
    auto* field = inputField.Get();
    auto* panel = _emojiPanel.Get();
    // A field that is switched off keeps the panel from opening.
    if (!field || !panel || !field->interactable()) return;
    panel->SetActive(!panel->activeSelf());
}

void ChatInputView::InsertEmoji(char32_t codePoint) {
    auto* field = inputField.Get();
    if (!field || !field->interactable() || _sendInFlight) return;
    // Adds the character at the end of the text, wherever the caret was. It is the plain Unicode
    // character and not a sprite tag, so the message that is sent carries no markup.
    const std::string text = field->text() + ChatEmojiPresentation::Utf8(codePoint);
    field->SetText(text);
    // The caret counts code points and not bytes: after "hi" and one emoji the text is six bytes
    // long and the caret goes to 3. The text is set first so that this position exists.
    field->SetCaretPosition(static_cast<int>(ComposerCodePoints(text)));
    if (auto* panel = _emojiPanel.Get()) panel->SetActive(false);
    // Gives the field the focus again, so typing can go on after the pick.
    field->ActivateInputField();
}

// ---- lifecycle ----

void ChatInputView::OnEnable() {
    Platform::Ref<ChatInputView> self(this);
    if (auto* button = sendButton.Get())
        _sendClick = button->onClick.Subscribe([self] {
            if (auto* view = self.Get()) view->TrySend();
        });
    if (auto* field = inputField.Get())
        _submit = field->onSubmit.Subscribe([self](const std::string&) {
            if (auto* view = self.Get()) view->TrySend();
        });
    // Styling comes before layout because the layout reads the send button's width to place the
    // field's right edge.
    ApplyVisualStyle();
    EnsureInputLayout();
    EnsureEmojiPicker();
}

// Closes the picker so that the next enable starts with it shut. Only the send and submit handlers
// are dropped, as OnEnable subscribes them anew; the picker's own handlers stay, because the
// picker is built once.
void ChatInputView::OnDisable() {
    if (auto* panel = _emojiPanel.Get()) panel->SetActive(false);
    _sendClick.Disconnect();
    _submit.Disconnect();
}

}  // namespace Quillmoor::Chat::Presentation
