// Employee list files: the sorted insert (with and without the test for a
// name already there), the period lists, removing and deleting an employee,
// renaming an employee with his files, queued checks and list entries, and
// making a new list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/FileTree.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/WindowSession.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;
using namespace scriptedanswers;
using platform::ScriptedUser;

using Names = std::vector<std::string>;

// Tests the list commands against real files in a scratch employees folder. A test writes lists
// and employees, queues the user's steps on the scripted user, then calls the command, which runs
// those steps while its dialog or alert is open. Afterwards the files are read back. The steps
// have to be queued before the call, because the call doesn't return until the dialog is closed.
// The current list is merely the name held in the defaults, so a test switches lists by changing
// that name.
class EmployeeLists : public ScratchHome {
protected:
    // The one shared scripted user, so steps queued here reach the dialogs that the program opens.
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        fs::create_directories(home() + "/emp");
        fs::create_directories(home() + "/defaults");
        folder_ = platform::DirIDOfPath(home() + "/emp");
        // Slots 1 and 18 share one folder, since these tests write no item files.
        GLOBALVARIABLES_ALTVREFS[1] = GLOBALVARIABLES_ALTVREFS[18] = folder_;
        GLOBALVARIABLES_ALTVREFS[0] = platform::DirIDOfPath(home() + "/defaults");
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
        GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(Size(sizeof(VOVudDLogRec)));
    }
    void TearDown() override {
        // Both lists are made by some tests only, so each is disposed just when it exists.
        if (GLOBALVARIABLES_EZEMPLIST) LDispose(GLOBALVARIABLES_EZEMPLIST);
        if (rows_) LDispose(rows_);
        DisposeHandle(GLOBALVARIABLES_EZDATAHANDLE);
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        // The globals outlive the fixture, so they are nulled to keep the next test from using
        // disposed handles.
        GLOBALVARIABLES_THEDEFAULTS = GLOBALVARIABLES_EZDATAHANDLE = nullptr;
        ScratchHome::TearDown();
    }
    // Writes the entries in the order given, without sorting. A test of the sorted insert must
    // therefore pass names already in order.
    void makeList(const char* name, const Names& entries) {
        ASSERT_EQ(CARBONSUPPORT_CREATE(name, folder_, kEmployeeListCreator, kEmployeeListFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(name, folder_, &ref), noErr);
        for (const std::string& e : entries) {
            EZEntryRec rec{};
            rec.name = PStr<32>(e);
            rec.dirID = folder_;
            // One stored entry is 38 bytes: 33 for the name with its length byte, 1 pad byte and 4
            // for the folder id.
            LongInt count = 38;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "EZEntryRec"), noErr);
        }
        FSClose(ref);
    }
    // Gives the names in their stored order, so comparing the result checks the order as well as
    // the content. A list that can't be read is reported, but the test goes on.
    Names list(const char* name) {
        std::vector<EZEntryRec> entries;
        EXPECT_TRUE(EZReadList(name, entries)) << name;
        Names out;
        for (const EZEntryRec& e : entries) out.push_back(e.name.utf8());
        return out;
    }
    // The file name and the name in the record are separate: the file is called "Smith, John"
    // while the record holds "John Smith" as it was typed.
    void makeEmployee(const std::string& fileName, const char* typedName) {
        ASSERT_EQ(CARBONSUPPORT_CREATE(Str255(fileName), folder_, kEmployeeFileCreator, kEmployeeFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255(fileName), folder_, &ref), noErr);
        NewRecord rec{};
        rec.name = PStr<40>(typedName);
        rec.payPeriod = kPayWeekly;
        LongInt count = kNewRecordSize;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord"), noErr);
        FSClose(ref);
    }
    // A failed open is reported, and the zeroed record then shows up as an empty name in the
    // caller's check.
    NewRecord readEmployee(const std::string& fileName) {
        NewRecord rec{};
        SmallInt ref = 0;
        EXPECT_EQ(CARBONSUPPORT_FSOPEN(Str255(fileName), folder_, &ref), noErr);
        LongInt count = kNewRecordSize;
        PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "NewRecord");
        FSClose(ref);
        return rec;
    }
    // The main window's employee list with one row selected.
    void showRows(const Names& rows, SmallInt selected) {
        // A test may show several lists in turn, so the list before is disposed first.
        if (GLOBALVARIABLES_EZEMPLIST) LDispose(GLOBALVARIABLES_EZEMPLIST);
        GLOBALVARIABLES_EZEMPLIST = makeRows(rows, selected);
    }
    // Builds a list of one column. The caller owns the result and has to dispose it or leave it in
    // a member that TearDown disposes.
    ListHandle makeRows(const Names& rows, SmallInt selected) {
        ListHandle l = LNewSimple(SmallInt(rows.size()), 1);
        for (SmallInt r = 0; r < SmallInt(rows.size()); ++r) {
            // Cells hold Mac Roman bytes, so the text is converted first and the length is taken
            // from the converted text. An accented letter of two UTF-8 bytes becomes one.
            const std::string text = Utf8ToMacRoman(rows[std::size_t(r)]);
            LSetCell(text.data(), SmallInt(text.size()), Cell{r, 0}, l);
        }
        // A negative row leaves the list without a selection, which is how tests show that nothing
        // is chosen.
        if (selected >= 0) LSetSelect(true, Cell{selected, 0}, l);
        return l;
    }
    std::vector<std::string> alertTexts() const { return AlertMessages(); }
    // A click on a row of the chooser's list (item 4 of dialog 619; rows of 16 pixels).
    static Point RowPoint(SmallInt row) { return Point{SmallInt(row * 16 + 9), 20}; }
    LongInt folder_ = 0;
    // The list handed to the rename command as an argument. It is separate from the main window's
    // list, which other commands read from the global.
    ListHandle rows_ = nullptr;
};

// Each step works on the file the step before it left, so the steps can't be reordered, and after
// holds the whole list and not just the change.
TEST_F(EmployeeLists, SortedInsertPlacesNamesByTheirCapitals) {
    makeList("Master List", {"Adam", "Baker"});
    struct Step {
        const char* name;
        bool stopAtEqual;
        Names after;
    } steps[] = {
        {"Adams", false, {"Adam", "Adams", "Baker"}},
        // The chooser puts an equal name after the one there.
        {"ADAM", false, {"Adam", "ADAM", "Adams", "Baker"}},
        {"Zed", false, {"Adam", "ADAM", "Adams", "Baker", "Zed"}},
        {"Aaron", false, {"Aaron", "Adam", "ADAM", "Adams", "Baker", "Zed"}},
        // The add-current command leaves a name that is there in capitals alone.
        {"baker", true, {"Aaron", "Adam", "ADAM", "Adams", "Baker", "Zed"}},
        {"Bakers", true, {"Aaron", "Adam", "ADAM", "Adams", "Baker", "Bakers", "Zed"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The call gives noErr also when it adds nothing, as for "baker", so the list itself has
        // to be compared.
        ASSERT_EQ(EZAddToList("Master List", Str255(s.name), s.stopAtEqual), noErr);
        EXPECT_EQ(list("Master List"), s.after);
    }
    // The stored entry: the name, its pad byte, the folder id big-endian.
    const std::string bytes = readFile("emp/Master List");
    // Two entries at the start and five added make seven; "baker" was turned away. That is 7 times
    // 38, or 266 bytes.
    ASSERT_EQ(bytes.size(), 7u * 38u);
    // The literal is split after the length byte. Written as one, the hex escape would go on
    // through the letters "Aa", which are hex digits too.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x05" "Aaron"));
    const LongWord id = LongWord(folder_);
    // The id starts at offset 34, behind the name and its pad byte, with the high byte first.
    EXPECT_EQ(bytes.substr(34, 4), std::string({char(id >> 24), char(id >> 16), char(id >> 8), char(id)}));
}

TEST_F(EmployeeLists, AddCurrentEmployeeUsesTheShownNameOnce) {
    makeList("Master List", {"Smith, John"});
    TheTabData().title = Str255("smith, john");
    // The shown name differs from the entry only in its capitals, so nothing is added, yet the
    // command reports success.
    EXPECT_TRUE(EZENTRYEDITOR_ADDCURRENTEMPLOYEE());
    EXPECT_EQ(list("Master List"), (Names{"Smith, John"}));
    TheTabData().title = Str255("Jones, Ann");
    EXPECT_TRUE(EZENTRYEDITOR_ADDCURRENTEMPLOYEE());
    EXPECT_EQ(list("Master List"), (Names{"Jones, Ann", "Smith, John"}));
}

// Period lists aren't sorted: Zed, added first, stays before Abe. The weekly list doesn't exist at
// the start, so the first call has to make it.
TEST_F(EmployeeLists, PeriodListsAppendAndAreMadeWhenMissing) {
    EZENTRYEDITOR_ADDEMPLOYEETOPERIODLIST("Zed, Al", kPayWeekly);
    EZENTRYEDITOR_ADDEMPLOYEETOPERIODLIST("Abe, Bo", kPayWeekly);
    EZENTRYEDITOR_ADDEMPLOYEETOPERIODLIST("Nobody", 12);  // no such pay period
    const Str255 name = PayPeriodListName(kPayWeekly);
    EXPECT_EQ(list(name.utf8().c_str()), (Names{"Zed, Al", "Abe, Bo"}));
    FInfo info{};
    // The file made on the way must carry the list file type and not just hold the right entries.
    ASSERT_EQ(CARBONSUPPORT_GETFINFO(name, folder_, &info), noErr);
    EXPECT_EQ(info.fdType, kEmployeeListFileType);
}

// A list whose last entry was cut short: the next one follows the last whole
// entry, so it reads back whole.
TEST_F(EmployeeLists, APeriodListWithATornTailGetsItsNextEntryAfterTheLastWholeOne) {
    EZENTRYEDITOR_ADDEMPLOYEETOPERIODLIST("Zed, Al", kPayWeekly);
    const Str255 name = PayPeriodListName(kPayWeekly);
    SmallInt ref = 0;
    ASSERT_EQ(CARBONSUPPORT_FSOPEN(name, folder_, &ref), noErr);
    ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
    // 30 bytes are less than the 38 of an entry. The file is now 68 bytes long, and the next entry
    // has to start at 38. Appended at 68, it would leave the x bytes to be read as the second
    // entry.
    LongInt count = 30;
    ASSERT_EQ(FSWrite(ref, &count, std::string(30, 'x').data()), noErr);
    FSClose(ref);
    EZENTRYEDITOR_ADDEMPLOYEETOPERIODLIST("Abe, Bo", kPayWeekly);
    EXPECT_EQ(list(name.utf8().c_str()), (Names{"Zed, Al", "Abe, Bo"}));
}

TEST_F(EmployeeLists, ChooserAddsTheEmployeesNotOnTheCurrentList) {
    // The chooser's candidates come from the employee files in the folder, so each name needs a
    // file and not just a list entry.
    for (const char* name : {"Adam, Al", "Baker, Bob", "Carl, Cy", "Dunn, Di"}) makeEmployee(name, name);
    makeList("Master List", {"Baker, Bob"});
    // The candidates are Adam, Carl and Dunn: Add is dimmed until a row is
    // chosen; Carl is added, then all the others.
    user.waitDialog(kAddEmployeesDialog)
        .then([&] { EXPECT_EQ(user.itemText(1), "Add"); })
        .clickItem(1)
        .clickItemAt(4, RowPoint(1))
        .clickItem(1)
        .then([&] { EXPECT_EQ(list("Master List"), (Names{"Baker, Bob", "Carl, Cy"})); })
        .clickItem(5);
    // The queued steps run inside this call. Carl is in the file while the dialog is still open,
    // which the check between the steps shows, so each Add is stored at once.
    EXPECT_TRUE(EZENTRYEDITOR_ADDANEZENTRY());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(list("Master List"), (Names{"Adam, Al", "Baker, Bob", "Carl, Cy", "Dunn, Di"}));
    // With nobody left to add the chooser closes with a message.
    user.waitAlert().alertButton(1);
    // The command reports false when nobody was added, here because no candidate is left.
    EXPECT_FALSE(EZENTRYEDITOR_ADDANEZENTRY());
    EXPECT_EQ(alertTexts(), (Names{"All employees in the current company are already on the current list!"}));
    EXPECT_EQ(LastAlert().kind, kAlertStopAlert);

    // A double click adds its row at once; Return does nothing while no row
    // is chosen, and the arrow keys choose; Escape closes the chooser.
    makeList("Weekly Staff", {});
    // The list written above is empty, so all four employees are candidates again.
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Weekly Staff");
    user.waitDialog(kAddEmployeesDialog)
        .doubleClickItemAt(4, RowPoint(3))  // Dunn
        .key("return")
        .key("down")
        .key("down")  // Baker
        .key("return")
        .clickItemAt(4, RowPoint(5))  // below the last row: nothing chosen
        .key("return")
        .key("escape");
    // Dunn is added from row 3, which leaves Adam, Baker and Carl with no row chosen. The first
    // down arrow chooses Adam and the second Baker. After Baker is added two rows remain, so the
    // click on row 5 hits none. The command reports true although Escape closed it, because names
    // were added.
    EXPECT_TRUE(EZENTRYEDITOR_ADDANEZENTRY());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(list("Weekly Staff"), (Names{"Baker, Bob", "Dunn, Di"}));
    // Closing it without a choice adds nothing.
    makeList("Empty Staff", {});
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Empty Staff");
    user.waitDialog(kAddEmployeesDialog).clickItemAt(4, RowPoint(0)).clickItem(2);
    // Choosing a row isn't adding it: the first row was clicked, but item 2 closes the dialog and
    // the list stays empty.
    EXPECT_FALSE(EZENTRYEDITOR_ADDANEZENTRY());
    EXPECT_EQ(list("Empty Staff"), Names{});
}

TEST_F(EmployeeLists, RemovingTheThirdRowRemovesTheSecondEntry) {
    makeList("Master List", {"Adam", "Baker", "Carl"});
    // Row 0 is the stationery, which has no entry in the file, so the rows are one ahead of the
    // entries. Row 2 is Baker, the second entry. The \r in front of his name is a marker of the
    // row.
    showRows({"New Employee Settings", "Adam", "\rBaker", "Carl"}, 2);
    // Any answer but 1 keeps the entry.
    user.alertButton(2);
    EXPECT_FALSE(EZENTRYEDITOR_REMOVEANEZENTRY());
    EXPECT_EQ(list("Master List"), (Names{"Adam", "Baker", "Carl"}));
    // Return gives answer 1 here, the one that removes the entry. In the alert for deleting an
    // employee it gives the answer that keeps him.
    user.key("return");
    EXPECT_TRUE(EZENTRYEDITOR_REMOVEANEZENTRY());
    EXPECT_EQ(list("Master List"), (Names{"Adam", "Carl"}));
    // One alert for the refused attempt and one for the confirmed one.
    ASSERT_EQ(AlertCount(), 2u);
    EXPECT_EQ(LastAlert().alertID, kRemoveFromListAlert);
    EXPECT_EQ(LastAlert().kind, kAlertCautionAlert);
    EXPECT_EQ(LastAlert().answer, 1);
    // The row's marker is not part of the name; the list is named too.
    EXPECT_EQ(LastAlert().texts,
              Names{"Remove \"Baker\" from the list \"Master List\"?  The employee's file is kept."});

    // The stationery's row stands for no entry; no selection does nothing.
    showRows({"New Employee Settings", "Adam", "Carl"}, 0);
    // A confirming answer is queued, so the refusal comes from the command and not from the user.
    user.alertButton(1);
    EXPECT_FALSE(EZENTRYEDITOR_REMOVEANEZENTRY());
    showRows({"Adam", "Carl"}, -1);
    EXPECT_FALSE(EZENTRYEDITOR_REMOVEANEZENTRY());
    EXPECT_EQ(list("Master List"), (Names{"Adam", "Carl"}));
}

TEST_F(EmployeeLists, DeletingAnEmployeeRemovesHisFilesAndEntries) {
    makeEmployee("Baker, Bob", "Bob Baker");
    // The two suffixes .PRG and .EVAL are among these because deleting has to leave those files,
    // which is checked below.
    for (const char* suffix : {".RECS", ".LOGS", ".TXT", ".PRG", ".EVAL"})
        writeFile(std::string("emp/Baker, Bob") + suffix, "x");
    makeList("Master List", {"Adam, Al", "Baker, Bob", "Carl, Cy"});
    // A second list that isn't the current one, to see that deleting reaches other lists too.
    makeList("Weekly Staff", {"Baker, Bob", "Carl, Cy"});
    showRows({"New Employee Settings", "Adam, Al", "Baker, Bob", "Carl, Cy"}, 2);

    // Anything but 2 keeps him: Cancel, Return, and Escape, which answers
    // Cancel here although Delete is the other button.
    for (const char* step : {"alert button 1", "key return", "key escape", "key cmd-."}) {
        SCOPED_TRACE(step);
        // Each script waits for its own alert, so a step can't be used up before the question
        // appears.
        user.parse(std::string("wait alert\n") + step + "\n");
        EXPECT_FALSE(EZENTRYEDITOR_DELETEANEZENTRY());
        EXPECT_EQ(LastAlert().answer, 1);
        // The file is tested after each answer, which shows which of them would have deleted him.
        EXPECT_TRUE(exists("emp/Baker, Bob"));
    }
    EXPECT_EQ(LastAlert().alertID, kDeleteEmployeeAlert);
    EXPECT_EQ(LastAlert().kind, kAlertCautionAlert);
    EXPECT_NE(LastAlert().texts.at(0).find("delete \"Baker, Bob\"?"), std::string::npos) << LastAlert().texts.at(0);

    user.alertButton(2);
    EXPECT_TRUE(EZENTRYEDITOR_DELETEANEZENTRY());
    // The empty suffix is the employee file itself.
    for (const char* gone : {"", ".RECS", ".LOGS", ".TXT"}) EXPECT_FALSE(exists(std::string("emp/Baker, Bob") + gone)) << gone;
    for (const char* kept : {".PRG", ".EVAL"}) EXPECT_TRUE(exists(std::string("emp/Baker, Bob") + kept)) << kept;
    EXPECT_EQ(list("Master List"), (Names{"Adam, Al", "Carl, Cy"}));
    // He is gone from this list too, although it is neither current nor shown.
    EXPECT_EQ(list("Weekly Staff"), (Names{"Carl, Cy"}));
}

TEST_F(EmployeeLists, DeletingNeverLeavesTheEmployeesFolder) {
    // The file lies one level above the employees folder. In a Mac path two leading colons mean
    // the parent folder, so "::Evil" taken from there would reach it.
    writeFile("Evil", "keep me");
    makeList("Master List", {"Adam, Al"});
    showRows({"::Evil"}, 0);
    // The confirming button is queued, so the file isn't kept just because the user said no.
    user.alertButton(2);
    EXPECT_FALSE(EZENTRYEDITOR_DELETEANEZENTRY());
    EXPECT_EQ(readFile("Evil"), "keep me");
}

// Sets up one employee, Smith, John, with everything that carries his name: his files, two lists,
// three queued checks, the shown title and a selected row. Each test renames him through the
// dialog or tries to, then checks which of these changed. Weekly Staff is written out of order on
// purpose, since a rename sorts the lists it touches.
class RenameEmployee : public EmployeeLists {
protected:
    void SetUp() override {
        EmployeeLists::SetUp();
        makeEmployee("Smith, John", "John Smith");
        // Each file holds its own suffix as content, so after the rename a test can see that every
        // file arrived under the right name.
        for (const char* suffix : {".RECS", ".PRG", ".EVAL"}) writeFile(std::string("emp/Smith, John") + suffix, suffix);
        makeList("Master List", {"Adams, Al", "Smith, John", "Young, Yo"});
        makeList("Weekly Staff", {"Smith, John", "Adams, Al"});
        // Two of the three checks are his, one in capitals, so the rename has to find his name
        // without regard to case and can't stop at the first match.
        makeQueue({"Smith, John", "Young, Yo", "SMITH, JOHN"});
        rows_ = makeRows({"Adams, Al", "Smith, John", "Young, Yo"}, 1);
        TheTabData().title = Str255("Smith, John");
    }
    void makeQueue(const Names& names) {
        ASSERT_EQ(CARBONSUPPORT_CREATE(kPayrollQueueName, folder_, FourCC("DivA"), kPayrollQueueFileType), noErr);
        const SmallInt ref = HOpenResFile(0, folder_, Str255(kPayrollQueueName), fsRdWrPerm);
        ASSERT_NE(ref, -1);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // A queue entry of 404 bytes that is zero except for the name at its front, which is
            // the part queue() reads.
            Handle h = NewHandleClear(404);
            PStr<32> name(names[i]);
            std::memcpy(*h, &name, sizeof name);
            // The handle now belongs to the resource file and is released when that is closed.
            AddResource(h, kQueueEntryType, ResID(i + 1), Str255());
            WriteResource(h);
        }
        CloseResFile(ref);
    }
    // Steps that give the rename dialog a first and a last name and press Return.
    ScriptedUser& rename(const Names& names) {
        // This just queues steps. Several calls in a row stand for several attempts at the dialog
        // within one command. Item 5 is the first name and item 6 the last.
        user.waitDialog(kRenameDialog).clickItem(5);
        Replace(user, names.at(0)).clickItem(6);
        return Answer(user, names.at(1));
    }
    Names queue() {
        Names out;
        const SmallInt ref = HOpenResFile(0, folder_, Str255(kPayrollQueueName), fsRdPerm);
        // Reads the ids 1 to 3 that makeQueue gave in SetUp. A missing entry becomes an empty
        // name, so the places in the result still match the ids.
        for (ResID id = 1; id <= 3; ++id) {
            Handle h = Get1Resource(kQueueEntryType, id);
            PStr<32> name;
            if (h) std::memcpy(&name, *h, sizeof name);
            out.push_back(name.utf8());
        }
        CloseResFile(ref);
        return out;
    }
};

// However they are reached (the list pop-up of any tab, the Employees tab's
// Delete), the commands that change the employees and their lists need what
// the Employees tab needs: a login without it is refused with the message,
// and no file changes.
TEST_F(RenameEmployee, ALoginWithoutTheEmployeesTabChangesNoEmployeeAndNoList) {
    // Delete and Remove take their row from the main window's list, while Rename is given rows_.
    // Both have an employee selected, so a missing choice can't be the reason for the refusal.
    showRows({"Adams, Al", "Smith, John", "Young, Yo"}, 1);
    const struct {
        const char* name;
        std::function<bool()> run;
    } commands[] = {
        {"Delete Employee…", [] { return EZENTRYEDITOR_DELETEANEZENTRY(); }},
        {"Rename Employee…", [this] { return EZENTRYEDITOR_RENAMEENTRY(rows_); }},
        {"Remove from List", [] { return EZENTRYEDITOR_REMOVEANEZENTRY(); }},
        {"Add Employees to List…", [] { return EZENTRYEDITOR_ADDANEZENTRY(); }},
        {"New Employee List…", [] { return EZENTRYEDITOR_NEWEZENTRYLIST(true); }},
    };
    // A snapshot of the whole scratch home, so a change to any file would show, including one no
    // command is expected to touch.
    const filetree::Files before = filetree::Below(home());
    // No boxes; "The Liabilities tab" only; every box but "The Employees tab".
    for (LongInt bits : {0x0, 0x8, 0xD}) {
        for (const auto& c : commands) {
            // Names the command and the boxes in a failure, as the same checks run 15 times: 3
            // settings of the boxes with 5 commands.
            SCOPED_TRACE(std::string(c.name) + ", boxes " + std::to_string(bits));
            GLOBALVARIABLES_THESECURITY.signedIn = true;
            GLOBALVARIABLES_THESECURITY.accessBits = bits;
            // Steps left by the run before are dropped, so an unused answer can't pass for this
            // one.
            user.clear();
            user.alertButton(1);
            EXPECT_FALSE(c.run());
            // The one queued answer has been used, so the message did appear.
            EXPECT_TRUE(user.finished());
            EXPECT_EQ(LastAlert().texts.at(0), "You don't have security access to this feature.");
            EXPECT_TRUE(filetree::Below(home()) == before);
        }
    }
    // The security record is global and this fixture's TearDown doesn't reset it. Left signed in,
    // it would have later tests refused.
    GLOBALVARIABLES_THESECURITY = SecurityRec{};
    user.clear();
}

TEST_F(RenameEmployee, RenamesFilesQueueAndEveryList) {
    // With this mode set, the rename also has to refresh the name field, which the last check
    // reads.
    GLOBALVARIABLES_G_CURRENTMODE = 1;  // the Employees tab shows him
    // The dialog shows the first name (selected) and the last name.
    user.waitDialog(kRenameDialog).expectItemText(5, "John").expectItemText(6, "Smith");
    // 12 and 12 make 24, one over the limit of 23.
    rename({"Jonathan Joe", "Smithsonians"}).waitAlert().alertButton(1);  // 12 + 12
    rename({"", "Smith"}).waitAlert().alertButton(1);
    rename({"Jon", "Smith"});
    // All three attempts run inside this one call. After each message the dialog is back for the
    // next.
    EXPECT_TRUE(EZENTRYEDITOR_RENAMEENTRY(rows_));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(alertTexts(),
              (Names{"The two fields together can only be 23 characters or less.  Your entry is too long and can't be "
                     "used.  Please shorten it before going on.",
                     "You can't leave either of the fields blank on this dialog.  Please fill them both in or click "
                     "CANCEL."}));

    EXPECT_FALSE(exists("emp/Smith, John"));
    ASSERT_TRUE(exists("emp/Smith, Jon"));
    // The file name has the last name first; the record keeps the order in which the names are
    // spoken.
    EXPECT_EQ(readEmployee("Smith, Jon").name.utf8(), "Jon Smith");
    for (const char* suffix : {".RECS", ".PRG", ".EVAL"}) {
        EXPECT_FALSE(exists(std::string("emp/Smith, John") + suffix)) << suffix;
        EXPECT_EQ(readFile(std::string("emp/Smith, Jon") + suffix), suffix);
    }
    // Both of his checks have the new name, also the one stored in capitals, and Young's is left
    // alone.
    EXPECT_EQ(queue(), (Names{"Smith, Jon", "Young, Yo", "Smith, Jon"}));
    EXPECT_EQ(list("Master List"), (Names{"Adams, Al", "Smith, Jon", "Young, Yo"}));
    EXPECT_EQ(list("Weekly Staff"), (Names{"Adams, Al", "Smith, Jon"}));  // re-sorted
    EXPECT_EQ(TheTabData().title.utf8(), "Smith, Jon");
    EXPECT_EQ(multimaindlogs::NameFieldText().utf8(), "Jon Smith");
}

// The dialog's help button (in item 7's place) shows its quick help beside
// it when the help file is in the defaults folder; the button and the
// viewer go with the dialog.
TEST_F(RenameEmployee, TheHelpButtonShowsTheDialogsQuickHelp) {
    FSSpec spec{};
    // The result isn't tested, since the call reports a missing file for one that has yet to be
    // made, while still filling in the spec.
    FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Dodazer Ozeruroda"), &spec);
    ASSERT_TRUE(hmhelp::BuildHelpFile("set 32 Renaming\npage 321 A new name\n| Text.\n", spec, nullptr));
    std::vector<std::string> before, during;
    // Collects the titles of the visible windows at the moment it is called. It is used before and
    // after the click on the help button.
    const auto visibleTitles = [] {
        std::vector<std::string> titles;
        for (WindowPtr w : platform::AllWindows()) {
            Str255 title;
            GetWTitle(w, title);
            if (IsWindowVisible(w)) titles.push_back(title.utf8());
        }
        return titles;
    };
    Rect button{};
    user.waitDialog(kRenameDialog).then([&] {
        before = visibleTitles();
        // The button has a place only while the dialog is open, so its rectangle is fetched in a
        // step and not before the command.
        button = MYICONUTILS_GETICONLOCATION(kRenameHelpItem);
        user.clickAt(testsupport::GlobalPoint(
                         Point{SmallInt((button.top + button.bottom) / 2), SmallInt((button.left + button.right) / 2)}))
            .then([&] { during = visibleTitles(); });
        // Queued from inside the step, so it comes after the click and the look at the windows. It
        // closes the dialog without renaming.
        user.key("cmd-w");
    });
    EXPECT_FALSE(EZENTRYEDITOR_RENAMEENTRY(rows_));
    EXPECT_TRUE(user.finished());
    // A missing button would leave an empty rectangle, and the click would have gone to a wrong
    // place.
    EXPECT_FALSE(EmptyRect(&button));
    EXPECT_EQ(std::count(before.begin(), before.end(), "Dodazer Ozeruroda"), 0);
    EXPECT_EQ(std::count(during.begin(), during.end(), "Dodazer Ozeruroda"), 1);
    // The button is no longer known once the dialog is gone, and its rectangle is all zero.
    EXPECT_EQ(MYICONUTILS_GETICONLOCATION(kRenameHelpItem).right, 0);
    // Goes through all windows and not just the visible ones, so a viewer that was hidden but not
    // disposed would be found.
    for (WindowPtr w : platform::AllWindows()) {
        Str255 title;
        GetWTitle(w, title);
        EXPECT_NE(title.utf8(), "Dodazer Ozeruroda");
    }
    EXPECT_TRUE(exists("emp/Smith, John"));
}

TEST_F(RenameEmployee, TwentyThreeCharactersAreAcceptedAndTypedColonsAreNoPath) {
    // 11 and 12 make exactly 23, the most the dialog takes.
    rename({"Jonathan Ja", "Smith:Jones1"});  // 11 + 12
    EXPECT_TRUE(EZENTRYEDITOR_RENAMEENTRY(rows_));
    EXPECT_TRUE(alertTexts().empty());
    // The colon becomes a hyphen in the file name. With the comma and space between the names, 12
    // + 2 + 11 gives 25 characters.
    const std::string renamed = "Smith-Jones1, Jonathan Ja";  // 25 characters
    EXPECT_TRUE(exists("emp/" + renamed));
    // The record keeps the colon as typed; the change is made for the file name alone.
    EXPECT_EQ(readEmployee(renamed).name.utf8(), "Jonathan Ja Smith:Jones1");
    EXPECT_EQ(list("Master List"), (Names{"Adams, Al", renamed, "Young, Yo"}));
}

TEST_F(RenameEmployee, ANameOfAnotherEmployeeIsRefusedAndCancelChangesNothing) {
    makeEmployee("Young, Yo", "Yo Young");
    // "YOUNG, yo" differs from the existing "Young, Yo" in its capitals only and is still refused.
    // The dialog then comes back, and cmd-w cancels it.
    rename({"yo", "YOUNG"}).waitAlert().alertButton(1).waitDialog(kRenameDialog).key("cmd-w");
    EXPECT_FALSE(EZENTRYEDITOR_RENAMEENTRY(rows_));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(alertTexts(), (Names{"A file with the name \"YOUNG, yo\" already exists.  Please provide another name."}));
    EXPECT_EQ(readEmployee("Smith, John").name.utf8(), "John Smith");
    // Young's record is read too, to show that his file wasn't overwritten.
    EXPECT_EQ(readEmployee("Young, Yo").name.utf8(), "Yo Young");
    EXPECT_EQ(list("Master List"), (Names{"Adams, Al", "Smith, John", "Young, Yo"}));
    EXPECT_EQ(queue(), (Names{"Smith, John", "Young, Yo", "SMITH, JOHN"}));
}

// The new name equals the old one but for its capitals. His own file must not count as another
// employee's, so there is no refusal.
TEST_F(RenameEmployee, ChangingOnlyTheCaseRenamesButReportsNoChange) {
    rename({"JOHN", "SMITH"});
    // The command gives false here although the file, the record and the list entry were changed,
    // so its result can't be taken as a sign that nothing happened.
    EXPECT_FALSE(EZENTRYEDITOR_RENAMEENTRY(rows_));
    EXPECT_EQ(readEmployee("SMITH, JOHN").name.utf8(), "JOHN SMITH");
    EXPECT_EQ(list("Master List"), (Names{"Adams, Al", "SMITH, JOHN", "Young, Yo"}));
}

// A list's name is its file's name: the field takes no more than a file name
// holds, and the list is made with the name shown.
TEST_F(EmployeeLists, ANewListsNameTakesNoMoreThanAFileNameHolds) {
    const std::string typed = "Weekly Warehouse Staff of the North Yard";
    // Guards the test itself: a shorter sample would pass without reaching the limit.
    ASSERT_GT(typed.size(), 31u);
    Answer(user.waitDialog(kNewListDialog), typed);
    EXPECT_TRUE(EZENTRYEDITOR_NEWEZENTRYLIST(false));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // The surplus is dropped in the field without a message. Of the 40 characters typed, the first
    // 31 remain, ending in "the N".
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), typed.substr(0, 31));
    EXPECT_TRUE(exists("emp/" + typed.substr(0, 31)));
}

TEST_F(EmployeeLists, NewListIsRegisteredSortedAndBecomesCurrent) {
    // "Payroll Lists" already names a company and another list.
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    ASSERT_EQ(CARBONSUPPORT_CREATE(kPayrollListsName, defaults, FourCC("DivA"), kPayrollListsFileType), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(CARBONSUPPORT_FSOPEN(kPayrollListsName, defaults, &ref), noErr);
    // Kind 1 is a company and 3 an employee list. The two names leave room between them, so the
    // place of a new record shows whether the file is kept sorted.
    for (auto [name, kind] : {std::pair<const char*, SmallInt>{"Acme", 1}, {"Zed List", 3}}) {
        FileDefaults rec{};
        rec.name = PStr<32>(name);
        rec.kind = kind;
        // A record is 42 bytes, with the name at the front and the two-byte kind at the end.
        LongInt count = 42;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "FileDefaults"), noErr);
    }
    FSClose(ref);

    // The password items are hidden; the name field starts empty.
    user.waitDialog(kNewListDialog).expectItemText(5, "").then([&] {
        // The step runs while the dialog is open, so the front window is the dialog. Afterwards
        // its items couldn't be asked.
        DialogPtr d = GetDialogFromWindow(user.frontWindow());
        for (DialogItemIndex item : {6, 7, 8}) EXPECT_TRUE(platform::IsDialogItemHidden(d, item)) << item;
    });
    // Return on the empty field brings the message. The dialog then returns, and the next steps
    // give it a name.
    user.key("return").waitAlert().alertButton(1);
    Answer(user.waitDialog(kNewListDialog), "Managers");
    EXPECT_TRUE(EZENTRYEDITOR_NEWEZENTRYLIST(true));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(alertTexts(), (Names{"Please provide a name to save this list as!"}));
    EXPECT_EQ(LastAlert().kind, kAlertNoteAlert);
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), "Managers");
    // A new list is a file without entries: it exists but holds no bytes.
    EXPECT_EQ(readFile("emp/Managers"), "");
    const std::string lists = readFile("defaults/Payroll Lists");
    // Acme, Zed List and the new Managers make three records, 126 bytes.
    ASSERT_EQ(lists.size(), 3u * 42u);
    // Offset 42 is the second record, so Managers was placed between Acme and Zed List and not
    // added at the end.
    EXPECT_EQ(lists.substr(42, 9), std::string("\x08Managers"));
    // The low byte of the kind is the last byte of the record, as the high byte comes first.
    EXPECT_EQ(lists[42 + 41], 3);

    // Made again from the company screen: replaced (emptied) after the
    // question, not registered twice, still the current list.
    makeList("Sales", {"Adam"});
    // The current list is set to another name, so the check at the end shows that the command
    // itself made Sales current.
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Master List");
    // Button 2 declines, and the list is left for a second try at the dialog, where button 1
    // replaces it.
    Answer(user.waitDialog(kNewListDialog), "Sales").waitAlert().alertButton(2);  // keep the dialog open
    Answer(user.waitDialog(kNewListDialog), "Sales").waitAlert().alertButton(1);  // replace
    EXPECT_TRUE(EZENTRYEDITOR_NEWEZENTRYLIST(false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(LastAlert().alertID, kReplaceListAlert);
    EXPECT_EQ(LastAlert().texts, Names{"Replace existing \"Sales\"?"});
    // Adam was in this list, so an empty file shows that the old content is gone.
    EXPECT_EQ(readFile("emp/Sales"), "");
    // makeList wrote Sales without registering it, and the size shows that this call added no
    // record for it.
    EXPECT_EQ(readFile("defaults/Payroll Lists").size(), 3u * 42u);
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), "Sales");

    // A name that is no plain file name is refused; cancelling makes nothing.
    Answer(user.waitDialog(kNewListDialog), "::Out").waitAlert().alertButton(1).waitDialog(kNewListDialog).key("escape");
    // The refused name and the Escape are one call, which gives false and makes no list.
    EXPECT_FALSE(EZENTRYEDITOR_NEWEZENTRYLIST(true));
    EXPECT_TRUE(user.finished());
    // Taken as a path, "::Out" would have ended up beside the employees folder, in the scratch
    // home.
    EXPECT_FALSE(exists("Out"));
    // Cancelling also leaves the current list as it was.
    EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), "Sales");
}

}  // namespace
