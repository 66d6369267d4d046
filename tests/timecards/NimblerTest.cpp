// Type-ahead lists: the built-in pay entries first, completion in list
// order with the rest of the name selected, and look-ups that tell "no
// entry" apart from the first income source.
#include <gtest/gtest.h>

#include "platform/TextEdit.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/Nimbler.h"
#include "ui/Utilities.h"

namespace {

using namespace timecardtest;

TEST_F(TimeCardHome, TypeAheadListOfIncomeSources) {
    NimblHndl list = NIMBLER_DLNIMBL(1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(NIMBLER_SEARCHNIMBLTEXT(Str255("regular ot"), list), -2);
    EXPECT_EQ(NIMBLER_SEARCHNIMBLTEXT(Str255("Nothing"), list), kNimblNoMatch);
    EXPECT_EQ(NIMBLER_SEARCHNIMBLTEXT(Str255(), list), kNimblNoMatch);
    EXPECT_EQ(NIMBLER_RETURNTITLEFROMRESID(-3, list).utf8(), "Regular Dbl OT");
    EXPECT_EQ(NIMBLER_RETURNTITLEFROMRESID(0, list).utf8(), "");
    Rect r{0, 0, 12, 100};
    TEHandle te = TENew(&r, &r);
    Str255 typed("regular o");
    UTILITIES_TEXTFIELDSTRING(te, typed, false);
    EXPECT_EQ(NIMBLER_SEARCHNIMBL(te, list), -2);
    Str255 now;
    UTILITIES_TEXTFIELDSTRING(te, now, true);
    EXPECT_EQ(now.utf8(), "Regular OT");
    EXPECT_EQ((**te).selStart, 9);
    EXPECT_EQ((**te).selEnd, 10);
    TEDispose(te);
    NIMBLER_KILLNIMBL(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(NIMBLER_DLNIMBL(4), nullptr);
}

}  // namespace
