#pragma once

#include <QDialogButtonBox>
#include <array>

class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;

namespace velkaro::ui {

// Small controls that many dialogs build the same way.

// The "OK" and "Cancel" buttons of a dialog, numbered 1 and 2 as the framework numbers them,
// wired to the dialog's accept() and reject().
QDialogButtonBox* okCancelButtons(QDialog* dialog);

// A numbered button of a dialog's own ("Add...") that Enter does not press.
QPushButton* commandButton(const char* text, int id, const char* objectName, QWidget* parent);

// The numbered texts of an information group, one a row after its caption and a colon
// ("Host:"), the object named after the caption in lower case.
struct TextRow {
    const char* caption;
    int id;
};
QLabel* addTextRow(QFormLayout* form, TextRow row, int minimumWidth);
template <std::size_t N>
std::array<QLabel*, N> addTextRows(QFormLayout* form, const std::array<TextRow, N>& rows,
                                   int minimumWidth) {
    std::array<QLabel*, N> texts{};
    for (std::size_t i = 0; i < N; ++i) {
        texts[i] = addTextRow(form, rows[i], minimumWidth);
    }
    return texts;
}

}  // namespace velkaro::ui
