#pragma once
// The open windows the back key walks, newest last. The newest window still showing answers the
// key; windows closed or gone by then are dropped on the way. The first window pushed is the
// screen's own and is never popped.

#include <cstddef>
#include <vector>

#include "core/ui/window.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Core::Modules::GUI {

class WindowStack {
public:
    void Push(Window& window) { _windows.emplace_back(&window); }
    // Takes window (and every window gone) out wherever it stands.
    void Remove(Window& window);
    void PopKeepingFirst() {
        if (_windows.size() >= 2) _windows.pop_back();
    }
    // False when no window is left to answer.
    bool AnswerBackKey();
    void Clear() { _windows.clear(); }

    std::size_t size() const { return _windows.size(); }
    Window* Top() const { return _windows.empty() ? nullptr : _windows.back().Get(); }
    const std::vector<Platform::Ref<Window>>& windows() const { return _windows; }

private:
    std::vector<Platform::Ref<Window>> _windows;
};

}  // namespace Quillmoor::Core::Modules::GUI
