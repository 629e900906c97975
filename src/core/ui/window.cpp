#include "core/ui/window.h"

#include "core/util/type_name.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Core::Modules::GUI {

namespace {
const std::string& NameOf(std::type_index type) { return Util::TypeName::Short(type); }

// The component of exactly `type` on the object (a subclass does not count).
Window* ExactWindow(Platform::SceneObject& object, std::type_index type) {
    for (Window* w : object.GetComponents<Window>())
        if (std::type_index(typeid(*w)) == type) return w;
    return nullptr;
}
}  // namespace

// ---- WindowCollection ----

WindowCollection::WindowCollection(Platform::Ref<Platform::UI::Canvas> canvasRoot,
                                   const std::vector<WindowModel>& windows, bool useWindowsAsModel)
    : _openedWindows(std::make_shared<Opened>()), _useWindowsAsModel(useWindowsAsModel),
      _canvasRoot(std::move(canvasRoot)) {
    for (const WindowModel& m : windows) {
        if (m.empty() || FindModel(m.type)) continue;
        _windows.emplace_back(m.type, m);
    }
    if (_useWindowsAsModel) {
        _openedWindows->reserve(_windows.size());
    } else {
        // Over instances the handed-out map is the models' own.
        for (auto& [type, model] : _windows) _openedWindows->emplace_back(type, model.window);
    }
}

namespace {
std::vector<WindowModel> ModelsOf(const std::vector<Platform::Ref<Window>>& windows) {
    std::vector<WindowModel> out;
    out.reserve(windows.size());
    for (const auto& w : windows) {
        if (!w) continue;
        const auto& window = *w.Get();
        out.push_back(WindowModel{std::type_index(typeid(window)), w, {}});
    }
    return out;
}
}  // namespace

WindowCollection::WindowCollection(Platform::Ref<Platform::UI::Canvas> canvasRoot,
                                   const std::vector<Platform::Ref<Window>>& windows, bool useWindowsAsModel)
    : WindowCollection(std::move(canvasRoot), ModelsOf(windows), useWindowsAsModel) {}

const WindowModel* WindowCollection::FindModel(std::type_index type) const {
    for (const auto& [t, m] : _windows)
        if (t == type) return &m;
    return nullptr;
}

bool WindowCollection::HasModel(std::type_index type) const {
    const WindowModel* m = FindModel(type);
    return m && !m->empty() && (m->window || !m->prototype.empty());
}

Window* WindowCollection::Find(std::type_index type) const {
    for (const auto& [t, w] : *_openedWindows)
        if (t == type) return w.Get();
    return nullptr;
}

std::vector<Window*> WindowCollection::OpenedWindows() const {
    std::vector<Window*> out;
    for (const auto& [t, w] : *_openedWindows)
        if (w) out.push_back(w.Get());
    return out;
}

Window& WindowCollection::OpenWindow(std::type_index type) {
    if (Window* present = Find(type)) return *present;
    const WindowModel* model = FindModel(type);
    if (!_useWindowsAsModel || !model || (model->prototype.empty() && !model->window))
        throw std::invalid_argument("No window of class " + NameOf(type) + " to open");

    Platform::SceneObject& object = model->prototype.empty()
                                        ? Platform::Instantiate(model->window->sceneObject(), nullptr, false)
                                        : Platform::Instantiate(model->prototype, nullptr);
    object.SetLocalPosition({});
    object.SetLocalEulerAngles({});
    Platform::DontDestroyOnLoad(object);
    if (Platform::UI::Canvas* root = _canvasRoot.Get()) object.SetParent(&root->sceneObject(), false);

    Window* window = ExactWindow(object, type);
    if (!window) {
        Platform::DestroyImmediate(object);
        throw std::logic_error("The prototype of " + NameOf(type) + " built no window of that class");
    }
    window->Init();
    // A destroyed instance is replaced, so the map keeps one entry per class.
    for (auto& [t, w] : *_openedWindows) {
        if (t == type) {
            w = window;
            return *window;
        }
    }
    _openedWindows->emplace_back(type, window);
    return *window;
}

void WindowCollection::Close(std::type_index type) {
    for (const auto& [t, w] : *_openedWindows) {
        if (t != type) continue;
        if (Window* window = w.Get()) window->Close();
        return;
    }
    throw std::out_of_range("The given key '" + NameOf(type) + "' was not present in the dictionary.");
}

void WindowCollection::CloseAll() {
    std::vector<Platform::Ref<Window>> snapshot;
    for (const auto& [t, w] : *_openedWindows) snapshot.push_back(w);
    for (auto& w : snapshot)
        if (Window* window = w.Get()) window->Close();
}

// ---- Window ----

Window::~Window() { DropChildConnections(); }

void Window::Init() {
    UiWidget::Init();
    if (rectTransform) _canvas = GetComponent<Platform::UI::Canvas>();
    if (!_windows) _windows = std::make_unique<WindowCollection>(_canvas, modalWindows, false);
}

WindowCollection& Window::RequireModals() {
    if (!_windows) throw std::logic_error("Window '" + name() + "' has no modal windows yet: Init has not run");
    return *_windows;
}

void Window::DropChildConnections() {
    for (auto& [child, connection] : _childConnections) connection.Disconnect();
    _childConnections.clear();
}

void Window::OnOpened() {
    UiWidget::OnOpened();
    // Children left over from an open or close that never finished don't count any more.
    DropChildConnections();
    std::vector<Platform::Ref<UiWidget>> children;
    for (const auto& w : widgets)
        if (w) children.push_back(w);
    // Only children that will report are counted: empty entries never do.
    _closedWidgetCount = static_cast<int>(children.size());
    for (auto& child : children) {
        if (!child) {
            --_closedWidgetCount;
            continue;
        }
        Platform::Ref<Window> self(this);
        auto connection = std::make_shared<Platform::Connection>();
        *connection = child->Opened.Subscribe([self, connection](UiWidget& w) {
            connection->Disconnect();
            if (Window* me = self.Get()) me->OnWidgetOpened(w);
        });
        _childConnections.emplace_back(child, *connection);
        child->Open();
    }
}

void Window::OnWidgetOpened(UiWidget&) {
    if (--_closedWidgetCount == 0) UiWidget::OnOpened();
}

void Window::OnClosed() {
    DropChildConnections();
    // Only children that are open in the hierarchy will report their close; an empty entry or an
    // already closed child would keep the window open for ever.
    std::vector<Platform::Ref<UiWidget>> children;
    for (const auto& w : widgets)
        if (w && w->sceneObject().activeInHierarchy()) children.push_back(w);
    _closedWidgetCount = static_cast<int>(children.size());
    if (_closedWidgetCount == 0) UiWidget::OnClosed();
    for (auto& child : children) {
        if (!child) continue;
        Platform::Ref<Window> self(this);
        auto connection = std::make_shared<Platform::Connection>();
        *connection = child->Closed.Subscribe([self, connection](UiWidget& w) {
            connection->Disconnect();
            if (Window* me = self.Get()) me->OnWidgetClosed(w);
        });
        _childConnections.emplace_back(child, *connection);
        child->Close();
    }
    if (_windows) _windows->CloseAll();
}

void Window::OnWidgetClosed(UiWidget&) {
    if (--_closedWidgetCount == 0) UiWidget::OnClosed();
}

}  // namespace Quillmoor::Core::Modules::GUI
