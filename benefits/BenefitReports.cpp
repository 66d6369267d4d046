/*
 * Produces a benefit report either as drawn pages or as a text file. RunReport picks the
 * destination, builds an Output and hands it to the caller's body, which puts out lines through
 * it; the same calls serve both forms because Output skips the page work in text mode. RunReport
 * does not start the first page, so body has to call startPage itself. Employees and EmployeeName
 * supply the files and names to report on.
 */
#include "benefits/BenefitReports.h"

#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"

namespace benefitreports {

namespace {
constexpr SmallInt kPageEndMargin = 80;
}  // namespace

void Output::line(const std::vector<LineCell>& cells, Style face, bool centred) {
    if (text_) {
        // With padColumns on, a line gets at least one field per column edge. Cells in columns 0
        // and 3 with five edges give five fields, or four with padColumns off.
        std::size_t count = padColumns ? edges_.size() : 0;
        for (const LineCell& c : cells) count = std::max(count, std::size_t(c.column) + 1);
        std::vector<Str255> fields(count);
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

void Output::newPage() {
    if (text_) return;
    reportutils::EndReportPage();
    startPage();
}

void Output::startPage() {
    if (text_) return;
    reportutils::StartReportPage();
    // The font comes before the header, since it gives the line height by which header_ moves
    // down.
    lineHeight = reportframe::SetReportFont(false);
    y = 10;
    header_(*this);
}

// The employees a report covers: one employee file, or those of a list file
// that pass the report criteria.
std::vector<Str255> Employees(const FSSpec& spec) {
    // A file of type Pr01 stands for itself and skips the criteria; any other file is read as a
    // run of EZEntryRec.
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(Str255(spec.name), spec.parID, &info) == noErr && info.fdType == FourCC("Pr01"))
        return {Str255(spec.name)};
    std::vector<Str255> names;
    SmallInt ref = 0;
    if (HOpenDF(0, spec.parID, Str255(spec.name), fsRdPerm, &ref) != noErr) return names;
    for (;;) {
        EZEntryRec entry{};
        LongInt count = sizeof entry;
        // A failed or short read ends the list, so a partial last record is not used.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr || count != LongInt(sizeof entry))
            break;
        if (MeetsCriteria(Str255(entry.name))) names.push_back(Str255(entry.name));
    }
    FSClose(ref);
    return names;
}

// When the file cannot be found or opened, master stays zeroed and the name is empty; only a
// failed read sets the global error.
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

// Runs a report: the destination, the pages and the delivery.
void RunReport(uint8_t where, const char* title, std::vector<SmallInt> (*edges)(), void (*header)(Output&),
               const std::function<void(Output&)>& body) {
    const WhereMode mode = WhereMode(where);
    const bool text = mode == TextFile;
    SmallInt fileRef = 0;
    if (text && !reportutils::AskForTextReportFile(Str255(title), fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    // The columns are measured in the font the report is drawn in.
    reportframe::SetReportFont(false);
    Output out(text, fileRef, edges(), header);
    out.pageEnd = SmallInt(reportframe::PrinterPageBottom() - kPageEndMargin);
    body(out);
    // The last page is still open when body returns, so it is ended here, before the drawing port
    // goes.
    if (!text) reportutils::EndReportPage();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    bool nextEmployee = false;
    reportutils::DeliverReport(mode, nextEmployee, fileRef);
    reportutils::DisposePreviewChain();
}


}  // namespace benefitreports
