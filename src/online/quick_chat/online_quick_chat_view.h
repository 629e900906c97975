#pragma once
// In-match quick chat: a toggle opens a tray of the server's preset phrases; a tap sends only the
// phrase's id over the match socket (op 3), and the server's relay (op 4), the sender's own phrase
// included, shows as a bubble in stack 0 (mine) or 1 (everybody else's). Chat exists only while a
// match is really being played; any reset (unavailable, another match, a lost socket) empties it,
// and the next available frame asks for the catalogue again (three times at most, 2 s apart).
//   OnlineQuickChatView::Build(parent) - the tray, toggle, status line and two stacks
//   view.Bind(controller)              - the match controller and its socket client
//   view.BindLink(controller, link)    - the same with a socket of the caller's (tests)

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/online_json.h"
#include "online/quick_chat/online_quick_chat_catalog.h"
#include "online/quick_chat/online_quick_chat_stack.h"
#include "platform/tasks/task.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {

class OnlineMatch3Controller;

class OnlineQuickChatButton : public Platform::Component {
public:
    static constexpr float MinWidth = 135, MaxWidth = 350, Padding = 48;

    Platform::Ref<Platform::UI::Button> Button;
    Platform::Ref<Platform::UI::TextLabel> Label;
    Platform::Ref<Platform::UI::LayoutElement> Layout;

    static OnlineQuickChatButton& Build(Platform::SceneObject& parent);
    void Bind(const OnlineQuickChatEntry& entry, std::function<void(const std::string&)> send);
    const std::string& Id() const { return _id; }

private:
    std::string _id;
    Platform::ScopedConnection _click;
};

// What the chat needs of the match socket.
struct OnlineQuickChatLink {
    std::function<bool()> isConnected;
    std::function<std::string()> matchId;
    std::function<Platform::Task<void>(const Json& payload)> send;
};

class OnlineQuickChatView : public Platform::Component {
public:
    static constexpr double RequestGapSeconds = 2;
    static constexpr int MaxRequests = 3;
    static constexpr double SendGapSeconds = 0.8;
    static constexpr double StatusSeconds = 3;
    static constexpr std::size_t MaxRelayedUnits = 512;

    Platform::Ref<Platform::UI::Button> ToggleButton;
    Platform::Ref<Platform::SceneObject> Tray;
    Platform::Ref<Platform::UI::ScrollRect> Scroll;
    std::vector<Platform::Ref<OnlineQuickChatStack>> Stacks;
    Platform::Ref<Platform::UI::TextLabel> Status;
    Platform::Ref<Platform::UI::RectTransform> SafeArea;

    static OnlineQuickChatView& Build(Platform::SceneObject& parent);

    void Bind(OnlineMatch3Controller& controller);
    void BindLink(OnlineMatch3Controller& controller, OnlineQuickChatLink link);

    bool CanChat() const;
    void Toggle();
    void Send(const std::string& id);
    void Receive(const Json& message);
    void Disconnected(const std::string& reason);
    void ResetSession();

    bool Ready() const { return _ready; }
    int Requests() const { return _requests; }
    std::int64_t SendSequence() const { return _sendSequence; }
    const std::string& MatchId() const { return _matchId; }
    bool StatusShown() const;
    std::string StatusText() const;
    std::vector<OnlineQuickChatButton*> ActiveButtons() const;
    // A relayed phrase queued for showing (the sender's own one included): stack, sender, text.
    Platform::Event<std::size_t, const std::string&, const std::string&> PhraseShown;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Subscribe();
    void Unsubscribe();
    void RequestConfig();
    void ApplyCatalog(const Json& config);
    void ShowStatus(const std::string& text);
    void FitSafeArea();
    void PlayClip(const char* clip) const;

    std::vector<Platform::Ref<OnlineQuickChatButton>> _buttons;
    Platform::Ref<OnlineMatch3Controller> _controller;
    OnlineQuickChatLink _link;
    std::function<void()> _subscribe;  // adds the socket client's handlers, when bound to one
    Platform::ScopedConnection _received, _lost, _toggleClick;
    std::string _matchId;
    bool _hasMatch = false;
    bool _ready = false;
    bool _active = false;
    int _requests = 0;
    std::int64_t _sendSequence = 0;
    std::int64_t _lastReceived = 0;
    double _requestAt = 0, _sendAt = 0, _statusUntil = 0;
    std::int32_t _generation = 0;
    float _lastSafeArea[4] = {0, 0, 0, 0};
};

}  // namespace Quillmoor::Online
