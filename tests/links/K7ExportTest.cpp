// The K7 export: the sample company's posted pay run exported and read back
// field by field, the year-to-date rules on a hand-made history, a day
// without checks, and the column set-up dialog and the old K7 posting driven
// by the scripted user.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/NewUtilsRegisters.h"
#include "links/BrovikDateDialog.h"
#include "links/K7Export.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Navigation.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "platform/Files.h"
#include "tests/links/PostedPayRunFixture.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using Fields = std::vector<std::string>;
using platform::ShownAlert;
using platform::ShownAlerts;

constexpr const auto& kEmployees = linkstest::kPaidEmployees;
constexpr std::size_t kFieldsPerLine = 60;  // 59 and the empty one that ends the line

// Field numbers of a line (from 1, as the file's readers count them).
enum : std::size_t {
    // The numbers start at 1 but the vectors at 0, hence the "- 1" wherever a field is read. Each
    // group gives its first number outright, so adding a name to one group does not shift the
    // next.
    fTitle = 1, fName, fID, fSSN, fPeriod, fDate,
    fRegular = 7, fRegularYTD, fRegularHours,
    fOvertime = 10, fOvertimeYTD, fOvertimeHours,
    // Twelve income fields run from here to 28, just before the gross pay.
    fIncome1 = 17,
    fGross = 29, fGrossYTD,
    fFederal = 31, fFederalYTD, fState, fStateYTD, fLocal, fLocalYTD,
    fDeduction1 = 37, fDeduction1YTD, fDeduction2, fDeduction2YTD,
    fBit5 = 41,
    fNet = 49, fNetYTD,
    // Nine employer fields run from 51 to 59, one for each column. Unlike the deductions they have
    // no year-to-date field beside them, so the second employer column is fEmployer1 + 1 and not +
    // 2.
    fEmployer1 = 51,
    fEnd = 60,
};

// The file as its importer reads it: CR-ended lines of TAB-separated fields.
std::vector<Fields> K7Lines(const std::string& bytes) {
    std::vector<Fields> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t cr = bytes.find('\r', start);
        // Text after the last CR is dropped without a word, so a cut-off last line would not be
        // seen here. The read-back test checks the last byte of the file for that reason.
        if (cr == std::string::npos) break;
        // Every field of an export line is followed by a TAB, the last one too. Splitting "a\tb\t"
        // gives a, b and an empty field, and so 59 values are counted as 60.
        Fields f(1);
        for (char c : bytes.substr(start, cr - start)) {
            if (c == '\t')
                f.emplace_back();
            else
                f.back() += c;
        }
        lines.push_back(f);
        start = cr + 1;
    }
    return lines;
}

long long Cents(const std::string& text) {
    static const std::regex plain(R"(-?\d+\.\d\d)");
    // EXPECT records the failure and goes on, since ASSERT cannot be used in a function that
    // returns a value. A text without a point then counts as 0 instead of being cut at a position
    // that does not exist.
    EXPECT_TRUE(std::regex_match(text, plain)) << "a plain amount: " << text;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    const std::size_t dot = digits.find('.');
    if (dot == std::string::npos) return 0;
    const long long c = std::stoll(digits.substr(0, dot)) * 100 + std::stoll(digits.substr(dot + 1));
    return negative ? -c : c;
}

// A row's money is spread over three amounts. Expected values have to add all of them, or a row
// that uses the second or third would be counted short.
LongInt Total(const YTDRecord& r) { return r.amount + r.amount2 + r.amount3; }

// Tests work on the pay run posted by the base fixture. They export with exportDay, read the
// result back by employee with linesByName, and compute what to expect from the pay history, the
// check register and the employee files.
class K7Export : public linkstest::PostedPayRun {
protected:
    static std::string exportPath() {
        return platform::PathOfDirID(GLOBALVARIABLES_ORIGINALVREFNUM) + "/Payroll Export.K7";
    }
    // Exports the day through the save dialog, answering one alert.
    bool exportDay(LongWord day, LongWord nameDate = 0) {
        user.clear();
        // Both answers are queued although an export that succeeds shows no alert. The unused one
        // is dropped by the clear after the call; left in the script, it would answer the next
        // dialog instead.
        user.answerSave(exportPath()).alertButton(1);
        const std::size_t before = ShownAlerts().size();
        const bool ok = EXPORTUPDATEUTILS_EXPORTK7(masterList(), day, nameDate);
        alerts.assign(ShownAlerts().begin() + long(before), ShownAlerts().end());
        user.clear();
        return ok;
    }
    // The lines of the export by employee name.
    std::map<std::string, Fields> linesByName() {
        std::map<std::string, Fields> byName;
        for (const Fields& f : K7Lines(read(exportPath()))) {
            // A line with the wrong number of fields is reported and left out, so callers can
            // index any field of the lines they get. The key is the name: two checks of one
            // employee on the same day would leave a single entry, so the size of the map counts
            // employees.
            EXPECT_EQ(f.size(), kFieldsPerLine);
            if (f.size() == kFieldsPerLine) byName[f[fName - 1]] = f;
        }
        return byName;
    }
    static NewRecord employeeRecord(const char* file) {
        // Filled with zeros so that a failed open or read hands back empty fields, which then fail
        // the comparison, and not chance memory.
        NewRecord r{};
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(file), fsRdPerm, &ref), noErr);
        LongInt count = LongInt(sizeof r);
        PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255("NewRecord"));
        FSClose(ref);
        return r;
    }
    std::vector<ShownAlert> alerts;
};

TEST_F(K7Export, PayRunReadBackHasTheColumnsAmountsAndNoVoidedCheck) {
    // The columns: the first deduction and the first employer item that
    // Maria Lopez's check carries; the rest stay none.
    const setprintunit::PostedCheck lopez = history(kEmployees[0]).back();
    // These point into the rows of lopez. That check is therefore kept as a copy of its own:
    // history returns a temporary, and pointers into it would be dead after the statement.
    const YTDRecord* deduction = nullptr;
    const YTDRecord* employer = nullptr;
    for (const YTDRecord& r : lopez.rows) {
        // A row whose total is zero is passed over, because its column would read 0.00 just like
        // one set to none and the test could not tell them apart.
        if (r.kind == ytdDeduction && !deduction && Total(r) != 0) deduction = &r;
        if (r.kind == ytdEmployer && !employer && Total(r) != 0) employer = &r;
    }
    ASSERT_TRUE(deduction && employer);
    K7Configure config{};
    // The result is not tested, since false only means that nothing has been saved yet. The
    // choices are filled in either way, with 1 for none, so the columns not set below stay empty.
    links::k7::ReadConfigure(config);
    // A choice is a menu position counted from 1, after the fixed entries, while item counts from
    // 0. With three fixed entries the first record is 0 + 3 + 1 = 4.
    config.choices[kK7FirstDeductionColumn] = SmallInt(deduction->item + kK7FixedMenuItems + 1);
    config.choices[kK7FirstEmployerColumn] = SmallInt(employer->item + kK7FixedMenuItems + 1);
    ASSERT_EQ(links::k7::WriteConfigure(config), noErr);

    // James Carter's check is voided (deleted from his pay history).
    const setprintunit::PostedCheck carter = history(kEmployees[1]).back();
    ASSERT_EQ(neweditytd::DeletePostedCheck(Str255(kEmployees[1]), GLOBALVARIABLES_ALTVREFS[1], carter.id), noErr);

    ASSERT_TRUE(exportDay(payDay()));
    EXPECT_TRUE(alerts.empty()) << "a written file is not announced";
    struct stat st {};
    ASSERT_EQ(::stat(exportPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the file carries social security numbers: the owner's alone";
    const std::string bytes = read(exportPath());
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_EQ(bytes.back(), '\r');

    std::map<std::string, Fields> lines = linesByName();
    ASSERT_EQ(lines.size(), 2u) << "one line per check; the voided one is absent";
    std::map<LongInt, LongInt> netOfCheck;
    // The check register gives the net pay from a source other than the pay history, so the
    // exported net is not compared with the same rows it was summed from. Both sides turn the
    // check number into a LongInt to meet on one key.
    for (const V9Register& e : registerEntries()) netOfCheck[LongInt(e.number)] = e.amount;
    for (const char* file : {kEmployees[0], kEmployees[2]}) {
        SCOPED_TRACE(file);
        const NewRecord who = employeeRecord(file);
        // Checked first because operator[] on the map would add an empty line for a missing name,
        // and reading its fields would run past the end.
        ASSERT_EQ(lines.count(who.name.utf8()), 1u);
        const Fields& f = lines[who.name.utf8()];
        auto at = [&f](std::size_t n) { return Cents(f[n - 1]); };
        EXPECT_EQ(f[fTitle - 1], "K7 Payroll") << "the trademark sign is dropped";
        EXPECT_EQ(f[fID - 1], who.idNumber.utf8());
        EXPECT_EQ(f[fSSN - 1], who.ssn.utf8());
        EXPECT_FALSE(f[fPeriod - 1].empty());
        EXPECT_EQ(f[fDate - 1], "12/11/26");
        EXPECT_EQ(f[fEnd - 1], "");

        const setprintunit::PostedCheck check = history(file).back();
        LongInt regular = 0, deductions = 0, federal = 0, columnDeduction = 0, columnEmployer = 0;
        for (const YTDRecord& r : check.rows) {
            // These tests are separate and have no else, as one row can count several times: a
            // deduction with bit 0 of empFlags set goes into deductions and federal, and into
            // columnDeduction too if its item was chosen for the column.
            if (r.kind == ytdGeneral && r.item == ytdCodeRegular) regular += Total(r);
            if (r.kind == ytdDeduction) deductions += Total(r);
            if (r.kind == ytdDeduction && (r.empFlags & 1)) federal += Total(r);
            if (r.kind == ytdDeduction && r.item == deduction->item) columnDeduction += Total(r);
            if (r.kind == ytdEmployer && r.item == employer->item) columnEmployer += Total(r);
        }
        EXPECT_GT(regular, 0);
        EXPECT_EQ(at(fRegular), regular);
        EXPECT_EQ(at(fNet), netOfCheck[LongInt(check.index.checkNumber)]) << "the net pay is the check's";
        // The gross is worked back from the net: a check of 800.00 with deductions of 200.00 must
        // show 1000.00. Employer items stay out of it, as they are not taken from the employee.
        EXPECT_EQ(at(fGross), at(fNet) + deductions) << "gross less every deduction is the net";
        EXPECT_EQ(at(fFederal), federal);
        EXPECT_EQ(at(fDeduction1), columnDeduction);
        EXPECT_EQ(at(fEmployer1), columnEmployer);
        // This is the year's only check.
        for (auto [day, year] : {std::pair{fRegular, fRegularYTD}, {fGross, fGrossYTD}, {fFederal, fFederalYTD},
                                 {fDeduction1, fDeduction1YTD}, {fNet, fNetYTD}})
            EXPECT_EQ(at(year), at(day)) << "field " << year;
        // Columns set to none.
        for (std::size_t n = fIncome1; n < fIncome1 + 12; ++n) EXPECT_EQ(f[n - 1], "0.00") << "field " << n;
        EXPECT_EQ(f[fDeduction2 - 1], "0.00");
        EXPECT_EQ(f[fDeduction2YTD - 1], "0.00");
        for (std::size_t n = fEmployer1 + 1; n < fEnd; ++n) EXPECT_EQ(f[n - 1], "0.00") << "field " << n;
        // The value returned by Cents is not needed; the call is made for the format check inside
        // it. The two gross fields were already read through at.
        for (std::size_t n = fGross; n < fEnd; ++n)
            if (n != fGross && n != fGrossYTD) Cents(f[n - 1]);  // every money field is a plain amount
    }
}

// The three extra checks fall one on each side of the rule: another year, the same year before the
// export day, and the same year after it. Their amounts differ in size, so a wrong total shows
// which of them was let in.
TEST_F(K7Export, YearToDateTakesTheCalendarYearUpToTheExportDay) {
    // Maria Lopez gets three more checks of regular pay: last year, earlier
    // this month and after the export day.
    const Str255 file(kEmployees[0]);
    const struct {
        LongWord date;
        LongInt cents;
    } extra[] = {{LongWord(platform::MacSeconds(2025, 12, 30, 9, 0, 0)), 100000},
                 {LongWord(platform::MacSeconds(2026, 12, 1, 9, 0, 0)), 20000},
                 {LongWord(platform::MacSeconds(2026, 12, 20, 9, 0, 0)), 3000}};
    for (const auto& e : extra) {
        YTDRecord row{};
        row.kind = ytdGeneral;
        row.item = ytdCodeRegular;
        row.amount = e.cents;
        // Hours are kept in thousandths: 1500 is exported as "1.5", which the second export below
        // checks.
        row.hours = 1500;
        YTDIndexRec index{};
        index.postingDate = e.date;
        index.checkNumber = 900;
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(file, GLOBALVARIABLES_ALTVREFS[1], {row}, index, id), noErr);
    }
    // The history now holds the extra checks as well, so only rows of checks posted on the pay day
    // are added up.
    LongInt payRunRegular = 0;
    for (const setprintunit::PostedCheck& c : history(kEmployees[0]))
        if (UTILITIES_SAMEDAY(c.index.postingDate, payDay()))
            for (const YTDRecord& r : c.rows)
                if (r.kind == ytdGeneral && r.item == ytdCodeRegular) payRunRegular += Total(r);

    ASSERT_TRUE(exportDay(payDay()));
    std::map<std::string, Fields> lines = linesByName();
    ASSERT_EQ(lines.size(), 3u);
    const Fields& f = lines[employeeRecord(kEmployees[0]).name.utf8()];
    ASSERT_EQ(f.size(), kFieldsPerLine);
    EXPECT_EQ(Cents(f[fRegular - 1]), payRunRegular) << "the day's check only";
    // 200.00 comes from the check of 1 December. The 1000.00 of December 2025 belongs to another
    // year and the 30.00 of the 20th comes after the export day, so neither may be in the sum.
    EXPECT_EQ(Cents(f[fRegularYTD - 1]), payRunRegular + 20000) << "this year up to the export day";

    // The check of the 20th exports alone, its year taking the other two of 2026.
    ASSERT_TRUE(exportDay(extra[2].date));
    // Giving lines a new value ends the life of the entry that f refers to, so f must not be used
    // below this point.
    lines = linesByName();
    ASSERT_EQ(lines.size(), 1u);
    const Fields& late = lines.begin()->second;
    EXPECT_EQ(late[fRegular - 1], "30.00");
    EXPECT_EQ(late[fRegularHours - 1], "1.5");
    // Seen from the 20th, all three checks of 2026 count: the pay run, 200.00 and 30.00. The one
    // of 2025 still stays out.
    EXPECT_EQ(Cents(late[fRegularYTD - 1]), payRunRegular + 20000 + 3000);
}

TEST_F(K7Export, ADayWithoutChecksWritesNothingAndSaysSo) {
    FSSpec old{};
    // fnfErr is the expected answer for a path with no file yet. It also proves that the fixture
    // left no export there, and the spec is filled in all the same for the write that follows.
    ASSERT_EQ(platform::SpecOfLinuxPath(exportPath(), &old), fnfErr);
    ASSERT_EQ(carbonsupport::WriteFileBeside(old, "old", kProgramCreator, FourCC("TEXT")), noErr);
    EXPECT_FALSE(exportDay(LongWord(platform::MacSeconds(2026, 12, 10, 1, 1, 1))));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].texts.back(),
              "There were no records for the date you exported, so no file was created.  Check the date in Pay "
              "History records and export again.");
    EXPECT_EQ(read(exportPath()), "old") << "an old file is not lost";

    // Cancelled in the save dialog: nothing at all.
    user.cancelSave();
    const std::size_t before = ShownAlerts().size();
    // Called directly, as exportDay would script a file name for the save dialog. The day has
    // checks this time, so the false result can only come from the cancel.
    EXPECT_FALSE(EXPORTUPDATEUTILS_EXPORTK7(masterList(), payDay(), 0));
    EXPECT_EQ(ShownAlerts().size(), before);
    EXPECT_EQ(read(exportPath()), "old");
    user.clear();
}

TEST(K7Sums, CheckAndYearMatchingRules) {
    auto row = [](SmallInt kind, SmallInt item, LongInt amount, LongInt flags = 0) {
        YTDRecord r{};
        r.kind = kind;
        r.item = item;
        r.amount = amount;
        // Each row gets 1 in its second amount and splits 1500 hours over the first and third
        // field. A sum that forgets one of these parts is off by a small, easily recognised
        // number.
        r.amount2 = 1;
        r.hours = 1000;
        r.hours3 = 500;
        r.empFlags = flags;
        return r;
    };
    const std::vector<YTDRecord> rows = {row(ytdIncome, 2, 100),          row(ytdIncomeNotPaid, 2, 10),
                                         row(ytdIncome, 3, 7),            row(ytdDeduction, 2, 50, 1 << 1),
                                         row(ytdDeduction, 4, 20, 1 << 5), row(ytdDeduction, 5, 30, 1 << 5)};
    const struct {
        const char* name;
        SmallInt kind, index;
        // Two rows match income item 2, of kinds ytdIncome and ytdIncomeNotPaid: (100 + 1) + (10 +
        // 1) = 112, with 2 * 1500 = 3000 hours. Deduction item 2 gives 50 + 1 = 51; its flag bit
        // plays no part.
        LongInt amount, hours;
    } byItem[] = {{"income counts kind 4 too", ytdIncome, 2, 112, 3000},
                  {"deduction by its index only", ytdDeduction, 2, 51, 1500},
                  {"nothing", ytdEmployer, 2, 0, 0}};
    for (const auto& c : byItem) {
        // Starting at -1 shows that both results are set even when no row matches; with 0 the case
        // "nothing" would pass without any work done.
        LongInt amount = -1, hours = -1;
        EXPORTUPDATEUTILS_GETK7AMOUNT(rows, c.kind, c.index, amount, hours);
        EXPECT_EQ(amount, c.amount) << c.name;
        EXPECT_EQ(hours, c.hours) << c.name;
    }
    LongInt amount = 0, hours = 0;
    // Here the flag decides and not the item: deductions 4 and 5 both carry bit 5, so (20 + 1) +
    // (30 + 1) = 52. The row with bit 1 is left out.
    EXPORTUPDATEUTILS_GETK7BITAMOUNT(rows, 5, amount, hours);
    EXPECT_EQ(amount, 52);

    const LongWord limit = LongWord(platform::MacSeconds(2026, 6, 30, 12, 0, 0));
    setprintunit::PostedCheck inYear, later, lastYear;
    // The three dates sit right at the edges: the first second of the year, one second after the
    // limit, and the last second of the year before.
    inYear.index.postingDate = LongWord(platform::MacSeconds(2026, 1, 1, 0, 0, 0));
    later.index.postingDate = limit + 1;
    lastYear.index.postingDate = LongWord(platform::MacSeconds(2025, 12, 31, 23, 59, 59));
    inYear.rows = later.rows = lastYear.rows = rows;
    int64_t total = 0;
    EXPORTUPDATEUTILS_GETK7YTD({inYear, later, lastYear}, ytdIncome, 2, total, limit);
    // Of the three checks only inYear counts, and in it only the row of 100 + 1. The unpaid row,
    // worth 11, is in the day's 112 but not in the year's sum.
    EXPECT_EQ(total, 101) << "the year's sum takes kind 1 only, and only this year up to the limit";
    // The limit itself still belongs to the year; one second later does not.
    EXPECT_TRUE(EXPORTUPDATEUTILS_INCURRENTYEAR(limit, limit));
    EXPECT_FALSE(EXPORTUPDATEUTILS_INCURRENTYEAR(limit + 1, limit));
    EXPECT_FALSE(EXPORTUPDATEUTILS_INCURRENTYEAR(lastYear.index.postingDate, limit));
}

TEST_F(K7Export, ColumnSetUpSavesTheChoicesOnlyOnOK) {
    ASSERT_GE(CountItemRecords(kItemDeduction), 2);
    ASSERT_GE(CountItemRecords(kItemEmployer), 1);
    const struct {
        const char* name;
        DialogItemIndex leave;
        bool saved;
    } cases[] = {{"Cancel", kK7SetupCancel, false}, {"OK", kK7SetupOK, true}};
    // Cancel has to run first: it expects ReadConfigure to find nothing saved, which is no longer
    // so once the OK case has written the choices.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user.waitDialog(kK7SetupDialog)
            .expectItemValue(kK7FirstIncomePopup, 1)
            .popup(kK7FirstDeductionPopup + 1, kK7FixedMenuItems + 2)
            .popup(kK7FirstEmployerPopup + 8, kK7FixedMenuItems + 1);
        if (c.saved) user.screenshot(testsupport::ScreensFolder("links") + "/k7-setup.png");
        user.clickItem(c.leave);
        if (c.saved) user.alertButton(1);  // what was written is told
        const std::size_t shown = platform::ShownAlerts().size();
        BROVIKLINK_DESIGNATEOLDK7ACCOUNTS();
        EXPECT_TRUE(user.finished());
        user.clear();
        EXPECT_EQ(platform::ShownAlerts().size(), shown + (c.saved ? 1 : 0));
        K7Configure config{};
        EXPECT_EQ(links::k7::ReadConfigure(config), c.saved);
        EXPECT_EQ(config.choices[kK7FirstIncomeColumn], 1);
        EXPECT_EQ(config.choices[kK7FirstDeductionColumn], 1);
        // After Cancel the choice must be back at 1 although the popup was changed in the dialog,
        // which shows that the dialog does not write while it is being used.
        EXPECT_EQ(config.choices[kK7FirstDeductionColumn + 1], c.saved ? kK7FixedMenuItems + 2 : 1);
        EXPECT_EQ(config.choices[kK7FirstEmployerColumn + 8], c.saved ? kK7FixedMenuItems + 1 : 1);
        // The reverse of the sum that makes a choice: with three fixed entries, choice 5 gives 5 -
        // 3 - 1 = 1, the second record. Choice 1 is one of the fixed entries and gives -1, no
        // item.
        EXPECT_EQ(links::k7::ItemIndexOfChoice(config.choices[kK7FirstDeductionColumn + 1]), c.saved ? 1 : -1)
            << "menu item 4 is the item file's first record";
    }
    // Opened again, the dialog shows the saved choices by their item titles.
    IncWithRec second{};
    // The script step below captures this record by reference. It must outlive the call that plays
    // the script, so it is declared in the test itself.
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 1, second), noErr);
    user.waitDialog(kK7SetupDialog)
        .expectItemValue(kK7FirstDeductionPopup + 1, kK7FixedMenuItems + 2)
        .then([&second] {
            // This step runs while the dialog is open, the only time its controls and menus can be
            // read. A failed ASSERT in it leaves just the step; the script goes on.
            ControlHandle c = nullptr;
            ASSERT_EQ(GetDialogItemAsControl(GetDialogFromWindow(FrontWindow()), kK7FirstDeductionPopup + 1, &c),
                      noErr);
            Str255 text;
            GetMenuItemText(GetControlPopupMenuHandle(c), GetControlValue(c), text);
            EXPECT_EQ(text.utf8(), second.title.utf8()) << "the item's title";
            EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(c)), kK7FixedMenuItems + CountItemRecords(kItemDeduction))
                << "the menu is built anew, not added to";
        })
        .key("escape");
    EXPORTUPDATEUTILS_K7OPTIONS();
    EXPECT_TRUE(user.finished());
    user.clear();
}

TEST_F(K7Export, OldK7PostingAsksForTheDatesAndExports) {
    // The whole script is queued before the call, because the posting runs its dialogs one after
    // the other and returns only when they are closed. The first date picks the checks; the
    // second, open after the choice of another posting date, names the file.
    user.waitDialog(kBrovikDateDialog)
        .type("12/11/26")
        .clickItem(kBrovikDatePostOther)
        .key("tab")
        .type("12/14/26")
        .clickItem(kBrovikDateOK)
        .waitDialog(platform::kNavSaveDialogID)
        .expectItemText(3, "Save export file as:")
        .expectItemText(7, "12/14/26 Export.K7")  // named after the posting date
        .clickItem(1)
        .waitAlert()
        .alertButton(1);
    BROVIKLINK_POSTOLDK7PAYROLL();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    user.clear();
    std::string saved;
    // The save dialog is accepted with the folder it offers, so the file is looked for under the
    // whole home folder by name.
    for (const auto& e : std::filesystem::recursive_directory_iterator(home()))
        if (e.path().filename() == "12:14:26 Export.K7") saved = e.path().string();  // "/" is kept as ":" on disk
    ASSERT_FALSE(saved.empty());
    // The posting says what it wrote where.
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), "The export file was written: \"12/14/26 Export.K7\" in the folder \"" +
                                                   std::filesystem::path(saved).parent_path().string() + "\".");
    const std::vector<Fields> lines = K7Lines(read(saved));
    ASSERT_EQ(lines.size(), 3u);
    // The two dates must not be mixed up: 12/14/26 appears in the file name, while every line
    // keeps the day of the check.
    for (const Fields& f : lines) EXPECT_EQ(f[fDate - 1], "12/11/26") << "the check date is exported";

    // Cancelled: no save dialog, nothing written.
    user.waitDialog(kBrovikDateDialog).clickItem(kBrovikDateCancel);
    // The cancel is tried through the other posting call, which opens the same date dialog. If a
    // save dialog followed, the script would have no answer for it.
    BROVIKLINK_POSTK7PAYROLL();
    EXPECT_TRUE(user.finished());
    user.clear();
    EXPECT_FALSE(std::filesystem::exists(exportPath()));
    std::filesystem::remove(saved);
}

}  // namespace
