// The HTTP client against a real lighttpd whose script records every request.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/http/Client.h"
#include "support/WebServer.h"

namespace velkaro {
namespace {

// Each test gets a server and folder of its own, so requests[0] is that test's first request. The
// check sits in SetUp because a failed assertion there keeps the test body from running.
class HttpClientTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()); }

    test::WebServer server;
    http::Client client;
};

TEST_F(HttpClientTest, AGetIsReadLineByLine) {
    // Mixes both kinds of line end and leaves the last line without one; none of them may show up
    // in `lines`.
    server.reply("/software/velkaro/index.txt", "http://x/\r\n$VERSION\n2.2\nlast line");
    const http::Reply reply = client.get(server.hostPort(), "/software/velkaro/index.txt", {});
    ASSERT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.lines, (std::vector<std::string>{"http://x/", "$VERSION", "2.2", "last line"}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.at("User-Agent"), "Velkaro");
    EXPECT_EQ(requests[0].headers.at("Cache-Control"), "no-cache");
    EXPECT_EQ(requests[0].headers.at("Pragma"), "no-cache");
}

TEST_F(HttpClientTest, APostArrivesWithItsExactBodyAndContentType) {
    // Longer than the size at which a client would otherwise wait for "100 Continue".
    const std::string body = "A=1&B=two%20words&C=" + std::string(3000, 'x');
    const http::Reply reply = client.postForm(server.hostPort(), "/cgi-bin/script.pl?", body, {});
    ASSERT_TRUE(reply.ok()) << reply.error;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    // The question mark with nothing behind it must survive; a client that tidied the address
    // would drop it.
    EXPECT_EQ(requests[0].uri, "/cgi-bin/script.pl?");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].headers.at("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(requests[0].headers.at("User-Agent"), "Velkaro");
    EXPECT_EQ(requests[0].headers.count("Expect"), 0U);
}

TEST_F(HttpClientTest, AReplyOtherThan2xxIsAFailure) {
    // 301 is among them, so a redirect is reported as a failure and not followed. The body that
    // came with the status is dropped.
    for (const int status : {301, 404, 500}) {
        const std::string path = "/status/" + std::to_string(status);
        server.reply(path, "not here", status);
        const http::Reply reply = client.get(server.hostPort(), path, {});
        EXPECT_EQ(reply.outcome, http::Outcome::Failed) << status;
        EXPECT_EQ(reply.status, status);
        EXPECT_TRUE(reply.reachedServer);
        EXPECT_TRUE(reply.lines.empty());
        EXPECT_EQ(reply.error, "The server answered with status " + std::to_string(status));
    }
    // Success is the whole 2xx range, not just 200, and an empty body is fine.
    server.reply("/created", "", 201);
    EXPECT_TRUE(client.postForm(server.hostPort(), "/created", "a=1", {}).ok());
}

TEST_F(HttpClientTest, AServerThatIsDownIsNotReached) {
    // hostPort() still gives the old port after the stop, where now nothing listens, so the
    // connection is refused.
    server.stop();
    const http::Reply reply = client.postForm(server.hostPort(), "/x?", "a=1", {});
    EXPECT_EQ(reply.outcome, http::Outcome::Failed);
    EXPECT_FALSE(reply.reachedServer);
    EXPECT_EQ(reply.status, 0);
    // The first letter is left out so that "Connect" and "connect" both match.
    EXPECT_NE(reply.error.find("onnect"), std::string::npos) << reply.error;
    EXPECT_FALSE(client.get("", "/x", {}).ok());
}

TEST_F(HttpClientTest, AStopEndsARequestAtOnce) {
    server.reply("/slow", "late", 200, 20.0);
    std::stop_source stop;
    // The request blocks, so it runs on a thread of its own while the test stops it. If an
    // assertion ends the test early, the future's destructor still waits for the request to
    // return.
    auto pending = std::async(std::launch::async, [&] {
        return client.get(server.hostPort(), "/slow", stop.get_token());
    });
    // Makes sure the stop hits a request under way and not one still to be sent. The wait lasts 15
    // s at most, less than the script's 20 s delay, so the request has to be recorded before it is
    // answered.
    ASSERT_TRUE(server.waitForRequests(1));
    stop.request_stop();
    // The script answers after 20 s; the request must not wait for that.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const http::Reply reply = pending.get();
    EXPECT_EQ(reply.outcome, http::Outcome::Stopped);
    EXPECT_TRUE(reply.lines.empty());

    // A token stopped beforehand must give the same outcome as one stopped in the middle.
    std::stop_source already;
    already.request_stop();
    EXPECT_EQ(client.get(server.hostPort(), "/x", already.get_token()).outcome,
              http::Outcome::Stopped);
}

TEST_F(HttpClientTest, TheTotalTimeIsBounded) {
    server.reply("/slow", "late", 200, 20.0);
    // The script takes 20 s, so the limit of 500 ms runs out after the request has arrived. That
    // is why reachedServer is true here, unlike with a server that is down.
    const http::Client impatient({std::chrono::seconds(2), std::chrono::milliseconds(500)});
    const http::Reply reply = impatient.get(server.hostPort(), "/slow", {});
    EXPECT_EQ(reply.outcome, http::Outcome::Failed);
    EXPECT_TRUE(reply.reachedServer);
    EXPECT_NE(reply.error.find("imed out"), std::string::npos) << reply.error;
}

TEST_F(HttpClientTest, AReplyLongerThanTheLimitFails) {
    server.reply("/big", std::string(5000, 'x'));
    // The third value limits the reply's size in bytes: 5000 is over 4096, so the request fails
    // even though the server answered with 200.
    const http::Client small({std::chrono::seconds(10), std::chrono::seconds(30), 4096});
    const http::Reply reply = small.get(server.hostPort(), "/big", {});
    EXPECT_EQ(reply.outcome, http::Outcome::Failed);
    EXPECT_EQ(reply.error, "The reply is longer than 4096 bytes");
}

TEST_F(HttpClientTest, TheProxyComesFromTheEnvironment) {
    // The server stands in for a proxy: the request for a host that does not exist
    // reaches it with that host named.
    ASSERT_EQ(setenv("http_proxy", ("http://" + server.hostPort()).c_str(), 1), 0);
    const http::Reply reply = client.get("velkaro-proxy-test.invalid", "/via-proxy", {});
    // The variable holds for the whole process, so it is removed before the assertions: a failed
    // ASSERT leaves the test at once and would pass the proxy on to later tests.
    unsetenv("http_proxy");
    ASSERT_TRUE(reply.ok()) << reply.error;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    // Names under .invalid are reserved and never resolve, so the request can only have arrived by
    // way of the proxy.
    EXPECT_EQ(requests[0].headers.at("Host"), "velkaro-proxy-test.invalid");
}

}  // namespace
}  // namespace velkaro
