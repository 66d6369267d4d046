// The Reports tab of the main window for the tests of the reports catalogue,
// the dispatch and the date limiter: a scratch home with the company's
// folders (defaults 0, employees 1, reports 3, drop-in forms 8, shared
// reports 17), the program defaults, the main window with the tab open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/RListCustom.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/MainWindow.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace reportstab {

inline constexpr const char* kCompanyName = "Test Co";

class ReportsTab : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    DialogPtr window = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        user.clear();
        // Wednesday 20 May 2026.
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 20, 9, 0, 0));
        for (int slot : {0, 1, 3, 8, 17}) {
            LongInt id = 0;
            ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Slot " + std::to_string(slot)), &id), noErr);
            GLOBALVARIABLES_ALTVREFS[slot] = id;
        }
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompanyName);
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        MAINMENUS_NEWMSETUP();
        window = mainwindowtest::OpenMainWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        KillReportsCache();
        if (GLOBALVARIABLES_EZDATAHANDLE && GLOBALVARIABLES_G_CURRENTMODE == kModeReports)
            MAINLOOPS_CLOSEREPORTSTAB(kModeEmployees);
        mainwindowtest::FreeTabData();
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        ScratchHome::TearDown();
    }

    // The main window with the Reports tab's items, opened as the mode switch does.
    void openTab() {
        const DialogItemIndex count = CountDITL(window);
        if (count > kMainSharedItems) ShortenDITL(window, SmallInt(count - kMainSharedItems));
        GLOBALVARIABLES_G_CURRENTMODE = kModeReports;
        GLOBALVARIABLES_G_MAXMAINFRAMES = 0;
        Handle h = GetResource(FourCC("DITL"), 607);
        ASSERT_NE(h, nullptr);
        AppendDITL(window, h, overlayDITL);
        ReleaseResource(h);
        MAINLOOPS_OPENREPORTSTAB(kModeReports);
    }

    // A report file of creator 'DivA' in a folder-table slot.
    static void addReportFile(int slot, const std::string& name, const char (&type)[5]) {
        ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[slot], Str255(name), FourCC("DivA"), FourCC(type)), noErr);
    }
    // "Custom Reports List" with (name, kind) exclusions.
    static void writeExclusions(const std::vector<std::pair<std::string, SmallInt>>& records) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[3];
        ASSERT_EQ(HCreate(0, folder, Str255("Custom Reports List"), FourCC("DivA"), FourCC("RLst")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, Str255("Custom Reports List"), fsRdWrPerm, &ref), noErr);
        for (const auto& [name, kind] : records) {
            RList r{};
            r.name = PStr<32>(name);
            r.kind = kind;
            r.flags = kRListExcluded;
            LongInt count = sizeof r;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, Str255("RList")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // The records of "Custom Reports List" as (name, kind); none when the file is missing.
    static std::vector<std::pair<std::string, SmallInt>> readExclusions(bool* exists = nullptr) {
        std::vector<std::pair<std::string, SmallInt>> out;
        SmallInt ref = 0;
        const OSErr err = HOpenDF(0, GLOBALVARIABLES_ALTVREFS[3], Str255("Custom Reports List"), fsRdPerm, &ref);
        if (exists) *exists = err == noErr;
        if (err != noErr) return out;
        for (;;) {
            RList r{};
            LongInt count = sizeof r;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255("RList")) != noErr || count != 44) break;
            out.emplace_back(Str255(r.name).utf8(), r.kind);
        }
        FSClose(ref);
        return out;
    }
    // "Forms.txt" of the forms program's support folder, with these lines.
    void writeFormsIndex(const std::string& text) {
        writeFile("Library/Application Support/Zavurozar/Forms.txt", text);
    }

    // The catalogue as (number, title) in chain order.
    static std::vector<std::pair<SmallInt, std::string>> catalogue() {
        std::vector<std::pair<SmallInt, std::string>> out;
        for (ReportCacheHndl e = GLOBALVARIABLES_G_FIRSTREPORTCACHE; e; e = (**e).next)
            out.emplace_back((**e).number, Str255((**e).title).utf8());
        return out;
    }
    static ListHandle reportsList() { return TheTabData().list; }
    static std::string cell(SmallInt row, SmallInt column) {
        return platform::ListCellText(reportsList(), Cell{row, column});
    }
    // The row of the Reports list whose title reads title; -1 when none.
    static SmallInt rowOf(const std::string& title) {
        for (SmallInt row = 0; row < LRowCount(reportsList()); ++row)
            if (Str255::fromBytes(cell(row, 0)).utf8() == title) return row;
        return -1;
    }
    // Selects one row of the Reports list (none for -1) and hands the click to the tab.
    void selectRow(SmallInt row) {
        ListHandle list = reportsList();
        Cell c{0, 0};
        while (LGetSelect(true, &c, list)) LSetSelect(false, c, list);
        if (row >= 0) LSetSelect(true, Cell{row, 0}, list);
        EventRecord event{};
        P7REPORTS_HANDLEREPORTSDIALOG(21, event);
    }
    ControlHandle control(SmallInt item) const {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(window, item, &c);
        return c;
    }
    void setText(SmallInt item, const std::string& text) {
        utilities::SetDialogItemString(window, item, Str255(text));
    }
};

}  // namespace reportstab
