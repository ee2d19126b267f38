// The three dialogs of the maker's web services against a real lighttpd that stands in for
// the maker's server; offscreen, links go to a recorder. With VELKARO_SCREENSHOT_DIR set,
// the dialogs are also saved as pictures there (docs/make-screenshots.sh).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>

#include "gui/GuiTestSupport.h"
#include "gui/UrlRecorder.h"
#include "resources/ResourceIds.h"
#include "support/RecordingPrompt.h"
#include "support/WebServer.h"
#include "ui/CHyperLink.h"
#include "ui/ControlId.h"
#include "web/gui/CCommunicatorDlg.h"
#include "web/gui/CFeedbackDlg.h"
#include "web/gui/CUpdateCheckDlg.h"

namespace velkaro {
namespace {

// Drives the update check, communicator and feedback dialogs through their real widgets and
// compares what a user would see with what the server was told to answer. A typical case queues a
// reply for a path, builds a dialog on services(), shows it and waits in settle() until its
// request is over, then reads labels, link and text boxes by resource id. The fixture's server,
// prompt and link recorder are fresh for each case, so their request, message and address lists
// start empty. Replies have to be queued before the dialog asks for them.
constexpr const char* kNewVersion = "http://www.example.com/get\n$VERSION\n2.2\nFaster.\n";

class WebDialogsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start
    // shows up here and not as a series of timeouts in settle().
    void SetUp() override { ASSERT_TRUE(server.running()); }

    MakerServices services() const { return MakerServices(server.hostPort()); }
    // Shows the dialog and lets its request finish and hand over its result.
    template <typename Dialog>
    bool showAndSettle(Dialog& dialog) {
        dialog.show();
        return settle(dialog);
    }
    // Used without show() for a dialog that was already shown, including one that has been
    // rejected while its request was still under way.
    template <typename Dialog>
    bool settle(Dialog& dialog) {
        // The event loop has to run while waiting, because the answer reaches the dialog through
        // it. After 15 seconds the wait gives up and returns false, which the callers turn into a
        // fatal failure.
        const bool done = test::processUntil([&] { return dialog.requestsDone(); }, 15000);
        // One more pass delivers what the finished request may have left in the event queue, so
        // the checks that follow see the final widgets.
        QCoreApplication::processEvents();
        return done;
    }
    static QLabel* status(QWidget* dialog) {
        return ui::findControlAs<QLabel>(dialog, res::kWebStatus);
    }
    static ui::CHyperLink* link(QWidget* dialog) {
        return ui::findControlAs<ui::CHyperLink>(dialog, res::kWebLink);
    }
    static QPlainTextEdit* box(QWidget* dialog, int id) {
        return ui::findControlAs<QPlainTextEdit>(dialog, id);
    }

    // The dialog as the screen shows it, frame included where a window manager drew one.
    static void screenshot(QWidget& dialog, const char* name) {
        const char* folder = std::getenv("VELKARO_SCREENSHOT_DIR");
        if (folder == nullptr || *folder == '\0') {
            return;
        }
        dialog.raise();
        dialog.activateWindow();
        // Raising and activating are requests to the window manager. The pause gives it time to
        // act and the dialog time to paint before the screen is copied.
        QTest::qWait(300);
        const QRect frame = dialog.frameGeometry();
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(),
                                                                    frame.width(), frame.height());
        // The offscreen platform has no real screen to copy from, so the dialog draws itself into
        // the picture instead, without a frame.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            shot = dialog.grab();
        }
        // QPixmap::save creates no folders, so the target folder must exist. A failed save fails
        // the test but lets its remaining checks run.
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/" + name));
    }

    // Declared first because members are initialised in this order, and Qt needs its application
    // object before a widget is made.
    QApplication& app = test::guiApp();
    test::WebServer server;
    test::RecordingPrompt prompt;
    test::UrlRecorder urls;
};

TEST_F(WebDialogsTest, ANewerVersionIsShownAsALinkWithItsHistory) {
    server.reply(MakerServices::kVersionPath, kNewVersion);
    CUpdateCheckDlg dialog(nullptr, services(), prompt);
    EXPECT_EQ(dialog.windowTitle(), "Checking Updates");
    EXPECT_FALSE(box(&dialog, res::kVersionHistory)->isEnabled());
    ASSERT_TRUE(showAndSettle(dialog));
    EXPECT_EQ(dialog.result(), CUpdateCheckDlg::Result::UpdateAvailable);
    // The status label and the link take turns: once there is an address to click, the link
    // carries the sentence and the plain label is hidden.
    EXPECT_TRUE(status(&dialog)->isHidden());
    ASSERT_TRUE(link(&dialog)->isVisible());
    EXPECT_EQ(link(&dialog)->text(), "Version 2.2 is available");
    EXPECT_EQ(link(&dialog)->link(), "http://www.example.com/get");
    EXPECT_EQ(link(&dialog)->textColour(), QColor(0, 0, 255));
    EXPECT_TRUE(box(&dialog, res::kVersionHistory)->isEnabled());
    EXPECT_EQ(box(&dialog, res::kVersionHistory)->toPlainText(), "2.2\nFaster.");
    screenshot(dialog, "update-check.png");
    QTest::mouseClick(link(&dialog), Qt::LeftButton);
    EXPECT_EQ(urls.opened, QStringList{"http://www.example.com/get"});
}

TEST_F(WebDialogsTest, NoUpdateForThisVersionOrAFileWithoutAVersionLine) {
    // 2.1 is the version this program reports about itself in the feedback post, so a file naming
    // 2.1 offers nothing newer. The HTML page, such as a network's login portal might return, has
    // no $VERSION line and must end the same way, not as an error.
    for (const char* file : {"http://x/\n$VERSION\n2.1\nSame.\n", "<html>portal</html>\n", ""}) {
        server.reply(MakerServices::kVersionPath, file);
        CUpdateCheckDlg dialog(nullptr, services(), prompt);
        ASSERT_TRUE(showAndSettle(dialog));
        EXPECT_EQ(dialog.result(), CUpdateCheckDlg::Result::NoUpdate) << file;
        EXPECT_EQ(status(&dialog)->text(), "No update is available");
        EXPECT_TRUE(link(&dialog)->isHidden());
        // The box is enabled because an answer arrived, even one without an update. When the
        // server cannot be reached it stays disabled.
        EXPECT_TRUE(box(&dialog, res::kVersionHistory)->isEnabled());
    }
}

TEST_F(WebDialogsTest, ATargetThatIsNoWebAddressIsShownWithoutALink) {
    // 2.2 is newer, so it is still announced, but a file: address must not become clickable. The
    // sentence therefore goes to the plain status label.
    server.reply(MakerServices::kVersionPath, "file:///etc/passwd\n$VERSION\n2.2\n");
    CUpdateCheckDlg dialog(nullptr, services(), prompt);
    ASSERT_TRUE(showAndSettle(dialog));
    EXPECT_EQ(status(&dialog)->text(), "Version 2.2 is available");
    EXPECT_TRUE(status(&dialog)->isVisible());
    EXPECT_TRUE(link(&dialog)->isHidden());
}

TEST_F(WebDialogsTest, AServerThatIsDownCannotBeResolved) {
    server.stop();
    CUpdateCheckDlg update(nullptr, services(), prompt);
    ASSERT_TRUE(showAndSettle(update));
    // The same text covers a refused connection: the address is valid here, but nothing listens on
    // it any more.
    EXPECT_EQ(status(&update)->text(), "The server name or address could not be resolved");
    EXPECT_FALSE(box(&update, res::kVersionHistory)->isEnabled());
    CCommunicatorDlg message(nullptr, services(), prompt);
    ASSERT_TRUE(showAndSettle(message));
    EXPECT_EQ(status(&message)->text(), "The server name or address could not be resolved");
    // This failure is told inside the dialog, which stays open. The separate message box is kept
    // for having no connection, as the next test shows.
    EXPECT_TRUE(prompt.shown().empty());
}

TEST_F(WebDialogsTest, WithoutAConnectionTheDialogSaysSoAndCloses) {
    // The top-level name .invalid is reserved and never resolves, so the lookup fails on any
    // machine, and the dialogs take that as having no connection.
    const MakerServices nowhere("velkaro-test.invalid");
    CUpdateCheckDlg update(nullptr, nowhere, prompt);
    ASSERT_TRUE(showAndSettle(update));
    EXPECT_FALSE(update.isVisible());
    // The qualified call is needed because CUpdateCheckDlg has a result() of its own that hides
    // the one of QDialog.
    EXPECT_EQ(update.QDialog::result(), QDialog::Rejected);
    CCommunicatorDlg message(nullptr, nowhere, prompt);
    ASSERT_TRUE(showAndSettle(message));
    EXPECT_FALSE(message.isVisible());
    CFeedbackDlg feedback(nullptr, nowhere, SystemFacts{}, prompt);
    ASSERT_TRUE(showAndSettle(feedback));
    EXPECT_FALSE(feedback.isVisible());
    const std::string said = "You must be connected to the internet for this to work";
    // One message from each of the three dialogs, in the order they were shown; a dialog that
    // prompted twice would break the comparison.
    EXPECT_EQ(prompt.shown(), (std::vector<std::string>{said, said, said}));
    EXPECT_EQ(prompt.icons().at(0), PromptIcon::Information);
}

TEST_F(WebDialogsTest, TheAutomaticModeShowsWhatTheWeeklyCheckFound) {
    UpdateCheckOutcome found;
    found.status = ServiceStatus::Done;
    // readVersionFile takes the file already split into lines. The lines after the marker come
    // back joined in the box as "2.2\nNew".
    found.file = readVersionFile({"https://www.example.com/get", "$VERSION", "2.2", "New"});
    CUpdateCheckDlg dialog(nullptr, found, prompt);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.automatic());
    EXPECT_EQ(link(&dialog)->text(), "Version 2.2 is available");
    EXPECT_EQ(box(&dialog, res::kVersionHistory)->toPlainText(), "2.2\nNew");
    // This constructor gets a finished outcome in place of the services, so showing the dialog
    // must not ask the server again. That is also why one pass of the event loop is enough above.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebDialogsTest, TheCommunicatorShowsTheMessageWithOrWithoutItsLink) {
    // Two replies queued for one path are served in turn: the first dialog gets this one, the
    // second dialog the next. "N/A" in the first line means there is no link, and the message
    // starts at the third line.
    server.reply(MakerServices::kMessagePath, "N/A\n\nAll is well.\nSee you.\n");
    server.reply(MakerServices::kMessagePath,
                 "Read the news\nhttps://www.example.com/news\nVersion 2.2 is on its way.\n"
                 "Thank you for using Velkaro.\n");
    CCommunicatorDlg plain(nullptr, services(), prompt);
    EXPECT_EQ(plain.windowTitle(), "Communicator");
    ASSERT_TRUE(showAndSettle(plain));
    EXPECT_EQ(status(&plain)->text(), "Connection established");
    EXPECT_TRUE(link(&plain)->isHidden());
    EXPECT_EQ(box(&plain, res::kCommunicatorMessage)->toPlainText(), "All is well.\nSee you.");

    CCommunicatorDlg linked(nullptr, services(), prompt);
    ASSERT_TRUE(showAndSettle(linked));
    EXPECT_TRUE(status(&linked)->isHidden());
    EXPECT_EQ(link(&linked)->text(), "Read the news");
    EXPECT_EQ(link(&linked)->link(), "https://www.example.com/news");
    EXPECT_EQ(box(&linked, res::kCommunicatorMessage)->toPlainText(),
              "Version 2.2 is on its way.\nThank you for using Velkaro.");
    screenshot(linked, "communicator.png");
}

TEST_F(WebDialogsTest, ClosingBeforeASlowScriptAnswersLeavesNothingWrittenIntoIt) {
    // The last argument holds the answer back, which leaves time to close the dialog while its
    // request is still open.
    server.reply(MakerServices::kVersionPath, kNewVersion, 200, 2.0);
    CUpdateCheckDlg dialog(nullptr, services(), prompt);
    dialog.show();
    // Without this wait the dialog might be closed before its request reached the server, and the
    // case of a late answer would not be tested.
    ASSERT_TRUE(server.waitForRequests(1));
    dialog.reject();
    // Waits until the closed dialog's request is over, so that a late write into its widgets would
    // be visible to the checks below.
    ASSERT_TRUE(settle(dialog));
    EXPECT_EQ(status(&dialog)->text(), "Connecting to server...");
    EXPECT_TRUE(link(&dialog)->isHidden());
    EXPECT_FALSE(box(&dialog, res::kVersionHistory)->isEnabled());
    EXPECT_EQ(dialog.result(), CUpdateCheckDlg::Result::None);
}

TEST_F(WebDialogsTest, ALaterDialogNeverReceivesAnEarlierOnesResult) {
    server.reply(MakerServices::kVersionPath, "http://x/first\n$VERSION\n2.5\n", 200, 2.0);
    server.reply(MakerServices::kVersionPath, "http://x/second\n$VERSION\n2.2\n");
    CUpdateCheckDlg first(nullptr, services(), prompt);
    first.show();
    ASSERT_TRUE(server.waitForRequests(1));
    first.reject();
    CUpdateCheckDlg second(nullptr, services(), prompt);
    ASSERT_TRUE(showAndSettle(second));
    ASSERT_TRUE(settle(first));  // the first request's late answer has come and gone
    EXPECT_EQ(link(&second)->text(), "Version 2.2 is available");
    EXPECT_EQ(link(&second)->link(), "http://x/second");
    EXPECT_EQ(status(&first)->text(), "Connecting to server...");
}

class FeedbackDialogTest : public WebDialogsTest {
protected:
    // Leaves the problem and place-of-use choices at their defaults, which the posted body shows
    // as "Not a problem" and "At home". Index 3 of the subject list is "A bug".
    void fill(CFeedbackDlg& dialog, const QString& comment) {
        ui::findControlAs<QComboBox>(&dialog, res::kFeedbackAbout)->setCurrentIndex(3);
        ui::findControlAs<QLineEdit>(&dialog, res::kFeedbackEmail)->setText("ops@example.org");
        ui::findControlAs<QPlainTextEdit>(&dialog, res::kFeedbackComment)->setPlainText(comment);
    }
    QPushButton* submit(QWidget* dialog) {
        return ui::findControlAs<QPushButton>(dialog, res::kFeedbackSubmit);
    }
    // Fixed values instead of the machine's own, so the posted body can be compared as one
    // literal: 6 and 1 become version=6.1, and 0x0409 is written as langid=0x0409.
    SystemFacts facts() const {
        SystemFacts f;
        f.majorVersion = 6;
        f.minorVersion = 1;
        f.languageId = 0x0409;
        f.additional = "Debian GNU/Linux 12 (bookworm)";
        return f;
    }
};

TEST_F(FeedbackDialogTest, TheFormIsPostedAndTheDialogCloses) {
    CFeedbackDlg dialog(nullptr, services(), facts(), prompt);
    ASSERT_TRUE(showAndSettle(dialog));
    EXPECT_EQ(status(&dialog)->text(), "Click on submit after you have filled out the form");
    EXPECT_EQ(ui::findControlAs<QComboBox>(&dialog, res::kFeedbackProblem)->currentText(),
              "Not a problem");
    fill(dialog, "Works well.\nThank you very much");
    screenshot(dialog, "feedback.png");
    QTest::mouseClick(submit(&dialog), Qt::LeftButton);
    // Checked before the event loop runs again: the button is disabled by the click itself, so a
    // second click cannot send the form twice.
    EXPECT_FALSE(submit(&dialog)->isEnabled());
    ASSERT_TRUE(settle(dialog));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    const auto requests = server.requests();
    // Only the post counts as a request; what the dialog does on opening to reach its ready state
    // leaves no request at the server.
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].uri, "/cgi-bin/sw_feedback/?");
    // Pins the exact bytes sent. Spaces in the chosen entries and the comment become %20, while
    // the additional text and the email address go out unencoded. The comment's line break is sent
    // as a bare CR LF.
    EXPECT_EQ(requests[0].body,
              "app_name=Velkaro&app_version=2.1&ostype=Linux&version=6.1&build=0&langid=0x0409"
              "&additional=Debian GNU/Linux 12 (bookworm)&about=A%20bug&problem=Not%20a%20problem"
              "&used=At%20home&email=ops@example.org"
              "&comment=Works%20well.\r\nThank%20you%20very%20much");
}

TEST_F(FeedbackDialogTest, AnEmptyCommentClosesWithoutSending) {
    CFeedbackDlg dialog(nullptr, services(), facts(), prompt);
    ASSERT_TRUE(showAndSettle(dialog));
    QTest::mouseClick(submit(&dialog), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // The dialog is already closed by the click; settling first gives a wrongly sent post the
    // chance to arrive before the request list is checked.
    ASSERT_TRUE(settle(dialog));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FeedbackDialogTest, AFailedPostSaysWhyAndGivesTheFormBack) {
    // A server that answers with an error gets a different text from one that cannot be reached,
    // which the second half of this test covers.
    server.reply(MakerServices::kFeedbackPath, "", 500);
    CFeedbackDlg dialog(nullptr, services(), facts(), prompt);
    ASSERT_TRUE(showAndSettle(dialog));
    fill(dialog, "Hello");
    QTest::mouseClick(submit(&dialog), Qt::LeftButton);
    ASSERT_TRUE(settle(dialog));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(status(&dialog)->text(), "Unable to complete transfer, try again later");
    EXPECT_TRUE(submit(&dialog)->isEnabled());
    EXPECT_TRUE(ui::findControlAs<QPlainTextEdit>(&dialog, res::kFeedbackComment)->isEnabled());

    server.stop();
    // The form is not filled in again. An empty comment would close the dialog without sending, so
    // reaching the new error text also shows that the typed comment survived the first failure.
    QTest::mouseClick(submit(&dialog), Qt::LeftButton);
    ASSERT_TRUE(settle(dialog));
    EXPECT_EQ(status(&dialog)->text(), "The server name or address could not be resolved");
    EXPECT_TRUE(submit(&dialog)->isEnabled());
}

}  // namespace
}  // namespace velkaro
