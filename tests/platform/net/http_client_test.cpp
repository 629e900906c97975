/*
 * Runs the HTTP client against a local test server and checks how each kind of ending is reported.
 * Send returns a task that ends only while the host is stepped, so the fixture's Run steps it
 * until the reply is in. An HTTP error status still counts as delivered, while a transport failure
 * leaves the status at 0 and sets a transport error instead. The server's slow mode stretches a
 * transfer so that progress, time-out and cancel can be seen midway.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <memory>

#include "net_test_util.h"
#include "platform/app/headless_host.h"
#include "platform/tasks/main_thread_queue.h"
#include "support/http_test_server.h"

namespace {

using namespace Quillmoor::Platform;
using Net::HttpClient;
using Net::HttpRequest;
using Net::HttpResponse;
using Net::HttpTransportError;
using Quillmoor::Tests::HttpTestServer;

class HttpClientTest : public ::testing::Test {
protected:
    HeadlessHost host;
    HttpTestServer server;
    HttpClient client;

    HttpResponse Run(HttpRequest request) {
        auto task = client.Send(std::move(request));
        // RunUntilDone has already recorded the test failure, so the empty response only keeps the
        // caller from reading the result of a task that has not ended.
        if (!NetTest::RunUntilDone(host, task)) return {};
        return task.Result();
    }
    HttpRequest Get(const std::string& path) {
        HttpRequest r;
        r.url = server.BaseUrl() + "/" + path;
        return r;
    }
};

TEST_F(HttpClientTest, DeliversBodyStatusAndProgressOnTheMainThread) {
    std::string body(64 * 1024, 'q');
    server.SetFile("big.bin", body);
    // 64 KiB in pieces of 8 KiB makes eight pieces, enough to expect at least two progress calls.
    server.SetSlow("big.bin", 8 * 1024, 5);
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    bool onMain = true;
    auto request = Get("big.bin");
    request.onProgress = [&](std::int64_t received, std::int64_t total) {
        onMain = onMain && MainThread::IsCurrent();
        progress.emplace_back(received, total);
    };
    HttpResponse r = Run(std::move(request));
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.BodyText(), body);
    EXPECT_EQ(r.Header("content-length"), std::to_string(body.size()));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(onMain);
    // Received counts may repeat but must not fall.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(progress.back().first, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(progress.back().second, static_cast<std::int64_t>(body.size()));
}

TEST_F(HttpClientTest, HttpStatusesAndTransportFailuresStayApart) {
    server.FailNext("flaky", 1, 503);
    HttpResponse status = Run(Get("flaky"));
    EXPECT_TRUE(status.Delivered());
    EXPECT_FALSE(status.Ok());
    EXPECT_EQ(status.status, 503);

    HttpResponse missing = Run(Get("nothing-here"));
    EXPECT_TRUE(missing.Delivered());
    EXPECT_EQ(missing.status, 404);

    server.FailNext("dropped", 1, 0);  // connection closed without a reply
    HttpResponse dropped = Run(Get("dropped"));
    EXPECT_FALSE(dropped.Delivered());
    EXPECT_EQ(dropped.status, 0);
    EXPECT_NE(dropped.transport, HttpTransportError::None);

    // Borrows a port from a server that is destroyed at once, so that nothing is listening there
    // when the request goes out.
    int closedPort;
    {
        HttpTestServer gone;
        closedPort = gone.Port();
    }
    HttpRequest refused;
    refused.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/x";
    HttpResponse r = Run(refused);
    EXPECT_EQ(r.transport, HttpTransportError::CouldNotConnect);
    EXPECT_EQ(r.status, 0);

    HttpRequest bad;
    bad.url = "file:///etc/passwd";  // only http and https are allowed
    HttpResponse b = Run(bad);
    EXPECT_FALSE(b.Delivered());
    EXPECT_TRUE(b.body.empty());
}

TEST_F(HttpClientTest, TimeOutCancelAndSizeLimitEndTheTransfer) {
    server.SetFile("slow", std::string(4000, 's'));
    server.SetSlow("slow", 100, 50);  // about two seconds in all

    auto timed = Get("slow");
    timed.timeout = std::chrono::milliseconds(200);
    // The transfer needs about 2000 ms and is allowed 200, so it must be cut off partway.
    EXPECT_EQ(Run(timed).transport, HttpTransportError::TimedOut);

    CancellationTokenSource cts;
    auto canceled = Get("slow");
    canceled.cancel = cts.Token();
    auto task = client.Send(canceled);
    host.Step();
    cts.Cancel();
    // The wait of 1500 ms is shorter than the full transfer, so a cancel that let the body run to
    // its end would fail here.
    ASSERT_TRUE(NetTest::RunUntilDone(host, task, std::chrono::milliseconds(1500)));
    EXPECT_EQ(task.Result().transport, HttpTransportError::Canceled);
    EXPECT_EQ(task.Result().status, 0);

    server.SetFile("big", std::string(10000, 'b'));
    auto limited = Get("big");
    // The body is ten times this limit.
    limited.maxBodyBytes = 1000;
    EXPECT_EQ(Run(limited).transport, HttpTransportError::TooLarge);
}

}  // namespace
