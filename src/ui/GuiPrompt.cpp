/*
 * Turns a prompt request from any thread into a modal QMessageBox on the GUI thread and hands the
 * pressed button back as a PromptAnswer. show() settles a fallback answer, then blocks in
 * callAndWait() while ask() builds and runs the box. closingAnswer() supplies the answer both when
 * the call was closed and when the box ends without a button that ask() knows.
 */
#include "ui/GuiPrompt.h"

#include <QMessageBox>

#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace velkaro::ui {

GuiPrompt::GuiPrompt() : calls_(this) {}

PromptAnswer GuiPrompt::closingAnswer(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::OkCancel:
            return PromptAnswer::Cancel;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        // Ok leaves the switch for the shared return, which also covers a value outside the enum.
        case PromptButtons::Ok:
            break;
    }
    return PromptAnswer::Ok;
}

PromptAnswer GuiPrompt::show(std::string_view text, PromptIcon icon, PromptButtons buttons) {
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Once closed, callAndWait() returns without running the task, so the answer must be set
    // beforehand: a YesNo prompt then yields No.
    PromptAnswer answer = closingAnswer(buttons);
    calls_.callAndWait([&] { answer = ask(message, icon, buttons); });
    return answer;
}

PromptAnswer GuiPrompt::ask(const QString& text, PromptIcon icon, PromptButtons buttons) {
    const auto caption = res::stringResource(res::kAppTitle).value_or("Velkaro");
    // The QPointer reads null once the owner is destroyed. A hidden owner is passed over too, and
    // the box then opens without a parent.
    QMessageBox box(owner_ != nullptr && owner_->isVisible() ? owner_.data() : nullptr);
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    box.setText(text);
    switch (icon) {
        case PromptIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case PromptIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case PromptIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case PromptIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case PromptIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    switch (buttons) {
        case PromptButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case PromptButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case PromptButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        // Any other result counts as a closed prompt, so the caller gets neither a Yes nobody
        // pressed nor an Ok where Cancel was on offer.
        default:
            return closingAnswer(buttons);
    }
}

}  // namespace velkaro::ui
