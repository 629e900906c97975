#pragma once
// An online root built from its prototype with the online screens on it, in a headless scene
// stepped at 0.05 s, with the warnings and errors of the log kept.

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
        Step();
        return *ui;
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
