/*
 * Runs the employee data summary and the pay history report, for one employee file or a whole
 * list, to screen, printer or text file. ZERUVUREPORTS_DOPAYROLLSUMMARY sets up the output and
 * passes employee after employee to one of two page printers. For pay history,
 * ZERUVUREPORTS_PRINTTHERECSSUMMARY also feeds the shared totals in ZERUVUREPORTSII_YTDVARS, under
 * keys that KeyOf builds, and these can be printed at the end of the run. The totals must
 * therefore be cleared before the first employee and filled even by employees whose pages are not
 * shown.
 */
#include "reports/standard/ZeruvuReports.h"
#include "reports/standard/Nine41Utils.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kSkipAlert = 1059;

Str255 Number(long n) {
    Str255 s;
    NumToString(n, s);
    return s;
}

// The titles and type words of one item file, by record number.
std::vector<IncWithRec> ReadItems(const Str255& name) { return pageframe::ReadItemFile(name); }

// An index outside the file's records gives an empty title, so a row whose item is gone still
// prints, without a name.
Str255 TitleOf(const std::vector<IncWithRec>& items, SmallInt index) {
    return index >= 0 && std::size_t(index) < items.size() ? Str255(items[std::size_t(index)].title) : Str255();
}

// The key of a pay-history row in the item totals: its kind mark and its name.
Str255 KeyOf(const YTDRecord& row, const std::vector<IncWithRec> (&items)[3]) {
    // The key is one mark byte plus at most 32 bytes of the name. The mark keeps an income and a
    // deduction of the same title apart; two titles of one kind that agree in their first 32 bytes
    // give the same key.
    static const char* const kSummaryNames[] = {"Regular Pay",        "Regular Overtime", "Regular Double Overtime",
                                                "Regular Commission", "Regular Bonus",    "EIC Payment"};
    uint8_t mark = kMarkIncome;
    Str255 name;
    if (row.kind == ytdGeneral) {
        mark = kMarkSummary;
        name = row.item >= 1 && row.item <= 6 ? Str255(kSummaryNames[row.item - 1])
                                              : Str255("Pay Line ") + Number(row.item);
    } else if (row.kind == ytdDeduction) {
        name = TitleOf(items[1], row.item);
        mark = BITCHECKER_DEDISSS(row.typeWord) || BITCHECKER_DEDISMEDICARE(row.typeWord) ? kMarkFica : kMarkDeduction;
    } else if (row.kind == ytdEmployer) {
        name = TitleOf(items[2], row.item);
        mark = kMarkEmployer;
    } else {
        name = TitleOf(items[0], row.item);
    }
    Str255 key;
    key.assignBytes(std::string_view(reinterpret_cast<const char*>(&mark), 1));
    key.append(name.bytes().substr(0, 32));
    return key;
}

// A "label:  value" pair whose value is bold, the pair ending at edge.
void LabelAndBold(reportframe::Pen& pen, SmallInt edge, const Str255& label, const Str255& value, bool endOfLine) {
    if (pen.text) {
        PutLine(label, pen.fileRef, false);
        PutLine(value, pen.fileRef, endOfLine);
        return;
    }
    const SmallInt valueWidth = StringWidth(value);  // widths measured in plain style
    // The label ends where the value begins: with edge 500 and a value 60 wide, it is
    // right-aligned at 440.
    pen.right(SmallInt(edge - valueWidth), label);
    pen.right(edge, value, false, bold);
}

// The file type decides; a file whose information cannot be read is treated as a single employee.
bool IsEmployeeList(const FSSpec& file) {
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(Str255(file.name), file.parID, &info) != noErr) return false;
    return info.fdType == FourCC("PrEz") || info.fdType == FourCC("temp");
}

}  // namespace

// Prints the pay history of one employee: heading, address block, then a block for each posted
// check in the date limits, built in the callback given to ForEachPostedCheck. Each row printed is
// also added to the shared totals, so leaving out the printing would leave out the totalling. The
// two error returns come before the employee's net is added to the run's net at the end.
void ZERUVUREPORTS_PRINTTHERECSSUMMARY(const FSSpec& employeeFile, PreviewHndl& page, SmallInt& pageBottom,
                                       SmallInt& pageNumber, SmallInt fileRef, bool textMode) {
    using reportframe::Money;
    ZERUVUREPORTSII_YTDTHISNET = 0;
    bool anyRow = false;
    // The per-employee figures are zeroed while the entries themselves stay, since they carry the
    // totals of the whole run.
    for (YTDVarRec& v : ZERUVUREPORTSII_YTDVARS) v.empAmount = v.empHoursOrWages = v.empTips = 0;
    reportframe::Pen pen{textMode, fileRef, 15, reportframe::SetReportFont(textMode)};
    const SmallInt right = reportframe::PageRight();
    const SmallInt r40 = SmallInt(right - 40), r20 = SmallInt(right - 20);
    const Str255 fileName(employeeFile.name);
    // continued is 0 between checks and the check's posting date within one.
    auto overflow = [&](LongWord continued) {
        if (!textMode) ZERUVUREPORTSII_CHECKOVERFLOW(pen.y, pageBottom, pageNumber, page, true, continued, fileName);
    };

    // Header.
    pen.centred(Str255("Pay History Detail"), true);
    pen.down();
    pen.centred(Str255("Reporting on: ") + fileName, true);
    pen.down();
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    pen.left(10, limit);
    pen.centred(Str255("Printed on ") + reportframe::Today());
    if (textMode)
        pen.endLine();
    else
        pen.right(r40, Str255("Page ") + Number(pageNumber));
    pen.down();
    pen.rule(SmallInt(pen.y - 5), 10, r20);
    pen.down();
    pen.endLine();

    // The employee.
    SmallInt ref = 0;
    NewRecord rec{};
    OSErr err = HOpenDF(0, employeeFile.parID, fileName, fsRdPerm, &ref);
    if (err == noErr) {
        LongInt count = sizeof rec;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
        FSClose(ref);
    }
    if (err != noErr) {
        pen.left(20, Str255("Error #") + Number(err) + Str255(" opening \"") + fileName + Str255("\"."), true);
        pen.down();
        pen.left(20, Str255("It may have been deleted, moved or renamed."), true);
        return;
    }
    // KeyOf relies on this order: 0 income, 1 deductions, 2 employer paid.
    const std::vector<IncWithRec> items[3] = {ReadItems(Str255(rec.fileNames[kFileIncomeItems])),
                                              ReadItems(Str255(rec.fileNames[kFileDeductionItems])),
                                              ReadItems(Str255(rec.fileNames[kFileEmployerItems]))};
    pen.left(20, Str255(rec.name));
    LabelAndBold(pen, r40, Str255("SSN:  "), Str255(rec.ssn), true);
    pen.down();
    pen.left(20, Str255(rec.street));
    if (!rec.idNumber.empty())
        pen.right(r40, Str255("ID #:  ") + Str255(rec.idNumber), true);
    else
        pen.endLine();
    pen.down();
    pen.left(20, Str255(rec.city) + Str255(", ") + Str255(rec.state) + Str255("  ") + Str255(rec.zip), true);
    pen.down(2);

    // The checks.
    DISKUTILS_CHECKRECSFILE(fileName, employeeFile.parID);
    Str255 unit;
    if (const DefaultBlock* d = GLOBALVARIABLES_THEDEFAULTS
                                    ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS)
                                    : nullptr)
        unit = Str255(d->optionTexts[2]);
    const Str255 hoursHeading = reportframe::HoursHeading(unit);
    // The first callback filters by date, the second prints one check. opened is false when the
    // file could not be opened, with the reason in err.
    const bool opened = reportframe::ForEachPostedCheck(
        fileName, employeeFile.parID, [](LongWord date) { return thisDateIncluded(date); },
        [&](const YTDIndexRec& index, const YTDRecord* rows, int count) {
            if (!textMode) {
                overflow(0);
                pen.rule(SmallInt(pen.y - pen.lineHeight - 3), 10, r20);
            }
            // The heading names the period the check paid, which ended on
            // the earlier of its two dates (the later is the check's date).
            const Str255 date = reportframe::ShortDate(nine41::PeriodEndOf(index.postingDate, index.otherDate));
            pen.left(20, Str255("Pay Period:  "));
            if (!textMode) {
                pen.left(SmallInt(20 + StringWidth(Str255("Pay Period:  "))), date, false, bold);
            } else {
                PutLine(date, fileRef, false);
            }
            // A direct deposit has no check number: it shows as on the screens.
            LabelAndBold(pen, r20, Str255("Check Number:  "),
                         index.checkNumber == kDirectDepositCheckNumber ? Str255("DD") : Number(index.checkNumber),
                         false);
            pen.down();
            // Without rows the check gets a note and returns early, leaving anyRow untouched.
            if (index.start >= index.end) {
                pen.endLine();
                pen.down();
                pen.left(40, Str255("This is apparently an \"empty\" payroll entry - there are no variables."), true);
                pen.down(2);
                return true;
            }
            // The sums are made before the rows are printed, because gross and net stand above
            // them.
            int64_t gross = 0, deductions = 0, reimbursements = 0, notPaid = 0;
            for (int i = 0; i < count; ++i) {
                const YTDRecord& r = rows[i];
                const int64_t value = int64_t(r.amount) + r.amount2 + r.amount3;
                if (r.kind == ytdDeduction)
                    deductions += r.amount;
                else if (r.kind == ytdEmployer)
                    continue;
                else if (BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord))
                    reimbursements += value;
                else {
                    gross += value;
                    if (r.kind == ytdIncomeNotPaid) notPaid += value;
                }
            }
            // Income that is not paid out counts in gross and is taken off again here. With gross
            // 1000.00 including 100.00 not paid, reimbursements of 50.00 and deductions of 200.00,
            // net is 1000 + 50 - 200 - 100 = 750.00. Employer rows play no part.
            const int64_t net = gross + reimbursements - deductions - notPaid;
            pen.left(20, Str255("Gross Pay:  "));
            if (!textMode)
                pen.left(SmallInt(20 + StringWidth(Str255("Gross Pay:  "))), Money(gross), false, bold);
            else
                PutLine(Money(gross), fileRef, false);
            LabelAndBold(pen, r20, Str255("Net Pay:  "), Money(net), true);
            pen.down(2);
            pen.left(30, Str255("Income:"), true, italic);
            pen.right(400, hoursHeading, true, italic);
            pen.right(r40, Str255("Amount:"), true, italic);
            pen.down();
            bool deductionSeen = false, employerSeen = false;
            for (int i = 0; i < count; ++i) {
                const YTDRecord& r = rows[i];
                anyRow = true;
                // The heading comes before the first deduction row of this check; the employer
                // heading below works the same way. The flags start afresh for each check.
                if (r.kind == ytdDeduction && !deductionSeen) {
                    deductionSeen = true;
                    pen.down();
                    overflow(index.postingDate);
                    pen.left(30, Str255("Deductions:"), false, italic);
                    pen.right(300, Str255("App. Tips:"), false, italic);
                    pen.right(400, Str255("App. Wages:"), false, italic);
                    pen.right(r40, Str255("Amount:"), true, italic);
                    pen.down();
                } else if (r.kind == ytdEmployer && !employerSeen) {
                    employerSeen = true;
                    pen.down();
                    overflow(index.postingDate);
                    pen.left(30, Str255("Employer Paid:"), false, italic);
                    pen.right(400, Str255("App. Wages:"), false, italic);
                    pen.right(r40, Str255("Amount:"), true, italic);  // each row's name starts its own line
                    pen.down();
                }
                const Str255 key = KeyOf(r, items);
                // The total is kept under the full key, while the printed name drops the mark
                // byte.
                ZERUVUREPORTSII_ADDTOYTDVARS(key, r);
                Str255 name;
                name.assignBytes(key.bytes().substr(1));
                pen.left(50, name);
                if (r.kind == ytdDeduction) {
                    if (BITCHECKER_DEDISFICA(r.typeWord)) pen.right(300, Money(LineTips(r)));
                    // In deduction and employer rows the rate field goes under the "App. Wages:"
                    // heading; income rows show their hours in that column instead.
                    pen.right(400, Money(r.rate));
                } else if (r.kind == ytdEmployer) {
                    pen.right(400, Money(r.rate));
                } else {
                    pen.right(400, reportframe::Hours(int64_t(r.hours) + r.hours2 + r.hours3));
                }
                pen.right(r40, Money(int64_t(r.amount) + r.amount2 + r.amount3), true, bold);
                pen.down();
                // There is no overflow test after the last row, so a page is not started just for
                // the closing space.
                if (!textMode && i + 1 < count) overflow(index.postingDate);
            }
            pen.down(2);
            return true;
        },
        &err);
    if (!opened) {
        pen.left(20, Str255("Error #") + Number(err) + Str255(" opening \".RECS\" file.  It may not exist."), true);
        return;
    }
    if (textMode) {
        pen.endLine();
        pen.endLine();
    }
    ZERUVUREPORTSII_YTDTOTALNET += ZERUVUREPORTSII_YTDTHISNET;
    // The employee's totals are printed when asked for and when at least one row was seen.
    if (ZERUVUREPORTSII_TOTALEMP && anyRow)
        ZERUVUREPORTSII_DOYTDTOTALS(false, page, pen.y, pageBottom, pageNumber, fileRef, textMode);
}

// Runs one report from start to finish. The order matters: dialogs that can cancel come first,
// then the print job and the drawing port, the employees, the totals, and finally the closing of
// what was opened. newEmployeeSettings replaces the given file by the stationery and rules out a
// list.
void ZERUVUREPORTS_DOPAYROLLSUMMARY(WhereMode where, const FSSpec& file, bool payHistory, bool newEmployeeSettings) {
    ZERUVUREPORTSII_YTDTOTALNET = 0;
    ZERUVUREPORTSII_YTDVARS.clear();
    bool skip = false;
    SmallInt pageNumber = 1;
    SmallInt pageBottom = 0;
    SmallInt fileRef = 0;
    const bool text = where == TextFile;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The new employee settings are those of the default stationery beside the file.
    FSSpec stationery = file;
    if (newEmployeeSettings) stationery.name = Str63(PStr<63>(Str255(kDefaultStationeryName)));
    const bool list = !newEmployeeSettings && IsEmployeeList(file);
    bool nextEmployee = false;

    // Draws one employee's pages (a new page chain) and hands them on.
    auto employeePages = [&](const FSSpec& employee, bool offerNext) {
        // Page numbers start at 1 for each employee, not once for the report.
        pageNumber = 1;
        PreviewHndl page = text ? nullptr : reportutils::StartReportPage();
        if (payHistory)
            ZERUVUREPORTS_PRINTTHERECSSUMMARY(employee, page, pageBottom, pageNumber, fileRef, text);
        else
            ZERUVUREPORTS_PRINTTHEPAYSUMMARY(employee, page, pageBottom, pageNumber, fileRef, text, newEmployeeSettings);
        if (text) return;
        reportutils::EndReportPage();
        if (where == Screen && !skip) {
            InitCursor();
            HiliteMenu(0);
            // nextEmployee goes in as whether a next one can be offered and comes back as the
            // user's choice. A refusal sets skip: the remaining employees are still worked
            // through, which the totals need, but not shown.
            nextEmployee = offerNext;
            reportutils::DeliverReport(Screen, nextEmployee, 0);
            if (offerNext && !nextEmployee) skip = true;
        } else if (where == Printer && !skip) {
            PrintthePicts(!list);
        }
        reportutils::DisposePreviewChain();
    };

    const Str255 reportName(!payHistory ? "Employee Data Summary"
                            : list      ? "Pay History Detail Report"
                                        : "YTD Summary");
    const reportutils::PreviewName named(reportName);
    // A cancelled dialog here or below returns before the print job and drawing port exist, so
    // neither has to be undone.
    if (text && !reportutils::AskForTextReportFile(reportName, fileRef)) return;
    // Printed, the report is one job named after it: every employee's pages
    // and the totals, with the settings of the one print dialog.
    PMPrintSettings jobSettings = nullptr;
    if (list && where == Printer && !GLOBALVARIABLES_BYPASSPRINTDLOG && !CARBONSUPPORT_HANDLEPRINTWINDOW(jobSettings))
        return;
    if (where == Printer) reportutils::BeginPrintJob(reportName, jobSettings);
    if (list && payHistory && ZERUVUREPORTSII_TOTALREP && !text) {
        ParamText(Str255("Do you want to skip the employee's reports and only view the totals?"), Str255(), Str255(),
                  Str255());
        // A yes/no question: the shared alert answers it with No (its default) and Yes.
        platform::SetNextAlertButtons({"No", "Yes"});
        // Item 2 is the Yes button. Skipping hides the employees' pages but they are still
        // computed.
        if (NoteAlert(kSkipAlert, nullptr) == 2) skip = true;
    }

    GrafPtr port = reportutils::NewReportDrawingPort();
    // 32767 is the largest SmallInt, so a text report does not run into a page bottom; drawn pages
    // keep 40 units free below.
    pageBottom = text ? SmallInt(32767) : SmallInt(reportframe::PrinterPageBottom() - 40);
    if (!list) {
        employeePages(newEmployeeSettings ? stationery : file, false);
    } else {
        SmallInt listRef = 0;
        if (HOpenDF(0, file.parID, Str255(file.name), fsRdPerm, &listRef) == noErr) {
            for (;;) {
                EZEntryRec entry{};
                LongInt count = sizeof entry;
                if (PAYROLLVARIABLES_ADJREAD(listRef, &count, &entry, Str255("EZEntryRec")) != noErr ||
                    count != sizeof entry)
                    break;
                const Str255 name(entry.name);
                // An entry that fails the criteria is passed over, so it adds nothing to the
                // totals either.
                if (!MeetsCriteria(name)) continue;
                FSSpec employee{};
                // The employee files are looked up in this directory, not in the folder of the
                // list file.
                employee.parID = GLOBALVARIABLES_ALTVREFS[1];
                employee.name = Str63(PStr<63>(name));
                employeePages(employee, true);
            }
            FSClose(listRef);
        }
    }
    // The totals do not look at skip: they are delivered even when the employees' pages were
    // hidden.
    if (payHistory && ZERUVUREPORTSII_TOTALREP) {
        pageNumber = 1;
        PreviewHndl page = text ? nullptr : reportutils::StartReportPage();
        SmallInt y = 15;
        ZERUVUREPORTSII_DOYTDTOTALS(true, page, y, pageBottom, pageNumber, fileRef, text);
        if (!text) {
            reportutils::EndReportPage();
            InitCursor();
            HiliteMenu(0);
            bool none = false;
            if (where == Screen) reportutils::DeliverReport(Screen, none, 0);
            if (where == Printer) PrintthePicts(false);
            reportutils::DisposePreviewChain();
        }
    }
    if (where == Printer) reportutils::EndPrintJob();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    if (text) {
        bool none = false;
        // The text file is handed over last, when employees and totals have been written.
        reportutils::DeliverReport(TextFile, none, fileRef);
    }
    SetPort(saved);
    InitCursor();
    // Cleared again so that no totals outlive the run.
    ZERUVUREPORTSII_YTDVARS.clear();
}
