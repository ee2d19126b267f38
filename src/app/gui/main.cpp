// velkaro: the desktop program.
#include <QApplication>
#include <chrono>
#include <cstdio>

#include "app/gui/CMonitorApp.h"
#include "app/gui/DisplayProbe.h"
#include "app/gui/StartWaits.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const velkaro::StartWaits waits = velkaro::StartWaits::fromEnvironment();
    // At a login the display may come a little after the autostart entry runs.
    const bool autostart = velkaro::CMonitorApp::startIconizedFrom(arguments);
    if (!velkaro::prepareDisplay(autostart ? waits.display : std::chrono::seconds(0))) {
        std::fprintf(stderr, "%s\n", velkaro::kNoDisplayMessage);
        return 1;
    }
    QApplication app(argc, argv);
    velkaro::CMonitorApp monitor;
    return monitor.run(QCoreApplication::arguments(), waits);
}
