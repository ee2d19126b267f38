#pragma once

// A real PulseAudio server with one null sink, started for the life of the object in a
// folder of its own, and a recorder of that sink's monitor: what a test plays into the
// server ends up in a WAV file that the test reads back and finds the words in.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/WavClip.h"
#include "support/Drive.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro::test {

inline constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";
inline constexpr const char* kParecord = "/usr/bin/parecord";
inline constexpr const char* kPactl = "/usr/bin/pactl";

// A child process run with the extra environment, stopped with SIGINT (so a recorder
// finishes its file) when the object goes.
class Child {
public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& env) {
        // Everything is prepared before fork: the child only execs.
        std::vector<std::string> vars = environmentWith(env);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

class NullSinkServer {
public:
    NullSinkServer()
        : socket_(dir_ / "native"),
          server_(
              {kPulseAudio, "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=false",
               "--load=module-null-sink sink_name=nullsink",
               "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string()},
              environment()) {
        ready_ = waitUntil(
            [this] { return std::filesystem::exists(socket_) && pactl({"info"}).exitCode == 0; });
    }

    // Whether this machine has PulseAudio and the server answers.
    [[nodiscard]] bool ready() const { return ready_; }
    [[nodiscard]] std::string address() const { return "unix:" + socket_.string(); }
    [[nodiscard]] std::vector<std::string> environment() const {
        return {"XDG_RUNTIME_DIR=" + dir_.path().string(), "HOME=" + dir_.path().string(),
                "PULSE_SERVER=unix:" + socket_.string()};
    }
    [[nodiscard]] ProcessResult pactl(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{kPactl, "-s", address()};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, environment());
    }
    // The number of streams playing into the server now.
    [[nodiscard]] int playing() const {
        const std::string out = pactl({"list", "short", "sink-inputs"}).out;
        return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    }
    [[nodiscard]] std::filesystem::path folder() const { return dir_.path(); }

private:
    TempDir dir_;
    std::filesystem::path socket_;
    Child server_;
    bool ready_ = false;
};

// Records the null sink's monitor into a WAV file from construction to finish().
class SinkRecorder {
public:
    explicit SinkRecorder(const NullSinkServer& server)
        : server_(server),
          file_(server.folder() / "recorded.wav"),
          child_({kParecord, "-s", server.address(), "-d", "nullsink.monitor", "--file-format=wav",
                  "--format=s16le", "--rate=22050", "--channels=1", file_.string()},
                 server.environment()) {
        recording_ = waitUntil([this] {
            const std::string out = server_.pactl({"list", "short", "source-outputs"}).out;
            return !out.empty();
        });
    }
    [[nodiscard]] bool recording() const { return recording_; }
    // Ends the recording; the file is complete afterwards.
    const std::filesystem::path& finish() {
        child_.stop();
        return file_;
    }

private:
    const NullSinkServer& server_;
    std::filesystem::path file_;
    Child child_;
    bool recording_ = false;
};

// The bursts of sound in a recording: runs of 10 ms windows with a sample above the
// threshold, a run ending at 300 ms of quiet (the pauses inside a word are shorter).
struct Burst {
    std::int64_t startMs = 0;
    std::int64_t lengthMs = 0;
};

inline std::vector<Burst> burstsOf(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    const auto clip = sound::parseWav(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::vector<Burst> bursts;
    if (!clip || clip->bitsPerSample != 16 || clip->channels != 1) {
        return bursts;
    }
    const std::size_t window = clip->sampleRate / 100;
    const std::size_t count = clip->samples.size() / 2;
    std::int64_t lastLoud = -1000;
    for (std::size_t start = 0; start < count; start += window) {
        bool loud = false;
        for (std::size_t i = start; i < std::min(count, start + window) && !loud; ++i) {
            const auto sample =
                static_cast<std::int16_t>(clip->samples[2 * i] | (clip->samples[2 * i + 1] << 8U));
            loud = sample > 500 || sample < -500;
        }
        if (!loud) {
            continue;
        }
        const auto ms = static_cast<std::int64_t>(start / window) * 10;
        if (ms - lastLoud > 300 || bursts.empty()) {
            bursts.push_back({ms, 0});
        }
        bursts.back().lengthMs = ms + 10 - bursts.back().startMs;
        lastLoud = ms;
    }
    return bursts;
}

}  // namespace velkaro::test
