// The group windows' templates in code: the named objects the windows and the run-time layout
// look for. Each window is left inactive under its parent (the hub), as a modal child.

#include "chat_ui/groups/group_create_window.h"
#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/groups/group_list_window.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Application::ChatUiStrings;

// The base step for the helpers below: a child on the parent's layer whose rect fills the parent.
// Callers that want another place or size change the rect afterwards.
Platform::SceneObject& GroupBuildNode(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = parent.CreateChild(name);
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object).Stretch();
    return object;
}

// A rect of that size at that offset from the parent's top centre.
Platform::SceneObject& GroupBuildTopNode(Platform::SceneObject& parent, const char* name, Platform::Vector2 size,
                                         float top) {
    Platform::SceneObject& object = GroupBuildNode(parent, name);
    UI::RectTransform& rect = UI::EnsureRectTransform(object);
    // Replaces the stretch from GroupBuildNode: with both anchors and the pivot on the top centre,
    // the size delta is the real size and the offset runs from the parent's top edge.
    rect.SetAnchors({0.5f, 1}, {0.5f, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta(size);
    // Y grows upwards, so the distance is negated: top 92 becomes y -92.
    rect.SetAnchoredPosition({0, -top});
    return object;
}

UI::TextLabel& GroupBuildLabel(Platform::SceneObject& parent, const char* name) {
    auto& label = GroupBuildNode(parent, name).AddComponent<UI::TextLabel>();
    // Labels let pointer hits through, so a button's text does not take the press meant for the
    // button.
    label.raycastTarget = false;
    return label;
}

// Adds the image that serves as the button's graphic, the button itself and a centred child named
// Label. A caller that passes label always gets the text back through it; with null that step is
// skipped.
UI::Button& GroupBuildButton(Platform::SceneObject& object, UI::TextLabel** label = nullptr) {
    auto& image = object.AddComponent<UI::Image>();
    auto& button = object.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    UI::TextLabel& text = GroupBuildLabel(object, "Label");
    text.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    if (label) *label = &text;
    return button;
}

Platform::SceneObject& GroupBuildWindowRoot(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& root = GroupBuildNode(parent, name);
    root.AddComponent<UI::Canvas>();
    root.AddComponent<UI::GraphicRaycaster>();
    // Made before the Panel that each Build adds, so it lies behind the panel and fills the whole
    // window area.
    GroupBuildNode(root, "ModalBackdrop").AddComponent<UI::Image>();
    return root;
}

// Borrowed pointers into the scene tree, handed from the state view helper to a Build; they own
// nothing.
struct GroupBuildState {
    ChatScreenStateView* view;
    Platform::SceneObject* content;
};

// A button's label: one line, centred, white.
void GroupBuildButtonText(UI::TextLabel& label) {
    label.SetFontSize(24);
    label.SetBold(true);
    label.SetColor({1, 1, 1, 1});
    label.SetWrap(false);
    label.SetOverflow(UI::TextOverflow::Ellipsis);
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
}

// The screen-state view "ScreenState" with its four overlays.
GroupBuildState GroupBuildStateView(Platform::SceneObject& panel) {
    Platform::SceneObject& stateObject = GroupBuildNode(panel, "ScreenState");
    auto& state = stateObject.AddComponent<ChatScreenStateView>();
    Platform::SceneObject& content = GroupBuildNode(stateObject, "Content");
    Platform::SceneObject& loading = GroupBuildNode(stateObject, "Loading");
    // The loading text is fixed here. Empty and Error start without text, as their message comes
    // with the state, such as the one GroupListFlow::Load passes for no groups.
    GroupBuildLabel(loading, "Text").SetText("...");
    Platform::SceneObject& empty = GroupBuildNode(stateObject, "Empty");
    Platform::SceneObject& error = GroupBuildNode(stateObject, "Error");
    Platform::SceneObject& blocker = GroupBuildNode(stateObject, "InputBlocker");
    blocker.AddComponent<UI::Image>().SetColor({0, 0, 0, 0});
    state._loadingRoot = &loading;
    state._contentRoot = &content;
    state._emptyRoot = &empty;
    state._errorRoot = &error;
    state._emptyText = &GroupBuildLabel(empty, "Text");
    state._errorText = &GroupBuildLabel(error, "Text");
    return {&state, &content};
}

// A vertical scroll list under `parent`; its content object.
UI::RectTransform& GroupBuildScroll(Platform::SceneObject& parent, const char* name, const char* contentName) {
    Platform::SceneObject& scrollObject = GroupBuildNode(parent, name);
    auto& scroll = scrollObject.AddComponent<UI::ScrollRect>();
    // The list hangs under the viewport, whose mask cuts off rows that scroll past its edges.
    Platform::SceneObject& viewport = GroupBuildNode(scrollObject, "Viewport");
    viewport.AddComponent<UI::Image>();
    viewport.AddComponent<UI::RectMask2D>();
    Platform::SceneObject& list = GroupBuildNode(viewport, contentName);
    scroll.SetViewport(viewport.GetComponent<UI::RectTransform>());
    scroll.SetContent(list.GetComponent<UI::RectTransform>());
    return *list.GetComponent<UI::RectTransform>();
}

UI::InputField& GroupBuildInput(Platform::SceneObject& panel, const char* name, float top, float height) {
    Platform::SceneObject& object = GroupBuildTopNode(panel, name, {600, height}, top);
    object.AddComponent<UI::Image>().SetColor(ChatUiTheme::InputFieldBackgroundColor());
    auto& input = object.AddComponent<UI::InputField>();
    // Text and placeholder share one inset area, so they fill the same space and keep off the
    // box's edge.
    Platform::SceneObject& area = GroupBuildNode(object, "Text Area");
    LayoutWords::StretchWithInsets(UI::EnsureRectTransform(area), 12, 8, 12, 8);
    auto& placeholder = GroupBuildLabel(area, "Placeholder");
    auto& text = GroupBuildLabel(area, "Text");
    ChatUiTheme::ApplyBodyFont(&text);
    text.SetColor(ChatUiTheme::InputTextColor());
    text.SetAlignment(UI::HorizontalAlign::Right, UI::VerticalAlign::Middle);
    input.SetTextComponent(&text);
    input.SetPlaceholder(&placeholder);
    return input;
}

// A member row: its card, the three labels the row finds by name; the buttons are made by the row.
ChatMemberItemView& GroupBuildMemberRow(Platform::SceneObject& parent) {
    Platform::SceneObject& row = GroupBuildNode(parent, "MemberItemTemplate");
    row.AddComponent<UI::Image>();
    GroupBuildLabel(row, "Name");
    GroupBuildLabel(row, "Role");
    GroupBuildLabel(row, "Presence");
    // Added after the three labels so that they are there when the view looks for them.
    auto& view = row.AddComponent<ChatMemberItemView>();
    // Inactive, so the template itself does not show; a clone has to be activated.
    row.SetActive(false);
    return view;
}

}  // namespace

GroupListWindow& GroupListWindow::Build(Platform::SceneObject& parent) {
    Platform::SceneObject& root = GroupBuildWindowRoot(parent, "GroupListWindow");
    auto& window = root.AddComponent<GroupListWindow>();
    Platform::SceneObject& panel = GroupBuildNode(root, "Panel");
    panel.AddComponent<UI::Image>();
    ChatUiTheme::SetRtlText(&GroupBuildLabel(GroupBuildNode(panel, "Header"), "Title"), ChatUiStrings::AllGroups());
    // OnEnable connects only the buttons it finds, so both button references have to be set before
    // the window is next enabled.
    window.backButton = &GroupBuildButton(GroupBuildNode(panel, "CloseBtn"));
    UI::TextLabel* createLabel = nullptr;
    window.createGroupButton = &GroupBuildButton(GroupBuildNode(panel, "CreateGroupButton"), &createLabel);
    GroupBuildButtonText(*createLabel);
    const GroupBuildState state = GroupBuildStateView(panel);
    window._screenState = state.view;
    // The list sits under Content, so it goes with the content state and not with the empty or
    // error overlay.
    window.listRoot = &GroupBuildScroll(*state.content, "Scroll", "List");
    // The template hangs on the root and not in the list, so it is not laid out as one of the
    // rows.
    Platform::SceneObject& row = GroupBuildNode(root, "GroupItemTemplate");
    row.AddComponent<UI::Image>();
    row.AddComponent<UI::Button>();
    GroupBuildLabel(row, "Name");
    GroupBuildLabel(row, "Subtitle");
    window.itemTemplate = &row.AddComponent<GroupItemView>();
    row.SetActive(false);
    root.SetActive(false);
    return window;
}

GroupCreateWindow& GroupCreateWindow::Build(Platform::SceneObject& parent) {
    Platform::SceneObject& root = GroupBuildWindowRoot(parent, "GroupCreateWindow");
    auto& window = root.AddComponent<GroupCreateWindow>();
    Platform::SceneObject& panel = GroupBuildNode(root, "Panel");
    panel.AddComponent<UI::Image>();
    window.titleText = &GroupBuildLabel(GroupBuildNode(panel, "Header"), "Title");
    window.backButton = &GroupBuildButton(GroupBuildNode(panel, "CloseBtn"));
    const GroupBuildState state = GroupBuildStateView(panel);
    window._screenState = state.view;
    // The form sits over the state view's content, in the panel's top half.
    Platform::SceneObject& form = *state.content;
    // The captions take the same 600 width as the inputs, so their right edges line up. They use
    // GroupBuildTopNode because GroupBuildLabel would fill the form.
    auto caption = [&](const char* name, float top) -> UI::TextLabel& {
        auto& label = GroupBuildTopNode(form, name, {600, 44}, top).AddComponent<UI::TextLabel>();
        label.raycastTarget = false;
        ChatUiTheme::StyleBodyLabel(&label);
        label.SetAlignment(UI::HorizontalAlign::Right, UI::VerticalAlign::Middle);
        return label;
    };
    // Tops are laid out by hand from the form's top edge. The name caption covers 40 to 84 and its
    // input 92 to 164; the description caption covers 196 to 240 and its input 248 to 408; the
    // button covers 452 to 524. Changing one height means moving what lies below it.
    window.nameLabel = &caption("NameLabel", 40);
    window.nameInput = &GroupBuildInput(form, "NameInput", 92, 72);
    window.descriptionLabel = &caption("DescriptionLabel", 196);
    window.descriptionInput = &GroupBuildInput(form, "DescriptionInput", 248, 160);
    UI::TextLabel* createLabel = nullptr;
    window.createButton = &GroupBuildButton(GroupBuildTopNode(form, "CreateButton", {320, 72}, 452), &createLabel);
    GroupBuildButtonText(*createLabel);
    window.createLabel = createLabel;
    // The coins message borrows the error overlay's label, so it and an error text cannot stand
    // side by side.
    window._insufficientCoinsTarget = state.view->_errorText;
    root.SetActive(false);
    return window;
}

GroupDetailsWindow& GroupDetailsWindow::Build(Platform::SceneObject& parent) {
    Platform::SceneObject& root = GroupBuildWindowRoot(parent, "GroupDetailsWindow");
    auto& window = root.AddComponent<GroupDetailsWindow>();
    // Unlike in the list window, only the state view and the member template are linked here. The
    // other parts are known by their names, so renaming one means changing the code that looks for
    // it.
    Platform::SceneObject& panel = GroupBuildNode(root, "Panel");
    panel.AddComponent<UI::Image>();
    GroupBuildNode(panel, "Header");
    GroupBuildButton(GroupBuildNode(panel, "CloseBtn"));
    // Fixed at 64 to 104 from the panel's top, while GroupName and Description start out filling
    // the panel.
    GroupBuildTopNode(panel, "GroupName_Name", {640, 40}, 64).AddComponent<UI::TextLabel>().raycastTarget = false;
    GroupBuildLabel(panel, "GroupName");
    GroupBuildLabel(panel, "Description");
    const GroupBuildState state = GroupBuildStateView(panel);
    window._screenState = state.view;
    GroupBuildScroll(*state.content, "MessageScrollView", "MessageContent");
    // Invite and open chat are never made at run time: the template carries them.
    Platform::SceneObject& footer = GroupBuildNode(panel, "FooterDock");
    GroupBuildButton(GroupBuildNode(footer, "InviteButton"));
    GroupBuildButton(GroupBuildNode(footer, "OpenChatButton"));
    window._memberItemTemplate = &GroupBuildMemberRow(root);
    root.SetActive(false);
    return window;
}

}  // namespace Quillmoor::Chat::Presentation
