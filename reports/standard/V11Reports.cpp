/*
 * Prints a data sheet per listed employee: address, department, pay period, tax claims, then the
 * income, deduction and employer-paid items set up for him. The employee's OtherRecords are read
 * from his file into a vector first, because the claims near the top depend on deductions that may
 * stand anywhere in it. The same vector is then walked once per item kind. Bits of an item's type
 * and method words are turned into text by the helpers, and itemLine places the resulting fields
 * in columns shared by the three sections.
 */
#include "reports/standard/V11Reports.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/ZeruvuReports.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kFilingStatusNames = 128;
constexpr SmallInt kPayPeriodNames = 129;
constexpr SmallInt kDeductionTypes = 651;
constexpr SmallInt kIncomeTypes = 652;
constexpr SmallInt kEmployerTypes = 653;

// The word is made unsigned before the shift, so a negative word reads bit by bit like any other.
bool Bit(LongInt word, int bit) { return (uint32_t(word) >> bit) & 1u; }

Str255 Real(double value, SmallInt decimals) {
    Str255 s;
    UTILITIES_REALTOSTRING(value, s, decimals);
    return s;
}

// String lists count from 1, so an index of 0 or less gives an empty text instead of a lookup.
Str255 Entry(SmallInt list, int index) {
    Str255 s;
    if (index > 0) GetIndString(s, list, SmallInt(index));
    return s;
}

// The name of the last set bit of bits 0-15 in a string list.
Str255 TypeText(SmallInt list, LongInt word) {
    Str255 s;
    // Bit i names entry i + 1, and a later bit replaces an earlier one: with bits 2 and 5 set the
    // result is entry 6. With no bit set it is empty.
    for (int i = 0; i < 16; ++i)
        if (Bit(word, i)) s = Entry(list, i + 1);
    return s;
}

// Shortens text to the width less 5: condensed first, then cut and "...".
void FitString(SmallInt width, Str255& text) {
    const SmallInt usable = SmallInt(width - 5);
    if (StringWidth(text) <= usable) return;
    // The condensed face is left switched on for the caller, since the text was measured in it and
    // has to be drawn in it. The caller restores the normal face after drawing.
    TextFace(condense);
    if (StringWidth(text) <= usable) return;
    std::string bytes(text.bytes());
    const Str255 dots("...");
    // At least one byte is dropped before the first test, because the full text is already known
    // to be too wide. The dots are counted in the width, and in a very narrow column they may be
    // all that remains.
    do bytes.pop_back();
    while (!bytes.empty() && StringWidth(Str255::fromBytes(bytes)) + StringWidth(dots) > usable);
    text = Str255::fromBytes(bytes) + dots;
}

// The method of a deduction or employer-paid item and its value.
void DeductionMethod(const OtherRecord& o, Str255& method, Str255& value) {
    // The tests run from low bit to high and each hit overwrites the last, so the highest set bit
    // among 10 to 15 decides: bits 10 and 12 together give "% of Federal". With none of them set,
    // method and value stay as they came in.
    const LongInt m = o.methodWord;
    if (Bit(m, 10)) method = Str255(Bit(m, 16) ? "Amt per hour" : "Amount"), value = Str255("$ ") + Real(o.amount, 5);
    const char* percent[] = {"% of Gross", "% of Federal", "% of State"};
    for (int b = 11; b <= 13; ++b)
        if (Bit(m, b)) method = Str255(percent[b - 11]), value = Real(o.amount, 5) + Str255(" %");
    if (Bit(m, 14)) method = Str255("Lookup table"), value = Str255(o.table);
    if (Bit(m, 15)) method = Str255("Tax Calc."), value = RIVODADISUPPORT_GETRIVODADITITLEFROMID(o.taxItemID);
}

Str255 Limit(const OtherRecord& o) {
    // limitOrFactor is shown as a limit only when bit 17 is set; otherwise the stored number is
    // ignored.
    return Bit(o.methodWord, 17) ? Str255("$ ") + Real(o.limitOrFactor, 2) : Str255("none");
}

}  // namespace

Str255 V11REPORTS_GETDEPARTMENTNAME(SmallInt number, bool department) {
    return ZERUVUREPORTS_GETDEPARTMENTNAME(number, department);
}

void V11REPORTS_EMPLOYEEDATADETAIL(WhereMode where, const FSSpec& listSpec) {
    pageframe::PageRun run(where, Str255("Employee Data Detail"), pageframe::LimitLine::Centred);
    reportframe::Pen& pen = run.pen;
    Str255 employeeName;
    // Only the first column is known at this point. The others are measured after Start, and the
    // header uses c[0] alone, so it does not depend on them.
    SmallInt c[6] = {10};
    const char* samples[] = {"Typical income source title", "Federal income tax", "% of gross", "MA 2000 Massachuse",
                             "FE SS ME ST LO"};
    // Every page of an employee starts with his header.
    run.header = [&] {
        pen.lineHeight = reportframe::SetReportFont(pen.text);
        pen.y = 20;
        pen.left(c[0], Str255("Employee Data Detail"), true, bold);
        pen.down();
        pen.left(c[0], Str255("Reporting on:  ") + employeeName, true, bold);
        pen.down();
        pen.left(c[0], GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255(), true, bold);
        pen.down();
        pen.left(c[0], Str255("Printed on ") + reportframe::Today(), true, bold);
        pen.down(2);
    };
    // No employee has been read when Start runs, so a header printed there would lack a name. The
    // employee loop prints the first one itself.
    run.headerAtStart = false;
    if (!run.Start()) return;
    // StringWidth measures in the current font, so the report font must be in place before the
    // columns are laid out.
    reportframe::SetReportFont(pen.text);
    // A column starts 10 past the end of the sample text of the one before it: with a first sample
    // 150 wide, c[1] is 10 + 150 + 10 = 170.
    for (int i = 1; i < 6; ++i) c[i] = SmallInt(c[i - 1] + StringWidth(Str255(samples[i - 1])) + 10);
    const SmallInt right = reportframe::PageRight();

    // One item line: the fields at their columns, each but the last fitted to
    // its column on the page.
    auto itemLine = [&](const std::vector<std::pair<int, Str255>>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            Str255 text = fields[i].second;
            const int k = fields[i].first;
            const bool last = i + 1 == fields.size();
            // A field is fitted up to the start of the next column even when that column is
            // unused, as column 4 is for incomes. Text files keep the full text, as do last
            // fields.
            if (!pen.text && !last) FitString(SmallInt((k < 5 ? c[k + 1] : right) - c[k]), text);
            if (pen.text)
                PutLine(text, pen.fileRef, last);
            else {
                // The face is set back to normal after drawing because FitString may have left it
                // condensed for this field.
                MoveTo(c[k], pen.y);
                DrawString(text);
                TextFace(normal);
            }
        }
        run.NewLine();
    };

    bool first = true;
    pageframe::ForEachListEmployee(listSpec, false, [&](const Str255& name, const NewRecord& e) {
        // Set ahead of the page start below, which prints this name in the header.
        employeeName = Str255(e.name);
        if (!first) run.NewPage();
        else run.header();
        first = false;
        std::vector<OtherRecord> others;
        {
            SmallInt ref = 0;
            if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], name, fsRdPerm, &ref) == noErr) {
                // The file begins with the employee's own NewRecord; the item records follow it
                // and are read until the end. If the file cannot be opened, the list stays empty
                // and the sheet shows just the employee's data and his regular pay.
                SetFPos(ref, fsFromStart, LongInt(sizeof(NewRecord)));
                for (;;) {
                    OtherRecord o{};
                    LongInt count = sizeof o;
                    // A record cut short ends the loop as an error does, so a partly filled one
                    // never enters the list.
                    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")) != noErr ||
                        count != LongInt(sizeof o))
                        break;
                    others.push_back(o);
                }
                FSClose(ref);
            }
        }
        SmallInt claims[3] = {};
        LongInt extra[3] = {};
        for (const OtherRecord& o : others) {
            if (o.kind != ytdDeduction) continue;
            const bool levels[3] = {BITCHECKER_DEDISFEDERAL(o.typeWord), BITCHECKER_DEDISSTATE(o.typeWord),
                                    BITCHECKER_DEDISLOCAL(o.typeWord)};
            // When several deductions belong to the same level, the last in the file supplies both
            // claims and extra. The extra amount goes from a fraction to whole cents by cutting,
            // not rounding: 12.349 becomes 1234.
            for (int i = 0; i < 3; ++i)
                if (levels[i]) claims[i] = o.claims, extra[i] = LongInt(std::trunc(o.extra * 100.0));
        }
        pen.left(c[0], Str255(e.name), false, bold);
        pen.left(c[3], Str255(e.ssn), true);
        pen.down();
        pen.left(c[0], Str255(e.street));
        pen.left(c[3], Entry(kFilingStatusNames, e.filingStatus), true);
        pen.down();
        pen.left(c[0], Str255(e.city) + Str255(", ") + Str255(e.state) + Str255("  ") + Str255(e.zip), true);
        pen.down(2);
        pen.left(c[0], Str255("Department:"));
        pen.left(c[1], V11REPORTS_GETDEPARTMENTNAME(e.department, true), true);
        pen.down();
        pen.left(c[0], Str255("Pay Period:"));
        pen.left(c[1], Entry(kPayPeriodNames, e.payPeriod), true);
        pen.down();
        const char* levels[] = {"Federal Claims:", "State Claims:", "Local Claims:"};
        for (int i = 0; i < 3; ++i) {
            pen.left(c[0], Str255(levels[i]));
            // "None" covers both a count of zero and an employee without a deduction of that
            // level.
            pen.left(c[1], claims[i] ? Str255(std::to_string(claims[i])) : Str255("None"), true);
            pen.down();
            pen.left(c[0], Str255("  Extra Withholding:"));
            pen.left(c[1], Str255("$ ") + reportframe::Money(extra[i]), true);
            pen.down();
        }
        pen.down();
        pen.left(c[0], Str255("Income:"), false, bold);
        pen.left(c[1], Str255("Income Type"), false, underline);
        pen.left(c[2], Str255("Calc. Method"), false, underline);
        pen.left(c[3], Str255("Amount"), false, underline);
        pen.left(c[5], Str255("Job"), true, underline);
        pen.down();
        // Regular pay is stored in the employee record and not among the items, so it is printed
        // apart from the loop. The Income heading therefore has to be printed before the loop too,
        // and the loop adds headings for the other two kinds only.
        itemLine({{0, Str255("Regular Pay")},
                  {1, Str255((e.flags >> efHourly) & 1 ? "Hourly" : "Salaried")},
                  {2, Str255("Normal")},
                  {3, Str255("$ ") + Real(e.payRate, 2)},
                  {5, Str255("N/A")}});
        for (SmallInt kind : {SmallInt(ytdIncome), SmallInt(ytdDeduction), SmallInt(ytdEmployer)}) {
            if (kind == ytdDeduction) {
                pen.down();
                pen.left(c[0], Str255("Deductions:"), false, bold);
                pen.left(c[1], Str255("Deduction Type"), false, underline);
                pen.left(c[2], Str255("Calc. Method"), false, underline);
                pen.left(c[3], Str255("Amount"), false, underline);
                pen.left(c[4], Str255("Sheltered"), false, underline);
                pen.left(c[5], Str255("Limit"), true, underline);
                pen.down();
            } else if (kind == ytdEmployer) {
                pen.down();
                pen.left(c[0], Str255("Employer Paid:"), false, bold);
                pen.left(c[1], Str255("Employer Type"), false, underline);
                pen.left(c[2], Str255("Calc. Method"), false, underline);
                pen.left(c[3], Str255("Amount"), false, underline);
                // Employer-paid items have no sheltered column, so their limit takes column 4
                // where deductions have it in column 5.
                pen.left(c[4], Str255("Limit"), true, underline);
                pen.down();
            }
            for (const OtherRecord& o : others) {
                if (o.kind != kind) continue;
                Str255 method, value;
                if (kind == ytdIncome) {
                    Str255 type = TypeText(kIncomeTypes, o.typeWord);
                    // Method bits can replace the type found in the type word. Bit 11 gives entry
                    // 12, and bits 16 to 18 give entries 17 to 19, which win over it because they
                    // are tested later.
                    if (Bit(o.methodWord, 11)) type = Entry(kIncomeTypes, 12);
                    for (int b = 16; b <= 18; ++b)
                        if (Bit(o.methodWord, b)) type = Entry(kIncomeTypes, b + 1);
                    // As with deductions, a later hit replaces an earlier one. Bit 15 changes only
                    // the method text, so a value set by bit 10, 12 or 13 stays beside "Deduct
                    // after".
                    if (Bit(o.methodWord, 10)) method = Str255("Normal"), value = Real(o.amount, 5);
                    if (Bit(o.methodWord, 12)) method = Str255("Lookup table"), value = Str255(o.table);
                    if (Bit(o.methodWord, 13))
                        method = Str255("Tax Calc."), value = RIVODADISUPPORT_GETRIVODADITITLEFROMID(o.taxItemID);
                    if (Bit(o.methodWord, 15)) method = Str255("Deduct after");
                    SmallInt overrideID = SmallInt(o.overrideID);
                    // The job is not in the item record itself; it is looked up from the item's
                    // override id and this employee's file name.
                    const IncomeOverrideRec job = JOBCOSTING_RETURNINCOMEOVERRIDE(overrideID, false, name);
                    itemLine({{0, pageframe::ItemTitle(Str255(TheDefaults().fileNames[kFileIncomeItems]), o.itemIndex)},
                              {1, type},
                              {2, method},
                              {3, value},
                              {5, JOBCOSTING_RETURNJOBTITLEFROMID(job.jobId)}});
                } else {
                    DeductionMethod(o, method, value);
                    const bool deduction = kind == ytdDeduction;
                    const Str255 title = pageframe::ItemTitle(
                        Str255(TheDefaults().fileNames[deduction ? kFileDeductionItems : kFileEmployerItems]),
                        o.itemIndex);
                    const Str255 type = TypeText(deduction ? kDeductionTypes : kEmployerTypes, o.typeWord);
                    // The sheltered column tells only whether an exemption id is present: nonzero
                    // prints "Special", zero "None".
                    if (deduction)
                        itemLine({{0, title},
                                  {1, type},
                                  {2, method},
                                  {3, value},
                                  {4, Str255(o.exemptionID != 0 ? "Special" : "None")},
                                  {5, Limit(o)}});
                    else
                        itemLine({{0, title}, {1, type}, {2, method}, {3, value}, {4, Limit(o)}});
                }
            }
        }
    });
    run.Finish();
}
