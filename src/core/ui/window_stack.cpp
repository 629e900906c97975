#include "core/ui/window_stack.h"

#include "platform/scene/scene_object.h"

namespace Quillmoor::Core::Modules::GUI {

void WindowStack::Remove(Window& window) {
    std::erase_if(_windows, [&](const Platform::Ref<Window>& w) { return !w || w.Get() == &window; });
}

bool WindowStack::AnswerBackKey() {
    while (!_windows.empty()) {
        Window* top = _windows.back().Get();
        if (top && top->enabled() && top->sceneObject().activeInHierarchy()) {
            top->OnBackBtnPressed();
            return true;
        }
        _windows.pop_back();
    }
    return false;
}

}  // namespace Quillmoor::Core::Modules::GUI
