// File > Restore… into the open company while a tab shows values of a file
// the restore puts back (the Employees tab an employee, the Company tab the
// company file, the Payroll Items tab an employee's items): the tab then
// shows the restored file, a later save or the tab's closing writes nothing
// the screen held before, and the person is told what was restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "benefits/HoursCalculators.h"
#include "company/BackupRestoreRestore.h"
#include "hr/HumanResources.h"
#include "items/V11VEAssistantTab.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9CheckRoutines.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001;
constexpr SmallInt kSaveItem = 3, kQuitItem = 20, kBackupItem = 18, kRestoreItem = 19;
constexpr SmallInt kRestoreDialog = 11115, kNameHeaderItem = 18, kCategoryHeaderItem = 23, kPhoneItem = 25;
constexpr const char* kCarterFile = "Documents/Zeruvu Varezev/Sample Company/Employee Files ƒ/Carter, James";
constexpr const char* kCarterCompanion = "Documents/Zeruvu Varezev/Sample Company/Employee Files ƒ/._Carter, James";
constexpr const char* kCarterHistory = "Documents/Zeruvu Varezev/Sample Company/Employee Files ƒ/Carter, James.RECS";
constexpr const char* kCheckRegister = "Documents/Zeruvu Varezev/Sample Company/Registers ƒ/Check Register";
constexpr SmallInt kCompanyTab = 1, kEmployeesTab = 3, kPayrollItemsTab = 4;

class RestoreOnScreen : public ProgramRun {
protected:
    static std::string Text(SmallInt item) { return utilities::DialogItemString(EZDialog(), item).utf8(); }
    // The screen point of the restore window's row that lists the member
    // named (the list, item 7, is drawn by the window: rows are clicked).
    Point RestoreRow(const std::string& name) {
        int row = 0;
        for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = (**TypedHandle<RestoreRec>(h)).next, ++row)
            if ((**TypedHandle<RestoreRec>(h)).name.utf8() == name) break;
        DialogPtr dialog = GetDialogFromWindow(user.frontWindow());
        Rect list = platform::DialogItemRect(dialog, 7);
        if (list.left > 8192) OffsetRect(&list, -16384, 0);  // where a hidden item is kept
        Point p{SmallInt(list.top + row * 11 + 5), SmallInt(list.left + 40)};
        SetPortWindowPort(user.frontWindow());
        LocalToGlobal(&p);
        return p;
    }
    // File > Restore… of the day's backup, its list sorted by the header item
    // given; then (the next step) the member's row clicked, Restore, and the
    // alert that tells what was restored.
    void OpenRestore(SmallInt sortedBy = kNameHeaderItem) {
        user.menu(kFileMenu, kRestoreItem);
        user.waitDialog(kRestoreDialog).clickItem(sortedBy);
    }
    void RestoreMember(const std::string& name) {
        user.clickAt(RestoreRow(name)).clickItem(1);
        user.waitAlert().alertButton(1);
    }
    // A click into text field n (from 1) of the open tab, all its text selected.
    void ClickField(SmallInt n) {
        VOVudTextHndl field = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n);
        ASSERT_NE(field, nullptr) << n;
        user.clickAt(GlobalCentre(EZWindow(), (**(**field).te).viewRect)).key("cmd-a");
    }
    // Whether the person was told that member was restored, and the tab that shows it.
    static bool Told(const std::string& member, const std::string& tab) {
        for (const auto& a : platform::ShownAlerts())
            for (const std::string& t : a.texts)
                if (t.find("Restored ") == 0 && t.find("\"" + member + "\"") != std::string::npos &&
                    t.find("The " + tab + " tab shows the restored files.") != std::string::npos)
                    return true;
        return false;
    }
};

TEST_F(RestoreOnScreen, TheEmployeesTabShowsTheRestoredFileAndASaveKeepsIt) {
    FirstStart();
    std::string phone, backedUp;
    user.setIdleLimit(1 << 20);  // the status dialogs look for an event at each file
    Steps({
        [&] { clickRow(RowOf("Carter, James")); },
        [&] {
            ASSERT_EQ(Text(20), "James Carter");
            phone = Text(kPhoneItem);
            backedUp = readFile(kCarterFile);
            user.menu(kFileMenu, kBackupItem).alertButton(1).waitWindowStarting("Sample Company");  // "The backup was written…"
        },
        [&] {
            user.clickItem(kPhoneItem).type("(312) 555-0199");
            user.menu(kFileMenu, kSaveItem);
            user.waitAlert().alertButton(1);  // "The employee file of Carter, James was written: …"
        },
        [&] {
            ASSERT_FALSE(readFile(kCarterFile) == backedUp) << "the change was saved";
            user.menu(kFileMenu, kRestoreItem);
            user.waitDialog(kRestoreDialog).clickItem(kNameHeaderItem);  // sorted by name
        },
        [&] {
            user.clickAt(RestoreRow("Carter, James")).clickItem(1);
            user.waitAlert().alertButton(1);  // what was restored
        },
        [&] {
            EXPECT_TRUE(readFile(kCarterFile) == backedUp) << "the backup's file is back";
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
            EXPECT_EQ(Text(20), "James Carter");
            EXPECT_EQ(Text(kPhoneItem), phone) << "the tab shows the restored file";
            EXPECT_FALSE(TheTabData().changed);
            // One more change typed and saved: what is written is the
            // restored file with that change, never the old screen.
            user.clickItem(22).type("Chicago");
            user.menu(kFileMenu, kSaveItem);
            user.waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_EQ(Text(kPhoneItem), phone);
            const std::string saved = readFile(kCarterFile);
            EXPECT_NE(saved.find("Chicago"), std::string::npos);
            EXPECT_EQ(saved.find("555-0199"), std::string::npos);
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
    EXPECT_TRUE(Told("Carter, James", "Employees")) << "the person is told what was restored";
}

// The company's telephone and its fax changed and saved (both written by the
// save, not only at the quit), then the company file put
// back: the tab shows the file's values, and neither a later save nor the
// quit writes the changed ones over it.
TEST_F(RestoreOnScreen, TheCompanyTabShowsTheRestoredCompanyFileAndASaveKeepsIt) {
    FirstStart();
    std::string phone, fax, companyFile;
    user.setIdleLimit(1 << 20);
    // The company file's data fork and its companion (the resources).
    const auto bytes = [&] {
        return readFile(companyFile) + readFile((fs::path(companyFile).parent_path() / "._Sample Company").string());
    };
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kCompanyTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            companyFile =
                fs::relative(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[0]) + "/Sample Company", home()).string();
            ASSERT_NE(readFile(companyFile), "");
            phone = Field(2);
            fax = Field(6);
            user.menu(kFileMenu, kBackupItem).waitAlert().alertButton(1);  // where the backup was written
        },
        [&] { ClickField(2); },
        [&] {
            user.type("(312) 555-0177");
            ClickField(6);
        },
        [&] {
            user.type("(312) 555-0188");
            user.menu(kFileMenu, kSaveItem).waitAlert().alertButton(1);  // "Company information updated!"
        },
        [&] {
            ASSERT_EQ(Field(6), "(312) 555-0188");
            ASSERT_NE(bytes().find("555-0188"), std::string::npos) << "the fax was saved";
            ASSERT_NE(bytes().find("555-0177"), std::string::npos) << "the telephone was saved";
            OpenRestore(kCategoryHeaderItem);  // (its row is among those shown)
        },
        [&] { RestoreMember("Sample Company"); },
        [&] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeCompany);
            EXPECT_EQ(Field(2), phone) << "the tab shows the restored file";
            EXPECT_EQ(Field(6), fax);
            EXPECT_EQ(bytes().find("555-0188"), std::string::npos) << "the backup's file is back";
            EXPECT_EQ(bytes().find("555-0177"), std::string::npos);
            ClickField(4);
        },
        [&] {
            user.type("Dana Whitfield");
            user.menu(kFileMenu, kSaveItem).waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_EQ(Field(2), phone);
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
    const std::string saved = bytes();
    EXPECT_NE(saved.find("Dana Whitfield"), std::string::npos);
    EXPECT_EQ(saved.find("555-0177"), std::string::npos) << "the screen's old telephone was not written";
    EXPECT_EQ(saved.find("555-0188"), std::string::npos) << "the screen's old fax was not written";
    EXPECT_TRUE(Told("Sample Company", "Company"));
}

// An item of Carter's taken away on the Payroll Items tab (written at once,
// and held by the tab's view), then Carter's file put back: the tab shows the
// item his again, and leaving the tab writes nothing over the restored file.
TEST_F(RestoreOnScreen, ThePayrollItemsTabShowsTheRestoredSettingsAndLeavingItKeepsThem) {
    FirstStart();
    std::string backedUp;
    user.setIdleLimit(1 << 20);
    // The line of Carter's Medicare.
    const auto medicare = []() -> const VEGridLine* {
        static std::vector<VEGridLine> lines;
        lines = V11VEASSISTANT_GRIDLINES();
        for (const VEGridLine& l : lines)
            if (l.kind == kItemDeduction && l.entry && Str255((**l.entry).title).utf8() == "Medicare") return &l;
        return nullptr;
    };
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kPayrollItemsTab)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] {
            ASSERT_EQ(TheTabData().title.utf8(), "Carter, James");
            backedUp = readFile(kCarterFile);
            user.menu(kFileMenu, kBackupItem).waitAlert().alertButton(1);  // where the backup was written
        },
        [&] {
            const VEGridLine* line = medicare();
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE((**line->entry).assigned);
            const Rect grid = V11VEASSISTANT_GRIDRECT();
            user.clickAt(GlobalOf(EZWindow(), Point{SmallInt(grid.top + (line->line - 2) * 11 + 23),
                                                    SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[1] - 6)}));
        },
        [&] {
            ASSERT_NE(medicare(), nullptr);
            ASSERT_FALSE((**medicare()->entry).assigned) << "the click took it away";
            ASSERT_FALSE(readFile(kCarterFile) == backedUp) << "and wrote his file";
            OpenRestore();
        },
        [&] { RestoreMember("Carter, James"); },
        [&] {
            EXPECT_TRUE(readFile(kCarterFile) == backedUp) << "the backup's file is back";
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayrollItems);
            EXPECT_EQ(TheTabData().title.utf8(), "Carter, James");
            ASSERT_NE(medicare(), nullptr);
            EXPECT_TRUE((**medicare()->entry).assigned) << "the tab shows the restored settings";
            user.clickAt(ToolbarTabPoint(kEmployeesTab));
        },
        [&] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
            EXPECT_TRUE(readFile(kCarterFile) == backedUp) << "leaving the tab wrote nothing over it";
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
    EXPECT_TRUE(Told("Carter, James", "Payroll Items"));
}

// Carter's vacation hours available changed on the HR tab's paid time off
// section and saved (into his file's companion) after a backup (which says
// where it was written), then his file put back:
// the section shows the hours of the backup again, for him, and neither a
// later save of another field nor the quit writes the changed hours.
TEST_F(RestoreOnScreen, TheHRTabShowsTheRestoredHoursAndASaveKeepsThem) {
    constexpr SmallInt kHRTab = 2, kSectionPopup = 9, kPaidTimeOff = 3, kAccrualItem = 62, kAvailableItem = 77;
    FirstStart();
    std::string available, backedUp, saved;
    user.setIdleLimit(1 << 20);
    const auto bytes = [&] { return readFile(kCarterFile) + readFile(kCarterCompanion); };
    // Carter's vacation hours available as his file holds them.
    const auto vacation = [] {
        LongInt hours = 0, sick = 0, holiday = 0, other = 0;
        EXPECT_EQ(HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(hours, sick, holiday, other), noErr);
        return hours;
    };
    LongInt hours = 0;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kHRTab)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] { user.popup(kSectionPopup, kPaidTimeOff); },
        [&] {
            ASSERT_EQ(HUMANRESOURCES_G_HRTABDATA.EmployeeName, PStr<32>("Carter, James"));
            available = Text(kAvailableItem);
            hours = vacation();
            ASSERT_NE(hours, 12345);
            backedUp = readFile(kCarterFile);
            user.menu(kFileMenu, kBackupItem).waitAlert().alertButton(1);  // where the backup was written
        },
        [&] {
            // File › Backup… from the menu bar says where it wrote the backup.
            ASSERT_FALSE(platform::ShownAlerts().empty());
            ASSERT_FALSE(platform::ShownAlerts().back().texts.empty());
            EXPECT_EQ(platform::ShownAlerts().back().texts.front(),
                      "The backup was written: \"Payroll Backup\" in the folder \"12/12/26 backup\" of \"Payroll "
                      "Backups\" in your Documents folder.");
            user.clickItem(kAvailableItem).key("cmd-a").type("123.45");
            user.menu(kFileMenu, kSaveItem).waitAlert().alertButton(1);  // what the save wrote
        },
        [&] {
            ASSERT_FALSE(TheTabData().changed);
            ASSERT_EQ(vacation(), 12345) << "the hours were saved";
            OpenRestore();
        },
        [&] { RestoreMember("Carter, James"); },
        [&] {
            EXPECT_TRUE(readFile(kCarterFile) == backedUp) << "the backup's file is back";
            EXPECT_EQ(vacation(), hours);
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeHR);
            EXPECT_EQ(EZControlValue(kSectionPopup), kPaidTimeOff) << "the section shown stays";
            EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.EmployeeName, PStr<32>("Carter, James"));
            EXPECT_EQ(Text(kAvailableItem), available) << "the section shows the restored hours";
            EXPECT_FALSE(TheTabData().changed);
            // Another field changed and saved: the hours written are the restored ones.
            user.clickItem(kAccrualItem).key("cmd-a").type("2.5");
            user.menu(kFileMenu, kSaveItem).waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_FALSE(TheTabData().changed);
            EXPECT_EQ(vacation(), hours) << "the screen's old hours were not written";
            EXPECT_EQ(HOURSCALCULATORS_HOURSINMEM[kHoursVacation].accrualAmount, 250000) << "the new accrual was";
            EXPECT_EQ(Text(kAvailableItem), available);
            saved = bytes();
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
    EXPECT_TRUE(bytes() == saved) << "the quit wrote nothing over it";
    EXPECT_TRUE(Told("Carter, James", "HR"));
}

// A check of Carter's recorded, its regular hours edited on the Pay History
// tab and saved, then his pay history put back: the tab shows the check's
// hours as recorded, and neither a later save nor Done writes the edited ones.
TEST_F(RestoreOnScreen, ThePayHistoryTabShowsTheRestoredCheckAndASaveKeepsIt) {
    constexpr SmallInt kProcessPayrollTab = 5, kRecordIcon = 1304, kHistoryIcon = 1003, kSaveIcon = 1607;
    constexpr SmallInt kDoneItem = 17;
    FirstStart();
    std::string backedUp;
    LongInt recorded = -1;
    user.setIdleLimit(1 << 20);
    const auto history = [] { return setprintunit::ReadPayHistory(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1]); };
    // The regular hours of the check shown, and of the check the pay history holds.
    const auto shownHours = [] {
        for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
            if ((**line).rec.kind == ytdGeneral && (**line).rec.item == ytdCodeRegular) return (**line).rec.hours;
        return LongInt(-1);
    };
    const auto stored = [&](LongInt YTDRecord::*field) {
        const auto checks = history();
        if (checks.size() != 1) return LongInt(-2);
        for (const YTDRecord& row : checks[0].rows)
            if (row.kind == ytdGeneral && row.item == ytdCodeRegular) return row.*field;
        return LongInt(-1);
    };
    const auto storedHours = [&] { return stored(&YTDRecord::hours); };
    const auto storedRate = [&] { return stored(&YTDRecord::rate); };
    LongInt rate = -1;
    const auto clickIcon = [&](SmallInt icon) {
        ASSERT_TRUE((**myiconutils::FindIcon(icon)).enabled) << icon;
        user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(icon)));
    };
    // Save Check from its icon tells what it wrote.
    const auto saveCheck = [&] {
        clickIcon(kSaveIcon);
        user.waitAlert().alertButton(1);
    };
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kProcessPayrollTab)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] {
            clickIcon(kRecordIcon);
            user.waitDialog(kRecordOptionsDialog).clickItem(1);
            user.waitAlert().alertButton(1);  // "The check of Carter, James was written: …"
        },
        [&] { user.clickAt(ToolbarTabPoint(kEmployeesTab)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] { clickIcon(kHistoryIcon); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory);
            recorded = storedHours();
            ASSERT_EQ(shownHours(), recorded);
            backedUp = readFile(kCarterHistory);
            user.menu(kFileMenu, kBackupItem).waitAlert().alertButton(1);  // where the backup was written
        },
        [&] {
            // From the check number (where the caret starts) on to the first line's hours.
            user.key("tab").key("tab").key("tab").key("tab").key("cmd-a").type("45").key("tab");
        },
        [&] {
            ASSERT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
            ASSERT_EQ(shownHours(), 45000);
            saveCheck();
        },
        [&] {
            ASSERT_EQ(storedHours(), 45000) << "the edit was saved";
            OpenRestore();
        },
        [&] { RestoreMember("Carter, James.RECS"); },
        [&] {
            EXPECT_TRUE(readFile(kCarterHistory) == backedUp) << "the backup's pay history is back";
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory);
            EXPECT_EQ(TheTabData().title.utf8(), "Carter, James");
            EXPECT_EQ(shownHours(), recorded) << "the tab shows the restored check";
            EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
            // The line's rate changed and the check saved: the hours written
            // are the restored ones.
            rate = storedRate();
            user.key("tab").key("tab").key("tab").key("cmd-a").type("20.00").key("tab");
        },
        [&] {
            ASSERT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
            saveCheck();
        },
        [&] {
            EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
            EXPECT_NE(storedRate(), rate) << "the rate was saved";
            EXPECT_EQ(storedHours(), recorded) << "a save wrote nothing of the old screen";
            EXPECT_EQ(shownHours(), recorded);
            user.clickItem(kDoneItem);
        },
        [&] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
            EXPECT_EQ(storedHours(), recorded) << "leaving the tab wrote nothing over it";
            // The quit offers the day's backup after a pay run: the one made above stays.
            user.menu(kFileMenu, kQuitItem).waitAlert().alertButton(1);
        },
    });
    runToEnd();
    EXPECT_TRUE(Told("Carter, James.RECS", "Pay History"));
}

// The Liabilities tab with the check register chosen in its Register
// pop-up: a tax check recorded into it, then the register put back: the tab
// shows the restored register (its next number stays past the check taken
// away, which was given out), and the next check recorded, leaving the tab
// and the quit write nothing of the check the restore took away.
TEST_F(RestoreOnScreen, TheLiabilitiesTabShowsTheRestoredRegisterAndARecordKeepsIt) {
    constexpr SmallInt kLiabilitiesTab = 7;
    FirstStart();
    std::string backedUp, saved;
    std::vector<std::string> before;
    user.setIdleLimit(1 << 20);
    // The payees of the check register's entries, as its file holds them.
    const auto payees = [] {
        std::vector<std::string> out;
        EXPECT_EQ(newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
                      for (const V9Register& e : entries) out.push_back(Str255(e.payee).utf8());
                      return LongInt(entries.size());
                  }),
                  noErr);
        return out;
    };
    // The register the tab's pop-up shows.
    const auto shownRegister = [] {
        Str255 name;
        if (MenuRef menu = TheTabData().menus[9]) GetMenuItemText(menu, EZControlValue(kMainListPopupItem), name);
        return name.utf8();
    };
    // A check to the payee for 50.00 paying Federal Income Tax, recorded.
    const auto recordCheck = [&](const std::string& payee) {
        ClickField(5);
        user.type(payee);
        ClickField(6);
        user.type("50.00");
        user.popup(kLiabFirstRowPopup, 8);
        ClickField(9);
        user.type("50.00");
        user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(kLiabIconRecord)));
    };
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kLiabilitiesTab)); },
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeLiabilities);
            user.popup(kMainListPopupItem, "Check Register");
        },
        [&] {
            ASSERT_EQ(shownRegister(), "Check Register");
            ASSERT_EQ(Field(4), "100");
            before = payees();
            backedUp = readFile(kCheckRegister);
            user.menu(kFileMenu, kBackupItem).waitAlert().alertButton(1);  // where the backup was written
        },
        [&] { recordCheck("Old Payee"); },
        [&] {
            std::vector<std::string> recorded = before;
            recorded.push_back("Old Payee");
            ASSERT_EQ(payees(), recorded);
            ASSERT_EQ(Field(4), "101");
            OpenRestore(kCategoryHeaderItem);
        },
        [&] { RestoreMember("Check Register"); },
        [&] {
            EXPECT_TRUE(readFile(kCheckRegister) == backedUp) << "the backup's register is back";
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeLiabilities);
            EXPECT_EQ(shownRegister(), "Check Register");
            EXPECT_EQ(payees(), before);
            EXPECT_EQ(Field(4), "101") << "check 100 was given out: its number is not given again";
            EXPECT_EQ(Field(5), "");
            recordCheck("New Payee");
        },
        [&] {
            std::vector<std::string> recorded = before;
            recorded.push_back("New Payee");
            EXPECT_EQ(payees(), recorded) << "the check the restore took away is not written again";
            saved = readFile(kCheckRegister);
            user.clickAt(ToolbarTabPoint(kEmployeesTab));
        },
        [&] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
    EXPECT_TRUE(readFile(kCheckRegister) == saved) << "leaving the tab and the quit wrote nothing over it";
    EXPECT_TRUE(Told("Check Register", "Liabilities"));
}

}  // namespace
