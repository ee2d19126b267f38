/*
 * Builds the tabbed help sheet from plain data. The constructor has makePage() turn each
 * TagsHelpPage into a property page and adds the tabs in the order given; the introduction and
 * group titles are the same on every page.
 */
#include "ui/TagsHelpSheet.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/CMyPropertyPage.h"
#include "ui/ControlId.h"

namespace velkaro::ui {
namespace {

CMyPropertyPage* makePage(const TagsHelpTexts& texts, const TagsHelpPage& content) {
    // Captions and tags are read as Latin-1, one character a byte, so UTF-8 literals with accents
    // would come out garbled.
    auto* page = new CMyPropertyPage(content.dialogId, QString::fromLatin1(content.caption));
    auto* layout = new QVBoxLayout(page);

    auto* introduction = new QGroupBox(texts.introGroup, page);
    auto* introLayout = new QVBoxLayout(introduction);
    auto* text = new QLabel(texts.introText, introduction);
    text->setWordWrap(true);
    assignControlId(text, texts.introId, QStringLiteral("introduction"));
    introLayout->addWidget(text);
    layout->addWidget(introduction);

    auto* tagsBox = new QGroupBox(texts.tagsGroup, page);
    auto* tagsLayout = new QVBoxLayout(tagsBox);
    auto* list = new QTreeWidget(tagsBox);
    assignControlId(list, texts.listId, QStringLiteral("tags"));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    // The rows have no children, so without the root decoration the tree reads as a plain
    // two-column table.
    list->setRootIsDecorated(false);
    for (const auto& [name, meaning] : content.tags) {
        list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromLatin1(name), QString::fromLatin1(meaning)}));
    }
    // The width is measured from the rows, so this has to follow the loop.
    list->resizeColumnToContents(0);
    tagsLayout->addWidget(list);
    layout->addWidget(tagsBox);
    return page;
}

}  // namespace

TagsHelpSheet::TagsHelpSheet(QWidget* owner, const TagsHelpTexts& texts,
                             const std::vector<TagsHelpPage>& pages)
    : QDialog(owner), tabs_(new QTabWidget(this)) {
    setWindowTitle(texts.title);
    // Closing deletes the sheet, so it must be created with new. The QPointer in showSingle() then
    // turns null and the next request makes a new sheet.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    for (const TagsHelpPage& content : pages) {
        CMyPropertyPage* page = makePage(texts, content);
        // makePage() gives the page no parent; addTab() puts it under the tab widget, which then
        // owns it.
        tabs_->addTab(page, page->title());
        page->initialise();
    }
    resize(460, 380);
}

}  // namespace velkaro::ui
