#pragma once

namespace velkaro {

class CMonitorDlg;
class MonitorEngine;

// What the operator does in the main window goes to the engine: Connect (or Enter) with
// the host box's text, the instance boxes and the Top 10 box. Also shows the engine's
// Top 10 choice in the window.
void connectWindowToEngine(CMonitorDlg& window, MonitorEngine& engine);

}  // namespace velkaro
