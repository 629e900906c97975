#pragma once
// Screen (static facade): width(), height() in pixels of the drawing surface, sizeChanged() event
// (raised at the start of the frame that sees a new size, with the new width and height).

#include "platform/util/event.h"

namespace Quillmoor::Platform {

class Screen {
public:
    static int width();
    static int height();
    static Event<int, int>& sizeChanged();
};

}  // namespace Quillmoor::Platform
