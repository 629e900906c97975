#pragma once
// Real process kills around durable writes. A scenario runs in a child forked by the test; the
// child alone observes the engine layer's durable writes (atomic replaces, preferences saves that
// reach the disk) and ends itself with SIGKILL right after the k-th one, or the parent kills it
// at a chosen moment. A recovery then runs in a fresh child over the same folder and reports its
// outcome as text. Children never return into the test: they end with _exit. Header-only, so
// the tests of any folder can use it.

#include "platform/files/durable_writes.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quillmoor::Testing {

struct ChildRun {
    bool killed = false;  // ended by SIGKILL
    int exitCode = -1;    // when it exited
    int signal = 0;       // when a signal ended it
    std::string report;   // what the child wrote back
};

class KillHarness {
public:
    // What a child runs; its text is reported back to the parent.
    using Body = std::function<std::string()>;

    // Runs `body` to its end in a child; the number of durable writes it made is in `writes`.
    static ChildRun RunClean(const Body& body, int* writes = nullptr);
    // Runs `body` in a child that dies right after its k-th durable write (k >= 1).
    static ChildRun RunKilledAfterWrite(const Body& body, int k);
    // Runs `body` in a child that the parent kills after `delay` (it may end first).
    static ChildRun RunKilledAfter(const Body& body, std::chrono::microseconds delay);

    // The kill points of a scenario with `writes` durable writes: 1 … writes, then `randomRuns`
    // moments spread over `cleanDuration` from a fixed seed.
    struct Plan {
        std::vector<int> afterWrite;
        std::vector<std::chrono::microseconds> atMoment;
    };
    static Plan MakePlan(int writes, std::chrono::microseconds cleanDuration, int randomRuns, std::uint32_t seed);

    // Every kill of `plan`, each over its own `Folder(base)` prepared by `fresh(folder)`:
    // `scenario(folder)` runs in the child that dies, then `check(run, folder, point, mustDie)`
    // judges what it left (a kill after a write must have happened; a timed one may come too late).
    template <typename Folder, typename Base, typename Fresh, typename Scenario, typename Check>
    static void RunEachKill(const Plan& plan, const Base& base, Fresh fresh, Scenario scenario, Check check) {
        for (int k : plan.afterWrite) {
            Folder f(base);
            fresh(f);
            ChildRun run = RunKilledAfterWrite([&] { return scenario(f); }, k);
            check(run, f, "after write " + std::to_string(k), true);
        }
        for (auto moment : plan.atMoment) {
            Folder f(base);
            fresh(f);
            ChildRun run = RunKilledAfter([&] { return scenario(f); }, moment);
            check(run, f, "at " + std::to_string(moment.count()) + " us", false);
        }
    }
};

namespace kill_detail {

enum class Mode { Clean, AfterWrite, Parent };

[[noreturn]] inline void RunChild(const KillHarness::Body& body, Mode mode, int k, int fd) {
    static int seen = 0;
    seen = 0;
    Platform::DurableWrites::SetObserver([mode, k](std::string_view) {
        ++seen;
        if (mode == Mode::AfterWrite && seen == k) ::raise(SIGKILL);
    });
    std::string report;
    int code = 0;
    try {
        report = body();
    } catch (const std::exception& e) {
        report = std::string("exception: ") + e.what();
        code = 2;
    }
    if (mode == Mode::Clean) report = std::to_string(seen) + "\n" + report;
    const char* p = report.data();
    std::size_t left = report.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    _exit(code);
}

inline ChildRun Run(const KillHarness::Body& body, Mode mode, int k, std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(body, mode, k, fds[1]);
    }
    ::close(fds[1]);
    if (mode == Mode::Parent) {
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
    }
    ChildRun run;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        run.report.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // A child killed by the parent after it wrote its report still counts as ended.
    return run;
}

}  // namespace kill_detail

inline ChildRun KillHarness::RunClean(const Body& body, int* writes) {
    ChildRun run = kill_detail::Run(body, kill_detail::Mode::Clean, 0, {});
    const auto newline = run.report.find('\n');
    if (newline != std::string::npos) {
        if (writes) *writes = std::stoi(run.report.substr(0, newline));
        run.report.erase(0, newline + 1);
    }
    return run;
}

inline ChildRun KillHarness::RunKilledAfterWrite(const Body& body, int k) { return kill_detail::Run(body, kill_detail::Mode::AfterWrite, k, {}); }

inline ChildRun KillHarness::RunKilledAfter(const Body& body, std::chrono::microseconds delay) {
    return kill_detail::Run(body, kill_detail::Mode::Parent, 0, delay);
}

inline KillHarness::Plan KillHarness::MakePlan(int writes, std::chrono::microseconds cleanDuration, int randomRuns, std::uint32_t seed) {
    Plan plan;
    for (int k = 1; k <= writes; ++k) plan.afterWrite.push_back(k);
    std::mt19937 random(seed);
    const auto span = std::max<std::int64_t>(1, cleanDuration.count());
    std::uniform_int_distribution<std::int64_t> moment(0, span);
    for (int i = 0; i < randomRuns; ++i) plan.atMoment.emplace_back(moment(random));
    return plan;
}

}  // namespace Quillmoor::Testing
