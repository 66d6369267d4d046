// The K7 export of a day's paychecks and its column set-up.
#include "links/K7Export.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoopsRights.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "links/BrovikDateDialog.h"
#include "links/BrovikLink.h"
#include "links/ExportUpdateUtils.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

using links::PlainMoney;

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr SmallInt kPayPeriodNames = 129;
constexpr LongInt kLeaveOutOfYearBit = 21;
constexpr const char* kNoRecords =
    "There were no records for the date you exported, so no file was created.  Check the date in Pay History "
    "records and export again.";

// The first part is widened before the others are added, so the whole sum runs in 64 bits: three
// parts of 1,000,000,000 give 3,000,000,000, which a 32-bit sum could not hold.
int64_t LineAmount(const YTDRecord& l) { return int64_t(l.amount) + l.amount2 + l.amount3; }
LongInt LineHours(const YTDRecord& l) { return l.hours + l.hours2 + l.hours3; }
bool HasBit(LongInt word, LongInt bit) { return (LongWord(word) >> bit) & 1u; }
bool IsReimbursement(const YTDRecord& l) { return BITCHECKER_INCISANYREIMBURSEMENT(l.typeWord); }

// One line of the file: each field cleaned as PutLine cleans it and
// followed by a TAB; the line ends with an empty field and its CR.
class LineWriter {
public:
    // The cleaning changes its argument in place, so it works on a copy. The TAB is added
    // afterwards and so stays out of the cleaning's reach.
    void field(const Str255& text) {
        Str255 clean = text;
        REPORTUTILS_CHECKLINEFORTEXT(clean);
        out_ += clean.bytes();
        out_ += '\t';
    }
    void money(int64_t cents) {
        Str255 t;
        UTILITIES_DOLLARTOSTRING(cents, t, 2);
        field(t);
    }
    void hours(int64_t thousandths) {
        Str255 t;
        UTILITIES_DOLLARTOSTRING(thousandths, t, 3);
        field(t);
    }
    void endLine() { out_ += '\r'; }
    const std::string& text() const { return out_; }

private:
    std::string out_;
};

Str255 PayPeriodText(SmallInt period) {
    // Stays empty for a period below 1, because GetIndString counts the strings of a list from 1.
    // The caller still writes the empty field.
    Str255 text;
    if (period >= 1) GetIndString(text, kPayPeriodNames, period);
    return text;
}

// The amount and hours of one check by kind and index, and the year's total.
struct CheckAndYear {
    LongInt amount = 0, hours = 0;
    int64_t year = 0;  // the year to date, summed in 64 bits
};
// Two sources feed one result: the lines of this check give amount and hours, the whole history
// gives the year's total up to date.
CheckAndYear Sums(const setprintunit::PostedCheck& check, const std::vector<setprintunit::PostedCheck>& history,
                  SmallInt kind, SmallInt index, LongWord date) {
    CheckAndYear s;
    EXPORTUPDATEUTILS_GETK7AMOUNT(check.rows, kind, index, s.amount, s.hours);
    EXPORTUPDATEUTILS_GETK7YTD(history, kind, index, s.year, date);
    return s;
}

// The columns are told apart by position alone. Every line has 59 fields, each followed by its
// TAB, before the CR. A branch that wrote fewer fields than its counterpart would shift everything
// after it, so a change to the columns must be made in each branch alike.
void WriteCheck(LineWriter& out, const NewRecord& employee, const setprintunit::PostedCheck& check,
                const std::vector<setprintunit::PostedCheck>& history, const K7Configure& config, LongWord date) {
    out.field(Str255::fromBytes("K7\xAA Payroll"));  // the trademark sign is dropped as PutLine drops it
    out.field(Str255(employee.name));
    out.field(Str255(employee.idNumber));
    out.field(Str255(employee.ssn));
    out.field(PayPeriodText(employee.payPeriod));
    Str255 dateText;
    UTILITIES_DATESTRINGWRAPPER(date, 0, dateText, nullptr);
    out.field(dateText);

    // The check's gross and net in one pass.
    int64_t gross = 0, net = 0;
    // Gross and net leave out different kinds. Gross skips deductions, employer lines and
    // reimbursements; net subtracts deductions, skips employer lines and unpaid income, but keeps
    // reimbursements. Pay of 100000, a reimbursement of 5000 and a deduction of 20000 give a gross
    // of 100000 and a net of 85000.
    for (const YTDRecord& l : check.rows) {
        const int64_t v = LineAmount(l);
        if (l.kind != ytdDeduction && l.kind != ytdEmployer && !IsReimbursement(l)) gross += v;
        if (l.kind == ytdDeduction)
            net -= v;
        else if (l.kind != ytdEmployer && l.kind != ytdIncomeNotPaid)
            net += v;
    }

    const CheckAndYear regular = Sums(check, history, ytdGeneral, ytdCodeRegular, date);
    out.money(regular.amount);
    out.money(regular.year);
    out.hours(regular.hours);
    const CheckAndYear overtime = Sums(check, history, ytdGeneral, ytdCodeOvertime, date);
    const CheckAndYear doubleTime = Sums(check, history, ytdGeneral, ytdCodeDoubleOvertime, date);
    out.money(overtime.amount + doubleTime.amount);
    out.money(overtime.year + doubleTime.year);
    out.hours(overtime.hours + doubleTime.hours);
    for (SmallInt code : {ytdCodeCommission, ytdCodeBonus}) {
        const CheckAndYear s = Sums(check, history, ytdGeneral, code, date);
        out.money(s.amount);
        out.money(s.year);
    }
    for (int c = 0; c < kK7IncomeColumns; ++c) {
        // A column with no record chosen still gets its three fields, for amount, year and hours,
        // so that the columns after it keep their places.
        const SmallInt index = links::k7::ItemIndexOfChoice(config.choices[kK7FirstIncomeColumn + c]);
        if (index < 0) {
            for (int i = 0; i < 3; ++i) out.field(Str255("0.00"));
            continue;
        }
        const CheckAndYear s = Sums(check, history, ytdIncome, index, date);
        out.money(s.amount);
        out.money(s.year);
        out.hours(s.hours);
    }
    out.money(gross);
    // Both year totals come from one walk of the history, but yearNet is held back until after the
    // taxes and deductions, where it follows the check's net.
    int64_t yearGross = 0, yearNet = 0;
    EXPORTUPDATEUTILS_GETK7GROSSNET(history, yearGross, yearNet, date);
    out.money(yearGross);
    // The hours are taken only because EXPORTUPDATEUTILS_GETK7BITAMOUNT returns them; these
    // columns show none.
    auto bitPair = [&](SmallInt bit) {
        LongInt amount = 0, hours = 0;
        int64_t year = 0;
        EXPORTUPDATEUTILS_GETK7BITAMOUNT(check.rows, bit, amount, hours);
        EXPORTUPDATEUTILS_GETK7BITYTD(history, bit, year, date);
        out.money(amount);
        out.money(year);
    };
    for (SmallInt bit : {0, 3, 4}) bitPair(bit);  // federal, state, local
    for (int c = 0; c < kK7DeductionColumns; ++c) {
        const SmallInt index = links::k7::ItemIndexOfChoice(config.choices[kK7FirstDeductionColumn + c]);
        if (index < 0) {
            out.field(Str255("0.00"));
            out.field(Str255("0.00"));
            continue;
        }
        const CheckAndYear s = Sums(check, history, ytdDeduction, index, date);
        out.money(s.amount);
        out.money(s.year);
    }
    for (SmallInt bit : {5, 6, 7, 8}) bitPair(bit);
    out.money(net);
    out.money(yearNet);
    for (int c = 0; c < kK7EmployerColumns; ++c) {
        const SmallInt index = links::k7::ItemIndexOfChoice(config.choices[kK7FirstEmployerColumn + c]);
        if (index < 0) {
            out.field(Str255("0.00"));
            continue;
        }
        LongInt amount = 0, hours = 0;
        EXPORTUPDATEUTILS_GETK7AMOUNT(check.rows, ytdEmployer, index, amount, hours);
        out.money(amount);
    }
    out.endLine();  // an empty last field
}

bool ReadEmployee(LongInt folder, const Str255& file, NewRecord& employee) {
    SmallInt ref = 0;
    if (HOpenDF(0, folder, file, fsRdPerm, &ref) != noErr) return false;
    // The size wanted goes in and the size read comes back, so a file that is too short is refused
    // even when the read reports no error.
    LongInt count = LongInt(sizeof employee);
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof employee);
}

// ---- The column set-up dialog ----

void FrameItem(DialogPtr dialog, DialogItemIndex item) {
    const Rect r = platform::DialogItemRect(dialog, item);
    FrameRect(&r);
}

// The pop-ups run in three blocks, tested from low to high: 25 gives the income menu, 26 the
// deduction menu and 28 the employer menu.
SmallInt MenuOfPopup(SmallInt item) {
    return item < kK7FirstDeductionPopup ? kK7IncomeMenu : item < kK7FirstEmployerPopup ? kK7DeductionMenu
                                                                                        : kK7EmployerMenu;
}

SmallInt ItemKindOfMenu(SmallInt menuID) {
    return menuID == kK7IncomeMenu ? kItemIncome : menuID == kK7DeductionMenu ? kItemDeduction : kItemEmployer;
}

// An item menu: its fixed items, then one item per record of its item file.
MenuRef FillItemMenu(SmallInt menuID) {
    MenuRef menu = GetMenu(menuID);
    if (!menu) return nullptr;
    while (CountMenuItems(menu) > kK7FixedMenuItems) DeleteMenuItem(menu, CountMenuItems(menu));
    const SmallInt kind = ItemKindOfMenu(menuID);
    const SmallInt count = CountItemRecords(kind);
    // Record i must land at menu item i + 4, because ItemIndexOfChoice turns an item number back
    // into a record index. Reading therefore stops at the first record that fails: skipping it
    // would move each later title up by one and make a choice name the wrong record.
    for (SmallInt i = 0; i < count; ++i) {
        IncWithRec rec{};
        if (ReadItemRecord(kind, i, rec) != noErr) break;
        AppendMenu(menu, Str255("Deruvud"));  // the title is set apart, so none of its characters acts as a command
        SetMenuItemText(menu, CountMenuItems(menu), Str255(rec.title));
    }
    InsertMenu(menu, hierMenu);
    return menu;
}

void RunColumnSetUp() {
    // The order follows the menu IDs 800 to 802, since the pop-up loop finds its menu by
    // subtracting kK7IncomeMenu. An entry is null when its menu could not be loaded.
    MenuRef menus[3] = {FillItemMenu(kK7IncomeMenu), FillItemMenu(kK7DeductionMenu), FillItemMenu(kK7EmployerMenu)};
    // Each menu leaves the menu list before it is disposed of, so the list keeps no reference to
    // freed memory.
    auto releaseMenus = [&menus]() {
        for (MenuRef& m : menus) {
            if (!m) continue;
            DeleteMenu(GetMenuID(m));
            DisposeMenu(m);
            m = nullptr;
        }
    };
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    DialogPtr dialog = GetNewDialog(kK7SetupDialog, nullptr, WindowPtr(-1));
    if (!dialog) {
        releaseMenus();
        return;
    }
    SetPortWindowPort(GetDialogWindow(dialog));
    SetDialogDefaultItem(dialog, kK7SetupOK);
    for (DialogItemIndex item = kK7FirstFrame; item < kK7FirstFrame + 3; ++item) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, item, &type, &h, &box);
        SetDialogItem(dialog, item, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&FrameItem)), &box);
    }
    K7Configure config{};
    if (!links::k7::ReadConfigure(config)) config.madeDefaults = 1;
    for (SmallInt item = kK7FirstIncomePopup; item <= kK7LastPopup; ++item) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 10;
        SetControlFontStyle(c, &style);
        MenuRef menu = menus[MenuOfPopup(item) - kK7IncomeMenu];
        SetControlPopupMenuHandle(c, menu);
        // The range is set before the value, because SetControlValue limits a value to the current
        // minimum and maximum.
        SetControlMinimum(c, 1);
        SetControlMaximum(c, menu ? CountMenuItems(menu) : 1);
        const SmallInt choice = config.choices[links::k7::EntryOfPopup(item)];
        // A saved choice can lie past the end of the menu, for example 9 when the item file now
        // gives six menu items; such a pop-up shows item 1.
        SetControlValue(c, menu && choice >= 1 && choice <= CountMenuItems(menu) ? choice : 1);
    }
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));

    DialogItemIndex item = 0;
    // Each pop-up's new value goes into config as soon as it is used, so OK needs no further
    // reading. The copy is local, and Cancel merely drops it.
    while (item != kK7SetupOK && item != kK7SetupCancel) {
        item = utilities::NextModalDialogItem(dialog);
        if (item >= kK7FirstIncomePopup && item <= kK7LastPopup) {
            ControlHandle c = nullptr;
            if (GetDialogItemAsControl(dialog, item, &c) == noErr && c)
                config.choices[links::k7::EntryOfPopup(item)] = GetControlValue(c);
        }
    }
    // The menus belong to this function and not to the controls, so they are detached before
    // DisposeDialog takes the controls away; releaseMenus then disposes of each once.
    for (SmallInt i = kK7FirstIncomePopup; i <= kK7LastPopup; ++i) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, i, &c) == noErr && c) SetControlPopupMenuHandle(c, nullptr);
    }
    DisposeDialog(dialog);
    releaseMenus();
    if (savedPort) SetPort(savedPort);
    if (item != kK7SetupOK) return;
    // What was written is told, or why nothing was.
    const long fullBefore = platform::FullDiskFailures();
    const OSErr err = links::k7::WriteConfigure(config);
    FSSpec file{};
    file.vRefNum = kVolumeRefNum;
    file.parID = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    file.name = Str63(Str255(kK7SetupFileName));
    utilities::TellFileWritten("choice of K7 columns", file, err, fullBefore);
}

void PostK7() {
    BROVIKLINK_SETRIGHTLINKS();
    LongWord checkDate = 0, postDate = 0;
    Str255 listName;
    bool option = false;
    if (!BROVIKLINK_GETBROVIKDATEANDLIST(checkDate, postDate, listName, option)) return;
    FSSpec list{};
    list.vRefNum = kVolumeRefNum;
    list.parID = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    list.name = Str63::fromBytes(listName.bytes());
    // This count must be read before the export notes its file, as TellExported is given it
    // afterwards. The export's own result is not tested here, because it shows its messages
    // itself.
    const std::size_t before = links::ExportsNoted();
    EXPORTUPDATEUTILS_EXPORTK7(list, checkDate, postDate);
    links::TellExported(before);
}

}  // namespace

// ---- The column choices ----

namespace links::k7 {

// Maps the three blocks of pop-ups onto three separate stretches of the choices: pop-up 22 gives
// entry 0, 26 gives 9, 28 gives 19 and 36 gives 27. The entries between the stretches are reached
// by no pop-up and are saved again as they were read.
int EntryOfPopup(SmallInt item) {
    if (item < kK7FirstDeductionPopup) return kK7FirstIncomeColumn + (item - kK7FirstIncomePopup);
    if (item < kK7FirstEmployerPopup) return kK7FirstDeductionColumn + (item - kK7FirstDeductionPopup);
    return kK7FirstEmployerColumn + (item - kK7FirstEmployerPopup);
}

// Items 1 to 3 are the fixed ones and give -1, as does a zero or negative entry; item 4 gives
// record 0 and item 7 gives record 3.
SmallInt ItemIndexOfChoice(SmallInt choice) {
    return choice > kK7FixedMenuItems ? SmallInt(choice - kK7FixedMenuItems - 1) : SmallInt(-1);
}

bool ReadConfigure(K7Configure& config) {
    SmallInt ref = 0;
    bool ok = false;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot], Str255(kK7SetupFileName), fsRdPerm, &ref) == noErr) {
        LongInt count = LongInt(sizeof config);
        ok = PAYROLLVARIABLES_ADJREAD(ref, &count, &config, Str255("K7Configure")) == noErr &&
             count == LongInt(sizeof config);
        FSClose(ref);
    }
    // A failed read may have filled part of config, so all of it is reset. Callers can then ignore
    // the result and still get choices that name no record.
    if (!ok) {
        config = K7Configure{};
        for (SmallInt& c : config.choices) c = 1;
    }
    return ok;
}

OSErr WriteConfigure(const K7Configure& config) {
    // Stored big-endian, SmallInt by SmallInt.
    std::string bytes;
    // The high byte goes first whatever the machine's own order: 300 is 0x012C and is stored as
    // 01, then 2C. The 35 choices and the mark make 36 values, or 72 bytes, the size ReadConfigure
    // insists on.
    auto put = [&bytes](SmallInt v) {
        bytes += char((uint16_t(v) >> 8) & 0xFF);
        bytes += char(uint16_t(v) & 0xFF);
    };
    for (SmallInt c : config.choices) put(c);
    put(config.madeDefaults);
    FSSpec spec{};
    const OSErr err =
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot], Str255(kK7SetupFileName), &spec);
    // A missing file is no failure, since a first save has nothing to replace; FSMakeFSSpec fills
    // in spec in that case too.
    if (err != noErr && err != fnfErr) return err;
    return carbonsupport::WriteFileBeside(spec, bytes, kProgramCreator, kK7SetupType);
}

}  // namespace links::k7

// ---- Sums ----

bool EXPORTUPDATEUTILS_INCURRENTYEAR(LongWord d, LongWord limit) {
    // A later date is refused first, so only the calendar year is left to compare. With a limit of
    // 15 March, 10 January of that year counts, while 20 March and the December before do not.
    if (d > limit) return false;
    DateTimeRec a{}, b{};
    SecondsToDate(d, &a);
    SecondsToDate(limit, &b);
    return a.year == b.year;
}

void EXPORTUPDATEUTILS_GETK7AMOUNT(const std::vector<YTDRecord>& lines, SmallInt kind, SmallInt index, LongInt& amount,
                                   LongInt& hours) {
    amount = hours = 0;
    for (const YTDRecord& l : lines) {
        if (l.item != index) continue;
        if (l.kind != kind && !(kind == ytdIncome && l.kind == ytdIncomeNotPaid)) continue;
        amount += LineAmount(l);
        hours += LineHours(l);
    }
}

void EXPORTUPDATEUTILS_GETK7BITAMOUNT(const std::vector<YTDRecord>& lines, SmallInt bit, LongInt& amount,
                                      LongInt& hours) {
    amount = hours = 0;
    for (const YTDRecord& l : lines) {
        // Lines are picked by flag and not by item, so a deduction with two of the bits set is
        // counted under both.
        if (l.kind != ytdDeduction || !HasBit(l.empFlags, bit)) continue;
        amount += LineAmount(l);
        hours += LineHours(l);
    }
}

void EXPORTUPDATEUTILS_GETK7YTD(const std::vector<setprintunit::PostedCheck>& history, SmallInt kind, SmallInt index,
                                int64_t& total, LongWord date) {
    total = 0;
    for (const setprintunit::PostedCheck& check : history) {
        // The year is judged once per check by its posting date, so a check's lines are considered
        // together or not at all.
        if (!EXPORTUPDATEUTILS_INCURRENTYEAR(check.index.postingDate, date)) continue;
        for (const YTDRecord& l : check.rows)
            if (l.kind == kind && l.item == index) total += LineAmount(l);
    }
}

void EXPORTUPDATEUTILS_GETK7BITYTD(const std::vector<setprintunit::PostedCheck>& history, SmallInt bit,
                                   int64_t& total, LongWord date) {
    total = 0;
    for (const setprintunit::PostedCheck& check : history) {
        if (!EXPORTUPDATEUTILS_INCURRENTYEAR(check.index.postingDate, date)) continue;
        for (const YTDRecord& l : check.rows)
            if (l.kind == ytdDeduction && HasBit(l.empFlags, bit)) total += LineAmount(l);
    }
}

void EXPORTUPDATEUTILS_GETK7GROSSNET(const std::vector<setprintunit::PostedCheck>& history, int64_t& gross,
                                     int64_t& net, LongWord date) {
    gross = net = 0;
    for (const setprintunit::PostedCheck& check : history) {
        if (!EXPORTUPDATEUTILS_INCURRENTYEAR(check.index.postingDate, date)) continue;
        for (const YTDRecord& l : check.rows) {
            const int64_t v = LineAmount(l);
            // Deductions are dealt with before the exclusion test, so they are subtracted whatever
            // their flags say. Pay of 100000, a deduction of 20000 and a line of 5000 with bit 21
            // set leave a gross of 100000 and a net of 80000.
            if (l.kind == ytdDeduction) {
                net -= v;
                continue;
            }
            if (l.kind == ytdEmployer || IsReimbursement(l) || HasBit(l.empFlags, kLeaveOutOfYearBit)) continue;
            gross += v;
            net += v;
        }
    }
}

// ---- The export ----

bool EXPORTUPDATEUTILS_EXPORTK7(const FSSpec& list, LongWord date, LongWord nameDate) {
    if (nameDate == 0) nameDate = date;
    K7Configure config{};
    // The result is not needed: without a readable file every choice is 1 and the configurable
    // columns are written as zeros.
    links::k7::ReadConfigure(config);
    EXPORTUPDATEUTILS_KILLLINKS();  // the older set-up's links play no part here

    Str255 nameText;
    UTILITIES_DATESTRINGWRAPPER(nameDate, 0, nameText, nullptr);
    FSSpec file{};
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save export file as:"), nameText + Str255(" Export.K7"), kProgramCreator,
                                 FourCC("TEXT"), file))
        return false;

    const PlainMoney plain;
    // The lines are gathered in memory and written only after the last employee is done. A text
    // that is still empty by then is the sign that no check matched.
    LineWriter out;
    std::vector<EZEntryRec> entries;
    EZReadList(Str255(list.name), entries);  // an unreadable list has no employees
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    for (const EZEntryRec& entry : entries) {
        const Str255 name(entry.name);
        NewRecord employee{};
        if (!ReadEmployee(folder, name, employee)) continue;  // a missing employee is passed over
        // One read of the history serves twice: its checks of the day become lines, and the whole
        // of it feeds the year's sums.
        const std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory(name, folder);
        for (const setprintunit::PostedCheck& check : history) {
            // A check whose row range is empty gives no line. Two checks on the same day give two
            // lines, with their own amounts but the same year totals, since both are summed up to
            // the same date.
            if (!UTILITIES_SAMEDAY(check.index.postingDate, date) || check.index.start >= check.index.end) continue;
            WriteCheck(out, employee, check, history, config, date);
        }
    }
    InitCursor();
    if (out.text().empty()) {
        utilities::StopMessage(Str255(kNoRecords));
        return false;
    }
    if (const OSErr err = carbonsupport::WriteFileBeside(file, out.text(), kProgramCreator, FourCC("TEXT"));
        err != noErr) {
        links::iif::ReportFileError(err, ("writing the export file \"" + std::string(file.name.bytes()) +
                                          "\".  Nothing was exported.")
                                             .c_str());
        return false;
    }
    // Noted only once the write has succeeded, because PostK7 reports from what was noted.
    links::NoteExportedFile(file);
    return true;
}

void EXPORTUPDATEUTILS_K7OPTIONS() { RunColumnSetUp(); }
// The test comes before any menu or dialog is made, so a refused login ends here with the choices
// untouched.
void BROVIKLINK_DESIGNATEOLDK7ACCOUNTS() {
    // The column set-up is the accounting link's: the full-access login's alone.
    if (mainloops::RefuseDoor(mainloops::Door::AccountingLinkSetup)) return;
    RunColumnSetUp();
}
void BROVIKLINK_POSTOLDK7PAYROLL() { PostK7(); }
void BROVIKLINK_POSTK7PAYROLL() { PostK7(); }
