// The example status page of the README, filled by velkaro-cli watch on this machine:
// lighttpd runs docs/examples/status.py as the website update's CGI script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/http/Client.h"
#include "support/BackgroundCli.h"
#include "support/Drive.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"
#include "support/WebServer.h"

namespace velkaro {
namespace {

using testing::HasSubstr;

// Settings go in through separate CLI runs on config_, so the watch process under test reads them
// from storage as it would for a user.
class StatusPageTest : public testing::Test {
protected:
    StatusPageTest() { std::filesystem::create_directories(runtime_); }

    // Returns void because ASSERT_EQ can only be used in such a function; a failed assertion
    // leaves this helper alone, not the calling test.
    void set(const std::string& key, const std::string& value, const std::string& kind,
             const std::string& data) {
        const auto result = test::runCli(
            {"--config-dir", config_.path().string(), "settings", "set", key, value, kind, data});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    std::string statusPage() const {
        const http::Reply reply = http::Client().get(server_.hostPort(), "/cgi-bin/status.py", {});
        std::string text;
        for (const std::string& line : reply.lines) {
            text += line + "\n";
        }
        return text;
    }

    test::TempDir config_;
    test::TempDir scratch_;
    // Built from scratch_, so it must stay declared after it; pages_ and the server's environment
    // below depend on the same order.
    std::filesystem::path runtime_ = scratch_ / "runtime";
    std::filesystem::path pages_ = scratch_ / "pages";
    test::WebServer server_{std::filesystem::path(VELKARO_SOURCE_DIR) / "docs/examples",
                            {{"VELKARO_STATUS_DIR", pages_.string()}}};
};

TEST_F(StatusPageTest, WatchPostsThisMachineToTheExampleScript) {
    ASSERT_TRUE(server_.running());
    const std::string scriptUrl = server_.hostPort() + "/cgi-bin/status.py";
    set("Settings\\WWW", "Active", "dword", "1");
    set("Settings\\WWW", "Interval", "dword", "1");
    set("Settings\\WWW", "ScriptUrl", "string", scriptUrl);

    test::BackgroundCli watch({"--config-dir", config_.path().string(), "watch", "localhost"},
                              {"XDG_RUNTIME_DIR=" + runtime_.string()}, scratch_.path());
    // The script names its file by address, so the host watched as localhost shows up as
    // 127.0.0.1.json. The file can exist before the CLI has printed its own line about the update,
    // hence the second wait: stopping between the two could lose that line.
    ASSERT_TRUE(test::waitLong([&] { return std::filesystem::exists(pages_ / "127.0.0.1.json"); }))
        << watch.out() << watch.err();
    ASSERT_TRUE(test::waitLong([&] {
        return watch.out().find("Website update to " + scriptUrl) != std::string::npos;
    })) << watch.out();
    EXPECT_EQ(watch.stop(SIGINT), 0);

    const std::string page = statusPage();
    EXPECT_THAT(page, HasSubstr("<title>Network status</title>"));
    EXPECT_THAT(page, HasSubstr("<td>localhost</td><td>127.0.0.1</td>"));
    EXPECT_THAT(page, HasSubstr("<td>No</td>"));  // current values, not averages
    // Searches the output of the whole run, so a failure in a later round counts too, not just one
    // in the update waited for above.
    EXPECT_THAT(watch.out(), testing::Not(HasSubstr("failed")));
}

}  // namespace
}  // namespace velkaro
