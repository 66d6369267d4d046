// The sample company of a new installation, in three steps that tests take
// as far as they need: the starting data installed in a scratch home
// (StartingData); the sample company's folders and the 2026 tax tables open
// (SampleCompanyFolders); and the company opened for a pay run, its check
// form loaded, the check-form and register menus built, and a pay run of
// Friday 11 December 2026 with check number 1001 (SampleCompany).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "layout/TemplateFiles.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "payrun/PayCheckReports.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/support/SampleCompanyForms.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes"
#endif

namespace payruntest {

using samplecompany::kCheckFormsMenuID;
using samplecompany::kRegistersMenuID;

// A new installation's first start in a scratch home on Saturday 12 December
// 2026: the starting data installed (the forms program missing), the
// program's folders found and its defaults loaded.
class StartingData : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
        initutils::SetInstallationFolderForTesting(
            std::filesystem::path(PAYROLL_STARTING_DATA).parent_path().string());
        FSSpec formsRef{}, dataRef{};
        bool formsMissing = false, restored = false;
        user.alertButton(1);
        ASSERT_TRUE(INITUTILS_CHECKFORFIRSTTIMERUNNING(formsRef, dataRef, formsMissing, restored));
        ASSERT_TRUE(LocatePayrollFolders());
        user.clear();
        user.alertButton(1);
        ASSERT_TRUE(LoadProgramDefaults());
        user.clear();
    }
    // Frees the loaded check form and the records that loading the defaults,
    // a company and an employee leave in memory.
    void TearDown() override {
        user.clear();
        FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_EMPLOYEEVACATION,
                          &GLOBALVARIABLES_CURRENTVACATION, &GLOBALVARIABLES_G_VERSION10DATA,
                          &GLOBALVARIABLES_G_EMPLOYEEACHDATA, &DISKUTILS_CURRENTOT, &DISKUTILS_G_V14HRDATA,
                          &GLOBALVARIABLES_CURRENTCOMPANY, &GLOBALVARIABLES_G_VERSION10COMPINFO,
                          &GLOBALVARIABLES_EFIELDSETUP}) {
            if (*h) DisposeHandle(*h);
            *h = nullptr;
        }
        ScratchHome::TearDown();
    }

    static DefaultBlock& defaults() { return **TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS); }
    static NewRecord& employee() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }
};

// The sample company's folders (GLOBALVARIABLES_ALTVREFS) and the 2026 tax
// tables open; no company or employee is loaded yet.
class SampleCompanyFolders : public StartingData {
protected:
    void SetUp() override {
        StartingData::SetUp();
        if (HasFatalFailure()) return;
        INITUTILS_COMPANYFOLDER = "Sample Company:";
        ASSERT_TRUE(INITUTILS_GETALTVREFS(true));
        FSSpec tax{};
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot], kRivodadiFileName, &tax),
                  noErr);
        ASSERT_EQ(RBInitRivodadi(nullptr, &tax), noErr);
        RIVODADISUPPORT_G_RIVODADIVALID = true;
    }
    // Closes the open employee and the tax tables.
    void TearDown() override {
        user.clear();
        DISKUTILS_NEWCLOSEFILE();
        RBCloseRivodadi();
        StartingData::TearDown();
    }
    // Opens an employee file of the company (closing the one open).
    void openEmployeeFile(const char* file) {
        DISKUTILS_NEWCLOSEFILE();
        FSSpec spec{};
        spec.parID = GLOBALVARIABLES_ALTVREFS[1];
        spec.name = Str63(file);
        DISKUTILS_NEWOPENFILE(false, spec);
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN) << file;
    }
};

class SampleCompany : public SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        // The menus, and the company's register and check form as opening the company gives them.
        ASSERT_EQ(samplecompany::OpenForms(), "");
        // The pay run: checks of Friday 11 December 2026, numbered from 1001.
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 =
            LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
        GLOBALVARIABLES_USEPP = false;
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        platform::SetPrintDialogAnswerer([this](platform::PrintDialogKind) { return acceptPrint; });
    }
    void TearDown() override {
        // The employee is closed while the menus are still there.
        user.clear();
        DISKUTILS_NEWCLOSEFILE();
        for (MenuRef* menu : {&GLOBALVARIABLES_NEWP7MENUS[8], &GLOBALVARIABLES_THEMENU[10]}) {
            DisposeMenu(*menu);
            *menu = nullptr;
        }
        SampleCompanyFolders::TearDown();
    }

    // Opens an employee of the company and calculates the check.
    void open(const char* file) {
        openEmployeeFile(file);
        if (HasFatalFailure()) return;
        DISKUTILS_CHECKEDREWRITE = true;  // the calculation asks nothing here
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        // The pay run takes the check's gross pay from its lines.
        CALCUTILS_RECALCNET();
    }

    // Queues the calculated check of each employee file, in order.
    template <class Files>
    void queueChecks(const Files& files) {
        for (const char* file : files) {
            open(file);
            ASSERT_TRUE(QUEUEUTILS_ADDTOQUEUE()) << file;
        }
        DISKUTILS_NEWCLOSEFILE();
    }

    // The checks posted to an employee's pay history.
    static std::vector<setprintunit::PostedCheck> history(const char* file) {
        return setprintunit::ReadPayHistory(Str255(file), GLOBALVARIABLES_ALTVREFS[1]);
    }
    // The entries of the current check register.
    static std::vector<V9Register> registerEntries() {
        std::vector<V9Register> entries;
        SmallInt ref = 0;
        if (HOpenDF(0, newutils::RegistersFolder(), newutils::CurrentRegisterName(), fsRdPerm, &ref) != noErr)
            return entries;
        bool damaged = false;
        newutils::ReadEntries(ref, entries, damaged);
        FSClose(ref);
        return entries;
    }

    // Makes the employee file salaried at `annual` dollars a year, paid
    // `period` (as the Employees tab stores it).
    static void setSalary(const char* file, double annual, SmallInt period) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(file), fsRdWrPerm, &ref), noErr) << file;
        NewRecord rec{};
        LongInt count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")), noErr);
        rec.flags &= ~(LongInt(1) << efHourly);
        rec.payPeriod = period;
        rec.payRate = annual / diskutils::PeriodsPerYear(period);
        ASSERT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
        count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // Copies an employee's file and pay history (both forks) under another
    // file name, as the benchmarks make the employees of a large company.
    static void copyEmployee(const std::string& from, const std::string& to) {
        const std::filesystem::path folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
        for (const std::string prefix : {"", "._"})
            for (const std::string suffix : {"", kPayHistorySuffix})
                if (std::filesystem::exists(folder / (prefix + from + suffix)))
                    std::filesystem::copy_file(folder / (prefix + from + suffix), folder / (prefix + to + suffix),
                                               std::filesystem::copy_options::overwrite_existing);
    }
    // "Master List" made again from the employee files of the folder.
    static void rebuildMasterList() {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        const Str255 master(kMasterListName);
        CARBONSUPPORT_FSDELETE(master, folder);
        ASSERT_EQ(CARBONSUPPORT_CREATE(master, folder, kEmployeeListCreator, kEmployeeListFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(master, folder, &ref), noErr);
        UTILITIES_BUILDEMPLOYEELISTS(folder, kScanEmployeeFiles, ref, nullptr);
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // The company's direct-deposit settings; without them no entry can be written.
    static void writeDirectDepositSettings() {
        ACHPrefs p{};
        p.routing = PStr<9>("011000015");
        p.account = PStr<20>("9876-54321");
        p.flags = LongInt(1) << achPrefsLead3;
        p.entryDescription = PStr<10>("Payroll");
        p.destination = PStr<10>("021000021");
        p.destinationName = PStr<20>("Big Bank");
        p.originDFI = PStr<10>("07100001");
        p.originName = PStr<20>("Sample Company");
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        ASSERT_EQ(HCreate(0, folder, kACHPrefsFileName, FourCC("DivA"), FourCC("pref")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, kACHPrefsFileName, fsRdWrPerm, &ref), noErr);
        LongInt count = sizeof p;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &p, "ACHPrefs"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // What the print dialog answers.
    bool acceptPrint = true;
};

// The sample company with the process-payroll wizard opening on its first
// stage, which asks the pay-period ending date first.
class WizardCompany : public SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 1;
        GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = false;
    }
    // The folder of the queue and the employee files, and the queue's checks.
    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }
    static std::vector<queueutils::QueuedCheck> queue() { return queueutils::ReadQueue(folder()); }
    static std::string png(const char* name) { return testsupport::ScreensFolder("wizard") + "/" + name + ".png"; }
};

}  // namespace payruntest
