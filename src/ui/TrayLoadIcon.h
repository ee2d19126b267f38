#pragma once

#include <QIcon>
#include <QImage>

namespace velkaro::ui {

// The tray icon that shows a host's load: a bar of CPU load beside a bar of memory in use,
// each filled from the bottom by its percentage, so both read at a glance at 16 pixels.
// A memory of -1 (the host does not tell it) leaves its bar's frame empty.
QImage loadIconImage(int cpuPercent, int memoryPercent, int size);
// The icon in the sizes trays ask for.
QIcon loadIcon(int cpuPercent, int memoryPercent);

}  // namespace velkaro::ui
