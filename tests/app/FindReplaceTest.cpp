// Find and Replace on the sample company, with "Carter, James" loaded on the
// Employees tab: number mode changes numbers only, posted pay history is
// searched but never changed, a change survives the next save of the loaded
// employee, a change that cannot be written is reported, and each change is
// written to the "Payroll Log".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/MainLoops.h"
#include "app/Searcher.h"
#include "company/MultiMainDLogs.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeScreenFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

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

// The dialog's fields take the edit keys: Command-A selects the text typed,
// Command-C and Command-X copy and cut it, Command-V pastes; in number mode
// a paste puts in only what typing could (digits, "-" and ".").
TEST_F(FindReplace, TheFieldsTakeSelectAllCopyCutAndPaste) {
    std::string copied, afterCut;
    user.waitDialog(kSearchDialog).type("12").key("cmd-a").key("cmd-c").then([&] {
        copied = platform::ScrapBytes(kScrapFlavorTypeText);
    });
    user.clickItem(kSearchReplaceText).key("cmd-v").type("5").key("cmd-a").key("cmd-x").then([&] {
        afterCut = platform::ScrapBytes(kScrapFlavorTypeText);
        const std::string clip = "1a5.5x";
        ZeroScrap();
        PutScrap(long(clip.size()), kScrapFlavorTypeText, clip.data());
    });
    user.key("cmd-v").expectItemText(kSearchReplaceText, "15.5");
    user.clickItem(kSearchFindText).key("cmd-a").key("cmd-v").expectItemText(kSearchFindText, "15.5");
    user.clickItem(kSearchDone);
    SEARCHER_SEARCHREPLACE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(copied, "12");
    EXPECT_EQ(afterCut, "125");
}

// The Find button's title "Find \x11F" shows the Command-key symbol between
// "Find" and "F": the title's ink is as wide as the whole title, not only
// "Find F" (the button is dimmed until there is something to find).
TEST_F(FindReplace, TheFindButtonShowsTheCommandKeySymbol) {
    long inkWidth = 0, withSymbol = 0, withoutSymbol = 0;
    user.waitDialog(kSearchDialog).then([&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        ASSERT_NE(d, nullptr);
        SetPortWindowPort(GetDialogWindow(d));
        DrawDialog(d);
        Rect r = platform::DialogItemRect(d, kSearchFind);
        InsetRect(&r, 4, 3);
        SmallInt left = r.right, right = r.left;
        for (SmallInt v = r.top; v < r.bottom; ++v)
            for (SmallInt h = r.left; h < r.right; ++h) {
                const RGBColor px = platform::PortPixel(GetDialogPort(d), h, v);
                if (long(px.red) + px.green + px.blue < 3L * 0xC000) {  // black, or grey while dimmed
                    left = std::min(left, h);
                    right = std::max(right, h);
                }
            }
        inkWidth = right >= left ? right - left + 1 : 0;
        TextFont(systemFont);
        TextSize(12);
        TextFace(normal);
        withSymbol = StringWidth(Str255("Find \x11" "F"));
        withoutSymbol = StringWidth(Str255("Find F"));
    });
    user.screenshot(testsupport::ScreensFolder("app") + "/find-replace.png").clickItem(kSearchDone);
    SEARCHER_SEARCHREPLACE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_GE(withSymbol, withoutSymbol + 8);
    EXPECT_GT(inkWidth, withoutSymbol + 4);
}

// After a Find the button reads "Find Again \x11F": the title, with room
// for the button's rounded ends, fits inside the button's frame, and the
// row's other buttons do not overlap it.
TEST_F(FindReplace, FindAgainFitsItsButton) {
    std::string title;
    long titleWidth = 0, buttonWidth = 0;
    bool overlaps = false;
    findTwelve();
    user.then([&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        ASSERT_NE(d, nullptr);
        ControlHandle c = nullptr;
        GetDialogItemAsControl(d, kSearchFind, &c);
        ASSERT_NE(c, nullptr);
        Str255 shown;
        GetControlTitle(c, shown);
        title = shown.utf8();
        SetPortWindowPort(GetDialogWindow(d));
        TextFont(systemFont);
        TextSize(12);
        TextFace(normal);
        titleWidth = StringWidth(shown);
        const Rect r = platform::DialogItemRect(d, kSearchFind);
        buttonWidth = r.right - r.left;
        for (DialogItemIndex other : {kSearchReplaceFind, kSearchReplace, kSearchReplaceAll}) {
            const Rect o = platform::DialogItemRect(d, other);
            overlaps |= o.top < r.bottom && r.top < o.bottom && o.left < r.right && r.left < o.right;
        }
    });
    user.clickItem(kSearchDone);
    SEARCHER_SEARCHREPLACE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(title.rfind("Find Again ", 0), 0u) << title;
    EXPECT_LE(titleWidth + 2 * 10, buttonWidth) << "the title runs into the button's frame";
    EXPECT_FALSE(overlaps);
}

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

// A replacement that is not exactly a number is refused with a message
// naming it; nothing is written and nothing logged.
TEST_F(FindReplace, AReplacementThatIsNotExactlyANumberIsRefused) {
    for (const char* bad : {"15.00.", "1.2.3", "1-5", "--1"}) {
        user.waitDialog(kSearchDialog)
            .type("12")
            .clickItem(10)
            .clickItem(kSearchReplaceText)
            .type(bad)
            .clickItem(kSearchFind)
            .clickItem(kSearchReplace)
            .alertButton(1)
            .clickItem(kSearchReplaceAll)
            .alertButton(1)
            .clickItem(kSearchDone);
        SEARCHER_SEARCHREPLACE();
        EXPECT_TRUE(user.finished()) << bad << ' ' << user.describeScreen();
        ASSERT_NE(user.lastAlert(), nullptr);
        std::string told;
        for (const std::string& t : user.lastAlert()->texts) told += t + "|";
        EXPECT_NE(told.find(std::string("\"") + bad + "\" is not a number"), std::string::npos) << told;
        EXPECT_EQ(Packed(readEmployee().payRate), 12.0) << bad;
    }
    // A find text that is no number finds nothing to replace either.
    user.waitDialog(kSearchDialog).type("12.00.").clickItem(10).clickItem(kSearchFind).alertButton(1).clickItem(
        kSearchDone);
    SEARCHER_SEARCHREPLACE();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(count(payrollLog(), "Find and Replace"), 0u);
}

// Edits typed on the Employees tab and not saved are asked about before Find
// and Replace touches the loaded employee: Cancel opens nothing, Don't Save
// drops them, Save keeps them, and the replacement is kept in every case.
TEST_F(FindReplace, UnsavedEditsOnTheEmployeesTabAreAskedAbout) {
    const std::string street = Str255(readEmployee().street).utf8();
    enum Answer : DialogItemIndex { kSave = 1, kDontSave = 2, kCancel = 3 };
    for (Answer answer : {kCancel, kDontSave, kSave}) {
        // Typed through the main loop, as a person does.
        user.clickItem(21).key("end").type(" Rear");
        for (int i = 0; i < 500 && !user.finished(); ++i) MAINLOOPS_NEWMAIN();
        ASSERT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_TRUE(TheTabData().changed);
        const std::string typed = text(21);
        ASSERT_NE(typed, street);

        user.alertButton(answer);
        if (answer != kCancel) findTwelve();
        if (answer != kCancel) user.clickItem(kSearchReplaceAll).alertButton(2).clickItem(kSearchDone);
        SEARCHER_SEARCHREPLACE();
        EXPECT_TRUE(user.finished()) << answer << ' ' << user.describeScreen();
        bool asked = false;
        for (const auto& a : platform::ShownAlerts()) asked = asked || a.alertID == 1000;
        EXPECT_TRUE(asked) << answer;
        const NewRecord rec = readEmployee();
        if (answer == kCancel) {
            EXPECT_TRUE(TheTabData().changed);
            EXPECT_EQ(text(21), typed);
            EXPECT_EQ(Str255(rec.street).utf8(), street);
            EXPECT_EQ(Packed(rec.payRate), 12.0);
            // Put back as it was for the next answer.
            setText(21, street);
            TheTabData().changed = false;
            continue;
        }
        EXPECT_FALSE(TheTabData().changed) << answer;
        EXPECT_EQ(Packed(rec.payRate), 15.0) << answer;
        EXPECT_EQ(Str255(rec.street).utf8(), answer == kSave ? typed : street) << answer;
        EXPECT_EQ(text(21), answer == kSave ? typed : street) << answer;
        // Back to 12 for the next answer.
        NewRecord back = rec;
        back.payRate = 12.0;
        writeEmployee(back);
        openEmployee(kCarter);
        TheTabData().changed = false;
    }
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
