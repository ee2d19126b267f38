// Tooltips by control number, the placement offset and the fade of the dialog bases.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include "gui/GuiTestSupport.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "ui/CMyDialog.h"
#include "ui/CMyPropertyPage.h"
#include "ui/CMyPropertySheet.h"
#include "ui/ControlId.h"
#include "ui/DialogSwitches.h"
#include "ui/FadeState.h"

namespace velkaro {
namespace {

// Checks what dialogs inherit from the shared bases, using a tiny dialog and property pages made
// for the purpose. The tooltip and fade switches, the support probe and FadeState are shared by
// all windows of the process, so DialogBaseTest resets the switches and the probe before and after
// each test. Fade tests start a fade, wait until FadeState reports its end and read the opacity
// steps from the fader's history. The sheet test counts how often each page was applied.
class SmallDialog : public ui::CMyDialog {
public:
    explicit SmallDialog(QWidget* owner = nullptr) : CMyDialog(999, owner) {
        auto* layout = new QVBoxLayout(this);
        withTip = new QLineEdit(this);
        ui::assignControlId(withTip, res::kHostBox, QStringLiteral("host"));
        withoutTip = new QLabel(QStringLiteral("x"), this);
        ui::assignControlId(withoutTip, 4242, QStringLiteral("plain"));
        layout->addWidget(withTip);
        layout->addWidget(withoutTip);
    }
    QLineEdit* withTip;
    QLabel* withoutTip;
};

struct DialogBaseTest : ::testing::Test {
    void SetUp() override {
        test::guiApp();
        ui::DialogSwitches::setToolTipsActive(true);
        ui::DialogSwitches::setWindowFxActive(true);
        // An empty probe clears one that a test has installed, such as the one in the last fade
        // test that reports fading as unsupported.
        ui::WindowFader::setSupportProbe({});
    }
    void TearDown() override {
        ui::DialogSwitches::setToolTipsActive(true);
        ui::DialogSwitches::setWindowFxActive(true);
        ui::WindowFader::setSupportProbe({});
        QToolTip::hideText();
    }
    static bool sendToolTipEvent(QWidget* w) {
        // Builds the event Qt sends when the mouse rests on a widget, so no real pointer is
        // needed. sendEvent delivers it before returning, so callers can check the tooltip
        // straight away.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        return QCoreApplication::sendEvent(w, &event);
    }
};

TEST_F(DialogBaseTest, ControlsGetTheirTooltipByNumber) {
    SmallDialog dlg;
    dlg.show();
    EXPECT_TRUE(dlg.withTip->toolTip().contains("NetBIOS, Hostname or IP address to connect to"));
    EXPECT_TRUE(dlg.withoutTip->toolTip().isEmpty());
    // Confirms the premise of the line above: the tooltip is empty because number 4242 has no text
    // in the string table.
    EXPECT_FALSE(res::stringResource(4242).has_value());
}

TEST_F(DialogBaseTest, TheToolTipSwitchTakesEffectInOpenWindows) {
    SmallDialog dlg;
    dlg.show();
    sendToolTipEvent(dlg.withTip);
    EXPECT_TRUE(QToolTip::text().contains("NetBIOS"));
    QToolTip::hideText();
    // QToolTip hides its window after a short delay. Without this wait the final check could still
    // see the old tooltip and fail for the wrong reason.
    EXPECT_TRUE(test::processUntil([] { return !QToolTip::isVisible(); }));

    ui::DialogSwitches::setToolTipsActive(false);
    sendToolTipEvent(dlg.withTip);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(DialogBaseTest, PlacementOffsetMovesAnOwnedDialog) {
    QWidget owner;
    owner.setGeometry(200, 200, 600, 400);
    owner.show();
    SmallDialog plain(&owner);
    plain.show();
    // The position without an offset is measured first, with the same owner, so the difference
    // between the two dialogs is the offset alone, wherever the base class places them.
    const QPoint base = plain.pos();
    plain.hide();
    SmallDialog shifted(&owner);
    shifted.setPlacementOffset(20, 100);
    shifted.show();
    EXPECT_EQ(shifted.pos(), base + QPoint(20, 100));
}

TEST_F(DialogBaseTest, FadeOutAndInTakeTenStepsEach) {
    SmallDialog dlg;
    dlg.show();
    ui::WindowFader& fader = dlg.fader();
    ASSERT_TRUE(fader.layered());
    ASSERT_EQ(fader.history(), std::vector<int>{255});
    fader.startFadeOut();
    EXPECT_TRUE(test::processUntil([] { return !ui::FadeState::shared().fadingOut; }));
    // Ten equal steps lead from 255 to 128, each (255 - 128) / 10 = 12.7, rounded to whole
    // numbers: 242.3 gives 242, 229.6 gives 230, 216.9 gives 217.
    EXPECT_EQ(fader.history(),
              (std::vector<int>{255, 242, 230, 217, 204, 192, 179, 166, 153, 141, 128}));
    EXPECT_DOUBLE_EQ(dlg.windowOpacity(), 128 / 255.0);
    fader.startFadeIn();
    EXPECT_TRUE(test::processUntil([] { return !ui::FadeState::shared().fadingIn; }));
    EXPECT_EQ(fader.history().back(), 255);
    // The opening value, ten steps out and ten steps back in make 1 + 10 + 10 = 21 entries.
    EXPECT_EQ(fader.history().size(), 21U);
}

TEST_F(DialogBaseTest, AFadeInStopsARunningFadeOut) {
    SmallDialog dlg;
    dlg.show();
    ui::WindowFader& fader = dlg.fader();
    fader.startFadeOut();
    // Four entries are the opening 255 and three steps, so the fade-out is under way but well
    // short of its eleven.
    EXPECT_TRUE(test::processUntil([&] { return fader.history().size() >= 4; }));
    fader.startFadeIn();
    // No events run between the two calls, so startFadeIn itself must have ended the fade-out.
    EXPECT_FALSE(ui::FadeState::shared().fadingOut);
    EXPECT_TRUE(test::processUntil([] { return !ui::FadeState::shared().fadingIn; }));
    EXPECT_EQ(ui::FadeState::shared().currentAlpha, 255);
}

TEST_F(DialogBaseTest, NoFadeWhileSwitchedOffOrUnsupported) {
    ui::DialogSwitches::setWindowFxActive(false);
    SmallDialog off;
    off.show();
    EXPECT_FALSE(off.fader().layered());
    EXPECT_TRUE(off.fader().enabled());
    // Switching it on later makes the window fade-capable when asked.
    ui::DialogSwitches::setWindowFxActive(true);
    // Flipping the switch does not touch windows that are already open; a window becomes layered
    // once applyFadeEffect is called on it.
    off.applyFadeEffect();
    EXPECT_TRUE(off.fader().layered());
    off.removeFadeEffect();
    EXPECT_FALSE(off.fader().layered());
    EXPECT_DOUBLE_EQ(off.windowOpacity(), 1.0);

    ui::WindowFader::setSupportProbe([] { return false; });
    SmallDialog unsupported;
    unsupported.show();
    // Here enabled() is false as well, whereas with the switch off it stayed true: it tells
    // whether the window could fade at all, and layered() whether it is set up to do so now.
    EXPECT_FALSE(unsupported.fader().enabled());
    EXPECT_FALSE(unsupported.fader().layered());
}

// A page whose validity is fixed when it is made and which counts its apply() calls, so a test can
// see which pages the sheet reached.
class CountingPage : public ui::CMyPropertyPage {
public:
    CountingPage(QString title, bool valid) : CMyPropertyPage(1, std::move(title)), valid_(valid) {}
    bool validate() override { return valid_; }
    void apply() override { ++applied; }
    int applied = 0;

private:
    bool valid_;
};

TEST_F(DialogBaseTest, SheetAppliesOnlyInitialisedPagesAndRefusesAnInvalidOne) {
    auto* first = new CountingPage("One", true);
    auto* second = new CountingPage("Two", true);
    ui::CMyPropertySheet sheet("Settings", nullptr);
    sheet.addPage(first);
    sheet.addPage(second);
    sheet.show();
    EXPECT_TRUE(first->initialised());
    // A page is initialised when it is first shown, so the second one is still untouched and
    // accept() must leave it out.
    EXPECT_FALSE(second->initialised());
    sheet.accept();
    EXPECT_EQ(first->applied, 1);
    EXPECT_EQ(second->applied, 0);

    auto* bad = new CountingPage("Bad", false);
    auto* good = new CountingPage("Good", true);
    ui::CMyPropertySheet all("Settings", nullptr);
    all.addPage(good);
    all.addPage(bad);
    // Makes the sheet initialise both pages on show, so the invalid one takes part in validation
    // although it was never opened.
    all.setCreateAllPages(true);
    all.show();
    EXPECT_TRUE(bad->initialised());
    all.accept();
    EXPECT_TRUE(all.isVisible());  // refused: stays open
    // The valid page comes first in the sheet and is still not applied, so validation must cover
    // the pages before the first apply().
    EXPECT_EQ(good->applied, 0);
}

}  // namespace
}  // namespace velkaro
