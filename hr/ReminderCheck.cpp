// The check from a reminder: dialog 9107 with its six fields, the check-form
// and register pop-ups, printing on the chosen form and recording in the
// chosen register.
#include "hr/ReminderCheck.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/MultiMainDLogsLogin.h"
#include "hr/ReminderUtils.h"
#include "layout/TemplateFiles.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "ledgers/V9Registers.h"
#include "payrun/CheckFormDrawing.h"
#include "payrun/LedgerUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Snapshot.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/BassTextSupport.h"
#include "ui/Utilities.h"

// Runs a modal dialog that turns six typed fields into one check, prints it when asked and posts
// it to a register file. REMINDERUTILS_WRITEREMINDERCHECK fills the shared state g with its own
// menu copies and the dialog, then loops on events until g.done is set; the helpers work on that
// state and need it in place. Record has BuildEntry validate the fields, prints before it posts,
// and ends the dialog once the posting has succeeded. Close releases what the run made, and g is
// cleared after it. The result says whether a check was recorded, not merely that the dialog
// closed.
Str255 REMINDERUTILS_THEADDRESS;

namespace {

enum : DialogItemIndex {
    kPrintAndRecord = 1,
    kRecordOnly = 2,
    kFormPopup = 5,
    kRegisterPopup = 6,
    kComputeAmount = 12,
    kLastItem = 13,
};
// The numbers count from 1 in the order in which REMINDERUTILS_SETUPWRTEXTS appends the fields, so
// this enum and that table must change together.
enum : SmallInt { kNumberField = 1, kDateField, kPayeeField, kAmountField, kAddressField, kMemoField };
constexpr int kRegistersSlot = 2;
constexpr int kCheckFormsSlot = 4;
// The register menu's commands come before its registers.
constexpr SmallInt kFirstRegisterItem = 7;
constexpr SmallInt kDividerTop = 139;

// State of one run of the dialog. The two menus are private copies that Close disposes of; form
// and reg hold the choices by name, because a register's item number in the copy differs from its
// number in the source menu.
struct Dialog {
    DialogPtr dialog = nullptr;
    MenuRef forms = nullptr;
    MenuRef registers = nullptr;
    Str255 form;
    Str255 reg;
    // Makes Close read the default form's template again.
    bool formChanged = false;
    // Ends the event loop; set by leaving the dialog as well as by a successful recording.
    bool done = false;
    bool recorded = false;
};
Dialog g;

void Reset() {
    REMINDERUTILS_THEADDRESS = Str255();
    // Drops the pointers without disposing of anything; releasing them is the work of Close.
    g = Dialog{};
}
const GlobalReset kResetReminderCheck(&Reset);

DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr;
}

ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(g.dialog, item, &c) == noErr ? c : nullptr;
}

using basstext::FieldText;
using basstext::FocusField;
using basstext::SetFieldText;

// A copy of the items of source from item `first` on; each is appended under
// a placeholder and then named, so that no character of a name acts as a
// menu metacharacter.
MenuRef CopyMenu(SmallInt id, const char* title, MenuRef source, SmallInt first) {
    MenuRef menu = NewMenu(id, Str255(title));
    // Without a source the copy stays empty rather than missing, so its items can still be
    // counted. With first at 7, source item 7 becomes item 1 of the copy.
    if (!menu || !source) return menu;
    for (SmallInt i = first; i <= CountMenuItems(source); ++i) {
        Str255 text;
        GetMenuItemText(source, i, text);
        AppendMenu(menu, Str255("Deruvud"));
        SetMenuItemText(menu, CountMenuItems(menu), text);
    }
    return menu;
}

// Gives the first item of that name, ignoring case and diacritics. Item numbers start at 1, so 0
// stands for no match or no menu.
SmallInt FindItem(MenuRef menu, const Str255& text) {
    for (SmallInt i = 1; menu && i <= CountMenuItems(menu); ++i) {
        Str255 item;
        GetMenuItemText(menu, i, item);
        if (EqualString(item, text, false, false)) return i;
    }
    return 0;
}

MenuRef CheckFormsMenu() { return REMINDERUTILS_CFMENU ? REMINDERUTILS_CFMENU : GLOBALVARIABLES_NEWP7MENUS[8]; }
MenuRef RegistersMenu() {
    if (GLOBALVARIABLES_THEMENU[10]) return GLOBALVARIABLES_THEMENU[10];
    return REMINDERUTILS_RGMENU ? REMINDERUTILS_RGMENU : GLOBALVARIABLES_NEWP7MENUS[9];
}

// The popup's menu item `choice` marked and shown.
void ShowChoice(DialogItemIndex item, MenuRef menu, SmallInt choice) {
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, i == choice);
    utilities::AttachPopupMenu(Control(item), menu, choice);
}

void ChooseForm(SmallInt choice) {
    Str255 text;
    GetMenuItemText(g.forms, choice, text);
    ShowChoice(kFormPopup, g.forms, choice);
    // Picking the current form again restores its mark but leaves the defaults and formChanged
    // alone.
    if (EqualString(text, g.form, false, false)) return;
    g.form = Str255(PStr<33>(text));
    // The choice becomes the default form at once, even if no check is recorded afterwards.
    if (DefaultBlock* d = Defaults()) d->fileNames[kFileCheckForm] = PStr<33>(text);
    if (MenuRef app = CheckFormsMenu())
        for (SmallInt i = 1; i <= CountMenuItems(app); ++i) {
            Str255 item;
            GetMenuItemText(app, i, item);
            CheckMenuItem(app, i, EqualString(item, text, false, false));
        }
    g.formChanged = true;
}

// The typed check number, read strictly: a whole number from 1 to
// 99,999,999 (an empty field reads as 0); false for any other text, with
// number untouched.
bool ReadCheckNumber(LongInt& number) {
    // The lower bound is left open, so 0 and negative numbers are read as numbers, and BuildEntry
    // refuses them with its own message.
    return utilities::ReadFieldWholeNumber(FieldText(kNumberField), number, std::numeric_limits<LongInt>::min(),
                                           utilities::kLargestCheckNumber);
}

// Whether the register already holds a check of that number; false with
// whyNot set when the register cannot be read.
bool RegisterHolds(const Str255& reg, LongInt number, bool& holds, std::string& whyNot) {
    holds = false;
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kRegistersSlot], reg, fsRdPerm, &ref);
    if (err != noErr) {
        whyNot = "the register \"" + reg.utf8() + "\" could not be opened (error " + std::to_string(err) + ")";
        return false;
    }
    bool damaged = false;
    bool found = false;
    // The callback returns false at a match to end the walk. It has to stop there, because found
    // is overwritten for each entry: going on from 105 to 106 would turn a hit on 105 back to
    // false.
    err = newutils::ForEachEntry(
        ref, [&](const V9Register& e) { return !(found = e.number == number); }, damaged);
    FSClose(ref);
    // Damage is reported apart from err, and either one makes the answer unusable, since an unread
    // part might hold the number.
    if (err != noErr || damaged) {
        whyNot = "the register \"" + reg.utf8() + "\" could not be read" +
                 (damaged ? std::string(": it is damaged") : " (error " + std::to_string(err) + ")");
        return false;
    }
    holds = found;
    return true;
}

// The checks of the fields, each failure told in turn; the entry when all pass.
bool BuildEntry(V9Register& entry) {
    // Collects failures instead of returning at the first, so the user hears of each bad field in
    // one pass.
    bool ok = true;
    entry = V9Register{};
    LongInt number = 0;
    if (!ReadCheckNumber(number) || number < 1) {
        utilities::StopMessage(Str255("The check number \"" + FieldText(kNumberField).utf8() +
                                      "\" is not a whole number " +
                                      utilities::RangeText(1, utilities::kLargestCheckNumber, 0) +
                                      ".  Please try again."));
        ok = false;
    }
    DateTimeRec date{};
    if (!UTILITIES_MYSTRINGTODATE(FieldText(kDateField), date)) {
        utilities::StopMessage(Str255(
            "Your \"Date on Check\" entry isn't a date that I recognize.  Please use the MM/DD/YY format."));
        ok = false;
    }
    if (FieldText(kPayeeField).empty()) {
        utilities::StopMessage(Str255("Please fill in the \"Pay to the order of\" field."));
        ok = false;
    }
    const Str255 amountText = FieldText(kAmountField);
    LongInt amount = 0;
    // The 2 asks for hundredths: 1,250.00 is read as 125000, which REMINDERUTILS_PRINTCHECK
    // divides by 100 again.
    if (!utilities::ReadFieldNumber(amountText, 2, amount)) {
        utilities::StopMessage(Str255("The amount \"" + amountText.utf8() +
                                      "\" is not an amount of money.  Please type an amount such as 1,250.00."));
        ok = false;
    } else if (amount <= 0) {
        utilities::StopMessage(Str255("The amount \"" + amountText.utf8() + "\" is not an amount of money " +
                                      utilities::RangeText(0.01, utilities::LargestFixedPoint(2)) +
                                      ".  Please type an amount such as 1,250.00."));
        ok = false;
    }
    // An unreadable number leaves the 0 set above and has already been reported, so the register
    // is not opened for it.
    if (number >= 1) {
        bool holds = false;
        std::string whyNot;
        if (!RegisterHolds(g.reg, number, holds, whyNot)) {
            utilities::StopMessage(Str255("The check cannot be recorded: " + whyNot + "."));
            ok = false;
        } else if (holds) {
            utilities::StopMessage(Str255("Check number " + std::to_string(number) + " is already in the register \"" +
                                          g.reg.utf8() + "\".  Please use another number."));
            ok = false;
        }
    }
    if (!ok) return false;
    unsigned long secs = 0;
    DateToSeconds(&date, &secs);
    entry.number = number;
    entry.date = LongWord(secs);
    entry.flags = 1;
    entry.amount = amount;
    // The payee, address and memo fields accept 255 characters, but the entry keeps 40, 80 and 40;
    // REMINDERUTILS_THEADDRESS holds the address as typed.
    entry.payee = PStr<40>(FieldText(kPayeeField));
    entry.memo = PStr<40>(FieldText(kMemoField));
    REMINDERUTILS_THEADDRESS = FieldText(kAddressField);
    entry.address = PStr<80>(REMINDERUTILS_THEADDRESS);
    return true;
}

void Record(bool print) {
    V9Register entry{};
    if (!BuildEntry(entry)) return;
    if (print) {
        // The chosen form is the one printed, whatever was loaded before.
        ReadTemplateFile(g.form, GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot]);
        if (!GLOBALVARIABLES_FIRSTTEMPLATE) return;
        // Printing goes first: a check that did not print must not reach the register.
        if (!REMINDERUTILS_PRINTCHECK(entry)) return;
    }
    FSSpec reg{};
    FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[kRegistersSlot], g.reg, &reg);
    std::string whyNot;
    // On failure the fields keep their text and the dialog stays open, so a check already on paper
    // can still be posted with the record-only button.
    if (!REMINDERUTILS_POSTTOLEDGER(reg, entry, whyNot)) {
        utilities::StopMessage(Str255("The check could not be recorded: " + whyNot + ".  Nothing was recorded."));
        return;
    }
    // Sets the number proposed next: recording 205 with the counter at 200 moves it to 206, while
    // recording 150 leaves it at 200.
    if (entry.number >= GLOBALVARIABLES_CHECKNUMBER) GLOBALVARIABLES_CHECKNUMBER = entry.number + 1;
    for (SmallInt n = kNumberField; n <= kMemoField; ++n) SetFieldText(n, Str255());
    g.recorded = true;
    g.done = true;
}

void HandleItem(DialogItemIndex item) {
    switch (item) {
    case kFormPopup:
        if (ControlHandle c = Control(kFormPopup)) ChooseForm(GetControlValue(c));
        break;
    case kRegisterPopup:
        if (ControlHandle c = Control(kRegisterPopup)) {
            const SmallInt choice = GetControlValue(c);
            // Unlike the form, the chosen register is kept in g alone and does not touch the
            // defaults.
            GetMenuItemText(g.registers, choice, g.reg);
            ShowChoice(kRegisterPopup, g.registers, choice);
        }
        break;
    case kComputeAmount:
        REMINDERUTILS_GETFROMFILES(false, BASSTEXTSUPPORT_GETBASSTEFROMINDEX(kAmountField));
        SelectWindow(GetDialogWindow(g.dialog));
        {
            Rect bounds{};
            GetWindowPortBounds(GetDialogWindow(g.dialog), &bounds);
            InvalWindowRect(GetDialogWindow(g.dialog), &bounds);
        }
        break;
    case kPrintAndRecord: Record(true); break;
    case kRecordOnly: Record(false); break;
    default: break;
    }
}

void Update() {
    WindowPtr window = GetDialogWindow(g.dialog);
    SetPortWindowPort(window);
    // BeginUpdate and EndUpdate must stay paired around the drawing: until the update region is
    // cleared, the system keeps sending update events.
    BeginUpdate(window);
    DrawDialog(g.dialog);
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    PenSize(2, 2);
    MoveTo(bounds.left, kDividerTop);
    LineTo(bounds.right, kDividerTop);
    // Back to a pen of one pixel, or the button frames would come out two pixels thick.
    PenNormal();
    for (DialogItemIndex item : {kPrintAndRecord, kRecordOnly}) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(g.dialog, item, &type, &h, &r);
        // Grows the rectangle by a pixel on each side, so the frame lies around the button: 10 to
        // 30 becomes 9 to 31.
        InsetRect(&r, -1, -1);
        FrameRect(&r);
    }
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    BASSTEXTSUPPORT_UPDATEBASSTEXTS();
    EndUpdate(window);
}

void Close() {
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    for (DialogItemIndex item : {kFormPopup, kRegisterPopup})
        if (ControlHandle c = Control(item)) SetControlPopupMenuHandle(c, nullptr);
    if (g.dialog) DisposeDialog(g.dialog);
    REMINDERUTILS_KILLLISTOFVARS();
    for (MenuRef menu : {g.forms, g.registers})
        if (menu) {
            // Taken out of the menu list before disposal, or the list would point at freed memory.
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
        }
    // Brings the loaded template into line with the form now named in the defaults, which this run
    // has changed.
    if (g.formChanged) {
        if (DefaultBlock* d = Defaults())
            ReadTemplateFile(Str255(d->fileNames[kFileCheckForm]), GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot]);
    }
}

}  // namespace

bool REMINDERUTILS_NEEDSCHICAGO(SmallInt item) { return item >= 3 && item <= 6; }

void REMINDERUTILS_SETUPWRTEXTS() {
    // Old fields go first; otherwise the new ones would not be numbered from 1.
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    SetPortWindowPort(GetDialogWindow(g.dialog));
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    // Kind 2 goes to the number and the amount, 1 to the date and 0 to the free text; the last
    // figure is the field's length.
    const struct {
        Rect r;  // top, left, bottom, right
        Byte kind, length;
    } fields[] = {{{5, 382, 17, 455}, 2, 15},    {{26, 382, 38, 455}, 1, 15},  {{46, 92, 58, 307}, 0, 255},
                  {{46, 382, 58, 455}, 2, 15},   {{65, 92, 102, 307}, 0, 255}, {{111, 92, 123, 307}, 0, 255}};
    for (const auto& f : fields)
        if (BassTextHndl field = basstext::NewField(f.r, f.kind, f.length, 0, 0))
            basstext::AppendField(BASSTEXTSUPPORT_FIRSTRTEXT, field);
    SetFieldText(kNumberField, Str255(std::to_string(GLOBALVARIABLES_CHECKNUMBER)));
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 today;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, today, nullptr);
    SetFieldText(kDateField, today);
    FocusField(kNumberField);
}

bool REMINDERUTILS_WRITEREMINDERCHECK(LongInt, bool) {
    g = Dialog{};
    DefaultBlock* defaults = Defaults();
    if (!defaults) return false;
    // The check form: the defaults' own, else the first of the menu.
    MenuRef appForms = CheckFormsMenu();
    g.forms = CopyMenu(kReminderFormPopupMenu, "Forms", appForms, 1);
    SmallInt formItem = FindItem(g.forms, Str255(defaults->fileNames[kFileCheckForm]));
    // The default form is not in the menu, so the first one takes its place and becomes the
    // default. With no forms at all the dialog does not open.
    if (formItem == 0) {
        if (!g.forms || CountMenuItems(g.forms) == 0) {
            if (g.forms) DisposeMenu(g.forms);
            g = Dialog{};
            utilities::StopMessage(Str255(NoCheckFormsText()));
            return false;
        }
        formItem = 1;
        Str255 first;
        GetMenuItemText(g.forms, 1, first);
        defaults->fileNames[kFileCheckForm] = PStr<33>(first);
        g.formChanged = true;
    }
    GetMenuItemText(g.forms, formItem, g.form);
    g.form = Str255(PStr<33>(g.form));
    // The registers, the defaults' own marked.
    g.registers = CopyMenu(kReminderRegisterPopupMenu, "Regs", RegistersMenu(), kFirstRegisterItem);
    SmallInt regItem = FindItem(g.registers, Str255(defaults->fileNames[kFileRegister]));
    if (regItem == 0 && CountMenuItems(g.registers) > 0) regItem = 1;
    if (regItem > 0) GetMenuItemText(g.registers, regItem, g.reg);

    // From here on each exit has to pass through Close, which makes the matching
    // REMINDERUTILS_KILLLISTOFVARS call.
    REMINDERUTILS_LOADINLISTOFVARS();
    BASSTEXTSUPPORT_HALFCENTREDIALOG(kReminderCheckDialog);
    g.dialog = GetNewDialog(kReminderCheckDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog) {
        Close();
        g = Dialog{};
        return false;
    }
    SetDialogDefaultItem(g.dialog, kPrintAndRecord);
    // Passing hierMenu puts the copies in the menu list without showing them in the menu bar, as
    // pop-ups need.
    for (MenuRef menu : {g.forms, g.registers}) InsertMenu(menu, hierMenu);
    ShowChoice(kFormPopup, g.forms, formItem);
    ShowChoice(kRegisterPopup, g.registers, regItem);
    REMINDERUTILS_SETUPWRTEXTS();
    ShowWindow(GetDialogWindow(g.dialog));
    SelectWindow(GetDialogWindow(g.dialog));

    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    while (!g.done) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 0, nullptr)) continue;
        // The edit keys and the Edit menu act on the field with the caret;
        // pasting types the clipboard through the field's check.
        TEHandle field = BASSTEXTSUPPORT_CURRENTRTEXT ? (**BASSTEXTSUPPORT_CURRENTRTEXT).te : nullptr;
        if (utilities::OwnFieldEditCommand(g.dialog, field, event, nullptr,
                                           [](uint8_t ch) { basstext::KeyToFields(utilities::KeyEvent(ch)); }))
            continue;
        // Keys end here and do not reach HandleModalDialogEvent. A Command key that was not taken
        // as an edit command either leaves the dialog or is dropped.
        if (event.what == keyDown || event.what == autoKey) {
            const SmallInt ch = SmallInt(event.message & charCodeMask);
            if (event.modifiers & cmdKey) {
                if (ch == '.' || ch == 'w' || ch == 'W') g.done = true;
            } else {
                basstext::KeyToFields(event);
            }
            continue;
        }
        if (event.what == updateEvt && reinterpret_cast<WindowPtr>(event.message) == GetDialogWindow(g.dialog)) {
            Update();
            continue;
        }
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            if (window == GetDialogWindow(g.dialog) && part == inGoAway) {
                if (TrackGoAway(window, event.where)) g.done = true;
                continue;
            }
            if (window == GetDialogWindow(g.dialog) && part == inContent) {
                Point local = event.where;
                SetPortWindowPort(window);
                GlobalToLocal(&local);
                // Clicks are offered to the text fields first, in local coordinates; what they
                // decline goes on to the dialog's own items.
                if (BASSTEXTSUPPORT_CHECKBASSMOUSE(local, event)) continue;
            }
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(g.dialog, event, options);
        if (item > 0 && item <= kLastItem) HandleItem(item);
    }
    const bool recorded = g.recorded;
    Close();
    g = Dialog{};
    return recorded;
}

bool REMINDERUTILS_PRINTCHECK(const V9Register& entry) {
    Str255 words;
    UTILITIES_GETPAYSTRING(double(entry.amount) / 100.0, words);
    PMPrintSettings settings = nullptr;
    const bool printed = LEDGERUTILS_UTILPRINTCHECK(settings, entry, words, true, true);
    // A print that stops without a job error gets no message here, yet it still returns false and
    // so prevents the recording.
    if (!printed && checkform::PrintJobError() != noErr)
        utilities::StopMessage(Str255("The check could not be printed (error " +
                                      std::to_string(checkform::PrintJobError()) + "), so it was not recorded."));
    if (settings) PMRelease(settings);
    return printed;
}

bool REMINDERUTILS_POSTTOLEDGER(const FSSpec& reg, const V9Register& entry, std::string& whyNot) {
    // The register changes whole or not at all, across an end of the process too.
    platform::durable::FolderFlushBatch flushes;
    platform::FileSnapshot snapshot;
    // The register must be in the snapshot before it is opened for writing, or restore would have
    // nothing to go back to.
    snapshot.add(reg);
    const Str255 name(reg.name);
    const std::string subject =
        "check " + std::to_string(entry.number) + " to \"" + Str255(entry.payee).utf8() + "\" in \"" + name.utf8() + "\"";
    if (!postingjournal::Begin(snapshot, "recording a check from a reminder", subject, whyNot)) return false;
    // Compared again after the flush, to catch a disk failure that none of the calls returned as
    // an error.
    const long failuresBefore = platform::DiskFailures();
    SmallInt ref = 0;
    bool own = false;
    OSErr err = ledgerfiles::OpenShared(name, reg.parID, ref, own);
    std::size_t at = 0;
    if (err == noErr) {
        err = newutils::InsertEntry(ref, entry, true, at);
        // Closed even when the insertion failed; the insertion's error is the one kept, because it
        // came first.
        const OSErr closed = ledgerfiles::CloseShared(ref, own);
        if (err == noErr) err = closed;
    }
    if (err == noErr && (!flushes.finish() || platform::DiskFailures() != failuresBefore)) err = ioErr;
    // Commit comes last, so that an error in writing, closing or flushing can still be undone by
    // the restore below.
    if (err == noErr) err = snapshot.commitErr();
    if (err != noErr) {
        if (const OSErr back = snapshot.restore(); back != noErr) LogFailure("A reminder check could not be undone", back);
        LogFailure("A reminder check was not recorded", err);
        whyNot = err == ledgerfiles::kBalanceOutOfRangeErr
                     ? ledgerfiles::BalanceOutOfRangeText(ledgerfiles::QuotedRegister(name.utf8()))
                     : "the register \"" + name.utf8() + "\" could not be written (error " + std::to_string(err) + ")";
        return false;
    }
    // Logged only after the commit, so the log does not name a check that was undone.
    V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("Recorded " + v9registers::EntryLogText(entry) + " in \"" + name.utf8() +
                                             "\" from a reminder by " + SignedInRoleName()));
    return true;
}
