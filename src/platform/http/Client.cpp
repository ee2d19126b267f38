/*
 * Performs blocking HTTP requests on libcurl. Client::get and Client::postForm each build a
 * Transfer on the stack, add what their kind of request needs and call run(), which drives the
 * handle until it ends or a stop is requested and turns the result into a Reply. Body bytes go
 * from libcurl through writeBody into the transfer's BodySink, which enforces the size limit and
 * cuts the lines. Concurrent calls share the limits, which they just read, and the one-time
 * library set-up; handles, headers and buffers belong to each Transfer.
 */
#include "platform/http/Client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "platform/lazy/LazyCurl.h"

namespace velkaro::http {
namespace {

// Clients may be constructed on several threads, and the global set-up must not run twice at once;
// later callers wait until the first has finished.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The body as it arrives, cut into lines; counts what it was given so that a reply
// beyond the limit stops the transfer.
struct BodySink {
    bool keepLines = false;
    std::size_t limit = 0;
    std::size_t received = 0;
    // The line still open at the end of a chunk: "ab" followed by "c\r\n" gives the one line
    // "abc".
    std::string partial;
    std::vector<std::string> lines;

    // A body of exactly `limit` bytes passes. The chunk that crosses the limit is dropped whole,
    // but stays counted in `received`, by which run() recognises this case.
    bool take(const char* data, std::size_t size) {
        received += size;
        if (received > limit) {
            return false;
        }
        if (!keepLines) {
            return true;
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                finishLine();
            } else {
                partial.push_back(data[i]);
            }
        }
        return true;
    }
    // The carriage return is looked for in `partial`, not in the chunk, so a CR LF pair split
    // between two chunks is still removed.
    void finishLine() {
        if (!partial.empty() && partial.back() == '\r') {
            partial.pop_back();
        }
        lines.push_back(std::move(partial));
        partial.clear();
    }
    // Keeps a last line that has no line feed. "a\n" gives one line, without an empty one after
    // it, while "a\n\nb" gives "a", "" and "b".
    void finish() {
        if (keepLines && !partial.empty()) {
            finishLine();
        }
    }
};

// Returning fewer bytes than were offered makes libcurl abort the transfer with a write error.
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    return sink->take(data, size * count) ? size * count : 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// One request: the easy handle with its options, run on a multi handle of its own so
// that a stop can wake the wait at once.
class Transfer {
public:
    Transfer(const Limits& limits, std::string_view hostPort, std::string_view path, bool lines)
        : easy_(curl_easy_init()) {
        sink_.keepLines = lines;
        sink_.limit = limits.maxBody;
        url_ = fmt::format("http://{}{}", hostPort, path);
        CURL* e = easy_.get();
        if (e == nullptr) {
            return;
        }
        lazy::setOption(e, CURLOPT_URL, url_.c_str());
        lazy::setOption(e, CURLOPT_USERAGENT, std::string(Client::kAgent).c_str());
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        lazy::setOption(e, CURLOPT_NOSIGNAL, 1L);
        lazy::setOption(e, CURLOPT_QUICK_EXIT, 1L);  // a stopped look-up is not waited for
        lazy::setOption(e, CURLOPT_PROTOCOLS_STR, "http");
        lazy::setOption(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
        lazy::setOption(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
        lazy::setOption(e, CURLOPT_ERRORBUFFER, errorText_);
        lazy::setOption(e, CURLOPT_WRITEFUNCTION, &writeBody);
        lazy::setOption(e, CURLOPT_WRITEDATA, &sink_);
        addHeader("Cache-Control: no-cache");
        addHeader("Pragma: no-cache");
    }
    ~Transfer() {
        easy_.reset();  // before the headers it points at
        curl_slist_free_all(headers_);
    }
    // libcurl holds the addresses of sink_ and errorText_, so a Transfer must stay where it was
    // built.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void followRedirects() {
        lazy::setOption(easy_.get(), CURLOPT_FOLLOWLOCATION, 1L);
        lazy::setOption(easy_.get(), CURLOPT_MAXREDIRS, 5L);
        // Only redirects may lead to https; the first request stays limited to http by the
        // constructor.
        lazy::setOption(easy_.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }

    void postForm(std::string_view body) {
        // libcurl does not copy the POST fields, so body_ must hold them until the transfer is
        // over. The explicit size lets the body contain zero bytes.
        body_ = body;
        lazy::setOption(easy_.get(), CURLOPT_POST, 1L);
        lazy::setOption(easy_.get(), CURLOPT_POSTFIELDS, body_.data());
        lazy::setOption(easy_.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(body_.size()));
        addHeader("Content-Type: application/x-www-form-urlencoded");
        addHeader("Expect:");  // the body goes at once, whatever its length
    }

    Reply run(std::stop_token stop) {
        Reply reply;
        if (easy_ == nullptr) {
            reply.error = "The HTTP client could not be set up";
            return reply;
        }
        // Set this late because addHeader may still have changed the list after the constructor.
        lazy::setOption(easy_.get(), CURLOPT_HTTPHEADER, headers_);
        const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
        if (multi == nullptr) {
            reply.error = "The HTTP client could not be set up";
            return reply;
        }
        curl_multi_add_handle(multi.get(), easy_.get());
        const CURLcode code = wait(multi.get(), stop);
        curl_multi_remove_handle(multi.get(), easy_.get());
        sink_.finish();
        // Checked before the transfer's own result, so a request that completes just as the stop
        // arrives is reported as Stopped too.
        if (stop.stop_requested()) {
            reply.outcome = Outcome::Stopped;
            reply.error = "The request was stopped";
            return reply;
        }
        lazy::getInfo(easy_.get(), CURLINFO_RESPONSE_CODE, &reply.status);
        reply.reachedServer = reached(code, reply.status);
        // Must come before the test of `code`: an oversized reply also ends in a write error,
        // whose text would hide the real reason.
        if (sink_.received > sink_.limit) {
            reply.error = fmt::format("The reply is longer than {} bytes", sink_.limit);
        } else if (code != CURLE_OK) {
            reply.error = errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code);
        } else if (reply.status < 200 || reply.status > 299) {
            reply.error = fmt::format("The server answered with status {}", reply.status);
        } else {
            reply.outcome = Outcome::Ok;
            reply.lines = std::move(sink_.lines);
        }
        return reply;
    }

private:
    void addHeader(const char* line) {
        // A failed append returns null and leaves the old list intact, so headers_ keeps it for
        // the destructor to free.
        if (curl_slist* grown = curl_slist_append(headers_, line)) {
            headers_ = grown;
        }
    }

    [[nodiscard]] bool reached(CURLcode code, long status) const {
        switch (code) {
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
            case CURLE_URL_MALFORMAT:
            case CURLE_FAILED_INIT:
                return false;
            // A timeout can fall on either side of the connection. With no connection made, status
            // and connect time are both 0 and the answer is false; a server that accepted and then
            // stayed silent has a connect time above 0.
            case CURLE_OPERATION_TIMEDOUT: {
                curl_off_t connectTime = 0;
                lazy::getInfo(easy_.get(), CURLINFO_CONNECT_TIME_T, &connectTime);
                return status != 0 || connectTime > 0;
            }
            default:
                return true;
        }
    }

    // Runs the transfer until it ends or `stop` is requested; the stop wakes the poll.
    static CURLcode wait(CURLM* multi, const std::stop_token& stop) {
        {
            // The inner block ends the callback's life before the multi handle is cleaned up: its
            // destructor waits for a wake-up running on another thread. If the stop came earlier,
            // the callback runs right here and the loop is not entered.
            const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
            int running = 1;
            while (!stop.stop_requested()) {
                if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0) {
                    break;
                }
                if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                    break;
                }
            }
        }
        // Stays in place when the loop ended without a finished transfer; reached() then answers
        // false. The messages must be read before run() removes the easy handle.
        CURLcode code = CURLE_FAILED_INIT;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
            }
        }
        return code;
    }

    std::unique_ptr<CURL, EasyDeleter> easy_;
    curl_slist* headers_ = nullptr;
    std::string url_;
    std::string body_;
    BodySink sink_;
    char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace

Client::Client(Limits limits) : limits_(limits) {
    initialiseOnce();
}

Reply Client::get(std::string_view hostPort, std::string_view path, std::stop_token stop) const {
    Transfer transfer(limits_, hostPort, path, true);
    transfer.followRedirects();
    return transfer.run(std::move(stop));
}

Reply Client::postForm(std::string_view hostPort, std::string_view path, std::string_view body,
                       std::stop_token stop) const {
    Transfer transfer(limits_, hostPort, path, false);
    transfer.postForm(body);
    return transfer.run(std::move(stop));
}

// The limit equals the body's size, so take() cannot refuse it.
std::vector<std::string> splitLines(std::string_view body) {
    BodySink sink;
    sink.keepLines = true;
    sink.limit = body.size();
    sink.take(body.data(), body.size());
    sink.finish();
    return std::move(sink.lines);
}

}  // namespace velkaro::http
