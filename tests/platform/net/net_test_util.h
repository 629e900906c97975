#pragma once
// Helpers for the network and content tests: a temporary folder and a wait that steps the engine
// in real time until a task ends (HTTP replies arrive from another thread).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"
#include <string>
#include <thread>

#include "platform/app/headless_host.h"
#include "platform/tasks/task.h"

namespace NetTest {

using TempDir = TestSupport::TempDir;

// Steps the host (sleeping 1 ms between frames) until the task ends; fails the test after 10 s.
template <typename T>
bool RunUntilDone(Quillmoor::Platform::HeadlessHost& host, const Quillmoor::Platform::Task<T>& task,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < end) {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(task.IsCompleted()) << "the task did not end in time";
    return task.IsCompleted();
}

}  // namespace NetTest
