#pragma once
// The online mode's window shell and the two pieces of the online screens it reaches.
//   OnlineMatch3UiControllerBase - what the shell knows of the online screens' controller, a
//                              child of the shell: it fits its own canvas once, is handed the
//                              match controller and abandons its work on navigation; the online
//                              screens derive the real controller and fill Factory() at boot
//   OnlineMatch3OverlayCloser  - RequestClose asks the online overlay, when one is installed, to close
//   OnlineMatch3Menu         - fills the screen, hides every part of its layout but the controller,
//                              and offers one exit (RequestExit)

#include "core/ui/window.h"
#include "platform/scene/component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

#include <functional>

namespace Quillmoor::Match3::View::Drawn {

class OnlineMatch3Menu;

class OnlineMatch3UiControllerBase : public Platform::Component {
public:
    Platform::Vector2 referenceResolution{720, 1280};
    float referencePixelsPerUnit = 100;

    // Once: its own enabled canvas (sorting 120 over its parent's), scaled with the screen size
    // (match 0.5), stretched over its parent and moved to the front.
    virtual void EnsureFitsMenuCanvas();
    // Binds the match controller and the menu shell and shows the online lobby.
    virtual void Initialize(Platform::Component* matchController, OnlineMatch3Menu* menu);
    // Stops whatever the online screens run; nothing here.
    virtual void AbandonFromNavigation() {}

    // Adds the controller the shell builds; the plain base until the online screens fill it.
    static std::function<OnlineMatch3UiControllerBase&(Platform::SceneObject&)>& Factory() {
        static std::function<OnlineMatch3UiControllerBase&(Platform::SceneObject&)> make;
        return make;
    }

    bool fitted() const { return _fitted; }
    int fitCount() const { return _fitCount; }
    Platform::Component* matchController() const { return _matchController.Get(); }
    OnlineMatch3Menu* menu() const;

private:
    bool _fitted = false;
    int _fitCount = 0;
    Platform::Ref<Platform::Component> _matchController;
    Platform::Ref<Core::Modules::GUI::Window> _menu;
};

class OnlineMatch3OverlayCloser {
public:
    // Asks the overlay to close; nothing when no overlay is installed.
    static void RequestClose() {
        if (auto& close = CloseHandler()) close();
    }
    // The online screens (or the home hub) install the close of their overlay here.
    static std::function<void()>& CloseHandler() {
        static std::function<void()> handler;
        return handler;
    }
};

class OnlineMatch3Menu : public Core::Modules::GUI::Window {
public:
    static constexpr const char* MissingControllerError =
        "[OnlineMatch3] OnlineMatch3Menu has no OnlineMatch3UiController child.";

    Platform::Ref<Platform::UI::RectTransform> _mainBody;
    Platform::Ref<OnlineMatch3UiControllerBase> _ui;
    Platform::Ref<Platform::UI::Button> _closeBtn;
    Platform::Ref<Platform::SceneObject> _menuChromeRoot;

    // A shell with a chrome body (title and close button) and a controller stand-in.
    static OnlineMatch3Menu& Build(Platform::SceneObject& parent);

    OnlineMatch3UiControllerBase* Ui();
    void Open() override;
    void EnsureRootVisible();
    void HideMenuChromeForGameplay();
    void ShowMenuChrome();
    void RequestExit();
    void ResolveRefs();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureCanvasFit();
    void HideChildrenWithoutController();
    Platform::ScopedConnection _closeClick;
};

}  // namespace Quillmoor::Match3::View::Drawn
