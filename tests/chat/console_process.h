#pragma once
// The game program run as a chat console (--chat-console) with a pipe on each of standard input
// and output, for tests that drive two or more of them against the local server program.

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_process.h"

namespace ChatConsoleTesting {

#ifdef GLIMMARK_PROGRAM
inline const char* const kConsoleGame = GLIMMARK_PROGRAM;
#else
constexpr const char* kConsoleGame = "glimmark";
#endif

// The game program with a pipe on each of standard input and output; killed if still running.
class ConsoleProcess : public TestSupport::ProgramProcess {
public:
    explicit ConsoleProcess(std::vector<std::string> args) : ProgramProcess(kConsoleGame, std::move(args), true) {}
};

struct ConsolePlayer {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

}  // namespace ChatConsoleTesting
