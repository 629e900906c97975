#pragma once
// The program's command line. Flags take Nakama's own names where Nakama has the setting.

#include <filesystem>
#include <string>
#include <vector>

#include "net_server.h"
#include "server_core.h"

namespace GlimmarkServer {

struct ProgramOptions {
    ServerOptions server;
    NetServerOptions net;
    std::filesystem::path runtimePath;  // default: the source tree's server/
    std::filesystem::path seedFile;
    bool help = false;
    std::string error;  // set when the command line is refused
};

ProgramOptions ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();
// What the program warns about as it starts (the keys themselves are never shown).
std::vector<std::string> StartWarnings(const ProgramOptions& options);

}  // namespace GlimmarkServer
