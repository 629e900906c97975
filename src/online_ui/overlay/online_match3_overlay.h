#pragma once
// The online mode's road in and out, behind the home screen's slots (filled by Install at boot):
//   OnlineMatch3OverlayEntry::TryGoToMultiplayerSceneAsync() - the one entry point: the overlay
//       host of the home screen opens the overlay (false when it did not)
//   OnlineMatch3OverlayEntry::EnsureNakamaReadyAsync()       - the game-server hub has a usable
//       session; each refusal is logged
//   OnlineMatch3OverlayEntry::ShortUserId(id)                - a user id for logs
//   OnlineMatch3OverlayBackendImpl: creates the online root ("OnlineMatch3Root (Overlay)", its
//       canvases raised to 500), finds the match session and hands it to the home screen's online
//       menu or the embedded UI; the close abandons, exits and shuts the session down.

#include <string>
#include <string_view>

#include "platform/scene/scene_object.h"
#include "platform/tasks/task.h"

namespace Quillmoor::HomeDesign::Ui_Menus {
class OnlineMatch3OverlayHost;
}

namespace Quillmoor::OnlineUi {

struct OnlineMatch3OverlayEntry {
    static constexpr const char* OverlayRootName = "OnlineMatch3Root (Overlay)";
    static constexpr int CanvasFloor = 500;

    static Platform::Task<bool> TryGoToMultiplayerSceneAsync();
    static Platform::Task<bool> EnsureNakamaReadyAsync();
    static std::string ShortUserId(std::string_view userId);
    // Every canvas of the root (inactive ones too) sorted at 499 or lower goes to 500.
    static void RaiseCanvasSortOrder(Platform::SceneObject& root);

    static bool Open(HomeDesign::Ui_Menus::OnlineMatch3OverlayHost& host);
    static Platform::Task<void> CleanUp(HomeDesign::Ui_Menus::OnlineMatch3OverlayHost& host);

    // Fills the home screen's entry, overlay and shell slots.
    static void Install();
};

}  // namespace Quillmoor::OnlineUi
