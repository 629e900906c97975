// Crash safety of the save: a child process saves in a loop and is killed with SIGKILL at a
// random moment; the next start must load a valid profile equal to the last completed save or
// the one in flight.

#include "profile_test_support.h"

#include "profile/profile_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Quillmoor::Profile::Testing {
namespace {

// Forks a child that loads the profile and saves it in a loop, kills it after a random delay, then
// loads the profile in the parent and compares its launch count with the counts the child sent
// through a pipe. All rounds share one folder, so each child continues from what the previous
// round left there. A count is sent after its save has returned, which is why the loaded profile
// may hold the last reported count or the one after it.
class ProfileCrashTest : public ProfileTestBase {
protected:
    ProfileCrashTest() : fast(TestSupport::FastFolderBase()) {}
    ProfileEnvironment FastEnv() {
        ProfileEnvironment env = Env();
        env.dataDir = fast.Path();
        return env;
    }
    TempFolder fast;
};

// Runs in the forked child and leaves through _exit, so the child never returns into the test
// runner or runs the exit handlers it inherited. Status 3 means no profile was loaded and 4 that a
// report could not be written.
[[noreturn]] void SaveForever(ProfileEnvironment env, int reportFd) {
    ProfileModule m(std::move(env));
    m.Load(nullptr);
    auto p = m.GetLatestActiveProfile();
    if (!p) _exit(3);
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t next = p->launchCount + 1;
        // The same number goes into a field and into the counters, so a profile mixed from two
        // saves would show two different values.
        p->launchCount = next;
        (*p->IntVariables)["TotalCoinEarnedByPlaying"] = static_cast<std::int32_t>(next);
        m.Save(Profile::SaveReason::LoadingLocalStep);
        // Reported only once the save has returned.
        if (::write(reportFd, &next, sizeof next) != static_cast<ssize_t>(sizeof next)) _exit(4);
    }
    _exit(0);
}

TEST_F(ProfileCrashTest, KilledSaveLoopAlwaysLeavesALoadableProfile) {
    constexpr int Rounds = 240;
    using Clock = std::chrono::steady_clock;
    {
        ProfileModule first(FastEnv());
        auto p = first.Create();
        // A realistic size, so a kill can land inside any step of a save.
        auto filled = MakeFilledProfile();
        // Matches the starting value of verified, so a child killed before its first save must
        // leave 0.
        filled->launchCount = 0;
        *p = *filled;
        p->Wallet = filled->Wallet;
        first.Save(Profile::SaveReason::LoadingLocalStep);
    }
    // Kill anywhere between the child's start and its fifth save.
    auto t0 = Clock::now();
    {
        ProfileModule probe(FastEnv());
        probe.Load(nullptr);
        probe.Save(Profile::SaveReason::LoadingLocalStep);
    }
    auto loadAndSave = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
    std::mt19937 rng(20240314);
    // With 1000 microseconds measured for a load and a save, the delay lies between 100 and 4300.
    // The fixed seed repeats the delays, but not the scheduling of the processes.
    std::uniform_int_distribution<long> killAfterMicros(100, 300 + 4 * loadAndSave);

    std::uint32_t verified = 0;
    int kills = 0, killedMidLoop = 0, inFlightLoaded = 0, mainUnreadable = 0, totalSaves = 0;
    for (int round = 0; round < Rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ProfileEnvironment env = FastEnv();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(std::move(env), fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++kills;

        std::uint32_t last = verified, value = 0;
        int reported = 0;
        // The loop ends at end of file, which needs both write ends closed: the parent closed its
        // copy before sleeping and the child's went with the process. Reports already in the pipe
        // survive the kill. If 7 was verified before and 8 and 9 arrive, last becomes 9 and the
        // load may give 9 or 10.
        while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            last = value;
            ++reported;
        }
        ::close(fds[0]);
        totalSaves += reported;
        if (reported > 0) ++killedMidLoop;

        // Must come before the next module loads, because a load saves and would replace the file.
        // An unreadable main file is merely counted, since a backup can still supply the profile.
        if (!ProfileModule::DeserializeProfile(ProfileFiles::ReadAll(fast / "wexor.users.profile").value_or(Bytes{})))
            ++mainUnreadable;
        ProfileModule next(FastEnv());
        next.Load(nullptr);
        auto loaded = next.GetLatestActiveProfile();
        ASSERT_TRUE(loaded) << "round " << round;
        ASSERT_TRUE(loaded->IsValid()) << "round " << round;
        ASSERT_TRUE(loaded->launchCount == last || loaded->launchCount == last + 1)
            << "round " << round << ": loaded " << loaded->launchCount << ", last completed save " << last;
        EXPECT_EQ((*loaded->IntVariables)["TotalCoinEarnedByPlaying"], static_cast<std::int32_t>(loaded->launchCount));
        if (loaded->launchCount == last + 1) ++inFlightLoaded;
        verified = loaded->launchCount;
    }
    // Children that end by themselves are not counted, so this makes sure that most rounds really
    // were interrupted.
    EXPECT_GE(kills, 200);
    std::printf("[crash-safety] load+save=%ldus rounds=%d sigkills=%d rounds-with-completed-saves=%d completed-saves=%d "
                "loaded-in-flight-save=%d main-file-unreadable-after-kill=%d\n",
                static_cast<long>(loadAndSave), Rounds, kills, killedMidLoop, totalSaves, inFlightLoaded, mainUnreadable);
    RecordProperty("sigkills", kills);
    RecordProperty("completed_saves", totalSaves);
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
