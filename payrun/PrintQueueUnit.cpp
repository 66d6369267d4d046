// The print and record options of a run (dialogs 670 and 672).
#include "payrun/PrintQueueUnit.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "layout/TemplateFiles.h"
#include "payrun/QueueUtils.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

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

inline constexpr const char* kNoFormsText =
    "There are no checkforms in the folder \"Checkforms ƒ\", in the same folder as Varezev!  You can't print "
    "until there is a form in there that I can use.";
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
        utilities::StopMessage(Str255(kNoFormsText));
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
    // Not built yet: HMHELPMANAGER_HMINITIALIZE — with the help file "Dodazer Ozeruroda"
    // in the defaults folder the help opens here at once, and the dialog's loop
    // passes it its events first (ModalEventOptions::helpViewer).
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
    const LongInt number = TypedNumber(utilities::DialogItemString(d, kCheckNumberItem));
    if (!allDirectDeposit && number < 1) {
        o.refuse(kCheckNumberItem, "\"Check Number\" must be greater than zero.  Please try again.");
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
        if (const OSErr err = StoreDirectDepositForm(GLOBALVARIABLES_G_DDCHECKFORM); err != noErr) {
            LogFailure("The direct-deposit form could not be kept in the company file", err);
            utilities::StopMessage(Str255("The direct deposit form could not be saved with the company (error " +
                                          std::to_string(err) + "); it is used until the company is closed."));
        }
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
    // Not built yet: HMHELPMANAGER_HMSHUTDOWN — closes the help the dialog opened.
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
        DialogItemIndex item = utilities::HandleModalDialogEvent(o.dialog, event, {}, &command);
        if (item == utilities::kIconButtonHit) item = command;
        if (item == kOK) {
            if (Confirm(o)) {
                confirmed = true;
                break;
            }
        } else if (item == kCancel) {
            break;
        } else if (item == kHelpItem) {
            // Not built yet: HMHELPMANAGER_HMSETHELPPAGE — shows help page 29 (record)
            // or 30 (print), opening the help first when needed.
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
