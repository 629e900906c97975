#pragma once
// The one check every client of a game server passes before it opens a connection: plain http/ws
// only to this machine, unless the settings explicitly allow insecure transport. It runs before
// any name lookup, so a refused host is never even resolved.

#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform::Net {

// "127.0.0.1", "localhost" or "::1" (also written "[::1]"), compared without regard to case.
bool IsLoopbackHost(std::string_view host);

// True for the schemes that carry TLS ("https", "wss").
bool IsSecureScheme(std::string_view scheme);

// Nothing when the connection may go ahead; otherwise the reason it is refused. Unknown schemes
// are refused too.
std::optional<std::string> CheckTransportSecurity(std::string_view scheme, std::string_view host,
                                                  bool allowInsecure);

// The parts of an absolute URL "scheme://host[:port][/target]"; the port is 0 when not written.
struct UrlParts {
    std::string scheme, host, target;
    int port = 0;
};
std::optional<UrlParts> SplitUrl(std::string_view url);

}  // namespace Quillmoor::Platform::Net
