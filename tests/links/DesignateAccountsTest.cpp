// The account designation and posting dialog: its link list on disk (written
// beside the old one and swapped in), adding, limiting, switching and
// deleting links, leaving the dialog, and the checks before a posting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/DesignateAccounts.h"
#include "links/PostingDrivers.h"
#include "links/QuickBooksLink.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/UnwrittenFiles.h"
#include "platform/Windows.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"

namespace {

using links::DesignatedLink;
using platform::ShownAlerts;

// A link as stored: kind, index, side and account (number and name for the
// Brovik family).
struct Stored {
    SmallInt kind;
    SmallInt index;
    bool debit;
    std::string account;
    std::string name;
    // Equality takes in all five fields, so a list expected from a target whose records hold no
    // name must spell the name as an empty string.
    bool operator==(const Stored&) const = default;
};
// GoogleTest finds this operator through the namespace of Stored and prints a mismatch as readable
// records instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Stored& s) {
    return os << "{" << s.kind << "," << s.index << "," << s.debit << ",\"" << s.account << "\",\"" << s.name << "\"}";
}

// Reads a link-list file back: the records of its data fork.
std::vector<Stored> ReadBack(SmallInt target) {
    // The two link families have different record and chain types, so each branch loads, walks and
    // disposes with its own calls. What they share is the Stored form, in file order, and an empty
    // chain gives an empty vector.
    std::vector<Stored> out;
    const Str255 file = links::LinkListFileName(target);
    if (links::UsesBrovikLinks(target)) {
        BrovikLinkHndl chain = links::LoadBrovikLinks(file);
        for (BrovikLinkHndl n = chain; n; n = (**n).next) {
            // The record is copied out of the handle first, so the strings below are built from a
            // local and not through the double pointer.
            const BrovikLinkRec r = (**n).link;
            out.push_back({r.kind, r.index, r.debit != 0, Str255(r.number).utf8(), Str255(r.name).utf8()});
        }
        // The chain goes only after the loop, because each step reads the next link out of the
        // node it is on.
        links::DisposeBrovikLinks(chain);
    } else {
        QBLinkHndl chain = links::LoadQBLinks(file);
        for (QBLinkHndl n = chain; n; n = (**n).next) {
            const QBLinkRec r = (**n).link;
            // These records carry no separate name, so the name stays empty and the account field
            // alone identifies the account.
            out.push_back({r.kind, r.index, r.debit != 0, Str255(r.account).utf8(), ""});
        }
        links::DisposeQBLinks(chain);
    }
    return out;
}

// FSMakeFSSpec gives noErr only for something that exists; for a missing file it returns an error
// even though the folder is valid.
bool LinkFileExists(SmallInt target) {
    FSSpec spec{};
    return FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot], links::LinkListFileName(target),
                        &spec) == noErr;
}

// A 'ConM' string of the link-list file.
std::string ConnectionString(SmallInt target, ResID id) {
    // Opening a resource file makes it the current one, so the caller's current file is remembered
    // here and set again at the end. The early return needs no such step, since a failed open
    // changes nothing.
    const SmallInt saved = CurResFile();
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot],
                                      links::LinkListFileName(target), fsRdPerm);
    if (ref == -1) return "<no resource fork>";
    UseResFile(ref);
    std::string text = "<missing>";
    // Get1Resource looks in the current file alone, so a 'ConM' resource of the same ID in another
    // open file cannot be taken for this one.
    if (Handle h = Get1Resource(FourCC("ConM"), id)) {
        // The resource is a Pascal string: a length byte, then the text. "Sample Company" is
        // stored as 14 followed by 14 bytes. The cast to unsigned keeps a length above 127 from
        // turning negative, and the text is copied before the handle is released.
        text = Str255::fromBytes(std::string_view(*h + 1, std::size_t(uint8_t(**h)))).utf8();
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(saved);
    return text;
}

// What goes into account depends on the target: the tests pass an account number with a name for
// target 1, a number alone for target 2 and the account's name for the dialog tests of targets 3
// and 5.
DesignatedLink Link(SmallInt kind, SmallInt index, bool debit, const char* account, const char* name = "") {
    DesignatedLink l;
    l.kind = kind;
    l.index = index;
    l.debit = debit;
    l.account = account;
    l.name = name;
    return l;
}

// Steps given to user are only queued; they are played once run() opens the dialog. Anything that
// needs the open dialog, such as reading a list or a control, therefore has to sit in a then()
// callback, and results wanted later are carried out of it by reference.
class DesignateAccounts : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        // The order fixes the account rows that addLink clicks: 0 is Checking, 1 Payroll Expenses,
        // 2 Payroll Liabilities.
        ASSERT_EQ(links::WriteChartList({"Checking", "Payroll Expenses", "Payroll Liabilities"}), noErr);
        variables_ = links::PayrollVariables();
    }
    void TearDown() override {
        // Saving an empty list removes the file, so the next test starts without links. Target 2
        // is not among these; the test that uses it removes its own.
        for (SmallInt target : {1, 3, 5}) links::SaveDesignatedLinks(target, links::LinkListFileName(target), {});
        GLOBALVARIABLES_G_FERLOWVERSIONON = false;
        // Zero turns the simulated write failure off, so a test that stopped halfway does not hand
        // it on to the next one.
        platform::test::FailNthWrite(0);
        SampleCompany::TearDown();
    }

    // The row of the variables list that names (kind, index).
    SmallInt rowOf(SmallInt kind, SmallInt index) const {
        for (std::size_t i = 0; i < variables_.size(); ++i)
            if (variables_[i].kind == kind && variables_[i].index == index) return SmallInt(i);
        ADD_FAILURE() << "no variable " << kind << "/" << index;
        return 0;
    }
    std::string nameOf(SmallInt kind, SmallInt index) const {
        return variables_[std::size_t(rowOf(kind, index))].name.utf8();
    }
    // Scrolls nothing: clicks the row of a list item (rows 11 pixels high).
    // Rows below the visible part are reached through the list itself.
    void clickRow(DialogItemIndex item, SmallInt row) { user.clickItemAt(item, Point{SmallInt(row * 11 + 5), 20}); }
    // Scrolls the variables list so that the row is in view (12 rows show)
    // and clicks it.
    void chooseVariable(SmallInt row) {
        const SmallInt shown = 12;
        // The row goes to the top of the view unless the list ends first. With 40 variables the
        // last possible top is 28: row 5 gives top 5 and is clicked as visible row 0, row 35 gives
        // top 28 and is clicked as visible row 7. A list of 12 rows or fewer stays at top 0.
        const SmallInt top = std::clamp<SmallInt>(row, 0, SmallInt(std::max<int>(0, int(variables_.size()) - shown)));
        user.then([top] {
            ListHandle list = VariablesList();
            ASSERT_NE(list, nullptr);
            // LScroll moves by a distance, columns first and then rows, so the present top is
            // subtracted; an earlier choice may have left the list scrolled.
            LScroll(0, SmallInt(top - GetListVisible(list).top), list);
        });
        // Clicks are measured from the top of the visible part, hence the row less the top it was
        // scrolled to.
        clickRow(kDesignateVariables, SmallInt(row - top));
    }
    // The list of the dialog in front drawn over an item.
    static ListHandle VariablesList() { return ListAt(kDesignateVariables); }
    // Being static, this can be called from callbacks that do not capture the fixture.
    static ListHandle ListAt(DialogItemIndex item) { return links::DesignateDialogList(item); }
    static Rect GetListVisible(ListHandle list) {
        Rect r{};
        GetListVisibleCells(list, &r);
        return r;
    }
    // Adds the link of a variable row to account row, debit or credit (pop-up 17).
    void addLink(SmallInt variableRow, SmallInt accountRow, bool debit) {
        // The variable, the account and the side must all be set before the Add button is clicked,
        // as the new link is made from the three selections.
        chooseVariable(variableRow);
        clickRow(kDesignateAccounts, accountRow);
        user.popup(kDesignateSidePopup, debit ? 1 : 2);
        user.clickItem(kDesignateAddLink);
    }
    // Runs the dialog with the steps given so far, then Done (or the close
    // the steps gave); leaving tells the list of links written (told).
    void run(bool done = true, bool told = true) {
        // With done false, the steps already queued must themselves close the dialog, or it would
        // be left waiting.
        if (done) user.clickItem(kDesignateDone);
        // The answer to the closing alert has to be queued beforehand, because the dialog call
        // below does not return until the alert is dismissed.
        if (told) user.alertButton(1);
        DesignateBrovikAccounts();
        // Steps left over mean that the dialog closed early or that an expected alert did not
        // come; the screen description shows where the script stood.
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        // Clearing lets one test call run() several times, each with a script of its own.
        user.clear();
        if (told) {
            ASSERT_FALSE(ShownAlerts().empty());
            const std::string text = ShownAlerts().back().texts.back();
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix check. The file name that follows is not compared; the folder is checked
            // separately below.
            EXPECT_EQ(text.rfind("The list of account links was written: \"", 0), 0u) << text;
            EXPECT_NE(text.find("\" in the folder \"" +
                                platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot]) + "\"."),
                      std::string::npos)
                << text;
        }
    }
    std::vector<links::PayrollVariable> variables_;
};

// ---- The link-list file ---------------------------------------------------------------------------

// The new list is written beside the old one and swapped in: whichever step
// of the write fails, the file holds the old list or the new one, whole.
TEST_F(DesignateAccounts, ALinkListIsSwappedInWholeOrNotAtAll) {
    // One target from each family, since the two write different record types: 3 keeps the account
    // alone, 1 keeps number and name.
    for (SmallInt target : {SmallInt(3), SmallInt(1)}) {
        SCOPED_TRACE("target " + std::to_string(target));
        const Str255 file = links::LinkListFileName(target);
        const std::vector<DesignatedLink> before = {Link(1, 0, false, "1000", "Checking"),
                                                    Link(1, 1, true, "6000", "Payroll Expenses")};
        // The new list changes the first record, keeps the second and adds a third, so a file with
        // a mixture of old and new records equals neither list.
        const std::vector<DesignatedLink> after = {Link(1, 0, false, "1010", "Savings"),
                                                   Link(1, 1, true, "6000", "Payroll Expenses"),
                                                   Link(2, 0, false, "2100", "Federal Withholding")};
        std::vector<Stored> oldList, newList;
        for (const DesignatedLink& l : before)
            oldList.push_back({l.kind, l.index, l.debit, l.account, target == 1 ? l.name : ""});
        for (const DesignatedLink& l : after)
            newList.push_back({l.kind, l.index, l.debit, l.account, target == 1 ? l.name : ""});
        bool sawFailure = false, sawSuccess = false;
        // Each pass makes a later write fail, until the save needs fewer writes than the step
        // number and succeeds. If a save took 9 writes, steps 1 to 9 would meet a failure and step
        // 10 would end the loop. The limit of 40 stops a save that never succeeds.
        for (long step = 1; step <= 40 && !sawSuccess; ++step) {
            platform::test::FailNthWrite(0);
            // The old list is put back with failures off, so each step starts from the same known
            // file whatever the previous step left.
            ASSERT_EQ(links::SaveDesignatedLinks(target, file, before), noErr);
            ASSERT_EQ(ReadBack(target), oldList);
            platform::test::FailNthWrite(step);
            // The result is kept and not asserted, because both outcomes are allowed; it is
            // weighed against what the file holds.
            const OSErr err = links::SaveDesignatedLinks(target, file, after);
            platform::test::FailNthWrite(0);
            // This catches a write that stops between taking the old file away and putting the new
            // one in its place.
            ASSERT_TRUE(LinkFileExists(target)) << "step " << step;
            const std::vector<Stored> now = ReadBack(target);
            if (now == newList) {
                // The new list may be in place although an error came back from a later write.
                // That is a whole list and so accepted, but it does not count as success and the
                // loop goes on.
                if (err == noErr) sawSuccess = true;
            } else {
                // If the new list did not arrive, the save must have reported it; an old list with
                // noErr would be a silent loss.
                EXPECT_NE(err, noErr) << "step " << step;
                EXPECT_EQ(now, oldList) << "step " << step;
                sawFailure = true;
            }
        }
        // Without this the test could pass with no write ever having failed, and so prove nothing
        // about the swap.
        EXPECT_TRUE(sawFailure);
        EXPECT_TRUE(sawSuccess);
    }
}

TEST_F(DesignateAccounts, ALinkListKeepsTheCompanyAndCashAccount) {
    // Both texts are globals that the save reads and stores in the file as 'ConM' 128 and 129, so
    // they must be set before it.
    QUICKBOOKSLINK_BROVIKCONAME = PStr<50>("Sample Company");
    QUICKBOOKSLINK_BROVIKCASHACCT = Str32("1000 Checking");
    ASSERT_EQ(links::SaveDesignatedLinks(1, links::LinkListFileName(1), {Link(1, 0, true, "1000", "Checking")}), noErr);
    EXPECT_EQ(ConnectionString(1, 128), "Sample Company");
    EXPECT_EQ(ConnectionString(1, 129), "1000 Checking");
    // An empty list removes the file.
    ASSERT_EQ(links::SaveDesignatedLinks(1, links::LinkListFileName(1), {}), noErr);
    EXPECT_FALSE(LinkFileExists(1));
}

TEST_F(DesignateAccounts, LinksNameTheirVariablesRow) {
    // The last four arguments of the call are the first rows of kinds 8, 4, 2 and 3, while kind 1
    // starts at row 0. The row is start plus index: kind 4 index 2 gives 20 + 2 = 22, and kind 8
    // index -1 gives 10 - 1 = 9. Kinds 9 and 0 are unknown and fall back to row 0.
    const struct {
        SmallInt kind, index, row;
    } cases[] = {{1, 0, 0}, {1, 3, 3}, {8, -1, 9}, {8, 4, 14}, {4, 2, 22}, {2, 0, 30}, {3, 1, 41}, {9, 5, 0}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(links::VariableRowOfLink(c.kind, c.index, 10, 20, 30, 40), c.row) << c.kind << "/" << c.index;
}

// ---- The dialog -------------------------------------------------------------------------------------

TEST_F(DesignateAccounts, OpensExpandedWithoutANetPayLinkAndSavesAddedLinks) {
    GLOBALVARIABLES_MENULINKTO = 3;
    const std::string shots = testsupport::ScreensFolder("links");
    addLink(rowOf(1, 0), 0, true);
    addLink(rowOf(1, 1), 1, true);
    user.then([] {
        DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
        // No step has clicked Expand by now, so the hidden button shows that the dialog opened
        // expanded by itself.
        EXPECT_TRUE(platform::IsDialogItemHidden(d, kDesignateExpand));
        EXPECT_FALSE(platform::IsDialogItemHidden(d, kDesignateCollapse));
        Rect r{};
        GetWindowPortBounds(GetDialogWindow(d), &r);
        EXPECT_EQ(r.bottom - r.top, kDesignateExpandedHeight);
        EXPECT_EQ(r.right - r.left, kDesignateWidth);
    });
    user.screenshot(shots + "/designate-expanded.png");
    user.clickItem(kDesignateCollapse).screenshot(shots + "/designate-collapsed.png");
    user.then([] {
        Rect r{};
        GetWindowPortBounds(platform::ScriptedUser::Get().frontWindow(), &r);
        EXPECT_EQ(r.bottom - r.top, kDesignateCollapsedHeight);
    });
    run();
    // The links come back in the order in which they were added.
    const std::vector<Stored> expected = {{1, 0, true, "Checking", ""}, {1, 1, true, "Payroll Expenses", ""}};
    EXPECT_EQ(ReadBack(3), expected);

    // With the net-pay link the dialog opens collapsed and shows the links as stored.
    user.then([this] {
        DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
        EXPECT_FALSE(platform::IsDialogItemHidden(d, kDesignateExpand));
        ListHandle links = ListAt(kDesignateLinks);
        ASSERT_NE(links, nullptr);
        // An ASSERT inside a callback leaves the callback only; the queued steps after it still
        // run and close the dialog.
        ASSERT_EQ(LRowCount(links), 2);
        Str255 text;
        UTILITIES_GETSTRINGINLIST(links, Cell{0, 0}, text);
        EXPECT_EQ(text.utf8(), nameOf(1, 0) + " debit to Checking");
    });
    run();
}

// Opened over a modal window (the start wizard), the dialog is in front of
// it and active, so that its items take the clicks; expanded, its whole frame
// stays on the screen.
TEST_F(DesignateAccounts, OpenedOverAModalWindowItIsInFrontAndStaysOnTheScreen) {
    GLOBALVARIABLES_MENULINKTO = 3;
    DialogPtr wizard = GetNewDialog(999, nullptr, kFirstWindowOfClass);
    ASSERT_NE(wizard, nullptr);
    ShowWindow(GetDialogWindow(wizard));
    SelectWindow(GetDialogWindow(wizard));
    // The test means something only if the window beneath really lies in the modal layer, so that
    // is settled before the dialog opens.
    ASSERT_TRUE(platform::IsModalLayerWindow(GetDialogWindow(wizard)));
    bool front = false, active = false;
    Rect expanded{}, collapsed{};
    // The locals are captured by reference and filled while run() plays the script; they are
    // checked after the wizard window has been disposed.
    user.then([&] {
        WindowPtr w = platform::ScriptedUser::Get().frontWindow();
        front = platform::WindowResourceID(w) == kDesignateDialogID;
        active = IsWindowHilited(w) && !IsWindowHilited(GetDialogWindow(wizard));
    });
    // Collapsed, then expanded again by its button.
    user.clickItem(kDesignateCollapse).then([&] {
        collapsed = platform::StructureRect(platform::ScriptedUser::Get().frontWindow());
    });
    user.clickItem(kDesignateExpand).then([&] {
        expanded = platform::StructureRect(platform::ScriptedUser::Get().frontWindow());
    });
    run();
    DisposeDialog(wizard);
    EXPECT_TRUE(front);
    EXPECT_TRUE(active);
    // The frame around the contents must be equally high in both states, so the two structure
    // heights may differ only by the difference of the two content heights.
    EXPECT_EQ(collapsed.bottom - collapsed.top + kDesignateExpandedHeight - kDesignateCollapsedHeight,
              expanded.bottom - expanded.top);
    // The structure rectangle includes the title bar and borders, so the whole window is held
    // between the menu bar and the bottom of the screen.
    EXPECT_LE(expanded.bottom, platform::kScreenHeight);
    EXPECT_GE(expanded.top, platform::kMenuBarHeight);
}

TEST_F(DesignateAccounts, ASecondLinkAsksFirstButAnEmployerContributionTakesTwo) {
    GLOBALVARIABLES_MENULINKTO = 3;
    const SmallInt net = rowOf(1, 0);
    SmallInt employer = -1, deduction = -1;
    // The rows depend on the sample company, so the first variable of each kind is looked up; the
    // test for a negative value keeps later ones from replacing it.
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        if (variables_[i].kind == kLinkKindEmployer && employer < 0) employer = SmallInt(i);
        if (variables_[i].kind == kLinkKindDeduction && deduction < 0) deduction = SmallInt(i);
    }
    ASSERT_GE(employer, 0);
    ASSERT_GE(deduction, 0);
    const std::size_t before = ShownAlerts().size();
    addLink(net, 0, true);
    addLink(net, 0, false);                      // the alert: declined
    user.alertButton(1);
    addLink(deduction, 2, false);
    addLink(deduction, 2, false);                // the alert: added anyway
    user.alertButton(2);
    addLink(employer, 1, true);
    // The second employer link passes without a question, so no answer is queued for it; the limit
    // for this kind is reached only with the third.
    addLink(employer, 2, false);                 // silently
    addLink(employer, 2, false);                 // the alert: declined
    user.alertButton(1);
    run();
    const auto& alerts = ShownAlerts();
    ASSERT_EQ(alerts.size() - before, 4u) << "three questions and the links written";
    // The loop stops one short of the end because the last alert is the one about the links
    // written, not a question.
    for (std::size_t i = before; i + 1 < alerts.size(); ++i) EXPECT_EQ(alerts[i].alertID, 1059);
    const SmallInt d = variables_[std::size_t(deduction)].index, e = variables_[std::size_t(employer)].index;
    // Seven links were tried and two declined, which leaves five. The doubled deduction is there
    // because the second alert was answered with button 2.
    const std::vector<Stored> expected = {{1, 0, true, "Checking", ""},
                                          {2, d, false, "Payroll Liabilities", ""},
                                          {2, d, false, "Payroll Liabilities", ""},
                                          {3, e, true, "Payroll Expenses", ""},
                                          {3, e, false, "Payroll Liabilities", ""}};
    EXPECT_EQ(ReadBack(3), expected);
}

// Switching twice restores the side; Quicken's connectors read "as ... to"
// until the first switch. A link of an unknown kind shows the net-pay name
// and is saved back unchanged.
TEST_F(DesignateAccounts, SwitchingSidesAndUnknownKinds) {
    GLOBALVARIABLES_MENULINKTO = 5;
    // No variable has kind 7, so its row in the list borrows the net-pay name, while the kind and
    // index stored must survive the save.
    ASSERT_EQ(links::SaveDesignatedLinks(5, links::LinkListFileName(5),
                                         {Link(1, 0, true, "Checking"), Link(7, 3, false, "Odd")}),
              noErr);
    std::vector<std::string> seen;
    const auto row0 = [&seen] {
        Str255 text;
        UTILITIES_GETSTRINGINLIST(ListAt(kDesignateLinks), Cell{0, 0}, text);
        seen.push_back(text.utf8());
    };
    // The stored net-pay link makes the dialog open collapsed, so it is expanded before the links
    // list is clicked. The first reading is taken before that and so shows the text as loaded.
    user.then(row0).clickItem(kDesignateExpand);
    clickRow(kDesignateLinks, 0);
    // The row is clicked once for both switches, so the selection has to survive the first one.
    user.clickItem(kDesignateSwitchSide).then(row0).clickItem(kDesignateSwitchSide).then(row0);
    user.then([this] {
        Str255 text;
        UTILITIES_GETSTRINGINLIST(ListAt(kDesignateLinks), Cell{1, 0}, text);
        EXPECT_EQ(text.utf8(), nameOf(1, 0) + " as positive to Odd");
    });
    run();
    const std::string net = nameOf(1, 0);
    // The stored debit reads "negative", becomes "positive" and then "negative" again. After a
    // switch the text loses "as" and ends in a space, which is why the first and third readings
    // differ though the side is the same.
    EXPECT_EQ(seen, (std::vector<std::string>{net + " as negative to Checking", net + " positive to Checking ",
                                              net + " negative to Checking "}));
    const std::vector<Stored> expected = {{1, 0, true, "Checking", ""}, {7, 3, false, "Odd", ""}};
    EXPECT_EQ(ReadBack(5), expected);
}

TEST_F(DesignateAccounts, DeletingALinkAndLeavingByCloseBoxOrCommandWSave) {
    GLOBALVARIABLES_MENULINKTO = 3;
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE("way " + std::to_string(way));
        // The list is written anew for each way of leaving, since the pass before deleted its
        // second link.
        ASSERT_EQ(links::SaveDesignatedLinks(3, links::LinkListFileName(3),
                                             {Link(1, 0, true, "Checking"), Link(1, 1, true, "Payroll Expenses")}),
                  noErr);
        user.clickItem(kDesignateExpand);
        clickRow(kDesignateLinks, 1);
        user.then([] {
            DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
            ControlHandle c = nullptr;
            GetDialogItemAsControl(d, kDesignateDeleteLink, &c);
            ASSERT_NE(c, nullptr);
            // A highlight of 0 is an active control; an inactive one has 255.
            EXPECT_EQ(GetControlHilite(c), 0) << "delete is active with a link selected";
        });
        user.clickItem(kDesignateDeleteLink);
        if (way == 0) user.clickItem(kDesignateDone);
        if (way == 1) user.clickCloseBox();
        if (way == 2) user.key("cmd-w");
        // The step that closes the dialog is already queued, so no Done is added. The closing
        // alert is still expected, because all three ways must save.
        run(false);
        const std::vector<Stored> expected = {{1, 0, true, "Checking", ""}};
        EXPECT_EQ(ReadBack(3), expected);
    }
}

// The posting panel in paycheck and liability mode: which items each target shows.
TEST_F(DesignateAccounts, TheModesShowTheTargetsPostingItems) {
    // The list and register flags each stand for a pair of items and the option flag for the box
    // with its label; a flag is true only when both items of its pair show.
    struct Shown {
        bool list, registers, cashNote, cashField, option;
        std::string optionLabel;
    };
    const struct {
        SmallInt target;
        Shown paychecks, liabilities;
    } cases[] = {
        {1, {true, false, false, false, true, "Post as one batch"}, {false, true, false, false, true, "Include checks already posted"}},
        {2, {true, false, false, false, true, ""}, {false, true, true, true, true, ""}},
        {3, {true, false, false, false, false, ""}, {false, true, true, true, true, ""}},
        {5, {true, false, false, false, false, ""}, {false, true, false, false, true, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target));
        GLOBALVARIABLES_MENULINKTO = c.target;
        std::vector<Shown> seen;
        const auto look = [&seen] {
            DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
            // The platform call tells whether an item is hidden, so the answer is turned round to
            // match the table.
            const auto shown = [d](DialogItemIndex item) { return !platform::IsDialogItemHidden(d, item); };
            seen.push_back({shown(kDesignateListPopup) && shown(kDesignateListLabel),
                            shown(kDesignateRegisterPopup) && shown(kDesignateLiabilityNote1),
                            shown(kDesignateLiabilityNote2), shown(kDesignateLiabilityCash),
                            shown(kDesignateOptionBox) && shown(kDesignateOptionLabel),
                            platform::DialogItemTextUtf8(d, kDesignateOptionLabel)});
        };
        // Three looks are taken: as opened, in liability mode, and back in paycheck mode. The way
        // back clicks the label and not the radio button, so it also shows that the label works as
        // one.
        user.then(look).clickItem(kDesignateLiabilityRadio).then(look);
        if (c.target == 3)
            user.screenshot(testsupport::ScreensFolder("links") + "/designate-liabilities.png");
        user.clickItem(kDesignatePaycheckLabel).then(look);
        run();
        ASSERT_EQ(seen.size(), 3u);
        // Looks 0 and 2 must both match the paycheck column, which proves that changing the mode
        // and returning leaves no liability item behind.
        for (int k : {0, 2}) {
            EXPECT_EQ(seen[k].list, c.paychecks.list) << k;
            EXPECT_EQ(seen[k].registers, c.paychecks.registers) << k;
            EXPECT_EQ(seen[k].cashNote, c.paychecks.cashNote) << k;
            EXPECT_EQ(seen[k].cashField, c.paychecks.cashField) << k;
            EXPECT_EQ(seen[k].option, c.paychecks.option) << k;
        }
        EXPECT_EQ(seen[1].list, c.liabilities.list);
        EXPECT_EQ(seen[1].registers, c.liabilities.registers);
        EXPECT_EQ(seen[1].cashNote, c.liabilities.cashNote);
        EXPECT_EQ(seen[1].cashField, c.liabilities.cashField);
        EXPECT_EQ(seen[1].option, c.liabilities.option);
        // The option's wording is compared for target 1 only; the empty labels in the other rows
        // of the table are not expectations.
        if (c.target == 1) {
            EXPECT_EQ(seen[0].optionLabel, c.paychecks.optionLabel);
            EXPECT_EQ(seen[1].optionLabel, c.liabilities.optionLabel);
        }
    }
}

// The one customer edition adds Foresight accounts by hand; a stored link
// then shows the account's full name.
TEST_F(DesignateAccounts, ForesightAccountsAddedByHand) {
    GLOBALVARIABLES_MENULINKTO = 2;
    GLOBALVARIABLES_G_FERLOWVERSIONON = true;
    // A chart line for this target is number, tab, name, whereas a link stores the number alone;
    // the dialog joins the two to show the full account.
    ASSERT_EQ(links::WriteChartList({"1000\tCash in Bank"}), noErr);
    ASSERT_EQ(links::SaveDesignatedLinks(2, links::LinkListFileName(2), {Link(1, 0, false, "1000")}), noErr);
    std::string shownLink;
    user.then([&shownLink] {
        Str255 text;
        UTILITIES_GETSTRINGINLIST(ListAt(kDesignateLinks), Cell{0, 0}, text);
        shownLink = text.utf8();
    });
    user.clickItem(kDesignateExpand).clickItem(kDesignateAddForesight);
    user.waitDialog(kAddForesightDialogID).type("5100").key("tab").type("Wages").clickItem(1);
    // The second account is typed but left with item 2, so 9999 must appear neither in the list
    // nor in the saved chart.
    user.clickItem(kDesignateAddForesight).waitDialog(kAddForesightDialogID).type("9999").clickItem(2);
    std::vector<std::string> rows;
    user.then([&rows] {
        ListHandle accounts = ListAt(kDesignateAccounts);
        for (SmallInt r = 0; r < LRowCount(accounts); ++r) {
            Str255 text;
            UTILITIES_GETSTRINGINLIST(accounts, Cell{r, 0}, text);
            rows.push_back(text.utf8());
        }
    });
    run();
    EXPECT_EQ(shownLink, nameOf(1, 0) + " credit to 1000 Cash in Bank");
    EXPECT_EQ(rows, (std::vector<std::string>{"1000\tCash in Bank", "5100\tWages"}));
    std::vector<std::string> saved;
    ASSERT_TRUE(links::ReadChartList(saved));
    EXPECT_EQ(saved, rows);
    // A number found in the chart comes back as number, space and name; one that is not in it
    // comes back unchanged.
    EXPECT_EQ(BROVIKLINK_GETFULLFORESIGHTACCOUNT(Str255("5100")).utf8(), "5100 Wages");
    EXPECT_EQ(BROVIKLINK_GETFULLFORESIGHTACCOUNT(Str255("7777")).utf8(), "7777");
    // The shared TearDown does not cover target 2, so its link file is removed here.
    links::SaveDesignatedLinks(2, links::LinkListFileName(2), {});
}

// ---- Posting ---------------------------------------------------------------------------------------

TEST_F(DesignateAccounts, PostingChecksTheLinksAndTheDate) {
    GLOBALVARIABLES_MENULINKTO = 3;
    // No link at all: the net-pay message and the gross-pay question; nothing posted.
    std::size_t before = ShownAlerts().size();
    // The two answers follow the order of the alerts: button 1 dismisses the net-pay message,
    // button 2 answers the gross-pay question.
    user.clickItem(kDesignatePost).alertButton(1).alertButton(2);
    run();
    // Two alerts come from posting and the third from leaving the dialog.
    ASSERT_EQ(ShownAlerts().size() - before, 3u);
    EXPECT_EQ(ShownAlerts()[before].texts.back(),
              "You must link \"Net Pay\" to the account which Quickbooks Pro uses to track the account payroll checks "
              "are written from.");
    EXPECT_NE(ShownAlerts()[before + 1].texts.back().find("Do you want to do so before posting?"), std::string::npos);

    // Linked, but the check date is no date.
    ASSERT_EQ(links::SaveDesignatedLinks(3, links::LinkListFileName(3),
                                         {Link(1, 0, false, "Checking"), Link(1, 1, true, "Payroll Expenses")}),
              noErr);
    before = ShownAlerts().size();
    user.then([] {
        DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
        // Selecting the whole field makes the typed text replace the date already there instead of
        // being added to it.
        SelectDialogItemText(d, kDesignateCheckDate, 0, 255);
    });
    user.type("12/xx").clickItem(kDesignatePost).alertButton(1);
    run();
    ASSERT_EQ(ShownAlerts().size() - before, 2u);
    EXPECT_EQ(ShownAlerts()[before].texts.back(),
              "I can't convert \"12/xx\" into a valid date.  Please use the MM/DD/YY format.");

    // A day without checks: the IIF export finds nothing, the dialog expands for the links.
    before = ShownAlerts().size();
    user.then([] {
        DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
        SelectDialogItemText(d, kDesignateCheckDate, 0, 255);
    });
    user.type("03/01/90").clickItem(kDesignatePost).alertButton(1);
    user.then([] {
        DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
        // The flag and the buttons are read while the dialog is still open, right after the alert
        // is dismissed; once it has closed the buttons are gone.
        EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
        EXPECT_TRUE(platform::IsDialogItemHidden(d, kDesignateExpand));
    });
    run();
    ASSERT_EQ(ShownAlerts().size() - before, 2u);
    EXPECT_NE(ShownAlerts()[before].texts.back().find("no records were exported"), std::string::npos)
        << ShownAlerts()[before].texts.back();
    // Posting takes the cash account from the net-pay link, which names Checking, and it stays set
    // although nothing was exported.
    EXPECT_EQ(std::string(QUICKBOOKSLINK_BROVIKCASHACCT.bytes()), "Checking");
}

// Links that cannot be saved (the disk full): the person is told the file
// and the full disk once, nothing is posted with the links of the file, and
// the file is among the run's files not written.
TEST_F(DesignateAccounts, LinksThatCannotBeSavedOnAFullDiskStopThePostingAndNameTheFile) {
    GLOBALVARIABLES_MENULINKTO = 3;
    const std::size_t before = ShownAlerts().size();
    addLink(rowOf(1, 0), 0, false);
    addLink(rowOf(1, 1), 1, true);
    // The full disk is set up by a step, after the links are added, so the first write it meets is
    // the save that posting begins with.
    user.then([] { platform::test::FillDiskAtNthWrite(1); });
    user.clickItem(kDesignatePost).alertButton(1);
    // The closing message about links written is not expected, so no answer is queued for it and
    // its text is not checked.
    run(true, false);
    platform::test::FailNthWrite(0);
    ASSERT_EQ(ShownAlerts().size() - before, 1u) << "no posting, and leaving the dialog does not tell it again";
    EXPECT_EQ(ShownAlerts()[before].texts.back(),
              "No list of account links was written: \"QBLinks\" in the folder \"" +
                  platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot]) +
                  "\" could not be written: the disk is full (error -34).");
    EXPECT_FALSE(QUICKBOOKSLINK_QB_EXPORTISVALID);
    // There was no link file before this test, so an empty list shows that the failed save left
    // nothing behind, not even part of a file.
    EXPECT_TRUE(ReadBack(3).empty());
    bool linksNoted = false, exportNoted = false;
    for (const platform::UnwrittenFile& f : platform::FilesNotWritten()) {
        // Each flag is kept once set, because the list of unwritten files may hold other entries
        // and in any order.
        linksNoted = linksNoted || (f.path.ends_with("/QBLinks") && f.err == dskFulErr);
        exportNoted = exportNoted || (f.path.ends_with(".iif") && f.why.find("links could not be saved") != std::string::npos);
    }
    EXPECT_TRUE(linksNoted);
    EXPECT_TRUE(exportNoted) << "the posting's file is named as not written";
}

}  // namespace
