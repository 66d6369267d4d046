// The register entry editor played by the scripted user: editing an entry
// in place or moving it to its new date, its kind, number and cleared mark,
// new entries and runs of deposits and withdrawals, allocation rows, the
// tax-deposit period, refused input, and the "Payroll Log" line of each save.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/V9CheckEdit.h"
#include "ledgers/V9Registers.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Scrap.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "platform/Printing.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

using namespace ledgertest;

constexpr LongInt kCleared = LongInt(1) << kRegFlagCleared;
enum : int { kOpening, kCheck101, kBankDeposit, kCheck102, kEftps, kDirectDeposit, kSampleSize };
enum : DialogItemIndex { kSave = 1, kCancel = 2, kKindPopup = 6, kRow1Popup = 15, kRow3Popup = 17, kClearedBox = 18 };

class RegisterEntry : public LedgerFixtureOf<ScratchHome> {
public:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    LongInt items_ = 0;

    void SetUp() override {
        LedgerFixtureOf<ScratchHome>::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Items", &items_), noErr);
        GLOBALVARIABLES_ALTVREFS[18] = items_;
        TheDefaults().fileNames[kFileDeductionItems] = PStr<33>("Deduction Types");
        TheDefaults().fileNames[kFileEmployerItems] = PStr<33>("Employer Contributions");
        // Types: bit 0 federal (type 1), bit 1 Social Security (type 2), none (-1).
        writeItems(2, {{"Federal Income Tax", 0x1}, {"Social Security", 0x2}, {"Dental", 0}});
        writeItems(3, {{"FUTA", 0}, {"SS Employer", 0x2}});
        writeRegister(Sample());
        V9REGISTERS_INITCRITERIA();
        V9REGISTERS_CREATESCRATCHREGISTER();
    }
    void TearDown() override {
        user.clear();
        LedgerFixtureOf<ScratchHome>::TearDown();
    }

    static std::vector<V9Register> Sample() {
        std::vector<V9Register> e = {
            Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags | kCleared, 100000, "Opening Balance"),
            Entry(101, Day(2026, 1, 9), kPaperPaycheckFlags | kCleared, 20000, "Ann Able"),
            Entry(kRegisterNoNumber, Day(2026, 1, 23), 0x002, 25000, "Bank deposit"),
            Entry(102, Day(2026, 2, 6), 0x001, 4000, "City Water"),
            Entry(kRegisterEFTPSNumber, Day(2026, 2, 10), 0x110, 12000, "Federal deposit"),
            Entry(kRegisterNoNumber, Day(2026, 2, 12), kDirectDepositPaycheckFlags, 30000, "Bob Baker"),
        };
        e[kCheck102].memo = PStr<40>("February bill");
        EXPECT_TRUE(newutils::Rebalance(e, 0));
        return e;
    }

    void writeItems(SmallInt kind, const std::vector<std::pair<std::string, LongInt>>& items) {
        const Str255 name = ItemFileNameOfKind(kind);
        ASSERT_EQ(HCreate(0, items_, name, kItemFileCreator, kDeductionItemsFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, items_, name, fsRdWrPerm, &ref), noErr);
        for (const auto& [title, typeWord] : items) {
            IncWithRec item{};
            item.title = PStr<32>(title);
            item.typeWord = typeWord;
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    std::string payrollLog() {
        std::ifstream in(platform::PathOfDirID(employees_) + "/Payroll Log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    // Types into the fields from the first: nullopt leaves a field as it is,
    // "" empties it; Tab moves on (and selects the next field's text).
    void fields(const std::vector<std::optional<std::string>>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) user.key("tab");
            if (!texts[i]) continue;
            if (texts[i]->empty())
                user.key("backspace");
            else
                user.type(*texts[i]);
        }
    }
    bool run(SmallInt n, bool deposit = false, bool withdrawal = false) {
        const bool saved = V9CHECKEDIT_EDITENTRY(n, deposit, withdrawal);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        return saved;
    }
    static DialogPtr front() { return GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()); }
    static ControlHandle control(DialogItemIndex item) {
        ControlHandle c = nullptr;
        GetDialogItemAsControl(front(), item, &c);
        return c;
    }
    // The number of the allocation scroll bar among the dialog's controls (made last).
    static int scrollBarNumber() { return int(platform::ControlsOf(platform::ScriptedUser::Get().frontWindow()).size()); }
    static bool drew(const std::string& text) {
        for (const platform::DrawOp& op : platform::DrawOps(GetDialogPort(front())))
            if (op.op == "Text" && op.text == text) return true;
        return false;
    }
};

// ---- Editing ---------------------------------------------------------------------------------

// Each edit lands where it should: a change on the same day rewrites the
// entry in its place, a new day moves it to its date's place; the kind maps
// to its flag bits, an empty number is no number (a mark the entry had
// stays); every balance follows and every other entry stays byte for byte.
TEST_F(RegisterEntry, EditsRewriteInPlaceOrMoveAndTheBalancesFollow) {
    struct Case {
        const char* what;
        int row;
        std::function<void(RegisterEntry&)> steps;
        int newIndex;  // where the entry is afterwards
        std::function<void(const V9Register&)> check;
        const char* logLine;
    };
    const Case cases[] = {
        {"memo only", kCheck102,
         [](RegisterEntry& t) { t.fields({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Paid"}); },
         kCheck102, [](const V9Register& e) {
             EXPECT_EQ(Str255(e.memo), Str255("Paid"));
             EXPECT_EQ(Packed(e.number), 102);
             EXPECT_EQ(Packed(e.date), Day(2026, 2, 6));
             EXPECT_EQ(Packed(e.amount), 4000);
         },
         "Modified entry #102 in check register"},
        {"moved to another day", kCheck101, [](RegisterEntry& t) { t.fields({"02/11/26"}); }, kEftps,
         [](const V9Register& e) {
             EXPECT_EQ(Packed(e.number), 101);
             EXPECT_TRUE(UTILITIES_SAMEDAY(e.date, Day(2026, 2, 11)));
         },
         "Modified entry #101 in check register"},
        {"amount and payee", kBankDeposit,
         [](RegisterEntry& t) { t.fields({std::nullopt, std::nullopt, "Refund", "300.50"}); }, kBankDeposit,
         [](const V9Register& e) {
             EXPECT_EQ(Str255(e.payee), Str255("Refund"));
             EXPECT_EQ(Packed(e.amount), 30050);
             EXPECT_EQ(Packed(e.flags), 0x002);
         },
         "Modified entry #(unnumbered) in check register"},
        {"withdrawal saved as deposit", kEftps, [](RegisterEntry& t) { t.user.popup(kKindPopup, 3); }, kEftps,
         [](const V9Register& e) {
             EXPECT_EQ(Packed(e.flags), 0x102) << "bit 4 goes, bit 1 comes, the EFTPS bit stays";
             EXPECT_EQ(Packed(e.number), kRegisterEFTPSNumber) << "its mark stays";
         },
         "Modified entry #(unnumbered) in check register"},
        {"direct deposit saved as withdrawal", kDirectDeposit, [](RegisterEntry& t) { t.user.popup(kKindPopup, 2); },
         kDirectDeposit, [](const V9Register& e) { EXPECT_EQ(Packed(e.flags), 0x010); },
         "Modified entry #(unnumbered) in check register"},
        {"number emptied", kCheck102, [](RegisterEntry& t) { t.fields({std::nullopt, ""}); }, kCheck102,
         [](const V9Register& e) { EXPECT_EQ(Packed(e.number), kRegisterNoNumber) << "not 0, the opening balance's mark"; },
         "Modified entry #102 in check register"},
        {"opening balance's memo", kOpening,
         [](RegisterEntry& t) { t.fields({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Bank"}); },
         kOpening, [](const V9Register& e) {
             EXPECT_EQ(Packed(e.number), kRegisterOpeningNumber);
             EXPECT_EQ(Packed(e.flags), kOpeningBalanceFlags | kCleared);
         },
         "Modified entry #(unnumbered) in check register"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRegister(Sample());
        V9REGISTERS_CREATESCRATCHREGISTER();
        const std::string logBefore = payrollLog();
        c.steps(*this);
        user.clickItem(kSave).alertButton(1);
        EXPECT_TRUE(run(SmallInt(c.row)));
        const std::vector<V9Register> after = readRegister();
        ASSERT_EQ(after.size(), std::size_t(kSampleSize));
        EXPECT_TRUE(CheckBalancesHold(after));
        c.check(after[std::size_t(c.newIndex)]);
        // The others are as they were, balance apart.
        std::vector<V9Register> others = Sample();
        others.erase(others.begin() + c.row);
        std::vector<V9Register> rest = after;
        rest.erase(rest.begin() + c.newIndex);
        for (std::size_t i = 0; i < rest.size(); ++i) {
            V9Register a = rest[i], b = others[i];
            a.balance = b.balance = 0;
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "entry " << i;
        }
        EXPECT_EQ(payrollLog().substr(logBefore.size()).find(c.logLine) != std::string::npos, true) << payrollLog();
    }
}

// A date that cannot be read is refused with a message naming it, the entry
// stays as it was and the dialog stays open with what was typed; a good
// date then saves.
TEST_F(RegisterEntry, AnUnreadableDateIsRefusedAndTheDialogStays) {
    for (const char* typed : {"13/45/26", "2/30", ""}) {
        SCOPED_TRACE(typed);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        fields({typed, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Changed"});
        user.clickItem(kSave).alertButton(1);
        user.then([] { EXPECT_EQ(platform::ScriptedUser::Get().frontDialogID(), kRegisterEntryDialog); });
        user.clickItem(kCancel);
        EXPECT_FALSE(run(kCheck102));
        ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
        const platform::ShownAlert& alert = platform::ShownAlerts().back();
        ASSERT_FALSE(alert.texts.empty());
        EXPECT_NE(alert.texts[0].find(std::string("(") + typed + ")"), std::string::npos) << alert.texts[0];
        EXPECT_EQ(rawBytes("Check Register").size(), Sample().size() * sizeof(V9Register));
        const std::vector<V9Register> after = readRegister();
        EXPECT_EQ(Str255(after[kCheck102].memo), Str255("February bill"));
        EXPECT_EQ(payrollLog(), "");
    }
    // The refusal puts the focus back on the date, its text selected.
    fields({"13/45/26", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Changed"});
    user.clickItem(kSave).alertButton(1);
    user.type("02/20/26");
    user.clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(kCheck102));
    const std::vector<V9Register> after = readRegister();
    EXPECT_EQ(after.back().number, 102);
    EXPECT_EQ(Str255(after.back().memo), Str255("Changed"));
    EXPECT_TRUE(CheckBalancesHold(after));
}

// A check number typed is a whole number from 1 to 99999999, read as every
// whole number is: commas only between groups of three, no blanks inside, no
// sign (-111 marks a direct deposit wherever it is stored); refused, the
// dialog stays with the caret in the number and nothing is written.
TEST_F(RegisterEntry, ACheckNumberThatIsNoWholeNumberIsRefused) {
    const struct {
        const char* typed;
        LongInt stored;  // 0: refused
    } cases[] = {{"1,2,3", 0}, {"1,23", 0},    {"-111", 0},     {"0", 0},
                 {"-5", 0},    {"100000000", 0}, {" 310 ", 310}, {"1,234", 1234},
                 {"99999999", 99999999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        const std::vector<V9Register> before = readRegister();
        fields({"03/05/26", c.typed, "Treasury", "500.00"});
        if (c.stored == 0) {
            user.clickItem(kSave).alertButton(1);
            user.then([] { EXPECT_EQ(platform::ScriptedUser::Get().frontDialogID(), kRegisterEntryDialog); });
            user.type("311").clickItem(kSave).alertButton(1);
        } else {
            user.clickItem(kSave).alertButton(1);
        }
        EXPECT_TRUE(run(-1));
        const std::vector<V9Register> after = readRegister();
        ASSERT_EQ(after.size(), before.size() + 1);
        LongInt number = 0;
        for (const V9Register& e : after)
            if (Str255(e.payee) == Str255("Treasury")) number = e.number;
        EXPECT_EQ(number, c.stored == 0 ? 311 : c.stored);
        // The refusal, then the entry written, told.
        if (c.stored == 0) {
            ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 2);
            EXPECT_EQ(platform::ShownAlerts()[alertsBefore].texts.at(0),
                      "Please type the check number as a whole number from 1 to 99,999,999, or leave it empty for "
                      "an entry without one.");
        } else {
            EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
        }
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).rfind(
                      "The check register \"Check Register\" was written: the entry " +
                          std::to_string(c.stored == 0 ? 311 : c.stored) + " of 03/05/26 \"Treasury\" payment 500.00 entered.",
                      0),
                  0u)
            << platform::ShownAlerts().back().texts.at(0);
        writeRegister(Sample());
        V9REGISTERS_CREATESCRATCHREGISTER();
    }
}

// Unticking the cleared box of a cleared entry clears the mark; the box is
// not offered for an entry that is not cleared, nor for a new one.
TEST_F(RegisterEntry, TheClearedBoxIsOfferedOnlyForClearedEntries) {
    user.then([] { EXPECT_FALSE(platform::IsDialogItemHidden(front(), kClearedBox)); });
    user.clickItem(kClearedBox).clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(kCheck101));
    EXPECT_EQ(readRegister()[kCheck101].flags, kPaperPaycheckFlags);
    for (SmallInt n : {SmallInt(kCheck102), SmallInt(-1)}) {
        user.then([] { EXPECT_TRUE(platform::IsDialogItemHidden(front(), kClearedBox)); });
        user.clickItem(kCancel);
        EXPECT_FALSE(run(n));
    }
}

// ---- New entries ------------------------------------------------------------------------------

// A new entry is dated today unless typed otherwise, goes to its date's
// place, and with its number left empty carries the "no number" mark.
TEST_F(RegisterEntry, ANewEntryGoesToItsDateWithTheNoNumberMark) {
    user.then([] { EXPECT_EQ(platform::ScriptedUser::Get().frontTitle(), "Add an Entry"); });
    fields({"01/15/26", "", "Service fee", "12.00", std::nullopt, "Bank charge"});
    user.popup(kKindPopup, 2).clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(-1));
    const std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), std::size_t(kSampleSize + 1));
    const V9Register& e = after[2];
    EXPECT_EQ(Packed(e.number), kRegisterNoNumber);
    EXPECT_EQ(Packed(e.flags), LongInt(1) << kRegFlagWithdrawal);
    EXPECT_EQ(Packed(e.amount), 1200);
    EXPECT_EQ(Str255(e.payee), Str255("Service fee"));
    EXPECT_EQ(e.reserved280, 0);
    EXPECT_TRUE(CheckBalancesHold(after));
    EXPECT_NE(payrollLog().find("Created new entry in check register"), std::string::npos);

    // Today's date (the fixed clock's) when the date is left as offered.
    fields({std::nullopt, "250", "Printer", "80.00"});
    user.clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(-1));
    const std::vector<V9Register> later = readRegister();
    EXPECT_EQ(later.back().number, 250);
    EXPECT_TRUE(UTILITIES_SAMEDAY(later.back().date, Day(2026, 3, 16)));
    EXPECT_EQ(later.back().flags, kPaperPaycheckFlags);
}

// The Liabilities tab's deposit run: three saves, three deposits, three log
// lines; the cancel button then reads "Done" and the call answers false.
// Withdrawal mode makes withdrawals; neither offers the other kinds.
TEST_F(RegisterEntry, DepositAndWithdrawalRunsMakeOneEntryPerSave) {
    struct Case {
        bool deposit;
        const char* title;
        LongInt flags;
    };
    for (const Case& c : {Case{true, "Make a Deposit", 0x002}, Case{false, "Make a Withdrawal", 0x010}}) {
        SCOPED_TRACE(c.title);
        writeRegister(Sample());
        const std::string logBefore = payrollLog();
        user.then([&c] {
            EXPECT_EQ(platform::ScriptedUser::Get().frontTitle(), c.title);
            MenuRef kinds = GetControlPopupMenuHandle(control(kKindPopup));
            ASSERT_NE(kinds, nullptr);
            int enabled = 0;
            for (SmallInt i = 1; i <= 4; ++i) enabled += IsMenuItemEnabled(kinds, i) ? 1 : 0;
            EXPECT_EQ(enabled, 1);
        });
        for (const char* amount : {"100.00", "200.00", "300.00"}) {
            fields({"03/02/26", std::nullopt, "Transfer", amount});
            user.clickItem(kSave).alertButton(1);
        }
        user.expectItemText(kCancel, "Done").clickItem(kCancel);
        EXPECT_FALSE(run(-1, c.deposit, !c.deposit));
        const std::vector<V9Register> after = readRegister();
        ASSERT_EQ(after.size(), std::size_t(kSampleSize + 3));
        for (int i = 0; i < 3; ++i) {
            const V9Register& e = after[std::size_t(kSampleSize + i)];
            EXPECT_EQ(Packed(e.amount), 10000 * (i + 1));
            EXPECT_EQ(Packed(e.flags), c.flags);
            EXPECT_EQ(Packed(e.number), kRegisterNoNumber);
        }
        EXPECT_TRUE(CheckBalancesHold(after));
        EXPECT_EQ(count(payrollLog().substr(logBefore.size()), "Created new entry in check register"), 3);
    }
}

// ---- Allocation rows and the tax-deposit period -------------------------------------------------

// Rows are chosen in their pop-ups (deductions by number, employer
// contributions negative), the tenth row is reached with the scroll bar, the
// type column names the item's type, and the period is stored when ticked.
// The amount and the allocation rows are read strictly: a text that is not
// money is named, its field gets the focus with its text selected, and the
// entry is written only with what is typed then.
TEST_F(RegisterEntry, AnAmountThatIsNotMoneyIsRefusedAndTheFieldKept) {
    struct Case {
        const char* amount;
        const char* row;
        const char* refused;
        const char* retyped;
    } cases[] = {
        {"5,00.00", "300.00", "5,00.00", "500.00"},
        {"500.00", "3.00.00", "3.00.00", "300.00"},
        {"500.00", "12.345", "12.345", "300.00"},
        // A register's amount is positive by its record's definition.
        {"-5.00", "300.00", "-5.00", "500.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        const std::size_t entriesBefore = readRegister().size();
        fields({"03/05/26", "310", "Treasury", c.amount, std::nullopt, "941 deposit", c.row});
        user.clickItem(kSave).alertButton(1).type(c.retyped).clickItem(kSave).alertButton(1);
        EXPECT_TRUE(run(-1));
        ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 2) << "the refusal, then the entry told";
        EXPECT_EQ(platform::ShownAlerts()[alertsBefore].texts.at(0),
                  std::string("The amount \"") + c.refused + "\" is not an amount of money" +
                      (c.refused == c.amount ? " from 0.00 to 21,474,836.47" : "") +
                      ".  Please type an amount such as 1,250.00.");
        const std::vector<V9Register> after = readRegister();
        ASSERT_EQ(after.size(), entriesBefore + 1);
        EXPECT_EQ(Packed(after.back().amount), 50000);
        EXPECT_EQ(Packed(after.back().itemAmounts[0]), 30000);
    }
}

// The edit keys and the main Edit menu act on the field with the caret:
// Command-A selects its text so that typing replaces it, Command-C copies and
// Paste (by key or menu) puts the clipboard in through the field's check, so
// letters pasted into the amount are refused as typed ones are.
TEST_F(RegisterEntry, TheEditKeysAndTheEditMenuActOnTheFieldWithTheCaret) {
    MenuRef edit = NewMenu(kMainEditMenuID, Str255("Edit"));
    AppendMenu(edit, Str255("Undo;(-;Cut;Copy;Paste;Clear"));
    InsertMenu(edit, 0);
    for (SmallInt item = kEditCutItem; item <= kEditClearItem; ++item) DisableMenuItem(edit, item);
    ZeroScrap();
    fields({"03/05/26", "310", "Treasury Dept"});
    user.key("cmd-a").key("cmd-x").key("cmd-v").key("cmd-a").key("cmd-c");  // the payee is copied
    user.key("tab").type("12.5").key("cmd-a").key("cmd-v");                  // no letter goes into the amount
    user.type("25").key("tab").key("tab");
    user.menu(kMainEditMenuID, kEditPasteItem).type(" 941");                  // the memo
    user.key("cmd-a").key("clear").type("Q1 941");
    user.clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(-1));
    const std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), std::size_t(kSampleSize + 1));
    const V9Register& e = after.back();
    EXPECT_EQ(Packed(e.amount), 2500);
    EXPECT_EQ(Str255(e.payee), Str255("Treasury Dept"));
    EXPECT_EQ(Str255(e.memo), Str255("Q1 941"));
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Treasury Dept");
    for (SmallInt item = kEditCutItem; item <= kEditClearItem; ++item)
        EXPECT_FALSE(IsMenuItemEnabled(edit, item)) << "the Edit items are put back as they were";

    // Pasted into the memo by the menu, before the memo was typed over.
    fields({"03/06/26", "311", "Printer"});
    user.key("cmd-a").key("cmd-c").key("tab").type("80.00").key("tab").key("tab");
    user.menu(kMainEditMenuID, kEditPasteItem).type(" ink").clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(-1));
    EXPECT_EQ(Str255(readRegister().back().memo), Str255("Printer ink"));
}

TEST_F(RegisterEntry, AllocationRowsAndThePeriodAreStored) {
    const std::string png = testsupport::ScreensFolder("ledgers") + "/register-entry.png";
    fields({"03/05/26", "310", "Treasury", "500.00", std::nullopt, "941 deposit", "300.00", "150.00"});
    // Menu 165: 1 none, 3 Adv. EIC, 6-8 the three deductions, 9 "(-", 10 the heading, 11-12 employers.
    user.popup(kRow1Popup, 6).popup(kRow1Popup + 1, 11);
    user.then([this, png] {
        EXPECT_EQ(V9CHECKEDIT_LASTDEDUCTION, 9);
        EXPECT_TRUE(drew("Federal"));
        EXPECT_TRUE(drew("Emplr."));
        // The tenth row: page down from 0 goes to 4, then to 7 (not 8).
        const int bar = scrollBarNumber();
        user.clickControl(bar, kControlPageDownPart).clickControl(bar, kControlPageDownPart);
        user.then([] {
            ControlHandle scroll = platform::ControlsOf(platform::ScriptedUser::Get().frontWindow()).back();
            EXPECT_EQ(GetControlValue(scroll), 7);
        });
        user.popup(kRow3Popup, 3);
        // The focus is still on the second row's amount field, now row 9's.
        user.key("tab").type("50.00");
        // The deposit period: March 2026 of the second kind.
        user.clickItem(22).popup(23, 3).popup(25, 8);
        user.key("tab").type("2026");
        user.screenshot(png);
        user.clickItem(kSave).alertButton(1);
    });
    EXPECT_TRUE(run(-1));
    const V9Register e = readRegister().back();
    EXPECT_EQ(Packed(e.number), 310);
    EXPECT_EQ(Packed(e.items[0]), 1);
    EXPECT_EQ(Packed(e.itemAmounts[0]), 30000);
    EXPECT_EQ(Packed(e.items[1]), -1);
    EXPECT_EQ(Packed(e.itemAmounts[1]), 15000);
    EXPECT_EQ(Packed(e.items[9]), kRegEntryAdvEICCode);
    EXPECT_EQ(Packed(e.itemAmounts[9]), 5000);
    for (int i = 2; i < 9; ++i) EXPECT_EQ(Packed(e.items[i]), 0) << i;
    EXPECT_EQ(Packed(e.depositKind), 3);
    EXPECT_EQ(Packed(e.period), 8);
    EXPECT_EQ(Packed(e.periodYear), 2026);
    EXPECT_TRUE(std::ifstream(png).good());
}

// An entry's rows and period are shown when it is edited and come back as
// they were when it is saved unchanged, a "Pen." row included (no menu item
// stands for it); a row set to "No Item" is emptied, an unticked period cleared.
TEST_F(RegisterEntry, AnEntrysRowsComeBackUnchanged) {
    std::vector<V9Register> e = Sample();
    e[kCheck102].items[0] = 2;
    e[kCheck102].itemAmounts[0] = 1500;
    e[kCheck102].items[1] = -2;
    e[kCheck102].itemAmounts[1] = 1500;
    e[kCheck102].items[2] = kRegEntryPenCode;
    e[kCheck102].itemAmounts[2] = 1000;
    e[kCheck102].depositKind = 3;
    e[kCheck102].period = 2;
    e[kCheck102].periodYear = 2026;
    e[kCheck102].periodStart = Day(2026, 1, 1);
    writeRegister(e);
    V9REGISTERS_CREATESCRATCHREGISTER();
    user.then([] {
        EXPECT_EQ(GetControlValue(control(kRow1Popup)), 7)
            << "deduction 2 is menu item 7";
        EXPECT_TRUE(drew("Social Security"));
        EXPECT_TRUE(drew("Pen."));
        EXPECT_EQ(GetControlValue(control(kRow3Popup)), 14) << "a dimmed item after the employers names the row";
    });
    user.screenshot(testsupport::ScreensFolder("ledgers") + "/register-entry-edit.png");
    user.clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(kCheck102));
    V9Register saved = readRegister()[kCheck102];
    EXPECT_EQ(std::memcmp(&saved, &e[kCheck102], sizeof saved), 0);

    V9REGISTERS_CREATESCRATCHREGISTER();
    user.popup(kRow1Popup, 1).clickItem(22).clickItem(kSave).alertButton(1);
    EXPECT_TRUE(run(kCheck102));
    saved = readRegister()[kCheck102];
    EXPECT_EQ(Packed(saved.items[0]), 0);
    EXPECT_EQ(Packed(saved.items[1]), -2);
    EXPECT_EQ(Packed(saved.depositKind), 0);
    EXPECT_EQ(Packed(saved.period), 0);
    EXPECT_EQ(Packed(saved.periodYear), 0);
    EXPECT_EQ(Packed(saved.periodStart), Day(2026, 1, 1)) << "the period's days stay";
}

// ---- From the check register window -------------------------------------------------------------

// The register window's Edit button edits the selected row and its New Entry
// button adds one; the window's rows follow the saved entry.
TEST_F(RegisterEntry, TheRegisterWindowOpensTheEditor) {
    LongInt prefs = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Preferences", &prefs), noErr);
    GLOBALVARIABLES_PDVREFNUM = prefs;
    HCreateResFile(0, prefs, Str255("Pay Defaults"));
    const auto globalOf = [](Point local) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(v9registers::RegisterWindow());
        LocalToGlobal(&local);
        SetPort(saved);
        return local;
    };
    user.waitDialog(v9registers::kRegisterDialog).then([this, globalOf] {
        const Rect row = v9registers::RowRect(SmallInt(kCheck102 + 1));
        user.clickAt(globalOf(Point{SmallInt((row.top + row.bottom) / 2), SmallInt(row.left + 60)}));
        const Rect edit = MYICONUTILS_GETICONLOCATION(SmallInt(v9registers::kIconCommandBase + v9registers::kEditEntryItem));
        user.clickAt(globalOf(Point{SmallInt((edit.top + edit.bottom) / 2), SmallInt((edit.left + edit.right) / 2)}));
        user.waitDialog(kRegisterEntryDialog);
        user.then([this] {
            EXPECT_EQ(user.frontTitle(), "Edit Entry");
            fields({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Paid by check"});
            user.clickItem(kSave).alertButton(1);
            user.waitDialog(v9registers::kRegisterDialog).then([this] {
                bool shown = false;
                for (RegViewRec** r = RECONCILER_FIRSTREGVIEW; r; r = (**r).next)
                    shown = shown || Str255((**r).memo) == Str255("Paid by check");
                EXPECT_TRUE(shown) << "the window shows the saved entry";
                user.clickItem(v9registers::kNewEntryItem).waitDialog(kRegisterEntryDialog);
                user.then([this] {
                    EXPECT_EQ(user.frontTitle(), "Add an Entry");
                    user.clickItem(kCancel).waitDialog(v9registers::kRegisterDialog).clickItem(v9registers::kDoneItem);
                });
            });
        });
    });
    ViewRegister();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const std::vector<V9Register> after = readRegister();
    ASSERT_EQ(after.size(), std::size_t(kSampleSize));
    EXPECT_EQ(Str255(after[kCheck102].memo), Str255("Paid by check"));
}

// ---- Reprinting ---------------------------------------------------------------------------------------

// Reprint prints the entry as the register holds it on the form chosen and
// changes nothing; a cancelled print dialog prints nothing and says nothing.
class RegisterEntryReprint : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        std::vector<V9Register> e = {Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 500000, "Opening Balance"),
                                     Entry(4711, Day(2026, 12, 4), kPaperPaycheckFlags, 12345, "Acme Supply")};
        ASSERT_TRUE(newutils::Rebalance(e, 0));
        const Str255 name(TheDefaults().fileNames[kFileRegister]);
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[2];
        FInfo info{};
        if (HGetFInfo(0, folder, name, &info) != noErr) {
            ASSERT_EQ(HCreate(0, folder, name, kRegisterCreator, kRegisterFileType), noErr);
        }
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, name, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        for (const V9Register& r : e) {
            LongInt count = sizeof r;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, "V9Register"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
        V9REGISTERS_INITCRITERIA();
        V9REGISTERS_CREATESCRATCHREGISTER();
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([this](platform::PrintDialogKind) { return acceptPrint; });
    }
    std::string registerBytes() {
        std::ifstream in(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[2]) + "/" +
                             Str255(TheDefaults().fileNames[kFileRegister]).utf8(),
                         std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(RegisterEntryReprint, PrintsTheEntryAndChangesNothing) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "printed" : "print dialog cancelled");
        acceptPrint = accept;
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([this](platform::PrintDialogKind) { return acceptPrint; });
        const std::string before = registerBytes();
        const std::size_t alerts = platform::ShownAlerts().size();
        user.clickItem(kRegEntryReprint).waitDialog(kCheckFormDialog).clickItem(kCheckFormOK);
        user.waitDialog(kRegisterEntryDialog).clickItem(kCancel);
        EXPECT_FALSE(V9CHECKEDIT_EDITENTRY(1, false, false));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        const std::string pdf = platform::LastPrintedPDF();
        if (accept) {
            ASSERT_FALSE(pdf.empty());
            const auto text = pdfprobe::Text(pdf);
            ASSERT_TRUE(text.has_value());
            EXPECT_NE(text->find("Acme Supply"), std::string::npos) << *text;
        } else {
            EXPECT_TRUE(pdf.empty());
        }
        EXPECT_EQ(platform::ShownAlerts().size(), alerts);
        EXPECT_EQ(registerBytes(), before);
    }
}

}  // namespace
