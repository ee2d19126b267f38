// velkaro: the desktop program.
#include <QApplication>

#include "app/gui/CMonitorApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    velkaro::CMonitorApp monitor;
    return monitor.run(QCoreApplication::arguments());
}
