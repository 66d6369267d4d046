// One step of the main loop: the idle work of the main window, then one event
// handed to whoever owns it (the Apple event dispatch, the menu bar, the
// floating toolbar, the main window's icons, controls, text fields and check
// grid, the update handler, the Dialog Manager and the window's item
// handler). Also the small routines of the main window that only the loop and
// the tab switch use: the key filter of the tab's text fields, the Tab key of
// the check grid, the refitting of the lists and the font rule of a tab's items.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoopsRights.h"
#include "app/MainLoops.h"
#include "payrun/V17Wizard.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/ToolbarSupport.h"
#include "company/EditCompInfoScreen.h"
#include "company/LotsOfEmps.h"
#include "company/MultiMainDLogs.h"
#include "hr/HumanResources.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistantTab.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/V9CheckRoutines.h"
#include "ledgers/V9Registers.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/StopSignals.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Sound.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "storage/CarbonSupport.h"
#include "ui/MyIconUtils.h"
#include "ui/HMHelpManager.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr uint8_t kEnter = 3;
constexpr uint8_t kHome = 1;
constexpr uint8_t kEnd = 4;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kPageUp = 11;
constexpr uint8_t kPageDown = 12;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kFirstArrow = 28;
constexpr uint8_t kLastArrow = 31;
constexpr SmallInt kCheckRowHeight = 12;
constexpr SmallInt kListRowHeight = 13;
// The caret blinks this often while a field has it; with no caret to blink
// the loop sleeps until the next event.
constexpr UInt32 kCaretSleep = 15;

bool IsArrow(uint8_t ch) { return ch >= kFirstArrow && ch <= kLastArrow; }
constexpr uint8_t kForwardDelete = 127;
// A key that only moves the caret: the arrows, Home and End.
bool IsCaretMove(uint8_t ch) { return IsArrow(ch) || ch == kHome || ch == kEnd; }

// The check area of the check tabs: from (195, 144) to 16 pixels short of
// the window's right edge and down to its bottom.
Rect CheckArea() {
    const Rect port = EZPortRect();
    return Rect{144, 195, port.bottom, SmallInt(port.right - 16)};
}

void InvalidateOnWhite(const Rect& r) {
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&r);
    InvalWindowRect(EZWindow(), &r);
}

VOVudTextHndl FieldOfTE(TEHandle te) {
    for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next)
        if ((**f).te == te) return f;
    return nullptr;
}

SmallInt CountFields() {
    SmallInt n = 0;
    for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next) ++n;
    return n;
}

VOVudTextHndl FieldAt(SmallInt index) {
    SmallInt n = 1;
    for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next, ++n)
        if (n == index) return f;
    return nullptr;
}

SmallInt IndexOf(VOVudTextHndl field) {
    SmallInt n = 1;
    for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next, ++n)
        if (f == field) return n;
    return 0;
}

bool ZeroWidth(VOVudTextHndl f) { return (**(**f).te).viewRect.left == (**(**f).te).viewRect.right; }

// Makes field the active one, with all its text selected.
void Activate(VOVudTextHndl field) {
    VOVudDLogRec& tab = TheTabData();
    if (tab.activeText) TEDeactivate(tab.activeText);
    tab.activeText = (**field).te;
    TEActivate(tab.activeText);
    TESetSelect(0, 255, tab.activeText);
}

// Tab among the text fields of a tab (not a check mode).
void TabAmongFields(bool backwards) {
    VOVudDLogRec& tab = TheTabData();
    const SmallInt count = CountFields();
    if (count == 0) return;
    SmallInt index = IndexOf(FieldOfTE(tab.activeText));
    const bool liabilities = GLOBALVARIABLES_G_CURRENTMODE == kModeLiabilities;
    // With no field active Tab starts at the first field, Shift-Tab at the last.
    auto step = [&](SmallInt from) {
        if (from < 1) return backwards ? count : SmallInt(1);
        return SmallInt(platform::TabStep(from - 1, count, backwards) + 1);
    };
    index = step(index);
    // A field of zero width is skipped: backwards the caret goes to the first field.
    if (liabilities && ZeroWidth(FieldAt(index))) index = backwards ? SmallInt(1) : step(index);
    if (VOVudTextHndl field = FieldAt(index)) Activate(field);
}

// The step's idle work, before it waits; true when a caret blinks.
bool IdleWork() {
    bool blinking = false;
    VOVudDLogRec& tab = TheTabData();
    if (V17WIZARD_HANDLEV17PPWIZARDTEIDLE()) {
        blinking = true;
    } else if (tab.activeText) {
        TEIdle(tab.activeText);
        blinking = true;
    } else if (GLOBALVARIABLES_G_CURRENTMODE == kModeReports) {
        if (TEHandle te = GetDialogTextEditHandle(EZDialog())) {
            TEIdle(te);
            blinking = true;
        }
    }
    // The items editor's text field, or the Company tab's open state-ID box.
    TEHandle own = GLOBALVARIABLES_G_CURRENTMODE == kModePayrollItems ? GLOBALVARIABLES_EDITVARIABLETEXTFIELD
                   : GLOBALVARIABLES_G_CURRENTMODE == kModeCompany    ? EDITCOMPINFO_G_CURRENTSTATEEDIT
                                                                      : nullptr;
    if (own) {
        TEIdle(own);
        blinking = true;
    }
    if (GLOBALVARIABLES_G_CURRENTMODE == kModePayrollItems) {
        V11VEASSISTANT_CHECKVEWIDENMODE();  // the pointer over a column divider
    } else {
        MAINLOOPS_CHECKEZCURSOR();
    }
    if (!CARBONSUPPORT_G_IMRUNNINGUNDEROSX) {
        if (TEHandle te = GetDialogTextEditHandle(EZDialog())) {
            TEIdle(te);
            blinking = true;
        }
    }
    return blinking;
}

void GrowMainWindow(const EventRecord& event) {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    const Rect drag = GLOBALVARIABLES_DRAGRECT;
    Rect limits{};
    if (IsCheckMode(mode))
        limits = Rect{455, 693, drag.bottom, 693};
    else if (mode == kModeEmployees || mode == kModeStationery || mode == kModeMCStationery)
        limits = Rect{535, 915, drag.bottom, drag.right};
    else
        limits = Rect{530, 690, drag.bottom, drag.right};
    const long size = GrowWindow(EZWindow(), event.where, &limits);
    if (size == 0) return;
    SizeWindow(EZWindow(), SmallInt(size & 0xFFFF), SmallInt((size >> 16) & 0xFFFF), true);
    if (IsCheckMode(mode)) {
        const Rect port = EZPortRect();
        MAINLOOPS_EXPWINDOW.v = SmallInt(port.bottom - port.top);
        MAINLOOPS_EXPWINDOW.h = 632;
        MAINLOOPS_FIXUPPPCTLS();
        MAINLOOPS_RESIZEEMPLIST();
        // The employee list and the scroll bar grew with the window: all of it is drawn again.
        const Rect area{SmallInt(port.top + 40), port.left, port.bottom, port.right};
        InvalWindowRect(EZWindow(), &area);
    } else {
        MAINLOOPS_RESIZEEMPLIST();
    }
}

// Item 4, the employee-list pop-up: its commands follow the name shown.
void PrepareListPopup() {
    MenuRef lists = GLOBALVARIABLES_NEWP7MENUS[kEmployeeListsPopupSlot];
    if (!lists) return;
    const Str255& name = TheTabData().title;
    SetMenuItemText(lists, 3, Str255::fromBytes("Add \"" + std::string(name.bytes()) + "\" to List"));
    auto enable = [&](SmallInt item, bool on) {
        if (on)
            EnableMenuItem(lists, item);
        else
            DisableMenuItem(lists, item);
    };
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!EqualString(name, Str255("Untitled"), false, false)) {
        bool inList = false;
        for (SmallInt row = 0; list && row < LRowCount(list) && !inList; ++row) {
            std::string text = platform::ListCellText(list, Cell{row, 0});
            if (!text.empty() && uint8_t(text[0]) == 3) text.erase(0, 1);
            if (!text.empty() && uint8_t(text[0]) == kReturn) text.erase(0, 1);
            inList = EqualString(Str255::fromBytes(text), name, false, false);
        }
        enable(6, true);
        enable(3, !inList);
        const bool masterList = GLOBALVARIABLES_THEDEFAULTS &&
                                EqualString(Str255(TheDefaults().fileNames[kFileEmployeeList]), Str255("Master List"),
                                            false, false);
        enable(4, inList && !masterList);
        enable(5, inList);
    } else {
        Cell cell{0, 0};
        const bool selected = list && LGetSelect(true, &cell, list);
        enable(3, false);
        enable(4, selected);
        enable(5, false);
        enable(6, false);
    }
    // The list commands and the employee commands are the login's only with
    // their rights: dimmed without them.
    if (!mainloops::DoorAllowed(mainloops::Door::EmployeeLists))
        for (SmallInt item = 1; item <= 4; ++item) enable(item, false);
    if (!mainloops::DoorAllowed(mainloops::Door::ChangeEmployee))
        for (SmallInt item = 5; item <= 6; ++item) enable(item, false);
}

// A click on the tab's scroll bar.
void TrackTabScrollBar(ControlHandle bar, ControlPartCode part, Point local) {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    if (part != kControlIndicatorPart) {
        ControlActionUPP action = mode == kModeLiabilities ? MAINLOOPS_LIABILITIESSCREENSCROLL
                                  : mode == kModeCompany   ? MAINLOOPS_EDITCOSCROLLTEXT
                                                           : MAINLOOPS_PPSCROLLTEXT;
        TrackControl(bar, local, action);
        return;
    }
    const SmallInt before = GetControlValue(bar);
    // The Liabilities tab's breakout rows follow the thumb; the amounts typed
    // into them are kept first.
    if (mode == kModeLiabilities) {
        LongArray5 amounts{}, kinds{}, typeWords{};
        V9CHECKROUTINES_DOWNLOADWCBREAKOUTS(amounts, kinds, typeWords);
    }
    TrackControl(bar, local, nullptr);
    const SmallInt after = GetControlValue(bar);
    if (mode == kModeLiabilities) {
        V9CHECKROUTINES_UPLOADWCBREAKOUTS();
        return;
    }
    if (mode == kModeCompany) {
        for (int k = 5; k <= 7; ++k) {
            Rect frame = GLOBALVARIABLES_G_MAINFRAMES[k];
            EraseRect(&frame);
            InvalWindowRect(EZWindow(), &frame);
        }
        return;
    }
    if (TEHandle te = TheTabData().activeText) {
        const SmallInt dv = SmallInt((before - after) * kCheckRowHeight);
        OffsetRect(&(**te).viewRect, 0, dv);
        OffsetRect(&(**te).destRect, 0, dv);
    }
    const Rect port = EZPortRect();
    InvalidateOnWhite(Rect{144, 195, port.bottom, SmallInt(port.right - 16)});
}

// The check grid's cell under a click (modes 2, 4 and 9); true when it took the click.
bool ClickInCheckGrid(Point p) {
    const Rect port = EZPortRect();
    const SmallInt right = SmallInt(port.right - 16);
    if (p.v <= 175 || p.h >= right) return false;
    const bool history = GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory;
    ControlHandle bar = TheTabData().scrollBar;
    const SmallInt row =
        SmallInt((p.v - 175) / kCheckRowHeight + 2 + (history ? 1 : 0) + (bar ? GetControlValue(bar) : 0));
    if (p.h > 550) {
        // The first rows of Pay History hold the pay-period ending date there;
        // elsewhere the column is the line's job pop-up.
        if (history && row < 4) {
            PROCESSPAYROLL_SELECTPPFIELD(row, 3);
            return true;
        }
        PROCESSPAYROLL_HANDLEJOBPOPUP(p);
        return false;
    }
    if (p.h <= 250) return false;
    const SmallInt column = p.h > 460 ? 3 : p.h > 385 ? 2 : 1;
    PROCESSPAYROLL_SELECTPPFIELD(row, column);
    return true;
}

// The Company tab's state-ID columns (frames 5 to 7).
bool InStateColumns(Point local) {
    for (int box = 1; box <= 3; ++box)
        if (PtInRect(local, &GLOBALVARIABLES_G_MAINFRAMES[box + 4])) return true;
    return false;
}

// A click anywhere outside the Company tab's state-ID columns ends the
// editing of an open cell, keeping its text: the keys typed after it never
// reach the cell, and the cell and its caret are drawn away.
// False when the cell refused what it holds (and stays open): the click does
// nothing else.
bool EndStateCellOutside(const EventRecord& event, WindowPtr window) {
    if (GLOBALVARIABLES_G_CURRENTMODE != kModeCompany || !EDITCOMPINFO_G_CURRENTSTATEEDIT) return true;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Point local = event.where;
    GlobalToLocal(&local);
    if (!InStateColumns(local)) {
        Rect box = GLOBALVARIABLES_G_MAINFRAMES[5];
        for (int frame = 6; frame <= 7; ++frame) UnionRect(&box, &GLOBALVARIABLES_G_MAINFRAMES[frame], &box);
        const bool closed = EDITCOMPINFO_CLOSESTATEIDBOX(0);
        InvalWindowRect(window, &box);
        if (!closed) {
            SetPort(saved);
            return false;
        }
    }
    SetPort(saved);
    return true;
}

void ContentClick(EventRecord& event, WindowPtr window, bool& handled) {
    if (!EndStateCellOutside(event, window)) {
        handled = true;
        return;
    }
    // The icon buttons first.
    SmallInt command = 0;
    Point where = event.where;
    if (MYICONUTILS_CHECKICONCLICK(command, where, window)) {
        if (command == 1 || command == kPermanentMainWindowIcon) {
            HandleIconHelp(true, false);
        } else if (command == 2) {
            TOOLBARSUPPORT_HANDLEICONMANUAL(0);
        } else if (command == 1003) {
            if (HandleModeSwitch(kModePayHistory, 0)) GLOBALVARIABLES_G_CURRENTMODE = kModePayHistory;
            if (GLOBALVARIABLES_EZEMPLIST) LSetDrawingMode(false, GLOBALVARIABLES_EZEMPLIST);
        } else {
            DispatchIconCommand(command);
        }
        handled = true;
        return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Point local = event.where;
    GlobalToLocal(&local);

    ControlHandle control = nullptr;
    FindControl(local, window, &control);
    GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = control ? GetControlValue(control) : 0;
    ControlHandle popup = nullptr;
    GetDialogItemAsControl(EZDialog(), kMainListPopupItem, &popup);
    if (control && control == popup) PrepareListPopup();
    if (FindDialogItem(EZDialog(), local) + 1 == kMainEmployeeListItem) {
        Cell cell{0, 0};
        GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE =
            GLOBALVARIABLES_EZEMPLIST && LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST) ? cell.v : -1;
    }

    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    if (mode == kModeCompany) {
        // The three state-ID columns are frames 5 to 7, where they are drawn and edited.
        for (int box = 1; box <= 3; ++box) {
            if (PtInRect(local, &GLOBALVARIABLES_G_MAINFRAMES[box + 4])) {
                EDITCOMPINFO_HANDLECLICKINSTATEIDBOX(local, false, SmallInt(box));
                handled = true;
                SetPort(saved);
                return;
            }
        }
    }
    // The HR tab's evaluations and HR-forms lists take the clicks in their
    // views and scroll bars as items 82 and 125.
    if (mode == kModeHR) {
        const std::pair<SmallInt, ListHandle> lists[] = {{82, HUMANRESOURCES_G_HRTABDATA.EvaluationList},
                                                         {125, HUMANRESOURCES_G_HRTABDATA.HRFormsList}};
        for (const auto& [item, list] : lists) {
            if (!list || platform::IsDialogItemHidden(EZDialog(), item)) continue;
            Rect area = (*list).rView;
            area.right = SmallInt(area.right + 15);
            if (!PtInRect(local, &area)) continue;
            LClick(local, event.modifiers, list);
            HUMANRESOURCES_V14HANDLEHRTABEVENT(event, item);
            handled = true;
            SetPort(saved);
            return;
        }
    }

    if (control && control == TheTabData().scrollBar) {
        TrackTabScrollBar(control, TestControl(control, local), local);
        handled = true;
        SetPort(saved);
        return;
    }
    // A click in a text field of the tab gives it the caret; a click into a
    // field that did not have it selects all of its text, as Tab does, so
    // that typing replaces it.
    for (VOVudTextHndl f = TheTabData().firstText; f; f = (**f).next) {
        TEHandle te = (**f).te;
        if (!te || !PtInRect(local, &(**te).viewRect)) continue;
        VOVudDLogRec& tab = TheTabData();
        const bool entered = tab.activeText != te;
        if (tab.activeText && entered)
            TEDeactivate(tab.activeText);
        else if (!tab.activeText && mode == kModeCompany && EDITCOMPINFO_G_CURRENTSTATEEDIT)
            EDITCOMPINFO_CLOSESTATEIDBOX(0);
        tab.activeText = te;
        TEActivate(te);
        if (mode != kModePayrollItems) {
            if (entered) {
                TESetSelect(0, 32767, te);
            } else {
                TEClick(local, (event.modifiers & shiftKey) != 0, te);
            }
        }
        handled = true;
    }
    if (!handled && IsCheckMode(mode)) handled = ClickInCheckGrid(local);
    SetPort(saved);
}

void MouseDown(EventRecord& event, bool& handled) {
    WindowPtr window = nullptr;
    const WindowPartCode part = FindWindow(event.where, &window);
    // On the Payroll Items tab the grid takes clicks in the main window first.
    if (window && window == EZWindow() && GLOBALVARIABLES_G_CURRENTMODE == kModePayrollItems &&
        V11VEASSISTANT_HANDLEVARIABLEEDITOREVENT(&event, 0)) {
        handled = true;
        return;
    }
    if (window && window == GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW)) {
        TOOLBARSUPPORT_HANDLETOOLBAR(event);
        handled = true;
        return;
    }
    // The start wizard takes the clicks in its window; the process-payroll
    // wizard runs its own loop while it is open.
    if (part != inMenuBar && window && GLOBALVARIABLES_V17WIZARDWINDOW &&
        window == GetDialogWindow(GLOBALVARIABLES_V17WIZARDWINDOW)) {
        handled = V17WIZARD_HANDLEV17WIZARD(event);
        return;
    }
    switch (part) {
        case inMenuBar:
            MAINLOOPS_NEWCHECKMENUS();
            MAINMENUS_DONEWCOMMAND(MenuSelect(event.where), event);
            MAINLOOPS_UNLOADER();
            handled = true;
            break;
        case inDrag:
            DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
            SelectWindow(window);
            handled = true;
            break;
        case inGrow:
            if (window == EZWindow()) GrowMainWindow(event);
            handled = true;
            break;
        case inContent:
            // The program is always the front program here: selecting the window is enough.
            if (window != FrontNonFloatingWindow()) {
                SelectWindow(window);
                HiliteWindow(window, true);
            }
            if (window == EZWindow()) ContentClick(event, window, handled);
            break;
        default:
            break;
    }
}

void KeyDown(EventRecord& event, bool& handled) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    // The process-payroll wizard takes the keys in its own loop, and the
    // start wizard has no field to type into.
    // The Payroll Items tab gets the key first, with the Command key only
    // Command-C, V and X: every other Command key goes to the menus.
    const bool clipboardKey = ch == 'c' || ch == 'C' || ch == 'v' || ch == 'V' || ch == 'x' || ch == 'X';
    if (mode == kModePayrollItems && (!(event.modifiers & cmdKey) || clipboardKey) &&
        V11VEASSISTANT_HANDLEVARIABLEEDITOREVENT(&event, 0)) {
        handled = true;
        return;
    }
    if ((event.modifiers & cmdKey) && mode != kModeWizardPayroll) {
        uint8_t key = ch;
        if (mode == kModeProcessPayroll && key == '=') key = '+';
        if ((key == 'f' || key == 'F') && mode != kModePayHistory) {
            // Command-F is the key of Edit > Find: the login needs its rights.
            if (mainloops::RefuseCommand(kEditMenu, kEditFindItem)) {
                handled = true;
                return;
            }
            // The find dialog chooses a row of the employee list, which the tab then loads.
            if (SmallInt found = LOTSOFEMPS_SELECTFROMFIND(); found >= 0 && GLOBALVARIABLES_EZEMPLIST) {
                if (mode == kModeEmployees) ++found;  // "New Employee Settings" is on top
                Cell previous{0, 0};
                const bool had = LGetSelect(true, &previous, GLOBALVARIABLES_EZEMPLIST);
                if (found < LRowCount(GLOBALVARIABLES_EZEMPLIST)) {
                    if (had) LSetSelect(false, previous, GLOBALVARIABLES_EZEMPLIST);
                    LSetSelect(true, Cell{found, 0}, GLOBALVARIABLES_EZEMPLIST);
                    if (!MULTIMAINDLOGS_SWAPEMPDATA(false, had ? previous : Point{-1, -1})) {
                        LSetSelect(false, Cell{found, 0}, GLOBALVARIABLES_EZEMPLIST);
                        if (had) LSetSelect(true, previous, GLOBALVARIABLES_EZEMPLIST);
                    }
                }
            }
            handled = true;
            return;
        }
        if (key == 'a' || key == 'A') {
            // Select All: all of the text of the field with the caret.
            TEHandle te = mainloops::EditableField();
            if (te && (**te).active) {
                GrafPtr saved = nullptr;
                GetPort(&saved);
                SetPortWindowPort(EZWindow());
                TESetSelect(0, 32767, te);
                SetPort(saved);
                handled = true;
                return;
            }
        }
        MAINLOOPS_NEWCHECKMENUS();
        MAINMENUS_DONEWCOMMAND(mainloops::MenuKeyForLogin(SmallInt(key)), event);
        MAINLOOPS_UNLOADER();
        handled = true;
        return;
    }
    if (!FrontNonFloatingWindow()) return;
    if (mode == kModeReports && ch != kBackspace && ch != kTab && ch != '/' && !(ch >= '0' && ch <= '9')) {
        handled = true;
        return;
    }
    VOVudDLogRec& tab = TheTabData();
    if (IsCheckMode(mode) && tab.scrollBar) {
        ControlHandle bar = tab.scrollBar;
        const SmallInt before = GetControlValue(bar);
        if (ch == kPageUp) MAINLOOPS_PPSCROLLTEXT(bar, kControlPageUpPart);
        if (ch == kPageDown) MAINLOOPS_PPSCROLLTEXT(bar, kControlPageDownPart);
        if (ch == kHome) SetControlValue(bar, 0);
        if (ch == kEnd) SetControlValue(bar, GetControlMaximum(bar));
        if ((ch == kHome || ch == kEnd) && GetControlValue(bar) != before) InvalidateOnWhite(CheckArea());
    }
    // The Company tab's open state-ID cell takes the keys: Tab opens the
    // next cell of the row (after the last, the tab's first field).
    if (mode == kModeCompany && !tab.activeText && EDITCOMPINFO_G_CURRENTSTATEEDIT) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(EZWindow());
        if (ch == kTab && platform::TabGoesBack(event)) {
            // Shift-Tab: the cell before on the row; before the first, the
            // tab's field before its first one (round to its last).
            const SmallInt before = SmallInt(EDITCOMPINFO_G_CURRENTSTATEPART - 1);
            EDITCOMPINFO_HANDLECLICKINSTATEIDBOX(Point{0, 0}, true, before < 1 ? SmallInt(0) : before);
            if (before < 1 && tab.activeText) TabAmongFields(true);
        } else if (ch == kTab) {
            const SmallInt next = SmallInt(EDITCOMPINFO_G_CURRENTSTATEPART + 1);
            EDITCOMPINFO_HANDLECLICKINSTATEIDBOX(Point{0, 0}, true, next > 3 ? SmallInt(0) : next);
        } else if (ch >= ' ' || ch == kBackspace || IsCaretMove(ch)) {  // a cell holds one line
            TEKey(SmallInt(ch), EDITCOMPINFO_G_CURRENTSTATEEDIT);
            if (!IsCaretMove(ch) && !tab.changed) {
                tab.changed = true;
                MYICONUTILS_ENABLEICON(1005);
            }
        }
        SetPort(saved);
        handled = true;
        return;
    }
    // Only the active field takes keys.
    if (!tab.activeText || !(**tab.activeText).active) return;
    if (ch == kTab) {
        const bool backwards = platform::TabGoesBack(event);
        if (IsCheckMode(mode)) {
            MAINLOOPS_HANDLEPPTAB(backwards);
        } else {
            // The older Employees layout: Tab out of a wage field typed into
            // recomputes the other one.
            if (mode == kModeEmployees && GLOBALVARIABLES_G_WAGESCHANGED) {
                const SmallInt index = IndexOf(FieldOfTE(tab.activeText));
                if (index == 7 || index == 8) AdjustAnnual(index == 7);
            }
            TabAmongFields(backwards);
        }
        handled = true;
        return;
    }
    VOVudTextHndl field = FieldOfTE(tab.activeText);
    if (field && MAINLOOPS_ALLOWCHAR(ch, field)) {
        TEKey(SmallInt(ch), tab.activeText);
        handled = true;
        if (!IsCaretMove(ch)) {
            if (IsCheckMode(mode)) {
                if (!GLOBALVARIABLES_PROCESSDIRTY) PROCESSPAYROLL_DIRTYPROCESS();
            } else if (!tab.changed) {
                tab.changed = true;
                MYICONUTILS_ENABLEICON(1005);
            }
        }
    } else if (IsCheckMode(mode) && (ch == kEnter || ch == kReturn)) {
        MAINLOOPS_HANDLEPPTAB();
        handled = true;
    } else if (field && ch >= 0x20 && ch != 0x7F) {
        // A character the field does not keep, or one past its length, is
        // refused with a beep, not dropped without a word.
        SysBeep(1);
    }
}

// The main loop's wait: a stop asked for (^C, SIGTERM) ends it with no
// event, and the program ends at its safe point after it (RunPayroll).
bool MainLoopWaitNextEvent(EventRecord& event, UInt32 sleep) {
    const platform::MainLoopWait safePoint;
    return WaitNextEvent(everyEvent, &event, sleep, nullptr);
}

}  // namespace

void MAINLOOPS_NEWMAIN() {
    if (!EZDialog() || !GLOBALVARIABLES_EZDATAHANDLE) {
        // Before the company window opens only the menus and the updates are served.
        EventRecord event{};
        if (!MainLoopWaitNextEvent(event, kCaretSleep)) return;
        if (event.what == updateEvt) DotheUpdate(event);
        if (event.what == kHighLevelEvent) MAINMENUS_DOHIGHLEVELEVENT(event);
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            if (FindWindow(event.where, &window) == inMenuBar) MAINMENUS_DONEWCOMMAND(MenuSelect(event.where), event);
        }
        if ((event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey))
            MAINMENUS_DONEWCOMMAND(mainloops::MenuKeyForLogin(SmallInt(event.message & charCodeMask)), event);
        return;
    }
    // 1.
    HLock(GLOBALVARIABLES_EZDATAHANDLE);
    struct Unlock {
        ~Unlock() {
            if (GLOBALVARIABLES_EZDATAHANDLE) HUnlock(GLOBALVARIABLES_EZDATAHANDLE);
        }
    } unlock;
    // 2. 3. With no caret to blink the loop waits for the next event.
    const bool blinking = IdleWork();
    EventRecord event{};
    if (!MainLoopWaitNextEvent(event, blinking ? kCaretSleep : kSleepUntilEvent)) return;
    const bool isKey = event.what == keyDown || event.what == autoKey;
    // 4.
    if (!isKey && HMHELPMANAGER_HMPROCESSEVENT(event, UPDATEER_G_HMMAINHELPDATA)) return;
    bool handled = false;
    WindowPtr toolbar = GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW);
    switch (event.what) {
        case osEvt:  // 5. A resume: the program is the only one here and already in front.
            break;
        case kHighLevelEvent:  // 6.
            handled = true;
            MAINMENUS_DOHIGHLEVELEVENT(event);
            break;
        case mouseDown:  // 7.
            MouseDown(event, handled);
            if (handled && !IsDialogEvent(&event)) return;
            break;
        case activateEvt:
        case updateEvt: {  // 8. 9.
            WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
            if (toolbar && window == toolbar) {
                TOOLBARSUPPORT_HANDLETOOLBAR(event);
                return;
            }
            if (event.what == updateEvt) {
                DotheUpdate(event);
            } else {
                if (TEHandle te = TheTabData().activeText) {
                    if (window == EZWindow() && (event.modifiers & activeFlag))
                        TEActivate(te);
                    else
                        TEDeactivate(te);
                }
                Rect r{};
                GetWindowPortBounds(window, &r);
                InvalWindowRect(window, &r);
            }
            handled = true;
            return;
        }
        case keyDown:
        case autoKey:  // 10.
            KeyDown(event, handled);
            break;
        default:
            break;
    }
    // 11.
    if (toolbar && reinterpret_cast<WindowPtr>(event.message) == toolbar && event.what != kHighLevelEvent) {
        TOOLBARSUPPORT_HANDLETOOLBAR(event);
        return;
    }
    // 12.
    DialogPtr hitDialog = nullptr;
    DialogItemIndex item = 0;
    if (!handled && IsDialogEvent(&event)) {
        const DialogItemIndex focus = EZDialog() ? GetDialogKeyboardFocusItem(EZDialog()) : 0;
        if (DialogSelect(&event, &hitDialog, &item)) handled = true;
        // A click into another text field of the window selects all of its
        // text, as Tab does, so that typing replaces it.
        if (event.what == mouseDown && hitDialog && hitDialog == EZDialog() && item > 0 && item != focus &&
            GetDialogKeyboardFocusItem(hitDialog) == item)
            SelectDialogItemText(hitDialog, item, 0, 32767);
    }
    // 13. The employee list does not take keys (but on the Pay History tab).
    if (isKey && hitDialog == EZDialog() && item == kMainEmployeeListItem) item = 0;
    // 14.
    if (handled && hitDialog == EZDialog() && item > 0) MAINLOOPS_HANDLEEZWINDOW(item, event);
    if (handled && item > 0) MAINLOOPS_UNLOADER();
}

namespace {
void LeavePayHistory() {
    if (!NEWEDITYTD_ASKTOSAVE()) return;
    // Saved or dropped: the closer does not ask again.
    GLOBALVARIABLES_PROCESSDIRTY = false;
    HandleModeSwitch(kModeEmployees, 2);
}
}  // namespace

void MAINLOOPS_HANDLEEZWINDOW(SmallInt item, EventRecord& event) {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    // 1. The button under the list: back to the start wizard.
    if (item == kMainWizardButtonItem) {
        if (HandleModeSwitch(kModeNoTab, 0)) V17WIZARD_REOPENV17WIZARD();
        return;
    }
    // 2. The Employees tab's button to the Payroll Items tab; its other items.
    if (mode == kModeEmployees && item == 76) {
        HandleModeSwitch(kModePayrollItems, 0);
        return;
    }
    if (mode == kModeEmployees && (item > kMainSharedItems || item == -1)) {
        MAINLOOPS_V14HANDLEEMPLOYEETABEVENT(event, item);
        return;
    }
    // 3. The HR tab's own items.
    if (mode == kModeHR && item > kMainSharedItems) {
        HUMANRESOURCES_V14HANDLEHRTABEVENT(event, item);
        return;
    }
    // 4. The wizard's pay run takes only its own items.
    if (mode == kModeWizardPayroll && item != 20 && item != 22 && item != 23) {
        SysBeep(1);
        return;
    }
    // 5-6. The list pop-up and the employee list.
    if (mainloops::HandleSharedListItems(item)) return;
    // 7. The help button.
    if (item == kMainHelpItem) {
        HandleIconHelp(true, false);
        return;
    }
    // The Payroll Items tab's own items (its display pop-up).
    if (mode == kModePayrollItems && item > kMainSharedItems) {
        V11VEASSISTANT_HANDLEVARIABLEEDITOREVENT(&event, item);
        return;
    }
    // The Company tab's own items.
    if (mode == kModeCompany && item > kMainSharedItems) {
        EDITCOMPINFO_HANDLECOMPANYDIALOG(item, event);
        return;
    }
    // Pay History's Done button: an edited check is saved, kept or dropped first.
    if (mode == kModePayHistory && item == 17) {
        LeavePayHistory();
        return;
    }
    if (mode == kModePayHistory && item > kMainSharedItems) {
        NEWEDITYTD_HANDLEEDITYTD(item, event);
        return;
    }
    if ((mode == kModeProcessPayroll || mode == kModeWizardPayroll) && item > kMainSharedItems) {
        PROCESSPAYROLL_HANDLEPROCESSPAYROLL(item, event);
        return;
    }
    if (mode == kModeReports && item > kMainSharedItems) {
        P7REPORTS_HANDLEREPORTSDIALOG(item, event);
        return;
    }
    if (mode == kModeLiabilities && item > kMainSharedItems) {
        V9CHECKROUTINES_HANDLEWRITECHECKS(event, item);
        return;
    }
}

bool MAINLOOPS_ALLOWCHAR(uint8_t ch, VOVudTextHndl field) {
    if (ch == kBackspace || ch == kForwardDelete || IsCaretMove(ch)) return true;
    if (ch == kEnter || ch == kReturn) return MAINLOOPS_MULTILINETE(field);
    // Any other control character (Escape, the page keys, Help, the function
    // keys) types nothing, so it changes nothing.
    if (ch < ' ') return false;
    const bool digit = ch >= '0' && ch <= '9';
    switch ((**field).kind) {
        case 1:
            if (!(digit || ch == '/')) return false;
            break;
        case 2:
            if (!(digit || ch == ',' || ch == '-' || ch == '.')) return false;
            break;
        case 3:
            if (!(digit || ch == ',')) return false;
            break;
        default:
            break;
    }
    TEHandle te = (**field).te;
    if (te && (**te).selStart == (**te).selEnd && (**te).teLength >= (**field).maxLength) return false;
    return true;
}

bool MAINLOOPS_MULTILINETE(VOVudTextHndl field) {
    if (!field || !(**field).te) return false;
    const Rect& view = (**(**field).te).viewRect;
    return view.bottom - view.top > 18;
}

namespace {
// The row below a line's own one where Tab keeps the caret on the line: from
// the line's own row (offset 0) to its first extra row, from there (or from
// its own row when it has only the second) to its second extra row; false
// when the caret is in the last row of the line.
bool StepWithinLine(YTDRecInMemHndl line, SmallInt offset, SmallInt& rowOffset) {
    const bool first = (**line).diff1On;
    const bool second = (**line).diff2On;
    const SmallInt secondRow = first ? 2 : 1;
    const bool inFirst = first && offset == 1;
    const bool inSecond = second && offset == secondRow;
    if (first && !inFirst && !inSecond) {
        rowOffset = 1;
        return true;
    }
    if (second && !inSecond) {
        rowOffset = secondRow;
        return true;
    }
    return false;
}
}  // namespace

bool MAINLOOPS_TABWITHIN(SmallInt& rowOffset) {
    VOVudDLogRec& tab = TheTabData();
    const auto line = static_cast<YTDRecInMemHndl>(tab.focusedLine);
    if (!line || reinterpret_cast<intptr_t>(line) < 0) return false;
    const SmallInt offset = tab.extraRow1 ? 1 : tab.extraRow2 ? SmallInt((**line).diff1On ? 2 : 1) : 0;
    return StepWithinLine(line, offset, rowOffset);
}

namespace mainloops {

// Rows a line of the check takes before the next one starts.
SmallInt RowsOfLine(YTDRecInMemHndl line) {
    SmallInt rows = SmallInt(1 + ((**line).diff1On ? 1 : 0) + ((**line).diff2On ? 1 : 0));
    if (YTDRecInMemHndl next = (**line).next) {
        const SmallInt kind = (**line).rec.kind, nextKind = (**next).rec.kind;
        const bool groupEnds = (kind != nextKind && (kind == 2 || kind == 3 || kind == 8)) ||
                               (kind != 2 && kind != 3 && kind != 8 && (nextKind == 2 || nextKind == 3));
        if (groupEnds) rows = SmallInt(rows + 3);
    }
    return rows;
}

SmallInt FirstLineRow() { return GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory ? 6 : 2; }

SmallInt RowOfLine(YTDRecInMemHndl target) {
    SmallInt row = FirstLineRow();
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line && line != target; line = (**line).next)
        row = SmallInt(row + RowsOfLine(line));
    return row;
}

SmallInt ColumnOfLine(YTDRecInMemHndl line) {
    const SmallInt kind = (**line).rec.kind;
    if (kind == 2 || kind == 3) return 3;
    return BITCHECKER_INCISPERSOMETHING((**line).itemTypeWord) ? 2 : 1;
}

namespace {
// A cell of the check grid as Tab sees it: the focused line (or the code of
// a row that is no line), the column and, on a line, the row below the
// line's own one (0 its own, 1 or 2 an extra row).
struct GridPlace {
    void* focus = nullptr;
    SmallInt column = 0;
    SmallInt offset = 0;
    bool operator==(const GridPlace&) const = default;
};

bool InPayHistory() { return GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory; }

GridPlace LineStart(YTDRecInMemHndl line, SmallInt offset) { return GridPlace{line, ColumnOfLine(line), offset}; }

// Where the caret stands: the focused line or code, the column told by the
// active field's right edge, and on a line the extra row it is in.
GridPlace CaretPlace() {
    VOVudDLogRec& tab = TheTabData();
    const SmallInt right = tab.activeText ? (**tab.activeText).viewRect.right : 0;
    const long code = processpayroll::CodeOf(tab.focusedLine);
    GridPlace at{tab.focusedLine, 1, 0};
    if (code <= -3) {
        at.column = right > 460 ? 3 : right > 400 ? 2 : 1;
    } else if (code == -2) {
        at.column = 3;
    } else if (code == 0) {
        at.focus = nullptr;
        at.column = right > 350 ? 2 : 1;
    } else if (code == -1) {
        at.column = right > 385 ? 2 : 1;
    } else {
        const auto line = static_cast<YTDRecInMemHndl>(tab.focusedLine);
        at.column = right > 455 ? 3 : right > 385 ? 2 : 1;
        at.offset = tab.extraRow1 ? 1 : tab.extraRow2 ? SmallInt((**line).diff1On ? 2 : 1) : 0;
    }
    return at;
}

// The cell Tab moves the caret to from a cell; none with no line on the
// check, or from no field outside Pay History.
std::optional<GridPlace> NextPlace(const GridPlace& at) {
    YTDRecInMemHndl first = GLOBALVARIABLES_FIRSTYTD;
    if (!first) return std::nullopt;
    const long code = processpayroll::CodeOf(at.focus);
    if (code <= -3) {
        // The hours rows: along the row, then the next row's first cell;
        // after the last row the first line.
        if (at.column < 3) return GridPlace{at.focus, SmallInt(at.column + 1), 0};
        return code == -5 ? LineStart(first, 0) : GridPlace{processpayroll::RowCode(code - 1), 1, 0};
    }
    if (code == -2) return GridPlace{first, SmallInt(((**first).rec.empFlags & 2) ? 2 : 1), 0};
    if (code == 0) {
        if (!InPayHistory()) return std::nullopt;
        return at.column < 2 ? GridPlace{nullptr, 2, 0} : GridPlace{processpayroll::RowCode(-2), 3, 0};
    }
    if (code == -1) return at.column < 2 ? GridPlace{at.focus, 2, 0} : LineStart(first, 0);
    const auto line = static_cast<YTDRecInMemHndl>(at.focus);
    const SmallInt kind = (**line).rec.kind;
    const bool lastColumn = at.column >= 3 || (at.column == 2 && kind != 2 && kind != 3);
    // Not in its last column the caret stays in the row it is in.
    if (!lastColumn) return GridPlace{line, SmallInt(at.column + 1), at.offset};
    if (YTDRecInMemHndl next = (**line).next) {
        SmallInt offset = 0;
        if (StepWithinLine(line, at.offset, offset)) return LineStart(line, offset);
        return LineStart(next, 0);
    }
    const bool toHours = GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags & (1 << 2)) != 0;
    return toHours ? GridPlace{processpayroll::RowCode(-1), 1, 0} : LineStart(first, 0);
}

GridCell CellOf(const std::optional<GridPlace>& place) {
    if (!place) return GridCell{-1, -1};
    const long code = processpayroll::CodeOf(place->focus);
    const SmallInt hours = MAINLOOPS_RETURNHOURSLINE();
    if (code <= -3) return GridCell{SmallInt(hours + 1 + (-code - 3)), place->column};
    if (code == -2 || code == 0) return GridCell{3, place->column};
    if (code == -1) return GridCell{hours, place->column};
    return GridCell{SmallInt(RowOfLine(static_cast<YTDRecInMemHndl>(place->focus)) + place->offset), place->column};
}

// The cell Shift-Tab moves the caret to: the one Tab came from. Tab's order
// runs from the grid's first cell (the posted check's number on Pay History,
// else the first line's first cell) through the lines (with the preference
// the hours row after them) until Tab wraps round; Shift-Tab goes back along
// it, and from its first cell round to its last, the cell Tab wraps from. A
// cell out of that order (a row of hours Tab leaves for the first line but
// never comes to, a column Tab passes by) goes back to the cell Tab comes to
// it from; the first of such a run to the cell before the one where Tab goes
// on from it into the order, or to the order's last cell where that is the
// cell Tab wraps to.
std::optional<GridPlace> PreviousPlace(const GridPlace& at) {
    YTDRecInMemHndl first = GLOBALVARIABLES_FIRSTYTD;
    if (!first) return std::nullopt;
    const long atCode = processpayroll::CodeOf(at.focus);
    if (atCode == 0 && !InPayHistory()) return std::nullopt;
    // Every cell of the grid.
    std::vector<GridPlace> cells;
    for (YTDRecInMemHndl line = first; line; line = (**line).next) {
        std::vector<SmallInt> offsets{0};
        if ((**line).diff1On) offsets.push_back(1);
        if ((**line).diff2On) offsets.push_back(SmallInt((**line).diff1On ? 2 : 1));
        for (SmallInt offset : offsets)
            for (SmallInt column = 1; column <= 3; ++column) cells.push_back(GridPlace{line, column, offset});
    }
    for (SmallInt column = 1; column <= 2; ++column) cells.push_back(GridPlace{processpayroll::RowCode(-1), column, 0});
    for (long code = -3; code >= -5; --code)
        for (SmallInt column = 1; column <= 3; ++column)
            cells.push_back(GridPlace{processpayroll::RowCode(code), column, 0});
    if (InPayHistory()) {
        cells.push_back(GridPlace{nullptr, 1, 0});
        cells.push_back(GridPlace{nullptr, 2, 0});
        cells.push_back(GridPlace{processpayroll::RowCode(-2), 3, 0});
    }
    // Tab's order from the grid's first cell; wrap is where Tab goes from its last.
    std::vector<GridPlace> order;
    std::optional<GridPlace> wrap = InPayHistory() ? GridPlace{nullptr, 1, 0} : LineStart(first, 0);
    while (wrap && std::find(order.begin(), order.end(), *wrap) == order.end() && order.size() <= cells.size()) {
        order.push_back(*wrap);
        wrap = NextPlace(*wrap);
    }
    auto before = [&](const GridPlace& cell) -> std::optional<GridPlace> {
        const auto it = std::find(order.begin(), order.end(), cell);
        if (it == order.end()) return std::nullopt;
        return order[std::size_t(platform::TabStep(int(it - order.begin()), int(order.size()), true))];
    };
    if (auto back = before(at)) return back;
    for (const GridPlace& cell : cells)
        if (NextPlace(cell) == std::optional<GridPlace>(at)) return cell;
    std::optional<GridPlace> p = at;
    for (std::size_t k = 0; p && k <= cells.size(); ++k) {
        p = NextPlace(*p);
        if (p && p == wrap) return order.back();
        if (auto back = p ? before(*p) : std::nullopt) return back;
    }
    return std::nullopt;
}
}  // namespace

GridCell NextGridCell() { return CellOf(NextPlace(CaretPlace())); }

GridCell PreviousGridCell() { return CellOf(PreviousPlace(CaretPlace())); }
namespace {
// The check grid scrolls so that the field being edited shows in the check
// area: back to the top when the field lies above it, then a page down at a
// time while it lies below. The field is then active with its text selected.
void ScrollFieldIntoView() {
    if (!GLOBALVARIABLES_EZDATAHANDLE || !EZDialog()) return;
    TEHandle te = TheTabData().activeText;
    if (!te) return;
    const Rect area = processpayroll::CheckAreaRect();
    auto shown = [&] {
        const Rect v = (**te).viewRect;
        return PtInRect(Point{v.top, v.left}, &area) || PtInRect(Point{v.bottom, v.right}, &area);
    };
    if (!shown()) {
        ControlHandle bar = TheTabData().scrollBar;
        if (bar && (**te).viewRect.top < area.top) {
            const SmallInt steps = GetControlValue(bar);
            SetControlValue(bar, 0);
            for (Rect* r : {&(**te).destRect, &(**te).viewRect}) OffsetRect(r, 0, SmallInt(steps * kCheckRowHeight));
            processpayroll::RedrawCheckArea();
        }
        while (bar && !shown() && (**te).viewRect.top >= area.bottom) {
            const SmallInt before = GetControlValue(bar);
            MAINLOOPS_PPSCROLLTEXT(bar, kControlPageDownPart);
            if (GetControlValue(bar) == before) break;  // the grid's end
        }
        // A page is taller than the check area: a field that a page carried
        // past the area's top comes back a row at a time.
        while (bar && !shown() && (**te).viewRect.bottom <= area.top) {
            const SmallInt before = GetControlValue(bar);
            MAINLOOPS_PPSCROLLTEXT(bar, kControlUpButtonPart);
            if (GetControlValue(bar) == before) break;
        }
    }
    TEActivate(te);
    TESetSelect(0, 255, te);
}
}  // namespace

}  // namespace mainloops

SmallInt MAINLOOPS_RETURNHOURSLINE() {
    SmallInt row = 2;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
        row = SmallInt(row + mainloops::RowsOfLine(line));
    row = SmallInt(row + 3);
    if (GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory) row = SmallInt(row + 4);
    return row;
}

void MAINLOOPS_HANDLEPPTAB(bool backwards) {
    const mainloops::GridCell cell = backwards ? mainloops::PreviousGridCell() : mainloops::NextGridCell();
    if (cell.row < 0) return;
    PROCESSPAYROLL_SELECTPPFIELD(cell.row, cell.column);
    mainloops::ScrollFieldIntoView();
}

void MAINLOOPS_FIXUPPPCTLS() {
    ControlHandle bar = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().scrollBar : nullptr;
    if (!bar) return;
    const Rect port = EZPortRect();
    Rect r{};
    GetControlBounds(bar, &r);
    SizeControl(bar, 16, SmallInt(port.bottom - r.top - 16));
    MoveControl(bar, SmallInt(port.right - 15), r.top);
    // The lines that no longer show (or now show) at the new height, counted
    // as the tab counted them when it loaded the check.
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    int maximum = 0;
    if (mode == kModeProcessPayroll) {
        maximum = processpayroll::CheckScrollMaximum();
    } else if (mode == kModeWizardPayroll) {
        maximum = MAINLOOPS_COUNTRECINMEMHNDLS();
    } else {
        SmallInt lines = 0;
        for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) ++lines;
        maximum = (lines + 26) - updateer::CheckRowsShown(port.bottom) + 1;
    }
    const SmallInt before = GetControlValue(bar);
    SetControlMaximum(bar, SmallInt(std::max(0, maximum)));
    // Fewer rows to scroll may have moved the lines back up: the field being
    // edited moves with them.
    const SmallInt after = GetControlValue(bar);
    if (TEHandle te = after != before ? TheTabData().activeText : nullptr) {
        const SmallInt dv = SmallInt((before - after) * kCheckRowHeight);
        OffsetRect(&(**te).viewRect, 0, dv);
        OffsetRect(&(**te).destRect, 0, dv);
    }
}

void MAINLOOPS_RESIZEEMPLIST() {
    DialogPtr dialog = EZDialog();
    if (!dialog) return;
    Rect port = EZPortRect();
    port.top = SmallInt(port.top + 50);
    // The help button sits at the bottom, 5 pixels above the window's edge.
    const Rect help = MYICONUTILS_GETICONLOCATION(kPermanentMainWindowIcon);
    const SmallInt iconHeight = SmallInt(help.bottom - help.top);
    if (iconHeight > 0) {
        Rect moved = help;
        OffsetRect(&moved, 0, SmallInt(port.bottom - 5 - help.bottom));
        MYICONUTILS_RELOCATEICON(kPermanentMainWindowIcon, moved);
    }
    Rect list = platform::DialogItemRect(dialog, kMainEmployeeListItem);
    const SmallInt width = SmallInt(list.right - list.left);
    int height = (port.bottom - port.top) - 5 - iconHeight - 5 + 30 - list.top;
    height = std::max(0, height - height % kListRowHeight);
    list.bottom = SmallInt(list.top + height);
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, kMainEmployeeListItem, &kind, &h, &box);
    SetDialogItem(dialog, kMainEmployeeListItem, kind, h, &list);
    if (ListHandle emps = GLOBALVARIABLES_EZEMPLIST) {
        LSize(SmallInt(width - 15), SmallInt(height), emps);
        Rect view{list.top, list.left, list.bottom, SmallInt(list.right - 15)};
        SetListViewBounds(emps, &view);
    }
    // A list box fits its list (frame and scroll bar) to the control: the
    // control takes the list's new size too.
    ControlHandle listBox = nullptr;
    if (GetDialogItemAsControl(dialog, kMainEmployeeListItem, &listBox) == noErr && listBox) {
        Rect bounds{};
        GetControlBounds(listBox, &bounds);
        if (bounds.bottom - bounds.top != height)
            SizeControl(listBox, SmallInt(bounds.right - bounds.left), SmallInt(height));
    }
    if (GLOBALVARIABLES_G_CURRENTMODE != kModePayHistory) {
        // The button's item moves with its control, so that a click where it
        // is drawn finds it.
        const Rect b = platform::DialogItemRect(dialog, kMainWizardButtonItem);
        const SmallInt right =
            GLOBALVARIABLES_G_CURRENTMODE == kModeLiabilities ? GLOBALVARIABLES_G_MAINFRAMES[1].right : list.right;
        const Rect whole = EZPortRect();
        UTILITIES_MOVECONTROLASDIALOGITEM(dialog, kMainWizardButtonItem, SmallInt(right - (b.right - b.left)),
                                          SmallInt(whole.bottom - 12 - (b.bottom - b.top)));
    }
    const Rect whole = EZPortRect();
    Rect below{SmallInt(whole.top + 50), whole.left, whole.bottom, whole.right};
    EraseRect(&below);
    InvalWindowRect(EZWindow(), &below);
}

void MAINLOOPS_RESIZEREPORTSLIST(bool resizeNow) {
    DialogPtr dialog = EZDialog();
    if (!dialog || !GLOBALVARIABLES_EZDATAHANDLE) return;
    const Rect port = EZPortRect();
    Rect list = platform::DialogItemRect(dialog, 21);
    const int height = ((port.bottom - port.top - 5 - list.top) / kListRowHeight - 1) * kListRowHeight;
    list.bottom = SmallInt(list.top + std::max(0, height));
    if (resizeNow) {
        if (ListHandle reports = TheTabData().list) LSize(SmallInt(list.right - list.left - 15), SmallInt(height), reports);
        InvalWindowRect(EZWindow(), &list);
        TheTabData().frames[1].bottom = SmallInt(list.bottom + 8);
    } else {
        DialogItemType kind = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, 22, &kind, &h, &box);
        box.bottom = SmallInt(list.bottom + 8);
        SetDialogItem(dialog, 22, kind, h, &box);
    }
}

void MAINLOOPS_CHECKEZCURSOR() {}
void MAINLOOPS_UNLOADER() {}

bool MAINLOOPS_USESMALLDIALOGFONT(SmallInt mode, SmallInt item) {
    const bool everyTab = item > 8 || item == 5;
    switch (mode) {
        case kModeProcessPayroll:
        case kModeWizardPayroll: return everyTab && item != 17;
        case kModeReports:
            return everyTab && !((item >= 29 && item <= 31) || (item >= 34 && item <= 36) || item == 38 || item == 39);
        case kModePayHistory: return false;
        case kModePayrollItems: return everyTab && item != 21 && item != 22;
        default: return everyTab;
    }
}

bool MAINLOOPS_USESMALLDIALOGBOLD(SmallInt mode, SmallInt item) {
    auto in = [item](std::initializer_list<SmallInt> items) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    switch (mode) {
        case kModeEmployees: return in({51, 62, 63, 64});
        case kModeReports: return in({16, 20, 24, 26, 42, 43, 47});
        case kModeCompany: return in({16, 17, 18});
        case kModeLiabilities: return in({17, 18, 20, 22, 24, 38, 39, 40});
        default: return false;
    }
}

void DispatchIconCommand(SmallInt command) {
    // An icon the login may not use is refused, whichever tab shows it.
    if (!mainloops::IconCommandAllowed(command)) {
        mainloops::ShowRefusal();
        return;
    }
    if (command >= 2100 && command <= 2199) {
        HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(command);
        return;
    }
    if (command >= 1500 && command <= 1599) {
        V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(command);
        return;
    }
    if (command >= 1200 && command <= 1299) {
        V11VEASSISTANT_HANDLEPAYROLLITEMSICONCOMMAND(command);
        return;
    }
    if (command >= 1000 && command <= 1099) {
        MULTIMAINDLOGS_HANDLEEMPLOYEEICONCOMMAND(command);
        return;
    }
    if (command >= 1100 && command <= 1199) {
        EDITCOMPINFO_HANDLECOMPANYICONCOMMAND(command);
        return;
    }
    if (command >= 1300 && command <= 1399) {
        PROCESSPAYROLL_HANDLEPROCESSPAYROLLICONCOMMAND(command);
        return;
    }
    if (command >= 1400 && command <= 1499) {
        P7REPORTS_HANDLEREPORTSICONCOMMAND(command);
        return;
    }
    if (command >= 1600 && command <= 1699) {
        NEWEDITYTD_HANDLEPAYHISTORYICONCOMMAND(command);
        return;
    }
    // Any other command belongs to no tab and does nothing.
}
