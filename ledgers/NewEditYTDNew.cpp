// Checks entered by hand and duplicated checks of the Pay History tab: both
// are added at the end of the employee's pay history as the pay run adds a
// check. Neither is posted: no register entry, no liability rows, no log line;
// the person edits the new check and saves it like any other.
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "company/MultiMainDLogsLogin.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/ProcessPayroll.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"

namespace ney = neweditytd;

namespace {

constexpr SmallInt kPeriodPopupItem = 18;
constexpr SmallInt kSaveMenuItem = 4;
constexpr SmallInt kRevertMenuItem = 13;
constexpr const char* kNone = "None";
// Method-word bits of the built-in lines: overtime pay, a line of the check's own.
constexpr LongInt kOvertimeMethodBit = 1L << 1;
constexpr LongInt kBuiltInMethodBit = 1L << 10;
constexpr LongInt kHourlyTypeBit = 1L << 1;

std::string DateText(LongWord date) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(date, 0, text, nullptr);
    return text.utf8();
}

Str255 PopupText(LongWord date) {
    const std::string text = DateText(date);
    return Str255::fromBytes(text.empty() ? std::string("Error") : text);
}

MenuRef Periods() { return GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().menus[0] : nullptr; }
bool HaveWindow() { return GLOBALVARIABLES_EZWINDOW != nullptr; }


// The check entered by hand on this visit of the tab (id 0: none).
struct HandEntry {
    Str255 employee;
    LongInt folder = 0;
    SmallInt id = 0;
    LongWord entered = 0;
};
HandEntry gHandEntry;
void ResetHandEntry() { gHandEntry = HandEntry{}; }
const GlobalReset kResetHandEntry(&ResetHandEntry);

// The chain's lines as a check's lines, names included.
YTDRecInMemHndl AppendLine(YTDRecInMemHndl& head, YTDRecInMemHndl last, YTDRecInMemHndl line) {
    if (!line) return last;
    if (last) (**last).next = line;
    else head = line;
    return line;
}

YTDRecInMemHndl NewLine() { return reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem)))); }

// An item line of a check entered by hand, from the employee's setting.
YTDRecInMemHndl ItemLine(RecInMemHndl item) {
    YTDRecInMemHndl h = NewLine();
    if (!h) return nullptr;
    const OtherRecord& o = (**item).rec;
    YTDRecinMem& l = **h;
    l.rec.kind = o.kind;
    l.rec.item = o.itemIndex;
    l.rec.empFlags = ItemLineMethodWord(o.kind, o.methodWord, o.typeWord);
    l.rec.typeWord = o.typeWord;
    l.rec.exemption = o.exemptionID;
    l.rec.reserved24 = -1;
    l.itemMethodWord = l.rec.empFlags;
    l.itemTypeWord = o.typeWord;
    l.itemExemptionWord = o.exemptionID;
    l.title = (**item).title;
    return h;
}

// The title of item `index` of the item file named `file` (the company's
// item file of the kind when the employee's copy names none).
PStr<32> ItemTitle(const PStr<33>& file, SmallInt kind, SmallInt index) {
    IncWithRec item{};
    bool read = false;
    if (file.size() > 0 && index >= 0) {
        SmallInt ref = 0;
        if (CARBONSUPPORT_FSOPEN(Str255(file), GLOBALVARIABLES_ALTVREFS[18], &ref) == noErr) {
            LongInt bytes = LongInt(sizeof item);
            read = SetFPos(ref, fsFromStart, LongInt(index) * LongInt(sizeof item)) == noErr &&
                   PAYROLLVARIABLES_ADJREAD(ref, &bytes, &item, Str255("IncWithRec")) == noErr &&
                   bytes == LongInt(sizeof item);
            FSClose(ref);
        }
    }
    if (!read && ReadItemRecord(kind, index, item) != noErr) return PStr<32>();
    return item.title;
}

// The popup's item for a check added at the end, with the date's text.
void AppendPopupItem(const char* placeholder, LongWord date) {
    MenuRef periods = Periods();
    if (!periods) return;
    AppendMenuItemText(periods, Str255(placeholder));
    SetMenuItemText(periods, CountMenuItems(periods), PopupText(date));
}

void DisableSaveAndRevert() {
    if (MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[kPayHistorySlot]) {
        DisableMenuItem(menu, kSaveMenuItem);
        DisableMenuItem(menu, kRevertMenuItem);
    }
}

}  // namespace

bool NEWEDITYTD_GEEZABUN() {
    NewRecord rec{};
    return ney::ReadMasterRecord(rec) == noErr && CARBONSUPPORT_BTST(rec.flags, efHourly);
}

void NEWEDITYTD_FILLHANDLE(YTDRecInMemHndl line, SmallInt code) {
    if (!line) return;
    static const char* const kNames[] = {"Regular Pay", "Overtime", "Double Overtime",
                                         "Commission",  "Bonus",    "EIC Payment"};
    const bool hourly = code == ytdCodeRegular && NEWEDITYTD_GEEZABUN();
    YTDRecinMem& l = **line;
    l = YTDRecinMem{};
    l.rec.kind = ytdGeneral;
    l.rec.item = code;
    LongInt method = kBuiltInMethodBit;
    if (code == ytdCodeOvertime || code == ytdCodeDoubleOvertime) method |= kOvertimeMethodBit;
    l.rec.empFlags = l.itemMethodWord = method;
    if (hourly) l.rec.typeWord = l.itemTypeWord = kHourlyTypeBit;
    if (code >= 1 && code <= 6) l.title = PStr<32>(kNames[code - 1]);
}

void NEWEDITYTD_LOADINCWITHDEDS() {
    NEWEDITYTD_KILLINCWITHDEDS();
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(ney::TabEmployee(), ney::EmployeeFolder(), &spec) != noErr) return;
    SmallInt ref = 0;
    if (KeepTheErr(FSpOpenDF(&spec, fsRdPerm, &ref)) != noErr) return;
    NewRecord master{};
    LongInt bytes = LongInt(sizeof master);
    if (PAYROLLVARIABLES_ADJREAD(ref, &bytes, &master, Str255("NewRecord")) != noErr ||
        bytes != LongInt(sizeof master)) {
        FSClose(ref);
        return;
    }
    RecInMemHndl last[3] = {};
    RecInMemHndl* heads[3] = {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING,
                              &GLOBALVARIABLES_FIRSTEMPLOYER};
    const SmallInt files[3] = {kFileIncomeItems, kFileDeductionItems, kFileEmployerItems};
    for (;;) {
        OtherRecord o{};
        bytes = LongInt(sizeof o);
        if (PAYROLLVARIABLES_ADJREAD(ref, &bytes, &o, Str255("OtherRecord")) != noErr || bytes != LongInt(sizeof o))
            break;
        if (o.kind < kItemIncome || o.kind > kItemEmployer) continue;
        const int k = o.kind - 1;
        auto h = reinterpret_cast<RecInMemHndl>(NewHandleClear(Size(sizeof(RecInMem))));
        if (!h) break;
        (**h).rec = o;
        DISKUTILS_BLANKRECINMEMHNDL(h);
        (**h).entryValue = o.kind == kItemIncome && CARBONSUPPORT_BTST(o.typeWord, 1) ? o.extra : o.amount;
        (**h).title = ItemTitle(master.fileNames[files[k]], o.kind, o.itemIndex);
        if (last[k]) (**last[k]).next = h;
        else *heads[k] = h;
        last[k] = h;
    }
    FSClose(ref);
}

void NEWEDITYTD_KILLINCWITHDEDS() {
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTEMPLOYER);
}

void NEWEDITYTD_NEWPERIOD() {
    // 1. The built-in lines.
    YTDRecInMemHndl head = nullptr, last = nullptr;
    for (SmallInt code = ytdCodeRegular; code <= ytdCodeBonus; ++code) {
        YTDRecInMemHndl line = NewLine();
        NEWEDITYTD_FILLHANDLE(line, code);
        last = AppendLine(head, last, line);
    }
    // 2-3. One line per item of the employee file. The loaded employee's own
    // item chains are put aside meanwhile and come back unchanged.
    RecInMemHndl kept[3] = {GLOBALVARIABLES_FIRSTINCOME, GLOBALVARIABLES_FIRSTWITHHOLDING,
                            GLOBALVARIABLES_FIRSTEMPLOYER};
    GLOBALVARIABLES_FIRSTINCOME = GLOBALVARIABLES_FIRSTWITHHOLDING = GLOBALVARIABLES_FIRSTEMPLOYER = nullptr;
    NEWEDITYTD_LOADINCWITHDEDS();
    for (RecInMemHndl chain : {GLOBALVARIABLES_FIRSTINCOME, GLOBALVARIABLES_FIRSTWITHHOLDING,
                               GLOBALVARIABLES_FIRSTEMPLOYER})
        for (RecInMemHndl item = chain; item; item = (**item).next) last = AppendLine(head, last, ItemLine(item));
    NEWEDITYTD_KILLINCWITHDEDS();
    GLOBALVARIABLES_FIRSTINCOME = kept[0];
    GLOBALVARIABLES_FIRSTWITHHOLDING = kept[1];
    GLOBALVARIABLES_FIRSTEMPLOYER = kept[2];

    // 4-5. The check at the end of the pay history: every line, so that each
    // can be filled in; saving it stores those with something in them.
    unsigned long now = 0;
    GetDateTime(&now);
    YTDIndexRec index{};
    index.checkNumber = 0;
    index.postingDate = index.otherDate = LongWord(now);
    std::vector<YTDRecord> rows;
    for (YTDRecInMemHndl l = head; l; l = (**l).next) rows.push_back((**l).rec);
    diskutils::DisposeCheckLines(head);
    const Str255 employee = ney::TabEmployee();
    setprintunit::CreatePayHistory(employee, ney::EmployeeFolder());
    SmallInt id = 0;
    const OSErr err = setprintunit::AppendPostedCheck(employee, ney::EmployeeFolder(), rows, index, id, true);
    if (err != noErr) {
        KeepTheErr(err);
        utilities::StopMessage(Str255::fromBytes("The new check could not be added to the pay history (error " +
                                                 std::to_string(err) + ")."));
        return;
    }
    GLOBALVARIABLES_CHECKNUMBER = 0;
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(now);
    gHandEntry = HandEntry{employee, ney::EmployeeFolder(), id, LongWord(now)};

    // 6. The popup: "None" goes, the new check is marked.
    ControlHandle popup = HaveWindow() ? EZControl(kPeriodPopupItem) : nullptr;
    if (MenuRef periods = Periods()) {
        Str255 first;
        if (CountMenuItems(periods) > 0) GetMenuItemText(periods, 1, first);
        const bool none = EqualString(first, Str255(kNone), false, false);
        if (none) DeleteMenuItem(periods, 1);
        if (popup) HiliteControl(popup, none ? 0 : 255);
        AppendPopupItem("Invalid Date", LongWord(now));
        CheckMenuItem(periods, CountMenuItems(periods), true);
    }
    // 7. The new check on screen.
    DISKUTILS_DISPOSYTDS();
    NEWEDITYTD_READTHEYTDS(id);
    if (MenuRef periods = Periods(); periods && popup) {
        const SmallInt count = CountMenuItems(periods);
        SetControlMaximum(popup, count);
        SetControlValue(popup, count);
        Str255 title;
        GetMenuItemText(periods, count, title);
        SetControlTitle(popup, title);
    }
    if (HaveWindow()) {
        Rect port{};
        GetWindowPortBounds(EZWindow(), &port);
        const Rect area{160, 211, port.bottom, SmallInt(port.right - 16)};
        EraseRect(&area);
        InvalWindowRect(EZWindow(), &area);
        PROCESSPAYROLL_DRAWGROSSANDNET();
    }
    // 8.
    DisableSaveAndRevert();
}

void NEWEDITYTD_DUPLICATEPERIOD() {
    // The check as it is on screen, edits included, stored as posting stores it.
    const Str255 employee = ney::TabEmployee();
    const LongInt folder = ney::EmployeeFolder();
    const SmallInt shown = HaveWindow() ? EZControlValue(kPeriodPopupItem) : 0;
    setprintunit::PostedCheck stored;
    if (shown > 0) setprintunit::ReadPostedCheck(employee, folder, shown, stored);
    ney::EditedCheck check = ney::OnScreen(shown, stored);
    std::vector<YTDRecord> rows = ney::StoredRows(check);
    // The copy is dated as the check on screen; its hours blocks are empty.
    YTDIndexRec index{};
    index.checkNumber = GLOBALVARIABLES_CHECKNUMBER;
    index.postingDate = GLOBALVARIABLES_TODAYSDATE2;
    index.otherDate = GLOBALVARIABLES_TODAYSDATE;
    // The copy is only the new index record and its rows (with job allocations
    // of its own): it is the start of a check the person then edits, so it
    // posts nothing to the registers and writes no log line. Its pay history
    // changes all together or not at all.
    platform::FileSnapshot before;
    if (FSSpec spec{}; DISKUTILS_EMPLOYEEFILESPEC(DISKUTILS_RECSNAME(employee), folder, &spec) == noErr)
        before.add(spec);
    if (std::string whyNot; !postingjournal::Begin(before, "adding a copy of a posted check",
                                                   "check " + std::to_string(index.checkNumber) + " of \"" +
                                                       employee.utf8() + "\"",
                                                   whyNot)) {
        utilities::StopMessage(Str255("The copy of the check could not be added: " + whyNot + "."));
        return;
    }
    // The copy keeps job allocations of its own.
    OSErr err = ney::SaveJobAllocations(check, employee, false) ? OSErr(noErr) : OSErr(ioErr);
    rows = ney::StoredRows(check);
    SmallInt id = 0;
    if (err == noErr) err = setprintunit::AppendPostedCheck(employee, folder, rows, index, id);
    if (err == noErr) err = before.commitErr();
    if (err != noErr) {
        if (const OSErr back = before.restore(); back != noErr) LogFailure("A pay history could not be put back", back);
        KeepTheErr(err);
        utilities::StopMessage(Str255::fromBytes("The copy of the check could not be added to the pay history (error " +
                                                 std::to_string(err) + ")."));
        return;
    }

    AppendPopupItem("Deruvud", index.postingDate);
    if (ControlHandle popup = HaveWindow() ? EZControl(kPeriodPopupItem) : nullptr)
        SetControlMaximum(popup, SmallInt(GetControlMaximum(popup) + 1));
    utilities::NoteMessage(Str255("New record added!  You are still editing the original one."));
}

bool neweditytd::IsUnsavedHandEntry(SmallInt period) {
    const HandEntry& e = gHandEntry;
    if (e.id == 0 || period != e.id || !GLOBALVARIABLES_EZDATAHANDLE ||
        !EqualString(TabEmployee(), e.employee, false, false) || EmployeeFolder() != e.folder)
        return false;
    // The pay history says whether it is still as entered.
    setprintunit::PostedCheck stored;
    if (setprintunit::ReadPostedCheck(e.employee, e.folder, period, stored) != noErr) return false;
    YTDIndexRec entered{};
    entered.start = stored.index.start;
    entered.end = stored.index.end;
    entered.postingDate = entered.otherDate = e.entered;
    if (std::memcmp(&entered, &stored.index, sizeof entered) != 0) return false;
    for (const YTDRecord& row : stored.rows)
        if (row.amount || row.hours || row.amount2 || row.hours2 || row.amount3 || row.hours3) return false;
    return true;
}

bool neweditytd::UndoHandEntry(SmallInt period) {
    if (!IsUnsavedHandEntry(period)) return false;
    NEWEDITYTD_DELETEPAYCHECK(period, true);
    if (IsUnsavedHandEntry(period)) return false;
    ResetHandEntry();
    return true;
}

void neweditytd::ForgetHandEntry() { ResetHandEntry(); }
