// The year's end of the sample company after a year of pay runs: every
// employee's W-2 gathered into the queue, the queue report, the W-3 totals,
// and the electronic filing file written into the payroll folder, each
// against sums taken here from the pay history.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "company/EditCompInfo.h"
#include "platform/Printing.h"
#include "reports/standard/Nine41Utils.h"
#include "tests/platform/PdfProbe.h"
#include "tests/yearend/EFileCompanyScript.h"
#include "tests/yearend/YearEndFixture.h"
#include "yearend/EFileW2s.h"
#include "yearend/FormData.h"
#include "yearend/W2QueueReport.h"
#include "yearend/W3Summary.h"

namespace {

using namespace yearendtest;


class YearEndSession : public YearEnd {
protected:
    // The sum over the W-2 employees' checks of the year of f over the lines of deduction item.
    int64_t sum(SmallInt item, int64_t (*f)(const YTDRecord&)) const {
        int64_t total = 0;
        for (const char* file : kW2Employees)
            for (const setprintunit::PostedCheck& check : checksOf(file))
                if (inYear(check))
                    for (const YTDRecord& row : check.rows)
                        if (row.kind == ytdDeduction && row.item == item) total += f(row);
        return total;
    }
    static int64_t amount(const YTDRecord& r) { return r.amount; }
    static int64_t wages(const YTDRecord& r) { return r.rate; }
    static int64_t hours(const YTDRecord& r) { return r.hours; }

    void fileTheYear();

    // James Carter's bonus of 500.00 on a check of 18 December, its federal
    // and state income tax at flat rates of 22 % and 4.95 %, calculated and
    // posted by the pay run's own code.
    void payFlatRateBonus() {
        const char* const carter = "Carter, James";
        IncWithRec item{};
        item.title = PStr<32>("Year-End Bonus");
        item.methodWord = LongInt(1) << mwNormal;
        item.typeWord = LongInt(1) << itBonus;
        item.taxTableID = -1;
        SmallInt index = -1;
        ASSERT_EQ(InsertItemIntoItemFile(kItemIncome, item, index), noErr);
        OtherRecord o{};
        o.kind = kItemIncome;
        o.itemIndex = index;
        o.amount = 500.0;
        o.extra = 500.0;
        o.methodWord = item.methodWord;
        o.typeWord = item.typeWord;
        o.taxItemID = -1;
        appendSetting(carter, o);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(carter), fsRdWrPerm, &ref), noErr);
        NewRecord rec{};
        LongInt count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")), noErr);
        rec.flags |= (LongInt(1) << efFedBonusRate) | (LongInt(1) << efStateBonusRate);
        rec.fedBonusRate = 22.0;
        rec.stateBonusRate = 4.95;
        ASSERT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
        count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        post(Day(kYear, 12, 18), {carter});
        if (HasFatalFailure()) return;
        DISKUTILS_NEWCLOSEFILE();
        // The check holds the bonus, and the federal row its bonus wages as
        // its quantity (thousandths), as the posting has always stored them.
        const std::vector<setprintunit::PostedCheck> checks = checksOf(carter);
        ASSERT_FALSE(checks.empty());
        const setprintunit::PostedCheck& last = checks.back();
        bool bonus = false, quantity = false;
        for (const YTDRecord& row : last.rows) {
            if (row.kind == ytdIncome && row.item == index) bonus = row.amount == 50000;
            if (row.kind == ytdDeduction && row.item == federal) quantity = row.hours == 500000;
        }
        ASSERT_TRUE(bonus) << "the bonus was not paid";
        ASSERT_TRUE(quantity) << "the federal row holds no bonus quantity: the case is not made";
    }

    static std::string read(const std::string& path) {
        std::string bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
            std::fclose(f);
        }
        return bytes;
    }
    // The cents of positions first..last (counted from 1) of a record.
    static int64_t cents(const std::string& record, int first, int last) {
        return std::stoll(record.substr(std::size_t(first - 1), std::size_t(last - first + 1)));
    }
};

// The W-2s of the year, the W-3, the queue report and the filing file,
// each against the sums of the pay history.
void YearEndSession::fileTheYear() {
    // The W-2 form window's walk over the employee list, each form added to the queue.
    ASSERT_EQ(QueueEveryW2("Sample Company\r100 Main Street\rSpringfield, IL  62701", "36-1234567"),
              2);
    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), 2u);
    // The sample employees' social security numbers are placeholders that no
    // W-2 is filed under: the queued W-2s get numbers of a valid form.
    for (std::size_t k = 0; k < queue.size(); ++k) {
        yearend::FormTexts form = yearend::FormFromW2QData(queue[k]);
        form.text[yearend::kW2SSN] = "40" + std::to_string(k + 1) + "-23-4567";
        queue[k] = yearend::W2QDataFromForm(form);
        ASSERT_TRUE(yearend::WriteW2QueueRecord(queue[k], SmallInt(k)));
    }
    const int64_t wageTotal = sum(federal, wages), fedTotal = sum(federal, amount);
    const int64_t ssWages = sum(socialSecurity, wages), ssTax = sum(socialSecurity, amount);
    const int64_t medTax = sum(medicare, amount);
    // Only the Social Security and Medicare rows hold tips in their hours field.
    const int64_t ssTips = sum(socialSecurity, hours), medWages = sum(medicare, wages) + sum(medicare, hours);
    const int64_t retirementTotal = sum(retirement, amount), healthTotal = sum(health, amount);
    ASSERT_GT(wageTotal, 0);

    // The W-3 adds up the queue to the pay history's totals; box 12a
    // (deferred compensation) takes the 401(k) but not the health coverage.
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2Wages), wageTotal);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2FederalTax), fedTotal);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2SSWages), ssWages);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2MedicareTax), medTax);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2SSTips), ssTips);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2MedicareWages), medWages);
    EXPECT_EQ(yearend::Box12CodeTotal(queue, yearend::W3Box12aCodes()), retirementTotal);

    // The queue report lists both W-2s and the year's totals.
    W2REPORTUTILS_W2QUEUEREPORT();
    ASSERT_FALSE(platform::LastPrintedPDF().empty());
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Maria Lopez"), std::string::npos);
        EXPECT_NE(text->find("James Carter"), std::string::npos);
        EXPECT_NE(text->find(yearend::TotalText(wageTotal)), std::string::npos) << *text;
    }

    // The electronic filing file, into the payroll folder: the company's data
    // completed, the other confirmations answered as offered, the employees
    // not asked for one by one.
    const std::string target = platform::PathOfDirID(GLOBALVARIABLES_PDVREFNUM) + "/W2REPORT";
    user.answerSave(target).waitDialog(13501);
    yearendtest::CompleteEFileCompany(user);
    user.clickItem(1)
        .waitDialog(13504)
        .clickItem(1)
        .waitDialog(13503)
        .clickItem(26)
        .clickItem(1)
        .alertButton(1);
    EFILEW2S_HANDLEEFILEW2S();
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find(target), std::string::npos) << "the run says where the file is";

    const std::string file = read(target);
    ASSERT_EQ(file.size() % 512, 0u);
    std::vector<std::string> records;
    for (std::size_t at = 0; at < file.size(); at += 512) records.push_back(file.substr(at, 512));
    std::string kinds;
    for (const std::string& r : records) kinds += r.substr(0, 2) + " ";
    EXPECT_EQ(kinds, "RA RE RW RW RT RF ");
    ASSERT_EQ(records.size(), 6u);
    const std::string &re = records[1], &rt = records[4], &rf = records[5];
    EXPECT_EQ(re.substr(2, 4), "2026") << "the tax year of the queued W-2s";
    int64_t rwWages = 0, rwFed = 0, rwSSWages = 0, rwSSTax = 0, rwMedTax = 0, rwD = 0, rwDD = 0;
    int64_t rwMedWages = 0, rwSSTips = 0;
    for (const std::string& rw : {records[2], records[3]}) {
        rwWages += cents(rw, 188, 198);
        rwFed += cents(rw, 199, 209);
        rwSSWages += cents(rw, 210, 220);
        rwSSTax += cents(rw, 221, 231);
        rwMedTax += cents(rw, 243, 253);
        rwMedWages += cents(rw, 232, 242);
        rwSSTips += cents(rw, 254, 264);
        rwD += cents(rw, 287, 297);
        rwDD += cents(rw, 463, 473);
    }
    EXPECT_EQ(rwWages, wageTotal);
    EXPECT_EQ(rwFed, fedTotal);
    EXPECT_EQ(rwSSWages, ssWages);
    EXPECT_EQ(rwSSTax, ssTax);
    EXPECT_EQ(rwMedTax, medTax);
    EXPECT_EQ(rwMedWages, medWages);
    EXPECT_EQ(rwSSTips, ssTips);
    EXPECT_EQ(rwD, retirementTotal);
    EXPECT_EQ(rwDD, healthTotal);
    // The total record repeats the sums of the wage records; the final record counts them.
    EXPECT_EQ(cents(rt, 3, 9), 2);
    EXPECT_EQ(cents(rt, 10, 24), rwWages);
    EXPECT_EQ(cents(rt, 25, 39), rwFed);
    EXPECT_EQ(cents(rt, 40, 54), rwSSWages);
    EXPECT_EQ(cents(rf, 8, 16), 2);
}

TEST_F(YearEndSession, TheYearsW2sGoFromPayHistoryToTheElectronicFilingFile) { fileTheYear(); }

// A bonus taxed at the flat supplemental rates (22 % federal, 4.95 % state):
// the posting keeps the bonus wages as the quantity of the federal and state
// rows, and no filed figure takes that quantity for tips: the 941 of the
// quarter, the W-2s and the filing file agree to the cent with the pay
// history's wages and taxes.
TEST_F(YearEndSession, AFlatRateBonusChangesNoFiledFigureButTheBonus) {
    payFlatRateBonus();
    if (HasFatalFailure()) return;
    // The 941 of the fourth quarter, read from the pay histories.
    int64_t fedWages = 0, fedTax = 0, ssTips = 0, medWages = 0;
    for (const char* file : kEmployees)
        for (const setprintunit::PostedCheck& check : checksOf(file)) {
            DateTimeRec d{};
            SecondsToDate(check.index.postingDate, &d);
            if (d.year != kYear || d.month < 10) continue;
            for (const YTDRecord& row : check.rows) {
                if (row.kind != ytdDeduction) continue;
                if (BITCHECKER_DEDISFEDERAL(row.typeWord)) fedWages += row.rate, fedTax += row.amount;
                if (BITCHECKER_DEDISSS(row.typeWord)) ssTips += row.hours;
                if (BITCHECKER_DEDISMEDICARE(row.typeWord)) medWages += int64_t(row.rate) + row.hours;
            }
        }
    NINE41UTILS_THE941DATA = NFOData{};
    NINE41UTILS_THE941DATA.year = kYear;
    NINE41UTILS_THE941DATA.quarter = 4;
    ASSERT_TRUE(NINE41UTILS_READIN941DATA(Str255("Master List"), GLOBALVARIABLES_ALTVREFS[1]));
    const NFOData& nfo = NINE41UTILS_THE941DATA;
    EXPECT_EQ(nfo.federalWages, fedWages);
    EXPECT_EQ(nfo.federalTax, fedTax);
    EXPECT_EQ(nfo.ssTips, ssTips);
    EXPECT_EQ(nfo.medicareWages, medWages);
    fileTheYear();
}

}  // namespace
