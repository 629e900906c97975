/*
 * Builds the quick chat's widgets and runs them as a small session machine driven by Update. Each
 * frame Update tests CanChat, starts a session when the match id changes, requests the catalogue
 * and gates the buttons. Replies come in through Receive, which fills the tray or queues a bubble.
 * ResetSession returns everything to the start and raises _generation, which makes completions of
 * older sends drop their result. Bind or BindLink has to supply a controller and a link before
 * chat can become available.
 */
#include "online/quick_chat/online_quick_chat_view.h"

#include <algorithm>

#include "core/audio/audio_player.h"
#include "match3_view/windows/layout_kit.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/network/online_match3_network_client.h"
#include "online/online_log.h"
#include "online/online_match3_controller.h"
#include "online/quick_chat/online_quick_chat_texts.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Online {

namespace T = OnlineQuickChatTexts;
namespace UI = Platform::UI;
using Platform::Vector2;

namespace {

// Request gaps, send gaps and the status line's end are all stamped and compared on this clock, so
// the values can be mixed freely within the view.
double ViewNow() { return Platform::Time::unscaledTime(); }

constexpr const char* kUsernamePlaceholder = "{USERNAME}";

// The search resumes behind the inserted text, so a replacement that contains the placeholder
// itself is not expanded again. The searched text must not be empty, because an empty one matches
// at every position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// ---- the phrase button ----

OnlineQuickChatButton& OnlineQuickChatButton::Build(Platform::SceneObject& parent) {
    UI::Button& button =
        Match3::View::Drawn::Layout::ButtonOn(parent, "Phrase", "art/ui/button_round.svg", {MinWidth, 64}, {0, 0});
    Platform::SceneObject& o = button.sceneObject();
    UI::TextLabel& label = Match3::View::Drawn::Layout::Label(o, "Label", {MaxWidth - Padding, 56}, {0, 0}, 24);
    // The label covers most of the button; without raycasts it leaves the taps to the button
    // underneath.
    label.raycastTarget = false;
    label.SetSpriteAtlas(OnlineQuickChatBubble::EmojiAtlas());
    auto& layout = o.AddComponent<UI::LayoutElement>();
    auto& b = o.AddComponent<OnlineQuickChatButton>();
    b.Button = &button;
    b.Label = &label;
    b.Layout = &layout;
    return b;
}

// Buttons are reused from one catalogue to the next, so the old click handler goes before the new
// one is added; otherwise one tap would send two ids. The id is copied into the handler, which
// therefore does not depend on the entry's lifetime.
void OnlineQuickChatButton::Bind(const OnlineQuickChatEntry& entry, std::function<void(const std::string&)> send) {
    _id = entry.Id;
    _click.Disconnect();
    if (auto* button = Button.Get()) {
        button->onClick.Clear();
        _click = button->onClick.Subscribe([id = entry.Id, send = std::move(send)] {
            if (send) send(id);
        });
    }
    auto* label = Label.Get();
    if (!label) return;
    label->SetText(OnlineQuickChatCatalog::DisplayText(ReplaceAll(entry.Text, kUsernamePlaceholder, T::MyUsername)));
    OnlineMatch3RtlLabel::Refresh(label);
    // Fits the button to its text within the limits: a text 200 wide gives 200 + 48 = 248, one of
    // 60 gives 108 and is raised to 135, one of 400 gives 448 and is cut to 350.
    if (auto* layout = Layout.Get())
        layout->SetPreferredWidth(std::clamp(label->preferredWidth() + Padding, MinWidth, MaxWidth));
}

// ---- building ----

OnlineQuickChatView& OnlineQuickChatView::Build(Platform::SceneObject& parent) {
    Platform::SceneObject& root = parent.CreateChild("QuickChat");
    UI::RectTransform& area = UI::EnsureRectTransform(root);
    area.Stretch();
    // Towards the bottom left: the toggle, the tray above it, the status line over the tray.
    UI::Button& toggle =
        Match3::View::Drawn::Layout::ButtonOn(root, "Toggle", "art/online/quick_chat/toggle.svg", {88, 88}, {-290, -560});
    Platform::SceneObject& tray = root.CreateChild("Tray");
    UI::RectTransform& trayRect = UI::EnsureRectTransform(tray);
    trayRect.SetSizeDelta({680, 84});
    trayRect.SetAnchoredPosition({0, -460});
    Platform::SceneObject& viewport = tray.CreateChild("Viewport");
    UI::RectTransform& viewportRect = UI::EnsureRectTransform(viewport);
    viewportRect.Stretch();
    Platform::SceneObject& content = viewport.CreateChild("Content");
    UI::RectTransform& contentRect = UI::EnsureRectTransform(content);
    // Pinned to the viewport's left edge with a left pivot, so the row grows to the right as
    // phrases are added.
    contentRect.SetAnchorMin({0, 0});
    contentRect.SetAnchorMax({0, 1});
    contentRect.SetPivot({0, 0.5f});
    // The row takes each button's width from the preferred width that its Bind stored in the
    // layout element, while heights stay as built. The fitter below then makes the content as wide
    // as the whole row, which is what the scroll rect scrolls over.
    auto& row = content.AddComponent<UI::HorizontalLayoutGroup>();
    row.spacing = 10;
    row.childControlWidth = true;
    row.childControlHeight = false;
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = false;
    auto& fit = content.AddComponent<UI::ContentSizeFitter>();
    fit.horizontalFit = UI::ContentSizeFitter::FitMode::PreferredSize;
    auto& scroll = tray.AddComponent<UI::ScrollRect>();
    scroll.SetViewport(&viewportRect);
    scroll.SetContent(&contentRect);
    scroll.horizontal = true;
    scroll.vertical = false;
    UI::TextLabel& status = Match3::View::Drawn::Layout::Label(root, "Status", {600, 48}, {0, -390}, 24);
    status.sceneObject().SetActive(false);

    auto& view = root.AddComponent<OnlineQuickChatView>();
    view.ToggleButton = &toggle;
    view.Tray = &tray;
    view.Scroll = &scroll;
    view.Status = &status;
    view.SafeArea = &area;
    // The order matters: Receive uses index 0 for the local player and 1 for the others. The
    // height set here is a starting value, which Update replaces according to the number of
    // players.
    for (const char* name : {"MyStack", "TheirStack"}) {
        Platform::SceneObject& s = root.CreateChild(name);
        UI::RectTransform& r = UI::EnsureRectTransform(s);
        r.SetSizeDelta({320, 320});
        r.SetAnchorMin({0.5f, 1});
        r.SetAnchorMax({0.5f, 1});
        r.SetAnchoredPosition({std::string_view(name) == "MyStack" ? -170.f : 170.f, -184});
        view.Stacks.emplace_back(&s.AddComponent<OnlineQuickChatStack>());
    }
    tray.SetActive(false);
    return view;
}

// ---- binding ----

void OnlineQuickChatView::Bind(OnlineMatch3Controller& controller) {
    // With another kind of network client the cast gives null and the link stays empty, so CanChat
    // answers false and the chat stays off. The link's functions keep a plain pointer, so the
    // client must outlive this binding.
    auto* network = dynamic_cast<OnlineMatch3NetworkClient*>(controller.NetworkClient());
    OnlineQuickChatLink link;
    if (network) {
        link.isConnected = [network] { return network->IsConnected(); };
        link.matchId = [network] { return network->MatchId(); };
        link.send = [network](const Json& payload) { return network->SendQuickChatAsync(payload); };
    }
    // Has to come before _subscribe is assigned, because BindLink clears it.
    BindLink(controller, std::move(link));
    if (!network) return;
    Platform::Ref<OnlineQuickChatView> self(this);
    // Kept as a function instead of being run once, so that OnEnable can attach the same handlers
    // again after OnDisable has dropped them.
    _subscribe = [self, network] {
        auto* view = self.Get();
        if (!view) return;
        view->_received = network->QuickChatReceived.Subscribe([self](const Json& m) {
            if (auto* v = self.Get()) v->Receive(m);
        });
        view->_lost = network->ConnectionLost.Subscribe([self](const std::string& reason) {
            if (auto* v = self.Get()) v->Disconnected(reason);
        });
    };
    // An inactive view is subscribed later by its OnEnable; an active one has already passed that
    // point and must subscribe here.
    if (isActiveAndEnabled()) Subscribe();
}

// Removes the previous client's handlers together with the function that would restore them. With
// a link alone, messages reach the view through direct calls of Receive.
void OnlineQuickChatView::BindLink(OnlineMatch3Controller& controller, OnlineQuickChatLink link) {
    Unsubscribe();
    _subscribe = nullptr;
    _controller = &controller;
    _link = std::move(link);
}

void OnlineQuickChatView::Subscribe() {
    Unsubscribe();  // never twice
    if (_subscribe) _subscribe();
}

void OnlineQuickChatView::Unsubscribe() {
    _received.Disconnect();
    _lost.Disconnect();
}

void OnlineQuickChatView::OnEnable() {
    _toggleClick.Disconnect();
    Platform::Ref<OnlineQuickChatView> self(this);
    if (auto* toggle = ToggleButton.Get())
        _toggleClick = toggle->onClick.Subscribe([self] {
            if (auto* v = self.Get()) v->Toggle();
        });
    if (auto* tray = Tray.Get()) tray->SetActive(false);
    Subscribe();
}

// Ending the session here means that a view enabled again starts by asking for the catalogue, even
// in the same match.
void OnlineQuickChatView::OnDisable() {
    Unsubscribe();
    _toggleClick.Disconnect();
    ResetSession();
}

// ---- availability and the frame ----

bool OnlineQuickChatView::CanChat() const {
    auto* controller = _controller.Get();
    // isConnected and matchId are tested before they are called, since calling an empty
    // std::function throws. A missing send is not tested here; the senders turn it into a failed
    // task.
    if (!controller || !_link.isConnected || !_link.matchId) return false;
    if (!_link.isConnected()) return false;
    const std::string socketMatch = _link.matchId();
    if (socketMatch.empty()) return false;
    const OnlineMatch3State& state = controller->State();
    // The socket and the controller must name the same match; during a change of match one of them
    // can still hold the old id.
    if (socketMatch != state.MatchId) return false;
    if (state.UiPhase != OnlineMatch3UiPhase::InGame || state.GamePhase != "playing") return false;
    if (controller->ForfeitRequested() || controller->IsPregameCountdownActive) return false;
    // Only the Disconnected client phase blocks the chat at this point; a client that is still
    // synchronizing may chat if the other conditions hold.
    if (state.ClientPhase == OnlineClientPhase::Disconnected) return false;
    return state.Lifecycle == "turn_active" || state.Lifecycle == "resolving";
}

void OnlineQuickChatView::FitSafeArea() {
    auto* area = SafeArea.Get();
    if (!area) return;
    const Vector2 screen = UI::UiScreen::Size();
    if (screen.x < 1 || screen.y < 1) return;
    // The desktop's safe area is the whole window.
    const float safe[4] = {0, 0, screen.x, screen.y};
    // Skips the layout work while the window keeps its size. The stored rectangle starts as zeros
    // and the size is at least 1 here, so the first usable frame always gets through.
    if (std::equal(std::begin(safe), std::end(safe), std::begin(_lastSafeArea))) return;
    std::copy(std::begin(safe), std::end(safe), std::begin(_lastSafeArea));
    // Anchors are fractions of the screen: for a 1280 by 720 window they become (0, 0) and (1, 1).
    // The zero offsets below make the area follow them exactly.
    area->SetAnchorMin({safe[0] / screen.x, safe[1] / screen.y});
    area->SetAnchorMax({(safe[0] + safe[2]) / screen.x, (safe[1] + safe[3]) / screen.y});
    area->SetOffsetMin({0, 0});
    area->SetOffsetMax({0, 0});
}

void OnlineQuickChatView::Update() {
    FitSafeArea();
    auto* toggle = ToggleButton.Get();
    if (!CanChat()) {
        // The reset clears both flags, so it runs once when chat becomes unavailable and not on
        // each frame after that.
        if (_active || _hasMatch) ResetSession();
        if (toggle) toggle->SetInteractable(false);
        return;
    }
    const std::string socketMatch = _link.matchId();
    if (!_hasMatch || _matchId != socketMatch) {
        ResetSession();
        _matchId = socketMatch;
        _hasMatch = true;
    }
    _active = true;
    // Matches with more than two players place the stacks 86 units lower; the x position that
    // separates the two stacks is kept.
    const float y = _controller->State().PlayerOrder.size() <= 2 ? -184.f : -270.f;
    for (auto& s : Stacks)
        if (auto* stack = s.Get())
            if (auto* r = stack->sceneObject().GetComponent<UI::RectTransform>())
                r->SetAnchoredPosition({r->anchoredPosition().x, y});
    const auto buttons = ActiveButtons();
    if (toggle) toggle->SetInteractable(_ready && !buttons.empty());
    const double now = ViewNow();
    // After a reset _requestAt is 0, so the first request goes out at once. If that happens at 10
    // s, the next ones follow from 12 s and 14 s, and then MaxRequests stops them.
    if (!_ready && _requests < MaxRequests && now >= _requestAt) RequestConfig();
    for (auto* b : buttons)
        if (auto* button = b->Button.Get()) button->SetInteractable(_ready && now >= _sendAt);
    if (StatusShown() && now > _statusUntil)
        if (auto* status = Status.Get()) status->sceneObject().SetActive(false);
}

// Safe to repeat. _sendSequence is deliberately absent from the list, so outgoing numbers keep
// rising across matches, while _lastReceived starts again at 0. The phrase buttons are hidden, not
// destroyed, and ApplyCatalog takes them up again.
void OnlineQuickChatView::ResetSession() {
    _matchId.clear();
    _hasMatch = false;
    _ready = false;
    _active = false;
    ++_generation;
    _requests = 0;
    _lastReceived = 0;
    _requestAt = 0;
    _sendAt = 0;
    if (auto* tray = Tray.Get()) tray->SetActive(false);
    if (auto* status = Status.Get()) status->sceneObject().SetActive(false);
    for (auto& s : Stacks)
        if (auto* stack = s.Get()) stack->Clear();
    for (auto& b : _buttons)
        if (auto* button = b.Get()) button->sceneObject().SetActive(false);
}

void OnlineQuickChatView::Disconnected(const std::string&) { ResetSession(); }

// ---- catalogue ----

void OnlineQuickChatView::RequestConfig() {
    // Counted and timed before sending, so a failed attempt uses up one of the tries and also
    // waits for the gap. A completed send only means that the request went out; the catalogue
    // itself arrives through Receive.
    ++_requests;
    const std::int32_t generation = _generation;
    _requestAt = ViewNow() + RequestGapSeconds;
    Platform::Ref<OnlineQuickChatView> self(this);
    // Runs after success and failure alike. A result from before a reset is dropped by the
    // generation check. On the last permitted request the connecting text replaces a failure text
    // shown just before it.
    auto after = [self, generation](bool failed) {
        auto* view = self.Get();
        if (!view || view->_generation != generation) return;
        if (failed) view->ShowStatus(T::ConnectFailed);
        if (view->_requests == MaxRequests && !view->_ready) view->ShowStatus(T::Connecting);
    };
    try {
        // A missing send function becomes a failed task, so it takes the same route as a send that
        // fails later. The catch below covers a send that throws before it returns a task.
        auto sent = _link.send ? _link.send(Json{{"type", "chat_config"}}) : Platform::Task<void>::FromException(
                                                                                   std::make_exception_ptr(std::runtime_error("Not connected to match")));
        sent.OnCompleted([sent, after] { after(sent.Status() != Platform::TaskStatus::Succeeded); });
    } catch (const std::exception&) {
        after(true);
    }
}

void OnlineQuickChatView::ApplyCatalog(const Json& config) {
    // Parsing comes before the widgets are touched, so an exception from it leaves the existing
    // buttons as they were.
    const std::vector<OnlineQuickChatEntry> entries = OnlineQuickChatCatalog::Parse(config);
    UI::RectTransform* content = Scroll.Get() ? Scroll->content() : nullptr;
    Platform::Ref<OnlineQuickChatView> self(this);
    // Existing buttons are bound again and new ones built only for the surplus. With five buttons
    // and three entries, the first three are bound and the last two hidden by the loop below.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i >= _buttons.size()) {
            Platform::SceneObject& parent = content ? content->sceneObject() : sceneObject();
            _buttons.emplace_back(&OnlineQuickChatButton::Build(parent));
        }
        auto* button = _buttons[i].Get();
        if (!button) continue;
        button->sceneObject().SetActive(true);
        button->Bind(entries[i], [self](const std::string& id) {
            if (auto* v = self.Get()) v->Send(id);
        });
    }
    for (std::size_t i = entries.size(); i < _buttons.size(); ++i)
        if (auto* button = _buttons[i].Get()) button->sceneObject().SetActive(false);
    // The new widths must be laid out before the scroll position is set back to the start. Waiting
    // for the next layout pass would scroll against the old width.
    if (content) UI::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    if (auto* scroll = Scroll.Get()) scroll->SetHorizontalNormalizedPosition(0);
    // An empty list is still an accepted catalogue: Receive marks the view ready and no more
    // requests follow, but the toggle stays disabled for want of buttons.
    if (entries.empty()) ShowStatus(T::NoPhrases);
}

// Goes by each button's own active flag. The tray is closed when the catalogue arrives, and the
// toggle must become usable all the same.
std::vector<OnlineQuickChatButton*> OnlineQuickChatView::ActiveButtons() const {
    std::vector<OnlineQuickChatButton*> out;
    for (const auto& b : _buttons)
        if (auto* button = b.Get(); button && button->sceneObject().activeSelf()) out.push_back(button);
    return out;
}

// ---- tray, sending, receiving ----

void OnlineQuickChatView::PlayClip(const char* clip) const {
    if (auto* audio = Core::Modules::Audio::AudioPlayer::Instance()) audio->PlayClip(clip);
}

void OnlineQuickChatView::Toggle() {
    auto* tray = Tray.Get();
    if (!CanChat() || !_ready || !tray) return;
    const bool open = !tray->activeSelf();
    tray->SetActive(open);
    PlayClip(open ? "DialogueBoxOpen" : "CloseMiniWindow");
}

void OnlineQuickChatView::Send(const std::string& id) {
    const double now = ViewNow();
    // Checked again although Update disables the buttons, because that happens once per frame and
    // a second tap can come before it.
    if (!CanChat() || !_ready || now < _sendAt) return;
    // Set before the result is known, so a failed send waits too: after a tap at 5.0 s the next is
    // accepted from 5.8 s.
    _sendAt = now + SendGapSeconds;
    PlayClip("ThumbnailSelect");
    const std::int32_t generation = _generation;
    ++_sendSequence;
    Json payload = Json::object();
    payload["type"] = "chat_send";
    payload["messageId"] = id;
    payload["sequence"] = _sendSequence;
    Platform::Ref<OnlineQuickChatView> self(this);
    auto failed = [self, generation] {
        auto* view = self.Get();
        if (view && view->_generation == generation) view->ShowStatus(T::SendFailed);
    };
    try {
        auto sent = _link.send ? _link.send(payload) : Platform::Task<void>::FromException(
                                                           std::make_exception_ptr(std::runtime_error("Not connected to match")));
        sent.OnCompleted([sent, failed] {
            if (sent.Status() != Platform::TaskStatus::Succeeded) failed();
        });
    } catch (const std::exception&) {
        failed();
    }
}

void OnlineQuickChatView::Receive(const Json& message) {
    if (!message.is_object() || !CanChat() || !_hasMatch) return;
    const auto matchId = JsonRead::String(message, "matchId");
    if (!matchId || *matchId != _matchId) return;
    const std::string type = JsonRead::String(message, "type").value_or("");
    if (type == "chat_config") {
        // Several requests may be answered, and a later catalogue must not rebuild a tray already
        // in use.
        if (_ready) return;
        const Json* config = JsonRead::Member(message, "config");
        try {
            if (!config) throw OnlineQuickChatFormatError();
            ApplyCatalog(*config);
            // Reached only when the catalogue was applied without an exception. Otherwise the view
            // stays unready and Update asks again while requests remain.
            _ready = true;
        } catch (const std::exception&) {
            ShowStatus(T::CatalogueUnreadable);
        }
    } else if (type == "chat_message") {
        const Json* sequence = JsonRead::Member(message, "sequence");
        // A message without a sequence keeps 0 and is dropped by the comparison below. After 7, a
        // 7 or a 5 is ignored and a 9 is taken, so gaps are allowed. The number is stored before
        // the remaining checks, so a message they reject still uses it up.
        std::int64_t number = 0;
        if (sequence) {
            if (!sequence->is_number_integer()) return;
            number = sequence->get<std::int64_t>();
        }
        if (number <= _lastReceived) return;
        _lastReceived = number;
        const OnlineMatch3State& state = _controller->State();
        const std::string sender = JsonRead::String(message, "senderId").value_or("");
        const auto& order = state.PlayerOrder;
        const auto at = std::find(order.begin(), order.end(), sender);
        if (sender.empty() || at == order.end()) return;
        // The local player gets 0, and the others count from 1 in player order without the local
        // one: in {A, me, B}, A gets 1 and B gets 2. With more than two players the block below
        // puts them all in stack 1 and tells them apart by name.
        std::size_t index = 0;
        if (sender != state.LocalPlayerId)
            index = 1 + static_cast<std::size_t>(
                            std::count_if(order.begin(), at, [&](const std::string& p) { return p != state.LocalPlayerId; }));
        const Json* textMember = JsonRead::Member(message, "text");
        if (!textMember || !textMember->is_string()) return;
        std::string text = textMember->get<std::string>();
        if (order.size() > 2 && sender != state.LocalPlayerId) {
            const auto label = state.PlayerLabels.find(sender);
            const std::string name = label != state.PlayerLabels.end() && !label->second.empty() ? label->second : T::Opponent;
            text = name + ": " + text;
            index = 1;
        }
        // Measured after the name was added, so the prefix counts towards the limit as well.
        const std::size_t units = OnlineQuickChatCatalog::Utf16Length(text);
        if (index >= Stacks.size() || text.empty() || units > MaxRelayedUnits) return;
        if (auto* stack = Stacks[index].Get()) {
            stack->Enqueue(text);
            PhraseShown.Raise(index, sender, text);
        }
    } else if (type == "chat_error") {
        ShowStatus(JsonRead::String(message, "reason").value_or("") == "rate_limited" ? T::RateLimited : T::Unavailable);
    }
}

// ---- status ----

void OnlineQuickChatView::ShowStatus(const std::string& text) {
    // A new text replaces the one on show and starts the display time afresh; Update hides the
    // line when that time is over.
    auto* status = Status.Get();
    if (!status) return;
    status->SetText(text);
    OnlineMatch3RtlLabel::Refresh(status);
    status->sceneObject().SetActive(true);
    _statusUntil = ViewNow() + StatusSeconds;
}

bool OnlineQuickChatView::StatusShown() const {
    auto* status = Status.Get();
    return status && status->sceneObject().activeSelf();
}

// Returns the label's last text even while the line is hidden, so StatusShown has to be asked as
// well to know whether it is visible.
std::string OnlineQuickChatView::StatusText() const {
    auto* status = Status.Get();
    return status ? status->text() : std::string();
}

}  // namespace Quillmoor::Online
