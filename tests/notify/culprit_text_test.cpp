/*
 * Checks the text made from a list of culprit processes, from the raw readings to a mail body. The
 * figures pass through a choice of metric, a cut to the five heaviest, aligned lines without
 * control characters and, last, the #TOPPROCS# tag. The cases are plain calls on values built in
 * place, so they share no state and need no order.
 */
#include <gtest/gtest.h>

#include "monitor/Culprits.h"
#include "notify/CulpritText.h"
#include "notify/Tags.h"

namespace velkaro {
namespace {

// The origin Listed is what makes culpritLines print the processes; tests of the other origins set
// them by hand.
Culprits listed(CulpritMetric metric, std::vector<ProcessFigure> processes) {
    Culprits c;
    c.origin = Culprits::Origin::Listed;
    c.metric = metric;
    c.processes = std::move(processes);
    return c;
}

TEST(CulpritTextTest, NamesAreShownWithoutControlCharacters) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // One question mark stands for one control character, not for one byte: \r\n gives two, while
    // U+0085, two bytes in UTF-8, gives one. Printable multi-byte characters pass unchanged, and
    // so does a lone lead byte such as \xc2.
    for (const Case& c : {Case{"plain", "plain"}, Case{"tab\there", "tab?here"},
                          Case{"line\r\nbreak", "line??break"}, Case{"del\x7f", "del?"},
                          Case{"c1\xc2\x85next", "c1?next"}, Case{"caf\xc3\xa9", "caf\xc3\xa9"},
                          Case{"\xc2", "\xc2"}}) {
        EXPECT_EQ(printableName(c.name), c.shown) << c.name;
    }
}

TEST(CulpritTextTest, OneProcessALineWithNamesAndValuesAligned) {
    // "café" is four characters wide though five bytes long.
    const Culprits c =
        listed(CulpritMetric::CpuPercent, {{"caf\xc3\xa9", 97}, {"postgres", 100}, {"x", 5}});
    // The name column is as wide as the longest name, postgres with 8, and a gap of two follows.
    // Values are right-aligned to the widest, 100, so café gets 4 spaces of padding, 2 of gap and
    // 1 before 97.
    EXPECT_EQ(culpritLines(c),
              "caf\xc3\xa9       97 %\n"
              "postgres  100 %\n"
              "x           5 %");
    // The separator goes between lines only, so a single process ends without one.
    EXPECT_EQ(culpritLines(listed(CulpritMetric::IoBytes, {{"dd", 2048}}), "\r\n"),
              "dd  2048 kB/s");
}

// Of these three cases only the refusal is put into words; a reading still to come and an empty
// list both give an empty string.
TEST(CulpritTextTest, WhatIsShownWithoutAList) {
    Culprits refused;
    refused.origin = Culprits::Origin::Refused;
    EXPECT_EQ(culpritLines(refused), "(no process data from this host)");
    Culprits pending;
    pending.origin = Culprits::Origin::Pending;
    EXPECT_EQ(culpritLines(pending), "");
    EXPECT_EQ(culpritLines(listed(CulpritMetric::WorkingSet, {})), "");
}

TEST(CulpritTextTest, TheHeaviestFiveAreChosenByValueEqualOnesInListedOrder) {
    const std::vector<ProcessFigure> all = {{"a", 1}, {"b", 9}, {"c", 5}, {"d", 5},
                                            {"e", 7}, {"f", 0}, {"g", 3}};
    // c and d tie at 5 and keep their listed order; a with 1 and f with 0 fall outside the five.
    EXPECT_EQ(heaviest(all),
              (std::vector<ProcessFigure>{{"b", 9}, {"e", 7}, {"c", 5}, {"d", 5}, {"g", 3}}));
    EXPECT_EQ(heaviest({{"only", 1}}).size(), 1u);
}

TEST(CulpritTextTest, EachFiredResourceHasItsMetric) {
    EXPECT_EQ(culpritMetricFor(ResourceGroup::Cpu), CulpritMetric::CpuPercent);
    EXPECT_EQ(culpritMetricFor(ResourceGroup::Memory), CulpritMetric::WorkingSet);
    EXPECT_EQ(culpritMetricFor(ResourceGroup::Disk), CulpritMetric::IoBytes);
    EXPECT_EQ(culpritMetricFor(ResourceGroup::Network), CulpritMetric::CpuPercent);

    ProcessReadings readings;
    readings.read = true;
    // Readings are kept per metric, indexed by its enum value, so Disk has to find the slot of
    // IoBytes.
    readings.heaviest[static_cast<std::size_t>(CulpritMetric::IoBytes)] = {{"dd", 4096}};
    EXPECT_EQ(culpritsFrom(readings, ResourceGroup::Disk).processes,
              (std::vector<ProcessFigure>{{"dd", 4096}}));
    // Readings left at their defaults count as pending, not as refused.
    EXPECT_EQ(culpritsFrom(ProcessReadings{}, ResourceGroup::Disk).origin,
              Culprits::Origin::Pending);
}

// Replaced after every other tag: a process named like a tag keeps its name.
TEST(CulpritTextTest, TopProcsIsReplacedLast) {
    RuleEntry notice;
    notice.firedName = "CPU Load (%)";
    notice.culprits = listed(CulpritMetric::CpuPercent, {{"#IP#", 90}, {"#RESNAME#", 8}});
    TagValues values;
    values.hostName = "db-01";
    values.address = "10.0.0.7";
    // The tag #RESNAME# in the text becomes CPU Load (%), yet the same word as a process name
    // survives in both copies of the list.
    EXPECT_EQ(substituteTags("#IP# #RESNAME#\r\n#TOPPROCS#\r\n#TOPPROCS#", notice, values),
              "10.0.0.7 CPU Load (%)\r\n"
              "#IP#       90 %\r\n"
              "#RESNAME#   8 %\r\n"
              "#IP#       90 %\r\n"
              "#RESNAME#   8 %");
}

}  // namespace
}  // namespace velkaro
