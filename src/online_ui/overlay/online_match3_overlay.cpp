/*
 * Carries the player from the home screen into the online overlay and back out. Install puts these
 * functions into the slots the home screen calls. Going in, the entry finds the overlay host and
 * lets it open, while EnsureNakamaReadyAsync answers whether a usable session exists and Open
 * creates the root and picks the UI that shows it. Going out, CleanUp abandons the UI, leaves the
 * gameplay presentation and then waits for the match controller to shut down. The host's live root
 * and controller are the state that Open and CleanUp share.
 */
#include "online_ui/overlay/online_match3_overlay.h"

#include <chrono>

#include "core/app/app.h"
#include "home_ui/game_ui_manager.h"
#include "match3/puzzle/i_level_windows.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/routers/online_router.h"
#include "home_ui/standin_online_match3.h"
#include "home_ui/standin_online_overlay_host.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_match3_gameplay_presentation.h"
#include "online/root/online_match3_root.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/overlay/online_match3_ui_root.h"
#include "platform/device/device.h"
#include "platform/scene/prototypes.h"
#include "platform/ui/canvas.h"
#include "platform/util/diag.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using HomeDesign::Controllers::GameMode;
using HomeDesign::Ui_Menus::GameUiManager;
using HomeDesign::Ui_Menus::OnlineMatch3OverlayHost;
using HomeDesign::Ui_Menus::OnlineRouter;
using Quillmoor::Nakama::NakamaController;

namespace {
constexpr std::string_view LogCategory = "OnlineMatch3";

// The installed hub, else one in the loaded scenes.
GameUiManager* HomeScreen() {
    // The cast gives null both when nothing is installed and when another kind of manager is, and
    // either way the scene search takes over.
    if (auto* hub = dynamic_cast<GameUiManager*>(Match3::View::IGameUiManager::Installed())) return hub;
    return SceneObject::FindObjectOfType<GameUiManager>(true);
}

std::string_view ReachabilityName(NetworkReachability r) {
    switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ViaCarrier: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ViaLocalArea: return "ReachableViaLocalAreaNetwork";
    }
    // Reached just for a value outside the three enumerators, which is then reported as
    // unreachable.
    return "NotReachable";
}

// A missing session counts as expired. Expiry is measured against the system clock at the moment
// of the call.
bool SessionExpired(const NakamaController& hub) {
    return !hub.Session() || hub.Session()->IsExpired(std::chrono::system_clock::now());
}
}  // namespace

// Lengths are in bytes: a 36-byte id is cut to its first 8 bytes plus an ellipsis, while one of
// exactly 12 is returned whole.
std::string OnlineMatch3OverlayEntry::ShortUserId(std::string_view userId) {
    if (userId.empty()) return "(empty)";
    if (userId.size() > 12) return std::string(userId.substr(0, 8)) + "…";
    return std::string(userId);
}

Task<bool> OnlineMatch3OverlayEntry::TryGoToMultiplayerSceneAsync() {
    auto* host = OnlineMatch3OverlayHost::Instance();
    // The search covers a host that has not become the instance, inactive ones included.
    if (!host) host = SceneObject::FindObjectOfType<OnlineMatch3OverlayHost>(true);
    if (!host) {
        Diag::Warn(LogCategory,
                   "[OnlineMatch3] OnlineMatch3OverlayHost missing on the home screen's root object; assign its "
                   "root template.");
        co_return false;
    }
    const auto endpoint = Quillmoor::Nakama::NakamaEnvironment::Active();
    auto* hub = NakamaController::Instance();
    // Hub and session may both be absent here, because the connection is not checked in this
    // method; the text only feeds the log line.
    const std::string user = hub && hub->Session() ? ShortUserId(hub->Session()->UserId()) : "(no session)";
    Diag::Info(LogCategory, "[OnlineMatch3] Opening overlay — Env=" + endpoint.DisplayName() +
                                ", Endpoint=" + endpoint.BaseUrl() + ", UserId=" + user);
    Ref<OnlineMatch3OverlayHost> ref(host);
    const bool opened = co_await host->TryOpenAsync();
    co_return opened;
}

// Refusals that need no network come first: no hub, offline mode, no endpoint, then any other
// reason the cloud gate gives. Past them, a connected hub with an unexpired session succeeds at
// once, and otherwise one connection attempt is awaited.
Task<bool> OnlineMatch3OverlayEntry::EnsureNakamaReadyAsync() {
    auto* hub = NakamaController::Instance();
    if (!hub) {
        Diag::Warn(LogCategory, "[OnlineMatch3] NakamaController missing. Start the game from Preload first.");
        co_return false;
    }
    const GameMode mode = AppLifeCycle::App::CurrentLaunchMode();
    if (mode == GameMode::Offline) {
        Diag::Warn(LogCategory, "[OnlineMatch3] Multiplayer unavailable: GameMode=Offline (intentional).");
        co_return false;
    }
    // Tested ahead of the general gate below so that a missing host gets its own log text.
    if (NakamaController::DescribeCurrentCloudGateReason() == Quillmoor::Nakama::NakamaCloudGateReason::MissingEndpoint) {
        Diag::Warn(LogCategory, "[OnlineMatch3] Multiplayer unavailable: Nakama host not configured.");
        co_return false;
    }
    if (!NakamaController::ShouldAttemptNakamaCloud()) {
        Diag::Warn(LogCategory, "[OnlineMatch3] Multiplayer unavailable: " + NakamaController::DescribeCloudGateForUi());
        co_return false;
    }
    Diag::Info(LogCategory, "[OnlineMatch3] Ensuring Nakama — launchMode=" +
                                std::string(HomeDesign::Controllers::ToString(mode)) + " reachabilityHint=" +
                                std::string(ReachabilityName(Device::Current().Reachability())) +
                                " endpoint=" + hub->scheme + "://" + hub->host + ":" + std::to_string(hub->port));
    if (!hub->IsConnected() || !hub->Session()) {
        const bool connected = co_await hub->ConnectLocalAsync();
        // The hub is looked up again because it may have been replaced or destroyed while this
        // coroutine was suspended; the old pointer must not be used after the await.
        hub = NakamaController::Instance();
        if (connected && hub && hub->Session()) co_return true;
        Diag::Warn(LogCategory,
                   "[OnlineMatch3] Could not connect to Nakama (timeout, auth, or socket). Check endpoint, server "
                   "key, and Console logs with [Nakama] stage=Connect.");
        co_return false;
    }
    // The hub is connected and has a session here, but the session has run out. A successful
    // reconnect is not enough by itself: the session it leaves must also be unexpired.
    if (SessionExpired(*hub)) {
        const bool connected = co_await hub->ConnectLocalAsync();
        hub = NakamaController::Instance();
        co_return connected && hub && hub->Session() && !SessionExpired(*hub);
    }
    co_return true;
}

void OnlineMatch3OverlayEntry::RaiseCanvasSortOrder(SceneObject& root) {
    // A canvas at 10 moves to 500, while one at 500 or 650 keeps its order. Canvases raised
    // together all end at the same number.
    for (auto* canvas : root.GetComponentsInChildren<UI::Canvas>(true))
        if (canvas->sortingOrder() <= CanvasFloor - 1) canvas->SetSortingOrder(CanvasFloor);
}

// Returns true once either the home screen's menu or the embedded UI has the controller. Both
// failure exits destroy the new root and clear the host's live pointers, so the host is not left
// pointing at destroyed objects.
bool OnlineMatch3OverlayEntry::Open(OnlineMatch3OverlayHost& host) {
    SceneObject* root = nullptr;
    if (auto* prefab = host.rootPrefab())
        root = &Instantiate(*prefab);
    else {
        // The prototype has to be registered before it can be instantiated by name on the next
        // line.
        Online::OnlineMatch3Root::RegisterPrototype();
        root = &Instantiate(std::string_view(Online::OnlineMatch3Root::PrototypeName));
    }
    root->SetName(OverlayRootName);
    RaiseCanvasSortOrder(*root);
    // The search includes inactive children, so a template may keep its controller switched off.
    auto* controller = root->GetComponentInChildren<Online::OnlineMatch3Controller>(true);
    if (!controller) {
        Diag::Error(LogCategory, "[OnlineMatch3] The online root template has no OnlineMatch3Controller.");
        DestroyImmediate(*root);
        host.SetLive(nullptr, nullptr);
        return false;
    }
    // Set before any UI opens; CleanUp later reads the root and controller back from the host.
    host.SetLive(root, controller);
    auto* embedded = root->GetComponentInChildren<OnlineMatch3UiController>(true);
    // Hidden first so that it does not show together with the home screen's menu. It comes back
    // only if that menu cannot take the controller.
    if (embedded) embedded->sceneObject().SetActive(false);
    if (auto* home = HomeScreen()) {
        if (auto* icons = home->SceneUiController.Get()) {
            icons->SetOnlineMultiplayerButtonVisible(false);
            icons->Close();
        }
        if (home->Router<OnlineRouter>().TryOpenOnlineMatch3Ui(controller)) return true;
    }
    if (embedded) {
        embedded->sceneObject().SetActive(true);
        embedded->Initialize(controller, nullptr);
        Diag::Warn(LogCategory, "[OnlineMatch3] GameUiManager shell unavailable — using embedded overlay UI.");
        return true;
    }
    Diag::Error(LogCategory, "[OnlineMatch3] Could not open online UI (no GameUiManager shell or embedded UI).");
    DestroyImmediate(*root);
    host.SetLive(nullptr, nullptr);
    return false;
}

// The order matters: the UIs abandon the match while their objects still exist, then the
// presentation exits and the menu closes, and the session shutdown is awaited last.
Task<void> OnlineMatch3OverlayEntry::CleanUp(OnlineMatch3OverlayHost& host) {
    // Root and controller are held as Refs, since the steps below may destroy them; each is read
    // again through Get just before use. A host without a live controller simply skips the
    // shutdown.
    Ref<SceneObject> root(host.instance());
    Ref<Online::OnlineMatch3Controller> controller(dynamic_cast<Online::OnlineMatch3Controller*>(host.Controller()));
    auto* home = HomeScreen();
    if (home)
        if (auto* shell = home->OnlineMatch3Menu.Get())
            if (auto* ui = shell->Ui()) ui->AbandonFromNavigation();
    // The home menu's UI was handled above; this pass reaches controllers under the overlay root,
    // such as the embedded one, even when inactive.
    if (auto* live = root.Get())
        for (auto* ui : live->GetComponentsInChildren<OnlineMatch3UiController>(true)) ui->AbandonFromNavigation();
    Online::OnlineMatch3GameplayPresentation::Exit();
    if (home) home->CloseOnlineMatch3Ui();
    if (auto* session = controller.Get()) {
        Task<void> shutdown = session->ShutdownForOverlayCloseAsync();
        co_await shutdown;
    }
}

// Each slot is overwritten, so a second call leaves the same result as the first.
void OnlineMatch3OverlayEntry::Install() {
    auto& backend = OnlineMatch3OverlayHost::Backend();
    backend.ensureReady = [] { return EnsureNakamaReadyAsync(); };
    backend.open = [](OnlineMatch3OverlayHost& host) { return Open(host); };
    backend.cleanUp = [](OnlineMatch3OverlayHost& host) { return CleanUp(host); };
    HomeDesign::Ui_Menus::OnlineMatch3SceneLoader::Entry() = [] { return TryGoToMultiplayerSceneAsync(); };
    Match3::View::Drawn::OnlineMatch3OverlayCloser::CloseHandler() = [] { OnlineMatch3OverlayHost::RequestClose(); };
    // The home screen's menu passes in its own object and gets the same panels on it that Build
    // puts on a child of the online root.
    Match3::View::Drawn::OnlineMatch3UiControllerBase::Factory() =
        [](SceneObject& o) -> Match3::View::Drawn::OnlineMatch3UiControllerBase& {
        return OnlineMatch3UiRoot::AddWithPanels(o);
    };
}

}  // namespace Quillmoor::OnlineUi
