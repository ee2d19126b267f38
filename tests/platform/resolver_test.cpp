/*
 * Checks the system resolver on loopback and reserved names, the fake one on its own table, and
 * the dotted address test on near misses.
 */
#include <gtest/gtest.h>

#include "support/FakeResolver.h"

namespace velkaro::net {
namespace {

TEST(SystemResolver, ResolvesLocalNamesAndAddresses) {
    SystemResolver r;
    EXPECT_EQ(r.resolve("127.0.0.1"), "127.0.0.1");
    // The loopback name is answered without the name service, in any case.
    for (const char* local : {"localhost", "LocalHost", "localhost."}) {
        EXPECT_EQ(r.resolve(local), "127.0.0.1") << local;
    }
    // A first label of localhost is not enough for the loopback answer; the whole name counts.
    EXPECT_FALSE(r.resolve("localhost.invalid"));
    EXPECT_FALSE(r.resolve(""));
    EXPECT_FALSE(r.resolve("no-such-host.invalid"));
    EXPECT_FALSE(r.reverse("not an address"));
    // 127.0.0.1 has a name in /etc/hosts on every Debian machine.
    EXPECT_TRUE(r.reverse("127.0.0.1"));
}

TEST(FakeResolver, MapsNamesWithoutDns) {
    FakeResolver r;
    r.add("alpha", "10.0.0.1");
    r.add("alpha-alias", "10.0.0.1");
    EXPECT_EQ(r.resolve("ALPHA"), "10.0.0.1");
    EXPECT_EQ(r.resolve("10.9.8.7"), "10.9.8.7");
    EXPECT_FALSE(r.resolve("beta"));
    // Two names share this address, and the reverse lookup gives alpha, not the alias.
    EXPECT_EQ(r.reverse("10.0.0.1"), "alpha");
    EXPECT_FALSE(r.reverse("10.0.0.2"));
    // Three resolves and two reverses: the literal address and the failed lookups count as well.
    EXPECT_EQ(r.lookups(), 5);
}

TEST(DottedIpv4, OnlyFourParts) {
    EXPECT_TRUE(isDottedIpv4("192.168.1.254"));
    for (const char* bad : {"", "1.2.3", "1.2.3.256", "host", "1.2.3.4.5", " 1.2.3.4"}) {
        EXPECT_FALSE(isDottedIpv4(bad)) << bad;
    }
}

}  // namespace
}  // namespace velkaro::net
