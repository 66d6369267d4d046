// The main window on the Employees tab of the sample company, with one of
// its employees loaded and put on the screen: the menus, the overtime menus,
// the window with its employee list and tab record, the tab's items laid out
// by the Employees opener. The company file gets departments and groups
// first (entries in file order: kind, number, title).
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/MainWindow.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace employeescreentest {

struct Division {
    SmallInt kind;  // 0 department, 1 group
    SmallInt number;
    const char* title;
};

class EmployeeScreenFixture : public payruntest::SampleCompanyFolders {
protected:
    DialogPtr window = nullptr;

    // The departments and groups written into the company file before the tab opens.
    virtual std::vector<Division> divisions() const {
        return {{0, 4, "Shop"}, {1, 9, "Drivers"}, {0, 7, "Office"}, {0, 7, "Office Annex"}, {1, 2, "Sales"}};
    }

    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        writeDivisions();
        MAINMENUS_NEWMSETUP();
        for (int k = 0; k < 2; ++k) {
            DISKUTILS_OTMENUS[k] = GetMenu(SmallInt(141 + k));
            ASSERT_NE(DISKUTILS_OTMENUS[k], nullptr);
            InsertMenu(DISKUTILS_OTMENUS[k], -1);
        }
        window = mainwindowtest::OpenMainWindow();
        ASSERT_NE(window, nullptr);
        GLOBALVARIABLES_G_CURRENTMODE = kModeEmployees;
        MAINLOOPS_V14OPENEMPLOYEESTAB(true, false, kModeEmployees, 1);
        ASSERT_GE(CountDITL(window), 78);
        openEmployee("Carter, James");
    }
    void TearDown() override {
        mainwindowtest::FreeTabData();
        DISKUTILS_DISPOSYTDS();
        SampleCompanyFolders::TearDown();
    }

    void writeDivisions() {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], Str255(TheDefaults().fileNames[kFileCompany]), fsRdWrPerm, &ref),
                  noErr);
        ASSERT_EQ(SetEOF(ref, LongInt(sizeof(CompanyRec))), noErr);
        ASSERT_EQ(SetFPos(ref, fsFromStart, LongInt(sizeof(CompanyRec))), noErr);
        for (const Division& d : divisions()) {
            DivisionRecord entry{};
            entry.title = PStr<50>(d.title);
            entry.kind = d.kind;
            entry.number = d.number;
            LongInt size = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &size, &entry, "DivisionRecord"), noErr);
        }
        FSClose(ref);
    }

    // Loads an employee of the company and puts it on the screen.
    void openEmployee(const char* file) {
        openEmployeeFile(file);
        if (HasFatalFailure()) return;
        // A saved employee, as a switch to its row leaves it.
        TheTabData().untitled = false;
        DISKUTILS_V14LOADEZDIALOG(1);
    }

    ControlHandle control(SmallInt item) const {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(window, item, &c) != noErr) return nullptr;
        return c;
    }
    std::string text(SmallInt item) const { return utilities::DialogItemString(window, item).utf8(); }
    void setText(SmallInt item, const std::string& utf8) const {
        utilities::SetDialogItemString(window, item, Str255(utf8));
    }
    SmallInt value(SmallInt item) const { return platform::DialogItemValue(window, item); }
    void setValue(SmallInt item, SmallInt v) const { SetControlValue(control(item), v); }
    std::string popupTitle(SmallInt item) const {
        Str255 title;
        GetControlTitle(control(item), title);
        return title.utf8();
    }
    static NewRecord& employee() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }
    // The alerts shown so far, each its id and first text.
    static std::vector<std::string> alerts() {
        std::vector<std::string> out;
        for (const auto& a : platform::ShownAlerts())
            out.push_back(std::to_string(a.alertID) + ": " + (a.texts.empty() ? "" : a.texts[0]));
        return out;
    }
};

}  // namespace employeescreentest
