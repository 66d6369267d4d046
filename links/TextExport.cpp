// The text listing of one day's paychecks (link kind 1 of the older export
// set-up): per check a line with the employee, the social security number,
// the date, gross and net, a line with the title and amount of each item,
// and an empty line. The file carries social security numbers, so it is the
// owner's alone; it is built whole and then written beside an old file of
// that name and swapped in.
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "links/ExportUpdateUtils.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr OSType kTextCreator = FourCC("DivA");
constexpr OSType kTextType = FourCC("TEXT");
constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr int kNegativeDeductionsBit = 17;

// The export's text: fields as PutLine writes them (unprintable bytes
// dropped, CR and TAB written as "\r" and "\t"), each followed by a TAB or,
// ending its line, by a CR.
class TextLines {
public:
    void field(const Str255& text, bool endOfLine = false) {
        Str255 clean = text;
        REPORTUTILS_CHECKLINEFORTEXT(clean);
        text_ += clean.bytes();
        text_ += endOfLine ? '\r' : '\t';
    }
    void money(LongInt cents, bool endOfLine = false) {
        Str255 amount;
        UTILITIES_DOLLARTOSTRING(cents, amount, 2);
        field(amount, endOfLine);
    }
    void endLine() { text_ += '\r'; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::vector<EZEntryRec> ReadList(const FSSpec& list) {
    std::vector<EZEntryRec> entries;
    SmallInt ref = 0;
    if (HOpenDF(0, list.parID, Str255(list.name), fsRdPerm, &ref) != noErr) return entries;
    for (;;) {
        EZEntryRec entry{};
        LongInt count = LongInt(sizeof entry);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, "EZEntryRec") != noErr || count != LongInt(sizeof entry))
            break;
        entries.push_back(entry);
    }
    FSClose(ref);
    return entries;
}

bool ReadEmployee(const Str255& file, LongInt folder, NewRecord& employee) {
    SmallInt ref = 0;
    if (HOpenDF(0, folder, file, fsRdPerm, &ref) != noErr) return false;
    LongInt count = LongInt(sizeof employee);
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, "NewRecord");
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof employee);
}

LongInt LineTotal(const YTDRecord& row) { return row.amount + row.amount2 + row.amount3; }

void ListCheck(TextLines& out, const NewRecord& employee, const setprintunit::PostedCheck& check, LongWord date) {
    LongInt gross = 0, net = 0;
    for (const YTDRecord& row : check.rows) {
        if (row.kind == 3) continue;
        if (row.kind == 2) {
            net -= row.amount;
            continue;
        }
        const LongInt t = LineTotal(row);
        if (!BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord)) gross += t;
        if (row.kind != 4) net += t;
    }
    Str255 dateText;
    UTILITIES_DATESTRINGWRAPPER(date, 0, dateText, nullptr);
    out.field(Str255(employee.name));
    out.field(Str255(employee.ssn));
    out.field(dateText);
    out.money(gross);
    out.money(net, true);
    const bool negativeDeductions = CARBONSUPPORT_BTST(EXPORTUPDATEUTILS_THEQIFFLAGS, kNegativeDeductionsBit);
    for (const YTDRecord& row : check.rows) {
        const SmallInt kind = row.kind == 2 || row.kind == 3 || row.kind == 8 ? row.kind : SmallInt(1);
        if (row.amount == 0) continue;
        Str255 first, title;
        EXPORTUPDATEUTILS_GETCATTITLE(row.item, kind, first, title, Str255(), false);
        out.field(title);
        const LongInt t = LineTotal(row);
        out.money(kind == 2 && negativeDeductions ? -t : t);
    }
    out.endLine();
    out.endLine();
}

}  // namespace

bool EXPORTUPDATEUTILS_EXPORTTEXT(const FSSpec& list, LongWord date) {
    EXPORTUPDATEUTILS_FIRSTLINKMATCH = nullptr;  // every line is listed under its own title
    Str255 proposed;
    UTILITIES_DATESTRINGWRAPPER(date, 0, proposed, nullptr);
    proposed += " Export.TXT";
    FSSpec file{};
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save export file as:"), proposed, kTextCreator, kTextType, file)) return false;

    const LongWord shown = EXPORTUPDATEUTILS_OVERRIDEDATE ? EXPORTUPDATEUTILS_ALTEXPORTDATE : date;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    TextLines out;
    for (const EZEntryRec& entry : ReadList(list)) {
        const Str255 name(entry.name);
        NewRecord employee{};
        if (!ReadEmployee(name, folder, employee)) continue;  // no employee file: skipped
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(name, folder)) {
            if (!UTILITIES_SAMEDAY(check.index.postingDate, date) || check.index.start >= check.index.end) continue;
            ListCheck(out, employee, check, shown);
        }
    }
    out.endLine();
    const OSErr err = carbonsupport::WriteFileBeside(file, out.text(), kTextCreator, kTextType);
    InitCursor();
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        links::iif::ReportFileError(err, "writing the export file.");
        return false;
    }
    links::NoteExportedFile(file);
    return true;
}
