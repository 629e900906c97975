/*
 * Turns a chat message into a laid-out row in three stages: the template's parts are found or made
 * once, Bind fills them from the message, and RefreshLayout measures the text and derives bubble
 * and row sizes from it. The stages depend on that order, because measuring reads the text already
 * set on the label and the sender label's active state decides whether its band is reserved. Read
 * markers may arrive before or after a message is bound; they are stored and applied to the ticks
 * either way. Flags for finished repair, settled ticks and a valid last layout let repeated calls
 * return early, and _inLayout stops the row's own size changes from starting another pass.
 */
#include "chat_ui/messages/chat_message_item_view.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "chat/infrastructure/chat_message_mapper.h"
#include "chat_ui/composer/chat_emoji_presentation.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/scene/scene_object.h"
#include "platform/time/date_time.h"
#include "platform/time/time.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace RowUi = Platform::UI;
using RowStatus = Domain::ChatMessageDeliveryStatus;

// One measurer shared by all rows, created on first use. It starts as an empty function, which
// MeasureText takes as the sign to use the label's own layout.
ChatMessageItemView::TextMeasurer& RowMeasurer() {
    static ChatMessageItemView::TextMeasurer measurer;
    return measurer;
}

RowUi::RectTransform& RowRect(Platform::SceneObject& o) { return RowUi::EnsureRectTransform(o); }

// The pivot goes first: the insets must hold whatever the pivot.
void RowStretch(RowUi::RectTransform& rt, float left = 0, float bottom = 0, float right = 0, float top = 0,
                Platform::Vector2 pivot = {0.5f, 0.5f}) {
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetPivot(pivot);
    // The four values are insets from the parent's edges, positive inward, hence the minus signs
    // on the upper corner. Left 12 and right 12 in a parent 224 wide leave a width of 200.
    rt.SetOffsetMin({left, bottom});
    rt.SetOffsetMax({-right, -top});
    rt.SetLocalScale({1, 1, 1});
}

Platform::SceneObject* RowDirectChild(Platform::SceneObject* parent, std::string_view name) {
    // A null parent counts as having no such child, so lookups can be chained without a check in
    // between.
    if (!parent) return nullptr;
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (parent->GetChild(i).name() == name) return &parent->GetChild(i);
    return nullptr;
}

// Depth first: a child is tested, then its whole subtree, before its next sibling. A child with
// the right name but without a T does not end the search. The root itself is not tested. Null if
// nothing fits.
template <typename T>
T* RowFindComponentDeep(Platform::SceneObject& root, std::string_view name) {
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        Platform::SceneObject& child = root.GetChild(i);
        if (child.name() == name)
            if (auto* c = child.GetComponent<T>()) return c;
        if (auto* found = RowFindComponentDeep<T>(child, name)) return found;
    }
    return nullptr;
}

RowUi::Image& RowNewImage(Platform::SceneObject& parent, const char* name) {
    auto& o = parent.CreateChild(name);
    RowRect(o);
    return o.AddComponent<RowUi::Image>();
}

void RowMoveInto(Platform::SceneObject& object, Platform::SceneObject& parent) {
    // Doing nothing when the parent is already right lets RefreshLayout call this for the ticks
    // and the timestamp on each full pass.
    if (object.parent() != &parent) object.SetParent(&parent, false);
}

// Deactivates the whole object that carries a matching label, children included. Objects without a
// TextLabel are left alone even if the name fits, which is why EnsureTicks can list "TickOne" here
// and still keep its image of that name. `keep` is compared by address, so one label can survive
// among others with the same name.
void RowHideLabelsNamed(Platform::SceneObject& root, std::initializer_list<std::string_view> names,
                        const RowUi::TextLabel* keep = nullptr) {
    for (auto* label : root.GetComponentsInChildren<RowUi::TextLabel>(true)) {
        if (label == keep) continue;
        const std::string& n = label->sceneObject().name();
        for (auto name : names)
            if (n == name) {
                label->sceneObject().SetActive(false);
                break;
            }
    }
}

void RowStyleBand(RowUi::TextLabel& label, float size, bool bold) {
    label.SetFontSize(size);
    label.SetBold(bold);
    label.SetAlignment(RowUi::HorizontalAlign::Right, RowUi::VerticalAlign::Top);
    label.SetWrap(true);
    label.SetOverflow(RowUi::TextOverflow::Overflow);
    label.raycastTarget = false;
    // With the pivot in the top right corner, the width MeasureText sets on the message label
    // moves its left edge and leaves the right-aligned side where it is.
    RowRect(label.sceneObject()).SetPivot({1, 1});
}

}  // namespace

// The references still point at the source's parts until RemapRefs has run. _layoutReady is
// copied, so a clone of a repaired row skips the repair. Ticks, layout and measurement caches
// start at their defaults, so the clone settles its ticks and does a full layout pass of its own.
ChatMessageItemView::ChatMessageItemView(const ChatMessageItemView& o)
    : RowUi::UIBehaviour(o),
      IChatListPart(),
      RowUi::IPointerDownHandler(),
      RowUi::IPointerUpHandler(),
      avatar(o.avatar),
      senderName(o.senderName),
      messageText(o.messageText),
      timestamp(o.timestamp),
      statusText(o.statusText),
      bubbleBackground(o.bubbleBackground),
      avatarRoot(o.avatarRoot),
      tickOne(o.tickOne),
      tickTwo(o.tickTwo),
      rowRoot(o.rowRoot),
      bubbleRoot(o.bubbleRoot),
      footerRoot(o.footerRoot),
      _showSenderName(o._showSenderName),
      _layoutReady(o._layoutReady) {}

// Must cover each part reference that the copy constructor takes over. One left out here would
// keep pointing into the source row, and a clone would then write its text or colour there.
void ChatMessageItemView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(avatar);
    r.Remap(senderName);
    r.Remap(messageText);
    r.Remap(timestamp);
    r.Remap(statusText);
    r.Remap(bubbleBackground);
    r.Remap(avatarRoot);
    r.Remap(tickOne);
    r.Remap(tickTwo);
    r.Remap(rowRoot);
    r.Remap(bubbleRoot);
    r.Remap(footerRoot);
}

ChatMessageItemView& ChatMessageItemView::BuildTemplate(Platform::SceneObject& parent, std::string name) {
    auto& o = parent.CreateChild(std::move(name));
    // Complete before the row repairs it: the row resolves its parts once, when it wakes.
    o.SetActive(false);
    RowRect(o).SetSizeDelta({640, MinRowHeight});
    for (const char* label : {"SenderName", "MessageText", "Timestamp"}) {
        auto& child = o.CreateChild(label);
        RowRect(child);
        child.AddComponent<RowUi::TextLabel>().raycastTarget = false;
    }
    auto& view = o.AddComponent<ChatMessageItemView>();
    o.SetActive(true);
    return view;
}

// Sizes that rows have already cached stay in use until their text or width changes.
void ChatMessageItemView::SetTextMeasurer(TextMeasurer measurer) { RowMeasurer() = std::move(measurer); }

// ---- the hierarchy ----

void ChatMessageItemView::EnsureLayout() {
    if (_layoutReady) return;
    // Set before the work, so the repair is tried once per row even if it returns early below. It
    // also ends the recursion if moving parts calls back into RefreshLayout, which starts with
    // EnsureLayout. EditorRebuildLayout is the one place that clears it.
    _layoutReady = true;
    // Under the lock nothing is created, moved or restyled here; parts are just looked up.
    if (ChatUiInspectorLayout::ShouldLockLayout(&sceneObject())) {
        ResolveByName();
        return;
    }
    Platform::SceneObject& self = sceneObject();
    if (!self.GetComponent<RowUi::RectTransform>()) return;
    if (auto* own = self.GetComponent<RowUi::Image>()) own->raycastTarget = false;

    Platform::SceneObject* row = RowDirectChild(&self, "Row");
    if (!row) {
        row = &self.CreateChild("Row");
        RowRect(*row);
    }
    rowRoot = &RowRect(*row);
    RowStretch(*rowRoot);

    if (!avatar) {
        // An avatar directly under the row object is looked for first, then one already inside
        // "Row"; a new one is made last. Wherever it was found, it ends up inside "Row", and
        // avatarRoot is set to the same object.
        Platform::SceneObject* a = RowDirectChild(&self, "Avatar");
        if (!a) a = RowDirectChild(row, "Avatar");
        if (!a) a = &RowNewImage(*row, "Avatar").sceneObject();
        avatar = a->GetComponent<RowUi::Image>();
        if (!avatar) avatar = &a->AddComponent<RowUi::Image>();
    }
    avatarRoot = &avatar->sceneObject();
    RowMoveInto(avatar->sceneObject(), *row);

    if (!bubbleBackground) {
        // Searched through the whole row, since templates differ in where the bubble sits. It is
        // then moved under "BubbleRoot", which carries the size, while the bubble merely stretches
        // to fill it.
        bubbleBackground = RowFindComponentDeep<RowUi::Image>(self, "Bubble");
        if (!bubbleBackground) bubbleBackground = &RowNewImage(*row, "Bubble");
    }
    Platform::SceneObject* broot = RowDirectChild(row, "BubbleRoot");
    if (!broot) {
        broot = &row->CreateChild("BubbleRoot");
        RowRect(*broot);
    }
    bubbleRoot = &RowRect(*broot);
    Platform::SceneObject& bubble = bubbleBackground->sceneObject();
    RowMoveInto(bubble, *broot);
    RowStretch(RowRect(bubble));
    // The locked layout adds this mask. Here the labels are set to overflow, and a mask left on
    // the bubble would clip whatever reaches past its edge.
    if (auto* clip = bubble.GetComponent<RowUi::RectMask2D>()) Platform::DestroyImmediate(*clip);

    Platform::SceneObject* footer = RowDirectChild(&bubble, "Footer");
    if (!footer) {
        footer = &bubble.CreateChild("Footer");
        RowRect(*footer);
    }
    footerRoot = &RowRect(*footer);

    // Labels are searched from the row's root and then moved into the bubble or the footer. This
    // has to come before the sweep for strays below, which hides labels found directly under the
    // row object or "Row" and would otherwise hide the ones in use.
    if (!senderName) senderName = RowFindComponentDeep<RowUi::TextLabel>(self, "SenderName");
    if (!messageText) messageText = RowFindComponentDeep<RowUi::TextLabel>(self, "MessageText");
    if (!timestamp) timestamp = RowFindComponentDeep<RowUi::TextLabel>(self, "Timestamp");
    if (!statusText) statusText = RowFindComponentDeep<RowUi::TextLabel>(*footer, "Status");
    if (auto* l = senderName.Get()) {
        RowMoveInto(l->sceneObject(), bubble);
        RowStyleBand(*l, 20, true);
    }
    if (auto* l = messageText.Get()) {
        RowMoveInto(l->sceneObject(), bubble);
        RowStyleBand(*l, 26, false);
    }
    if (auto* l = timestamp.Get()) {
        RowMoveInto(l->sceneObject(), *footer);
        l->SetFontSize(16);
        l->SetBold(false);
        l->SetAlignment(RowUi::HorizontalAlign::Right, RowUi::VerticalAlign::Middle);
        l->SetWrap(false);
        l->SetOverflow(RowUi::TextOverflow::Overflow);
        l->raycastTarget = false;
        RowRect(l->sceneObject()).SetPivot({1, 0.5f});
    }
    if (auto* l = statusText.Get()) l->sceneObject().SetActive(false);

    EnsureTicks();

    // Strays of older templates: loose labels and doubled parts beside "Row".
    for (Platform::SceneObject* parent : {&self, row}) {
        for (std::size_t i = parent->childCount(); i-- > 0;) {
            Platform::SceneObject& child = parent->GetChild(i);
            const std::string& n = child.name();
            // These three are the containers in use. The live "Bubble" already sits under
            // "BubbleRoot" at this point, so one met here is a leftover. A child carrying a label
            // is hidden whatever its name; the listed names are hidden even without one.
            if (n == "Row" || n == "Avatar" || n == "BubbleRoot") continue;
            const bool named = n == "Bubble" || n == "SenderName" || n == "Timestamp" || n == "ReadReceipt" || n == "Status";
            if (named || child.GetComponent<RowUi::TextLabel>()) child.SetActive(false);
        }
    }
    RowHideLabelsNamed(self, {"Status"});
    if (auto* l = messageText.Get()) {
        l->SetWrap(true);
        l->SetOverflow(RowUi::TextOverflow::Overflow);
        l->SetColor(ChatUiTheme::BodyTextColor());
        l->SetAlignment(RowUi::HorizontalAlign::Right, RowUi::VerticalAlign::Top);
    }
}

// Read-only counterpart of the repair: a part that is not found keeps its reference as it was,
// possibly null, and callers have to cope with that. RefreshLayoutInspectorLocked, for one, does
// nothing without rowRoot and bubbleRoot.
void ChatMessageItemView::ResolveByName() {
    Platform::SceneObject& self = sceneObject();
    if (auto* row = RowDirectChild(&self, "Row")) rowRoot = row->GetComponent<RowUi::RectTransform>();
    if (!avatarRoot) avatarRoot = RowDirectChild(&self, "Avatar");
    if (!avatarRoot && rowRoot) avatarRoot = RowDirectChild(&rowRoot->sceneObject(), "Avatar");
    if (!avatar && avatarRoot) avatar = avatarRoot->GetComponent<RowUi::Image>();
    // Two template shapes are accepted: "BubbleRoot" inside "Row", or directly under the row
    // object.
    Platform::SceneObject* broot = self.FindChild("Row/BubbleRoot");
    if (!broot) broot = RowDirectChild(&self, "BubbleRoot");
    if (broot) bubbleRoot = broot->GetComponent<RowUi::RectTransform>();
    if (!bubbleBackground) bubbleBackground = RowFindComponentDeep<RowUi::Image>(self, "Bubble");
    if (!footerRoot && bubbleBackground)
        if (auto* f = RowDirectChild(&bubbleBackground->sceneObject(), "Footer"))
            footerRoot = f->GetComponent<RowUi::RectTransform>();
    if (!senderName) senderName = RowFindComponentDeep<RowUi::TextLabel>(self, "SenderName");
    if (!messageText) messageText = RowFindComponentDeep<RowUi::TextLabel>(self, "MessageText");
    if (!timestamp) timestamp = RowFindComponentDeep<RowUi::TextLabel>(self, "Timestamp");
    if (!statusText) statusText = RowFindComponentDeep<RowUi::TextLabel>(self, "Status");
    if (footerRoot) {
        if (!tickOne)
            if (auto* t = RowDirectChild(&footerRoot->sceneObject(), "TickOne")) tickOne = t->GetComponent<RowUi::Image>();
        if (!tickTwo)
            if (auto* t = RowDirectChild(&footerRoot->sceneObject(), "TickTwo")) tickTwo = t->GetComponent<RowUi::Image>();
    }
}

// Clears the two flags that would make both calls return early. References already set are kept,
// so the repair looks up just the parts that are null.
void ChatMessageItemView::EditorRebuildLayout() {
    _layoutReady = false;
    _laidOut = false;
    EnsureLayout();
    RefreshLayout();
}

// ---- binding ----

void ChatMessageItemView::Bind(Message message) {
    // A null message leaves the row showing what it showed before.
    if (!message) return;
    // Binding may come before the row has woken, so the parts are made sure of first; the call
    // costs nothing once the repair is done.
    EnsureLayout();
    _boundMessage = std::move(message);
    // Forces a full pass below. Without it, a new message whose text measures the same as the old
    // one could match the last layout key and be skipped.
    _laidOut = false;
    const Domain::ChatMessageModel& m = *_boundMessage;
    // The id and the deleted flag are taken at bind time, whereas the delivery status is read from
    // the shared model whenever the ticks are updated. A message that becomes deleted later has to
    // be bound again to show it.
    _messageId = m.MessageId;
    _isDeleted = m.State == Domain::ChatMessageState::Deleted;

    if (auto* a = avatarRoot.Get()) a->SetActive(true);
    if (auto* image = avatar.Get()) {
        // For own messages the local player's current avatar is used instead of the one in the
        // message. Ids below 1 fall back to 1, so 0 shows avatar 1.
        std::int32_t id = m.IsOutgoing ? Server::ChatProfileAvatarBridge::GetLocalAvatarId() : m.SenderAvatarId;
        if (id < 1) id = 1;
        // A rebound row must not keep the previous sender's picture when this one has none.
        if (image->sprite()) image->SetSprite(nullptr);
        ChatUiTheme::ApplyPlayerAvatar(image, id);
        // Neither the catalogue nor the theme's default gave a picture.
        if (!image->sprite()) image->SetColor(NoAvatarColor);
    }

    if (auto* label = senderName.Get()) {
        const std::string name = Infrastructure::ChatMessageMapper::NormalizeDisplayText(m.SenderDisplayName);
        // The flag is read here and nowhere else, so SetShowSenderName takes effect at the next
        // Bind.
        bool show = !m.IsOutgoing && _showSenderName && !name.empty();
        if (show) {
            // ShouldDisplay judges messages, so the name is wrapped in a throwaway model as its
            // text, with a fixed id that is not empty. A name that fails the test is hidden like
            // an empty one.
            Domain::ChatMessageModel probe;
            probe.Text = name;
            probe.MessageId = "name";
            show = Infrastructure::ChatMessageMapper::ShouldDisplay(&probe);
        }
        if (show) {
            ChatUiTheme::SetRtlText(label, name);
            ChatUiTheme::StyleBodyLabel(label);
            label->SetBold(true);
            label->SetAlignment(RowUi::HorizontalAlign::Right, RowUi::VerticalAlign::Top);
        }
        // RefreshLayout reads this active state to decide whether to reserve the sender band, so
        // it must be settled before the layout call at the end.
        label->sceneObject().SetActive(show);
    }

    if (auto* bubble = bubbleBackground.Get()) {
        bubble->SetColor(m.IsOutgoing ? ChatUiTheme::OutgoingBubbleColor() : ChatUiTheme::IncomingBubbleColor());
        // The labels and the row's own image do not take the pointer, so a press on the text lands
        // on the bubble.
        bubble->raycastTarget = true;
    }

    // The body text must be on the label before RefreshLayout, which measures what the label
    // holds.
    PrepareMessageLabel();

    if (auto* label = timestamp.Get()) {
        ChatUiTheme::SetRtlText(label, FormatSendTime(m.CreateTimeUnix));
        ChatUiTheme::StyleTimestampLabel(label);
        // Size and alignment follow the theme's style call so that these values are the ones that
        // remain.
        label->SetFontSize(16);
        label->SetAlignment(RowUi::HorizontalAlign::Right, RowUi::VerticalAlign::Middle);
    }

    EnsureTicks();
    ApplyDeliveryStatus();
    RefreshLayout();
}

void ChatMessageItemView::PrepareMessageLabel() {
    auto* label = messageText.Get();
    // Also called on each locked layout pass, where there may be no message yet; the label then
    // keeps its text.
    if (!label || !_boundMessage) return;
    const Domain::ChatMessageModel& m = *_boundMessage;
    ChatUiTheme::StyleBodyLabel(label);
    label->SetColor(ChatUiTheme::BodyTextColor());
    label->SetMargins({});
    label->SetWrap(true);
    // The bubble is sized to the whole text, so nothing is cut; the measured layout is the drawn one.
    label->SetOverflow(RowUi::TextOverflow::Overflow);
    label->SetAlignment(RowUi::HorizontalAlign::Right, RowUi::VerticalAlign::Top);
    // A deleted message shows the fixed notice in place of its text, without markup and without
    // the edited suffix.
    if (_isDeleted) {
        ChatUiTheme::SetRtlText(label, Application::ChatUiStrings::MessageDeleted());
        return;
    }
    std::string text = m.Text;
    // Appended before Format, so the suffix goes through the same bracket replacement as the
    // message.
    if (m.State == Domain::ChatMessageState::Edited) text += Application::ChatUiStrings::MessageEditedSuffix();
    if (const ChatEmojiAsset* asset = ChatEmojiPresentation::Asset()) label->SetSpriteAtlas(asset->Atlas);
    // Markup only for our own tags: Format has turned every bracket of the message into a quote.
    ChatUiTheme::SetRtlText(label, ChatEmojiPresentation::Format(text), nullptr,
                            ChatTextOptions{.markup = true, .keepLineBreaks = true});
}

std::string ChatMessageItemView::FormatSendTime(std::int64_t unixSeconds) {
    if (unixSeconds <= 0) return {};
    try {
        return Platform::DateTime::FromUnixTimeSeconds(unixSeconds).ToLocalTime().ToString("HH:mm");
    } catch (const std::exception&) {
        return {};
    }
}

// ---- ticks ----

void ChatMessageItemView::SetReadMarker(std::string lastReadMessageId, std::int64_t lastReadCreateTimeUnix,
                                        bool forceReadByPeer) {
    // The list hands every row the marker after each change; most rows keep theirs.
    if (_boundMessage && _ticksSettled && lastReadMessageId == _lastReadMessageId &&
        lastReadCreateTimeUnix == _lastReadCreateTimeUnix && forceReadByPeer == _forceReadByPeer)
        return;
    // Kept even with no message bound, and not cleared by Bind, so a row bound later or reused
    // applies the last marker it was given.
    _lastReadMessageId = std::move(lastReadMessageId);
    _lastReadCreateTimeUnix = lastReadCreateTimeUnix;
    _forceReadByPeer = forceReadByPeer;
    if (_boundMessage) {
        EnsureTicks();
        ApplyDeliveryStatus();
    }
}

void ChatMessageItemView::EnsureTicks() {
    auto* footer = footerRoot.Get();
    if (!footer || ChatUiInspectorLayout::ShouldLockLayout(&sceneObject())) return;
    const ChatUiSprites* sprites = ChatUiTheme::Sprites();
    auto ensure = [&](Platform::Ref<RowUi::Image>& tick, const char* name, float x) {
        // A reference that is already set, by the template or by cloning, is used as it stands,
        // without touching its sprite or rectangle.
        if (tick) return;
        Platform::SceneObject* child = RowDirectChild(&footer->sceneObject(), name);
        RowUi::Image* image = child ? child->GetComponent<RowUi::Image>() : nullptr;
        if (child && !image && child->GetComponent<RowUi::TextLabel>()) {
            // An old text tick makes way for the image. It is destroyed at once so that two
            // children of the same name do not stand side by side when the new one is made.
            Platform::DestroyImmediate(*child);
            child = nullptr;
        }
        if (!image) image = child ? &child->AddComponent<RowUi::Image>() : &RowNewImage(footer->sceneObject(), name);
        tick = image;
        if (!image->sprite() && sprites && sprites->DeliveryTick) image->SetSprite(sprites->DeliveryTick);
        image->SetPreserveAspect(true);
        image->raycastTarget = false;
        auto& rt = RowRect(image->sceneObject());
        rt.SetAnchors({0, 0.5f}, {0, 0.5f});
        rt.SetPivot({0, 0.5f});
        rt.SetSizeDelta({14, 16});
        rt.SetAnchoredPosition({x, 0});
    };
    // Settled rows stop here and skip the walk over all labels. The flag is not copied to clones,
    // so each clone does the walk once.
    if (tickOne && tickTwo && _ticksSettled) return;
    ensure(tickOne, "TickOne", 0);
    ensure(tickTwo, "TickTwo", 13);
    // Old text ticks and status lines of a template; the walk is needed once per row.
    RowHideLabelsNamed(sceneObject(), {"ReadReceipt", "Status", "TickLabel", "TickOne", "TickTwo"});
    if (auto* l = statusText.Get()) l->sceneObject().SetActive(false);
    _ticksSettled = true;
}

// The order of the tests decides. Pending and Read are returned first, so a read marker cannot
// promote a message that is still pending. Next comes the marker, by flag, by id or by time: with
// a marker at 120, a sent message from 100 is Read and one from 130 is not. Times of 0 or less
// count as unknown. Whatever remains is Delivered if the model says so, else Pending without an id
// and Sent with one.
RowStatus ChatMessageItemView::ResolveDeliveryStatus() const {
    if (!_boundMessage || !_boundMessage->IsOutgoing) return RowStatus::None;
    const Domain::ChatMessageModel& m = *_boundMessage;
    if (m.DeliveryStatus == RowStatus::Pending || m.DeliveryStatus == RowStatus::Read) return m.DeliveryStatus;
    if (_forceReadByPeer || (!_lastReadMessageId.empty() && _lastReadMessageId == m.MessageId)) return RowStatus::Read;
    if (_lastReadCreateTimeUnix > 0 && m.CreateTimeUnix > 0 && m.CreateTimeUnix <= _lastReadCreateTimeUnix)
        return RowStatus::Read;
    if (m.DeliveryStatus == RowStatus::Delivered) return RowStatus::Delivered;
    if (m.MessageId.empty()) return RowStatus::Pending;
    return RowStatus::Sent;
}

void ChatMessageItemView::ApplyDeliveryStatus() {
    auto* one = tickOne.Get();
    auto* two = tickTwo.Get();
    // Both ticks are needed; a locked template with just one of them keeps it as authored.
    if (!one || !two || !_boundMessage) return;
    if (!_boundMessage->IsOutgoing) {
        one->sceneObject().SetActive(false);
        two->sceneObject().SetActive(false);
        return;
    }
    const RowStatus status = ResolveDeliveryStatus();
    // Pending shows no tick, Sent one, Delivered two, and Read two in the read colour.
    const bool showOne = status == RowStatus::Sent || status == RowStatus::Delivered || status == RowStatus::Read;
    const bool showTwo = status == RowStatus::Delivered || status == RowStatus::Read;
    const Platform::Color color = status == RowStatus::Read ? ChatUiTheme::TickReadColor() : ChatUiTheme::TickUnreadColor();
    const ChatUiSprites* sprites = ChatUiTheme::Sprites();
    for (auto [tick, shown] : {std::pair{one, showOne}, std::pair{two, showTwo}}) {
        if (tick->sceneObject().activeSelf() != shown) tick->sceneObject().SetActive(shown);
        if (!shown) continue;
        if (!tick->sprite() && sprites && sprites->DeliveryTick) tick->SetSprite(sprites->DeliveryTick);
        // Unchanged ticks are left alone: a set colour redraws the row.
        if (tick->color() != color) tick->SetColor(color);
        if (!tick->preserveAspect()) tick->SetPreserveAspect(true);
        tick->raycastTarget = false;
    }
}

// ---- measured layout ----

Platform::Vector2 ChatMessageItemView::bubbleSize() const {
    auto* b = bubbleRoot.Get();
    return b ? b->sizeDelta() : Platform::Vector2{};
}

// The width the bubble is measured against, from the first source that has one: the scroll
// viewport less 24, the "Row" rectangle, the parent less 24, then a fixed 640. A viewport of 664
// gives 640. Widths of 1 or less are taken as not laid out yet.
float ChatMessageItemView::ContentWidth() const {
    if (auto* scroll = GetComponentInParent<RowUi::ScrollRect>(true))
        if (auto* viewport = scroll->viewport(); viewport && viewport->size().x > 1) return viewport->size().x - 24;
    if (auto* row = rowRoot.Get(); row && row->size().x > 1) return row->size().x;
    if (auto* parent = sceneObject().parent())
        if (auto* rt = parent->GetComponent<RowUi::RectTransform>(); rt && rt->size().x - 24 > 1) return rt->size().x - 24;
    return 640;
}

Platform::Vector2 ChatMessageItemView::MeasureText(float width) {
    auto* label = messageText.Get();
    if (!label) return {120, 28};
    width = std::max(width, 80.0f);
    // The key is text and width alone, which holds as long as the label's font and style stay the
    // same. The stored width starts at -1 and requested widths are at least 80, so even an empty
    // first text is measured.
    if (label->text() == _measuredText && width == _measuredWidth) return _measured;
    auto& rt = RowRect(label->sceneObject());
    // The label needs this width before its layout is read, since the text wraps to it. In the
    // measured layout RefreshLayout later stretches the label into the bubble.
    rt.SetSizeWithCurrentAnchors(RowUi::Axis::Horizontal, width);
    ++_measures;
    const auto& measurer = RowMeasurer();
    Platform::Vector2 size;
    if (measurer) {
        size = measurer(*label, width);
    } else {
        // One wrapped layout gives both: its widest line is the natural width of a text that fits,
        // and a text that does not fit fills the bubble anyway. (The label's preferred width would
        // shape the whole text a second time, unwrapped.)
        const Platform::TextLayout* layout = label->CurrentLayout();
        size = layout ? Platform::Vector2{layout->width, layout->height} : Platform::Vector2{};
    }
    _measuredText = label->text();
    _measuredWidth = width;
    // The floors give an empty text or a missing layout a size of 80 by 24, so the bubble keeps
    // room for one line.
    _measured = {std::max(size.x, 80.0f), std::max(size.y, 24.0f)};
    return _measured;
}

// Needs rowRoot, bubbleRoot and the row's own RectTransform; both callers check them first. Avatar
// and bubble are centred vertically, so a bubble 126 high in a row of 136 has 5 above and below.
void ChatMessageItemView::PlaceRow(float rowHeight, float bubbleWidth, float bubbleHeight, bool outgoing) {
    auto* self = GetComponent<RowUi::RectTransform>();
    RowStretch(*rowRoot);
    auto* sizes = sceneObject().GetComponent<RowUi::LayoutElement>();
    if (!sizes) sizes = &sceneObject().AddComponent<RowUi::LayoutElement>();
    sizes->SetMinWidth(0);
    sizes->SetFlexibleWidth(1);
    sizes->SetFlexibleHeight(0);
    // Minimum and preferred height are equal and flexible height is 0, so a layout group that
    // honours them neither squeezes nor stretches the row.
    sizes->SetMinHeight(rowHeight);
    sizes->SetPreferredHeight(rowHeight);
    self->SetSizeWithCurrentAnchors(RowUi::Axis::Vertical, rowHeight);

    RowUi::RectTransform* avatarRect = avatar ? avatar->GetComponent<RowUi::RectTransform>() : nullptr;
    if (!avatarRect && avatarRoot) avatarRect = avatarRoot->GetComponent<RowUi::RectTransform>();
    // Anchor and pivot sit on the same edge, and the sign turns offsets inward. For incoming
    // messages the avatar starts 24 from the left and the bubble 24 + 48 + 10 = 82; for own
    // messages the same distances run from the right, as -24 and -82.
    const float side = outgoing ? 1.0f : 0.0f;
    const float sign = outgoing ? -1.0f : 1.0f;
    if (avatarRect) {
        avatarRect->SetAnchors({side, 0.5f}, {side, 0.5f});
        avatarRect->SetPivot({side, 0.5f});
        avatarRect->SetAnchoredPosition({sign * SidePadding, 0});
        avatarRect->SetSizeDelta({AvatarSize, AvatarSize});
    }
    if (auto* a = avatarRoot.Get()) a->SetActive(true);
    bubbleRoot->SetAnchors({side, 0.5f}, {side, 0.5f});
    bubbleRoot->SetPivot({side, 0.5f});
    bubbleRoot->SetAnchoredPosition({sign * (SidePadding + AvatarSize + AvatarGap), 0});
    bubbleRoot->SetSizeDelta({bubbleWidth, bubbleHeight});
    bubbleRoot->SetLocalScale({1, 1, 1});
    if (auto* bubble = bubbleBackground.Get()) RowStretch(RowRect(bubble->sceneObject()));
}

void ChatMessageItemView::RefreshLayout() {
    EnsureLayout();
    // Resizing the row below can trigger OnRectTransformDimensionsChange; a call that arrives
    // during a pass is dropped.
    if (_inLayout) return;
    if (ChatUiInspectorLayout::ShouldLockLayout(&sceneObject())) {
        RefreshLayoutInspectorLocked();
        return;
    }
    if (!GetComponent<RowUi::RectTransform>() || !rowRoot || !bubbleRoot) return;
    _inLayout = true;
    const bool hasSender = senderName && senderName->sceneObject().activeSelf();
    const bool outgoing = _boundMessage && _boundMessage->IsOutgoing;
    const float W = ContentWidth();
    // The widest bubble allowed: 0.62 of the width, but leaving room for an avatar with its gaps
    // on both sides, and not under 140. At W = 640 it is min(396.8, 476) = 396.8; at W = 400 it is
    // min(248, 236) = 236.
    const float M = std::max(MinBubbleWidth, std::min(MaxBubbleWidthRatio * W, W - 2 * (SidePadding + AvatarSize + AvatarGap)));
    const Platform::Vector2 text = MeasureText(M - 2 * BubbleInnerPaddingH);
    // Nothing changed since the last pass: the rectangles are as they were (list passes refresh
    // every row, most of them unchanged).
    const LayoutKey key{W, text, hasSender, outgoing};
    // The height check catches a row that something else has resized since the last pass; its
    // rectangles must be set again although the key is the same.
    if (_laidOut && key == _lastLayout && !RowRectChanged()) {
        _inLayout = false;
        return;
    }
    _lastLayout = key;
    _laidOut = true;
    // Example with W = 640, a sender name and a text of 200 by 60: top is 24 + 8 = 32, H is 32 +
    // 60 + 26 + 8 = 126, B is 200 + 24 = 224 and the row is 136 high.
    const float top = hasSender ? SenderBandHeight + BubbleInnerPaddingV : BubbleInnerPaddingV;
    const float H = std::max(MinBubbleHeight, top + text.y + FooterBandHeight + BubbleInnerPaddingV);
    const float B = std::clamp(text.x + 2 * BubbleInnerPaddingH, MinBubbleWidth, M);
    const float R = std::max(MinRowHeight, H + 10);
    PlaceRow(R, B, H, outgoing);

    // The insets depend on H. At H = 126 the footer has 8 below and 92 above, which leaves its
    // band of 26; the sender name has 94 below and 8 above, which leaves 24.
    if (auto* footer = footerRoot.Get()) RowStretch(*footer, 12, 8, 12, H - 34);
    if (hasSender) RowStretch(RowRect(senderName->sceneObject()), 12, H - 32, 12, 8);
    if (auto* l = messageText.Get()) {
        RowStretch(RowRect(l->sceneObject()), 12, 36, 12, top, {1, 1});
    }
    if (auto* l = timestamp.Get()) {
        if (auto* footer = footerRoot.Get()) RowMoveInto(l->sceneObject(), footer->sceneObject());
        auto& rt = RowRect(l->sceneObject());
        // On own messages the left inset of 34 clears the ticks, which are placed below at 2 and
        // 16, each 14 wide, and so end at 30. The label's pivot is passed back in to keep it.
        RowStretch(rt, outgoing ? 34 : 12, 0, 12, 0, rt.pivot());
    }
    if (outgoing && footerRoot) {
        float x = 2;
        for (auto* tick : {tickOne.Get(), tickTwo.Get()}) {
            if (!tick) continue;
            RowMoveInto(tick->sceneObject(), footerRoot->sceneObject());
            auto& rt = RowRect(tick->sceneObject());
            rt.SetAnchors({0, 0.5f}, {0, 0.5f});
            rt.SetPivot({0, 0.5f});
            rt.SetSizeDelta({14, 18});
            rt.SetAnchoredPosition({x, 0});
            x += 14;
        }
    }
    // One label per name: copies left over from older templates stay hidden (labels are never
    // added later, so one walk per row does).
    if (!_duplicatesHidden) {
        // Runs after the references are final, since each walk spares just the label in use and
        // hides the others with its name.
        _duplicatesHidden = true;
        if (auto* l = messageText.Get()) RowHideLabelsNamed(sceneObject(), {"MessageText"}, l);
        if (auto* l = timestamp.Get()) RowHideLabelsNamed(sceneObject(), {"Timestamp"}, l);
        if (auto* l = senderName.Get()) RowHideLabelsNamed(sceneObject(), {"SenderName"}, l);
    }
    if (auto* l = messageText.Get()) l->sceneObject().SetActive(true);
    if (auto* l = timestamp.Get()) l->sceneObject().SetActive(true);
    RowUi::LayoutRebuilder::ForceRebuildLayoutImmediate(*GetComponent<RowUi::RectTransform>());
    // Read after the rebuild, because that is the height RowRectChanged will compare with.
    // _inLayout is still set here, so size changes made by the rebuild start no new pass.
    _laidOutHeight = GetComponent<RowUi::RectTransform>()->size().y;
    _inLayout = false;
}

bool ChatMessageItemView::RowRectChanged() const {
    auto* self = GetComponent<RowUi::RectTransform>();
    return !self || self->size().y != _laidOutHeight;
}

// Takes the bubble's width from the template and lets the text decide the height alone. It places
// row, avatar and bubble but leaves labels, footer and ticks where the template has them. There is
// no shortcut for an unchanged layout, so each call does the full work.
void ChatMessageItemView::RefreshLayoutInspectorLocked() {
    if (!GetComponent<RowUi::RectTransform>() || !rowRoot || !bubbleRoot) return;
    _inLayout = true;
    const bool hasSender = senderName && senderName->sceneObject().activeSelf();
    float B = bubbleRoot->size().x;
    if (B < 80) B = LockedFallbackBubbleWidth;
    PrepareMessageLabel();
    const Platform::Vector2 text = MeasureText(B - 2 * BubbleInnerPaddingH);
    const float top = hasSender ? SenderBandHeight + BubbleInnerPaddingV : BubbleInnerPaddingV;
    // The bubble's current height is a lower bound: at 90 high, a text needing 126 raises it to
    // 126, while one needing 70 leaves it at 90.
    const float H = std::max({MinBubbleHeight, bubbleRoot->size().y, top + text.y + FooterBandHeight + BubbleInnerPaddingV});
    const float R = std::max(MinRowHeight, H + 10);
    PlaceRow(R, B, H, _boundMessage && _boundMessage->IsOutgoing);
    if (auto* bubble = bubbleBackground.Get())
        if (!bubble->GetComponent<RowUi::RectMask2D>()) bubble->sceneObject().AddComponent<RowUi::RectMask2D>();
    RowUi::LayoutRebuilder::ForceRebuildLayoutImmediate(*GetComponent<RowUi::RectTransform>());
    _inLayout = false;
}

void ChatMessageItemView::OnRectTransformDimensionsChange() {
    // Ignores changes made by the row's own pass and those that come before there is anything to
    // lay out. Changes from outside, such as a new list width, lead to a new measurement.
    if (_inLayout || !_layoutReady || !_boundMessage) return;
    if (ChatUiInspectorLayout::ShouldLockLayout(&sceneObject())) return;
    RefreshLayout();
}

// ---- long press ----

void ChatMessageItemView::OnPress() {
    // Real time is used, so the hold does not depend on the game's time scale.
    _pressStartTime = Platform::Time::realtimeSinceStartup();
    _pointerDown = true;
}

// Letting go before the limit cancels the press; after the limit the flag is already clear and
// this changes nothing.
void ChatMessageItemView::OnRelease() { _pointerDown = false; }

void ChatMessageItemView::Update() {
    if (!_pointerDown) return;
    if (Platform::Time::realtimeSinceStartup() - _pressStartTime < LongPressSeconds) return;
    // Cleared before the event so that one press raises it once: pressed at 10.0, nothing happens
    // at 10.40, the frame at 10.47 raises it, and later frames return at the top. Raising comes
    // last, so no member is touched after the listeners have run.
    _pointerDown = false;
    LongPressRequested.Raise(*this);
}

}  // namespace Quillmoor::Chat::Presentation
