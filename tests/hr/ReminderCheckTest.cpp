// A check written from a reminder in the sample company: amounts that are
// not above zero refused, the next check number advancing and a number the
// register holds refused, the chosen check form printed, an empty register
// starting from 0, a failed recording told with the dialog still up and the
// register as it was, and the "Payroll Log" line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hr/ReminderCheck.h"
#include "hr/ReminderUtils.h"
#include "ui/BassTextSupport.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "platform/MacText.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

constexpr DialogItemIndex kPrintAndRecord = 1;
constexpr DialogItemIndex kRecordOnly = 2;
constexpr DialogItemIndex kFormPopup = 5;
constexpr DialogItemIndex kRegisterPopup = 6;

class ReminderCheck : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        platform::ResetPrintingForTesting();
        platform::SetPrintFolder(home() + "/Printed");
        platform::SetPrintDiagnosticSink([](const std::string&) {});
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
    }
    void TearDown() override {
        platform::test::FailNthWrite(0);
        platform::ResetPrintingForTesting();
        SampleCompany::TearDown();
    }

    static Str255 RegisterName() { return Str255(defaults().fileNames[kFileRegister]); }
    static std::string RegisterPath(const Str255& name) {
        return platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[2]) + "/" + name.utf8();
    }
    static std::vector<V9Register> Entries(const Str255& name) {
        std::vector<V9Register> entries;
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[2], name, fsRdPerm, &ref) != noErr) return entries;
        bool damaged = false;
        newutils::ReadEntries(ref, entries, damaged);
        FSClose(ref);
        return entries;
    }
    std::string Log() const {
        return readFile(fs::relative(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/Payroll Log", home()).string());
    }
    // Fills payee and amount (number and date as the dialog gives them, or the
    // number typed first) and clicks `button`; then the alerts are answered.
    static void Fill(ScriptedUser& user, const std::string& number, const std::string& amount) {
        if (!number.empty()) user.type(number);
        user.key("tab").key("tab").type("Internal Revenue Service").key("tab").type(amount);
    }
};

// "", "0" and "-5" are no amounts, "1,2.00" and "12.345" no money: the alert says so, nothing is recorded and
// the dialog stays until it is closed.
TEST_F(ReminderCheck, AmountsNotAboveZeroAreRefused) {
    const std::string before = readFile(fs::relative(RegisterPath(RegisterName()), home()).string());
    for (const char* amount : {"", "0", "-5", "1,2.00", "12.345"}) {
        SCOPED_TRACE(amount);
        const bool money = std::string(amount).find_first_of(",.") == std::string::npos;
        const std::size_t shown = platform::ShownAlerts().size();
        ScriptedUser& user = ScriptedUser::Get();
        user.waitDialog(kReminderCheckDialog);
        Fill(user, "", amount);
        user.clickItem(kRecordOnly).alertButton(1).expectDialog(kReminderCheckDialog).key("cmd-w");
        EXPECT_FALSE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(testsupport::AlertTextsSince(shown),
                  std::vector<std::string>{"The amount \"" + std::string(amount) + "\" is not an amount of money" +
                                           (money ? " from 0.01 to 21,474,836.47" : "") +
                                           ".  Please type an amount such as 1,250.00."});
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    }
    EXPECT_EQ(readFile(fs::relative(RegisterPath(RegisterName()), home()).string()), before);
}

// The check number as typed: the field takes digits, commas, minus signs and
// points, and what it then holds must be a whole number from 1 to 99,999,999;
// the date must be on the calendar. Anything else is named, nothing is
// recorded, and the dialog stays with the fields as typed.
TEST_F(ReminderCheck, TheNumberAndTheDateAreReadStrictly) {
    // A refused number is named with the range of check numbers.
    const std::string kNotWhole = "is not a whole number from 1 to 99,999,999.  Please try again.";
    const std::string& kNotAboveZero = kNotWhole;
    const std::string kNoDate =
        "Your \"Date on Check\" entry isn't a date that I recognize.  Please use the MM/DD/YY format.";
    const struct Case {
        const char* number;   // typed over the proposed number
        const char* date;     // nullptr: the date proposed
        const std::string* refusal;  // nullptr: recorded
        LongInt recorded;
    } cases[] = {
        {"", nullptr, &kNotAboveZero, 0},
        {"1,2,3", nullptr, &kNotWhole, 0},        {"12.345", nullptr, &kNotWhole, 0},
        {"-5", nullptr, &kNotAboveZero, 0},       {"--1", nullptr, &kNotWhole, 0},
        {"99999999999", nullptr, &kNotWhole, 0},  {"100000000", nullptr, &kNotWhole, 0},
        {"0", nullptr, &kNotAboveZero, 0},        {"2001", "02/30/26", &kNoDate, 0},
        {"2001", "13/01/26", &kNoDate, 0},        {"2001", "00/10/26", &kNoDate, 0},
        // The field takes no blanks and no letters: the proposed number stays
        // selected, or what is left is a number.
        {" ", nullptr, nullptr, 1001},           {"1e5", nullptr, nullptr, 15},            {"0x10", nullptr, nullptr, 10},
        {"12abc", nullptr, nullptr, 12},          {"1,042", nullptr, nullptr, 1042},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + (c.date ? c.date : ""));
        const std::string before = readFile(fs::relative(RegisterPath(RegisterName()), home()).string());
        const LongInt next = GLOBALVARIABLES_CHECKNUMBER;
        const std::size_t shown = platform::ShownAlerts().size();
        ScriptedUser& user = ScriptedUser::Get();
        user.waitDialog(kReminderCheckDialog);
        if (*c.number)
            user.type(c.number);
        else
            user.key("backspace");
        if (c.date)
            user.key("tab").type(c.date).key("tab");
        else
            user.key("tab").key("tab");
        user.type("Internal Revenue Service").key("tab").type("10.00").clickItem(kRecordOnly);
        if (c.refusal) user.alertButton(1).expectDialog(kReminderCheckDialog).key("cmd-w");
        EXPECT_EQ(REMINDERUTILS_WRITEREMINDERCHECK(0, false), c.refusal == nullptr);
        EXPECT_TRUE(user.finished());
        if (c.refusal) {
            const std::string expected = c.refusal == &kNotWhole
                                             ? "The check number \"" + std::string(c.number) + "\" " + kNotWhole
                                             : *c.refusal;
            EXPECT_EQ(testsupport::AlertTextsSince(shown), std::vector<std::string>{expected});
            EXPECT_EQ(readFile(fs::relative(RegisterPath(RegisterName()), home()).string()), before);
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, next);
        } else {
            EXPECT_EQ(testsupport::AlertTextsSince(shown), std::vector<std::string>{});
            ASSERT_FALSE(Entries(RegisterName()).empty());
            EXPECT_EQ(Entries(RegisterName()).back().number, c.recorded);
        }
    }
}

// A recorded check takes the register's balance down by its amount, moves the
// next check number on and is written to the "Payroll Log"; its number typed
// again is refused.
TEST_F(ReminderCheck, NumberAdvancesAndANumberTheRegisterHoldsIsRefused) {
    const std::vector<V9Register> before = Entries(RegisterName());
    ASSERT_FALSE(before.empty());
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kReminderCheckDialog);
    Fill(user, "", "1,234.56");
    user.key("tab").type("PO Box 1\rChicago IL").key("tab").type("Q4 deposit").clickItem(kRecordOnly);
    EXPECT_TRUE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
    const std::vector<V9Register> after = Entries(RegisterName());
    ASSERT_EQ(after.size(), before.size() + 1);
    const V9Register entry = after.back();
    EXPECT_EQ(entry.number, 1001);
    EXPECT_EQ(entry.amount, 123456);
    EXPECT_EQ(entry.flags, 1);
    EXPECT_EQ(entry.balance, before.back().balance - 123456);
    EXPECT_EQ(entry.date, LongWord(platform::MacSeconds(2026, 12, 12, 1, 1, 1)));
    EXPECT_EQ(Str255(entry.payee).utf8(), "Internal Revenue Service");
    EXPECT_EQ(Str255(entry.address).utf8(), "PO Box 1\rChicago IL");
    EXPECT_EQ(Str255(entry.memo).utf8(), "Q4 deposit");
    EXPECT_NE(Log().find("Recorded check register entry 1001 of 12/12/26 \"Internal Revenue Service\""),
              std::string::npos)
        << Log();

    // The same number again: refused, the register as it was.
    const std::size_t shown = platform::ShownAlerts().size();
    user.waitDialog(kReminderCheckDialog);
    Fill(user, "1001", "10.00");
    user.clickItem(kRecordOnly).alertButton(1).expectDialog(kReminderCheckDialog).key("cmd-w");
    EXPECT_FALSE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(testsupport::AlertTextsSince(shown),
              std::vector<std::string>{"Check number 1001 is already in the register \"" + RegisterName().utf8() +
                                       "\".  Please use another number."});
    EXPECT_EQ(Entries(RegisterName()).size(), after.size());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
}

// A register without entries: the check's balance is 0 minus its amount.
TEST_F(ReminderCheck, EmptyRegisterStartsFromZero) {
    ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[2], Str255("Petty Cash"), kRegisterCreator, kRegisterFileType), noErr);
    AppendMenuItemText(GLOBALVARIABLES_THEMENU[10], Str255("Petty Cash"));
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kReminderCheckDialog).popup(kRegisterPopup, "Petty Cash");
    Fill(user, "", "50");
    user.clickItem(kRecordOnly);
    EXPECT_TRUE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
    const std::vector<V9Register> entries = Entries(Str255("Petty Cash"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].balance, -5000);
    EXPECT_EQ(Str255(defaults().fileNames[kFileRegister]), RegisterName()) << "the company's register is kept";
}

// A recording that fails is told, the dialog stays and the register is as it
// was; the next check number does not move.
TEST_F(ReminderCheck, FailedRecordingIsToldAndTheDialogStays) {
    const std::string path = fs::relative(RegisterPath(RegisterName()), home()).string();
    const std::string before = readFile(path);
    const std::size_t shown = platform::ShownAlerts().size();
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kReminderCheckDialog);
    Fill(user, "", "75.00");
    user.then([] { platform::test::FailNthWrite(1); })
        .clickItem(kRecordOnly)
        .alertButton(1)
        .expectDialog(kReminderCheckDialog)
        .then([] { platform::test::FailNthWrite(0); })
        .key("cmd-w");
    EXPECT_FALSE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
    EXPECT_TRUE(user.finished());
    const std::vector<std::string> texts = testsupport::AlertTextsSince(shown);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("The check could not be recorded: ", 0), 0u) << texts[0];
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);

    // Every disk step of the recording failing in turn leaves the register whole.
    V9Register entry{};
    entry.number = 1001;
    entry.date = LongWord(platform::MacSeconds(2026, 12, 12, 1, 1, 1));
    entry.flags = 1;
    entry.amount = 7500;
    FSSpec reg{};
    FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[2], RegisterName(), &reg);
    for (long n = 1;; ++n) {
        ASSERT_LT(n, 50);
        platform::test::FailNthWrite(n);
        std::string whyNot;
        const bool recorded = REMINDERUTILS_POSTTOLEDGER(reg, entry, whyNot);
        platform::test::FailNthWrite(0);
        if (recorded) break;
        EXPECT_FALSE(whyNot.empty());
        EXPECT_EQ(readFile(path), before) << "step " << n;
    }
    EXPECT_EQ(Entries(RegisterName()).back().amount, 7500);
}

// Printing uses the form chosen in the dialog, not the one loaded before.
TEST_F(ReminderCheck, PrintUsesTheChosenForm) {
    MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[8];
    ASSERT_GE(CountMenuItems(forms), 2);
    const Str255 loaded(defaults().fileNames[kFileCheckForm]);
    Str255 other;
    for (SmallInt i = 1; i <= CountMenuItems(forms) && other.empty(); ++i) {
        Str255 text;
        GetMenuItemText(forms, i, text);
        if (!EqualString(text, loaded, false, false)) other = text;
    }
    ASSERT_FALSE(other.empty());
    // What each form prints for the same check, through the register's own printing.
    V9Register entry{};
    entry.number = 1001;
    entry.date = LongWord(platform::MacSeconds(2026, 12, 12, 1, 1, 1));
    entry.flags = 1;
    entry.amount = 12345;
    entry.payee = PStr<40>("Internal Revenue Service");
    auto printedText = [](const std::string& pdf) {
        const std::optional<std::string> text = pdfprobe::Text(pdf);
        return text ? *text : std::string();
    };

    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kReminderCheckDialog).popup(kFormPopup, other.utf8());
    Fill(user, "", "123.45");
    user.clickItem(kPrintAndRecord);
    EXPECT_TRUE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
    EXPECT_TRUE(user.finished());
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(Str255(defaults().fileNames[kFileCheckForm]), other) << "the chosen form becomes the company's";
    ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);

    const std::string chosen = printedText(pdf);
    if (chosen.empty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(chosen.find("123.45"), std::string::npos);
    EXPECT_NE(chosen.find("Internal Revenue Service"), std::string::npos);
    // The same check printed on each form directly: the dialog's PDF reads as the chosen one's.
    std::string onForm[2];
    const Str255 names[2] = {other, loaded};
    for (int k = 0; k < 2; ++k) {
        ReadTemplateFile(names[k], GLOBALVARIABLES_ALTVREFS[4]);
        EXPECT_TRUE(REMINDERUTILS_PRINTCHECK(entry));
        onForm[k] = printedText(platform::LastPrintedPDF());
    }
    EXPECT_NE(onForm[0], onForm[1]) << "the two forms print differently";
    EXPECT_EQ(chosen, onForm[0]);
    int exitCode = 0;
    pdfprobe::Run({"pdftoppm", "-r", "60", "-png", "-singlefile", pdf, testsupport::ScreensFolder("hr") + "/reminder-check"},
                  &exitCode);
}

// The amount computed from the pay histories: the chosen items' totals over
// the checks posted in the period, for every employee of "Master List".
class ReminderCheckAmount : public ReminderCheck {
protected:
    void SetUp() override {
        ReminderCheck::SetUp();
        if (HasFatalFailure()) return;
        for (const char* file : kEmployees) {
            open(file);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file;
        }
        DISKUTILS_NEWCLOSEFILE();
    }
    static constexpr const char* kEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
    // What the posted checks hold for an item (kind 2 or 3, index from 0).
    static int64_t Posted(SmallInt kind, SmallInt index) {
        int64_t total = 0;
        for (const char* file : kEmployees)
            for (const setprintunit::PostedCheck& check : history(file))
                for (const YTDRecord& row : check.rows)
                    if (row.kind == kind && row.item == index) total += int64_t(row.amount) + row.amount2 + row.amount3;
        return total;
    }
    // A click on row r of the amount dialog's list, with modifiers.
    static void ClickRow(SmallInt r, EventModifiers modifiers = 0) {
        ListHandle l = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(testsupport::FrontWindow()), 12);
        ASSERT_NE(l, nullptr);
        Rect box{};
        GetListViewBounds(l, &box);
        ScriptedUser::Get().clickAt(
            testsupport::GlobalPoint(Point{SmallInt(box.top + l->cellSize.v * r + l->cellSize.v / 2), SmallInt(box.left + 20)}),
            modifiers);
    }
    // Replaces the text of an edit item of the front dialog by typing.
    static void TypeInto(DialogItemIndex item, const std::string& text) {
        SelectDialogItemText(GetDialogFromWindow(testsupport::FrontWindow()), item, 0, 32767);
        ScriptedUser::Get().type(text);
    }
    // Opens the check dialog, then its amount dialog; plays the steps there,
    // computes and gives what the Amount field then holds.
    static std::string ComputeAmount(std::vector<testsupport::Step> steps) {
        std::string amount;
        steps.insert(steps.begin(), [] { ScriptedUser::Get().clickItem(12); });
        steps.push_back([] { ScriptedUser::Get().clickItem(1); });
        steps.push_back([&amount] {
            amount = AmountField();
            ScriptedUser::Get().key("cmd-w");
        });
        testsupport::RunWindowSession(kReminderCheckDialog, std::move(steps),
                                      [] { EXPECT_FALSE(REMINDERUTILS_WRITEREMINDERCHECK(0, false)); });
        EXPECT_TRUE(ScriptedUser::Get().finished());
        return amount;
    }
    static SmallInt ComputeHilite() {
        ControlHandle compute = nullptr;
        GetDialogItemAsControl(GetDialogFromWindow(testsupport::FrontWindow()), 1, &compute);
        return compute ? GetControlHilite(compute) : SmallInt(-1);
    }
    static std::string Money(int64_t cents) {
        Str255 text;
        UTILITIES_REALTOSTRING(double(cents) / 100.0, text, 2);
        return text.utf8();
    }
    static std::string AmountField() {
        TEHandle te = BASSTEXTSUPPORT_GETBASSTEFROMINDEX(4);
        return te && (**te).hText ? std::string(*(**te).hText, std::size_t((**te).teLength)) : std::string();
    }
};

TEST_F(ReminderCheckAmount, ChosenItemsOfTheMonthAreAddedUp) {
    // Row 1 is the first deduction; the first employer contribution follows the second heading.
    const int64_t deduction = Posted(2, 0);
    ASSERT_GT(deduction, 0);
    struct Case {
        SmallInt month;
        int64_t expected;
    };
    for (const Case& c : {Case{12, deduction}, Case{11, 0}}) {
        SCOPED_TRACE(c.month);
        bool computeOffOnHeading = false;
        const std::string amount = ComputeAmount({[] { ClickRow(0); },
                                                  [&] {
                                                      computeOffOnHeading = ComputeHilite() == 255;
                                                      ClickRow(1);
                                                  },
                                                  [&] { ScriptedUser::Get().popup(7, c.month); }});
        EXPECT_TRUE(computeOffOnHeading) << "a heading is no item";
        EXPECT_EQ(amount, Money(c.expected));
    }
    EXPECT_EQ(REMINDERUTILS_WHICHDL, 1);
    EXPECT_EQ(REMINDERUTILS_DLYEAR, 2026);
}

TEST_F(ReminderCheckAmount, TwoItemsOfTheQuarterAndAnUnknownDay) {
    // The first deduction and the first employer contribution over the fourth quarter.
    const int64_t both = Posted(2, 0) + Posted(3, 0);
    SmallInt employerRow = 0;
    const std::size_t shown = platform::ShownAlerts().size();
    const std::string amount = ComputeAmount(
        {[&] {
             employerRow = REMINDERUTILS_W2FEMPLINE;
             ClickRow(1);
         },
         [&] { ClickRow(employerRow, cmdKey); },
         [] { ScriptedUser::Get().screenshot(testsupport::ScreensFolder("hr") + "/reminder-check-amount.png"); },
         // A day that is no date is refused and the dialog stays.
         [] { ScriptedUser::Get().clickItem(6); },
         [] { TypeInto(9, "13/45/26"); },
         [] { ScriptedUser::Get().clickItem(1).alertButton(1); },
         [] { ScriptedUser::Get().clickItem(5); },
         [] { ScriptedUser::Get().popup(8, 4); },
         [] { TypeInto(11, "26"); }});
    EXPECT_EQ(testsupport::AlertTextsSince(shown),
              std::vector<std::string>{"I can't turn \"13/45/26\" into a valid date.   Please use the MM/DD/YY format."});
    EXPECT_EQ(amount, Money(both));
    EXPECT_EQ(REMINDERUTILS_WHICHDL, 2);
    EXPECT_EQ(REMINDERUTILS_DLQUARTER, 4);
}

// The year as typed: a whole number from 1904 to 2039 or its last two
// digits. Anything else is named and the dialog stays with the year selected.
TEST_F(ReminderCheckAmount, TheYearIsReadStrictly) {
    const char* const kRefused[] = {"", " ", "1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "0x10", "12abc", "1903", "2040"};
    for (const char* typed : kRefused) {
        SCOPED_TRACE(typed);
        const std::size_t shown = platform::ShownAlerts().size();
        REMINDERUTILS_DLYEAR = 7;
        ComputeAmount({[] { ClickRow(1); },
                       [] { ScriptedUser::Get().clickItem(5); },
                       [typed] {
                           SelectDialogItemText(GetDialogFromWindow(testsupport::FrontWindow()), 11, 0, 32767);
                           if (*typed)
                               ScriptedUser::Get().type(typed);
                           else
                               ScriptedUser::Get().key("delete");
                       },
                       [] { ScriptedUser::Get().clickItem(1).alertButton(1); },
                       [typed] { ScriptedUser::Get().expectItemText(11, typed); },
                       [] { ScriptedUser::Get().type("2026"); }});
        EXPECT_EQ(testsupport::AlertTextsSince(shown),
                  std::vector<std::string>{"The year must be a whole number from 1904 to 2039, or its last two digits."});
        EXPECT_EQ(REMINDERUTILS_DLYEAR, 2026);
    }
}

// The dialog as it opens, pictured.
TEST_F(ReminderCheck, DialogPictured) {
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kReminderCheckDialog);
    Fill(user, "", "123.45");
    user.key("tab").type("PO Box 1\rChicago IL 60601").key("tab").type("Fourth quarter 941");
    user.screenshot(testsupport::ScreensFolder("hr") + "/reminder-check-dialog.png").key("cmd-w");
    EXPECT_FALSE(REMINDERUTILS_WRITEREMINDERCHECK(0, false));
    EXPECT_TRUE(user.finished());
}

}  // namespace
