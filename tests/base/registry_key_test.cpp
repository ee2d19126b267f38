/*
 * Exercises RegistryKey on top of a RegistryStore that keeps its data in a temporary directory.
 * The tests either write through a key or plant raw text in settings.reg, then check both the
 * result code, 1 for success and 0 for failure, and the value handed back. Writes gather in the
 * open key and reach the file when the key is closed, committed or destroyed, so file replacements
 * are counted and further stores on the same directory show what is really on disk. The final test
 * puts a map in the place of a remote machine and shows that its keys can be read but not changed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/RegistryBatch.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using namespace std::string_literals;
constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
const std::string kPath = registry::productKey(registry::kAudio);

class RegistryKeyTest : public ::testing::Test {
protected:
    // Puts values straight into the file, the way another program could have left them.
    void storeRaw(const std::string& lines) {
        // The header and the bracketed key name are supplied here, so `lines` holds just values,
        // each ending in its own newline, and they belong to kPath under the current user.
        test::writeFile(dir.path() / "settings.reg",
                        "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + kPath + "]\n" + lines);
    }

    test::TempDir dir;
    // Built from dir's path, so it has to stay declared after dir; it is also destroyed before the
    // directory object.
    RegistryStore store{dir.path()};
};

TEST_F(RegistryKeyTest, OpenNeedsTheKeyCreateMakesItAndItsParents) {
    RegistryKey key(store);
    // A failed open leaves nothing behind, so the create that follows starts from a missing key.
    EXPECT_EQ(key.open(kUser, kPath), 0);
    EXPECT_FALSE(key.isOpen());
    EXPECT_EQ(key.create(kUser, kPath), 1);
    key.close();
    EXPECT_TRUE(store.keyExists(KeyName{kUser, kPath}));
    EXPECT_TRUE(store.keyExists(KeyName{kUser, std::string(registry::kProductRoot)}));
    // Key paths are matched without regard to case: this spelling differs from the one the key was
    // created with.
    EXPECT_EQ(key.open(kUser, "software\\QUORVANE\\velkaro\\settings\\audio"), 1);
    // The file holds one key header per line, so a line break inside a path would split the
    // header; create refuses it.
    EXPECT_EQ(key.create(kUser, "bad\npath"), 0);
}

TEST_F(RegistryKeyTest, WritesAreCommittedOnceWhenTheKeyCloses) {
    // A second store on the same directory sees what has been committed to the file, not what the
    // first store's open key still holds.
    RegistryStore otherProcess(dir.path());
    {
        RegistryKey key(store);
        key.create(kUser, kPath);
        EXPECT_EQ(key.writeDword("Prefix", 2), 1);
        EXPECT_EQ(key.writeString("Name", "text"), 1);
        std::uint32_t prefix = 0;
        EXPECT_EQ(key.readDword("prefix", prefix, 9), 1);  // the key sees its own writes
        EXPECT_EQ(prefix, 2U);
        EXPECT_FALSE(otherProcess.keyExists(KeyName{kUser, kPath}));
        EXPECT_EQ(store.fileReplaceCount(), 0U);
    }  // destruction closes
    // Creating the key and writing two values cost a single replacement, because they are
    // committed together.
    EXPECT_EQ(store.fileReplaceCount(), 1U);
    RegistryKey reader(otherProcess);
    ASSERT_EQ(reader.open(kUser, kPath), 1);
    std::string name;
    EXPECT_EQ(reader.readString("NAME", name, "default"), 1);
    EXPECT_EQ(name, "text");
}

TEST_F(RegistryKeyTest, IpWrittenIsIPRead) {
    RegistryKey key(store);
    key.create(kUser, kPath);
    key.writeDword("Ip", 3);
    key.close();
    // Calling create on a key that exists opens it with its values intact, which is why 3 is read
    // below and not the default 1.
    key.create(kUser, kPath);
    std::uint32_t ip = 0;
    EXPECT_EQ(key.readDword("IP", ip, 1), 1);
    EXPECT_EQ(ip, 3U);
}

TEST_F(RegistryKeyTest, DwordReadsTakeOnlyDataOfAtMostFourBytes) {
    struct Case {
        std::string stored;
        int result;
        std::uint32_t value;
    };
    // Bytes are taken lowest first and short data is filled up with zeros: 2a gives 42, and
    // 01,02,03,04 gives 0x04030201. Data that is empty, longer than four bytes or of text type
    // counts as missing, so the result is 0 and the default 77 is handed back.
    const std::vector<Case> cases = {
        {"\"V\"=dword:0000000a", 1, 10},
        {"\"V\"=hex:2a", 1, 42},
        {"\"V\"=hex:01,02,03,04", 1, 0x04030201},
        {"\"V\"=hex:01,02,03,04,05", 0, 77},
        {"\"V\"=hex(b):0a,00,00,00,00,00,00,00", 0, 77},  // eight bytes: too long
        {"\"V\"=hex:", 0, 77},
        {"\"V\"=\"10\"", 0, 77},  // a text is not a number
        {"\"Other\"=dword:00000001", 0, 77},
    };
    for (const Case& c : cases) {
        storeRaw(c.stored + "\n");
        // The same store serves every case while the file changes beneath it, so opening has to
        // pick up the new contents rather than those of the case before.
        RegistryKey key(store);
        ASSERT_EQ(key.open(kUser, kPath), 1) << c.stored;
        std::uint32_t out = 0;
        EXPECT_EQ(key.readDword("V", out, 77), c.result) << c.stored;
        EXPECT_EQ(out, c.value) << c.stored;
    }
}

TEST_F(RegistryKeyTest, StringReadsStopAtTheLimitAndAtTheFirstZero) {
    RegistryKey key(store);
    key.create(kUser, kPath);
    key.writeString("Fits", std::string(16299, 'x'));     // 16300 bytes with its zero
    key.writeString("TooLong", std::string(16300, 'x'));  // 16301 bytes
    // The s suffix keeps the zero and the text after it in the stored string; a plain literal
    // would end at "before" and the case would prove nothing.
    key.writeString("Zero", "before\0after"s);
    key.writeDword("Number", 5);
    key.close();

    key.open(kUser, kPath);
    std::string out;
    EXPECT_EQ(key.readString("Fits", out, "d"), 1);
    EXPECT_EQ(out.size(), 16299U);
    // `out` still holds the 16299 characters of the previous read, so this also shows that a
    // refused read overwrites it with the default.
    EXPECT_EQ(key.readString("TooLong", out, "d"), 0);
    EXPECT_EQ(out, "d");
    EXPECT_EQ(key.readString("Zero", out, "d"), 1);
    EXPECT_EQ(out, "before");
    EXPECT_EQ(key.readString("Number", out, "d"), 0);
    EXPECT_EQ(out, "d");
}

TEST_F(RegistryKeyTest, ClosedKeyReadsDefaultsAndRefusesWrites) {
    RegistryKey key(store);
    std::uint32_t n = 0;
    EXPECT_EQ(key.readDword("V", n, 4), 0);
    EXPECT_EQ(n, 4U);
    EXPECT_EQ(key.writeDword("V", 1), 0);
    EXPECT_EQ(key.deleteValue("V"), 0);
    // A refused write must not create the settings file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(store.filePath()));
}

TEST_F(RegistryKeyTest, DeleteValueRemovesItAtClose) {
    storeRaw("\"Prefix\"=dword:00000002\n\"Keep\"=dword:00000001\n");
    RegistryKey key(store);
    key.open(kUser, kPath);
    // Names are matched without regard to case, and deleting a name that is not there reports 0.
    EXPECT_EQ(key.deleteValue("PREFIX"), 1);
    EXPECT_EQ(key.deleteValue("Missing"), 0);
    key.close();
    KeyView view = store.readKey(KeyName{kUser, kPath});
    EXPECT_FALSE(view.values.contains("Prefix"));
    EXPECT_TRUE(view.values.contains("Keep"));
}

TEST_F(RegistryKeyTest, CommitReportsAFileThatCannotBeWritten) {
    test::writeFile(dir.path() / "file", "x");
    // "file" is a regular file, so no directory can be made beneath it and the commit fails
    // whatever rights the test runs with.
    RegistryStore broken(dir.path() / "file" / "sub");
    RegistryKey key(broken);
    ASSERT_EQ(key.create(kUser, kPath), 1);  // writing never fails for want of a key
    key.writeDword("V", 1);
    EXPECT_FALSE(key.commit());
    EXPECT_FALSE(broken.lastError().empty());
}

TEST_F(RegistryKeyTest, BatchMakesManyKeysOneFileReplace) {
    {
        // While the batch lives, closing a key on this store hands its changes to the batch
        // instead of replacing the file, so 500 closes still leave the count at 0.
        RegistryBatch batch(store);
        for (int i = 0; i < 500; ++i) {
            RegistryKey key(store);
            key.create(kUser, registry::ruleKey(i));
            key.writeString("Name", "rule " + std::to_string(i));
            key.close();
        }
        RegistryKey key(store);
        EXPECT_EQ(key.open(kUser, registry::ruleKey(499)), 1);  // pending in the batch
        EXPECT_EQ(store.fileReplaceCount(), 0U);
        // finish does the one replacement; the batch's destruction right after it must not add a
        // second, which the count below the scope checks.
        EXPECT_TRUE(batch.finish());
    }
    EXPECT_EQ(store.fileReplaceCount(), 1U);
    // A new store has no part in the batch, so the 500 subkeys it lists come from the file.
    RegistryStore fresh(dir.path());
    EXPECT_EQ(fresh.subkeys(KeyName{kUser, registry::productKey(registry::kRules)}).size(), 500U);
}

// A monitored host's registry as a performance source would offer it.
class MapRegistry : public RemoteRegistry {
public:
    // Looks up "machine|root number|path" by exact match. An unknown key returns false and leaves
    // `out` as it was.
    bool readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                 RegistryValues& out) override {
        auto it = keys.find(machine + "|" + std::to_string(static_cast<int>(root)) + "|" + path);
        if (it == keys.end()) {
            return false;
        }
        out = it->second;
        return true;
    }
    std::map<std::string, RegistryValues> keys;
};

TEST_F(RegistryKeyTest, RemoteKeysAreReadOnly) {
    MapRegistry remote;
    RegistryValue product;
    product.text = "Debian GNU/Linux 12 (bookworm)";
    // The 1 has to equal the numeric value of RegistryRoot::LocalMachine, because readKey builds
    // its lookup text from that number.
    remote.keys["host1|1|SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"]["ProductName"] = product;

    RegistryKey noRemote(store);
    // Without a RemoteRegistry passed to the constructor there is nothing to ask, so opening
    // fails.
    EXPECT_EQ(noRemote.openRemote(RegistryRoot::LocalMachine, "SOFTWARE", "host1"), 0);

    RegistryKey key(store, &remote);
    EXPECT_EQ(key.openRemote(RegistryRoot::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "unknown-host"),
              0);
    // The map holds the path without outer backslashes and matches exactly, so openRemote has to
    // strip them before it asks.
    ASSERT_EQ(key.openRemote(RegistryRoot::LocalMachine,
                             "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\", "host1"),
              1);
    std::string name;
    EXPECT_EQ(key.readString("productname", name, ""), 1);
    EXPECT_EQ(name, product.text);
    EXPECT_EQ(key.writeString("ProductName", "changed"), 0);
    EXPECT_EQ(key.deleteValue("ProductName"), 0);
    key.close();
    EXPECT_FALSE(std::filesystem::exists(store.filePath()));
}

}  // namespace
}  // namespace velkaro
