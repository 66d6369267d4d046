// The review reminder: a one-time reminder appended to the reminder file and
// the next review date recorded in the employee's file; without a reminder
// file the person is told that no reminder was written.
#include <gtest/gtest.h>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "hr/Appraiser.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/hr/ReminderFixture.h"
#include "tests/support/WindowSession.h"

using platform::ScriptedUser;
using remindertest::At;

namespace {

class ReviewReminderTest : public remindertest::ReminderFixture {
protected:
    LongInt employees_ = 0;
    void SetUp() override {
        ReminderFixture::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &employees_), noErr);
        GLOBALVARIABLES_ALTVREFS[1] = employees_;
        HCreate(0, employees_, "Baker, Ann", FourCC("DivA"), FourCC("Empl"));
        HCreateResFile(0, employees_, "Baker, Ann");
    }
    LongWord ReviewDate() {
        diskutils::EmployeeResFork fork("Baker, Ann", employees_, fsRdPerm);
        if (!fork.ok()) return 0;
        fork.use();
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVersion10ResType, kEmployeeResID, Str255("version10DataHndl"));
        const LongWord date = h ? (**reinterpret_cast<version10DataRec**>(h)).reviewDate : 0;
        if (h) ReleaseResource(h);
        return date;
    }
};

TEST_F(ReviewReminderTest, AppendsAOneTimeReminderAndRecordsTheReviewDate) {
    WriteReminders({remindertest::Reminder("Other", At(2024, 6, 1), kReminderDaily)});
    ASSERT_TRUE(APPRAISER_ADDREVUEREMINDER(At(2024, 9, 2), "Ann Baker", "Baker, Ann"));
    const std::vector<ReminderRec> recs = ReadReminders();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].title, PStr<32>("Ann Baker review"));
    EXPECT_EQ(recs[1].description, PStr<80>("You have scheduled a review of \"Ann Baker\" for today."));
    EXPECT_EQ(recs[1].kind, kReminderOnce);
    EXPECT_EQ(recs[1].next, At(2024, 9, 2));
    EXPECT_EQ(ReviewDate(), At(2024, 9, 2));
}

// A reminder file whose last record was cut short: the new reminder follows
// the last whole record, so it reads back whole (never shifted by the tail).
TEST_F(ReviewReminderTest, AppendsAfterTheLastWholeRecordOfATornFile) {
    WriteReminders({remindertest::Reminder("Other", At(2024, 6, 1), kReminderDaily)});
    writeFile("Zeruvu Events/Acme.e", FileBytes() + std::string(50, 'x'));
    ASSERT_TRUE(APPRAISER_ADDREVUEREMINDER(At(2024, 9, 2), "Ann Baker", "Baker, Ann"));
    EXPECT_EQ(FileBytes().size(), 2 * std::size_t(kReminderSize));
    const std::vector<ReminderRec> recs = ReadReminders();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].title, PStr<32>("Other"));
    EXPECT_EQ(recs[1].title, PStr<32>("Ann Baker review"));
    EXPECT_EQ(recs[1].kind, kReminderOnce);
}

TEST_F(ReviewReminderTest, WithoutAReminderFileThePersonIsTold) {
    // Asked for the date: a date that is not one is refused, then one month ahead is taken.
    testsupport::RunWindowSession(kReviewDateDialog,
                                  {[] { ScriptedUser::Get().key("tab").type("13/40").clickItem(1).alertButton(1); },
                                   [] { ScriptedUser::Get().key("tab").type("07/15/24").clickItem(1).alertButton(1); }},
                                  [] { EXPECT_TRUE(APPRAISER_ADDREVUEREMINDER(0, "Ann Baker", "Baker, Ann")); });
    EXPECT_FALSE(exists("Zeruvu Events/Acme.e"));
    const auto& shown = platform::ShownAlerts();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].texts.at(0), "I can't convert your date.  Please use the MM/DD/YY format.");
    EXPECT_NE(shown.back().texts.at(0).find("No review reminder was written"), std::string::npos);
    EXPECT_EQ(ReviewDate(), At(2024, 7, 15));
}

// A reminder file that cannot be written is named with the error, never
// taken for a missing one.
TEST_F(ReviewReminderTest, AFileThatCannotBeWrittenIsToldAsSuch) {
    // The file is open for writing elsewhere, so that it cannot be opened here.
    WriteReminders({});
    SmallInt elsewhere = 0;
    ASSERT_EQ(HOpenDF(0, events_, "Acme.e", fsRdWrPerm, &elsewhere), noErr);
    ScriptedUser::Get().alertButton(1);
    ASSERT_TRUE(APPRAISER_ADDREVUEREMINDER(At(2024, 9, 2), "Ann Baker", "Baker, Ann"));
    FSClose(elsewhere);
    EXPECT_TRUE(ReadReminders().empty());
    const std::string text = platform::ShownAlerts().back().texts.at(0);
    EXPECT_NE(text.find("could not be opened or written (error #"), std::string::npos) << text;
    EXPECT_EQ(text.find("no reminder file yet"), std::string::npos) << text;
}

}  // namespace
