#pragma once
// The home game's one reset point for its statics (the decoration telemetry sink, the registered
// stage scenes), so each test starts clean.

namespace Quillmoor::HomeDesign {

struct HomeDesignStatics {
    static void ResetForTests();
};

}  // namespace Quillmoor::HomeDesign
