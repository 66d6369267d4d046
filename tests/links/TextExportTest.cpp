// The text listing of a day's paychecks: the sample company's posted pay run
// read back line by line against its pay history, the options that change
// what is listed, a cancelled save, and a name holding a TAB.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "links/ExportUpdateUtils.h"
#include "platform/Dialogs.h"
#include "tests/links/PostedPayRunFixture.h"
#include "ui/Utilities.h"

namespace {

using Fields = std::vector<std::string>;
// Exports one day's paychecks as text and checks each line against what was posted. The fixture
// posts the pay run; exportDay then scripts the answer to the save dialog and runs the export, and
// TextLines splits the saved file into fields. The expected values come from the employee records
// and the pay history, taken in master-list order. The export also reads global option variables,
// which outlive a test, so a test that sets them must put them back.
constexpr const auto& kEmployees = linkstest::kPaidEmployees;

// The lines of the file (each ended by a CR) split at TABs.
std::vector<Fields> TextLines(const std::string& bytes, bool& crOnly) {
    std::vector<Fields> lines;
    // An empty file passes. A last line without its CR is dropped from the result below, so this
    // flag is the only sign of it.
    crOnly = bytes.find('\n') == std::string::npos && (bytes.empty() || bytes.back() == '\r');
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t cr = bytes.find('\r', start);
        if (cr == std::string::npos) break;
        // Starting with one empty field makes an empty line read as {""} and a TAB at the end give
        // a last empty field: "Pay", TAB, "1.00", TAB reads as {"Pay", "1.00", ""}.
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

// "1,234.56" / "-0.50" in cents.
long long Cents(std::string text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    // The sign comes off before the number is read, because the whole part of "-0.50" is "-0",
    // which reads as 0 and would lose it. With it set aside, 0 * 100 + 50 is negated to -50.
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    const std::size_t dot = digits.find('.');
    EXPECT_NE(dot, std::string::npos) << text;
    if (dot == std::string::npos) return 0;
    // The text needs two decimals: "1,234.56" gives 1234 * 100 + 56 = 123456, but one decimal
    // would be counted as cents, not tenths.
    const long long cents = std::stoll(digits.substr(0, dot)) * 100 + std::stoll(digits.substr(dot + 1));
    return negative ? -cents : cents;
}

std::string ShortDate(LongWord date) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(date, 0, text, nullptr);
    return text.utf8();
}

class TextExport : public linkstest::PostedPayRun {
protected:
    std::string exportPath() const { return home() + "/Day Export.TXT"; }
    bool exportDay(LongWord day) {
        // Drops what is left of an earlier script, so that the save answer is the next one the
        // export meets. It must be queued before the call.
        user.clear();
        user.answerSave(exportPath());
        return EXPORTUPDATEUTILS_EXPORTTEXT(masterList(), day);
    }
    // The employee files of the master list, in its order.
    static std::vector<std::string> listOrder() {
        std::vector<std::string> names;
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Master List"), fsRdPerm, &ref) != noErr) return names;
        for (;;) {
            EZEntryRec e{};
            // The read takes the wanted size in count and gives back the size read, so it is set
            // again for each entry. An error or a short entry ends the list.
            LongInt count = LongInt(sizeof e);
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, "EZEntryRec") != noErr || count != LongInt(sizeof e)) break;
            names.push_back(e.name.utf8());
        }
        FSClose(ref);
        return names;
    }
    static NewRecord employeeRecord(const char* file) {
        NewRecord r{};
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(file), fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(sizeof r);
        PAYROLLVARIABLES_ADJREAD(ref, &count, &r, "NewRecord");
        FSClose(ref);
        return r;
    }
    // The title a pay-history line is listed under.
    static std::string title(const YTDRecord& row) {
        static const char* const summary[] = {"Regular pay",        "Regular overtime", "Regular double overtime",
                                              "Regular commission", "Regular bonus",    "EIC Payment"};
        // Items count from 1, so item 2 is "Regular overtime" at index 1. An item outside 1 to 6
        // has an empty title.
        if (row.kind == ytdGeneral) return row.item >= 1 && row.item <= 6 ? summary[row.item - 1] : "";
        // Kinds 2 and 3 have item lists of their own; other kinds, kind 4 among them, take their
        // titles from list 1.
        const SmallInt kind = row.kind == 2 || row.kind == 3 ? row.kind : SmallInt(1);
        IncWithRec rec{};
        return ReadItemRecord(kind, row.item, rec) == noErr ? rec.title.utf8() : "";
    }
};

TEST_F(TextExport, PostedPayRunIsListedAsThePayHistorySaysAndOwnerOnly) {
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
    EXPORTUPDATEUTILS_OVERRIDEDATE = false;
    ASSERT_TRUE(exportDay(payDay()));
    struct stat st {};
    ASSERT_EQ(::stat(exportPath().c_str(), &st), 0);
    // Masks the group and other permission bits, all of which must be off.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the file carries social security numbers: the owner's alone";

    bool crOnly = false;
    const std::vector<Fields> lines = TextLines(read(exportPath()), crOnly);
    EXPECT_TRUE(crOnly) << "lines end with a CR";
    // Index of the next unread line. Each check takes three: the heading, the titles with their
    // amounts, and an empty line.
    std::size_t at = 0;
    int checks = 0;
    for (const std::string& name : listOrder()) {
        const char* file = name.c_str();
        SCOPED_TRACE(file);
        const NewRecord employee = employeeRecord(file);
        for (const setprintunit::PostedCheck& check : history(file)) {
            if (!UTILITIES_SAMEDAY(check.index.postingDate, payDay())) continue;
            ++checks;
            // Must stop the test here, since lines[at] to lines[at + 2] are read below.
            ASSERT_LE(at + 3, lines.size());
            const Fields& head = lines[at];
            ASSERT_EQ(head.size(), 5u);
            EXPECT_EQ(head[0], employee.name.utf8());
            EXPECT_EQ(head[1], employee.ssn.utf8());
            EXPECT_EQ(head[2], ShortDate(payDay()));
            // Gross: the paid lines but reimbursements; net: gross less the withheld amounts.
            long long gross = 0, net = 0, withheld = 0;
            Fields items;
            for (const YTDRecord& row : check.rows) {
                // The total of a line is the sum of its three amounts, while the withheld sum
                // takes a deduction's first amount only.
                const long long t = LongInt(row.amount) + LongInt(row.amount2) + LongInt(row.amount3);
                if (row.kind == ytdDeduction) withheld += LongInt(row.amount);
                if (row.kind != ytdDeduction && row.kind != ytdEmployer) {
                    // A reimbursement is left out of gross but stays in net, and kind 4 the other
                    // way round. Pay of 1000.00, a reimbursement of 50.00 and a deduction of
                    // 120.00 give gross 1000.00 and net 1000.00 + 50.00 - 120.00 = 930.00.
                    if (!BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord)) gross += t;
                    if (row.kind != 4) net += t;
                }
                // A line whose first amount is zero is not listed, but it has already counted in
                // the totals above, so this test must stay below them.
                if (LongInt(row.amount) == 0) continue;
                items.push_back(title(row));
                Str255 amount;
                UTILITIES_DOLLARTOSTRING(LongInt(t), amount, 2);
                items.push_back(amount.utf8());
            }
            net -= withheld;
            EXPECT_GT(gross, 0);
            EXPECT_EQ(Cents(head[3]), gross);
            EXPECT_EQ(Cents(head[4]), net);
            items.emplace_back();  // the TAB after the last amount
            EXPECT_EQ(lines[at + 1], items);
            EXPECT_EQ(lines[at + 2], Fields{""});
            at += 3;
        }
    }
    // Keeps the loop from passing with nothing compared. Three checks make 3 * 3 + 1 = 10 lines.
    EXPECT_EQ(checks, 3);
    ASSERT_EQ(lines.size(), at + 1);
    EXPECT_EQ(lines[at], Fields{""}) << "one more CR at the end";

    // Nothing is marked: a second export lists the same checks again.
    const std::string first = read(exportPath());
    ASSERT_TRUE(exportDay(payDay()));
    EXPECT_EQ(read(exportPath()), first);
}

TEST_F(TextExport, OptionsChangeTheDateAndTheSignOfDeductions) {
    // A day other than the pay day: it serves as the date shown in one case and as a day without
    // checks in another.
    const LongWord alt = LongWord(platform::MacSeconds(2026, 12, 14, 1, 1, 1));
    const struct {
        const char* name;
        LongWord day;
        bool override;
        LongInt flags;
        std::size_t lines;      // 3 per check and the final one
        std::string date;       // on every check line
        bool negativeDeductions;
    } cases[] = {
        {"the export date", payDay(), false, 0, 10, ShortDate(payDay()), false},
        {"the alternate date shown, checks chosen by the export date", payDay(), true, 0, 10, ShortDate(alt), false},
        {"deductions negative with option bit 17", payDay(), false, LongInt(1) << 17, 10, ShortDate(payDay()), true},
        {"another day lists nothing", alt, false, 0, 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPORTUPDATEUTILS_OVERRIDEDATE = c.override;
        EXPORTUPDATEUTILS_ALTEXPORTDATE = alt;
        EXPORTUPDATEUTILS_THEQIFFLAGS = c.flags;
        ASSERT_TRUE(exportDay(c.day));
        bool crOnly = false;
        const std::vector<Fields> lines = TextLines(read(exportPath()), crOnly);
        ASSERT_EQ(lines.size(), c.lines);
        int negatives = 0;
        // Visits the heading lines and stops before the final CR: 10 lines give 0, 3 and 6. A file
        // of one line skips the loop, so the empty date of the last case is never compared.
        for (std::size_t i = 0; i + 1 < lines.size(); i += 3) {
            EXPECT_EQ(lines[i][2], c.date);
            // Amounts stand at the odd positions after their titles. The empty field after the
            // last TAB has an even position, so Cents never gets an empty text.
            for (std::size_t f = 1; f < lines[i + 1].size(); f += 2)
                if (Cents(lines[i + 1][f]) < 0) ++negatives;
        }
        EXPECT_EQ(negatives > 0, c.negativeDeductions);
    }
    EXPORTUPDATEUTILS_OVERRIDEDATE = false;
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
}

TEST_F(TextExport, CancelWritesNothing) {
    user.clear();
    user.cancelSave();
    // The export reports a cancelled save as false, just as the other tests take true for a
    // written file.
    EXPECT_FALSE(EXPORTUPDATEUTILS_EXPORTTEXT(masterList(), payDay()));
    EXPECT_FALSE(std::filesystem::exists(exportPath()));
}

TEST_F(TextExport, TabInANameStaysInItsColumn) {
    // Reads the whole record, changes the name and writes it back, so the rest of the employee
    // stays as posted.
    NewRecord r = employeeRecord(kEmployees[0]);
    r.name = PStr<40>("Maria\tLopez");
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kEmployees[0]), fsRdWrPerm, &ref), noErr);
    LongInt count = LongInt(sizeof r);
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, "NewRecord"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    ASSERT_TRUE(exportDay(payDay()));
    bool crOnly = false;
    const std::vector<Fields> lines = TextLines(read(exportPath()), crOnly);
    int found = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 3) {
        ASSERT_EQ(lines[i].size(), 5u) << "the TAB does not shift the columns";
        // The expected text holds a backslash and the letter t, two characters in place of the
        // TAB.
        if (lines[i][0] == "Maria\\tLopez") ++found;
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
