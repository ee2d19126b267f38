#pragma once

#include <QString>
#include <QWidget>

namespace velkaro::ui {

// Every control keeps its resource number as the property "controlId"; its object name
// says what it is. Tooltips and tests find controls by the number.
inline constexpr const char* kControlIdProperty = "controlId";

void assignControlId(QWidget* control, int id, const QString& objectName);
// The same for a control being made: gives it its number and name and returns it.
template <typename T>
T* numbered(T* control, int id, const char* objectName) {
    assignControlId(control, id, QString::fromLatin1(objectName));
    return control;
}
// The number of a control, or 0 when it has none.
int controlIdOf(const QWidget* control);
// The first widget below `root` (or root itself) with the number, or nullptr.
QWidget* findControl(QWidget* root, int id);

template <typename T>
T* findControlAs(QWidget* root, int id) {
    return qobject_cast<T*>(findControl(root, id));
}

}  // namespace velkaro::ui
