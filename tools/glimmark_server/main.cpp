// glimmark-server: the local game server program.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <iostream>

#include "net_server.h"
#include "options.h"
#include "server_core.h"

int main(int argc, char** argv) {
    using namespace GlimmarkServer;
    ProgramOptions options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::cerr << "glimmark-server: " << options.error << "\n\n" << Usage();
        return 2;
    }
    if (options.help) {
        std::cout << Usage();
        return 0;
    }
    for (const std::string& warning : StartWarnings(options)) std::cerr << "glimmark-server: " << warning << "\n";
    try {
        Core core(options.server);
        core.LoadState();
        if (!options.seedFile.empty()) core.ApplySeed(options.seedFile);
        core.LoadRuntime(options.runtimePath);
        // Block the stop signals before any thread starts, so only sigwait below takes them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        NetServer net(core, options.net);
        uint16_t port = net.Start();
        std::cout << "listening on " << (options.net.certificateFile.empty() ? "http" : "https") << "://127.0.0.1:"
                  << port << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Every answered request's change is in the store once the I/O threads are gone.
        net.Stop();
        if (!core.FlushState()) return 1;
    } catch (const std::exception& e) {
        std::cerr << "glimmark-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
