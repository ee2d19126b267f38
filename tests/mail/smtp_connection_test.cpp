/*
 * Drives CSMTPConnection and sendNotificationMail over loopback sockets against a server whose
 * replies are scripted by the test or played by PlayCorrectServer. The server side records the
 * commands it receives, while the test checks the client's return values and lastFailure, which
 * names the failed step and the reply or local reason. The two sides run at the same time, so a
 * test lets the client finish and then calls finishSessions, directly or through serverSaw, before
 * it reads the record. Timing cases depend on the client's short silence limit being well below
 * the server's own waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "mail/CSMTPConnection.h"
#include "mail/NotificationMail.h"
#include "mail/ScriptedSmtpServer.h"
#include "support/Drive.h"
#include "support/PollingThread.h"

namespace velkaro::mail {
namespace {

using namespace std::chrono_literals;
using test::ScriptedSmtpServer;
using test::ServerSession;
using test::SmtpTranscript;

// A short silence limit keeps the silent-server cases quick; it is socket time, not a
// sleep.
constexpr SmtpTimeouts kShort{2000ms, 200ms};

// The date is left unset, so nothing here should compare a whole header. Tests vary the message
// through the body argument or by changing fields of the returned object.
CMailMessage sampleMessage(const std::string& body = "CPU load 99 %") {
    CMailMessage m;
    m.EnableMime();
    m.AddTo({"", "ops@example.org"});
    m.sender = {"Velkaro", "velkaro@example.org"};
    m.subject = "Alert";
    m.SetBodyText(body);
    return m;
}

// Runs a scripted server and one client session against it; the server's view of the
// session ends up in `seen` (commands the client sent, in order).
struct Session {
    // The server's callback captures this and writes to seen, so a Session must stay at the
    // address where it was built and must not be copied or moved.
    explicit Session(std::function<void(ServerSession&, std::vector<std::string>&)> script)
        : server([this, script](ServerSession& s) { script(s, seen); }) {}

    // Joins the server side, so `seen` is complete and safe to read.
    const std::vector<std::string>& serverSaw() {
        server.finishSessions();
        return seen;
    }

    // Must stay declared before server: members are destroyed in reverse order, so the list
    // outlives the server whose callback fills it.
    std::vector<std::string> seen;
    ScriptedSmtpServer server;
};

// Reads client lines into `seen` until QUIT (answered 221) or the client goes away.
void answerQuit(ServerSession& s, std::vector<std::string>& seen) {
    while (auto line = s.readLine(2s)) {
        seen.push_back(*line);
        if (*line == "QUIT") {
            s.send("221 bye\r\n");
            return;
        }
        // Recorded and refused rather than ignored, so a client that carries on after a failure
        // shows up in seen.
        s.send("500 not now\r\n");
    }
}

TEST(CSMTPConnection, DeliversToACorrectServer) {
    SmtpTranscript transcript;
    ScriptedSmtpServer server([&](ServerSession& s) { PlayCorrectServer(s, transcript); });
    CSMTPConnection c(kShort);
    ASSERT_TRUE(c.Connect("127.0.0.1", server.port())) << c.lastFailure().reply;
    EXPECT_TRUE(c.Send(sampleMessage()));
    EXPECT_TRUE(c.Disconnect());
    EXPECT_EQ(c.lastFailure().step, "");
    // The transcript is filled by the server side and may be read only after this.
    server.finishSessions();

    // The message text is not among the commands; it is collected in messages.
    ASSERT_EQ(transcript.commands.size(), 5u);
    EXPECT_EQ(transcript.commands[0].rfind("HELO ", 0), 0u);
    // "HELO " alone is 5 characters, so a host name has to follow it.
    EXPECT_GT(transcript.commands[0].size(), 5u);
    EXPECT_EQ(transcript.commands[1], "MAIL FROM:<velkaro@example.org>");
    EXPECT_EQ(transcript.commands[2], "RCPT TO:<ops@example.org>");
    EXPECT_EQ(transcript.commands[3], "DATA");
    EXPECT_EQ(transcript.commands[4], "QUIT");
    ASSERT_EQ(transcript.messages.size(), 1u);
    // The body sits between the blank line after the part header and the next MIME delimiter.
    EXPECT_NE(transcript.messages[0].find("\r\nCPU load 99 %\r\n--"), std::string::npos);
}

TEST(CSMTPConnection, ConnectByNameAndRefusedPort) {
    SmtpTranscript transcript;
    ScriptedSmtpServer server([&](ServerSession& s) { PlayCorrectServer(s, transcript); });
    CSMTPConnection byName(kShort);
    EXPECT_TRUE(byName.Connect("localhost", server.port())) << byName.lastFailure().reply;
    byName.Disconnect();

    // A port that nobody listens on: the listener's, after it is gone.
    int freePort = 0;
    {
        ScriptedSmtpServer gone([](ServerSession&) {});
        freePort = gone.port();
    }
    CSMTPConnection refused(kShort);
    EXPECT_FALSE(refused.Connect("127.0.0.1", freePort));
    EXPECT_EQ(refused.lastFailure().step, "connect");
    EXPECT_NE(refused.lastFailure().reply.find("refused"), std::string::npos)
        << refused.lastFailure().reply;
    // With no connection, Send and Disconnect report failure through their return values.
    EXPECT_FALSE(refused.Send(sampleMessage()));
    EXPECT_FALSE(refused.Disconnect());

    CSMTPConnection badPort(kShort);
    EXPECT_FALSE(badPort.Connect("127.0.0.1", 0));
    EXPECT_EQ(badPort.lastFailure().step, "connect");
}

// Greeting and HELO failures: Connect sends QUIT and closes; Send then sends nothing.
TEST(CSMTPConnection, RefusedGreetingOrHelo) {
    struct Case {
        const char* name;
        std::string greeting;
        std::string heloReply;  // empty: the greeting already fails
        std::string step;
        std::string reply;
    };
    // The last line of a reply decides: 250- followed by 550 is a refusal. The stored reply keeps
    // the inner line breaks and drops the final one.
    const Case cases[] = {
        {"greeting 554", "554 go away\r\n", "", "greeting", "554 go away"},
        {"greeting 421 multi-line", "421-busy\r\n421 try later\r\n", "", "greeting",
         "421-busy\r\n421 try later"},
        {"refused HELO", "220 hi\r\n", "501 bad HELO\r\n", "HELO", "501 bad HELO"},
        {"HELO answered with continuation then refusal", "220 hi\r\n",
         "250-ok so far\r\n550 no after all\r\n", "HELO", "250-ok so far\r\n550 no after all"},
    };
    for (const auto& c : cases) {
        Session session([&](ServerSession& s, std::vector<std::string>& seen) {
            s.send(c.greeting);
            if (!c.heloReply.empty()) {
                // HELO has to be read before it is answered, or it would be left for answerQuit
                // and recorded after the reply.
                if (auto line = s.readLine()) seen.push_back(*line);
                s.send(c.heloReply);
            }
            answerQuit(s, seen);
        });
        CSMTPConnection client(kShort);
        EXPECT_FALSE(client.Connect("127.0.0.1", session.server.port())) << c.name;
        EXPECT_EQ(client.lastFailure().step, c.step) << c.name;
        EXPECT_EQ(client.lastFailure().reply, c.reply) << c.name;
        EXPECT_FALSE(client.isConnected());
        EXPECT_FALSE(client.Send(sampleMessage())) << c.name;
        const auto& seen = session.serverSaw();
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty()) << c.name;
        EXPECT_EQ(seen.back(), "QUIT") << c.name;
        // A refused greeting leaves just QUIT; a refused HELO leaves HELO and QUIT. A command from
        // the later Send would raise the count.
        EXPECT_EQ(seen.size(), c.heloReply.empty() ? 1u : 2u) << c.name;
    }
}

// A server that answers RCPT TO with `rcptReply` and otherwise plays along.
void rcptServer(ServerSession& s, std::vector<std::string>& seen, const std::string& rcptReply,
                bool greet = true) {
    // A caller that has already sent its own greeting and HELO reply passes false and uses only
    // the command loop.
    if (greet) s.send("220 hi\r\n");
    while (auto line = s.readLine(2s)) {
        seen.push_back(*line);
        if (line->rfind("RCPT", 0) == 0) {
            s.send(rcptReply);
        } else if (*line == "DATA") {
            s.send("354 go\r\n");
            auto data = s.readData();
            // The message is recorded as a marker, so tests can compare the order of events
            // without its text; "<cut>" means the data did not arrive whole.
            seen.push_back(data ? "<message>" : "<cut>");
            s.send("250 queued\r\n");
        } else if (*line == "QUIT") {
            s.send("221 bye\r\n");
            return;
        } else {
            s.send("250 ok\r\n");
        }
    }
}

TEST(CSMTPConnection, RecipientRefusedOrForwarded) {
    {
        Session session([](ServerSession& s, std::vector<std::string>& seen) {
            rcptServer(s, seen, "550 5.1.1 no such user\r\n");
        });
        CSMTPConnection c(kShort);
        ASSERT_TRUE(c.Connect("127.0.0.1", session.server.port()));
        EXPECT_FALSE(c.Send(sampleMessage()));
        EXPECT_EQ(c.lastFailure().step, "RCPT TO");
        EXPECT_EQ(c.lastFailure().reply, "550 5.1.1 no such user");
        // A refused recipient fails the Send but not the session: QUIT is still sent and answered.
        EXPECT_TRUE(c.Disconnect());
        const std::vector<std::string> expected = {"MAIL FROM:<velkaro@example.org>",
                                                   "RCPT TO:<ops@example.org>", "QUIT"};
        // A copy, since serverSaw returns a const reference and the first entry is erased next.
        // The HELO line carries a host name that differs between machines.
        auto seen = session.serverSaw();
        seen.erase(seen.begin());  // HELO
        EXPECT_EQ(seen, expected);
    }
    {
        Session session([](ServerSession& s, std::vector<std::string>& seen) {
            rcptServer(s, seen, "251 user not local; will forward\r\n");
        });
        CSMTPConnection c(kShort);
        ASSERT_TRUE(c.Connect("127.0.0.1", session.server.port()));
        // 251 counts as acceptance just as 250 does.
        EXPECT_TRUE(c.Send(sampleMessage())) << c.lastFailure().reply;
        EXPECT_TRUE(c.Disconnect());
        const auto& seen = session.serverSaw();
        ASSERT_GE(seen.size(), 2u);
        // The last entry is QUIT, so the one before it shows that the message was transferred in
        // full.
        EXPECT_EQ(seen[seen.size() - 2], "<message>");
    }
}

TEST(CSMTPConnection, SilentServerFailsWithinTheLimit) {
    // Silent from the start: no greeting.
    {
        Session session([](ServerSession& s, std::vector<std::string>& seen) {
            while (auto line = s.readLine(2s)) seen.push_back(*line);
        });
        CSMTPConnection c(kShort);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.Connect("127.0.0.1", session.server.port()));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(c.lastFailure().step, "greeting");
        EXPECT_EQ(c.lastFailure().reply, "no reply from the server in time");
        // The lower bound shows that the client really waited out its 200 ms limit; the upper one
        // is the server's own 2 s wait, after which the script would end.
        EXPECT_GE(took, 200ms);
        EXPECT_LT(took, 2s);
        // After a silence nothing more is said; the socket is just closed.
        EXPECT_TRUE(session.serverSaw().empty());
    }
    // Silent after the message: the end of DATA is never confirmed.
    {
        Session session([](ServerSession& s, std::vector<std::string>& seen) {
            s.send("220 hi\r\n");
            while (auto line = s.readLine(2s)) {
                seen.push_back(*line);
                if (*line == "DATA") {
                    s.send("354 go\r\n");
                    s.readData();
                    // Keeps the socket open while the client waits. If the script returned here,
                    // the client could see a closed connection instead of silence.
                    s.waitForClose(2s);
                    return;
                }
                s.send("250 ok\r\n");
            }
        });
        CSMTPConnection c(kShort);
        ASSERT_TRUE(c.Connect("127.0.0.1", session.server.port()));
        EXPECT_FALSE(c.Send(sampleMessage()));
        // The step is "message" and not "DATA", because DATA itself was answered with 354.
        EXPECT_EQ(c.lastFailure().step, "message");
        // The timeout has already ended the session, so there is none left to close in good order.
        EXPECT_FALSE(c.Disconnect());
    }
}

TEST(CSMTPConnection, AStopEndsTheSessionAtTheStepItWaitsIn) {
    // A server that accepts and never answers, with limits of a minute.
    Session session([](ServerSession& s, std::vector<std::string>& seen) {
        while (auto line = s.readLine(10s)) seen.push_back(*line);
    });
    // The task below uses session, stop and client by reference. Its future is declared after
    // them, and the destructor of a future from std::async waits for the task, so they outlive it
    // even when an ASSERT returns early.
    std::stop_source stop;
    // Stays 0 until the client thread has stored its id, which the wait for polling needs.
    std::atomic<pid_t> client{0};
    auto connected = std::async(std::launch::async, [&] {
        client = test::threadId();
        // With limits of 60 s, an end within the 1 s allowed below can come only from the stop.
        CSMTPConnection c(SmtpTimeouts{60s, 60s}, stop.get_token());
        const bool ok = c.Connect("127.0.0.1", session.server.port());
        // The failure is returned by value because the connection is destroyed with the lambda.
        return std::make_pair(ok, c.lastFailure());
    });
    while (client.load() == 0) {
        std::this_thread::yield();
    }
    // The two waits put the client in the step under test: first the server has counted the
    // connection, then the client thread is blocked in its poll for the greeting. An earlier stop
    // could end the connect step instead.
    ASSERT_TRUE(test::waitUntil([&] { return session.server.connections() == 1; }));
    ASSERT_TRUE(test::waitUntilPolling(client.load()));
    stop.request_stop();
    ASSERT_EQ(connected.wait_for(1s), std::future_status::ready);
    const auto [ok, failure] = connected.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(failure.step, "greeting");
    EXPECT_EQ(failure.reply, "stopped");
    EXPECT_TRUE(session.serverSaw().empty()) << "nothing is said after a stop, not even QUIT";

    // Asked to stop before it starts, a delivery does not even connect.
    const MailResult r =
        sendNotificationMail({"127.0.0.1", session.server.port(), "V", "v@x.org"},
                             "ops@example.org", "s", "b", kShort, stop.get_token());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure.step, "connect");
    EXPECT_EQ(r.failure.reply, "stopped");
    // Still the one connection from the first half of the test.
    EXPECT_EQ(session.server.connections(), 1);
}

TEST(CSMTPConnection, TricklingAndSplitRepliesAreReadWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> greetingPieces;  // sent with a pause between them
        std::chrono::milliseconds pause;
        std::string heloReply;
    };
    // Each string holds one character, so the greeting goes out in 30 separate sends, about 900 ms
    // in all.
    std::vector<std::string> byteByByte;
    for (const char ch : std::string("220 slow.example ESMTP ready\r\n")) {
        byteByByte.emplace_back(1, ch);
    }
    // Forty continuation lines of 24 or 25 bytes make 990 bytes, and the last line adds 606, so
    // the reply has 1596 bytes. The last line alone is longer than 255.
    std::string bigReply;
    for (int i = 0; i < 40; ++i) bigReply += "250-extension number " + std::to_string(i) + "\r\n";
    bigReply += "250 " + std::string(600, 'x') + "\r\n";
    ASSERT_GT(bigReply.size(), 255u);
    // The second case also breaks off inside a line: "220-second" arrives without its line end,
    // and the client must wait for the rest.
    const Case cases[] = {
        // 30 bytes, 30 ms apart: longer in all than the 200 ms limit, never silent for it.
        {"byte by byte", byteByByte, 30ms, "250 ok\r\n"},
        {"multi-line greeting in pieces",
         {"220-first line\r\n", "220-second", " line\r\n", "220 ready\r\n"},
         50ms,
         "250 ok\r\n"},
        {"two-line reply in one piece", {"220 hi\r\n"}, 0ms, "250-hello\r\n250 HELP\r\n"},
        {"reply longer than 255 bytes", {"220 hi\r\n"}, 0ms, bigReply},
    };
    for (const auto& c : cases) {
        Session session([&](ServerSession& s, std::vector<std::string>& seen) {
            for (const auto& piece : c.greetingPieces) {
                s.send(piece);
                std::this_thread::sleep_for(c.pause);  // the server's pace, not the test's
            }
            if (auto line = s.readLine()) seen.push_back(*line);
            s.send(c.heloReply);
            // Greeting and HELO are already done, so the helper is told not to greet.
            rcptServer(s, seen, "250 ok\r\n", false);
        });
        CSMTPConnection client(kShort);
        ASSERT_TRUE(client.Connect("127.0.0.1", session.server.port()))
            << c.name << ": " << client.lastFailure().step << " " << client.lastFailure().reply;
        // Nothing of the HELO reply is left over to confuse the next command.
        EXPECT_TRUE(client.Send(sampleMessage())) << c.name << ": " << client.lastFailure().reply;
        EXPECT_TRUE(client.Disconnect()) << c.name;
    }
}

TEST(CSMTPConnection, ServerClosingMidReplyOrMidMessage) {
    {
        Session session([](ServerSession& s, std::vector<std::string>&) {
            // The last line has the final form, 220 and a space, but no CRLF. It must not pass for
            // a complete greeting when the connection closes.
            s.send("220-partial greeting\r\n220 and cut");
            s.close();
        });
        CSMTPConnection c(kShort);
        EXPECT_FALSE(c.Connect("127.0.0.1", session.server.port()));
        EXPECT_EQ(c.lastFailure().step, "greeting");
        EXPECT_NE(c.lastFailure().reply.find("closed"), std::string::npos);
    }
    {
        // The server resets the connection right after 354 while a large message is still
        // going out: the send fails, and the process (no SIGPIPE) goes on.
        Session session([](ServerSession& s, std::vector<std::string>& seen) {
            s.send("220 hi\r\n");
            while (auto line = s.readLine()) {
                seen.push_back(*line);
                if (*line == "DATA") {
                    s.send("354 go\r\n");
                    s.reset();
                    return;
                }
                s.send("250 ok\r\n");
            }
        });
        CSMTPConnection c(kShort);
        ASSERT_TRUE(c.Connect("127.0.0.1", session.server.port()));
        // 1 MiB of body gives the reset time to arrive while data is still being written.
        EXPECT_FALSE(c.Send(sampleMessage(std::string(1024 * 1024, 'z'))));
        EXPECT_EQ(c.lastFailure().step, "message");
        EXPECT_FALSE(c.Disconnect());
        // The next send on a fresh client after all of this still works: the process lives.
    }
}

TEST(CSMTPConnection, EndlessReplyIsCutOff) {
    Session session([](ServerSession& s, std::vector<std::string>&) {
        // Each line is a continuation, so the reply never reaches a last line. One chunk is 1006
        // bytes, and 100 of them make 100,600.
        const std::string chunk = "220-" + std::string(1000, 'y') + "\r\n";
        for (int i = 0; i < 100; ++i) s.send(chunk);
        // Holds the connection open, so the client's own length limit ends the reading and not a
        // close by the server.
        s.waitForClose(2s);
    });
    CSMTPConnection c(kShort);
    EXPECT_FALSE(c.Connect("127.0.0.1", session.server.port()));
    EXPECT_EQ(c.lastFailure().reply, "the server's reply is too long");
}

TEST(CSMTPConnection, AddressesCannotInjectCommands) {
    SmtpTranscript transcript;
    ScriptedSmtpServer server([&](ServerSession& s) { PlayCorrectServer(s, transcript); });
    // A CRLF with a second command, a space inside the address and a bare LF: each would change
    // the command line if it were sent as it is.
    for (const std::string bad : {"a@b>\r\nRCPT TO:<evil@example.com", "a b@c", "x\n@y"}) {
        CMailMessage m = sampleMessage();
        m.sender.address = bad;
        CSMTPConnection c(kShort);
        ASSERT_TRUE(c.Connect("127.0.0.1", server.port()));
        EXPECT_FALSE(c.Send(m));
        EXPECT_EQ(c.lastFailure().step, "MAIL FROM");
        c.Disconnect();

        CMailMessage r = sampleMessage();
        // The good recipient comes first, so its RCPT TO can go out before the bad one is refused;
        // the message must still not be sent to anyone.
        r.AddTo({"", bad});
        CSMTPConnection d(kShort);
        ASSERT_TRUE(d.Connect("127.0.0.1", server.port()));
        EXPECT_FALSE(d.Send(r));
        EXPECT_EQ(d.lastFailure().step, "RCPT TO");
        d.Disconnect();
    }
    server.finishSessions();
    // The transcript covers all six sessions, two for each bad address. No DATA in it means that
    // no Send went past its addresses.
    for (const auto& line : transcript.commands) {
        EXPECT_EQ(line.find("evil"), std::string::npos) << line;
        EXPECT_NE(line, "DATA");
    }
}

TEST(CSMTPConnection, BodyLinesWithPeriodsDoNotEndTheMessage) {
    SmtpTranscript transcript;
    ScriptedSmtpServer server([&](ServerSession& s) { PlayCorrectServer(s, transcript); });
    CSMTPConnection c(kShort);
    ASSERT_TRUE(c.Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(c.Send(sampleMessage(".\r\n.\nstill here\n." + std::string(80, 'x') + ".")));
    c.Disconnect();
    server.finishSessions();
    ASSERT_EQ(transcript.messages.size(), 1u);
    const std::string& data = transcript.messages[0];
    // A line with a single period ends DATA, so the sender doubles leading periods and the
    // receiver removes the extra one; single periods are expected here. The last line has 82
    // characters and is broken by quoted-printable: a period, 73 x and the "=" of the soft break,
    // then the remaining 7 x and the period.
    EXPECT_NE(data.find("\r\n.\r\n.\r\nstill here\r\n." + std::string(73, 'x') + "=\r\n" +
                        std::string(7, 'x') + ".\r\n--"),
              std::string::npos)
        << data;
    EXPECT_NE(data.find("--\r\n"), std::string::npos) << "the closing delimiter arrived";
}

TEST(sendNotificationMail, ConcurrentDeliveriesEachUseTheirOwnConnection) {
    // Sessions may end at the same time. Each one fills its own transcript, so only the merge into
    // messages needs the lock.
    std::mutex guard;
    std::vector<std::string> messages;
    ScriptedSmtpServer server([&](ServerSession& s) {
        SmtpTranscript t;
        PlayCorrectServer(s, t);
        std::lock_guard lock(guard);
        messages.insert(messages.end(), t.messages.begin(), t.messages.end());
    });
    const MailServerSettings settings{"127.0.0.1", server.port(), "Velkaro", "velkaro@example.org"};
    constexpr int kThreads = 8;
    // Sized in advance so that each thread writes only its own element and the vector never
    // reallocates meanwhile.
    std::vector<MailResult> results(kThreads);
    {
        // The jthreads join when this block ends, so the results are complete when they are read
        // below.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // i is captured by value because the loop changes it while earlier threads are still
            // running.
            threads.emplace_back([&, i] {
                results[i] = sendNotificationMail(settings, "ops@example.org",
                                                  "alert " + std::to_string(i), "body", kShort);
            });
        }
    }
    for (const auto& r : results) {
        EXPECT_TRUE(r.ok) << r.failure.step << ": " << r.failure.reply;
    }
    server.finishSessions();
    // One connection for each delivery, so none was shared or reused.
    EXPECT_EQ(server.connections(), kThreads);
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kThreads));
}

TEST(sendNotificationMail, AnAddressThatNeedsSmtpUtf8IsRefusedBeforeConnecting) {
    SmtpTranscript transcript;
    ScriptedSmtpServer server([&](ServerSession& s) { PlayCorrectServer(s, transcript); });
    const MailServerSettings settings{"127.0.0.1", server.port(), "Velkaro", "velkaro@example.org"};
    const MailResult to =
        sendNotificationMail(settings, "j\xC3\xB6rg@example.org", "s", "b", kShort);
    // The step names the command the address was meant for, although no command was sent.
    EXPECT_EQ(to.failure.step, "RCPT TO");
    EXPECT_NE(to.failure.reply.find("SMTPUTF8"), std::string::npos) << to.failure.reply;
    MailServerSettings fromLocal = settings;
    fromLocal.fromEmail = "r\xC3\xA9seau@example.org";
    const MailResult from = sendNotificationMail(fromLocal, "ops@example.org", "s", "b", kShort);
    EXPECT_EQ(from.failure.step, "MAIL FROM");
    // Both refusals come from checking the addresses first; the server has not seen a connection.
    EXPECT_EQ(server.connections(), 0);
}

TEST(sendNotificationMail, ReportsTheFailedStepAndReply) {
    Session session([](ServerSession& s, std::vector<std::string>& seen) {
        rcptServer(s, seen, "550 5.7.1 relaying denied\r\n");
    });
    const MailServerSettings settings{"127.0.0.1", session.server.port(), "Velkaro",
                                      "velkaro@example.org"};
    const MailResult r = sendNotificationMail(settings, "ops@example.org", "s", "b", kShort);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure.step, "RCPT TO");
    EXPECT_EQ(r.failure.reply, "550 5.7.1 relaying denied");
    // The refusal does not cut the session short: the delivery still says QUIT before it returns
    // the failure.
    EXPECT_EQ(session.serverSaw().back(), "QUIT");
}

}  // namespace
}  // namespace velkaro::mail
