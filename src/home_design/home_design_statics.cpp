/*
 * Puts the home game's static sinks, registries and flags back to their starting values in one
 * call.
 */
#include "home_design/home_design_statics.h"

#include "home_design/decor/action_set.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/home_design_ova_mode.h"
#include "home_design/home_trace.h"
#include "home_design/meta/meta_controller.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "platform/content/content_system.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::HomeDesign {

// A new static that tests can change needs a line here, or its value carries over into the next
// test.
void HomeDesignStatics::ResetForTests() {
    ActionSet::TelemetrySink = nullptr;
    StageScenes::ResetForTests();
    // Without a sink, trace steps go to the log again and analytics events are dropped.
    LevelFlowTrace::SetSink(nullptr);
    Analytics::SetSink(nullptr);
    Platform::Content::ContentSystem::SetSceneDataHandler(nullptr);
    FinalPhotoSequence::ResetForTests();
    HomeEditorCanvas::Icons().clear();
    HomeEditorCanvas::FurniturePlacedSink = nullptr;
    HomeDesignOvaMode::ResetForTests();
    MetaController::ResetStatics();
}

}  // namespace Quillmoor::HomeDesign

QUILLMOOR_RESET_POINT(home_design, Quillmoor::HomeDesign::HomeDesignStatics::ResetForTests)
