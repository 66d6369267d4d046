// The custom reports list: the check-list dialog (412) driven by the scripted
// user, the "Custom Reports List" file it writes, the view's scrolling and
// row clicks, and the one-report chooser (22050).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/QuickDraw.h"
#include "tests/reports/ReportsTabFixture.h"

namespace {

using namespace reportstab;
using Records = std::vector<std::pair<std::string, SmallInt>>;

// Where the pictures of the dialogs go for people to look at.
std::string PicturesFolder() {
    // A non-empty PAYROLL_SCREENS wins; unset or empty, the folder is "screens" beside the
    // resource file. Both routes get "/reports" appended, and create_directories makes missing
    // parents and accepts a folder that already exists.
    std::string folder;
    if (const char* out = std::getenv("PAYROLL_SCREENS"); out && *out)
        folder = out;
    else
        folder = (std::filesystem::path(PAYROLL_RESOURCE_FILE).parent_path() / "screens").string();
    folder += "/reports";
    std::filesystem::create_directories(folder);
    return folder;
}

// Scripted steps are set up on user before the call that opens the dialog, and they run while that
// call is in progress. The point helpers read the dialog's globals, so they belong inside a step,
// when the window and its scroll bar exist.
class CustomReportsList : public ReportsTab {
protected:
    void SetUp() override {
        ReportsTab::SetUp();
        // The forms program is installed, with one government form and one HR form.
        writeFormsIndex("941\tForm 941\t-\tFederal\t-\t0\t3\rI9\tEmployment Eligibility\t-\tHR:Hiring\t-\t0\t1\r");
    }
    // The global point of a local point of the front dialog.
    static Point Global(Point local) {
        // LocalToGlobal converts by the current port, so the dialog's port is made current for the
        // call and the former one put back afterwards.
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(RLISTCUSTOM_RLISTWINDOW));
        LocalToGlobal(&local);
        SetPort(saved);
        return local;
    }
    // The centre of a row of the view (from 1), and a point in the scroll bar's page-down part.
    static Point RowPoint(SmallInt row) {
        const Rect& f = RLISTCUSTOM_RLISTFRAME;
        // The header band takes 22 pixels and a row 14, and 7 more reach the middle: row 1 is at
        // top + 29, row 13 at top + 197. The row is counted on screen, so a scrolled list needs
        // its scroll value subtracted from the record's position first.
        return Global(Point{SmallInt(f.top + 22 + 14 * (row - 1) + 7), SmallInt(f.left + 100)});
    }
    static Point PageDownPoint() {
        Rect r{};
        GetControlBounds(RLISTCUSTOM_RLISTSCROLL, &r);
        return Global(Point{SmallInt(r.bottom - 24), SmallInt((r.left + r.right) / 2)});
    }
    // The position (from 1) of a record of the offer; 0 when none.
    static SmallInt PositionOf(const std::string& name, SmallInt kind) {
        // Name and kind must both match, because a company report and a shared one can carry the
        // same title, as the two "Sales" reports do below.
        SmallInt n = 0;
        for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) {
            ++n;
            if (Str255((**r).name).utf8() == name && (**r).kind == kind) return n;
        }
        return 0;
    }
};

TEST_F(CustomReportsList, WithoutAFileEveryReportIsCheckedAndOKWritesAnEmptyList) {
    addReportFile(3, "Sales", "PyRB");
    bool allChecked = false;
    SmallInt forms = 0;
    // The records are looked at inside the step because the list is gone once the call returns.
    // allChecked starts false and turns true in here, so a dialog that did not open fails the
    // test.
    user.waitDialog(412).then([&] {
        allChecked = true;
        for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) {
            allChecked &= ((**r).flags & kRListExcluded) == 0;
            forms += (**r).kind == 5;
        }
    });
    user.screenshot(PicturesFolder() + "/custom-reports-list.png");
    user.clickItem(1);
    EXPECT_TRUE(RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), false));
    EXPECT_TRUE(allChecked);
    EXPECT_EQ(forms, 2);  // the offer holds the human-resources forms too
    // An empty result alone would not show that OK wrote anything, so the file's existence is
    // asked for separately.
    bool exists = false;
    EXPECT_EQ(readExclusions(&exists), Records{});
    EXPECT_TRUE(exists);
    EXPECT_EQ(RLISTCUSTOM_FIRSTDOWNLOAD, nullptr);
    EXPECT_EQ(RLISTCUSTOM_RLISTWINDOW, nullptr);
}

TEST_F(CustomReportsList, UncheckingACompanyEZReportExcludesOnlyIt) {
    addReportFile(3, "Sales", "PyRB");
    addReportFile(17, "Sales", "PyRB");
    addReportFile(3, "Wages", "PyRP");
    user.waitDialog(412).then([&] {
        const SmallInt position = PositionOf("Sales", 3);
        ASSERT_GT(position, 13);  // below the first screenful: page down first
        // The clicks are queued, so the scroll bar cannot be read between them and its value is
        // predicted instead: 12 rows a page, stopping at the total less the 13 visible. With 40
        // records and position 35, scrolled goes 0, 12, 24, and two clicks leave the record on row
        // 11.
        SmallInt scrolled = 0;
        while (position - scrolled > 13) {
            user.clickAt(PageDownPoint());
            scrolled = SmallInt(std::min<int>(scrolled + 12, RLISTCUSTOM_RETURNTOTALREPORTS() - 13));
        }
        // This step runs after the queued page clicks, so it takes the row from the bar's real
        // value, not from the prediction. position is captured by value because the enclosing step
        // has ended by then.
        user.then([this, position] {
            const SmallInt row = SmallInt(position - GetControlValue(RLISTCUSTOM_RLISTSCROLL));
            ASSERT_GE(row, 1);
            ASSERT_LE(row, 13);
            user.clickAt(RowPoint(row));
            user.screenshot(PicturesFolder() + "/custom-reports-list-scrolled.png");
            user.clickItem(1);
        });
    });
    EXPECT_TRUE(RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), false));
    EXPECT_EQ(readExclusions(), (Records{{"Sales", 3}}));

    // The Reports list then leaves out the company's EZ report "Sales" only.
    CacheReports();
    // The filter keeps numbers from 1000 up and from -1000 down, which drops the low-numbered
    // reports. The "Sales" that remains is the shared one of kind 17; the order of the entries is
    // compared too.
    Records files;
    for (const auto& [number, title] : catalogue())
        if (number >= 1000 || number <= -1000) files.emplace_back(title, number);
    EXPECT_EQ(files, (Records{{"Form 941", 4444}, {"Sales", -1111}, {"Wages", 2222}}));

    // Reopened, the excluded report carries no check mark; OK keeps the file as it was.
    SmallInt unchecked = 0;
    user.waitDialog(412).then([&] {
        for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) unchecked += ((**r).flags & kRListExcluded) != 0;
    });
    user.clickItem(1);
    EXPECT_TRUE(RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), false));
    EXPECT_EQ(unchecked, 1);
    EXPECT_EQ(readExclusions(), (Records{{"Sales", 3}}));
}

TEST_F(CustomReportsList, AReportHiddenUnderTheTitleItHadBeforeIsUncheckedAndSavedByItsTitle) {
    // Both stored names are former titles. OK is clicked without touching a row, so the new names
    // in the file come from loading and saving alone.
    writeExclusions({{"Paycheck Register", 1}, {"Hours Detail", 1}});
    std::vector<std::string> unchecked;
    user.waitDialog(412).then([&] {
        for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
            if ((**r).flags & kRListExcluded) unchecked.push_back(Str255((**r).name).utf8());
    });
    user.clickItem(1);
    EXPECT_TRUE(RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), false));
    EXPECT_EQ(unchecked, (std::vector<std::string>{"Regular Income Report", "Vacation Hours Detail"}));
    EXPECT_EQ(readExclusions(), (Records{{"Regular Income Report", 1}, {"Vacation Hours Detail", 1}}));
}

TEST_F(CustomReportsList, CancelEscapeAndCommandWWriteNothing) {
    writeExclusions({{"Payroll Summary", 1}});
    const std::vector<std::function<void()>> endings = {
        [&] { user.clickItem(2); },
        [&] { user.key("escape"); },
        [&] { user.key("cmd-w"); },
    };
    for (std::size_t i = 0; i < endings.size(); ++i) {
        SCOPED_TRACE("ending " + std::to_string(i));
        // A row is unchecked first; the ending drops the change.
        user.waitDialog(412).then([&, i] {
            // Without this click the file would stay the same even if an ending saved by mistake.
            // A saved change would alter the single stored entry that the check below expects.
            user.clickAt(RowPoint(1));
            endings[i]();
        });
        EXPECT_FALSE(RLISTCUSTOM_CONFIGUREREPORTSLIST(Str255(), false));
        EXPECT_EQ(readExclusions(), (Records{{"Payroll Summary", 1}}));
    }
}

TEST_F(CustomReportsList, ScrollingAndClicksInTheView) {
    // 20 shown records.
    for (int i = 1; i <= 20; ++i) RLISTCUSTOM_ADDREPORTTODL(Str255("Report " + std::to_string(i)), 1);
    ASSERT_EQ(RLISTCUSTOM_RETURNTOTALREPORTS(), 20);
    // The dialog is built by hand, without its event loop, so the scroll and click routines can be
    // called directly. Window, frame and scroll bar must be in their globals before that.
    RLISTCUSTOM_RLISTWINDOW = GetNewDialog(412, nullptr, kFirstWindowOfClass);
    ASSERT_NE(RLISTCUSTOM_RLISTWINDOW, nullptr);
    RLISTCUSTOM_RLISTFRAME = platform::DialogItemRect(RLISTCUSTOM_RLISTWINDOW, 4);
    const Rect bar = platform::DialogItemRect(RLISTCUSTOM_RLISTWINDOW, 5);
    RLISTCUSTOM_RLISTSCROLL = NewControl(GetDialogWindow(RLISTCUSTOM_RLISTWINDOW), &bar, Str255(), true, 0, 0,
                                         SmallInt(RLISTCUSTOM_RETURNTOTALREPORTS() - 13), kControlScrollBarProc, 0);
    EXPECT_EQ(GetControlMaximum(RLISTCUSTOM_RLISTSCROLL), 7);
    // A page moves 12 and a button 1, both held within 0 to 7: page down from 0 would reach 12 and
    // stops at 7, page up from 6 stops at 0.
    const struct {
        SmallInt part;
        SmallInt from, to;
    } scrolls[] = {{kControlPageDownPart, 0, 7}, {kControlDownButtonPart, 7, 7}, {kControlUpButtonPart, 7, 6},
                   {kControlPageUpPart, 6, 0},   {kControlUpButtonPart, 0, 0},  {kControlDownButtonPart, 0, 1}};
    for (const auto& s : scrolls) {
        SetControlValue(RLISTCUSTOM_RLISTSCROLL, s.from);
        RLISTCUSTOM_RLISTSCROLLTEXT(RLISTCUSTOM_RLISTSCROLL, s.part);
        EXPECT_EQ(GetControlValue(RLISTCUSTOM_RLISTSCROLL), s.to) << "part " << s.part << " from " << s.from;
    }
    // A click 30 pixels below the frame's top is row 1: the record at 1 + scroll value.
    const Rect& f = RLISTCUSTOM_RLISTFRAME;
    // With the value at 4, the first visible row is record 5, the one expected to change.
    SetControlValue(RLISTCUSTOM_RLISTSCROLL, 4);
    RLISTCUSTOM_SWITCHINCLUDE(Point{SmallInt(f.top + 30), SmallInt(f.left + 250)});
    SmallInt n = 0;
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) {
        ++n;
        EXPECT_EQ(((**r).flags & kRListExcluded) != 0, n == 5) << n;
    }
    // The header band toggles nothing; a row below the last record neither.
    RLISTCUSTOM_SWITCHINCLUDE(Point{SmallInt(f.top + 10), SmallInt(f.left + 20)});
    // At 7 the view shows records 8 to 20. The click falls on a fourteenth row, which would be
    // record 21, so the count stays at the one toggled before.
    SetControlValue(RLISTCUSTOM_RLISTSCROLL, 7);
    RLISTCUSTOM_SWITCHINCLUDE(Point{SmallInt(f.top + 22 + 14 * 13 + 3), SmallInt(f.left + 20)});
    n = 0;
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) n += ((**r).flags & kRListExcluded) != 0;
    EXPECT_EQ(n, 1);
    // Bundle mode: bundles and forms are neither counted nor toggled.
    RLISTCUSTOM_BIT0 = false;
    RListHndl first = RLISTCUSTOM_FIRSTDOWNLOAD;
    (**first).kind = 4;
    // The first record, now a bundle, drops out of the count. It takes no row either, so the click
    // on row 1 reaches the second record.
    EXPECT_EQ(RLISTCUSTOM_RETURNTOTALREPORTS(), 19);
    SetControlValue(RLISTCUSTOM_RLISTSCROLL, 0);
    RLISTCUSTOM_SWITCHINCLUDE(Point{SmallInt(f.top + 30), SmallInt(f.left + 20)});
    EXPECT_EQ((**first).flags & kRListInBundle, 0);
    EXPECT_NE((**(**first).next).flags & kRListInBundle, 0);
    // These globals outlive the test, so the mode is restored and the pointers are cleared after
    // disposal. The control goes before its dialog, which would otherwise dispose of it first.
    RLISTCUSTOM_BIT0 = true;
    DisposeControl(RLISTCUSTOM_RLISTSCROLL);
    RLISTCUSTOM_RLISTSCROLL = nullptr;
    DisposeDialog(RLISTCUSTOM_RLISTWINDOW);
    RLISTCUSTOM_RLISTWINDOW = nullptr;
    RLISTCUSTOM_KILLEXCLUSIONS();
}

TEST_F(CustomReportsList, KindLabels) {
    const std::pair<SmallInt, const char*> labels[] = {
        {1, "Pre-designed"},    {2, "Freeform report"}, {3, "EZ report"},        {4, "Report bundle"},
        {5, "Government form"}, {6, "Shared freeform"}, {7, "Shared EZ report"}, {42, "Pre-designed"}};
    for (const auto& [kind, label] : labels) {
        RLISTCUSTOM_ADDREPORTTODL(Str255("x"), kind);
        // A new record joins at the end, so the walk to the last one finds the record just added.
        // Kind 42 shows that an unknown kind gets the label of kind 1.
        RListHndl last = RLISTCUSTOM_FIRSTDOWNLOAD;
        while ((**last).next) last = (**last).next;
        EXPECT_EQ(RLISTCUSTOM_GETTITLEFROMINDEX(last).utf8(), label) << kind;
    }
    RLISTCUSTOM_KILLEXCLUSIONS();
}

TEST_F(CustomReportsList, TheChooserOffersEveryReportAndWaitsForASelection) {
    Str255 name;
    LongInt number = 0;
    std::size_t offered = 0;
    user.waitDialog(22050).then([&] {
        ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 4);
        ASSERT_NE(list, nullptr);
        offered = std::size_t(LRowCount(list));
        // Starting at -1 tells a missing row from row 0. The form's row is asserted before use,
        // since it becomes a cell index.
        SmallInt row199 = -1, rowForm = -1;
        for (SmallInt row = 0; row < LRowCount(list); ++row) {
            const std::string n = platform::ListCellText(list, Cell{row, 1});
            if (n == "199") row199 = row;
            if (platform::ListCellText(list, Cell{row, 0}) == "I9") rowForm = row;
        }
        EXPECT_GE(row199, 0);
        ASSERT_GE(rowForm, 0);
        EXPECT_EQ(platform::ListCellText(list, Cell{rowForm, 1}), "4444");
        // OK with nothing selected keeps the dialog open.
        user.clickItem(1);
        user.screenshot(PicturesFolder() + "/choose-one-report.png");
        // This runs after the refused OK, so the dialog's number shows that it is still open. Only
        // then is the form's row selected and OK clicked again.
        user.then([&, list, rowForm] {
            EXPECT_EQ(user.frontDialogID(), 22050);
            LSetSelect(true, Cell{rowForm, 0}, list);
            user.clickItem(1);
        });
    });
    EXPECT_TRUE(RLISTCUSTOM_SELECTONEREPORT(name, number));
    EXPECT_GT(offered, 28u);
    // The name is checked along with the number because 4444 does not identify one form: "Form
    // 941" has it in the catalogue as well.
    EXPECT_EQ(name.utf8(), "I9");
    EXPECT_EQ(number, 4444);
    EXPECT_EQ(RLISTCUSTOM_FIRSTDOWNLOAD, nullptr);
}

}  // namespace
