#include "resources/Icons.h"

#include <QFile>
#include <QString>

// The resources live in a static library; nothing else references them, so they must be
// registered by hand before first use.
static void registerVelkaroResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(velkaro);
        return true;
    }();
    (void)done;
}

namespace velkaro::res {

QIcon loadIcon(int id) {
    registerVelkaroResources();
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    if (!QFile::exists(path)) {
        return {};
    }
    return QIcon(path);
}

}  // namespace velkaro::res
