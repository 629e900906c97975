/*
 * Turns the argument list into a ProgramOptions. ParseCommandLine walks the arguments once, splits
 * off a value written inline or takes the next argument, and stores it in the server, network or
 * program settings. It stops at the first problem and puts the text in the error member instead of
 * throwing, so a caller has to look at error before using the rest. StartWarnings is meant for the
 * finished options, and Usage prints the flags the parser knows.
 */
#include "options.h"

#include <charconv>

#ifndef GLIMMARK_SERVER_RUNTIME_DIR
// The build may set this to another folder. It has to stay a string literal, because Usage joins
// it to its neighbours at compile time.
#define GLIMMARK_SERVER_RUNTIME_DIR "server"
#endif

namespace GlimmarkServer {

// Apart from the runtime folder, the defaults in brackets are typed in here by hand; the values
// that apply are the ones in the options structs, so change both together.
std::string Usage() {
    return "usage: glimmark-server [flags]\n"
           "A local game server speaking Nakama's HTTP API and realtime protocol, running the game's\n"
           "Lua modules. It listens on 127.0.0.1 only.\n"
           "\n"
           "  --socket.port N                   port (7350; 0 picks a free one)\n"
           "  --socket.server_key KEY           server key clients authenticate with\n"
           "  --socket.ssl_certificate FILE     TLS certificate chain (PEM)\n"
           "  --socket.ssl_private_key FILE     TLS private key (PEM)\n"
           "  --session.token_expiry_sec N      session lifetime in seconds (604800)\n"
           "  --session.encryption_key KEY      signs session tokens\n"
           "  --session.refresh_encryption_key KEY  signs refresh tokens\n"
           "  --runtime.path DIR                folder of Lua modules (" GLIMMARK_SERVER_RUNTIME_DIR ")\n"
           "  --runtime.env KEY=VALUE           an entry of the modules' context.env (repeatable)\n"
           "  --matchmaker.interval_sec N       seconds between matchmaker intervals (15)\n"
           "  --matchmaker.max_intervals N      intervals a ticket waits for its max_count (2)\n"
           "  --matchmaker.max_tickets N        tickets one session may hold (3)\n"
           "  --state FILE                      keep accounts, storage and records in FILE\n"
           "  --seed FILE                       load accounts, storage objects and records from FILE\n"
           "  --web-root DIR                    serve static files from DIR\n"
           "  --test.routes on                  tests only: POST /test/close_sockets?user_id=ID and\n"
           "                                    POST /test/refuse_upgrades?ms=N (server key)\n"
           "                                    POST /test/group_open?group_id=ID&open=true|false (server key)\n"
           "  --help                            show this text\n";
}

// One default key left in place is enough for the warning, since each key signs a kind of token on
// its own.
std::vector<std::string> StartWarnings(const ProgramOptions& o) {
    std::vector<std::string> out;
    if (o.server.encryptionKey == kDefaultEncryptionKey || o.server.refreshEncryptionKey == kDefaultRefreshEncryptionKey)
        out.push_back(
            "sessions are signed with the built-in keys, so anyone can make a token for any account; set "
            "--session.encryption_key and --session.refresh_encryption_key to secrets of this install "
            "(scripts/server.sh does)");
    return out;
}

ProgramOptions ParseCommandLine(const std::vector<std::string>& args) {
    ProgramOptions o;
    o.runtimePath = GLIMMARK_SERVER_RUNTIME_DIR;
    // Reads a whole number within min and max into out. On failure it sets o.error, which also
    // ends the argument loop, and leaves out untouched.
    auto number = [&](const std::string& flag, const std::string& text, int64_t min, int64_t max, int64_t& out) {
        int64_t v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars stops at the first character that is no digit, so the end pointer has to be
        // checked too: "15s" parses as 15 but stops before the "s" and is refused. An empty text
        // fails with an error code.
        if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max) {
            o.error = flag + " expects a number from " + std::to_string(min) + " to " + std::to_string(max);
            return false;
        }
        out = v;
        return true;
    };
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Only the first "=" splits, so "--runtime.env=A=b=c" gives the flag "--runtime.env" and
        // the value "A=b=c".
        if (size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // Help takes no value and does not end the parse, so a later bad flag can still set error
        // beside help.
        if (flag == "--help" || flag == "-h") {
            o.help = true;
            continue;
        }
        // A new flag needs an entry here as well as a branch below: without the entry it is
        // refused as unknown, without the branch its value is dropped silently.
        static const std::vector<std::string> known = {
            "--socket.port", "--socket.server_key", "--socket.ssl_certificate", "--socket.ssl_private_key",
            "--session.token_expiry_sec", "--session.encryption_key", "--session.refresh_encryption_key",
            "--runtime.path", "--runtime.env", "--matchmaker.interval_sec", "--matchmaker.max_intervals",
            "--matchmaker.max_tickets", "--state", "--seed", "--web-root", "--test.routes"};
        if (std::find(known.begin(), known.end(), flag) == known.end()) {
            o.error = "unknown flag " + flag;
            break;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, even when it begins with "--".
            value = args[++i];
        } else {
            o.error = flag + " needs a value";
            break;
        }
        int64_t n = 0;
        if (flag == "--socket.port") {
            if (number(flag, value, 0, 65535, n)) o.net.port = static_cast<uint16_t>(n);
        } else if (flag == "--socket.server_key") {
            o.server.serverKey = value;
        } else if (flag == "--socket.ssl_certificate") {
            o.net.certificateFile = value;
        } else if (flag == "--socket.ssl_private_key") {
            o.net.privateKeyFile = value;
        } else if (flag == "--session.token_expiry_sec") {
            // The upper bound of 2^40 seconds leaves ample room when the lifetime is added to the
            // current time in 64 bits.
            if (number(flag, value, 1, int64_t{1} << 40, n)) {
                o.server.tokenExpirySec = n;
                // Keeps a refresh token from expiring before the session it renews: a session
                // lifetime above the refresh lifetime raises the latter to match.
                o.server.refreshTokenExpirySec = std::max<int64_t>(o.server.refreshTokenExpirySec, n);
            }
        } else if (flag == "--session.encryption_key") {
            o.server.encryptionKey = value;
        } else if (flag == "--session.refresh_encryption_key") {
            o.server.refreshEncryptionKey = value;
        } else if (flag == "--runtime.path") {
            o.runtimePath = value;
        } else if (flag == "--runtime.env") {
            // The first "=" ends the key, so a value may hold more of them; "=x" has no key and is
            // refused. A repeated key keeps its last value.
            size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) o.error = "--runtime.env expects KEY=VALUE";
            else o.server.runtimeEnv[value.substr(0, eq)] = value.substr(eq + 1);
        } else if (flag == "--matchmaker.interval_sec") {
            if (number(flag, value, 1, 86400, n)) o.server.matchmakerIntervalSec = static_cast<int>(n);
        } else if (flag == "--matchmaker.max_intervals") {
            if (number(flag, value, 1, 1000000, n)) o.server.matchmakerMaxIntervals = static_cast<int>(n);
        } else if (flag == "--matchmaker.max_tickets") {
            if (number(flag, value, 1, 1000000, n)) o.server.matchmakerMaxTickets = static_cast<int>(n);
        } else if (flag == "--state") {
            o.server.statePath = value;
        } else if (flag == "--seed") {
            o.seedFile = value;
        } else if (flag == "--web-root") {
            o.server.webRoot = value;
        } else if (flag == "--test.routes") {
            if (value == "on") o.server.testRoutes = true;
            else if (value != "off") o.error = "--test.routes expects on or off";
        }
        // Catches "--state=" and the like after the empty value was stored; an earlier, more exact
        // error is kept.
        if (o.error.empty() && value.empty() && flag != "--socket.port") o.error = flag + " needs a value";
    }
    return o;
}

}  // namespace GlimmarkServer
