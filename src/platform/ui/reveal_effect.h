#pragma once
// RevealEffect: a brush-like wipe that uncovers what lies under its image. The image (a captured
// picture of the old screen, tinted by a brush stroke) is filled horizontally and wiped away
// from one edge to the other; Completed is raised when the wipe has run.
//   PlayForward(): restarts the wipe from a fully covered picture. Disabling the object kills
//   the running wipe without raising Completed.

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform::UI {

class RevealEffect : public Component {
public:
    RevealEffect() = default;
    RevealEffect(const RevealEffect& o) : Component(o), image(o.image), duration(o.duration) {}
    void RemapRefs(const RefRemapper& r) override { r.Remap(image); }

    Ref<Image> image;
    float duration = 0.6f;
    Event<> Completed;

    void PlayForward();
    bool IsPlaying() const { return _wipe.IsActive(); }

protected:
    void OnDisable() override;

private:
    Tween _wipe;
};

}  // namespace Quillmoor::Platform::UI
