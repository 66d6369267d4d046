// The form window shared by the W-2 and the 1099 kinds: opening, the event
// loop, the menu "Report", the fields and check boxes, and closing. The 1099
// differences (kind chooser, rectangles, tab order) are in Form1099Window.cpp,
// the form pictures in FormPictures below.
#include "yearend/W2FormWindow.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "platform/MenuBarService.h"
#include "platform/Appearance.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Memory.h"
#include "platform/Scrap.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "ui/Updateer.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/FormTemplates.h"
#include "yearend/Import1099.h"
#include "yearend/QueueWindow.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

Rect W2REPORTUTILS_TEXTRECTS[51] = {};
PicHandle W2REPORTUTILS_THEPICT = nullptr;
Rect W2REPORTUTILS_THEPICTFRAME = {};

namespace {

void ResetFormWindowGlobals() {
    std::fill(std::begin(W2REPORTUTILS_TEXTRECTS), std::end(W2REPORTUTILS_TEXTRECTS), Rect{});
    W2REPORTUTILS_THEPICT = nullptr;
    W2REPORTUTILS_THEPICTFRAME = Rect{};
}
const GlobalReset kResetFormWindow(&ResetFormWindowGlobals);

constexpr SmallInt kTextFields1099 = yearend::k1099MaxFields;  // 1099 windows make 33 fields
constexpr SmallInt kEditUndo = 1, kEditCut = 3, kEditCopy = 4, kEditPaste = 5, kEditClear = 6;
constexpr SmallInt kFirstDisabledEditItem = 8;
constexpr SmallInt kOneEmployeeItem = 18;  // the main window's one-employee choice

// The window's run: which form, its mode, and what it changed in the menus.
struct Run {
    bool is1099 = false;
    int kind = 0;  // 0 the W-2, else the 1099 kind
    bool done = false;
    bool editMode = false;
    bool oneEmployee = false;  // the main window's one employee only
    bool hadNoSeparators = false;
    SmallInt textCount = 0;  // text fields made
    std::vector<std::pair<MenuRef, bool>> menus;          // whole menus disabled, with their state
    std::vector<std::pair<SmallInt, bool>> editItems;     // Edit menu items disabled
    bool quitWasEnabled = false;
};
Run* gRun = nullptr;

MenuRef FileMenu() { return GetMenuHandle(kFileMenu); }

void SetQuitEnabled(bool on) {
    if (MenuRef file = FileMenu()) {
        if (on)
            EnableMenuItem(file, kQuitItem);
        else
            DisableMenuItem(file, kQuitItem);
    }
}

bool NoSeparatorsBit() {
    return GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags & (LongInt(1) << pfNoThousandsSeparators)) != 0;
}
void SetNoSeparatorsBit(bool on) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    LongInt& flags = TheDefaults().prefFlags;
    if (on)
        flags |= LongInt(1) << pfNoThousandsSeparators;
    else
        flags &= ~(LongInt(1) << pfNoThousandsSeparators);
}

// Disables every menu of the bar but the application menu, the Edit menu's
// commands from item 8 on, remembering how they were.
void DisableProgramMenus(Run& run) {
    for (MenuRef menu : platform::MenuBarMenus()) {
        const SmallInt id = GetMenuID(menu);
        if (id == kAppleMenu || id == kFormReportMenu || id == kFormEditEntryMenu) continue;
        if (id == kEditMenu) {
            for (SmallInt item = kFirstDisabledEditItem; item <= CountMenuItems(menu); ++item) {
                run.editItems.emplace_back(item, IsMenuItemEnabled(menu, item));
                DisableMenuItem(menu, item);
            }
            continue;
        }
        run.menus.emplace_back(menu, IsMenuEnabled(menu));
        DisableMenuItem(menu, 0);
    }
}
void RestoreProgramMenus(Run& run) {
    for (const auto& [menu, enabled] : run.menus)
        if (enabled) EnableMenuItem(menu, 0);
    if (MenuRef edit = GetMenuHandle(kEditMenu))
        for (const auto& [item, enabled] : run.editItems)
            if (enabled) EnableMenuItem(edit, item);
    run.menus.clear();
    run.editItems.clear();
}

Byte ActiveField() { return W2REPORTUTILS_CURRENTTEXT; }
TEHandle ActiveTE() {
    const Byte field = ActiveField();
    return field >= 1 && field <= 50 ? W2REPORTUTILS_THETEXTS[field] : nullptr;
}

void SetGetValueItem() {
    if (!W2REPORTUTILS_TEMPMENU || !gRun) return;
    if (yearend::FormFieldTakesValue(gRun->kind, ActiveField()))
        EnableMenuItem(W2REPORTUTILS_TEMPMENU, kFormGetValueItem);
    else
        DisableMenuItem(W2REPORTUTILS_TEMPMENU, kFormGetValueItem);
}

void Activate(Byte field, bool selectAll) {
    if (TEHandle old = ActiveTE()) TEDeactivate(old);
    W2REPORTUTILS_CURRENTTEXT = field;
    if (TEHandle te = ActiveTE()) {
        if (selectAll) TESetSelect(0, 32767, te);
        TEActivate(te);
    }
    SetGetValueItem();
}

const char* ShortName(const Run& run) { return run.is1099 ? "1099" : "W2"; }

// "Form W2 — Name" with the employee's ".RECS" name less its last five characters.
void SetFormTitle(const Run& run) {
    if (!W2REPORTUTILS_W2PREVWINDOW) return;
    std::string name(W2REPORTUTILS_CURRFILE.name.bytes());
    name = name.size() > 5 ? name.substr(0, name.size() - 5) : std::string();
    Str255 title(std::string("Form ") + ShortName(run) + " \xE2\x80\x94 ");
    title.append(name);
    SetWTitle(W2REPORTUTILS_W2PREVWINDOW, title);
}

void InvalForm() {
    if (!W2REPORTUTILS_W2PREVWINDOW) return;
    Rect all{0, 0, 2000, 2000};
    InvalWindowRect(W2REPORTUTILS_W2PREVWINDOW, &all);
}

void ClearCheckBoxes() {
    for (int box = 1; box <= 8; ++box)
        if (W2REPORTUTILS_THECHKBXS[box]) SetControlValue(W2REPORTUTILS_THECHKBXS[box], 0);
}

void FillForm(const Run& run) {
    W2REPORTUTILS_FILLTHEFORM(run.is1099);
    InvalForm();
}

// Whether each line of an amount box's text reads strictly as money (an
// empty line is none); no box takes a negative amount.
bool AmountText(std::string_view text) {
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\r', from), text.size());
        int64_t cents = 0;
        if (!yearend::ReadBoxCents(text.substr(from, end - from), cents)) return false;
        from = end + 1;
    }
    return true;
}

// Every amount box of the form on screen read as money. The first box that
// does not read is named, with its text kept and selected: false.
bool AmountsRead(const Run& run) {
    for (SmallInt field = 1; field <= run.textCount; ++field) {
        const std::string box = yearend::FormFieldAmountName(run.kind, field);
        TEHandle te = W2REPORTUTILS_THETEXTS[field];
        if (box.empty() || !te) continue;
        const Str255 text = Str255::fromBytes(platform::TEText(te));
        if (AmountText(text.bytes())) continue;
        utilities::StopMessage(Str255("The box \"" + box + "\" holds \"" + text.utf8() +
                                      "\", which is not an amount.  Please type an amount from 0.00 to "
                                      "999,999,999.99, such as 1250.00."));
        Activate(Byte(field), true);
        return false;
    }
    return true;
}

// The W-2's control number (box d) and employer ID (box b) as the form takes
// them, checked as the box mapping and the Company tab check them. The
// first box refused is named, with its text kept and selected: false.
bool IdentityBoxesRead(const Run& run) {
    if (run.is1099) return true;
    static constexpr const char* kBox12Takes =
        "a code of the W-2 instructions.  Please type a code such as D, DD or W, or leave it empty.";
    const struct {
        SmallInt field;
        utilities::IdentityField kind;
        const char* box;
        const char* takes;
    } boxes[] = {
        {1, utilities::IdentityField::ControlNumber, "d Control number",
         "a control number.  Please type a number of up to eight digits, such as 100, or leave it empty."},
        {3, utilities::IdentityField::EmployerID, "b Employer identification number (EIN)",
         "an employer ID.  Please type its nine digits, such as 12-3456789."},
        {yearend::kW2State1, utilities::IdentityField::State, "15 State",
         "the code of a state.  Please type the state's two-letter code, such as IL, or leave it empty."},
        {yearend::kW2State2, utilities::IdentityField::State, "15 State (second line)",
         "the code of a state.  Please type the state's two-letter code, such as IL, or leave it empty."},
        {yearend::kW2Box12aCode, utilities::IdentityField::Box12Code, "12a Code", kBox12Takes},
        {yearend::kW2Box12bCode, utilities::IdentityField::Box12Code, "12b Code", kBox12Takes},
        {yearend::kW2Box12cCode, utilities::IdentityField::Box12Code, "12c Code", kBox12Takes},
        {yearend::kW2Box12dCode, utilities::IdentityField::Box12Code, "12d Code", kBox12Takes},
    };
    for (const auto& b : boxes) {
        TEHandle te = b.field <= run.textCount ? W2REPORTUTILS_THETEXTS[b.field] : nullptr;
        if (!te) continue;
        const Str255 text = Str255::fromBytes(platform::TEText(te));
        if (utilities::IdentityFieldAcceptable(b.kind, text)) continue;
        // An employer ID of nine digits is refused for its prefix, named as
        // the Company tab names it.
        const std::string prefix = b.kind == utilities::IdentityField::EmployerID
                                       ? utilities::EmployerIDPrefixRefused(text)
                                       : std::string();
        // A code is taken in capitals only, as the box mapping and the Company tab take it.
        const std::string why =
            !prefix.empty() ? prefix + "."
            : utilities::CodeTypedInSmallLetters(b.kind, text)
                ? std::string("is typed in small letters.  Please type the code in capitals, as the filings take it.")
                : "is not " + std::string(b.takes);
        utilities::StopMessage(Str255("The box \"" + std::string(b.box) + "\" holds \"" + text.utf8() + "\", which " + why));
        Activate(Byte(b.field), true);
        return false;
    }
    return true;
}

Boolean AddToQueue(const Run& run) {
    if (!IdentityBoxesRead(run) || !AmountsRead(run)) return false;
    return run.is1099 ? V11W2REPORTS_ADDTOW2QUEUE(true) : W2REPORTS_ADDTOW2QUEUE(false);
}

// Next (step +1) or Previous (step -1); the list walk sets Next and Previous.
void Move(Run& run, int step) {
    W2REPORTUTILS_ONFILENUMBER = SmallInt(std::max(0, W2REPORTUTILS_ONFILENUMBER + step));
    if (step < 0 && !run.is1099 && W2REPORTUTILS_THEW2MATCH.nextControl > 1)
        W2REPORTUTILS_THEW2MATCH.nextControl -= 2;  // the gathering adds one again
    W2REPORTUTILS_WALKSBACK = step < 0;
    const bool read = W2REPORTUTILS_READW2DATA(run.is1099);
    W2REPORTUTILS_WALKSBACK = false;
    if (!read) return;
    if (run.is1099) V11W2REPORTS_LOADCOMPINFO(true);
    SetFormTitle(run);
    ClearCheckBoxes();
    FillForm(run);
    EnableMenuItem(W2REPORTUTILS_TEMPMENU, kFormAddToQueueItem);
    Activate(1, true);
}

void AddAndMoveOn(Run& run) {
    if (!AddToQueue(run)) return;
    if (run.is1099) EnableMenuItem(W2REPORTUTILS_TEMPMENU, kFormViewQueueItem);
    if (!W2REPORTUTILS_NOWONLASTONE) {
        Move(run, +1);
        return;
    }
    ++W2REPORTUTILS_ONFILENUMBER;
    // Past the last form the number moves on as a gathering would move it;
    // 0 (no control numbers) stays 0, since the run's end stores it.
    if (!run.is1099 && W2REPORTUTILS_THEW2MATCH.nextControl != 0) ++W2REPORTUTILS_THEW2MATCH.nextControl;
    DisableMenuItem(W2REPORTUTILS_TEMPMENU, kFormAddToQueueItem);
    SetWTitle(W2REPORTUTILS_W2PREVWINDOW, Str255(std::string("Form ") + ShortName(run) + kNoMoreEntries));
    for (SmallInt field = 1; field <= run.textCount; ++field)
        if (TEHandle te = W2REPORTUTILS_THETEXTS[field]) TESetText(" ", 1, te);
    InvalForm();
    // The walk is past the last employee: Previous brings the last one back.
    if (!run.oneEmployee) EnableMenuItem(W2REPORTUTILS_TEMPMENU, kFormPreviousItem);
}

// The queue window of the form kind (the form window stays open behind it).
void ViewQueue(const Run& run) {
    if (run.is1099)
        V11W2REPORTS_VIEWW2QUEUE(true);
    else
        W2REPORTS_VIEWW2QUEUE(false);
}

// Asks whether to keep the edited queue entry, writes it on yes; ends the
// loop, unless an amount of the form does not read: it stays open for it.
void FinishEditing(Run& run) {
    if (utilities::AskQuestion(Str255("Save changes to this form?")) && !AddToQueue(run)) return;
    run.done = true;
}

// What typing puts into an amount field: digits, a point and a minus sign.
bool AmountKey(uint8_t c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// Paste into an amount field takes what typing would take of the scrap's text.
void PasteAmount(TEHandle te) {
    if (TEFromScrap() != noErr) return;
    std::string kept;
    if (Handle scrap = TEScrapHandle(); scrap && *scrap) {
        const long length = std::min<long>(TEGetScrapLength(), long(GetHandleSize(scrap)));
        for (long i = 0; i < length; ++i)
            if (const uint8_t c = uint8_t((*scrap)[i]); AmountKey(c)) kept += char(c);
    }
    TEDelete(te);
    if (!kept.empty()) TEInsert(kept.data(), long(kept.size()), te);
}

void DoEditCommand(const Run& run, SmallInt item) {
    TEHandle te = ActiveTE();
    if (!te) return;
    switch (item) {
        case kEditCut:
            TECut(te);
            TEToScrap();
            break;
        case kEditCopy:
            TECopy(te);
            TEToScrap();
            break;
        case kEditPaste:
            if (yearend::FormFieldNumeric(run.kind, ActiveField()))
                PasteAmount(te);
            else if (TEFromScrap() == noErr)
                TEPaste(te);
            break;
        case kEditClear:
            TEDelete(te);
            break;
        default:
            break;
    }
}

void DoMenu(Run& run, long choice) {
    const SmallInt menu = SmallInt(choice >> 16), item = SmallInt(choice & 0xFFFF);
    HiliteMenu(0);
    if (menu == kEditMenu) {
        DoEditCommand(run, item);
        return;
    }
    if (menu == kFormEditEntryMenu) {
        if (item == kFormDoneItem) FinishEditing(run);
        return;
    }
    if (menu != kFormReportMenu) return;
    const SmallInt exitItem = run.is1099 ? kForm1099ExitItem : kFormExitItem;
    if (item == exitItem) {
        run.done = true;
    } else if (item == kFormNextItem) {
        Move(run, +1);
    } else if (item == kFormPreviousItem) {
        Move(run, -1);
    } else if (item == kFormGetValueItem) {
        W2REPORTUTILS_GETVAR();
    } else if (item == kFormAddToQueueItem) {
        AddAndMoveOn(run);
    } else if (item == kFormViewQueueItem) {
        ViewQueue(run);
    } else if (run.is1099 && item == kFormImportItem) {
        V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
    }
}

void CheckEditMenu(const Run& run) {
    if (run.is1099)
        V11W2REPORTS_CHECKEDITMENU(ActiveTE());
    else
        W2REPORTS_CHECKEDITMENU(ActiveTE());
}

void DoKey(Run& run, const EventRecord& event) {
    const uint8_t c = uint8_t(event.message & charCodeMask);
    if (event.modifiers & cmdKey) {
        CheckEditMenu(run);
        DoMenu(run, MenuKey(SmallInt(c == '=' ? '+' : c)));
        return;
    }
    if (c == 3) return;  // Enter
    if (c == 9) {
        // Tab goes on in the form's order; Shift-Tab goes back along it.
        Byte field = ActiveField();
        if (platform::TabGoesBack(event))
            field = Byte(yearend::NextTabField(run.is1099 ? W2REPORTUTILS_WHICH1099 : 0, field, true));
        else if (run.is1099)
            V11W2REPORTS_REMAPTAB(field);
        else
            W2REPORTS_REMAPTAB(field);
        Activate(field, true);
        return;
    }
    TEHandle te = ActiveTE();
    if (!te) return;
    if (c == 8) {
        TEKey(SmallInt(c), te);
        return;
    }
    if (yearend::FormFieldNumeric(run.kind, ActiveField()) && !AmountKey(c)) return;
    TEKey(SmallInt(c), te);
}

void DoContentClick(const Run& run, EventRecord& event) {
    WindowPtr w = W2REPORTUTILS_W2PREVWINDOW;
    SetPortWindowPort(w);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    if (FindControl(local, w, &control) != 0 && control) {
        if (TrackControl(control, local, nullptr) != 0) SetControlValue(control, GetControlValue(control) ? 0 : 1);
        return;
    }
    for (SmallInt field = 1; field <= run.textCount; ++field) {
        const Rect& r = W2REPORTUTILS_TEXTRECTS[field];
        if (r.right <= r.left || !PtInRect(local, &r)) continue;
        if (field == ActiveField()) {
            if (TEHandle te = ActiveTE()) TEClick(local, (event.modifiers & shiftKey) != 0, te);
        } else {
            Activate(Byte(field), false);
        }
        return;
    }
}

void DoMouse(Run& run, EventRecord& event) {
    WindowPtr w = nullptr;
    const SmallInt part = FindWindow(event.where, &w);
    switch (part) {
        case inMenuBar:
            CheckEditMenu(run);
            DoMenu(run, MenuSelect(event.where));
            break;
        case inContent:
            if (w == W2REPORTUTILS_W2PREVWINDOW) DoContentClick(run, event);
            break;
        case inDrag:
            if (w == W2REPORTUTILS_W2PREVWINDOW) DragWindow(w, event.where, &GLOBALVARIABLES_DRAGRECT);
            break;
        case inGoAway:
            if (w == W2REPORTUTILS_W2PREVWINDOW && TrackGoAway(w, event.where)) {
                if (run.editMode)
                    FinishEditing(run);
                else
                    run.done = true;
            }
            break;
        default:
            break;
    }
}

void DrawWindow(const Run& run) {
    WindowPtr w = W2REPORTUTILS_W2PREVWINDOW;
    if (!w) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    Rect bounds{};
    GetWindowPortBounds(w, &bounds);
    EraseRect(&bounds);
    if (W2REPORTUTILS_THEPICT) DrawPicture(W2REPORTUTILS_THEPICT, &W2REPORTUTILS_THEPICTFRAME);
    for (SmallInt field = 1; field <= run.textCount; ++field) {
        const Rect& r = W2REPORTUTILS_TEXTRECTS[field];
        if (TEHandle te = W2REPORTUTILS_THETEXTS[field]; te && r.right > r.left) TEUpdate(&r, te);
    }
    DrawControls(w);
    SetPort(saved);
}

void EventLoop(Run& run) {
    while (!run.done) {
        if (TEHandle te = ActiveTE()) TEIdle(te);
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 15, nullptr)) continue;
        switch (event.what) {
            case keyDown:
            case autoKey:
                DoKey(run, event);
                break;
            case mouseDown:
                DoMouse(run, event);
                break;
            case updateEvt:
                if (WindowPtr(event.message) == W2REPORTUTILS_W2PREVWINDOW) {
                    BeginUpdate(W2REPORTUTILS_W2PREVWINDOW);
                    DrawWindow(run);
                    EndUpdate(W2REPORTUTILS_W2PREVWINDOW);
                } else {
                    DotheUpdate(event);
                }
                break;
            case osEvt:
                if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                    SelectWindow(W2REPORTUTILS_W2PREVWINDOW);
                break;
            default:
                break;
        }
    }
}

// The menu "Report" of the run.
MenuRef BuildReportMenu(const Run& run) {
    MenuRef menu = NewMenu(kFormReportMenu, Str255("Report"));
    AppendMenu(menu, Str255("Next/+"));
    AppendMenu(menu, Str255("Previous/-"));
    AppendMenu(menu, Str255("(-"));
    AppendMenu(menu, Str255("(Get Value\xE2\x80\xA6/G"));
    AppendMenu(menu, Str255("(-"));
    AppendMenu(menu, Str255("Add to Queue/A"));
    AppendMenu(menu, Str255("x"));
    SetMenuItemText(menu, kFormViewQueueItem, Str255("View/Print Queue\xE2\x80\xA6"));
    if (run.is1099) AppendMenu(menu, Str255("Import to Queue\xE2\x80\xA6"));
    AppendMenu(menu, Str255("(-"));
    AppendMenu(menu, Str255("Exit Report/W"));
    const std::string queue = run.is1099 ? std::string(V11W2REPORTS_TEN99QUEUENAME.utf8()) : yearend::kW2QueueName;
    if (!yearend::QueueExists(queue)) DisableMenuItem(menu, kFormViewQueueItem);
    return menu;
}

void MakeFieldsAndBoxes(Run& run) {
    WindowPtr w = W2REPORTUTILS_W2PREVWINDOW;
    SetPortWindowPort(w);
    for (SmallInt box = 1; box <= 8; ++box) {
        Rect r{-10, -10, -9, -9};
        if (run.is1099) {
            V11W2REPORTS_GET1099CTLRECT(r, box);
        } else {
            static constexpr Rect kW2Boxes[9] = {{},
                                                 {179, 311, 191, 323},
                                                 {179, 384, 191, 396},
                                                 {179, 347, 191, 359},
                                                 {-10, -10, -9, -9},
                                                 {-10, -10, -9, -9},
                                                 {-10, -10, -9, -9},
                                                 {-10, -10, -9, -9},
                                                 {11, 202, 23, 216}};
            r = kW2Boxes[box];
        }
        W2REPORTUTILS_THECHKBXS[box] = NewControl(w, &r, Str255(), true, 0, 0, 1, checkBoxProc, box);
    }
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    for (SmallInt field = 1; field <= run.textCount; ++field) {
        Rect r = W2REPORTUTILS_TEXTRECTS[field];
        TEHandle te = TENew(&r, &r);
        // The lines of the multi-line fields keep the font's height, so that
        // the lines of an address do not overlap; the text sits 1 pixel
        // higher, its figures whole inside the box.
        (**te).fontAscent = SmallInt((**te).fontAscent - 1);
        TESetSelect(0, 32767, te);
        W2REPORTUTILS_THETEXTS[field] = te;
    }
}

void DisposeFieldsAndBoxes(Run& run) {
    for (SmallInt field = 1; field <= 50; ++field) {
        if (W2REPORTUTILS_THETEXTS[field]) TEDispose(W2REPORTUTILS_THETEXTS[field]);
        W2REPORTUTILS_THETEXTS[field] = nullptr;
    }
    for (int box = 1; box <= 8; ++box) W2REPORTUTILS_THECHKBXS[box] = nullptr;  // disposed with the window
    run.textCount = 0;
}

// The period of the forms: the whole year of the forms, so that Get Value
// names the year whose totals it fills in (the month and day of the pay
// run's check date).
void SetFormPeriod(SmallInt formYear) {
    const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    DateTimeRec d{};
    SecondsToDate(date, &d);
    unsigned long now = 0;
    GetDateTime(&now);
    DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    p.mode = DateMode::YTD;
    p.year = formYear;
    p.quarter = 0;
    p.month = d.month;
    p.day = d.day;
    p.firstDate = p.lastDate = LongWord(now);
}

// The print options of the window: the saved ones, without a template that is gone.
void LoadPrintOptions(SmallInt id, bool is1099) {
    POptions& o = W2REPORTUTILS_THEPOPTIONS;
    o = POptions{};
    o.flag1 = o.flag2 = true;
    o.number = yearend::kW2FieldCount;
    W2REPORTUTILS_GETTHEDEFAULTS(id, false);
    FInfo info{};
    if (!o.templateFile.name.empty() && FSpGetFInfo(&o.templateFile, &info) != noErr) o.templateFile.name = Str63();
    if (o.templateFile.name.empty()) return;
    if (is1099)
        V11W2REPORTS_READW2TEMP(Str255(o.templateFile.name), o.templateFile.parID);
    else
        W2REPORTS_READW2TEMP(Str255(o.templateFile.name), o.templateFile.parID);
}

// Saves the print options and notes the template in the defaults (file-name slot).
void SavePrintOptions(SmallInt id, int slot) {
    W2REPORTUTILS_GETTHEDEFAULTS(id, true);
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    DefaultBlock& d = TheDefaults();
    const POptions& o = W2REPORTUTILS_THEPOPTIONS;
    if (!o.templateFile.name.empty()) {
        d.fileNames[slot] = PStr<33>(o.templateFile.name);
        d.fileDirIDs[slot] = GLOBALVARIABLES_ALTVREFS[7];
    } else {
        d.fileNames[slot] = PStr<33>("NO FILE");
    }
}

void ClearInMemoryForm() {
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    const SmallInt year = d.year;
    d = W2Data{};
    d.year = year;
}

void EmployeeListOfDefaults() {
    W2REPORTUTILS_EZREPLY = FSSpec{};
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    W2REPORTUTILS_EZREPLY.parID = GLOBALVARIABLES_ALTVREFS[1];
    W2REPORTUTILS_EZREPLY.name = Str63(TheDefaults().fileNames[kFileEmployeeList]);
}

// The end of a run (not of editing): everything the opening made goes.
void CloseWindow(Run& run) {
    DisposeFieldsAndBoxes(run);
    DeleteMenu(kFormReportMenu);
    if (W2REPORTUTILS_TEMPMENU) DisposeMenu(W2REPORTUTILS_TEMPMENU);
    W2REPORTUTILS_TEMPMENU = nullptr;
    if (W2REPORTUTILS_W2PREVWINDOW) {
        UPDATEER_UNREGISTERWINDOW(W2REPORTUTILS_W2PREVWINDOW);
        DisposeWindow(W2REPORTUTILS_W2PREVWINDOW);
    }
    W2REPORTUTILS_W2PREVWINDOW = nullptr;
    yearend::DisposeGetValueDialog();
    if (W2REPORTUTILS_THEPICT) KillPicture(W2REPORTUTILS_THEPICT);
    W2REPORTUTILS_THEPICT = nullptr;
    if (!run.hadNoSeparators) SetNoSeparatorsBit(false);
    RestoreProgramMenus(run);
    SetQuitEnabled(true);
    DrawMenuBar();
    if (run.is1099) {
        SavePrintOptions(2, 11);
    } else {
        SavePrintOptions(1, 10);
        yearend::SaveNextControlNumber();
    }
    W2REPORTUTILS_CURRENTTEXT = 0;
    // The loaded template's items go (reading no template releases them).
    const auto lastError = GLOBALVARIABLES_THEERR;
    W2REPORTS_READW2TEMP(Str255(), 0);
    GLOBALVARIABLES_THEERR = lastError;
}

// Runs the loop on the window that the queue window filled with a queued form.
void EditEntry(Run& run) {
    run.editMode = true;
    if (!W2REPORTUTILS_W2PREVWINDOW) return;
    // The form window that runs around the queue window keeps Quit as it had it.
    MenuRef file = FileMenu();
    const bool quitWasOn = file && IsMenuItemEnabled(file, kQuitItem);
    run.textCount = run.is1099 ? kTextFields1099 : yearend::kW2FieldCount;
    DeleteMenu(kFormReportMenu);
    MenuRef done = NewMenu(kFormEditEntryMenu, Str255("Report"));
    AppendMenu(done, Str255("Done/W"));
    InsertMenu(done, 0);
    DrawMenuBar();
    Activate(ActiveField() ? ActiveField() : 1, true);
    EventLoop(run);
    DeleteMenu(kFormEditEntryMenu);
    DisposeMenu(done);
    if (W2REPORTUTILS_TEMPMENU) InsertMenu(W2REPORTUTILS_TEMPMENU, 0);
    SetQuitEnabled(quitWasOn);
    DrawMenuBar();
}

// The first form: the one employee of the main window when its one-employee
// choice is on (Next and Previous then stay off), else the list's first.
bool GatherFirst(Run& run) {
    if (EZControlValue(kOneEmployeeItem) != 0 && GLOBALVARIABLES_EZDATAHANDLE) {
        std::string name(TheTabData().title.bytes());
        if (!name.empty() && (name[0] == 3 || name[0] == 13)) name.erase(0, 1);
        const Str255 file = Str255::fromBytes(name);
        const bool ok = run.is1099 ? W2REPORTUTILS_READTHE1099(file, GLOBALVARIABLES_ALTVREFS[1])
                                   : W2REPORTUTILS_READTHEW2(file, GLOBALVARIABLES_ALTVREFS[1]);
        DisableMenuItem(W2REPORTUTILS_TEMPMENU, kFormNextItem);
        DisableMenuItem(W2REPORTUTILS_TEMPMENU, kFormPreviousItem);
        W2REPORTUTILS_NOWONLASTONE = true;
        run.oneEmployee = true;
        return ok;
    }
    return W2REPORTUTILS_READW2DATA(run.is1099);
}

struct RunGuard {
    Run& run;
    Run* previous;
    explicit RunGuard(Run& r) : run(r), previous(gRun) { gRun = &r; }
    ~RunGuard() { gRun = previous; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// Opening, loop and closing of a new window (not editing).
void RunWindow(Run& run, SmallInt year, bool straightToQueue) {
    // Opening up to the first gathering.
    if (!run.is1099) SetQuitEnabled(false);
    run.hadNoSeparators = NoSeparatorsBit();
    auto giveUp = [&run] {
        if (!run.hadNoSeparators) SetNoSeparatorsBit(false);
        SetQuitEnabled(true);
    };
    if (run.is1099) {
        V11W2REPORTS_G_PRINTING1096 = false;
        if (NEWPREFS_LINKTO == 1) V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
        run.kind = V11W2REPORTS_V11RETURNWHICH1099();
        if (run.kind == 0) return;  // nothing else has changed
        SetNoSeparatorsBit(true);
        W2REPORTUTILS_WHICH1099 = SmallInt(run.kind);
        V11W2REPORTS_TEN99QUEUENAME = Str255(yearend::QueueNameOf1099(run.kind));
        V11W2REPORTS_MAINQUEUEPOSITION = -1;
    } else {
        W2REPORTS_G_PRINTINGW3 = false;
        W2REPORTS_GETMFSTATEIDS();
        SetNoSeparatorsBit(true);
        W2REPORTS_MAINQUEUEPOSITION = -1;
        W2REPORTUTILS_WHICH1099 = 0;
    }
    std::fill(std::begin(W2REPORTUTILS_THELINKS), std::end(W2REPORTUTILS_THELINKS), LinkVar{});
    // A 1099 form starts from the links the company keeps for its kind.
    if (run.is1099) {
        const yearend::Form1099Links kept = yearend::Load1099Links(run.kind);
        for (int field = 1; field <= 50; ++field)
            if (kept.kinds[field] != lkNone) W2REPORTUTILS_THELINKS[field] = LinkVar{kept.kinds[field], kept.items[field]};
    }
    LoadPrintOptions(run.is1099 ? 2 : 1, run.is1099);
    SetFormPeriod(year);
    std::fill(std::begin(W2REPORTUTILS_TEXTRECTS), std::end(W2REPORTUTILS_TEXTRECTS), Rect{});
    if (run.is1099) {
        W2REPORTUTILS_MAXIMUMFIELDS = V11W2REPORTS_GET1099TEXTRECTS(SmallInt(run.kind));
        run.textCount = kTextFields1099;
        if (W2REPORTUTILS_MAXIMUMFIELDS == 0) {  // a kind without a picture
            utilities::StopMessage(Str255("Cannot load the 1099 resource.  Please reinstall this application."));
            giveUp();
            return;
        }
    } else {
        for (int field = 1; field <= yearend::kW2FieldCount; ++field)
            W2REPORTUTILS_TEXTRECTS[field] = yearend::W2FieldRect(field);
        W2REPORTUTILS_MAXIMUMFIELDS = yearend::kW2FieldCount;
        run.textCount = yearend::kW2FieldCount;
    }
    W2REPORTUTILS_THEW2DATA.year = year;
    if (!run.is1099 && !W2REPORTUTILS_SELECTVARIABLES(false)) {
        giveUp();
        return;
    }
    // Boxes whose items the mapping leaves out read 0.00 or nothing where the
    // year's pay holds figures for them: the person is told which before the
    // first form.
    EmployeeListOfDefaults();
    if (!run.is1099) {
        const std::string unmapped =
            yearend::UnmappedW2Boxes(W2REPORTUTILS_THEW2MATCH, yearend::YearW2Figures(year));
        if (!unmapped.empty())
            utilities::MessageAlert(utilities::MessageIcon::Caution,
                                    Str255("The W-2 box mapping has no item for " + unmapped +
                                           ", though the year holds figures for them: they show 0.00 or nothing.  "
                                           "Choose their items in the mapping."));
    }

    // The menu "Report" in a bar of disabled menus.
    W2REPORTUTILS_TEMPMENU = BuildReportMenu(run);
    DisableProgramMenus(run);
    InsertMenu(W2REPORTUTILS_TEMPMENU, 0);
    if (MenuRef apple = GetMenuHandle(kAppleMenu)) EnableMenuItem(apple, 0);
    DrawMenuBar();

    // The first employee.
    ClearInMemoryForm();
    W2REPORTUTILS_THEW2DATA.firstText = Str255();
    W2REPORTUTILS_ONFILENUMBER = 0;
    if (!GatherFirst(run)) {
        DeleteMenu(kFormReportMenu);
        DisposeMenu(W2REPORTUTILS_TEMPMENU);
        W2REPORTUTILS_TEMPMENU = nullptr;
        RestoreProgramMenus(run);
        DrawMenuBar();
        giveUp();
        return;
    }
    yearend::CreateGetValueDialog();
    if (run.is1099)
        V11W2REPORTS_LOADCOMPINFO(true);
    else
        W2REPORTS_LOADCOMPINFO(false);

    // The window over its picture.
    Rect frame{};
    const int kind = run.kind;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The picture is recorded in the window's port, so the window is made with the frame of the kind.
    const Rect pictFrame = yearend::FormPictureFrame(kind);
    // The content holds the whole picture.
    frame = Rect{40, 5, SmallInt(40 + pictFrame.bottom), SmallInt(5 + pictFrame.right)};
    W2REPORTUTILS_W2PREVWINDOW = NewCWindow(nullptr, &frame, Str255("Form"), true, noGrowDocProc,
                                            WindowPtr(-1), true, 0);
    // The loops of the windows opened over it (the queue, Get Value, the
    // print dialog) draw it through the shared update, as its own loop does.
    UPDATEER_REGISTERWINDOWDRAWER(W2REPORTUTILS_W2PREVWINDOW, [](WindowPtr) { W2REPORTS_DRAWW2WINDOW(false); });
    // Its own loop serves the menus of the bar, opened over a modal window too.
    platform::ServeMenuBarIn(W2REPORTUTILS_W2PREVWINDOW);
    SetPortWindowPort(W2REPORTUTILS_W2PREVWINDOW);
    W2REPORTUTILS_THEPICT = yearend::MakeFormPicture(kind);
    if (W2REPORTUTILS_THEPICT) QDGetPictureBounds(W2REPORTUTILS_THEPICT, &W2REPORTUTILS_THEPICTFRAME);
    ClipRect(&W2REPORTUTILS_THEPICTFRAME);
    SetFormTitle(run);
    MakeFieldsAndBoxes(run);
    FillForm(run);
    Activate(1, true);
    SetPort(saved);
    if (run.is1099) SetQuitEnabled(false);

    if (straightToQueue)
        ViewQueue(run);
    else
        EventLoop(run);
    CloseWindow(run);
}

}  // namespace

void W2REPORTS_PRINTW2(Boolean formFlag, SmallInt year, Boolean straightToQueue, Boolean editEntry) {
    Run run;
    run.is1099 = formFlag;
    run.kind = formFlag ? W2REPORTUTILS_WHICH1099 : 0;
    RunGuard guard(run);
    if (editEntry)
        EditEntry(run);
    else
        RunWindow(run, year, straightToQueue);
}

void V11W2REPORTS_V11PRINTW2(Boolean /*formFlag*/, SmallInt year, Boolean straightToQueue, Boolean editEntry) {
    Run run;
    run.is1099 = true;
    run.kind = W2REPORTUTILS_WHICH1099;
    RunGuard guard(run);
    if (editEntry) {
        if (NEWPREFS_LINKTO == 1) V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
        EditEntry(run);
    } else {
        RunWindow(run, year, straightToQueue);
    }
}

void W2REPORTS_DRAWW2WINDOW(Boolean) {
    if (gRun) DrawWindow(*gRun);
}
void V11W2REPORTS_DRAWW2WINDOW(Boolean b) { W2REPORTS_DRAWW2WINDOW(b); }

void W2REPORTS_CHECKEDITMENU(TEHandle field) {
    MenuRef edit = GetMenuHandle(kEditMenu);
    if (!edit) return;
    DisableMenuItem(edit, kEditUndo);
    const bool selection = field && (**field).selEnd > (**field).selStart;
    for (SmallInt item : {kEditCut, kEditCopy, kEditClear}) {
        if (selection)
            EnableMenuItem(edit, item);
        else
            DisableMenuItem(edit, item);
    }
    if (TEFromScrap() == noErr && TEGetScrapLength() > 0)
        EnableMenuItem(edit, kEditPaste);
    else
        DisableMenuItem(edit, kEditPaste);
}
void V11W2REPORTS_CHECKEDITMENU(TEHandle field) { W2REPORTS_CHECKEDITMENU(field); }

void W2REPORTS_REMAPTAB(Byte& field) { field = Byte(yearend::NextTabField(0, field)); }
void V11W2REPORTS_REMAPTAB(Byte& field) { field = Byte(yearend::NextTabField(W2REPORTUTILS_WHICH1099, field)); }

namespace {
// The employer (payer) block: name, [second name], street, [second street], city, state and ZIP.
Str255 EmployerBlock(bool withSecondName) {
    const NewCompRec& c = *reinterpret_cast<const NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY);
    std::string text(c.name.bytes());
    if (withSecondName && !c.name2.empty()) text += "\r" + std::string(c.name2.bytes());
    text += "\r" + std::string(c.address.bytes());
    if (Handle h = GLOBALVARIABLES_G_VERSION10COMPINFO; h && GetHandleSize(h) >= Size(sizeof(version10CompInfoRec))) {
        const version10CompInfoRec& v = *reinterpret_cast<const version10CompInfoRec*>(*h);
        if (!v.address2.empty()) text += "\r" + std::string(v.address2.bytes());
    }
    text += "\r" + std::string(c.city.bytes()) + ", " + std::string(c.state.bytes()) + "  " + std::string(c.zip.bytes());
    return Str255::fromBytes(text);
}
bool HaveCompany() {
    Handle h = GLOBALVARIABLES_CURRENTCOMPANY;
    return h && GetHandleSize(h) >= Size(sizeof(NewCompRec));
}
}  // namespace

void W2REPORTS_LOADCOMPINFO(Boolean formFlag) {
    if (formFlag) {
        V11W2REPORTS_LOADCOMPINFO(true);
        return;
    }
    if (!HaveCompany()) return;
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    d.firstText = EmployerBlock(true);
    d.box[yearend::kW2EmployerID] =
        PStr<50>(reinterpret_cast<const NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY)->ein);
    d.box[yearend::kW2StateID1] = PStr<50>(W2REPORTUTILS_STATESTRING1);
    d.box[yearend::kW2StateID2] = PStr<50>(W2REPORTUTILS_STATESTRING2);
}

void V11W2REPORTS_LOADCOMPINFO(Boolean /*formFlag*/) {
    if (!HaveCompany()) return;
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    d.firstText = EmployerBlock(false);
    d.box[yearend::k1099PayerID] = PStr<50>(reinterpret_cast<const NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY)->ein);
    // The payer's state number: box 17 of the Misc form; the Div and Int
    // windows have no state boxes.
    if (W2REPORTUTILS_WHICH1099 == yearend::k1099Misc)
        d.box[yearend::kMiscStateNumber1] = PStr<50>(W2REPORTUTILS_STATESTRING1);
}
