// Adding pay items to the posted check on the Pay History tab, or taking
// them off it, for that check only: the person picks the item in dialog 680;
// the check's lines change at once and the pay history when the check is
// saved (NEWEDITYTD_P7NUMADDED tells the save how many rows to make room for).
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kItemsDialog = 680;
enum : DialogItemIndex { kPromptItem = 1, kListItem = 2, kActionItem = 3, kDoneItem = 4, kNoteItem = 5 };
// A row that starts with a carriage return is greyed and cannot be chosen.
constexpr char kGreyMarker = '\r';
// Starting with the grey marker makes a separator count as greyed, so the tests that stop greyed
// rows from being picked also stop this one.
const std::string kSeparatorRow = "\r-";

// The order is fixed: AddedLine turns row r of the add list into item code r + 1 and takes the
// name from the same place, so "Overtime" at index 1 becomes code 2. Reordering or inserting a
// name would give lines the wrong code.
constexpr const char* kBuiltInNames[] = {"Regular Pay", "Overtime", "Double Overtime",
                                         "Commission",  "Bonus",    "EIC Payment"};
constexpr SmallInt kBuiltInCount = 6;

// The explanation under the list, one text per line.
constexpr const char* kRemoveNote[] = {"Removing a pay item here will remove the",
                                       "item from this pay period only.  If you want",
                                       "the pay item removed from all future pay,",
                                       "periods, remove the item from the employee's", "file."};
constexpr const char* kAddNote[] = {"Adding a pay item will add the item to this",
                                    "pay period only.  If you want the pay item",
                                    "permanently added to all future pay periods,",
                                    "assign the item to the employee's file.",
                                    "Greyed items are already on this check."};
// DrawNote runs through this table and indexes the chosen text with the same counter, so both
// notes must have exactly as many lines as there are baselines.
constexpr SmallInt kNoteBaselines[] = {9, 20, 31, 42, 53};

// Method-word bits of an income that make its line one of the income variants.
constexpr SmallInt kVariantKind4Bit = 11;
constexpr SmallInt kVariantKind5Bit = 4;

// Set before the dialog is shown, because DrawNote is handed only the dialog and the item number
// and has no other way to learn which note to draw.
bool gRemoving = false;

void DrawNote(DialogPtr dialog, DialogItemIndex item) {
    const Rect box = platform::DialogItemRect(dialog, item);
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    const char* const* lines = gRemoving ? kRemoveNote : kAddNote;
    for (std::size_t i = 0; i < std::size(kNoteBaselines); ++i) {
        MoveTo(box.left, SmallInt(box.top + kNoteBaselines[i]));
        DrawString(Str255(lines[i]));
    }
    UseThemeFont(kThemeSystemFont, smSystemScript);
}

ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = nullptr;
    return GetDialogItemAsControl(dialog, item, &control) == noErr ? control : nullptr;
}

void EnableAction(DialogPtr dialog, bool on) {
    ControlHandle button = ItemControl(dialog, kActionItem);
    if (!button) return;
    if (on)
        ActivateControl(button);
    else
        DeactivateControl(button);
}

std::string RowText(ListHandle list, SmallInt row) { return platform::ListCellText(list, Cell{row, 0}); }
void SetRowText(ListHandle list, SmallInt row, const std::string& text) {
    LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, list);
}
bool Greyed(const std::string& text) { return !text.empty() && text.front() == kGreyMarker; }
// The search starts at the top cell and goes forward, giving the first selected row, or -1 when
// nothing is selected. Callers must test for -1 before using the row.
SmallInt SelectedRow(ListHandle list) {
    Cell cell{0, 0};
    return LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

// The marker becomes part of the row's text, so a greyed row no longer reads as the plain item
// name.
std::string Listed(const Str255& name, bool greyed) {
    return (greyed ? std::string(1, kGreyMarker) : std::string()) + std::string(name.bytes());
}

// The rows of the remove list: the check's lines by name, in list order.
std::vector<std::string> RemoveRows() {
    std::vector<std::string> rows;
    // One row per line with nothing skipped, so a row number is also the line's position in the
    // chain; RemoveLineAt depends on that.
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
        rows.push_back(std::string(Str255((**line).title).bytes()));
    return rows;
}

// The rows of the add list: the built-in pay lines, the incomes, a separator,
// the deductions, a separator, the employer-paid items; items already on the
// check greyed.
std::vector<std::string> AddRows(SmallInt incomes, SmallInt deductions, SmallInt employer) {
    // AddedLine decodes this layout by arithmetic, so the two must change together. With 3 incomes
    // and 2 deductions, rows 0-5 are built in, 6-8 incomes, 9 a separator, 10-11 deductions, 12 a
    // separator, and employer items start at 13.
    std::vector<std::string> rows;
    for (const char* name : kBuiltInNames) rows.push_back(Listed(Str255(name), NEWEDITYTD_VAREXISTS(Str255(name), ytdGeneral)));
    const SmallInt counts[] = {incomes, deductions, employer};
    for (SmallInt kind = ytdIncome; kind <= ytdEmployer; ++kind) {
        if (kind != ytdIncome) rows.push_back(kSeparatorRow);
        for (SmallInt i = 0; i < counts[kind - 1]; ++i) {
            IncWithRec item{};
            // A row is added whatever the read returns, which keeps row numbers in step with
            // record indexes.
            ReadItemRecord(kind, i, item);
            const Str255 title(item.title);
            rows.push_back(Listed(title, NEWEDITYTD_VAREXISTS(title, kind)));
        }
    }
    return rows;
}

// The line for row r of the add list (I incomes, D deductions); false for a
// separator or an item that cannot be read.
bool AddedLine(SmallInt r, SmallInt incomes, SmallInt deductions, YTDRecord& row, Str255& name) {
    row = YTDRecord{};
    row.reserved24 = -1;
    if (r < kBuiltInCount) {
        row.item = SmallInt(r + 1);
        row.kind = ytdGeneral;
        // Only Regular Pay depends on the employee's hourly flag. Both overtime items are hourly
        // for everyone, and Commission, Bonus and EIC Payment get the salary bit. With no employee
        // record loaded, Regular Pay counts as salaried.
        const bool hourlyEmployee =
            GLOBALVARIABLES_MAINBLOCK && CARBONSUPPORT_BTST((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags, efHourly);
        const bool hourly = row.item == ytdCodeOvertime || row.item == ytdCodeDoubleOvertime ||
                            (row.item == ytdCodeRegular && hourlyEmployee);
        if (hourly)
            BITCHECKER_CHANGEINCHOURLYBIT(row.typeWord, true);
        else
            BITCHECKER_CHANGEINCSALARYBIT(row.typeWord, true);
        name = Str255(kBuiltInNames[r]);
        return true;
    }
    // The offsets allow for the separators: 6 built-in rows before the incomes, one more separator
    // before the deductions, another before the employer items. With 3 incomes and 2 deductions,
    // row 11 gives deduction 11 - 10 = 1 and row 13 gives employer item 13 - 13 = 0.
    SmallInt kind = 0, index = 0;
    if (r < 7 + incomes) {
        kind = ytdIncome;
        index = SmallInt(r - kBuiltInCount);
    } else if (r < 8 + incomes + deductions) {
        kind = ytdDeduction;
        index = SmallInt(r - (7 + incomes));
    } else {
        kind = ytdEmployer;
        index = SmallInt(r - (8 + incomes + deductions));
    }
    IncWithRec item{};
    if (index < 0 || ReadItemRecord(kind, index, item) != noErr) return false;
    row.item = index;
    row.kind = kind;
    row.empFlags = ItemLineMethodWord(kind, item.methodWord, item.typeWord);
    row.typeWord = item.typeWord;
    row.exemption = item.exemptionListID;
    // An income is stored as kind 4 or 5 when its method bits say so. Kind 4 is tested first and
    // wins if both bits are set.
    if (kind == ytdIncome) {
        if (CARBONSUPPORT_BTST(row.empFlags, kVariantKind4Bit))
            row.kind = 4;
        else if (CARBONSUPPORT_BTST(item.methodWord, kVariantKind5Bit))
            row.kind = 5;
    }
    name = Str255(item.title);
    return true;
}

// Unlinks and frees the line at position `position` of the check; false when there is none.
bool RemoveLineAt(SmallInt position) {
    // Walking by the address of the link rather than by the line lets the first line be unlinked
    // like any other, with no special case for the head. A position past the end stops at the null
    // link and frees nothing.
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    for (SmallInt k = 0; *link && k < position; ++k) link = &(***link).next;
    YTDRecInMemHndl line = *link;
    if (!line) return false;
    *link = (**line).next;
    (**line).next = nullptr;
    // The line has already been cut from its successor, so what is handed over for disposal is a
    // chain of one and the rest of the check stays linked.
    diskutils::DisposeCheckLines(line);
    return true;
}

SmallInt LineCount() {
    SmallInt n = 0;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) ++n;
    return n;
}

// The check on the tab gets its first field back (the dialog took the open one in).
void ReopenFirstField() {
    // Nothing is reopened unless the check's data and window exist and the window is still in pay
    // history mode.
    if (!GLOBALVARIABLES_EZDATAHANDLE || !EZDialog() || GLOBALVARIABLES_G_CURRENTMODE != kModePayHistory) return;
    GrafPtr before = nullptr;
    GetPort(&before);
    SetPortWindowPort(EZWindow());
    PROCESSPAYROLL_SELECTPPFIELD(3, 1);
    SetPort(before);
}

bool IsPayVariant(SmallInt kind) { return kind == ytdIncome || kind == 4 || kind == 5; }

}  // namespace

// Asking for ytdIncome also matches kinds 4 and 5, since an income may have been stored as either;
// other kinds must match exactly. Names are compared without regard to case or accents, so "bonus"
// finds "Bonus".
bool NEWEDITYTD_VAREXISTS(const Str255& name, SmallInt kind) {
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const SmallInt k = (**line).rec.kind;
        const bool kindMatches =
            kind == ytdIncome ? (k != ytdDeduction && k != ytdEmployer && k != ytdGeneral) : k == kind;
        if (kindMatches && EqualString(Str255((**line).title), name, false, false)) return true;
    }
    return false;
}

// Keeps the chain grouped: general lines first, then pay, deductions and employer items. If no
// memory can be had, it returns with the chain and the counter untouched.
void NEWEDITYTD_INSERTENTRY(const YTDRecord& row, const Str255& name) {
    auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
    if (!line) return;
    YTDRecinMem& l = **line;
    l.rec = row;
    l.title = PStr<32>(name);
    l.itemMethodWord = row.empFlags;
    l.itemTypeWord = row.typeWord;
    l.itemExemptionWord = row.exemption;

    // Where the line goes: the link that will point at it.
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    const auto kindOf = [](YTDRecInMemHndl h) { return (**h).rec.kind; };
    const auto toEnd = [&link] {
        while (*link) link = &(***link).next;
    };
    // Employer items go last, and a deduction goes just before the first employer item, so both
    // follow earlier lines of their own kind.
    if (row.kind == ytdEmployer) {
        toEnd();
    } else if (row.kind == ytdDeduction) {
        while (*link && kindOf(*link) != ytdEmployer) link = &(***link).next;
    } else {
        while (*link && kindOf(*link) == ytdGeneral) link = &(***link).next;
        // A pay line passes only those lines of its own kind that directly follow the general
        // ones. On a check with Regular Pay, an income and a kind 4 line, a new kind 4 line lands
        // right after Regular Pay, ahead of the income.
        if (IsPayVariant(row.kind))
            while (*link && kindOf(*link) == row.kind) link = &(***link).next;
    }
    (**line).next = *link;
    *link = line;
    // This is a net count, lowered again for each removal in the dialog, so it can go below zero:
    // from 0, one item added and two removed leave -1.
    ++NEWEDITYTD_P7NUMADDED;
}

// Runs the whole dialog and returns true only if at least one line was added or removed. Changes
// take effect on the chain as each button press is handled, so Done only closes the dialog and
// nothing is rolled back.
bool NEWEDITYTD_ADDREMOVEITEMS(bool remove) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    DialogPtr dialog = GetNewDialog(kItemsDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    // The field open on the check is taken in now: its line may go or move.
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    FreeTabTextFields();
    // The focused line may be the one about to be freed, so no pointer to it may be kept.
    if (GLOBALVARIABLES_EZDATAHANDLE) TheTabData().focusedLine = nullptr;

    gRemoving = remove;
    WindowPtr window = GetDialogWindow(dialog);
    SetWTitle(window, Str255(remove ? "Remove Pay Item" : "Add Pay Item"));
    ParamText(Str255(remove ? "remove" : "add"), Str255(), Str255(), Str255());
    SetDialogDefaultItem(dialog, kPromptItem);
    {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box{};
        // Read first to get the item's rectangle, which is handed back unchanged while the type
        // and handle are replaced to make DrawNote the item's drawing routine.
        GetDialogItem(dialog, kNoteItem, &type, &handle, &box);
        SetDialogItem(dialog, kNoteItem, userItem | itemDisable, UserItemHandle(DrawNote), &box);
    }
    if (ControlHandle action = ItemControl(dialog, kActionItem); action && !remove)
        SetControlTitle(action, Str255("Add"));
    // The button stays off until a click in the list lands on a row that can be used.
    EnableAction(dialog, false);

    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kListItem, kDisabledListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kListItem);
    if (!list) {
        DisposeDialog(dialog);
        SetPort(saved);
        return false;
    }
    // Counted once and passed to both AddRows and AddedLine, because the row arithmetic holds only
    // if both work from the same numbers.
    const SmallInt incomes = remove ? 0 : CountItemRecords(ytdIncome);
    const SmallInt deductions = remove ? 0 : CountItemRecords(ytdDeduction);
    const SmallInt employer = remove ? 0 : CountItemRecords(ytdEmployer);
    const std::vector<std::string> rows = remove ? RemoveRows() : AddRows(incomes, deductions, employer);
    LAddRow(SmallInt(rows.size()), 0, list);
    for (std::size_t r = 0; r < rows.size(); ++r) SetRowText(list, SmallInt(r), rows[r]);
    LSetDrawingMode(true, list);
    ShowWindow(window);
    SelectWindow(window);
    SetPortWindowPort(window);

    bool changed = false;
    for (;;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        // Keys do nothing here.
        if (event.what == keyDown || event.what == autoKey || event.what == keyUp) continue;
        const DialogItemIndex hit =
            utilities::HandleModalDialogEvent(dialog, event, {utilities::EscapeKey::Ignored});
        if (hit == kDoneItem) break;
        if (hit == kListItem) {
            const SmallInt row = SelectedRow(list);
            // Judged afresh on every click in the list, so choosing a greyed row or a separator,
            // or clearing the selection, turns the button off again.
            EnableAction(dialog, row >= 0 && !Greyed(RowText(list, row)));
            continue;
        }
        if (hit != kActionItem) continue;
        const SmallInt row = SelectedRow(list);
        if (row < 0 || Greyed(RowText(list, row))) continue;
        if (remove) {
            // The test goes by position, not by name. It fits because insertion puts new lines
            // behind the leading general ones, so a general line at the head of the check keeps
            // row 0.
            if (row == 0) {
                utilities::StopMessage(Str255("Sorry, but you cannot remove \"Regular Pay\".  You can zero it out by "
                                              "editing the fields, but you can't take it off the check."));
                continue;
            }
            if (!RemoveLineAt(row)) continue;
            // The row goes only after its line has gone, which keeps rows and positions matched:
            // with row 2 removed, the old row 3 becomes row 2 in both.
            LDelRow(1, row, list);
            EnableAction(dialog, false);
            --NEWEDITYTD_P7NUMADDED;
            changed = true;
        } else {
            YTDRecord line{};
            Str255 name;
            if (!AddedLine(row, incomes, deductions, line, name)) continue;
            // The check is searched for existing items only when the list is built, so the row
            // must be greyed here to keep the same item from being added twice in one visit.
            SetRowText(list, row, std::string(1, kGreyMarker) + RowText(list, row));
            EnableAction(dialog, false);
            NEWEDITYTD_INSERTENTRY(line, name);
            changed = true;
        }
    }
    DisposeDialog(dialog);
    SetPort(saved);
    if (!changed) {
        ReopenFirstField();
        return false;
    }

    PROCESSPAYROLL_DIRTYPROCESS();
    if (GLOBALVARIABLES_EZDATAHANDLE && EZDialog()) {
        SelectWindow(EZWindow());
        // The number of lines may have changed, so the scroll bar is given the new count and set
        // back to the top.
        neweditytd::SetCheckScrollBar(LineCount(), 0);
        GrafPtr before = nullptr;
        GetPort(&before);
        SetPortWindowPort(EZWindow());
        const Rect port = EZPortRect();
        Rect area{};
        SetRect(&area, 211, 160, SmallInt(port.right - 16), port.bottom);
        // The background is made white only for the erase and then put back, so later drawing in
        // this window keeps its own colour.
        RGBColor back{};
        GetBackColor(&back);
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        EraseRect(&area);
        RGBBackColor(&back);
        // The erased area is only marked for redrawing, so the lines return with the window's next
        // update, while gross and net are drawn at once below.
        InvalWindowRect(EZWindow(), &area);
        PROCESSPAYROLL_DRAWGROSSANDNET();
        SetPort(before);
    }
    ReopenFirstField();
    return true;
}
