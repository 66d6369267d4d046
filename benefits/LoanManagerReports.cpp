// The two loan reports: "Loan Manager Detail" (every ledger entry of each
// employee with a running balance and a block of figures) and "Loan Manager
// Summary" (one line per employee with a balance), printed, previewed or
// written as a tab-separated text file. Reading the loans changes no file.
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/BenefitFiles.h"
#include "benefits/LoanManager.h"
#include "company/DiskUtils.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kPageEndMargin = 80;

bool HasBit(LongInt word, int n) { return (uint32_t(word) >> n) & 1u; }
LongInt Held(int64_t v) { return LongInt(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// A cell of a report line: its column, its text, and whether it is drawn
// right-aligned at the column's edge.
struct LineCell {
    int column;
    Str255 text;
    bool right = false;
};

// The lines of a report, drawn on pages or written as text lines that each
// have one field per column.
class Output {
public:
    Output(bool text, SmallInt fileRef, std::vector<SmallInt> edges, void (*header)(Output&))
        : text_(text), fileRef_(fileRef), edges_(std::move(edges)), header_(header) {}
    SmallInt y = 10;
    SmallInt lineHeight = 0;
    SmallInt pageEnd = 0;
    bool text() const { return text_; }

    void line(const std::vector<LineCell>& cells, Style face = normal, bool centred = false) {
        if (text_) {
            std::vector<Str255> fields(edges_.size());
            for (const LineCell& c : cells) fields[std::size_t(c.column)] = c.text;
            for (std::size_t f = 0; f < fields.size(); ++f)
                REPORTUTILS_PUTLINENOCHECK(fields[f], fileRef_, f + 1 == fields.size());
            return;
        }
        TextFace(face);
        for (const LineCell& c : cells) {
            const SmallInt x = centred ? Centre(c.text)
                               : c.right ? SmallInt(edges_[std::size_t(c.column)] - StringWidth(c.text))
                                         : edges_[std::size_t(c.column)];
            MoveTo(x, y);
            DrawString(c.text);
        }
        TextFace(normal);
        y = SmallInt(y + lineHeight);
    }
    void down(int lines) { y = SmallInt(y + lines * lineHeight); }
    void newPage() {
        if (text_) return;
        reportutils::EndReportPage();
        startPage();
    }
    void startPage() {
        if (text_) return;
        reportutils::StartReportPage();
        lineHeight = reportframe::SetReportFont(false);
        y = 10;
        header_(*this);
    }
    void checkPage() {
        if (!text_ && y > pageEnd) newPage();
    }
    Str255 employee;

private:
    bool text_;
    SmallInt fileRef_;
    std::vector<SmallInt> edges_;
    void (*header_)(Output&);
};

// The employees a report covers: one employee file, or those of a list file
// that pass the report criteria.
std::vector<Str255> Employees(const FSSpec& spec) {
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(Str255(spec.name), spec.parID, &info) == noErr && info.fdType == FourCC("Pr01"))
        return {Str255(spec.name)};
    std::vector<Str255> names;
    SmallInt ref = 0;
    if (HOpenDF(0, spec.parID, Str255(spec.name), fsRdPerm, &ref) != noErr) return names;
    for (;;) {
        EZEntryRec entry{};
        LongInt count = sizeof entry;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr || count != LongInt(sizeof entry))
            break;
        if (MeetsCriteria(Str255(entry.name))) names.push_back(Str255(entry.name));
    }
    FSClose(ref);
    return names;
}

Str255 EmployeeName(const Str255& file) {
    NewRecord master{};
    FSSpec spec{};
    SmallInt ref = 0;
    if (DISKUTILS_EMPLOYEEFILESPEC(file, GLOBALVARIABLES_ALTVREFS[1], &spec) == noErr &&
        FSpOpenDF(&spec, fsRdPerm, &ref) == noErr) {
        LongInt count = kNewRecordSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &master, Str255("NewRecord")) != noErr)
            GLOBALVARIABLES_THEERR = ioErr;
        FSClose(ref);
    }
    return Str255(master.name);
}

// The figures of a ledger: entries not voided only.
struct Figures {
    int64_t payments = 0;
    int count = 0;
    LongWord lastDate = 0;
    LongInt lastAmount = 0;
    int64_t interest = 0;
};
Figures FiguresOf(const std::vector<LMDetailRec>& ledger) {
    Figures f;
    for (const LMDetailRec& e : ledger) {
        if (HasBit(e.flags, lmVoided)) continue;
        if (HasBit(e.flags, lmKindPayment)) {
            f.payments += e.amount;
            ++f.count;
            f.lastDate = e.date;
            f.lastAmount = e.amount;
        }
        if (HasBit(e.flags, lmKindInterest)) f.interest += e.amount;
    }
    return f;
}
LongInt Average(const Figures& f) { return f.count ? Held(f.payments / f.count) : 0; }

// ---- Detail -------------------------------------------------------------------------------

enum { kDateCol, kDescCol, kDecrCol, kIncrCol, kBalCol };

void DetailHeader(Output& out) {
    out.line({{kDateCol, Str255("Loan History Report")}}, normal, true);
    out.line({{kDateCol, out.employee}}, normal, true);
    out.line({{kDateCol, reportframe::Today()}}, normal, true);
    if (!out.text()) out.down(1);
    out.line({{kDateCol, Str255("Date")},
              {kDescCol, Str255("Description")},
              {kDecrCol, Str255("Decrease"), true},
              {kIncrCol, Str255("Increase"), true},
              {kBalCol, Str255("Balance"), true}},
             underline);
}

std::vector<SmallInt> DetailEdges() {
    TextFont(kFontIDGeneva);
    const SmallInt x0 = 10;
    const SmallInt x1 = SmallInt(x0 + StringWidth(Str255("Typical Date")));
    const SmallInt x2 =
        SmallInt(x1 + StringWidth(Str255("Typical Description")) + StringWidth(Str255("Typical Decr")) + 10);
    const SmallInt x3 = SmallInt(x2 + StringWidth(Str255("Typical Incr")) + 10);
    const SmallInt x4 = SmallInt(x3 + StringWidth(Str255("Typical Bala")) + 10);
    return {x0, x1, x2, x3, x4};
}

// ---- Summary ------------------------------------------------------------------------------

enum { kNameCol, kAverageCol, kAmountCol };

void SummaryHeader(Output& out) {
    out.line({{kNameCol, Str255("Employee Loan Report")}}, normal, true);
    out.line({{kNameCol, benefitfiles::FileTableEntry(kFileCompany)}}, normal, true);
    out.line({{kNameCol, reportframe::Today()}}, normal, true);
    out.line({{kNameCol, Str255("Employee Name")},
              {kAverageCol, Str255("Average Payment"), true},
              {kAmountCol, Str255("Loan Amount"), true}},
             underline);
}

std::vector<SmallInt> SummaryEdges() {
    TextFont(kFontIDGeneva);
    const SmallInt x0 = 10;
    const SmallInt x1 = SmallInt(x0 + StringWidth(Str255("Typical Employee Name Extended")) +
                                 StringWidth(Str255("Typical Payment")) + 10);
    const SmallInt x2 = SmallInt(x1 + StringWidth(Str255("Typical Payment")) + 10);
    return {x0, x1, x2};
}

// Runs a report: the destination, the pages and the delivery.
template <typename Body>
void RunReport(uint8_t where, const char* title, std::vector<SmallInt> (*edges)(), void (*header)(Output&), Body body) {
    const WhereMode mode = WhereMode(where);
    const bool text = mode == TextFile;
    SmallInt fileRef = 0;
    if (text && !reportutils::AskForTextReportFile(Str255(title), fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    Output out(text, fileRef, edges(), header);
    out.pageEnd = SmallInt(reportframe::PrinterPageBottom() - kPageEndMargin);
    body(out);
    if (!text) reportutils::EndReportPage();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    bool nextEmployee = false;
    reportutils::DeliverReport(mode, nextEmployee, fileRef);
    reportutils::DisposePreviewChain();
}

}  // namespace

Str255 LOANMANAGER_LMFIGUREAVERAGEPAYMENT(LongInt& total) {
    std::vector<LMDetailRec> ledger;
    for (LMDetailHndl n = LOANMANAGER_G_LMGLOBALS.firstDetail; n; n = (**n).next) ledger.push_back((**n).rec);
    const LongInt average = Average(FiguresOf(ledger));
    total = Held(int64_t(total) + average);
    return utilities::MoneyText(average);
}

void LOANMANAGER_LOANMANAGERREPORTDETAIL(uint8_t where, const FSSpec& spec) {
    const std::vector<Str255> employees = Employees(spec);
    RunReport(where, "Loan Manager Detail", &DetailEdges, &DetailHeader, [&](Output& out) {
        bool first = true;
        bool started = false;
        for (const Str255& file : employees) {
            LMDataRec setup{};
            std::vector<LMDetailRec> ledger;
            if (!loanmanager::ReadLoan(file, setup, ledger) || ledger.empty()) continue;
            out.employee = EmployeeName(file);
            if (out.text()) DetailHeader(out);
            else if (first) out.startPage();
            else out.newPage();
            first = false;
            started = true;
            int64_t running = 0;
            for (const LMDetailRec& e : ledger) {
                const bool voided = HasBit(e.flags, lmVoided);
                std::string kind = loanmanager::KindText(e.flags, true);
                if (voided) kind += " (voided)";
                std::vector<LineCell> cells = {{kDateCol, reportframe::ShortDate(e.date)}, {kDescCol, Str255(kind)}};
                if (!voided) {
                    const bool lowers = HasBit(e.flags, lmLowersBalance);
                    running += lowers ? -int64_t(e.amount) : e.amount;
                    cells.push_back({lowers ? kDecrCol : kIncrCol, reportframe::Money(e.amount), true});
                }
                cells.push_back({kBalCol, reportframe::Money(Held(running)), true});
                out.line(cells);
                out.checkPage();
            }
            const Figures f = FiguresOf(ledger);
            if (!out.text()) out.down(1);
            out.checkPage();
            auto figure = [&](const char* label, const Str255& value) {
                out.line({{kDescCol, Str255(label)}, {kIncrCol, value, true}});
                out.checkPage();
            };
            figure("Average Loan Payment", reportframe::Money(Average(f)));
            figure("Number of payments", Str255(std::to_string(f.count)));
            figure("Date of Last Payment", f.count ? reportframe::ShortDate(f.lastDate) : Str255("(never)"));
            figure("Amount of Last Payment", reportframe::Money(f.lastAmount));
            figure("Accumulated Interest", reportframe::Money(Held(f.interest)));
        }
        if (!started && !out.text()) out.startPage();
    });
}

void LOANMANAGER_LOANMANAGERREPORTSUMMARY(uint8_t where, const FSSpec& spec) {
    const std::vector<Str255> employees = Employees(spec);
    RunReport(where, "Loan Manager Summary", &SummaryEdges, &SummaryHeader, [&](Output& out) {
        if (out.text()) SummaryHeader(out);
        else out.startPage();
        int64_t averages = 0, balances = 0;
        for (const Str255& file : employees) {
            LMDataRec setup{};
            std::vector<LMDetailRec> ledger;
            if (!loanmanager::ReadLoan(file, setup, ledger) || setup.balance == 0) continue;
            const LongInt average = Average(FiguresOf(ledger));
            averages += average;
            balances += setup.balance;
            out.line({{kNameCol, EmployeeName(file)},
                      {kAverageCol, reportframe::Money(average), true},
                      {kAmountCol, reportframe::Money(setup.balance), true}});
            out.checkPage();
        }
        if (!out.text()) out.down(1);
        out.line({{kNameCol, Str255("Totals")},
                  {kAverageCol, reportframe::Money(Held(averages)), true},
                  {kAmountCol, reportframe::Money(Held(balances)), true}});
    });
}
