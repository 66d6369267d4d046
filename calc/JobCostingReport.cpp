// The job costing report: per job, the income that posted checks charged to
// it and the hours that go with it, by job, employee and income item (detail)
// or by job and income item (summary), printed, previewed or written as a
// tab-separated text file.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// Slots of GLOBALVARIABLES_ALTVREFS: AddEmployee reaches employee files through this one, and the
// income item file is opened through the next.
constexpr int kEmployeeFolderSlot = 1;
constexpr int kItemFolderSlot = 18;
constexpr SmallInt kFirstLine = 20;
// Taken off the printer's page bottom to give pageEnd. PrintJob checks for a page end only after a
// row is drawn, so a row, or the totals with the blank line above them, can run past pageEnd into
// this room.
constexpr SmallInt kPageEndMargin = 80;

// One income item's sums (cents, thousandths of an hour).
struct ItemSum {
    SmallInt itemIndex = 0;
    int64_t amount = 0;
    int64_t hours = 0;
};
struct EmployeeSum {
    Str255 name;
    std::vector<ItemSum> items;
};
// The sums of one job. Only one of the two lists is filled, chosen by the detail flag, while the
// totals are kept in both forms.
struct JobSum {
    LongInt jobId = 0;
    std::vector<ItemSum> items;          // summary form
    std::vector<EmployeeSum> employees;  // detail form
    int64_t totalAmount = 0;
    int64_t totalHours = 0;
};

// Adds to the entry of this item or appends a new one. Entries therefore stand in the order the
// items were first met, which is also the order they print in.
void AddTo(std::vector<ItemSum>& items, SmallInt index, int64_t amount, int64_t hours) {
    for (ItemSum& i : items)
        if (i.itemIndex == index) {
            i.amount += amount;
            i.hours += hours;
            return;
        }
    items.push_back({index, amount, hours});
}

// Finds the employee's entry, ignoring case, or appends one. The reference points into
// job.employees, so it must be used before another call adds an entry and moves the vector's
// storage.
EmployeeSum& EmployeeOf(JobSum& job, const Str255& name) {
    for (EmployeeSum& e : job.employees)
        if (EqualString(e.name, name, false, false)) return e;
    job.employees.push_back({name, {}});
    return job.employees.back();
}

// A filter of -3 takes every job and 0 takes the jobs whose id is below 1; other values take just
// the job with that id.
bool IncludeJob(const JobSum& job, LongInt filter) {
    if (filter == -3) return true;
    if (filter == 0) return job.jobId < 1;
    return job.jobId == filter;
}

// Narrows a 64-bit sum for the formatters by stopping at the LongInt limits instead of wrapping:
// 3,000,000,000 cents is passed on as 2,147,483,647.
LongInt Held(int64_t v) {
    return LongInt(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// The columns of the two forms, and how a row of the report is put out: drawn
// at the pen, or written as one line of the text file with a field for every
// column, so that every line has as many fields as there are columns.
enum Column { kJobColumn, kEmployeeColumn, kItemColumn, kHoursColumn, kAmountColumn, kColumns };
struct Cell {
    Column column;
    Str255 text;
    Style face = normal;
};

// The form and the destination are fixed at construction, so the code that lays out the report
// calls row and down alike for both. For a text file lineHeight stays 0, so down moves nothing and
// leaves no blank lines.
class Output {
public:
    Output(bool detail, bool text, SmallInt fileRef) : detail_(detail), text_(text), fileRef_(fileRef) {}

    SmallInt y = kFirstLine;
    SmallInt lineHeight = 0;

    // A row of cells; a centred title line when centred.
    void row(const std::vector<Cell>& cells, bool centred = false) {
        // Columns without a cell stay as empty fields. A centred title has a job cell only, so in
        // a text file it stands in the first field, followed by empty ones.
        if (text_) {
            std::vector<Str255> fields(FieldCount());
            for (const Cell& c : cells) {
                const int f = FieldOf(c.column);
                if (f >= 0) fields[std::size_t(f)] = c.text;
            }
            for (std::size_t f = 0; f < fields.size(); ++f)
                PutLine(fields[f], fileRef_, f + 1 == fields.size());
            return;
        }
        for (const Cell& c : cells) {
            // The face is set before any width is measured, because underline or another style can
            // change what StringWidth returns.
            TextFace(c.face);
            if (centred) MoveTo(Centre(c.text), y);
            else if (c.column == kHoursColumn || c.column == kAmountColumn)
                MoveTo(SmallInt(Edge(c.column) - StringWidth(c.text)), y);
            else
                MoveTo(Edge(c.column), y);
            DrawString(c.text);
        }
        TextFace(normal);
    }
    void down(int lines = 1) { y = SmallInt(y + lines * lineHeight); }
    bool text() const { return text_; }
    bool detail() const { return detail_; }

private:
    std::size_t FieldCount() const { return detail_ ? 5 : 4; }
    // The summary has no employee field, so the columns after it move down by one: item 2 becomes
    // field 1, hours 3 becomes 2 and amount 4 becomes 3. The employee column yields -1, which row
    // skips.
    int FieldOf(Column c) const {
        if (detail_) return int(c);
        return c == kJobColumn ? 0 : c == kEmployeeColumn ? -1 : int(c) - 1;
    }
    // Left edges for the text columns and right edges for hours and amount. The 0 in the summary
    // table only fills the employee position, since no summary row has an employee cell.
    SmallInt Edge(Column c) const {
        static constexpr SmallInt kDetail[kColumns] = {20, 180, 300, 450, 500};
        static constexpr SmallInt kSummary[kColumns] = {20, 0, 180, 400, 500};
        return detail_ ? kDetail[c] : kSummary[c];
    }

    bool detail_;
    bool text_;
    SmallInt fileRef_;
};

// Starts again at the top line and leaves the pen where the first report row goes. lineHeight must
// be set by then: with 12, the title is at 20, the limits at 32, the headings at 56 and the first
// row at 80.
void DrawHeader(Output& out) {
    out.y = kFirstLine;
    out.row({{kJobColumn, Str255(out.detail() ? "Job Costing Detail Report" : "Job Costing Summary Report"), underline}},
            true);
    out.down();
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    out.row({{kJobColumn, limit}}, true);
    out.down(2);
    std::vector<Cell> heads = {{kJobColumn, Str255("Job"), underline}};
    if (out.detail()) heads.push_back({kEmployeeColumn, Str255("Employee"), underline});
    heads.push_back({kItemColumn, Str255("Income Item"), underline});
    heads.push_back({kHoursColumn, Str255("Hours"), underline});
    heads.push_back({kAmountColumn, Str255("Amount"), underline});
    out.row(heads);
    out.down(2);
}

// Pages of a drawn report.
struct Pages {
    Output& out;
    SmallInt pageEnd = 0;
    // The font comes before the header because DrawHeader advances by the line height that
    // SetReportFont returns.
    void start() {
        reportutils::StartReportPage();
        out.lineHeight = reportframe::SetReportFont(false);
        DrawHeader(out);
    }
    // Called once the pen has moved to the next row. After a page change the job title is drawn
    // without moving down, so the row that follows lands on the same line and reads as belonging
    // to that job.
    void checkLineOver(bool repeatJob, const Str255& jobTitle) {
        if (out.text() || out.y <= pageEnd) return;
        reportutils::EndReportPage();
        start();
        if (repeatJob) out.row({{kJobColumn, jobTitle}});
    }
};

// Adds the posted checks of one employee to the job sums.
void AddEmployee(const Str255& employee, std::vector<JobSum>& jobs, bool detail) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    const Str255 recs = Str255::fromBytes(std::string(employee.bytes()) + ".RECS");
    diskutils::EmployeeResFork fork(recs, folder, fsRdWrShPerm);
    reportframe::ForEachPostedCheck(
        employee, folder, [](LongWord date) { return JOBCOSTING_V14THISDATEINCLUDED(date); },
        [&](const YTDIndexRec&, const YTDRecord* rows, int count) {
            for (int r = 0; r < count; ++r) {
                const YTDRecord& row = rows[r];
                // Deductions, employer items, general rows and rows with job 0 are left out before
                // any chain is made. What reaches the sums of job 0 therefore comes from chain
                // entries that carry the id 0.
                if (row.kind == ytdDeduction || row.kind == ytdEmployer || row.kind == ytdGeneral || row.job == 0)
                    continue;
                JobAssignHndl chain = nullptr;
                if (row.job > 0) {
                    // A positive job is a single job, so the chain is built from the row itself. A
                    // negative one names a split that is loaded from the employee's resource fork;
                    // if that fork did not open, the chain stays null and the row adds nothing.
                    chain = JOBCOSTING_NEWJOBASSIGNMENT(row.job, row.amount, 0);
                } else if (fork.ok()) {
                    fork.use();
                    JOBCOSTING_V14LOADJOBHANDLES(row.job, row.amount, chain, Str255(), false);
                }
                // The shares are rounded on their running totals, so that the
                // rounding remainder goes to a share and the shares of a
                // fully allocated line add up to its amount and hours exactly.
                int64_t percentSoFar = 0, amountSoFar = 0;
                for (JobAssignHndl e = chain; e; e = (**e).next) {
                    // Copied out of the handle, because the block behind a handle may move during
                    // later calls.
                    const JobAssignRec entry = **e;
                    int64_t amount = 0, hours = 0;
                    if (entry.shareFlags & kShareIsPercent) {
                        // Each share is the rounded running total after it less the one before it.
                        // For 100 cents in three near-equal thirds the totals round to 33, 67 and
                        // 100, giving 33, 34 and 33.
                        const int64_t before = percentSoFar;
                        percentSoFar += entry.share;
                        amount = jobcosting::RoundedRatio(percentSoFar * row.amount, kWholeShare) -
                                 jobcosting::RoundedRatio(before * row.amount, kWholeShare);
                        hours = jobcosting::RoundedRatio(percentSoFar * row.hours, kWholeShare) -
                                jobcosting::RoundedRatio(before * row.hours, kWholeShare);
                    } else {
                        // Hours follow the money. With 1000 cents and 8000 thousandths of an hour,
                        // shares of 300 and 700 cents get 2400 and 8000 - 2400 = 5600.
                        const int64_t before = amountSoFar;
                        amountSoFar += entry.share;
                        amount = entry.share;
                        // An amount share of a line without an amount carries no hours.
                        if (row.amount != 0)
                            hours = jobcosting::RoundedRatio(amountSoFar * row.hours, row.amount) -
                                    jobcosting::RoundedRatio(before * row.hours, row.amount);
                    }
                    // A share whose job id is not among the sums is added nowhere.
                    for (JobSum& job : jobs) {
                        if (job.jobId != entry.jobId) continue;
                        AddTo(detail ? EmployeeOf(job, employee).items : job.items, row.item, amount, hours);
                        job.totalAmount += amount;
                        job.totalHours += hours;
                    }
                }
                JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
            }
            return true;
        });
}

// Judges by the file type, not the name. If the file info cannot be read the answer is false, and
// the report then tries to read the file as a list of names.
bool IsEmployeeFile(const FSSpec& file) {
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(Str255(file.name), file.parID, &info) != noErr) return false;
    return info.fdType == FourCC("Pr01");
}

// Prints the item rows and then the totals. The job title goes on the first row only, and in the
// detail form each employee's name goes on that employee's first item only.
void PrintJob(Output& out, Pages& pages, const JobSum& job) {
    const Str255 title = job.jobId == 0 ? Str255("None") : JOBCOSTING_RETURNJOBTITLEFROMID(job.jobId);
    auto itemCells = [&](const ItemSum& item, std::vector<Cell> lead) {
        lead.push_back({kItemColumn, JOBCOSTING_V14RETURNISTITLEFROMID(item.itemIndex)});
        lead.push_back({kHoursColumn, reportframe::Hours(Held(item.hours))});
        lead.push_back({kAmountColumn, reportframe::Money(Held(item.amount))});
        return lead;
    };
    bool first = true;
    // The first flag is cleared before the page check, so a title repeated by checkLineOver is not
    // printed a second time by the next row.
    auto lineOut = [&](std::vector<Cell> cells) {
        if (first) cells.insert(cells.begin(), Cell{kJobColumn, title});
        first = false;
        out.row(cells);
        out.down();
        pages.checkLineOver(true, title);
    };
    if (out.detail()) {
        for (const EmployeeSum& e : job.employees) {
            bool firstItem = true;
            for (const ItemSum& item : e.items) {
                std::vector<Cell> lead;
                if (firstItem) lead.push_back({kEmployeeColumn, e.name});
                firstItem = false;
                lineOut(itemCells(item, lead));
            }
        }
    } else {
        for (const ItemSum& item : job.items) lineOut(itemCells(item, {}));
    }
    // Still set only when no item row was printed; the title then gets a line of its own above the
    // totals.
    if (first) out.row({{kJobColumn, title}});
    out.down();
    out.row({{kJobColumn, Str255("Totals:")},
             {kHoursColumn, reportframe::Hours(Held(job.totalHours))},
             {kAmountColumn, reportframe::Money(Held(job.totalAmount))}});
    out.down(3);
    // No title is repeated here, because the next job prints its own.
    pages.checkLineOver(false, title);
}

}  // namespace

bool JOBCOSTING_V14THISDATEINCLUDED(LongWord date) { return REPORTUTILS_THISDATEINCLUDED(date); }

// The index is a zero-based record number: index 3 is read at three record sizes from the start of
// the file. A negative index, a failed open or seek and a short read all give the unknown title.
// The file is opened and closed on each call.
Str255 JOBCOSTING_V14RETURNISTITLEFROMID(SmallInt index) {
    IncWithRec item{};
    SmallInt ref = 0;
    if (index < 0 || HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], Str255(kIncomeSourcesName), fsRdPerm, &ref) !=
                         noErr)
        return Str255("<<unknown>>");
    LongInt count = sizeof item;
    OSErr err = SetFPos(ref, fsFromStart, LongInt(index) * LongInt(sizeof item));
    if (err == noErr) err = PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec"));
    // Closed before the outcome is tested, so the error path does not leave the file open.
    FSClose(ref);
    if (err != noErr || count != LongInt(sizeof item)) return Str255("<<unknown>>");
    return Str255(item.title);
}

// Sums everything first, then lays out the pages and delivers them. The text file is asked for
// before any work, so that a refusal leaves nothing to undo.
void JOBCOSTING_V14JOBCOSTINGREPORT(uint8_t destination, LongInt jobFilter, const FSSpec& employees, bool detail) {
    const WhereMode where = WhereMode(destination);
    const bool text = where == TextFile;
    SmallInt fileRef = 0;
    if (text && !reportutils::AskForTextReportFile(Str255("Job Costing Report"), fileRef)) return;

    // The sums: job 0 first, then every job of the list in list order.
    std::vector<JobSum> jobs(1);
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) {
        JobSum s;
        s.jobId = (**j).jobId;
        jobs.push_back(s);
    }
    // A single employee file is reported without a test; only names taken from a list must pass
    // MeetsCriteria.
    if (IsEmployeeFile(employees)) {
        AddEmployee(Str255(employees.name), jobs, detail);
    } else {
        SmallInt listRef = 0;
        if (HOpenDF(0, employees.parID, Str255(employees.name), fsRdPerm, &listRef) == noErr) {
            // All names are read and the list is closed before the first employee is opened. A
            // failed or short read ends the list, and a partial entry is dropped.
            std::vector<Str255> names;
            for (;;) {
                EZEntryRec entry{};
                LongInt count = sizeof entry;
                if (PAYROLLVARIABLES_ADJREAD(listRef, &count, &entry, Str255("EZEntryRec")) != noErr ||
                    count != LongInt(sizeof entry))
                    break;
                names.push_back(Str255(entry.name));
            }
            FSClose(listRef);
            for (const Str255& name : names)
                if (MeetsCriteria(name)) AddEmployee(name, jobs, detail);
        }
    }

    GrafPtr saved = nullptr;
    // The caller's port is kept here and set again after the drawing port has been disposed of.
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    Output out(detail, text, fileRef);
    Pages pages{out, SmallInt(reportframe::PrinterPageBottom() - kPageEndMargin)};
    // A text file gets its headings once and has no pages. For drawing, start opens the first
    // page, which the EndReportPage after the loop closes.
    if (text) DrawHeader(out);
    else pages.start();
    for (const JobSum& job : jobs)
        if (IncludeJob(job, jobFilter) && job.totalAmount + job.totalHours != 0) PrintJob(out, pages, job);
    if (!text) reportutils::EndReportPage();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    bool nextEmployee = false;
    if (where == Screen) HiliteMenu(0);
    reportutils::DeliverReport(where, nextEmployee, fileRef);
    // The preview pages are released only after DeliverReport has returned.
    reportutils::DisposePreviewChain();
}

void V14JobCostingReport(uint8_t where, LongInt jobFilter, const FSSpec& employees, bool detail) {
    JOBCOSTING_V14JOBCOSTINGREPORT(where, jobFilter, employees, detail);
}
