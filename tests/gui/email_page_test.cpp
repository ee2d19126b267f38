// The Email page, the Edit Email Message dialog, its wizard and its tags help, offscreen,
// driven by control number.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/gui/SettingsSheets.h"
#include "gui/SheetTestSupport.h"
#include "integration/mail_test_certs.h"
#include "mail/NotificationMail.h"
#include "mail/gui/CEmailDlg.h"
#include "mail/gui/CEmailMessageDlg.h"
#include "mail/gui/CEmailTagsHelpSheet.h"
#include "mail/gui/CEmailWizardSheet.h"
#include "mail/gui/EmailWizardPage.h"
#include "mail/gui/SecureDeliveryBox.h"
#include "resources/ResourceIds.h"
#include "ui/CMyPropertyPage.h"
#include "ui/CMyPropertySheet.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

// The wizard's question before it overwrites the subject and body of the message dialog.
constexpr const char* kReplaceQuestion = "This will remove any existing entries. Are you sure?";

// A missing control is recorded with its number and null is returned. The fatal ASSERT macros
// cannot be used here because they need a function that returns void.
template <class T>
T* control(QWidget* root, int id) {
    T* found = ui::findControlAs<T>(root, id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}
QLineEdit* edit(QWidget* root, int id) {
    return control<QLineEdit>(root, id);
}

// The Email page in the program's Notification Settings sheet.
class EmailPageTest : public ::testing::Test {
protected:
    // Builds a new sheet, which destroys the one before it together with its pages. A test that
    // opens twice sets page to null first; otherwise the old pointer would satisfy the last
    // assertion even if the page were not found.
    void open() {
        sheet = assembleSheet(SheetKind::Notification, settingsPages(), f.context(), nullptr);
        sheet->show();
        // The page is looked up by dialog number, so these tests do not depend on its position;
        // one test checks the position separately.
        for (int i = 0; i < sheet->pageCount(); ++i) {
            if (sheet->page(i)->dialogId() == res::kEmailPage) {
                ASSERT_TRUE(sheet->setActivePage(i));
                page = sheet->page(i);
            }
        }
        ASSERT_NE(page, nullptr);
    }

    // Declared before the sheet and so destroyed after it, because the sheet is assembled from
    // this fixture's context.
    test::SheetFixture f;
    std::unique_ptr<ui::CMyPropertySheet> sheet;
    // Points into the sheet, which owns the page; it is stale as soon as the sheet is replaced.
    ui::CMyPropertyPage* page = nullptr;
};

TEST_F(EmailPageTest, ItIsTheSecondPageOfNotificationSettingsAndShowsTheFourValues) {
    // The values are set in the live settings before the sheet is built, since the page fills its
    // boxes from them when it opens.
    f.settings.email.smtpHost.set("mail.example.net");
    f.settings.email.smtpPort.store(2525);
    f.settings.email.fromName.set("Watch");
    f.settings.email.fromEmail.set("watch@example.net");
    open();
    ASSERT_GE(sheet->pageCount(), 2);
    EXPECT_EQ(sheet->page(1), page);
    EXPECT_EQ(page->title(), "Email");
    EXPECT_EQ(edit(page, res::kSmtpHostBox)->text(), "mail.example.net");
    EXPECT_EQ(edit(page, res::kSmtpPortBox)->text(), "2525");
    EXPECT_EQ(edit(page, res::kFromNameBox)->text(), "Watch");
    EXPECT_EQ(edit(page, res::kFromEmailBox)->text(), "watch@example.net");
    EXPECT_TRUE(test::saveScreenshotIfAsked(*sheet, "VELKARO_SCREENSHOT_EMAIL_PAGE"));
    EXPECT_TRUE(ui::findControl(page, res::kSmtpHostBox)
                    ->toolTip()
                    .contains("The SMTP server to be used for email notification."));
    for (const int id :
         {res::kSmtpPortBox, res::kFromNameBox, res::kFromEmailBox, res::kEmailMessageButton}) {
        EXPECT_FALSE(ui::findControl(page, id)->toolTip().isEmpty()) << id;
    }
}

TEST_F(EmailPageTest, ThePortMustLieBetweenOneAndAllThePorts) {
    struct Case {
        const char* typed;
        const char* refusal;  // nullptr: accepted
    };
    // The order matters: the refused rows expect the stored port to be still the default 25, so
    // they have to come before the first accepted row, which stores 1. The bounds themselves, 1
    // and 65535, are accepted and their outer neighbours refused.
    const Case cases[] = {{"0", "Please enter an integer between 1 and 65535."},
                          {"65536", "Please enter an integer between 1 and 65535."},
                          {"", "Please enter an integer."},
                          {"1", nullptr},
                          {"65535", nullptr}};
    for (const Case& c : cases) {
        // The prompt keeps what it has shown, so it is cleared for each row to compare that row's
        // message alone.
        f.prompt.clear();
        page = nullptr;
        open();
        edit(page, res::kSmtpPortBox)->setText(QString::fromLatin1(c.typed));
        sheet->accept();
        if (c.refusal != nullptr) {
            // A refusal keeps the sheet open, so the user can correct the value, and stores
            // nothing.
            EXPECT_TRUE(sheet->isVisible()) << c.typed;
            EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{c.refusal}) << c.typed;
            EXPECT_EQ(f.storedWord(SettingId::SmtpPort), 25U) << c.typed;
        } else {
            EXPECT_FALSE(sheet->isVisible()) << c.typed;
            EXPECT_TRUE(f.prompt.shown().empty()) << c.typed;
            EXPECT_EQ(f.storedWord(SettingId::SmtpPort), std::stoul(c.typed)) << c.typed;
        }
    }
}

TEST_F(EmailPageTest, OkStoresTheFourValuesAndCancelNone) {
    open();
    edit(page, res::kSmtpHostBox)->setText("relay.example.org");
    edit(page, res::kSmtpPortBox)->setText("587");
    edit(page, res::kFromNameBox)->setText("Night Watch");
    edit(page, res::kFromEmailBox)->setText("night@example.org");
    // After Cancel neither side has changed: the store still gives the default host and the live
    // settings the default port.
    sheet->reject();
    EXPECT_EQ(f.storedText(SettingId::SmtpHost), "smtp.example.com");
    EXPECT_EQ(f.settings.email.smtpPort.load(), 25U);

    page = nullptr;
    open();
    edit(page, res::kSmtpHostBox)->setText("relay.example.org");
    edit(page, res::kSmtpPortBox)->setText("587");
    edit(page, res::kFromNameBox)->setText("Night Watch");
    edit(page, res::kFromEmailBox)->setText("night@example.org");
    sheet->accept();
    EXPECT_EQ(f.storedText(SettingId::SmtpHost), "relay.example.org");
    EXPECT_EQ(f.storedWord(SettingId::SmtpPort), 587U);
    EXPECT_EQ(f.storedText(SettingId::FromName), "Night Watch");
    EXPECT_EQ(f.storedText(SettingId::FromEmail), "night@example.org");
    // OK updates the live settings as well as the store, so the running program uses the new relay
    // without a restart.
    EXPECT_EQ(f.settings.email.smtpHost.get(), "relay.example.org");
    EXPECT_EQ(f.settings.effectiveSmtpPort(), 587U);
}

TEST_F(EmailPageTest, MessageOpensTheDialogWhoseOkHoldsAfterTheSheetIsCancelled) {
    f.settings.email.emailSubject.set("Alarm on #HOSTNAME#");
    // Templates are kept with CR LF while the text box works with LF alone, so the body is
    // converted when the dialog opens and again on OK.
    f.settings.email.emailBody.set("Line one\r\nLine two");
    open();
    // The click does not return while the dialog is open, so whileModal runs the second function
    // from within the dialog's own event loop. An ASSERT in there leaves only that function, not
    // the test.
    ASSERT_TRUE(
        test::whileModal([&] { control<QPushButton>(page, res::kEmailMessageButton)->click(); },
                         [](QWidget* modal) {
                             auto* dialog = qobject_cast<CEmailMessageDlg*>(modal);
                             ASSERT_NE(dialog, nullptr);
                             EXPECT_EQ(dialog->windowTitle(), "Edit Email Message");
                             EXPECT_EQ(dialog->subjectBox()->text(), "Alarm on #HOSTNAME#");
                             EXPECT_EQ(dialog->bodyBox()->toPlainText(), "Line one\nLine two");
                             dialog->subjectBox()->setText("Changed");
                             // The trailing line break has to survive the conversion: "A\nB\n" is
                             // stored as "A\r\nB\r\n".
                             dialog->bodyBox()->setPlainText("A\nB\n");
                             control<QPushButton>(dialog, res::kIdOk)->click();
                         }));
    // The dialog stores its texts on its own OK, so rejecting the sheet afterwards does not take
    // them back.
    sheet->reject();
    EXPECT_EQ(f.storedText(SettingId::EmailSubject), "Changed");
    EXPECT_EQ(f.storedText(SettingId::EmailBody), "A\r\nB\r\n");
    EXPECT_EQ(f.settings.email.emailBody.get(), "A\r\nB\r\n");
}

// The secure delivery below the page's own controls, with the password in a file, so
// that no test reaches a keyring.
class EmailSecurityTest : public EmailPageTest {
protected:
    // The list index is the stored value of SmtpSecurity: 0 is plain SMTP and 1 is STARTTLS, the
    // one the relay test uses.
    QComboBox* security() { return control<QComboBox>(page, res::kSmtpSecurityList); }
    QString state() { return control<QLabel>(page, res::kSmtpPasswordState)->text(); }
    // Fills in a login with the password directed to the test's file. Nothing is stored until the
    // sheet is accepted.
    void fill(const QString& user, int securityIndex, const QString& password) {
        edit(page, res::kSmtpUserBox)->setText(user);
        edit(page, res::kSmtpPasswordFileBox)
            ->setText(QString::fromStdString(passwordFile.string()));
        security()->setCurrentIndex(securityIndex);
        edit(page, res::kSmtpPasswordBox)->setText(password);
    }

    // Built from the fixture's directory, which exists by then because base class members are
    // initialised first. The file itself is absent until a test or the page writes it.
    std::filesystem::path passwordFile = f.dir / "smtp-password";
};

TEST_F(EmailSecurityTest, AStoredFileWithoutTheNewValuesShowsPlainWithoutALogin) {
    open();
    EXPECT_EQ(security()->currentIndex(), 0);
    EXPECT_EQ(security()->currentText(), "None (plain SMTP)");
    for (const int id : {res::kSmtpUserBox, res::kSmtpPasswordBox, res::kSmtpCaFileBox,
                         res::kSmtpPasswordFileBox}) {
        EXPECT_TRUE(edit(page, id)->text().isEmpty()) << id;
    }
    EXPECT_EQ(state(), "No login: mail is sent without a password.");
    EXPECT_EQ(edit(page, res::kSmtpPasswordBox)->echoMode(), QLineEdit::Password);
    // Counts through the control numbers, so the security controls from the list to the password
    // file box have to stay numbered without a gap.
    for (int id = res::kSmtpSecurityList; id <= res::kSmtpPasswordFileBox; ++id) {
        EXPECT_FALSE(ui::findControl(page, id)->toolTip().isEmpty()) << id;
    }
    EXPECT_TRUE(ui::findControl(page, res::kSmtpPasswordBox)
                    ->toolTip()
                    .contains("never in the settings file"));
}

TEST_F(EmailSecurityTest, OkStoresTheValuesAndThePasswordInItsFileOnly) {
    open();
    fill("op", 1, "Secret pw 9");
    edit(page, res::kSmtpCaFileBox)->setText("/etc/velkaro/ca.pem");
    sheet->accept();
    // On failure this prints the first message shown, which tells why the sheet refused to close.
    ASSERT_FALSE(sheet->isVisible()) << (f.prompt.shown().empty() ? "" : f.prompt.shown()[0]);
    EXPECT_EQ(f.storedWord(SettingId::SmtpSecurity), 1U);
    EXPECT_EQ(f.storedText(SettingId::SmtpUser), "op");
    EXPECT_EQ(f.storedText(SettingId::SmtpCaFile), "/etc/velkaro/ca.pem");
    EXPECT_EQ(f.storedText(SettingId::SmtpPasswordFile), passwordFile.string());
    // The password is written as one line, with a line feed added that is not part of it.
    EXPECT_EQ(test::readFile(passwordFile), "Secret pw 9\n");
    struct stat info {};
    ASSERT_EQ(::stat(passwordFile.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    // Searches the whole settings file, so the password would be found under whatever name it had
    // been written.
    EXPECT_EQ(test::readFile(f.dir / "config" / "settings.reg").find("Secret pw 9"),
              std::string::npos);

    page = nullptr;
    open();
    EXPECT_EQ(security()->currentIndex(), 1);
    // A stored password is not put back into its box; the state line only says where it is kept.
    EXPECT_TRUE(edit(page, res::kSmtpPasswordBox)->text().isEmpty());
    EXPECT_EQ(state(), QString::fromStdString("A password is stored in the password file " +
                                              passwordFile.string() + "."));
}

TEST_F(EmailSecurityTest, CancelStoresNoPassword) {
    open();
    fill("op", 2, "Secret pw 9");
    sheet->reject();
    // Typing a password and naming its file write nothing; the file is created only once the sheet
    // is accepted.
    EXPECT_FALSE(std::filesystem::exists(passwordFile));
    EXPECT_EQ(f.storedText(SettingId::SmtpUser), "");
}

TEST_F(EmailSecurityTest, ALoginWithoutEncryptionOrAnUnknownSecurityIsRefused) {
    open();
    // A user together with index 0 is the refused combination. The check comes before anything is
    // saved, which is why no password file may exist afterwards.
    fill("op", 0, "Secret pw 9");
    sheet->accept();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{"A login is never sent over an unencrypted connection: "
                                       "choose STARTTLS or TLS, or leave the user empty."});
    EXPECT_FALSE(std::filesystem::exists(passwordFile));
    sheet->reject();

    // A stored 7 matches no entry of the list. The page then selects nothing, index -1, and OK
    // insists on a choice, so an unknown value does not quietly turn into plain SMTP.
    f.settings.email.smtpSecurity.store(7);
    f.prompt.clear();
    page = nullptr;
    open();
    EXPECT_EQ(security()->currentIndex(), -1) << "never shown as plain";
    sheet->accept();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(f.prompt.shown(),
              std::vector<std::string>{"Please choose how the connection is protected."});
}

TEST_F(EmailSecurityTest, ForgetRemovesTheStoredPasswordAtOnce) {
    // The file has to exist with owner-only permissions before the page opens, because the state
    // line is worked out from it at that time.
    test::writeFile(passwordFile, "old\n");
    ::chmod(passwordFile.c_str(), 0600);
    f.settings.email.smtpSecurity.store(1);
    f.settings.email.smtpUser.set("op");
    f.settings.email.smtpPasswordFile.set(passwordFile.string());
    open();
    EXPECT_TRUE(state().startsWith("A password is stored"));
    // The first click is answered with no and must leave the file alone; the second is answered
    // with yes.
    f.prompt.declineQuestions(true);
    control<QPushButton>(page, res::kSmtpForgetPassword)->click();
    EXPECT_TRUE(std::filesystem::exists(passwordFile));
    f.prompt.declineQuestions(false);
    control<QPushButton>(page, res::kSmtpForgetPassword)->click();
    // The file goes while the sheet is still open, so Forget does not wait for OK and Cancel could
    // not bring it back.
    EXPECT_FALSE(std::filesystem::exists(passwordFile));
    EXPECT_TRUE(state().startsWith("No password is stored")) << state().toStdString();
    // Both clicks asked, the declined one included. The size is asserted because the next check
    // reads the second entry.
    ASSERT_EQ(f.prompt.shown().size(), 2U);
    EXPECT_EQ(f.prompt.shown()[1],
              "Remove the password stored in the password file " + passwordFile.string() + "?");

    // A password file others may read is named with the reason, as delivery would refuse it.
    test::writeFile(passwordFile, "old\n");
    ::chmod(passwordFile.c_str(), 0644);
    // The signal is emitted by hand because the path has not changed; it makes the page look at
    // the file again. Mode 0644 lets group and others read it, and the state line reports the
    // mode.
    edit(page, res::kSmtpPasswordFileBox)->editingFinished();
    EXPECT_TRUE(state().contains("may be accessed by others (mode 0644)")) << state().toStdString();
}

// Set up from the page alone, the next notice goes out through an authenticated STARTTLS
// relay (aiosmtpd with a certificate of a throw-away authority).
TEST_F(EmailSecurityTest, ThePageAloneSetsUpDeliveryThroughAnAuthenticatedRelay) {
    test::TestCertificates certs;
    // Without certificates the relay cannot offer STARTTLS, so the test stops here with the
    // reason.
    ASSERT_TRUE(certs.made()) << certs.error();
    const auto relay = test::secureServer(certs, "starttls", "server");
    open();
    edit(page, res::kSmtpHostBox)->setText("localhost");
    // The port is taken from the running relay instead of being fixed in the test.
    edit(page, res::kSmtpPortBox)->setText(QString::number(relay->port()));
    fill(test::kSecureUser, 1, test::kSecurePassword);
    // The relay's certificate comes from an authority the system does not know, so the page has to
    // name that authority for verification to succeed.
    edit(page, res::kSmtpCaFileBox)->setText(QString::fromStdString(certs.file("ca.pem")));
    sheet->accept();
    ASSERT_FALSE(sheet->isVisible());

    // The server settings are derived from the live settings the sheet has just changed, so the
    // mail depends on what the page stored and on no other set-up.
    const mail::MailResult sent = mail::sendNotificationMail(
        mail::mailServerSettingsFrom(f.settings), "ops@example.org", "CPU on db1", "97 %");
    EXPECT_TRUE(sent.ok) << sent.failure.step << ": " << sent.failure.reply;
    // The count is asserted first because the message is then read by its index.
    ASSERT_EQ(relay->stored(), 1);
    EXPECT_EQ(test::readWithPythonEmail(relay->message(0))["subject"], "CPU on db1");
}

// The message dialog on its own, shown without blocking, so that its wizard is the one
// modal window a test drives.
class EmailMessageTest : public ::testing::Test {
protected:
    // Only the live settings are changed here. The store keeps its defaults, which lets a test
    // tell a stored template from an opened one.
    EmailMessageTest() {
        f.settings.email.emailSubject.set("Old subject");
        f.settings.email.emailBody.set("Old\r\nbody");
    }
    // Each call replaces the dialog with a new one that reads the live settings again.
    void open() {
        dialog = std::make_unique<CEmailMessageDlg>(
            CEmailMessageDlg::Deps{f.settings, f.store, f.prompt}, nullptr);
        dialog->show();
    }
    // Clicks "Wizard..." and hands the wizard to `drive`, which closes it.
    void wizard(const std::function<void(CEmailWizardSheet&)>& drive) {
        // The wizard button blocks until the wizard closes, so the wizard is driven from within
        // its event loop.
        ASSERT_TRUE(test::whileModal(
            [&] { control<QPushButton>(dialog.get(), res::kEmailWizardButton)->click(); },
            [&](QWidget* modal) {
                auto* sheet = qobject_cast<CEmailWizardSheet*>(modal);
                ASSERT_NE(sheet, nullptr);
                drive(*sheet);
                // If drive leaves early through a failed ASSERT, the wizard is still open;
                // rejecting it here ends the modal loop, without which the click would not return.
                if (sheet->isVisible()) {
                    sheet->reject();
                }
            }));
    }
    // Unticks the boxes of a wizard page whose labels are given.
    static void untick(CEmailWizardSheet& sheet, int pageIndex,
                       std::initializer_list<const char*> labels) {
        // Labels are compared exactly and in full. One that matches no box changes nothing and
        // records no failure, so the labels in the tests have to follow the wizard's wording.
        for (QCheckBox* box : sheet.wizardPage(pageIndex)->boxes()) {
            for (const char* label : labels) {
                if (box->text() == QLatin1String(label)) {
                    box->setChecked(false);
                }
            }
        }
    }
    QString subject() const { return dialog->subjectBox()->text(); }
    QString body() const { return dialog->bodyBox()->toPlainText(); }

    // Declared first so that it outlives the dialog, which is built from its settings, store and
    // prompt.
    test::SheetFixture f;
    std::unique_ptr<CEmailMessageDlg> dialog;
};

TEST_F(EmailMessageTest, CancelDiscardsAndOkStoresBothTemplatesWithCrLf) {
    open();
    EXPECT_EQ(dialog->dialogId(), res::kEmailMessageDialog);
    dialog->subjectBox()->setText("New");
    dialog->bodyBox()->setPlainText("one\ntwo");
    control<QPushButton>(dialog.get(), res::kIdCancel)->click();
    EXPECT_FALSE(dialog->isVisible());
    // The store still holds its default because the fixture's constructor did not write to it; the
    // line below checks the live value.
    EXPECT_EQ(f.storedText(SettingId::EmailSubject), "Empty subject");
    EXPECT_EQ(f.settings.email.emailSubject.get(), "Old subject");

    open();
    EXPECT_EQ(subject(), "Old subject");
    dialog->subjectBox()->setText("New");
    dialog->bodyBox()->setPlainText("one\ntwo");
    control<QPushButton>(dialog.get(), res::kIdOk)->click();
    EXPECT_EQ(f.storedText(SettingId::EmailSubject), "New");
    // The break typed as LF is stored as CR LF, and none is added at the end.
    EXPECT_EQ(f.storedText(SettingId::EmailBody), "one\r\ntwo");
}

TEST_F(EmailMessageTest, BothBoxesUseTheSystemsFixedFontAndTheBodyScrollsBothWays) {
    open();
    // The expected family is asked of the system, so the test holds on machines with different
    // fixed fonts.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(dialog->subjectBox()->font().family(), fixed);
    EXPECT_EQ(dialog->bodyBox()->font().family(), fixed);
    // The style strategy is a set of flags, so only the antialiasing bit is compared.
    EXPECT_EQ(dialog->bodyBox()->font().styleStrategy() & QFont::PreferAntialias,
              QFont::PreferAntialias);
    EXPECT_EQ(dialog->bodyBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
    for (const int id : {res::kEmailSubjectBox, res::kEmailBodyBox, res::kEmailWizardButton,
                         res::kEmailHelpButton}) {
        EXPECT_FALSE(ui::findControl(dialog.get(), id)->toolTip().isEmpty()) << id;
    }
}

TEST_F(EmailMessageTest, EveryBoxOfEveryPageFillsBothBoxes) {
    open();
    wizard([](CEmailWizardSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "Email Message Wizard");
        ASSERT_EQ(sheet.pageCount(), 3);
        EXPECT_EQ(sheet.page(0)->title(), "Host");
        EXPECT_EQ(sheet.page(1)->title(), "Settings");
        EXPECT_EQ(sheet.page(2)->title(), "Resources");
        const int dialogs[] = {206, 207, 208};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sheet.page(i)->dialogId(), dialogs[i]);
            // Visiting every page matters: a page that was not shown adds nothing to the message,
            // as the test that accepts straight away shows.
            ASSERT_TRUE(sheet.setActivePage(i));
            for (QCheckBox* box : sheet.wizardPage(i)->boxes()) {
                EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
            }
        }
        // Goes back to the second page only for the screenshot; the pages visited earlier still
        // count.
        ASSERT_TRUE(sheet.setActivePage(1));
        EXPECT_TRUE(test::saveScreenshotIfAsked(sheet, "VELKARO_SCREENSHOT_EMAIL_WIZARD"));
        sheet.accept();
    });
    // Comparing the whole list shows that accepting asked exactly once, for all three pages
    // together.
    EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{kReplaceQuestion});
    EXPECT_EQ(f.prompt.icons(), std::vector<PromptIcon>{PromptIcon::Question});
    // The resource name at the end comes from the Settings page; the first two tags come from the
    // Host page. Two spaces separate them.
    EXPECT_EQ(subject(), "#HOSTNAME#  #IP#  #RESNAME#");
    EXPECT_TRUE(body().startsWith(
        "Uptime: #UPDAYS# days, #UPHOURS# hours, #UPMINUTES# minutes, #UPSECONDS# seconds\n"));
    EXPECT_TRUE(body().endsWith("\n  Network Total: #NETTOTAL# kB/sec"));
    EXPECT_TRUE(test::saveScreenshotIfAsked(*dialog, "VELKARO_SCREENSHOT_EMAIL_MESSAGE"));
    control<QPushButton>(dialog.get(), res::kIdOk)->click();
    const std::string stored = f.storedText(SettingId::EmailBody);
    // The stored body has CR LF throughout, so the blank line between the Host part and the
    // SETTINGS heading appears as two pairs in a row.
    EXPECT_NE(stored.find("#BOOTTIME#\r\n\r\nSETTINGS\r\nHostlist Interval"), std::string::npos);
    EXPECT_EQ(f.storedText(SettingId::EmailSubject), "#HOSTNAME#  #IP#  #RESNAME#");
}

TEST_F(EmailMessageTest, OnlySecondsOfTheUptimeGiveTheirLine) {
    open();
    wizard([](CEmailWizardSheet& sheet) {
        untick(sheet, 0,
               {"Days current host has been up", "Hours current host has been up",
                "Minutes current host has been up"});
        sheet.accept();
    });
    // With days, hours and minutes unticked, the line closes up around what is left: no comma or
    // gap remains before the seconds, and the boot line follows as usual.
    EXPECT_TRUE(body().startsWith("Uptime: #UPSECONDS# seconds\n  Boot: "));
}

TEST_F(EmailMessageTest, OkStraightAwayGivesOnlyTheHostPage) {
    open();
    // Only the first page has been shown when the wizard is accepted, so the other two add neither
    // text nor headings although their boxes are ticked.
    wizard([](CEmailWizardSheet& sheet) { sheet.accept(); });
    EXPECT_EQ(subject(), "#HOSTNAME#  #IP#");
    EXPECT_EQ(body(),
              "Uptime: #UPDAYS# days, #UPHOURS# hours, #UPMINUTES# minutes, #UPSECONDS# seconds\n"
              "  Boot: #BOOTDATE#, #BOOTTIME#");
}

TEST_F(EmailMessageTest, OnlyTheCurrentValueOfItsGroup) {
    open();
    wizard([](CEmailWizardSheet& sheet) {
        ASSERT_TRUE(sheet.setActivePage(1));
        // Unticking the resource name takes its tag out of the subject as well as its line out of
        // the body.
        untick(
            sheet, 1,
            {"The name of the resource triggered", "The trigger value for the triggered resource"});
        // The last page has to be shown too, since the expected text runs on from the triggered
        // resource into the memory lines.
        ASSERT_TRUE(sheet.setActivePage(2));
        sheet.accept();
    });
    EXPECT_EQ(subject(), "#HOSTNAME#  #IP#");
    // One ticked box is enough to keep the group's heading, followed directly by that value, a
    // blank line and the next part.
    EXPECT_TRUE(
        body().contains("\n\nTRIGGERED RESOURCE\nCurrent Value: #RESCUR#\n\n    Memory Used"));
    EXPECT_FALSE(body().contains("Resource Name"));
    EXPECT_FALSE(body().contains("Trigger Value"));
}

TEST_F(EmailMessageTest, CancelAtTheConfirmationKeepsTheBoxes) {
    open();
    dialog->subjectBox()->setText("Typed since");
    // The wizard itself is accepted and only its question is declined. The typed subject then
    // stays, unlike after cancelling the wizard, which puts the opening values back.
    f.prompt.declineQuestions(true);
    wizard([](CEmailWizardSheet& sheet) { sheet.accept(); });
    EXPECT_EQ(f.prompt.shown(), std::vector<std::string>{kReplaceQuestion});
    EXPECT_EQ(subject(), "Typed since");
    // The fixture set this body with CR LF; the box gives it back with LF alone.
    EXPECT_EQ(body(), "Old\nbody");
}

TEST_F(EmailMessageTest, CancellingTheWizardResetsTheBoxesToTheOpeningValues) {
    open();
    dialog->subjectBox()->setText("Typed since");
    dialog->bodyBox()->setPlainText("typed\nsince");
    // Cancelling needs no confirmation, yet it discards what was typed into the dialog since it
    // opened.
    wizard([](CEmailWizardSheet& sheet) { sheet.reject(); });
    EXPECT_TRUE(f.prompt.shown().empty());
    EXPECT_EQ(subject(), "Old subject");
    EXPECT_EQ(body(), "Old\nbody");
    // Each run starts with every box ticked again.
    wizard([](CEmailWizardSheet& sheet) {
        untick(sheet, 0, {"IP address of current host"});
        sheet.reject();
    });
    // A third run shows that the box unticked before is ticked again, so choices are not carried
    // over from one run to the next.
    wizard([](CEmailWizardSheet& sheet) {
        for (QCheckBox* box : sheet.wizardPage(0)->boxes()) {
            EXPECT_TRUE(box->isChecked());
        }
        sheet.reject();
    });
}

TEST_F(EmailMessageTest, HelpTwiceLeavesOneTagsSheetInFront) {
    open();
    auto* help = control<QPushButton>(dialog.get(), res::kEmailHelpButton);
    help->click();
    CEmailTagsHelpSheet* first = dialog->helpSheet();
    ASSERT_NE(first, nullptr);
    // The second click has to find the open sheet and reuse it; the same pointer and the single
    // child below both show that no other was made.
    help->click();
    EXPECT_EQ(dialog->helpSheet(), first);
    EXPECT_EQ(dialog->findChildren<CEmailTagsHelpSheet*>().size(), 1);
    EXPECT_TRUE(first->isVisible());
    // The help does not block the message dialog, so tags can be read while the text is being
    // edited.
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowTitle(), "Email Tags Help");
    struct Expected {
        const char* caption;
        int tags;
        const char* firstTag;
        const char* firstMeaning;
    };
    // Each row gives a tab's caption, its number of tags and its first entry, which pins the order
    // of the tabs and the start of each list.
    const Expected pages[] = {
        {"Host", 8, "#IP#", "IP address of current host"},
        {"Settings", 13, "#QUERYVAL#", "Interval in seconds between queries (1-60)"},
        {"Resources", 12, "#MEMUSED#", "Current memory usage (MB)"}};
    const int dialogs[] = {174, 176, 178};
    ASSERT_EQ(first->tabs()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first->tabs()->tabText(i), pages[i].caption);
        // The cast relies on the tabs holding property pages, whose dialog numbers are then
        // compared.
        EXPECT_EQ(static_cast<ui::CMyPropertyPage*>(first->tabs()->widget(i))->dialogId(),
                  dialogs[i]);
        auto* tags = control<QTreeWidget>(first->tabs()->widget(i), res::kEmailTagsList);
        ASSERT_NE(tags, nullptr);
        EXPECT_EQ(tags->topLevelItemCount(), pages[i].tags);
        EXPECT_EQ(tags->topLevelItem(0)->text(0), pages[i].firstTag);
        EXPECT_EQ(tags->topLevelItem(0)->text(1), pages[i].firstMeaning);
    }
    // The heaviest processes, beyond the fired resource's own tags.
    auto* settingsTags = control<QTreeWidget>(first->tabs()->widget(1), res::kEmailTagsList);
    // The Settings tab has 13 tags, so index 12 is the last one.
    EXPECT_EQ(settingsTags->topLevelItem(12)->text(0), "#TOPPROCS#");
    first->close();
    // The dialog may not forget the sheet until events have been processed, so the test waits for
    // the pointer to become null before it clicks again.
    ASSERT_TRUE(test::processUntil([&] { return dialog->helpSheet() == nullptr; }));
    help->click();
    // After the closed sheet has gone, Help has to open another instead of using the old pointer.
    EXPECT_NE(dialog->helpSheet(), nullptr);
}

}  // namespace
}  // namespace velkaro
