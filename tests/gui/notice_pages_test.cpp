// The Visual and Audio pages on the Notification Settings sheet: what they show, their
// tooltips, the duration's range, and what OK writes, in which order and in one commit.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/gui/SettingsPages.h"
#include "app/gui/SettingsSheets.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "gui/SheetTestSupport.h"
#include "notify/gui/CAudioDlg.h"
#include "notify/gui/CVisualDlg.h"
#include "platform/text/NoCase.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "ui/CMyPropertySheet.h"
#include "ui/ControlId.h"
#include "ui/ControlToolTips.h"

namespace velkaro {
namespace {

// Works the two pages through their sheet and then looks at three places: the prompts shown, the
// values in f.settings and the values in the store. Most tests call open() for a sheet of one
// page, change widgets found with control(), and end with accept() or reject(); two use the full
// sheet from assembleSheet() instead. The store's count of file replacements, taken just before
// accept(), shows how many commits OK made. Where the value names matter, a key is read by its
// full path, which key() builds by putting the product root before the relative name.
std::string key(std::string_view relative) {
    return std::string(registry::kProductRoot) + "\\" + std::string(relative);
}

class NoticePagesTest : public ::testing::Test {
protected:
    // A sheet of the one page, as the Notification Settings sheet holds it.
    ui::CMyPropertySheet& open(int dialogId) {
        // Replaces the sheet of an earlier call, so widget pointers got from control() before are
        // no longer valid.
        sheet = std::make_unique<ui::CMyPropertySheet>(QStringLiteral("Notification Settings"),
                                                       nullptr);
        if (dialogId == res::kVisualPage) {
            sheet->addPage(new CVisualDlg(f.settings, f.store, f.prompt));
        } else {
            // Any number other than the Visual page's gives the Audio page.
            sheet->addPage(new CAudioDlg(f.settings, f.store));
        }
        sheet->show();
        return *sheet;
    }
    // Needs a sheet from open() or assembleSheet() first. The type asked for has to fit the
    // widget; QWidget fits them all.
    template <typename T>
    T* control(int id) {
        return ui::findControlAs<T>(sheet.get(), id);
    }
    // The names of the values of a key as the settings file holds them.
    std::vector<std::string> storedNames(std::string_view relative) {
        // A second store on the same directory sees what was written to disk, not what f.store
        // holds in memory.
        RegistryStore reader(f.dir.path() / "config");
        RegistryKey k(reader);
        // The open() of a key returns 1 on success. EXPECT is used because ASSERT cannot stand in
        // a function that returns a value.
        EXPECT_EQ(k.open(RegistryRoot::CurrentUser, key(relative)), 1);
        std::vector<std::string> names;
        for (const auto& value : k.values()) {
            names.push_back(value.first);
        }
        return names;
    }

    // Declared before the sheet and so destroyed after it: the pages are built on this fixture's
    // settings, store and prompt.
    test::SheetFixture f;
    std::unique_ptr<ui::CMyPropertySheet> sheet;
};

TEST_F(NoticePagesTest, TheSheetHoldsVisualThenAudioAfterThePagesBeforeThem) {
    // Uses the program's own page list, since open() with its single page could not show an order.
    sheet = assembleSheet(SheetKind::Notification, settingsPages(), f.context(), nullptr);
    std::vector<QString> titles;
    for (int i = 0; i < sheet->pageCount(); ++i) {
        titles.push_back(sheet->page(i)->title());
    }
    // Guards the index below: with fewer than two titles, the unsigned size() - 2 would wrap
    // round.
    ASSERT_GE(titles.size(), 2U);
    EXPECT_EQ(titles[titles.size() - 2], "Visual");
    EXPECT_EQ(titles.back(), "Audio");
    EXPECT_EQ(sheet->page(sheet->pageCount() - 2)->dialogId(), res::kVisualPage);
    EXPECT_EQ(sheet->page(sheet->pageCount() - 1)->dialogId(), res::kAudioPage);
    EXPECT_TRUE(sheetHasPages(SheetKind::Notification, settingsPages()));
}

TEST_F(NoticePagesTest, TheVisualPageShowsTheSettingsWithTheirTooltips) {
    open(res::kVisualPage);
    // Nothing has been stored yet, so these are the defaults: balloon and flash on, dialog and
    // effect off, 60 for the duration.
    EXPECT_TRUE(control<QCheckBox>(res::kVisualBalloon)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(res::kVisualDialog)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(res::kVisualEffect)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(res::kVisualFlash)->isChecked());
    EXPECT_EQ(control<QLineEdit>(res::kVisualDuration)->text(), "60");
    EXPECT_TRUE(control<QCheckBox>(res::kVisualBalloon)->isEnabled());
    EXPECT_EQ(control<QCheckBox>(res::kVisualBalloon)->text(), "Windows 2000 balloon tip");
    EXPECT_EQ(control<QCheckBox>(res::kVisualEffect)->text(), "Visual effect in top of screen");
    for (const int id : {res::kVisualBalloon, res::kVisualDialog, res::kVisualEffect,
                         res::kVisualFlash, res::kVisualDuration}) {
        ASSERT_NE(control<QWidget>(id), nullptr) << id;
        EXPECT_FALSE(ui::ControlToolTips::textFor(id).isEmpty()) << id;
    }
    EXPECT_EQ(*res::stringResource(res::kVisualDuration),
              "Specifies the duration of the effects (1-900).");
    // Key strokes pass through the box's input check, unlike setText(), so this shows that a
    // letter is dropped.
    QTest::keyClicks(control<QLineEdit>(res::kVisualDuration), "x");  // digits only
    EXPECT_EQ(control<QLineEdit>(res::kVisualDuration)->text(), "60");
}

TEST_F(NoticePagesTest, ADurationOutsideOneTo900IsRefusedWithTheStandardMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    // 0 and 901 lie just outside the range. Empty text is no number at all and gets the other
    // message.
    const Case cases[] = {
        {"0", "Please enter an integer between 1 and 900."},
        {"901", "Please enter an integer between 1 and 900."},
        {"", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        // A new sheet for each case starts from the stored duration instead of the last bad text.
        open(res::kVisualPage);
        // setText() goes round the digits-only check of the box, so the text reaches the check
        // made on OK.
        control<QLineEdit>(res::kVisualDuration)->setText(QString::fromLatin1(c.text));
        // The prompt is shared by all three rounds and keeps its messages, so each round compares
        // with the count before it.
        const std::size_t before = f.prompt.shown().size();
        sheet->accept();
        EXPECT_TRUE(sheet->isVisible()) << c.text;
        ASSERT_EQ(f.prompt.shown().size(), before + 1) << c.text;
        EXPECT_EQ(f.prompt.shown().back(), c.message);
        // A refused OK leaves the sheet open; this closes it before the next round replaces it.
        sheet->reject();
    }
    EXPECT_EQ(f.storedWord(SettingId::VisualDuration), 60U);  // nothing was written
}

TEST_F(NoticePagesTest, OkWritesTheFiveVisualValuesInOneCommit) {
    open(res::kVisualPage);
    control<QCheckBox>(res::kVisualBalloon)->setChecked(false);
    control<QCheckBox>(res::kVisualDialog)->setChecked(true);
    control<QCheckBox>(res::kVisualEffect)->setChecked(true);
    control<QLineEdit>(res::kVisualDuration)->setText(QStringLiteral("900"));
    // Taken after the edits, so the difference of one below belongs to OK alone.
    const std::uint64_t replaces = f.store.fileReplaceCount();
    sheet->accept();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(f.store.fileReplaceCount(), replaces + 1);
    EXPECT_EQ(f.settings.visual.balloon.load(), 0U);
    EXPECT_EQ(f.settings.visual.dialog.load(), 1U);
    EXPECT_EQ(f.settings.visual.effect.load(), 1U);
    EXPECT_EQ(f.settings.visual.duration.load(), 900U);
    EXPECT_EQ(f.storedWord(SettingId::VisualDuration), 900U);
    // The flash box was not touched, yet its value is written too: OK stores the whole page, as
    // the five names below confirm.
    EXPECT_EQ(f.storedWord(SettingId::VisualFlash), 1U);
    // The file keeps a key's values by name, so only the set shows there.
    EXPECT_EQ(storedNames(registry::kVisual),
              (std::vector<std::string>{"Balloon", "Dialog", "Duration", "Effect", "Flash"}));
}

TEST_F(NoticePagesTest, OnOlderSystemsTheBalloonBoxIsDisabled) {
    // Windows 2000 is version 5.0, so 4 stands for a system before it. Both values are set before
    // the page opens.
    f.settings.osMajorVersion = 4;
    // The default is 1; with 0 the unchecked box reflects the setting and does not prove that
    // disabling clears it.
    f.settings.visual.balloon = 0;
    open(res::kVisualPage);
    EXPECT_FALSE(control<QCheckBox>(res::kVisualBalloon)->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(res::kVisualBalloon)->isChecked());
}

TEST_F(NoticePagesTest, TheAudioPageOffersEachListWithItsTooltip) {
    open(res::kAudioPage);
    struct Case {
        int id;
        QStringList items;
    };
    // The order counts, because an item's position is the number stored for it: choosing "warning"
    // stores 2, and "-" stores 0.
    const Case cases[] = {
        {res::kAudioPrefix, {"-", "attention", "warning"}},
        {res::kAudioResource,
         {"-", "resource [resource] triggered", "[resource] triggered", "[resource]"}},
        {res::kAudioIp, {"-", "on IP [IP]", "IP [IP]", "[last group of digits in IP]"}},
    };
    for (const Case& c : cases) {
        auto* list = control<QComboBox>(c.id);
        // Stops here on a missing list, which the loop below would otherwise dereference.
        ASSERT_NE(list, nullptr) << c.id;
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->itemText(i);
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(list->currentIndex(), 1);  // the defaults
        EXPECT_FALSE(ui::ControlToolTips::textFor(c.id).isEmpty()) << c.id;
    }
    EXPECT_EQ(*res::stringResource(res::kAudioPrefix),
              "The first audio to play which should catch your attention.");
}

TEST_F(NoticePagesTest, IpAndIPAreOneValue) {
    {  // As the Audio page of an earlier version left it: "Ip".
        RegistryKey k(f.store);
        ASSERT_EQ(k.create(RegistryRoot::CurrentUser, key(registry::kAudio)), 1);
        // 3 is the last item of the list and not the default 1, so reading 3 back proves that "Ip"
        // was found.
        k.writeDword("Ip", 3);
    }
    f.settings.load(f.store);
    EXPECT_EQ(f.settings.audio.ip.load(), 3U);  // start-up reads it as "IP"
    open(res::kAudioPage);
    EXPECT_EQ(control<QComboBox>(res::kAudioIp)->currentIndex(), 3);
    // The new positions 2, 0 and 2 all differ from what was there (1, 1 and 3), so each value
    // below must come from this OK.
    control<QComboBox>(res::kAudioPrefix)->setCurrentIndex(2);
    control<QComboBox>(res::kAudioResource)->setCurrentIndex(0);
    control<QComboBox>(res::kAudioIp)->setCurrentIndex(2);
    const std::uint64_t replaces = f.store.fileReplaceCount();
    sheet->accept();
    EXPECT_EQ(f.store.fileReplaceCount(), replaces + 1);
    EXPECT_EQ(f.settings.audio.prefix.load(), 2U);
    EXPECT_EQ(f.settings.audio.resource.load(), 0U);
    EXPECT_EQ(f.storedWord(SettingId::AudioIp), 2U);
    const std::vector<std::string> names = storedNames(registry::kAudio);
    ASSERT_EQ(names.size(), 3U);  // the one value, not a second beside it
    // Either spelling passes; what matters is that "Ip" and "IP" did not become two values. Both
    // sort before "Prefix".
    EXPECT_TRUE(equalNoCase(names[0], "IP"));
    EXPECT_EQ(names[1], "Prefix");
    EXPECT_EQ(names[2], "Resource");
}

TEST_F(NoticePagesTest, APageNeverShownWritesNothing) {
    sheet = assembleSheet(SheetKind::Notification, settingsPages(), f.context(), nullptr);
    sheet->show();
    // Audio is the last page and stays unopened, while Visual, the one before it, becomes active.
    ASSERT_TRUE(sheet->setActivePage(sheet->pageCount() - 2));  // Visual
    const std::uint64_t replaces = f.store.fileReplaceCount();
    sheet->accept();
    EXPECT_FALSE(sheet->isVisible());
    // At least one and not exactly one, since the full sheet holds other pages that may write as
    // well.
    EXPECT_GE(f.store.fileReplaceCount(), replaces + 1);
    EXPECT_EQ(f.storedWord(SettingId::VisualDuration), 60U);
    // Audio was never shown: its key holds no value.
    RegistryStore reader(f.dir.path() / "config");
    RegistryKey k(reader);
    // The key itself has to exist, as open() must return 1; only its values are missing.
    ASSERT_EQ(k.open(RegistryRoot::CurrentUser, key(registry::kAudio)), 1);
    EXPECT_TRUE(k.values().empty());
}

}  // namespace
}  // namespace velkaro
