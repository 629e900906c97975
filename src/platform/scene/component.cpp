#include "platform/scene/component.h"

#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

Component::~Component() {
    if (owner_ && updateSlot_ != static_cast<std::size_t>(-1))
        owner_->scene().tree().ReleaseComponentSlot(*this);
}

const std::string& Component::name() const {
    return owner_->name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) owner_->scene().tree().OnEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A routine on an inactive object would be stopped at once; refuse it like the usual engines do.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) {
        Diag::Warn("scene", "a routine cannot start on an inactive or destroyed component");
        return {};
    }
    return routines_.Start(std::move(routine));
}

}  // namespace Quillmoor::Platform
