// The reminder editor: the reminders of one calendar day, added, changed,
// disabled, enabled and deleted, each change written to the file at once.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Printing.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "ui/BassTextSupport.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

using namespace reminders;

// Item numbers of the editor's dialog. Save is dimmed until something changes; Delete and
// Enable/Disable are dimmed until a reminder is picked. Item 5 is hidden when the editor opens and
// HandleItem gives it no action.
enum : DialogItemIndex {
    kNew = 3,
    kSave = 4,
    kHidden5 = 5,
    kDelete = 6,
    kCloseEditor = 7,
    kDayList = 8,
    kKindPopup = 9,
    kEnableDisable = 10,
};
// The numbers count the fields from 1 in the order REMINDERS_SETUPRTEXTS appends them, and
// ClearFields runs from the first to the last; a field added there needs its number here.
enum : SmallInt { kTitleField = 1, kDescriptionField = 2, kStartField = 3, kNoticeField = 4 };
constexpr SmallInt kSaveChangesAlert = 1000;
constexpr SmallInt kDeleteReminderAlert = 9105;
constexpr SmallInt kAppleMenuID = 15000;
// The characters of a title: the record keeps 32, the first of them the mark
// of a disabled reminder, so that disabling never cuts a title.
constexpr SmallInt kTitleRoom = 31;
// The most days ahead a reminder can give notice (its field holds two digits).
constexpr LongInt kMostNoticeDays = 99;

// The state of the one open editor, shared by its event loop, its item actions and the save. The
// selected row of the list is state as well: it tells a save whether to overwrite a record or to
// append one.
struct Editor {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    Str255 dayText;
    // The two days for a twice-a-month reminder, offered by REMINDERS_GETSEMIDAYS. kLastDayOfMonth
    // stands for the end of the month whatever its length.
    SmallInt firstDay = 15;
    SmallInt secondDay = kLastDayOfMonth;
    // True while the fields hold something not yet in the file; SettleChanges asks only then.
    bool changed = false;
    bool done = false;
    // The kind last seen in the pop-up, against which HandleItem tells a new choice from the same
    // one picked again.
    SmallInt lastKind = kReminderMonthly;
};
Editor g;

ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(g.dialog, item, &c) == noErr ? c : nullptr;
}

void Enable(DialogItemIndex item, bool on) {
    if (ControlHandle c = Control(item)) HiliteControl(c, on ? 0 : 255);
}

using basstext::FieldText;
using basstext::FocusField;
using basstext::SetFieldText;

// Marks the whole window for redrawing; the update event then draws the dialog, the day heading
// and the text fields together in the editor's loop.
void Redraw() {
    Rect bounds{};
    GetWindowPortBounds(GetDialogWindow(g.dialog), &bounds);
    InvalWindowRect(GetDialogWindow(g.dialog), &bounds);
}

bool SelectedRow(SmallInt& row) { return reminders::SelectedRow(g.list, row); }

LongInt RowPosition(SmallInt row) { return reminders::RowPosition(g.list, row); }

// The new row is the last one, and it is given the place of its record in the file, by which it is
// later read, overwritten or deleted.
void AddRow(const Str255& title, LongInt position) {
    UTILITIES_SETSTRINGINLIST(g.list, Cell{0, 0}, title, true);
    SetRowPosition(g.list, SmallInt(LRowCount(g.list) - 1), position);
}

// Setting lastKind too keeps a kind set by the program from counting as a change made by the
// person.
void SetKind(SmallInt kind) {
    if (ControlHandle popup = Control(kKindPopup)) SetControlValue(popup, kind);
    g.lastKind = kind;
}

SmallInt Kind() {
    ControlHandle popup = Control(kKindPopup);
    return popup ? GetControlValue(popup) : SmallInt(kReminderMonthly);
}

// The title field takes a title of kTitleRoom characters after the mark of a
// disabled reminder, which it shows first.
void FitTitleRoom(bool disabled) {
    // The limit is 31 characters for an enabled reminder and 32 for a disabled one, whose mark
    // takes one of them.
    if (BassTextHndl field = BASSTEXTSUPPORT_GETBASSTEXTFROMINDEX(kTitleField))
        (**field).maxLength = Byte(kTitleRoom + (disabled ? 1 : 0));
}

// Makes the editor ready for a new reminder. Dropping the selection is essential: with a row still
// selected, the next save would overwrite that reminder instead of adding one.
void ClearFields() {
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, g.list)) LSetSelect(false, cell, g.list);
    g.changed = false;
    for (SmallInt n = kTitleField; n <= kNoticeField; ++n) SetFieldText(n, Str255());
    FitTitleRoom(false);
    // A new reminder starts on the day being edited unless another date is typed.
    SetFieldText(kStartField, g.dayText);
    FocusField(kTitleField);
    for (DialogItemIndex item : {kSave, kHidden5, kDelete, kEnableDisable}) Enable(item, false);
    Redraw();
}

void SetEnableTitle(const ReminderRec& rec) {
    // The button names what a click will do, not the present state.
    if (ControlHandle c = Control(kEnableDisable)) SetControlTitle(c, Str255(IsDisabled(rec) ? "Enable" : "Disable"));
    FitTitleRoom(IsDisabled(rec));
}

// Fills the fields from the picked reminder, its twice-a-month days included.
void LoadSelected() {
    SmallInt row = 0;
    if (!SelectedRow(row)) {
        ClearFields();
        return;
    }
    SmallInt ref = 0;
    ReminderRec rec{};
    // The record is read afresh from the file; the list holds only its title and position. If it
    // cannot be opened or read, the fields stay as they were.
    if (HOpenDF(0, FileFolder(), FileName(), fsRdPerm, &ref) != noErr) return;
    const OSErr err = ReadAt(ref, RowPosition(row), rec);
    FSClose(ref);
    if (err != noErr) return;
    SetFieldText(kTitleField, Str255(rec.title));
    SetFieldText(kDescriptionField, Str255(rec.description));
    Str255 start;
    UTILITIES_DATESTRINGWRAPPER(rec.start, 0, start, nullptr);
    SetFieldText(kStartField, start);
    SetFieldText(kNoticeField, Str255(std::to_string(rec.notice)));
    // Days out of range, as a damaged record might hold, are not taken over; the editor keeps the
    // pair it had.
    if (rec.kind == kReminderTwiceMonthly && rec.firstDay >= 1 && rec.firstDay <= 31 && rec.secondDay >= 1 &&
        rec.secondDay <= kLastDayOfMonth) {
        g.firstDay = rec.firstDay;
        g.secondDay = rec.secondDay;
    }
    // The pop-up is given only kinds 1 to 10; anything else is shown as monthly.
    SetKind(rec.kind >= 1 && rec.kind <= 10 ? rec.kind : SmallInt(kReminderMonthly));
    SetEnableTitle(rec);
    for (DialogItemIndex item : {kHidden5, kDelete, kEnableDisable}) Enable(item, true);
    Enable(kSave, false);
    // What was just loaded matches the file, so it counts as unchanged.
    g.changed = false;
    FocusField(kTitleField);
    Redraw();
}

// Alert 1000 about unsaved changes: false when the action should not go on.
bool SettleChanges(const char* action) {
    if (!g.changed) return true;
    // The action, such as "closing", is put into the text of the alert.
    ParamText(Str255("reminder"), Str255(action), Str255(), Str255());
    switch (CautionAlert(kSaveChangesAlert, nullptr)) {
    // The action goes on only if the save succeeds; a refused entry keeps the person in the
    // editor.
    case 1: return REMINDERS_OPENREMINDEREDIT_SAVEREMINDER();
    case 2: return true;
    default: return false;
    }
}

// Enables or disables the picked reminder in the file at once, without waiting for Save. A
// disabled reminder is one whose title begins with a zero byte: disabling inserts that byte and
// enabling removes it. Only the title of the stored record changes, so other fields typed and not
// yet saved are not written.
void ToggleEnabled() {
    SmallInt row = 0;
    if (!SelectedRow(row)) return;
    const LongInt position = RowPosition(row);
    SmallInt ref = 0;
    if (HOpenDF(0, FileFolder(), FileName(), fsRdWrPerm, &ref) != noErr) return;
    ReminderRec rec{};
    // A title of 32 characters would need 33 with the mark and lose its last one, so it is
    // refused.
    if (ReadAt(ref, position, rec) == noErr && !IsDisabled(rec) && rec.title.size() > std::size_t(kTitleRoom)) {
        // A title of an earlier file that fills the record: the mark would cut it.
        utilities::StopMessage(Str255("The title \"" + Str255(rec.title).utf8() + "\" is longer than " +
                                      std::to_string(kTitleRoom) +
                                      " characters.  Please shorten it and save the reminder before disabling it."));
    } else if (ReadAt(ref, position, rec) == noErr) {
        std::string title(rec.title.bytes());
        if (IsDisabled(rec))
            title.erase(0, 1);
        else
            title.insert(0, 1, '\0');
        rec.title = PStr<32>::fromBytes(title);
        if (WriteAt(ref, position, rec) == noErr) {
            SetEnableTitle(rec);
            // The title field follows, so that the next save keeps the
            // choice; a title typed and not yet saved stays as typed.
            std::string typed(FieldText(kTitleField).bytes());
            // Any mark is taken off before the right one is put on, so there is never a second.
            if (!typed.empty() && typed[0] == '\0') typed.erase(0, 1);
            if (IsDisabled(rec)) typed.insert(0, 1, '\0');
            const bool wasChanged = g.changed;
            SetFieldText(kTitleField, Str255::fromBytes(typed));
            // The toggle is already in the file, so it neither creates an unsaved change nor hides
            // one that was pending.
            g.changed = wasChanged;
        }
    }
    FSClose(ref);
    Redraw();
}

void DeleteSelected() {
    SmallInt row = 0;
    if (!SelectedRow(row)) return;
    if (CautionAlert(kDeleteReminderAlert, nullptr) != 1) return;
    // Read before the row is deleted, since the position is stored with the row.
    const LongInt position = RowPosition(row);
    SmallInt ref = 0;
    if (HOpenDF(0, FileFolder(), FileName(), fsRdWrPerm, &ref) != noErr) return;
    // The file mark must stand at the start of the record, because the removal works from there.
    // The list is touched only after this succeeds, so a failure leaves the row in view.
    const bool gone =
        SetFPos(ref, fsFromStart, position) == noErr && MOREUTILITIES_DELETEARECORD(ref, kReminderSize) == noErr;
    FSClose(ref);
    if (!gone) return;
    LDelRow(1, row, g.list);
    // Records behind the deleted one now start one record earlier. Without this, picking, saving
    // or deleting a later row would act on the wrong place in the file.
    LowerPositionsAfter(g.list, position);
    Enable(kDelete, false);
    Enable(kEnableDisable, false);
    Redraw();
}

void HandleItem(DialogItemIndex item) {
    switch (item) {
    case kDayList: LoadSelected(); break;
    case kKindPopup:
        // Picking the kind already shown is not a change.
        if (Kind() != g.lastKind) {
            g.changed = true;
            Enable(kSave, true);
        }
        g.lastKind = Kind();
        // The days are asked for each time this kind is picked, even when it was already set,
        // since that is the way to change them.
        if (Kind() == kReminderTwiceMonthly) {
            REMINDERS_GETSEMIDAYS(g.firstDay, g.secondDay);
            g.changed = true;
            Enable(kSave, true);
        }
        break;
    case kEnableDisable: ToggleEnabled(); break;
    case kSave:
        // The fields are cleared only after a successful save, so a refused entry can be
        // corrected.
        if (REMINDERS_OPENREMINDEREDIT_SAVEREMINDER(true)) ClearFields();
        break;
    case kNew:
        if (SettleChanges("clearing")) ClearFields();
        break;
    case kDelete: DeleteSelected(); break;
    case kCloseEditor:
        // This only ends the loop; the dialog is still in use here and is disposed of after the
        // loop.
        if (SettleChanges("closing")) g.done = true;
        break;
    default: break;
    }
}

// The day edited: its month name and number over the fields and over the list.
void DrawDayHeading() {
    Str255 text;
    // The month number is also the index of its name in the string list.
    GetIndString(text, 130, REMINDERUTILS_CURRENTMONTH);
    text += " ";
    text += Str255(std::to_string(REMINDERUTILS_CURRENTDAY));
    SmallInt font = 0;
    GetFNum(Str255("Nadianne"), &font);
    TextFont(font);
    TextFace(bold);
    TextSize(14);
    // Centred on 82: a text 60 wide starts at 52. The framed one is centred on 361 in the same
    // way.
    MoveTo(SmallInt(82 - StringWidth(text) / 2), 38);
    DrawString(text);
    Str255 framed("- ");
    framed += text;
    framed += " -";
    MoveTo(SmallInt(361 - StringWidth(framed) / 2), 45);
    DrawString(framed);
    // The face, font and size are put back so that what is drawn next in this port does not come
    // out in the heading's style.
    TextFace(0);
    TextFont(0);
    TextSize(10);
}

}  // namespace

void REMINDERS_SETUPRTEXTS() {
    // Old fields go first; appending to them would shift the numbers by which the fields are
    // found.
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    SetPortWindowPort(GetDialogWindow(g.dialog));
    // Set before the fields are made, as TextEdit takes the font and size of a new record from the
    // current port.
    TextFont(0);
    TextSize(10);
    // The lengths follow what a save can keep: 80 characters of description, as in the record, and
    // two digits of notice. The title's length changes later with FitTitleRoom.
    const struct {
        Rect r;
        Byte kind, length;
    } fields[] = {{{63, 14, 75, 165}, 0, kTitleRoom},
                  {{93, 14, 141, 165}, 0, 80},
                  {{182, 99, 194, 163}, 1, 12},
                  {{205, 99, 217, 116}, 3, 2}};
    for (const auto& f : fields)
        if (BassTextHndl field = basstext::NewField(f.r, f.kind, f.length, 0, 0))
            basstext::AppendField(BASSTEXTSUPPORT_FIRSTRTEXT, field);
    FocusField(kTitleField);
}

// Checks the fields, builds a whole record and writes it over the picked reminder, or after the
// last record when no row is selected. All checks come before the file is opened, so a refused
// entry leaves it untouched. True only when the record was written and the file closed without
// error.
bool REMINDERS_OPENREMINDEREDIT_SAVEREMINDER(bool tellDone) {
    const Str255 title = FieldText(kTitleField);
    if (title.empty()) {
        utilities::StopMessage(Str255("You can't leave the title blank."));
        return false;
    }
    ReminderRec rec{};
    // The field's text is taken with its leading mark, if it has one, so saving a disabled
    // reminder keeps it disabled.
    rec.title = PStr<32>(title);
    rec.description = PStr<80>(FieldText(kDescriptionField));
    DateTimeRec start{};
    if (!UTILITIES_MYSTRINGTODATE(FieldText(kStartField), start)) {
        utilities::StopMessage(Str255("Please enter a valid starting date, using the format MM/DD/YY."));
        return false;
    }
    unsigned long secs = 0;
    DateToSeconds(&start, &secs);
    rec.start = LongWord(secs);
    LongInt notice = 0;
    if (!utilities::ReadFieldWholeNumber(FieldText(kNoticeField), notice, 0, kMostNoticeDays)) {
        utilities::StopMessage(Str255("The days of notice must be a whole number from 0 to " +
                                      std::to_string(kMostNoticeDays) + "."));
        FocusField(kNoticeField);
        return false;
    }
    rec.notice = SmallInt(notice);
    rec.kind = Kind();
    if (rec.kind == kReminderTwiceMonthly) {
        rec.firstDay = g.firstDay;
        rec.secondDay = g.secondDay;
    } else {
        DateTimeRec s{};
        SecondsToDate(rec.start, &s);
        rec.firstDay = 1;
        // The other kinds get days that follow from the start: a start on April 30 gives the last
        // day of the month, one on April 10 gives 15.
        rec.secondDay = s.day == REMINDERUTILS_GETLASTDAY(s) ? kLastDayOfMonth : 15;
    }
    // The record must be complete, with its kind, days and a first value for next, before it is
    // handed to the calculation.
    rec.next = rec.start;
    rec.next = REMINDERUTILS_CALCULATENEXT(rec, false);
    // Asked after next is known; it decides whether a new reminder gets a row in this day's list.
    const bool onThisDay = REMINDERUTILS_BLOCKVALIDFORDATE(rec);
    // Told when it is written (tellDone) and always why it was not.
    std::string shownTitle = Str255(rec.title).utf8();
    if (!shownTitle.empty() && shownTitle[0] == '\0') shownTitle.erase(0, 1);  // the mark of a disabled one
    const std::string what = "reminder \"" + shownTitle + "\"";
    FSSpec file{};
    FSMakeFSSpec(0, FileFolder(), FileName(), &file);
    // Counted before the file is touched, so that the message about a failure can tell whether the
    // disk filled up meanwhile.
    const long fullBefore = platform::FullDiskFailures();
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, FileFolder(), FileName(), fsRdWrPerm, &ref);
    if (err != noErr) {
        utilities::TellFileWritten(what, file, err, fullBefore);
        return false;
    }
    SmallInt row = 0;
    LongInt end = 0;
    // A selected row means an existing reminder, written back in its own place; no selection means
    // a new one.
    const bool edited = SelectedRow(row);
    if (edited) {
        err = WriteAt(ref, RowPosition(row), rec);
    } else {
        // After the last whole record: a torn tail is never a record's start.
        err = SetMarkForNewRecord(ref);
        // Kept both for writing here and as the position of the new row.
        if (err == noErr) err = GetFPos(ref, &end);
        if (err == noErr) err = WriteAt(ref, end, rec);
    }
    // The file is closed whatever happened. An error in closing makes the save fail too, but it
    // never replaces an earlier error, which is the one to tell.
    if (const OSErr closed = FSClose(ref); err == noErr) err = closed;
    if (err != noErr) {
        utilities::TellFileWritten(what, file, err, fullBefore);
        return false;
    }
    // A new reminder of another day is not in this day's list: the person is told.
    constexpr const char* kOtherDays =
        "This entry has been added on the proper date(s).  Since the reminder won't appear on the date you are "
        "editting, the reminder will not appear in the right list.";
    if (edited) {
        // With false the text of the existing row is replaced and no row is added; its position
        // stays valid because the record did not move.
        UTILITIES_SETSTRINGINLIST(g.list, Cell{row, 0}, Str255(rec.title), false);
    } else if (onThisDay) {
        AddRow(Str255(rec.title), end);
    } else {
        if (!tellDone) utilities::NoteMessage(Str255(kOtherDays));
        for (SmallInt n = kTitleField; n <= kNoticeField; ++n) SetFieldText(n, Str255());
        SetFieldText(kStartField, g.dayText);
    }
    if (tellDone) {
        std::string where = utilities::WrittenWhere(file);
        // Joined to the place as one message, without the full stop that ends kOtherDays.
        if (!edited && !onThisDay) where += ".  " + std::string(kOtherDays, std::string_view(kOtherDays).size() - 1);
        utilities::TellWritten("The " + what, where);
    }
    FocusField(kTitleField);
    g.changed = false;
    Enable(kSave, false);
    Redraw();
    return true;
}

// Asks for the two days of a twice-a-month reminder. The arguments supply what is shown first and
// are changed only when valid days are accepted; if the dialog cannot be made, they keep their
// values.
void REMINDERS_GETSEMIDAYS(SmallInt& firstDay, SmallInt& secondDay) {
    DialogPtr dialog = GetNewDialog(kSemiDaysDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    auto control = [dialog](DialogItemIndex item) {
        ControlHandle c = nullptr;
        return GetDialogItemAsControl(dialog, item, &c) == noErr ? c : nullptr;
    };
    // Items 6 and 7 are a pair: a numbered second day or the last day of the month. Exactly one is
    // switched on.
    auto setRadio = [&](bool last) {
        if (ControlHandle c = control(6)) SetControlValue(c, last ? 0 : 1);
        if (ControlHandle c = control(7)) SetControlValue(c, last ? 1 : 0);
    };
    SetDialogItemText(utilities::DialogItemHandle(dialog, 3), Str255(std::to_string(firstDay)));
    if (secondDay == kLastDayOfMonth) {
        setRadio(true);
    } else {
        SetDialogItemText(utilities::DialogItemHandle(dialog, 8), Str255(std::to_string(secondDay)));
        setRadio(false);
    }
    SelectDialogItemText(dialog, 3, 0, 32767);
    // Takes a number from 1 to 31; any other text gives false and leaves value alone.
    auto day = [dialog](DialogItemIndex item, SmallInt& value) {
        Str255 text;
        GetDialogItemText(utilities::DialogItemHandle(dialog, item), text);
        LongInt n = 0;
        if (!utilities::ReadWholeNumber(text, n, 1, 31)) return false;
        value = SmallInt(n);
        return true;
    };
    utilities::ModalEventOptions options;
    // There is no way out without an answer: Escape does nothing, and the loop ends only on item 1
    // with valid days.
    options.escape = utilities::EscapeKey::Ignored;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog, options);
        if (item == 6 || item == 7) setRadio(item == 7);
        if (item != 1) continue;
        const bool last = control(7) && GetControlValue(control(7)) != 0;
        SmallInt first = 0, second = 0;
        // The second number is not read when the last day is chosen, so whatever stands in its
        // field does no harm.
        if (!day(3, first) || (!last && !day(8, second))) {
            utilities::StopMessage(Str255("Please use the range 1-31 for your dates."));
            continue;
        }
        firstDay = first;
        if (last) {
            // The earlier day is always stored first: 20 and 5 become 5 and 20. Two equal days are
            // kept as they are.
            secondDay = kLastDayOfMonth;
        } else if (first > second) {
            secondDay = first;
            firstDay = second;
        } else {
            secondDay = second;
        }
        break;
    }
    DisposeDialog(dialog);
}

namespace {

// The text field that has the focus; nil when none.
TEHandle FocusedField() {
    return BASSTEXTSUPPORT_CURRENTRTEXT ? (**BASSTEXTSUPPORT_CURRENTRTEXT).te : nullptr;
}

// Edit > Cut, Copy, Paste and Clear (and Command-A, select all) on the
// focused field. What is pasted goes through the field's key filter, one
// character at a time, as if typed; a change enables Save.
void EditField(SmallInt item) {
    // Without a focused field or an open editor there is nothing to act on.
    TEHandle te = FocusedField();
    if (!te || !g.dialog) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // TextEdit draws as it edits, so the editor's window must be the current port; the caller's
    // port comes back at the end.
    SetPortWindowPort(GetDialogWindow(g.dialog));
    // Comparing the text before and after, instead of going by the command, means that Copy,
    // Select All or a Cut with nothing selected does not count as a change.
    const std::string before = platform::TEText(te);
    switch (item) {
    case kEditCutItem: TECut(te); break;
    case kEditCopyItem: TECopy(te); break;
    case kEditClearItem: TEDelete(te); break;
    case kEditSelectAllItem: TESetSelect(0, 32767, te); break;
    case kEditPasteItem: {
        TEFromScrap();
        const std::string clip = platform::ScrapHas(kScrapFlavorTypeText)
                                     ? platform::ScrapBytes(kScrapFlavorTypeText)
                                     : std::string();
        if (clip.empty()) break;
        // The selection is removed first, so that the paste replaces it. An empty clipboard has
        // already left the switch, and the selection survives.
        TEDelete(te);
        for (char c : clip) {
            const auto ch = uint8_t(c);
            if (ch < kSpaceCharCode || ch == kDeleteCharCode) continue;  // line breaks and controls are left out
            basstext::KeyToFields(utilities::KeyEvent(ch));
        }
        break;
    }
    default: break;
    }
    if (platform::TEText(te) != before) {
        g.changed = true;
        Enable(kSave, true);
    }
    SetPort(saved);
}

// While the editor is open the Edit menu of the calendar's bar is on, with
// only its Cut, Copy, Paste and Clear, which act on the focused field; as it
// closes every item is put back as it was (the calendar dims the menu).
class EditMenuForFields {
public:
    // Records the state of each item before changing it. Item 0 stands for the menu as a whole and
    // must be on for the others to be usable.
    EditMenuForFields() : menu_(GetMenuHandle(kMainEditMenuID)) {
        if (!menu_) return;
        for (SmallInt item = 0; item <= CountMenuItems(menu_); ++item) {
            was_.push_back(IsMenuItemEnabled(menu_, item));
            const bool on = item == 0 || item == kEditCutItem || item == kEditCopyItem || item == kEditPasteItem ||
                            item == kEditClearItem;
            on ? EnableMenuItem(menu_, item) : DisableMenuItem(menu_, item);
        }
        DrawMenuBar();
    }
    // Runs when REMINDERS_OPENREMINDEREDIT returns. The states are put back by item number, so the
    // menu must still have the same items in the same order.
    ~EditMenuForFields() {
        if (!menu_) return;
        for (SmallInt item = 0; item < SmallInt(was_.size()); ++item)
            was_[std::size_t(item)] ? EnableMenuItem(menu_, item) : DisableMenuItem(menu_, item);
        DrawMenuBar();
    }
    // A copy would put the menu back a second time, at the end of its own life.
    EditMenuForFields(const EditMenuForFields&) = delete;
    EditMenuForFields& operator=(const EditMenuForFields&) = delete;

private:
    MenuRef menu_;
    std::vector<bool> was_;
};

}  // namespace

// Carries out a menu choice, by mouse or by key. The high 16 bits of the result are the menu and
// the low 16 the item: 0x00810003 is item 3 of menu 129. When nothing is chosen the menu is 0 and
// no test matches.
void REMINDERS_OPENREMINDEREDIT_HANDLEREMINDERMENU(LongInt menuResult) {
    const SmallInt menu = SmallInt(menuResult >> 16), item = SmallInt(menuResult & 0xFFFF);
    if (menu == kReminderFileMenu && item == 1) HandleItem(kCloseEditor);
    if (menu == kReminderFileMenu && item == 3) CARBONSUPPORT_HANDLEPAGESETUP();
    if (menu == kReminderFileMenu && item == 4) REMINDERS_OPENREMINDEREDIT_PRINTREMINDERLIST();
    if (menu == kMainEditMenuID) EditField(item);
    if (menu == kAppleMenuID && item == 1) UTILITIES_DOABOUT(false);
    // Takes off the highlight that MenuSelect or MenuKey left on the menu title.
    HiliteMenu(0);
}

void REMINDERS_OPENREMINDEREDIT_PRINTREMINDERLIST() {
    PMPrintSettings settings = nullptr;
    // A cancelled print dialog ends here, before the port is changed or a page opened.
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    PMSetJobName(settings, "Reminder List");
    GrafPtr saved = nullptr;
    GetPort(&saved);
    Rect page = CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    // The lowest baseline for a row, 40 above the bottom: 752 on a page 792 high.
    const SmallInt limit = SmallInt(page.bottom - page.top - 40);
    SmallInt x2 = 0, x3 = 0;
    const SmallInt x1 = 20;
    // Draws the top of a page and also prepares the rows: it sets their font and works out the
    // columns x2 and x3. It must therefore run on each new page before any row is drawn.
    auto headings = [&] {
        reminders::DrawMonthName(SmallInt(page.left + 20), 25);
        MoveTo(REMINDERS_CENTRESTRING(page, Str255(std::to_string(REMINDERUTILS_CURRENTDAY))), 25);
        DrawString(Str255(std::to_string(REMINDERUTILS_CURRENTDAY)));
        const Str255 year(std::to_string(REMINDERUTILS_CURRENTYEAR));
        MoveTo(SmallInt(page.right - 20 - StringWidth(year)), 25);
        DrawString(year);
        PenSize(2, 2);
        MoveTo(SmallInt(page.left + 20), 30);
        LineTo(SmallInt(page.right - 20), 30);
        PenNormal();
        TextFont(GLOBALVARIABLES_GENEVAFNUM);
        TextFace(0);
        TextSize(9);
        // Each column is as wide as a long sample text in the current font, plus 10, so the font
        // has to be set before measuring.
        x2 = SmallInt(x1 + StringWidth(Str255("Semimonthly")) + 10);
        x3 = SmallInt(x2 + StringWidth(Str255("22/22/2222")) + 10);
        for (const auto& [x, text] : {std::pair<SmallInt, const char*>{x1, "Occurs:"}, {x2, "Next:"}, {x3, "Description:"}}) {
            MoveTo(x, 40);
            DrawString(Str255(text));
        }
        MoveTo(SmallInt(page.left + 20), 43);
        LineTo(SmallInt(page.right - 20), 43);
    };
    headings();
    SmallInt v = 58;
    SmallInt ref = 0;
    ControlHandle popup = Control(kKindPopup);
    // The kind is printed by the name in the editor's own pop-up, where its number is the item
    // number.
    MenuRef kinds = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    if (g.list && HOpenDF(0, FileFolder(), FileName(), fsRdPerm, &ref) == noErr) {
        for (SmallInt row = 0; row < LRowCount(g.list); ++row) {
            ReminderRec rec{};
            // An unreadable record is passed over without moving down, so it leaves no gap.
            if (ReadAt(ref, RowPosition(row), rec) != noErr) continue;
            Str255 kind;
            if (kinds) GetMenuItemText(kinds, rec.kind, kind);
            Str255 next;
            UTILITIES_DATESTRINGWRAPPER(rec.next, 0, next, nullptr);
            MoveTo(x1, v);
            DrawString(kind);
            MoveTo(x2, v);
            DrawString(next);
            MoveTo(x3, v);
            DrawString(Str255(rec.description));
            v = SmallInt(v + 12);
            // A new page is opened only if rows remain, not after the last one. With a limit of
            // 752, rows run from 58 in steps of 12 and the 58th, at 742, is the last on its page.
            if (v > limit && row + 1 < LRowCount(g.list)) {
                CARBONSUPPORT_PRINTINGCLOSEPAGE();
                page = CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
                headings();
                v = 58;
            }
        }
        FSClose(ref);
    }
    // Also reached when the file could not be opened; the page then has its headings only.
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    SetPort(saved);
}

// Runs the editor for the current calendar day until it is closed. It builds the dialog, fields
// and list, then serves its own event loop: keys go to the text fields or menus, clicks to the
// menus, the fields or the dialog, and the chosen item to HandleItem.
void REMINDERS_OPENREMINDEREDIT() {
    MenuRef fileMenu = GetMenuHandle(kReminderFileMenu);
    if (fileMenu) SetMenuItemText(fileMenu, 4, Str255("Print Reminder List…"));
    // Starts from a clean state, so nothing of an earlier day is carried over.
    g = Editor{};
    DateTimeRec day{};
    day.year = REMINDERUTILS_CURRENTYEAR;
    day.month = REMINDERUTILS_CURRENTMONTH;
    day.day = REMINDERUTILS_CURRENTDAY;
    unsigned long secs = 0;
    DateToSeconds(&day, &secs);
    UTILITIES_DATESTRINGWRAPPER(LongWord(secs), 0, g.dayText, nullptr);
    g.dialog = GetNewDialog(kReminderEditorDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog) return;
    SetDialogDefaultItem(g.dialog, 1);
    // Every item in the small system font, the kind pop-up too.
    for (DialogItemIndex item = 1; item <= CountDITL(g.dialog); ++item) {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(g.dialog, item, &control) != noErr || !control) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseFontMask;
        style.font = kControlFontSmallSystemFont;
        SetControlFontStyle(control, &style);
    }
    SetKind(kReminderMonthly);
    REMINDERS_SETUPRTEXTS();
    for (DialogItemIndex item : {kSave, kHidden5, kDelete, kEnableDisable}) Enable(item, false);
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(g.dialog, kDayList, kBasicListKind, 0))
        g.list = CUSTOMLISTS_LISTOFITEM(g.dialog, kDayList);
    if (g.list) {
        LAddColumn(1, 1, g.list);
        SmallInt ref = 0;
        if (HOpenDF(0, FileFolder(), FileName(), fsRdPerm, &ref) == noErr) {
            // The reminders in memory tell which ones fall on this day and where their records
            // are; the title comes from the file. A record that cannot be read gets no row.
            for (ReminderInMemHndl e = REMINDERUTILS_FIRSTREMINDER; e; e = (**e).next) {
                if (!REMINDERUTILS_HANDLEVALIDFORDATE(e, REMINDERUTILS_CURRENTDAY)) continue;
                ReminderRec rec{};
                if (ReadAt(ref, (**e).position, rec) == noErr) AddRow(Str255(rec.title), (**e).position);
            }
            FSClose(ref);
        }
    }
    SetFieldText(kStartField, g.dayText);
    HideDialogItem(g.dialog, kHidden5);
    // Its loop serves the calendar's bar (File, Edit on its fields, About).
    platform::ServeMenuBarIn(GetDialogWindow(g.dialog));
    ShowWindow(GetDialogWindow(g.dialog));
    // Kept in a named variable so that it lasts through the loop; its destructor puts the menu
    // back as the function returns. It touches only the menu, so the dialog may be gone by then.
    const EditMenuForFields editMenu;
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    while (!g.done) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 0, nullptr)) continue;
        // Key presses end here and do not reach the dialog's own handling, so Return does not
        // press the default button.
        if (event.what == keyDown || event.what == autoKey) {
            const SmallInt ch = SmallInt(event.message & charCodeMask);
            if (event.modifiers & cmdKey) {
                // Command-A selects the focused field's text (the menu has no
                // Select All); X, C and V are the Edit menu's keys.
                if (ch == 'a' || ch == 'A')
                    EditField(kEditSelectAllItem);
                else
                    REMINDERS_OPENREMINDEREDIT_HANDLEREMINDERMENU(MenuKey(ch));
            } else if (basstext::KeyToFields(event)) {
                // Only a key that the fields report as taken marks a change.
                g.changed = true;
                Enable(kSave, true);
            }
            continue;
        }
        if (event.what == updateEvt && reinterpret_cast<WindowPtr>(event.message) == GetDialogWindow(g.dialog)) {
            SetPortWindowPort(GetDialogWindow(g.dialog));
            // BeginUpdate and EndUpdate clear the area to be redrawn; without them the same update
            // event would keep coming. The heading and fields are drawn after the dialog so that
            // it does not cover them.
            BeginUpdate(GetDialogWindow(g.dialog));
            DrawDialog(g.dialog);
            DrawDayHeading();
            BASSTEXTSUPPORT_UPDATEBASSTEXTS();
            EndUpdate(GetDialogWindow(g.dialog));
            continue;
        }
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            if (part == inMenuBar) {
                REMINDERS_OPENREMINDEREDIT_HANDLEREMINDERMENU(MenuSelect(event.where));
                continue;
            }
            if (window == GetDialogWindow(g.dialog) && part == inContent) {
                Point local = event.where;
                // The click comes in screen coordinates, and GlobalToLocal converts by the current
                // port, so the window must be made the port first.
                SetPortWindowPort(window);
                GlobalToLocal(&local);
                DialogItemType type = 0;
                Handle h = nullptr;
                Rect listBox{};
                GetDialogItem(g.dialog, kDayList, &type, &h, &listBox);
                // Asked before the click reaches the list: a save writes to the selected row, and
                // after the click that would be another reminder.
                if (PtInRect(local, &listBox) && g.changed) {
                    ParamText(Str255("reminder"), Str255("switching"), Str255(), Str255());
                    const DialogItemIndex answer = CautionAlert(kSaveChangesAlert, nullptr);
                    if (answer == 3) g.changed = false;
                    // If the save was refused, the click is dropped, and the selection and the
                    // typed text stay.
                    if (answer == 1 && !REMINDERS_OPENREMINDEREDIT_SAVEREMINDER()) continue;
                }
                // A click taken by a text field is finished; the others go on to the dialog.
                if (BASSTEXTSUPPORT_CHECKBASSMOUSE(local, event)) continue;
            }
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(g.dialog, event, options);
        if (item > 0) HandleItem(item);
    }
    // The fields lie in the dialog's window, so they go before it.
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    DisposeDialog(g.dialog);
    // Clears the pointers to the dialog and list just disposed of; EditField does nothing while
    // the dialog is null.
    g = Editor{};
    if (fileMenu) SetMenuItemText(fileMenu, 4, Str255("Print Calendar…"));
}
