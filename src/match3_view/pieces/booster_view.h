#pragma once
// BoosterView: the component on a booster's shell that shows the look of the booster's type. Each
// look is a pooled copy of its template, spawned under the shell and given back when the type
// changes, the shell is cleared or the shell goes away. OnlineBoardCamera holds the online
// board's camera: the online camera rig sets it while it holds the camera, the booster's swipe
// threshold reads it.

#include "match3/cells/enums.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

#include <string>
#include <vector>

namespace Quillmoor::Match3::View::Drawn {

struct OnlineBoardCamera {
    // Empty unless an online board is shown.
    static Platform::Ref<Platform::Camera> match3Camera;
};

class BoosterView : public Platform::Component {
public:
    static constexpr float SelectedScale = 1.15f;

    BoosterView() = default;
    BoosterView(const BoosterView& o) : Platform::Component(o), types(o.types), boosterTemplates(o.boosterTemplates) {}

    std::vector<Cells::Modules::BoosterType> types;
    std::vector<std::string> boosterTemplates;  // prototype names, the i-th for the i-th type
    Platform::Ref<Platform::SceneObject> boosterGo;

    // A type that is not listed shows nothing.
    void SetType(Cells::Modules::BoosterType type);
    void SetSelected(bool selected);
    // Gives the look back and deactivates the shell.
    void Clear();
    void ReleaseBooster();

    // The looks waiting for reuse, per template (the reset point's part).
    static std::size_t PooledLooks(const std::string& prototype);
    static void ResetStatics();

protected:
    void OnDestroy() override;
};

// The shell of a booster: its collider, clickable and BoosterView with one look per type.
void BuildBoosterShell(Platform::SceneObject& root, const std::vector<std::string>& typeNames,
                       const std::string& prototypePrefix);

}  // namespace Quillmoor::Match3::View::Drawn
