// Find and Replace on the sample company, with "Carter, James" loaded on the
// Employees tab: number mode changes numbers only, posted pay history is
// searched but never changed, a change survives the next save of the loaded
// employee, a change that cannot be written is reported, and each change is
// written to the "Payroll Log".
#include <gtest/gtest.h>

#include <string>

#include "app/Searcher.h"
#include "company/MultiMainDLogs.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeScreenFixture.h"
#include "tests/support/Packed.h"

namespace {

constexpr const char* kCarter = "Carter, James";

class FindReplace : public employeescreentest::EmployeeScreenFixture {
protected:
    LongInt folder() const { return GLOBALVARIABLES_ALTVREFS[1]; }

    NewRecord readEmployee() const {
        NewRecord rec{};
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, folder(), Str255(kCarter), fsRdPerm, &ref), noErr);
        LongInt count = sizeof rec;
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "NewRecord"), noErr);
        FSClose(ref);
        return rec;
    }
    void writeEmployee(const NewRecord& rec) const {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder(), Str255(kCarter), fsRdWrPerm, &ref), noErr);
        LongInt count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // A pay-history line of 12.00 (1200 cents) and 12 hours at the end of the ".RECS" file.
    void appendPayHistoryLine() const {
        const Str255 recs = DISKUTILS_RECSNAME(Str255(kCarter));
        HCreate(0, folder(), recs, kEmployeeFileCreator, kPayHistoryFileType);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder(), recs, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
        YTDRecord line{};
        line.item = 0;
        line.kind = 1;
        line.amount = 1200;
        line.hours = 12000;
        LongInt count = sizeof line;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &line, "YTDRecord"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    std::string payHistoryBytes() const {
        FSSpec spec{};
        FSMakeFSSpec(0, folder(), DISKUTILS_RECSNAME(Str255(kCarter)), &spec);
        return readFile(platform::PathOfSpec(spec).substr(home().size() + 1));
    }
    std::string payrollLog() const {
        FSSpec spec{};
        FSMakeFSSpec(0, folder(), Str255("Payroll Log"), &spec);
        const std::string rel = platform::PathOfSpec(spec).substr(home().size() + 1);
        return exists(rel) ? readFile(rel) : std::string();
    }
    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    // Carter earns 12.00, and 12 stands in his SSN and ZIP code too.
    void SetUp() override {
        EmployeeScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        NewRecord rec = readEmployee();
        rec.payRate = 12.0;
        rec.ssn = PStr<12>("123-12-1212");
        rec.zip = PStr<10>("12120");
        writeEmployee(rec);
        appendPayHistoryLine();
        openEmployee(kCarter);
        GLOBALVARIABLES_DIRTY = false;
    }

    // The dialog, number mode: find 12 in employee information and income pay history.
    void findTwelve() {
        user.waitDialog(kSearchDialog)
            .type("12")
            .clickItem(10)
            .clickItem(12)
            .clickItem(kSearchReplaceText)
            .type("15")
            .clickItem(kSearchFind);
    }
};

TEST_F(FindReplace, ReplaceAllChangesTheRegularPayOnlyAndSurvivesTheNextSave) {
    const std::string history = payHistoryBytes();
    findTwelve();
    user.clickItem(kSearchReplaceAll).alertButton(2).clickItem(kSearchDone);
    SEARCHER_SEARCHREPLACE();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(SEARCHER_LASTMESSAGE().utf8(), "Replaced 1 occurances.");

    NewRecord rec = readEmployee();
    EXPECT_EQ(Packed(rec.payRate), 15.0);
    EXPECT_EQ(rec.ssn.utf8(), "123-12-1212");
    EXPECT_EQ(rec.zip.utf8(), "12120");
    EXPECT_EQ(payHistoryBytes(), history);
    EXPECT_EQ(count(payrollLog(), "Find and Replace changed Regular Pay in \"Carter, James\" from 12.00 to 15.00"), 1u);

    // The loaded employee was read again: saving it keeps the new pay.
    GLOBALVARIABLES_DIRTY = true;
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_EQ(Packed(readEmployee().payRate), 15.0);
}

TEST_F(FindReplace, PayHistoryIsFoundButNeverReplaced) {
    const std::string history = payHistoryBytes();
    // Income pay history only: the occurrence is a posted line.
    user.waitDialog(kSearchDialog)
        .type("12")
        .clickItem(12)
        .clickItem(kSearchReplaceText)
        .type("15")
        .clickItem(kSearchFind)
        .then([&] { EXPECT_NE(SEARCHER_LASTMESSAGE().utf8().find("(Amount)"), std::string::npos); })
        .key("cmd-r")
        .clickItem(kSearchDone);
    SEARCHER_SEARCHREPLACE();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(payHistoryBytes(), history);
    EXPECT_EQ(count(payrollLog(), "Find and Replace"), 0u);
}

TEST_F(FindReplace, AChangeThatCannotBeWrittenIsReported) {
    findTwelve();
    user.then([] { platform::test::FailNthWrite(1); }).clickItem(kSearchReplace).then([] {
        EXPECT_EQ(SEARCHER_LASTMESSAGE().utf8().rfind("Error #", 0), 0u) << SEARCHER_LASTMESSAGE().utf8();
    });
    user.clickItem(kSearchDone);
    SEARCHER_SEARCHREPLACE();
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished());
    EXPECT_NE(SEARCHER_LASTMESSAGE().utf8(), "Replaced.");
    EXPECT_EQ(Packed(readEmployee().payRate), 12.0);
    EXPECT_EQ(count(payrollLog(), "Find and Replace"), 0u);
}

TEST_F(FindReplace, TextModeMatchesIgnoringCaseAndDiacriticsAndReplacesTheWholeField) {
    NewRecord rec = readEmployee();
    rec.city = PStr<30>("Smíthville");
    rec.state = PStr<3>("OR");
    writeEmployee(rec);
    user.waitDialog(kSearchDialog)
        .clickItem(kSearchTextMode)
        .type("SMITH")
        .clickItem(10)
        .clickItem(kSearchReplaceText)
        .type("Texas")
        .clickItem(kSearchFind)
        .clickItem(kSearchReplace)
        .then([] { EXPECT_EQ(SEARCHER_LASTMESSAGE().utf8(), "Replaced."); })
        .clickItem(kSearchDone);
    SEARCHER_SEARCHREPLACE();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(readEmployee().city.utf8(), "Texas");
}

TEST(FindReplaceMatching, StringMatches) {
    const struct {
        const char* field;
        const char* find;
        bool match;
    } cases[] = {{"Smith", "smith", true}, {"SMÍTH", "smith", true}, {"12 Main St", "Main", true},
                 {"Main", "Maine", false}, {"", "x", false},         {"abc", "c", true}};
    for (const auto& c : cases)
        EXPECT_EQ(SEARCHER_STRINGMATCHES(Str255(c.field), Str255(c.find)), c.match) << c.field << " / " << c.find;
}

}  // namespace
