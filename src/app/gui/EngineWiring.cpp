/*
 * Ties three signals of the window to calls on the engine. The window is also the context object,
 * so the connections end with it; the engine is held by bare pointer and must outlive the last
 * signal.
 */
#include "app/gui/EngineWiring.h"

#include "monitor/MonitorEngine.h"
#include "monitor/gui/CMonitorDlg.h"

namespace velkaro {

void connectWindowToEngine(CMonitorDlg& window, MonitorEngine& engine) {
    MonitorEngine* e = &engine;
    QObject::connect(&window, &CMonitorDlg::connectRequested, &window,
                     [e](const QString& host) { e->startConnection(host.toStdString()); });
    QObject::connect(&window, &CMonitorDlg::instanceSelected, &window, [e](int box, int row) {
        e->selectInstance(static_cast<InstanceBox>(box), row);
    });
    QObject::connect(&window, &CMonitorDlg::top10Selected, &window,
                     [e](int row) { e->selectTop10(row); });
    window.showTop10Box(engine.top10Contents());
}

}  // namespace velkaro
