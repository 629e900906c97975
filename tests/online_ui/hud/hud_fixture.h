#pragma once
// The match display on a running headless engine: the framed online board (its session on a
// recording socket, local player "me"), the quick chat on its own canvas as the online root has
// it, and the online screens built under the session's object. A match is started by a snapshot
// and the 3.8 s pre-game countdown, stepped at 0.05 s on the virtual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/names/online_match3_rtl_label.h"
#include "online/online_match3_controller.h"
#include "online/quick_chat/online_quick_chat_view.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/hud/online_hud_texts.h"
#include "online_ui/overlay/online_match3_ui_root.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "support/headless_fixture.h"
#include "support/online/framed_online_board.h"
#include "support/reset_statics.h"

namespace OnlineHudTest {

namespace P = Quillmoor::Platform;
namespace O = Quillmoor::Online;
namespace OU = Quillmoor::OnlineUi;
namespace T = Quillmoor::OnlineUi::HudTexts;
using Phase = O::OnlineMatch3UiPhase;
using Ui = OU::OnlineMatch3UiController;

class HudFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    P::HeadlessOptions Options() const override {
        P::HeadlessOptions o;
        o.step = 0.05;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        board = std::make_unique<O::Testing::FramedOnlineBoard>();
        P::SceneObject& root = board->controller->sceneObject();
        P::SceneObject& inGame = root.CreateChild("InGame");
        P::UI::EnsureRectTransform(inGame);
        inGame.AddComponent<P::UI::Canvas>().SetRenderMode(P::UI::RenderMode::ScreenSpaceOverlay);
        auto& scaler = inGame.AddComponent<P::UI::CanvasScaler>();
        scaler.uiScaleMode = P::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = {720, 1280};
        scaler.matchWidthOrHeight = 0.5f;
        inGame.AddComponent<P::UI::GraphicRaycaster>();
        chat = &O::OnlineQuickChatView::Build(inGame);
        chat->Bind(*board->controller);
        ui = &OU::OnlineMatch3UiRoot::Build(root);
        Step();
    }
    void TearDown() override {
        board.reset();
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::TearDown();
    }

    O::OnlineMatch3Controller& Session() { return *board->controller; }
    O::OnlineMatch3State& State() { return board->controller->State(); }

    // A playing snapshot of the masked level for these players (the first is the local one).
    static O::Json Snapshot(const std::vector<std::string>& order, const std::string& current, int version = 1) {
        O::Json s = O::Testing::FramedOnlineBoard::Snapshot(version);
        s["playerOrder"] = order;
        s["currentPlayerId"] = current;
        s["scores"] = O::Json::object();
        s["turnsRemaining"] = O::Json::object();
        for (const auto& id : order) {
            s["scores"][id] = 0;
            s["turnsRemaining"][id] = 15;
        }
        s["turnSecondsRemaining"] = 15;
        return s;
    }
    // Syncs the snapshot and runs the countdown into the match.
    void StartMatch(const O::Json& snapshot, int players = 2) {
        State().TargetPlayerCount = players;
        board->Sync(snapshot);
        for (int i = 0; i < 200 && State().UiPhase != Phase::InGame; ++i) Step();
        ASSERT_EQ(State().UiPhase, Phase::InGame);
        Step();
    }
    // Whose turn it is now; input follows as the session decides.
    void SetTurn(const std::string& player) {
        State().CurrentPlayerId = player;
        Session().UpdateInputForCurrentTurn();
    }
    void StepSeconds(double seconds) {
        for (double t = 0; t < seconds - 1e-6; t += 0.05) Step();
    }
    P::UI::TextLabel& Status() { return ui->turnStatusRtl ? *ui->turnStatusRtl.Get() : *ui->turnStatusText.Get(); }
    P::UI::TextLabel& Counter() { return *ui->turnCounterText.Get(); }
    // The top hit at a point given from the top left of the 720 x 1280 screen.
    static P::SceneObject* HitAt(float x, float yFromTop) {
        auto hits = P::UI::EventSystem::RaycastAll({x, 1280 - yFromTop});
        return hits.empty() ? nullptr : hits.front().gameObject.Get();
    }

    std::unique_ptr<O::Testing::FramedOnlineBoard> board;
    O::OnlineQuickChatView* chat = nullptr;
    Ui* ui = nullptr;
};

// The pattern with {0} and {1} filled in, as the display writes it.
inline std::string HudFill(std::string_view pattern, std::string_view first, std::string_view second = {}) {
    std::string out(pattern);
    out.replace(out.find("{0}"), 3, first);
    if (auto at = out.find("{1}"); at != std::string::npos) out.replace(at, 3, second);
    return out;
}

inline bool Near(P::Color a, P::Color b, float tolerance = 0.01f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance &&
           std::abs(a.a - b.a) < tolerance;
}

}  // namespace OnlineHudTest
