#pragma once

#include <array>

#include "hosts/HostListCopy.h"
#include "hosts/gui/CAddHostDlg.h"
#include "ui/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkaro {

class AppSettings;
class HostListBox;

// The Host List dialog (163): the round-robin switched on or off, its interval, fleet
// mode (every host watched at once) switched on or off, and the entries: added, edited, deleted and
// reordered by dragging, with the information found for the selected entry and its processor, disk
// and network choices. Everything happens on a working copy, stored in one commit on OK; Cancel
// stores nothing.
class CHostListDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    struct Deps {
        AppSettings& settings;
        RegistryStore& store;
        Prompt& prompt;
        CAddHostDlg::Deps addHost;
    };

    CHostListDlg(Deps deps, QWidget* owner);

    [[nodiscard]] const HostListCopy& copy() const { return copy_; }
    [[nodiscard]] HostListBox* list() const { return list_; }

    void accept() override;

private:
    QWidget* buildEntryRow();
    QWidget* buildInformation();
    QWidget* buildMonitor();
    void showEntries();
    [[nodiscard]] int selectedRow() const;
    // Buttons, information and choosers of the selected entry.
    void selectionChanged();
    void showInformation(int row);
    void showChoosers(int row);
    void add();
    void edit();
    void remove();
    void move(int from, int onto);
    void choose(InstanceChooser chooser, int row);

    Deps d_;
    HostListCopy copy_;
    QCheckBox* active_;
    QCheckBox* fleetActive_;
    HostListBox* list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QLineEdit* interval_;
    std::array<QLabel*, 3> information_{};  // Windows, Installed, BIOS
    std::array<QComboBox*, 3> choosers_{};  // CPU, Disk, Network
};

}  // namespace velkaro
