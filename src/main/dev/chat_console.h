#pragma once
// --chat-console (with --headless --server): the "ChatConsole" scene holds the connection hub and
// one chat service, reads commands on standard input and prints one UTF-8 line per result and per
// event on standard output. Two processes with two data folders are two players.
//   ChatConsoleCommands()          - the commands with their arguments, for --help
//   RegisterChatConsoleScene(...)  - the scene; load kChatConsoleScene next

#include <iosfwd>
#include <string>

#include "main/command_line.h"

namespace Quillmoor::Platform {
class Engine;
}

namespace Quillmoor::Main {

inline constexpr const char* kChatConsoleScene = "ChatConsole";

bool WantsChatConsole(const CommandLineOptions& options);
const std::string& ChatConsoleCommands();
void RegisterChatConsoleScene(Platform::Engine& engine, const CommandLineOptions& options, std::ostream& out);

}  // namespace Quillmoor::Main
