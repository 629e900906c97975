/*
 * Reads content files from a folder or over HTTP and reports both through the same FetchResult.
 * Each Fetch checks the relative path before it touches the disk or the network, and puts a
 * refused path, a read error or a bad response in the error text with ok left false. The bytes are
 * handed over unchecked; comparing them with the catalogue is the caller's work.
 */
#include "platform/content/content_source.h"

#include "platform/content/content_catalog.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/net/http_client.h"

namespace Quillmoor::Platform::Content {

Task<FetchResult> FolderContentSource::Fetch(std::string relativePath,
                                             std::function<void(std::int64_t)> onBytes) {
    FetchResult r;
    auto joined = SafeJoin(root_, relativePath);
    if (!joined) {
        r.error = "refused path '" + relativePath + "': " + joined.error;
        co_return r;
    }
    std::string error;
    auto bytes = Files::ReadBytes(*joined.path, &error);
    if (!bytes) {
        r.error = "cannot read " + joined.path->string() + ": " + error;
        co_return r;
    }
    // The file is read whole, so progress is reported once, with the full size.
    if (onBytes) onBytes(static_cast<std::int64_t>(bytes->size()));
    r.ok = true;
    r.bytes = std::move(*bytes);
    co_return r;
}

HttpContentSource::HttpContentSource(std::string baseUrl, Net::HttpClient* client)
    : HttpContentSource(std::move(baseUrl), client, Options{}) {}

HttpContentSource::HttpContentSource(std::string baseUrl, Net::HttpClient* client, Options options)
    : baseUrl_(std::move(baseUrl)), client_(client), options_(options) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

std::string HttpContentSource::UrlFor(const std::string& relativePath) const {
    static const char* hex = "0123456789ABCDEF";
    std::string url = baseUrl_ + "/";
    // Works byte by byte: a space becomes %20 and a two-byte UTF-8 letter becomes two escapes. The
    // byte must be unsigned, or values from 0x80 up could give a negative index into hex.
    for (unsigned char c : relativePath) {
        if (c == '/' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

Task<FetchResult> HttpContentSource::Fetch(std::string relativePath,
                                           std::function<void(std::int64_t)> onBytes) {
    FetchResult r;
    if (!IsSafeRelativeFile(relativePath)) {
        r.error = "refused path '" + relativePath + "'";
        co_return r;
    }
    Net::HttpRequest request;
    request.url = UrlFor(relativePath);
    request.timeout = std::chrono::milliseconds(options_.timeoutMs);
    request.connectTimeout = std::chrono::milliseconds(options_.connectTimeoutMs);
    // The second argument of the client's callback is dropped; callers get only the received
    // count.
    if (onBytes) request.onProgress = [onBytes](std::int64_t received, std::int64_t) { onBytes(received); };
    Net::HttpClient& client = client_ ? *client_ : Net::HttpClient::Shared();
    auto sent = client.Send(std::move(request));
    Net::HttpResponse response = co_await sent;
    // With no delivered response there is no status to report, so the transport error is tested
    // first.
    if (!response.Delivered()) {
        r.error =
            std::string("transport ") + Net::ToString(response.transport) + ": " + response.transportMessage;
    } else if (!response.Ok()) {
        r.error = "HTTP " + std::to_string(response.status);
    } else {
        r.ok = true;
        r.bytes = std::move(response.body);
    }
    co_return r;
}

}  // namespace Quillmoor::Platform::Content
