#pragma once

#include <QPointer>
#include <QWidget>

#include "base/Prompt.h"
#include "ui/GuiThreadCall.h"

namespace velkaro::ui {

// Message boxes with the caption "Velkaro", shown on the GUI thread for callers on any
// thread, which wait for the answer. Once closed (the program is ending), every waiting
// and later caller gets the cautious answer at once (Ok, Cancel or No).
class GuiPrompt final : public QObject, public Prompt {
    Q_OBJECT
public:
    GuiPrompt();
    void setOwner(QWidget* owner) { owner_ = owner; }
    void close() { calls_.close(); }

    PromptAnswer show(std::string_view text, PromptIcon icon, PromptButtons buttons) override;

    static PromptAnswer closingAnswer(PromptButtons buttons);

private:
    PromptAnswer ask(const QString& text, PromptIcon icon, PromptButtons buttons);

    QPointer<QWidget> owner_;
    GuiThreadCall calls_;
};

}  // namespace velkaro::ui
