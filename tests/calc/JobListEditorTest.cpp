// The job list editor window and the allocation window, worked by the
// scripted user: editing titles and descriptions in place, adding a job on
// the empty line, deleting, Cancel, ticking the jobs that share a check line,
// and dividing a line among them.
#include <gtest/gtest.h>

#include <string>

#include "calc/JobCosting.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "tests/calc/JobFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

using namespace employeetest;
using jobtest::Job;
using jobtest::kCompany;
using platform::ScriptedUser;

constexpr SmallInt kJobsDialog = 15300;

class JobListEditor : public jobtest::JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        // Deleting a job looks through income items and employees. One plain item and an empty
        // employee list mean that no job here is in use.
        WriteItems(kItemIncome, {"Wages"});
        WriteEmployeeList("Master List", {});
    }
    static Point Global(Point local) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // LocalToGlobal works in the current port, so the job window's port is set for the
        // conversion and the old one put back. The window must be open, so call this only from a
        // step that runs while it is.
        SetPortWindowPort(GetDialogWindow(JOBCOSTING_V14JOBSDIALOG));
        LocalToGlobal(&local);
        SetPort(saved);
        return local;
    }
    // The middle of visible line n (from 1) in the title or description column.
    static Point Cell(SmallInt line, bool description) {
        const Rect& column = description ? JOBCOSTING_V14JOBSRIGHTAREA : JOBCOSTING_V14JOBSLEFTAREA;
        return Global(Point{SmallInt(JOBCOSTING_V14JOBSHEADERAREA.bottom + 17 * (line - 1) + 8),
                            SmallInt(column.left + 20)});
    }
    static Point TickBox(SmallInt line) {
        // The same height as Cell gives for that line, but 20 pixels in from the left edge of the
        // whole list area, where the ticks are.
        return Global(Point{SmallInt(JOBCOSTING_V14JOBSHEADERAREA.bottom + 17 * (line - 1) + 8),
                            SmallInt(JOBCOSTING_V14JOBSAREA.left + 20)});
    }
    // Runs the editor with the steps given once its window is in front.
    void Edit(std::function<void(ScriptedUser&)> steps, bool choosing = false, JobAssignHndl* allocation = nullptr) {
        ScriptedUser& user = ScriptedUser::Get();
        // The steps are queued before the editor is called, because that call returns only when
        // the window has closed. The steps are captured by value, and they work out their click
        // points only once the window is up.
        user.waitDialog(kJobsDialog).then([&user, steps] { steps(user); });
        JobAssignHndl none = nullptr;
        // Both arms of the choice are variables, so the editor can put a new head into the
        // caller's chain. A test without a chain passes an empty one.
        JOBCOSTING_V14EDITJOBSLIST(choosing, allocation ? *allocation : none);
        // Steps left over mean that the window closed early or an expected one never came, so the
        // failure prints what was on the screen.
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
};

TEST_F(JobListEditor, TitlesAndDescriptionsAreEditedInPlaceAndANewJobAddedOnTheEmptyLine) {
    PutJobs({Job("Roof", 1), Job("Barn", 2), Job("Dock", 3)});
    const std::string png = testsupport::ScreensFolder("calc") + "/job-list-editor.png";
    Edit([png](ScriptedUser& user) {
        user.clickAt(Cell(1, false)).type("Roof & Gutters").key("tab").type("the north side");
        user.clickAt(Cell(4, false)).type("Shed").key("tab").type("behind the barn");
        // Return closes the window as OK does, here while Barn's description is still open as a
        // field.
        user.clickAt(Cell(2, true)).screenshot(png).key("return");
    });
    EXPECT_EQ(CountRes(kCompany, kJobsType, defaults_), 4);
    ASSERT_TRUE(Stored(kJobsType, 128));
    EXPECT_EQ(Stored(kJobsType, 128)->title.utf8(), "Roof & Gutters");
    EXPECT_EQ(Stored(kJobsType, 128)->description.utf8(), "the north side");
    EXPECT_EQ(Packed(Stored(kJobsType, 128)->jobId), 1);
    // Jobs are stored in list order from resource 128, so the fourth is 131. Its job id is one
    // above the highest in use, 3 + 1 = 4.
    ASSERT_TRUE(Stored(kJobsType, 131));
    EXPECT_EQ(Stored(kJobsType, 131)->title.utf8(), "Shed");
    EXPECT_EQ(Stored(kJobsType, 131)->description.utf8(), "behind the barn");
    EXPECT_EQ(Packed(Stored(kJobsType, 131)->jobId), 4);
    EXPECT_EQ(Stored(kJobsType, 129)->description.utf8(), "about Barn") << "a cell only clicked keeps its text";
    EXPECT_EQ(JOBCOSTING_RETURNJOBTITLEFROMID(4).utf8(), "Shed") << "the list is read again";
}

// Undo in a cell: Command-A, Command-X, then Command-Z brings the title back,
// and a Command-Z after typing takes the typing back.
TEST_F(JobListEditor, UndoInACellBringsBackWhatWasCutOrTyped) {
    PutJobs({Job("Roof", 1)});
    Edit([](ScriptedUser& user) {
        // Cut empties the title and Undo fills it again before Tab stores it. Shift-Tab then
        // leaves the description, which stores "north" as the text that the next line starts from.
        user.clickAt(Cell(1, false)).key("cmd-a").key("cmd-x").key("cmd-z").key("tab").type("north").key("shift-tab");
        // "south" replaces the selected "north", and Undo takes back the typing as a whole, not
        // just its last letter. "north" must therefore be what Return saves.
        user.clickAt(Cell(1, true)).key("cmd-a").type("south").key("cmd-z");
        user.key("return");
    });
    ASSERT_TRUE(Stored(kJobsType, 128));
    EXPECT_EQ(Stored(kJobsType, 128)->title.utf8(), "Roof");
    EXPECT_EQ(Stored(kJobsType, 128)->description.utf8(), "north");
}

// After the window grows by its grow box, OK takes a click where it is drawn.
TEST_F(JobListEditor, AfterTheWindowGrowsOKTakesAClickWhereItIsDrawn) {
    PutJobs({Job("Roof", 1)});
    Rect before{}, after{};
    // Gives the bounds of item 1 in the window's own coordinates at the moment of the call, or an
    // empty rectangle if there is no such control.
    const auto okButton = [] {
        ControlHandle control = nullptr;
        Rect bounds{};
        if (GetDialogItemAsControl(JOBCOSTING_V14JOBSDIALOG, 1, &control) == noErr && control)
            GetControlBounds(control, &bounds);
        return bounds;
    };
    Edit([&](ScriptedUser& user) {
        before = okButton();
        // The window grows 40 pixels wider and 60 higher. The point in Cell(1) is worked out
        // before that, which is good enough because the first title stays where it was.
        user.growWindow(40, 60).clickAt(Cell(1, false)).type("Roof & Gutters");
        // The button's new place can be read only after the growing has happened. Written straight
        // into the chain above, the click point would be computed while the steps are still being
        // queued, and would be the old place.
        user.then([&] {
            after = okButton();
            user.clickAt(
                Global(Point{SmallInt((after.top + after.bottom) / 2), SmallInt((after.left + after.right) / 2)}));
        });
    });
    EXPECT_EQ(after.top - before.top, 60) << "the button did not move with the window";
    EXPECT_EQ(after.left - before.left, 40);
    ASSERT_TRUE(Stored(kJobsType, 128));
    EXPECT_EQ(Stored(kJobsType, 128)->title.utf8(), "Roof & Gutters");
}

TEST_F(JobListEditor, DeletingTheLastJobAndAddingOneGivesANewId) {
    PutJobs({Job("Roof", 1), Job("Barn", 2), Job("Dock", 3)});
    Edit([](ScriptedUser& user) {
        user.clickItem(3).alertButton(1);  // nothing chosen yet
        // The first alert only said that no job was chosen. This one asks for confirmation, and
        // button 1 agrees to it.
        user.clickAt(Cell(3, false)).clickItem(3).alertButton(1);
        // The delete takes effect at once, without OK, so the next steps wait for the job window
        // to be in front again and then look at the list already reloaded.
        user.waitDialog(kJobsDialog).then([&user] {
            EXPECT_EQ(JOBCOSTING_RETURNJOBTITLEFROMID(3).utf8(), "None") << "the list is read again at once";
            user.clickAt(Cell(3, false)).type("Pier").clickItem(1);
        });
    });
    ASSERT_TRUE(ScriptedUser::Get().lastAlert());
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.front(), "Are you sure that you want to delete that job?");
    ASSERT_TRUE(Stored(kDeletedJobsType, 128));
    EXPECT_EQ(Packed(Stored(kDeletedJobsType, 128)->jobId), 3);
    // Resource ids are only places in the list and are used again: Pier takes 130, where Dock was.
    // Job ids are not, because old pay records may still name them, so Pier gets 4 and not 3.
    ASSERT_TRUE(Stored(kJobsType, 130));
    EXPECT_EQ(Stored(kJobsType, 130)->title.utf8(), "Pier");
    EXPECT_EQ(Packed(Stored(kJobsType, 130)->jobId), 4) << "a deleted job's id is never given again";
}

TEST_F(JobListEditor, DeleteOnTheEmptyLineAndCancelLeaveTheFileAlone) {
    PutJobs({Job("Roof", 1)});
    // A copy of the raw bytes, so that a record rewritten with any difference at all would show.
    const Bytes before = *ResBytes(kCompany, kJobsType, 128, defaults_);
    Edit([](ScriptedUser& user) {
        // "Shed" is in the list by now but not in the file. A line that was never saved counts as
        // no job, so the delete is refused with the same words as for no choice.
        user.clickAt(Cell(2, false)).type("Shed").clickItem(3).alertButton(1);
        // Command-W cancels. Both the new line and the changed title must be dropped.
        user.clickAt(Cell(1, false)).type("Changed").key("cmd-w");
    });
    ASSERT_TRUE(ScriptedUser::Get().lastAlert());
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.front(), "Please click on the job that you'd like to delete!");
    EXPECT_EQ(CountRes(kCompany, kJobsType, defaults_), 1);
    EXPECT_EQ(CountRes(kCompany, kDeletedJobsType, defaults_), 0);
    EXPECT_EQ(*ResBytes(kCompany, kJobsType, 128, defaults_), before);
    // Cancel leaves no trace in memory either: one job, since "Shed" is gone, and under its old
    // title.
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Str255((**Jobs()[0]).title).utf8(), "Roof") << "the list is the file's again";
}

TEST_F(JobListEditor, AListThatCannotBeSavedKeepsTheWindowOpen) {
    PutJobs({Job("Roof", 1)});
    const Bytes before = *ResBytes(kCompany, kJobsType, 128, defaults_);
    // The company file's resource fork is held open for writing elsewhere.
    FSSpec spec = SpecOf(kCompany, defaults_);
    SmallInt held = 0;
    // While this reference has the fork open for writing, the editor cannot open it for writing
    // too, and its save fails.
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &held), noErr);
    Edit([](ScriptedUser& user) {
        // OK tries to save, fails and shows the alert. Button 1 only puts the alert away.
        user.clickAt(Cell(1, false)).type("Changed").clickItem(1).alertButton(1);
        // The window has to come back after the failure so that the typed text is not lost. Item
        // 2, Cancel, is then the way out, as OK would fail again.
        user.waitDialog(kJobsDialog).expectDialog(kJobsDialog).clickItem(2);
    });
    FSClose(held);
    ASSERT_TRUE(ScriptedUser::Get().lastAlert());
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.front(), "I couldn't save the job list in the company file.");
    EXPECT_EQ(*ResBytes(kCompany, kJobsType, 128, defaults_), before);
}

TEST_F(JobListEditor, ChoosingModeGivesTheTickedJobsInListOrderWithTheirShares) {
    PutJobs({Job("Barn", 2), Job("Roof", 5), Job("Dock", 7)});
    // Shares are kept in hundredths: 4000 is 40.00 percent. The chain starts as Roof 40 and Dock
    // 25, with Barn not in it.
    JobAssignHndl allocation = JOBCOSTING_NEWJOBASSIGNMENT(5, 4000, kShareIsPercent);
    (**allocation).next = JOBCOSTING_NEWJOBASSIGNMENT(7, 2500, kShareIsPercent);
    const std::string png = testsupport::ScreensFolder("calc") + "/job-list-choosing.png";
    Edit(
        [png](ScriptedUser& user) {
            user.clickAt(TickBox(1)).clickAt(TickBox(3)).screenshot(png).clickItem(1);
        },
        true, &allocation);
    ASSERT_NE(allocation, nullptr);
    // The head was job 5 and is now job 2, so the chain follows the order of the list and not the
    // order of ticking. The caller's variable has to change for that.
    EXPECT_EQ((**allocation).jobId, 2);
    EXPECT_EQ((**allocation).share, 0) << "a newly ticked job starts with no share";
    ASSERT_NE((**allocation).next, nullptr);
    JobAssignHndl second = (**allocation).next;
    EXPECT_EQ((**second).jobId, 5);
    EXPECT_EQ((**second).share, 4000);
    EXPECT_EQ((**second).shareFlags, kShareIsPercent);
    EXPECT_EQ((**second).next, nullptr) << "job 7 was unticked";
    // The chain handed back belongs to the caller, and the fixture does not dispose of it.
    JOBCOSTING_V14DELETEJOBCOSTLIST(allocation);
}

// A job typed on the empty line takes the tick clicked beside it at once,
// before its field is left: the first click ticks it, a second one unticks
// it, and typing goes on in its title. An unedited field changes nothing.
TEST_F(JobListEditor, ANewJobTypedOnTheEmptyLineTakesItsFirstTick) {
    PutJobs({Job("Barn", 2)});
    JobAssignHndl allocation = nullptr;
    Edit(
        [](ScriptedUser& user) {
            // The title field is still open when the tick box is clicked. The check is a step of
            // its own because the job's handle exists only after that click has been handled.
            user.clickAt(Cell(2, false)).type("Shed").clickAt(TickBox(2)).then([] {
                ASSERT_NE(JOBCOSTING_V14JOBSCURRENTHNDL, nullptr) << "the typed job is in the list";
                // The tick is kept in the top bit of the job's flags while the window is open.
                EXPECT_NE((**JOBCOSTING_V14JOBSCURRENTHNDL).flags & LongInt(0x80000000u), 0) << "ticked by the first click";
            });
            // Off and on again, so the job ends up ticked. The typing has no click in a cell
            // before it: it lands after "Shed" only if the ticks left the field open with its
            // insertion point.
            user.clickAt(TickBox(2)).clickAt(TickBox(2)).type(" North");
            // Going to Barn's title closes the field of the new job and stores "Shed North". Barn
            // is then ticked and unticked with its own field open and unedited.
            user.clickAt(Cell(1, false)).clickAt(TickBox(1)).clickAt(TickBox(1)).clickItem(1);
        },
        true, &allocation);
    ASSERT_TRUE(Stored(kJobsType, 129));
    EXPECT_EQ(Stored(kJobsType, 129)->title.utf8(), "Shed North");
    EXPECT_EQ(Stored(kJobsType, 128)->title.utf8(), "Barn");
    ASSERT_NE(allocation, nullptr);
    // The job has no id of its own until it is saved. The chain must carry the id given then, so
    // it is compared with the stored record and not with a fixed number.
    EXPECT_EQ((**allocation).jobId, Packed(Stored(kJobsType, 129)->jobId));
    EXPECT_EQ((**allocation).next, nullptr) << "Barn was ticked and unticked";
    JOBCOSTING_V14DELETEJOBCOSTLIST(allocation);
}

// Shift-Tab goes back: from a description to its job's name, from a name to
// the job before's description.
TEST_F(JobListEditor, ShiftTabGoesBackThroughTheCells) {
    PutJobs({Job("Roof", 1), Job("Barn", 2), Job("Dock", 3)});
    Edit([](ScriptedUser& user) {
        // The way back is Barn's description, Barn's title, Roof's description. Typing replaces
        // the whole text of a cell reached this way, so "about Roof" becomes "the south side" with
        // nothing left over.
        user.clickAt(Cell(2, true)).key("shift-tab").type("Barn & Loft").key("shift-tab").type("the south side");
        user.key("return");
    });
    ASSERT_TRUE(Stored(kJobsType, 128));
    ASSERT_TRUE(Stored(kJobsType, 129));
    EXPECT_EQ(Stored(kJobsType, 129)->title.utf8(), "Barn & Loft");
    EXPECT_EQ(Stored(kJobsType, 128)->description.utf8(), "the south side");
    EXPECT_EQ(Stored(kJobsType, 128)->title.utf8(), "Roof");
}

TEST_F(JobListEditor, TabFromTheLastVisibleLineScrollsOneLine) {
    std::vector<JobInfoRec> jobs;
    // The test works only if there are more jobs than the window has lines. With 20 short titles
    // the last visible line is not the end of the list.
    for (int k = 1; k <= 20; ++k) jobs.push_back(Job("Job " + std::to_string(k), k));
    PutJobs(jobs);
    Edit([](ScriptedUser& user) {
        // Asked for inside the step, since the number of lines depends on the open window.
        const SmallInt visible = JOBCOSTING_V14COUNTMAXJOBSINWINDOW(true);
        user.clickAt(Cell(visible, true)).key("tab").then([&user, visible] {
            // The scroll bar counts lines from 0, so 1 means that just the first job has gone off
            // the top.
            EXPECT_EQ(GetControlValue(JOBCOSTING_V14JOBSSCROLL), 1);
            ASSERT_NE(JOBCOSTING_V14JOBSCURRENTHNDL, nullptr);
            // If 10 lines were visible, Tab from the description of "Job 10" would open the title
            // of "Job 11", on the bottom line again.
            EXPECT_EQ(Str255((**JOBCOSTING_V14JOBSCURRENTHNDL).title).utf8(), "Job " + std::to_string(visible + 1));
            EXPECT_FALSE(JOBCOSTING_V14JOBSEDITINGRIGHT);
            // Command-period cancels, so nothing is written.
            user.key("cmd-.");
        });
    });
}

// ---- The allocation window ------------------------------------------------------------------

constexpr SmallInt kAllocationDialog = 15301;

class AllocationWindow : public JobListEditor {
protected:
    // The middle of the share cell of visible line n.
    static Point ShareCell(SmallInt line) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // The port is that of the front window, so this is right only while the allocation window
        // is in front, not the job list opened over it.
        SetPortWindowPort(FrontWindow());
        const Rect shares = platform::DialogItemRect(GetDialogFromWindow(FrontWindow()), 23);
        Point p{SmallInt(shares.top + 17 * (line - 1) + 8), SmallInt(shares.left + 30)};
        LocalToGlobal(&p);
        SetPort(saved);
        return p;
    }
    // A pay line to be divided, with its amount in cents: Line(50000) is 500.00.
    static YTDRecord Line(LongInt cents) {
        YTDRecord r{};
        r.kind = 1;
        r.amount = cents;
        r.hours = 40000;
        return r;
    }
};

TEST_F(AllocationWindow, JobsChosenInTheListAreGivenTheirShares) {
    PutJobs({Job("Barn", 2), Job("Roof", 7)});
    // The editor loads the list by itself, but here the allocation window is called directly, so
    // the list has to be in memory first.
    JOBCOSTING_DLJOBLIST();
    JobAssignHndl chain = JOBCOSTING_NEWJOBASSIGNMENT(7);
    const std::string png = testsupport::ScreensFolder("calc") + "/job-allocation.png";
    ScriptedUser& user = ScriptedUser::Get();
    // A chain made without a share starts as a percentage, shown by item 8 being on, with nothing
    // left to divide in item 15. Item 3 opens the job list for ticking.
    user.waitDialog(kAllocationDialog).expectItemValue(8, 1).expectItemText(15, "0.00").clickItem(3);
    user.waitDialog(kJobsDialog).then([&user, png] {
        // Roof is ticked already because it is in the chain. Barn joins it and comes first, as it
        // does in the list.
        user.clickAt(TickBox(1)).clickItem(1);
        user.waitDialog(kAllocationDialog).then([&user, png] {
            user.clickAt(ShareCell(1)).type("60").key("tab").type("40");
            user.expectItemText(15, "0.00").expectItemText(16, "100.00").screenshot(png).clickItem(1);
        });
    });
    EXPECT_TRUE(JOBCOSTING_V14HANDLEJOBCOSTING(chain, Line(50000)));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ((**chain).jobId, 2);
    EXPECT_EQ((**chain).share, 6000);
    EXPECT_EQ((**chain).shareFlags, kShareIsPercent);
    ASSERT_NE((**chain).next, nullptr);
    EXPECT_EQ((**(**chain).next).jobId, 7);
    EXPECT_EQ((**(**chain).next).share, 4000);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
}

TEST_F(AllocationWindow, AmountsNeedNotAddUpAndCancelKeepsTheChain) {
    PutJobs({Job("Barn", 2), Job("Roof", 7)});
    JOBCOSTING_DLJOBLIST();
    // 300.00 and 200.00 use up the 500.00 of the line, so item 15 starts at 0.00. Flags of 0 make
    // the shares amounts, shown by item 7 being on.
    JobAssignHndl chain = JOBCOSTING_NEWJOBASSIGNMENT(2, 30000, 0);
    (**chain).next = JOBCOSTING_NEWJOBASSIGNMENT(7, 20000, 0);
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kAllocationDialog).expectItemValue(7, 1).expectItemText(15, "0.00").then([&user] {
        // 300.00 + 150.00 leaves 50.00. The remainder follows the typing, before the field is
        // left.
        user.clickAt(ShareCell(2)).type("150").expectItemText(15, "50.00").key("cmd-w");
    });
    // Cancel gives false. The typed share lived only in the window, so the second run starts from
    // 200.00 again.
    EXPECT_FALSE(JOBCOSTING_V14HANDLEJOBCOSTING(chain, Line(50000)));
    EXPECT_EQ((**(**chain).next).share, 20000) << "Cancel keeps the chain as it was";
    user.waitDialog(kAllocationDialog).then([&user] {
        user.clickAt(ShareCell(2)).type("150").clickItem(1);
    });
    EXPECT_TRUE(JOBCOSTING_V14HANDLEJOBCOSTING(chain, Line(50000)));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ((**(**chain).next).share, 15000) << "OK keeps 50.00 left to divide";
    EXPECT_EQ((**(**chain).next).shareFlags, 0);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
}

// Shift-Tab goes back to the share before (from the first, round to the
// last), as Tab goes on to the next.
TEST_F(AllocationWindow, ShiftTabGoesBackToTheShareBefore) {
    PutJobs({Job("Barn", 2), Job("Roof", 7), Job("Dock", 9)});
    JOBCOSTING_DLJOBLIST();
    JobAssignHndl chain = JOBCOSTING_NEWJOBASSIGNMENT(2, 30000, 0);
    (**chain).next = JOBCOSTING_NEWJOBASSIGNMENT(7, 20000, 0);
    (**(**chain).next).next = JOBCOSTING_NEWJOBASSIGNMENT(9, 10000, 0);
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kAllocationDialog).then([&user] {
        // The chain starts as 300, 200, 100. From share 2 the first Shift-Tab goes to share 1,
        // which becomes 100, and the next goes round to share 3, which becomes 300. A wrong turn
        // would put one of the numbers in the middle share, which must stay 200.
        user.clickAt(ShareCell(2)).key("shift-tab").type("100").key("shift-tab").type("300").clickItem(1);
    });
    EXPECT_TRUE(JOBCOSTING_V14HANDLEJOBCOSTING(chain, Line(50000)));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ((**chain).share, 10000) << "Shift-Tab from the second share reaches the first";
    EXPECT_EQ((**(**chain).next).share, 20000);
    EXPECT_EQ((**(**(**chain).next).next).share, 30000) << "and from the first, round to the last";
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
}

// A share that is not a number is named and its field stays open: neither
// Tab nor OK takes it, and the share typed then is what is stored.
TEST_F(AllocationWindow, AShareThatIsNoNumberKeepsItsField) {
    PutJobs({Job("Barn", 2), Job("Roof", 7)});
    JOBCOSTING_DLJOBLIST();
    JobAssignHndl chain = JOBCOSTING_NEWJOBASSIGNMENT(2, 30000, 0);
    (**chain).next = JOBCOSTING_NEWJOBASSIGNMENT(7, 20000, 0);
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kAllocationDialog).then([&user] {
        // The comma makes the text no number. Tab raises the first alert and OK the second, and
        // after each the same field is still open.
        user.clickAt(ShareCell(2)).type("1,50").key("tab").alertButton(1).clickItem(1).alertButton(1);
        // No click comes first: "150" goes into the field that was kept open and replaces "1,50".
        user.type("150").clickItem(1);
    });
    EXPECT_TRUE(JOBCOSTING_V14HANDLEJOBCOSTING(chain, Line(50000)));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // The last alert is the one from OK. It quotes the text exactly as typed, so the field was not
    // cleared after the first alert.
    EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
              "The share \"1,50\" is not a number.  Please type an amount or a percentage such as 25.00.");
    EXPECT_EQ((**(**chain).next).share, 15000);
    JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
}

}  // namespace
