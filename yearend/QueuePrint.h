// Printing the W-2 and 1099 queues on form templates: the print dialog (3504)
// walks the user through the sheet passes the paper forms need — pass 1 the
// federal copy on red preprinted paper, pass 2 the employer copy and pass 3
// the employee copy on precut paper with a picture of the form behind the
// data. It also picks each pass's template, edits a template in the layout
// editor, sets up the page, shifts the print position, prints a sample sheet
// and, for W-2s, starts the electronic filing file.
//
// 1099 sheets are counted with the loaded template's own forms per sheet
// (yearend::Forms1099PerSheet, read by V11W2REPORTS_READW2TEMP), the same
// count the sheet drawing finds its records by, so every queued form prints
// exactly once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

namespace yearend {

inline constexpr SmallInt kQueuePrintDialogID = 3504;
inline constexpr SmallInt kQueuePrintMessageAlertID = 1045;
// The command numbers of the dialog's icon buttons: this plus the item number.
inline constexpr SmallInt kQueuePrintIconBase = 30400;
// The template menus of passes 1 to 3.
inline constexpr SmallInt kPassMenuID[4] = {0, 1227, 1228, 1229};
// The instruction string lists of passes 1 to 4.
inline constexpr SmallInt kPassStringsID[5] = {0, 3502, 3503, 3504, 3505};

// The forms per sheet of a pass (1 federal, 2 employer, 3 employee, 4 notice)
// for a W-2 (which1099 = 0) or a 1099 of kind which1099 (1 Div, 2 Int,
// 3 Misc): the paper's layout, used on the W-2 side. The 1099 print run
// takes its federal count from the loaded template instead.
SmallInt PassFormsPerSheet(SmallInt pass, bool is1099, SmallInt which1099);

// The name pattern of a pass's templates ("W2 Federal", "1099 Misc Employee", ...).
std::string PassTemplatePattern(SmallInt pass, bool is1099, SmallInt which1099);

// The picture drawn behind the forms of a pass (0 for none): W-2 8503/8504 on
// passes 2/3 and 350 on pass 4; the 1099 kind's pictures by RETURN1099PICTID.
SmallInt PassPictureID(SmallInt pass, bool is1099, SmallInt which1099);
// How far below the vertical offset the picture is drawn: 25 points for W-2s,
// 15 for 1099 Misc, 0 for the other 1099 kinds.
SmallInt PictureExtraDown(bool is1099, SmallInt which1099);

// The rows of the instruction list for a pass and sheet count, built from the
// pass's string list (strings from index 1 up to the first empty one): on
// passes 1-3 string 13 is followed by the count and " sheet"/" sheets" and
// string 14 preceded by the paper phrase; on pass 4 string 6 is preceded by
// "Put " and the count and string 8 by "sheet"/"sheets". MacRoman.
std::vector<std::string> InstructionRows(const std::vector<std::string>& strings, SmallInt pass,
                                         SmallInt sheets);

// Called after each sheet of a print run or sample is drawn, while its page
// is still the current port (sheet from 1): lets tests look at the drawing
// calls of every page. Empty function: none.
void SetSheetObserverForTesting(std::function<void(SmallInt sheet)> observer);

}  // namespace yearend

// The state of the print dialog's run, kept for the whole call (the queue
// count is taken at the first opening; the pass advances after each run).
extern SmallInt W2REPORTS_G_PRINTPASS;
extern SmallInt W2REPORTS_G_FORMSPERSHEET;
extern SmallInt W2REPORTS_G_SHEETS;
extern SmallInt W2REPORTS_G_QUEUECOUNT;

// Runs the print dialog on a queue until the user closes it (item 1). An
// empty queueFile prints the kind's own queue ("Payroll W2 Queue", or
// V11W2REPORTS_TEN99QUEUENAME); a name prints that file of the employee-files
// folder instead (the queue window's selection; on the 1099 side
// V11W2REPORTS_TEN99QUEUENAME names it for the run and is restored after).
void W2REPORTS_PRINTW2QUEUE(bool is1099, DialogRef queueWindow, const Str255& queueFile = Str255());
void V11W2REPORTS_PRINTW2QUEUE(bool is1099, DialogRef queueWindow, const Str255& queueFile = Str255());

// Reads the open print dialog's radio buttons (11, 13, 15, 17; the last one on
// wins) into the pass, the forms per sheet and the sheets above.
void W2REPORTS_GETPNUMETC(DialogRef dialog, bool is1099);
