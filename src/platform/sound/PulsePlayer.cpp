/*
 * Plays an embedded WAV clip on a PulseAudio server and blocks the caller until the clip has
 * drained, failed or been stopped. playClip() parses the bytes; play() takes the mutex, opens or
 * reuses the server connection and hands the clip to Connection::play(), which connects a fresh
 * stream, writes the samples and drains it. The library's event thread runs the callbacks, which
 * signal the loop, while the calling thread sleeps in waitFor() and checks its condition again
 * after a signal. The loop's lock guards what both threads touch, and waiting releases it for that
 * time.
 */
#include "platform/sound/PulsePlayer.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

#include "platform/sound/Clips.h"

namespace velkaro::sound {
namespace {

constexpr std::chrono::milliseconds kStreamTimeout{2000};
constexpr std::chrono::milliseconds kLatency{100};
// How much longer than its length a clip may take to drain before it counts as stuck.
constexpr std::chrono::milliseconds kDrainGrace{2000};

// A negative time counts as zero, because the result is unsigned and -1 ms would otherwise become
// an enormous wait. 100 ms gives 100000.
pa_usec_t microseconds(std::chrono::milliseconds ms) {
    return static_cast<pa_usec_t>(std::max<std::int64_t>(ms.count(), 0)) * PA_USEC_PER_MSEC;
}

// Holds the loop's lock for a scope, so that every early return releases it. It must not be used
// on the event thread itself, where the library forbids taking this lock.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// Frees the property list at the end of the scope; the context or stream made from it keeps its
// own copy.
struct Proplist {
    Proplist() : list(pa_proplist_new()) {}
    ~Proplist() { pa_proplist_free(list); }
    Proplist(const Proplist&) = delete;
    Proplist& operator=(const Proplist&) = delete;
    pa_proplist* list;
};

}  // namespace

// The server connection with its own event thread. Every member runs with the loop's lock
// held except the constructor, the destructor and wake().
class PulsePlayer::Connection {
public:
    // A loop whose thread does not start is freed and left null, which play() checks through
    // loop() before it takes the lock.
    Connection() : loop_(pa_threaded_mainloop_new()) {
        if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }
    ~Connection() {
        if (loop_ == nullptr) {
            return;
        }
        {
            // The context goes while the lock is held, but the lock must be released before the
            // stop below: stopping joins the event thread, which needs the lock to finish.
            LoopLock lock(loop_);
            dropContext();
        }
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] pa_threaded_mainloop* loop() const { return loop_; }

    // From any thread: makes a waiting player look at its conditions again.
    void wake() {
        LoopLock lock(loop_);
        pa_threaded_mainloop_signal(loop_, 0);
    }

    [[nodiscard]] bool ready() const {
        return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY;
    }

    bool connect(const std::string& server, std::chrono::milliseconds timeout,
                 const std::stop_token& stop) {
        // A context that failed or lost its server cannot be connected again, so each attempt
        // starts with a new one.
        dropContext();
        Proplist props;
        pa_proplist_sets(props.list, PA_PROP_APPLICATION_NAME, "Velkaro");
        pa_proplist_sets(props.list, PA_PROP_APPLICATION_ID, "velkaro");
        context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Velkaro",
                                                props.list);
        if (context_ == nullptr) {
            return false;
        }
        // Set before connecting, so that no state change goes by without waking the wait below.
        pa_context_set_state_callback(context_, &Connection::signalLoop, this);
        if (pa_context_connect(context_, server.empty() ? nullptr : server.c_str(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            dropContext();
            return false;
        }
        // The wait ends on failure as well as on success, so a refused connection does not use up
        // the time-out. ready() then tells the outcomes apart, and a time-out or a stop also
        // leaves it false.
        waitFor(
            [this] {
                const pa_context_state_t state = pa_context_get_state(context_);
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            },
            timeout, stop);
        if (!ready()) {
            dropContext();
            return false;
        }
        return true;
    }

    bool play(const WavClip& clip, const std::stop_token& stop) {
        // parseWav() lets only 8 or 16 bits and one or two channels through, so the other case is
        // 16-bit and the cast to a byte loses nothing.
        const pa_sample_spec spec{clip.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE,
                                  clip.sampleRate, static_cast<std::uint8_t>(clip.channels)};
        Proplist props;
        pa_proplist_sets(props.list, PA_PROP_MEDIA_ROLE, "event");
        pa_stream* stream =
            pa_stream_new_with_proplist(context_, "Velkaro notice", &spec, nullptr, props.list);
        if (stream == nullptr) {
            return false;
        }
        pa_stream_set_state_callback(stream, &Connection::signalStream, this);
        pa_stream_set_write_callback(stream, &Connection::signalWritable, this);
        // A short buffer with the server's latency adjusted to it: the words of a notice
        // follow each other closely, and a drain ends when the word has been heard
        // rather than after the whole default two seconds of buffer.
        const auto unset = static_cast<std::uint32_t>(-1);
        // The target is 100 ms of sound in bytes: at 22050 Hz, 16-bit mono, that is 2205 frames of
        // 2 bytes, or 4410. The unset fields leave the choice to the server.
        const auto target =
            static_cast<std::uint32_t>(pa_usec_to_bytes(microseconds(kLatency), &spec));
        const pa_buffer_attr attr{unset, target, unset, unset, unset};
        bool played = false;
        if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) == 0) {
            // The order matters: settled() also holds for a stream that failed, so the state is
            // checked before writing, and only a fully written clip is drained. Any step that
            // fails or is stopped skips the rest and leaves `played` false.
            played = waitFor([stream] { return settled(stream); }, kStreamTimeout, stop) &&
                     pa_stream_get_state(stream) == PA_STREAM_READY && write(stream, clip, stop) &&
                     drain(stream, clip, stop);
        }
        // The callbacks are cleared first, so that the disconnect does not call back into this
        // object. Disconnecting also silences a clip that was stopped midway, as it drops what is
        // still buffered.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        return played;
    }

private:
    // Lives on the stack of waitFor(), which frees the time event before it returns, so the
    // callback never sees a dead Timer.
    struct Timer {
        Connection* self;
        bool fired = false;
    };

    static bool settled(pa_stream* stream) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    }

    // Copies the samples into the stream piece by piece, as much as the server has room for each
    // time. True means that everything is queued, not that it has been heard; drain() waits for
    // that.
    bool write(pa_stream* stream, const WavClip& clip, const std::stop_token& stop) {
        std::span<const std::uint8_t> rest = clip.samples;
        while (!rest.empty()) {
            const std::size_t writable = pa_stream_writable_size(stream);
            if (writable == static_cast<std::size_t>(-1)) {
                return false;
            }
            if (writable == 0) {
                // An error size also counts as "not 0" and ends the wait; the next pass then reads
                // it again and returns false. A wait that times out or is stopped gives up the
                // clip.
                const bool room = waitFor(
                    [stream] {
                        return pa_stream_writable_size(stream) != 0 ||
                               !PA_STREAM_IS_GOOD(pa_stream_get_state(stream));
                    },
                    kStreamTimeout, stop);
                if (!room || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
                    return false;
                }
                continue;
            }
            // The piece must be whole frames, as the library requires; parseWav() has cut the
            // samples to whole frames for this.
            const std::size_t n = std::min(writable, rest.size());
            if (pa_stream_write(stream, rest.data(), n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                return false;
            }
            rest = rest.subspan(n);
        }
        return true;
    }

    // Waits until the server has played all that was written. The callback fills in `state` on the
    // event thread with the loop's lock held, so this thread can read it without further locking.
    bool drain(pa_stream* stream, const WavClip& clip, const std::stop_token& stop) {
        struct Drain {
            Connection* self;
            bool done = false;
            bool ok = false;
        } state{this};
        pa_operation* op = pa_stream_drain(
            stream,
            [](pa_stream*, int success, void* data) {
                auto* d = static_cast<Drain*>(data);
                d->done = true;
                d->ok = success != 0;
                pa_threaded_mainloop_signal(d->self->loop_, 0);
            },
            &state);
        if (op == nullptr) {
            return false;
        }
        // The limit grows with the clip: one of 1500 ms may take up to 3500 ms.
        const auto limit = std::chrono::milliseconds(clip.durationMs()) + kDrainGrace;
        waitFor([&state,
                 stream] { return state.done || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)); },
                limit, stop);
        if (!state.done) {
            pa_operation_cancel(op);  // the callback will not run with `state` gone
        }
        pa_operation_unref(op);
        // A stream that broke ends the wait with `done` unset, and so counts as not played.
        return state.done && state.ok;
    }

    // Waits until `done` holds, `timeout` passes or `stop` is requested; true when done.
    template <typename Done>
    bool waitFor(Done done, std::chrono::milliseconds timeout, const std::stop_token& stop) {
        // The time-out is a timer on the event loop, since waiting on the loop has no time limit
        // of its own. When it fires it only sets the flag and signals.
        Timer timer{this};
        pa_time_event* event = pa_context_rttime_new(
            context_, pa_rtclock_now() + microseconds(timeout),
            [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
                auto* t = static_cast<Timer*>(data);
                t->fired = true;
                pa_threaded_mainloop_signal(t->self->loop_, 0);
            },
            &timer);
        // Without a timer the wait would have no bound, so the condition is judged as it stands
        // now.
        if (event == nullptr) {
            return done();
        }
        // A signal does not say what happened and may be meant for another condition, hence the
        // loop. The wait gives up the lock while it sleeps, which lets the event thread run its
        // callbacks.
        while (!done() && !timer.fired && !stop.stop_requested()) {
            pa_threaded_mainloop_wait(loop_);
        }
        pa_threaded_mainloop_get_api(loop_)->time_free(event);
        // Asked once more, so that a condition that came true together with the time-out or the
        // stop still counts.
        return done();
    }

    // Does nothing without a context, so connect() and the destructor may call it in any state.
    // The callback is removed first because disconnecting changes the state, which would call it.
    void dropContext() {
        if (context_ == nullptr) {
            return;
        }
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    // This and the two callbacks below run on the event thread, which already holds the lock, so
    // they signal without taking it.
    static void signalLoop(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<Connection*>(self)->loop_, 0);
    }
    static void signalStream(pa_stream*, void* self) {
        pa_threaded_mainloop_signal(static_cast<Connection*>(self)->loop_, 0);
    }
    static void signalWritable(pa_stream*, std::size_t, void* self) {
        pa_threaded_mainloop_signal(static_cast<Connection*>(self)->loop_, 0);
    }

    pa_threaded_mainloop* loop_;
    pa_context* context_ = nullptr;
};

PulsePlayer::PulsePlayer() : PulsePlayer(Options{}) {}

PulsePlayer::PulsePlayer(Options options) : options_(std::move(options)) {}

PulsePlayer::~PulsePlayer() = default;

bool PulsePlayer::playClip(int id, std::stop_token stop) {
    // The clip is a view into the embedded bytes. An unknown number gives an empty span, which
    // parseWav() rejects, so the result is false without touching the server.
    const std::optional<WavClip> clip = parseWav(embeddedClip(id));
    return clip && play(*clip, stop);
}

bool PulsePlayer::play(const WavClip& clip, const std::stop_token& stop) {
    std::lock_guard serial(mutex_);
    // Checked after the mutex, since waiting behind another clip cannot be interrupted and the
    // stop may have come meanwhile.
    if (stop.stop_requested()) {
        return false;
    }
    if (!connection_) {
        connection_ = std::make_unique<Connection>();
    }
    if (connection_->loop() == nullptr) {
        return false;
    }
    Connection& connection = *connection_;
    // Registered before the loop is locked and destroyed after it is unlocked: a stop
    // request from another thread takes the lock to wake the wait.
    std::stop_callback wake(stop, [&connection] { connection.wake(); });
    LoopLock lock(connection.loop());
    if (!connection.ready()) {
        // After a failed attempt at 10 s with the default pause, clips are skipped until 40 s. An
        // established connection never looks at this time.
        if (std::chrono::steady_clock::now() < retryAt_) {
            return false;
        }
        if (!connection.connect(options_.server, options_.connectTimeout, stop)) {
            // A stop cuts the attempt short without saying anything about the server, so it starts
            // no pause.
            if (!stop.stop_requested()) {
                retryAt_ = std::chrono::steady_clock::now() + options_.retryAfter;
            }
            return false;
        }
    }
    return connection.play(clip, stop);
}

}  // namespace velkaro::sound
