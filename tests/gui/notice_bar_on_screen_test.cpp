// The bar on a real X display with a window manager (tests/gui/with-window-manager.sh) and
// a panel that reserves the top of the screen: held at chosen frames by the fake clock, the screen
// shows the frame's red in the bar's 50 rows at the top of the work area and leaves
// everything below untouched; a click on the bar reaches the window beneath it; the
// window manager neither lists nor focuses it. Skipped elsewhere.
#include <QMouseEvent>
#include <QProcess>
#include <QWindow>
#include <cstdlib>

#include "gui/VisualNoticeFixture.h"
#include "notify/VisualNoticeTexts.h"

namespace velkaro {
namespace {

// A plain green window under the bar that counts the clicks it gets.
class Beneath final : public QWidget {
public:
    Beneath() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0, 160, 0));
        setPalette(palette);
    }
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

class RealScreen : public test::VisualNoticeFixture {
protected:
    void SetUp() override {
        VisualNoticeFixture::SetUp();
        if (std::getenv("VELKARO_EXPECT_WM") == nullptr ||
            QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs the X display of tests/gui/with-window-manager.sh";
        }
        // A panel along the top edge: the work area starts below it.
        panel.start(QStringLiteral("trayer"),
                    {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                     "--heighttype", "pixel", "--height", "24", "--SetDockType", "true",
                     "--SetPartialStrut", "true"});
        ASSERT_TRUE(panel.waitForStarted(5000));
        // The panel registers its strip a moment after it starts.
        ASSERT_TRUE(test::processUntil([] { return workArea().top() > 0; }, 15000))
            << "the panel reserved no room at the top";
        beneath = std::make_unique<Beneath>();
        beneath->setGeometry(workArea().left(), workArea().top(), workArea().width(), 300);
        beneath->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(beneath.get()));
        ASSERT_TRUE(shows(beneath->geometry().center(), green));
        before = grabScreen();
    }

    static QImage grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    // Whether the screen shows `colour` at `point` (it may take the X server a moment).
    static bool shows(QPoint point, QColor colour) {
        return test::processUntil([&] { return grabScreen().pixelColor(point) == colour; });
    }
    // The bar's rows on the screen have the frame's red, except the icons, the text and
    // the black line at the bottom; the rows below show the window beneath.
    void expectFrameOnScreen(int red) {
        const QRect area = workArea();
        const int top = area.top();
        const int left = area.left() + 60;
        const int right = area.right() - 60;
        ASSERT_TRUE(shows({left, top + 25}, QColor(red, 0, 0))) << "red " << red;
        const QImage image = grabScreen();
        for (const int x : {left, right}) {
            for (int y = top; y < top + NoticeBar::kHeight - 1; ++y) {
                ASSERT_EQ(image.pixelColor(x, y), QColor(red, 0, 0)) << x << "," << y;
            }
            EXPECT_EQ(image.pixelColor(x, top + NoticeBar::kHeight - 1), QColor(Qt::black));
            for (int y = top + NoticeBar::kHeight; y < top + 200; ++y) {
                ASSERT_EQ(image.pixelColor(x, y), green) << x << "," << y;
            }
        }
        // Above the work area (the panel's strip) the screen is as it was.
        for (int y = 0; y < top; ++y) {
            for (int x = area.left(); x <= area.right(); x += 7) {
                ASSERT_EQ(image.pixelColor(x, y), before.pixelColor(x, y)) << x << "," << y;
            }
        }
    }

    void TearDown() override {
        beneath.reset();
        VisualNoticeFixture::TearDown();
        if (panel.state() != QProcess::NotRunning) {
            panel.kill();
            panel.waitForFinished(5000);
        }
    }

    const QColor green{0, 160, 0};
    std::unique_ptr<Beneath> beneath;
    QImage before;  // the screen before the bar
    QProcess panel;
};

TEST_F(RealScreen, TheBarShowsEachHeldFrameAndLeavesTheRestUntouched) {
    choose(false, false, true, false, 1);
    fire();
    ASSERT_TRUE(barSleeps());
    const auto reds = pulseReds();
    for (std::size_t frame = 0; frame <= 10; ++frame) {
        if (frame == 0 || frame == 5 || frame == 10) {
            ASSERT_EQ(screen->bar()->red(), reds[frame]);
            expectFrameOnScreen(reds[frame]);  // 0, 125 and 250
        }
        ASSERT_TRUE(nextFrame());
    }
    notice->requestStop();
    ASSERT_TRUE(noticeEnded());
    EXPECT_TRUE(shows({workArea().left() + 60, workArea().top() + 25}, green));
}

TEST_F(RealScreen, AClickOnTheBarReachesTheWindowBeneath) {
    choose(false, false, true, false, 1);
    fire();
    ASSERT_TRUE(barSleeps());
    const QPoint onBar(workArea().left() + 200, workArea().top() + 25);
    ASSERT_TRUE(shows(onBar, QColor(0, 0, 0)));
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(onBar.x()),
                       QString::number(onBar.y()), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(test::processUntil([&] { return beneath->clicks == 1; }));
    EXPECT_FALSE(screen->bar()->isActiveWindow());
}

TEST_F(RealScreen, TheWindowManagerNeitherListsNorFocusesTheBar) {
    beneath->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(beneath.get()));
    choose(false, false, true, false, 1);
    fire();
    ASSERT_TRUE(barSleeps());
    ASSERT_TRUE(shows({workArea().left() + 60, workArea().top() + 25}, QColor(0, 0, 0)));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    ASSERT_TRUE(xprop.waitForFinished(5000));
    const QString clients = QString::fromLatin1(xprop.readAllStandardOutput());
    const QString barId = QStringLiteral("0x%1").arg(screen->bar()->winId(), 0, 16);
    EXPECT_TRUE(clients.contains(QStringLiteral("0x%1").arg(beneath->winId(), 0, 16)))
        << clients.toStdString();
    EXPECT_FALSE(clients.contains(barId)) << clients.toStdString();  // no task bar entry
    EXPECT_TRUE(beneath->isActiveWindow());
}

}  // namespace
}  // namespace velkaro
