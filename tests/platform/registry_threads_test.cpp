/*
 * Six writers commit through two stores that share one directory, while a reader keeps reading
 * through both until the last writer is joined. The final read goes through one store only, so
 * what was committed through the other must be visible there too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/RegistryStore.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

const KeyName kKey{RegistryRoot::CurrentUser, "Software\\Quorvane\\Velkaro\\Threads"};

// Writers on two store objects (as two processes would be) and readers at the same time:
// every value written is there at the end.
TEST(RegistryThreads, ConcurrentCommitsLoseNothing) {
    test::TempDir dir;
    RegistryStore a(dir.path());
    RegistryStore b(dir.path());
    constexpr int kWriters = 6;
    constexpr int kEach = 25;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            // Even writers use a and odd ones b, so three threads meet inside each object while
            // both objects work on the same directory.
            RegistryStore& store = w % 2 == 0 ? a : b;
            for (int i = 0; i < kEach; ++i) {
                RegistryValue v;
                v.kind = RegistryValue::Kind::Dword;
                v.dword = static_cast<std::uint32_t>(w * 1000 + i);
                // True for i = 0, 5, 10, 15 and 20, so plain commits of other threads can fall
                // inside an open batch.
                bool batched = i % 5 == 0;
                if (batched) {
                    store.beginBatch();
                }
                EXPECT_TRUE(store.commit(
                    {RegistryChange{RegistryChange::Op::SetValue, kKey,
                                    "W" + std::to_string(w) + "-" + std::to_string(i), v}}));
                if (batched) {
                    EXPECT_TRUE(store.endBatch());
                }
            }
        });
    }
    std::thread reader([&] {
        while (!done.load()) {
            KeyView view = a.readKey(kKey);
            for (const auto& [name, value] : view.values) {
                EXPECT_EQ(value.kind, RegistryValue::Kind::Dword) << name;
            }
            EXPECT_TRUE(b.badLines().empty());
        }
    });
    for (auto& t : threads) {
        t.join();
    }
    done.store(true);
    reader.join();

    KeyView view = b.readKey(kKey);
    ASSERT_EQ(view.values.size(), static_cast<std::size_t>(kWriters * kEach));
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kEach; ++i) {
            // Names are written with "W" and looked up with "w", so value names must match without
            // regard to case. Writer 3's item 7 holds 3 * 1000 + 7 = 3007, a number no other item
            // has.
            EXPECT_EQ(view.values.at("w" + std::to_string(w) + "-" + std::to_string(i)).dword,
                      static_cast<std::uint32_t>(w * 1000 + i));
        }
    }
}

}  // namespace
}  // namespace velkaro
