/*
 * Checks the arithmetic and lookups behind the resource figures: totals derived from a sample's
 * parts, narrowing to 32 bits, running averages, uptime split into units, and the mapping from
 * texts to counters and kinds. Samples are plain values that a test fills by hand; SampleTotals
 * sums them, and its advance call between two samples raises the count that averages divide by.
 */
#include <gtest/gtest.h>

#include "base/ResourceModel.h"

namespace velkaro {
namespace {

TEST(ResourceSample, TotalsAreSumsOfTheirParts) {
    ResourceSample s;
    s.diskReadRate = 3;
    s.diskWriteRate = 4;
    s.diskReadBusy = 90;
    s.diskWriteBusy = 80;
    s.netReceive = 5;
    s.netSend = 6;
    // The total adds the rates, 3 + 4 = 7, while the read and write kinds answer with the busy
    // figures, so a total is not the sum of the two kinds shown beside it.
    EXPECT_EQ(s.value(ResourceKind::DiskTotal), 7);
    EXPECT_EQ(s.value(ResourceKind::DiskRead), 90);
    EXPECT_EQ(s.value(ResourceKind::DiskWrite), 80);
    EXPECT_EQ(s.value(ResourceKind::NetworkTotal), 11);
}

TEST(ResourceSample, ConsumersSeeTheLow32BitsSigned) {
    ResourceSample s;
    // One bit above the low 32 is set; dropping it leaves 5. The second value has the low 32 bits
    // all set, which read as signed is -1.
    s.memUsed = 0x1'0000'0005LL;
    EXPECT_EQ(s.value32(ResourceKind::MemUsed), 5);
    s.memUsed = 0xFFFF'FFFFLL;
    EXPECT_EQ(s.value32(ResourceKind::MemUsed), -1);
}

TEST(SampleTotals, AveragesTruncateAndTotalsUseTheirOwnSums) {
    SampleTotals t;
    t.reset();
    ResourceSample s;
    s.cpuLoad = 10;
    t.add(s);
    EXPECT_EQ(t.average(ResourceKind::CpuLoad), 10);  // first sample: average = current
    // advance comes between samples and not after the last one, so three samples take two calls:
    // 10 + 11 + 13 = 34, divided by 3 and truncated, is 11.
    t.advance();
    s.cpuLoad = 11;
    t.add(s);
    t.advance();
    s.cpuLoad = 13;
    t.add(s);
    EXPECT_EQ(t.average(ResourceKind::CpuLoad), 11);  // 34 / 3

    SampleTotals d;
    ResourceSample a;
    a.diskReadRate = 1;
    a.diskWriteRate = 1;
    d.add(a);
    d.advance();
    ResourceSample b;
    b.diskReadRate = 0;
    b.diskWriteRate = 1;
    d.add(b);
    // (1 + 2) / 2 = 1 for the total; the parts' averages would give 0 + 1 = 1 too, so
    // check a case where they differ: sums 1 and 1 over 2 -> total 1, parts 0 + 0.
    EXPECT_EQ(d.average(ResourceKind::DiskTotal), 1);
    SampleTotals e;
    ResourceSample c;
    c.netReceive = 1;
    c.netSend = 0;
    e.add(c);
    e.advance();
    c.netReceive = 0;
    c.netSend = 1;
    e.add(c);
    EXPECT_EQ(e.average(ResourceKind::NetworkRx) + e.average(ResourceKind::NetworkTx), 0);
    EXPECT_EQ(e.average(ResourceKind::NetworkTotal), 1);
}

TEST(UptimeParts, SplitsSecondsIntoUnits) {
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a swapped divisor shows up.
    EXPECT_EQ(UptimeParts::fromSeconds(90061), (UptimeParts{1, 1, 1, 1}));
    EXPECT_EQ(UptimeParts::fromSeconds(0), (UptimeParts{0, 0, 0, 0}));
    EXPECT_EQ(UptimeParts::fromSeconds(90061).totalSeconds(), 90061);
}

TEST(Top10Metric, ItemTextsSelectTheirCounters) {
    struct Case {
        const char* text;
        const char* index;
        bool scaled;
    };
    // A text that matches no known item falls back to the counter of "Memory Peak (kB)", as the
    // last row shows.
    const Case cases[] = {
        {"CPU (%)", "6", false},
        {"IO Read (kB/sec)", "1420", true},
        {"IO Write (kB/sec)", "1422", true},
        {"IO Total (kB/sec)", "1424", true},
        {"Page Faults/sec", "28", false},
        {"Pagefile (kB)", "184", true},
        {"Threads", "680", false},
        {"Memory (kB)", "180", true},
        {"Memory Peak (kB)", "178", true},
        {"anything else", "178", true},
    };
    for (const Case& c : cases) {
        const Top10Metric m = Top10Metric::fromItemText(c.text);
        EXPECT_EQ(m.counterIndex, c.index) << c.text;
        EXPECT_EQ(m.dividedBy1024(), c.scaled) << c.text;
    }
}

TEST(ResourceNames, GroupsAndNamesFollowTheFixedOrder) {
    EXPECT_EQ(groupOf(ResourceKind::CpuThread), ResourceGroup::Cpu);
    EXPECT_EQ(groupOf(ResourceKind::MemPagefile), ResourceGroup::Memory);
    EXPECT_EQ(groupOf(ResourceKind::DiskTotal), ResourceGroup::Disk);
    EXPECT_EQ(groupOf(ResourceKind::NetworkRx), ResourceGroup::Network);
    EXPECT_EQ(namesOf(ResourceKind::NetworkRx).tag, "#NETRECEIVE#");
    EXPECT_EQ(resourceByFormField("NETTOTAL"), ResourceKind::NetworkTotal);
    EXPECT_FALSE(resourceByFormField("NOPE").has_value());
}

}  // namespace
}  // namespace velkaro
