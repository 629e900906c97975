#pragma once
// A program of the build run as a child whose standard output and error are read line by line,
// with a pipe to its standard input when asked for; killed if still running at the end.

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

class ProgramProcess {
public:
    ProgramProcess(const std::string& program, std::vector<std::string> args, bool withInput = false) {
        int in[2] = {-1, -1}, out[2];
        if (withInput && pipe(in) != 0) return;
        if (pipe(out) != 0) {
            CloseBoth(in);
            return;
        }
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (withInput) dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            CloseBoth(in);
            CloseBoth(out);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (withInput) {
            close(in[0]);
            in_ = in[1];
        }
        close(out[1]);
        out_ = out[0];
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    }
    ~ProgramProcess() {
        CloseInput();
        if (pid_ > 0 && exit_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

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
    // Reads what is there (waiting up to `wait`) and reaps the process once it ended.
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
    // The first whole line that starts with `prefix`, without it.
    std::optional<std::string> Line(const std::string& prefix) const {
        auto found = Lines(prefix);
        if (found.empty()) return std::nullopt;
        return found.front();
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
    static void CloseBoth(int (&fds)[2]) {
        for (int& fd : fds) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int exit_ = -1;
    std::string text_;
};

}  // namespace TestSupport
