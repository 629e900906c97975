#pragma once
// An online root built from its prototype with the online screens on it, in a headless scene
// stepped at 0.05 s, with the warnings and errors of the log kept. Its matchmaking run passes
// its server checks at once (no price) and then searches until it is cancelled.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/online_match3_controller.h"
#include "online/root/online_match3_root.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/overlay/online_match3_ui_root.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace OnlineUiTest {

namespace P = Quillmoor::Platform;
namespace OU = Quillmoor::OnlineUi;
namespace O = Quillmoor::Online;
using Phase = O::OnlineMatch3UiPhase;

class OnlineUiFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    P::HeadlessOptions Options() const override {
        P::HeadlessOptions o;
        o.step = 0.05;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        P::Diag::SetSink([this](P::Diag::Level level, std::string_view, std::string_view message) {
            if (level == P::Diag::Level::Warning || level == P::Diag::Level::Error) logs.emplace_back(message);
        });
        O::OnlineMatch3Root::RegisterPrototype();
        O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) { OU::OnlineMatch3UiRoot::Build(r); };
    }
    void TearDown() override {
        O::OnlineMatch3Root::Extension() = nullptr;
        P::Diag::SetSink(nullptr);
        HeadlessFixture::TearDown();
    }
    // A root whose screens bound themselves to its session on their first frame.
    OU::OnlineMatch3UiController& MakeRoot() {
        root = &P::Instantiate(std::string_view(O::OnlineMatch3Root::PrototypeName));
        session = root->GetComponent<O::OnlineMatch3Controller>();
        ui = root->GetComponentInChildren<OU::OnlineMatch3UiController>(true);
        HoldSearches(*ui);
        Step();
        return *ui;
    }
    static void HoldSearches(OU::OnlineMatch3UiController& screens) {
        screens.matchmakingHub.client = [] {
            return std::make_shared<Quillmoor::Platform::Nakama::Client>(Quillmoor::Platform::Nakama::ClientOptions{});
        };
        screens.matchmakingHub.session = [] {
            return Quillmoor::Platform::Nakama::Session::Restore(
                "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ1aWQiOiJtZSIsInVzbiI6Im1lIiwiZXhwIjo0MTAyNDQ0ODAwfQ.c2ln", "");
        };
        auto& steps = screens.matchmakingSteps;
        steps.ensureReady = [] { return P::Task<bool>::FromResult(true); };
        steps.resume = [] { return P::Task<bool>::FromResult(false); };
        steps.arenas = [] { return P::Task<O::Json>::FromResult(O::Json{{"boards", {{{"enabled", true}}}}}); };
        steps.entryStatus = [] { return P::Task<O::Json>::FromResult(O::Json{{"canEnter", true}, {"gemCost", 0}}); };
        steps.search = [](auto, auto, int, P::CancellationToken token, auto) { return HeldSearch(token); };
    }
    // A search that finds nothing and ends only when cancelled.
    static P::Task<OU::MatchmakingResult> HeldSearch(P::CancellationToken token) {
        auto held = std::make_shared<P::TaskCompletionSource<OU::MatchmakingResult>>();
        P::CancellationRegistration stop = token.Register([held] { held->TrySetCanceled(); });
        auto waiting = held->GetTask();
        co_return co_await waiting;
    }
    O::OnlineMatch3State& State() { return session->State(); }
    bool Logged(std::string_view text) const {
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    P::SceneObject* root = nullptr;
    O::OnlineMatch3Controller* session = nullptr;
    OU::OnlineMatch3UiController* ui = nullptr;
    std::vector<std::string> logs;
};

}  // namespace OnlineUiTest
