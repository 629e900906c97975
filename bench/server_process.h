#pragma once
// The local server program started for one benchmark run on a free loopback port (it prints its
// address first) and stopped when this goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class ServerProcess {
public:
    // `extraArgs`: flags after "--socket.port 0".
    explicit ServerProcess(const std::vector<std::string>& extraArgs = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args{GLIMMARK_SERVER_PROGRAM, "--socket.port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execv(GLIMMARK_SERVER_PROGRAM, argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        char line[256] = {};
        if (lines && fgets(line, sizeof line, lines)) {
            const char* colon = std::strrchr(line, ':');
            if (colon) port_ = static_cast<std::uint16_t>(std::atoi(colon + 1));
        }
        if (lines) fclose(lines);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::uint16_t Port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};
