// The Add Host dialog, opened from the Host List dialog, verifying real hosts: network
// namespaces with a pmcd of their own (tests/integration/pcp_hosts.sh), reached through
// the same sources and router as the main window, and this machine's resolver.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <fstream>

#include "base/AppSettings.h"
#include "base/WorkerSet.h"
#include "gui/GuiTestSupport.h"
#include "gui/SheetTestSupport.h"
#include "hosts/HostListStore.h"
#include "hosts/gui/CHostListDlg.h"
#include "hosts/gui/HostListBox.h"
#include "platform/net/Resolver.h"
#include "platform/perf/MachineSources.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/SystemClock.h"
#include "resources/ResourceIds.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "ui/ControlId.h"

// Fontconfig keeps a few allocations until the process ends; LeakSanitizer would report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace velkaro {
namespace {

const std::string kScript = VELKARO_SOURCE_DIR "/tests/integration/pcp_hosts.sh";

bool hosts(const std::string& args) {
    return std::system((kScript + " " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Host `k` of a net of test hosts of this test's own (10.77.200.0 to 10.77.239.0, drawn
// from the process id so that two build trees at once keep apart; no other test uses them).
class NetHost {
public:
    NetHost(int net, int k) : args_(std::to_string(net) + " " + std::to_string(k)) {
        address_ = "10.77." + std::to_string(net) + "." + std::to_string(k);
        link_ = "vk" + std::to_string(net) + "-" + std::to_string(k) + "-n";
        up_ = hosts("up-on " + args_);
    }
    ~NetHost() { hosts("down-on " + args_); }
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    [[nodiscard]] bool up() const { return up_; }
    [[nodiscard]] const std::string& address() const { return address_; }
    [[nodiscard]] const std::string& innerLink() const { return link_; }
    bool stop() { return hosts("stop-on " + args_); }

private:
    std::string args_;
    std::string address_;
    std::string link_;
    bool up_ = false;
};

// What this machine's kernel calls its processors: the namespaces share it.
std::string processorListOfThisMachine() {
    std::ifstream stat("/proc/stat");
    std::string line;
    std::string list;
    int count = 0;
    while (std::getline(stat, line)) {
        if (line.rfind("cpu", 0) == 0 && line.size() > 3 && line[3] != ' ') {
            list += line.substr(3, line.find(' ') - 3) + "\n";
            ++count;
        }
    }
    return count == 1 ? "All\n" : list + "All\n";
}

class AddHostPcpTest : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
        if (std::system("command -v ip >/dev/null && test -x /usr/lib/pcp/bin/pmcd") != 0) {
            GTEST_SKIP() << "ip (iproute2) or pcp is not installed";
        }
        test::guiApp();
        settings.load(store);
    }

    // Opens the Host List dialog, adds through the Add Host dialog what `fill` types, then
    // closes the Add Host dialog (with Cancel when it is still open) and the Host List
    // dialog with OK.
    void addThroughTheDialogs(const std::function<void(QWidget*)>& fill) {
        CHostListDlg list({settings,
                           store,
                           prompt,
                           {{resolver, sources.router, &sources.router}, store, prompt, workers}},
                          nullptr);
        list.show();
        ASSERT_TRUE(test::whileModal([&] { clickButton(&list, res::kHostListAdd); },
                                     [&](QWidget* add) {
                                         fill(add);
                                         clickButton(add, res::kIdOk);
                                         if (add->isVisible()) clickButton(add, res::kIdCancel);
                                     }));
        if (list.list()->count() > 0) {
            list.list()->setCurrentRow(0);
            windowsShown = ui::findControlAs<QLabel>(&list, res::kHostListWindows)->text();
            installedShown = ui::findControlAs<QLabel>(&list, res::kHostListInstalled)->text();
            biosShown = ui::findControlAs<QLabel>(&list, res::kHostListBios)->text();
            informationEnabled =
                ui::findControlAs<QLabel>(&list, res::kHostListWindows)->isEnabled();
        }
        clickButton(&list, res::kIdOk);
    }
    static void clickButton(QWidget* root, int id) {
        ui::findControlAs<QAbstractButton>(root, id)->click();
    }
    static void typeInto(QWidget* root, int id, const std::string& text) {
        ui::findControlAs<QLineEdit>(root, id)->setText(QString::fromStdString(text));
    }
    std::vector<HostEntry> stored() {
        RegistryStore reader(dir.path());
        return HostListStore(reader).readEntries();
    }

    const int net = 200 + static_cast<int>(::getpid() % 10) * 4;
    SystemClock clock;
    perf::MachineSources sources{clock};
    net::SystemResolver resolver;
    test::TempDir dir;
    RegistryStore store{dir.path()};
    AppSettings settings;
    test::RecordingPrompt prompt;
    QString windowsShown, installedShown, biosShown;
    bool informationEnabled = false;
    WorkerSet workers;  // ends first, before what its look-ups use
};

TEST_F(AddHostPcpTest, AVerifiedPcpHostBringsItsVersionAndItsInstanceLists) {
    NetHost host(net, 2);
    ASSERT_TRUE(host.up()) << "could not make a test host (network namespace with pmcd)";
    addThroughTheDialogs([&](QWidget* add) { typeInto(add, res::kAddHostName, host.address()); });
    EXPECT_TRUE(prompt.shown().empty()) << prompt.shown().front();
    const std::vector<HostEntry> entries = stored();
    ASSERT_EQ(entries.size(), 1u);
    const HostEntry& e = entries[0];
    EXPECT_EQ(e.text, host.address());
    utsname uts{};
    ::uname(&uts);
    EXPECT_EQ(e.windows.rfind(std::string(uts.release) + " (", 0), 0u) << e.windows;
    EXPECT_EQ(e.installed, 0u) << "PCP tells no installation date";
    EXPECT_EQ(e.bios, "");
    EXPECT_EQ(e.cpu, processorListOfThisMachine());
    EXPECT_FALSE(e.disk.empty());
    EXPECT_EQ(e.disk.substr(e.disk.size() - 4), "All\n");
    EXPECT_EQ(e.network, host.innerLink() + "\n") << "its own adapter, the loopback left out";
    // The Host List shows the version and leaves the unknown dates empty.
    EXPECT_EQ(windowsShown, QString::fromStdString(e.windows));
    EXPECT_EQ(installedShown, QString());
    EXPECT_EQ(biosShown, QString());
    EXPECT_TRUE(informationEnabled);
}

TEST_F(AddHostPcpTest, ARangeFailsAtItsFirstHostThatDoesNotAnswerAndNothingIsStored) {
    NetHost first(net, 2);
    NetHost middle(net, 3);
    NetHost last(net, 4);
    ASSERT_TRUE(first.up() && middle.up() && last.up()) << "could not make the test hosts";
    ASSERT_TRUE(middle.stop());
    addThroughTheDialogs([&](QWidget* add) {
        clickButton(add, res::kAddHostRange);
        typeInto(add, res::kAddHostFirst, first.address());
        typeInto(add, res::kAddHostLast, last.address());
    });
    EXPECT_EQ(prompt.shown(),
              std::vector<std::string>{"Unable to connect to " + middle.address() +
                                       ".\n\nSee the section 'Connection Problems' in the "
                                       "Documentation for more information."});
    EXPECT_EQ(prompt.icons(), std::vector<PromptIcon>{PromptIcon::Error});
    EXPECT_TRUE(stored().empty());
}

TEST_F(AddHostPcpTest, ANameThatDoesNotResolveIsRefusedAndNothingIsStored) {
    addThroughTheDialogs(
        [&](QWidget* add) { typeInto(add, res::kAddHostName, "velkaro-no-such-host.invalid"); });
    EXPECT_EQ(prompt.shown(),
              std::vector<std::string>{"Could not resolve velkaro-no-such-host.invalid"});
    EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace velkaro
