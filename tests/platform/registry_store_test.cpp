/*
 * Drives RegistryStore against a real settings.reg in a temporary folder and checks what reaches
 * the disk as well as what the store answers. Values go in through commit, alone or between
 * beginBatch and endBatch, and come back through dwordIn, through a second store on the same
 * folder, or by parsing the file directly. A second store plays another process, since the two
 * share nothing but the folder. The counters for parses and replaces and the file's inode show how
 * much work a call did. Further tests put a damaged file, FIFO, link, foreign folder or read-only
 * folder in the way and expect a false result with an error text, not an exception.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "platform/registry/RegistryStore.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::readFile;
using test::TempDir;
using test::writeFile;

const KeyName kKey{RegistryRoot::CurrentUser, "Software\\Quorvane\\Velkaro\\Settings"};

// Only builds the change; nothing is stored until the caller passes it to commit, so several can
// go into one commit.
RegistryChange setDword(const KeyName& key, std::string name, std::uint32_t value) {
    RegistryValue v;
    v.kind = RegistryValue::Kind::Dword;
    v.dword = value;
    return RegistryChange{RegistryChange::Op::SetValue, key, std::move(name), v};
}

// Gives nullopt when the value is absent, which also covers an absent key or a file the store
// refuses to read, so a test can tell "not there" from a stored 0. The kind is not looked at, so
// use it for Dword values only.
std::optional<std::uint32_t> dwordIn(RegistryStore& store, const KeyName& key,
                                     const std::string& name) {
    KeyView view = store.readKey(key);
    auto it = view.values.find(name);
    if (it == view.values.end()) {
        return std::nullopt;
    }
    return it->second.dword;
}

// A file renamed over another brings its own inode, while a write in place keeps the old one, so
// comparing two results shows whether the file was replaced. A failed stat gives 0.
std::uint64_t inodeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class RegistryStoreTest : public ::testing::Test {
protected:
    // The order of these three members matters: each path is built from the member above it, and
    // members are initialized in the order of declaration.
    TempDir dir;
    // Not created here. The first commit has to make it, and a test that needs something inside it
    // earlier calls create_directories itself.
    fs::path folder = dir / "velkaro";
    fs::path file = folder / "settings.reg";
};

TEST_F(RegistryStoreTest, FirstCommitCreatesFolderAndReadableFile) {
    RegistryStore store(folder);
    // With no folder and no file yet, a key simply reads as absent.
    EXPECT_FALSE(store.keyExists(kKey));
    ASSERT_TRUE(store.commit({RegistryChange{RegistryChange::Op::CreateKey, kKey, {}, {}}}));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(store.keyExists(kKey));
    // Creating a key creates its parents too, and names match without regard to case:
    // "SOFTWARE\quorvane" finds Software\Quorvane.
    EXPECT_TRUE(store.keyExists(KeyName{RegistryRoot::CurrentUser, "SOFTWARE\\quorvane"}));
    // The root is part of a key's identity, so the same path under LocalMachine is a different
    // key.
    EXPECT_FALSE(store.keyExists(KeyName{RegistryRoot::LocalMachine, kKey.path}));
    // Exactly 0600: the owner may read and write, group and others have no access.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Parsing the file here, apart from the store, shows that the key is on disk and not just in
    // the store's memory.
    ParsedSettings parsed = parseSettingsText(readFile(file));
    EXPECT_TRUE(parsed.badLines.empty());
    EXPECT_TRUE(parsed.keys.contains(kKey));
}

// Two store objects stand for two processes: each commit starts from the file as it is.
TEST_F(RegistryStoreTest, TwoStoresOnOneFileLoseNothing) {
    RegistryStore a(folder);
    RegistryStore b(folder);
    ASSERT_TRUE(a.commit({setDword(kKey, "One", 1)}));
    EXPECT_EQ(dwordIn(b, kKey, "One"), 1U);  // b parsed the file after a wrote it
    ASSERT_TRUE(a.commit({setDword(kKey, "Two", 2)}));
    ASSERT_TRUE(b.commit({setDword(kKey, "Three", 3)}));  // b's cache is older than the file
    // Both directions count: b must have kept "Two", which it had never read, and a must notice
    // "Three", which was written after its own last commit.
    for (RegistryStore* s : {&a, &b}) {
        EXPECT_EQ(dwordIn(*s, kKey, "One"), 1U);
        EXPECT_EQ(dwordIn(*s, kKey, "Two"), 2U);
        EXPECT_EQ(dwordIn(*s, kKey, "Three"), 3U);
    }
}

TEST_F(RegistryStoreTest, ReadsFollowTheFileWhenItChanges) {
    RegistryStore store(folder);
    ASSERT_TRUE(store.commit({setDword(kKey, "V", 1)}));
    // This read makes sure the store has the old content in memory before the file changes behind
    // its back.
    EXPECT_EQ(dwordIn(store, kKey, "V"), 1U);
    // An edit by hand, of the same size.
    std::string text = readFile(file);
    // "dword:" and eight digits make 14 characters, and the replacement has 14 as well, so the
    // file size gives no hint of the edit.
    text.replace(text.find("dword:00000001"), 14, "dword:00000007");
    writeFile(folder / "edited", text);
    fs::rename(folder / "edited", file);
    EXPECT_EQ(dwordIn(store, kKey, "V"), 7U);
    // With the file gone the store must drop what it remembers and not go on serving the last
    // content.
    fs::remove(file);
    EXPECT_FALSE(store.keyExists(kKey));
}

// Right after another process wrote the file its time stamp cannot tell a later edit in
// place from no edit at all; the bytes can. Reads then compare them and parse only what is
// new, however many keys are read.
TEST_F(RegistryStoreTest, AFreshlyChangedFileIsParsedOnceAndAnEditInPlaceIsStillSeen) {
    RegistryStore store(folder);
    RegistryStore other(folder);
    ASSERT_TRUE(store.commit({setDword(kKey, "V", 1)}));
    ASSERT_TRUE(other.commit({setDword(kKey, "W", 2)}));

    // The count is taken before contentVersion, because that call is what notices the other
    // store's commit and parses the file. The next line therefore expects exactly one parse more.
    const std::uint64_t parses = store.fileParseCount();
    const std::uint64_t version = store.contentVersion();
    EXPECT_EQ(store.fileParseCount(), parses + 1);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(dwordIn(store, kKey, "W"), 2U);
    }
    EXPECT_EQ(store.fileParseCount(), parses + 1);
    EXPECT_EQ(store.contentVersion(), version);

    // The same bytes written again (a new file, a new time stamp): nothing to parse.
    const std::string text = readFile(file);
    // Moving a copy into place gives the file a new inode but identical bytes, so neither the
    // parse count nor the content version may move.
    writeFile(folder / "same", text);
    fs::rename(folder / "same", file);
    EXPECT_EQ(dwordIn(store, kKey, "V"), 1U);
    EXPECT_EQ(store.fileParseCount(), parses + 1);
    EXPECT_EQ(store.contentVersion(), version);

    // An edit in place of the same size, its time stamp put back as it was: only the
    // bytes differ, and the next read sees them.
    struct stat before {};
    // The times must be read before writeFile changes them, so that utimensat can put the same
    // ones back afterwards.
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string edited = text;
    // V is stored as dword:00000001, so this text can only match W.
    edited.replace(edited.find("dword:00000002"), 14, "dword:00000003");
    writeFile(file, edited);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(dwordIn(store, kKey, "W"), 3U);
    // Two parses since the count was taken: one for the other store's commit and one for this
    // edit.
    EXPECT_EQ(store.fileParseCount(), parses + 2);
    EXPECT_NE(store.contentVersion(), version);
}

// A batch reads the file as it found it first; its commit still starts from the file as it
// is then, so another process's value written meanwhile survives.
TEST_F(RegistryStoreTest, ABatchLooksAtTheFileOnceAndLosesNothingWrittenMeanwhile) {
    RegistryStore store(folder);
    RegistryStore other(folder);
    ASSERT_TRUE(store.commit({setDword(kKey, "Mine", 1)}));
    store.beginBatch();
    // The first read in the batch fixes the content that later reads in it see. That is why
    // "Theirs", committed next, stays invisible until the batch ends.
    EXPECT_EQ(dwordIn(store, kKey, "Mine"), 1U);
    // An open batch does not keep another store from committing.
    ASSERT_TRUE(other.commit({setDword(kKey, "Theirs", 2)}));
    EXPECT_EQ(dwordIn(store, kKey, "Theirs"), std::nullopt);
    ASSERT_TRUE(store.commit({setDword(kKey, "Mine", 5)}));
    EXPECT_EQ(dwordIn(store, kKey, "Mine"), 5U);
    // Ending the batch applies its changes to the file as it is now, not to the content first
    // read. Writing that older content back would lose "Theirs".
    ASSERT_TRUE(store.endBatch());
    EXPECT_EQ(dwordIn(store, kKey, "Theirs"), 2U);  // after the batch: the file as it is
    EXPECT_EQ(dwordIn(other, kKey, "Mine"), 5U);
    EXPECT_EQ(dwordIn(other, kKey, "Theirs"), 2U);
}

TEST_F(RegistryStoreTest, BatchIsOneFileReplaceAndSeesItsOwnWrites) {
    RegistryStore store(folder);
    RegistryStore other(folder);
    ASSERT_TRUE(store.commit({setDword(kKey, "Before", 1)}));
    // Inode and replace count are noted after the first commit, so that the file exists and the
    // commit's own replace is not counted.
    std::uint64_t inodeBefore = inodeOf(file);
    std::uint64_t replacesBefore = store.fileReplaceCount();

    store.beginBatch();
    store.beginBatch();  // nested batches join the outer one
    for (int i = 0; i < 500; ++i) {
        KeyName rule{RegistryRoot::CurrentUser, kKey.path + "\\Rules\\Rule" + std::to_string(i)};
        // Inside a batch a true result means the change was taken in; the file itself stays as it
        // was, as the checks below show.
        ASSERT_TRUE(store.commit({setDword(rule, "ExceedValue", static_cast<std::uint32_t>(i))}));
    }
    // This ends the inner batch only. It returns true but writes nothing, because the outer one is
    // still open.
    EXPECT_TRUE(store.endBatch());
    KeyName last{RegistryRoot::CurrentUser, kKey.path + "\\Rules\\Rule499"};
    EXPECT_EQ(dwordIn(store, last, "ExceedValue"), 499U);  // this thread sees its batch
    EXPECT_FALSE(other.keyExists(last));                   // nobody else does yet
    EXPECT_EQ(store.fileReplaceCount(), replacesBefore);
    EXPECT_EQ(inodeOf(file), inodeBefore);

    // The outermost end writes all 500 rules with a single replace, so the count rises by 1 and
    // not by 500.
    EXPECT_TRUE(store.endBatch());
    EXPECT_EQ(store.fileReplaceCount(), replacesBefore + 1);
    EXPECT_NE(inodeOf(file), inodeBefore);
    EXPECT_EQ(dwordIn(other, last, "ExceedValue"), 499U);
    // Asked for with a small "rules" although written as "Rules": listing subkeys ignores case
    // too.
    EXPECT_EQ(other.subkeys(KeyName{RegistryRoot::CurrentUser, kKey.path + "\\rules"}).size(),
              500U);
}

TEST_F(RegistryStoreTest, CommitThatChangesNothingLeavesTheFileAlone) {
    RegistryStore store(folder);
    ASSERT_TRUE(store.commit({setDword(kKey, "V", 1)}));
    std::uint64_t replaces = store.fileReplaceCount();
    // Setting a value to what it already holds and committing an empty list both succeed without a
    // replace. The later change from 1 to 2 shows that the counter does move when there is
    // something to write.
    EXPECT_TRUE(store.commit({setDword(kKey, "V", 1)}));
    EXPECT_TRUE(store.commit({}));
    EXPECT_EQ(store.fileReplaceCount(), replaces);
    EXPECT_TRUE(store.commit({setDword(kKey, "V", 2)}));
    EXPECT_EQ(store.fileReplaceCount(), replaces + 1);
}

TEST_F(RegistryStoreTest, CorruptFileIsKeptAsBackupAndTheReadableRestIsUsed) {
    // The s suffix after the last piece makes the whole literal a std::string with its length.
    // Without it the text would end at the first NUL byte and the lines after it would be missing.
    const std::string corrupt =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Velkaro\\Settings]\n"
        "\"Good\"=dword:00000005\n"
        "\"Torn\"=dword:0000\x00\x00\x00garbage\n"
        "\"Text\"=\"kept\"\n"s;
    fs::create_directories(folder);
    writeFile(file, corrupt);
    RegistryStore store(folder);
    // Only the "Torn" line is unreadable; the values before and after it are still used.
    EXPECT_EQ(store.badLines().size(), 1U);
    EXPECT_EQ(dwordIn(store, kKey, "Good"), 5U);
    EXPECT_EQ(store.readKey(kKey).values.at("Text").text, "kept");

    // The commit rewrites the file without the torn line, so the original must first be kept, byte
    // for byte, under a settings.reg.bad- name.
    ASSERT_TRUE(store.commit({setDword(kKey, "New", 9)}));
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("settings.reg.bad-")) {
            backups.push_back(entry.path());
        }
    }
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(readFile(backups[0]), corrupt);
    ParsedSettings now = parseSettingsText(readFile(file));
    EXPECT_TRUE(now.badLines.empty());
    EXPECT_EQ(now.keys.at(kKey).at("Good").dword, 5U);
    EXPECT_EQ(now.keys.at(kKey).at("New").dword, 9U);
    EXPECT_EQ(now.keys.at(kKey).at("Text").text, "kept");

    // The repaired file needs no second backup.
    ASSERT_TRUE(store.commit({setDword(kKey, "New", 10)}));
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().starts_with("settings.reg.bad-") ? 1 : 0;
    }
    EXPECT_EQ(count, 1);
}

TEST_F(RegistryStoreTest, WriteFailuresAreReportedNotThrown) {
    // A folder that cannot exist: its parent is a file.
    writeFile(dir / "plain-file", "x");
    RegistryStore underFile(dir / "plain-file" / "velkaro");
    EXPECT_FALSE(underFile.commit({setDword(kKey, "V", 1)}));
    EXPECT_NE(underFile.lastError().find("plain-file"), std::string::npos);
    EXPECT_FALSE(underFile.keyExists(kKey));

    // A settings "file" that cannot be read is never replaced.
    fs::create_directories(file);
    // A directory stands where the file should be. The commit must fail and leave it there,
    // because replacing something unreadable could destroy settings.
    RegistryStore unreadable(folder);
    EXPECT_FALSE(unreadable.commit({setDword(kKey, "V", 1)}));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(RegistryStoreTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    RegistryStore store(folder);
    // Opening a FIFO for reading normally waits for a writer, so the call runs on its own thread
    // and the test waits ten seconds at most. The future of std::async waits for its thread when
    // destroyed, so a stuck open has to be released before the test can fail.
    auto reading = std::async(std::launch::async, [&store] { return store.problem(); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked open go on, so that the test can end.
        const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ::close(writer);
        FAIL() << "reading the settings waits on the FIFO";
    }
    EXPECT_EQ(reading.get(), "cannot open " + file.string() + ": not a regular file");
    EXPECT_FALSE(store.keyExists(kKey));
    EXPECT_FALSE(store.commit({setDword(kKey, "V", 1)}));
    EXPECT_NE(store.lastError().find("not a regular file"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(RegistryStoreTest, SymbolicLinksInPlaceOfTheFileOrItsLockAreNotFollowed) {
    fs::create_directories(folder);
    const fs::path target = dir / "elsewhere";
    // The link's target does not exist, so following it while creating the lock would make a new
    // file outside the folder.
    fs::create_symlink(target, folder / "settings.reg.lock");
    RegistryStore store(folder);
    EXPECT_FALSE(store.commit({setDword(kKey, "V", 1)}));
    EXPECT_NE(store.lastError().find("settings.reg.lock: it is a symbolic link"), std::string::npos)
        << store.lastError();
    // symlink_status looks at the path itself without following links, so anything at all made
    // there is noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the lock was made at the target";
    EXPECT_FALSE(fs::exists(file));

    // With the lock's link gone, the second half depends on the link at settings.reg alone. That
    // one leads to a good file holding V = 7, so nullopt means the link was refused, not that
    // nothing was found.
    fs::remove(folder / "settings.reg.lock");
    RegistryStore other(dir / "other");
    ASSERT_TRUE(other.commit({setDword(kKey, "V", 7)}));
    fs::create_symlink(other.filePath(), file);
    RegistryStore linked(folder);
    EXPECT_EQ(dwordIn(linked, kKey, "V"), std::nullopt);
    EXPECT_NE(linked.problem().find("settings.reg: it is a symbolic link"), std::string::npos);
}

TEST_F(RegistryStoreTest, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving the folder to another user (chown to nobody) needs root";
    }
    RegistryStore writer(folder);
    ASSERT_TRUE(writer.commit({setDword(kKey, "V", 1)}));
    // The writer's own lock file is removed so that the check further down can tell whether the
    // refused commit made a new one.
    fs::remove(file.string() + ".lock");
    // Only the folder changes hands while the file keeps its owner, so the refusal comes from the
    // folder.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);  // nobody

    RegistryStore store(folder);
    EXPECT_EQ(dwordIn(store, kKey, "V"), std::nullopt);
    EXPECT_NE(store.problem().find("refusing the settings folder " + folder.string() +
                                   ": it belongs to nobody (uid 65534)"),
              std::string::npos)
        << store.problem();
    EXPECT_FALSE(store.commit({setDword(kKey, "V", 2)}));
    EXPECT_NE(store.lastError().find("belongs to nobody"), std::string::npos);
    EXPECT_FALSE(fs::exists(file.string() + ".lock")) << "a lock file went into the folder";
    EXPECT_NE(readFile(file).find("dword:00000001"), std::string::npos);
}

TEST_F(RegistryStoreTest, ReadOnlyFolderFailsTheCommit) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    RegistryStore store(folder);
    ASSERT_TRUE(store.commit({setDword(kKey, "V", 1)}));
    // Without write permission on the folder no file can be created or renamed in it, though the
    // existing one can still be opened.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(store.commit({setDword(kKey, "V", 2)}));
    // Write permission comes back before the last read, so that the folder's contents can be
    // deleted again.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(dwordIn(store, kKey, "V"), 1U);
}

TEST_F(RegistryStoreTest, ReadOnlyStoreReadsButNeverTouchesTheFile) {
    RegistryStore writer(folder);
    ASSERT_TRUE(writer.commit({setDword(kKey, "V", 1)}));
    std::string before = readFile(file);
    RegistryStore reader(folder);
    reader.setReadOnly(true);
    EXPECT_EQ(dwordIn(reader, kKey, "V"), 1U);
    // The result is not checked here; what counts is that the file's bytes and the replace count
    // stay the same.
    reader.commit({setDword(kKey, "V", 2), setDword(kKey, "W", 3)});
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(reader.fileReplaceCount(), 0U);
}

TEST_F(RegistryStoreTest, TemporaryFilesOfAKilledWriterAreRemoved) {
    fs::create_directories(folder);
    // A leftover with the store's own temporary name goes at the next commit. The neighbour has
    // ".tmp-" in its name too but does not start with settings.reg, so it must stay.
    writeFile(folder / "settings.reg.tmp-99999-0", "REGEDIT4\n[half");
    writeFile(folder / "unrelated.tmp-1", "mine");
    RegistryStore store(folder);
    ASSERT_TRUE(store.commit({setDword(kKey, "V", 1)}));
    EXPECT_FALSE(fs::exists(folder / "settings.reg.tmp-99999-0"));
    EXPECT_TRUE(fs::exists(folder / "unrelated.tmp-1"));
}

// Sets an environment variable for the length of a scope, or removes it when value is null, and
// puts the earlier state back at the end. The environment belongs to the whole process, so without
// this one case would leak into the next.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, because the pointer from getenv may no longer be valid once
            // setenv changes the variable.
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // An empty old_ means the variable did not exist before, so it is removed again and not set to
    // an empty text.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(RegistryStoreFolder, EnvironmentChoosesTheFolder) {
    {
        // Each block ends before the next begins, so its variables are restored in between. Here
        // both are set: VELKARO_CONFIG_DIR wins and is used as it stands, and an explicit folder
        // beats them both.
        ScopedEnv config("VELKARO_CONFIG_DIR", "/tmp/velkaro-config");
        ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/xdg");
        EXPECT_EQ(RegistryStore::defaultFolder(), fs::path("/tmp/velkaro-config"));
        EXPECT_EQ(RegistryStore::chooseFolder("/explicit"), fs::path("/explicit"));
    }
    {
        ScopedEnv config("VELKARO_CONFIG_DIR", nullptr);
        ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/xdg");
        // The XDG folder is shared by many programs, so "velkaro" is appended to it, unlike the
        // program's own variable above.
        EXPECT_EQ(RegistryStore::defaultFolder(), fs::path("/tmp/xdg/velkaro"));
        EXPECT_EQ(RegistryStore::chooseFolder(""), fs::path("/tmp/xdg/velkaro"));
    }
    {
        ScopedEnv config("VELKARO_CONFIG_DIR", "");
        // A relative XDG_CONFIG_HOME does not count, so the choice falls through to .config under
        // HOME.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(RegistryStore::defaultFolder(), fs::path("/home/someone/.config/velkaro"));
    }
}

}  // namespace
}  // namespace velkaro
