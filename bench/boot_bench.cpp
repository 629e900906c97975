// The game's own start-up, as a player meets it: the executable runs headless with the start
// button pressed for it, from process start to the line that names the main menu. The player is a
// returning one: a first run made the data folder.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs the game until it prints the main menu's scene line; false when it never does.
bool BootToMainMenu(const std::string& dataDir, double& seconds) {
    int out[2];
    if (pipe(out) != 0) return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (FILE* devnull = std::freopen("/dev/null", "w", stderr)) (void)devnull;
        execl(GLIMMARK_PROGRAM, GLIMMARK_PROGRAM, "--headless", "--auto-start", "--print-scenes", "--data-dir",
              dataDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    bool reached = false;
    char c;
    while (!reached && read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        reached = line.rfind("MainMenu", 0) == 0;
        line.clear();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The game runs on at the main menu; it has shown what is measured.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    return reached;
}

void BM_HeadlessBootToMainMenu(benchmark::State& state) {
    char folder[] = "/tmp/boot-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    double seconds = 0;
    if (!BootToMainMenu(folder, seconds)) state.SkipWithError("the first run did not reach the main menu");
    for (auto _ : state) {
        if (!BootToMainMenu(folder, seconds)) {
            state.SkipWithError("the game did not reach the main menu");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessBootToMainMenu)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
