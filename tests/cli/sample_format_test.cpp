// The command line's text output: a name that a process or host chose stays on its line
// and sends nothing to the terminal.
#include <gtest/gtest.h>

#include <string>

#include "cli/SampleFormat.h"

namespace velkaro::cli {
namespace {

TEST(SampleFormat, NamesFromHostsAndProcessesStayOnTheirLines) {
    const std::vector<std::pair<std::string, std::int64_t>> rows = {
        {"evil\n    999999  init", 12},
        {"paint\x1B]0;owned\x07", 7},
        {"caf\xC3\xA9 \xE2\x80\x94 ok", 5},
        {"bad\xFF", 1},
    };
    EXPECT_EQ(top10Text("CPU (%)", rows),
              "Top 10 by CPU (%)\n"
              "          12  evil?    999999  init\n"
              "           7  paint?]0;owned?\n"
              "           5  caf\xC3\xA9 \xE2\x80\x94 ok\n"
              "           1  bad?\n");

    const std::string line = sampleLine("x\r\n2026 01 01 : 00 00 00 : C : fake", "10.0.0.7", {});
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(line.rfind("x??2026 01 01 : 00 00 00 : C : fake (10.0.0.7)  cpu ", 0), 0U) << line;
}

}  // namespace
}  // namespace velkaro::cli
