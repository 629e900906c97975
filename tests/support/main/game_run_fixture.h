#pragma once
// A test that boots the game headless into a data folder of its own, with the lines the game
// prints kept in `printed`; what the boot leaves in statics is reset before and after each test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "main/command_line.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"

namespace Quillmoor::Main::TestBoot {

class GameRunTest : public ::testing::Test {
protected:
    // folder: the data folder's name in the temporary folder (the process id is added).
    explicit GameRunTest(std::string folder) : folder_(std::move(folder)) {}

    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() / (folder_ + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        ResetStatics();
        SetSceneOutput(&printed);
    }
    void TearDown() override {
        host.reset();
        SetSceneOutput(nullptr);
        ResetStatics();
        std::filesystem::remove_all(dataDir);
    }
    virtual void ResetStatics() = 0;

    // A new host, and the options of a headless run into dataDir that presses start itself.
    CommandLineOptions NewRun() {
        host = std::make_unique<Platform::HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = "1";
        return options;
    }

    std::filesystem::path dataDir;
    std::ostringstream printed;
    std::unique_ptr<Platform::HeadlessHost> host;

private:
    std::string folder_;
};

}  // namespace Quillmoor::Main::TestBoot
