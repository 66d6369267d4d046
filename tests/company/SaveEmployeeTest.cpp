// Saving the employee loaded on the Employees tab: the screen's refusal, new
// employees and their names, the pay-period lists, pay changes, templates and
// failures.
#include <gtest/gtest.h>

#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/company/ScriptedAnswers.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

using namespace employeetest;
using namespace scriptedanswers;
using platform::ScriptedUser;

// The stub below is registered as a plain function, so its answer and its call count live at file
// scope. SetUp resets both, since they outlive each fixture object.
bool gScreenAccepts = true;
int gScreenCalls = 0;
bool Screen() {
    ++gScreenCalls;
    return gScreenAccepts;
}

class SaveEmployee : public EmployeeFixture {
protected:
    // Steps are queued on this shared script before the call that uses them up, because the save
    // only returns after its alerts and dialogs have been answered. finished() afterwards shows
    // that each expected window really came up.
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        gScreenAccepts = true;
        gScreenCalls = 0;
        diskutils::SetEmployeeScreenSave(&Screen);
        // Settings refer to items by position in these lists, counted from 0: MakeStationery's
        // deduction 1 is "Dues", and income 0 is "Shift Pay".
        WriteItems(kItemIncome, {"Shift Pay"});
        WriteItems(kItemDeduction, {"Federal Tax", "Dues"});
        WriteItems(kItemEmployer, {"FUTA"});
        // The list starts as an existing but empty file, so a name found in it later was put there
        // by a save.
        ASSERT_EQ(HCreate(0, emp_, "Master List", kEmployeeListCreator, kEmployeeListFileType), noErr);
    }

    // Opens an existing employee and sets the tab fields to match. With untitled false, the save
    // writes to the file named in the title instead of choosing a new name. A failed ASSERT in
    // here only leaves this helper, and the calling test goes on.
    void Load(const std::string& name) {
        DISKUTILS_NEWOPENFILE(false, SpecOf(name));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        TheTabData().title = Str255(name);
        TheTabData().folderID = emp_;
        TheTabData().untitled = false;
    }

    // A new employee from "Default Stationery", with the name typed in the name field.
    void NewFromStationery(const char* typed) {
        DISKUTILS_NEWOPENFILE(true, SpecOf(""));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        // The title is only a placeholder. A successful save replaces it with the file name built
        // from the name field, so "John Smith" ends as the title "Smith, John".
        TheTabData().title = Str255("Untitled");
        TheTabData().untitled = true;
        TheTabData().changed = true;
        multimaindlogs::NameFieldText() = Str255::fromBytes(typed);
    }

    // Writes the template that new employees start from: an hourly income and a deduction, plus
    // the resources a save is expected to carry into the new file. Call it before
    // NewFromStationery, which opens a new employee based on this file.
    void MakeStationery() {
        NewRecord s = Employee("", 0.0, kPayBiweekly, true);
        OtherRecord dues = Setting(kItemDeduction, 1, 5.0, Bit(dtMisc));
        // The deduction points at exemption list 140, which is stored in the same file a few lines
        // down. The two ids must agree.
        dues.exemptionID = 140;
        WriteEmployee("Default Stationery", s, {Setting(kItemIncome, 0, 0.0, Bit(itHourly)), dues}, 0, kStationeryFileType);
        const uint8_t shelter[4] = {0, 1, 0, 0};
        PutRes("Default Stationery", emp_, kExemptionListType, 140, shelter, sizeof shelter, "raw data");
        // Three rule resources go into the income sources file rather than the stationery. Each is
        // filled with its own byte value, so a copy found in an employee file can be traced to its
        // source. Ids 128 and 130 lie in the copied range 128 to 135; id 140 lies outside it and
        // must stay behind.
        Bytes rule(42, 0x01);
        PutRes(kIncomeSourcesName, items_, kHoursRulesResType, 128, rule.data(), Size(rule.size()), "raw data");
        rule.assign(42, 0x03);
        PutRes(kIncomeSourcesName, items_, kHoursRulesResType, 130, rule.data(), Size(rule.size()), "raw data");
        rule.assign(42, 0x09);
        PutRes(kIncomeSourcesName, items_, kHoursRulesResType, 140, rule.data(), Size(rule.size()), "raw data");
    }

    // Returns the names in stored order. A list that cannot be read gives the same empty result as
    // a list without entries, so a test that must prove no list file was made has to check for the
    // file itself.
    std::vector<std::string> ListNames(const std::string& list) {
        std::vector<EZEntryRec> entries;
        std::vector<std::string> names;
        if (!EZReadList(Str255(list), entries)) return names;
        for (const EZEntryRec& e : entries) names.push_back(e.name.utf8());
        return names;
    }

    // Walks the employees folder by index, starting at 1, until the lookup fails. Lists and pay
    // histories are included along with employees, so comparing two results reveals any added,
    // removed or renamed file.
    std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        CatInfo info;
        for (SmallInt i = 1; GetCatInfo(0, emp_, i, Str255(), &info) == noErr; ++i) names.push_back(info.name.utf8());
        return names;
    }
};

// A screen that refuses its values: nothing is written and the save has not succeeded.
TEST_F(SaveEmployee, ScreenRefusalWritesNothing) {
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 19.99, kPayWeekly, true), {Setting(kItemIncome, 0, 19.99, Bit(itHourly))});
    PutRes("Doe, Jane", kVersionResType, 0, VersionRec{2}, "VersionHndl");
    Load("Doe, Jane");
    // Both snapshots are taken after loading, so whatever opening the file does to the folder is
    // not blamed on the save.
    const Bytes data = DataForkBytes("Doe, Jane");
    const auto names = FolderNames();
    // Going from 19.99 to 25.0 would add a pay change if the save went ahead. That gives the later
    // count of 0 its meaning.
    Loaded().payRate = 25.0;
    GLOBALVARIABLES_DIRTY = true;
    TheTabData().changed = true;
    gScreenAccepts = false;

    EXPECT_FALSE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_EQ(gScreenCalls, 1);
    EXPECT_EQ(DataForkBytes("Doe, Jane"), data);
    EXPECT_EQ(CountRes("Doe, Jane", kPayChangeResType), 0);
    EXPECT_FALSE(ResBytes("Doe, Jane", kCustomFieldsResType, 128)) << "no resource was written either";
    EXPECT_EQ(FolderNames(), names);
    // Both change marks must survive a refusal, otherwise the edited rate would look saved while
    // the file still holds 19.99.
    EXPECT_TRUE(GLOBALVARIABLES_DIRTY);
    EXPECT_TRUE(TheTabData().changed);

    // A new employee refused by the screen: no name is asked (the naming
    // dialog would wait for an answer the script doesn't give), no file is made.
    DISKUTILS_NEWCLOSEFILE();
    NewFromStationery("John Smith");
    EXPECT_FALSE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_EQ(AlertCount(), 0u);
    EXPECT_EQ(FolderNames(), names);
    EXPECT_TRUE(ListNames("Master List").empty());
    EXPECT_TRUE(TheTabData().untitled);
}

// Two rounds save the same new employee under different current lists. When the current list is
// "Master List" itself, the name must be added once and the message must name one list; with
// "Weekly Crew" the name goes into both lists and the message names both.
TEST_F(SaveEmployee, NewEmployeeGetsItsFileListsPayHistoryAndTemplateData) {
    struct Case {
        const char* currentList;
        std::string message;
    };
    const Case cases[] = {
        {"Master List",
         "File \"Smith, John\" saved in the employees folder and added to the employee list \"Master List\"."},
        {"Weekly Crew",
         "File \"Smith, John\" saved in the employees folder and added to the employee lists \"Master List\" and "
         "\"Weekly Crew\"."},
    };
    MakeStationery();
    ASSERT_EQ(HCreate(0, emp_, "Weekly Crew", kEmployeeListCreator, kEmployeeListFileType), noErr);
    // The flag is a negative one: clearing it turns the automatic pay-period lists on, which the
    // biweekly list check below depends on.
    TheDefaults().prefFlags &= ~Bit(pfNoActiveInactiveLists);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentList);
        TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(c.currentList);
        NewFromStationery("John Smith");
        user.waitAlert().alertButton(1);
        ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
        EXPECT_TRUE(user.finished());

        FInfo info{};
        ASSERT_EQ(HGetFInfo(0, emp_, "Smith, John", &info), noErr);
        EXPECT_EQ(info.fdType, kEmployeeFileType);
        ASSERT_EQ(HGetFInfo(0, emp_, "Smith, John.RECS", &info), noErr);
        EXPECT_EQ(info.fdType, FourCC("Pr08"));
        EXPECT_TRUE(DataForkBytes("Smith, John.RECS").empty());
        // The data fork is 806 bytes for the employee plus 104 for each setting. The stationery
        // has two settings, so the new file holds 806 + 208 = 1014 bytes.
        EXPECT_EQ(DataForkBytes("Smith, John").size(), 806u + 2 * 104u);
        EXPECT_EQ(StoredNewRecord("Smith, John").payPeriod, kPayBiweekly);

        EXPECT_EQ(ListNames("Master List"), std::vector<std::string>{"Smith, John"});
        // In the first round "Weekly Crew" exists but is not the current list, so it must stay
        // empty.
        EXPECT_EQ(ListNames("Weekly Crew"), std::string(c.currentList) == "Weekly Crew"
                                                ? std::vector<std::string>{"Smith, John"}
                                                : std::vector<std::string>{});
        EXPECT_EQ(ListNames(PayPeriodListName(kPayBiweekly).utf8()), std::vector<std::string>{"Smith, John"});
        EXPECT_EQ(TheDefaults().fileNames[kFileEmployeeList].utf8(), c.currentList) << "the current list is restored";

        EXPECT_EQ(ResBytes("Smith, John", kExemptionListType, 140), (Bytes{0, 1, 0, 0}));
        EXPECT_EQ(ResBytes("Smith, John", kHoursRulesResType, 128), Bytes(42, 0x01));
        EXPECT_EQ(ResBytes("Smith, John", kHoursRulesResType, 130), Bytes(42, 0x03));
        EXPECT_FALSE(ResBytes("Smith, John", kHoursRulesResType, 140)) << "only ids 128 to 135";
        // The stationery was written without a version resource, and the employee saved from it
        // gets version 2.
        EXPECT_EQ(ResRecord<VersionRec>("Smith, John", kVersionResType, 0, "VersionHndl")->version, 2);

        ASSERT_NE(user.lastAlert(), nullptr);
        // The failed save in FileThatCannotBeWrittenIsNoSuccess uses alert 1045 too, so the id
        // alone does not prove success. The note kind and the text do.
        EXPECT_EQ(LastAlert().alertID, 1045);
        EXPECT_EQ(LastAlert().kind, kAlertNoteAlert);
        EXPECT_EQ(LastAlert().texts, std::vector<std::string>{c.message});
        EXPECT_EQ(TheTabData().title.utf8(), "Smith, John");
        EXPECT_FALSE(TheTabData().untitled);
        EXPECT_FALSE(TheTabData().changed);
        EXPECT_FALSE(GLOBALVARIABLES_DIRTY);
        EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), "Smith, John");
        EXPECT_EQ(TheDefaults().fileDirIDs[kFileEmployee], emp_);

        // The next round starts from an empty employees folder again.
        DISKUTILS_NEWCLOSEFILE();
        // If these files stayed, "Smith, John" would be taken in the next round and the naming
        // dialog would open, which this script does not answer.
        for (const char* n : {"Smith, John", "Smith, John.RECS"}) ASSERT_EQ(HDelete(0, emp_, n), noErr);
        for (const char* n : {"Master List", "Weekly Crew"}) {
            SmallInt ref = 0;
            ASSERT_EQ(HOpenDF(0, emp_, n, fsRdWrPerm, &ref), noErr);
            // Cutting the file to length 0 drops the entries but keeps the list file, with its
            // type, as it was before the first round.
            SetEOF(ref, 0);
            FSClose(ref);
        }
        // This list was made by the save, not by the test, so it is deleted instead of emptied and
        // the next round has to create it again.
        ASSERT_EQ(HDelete(0, emp_, PayPeriodListName(kPayBiweekly)), noErr);
    }
}

// Names that are empty, too long or taken open the naming dialog; its answer
// is tested the same way, and Cancel ends the save with nothing written.
TEST_F(SaveEmployee, NamingDialogGuardsTheNewFileName) {
    MakeStationery();
    // This employee has no settings, so its file is exactly 806 bytes. The last check of the test
    // uses that to show that no case replaced it with a copy of the two-setting stationery, which
    // would be 1014 bytes.
    WriteEmployee("Smith, John", Employee("John Smith", 10.0, kPayWeekly, true), {});
    WriteEmployee("Lee-Ray, Ann", Employee("Ann Lee-Ray", 10.0, kPayWeekly, true), {});
    writeFile("Employee Files/A:B", "someone else");           // shows as "A/B"
    writeFile("Employee Files/Gone, Old.RECS", "old history");  // a pay history without its employee

    struct Case {
        const char* typed;
        const char* asked;                 // the message the dialog opens with
        std::vector<const char*> answers;  // nullptr: Cancel (Escape, or Command-W)
        const char* created;               // nullptr: nothing
        std::vector<std::string> alerts;   // the refusals of typed answers
    };
    const std::string exists = "A file with the name \"Smith, John\" already exists!  Please provide a different name.";
    const std::string empty = "You must provide a name to save the employee as before continuing.";
    // Names may have up to 25 characters. Here the parts are 21 letters, a comma and a space, and
    // 13 letters: 36 in all, so 11 too many. The check applies to the rearranged "Last, First"
    // form, not to the text typed in the field.
    const std::string longName = "The name \"Nopqrstuvwxyzabcdefgh, Abcdefghijklm\" is 11 characters too long to be used.  Please shorten it.";
    // A name of two words from the name field is turned round, and a colon becomes a hyphen: "Ann
    // Lee:Ray" gives "Lee-Ray, Ann". One word stays as it is. Answers typed in the dialog keep
    // their word order, so "Jo Doe" is saved as "Jo Doe", but colons are still replaced, as in
    // "Smith- John". Names are compared without regard to case, so "a/b" clashes with "A/B". The
    // alphabet of 26 letters is refused by one character, and its first 25 letters are accepted.
    const Case cases[] = {
        {"John Smith", exists.c_str(), {nullptr}, nullptr, {}},
        {"Ann Lee:Ray", "A file with the name \"Lee-Ray, Ann\" already exists!  Please provide a different name.", {nullptr}, nullptr, {}},
        {"A/B", "A file with the name \"A/B\" already exists!  Please provide a different name.", {nullptr}, nullptr, {}},
        {"a/b", "A file with the name \"a/b\" already exists!  Please provide a different name.", {"A/B", "A-B"}, "A-B",
         {"A file with the name \"A/B\" already exists!  Please provide a different name."}},
        {"Old Gone", "A file with the name \"Gone, Old\" already exists!  Please provide a different name.", {nullptr}, nullptr, {}},
        {"", empty.c_str(), {"", "Jo Doe"}, "Jo Doe", {empty}},
        {"Abcdefghijklm Nopqrstuvwxyzabcdefgh", longName.c_str(), {"Nopqrstuvwxyzabcdefgh, Abcdefghijklm", "Nopq, Abcd"}, "Nopq, Abcd", {longName}},
        {"Abcdefghijklmnopqrstuvwxyz", "The name \"Abcdefghijklmnopqrstuvwxyz\" is 1 characters too long to be used.  Please shorten it.",
         {"Abcdefghijklmnopqrstuvwxy"}, "Abcdefghijklmnopqrstuvwxy", {}},
        {"john SMITH", "A file with the name \"SMITH, john\" already exists!  Please provide a different name.",
         {"smith, JOHN", "Smith: John"}, "Smith- John",
         {"A file with the name \"smith, JOHN\" already exists!  Please provide a different name."}},
    };
    // Flipped at each cancel so that both keys are tried: the first cancelled case uses Command-W,
    // the second Escape, and so on.
    bool commandW = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Shown alerts add up over the cases, so each case looks only at those from this index on.
        const std::size_t alertsBefore = AlertCount();
        const auto before = FolderNames();
        NewFromStationery(c.typed);
        // The reason the field's name was turned down appears inside the dialog as item 3, not as
        // an alert. That is why it is listed in "asked" and not among the case's alerts.
        user.waitDialog(615).expectItemText(3, c.asked);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            if (!c.answers[i]) {
                user.key((commandW = !commandW) ? "cmd-w" : "escape");
                continue;
            }
            Answer(user, c.answers[i]);
            // Every typed answer but an accepted last one is refused in an alert.
            if (!(c.created && i + 1 == c.answers.size())) user.waitAlert().alertButton(1).waitDialog(615);
        }
        if (c.created) user.waitAlert().alertButton(1);  // the note that the employee was saved
        // This one call plays the whole script of the case, from the dialog's first appearance to
        // the saved note or the cancel.
        const bool saved = MULTIMAINDLOGS_SAVEEMPDATA();
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(saved, c.created != nullptr);
        std::vector<std::string> refusals;
        for (std::size_t i = alertsBefore; i < AlertCount(); ++i) {
            const platform::ShownAlert& a = platform::ShownAlerts()[i];
            // Refusals are stop alerts. The note that confirms a save is left out here, so a case
            // with one accepted answer and no refused ones compares equal to an empty list.
            if (a.kind == kAlertStopAlert) refusals.push_back(a.texts.at(0));
        }
        EXPECT_EQ(refusals, c.alerts);
        std::vector<std::string> expected = before;
        if (c.created) {
            EXPECT_TRUE(FileExists(c.created));
            EXPECT_EQ(TheTabData().title.utf8(), c.created);
            EXPECT_EQ(multimaindlogs::NameFieldText().utf8(), c.created);
        } else {
            EXPECT_EQ(FolderNames(), before) << "nothing is made when the dialog is cancelled";
            EXPECT_TRUE(TheTabData().untitled);
        }
        // The employee has to be closed before the next case opens another one. The files created
        // so far stay in the folder, which is why the folder snapshot is taken anew for each case.
        DISKUTILS_NEWCLOSEFILE();
    }
    // The two decoy files must keep their contents: a clash may only lead to a question, never to
    // overwriting.
    EXPECT_EQ(readFile("Employee Files/A:B"), "someone else");
    EXPECT_EQ(readFile("Employee Files/Gone, Old.RECS"), "old history");
    EXPECT_EQ(DataForkBytes("Smith, John").size(), 806u);
}

TEST_F(SaveEmployee, PayPeriodChangeMovesTheEmployeeBetweenPeriodLists) {
    TheDefaults().prefFlags &= ~Bit(pfNoActiveInactiveLists);
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 10.0, kPayWeekly, true), {});
    const Str255 weekly = PayPeriodListName(kPayWeekly), biweekly = PayPeriodListName(kPayBiweekly);
    // Only the weekly list is made by hand. The biweekly one does not exist yet, so the save has
    // to create it when the employee moves there.
    ASSERT_EQ(HCreate(0, emp_, weekly, kEmployeeListCreator, kEmployeeListFileType), noErr);
    ASSERT_EQ(EZAddToList(weekly, "Doe, Jane", true), noErr);
    // A second entry shows that the move takes out one name and leaves the rest of the list alone.
    // An entry here needs no employee file of its own.
    ASSERT_EQ(EZAddToList(weekly, "Roe, Rick", true), noErr);

    Load("Doe, Jane");
    Loaded().payPeriod = kPayBiweekly;
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_EQ(ListNames(weekly.utf8()), std::vector<std::string>{"Roe, Rick"});
    EXPECT_EQ(ListNames(biweekly.utf8()), std::vector<std::string>{"Doe, Jane"});

    // With the automatic lists off, neither list changes.
    TheDefaults().prefFlags |= Bit(pfNoActiveInactiveLists);
    // The employee goes back to weekly with the flag set. The file must store the new period while
    // both lists keep their entries, so the lists can then differ from the stored period.
    Loaded().payPeriod = kPayWeekly;
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_EQ(ListNames(weekly.utf8()), std::vector<std::string>{"Roe, Rick"});
    EXPECT_EQ(ListNames(biweekly.utf8()), std::vector<std::string>{"Doe, Jane"});
    EXPECT_EQ(StoredNewRecord("Doe, Jane").payPeriod, kPayWeekly);
}

// A rate change is recorded once, in whole cents, rounded.
TEST_F(SaveEmployee, RateChangeIsRecordedOnceInRoundedCents) {
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 19.99, kPayWeekly, true), {});
    // An earlier change already occupies id 0, so the save must append at ids 1 and 2 and not
    // write over the history.
    PayChangeRec first{};
    first.date = LongWord(platform::MacSeconds(2023, 1, 2, 1, 1, 1));
    first.item = PStr<32>("Regular Pay");
    PutRes("Doe, Jane", kPayChangeResType, 0, first, "PayChangeHndl");
    Load("Doe, Jane");
    // Recorded changes carry the day with a fixed time of 1:01:01, as the seeded record does.
    const LongWord today = LongWord(platform::MacSeconds(2024, 6, 15, 1, 1, 1));

    Loaded().payRate = 21.5;
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    // With the rate unchanged, this save must add nothing. The seeded record and the two real
    // changes make 3; a repeat would make it 4.
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());  // no further change
    Loaded().payRate = 22.35;
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());

    ASSERT_EQ(CountRes("Doe, Jane", kPayChangeResType), 3);
    const auto second = ResRecord<PayChangeRec>("Doe, Jane", kPayChangeResType, 1, "PayChangeHndl");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->date, today);
    // 19.99 has no exact binary form, and multiplied by 100 it falls just under 1999. Cutting off
    // the fraction would store 1998, so the amount has to be rounded.
    EXPECT_EQ(second->oldAmount, 1999);
    EXPECT_EQ(second->newAmount, 2150);
    EXPECT_EQ(second->item.utf8(), "Regular Pay");
    const auto third = ResRecord<PayChangeRec>("Doe, Jane", kPayChangeResType, 2, "PayChangeHndl");
    ASSERT_TRUE(third);
    // The old amount is the rate of the previous save, 21.50, not the 19.99 that was first loaded.
    // Each successful save therefore has to move the rate that later changes are measured against.
    EXPECT_EQ(third->oldAmount, 2150);
    EXPECT_EQ(third->newAmount, 2235);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTPAYCHANGE, nullptr);
    EXPECT_DOUBLE_EQ(StoredNewRecord("Doe, Jane").payRate, 22.35);
}

TEST_F(SaveEmployee, VersionOneIsKeptAndAMissingVersionBecomesTwo) {
    // One round stores version 1 and the other stores no version at all, so the same steps show
    // both that 1 is not raised and that a missing version becomes 2.
    for (const std::optional<SmallInt> stored : {std::optional<SmallInt>(1), std::optional<SmallInt>()}) {
        const std::string name = stored ? "One, Ver" : "None, Ver";
        WriteEmployee(name, Employee("Ver", 10.0, kPayWeekly, true), {});
        if (stored) PutRes(name, kVersionResType, 0, VersionRec{*stored}, "VersionHndl");
        // A pay history that exists but cannot be opened keeps the loaded version as it was.
        SmallInt busy = 0;
        WriteRecs(name, {});
        // Holding the history open for writing makes a second open for writing fail. It has to
        // happen before Load and last until the save is done, because the aim is to keep the
        // history out of reach for both.
        ASSERT_EQ(HOpenDF(0, emp_, name + ".RECS", fsRdWrPerm, &busy), noErr);
        Load(name);
        ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
        FSClose(busy);
        const auto v = ResRecord<VersionRec>(name, kVersionResType, 0, "VersionHndl");
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->version, stored ? 1 : 2) << name;
        DISKUTILS_NEWCLOSEFILE();
    }
}

TEST_F(SaveEmployee, TemplateSaveMakesNoListEntriesAndNoMessage) {
    TheDefaults().prefFlags &= ~Bit(pfNoActiveInactiveLists);
    MakeStationery();
    DISKUTILS_NEWOPENFILE(false, SpecOf("New Employee Settings"));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    // The title decides where this save goes. Although the tab is marked untitled, a template
    // title means no naming dialog, no list entries and no saved note, so no answers are scripted.
    TheTabData().title = Str255("Default Stationery");
    TheTabData().untitled = true;
    // MakeStationery wrote the template as biweekly, so finding monthly in the file afterwards
    // proves that it was really rewritten.
    Loaded().payPeriod = kPayMonthly;
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_EQ(AlertCount(), 0u);
    EXPECT_TRUE(ListNames("Master List").empty());
    // The file itself is checked because ListNames would also return nothing for a list that
    // exists but is empty.
    EXPECT_FALSE(FileExists(PayPeriodListName(kPayMonthly).utf8()));
    EXPECT_EQ(StoredNewRecord("Default Stationery").payPeriod, kPayMonthly);
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, emp_, "Default Stationery", &info), noErr);
    EXPECT_EQ(info.fdType, kStationeryFileType);

    // The shared template is made in the defaults folder when it is missing.
    TheTabData().title = Str255("MC Default Stationery");
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    ASSERT_EQ(HGetFInfo(0, defaults_, "MC Default Stationery", &info), noErr);
    EXPECT_EQ(info.fdType, kStationeryFileType);
    // The size again means 806 bytes plus two settings of 104, so the shared template received the
    // settings along with the employee record.
    EXPECT_EQ(DataForkBytes("MC Default Stationery", defaults_).size(), 806u + 2 * 104u);
}

// After a save nothing is left to save (icon 1005 off); a new employee just
// saved can be deleted and have notes (icons 1001, 1003, 1004 on), while
// saving the template leaves those icons as they were.
TEST_F(SaveEmployee, TheIconsFollowTheSave) {
    const Rect bounds{60, 20, 660, 940};
    WindowPtr window = NewCWindow(nullptr, &bounds, Str255("Employees"), true, documentProc, kFirstWindowOfClass, true, 0);
    ASSERT_NE(window, nullptr);
    SetPortWindowPort(window);
    MYICONUTILS_INITIALIZEICONS();
    const SmallInt icons[] = {1001, 1003, 1004, 1005};
    for (SmallInt k = 0; k < 4; ++k) {
        // Rect takes top, left, bottom, right. Each icon is a 32 by 32 square and they stand 50
        // apart: for k = 1 the left edge is 80 and the right edge 112.
        const Rect r{20, SmallInt(30 + 50 * k), 52, SmallInt(62 + 50 * k)};
        // The number 1000 + k and the command in icons[k] are separate: the last icon has number
        // 1003 but command 1005. The lookups below go by command.
        MYICONUTILS_LOADICONNORESOURCE(window, SmallInt(1000 + k), r, Str255("Icon"), icons[k]);
    }
    // An icon that is not found counts as off, so only the checks that expect an icon to be on
    // also prove that it was loaded.
    const auto enabled = [](SmallInt command) {
        CustomIconHndl icon = myiconutils::FindIcon(command);
        return icon && (**icon).enabled;
    };
    // A new untitled employee with changes, as the tab shows one.
    const auto asNewWithChanges = [] {
        // Each icon starts in the state opposite to the one expected after a new employee is
        // saved, so the checks can only pass if the save switched it.
        for (SmallInt icon : {1001, 1003, 1004}) MYICONUTILS_DISABLEICON(icon);
        MYICONUTILS_ENABLEICON(1005);
    };

    MakeStationery();
    asNewWithChanges();
    DISKUTILS_NEWOPENFILE(false, SpecOf("New Employee Settings"));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    TheTabData().title = Str255("Default Stationery");
    TheTabData().untitled = true;
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_FALSE(enabled(1005));
    for (SmallInt icon : {1001, 1003, 1004}) EXPECT_FALSE(enabled(icon)) << icon;
    DISKUTILS_NEWCLOSEFILE();

    asNewWithChanges();
    NewFromStationery("John Smith");
    user.waitAlert().alertButton(1);
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(enabled(1005));
    for (SmallInt icon : {1001, 1003, 1004}) EXPECT_TRUE(enabled(icon)) << icon;

    // The icons are released while their window still exists, since the call needs the window to
    // find them.
    MYICONUTILS_KILLICONS(window);
    DisposeWindow(window);
}

TEST_F(SaveEmployee, FileThatCannotBeWrittenIsNoSuccess) {
    WriteEmployee("Doe, Jane", Employee("Jane Doe", 10.0, kPayWeekly, true), {});
    Load("Doe, Jane");
    GLOBALVARIABLES_DIRTY = true;
    TheTabData().changed = true;
    // The file disappears after loading, so the save still has a complete employee in memory but
    // nothing on disk to write to.
    ASSERT_EQ(HDelete(0, emp_, "Doe, Jane"), noErr);
    user.waitAlert().alertButton(1);
    EXPECT_FALSE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(FileExists("Doe, Jane")) << "a vanished file is not made again";
    // The change marks stay set after the failure, so the edits in memory still count as unsaved.
    EXPECT_TRUE(GLOBALVARIABLES_DIRTY);
    EXPECT_TRUE(TheTabData().changed);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(LastAlert().alertID, 1045);
    EXPECT_EQ(LastAlert().kind, kAlertStopAlert);
    // The message names the file that was not saved.
    std::string told;
    // The alert's texts are joined before searching, so the check does not depend on how the
    // message is divided among them.
    for (const std::string& t : LastAlert().texts) told += t;
    EXPECT_NE(told.find("saving the file \"Doe, Jane\".  Operation failed."), std::string::npos) << told;
}

}  // namespace
