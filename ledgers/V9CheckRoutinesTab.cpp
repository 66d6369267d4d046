// The Liabilities tab on screen: its popups and stored-payment list, the
// breakout rows, the period fields, and the commands of its icons and items.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "items/V11VEAssistant.h"
#include "ledgers/EFTPSLink.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "ledgers/V9CheckEdit.h"
#include "ledgers/V9CheckRoutines.h"
#include "ledgers/V9Registers.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kEmployeeListMenu = 418;
constexpr SmallInt kPeriodMenu = 419;
constexpr SmallInt kFirstListEntry = 8;    // the first employee list of the lists menu
constexpr SmallInt kListsMenuSlot = 14;
constexpr SmallInt kFirstDeductionItem = 8;  // menu 415: deduction 1
// These positions in the breakout item menu are fixed. HandleRowPopup turns them into item codes,
// while SETSUMENU5 and RETURNSTRFROMTITLE turn codes back into positions, so a line added or moved
// in the menu has to be followed in all three.
constexpr SmallInt kPenItem = 3;
constexpr SmallInt kIntItem = 4;
constexpr SmallInt kAdvEICItem = 6;
constexpr SmallInt kCheckDateField = 3;
constexpr SmallInt kCheckNumberField = 4;
constexpr SmallInt kPayeeField = 5;
constexpr SmallInt kAmountField = 6;
constexpr SmallInt kAddressField = 7;
constexpr SmallInt kMemoField = 8;
// Visible row k has its amount in field 8 + k, so fields 9 to 15 belong to the places on screen
// and not to fixed breakout rows. Which row a field shows depends on the scroll bar.
constexpr SmallInt kFirstRowField = 9;
constexpr SmallInt kLastField = 15;
constexpr SmallInt kPopupTextSize = 10;

constexpr const char* kNoValidPeriod =
    "You can't do that until you enter a valid date or select a month or quarter from the popup menu.";

// The data handle is tested first because the tab's other state hangs on it. Most of the
// V9CHECKROUTINES entry points return early on this test, so they may be called while another mode
// is on screen.
bool TabOpen() { return GLOBALVARIABLES_EZDATAHANDLE && EZDialog() && GLOBALVARIABLES_G_CURRENTMODE == kModeLiabilities; }

// Tab menu n (1 employee lists, 2 periods, 3 months, 4 quarters, 5 breakout items).
MenuRef& TabMenu(int n) { return TheTabData().menus[n - 1]; }

// Null when there is no tab data. FieldText then gives an empty string, and SetField and Focus do
// nothing, so callers need no test of their own.
VOVudTextHndl Field(SmallInt n) {
    return GLOBALVARIABLES_EZDATAHANDLE ? UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n) : nullptr;
}

Str255 FieldText(SmallInt n) {
    // The last argument of UTILITIES_TEXTFIELDSTRING sets the direction: true reads the field into
    // the string, false, as in SetField, writes the string to the field.
    Str255 text;
    if (VOVudTextHndl field = Field(n)) UTILITIES_TEXTFIELDSTRING((**field).te, text, true);
    return text;
}

void SetField(SmallInt n, const Str255& text) {
    Str255 copy = text;
    if (VOVudTextHndl field = Field(n)) UTILITIES_TEXTFIELDSTRING((**field).te, copy, false);
}

// Gives field n the focus with all of its text selected.
void Focus(SmallInt n) {
    VOVudTextHndl field = Field(n);
    if (!field) return;
    VOVudDLogRec& tab = TheTabData();
    // The field that had the focus is deactivated first, so two fields never show a selection or
    // caret at once. A field that already has the focus is only activated and selected again.
    if (tab.activeText && tab.activeText != (**field).te) TEDeactivate(tab.activeText);
    tab.activeText = (**field).te;
    TEActivate(tab.activeText);
    // TextEdit cuts the end of the selection back to the length of the text, so 32767 selects
    // everything whatever the length.
    TESetSelect(0, 32767, tab.activeText);
}

SmallInt PopupValue(SmallInt item) { return EZControlValue(item); }

Str255 MenuText(MenuRef menu, SmallInt item) {
    Str255 text;
    // An item number outside the menu gives an empty string. A popup standing at 0, with nothing
    // chosen, therefore reads as empty text.
    if (menu && item >= 1 && item <= CountMenuItems(menu)) GetMenuItemText(menu, item, text);
    return text;
}

void AppendPlainItem(MenuRef menu, const Str255& text) {
    // AppendMenu treats characters such as ( ; / and ! as formatting. The item is added under a
    // plain placeholder and then given its real text, which SetMenuItemText takes literally, so a
    // list or deduction name with such characters appears as it was typed.
    AppendMenu(menu, Str255("x"));
    SetMenuItemText(menu, CountMenuItems(menu), text);
}

// A fresh copy of menu `id` in the menu list as a popup menu.
MenuRef FreshMenu(SmallInt id) {
    // A menu left in the menu list under this id by an earlier setup is taken out first, so a
    // search by id finds the copy inserted below.
    if (GetMenuHandle(id)) DeleteMenu(id);
    MenuRef menu = GetMenu(id);
    if (menu) InsertMenu(menu, hierMenu);
    return menu;
}

void SetSmallFont(ControlHandle control) {
    if (!control) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseSizeMask;
    style.size = kPopupTextSize;
    SetControlFontStyle(control, &style);
}

void AttachMenu(SmallInt item, MenuRef menu, SmallInt value) {
    ControlHandle control = EZControl(item);
    if (!control || !menu) return;
    SetControlPopupMenuHandle(control, menu);
    // The minimum is 0 so that a popup can stand on no item at all. The maximum is counted here,
    // once, so the menu must have all its items before it is attached: with the five periods
    // appended, it is 5.
    SetControlMinimum(control, 0);
    SetControlMaximum(control, CountMenuItems(menu));
    mainloops::SetPopupValue(item, menu, value);
}

void AppendItemTitles(MenuRef menu, SmallInt kind) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    // The kind picks the file by its place in the default file names: kind 2 reads entry 4 and
    // kind 3 reads entry 5. With no name, or a file that does not open, the menu simply gets no
    // further items.
    const Str255 file(TheDefaults().fileNames[kind + 2]);
    SmallInt ref = 0;
    if (file.empty() || HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], file, fsRdPerm, &ref) != noErr) return;
    for (;;) {
        IncWithRec rec{};
        // The count goes in as the size wanted and comes back to be compared. An error or a short
        // record ends the loop, so a partial record at the end of the file adds no title, and the
        // file is closed on either way out.
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) != noErr || count != LongInt(sizeof rec))
            break;
        AppendPlainItem(menu, Str255(rec.title));
    }
    FSClose(ref);
}

SmallInt ScrollValue() {
    // The value is the number of breakout rows scrolled off above the first visible one. At 2,
    // visible row 1 shows breakout row 3. Without a bar the rows count from the top.
    ControlHandle bar = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().scrollBar : nullptr;
    return bar ? GetControlValue(bar) : 0;
}

Cell SelectedRow(bool& selected) {
    // LGetSelect searches forward from the cell it is given, so the search has to start at 0, 0.
    // The returned cell means something only when selected comes back true; its v is then used as
    // the row of the stored payment.
    Cell cell{0, 0};
    ListHandle list = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().list : nullptr;
    selected = list && LGetSelect(true, &cell, list);
    return cell;
}

void DimPaymentButtons(bool dim) {
    // A hilite of 255 draws a control inactive and makes it ignore clicks; 0 makes it active
    // again.
    for (SmallInt item : {kLiabEditPayment, kLiabDeletePayment})
        if (ControlHandle c = EZControl(item)) HiliteControl(c, dim ? 255 : 0);
}

// The period of the tab's fields and popups.
v9checkroutines::PeriodResult ReadPeriod() {
    v9checkroutines::PeriodChoice choice;
    choice.choice = PopupValue(kLiabPeriodPopup);
    choice.field1 = FieldText(1);
    choice.field2 = FieldText(2);
    choice.monthOrQuarter = PopupValue(kLiabMonthQuarterPopup);
    return v9checkroutines::ComputePeriod(choice);
}

// The period read and stored (SUPERIOD, SUYEAR, the payment year); a
// refused range is told here. start 0: none.
v9checkroutines::PeriodResult TakePeriod(bool& told) {
    v9checkroutines::PeriodResult r = ReadPeriod();
    // told lets the caller keep quiet after a refusal already shown here. The callers with a
    // message of their own show it only when start is 0 and told is false, so the user sees one
    // message and not two.
    told = !r.refusal.empty();
    if (told) utilities::StopMessage(r.refusal);
    // The stored period and years change only when there is a period. After a failed read they
    // keep the values of the last good one.
    if (r.start != 0) {
        V9CHECKROUTINES_SUPERIOD = r.periodCode;
        V9CHECKROUTINES_SUYEAR = r.year;
        EFTPSLINK_EFTPSYEAR = r.year;
    }
    return r;
}

Str255 CurrentYearText() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    return Str255(std::to_string(d.year));
}

Str255 TodayText() {
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, text, nullptr);
    return text;
}

// Field 2 takes field 1's horizontal extent, or none.
void SizeSecondDate(bool shown) {
    VOVudTextHndl first = Field(1);
    VOVudTextHndl second = Field(2);
    if (!first || !second) return;
    // The second date is hidden by giving it no width rather than by hiding an item. If field 1
    // runs from 100 to 180, field 2 becomes 100 to 180 when shown and 100 to 100 when not; its own
    // top and bottom stay. Both rectangles are set alike, so the text is laid out in the same
    // width it is drawn in.
    TEHandle te = (**second).te;
    Rect r = (**te).viewRect;
    const Rect model = (**(**first).te).viewRect;
    r.left = model.left;
    r.right = shown ? model.right : model.left;
    (**te).viewRect = r;
    (**te).destRect = r;
}

void HandlePeriodPopup() {
    DialogPtr dialog = EZDialog();
    const SmallInt choice = PopupValue(kLiabPeriodPopup);
    mainloops::SetPopupValue(kLiabPeriodPopup, TabMenu(2), choice);
    // One popup control serves both months and quarters. Its menu is exchanged here, and the value
    // to show is asked of the menu, since the control's old value belongs to the menu it had
    // before. AttachMenu also sets the maximum anew for the other number of items.
    auto showMonthOrQuarter = [&](MenuRef menu) {
        HideDialogItem(dialog, kLiabRangeLabel);
        ShowDialogItem(dialog, kLiabMonthQuarterPopup);
        AttachMenu(kLiabMonthQuarterPopup, menu, NEWUTILS_RETURNITEMSELECTED(menu));
    };
    switch (choice) {
    case kPeriodYear:
    case kPeriodOneDay:
        SizeSecondDate(false);
        HideDialogItem(dialog, kLiabMonthQuarterPopup);
        HideDialogItem(dialog, kLiabRangeLabel);
        // Each choice puts a usable starting value in field 1: the current year for a year, month
        // or quarter, today for one day. Whatever was typed there before is replaced.
        SetField(1, choice == kPeriodYear ? CurrentYearText() : TodayText());
        break;
    case kPeriodMonth:
    case kPeriodQuarter:
        SizeSecondDate(false);
        showMonthOrQuarter(TabMenu(choice == kPeriodMonth ? 3 : 4));
        SetField(1, CurrentYearText());
        break;
    case kPeriodRange:
        ShowDialogItem(dialog, kLiabRangeLabel);
        HideDialogItem(dialog, kLiabMonthQuarterPopup);
        SizeSecondDate(true);
        // Both ends start at today, so the range is one day long until the user changes a date.
        SetField(1, TodayText());
        SetField(2, TodayText());
        break;
    // With no period chosen, nothing is filled in and the focus stays where it is.
    default: return;
    }
    Focus(1);
    InvalEZWindow();
}

void HandleMonthQuarterPopup() {
    ControlHandle control = EZControl(kLiabMonthQuarterPopup);
    MenuRef menu = control ? GetControlPopupMenuHandle(control) : nullptr;
    const SmallInt value = PopupValue(kLiabMonthQuarterPopup);
    if (!menu) return;
    // The loop goes over every item so that the mark of the earlier choice is taken away along
    // with the new one being set.
    for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) CheckMenuItem(menu, k, k == value);
    mainloops::SetPopupValue(kLiabMonthQuarterPopup, menu, value);
}

// A choice in the item popup of visible row k (1-7).
void HandleRowPopup(SmallInt item) {
    // The popup's item number gives its place on screen, and the scroll value turns that into a
    // breakout row. The third popup with the bar at 2 means row 5.
    const SmallInt row = SmallInt(item - (kLiabFirstRowPopup - 1) + ScrollValue());
    if (row < 1 || row > kBreakoutRows) return;
    const SmallInt v = PopupValue(item);
    const SmallInt last = V9CHECKROUTINES_LASTPU5ITEM;
    // The menu position becomes an item code: positive for the titles before the divider, negative
    // for those after it, 0 for the first line. If the divider stands at 12, position 8 gives 1,
    // position 11 gives 4 and position 14 gives -2. The divider itself and other lines without an
    // item fall through to the last branch, where the popup is set back to the row's stored code.
    SmallInt code = 0;
    if (v == 1) code = 0;
    else if (v == kPenItem) code = kLiabItemPen;
    else if (v == kIntItem) code = kLiabItemInt;
    else if (v == kAdvEICItem) code = kLiabItemAdvEIC;
    else if (v >= kFirstDeductionItem && v < last) code = SmallInt(v - 7);
    else if (v > last && last > 0) code = SmallInt(-(v - last));
    else {
        // A line of the menu that stands for no item: the row stays as it was.
        V9CHECKROUTINES_SETSUMENU5(row, item);
        return;
    }
    BreakOutRec& r = V9CHECKROUTINES_THEBREAKOUTS[row - 1];
    // RowForCode makes a whole new row from the code, so the amount is carried over by hand. The
    // amount field is not touched, and text typed there but not yet stored stays for the next
    // DOWNLOADWCBREAKOUTS.
    const LongInt amount = r.amount;
    r = v9checkroutines::RowForCode(code);
    r.amount = amount;
    V9CHECKROUTINES_SETSUMENU5(row, item);
    // The type text is reached here as the popup's item number plus 10, while UPLOADWCBREAKOUTS
    // counts from kLiabFirstTypeText. The two groups of dialog items have to keep that distance.
    utilities::SetDialogItemString(EZDialog(), SmallInt(item + 10), V9CHECKROUTINES_RETURNSTRFROMTYPE(r.itemType));
}

void EditSelectedPayment() {
    bool selected = false;
    const Cell cell = SelectedRow(selected);
    if (!selected) return;
    PaymentRec payment{};
    // The list is read again from the stored payments only when the edit reports success;
    // otherwise the rows and the selection stay as they are.
    if (PAYMENTS_EDITPAYMENT(cell.v, false, payment)) V9CHECKROUTINES_BUILDWCLIST(false);
    InvalEZWindow();
}

void DeleteSelectedPayment() {
    bool selected = false;
    const Cell cell = SelectedRow(selected);
    if (!selected) return;
    Str255 title;
    UTILITIES_GETSTRINGINLIST(TheTabData().list, cell, title);
    std::string question = "Are you sure that you want to delete the payment \"";
    question += title.bytes();
    question += "\"?";
    if (!utilities::AskQuestion(Str255(question))) return;
    if (!PAYMENTS_DELETEPAYMENT(cell.v)) return;  // the user was told
    V9CHECKROUTINES_BUILDWCLIST(false);
    // Rebuilding the list drops the selection, so the breakout rows filled from the deleted
    // payment are emptied too; -1 stands for no payment.
    V9CHECKROUTINES_RESELECTFILL(-1);
    InvalEZWindow();
}

void UseSelectedPayment() {
    bool selected = false;
    const Cell cell = SelectedRow(selected);
    if (!selected) {
        utilities::StopMessage(Str255("You can't do that until you select a payment from the list."));
        return;
    }
    // The conditions are tested one at a time, in the order payment, employee list, period choice,
    // period dates, and the first one missing is the only one told. Nothing in the tab's check
    // fields changes until all are met.
    const SmallInt list = PopupValue(kLiabListPopup);
    if (list < 1) {
        utilities::StopMessage(Str255("You can't do that until you select an employee list from the popup menu."));
        return;
    }
    if (PopupValue(kLiabPeriodPopup) < 1) {
        utilities::StopMessage(Str255("You can't do that until you select a date period from the popup menu."));
        return;
    }
    bool told = false;
    const v9checkroutines::PeriodResult period = TakePeriod(told);
    if (period.start == 0) {
        if (!told) utilities::StopMessage(Str255(kNoValidPeriod));
        return;
    }
    V9CHECKROUTINES_SELTIME1 = period.start;
    V9CHECKROUTINES_SELTIME2 = period.finish;
    V9CHECKROUTINES_USEPAYMENT(cell.v, MenuText(TabMenu(1), list), LongInt(period.start), LongInt(period.finish));
    InvalEZWindow();
}

void VerifyReport() {
    bool told = false;
    const v9checkroutines::PeriodResult period = TakePeriod(told);
    if (period.start == 0) {
        if (!told) utilities::StopMessage(Str255(kNoValidPeriod));
        return;
    }
    V9CHECKROUTINES_SELTIME1 = period.start;
    V9CHECKROUTINES_SELTIME2 = period.finish;
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    // The report takes no list name as an argument, so the list chosen in the popup is put in the
    // defaults for the length of the call and the earlier name is put back afterwards. An early
    // return added between the two would leave the user's default list changed.
    const PStr<33> kept = TheDefaults().fileNames[kFileEmployeeList];
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(MenuText(TabMenu(1), PopupValue(kLiabListPopup)));
    V9CHECKROUTINES_VERIFYREPORT();
    // The defaults are tested again because the report has run since the first test.
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployeeList] = kept;
}

void IgnoreArrays() {
    // Called for its side effect: DOWNLOADWCBREAKOUTS stores the typed amounts of the visible rows
    // in V9CHECKROUTINES_THEBREAKOUTS, and the three arrays it fills are dropped.
    LongArray5 amounts{}, kinds{}, typeWords{};
    V9CHECKROUTINES_DOWNLOADWCBREAKOUTS(amounts, kinds, typeWords);
}

// A breakout row (from 1) pays 0.00 or more of its item; only the advance
// earned-income credit is taken off the check, as a negative amount.
bool BelowZeroRefused(SmallInt row, LongInt amount) {
    return amount < 0 && V9CHECKROUTINES_THEBREAKOUTS[row - 1].itemCode != kLiabItemAdvEIC;
}

void TellBelowZero(const Str255& text) {
    utilities::StopMessage(Str255("The amount \"" + text.utf8() +
                                  "\" is below zero: a liability check pays 0.00 or more of each item (only "
                                  "Adv. EIC is taken off).  Please type an amount such as 1,250.00."));
}

// Whether every row's amount is money the check can pay: the first visible
// row that is not is named and given the focus; a row out of sight that
// holds an amount below zero is scrolled into sight first.
bool RowsReadable() {
    if (!TabOpen()) return true;
    const SmallInt s = ScrollValue();
    // The visible rows are judged by their typed text, not by the stored amounts, because
    // DOWNLOADWCBREAKOUTS passes over unreadable text without a word. This check therefore has to
    // come before the amounts are relied on.
    for (SmallInt k = 1; k <= kVisibleBreakoutRows && s + k <= kBreakoutRows; ++k) {
        const SmallInt field = SmallInt(kFirstRowField - 1 + k);
        const Str255 text = FieldText(field);
        LongInt amount = 0;
        if (!utilities::ReadFieldNumber(text, 2, amount)) {
            utilities::StopMessage(Str255("The amount \"" + text.utf8() +
                                          "\" is not an amount of money.  Please type an amount such as 1,250.00."));
            Focus(field);
            return false;
        }
        if (BelowZeroRefused(SmallInt(s + k), amount)) {
            TellBelowZero(text);
            Focus(field);
            return false;
        }
    }
    // Rows out of sight have no field, so their stored amount is tested. Visible rows are skipped,
    // as the loop above has already tested what is typed in them.
    for (SmallInt row = 1; row <= kBreakoutRows; ++row) {
        if (row > s && row <= s + kVisibleBreakoutRows) continue;
        const LongInt amount = V9CHECKROUTINES_THEBREAKOUTS[row - 1].amount;
        if (!BelowZeroRefused(row, amount)) continue;
        IgnoreArrays();  // the visible rows' amounts are kept before they scroll
        if (ControlHandle bar = TheTabData().scrollBar) {
            // Scrolling to row - 1 would put the row first on screen, but the bar's limits may
            // hold it back. With a maximum of 5, row 12 asks for 11, gets 5 and stands seventh.
            // That is why k is worked out below from the bar's actual value.
            SetControlValue(bar, SmallInt(std::clamp<int>(row - 1, GetControlMinimum(bar), GetControlMaximum(bar))));
            // The fields do not follow the bar by themselves. They are filled again after the
            // value is set, since the upload reads the bar to decide which rows to show.
            V9CHECKROUTINES_UPLOADWCBREAKOUTS();
        }
        const SmallInt k = SmallInt(row - ScrollValue());
        Str255 text;
        UTILITIES_DOLLARTOSTRING(amount, text, 2);
        TellBelowZero(text);
        if (k >= 1 && k <= kVisibleBreakoutRows) Focus(SmallInt(kFirstRowField - 1 + k));
        return false;
    }
    return true;
}

SmallInt CommandOfItem(SmallInt item) {
    // A result of 0 means the item is not one of the command icons, and HANDLEWRITECHECKS then
    // goes on to treat it as a popup, button or list.
    switch (item) {
    case kLiabRegisterButton: return kLiabIconRegister;
    case kLiabPaymentHistoryButton: return kLiabIconPaymentHistory;
    case kLiabDepositButton: return kLiabIconDeposit;
    case kLiabMemorizeButton: return kLiabIconMemorize;
    case kLiabVerifyButton: return kLiabIconVerify;
    case kLiabHandOffButton: return kLiabIconHandOff;
    case kLiabPrintButton: return kLiabIconPrint;
    case kLiabRecordButton: return kLiabIconRecord;
    case kLiabWithdrawalButton: return kLiabIconWithdrawal;
    default: return 0;
    }
}

}  // namespace

Str255 v9checkroutines::TabFieldText(SmallInt n) { return FieldText(n); }

// ---- Popups, list and rows ---------------------------------------------------------------

void V9CHECKROUTINES_SETUPWCMENUS() {
    if (!TabOpen()) return;
    // The employee lists: items 8 on of the lists menu.
    MenuRef lists = FreshMenu(kEmployeeListMenu);
    TabMenu(1) = lists;
    if (MenuRef source = GLOBALVARIABLES_NEWP7MENUS[kListsMenuSlot]; source && lists)
        for (SmallInt k = kFirstListEntry; k <= CountMenuItems(source); ++k) AppendPlainItem(lists, MenuText(source, k));
    // The list and period popups start at 0, nothing chosen, which UseSelectedPayment tests for
    // before it goes on.
    AttachMenu(kLiabListPopup, lists, 0);
    SetSmallFont(EZControl(kLiabListPopup));
    // The periods.
    MenuRef periods = FreshMenu(kPeriodMenu);
    TabMenu(2) = periods;
    // The order of these texts is the meaning of the popup's value: HandlePeriodPopup compares the
    // position with kPeriodYear and its companions. A new period has to be added here and there
    // together.
    if (periods)
        for (const char* text : {"Year", "Month", "Quarter", "One Day", "Between"}) AppendPlainItem(periods, Str255(text));
    AttachMenu(kLiabPeriodPopup, periods, 0);
    SetSmallFont(EZControl(kLiabPeriodPopup));
    // Months, quarters and the breakout items.
    TabMenu(3) = FreshMenu(kMonthMenu);
    TabMenu(4) = FreshMenu(kQuarterMenu);
    AttachMenu(kLiabMonthQuarterPopup, TabMenu(3), 0);
    MenuRef items = FreshMenu(kBreakoutItemMenu);
    TabMenu(5) = items;
    if (items) {
        // The order of these four steps fixes the item codes. If the menu starts with 7 lines and
        // the first file adds 4 titles, the divider becomes item 12 and LASTPU5ITEM is 12; the
        // first title of the second file is then item 13, code -1. Counting before the divider or
        // after the second file would shift every negative code.
        AppendItemTitles(items, 2);
        AppendMenu(items, Str255("(-"));
        V9CHECKROUTINES_LASTPU5ITEM = CountMenuItems(items);
        AppendItemTitles(items, 3);
    }
    // All the visible rows share this one menu and start on item 1, the line for code 0.
    for (SmallInt k = 0; k < kVisibleBreakoutRows; ++k) AttachMenu(SmallInt(kLiabFirstRowPopup + k), items, 1);
}

void V9CHECKROUTINES_BUILDWCLIST(bool create) {
    if (!TabOpen()) return;
    DialogPtr dialog = EZDialog();
    std::vector<PaymentRec> rows;
    const bool read = payments::ReadPayments(rows) == noErr;
    // When a refresh cannot read the payments, the old rows stay in the list and only the buttons
    // are dimmed. On creation the list is made even so, because the tab needs the control.
    if (!read && !create) {
        DimPaymentButtons(true);
        return;
    }
    ListHandle list = TheTabData().list;
    if (create || !list) {
        if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kLiabPaymentList, kBasicListKind, 0)) {
            list = CUSTOMLISTS_LISTOFITEM(dialog, kLiabPaymentList);
            TheTabData().list = list;
            if (list) LSetDrawingMode(true, list);
        }
    } else if (LRowCount(list) > 0) {
        // In the List Manager a count of 0 deletes all the rows, so the list is emptied in one
        // call.
        LDelRow(0, 0, list);
    }
    if (list) {
        // Each title goes in at the current row count, which keeps the list in the order the
        // payments were read. Edit, delete, use and refill all pass the list row as the payment's
        // row, so sorting or filtering here would make them act on the wrong payment.
        for (const PaymentRec& payment : rows) UTILITIES_SETSTRINGINLIST(list, Cell{LRowCount(list), 0}, Str255(payment.title), true);
    }
    DimPaymentButtons(true);
}

void V9CHECKROUTINES_SETSUMENU5(SmallInt row, SmallInt item) {
    if (!TabOpen() || row < 1 || row > kBreakoutRows) return;
    const SmallInt code = V9CHECKROUTINES_THEBREAKOUTS[row - 1].itemCode;
    MenuRef menu = TabMenu(5);
    // This is the reverse of the decoding in HandleRowPopup. With the divider at 12, code 3 gives
    // position 10 and code -2 gives position 14; code 0 keeps position 1.
    SmallInt value = 1;
    if (code == kLiabItemPen) value = kPenItem;
    else if (code == kLiabItemInt) value = kIntItem;
    else if (code == kLiabItemAdvEIC) value = kAdvEICItem;
    else if (code > 0) value = SmallInt(code + 7);
    else if (code < 0) value = SmallInt(-code + V9CHECKROUTINES_LASTPU5ITEM);
    // An item the menu does not hold (its file shorter now) shows no title.
    if (!menu || value > CountMenuItems(menu)) value = 0;
    mainloops::SetPopupValue(item, menu, value);
}

Str255 V9CHECKROUTINES_RETURNSTRFROMTITLE(SmallInt code) {
    MenuRef menu = GLOBALVARIABLES_EZDATAHANDLE ? TabMenu(5) : nullptr;
    // The same steps from code to position as in SETSUMENU5, which must stay in agreement. A
    // position past the end of the menu, or no menu at all, gives an empty title through MenuText.
    SmallInt value = 1;
    if (code == kLiabItemPen) value = kPenItem;
    else if (code == kLiabItemInt) value = kIntItem;
    else if (code == kLiabItemAdvEIC) value = kAdvEICItem;
    else if (code > 0) value = SmallInt(code + 7);
    else if (code < 0) value = SmallInt(-code + V9CHECKROUTINES_LASTPU5ITEM);
    return MenuText(menu, value);
}

void V9CHECKROUTINES_UPLOADWCBREAKOUTS() {
    if (!TabOpen()) return;
    const SmallInt s = ScrollValue();
    // Copies the stored rows into the visible places and overwrites the amount fields. Typed
    // amounts that still matter must be stored first, as RowsReadable does with IgnoreArrays
    // before it scrolls.
    for (SmallInt k = 1; k <= kVisibleBreakoutRows; ++k) {
        const SmallInt row = SmallInt(s + k);
        if (row > kBreakoutRows) break;
        const BreakOutRec& r = V9CHECKROUTINES_THEBREAKOUTS[row - 1];
        V9CHECKROUTINES_SETSUMENU5(row, SmallInt(kLiabFirstRowPopup - 1 + k));
        Str255 amount;
        UTILITIES_DOLLARTOSTRING(r.amount, amount, 2);
        SetField(SmallInt(kFirstRowField - 1 + k), amount);
        utilities::SetDialogItemString(EZDialog(), SmallInt(kLiabFirstTypeText - 1 + k),
                                       V9CHECKROUTINES_RETURNSTRFROMTYPE(r.itemType));
    }
    InvalEZWindow();
}

void V9CHECKROUTINES_DOWNLOADWCBREAKOUTS(LongArray5& amounts, LongArray5& kinds, LongArray5& typeWords) {
    if (TabOpen()) {
        // Only the visible rows are read from the screen, and the scroll value picks the records
        // they belong to. The arrays below are then filled from all the stored rows, including
        // those scrolled away and also when the tab is closed.
        const SmallInt s = ScrollValue();
        // A row whose text is not money keeps its amount (it is refused before a check is written).
        for (SmallInt k = 1; k <= kVisibleBreakoutRows && s + k <= kBreakoutRows; ++k)
            utilities::ReadFieldNumber(FieldText(SmallInt(kFirstRowField - 1 + k)), 2,
                                       V9CHECKROUTINES_THEBREAKOUTS[s + k - 1].amount);
    }
    amounts.fill(0);
    kinds.fill(0);
    typeWords.fill(0);
    for (int i = 0; i < kBreakoutRows; ++i) {
        const BreakOutRec& r = V9CHECKROUTINES_THEBREAKOUTS[i];
        amounts[std::size_t(i)] = r.amount;
        // A row without an amount leaves zeros in all three arrays, even if an item is chosen in
        // it. For the others the kind is 3 when the item type is negative and 2 otherwise, and the
        // type word is worked out from that kind and the item's index.
        if (r.amount == 0) continue;
        kinds[std::size_t(i)] = r.itemType < 0 ? 3 : 2;
        typeWords[std::size_t(i)] =
            V9CHECKROUTINES_RETURNPAYMENTITEMFLAGS(SmallInt(kinds[std::size_t(i)]), SmallInt(r.itemIndex));
    }
}

void V9CHECKROUTINES_DOWNLOADTHEPERIOD(LongWord& start, LongWord& finish) {
    bool told = false;
    // Any refusal is shown by TakePeriod, so told is not needed here. The caller recognizes a
    // missing period by start being 0, and a good one has also been stored in the period globals.
    const v9checkroutines::PeriodResult r = TakePeriod(told);
    start = r.start;
    finish = r.finish;
}

void V9CHECKROUTINES_RESELECTFILL(SmallInt row) {
    PaymentRec payment{};
    // The payment is read only for a real row, and a payment that cannot be read or whose splits
    // are not valid counts as none: every row is then emptied. Either way whole rows are replaced,
    // so amounts entered before do not survive a new selection.
    const bool named = row >= 0 && payments::ReadPayment(row, payment) && V9CHECKROUTINES_VALIDSPLITS(payment);
    for (int i = 0; i < kBreakoutRows; ++i)
        V9CHECKROUTINES_THEBREAKOUTS[i] = named ? v9checkroutines::RowForCode(payment.items[i]) : BreakOutRec{};
    V9CHECKROUTINES_UPLOADWCBREAKOUTS();
}

void V9CHECKROUTINES_CLEARCHECKFIELDS() {
    // The stored rows and the report value are cleared before the test for the tab, so this
    // happens even when it is not open.
    for (BreakOutRec& r : V9CHECKROUTINES_THEBREAKOUTS) r = BreakOutRec{};
    V9CHECKROUTINES_SUREPORT = 0;
    if (!TabOpen()) return;
    VOVudDLogRec& tab = TheTabData();
    if (tab.activeText) TEDeactivate(tab.activeText);
    tab.activeText = nullptr;
    const Str255 number = FieldText(kCheckNumberField);
    // Field 1 is left out, so the first period value stays, and the check date and number stay for
    // the next check. Everything else is emptied; the upload at the end then writes the cleared
    // rows' amounts into fields 9 to 15.
    for (SmallInt n = 2; n <= kLastField; ++n)
        if (n != kCheckDateField && n != kCheckNumberField) SetField(n, Str255());
    LongInt typed = 0;
    // The next check number is offered: 1041 becomes 1042. The upper limit is one below the
    // largest number so that adding 1 cannot pass it. A number that does not read as a whole
    // number in range stays as typed.
    if (utilities::ReadWholeNumber(number, typed, 1, utilities::kLargestCheckNumber - 1))
        SetField(kCheckNumberField, Str255(std::to_string(typed + 1)));
    Focus(kCheckDateField);
    V9CHECKROUTINES_UPLOADWCBREAKOUTS();
}

// ---- Using, writing and memorizing the check ------------------------------------------------

void V9CHECKROUTINES_USEPAYMENT(SmallInt row, const Str255& listName, LongInt start, LongInt finish) {
    v9checkroutines::FilledPayment filled;
    // If the payment cannot be filled, the tab is left as it was. Once it has been, the upload at
    // the end shows the breakout rows as they then stand.
    if (!v9checkroutines::FillFromPayment(row, listName, LongWord(start), LongWord(finish), filled)) return;
    if (!TabOpen()) return;
    SetField(kPayeeField, filled.payee);
    // A total below 1 leaves the amount field empty instead of showing a zero or negative check.
    SetField(kAmountField, filled.total >= 1 ? utilities::MoneyText(filled.total) : Str255());
    SetField(kAddressField, filled.address);
    SetField(kMemoField, filled.memo);
    Focus(kCheckDateField);
    V9CHECKROUTINES_UPLOADWCBREAKOUTS();
}

namespace {

// The breakout is what a check pays down in the liability registers: a
// check whose rows (those with an item) add up to another amount than its
// own would leave them wrong, and is refused with both sums.
bool BreakoutAddsUp(LongInt amount) {
    // The sum is kept in 64 bits so that adding the rows cannot overflow. Rows of 1,300.00 and an
    // advance credit of -50.00 match a check of 1,250.00. An amount in a row without an item is
    // not counted, so it cannot make up a difference.
    int64_t breakout = 0;
    for (const BreakOutRec& row : V9CHECKROUTINES_THEBREAKOUTS)
        if (row.itemCode != 0) breakout += row.amount;
    if (breakout == int64_t(amount)) return true;
    utilities::StopMessage(Str255("The breakout adds up to " + utilities::MoneyText(breakout).utf8() +
                                  ", not to the check's " + utilities::MoneyText(amount).utf8() +
                                  ".  Please choose the items the check pays and their amounts so that they add "
                                  "up to the check's amount."));
    return false;
}

}  // namespace

bool V9CHECKROUTINES_DOWNLOADCHECK(bool recordOnly, bool eftps, bool efiled) {
    // The order matters: bad text is refused first, because the next step would skip it and keep
    // the older amount. The typed amounts are then stored, since BreakoutAddsUp works from the
    // records and not from the fields.
    if (!RowsReadable()) return false;
    IgnoreArrays();
    v9checkroutines::TabCheck check;
    check.date = FieldText(kCheckDateField);
    check.number = FieldText(kCheckNumberField);
    check.payee = FieldText(kPayeeField);
    check.amount = FieldText(kAmountField);
    check.address = FieldText(kAddressField);
    check.memo = FieldText(kMemoField);
    V9Register entry{};
    const Str255 refusal = v9checkroutines::BuildTabEntry(check, eftps, efiled, entry);
    if (!refusal.empty()) {
        utilities::StopMessage(refusal);
        return false;
    }
    if (!BreakoutAddsUp(entry.amount)) return false;
    // Printing comes before posting, so a check that is not printed is not recorded either. With
    // recordOnly the form is passed over and the entry goes straight to the register.
    if (!recordOnly && !v9checkroutines::PrintOnChosenForm(entry)) return false;
    return v9checkroutines::PostLiabilityEntry(entry);
}

void V9CHECKROUTINES_DOWNLOADMEMORIZE(PaymentRec& payment) {
    payment = PaymentRec{};
    const Str255 payee = FieldText(kPayeeField);
    // The payee serves as both the title in the list and the payee, and the address is kept in
    // category. Of the breakout only the item codes are memorized, not the amounts.
    payment.title = PStr<50>(payee);
    payment.payee = PStr<50>(payee);
    payment.category = PStr<100>(FieldText(kAddressField));
    payment.memo = PStr<50>(FieldText(kMemoField));
    for (int i = 0; i < kBreakoutRows; ++i) payment.items[i] = V9CHECKROUTINES_THEBREAKOUTS[i].itemCode;
    payment.kind = 0;
    payment.origin = -1;
    payment.flags = 1;
}

// ---- Commands ---------------------------------------------------------------------------------

void V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(SmallInt command) {
    // The commands belong to the open tab, which a restricted user cannot open.
    if (command < 1500 || command > 1599 || !TabOpen()) return;
    // The typed amounts are stored before a command that may use them. The register, deposit and
    // withdrawal commands do not work with the breakout and leave the records alone.
    if (command != kLiabIconRegister && command != kLiabIconDeposit && command != kLiabIconWithdrawal) IgnoreArrays();
    switch (command) {
    case kLiabIconRegister: ViewRegister(); break;
    case kLiabIconPaymentHistory: PAYMENTS_PAYMENTINQUIRY(true); break;
    case kLiabIconDeposit: V9CHECKEDIT_EDITENTRY(-1, true, false); break;
    case kLiabIconWithdrawal: V9CHECKEDIT_EDITENTRY(-1, false, true); break;
    case kLiabIconMemorize: {
        PaymentRec payment{};
        V9CHECKROUTINES_DOWNLOADMEMORIZE(payment);
        // The payment goes in already filled from the tab, with true as the second argument; the
        // edits of a listed or new payment pass false and an empty record.
        if (PAYMENTS_EDITPAYMENT(0, true, payment)) V9CHECKROUTINES_BUILDWCLIST(false);
        InvalEZWindow();
        break;
    }
    case kLiabIconVerify: VerifyReport(); break;
    case kLiabIconHandOff: {
        if (!RowsReadable()) break;
        // Nothing is handed over for a check that could not be recorded.
        if (LongInt amount = 0; utilities::ReadFieldNumber(FieldText(kAmountField), 2, amount, 0) &&
                                !BreakoutAddsUp(amount))
            break;
        LongArray5 amounts{}, kinds{}, typeWords{};
        V9CHECKROUTINES_DOWNLOADWCBREAKOUTS(amounts, kinds, typeWords);
        // The && fixes the order: the payment is handed over first, the check is recorded only if
        // that succeeded, and the fields are cleared only if both did. The check is recorded
        // without printing. After a failure the typed values stay on the tab.
        if (EFTPSLINK_HANDLEEFTPS(amounts, kinds, typeWords, V9CHECKROUTINES_SUPERIOD, V9CHECKROUTINES_PAYMENTISSTATE,
                                  V9CHECKROUTINES_PAYMENTSTATENAME, V9CHECKROUTINES_PAYMENTID) &&
            V9CHECKROUTINES_DOWNLOADCHECK(true, true, true))
            V9CHECKROUTINES_CLEARCHECKFIELDS();
        InvalEZWindow();
        break;
    }
    case kLiabIconPrint:
    case kLiabIconRecord:
        InitCursor();
        // Print and record share this path and differ only in recordOnly. The fields are cleared,
        // and the check number moved on, only when the entry was posted; a refused check stays for
        // correction.
        if (V9CHECKROUTINES_DOWNLOADCHECK(command == kLiabIconRecord, false, false)) V9CHECKROUTINES_CLEARCHECKFIELDS();
        InvalEZWindow();
        break;
    default: break;
    }
}

void V9CHECKROUTINES_HANDLEWRITECHECKS(const EventRecord&, SmallInt item) {
    if (!TabOpen()) return;
    // Icons come first: the picture handler deals with the click, and the command runs only when
    // it returns true. The item is finished with in either case.
    if (const SmallInt command = CommandOfItem(item)) {
        if (NEWUTILS_HANDLEPICTURE(EZDialog(), item, true, true, nullptr)) V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(command);
        return;
    }
    if (item >= kLiabFirstRowPopup && item < kLiabFirstRowPopup + kVisibleBreakoutRows) {
        HandleRowPopup(item);
        return;
    }
    switch (item) {
    case kLiabListPopup: mainloops::SetPopupValue(item, TabMenu(1), PopupValue(item)); break;
    case kLiabPeriodPopup: HandlePeriodPopup(); break;
    case kLiabMonthQuarterPopup: HandleMonthQuarterPopup(); break;
    case kLiabNewPayment: {
        PaymentRec payment{};
        if (PAYMENTS_EDITPAYMENT(-1, false, payment)) V9CHECKROUTINES_BUILDWCLIST(false);
        InvalEZWindow();
        break;
    }
    case kLiabEditPayment: EditSelectedPayment(); break;
    case kLiabDeletePayment: DeleteSelectedPayment(); break;
    case kLiabUsePayment: UseSelectedPayment(); break;
    case kLiabPaymentList: {
        bool selected = false;
        const Cell cell = SelectedRow(selected);
        // A click in the list brings the buttons and the breakout rows into line with the
        // selection; a click that leaves nothing selected dims the buttons and empties the rows.
        // The double click is looked at last, so the editor opens over a tab that already shows
        // the chosen payment.
        DimPaymentButtons(!selected);
        V9CHECKROUTINES_RESELECTFILL(selected ? cell.v : SmallInt(-1));
        ControlHandle box = EZControl(kLiabPaymentList);
        if (selected && box && platform::ListBoxDoubleClicked(box)) EditSelectedPayment();
        break;
    }
    default: break;
    }
}
