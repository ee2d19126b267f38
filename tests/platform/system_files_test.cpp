/*
 * Checks how a Linux system's distribution name and installation time are derived from files below
 * a root directory. One test passes file names and texts straight to the naming function; the
 * others build a small tree in a temporary directory, give files chosen modification times and
 * pass the tree's path to the function under test. The steps within such a test build on each
 * other, since files put down earlier stay there for the later checks.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/perf/SystemFiles.h"
#include "support/TempDir.h"

namespace velkaro::perf::system_files {
namespace {

namespace fs = std::filesystem;

// A machine's tree with the given files; each other file is absent.
class SystemTree : public ::testing::Test {
protected:
    void put(const std::string& file, const std::string& text) {
        // The tree starts without an etc directory, and writing the file needs its parent.
        // Directories that exist already are no error here.
        fs::create_directories((dir.path() / file).parent_path());
        test::writeFile(dir.path() / file, text);
    }
    // Sets a file's modification time.
    void modified(const std::string& file, std::int64_t seconds) {
        // The first entry is the access time, the second the modification time. The path must
        // exist by now, and a failed ASSERT ends only this helper, not the test that called it.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / file).c_str(), times, 0), 0);
    }
    test::TempDir dir;
};

TEST(DistributionName, AsPcpsLinuxAgentFormsIt) {
    // Texts as the agent of PCP 6.0 gives them (kernel.uname.distro) for the same files.
    struct Case {
        const char* file;
        const char* text;
        std::optional<std::string> name;
    };
    // Only the first line counts, and its spaces are kept: the one after "Debian" plus two leading
    // ones make three. An empty first line still gives "Debian ", but an empty file gives no name.
    // DISTRIB_ID= is cut off only where it starts the first line, so swapping the two lines of
    // lsb-release changes the result.
    const Case cases[] = {
        {"etc/debian_version", "12.11\n", "Debian 12.11"},
        {"etc/debian_version", "  12.11  \nsecond line\n", "Debian   12.11  "},
        {"etc/debian_version", "\n12.11\n", "Debian "},
        {"etc/debian_version", "", std::nullopt},
        {"etc/fedora-release", "Fedora release 39 (Thirty Nine)\n",
         "Fedora release 39 (Thirty Nine)"},
        {"etc/SuSE-release", "SUSE Linux Enterprise Server 11 (x86_64)\nVERSION = 11\n",
         "SUSE Linux Enterprise Server 11 (x86_64)"},
        {"etc/lsb-release", "DISTRIB_ID=Ubuntu\nDISTRIB_RELEASE=22.04\n", "Ubuntu"},
        {"etc/lsb-release", "DISTRIB_RELEASE=22.04\nDISTRIB_ID=Ubuntu\n", "DISTRIB_RELEASE=22.04"},
        {"etc/lsb-release", "DISTRIB_ID=\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(distributionNameOf(c.file, c.text), c.name) << c.file << ": " << c.text;
    }
}

TEST_F(SystemTree, TheFirstReleaseFileThatExistsNamesTheDistribution) {
    EXPECT_EQ(distributionName(dir.path()), std::nullopt);
    put("etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    EXPECT_EQ(distributionName(dir.path()), std::nullopt) << "the agent does not read os-release";
    // From here each file added is looked for before those already present: redhat-release wins
    // over lsb-release, fedora-release over both, and debian_version over all three.
    put("etc/lsb-release", "DISTRIB_ID=Ubuntu\n");
    put("etc/redhat-release", "Red Hat Enterprise Linux release 9.3 (Plow)\n");
    EXPECT_EQ(distributionName(dir.path()), "Red Hat Enterprise Linux release 9.3 (Plow)");
    put("etc/fedora-release", "Fedora release 39\n");
    EXPECT_EQ(distributionName(dir.path()), "Fedora release 39");
    // An empty file found first ends the search: the agent then knows no name either.
    put("etc/debian_version", "");
    EXPECT_EQ(distributionName(dir.path()), std::nullopt);
    put("etc/debian_version", "bookworm/sid\n");
    EXPECT_EQ(distributionName(dir.path()), "Debian bookworm/sid");
}

TEST_F(SystemTree, InstallationTracesGiveTheOldestTheyKnow) {
    EXPECT_EQ(installTraceTime(dir.path()), std::nullopt) << "no trace, no date";
    put("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    modified("etc/machine-id", 1100000000);  // kept by a copied system, older than its birth
    EXPECT_EQ(installTraceTime(dir.path()), 1100000000U);
    // A directory can be a trace too. Its time is set after it is made, and 1014385532 is less
    // than 1100000000, so the answer moves to it.
    fs::create_directories(dir.path() / "var/log/installer");
    modified("var/log/installer", 1014385532);
    EXPECT_EQ(installTraceTime(dir.path()), 1014385532U);
}

TEST_F(SystemTree, TheRootsBirthComesFirstWhereTheFileSystemKeepsIt) {
    put("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
    modified("etc/machine-id", 1100000000);
    struct statx sx {};
    ASSERT_EQ(::statx(AT_FDCWD, dir.path().c_str(), 0, STATX_BTIME, &sx), 0);
    // statx reports in stx_mask which fields it really filled in, so the birth time counts only
    // with its bit set. Whether it is depends on the file system that holds the temporary
    // directory, hence the two branches below.
    const bool keepsBirth = (sx.stx_mask & STATX_BTIME) != 0 && sx.stx_btime.tv_sec > 0;
    const std::optional<std::uint32_t> installed = installTime(dir.path());
    if (keepsBirth) {
        // The trace is dated 1100000000, long before this directory was made, so a match shows
        // that the birth is preferred even to an older trace.
        EXPECT_EQ(installed, static_cast<std::uint32_t>(sx.stx_btime.tv_sec));
    } else {
        EXPECT_EQ(installed, 1100000000U) << "no birth time: the trace stands in";
    }
}

}  // namespace
}  // namespace velkaro::perf::system_files
