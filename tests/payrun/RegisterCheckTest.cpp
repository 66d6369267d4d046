// Register entries printed as checks: the entry's values on the form, the
// liability items line by line, prompts answered for the batch, and what a
// cancelled or failed print job returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/FormFixture.h"
#include "tests/platform/PdfProbe.h"
#include "ui/Utilities.h"

namespace {

using formtest::Field;
using formtest::LineHeight;
using formtest::TextOp;
using formtest::Width;
using platform::ScriptedUser;

// Gives each test a scratch Items folder with two small item files, a zeroed defaults block naming
// those files, and a known check number, all placed in the globals the ledger code reads.
class RegisterCheck : public formtest::FormFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    // Directory ID of the Items folder. SetUp also stores it in slot 18 of
    // GLOBALVARIABLES_ALTVREFS, and writeItems creates its files under it, so the folder has to
    // exist before the first writeItems call.
    LongInt items_ = 0;

    void SetUp() override {
        FormFixture::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Items", &items_), noErr);
        GLOBALVARIABLES_ALTVREFS[18] = items_;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
        TheDefaults().fileNames[kFileDeductionItems] = PStr<33>("Deduction Types");
        TheDefaults().fileNames[kFileEmployerItems] = PStr<33>("Employer Contributions");
        // The order of the titles matters, because an entry refers to an item by its place counted
        // from 1. A positive number picks from the first file and a negative one from the second:
        // 4 is State Tax, -1 is FUTA.
        writeItems("Deduction Types", {"Federal Income Tax", "Social Security", "Medicare", "State Tax"});
        writeItems("Employer Contributions", {"FUTA", "Social Security Match"});
        // Both texts turn up in the expected output: "$" directly before the amount in figures,
        // "Pay " before the amount in words.
        TheAccDefs().fillText1 = PStr<10>("$");
        TheAccDefs().beforeAmount = PStr<10>("Pay ");
        // No entry in these tests carries this number, so a print that left the entry's own number
        // in the global would be noticed.
        GLOBALVARIABLES_CHECKNUMBER = 5000;
    }
    void TearDown() override {
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        // Cleared after disposal so that nothing run later, the base TearDown included, finds a
        // pointer to a freed block.
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        FormFixture::TearDown();
    }
    // Writes one record per title, back to back, so the position in the list becomes the item's
    // number. A failed ASSERT here leaves only this helper; SetUp itself runs on with the test
    // marked as failed.
    void writeItems(const char* file, const std::vector<std::string>& titles) {
        ASSERT_EQ(HCreate(0, items_, Str255(file), FourCC("DivA"), FourCC("Pr05")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, items_, Str255(file), fsRdWrPerm, &ref), noErr);
        for (const std::string& title : titles) {
            IncWithRec item{};
            item.title = PStr<32>(title);
            // Passed by address, so it is set afresh for each record and every write starts from
            // the full record size.
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("IncWithRec")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // A liability check of 3 items in slots 1, 4 and 8 (0, 3, 7 from 0).
    static V9Register Liability(LongInt number) {
        V9Register e{};
        e.number = number;
        e.date = LongWord(platform::MacSeconds(2026, 4, 15, 12));
        // Amounts are in cents, and the total equals the three item amounts: 60000 + 60000 + 3456
        // = 123456, printed as 1,234.56.
        e.amount = 123456;
        e.payee = PStr<40>("United States Treasury");
        e.memo = PStr<40>("941 deposit");
        // The carriage returns split the block into lines; the form test expects the three parts
        // on successive baselines below the field's top.
        e.address = PStr<80>("Internal Revenue Service\rP.O. Box 1214\rCharlotte NC 28201");
        e.items[0] = 2;       // Social Security
        e.itemAmounts[0] = 60000;
        // The minus sign selects the employer file, so 2 and -2 name different items although both
        // are second in their lists.
        e.items[3] = -2;      // Social Security Match
        e.itemAmounts[3] = 60000;
        e.items[7] = 3;       // Medicare
        e.itemAmounts[7] = 3456;
        return e;
    }
};

TEST_F(RegisterCheck, TheEntrysValuesOnTheForm) {
    // Each row starts with top, left, kind, class and variable. The sample text that follows also
    // sets the right edge of a right-aligned field: its left plus the width of the sample.
    form_ = formtest::Form({
        {20, 40, 1, 19, 1, "Payee", "", ""},                  // 0 payee
        {40, 40, 1, 19, 2, "Address", "", ""},                // 1 address block
        {20, 400, 1, 19, 3, "999,999.99", "", ""},            // 2 amount, right-aligned
        {100, 40, 1, 19, 4, "Words", "", ""},                 // 3 amount in words
        {20, 300, 1, 19, 6, "Number", "", ""},                // 4 number
        {200, 300, 1, 19, 8, "99,999.99", "", ""},            // 5 item amounts
        {200, 40, 1, 19, 9, "Names", "", ""},                 // 6 item names
        {20, 480, 1, 4, 5, "99999", "", ""},                  // 7 number, class 4
        {300, 60, 1, 20, 1, "C0000C", "", "", "E-13B", 12},   // 8 MICR check number
        {120, 40, 1, 19, 7, "Memo", "", ""},                  // 9 memo
        {140, 40, 1, 4, 10, "Date", "", ""},                  // 10 date
        {140, 300, 198, 0, 0, "", "", "VOID AFTER 90 DAYS"},  // 11 fixed text
        {10, 10, 200, 0, 1, "300", "560", ""},                // 12 frame
    });
    // Set by hand because this test calls LEDGERUTILS_PRINTFORM directly;
    // LEDGERUTILS_UTILPRINTCHECK, used further down, takes the words as an argument and leaves
    // them in this global.
    LEDGERUTILS_CHECKTEXTSTR = Str255("One thousand two hundred thirty four and 56/100");
    const SmallInt lh = LineHeight();

    struct Case {
        LongInt number;
        bool numbered;
    };
    // The order of the cases has no effect on the number checks, but the drawing of the last pass
    // (-111) stays in the port and is what the position checks after the loop examine.
    for (const Case c : {Case{1234, true}, Case{0, false}, Case{-111, false}}) {
        SCOPED_TRACE(c.number);
        // Without this the texts of earlier passes would still be there, and the "1234" of the
        // first pass would be found in the unnumbered ones.
        platform::ClearDrawOps(port_);
        LEDGERUTILS_PRINTFORM(form_, Liability(c.number));
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 5000) << "restored";
        EXPECT_EQ(TextOp(port_, "1234") != nullptr, c.numbered);
        if (c.numbered) {
            int numbers = 0;
            for (const platform::DrawOp& op : formtest::Texts(port_)) numbers += op.text == "1234" ? 1 : 0;
            EXPECT_EQ(numbers, 3) << "class 19, class 4 and the MICR line";
        } else {
            // No number anywhere, the MICR line included.
            for (const platform::DrawOp& op : formtest::Texts(port_)) {
                // Searched as a substring, so "111" is also caught inside a longer text such as
                // the MICR line. Zero is compared as a whole text, since the amounts and the
                // address contain zeros.
                EXPECT_EQ(op.text.find("111"), std::string::npos) << op.text;
                EXPECT_NE(op.text, "0");
            }
        }
    }

    struct Expect {
        const char* text;
        long h, baseline;
    };
    // A baseline is the field's top plus one line height for each line down to it. A right-aligned
    // text starts at left + width of the sample - width of the text, so amounts of different
    // lengths end at the same edge.
    const std::vector<Expect> expected = {
        {"United States Treasury", 40, 20 + lh},
        {"Internal Revenue Service", 40, 40 + lh},
        {"P.O. Box 1214", 40, 40 + 2 * lh},
        {"Charlotte NC 28201", 40, 40 + 3 * lh},
        {"$1,234.56", 400 + Width("999,999.99") - Width("$1,234.56"), 20 + lh},
        {"Pay One thousand two hundred thirty four and 56/100", 40, 100 + lh},
        {"941 deposit", 40, 120 + lh},
        {"VOID AFTER 90 DAYS", 300, 140 + lh},
        // The three used slots, whatever their place, on three lines.
        {"Social Security", 40, 200 + lh},
        {"Social Security Match", 40, 200 + 2 * lh},
        {"Medicare", 40, 200 + 3 * lh},
        {"600.00", 300 + Width("99,999.99") - Width("600.00"), 200 + lh},
        {"600.00", 300 + Width("99,999.99") - Width("600.00"), 200 + 2 * lh},
        {"34.56", 300 + Width("99,999.99") - Width("34.56"), 200 + 3 * lh},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.text);
        bool found = false;
        // Text and position must match in the same operation: "600.00" is drawn twice, and only
        // the baseline tells the two lines apart.
        for (const platform::DrawOp& op : formtest::Texts(port_))
            found = found || (op.text == e.text && op.from.h == e.h && op.from.v == e.baseline);
        EXPECT_TRUE(found);
    }
    Str255 date;
    // The expected date comes from the program's own formatter, so the test doesn't depend on a
    // particular date format.
    UTILITIES_DATESTRINGWRAPPER(Liability(0).date, 0, date, nullptr);
    EXPECT_NE(TextOp(port_, date.utf8()), nullptr);
    int amounts = 0;
    for (const platform::DrawOp& op : formtest::Texts(port_))
        amounts += op.from.v >= 200 + lh && op.from.v <= 200 + 4 * lh ? 1 : 0;
    EXPECT_EQ(amounts, 6) << "three names and three amounts, nothing for the unused slots";
}

// The company's address: with no second line the city stands right under
// the street, where the form puts the second line; with one, each line
// stands where the form puts it.
TEST_F(RegisterCheck, TheCompanysAddressHasNoBlankLine) {
    form_ = formtest::Form({
        {10, 12, 1, 8, 1, "Company Name", "", ""},
        {26, 12, 1, 8, 2, "Street Address", "", ""},
        {36, 12, 1, 8, 3, "Address Line 2", "", ""},
        {46, 12, 1, 8, 4, "City, ST  ZIP", "", ""},
        {46, 300, 1, 8, 4, "City, ST  ZIP", "", ""},  // another column: stays
    });
    Handle company = NewHandleClear(Size(sizeof(NewCompRec)));
    Handle more = NewHandleClear(Size(sizeof(version10CompInfoRec)));
    ASSERT_TRUE(company && more);
    // The globals only borrow these two handles; the test owns them, and clears the globals before
    // disposing of them at the end.
    GLOBALVARIABLES_CURRENTCOMPANY = company;
    GLOBALVARIABLES_G_VERSION10COMPINFO = more;
    NewCompRec& c = *reinterpret_cast<NewCompRec*>(*company);
    c.name = PStr<50>("Acme Tools");
    c.address = PStr<100>("1 Elm Street");
    c.city = PStr<30>("Springfield");
    c.state = PStr<5>("IL");
    c.zip = PStr<15>("62701");
    const SmallInt lh = LineHeight();
    struct Case {
        const char* secondLine;
        long cityTop;
    };
    // The city's field has its top at 46 and the second line's at 36. An empty second line moves
    // the city up to 36; "Suite 4" keeps it at 46.
    for (const Case k : {Case{"", 36}, Case{"Suite 4", 46}}) {
        SCOPED_TRACE(k.secondLine);
        reinterpret_cast<version10CompInfoRec*>(*more)->address2 = PStr<50>(k.secondLine);
        platform::ClearDrawOps(port_);
        LEDGERUTILS_PRINTFORM(form_, Liability(12));
        // Returns the baseline of a text drawn at the given left edge, or -1 if there is none. The
        // left edge is needed because the city is printed in two columns and only the one at 12
        // may move.
        auto at = [&](const char* text, long h) -> long {
            for (const platform::DrawOp& op : formtest::Texts(port_))
                if (op.text == text && op.from.h == h) return op.from.v;
            return -1;
        };
        EXPECT_EQ(at("1 Elm Street", 12), 26 + lh);
        EXPECT_EQ(at("Springfield, IL  62701", 12), k.cityTop + lh);
        EXPECT_EQ(at("Springfield, IL  62701", 300), 46 + lh);
        if (*k.secondLine) {
            EXPECT_EQ(at(k.secondLine, 12), 36 + lh);
        }
    }
    GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
    GLOBALVARIABLES_G_VERSION10COMPINFO = nullptr;
    DisposeHandle(company);
    DisposeHandle(more);
}

TEST_F(RegisterCheck, ALayoutOfOneFieldPrintsNothing) {
    form_ = formtest::Form({{20, 40, 1, 19, 1, "Payee", "", ""}});
    LEDGERUTILS_PRINTFORM(form_, Liability(77));
    EXPECT_TRUE(platform::DrawOps(port_).empty());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 5000);
    // The deduction file holds four titles, so 9 lies beyond it; a number without an item gives an
    // empty name instead of an error.
    EXPECT_EQ(LEDGERUTILS_RETURNBONAME(9).utf8(), "") << "past the end of the item file";
    EXPECT_EQ(LEDGERUTILS_RETURNBONAME(0).utf8(), "");
    EXPECT_EQ(LEDGERUTILS_RETURNBONAME(-1).utf8(), "FUTA");
    EXPECT_EQ(LEDGERUTILS_RETURNBONAME(4).utf8(), "State Tax");
    EXPECT_TRUE(LEDGERUTILS_MULTILINE(Str255("a\rb")));
    EXPECT_FALSE(LEDGERUTILS_MULTILINE(Str255("a b")));
}

// A prompt answered with "don't ask again" is not asked for the next entry
// of the batch; one answered without it is asked every time.
TEST_F(RegisterCheck, APromptMarkedForTheBatchIsAskedOnce) {
    // Kind 6 fields are prompts: the last text is the question and the one before it the answer
    // first offered, here "draft". The form goes into the global because
    // LEDGERUTILS_UTILPRINTCHECK is given no form.
    GLOBALVARIABLES_FIRSTTEMPLATE = formtest::Form({
        {20, 40, 6, 19, 7, "Memo", "", "What is this check for?"},
        {40, 40, 6, 3, 11, "Memo", "draft", "Who signs?"},
        {60, 40, 1, 19, 1, "Payee", "", ""},
    });
    // The answers are queued before printing starts, as the dialogs open inside the print calls.
    // Item 5 is the "don't ask again" switch: three clicks turn it on, off and on again, so it
    // ends marked.
    user.waitDialog(kPromptDialog)
        .expectItemText(3, "What is this check for?")
        .type("Second quarter")
        .clickItem(5)
        .clickItem(5)
        .clickItem(5)  // on
        .clickItem(1)
        .waitDialog(kPromptDialog)
        .expectItemText(3, "Who signs?")
        .expectItemText(4, "draft")
        .type("J. Smith")
        .clickItem(1)
        // The second entry: only the unmarked prompt is asked; Cancel prints it empty.
        .waitDialog(kPromptDialog)
        .expectItemText(3, "Who signs?")
        .expectItemText(4, "J. Smith")
        .clickItem(2);
    PMPrintSettings settings = nullptr;
    // The two flags mark the first and last entry of a batch. With true, false and then false,
    // true both checks share one job, which is why one PDF of two pages is expected.
    ASSERT_TRUE(LEDGERUTILS_UTILPRINTCHECK(settings, Liability(1001), Str255("words"), true, false));
    TemplateHndl prompt = GLOBALVARIABLES_FIRSTTEMPLATE;
    // A marked answer is kept in the field with a leading 0x1B byte, while the unmarked "J. Smith"
    // is stored plain and offered again for the next entry.
    EXPECT_EQ(std::string((**prompt).rec.valueText.bytes()), "\x1B" "Second quarter");
    ASSERT_TRUE(LEDGERUTILS_UTILPRINTCHECK(settings, Liability(1002), Str255("words"), false, true));
    EXPECT_TRUE(user.finished());
    // Cancelling the second prompt empties the printed text only; the stored answer is still the
    // one from the first entry.
    EXPECT_EQ(std::string((**formtest::Nth(prompt, 1)).rec.valueText.bytes()), "J. Smith");
    EXPECT_EQ(LEDGERUTILS_CHECKTEXTSTR.utf8(), "words");

    const auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    // The checks above need no PDF tool, so they have already run, and any failure among them is
    // recorded, before the test is skipped.
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info->pages, 2);
    const std::string text = *pdfprobe::Text(platform::LastPrintedPDF());
    const std::size_t second = text.find('\f');
    // The form feed ends the first page. A text that is missing gives npos, the largest value, so
    // this comparison also fails when the answer wasn't printed at all.
    EXPECT_LT(text.find("Second quarter"), second);
    EXPECT_NE(text.find("Second quarter", second), std::string::npos) << "the batch answer on the next check";
    EXPECT_LT(text.find("J. Smith"), second);
    EXPECT_EQ(text.find("J. Smith", second), std::string::npos) << "cancelled: printed empty";
}

TEST_F(RegisterCheck, ACancelledOrFailedJobIsNoPrintedCheck) {
    GLOBALVARIABLES_FIRSTTEMPLATE =
        formtest::Form({{20, 40, 1, 19, 1, "Payee", "", ""}, {40, 40, 198, 0, 0, "", "", "Memo"}});
    PMPrintSettings settings = nullptr;
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return false; });
    EXPECT_FALSE(LEDGERUTILS_PRINTCHECKLEDGER(settings, Liability(1), true, true));
    EXPECT_FALSE(PageOpen());
    EXPECT_EQ(GetQDGlobalsThePort(), port_);
    // Takes the refusing answerer away again; left in place, it would cancel the jobs below before
    // they got as far as the print folder.
    platform::SetPrintDialogAnswerer(nullptr);

    // A job that cannot be written: the first entry already reports it, the
    // job is ended, and the rest of the batch reports it too.
    writeFile("blocker", "a file where the print folder should be");
    // A plain file stands where the parent folder should be, so no folder can be made beneath it
    // and the job's output can't be written.
    platform::SetPrintFolder(home() + "/blocker/Printed");
    EXPECT_FALSE(LEDGERUTILS_PRINTCHECKLEDGER(settings, Liability(1), true, false));
    EXPECT_FALSE(LEDGERUTILS_PRINTCHECKLEDGER(settings, Liability(2), false, true));
    EXPECT_EQ(GetQDGlobalsThePort(), port_);

    // The next job prints.
    platform::SetPrintFolder(printFolder());
    // A batch of a single entry is both first and last. Its success shows that the failure
    // reported for the previous batch isn't carried into a new job.
    EXPECT_TRUE(LEDGERUTILS_PRINTCHECKLEDGER(settings, Liability(3), true, true));
    // The settings are passed by reference and are null again once the last entry ends the job.
    EXPECT_EQ(settings, nullptr);
    EXPECT_EQ(printed().size(), 1u);
}

TEST_F(RegisterCheck, WhichFieldsAreRightAligned) {
    struct Case {
        SmallInt kind, group;
        LongInt var;
        bool right;
    };
    // The answer depends on kind, class and variable together: in class 4 variable 7 is
    // right-aligned but 8 is not, and in class 11 variable 10 is but 11 is not.
    const Case cases[] = {
        {5, 0, 0, true},   {1, 5, 1, true},   {1, 10, 1, true},  {1, 18, 1, false}, {1, 4, 7, true},
        {1, 4, 8, false},  {1, 4, 11, false}, {1, 19, 3, true},  {1, 19, 9, true},  {1, 19, 8, false},
        {1, 11, 10, true}, {1, 11, 11, false}, {1, 3, 1, false},
    };
    for (const Case& c : cases) {
        TemplateHndl f = formtest::NewField({0, 0, c.kind, c.group, c.var});
        // The three values go into the message because every case fails on this same line.
        EXPECT_EQ(LEDGERUTILS_CKITSANUMBER(f), c.right) << c.kind << " " << c.group << " " << c.var;
        formtest::DisposeForm(f);
    }
}

}  // namespace
