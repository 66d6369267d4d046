// Liability checks: the period of the Liabilities tab, the entry a check
// becomes, and writing a check for a stored payment: printed to PDF or
// recorded, it reaches the check register and every liability register it
// pays; a check that is not printed reaches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "items/V11VEAssistant.h"
#include "storage/CarbonSupport.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/ledgers/LiabilityTabFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
using namespace liabilitytest;
using v9checkroutines::ComputePeriod;
using v9checkroutines::PeriodChoice;

// Builds the expected time stamps. In the tables below, periods made from a year, month or quarter
// are stamped 0:00:01 on their first and last days, while dates typed by the user are stamped
// 1:01:01, so the time of day has to match as well as the date.
LongWord At(int year, int month, int day, int hour, int minute, int second) {
    return LongWord(platform::MacSeconds(year, month, day, hour, minute, second));
}

// ---- The period ---------------------------------------------------------------------------------

TEST(LiabilityPeriod, EachChoiceGivesItsDaysCodeAndYear) {
    // One row per typed choice. field1 holds the year or the first date and field2 only the second
    // date of a range; monthOrQuarter counts from 1, with 0 for nothing picked.
    struct Case {
        const char* name;
        SmallInt choice;
        const char* field1;
        const char* field2;
        SmallInt monthOrQuarter;
        // A start of 0 means that no period came out. The choice may then fail silently, with an
        // empty refusal, as missing or unreadable input does, or with a message, as a range of two
        // readable dates does.
        LongWord start, finish;
        SmallInt code, year;
        const char* refusal;
    };
    // The expected codes follow one scheme: the whole year is 1, quarter q is q + 1 and month m is
    // m + 5. So quarter 4 gives 5, February gives 7 and December 17. A single day or a range takes
    // the code of its month, which is why March 5, 2024 gives 8 and why a range may not leave its
    // month. March 2023 to March 2024 is refused too: the year must agree as well as the month.
    const Case cases[] = {
        {"year", kPeriodYear, "2026", "", 0, At(2026, 1, 1, 0, 0, 1), At(2026, 12, 31, 0, 0, 1), 1, 2026, ""},
        {"two-digit year", kPeriodYear, "26", "", 0, At(2026, 1, 1, 0, 0, 1), At(2026, 12, 31, 0, 0, 1), 1, 2026, ""},
        {"year that is a date", kPeriodYear, "12/01/26", "", 0, 0, 0, 0, 0, ""},
        {"month", kPeriodMonth, "2026", "", 12, At(2026, 12, 1, 0, 0, 1), At(2026, 12, 31, 0, 0, 1), 17, 2026, ""},
        {"no month", kPeriodMonth, "2026", "", 0, 0, 0, 0, 0, ""},
        {"February 2100", kPeriodMonth, "2100", "", 2, 0, 0, 0, 0, ""},  // beyond the dates there are
        {"February 2000", kPeriodMonth, "2000", "", 2, At(2000, 2, 1, 0, 0, 1), At(2000, 2, 29, 0, 0, 1), 7, 2000, ""},
        {"February 2023", kPeriodMonth, "2023", "", 2, At(2023, 2, 1, 0, 0, 1), At(2023, 2, 28, 0, 0, 1), 7, 2023, ""},
        {"February 2024", kPeriodMonth, "2024", "", 2, At(2024, 2, 1, 0, 0, 1), At(2024, 2, 29, 0, 0, 1), 7, 2024, ""},
        {"quarter 2", kPeriodQuarter, "2024", "", 2, At(2024, 4, 1, 0, 0, 1), At(2024, 6, 30, 0, 0, 1), 3, 2024, ""},
        {"quarter 4", kPeriodQuarter, "2026", "", 4, At(2026, 10, 1, 0, 0, 1), At(2026, 12, 31, 0, 0, 1), 5, 2026, ""},
        {"no quarter", kPeriodQuarter, "2026", "", 0, 0, 0, 0, 0, ""},
        {"one day", kPeriodOneDay, "3/5/24", "", 0, At(2024, 3, 5, 1, 1, 1), At(2024, 3, 5, 1, 1, 1), 8, 2024, ""},
        {"one day unreadable", kPeriodOneDay, "3/5", "", 0, 0, 0, 0, 0, ""},
        {"range in one month", kPeriodRange, "3/5/24", "3/20/24", 0, At(2024, 3, 5, 1, 1, 1), At(2024, 3, 20, 1, 1, 1),
         8, 2024, ""},
        {"range of one day", kPeriodRange, "12/31/26", "12/31/2026", 0, At(2026, 12, 31, 1, 1, 1),
         At(2026, 12, 31, 1, 1, 1), 17, 2026, ""},
        {"range crossing a year", kPeriodRange, "3/5/23", "3/20/24", 0, 0, 0, 0, 0,
         "\"Between\" dates must be in the same month."},
        {"range crossing a month", kPeriodRange, "3/31/24", "4/1/24", 0, 0, 0, 0, 0,
         "\"Between\" dates must be in the same month."},
        {"range reversed", kPeriodRange, "3/20/24", "3/5/24", 0, 0, 0, 0, 0,
         "The first \"Between\" date must not come after the second."},
        {"range second date unreadable", kPeriodRange, "3/5/24", "march", 0, 0, 0, 0, 0, ""},
        {"no choice", kPeriodNone, "2026", "", 0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeriodChoice choice;
        choice.choice = c.choice;
        choice.field1 = Str255(c.field1);
        choice.field2 = Str255(c.field2);
        choice.monthOrQuarter = c.monthOrQuarter;
        const v9checkroutines::PeriodResult r = ComputePeriod(choice);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.finish, c.finish);
        EXPECT_EQ(r.refusal.utf8(), c.refusal);
        // Code and year are compared only when there is a period; what they hold after a failed
        // choice is left open.
        if (c.start != 0) {
            EXPECT_EQ(r.periodCode, c.code);
            EXPECT_EQ(r.year, c.year);
        }
    }
}

// Covers the century rule directly: 2100 divides by 100 but not by 400, so February has 28 days,
// while 2000 divides by 400 and has 29. The year 2100 can be checked only here, since
// ComputePeriod gives no period for it. Only year and month are filled in; the other fields of the
// record stay zero.
TEST(LiabilityPeriod, LastDayOfTheMonth) {
    const struct {
        SmallInt year, month, last;
    } cases[] = {{2100, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2026, 2, 28}, {2026, 4, 30},
                 {2026, 9, 30}, {2026, 11, 30}, {2026, 1, 31}, {2026, 12, 31}};
    for (const auto& c : cases) {
        DateTimeRec d{};
        d.year = c.year;
        d.month = c.month;
        EXPECT_EQ(V9CHECKROUTINES_GETVRLASTDAY(d), c.last) << c.year << "-" << c.month;
    }
}

TEST(LiabilityItems, TypesAndTheirNames) {
    // A single bit n stands for type n + 1, so 1 << 14 gives 15. With bits 3 and 9 both set the
    // answer is 10, the type of bit 9. No bit at all, or bit 20, gives -1, which has the employer
    // name just as type 17 does.
    const struct {
        LongInt typeWord;
        SmallInt type;
        const char* name;
    } words[] = {{0, -1, "Emplr."}, {1 << 0, 1, "Federal"}, {(1 << 3) | (1 << 9), 10, "Garnishment"},
                 {1 << 1, 2, "Social Security"}, {1 << 14, 15, "Spec3"}, {1 << 16, 17, "Emplr."},
                 {LongInt(1) << 20, -1, "Emplr."}};
    for (const auto& w : words) {
        EXPECT_EQ(v9checkroutines::TypeFromTypeWord(w.typeWord), w.type) << w.typeWord;
        EXPECT_EQ(V9CHECKROUTINES_RETURNSTRFROMTYPE(w.type).utf8(), w.name) << w.type;
    }
    // Type 0 has an empty name, unlike -1, so the two must not be treated as the same "no type"
    // value.
    EXPECT_EQ(V9CHECKROUTINES_RETURNSTRFROMTYPE(0).utf8(), "");
    EXPECT_EQ(V9CHECKROUTINES_RETURNSTRFROMTYPE(kLiabItemAdvEIC).utf8(), "Adv. EIC");
    EXPECT_EQ(V9CHECKROUTINES_RETURNSTRFROMTYPE(kLiabItemPen).utf8(), "Pen.");
    EXPECT_EQ(V9CHECKROUTINES_RETURNSTRFROMTYPE(kLiabItemInt).utf8(), "Int.");
    // Rows of the codes that name no item file record.
    const BreakOutRec eic = v9checkroutines::RowForCode(kLiabItemAdvEIC);
    EXPECT_EQ(eic.itemType, kLiabItemAdvEIC);
    EXPECT_EQ(eic.itemIndex, kAdvEICIndex);
    // A negative code is an employer item: its type is -1 and its index is the code without the
    // sign, here 3.
    const BreakOutRec employer = v9checkroutines::RowForCode(-3);
    EXPECT_EQ(employer.itemType, -1);
    EXPECT_EQ(employer.itemIndex, 3);
}

// ---- The entry of the tab's check ------------------------------------------------------------------

TEST(LiabilityEntry, NumberFlagsAndRefusals) {
    for (BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS) row = BreakOutRec{};  // rows an earlier case left
    // BuildTabEntry gets only the typed fields and the two electronic flags as arguments. The
    // period, year, report kind and item rows come from these globals, so they must be set before
    // the first case is built.
    V9CHECKROUTINES_SELTIME1 = Day(2026, 12, 1);
    V9CHECKROUTINES_SELTIME2 = Day(2026, 12, 31);
    V9CHECKROUTINES_SUPERIOD = 17;
    V9CHECKROUTINES_SUYEAR = 2026;
    V9CHECKROUTINES_SUREPORT = 3;
    for (BreakOutRec& r : V9CHECKROUTINES_THEBREAKOUTS) r = BreakOutRec{};  // whatever an earlier test left
    V9CHECKROUTINES_THEBREAKOUTS[0] = v9checkroutines::RowForCode(-2);
    // The row's amount is deliberately unrelated to the 1,234.56 typed as the check amount. The
    // entry must carry both unchanged: 1234 for the item and 123456 for the check, in cents.
    V9CHECKROUTINES_THEBREAKOUTS[0].amount = 1234;
    struct Case {
        const char* name;
        const char* date;
        const char* number;
        const char* payee;
        bool eftps, efiled;
        LongInt entryNumber, flags;
        const char* refusal;
    };
    // Flags start from 0x1001. EFTPS adds 0x100, giving 0x1101; filing electronically adds 0x400
    // instead, giving 0x1401, and wins when both are set. In both of these cases the typed 1042
    // gives way to a special register number. An empty number and a typed 0 both end as
    // kRegisterNoNumber.
    const Case cases[] = {
        {"typed number", "12/15/26", "1,042", "Internal Revenue", false, false, 1042, 0x1001, ""},
        {"no number", "12/15/26", "", "Internal Revenue", false, false, kRegisterNoNumber, 0x1001, ""},
        {"number 0 is no number", "12/15/26", "0", "Internal Revenue", false, false, kRegisterNoNumber, 0x1001, ""},
        {"EFTPS", "12/15/26", "1042", "Internal Revenue", true, false, kRegisterEFTPSNumber, 0x1101, ""},
        {"filed electronically", "12/15/26", "1042", "Internal Revenue", true, true, kRegisterEFiledNumber, 0x1401, ""},
        {"date unreadable", "12/15", "1042", "Internal Revenue", false, false, 0, 0,
         "I can't turn \"12/15\" into a date.  Please try again."},
        {"no payee", "12/15/26", "1042", "", false, false, 0, 0,
         "Please fill in the \"Pay to the order of\" field of the window."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v9checkroutines::TabCheck check;
        check.date = Str255(c.date);
        check.number = Str255(c.number);
        check.payee = Str255(c.payee);
        check.amount = Str255("1,234.56");
        check.memo = Str255("EIN 12-3456789");
        V9Register entry{};
        EXPECT_EQ(v9checkroutines::BuildTabEntry(check, c.eftps, c.efiled, entry).utf8(), c.refusal);
        // A refused check is judged by its message alone; the entry is not looked at.
        if (*c.refusal) continue;
        EXPECT_EQ(Packed(entry.number), c.entryNumber);
        EXPECT_EQ(Packed(entry.flags), c.flags);
        EXPECT_EQ(Packed(entry.amount), 123456);
        EXPECT_EQ(Packed(entry.date), At(2026, 12, 15, 1, 1, 1));
        EXPECT_EQ(Packed(entry.items[0]), -2);
        EXPECT_EQ(Packed(entry.itemAmounts[0]), 1234);
        EXPECT_EQ(Packed(entry.items[1]), 0);
        EXPECT_EQ(Packed(entry.period), 17);
        EXPECT_EQ(Packed(entry.periodYear), 2026);
        EXPECT_EQ(Packed(entry.depositKind), 3);
        EXPECT_EQ(Packed(entry.periodStart), Day(2026, 12, 1));
        EXPECT_EQ(entry.memo.utf8(), "EIN 12-3456789");
    }
    // The rows are global, so the one used above is cleared before the refusal cases and the tests
    // that follow.
    V9CHECKROUTINES_THEBREAKOUTS[0] = BreakOutRec{};
    // An amount that is not money, or is below zero, is refused by name with
    // its range; nothing is built from it.
    for (const char* typed : {"1,23", "12.345", "1-5", "--1", "1e5", "-1.00"}) {
        SCOPED_TRACE(typed);
        v9checkroutines::TabCheck check;
        check.date = Str255("12/15/26");
        check.payee = Str255("Internal Revenue");
        check.amount = Str255(typed);
        V9Register entry{};
        EXPECT_EQ(v9checkroutines::BuildTabEntry(check, false, false, entry).utf8(),
                  std::string("The amount \"") + typed +
                      "\" is not an amount of money from 0.00 to 21,474,836.47.  Please type an amount such as 1,250.00.");
    }
    // A check number that is no whole number from 1 to 99999999 is refused by
    // name, never read as the digits in it.
    for (const char* typed : {"1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "0x10", "12abc", "100000000"}) {
        SCOPED_TRACE(typed);
        v9checkroutines::TabCheck check;
        check.date = Str255("12/15/26");
        check.number = Str255(typed);
        check.payee = Str255("Internal Revenue");
        check.amount = Str255("1.00");
        V9Register entry{};
        EXPECT_EQ(v9checkroutines::BuildTabEntry(check, false, false, entry).utf8(),
                  std::string("The check number \"") + typed +
                      "\" is not a check number.  Please type a whole number from 1 to 99999999, or leave it empty.");
    }
}

// ---- Checks of the sample company -----------------------------------------------------------------

class LiabilityChecks : public LiabilityTab {
protected:
    // A fatal assertion in the base SetUp returns only from that function, so its failure has to
    // be tested here before any balance is read. The balances are taken before a test writes its
    // check, and later serve as the amounts that check should pay. FUTA is kept as well, as a
    // register the federal payment must leave alone.
    void SetUp() override {
        LiabilityTab::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : kFederalRegisters) before_[name] = balance(name);
        before_["FUTA"] = balance("FUTA");
    }
    // The 941 payment (row 0) used for December 2026 on the open tab.
    void useFederalPayment() {
        // The tab's period is set directly instead of being chosen in the window. The globals and
        // the dates passed to USEPAYMENT must describe the same month, with 17 as the code for
        // December.
        V9CHECKROUTINES_SELTIME1 = Day(2026, 12, 1);
        V9CHECKROUTINES_SELTIME2 = Day(2026, 12, 31);
        V9CHECKROUTINES_SUPERIOD = 17;
        V9CHECKROUTINES_SUYEAR = 2026;
        V9CHECKROUTINES_USEPAYMENT(0, Str255("Master List"), LongInt(Day(2026, 12, 1)), LongInt(Day(2026, 12, 31)));
    }
    // The files of the registers folder with their bytes.
    std::map<std::string, std::string> registerFiles() const {
        // Comparing two of these maps shows a changed byte as well as a file that was added or
        // removed. Subfolders are not searched.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[2])))
            if (e.is_regular_file()) out[e.path().filename().string()] = bytesOf(e.path().string());
        return out;
    }
    // Reads in binary so that the bytes are compared as they are on disk. A file that cannot be
    // opened gives an empty string, the same as an empty file.
    static std::string bytesOf(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::string bytes;
        if (!f) return bytes;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
        return bytes;
    }
    // The PDFs printed since the fixture began printing.
    static std::size_t printedCount() {
        // Counts the .pdf files in the folder of the last printed one. Without a last PDF there is
        // no folder to look in, and the count is 0.
        const std::string pdf = platform::LastPrintedPDF();
        if (pdf.empty()) return 0;
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(fs::path(pdf).parent_path())) n += e.path().extension() == ".pdf";
        return n;
    }

    // Balance of each register before the check under test, by register name.
    std::map<std::string, LongInt> before_;
};

TEST_F(LiabilityChecks, PrintedCheckPaysTheMonthOutOfEveryRegister) {
    openTab();
    // openTab is a helper, so a fatal assertion inside it does not end this test by itself.
    ASSERT_FALSE(HasFatalFailure());
    // The month's accruals are what the registers took from the pay run.
    for (const char* name : kFederalRegisters) EXPECT_GT(before_[name], 0) << name;
    useFederalPayment();
    // Each of its five items pays the balance of its own register.
    LongInt total = 0;
    std::set<std::string> paid;
    for (int i = 0; i < 5; ++i) {
        const BreakOutRec& row = V9CHECKROUTINES_THEBREAKOUTS[i];
        const std::string name = V9CHECKROUTINES_RETURNLIABFNAME(row.itemCode).utf8();
        paid.insert(name);
        EXPECT_EQ(row.amount, before_[name]) << name;
        total += row.amount;
    }
    // Compared as sets because the order of the rows does not matter. This also catches a wrong
    // register name, which before_[name] above would quietly add with a balance of 0.
    EXPECT_EQ(paid, std::set<std::string>(std::begin(kFederalRegisters), std::end(kFederalRegisters)));
    EXPECT_EQ(field(5), "Internal Revenue");
    EXPECT_EQ(field(6), utilities::MoneyText(total).utf8());
    EXPECT_EQ(field(4), "1042");
    setField(3, "12/15/26");
    // The dialog below picks a form for this check. The default form is remembered so that the end
    // of the test can show that the pick did not replace it.
    const std::string form = Str255(defaults().fileNames[kFileCheckForm]).utf8();

    // The answers must be scripted before the command runs, since the dialog appears and is
    // answered inside that call. Item 1 goes on with the chosen form; item 2 would cancel.
    user.waitDialog(3507).popup(4, 2).clickItem(1);
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconPrint);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(printedCount(), 1u);
    // The text is examined only if the probe can extract it; otherwise the PDF count is the
    // evidence of printing.
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Internal Revenue"), std::string::npos) << *text;
    }

    // The check register: the liability check with the month's items.
    const std::vector<V9Register> entries = registerEntries();
    // Points into entries, which therefore has to outlive it. The check is found by its number,
    // not by its place in the register.
    const V9Register* check = nullptr;
    for (const V9Register& e : entries)
        if (e.number == 1042) check = &e;
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(Packed(check->flags), 0x1001);
    EXPECT_EQ(Packed(check->amount), total);
    EXPECT_EQ(Packed(check->date), At(2026, 12, 15, 1, 1, 1));
    EXPECT_EQ(Packed(check->period), 17);
    EXPECT_EQ(Packed(check->periodYear), 2026);
    EXPECT_EQ(check->payee.utf8(), "Internal Revenue");
    EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
    // Every register it pays is down to nothing, by a payment row of the check.
    for (const char* name : kFederalRegisters) {
        SCOPED_TRACE(name);
        // The payment row holds the amount as a positive number, equal to the old balance, and
        // still brings the balance down to 0.
        EXPECT_EQ(balance(name), 0);
        const std::vector<LiabilityRegister> r = rows(name);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(Packed(r.back().number), 1042);
        EXPECT_EQ(Packed(r.back().flags), 1);
        EXPECT_EQ(Packed(r.back().amount), before_[name]);
        EXPECT_EQ(r.back().description.utf8(), "Internal Revenue");
    }
    // FUTA is not among the five items, so posting must pass it by.
    EXPECT_EQ(balance("FUTA"), before_["FUTA"]);
    // The next check number, the check cleared for the next one, the default form back.
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1043);
    EXPECT_EQ(field(4), "1043");
    // The date stays for the next check while fields 5 to 8 are emptied. An item code of 0 marks a
    // row as free.
    EXPECT_EQ(field(3), "12/15/26");
    for (SmallInt n : {5, 6, 7, 8}) EXPECT_EQ(field(n), "") << n;
    for (const BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS) EXPECT_EQ(row.itemCode, 0);
    EXPECT_EQ(Str255(defaults().fileNames[kFileCheckForm]).utf8(), form);
}

// Recording without a number posts to the same registers as printing does, but under
// kRegisterNoNumber. The next check number is therefore not used up and stays 1042, and no PDF
// appears.
TEST_F(LiabilityChecks, RecordedCheckWithoutNumberKeepsTheNextNumber) {
    openTab();
    ASSERT_FALSE(HasFatalFailure());
    useFederalPayment();
    // Field 4 is the check number, which the tab had filled with 1042.
    setField(4, "");
    V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconRecord);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(printedCount(), 0u);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);
    EXPECT_EQ(registerEntries().back().number, kRegisterNoNumber);
    for (const char* name : kFederalRegisters) {
        EXPECT_EQ(balance(name), 0) << name;
        EXPECT_EQ(Packed(rows(name).back().number), kRegisterNoNumber) << name;
    }
}

TEST_F(LiabilityChecks, CheckNotPrintedPostsNothing) {
    openTab();
    ASSERT_FALSE(HasFatalFailure());
    // A plain file at this name keeps a folder from being created below it, which is how the last
    // case makes the print job fail.
    writeFile("blocked", "not a folder");
    struct Case {
        const char* name;
        bool chooseForm;
        bool acceptPrint;
        bool jobFails;
    };
    // Each case stops one step later: at the choice of the form, at the print dialog, and in the
    // job itself after both were accepted.
    const Case cases[] = {
        {"form choice cancelled", false, true, false},
        {"print dialog cancelled", true, false, false},
        {"print job failed", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The payment is used again and the date typed again in every round, so each case starts
        // from a complete check.
        useFederalPayment();
        setField(3, "12/15/26");
        // Taken after the tab is filled and just before the command, so that any difference comes
        // from the attempt to print.
        const auto files = registerFiles();
        acceptPrint = c.acceptPrint;
        platform::SetPrintFolder(c.jobFails ? home() + "/blocked/Printed" : home() + "/Printed");
        // Drops answers left from the previous round, which would otherwise be given to this
        // round's dialogs.
        user.clear();
        user.waitDialog(3507).clickItem(c.chooseForm ? 1 : 2);
        // An alert is scripted only for the failed job; cancelling is expected to end without a
        // message.
        if (c.jobFails) user.waitAlert().alertButton(1);
        V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(kLiabIconPrint);
        EXPECT_TRUE(user.finished());
        if (c.jobFails) {
            EXPECT_NE(lastAlertText().find("could not be printed"), std::string::npos);
        }
        EXPECT_EQ(registerFiles(), files);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);
        // The check stays on screen to be printed again.
        EXPECT_EQ(field(5), "Internal Revenue");
        EXPECT_EQ(field(4), "1042");
        EXPECT_NE(V9CHECKROUTINES_THEBREAKOUTS[0].itemCode, 0);
    }
    // Checked once after all rounds: none of the three attempts may leave a PDF behind.
    EXPECT_EQ(printedCount(), 0u);
}

TEST_F(LiabilityChecks, PostPayrollCheckPostsOnlyWhenPrinted) {
    // The post-payroll dialog's checks print into a job it opens and ends.
    PaymentTransferRec transfer{};
    PaymentRec federal{};
    ASSERT_TRUE(payments::ReadPayment(0, federal));
    PaymentTransferFromRec(federal, transfer);
    // Fills transfer.amounts with what each item of the payment owes for December. The check
    // routine takes these amounts from its caller instead of from the tab's rows.
    ASSERT_TRUE(PAYMENTS_GETPAYMENTAMOUNTS(transfer, Str255("Master List"), Day(2026, 12, 1), Day(2026, 12, 31)));
    PassedArray10Long amounts{};
    LongInt total = 0;
    // Copies each amount and adds it to the total in one statement, so the total passed below
    // always equals the sum of the items.
    for (int i = 0; i < kBreakoutRows; ++i) total += amounts[std::size_t(i)] = transfer.amounts[std::size_t(i)];
    const LongWord date = Day(2026, 12, 15);

    // No job to print into (or one that failed): nothing is posted.
    const auto files = registerFiles();
    // The fourth argument is false for a check to be printed and true for one that is only
    // recorded. Printing needs a job the caller has already opened; without one the routine
    // returns false before any file or the check number changes.
    EXPECT_FALSE(V9CHECKROUTINES_PRINTV11LIABILITYCHECK(0, total, LongInt(date), false, amounts));
    EXPECT_EQ(registerFiles(), files);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1042);

    // Printed in the caller's job.
    ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS));
    CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
    EXPECT_TRUE(V9CHECKROUTINES_PRINTV11LIABILITYCHECK(0, total, LongInt(date), false, amounts));
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
    EXPECT_EQ(printedCount(), 1u);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1043);
    const V9Register check = registerEntries().back();
    EXPECT_EQ(Packed(check.number), 1042);
    EXPECT_EQ(Packed(check.flags), 0x1001);
    // Period code 1 is the one the whole-year choice gives. The tab's check for this same payment
    // carries 17 instead.
    EXPECT_EQ(Packed(check.period), 1);
    EXPECT_EQ(Packed(check.periodYear), 2026);
    EXPECT_EQ(Packed(check.amount), total);
    for (const char* name : kFederalRegisters) EXPECT_EQ(balance(name), 0) << name;

    // Recorded without printing: posted with the next number.
    EXPECT_TRUE(V9CHECKROUTINES_PRINTV11LIABILITYCHECK(0, 0, LongInt(date), true, PassedArray10Long{}));
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1044);
    EXPECT_EQ(printedCount(), 1u);
    for (const char* name : kFederalRegisters) EXPECT_EQ(Packed(rows(name).back().number), 1043) << name;
    // A stored payment that is not there writes nothing.
    EXPECT_FALSE(V9CHECKROUTINES_PRINTV11LIABILITYCHECK(99, 0, LongInt(date), true, PassedArray10Long{}));
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1044);
}

TEST_F(LiabilityChecks, StatePaymentTakesItsStateFromTheFirstTitleWithOne) {
    // Deductions 3 and 4 get the titles of the case, then a state payment
    // (kind 6) of both is used.
    const Str255 deductions(defaults().fileNames[kFileDeductionItems]);
    // Rewrites the title of one deduction in place. Records count from 0, so deduction 3 is record
    // 2. Reading moves the file position past the record, hence the second seek before writing;
    // without it the next record would be overwritten. The count is passed by address and is set
    // again for the write.
    auto retitle = [&](LongInt record, const char* title) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], deductions, fsRdWrPerm, &ref), noErr);
        IncWithRec item{};
        LongInt count = sizeof item;
        ASSERT_EQ(SetFPos(ref, fsFromStart, record * LongInt(sizeof item)), noErr);
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")), noErr);
        item.title = PStr<32>(title);
        ASSERT_EQ(SetFPos(ref, fsFromStart, record * LongInt(sizeof item)), noErr);
        count = sizeof item;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("IncWithRec")), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    };
    // An item is paid by one stored payment: the 941 and state payments give
    // up deductions 3 and 4 to it.
    for (SmallInt row : {0, 2}) {
        PaymentRec kept{};
        ASSERT_TRUE(payments::ReadPayment(row, kept));
        // Starts as all zeros, so the kept codes move to the front and the freed places at the end
        // become 0. Codes 1, 3, 4, 5 would become 1, 5, 0, 0. All ten places are copied back,
        // which removes the old tail.
        SmallInt items[10] = {};
        int n = 0;
        for (SmallInt code : kept.items)
            if (code != 3 && code != 4 && code != 0) items[n++] = code;
        std::copy(std::begin(items), std::end(items), std::begin(kept.items));
        ASSERT_EQ(payments::WritePayment(row, kept), noErr);
    }
    PaymentRec state{};
    state.title = PStr<50>("State");
    state.payee = PStr<50>("State Tax Department");
    state.items[0] = 3;
    state.items[1] = 4;
    state.kind = 6;
    // Row -1 adds a new payment instead of replacing one; it is the row 4 that is read below.
    ASSERT_EQ(payments::WritePayment(-1, state), noErr);
    const struct {
        const char* first;
        const char* second;
        const char* state;
    } cases[] = {{"CA Withholding", "NY SDI", "CA"}, {"State Tax", "NY SDI", "NY"}, {"State Tax", "Local Tax", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        retitle(2, c.first);
        retitle(3, c.second);
        v9checkroutines::FilledPayment filled;
        ASSERT_TRUE(v9checkroutines::FillFromPayment(4, Str255("Master List"), Day(2026, 12, 1), Day(2026, 12, 31), filled));
        // The state flag, state name and report kind are left in globals, while the payee comes
        // back in filled. SUREPORT takes the payment's kind, 6.
        EXPECT_TRUE(V9CHECKROUTINES_PAYMENTISSTATE);
        EXPECT_EQ(V9CHECKROUTINES_PAYMENTSTATENAME.utf8(), c.state);
        EXPECT_EQ(V9CHECKROUTINES_PAYMENTID, 132);
        EXPECT_EQ(V9CHECKROUTINES_SUREPORT, 6);
        EXPECT_EQ(filled.payee.utf8(), "State Tax Department");
    }
    // The 941 payment is no state payment.
    v9checkroutines::FilledPayment filled;
    // Runs after a state payment on purpose: the flag is still true from the loop and must be
    // turned off by filling from another payment.
    ASSERT_TRUE(v9checkroutines::FillFromPayment(0, Str255("Master List"), Day(2026, 12, 1), Day(2026, 12, 31), filled));
    EXPECT_FALSE(V9CHECKROUTINES_PAYMENTISSTATE);
    EXPECT_TRUE(V9CHECKROUTINES_PAYMENTSTATENAME.empty());
}

TEST_F(LiabilityChecks, RenamedItemKeepsItsRegister) {
    // Deduction 1 is renamed after its register was made.
    const Str255 deductions(defaults().fileNames[kFileDeductionItems]);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], deductions, fsRdWrPerm, &ref), noErr);
    IncWithRec item{};
    LongInt count = sizeof item;
    ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")), noErr);
    ASSERT_EQ(Str255(item.title).utf8(), "Federal Income Tax");
    item.title = PStr<32>("US Withholding");
    // The read above took the first record, as its title confirms. Going back to 0 makes the write
    // replace that record and not the one after it.
    ASSERT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
    count = sizeof item;
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("IncWithRec")), noErr);
    ASSERT_EQ(FSClose(ref), noErr);

    // The register keeps the title it was made under, not the new one. The sign selects the list:
    // 1 is the deduction, while -1 is the employer item FUTA.
    EXPECT_EQ(V9CHECKROUTINES_RETURNLIABFNAME(1).utf8(), "Federal Income Tax");
    EXPECT_EQ(V9CHECKROUTINES_RETURNLIABFNAME(-1).utf8(), "FUTA");
    // None of these codes has a register of its own: no item, the three special rows, and numbers
    // beyond the items on either side. They give an empty name.
    for (SmallInt code : {SmallInt(0), SmallInt(kLiabItemAdvEIC), SmallInt(kLiabItemPen), SmallInt(kLiabItemInt),
                          SmallInt(40), SmallInt(-40)})
        EXPECT_TRUE(V9CHECKROUTINES_RETURNLIABFNAME(code).empty()) << code;

    PaymentRec federal{};
    ASSERT_TRUE(payments::ReadPayment(0, federal));
    PassedArray10Long amounts{};
    // Only the first item gets an amount; the others stay 0. The balance is looked up by the old
    // title, so reaching 0 proves that the payment went to the existing register.
    amounts[0] = before_["Federal Income Tax"];
    EXPECT_TRUE(V9CHECKROUTINES_PRINTV11LIABILITYCHECK(0, amounts[0], LongInt(Day(2026, 12, 15)), true, amounts));
    EXPECT_EQ(balance("Federal Income Tax"), 0);
    // An item of the check with nothing to pay still gets its row.
    EXPECT_EQ(Packed(rows("Social Security").back().amount), 0);
    EXPECT_EQ(Packed(rows("Social Security").back().number), 1042);
}

}  // namespace
