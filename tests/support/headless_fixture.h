#pragma once
// HeadlessFixture: a GoogleTest fixture owning a HeadlessHost (engine on the headless display).
// Each test gets a fresh engine; destroying it is the engine's reset point (scenes, waits, routines,
// suspended tasks and queued main-thread work go with it).
//   host(), engine(), scenes(), Step()/RunFrames(n), MakeObject(name) (a root in the active scene)
// Override Options() in a derived fixture for another screen size or step.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Testing {

class HeadlessFixture : public ::testing::Test {
protected:
    virtual Platform::HeadlessOptions Options() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    Platform::HeadlessHost& host() { return *host_; }
    Platform::Engine& engine() { return host_->engine(); }
    Platform::SceneTree& scenes() { return host_->engine().scenes(); }
    void Step() { host_->Step(); }
    void Step(double dt) { host_->Step(dt); }
    int RunFrames(int n) { return host_->RunFrames(n); }
    Platform::SceneObject& MakeObject(std::string name) {
        return Platform::SceneObject::Create(std::move(name));
    }

private:
    std::unique_ptr<Platform::HeadlessHost> host_;
};

}  // namespace Quillmoor::Testing
