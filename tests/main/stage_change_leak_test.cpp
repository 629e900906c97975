// Stage changes during play, headless through the real start-up: twenty of them leave as many
// scene objects, textures and event subscriptions alive as before; a save into a data folder that
// became read-only keeps the game playing, logs the failure and leaves the saved files as they were.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/controllers/controller.h"
#include "core/logging/log_buffer.h"
#include "home_ui/game_ui_manager.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_object.h"
#include "platform/util/event.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/main/change_stage.h"
#include "support/main/enter_first_stage.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

namespace fs = std::filesystem;
using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;

struct LiveCounts {
    std::int64_t objects, textures, images, subscriptions;
    bool operator==(const LiveCounts&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LiveCounts& c) {
    return out << "{objects " << c.objects << ", textures " << c.textures << ", images " << c.images
               << ", subscriptions " << c.subscriptions << "}";
}
LiveCounts CountLive() {
    return {SceneObject::LiveCount(), Texture::LiveCount(), Texture2D::LiveCount(), LiveSubscriptionCount()};
}

// Every folder and file under `root` (and root itself) writable by the owner, or read-only.
void SetTreeWritable(const fs::path& root, bool writable) {
    std::error_code ec;
    const auto dirMode = writable ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_exec);
    const auto fileMode = writable ? (fs::perms::owner_read | fs::perms::owner_write) : fs::perms::owner_read;
    if (writable) fs::permissions(root, dirMode, ec);
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        fs::permissions(e.path(), e.is_directory() ? dirMode : fileMode, ec);
    if (!writable) fs::permissions(root, dirMode, ec);
}

// Root writes into a read-only folder all the same: this thread gives up that override while the
// object lives (the game's saves run on the thread that steps it).
class NoWriteOverride {
public:
    NoWriteOverride() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        reduced[CAP_DAC_OVERRIDE / 32].effective &= ~(1u << (CAP_DAC_OVERRIDE % 32));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~NoWriteOverride() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    NoWriteOverride(const NoWriteOverride&) = delete;
    NoWriteOverride& operator=(const NoWriteOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StageChangeRun : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() /
                  ("glimmark-stage-change-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        RemoveDataDir();
        ResetStatics();
    }
    void TearDown() override {
        host.reset();
        Core::Controllers::Controller::Context.reset();
        ResetStatics();
        RemoveDataDir();
    }
    void RemoveDataDir() {
        std::error_code ec;
        if (fs::exists(dataDir, ec)) SetTreeWritable(dataDir, true);
        fs::remove_all(dataDir, ec);
    }
    static void ResetStatics() {
        Quillmoor::Testing::ResetAllStatics();
    }
    // Boots on the test's data folder to stage 1's home screen.
    void BootToStageOne() {
        host = std::make_unique<HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = "1";
        BootGame(host->engine(), options);
        TestBoot::EnterFirstStage(*host);
        ASSERT_TRUE(TestBoot::PlaysStage("Stage_1"));
    }
    std::shared_ptr<Profile::ProfileModule> Profiles() const {
        return Core::Controllers::Controller::Context->Get<Profile::ProfileModule>();
    }

    fs::path dataDir;
    std::unique_ptr<HeadlessHost> host;
};

TEST_F(StageChangeRun, TwentyStageChangesLeaveObjectsTexturesAndSubscriptionsAsTheyWere) {
    BootToStageOne();
    // Each room once (stage 2's first opening straight to its room, its video aside), and once
    // more from the stage list, so that what the first visits build and cache is in place.
    ASSERT_TRUE(TestBoot::ChangeStage(*host, "Stage_2", false));
    ASSERT_TRUE(TestBoot::ChangeStage(*host, "Stage_1", true));
    ASSERT_TRUE(TestBoot::ChangeStage(*host, "Stage_2", true));
    ASSERT_TRUE(TestBoot::ChangeStage(*host, "Stage_1", true));
    host->RunFrames(120);
    const LiveCounts before = CountLive();
    for (int change = 0; change < 20; ++change) {
        const std::string title = change % 2 == 0 ? "Stage_2" : "Stage_1";
        ASSERT_TRUE(TestBoot::ChangeStage(*host, title, true)) << "change " << change << " to " << title;
    }
    host->RunFrames(120);
    EXPECT_EQ(CountLive(), before);
}

TEST_F(StageChangeRun, ASaveIntoAReadOnlyDataFolderKeepsTheGamePlayingAndTheSavedFiles) {
    BootToStageOne();
    auto profiles = Profiles();
    ASSERT_TRUE(profiles);
    profiles->Save(Profile::SaveReason::LoadingLocalStep);
    ASSERT_TRUE(profiles->LastSaveWritten());
    const fs::path folder = profiles->DataDir();
    const std::vector<fs::path> saved = {Profile::ChatTestProfileIsolation::ProfilePath(folder),
                                         Profile::ChatTestProfileIsolation::ProfilePathBackup(folder),
                                         Profile::ChatTestProfileIsolation::ProfilePathBackup2(folder)};
    std::map<fs::path, std::vector<char>> before;
    for (const auto& path : saved)
        if (fs::exists(path)) before[path] = ReadAll(path);
    ASSERT_TRUE(before.count(saved[0])) << "the first save wrote the main file";

    {
        SetTreeWritable(dataDir, false);
        NoWriteOverride readOnly;
        if (std::ofstream(folder / "probe")) {
            SetTreeWritable(dataDir, true);
            GTEST_SKIP() << "this process writes into a read-only folder";
        }
        Tolme::Logging::LogBuffer::Clear();
        // The stage change saves before it loads the room and again when the new room's state is made.
        ASSERT_TRUE(TestBoot::ChangeStage(*host, "Stage_2", false)) << "the game plays on";
        host->RunFrames(30);
        EXPECT_FALSE(profiles->LastSaveWritten());
        std::vector<Tolme::Logging::LogEntry> entries;
        Tolme::Logging::LogBuffer::CopyTo(entries, false);
        int failures = 0;
        for (const auto& e : entries)
            failures += e.Level == Tolme::Logging::LogLevel::Error && e.Message.find("Profile save failed") != std::string::npos;
        EXPECT_GE(failures, 1) << "the failed save is logged as an error";
        for (const auto& [path, bytes] : before) EXPECT_EQ(ReadAll(path), bytes) << path;
    }

    // Writable again, the next save carries everything played meanwhile.
    SetTreeWritable(dataDir, true);
    profiles->Save(Profile::SaveReason::LoadingLocalStep);
    EXPECT_TRUE(profiles->LastSaveWritten());
    const auto bytes = ReadAll(saved[0]);
    auto reloaded = Profile::ProfileModule::DeserializeProfile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(reloaded && reloaded->State);
    EXPECT_EQ(reloaded->State->LatestLoadedLevel.value_or(""), "Stage_2");
}

}  // namespace
}  // namespace Quillmoor::Main
