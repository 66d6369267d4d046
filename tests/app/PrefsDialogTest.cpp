// The preferences dialog and its Program page: the accounting link chosen
// there installs its menu and names the toolbar's tab, and OK writes it so
// that the next start has it; Cancel stores nothing, also of a page that
// was left; the restricted user is refused; each check box keeps its bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsDialog.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "app/Scripting.h"
#include "app/ToolbarSupport.h"
#include "platform/Controls.h"
#include "platform/QuickDraw.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "reports/framework/ReportGlobals.h"
#include "tests/app/PayDefaultsResources.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;
using newprefs::PasswordRole;

// Relative to the scratch home folder. The same path serves for creating the folder before the
// first start and for reading the stored files back, so the two uses cannot drift apart.
const std::string kDefaultsDir = "Documents/Zeruvu Varezev/Defaults ƒ";
const std::string kDefaultsFile = kDefaultsDir + "/Pay Defaults";
// The Cancel test reads this file joined to the main one, so that a write to either of the two
// shows up as a difference.
const std::string kDefaultsCompanion = kDefaultsDir + "/._Pay Defaults";
constexpr SmallInt kInternetMenu = 16000;
constexpr SmallInt kPurchasesMenu = 16001;
constexpr SmallInt kHelpMenu = 167;

// Fixture that plays one run of the program inside the test process. A test first queues steps on
// `user`, then calls runDialog, which opens the dialog and lets the steps play; the checks follow
// on the program's globals and on the files in the scratch home. restart() throws the in-memory
// state away, so what is still there afterwards must have come from those files.
class PrefsDialog : public ScratchHome {
protected:
    // One shared script for the whole process. Calls on it in the test bodies queue steps; nothing
    // happens until the dialog runs.
    ScriptedUser& user = ScriptedUser::Get();

    // The base class goes first, because home() is needed for the folders below. The variable is
    // removed so that a value in the shell running the tests cannot change the outcome.
    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(newprefs::kDefaultPasswordVariable);
        fs::create_directories(home() + "/" + kDefaultsDir);
        // The forms program's folder, so that start-up does not ask for it.
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        // A failed ASSERT in startProcess leaves that function alone and not the code that called
        // it, which is why the derived SetUp asks HasFatalFailure() before it goes on.
        startProcess();
    }
    // A start of the program up to its menus and toolbar: the defaults, the
    // supplemental preferences, the link settings, the menu bar with the
    // link menu before the Internet, purchases and Help menus, the toolbar.
    void startProcess() {
        // Set in here and not once in SetUp, because restart() comes through this function after
        // platform::ResetForTesting(). Each start thus sees the same moment.
        platform::SetClockForTesting(platform::MacSeconds(2026, 3, 5, 9, 30, 0));
        newprefs::SetFastPasswordHashingForTesting(true);
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(MAINLOOPS_LOADSUPPLPREFS());
        NewPrefsIO(true, false);
        MAINMENUS_NEWMSETUP();
        // InsertMenu with 0 puts a menu behind those already in the bar, so the order of the
        // append calls below is the order on screen that menuTail checks. A menu that cannot be
        // loaded is skipped and comes back as null.
        auto append = [](SmallInt id) {
            MenuRef menu = GetMenu(id);
            if (menu) InsertMenu(menu, 0);
            return menu;
        };
        // The link number picks the menu resource: link 3 gives 15009 + 3 = 15012 and link 5 gives
        // 15014. Link 0 means no linked program, so no menu is added and the global is null. This
        // has to run before the Internet menu is appended, since the link menu stands in front of
        // it.
        GLOBALVARIABLES_BROVIKMENU =
            GLOBALVARIABLES_MENULINKTO > 0 ? append(SmallInt(15009 + GLOBALVARIABLES_MENULINKTO)) : nullptr;
        GLOBALVARIABLES_INTERNETMENU = append(kInternetMenu);
        GLOBALVARIABLES_PURCHASESMENU = append(kPurchasesMenu);
        GLOBALVARIABLES_G_HELPMENU = append(kHelpMenu);
        // Comes after the link settings have been loaded, because the title of the accounting tab
        // depends on the link.
        TOOLBARSUPPORT_INITIALIZETOOLBAR();
    }
    // Plays a quit followed by a new start. The toolbar is shut down while its window and the
    // globals still exist; then platform and globals are reset, and the resource file is opened
    // again because startProcess loads menus from it. The order matters: after the reset there
    // would be no toolbar left to close.
    void restart() {
        TOOLBARSUPPORT_SHUTDOWNTOOLBAR();
        platform::ResetForTesting();
        GLOBALVARIABLES_RESETALL();
        ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
        startProcess();
    }
    // Runs the dialog on the Program page with the steps given so far; a
    // script failure fails the test with what the screen shows.
    void runDialog(SmallInt page = kPrefsProgramPage) {
        // Steps run inside this call, so a step that cannot be carried out throws from here. FAIL
        // also returns, which skips the checks below that would only repeat the same trouble.
        try {
            NEWPREFS_HANDLENEWPREFS(page);
        } catch (const platform::ScriptFailure& failure) {
            FAIL() << failure.what() << "\n" << user.describeScreen();
        }
        // Leftover steps mean that the dialog closed sooner than the script expected, and they
        // would otherwise be played into the next dialog of the same test. The two globals must be
        // null again, since other checks take a non-null dialog global as the sign that the dialog
        // is still open.
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(NEWPREFS_V14PREFSDIALOG, nullptr);
        EXPECT_EQ(NEWPREFS_XTRATCHNDL, nullptr);
    }

    static std::vector<SmallInt> menuBarIDs() {
        std::vector<SmallInt> ids;
        for (MenuRef menu : platform::MenuBarMenus()) ids.push_back(GetMenuID(menu));
        return ids;
    }
    // The last menus of the bar, from the link menu on.
    static std::vector<SmallInt> menuTail(std::size_t n) {
        // With fewer than n menus the whole bar is returned. That keeps the iterator from running
        // before begin() and lets the comparison in the test fail with the real list.
        const std::vector<SmallInt> ids = menuBarIDs();
        return ids.size() < n ? ids : std::vector<SmallInt>(ids.end() - long(n), ids.end());
    }
    // Reads the title whether or not the tab is visible. That is why the link test can expect an
    // empty title after "None" was chosen, when the tab itself is hidden.
    static std::string accountingTabTitle() {
        ControlHandle tabs = nullptr;
        GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &tabs);
        Str255 title;
        GetTabTitle(tabs, kToolbarAccountingTab, title);
        return title.utf8();
    }
    // Whether the toolbar shows the accounting tab at all: a tab control
    // shows as many tabs as its maximum, and only those can be clicked.
    static bool accountingTabShown() {
        ControlHandle tabs = nullptr;
        GetDialogItemAsControl(GLOBALVARIABLES_G_TOOLBARWINDOW, kToolbarTabsItem, &tabs);
        const Rect r = platform::ControlPartRect(tabs, kToolbarAccountingTab);
        // Accounting is the last tab, so it is shown exactly when the maximum equals its number.
        // This check holds the two signs together: a maximum that includes the tab while its
        // rectangle is empty, or the reverse, fails here.
        EXPECT_EQ(GetControlMaximum(tabs) == kToolbarAccountingTab, !EmptyRect(&r));
        return !EmptyRect(&r);
    }
    // Looks at the dialog through its global, so it belongs in a then() step, while the dialog is
    // open. An item counts as enabled when its disable bit is clear and its control is active as
    // well; one of the two is not enough.
    static bool itemEnabled(DialogItemIndex item) {
        DialogPtr dialog = NEWPREFS_V14PREFSDIALOG;
        ControlHandle control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        return !(platform::DialogItemKind(dialog, item) & itemDisable) && control && IsControlActive(control);
    }
    // Reads the link from the stored resource and not from the globals, so it tells what OK really
    // wrote. The four bytes are big-endian: 00 00 00 05 gives 5. A resource of another size, or an
    // empty result, gives -1, which is no link number.
    static LongInt storedMenuLink() {
        const std::vector<uint8_t> b = paydefaults_test::StoredResource(FourCC("Xpfs"), 135);
        if (b.size() != 4) return -1;
        return LongInt(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    }
};

// Goes round in a ring, 3 to 5 to 0 to 3, so that the replacing, removing and adding of a link
// menu are each seen once. The rows depend on their order: `before` and `tabBefore` of a row must
// match `link` and `tabRestarted` of the row above.
TEST_F(PrefsDialog, TheChosenLinkInstallsItsMenuNamesTheTabAndIsThereAfterARestart) {
    // Each case starts where the one before it left the program.
    struct Case {
        SmallInt before;            // GLOBALVARIABLES_MENULINKTO at the start
        const char* tabBefore;      // the toolbar's accounting tab at the start
        SmallInt choice;            // item of the link pop-up
        SmallInt link;              // GLOBALVARIABLES_MENULINKTO after OK
        std::vector<SmallInt> tail; // the last menus of the bar
        const char* tab;            // the toolbar's accounting tab after OK
        const char* tabRestarted;   // and after the next start
        bool handOff;               // item 11 enabled
        const char* screen;
    } cases[] = {
        {3, "QuickBooks", kLinkPopupQuicken, 5, {15014, kInternetMenu, kPurchasesMenu, kHelpMenu}, "Quicken", "Quicken",
         false, "quicken"},
        {5, "Quicken", kLinkPopupNone, 0, {kInternetMenu, kPurchasesMenu, kHelpMenu}, "", "Accounting", false, "none"},
        {0, "Accounting", kLinkPopupQuickBooks, 3, {15012, kInternetMenu, kPurchasesMenu, kHelpMenu}, "QuickBooks",
         "QuickBooks", true, "quickbooks"},
    };
    const std::string screens = testsupport::ScreensFolder("prefs-dialog");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // These two make sure that the restart of the previous row left the expected state. They
        // are ASSERTs because the rest of the row makes no sense from another starting point.
        ASSERT_EQ(GLOBALVARIABLES_MENULINKTO, c.before);
        ASSERT_EQ(accountingTabTitle(), c.tabBefore);

        // handOffAfter starts as the opposite of what is expected, so a then() step that did not
        // run makes the comparison below fail.
        bool handOffBefore = false, handOffAfter = !c.handOff;
        // This only queues. The lambdas run later, within runDialog, and write to the local
        // variables by reference, so those must live until it returns. The hand-off item is looked
        // at before and after the pop-up changes, which shows that it follows the choice at once
        // and not first at OK.
        user.waitDialog(kPrefsDialog)
            .expectItemValue(kPrefsPagePopupItem, kPrefsProgramPage)
            .then([&] { handOffBefore = itemEnabled(kProgHandOffItem); })
            .screenshot(screens + "/program-page-from-" + std::to_string(c.before) + ".png")
            .popup(kProgLinkPopupItem, c.choice)
            .then([&] { handOffAfter = itemEnabled(kProgHandOffItem); })
            .screenshot(screens + "/program-page-" + c.screen + ".png")
            .clickItem(kPrefsOKItem);
        runDialog();
        // The hand-off item goes with link 3, QuickBooks. Under Quicken or without a link it is
        // disabled.
        EXPECT_EQ(handOffBefore, c.before == 3);
        EXPECT_EQ(handOffAfter, c.handOff);

        EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, c.link);
        EXPECT_EQ(menuTail(c.tail.size()), c.tail);
        // Covers the link menus 15010 to 15017 and not just the chosen one, so an old menu left
        // installed beside the new one is found.
        for (SmallInt link = 1; link <= 8; ++link)
            EXPECT_EQ(GetMenuHandle(SmallInt(15009 + link)) != nullptr, link == c.link) << "link menu " << link;
        EXPECT_EQ(GLOBALVARIABLES_BROVIKMENU, c.link > 0 ? GetMenuHandle(SmallInt(15009 + c.link)) : nullptr);
        EXPECT_EQ(accountingTabTitle(), c.tab);
        // Without a linked program no empty tab is left at the end of the bar.
        EXPECT_EQ(accountingTabShown(), c.link != 0);
        // Draws the toolbar anew before saving the picture, so that the image has the tabs as they
        // are after OK.
        DrawDialog(GLOBALVARIABLES_G_TOOLBARWINDOW);
        platform::WritePortPNG(GetDialogPort(GLOBALVARIABLES_G_TOOLBARWINDOW),
                               screens + "/toolbar-" + c.screen + ".png");
        // Has to be read before restart(): it shows that OK itself wrote the link, not a later
        // step of closing or starting.
        EXPECT_EQ(storedMenuLink(), c.link);

        restart();
        EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, c.link);
        // After "None" this differs from the title checked above: the running program hides the
        // tab and empties its title, while a fresh start shows it again as "Accounting".
        EXPECT_EQ(accountingTabTitle(), c.tabRestarted);
        EXPECT_TRUE(accountingTabShown());
        // The next row starts from this one's end state, so going on after a failure would report
        // errors that merely follow from the first. HasFailure() also counts failed EXPECTs, which
        // do not stop the test by themselves.
        if (HasFailure()) break;
    }
}

// A link the pop-up cannot show (here Brovik) shows as "None" and stays
// when the pop-up is left alone.
TEST_F(PrefsDialog, ALinkThePopupCannotShowStaysUnlessAnotherIsChosen) {
    // Link 1 belongs to menu 15010. OK with an untouched pop-up must keep it, although the item
    // shown would mean link 0 if it were taken at its word.
    newprefs::SetMenuLink(1);
    user.waitDialog(kPrefsDialog).expectItemValue(kProgLinkPopupItem, kLinkPopupNone).clickItem(kPrefsOKItem);
    runDialog();
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 1);
    EXPECT_NE(GetMenuHandle(15010), nullptr);
    EXPECT_EQ(storedMenuLink(), 1);

    // Second half of the rule: once the user picks something in the pop-up, that choice wins and
    // menu 15010 has to go.
    user.waitDialog(kPrefsDialog).popup(kProgLinkPopupItem, kLinkPopupQuicken).clickItem(kPrefsOKItem);
    runDialog();
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 5);
    EXPECT_EQ(GetMenuHandle(15010), nullptr);
}

// Compares three places after each Cancel: the globals, the menu bar and toolbar, and the bytes of
// the defaults files. Memory alone would not do, since a write to disk would then show up at the
// next start and not here.
TEST_F(PrefsDialog, CancelStoresNothingAlsoOfAPageThatWasLeft) {
    const LongInt flags = TheDefaults().prefFlags;
    const std::string stored = readFile(kDefaultsFile) + readFile(kDefaultsCompanion);

    // Changes on the page, then Cancel: nothing of them stays.
    user.waitDialog(kPrefsDialog)
        .type("EUR")
        .popup(kProgLinkPopupItem, kLinkPopupQuicken)
        .clickItem(kProgBackupItem)
        .clickItem(kPrefsCancelItem);
    runDialog();
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 3);
    EXPECT_EQ(menuTail(4), (std::vector<SmallInt>{15012, kInternetMenu, kPurchasesMenu, kHelpMenu}));
    EXPECT_EQ(accountingTabTitle(), "QuickBooks");
    EXPECT_EQ(TheDefaults().prefFlags, flags);
    EXPECT_EQ(TheAccDefs().currencySign.utf8(), "$");
    EXPECT_EQ(readFile(kDefaultsFile) + readFile(kDefaultsCompanion), stored);

    // Leaving the page for another one does not change anything yet either:
    // the pages work on copies, and Cancel drops them all.
    user.waitDialog(kPrefsDialog)
        .type("EURO")
        .popup(kProgLinkPopupItem, kLinkPopupQuicken)
        .clickItem(kProgBackupItem)
        .popup(kPrefsPagePopupItem, kPrefsSecurityPage)
        .clickItem(kPrefsCancelItem);
    runDialog();
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 3);
    EXPECT_EQ(menuTail(4), (std::vector<SmallInt>{15012, kInternetMenu, kPurchasesMenu, kHelpMenu}));
    EXPECT_EQ(TheAccDefs().currencySign.utf8(), "$");
    EXPECT_EQ(TheDefaults().prefFlags, flags);
    EXPECT_EQ(readFile(kDefaultsFile) + readFile(kDefaultsCompanion), stored);
    // Not compared with 3, because the helper gives -1 when there is no such resource of four
    // bytes. The point is that Quicken's 5 did not get there.
    EXPECT_NE(storedMenuLink(), 5);
}

TEST_F(PrefsDialog, TheRestrictedUserIsRefused) {
    GLOBALVARIABLES_THESECURITY.signedIn = true;
    // No waitDialog is queued, as the alert is to be the sole thing shown. If the dialog opened
    // anyway, the script would have no step for closing it.
    user.alertButton(1);
    runDialog();
    const platform::ShownAlert* alert = user.lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertID, 1045);
    // An ASSERT, since front() on an empty list is undefined behaviour.
    ASSERT_FALSE(alert->texts.empty());
    EXPECT_EQ(alert->texts.front(), kPrefsNoAccessText);
    EXPECT_EQ(platform::ShownAlerts().size(), 1u);
}

// Tries each box from both states of its bit, by clicking it once and pressing OK. Besides the bit
// itself, the three option words are compared whole, so a box that disturbs a neighbouring bit is
// caught too.
TEST_F(PrefsDialog, EachCheckBoxShowsAndStoresItsBit) {
    // The values 0, 1 and 2 double as indexes into `others` below, so the order here and there
    // must stay the same.
    enum Word { First, Second, TextApp };
    struct Case {
        DialogItemIndex item;
        Word word;
        SmallInt bit;
        bool inverted;  // the box is on when the bit is clear
    } cases[] = {
        {kProgHandOffItem, Second, pf2FixedQuickBooksFile, true},
        {kProgBackupItem, First, pfBackupAtQuit, false},
        {kProgSubsetItem, First, pfEmployeeSubset, false},
        {kProgStandardListsItem, First, pfNoActiveInactiveLists, true},
        {kProgNoPaymentsItem, First, pfNoPaymentInquiry, false},
        {kProgNoQuickHelpItem, First, pfNoQuickhelp, false},
        {kProgOpenTextItem, TextApp, 0, false},
        {kProgNoUpdateItem, Second, pf2NoUpdateCheck, false},
    };
    // Reads the current value at each call and hands back a copy; writing goes through the switch
    // in the loop.
    auto word = [](Word w) {
        switch (w) {
        case First: return TheDefaults().prefFlags;
        case Second: return TheDefaults().prefFlags2;
        default: return GLOBALVARIABLES_G_EXTERNALTEXTAPP.options;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        for (bool bitBefore : {false, true}) {
            SCOPED_TRACE(bitBefore);
            const LongInt mask = LongInt(1) << c.bit;
            switch (c.word) {
            case First: TheDefaults().prefFlags = bitBefore ? (word(First) | mask) : (word(First) & ~mask); break;
            case Second: TheDefaults().prefFlags2 = bitBefore ? (word(Second) | mask) : (word(Second) & ~mask); break;
            case TextApp:
                GLOBALVARIABLES_G_EXTERNALTEXTAPP.options = bitBefore ? (word(TextApp) | mask) : (word(TextApp) & ~mask);
                break;
            }
            // Taken after the bit was prepared and before the dialog opens, so it is the state
            // against which the click is measured.
            const LongInt others[3] = {word(First), word(Second), word(TextApp)};
            user.waitDialog(kPrefsDialog)
                .expectItemValue(c.item, SmallInt(bitBefore != c.inverted))
                .clickItem(c.item)
                .expectItemValue(c.item, SmallInt(bitBefore == c.inverted))
                .clickItem(kPrefsOKItem);
            runDialog();
            EXPECT_EQ((word(c.word) & mask) != 0, !bitBefore);
            for (Word w : {First, Second, TextApp})
                EXPECT_EQ(word(w), w == c.word ? (others[w] ^ mask) : others[w]) << "word " << w;
        }
    }
    // What OK wrote is what the next start reads.
    const LongInt flags = TheDefaults().prefFlags, flags2 = TheDefaults().prefFlags2;
    restart();
    EXPECT_EQ(TheDefaults().prefFlags, flags);
    EXPECT_EQ(TheDefaults().prefFlags2, flags2);
}

TEST_F(PrefsDialog, TheTextProgramAndTheCurrencyTextsAreStored) {
    // "$" is replaced, not added to, because the field opens with its text selected. Of the four
    // letters typed, three are kept, so "EURO" becomes "EUR".
    user.waitDialog(kPrefsDialog)
        .expectItemText(kProgCurrencySignItem, "$")
        .type("EURO")
        .popup(kProgTextAppPopupItem, 3)
        .clickItem(kPrefsOKItem);
    runDialog();
    EXPECT_EQ(TheAccDefs().currencySign.utf8(), "EUR");
    // Item 3 of the pop-up is stored as choice 2, one less than its position.
    EXPECT_EQ(GLOBALVARIABLES_G_EXTERNALTEXTAPP.choice, 2);
    EXPECT_EQ(GLOBALVARIABLES_G_GLOBALTEXTFILELINK, FourCC("XCEL"));

    restart();
    EXPECT_EQ(TheAccDefs().currencySign.utf8(), "EUR");
    EXPECT_EQ(GLOBALVARIABLES_G_EXTERNALTEXTAPP.choice, 2);
}

// ---- The other pages ------------------------------------------------------------------

// The new-employee defaults in a "Default Stationery" of an employee folder.
class PrefsPages : public PrefsDialog {
protected:
    void SetUp() override {
        PrefsDialog::SetUp();
        // Without this, a failed program start would be followed by errors from the stationery and
        // password calls, hiding the real cause.
        if (HasFatalFailure()) return;
        fs::create_directories(home() + "/Employees");
        // The folder's ID goes into the global and into HCreate alike, so that the file made here
        // is the one that WriteStationery and ReadStationery work on.
        GLOBALVARIABLES_ALTVREFS[1] = platform::DirIDOfPath(home() + "/Employees");
        ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kStationeryFileName), FourCC("DivA"), FourCC("PrSA")),
                  noErr);
        NewRecord rec{};
        rec.city = PStr<30>("Salem");
        rec.state = PStr<3>("OR");
        // Pay period 2 with a rate of 500.00 is what the annual figure on the Employee page is
        // worked out from; EveryPageShows relies on both numbers.
        rec.payPeriod = 2;
        rec.filingStatus = 1;
        rec.payRate = 500.0;
        ASSERT_EQ(newprefs::WriteStationery(rec), noErr);
        // Three different words, because one password for two roles is refused by the dialog.
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::FullAccess, "boss"));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::Restricted, "clerk"));
        ASSERT_TRUE(newprefs::SetPassword(PasswordRole::TimeCard, "clock"));
        TheDefaults().prefFlags &= ~(1 << pfNoPassword);
    }
    // The raw bytes of the file, so that a comparison notices any change, also in fields that no
    // test names.
    std::string stationery() const { return readFile("Employees/Default Stationery"); }
    // The three password fields of the Security page.
    void typePasswords(const char* full, const char* restricted, const char* timeCard) {
        // Queues steps only. The Security page must be the current one when they play, so the
        // caller queues the page change first.
        user.clickItem(kSecFullAccessItem).type(full).clickItem(kSecRestrictedItem).type(restricted)
            .clickItem(kSecTimeCardItem).type(timeCard);
    }
};

TEST_F(PrefsPages, EveryPageShows) {
    const std::string screens = testsupport::ScreensFolder("prefs-dialog");
    static const char* const kNames[kPrefsPageCount] = {"program", "security", "time-card", "payroll",
                                                       "printing", "holidays", "employee"};
    user.waitDialog(kPrefsDialog);
    // Page 1 is already open at the start, so the pop-up is used from page 2 on. kNames runs from
    // 0, hence page - 1.
    for (SmallInt page = 1; page <= kPrefsPageCount; ++page) {
        if (page > 1) user.popup(kPrefsPagePopupItem, page);
        user.screenshot(screens + "/page-" + std::to_string(page) + "-" + kNames[page - 1] + ".png");
    }
    // Runs on the last page shown, Employee, where this item exists. 500.00 times 52 weeks makes
    // 26,000.00.
    user.then([&] { EXPECT_EQ(user.itemText(kEmpAnnualItem), "26,000.00"); }).clickItem(kPrefsCancelItem);
    runDialog();
}

TEST_F(PrefsPages, CancelKeepsTheOldPasswordsAndTheStationery) {
    const std::string before = stationery();
    user.waitDialog(kPrefsDialog).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    typePasswords("new1", "new2", "new3");
    // The script moves on from the Employee page before it cancels, so that the new city has
    // already been taken off the page. Cancel has to drop that as well as the passwords.
    user.popup(kPrefsPagePopupItem, kPrefsEmployeePage).clickItem(kEmpCityItem).type("Bend")
        .popup(kPrefsPagePopupItem, kPrefsHolidayPage).clickItem(kPrefsCancelItem);
    runDialog();
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "boss"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, "new1"));
    EXPECT_EQ(stationery(), before);

    // OK puts them in place.
    user.waitDialog(kPrefsDialog).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    // The same typing, this time with OK. It shows that the first half kept the old passwords
    // because of Cancel and not because the typing failed to arrive.
    typePasswords("new1", "new2", "new3");
    user.clickItem(kPrefsOKItem);
    runDialog();
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "new1"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "new2"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::TimeCard, "new3"));
}

TEST_F(PrefsPages, PasswordFieldsShowBulletsAndKeepTheTextInMemoryOnly) {
    const std::string screens = testsupport::ScreensFolder("prefs-dialog");
    // Pasting into a field puts nothing there: a password is typed.
    user.waitDialog(kPrefsDialog).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    // Backspace takes the "x" off again and the paste adds nothing, which leaves "new1". The four
    // bullets checked below confirm the length, and the match after OK confirms the letters.
    user.clickItem(kSecFullAccessItem).type("new1x").key("backspace").key("cmd-v");
    user.clickItem(kSecRestrictedItem).type("new2").clickItem(kSecTimeCardItem).type("new3");
    user.then([&] {
        EXPECT_EQ(user.itemText(kSecFullAccessItem), "\u2022\u2022\u2022\u2022");
        EXPECT_EQ(user.itemText(kSecRestrictedItem), "\u2022\u2022\u2022\u2022");
        EXPECT_EQ(user.itemText(kSecTimeCardItem), "\u2022\u2022\u2022\u2022");
    });
    user.screenshot(screens + "/page-2-security-typed.png");
    // Leaving the page takes the three passwords: back on it, the fields are empty.
    user.popup(kPrefsPagePopupItem, kPrefsHolidayPage).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    user.then([&] { EXPECT_EQ(user.itemText(kSecTimeCardItem), ""); }).clickItem(kPrefsOKItem);
    runDialog();
    // OK was pressed with empty fields, so these matches prove that the passwords taken when the
    // page was left are used and are not overwritten by the empty fields.
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "new1"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "new2"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::TimeCard, "new3"));
}

// With the default password still in place, the page is left and the
// dialog closed with all three fields empty: the passwords stay as they are.
TEST_F(PrefsPages, EmptyPasswordFieldsKeepTheDefaultPassword) {
    // Replaces the passwords of SetUp. PasswordsNeeded() is asserted first, so that finding it
    // true again at the end means that nothing was changed.
    ASSERT_TRUE(newprefs::SetDefaultPasswords());
    ASSERT_TRUE(newprefs::PasswordsNeeded());
    user.waitDialog(kPrefsDialog).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    user.popup(kPrefsPagePopupItem, kPrefsHolidayPage);
    // Shows that the page really changed, without an alert holding the user back over the empty
    // fields.
    user.then([&] { EXPECT_EQ(user.itemValue(kPrefsPagePopupItem), kPrefsHolidayPage); });
    user.popup(kPrefsPagePopupItem, kPrefsSecurityPage).clickItem(kPrefsOKItem);
    runDialog();
    EXPECT_EQ(NEWPREFS_V14PREFSDIALOG, nullptr);
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, newprefs::DefaultPassword()));
    EXPECT_TRUE(newprefs::PasswordsNeeded());
    // Empty fields must not be taken as a wish to work without passwords, so this bit has to stay
    // clear.
    EXPECT_EQ((TheDefaults().prefFlags >> pfNoPassword) & 1, 0);
}

TEST_F(PrefsPages, OnePasswordForTwoRolesIsRefused) {
    user.waitDialog(kPrefsDialog).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    typePasswords("same", "same", "clock2");
    // The alert leaves the dialog open, so the script needs its own Cancel to end the run. Full
    // access and restricted share "same"; the third password differs and is not the cause.
    user.clickItem(kPrefsOKItem).alertButton(1);
    user.then([&] { EXPECT_NE(NEWPREFS_V14PREFSDIALOG, nullptr); }).clickItem(kPrefsCancelItem);
    runDialog();
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "boss"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::Restricted, "same"));
}

// The passwords of the page are kept exactly as typed, letters MacRoman
// lacks too; one longer than a password can be is refused, never cut.
TEST_F(PrefsPages, PasswordsAreTakenAsTypedAndNeverCut) {
    user.waitDialog(kPrefsDialog).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    typePasswords("пароль", "密码", "clock2");
    user.clickItem(kPrefsOKItem);
    runDialog();
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "пароль"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, "??????"));
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::Restricted, "密码"));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::Restricted, "??"));

    const std::string longest(255, 'a');
    user.waitDialog(kPrefsDialog).popup(kPrefsPagePopupItem, kPrefsSecurityPage);
    // 255 + 3 = 258 characters. The field shows 255 bullets, yet OK must still know that more was
    // typed and refuse it, or the user would have a password other than the one typed.
    typePasswords((longest + "zzz").c_str(), "new2", "new3");
    user.then([&] { EXPECT_EQ(user.itemText(kSecFullAccessItem).size(), 255 * std::string("\u2022").size()); });
    user.clickItem(kPrefsOKItem).alertButton(1);
    user.then([&] {
        EXPECT_NE(NEWPREFS_V14PREFSDIALOG, nullptr);
        const platform::ShownAlert* shown = user.lastAlert();
        // Within a lambda, ASSERT leaves just the lambda; the steps queued after it still play.
        ASSERT_NE(shown, nullptr);
        std::string text;
        for (const std::string& t : shown->texts) text += t;
        EXPECT_NE(text.find("A password can be at most 255 characters long."), std::string::npos) << text;
    });
    user.clickItem(kPrefsCancelItem);
    runDialog();
    EXPECT_TRUE(newprefs::PasswordMatches(PasswordRole::FullAccess, "пароль"));
    // The first 255 letters alone must not have become the password. The restricted one, valid in
    // itself, is not stored either: the refusal covers the whole dialog.
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::FullAccess, longest));
    EXPECT_FALSE(newprefs::PasswordMatches(PasswordRole::Restricted, "new2"));
}

TEST_F(PrefsPages, HolidayDaysAndDatesThatAreNoneAreRefused) {
    NEWPREFS_AUTOHOLIDAYS.holidayDays[0] = 1;
    // A copy of the whole record, compared byte by byte after each try, so a change to another
    // holiday is noticed too.
    const AutoHolidayRec before = NEWPREFS_AUTOHOLIDAYS;
    // One day below the range, one above what a month can have, and one that is no number.
    for (const char* day : {"-5", "45", "x"}) {
        SCOPED_TRACE(day);
        user.waitDialog(kPrefsDialog).type(day).clickItem(kPrefsOKItem);
        user.alertButton(1).then([&] { EXPECT_NE(NEWPREFS_V14PREFSDIALOG, nullptr); }).clickItem(kPrefsCancelItem);
        runDialog(kPrefsHolidayPage);
        EXPECT_EQ(std::memcmp(&NEWPREFS_AUTOHOLIDAYS, &before, sizeof before), 0);
    }

    // An additional holiday's date that is no date is refused, not dropped.
    user.waitDialog(kPrefsDialog).clickItem(kHolMoreItem);
    user.waitDialog(kAddlHolidaysDialog).clickItem(11).clickItem(12).type("Founders Day").clickItem(13)
        .type("13/45/24").clickItem(1);
    // After the alert the smaller dialog must still be in front. The next type() needs no click,
    // since the refused date is replaced by what is typed.
    user.alertButton(1).then([&] { EXPECT_EQ(user.frontDialogID(), kAddlHolidaysDialog); });
    user.type("07/15/26").clickItem(1);
    user.waitDialog(kPrefsDialog).clickItem(kPrefsOKItem);
    runDialog(kPrefsHolidayPage);
    // The date is stored as seconds with the time 1:01:01, so the expected value has to carry that
    // time and not midnight.
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.extraDates[0]), platform::MacSeconds(2026, 7, 15, 1, 1, 1));
    EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.extraNames[0].utf8(), "Founders Day");
}

// Numbers typed on the pages are read strictly: one that is not a number is
// named, the dialog stays and nothing of it is stored.
TEST_F(PrefsPages, NumbersThatAreNoNumbersAreRefusedAndNothingIsStored) {
    const std::string before = stationery();
    // `alert` is the beginning of the message and not the whole of it, so most rows can leave out
    // the range that follows.
    struct Case {
        SmallInt page;
        DialogItemIndex item;
        const char* typed;
        const char* alert;
    } cases[] = {
        {kPrefsEmployeePage, kEmpRateItem, "5,00", "Your \"Pay Rate\" entry \"5,00\" is not a number"},
        {kPrefsEmployeePage, kEmpRateItem, "12.5.0", "Your \"Pay Rate\" entry \"12.5.0\" is not a number"},
        // A pay rate is money of 0 or more, no percentage, and no larger than the
        // pay run holds; the range is named.
        {kPrefsEmployeePage, kEmpRateItem, "18.50%",
         "Your \"Pay Rate\" entry \"18.50%\" is not a number from 0.00 to 2,147,483.64."},
        {kPrefsEmployeePage, kEmpRateItem, "-18.50",
         "Your \"Pay Rate\" entry \"-18.50\" is not a number from 0.00 to 2,147,483.64."},
        {kPrefsEmployeePage, kEmpRateItem, "$5", "Your \"Pay Rate\" entry \"$5\" is not a number"},
        {kPrefsEmployeePage, kEmpRateItem, "2147483.65", "Your \"Pay Rate\" entry \"2147483.65\" is not a number"},
        {kPrefsTimeCardPage, kTcLimitItem, "-40", "Your \"Regular hours\" entry \"-40\" is not a number from 0.00"},
        {kPrefsTimeCardPage, kTcLimitItem, "40.0.0", "Your \"Regular hours\" entry \"40.0.0\" is not a number"},
        {kPrefsTimeCardPage, kTcLimitItem, "4,0", "Your \"Regular hours\" entry \"4,0\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const DialogItemIndex item = c.item;
        // Selects the whole text, 32767 being past the end of what is there, so that the typed
        // text replaces the old entry and is not inserted into it.
        user.waitDialog(kPrefsDialog).clickItem(item).then([item] {
            SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        user.type(c.typed).clickItem(kPrefsOKItem).alertButton(1);
        user.then([&] { EXPECT_NE(NEWPREFS_V14PREFSDIALOG, nullptr); }).clickItem(kPrefsCancelItem);
        runDialog(c.page);
        ASSERT_FALSE(platform::ShownAlerts().empty());
        // Cuts the message to the length of the expected beginning. A message shorter than that
        // stays as it is and does not match.
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).substr(0, std::string(c.alert).size()), c.alert);
        EXPECT_EQ(stationery(), before);
    }
    // The rate typed as a number then is what is stored.
    user.waitDialog(kPrefsDialog).clickItem(kEmpRateItem).then([] {
        SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), kEmpRateItem, 0, 32767);
    });
    // The wrong entry is corrected in the same dialog: after the alert, "612.50" goes in without a
    // click and takes the place of "5,00".
    user.type("5,00").clickItem(kPrefsOKItem).alertButton(1).type("612.50").clickItem(kPrefsOKItem);
    runDialog(kPrefsEmployeePage);
    NewRecord rec{};
    ASSERT_EQ(newprefs::ReadStationery(rec), noErr);
    EXPECT_DOUBLE_EQ(Packed(rec.payRate), 612.5);
}

// "Checks per page" is a whole number from 1 to 5, stored as read (its
// digits), so that the queue printer and the next start read that number; a
// text that is not one is named, the caret stays in it and nothing is stored.
TEST_F(PrefsPages, ChecksPerPageIsAWholeNumberStoredAsItsDigits) {
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {{"2.0", nullptr}, {"0", nullptr}, {"6", nullptr},  {"1,2", nullptr}, {"2x", nullptr},
                 {"-3", nullptr},  {"3", "3"},     {" 4 ", "4"},    {"05", "5"},      {"+2", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Put back before each case, so that a refused text must leave "1" and cannot pass on the
        // value of the case before.
        TheDefaults().optionTexts[0] = PStr<33>("1");
        // The list of alerts grows over the cases, so each case compares with the count at its own
        // start.
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        user.waitDialog(kPrefsDialog).clickItem(kPrintChecksPerPageItem).then([] {
            SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()),
                                 kPrintChecksPerPageItem, 0, 32767);
        });
        user.type(c.typed).clickItem(kPrefsOKItem);
        // An alert step is queued just for the refused texts. "2.0" is among them although its
        // value is whole, while " 4 ", "05" and "+2" are accepted and reduced to their digits.
        if (!c.stored) {
            user.alertButton(1).then([&] {
                EXPECT_NE(NEWPREFS_V14PREFSDIALOG, nullptr);
                EXPECT_EQ(GetDialogKeyboardFocusItem(GetDialogFromWindow(user.frontWindow())), kPrintChecksPerPageItem);
            });
            user.clickItem(kPrefsCancelItem);
        }
        runDialog(kPrefsPrintingPage);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(Str255(TheDefaults().optionTexts[0]).utf8(), c.stored ? c.stored : "1");
        if (!c.stored) {
            ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
            EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
                      "Your \"Checks per page\" entry must be a whole number from 1 to 5.  Please fix before going on.");
        } else {
            EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
        }
    }
}

// Blanks around a number are dropped on every page, as every number field
// drops them: a holiday's day " 7 " is the 7th, alternate hours " 80 " are 80.
TEST_F(PrefsPages, BlanksAroundANumberAreDroppedOnEveryPage) {
    user.waitDialog(kPrefsDialog).clickItem(kHolFirstDayItem).then([] {
        SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), kHolFirstDayItem, 0,
                             32767);
    });
    user.type(" 7 ").clickItem(kPrefsOKItem);
    runDialog(kPrefsHolidayPage);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // The sign of the stored day is not what is tested here, so only its size is compared.
    EXPECT_EQ(std::abs(NEWPREFS_AUTOHOLIDAYS.holidayDays[0]), 7);

    TheDefaults().prefFlags |= LongInt(1) << 23;
    // A different starting value, so that "80" at the end can only come from the typing.
    TheDefaults().optionTexts[1] = PStr<33>("40");
    user.waitDialog(kPrefsDialog).clickItem(kPayAltHoursItem).then([] {
        SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), kPayAltHoursItem, 0,
                             32767);
    });
    user.type(" 80 ").clickItem(kPrefsOKItem);
    runDialog(kPrefsPayrollPage);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(Str255(TheDefaults().optionTexts[1]).utf8(), "80");
}

TEST_F(PrefsPages, AStationeryThatCannotBeReadIsReportedAndNotWritten) {
    fs::remove(home() + "/Employees/Default Stationery");
    // Queued before waitDialog because this alert comes first. The dialog still opens and takes
    // the new city, but OK must not create a file out of a record that was never read.
    user.alertButton(1);  // the stationery could not be read
    user.waitDialog(kPrefsDialog).clickItem(kEmpCityItem).type("Bend").clickItem(kPrefsOKItem);
    runDialog(kPrefsEmployeePage);
    EXPECT_FALSE(exists("Employees/Default Stationery"));
}

TEST_F(PrefsPages, TheScriptRunnerIsTurnedOnOnlyByOK) {
    // Starting from 0 allows the whole word to be compared below: after OK it holds the script
    // runner's bit and no other.
    GLOBALVARIABLES_G_V10PREFFLAGS = 0;
    user.waitDialog(kPrefsDialog).clickItem(kProgScriptItem).clickItem(kPrefsCancelItem);
    runDialog();
    EXPECT_EQ(GLOBALVARIABLES_G_V10PREFFLAGS, 0);
    user.waitDialog(kPrefsDialog).clickItem(kProgScriptItem).clickItem(kPrefsOKItem);
    runDialog();
    EXPECT_EQ(GLOBALVARIABLES_G_V10PREFFLAGS, LongInt(1) << kScriptRunnerPrefBit);
}

// Pure arithmetic, so it needs no fixture. Read as cents, 500.00 at period 2 is 50000 × 52 =
// 2600000; hourly, 10.00 is 1000 × 40 × 52 = 2080000. Period 9 leaves the amount as it is, and the
// periods 0, 12 and -3 give 0.
TEST(PrefsAnnualAmounts, PeriodsPerYear) {
    const struct {
        LongInt amount, period;
        bool hourly;
        LongInt annual;
    } cases[] = {{50000, 2, false, 2600000}, {1000, 2, true, 2080000}, {100000, 9, false, 100000},
                 {50000, 0, false, 0},       {50000, 12, false, 0},    {50000, -3, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(NEWPREFS_V14PREFSFIGUREANNUAL(c.amount, c.period, c.hourly), c.annual) << c.period;
        // The way back is tried for the rows with a result; from an annual amount of 0 the
        // original amount cannot be recovered.
        if (c.annual) {
            EXPECT_EQ(NEWPREFS_V14PREFSFIGUREFROMANNUAL(c.annual, c.period, c.hourly), c.amount);
        }
    }
    // 5200000 / 52 = 100000, a figure that does not come from the table's forward direction.
    EXPECT_EQ(NEWPREFS_V14PREFSFIGUREFROMANNUAL(5200000, 2, false), 100000);
}

}  // namespace
