#pragma once
// Window: a screen or pop-up. Child widgets open and close with it; its modal windows are the
// instances that lie inside its own prototype, handed out as they are.
// WindowCollection: windows by exact class. Over prototypes (the top-level windows) it builds an
// instance on the first request of a class and keeps it; over instances (modal windows) it hands
// the instances out.

#include "core/ui/ui_widget.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace Quillmoor::Core::Modules::GUI {

class Window;

// A window to build instances from: a registered prototype (by name) or, without a name, an
// existing window object that is cloned.
struct WindowModel {
    std::type_index type = typeid(void);
    Platform::Ref<Window> window;
    std::string prototype;
    bool empty() const { return prototype.empty() && !window; }
};

class WindowCollection {
public:
    // Keeps the first model of each exact class; empty entries are skipped.
    WindowCollection(Platform::Ref<Platform::UI::Canvas> canvasRoot, const std::vector<WindowModel>& windows,
                     bool useWindowsAsModel);
    WindowCollection(Platform::Ref<Platform::UI::Canvas> canvasRoot, const std::vector<Platform::Ref<Window>>& windows,
                     bool useWindowsAsModel);

    // The instance of class T (built and Init-ed on first request when the models are prototypes);
    // not opened. Throws std::invalid_argument when there is no model of exactly that class.
    template <typename T>
    T& OpenWindow() {
        return static_cast<T&>(OpenWindow(typeid(T)));
    }
    template <typename T>
    bool TryOpenWindow(T*& window) {
        window = nullptr;
        if (!HasModel(typeid(T))) return false;
        window = &OpenWindow<T>();
        return window != nullptr;
    }
    // Throws std::out_of_range when no instance of class T was handed out.
    template <typename T>
    void Close() {
        Close(typeid(T));
    }
    void CloseAll();

    Window& OpenWindow(std::type_index type);
    bool HasModel(std::type_index type) const;
    void Close(std::type_index type);
    // The instance handed out for a class, if any.
    Window* Find(std::type_index type) const;
    // Instances in the order they were handed out.
    std::vector<Window*> OpenedWindows() const;
    std::size_t ModelCount() const { return _windows.size(); }

private:
    using Entry = std::pair<std::type_index, WindowModel>;
    using Opened = std::vector<std::pair<std::type_index, Platform::Ref<Window>>>;

    const WindowModel* FindModel(std::type_index type) const;

    std::vector<Entry> _windows;
    std::shared_ptr<Opened> _openedWindows;
    bool _useWindowsAsModel = false;
    Platform::Ref<Platform::UI::Canvas> _canvasRoot;
};

class Window : public UiWidget {
public:
    Window() = default;
    Window(const Window& o) : UiWidget(o), modalWindows(o.modalWindows), widgets(o.widgets) {}
    ~Window() override;

    // Set on the prototype.
    std::vector<Platform::Ref<Window>> modalWindows;
    std::vector<Platform::Ref<UiWidget>> widgets;

    void Init() override;

    template <typename T>
    T& OpenModal() {
        T& w = RequireModals().template OpenWindow<T>();
        w.Open();
        return w;
    }
    // Runs the modal's Init on every call; needs this window's Init first.
    template <typename T>
    T& GetModal() {
        T& w = RequireModals().template OpenWindow<T>();
        w.Init();
        return w;
    }
    template <typename T>
    bool TryGetModal(T*& window) {
        window = nullptr;
        if (!_windows) Init();
        return _windows->template TryOpenWindow<T>(window);
    }
    template <typename T>
    void Close() {
        RequireModals().template Close<T>();
    }
    using UiWidget::Close;

    // Back-key hook for the top-most open window.
    virtual void OnBackBtnPressed() {}

    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(modalWindows);
        r.Remap(widgets);
    }

    Platform::UI::Canvas* canvas() const { return _canvas.Get(); }
    // Child widgets that still have to report during an open or a close.
    int pendingWidgetCount() const { return _closedWidgetCount; }

protected:
    void OnOpened() override;
    void OnClosed() override;

private:
    WindowCollection& RequireModals();
    void OnWidgetOpened(UiWidget& widget);
    void OnWidgetClosed(UiWidget& widget);
    void DropChildConnections();

    std::unique_ptr<WindowCollection> _windows;
    Platform::Ref<Platform::UI::Canvas> _canvas;
    int _closedWidgetCount = 0;
    std::vector<std::pair<Platform::Ref<UiWidget>, Platform::Connection>> _childConnections;
};

}  // namespace Quillmoor::Core::Modules::GUI
