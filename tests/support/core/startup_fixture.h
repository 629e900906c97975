/*
 * Wraps the headless engine's set-up and tear-down in resets of the statics, so start-up state
 * does not pass from one test to the next.
 */
#pragma once
// A headless scene for start-up tests, with every start-up static reset before and after.

#include "core/app/app.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_prototypes.h"
#include "platform/prefs/player_prefs.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Testing {

class StartupFixture : public HeadlessFixture {
protected:
    void SetUp() override {
        Reset();
        HeadlessFixture::SetUp();
    }
    void TearDown() override {
        // The shared controller context is released first, while the headless engine is still up;
        // the statics are reset only after the engine is down.
        Core::Controllers::Controller::Context.reset();
        HeadlessFixture::TearDown();
        Reset();
    }
    static void Reset() {
        Quillmoor::Testing::ResetAllStatics();
    }
};

}  // namespace Quillmoor::Testing
