/*
 * Lists the reminders that are due and lets the user acknowledge or disable them, loads and frees
 * the linked list the calendar reads, and fills a new reminder file with automatic entries. Each
 * row of the due dialog carries the byte position of its record; a button reopens the file,
 * changes that one record and closes the file again. Deleting a record moves the later ones
 * forward, so the positions held in the remaining rows are lowered to match. REMINDERS_DLREMINDERS
 * offers creation when the file is missing, and creation must make the file before the two
 * routines that append to it, since each opens it by name.
 */
#include "hr/Reminders.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Processes.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using namespace reminders;

// The reminders the start-up check listed as due.
std::vector<std::string> gDueAtStartUp;
// Clears the start-up list through a plain function, because the constant below passes its address
// to GlobalReset.
void ResetDueAtStartUp() { gDueAtStartUp.clear(); }
const GlobalReset kResetDueAtStartUp(&ResetDueAtStartUp);

// Items of the due-reminder dialog.
enum : DialogItemIndex {
    kDueHidden1 = 1,
    // Hidden together with item 1 when the dialog is set up, but enabled, disabled and handled
    // just like kDueAcknowledge.
    kDueAcknowledge2 = 2,
    kDueAcknowledge = 3,
    kDueList = 5,
    kDueClose = 6,
    kDueDisable = 7,
    kDueNoStartupCheck = 8,
};
// Items of the creation dialog.
enum : DialogItemIndex {
    kCreateOK = 1,
    kCreateCancel = 2,
    kCreateFederal = 5,
    kCreateAnniversaries = 6,
    kCreateBirthdays = 7,
};
constexpr ResType kEventTemplateType = FourCC("EvCf");
constexpr OSType kReminderFileType = FourCC("Evnt");

// Gives nullptr when the item has no control, so the three helpers below simply skip such an item
// or report it as unchecked.
ControlHandle Control(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(dialog, item, &c) == noErr ? c : nullptr;
}

void Enable(DialogPtr dialog, DialogItemIndex item, bool on) {
    // Highlight value 255 draws a control inactive and keeps it from taking clicks; 0 makes it
    // active again.
    if (ControlHandle c = Control(dialog, item)) HiliteControl(c, on ? 0 : 255);
}

bool Checked(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = Control(dialog, item);
    return c && GetControlValue(c) != 0;
}

void Toggle(DialogPtr dialog, DialogItemIndex item) {
    if (ControlHandle c = Control(dialog, item)) SetControlValue(c, GetControlValue(c) ? 0 : 1);
}

// The file reference may be used only when the result is noErr; the caller then owns it and must
// close it.
SmallInt OpenReminderFile(SignedByte permission, SmallInt& ref) {
    ref = 0;
    return HOpenDF(0, FileFolder(), FileName(), permission, &ref);
}

// ---- The due-reminder dialog ----------------------------------------------------------

struct DueDialog {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    bool fromMenu = false;
    // Ends the loop of RunDueDialog. Only CloseDue sets it, so that the check box is stored
    // however the dialog is left.
    bool done = false;
};

// The three buttons act on the selected row, so they are switched off while there is none: before
// the first click and after a row has been dropped.
void EnableRowButtons(DueDialog& d, bool on) {
    for (DialogItemIndex item : {kDueAcknowledge2, kDueAcknowledge, kDueDisable}) Enable(d.dialog, item, on);
}

// Removes the row; the rows behind a record deleted from the file keep
// pointing at their own records.
void DropRow(DueDialog& d, SmallInt row, LongInt deleted) {
    // The row goes first, so the deleted record's own position is no longer in the list when the
    // others are lowered. A value of -1 for deleted means the record is still in the file; the
    // test is >= 0 because 0 is the position of the first record.
    LDelRow(1, row, d.list);
    if (deleted >= 0) LowerPositionsAfter(d.list, deleted);
    EnableRowButtons(d, false);
}

// The selected row's position and its record, with the reminder file open
// for writing (closed by the caller); false when any of it fails.
bool OpenSelected(DueDialog& d, SmallInt& row, LongInt& position, SmallInt& ref, ReminderRec& rec) {
    // On each path that returns false the file is closed or was never opened, so callers close it
    // only after true.
    if (!SelectedRow(d.list, row)) return false;
    position = RowPosition(d.list, row);
    if (OpenReminderFile(fsRdWrPerm, ref) != noErr) return false;
    if (ReadAt(ref, position, rec) == noErr) return true;
    FSClose(ref);
    return false;
}

// Acknowledges the selected reminder: a once-only one is deleted (kept with
// next = start on a double click), any other moves on to its next date.
void Acknowledge(DueDialog& d, bool doubleClick) {
    SmallInt row = 0, ref = 0;
    LongInt position = 0, deleted = -1;
    ReminderRec rec{};
    if (!OpenSelected(d, row, position, ref, rec)) return;
    if (rec.kind == kReminderOnce && !doubleClick) {
        // The mark must stand on the record first, as the delete call is given only the file and
        // the record size. If either step fails, deleted stays -1 and the other rows keep their
        // positions.
        if (SetFPos(ref, fsFromStart, position) == noErr && MOREUTILITIES_DELETEARECORD(ref, kReminderSize) == noErr)
            deleted = position;
    } else {
        // REMINDERUTILS_CALCULATENEXT works on a copy of the record, so its result has to be
        // stored here and written back before the new date counts.
        rec.next = rec.kind == kReminderOnce ? rec.start : REMINDERUTILS_CALCULATENEXT(rec, true);
        WriteAt(ref, position, rec);
    }
    FSClose(ref);
    DropRow(d, row, deleted);
}

void DisableSelected(DueDialog& d) {
    SmallInt row = 0, ref = 0;
    LongInt position = 0;
    ReminderRec rec{};
    if (!OpenSelected(d, row, position, ref, rec)) return;
    // The zero byte goes in front of the title instead of over its first character. The string is
    // built with an explicit length of 1, because a literal holding only a zero byte would convert
    // to an empty string.
    std::string title(1, '\0');
    title += rec.title.bytes();
    rec.title = PStr<32>::fromBytes(title);
    WriteAt(ref, position, rec);
    FSClose(ref);
    // The record keeps its place in the file, so only the row goes and no position changes.
    DropRow(d, row, -1);
}

// Carries the check box over into the preference bit and ends the dialog. Clicking the box only
// toggles the control; the preference itself changes here.
void CloseDue(DueDialog& d) {
    LongInt& flags = TheDefaults().prefFlags2;
    if (Checked(d.dialog, kDueNoStartupCheck))
        flags |= LongInt(1) << pf2NoDueReminders;
    else
        flags &= ~(LongInt(1) << pf2NoDueReminders);
    d.done = true;
}

void HandleDueItem(DueDialog& d, DialogItemIndex item) {
    switch (item) {
    case kDueAcknowledge:
    case kDueAcknowledge2: Acknowledge(d, false); break;
    case kDueList: {
        ControlHandle box = Control(d.dialog, kDueList);
        // The double click is tested before the selection, since it acknowledges at once and drops
        // the row. A single click only brings the buttons in line with whether a row is selected.
        if (box && platform::ListBoxDoubleClicked(box)) {
            Acknowledge(d, true);
        } else {
            SmallInt row = 0;
            EnableRowButtons(d, SelectedRow(d.list, row));
        }
        break;
    }
    case kDueDisable: DisableSelected(d); break;
    case kDueNoStartupCheck:
        Toggle(d.dialog, kDueNoStartupCheck);
        // The hint is given only when the box has just been checked in the start-up dialog;
        // someone who came through the menu already knows the way back.
        if (!d.fromMenu && Checked(d.dialog, kDueNoStartupCheck))
            utilities::NoteMessage(Str255("You can turn this feature back on by selecting \"Show Reminders Due\" from the "
                               "Activities menu and unchecking the box again."));
        break;
    case kDueClose: CloseDue(d); break;
    default: break;
    }
}

// Runs the dialog until CloseDue has been called. Keys and the close box are looked at first, and
// whatever is left goes to the shared dialog handler, whose item number is passed to
// HandleDueItem.
void RunDueDialog(DueDialog& d) {
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    while (!d.done) {
        EventRecord event{};
        // WaitNextEvent returns false for a null event, which has nothing to handle.
        if (!WaitNextEvent(everyEvent, &event, 0, nullptr)) continue;
        if (event.what == keyDown || event.what == autoKey) {
            const char c = char(event.message & charCodeMask);
            if (event.modifiers & cmdKey) {
                if (c == '.' || c == 'w' || c == 'W') CloseDue(d);
                continue;  // any other Command key is swallowed
            }
            // 13 is Return and 3 is Enter; both close the dialog just as its default button does.
            if (c == 13 || c == 3) {
                CloseDue(d);
                continue;
            }
        }
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            if (FindWindow(event.where, &window) == inGoAway && window == GetDialogWindow(d.dialog)) {
                // TrackGoAway follows the mouse and returns true only if the button is released
                // inside the close box, so dragging off it cancels the close.
                if (TrackGoAway(window, event.where)) CloseDue(d);
                continue;
            }
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(d.dialog, event, options);
        if (item > 0) HandleDueItem(d, item);
    }
}

}  // namespace

namespace reminders {

const std::vector<std::string>& DueAtStartUp() { return gDueAtStartUp; }

// Inverse of SetRowPosition: takes the decimal text of column 1 back to a number, so a row written
// with 264 gives 264.
LongInt RowPosition(ListHandle list, SmallInt row) {
    Str255 text;
    UTILITIES_GETSTRINGINLIST(list, Cell{row, 1}, text);
    return LongInt(std::strtol(std::string(text.bytes()).c_str(), nullptr, 10));
}

void SetRowPosition(ListHandle list, SmallInt row, LongInt position) {
    UTILITIES_SETSTRINGINLIST(list, Cell{row, 1}, Str255(std::to_string(position)), false);
}

bool SelectedRow(ListHandle list, SmallInt& row) {
    // The search starts at the first cell and moves on to the next selected one, so the topmost
    // selected row is found. row is left untouched when nothing is selected.
    Cell cell{0, 0};
    if (!LGetSelect(true, &cell, list)) return false;
    row = cell.v;
    return true;
}

void LowerPositionsAfter(ListHandle list, LongInt deleted) {
    // With records of 132 bytes and the one at 132 deleted, rows holding 0, 264 and 396 become 0,
    // 132 and 264. It must run once per deletion, as a second pass would lower the positions
    // again.
    for (SmallInt r = 0; r < LRowCount(list); ++r) SetRowPosition(list, r, AfterDeletion(RowPosition(list, r), deleted));
}

}  // namespace reminders

// ---- The in-memory list ----------------------------------------------------------

bool REMINDERS_DLREMINDERS() {
    // Only the head is reset here and no entry is disposed of, so a list that is still loaded must
    // first go through REMINDERS_KILLREMINDERS.
    REMINDERUTILS_FIRSTREMINDER = nullptr;
    CutTornTail();
    SmallInt ref = 0;
    OSErr err = OpenReminderFile(fsRdWrPerm, ref);
    if (err == fnfErr) {
        // Creation closes the file when it is done, so the file has to be opened again here. It
        // gives false when the user cancels or the dialog cannot be loaded.
        if (!REMINDERS_HANDLEEVENTCREATE(FileName())) return false;
        err = OpenReminderFile(fsRdWrPerm, ref);
    }
    // Any other failure to open still returns true, with an empty list; false is kept for a
    // missing file that was not created.
    if (err != noErr) return true;
    ReminderInMemHndl tail = nullptr;
    LongInt position = 0;
    ReminderRec rec{};
    while (ReadNext(ref, position, rec)) {
        auto entry = reinterpret_cast<ReminderInMemHndl>(NewHandleClear(sizeof(ReminderInMemRec)));
        // When memory runs out the entries read so far stay in the list, and the file is still
        // closed below.
        if (!entry) break;
        (**entry).start = rec.start;
        (**entry).position = position;
        (**entry).kind = rec.kind;
        (**entry).firstDay = uint8_t(rec.firstDay & 0xFF);
        (**entry).secondDay = uint8_t(rec.secondDay & 0xFF);
        (**entry).next = nullptr;
        // Appending at the tail keeps the entries in file order without walking the list for each
        // record.
        if (tail)
            (**tail).next = entry;
        else
            REMINDERUTILS_FIRSTREMINDER = entry;
        tail = entry;
    }
    FSClose(ref);
    return true;
}

void REMINDERS_KILLREMINDERS() {
    ReminderInMemHndl entry = REMINDERUTILS_FIRSTREMINDER;
    while (entry) {
        // The link must be read before the handle is disposed of, because the entry is gone
        // afterwards.
        ReminderInMemHndl next = (**entry).next;
        DisposeHandle(reinterpret_cast<Handle>(entry));
        entry = next;
    }
    REMINDERUTILS_FIRSTREMINDER = nullptr;
}

// ---- The due check ----------------------------------------------------------------

void REMINDERS_CHECKREMINDERS(bool fromMenu) {
    // Without loaded defaults the bit counts as clear, so the start-up check runs.
    const bool noStartupCheck = GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags2 >> pf2NoDueReminders) & 1;
    if (!fromMenu && noStartupCheck) return;
    REMINDERUTILS_CFMENU = GLOBALVARIABLES_NEWP7MENUS[8];
    REMINDERUTILS_RGMENU = GLOBALVARIABLES_NEWP7MENUS[9];
    unsigned long clock = 0;
    GetDateTime(&clock);
    const LongWord now = LongWord(clock);

    DueDialog d;
    d.fromMenu = fromMenu;
    d.dialog = GetNewDialog(kRemindersDueDialog, nullptr, kFirstWindowOfClass);
    if (!d.dialog) return;
    SetDialogDefaultItem(d.dialog, kDueClose);
    HideDialogItem(d.dialog, kDueHidden1);
    HideDialogItem(d.dialog, kDueAcknowledge2);
    // Shows the stored preference, because CloseDue writes the box back whether or not it was
    // touched.
    if (ControlHandle box = Control(d.dialog, kDueNoStartupCheck)) SetControlValue(box, noStartupCheck ? 1 : 0);
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d.dialog, kDueList, kBasicListKind, 0))
        d.list = CUSTOMLISTS_LISTOFITEM(d.dialog, kDueList);
    if (!d.list) {
        DisposeDialog(d.dialog);
        return;
    }
    // The second column, number 1, has to exist before SetRowPosition can store a record position
    // in it.
    LAddColumn(1, 1, d.list);

    // Done before the file is opened for reading, so the loop meets whole records only.
    CutTornTail();
    SmallInt ref = 0;
    if (OpenReminderFile(fsRdPerm, ref) == noErr) {
        LongInt position = 0;
        ReminderRec rec{};
        while (ReadNext(ref, position, rec)) {
            // The stored next date decides, less the days of notice: with 3 days of notice a
            // reminder is listed from three days before next.
            if (!IsDue(rec, now)) continue;
            Str255 text;
            UTILITIES_DATESTRINGWRAPPER(rec.next, 0, text, nullptr);
            text += "\t";
            // The title stands in when the description is empty, so the row has some text after
            // the date.
            text += rec.description.empty() ? Str255(rec.title) : Str255(rec.description);
            UTILITIES_SETSTRINGINLIST(d.list, Cell{0, 0}, text, true);
            // The new row is the last one, so its index is the row count less one; the position is
            // that of the record just read.
            SetRowPosition(d.list, SmallInt(LRowCount(d.list) - 1), position);
            if (!fromMenu) gDueAtStartUp.push_back(text.utf8());
        }
        FSClose(ref);
    }
    // The dialog is built before the file is read, so with no rows it has to be disposed of here.
    // The message is only for the menu, so start-up stays silent.
    if (LRowCount(d.list) == 0) {
        if (fromMenu) utilities::NoteMessage(Str255("No reminders are due at this time."));
        DisposeDialog(d.dialog);
        return;
    }
    EnableRowButtons(d, false);
    ShowWindow(GetDialogWindow(d.dialog));
    RunDueDialog(d);
    DisposeDialog(d.dialog);
}

// ---- Creation and the automatic reminders ----------------------------------------------

bool REMINDERS_HANDLEEVENTCREATE(const Str255& fileName) {
    // Passes the company's file name to the dialog text as its first parameter, or an empty string
    // when no defaults are loaded.
    const Str255 company = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
    ParamText(company, Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kReminderCreateDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kCreateOK);
    for (DialogItemIndex item : {kCreateFederal, kCreateAnniversaries, kCreateBirthdays})
        if (ControlHandle c = Control(dialog, item)) SetControlValue(c, 1);
    DialogItemIndex hit = 0;
    // The check boxes do not toggle by themselves, so the loop flips them and goes on until OK or
    // Cancel is hit.
    for (;;) {
        hit = utilities::NextModalDialogItem(dialog);
        if (hit == kCreateOK || hit == kCreateCancel) break;
        if (hit == kCreateFederal || hit == kCreateAnniversaries || hit == kCreateBirthdays) Toggle(dialog, hit);
    }
    // The boxes are read before DisposeDialog, which destroys their controls.
    const bool federal = Checked(dialog, kCreateFederal);
    const bool anniversaries = Checked(dialog, kCreateAnniversaries);
    const bool birthdays = Checked(dialog, kCreateBirthdays);
    DisposeDialog(dialog);
    if (hit != kCreateOK) return false;
    // The file has to exist before either routine below can append, because both return at once
    // when it does not open.
    CARBONSUPPORT_CREATE(fileName, FileFolder(), kProgramCreator, kReminderFileType);
    if (federal) REMINDERS_ADDFEDERAL(fileName);
    if (anniversaries || birthdays) REMINDERS_ADDEMPLOYEEDATES(fileName, anniversaries, birthdays);
    return true;
}

namespace {

// Writes at the current file mark, which moves on with each write, so callers set the mark once
// and then append record after record. next starts out as start, because the calculation looks at
// the record's own dates, and is then replaced by the computed date.
void Append(SmallInt ref, ReminderRec& rec) {
    rec.next = rec.start;
    rec.next = REMINDERUTILS_CALCULATENEXT(rec, false);
    LongInt count = kReminderSize;
    PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "ReminderRec");
}

}  // namespace

void REMINDERS_ADDFEDERAL(const Str255& fileName) {
    SmallInt ref = 0;
    if (HOpenDF(0, FileFolder(), fileName, fsRdWrPerm, &ref) != noErr) return;
    // Puts the mark behind the last whole record, so that existing reminders are kept.
    SetMarkForNewRecord(ref);
    const SmallInt count = CountResources(kEventTemplateType);
    for (SmallInt i = 1; i <= count; ++i) {
        // The templates are numbered from 128: with i = 1 the resource is 127 + 1. A gap in the
        // numbering is skipped. The handle is a copy, which is why it is disposed of at the end of
        // each round.
        Handle h = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kEventTemplateType, SmallInt(127 + i), "EventHndl");
        if (!h) continue;
        // 268 is 12 bytes of words, one length byte and up to 255 characters. The check keeps the
        // description read within the block whatever its length byte says.
        if (GetHandleSize(h) >= 268) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
            // Copies the two bytes instead of casting the pointer, so the read does not depend on
            // alignment.
            auto word = [p](int at) {
                SmallInt v = 0;
                std::memcpy(&v, p + at, 2);
                return v;
            };
            ReminderRec rec{};
            Str255 name;
            ResID id = 0;
            ResType type = 0;
            // The resource itself is fetched here because its name, which becomes the title,
            // belongs to the resource and not to the copy.
            if (Handle res = GetResource(kEventTemplateType, SmallInt(127 + i))) GetResInfo(res, &id, &type, name);
            rec.title = PStr<32>(name);
            rec.description = PStr<80>::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 13), p[12]));
            unsigned long clock = 0;
            GetDateTime(&clock);
            DateTimeRec start{};
            start.year = 1994;
            start.month = word(2);
            start.day = word(4);
            unsigned long secs = 0;
            DateToSeconds(&start, &secs);
            rec.start = LongWord(secs);
            rec.kind = word(0);
            rec.firstDay = word(8);
            // A 1 in the word at offset 6 selects the last day of the month, stored as 32, and the
            // word at offset 10 is then ignored.
            rec.secondDay = word(6) == 1 ? kLastDayOfMonth : word(10);
            rec.notice = 0;
            Append(ref, rec);
        }
        DisposeHandle(h);
    }
    FSClose(ref);
}

void REMINDERS_ADDEMPLOYEEDATES(const Str255& fileName, bool anniversaries, bool birthdays) {
    SmallInt ref = 0;
    if (HOpenDF(0, FileFolder(), fileName, fsRdWrPerm, &ref) != noErr) return;
    SetMarkForNewRecord(ref);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    SmallInt listRef = 0;
    if (HOpenDF(0, folder, Str255(kMasterListName), fsRdPerm, &listRef) == noErr) {
        unsigned long clock = 0;
        GetDateTime(&clock);
        DateTimeRec today{};
        SecondsToDate(clock, &today);
        for (;;) {
            EZEntryRec entry{};
            LongInt count = sizeof(EZEntryRec);
            // A short read counts as the end of the list, so a partial entry at the end is not
            // used.
            if (PAYROLLVARIABLES_ADJREAD(listRef, &count, &entry, "EZEntryRec") != noErr || count != LongInt(sizeof entry))
                break;
            SmallInt empRef = 0;
            // An employee whose file cannot be opened or read in full is passed over, and the loop
            // goes on with the next entry.
            if (HOpenDF(0, folder, Str255(entry.name), fsRdPerm, &empRef) != noErr) continue;
            NewRecord employee{};
            LongInt size = sizeof(NewRecord);
            const OSErr err = PAYROLLVARIABLES_ADJREAD(empRef, &size, &employee, "NewRecord");
            FSClose(empRef);
            if (err != noErr || size != LongInt(sizeof employee)) continue;
            // Title and description are made from the same text, the employee's name plus the
            // suffix. Both kinds of reminder recur yearly.
            auto add = [&](const char* suffix, LongWord start) {
                ReminderRec rec{};
                Str255 text(employee.name);
                text += suffix;
                rec.title = PStr<32>(text);
                rec.description = PStr<80>(text);
                rec.start = start;
                rec.kind = kReminderYearly;
                Append(ref, rec);
            };
            // A date of 0 means none was entered, so no reminder is made for it. The anniversary
            // starts on the hire date itself.
            if (anniversaries && employee.hireDate != 0) add(" anniversary", employee.hireDate);
            if (birthdays && employee.birthDate != 0) {
                DateTimeRec born{};
                SecondsToDate(employee.birthDate, &born);
                // The birthday starts last year instead of in the year of birth: for someone born
                // on 12 May 1960 and a run in 2024, start is 12 May 2023.
                born.year = SmallInt(today.year - 1);
                unsigned long secs = 0;
                DateToSeconds(&born, &secs);
                add(" birthday", LongWord(secs));
            }
        }
        FSClose(listRef);
    }
    FSClose(ref);
}
