#include "core/ui/ui_prototypes.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

#include <utility>

namespace Quillmoor::Core::Modules::GUI {

namespace {
struct Listed {
    std::string name;
    Platform::PrototypeBuilder builder;
};
std::vector<Listed>& Catalogue() {
    static std::vector<Listed> list;
    return list;
}
}  // namespace

void UiPrototypes::RegisterWindow(std::string_view name, Platform::PrototypeBuilder builder) {
    std::string full = std::string(WindowsPath) + "/" + std::string(name);
    for (auto& l : Catalogue()) {
        if (l.name == full) {
            l.builder = builder;
            if (auto* tree = Platform::SceneTree::Current()) tree->RegisterPrototype(full, std::move(builder));
            return;
        }
    }
    Catalogue().push_back({full, builder});
    if (auto* tree = Platform::SceneTree::Current()) tree->RegisterPrototype(full, std::move(builder));
}

std::vector<std::string> UiPrototypes::WindowPrototypeNames() {
    std::vector<std::string> out;
    for (auto& l : Catalogue()) out.push_back(l.name);
    return out;
}

void UiPrototypes::Install(Platform::SceneTree& tree) {
    for (auto& l : Catalogue())
        if (!tree.HasPrototype(l.name)) tree.RegisterPrototype(l.name, l.builder);
    if (!tree.HasPrototype(CanvasRootName)) tree.RegisterPrototype(std::string(CanvasRootName), &BuildCanvasRoot);
}

void UiPrototypes::ResetForTests() { Catalogue().clear(); }

void UiPrototypes::BuildCanvasRoot(Platform::SceneObject& root) {
    using namespace Platform::UI;
    EnsureRectTransform(root);
    root.AddComponent<Canvas>();
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0.5f;
    root.AddComponent<GraphicRaycaster>();
    root.CreateChild("EventSystem").AddComponent<EventSystem>();
}

}  // namespace Quillmoor::Core::Modules::GUI
