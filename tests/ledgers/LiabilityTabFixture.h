// The sample company with a pay run of Friday 11 December 2026 posted for
// every employee, its liability registers listed, its four default stored
// payments, printing into the scratch home, and the main window showing the
// Liabilities tab as the shell opens it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "ledgers/V9CheckRoutines.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/MainWindow.h"
#include "ui/Utilities.h"

namespace liabilitytest {

inline constexpr const char* kEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
// The registers the default 941 payment (row 0) pays, by its item codes 1, 2, 3, -2, -3.
inline constexpr const char* kFederalRegisters[] = {"Federal Income Tax", "Social Security", "Medicare",
                                                    "Social Security Match", "Medicare Match"};

inline LongWord Day(int year, int month, int day) { return LongWord(platform::MacSeconds(year, month, day)); }

class LiabilityTab : public payruntest::SampleCompany {
protected:
    DialogPtr window = nullptr;

    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        platform::ResetPrintingForTesting();
        platform::SetPrintFolder(home() + "/Printed");
        platform::SetPrintDiagnosticSink([](const std::string&) {});
        platform::SetPrintDialogAnswerer([this](platform::PrintDialogKind) { return acceptPrint; });
        LIABILITYREGS_DOWNLOADLIABREGS();
        CreateDefaultPayments();
        for (const char* file : kEmployees) {
            open(file);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file;
        }
        DISKUTILS_NEWCLOSEFILE();
        // The employee-lists menu: its commands, then the lists.
        MenuRef lists = NewMenu(131, Str255("Lists"));
        for (int i = 0; i < 7; ++i) AppendMenu(lists, Str255("(-"));
        for (const char* name : {"Master List", "Biweekly Employees"}) AppendMenuItemText(lists, Str255(name));
        GLOBALVARIABLES_NEWP7MENUS[14] = lists;
        GLOBALVARIABLES_CHECKNUMBER = 1042;
    }
    void TearDown() override {
        closeTab();
        DisposeMenu(GLOBALVARIABLES_NEWP7MENUS[14]);
        GLOBALVARIABLES_NEWP7MENUS[14] = nullptr;
        for (BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS) row = BreakOutRec{};
        platform::ResetPrintingForTesting();
        SampleCompany::TearDown();
    }

    // The main window with the Liabilities tab open, as the mode switch opens it.
    void openTab() {
        window = mainwindowtest::OpenMainWindow();
        ASSERT_NE(window, nullptr);
        const DialogItemIndex count = CountDITL(window);
        if (count > kMainSharedItems) ShortenDITL(window, SmallInt(count - kMainSharedItems));
        GLOBALVARIABLES_G_CURRENTMODE = kModeLiabilities;
        Handle items = GetResource(FourCC("DITL"), 612);
        ASSERT_NE(items, nullptr);
        AppendDITL(window, items, overlayDITL);
        ReleaseResource(items);
        MAINLOOPS_OPENLIABILITIESTAB(kModeLiabilities);
    }
    void closeTab() {
        if (!window) return;
        MAINLOOPS_CLOSELIABILITIESTAB(kModeEmployees);
        mainwindowtest::FreeTabData();
        DisposeDialog(window);
        window = nullptr;
        GLOBALVARIABLES_EZWINDOW = nullptr;
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        GLOBALVARIABLES_G_CURRENTMODE = kModeNoTab;
    }

    // ---- The tab ---------------------------------------------------------------------------
    static std::string field(SmallInt n) {
        VOVudTextHndl f = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n);
        Str255 text;
        if (f) UTILITIES_TEXTFIELDSTRING((**f).te, text, true);
        return text.utf8();
    }
    static void setField(SmallInt n, const std::string& text) {
        VOVudTextHndl f = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n);
        Str255 t(text);
        if (f) UTILITIES_TEXTFIELDSTRING((**f).te, t, false);
    }
    static ControlHandle control(SmallInt item) { return EZControl(item); }
    // A choice in a popup of the tab as the shell passes it on: the value
    // set by the popup's tracking, then the tab's handler.
    static void choose(SmallInt item, SmallInt value) {
        SetControlValue(control(item), value);
        hit(item);
    }
    static void hit(SmallInt item) {
        EventRecord event{};
        V9CHECKROUTINES_HANDLEWRITECHECKS(event, item);
    }
    static void selectRow(SmallInt row) {
        ListHandle list = TheTabData().list;
        for (SmallInt r = 0; r < LRowCount(list); ++r) LSetSelect(r == row, Cell{r, 0}, list);
        hit(kLiabPaymentList);
    }
    static std::string lastAlertText() {
        const auto& alerts = platform::ShownAlerts();
        return alerts.empty() || alerts.back().texts.empty() ? std::string() : alerts.back().texts[0];
    }

    // ---- The company's registers -----------------------------------------------------------
    static LongInt balance(const char* name) { return LIABILITYREGS_GETLIABBALANCE(Str255(name)); }
    static std::vector<LiabilityRegister> rows(const char* name) { return liabilityregs::RowsOf(Str255(name)); }

    // What the print dialog answers.
    bool acceptPrint = true;
};

}  // namespace liabilitytest
