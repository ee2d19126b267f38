#pragma once

#include <QDialog>

class QTabWidget;

namespace velkaro {

// The modeless "WWW Tags Help" sheet: what each posted field means, on three pages (Host,
// Settings, Resources, dialogs 180 to 182). It has no buttons of its own and is deleted
// when closed.
class CWwwTagsHelpSheet final : public QDialog {
    Q_OBJECT
public:
    explicit CWwwTagsHelpSheet(QWidget* owner);

    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }

private:
    QTabWidget* tabs_;
};

}  // namespace velkaro
