#pragma once
// The local server program (glimmark-server) as a child process for tests and benchmarks: started
// on a port (0: a free one, read from the address it prints once it listens) with an optional
// state file, stopped (SIGTERM: it saves its state) or killed (SIGKILL: only what it had already
// written stays), and started again on the same port with the same state.
//   ServerProcess server;                                     - a free port, no state, built-in modules
//   ServerProcess server({"--runtime.path", dir}, 0, state);  - extra flags, a free port, a state file
//   server.Kill(); ... server.Start();                        - back on the same port and state
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class ServerProcess {
public:
#ifdef GLIMMARK_SERVER_PROGRAM
    static inline const char* const DefaultProgram = GLIMMARK_SERVER_PROGRAM;
#else
    static constexpr const char* DefaultProgram = "glimmark-server";
#endif

    // `extraArgs`: flags after the port and the state file. Starts at once; Port() is 0 when the
    // program did not come up.
    explicit ServerProcess(std::vector<std::string> extraArgs = {}, std::uint16_t port = 0,
                           std::filesystem::path state = {}, std::string program = DefaultProgram)
        : extraArgs_(std::move(extraArgs)), port_(port), state_(std::move(state)), program_(std::move(program)) {
        Start();
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { Stop(); }

    // Starts the program when it is not running: on the port it had (or was given) and the same
    // state file. False when it did not report a listening address.
    bool Start() {
        if (pid_ > 0) return true;
        int out[2];
        if (pipe(out) != 0) return false;
        std::vector<std::string> args{program_, "--socket.port", std::to_string(port_)};
        if (!state_.empty()) {
            args.push_back("--state");
            args.push_back(state_.string());
        }
        args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execv(program_.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        if (pid_ < 0) {
            close(out[0]);
            return false;
        }
        FILE* lines = fdopen(out[0], "r");
        char line[256] = {};
        std::uint16_t listening = 0;
        // "listening on http://127.0.0.1:PORT" once it listens; end of output: it did not start.
        while (lines && fgets(line, sizeof line, lines)) {
            if (std::strncmp(line, "listening on ", 13) != 0) continue;
            if (const char* colon = std::strrchr(line, ':')) listening = static_cast<std::uint16_t>(std::atoi(colon + 1));
            break;
        }
        if (lines) fclose(lines);
        if (listening == 0) {
            Stop();
            return false;
        }
        port_ = listening;
        listened_ = true;
        return true;
    }
    // SIGTERM and wait: the program saves its state on the way out.
    void Stop() { Signal(SIGTERM); }
    // SIGKILL and wait: a crash, as far as the server knows. The server writes its state at most
    // every 100 ms; the pause first lets a change answered just before reach the file, so a test
    // that kills right after a write sees the same state every run.
    void Kill() {
        if (pid_ > 0) usleep(250 * 1000);
        Signal(SIGKILL);
    }
    bool Running() const { return pid_ > 0; }
    // The port it listens on (kept across a stop, for the next start); 0 before a first start.
    std::uint16_t Port() const { return listened_ ? port_ : 0; }
    const std::filesystem::path& StatePath() const { return state_; }

private:
    void Signal(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    std::vector<std::string> extraArgs_;
    std::uint16_t port_ = 0;
    std::filesystem::path state_;
    std::string program_;
    pid_t pid_ = -1;
    bool listened_ = false;
};

}  // namespace TestSupport
