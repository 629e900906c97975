#pragma once
// Where remote content comes from: a folder of files (the desktop default, "assets/content/") or an
// HTTP base address. Paths are the catalogue's relative file names; both sources refuse names that
// would leave their root.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tasks/task.h"

namespace Quillmoor::Platform::Net {
class HttpClient;
}

namespace Quillmoor::Platform::Content {

struct FetchResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

class IContentSource {
public:
    virtual ~IContentSource() = default;
    // onBytes(received so far) may be called while the fetch runs (main thread).
    virtual Task<FetchResult> Fetch(std::string relativePath,
                                    std::function<void(std::int64_t)> onBytes = {}) = 0;
    virtual std::string Describe() const = 0;
};

class FolderContentSource : public IContentSource {
public:
    explicit FolderContentSource(std::filesystem::path root) : root_(std::move(root)) {}
    Task<FetchResult> Fetch(std::string relativePath,
                            std::function<void(std::int64_t)> onBytes = {}) override;
    std::string Describe() const override { return "folder " + root_.string(); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

class HttpContentSource : public IContentSource {
public:
    struct Options {
        int timeoutMs = 60000;
        int connectTimeoutMs = 10000;
    };
    // baseUrl: "http://host:port/content" (a trailing slash is fine). client: nullptr uses the shared one.
    explicit HttpContentSource(std::string baseUrl, Net::HttpClient* client = nullptr);
    HttpContentSource(std::string baseUrl, Net::HttpClient* client, Options options);
    Task<FetchResult> Fetch(std::string relativePath,
                            std::function<void(std::int64_t)> onBytes = {}) override;
    std::string Describe() const override { return "http " + baseUrl_; }
    // The address of a file: every path segment percent-encoded.
    std::string UrlFor(const std::string& relativePath) const;

private:
    std::string baseUrl_;
    Net::HttpClient* client_;
    Options options_;
};

}  // namespace Quillmoor::Platform::Content
