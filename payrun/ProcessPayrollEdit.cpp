// Editing the check shown on the pay-run screen (and, through the same
// routine, a posted check in the pay-history editor and a queued check): one
// text field open over a cell at a time, the commit of its value into the
// check line, the recomputing of an income line, and the quick recalculation
// of deductions and employer-paid items.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsStorage.h"
#include "benefits/HoursCalculators.h"
#include "calc/CalcUtils.h"
#include "calc/MoneyMath.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Sound.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kRecalculateItem = 16;
constexpr SmallInt kRowHeight = 12;
constexpr SmallInt kColumnRight[3] = {380, 446, 530};
constexpr SmallInt kDeductionKind = 2;
constexpr SmallInt kEmployerKind = 3;
constexpr SmallInt kBuiltInKind = 8;

bool HaveTab() { return GLOBALVARIABLES_EZDATAHANDLE != nullptr; }
bool HaveWindow() { return GLOBALVARIABLES_EZWINDOW != nullptr; }
bool History() { return GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory; }
bool IsCost(SmallInt kind) { return kind == kDeductionKind || kind == kEmployerKind; }

bool AccumulatorShown() {
    return GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags & (1L << 2)) != 0;
}

SmallInt ScrollValue() {
    if (!HaveTab()) return 0;
    ControlHandle bar = static_cast<ControlHandle>(TheTabData().scrollBar);
    return bar ? GetControlValue(bar) : SmallInt(0);
}

// Rows a line takes before the next line begins: its own, its overtime and
// double-overtime rows, and the three rows of a group break (a totals row, a
// blank and the next group's heading) when the next line starts another group.
SmallInt RowsOfLine(YTDRecInMemHndl line) {
    SmallInt rows = SmallInt(1 + ((**line).diff1On ? 1 : 0) + ((**line).diff2On ? 1 : 0));
    if (YTDRecInMemHndl next = (**line).next) {
        const SmallInt kind = (**line).rec.kind, nextKind = (**next).rec.kind;
        const bool breaks = (kind != nextKind && (IsCost(kind) || kind == kBuiltInKind)) ||
                            (!IsCost(kind) && kind != kBuiltInKind && IsCost(nextKind));
        if (breaks) rows = SmallInt(rows + 3);
    }
    return rows;
}

using processpayroll::FieldText;

Str255 Fixed(int64_t value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, decimals);
    return text;
}

LongInt& YTDIndexElement(long code, SmallInt column) {
    // Codes -3, -4, -5: elements 1, 2, 3 of the arrays at 28, 44 and 76.
    static constexpr std::size_t kArrays[3] = {28, 44, 76};
    const std::size_t array = kArrays[std::size_t(-code - 3)];
    auto* base = reinterpret_cast<uint8_t*>(*GLOBALVARIABLES_THECURRENTYTDINDEX);
    return *reinterpret_cast<LongInt*>(base + array + std::size_t(column - 1) * sizeof(LongInt));
}

LongInt& VacationField(bool used) {
    auto* base = reinterpret_cast<uint8_t*>(*GLOBALVARIABLES_CURRENTVACATION);
    return *reinterpret_cast<LongInt*>(base + (used ? offsetof(VCHoursRec, used) : offsetof(VCHoursRec, accrued)));
}

void InvalidateField(TEHandle te) {
    if (!te || !HaveWindow()) return;
    Rect r = (**te).viewRect;
    InsetRect(&r, -2, -2);
    InvalWindowRect(EZWindow(), &r);
}

// Closes the tab's field: its TextEdit record and node are freed and the
// tab's field, active field, edited row and row flags cleared.
void CloseField() {
    if (!HaveTab()) return;
    VOVudDLogRec& tab = TheTabData();
    if (tab.activeText) {
        TEDeactivate(tab.activeText);
        InvalidateField(tab.activeText);
    }
    FreeTabTextFields();
    tab.focusedLine = nullptr;
    tab.extraRow1 = tab.extraRow2 = false;
}

// The last income item of the employee with the line's kind and index.
RecInMemHndl IncomeItemOfLine(YTDRecInMemHndl line) {
    RecInMemHndl found = nullptr;
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next)
        if ((**item).rec.kind == (**line).rec.kind && (**item).rec.itemIndex == (**line).rec.item) found = item;
    return found;
}

void RecomputeIncomeLine(YTDRecInMemHndl line) {
    processpayroll::RecomputeIncomeLine(line, History() ? 100 : 1000, false);
}

// The last commit refused the open field's text (see processpayroll::FieldRefused).
bool gFieldRefused = false;
// The last commit took an income past what a check holds and told the person
// the check is refused (see processpayroll::CheckRefusedAsEntered).
bool gCheckRefusedAsEntered = false;

bool RefuseField(const char* message) {
    utilities::StopMessage(Str255(message));
    gFieldRefused = true;
    return false;
}

// A number typed in a field of the check, read strictly with d decimals; a
// blank field is 0. False for anything else (nothing is stored then).
bool ReadField(const Str255& text, int d, LongInt& value) {
    value = 0;
    if (text.bytes().find_first_not_of(' ') == std::string_view::npos) return true;
    return utilities::ReadFixedPoint(text, d, value);
}

constexpr LongInt kMaxLongInt = std::numeric_limits<LongInt>::max();
constexpr const char* kNotANumberText =
    "Please type a number such as 40.00: digits, one point, no more decimals than the field has.";

// Refuses a text the field did not take: a number beyond what the field
// holds (largest, in the field's d implied decimals) is named too large with
// that limit; anything else is not a number.
bool RefuseNumber(const Str255& text, int d, const char* what, int64_t largest = kMaxLongInt) {
    int64_t wide = 0;
    if (utilities::ReadFixedPoint(text, d, wide, std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<int64_t>::max())) {
        Str255 limit;
        UTILITIES_DOLLARTOSTRING(wide < 0 ? -largest : largest, limit, SmallInt(d));
        const std::string message = std::string("The ") + what + " is too large: it must be " +
                                    (wide < 0 ? "no less than " : "no more than ") + limit.utf8() + ".";
        return RefuseField(message.c_str());
    }
    return RefuseField(kNotANumberText);
}

// What the person is told when an amount is typed into an income line's
// Amount column, which the check works out from the line's rate and hours.
constexpr const char* kIncomeAmountComputedText =
    "The amount of an income line is worked out from its rate and hours, so the amount typed was not kept.  "
    "Type the rate or the hours instead.";

// Commits the open field into the check. False when the routine must end with
// the field still open (an invalid date or number, hours below zero).
bool CommitField(SmallInt argColumn) {
    gFieldRefused = false;
    gCheckRefusedAsEntered = false;
    VOVudDLogRec& tab = TheTabData();
    TEHandle te = tab.activeText;
    const int64_t grossBefore = PROCESSPAYROLL_RETURNGROSS();
    const SmallInt right = (**te).viewRect.right;
    const SmallInt column = right > 450 ? 3 : right > 390 ? 2 : 1;
    Str255 text = FieldText(te);
    const long code = processpayroll::CodeOf(tab.focusedLine);
    const bool keepOpen = argColumn < 0;

    if (code <= -3) {
        if (GLOBALVARIABLES_THECURRENTYTDINDEX) {
            LongInt value = 0;
            if (!ReadField(text, 2, value)) return RefuseNumber(text, 2, "amount");
            if (column == 2 && (value > kMaxLongInt / 10 || value < -(kMaxLongInt / 10)))
                return RefuseNumber(text, 2, "rate", kMaxLongInt / 10);
            YTDIndexElement(code, column) = column == 2 ? value * 10 : value;
        }
        CloseField();
        return true;
    }
    if (code <= 0) {
        if (code == -1) {
            if (GLOBALVARIABLES_CURRENTVACATION && column <= 2) {
                LongInt hours = 0;
                if (!ReadField(text, 3, hours)) return RefuseNumber(text, 3, "number of hours");
                VacationField(column == 2) = hours;
            }
        } else if (code == 0 && column == 1) {
            // A check number is 1 or more (the numbers below mark direct
            // deposits and filings, and are kept only through their names).
            LongInt number = kDirectDepositCheckNumber;
            if (text == "EFTPS") number = -112;
            else if (text == "Efiled") number = -113;
            else if (!(text == "DD") && !utilities::ReadWholeNumber(text, number, 1, utilities::kLargestCheckNumber))
                return RefuseField(processpayroll::kCheckNumberText);
            GLOBALVARIABLES_CHECKNUMBER = number;
        } else {
            DateTimeRec date{};
            if (!UTILITIES_MYSTRINGTODATE(text, date)) return RefuseField("Invalid date!  Please retry.");
            unsigned long seconds = 0;
            DateToSeconds(&date, &seconds);
            if (code == -2) GLOBALVARIABLES_TODAYSDATE2 = LongWord(seconds);
            else GLOBALVARIABLES_TODAYSDATE = LongWord(seconds);
        }
        CloseField();
        processpayroll::RedrawCheckArea();
        return true;
    }

    YTDRecInMemHndl line = static_cast<YTDRecInMemHndl>(tab.focusedLine);
    if (!GLOBALVARIABLES_PROCESSDIRTY) {
        CloseField();
        return true;
    }
    const bool overtimeRow = tab.extraRow1, doubleRow = tab.extraRow2;
    const SmallInt kind = (**line).rec.kind;
    bool hoursChanged = false;
    if (IsCost(kind)) {
        LongInt value = 0;
        if (!ReadField(text, 2, value))
            return RefuseNumber(text, 2, column == 3 ? "amount" : column == 2 ? "rate" : "number");
        if (column == 3) {
            SetLineAmount(**line, LineField::amount, value);
            if (kind == kDeductionKind && PROCESSPAYROLL_HAVETORECALC(line)) {
                const SmallInt index = (**line).rec.item;
                PROCESSPAYROLL_HANDLETHERECALC(line, false);
                line = PROCESSPAYROLL_GETBACKYTDHNDL(kind, index);
                if (HaveTab()) TheTabData().focusedLine = line;
            }
        } else if (column == 2) {
            (**line).rec.rate = value;
        } else {
            (**line).rec.hours = value;
        }
        if (NEWPREFS_QUICKCALC) GLOBALVARIABLES_PROCESSDIRTY = false;
    } else {
        if (column == 2) {
            HOURSCALCULATORS_CHECKTHESPECIALHOURS(line, text);
            if (!(text == kDropHoursText)) {
                LongInt hours = 0;
                if (!ReadField(text, 3, hours)) return RefuseNumber(text, 3, "number of hours");
                // Hours below zero would take pay back through the check.
                if (hours < 0) return RefuseField(processpayroll::kNegativeHoursText);
                if (overtimeRow) (**line).rec.hours2 = hours;
                else if (doubleRow) (**line).rec.hours3 = hours;
                else (**line).rec.hours = hours;
                hoursChanged = true;
            }
        } else if (column == 1) {
            LongInt rate = 0;
            const int decimals = overtimeRow || doubleRow || History() ? 2 : 3;
            if (!ReadField(text, decimals, rate)) return RefuseNumber(text, decimals, "rate");
            // A rate below zero would take pay back through the check.
            if (rate < 0) return RefuseField(processpayroll::kNegativeRateText);
            if (overtimeRow) (**line).diff1Rate = rate;
            else if (doubleRow) (**line).diff2Rate = rate;
            else (**line).rec.rate = rate;
        }
        // Column 3 of an income stores nothing: its amounts are always computed.
        // An amount typed there that differs from the line's is not kept, and
        // the person is told so.
        if (column == 3) {
            const int64_t shown = LineAmount(**line, overtimeRow ? LineField::amount2
                                                     : doubleRow ? LineField::amount3
                                                                 : LineField::amount);
            LongInt typed = 0;
            if (!ReadField(text, 2, typed) || typed != shown) utilities::StopMessage(Str255(kIncomeAmountComputedText));
        }
        RecomputeIncomeLine(line);
        if (NEWPREFS_QUICKCALC) {
            if (PROCESSPAYROLL_RETURNGROSS() == grossBefore && !hoursChanged) GLOBALVARIABLES_PROCESSDIRTY = false;
            else PROCESSPAYROLL_DOQUICKCALC(false);
        }
        // An income past what a check holds keeps what was earned on the
        // screen; the check is refused as it is entered, not first at its output.
        gCheckRefusedAsEntered = !setprintunit::IncomesFitACheck();
    }
    if (!keepOpen) CloseField();
    processpayroll::RedrawCheckArea();
    if (gCheckRefusedAsEntered) setprintunit::CheckFitsPayHistory(processpayroll::CheckEmployee());
    return true;
}

// Opens the field of (row, column), row > 0.
void OpenField(SmallInt row, SmallInt column) {
    VOVudDLogRec& tab = TheTabData();
    const bool fieldWasOpen = tab.activeText != nullptr;
    if (column < 1 || column > 3) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    UseThemeFont(kThemeSmallSystemFont, smRoman);

    Byte kind = 2;
    Rect r{};
    Str255 text;
    void* edited = nullptr;
    bool overtimeRow = false, doubleRow = false;
    if (History()) row = SmallInt(row - 4);
    if (row < 0) {
        // The header of a posted check.
        const long code = column == 3 ? -2 : 0;
        kind = column == 1 ? 3 : 1;
        const SmallInt left = column == 1 ? 249 : column == 2 ? 415 : 590;
        const SmallInt width = StringWidth(Str255(column == 1 ? "999,999 " : "10/22/99 "));
        const SmallInt top = SmallInt(163 + kRowHeight * (row + 3 - 1 - ScrollValue()));
        r = Rect{top, left, SmallInt(top + kRowHeight), SmallInt(left + width)};
        if (column == 1) {
            const LongInt n = GLOBALVARIABLES_CHECKNUMBER;
            if (n == -111) text = Str255("DD");
            else if (n == -112) text = Str255("EFTPS");
            else if (n == -113) text = Str255("Efiled");
            else NumToString(n, text);
        } else {
            UTILITIES_DATESTRINGWRAPPER(column == 2 ? GLOBALVARIABLES_TODAYSDATE : GLOBALVARIABLES_TODAYSDATE2, 0, text,
                                        nullptr);
        }
        edited = processpayroll::RowCode(code);
    } else {
        YTDRecInMemHndl line = PROCESSPAYROLL_RETURNPPRECORD(row, overtimeRow, doubleRow);
        const long code = processpayroll::CodeOf(line);
        if (code <= 0 && !History()) line = nullptr;
        const SmallInt vRow = History() ? SmallInt(row + 3) : row;
        const SmallInt top = SmallInt(163 + kRowHeight * (vRow - 1 - ScrollValue()));
        auto place = [&](SmallInt rightEdge, const char* widest) {
            const SmallInt width = StringWidth(Str255(widest));
            r = Rect{top, SmallInt(rightEdge - width), SmallInt(top + kRowHeight), rightEdge};
        };
        if (line && code <= -3) {
            place(kColumnRight[column - 1], "9,999.99 ");
            text = Fixed(YTDIndexElement(code, column), column == 2 ? 3 : 2);
            edited = line;
        } else if (line && code == -1 && column <= 2 && GLOBALVARIABLES_CURRENTVACATION) {
            place(column == 1 ? 379 : 446, "9,999.99 ");
            text = Fixed(VacationField(column == 2), 3);
            edited = line;
        } else if (line && code == 1) {
            const YTDRecinMem l = **line;
            const bool cost = IsCost(l.rec.kind);
            const bool tipsAllowed = l.rec.kind == kDeductionKind &&
                                     (BITCHECKER_DEDISSS(l.itemTypeWord) || BITCHECKER_DEDISMEDICARE(l.itemTypeWord));
            if (!(cost && column == 1 && !tipsAllowed)) {
                place(kColumnRight[column - 1], column == 2 ? "9,999.99 " : "999,999.99 ");
                if (column == 1) {
                    if (cost) text = Fixed(l.rec.hours, 2);
                    else if (overtimeRow) text = Fixed(l.diff1Rate, 2);
                    else if (doubleRow) text = Fixed(l.diff2Rate, 2);
                    else if (History()) text = Fixed(l.rec.rate, 2);
                    else UTILITIES_DOLLARTOSTRINGFORCEDSIZE(l.rec.rate, text, 3);
                } else if (column == 2) {
                    text = cost ? Fixed(l.rec.rate, 2)
                                : Fixed(overtimeRow ? l.rec.hours2 : doubleRow ? l.rec.hours3 : l.rec.hours, 3);
                } else {
                    text = Fixed(LineAmount(l, overtimeRow ? LineField::amount2
                                               : doubleRow ? LineField::amount3
                                                           : LineField::amount),
                                 2);
                }
                edited = line;
            }
        }
        if (!edited) {
            if (!fieldWasOpen) SysBeep(1);
            SetPort(saved);
            return;
        }
    }

    auto field = reinterpret_cast<VOVudTextHndl>(NewHandleClear(Size(sizeof(VOVudTextRec))));
    if (!field) {
        SetPort(saved);
        return;
    }
    new (*field) VOVudTextRec();
    TEHandle te = TENew(&r, &r);
    if (!te) {
        DisposeHandle(reinterpret_cast<Handle>(field));
        SetPort(saved);
        return;
    }
    if (kind == 2) TESetAlignment(teFlushRight, te);
    TESetText(text.bytes().data(), long(text.size()), te);
    (**field).te = te;
    (**field).kind = kind;
    (**field).maxLength = 30;
    (**field).next = nullptr;
    tab.firstText = field;
    tab.activeText = te;
    tab.focusedLine = edited;
    tab.extraRow1 = overtimeRow;
    tab.extraRow2 = doubleRow;
    TESetSelect(0, 32767, te);
    TEActivate(te);
    InvalidateField(te);
    SetPort(saved);
}

}  // namespace

// Recomputes an income line's amounts from its rate and hours, exactly and
// by the calculation's own routines: the amount rounded once to the cent, the
// differential amounts cut toward zero.
void processpayroll::RecomputeIncomeLine(YTDRecInMemHndl line, LongInt divisor, bool takeSecondHours) {
    RecInMemHndl item = IncomeItemOfLine(line);
    const YTDRecinMem l = **line;
    const bool perUnit = BITCHECKER_INCISPERSOMETHING(l.itemTypeWord);
    const LongInt method = l.rec.empFlags;
    const bool plain = CARBONSUPPORT_BTST(method, 10) || CARBONSUPPORT_BTST(method, 11) ||
                       CARBONSUPPORT_BTST(method, 14) || CARBONSUPPORT_BTST(method, 15) ||
                       BITCHECKER_INCISDIFFERENTIAL1(l.itemTypeWord) || BITCHECKER_INCISDIFFERENTIAL2(l.itemTypeWord) ||
                       BITCHECKER_INCISDIFFERENTIAL3(l.itemTypeWord) || BITCHECKER_INCISDIFFERENTIAL4(l.itemTypeWord);
    const bool overtimeLine = l.rec.kind == kBuiltInKind && (l.rec.item == 2 || l.rec.item == 3);
    // The base: hours × rate for pay per hour or unit, else the rate itself.
    const int64_t baseCents = overtimeLine || perUnit ? RateTimesHoursCents(l.rec.hours, l.rec.rate, divisor)
                                                      : RateTimesHoursCents(1000, l.rec.rate, divisor);
    int64_t amount = baseCents;
    if (!overtimeLine && !plain) {
        const double base = double(baseCents) / 100.0;
        if (CARBONSUPPORT_BTST(method, 12)) {
            if (item) amount = money::WideCentsOf(CALCUTILS_CALCULATETABLE(item, base));
        } else if (item && !(**item).rec.table.empty()) {
            // An item with a code file computes its amount from the base; an
            // item without one has nothing to compute and keeps the base.
            double value = base, spare = 0;
            amount = money::WideCentsOf(CALCUTILS_CALCCODESEG(item, value, spare));
            // A second result of the code is the line's hours.
            if (takeSecondHours && spare != 0) (**line).rec.hours = UTILITIES_ROUND(1000.0 * spare);
        }
    }
    SetLineAmount(**line, LineField::amount, amount);
    if ((**line).diff1On)
        SetLineAmount(**line, LineField::amount2, DifferentialAmount((**line).diff1Rate, (**line).rec.hours2));
    if ((**line).diff2On)
        SetLineAmount(**line, LineField::amount3, DifferentialAmount((**line).diff2Rate, (**line).rec.hours3));
}

Str255 processpayroll::FieldText(TEHandle te) {
    Str255 text;
    if (!te || !(**te).hText) return text;
    const auto length = std::min<std::size_t>(std::size_t(std::max<SmallInt>((**te).teLength, 0)), 255);
    text.assignBytes(std::string_view(reinterpret_cast<const char*>(*(**te).hText), length));
    return text;
}

bool processpayroll::FieldRefused() { return gFieldRefused && HaveTab() && TheTabData().activeText; }

bool processpayroll::CheckRefusedAsEntered() { return gCheckRefusedAsEntered; }

Str255 processpayroll::CheckEmployee() {
    return HaveTab() ? Str255(TheTabData().title) : Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
}

void PROCESSPAYROLL_SELECTPPFIELD(SmallInt row, SmallInt column) {
    if (!HaveTab()) return;
    VOVudDLogRec& tab = TheTabData();
    if (tab.activeText && tab.firstText) {
        if (!CommitField(column)) return;
    }
    if (row > 0 && HaveWindow()) {
        if (tab.activeText) CloseField();
        OpenField(row, column);
    }
}

YTDRecInMemHndl PROCESSPAYROLL_RETURNPPRECORD(SmallInt row, bool& overtimeRow, bool& doubleOvertimeRow) {
    overtimeRow = doubleOvertimeRow = false;
    SmallInt r = 2;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        if (row == r) return line;
        SmallInt sub = SmallInt(r + 1);
        if ((**line).diff1On) {
            if (row == sub) {
                overtimeRow = true;
                return line;
            }
            ++sub;
        }
        if ((**line).diff2On && row == sub) {
            doubleOvertimeRow = true;
            return line;
        }
        if (!(**line).next) {
            r = SmallInt(r + 1 + ((**line).diff1On ? 1 : 0) + ((**line).diff2On ? 1 : 0));
            break;
        }
        r = SmallInt(r + RowsOfLine(line));
    }
    if (!GLOBALVARIABLES_FIRSTYTD) return nullptr;
    if (row == r + 3 && AccumulatorShown()) return processpayroll::RowCode(-1);
    if (row == r + 4) return processpayroll::RowCode(-3);
    if (row == r + 5) return processpayroll::RowCode(-4);
    if (row == r + 6) return processpayroll::RowCode(-5);
    return nullptr;
}

YTDRecInMemHndl PROCESSPAYROLL_GETBACKYTDHNDL(SmallInt kind, SmallInt index) {
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next)
        if ((**line).rec.kind == kind && (**line).rec.item == index) return line;
    return nullptr;
}

int64_t PROCESSPAYROLL_RETURNGROSS() {
    int64_t gross = 0;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecinMem& l = **line;
        if (IsCost(l.rec.kind) || BITCHECKER_INCISANYREIMBURSEMENT(l.rec.typeWord)) continue;
        gross += LineAmount(l, LineField::amount);
        if (l.diff1On) gross += LineAmount(l, LineField::amount2);
        if (l.diff2On) gross += LineAmount(l, LineField::amount3);
    }
    return gross;
}

void PROCESSPAYROLL_DOQUICKCALC(bool keepButton) {
    PROCESSPAYROLL_HANDLEEIC(true);
    // 2. What the check earns apart from its minimum-pay lines.
    int64_t earned = 0;
    YTDRecInMemHndl minimumLine = nullptr, perHourLine = nullptr;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        YTDRecinMem& l = **line;
        if (IsCost(l.rec.kind)) continue;
        if (BITCHECKER_INCISMINIMUMPAY(l.rec.typeWord) || BITCHECKER_INCISMINIMUMPERHOUR(l.rec.typeWord)) {
            l.rec.amount = 0;
            if (BITCHECKER_INCISMINIMUMPAY(l.rec.typeWord)) minimumLine = line;
            else perHourLine = line;
        } else if (!BITCHECKER_INCISANYREIMBURSEMENT(l.rec.typeWord)) {
            earned += LineAmountsTotal(l);
        }
    }
    // 3. The minimums of the employee's items.
    bool hasMinimum = false, hasPerHour = false;
    int64_t minimum = 0, hourly = 0;
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME; item; item = (**item).next) {
        const LongInt type = (**item).rec.typeWord;
        if (BITCHECKER_INCISMINIMUMPAY(type)) {
            hasMinimum = true;
            minimum += money::WideCentsOf((**item).rec.amount);
        } else if (BITCHECKER_INCISMINIMUMPERHOUR(type)) {
            hasPerHour = true;
            hourly += money::WideCentsOf((**item).rec.amount);
        }
    }
    // 4.
    if (hasMinimum && minimumLine && earned < minimum) {
        SetLineAmount(**minimumLine, LineField::amount, minimum - earned);
        earned = minimum;
    }
    // 5. By the calculation's own rule, exactly.
    if (hasPerHour) {
        int64_t hours = 0;  // thousandths
        for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
            const YTDRecinMem& l = **line;
            if (IsCost(l.rec.kind) || CARBONSUPPORT_BTST(l.rec.empFlags, 18) || CARBONSUPPORT_BTST(l.rec.empFlags, 19))
                continue;
            hours += l.rec.hours;
        }
        const int64_t shortfall = MinimumPerHourShortfall(hourly, hours, earned);
        if (shortfall > 0 && perHourLine) SetLineAmount(**perHourLine, LineField::amount, shortfall);
    }
    // 6. Deductions and employer-paid items again on the incomes as they stand.
    RecInMemHndl incomes = GLOBALVARIABLES_FIRSTINCOME;
    GLOBALVARIABLES_FIRSTINCOME = nullptr;
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    while (*link) {
        YTDRecInMemHndl line = *link;
        if (IsCost((**line).rec.kind)) {
            *link = (**line).next;
            DisposeHandle(reinterpret_cast<Handle>(line));
        } else {
            link = &(**line).next;
        }
    }
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(true, true);
    GLOBALVARIABLES_FIRSTINCOME = incomes;
    // 7.
    GLOBALVARIABLES_PROCESSDIRTY = false;
    if (!keepButton && HaveWindow()) {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(EZDialog(), kRecalculateItem, &control) == noErr && control)
            DeactivateControl(control);
    }
}

bool PROCESSPAYROLL_HAVETORECALC(YTDRecInMemHndl line) {
    return !History() && line && (**line).relatedItems != nullptr;
}

void PROCESSPAYROLL_HANDLETHERECALC(YTDRecInMemHndl line, bool keepButton) {
    constexpr LongInt kFormulaBits = 0x1F800;  // bits 11 to 16
    constexpr LongInt kFixedAmountBit = 1L << 10;
    const SmallInt index = (**line).rec.item;
    const double dollars = double((**line).rec.amount) / 100.0;
    for (RecInMemHndl item = GLOBALVARIABLES_FIRSTWITHHOLDING; item; item = (**item).next) {
        if ((**item).rec.itemIndex != index) continue;
        (**item).rec.methodWord = ((**item).rec.methodWord & ~kFormulaBits) | kFixedAmountBit;
        (**item).rec.amount = dollars;
        (**item).entryValue = dollars;
        (**line).rec.empFlags = ((**line).rec.empFlags & ~kFormulaBits) | kFixedAmountBit;
        (**line).itemMethodWord = ((**line).itemMethodWord & ~kFormulaBits) | kFixedAmountBit;
    }
    PROCESSPAYROLL_DOQUICKCALC(keepButton);
}
