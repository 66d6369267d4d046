// The sample company after a year of pay runs: a check for every employee
// on the 15th of each month of 2026, and one for Maria Lopez dated 31
// December 2025, each calculated and posted by the pay run's own code. The
// company has two more deductions for box 12 ("401(k)", code D, 50.00 a
// check, and "Health Coverage", code DD, 10.00 a check) that every employee
// pays, and its W-2 box mapping names the federal, social security, Medicare
// and Illinois income tax deductions and the two box-12 deductions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"

namespace yearendtest {

inline constexpr const char* kEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
// The W-2 employees (the third is a 1099 recipient).
inline constexpr const char* kW2Employees[] = {"Lopez, Maria", "Carter, James"};
inline constexpr SmallInt kYear = 2026;
inline constexpr const char* kStateID = "IL-0012345";
inline constexpr LongInt kFirstControlNumber = 500;
inline constexpr LongInt k401kPerCheck = 5000;
inline constexpr LongInt kHealthPerCheck = 1000;

inline LongWord Day(int year, int month, int day) { return LongWord(platform::MacSeconds(year, month, day, 1, 1, 1)); }

// The record index of the deduction titled title (-1 when none).
inline SmallInt DeductionIndex(const std::string& title) {
    const SmallInt count = CountItemRecords(kItemDeduction);
    for (SmallInt i = 0; i < count; ++i) {
        IncWithRec rec{};
        if (ReadItemRecord(kItemDeduction, i, rec) == noErr && rec.title.utf8() == title) return i;
    }
    return -1;
}
// The popup choice of the mapping for a record index.
inline SmallInt Choice(SmallInt index) { return SmallInt(index + 3); }

// The tab-separated lines of an exchange file: fields split at tabs, lines
// ended by CR (a LF after it is dropped).
inline std::vector<std::vector<std::string>> ExchangeLines(const std::string& bytes) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> f(1);
    for (char c : bytes) {
        if (c == '\t') {
            f.emplace_back();
        } else if (c == '\r') {
            lines.push_back(f);
            f.assign(1, "");
        } else if (c != '\n') {
            f.back() += c;
        }
    }
    return lines;
}

class YearEnd : public payruntest::SampleCompany {
protected:
    SmallInt federal = -1, socialSecurity = -1, medicare = -1, illinois = -1, retirement = -1, health = -1;

    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        addBox12Deductions();
        if (HasFatalFailure()) return;
        post(Day(2025, 12, 31), {"Lopez, Maria"});
        for (int month = 1; month <= 12; ++month) {
            post(Day(kYear, month, 15), {std::begin(kEmployees), std::end(kEmployees)});
            if (HasFatalFailure()) return;
        }
        DISKUTILS_NEWCLOSEFILE();
        writeMapping();
    }
    void TearDown() override {
        yearend::DisposeGetValueDialog();
        SampleCompany::TearDown();
    }

    // The two box-12 deductions, paid by every employee.
    void addBox12Deductions() {
        const struct {
            const char* title;
            int type;
            LongInt cents;
            SmallInt* index;
        } added[] = {{"401(k)", dtPension, k401kPerCheck, &retirement}, {"Health Coverage", dtMisc, kHealthPerCheck, &health}};
        for (const auto& a : added) {
            IncWithRec rec{};
            rec.title = PStr<32>(a.title);
            rec.methodWord = LongInt(1) << mwNormal;
            rec.typeWord = LongInt(1) << a.type;
            rec.taxTableID = -1;
            ASSERT_EQ(InsertItemIntoItemFile(kItemDeduction, rec, *a.index), noErr) << a.title;
            for (const char* file : kEmployees) {
                OtherRecord o{};
                o.kind = kItemDeduction;
                o.itemIndex = *a.index;
                o.amount = double(a.cents) / 100.0;
                o.methodWord = rec.methodWord;
                o.typeWord = rec.typeWord;
                o.taxItemID = -1;
                appendSetting(file, o);
            }
        }
        federal = DeductionIndex("Federal Income Tax");
        socialSecurity = DeductionIndex("Social Security");
        medicare = DeductionIndex("Medicare");
        illinois = DeductionIndex("Illinois Income Tax");
        ASSERT_GE(federal, 0);
        ASSERT_GE(socialSecurity, 0);
        ASSERT_GE(medicare, 0);
        ASSERT_GE(illinois, 0);
    }
    static void appendSetting(const char* file, const OtherRecord& setting) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(file), fsRdWrPerm, &ref), noErr) << file;
        LongInt end = 0;
        GetEOF(ref, &end);
        LongInt count = sizeof setting;
        EXPECT_EQ(SetFPos(ref, fsFromStart, end), noErr);
        EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &setting, Str255("OtherRecord")), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
    }

    // One calculated and posted check per employee, dated date.
    void post(LongWord date, const std::vector<const char*>& files) {
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = date;
        for (const char* file : files) {
            open(file);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file;
        }
    }

    // The W-2 box mapping of the company.
    void writeMapping() {
        ASSERT_TRUE(yearend::LoadW2Match());
        W2MatchRec& m = W2REPORTUTILS_THEW2MATCH;
        m = yearend::DefaultW2Match();
        m.nextControl = kFirstControlNumber;
        m.federal = Choice(federal);
        m.socialSecurity = Choice(socialSecurity);
        m.medicare = Choice(medicare);
        m.box12a = m.box12[0] = Choice(retirement);
        m.box12[1] = Choice(health);
        yearend::SetBox12Code(m, 1, "D");
        yearend::SetBox12Code(m, 2, "DD");
        m.stateTax[0] = Choice(illinois);
        m.stateIDs[0] = PStr<15>(kStateID);
        ASSERT_TRUE(yearend::SaveW2Match());
        W2REPORTUTILS_MAXIMUMFIELDS = yearend::kW2FieldCount;
        W2REPORTUTILS_THEW2DATA.year = kYear;
    }

    // What a person does in the W-2 form window: each employee of "Master
    // List" is gathered in turn; for the W-2 employees (not the 1099
    // recipient, who is passed over with Next) the employer's text and
    // identification number are typed into boxes c and b and the form is
    // added to the queue; the run's end saves the advanced control number.
    // The number of forms queued (-1 when one could not be).
    static int QueueEveryW2(const std::string& employer, const std::string& employerID) {
        W2REPORTUTILS_MAXIMUMFIELDS = yearend::kW2FieldCount;
        W2REPORTUTILS_THEW2DATA.year = kYear;
        W2REPORTUTILS_EZREPLY = FSSpec{};
        int queued = 0;
        for (W2REPORTUTILS_ONFILENUMBER = 0; W2REPORTUTILS_READW2DATA(false); ++W2REPORTUTILS_ONFILENUMBER) {
            const std::string shown = W2REPORTUTILS_CURRFILE.name.utf8();
            bool w2Employee = false;
            for (const char* file : kW2Employees) w2Employee |= shown == std::string(file) + ".RECS";
            if (w2Employee) {
                yearend::FormTexts form = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);
                form.text[yearend::kW2Employer] = employer;
                form.text[yearend::kW2EmployerID] = employerID;
                if (!yearend::WriteW2QueueRecord(yearend::W2QDataFromForm(form), -1)) return -1;
                ++queued;
            }
            if (W2REPORTUTILS_NOWONLASTONE) break;
        }
        return yearend::SaveNextControlNumber() ? queued : -1;
    }

    // The posted checks of an employee's pay history, read by the pay-history reader.
    static std::vector<setprintunit::PostedCheck> checksOf(const char* file) { return history(file); }
    static bool inYear(const setprintunit::PostedCheck& check) {
        DateTimeRec d{};
        SecondsToDate(check.index.postingDate, &d);
        return d.year == kYear;
    }
};

}  // namespace yearendtest
