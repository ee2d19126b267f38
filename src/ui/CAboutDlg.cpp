#include "ui/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro::ui {
namespace {

QLabel* link(const QString& target, const QString& text, int id, const QString& name,
             QWidget* parent) {
    auto* label = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()),
        parent);
    assignControlId(label, id, name);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    label->setToolTip(target);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* owner) : CMyDialog(res::kAboutDialog, owner) {
    setWindowTitle(QStringLiteral("About Velkaro"));
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(res::loadIcon(res::kMainIcon).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);

    auto* groups = new QVBoxLayout;
    auto* program = new QGroupBox(QStringLiteral("Program"), this);
    auto* programLayout = new QVBoxLayout(program);
    auto* version = new QLabel(QStringLiteral("Velkaro 2.1"), program);
    assignControlId(version, res::kAboutVersion, QStringLiteral("version"));
    auto* built = new QLabel(QStringLiteral("March 21, 2002"), program);
    assignControlId(built, res::kAboutBuildDate, QStringLiteral("buildDate"));
    auto* notice = new QLabel(
        QStringLiteral("Watches the performance of the machines of your network."), program);
    assignControlId(notice, res::kAboutNotice, QStringLiteral("notice"));
    programLayout->addWidget(version);
    programLayout->addWidget(built);
    programLayout->addWidget(notice);
    groups->addWidget(program);

    auto* contact = new QGroupBox(QStringLiteral("Contact"), this);
    auto* contactLayout = new QVBoxLayout(contact);
    contactLayout->addWidget(link(QString::fromLatin1(kWebSite), QString::fromLatin1(kWebSite),
                                  res::kAboutWebSite, QStringLiteral("webSite"), contact));
    contactLayout->addWidget(link(QStringLiteral("mailto:%1").arg(QLatin1String(kSupportMail)),
                                  QString::fromLatin1(kSupportMail), res::kAboutSupportMail,
                                  QStringLiteral("supportMail"), contact));
    groups->addWidget(contact);
    top->addLayout(groups);
    outer->addLayout(top);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);
}

}  // namespace velkaro::ui
