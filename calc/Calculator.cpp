/*
 * Builds the paycheck of the loaded employee out of the global item chains and leaves the lines
 * and totals in globals. Income lines come first; the miscellaneous pass, the federal and state
 * totals, the remaining deductions and contributions, the exemptions and the unused items follow,
 * and then the net is added up. An automatic module may step in after that, and the lines behind
 * the incomes are then dropped and built a second time. The deduction chain is shortened for part
 * of the work and must be whole again before the next step walks it.
 */
#include "calc/Calculator.h"

#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/Modulator.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "items/BitChecker.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kCalculationHook = -4;

bool EmployeeFlag(SmallInt bit) {
    // A missing or too short master block reads as a flag that is not set, so
    // CALCULATOR_DOCALCULATION then still demands an income.
    if (!GLOBALVARIABLES_MAINBLOCK || GetHandleSize(GLOBALVARIABLES_MAINBLOCK) < Size(sizeof(NewRecord))) return false;
    return CARBONSUPPORT_BTST(reinterpret_cast<const NewRecord*>(*GLOBALVARIABLES_MAINBLOCK)->flags, bit);
}

// The deductions and employer contributions that the miscellaneous pass did
// not take, each by its method: the deductions are calculated with the
// miscellaneous ones taken out of the chain for the while.
void CalculateOtherItems() {
    // The handles are saved in chain order before a link changes, and the restore relinks exactly
    // these, so no item may be added or disposed in between. With A, B, C and B taken by the
    // miscellaneous pass, the deduction calculation sees A, C.
    std::vector<RecInMemHndl> all;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) all.push_back(h);
    RecInMemHndl* link = &GLOBALVARIABLES_FIRSTWITHHOLDING;
    for (RecInMemHndl h : all)
        if (!calcutils::TakenByMiscPass(**h)) {
            *link = h;
            link = &(**h).next;
        }
    *link = nullptr;
    PROCESSPAYROLLUNIT_CALCULATEDEDUCTIONS();
    // The chain again as it was.
    link = &GLOBALVARIABLES_FIRSTWITHHOLDING;
    for (RecInMemHndl h : all) {
        *link = h;
        link = &(**h).next;
    }
    *link = nullptr;
    PROCESSPAYROLLUNIT_CALCULATECONTRIBUTIONS();
}

// Drops every line that is not an income line (kind 2 and above).
void DropLinesAfterIncomes() {
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    while (*link) {
        YTDRecInMemHndl h = *link;
        // After a removal the link already points at the following line, so it does not advance.
        // The removed line's next is cleared to keep the disposal away from the lines that stay.
        if ((**h).rec.kind >= ytdDeduction) {
            *link = (**h).next;
            (**h).next = nullptr;
            diskutils::DisposeCheckLines(h);
        } else {
            link = &(**h).next;
        }
    }
}

}  // namespace

bool CALCULATOR_ITSEXEMPT(RecInMemHndl) { return false; }

void CALCULATOR_CHECKEXEMPTS() {
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        if ((**h).rec.kind != ytdDeduction) continue;
        // The tax an item is comes from its type word.
        const LongInt type = (**h).itemTypeWord;
        if ((BITCHECKER_DEDISFEDERAL(type) && EmployeeFlag(efExemptFederal)) ||
            (BITCHECKER_DEDISSTATE(type) && EmployeeFlag(efExemptState)) ||
            (BITCHECKER_DEDISLOCAL(type) && EmployeeFlag(efExemptLocal)))
            (**h).rec.amount = 0;
    }
}

void CALCULATOR_DUPEUNNECESSARY(YTDRecInMemHndl line, RecInMemHndl item) {
    if (!line || !item) return;
    YTDRecinMem& l = **line;
    PROCESSPAYROLLUNIT_FILLLINE(l, **item);
    l.rec.amount = l.rec.hours = 0;
    l.rec.hours2 = l.rec.amount2 = l.rec.hours3 = l.rec.amount3 = 0;
}

void CALCULATOR_CONVERTUNUSEDITEMSTOYTDS() {
    diskutils::DisposeCheckLines(GLOBALVARIABLES_G_IGNOREDFIRSTYTD);
    YTDRecInMemHndl* link = &GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
    for (RecInMemHndl head : {GLOBALVARIABLES_G_IGNOREDFIRSTINCOME, GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING,
                              GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER})
        for (RecInMemHndl item = head; item; item = (**item).next) {
            auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(Size(sizeof(YTDRecinMem))));
            // Without memory the list ends early; the lines linked so far stay.
            if (!line) return;
            CALCULATOR_DUPEUNNECESSARY(line, item);
            *link = line;
            link = &(**line).next;
        }
}

bool CALCULATOR_DOCALCULATION() {
    SETPRINTUNIT_GROSSPAY = SETPRINTUNIT_NETPAY = SETPRINTUNIT_ADJGROSS = SETPRINTUNIT_PREADJGROSS = 0;
    SETPRINTUNIT_CHECKTEXTSTR = Str255();
    if (!EmployeeFlag(0) && !GLOBALVARIABLES_FIRSTINCOME) {
        utilities::StopMessage(Str255("The current employee has no income sources!"));
        return false;
    }
    PROCESSPAYROLLUNIT_KILLYEARTODATEHNDLS();
    PROCESSPAYROLLUNIT_CALCULATEINCOMES();
    // At most two passes: the second needs a first module and a hook result other than -1, and it
    // starts from the income lines as the module left them.
    for (bool firstPass = true;; firstPass = false) {
        CALCUTILS_CALCULATETHEMISCS(LastCheckLine());
        CALCUTILS_FEDERAL = CALCUTILS_GETWITHHOLDING(0, 0, 0);
        CALCUTILS_STATE = CALCUTILS_GETWITHHOLDING(3, 0, CALCUTILS_FEDERAL);
        CalculateOtherItems();
        CALCULATOR_CHECKEXEMPTS();
        CALCULATOR_CONVERTUNUSEDITEMSTOYTDS();
        // The totals from the lines; a negative net pay moves out of the net.
        CALCUTILS_RECALCNET2();
        if (!firstPass || !GLOBALVARIABLES_FIRSTMODULE) break;
        if (MODULATOR_RUNAUTOMODULE(kCalculationHook) == -1) break;
        CALCUTILS_RECALCNET2();
        DropLinesAfterIncomes();
    }
    return true;
}
