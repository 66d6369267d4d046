// Adding payroll items to the check on the pay-run screen (for this check
// only, or also into the employee's file) and taking items off it.
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "ledgers/NewEditYTD.h"
#include "items/V11VEAssistant.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kRemoveItemDialog = 4102;
constexpr SmallInt kAddListItem = 6;
constexpr SmallInt kRemoveListItem = 4;
constexpr uint8_t kCarriageReturn = 13;
constexpr char kEscape = 0x1B;
constexpr char kReturnKey = 0x0D;
constexpr char kEnterKey = 0x03;

bool MarkedRowText(const std::string& text) { return (!text.empty() && uint8_t(text[0]) == kCarriageReturn) || text == "-"; }

SmallInt SelectedListRow(ListHandle list) {
    Cell cell{0, 0};
    return list && LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

void DeselectAll(ListHandle list) {
    if (!list) return;
    for (SmallInt row = 0; row < LRowCount(list); ++row) LSetSelect(false, Cell{row, 0}, list);
}

void SetRowText(ListHandle list, SmallInt row, const std::string& text) {
    LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, list);
}

ControlHandle ItemControl(DialogPtr dialog, SmallInt item) {
    ControlHandle control = nullptr;
    return GetDialogItemAsControl(dialog, item, &control) == noErr ? control : nullptr;
}

void EnableButton(DialogPtr dialog, SmallInt item, bool on) {
    if (ControlHandle control = ItemControl(dialog, item)) {
        if (on) ActivateControl(control);
        else DeactivateControl(control);
    }
}

bool DoubleClicked(DialogPtr dialog, SmallInt item) {
    ControlHandle control = ItemControl(dialog, item);
    return control && platform::ListBoxDoubleClicked(control);
}

// One event of the two item dialogs' loops: Escape and Return/Enter are
// taken here (escapeItem 0: Escape does nothing; Return or Enter give
// returnItem only while a row is selected), the rest goes the shared way.
DialogItemIndex NextItem(DialogPtr dialog, ListHandle list, DialogItemIndex escapeItem, DialogItemIndex returnItem) {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (event.what == keyDown || event.what == autoKey) {
        const char ch = char(event.message & charCodeMask);
        if (ch == kEscape) return escapeItem;
        if (ch == kReturnKey || ch == kEnterKey) return SelectedListRow(list) >= 0 ? returnItem : DialogItemIndex(0);
    }
    return utilities::HandleModalDialogEvent(dialog, event, {utilities::EscapeKey::Ignored});
}

RecInMemHndl* ChainOfKind(SmallInt kind) {
    return kind == 1 ? &GLOBALVARIABLES_FIRSTINCOME
                     : kind == 2 ? &GLOBALVARIABLES_FIRSTWITHHOLDING : &GLOBALVARIABLES_FIRSTEMPLOYER;
}
RecInMemHndl* IgnoredChainOfKind(SmallInt kind) {
    return kind == 1 ? &GLOBALVARIABLES_G_IGNOREDFIRSTINCOME
                     : kind == 2 ? &GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING : &GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER;
}

// Unlinks node from its chain; true when it was found there.
bool Unlink(RecInMemHndl* head, RecInMemHndl node) {
    for (RecInMemHndl* link = head; *link; link = &(***link).next) {
        if (*link == node) {
            *link = (**node).next;
            (**node).next = nullptr;
            return true;
        }
    }
    return false;
}

// Frees one item node with the lists it owns. Every income item and check
// line tied to it (a state-tax deduction named by a work state) lets go of it
// first, so nothing is left pointing at freed memory.
void DisposeItemNode(RecInMemHndl node) {
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next)
        if ((**item).linkedItem == node) (**item).linkedItem = nullptr;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        if ((**line).linkedItem == node) (**line).linkedItem = nullptr;
        if ((**node).relatedItems && (**line).relatedItems == (**node).relatedItems) (**line).relatedItems = nullptr;
        if ((**node).overrideData && (**line).overrideData == (**node).overrideData) (**line).overrideData = nullptr;
    }
    RecInMemHndl single = node;
    diskutils::DisposeItemChain(single);
}

// The data fork of the loaded employee's file; 0 when it cannot be opened.
SmallInt OpenEmployeeFile(SignedByte permission) {
    FSSpec spec{};
    SmallInt ref = 0;
    if (DISKUTILS_EMPLOYEEFILESPEC(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), GLOBALVARIABLES_ALTVREFS[1], &spec) !=
            noErr ||
        FSpOpenDF(&spec, permission, &ref) != noErr)
        return 0;
    return ref;
}

// The employee's own setting of the item (kind, index) as his file holds it
// (the first one, should the file hold more); false when he has none.
bool EmployeeSetting(SmallInt kind, SmallInt index, OtherRecord& setting) {
    const SmallInt ref = OpenEmployeeFile(fsRdPerm);
    if (ref == 0) return false;
    bool found = false;
    for (LongInt at = kNewRecordSize; !found; at += kOtherRecordSize) {
        OtherRecord rec{};
        LongInt count = kOtherRecordSize;
        if (SetFPos(ref, fsFromStart, at) != noErr ||
            PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("OtherRecord")) != noErr || count != kOtherRecordSize)
            break;
        if (rec.kind != kind || rec.itemIndex != index) continue;
        setting = rec;
        found = true;
    }
    FSClose(ref);
    return found;
}

// Appends the item's setting to the end of the employee's file; the file is
// cut back to its old length when the write fails, so no part-record stays.
// The employee's file is the Employees tab's: a login without its rights
// changes nothing in it.
void AppendToEmployeeFile(const OtherRecord& rec) {
    if (!mainloops::DoorAllowed(mainloops::Door::EmployeeFile)) return;
    const SmallInt ref = OpenEmployeeFile(fsRdWrPerm);
    if (ref == 0) return;
    LongInt end = 0;
    if (GetEOF(ref, &end) == noErr && SetFPos(ref, fsFromStart, end) == noErr) {
        LongInt count = sizeof rec;
        if (PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("OtherRecord")) != noErr) SetEOF(ref, end);
    }
    FSClose(ref);
}

// The year-to-date totals of an item node from the loaded employee's pay
// history: every row of the node's kind and index.
void GatherTotals(RecInMemHndl node) {
    const SmallInt kind = (**node).rec.kind;
    for (const setprintunit::PostedCheck& check :
         setprintunit::ReadPayHistory(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), GLOBALVARIABLES_ALTVREFS[1])) {
        const bool inYTD = UTILITIES_DATEINYTD(check.index.postingDate);
        const bool inFYTD = UTILITIES_DATEINFYTD(check.index.postingDate);
        for (const YTDRecord& row : check.rows) {
            const SmallInt rowKind = row.kind == ytdDeduction || row.kind == ytdEmployer ? row.kind : SmallInt(kItemIncome);
            if (row.kind == ytdGeneral || rowKind != kind) continue;
            diskutils::AddPayHistoryRowToItems(node, row, check.index.postingDate, inYTD, inFYTD);
        }
    }
}

}  // namespace

void PROCESSPAYROLL_SETCORRECTPPITEMSINLIST() {
    ListHandle list = GLOBALVARIABLES_G_ADDITEMINPPLIST;
    if (!list) return;
    const SmallInt firstDed = GLOBALVARIABLES_G_ADDPPFIRSTDED;
    const SmallInt firstCont = GLOBALVARIABLES_G_ADDPPFIRSTCONT;
    for (SmallInt row = 0; row < LRowCount(list); ++row) {
        std::string text = platform::ListCellText(list, Cell{row, 0});
        if (!text.empty() && uint8_t(text[0]) == kCarriageReturn) text.erase(0, 1);
        bool onCheck = false;
        if (text != "-" && row >= firstDed) {
            const bool deduction = row < firstCont;
            const SmallInt index = SmallInt(row - (deduction ? firstDed : firstCont));
            for (RecInMemHndl item = deduction ? GLOBALVARIABLES_FIRSTWITHHOLDING : GLOBALVARIABLES_FIRSTEMPLOYER; item;
                 item = (**item).next)
                if ((**item).rec.itemIndex == index) onCheck = true;
        }
        // A separator keeps its mark; income rows are never marked.
        if (onCheck || text == "-") text.insert(text.begin(), char(kCarriageReturn));
        SetRowText(list, row, text);
    }
}

void PROCESSPAYROLL_ADDTORECSINMEM(SmallInt row, bool permanent) {
    const SmallInt firstDed = GLOBALVARIABLES_G_ADDPPFIRSTDED;
    const SmallInt firstCont = GLOBALVARIABLES_G_ADDPPFIRSTCONT;
    const SmallInt kind = row < firstDed ? 1 : row < firstCont ? 2 : 3;
    const SmallInt index = SmallInt(kind == 1 ? row : kind == 2 ? row - firstDed : row - firstCont);

    IncWithRec definition{};
    if (diskutils::ReadItemDefinition(kind, index, definition) != noErr) return;
    // An item is in an employee's file once: one he has (on the check or
    // left off it) comes back with his own setting, and is never written
    // into his file a second time.
    OtherRecord own{};
    const bool hasOwn = EmployeeSetting(kind, index, own);

    auto node = reinterpret_cast<RecInMemHndl>(NewHandleClear(Size(sizeof(RecInMem))));
    if (!node) return;
    RecInMem& n = **node;
    n.rec.kind = kind;
    n.rec.methodWord = definition.methodWord;
    n.rec.itemIndex = index;
    n.rec.claims = 0;
    n.rec.amount = definition.amount;
    n.rec.limitOrFactor = definition.limit;
    n.rec.extra = 0;
    n.rec.table = definition.fileName;
    n.rec.pad67 = definition.pad345;
    n.rec.diffAmount = definition.extraPerHour;
    n.rec.typeWord = definition.typeWord;
    n.rec.taxItemID = definition.taxTableID;
    for (int i = 0; i < 4; ++i) n.rec.reserved88[i] = definition.reserved[i];
    if (hasOwn) n.rec = own;
    n.title = definition.title;
    n.entryValue = 0;
    n.entryUnits = kind == 1 ? n.rec.amount : 0;

    // The same item left off this check gives back what it had.
    bool totalsKnown = false;
    for (RecInMemHndl ignored = *IgnoredChainOfKind(kind); ignored; ignored = (**ignored).next) {
        if ((**ignored).rec.itemIndex != index) continue;
        (**node).entryValue = (**ignored).entryValue;
        if (kind != 1) (**node).entryUnits = (**ignored).entryUnits;
        (**node).ytdAmount = (**ignored).ytdAmount;
        (**node).fytdAmount = (**ignored).fytdAmount;
        (**node).ytdHours = (**ignored).ytdHours;
        (**node).fytdHours = (**ignored).fytdHours;
        (**node).ytdWages = (**ignored).ytdWages;
        totalsKnown = true;
        Unlink(IgnoredChainOfKind(kind), ignored);
        DisposeItemNode(ignored);
        break;
    }
    // Otherwise its totals are those of its lines in the pay history, as
    // loading gathers them: the yearly limits and wage bases count what was
    // already paid.
    if (!totalsKnown) GatherTotals(node);
    // Nothing of the check's working state: no differentials, links or lists.
    (**node).next = nullptr;

    RecInMemHndl* link = ChainOfKind(kind);
    while (*link) link = &(***link).next;
    *link = node;

    if (permanent && !hasOwn) AppendToEmployeeFile((**node).rec);
}

bool PROCESSPAYROLL_ADDPPPAYROLLITEM(SmallInt& kind) {
    DialogPtr dialog = GLOBALVARIABLES_G_ADDITEMINPPDLOG;
    ListHandle list = GLOBALVARIABLES_G_ADDITEMINPPLIST;
    if (!dialog || !list) return false;
    DeselectAll(list);
    EnableButton(dialog, 1, false);
    EnableButton(dialog, 2, false);
    PROCESSPAYROLL_SETCORRECTPPITEMSINLIST();
    WindowPtr window = GetDialogWindow(dialog);
    ShowWindow(window);
    SelectWindow(window);
    SetPortWindowPort(window);

    DialogItemIndex hit = 0;
    for (;;) {
        hit = NextItem(dialog, list, 3, 1);
        if (hit == kAddListItem) {
            const SmallInt row = SelectedListRow(list);
            if (row >= 0 && MarkedRowText(platform::ListCellText(list, Cell{row, 0}))) {
                LSetSelect(false, Cell{row, 0}, list);
            } else if (row >= 0 && DoubleClicked(dialog, kAddListItem)) {
                hit = 1;
            }
            const bool chosen = SelectedListRow(list) >= 0;
            EnableButton(dialog, 1, chosen);
            EnableButton(dialog, 2, chosen);
        }
        if (hit == 3) break;
        // Add to File changes the employee's file: it needs what the
        // Employees tab needs (Add, for this check only, does not).
        if (hit == 2 && SelectedListRow(list) >= 0 && mainloops::RefuseDoor(mainloops::Door::EmployeeFile)) continue;
        if ((hit == 1 || hit == 2) && SelectedListRow(list) >= 0) break;
    }
    if (hit == 1 || hit == 2) {
        const SmallInt row = SelectedListRow(list);
        PROCESSPAYROLL_ADDTORECSINMEM(row, hit == 2);
        kind = row < GLOBALVARIABLES_G_ADDPPFIRSTDED ? 1 : 2;
        PROCESSPAYROLL_DIRTYPROCESS();
    }
    HideWindow(window);
    if (GLOBALVARIABLES_EZWINDOW) SelectWindow(EZWindow());
    return hit != 3;
}

bool PROCESSPAYROLL_REMOVEPPPAYROLLITEM(SmallInt& kind) {
    kind = 2;
    DialogPtr dialog = GetNewDialog(kRemoveItemDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kRemoveListItem, kDisabledListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kRemoveListItem);
    if (!list) {
        DisposeDialog(dialog);
        return false;
    }
    for (SmallInt item : {SmallInt(3), kRemoveListItem, SmallInt(6)}) {
        if (ControlHandle control = ItemControl(dialog, item)) {
            ControlFontStyleRec style{};
            style.flags = kControlUseSizeMask;
            style.size = 10;
            SetControlFontStyle(control, &style);
        }
    }
    // The rows and the item each stands for (nil for a separator).
    std::vector<std::pair<SmallInt, RecInMemHndl>> rows;
    for (SmallInt k = 1; k <= 3; ++k) {
        if (k > 1) rows.emplace_back(0, nullptr);
        for (RecInMemHndl item = *ChainOfKind(k); item; item = (**item).next) rows.emplace_back(k, item);
    }
    LAddRow(SmallInt(rows.size()), 0, list);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string text = rows[r].second ? std::string((**rows[r].second).title.bytes())
                                                : std::string(1, char(kCarriageReturn)) + "-";
        SetRowText(list, SmallInt(r), text);
    }
    LSetDrawingMode(true, list);
    EnableButton(dialog, 2, false);
    WindowPtr window = GetDialogWindow(dialog);
    ShowWindow(window);
    SelectWindow(window);
    SetPortWindowPort(window);

    bool removed = false;
    for (;;) {
        DialogItemIndex hit = NextItem(dialog, list, 0, 1);
        if (hit == kRemoveListItem) {
            const SmallInt row = SelectedListRow(list);
            if (row >= 0 && !rows[std::size_t(row)].second) LSetSelect(false, Cell{row, 0}, list);
            else if (row >= 0 && DoubleClicked(dialog, kRemoveListItem)) hit = 2;
            EnableButton(dialog, 2, SelectedListRow(list) >= 0);
        }
        if (hit == 1) break;
        if (hit != 2) continue;
        const SmallInt row = SelectedListRow(list);
        if (row < 0 || !rows[std::size_t(row)].second) continue;
        const auto [itemKind, item] = rows[std::size_t(row)];
        if (itemKind == 1) {
            SmallInt incomes = 0;
            for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next) ++incomes;
            if (incomes <= 1) {
                utilities::StopMessage(
                    Str255("Sorry, but you can't remove all of the income sources.  At least one has to remain."));
                continue;
            }
        }
        if (!Unlink(ChainOfKind(itemKind), item)) continue;
        DisposeItemNode(item);
        rows.erase(rows.begin() + row);
        LDelRow(1, row, list);
        EnableButton(dialog, 2, false);
        PROCESSPAYROLL_DIRTYPROCESS();
        removed = true;
        if (itemKind == 1) kind = 1;
    }
    DisposeDialog(dialog);
    if (GLOBALVARIABLES_EZWINDOW) SelectWindow(EZWindow());
    return removed;
}

namespace {

constexpr SmallInt kLineJobsMenu = 9420;
constexpr SmallInt kNoJobItem = 1;
constexpr SmallInt kDivideItem = 2;
constexpr SmallInt kCheckGridTop = 175;
constexpr SmallInt kCheckRowHeight = 12;

bool IsJobCostLine(SmallInt kind) { return kind == ytdIncome || kind == ytdIncomeNotPaid || kind == 5; }

// The menu item that shows a line's allocation: none, divided, or its one job.
SmallInt ItemOfAllocation(JobAssignHndl chain) {
    if (!chain) return kNoJobItem;
    if ((**chain).next) return kDivideItem;
    const SmallInt item = JOBCOSTING_RETURNMENUITEMFROMJOB((**chain).jobId);
    return item > 0 ? item : kNoJobItem;
}

// The job a line is charged to as a whole: its one job, 0 for none; a
// divided line keeps the key it has until it is stored.
LongInt SingleJob(JobAssignHndl chain, LongInt otherwise) {
    if (!chain) return 0;
    return (**chain).next ? otherwise : (**chain).jobId;
}

// A pay-run line shares its income's allocation: the income takes the new
// one (a recalculation copies it to the line again) and lets the old one go.
void GiveIncomeAllocation(YTDRecInMemHndl line, JobAssignHndl chain) {
    const Handle old = (**line).overrideData;
    RecInMemHndl income = nullptr;
    for (RecInMemHndl it = GLOBALVARIABLES_FIRSTINCOME; it && !income; it = (**it).next)
        if ((old && (**it).overrideData == old) ||
            (!old && (**it).rec.kind == kItemIncome && (**it).rec.itemIndex == (**line).rec.item))
            income = it;
    const LongInt job = SingleJob(chain, (**line).rec.job);
    if (income) {
        (**income).overrideData = AsLineHandle(chain);
        (**income).jobId = job;
    }
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
        if (l == line || (old && (**l).overrideData == old)) {
            (**l).overrideData = AsLineHandle(chain);
            (**l).rec.job = job;
        }
    if (old) {
        JobAssignHndl gone = AsJobAssign(old);
        JOBCOSTING_V14DELETEJOBCOSTLIST(gone);
    }
}

}  // namespace

void PROCESSPAYROLL_HANDLEJOBPOPUP(Point where) {
    const bool history = GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory;
    ControlHandle bar = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().scrollBar : nullptr;
    const SmallInt row = SmallInt((where.v - kCheckGridTop) / kCheckRowHeight + 2 + (history ? 1 : 0) +
                                  (bar ? GetControlValue(bar) : 0));
    bool overtime = false, doubleOvertime = false;
    YTDRecInMemHndl line = PROCESSPAYROLL_RETURNPPRECORD(row, overtime, doubleOvertime);
    if (processpayroll::CodeOf(line) != 1 || !line || !IsJobCostLine((**line).rec.kind)) return;
    JobAssignHndl current = AsJobAssign((**line).overrideData);

    MenuRef menu = NewMenu(kLineJobsMenu, Str255("Jobs"));
    if (!menu) return;
    for (const char* text : {"None", "Divide Among Jobs\xC9", "-"}) AppendMenu(menu, Str255::fromBytes(text));
    JOBCOSTING_FILLJOBMENU(menu);
    const SmallInt shown = ItemOfAllocation(current);
    CheckMenuItem(menu, shown, true);
    InsertMenu(menu, hierMenu);
    Point global = where;
    LocalToGlobal(&global);
    const long choice = PopUpMenuSelect(menu, global.v, global.h, shown);
    DeleteMenu(kLineJobsMenu);
    DisposeMenu(menu);
    const SmallInt item = SmallInt(choice & 0xFFFF);
    if (item == 0 || (item == shown && item != kDivideItem)) return;

    JobAssignHndl chain = nullptr;
    if (item == kDivideItem) {
        chain = JOBCOSTING_COPYJOBCOSTLIST(current);
        const YTDRecord rec = (**line).rec;
        if (!JOBCOSTING_V14HANDLEJOBCOSTING(chain, rec)) {
            JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
            return;
        }
    } else if (item > kFixedJobMenuItems) {
        const LongInt job = JOBCOSTING_RETURNJOBFROMMENUITEM(item);
        if (job < 1) return;
        chain = JOBCOSTING_NEWJOBASSIGNMENT(job);
    }
    if (history) {
        const LongInt job = SingleJob(chain, (**line).rec.job);
        neweditytd::ReplaceLineAllocation(line, chain);
        (**line).rec.job = job;
    } else {
        GiveIncomeAllocation(line, chain);
    }
    PROCESSPAYROLL_DIRTYPROCESS();
    processpayroll::RedrawCheckArea();
}
