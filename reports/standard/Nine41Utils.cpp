#include "reports/standard/Nine41Utils.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/MoneyMath.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

NFOData NINE41UTILS_THE941DATA;
DialogPtr NINE41UTILS_NFOSTATUSDIALOG = nullptr;

namespace {

constexpr SmallInt kStatusDialog = 8500;
constexpr DialogItemIndex kStopItem = 1;
constexpr DialogItemIndex kPauseItem = 2;
constexpr DialogItemIndex kListItem = 7;
constexpr DialogItemIndex kEmployeeItem = 8;
constexpr DialogItemIndex kDateItem = 9;
constexpr SmallInt kMonthNames = 130;
constexpr SmallInt kDayLabels = 132;

// The date the progress dialog shows, and the posting date it was made of.
Str255 gShownDate;
LongWord gShownSeconds = 0;

// The employee being read, and whether the progress dialog shows his name.
// Drawing a name costs more than reading his pay history: the dialog shows
// every kNameDrawnEvery-th name, the current one when the reading pauses, and
// the last one when it ends.
constexpr long kNameDrawnEvery = 32;
Str255 gReadingName;
bool gNameShown = true;

void ShowReadingName() {
    if (gNameShown || !NINE41UTILS_NFOSTATUSDIALOG) return;
    utilities::SetDialogItemString(NINE41UTILS_NFOSTATUSDIALOG, kEmployeeItem, gReadingName);
    gNameShown = true;
}

// Takes the pending update and activate events to their windows.
void DrainUpdates() {
    EventRecord event{};
    for (int guard = 0; guard < 256 && GetNextEvent(updateMask | activMask, &event); ++guard) DotheUpdate(event);
}

// The person's answer to the progress dialog, looked at once without
// waiting: false when the reading is to stop.
bool GoOn() {
    DialogPtr dialog = NINE41UTILS_NFOSTATUSDIALOG;
    if (!dialog) return true;
    constexpr EventMask kDialogEvents = EventMask(everyEvent & ~(keyDownMask | autoKeyMask));
    EventRecord event{};
    if (!EventAvail(kDialogEvents, &event) || !GetNextEvent(kDialogEvents, &event)) return true;
    DialogPtr hit = nullptr;
    DialogItemIndex item = 0;
    if (!IsDialogEvent(&event) || !DialogSelect(&event, &hit, &item) || hit != dialog) return true;
    if (item == kStopItem) return false;
    if (item != kPauseItem) return true;
    ControlHandle pause = nullptr;
    GetDialogItemAsControl(dialog, kPauseItem, &pause);
    ShowReadingName();
    if (pause) SetControlTitle(pause, Str255("Continue"));
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == kStopItem) return false;
        if (item == kPauseItem) break;
    }
    if (pause) SetControlTitle(pause, Str255("Pause"));
    DrawDialog(dialog);
    return true;
}

Str255 Number(long n) {
    Str255 s;
    NumToString(n, s);
    return s;
}

}  // namespace

namespace nine41 {
Form941Taxes TaxesOf(const NFOData& data) {
    // wages x rate / 1000, the rate in tenths of a percent.
    auto tax = [](int64_t wages, int rate) { return money::RoundedQuotient(money::Wide(wages) * rate, 1000); };
    Form941Taxes t;
    t.line5a = tax(data.ssWages, 124);
    t.line5b = tax(data.ssTips, 124);
    t.line5c = tax(data.medicareWages, 29);
    t.line5d = tax(data.additionalMedicareWages, 9);
    t.line5e = t.line5a + t.line5b + t.line5c + t.line5d;
    t.line7 = data.ssTax + data.medicareTax - t.line5e;
    return t;
}

LongWord CountedDay(const NFOData& data) {
    const int month = data.singleMonth ? data.month : data.quarter * 3;
    if (month < 1 || month > 12) return 0;
    DateTimeRec d{};
    d.year = data.year;
    d.month = SmallInt(month);
    d.day = 12;
    unsigned long seconds = 0;
    DateToSeconds(&d, &seconds);
    return LongWord(seconds);
}

LongWord PeriodEndOf(LongWord postingDate, LongWord otherDate) {
    return otherDate != 0 ? std::min(postingDate, otherDate) : postingDate;
}

bool PaysPeriodIncluding(LongWord postingDate, LongWord otherDate, SmallInt payPeriod, LongWord day) {
    constexpr LongWord kSecondsPerDay = 86400;
    const LongWord end = PeriodEndOf(postingDate, otherDate);
    const LongWord start = setprintunit::PayPeriodStart(end, payPeriod);
    // Whole days: the time of day a date was kept with does not count.
    const LongWord first = start / kSecondsPerDay, last = end / kSecondsPerDay, asked = day / kSecondsPerDay;
    return day != 0 && first <= asked && asked <= last;
}

namespace {
// The employee file's master record; false when it cannot be read whole.
bool ReadMaster(const Str255& employee, LongInt dirID, NewRecord& record) {
    SmallInt ref = 0;
    if (HOpenDF(0, dirID, employee, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof record;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &record, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof record);
}

bool Is1099(const NewRecord& record) { return (LongWord(record.flags) >> ef1099Recipient) & 1u; }
}  // namespace

bool Is1099Recipient(const Str255& employee, LongInt dirID) {
    NewRecord record{};
    return ReadMaster(employee, dirID, record) && Is1099(record);
}
}  // namespace nine41

bool NINE41UTILS_THISDATEINCLUDED941(LongInt date) {
    const NFOData& data = NINE41UTILS_THE941DATA;
    // The checks of a pay run share their day: the last day's answer stands
    // while the period asked for is the same.
    static struct {
        bool known = false;
        LongWord day = 0;
        bool singleMonth = false;
        Byte quarter = 0, month = 0;
        SmallInt year = 0;
        bool included = false;
    } last;
    const LongWord day = LongWord(date) / 86400;
    if (last.known && last.day == day && last.singleMonth == data.singleMonth && last.quarter == data.quarter &&
        last.month == data.month && last.year == data.year)
        return last.included;
    DateTimeRec d{};
    SecondsToDate(LongWord(date), &d);
    const bool included =
        data.singleMonth ? d.year == data.year && d.month == data.month
                         : d.year == data.year && data.quarter >= 1 && data.quarter <= 4 && (d.month - 1) / 3 + 1 == data.quarter;
    last = {true, day, data.singleMonth, data.quarter, data.month, data.year, included};
    return included;
}

namespace {
// The date lies in the year of the accumulator's period, before the period.
bool EarlierInTheYear(LongWord date) {
    const NFOData& data = NINE41UTILS_THE941DATA;
    DateTimeRec d{};
    SecondsToDate(date, &d);
    const int first = data.singleMonth ? data.month : (data.quarter - 1) * 3 + 1;
    return d.year == data.year && d.month < first;
}

// The Medicare wages and tips of a check's Medicare withholding rows.
int64_t MedicareWagesOf(const YTDRecord* rows, int count) {
    int64_t wages = 0;
    for (int i = 0; i < count; ++i)
        if (rows[i].kind == ytdDeduction && BITCHECKER_DEDISMEDICARE(rows[i].typeWord))
            wages += int64_t(rows[i].rate) + LineTips(rows[i]);
    return wages;
}

// The part of amount above limit when before was counted already.
int64_t Above(int64_t before, int64_t amount, int64_t limit) {
    const int64_t after = before + amount;
    if (after <= limit) return 0;
    return before >= limit ? amount : after - limit;
}
}  // namespace

bool NINE41UTILS_READTHE941(const Str255& employee, LongInt dirID) {
    NFOData& data = NINE41UTILS_THE941DATA;
    // A 1099 recipient is no employee: neither his pay nor anything withheld
    // from it belongs to the 941, as he is no employee of the 940 either.
    NewRecord master{};
    const bool masterRead = nine41::ReadMaster(employee, dirID, master);
    if (masterRead && nine41::Is1099(master)) return true;
    DISKUTILS_CHECKRECSFILE(employee, dirID);
    bool counted = false;
    // The employee counts when a check of his, of whatever date, paid for the
    // pay period that includes the counted day (a check dated after the
    // quarter may pay for it).
    const LongWord countedDay = nine41::CountedDay(data);
    const SmallInt payPeriod = masterRead ? master.payPeriod : SmallInt(0);
    bool onPayroll = false;
    auto paysCountedPeriod = [&](const reportframe::CheckDates& check) {
        if (!onPayroll && check.hasRows)
            onPayroll = nine41::PaysPeriodIncluding(check.postingDate, check.otherDate, payPeriod, countedDay);
    };
    // The checks of the period, and those of its year before it for the
    // Medicare wages the employee had when the period began.
    int64_t medicareBefore = 0, medicareInPeriod = 0;
    auto include = [](LongWord date) {
        return NINE41UTILS_THISDATEINCLUDED941(LongInt(date)) || EarlierInTheYear(date);
    };
    reportframe::ForEachPostedCheck(employee, dirID, include, [&](const YTDIndexRec& index, const YTDRecord* rows,
                                                                  int count) {
        if (!NINE41UTILS_THISDATEINCLUDED941(LongInt(index.postingDate))) {
            medicareBefore += MedicareWagesOf(rows, count);
            return true;
        }
        medicareInPeriod += MedicareWagesOf(rows, count);
        // The date of the employee's first check counted, drawn only when
        // it is not the one shown already.
        if (NINE41UTILS_NFOSTATUSDIALOG && !counted && index.postingDate != gShownSeconds) {
            gShownSeconds = index.postingDate;
            const Str255 date = reportframe::ShortDate(index.postingDate);
            if (!(date == gShownDate)) {
                utilities::SetDialogItemString(NINE41UTILS_NFOSTATUSDIALOG, kDateItem, date);
                gShownDate = date;
            }
        }
        counted = true;
        DateTimeRec d{};
        SecondsToDate(index.postingDate, &d);
        const int m = data.singleMonth ? 0 : (d.month - 1) % 3;
        const int day = d.day >= 1 && d.day <= 31 ? d.day - 1 : 0;
        int64_t& liability = data.days[m][day];
        for (int i = 0; i < count; ++i) {
            const YTDRecord& r = rows[i];
            const LongInt amount = r.amount, tips = LineTips(r), wages = r.rate;
            if (r.kind == ytdDeduction) {
                if (BITCHECKER_DEDISFEDERAL(r.typeWord)) {
                    data.federalTax += amount;
                    data.federalWages += int64_t(wages) + tips;
                    liability += amount;
                }
                if (BITCHECKER_DEDISSS(r.typeWord)) {
                    data.ssTax += amount;
                    data.ssWages += wages;
                    data.ssTips += tips;
                    liability += amount;
                }
                if (BITCHECKER_DEDISMEDICARE(r.typeWord)) {
                    data.medicareTax += amount;
                    data.medicareWages += int64_t(wages) + tips;
                    liability += amount;
                }
            } else if (r.kind == ytdEmployer) {
                if (BITCHECKER_CONTISSS(r.typeWord)) {
                    data.ssTax += amount;
                    liability += amount;
                }
                if (BITCHECKER_CONTISMEDICARE(r.typeWord)) {
                    data.medicareTax += amount;
                    liability += amount;
                }
            } else if (r.kind == ytdGeneral && r.item == ytdCodeEICPayment) {
                liability -= amount;
            }
        }
        return true;
    }, nullptr, paysCountedPeriod);
    data.additionalMedicareWages += Above(medicareBefore, medicareInPeriod, nine41::kAdditionalMedicareThreshold);
    // The progress dialog is asked once for each employee whose checks were counted.
    if (counted && !GoOn()) return false;
    if (onPayroll) ++data.employees;
    return true;
}

bool NINE41UTILS_READIN941DATA(const Str255& listName, LongInt dirID) {
    Str255 list = listName;
    LongInt folder = dirID;
    if (list == "NONE") {
        const OSType types[] = {FourCC("PrEz")};
        SmallInt chosen = 0;
        if (!CARBONSUPPORT_OPENFILEDIALOG(chosen, types, 1, Str255("Please select an Employee List"))) return false;
        FSClose(chosen);
        list = Str255(CARBONSUPPORT_G_MOSTRECENTFSSPEC.name);
        folder = CARBONSUPPORT_G_MOSTRECENTFSSPEC.parID;
    }
    SmallInt ref = 0;
    if (HOpenDF(0, folder, list, fsRdPerm, &ref) != noErr) return false;
    ParamText(Str255("prepar"), Str255("941 Report"), Str255(), Str255());
    NINE41UTILS_NFOSTATUSDIALOG = GetNewDialog(kStatusDialog, nullptr, kFirstWindowOfClass);
    if (NINE41UTILS_NFOSTATUSDIALOG) {
        DrawDialog(NINE41UTILS_NFOSTATUSDIALOG);
        utilities::SetDialogItemString(NINE41UTILS_NFOSTATUSDIALOG, kListItem, list);
    }
    gShownDate = Str255();
    gShownSeconds = 0;
    gNameShown = true;
    bool read = true;
    const Str255 entryType("EZEntryRec");
    // The employee folder is checked and each file looked up once for the
    // run, not at every open.
    const platform::LookupsOfOneRun lookups;
    // The list's entries are read a block at a time.
    constexpr LongInt kEntriesPerRead = 64;
    std::vector<EZEntryRec> entries(kEntriesPerRead);
    long n = 0;
    for (bool more = true; more && read;) {
        LongInt whole = 0;
        more = PayrollReadBlock(ref, LongInt(sizeof(EZEntryRec)), kEntriesPerRead, entries.data(), entryType, whole) ==
                   noErr &&
               whole == kEntriesPerRead;
        for (LongInt i = 0; i < whole; ++i, ++n) {
            const Str255 employee(entries[std::size_t(i)].name);
            gReadingName = employee;
            gNameShown = false;
            if (n % kNameDrawnEvery == 0) ShowReadingName();
            if (!NINE41UTILS_READTHE941(employee, GLOBALVARIABLES_ALTVREFS[1])) {
                read = false;
                break;
            }
        }
    }
    ShowReadingName();
    FSClose(ref);
    if (NINE41UTILS_NFOSTATUSDIALOG) DisposeDialog(NINE41UTILS_NFOSTATUSDIALOG);
    NINE41UTILS_NFOSTATUSDIALOG = nullptr;
    if (read) {
        NFOData& data = NINE41UTILS_THE941DATA;
        for (int m = 0; m < 3; ++m) {
            int64_t sum = 0;
            for (int d = 0; d < 31; ++d) sum += data.days[m][d];
            data.monthTotals[m] = sum;
        }
        data.quarterTotal = data.monthTotals[0] + data.monthTotals[1] + data.monthTotals[2];
    }
    DrainUpdates();
    return read;
}

void NINE41UTILS_ACTUALPRINTPC941(bool textMode, SmallInt fileRef, SmallInt lineHeight) {
    const NFOData& data = NINE41UTILS_THE941DATA;
    using reportframe::Money;
    reportframe::Pen pen{textMode, fileRef, 20, lineHeight};
    const SmallInt margin = 20;
    const SmallInt sample = StringWidth(Str255("999,999,999.99"));
    const SmallInt tipsEdge = SmallInt(margin + StringWidth(Str255("Social security")) + sample + 20);
    const SmallInt wagesEdge = SmallInt(tipsEdge + sample + 20);
    const SmallInt taxEdge = SmallInt(wagesEdge + sample + 20);
    const DefaultBlock* d =
        GLOBALVARIABLES_THEDEFAULTS ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;

    pen.centred(d ? Str255(d->companyName) : Str255(), true);
    pen.down();
    Str255 title;
    if (data.singleMonth) {
        Str255 month;
        GetIndString(month, kMonthNames, data.month);
        title = Str255("941 Information for ") + month + Str255(", ") + Number(data.year);
    } else {
        static const char* const kSuffix[] = {"st", "nd", "rd", "th"};
        title = Str255("941 Information for the ") + Number(data.quarter);
        if (data.quarter >= 1 && data.quarter <= 4) title += kSuffix[data.quarter - 1];
        title += " quarter, ";
        title += Number(data.year);
    }
    pen.centred(title, true);
    pen.down();
    pen.centred(reportframe::Today(), true);
    pen.down(2);

    const Str255 employeesLabel("Number of employees:");
    pen.left(margin, employeesLabel);
    pen.left(SmallInt(margin + StringWidth(employeesLabel) + 20), Number(data.employees), true);
    pen.down(2);

    pen.left(margin, Str255());
    pen.right(tipsEdge, Str255("Tips"), false, underline);
    pen.right(wagesEdge, Str255("Wages"), false, underline);
    pen.right(taxEdge, Str255("Tax"), true, underline);
    pen.down();
    // A line of the table: label, tips, wages and tax (an empty figure is left blank).
    auto row = [&](const char* label, const Str255& tips, const Str255& wages, const Str255& tax) {
        pen.left(margin, Str255(label));
        pen.right(tipsEdge, tips);
        pen.right(wagesEdge, wages);
        pen.right(taxEdge, tax, true);
    };
    row("Federal", Str255(), Money(data.federalWages), Money(data.federalTax));
    pen.down(2);
    // The taxes as the form figures them from the wages (lines 5a to 5d),
    // and the fractions of cents by which the checks' own taxes differ (line 7).
    const nine41::Form941Taxes form = nine41::TaxesOf(data);
    row("Social Security", Money(data.ssTips), Money(data.ssWages), Money(form.line5a + form.line5b));
    pen.down();
    row("Medicare", Str255(), Money(data.medicareWages), Money(form.line5c));
    pen.down();
    row("Additional Medicare", Str255(), Money(data.additionalMedicareWages), Money(form.line5d));
    pen.down();
    row("Fractions of Cents", Str255(), Str255(), Money(form.line7));
    pen.down(2);
    const int64_t total = data.federalTax + data.ssTax + data.medicareTax;
    row("Total", Str255(), Str255(), Money(total));
    pen.down(2);
    row("Tax Due", Str255(), Str255(), Money(total));
    pen.down(2);
    pen.left(margin, Str255("(Note: Tax Due is before any deposits made)"), true);
    pen.down(2);

    const int months = data.singleMonth ? 1 : 3;
    static const SmallInt kMonthX[3] = {200, 300, 400};
    pen.left(margin, Str255());
    if (data.singleMonth) {
        Str255 month;
        GetIndString(month, kMonthNames, data.month);
        pen.right(kMonthX[0], month, true);
    } else {
        pen.right(kMonthX[0], Str255("First month:"));
        pen.right(kMonthX[1], Str255("Second month:"));
        pen.right(kMonthX[2], Str255("Third month:"), true);
    }
    pen.down();
    for (int day = 0; day < 31; ++day) {
        Str255 label;
        GetIndString(label, kDayLabels, SmallInt(day + 1));
        pen.right(100, label);
        for (int m = 0; m < months; ++m) pen.right(kMonthX[m], Money(data.days[m][day]), m == months - 1);
        pen.down();
    }
    pen.down();
    pen.left(margin, Str255());
    for (int m = 0; m < months; ++m) pen.right(kMonthX[m], Money(data.monthTotals[m]), m == months - 1);
    if (!data.singleMonth) {
        pen.down(2);
        pen.right(300, Str255("Total for quarter:"));
        pen.right(400, Money(data.quarterTotal), true);
    }
}

namespace nine41 {

void Deliver941(WhereMode where) {
    SmallInt fileRef = 0;
    const bool text = where == TextFile;
    if (text && !reportutils::AskForTextReportFile(Str255("941 Data Summary"), fileRef))
        return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    if (!text) reportutils::StartReportPage();
    const SmallInt lineHeight = reportframe::SetReportFont(false);
    NINE41UTILS_ACTUALPRINTPC941(text, fileRef, lineHeight);
    if (!text) reportutils::EndReportPage();
    InitCursor();
    HiliteMenu(0);
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    bool nextEmployee = false;
    reportutils::DeliverReport(where, nextEmployee, fileRef);
    reportutils::DisposePreviewChain();
    InitCursor();
    SetPort(saved);
}

}  // namespace nine41

void NINE41UTILS_PRINTPC941() { nine41::Deliver941(Screen); }
