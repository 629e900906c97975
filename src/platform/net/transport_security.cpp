/*
 * Decides from text alone whether a connection may be opened, and cuts a URL into the parts that
 * decision needs. SplitUrl yields a lower-case scheme and a host without brackets, both of which
 * can go straight into CheckTransportSecurity. That function lowers its input again, so a caller
 * with raw strings gets the same answer.
 */
#include "platform/net/transport_security.h"

#include <cctype>

namespace Quillmoor::Platform::Net {
namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char may hold for bytes above
    // 127, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

bool IsLoopbackHost(std::string_view host) {
    const std::string h = Lower(host);
    return h == "127.0.0.1" || h == "localhost" || h == "::1" || h == "[::1]";
}

bool IsSecureScheme(std::string_view scheme) {
    const std::string s = Lower(scheme);
    return s == "https" || s == "wss";
}

std::optional<std::string> CheckTransportSecurity(std::string_view scheme, std::string_view host,
                                                  bool allowInsecure) {
    const std::string s = Lower(scheme);
    if (s != "http" && s != "https" && s != "ws" && s != "wss") return "unsupported scheme \"" + s + "\"";
    if (host.empty()) return std::string("no host given");
    // allowInsecure comes in only here, so it lifts neither the scheme check nor the empty-host
    // check above.
    if (IsSecureScheme(s) || allowInsecure || IsLoopbackHost(host)) return std::nullopt;
    return "plain " + s + " is only allowed to this machine (127.0.0.1, localhost, ::1); use " +
           (s == "http" ? "https" : "wss") + " for " + std::string(host);
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
    const auto sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    UrlParts parts;
    parts.scheme = Lower(url.substr(0, sep));
    std::string_view rest = url.substr(sep + 3);
    const auto slash = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, slash);
    parts.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // A query without a path still needs a path to request: "?a=1" becomes "/?a=1".
    if (parts.target[0] == '?') parts.target.insert(parts.target.begin(), '/');
    if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in URLs
    std::string_view portText;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:9000" close is 4, so the host is "::1" and the port text starts at index 6.
        parts.host = std::string(authority.substr(1, close - 1));
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            portText = authority.substr(close + 2);
        }
    } else {
        const auto colon = authority.rfind(':');
        parts.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (parts.host.empty()) return std::nullopt;
    if (!portText.empty()) {
        // Five digits keep the sum below at 99999 or less, so it cannot overflow before the range
        // check.
        if (portText.size() > 5) return std::nullopt;
        int port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return std::nullopt;
        parts.port = port;
    }
    return parts;
}

}  // namespace Quillmoor::Platform::Net
