// Finding an employee by a part of a text, the find dialog, and the subset
// of employees that becomes the current list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EZEntryEditor.h"
#include "company/LotsOfEmps.h"
#include "company/MultiMainDLogs.h"
#include "platform/Dialogs.h"
#include "platform/Scrap.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeScreenFixture.h"
#include "tests/company/ScriptedAnswers.h"

namespace {

TEST(StringMatches, PartOfTextIgnoringCaseAndDiacritics) {
    struct Case {
        const char* text;
        const char* pattern;
        bool found;
    } cases[] = {
        {"Smith, John", "smi", true},
        {"Smith, John", "JOHN", true},
        {"Smith, John", "Jones", false},
        {"Smith, John", "", false},          // an empty search finds nothing
        {"Müller, Ann", "MULLER", true},
        {"Ann", "Anne", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LOTSOFEMPS_STRINGMATCHES(Str255(c.text), Str255(c.pattern)), c.found) << c.text << " / " << c.pattern;
}

using employeescreentest::EmployeeScreenFixture;

class SubsetsFind : public EmployeeScreenFixture {
protected:
    void SetUp() override {
        EmployeeScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // The list box filled from the current list, as opening the company does.
        BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, 5);
    }
    void TearDown() override {
        LOTSOFEMPS_DISPOSE();
        EmployeeScreenFixture::TearDown();
    }
    static std::string rowText(SmallInt row) {
        char buffer[256];
        SmallInt len = sizeof buffer;
        LGetCell(buffer, &len, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
        std::string t(buffer, std::size_t(len > 0 ? len : 0));
        if (!t.empty() && (t[0] == '\r' || t[0] == '\x03')) t.erase(0, 1);
        return t;
    }
    static std::vector<std::string> listNames(const char* list) {
        std::vector<EZEntryRec> entries;
        EZReadList(Str255(list), entries);
        std::vector<std::string> out;
        for (const EZEntryRec& e : entries) out.push_back(Str255(e.name).utf8());
        return out;
    }
    // Runs a find: the field (1 ID, 2 SSN, 3 name), the match (1 exact, 2
    // contains) and the text; the position found.
    SmallInt find(SmallInt field, SmallInt match, const std::string& text) {
        user.clear();
        user.popup(4, field).popup(5, match).clickItem(6).key("end");
        for (int i = 0; i < 45; ++i) user.key("backspace");
        if (!text.empty()) user.type(text);
        user.clickItem(1);
        const SmallInt found = LOTSOFEMPS_SELECTFROMFIND();
        EXPECT_TRUE(user.finished());
        return found;
    }
    static std::size_t registryRecords() {
        SmallInt ref = 0;
        if (CARBONSUPPORT_FSOPEN(Str255("Payroll Lists"), GLOBALVARIABLES_ALTVREFS[0], &ref) != noErr) return 0;
        std::size_t n = 0;
        for (;;) {
            FileDefaults rec{};
            LongInt count = sizeof rec;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("FileDefaults")) != noErr) break;
            if (Str255(rec.name).utf8() == kModifiedMasterListName) ++n;
        }
        FSClose(ref);
        return n;
    }
};

// Name (contains, any case) and social security number (exact) find the
// employee's position in the current list; the Employees tab selects the row
// below it (row 0 is "New Employee Settings"). Nothing found, or Cancel: -2.
TEST_F(SubsetsFind, FindByNameAndBySSNGivesTheRow) {
    LOTSOFEMPS_SETUPLOTSOFEMPS(true, false);
    const auto& entries = GLOBALVARIABLES_LOTSOFEMPSDATA.entries;
    ASSERT_EQ(entries.size(), listNames("Master List").size());
    ASSERT_GE(entries.size(), 3u);
    const std::size_t target = entries.size() - 1;
    const std::string name = Str255(entries[target].name).utf8();
    const std::string ssn = Str255(entries[target].ssn).utf8();
    ASSERT_FALSE(ssn.empty());

    // The first entry whose name holds the typed part, whatever its case.
    std::string part = name.substr(0, std::min<std::size_t>(name.size(), 4));
    for (char& c : part) c = char(std::tolower(uint8_t(c)));
    SmallInt expected = -2;
    for (std::size_t i = 0; i < entries.size() && expected < 0; ++i)
        if (LOTSOFEMPS_STRINGMATCHES(Str255(entries[i].name), Str255(part))) expected = SmallInt(i);
    const SmallInt byName = find(3, 2, part);
    EXPECT_EQ(byName, expected);
    EXPECT_EQ(rowText(SmallInt(byName + 1)), Str255(listNames("Master List")[std::size_t(byName)]).utf8());

    const SmallInt bySSN = find(2, 1, ssn);
    EXPECT_EQ(bySSN, SmallInt(target));
    EXPECT_EQ(rowText(SmallInt(bySSN + 1)), listNames("Master List")[target]);

    EXPECT_EQ(find(2, 1, ssn.substr(0, 3)), -2);  // exact needs the whole number
    EXPECT_EQ(find(3, 2, ""), -2);                // an empty text finds nothing
    user.clear();
    user.clickItem(2);
    EXPECT_EQ(LOTSOFEMPS_SELECTFROMFIND(), -2);
}

// The Find dialog takes the edit keys: Command-A selects the text typed, so
// that a paste (Command-V) replaces it instead of being added to it, and
// Command-C copies it to the clipboard; Escape and Command-W close the dialog
// as Cancel does, finding nothing.
TEST_F(SubsetsFind, TheFindDialogTakesTheEditKeysAndEscapeClosesIt) {
    LOTSOFEMPS_SETUPLOTSOFEMPS(true, false);
    const auto& entries = GLOBALVARIABLES_LOTSOFEMPSDATA.entries;
    ASSERT_GE(entries.size(), 2u);
    const SmallInt target = SmallInt(entries.size() - 1);
    const std::string ssn = Str255(entries[std::size_t(target)].ssn).utf8();
    ASSERT_FALSE(ssn.empty());
    ZeroScrap();
    PutScrap(long(ssn.size()), kScrapFlavorTypeText, ssn.data());
    user.clear();
    user.popup(4, 2).popup(5, 1).clickItem(6).type("Shah").key("cmd-a").key("cmd-v").expectItemText(6, ssn);
    user.clickItem(1);
    EXPECT_EQ(LOTSOFEMPS_SELECTFROMFIND(), target);
    EXPECT_TRUE(user.finished());

    for (const char* closing : {"escape", "cmd-w"}) {
        SCOPED_TRACE(closing);
        user.clear();
        user.clickItem(6).key("cmd-a").type("Lopez").key("cmd-a").key("cmd-c").key(closing);
        EXPECT_EQ(LOTSOFEMPS_SELECTFROMFIND(), -2);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "Lopez");
    }
}

// The find index built at start follows the employees saved, deleted and
// renamed since: a new employee is found by name and SSN, and every other
// find gives the position the list has now (the row the tab opens).
TEST_F(SubsetsFind, FindFollowsSavesDeletionsAndRenames) {
    LOTSOFEMPS_SETUPLOTSOFEMPS(true, false);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const auto readMaster = [&](const char* file) {
        NewRecord rec{};
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, folder, Str255(file), fsRdPerm, &ref), noErr) << file;
        LongInt count = sizeof rec;
        PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
        FSClose(ref);
        return rec;
    };
    const auto writeMaster = [&](const char* file, const NewRecord& rec) {
        SmallInt ref = 0;
        if (HOpenDF(0, folder, Str255(file), fsRdWrPerm, &ref) != noErr) {
            ASSERT_EQ(HCreate(0, folder, Str255(file), kEmployeeListCreator, kEmployeeFileType), noErr);
            ASSERT_EQ(HOpenDF(0, folder, Str255(file), fsRdWrPerm, &ref), noErr);
        }
        LongInt count = sizeof rec;
        NewRecord copy = rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &copy, Str255("NewRecord")), noErr);
        FSClose(ref);
    };
    const auto positionOf = [&](const char* file) {
        const std::vector<std::string> names = listNames("Master List");
        const auto at = std::find(names.begin(), names.end(), file);
        return at == names.end() ? SmallInt(-2) : SmallInt(at - names.begin());
    };

    // Hired and saved: a file and its place in the list, before every other name.
    NewRecord hired = readMaster("Carter, James");
    hired.name = PStr<40>("Aaron Abbott");
    hired.ssn = PStr<12>("987-65-4320");
    writeMaster("Abbott, Aaron", hired);
    ASSERT_EQ(EZAddToList(Str255("Master List"), Str255("Abbott, Aaron"), true), noErr);
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, 5);
    EXPECT_EQ(find(3, 1, "Aaron Abbott"), positionOf("Abbott, Aaron"));
    EXPECT_EQ(find(2, 1, "987-65-4320"), positionOf("Abbott, Aaron"));
    EXPECT_EQ(find(3, 1, "Priya Shah"), positionOf("Shah, Priya"));
    EXPECT_EQ(rowText(SmallInt(positionOf("Shah, Priya") + 1)), "Shah, Priya");

    // Renamed: the new name is found, the old one no more.
    NewRecord renamed = readMaster("Shah, Priya");
    renamed.name = PStr<40>("Priya Rao");
    writeMaster("Shah, Priya", renamed);
    EXPECT_EQ(find(3, 1, "Priya Rao"), positionOf("Shah, Priya"));
    EXPECT_EQ(find(3, 1, "Priya Shah"), -2);

    // Deleted: the list without the new employee; the others move back up.
    {
        std::vector<EZEntryRec> entries;
        ASSERT_TRUE(EZReadList(Str255("Master List"), entries));
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, Str255("Master List"), fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        for (EZEntryRec& e : entries) {
            if (Str255(e.name).utf8() == "Abbott, Aaron") continue;
            LongInt count = sizeof e;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("EZEntryRec")), noErr);
        }
        FSClose(ref);
        ASSERT_EQ(HDelete(0, folder, Str255("Abbott, Aaron")), noErr);
    }
    EXPECT_EQ(find(3, 1, "Aaron Abbott"), -2);
    EXPECT_EQ(find(3, 1, "Priya Rao"), positionOf("Shah, Priya"));
}

// With the option set, the set-up runs the subset dialog: only the ticked
// employee is in "Modified Master List", which becomes the current list (the
// list box and the find index follow it). A second run adds no second
// registry record.
TEST_F(SubsetsFind, SubsetBecomesTheCurrentList) {
    TheDefaults().prefFlags |= LongInt(1u << pfEmployeeSubset);
    const std::vector<std::string> master = listNames("Master List");
    ASSERT_GE(master.size(), 3u);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        user.clear();
        user.clickItem(3);  // untick every row
        user.then([] {
            // A click on the second row's name, then OK.
            platform::ScriptedUser& u = platform::ScriptedUser::Get();
            ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(u.frontWindow()), 6);
            ASSERT_NE(list, nullptr);
            const SmallInt height = (*list).cellSize.v;
            u.clickItemAt(6, Point{SmallInt(height + height / 2), 10}).clickItem(1);
        });
        LOTSOFEMPS_SETUPLOTSOFEMPS(run == 0, true);
        EXPECT_TRUE(user.finished());

        EXPECT_EQ(listNames(kModifiedMasterListName), std::vector<std::string>{master[1]});
        EXPECT_EQ(Str255(TheDefaults().fileNames[kFileEmployeeList]).utf8(), kModifiedMasterListName);
        ASSERT_EQ(LRowCount(GLOBALVARIABLES_EZEMPLIST), 2);
        EXPECT_EQ(rowText(0), "New Employee Settings");
        EXPECT_EQ(rowText(1), master[1]);
        ASSERT_EQ(GLOBALVARIABLES_LOTSOFEMPSDATA.entries.size(), 1u);
        EXPECT_EQ(registryRecords(), 1u);
    }

    // The option clear: no subset dialog (the script holds nothing to answer it).
    TheDefaults().prefFlags &= ~LongInt(1u << pfEmployeeSubset);
    user.clear();
    LOTSOFEMPS_SETUPLOTSOFEMPS(false, true);
    EXPECT_EQ(GLOBALVARIABLES_LOTSOFEMPSDATA.entries.size(), 1u);
}

// The floating toolbar, covered by the subset dialog, is drawn again after it.
TEST_F(SubsetsFind, TheToolbarIsDrawnAgainAfterTheSubsetDialog) {
    TheDefaults().prefFlags |= LongInt(1u << pfEmployeeSubset);
    GLOBALVARIABLES_G_TOOLBARWINDOW = GetNewDialog(30000, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(GLOBALVARIABLES_G_TOOLBARWINDOW, nullptr);
    WindowPtr toolbar = GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW);
    BeginUpdate(toolbar);
    EndUpdate(toolbar);
    ASSERT_FALSE(IsWindowUpdatePending(toolbar));
    user.clear();
    user.clickItem(1);
    LOTSOFEMPS_SETUPLOTSOFEMPS(true, true);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(IsWindowUpdatePending(toolbar));
    DisposeDialog(GLOBALVARIABLES_G_TOOLBARWINDOW);
    GLOBALVARIABLES_G_TOOLBARWINDOW = nullptr;
}

}  // namespace
