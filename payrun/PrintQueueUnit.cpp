// The print and record options of a run (dialogs 670 and 672).
#include "payrun/PrintQueueUnit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "calc/CalcUtils.h"
#include "calc/JobCosting.h"
#include "benefits/PensionPlans.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/CheckFormDrawing.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/KeptCopies.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/StopSignals.h"
#include "platform/WorkCounts.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/CheckNumbers.h"
#include "ui/CustomLists.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

bool PRINTQUEUEUNIT_REMOVEFROMQUEUE = false;

namespace {

void ResetPrintQueueUnit() { PRINTQUEUEUNIT_REMOVEFROMQUEUE = false; }
const GlobalReset kResetPrintQueueUnit(&ResetPrintQueueUnit);

enum : DialogItemIndex {
    kOK = 1,
    kCancel = 2,
    kRegisterLabel = 4,
    kFormPopup = 5,
    kRegisterPopup = 6,
    kCheckDateItem = 7,
    kPeriodDateItem = 8,
    kCheckNumberItem = 9,
    kCheckNumberLabel = 12,
    kHelpItem = 13,
    kNoteItem = 14,
    kLinkSentence = 15,
    kRemoveFromQueueBox = 16,
    kByCheckDateText = 17,
    kByPeriodEndText = 18,
    kAllDirectDepositBox = 20,
    kDirectDepositLabel = 21,
    kDirectDepositPopup = 22,
    kHeading = 24,
    kSeparatorItem = 25,
    kDirectDepositHeading = 27,
};

constexpr SmallInt kQuestionAlert = 1041;
constexpr SmallInt kHelpIcon = 19620;
constexpr SmallInt kLinkKindMenu = 690;
constexpr int kCheckFormsMenuEntry = 8;     // GLOBALVARIABLES_NEWP7MENUS: menu 79
constexpr int kRegistersMenuSlot = 10;      // GLOBALVARIABLES_THEMENU: menu 73
constexpr int kRegistersMenuEntry = 9;      // GLOBALVARIABLES_NEWP7MENUS: menu 73
constexpr SmallInt kFirstRegisterItem = 7;  // the register names follow six command items
constexpr int kCheckFormsSlot = 4;
constexpr int kDefaultsSlot = 0;
constexpr SmallInt kNoDirectDepositFormItem = 1;  // "None"; item 2 is a separator line
constexpr SmallInt kFirstDirectDepositFormItem = 3;
constexpr SmallInt kSmallFontSize = 9;
constexpr SmallInt kNoteLineSpacing = 10;

inline constexpr const char* kOtherYearText =
    "You are about to enter checks for a different year.  Are you sure that you want to do that?";

DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? *TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
}

MenuRef CheckFormsMenu() { return GLOBALVARIABLES_NEWP7MENUS[kCheckFormsMenuEntry]; }
MenuRef RegistersMenu() {
    return GLOBALVARIABLES_THEMENU[kRegistersMenuSlot] ? GLOBALVARIABLES_THEMENU[kRegistersMenuSlot]
                                                       : GLOBALVARIABLES_NEWP7MENUS[kRegistersMenuEntry];
}

Str255 MenuText(MenuRef menu, SmallInt item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return text;
}

// Checks the items from first whose text is name, unchecks the others.
void MarkItems(MenuRef menu, SmallInt first, const Str255& name) {
    if (!menu) return;
    for (SmallInt i = first; i <= CountMenuItems(menu); ++i)
        CheckMenuItem(menu, i, EqualString(MenuText(menu, i), name, false, false));
}

// The item from first whose text is name; 0 when none is.
SmallInt FindItem(MenuRef menu, SmallInt first, const Str255& name) {
    if (!menu) return 0;
    for (SmallInt i = first; i <= CountMenuItems(menu); ++i)
        if (EqualString(MenuText(menu, i), name, false, false)) return i;
    return 0;
}

ControlHandle Control(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}

SmallInt DaysInMonth(SmallInt month, SmallInt year) {
    static const SmallInt days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

// A typed date, MM/DD/YY, that names a day of the calendar (a day beyond
// the end of its month is no date, although the parser would roll it over).
bool TypedDate(const Str255& text, LongWord& seconds) {
    DateTimeRec date{};
    if (!UTILITIES_MYSTRINGTODATE(text, date)) return false;
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.month, date.year))
        return false;
    unsigned long secs = 0;
    DateToSeconds(&date, &secs);
    seconds = LongWord(secs);
    return true;
}

// A typed check number: blanks around an optional sign and digits. Anything
// else, and an empty field, reads as 0.
LongInt TypedNumber(const Str255& text) {
    std::string_view s = text.bytes();
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return 0;  // too large to be a check number
    }
    return LongInt(negative ? -value : value);
}

SmallInt YearOf(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return d.year;
}

Str255 DateText(LongWord seconds) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(seconds, 0, text, nullptr);
    return text;
}

// A heading drawn by the dialog in the system font over its hidden item.
struct Heading {
    Rect rect{};
    Str255 text;
    bool shown = true;
};

struct OptionsDialog {
    HMRuntimeDataHndl help = nullptr;  // the dialog's quick help; nil when the file is missing
    DialogPtr dialog = nullptr;
    bool explicitCall = false;
    bool record = false;
    bool fromQueue = false;
    bool registerChoice = true;  // the register popup is shown
    bool directDepositTouched = false;
    Rect note{};
    ControlHandle separator = nullptr;
    MenuRef registers = nullptr;       // menu 670 "Regs"
    MenuRef directDeposit = nullptr;   // menu 671 "Regs2"
    Heading headings[2];

    WindowPtr window() const { return GetDialogWindow(dialog); }

    // The texts of the note below the settings.
    std::vector<Str255> noteLines() const {
        std::vector<Str255> lines;
        std::string first = std::string("Note:  Check numbers will increment with each check ") +
                            (record ? "recorded." : "printed.");
        if (!explicitCall) first += " This";
        lines.push_back(Str255(first));
        if (explicitCall) return lines;
        if (fromQueue) {
            lines.push_back(Str255("dialog will not appear again until you leave the Check Queue"));
            lines.push_back(Str255("and return."));
        } else {
            const char* command = record ? "Record Check" : "Print Check";
            lines.push_back(Str255(std::string("dialog will not appear again unless you select \"") + command));
            lines.push_back(Str255("Options\" command from the Process menu or you leave the"));
            lines.push_back(Str255("Process Payroll area of the program."));
        }
        return lines;
    }

    void drawNote() const {
        UseThemeFont(kThemeSmallSystemFont, smSystemScript);
        TextFace(normal);
        const SmallInt indent = StringWidth(Str255("Note:  "));
        SmallInt v = explicitCall ? SmallInt(note.bottom + 20) : SmallInt(note.bottom - 5);
        bool firstLine = true;
        for (const Str255& line : noteLines()) {
            MoveTo(SmallInt(note.left + (firstLine ? 0 : indent)), v);
            DrawString(line);
            v = SmallInt(v + kNoteLineSpacing);
            firstLine = false;
        }
    }

    void draw() const {
        // The whole window takes the window's background (the help button
        // gives it the theme's), so that no item stands on a patch of its own.
        Rect all{};
        GetPortBounds(GetWindowPort(window()), &all);
        EraseRect(&all);
        TextFont(kFontIDGeneva);
        TextSize(kSmallFontSize);
        TextFace(normal);
        DrawDialog(dialog);
        if (separator) Draw1Control(separator);
        MYICONUTILS_UPDATEWINDOWICONS(window());
        TextFont(systemFont);
        TextSize(12);
        for (const Heading& h : headings) {
            if (!h.shown) continue;
            FontInfo fi{};
            GetFontInfo(&fi);
            MoveTo(h.rect.left, SmallInt(h.rect.top + fi.ascent));
            DrawString(h.text);
        }
        drawNote();
        TextFont(kFontIDGeneva);
        TextSize(kSmallFontSize);
        TextFace(normal);
    }

    // An update of the dialog's own window.
    void update() const {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window());
        BeginUpdate(window());
        draw();
        EndUpdate(window());
        SetPort(saved);
    }

    void refuse(DialogItemIndex item, const std::string& text) const {
        utilities::StopMessage(Str255(text));
        SelectDialogItemText(dialog, item, 0, 32767);
    }

    void showCheckNumber(bool show) const {
        for (DialogItemIndex item : {kCheckNumberItem, kCheckNumberLabel}) {
            if (show)
                ShowDialogItem(dialog, item);
            else
                HideDialogItem(dialog, item);
        }
        CARBONSUPPORT_INVALIDATEWINDOW(window());
    }
};

// Gives the popup control of item the menu, showing item choice.
void AttachMenu(DialogPtr d, DialogItemIndex item, MenuRef menu, SmallInt choice) {
    ControlHandle c = Control(d, item);
    if (!c) return;
    SetControlPopupMenuHandle(c, menu);
    const SmallInt count = menu ? CountMenuItems(menu) : 0;
    SetControlMinimum(c, count > 0 ? 1 : 0);
    SetControlMaximum(c, count);
    SetControlValue(c, count > 0 ? std::max<SmallInt>(choice, 1) : 0);
}

// The chosen item of a popup's menu (0 when its menu is empty).
SmallInt Choice(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = Control(d, item);
    return c ? GetControlValue(c) : 0;
}

// The form of direct-deposit advices ('DDfm' 128, 33 bytes) kept in the
// company file, which is made when it is missing.
OSErr StoreDirectDepositForm(const PStr<32>& form) {
    const DefaultBlock* d = Defaults();
    if (!d) return nilHandleErr;
    diskutils::EmployeeResFork fork(Str255(d->fileNames[kFileCompany]), GLOBALVARIABLES_ALTVREFS[kDefaultsSlot],
                                    fsRdWrPerm);
    if (!fork.ok()) return fnfErr;
    fork.use();
    OSErr err = noErr;
    Handle h = Get1Resource(kDDFormType, kCompanyResID);
    if (h) {
        SetHandleSize(h, sizeof form);
        err = MemError();
    } else if ((h = NewHandleClear(sizeof form)) == nullptr) {
        err = memFullErr;
    } else {
        AddResource(h, kDDFormType, kCompanyResID, Str255());
        if ((err = ResError()) != noErr) {
            DisposeHandle(h);
            h = nullptr;
        }
    }
    if (err == noErr && h) {
        **TypedHandle<PStr<32>>(h) = form;
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("DDFormHndl"));
        WriteResource(h);
        err = ResError();
        ReleaseResource(h);
    }
    const OSErr closed = fork.close();
    return err != noErr ? err : closed;
}

// Sets the dialog up as the run asks; false when the print dialog has no
// check form to offer.
bool SetUp(OptionsDialog& o, bool showDirectDeposit) {
    DialogPtr d = o.dialog;
    SetDialogDefaultItem(d, kOK);
    for (DialogItemIndex item = 3; item <= CountDITL(d); ++item) {
        if (item == kCheckDateItem || item == kPeriodDateItem || item == kCheckNumberItem || item == kHeading ||
            item == kDirectDepositHeading)
            continue;
        if (ControlHandle c = Control(d, item)) {
            ControlFontStyleRec style{};
            style.flags = kControlUseFontMask | kControlUseSizeMask;
            style.font = kFontIDGeneva;
            style.size = kSmallFontSize;
            SetControlFontStyle(c, &style);
        }
    }
    // The static texts take the port's font.
    {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(o.window());
        TextFont(kFontIDGeneva);
        TextSize(kSmallFontSize);
        SetPort(saved);
    }
    // The headings keep the system font: the dialog draws them itself.
    const DialogItemIndex headingItems[2] = {kHeading, kDirectDepositHeading};
    for (int k = 0; k < 2; ++k) {
        o.headings[k].rect = platform::DialogItemRect(d, headingItems[k]);
        o.headings[k].text = utilities::DialogItemString(d, headingItems[k]);
        HideDialogItem(d, headingItems[k]);
    }

    if (o.record && !o.fromQueue) HideDialogItem(d, kRemoveFromQueueBox);
    if (o.record && o.fromQueue) {
        if (ControlHandle c = Control(d, kRemoveFromQueueBox)) SetControlValue(c, 1);
    }

    if (NEWPREFS_AUTOLINK && NEWPREFS_QUICKLINK) {
        o.registerChoice = false;
        HideDialogItem(d, kRegisterLabel);
        HideDialogItem(d, kRegisterPopup);
        Str255 program;
        if (MenuRef kinds = GetMenu(kLinkKindMenu)) program = MenuText(kinds, NEWPREFS_LINKTO);
        std::string text = "Checks will be posted to the ";
        if (!program.empty()) text += program.utf8() + " ";
        text += "account \"" + NEWPREFS_LINKTOACCOUNT.name.utf8() + "\".";
        utilities::SetDialogItemString(d, kLinkSentence, Str255(text));
    } else {
        HideDialogItem(d, kLinkSentence);
    }
    HideDialogItem(d, GLOBALVARIABLES_USEPP ? kByCheckDateText : kByPeriodEndText);
    if (!showDirectDeposit) {
        for (DialogItemIndex item : {kDirectDepositLabel, kDirectDepositPopup, kSeparatorItem})
            HideDialogItem(d, item);
        o.headings[1].shown = false;
    }

    o.note = platform::DialogItemRect(d, kNoteItem);
    HideDialogItem(d, kNoteItem);
    utilities::SetDialogItemString(d, kCheckDateItem, DateText(GLOBALVARIABLES_TODAYSDATE));
    utilities::SetDialogItemString(d, kPeriodDateItem, DateText(GLOBALVARIABLES_TODAYSDATE2));
    Str255 number;
    NumToString(GLOBALVARIABLES_CHECKNUMBER, number);
    utilities::SetDialogItemString(d, kCheckNumberItem, number);

    // The popups.
    const DefaultBlock* defaults = Defaults();
    MenuRef forms = CheckFormsMenu();
    const SmallInt formCount = forms ? CountMenuItems(forms) : 0;
    if (!o.record && formCount == 0) {
        utilities::StopMessage(Str255(NoCheckFormsText()));
        return false;
    }
    const Str255 currentForm = defaults ? Str255(defaults->fileNames[kFileCheckForm]) : Str255();
    AttachMenu(d, kFormPopup, forms, FindItem(forms, 1, currentForm));

    o.registers = NewMenu(kRegistersPopupMenu, Str255("Regs"));
    if (MenuRef all = RegistersMenu())
        for (SmallInt i = kFirstRegisterItem; i <= CountMenuItems(all); ++i)
            AppendMenuItemText(o.registers, MenuText(all, i));
    InsertMenu(o.registers, hierMenu);
    const Str255 currentRegister = defaults ? Str255(defaults->fileNames[kFileRegister]) : Str255();
    const SmallInt registerItem = FindItem(o.registers, 1, currentRegister);
    MarkItems(o.registers, 1, currentRegister);
    AttachMenu(d, kRegisterPopup, o.registers, registerItem);

    o.directDeposit = NewMenu(kDirectDepositFormPopupMenu, Str255("Regs2"));
    AppendMenuItemText(o.directDeposit, Str255("None"));
    AppendMenu(o.directDeposit, Str255("(-"));
    for (SmallInt i = 1; i <= formCount; ++i) AppendMenuItemText(o.directDeposit, MenuText(forms, i));
    InsertMenu(o.directDeposit, hierMenu);
    const Str255 ddForm(GLOBALVARIABLES_G_DDCHECKFORM);
    SmallInt ddItem = FindItem(o.directDeposit, kFirstDirectDepositFormItem, ddForm);
    if (ddItem == 0) ddItem = kNoDirectDepositFormItem;
    CheckMenuItem(o.directDeposit, ddItem, true);
    AttachMenu(d, kDirectDepositPopup, o.directDeposit, ddItem);

    // The separator and the help button.
    if (showDirectDeposit) {
        const Rect line = platform::DialogItemRect(d, kSeparatorItem);
        o.separator = NewControl(o.window(), &line, Str255(), true, 0, 0, 0, kControlSeparatorLineProc, 0);
    }
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(d, kHelpIcon, kHelpItem, Str255(), kHelpItem);
    o.help = hmhelp::OpenDialogHelp(o.window());
    return true;
}

// Checks the entries in order and stores them; false (the dialog stays) when
// one is refused.
bool Confirm(OptionsDialog& o) {
    DialogPtr d = o.dialog;
    LongWord checkDate = 0, periodDate = 0;
    if (!TypedDate(utilities::DialogItemString(d, kCheckDateItem), checkDate)) {
        o.refuse(kCheckDateItem, "Your \"Date on check\" entry isn't a date that I recognize.  Please use the "
                                 "MM/DD/YY format.");
        return false;
    }
    if (!TypedDate(utilities::DialogItemString(d, kPeriodDateItem), periodDate)) {
        o.refuse(kPeriodDateItem, "Your \"Pay period ending date\" entry isn't a date that I recognize.  Please use "
                                  "the MM/DD/YY format.");
        return false;
    }
    // Every check of a direct-deposit run goes without a number: the number
    // is hidden then, and kept as it was.
    const bool allDirectDeposit = utilities::CheckBoxOn(d, kAllDirectDepositBox);
    const Str255 numberText = utilities::DialogItemString(d, kCheckNumberItem);
    LongInt number = 0;
    if (!allDirectDeposit && !utilities::ReadWholeNumber(numberText, number, 1, utilities::kLargestCheckNumber)) {
        o.refuse(kCheckNumberItem,
                 "The check number \"" + numberText.utf8() + "\" is not a whole number " +
                     utilities::RangeText(1, utilities::kLargestCheckNumber, 0) + ".  Please try again.");
        return false;
    }
    const LongWord posted = GLOBALVARIABLES_USEPP ? periodDate : checkDate;
    unsigned long now = 0;
    GetDateTime(&now);
    if (YearOf(posted) != YearOf(LongWord(now))) {
        ParamText(Str255(kOtherYearText), Str255(), Str255(), Str255());
        if (CautionAlert(kQuestionAlert, nullptr) == 2) {
            SelectDialogItemText(d, GLOBALVARIABLES_USEPP ? kPeriodDateItem : kCheckDateItem, 0, 32767);
            return false;
        }
    }

    // Everything passed: the settings of the run.
    GLOBALVARIABLES_TODAYSDATE = checkDate;
    GLOBALVARIABLES_TODAYSDATE2 = periodDate;
    GLOBALVARIABLES_PAYPERIODENDING = periodDate;
    if (!allDirectDeposit) {
        GLOBALVARIABLES_CHECKNUMBER = number;
        // The queue hands out the number after the last one used.
        if (o.fromQueue) QUEUEUTILS_QNEWNUM = number - 1;
    }
    if (o.fromQueue) QUEUEUTILS_QNEWDATE = posted;

    DefaultBlock* defaults = Defaults();
    MenuRef forms = CheckFormsMenu();
    if (const SmallInt form = Choice(d, kFormPopup); forms && form >= 1 && form <= CountMenuItems(forms)) {
        const Str255 name = MenuText(forms, form);
        if (defaults) defaults->fileNames[kFileCheckForm] = PStr<33>(name);
        MarkItems(forms, 1, name);
        ReadTemplateFile(name, GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot]);
    }
    if (const SmallInt reg = Choice(d, kRegisterPopup); o.registerChoice && reg >= 1) {
        const Str255 name = MenuText(o.registers, reg);
        if (defaults) defaults->fileNames[kFileRegister] = PStr<33>(name);
        MarkItems(RegistersMenu(), kFirstRegisterItem, name);
    }
    const SmallInt ddItem = Choice(d, kDirectDepositPopup);
    const Str255 ddForm = ddItem >= kFirstDirectDepositFormItem ? MenuText(o.directDeposit, ddItem) : Str255("None");
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>(ddForm);
    if (o.directDepositTouched) {
        // The form chosen is kept in the company file: what was written is
        // told, or why nothing was (the form is then used until the company
        // is closed).
        const long fullBefore = platform::FullDiskFailures();
        const OSErr err = StoreDirectDepositForm(GLOBALVARIABLES_G_DDCHECKFORM);
        if (err != noErr) LogFailure("The direct-deposit form could not be kept in the company file", err);
        FSSpec file{};
        file.parID = GLOBALVARIABLES_ALTVREFS[kDefaultsSlot];
        if (defaults) file.name = Str63(Str255(defaults->fileNames[kFileCompany]));
        utilities::TellFileWritten("choice of direct deposit form", file, err, fullBefore);
    }
    GLOBALVARIABLES_DIRECTDEPOSIT = allDirectDeposit;
    if (o.record) PRINTQUEUEUNIT_REMOVEFROMQUEUE = o.fromQueue && utilities::CheckBoxOn(d, kRemoveFromQueueBox);
    GLOBALVARIABLES_G_OVERRIDEDDSETTING = false;
    return true;
}

void Close(OptionsDialog& o) {
    if (o.separator) DisposeControl(o.separator);
    o.separator = nullptr;
    for (MenuRef* menu : {&o.registers, &o.directDeposit}) {
        if (!*menu) continue;
        DeleteMenu(GetMenuID(*menu));
        DisposeMenu(*menu);
        *menu = nullptr;
    }
    MYICONUTILS_KILLICONS(o.window());
    DisposeDialog(o.dialog);
    o.dialog = nullptr;
    HMHELPMANAGER_HMSHUTDOWN(o.help);
}

// Lets the windows that the dialog uncovered redraw before the run goes on.
void HandlePendingUpdates() {
    EventRecord event{};
    for (int guard = 0; guard < 256 && EventAvail(updateMask | activMask, &event); ++guard) {
        if (!GetNextEvent(updateMask | activMask, &event)) break;
        DotheUpdate(event);
    }
}

}  // namespace

bool PRINTQUEUEUNIT_HANDLEPPOPTIONS(bool explicitCall, bool record, bool fromQueue, bool showDirectDeposit) {
    OptionsDialog o;
    o.explicitCall = explicitCall;
    o.record = record;
    o.fromQueue = fromQueue;
    o.dialog = GetNewDialog(record ? kRecordOptionsDialog : kPrintOptionsDialog, nullptr, kFirstWindowOfClass);
    if (!o.dialog) return false;
    // A stop request ends the dialog's wait (platform::StopInModalWait): it closes all the same.
    struct CloseOnStop {
        OptionsDialog& o;
        ~CloseOnStop() {
            if (o.dialog) Close(o);
        }
    } closeOnStop{o};
    if (!SetUp(o, showDirectDeposit)) {
        Close(o);
        return false;
    }
    ShowWindow(o.window());
    SelectWindow(o.window());
    SelectDialogItemText(o.dialog, kCheckNumberItem, 0, 32767);
    UTILITIES_SETUPMM(o.dialog);

    bool confirmed = false;
    for (;;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == updateEvt && EventWindow(event) == o.window()) {
            o.update();
            continue;
        }
        SmallInt command = 0;
        utilities::ModalEventOptions options;
        options.helpViewer = &o.help;
        DialogItemIndex item = utilities::HandleModalDialogEvent(o.dialog, event, options, &command);
        if (item == utilities::kIconButtonHit) item = command;
        if (item == kOK) {
            if (Confirm(o)) {
                confirmed = true;
                break;
            }
        } else if (item == kCancel) {
            break;
        } else if (item == kHelpItem) {
            hmhelp::ShowDialogHelp(o.help, o.window(), record ? 29 : 30);
        } else if (item == kRemoveFromQueueBox && record) {
            utilities::ToggleCheckBox(o.dialog, kRemoveFromQueueBox);
        } else if (item == kAllDirectDepositBox) {
            utilities::ToggleCheckBox(o.dialog, kAllDirectDepositBox);
            o.showCheckNumber(!utilities::CheckBoxOn(o.dialog, kAllDirectDepositBox));
        } else if (item == kDirectDepositPopup) {
            o.directDepositTouched = true;
        }
    }
    Close(o);
    if (!explicitCall && confirmed) HandlePendingUpdates();
    return confirmed;
}

// ---------------------------------------------------------------------------
// Printing and recording queued checks.

#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "ledgers/ACHSupport.h"
#include "platform/Files.h"
#include "storage/CarbonSupport.h"

namespace {

constexpr const char* kNothingToPrintText = "Sorry, but there's nothing in the queue to print!";
constexpr const char* kDeleteErrorTail = " deleting the file.  Please throw it away from the Finder.";
constexpr const char* kEmployeeRecordName = "NewRecord";
constexpr int kCompanyDataSlot = 1;
constexpr int kEmployeeFolderTableEntry = 7;
constexpr SmallInt kPrintedChecksDialog = 677;
constexpr SmallInt kReprintDialog = 678;

// The same-date answers of a Print All pass, by entry id: each check's
// question is asked before the print pass draws it, and the record pass
// afterwards posts it as answered. A check the person cancelled is neither
// printed, reprinted nor recorded, and stays in the queue.
// Two checks of one employee in one pass are of one date (the pass dates
// them all): the later one is asked about the earlier one as about a check
// of the pay history, so that both post only when the person adds it beside
// it. A queued check it replaces (replacedBy: its id) is left out of the
// record pass and leaves the queue when the later one is posted.
struct SameDateAnswer {
    bool leftOut = false;
    std::vector<setprintunit::PostedCheck> replaced;
    Str255 employee;
    LongInt printedNumber = 0;  // the number it was printed with (0: none)
    SmallInt replacedBy = 0;
    LongWord queuedPeriodEnd = 0;  // the period end it was queued with, before the pass dated it
    // Its files were looked at before it was printed (setprintunit::CheckMayGoOut)
    // and found whole: its record posts what was printed, and the posting
    // reads each file it writes again.
    bool filesLookedAt = false;
};
struct PassAnswers {
    bool open = false;
    std::map<SmallInt, SameDateAnswer> byEntry;
    // The entries asked about, by their employee's name as names are
    // compared (case and diacritics aside): a check is asked about the
    // earlier checks of its own employee, not compared with every check of
    // the pass.
    std::map<std::string, std::set<SmallInt>> byEmployee;
};

// An employee's name as the pass compares names: equal for two names that
// EqualString(a, b, false, false) finds equal, and only for those.
std::string NameKey(const Str255& name) {
    std::string key(name.bytes());
    for (char& c : key) c = char(MacRomanUpper(MacRomanStripDiacritic(uint8_t(c))));
    return key;
}
PassAnswers gPassAnswers;

// While one lives, the checks printed by the queue's print pass are asked
// about before they are drawn, and the answers kept for the record pass.
class KeepingPassAnswers {
public:
    KeepingPassAnswers() { gPassAnswers = PassAnswers{true, {}}; }
    ~KeepingPassAnswers() { gPassAnswers = PassAnswers{}; }
    KeepingPassAnswers(const KeepingPassAnswers&) = delete;
    KeepingPassAnswers& operator=(const KeepingPassAnswers&) = delete;
};

// Whether the person left entry id out of the pass by the same-date question.
bool LeftOutOfPass(SmallInt id) {
    const auto it = gPassAnswers.byEntry.find(id);
    return gPassAnswers.open && it != gPassAnswers.byEntry.end() && it->second.leftOut;
}

// The queued checks of this pass asked about before entry id that pay
// employee too: for each, Replace (it is left out, replaced by id), Add or
// Cancel (false: id is left out and stays in the queue). One queued for
// another pay period than id's (periodEnd, as queued) is named so: the pass
// dates both alike.
bool AskAboutEarlierQueuedChecks(SmallInt id, const Str255& employee, LongWord periodEnd) {
    constexpr SmallInt kSameDateAlert = 1243;
    const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    // (An entry with no name of its own is compared with every one, as names are.)
    std::vector<SmallInt> ids;
    if (employee.size() > 0) {
        if (const auto same = gPassAnswers.byEmployee.find(NameKey(employee)); same != gPassAnswers.byEmployee.end())
            ids.assign(same->second.begin(), same->second.end());
    } else {
        for (const auto& [other, answer] : gPassAnswers.byEntry) ids.push_back(other);
    }
    platform::CountListSteps(long(ids.size()));
    for (const SmallInt other : ids) {
        SameDateAnswer& answer = gPassAnswers.byEntry[other];
        if (other == id || answer.leftOut || !EqualString(answer.employee, employee, false, false)) continue;
        Str255 dateText = DateText(date);
        if (answer.queuedPeriodEnd != 0 && periodEnd != 0 && answer.queuedPeriodEnd != periodEnd)
            dateText = Str255::fromBytes(std::string(dateText.bytes()) + " for the pay period ending " +
                                         std::string(DateText(answer.queuedPeriodEnd).bytes()) +
                                         " (this check is for the period ending " +
                                         std::string(DateText(periodEnd).bytes()) + ")");
        ParamText(dateText, Str255(kPayrollQueueName), Str255(), Str255());
        const DialogItemIndex choice = CautionAlert(kSameDateAlert, nullptr);
        if (choice == 3) return false;
        if (choice == 1) {
            answer.leftOut = true;
            answer.replacedBy = id;
        }
    }
    return true;
}

// The highest number a check of the whole-queue pass under way was printed with.
LongInt gHighestPrintedInPass = 0;

// The print settings of a whole-queue pass (one print job for all checks).
PMPrintSettings gQueuePrintSettings = nullptr;
void ReleaseQueuePrintSettings() {
    if (gQueuePrintSettings) PMRelease(gQueuePrintSettings);
    gQueuePrintSettings = nullptr;
}

// The loaded check's totals and employee, as the pay run keeps them, saved
// while a queue entry takes their place.
struct SavedCheck {
    LongInt totals[4];
    int64_t newTypes[31];
    bool justEnter;
    PStr<32> fileName;
    LongInt mainVRef;
    LongInt defaultsFolder;
    PStr<33> defaultsName;
    Handle ach;
    Handle master;
    Handle vacation;
    YTDRecInMemHndl lines;
    YTDRecInMemHndl ignored;
};

int64_t* const kNewTypesTotals[] = {
    &NEWTYPES_YTDGROSS,      &NEWTYPES_YTDADJGROSS,   &NEWTYPES_YTDNET,         &NEWTYPES_FYTDGROSS,
    &NEWTYPES_FYTDADJGROSS,  &NEWTYPES_FYTDNET,       &NEWTYPES_GENYTD,         &NEWTYPES_GENHOURSYTD,
    &NEWTYPES_GENOTYTD,      &NEWTYPES_GENOTHOURSYTD, &NEWTYPES_GENDOTYTD,      &NEWTYPES_GENDOTHOURSYTD,
    &NEWTYPES_GENCOMMYTD,    &NEWTYPES_GENBONYTD,     &NEWTYPES_EICPAYMENTYTD,  &NEWTYPES_GENFYTD,
    &NEWTYPES_GENHOURSFYTD,  &NEWTYPES_GENOTFYTD,     &NEWTYPES_GENOTHOURSFYTD, &NEWTYPES_GENDOTFYTD,
    &NEWTYPES_GENDOTHOURSFYTD, &NEWTYPES_GENCOMMFYTD, &NEWTYPES_GENBONFYTD,     &NEWTYPES_EICPAYMENTFYTD,
};

SavedCheck SaveCheck() {
    SavedCheck s{};
    s.totals[0] = SETPRINTUNIT_GROSSPAY;
    s.totals[1] = SETPRINTUNIT_NETPAY;
    s.totals[2] = SETPRINTUNIT_ADJGROSS;
    s.totals[3] = SETPRINTUNIT_PREADJGROSS;
    for (std::size_t i = 0; i < std::size(kNewTypesTotals); ++i) s.newTypes[i] = *kNewTypesTotals[i];
    s.justEnter = SETPRINTUNIT_JUSTENTER;
    s.fileName = GLOBALVARIABLES_G_CURRENTFILENAME;
    s.mainVRef = GLOBALVARIABLES_MAINVREFNUM;
    s.defaultsFolder = Defaults() ? Defaults()->fileDirIDs[kEmployeeFolderTableEntry] : 0;
    s.defaultsName = Defaults() ? Defaults()->fileNames[kEmployeeFolderTableEntry] : PStr<33>();
    s.ach = GLOBALVARIABLES_G_EMPLOYEEACHDATA;
    s.master = GLOBALVARIABLES_MAINBLOCK;
    s.vacation = GLOBALVARIABLES_CURRENTVACATION;
    s.lines = GLOBALVARIABLES_FIRSTYTD;
    s.ignored = GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    GLOBALVARIABLES_CURRENTVACATION = nullptr;
    GLOBALVARIABLES_FIRSTYTD = nullptr;
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = nullptr;
    return s;
}

// Frees what the entry loaded and puts the saved check back.
void RestoreCheck(const SavedCheck& s) {
    // The entry's lines own the job allocations read from the queue.
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        JobAssignHndl chain = AsJobAssign((**h).overrideData);
        JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
        (**h).overrideData = nullptr;
    }
    DISKUTILS_DISPOSYTDS();
    for (Handle* h : {&GLOBALVARIABLES_G_EMPLOYEEACHDATA, &GLOBALVARIABLES_MAINBLOCK, &GLOBALVARIABLES_CURRENTVACATION})
        if (*h) {
            DisposeHandle(*h);
            *h = nullptr;
        }
    SETPRINTUNIT_GROSSPAY = s.totals[0];
    SETPRINTUNIT_NETPAY = s.totals[1];
    SETPRINTUNIT_ADJGROSS = s.totals[2];
    SETPRINTUNIT_PREADJGROSS = s.totals[3];
    for (std::size_t i = 0; i < std::size(kNewTypesTotals); ++i) *kNewTypesTotals[i] = s.newTypes[i];
    SETPRINTUNIT_JUSTENTER = s.justEnter;
    GLOBALVARIABLES_G_CURRENTFILENAME = s.fileName;
    GLOBALVARIABLES_MAINVREFNUM = s.mainVRef;
    if (DefaultBlock* d = Defaults()) {
        d->fileDirIDs[kEmployeeFolderTableEntry] = s.defaultsFolder;
        d->fileNames[kEmployeeFolderTableEntry] = s.defaultsName;
    }
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = s.ach;
    GLOBALVARIABLES_MAINBLOCK = s.master;
    GLOBALVARIABLES_CURRENTVACATION = s.vacation;
    GLOBALVARIABLES_FIRSTYTD = s.lines;
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = s.ignored;
}

bool TracksHours() {
    const DefaultBlock* d = Defaults();
    return d && CARBONSUPPORT_BTST(d->prefFlags, pfHoursAccumulator);
}

LongInt CompanyDataFolder() { return GLOBALVARIABLES_ALTVREFS[kCompanyDataSlot]; }

// The employee's master record from the data fork of its file.
Handle ReadMasterRecord(const Str255& name, LongInt folder) {
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(name, folder, &spec) != noErr) return nullptr;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return nullptr;
    NewRecord rec{};
    LongInt count = LongInt(sizeof rec);
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255(kEmployeeRecordName));
    FSClose(ref);
    if (err != noErr || count != LongInt(sizeof rec)) return nullptr;
    // A blank master record (a zeroed file) is no employee to pay.
    if (rec.name.empty()) {
        LogFailure("Damaged employee file: " + std::string(name.bytes()), ioErr);
        return nullptr;
    }
    Handle h = NewHandleClear(Size(sizeof rec));
    if (h) std::memcpy(*h, &rec, sizeof rec);
    return h;
}

// The employee's 'ACHd' 128; nil when missing.
Handle ReadDirectDepositRecord(const Str255& name, LongInt folder) {
    diskutils::EmployeeResFork fork(name, folder, fsRdPerm);
    if (!fork.ok()) return nullptr;
    fork.use();
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kACHResType, 128, Str255("ACHEmployeeHndl"));
    if (!h) return nullptr;
    Handle copy = NewHandleClear(Size(sizeof(ACHEmployeeRec)));
    if (copy)
        std::memcpy(*copy, *h, std::min<std::size_t>(sizeof(ACHEmployeeRec), std::size_t(GetHandleSize(h))));
    ReleaseResource(h);
    return copy;
}

void Append(YTDRecInMemHndl& head, YTDRecInMemHndl line) {
    YTDRecInMemHndl* at = &head;
    while (*at) at = &(***at).next;
    *at = line;
}

// The title of a summary line (kind 8) by its code.
Str255 SummaryTitle(SmallInt code, bool longDoubleOvertime) {
    switch (code) {
    case ytdCodeRegular: return Str255("Regular Pay");
    case ytdCodeOvertime: return Str255("Regular Overtime");
    case ytdCodeDoubleOvertime: return Str255(longDoubleOvertime ? "Regular Double Overtime" : "Regular D. Overtime");
    case ytdCodeCommission: return Str255("Regular Commission");
    case ytdCodeBonus: return Str255("Regular Bonus");
    case ytdCodeEICPayment: return Str255("EIC Payment");
    default: return Str255();
    }
}

}  // namespace

namespace printqueue {

// The title of a check line's item: summary lines by code, others from
// their item file.
Str255 LineTitle(SmallInt kind, SmallInt code, bool longDoubleOvertime) {
    if (kind == ytdGeneral) return SummaryTitle(code, longDoubleOvertime);
    const SmallInt itemKind = kind == ytdDeduction ? 2 : kind == ytdEmployer ? 3 : 1;
    IncWithRec item{};
    if (diskutils::ReadItemDefinition(itemKind, code, item) != noErr) return Str255();
    return Str255(item.title);
}

// A check line made from its queue row (the pairing of the queue file).
YTDRecInMemHndl LineOfRow(const QueueRec& q) {
    auto h = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
    if (!h) return nullptr;
    YTDRecinMem& l = **h;
    l.rec.item = q.item;
    l.rec.kind = q.kind;
    l.rec.amount = q.amount;
    l.rec.hours = q.hours;
    l.rec.rate = q.rate;
    l.rec.empFlags = q.empFlags;
    l.rec.job = q.job;
    l.rec.hours2 = q.hours2;
    l.rec.amount2 = q.amount2;
    l.rec.hours3 = q.hours3;
    l.rec.amount3 = q.amount3;
    l.rec.typeWord = q.typeWord;
    l.rec.exemption = q.exemption;
    l.ytdAmount = q.ytdAmount;
    l.fytdAmount = q.fytdAmount;
    l.ytdHours = q.ytdHours;
    l.fytdHours = q.fytdHours;
    l.itemTypeWord = q.typeWord;
    l.itemExemptionWord = q.exemption;
    l.itemMethodWord = q.empFlags;
    return h;
}

namespace {
// The employee's totals of the year in memory, in the order of YearFigures::totals.
std::array<int64_t*, 24> YearTotalGlobals() {
    return {
        &NEWTYPES_YTDGROSS,       &NEWTYPES_FYTDGROSS,       &NEWTYPES_YTDNET,          &NEWTYPES_FYTDNET,
        &NEWTYPES_YTDADJGROSS,    &NEWTYPES_FYTDADJGROSS,    &NEWTYPES_GENYTD,          &NEWTYPES_GENOTYTD,
        &NEWTYPES_GENDOTYTD,      &NEWTYPES_GENBONYTD,       &NEWTYPES_GENCOMMYTD,      &NEWTYPES_GENHOURSYTD,
        &NEWTYPES_GENOTHOURSYTD,  &NEWTYPES_GENDOTHOURSYTD,  &NEWTYPES_GENFYTD,         &NEWTYPES_GENOTFYTD,
        &NEWTYPES_GENDOTFYTD,     &NEWTYPES_GENBONFYTD,      &NEWTYPES_GENCOMMFYTD,     &NEWTYPES_GENHOURSFYTD,
        &NEWTYPES_GENOTHOURSFYTD, &NEWTYPES_GENDOTHOURSFYTD, &NEWTYPES_EICPAYMENTYTD,   &NEWTYPES_EICPAYMENTFYTD,
    };
}
}  // namespace

YearFigures YearFiguresOfPayHistory(const Str255& employee, LongInt folder) {
    // The totals as loading the employee adds them up, in the globals they
    // go to (put back afterwards).
    const std::array<int64_t*, 24> globals = YearTotalGlobals();
    static_assert(std::extent_v<decltype(YearFigures::totals)> == 24);
    YearFigures year;
    std::array<int64_t, 24> kept{};
    for (std::size_t i = 0; i < globals.size(); ++i) {
        kept[i] = *globals[i];
        *globals[i] = 0;
    }
    for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(employee, folder)) {
        const bool inYTD = UTILITIES_DATEINYTD(check.index.postingDate);
        const bool inFYTD = UTILITIES_DATEINFYTD(check.index.postingDate);
        for (const YTDRecord& row : check.rows) {
            diskutils::AddPayHistoryGrossAndNet(row, inYTD, inFYTD);
            if (row.kind == ytdGeneral) diskutils::AddPayHistoryGeneralTotals(row, inYTD, inFYTD);
            // A check line's totals: its item's (its code's) rows.
            YearFigures::Line& line = year.lines[{row.kind, row.item}];
            const int64_t amount = int64_t(row.amount) + row.amount2 + row.amount3;
            const int64_t hours = int64_t(row.hours) + row.hours2 + row.hours3;
            if (inYTD) {
                line.ytdAmount += amount;
                line.ytdHours += hours;
            }
            if (inFYTD) {
                line.fytdAmount += amount;
                line.fytdHours += hours;
            }
        }
    }
    for (std::size_t i = 0; i < globals.size(); ++i) {
        year.totals[i] = *globals[i];
        *globals[i] = kept[i];
    }
    return year;
}

void WholeLineFigures(YTDRecinMem& line, const YearFigures& year) {
    const auto it = year.lines.find({line.rec.kind, line.rec.item});
    const YearFigures::Line books = it != year.lines.end() ? it->second : YearFigures::Line{};
    line.ytdAmount = queueutils::WholeYearFigure(LongInt(line.ytdAmount), books.ytdAmount);
    line.fytdAmount = queueutils::WholeYearFigure(LongInt(line.fytdAmount), books.fytdAmount);
    line.ytdHours = queueutils::WholeYearFigure(LongInt(line.ytdHours), books.ytdHours);
    line.fytdHours = queueutils::WholeYearFigure(LongInt(line.fytdHours), books.fytdHours);
}

bool RowIsLeftOut(const QueueRec& q) {
    const bool regular = q.kind == ytdGeneral && q.item == ytdCodeRegular;
    return q.amount == 0 && q.hours == 0 && q.rate == 0 && !regular;
}

}  // namespace printqueue

bool PRINTQUEUEUNIT_ITSREGULARPAY(YTDRecInMemHndl line) {
    return line && (**line).rec.kind == ytdGeneral && (**line).rec.item == ytdCodeRegular;
}

bool PRINTQUEUEUNIT_ADVANCECHECKNUMBER() {
    if (GLOBALVARIABLES_G_OVERRIDEDDSETTING) return true;
    if (GLOBALVARIABLES_DIRECTDEPOSIT) return false;
    const bool paidByDeposit = GLOBALVARIABLES_MAINBLOCK &&
                               CARBONSUPPORT_BTST((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags,
                                                  efDirectDeposit) &&
                               ACHSUPPORT_ACHEMPLOYEEDDOK();
    return !paidByDeposit;
}

namespace {
bool PrintReadEntry(SmallInt id, queueutils::QueuedCheck check, bool plainA, bool plainB, bool keepNumber,
                    bool singlePrint, bool drawOnly);

// Names damaged checks of the queue (each "name" (what is wrong)) to the
// person: those that fit, the others counted.
void TellDamaged(const std::vector<std::string>& named) {
    utilities::StopMessage(Str255::fromBytes(utilities::NamesWithin(
        "These checks in the payroll queue are damaged and are left in it, neither printed nor recorded: ", named,
        ".")));
}
}  // namespace

bool PRINTQUEUEUNIT_PRINTAQUEUEENTRY(SmallInt id, bool plainA, bool plainB, bool keepNumber, bool singlePrint,
                                     bool drawOnly) {
    queueutils::QueuedCheck check;
    // A check whose lines or totals are not whole is neither printed nor
    // posted, and the person is told which and why.
    std::string damage;
    if (queueutils::ReadQueueEntry(CompanyDataFolder(), id, check, &damage) != noErr) {
        if (!damage.empty()) TellDamaged({"\"" + Str255(check.entry.employee).utf8() + "\" (" + damage + ")"});
        check.entry.end = check.entry.start;
    }
    return PrintReadEntry(id, std::move(check), plainA, plainB, keepNumber, singlePrint, drawOnly);
}

namespace {
// Entry id as just read from the queue (without lines when it was damaged).
bool PrintReadEntry(SmallInt id, queueutils::QueuedCheck check, bool plainA, bool plainB, bool keepNumber,
                    bool singlePrint, bool drawOnly) {
    // A check whose settings changed since it was queued is calculated again
    // before it is printed or recorded, never posted with its old amounts.
    if (check.entry.recalculate && QueueRowCount(check.entry) > 0 && !keepNumber && !drawOnly) {
        if (!printqueue::RecalculateQueuedCheckOrSay(id, Str255(check.entry.employee))) return false;
        if (queueutils::ReadQueueEntry(CompanyDataFolder(), id, check, nullptr) != noErr) return false;
    }
    return printqueue::PrintQueuedCheck(id, std::move(check), plainA, plainB, keepNumber, singlePrint, drawOnly);
}
}  // namespace

bool printqueue::RecalculateQueuedCheckOrSay(SmallInt id, const Str255& employee) {
    if (RecalculateQueuedCheck(id)) return true;
    utilities::StopMessage(Str255::fromBytes("The check of \"" + employee.utf8() +
                                             "\" in the payroll queue could not be calculated again after its "
                                             "items changed; it is left in the queue, neither printed nor "
                                             "recorded."));
    return false;
}

namespace {
// The posting date a queued check had when it was queued, and the answer to
// "Are you rewriting an earlier check?" it was queued with.
LongWord QueuedPostingDate(const QueueIndexRec& entry) {
    return (entry.flags & (LongInt(1) << qfPostByPeriodEnd)) ? entry.periodEnd : entry.checkDate;
}
calcutils::SameDayAnswer QueuedAnswerOf(const QueueIndexRec& entry) {
    if (entry.flags & (LongInt(1) << qfRewritesItsDate)) return calcutils::SameDayAnswer::Rewrite;
    if (entry.flags & (LongInt(1) << qfBesideItsDate)) return calcutils::SameDayAnswer::Beside;
    return calcutils::SameDayAnswer::NotAsked;
}
}  // namespace

bool printqueue::PrintQueuedCheck(SmallInt id, queueutils::QueuedCheck check, bool plainA, bool plainB,
                                  bool keepNumber, bool singlePrint, bool drawOnly) {
    const LongInt folder = CompanyDataFolder();
    const bool tracking = TracksHours();
    QUEUEUTILS_REASSNUM = QUEUEUTILS_REASSDATE = true;
    const SavedCheck saved = SaveCheck();
    QUEUEUTILS_QNEWNUM = GLOBALVARIABLES_CHECKNUMBER - 1;

    bool done = false;
    if (QueueRowCount(check.entry) > 0) {
        QueueIndexRec& entry = check.entry;
        // The accrued hours of the check.
        if (tracking) {
            VCHoursRec hours{};
            if (check.hours) {
                hours = *check.hours;
            } else {
                hours.postingDate = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
            }
            hours.postingDate = QUEUEUTILS_QNEWDATE;
            GLOBALVARIABLES_CURRENTVACATION = NewHandleClear(Size(sizeof hours));
            if (GLOBALVARIABLES_CURRENTVACATION) std::memcpy(*GLOBALVARIABLES_CURRENTVACATION, &hours, sizeof hours);
        }
        // The employee and the check's totals.
        GLOBALVARIABLES_G_CURRENTFILENAME = entry.employee;
        GLOBALVARIABLES_MAINVREFNUM = folder;
        // The entry's employee is the current employee file while its check
        // is drawn and posted: his loan is the one it repays, his file the
        // one the check form's fields read.
        if (DefaultBlock* d = Defaults()) {
            d->fileDirIDs[kEmployeeFolderTableEntry] = folder;
            d->fileNames[kEmployeeFolderTableEntry] = PStr<33>(Str255(entry.employee));
        }
        // The employee's figures of the year before the check: the entry
        // keeps their low 32 bits, his pay history gives them whole.
        const printqueue::YearFigures year = printqueue::YearFiguresOfPayHistory(Str255(entry.employee), folder);
        const LongInt stored[] = {
            entry.ytdGross,         entry.fytdGross,        entry.ytdNet,           entry.fytdNet,
            entry.ytdAdjGross,      entry.fytdAdjGross,     entry.ytdRegular,       entry.ytdOvertime,
            entry.ytdDoubleOT,      entry.ytdBonus,         entry.ytdCommission,    entry.ytdRegularHours,
            entry.ytdOvertimeHours, entry.ytdDoubleOTHours, entry.fytdRegular,      entry.fytdOvertime,
            entry.fytdDoubleOT,     entry.fytdBonus,        entry.fytdCommission,   entry.fytdRegularHours,
            entry.fytdOvertimeHours, entry.fytdDoubleOTHours, entry.ytdEIC,         entry.fytdEIC,
        };
        const std::array<int64_t*, 24> globals = printqueue::YearTotalGlobals();
        static_assert(std::size(stored) == std::tuple_size_v<std::array<int64_t*, 24>>);
        for (std::size_t i = 0; i < globals.size(); ++i)
            *globals[i] = queueutils::WholeYearFigure(stored[i], year.totals[i]);
        SETPRINTUNIT_GROSSPAY = entry.gross;
        SETPRINTUNIT_NETPAY = entry.net;
        SETPRINTUNIT_ADJGROSS = entry.adjGross;
        if (keepNumber && entry.checkNumber > 0) GLOBALVARIABLES_CHECKNUMBER = entry.checkNumber;
        UTILITIES_GETPAYSTRING(double(entry.net) / 100.0, SETPRINTUNIT_CHECKTEXTSTR);
        const Str255 name(entry.employee);
        GLOBALVARIABLES_G_EMPLOYEEACHDATA = ReadDirectDepositRecord(name, folder);
        GLOBALVARIABLES_MAINBLOCK = ReadMasterRecord(name, folder);

        if (GLOBALVARIABLES_MAINBLOCK) {
            // The answer about the checks of its date the check was queued
            // with decides its posting (entry's dates as queued).
            const setprintunit::QueuedSameDayAnswer queuedAnswer(name, QueuedPostingDate(entry), QueuedAnswerOf(entry));
            // The lines, in file order.
            for (const QueueRec& q : check.rows) {
                YTDRecInMemHndl line = printqueue::LineOfRow(q);
                if (!line) break;
                printqueue::WholeLineFigures(**line, year);
                (**line).title = PStr<32>(printqueue::LineTitle(q.kind, q.item, false));
                // The job allocation of an income line, kept in the queue
                // (the line owns it until the entry is done).
                if (q.kind != ytdDeduction && q.kind != ytdEmployer && q.kind != ytdGeneral && (**line).rec.job != 0) {
                    JobAssignHndl chain = nullptr;
                    JOBCOSTING_V14LOADJOBHANDLES((**line).rec.job, (**line).rec.amount, chain, Str255("Payroll Queue"),
                                                 true);
                    (**line).overrideData = AsLineHandle(chain);
                }
                Append(printqueue::RowIsLeftOut(q) ? GLOBALVARIABLES_G_IGNOREDFIRSTYTD : GLOBALVARIABLES_FIRSTYTD, line);
            }
            SETPRINTUNIT_G_V17DDTHISGUY = entry.process == qpDirectDeposit;
            // A check with a negative net pay stays in the queue as it is,
            // unless the company allows one (a preview only draws it).
            // The plain record call and a single print take new numbers and
            // post; every other mode draws with the number the entry has.
            const bool plainRecord = plainA && plainB && !keepNumber && !singlePrint;
            const bool stuffKeep = !(plainRecord || singlePrint);
            // A Print All pass asks about the checks of the same date before
            // a check is drawn (and numbered), and its record pass posts the
            // check as the person answered then.
            const bool printedForRecord =
                gPassAnswers.open && !drawOnly && !SETPRINTUNIT_JUSTENTER && !keepNumber && stuffKeep;
            const bool recordOfPrinted = gPassAnswers.open && !drawOnly && SETPRINTUNIT_JUSTENTER && keepNumber;
            if (printedForRecord && !gPassAnswers.byEntry.count(id)) {
                SameDateAnswer answer;
                answer.employee = Str255(entry.employee);
                answer.queuedPeriodEnd = entry.periodEnd;
                // Against the checks of the pass before it, then the pay history.
                answer.leftOut = !AskAboutEarlierQueuedChecks(id, answer.employee, entry.periodEnd) ||
                                 !setprintunit::AskAboutSameDateChecks();
                answer.replaced = setprintunit::TakeSameDateAnswer();
                gPassAnswers.byEmployee[NameKey(answer.employee)].insert(id);
                gPassAnswers.byEntry[id] = std::move(answer);
            }
            const bool leftOut = (printedForRecord || recordOfPrinted) && LeftOutOfPass(id);
            const auto lookedAtWhenPrinted = [&] {
                const auto it = gPassAnswers.byEntry.find(id);
                return recordOfPrinted && it != gPassAnswers.byEntry.end() && it->second.filesLookedAt;
            };
            const auto mayGoOut = [&] {
                if (drawOnly || lookedAtWhenPrinted()) return true;
                if (!setprintunit::CheckMayGoOut(SETPRINTUNIT_NETPAY, Str255(entry.employee))) return false;
                if (printedForRecord) gPassAnswers.byEntry[id].filesLookedAt = true;
                return true;
            };
            if (!leftOut && mayGoOut()) {
                if (!keepNumber) {
                    entry.checkNumber =
                        PRINTQUEUEUNIT_ADVANCECHECKNUMBER() ? QUEUEUTILS_QNEWNUM + 1 : kDirectDepositCheckNumber;
                    entry.checkDate = GLOBALVARIABLES_TODAYSDATE;
                    entry.periodEnd = GLOBALVARIABLES_TODAYSDATE2;
                    // A check given its number to be printed is marked so until it is
                    // posted: a stop before that names it with its number at the next start.
                    if (plainRecord)
                        entry.flags &= ~(LongInt(1) << qfPrinted);
                    else
                        entry.flags |= LongInt(1) << qfPrinted;
                    if (!drawOnly) {
                        if (const OSErr err = queueutils::WriteQueueEntry(folder, id, entry); err != noErr)
                            LogFailure("A queued check's number and dates were not written", err);
                    }
                }
                // Adjusted gross and a negative net.
                LongInt adjusted = SETPRINTUNIT_GROSSPAY;
                for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
                    if ((**h).rec.kind == ytdDeduction && BITCHECKER_DEDISEXEMPT((**h).rec.exemption))
                        adjusted -= (**h).rec.amount;
                SETPRINTUNIT_ADJGROSS = adjusted;
                SETPRINTUNIT_PREADJGROSS = 0;
                const DefaultBlock* d = Defaults();
                if (!(d && CARBONSUPPORT_BTST(d->prefFlags, pfAllowNegativeNet)) && SETPRINTUNIT_NETPAY < 0) {
                    SETPRINTUNIT_PREADJGROSS = SETPRINTUNIT_NETPAY;
                    SETPRINTUNIT_NETPAY = 0;
                }
                if (!drawOnly) GLOBALVARIABLES_IMREPRINTINGACHECK = false;
                if (recordOfPrinted)
                    if (const auto it = gPassAnswers.byEntry.find(id); it != gPassAnswers.byEntry.end())
                        setprintunit::GiveSameDateAnswer(it->second.replaced);
                done = SETPRINTUNIT_STUFFTEMPREC(stuffKeep, drawOnly, gQueuePrintSettings);
                setprintunit::ForgetSameDateAnswer();
                // A check whose form was refused (or that had none) was not
                // printed: it is not named as a paper check to void.
                if (!done && !drawOnly && !keepNumber && setprintunit::CheckFormRefused() &&
                    (entry.flags & (LongInt(1) << qfPrinted)) != 0) {
                    entry.flags &= ~(LongInt(1) << qfPrinted);
                    if (const OSErr err = queueutils::WriteQueueEntry(folder, id, entry); err != noErr)
                        LogFailure("A queued check's number and dates were not written", err);
                }
                if (printedForRecord && done && PRINTQUEUEUNIT_ADVANCECHECKNUMBER())
                    gPassAnswers.byEntry[id].printedNumber = entry.checkNumber;
                // A check only drawn (the preview) takes no number, nor one
                // the person cancelled before it was drawn, nor one whose
                // check form was refused.
                if (!keepNumber && !drawOnly && !setprintunit::CheckLeftOutBySameDateAnswer() &&
                    !setprintunit::CheckFormRefused() &&
                    PRINTQUEUEUNIT_ADVANCECHECKNUMBER()) {
                    QUEUEUTILS_QNEWNUM += 1;
                    if (done && SETPRINTUNIT_PRINTINGALLQUEUE)
                        gHighestPrintedInPass = std::max(gHighestPrintedInPass, LongInt(entry.checkNumber));
                    GLOBALVARIABLES_CHECKNUMBER = QUEUEUTILS_QNEWNUM + 1;
                }
            }
        }
    }
    if (!SETPRINTUNIT_PRINTINGALLQUEUE) ReleaseQueuePrintSettings();
    const LongInt nextNumber = GLOBALVARIABLES_CHECKNUMBER;
    RestoreCheck(saved);
    GLOBALVARIABLES_CHECKNUMBER = nextNumber;
    return done;
}

namespace {

constexpr int kQueueMenuSlot = 6;  // the Payroll menu, whose items 8 and 9 act on the queue

enum : DialogItemIndex {
    kPrintedRecord = 1,
    kPrintedReprint = 2,
    kPrintedNeither = 3,
    kPrintedRecordText = 5,
    kPrintedReprintText = 6,
    kPrintedNeitherText = 7,
};
enum : DialogItemIndex {
    kReprintDone = 1,
    kReprintList = 3,
    kReprintSelected = 4,
    kReprintAll = 5,
    kReprintNumber = 7,
    kReprintPrint = 8,
    kReprintFrame = 9,
};

SmallInt QueueCount() {
    OSErr err = noErr;
    const std::vector<queueutils::QueuedCheck> checks = queueutils::ReadQueue(CompanyDataFolder(), &err);
    SmallInt count = 0;
    for (const auto& c : checks) count = std::max(count, c.id);
    return count;
}

// Whether entry id has lines (a damaged one has none to print or post);
// name receives its employee's name, damage what is wrong with it.
// read, when given, receives the entry as read.
bool HasLines(SmallInt id, Str255* name = nullptr, std::string* damage = nullptr,
              queueutils::QueuedCheck* read = nullptr) {
    queueutils::QueuedCheck check;
    const bool lines = queueutils::ReadQueueEntry(CompanyDataFolder(), id, check, damage) == noErr &&
                       QueueRowCount(check.entry) > 0;
    if (name) *name = Str255(check.entry.employee);
    if (read) *read = std::move(check);
    return lines;
}

// The damaged checks of the queue, named to the person before a pass: they
// stay in the queue, and the others are printed or recorded.
void TellDamagedEntries(SmallInt count) {
    std::vector<std::string> named;
    {
        // Only read meanwhile: the queue's folder is checked once and its name looked up once.
        const platform::LookupsOfOneRun lookups;
        for (const queueutils::DamagedCheck& c : queueutils::DamagedChecks(CompanyDataFolder(), count))
            named.push_back("\"" + c.employee.utf8() + "\" (" + c.damage + ")");
    }
    if (!named.empty()) TellDamaged(named);
}

// ---- Progress of a whole-queue pass -----------------------------------------

constexpr SmallInt kRecordProgressDialog = 266;
constexpr SmallInt kPrintProgressDialog = 1080;
enum : DialogItemIndex {
    kRecordProgressCheck = 2,  // dialog 266: the employee of the entry at work
    kProgressCancel = 2,       // dialog 1080: dimmed; Command-period cancels
    kProgressStatus = 3,
    kProgressCheck = 4,
    kProgressHint = 5,
};
inline constexpr const char* kNowPrintingText = "Now printing...";
inline constexpr const char* kNowUpdatingText = "Now updating...";
inline constexpr const char* kCancelHintText = "Press COMMAND - . (period) to cancel.";

// Dialog 266 while a record-all pass runs.
DialogPtr gRecordProgress = nullptr;

// Dialog 1080 (GLOBALVARIABLES_CANCELDL).
DialogPtr PrintProgress() { return static_cast<DialogPtr>(GLOBALVARIABLES_CANCELDL); }

void DrawNow(DialogPtr dialog) {
    if (!dialog) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog));
    DrawDialog(dialog);
    SetPort(saved);
}

// Shows the print progress (dialog 1080, made on first use) with its status.
void ShowPrintProgress(const char* status, bool cancelHint) {
    if (!PrintProgress()) {
        GLOBALVARIABLES_CANCELDL = GetNewDialog(kPrintProgressDialog, nullptr, kFirstWindowOfClass);
        if (!PrintProgress()) return;
        utilities::EnableDialogItem(PrintProgress(), kProgressCancel, false);
    }
    DialogPtr d = PrintProgress();
    utilities::SetDialogItemString(d, kProgressStatus, Str255(status));
    utilities::SetDialogItemString(d, kProgressCheck, Str255());
    utilities::SetDialogItemString(d, kProgressHint, Str255(cancelHint ? kCancelHintText : ""));
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    DrawNow(d);
}

// After a pass: "Printing..." and no check, hidden for the next pass.
void HidePrintProgress() {
    DialogPtr d = PrintProgress();
    if (!d) return;
    utilities::SetDialogItemString(d, kProgressStatus, Str255("Printing..."));
    utilities::SetDialogItemString(d, kProgressCheck, Str255());
    HideWindow(GetDialogWindow(d));
}

void DisposeProgress() {
    if (PrintProgress()) DisposeDialog(PrintProgress());
    GLOBALVARIABLES_CANCELDL = nullptr;
    if (gRecordProgress) DisposeDialog(gRecordProgress);
    gRecordProgress = nullptr;
}

// The progress shown before an entry goes: its employee's name.
// (The dialogs were drawn whole when shown: setting the item draws it.)
void ShowEntryInProgress(const Str255& name) {
    NoteProgress();
    if (DialogPtr d = PrintProgress(); d && IsWindowVisible(GetDialogWindow(d)))
        utilities::SetDialogItemString(d, kProgressCheck, name);
    if (gRecordProgress) utilities::SetDialogItemString(gRecordProgress, kRecordProgressCheck, name);
}

// Command-period among the keys typed meanwhile (the other keys go).
bool CommandPeriodTyped() {
    EventRecord event{};
    bool typed = false;
    for (int guard = 0; guard < 256 && EventAvail(keyDownMask | autoKeyMask, &event); ++guard) {
        if (!GetNextEvent(keyDownMask | autoKeyMask, &event)) break;
        if ((event.modifiers & cmdKey) && char(event.message & charCodeMask) == '.') typed = true;
    }
    return typed;
}

void RedrawQueueAndMain() {
    PRINTQUEUEUNIT_UPDATEQUEUEWINDOW();
    HandlePendingUpdates();
}

// Deletes the queue file; the error is told. True when deleted.
bool DeleteQueueFile() {
    const OSErr err = queueutils::RemoveQueueFile(CompanyDataFolder());
    if (err != noErr) {
        Str255 number;
        NumToString(err, number);
        utilities::StopMessage(Str255("Error #") + number + Str255(kDeleteErrorTail));
        return false;
    }
    if (MenuRef menu = GLOBALVARIABLES_THEMENU[kQueueMenuSlot]) {
        DisableMenuItem(menu, 8);
        DisableMenuItem(menu, 9);
    }
    GLOBALVARIABLES_STUFFINQUEUE = false;
    return true;
}

// Why the last record pass's end failed, when it did: the lead of what the
// person is told of the checks not recorded.
std::string& PassEndTold() {
    static std::string told;
    return told;
}

// After recording every entry: the queue goes when each check with lines was
// posted; otherwise the posted ones are emptied and the others stay, so that
// no check is posted twice and none is lost.
// A damaged check (named before the pass) is left without another word.
void ClearRecordedEntries(const std::vector<SmallInt>& posted, bool allPosted, bool failed = true) {
    if (allPosted) {
        DeleteQueueFile();
        return;
    }
    for (SmallInt id : posted) PRINTQUEUEUNIT_DELETEAQUEUEENTRY(id);
    // A stop asked for (^C) left them: the program ends without asking.
    if (platform::StopRequested())
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("The checks not yet recorded were left in the queue: the program was asked to stop"));
    else if (failed)
        // Those printed already are named, with their numbers.
        utilities::StopMessage(Str255::fromBytes([] {
            // (The list that follows says they wait in the queue: the shorter
            // lead leaves room in the alert for the printed checks' names.)
            const std::string lead =
                PassEndTold().empty() ? std::string("Some checks could not be recorded.  ") : PassEndTold();
            PassEndTold().clear();
            const std::string printed = queueutils::PrintedChecksWaitingMessage(CompanyDataFolder(), lead);
            return printed.empty() ? lead + "They were left in the queue." : printed;
        }()));
}

// The files the postings of the queue's checks with lines change, each
// check's own (its employee's file, pay history and pension register; those
// of the checks left out of a pass after printing are left out).
std::vector<FSSpec> FilesOfQueuedChecks(bool afterPrinting) {
    const LongInt folder = CompanyDataFolder();
    std::vector<FSSpec> files;
    for (const queueutils::QueuedCheck& check : queueutils::ReadQueue(folder)) {
        if (QueueRowCount(check.entry) <= 0 || (afterPrinting && LeftOutOfPass(check.id))) continue;
        const Str255 employee(check.entry.employee);
        for (const Str255& name : {employee, DISKUTILS_RECSNAME(employee), pensionplans::RegisterName(employee)}) {
            FSSpec spec{};  // (looked up only when the pass's first posting is journaled)
            spec.vRefNum = kVolumeRefNum;
            spec.parID = folder;
            spec.name = name;
            files.push_back(spec);
        }
    }
    return files;
}

// Runs every entry in the record pass (after printing) or the plain record
// mode; posted receives the ids recorded. True when every entry with lines
// was recorded (a damaged entry is not); failed whether a check that could
// be read was not recorded. With removing, each check leaves the queue with
// its posting.
bool RecordEveryEntry(SmallInt count, bool afterPrinting, std::vector<SmallInt>& posted, bool& failed, bool removing) {
    bool all = true;
    failed = false;
    // The pass is one run of postings: their files reach the disk together
    // at its end, and a pass cut short by the end of the process is undone
    // whole at the next start (each check back in the queue).
    // A posting stays when the run committed after it; when the end of the
    // run fails, the later ones are undone and their checks stay queued.
    struct Posted {
        SmallInt id;
        int commitsWhenPosted;  // the run's commits right after it was posted
        LongInt nextNumber, queueNumber;
        std::string employee;
    };
    std::vector<Posted> made;
    PassEndTold().clear();
    // What each posting reads of the files the pass leaves as they were (the
    // payroll items, the registers' set-ups) is read once.
    const platform::KeptCopiesOfOnePass keptCopies;
    postingjournal::Run run;
    // What the checks change of their own files is recorded in the run's
    // journal together, at its first posting: the later ones then need no
    // record, nor flush, of their own.
    run.expectChanges(FilesOfQueuedChecks(afterPrinting));
    auto finishRun = [&] {
        const int commits = run.commits();
        const long fullBefore = platform::FullDiskFailures();
        if (run.finish()) return;
        all = false;
        failed = true;
        std::size_t kept = 0;
        while (kept < made.size() && made[kept].commitsWhenPosted < commits) ++kept;
        if (kept < made.size()) {
            GLOBALVARIABLES_CHECKNUMBER = made[kept].nextNumber;
            QUEUEUTILS_QNEWNUM = made[kept].queueNumber;
        }
        posted.resize(std::min(posted.size(), kept));
        // The person is told why, and what of the pass stands, when the
        // checks not recorded are named.
        std::string& told = PassEndTold();
        told = "Some checks could not be recorded: the end of the pass could not be written" +
               (utilities::DiskWasFull(noErr, fullBefore) ? ", " + std::string(utilities::kDiskFullWords) : "") + ".  ";
        if (kept == 0)
            told += run.leftToNextStart() ? "All of it will be undone at the next start.  "
                                          : "Nothing of it was posted; the files are as they were.  ";
        else if (kept < made.size())
            told += "The checks from \"" + made[kept].employee + "\" on " +
                    (run.leftToNextStart() ? "will be undone at the next start" : "were not posted") +
                    "; those before stay posted.  ";
    };
    for (SmallInt id = 1; id <= count; ++id) {
        // One check's folders and names are looked up once, from the reading
        // of its queue entry to its posting (a change forgets them).
        std::optional<platform::LookupsOfOneRun> lookups;
        lookups.emplace();
        Str255 name;
        std::string damage;
        queueutils::QueuedCheck check;
        if (!HasLines(id, &name, &damage, &check)) {
            if (!damage.empty()) all = false;
            continue;
        }
        // A stop asked for (^C) ends the pass between two postings.
        if (platform::StopRequested()) {
            all = false;
            break;
        }
        // A check the person left out when it was to be printed stays queued;
        // one a later check of the pass replaced goes with that one's posting.
        if (afterPrinting && LeftOutOfPass(id)) {
            if (gPassAnswers.byEntry[id].replacedBy == 0) all = false;
            continue;
        }
        ShowEntryInProgress(name);
        SETPRINTUNIT_JUSTENTER = true;
        std::optional<setprintunit::PostingTakesQueueEntry> leaves;
        if (removing) leaves.emplace(CompanyDataFolder(), id);
        const Posted before{id, run.commits(), GLOBALVARIABLES_CHECKNUMBER, QUEUEUTILS_QNEWNUM};
        const long fullBefore = platform::FullDiskFailures();
        // (The entry as read just now: nothing has written the queue since.)
        const bool ok = afterPrinting ? PrintReadEntry(id, std::move(check), true, false, true, false, false)
                                      : PrintReadEntry(id, std::move(check), true, true, false, false, false);
        lookups.reset();
        if (ok) {
            made.push_back({before.id, run.commits(), before.nextNumber, before.queueNumber, name.utf8()});
            posted.push_back(id);
        } else {
            all = false;
            failed = true;
            // A posting that could not be put back left the run's journal
            // for the next start: the run takes no further check. On a full
            // disk the pass stops there too (its earlier checks are kept):
            // the later ones would not fit either.
            if (run.broken() || platform::FullDiskFailures() != fullBefore) break;
        }
    }
    finishRun();
    return all;
}

// After the record pass: each queued check that a later check of the pass
// replaced leaves the queue once that one is posted (the whole queue went
// when allGone), and one that was printed is named: it was never posted, and
// its number is not given again.
void TakeOutReplacedChecks(const std::vector<SmallInt>& posted, bool allGone) {
    std::string named;
    for (const auto& [id, answer] : gPassAnswers.byEntry) {
        if (answer.replacedBy == 0 || std::find(posted.begin(), posted.end(), answer.replacedBy) == posted.end())
            continue;
        if (!allGone) {
            if (const OSErr err = PRINTQUEUEUNIT_DELETEAQUEUEENTRY(id); err != noErr)
                LogFailure("A queued check replaced by a later one could not be taken out of the queue", err);
        }
        if (answer.printedNumber <= 0) continue;
        const std::string check = "check " + std::to_string(answer.printedNumber) + " of " + answer.employee.utf8();
        V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("Printed and never posted: " + check +
                                                 " (a later check of the same date replaced it)"));
        PAYROLLVARIABLES_CONSOLEWRITE(Str255::fromBytes("Printed and never posted: " + check));
        named += (named.empty() ? "" : "; ") + check;
    }
    if (!named.empty())
        utilities::StopMessage(Str255::fromBytes(
            "Printed and never posted (a later check of the same date in the payroll queue replaced it): " + named +
            ".  Void it; its number is not given again."));
}

// Ends the print document of a whole-queue pass.
void EndQueueDocument() {
    // The numbers the pass printed with stay given out, posted or not.
    checknumbers::NumberPrinted(gHighestPrintedInPass);
    gHighestPrintedInPass = 0;
    if (SETPRINTUNIT_MAXPAGES > 0 && SETPRINTUNIT_ONPAGE != 1) CARBONSUPPORT_PRINTINGCLOSEPAGE();
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(gQueuePrintSettings);
    HidePrintProgress();
    SETPRINTUNIT_PRINTINGALLQUEUE = false;
    ReleaseQueuePrintSettings();
}

bool PrintCancelled() { return SETPRINTUNIT_ABORTED || GLOBALVARIABLES_CANCELPRINT; }

// Opens the print document of a whole-queue pass; false when the print
// dialog was cancelled.
bool BeginQueueDocument() {
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(gQueuePrintSettings)) return false;
    SETPRINTUNIT_ONPAGE = 1;
    const DefaultBlock* d = Defaults();
    // Checks per page as the preferences store it (a whole number from 1 to
    // 5); anything else is one a page.
    LongInt perSheet = 0;
    if (!d || !utilities::ReadWholeNumber(Str255(d->optionTexts[0]), perSheet, 1, 5)) perSheet = 0;
    SETPRINTUNIT_MAXPAGES = uint8_t(perSheet);
    HandlePendingUpdates();
    CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(gQueuePrintSettings);
    ShowPrintProgress(kNowPrintingText, true);
    SETPRINTUNIT_LEDGERWARNONCE = false;
    SETPRINTUNIT_RUNTHROUGHQUEUE = true;  // the one print dialog was shown for the pass
    GLOBALVARIABLES_CANCELPRINT = false;
    SETPRINTUNIT_ABORTED = false;
    SETPRINTUNIT_PRINTINGALLQUEUE = true;
    return true;
}

// What the journal of a print pass names: the numbers and dates it gives
// the queue's entries.
constexpr const char* kNumberingRun = "numbering the checks printed from the payroll queue";

// Ends the run of a print pass; false (the person told) when the numbers it
// gave could not reach the disk (they were taken back). fullBefore: the count
// of full-disk failures when the run began.
bool FinishNumbering(postingjournal::Run& run, long fullBefore) {
    if (run.finish()) return true;
    utilities::StopMessage(Str255("The numbers of the printed checks could not be written to the payroll queue" +
                                  (utilities::DiskWasFull(noErr, fullBefore)
                                       ? ": " + std::string(utilities::kDiskFullWords)
                                       : std::string(" on the disk")) +
                                  ".  Print the checks again."));
    return false;
}

// The print pass over the ids given; false when printing was cancelled or
// failed. endsDocument: the pass ends the whole-queue document too, before its
// numbers are kept.
bool PrintEntries(const std::vector<SmallInt>& ids, bool endsDocument = false) {
    SETPRINTUNIT_JUSTENTER = false;
    // The numbers and dates the pass gives its checks reach the queue's file
    // together, flushed once at the end of the pass; a pass cut short by the
    // end of the process leaves the queue as it was before it.
    const long fullBefore = platform::FullDiskFailures();
    const bool ownRun = !postingjournal::InRun();
    postingjournal::Run run(kNumberingRun);
    // What each check reads of the files the pass leaves as they were (the
    // payroll items) is read once.
    const platform::KeptCopiesOfOnePass keptCopies;
    // The pass posts nothing: the liability registers its checks post to
    // later are looked at once for it, not once a check.
    const liabilityregs::RegisterLooksOfOnePass registerLooks;
    const bool printed = [&] {
        for (SmallInt id : ids) {
            {
                // One check's folders and names are looked up once, from the
                // reading of its queue entry to its printing.
                const platform::LookupsOfOneRun lookups;
                // Its employee's pay history is read once for its figures of
                // the year, its stub and the question about checks of the
                // same date.
                const platform::KeptCopiesOfOneCheck checkCopies;
                Str255 name;
                queueutils::QueuedCheck check;
                if (!HasLines(id, &name, nullptr, &check)) continue;
                ShowEntryInProgress(name);
                // (The entry as read just now: nothing has written the queue since.)
                PrintReadEntry(id, std::move(check), false, false, false, false, false);
            }
            HandlePendingUpdates();
            if (CommandPeriodTyped()) GLOBALVARIABLES_CANCELPRINT = true;
            if (PrintCancelled()) return false;
        }
        return true;
    }();
    if (endsDocument) {
        EndQueueDocument();
        // A document that could not be written holds no page: the numbers
        // and printed marks the pass gave go back with its run (a full disk
        // would refuse writing them back one by one).
        if (checkform::PrintJobError() != noErr && ownRun) {
            run.undo();
            return false;
        }
    }
    return FinishNumbering(run, fullBefore) && printed;
}

// The document of a pass could not be written: none of its checks was
// printed, and their marks go (the checks stay queued as before the pass).
// (A check printed by an earlier pass keeps its mark.)
void ForgetPrintedMarks(SmallInt count, LongInt firstNumber) {
    const LongInt folder = CompanyDataFolder();
    for (queueutils::QueuedCheck& c : queueutils::ReadQueue(folder)) {
        const LongInt number = c.entry.checkNumber;
        if (c.id > count || number < firstNumber || !(c.entry.flags & (LongInt(1) << qfPrinted))) continue;
        c.entry.flags &= ~(LongInt(1) << qfPrinted);
        if (const OSErr err = queueutils::WriteQueueEntry(folder, c.id, c.entry); err != noErr)
            LogFailure("A queued check's mark of being printed was not taken back", err);
    }
}

std::vector<SmallInt> AllIds(SmallInt count) {
    std::vector<SmallInt> ids;
    for (SmallInt id = 1; id <= count; ++id) ids.push_back(id);
    return ids;
}

void DrawExplanation(DialogPtr dialog, DialogItemIndex item, std::initializer_list<const char*> lines,
                     std::initializer_list<const char*> underlined = {}) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &type, &h, &r);
    TextFont(kFontIDGeneva);
    TextSize(9);
    SmallInt v = SmallInt(r.top + 9);
    for (const char* line : lines) {
        MoveTo(r.left, v);
        DrawString(Str255(line));
        v = SmallInt(v + 11);
    }
    // The underlined part goes on from the end of the last plain line.
    TextFace(underline);
    bool first = lines.size() > 0;
    for (const char* line : underlined) {
        if (!first) {
            MoveTo(r.left, v);
            v = SmallInt(v + 11);
        }
        first = false;
        DrawString(Str255(line));
    }
    TextFace(normal);
}

void DrawPrintedChecksDialog(DialogPtr dialog) {
    DrawDialog(dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog));
    DrawExplanation(dialog, kPrintedRecordText,
                    {"Click here to have the checks recorded in the", "employee's pay history records, posted in the",
                     "register (if any) and removed from the queue."});
    DrawExplanation(dialog, kPrintedReprintText, {"Click here to reprint some or all of the checks", "in the queue."});
    DrawExplanation(dialog, kPrintedNeitherText,
                    {"Click here to do neither of the above options.", "It will be as if nothing has happened.  "},
                    {"Pay", "history records will NOT be updated, and ANY", "ENTRIES IN THE QUEUE WILL BE LEFT THERE!"});
    TextFont(systemFont);
    TextSize(0);
    SetPort(saved);
}

// Tells the person that the document of printed checks just ended could not
// be written; true when it was written.
bool PrintedDocumentWritten(const char* what) {
    const OSStatus err = checkform::PrintJobError();
    if (err == noErr) return true;
    utilities::StopMessage(Str255(std::string(what) + " could not be written" + utilities::WriteErrorTail(OSErr(err)) +
                                  ", so none of them was recorded: they stay in the queue.  Print them again."));
    return false;
}

// Dialog 678: reprint all or the selected checks from a typed first number.
// written: whether the checks' last document was written; the same after
// the dialog's reprints (false when the last could not be written: its
// checks carry numbers that no page shows, and are not to be recorded).
bool RunReprintDialog(SmallInt count, bool written) {
    DialogPtr dialog = GetNewDialog(kReprintDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return written;
    SetDialogDefaultItem(dialog, kReprintDone);
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kReprintList, kDisabledListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kReprintList);
    if (list) {
        LSetDrawingMode(true, list);
        SetListSelectionFlags(list, lExtendDrag | lUseSense);
        const std::vector<queueutils::QueuedCheck> checks = queueutils::ReadQueue(CompanyDataFolder());
        for (SmallInt id = 1; id <= count; ++id) {
            Str255 text;
            for (const auto& c : checks)
                if (c.id == id) {
                    text = Str255(c.entry.employee);
                    if (QueueRowCount(c.entry) == 0)
                        text = Str255::fromBytes(std::string(1, char(kRowMarkerOn))) + text;
                }
            UTILITIES_SETSTRINGINLIST(list, Cell{SmallInt(id - 1), 0}, text, true);
        }
    }
    utilities::SetCheckBox(dialog, kReprintAll, true);
    utilities::SetCheckBox(dialog, kReprintSelected, false);
    auto showNumber = [&] {
        Str255 number;
        NumToString(GLOBALVARIABLES_CHECKNUMBER, number);
        utilities::SetDialogItemString(dialog, kReprintNumber, number);
        SelectDialogItemText(dialog, kReprintNumber, 0, 32767);
    };
    showNumber();
    ShowWindow(GetDialogWindow(dialog));
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog, {utilities::EscapeKey::OK});
        if (item == kReprintDone) break;
        if (item == kReprintAll || item == kReprintSelected) {
            utilities::SetCheckBox(dialog, kReprintAll, item == kReprintAll);
            utilities::SetCheckBox(dialog, kReprintSelected, item == kReprintSelected);
        } else if (item == kReprintPrint) {
            const LongInt typed = TypedNumber(utilities::DialogItemString(dialog, kReprintNumber));
            if (typed > 0) GLOBALVARIABLES_CHECKNUMBER = typed;
            std::vector<SmallInt> ids;
            const bool all = !utilities::CheckBoxOn(dialog, kReprintSelected);
            for (SmallInt row = 0; list && row < LRowCount(list); ++row) {
                Cell cell{row, 0};
                if (all || LGetSelect(false, &cell, list)) ids.push_back(SmallInt(row + 1));
            }
            if (!ids.empty() && BeginQueueDocument()) {
                QUEUEUTILS_QNEWNUM = GLOBALVARIABLES_CHECKNUMBER - 1;
                {
                    // One run for all the checks reprinted (each pass's own joins it).
                    const long fullBefore = platform::FullDiskFailures();
                    postingjournal::Run run(kNumberingRun);
                    for (SmallInt id : ids) {
                        if (!PrintEntries({id})) break;
                        if (!all && list) LSetSelect(false, Cell{SmallInt(id - 1), 0}, list);
                    }
                    FinishNumbering(run, fullBefore);
                }
                EndQueueDocument();
                GLOBALVARIABLES_CHECKNUMBER = QUEUEUTILS_QNEWNUM + 1;
                written = PrintedDocumentWritten("The reprinted checks");
            }
            showNumber();
        }
    }
    DisposeDialog(dialog);
    return written;
}

}  // namespace

void PRINTQUEUEUNIT_PRINTQUEUE(bool record) {
    const SmallInt count = QueueCount();
    if (count <= 0) {
        utilities::StopMessage(Str255(kNothingToPrintText));
        return;
    }
    if (!PRINTQUEUEUNIT_HANDLEPPOPTIONS(false, record, true, true)) return;
    TellDamagedEntries(count);
    PRINTQUEUEUNIT_UPDATEQUEUEWINDOW();
    QUEUEUTILS_REASSNUM = QUEUEUTILS_REASSDATE = true;
    QUEUEUTILS_QNEWNUM = GLOBALVARIABLES_CHECKNUMBER - 1;
    // Whatever way the pass ends, no progress dialog stays behind.
    struct ProgressGoes {
        ~ProgressGoes() { DisposeProgress(); }
    } progressGoes;

    if (record) {
        std::vector<SmallInt> posted;
        if ((gRecordProgress = GetNewDialog(kRecordProgressDialog, nullptr, kFirstWindowOfClass))) {
            ShowWindow(GetDialogWindow(gRecordProgress));
            DrawNow(gRecordProgress);
        }
        bool failed = false;
        const bool all = RecordEveryEntry(count, false, posted, failed, PRINTQUEUEUNIT_REMOVEFROMQUEUE);
        DisposeProgress();
        PRINTQUEUEUNIT_AFTERQUEUEREPORT();
        SETPRINTUNIT_RUNTHROUGHQUEUE = true;
        GLOBALVARIABLES_CHECKNUMBER = QUEUEUTILS_QNEWNUM + 1;
        if (PRINTQUEUEUNIT_REMOVEFROMQUEUE) ClearRecordedEntries(posted, all, failed);
        return;
    }

    const KeepingPassAnswers answers;
    if (!BeginQueueDocument()) {
        RedrawQueueAndMain();
        GLOBALVARIABLES_CHECKNUMBER = QUEUEUTILS_QNEWNUM + 1;
        return;
    }
    const LongInt firstNumber = GLOBALVARIABLES_CHECKNUMBER;
    const bool printed = PrintEntries(AllIds(count), true);
    GLOBALVARIABLES_CHECKNUMBER = QUEUEUTILS_QNEWNUM + 1;
    if (!printed) {
        // A document that could not be made or written holds no page: none
        // of its checks was printed (nothing to void), and their numbers are
        // given again.
        if (!PrintedDocumentWritten("The printed checks")) {
            GLOBALVARIABLES_CHECKNUMBER = firstNumber;
            ForgetPrintedMarks(count, firstNumber);
        }
        RedrawQueueAndMain();
        return;
    }
    // The document is the printed checks' only copy: when it could not be
    // written out, no check of it is offered for recording, and their
    // numbers are given again.
    if (!PrintedDocumentWritten("The printed checks")) {
        GLOBALVARIABLES_CHECKNUMBER = firstNumber;
        ForgetPrintedMarks(count, firstNumber);
        RedrawQueueAndMain();
        return;
    }
    PRINTQUEUEUNIT_AFTERQUEUEREPORT();

    // What becomes of the printed checks.
    DialogPtr dialog = GetNewDialog(kPrintedChecksDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kPrintedRecord);
    ParamText(Str255("check"), Str255(), Str255(), Str255());
    ShowWindow(GetDialogWindow(dialog));
    DrawPrintedChecksDialog(dialog);
    DialogItemIndex choice = 0;
    bool reprintWritten = true;
    for (;;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == updateEvt && EventWindow(event) == GetDialogWindow(dialog)) {
            BeginUpdate(GetDialogWindow(dialog));
            DrawPrintedChecksDialog(dialog);
            EndUpdate(GetDialogWindow(dialog));
            continue;
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(dialog, event, {utilities::EscapeKey::Ignored});
        if (item == kPrintedRecord && !reprintWritten) {
            utilities::StopMessage(Str255("The checks were renumbered by a reprint that could not be written.  "
                                          "Reprint them before they are recorded."));
            continue;
        }
        if (item == kPrintedRecord || item == kPrintedNeither) {
            choice = item;
            break;
        }
        if (item == kPrintedReprint) {
            HideWindow(GetDialogWindow(dialog));
            reprintWritten = RunReprintDialog(count, reprintWritten);
            ShowWindow(GetDialogWindow(dialog));
        }
    }
    DisposeDialog(dialog);
    if (choice == kPrintedRecord) {
        ShowPrintProgress(kNowUpdatingText, false);
        SETPRINTUNIT_PRINTINGALLQUEUE = false;
        std::vector<SmallInt> posted;
        bool failed = false;
        const bool all = RecordEveryEntry(count, true, posted, failed, true);
        HidePrintProgress();
        SETPRINTUNIT_JUSTENTER = false;
        ClearRecordedEntries(posted, all, failed);
        TakeOutReplacedChecks(posted, all);
    }
    RedrawQueueAndMain();
}

namespace printqueue {

bool BeginQueuePrinting() { return BeginQueueDocument(); }

void EndQueuePrinting() {
    EndQueueDocument();
    DisposeProgress();
}

bool QueuePrintingCancelled() {
    HandlePendingUpdates();
    if (CommandPeriodTyped()) GLOBALVARIABLES_CANCELPRINT = true;
    return PrintCancelled();
}

}  // namespace printqueue
