#pragma once
// The online mode's root object, "Match3/Online/OnlineMatch3Root": the session controller with
// its own match socket, the drawn board it plays on (a BoardView child), the level board, the
// turn presenter, the input binding, the per-frame watchdog, the developer overlay and, in its
// in-game canvas, the quick chat, wired to each other.
//   OnlineMatch3Root::RegisterPrototype() - once; a second call does nothing
//   Instantiate(PrototypeName)            - one root; OnlineMatch3Root on it names the parts
//   Extension()                           - what the online screens add to each root (their UI
//                                           controller and panels), filled at boot

#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Match3::View::Drawn {
class BoardView;
}

namespace Quillmoor::Online {

class OnlineMatch3Controller;
class OnlineMatch3LevelBoard;
class OnlineTurnPresenter;
class OnlineMatch3InputBinding;
class OnlineMatch3DebugHud;
class OnlineQuickChatView;

class OnlineMatch3Root : public Platform::Component {
public:
    static constexpr const char* PrototypeName = "Match3/Online/OnlineMatch3Root";
    static constexpr const char* ObjectName = "OnlineMatch3Root";

    static void RegisterPrototype();
    static std::function<void(Platform::SceneObject& root)>& Extension() {
        static std::function<void(Platform::SceneObject& root)> extend;
        return extend;
    }

    OnlineMatch3Controller* Controller() const;
    OnlineMatch3LevelBoard* LevelBoard() const;
    OnlineTurnPresenter* Presenter() const;
    OnlineMatch3InputBinding* Binding() const;
    OnlineMatch3DebugHud* DebugHud() const;
    OnlineQuickChatView* QuickChat() const;
    Match3::View::Drawn::BoardView* BoardView() const;

private:
    static void Build(Platform::SceneObject& root);

    Platform::Ref<OnlineMatch3Controller> _controller;
    Platform::Ref<OnlineMatch3LevelBoard> _level;
    Platform::Ref<OnlineTurnPresenter> _presenter;
    Platform::Ref<OnlineMatch3InputBinding> _binding;
    Platform::Ref<OnlineMatch3DebugHud> _hud;
    Platform::Ref<OnlineQuickChatView> _quickChat;
    Platform::Ref<Match3::View::Drawn::BoardView> _boardView;
};

}  // namespace Quillmoor::Online
