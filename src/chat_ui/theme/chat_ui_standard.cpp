/*
 * Maps the controls and panels of the chat windows to ChatUiTheme calls, so that windows share one
 * set of choices. The button methods all end in StyleAction, which settles image, label, role
 * colours and font size in that order. The panel methods find their parts by the names of direct
 * children and skip a part that is absent. No state is kept here, so each method can be called
 * again on the same objects.
 */
#include "chat_ui/theme/chat_ui_standard.h"

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Chat::Presentation {

namespace {

// Looks one level down only and returns the first child of that name; an object of the same name
// deeper in the tree is not found.
Platform::SceneObject* StandardDirectChild(Platform::SceneObject& parent, std::string_view name) {
    for (std::size_t i = 0; i < parent.childCount(); ++i)
        if (Platform::SceneObject& child = parent.GetChild(i); child.name() == name) return &child;
    return nullptr;
}

}  // namespace

void ChatUiStandard::StyleTab(Platform::UI::Button* button, bool active, const Platform::UI::TextLabel* fontReference) {
    if (!button) return;
    if (auto* image = dynamic_cast<Platform::UI::Image*>(button->targetGraphic()))
        ChatUiTheme::StyleTabButton(image, active);
    // Every label under the button gets the tab's text style, so a tab with several labels changes
    // as a whole.
    for (Platform::UI::TextLabel* label : button->sceneObject().GetComponentsInChildren<Platform::UI::TextLabel>(true))
        ChatUiTheme::StyleTabLabel(label, active, fontReference);
}

// Styles one button by role. The image must sit on the button's own object, while the label may be
// anywhere below it; either may be absent, and the other is still styled.
void ChatUiStandard::StyleAction(Platform::UI::Button* button, ActionRole role, std::string_view text,
                                 const Platform::UI::TextLabel* fontReference, std::optional<float> labelFontSize) {
    if (!button) return;
    Platform::SceneObject& object = button->sceneObject();
    auto* image = object.GetComponent<Platform::UI::Image>();
    // A target graphic that is already set is kept; the button's own image only fills an empty
    // slot.
    if (!button->targetGraphic() && image) button->SetTargetGraphic(image);
    auto* label = object.GetComponentInChildren<Platform::UI::TextLabel>(true);
    // The text goes in before the role styling. With an empty text the label keeps its words, and
    // the role branch below still gives it the body font and plain-text mode.
    if (!text.empty()) ChatUiTheme::SetRtlText(label, text, fontReference);
    switch (role) {
        case ActionRole::Destructive:
            // ChatUiTheme's primary and secondary helpers have no destructive form, so this branch
            // repeats their label steps itself. A change to how those helpers treat labels has to
            // be made here too, or the roles drift apart.
            ChatUiTheme::StyleActionButton(image, false, true);
            if (label) {
                ChatUiTheme::ApplyBodyFont(label, fontReference);
                label->SetRichText(false);
                if (ChatUiTheme::CanTheme(label)) {
                    label->SetColor(ChatUiTheme::Palette().ActionButtonText);
                    label->SetBold(true);
                }
                label->SetAlignment(Platform::UI::HorizontalAlign::Center, Platform::UI::VerticalAlign::Middle);
            }
            break;
        case ActionRole::Secondary: ChatUiTheme::StyleSecondaryButton(image, label, true, fontReference); break;
        case ActionRole::Primary: ChatUiTheme::StylePrimaryButton(image, label, true, fontReference); break;
    }
    // The role styles set no font size, so without labelFontSize the label keeps its current one.
    if (labelFontSize && label && ChatUiTheme::CanTheme(label)) label->SetFontSize(*labelFontSize);
    // The label lets pointer hits through and the image takes them, so the whole face of the
    // button reacts, its text included.
    if (label) label->raycastTarget = false;
    if (image) image->raycastTarget = true;
}

void ChatUiStandard::StylePanelHeader(Platform::UI::TextLabel* title, std::string_view text,
                                      const Platform::UI::TextLabel* fontReference) {
    ChatUiTheme::ApplyPanelHeaderTitle(title, text, fontReference);
}

void ChatUiStandard::StyleHubActionRow(Platform::UI::Button* friendRequests, Platform::UI::Button* browseFriends,
                                       Platform::UI::Button* addFriend, const Platform::UI::TextLabel* fontReference) {
    using Application::ChatUiStrings;
    StyleAction(friendRequests, ActionRole::Secondary, ChatUiStrings::FriendRequests(), fontReference,
                HubActionRowLabelFontSize);
    StyleAction(browseFriends, ActionRole::Secondary, ChatUiStrings::AllFriends(), fontReference,
                HubActionRowLabelFontSize);
    // Adding a friend is the row's one primary action; the two browsing buttons beside it are
    // secondary.
    StyleAction(addFriend, ActionRole::Primary, ChatUiStrings::AddFriend(), fontReference, HubActionRowLabelFontSize);
}

void ChatUiStandard::StyleHubGroupsActions(Platform::UI::Button* browseGroups, Platform::UI::Button* createGroup,
                                           const Platform::UI::TextLabel* fontReference) {
    using Application::ChatUiStrings;
    StyleAction(browseGroups, ActionRole::Secondary, ChatUiStrings::AllGroups(), fontReference,
                PanelActionLabelFontSize);
    StyleAction(createGroup, ActionRole::Primary, ChatUiStrings::CreateGroup(), fontReference,
                PanelActionLabelFontSize);
}

// Needs a direct child "Panel" with a RectTransform and does nothing otherwise. Header and close
// button are handled independently, so either may be absent.
void ChatUiStandard::ApplyPanelChrome(Platform::SceneObject* windowRoot) {
    if (!windowRoot) return;
    Platform::SceneObject* panel = StandardDirectChild(*windowRoot, "Panel");
    auto* panelRect = panel ? panel->GetComponent<Platform::UI::RectTransform>() : nullptr;
    if (!panelRect) return;
    Platform::SceneObject* header = StandardDirectChild(*panel, "Header");
    Platform::SceneObject* close = ChatUiLayoutUtility::FindPanelCloseButton(panel);
    // Under the layout lock only parent and sibling order are touched; rectangles, band and button
    // style stay as they were laid out.
    if (ChatUiInspectorLayout::ShouldLockLayout(windowRoot)) {
        // The template's own chrome, only put on top.
        if (header) {
            if (header->parent() != panel) header->SetParent(panel, false);
            header->SetAsLastSibling();
        }
        if (close) {
            if (close->parent() != panel) close->SetParent(panel, false);
            // Done after the header's own SetAsLastSibling, so the close button ends up last and
            // above the band. Swapping the two blocks would put the header over it.
            close->SetAsLastSibling();
        }
        return;
    }
    if (header)
        if (auto* headerRect = header->GetComponent<Platform::UI::RectTransform>()) {
            ChatUiTheme::ApplyStandardHeaderRect(headerRect, 0);
            ChatUiTheme::ApplyHeaderBand(headerRect);
            // The header is raised before the close button is styled, in the same order as in the
            // locked branch.
            header->SetAsLastSibling();
        }
    if (close) ChatUiTheme::ApplyCloseButton(panelRect, close);
}

void ChatUiStandard::ApplyListPanelLayout(Platform::SceneObject* panel) {
    if (!panel) return;
    // The screens of a list panel share one content rectangle; a panel that has only some of these
    // children gets just those laid out.
    for (std::string_view name : {"ScreenState", "AddFriendPanel", "RequestsPanel"})
        if (Platform::SceneObject* child = StandardDirectChild(*panel, name)) ApplyListWindowContentArea(child);
}

void ChatUiStandard::ApplyListWindowContentArea(Platform::SceneObject* target) {
    if (!target) return;
    if (auto* rect = target->GetComponent<Platform::UI::RectTransform>()) ChatUiTheme::ApplyListWindowContentRect(rect);
}

// Only "ScreenState" is laid out, at the fixed scale 1 and not at the current panel scale.
void ChatUiStandard::ApplyChatPanelLayout(Platform::SceneObject* panel) {
    if (!panel) return;
    if (Platform::SceneObject* screen = StandardDirectChild(*panel, "ScreenState"))
        if (auto* rect = screen->GetComponent<Platform::UI::RectTransform>()) ChatUiTheme::ApplyChatScreenContentRect(rect, 1);
}

}  // namespace Quillmoor::Chat::Presentation
