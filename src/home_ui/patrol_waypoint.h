#pragma once
// A data-only marker on a walking route: how likely a walker stops here and for how long.
// Nothing in the game reads it yet.

#include "platform/scene/component.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class PatrolWaypoint : public Platform::Component {
public:
    float StopProbability = 0.5f;
    float StopDuration = 3;
    float StopDurationVariation = 2;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
