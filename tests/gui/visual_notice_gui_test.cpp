// The visual notice on real widgets (offscreen): the balloon and the flashing on the tray,
// the bar's window, place, drawing and end, dialog 217 and what ends it.
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "gui/VisualNoticeFixture.h"
#include "monitor/MonitorState.h"
#include "notify/VisualNoticeTexts.h"
#include "notify/gui/CResourceTriggeredDlg.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

class VisualNoticeGui : public test::VisualNoticeFixture {};

// The bar as drawn: each row of a column free of icons and text has the bar's red down
// to the black line at its lower edge.
void expectBarColumn(const QImage& image, int x, int red) {
    for (int y = 0; y < NoticeBar::kHeight - 1; ++y) {
        ASSERT_EQ(image.pixelColor(x, y), QColor(red, 0, 0)) << "x " << x << " y " << y;
    }
    EXPECT_EQ(image.pixelColor(x, NoticeBar::kHeight - 1), QColor(Qt::black)) << "x " << x;
}

TEST_F(VisualNoticeGui, TheBalloonAndTheFlashingGoToTheTray) {
    tray->create("Velkaro", QIcon(), false);
    choose(true, false, false, true, 5);
    fire();
    ASSERT_TRUE(noticeEnded());
    EXPECT_TRUE(test::processUntil([&] { return tray->animating(); }));
    ASSERT_EQ(fake->messages.size(), 1U);
    EXPECT_EQ(fake->messages[0].title, "db-01 (10.0.0.7)");
    EXPECT_EQ(fake->messages[0].text,
              "Resource: \tCPU Load (%)\nCurrent Value: \t97\nTrigger Value: \t90");
    EXPECT_EQ(fake->messages[0].icon, BalloonIcon::Information);
    EXPECT_EQ(fake->messages[0].timeoutMs, 10000);
    // Ten frames at 100 ms for five seconds, then the icon of before.
    tray->animationTick(5999);
    EXPECT_TRUE(tray->animating());
    tray->animationTick(6000);
    EXPECT_FALSE(tray->animating());
}

TEST_F(VisualNoticeGui, WithoutATrayNothingFlashes) {
    fake->available = false;
    choose(true, false, false, true, 5);
    fire();
    ASSERT_TRUE(noticeEnded());
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray->animating());
    EXPECT_TRUE(fake->messages.empty());  // the balloon went to the notification service
}

TEST_F(VisualNoticeGui, TheBarStandsAtTheTopOfTheWorkAreaTakingNoInput) {
    choose(false, false, true, false, 1);
    fire();
    ASSERT_TRUE(barSleeps());
    NoticeBar* bar = screen->bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    const QRect area = workArea();
    EXPECT_EQ(bar->geometry(), QRect(area.left(), area.top(), area.width(), NoticeBar::kHeight));
    const Qt::WindowFlags flags = bar->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(bar->windowType(), Qt::ToolTip);  // left alone by the window manager
    EXPECT_TRUE(bar->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(bar->isActiveWindow());
    EXPECT_EQ(bar->text(), "db-01 (10.0.0.7) - CPU Load (%): 97");
    EXPECT_TRUE(bar->textFont().bold());
    EXPECT_EQ(bar->textFont().pixelSize(), 25);
    EXPECT_EQ(bar->textFont().styleStrategy() & QFont::PreferAntialias, QFont::PreferAntialias);
}

TEST_F(VisualNoticeGui, EachFrameIsDrawnWithItsRed) {
    choose(false, false, true, false, 1);
    fire();
    ASSERT_TRUE(barSleeps());
    std::vector<int> reds;
    for (std::size_t frame = 0; frame < kPulseFrames; ++frame) {
        NoticeBar* bar = screen->bar();
        ASSERT_NE(bar, nullptr);
        reds.push_back(bar->red());
        if (frame == 0 || frame == 5 || frame == 10) {
            const QImage image = bar->grab().toImage();
            expectBarColumn(image, 60, bar->red());
            expectBarColumn(image, image.width() - 60, bar->red());
            // Icons at both ends, the text in white with its black shadow in the middle.
            EXPECT_NE(image.pixelColor(25, 25), QColor(bar->red(), 0, 0));
            EXPECT_NE(image.pixelColor(image.width() - 25, 25), QColor(bar->red(), 0, 0));
            bool white = false;
            bool shadow = false;
            for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x) {
                for (int y = 5; y < 45; ++y) {
                    white = white || image.pixelColor(x, y) == QColor(Qt::white);
                    shadow = shadow || image.pixelColor(x, y) == QColor(Qt::black);
                }
            }
            EXPECT_TRUE(white);
            EXPECT_TRUE(shadow);
        }
        if (frame + 1 < kPulseFrames) {
            ASSERT_TRUE(nextFrame());
        }
    }
    const auto expected = pulseReds();
    EXPECT_EQ(reds, std::vector<int>(expected.begin(), expected.end()));
    clock.advance(VisualNotice::kFrame);
    ASSERT_TRUE(noticeEnded());
    EXPECT_FALSE(screen->bar()->isVisible());
}

TEST_F(VisualNoticeGui, AStopEndsTheBarBeforeItsNextFrame) {
    choose(false, false, true, false, 60);
    fire();
    ASSERT_TRUE(barSleeps());
    ASSERT_TRUE(nextFrame());
    ASSERT_TRUE(nextFrame());
    notice->requestStop();  // the program closes; the clock stands still
    ASSERT_TRUE(noticeEnded());
    EXPECT_EQ(screen->bar()->red(), 50);
    EXPECT_FALSE(screen->bar()->isVisible());
}

TEST_F(VisualNoticeGui, TheDialogShowsTheNoticesTextsUntilOk) {
    choose(false, true, false, false, 60);
    fire();
    ASSERT_TRUE(test::processUntil([&] { return screen->dialog() != nullptr; }));
    CResourceTriggeredDlg* dialog = screen->dialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Velkaro - Resource Triggered");
    EXPECT_EQ(dialog->dialogId(), res::kResourceTriggeredDialog);
    state.setHost("web-02", "10.0.0.8");  // the dialog keeps the texts it started with
    const auto text = [&](int id) { return ui::findControlAs<QLabel>(dialog, id)->text(); };
    EXPECT_EQ(text(res::kTriggeredHostName), "db-01");
    EXPECT_EQ(text(res::kTriggeredAddress), "10.0.0.7");
    EXPECT_EQ(text(res::kTriggeredUptime), "2 days, 3 hours, 4 minutes, 5 seconds");
    EXPECT_EQ(text(res::kTriggeredBootTime), "03/19/02 (14:37:21)");
    EXPECT_EQ(text(res::kTriggeredResource), "CPU Load (%)");
    EXPECT_EQ(text(res::kTriggeredCurrentValue), "97");
    EXPECT_EQ(text(res::kTriggeredTriggerValue), "90");
    QCoreApplication::processEvents();
    EXPECT_FALSE(done.load());  // the notice lasts while the dialog is up
    auto* ok = dialog->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(noticeEnded());
    EXPECT_TRUE(test::processUntil([&] { return screen->dialog() == nullptr; }));
}

TEST_F(VisualNoticeGui, TheBarPulsesWhileTheDialogIsUp) {
    choose(false, true, true, false, 1);
    fire();
    ASSERT_TRUE(test::processUntil([&] { return screen->dialog() != nullptr; }));
    ASSERT_TRUE(barSleeps());
    ASSERT_TRUE(nextFrame());
    ASSERT_TRUE(nextFrame());
    EXPECT_EQ(screen->bar()->red(), 50);
    EXPECT_TRUE(screen->dialog()->isVisible());
    screen->dialog()->accept();
    ASSERT_TRUE(noticeEnded());
    EXPECT_TRUE(screen->bar()->isVisible());  // the bar goes on after the notice
    EXPECT_TRUE(notice->effectRunning());
}

TEST_F(VisualNoticeGui, ClosingTheProgramReleasesANoticeWaitingForItsDialog) {
    choose(false, true, true, false, 60);
    fire();
    ASSERT_TRUE(test::processUntil([&] { return screen->dialog() != nullptr; }));
    ASSERT_TRUE(barSleeps());
    // What DesktopNotices::close does as the main window closes.
    notice->requestStop();
    screen->close();
    ASSERT_TRUE(noticeEnded());
    EXPECT_EQ(screen->dialog(), nullptr);
    EXPECT_EQ(screen->bar(), nullptr);
    // Nothing is shown any more, and nothing waits on the closed screen.
    EXPECT_FALSE(screen->drawBar(255, "late"));
    screen->showTriggeredDialog({}, {});
}

// Below the Resource group, in a fixed-width font so that the values line up; without a
// reading of its own sample the group says why it is empty.
TEST_F(VisualNoticeGui, TheHeaviestProcessesStandInTheirOwnGroupBelowTheResource) {
    RuleEntry notice;
    notice.firedName = "CPU Load (%)";
    notice.culprits.origin = Culprits::Origin::Listed;
    notice.culprits.metric = CulpritMetric::CpuPercent;
    notice.culprits.processes = {{"postgres", 71}, {"cc1plus", 9}};
    const MonitorSnapshot now;
    CResourceTriggeredDlg dialog(visualNoticeTexts(now, notice).details, nullptr);
    dialog.show();
    auto* processes = ui::findControlAs<QLabel>(&dialog, res::kTriggeredProcesses);
    ASSERT_NE(processes, nullptr);
    EXPECT_EQ(processes->text(), "postgres  71 %\ncc1plus    9 %");
    EXPECT_TRUE(QFontInfo(processes->font()).fixedPitch());
    auto* group = qobject_cast<QGroupBox*>(processes->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Processes");
    auto* resource = ui::findControlAs<QLabel>(&dialog, res::kTriggeredResource);
    EXPECT_GT(group->y(), resource->parentWidget()->y());

    notice.culprits = {};
    notice.culprits.origin = Culprits::Origin::Pending;
    EXPECT_EQ(visualNoticeTexts(now, notice).details.processes, kProcessesNotRead);
    notice.culprits.origin = Culprits::Origin::Refused;
    EXPECT_EQ(visualNoticeTexts(now, notice).details.processes, "(no process data from this host)");
}

}  // namespace
}  // namespace velkaro
