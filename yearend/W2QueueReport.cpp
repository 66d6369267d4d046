// The W-2 queue report: one block of five lines per queued W-2 and a block of
// totals, straight to the printer.
#include "yearend/W2QueueReport.h"

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace yearend {
namespace {

// Cells of a block: the field whose text (and total) a cell shows, by row and
// column (columns 2 to 6); 0 is an empty cell. kBox12Sum and kBox14Sum are the
// two sums (their totals are kept under 32 and 30).
constexpr int kBox12Sum = 32;
constexpr int kBox14Sum = 30;
constexpr int kCells[5][5] = {
    {9, 8, 11, 12, 10},
    {13, 14, 6, 7, 31},
    {15, kBox12Sum, 20, 19, kBox14Sum},
    {23, 22, 26, 25, 0},
    {29, 28, 0, 0, 0},
};
constexpr const char* kHeaders[5][6] = {
    {"Name", "Gross", "Fed Tax", "FICA Wages", "FICA Tips", "FICA Tax"},
    {"Address", "Med. Wages", "Med. Tax", "All. Tips", "Adv. EIC", "Dep. Care"},
    {"", "Box 11", "Box 12", "St1 Wages", "St1 Taxes", "Box 14"},
    {"", "St2 Wages", "St2 Tax", "Loc1 Wages", "Loc1 Tax", ""},
    {"SSN", "Loc2 Wages", "Loc2 Tax", "", "", ""},
};
constexpr SmallInt kColumns[6] = {10, 200, 285, 370, 455, 540};

int64_t Cents(std::string_view text) { return yearend::BoxCents(text); }

std::string_view Slot(const W2QData& r, int field) { return r.slots[field - 1].bytes(); }

// The text a cell shows for one record, and its amount in cents.
std::string CellText(const W2QData& r, int field) {
    if (field == kBox12Sum) return TotalText(W2Box12Sum(r));
    if (field == kBox14Sum) return TotalText(W2Box14Sum(r));
    return std::string(Slot(r, field));
}
int64_t CellAmount(const W2QData& r, int field) {
    if (field == kBox12Sum) return W2Box12Sum(r);
    if (field == kBox14Sum) return W2Box14Sum(r);
    return Cents(Slot(r, field));
}

struct Printout {
    SmallInt v = 0;
    SmallInt lineHeight = 0;
    SmallInt pageHeight = 0;
    SmallInt right = 0;

    static void At(SmallInt h, SmallInt v, std::string_view text) {
        MoveTo(h, v);
        DrawString(Str255::fromBytes(text));
    }
    static void RightAt(SmallInt h, SmallInt v, std::string_view text) {
        const Str255 s = Str255::fromBytes(text);
        MoveTo(SmallInt(h - StringWidth(s)), v);
        DrawString(s);
    }
    void Rule(SmallInt at) const {
        MoveTo(10, at);
        LineTo(SmallInt(right - 10), at);
    }
    // W2QUEUEHEADER: the report font, the five header rows in italics and a rule.
    void Header() {
        lineHeight = reportframe::SetReportFont(false);
        v = 20;
        TextFace(italic);
        for (const auto& row : kHeaders) {
            At(kColumns[0], v, row[0]);
            for (int c = 1; c < 6; ++c) RightAt(kColumns[c], v, row[c]);
            v = SmallInt(v + lineHeight);
        }
        Rule(v);
        v = SmallInt(v + 14);
        TextFace(normal);
    }
};

}  // namespace

int64_t W2Box12Sum(const W2QData& r) {
    return Cents(r.longs[3].bytes()) + Cents(Slot(r, kW2Box12bAmount)) + Cents(Slot(r, kW2Box12cAmount)) +
           Cents(Slot(r, kW2Box12dAmount));
}

int64_t W2Box14Sum(const W2QData& r) { return yearend::BoxLineSum(Str255(r.longs[2])); }

W2QueueTotals W2QueueReportTotals(const std::vector<W2QData>& records) {
    W2QueueTotals totals{};
    for (const W2QData& r : records)
        for (const auto& row : kCells)
            for (int field : row)
                if (field) totals[std::size_t(field)] += CellAmount(r, field);
    return totals;
}

}  // namespace yearend

using namespace yearend;

void W2REPORTUTILS_W2QUEUEREPORT() {
    W2QueueTotals totals{};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        SetPort(saved);
        return;
    }
    std::vector<W2QData> queue;
    ReadW2Queue(queue);
    UTILITIES_SETUPPRMODE(true);
    CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    const Rect page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    Printout p;
    p.pageHeight = SmallInt(page.bottom - page.top - 40);
    p.right = page.right;
    p.Header();
    for (const W2QData& r : queue) {
        // The name, and the address lines below it (they may run on into the SSN row).
        Printout::At(kColumns[0], p.v, std::string(Slot(r, kW2FirstName)) + " " + std::string(Slot(r, kW2LastName)));
        const std::string_view address = r.longs[1].bytes();
        SmallInt line = 1;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= address.size(); ++i) {
            if (i < address.size() && address[i] != '\r' && address[i] != 3) continue;
            Printout::At(kColumns[0], SmallInt(p.v + line * p.lineHeight), address.substr(start, i - start));
            ++line;
            start = i + 1;
        }
        for (int row = 0; row < 5; ++row) {
            if (row == 4) Printout::At(kColumns[0], p.v, Slot(r, kW2SSN));
            for (int c = 0; c < 5; ++c) {
                const int field = kCells[row][c];
                if (!field) continue;
                Printout::RightAt(kColumns[c + 1], p.v, CellText(r, field));
                totals[std::size_t(field)] += CellAmount(r, field);
            }
            if (row < 4) p.v = SmallInt(p.v + p.lineHeight);
        }
        // A block is never split: the page ends between blocks.
        if (p.v + 5 * p.lineHeight > p.pageHeight) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            p.Header();
        } else {
            p.Rule(SmallInt(p.v + 2));
            p.v = SmallInt(p.v + 14);
        }
    }
    Printout::At(kColumns[0], p.v, "TOTALS:");
    for (int row = 0; row < 5; ++row) {
        for (int c = 0; c < 5; ++c)
            if (const int field = kCells[row][c]) Printout::RightAt(kColumns[c + 1], p.v, TotalText(totals[std::size_t(field)]));
        p.v = SmallInt(p.v + p.lineHeight);
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    UTILITIES_SETUPPRMODE(false);
    SetPort(saved);
}
