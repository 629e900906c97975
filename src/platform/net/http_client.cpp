/*
 * Performs HTTP requests on one worker thread that drives a libcurl multi handle. Send wraps a
 * request in a Transfer, queues it under the mutex and wakes the worker, which gives it an easy
 * handle and collects the response through callbacks. Results and progress go back through the
 * main-thread queue. The mutex guards the incoming queue, the stop flag and the active count; the
 * easy handles belong to the worker alone. On shutdown the worker answers what is left as canceled
 * before the destructor frees the multi handle.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/net/curl_library.h"
#include "platform/tasks/main_thread_queue.h"

namespace Quillmoor::Platform::Net {

namespace {
// Only reached once the constructor found the library.
const CurlLibrary& Curl() { return *CurlLibrary::Get(); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Equal lengths let the loop index both views with one counter.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    // For " text/html\r\n", b is 1 and e is 9, so 9 characters remain.
    return std::string(s.substr(b, e - b + 1));
}

// An oversized body shows up here as a plain write error and maps to Other; `finish` therefore
// looks at `tooLarge` first.
HttpTransportError MapCurlError(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpTransportError::None;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpTransportError::TimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpTransportError::CouldNotResolve;
        case CURLE_COULDNT_CONNECT:
            return HttpTransportError::CouldNotConnect;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpTransportError::Canceled;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpTransportError::BadRequest;
        default:
            return HttpTransportError::Other;
    }
}
}  // namespace

const char* ToString(HttpTransportError error) {
    switch (error) {
        case HttpTransportError::None:
            return "None";
        case HttpTransportError::Canceled:
            return "Canceled";
        case HttpTransportError::TimedOut:
            return "TimedOut";
        case HttpTransportError::CouldNotResolve:
            return "CouldNotResolve";
        case HttpTransportError::CouldNotConnect:
            return "CouldNotConnect";
        case HttpTransportError::TooLarge:
            return "TooLarge";
        case HttpTransportError::BadRequest:
            return "BadRequest";
        case HttpTransportError::Other:
            return "Other";
    }
    // Reached only by a value outside the enum; having no default case lets the compiler warn
    // about a missing name.
    return "Other";
}

// The first match wins when a header is repeated. An absent header and one with an empty value
// both give an empty string.
std::string HttpResponse::Header(std::string_view name) const {
    for (auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) return v;
    return {};
}

// One request from Send to its result. libcurl holds raw pointers into it, so the shared pointer
// in `running` must keep it alive until the easy handle is cleaned up. After queueing, the worker
// alone changes it until Deliver posts it to the main thread.
struct HttpClient::Transfer {
    HttpRequest request;
    TaskCompletionSource<HttpResponse> done;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    bool finished = false;
    std::chrono::steady_clock::time_point lastProgress{};
    // Below any real count, so a first report of 0 bytes still differs from it.
    std::int64_t lastReported = -1;

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Checked before copying, so the body never exceeds the limit: with a limit of 10 and 8
        // bytes held, 2 more fit but 3 stop the transfer.
        if (static_cast<std::int64_t>(t->response.body.size() + n) > t->request.maxBodyBytes) {
            t->tooLarge = true;
            return 0;  // makes libcurl stop with a write error
        }
        t->response.body.insert(t->response.body.end(), data, data + n);
        return n;
    }
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            t->response.headers.clear();  // a new response (after a redirect or 100-continue)
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            // Splits at the first colon only, so "Host: a:80" gives "Host" and "a:80". Lines
            // without a colon, such as the blank one that ends the headers, are skipped.
            t->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return n;
    }
    static int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which maps to
        // Canceled.
        if (t->request.cancel.IsCancellationRequested()) return 1;
        if (t->request.onProgress && now != t->lastReported) {
            auto clock = std::chrono::steady_clock::now();
            // Reports are at least 50 ms apart, except that reaching a known total is reported at
            // once. The total is 0 while the length is unknown, hence the test for it.
            if (clock - t->lastProgress >= std::chrono::milliseconds(50) || (total > 0 && now >= total)) {
                t->lastProgress = clock;
                t->lastReported = now;
                MainThread::Post([cb = t->request.onProgress, now = static_cast<std::int64_t>(now),
                                  total = static_cast<std::int64_t>(total)] { cb(now, total); });
            }
        }
        return 0;
    }
};

HttpClient::HttpClient() {
    if (!CurlLibrary::Get()) return;  // every request then fails with the reason
    multi_ = Curl().curl_multi_init();
    // Without a multi handle no thread starts, and Send answers each request with an error instead
    // of queueing it.
    if (multi_) worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    // The join comes before the cleanup because the worker uses the multi handle until it returns
    // and detaches its easy handles on the way out.
    if (worker_.joinable()) worker_.join();
    if (multi_) Curl().curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

std::size_t HttpClient::ActiveCount() const {
    std::lock_guard lock(mutex_);
    // `active_` dates from the start of the worker's latest pass, so a transfer that has just
    // finished may still be counted. Moving requests out of `incoming_` and updating `active_`
    // share one lock, so none is counted twice.
    return active_ + incoming_.size();
}

void HttpClient::Wake() {
    // curl_multi_wakeup may be called from any thread. A wake-up sent before the worker reaches
    // its poll still ends that poll at once.
    if (multi_) Curl().curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

Task<HttpResponse> HttpClient::Get(std::string url,
                                   std::function<void(std::int64_t, std::int64_t)> onProgress,
                                   CancellationToken cancel) {
    HttpRequest r;
    r.url = std::move(url);
    r.onProgress = std::move(onProgress);
    r.cancel = std::move(cancel);
    return Send(std::move(r));
}

namespace {
std::mutex& ObserverMutex() {
    static std::mutex m;
    return m;
}
HttpClient::SendObserver& Observer() {
    static HttpClient::SendObserver o;
    return o;
}
}  // namespace

void HttpClient::SetSendObserverForTests(SendObserver observer) {
    std::lock_guard lock(ObserverMutex());
    Observer() = std::move(observer);
}

Task<HttpResponse> HttpClient::Send(HttpRequest request) {
    {
        std::lock_guard lock(ObserverMutex());
        // Runs on the caller's thread with the observer mutex held, so an observer must not call
        // Send or SetSendObserverForTests.
        if (Observer()) Observer()(request);
    }
    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    auto task = t->done.GetTask();
    {
        std::lock_guard lock(mutex_);
        // Tested under the mutex the worker takes for its last swap: a request is either refused
        // here or seen by that swap, never left in the queue.
        if (stopping_) {
            HttpResponse r;
            r.transport = HttpTransportError::Canceled;
            r.transportMessage = "the client is shutting down";
            t->done.TrySetResult(std::move(r));
            return task;
        }
        if (!multi_) {
            HttpResponse r;
            r.transport = HttpTransportError::Other;
            r.transportMessage = CurlLibrary::Get() ? "could not start the transfers" : CurlLibrary::LoadError();
            t->done.TrySetResult(std::move(r));
            return task;
        }
        incoming_.push_back(t);
    }
    Wake();
    return task;
}

namespace {
// Hands the result to the main thread; progress posted earlier runs first (the queue is FIFO).
void Deliver(const std::shared_ptr<HttpClient::Transfer>& t) {
    // Keeps a transfer from being posted twice.
    if (t->finished) return;
    t->finished = true;
    MainThread::Post([t] { t->done.TrySetResult(std::move(t->response)); });
}
}  // namespace

void HttpClient::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, std::shared_ptr<Transfer>> running;

    // Ends one running transfer, whether libcurl completed it or a cancellation was noticed. An
    // unknown handle is ignored.
    auto finish = [&](CURL* easy, CURLcode code) {
        auto it = running.find(easy);
        if (it == running.end()) return;
        // This copy keeps the Transfer alive past the erase, while the easy handle still points
        // into it.
        auto t = it->second;
        running.erase(it);
        Curl().curl_multi_remove_handle(multi, easy);
        // An HTTP error such as 404 is CURLE_OK too: it keeps its status, headers and body. Only a
        // failed transfer takes the other branch.
        if (code == CURLE_OK) {
            Curl().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->response.status);
        } else {
            t->response.status = 0;  // no fake codes: a transport failure has no status
            t->response.body.clear();
            t->response.headers.clear();
            t->response.transport = t->tooLarge ? HttpTransportError::TooLarge : MapCurlError(code);
            // Cancellation overrides whatever error libcurl gave, even a body that was too large.
            if (t->request.cancel.IsCancellationRequested())
                t->response.transport = HttpTransportError::Canceled;
            t->response.transportMessage = t->errorBuffer[0] ? t->errorBuffer : Curl().curl_easy_strerror(code);
        }
        // Order matters: the handle is detached from the multi handle first, then cleaned up, and
        // only then is the header list freed, since libcurl uses the list without copying it.
        Curl().curl_easy_cleanup(easy);
        Curl().curl_slist_free_all(t->headerList);
        t->easy = nullptr;
        t->headerList = nullptr;
        Deliver(t);
    };

    for (;;) {
        std::vector<std::shared_ptr<Transfer>> fresh;
        bool stopping;
        {
            std::lock_guard lock(mutex_);
            // Takes the whole queue in one swap, so callers of Send wait only for this short lock
            // and never for network work.
            fresh.swap(incoming_);
            stopping = stopping_;
            active_ = running.size() + fresh.size();
        }
        if (stopping) {
            for (auto& [easy, t] : running) {
                Curl().curl_multi_remove_handle(multi, easy);
                Curl().curl_easy_cleanup(easy);
                Curl().curl_slist_free_all(t->headerList);
                // Running transfers join those not yet started, so one loop answers both. The map
                // itself needs no clearing because the function returns.
                fresh.push_back(t);
            }
            for (auto& t : fresh) {
                // Drops a partly received body and its headers, so a canceled result carries no
                // data.
                t->response = HttpResponse{};
                t->response.transport = HttpTransportError::Canceled;
                t->response.transportMessage = "the client is shutting down";
                Deliver(t);
            }
            return;
        }

        for (auto& t : fresh) {
            CURL* easy = Curl().curl_easy_init();
            if (!easy) {
                t->response.transport = HttpTransportError::Other;
                t->response.transportMessage = "could not create a transfer";
                Deliver(t);
                continue;
            }
            const auto& r = t->request;
            Curl().curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
            Curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            Curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            Curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            // A sixth redirect ends the transfer with an error that maps to Other.
            Curl().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with
            // several threads.
            Curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            Curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count()));
            Curl().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count()));
            Curl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
            if (!r.caFile.empty()) Curl().curl_easy_setopt(easy, CURLOPT_CAINFO, r.caFile.c_str());
            Curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
            Curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
            Curl().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
            Curl().curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
            // libcurl leaves the progress callback off by default; without this line OnProgress
            // would not run.
            Curl().curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            Curl().curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
            Curl().curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
            if (r.method == "GET") {
                Curl().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            } else if (r.method == "HEAD") {
                Curl().curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            } else {
                Curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
                // The explicit size lets a body contain zero bytes. libcurl does not copy the data
                // given next, so the request must stay unchanged in the Transfer.
                Curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
                Curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
            }
            // curl_slist_append copies the text, so the temporary string may go right after the
            // call.
            for (auto& [k, v] : r.headers)
                t->headerList = Curl().curl_slist_append(t->headerList, (k + ": " + v).c_str());
            if (t->headerList) Curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
            t->easy = easy;
            running.emplace(easy, t);
            Curl().curl_multi_add_handle(multi, easy);
        }

        // A canceled transfer stops even when no bytes move (the progress callback may not run).
        std::vector<CURL*> canceled;
        for (auto& [easy, t] : running)
            if (t->request.cancel.IsCancellationRequested()) canceled.push_back(easy);
        // Handles are gathered first because `finish` erases from `running`, which would
        // invalidate the loop's iterator.
        for (CURL* easy : canceled) finish(easy, CURLE_ABORTED_BY_CALLBACK);

        int stillRunning = 0;
        Curl().curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = Curl().curl_multi_info_read(multi, &queued)) {
            // Handle and result are passed by value: the message itself is no longer valid once
            // `finish` removes the handle.
            if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
        }
        // With transfers running, the 50 ms limit bounds how long a cancellation can go unnoticed
        // on a silent connection. Idle, it sleeps up to a second; Wake ends either wait early.
        Curl().curl_multi_poll(multi, nullptr, 0, running.empty() ? 1000 : 50, nullptr);
    }
}

}  // namespace Quillmoor::Platform::Net
