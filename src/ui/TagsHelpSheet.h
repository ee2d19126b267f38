#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

class QTabWidget;

namespace velkaro::ui {

// One page of a tags help sheet: its dialog number, caption and tags with their meaning.
struct TagsHelpPage {
    int dialogId;
    const char* caption;
    std::vector<std::pair<const char*, const char*>> tags;
};

// What a tags help sheet says around its lists: its title, the group above the list with
// its text, and the list's group. The text and the list carry the given control numbers.
struct TagsHelpTexts {
    QString title;
    QString introGroup;
    QString introText;
    int introId;
    QString tagsGroup;
    int listId;
};

// A modeless sheet that explains tags, one tab a page, each with its text and a list of
// tags and meanings. It has no buttons of its own and is deleted when closed.
class TagsHelpSheet : public QDialog {
    Q_OBJECT
public:
    TagsHelpSheet(QWidget* owner, const TagsHelpTexts& texts,
                  const std::vector<TagsHelpPage>& pages);

    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }

private:
    QTabWidget* tabs_;
};

// Brings the sheet that `open` points to to the front, or first makes one with `make`
// and shows it: the help stays one window however often it is asked for.
template <class Sheet, class Make>
Sheet* showSingle(QPointer<Sheet>& open, Make make) {
    if (open == nullptr) {
        open = make();
        open->show();
    }
    open->raise();
    open->activateWindow();
    return open;
}

}  // namespace velkaro::ui
