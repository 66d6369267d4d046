// The process-payroll wizard's reports page on the sample company: the
// company's list of reports ('v17R' of the company file), the period each
// row asks of the report framework (the run's year, not the clock's), the
// page in the wizard window and the reports it runs. Pictures of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardReports.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Resources.h"
#include "reports/framework/P7Reports.h"
#include "storage/CarbonSupport.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

class WizardReports : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = true;
    }
    static Str255 companyFile() { return Str255(defaults().fileNames[kFileCompany]); }
    // The ids of the company file's 'v17R' resources and their titles.
    static std::vector<std::pair<ResID, std::string>> storedReports() {
        std::vector<std::pair<ResID, std::string>> out;
        const SmallInt saved = CurResFile();
        const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(companyFile(), GLOBALVARIABLES_ALTVREFS[0], fsRdPerm);
        EXPECT_GT(ref, 0);
        if (ref <= 0) return out;
        UseResFile(ref);
        for (SmallInt i = 1; i <= Count1Resources(FourCC("v17R")); ++i) {
            Handle h = Get1IndResource(FourCC("v17R"), i);
            if (!h) continue;
            ResID id = 0;
            ResType type = 0;
            Str255 name;
            GetResInfo(h, &id, &type, name);
            out.push_back({id, Str255(reinterpret_cast<const v17PrintReportRec*>(*h)->title).utf8()});
            ReleaseResource(h);
        }
        CARBONSUPPORT_MYCLOSERESFILE(ref);
        UseResFile(saved);
        return out;
    }
    static void setList(const std::vector<std::pair<const char*, LongInt>>& reports) {
        V17WIZARD_G_V17PPWIZREPORTS = {};
        for (std::size_t i = 0; i < reports.size(); ++i) {
            V17WIZARD_G_V17PPWIZREPORTS[i].title = Str32(reports[i].first);
            V17WIZARD_G_V17PPWIZREPORTS[i].number = reports[i].second;
        }
    }
    static std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const v17PrintReportRec& r : V17WIZARD_G_V17PPWIZREPORTS)
            if (!r.title.empty()) out.push_back(Str255(r.title).utf8());
        return out;
    }
    static std::string png(const char* name) { return testsupport::ScreensFolder("wizard") + "/" + name + ".png"; }
};

// A company without a list shows the five standard reports and writes
// nothing; a saved list is written as 128, 129, ... whatever ids it held.
TEST_F(WizardReports, TheListIsTheStandardOneUntilSavedThenExactlyTheUsedSlots) {
    V17WIZARD_LOADV17REPORTS();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Payroll Summary", "Federal Tax Summary", "Unemployment Summary",
                                                  "Liabilities Due", "941 Form"}));
    EXPECT_EQ(Packed(V17WIZARD_G_V17PPWIZREPORTS[4].number), kWizardFormsReport);
    EXPECT_TRUE(storedReports().empty());

    ASSERT_TRUE(V17WIZARD_SAVEV17REPORTS());
    EXPECT_EQ(storedReports().size(), 5u);
    setList({{"Payroll Summary", 9}, {"Liabilities Due", 44}});
    V17WIZARD_G_V17PPWIZREPORTS[1].period = 7;
    ASSERT_TRUE(V17WIZARD_SAVEV17REPORTS());
    EXPECT_EQ(storedReports(),
              (std::vector<std::pair<ResID, std::string>>{{128, "Payroll Summary"}, {129, "Liabilities Due"}}));
    V17WIZARD_G_V17PPWIZREPORTS = {};
    V17WIZARD_LOADV17REPORTS();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Payroll Summary", "Liabilities Due"}));
    EXPECT_EQ(Packed(V17WIZARD_G_V17PPWIZREPORTS[1].number), 44);
    EXPECT_EQ(Packed(V17WIZARD_G_V17PPWIZREPORTS[1].period), 7);
}

// A company file that cannot be opened: the list is not written into
// whichever resource file is current (the program's own), and it is told.
TEST_F(WizardReports, ACompanyFileThatCannotBeOpenedIsToldAndNoOtherFileGetsTheList) {
    const Str255 kept = companyFile();
    defaults().fileNames[kFileCompany] = PStr<33>("No Such Company");
    const SmallInt current = CurResFile();
    const SmallInt before = Count1Resources(FourCC("v17R"));
    setList({{"Payroll Summary", 9}});
    user.alertButton(1);
    EXPECT_FALSE(V17WIZARD_SAVEV17REPORTS());
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find("could not be saved"), std::string::npos);
    EXPECT_EQ(CurResFile(), current);
    EXPECT_EQ(Count1Resources(FourCC("v17R")), before);
    // Reading gives the standard list.
    V17WIZARD_LOADV17REPORTS();
    EXPECT_EQ(titles().size(), 5u);
    defaults().fileNames[kFileCompany] = PStr<33>(kept);
}

// The period a row asks for, in the year of the run: the run of Friday 11
// December 2026 printed on 5 January 2027 still reports 2026.
TEST_F(WizardReports, ThePeriodOfARowIsInTheRunsYearNotTheClocks) {
    platform::SetClockForTesting(platform::MacSeconds(2027, 1, 5, 9, 0, 0));
    struct Case {
        SmallInt choice;
        const char* date;
        DateMode mode;
        SmallInt period, quarter, month, year;
    } const cases[] = {
        {kReportPeriodDay, "12/11/26", DateMode::Day, 5, 0, 12, 2026},
        {kReportPeriodDay, "not a date", DateMode::None, 5, 0, 0, 2026},
        {kReportPeriodYear, "", DateMode::YTD, 3, 0, 0, 2026},
        {kReportPeriodQuarter1 + 3, "", DateMode::Quarter, 7, 4, 0, 2026},
        {kReportPeriodJanuary + 11, "", DateMode::Month, 19, 0, 12, 2026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        V17WIZARD_G_V17PPWIZCURRENTREPORT = v17PrintReportRec{};
        V17WIZARD_G_V17PPWIZCURRENTREPORT.title = Str32("Payroll Summary");
        V17WIZARD_G_V17PPWIZCURRENTREPORT.number = 0x10009;
        V17WIZARD_G_V17PPWIZCURRENTREPORT.date = Str255(c.date);
        V17WIZARD_G_V17PPWIZCURRENTREPORT.period = c.choice;
        Str255 title;
        SmallInt number = 0, spare = 0, quarter = 0, month = 0, year = 0, period = 0;
        LongWord first = 0, last = 0;
        V17WizardGetReportDetail(title, number, spare, quarter, month, year, period, first, last);
        EXPECT_EQ(title, "Payroll Summary");
        EXPECT_EQ(number, 9);
        EXPECT_EQ(period, c.period);
        EXPECT_EQ(quarter, c.quarter);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.mode, c.mode);
        EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.year, c.year);
        if (c.mode == DateMode::YTD) {
            // 1 January and 31 December of 2026.
            EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.firstDate / 86400, platform::MacSeconds(2026, 1, 1, 0, 0, 0) / 86400);
            EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.lastDate / 86400, platform::MacSeconds(2026, 12, 31, 0, 0, 0) / 86400);
        }
        if (c.mode == DateMode::Day) {
            EXPECT_EQ(first, platform::MacSeconds(2026, 12, 11, 0, 0, 0));
            EXPECT_EQ(last, first);
        }
    }
}

// The page in the wizard: the standard list with the 941 on the run's
// quarter; nothing chosen is told; a chosen report runs on the screen for
// the Master List in the run's year; removing the first report moves the
// others up and saves the list.
TEST_F(WizardReports, ThePageRunsTheChosenReportsAndRemovesOne) {
    platform::SetClockForTesting(platform::MacSeconds(2027, 1, 5, 9, 0, 0));
    // A stand-in for the report behind number 4, which would show its preview.
    static int ran = 0;
    ran = 0;
    p7reports::GeneratorsInUse().payrollSummary = [](uint8_t, const FSSpec&, bool, bool) { ++ran; };
    setList({{"Employee Summary", 4}, {"Federal Tax Summary", 12}, {"941 Form", kWizardFormsReport}});
    ASSERT_TRUE(V17WIZARD_SAVEV17REPORTS());
    GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 5;

    SmallInt formsPeriod = 0, firstRowPeriod = 0;
    bool sixthRowShown = true;
    user.then([&] {
        DialogPtr w = V17WIZARD_G_V17PROCESSPAYROLLWINDOW;
        ControlHandle c = nullptr;
        GetDialogItemAsControl(w, 32 + 4 * 2, &c);
        formsPeriod = c ? GetControlValue(c) : 0;
        GetDialogItemAsControl(w, 32, &c);
        firstRowPeriod = c ? GetControlValue(c) : 0;
        sixthRowShown = !platform::IsDialogItemHidden(w, 29 + 4 * 5);
    });
    user.screenshot(png("5-reports-page"));
    // Print Reports with no box on.
    user.clickItem(18).alertButton(1);
    std::string told;
    user.then([&] { told = user.lastAlert() ? user.lastAlert()->texts.front() : std::string(); });
    // The first row's box, then Print Reports.
    user.clickItem(29).clickItem(18);
    user.then([] { EXPECT_EQ(ran, 1); });
    // Remove: the picker lists the three; the first goes.
    user.clickItem(70).expectDialog(22050).screenshot(png("5-remove-report"));
    user.clickItemAt(4, Point{5, 40}).clickItem(1);
    user.then([] { EXPECT_EQ(titles(), (std::vector<std::string>{"Federal Tax Summary", "941 Form"})); });
    user.screenshot(png("5-reports-after-remove")).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(formsPeriod, kReportPeriodQuarter1 + 3);
    EXPECT_EQ(firstRowPeriod, kReportPeriodDay);
    EXPECT_FALSE(sixthRowShown);
    EXPECT_NE(told.find("You haven't selected any reports to print."), std::string::npos) << told;
    const p7reports::DispatchRecord& last = p7reports::LastDispatch();
    EXPECT_EQ(last.number, 4);
    EXPECT_EQ(last.where, 1);  // the screen
    EXPECT_EQ(last.selection, "Master List");
    EXPECT_EQ(last.year, 2026);
    EXPECT_FALSE(GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD);
    EXPECT_EQ(storedReports(),
              (std::vector<std::pair<ResID, std::string>>{{128, "Federal Tax Summary"}, {129, "941 Form"}}));
}

}  // namespace
