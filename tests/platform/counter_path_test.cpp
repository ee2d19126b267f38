/*
 * Checks that counter paths split into machine, object, instance and counter and join again to the
 * same text, and that malformed ones are refused. The table of PathCase rows drives one
 * parameterised test, which also compares the full parser with the shorter lookup of the machine
 * alone. The last test checks the table of counter names in both directions.
 */
#include <gtest/gtest.h>

#include "platform/perf/CounterNames.h"
#include "platform/perf/CounterPath.h"

namespace velkaro::perf {
namespace {

struct PathCase {
    const char* path;
    const char* machine;
    const char* object;
    // Tells an empty instance, as in Process(), from no instance at all; instance is an empty
    // string in both cases.
    bool hasInstance;
    const char* instance;
    const char* counter;
};

class CounterPathParse : public ::testing::TestWithParam<PathCase> {};

TEST_P(CounterPathParse, TakesThePathApart) {
    const PathCase& c = GetParam();
    const std::optional<CounterPath> p = parseCounterPath(c.path);
    ASSERT_TRUE(p) << c.path;
    EXPECT_EQ(p->machine, c.machine);
    EXPECT_EQ(p->object, c.object);
    EXPECT_EQ(p->hasInstance, c.hasInstance);
    EXPECT_EQ(p->instance, c.instance);
    EXPECT_EQ(p->counter, c.counter);
    // The round trip needs hasInstance, or the empty parentheses of Process() would be lost.
    EXPECT_EQ(p->text(), c.path);
    // The router picks the source by the machine alone.
    EXPECT_EQ(counterPathMachine(c.path), std::string_view(c.machine)) << c.path;
}

// Instances may hold parentheses and backslashes themselves. In Process(a\b) the backslash belongs
// to the instance, and in Process((sd-pam)) only the outer pair is taken off.
INSTANTIATE_TEST_SUITE_P(
    Forms, CounterPathParse,
    ::testing::Values(
        PathCase{R"(\\10.0.0.1\System\Processes)", "10.0.0.1", "System", false, "", "Processes"},
        PathCase{R"(\\10.0.0.1\Processor(_Total)\% Processor Time)", "10.0.0.1", "Processor", true,
                 "_Total", "% Processor Time"},
        PathCase{R"(\\h\Network Interface(lo (Loopback))\Bytes Sent/sec)", "h", "Network Interface",
                 true, "lo (Loopback)", "Bytes Sent/sec"},
        PathCase{R"(\\h\Process((sd-pam))\Thread Count)", "h", "Process", true, "(sd-pam)",
                 "Thread Count"},
        PathCase{R"(\\h\Process(a\b)\Working Set)", "h", "Process", true, "a\\b", "Working Set"},
        PathCase{R"(\\h\Process(bash#1)\IO Read Bytes/sec)", "h", "Process", true, "bash#1",
                 "IO Read Bytes/sec"},
        PathCase{R"(\\h\Process()\Working Set)", "h", "Process", true, "", "Working Set"},
        PathCase{R"(\Memory\Committed Bytes)", "", "Memory", false, "", "Committed Bytes"}));

// Each path lacks a part or is malformed: no counter after System, an empty object before (x), an
// instance never closed, or no leading backslash.
TEST(CounterPathParse, RefusesPathsWithoutObjectOrCounter) {
    for (const char* bad : {"", "\\\\", "\\\\h", "\\\\h\\", "\\\\h\\System", "\\\\h\\System\\",
                            "\\\\h\\(x)\\C", "\\\\h\\Process(x\\C", "System\\Processes"}) {
        EXPECT_FALSE(parseCounterPath(bad)) << bad;
    }
    for (const char* bad : {"", "\\\\h", "System\\Processes", "not a path"}) {
        EXPECT_FALSE(counterPathMachine(bad)) << bad;
    }
}

// A name or index listed twice would fail here, as a lookup could return only one of the two
// entries.
TEST(CounterNames, EveryIndexHasOneNameAndBack) {
    for (const CounterName& c : kCounterNames) {
        EXPECT_EQ(englishName(c.index), c.name);
        ASSERT_TRUE(indexOfEnglishName(c.name));
        EXPECT_EQ(*indexOfEnglishName(c.name), c.index) << c.name;
    }
    EXPECT_EQ(englishName(238), "Processor");
    EXPECT_EQ(englishName(702), "% Usage");
    EXPECT_FALSE(englishName(9999));
    // The lookup by name accepts an all lower-case spelling.
    EXPECT_EQ(indexOfEnglishName("network interface"), 510u);
}

}  // namespace
}  // namespace velkaro::perf
