#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "ui/TrayBackend.h"

namespace velkaro::test {

// For the desktop program started by a test: what the leak checker leaves alone.
inline constexpr const char* kLsanSuppressions = VELKARO_SOURCE_DIR "/tests/gui/lsan.supp";

// One QApplication for the whole test program (offscreen unless the environment says).
inline QApplication& guiApp() {
    static int argc = 1;
    static char name[] = "velkaro_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

// A desktop program started on this settings folder skips the weekly update check, so
// that no start of a test looks the maker's server up.
inline void storeNoUpdateCheck(const std::filesystem::path& configFolder) {
    RegistryStore store(configFolder);
    RegistryKey key(store);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kGeneral));
    key.writeDword("CheckUpdates", 0);
}

// Runs queued GUI work until `done` holds or about five seconds passed.
template <typename Pred>
bool processUntil(Pred done, int timeoutMs = 5000) {
    return QTest::qWaitFor(done, timeoutMs);
}

// Saves a picture of `window` with its frame to the file that the environment variable
// `variable` names (nothing when it is unset). True when nothing was asked or it was saved.
inline bool saveScreenshotIfAsked(QWidget& window, const char* variable) {
    const char* file = std::getenv(variable);
    if (file == nullptr || *file == '\0') {
        return true;
    }
    window.raise();
    window.activateWindow();
    QTest::qWait(300);  // let the window manager draw the frame
    const QRect frame = window.frameGeometry();
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(),
                                                                frame.width(), frame.height());
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        shot = window.grab();
    }
    return shot.save(QString::fromLocal8Bit(file));
}

// A tray for platforms without one: records what it was asked and lets a test click.
class FakeTrayBackend final : public ui::TrayBackend {
public:
    struct Message {
        QString title, text;
        BalloonIcon icon;
        int timeoutMs;
    };
    bool available = true;
    bool visible = false;
    QString toolTip;
    QIcon icon;
    int iconChanges = 0;
    QMenu* menu = nullptr;
    std::vector<Message> messages;

    [[nodiscard]] bool isAvailable() const override { return available; }
    void setIcon(const QIcon& i) override {
        icon = i;
        ++iconChanges;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setVisible(bool v) override { visible = v; }
    [[nodiscard]] bool isVisible() const override { return visible; }
    void showMessage(const QString& title, const QString& text, BalloonIcon i,
                     int timeoutMs) override {
        messages.push_back({title, text, i, timeoutMs});
    }
    void setContextMenu(QMenu* m) override { menu = m; }
    [[nodiscard]] QRect geometry() const override { return {}; }
    void click(Activation how) const { activated(how); }
};

}  // namespace velkaro::test
