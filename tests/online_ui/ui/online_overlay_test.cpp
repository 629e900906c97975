/*
 * Drives the overlay host from open to close with a backend the tests control. The fixture fills
 * the host's static backend with three callbacks: a readiness answer that can be held back or
 * refused, the real open, and the real clean-up with an optional pause at its end. Tests start an
 * open or a close, run frames to let the tasks advance, then compare counters, the number of
 * overlay roots and the log. Others call the entry's helpers directly, for short user ids, canvas
 * sorting orders and refused connections.
 */
#include <optional>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "home_ui/standin_online_match3.h"
#include "home_ui/standin_online_overlay_host.h"
#include "online_ui/overlay/online_match3_overlay.h"
#include "online_ui/ui/online_ui_fixture.h"
#include "platform/ui/canvas.h"
#include "server/hub/nakama_controller.h"

namespace OnlineUiTest {
namespace {

using Quillmoor::HomeDesign::Ui_Menus::OnlineMatch3OverlayHost;
using Entry = OU::OnlineMatch3OverlayEntry;

// An id of 12 characters stays whole, while one of 13 is cut to its first 8 plus an ellipsis. An
// empty id gets a visible placeholder.
TEST(OnlineOverlayEntry, ShortUserIds) {
    EXPECT_EQ(Entry::ShortUserId(""), "(empty)");
    EXPECT_EQ(Entry::ShortUserId("abcdefghijkl"), "abcdefghijkl");
    EXPECT_EQ(Entry::ShortUserId("abcdefghijklm"), "abcdefgh…");
}

class OnlineOverlayTest : public OnlineUiFixture {
protected:
    void SetUp() override {
        OnlineUiFixture::SetUp();
        auto& backend = OnlineMatch3OverlayHost::Backend();
        backend.ensureReady = [this] {
            ++readyCalls;
            // In the held mode each call gets its own completion source, and the open stays
            // suspended until a test completes it. Otherwise the answer is an already completed
            // true.
            if (holdReady) {
                ready.emplace_back();
                return ready.back().GetTask();
            }
            return P::Task<bool>::FromResult(true);
        };
        backend.open = [](OnlineMatch3OverlayHost& host) { return Entry::Open(host); };
        backend.cleanUp = [this](OnlineMatch3OverlayHost& host) { return HeldCleanUp(host); };
        closed = OnlineMatch3OverlayHost::OverlayClosed().Subscribe([this] { ++overlayClosed; });
    }
    // The backend is static and two of its callbacks capture this fixture, so it is reset here; a
    // later use would otherwise call into a destroyed object.
    void TearDown() override {
        closed.Disconnect();
        OnlineMatch3OverlayHost::Backend() = {};
        OnlineUiFixture::TearDown();
    }
    // Runs the real clean-up to its end and then, if holdClose is set, waits at a fresh gate. The
    // host sees one unfinished task, so closing() stays true until the test opens the gate.
    P::Task<void> HeldCleanUp(OnlineMatch3OverlayHost& host) {
        ++cleanUps;
        P::Task<void> own = Entry::CleanUp(host);
        co_await own;
        if (holdClose) {
            closeGate.emplace();
            co_await closeGate->GetTask();
        }
    }
    int Roots() {
        // Inactive roots count too, and the name keeps other online controllers out of the count.
        int n = 0;
        for (auto* c : P::SceneObject::FindObjectsOfType<O::OnlineMatch3Controller>(true))
            if (c->sceneObject().name() == Entry::OverlayRootName) ++n;
        return n;
    }

    bool holdReady = false, holdClose = false;
    std::optional<P::TaskCompletionSource<bool>> closeGate;
    int readyCalls = 0, cleanUps = 0, overlayClosed = 0;
    std::vector<P::TaskCompletionSource<bool>> ready;
    P::ScopedConnection closed;
};

TEST_F(OnlineOverlayTest, OpensOneRootWithTheEmbeddedScreensAndClosesOnce) {
    auto& host = OnlineMatch3OverlayHost::EnsureExists();
    auto open = host.TryOpenAsync();
    Step();
    ASSERT_TRUE(open.IsCompleted());
    EXPECT_TRUE(open.Result());
    EXPECT_TRUE(OnlineMatch3OverlayHost::IsOpen());
    EXPECT_EQ(Roots(), 1);
    ASSERT_NE(host.instance(), nullptr);
    EXPECT_EQ(host.instance()->name(), "OnlineMatch3Root (Overlay)");
    auto* screens = host.instance()->GetComponentInChildren<OU::OnlineMatch3UiController>();
    ASSERT_NE(screens, nullptr);  // no home screen: the embedded UI, active and bound
    EXPECT_EQ(screens->Controller(), host.Controller());
    EXPECT_TRUE(screens->lobbyPanel->activeInHierarchy());
    EXPECT_TRUE(Logged("[OnlineMatch3] GameUiManager shell unavailable — using embedded overlay UI."));

    // An open while the overlay is up succeeds without a new root and without asking for readiness
    // again, so readyCalls stays at 1.
    auto again = host.TryOpenAsync();
    Step();
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(Roots(), 1);
    EXPECT_EQ(readyCalls, 1);

    // Close requests during a close share one task and one clean-up.
    holdClose = true;
    auto first = host.CloseOverlayAsync();
    Step();
    auto second = host.CloseOverlayAsync();
    EXPECT_TRUE(host.closing());
    EXPECT_FALSE(first.IsCompleted());
    // The pending clean-up has already passed its check of holdClose, so clearing the flag affects
    // the next one: the later close below must run through without a pause.
    holdClose = false;
    closeGate->TrySetResult(true);
    RunFrames(3);
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_EQ(cleanUps, 1);
    EXPECT_EQ(overlayClosed, 1);
    EXPECT_FALSE(OnlineMatch3OverlayHost::IsOpen());
    EXPECT_EQ(Roots(), 0);

    // A later close runs again; without a root it raises nothing.
    auto later = host.CloseOverlayAsync();
    RunFrames(3);
    EXPECT_TRUE(later.IsCompleted());
    EXPECT_EQ(cleanUps, 2);
    EXPECT_EQ(overlayClosed, 1);
}

TEST_F(OnlineOverlayTest, ACloseWhileTheOpenWaitsForTheConnectionCreatesNothing) {
    holdReady = true;
    auto& host = OnlineMatch3OverlayHost::EnsureExists();
    auto open = host.TryOpenAsync();
    Step();
    ASSERT_FALSE(open.IsCompleted());
    host.CloseOverlayAsync();
    RunFrames(2);
    // The connection succeeds after the close was requested. The open has to notice this when it
    // resumes and answer false, and with no root made there is no close event either.
    ready.back().TrySetResult(true);
    RunFrames(2);
    ASSERT_TRUE(open.IsCompleted());
    EXPECT_FALSE(open.Result());
    EXPECT_EQ(Roots(), 0);
    EXPECT_EQ(overlayClosed, 0);
}

TEST_F(OnlineOverlayTest, ARefusedConnectionOpensNothing) {
    OnlineMatch3OverlayHost::Backend().ensureReady = [] { return P::Task<bool>::FromResult(false); };
    auto& host = OnlineMatch3OverlayHost::EnsureExists();
    auto open = host.TryOpenAsync();
    Step();
    EXPECT_FALSE(open.Result());
    EXPECT_EQ(Roots(), 0);
}

TEST_F(OnlineOverlayTest, ASecondHostRemovesItself) {
    auto& first = OnlineMatch3OverlayHost::EnsureExists();
    // Adding the component by hand bypasses EnsureExists. The frame lets the second host's removal
    // take effect before the hosts are counted.
    auto& second = MakeObject("Other").AddComponent<OnlineMatch3OverlayHost>();
    (void)second;
    Step();
    EXPECT_EQ(OnlineMatch3OverlayHost::Instance(), &first);
    EXPECT_EQ(P::SceneObject::FindObjectsOfType<OnlineMatch3OverlayHost>(true).size(), 1u);
}

TEST_F(OnlineOverlayTest, CanvasesAreRaisedToTheFloor) {
    P::SceneObject& root = MakeObject("Root");
    std::vector<P::UI::Canvas*> canvases;
    for (int order : {600, 499, -10}) {
        auto& child = root.CreateChild("C" + std::to_string(order));
        auto& canvas = child.AddComponent<P::UI::Canvas>();
        canvas.SetSortingOrder(order);
        canvases.push_back(&canvas);
    }
    // The canvas with order -10 is switched off, so inactive children are covered too. The floor
    // is 500: 600 stays, and 499 and -10 both become 500.
    canvases.back()->sceneObject().SetActive(false);
    Entry::RaiseCanvasSortOrder(root);
    EXPECT_EQ(canvases[0]->sortingOrder(), 600);
    EXPECT_EQ(canvases[1]->sortingOrder(), 500);
    EXPECT_EQ(canvases[2]->sortingOrder(), 500);
}

TEST_F(OnlineOverlayTest, ARootMissingPanelsOpensWithThePanelsItHas) {
    // Builds the complete UI and then destroys two panels, so they are already gone when the
    // overlay opens. Showing their phases must pass without a fault, and the error panel must
    // still appear after them.
    O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) {
        auto& ui = OU::OnlineMatch3UiRoot::Build(r);
        P::DestroyImmediate(*ui.matchEndPanel.Get());
        P::DestroyImmediate(*ui.lobbyPanel.Get());
    };
    auto& host = OnlineMatch3OverlayHost::EnsureExists();
    auto open = host.TryOpenAsync();
    Step();
    EXPECT_TRUE(open.Result());
    auto* screens = host.instance()->GetComponentInChildren<OU::OnlineMatch3UiController>();
    for (Phase phase : {Phase::Lobby, Phase::MatchEnd, Phase::Error}) screens->ShowPhase(phase);
    EXPECT_TRUE(screens->errorPanel->activeSelf());
}

TEST_F(OnlineOverlayTest, ReadinessRefusals) {
    // The result is read without running a frame: a refusal has to be complete when the call
    // returns.
    auto ready = Entry::EnsureNakamaReadyAsync();
    EXPECT_FALSE(ready.Result());
    EXPECT_TRUE(Logged("[OnlineMatch3] NakamaController missing. Start the game from Preload first."));

    using Quillmoor::HomeDesign::Controllers::GameMode;
    Quillmoor::AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    Quillmoor::Nakama::NakamaController hub;
    // An empty log lets the next check compare it as a whole, so the intentional offline mode may
    // log this one line and nothing more.
    logs.clear();
    auto offline = Entry::EnsureNakamaReadyAsync();
    EXPECT_FALSE(offline.Result());
    EXPECT_EQ(logs, (std::vector<std::string>{"[OnlineMatch3] Multiplayer unavailable: GameMode=Offline (intentional)."}));
    EXPECT_FALSE(hub.IsConnected());
    // The entry through the home screen's slot answers false too and creates nothing.
    Entry::Install();
    OnlineMatch3OverlayHost::EnsureExists();
    auto entry = Quillmoor::HomeDesign::Ui_Menus::OnlineMatch3SceneLoader::TryGoToMultiplayerSceneAsync();
    RunFrames(2);
    EXPECT_FALSE(entry.Result());
    EXPECT_EQ(Roots(), 0);
    for (const auto& line : logs) EXPECT_EQ(line.find("token"), std::string::npos) << line;
}

}  // namespace
}  // namespace OnlineUiTest
