// A writer killed at any moment leaves the old or the new file, never a torn one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/registry/RegistryStore.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

const KeyName kKey{RegistryRoot::CurrentUser, "Software\\Quorvane\\Velkaro\\Crash"};
constexpr std::size_t kBigSize = 300'000;

// Each commit writes a sequence number and a big text made of one letter derived from it,
// so a file that mixes two commits shows at once.
RegistryChanges generation(std::uint32_t n) {
    RegistryValue seq;
    seq.kind = RegistryValue::Kind::Dword;
    seq.dword = n;
    RegistryValue big;
    big.kind = RegistryValue::Kind::String;
    big.text.assign(kBigSize, static_cast<char>('a' + n % 26));
    big.text += "\n\"end\"";
    return {RegistryChange{RegistryChange::Op::SetValue, kKey, "Seq", seq},
            RegistryChange{RegistryChange::Op::SetValue, kKey, "Big", big}};
}

// The generation the file holds; fails the test when the file is not whole.
std::uint32_t checkWhole(const std::filesystem::path& folder) {
    std::string text = test::readFile(folder / "settings.reg");
    ParsedSettings parsed = parseSettingsText(text);
    EXPECT_TRUE(parsed.badLines.empty());
    auto key = parsed.keys.find(kKey);
    if (key == parsed.keys.end()) {
        ADD_FAILURE() << "key missing";
        return 0;
    }
    std::uint32_t n = key->second.at("Seq").dword;
    EXPECT_EQ(key->second.at("Big"), generation(n)[1].value) << "generation " << n;
    return n;
}

// Tells the parent through `ack` the generation of every commit that returned.
[[noreturn]] void writeForever(const std::filesystem::path& folder, std::uint32_t start, int ack) {
    RegistryStore store(folder);
    for (std::uint32_t n = start;; ++n) {
        if (store.commit(generation(n))) {
            (void)!::write(ack, &n, sizeof n);
        }
    }
}

TEST(RegistryCrash, KilledWriterNeverTearsTheFile) {
    test::TempDir dir;
    RegistryStore store(dir.path());
    ASSERT_TRUE(store.commit(generation(0)));
    // How long one commit takes here, so that the kills spread over all of its phases
    // (reading, parsing, writing the temporary file, renaming).
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(store.commit(generation(1)));
    auto commitUs = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    constexpr int kRounds = 40;
    std::uint32_t last = 1;
    for (int round = 0; round < kRounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            writeForever(dir.path(), last + 1, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Let some commits finish, then kill at a varying moment of the next one.
        std::uint32_t acknowledged = last;
        for (int k = 0; k < round % 3; ++k) {
            ASSERT_EQ(::read(pipeFds[0], &acknowledged, sizeof acknowledged),
                      static_cast<ssize_t>(sizeof acknowledged));
        }
        ::usleep(static_cast<useconds_t>(commitUs * ((round * 7) % kRounds) / kRounds));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::uint32_t now = checkWhole(dir.path());
        EXPECT_GE(now, acknowledged);  // a commit that returned stays
        last = now;
    }
    EXPECT_GT(last, 1U);
    // The next writer removes what the killed ones left half written.
    ASSERT_TRUE(store.commit(generation(last + 1)));
    EXPECT_EQ(checkWhole(dir.path()), last + 1);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
}

}  // namespace
}  // namespace velkaro
