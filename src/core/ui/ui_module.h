#pragma once
// UiModule: the app's window module. Load builds the "CanvasRoot" and lists the window prototypes
// under "Ui/Windows"; each Init starts a new collection, whose windows are built on the first
// OpenWindow of their class and kept (not opened).

#include "core/content/asset_loader.h"
#include "core/di/context.h"
#include "core/di/module.h"
#include "core/di/mono_module.h"
#include "core/ui/window.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quillmoor::Core::Modules::GUI {

class UiModule : public DI::MonoModule, public DI::ILoadable {
public:
    // A prototype that builds nothing is asked again at most this often before Load fails.
    static constexpr int CanvasRootLoadAttempts = 3;

    Platform::Ref<Platform::UI::RectTransform> header;
    Platform::Ref<Platform::UI::RectTransform> footer;

    void OnRegister(DI::IContext& context) override;
    // Synchronous; an error while loading propagates and onLoaded is not called.
    void Load(std::function<void(DI::IModule& loaded)> onLoaded) override;
    void Init() override;

    template <typename T>
    T& OpenWindow() {
        return RequireWindows().template OpenWindow<T>();
    }
    template <typename T>
    T& OpenInHeader() {
        T& w = OpenWindow<T>();
        if (header) w.sceneObject().SetParent(&header->sceneObject(), true);
        return w;
    }
    template <typename T>
    T& OpenInFooter() {
        T& w = OpenWindow<T>();
        if (footer) w.sceneObject().SetParent(&footer->sceneObject(), true);
        return w;
    }
    template <typename T>
    void CloseWindow() {
        RequireWindows().template Close<T>();
    }

    Platform::UI::Canvas* CanvasRoot() const { return _canvasRoot.Get(); }
    void SetCanvasRoot(Platform::UI::Canvas* canvas) { _canvasRoot = canvas; }

    bool isLoaded() const { return _isLoaded; }
    const std::vector<WindowModel>& windowModels() const { return _windowModels; }

    // The open top-level window drawn on top (highest sorting order, then latest in the
    // hierarchy), or nullptr.
    Window* TopMostOpenWindow() const;
    // Hands the back key to the top-most open window; false when none is open.
    bool DispatchBackKey();

    // Keeps one event system: the canvas's own one goes when another is active in the loaded
    // scenes; otherwise it is switched on and survives scene loads.
    static void EnforceSingleEventSystem(Platform::SceneObject& canvasInstance);

private:
    WindowCollection& RequireWindows();

    std::vector<WindowModel> _windowModels;
    std::unique_ptr<WindowCollection> _windows;
    DI::IContext* _context = nullptr;
    std::weak_ptr<AssetStreaming::AssetLoader> _assetLoader;  // kept for the screens that load through it
    bool _isLoaded = false;
    bool _initialized = false;
    Platform::Ref<Platform::UI::Canvas> _canvasRoot;
};

// Sends the back key (Escape on desktop) to the module's top-most open window each frame it is
// pressed. The screen that owns back-key handling adds it.
class BackKeyRouter : public Platform::Component {
public:
    Platform::Ref<UiModule> module;
protected:
    void Update() override;
};

}  // namespace Quillmoor::Core::Modules::GUI
