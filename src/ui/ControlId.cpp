/*
 * Stores a control's number as a dynamic property and finds widgets by it.
 */
#include "ui/ControlId.h"

#include <QVariant>

namespace velkaro::ui {

void assignControlId(QWidget* control, int id, const QString& objectName) {
    control->setProperty(kControlIdProperty, id);
    control->setObjectName(objectName);
}

int controlIdOf(const QWidget* control) {
    const QVariant id = control->property(kControlIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

// Searches all levels below root. As a missing number reads as 0, searching for 0 returns the
// first widget without a number, which may be root itself.
QWidget* findControl(QWidget* root, int id) {
    if (root == nullptr) {
        return nullptr;
    }
    if (controlIdOf(root) == id) {
        return root;
    }
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (controlIdOf(child) == id) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace velkaro::ui
