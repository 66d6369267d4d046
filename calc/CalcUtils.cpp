/*
 * Finds out whether the pay history already holds a check of the current check date and, if the
 * new check is to replace it, recomputes the running totals as though that day's checks had never
 * been posted. CALCUTILS_LOOKFOREXISTING drives the work: it reads the index of posted checks,
 * puts the question, records the answer and starts the rebuild. The totals live in globals and in
 * the item chains, so a rebuild clears them before adding rows back. The recorded answer stays
 * available through SameDayAnswerFor, matched by employee and day, until it is forgotten or reset.
 */
#include "calc/CalcUtils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

bool DISKUTILS_CHECKEDREWRITE = false;
bool DISKUTILS_REWRITECHECK = false;

namespace {

// The answer to the question, with the check it was given for.
struct GivenAnswer {
    calcutils::SameDayAnswer answer = calcutils::SameDayAnswer::NotAsked;
    Str255 employee;
    LongWord date = 0;
};
// Kept apart from the two flags above, because it also says whose check and which day the answer
// concerns; a lookup for another employee or day gets NotAsked.
GivenAnswer gGivenAnswer;

void ResetCalcUtils() {
    DISKUTILS_CHECKEDREWRITE = DISKUTILS_REWRITECHECK = false;
    gGivenAnswer = GivenAnswer{};
}
const GlobalReset kResetCalcUtils(&ResetCalcUtils);

inline constexpr const char* kRewriteQuestion =
    "Are you rewriting an earlier check?  If so, I'll have to reread in the Pay History data and you may have to "
    "make an adjustment in the Vacation/Sick/Holiday calculator module.";

constexpr SmallInt kNotInNetBit1 = 11;  // an income paid outside the check
constexpr SmallInt kNotInNetBit2 = 15;

// The posted checks' index records of the employee's pay history, in id
// order (missing ids passed over).
std::vector<YTDIndexRec> PostedChecks(const Str255& recsName, LongInt folder) {
    std::vector<YTDIndexRec> checks;
    diskutils::EmployeeResFork fork(recsName, folder, fsRdWrShPerm);
    // An unreadable fork gives an empty list, which the caller takes as no check of that day: no
    // question is put and the totals stay as they are.
    if (!fork.ok()) return checks;
    fork.use();
    const SmallInt count = Count1Resources(kYTDIndexType);
    for (SmallInt id = 1; id <= count; ++id) {
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, id, Str255("YTDIndexHndl"));
        if (!h) continue;
        YTDIndexRec index{};
        // Copies no more than the smaller of the two sizes: a shorter stored record leaves the
        // remaining fields zero, and a longer one can't overrun index.
        std::memcpy(&index, *h, std::min<std::size_t>(sizeof index, std::size_t(GetHandleSize(h))));
        ReleaseResource(h);
        checks.push_back(index);
    }
    return checks;
}

// The rebuild only adds to these fields, so without this step every remaining check would be
// counted on top of the totals already there.
void ClearItemTotals() {
    for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTINCOME, GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER}) {
        for (RecInMemHndl h = head; h; h = (**h).next) {
            RecInMem& n = **h;
            n.ytdAmount = n.fytdAmount = n.ytdHours = n.fytdHours = n.ytdWages = n.ytdSpare = 0;
        }
    }
}

// One posted row added to the gross, net and adjusted-gross totals.
void AddCheckTotals(const YTDRecord& row, bool inYTD, bool inFYTD) {
    // Widened before adding, so that three large amounts can't overflow 32 bits.
    const int64_t v = int64_t(row.amount) + row.amount2 + row.amount3;
    int64_t gross = 0, net = 0, adjusted = 0;
    if (row.kind == ytdDeduction) {
        net = -row.amount;
        // An exempt deduction lowers adjusted gross as well as net. Income of 100000 with an
        // exempt deduction of 5000 gives gross 100000, net 95000 and adjusted gross 95000; if the
        // deduction isn't exempt, adjusted gross stays 100000.
        if (BITCHECKER_DEDISEXEMPT(row.exemption)) adjusted = -row.amount;
    } else if (row.kind != ytdEmployer) {
        const DefaultBlock* d = GLOBALVARIABLES_THEDEFAULTS ? *TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
        const bool reimbursementsCount = d && CARBONSUPPORT_BTST(d->prefFlags, pfKind4InGrossNet);
        if (!BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord) || reimbursementsCount) {
            gross = adjusted = v;
            // Either bit keeps the income out of net, while gross and adjusted gross still count
            // it.
            if (!CARBONSUPPORT_BTST(row.empFlags, kNotInNetBit1) && !CARBONSUPPORT_BTST(row.empFlags, kNotInNetBit2)) net = v;
        }
    }
    // The two periods are tested separately, so one row may count in both, in one or in neither.
    if (inYTD) {
        NEWTYPES_YTDGROSS += gross;
        NEWTYPES_YTDNET += net;
        NEWTYPES_YTDADJGROSS += adjusted;
    }
    if (inFYTD) {
        NEWTYPES_FYTDGROSS += gross;
        NEWTYPES_FYTDNET += net;
        NEWTYPES_FYTDADJGROSS += adjusted;
    }
}

RecInMemHndl ChainOfRow(SmallInt lineKind) {
    if (lineKind == ytdDeduction) return GLOBALVARIABLES_FIRSTWITHHOLDING;
    if (lineKind == ytdEmployer) return GLOBALVARIABLES_FIRSTEMPLOYER;
    return GLOBALVARIABLES_FIRSTINCOME;
}

// Every total rebuilt from the pay history without the checks of the check date.
void RebuildTotals(const Str255& recsName, LongInt folder, const std::vector<YTDIndexRec>& checks) {
    NEWTYPES_CLEARGROSSANDNET();
    NEWTYPES_CLEARGENERALTOTALS();
    ClearItemTotals();
    SmallInt ref = 0;
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(recsName, folder, &ref);
    if (GLOBALVARIABLES_THEERR == noErr) {
        for (const YTDIndexRec& check : checks) {
            // Leaves out the checks being replaced, and index entries whose row range is empty.
            if (!CALCUTILS_NOTTODAY(check.postingDate) || check.start >= check.end) continue;
            // One seek per check is enough, since each read moves the file mark on by a row;
            // position only tells when end, which is exclusive, is reached.
            GLOBALVARIABLES_THEERR = SetFPos(ref, fsFromStart, check.start);
            const bool inYTD = UTILITIES_DATEINYTD(check.postingDate);
            const bool inFYTD = UTILITIES_DATEINFYTD(check.postingDate);
            for (LongInt position = check.start; GLOBALVARIABLES_THEERR == noErr && position < check.end;
                 position += LongInt(sizeof(YTDRecord))) {
                YTDRecord row{};
                LongInt count = sizeof row;
                GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJREAD(ref, &count, &row, Str255("YTDRecord"));
                if (GLOBALVARIABLES_THEERR != noErr) break;
                AddCheckTotals(row, inYTD, inFYTD);
                if (row.kind == ytdGeneral) {
                    diskutils::AddPayHistoryGeneralTotals(row, inYTD, inFYTD);
                    continue;
                }
                diskutils::AddPayHistoryRowToItems(ChainOfRow(row.kind), row, check.postingDate, inYTD, inFYTD);
            }
            GLOBALVARIABLES_THEERR = noErr;  // the next check is read all the same
        }
        FSClose(ref);
    }
    // The built-in pay items carry the totals of their codes.
    diskutils::PutGeneralTotalsOnItems();
}

}  // namespace

// ---- Pay-history totals of a rewritten check ------------------------------------------

LongWord CalcCheckDate() {
    return GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
}

// Compares calendar days, not the full date value, so a different time on the same day still
// counts as the check date.
bool CALCUTILS_NOTTODAY(LongWord date) { return !UTILITIES_SAMEDAY(date, CalcCheckDate()); }

calcutils::SameDayAnswer calcutils::SameDayAnswerFor(const Str255& employee, LongWord date) {
    const GivenAnswer& given = gGivenAnswer;
    // The two false arguments make the name comparison ignore case and diacritical marks.
    if (given.answer == SameDayAnswer::NotAsked || !EqualString(given.employee, employee, false, false) ||
        !UTILITIES_SAMEDAY(given.date, date))
        return SameDayAnswer::NotAsked;
    return given.answer;
}

void calcutils::ForgetSameDayAnswer() { gGivenAnswer = GivenAnswer{}; }

void CALCUTILS_LOOKFOREXISTING() {
    // Once the question has been settled, later calls for the same check return here, so the user
    // isn't asked again and the totals aren't rebuilt twice.
    if (DISKUTILS_CHECKEDREWRITE) return;
    calcutils::ForgetSameDayAnswer();
    const Str255 name(GLOBALVARIABLES_G_CURRENTFILENAME);
    if (name.empty() || !GLOBALVARIABLES_MAINBLOCK) return;
    const Str255 recsName = DISKUTILS_RECSNAME(name);
    const LongInt folder = GLOBALVARIABLES_MAINVREFNUM;
    const std::vector<YTDIndexRec> checks = PostedChecks(recsName, folder);
    const bool sameDay = std::any_of(checks.begin(), checks.end(),
                                     [](const YTDIndexRec& c) { return !CALCUTILS_NOTTODAY(c.postingDate); });
    if (!sameDay) return;
    // Set only when a check of that day exists; otherwise the next call searches the history
    // again.
    DISKUTILS_CHECKEDREWRITE = true;
    // Beside is recorded before the alert, so declining needs no further step: the early return
    // below leaves this answer and the existing totals in place.
    gGivenAnswer = GivenAnswer{calcutils::SameDayAnswer::Beside, name, CalcCheckDate()};
    // Under scripting no alert is shown and the check is treated as a rewrite.
    if (!GLOBALVARIABLES_G_SCRIPTINGON) {
        // The tab may already show the next employee: the question names
        // the employee and the date of the check it is about.
        const std::string question = std::string(name.bytes()) + " already has a check dated " +
                                     std::string(utilities::ShortDateText(CalcCheckDate()).bytes()) +
                                     " in the pay history.  " + kRewriteQuestion;
        ParamText(Str255::fromBytes(question), Str255(), Str255(), Str255());
        if (CautionAlert(kRewriteQuestionAlert, nullptr) != 1) return;
    }
    DISKUTILS_REWRITECHECK = true;
    gGivenAnswer.answer = calcutils::SameDayAnswer::Rewrite;
    // With two posted checks, one of them on the check date, the totals afterwards come from the
    // other one alone.
    RebuildTotals(recsName, folder, checks);
}
