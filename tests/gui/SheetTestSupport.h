#pragma once

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/SheetContext.h"
#include "base/AppSettings.h"
#include "gui/GuiTestSupport.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "support/FakeClock.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"

namespace velkaro::test {

// What a settings page works with, in a folder of its own: the settings file, the
// settings, a prompt that records, and an event log whose lines the tests read back.
struct SheetFixture {
    TempDir dir;
    RegistryStore store{dir.path() / "config"};
    AppSettings settings;
    FakeClock clock;
    RecordingPrompt prompt;
    EventLog log{clock, &prompt};
    int reloads = 0;
    std::vector<std::string> events;
    // The autostart entry of a program at a fixed path, in the test's own folder.
    std::filesystem::path autostartFile = dir.path() / "autostart" / "velkaro.desktop";
    std::string program = "/opt/velkaro/bin/velkaro";
    // What "Browse..." asked for, and the path the save-file dialog "chooses".
    std::vector<ui::SaveFileRequest> browsed;
    QString chosenFile;

    SheetFixture() {
        guiApp();
        settings.load(store);
        log.subscribe([this](const LoggedEvent& e) { events.push_back(e.message); });
    }

    SheetContext context() {
        return SheetContext{.settings = settings,
                            .store = store,
                            .prompt = prompt,
                            .log = log,
                            .reloadRules = [this] { ++reloads; },
                            .autostart = desktop::Autostart(autostartFile, program),
                            .chooseFile =
                                [this](QWidget*, const ui::SaveFileRequest& request) {
                                    browsed.push_back(request);
                                    return chosenFile;
                                }};
    }

    // The value as the settings file holds it now, read by a second store.
    std::uint32_t storedWord(SettingId id) {
        AppSettings fresh;
        RegistryStore reader(dir.path() / "config");
        fresh.load(reader);
        return fresh.word(id).load();
    }
    std::string storedText(SettingId id) {
        AppSettings fresh;
        RegistryStore reader(dir.path() / "config");
        fresh.load(reader);
        return fresh.text(id).get();
    }
};

// Runs `drive` on the modal window that `open` shows, once it is up; `drive` must close
// it. Returns false when no modal window came.
inline bool whileModal(const std::function<void()>& open,
                       const std::function<void(QWidget*)>& drive) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll.stop();
            seen = true;
            drive(modal);
        }
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

}  // namespace velkaro::test
