// The Company tab: the identity fields saved and filled back, the state IDs
// (a cleared state stays gone), departments and groups (added, renamed,
// kept whole when the company file cannot be rewritten), the bank and MICR
// dialog with its number checks, the check-form, register and employee-list
// pop-ups, and the enrolment-form command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "company/CompanyWizard.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "hr/RemindersCalendar.h"
#include "payrun/LedgerUtils.h"
#include "payrun/MicrLine.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/MainWindow.h"
#include "tests/support/WindowSession.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;
constexpr const char* kCompany = "Test Co";

// A department or group as plain values: kind 0 is a department and kind 1 a group. The generated
// comparison lets whole lists be compared with EXPECT_EQ.
struct Entry {
    std::string title;
    SmallInt kind;
    SmallInt number;
    bool operator==(const Entry&) const = default;
};

// Opens the Company tab on a small company file in a scratch home. The tests work on the global
// state that the tab itself uses: TheTabData for the fields, the list and the menus, and the
// current-company handle for the identity. The company file carries the departments and groups in
// its data fork and the other settings in its resource fork.
class CompanyScreen : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt defaults = 0;
    DialogPtr window = nullptr;

    // The order matters: the company file, the defaults and the menus have to be there before the
    // tab is opened, because opening it fills the list and the pop-ups from them.
    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 20, 9, 0, 0));
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Defaults", &defaults), noErr);
        GLOBALVARIABLES_ALTVREFS[0] = defaults;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompany);
        GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
        // The numbers have gaps and the highest one, 7, belongs to a group. A new department must
        // get 8, which shows that both kinds share one numbering.
        writeCompanyFile({{"Payroll", 0, 2}, {"Sales", 0, 5}, {"Night Shift", 1, 7}});
        // Adds the resource fork to the file written just before. The state IDs, the bank data and
        // the direct-deposit form are kept there.
        HCreateResFile(0, defaults, Str255(kCompany));
        MAINMENUS_NEWMSETUP();

        window = mainwindowtest::OpenMainWindow();
        ASSERT_NE(window, nullptr);
        GLOBALVARIABLES_G_CURRENTMODE = kCompanyTabMode;
        Handle items = GetResource(FourCC("DITL"), 611);
        ASSERT_NE(items, nullptr);
        // The tab's items are laid over the window with overlayDITL, which keeps their
        // coordinates, and are numbered after the items the window already has.
        AppendDITL(window, items, overlayDITL);
        ReleaseResource(items);
        MAINLOOPS_OPENCOMPANYTAB(kCompanyTabMode);
    }
    void TearDown() override {
        // Passing true saves the state list while releasing it, so this has to come before the
        // company's handles are disposed of.
        KillStateList(true);
        mainwindowtest::FreeTabData();
        // Each handle is set to null once it is released, because a later test in the same process
        // would otherwise find a stale one in the global.
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_G_VERSION10COMPINFO})
            if (*h) DisposeHandle(*h), *h = nullptr;
        ScratchHome::TearDown();
    }

    // Writes the company record followed by the departments and groups, one after the other. No
    // number of entries is stored: the end of the file ends the list.
    void writeCompanyFile(const std::vector<Entry>& entries) {
        ASSERT_EQ(HCreate(0, defaults, Str255(kCompany), kCompanyCreator, kCompanyFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, defaults, Str255(kCompany), fsRdWrPerm, &ref), noErr);
        CompanyRec company{};
        company.name = PStr<50>(kCompany);
        LongInt count = sizeof company;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, "CompanyRec"), noErr);
        for (const Entry& e : entries) {
            DivisionRecord entry{};
            entry.title = PStr<50>(e.title);
            entry.kind = e.kind;
            entry.number = e.number;
            // The count is set again before every write because the call gets its address and may
            // change it.
            count = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, "DivisionRecord"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // Gives the entries in the order they have in the file, which need not be the order of the
    // list on the tab. A file that cannot be opened gives an empty result.
    std::vector<Entry> fileEntries() {
        std::vector<Entry> out;
        SmallInt ref = 0;
        if (HOpenDF(0, defaults, Str255(kCompany), fsRdPerm, &ref) != noErr) return out;
        CompanyRec company{};
        LongInt count = sizeof company;
        PAYROLLVARIABLES_ADJREAD(ref, &count, &company, "CompanyRec");
        for (;;) {
            DivisionRecord e{};
            count = sizeof e;
            // The loop ends at the first read that fails or comes up short, which is how the end
            // of the file shows itself.
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, "DivisionRecord") != noErr || count != LongInt(sizeof e)) break;
            out.push_back({Str255(e.title).utf8(), e.kind, e.number});
        }
        FSClose(ref);
        return out;
    }
    // Gives each row as "title#number", such as "Sales#5", taking the title from column 0 and the
    // number from column 1.
    static std::vector<std::string> rows() {
        std::vector<std::string> out;
        ListHandle list = TheTabData().list;
        for (SmallInt row = 0; row < LRowCount(list); ++row) {
            char a[256], b[256];
            // The lengths go in as the room available and come back as the length of the cell's
            // text. The cells have no terminator, so the strings are built from these lengths.
            SmallInt la = 255, lb = 255;
            LGetCell(a, &la, Cell{row, 0}, list);
            LGetCell(b, &lb, Cell{row, 1}, list);
            out.push_back(Str255::fromBytes(std::string_view(a, std::size_t(la))).utf8() + "#" +
                          std::string(b, std::size_t(lb)));
        }
        return out;
    }
    static void setField(SmallInt n, const std::string& text) {
        Str255 s(text);
        // The last argument sets the direction: false puts the text into the field and true, as in
        // field() below, reads it out.
        UTILITIES_TEXTFIELDSTRING((**UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n)).te, s, false);
    }
    static std::string field(SmallInt n) {
        Str255 s;
        UTILITIES_TEXTFIELDSTRING((**UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n)).te, s, true);
        return s.utf8();
    }
    static std::vector<std::string> states() {
        std::vector<std::string> out;
        // State rows are counted from 1. A row is written as state and two IDs with slashes
        // between them, so the blank row reads "//".
        for (SmallInt i = 1; i <= EDITCOMPINFO_COUNTVALIDSTATES(); ++i) {
            Str255 s, a, b;
            EDITCOMPINFO_RETURNSTATEFROMINDEX(i, s, a, b);
            out.push_back(s.utf8() + "/" + a.utf8() + "/" + b.utf8());
        }
        return out;
    }
    // Saves the list and loads it anew, as closing and opening the tab do.
    static void saveAndReload() {
        // Killing the list with true writes it to the company file first, so what is loaded next
        // comes from the disk.
        KillStateList(true);
        EDITCOMPINFO_DOWNLOADSTATELIST();
    }
};

TEST_F(CompanyScreen, IdentityFieldsAreSavedAndFilledBack) {
    // The text at index n - 1 belongs to field n, and the values differ from one another so that
    // two mixed-up fields would show. The first is 60 characters long, more than the 50 the record
    // keeps.
    const std::vector<std::string> texts = {
        std::string(60, 'N'), "555-0100", "Second Line", "Pat Clerk", "1 Main St", "555-0101", "Suite 4",
        "pay@example.com",    "Springfield", "IL",       "62701",     "12-3456789", "X-42"};
    for (SmallInt n = 1; n <= 13; ++n) setField(n, texts[std::size_t(n - 1)]);
    ASSERT_TRUE(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false));

    // Taken as a copy, so the checks do not depend on the handle staying in place.
    const NewCompRec company = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    EXPECT_EQ(Str255(company.name).utf8(), std::string(50, 'N')) << "cut to its 50 characters";
    EXPECT_EQ(Str255(company.ein).utf8(), "12-3456789");
    EXPECT_EQ(Str255(company.phone).utf8(), "555-0100");

    // The further data is in the file: fill the tab from it with the memory copy gone.
    DisposeHandle(GLOBALVARIABLES_G_VERSION10COMPINFO);
    GLOBALVARIABLES_G_VERSION10COMPINFO = nullptr;
    // The fields are emptied first. A field that the filling passed over would otherwise still
    // show its old text and seem right.
    for (SmallInt n = 1; n <= 13; ++n) setField(n, "");
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    for (SmallInt n = 2; n <= 13; ++n) EXPECT_EQ(field(n), texts[std::size_t(n - 1)]) << "field " << n;
    EXPECT_EQ(field(1), std::string(50, 'N'));
}

// The ZIP code and the employer ID are refused when the tab is saved, not
// pages later when a filing is written: the field is named, keeps the caret
// and nothing of the tab is stored.
TEST_F(CompanyScreen, AZipOrEINThatIsNoneIsRefusedWhenSaved) {
    // A valid state, ZIP code and employer ID are saved first, so that each case below is judged
    // by the one field it changes.
    setField(10, "IL");
    setField(1, "Acme");
    setField(11, "62701");
    setField(12, "12-3456789");
    ASSERT_TRUE(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false));
    // The cases run in order on the same tab. "07-1234567" has the nine digits asked for and is
    // refused for its first two. An accepted value stays in its field for the following cases.
    const struct {
        SmallInt field;
        const char* typed;
        const char* message;  // nullptr: taken
    } cases[] = {
        {11, "12abc", "The ZIP code \"12abc\" is not five or nine digits.  Please type a ZIP code such as 12345 or "
                      "12345-6789, or leave it empty."},
        {11, "1234", "The ZIP code \"1234\" is not five or nine digits.  Please type a ZIP code such as 12345 or "
                     "12345-6789, or leave it empty."},
        {12, "1,2,3", "The employer ID (EIN) \"1,2,3\" is not nine digits.  Please type the employer ID such as "
                      "12-3456789, or leave it empty."},
        {12, "12-34567890", "The employer ID (EIN) \"12-34567890\" is not nine digits.  Please type the employer "
                            "ID such as 12-3456789, or leave it empty."},
        {11, "62701-1234", nullptr},
        {11, "", nullptr},
        {12, "07-1234567", "The employer ID (EIN) \"07-1234567\" begins with 07, a prefix the IRS never assigns.  "
                           "Please type the employer ID as the IRS gave it, such as 12-3456789, or leave it empty."},
        {12, "123456789", nullptr},
        // The state as the Employees tab and the new-company wizard take it.
        {10, "Ill", "The state \"Ill\" is not a two-letter state code.  Please type the state's code such as IL, or "
                    "leave it empty."},
        {10, "I1", "The state \"I1\" is not a two-letter state code.  Please type the state's code such as IL, or "
                   "leave it empty."},
        {10, "XX", "The state \"XX\" is not a two-letter state code.  Please type the state's code such as IL, or "
                   "leave it empty."},
        {10, "il", "The state \"il\" is typed in small letters.  Please type the state's code in capitals, such as "
                   "IL, as the filings take it."},
        {10, "IL", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const NewCompRec before = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
        // The four refused cases at the start find "Acme" stored, so a save that took over the
        // name before it met the bad field would show in the comparison of the records.
        setField(1, "Changed");
        setField(c.field, c.typed);
        platform::ScriptedUser::Get().clear();
        // An alert is answered just where one is expected. finished() then fails if the expected
        // alert did not come.
        if (c.message) platform::ScriptedUser::Get().alertButton(1);
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        EXPECT_EQ(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false), c.message == nullptr);
        EXPECT_TRUE(platform::ScriptedUser::Get().finished());
        const NewCompRec after = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
        if (!c.message) {
            EXPECT_EQ(platform::ShownAlerts().size(), alertsBefore);
            // Fields 10, 11 and 12 are the state, the ZIP code and the employer ID. What is stored
            // must be the text exactly as typed, so "62701-1234" and "123456789" are not
            // reformatted.
            EXPECT_EQ(c.field == 10 ? Str255(after.state).utf8() : Str255(c.field == 11 ? after.zip : after.ein).utf8(),
                      c.typed);
            continue;
        }
        ASSERT_EQ(platform::ShownAlerts().size(), alertsBefore + 1);
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), c.message);
        // The whole record is compared byte by byte, so a change to any part of the identity would
        // be found.
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
        VOVudTextHndl refused = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, c.field);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(TheTabData().activeText, (**refused).te) << "the caret is in the refused field";
        // A valid value is put back after a refusal. Otherwise the next case could be refused
        // because of this field instead of its own.
        setField(c.field, c.field == 10 ? "IL" : c.field == 11 ? "62701" : "12-3456789");
    }
}

TEST_F(CompanyScreen, StateIDsAddedAndClearedStayAsLeft) {
    EXPECT_EQ(states(), std::vector<std::string>{"//"}) << "a new company has only the blank row";
    // Typed in the order NY, TX, CA: each typed state adds a blank row.
    for (const char* s : {"NY", "TX", "CA"}) {
        // The last row is the blank one. Storing a state in its first cell makes it a used row and
        // adds a new blank one, so the count is asked again on each round. Three states therefore
        // leave four rows.
        StateIDinMemHndl blank = EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(EDITCOMPINFO_COUNTVALIDSTATES());
        EDITCOMPINFO_STORESTATECELL(blank, 1, Str255(s));
        EDITCOMPINFO_STORESTATECELL(blank, 2, Str255(std::string(s) + "-1"));
    }
    EXPECT_EQ(EDITCOMPINFO_COUNTVALIDSTATES(), 4);
    // The rows typed as NY, TX, CA come back as CA, NY, TX: the loading goes by the list of known
    // states and not by the order of entry.
    saveAndReload();
    EXPECT_EQ(states(), (std::vector<std::string>{"CA/CA-1/", "NY/NY-1/", "TX/TX-1/", "//"}))
        << "loaded in the order of the known states";

    // Clearing a state's IDs deletes it; over several saves nothing comes back.
    const std::vector<std::vector<std::string>> after = {
        {"NY/NY-1/", "TX/TX-1/", "//"}, {"TX/TX-1/", "//"}, {"//"}};
    for (const auto& want : after) {
        // The first row is cleared on each round, which removes CA, then NY, then TX.
        StateIDinMemHndl first = EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(1);
        // Only the two ID cells are emptied, and the state's code is left in cell 1. A state
        // without IDs is dropped when the list is saved.
        EDITCOMPINFO_STORESTATECELL(first, 2, Str255());
        EDITCOMPINFO_STORESTATECELL(first, 3, Str255());
        saveAndReload();
        EXPECT_EQ(states(), want);
        saveAndReload();
        EXPECT_EQ(states(), want) << "a second load brings nothing back";
    }
}

TEST_F(CompanyScreen, DepartmentsAndGroupsAddRenameAndSave) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"Payroll#2", "Sales#5"}));
    // The list is sorted by title, so "Accounting" has to appear above the two departments that
    // were there before.
    user.waitDialog(kTitleDialog).type("Accounting").key("return");
    ASSERT_TRUE(EDITCOMPINFO_ADDDEPTGROUP());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Accounting#8", "Payroll#2", "Sales#5"}))
        << "placed alphabetically, numbered after every department and group";

    struct Rename { SmallInt row; const char* title; std::vector<std::string> want; };
    // The renames build on each other, so a row number refers to the list as the rename before it
    // left it. In both, the number stays with the entry while its title and place change.
    const Rename renames[] = {
        {2, "sales", {"Accounting#8", "Payroll#2", "sales#5"}},     // same title: stays
        {0, "Shipping", {"Payroll#2", "sales#5", "Shipping#8"}},    // moves with its number
    };
    for (const Rename& r : renames) {
        // Renaming acts on the selected row, so the wanted row is selected and the others are
        // deselected.
        for (SmallInt row = 0; row < LRowCount(TheTabData().list); ++row)
            LSetSelect(row == r.row, Cell{row, 0}, TheTabData().list);
        user.waitDialog(kTitleDialog);
        scriptedanswers::Answer(user, r.title);
        ASSERT_TRUE(EDITCOMPINFO_RENAMEDEPTGROUP());
        EXPECT_EQ(rows(), r.want) << r.title;
    }

    // Showing groups saves the departments first; the groups come last in the file.
    EDITCOMPINFO_SHOWDEPTGROUPKIND(true);
    EXPECT_FALSE(GLOBALVARIABLES_G_CHANGEDDEPTGROUP);
    EXPECT_EQ(rows(), std::vector<std::string>{"Night Shift#7"});
    user.waitDialog(kTitleDialog).type("Day Shift").key("return");
    ASSERT_TRUE(EDITCOMPINFO_ADDDEPTGROUP());
    ASSERT_TRUE(EDITCOMPINFO_SAVEDEPTGROUPLIST());
    // "Day Shift" gets 9, because "Shipping" already has 8 although it is a department. The kind
    // on display is written last, in the order of the list, after the entries of the other kind.
    EXPECT_EQ(fileEntries(), (std::vector<Entry>{{"Payroll", 0, 2}, {"sales", 0, 5}, {"Shipping", 0, 8},
                                                 {"Day Shift", 1, 9}, {"Night Shift", 1, 7}}));
    EXPECT_TRUE(user.finished());
}

TEST_F(CompanyScreen, AFailedSaveLeavesTheCompanyFileWhole) {
    user.waitDialog(kTitleDialog).type("Accounting").key("return");
    ASSERT_TRUE(EDITCOMPINFO_ADDDEPTGROUP());
    const std::vector<Entry> before = fileEntries();
    // Departments are on display here, so the group, which is not in the list, is written first
    // and the departments follow in their order.
    const std::vector<Entry> after = {{"Night Shift", 1, 7}, {"Accounting", 0, 8}, {"Payroll", 0, 2}, {"Sales", 0, 5}};
    // Each disk step of the save in turn fails: the save says so, keeps the
    // change to be saved, and the file is the old one or the new one, whole.
    for (long n = 1;; ++n) {
        SCOPED_TRACE("disk step " + std::to_string(n) + " fails");
        const std::size_t alerts = scriptedanswers::AlertCount();
        // The answer is queued on every round, as it is not known beforehand whether the save will
        // fail. On the successful round it is left over and cleared.
        user.waitAlert().alertButton(1);
        platform::test::FailNthWrite(n);
        const bool saved = EDITCOMPINFO_SAVEDEPTGROUPLIST();
        // The failure is switched off before the file is read back, so that it strikes nothing but
        // the save.
        platform::test::FailNthWrite(0);
        const std::vector<Entry> now = fileEntries();
        if (saved) {
            user.clear();  // no message was needed
            EXPECT_EQ(now, after);
            EXPECT_FALSE(GLOBALVARIABLES_G_CHANGEDDEPTGROUP);
            EXPECT_GT(n, 1) << "the first disk step failing must fail the save";
            break;
        }
        // A step that fails late can come after the new file has taken its place. Either file is
        // then acceptable, but a mixture or a shortened one is not.
        EXPECT_TRUE(now == before || now == after) << "a file with a hole was put in place";
        EXPECT_TRUE(GLOBALVARIABLES_G_CHANGEDDEPTGROUP) << "the change is still to be saved";
        EXPECT_EQ(scriptedanswers::AlertCount(), alerts + 1);
        // Stops a save that never succeeds from keeping the loop going for ever.
        ASSERT_LT(n, 30);
    }
}

TEST_F(CompanyScreen, NumberChecks) {
    struct Case { const char* text; bool routing; bool account; };
    // A routing number has nine digits whose sum with the weights 3, 7, 1 repeated is a multiple
    // of 10. For 011000015 that is 7 + 1 + 7 + 5 = 20, and for 011000016 it is 21. An account
    // number may have hyphens and spaces but no letters; 3 characters are too few and 18 too many.
    const Case cases[] = {
        {"011000015", true, true},   {"011000016", false, true}, {"01100001", false, true},
        {"0110000155", false, true}, {"01100001A", false, false}, {"12-3456 78", false, true},
        {"123", false, false},       {"123456789012345678", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editcompinfo::ValidRoutingNumber(Str255(c.text)), c.routing) << c.text;
        EXPECT_EQ(editcompinfo::ValidAccountNumber(Str255(c.text)), c.account) << c.text;
    }
}

TEST_F(CompanyScreen, BankDialogStoresWhatWasTypedAndRefusesABadRoutingNumber) {
    // Cancel changes nothing.
    user.waitDialog(kBankInfoDialog).type("First Bank").clickItem(2);
    EditBankInfo();
    EXPECT_TRUE(Str255(editcompinfo::MICRBankInfo().text102).empty());

    // The dialog opens with the caret in the field for the bank's name and address, so this text
    // needs no click before it.
    user.waitDialog(kBankInfoDialog).type("First Bank");
    user.clickItem(10).type("011000016");
    user.clickItem(11).type("1234-5678");
    // Item 12 turns the group of choices on, item 16 picks its second choice and item 1 is OK.
    user.clickItem(12).clickItem(16).clickItem(1);  // transit framed, amount symbols
    user.waitAlert().alertButton(1);                 // the routing number is refused
    // Because the refused number is selected, typing replaces it. Without the selection the new
    // digits would be added to the old ones.
    user.type("011000015").clickItem(1);             // the refused number is selected
    EditBankInfo();
    EXPECT_TRUE(user.finished());
    EXPECT_NE(scriptedanswers::AlertMessages().back().find("routing number"), std::string::npos);

    // A copy is kept here, as the record in memory is wiped further down.
    const MICRBankInfoRec bank = editcompinfo::MICRBankInfo();
    EXPECT_EQ(Str255(bank.text102).utf8(), "First Bank") << "the bank's name and address";
    EXPECT_EQ(Str255(bank.text358).utf8(), "011000015");
    EXPECT_EQ(Str255(bank.text374).utf8(), "1234-5678");
    // The mask keeps the four bits concerned: bit 0 and bit 2 are set, which makes 5.
    EXPECT_EQ(bank.flags & 0xF, 0x5) << "group on, its second choice";
    // The MICR line's numbers come from what was typed.
    EXPECT_EQ(returnMICRValue(2).utf8(), "B011000015B");
    EXPECT_EQ(returnMICRValue(3).utf8(), "1234D5678");

    // The record reached the company file.
    editcompinfo::MICRBankInfo() = MICRBankInfoRec{};
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    EXPECT_EQ(Str255(editcompinfo::MICRBankInfo().text358).utf8(), "011000015");
}

// The bank's name and address is kept at 102 and the bank on one line at 0,
// as the starting data has them; a record of the older arrangement (the lines
// of the name and address at 0) is read with the two put back.
TEST_F(CompanyScreen, TheBanksNameAndAddressIsReadFromEitherArrangement) {
    // Each case gives the two texts as stored and the two as they must be read. They are exchanged
    // when the text at 0 has several lines and the one at 102 does not. If both have several
    // lines, or neither has, nothing tells the arrangements apart and they stay as stored.
    struct Case {
        const char* at0;
        const char* at102;
        const char* oneLine;
        const char* nameAndAddress;
    } cases[] = {
        {"First Bank, Springfield", "First Bank\r1 Main St\rSpringfield", "First Bank, Springfield",
         "First Bank\r1 Main St\rSpringfield"},
        {"First Bank\r1 Main St\rSpringfield", "First Bank, Springfield", "First Bank, Springfield",
         "First Bank\r1 Main St\rSpringfield"},
        {"First Bank\r1 Main St", "", "", "First Bank\r1 Main St"},
        {"", "First Bank", "", "First Bank"},
        {"First Bank", "", "First Bank", ""},
        {"Two\rlines", "Also\rtwo", "Two\rlines", "Also\rtwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at0);
        MICRBankInfoRec stored{};
        stored.text0 = PStr<100>(c.at0);
        stored.text102 = PStr<255>(c.at102);
        // The routing number goes along in each case to show that exchanging the two texts leaves
        // the rest of the record alone.
        stored.text358 = PStr<15>("011000015");
        editcompinfo::MICRBankInfo() = stored;
        // Accepting the dialog is used to get a bank resource into the file. Its bytes are
        // replaced below, so each arrangement is tested exactly as given, whatever the dialog
        // wrote.
        user.waitDialog(kBankInfoDialog).clickItem(1);
        EditBankInfo();  // writes the record as it stands
        ASSERT_TRUE(user.finished());
        SmallInt ref = HOpenResFile(0, defaults, Str255(kCompany), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        Handle h = Get1Resource(kMICRBankInfoType, kCompanyResID);
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, &stored, sizeof stored);  // the stored bytes as given
        // WriteResource writes a resource only if it has been marked as changed, so the marking
        // has to come first.
        ChangedResource(h);
        WriteResource(h);
        CloseResFile(ref);
        // With the record in memory empty, the filling has to read the resource again.
        editcompinfo::MICRBankInfo() = MICRBankInfoRec{};
        EDITCOMPINFO_FILLCOMPANYEZSCREEN();
        const MICRBankInfoRec& bank = editcompinfo::MICRBankInfo();
        EXPECT_EQ(Str255(bank.text0).utf8(), c.oneLine);
        EXPECT_EQ(Str255(bank.text102).utf8(), c.nameAndAddress);
        EXPECT_EQ(Str255(bank.text358).utf8(), "011000015");
        // Value 13 of the MICR line is the name and address, which must be right for both
        // arrangements.
        EXPECT_EQ(returnMICRValue(13).utf8(), c.nameAndAddress);
    }
}

// Filling the tab reads the company's direct-deposit check form again: the
// one its file names, "None" when it names none.
TEST_F(CompanyScreen, FillingTheTabReadsTheDirectDepositFormAgain) {
    SmallInt ref = HOpenResFile(0, defaults, Str255(kCompany), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    // Room for a length byte and 32 characters. The cleared handle leaves the bytes behind the
    // name zero.
    Handle h = NewHandleClear(33);
    const std::string form = "Advice Form";
    (*h)[0] = char(form.size());
    std::memcpy(*h + 1, form.data(), form.size());
    // From here on the handle belongs to the resource file, and closing the file writes and
    // releases it. It must not be disposed of here.
    AddResource(h, FourCC("DDfm"), 128, Str255());
    CloseResFile(ref);
    // The name of another form stands in memory, so a filling that did not read the file would
    // leave it there.
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>("Other Company's Form");
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    EXPECT_EQ(Str255(GLOBALVARIABLES_G_DDCHECKFORM).utf8(), form);

    ref = HOpenResFile(0, defaults, Str255(kCompany), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    h = Get1Resource(FourCC("DDfm"), 128);
    ASSERT_NE(h, nullptr);
    // Removing the resource takes it out of the file's map but does not free its memory. The
    // handle is ours again and is disposed of next.
    RemoveResource(h);
    DisposeHandle(h);
    CloseResFile(ref);
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    EXPECT_EQ(Str255(GLOBALVARIABLES_G_DDCHECKFORM).utf8(), "None");
}

// ---- The pop-ups -------------------------------------------------------------

std::string MenuText(MenuRef menu, SmallInt item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return text.utf8();
}

ControlHandle Popup(SmallInt item) { return UTILITIES_GETCHANDLE(EZDialog(), item); }

std::string PopupTitle(SmallInt item) {
    Str255 title;
    GetControlTitle(Popup(item), title);
    return title.utf8();
}

// Every file below home with its bytes: what a refused save must not change.
std::map<std::string, std::string> DiskSnapshot(const std::string& root) {
    // The files are held by path, so one that was added or deleted makes the snapshots differ just
    // as a changed byte does.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        // Takes in the whole file at once. An empty file leaves the stream in a failed state, but
        // its text is still the empty string that is wanted.
        bytes << in.rdbuf();
        out[e.path().string()] = bytes.str();
    }
    return out;
}

// Adds registers and employee lists to the menus of the tab. On the tab, item 35 is the check-form
// pop-up, 36 the register pop-up and 37 the employee-list pop-up.
class CompanyPopups : public CompanyScreen {
protected:
    LongInt registers = 0;
    void SetUp() override {
        // The base class has to go first, because it makes the menus that are added to here.
        CompanyScreen::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &registers), noErr);
        GLOBALVARIABLES_ALTVREFS[2] = registers;
        // The registers menu: six commands, then the registers; the lists
        // menu: six commands and a separator, then the lists.
        for (const char* name : {"Check Register", "Savings"}) AppendMenuItemText(RegistersMenu(), Str255(name));
        // The first register is item 7 and the first list item 8, as the lists menu has a
        // separator more. The item numbers in the tests below count on this.
        for (const char* name : {"Master List", "Office"}) AppendMenuItemText(ListsMenu(), Str255(name));
    }
    static MenuRef FormsMenu() { return GLOBALVARIABLES_NEWP7MENUS[8]; }
    static MenuRef RegistersMenu() { return GLOBALVARIABLES_NEWP7MENUS[9]; }
    static MenuRef ListsMenu() { return GLOBALVARIABLES_NEWP7MENUS[14]; }
    // Appends the forms and checks one of them, counted from 1. With 0 no form is checked.
    static void SetForms(const std::vector<std::string>& forms, SmallInt checked) {
        for (const std::string& f : forms) AppendMenuItemText(FormsMenu(), Str255(f));
        if (checked > 0) CheckMenuItem(FormsMenu(), checked, true);
    }
    // Does what a click on a pop-up does. The value before the click has to be saved before the
    // new one is set, because the handler goes back to it when the choice is cancelled or names
    // nothing.
    static void Choose(SmallInt item, SmallInt value) {
        GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = GetControlValue(Popup(item));
        SetControlValue(Popup(item), value);
        EDITCOMPINFO_HANDLECOMPANYDIALOG(item, EventRecord{});
    }
};

TEST_F(CompanyPopups, CheckFormPopupShowsTheChosenFormOrTheLaserDefault) {
    struct Case { std::vector<std::string> forms; SmallInt checked; SmallInt shown; std::string title; };
    // A checked form is shown as it is. Without one the pop-up falls back on the laser form if the
    // menu has it, and otherwise shows value 0 and no title, although there are forms to choose
    // from.
    const Case cases[] = {
        {{"Zeruvu Tesk", "QuickBooks Laser", "Voucher"}, 0, 2, "QuickBooks Laser"},  // ignoring case
        {{"Zeruvu Tesk", "QuickBooks Laser", "Voucher"}, 3, 3, "Voucher"},           // the chosen one wins
        {{"Zeruvu Tesk", "Voucher"}, 0, 0, ""},                                        // nothing to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        while (CountMenuItems(FormsMenu()) > 0) DeleteMenuItem(FormsMenu(), 1);
        SetForms(c.forms, c.checked);
        EDITCOMPINFO_FILLCOMPANYEZSCREEN();
        // The pop-up has a menu of its own, filled from the check-forms menu in the menu bar, so
        // its marks are checked separately.
        MenuRef menu = TheTabData().menus[0];
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuID(menu), 9800);
        EXPECT_EQ(CountMenuItems(menu), SmallInt(c.forms.size()));
        EXPECT_EQ(GetControlValue(Popup(35)), c.shown);
        EXPECT_EQ(GetControlMaximum(Popup(35)), SmallInt(c.forms.size()));
        EXPECT_EQ(PopupTitle(35), c.title);
        for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) {
            SmallInt mark = 0;
            GetItemMark(menu, k, &mark);
            // Exactly the shown form is marked. In the case without one, shown is 0 and no item
            // may have a mark.
            EXPECT_EQ(mark, k == c.shown ? 0xA5 : 0) << k;
        }
    }
}

TEST_F(CompanyPopups, NoCheckFormChosenRefusesTheSaveAndWritesNothing) {
    // Neither a checked form nor the laser form is there, so the pop-up has nothing chosen.
    SetForms({"Zeruvu Tesk", "Voucher"}, 0);
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    setField(1, "Changed Name");
    // The defaults name a valid form already. The save must still be refused, as it goes by the
    // pop-up.
    TheDefaults().fileNames[kFileCheckForm] = PStr<33>("Voucher");
    // Taken after the preparations, right before the save, so that a difference can come from the
    // save alone.
    const auto before = DiskSnapshot(home());
    ASSERT_FALSE(before.empty());
    user.waitAlert().alertButton(1);
    EXPECT_FALSE(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(scriptedanswers::AlertMessages().back(), "Please select a checkform to use before continuing!");
    EXPECT_EQ(scriptedanswers::LastAlert().kind, kAlertStopAlert);
    EXPECT_EQ(DiskSnapshot(home()), before) << "nothing on disk changed";
    // The new name typed above must not have reached the identity in memory either.
    EXPECT_TRUE(Str255((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).name).empty());
    EXPECT_EQ(TheDefaults().fileNames[kFileCheckForm].utf8(), "Voucher");

    // Once one is chosen the save goes ahead and the form is the company's.
    SetControlValue(Popup(35), 1);
    EXPECT_TRUE(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false));
    EXPECT_EQ(TheDefaults().fileNames[kFileCheckForm].utf8(), "Zeruvu Tesk");
    SmallInt mark = 0;
    // Saving also moves the choice into the check-forms menu of the menu bar, which the next
    // filling of the tab reads.
    GetItemMark(FormsMenu(), 1, &mark);
    EXPECT_NE(mark, 0) << "checked in the check-forms menu";
    EXPECT_EQ(Str255((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).name).utf8(), "Changed Name");
}

TEST_F(CompanyPopups, RegisterAndListChoicesReachTheFileTable) {
    // "Check Register" is item 7 and "Master List" item 8 of their menus. The filling takes the
    // checked items over into the pop-ups.
    CheckMenuItem(RegistersMenu(), 7, true);
    CheckMenuItem(ListsMenu(), 8, true);
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    EXPECT_EQ(GetControlValue(Popup(36)), 7);
    EXPECT_EQ(PopupTitle(36), "Check Register");
    EXPECT_EQ(GetControlValue(Popup(37)), 8);
    EXPECT_EQ(PopupTitle(37), "Master List");

    struct Case { SmallInt reg; SmallInt list; std::string regName; std::string listName; };
    // The second case depends on the first: with no register chosen, the "Savings" saved just
    // before has to remain.
    const Case cases[] = {
        {8, 9, "Savings", "Office"},
        {0, 8, "Savings", "Master List"},  // no register chosen: the company keeps its register
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regName);
        SetControlValue(Popup(36), c.reg);
        SetControlValue(Popup(37), c.list);
        // Set to 0, which is not a starting number, so that a save which sets the number can be
        // told from one which leaves it.
        GLOBALVARIABLES_CHECKNUMBER = 0;
        ASSERT_TRUE(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false));
        EXPECT_EQ(TheDefaults().fileNames[kFileRegister].utf8(), c.regName);
        EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), c.listName);
        // A register chosen starts at its next check number (100 without
        // checks); without a choice the number is left as it was.
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, c.reg != 0 ? 100 : 0);
        // Starts at 7 to pass over the six commands. "Savings", item 8, has to be checked after
        // both cases, since the second changes no register.
        for (SmallInt k = 7; k <= CountMenuItems(RegistersMenu()); ++k) {
            SmallInt mark = 0;
            GetItemMark(RegistersMenu(), k, &mark);
            EXPECT_EQ(mark != 0, k == 8) << k;
        }
    }
}

TEST_F(CompanyPopups, NewRegisterChoiceMadeOrCancelled) {
    CheckMenuItem(RegistersMenu(), 8, true);
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    ASSERT_EQ(GetControlValue(Popup(36)), 8);

    // Cancelled: the previous choice and its title come back.
    user.waitDialog(kRegisterNameDialog).key("escape");
    // Item 1 of the pop-up is the command for a new register. It asks for a name, and escape gives
    // the choice up.
    Choose(36, 1);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GetControlValue(Popup(36)), 8);
    EXPECT_EQ(PopupTitle(36), "Savings");

    // A command other than a new register names no register: put back too.
    Choose(36, 2);
    EXPECT_EQ(GetControlValue(Popup(36)), 8);

    // Made: appended, chosen, and the company's register when saved.
    scriptedanswers::Answer(user.waitDialog(kRegisterNameDialog), "Operating");
    scriptedanswers::Answer(user.waitDialog(kOpeningBalanceDialog), "10.00");
    Choose(36, 1);
    EXPECT_TRUE(user.finished());
    MenuRef menu = TheTabData().menus[1];
    // The new register is appended, so it is the last item, and the maximum of the pop-up has to
    // grow with the menu for it to be selectable.
    const SmallInt added = CountMenuItems(menu);
    EXPECT_EQ(MenuText(menu, added), "Operating");
    EXPECT_EQ(GetControlValue(Popup(36)), added);
    EXPECT_EQ(GetControlMaximum(Popup(36)), added);
    EXPECT_EQ(PopupTitle(36), "Operating");
    SmallInt mark = 0;
    GetItemMark(menu, added, &mark);
    EXPECT_EQ(mark, 0xA5);
    // The file table is set back to another register, so that "Operating" can get there through
    // the save alone.
    TheDefaults().fileNames[kFileRegister] = PStr<33>("Check Register");
    ASSERT_TRUE(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false));
    EXPECT_EQ(TheDefaults().fileNames[kFileRegister].utf8(), "Operating");
}

TEST_F(CompanyPopups, SavingClearsTheTextAtOffset52OfPayDefaultsFixRecord) {
    GLOBALVARIABLES_PDVREFNUM = defaults;
    HCreateResFile(0, defaults, Str255("Pay Defaults"));
    // The bytes are all non-zero, so any byte cleared by mistake would be seen. The 5 at offset 52
    // is the length of a text.
    std::string bytes(120, '\x07');
    bytes[52] = 5;
    SmallInt ref = HOpenResFile(0, defaults, Str255("Pay Defaults"), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, FourCC("HpFx"), 128, Str255());
    // Closing the file writes the new resource to the disk, where the save below finds it.
    CloseResFile(ref);

    ASSERT_TRUE(EDITCOMPINFO_DUMPCOMPANYEZSCREEN(false));
    ref = HOpenResFile(0, defaults, Str255("Pay Defaults"), fsRdPerm);
    ASSERT_GT(ref, 0);
    h = Get1Resource(FourCC("HpFx"), 128);
    ASSERT_NE(h, nullptr);
    // Copied before the file is closed, as the handle is released with it.
    const std::string after(*h, std::size_t(GetHandleSize(h)));
    CloseResFile(ref);
    std::string want = bytes;
    // A string[50] takes a length byte and 50 characters, 51 bytes in all: offsets 52 to 102, with
    // 103 as the end that is not included.
    std::fill(want.begin() + 52, want.begin() + 103, '\0');
    EXPECT_EQ(after, want) << "only the string[50] at offset 52 is cleared";
}

TEST_F(CompanyPopups, EnrolmentFormMissingOrPresent) {
    LongInt forms = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Government Forms", &forms), noErr);
    GLOBALVARIABLES_ALTVREFS[8] = forms;
    user.waitAlert().alertButton(1);
    // The form is not in the folder yet, so the command must stop with its message.
    EDITCOMPINFO_HANDLECOMPANYICONCOMMAND(1103);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(scriptedanswers::LastAlert().kind, kAlertStopAlert);
    EXPECT_EQ(scriptedanswers::AlertMessages().back(),
              "The file \"EFTPS P1 Form\" is missing from your \"Government Forms\" folder.  "
              "Please call our support desk to enrol.");

    // Present: the note first; cancelling it starts nothing.
    ASSERT_EQ(HCreate(0, forms, Str255("EFTPS P1 Form"), FourCC("ttxt"), FourCC("TEXT")), noErr);
    const std::size_t shown = scriptedanswers::AlertCount();
    // Button 2 of the note cancels. A single further alert shows that nothing else followed it.
    user.waitAlert().alertButton(2);
    EDITCOMPINFO_HANDLECOMPANYICONCOMMAND(1103);
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(scriptedanswers::AlertCount(), shown + 1);
    EXPECT_EQ(scriptedanswers::LastAlert().alertID, 9980);
}

// The reminders button opens the reminders calendar of the company.
TEST_F(CompanyPopups, RemindersButtonOpensTheCalendar) {
    LongInt events = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Zeruvu Events", &events), noErr);
    GLOBALVARIABLES_ALTVREFS[19] = events;
    // The calendar's events are in a file named after the company with ".e" added. It is made
    // here, empty, before the calendar is opened.
    ASSERT_EQ(HCreate(0, events, Str255(std::string(kCompany) + ".e"), FourCC("DivA"), FourCC("Evnt")), noErr);
    SmallInt shown = 0;
    // The command does not return until the calendar is closed, so the step given here runs while
    // the window is up. It notes which dialog is in front and then clicks item 7 to close it.
    testsupport::RunWindowSession(kRemindersCalendarDialog,
                                  {[&] {
                                       shown = ScriptedUser::Get().frontDialogID();
                                       ScriptedUser::Get().clickItem(7);
                                   }},
                                  [] { EDITCOMPINFO_HANDLECOMPANYICONCOMMAND(1104); });
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(shown, kRemindersCalendarDialog);
    // The calendar clears its global window pointer on closing, so that nothing goes on using the
    // closed window.
    EXPECT_EQ(REMINDERUTILS_REMINDERSDLOG, nullptr);
}

}  // namespace
