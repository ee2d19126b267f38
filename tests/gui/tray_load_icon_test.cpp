// The tray icon with TrayLoadIcon 1: the host's load as two bars, below the flashing of a
// visual notice, and the program's own icon while not connected.
#include <gtest/gtest.h>

#include <QScreen>
#include <QSystemTrayIcon>

#include "gui/GuiTestSupport.h"
#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "ui/CSystemTray.h"
#include "ui/QtTrayBackend.h"
#include "ui/TrayLoadIcon.h"

namespace velkaro {
namespace {

using test::FakeTrayBackend;

// The tray under test draws on a fake backend. Tests call the tray with samples, animations and
// hand-made ticks, then read from the fake which icon arrived. The tray owns the backend, so fake
// is valid as long as tray lives.
struct TrayLoadIconTest : ::testing::Test {
    void SetUp() override {
        test::guiApp();
        auto backend = std::make_unique<FakeTrayBackend>();
        // The plain pointer is taken before the move, because backend is null afterwards.
        fake = backend.get();
        tray = std::make_unique<ui::CSystemTray>(std::move(backend));
        tray->create("Velkaro", program, false);
    }
    [[nodiscard]] bool showsProgramIcon() const {
        // Copies of a QIcon share their cache key, so equal keys mean that the very icon given to
        // create is back, not one that merely looks like it.
        return fake->icon.cacheKey() == program.cacheKey();
    }
    const QIcon program = res::loadIcon(res::kMainIcon);
    FakeTrayBackend* fake = nullptr;
    std::unique_ptr<ui::CSystemTray> tray;
};

// Each step of a run and what the icon shows after it.
TEST_F(TrayLoadIconTest, FlashingComesFirstAndNotConnectedShowsTheProgramsIcon) {
    enum class Step { Load, NoLoad, Flash, FlashEnds };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        TrayIconKind shown;
    };
    const std::vector<Case> cases = {
        {"a sample", {Step::Load}, TrayIconKind::Load},
        {"not connected after samples", {Step::Load, Step::NoLoad}, TrayIconKind::Program},
        {"a notice flashes over the load", {Step::Load, Step::Flash}, TrayIconKind::Flashing},
        {"a sample while flashing", {Step::Flash, Step::Load}, TrayIconKind::Flashing},
        {"the flash ends on the newest load",
         {Step::Flash, Step::Load, Step::FlashEnds},
         TrayIconKind::Load},
        {"the host went away while flashing",
         {Step::Load, Step::Flash, Step::NoLoad, Step::FlashEnds},
         TrayIconKind::Program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows use the same tray. Dropping the load first and then ending a flash left by the
        // row before brings the program's icon back, so each row starts alike.
        tray->showNoLoadNow();
        tray->stopAnimation();
        int cpu = 10;
        for (Step step : c.steps) {
            switch (step) {
                case Step::Load:
                    // One sample takes the processor from 10 to 30 per cent, with memory at 40.
                    // cpu keeps the value last sent, and the drawing to compare with is made from
                    // it below.
                    tray->showLoadNow(cpu += 20, 40);
                    break;
                case Step::NoLoad:
                    tray->showNoLoadNow();
                    break;
                case Step::Flash:
                    tray->setIconList(ui::flashFrames());
                    // The first number is the time per frame in milliseconds. With a duration of 0
                    // the animation is still running after its tick at 100, and the FlashEnds step
                    // stops it explicitly.
                    tray->animate(100, 0);
                    tray->animationTick(100);
                    break;
                case Step::FlashEnds:
                    tray->animationTick(200);
                    tray->stopAnimation();
                    break;
            }
        }
        EXPECT_EQ(tray->shownKind(), c.shown);
        switch (c.shown) {
            case TrayIconKind::Program:
                EXPECT_TRUE(showsProgramIcon());
                break;
            case TrayIconKind::Load: {
                // shownKind is the tray's own account, so the pixels the backend received are
                // checked as well. QImage's comparison also looks at the format, which the way
                // through a pixmap may change, hence the conversion.
                const QImage shown = fake->icon.pixmap(16, 16).toImage();
                const QImage drawn = ui::loadIconImage(cpu, 40, 16);
                EXPECT_EQ(shown.convertToFormat(drawn.format()), drawn);
                break;
            }
            case TrayIconKind::Flashing: {
                // The frame index is used to pick from the list next, so a running animation is
                // required first.
                ASSERT_TRUE(tray->animating());
                const QIcon frame = ui::flashFrames()[static_cast<std::size_t>(tray->frameIndex())];
                EXPECT_EQ(fake->icon.pixmap(16, 16).toImage(), frame.pixmap(16, 16).toImage());
                break;
            }
        }
    }
}

TEST_F(TrayLoadIconTest, ASampleWhileFlashingLeavesTheFramesAlone) {
    tray->setIconList(ui::flashFrames());
    tray->animate(100, 0);
    tray->animationTick(100);
    // The count shows that no icon was sent at all, and the key shows that the frame is still in
    // place. Together they rule out an icon being replaced and put back.
    const int changes = fake->iconChanges;
    const qint64 frame = fake->icon.cacheKey();
    tray->showLoadNow(75, 30);
    tray->showNoLoadNow();
    tray->showLoadNow(80, 30);
    EXPECT_EQ(fake->iconChanges, changes);
    EXPECT_EQ(fake->icon.cacheKey(), frame);
    // The same load again draws nothing new.
    tray->stopAnimation();
    // Counted after the stop, because ending the flash may itself set an icon. The pair 80 and 30
    // arrived during the flash and is on show by now, so sending it again must change nothing.
    const int afterStop = fake->iconChanges;
    tray->showLoadNow(80, 30);
    EXPECT_EQ(fake->iconChanges, afterStop);
}

// Filled from the bottom by the percentage; an unknown memory leaves its frame empty.
TEST(TrayLoadIconImage, BarsAreFilledByTheirPercentages) {
    test::guiApp();
    const auto isDark = [](QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; };
    // -1 stands for an unknown memory load. Rows count from the top, so row 3 is near the upper
    // end of a bar and row 29 near its foot.
    const QImage full = ui::loadIconImage(100, -1, 32);
    // The CPU bar's left half, the memory bar's right half.
    EXPECT_FALSE(isDark(full.pixel(6, 3)));
    EXPECT_FALSE(isDark(full.pixel(6, 29)));
    EXPECT_GT(qRed(full.pixel(6, 29)), 200) << "a full processor is red";
    EXPECT_TRUE(isDark(full.pixel(24, 29)));
    EXPECT_TRUE(isDark(full.pixel(24, 3)));

    // At 50 per cent the memory bar is filled at row 29 but not at row 4, while a processor at 0
    // stays dark even at its foot.
    const QImage half = ui::loadIconImage(0, 50, 32);
    EXPECT_TRUE(isDark(half.pixel(6, 29)));
    EXPECT_GT(qBlue(half.pixel(24, 29)), 200);
    EXPECT_TRUE(isDark(half.pixel(24, 4)));
    EXPECT_EQ(half.pixel(0, 0), 0U) << "transparent around the bars";
}

// On a real tray (tests/gui/with-tray.sh): the icon as the desktop shows it. With
// VELKARO_SCREENSHOT_TRAY=<file.png> the tray's corner of the screen is saved, enlarged.
TEST(RealTrayLoadIcon, TheTrayShowsTheLoadBars) {
    test::guiApp();
    // Whether the variable exists is what counts, not its value. It turns a missing tray from a
    // skipped test into a failure and allows 15 seconds for one to appear.
    const bool expected = std::getenv("VELKARO_EXPECT_TRAY") != nullptr;
    if (!test::processUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                            expected ? 15000 : 0)) {
        if (expected) {
            FAIL() << "no system tray appeared on the virtual display";
        }
        GTEST_SKIP() << "no system tray on this platform";
    }
    ui::CSystemTray tray(std::make_unique<ui::QtTrayBackend>());
    tray.create("Velkaro", res::loadIcon(res::kMainIcon), false);
    tray.showLoadNow(72, 38);
    EXPECT_EQ(tray.shownKind(), TrayIconKind::Load);
    QTest::qWait(1500);  // the tray embeds the icon and draws it
    const char* file = std::getenv("VELKARO_SCREENSHOT_TRAY");
    if (file != nullptr && *file != '\0') {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect all = screen->geometry();
        // QRect::right is the last column inside the rectangle, so 119 less gives a strip of
        // exactly 120. On a screen 1280 wide starting at 0, that is columns 1160 to 1279.
        QPixmap corner = screen->grabWindow(0, all.right() - 119, 0, 120, 24);  // trayer's place
        // The fast transformation repeats pixels instead of blending them, so 120 by 24 becomes
        // 480 by 96 with the icon's own pixels still visible.
        corner = corner.scaled(corner.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation);
        EXPECT_TRUE(corner.save(QString::fromLocal8Bit(file)));
    }
}

}  // namespace
}  // namespace velkaro
