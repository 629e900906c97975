// The screen layouts of the chat windows, applied to a window's "Panel" after the window chrome:
// the chat screen (header labels and the input bar), list screens with their header action
// buttons, the group list, and group details with its footer dock and join-requests section.

#include <algorithm>
#include <cctype>
#include <vector>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_standard.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using LayoutWords::DirectChild;
using LayoutWords::Ensure;
using LayoutWords::Locked;
using LayoutWords::RectOf;

constexpr const char* ScreenLabelNames[] = {"Title", "Subtitle", "Username", "Presence", "GroupName", "MemberCount"};

// Places a label in a horizontal slice of its parent, from 8% to 92% of the width and between two
// fractions of the height. In a header 100 high, 0.40 to 0.64 gives a band 24 high, starting 40
// above the bottom.
void ScreenRibbonBand(UI::RectTransform& rect, float from, float to) {
    rect.SetAnchors({0.08f, from}, {0.92f, to});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetAnchoredPosition({0, 0});
}

void ScreenMiddle(UI::TextLabel& text) { text.SetAlignment(text.horizontalAlignment(), UI::VerticalAlign::Middle); }

// The order of the names decides, not the order of the children: with Title and Username both
// present, Title is taken.
Platform::SceneObject* ScreenFirstChildOf(Platform::SceneObject* panel, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (Platform::SceneObject* found = DirectChild(panel, name)) return found;
    return nullptr;
}

// A direct child goes first, because the deep search could return a namesake nested in an earlier
// child before it.
Platform::SceneObject* ScreenChatInput(Platform::SceneObject* panel) {
    if (Platform::SceneObject* direct = DirectChild(panel, "ChatInput")) return direct;
    return LayoutWords::FindDeep(panel, "ChatInput");
}

void ScreenEveryScrollList(Platform::SceneObject& panel) {
    for (UI::ScrollRect* scroll : panel.GetComponentsInChildren<UI::ScrollRect>(true)) {
        if (ChatUiLayoutUtility::IsChatMessageScroll(scroll))
            ChatUiLayoutUtility::ConfigureChatMessageScrollList(scroll);
        else
            ChatUiLayoutUtility::ConfigureScrollList(scroll, true);
    }
}

// The non-Latin word is compared as it stands; "send" may be anywhere and in either case, so
// "BtnSEND" matches.
bool ScreenLooksLikeSend(const std::string& name) {
    if (name.find("\u0627\u0631\u0633\u0627\u0644") != std::string::npos) return true;
    std::string lower(name);
    // The unsigned type matters: bytes of non-Latin letters can be negative as plain char, which
    // tolower must not be given.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("send") != std::string::npos;
}

// Stretched with insets from the panel's edges: (left, bottom) and (right, top).
void ScreenInsets(UI::RectTransform& rect, float left, float bottom, float right, float top) {
    LayoutWords::StretchWithInsets(rect, left, bottom, right, top);
}

// The input bar: along the panel's bottom, 22·s up, 80·s high, 56·s in from each side.
void ScreenInputBarRect(UI::RectTransform& rect, float s, float height) {
    // Both vertical anchors lie on the bottom edge, so the offsets are plain heights above it. At
    // s = 0.5 and height 40 the bar is 28 in from each side and spans 11 to 51.
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 0});
    rect.SetOffsetMin({56 * s, 22 * s});
    rect.SetOffsetMax({-56 * s, 22 * s + height});
    rect.SetLocalScale({1, 1, 1});
}

// Styles labels already inside the header. On a first pass they may still be on the panel, and
// then ReapplyChatHeaderLabels moves and styles them later.
void ScreenChatHeaderStyling(Platform::SceneObject& panel) {
    Platform::SceneObject* header = DirectChild(&panel, "Header");
    if (!header) return;
    ChatUiLayoutUtility::DisableRaycastOnImage(header);
    for (const char* name : {"Title", "Subtitle", "GroupName", "MemberCount", "Username", "Presence"}) {
        Platform::SceneObject* child = DirectChild(header, name);
        if (!child) continue;
        if (auto* graphic = child->GetComponent<UI::Graphic>()) graphic->raycastTarget = false;
        auto* text = child->GetComponent<UI::TextLabel>();
        if (!text) continue;
        const std::string n = name;
        const bool title = n == "Title" || n == "GroupName" || n == "Username";
        if (title)
            ChatUiTheme::StylePanelHeaderTitle(text, text);
        else
            ChatUiTheme::StyleChatHeaderLabel(text, true, false);
    }
}

void ScreenHeaderActionButtons(Platform::SceneObject& panel) {
    // Collected before anything moves: SetAsLastSibling changes the child order, so moving buttons
    // during the walk would skip some and meet others twice.
    std::vector<Platform::SceneObject*> buttons;
    for (std::size_t i = 0; i < panel.childCount(); ++i) {
        Platform::SceneObject& child = panel.GetChild(i);
        const std::string& name = child.name();
        if (name == "Header" || name == "ScreenState" || name == "ChatInput" || name == "FooterDock" ||
            name == "RequestsSection" || name == "AdminActions")
            continue;
        auto* button = child.GetComponent<UI::Button>();
        if (!button || ChatUiLayoutUtility::IsCloseButton(*button)) continue;
        buttons.push_back(&child);
    }
    for (std::size_t n = 0; n < buttons.size(); ++n) {
        Platform::SceneObject& child = *buttons[n];
        // Each button is 52 high and the step is 68, leaving 16 between them: tops at 20, 88, 156.
        const float top = 20 + 68 * static_cast<float>(n);
        if (UI::RectTransform* rect = RectOf(&child)) {
            rect->SetAnchors({1, 1}, {1, 1});
            rect->SetPivot({1, 1});
            rect->SetSizeDelta({220, 52});
            rect->SetAnchoredPosition({-24, -top});
            child.SetAsLastSibling();
        }
        if (auto* image = child.GetComponent<UI::Image>()) {
            image->raycastTarget = true;
            // White leaves a sprite's own colours unchanged. Without a sprite the theme styles the
            // button, and only the first in the stack, at 20, is passed true.
            if (image->sprite())
                image->SetColor(Platform::Color::White());
            else
                ChatUiTheme::StyleActionButton(image, top <= 20, false);
        }
    }
}

// A label band hanging from the panel's top: t below it, h high, 24 in from the left, r from the right.
void ScreenTextBand(Platform::SceneObject* object, float top, float height, Platform::Color color) {
    UI::RectTransform* rect = RectOf(object);
    if (!rect) return;
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    // Heights count downward from the top edge: 112 down and 48 high gives offsets of -160 and
    // -112.
    rect->SetOffsetMin({24, -(top + height)});
    rect->SetOffsetMax({-24, -top});
    rect->SetLocalScale({1, 1, 1});
    if (auto* graphic = object->GetComponent<UI::Graphic>()) {
        graphic->raycastTarget = false;
        graphic->SetColor(color);
    }
}

// Each name is tried everywhere before the next one, so an alias is used only when the first name
// is nowhere on the panel. The dock goes first, which finds buttons an earlier pass moved there.
Platform::SceneObject* ScreenFooterButton(Platform::SceneObject& dock, Platform::SceneObject& panel,
                                          std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (Platform::SceneObject* found = DirectChild(&dock, name)) return found;
        if (Platform::SceneObject* found = DirectChild(&panel, name)) return found;
        if (Platform::SceneObject* found = LayoutWords::FindDeep(&panel, name)) return found;
    }
    return nullptr;
}

ChatScreenStateView* ScreenFirstStateView(Platform::SceneObject& panel) {
    return panel.GetComponentInChildren<ChatScreenStateView>(true);
}

// The state overlays fill the panel inside the given insets.
void ScreenStateArea(Platform::SceneObject& panel, float top, float bottom, float sides) {
    ChatScreenStateView* view = ScreenFirstStateView(panel);
    UI::RectTransform* rect = view ? RectOf(&view->sceneObject()) : nullptr;
    if (!rect) return;
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({sides, bottom});
    rect->SetOffsetMax({-sides, -top});
    rect->SetLocalScale({1, 1, 1});
}

// The blocker the state view switches on while loading; made as its first child when missing.
void ScreenStateInputBlocker(Platform::SceneObject& panel) {
    ChatScreenStateView* view = ScreenFirstStateView(panel);
    if (!view || !RectOf(&view->sceneObject())) return;
    Platform::SceneObject& owner = view->sceneObject();
    Platform::SceneObject* blocker = DirectChild(&owner, "InputBlocker");
    if (!blocker) {
        blocker = &LayoutWords::EnsureChild<UI::Image>(owner, "InputBlocker");
        blocker->SetSiblingIndex(0);
    }
    LayoutWords::Stretch(UI::EnsureRectTransform(*blocker));
    if (auto* image = blocker->GetComponent<UI::Image>()) {
        image->SetColor({0, 0, 0, 0.01f});
        image->raycastTarget = false;
    }
    // A pass ends with the blocker off, even if it was showing before.
    blocker->SetActive(false);
}

}  // namespace

bool ChatUiLayoutUtility::HasChatInput(Platform::SceneObject* panel) { return ScreenChatInput(panel) != nullptr; }

// Moves one name label and one status label from the panel into the header and hides the labels
// left behind. On a later pass the moved labels are no longer direct children of the panel, so the
// searches pass them by and they stay where they are.
void ChatUiLayoutUtility::ReapplyChatHeaderLabels(Platform::SceneObject* panel) {
    if (!panel || Locked(panel)) return;
    Platform::SceneObject* header = DirectChild(panel, "Header");
    if (!header) return;
    if (Platform::SceneObject* peer = DirectChild(panel, "PeerHeader")) peer->SetActive(false);
    Platform::SceneObject* name = ScreenFirstChildOf(panel, {"Title", "Username", "GroupName"});
    Platform::SceneObject* status = ScreenFirstChildOf(panel, {"Subtitle", "Presence", "MemberCount"});
    for (const char* label : ScreenLabelNames)
        if (Platform::SceneObject* child = DirectChild(panel, label); child && child != name && child != status)
            child->SetActive(false);
    const float s = ChatUiTheme::GetPanelScale(panel);
    if (UI::RectTransform* rect = RectOf(name)) {
        name->SetParent(header, false);
        ScreenRibbonBand(*rect, 0.40f, 0.64f);
        if (auto* text = name->GetComponent<UI::TextLabel>()) {
            ChatUiTheme::StyleRibbonTitle(text, 20 * s);
            ScreenMiddle(*text);
        }
    }
    if (UI::RectTransform* rect = RectOf(status)) {
        status->SetParent(header, false);
        ScreenRibbonBand(*rect, 0.10f, 0.32f);
        if (auto* text = status->GetComponent<UI::TextLabel>()) {
            ChatUiTheme::StyleRibbonSubtitle(text, 13 * s);
            ScreenMiddle(*text);
        }
    }
    // Catches what the first loop passed over, such as a second Title sharing the chosen one's
    // name. A chosen label without a rectangle was not moved and is hidden here too; the two lines
    // below show it again.
    for (const char* label : ScreenLabelNames)
        if (Platform::SceneObject* child = DirectChild(panel, label)) child->SetActive(false);
    if (name) name->SetActive(true);
    if (status) status->SetActive(true);
}

// Works from the outside in: scale, bar rectangle, send button, then the text field in the space
// that is left. The sizes are multiples of s, so the bar keeps its proportions when the panel
// scale changes.
void ChatUiLayoutUtility::ConfigureChatInputWidget(Platform::SceneObject* bar) {
    if (!bar || Locked(bar)) return;
    // The enclosing chat window's panel decides the scale; outside a chat window the bar itself.
    Platform::SceneObject* context = bar;
    if (IChatWindow* window = bar->GetComponentInParent<IChatWindow>(true)) {
        Platform::SceneObject* windowPanel = DirectChild(&window->AsWindow().sceneObject(), "Panel");
        // A chat window whose Panel is missing or has no rectangle leaves the context null; it
        // does not fall back to the bar.
        context = windowPanel && RectOf(windowPanel) ? windowPanel : nullptr;
    }
    const float s = ChatUiTheme::GetPanelScale(context);
    if (auto* image = bar->GetComponent<UI::Image>()) {
        image->SetColor(ChatUiTheme::InputBackgroundColor());
        image->raycastTarget = true;
    }
    if (UI::RectTransform* rect = RectOf(bar)) ScreenInputBarRect(*rect, s, 80 * s);
    // 8·s less than the bar, which leaves 4·s above and below the centred button.
    const float h = 72 * s;
    UI::Button* send = nullptr;
    UI::Button* last = nullptr;
    // The first button with a send-like name wins; failing that, the last button below the bar.
    // The bar itself may carry a button and is passed over.
    for (UI::Button* button : bar->GetComponentsInChildren<UI::Button>(true)) {
        if (&button->sceneObject() == bar) continue;
        last = button;
        if (!send && ScreenLooksLikeSend(button->sceneObject().name())) send = button;
    }
    if (!send) send = last;
    if (send)
        if (UI::RectTransform* rect = RectOf(&send->sceneObject())) {
            Platform::SceneObject& object = send->sceneObject();
            // The anchors below refer to the bar, so a button nested deeper is lifted out first.
            if (object.parent() != bar) object.SetParent(bar, false);
            rect->SetAnchors({1, 0.5f}, {1, 0.5f});
            rect->SetPivot({1, 0.5f});
            // Width follows height at the reference proportions: a reference twice as wide as high
            // would give 144 by 72 at s = 1.
            rect->SetSizeDelta({ChatUiTheme::SendButtonReferenceWidth / ChatUiTheme::SendButtonReferenceHeight * h, h});
            rect->SetAnchoredPosition({-4 * s, 0});
            rect->SetLocalScale({1, 1, 1});
            auto* label = object.GetComponentInChildren<UI::TextLabel>(true);
            // The theme multiplies the height by the panel scale itself.
            ChatUiTheme::ApplySendButton(send, label, RectOf(context), h / s);
        }
    if (auto* field = bar->GetComponentInChildren<UI::InputField>(true)) {
        if (auto* image = field->sceneObject().GetComponent<UI::Image>()) {
            image->SetColor(ChatUiTheme::InputFieldBackgroundColor());
            image->raycastTarget = true;
        }
        // The send button takes its width plus 4·s from the right edge; an inset of that width
        // plus 18·s leaves 14·s between button and field.
        if (UI::RectTransform* rect = RectOf(&field->sceneObject()))
            ScreenInsets(*rect, 12 * s, 6 * s,
                         18 * s + ChatUiTheme::SendButtonReferenceWidth / ChatUiTheme::SendButtonReferenceHeight * h,
                         6 * s);
        if (UI::TextLabel* text = field->textComponent()) {
            text->SetColor(ChatUiTheme::InputTextColor());
            text->SetAlignment(UI::HorizontalAlign::Right, text->verticalAlignment());
        }
        if (UI::Graphic* placeholder = field->placeholder()) {
            placeholder->SetColor(ChatUiTheme::MetaColor());
            if (auto* text = dynamic_cast<UI::TextLabel*>(placeholder))
                text->SetAlignment(UI::HorizontalAlign::Right, text->verticalAlignment());
        }
    }
}

// The order matters: the chrome comes first because later steps overwrite parts of it, the input
// bar and the labels follow, then the lists, and the close button last. A locked panel is left as
// it is.
void ChatUiLayoutUtility::ApplyChatScreenLayout(Platform::SceneObject* panel) {
    if (!panel || Locked(panel)) return;
    ApplyLuxuryWindowChrome(panel, true);
    ScreenChatHeaderStyling(*panel);
    Platform::SceneObject* bar = ScreenChatInput(panel);
    if (bar && RectOf(bar)) ConfigureChatInputWidget(bar);
    ScreenStateArea(*panel, ChatUiTheme::GetChatScreenContentTopInset(1), 168, 52);
    ReapplyChatHeaderLabels(panel);
    // Labels moved into the header on an earlier pass keep their ribbon bands: the chrome's title
    // style above would otherwise pull the name into the header-title band on every later pass.
    if (Platform::SceneObject* header = DirectChild(panel, "Header")) {
        if (UI::RectTransform* rect = RectOf(ScreenFirstChildOf(header, {"Title", "Username", "GroupName"})))
            ScreenRibbonBand(*rect, 0.40f, 0.64f);
        if (UI::RectTransform* rect = RectOf(ScreenFirstChildOf(header, {"Subtitle", "Presence", "MemberCount"})))
            ScreenRibbonBand(*rect, 0.10f, 0.32f);
    }
    // Puts the bar along the bottom again but keeps the height it already has; 80·s serves only
    // when that height is zero or less.
    if (UI::RectTransform* rect = RectOf(bar)) {
        const float s = ChatUiTheme::GetPanelScale(panel);
        const float height = rect->size().y > 0 ? rect->size().y : 80 * s;
        ScreenInputBarRect(*rect, s, height);
    }
    ScreenEveryScrollList(*panel);
    ClearDecorativeSurfaces(panel);
    ReapplyCloseButton(panel);
}

// Runs the chrome and the content areas first, then stacks the panel's buttons, sets up the lists
// and leaves the input blocker switched off.
void ChatUiLayoutUtility::ApplyListScreenLayout(Platform::SceneObject* panel) {
    if (!panel || Locked(panel)) return;
    ApplyLuxuryWindowChrome(panel, false);
    ChatUiStandard::ApplyPanelContentAreas(panel);
    ScreenHeaderActionButtons(*panel);
    for (UI::ScrollRect* scroll : panel->GetComponentsInChildren<UI::ScrollRect>(true)) ConfigureScrollList(scroll, true);
    ScreenStateInputBlocker(*panel);
    ReapplyCloseButton(panel);
    ClearDecorativeSurfaces(panel);
}

// Takes the same steps as ApplyListScreenLayout except for the button stack, so a change to the
// shared steps usually belongs in both.
void ChatUiLayoutUtility::ApplyGroupListScreenLayout(Platform::SceneObject* panel) {
    if (!panel || Locked(panel)) return;
    ApplyLuxuryWindowChrome(panel, false);
    ChatUiStandard::ApplyPanelContentAreas(panel);
    for (UI::ScrollRect* scroll : panel->GetComponentsInChildren<UI::ScrollRect>(true)) ConfigureScrollList(scroll, true);
    ScreenStateInputBlocker(*panel);
    ReapplyCloseButton(panel);
    ClearDecorativeSurfaces(panel);
}

// Pins the button to its parent's top right corner, 24 in from the side and the given distance
// down. The button's own lock is asked, so a single one can keep its place.
void ChatUiLayoutUtility::ApplyGroupDetailsHeaderButton(Platform::SceneObject* button, float top, Platform::Color color) {
    if (!button || Locked(button)) return;
    UI::RectTransform* rect = RectOf(button);
    if (!rect) return;
    rect->SetAnchors({1, 1}, {1, 1});
    rect->SetPivot({1, 1});
    rect->SetSizeDelta({168, 56});
    rect->SetAnchoredPosition({-24, -top});
    if (auto* image = button->GetComponent<UI::Image>()) image->SetColor(color);
}

// Sets the static part of the screen with the requests section hidden.
// ApplyGroupDetailsDynamicInsets has to run afterwards to show the section, because a pass here
// hides it again.
void ChatUiLayoutUtility::ApplyGroupDetailsLayout(Platform::SceneObject* panel) {
    if (!panel || Locked(panel)) return;
    ApplyLuxuryWindowChrome(panel, false);
    ApplyTopBand(RectOf(DirectChild(panel, "Header")), 0, 0);
    ScreenTextBand(DirectChild(panel, "GroupName"), 112, 48, ChatUiTheme::BodyTextColor());
    ScreenTextBand(DirectChild(panel, "Description"), 168, 40, ChatUiTheme::SubtitleColor());
    ApplyGroupDetailsFooterDock(panel);
    ApplyGroupDetailsRequestsSection(panel, 0, false);
    // The bottom inset of 100 is what ApplyGroupDetailsDynamicInsets returns when there are no
    // requests to show.
    ScreenStateArea(*panel, GroupDetailsTopInset, 100, 24);
    for (UI::ScrollRect* scroll : panel->GetComponentsInChildren<UI::ScrollRect>(true)) ConfigureScrollList(scroll, true);
}

// Brings the group's buttons together in one dock. The first FooterDock is kept, further ones give
// it their children and are destroyed, and one is made when there is none. Then each known button
// is found, renamed, moved in and given its half.
void ChatUiLayoutUtility::ApplyGroupDetailsFooterDock(Platform::SceneObject* panel) {
    if (!panel || Locked(panel)) return;
    Platform::SceneObject* dock = nullptr;
    // Gathered first, because destroying a dock during the walk would shift the child indexes.
    std::vector<Platform::SceneObject*> surplus;
    for (std::size_t i = 0; i < panel->childCount(); ++i)
        if (Platform::SceneObject& child = panel->GetChild(i); child.name() == "FooterDock") {
            if (!dock)
                dock = &child;
            else
                surplus.push_back(&child);
        }
    // The children move before the dock goes, otherwise they would be destroyed with it. Index 0
    // is enough, since each move shortens the list.
    for (Platform::SceneObject* extra : surplus) {
        while (extra->childCount() > 0) extra->GetChild(0).SetParent(dock, false);
        // At once: a later pass in this frame must not find it.
        Platform::DestroyImmediate(*extra);
    }
    if (!dock) dock = &LayoutWords::EnsureChild(*panel, "FooterDock");
    if (UI::RectTransform* rect = RectOf(dock)) {
        rect->SetAnchors({0, 0}, {1, 0});
        rect->SetPivot({0.5f, 0});
        rect->SetOffsetMin({24, 16});
        // The dock spans 16 to 96 above the bottom, under the state area's 100 and the requests
        // section's 108.
        rect->SetOffsetMax({-24, 16 + GroupDetailsFooterHeight});
        rect->SetLocalScale({1, 1, 1});
    }
    // The names go from preferred to alias, and the button ends up with the first; left picks the
    // half of the dock.
    struct Slot {
        std::initializer_list<const char*> names;
        bool left;
    };
    // Buttons on the same side get the same rectangle, so two that are active together lie over
    // each other; which one shows is not decided here.
    const Slot slots[] = {
        {{"InviteButton", "\u062f\u0639\u0648\u062aButton"}, true},
        {{"JoinButton"}, true},
        {{"OpenChatButton", "\u06af\u0641\u062a\u06af\u0648Button"}, false},
        {{"LeaveButton"}, false},
        {{"DeleteGroupButton"}, false},
    };
    for (const Slot& slot : slots) {
        Platform::SceneObject* button = ScreenFooterButton(*dock, *panel, slot.names);
        if (!button) continue;
        const char* first = *slot.names.begin();
        if (button->name() != first) button->SetName(first);
        if (button->parent() != dock) button->SetParent(dock, false);
        UI::RectTransform* rect = RectOf(button);
        if (!rect) continue;
        if (slot.left) {
            // The halves leave 16 in the middle: in a dock 400 wide, 0 to 192 on the left and 208
            // to 400 on the right.
            rect->SetAnchors({0, 0}, {0.5f, 1});
            rect->SetOffsetMin({0, 0});
            rect->SetOffsetMax({-8, 0});
        } else {
            rect->SetAnchors({0.5f, 0}, {1, 1});
            rect->SetOffsetMin({8, 0});
            rect->SetOffsetMax({0, 0});
        }
        rect->SetPivot({0.5f, 0.5f});
        rect->SetLocalScale({1, 1, 1});
    }
}

// Prepares the scroll view and sets the visibility even on a locked panel; that lock only keeps
// the rectangles below as they are. A hidden section is not placed, so showing it takes a call
// with both visible and the height.
void ChatUiLayoutUtility::ApplyGroupDetailsRequestsSection(Platform::SceneObject* panel, float height, bool visible) {
    Platform::SceneObject* section = DirectChild(panel, "RequestsSection");
    if (!section) return;
    EnsureGroupDetailsRequestsScroll(section);
    section->SetActive(visible);
    UI::RectTransform* rect = RectOf(section);
    if (!visible || Locked(panel) || !rect) return;
    // A smaller height is raised to 292, the most that ApplyGroupDetailsDynamicInsets works out
    // (240 + 52).
    const float sectionHeight = std::max(height, 292.0f);
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetPivot({0.5f, 0});
    rect->SetOffsetMin({24, 108});
    rect->SetOffsetMax({-24, 108 + sectionHeight});
    if (UI::RectTransform* header = RectOf(DirectChild(section, "RequestsHeader"))) {
        header->SetAnchors({0, 1}, {1, 1});
        header->SetPivot({0.5f, 1});
        header->SetOffsetMin({0, -GroupDetailsRequestsHeaderHeight});
        header->SetOffsetMax({0, 0});
    }
    Platform::SceneObject* scrollObject = DirectChild(section, "RequestScroll");
    if (UI::RectTransform* scrollRect = RectOf(scrollObject)) {
        scrollRect->SetAnchors({0, 0}, {1, 1});
        scrollRect->SetPivot({0.5f, 0.5f});
        scrollRect->SetOffsetMin({0, 0});
        scrollRect->SetOffsetMax({0, -48});
        // False keeps the rectangle just set; true would stretch the list over the header.
        ConfigureScrollList(scrollObject->GetComponent<UI::ScrollRect>(), false);
    }
}

// Returns the section's list content and builds what is missing. When RequestsList already lies
// inside RequestScroll, just the unset links are filled in; otherwise scroll view, viewport and
// content are put together around an existing RequestsList or a new one.
UI::RectTransform* ChatUiLayoutUtility::EnsureGroupDetailsRequestsScroll(Platform::SceneObject* section) {
    if (!section) return nullptr;
    Platform::SceneObject* contentObject = LayoutWords::FindDeep(section, "RequestsList");
    Platform::SceneObject* scrollObject = DirectChild(section, "RequestScroll");
    UI::ScrollRect* scroll = scrollObject ? scrollObject->GetComponent<UI::ScrollRect>() : nullptr;
    if (contentObject && scroll && contentObject->IsChildOf(*scrollObject)) {
        UI::RectTransform* content = RectOf(contentObject);
        if (!scroll->content() && content) scroll->SetContent(content);
        // With no viewport set, the scroll view answers its own rectangle; equality therefore
        // means unset.
        if (scroll->viewport() == RectOf(scrollObject))
            if (UI::RectTransform* viewport = RectOf(DirectChild(scrollObject, "Viewport"))) scroll->SetViewport(viewport);
        ConfigureRequestsListContent(content);
        return content;
    }
    // A locked section that has a scroll object is left as built, and the result is null if it
    // holds no RequestsList. Without a scroll object, one is made in spite of the lock.
    if (Locked(section) && scrollObject) return RectOf(contentObject);
    if (!scrollObject) scrollObject = &LayoutWords::EnsureChild<UI::ScrollRect>(*section, "RequestScroll");
    auto& scrollView = Ensure<UI::ScrollRect>(*scrollObject);
    scrollView.horizontal = false;
    scrollView.vertical = true;
    scrollView.movementType = UI::ScrollRect::MovementType::Clamped;
    Platform::SceneObject* viewportObject = DirectChild(scrollObject, "Viewport");
    if (!viewportObject)
        viewportObject = &LayoutWords::EnsureChild<UI::Image, UI::Mask>(*scrollObject, "Viewport");
    if (UI::RectTransform* viewport = RectOf(viewportObject)) {
        if (!Locked(viewportObject)) LayoutWords::Stretch(*viewport);
        auto& image = Ensure<UI::Image>(*viewportObject);
        // Fully transparent, yet still a raycast target, so a drag that starts between rows
        // reaches the list.
        image.SetColor(Platform::Color{0, 0, 0, 0});
        image.raycastTarget = true;
        Ensure<UI::Mask>(*viewportObject).showMaskGraphic = false;
        scrollView.SetViewport(viewport);
    }
    // A list found elsewhere in the section is moved with its rows, not replaced.
    if (!contentObject)
        contentObject = &LayoutWords::EnsureChild(*viewportObject, "RequestsList");
    else if (contentObject->parent() != viewportObject)
        contentObject->SetParent(viewportObject, false);
    UI::RectTransform* content = RectOf(contentObject);
    if (content) {
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        content->SetSizeDelta({0, 0});
        scrollView.SetContent(content);
        ConfigureRequestsListContent(content);
    }
    if (UI::RectTransform* rect = RectOf(scrollObject)) {
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, -48});
    }
    return content;
}

// Unlike the other list contents, this one has no margins and leaves the anchors to the caller.
// When ConfigureScrollList runs on the list later, it writes its own spacing of 10 and its margins
// over these.
void ChatUiLayoutUtility::ConfigureRequestsListContent(UI::RectTransform* content) {
    if (!content) return;
    Platform::SceneObject& object = content->sceneObject();
    content->SetLocalScale({1, 1, 1});
    DisableRaycastOnImage(&object);
    auto& fitter = Ensure<UI::ContentSizeFitter>(object);
    fitter.horizontalFit = UI::ContentSizeFitter::FitMode::Unconstrained;
    fitter.verticalFit = UI::ContentSizeFitter::FitMode::PreferredSize;
    auto& layout = Ensure<UI::VerticalLayoutGroup>(object);
    layout.childAlignment = UI::TextAnchor::UpperCenter;
    layout.spacing = 8;
    layout.padding = {0, 0, 0, 0};
    layout.childControlWidth = true;
    layout.childControlHeight = true;
    layout.childForceExpandWidth = true;
    layout.childForceExpandHeight = false;
    layout.SetDirty();
}

// Works out the room the requests take and fits the state area and the section to it; applying the
// returned inset to the members list is left to the caller. One request gives 112 + 52 = 164 and
// returns 264; three give 336, cut to 240, plus 52 = 292, and return 392.
float ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(Platform::SceneObject* panel, bool showRequests, int count) {
    if (!panel || Locked(panel)) return 100;
    // A count of zero or less hides the section even when requests are wanted.
    const bool show = showRequests && count > 0;
    const float requestsHeight =
        show ? std::min(static_cast<float>(count) * GroupDetailsRequestItemHeight, GroupDetailsRequestsMaxHeight) + 52
             : 0;
    ScreenStateArea(*panel, GroupDetailsTopInset, requestsHeight + 100, 24);
    ApplyGroupDetailsRequestsSection(panel, requestsHeight, show);
    return requestsHeight + 100;
}

}  // namespace Quillmoor::Chat::Presentation
