/*
 * Builds, fills and arranges one group row. EnsureLayout runs its work once, finding or making the
 * child parts and keeping them in refs that the later steps use. Bind stores the group, writes the
 * texts, settles the action button and the time label, and ends in RefreshLayout, which places the
 * parts by anchors. The flag _actionVisible ties these steps together: SetActionButton raises it,
 * SetMeta reads it to decide whether the time may show, and RefreshLayout reads it to choose the
 * text width. Clicks run the other way, from the buttons through the connections made in OnEnable
 * to the row's two events.
 */
#include "chat_ui/rows/group_item_view.h"

#include <exception>
#include <functional>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using LayoutWords::Ensure;

// Depth first from the root itself: the first object of that name that carries T.
template <typename T>
T* GroupRowFind(Platform::SceneObject& root, std::string_view name) {
    T* found = nullptr;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<bool(Platform::SceneObject&)> walk = [&](Platform::SceneObject& o) {
        // A matching name without a T does not end the search: found stays null and the walk goes
        // on into that object's children.
        if (o.name() == name)
            if ((found = o.GetComponent<T>())) return true;
        for (std::size_t i = 0; i < o.childCount(); ++i)
            if (walk(o.GetChild(i))) return true;
        return false;
    };
    walk(root);
    return found;
}

// Wrapping is off and overflow is an ellipsis, so a long name or message stays on one line. The
// font sizes passed in are starting values: RefreshLayout later raises the name from 28 to 30 and
// the subtitle from 22 to 24.
void GroupRowLabel(UI::TextLabel& label, float size, bool bold, UI::HorizontalAlign align) {
    ChatUiTheme::ApplyBodyFont(&label);
    label.SetFontSize(size);
    label.SetBold(bold);
    label.SetAlignment(align, UI::VerticalAlign::Middle);
    label.SetWrap(false);
    label.SetOverflow(UI::TextOverflow::Ellipsis);
    label.raycastTarget = false;
}

UI::TextLabel& GroupRowText(Platform::SceneObject& parent, const char* name) {
    return LayoutWords::MakeChild(parent, name).AddComponent<UI::TextLabel>();
}

UI::Image& GroupRowImage(Platform::SceneObject& parent, const char* name, Platform::Color color) {
    auto& image = LayoutWords::MakeChild(parent, name).AddComponent<UI::Image>();
    image.SetColor(color);
    return image;
}

// Makes the rect cover exactly the given fractions of its parent, since zero offsets leave no
// margin around the anchors. In a row 128 high, a band from 0.1 to 0.5 spans 12.8 to 64, so it is
// 51.2 high.
void GroupRowBand(UI::RectTransform& rect, Platform::Vector2 min, Platform::Vector2 max) {
    rect.SetAnchors(min, max);
    rect.SetPivot({0.5f, 0.5f});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    rect.SetAnchoredPosition({0, 0});
}

void GroupRowShow(Platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

template <typename T>
Platform::SceneObject* GroupRowObject(const Platform::Ref<T>& ref) {
    T* target = ref.Get();
    return target ? &target->sceneObject() : nullptr;
}

// An empty string counts as blank too, because the search then finds no character at all.
bool GroupRowBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// Compares the squared distance over all four channels, so 1e-10 allows a distance of about
// 0.00001. That absorbs float rounding while keeping the row's action colours apart.
bool GroupRowSameColor(Platform::Color a, Platform::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

Platform::Color GroupItemView::OnlineDot() { return ChatUiTheme::OnlinePresenceDotColor(); }
Platform::Color GroupItemView::OfflineDot() { return ChatUiTheme::OfflinePresenceDotColor(); }

// Has to cover each ref that the copy constructor copies. A clone also copies _layoutApplied, so
// it does not search for its parts again, and a ref left out here would go on pointing into the
// source row.
void GroupItemView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(nameText);
    r.Remap(subtitleText);
    r.Remap(metaText);
    r.Remap(onlineIndicator);
    r.Remap(unreadBadge);
    r.Remap(unreadCountText);
    r.Remap(pinnedIndicator);
    r.Remap(mutedIndicator);
    r.Remap(button);
    r.Remap(actionButton);
    r.Remap(actionLabel);
    r.Remap(avatarImage);
    r.Remap(avatarInitial);
    r.Remap(onlineDotImage);
    r.Remap(actionButtonImage);
}

// The layout comes first because it may create or find the buttons subscribed to below. The
// handlers hold a Ref instead of a bare this and do nothing when it yields null. They read the
// group at click time, so a rebind needs no new subscription.
void GroupItemView::OnEnable() {
    EnsureLayout();
    Platform::Ref<GroupItemView> self(this);
    if (UI::Button* row = button.Get())
        _rowClick = row->onClick.Subscribe([self] {
            if (GroupItemView* view = self.Get()) view->Clicked.Raise(view->_groupModel);
        });
    if (UI::Button* action = actionButton.Get())
        _actionClick = action->onClick.Subscribe([self] {
            // Unlike Clicked, which passes on whatever is bound, even null, this event is raised
            // only while a group is bound.
            if (GroupItemView* view = self.Get(); view && view->_groupModel) view->ActionRequested.Raise(view->_groupModel);
        });
}

void GroupItemView::OnDisable() {
    _rowClick.Disconnect();
    _actionClick.Disconnect();
}

// Adopts parts that are already assigned, then parts found by name, and builds some of those still
// missing. A HorizontalLayoutGroup on the root is removed, because it would position the children
// itself and compete with the anchors set in RefreshLayout.
void GroupItemView::EnsureLayout() {
    if (_layoutApplied) return;
    // Set before the lock check, so a row that was locked on its first pass stays unbuilt even if
    // the lock is lifted later.
    _layoutApplied = true;
    Platform::SceneObject& root = sceneObject();
    if (ChatUiInspectorLayout::ShouldLockLayout(&root) || !root.GetComponent<UI::RectTransform>()) return;

    // Card.
    if (auto* row = root.GetComponent<UI::HorizontalLayoutGroup>()) Platform::Destroy(*row);
    auto* rootImage = root.GetComponent<UI::Image>();
    ChatUiTheme::ApplyListRowBackground(rootImage);
    if (!button) button = root.GetComponent<UI::Button>();
    // A target graphic that the template already chose is kept; the root image only fills the gap.
    if (UI::Button* own = button.Get(); own && !own->targetGraphic() && rootImage) own->SetTargetGraphic(rootImage);
    auto& sizes = Ensure<UI::LayoutElement>(root);
    sizes.SetMinHeight(PreferredHeight);
    sizes.SetPreferredHeight(PreferredHeight);
    sizes.SetFlexibleWidth(1);

    // Avatar, hidden in a group row.
    if (!avatarImage) {
        UI::Image& avatar = GroupRowImage(root, "Avatar", AvatarBackground);
        avatar.raycastTarget = false;
        UI::TextLabel& initial = GroupRowText(avatar.sceneObject(), "Initial");
        initial.SetBold(true);
        initial.SetFontSize(28);
        initial.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        initial.SetColor(Platform::Color::White());
        UI::EnsureRectTransform(initial.sceneObject()).Stretch();
        avatarImage = &avatar;
        avatarInitial = &initial;
    }
    GroupRowShow(GroupRowObject(avatarImage), false);

    // Presence dot, hidden too.
    if (!onlineIndicator) {
        UI::Image& dot = GroupRowImage(root, "OnlineIndicator", OfflineDot());
        dot.raycastTarget = false;
        onlineIndicator = &dot.sceneObject();
        onlineDotImage = &dot;
    } else if (!onlineDotImage) {
        onlineDotImage = onlineIndicator->GetComponent<UI::Image>();
    }
    // Applies to an authored dot as well as a new one: 14 by 14, 16 in from the left edge and
    // centred vertically.
    if (auto* dotRect = LayoutWords::RectOf(onlineIndicator.Get())) {
        dotRect->SetAnchors({0, 0.5f}, {0, 0.5f});
        dotRect->SetPivot({0, 0.5f});
        dotRect->SetAnchoredPosition({16, 0});
        dotRect->SetSizeDelta({14, 14});
    }
    GroupRowShow(onlineIndicator.Get(), false);

    // Texts, directly under the root.
    if (!nameText) nameText = GroupRowFind<UI::TextLabel>(root, "Name");
    // Name and subtitle are only looked up, never built, so both refs can stay null and later code
    // has to allow for that.
    if (!subtitleText) subtitleText = GroupRowFind<UI::TextLabel>(root, "Subtitle");
    // RefreshLayout gives these texts bands as fractions of their parent, so they must hang
    // directly under the root for those fractions to refer to the whole row.
    for (UI::TextLabel* text : {nameText.Get(), subtitleText.Get()})
        if (text && text->sceneObject().parent() != &root) text->sceneObject().SetParent(&root, false);
    if (UI::TextLabel* name = nameText.Get()) {
        GroupRowLabel(*name, 28, true, UI::HorizontalAlign::Right);
        ChatUiTheme::StyleBodyLabel(name, false);
    }
    if (UI::TextLabel* subtitle = subtitleText.Get()) {
        GroupRowLabel(*subtitle, 22, false, UI::HorizontalAlign::Right);
        ChatUiTheme::StyleBodyLabel(subtitle, true);
    }

    // Time column and unread badge.
    if (!metaText) metaText = GroupRowFind<UI::TextLabel>(root, "Meta");
    // From here on metaText is set, which the dereference on the next line relies on.
    if (!metaText) metaText = &GroupRowText(root, "Meta");
    GroupRowLabel(*metaText, 20, false, UI::HorizontalAlign::Left);
    ChatUiTheme::StyleMetaLabel(metaText.Get());
    if (!unreadBadge) {
        UI::Image& badge = GroupRowImage(root, "UnreadBadge", UnreadBadgeColor);
        ChatUiTheme::ApplyCountBadge(&badge);
        UI::TextLabel& count = GroupRowText(badge.sceneObject(), "Count");
        count.SetBold(true);
        count.SetFontSize(18);
        count.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        count.SetColor(Platform::Color::White());
        UI::EnsureRectTransform(count.sceneObject()).Stretch();
        unreadBadge = &badge.sceneObject();
        unreadCountText = &count;
    }
    GroupRowShow(unreadBadge.Get(), false);

    // Action button.
    if (!actionButton) actionButton = GroupRowFind<UI::Button>(root, "ActionButton");
    if (!actionButton) {
        UI::Image& image = GroupRowImage(root, "ActionButton", JoinActionColor);
        image.raycastTarget = true;
        auto& made = image.sceneObject().AddComponent<UI::Button>();
        made.SetTargetGraphic(&image);
        UI::TextLabel& label = GroupRowText(image.sceneObject(), "Label");
        UI::EnsureRectTransform(label.sceneObject()).Stretch();
        label.SetBold(true);
        label.SetFontSize(20);
        label.SetAutoSize(true);
        label.SetAutoSizeRange(16, 20);
        label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        label.SetColor(Platform::Color::White());
        actionButton = &made;
        actionButtonImage = &image;
        actionLabel = &label;
    } else {
        // The target graphic may be absent or no Image. The cast then gives null and
        // actionButtonImage keeps its earlier value; if that is null too, SetActionButton changes
        // the label and the interactable state but no colour.
        if (auto* image = dynamic_cast<UI::Image*>(actionButton->targetGraphic())) actionButtonImage = image;
        if (!actionLabel) actionLabel = actionButton->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
    }
    // Stays hidden until Bind knows the membership and SetActionButton shows it.
    GroupRowShow(GroupRowObject(actionButton), false);

    // Stray labels straight under the root.
    for (UI::TextLabel* text : root.GetComponentsInChildren<UI::TextLabel>(true)) {
        Platform::SceneObject& object = text->sceneObject();
        // Labels nested deeper, such as the one inside the button, belong to their own part and
        // are left alone. The exemption below goes by object name, so a new label placed directly
        // under the root needs its name in that list to stay visible.
        if (object.parent() != &root) continue;
        const std::string& name = object.name();
        if (name == "Name" || name == "Subtitle" || name == "Meta" || name == "Label" || name == "Count" ||
            name == "Initial")
            continue;
        object.SetActive(false);
    }
}

// The order matters. The subtitle's active state and the action button are settled before
// RefreshLayout, which measures the columns from both, and the button comes before SetMeta, which
// gives way to it.
void GroupItemView::Bind(Group group) {
    EnsureLayout();
    _groupModel = std::move(group);
    if (!_groupModel) return;
    const Domain::ChatGroupModel& model = *_groupModel;
    GroupRowShow(GroupRowObject(avatarImage), false);
    ChatUiTheme::SetRtlText(nameText.Get(), model.Name);
    // The description wins over the last message. If it is blank and there is no message, or the
    // message is blank as well, the subtitle object is switched off and the name gets the taller
    // band.
    std::string subtitle;
    if (!GroupRowBlank(model.Description))
        subtitle = model.Description;
    else if (model.LastMessage)
        subtitle = model.LastMessage->Text;
    if (UI::TextLabel* text = subtitleText.Get()) {
        ChatUiTheme::SetRtlText(text, subtitle);
        text->sceneObject().SetActive(!GroupRowBlank(subtitle));
    }
    SetUnread(0);
    HideGroupDecorations();
    GroupRowShow(pinnedIndicator.Get(), false);
    GroupRowShow(mutedIndicator.Get(), false);
    ConfigureActionButton(model.Membership);
    // Zero stands for "no message", which SetMeta treats as nothing to show.
    SetMeta(model.LastMessage ? model.LastMessage->CreateTimeUnix : 0);
    RefreshLayout();
}

// Runs the button set-up again because its colour comes from the theme. Without a bound group
// there is no membership to go by, so the button is left as it is.
void GroupItemView::ApplyLiveThemeColors() {
    ChatUiTheme::StyleBodyLabel(nameText.Get(), false);
    ChatUiTheme::StyleBodyLabel(subtitleText.Get(), true);
    if (_groupModel) ConfigureActionButton(_groupModel->Membership);
}

void GroupItemView::ConfigureActionButton(Domain::ChatGroupMembershipState membership) {
    using Application::ChatUiStrings;
    using State = Domain::ChatGroupMembershipState;
    switch (membership) {
        case State::Owner:
        case State::Admin:
        case State::Member: SetActionButton(ChatUiStrings::OpenGroupChat(), true, OpenActionColor); break;
        case State::JoinRequestPending:
            SetActionButton(ChatUiStrings::JoinRequestSent(), false, PendingActionColor);
            break;
        // Any state not listed above, including one added to the enum later, is offered as a group
        // to join.
        default: SetActionButton(ChatUiStrings::JoinGroup(), true, JoinActionColor); break;
    }
}

// Without a button it returns before raising _actionVisible, which leaves the time label free to
// show.
void GroupItemView::SetActionButton(std::string_view label, bool interactable, Platform::Color color) {
    UI::Button* action = actionButton.Get();
    if (!action) return;
    _actionVisible = true;
    action->sceneObject().SetActive(true);
    action->SetInteractable(interactable);
    // The colour serves as a selector here. The open and join colours each pick a theme style, and
    // any other value is painted with PendingActionColor, so passing a new colour needs a new
    // branch.
    if (UI::Image* image = actionButtonImage.Get()) {
        if (GroupRowSameColor(color, OpenActionColor))
            ChatUiTheme::StyleActionButton(image, true, false);
        else if (GroupRowSameColor(color, JoinActionColor))
            ChatUiTheme::StyleActionButton(image, false, false);
        else
            image->SetColor(PendingActionColor);
    }
    ChatUiTheme::SetRtlText(actionLabel.Get(), label);
    // The time label's band, 0.74 to 0.96, lies inside the button's columns, 0.62 to 0.96, so only
    // one of them may show.
    GroupRowShow(GroupRowObject(metaText), false);
}

void GroupItemView::SetMeta(std::int64_t unixSeconds) {
    UI::TextLabel* meta = metaText.Get();
    if (!meta) return;
    const auto hide = [&] {
        meta->SetText("");
        meta->sceneObject().SetActive(false);
    };
    if (unixSeconds < 1 || _actionVisible) return hide();
    try {
        // The date is compared after conversion to local time, so the calendar day decides and not
        // the age. A message sent at 23:50 and bound at 00:10 shows its date, though it is only 20
        // minutes old.
        const Platform::DateTime local = Platform::DateTime::FromUnixTimeSeconds(unixSeconds).ToLocalTime();
        const Platform::DateTime today = Platform::Clock::Current().LocalNow().Date();
        meta->SetText(local.ToString(local.Date() == today ? "HH:mm" : "MM/dd HH:mm"));
        // Needed because an earlier Bind may have switched the label off.
        meta->sceneObject().SetActive(true);
    } catch (const std::exception&) {
        // A time stamp that cannot be converted or formatted costs the row its time label, not the
        // whole Bind.
        hide();
    }
}

// 99 reads "99" and 100 reads "99+", which keeps the text within three characters. Zero and
// negative counts hide the badge.
void GroupItemView::SetUnread(int count) {
    if (Platform::SceneObject* badge = unreadBadge.Get()) badge->SetActive(count > 0);
    if (UI::TextLabel* text = unreadCountText.Get()) text->SetText(count < 100 ? std::to_string(count) : "99+");
}

void GroupItemView::HideGroupDecorations() {
    Platform::SceneObject& root = sceneObject();
    if (Platform::SceneObject* avatar = GroupRowObject(avatarImage)) {
        avatar->SetActive(false);
        // Moves the avatar out of any column object that holds it, keeping its local placement.
        if (avatar->parent() != &root) avatar->SetParent(&root, false);
    }
    GroupRowShow(LayoutWords::DirectChild(&root, "AvatarColumn"), false);
    if (UI::Image* dot = onlineDotImage.Get())
        ChatUiTheme::ApplyPresenceDot(dot, false, 14, false);
    else
        GroupRowShow(onlineIndicator.Get(), false);
}

bool GroupItemView::SubtitleShown() const {
    UI::TextLabel* subtitle = subtitleText.Get();
    return subtitle && subtitle->sceneObject().activeSelf();
}

// Safe to repeat, since it sets absolute values and adds nothing to what an earlier call left.
// Under the lock it returns before touching anything.
void GroupItemView::RefreshLayout() {
    Platform::SceneObject& root = sceneObject();
    if (ChatUiInspectorLayout::ShouldLockLayout(&root)) return;
    EnsureLayout();
    HideGroupDecorations();
    // With the button shown the texts end at 0.58, leaving a gap of 0.04 before the button starts
    // at 0.62; without it they run to 0.94.
    const float right = _actionVisible ? GroupTextColumnMaxWithAction : GroupTextColumnMaxFull;
    const bool subtitleShown = SubtitleShown();
    // With a subtitle the name takes the upper band, 0.54 to 0.9, about 46 of the row's 128. Alone
    // it takes 0.28 to 0.9, about 79.
    if (UI::TextLabel* name = nameText.Get()) {
        if (auto* rect = name->sceneObject().GetComponent<UI::RectTransform>())
            GroupRowBand(*rect, {GroupTextColumnMin, subtitleShown ? 0.54f : 0.28f}, {right, 0.9f});
        name->SetFontSize(30);
        name->SetBold(true);
        name->SetAlignment(UI::HorizontalAlign::Right, UI::VerticalAlign::Middle);
        ChatUiTheme::StyleBodyLabel(name, false);
    }
    if (UI::TextLabel* subtitle = subtitleText.Get(); subtitle && subtitleShown) {
        if (auto* rect = subtitle->sceneObject().GetComponent<UI::RectTransform>())
            GroupRowBand(*rect, {GroupTextColumnMin, 0.1f}, {right, 0.5f});
        subtitle->SetFontSize(24);
        subtitle->SetBold(false);
        subtitle->SetAlignment(UI::HorizontalAlign::Right, UI::VerticalAlign::Middle);
        ChatUiTheme::StyleBodyLabel(subtitle, true);
    }
    if (UI::TextLabel* meta = metaText.Get(); meta && meta->sceneObject().activeSelf())
        if (auto* rect = meta->sceneObject().GetComponent<UI::RectTransform>())
            GroupRowBand(*rect, {0.74f, 0.58f}, {0.96f, 0.92f});
    if (UI::Button* action = actionButton.Get(); action && _actionVisible)
        if (auto* rect = action->sceneObject().GetComponent<UI::RectTransform>()) {
            // Both vertical anchors are 0.5, so the band itself has no height and the next call
            // gives it 52 around the row's middle. The band has to come first, because it resets
            // the offsets and would wipe out that height.
            GroupRowBand(*rect, {GroupActionColumnMin, 0.5f}, {GroupActionColumnMax, 0.5f});
            rect->SetSizeWithCurrentAnchors(UI::Axis::Vertical, 52);
        }
    // The LayoutElement tells a parent layout the height to reserve, while the rect is also sized
    // directly for a parent that does not control it.
    auto& sizes = Ensure<UI::LayoutElement>(root);
    sizes.SetMinHeight(PreferredHeight);
    sizes.SetPreferredHeight(PreferredHeight);
    if (auto* rect = root.GetComponent<UI::RectTransform>())
        rect->SetSizeWithCurrentAnchors(UI::Axis::Vertical, PreferredHeight);
}

}  // namespace Quillmoor::Chat::Presentation
