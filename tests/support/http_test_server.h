#pragma once
// HttpTestServer: a small HTTP/1.1 server on 127.0.0.1 (a free port) for tests, on its own threads.
//   SetFile(path, body)            - "GET /path" answers 200 with the body
//   FailNext(path, times, status)  - the next `times` requests for path answer `status` (0: the
//                                    connection is closed without a reply, a transport failure)
//   SetSlow(path, chunk, delayMs)  - the body goes out in chunks with a pause after each (progress)
//   RequestCount(path), BaseUrl() ("http://127.0.0.1:<port>")
//   Requests()                     - every request as it came: method text, path, content type, body
// Paths are the request targets without the leading slash, percent-decoded.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quillmoor::Tests {

class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::string BaseUrl() const;
    int Port() const;

    void SetFile(const std::string& path, std::string body);
    void SetFile(const std::string& path, const std::vector<std::uint8_t>& body);
    void RemoveFile(const std::string& path);
    void FailNext(const std::string& path, int times, int status = 500);
    void SetSlow(const std::string& path, std::size_t chunkSize, int delayMs);
    int RequestCount(const std::string& path) const;
    int TotalRequests() const;
    struct Request {
        std::string method, path, contentType, body;
    };
    std::vector<Request> Requests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmoor::Tests
