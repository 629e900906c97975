#pragma once
// The two switches the screen transitions take from the scene: which way a fade goes, and whether
// a transition plays a window's open or its close.

namespace Quillmoor::Core::Modules::GUI {

enum class TransitionDirection { _in = 0, _out = 1 };
enum class TransitionAction { _open = 0, _close = 1 };

}  // namespace Quillmoor::Core::Modules::GUI
