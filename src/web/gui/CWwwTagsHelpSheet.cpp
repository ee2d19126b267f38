/*
 * Builds a tabbed help sheet from a fixed table of tag names and meanings. tagPages holds the
 * table, makePage turns one entry into a page with an introduction and a two-column list, and the
 * constructor adds a tab for each entry in table order. To document another tag, only the table
 * has to change. The texts are for reading only; nothing here gathers or posts the values they
 * describe.
 */
#include "web/gui/CWwwTagsHelpSheet.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "resources/ResourceIds.h"
#include "ui/CMyPropertyPage.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

using Tag = std::pair<const char*, const char*>;

// One tab's content. The pointers refer to string literals, which live as long as the program, so
// copying an entry is harmless.
struct TagsPage {
    int dialogId;
    const char* caption;
    std::vector<Tag> tags;
};

const std::vector<TagsPage>& tagPages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later sheets reuse the same table.
    static const std::vector<TagsPage> pages = {
        {res::kWwwTagsHostPage,
         "Host",
         {{"IP", "IP address of current host"},
          {"HOST", "Hostname of current host"},
          {"UPDAYS", "Number of days current host has been up"},
          {"UPHOURS", "Number of hours current host has been up"},
          {"UPMINUTES", "Number of minutes current host has been up"},
          {"UPSECONDS", "Number of seconds current host has been up"},
          {"BOOTDATE", "The date current host was booted"},
          {"BOOTTIME", "The time current host was booted"}}},
        {res::kWwwTagsSettingsPage,
         "Settings",
         {{"APPVERSION", "The version of this application"},
          {"HOSTLISTACTIVE", "If host list is active or not (Yes/No)"},
          {"HOSTLISTINTERVAL", "Interval in minutes between hosts (1-60)"},
          {"WWWINTERVAL", "Interval in minutes between website updates (1-60)"},
          {"WWWHOSTCHANGE", "If update of website is forced when host changes"},
          {"AVERAGEVALUES", "If values are average or not (Yes/No)"},
          {"QUERYINTERVAL", "Interval in seconds between queries (1-60)"}}},
        {res::kWwwTagsResourcesPage,
         "Resources",
         {{"MEMUSED", "Current memory usage (MB)"},
          {"MEMPAGES", "Current pages/sec"},
          {"MEMPAGEFILE", "Current pagefile usage (%)"},
          {"DISKREAD", "Number of read requests (%)"},
          {"DISKWRITE", "Number of write requests (%)"},
          {"DISKTOTAL", "Total rate of bytes transferred (kB/sec)"},
          {"CPULOAD", "Current CPU usage (%)"},
          {"CPUPROCESS", "Current number of processes"},
          {"CPUTHREAD", "Current number of threads"},
          {"NETRECEIVE", "Rate of received bytes (kB/sec)"},
          {"NETSEND", "Rate of sent bytes (kB/sec)"},
          {"NETTOTAL", "Total rate of sent/received bytes (kB/sec)"}}},
    };
    return pages;
}

// The page has no parent yet; the caller must put it into the tab widget, which takes ownership.
// The controls made here belong to the page through their group boxes.
ui::CMyPropertyPage* makePage(const TagsPage& content) {
    auto* page = new ui::CMyPropertyPage(content.dialogId, QString::fromLatin1(content.caption));
    auto* layout = new QVBoxLayout(page);

    auto* introduction = new QGroupBox(QStringLiteral("Introduction"), page);
    auto* introLayout = new QVBoxLayout(introduction);
    auto* text = new QLabel(
        QStringLiteral("All these tags are posted to the CGI-script on the webserver. Look at the "
                       "example ASP and Perl scripts to see how you can use these tags to build "
                       "network status report pages for your website."),
        introduction);
    text->setWordWrap(true);
    // Each page uses the same two control ids for its introduction and its list, so an id
    // identifies a control only within its page.
    ui::assignControlId(text, res::kWwwTagsIntroduction, QStringLiteral("introduction"));
    introLayout->addWidget(text);
    layout->addWidget(introduction);

    auto* tagsBox = new QGroupBox(QStringLiteral("Tags"), page);
    auto* tagsLayout = new QVBoxLayout(tagsBox);
    auto* list = new QTreeWidget(tagsBox);
    ui::assignControlId(list, res::kWwwTagsList, QStringLiteral("tags"));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    // The tree serves as a flat table: no item has children, so the space for expand marks is
    // removed.
    list->setRootIsDecorated(false);
    for (const auto& [name, meaning] : content.tags) {
        // The list takes ownership of each item. For the first Host entry the row reads "IP" and
        // "IP address of current host".
        list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromLatin1(name), QString::fromLatin1(meaning)}));
    }
    // Done after the loop, because the width is measured from the rows present; before it there
    // would be nothing to fit.
    list->resizeColumnToContents(0);
    tagsLayout->addWidget(list);
    layout->addWidget(tagsBox);
    return page;
}

}  // namespace

CWwwTagsHelpSheet::CWwwTagsHelpSheet(QWidget* owner) : QDialog(owner), tabs_(new QTabWidget(this)) {
    setWindowTitle(QStringLiteral("WWW Tags Help"));
    // Closing destroys the sheet, so it must be created with new, and whoever keeps a pointer to
    // it needs one that notices, such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    for (const TagsPage& content : tagPages()) {
        ui::CMyPropertyPage* page = makePage(content);
        // Adding the page gives it its parent, and the tab takes its caption from the page's own
        // title. The page is initialised after that, once it is part of the sheet.
        tabs_->addTab(page, page->title());
        page->initialise();
    }
    resize(460, 380);
}

}  // namespace velkaro
