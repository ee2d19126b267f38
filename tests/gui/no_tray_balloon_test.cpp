// Balloons on a desktop without a tray reach the desktop's notification service: a fake
// org.freedesktop.Notifications of this test on a private session bus (run by
// dbus-run-session, see tests/CMakeLists.txt). Skipped outside such a bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdlib>

#include "gui/VisualNoticeFixture.h"

namespace velkaro {
namespace {

// Takes notifications as a desktop's notification service would, on a bus connection of
// its own, and remembers them.
class FakeNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The fields stand in the order in which Notify() fills them by braces; swapping two strings
    // here would still compile and mix up the notices.
    struct Notice {
        QString app, icon, summary, body;
        int timeout = 0;
    };
    std::vector<Notice> received;

public slots:
    // QtDBus derives the D-Bus signature from these parameter types, so the unused ones must stay
    // for a caller's Notify to match this slot.
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int timeout) {
        received.push_back({app, icon, summary, body, timeout});
        // The count after the push serves as the id, so the first notice gets 1; the protocol does
        // not allow 0.
        return static_cast<uint>(received.size());
    }
    // Claims that bodies are read as markup, which fits the escaped body expected in the last
    // test.
    QStringList GetCapabilities() {
        return {QStringLiteral("body"), QStringLiteral("body-markup")};
    }
};

class NoTrayBalloon : public test::VisualNoticeFixture {
protected:
    void SetUp() override {
        VisualNoticeFixture::SetUp();
        if (std::getenv("VELKARO_PRIVATE_BUS") == nullptr) {
            GTEST_SKIP() << "needs the private session bus of dbus-run-session";
        }
        // With the fake tray absent, the balloon has to go elsewhere; line by line the tests check
        // that the tray got nothing.
        fake->available = false;
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-notification-service")));
        ASSERT_TRUE(bus->isConnected());
        // The object is there before the name is claimed, so a caller who finds the name also
        // finds the object.
        ASSERT_TRUE(bus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                        QDBusConnection::ExportAllSlots));
        // Fails if another program owns the name, as a running desktop's own service would.
        ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    void TearDown() override {
        // Null when SetUp() skipped, since TearDown() runs even then.
        if (bus) {
            bus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            bus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            // Without this, connectToBus() in the next test would hand back the old connection of
            // the same name.
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-service"));
        }
        VisualNoticeFixture::TearDown();
    }

    // Declared before the connection, so it outlives it.
    FakeNotificationService service;
    std::unique_ptr<QDBusConnection> bus;
};

TEST_F(NoTrayBalloon, AVisualNoticesBalloonReachesTheNotificationService) {
    choose(true, false, false, true, 5);
    fire();
    ASSERT_TRUE(noticeEnded());
    ASSERT_TRUE(test::processUntil([&] { return service.received.size() == 1; }));
    const auto& notice = service.received[0];
    EXPECT_EQ(notice.app, "Velkaro");
    EXPECT_EQ(notice.icon, "dialog-information");
    EXPECT_EQ(notice.summary, "db-01 (10.0.0.7)");
    EXPECT_EQ(notice.body, "Resource: \tCPU Load (%)\nCurrent Value: \t97\nTrigger Value: \t90");
    // The protocol counts in milliseconds: ten seconds.
    EXPECT_EQ(notice.timeout, 10000);
    EXPECT_TRUE(fake->messages.empty());
    EXPECT_FALSE(tray->animating());  // no tray, no flashing
}

TEST_F(NoTrayBalloon, AProblemBalloonIsCutAndItsTextShownAsTyped) {
    // As the monitoring threads show their problems.
    std::thread worker([this] {
        TrayNotices& notices = *tray;
        notices.showBalloon("Could not resolve <nowhere> & beyond", std::string(80, 't'),
                            BalloonIcon::Warning, 10);
    });
    // The worker must finish while this thread handles no events, so a showBalloon() that waited
    // for the GUI thread would hang here.
    worker.join();
    ASSERT_TRUE(test::processUntil([&] { return service.received.size() == 1; }));
    const auto& notice = service.received[0];
    // The second argument is the title: 80 letters go in, 63 arrive.
    EXPECT_EQ(notice.summary, QString(63, QLatin1Char('t')));
    // Unescaped, "<nowhere>" would be taken for a tag.
    EXPECT_EQ(notice.body, "Could not resolve &lt;nowhere&gt; &amp; beyond");
    EXPECT_EQ(notice.icon, "dialog-warning");
}

}  // namespace
}  // namespace velkaro

#include "no_tray_balloon_test.moc"
