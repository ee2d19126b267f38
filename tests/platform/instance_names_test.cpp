/*
 * Checks that processes sharing a command name get distinct instance names: the first keeps the
 * plain name and later ones take a numbered suffix.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/perf/InstanceNames.h"

namespace velkaro::perf::instance_names {
namespace {

TEST(ProcessNames, UniqueWhateverNamesProcessesChoose) {
    struct Case {
        std::vector<std::string> commands;  // in pid order
        std::vector<std::string> names;
    };
    // Numbers that real names already hold are passed over, even if those come later. With x and
    // x#2 present, the further x processes become x#1, x#3 and x#4. A repeated dup#1 gets a suffix
    // of its own, dup#1#1.
    const Case cases[] = {
        {{"bash", "sshd", "bash", "bash"}, {"bash", "sshd", "bash#1", "bash#2"}},
        // A process really called "dup#1" does not take the second "dup"'s place.
        {{"dup", "dup#1", "dup"}, {"dup", "dup#1", "dup#2"}},
        {{"dup", "dup", "dup#1"}, {"dup", "dup#2", "dup#1"}},
        {{"dup#1", "dup", "dup", "dup#1"}, {"dup#1", "dup", "dup#2", "dup#1#1"}},
        {{"x", "x#2", "x", "x", "x"}, {"x", "x#2", "x#1", "x#3", "x#4"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = processNames(c.commands);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    }
}

}  // namespace
}  // namespace velkaro::perf::instance_names
