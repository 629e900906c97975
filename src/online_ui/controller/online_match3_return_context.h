#pragma once
// OnlineMatch3ReturnContext: one process-wide flag, set just before the online screens reload the
// home scene.

namespace Quillmoor::OnlineUi {

class OnlineMatch3ReturnContext {
public:
    static bool RestoreHomeEditorOnLoad() { return Flag(); }
    static void SetRestoreHomeEditorOnLoad(bool value) { Flag() = value; }

private:
    static bool& Flag() {
        static bool flag = false;
        return flag;
    }
};

}  // namespace Quillmoor::OnlineUi
