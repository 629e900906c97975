#include "core/ui/ui_module.h"

#include "core/ui/ui_prototypes.h"
#include "platform/input/input.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/event_system.h"

#include <stdexcept>
#include <string>

namespace Quillmoor::Core::Modules::GUI {

void UiModule::OnRegister(DI::IContext& context) {
    if (_initialized) return;
    MonoModule::OnRegister(context);
    _context = &context;
    _assetLoader = context.Get<AssetStreaming::AssetLoader>();
    _initialized = true;
}

void UiModule::Load(std::function<void(DI::IModule& loaded)> onLoaded) {
    if (_isLoaded) {
        if (onLoaded) onLoaded(*this);
        return;
    }
    Platform::SceneTree& tree = Platform::SceneTree::Require();
    UiPrototypes::Install(tree);
    const std::vector<std::string> names = UiPrototypes::WindowPrototypeNames();

    // Bounded: a missing "CanvasRoot" fails the load instead of spinning for ever.
    Platform::SceneObject* canvasObject = nullptr;
    for (int attempt = 0; attempt < CanvasRootLoadAttempts && !canvasObject; ++attempt) {
        if (tree.HasPrototype(UiPrototypes::CanvasRootName))
            canvasObject = &Platform::Instantiate(UiPrototypes::CanvasRootName, nullptr);
    }
    if (!canvasObject) throw std::runtime_error("UiModule: the prototype \"CanvasRoot\" could not be loaded");
    canvasObject->SetLocalPosition({});
    canvasObject->SetLocalEulerAngles({});
    auto* canvas = canvasObject->GetComponent<Platform::UI::Canvas>();
    if (!canvas) canvas = canvasObject->GetComponentInChildren<Platform::UI::Canvas>(true);
    _canvasRoot = canvas;
    Platform::DontDestroyOnLoad(*canvasObject);
    EnforceSingleEventSystem(*canvasObject);

    // A model is the class a prototype's window has; the prototype is built again for each
    // instance. The probe is built inactive, so none of its hooks run.
    _windowModels.clear();
    _windowModels.reserve(names.size());
    for (const std::string& name : names) {
        if (!tree.HasPrototype(name)) continue;
        Platform::SceneObject& holder = Platform::SceneObject::Create("UiWindowProbe");
        holder.SetActive(false);
        Platform::SceneObject& probe = Platform::Instantiate(name, &holder);
        if (Window* w = probe.GetComponent<Window>())
            _windowModels.push_back(WindowModel{std::type_index(typeid(*w)), {}, name});
        Platform::DestroyImmediate(holder);
    }
    _isLoaded = true;
    if (onLoaded) onLoaded(*this);
}

void UiModule::Init() {
    MonoModule::Init();
    _windows = std::make_unique<WindowCollection>(_canvasRoot, _windowModels, true);
}

WindowCollection& UiModule::RequireWindows() {
    if (!_windows) throw std::logic_error("UiModule: Init has not run");
    return *_windows;
}

Window* UiModule::TopMostOpenWindow() const {
    if (!_windows) return nullptr;
    Window* best = nullptr;
    int bestOrder = 0;
    std::size_t bestIndex = 0;
    std::vector<Platform::SceneObject*> order;
    if (Platform::UI::Canvas* root = _canvasRoot.Get()) {
        root->sceneObject().ForEachDepthFirst([&](Platform::SceneObject& o) {
            order.push_back(&o);
            return true;
        });
    }
    auto indexOf = [&](Platform::SceneObject* o) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == o) return i;
        return std::size_t{0};
    };
    for (Window* w : _windows->OpenedWindows()) {
        if (!w->sceneObject().activeInHierarchy()) continue;
        Platform::UI::Canvas* c = w->canvas();
        int sorting = c && c->overrideSorting() ? c->sortingOrder() : (_canvasRoot ? _canvasRoot->sortingOrder() : 0);
        std::size_t index = indexOf(&w->sceneObject());
        if (!best || sorting > bestOrder || (sorting == bestOrder && index > bestIndex)) {
            best = w;
            bestOrder = sorting;
            bestIndex = index;
        }
    }
    return best;
}

bool UiModule::DispatchBackKey() {
    Window* top = TopMostOpenWindow();
    if (!top) return false;
    top->OnBackBtnPressed();
    return true;
}

void UiModule::EnforceSingleEventSystem(Platform::SceneObject& canvasInstance) {
    auto* own = canvasInstance.GetComponentInChildren<Platform::UI::EventSystem>(true);
    if (!own) return;
    for (auto* other : Platform::SceneObject::FindObjectsOfType<Platform::UI::EventSystem>(false)) {
        if (other != own) {
            Platform::Destroy(own->sceneObject());
            return;
        }
    }
    own->sceneObject().SetActive(true);
    Platform::DontDestroyOnLoad(own->sceneObject());
}

void BackKeyRouter::Update() {
    if (!Platform::Input::backKeyDown()) return;
    if (UiModule* m = module.Get()) m->DispatchBackKey();
}

}  // namespace Quillmoor::Core::Modules::GUI
