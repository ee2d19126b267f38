// The link control and the About dialog, offscreen; links go to a recorder, not a browser.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "gui/GuiTestSupport.h"
#include "gui/UrlRecorder.h"
#include "resources/ResourceIds.h"
#include "ui/CAboutDlg.h"
#include "ui/CHyperLink.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

using ui::CHyperLink;

// The four colours all differ, so comparing textColour() with one of them tells which state a link
// is drawn in. Two equal values would let a wrong state pass.
const QColor kLink(0, 0, 255);
const QColor kActive(0, 128, 128);
const QColor kVisited(128, 0, 128);
const QColor kHover(255, 0, 0);

class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        CHyperLink::setColours(kLink, kActive, kVisited, kHover);  // other tests change them
    }

    // The text of the message box that `action` opens, which is then closed.
    static QString messageShownBy(const std::function<void()>& action) {
        QString text;
        // The timer has to be set before action() runs, because a modal box holds action() in its
        // own event loop until it is closed. The zero timeout fires inside that loop, when the box
        // is the active modal widget; accept() then ends the loop and lets action() return.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        action();
        return text;
    }

    // Members are built in this order and destroyed in reverse. The application must exist before
    // `parent`, since Qt allows no QWidget without a QApplication.
    QApplication& app = test::guiApp();
    test::UrlRecorder urls;
    QWidget parent;
};

TEST_F(HyperLinkTest, AnEmptyTextTakesTheTargetAndAnEmptyTargetTheText) {
    // The links are locals with the fixture's `parent`. They are destroyed at the end of the test,
    // before the parent, and take themselves off its list of children, so nothing is deleted
    // twice.
    CHyperLink noText({}, QStringLiteral("https://www.example.com/"), &parent);
    EXPECT_EQ(noText.text(), "https://www.example.com/");
    CHyperLink noTarget(QStringLiteral("https://www.example.com/a"), {}, &parent);
    EXPECT_EQ(noTarget.link(), "https://www.example.com/a");
    EXPECT_EQ(noTarget.toolTip(), "https://www.example.com/a");

    // A new target replaces the tooltip as well, but the text filled in from the first target
    // stays as it was.
    noTarget.setLink(QStringLiteral("mailto:ops@example.org"));
    EXPECT_EQ(noTarget.toolTip(), "mailto:ops@example.org");
    EXPECT_EQ(noTarget.text(), "https://www.example.com/a");
}

TEST_F(HyperLinkTest, UnderlinedWithTheHandCursorUnlessToldOtherwise) {
    CHyperLink plain(QStringLiteral("x"), QStringLiteral("https://x/"), &parent);
    EXPECT_TRUE(plain.font().underline());
    EXPECT_EQ(plain.cursor().shape(), Qt::PointingHandCursor);
    // Options passed in replace the default set and are not added to it: this pair names neither
    // the underline nor the hand cursor, so both are gone.
    CHyperLink other(QStringLiteral("x"), QStringLiteral("https://x/"), &parent,
                     CHyperLink::DefaultCursor | CHyperLink::AdjustToText);
    EXPECT_FALSE(other.font().underline());
    EXPECT_NE(other.cursor().shape(), Qt::PointingHandCursor);
    QFont bold = other.font();
    bold.setBold(true);
    // `bold` was copied from the link without an underline. The underline found afterwards is
    // therefore put back by setLinkFont() and doesn't come from the font passed in.
    plain.setLinkFont(bold);
    EXPECT_TRUE(plain.font().bold());
    EXPECT_TRUE(plain.font().underline());
}

TEST_F(HyperLinkTest, AClickOpensTheTargetAndMarksItVisited) {
    CHyperLink link(QStringLiteral("Example"), QStringLiteral("https://www.example.com/"), &parent);
    parent.show();
    EXPECT_EQ(link.textColour(), kLink);
    QTest::mousePress(&link, Qt::LeftButton);
    EXPECT_TRUE(link.active());
    EXPECT_EQ(link.textColour(), kActive);
    EXPECT_TRUE(urls.opened.isEmpty());  // opens when the button comes up
    QTest::mouseRelease(&link, Qt::LeftButton);
    EXPECT_EQ(urls.opened, QStringList{"https://www.example.com/"});
    EXPECT_TRUE(link.visited());

    link.clearFocus();  // losing the focus ends the active state
    // clearFocus() does something only if the widget has the focus, which is not certain
    // offscreen. The event sent by hand runs the handler in either case.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&link, &out);
    EXPECT_FALSE(link.active());
    EXPECT_EQ(link.textColour(), kVisited);
}

TEST_F(HyperLinkTest, TheSpaceKeyOpensAndButtonDownCanOpen) {
    CHyperLink link(QStringLiteral("Mail"), QStringLiteral("mailto:ops@example.org"), &parent);
    QTest::keyClick(&link, Qt::Key_Space);
    EXPECT_EQ(urls.opened, QStringList{"mailto:ops@example.org"});

    CHyperLink early(QStringLiteral("x"), QStringLiteral("http://x/"), &parent,
                     CHyperLink::kDefaultOptions | CHyperLink::OpenOnButtonDown);
    // `urls` still holds the mail link from above, so a size of 2 means one more opening. That it
    // is still 2 after the release shows that the button coming up doesn't open the target again.
    QTest::mousePress(&early, Qt::LeftButton);
    EXPECT_EQ(urls.opened.size(), 2);
    QTest::mouseRelease(&early, Qt::LeftButton);
    EXPECT_EQ(urls.opened.size(), 2);
}

TEST_F(HyperLinkTest, HoverColourOnlyWhenAskedFor) {
    CHyperLink hovered(QStringLiteral("x"), QStringLiteral("http://x/"), &parent,
                       CHyperLink::kDefaultOptions | CHyperLink::UseHoverColour);
    CHyperLink plain(QStringLiteral("x"), QStringLiteral("http://x/"), &parent);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent() delivers at once, without a real pointer. Both links get the same event, so only
    // the option can account for the different colours.
    QApplication::sendEvent(&hovered, &enter);
    QApplication::sendEvent(&plain, &enter);
    EXPECT_TRUE(hovered.over());
    EXPECT_EQ(hovered.textColour(), kHover);
    EXPECT_EQ(plain.textColour(), kLink);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&hovered, &leave);
    EXPECT_EQ(hovered.textColour(), kLink);

    // The colours belong to the class, so a link that already exists takes the change too. SetUp()
    // puts kHover back for the next test.
    CHyperLink::setColours(kLink, kActive, kVisited, QColor());  // the desktop's highlight
    QApplication::sendEvent(&hovered, &enter);
    EXPECT_EQ(hovered.textColour(), hovered.palette().color(QPalette::Highlight));
}

TEST_F(HyperLinkTest, ALinkThatCannotBeOpenedSaysWhyAndStaysUnvisited) {
    // The square bracket opens an IPv6 host and is never closed, so this is not a valid URL.
    CHyperLink link(QStringLiteral("Broken"), QStringLiteral("http://[broken"), &parent);
    const QString said = messageShownBy([&] { QTest::keyClick(&link, Qt::Key_Space); });
    EXPECT_EQ(said,
              "Can't open link:\n\nThere is no application associated\nwith the given filename "
              "extension.");
    EXPECT_FALSE(link.visited());
    EXPECT_TRUE(urls.opened.isEmpty());
    // A code without a text of its own gets the general message, with the number in it.
    EXPECT_EQ(CHyperLink::linkErrorText(77), "Can't open link:\n\nUnknown Error (77) occurred.");
}

TEST_F(HyperLinkTest, TheAboutDialogsLinksStayBlueInEveryState) {
    // The dialog is built after SetUp() has set other colours for active and visited. Blue in
    // those states must therefore come from the dialog.
    ui::CAboutDlg about(nullptr);
    about.show();
    auto* web = ui::findControlAs<CHyperLink>(&about, res::kAboutWebSite);
    auto* mail = ui::findControlAs<CHyperLink>(&about, res::kAboutSupportMail);
    ASSERT_NE(web, nullptr);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(ui::findControlAs<QLabel>(&about, res::kAboutVersion)->text(), "Velkaro 2.1");
    EXPECT_EQ(ui::findControlAs<QLabel>(&about, res::kAboutBuildDate)->text(), "March 21, 2002");
    EXPECT_EQ(web->link(), QString::fromLatin1(ui::CAboutDlg::kWebSite));
    EXPECT_EQ(mail->text(), QString::fromLatin1(ui::CAboutDlg::kSupportMail));
    EXPECT_EQ(mail->link(), QStringLiteral("mailto:") + ui::CAboutDlg::kSupportMail);
    EXPECT_EQ(web->font().family(), "Tahoma");

    const QColor blue(0, 0, 255);
    for (CHyperLink* link : {web, mail}) {
        EXPECT_EQ(link->textColour(), blue);
        QTest::mousePress(link, Qt::LeftButton);
        EXPECT_EQ(link->textColour(), blue);  // active
        QTest::mouseRelease(link, Qt::LeftButton);
        EXPECT_TRUE(link->visited());
        EXPECT_EQ(link->textColour(), blue);  // visited
    }
    // One opening for each link, in the order of the loop. The mail link shows the bare address,
    // but its target carries the mailto: scheme.
    EXPECT_EQ(urls.opened, (QStringList{QString::fromLatin1(ui::CAboutDlg::kWebSite),
                                        QStringLiteral("mailto:") + ui::CAboutDlg::kSupportMail}));
}

}  // namespace
}  // namespace velkaro
