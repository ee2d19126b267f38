// Composing and delivering notifications to an in-process SMTP sink on loopback: one
// delivery is a whole session (connect, greeting, HELO, MAIL, RCPT, DATA, QUIT).
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "../tests/mail/ScriptedSmtpServer.h"
#include "mail/NotificationMail.h"

namespace {

using namespace velkaro;

// The three benchmarks share this subject and body, so composing alone and whole deliveries handle
// the same message. The escaped bytes are a two-byte UTF-8 character, which makes the subject
// non-ASCII.
const std::string kSubject = "#HOSTNAME# St\xC3\xB6rung: CPU Load above trigger";
const std::string kBody =
    "Uptime: 3 days, 4 hours, 5 minutes, 6 seconds\r\n  Boot: 12/17/2026, 08:15:02\r\n\r\n"
    "TRIGGERED RESOURCE\r\nResource Name: CPU Load\r\nTrigger Value: 90\r\n"
    "Current Value: 97\r\n\r\n       CPU Load: 97 %\r\n  CPU Processes: 312\r\n"
    "    CPU Threads: 1540\r\n    Memory Used: 2048 MB\r\n";

// Built on the first call and kept until the program exits, so all benchmarks talk to one server
// on one port. The transcript is local to each handler call and is thrown away.
test::ScriptedSmtpServer& sink() {
    static test::ScriptedSmtpServer server([](test::ServerSession& s) {
        test::SmtpTranscript ignored;
        test::PlayCorrectServer(s, ignored);
    });
    return server;
}

// Asking for the port starts the sink if need be; callers do this before their timed loop, so the
// start is not measured.
mail::MailServerSettings settings() {
    return {"127.0.0.1", sink().port(), "Velkaro", "velkaro@example.org"};
}

void BM_ComposeNotification(benchmark::State& state) {
    const auto s = settings();
    for (auto _ : state) {
        const auto message = mail::composeNotificationMail(s, "ops@example.org", kSubject, kBody);
        benchmark::DoNotOptimize(mail::CSMTPConnection::messageData(message));
    }
}
BENCHMARK(BM_ComposeNotification);

// 100 deliveries one after the other; the time per iteration is for all 100.
void BM_Deliver100Sequential(benchmark::State& state) {
    const auto s = settings();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const auto r = mail::sendNotificationMail(s, "ops@example.org", kSubject, kBody);
            // This does not leave the inner loop: the rest of the 100 deliveries are still tried.
            if (!r.ok) state.SkipWithError(r.failure.reply.c_str());
        }
    }
    // The rate is deliveries per second, and inverting it gives seconds per delivery: 50 ms per
    // iteration is 2000 a second, shown as 0.0005 s.
    state.counters["per_delivery"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Wall time counts because a delivery also waits for the sink's replies, which this thread's CPU
// time would miss.
BENCHMARK(BM_Deliver100Sequential)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 deliveries from 10 notification threads at once, each on its own connection.
void BM_Deliver100Concurrent(benchmark::State& state) {
    const auto s = settings();
    for (auto _ : state) {
        // The vector's destructor joins the threads at the end of each iteration, so the time
        // covers starting them and the slowest one, and `s` outlives their reference to it.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 10; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 10; ++i) {
                    mail::sendNotificationMail(s, "ops@example.org", kSubject, kBody);
                }
            });
        }
    }
}
BENCHMARK(BM_Deliver100Concurrent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
