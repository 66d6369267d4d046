// The date-and-list prompt of the older K7 posting (dialog 526): the check
// date, an optional posting date, the employee list and one option.
#pragma once

#include "platform/MacTypes.h"

// Dialog 526 and its items.
constexpr SmallInt kBrovikDateDialog = 526;
enum : SmallInt {
    kBrovikDateOK = 1,
    kBrovikDateCancel = 2,
    kBrovikDateOutline = 3,      // the ring around the default button
    kBrovikDatePostOther = 6,    // check box: post with another date
    kBrovikDatePostLabel = 7,    // its label
    kBrovikDateListPopup = 8,    // the employee lists
    kBrovikDateCheckDate = 9,
    kBrovikDatePostDate = 10,
    kBrovikDateFrame = 11,       // hidden; its rectangle is framed
    kBrovikDateOption = 12,      // check box, shown only when the caller offers the option
};

// Asks for the check date, the posting date and the employee list. The list
// pop-up starts on the current employee list (the defaults' file entry 2,
// case and diacritics ignored), else its first list; both dates start on
// today. With check box 6 off the posting date is the check date. A text
// that is no date shows "Incorrect date format!  Please use the format
// MM/DD/YY" and keeps the dialog open. option in: whether check box 12 is
// shown; out: whether it is on. True when the user accepted (item 1); the
// dates and the name are set only then.
bool BROVIKLINK_GETBROVIKDATEANDLIST(LongWord& checkDate, LongWord& postDate, Str255& listName, bool& option);
