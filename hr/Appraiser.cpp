/*
 * Schedules an employee's review by writing a one-time reminder into the company's reminder file
 * and storing the date in the employee's own file. A date of 0 is first replaced by one typed in a
 * dialog, and cancelling there ends the work before either write is tried. The reminder comes
 * first, but the two writes are independent: trouble with the reminder file is shown to the user
 * and does not keep the date from being recorded.
 */
#include "hr/Appraiser.h"

#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "hr/AppraisalUtils.h"
#include "hr/ReminderUtils.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

enum : DialogItemIndex { kReviewOK = 1, kReviewCancel = 2, kReviewDate = 4 };

// Sets date only when OK is clicked on a text that converts; otherwise the caller's value stays as
// it was.
bool AskReviewDate(LongWord& date) {
    DialogPtr dialog = GetNewDialog(kReviewDateDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kReviewOK);
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(appraisal::OneMonthAhead(), 0, text, nullptr);
    SetDialogItemText(utilities::DialogItemHandle(dialog, kReviewDate), text);
    SelectDialogItemText(dialog, kReviewDate, 0, 32767);
    bool chosen = false;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == kReviewCancel) break;
        if (item != kReviewOK) continue;
        GetDialogItemText(utilities::DialogItemHandle(dialog, kReviewDate), text);
        DateTimeRec d{};
        if (!UTILITIES_MYSTRINGTODATE(text, d)) {
            utilities::StopMessage(Str255("I can't convert your date.  Please use the MM/DD/YY format."));
            continue;
        }
        // DateToSeconds wants an unsigned long, which can be wider than LongWord, hence the
        // separate variable and the conversion.
        unsigned long secs = 0;
        DateToSeconds(&d, &secs);
        date = LongWord(secs);
        chosen = true;
        break;
    }
    DisposeDialog(dialog);
    return chosen;
}

void RecordReviewDate(const Str255& employeeFile, LongWord date) {
    diskutils::EmployeeResFork fork(employeeFile, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok()) return;
    fork.use();
    // An existing record is changed in place; a missing one is made below with its other fields
    // zero.
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVersion10ResType, kEmployeeResID, Str255("version10DataHndl"))) {
        // A block of another size does not match the struct, and in a shorter one setting the date
        // could write past its end.
        if (GetHandleSize(h) != Size(sizeof(version10DataRec))) {
            ReleaseResource(h);
            utilities::StopMessage(Str255("The review record of " + std::string(employeeFile.bytes()) +
                                          " is damaged; the review date was not recorded."));
            return;
        }
        (**reinterpret_cast<version10DataRec**>(h)).reviewDate = date;
        // WriteResource writes only a resource marked as changed, so the marking has to come
        // first.
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("version10DataHndl"));
        WriteResource(h);
    } else if (Handle fresh = NewHandleClear(sizeof(version10DataRec))) {
        (**reinterpret_cast<version10DataRec**>(fresh)).reviewDate = date;
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(fresh, Str255("version10DataHndl"));
        // AddResource puts the block into the current resource file, the one fork.use() chose, and
        // the Resource Manager owns it from then on.
        AddResource(fresh, kVersion10ResType, kEmployeeResID, Str255());
        WriteResource(fresh);
    }
    KeepTheErr(fork.close());
}

}  // namespace

bool APPRAISER_ADDREVUEREMINDER(LongWord date, const Str255& employeeName, const Str255& employeeFile) {
    if (date == 0 && !AskReviewDate(date)) return false;
    ReminderRec rec{};
    Str255 title(employeeName);
    title += " review";
    rec.title = PStr<32>(title);
    Str255 description("You have scheduled a review of \"");
    description += employeeName;
    description += "\" for today.";
    rec.description = PStr<80>(description);
    // The reminder occurs once, so its next occurrence is also its start.
    rec.start = rec.next = date;
    rec.kind = kReminderOnce;
    SmallInt ref = 0;
    // The reminder file is opened, never made here.
    OSErr err = HOpenDF(0, reminders::FileFolder(), reminders::FileName(), fsRdWrPerm, &ref);
    // Kept apart from other errors because a missing file gets advice on how to make it instead of
    // an error number.
    const bool missing = err == fnfErr;
    if (err == noErr) {
        // After the last whole record: a torn tail is never a record's start.
        LongInt end = 0;
        err = reminders::SetMarkForNewRecord(ref);
        // The mark now stands where the new record belongs; its offset is read back because
        // WriteAt takes a position.
        if (err == noErr) err = GetFPos(ref, &end);
        if (err == noErr) err = reminders::WriteAt(ref, end, rec);
        // Once opened, the file is closed even after a failed write. An error from closing counts
        // only when nothing failed before it.
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    KeepTheErr(err);
    if (missing)
        utilities::NoteMessage(Str255("No review reminder was written: the company has no reminder file yet.  "
                                      "Open the reminders calendar once to make it."));
    else if (err != noErr)
        utilities::NoteMessage(Str255(("No review reminder was written: the reminder file " +
                                       utilities::Quoted(reminders::FileName()).utf8() +
                                       " could not be opened or written (error #" + std::to_string(err) + ").")
                                          .c_str()));
    if (!employeeFile.empty()) RecordReviewDate(employeeFile, date);
    return true;
}
