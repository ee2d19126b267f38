// The maker's three services against a real lighttpd standing in for the maker's server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/WebServer.h"
#include "web/MakerServices.h"
#include "web/ServicesHost.h"

namespace velkaro {
namespace {

// Starts a fresh server for each test and points the services at it, so the request lists begin
// empty.
class MakerServicesTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(server.running()); }

    // Must stay declared before services, whose initialiser asks it for the host and port; members
    // are initialised in declaration order.
    test::WebServer server;
    MakerServices services{server.hostPort()};
};

TEST_F(MakerServicesTest, TheUpdateCheckReadsTheVersionFile) {
    server.reply(MakerServices::kVersionPath, "http://www.example.com/get\n$VERSION\n2.2\nNew\n");
    const UpdateCheckOutcome outcome = services.checkForUpdate({});
    ASSERT_EQ(outcome.status, ServiceStatus::Done);
    EXPECT_EQ(outcome.file.version, "2.2");
    EXPECT_EQ(outcome.file.address, "http://www.example.com/get");
    EXPECT_TRUE(updateAvailable(outcome.file));
    // The count is asserted before indexing, since a wrong count would make requests[0] read past
    // the end.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].uri, "/software/velkaro/index.txt");
    EXPECT_EQ(requests[0].headers.at("User-Agent"), "Velkaro");
}

TEST_F(MakerServicesTest, TheCommunicatorReadsTheMessageFile) {
    // The empty second line is the link target's place. If it were lost in splitting, "All is
    // well." would be taken for the target and vanish from the message.
    server.reply(MakerServices::kMessagePath, "N/A\n\nAll is well.\nSee you.");
    const MessageOutcome outcome = services.fetchMessage({});
    ASSERT_EQ(outcome.status, ServiceStatus::Done);
    EXPECT_FALSE(outcome.file.hasLink());
    EXPECT_EQ(outcome.file.message, "All is well.\r\nSee you.");
    EXPECT_EQ(server.requests().at(0).uri, "/software/velkaro/communicator.txt");
}

TEST_F(MakerServicesTest, FeedbackIsPostedAsAForm) {
    // The caller encodes the form. The body has to arrive byte for byte, with its raw CR LF and
    // without a second round of escaping.
    const std::string body = "app_name=Velkaro&comment=Line%20one\r\nLine%20two";
    EXPECT_EQ(services.sendFeedback(body, {}), ServiceStatus::Done);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].uri, "/cgi-bin/sw_feedback/?");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(MakerServicesTest, FailuresAreToldApart) {
    // The two error replies end differently: status 500 to the post is TransferFailed, while
    // status 404 for the version file is Unreachable, the same result as having no server at all.
    server.reply(MakerServices::kFeedbackPath, "", 500);
    EXPECT_EQ(services.sendFeedback("a=1", {}), ServiceStatus::TransferFailed);
    server.reply(MakerServices::kVersionPath, "", 404);
    EXPECT_EQ(services.checkForUpdate({}).status, ServiceStatus::Unreachable);

    server.stop();  // a route to the machine, but nobody serves
    // connected() asks about the route, not the service, so it stays true here while the calls
    // below fail as Unreachable and not as NotConnected.
    EXPECT_TRUE(services.connected({}));
    EXPECT_EQ(services.checkForUpdate({}).status, ServiceStatus::Unreachable);
    EXPECT_EQ(services.fetchMessage({}).status, ServiceStatus::Unreachable);
    EXPECT_EQ(services.sendFeedback("a=1", {}), ServiceStatus::Unreachable);
}

TEST(MakerServicesRouteTest, ANameThatDoesNotResolveIsNoConnection) {
    // The top-level domain "invalid" is reserved and never resolves, so this fails at the name
    // lookup without depending on a real host.
    const MakerServices nowhere("velkaro-test.invalid:8080");
    EXPECT_FALSE(nowhere.connected({}));
    EXPECT_EQ(nowhere.checkForUpdate({}).status, ServiceStatus::NotConnected);
    EXPECT_EQ(nowhere.fetchMessage({}).status, ServiceStatus::NotConnected);

    // The stop is requested before the call starts. It wins over the missing connection: the same
    // check that just gave NotConnected now gives Stopped.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(nowhere.checkForUpdate(stop.get_token()).status, ServiceStatus::Stopped);
}

TEST(ServicesHostTest, TheEnvironmentOverridesTheBuildSetting) {
    // The variable may be set in the shell that runs the tests, so it is cleared before the built
    // setting is compared.
    unsetenv("VELKARO_SERVICES_HOST");
    EXPECT_EQ(servicesHost(), builtServicesHost());
    EXPECT_FALSE(builtServicesHost().empty());
    setenv("VELKARO_SERVICES_HOST", "127.0.0.1:8080", 1);
    // The result changes within one process, so servicesHost() has to read the environment at the
    // call and not keep an earlier answer.
    EXPECT_EQ(servicesHost(), "127.0.0.1:8080");
    // The environment is shared by the whole process; leaving the variable set would leak into
    // tests that run later.
    unsetenv("VELKARO_SERVICES_HOST");
    // The port is cut off at the colon, and a text without one comes back whole.
    EXPECT_EQ(hostOfHostPort("127.0.0.1:8080"), "127.0.0.1");
    EXPECT_EQ(hostOfHostPort("www.quorvane.example"), "www.quorvane.example");
}

}  // namespace
}  // namespace velkaro
