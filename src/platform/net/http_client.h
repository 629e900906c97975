#pragma once
// HttpClient: HTTP requests on libcurl's multi interface, run on one worker thread per client.
//   Send(request) -> Task<HttpResponse>: completes on the main thread (posted to the main-thread
//   queue, so the engine's frame loop must drain it). Progress callbacks are posted there too.
//   A transport failure (no connection, time-out, cancellation, bad address) is an HttpTransportError
//   in `transport` and leaves `status` at 0; an HTTP status is only ever a status the server sent.
//   Cancellation: the request's token aborts the transfer; the task then ends with transport
//   Canceled (not as a canceled task, so callers see one result type).
//   HttpClient::Shared() is the process-wide client; tests may make their own.
//   SetSendObserverForTests(fn): fn sees every request any client is asked to send, before it goes
//   (main thread or not); tests use it to prove a run talks to nobody.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Platform::Net {

enum class HttpTransportError {
    None,
    Canceled,
    TimedOut,
    CouldNotResolve,
    CouldNotConnect,
    TooLarge,    // the body passed the request's size limit
    BadRequest,  // the request itself was refused before sending (bad URL, unsupported scheme)
    Other,
};

const char* ToString(HttpTransportError error);

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds timeout{30000};  // the whole transfer
    std::chrono::milliseconds connectTimeout{10000};
    std::int64_t maxBodyBytes = 256LL * 1024 * 1024;  // larger bodies fail with TooLarge
    // PEM file of the certificate authorities to trust instead of the system's (tests).
    std::string caFile;
    // (received bytes, expected total or 0 when unknown), on the main thread, at most every ~50 ms
    // and once more when the body is complete.
    std::function<void(std::int64_t, std::int64_t)> onProgress;
    CancellationToken cancel;
};

struct HttpResponse {
    HttpTransportError transport = HttpTransportError::None;
    std::string transportMessage;  // libcurl's text for a transport failure
    long status = 0;               // the server's status; 0 when no response arrived
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;

    bool Delivered() const { return transport == HttpTransportError::None; }
    bool Ok() const { return Delivered() && status >= 200 && status < 300; }
    std::string BodyText() const { return std::string(body.begin(), body.end()); }
    // First header of that name, compared without regard to case; empty when absent.
    std::string Header(std::string_view name) const;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();  // aborts what is still running; their tasks end with transport Canceled
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient& Shared();

    Task<HttpResponse> Send(HttpRequest request);
    Task<HttpResponse> Get(std::string url, std::function<void(std::int64_t, std::int64_t)> onProgress = {},
                           CancellationToken cancel = {});

    std::size_t ActiveCount() const;

    using SendObserver = std::function<void(const HttpRequest&)>;
    static void SetSendObserverForTests(SendObserver observer);

    struct Transfer;

private:
    void Run();
    void Wake();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    std::size_t active_ = 0;
    bool stopping_ = false;
    void* multi_ = nullptr;  // CURLM*
    std::thread worker_;
};

}  // namespace Quillmoor::Platform::Net
