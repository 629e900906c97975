// The stage scene file's reader of the room's Stage component.

#include "home_design/photo/stage_reward.h"
#include "home_design/stage/stage.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;

void RegisterStageSceneComponent() {
    StageSceneComponents::Register("Stage", [](SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
        auto& stage = o.AddComponent<Stage>();
        if (f.contains("dialogue") && f["dialogue"].is_string())
            stage._dialogueRecord = f["dialogue"].get<std::string>();
        Ref<Stage> ref(&stage);
        const std::string from = o.name();
        // A key that is absent or not a string leaves the reference empty. Stage allows for that:
        // without a reward, for example, it goes straight to the final dialogue.
        auto link = [&](const char* key, auto assign) {
            if (!f.contains(key) || !f[key].is_string()) return;
            const std::string path = f[key].get<std::string>();
            // Put off because the target object may not exist yet while this component is read.
            // The job holds ctx by reference, so the context must outlive it; the stage is held
            // through a Ref and checked, as it may be gone by then.
            ctx.Defer([ref, path, from, assign, &ctx] {
                if (!ref) return;
                if (auto* target = ctx.Resolve(path, from)) assign(*ref.Get(), *target);
            });
        };
        link("vfxManager",
             [](Stage& s, SceneObject& t) { s._vfxManager = Ref<VfxManager>(t.GetComponent<VfxManager>()); });
        link("reward", [](Stage& s, SceneObject& t) {
            s._reward = Ref<RewardController>(t.GetComponent<RewardController>());
        });
    });
}

}  // namespace Quillmoor::HomeDesign
