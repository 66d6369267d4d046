/*
 * Runs a paged report from start to finish and reads the data such reports loop over. A PageRun is
 * constructed, given its callbacks, started, fed through pen and NewLine, and finished; Start has
 * to succeed before anything is drawn, because it makes the drawing port and opens the first page.
 * FinishRun is the shared ending, used also by reports that keep their own pages. The readers take
 * fixed-size records until a read fails or comes up short, and they depend on the global folder
 * references. The employee and row walkers hand their data to a callback instead of returning it.
 */
#include "reports/standard/PageFrame.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace pageframe {

PageRun::PageRun(WhereMode where, const Str255& title, LimitLine layout, const Str255& fileName)
    : where_(where), title_(title), fileName_(fileName.empty() ? title : fileName), layout_(layout), named_(title) {
    pen.text = where == TextFile;
}

PageRun::~PageRun() {
    // A started run that a report leaves early is still closed and delivered here, so the drawing
    // port is not left behind.
    if (started_) Finish();
}

bool PageRun::Start() {
    // The save dialog comes before the port is made, so a cancel leaves nothing to undo and the
    // destructor has no run to finish.
    if (text() && !reportutils::AskForTextReportFile(fileName_, pen.fileRef)) return false;
    GetPort(&saved_);
    port_ = reportutils::NewReportDrawingPort();
    started_ = true;
    pageNumber_ = 1;
    pageBottom_ = SmallInt(reportframe::PrinterPageBottom() - 80);
    reportutils::StartReportPage();
    if (headerAtStart) Header();
    return true;
}

void PageRun::Header() {
    // A custom header replaces all that follows, so it has to set the line height and pen position
    // itself, and neither afterHeader nor the page count runs for it.
    if (header) return header();
    pen.lineHeight = reportframe::SetReportFont(text());
    pen.y = 10;
    pen.centred(title_, true, bold);
    pen.down();
    pen.centred(Str255("Printed on ") + reportframe::Today(), true);
    pen.down();
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    if (layout_ == LimitLine::Numbered) {
        pen.left(10, limit, false, bold);
        pen.right(SmallInt(reportframe::PageRight() - 10), Str255("Page ") + Str255(std::to_string(pageNumber_)), true);
        // Advanced as soon as it is drawn, so after the first header pageNumber() already gives 2;
        // the centred layout leaves it at 1.
        ++pageNumber_;
    } else {
        pen.centred(limit, true);
    }
    pen.down(2);
    TextFace(normal);
    if (afterHeader) afterHeader();
}

void PageRun::NewPage() {
    reportutils::EndReportPage();
    reportutils::StartReportPage();
    Header();
}

void PageRun::NewLine(int lines) {
    pen.down(lines);
    if (pen.y > pageBottom_) NewPage();
}

void PageRun::Finish() {
    if (!started_) return;
    // Cleared first, so a second Finish or the destructor cannot deliver the report twice.
    started_ = false;
    FinishRun(where_, port_, saved_, pen.fileRef);
}

void FinishRun(WhereMode where, GrafPtr port, GrafPtr saved, SmallInt fileRef) {
    reportutils::EndReportPage();
    InitCursor();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    if (where == Screen) HiliteMenu(0);
    bool next = false;
    reportutils::DeliverReport(where, next, fileRef);
    reportutils::DisposePreviewChain();
    InitCursor();
    SetPort(saved);
}

SmallInt SetBodyFont() {
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    TextFace(normal);
    FontInfo fi{};
    GetFontInfo(&fi);
    // Distance from one baseline to the next in the font just set; ascent 9, descent 2 and leading
    // 1 would give 12.
    return SmallInt(fi.ascent + fi.descent + fi.leading);
}

std::vector<IncWithRec> ReadItemFile(const Str255& name) {
    constexpr SmallInt kItemFolder = 18;
    std::vector<IncWithRec> items;
    SmallInt ref = 0;
    if (name.empty() || HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kItemFolder], name, fsRdPerm, &ref) != noErr) return items;
    for (;;) {
        IncWithRec rec{};
        // The read takes the wanted size in count and reports back in it, so it is set afresh each
        // time; a partial last record ends the loop.
        LongInt count = sizeof rec;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) != noErr || count != LongInt(sizeof rec))
            break;
        items.push_back(rec);
    }
    FSClose(ref);
    return items;
}

Str255 ItemTitle(const Str255& file, SmallInt index) {
    const std::vector<IncWithRec> items = ReadItemFile(file);
    return index >= 0 && std::size_t(index) < items.size() ? Str255(items[std::size_t(index)].title) : Str255();
}

std::vector<DivisionRecord> ReadDivisions() {
    std::vector<DivisionRecord> divisions;
    if (!GLOBALVARIABLES_THEDEFAULTS) return divisions;
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], Str255(TheDefaults().fileNames[kFileCompany]), fsRdPerm, &ref) != noErr)
        return divisions;
    CompanyRec header{};
    LongInt count = sizeof header;
    // The company record stands ahead of the divisions and has to be read to move the file
    // position past it.
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &header, Str255("CompanyRec")) == noErr) {
        for (;;) {
            DivisionRecord d{};
            count = sizeof d;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &d, Str255("DivisionRecord")) != noErr || count != LongInt(sizeof d))
                break;
            divisions.push_back(d);
        }
    }
    FSClose(ref);
    return divisions;
}

NewCompRec CurrentCompany() {
    NewCompRec company{};
    // A handle smaller than the record is ignored, which keeps the copy from reading past its end;
    // the caller then gets the zeroed record.
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof company))
        company = **reinterpret_cast<NewCompRec**>(GLOBALVARIABLES_CURRENTCOMPANY);
    return company;
}

Str255 CompanyAddress2() {
    if (GLOBALVARIABLES_G_VERSION10COMPINFO && GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= 244)
        return Str255((**reinterpret_cast<version10CompInfoRec**>(GLOBALVARIABLES_G_VERSION10COMPINFO)).address2);
    return Str255();
}

std::vector<Str255> ReadListNames(const FSSpec& list) {
    std::vector<Str255> names;
    SmallInt ref = 0;
    if (HOpenDF(0, list.parID, Str255(list.name), fsRdPerm, &ref) != noErr) return names;
    for (;;) {
        EZEntryRec entry{};
        LongInt count = sizeof entry;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr ||
            count != LongInt(sizeof entry))
            break;
        names.push_back(Str255(entry.name));
    }
    FSClose(ref);
    return names;
}

void ForEachListEmployee(const FSSpec& list, bool criteria,
                         const std::function<void(const Str255& name, const NewRecord& employee)>& visit) {
    // The master record is read once, for the criteria and the visit; a file
    // that cannot be read is named when the run of reports ends.
    auto one = [&](const Str255& name) {
        const std::optional<NewRecord> employee = reportutils::ReadListedEmployee(name);
        if (!employee) return;
        if (criteria && !REPORTUTILS_MEETSCRITERIAOF(name, *employee)) return;
        visit(name, *employee);
    };
    const Str255 listName(list.name);
    FInfo info{};
    // An employee file counts as a list of one; if its type cannot be read it is treated as a list
    // file.
    if (CARBONSUPPORT_GETFINFO(listName, list.parID, &info) == noErr && info.fdType == FourCC("Pr01")) {
        one(listName);
        return;
    }
    for (const Str255& name : ReadListNames(list)) one(name);
}

void ForEachRowInLimit(const Str255& employee, const std::function<void(const YTDRecord& row)>& visit) {
    reportframe::ForEachPostedCheck(
        employee, GLOBALVARIABLES_ALTVREFS[1], [](LongWord date) { return thisDateIncluded(date); },
        [&](const YTDIndexRec&, const YTDRecord* rows, int count) {
            for (int i = 0; i < count; ++i) visit(rows[i]);
            return true;
        });
}

// Widening the first term makes the whole sum 64 bits wide; two amounts of 2,000,000,000 would
// already overflow 32 bits.
int64_t FullAmount(const YTDRecord& row) { return int64_t(row.amount) + row.amount2 + row.amount3; }
int64_t FullHours(const YTDRecord& row) { return int64_t(row.hours) + row.hours2 + row.hours3; }

}  // namespace pageframe
