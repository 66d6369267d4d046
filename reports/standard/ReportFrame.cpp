#include "reports/standard/ReportFrame.h"

#include <cstdio>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace reportframe {

SmallInt SetReportFont(bool textMode) {
    const DefaultBlock* d =
        GLOBALVARIABLES_THEDEFAULTS ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
    SmallInt family = systemFont;
    if (d) GetFNum(Str255(d->reportFontName), &family);
    TextFont(family);
    TextSize(d && d->reportFontSize > 0 ? d->reportFontSize : 10);
    TextFace(normal);
    FontInfo fi{};
    GetFontInfo(&fi);
    return textMode ? 0 : SmallInt(fi.ascent + fi.descent + fi.leading);
}

SmallInt PageRight() { return CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT(); }
SmallInt PrinterPageBottom() { return CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM(); }

Str255 Money(LongInt cents) { return utilities::MoneyText(cents); }

Str255 Hours(LongInt thousandths) {
    const long long v = thousandths;
    const unsigned long long a = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%03llu", v < 0 ? "-" : "", a / 1000, a % 1000);
    return Str255(buf);
}

Str255 ShortDate(LongWord seconds) { return utilities::ShortDateText(seconds); }

Str255 Today() {
    unsigned long now = 0;
    GetDateTime(&now);
    return ShortDate(LongWord(now));
}

Str255 HoursHeading(const Str255& unit) {
    if (unit.empty()) return Str255("Hours/Units:");
    return Str255("Hours/Units/") + unit + Str255("s:");
}

void Pen::left(SmallInt x, const Str255& s, bool endOfLine, Style face) {
    if (text) return PutLine(s, fileRef, endOfLine);
    TextFace(face);
    MoveTo(x, y);
    DrawString(s);
    TextFace(normal);
}

void Pen::right(SmallInt x, const Str255& s, bool endOfLine, Style face) {
    if (text) return PutLine(s, fileRef, endOfLine);
    TextFace(face);
    MoveTo(SmallInt(x - StringWidth(s)), y);
    DrawString(s);
    TextFace(normal);
}

void Pen::centred(const Str255& s, bool endOfLine, Style face) {
    if (text) return PutLine(s, fileRef, endOfLine);
    TextFace(face);
    MoveTo(Centre(s), y);
    DrawString(s);
    TextFace(normal);
}

void Pen::endLine() {
    if (text) PutLine(Str255(), fileRef, true);
}

void Pen::rule(SmallInt v, SmallInt x1, SmallInt x2) const {
    if (text) return;
    MoveTo(x1, v);
    LineTo(x2, v);
}

bool ForEachPostedCheck(const Str255& employeeFile, LongInt folder, const std::function<bool(LongWord)>& include,
                        const CheckVisitor& visit, OSErr* err) {
    const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
    std::vector<YTDIndexRec> indexes;
    {
        diskutils::EmployeeResFork fork(recsName, folder, fsRdPerm);
        if (!fork.ok()) {
            if (err) *err = ResError() != noErr ? ResError() : OSErr(fnfErr);
            return false;
        }
        fork.use();
        const SmallInt count = Count1Resources(kYTDIndexType);
        indexes.reserve(std::size_t(count > 0 ? count : 0));
        for (SmallInt id = 1; id <= count; ++id) {
            Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, id, Str255("YTDIndexHndl"));
            if (!h) continue;
            if (GetHandleSize(h) >= Size(sizeof(YTDIndexRec))) {
                const YTDIndexRec index = **reinterpret_cast<YTDIndexRec**>(h);
                if (include(index.postingDate)) indexes.push_back(index);
            }
            ReleaseResource(h);
        }
    }
    SmallInt ref = 0;
    if (OSErr e = HOpenDF(0, folder, recsName, fsRdPerm, &ref); e != noErr) {
        if (err) *err = e;
        return false;
    }
    std::vector<YTDRecord> rows;
    for (const YTDIndexRec& index : indexes) {
        // The check's rows in one read, as far as the file holds them.
        rows.clear();
        if (index.start < index.end)
            PayrollReadRecords(ref, index.start, (index.end - index.start) / LongInt(sizeof(YTDRecord)), "YTDRecord",
                               rows);
        if (!visit(index, rows.data(), int(rows.size()))) break;
    }
    FSClose(ref);
    if (err) *err = noErr;
    return true;
}

}  // namespace reportframe
