/*
 * Works out which game server the program talks to and builds its addresses. A JSON record from
 * the resources picks the environment, the build's constants give the host for it, and an optional
 * override replaces scheme, host and port together. Two paths use these: NakamaEnvironment::Active
 * for the game-server endpoint and GameServerConfig::HttpBaseUrl for web addresses; both apply the
 * override first and SecureScheme after it. The record is loaded on first use and kept with the
 * override in one static state, which UseRecord, SetServerOverride and ResetForTests change.
 */
#include "server/hub/game_server_config.h"
#include "core/util/text.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "core/logging/game_log.h"
#include "platform/resources/resources.h"

#ifndef GLIMMARK_PRODUCTION_HOST
// A host defined by the build wins; without one the program points at the local machine.
#define GLIMMARK_PRODUCTION_HOST "127.0.0.1"
#endif
#ifndef GLIMMARK_TEST_HOST
#define GLIMMARK_TEST_HOST "127.0.0.1"
#endif
#ifndef GLIMMARK_SERVER_KEY
#error "GLIMMARK_SERVER_KEY comes from cmake/deployment.cmake"
#endif

namespace Quillmoor::Config {

using Tolme::Logging::GameLog;
using Tolme::Logging::LogCategory;

namespace {

using Quillmoor::Core::Util::IsBlank;

std::string Lower(std::string_view s) { return Quillmoor::Core::Util::ToLowerAscii(s); }

// Compares whole names after trimming and lowering, so " LocalHost " counts, but other spellings
// of a local address do not. SecureScheme lets plain http through for these names.
bool IsLoopbackName(std::string_view host) {
    const std::string h = Lower(TrimText(host));
    return h == "127.0.0.1" || h == "localhost" || h == "::1";
}

// Accepts a scheme written with trailing slashes, so "https/" gives "https". Blank text, or
// slashes alone, gives "http", which SecureScheme may still raise to "https".
std::string CleanScheme(std::string_view scheme) {
    std::string s = TrimText(scheme);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s.empty() ? "http" : s;
}

std::string WithLeadingSlash(std::string path) {
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

}  // namespace

// The casts to unsigned char are needed because std::isspace is undefined for negative values,
// which bytes of non-ASCII text can have where char is signed.
std::string TrimText(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

// Raises plain http to https unless the host is loopback or the record allows insecure transport.
// Other schemes pass unchanged, and the port is not looked at, so callers keep whatever port they
// had.
std::string SecureScheme(std::string_view scheme, std::string_view host, bool allowInsecure) {
    std::string s = CleanScheme(scheme);
    if (Lower(s) == "http" && !allowInsecure && !IsLoopbackName(host)) return "https";
    return s;
}

std::string_view GameServerConfig::ProductionHost() { return GLIMMARK_PRODUCTION_HOST; }
std::string_view GameServerConfig::TestHost() { return GLIMMARK_TEST_HOST; }
std::string_view GameServerConfig::DefaultServerKey() { return GLIMMARK_SERVER_KEY; }

// Throws for text that is not valid JSON, for a root that is not an object and for a member of the
// wrong type, such as a string in webPort; Load turns this into "no record". An absent member
// keeps its default, and unknown members are ignored.
GameServerConfig GameServerConfig::FromJson(std::string_view text) {
    const auto j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("not an object");
    GameServerConfig c;
    if (auto it = j.find("environment"); it != j.end()) {
        if (it->is_number_integer()) {
            // As a number, 1 means Test and any other integer Production. As a string, "test" in
            // any letter case means Test and other text Production, so a misspelt value selects
            // the live server.
            c.environment = it->get<int>() == 1 ? GameServerEnvironment::Test : GameServerEnvironment::Production;
        } else if (it->is_string()) {
            c.environment = Lower(it->get<std::string>()) == "test" ? GameServerEnvironment::Test
                                                                     : GameServerEnvironment::Production;
        }
    }
    c.scheme = j.value("scheme", c.scheme);
    c.host = j.value("host", c.host);
    c.nakamaPort = j.value("nakamaPort", c.nakamaPort);
    c.serverKey = j.value("serverKey", c.serverKey);
    c.appUpdateJsonPath = j.value("appUpdateJsonPath", c.appUpdateJsonPath);
    c.remoteContentPath = j.value("remoteContentPath", c.remoteContentPath);
    c.allowInsecureTransport = j.value("allowInsecureTransport", false);
    c.webPort = j.value("webPort", 0);
    return c;
}

// Gives nothing both for an absent resource and for a malformed one, but logs an error just for
// the latter. A malformed record is dropped whole; no members read before the failure survive.
std::optional<GameServerConfig> GameServerConfig::Load() {
    auto text = Platform::Resources::TryLoadText(ResourcesPath);
    if (!text) return std::nullopt;
    try {
        return FromJson(*text);
    } catch (const std::exception& e) {
        GameLog::Error(LogCategory::Nakama, "GameServerConfig",
                       std::string("malformed record \"GameServerConfig\", defaults used: ") + e.what());
        return std::nullopt;
    }
}

GameServerConfig GameServerConfig::LoadOrDefault() {
    if (auto c = Load()) return *c;
    GameServerConfig c;
    c.name = "GameServerConfig (runtime default)";
    return c;
}

std::string GameServerConfig::ResolvedHost() const {
    return std::string(environment == GameServerEnvironment::Test ? TestHost() : ProductionHost());
}

// The host follows the environment, while scheme and port come from the record until an override
// replaces all three. The result has no trailing slash, so callers append a path that starts with
// one.
std::string GameServerConfig::HttpBaseUrl() const {
    std::string h = TrimText(ResolvedHost());
    std::string s = scheme;
    int p = webPort;
    if (const auto& over = Nakama::NakamaEnvironment::Override()) {
        s = over->scheme;
        h = over->host;
        p = over->port;
    }
    if (h.empty()) h = "127.0.0.1";
    std::string url = SecureScheme(s, h, allowInsecureTransport) + "://" + h;
    // A port of 0, the value when the record names none, is left out of the address, and the
    // scheme's standard port applies.
    if (p > 0) url += ":" + std::to_string(p);
    return url;
}

std::string GameServerConfig::GetAppUpdateJsonUrl(std::optional<std::string_view> marketSlug) const {
    std::string path = TrimText(appUpdateJsonPath);
    if (path.empty()) path = std::string(DefaultAppUpdateJsonPath);
    path = WithLeadingSlash(path);
    // Without a market, or with a blank one, a "{market}" in the path stays as it is. With " EU "
    // the path "/a/{market}.json" becomes "/a/eu.json".
    if (marketSlug && !IsBlank(*marketSlug)) {
        const std::string slug = Lower(TrimText(*marketSlug));
        const std::string placeholder = "{market}";
        // The next search starts behind the inserted slug, so the loop ends even if the slug
        // itself contains the placeholder.
        for (std::size_t at = path.find(placeholder); at != std::string::npos; at = path.find(placeholder, at + slug.size()))
            path.replace(at, placeholder.size(), slug);
    }
    return HttpBaseUrl() + path;
}

std::string GameServerConfig::RemoteContentLoadUrl() const {
    std::string path = TrimText(remoteContentPath);
    if (path.empty()) path = std::string(DefaultRemoteContentPath);
    return HttpBaseUrl() + WithLeadingSlash(path);
}

}  // namespace Quillmoor::Config

namespace Quillmoor::Nakama {

using Config::GameServerConfig;
using Tolme::Logging::GameLog;
using Tolme::Logging::LogCategory;

std::string_view ToString(NakamaEnvironmentKind kind) {
    return kind == NakamaEnvironmentKind::Test ? "Test" : "Production";
}

// Repairs its input instead of failing: a port below 1 becomes 7350, and a blank name, scheme or
// host gets a default. There is no upper limit on the port here; ServerOverride::Parse checks that
// for overrides.
NakamaEndpoint::NakamaEndpoint(NakamaEnvironmentKind kind, std::string displayName, std::string_view scheme,
                               std::string_view host, int port)
    : kind_(kind), displayName_(std::move(displayName)), port_(port < 1 ? 7350 : port) {
    // The namespace is spelled out because the member ToString would otherwise hide the free
    // function.
    if (displayName_.empty()) displayName_ = std::string(Nakama::ToString(kind));
    scheme_ = Config::TrimText(scheme);
    while (!scheme_.empty() && scheme_.back() == '/') scheme_.pop_back();
    if (scheme_.empty()) scheme_ = "http";
    host_ = Config::TrimText(host);
    if (host_.empty()) host_ = "127.0.0.1";
}

std::string NakamaEndpoint::BaseUrl() const { return scheme_ + "://" + host_ + ":" + std::to_string(port_); }
std::string NakamaEndpoint::ToString() const { return displayName_ + " (" + BaseUrl() + ")"; }

namespace {
// loaded is separate from record so that a failed load is remembered too: loaded with an empty
// record means "tried, none there", and Record() does not try again.
struct EnvState {
    bool loaded = false;
    std::optional<GameServerConfig> record;
    std::optional<ServerOverride> over;
};
// A function-local static is built on first use, so the state is ready even when another static
// initialiser asks for it.
EnvState& Env() {
    static EnvState s;
    return s;
}
}  // namespace

std::optional<ServerOverride> ServerOverride::Parse(std::string_view url) {
    ServerOverride o;
    std::string_view rest;
    if (url.rfind("http://", 0) == 0) {
        o.scheme = "http";
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        o.scheme = "https";
        rest = url.substr(8);
    } else {
        return std::nullopt;
    }
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // Trailing slashes are already gone, so a slash found here means a path. Query, fragment, user
    // part and blanks are refused as well, since the override has no place to keep them.
    if (rest.empty() || rest.find_first_of("/?#@ \t") != std::string_view::npos) return std::nullopt;
    std::string_view hostPart = rest, portPart;
    // An IPv6 address contains colons itself, so in brackets the port is looked for behind the
    // closing one. After it just ":" or the end is accepted.
    if (rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        hostPart = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return std::nullopt;
            portPart = rest.substr(close + 2);
        }
    } else if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
        hostPart = rest.substr(0, colon);
        portPart = rest.substr(colon + 1);
    }
    if (hostPart.empty()) return std::nullopt;
    o.host = std::string(hostPart);
    // With no port, or with nothing after the colon, the scheme's standard port is used and not
    // the 7350 of the built-in endpoints.
    o.port = o.scheme == "https" ? 443 : 80;
    if (!portPart.empty()) {
        // Five digits at most keep std::stoi from overflowing; 99999 gets past this test and is
        // refused by the range check below.
        if (portPart.size() > 5 || !std::all_of(portPart.begin(), portPart.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        o.port = std::stoi(std::string(portPart));
        if (o.port < 1 || o.port > 65535) return std::nullopt;
    }
    return o;
}

// Returns a reference into the static state, so a later UseRecord or ResetForTests changes what
// the caller sees through it.
const std::optional<GameServerConfig>& NakamaEnvironment::Record() {
    auto& s = Env();
    if (!s.loaded) {
        s.record = GameServerConfig::Load();
        s.loaded = true;
    }
    return s.record;
}
// Also sets loaded, so an empty record given here stays empty for Record() and is not replaced
// from the resources.
void NakamaEnvironment::UseRecord(std::optional<GameServerConfig> record) {
    Env().record = std::move(record);
    Env().loaded = true;
}
void NakamaEnvironment::SetServerOverride(std::optional<ServerOverride> over) { Env().over = std::move(over); }
const std::optional<ServerOverride>& NakamaEnvironment::Override() { return Env().over; }
// Drops the override together with the record; the next Record() loads from the resources again.
void NakamaEnvironment::ResetForTests() { Env() = EnvState{}; }

NakamaEndpoint NakamaEnvironment::Production() {
    return NakamaEndpoint(NakamaEnvironmentKind::Production, "PRODUCTION", "http", GameServerConfig::ProductionHost(), 7350);
}
NakamaEndpoint NakamaEnvironment::Test() {
    return NakamaEndpoint(NakamaEnvironmentKind::Test, "TEST", "http", GameServerConfig::TestHost(), 7350);
}
// With no usable record the answer is Production, not Test.
NakamaEnvironmentKind NakamaEnvironment::ActiveKind() {
    const auto& r = Record();
    return r && r->environment == Config::GameServerEnvironment::Test ? NakamaEnvironmentKind::Test
                                                                      : NakamaEnvironmentKind::Production;
}
NakamaEndpoint NakamaEnvironment::Get(NakamaEnvironmentKind kind) {
    return kind == NakamaEnvironmentKind::Test ? Test() : Production();
}
// Kind and display name still come from the record, so an override changes the address but not the
// label. The scheme is secured last and against the final host: an override with http, devbox and
// 7350 ends as https on the same host and port unless the record allows insecure transport.
NakamaEndpoint NakamaEnvironment::Active() {
    NakamaEndpoint e = Get(ActiveKind());
    std::string scheme = e.Scheme(), host = e.Host();
    int port = e.Port();
    if (const auto& over = Override()) {
        scheme = over->scheme;
        host = over->host;
        port = over->port;
    }
    const bool insecure = Record() && Record()->allowInsecureTransport;
    return NakamaEndpoint(e.Kind(), e.DisplayName(), Config::SecureScheme(scheme, host, insecure), host, port);
}
// Overwrites all three arguments; what they held before has no influence.
void NakamaEnvironment::ApplyTo(std::string& scheme, std::string& host, int& port) {
    const auto e = Active();
    scheme = e.Scheme();
    host = e.Host();
    port = e.Port();
}
// The argument is ignored and the state stays as it is; a call leaves nothing but the warning.
void NakamaEnvironment::SetActive(NakamaEnvironmentKind) {
    GameLog::Warning(LogCategory::Nakama, "NakamaEnvironment",
                     "[Nakama] SetActive is Editor-only; player builds follow GameServerConfig.environment.");
}
std::string NakamaEnvironment::FormatDiagnostic() {
    const auto e = Active();
    return "[Nakama] Environment: " + e.DisplayName() + "\n[Nakama] Endpoint: " + e.BaseUrl();
}
// Without a kept record each call goes through LoadOrDefault, which tries the resources again
// before it falls back to the defaults.
std::string NakamaEnvironment::HttpBaseUrl() {
    return Record() ? Record()->HttpBaseUrl() : GameServerConfig::LoadOrDefault().HttpBaseUrl();
}
void NakamaEnvironment::LogActiveEnvironment() {
    const auto e = Active();
    const std::string first = "[Nakama] Environment: " + e.DisplayName();
    const std::string second = "[Nakama] Endpoint: " + e.BaseUrl();
    // The live server is logged as a Warning so that it stands out, the test server as Info.
    if (e.Kind() == NakamaEnvironmentKind::Test) {
        GameLog::Info(LogCategory::Nakama, "NakamaEnvironment", first + " ✓ safe testing server");
        GameLog::Info(LogCategory::Nakama, "NakamaEnvironment", second);
    } else {
        GameLog::Warning(LogCategory::Nakama, "NakamaEnvironment", first + " ⚠ LIVE PRODUCTION SERVER");
        GameLog::Warning(LogCategory::Nakama, "NakamaEnvironment", second);
    }
    if (Record() && Record()->allowInsecureTransport)
        GameLog::Warning(LogCategory::Nakama, "NakamaEnvironment",
                         "[Nakama] allowInsecureTransport is on: plain http/ws to any host (development only).");
}

// Reads through Active, so it shows the address after the override and the scheme rule, not the
// raw values of the record.
std::string NakamaEnvironmentDiagnostics::GetStatusText() {
    const auto e = NakamaEnvironment::Active();
    return "Nakama Environment: " + e.DisplayName() + "\nHost: " + e.Host() + "\nPort: " + std::to_string(e.Port()) +
           "\nURL: " + e.BaseUrl();
}

}  // namespace Quillmoor::Nakama
