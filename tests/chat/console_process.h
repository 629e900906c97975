#pragma once
// The game program run as a chat console (--chat-console) with a pipe on each of standard input
// and output, for tests that drive two or more of them against the local server program.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ChatConsoleTesting {

#ifdef GLIMMARK_PROGRAM
constexpr const char* kConsoleGame = GLIMMARK_PROGRAM;
#else
constexpr const char* kConsoleGame = "glimmark";
#endif

// The game program with a pipe on each of standard input and output; killed if still running.
class ConsoleProcess {
public:
    explicit ConsoleProcess(std::vector<std::string> args) {
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        std::vector<std::string> all{kConsoleGame};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            execv(kConsoleGame, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    }
    ~ConsoleProcess() {
        CloseInput();
        if (pid_ > 0 && exit_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    // Writes the bytes as they are, then a new line.
    void Type(const std::string& line) {
        const std::string all = line + "\n";
        for (std::size_t at = 0; in_ >= 0 && at < all.size();) {
            const ssize_t n = write(in_, all.data() + at, all.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
    }
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    void Pump(std::chrono::milliseconds wait) {
        pollfd p{out_, POLLIN, 0};
        if (out_ >= 0 && poll(&p, 1, static_cast<int>(wait.count())) > 0) {
            char buffer[4096];
            for (ssize_t n; (n = read(out_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
        }
        if (pid_ > 0 && exit_ < 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
    }
    // The whole lines that start with `prefix`, without it, from the `from`th line on.
    std::vector<std::string> Lines(const std::string& prefix, std::size_t from = 0) const {
        std::vector<std::string> found;
        std::size_t index = 0;
        for (std::size_t at = 0; at < text_.size(); ++index) {
            const std::size_t end = text_.find('\n', at);
            if (end == std::string::npos) break;
            if (index >= from && text_.compare(at, prefix.size(), prefix) == 0)
                found.push_back(text_.substr(at + prefix.size(), end - at - prefix.size()));
            at = end + 1;
        }
        return found;
    }
    std::size_t LineCount() const {
        std::size_t n = 0;
        for (char c : text_) n += c == '\n';
        return n;
    }
    bool Ended() const { return exit_ >= 0; }
    int ExitCode() const { return exit_; }
    const std::string& Output() const { return text_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int exit_ = -1;
    std::string text_;
};

struct ConsolePlayer {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

}  // namespace ChatConsoleTesting
