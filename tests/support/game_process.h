#pragma once
// The game program (glimmark) as a child process for tests: its standard output and error read
// line by line, killed if it is still running when the object goes.
//   GameProcess game({"--headless", ...});  - started at once
//   game.Pump(wait); game.Line(prefix);      - reads what came; the first line with that prefix
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// A game process whose standard output is read line by line; killed if still running at the end.
class GameProcess {
public:
#ifdef GLIMMARK_PROGRAM
    static constexpr const char* DefaultProgram = GLIMMARK_PROGRAM;
#else
    static constexpr const char* DefaultProgram = "glimmark";
#endif

    explicit GameProcess(std::vector<std::string> args, std::string program = DefaultProgram) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~GameProcess() {
        if (pid_ > 0 && exit_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }

    // Reads what is there (waiting up to `wait`) and reaps the process once it ended.
    void Pump(std::chrono::milliseconds wait) {
        if (fd_ >= 0) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(wait.count())) > 0) {
                char buffer[4096];
                for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<size_t>(n));
            }
        }
        if (pid_ > 0 && exit_ < 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
    }
    // The first whole line that starts with `prefix`, without it.
    std::optional<std::string> Line(const std::string& prefix) const {
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t end = text_.find('\n', at);
            if (end == std::string::npos) break;
            if (text_.compare(at, prefix.size(), prefix) == 0) return text_.substr(at + prefix.size(), end - at - prefix.size());
            at = end + 1;
        }
        return std::nullopt;
    }
    bool Ended() const { return exit_ >= 0; }
    int ExitCode() const { return exit_; }
    const std::string& Output() const { return text_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    int exit_ = -1;
    std::string text_;
};

}  // namespace TestSupport
