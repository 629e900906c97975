// The first room's costs, headless with the software renderer at 720x1280:
//   BM_DecoratedRoomFrame - one frame (update and render) of the fully decorated room while a
//                           spot's confirm effect plays (replayed each second); target under 4 ms
//   BM_DecoratedRoomFrameAtRest - the same without effects
//   BM_LoadRoomScene      - loading the room scene: parse the file, build the tree, rasterise its SVGs
#include <benchmark/benchmark.h>

#include "home_design/decor/action_set.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;

namespace {

std::vector<ActionSet*> InitRoom() {
    auto* vfx = Platform::SceneObject::FindObjectOfType<VfxManager>(true);
    auto sets = Platform::SceneObject::FindObjectsOfType<ActionSet>(true);
    int k = 0;
    for (auto* set : sets) {
        set->Init();
        set->Init(vfx);
        ActionSetState s;
        s.IsPurchased = true;
        s.AppliedIndex = set->Data()->DecorType == DecorType::SceneCleaner ? 1 : (k++ % 3) + 1;
        set->SetState(s);
    }
    return sets;
}

void RoomFrames(benchmark::State& state, bool effects) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    StageScenes::Register("Level_1", StageScenes::BuiltinFile("Level_1"));
    host.engine().scenes().LoadScene("Level_1");
    host.Step();
    auto sets = InitRoom();
    ActionSet* sofa = nullptr;
    for (auto* s : sets)
        if (s->ActionName() == "Sofa") sofa = s;
    int frame = 0;
    for (auto _ : state) {
        if (effects && frame++ % 60 == 0 && sofa) sofa->FinalizeChange(sofa->Data(), 1 + (frame / 60) % 3);
        host.Step();
    }
}
void BM_DecoratedRoomFrame(benchmark::State& state) { RoomFrames(state, true); }
BENCHMARK(BM_DecoratedRoomFrame)->Unit(benchmark::kMillisecond);
// The same room at rest (what the headless renderer may skip as a repeated frame).
void BM_DecoratedRoomFrameAtRest(benchmark::State& state) { RoomFrames(state, false); }
BENCHMARK(BM_DecoratedRoomFrameAtRest)->Unit(benchmark::kMillisecond);

void BM_LoadRoomScene(benchmark::State& state) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    StageScenes::Register("Level_1", StageScenes::BuiltinFile("Level_1"));
    for (auto _ : state) {
        // A fresh registration parses the file; the single load builds the tree and rasterises.
        StageScenes::Register("Level_1", StageScenes::BuiltinFile("Level_1"));
        host.engine().scenes().LoadScene("Level_1");
        host.Step();
    }
}
BENCHMARK(BM_LoadRoomScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
