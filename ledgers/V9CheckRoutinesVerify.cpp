// The verification report of the Liabilities tab: for the items of the
// breakout table and the tab's period, what the employees of the list accrued
// (their posted checks, day by day) beside what the liability checks of the
// current check register paid for those items, with the check on screen as a
// payment to come, the totals and the difference.
//
// A pay-history line belongs to a breakout item by the item's own kind: a
// deduction code matches deduction lines, an employer-contribution code
// employer lines (whatever tax type the deduction has). A register entry
// counts with the amounts it allocates to the breakout items only.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "ledgers/V9CheckRoutines.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// Collects two kinds of dated amounts into one linked list of handles and prints them side by
// side: accruals from the employees' pay history and payments from the check register. The
// breakout rows decide which lines and entries match, and the year and period code decide which
// days count. Amounts of one kind and day share a node, and the nodes stay in date order, so
// drawing is a single walk down the list. The report frees the list, fills it from both sources,
// draws it and frees it again. The drawing helpers share the page state in gPage, which must hold
// the font, line height and column edges before the heading or a row is drawn.
AmtInMemHndl V9CHECKROUTINES_FIRSTVRITEM = nullptr;

namespace {

// The list's handles belong to the memory of the run they were made in.
void ResetVerifyList() { V9CHECKROUTINES_FIRSTVRITEM = nullptr; }
const GlobalReset kResetVerifyList(&ResetVerifyList);

constexpr int kEmployeesSlot = 1;
// These two values are compared directly with the kind stored in a pay-history line, so they must
// stay equal to the stored numbers.
constexpr SmallInt kDeductionLine = 2;
constexpr SmallInt kEmployerLine = 3;

// These codes match no pay-history line, because V9CHECKROUTINES_SUBVARTYPE gives them kind 0.
// They still match register entries, which are compared by code alone.
bool SpecialCode(SmallInt code) { return code == kLiabItemPen || code == kLiabItemAdvEIC || code == kLiabItemInt; }

// The low SmallInt of an entry's stored item code.
SmallInt EntryCode(LongInt stored) { return SmallInt(stored & 0xFFFF); }

// Zero marks an unused row both in the breakout table and in a register entry. Without the early
// return an empty entry row would match an empty breakout row.
bool BreakoutHasCode(SmallInt code) {
    if (code == 0) return false;
    for (const BreakOutRec& r : V9CHECKROUTINES_THEBREAKOUTS)
        if (r.itemCode == code) return true;
    return false;
}

// The report's first and last days.
void PeriodDays(LongWord& first, LongWord& last) {
    // Code 1 is the whole year, 2 to 5 are the quarters and 6 to 17 the months. Code 3 gives
    // months 4 to 6, and code 8 gives month 3. A code outside these is clamped to January or
    // December, so the month stays valid.
    const int year = V9CHECKROUTINES_SUYEAR;
    int firstMonth = 1, lastMonth = 12;
    const SmallInt code = V9CHECKROUTINES_SUPERIOD;
    if (code >= 2 && code <= 5) {
        firstMonth = 1 + 3 * (code - 2);
        lastMonth = firstMonth + 2;
    } else if (code != 1) {
        firstMonth = lastMonth = std::clamp(code - 5, 1, 12);
    }
    DateTimeRec end{};
    end.year = SmallInt(year);
    end.month = SmallInt(lastMonth);
    // Day 1 exists in every month, so the date handed over to find the month's last day is a valid
    // one.
    end.day = 1;
    first = LongWord(platform::MacSeconds(year, firstMonth, 1));
    last = LongWord(platform::MacSeconds(year, lastMonth, V9CHECKROUTINES_GETVRLASTDAY(end)));
}

// ---- Drawing state of one run ----------------------------------------------------------

struct Page {
    SmallInt line = 0;        // the current baseline
    SmallInt lineHeight = 12;
    SmallInt lowest = 0;      // the lowest baseline allowed
    SmallInt pageNumber = 1;
    SmallInt a = 0, b = 0, c = 0, d = 0;  // column edges: accrual date and amount, payment date and amount
    SmallInt family = 0, size = 10;
    Str255 title;
};
// Reset at the start of each report. V9CHECKROUTINES_VERIFYREPORT_DRAWVRHEADER takes no arguments
// and reads its position, title and column edges from here.
Page gPage;

void UseReportFont() {
    TextFont(gPage.family);
    TextSize(gPage.size);
    TextFace(normal);
}

void DrawRight(const Str255& text, SmallInt right) {
    MoveTo(SmallInt(right - StringWidth(text)), gPage.line);
    DrawString(text);
}

void CentredOver(const Str255& text, SmallInt left, SmallInt right) {
    MoveTo(SmallInt((left + right - StringWidth(text)) / 2), gPage.line);
    DrawString(text);
}

// Moves one line down, starting a new page (with its heading) below the last line allowed.
void NextLine() {
    // The line moves before the test, so the caller draws at the new baseline, and a line exactly
    // at the lowest baseline still fits.
    gPage.line = SmallInt(gPage.line + gPage.lineHeight);
    if (gPage.line <= gPage.lowest) return;
    reportutils::EndReportPage();
    reportutils::StartReportPage();
    UseReportFont();
    // The number must go up before the heading is drawn, because the heading prints it.
    ++gPage.pageNumber;
    V9CHECKROUTINES_VERIFYREPORT_DRAWVRHEADER();
    // The heading leaves the baseline at 20 plus four line heights, and this step adds the fifth.
    // With a height of 12 the first row of a new page stands at 80, the same place as on page one.
    gPage.line = SmallInt(gPage.line + gPage.lineHeight);
}

// The title of the stored payment selected in the tab's list; empty when none.
Str255 SelectedPaymentTitle() {
    if (!GLOBALVARIABLES_EZDATAHANDLE || GLOBALVARIABLES_G_CURRENTMODE != kModeLiabilities) return Str255();
    ListHandle list = TheTabData().list;
    Cell cell{0, 0};
    // The search starts at the first cell, so with several rows selected the topmost one gives the
    // title. Its row number is used as the index of the stored payment.
    if (!list || !LGetSelect(true, &cell, list)) return Str255();
    PaymentRec rec{};
    if (!payments::ReadPayment(cell.v, rec)) return Str255();
    return Str255(rec.title);
}

Str255 Money(int64_t cents) { return utilities::MoneyText(cents); }

}  // namespace

// ---- Matching ------------------------------------------------------------------------------

SmallInt V9CHECKROUTINES_SUBVARTYPE(SmallInt code) {
    // The sign of the code carries the kind: 12 gives a deduction line and -12 an employer line.
    // Zero and the special codes give 0, which the caller takes as no match.
    if (code == 0 || SpecialCode(code)) return 0;
    return code > 0 ? kDeductionLine : kEmployerLine;
}

bool V9CHECKROUTINES_YTDINVRREPORT(const YTDRecord& line) {
    for (const BreakOutRec& r : V9CHECKROUTINES_THEBREAKOUTS) {
        const SmallInt kind = V9CHECKROUTINES_SUBVARTYPE(r.itemCode);
        // Item codes count from 1 and pay-history items from 0. Code -5 therefore matches an
        // employer line whose item is 4, and code 5 a deduction line with the same item.
        if (kind != 0 && kind == line.kind && std::abs(int(r.itemCode)) - 1 == line.item) return true;
    }
    return false;
}

bool V9CHECKROUTINES_ITEMINVRREPORT(const V9Register& entry) {
    // One matching row is enough, whatever its amount, so an entry that allocates zero to a
    // breakout item is still listed.
    for (int i = 0; i < kBreakoutRows; ++i)
        if (BreakoutHasCode(EntryCode(entry.items[i]))) return true;
    return false;
}

int64_t V9CHECKROUTINES_MATCHEDVRAMOUNT(const V9Register& entry) {
    // The sum leaves out the entry's rows for other items, so it can be smaller than the amount of
    // the check itself.
    int64_t sum = 0;
    for (int i = 0; i < kBreakoutRows; ++i)
        if (BreakoutHasCode(EntryCode(entry.items[i]))) sum += entry.itemAmounts[i];
    return sum;
}

bool V9CHECKROUTINES_DATEINVRREPORT(LongWord date, const V9Register* entry) {
    // An entry is judged by the period it pays for, and the date passed in is then ignored.
    // Without a valid period code and year it is left out.
    if (entry) {
        const SmallInt code = entry->period;
        if (code < 1 || code > 17 || entry->periodYear <= 0) return false;
        // One month stands for the entry's period: December for a whole year, the first month for
        // a quarter. A second-quarter entry (code 3) becomes April, so it counts in reports for
        // April, the second quarter and the year, but not in one for May.
        const int month = code == 1 ? 12 : code <= 5 ? 1 + 3 * (code - 2) : code - 5;
        date = LongWord(platform::MacSeconds(entry->periodYear, month, 1, 1, 1, 1));
    }
    LongWord first = 0, last = 0;
    PeriodDays(first, last);
    // The two end days are compared as days, so the time of day in a date does not drop a check
    // posted on the first or last day.
    return UTILITIES_SAMEDAY(date, first) || UTILITIES_SAMEDAY(date, last) || (date > first && date < last);
}

// ---- The list --------------------------------------------------------------------------------

void V9CHECKROUTINES_INSERTVRITEM(LongWord date, int64_t amount, bool deposit) {
    // Looks for a node of the same kind and day to add to, so several checks of one day print as
    // one line. An accrual and a payment of the same day stay separate nodes.
    AmtInMemHndl same = nullptr;
    for (AmtInMemHndl h = V9CHECKROUTINES_FIRSTVRITEM; h; h = (**h).next)
        if ((**h).deposit == deposit && UTILITIES_SAMEDAY((**h).date, date)) same = h;
    if (same) {
        (**same).amount += amount;
        return;
    }
    AmtInMemHndl node = reinterpret_cast<AmtInMemHndl>(NewHandleClear(sizeof(AmtInMemRec)));
    if (!node) return;
    **node = AmtInMemRec{date, amount, deposit, nullptr};
    AmtInMemHndl head = V9CHECKROUTINES_FIRSTVRITEM;
    // Only a strictly earlier date goes before the head. A node with an equal date goes behind
    // those already there, so accruals, which are loaded first, come before payments with the same
    // date.
    if (!head || date < (**head).date) {
        (**node).next = head;
        V9CHECKROUTINES_FIRSTVRITEM = node;
        return;
    }
    AmtInMemHndl after = head;
    // Finds the last node that is not later than the new date. The head qualifies after the test
    // above, so there is always a node to insert behind. With 3 May and 10 May in the list, 7 May
    // goes behind 3 May.
    for (AmtInMemHndl h = head; h; h = (**h).next)
        if ((**h).date <= date) after = h;
    (**node).next = (**after).next;
    (**after).next = node;
}

void V9CHECKROUTINES_KILLVRITEMS() {
    AmtInMemHndl h = V9CHECKROUTINES_FIRSTVRITEM;
    while (h) {
        // The link must be read before the handle is disposed, since it lives inside that handle.
        AmtInMemHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    V9CHECKROUTINES_FIRSTVRITEM = nullptr;
}

void V9CHECKROUTINES_DOWNLOADPAYMENTS() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
    SmallInt ref = 0;
    if (HOpenDF(0, folder, Str255(TheDefaults().fileNames[kFileEmployeeList]), fsRdPerm, &ref) != noErr) return;
    for (;;) {
        EZEntryRec employee{};
        LongInt count = sizeof employee;
        // A read error, the end of the file and a short record all end the walk, and what was
        // gathered up to then stays in the list.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("EZEntryRec")) != noErr ||
            count != LongInt(sizeof employee))
            break;
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(Str255(employee.name), folder)) {
            // Passing no entry makes the posting date itself decide. The matching lines of a check
            // are then added one by one and merge into a single node for that day.
            if (!V9CHECKROUTINES_DATEINVRREPORT(check.index.postingDate, nullptr)) continue;
            for (const YTDRecord& line : check.rows)
                if (V9CHECKROUTINES_YTDINVRREPORT(line))
                    V9CHECKROUTINES_INSERTVRITEM(check.index.postingDate,
                                                 int64_t(line.amount) + line.amount2 + line.amount3, false);
        }
    }
    FSClose(ref);
}

void V9CHECKROUTINES_DOWNLOADDEPOSITS() {
    SmallInt ref = 0;
    if (HOpenDF(0, newutils::RegistersFolder(), newutils::CurrentRegisterName(), fsRdPerm, &ref) != noErr) return;
    std::vector<V9Register> entries;
    bool damaged = false;
    const OSErr err = newutils::ReadEntries(ref, entries, damaged);
    FSClose(ref);
    if (err != noErr) return;
    for (const V9Register& e : entries) {
        if (CARBONSUPPORT_BTST(e.flags, kRegFlagVoid)) continue;
        // The entry's pay period decides whether it counts, but it is listed under the date it was
        // written. A payment for March written in April thus appears in the March report with its
        // April date.
        if (!V9CHECKROUTINES_DATEINVRREPORT(e.date, &e) || !V9CHECKROUTINES_ITEMINVRREPORT(e)) continue;
        V9CHECKROUTINES_INSERTVRITEM(e.date, V9CHECKROUTINES_MATCHEDVRAMOUNT(e), true);
    }
}

// ---- The report ------------------------------------------------------------------------------

namespace {
// The report's title: the payment's title and "Verification Report".
Str255 ReportTitle() {
    Str255 title = gPage.title;
    // The space is added only behind a payment title, so a report without a selected payment does
    // not start with a blank.
    if (!title.empty()) title += " ";
    title += "Verification Report";
    return title;
}
}  // namespace

void V9CHECKROUTINES_VERIFYREPORT_DRAWVRHEADER() {
    gPage.line = 20;
    TextFace(bold);
    const Str255 title = ReportTitle();
    MoveTo(Centre(title), gPage.line);
    DrawString(title);
    TextFace(normal);
    gPage.line = SmallInt(gPage.line + gPage.lineHeight);
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 printed("Printed on ");
    printed += utilities::ShortDateText(LongWord(now));
    MoveTo(20, gPage.line);
    DrawString(printed);
    DrawRight(Str255("Page " + std::to_string(gPage.pageNumber)),
              SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT() - 20));
    gPage.line = SmallInt(gPage.line + 2 * gPage.lineHeight);
    const SmallInt dateWidth = StringWidth(Str255("99/99/99"));
    TextFace(italic);
    // The stored edges are the right sides of the date and amount columns. Taking off the date
    // width gives the left side, so each heading and its rule span the date and amount together.
    CentredOver(Str255("Pay Periods:"), SmallInt(gPage.a - dateWidth), gPage.b);
    CentredOver(Str255("Deposits:"), SmallInt(gPage.c - dateWidth), gPage.d);
    TextFace(normal);
    for (const auto& [left, right] : {std::pair{SmallInt(gPage.a - dateWidth), gPage.b},
                                      std::pair{SmallInt(gPage.c - dateWidth), gPage.d}}) {
        MoveTo(left, SmallInt(gPage.line + 3));
        LineTo(right, SmallInt(gPage.line + 3));
    }
    gPage.line = SmallInt(gPage.line + gPage.lineHeight);
}

void V9CHECKROUTINES_VERIFYREPORT() {
    // 1.
    bool anyItem = false;
    for (const BreakOutRec& r : V9CHECKROUTINES_THEBREAKOUTS) anyItem = anyItem || r.itemCode != 0;
    if (!anyItem) {
        utilities::NoteMessage(Str255("This report doesn't do anything if you don't have items selected in the "
                                      "\"Breakout\" area of the window."));
        return;
    }
    // 2.
    V9CHECKROUTINES_KILLVRITEMS();
    // Both loaders add to the same list and rely on it having been emptied just before, or amounts
    // of an earlier report would be counted again.
    V9CHECKROUTINES_DOWNLOADPAYMENTS();
    V9CHECKROUTINES_DOWNLOADDEPOSITS();
    if (!V9CHECKROUTINES_FIRSTVRITEM) {
        utilities::NoteMessage(Str255("I didn't find any paychecks or other checks written during the period selected "
                                      "at the bottom of the window that included items in the \"Breakout\" section "
                                      "of the window."));
        return;
    }
    // 3.
    int64_t thisCheck = 0;
    // The breakout amounts are the check on screen, which is not read from the register. They are
    // printed as a line of their own and added to the payments after the list has been drawn.
    for (const BreakOutRec& r : V9CHECKROUTINES_THEBREAKOUTS) thisCheck += r.amount;
    int64_t accrued = 0, paid = 0;

    // 4.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    reportutils::StartReportPage();
    // The reset also clears the column edges and line height, so the font must be set and measured
    // before the edges are worked out, and the heading drawn after that.
    gPage = Page{};
    gPage.title = SelectedPaymentTitle();
    if (GLOBALVARIABLES_THEDEFAULTS) {
        GetFNum(Str255(TheDefaults().reportFontName), &gPage.family);
        if (TheDefaults().reportFontSize > 0) gPage.size = TheDefaults().reportFontSize;
    }
    UseReportFont();
    FontInfo info{};
    GetFontInfo(&info);
    gPage.lineHeight = SmallInt(std::max(1, info.ascent + info.descent + info.leading));
    // Keeping one line height free above the bottom of the page leaves room for what hangs below
    // the last baseline.
    gPage.lowest = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - gPage.lineHeight);
    // 5.
    const SmallInt dateWidth = StringWidth(Str255("99/99/99/99"));
    const SmallInt amountWidth = StringWidth(Str255("99,999,999.99"));
    // With a date width of 60 and an amount width of 70, dates end at 80 and amounts at 170. The
    // second pair is laid out in the same way from the middle of the page.
    gPage.a = SmallInt(dateWidth + 20);
    gPage.b = SmallInt(gPage.a + 20 + amountWidth);
    gPage.c = SmallInt(Centre(Str255()) + dateWidth);
    gPage.d = SmallInt(gPage.c + 20 + amountWidth);
    // 6.
    V9CHECKROUTINES_VERIFYREPORT_DRAWVRHEADER();
    // 7.
    bool lastWasPayment = false;
    bool first = true;
    for (AmtInMemHndl h = V9CHECKROUTINES_FIRSTVRITEM; h; h = (**h).next) {
        const AmtInMemRec item = **h;
        if (!item.deposit) {
            NextLine();
            DrawRight(utilities::ShortDateText(item.date), gPage.a);
            DrawRight(Money(item.amount), gPage.b);
            accrued += item.amount;
        } else {
            // A payment shares the line of the accrual just before it. It takes a new line only
            // behind another payment or at the top of the list, so an accrual followed by two
            // payments fills two lines.
            if (lastWasPayment || first) NextLine();
            DrawRight(utilities::ShortDateText(item.date), gPage.c);
            DrawRight(Money(item.amount), gPage.d);
            paid += item.amount;
        }
        lastWasPayment = item.deposit;
        first = false;
    }
    // 8.
    if (lastWasPayment) NextLine();
    NextLine();
    DrawRight(Str255("This check"), gPage.c);
    DrawRight(Money(thisCheck), gPage.d);
    paid += thisCheck;
    NextLine();
    NextLine();
    TextFace(bold);
    DrawRight(Str255("Total"), gPage.a);
    DrawRight(Money(accrued), gPage.b);
    DrawRight(Str255("Total"), gPage.c);
    DrawRight(Money(paid), gPage.d);
    NextLine();
    NextLine();
    DrawRight(Str255("Difference"), gPage.c);
    // A positive difference means more was accrued than paid. With 1,000.00 accrued, 600.00 in the
    // register and 400.00 on this check it is 0.00.
    DrawRight(Money(accrued - paid), gPage.d);
    TextFace(normal);
    // 9.
    V9CHECKROUTINES_KILLVRITEMS();
    reportutils::EndReportPage();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    InitCursor();
    bool nextEmployee = false;
    // The object stays alive until the function returns, so it spans the preview. The title is
    // built again from gPage, which still holds this report's payment title.
    const reportutils::PreviewName named(ReportTitle());
    HandlePreview(nextEmployee);
    reportutils::DisposePreviewChain();
}
