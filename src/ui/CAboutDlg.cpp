/*
 * Builds the whole About box in its constructor: the icon on the left, a group of program facts
 * and a group of links beside it, OK below. Labels and links get their control ids as they are
 * created. The links are first made from their visible texts, then given their final targets,
 * colours and font.
 */
#include "ui/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "ui/CHyperLink.h"
#include "ui/ControlId.h"

namespace velkaro::ui {
namespace {

const QColor kBlue(0, 0, 255);

}  // namespace

CAboutDlg::CAboutDlg(QWidget* owner) : CMyDialog(res::kAboutDialog, owner) {
    setWindowTitle(QStringLiteral("About Velkaro"));
    auto* outer = new QVBoxLayout(this);
    // Ties the window to the size its layout asks for, so the operator can't resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(res::loadIcon(res::kMainIcon).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);

    auto* groups = new QVBoxLayout;
    auto* program = new QGroupBox(QStringLiteral("Program"), this);
    auto* programLayout = new QVBoxLayout(program);
    auto* version = new QLabel(
        QStringLiteral("%1 %2").arg(QStringLiteral("Velkaro"), QStringLiteral("2.1")), program);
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
    // With an empty target the link takes its text as the target, here the web address itself.
    auto* webSite = new CHyperLink(QString::fromLatin1(kWebSite), {}, contact);
    assignControlId(webSite, res::kAboutWebSite, QStringLiteral("webSite"));
    auto* supportMail = new CHyperLink(QString::fromLatin1(kSupportMail), {}, contact);
    assignControlId(supportMail, res::kAboutSupportMail, QStringLiteral("supportMail"));
    contactLayout->addWidget(webSite);
    contactLayout->addWidget(supportMail);
    groups->addWidget(contact);

    // Both links are blue whatever their state.
    webSite->setLink(QString::fromLatin1(kWebSite));
    // The colours are static in CHyperLink, so this recolours links elsewhere too and lasts after
    // the dialog closes.
    CHyperLink::setColours(kBlue, kBlue, kBlue, kBlue);
    // The visible text is a bare address without a scheme, which openLink() refuses; the mailto:
    // prefix supplies one.
    supportMail->setLink(QStringLiteral("mailto:%1").arg(QLatin1String(kSupportMail)));
    CHyperLink::setColours(kBlue, kBlue, kBlue, kBlue);
    // Starts from the label's own font, so the size is kept while family and smoothing change.
    QFont face = version->font();
    face.setFamily(QStringLiteral("Tahoma"));
    face.setStyleStrategy(QFont::PreferAntialias);
    for (QLabel* label : {version, built, notice}) {
        label->setFont(face);
    }
    // setLinkFont() rather than setFont(), because it keeps the underline option and refits the
    // link to its text.
    webSite->setLinkFont(face);
    supportMail->setLinkFont(face);
    top->addLayout(groups);
    outer->addLayout(top);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);
}

}  // namespace velkaro::ui
