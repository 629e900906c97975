#pragma once
// Presses on the board grid: the presentation raises OnClick with the board cell under the
// primary pointer (which may lie off the board; receivers test it).

#include "match3/cells/point.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3::View {

class GridClickDetector {
public:
    static Platform::Event<Cells::Point>& OnClick() {
        static Platform::Event<Cells::Point> e;
        return e;
    }
    static void ResetStatics() { OnClick().Clear(); }
};

}  // namespace Quillmoor::Match3::View
