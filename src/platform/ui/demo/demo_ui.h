#pragma once
// The UI toolkit's demo screen (the "--demo-ui" developer flag and the UI benchmark): Persian
// labels in several sizes, a scroll list, an input field, buttons, a toggle, a slider, a
// dropdown and a tweened panel, about 200 UI elements and 30 labels in all.
//   BuildDemoUiScene(scene)     - builds it in a scene (a canvas scaled from 720x1280 and an event system)
//   RegisterDemoUiScene(engine) - registers it as the scene kDemoUiScene

#include "platform/app/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Platform::UI::Demo {

inline constexpr const char* kDemoUiScene = "DemoUi";

struct DemoUiOptions {
    int listRows = 20;
    int gridTiles = 44;
    bool animate = true;  // start the panel's tweens
};

// Returns the canvas object.
SceneObject& BuildDemoUiScene(Scene& scene, const DemoUiOptions& options = {});
void RegisterDemoUiScene(Engine& engine, const DemoUiOptions& options = {});

}  // namespace Quillmoor::Platform::UI::Demo
