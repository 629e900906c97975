#pragma once
// The logger the game-server client writes through. The client knows nothing of the game's log:
// the game hands it an adapter (a format text with "{0}"-style holes and its arguments).
// The client never passes headers, tokens, the server key or a socket URL to it.

#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform::Nakama {

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void DebugFormat(std::string_view format, const std::vector<std::string>& args) = 0;
    virtual void ErrorFormat(std::string_view format, const std::vector<std::string>& args) = 0;
    virtual void InfoFormat(std::string_view format, const std::vector<std::string>& args) = 0;
    virtual void WarnFormat(std::string_view format, const std::vector<std::string>& args) = 0;
};

class NullLogger final : public ILogger {
public:
    void DebugFormat(std::string_view, const std::vector<std::string>&) override {}
    void ErrorFormat(std::string_view, const std::vector<std::string>&) override {}
    void InfoFormat(std::string_view, const std::vector<std::string>&) override {}
    void WarnFormat(std::string_view, const std::vector<std::string>&) override {}
};

// At most `limit` bytes of a text for a log line, cut at a character boundary.
std::string LogExcerpt(std::string_view text, std::size_t limit = 200);

}  // namespace Quillmoor::Platform::Nakama
