// The employee data summary and the new employee settings summary.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/ZeruvuReports.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kDeductionNames = 651;
constexpr SmallInt kEmployerNames = 653;

// The word is made unsigned first so that bit 31 of a negative value shifts down without its sign;
// bit must be 0 to 31.
bool Bit(LongInt word, int bit) { return (uint32_t(word) >> bit) & 1u; }

// An amount of a setting, rounded to `decimals` places; with trim, zeros
// after the second decimal are left off.
Str255 Decimal(double value, int decimals, bool trim = false) {
    char buf[64];
    // Rounding before printing sends ties away from zero: 0.125 at two decimals becomes 13 / 100
    // and prints 0.13, where formatting the raw value could give 0.12.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals));
    std::string s = buf;
    if (trim) {
        // Trimming keeps the point and two decimals: 1.23400 becomes 1.234 and 5.00000 becomes
        // 5.00.
        const std::size_t point = s.find('.');
        while (point != std::string::npos && s.size() > point + 3 && s.back() == '0') s.pop_back();
    }
    return Str255(s);
}

Str255 Currency() {
    if (!GLOBALVARIABLES_THEACCDEFS) return Str255("$");
    return Str255((**reinterpret_cast<AccDefsRec**>(GLOBALVARIABLES_THEACCDEFS)).currencySign);
}

// The name of the highest set bit of the first `bits` bits in a string list.
Str255 CategoryName(SmallInt list, LongInt word, int bits) {
    Str255 name;
    // Searching down from the top makes the highest bit win: with bits 1 and 4 set, string 5 is
    // returned, as the list counts from 1. No set bit leaves the name empty, which the employer
    // branch of the pay summary tests for.
    for (int i = bits - 1; i >= 0; --i)
        if (Bit(word, i)) {
            GetIndString(name, list, SmallInt(i + 1));
            break;
        }
    return name;
}

// "a, b, c" with a full stop in place of the last ", ".
Str255 Listed(const std::string& items) {
    // "FICA, State, " loses its last two characters and becomes "FICA, State."; an empty list
    // returns an empty string instead of underflowing the length.
    if (items.size() < 2) return Str255();
    return Str255(items.substr(0, items.size() - 2) + ".");
}

}  // namespace

// Divisions share one table, where kind 0 marks departments and kind 1 groups, so the same number
// may exist in both. The loop runs on after a match, so the last of several duplicates would win;
// no match leaves the "Not assigned" text.
Str255 ZERUVUREPORTS_GETDEPARTMENTNAME(SmallInt number, bool department) {
    Str255 name("<< Not assigned >>");
    for (const DivisionRecord& d : pageframe::ReadDivisions())
        if (d.kind == (department ? 0 : 1) && d.number == number) name = Str255(d.title);
    return name;
}

// Prints one employee file: the heading, the NewRecord with the person and the regular pay, then
// one block for each OtherRecord. The records are read into memory before the body is drawn. The
// page, its bottom and its number belong to the caller and are handed on to the overflow check in
// drawn mode. A file that cannot be read produces an error text in the report and an early return,
// so a caller working through a list can go on.
void ZERUVUREPORTS_PRINTTHEPAYSUMMARY(const FSSpec& employeeFile, PreviewHndl& page, SmallInt& pageBottom,
                                      SmallInt& pageNumber, SmallInt fileRef, bool textMode, bool newEmployeeSettings) {
    reportframe::Pen pen{textMode, fileRef, 15, reportframe::SetReportFont(textMode)};
    const SmallInt right = reportframe::PageRight();
    const SmallInt r40 = SmallInt(right - 40);
    const Str255 fileName(employeeFile.name);
    const Str255 currency = Currency();
    auto line = [&](int n = 1) {
        pen.down(n);
        if (!textMode) ZERUVUREPORTSII_CHECKOVERFLOW(pen.y, pageBottom, pageNumber, page, false, 0, fileName);
    };
    auto sentence = [&](SmallInt x, const Str255& text) {
        pen.left(x, text, true);
        line();
    };

    // Header.
    pen.centred(Str255(newEmployeeSettings ? "New Employee Settings Summary" : "Employee Data Summary"), true);
    pen.down();
    pen.centred(Str255("Reporting on: ") + (newEmployeeSettings ? Str255("New Employee Settings") : fileName), true);
    pen.down();
    pen.centred(GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().companyName) : Str255(), true);
    pen.down();
    pen.centred(Str255("Printed on ") + reportframe::Today());
    if (textMode)
        pen.endLine();
    else
        pen.right(r40, Str255("Page ") + Str255(std::to_string(pageNumber)));
    pen.down();
    pen.rule(SmallInt(pen.y - 5), 20, SmallInt(right - 20));
    pen.down();
    pen.endLine();

    SmallInt ref = 0;
    NewRecord rec{};
    OSErr err = HOpenDF(0, employeeFile.parID, fileName, fsRdPerm, &ref);
    if (err == noErr) {
        LongInt count = sizeof rec;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    }
    if (err != noErr) {
        // ref is still 0 when the open failed, so the fork is closed just in the case where the
        // read failed.
        if (ref) FSClose(ref);
        pen.left(20, Str255("Error #") + Str255(std::to_string(err)) + Str255(" opening \"") + fileName + Str255("\"."),
                 true);
        pen.down();
        pen.left(20, Str255("It may have been deleted, moved or renamed."), true);
        return;
    }
    std::vector<OtherRecord> others;
    for (;;) {
        OtherRecord o{};
        LongInt count = sizeof o;
        // A partial record at the end is discarded: the loop goes on just while a full OtherRecord
        // arrives.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")) != noErr || count != LongInt(sizeof o)) break;
        others.push_back(o);
    }
    FSClose(ref);
    // The pay changes, the latest (highest id) first.
    std::vector<PayChangeRec> changes;
    {
        diskutils::EmployeeResFork fork(fileName, employeeFile.parID, fsRdPerm);
        if (fork.ok()) {
            fork.use();
            const SmallInt n = Count1Resources(kPayChangeResType);
            // Ids are taken to run from 0 without gaps: three resources give 2, 1, 0. An id that
            // is absent is skipped.
            for (SmallInt id = SmallInt(n - 1); id >= 0; --id)
                if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kPayChangeResType, id, Str255("PayChangeHndl"))) {
                    // A resource shorter than the record is ignored, since copying it would read
                    // past its block; the copy is made before the handle is released.
                    if (GetHandleSize(h) >= Size(sizeof(PayChangeRec)))
                        changes.push_back(**reinterpret_cast<PayChangeRec**>(h));
                    ReleaseResource(h);
                }
        }
    }

    // The employee.
    if (!EqualString(fileName, Str255(kDefaultStationeryName), false, false)) {
        // The default stationery describes no person, so name, SSN, street and ID are left out for
        // it.
        pen.left(20, Str255(rec.name));
        pen.right(r40, Str255("SSN:  ") + Str255(rec.ssn), true);
        pen.down();
        pen.left(20, Str255(rec.street));
        if (!rec.idNumber.empty())
            pen.right(r40, Str255("ID #:  ") + Str255(rec.idNumber), true);
        else
            pen.endLine();
        pen.down();
    }
    pen.left(20, Str255(rec.city) + Str255(", ") + Str255(rec.state) + Str255("  ") + Str255(rec.zip), true);
    // 255 means unassigned. The department ends the line itself when no group follows; otherwise
    // the group shares the line at 250.
    if (rec.department != 255) {
        pen.down();
        pen.left(20, Str255("Department:  ") + ZERUVUREPORTS_GETDEPARTMENTNAME(rec.department, true), rec.group == 255);
    }
    if (rec.group != 255) {
        if (rec.department == 255) pen.down();
        pen.left(250, Str255("Group:  ") + ZERUVUREPORTS_GETDEPARTMENTNAME(rec.group, false), true);
    }
    pen.down(3);
    pen.endLine();

    // Regular pay and its raises; the oldest change's old rate is the rate
    // since the hire date.
    pen.left(30, Str255("Income:"), true, italic);
    pen.down();
    // The current rate is printed from the employee record as it stands, while the amounts in the
    // pay changes are hundredths: 1250 prints as 12.50.
    Str255 regular = Str255("Regular Pay  ") + currency + Decimal(rec.payRate, 2) +
                     Str255(Bit(rec.flags, efHourly) ? " (per hour)" : " (salary)");
    // The newest change dates the current rate. With a current rate of 12.00 and changes from
    // 10.00 to 11.00 and then 11.00 to 12.00, the lines read 12.00 since the second date, 11.00
    // since the first, and 10.00 since the hire date.
    if (!changes.empty()) regular = regular + Str255(" since ") + reportframe::ShortDate(changes.front().date);
    sentence(40, regular);
    const Str255 indent("                    ");
    for (std::size_t i = 1; i < changes.size(); ++i)
        sentence(40, indent + currency + Decimal(changes[i].newAmount / 100.0, 2) + Str255(" since ") +
                         reportframe::ShortDate(changes[i].date));
    if (!changes.empty())
        sentence(40, indent + currency + Decimal(changes.back().oldAmount / 100.0, 2) + Str255(" since the hire date ") +
                         reportframe::ShortDate(rec.hireDate));
    pen.down();
    pen.endLine();

    // Each section's heading comes with its first item: an employee without
    // extra incomes (deductions, employer-paid items) gets no empty heading.
    bool incomeHeading = false, deductionHeading = false, employerHeading = false;
    for (const OtherRecord& o : others) {
        const bool deduction = o.kind == ytdDeduction, employer = o.kind == ytdEmployer;
        const LongInt m = o.methodWord;
        // The reference picks the flag of this item's section, so one test serves all three and a
        // heading prints once even if the kinds are mixed in the file.
        bool& heading = deduction ? deductionHeading : employer ? employerHeading : incomeHeading;
        if (!heading) {
            heading = true;
            pen.endLine();
            pen.left(30, Str255(deduction ? "Deductions:" : employer ? "Employer Paid:" : "Extra Income:"), true,
                     italic);
            line();
        }
        Str255 amountText, typeText;
        if (deduction || employer) {
            // Bits 14 and 15 mark a linked calculation, which has no amount of its own to show;
            // amountText then stays empty and so does amount.
            if (!Bit(m, 14) && !Bit(m, 15)) {
                amountText = Bit(m, 10) ? currency : Str255(" %");
                if (employer && Bit(m, 11)) amountText = amountText + Str255(" of gross");
                if (employer && Bit(m, 12)) amountText = amountText + Str255(" of federal");
                if (employer && Bit(m, 13)) amountText = amountText + Str255(" of State");
            }
        } else if (!Bit(m, 12) && !Bit(m, 13)) {
            amountText = currency;
            static const char* const kTypes[] = {" (salary)", " (hourly rate)", " (commission)", " (bonus)",
                                                 " (minimum pay)"};
            for (int b = 4; b >= 0; --b)
                if (Bit(o.typeWord, b)) {
                    typeText = Str255(kTypes[b]);
                    break;
                }
        }
        const int slot = deduction ? kFileDeductionItems : employer ? kFileEmployerItems : kFileIncomeItems;
        const Str255 title = pageframe::ItemTitle(Str255(rec.fileNames[slot]), o.itemIndex);
        pen.left(40, title, false, bold);
        // The title is drawn bold, so its width is measured in bold; the face is reset before
        // anything else is drawn.
        TextFace(bold);
        const SmallInt titleWidth = textMode ? SmallInt(0) : StringWidth(title);
        TextFace(normal);
        Str255 amount;
        // The percent form starts with a space, so its sign sits at index 1 and the unit follows
        // the number, as in "3.00 % of gross"; a currency goes in front, as in "$25.00 (bonus)".
        if (amountText.size() >= 2 && amountText.bytes()[1] == '%')
            amount = Decimal(o.amount, 5, true) + amountText;
        else if (!amountText.empty())
            amount = amountText + Decimal(o.amount, 5, true) + typeText;
        pen.left(SmallInt(80 + titleWidth), amount, true);
        line();

        // First match wins: a net deduction hides any table or code file link.
        if (!deduction && !employer) {
            if (Bit(o.typeWord, 6) || Bit(m, 15))
                sentence(40, Str255("This amount will be deducted from the net amount after calculation."));
            else if (Bit(m, 12))
                sentence(40, Str255("Linked to the lookup table \"") + Str255(o.table) + Str255("\"."));
            else if (Bit(m, 13))
                sentence(40, Str255("Linked to the external code file \"") + Str255(o.table) + Str255("\"."));
            if (o.exemptionID != 0) {
                // All 16 low bits set means every deduction; 0x8000FFFF also has bit 31 and adds
                // "and employer paid". Otherwise bit i names string i + 1, so 0x0005 lists the
                // first and third.
                if ((o.exemptionID & 0xFFFF) == 0xFFFF) {
                    sentence(40, Str255("Sheltered from all deductions") +
                                     Str255(Bit(o.exemptionID, 31) ? " and employer paid." : "."));
                } else {
                    std::string names;
                    for (int i = 0; i < 16; ++i)
                        if (Bit(o.exemptionID, i)) {
                            Str255 n;
                            GetIndString(n, kDeductionNames, SmallInt(i + 1));
                            names += n.utf8() + ", ";
                        }
                    sentence(40, Str255("Sheltered from: ") + Listed(names));
                }
            }
        } else {
            if (deduction && o.claims != 0)
                sentence(40, Str255("Claiming ") + Str255(std::to_string(o.claims)) + Str255(" exemptions."));
            if (deduction && o.extra != 0 && (Bit(o.typeWord, 0) || Bit(o.typeWord, 3) || Bit(o.typeWord, 4)))
                sentence(40, currency + Decimal(o.extra, 2) + Str255(" will be added to the calculated withholding."));
            const bool linked = Bit(m, 14) || Bit(m, 15);
            if (linked) sentence(40, Str255("Tax Calculation"));
            if (Bit(m, 16)) sentence(40, Str255("This is a \"per hour\" calculation."));
            // An item the tax tables compute is figured on their wage limit
            // for the year, not on the limit it holds itself.
            const bool fromTables = o.taxItemID > 0;
            // Both figures are looked up just for table items. An item that is linked but has no
            // tax item id therefore gets 0 and prints no upper limit at all, since the last branch
            // excludes linked items.
            const double wageLimit = fromTables ? RivodadiItemLimit(o.taxItemID, deduction, 0.0) : 0.0;
            const double rateAbove = fromTables ? RivodadiRateAboveLimit(o.taxItemID, deduction) : 0.0;
            if ((linked || fromTables) && wageLimit != 0 && rateAbove > 0.0) {
                // The tables' figure is where a higher rate begins; the
                // item itself has no upper limit.
                sentence(40, Str255("This has no \"Upper Limit\"; its rate goes up ") + Decimal(rateAbove, 2) +
                                 Str255("% on wages over:"));
                sentence(50, currency + Decimal(wageLimit, 2) + Str255(" per year"));
            } else if ((linked || fromTables) && wageLimit != 0) {
                sentence(40, Str255("This has an \"Upper Limit\" applied to it:"));
                sentence(50, currency + Decimal(wageLimit, 2) + Str255(" per year"));
            } else if (!linked && !fromTables && Bit(m, 17)) {
                sentence(40, Str255("This has an \"Upper Limit\" applied to it:"));
                // Bit 18 changes meaning with bit 19. For a limit of 25, both bits give "25.00% of
                // net pay"; bit 18 alone gives "$25.00 per year", and neither gives "$25.00 per
                // pay period".
                if (Bit(m, 19))
                    sentence(50, Decimal(o.limitOrFactor, 2) + Str255("% of ") +
                                     Str255(Bit(m, 18) ? "net pay" : "gross pay"));
                else
                    sentence(50, currency + Decimal(o.limitOrFactor, 2) + Str255(" per ") +
                                     Str255(Bit(m, 18) ? "year" : "pay period"));
            }
            if (Bit(m, 29)) {
                sentence(40, Str255("This has an \"Lower Limit\" applied to it:"));
                sentence(50, Str255("Deducting starts when gross pay exceeds ") + currency +
                                 Decimal(o.limitOrFactor, 2) + Str255(" for the ") +
                                 Str255(Bit(m, 30) ? "year" : "period"));
            }
            if (employer) {
                const Str255 category = CategoryName(kEmployerNames, o.typeWord, 11);
                if (!category.empty())
                    sentence(40, Str255("This is categorized as a \"") + category + Str255("\" employer paid item."));
            } else {
                sentence(40, Str255("This is categorized as a \"") + CategoryName(kDeductionNames, o.typeWord, 16) +
                                 Str255("\" deduction."));
                std::string shelters;
                // Here the bits of the method word name what the deduction shelters from; each
                // adds a trailing separator, and Listed turns the last one into the full stop.
                if (Bit(m, 21)) shelters += "federal, ";
                if (Bit(m, 22)) shelters += "FICA, ";
                if (Bit(m, 23)) shelters += "pension, ";
                if (Bit(m, 24)) shelters += "State, ";
                if (Bit(m, 25)) shelters += "local, ";
                if (Bit(m, 26)) shelters += "employer paid, ";
                if (!shelters.empty()) sentence(40, Str255("Sheltered from: ") + Listed(shelters));
            }
        }
        pen.endLine();
        line();
    }
    if (textMode) {
        pen.endLine();
        pen.endLine();
    }
}
