/*
 * Produces three reports on employees' flexible spending accounts, chosen by a variant number: 1
 * is a notice of money about to be lost, 2 a summary, 3 a register listing. The options come
 * first, from the company file or a dialog, and stay in shared variables that the page code reads.
 * The employees are then collected from the list, and each one's settings, claims and register
 * entries are gathered into one record just before the body of that employee's page is drawn. The
 * sums are held in whole cents.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "benefits/BenefitFiles.h"
#include "benefits/FlexPlan.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/MacText.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/FlexReports.h"
#include "reports/standard/PageFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// The count typed into the options dialog, by which the notice multiplies a deduction. It is not
// part of the stored options record, so WriteOptions does not save it.
SmallInt FLEXREPORTS_PERIODS = 0;

namespace {

constexpr const char* kOptionsTypeName = "FlexOptHndl";
// Set by FLEXREPORTS_GETFLEXOPTIONS and read while pages are drawn, so the options must be fetched
// before any page is.
FlexOptRec gOptions{};

Str255 CompanyFile() { return benefitfiles::FileTableEntry(kFileCompany); }

// An empty result also covers a company file whose resource fork did not open; the caller treats
// both cases as having no stored options.
std::optional<FlexOptRec> ReadOptions() {
    diskutils::EmployeeResFork fork(CompanyFile(), GLOBALVARIABLES_ALTVREFS[0], fsRdWrShPerm);
    if (!fork.ok()) return std::nullopt;
    return benefitfiles::ReadStored<FlexOptRec>(kFlexOptionsType, kFlexResID, kOptionsTypeName);
}

// The fork is closed explicitly so that a failure to close can be returned too. An error from the
// write itself takes precedence over one from the close.
OSErr WriteOptions(const FlexOptRec& options) {
    diskutils::EmployeeResFork fork(CompanyFile(), GLOBALVARIABLES_ALTVREFS[0], fsRdWrShPerm);
    if (!fork.ok()) return benefitfiles::OpenError({CompanyFile(), GLOBALVARIABLES_ALTVREFS[0]});
    const OSErr err =
        newprefs::PutResource(kFlexOptionsType, kFlexResID, "", &options, Size(sizeof options), kOptionsTypeName);
    const OSErr closed = fork.close();
    return err != noErr ? err : closed;
}

// One employee's figures of both accounts (index 0 medical, 1 dependent care).
struct Accounts {
    // False when the employee's settings could not be read; the figures below then stay zero and
    // both lists stay empty.
    bool setUp = false;
    FlexConfigRec settings{};
    std::vector<PendingFlexRec> claims;
    int64_t pending[2] = {};
    int64_t deductionAmount[2] = {};  // the last matching item setting, cents
    int64_t contributions[2] = {}, claimsPaid[2] = {};
    std::vector<FlexPlanRegister> rows;  // the employee's register entries
};

// Gathers what the given report variant needs. The settings must be read first, because they name
// the contribution items and the link id by which item settings and register entries are matched
// to this employee.
Accounts ReadAccounts(const Str255& employee, SmallInt variant) {
    Accounts a;
    a.setUp = flexplan::ReadSettings(employee, a.settings);
    if (a.setUp) {
        a.claims = flexplan::ReadClaims(employee);
        // Slots count from 1 and the arrays from 0, hence the subtraction. A claim of neither
        // account has slot 0: it stays in the list but is added to no pending sum.
        for (const PendingFlexRec& c : a.claims)
            if (const int slot = flexreports::SlotOfClaim(c.claimFlags)) a.pending[slot - 1] += c.claimAmount;
    }
    // The employee's item settings: the deduction amounts of both accounts.
    if (a.setUp)
        for (const OtherRecord& o : diskutils::ReadItemSettings(employee))
            for (int s = 0; s < 2; ++s)
                if (o.kind == kItemDeduction && o.itemIndex == a.settings.contributionItem[s]) {
                    // The notice projects over the periods entered in the dialog: 4 periods of
                    // 25.00 give 4 * 25.00 * 100 = 10000 cents. The other reports keep the amount
                    // of a single deduction, 2500 cents, and the summary scales it to a year
                    // itself.
                    if (variant == 1)
                        a.deductionAmount[s] += UTILITIES_ROUND(double(FLEXREPORTS_PERIODS) * o.amount * 100.0);
                    else
                        a.deductionAmount[s] = UTILITIES_ROUND(o.amount * 100.0);
                }
    // The notice works from the balances stored in the settings, so it has no need of the
    // register.
    if (a.setUp && variant != 1)
        for (const FlexPlanRegister& r : flexplan::ReadRegister()) {
            // The account test also guards the indexing below, where account 1 or 2 becomes index
            // 0 or 1.
            if (r.linkId != a.settings.linkId || (r.account != 1 && r.account != 2)) continue;
            // The entry is kept for the detail listing and summed at once: deposits go to the
            // contributions, and an entry without the deposit bit counts as a paid claim.
            a.rows.push_back(r);
            (r.entryFlags & (1 << feDeposit) ? a.contributions : a.claimsPaid)[r.account - 1] += r.amount;
        }
    return a;
}

}  // namespace

namespace flexreports {
// The medical bit is tested first, so a claim carrying both bits counts once, as medical. The
// result is the account number 1 or 2, or 0 for neither.
int SlotOfClaim(LongInt claimFlags) {
    if (claimFlags & (1 << pcMedical)) return 1;
    if (claimFlags & (1 << pcDependentCare)) return 2;
    return 0;
}

// The pay period is a code counted from 1, so code 3 gives 26. A code outside 1 to 9 gives 0,
// which callers must handle before they multiply by it.
int PeriodsPerYear(SmallInt payPeriod) {
    static const int kPeriods[] = {260, 52, 26, 24, 12, 10, 4, 2, 1};
    return payPeriod >= 1 && payPeriod <= 9 ? kPeriods[payPeriod - 1] : 0;
}
}  // namespace flexreports

namespace {
// The most periods the options take.
constexpr LongInt kMostPeriods = 366;
}  // namespace

// Variants 2 and 3 go ahead without a dialog once options are stored; variant 1 asks each time
// because it needs the number of periods. False means that the dialog was cancelled or could not
// be opened, and no report should follow.
bool FLEXREPORTS_GETFLEXOPTIONS(SmallInt variant) {
    std::optional<FlexOptRec> stored = ReadOptions();
    const bool existed = stored.has_value();
    if (!existed) {
        stored = FlexOptRec{};
        // The blank record is written before the dialog appears, so it does not depend on how the
        // dialog is left.
        WriteOptions(*stored);
    }
    gOptions = *stored;
    if (variant != 1 && existed) return true;
    DialogPtr d = GetNewDialog(kFlexOptionsDialog, nullptr, WindowPtr(-1));
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    if (gOptions.planYearEnd != 0) utilities::SetDialogItemString(d, 5, reportframe::ShortDate(gOptions.planYearEnd));
    platform::SetDialogItemLimit(d, 7, 64);  // what the options keep of the contact
    utilities::SetDialogItemString(d, 7, Str255(gOptions.contactText));
    if (FLEXREPORTS_PERIODS != 0) utilities::SetDialogItemString(d, 6, Str255(std::to_string(FLEXREPORTS_PERIODS)));
    ShowWindow(GetDialogWindow(d));
    SelectDialogItemText(d, 5, 0, 32767);
    DialogItemIndex hit = 0;
    // OK takes the date and the periods only when both are read: an empty
    // date is no plan year end, an empty count 0.
    LongWord end = 0;
    LongInt periods = 0;
    while (hit != 1 && hit != 2) {
        hit = utilities::NextModalDialogItem(d);
        // The number is examined only after the date has been accepted. A refused entry resets the
        // hit, which keeps the dialog open for another try.
        if (hit == 1 && !(utilities::TakeDateItem(d, 5, "plan year end", end, true) &&
                          utilities::TakeWholeNumberItem(d, 6, "number of periods", 0, kMostPeriods, periods, true)))
            hit = 0;
    }
    if (hit == 1) {
        gOptions.planYearEnd = end;
        FLEXREPORTS_PERIODS = SmallInt(periods);
        // Cut to the same 64 bytes that the edit item is limited to, so the stored text cannot
        // exceed that length.
        gOptions.contactText.assignBytes(utilities::DialogItemString(d, 7).bytes().substr(0, 64));
        WriteOptions(gOptions);
    }
    DisposeDialog(d);
    return hit == 1;
}

// Selects the employees for the notice: the settings must be readable and at least one balance
// must differ from zero. A negative balance counts as well.
bool FLEXREPORTS_GONNALOSE(const Str255& employee) {
    FlexConfigRec s{};
    return flexplan::ReadSettings(employee, s) && (s.balance[0] != 0 || s.balance[1] != 0);
}

void FLEXREPORTS_FLEXREPORTING(WhereMode where, const FSSpec& listSpec, SmallInt variant) {
    using reportframe::Money;
    // The range check comes first because the variant later indexes the titles, counted from 1. A
    // cancelled dialog ends the report before any employee is read.
    if (variant < 1 || variant > 3 || !FLEXREPORTS_GETFLEXOPTIONS(variant)) return;
    std::vector<std::pair<Str255, NewRecord>> employees;
    // The employees are collected before the page run exists, so that an empty selection ends in a
    // message instead of a blank report.
    pageframe::ForEachListEmployee(listSpec, true, [&](const Str255& name, const NewRecord& e) {
        if (variant == 1 && !FLEXREPORTS_GONNALOSE(name)) return;
        employees.emplace_back(name, e);
    });
    if (employees.empty()) {
        utilities::MessageAlert(utilities::MessageIcon::Note, Str255("No report was produced, as no employee applies."));
        return;
    }
    static const char* const kTitles[] = {"Flexible Plan Use It or Lose It Notice", "Flexible Plan Account Summary",
                                          "Flexible Plan Register Detail"};
    pageframe::PageRun run(where, Str255("Cafeterial Plan Report"), pageframe::LimitLine::Centred);
    reportframe::Pen& pen = run.pen;
    const NewCompRec company = pageframe::CurrentCompany();
    const Str255 address2 = pageframe::CompanyAddress2();
    const Str255 companyCity =
        Str255(company.city) + Str255(", ") + Str255(company.state) + Str255("  ") + Str255(company.zip);
    const Str255 currency = GLOBALVARIABLES_THEACCDEFS ? Str255(TheAccDefs().currencySign) : Str255("$");
    // Points into the employees vector, which must therefore not change while pages are drawn.
    // While it is null, the header stops after the centred titles.
    const NewRecord* current = nullptr;
    const SmallInt right = SmallInt(reportframe::PageRight() - 20);
    run.header = [&] {
        pen.lineHeight = reportframe::SetReportFont(false);
        pen.y = 20;
        pen.centred(Str255(company.name), true);
        pen.down();
        pen.centred(Str255("Cafeteria Plan"), true);
        pen.down();
        pen.centred(Str255(kTitles[variant - 1]), true);
        pen.down();
        pen.centred(reportframe::Today(), true);
        pen.down(2);
        if (!current) return;
        const NewRecord& e = *current;
        // Each row pairs a line of the employee's address on the left with one of the company's on
        // the right. When the company has a second address line it takes the fourth row, and the
        // city moves to a row of its own below.
        const Str255 lines[][2] = {
            {Str255(e.name), Str255(company.name)},
            {Str255(e.ssn), Str255(company.ein)},
            {Str255(e.street), Str255(company.address)},
            {Str255(e.city) + Str255(", ") + Str255(e.state) + Str255("  ") + Str255(e.zip),
             address2.empty() ? companyCity : address2},
        };
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            if (i) pen.down();
            pen.left(20, lines[i][0]);
            pen.right(right, lines[i][1], true);
        }
        if (!address2.empty()) {
            pen.down();
            pen.left(20, Str255());
            pen.right(right, companyCity, true);
        }
        pen.rule(SmallInt(pen.y + 5), 20, right);
        pen.down(2);
    };
    // The header shows the current employee, and there is none yet when the run starts. The loop
    // at the end draws the first header itself.
    run.headerAtStart = false;
    if (!run.Start()) return;

    auto planYear = [&] {
        pen.left(30, Str255("The current flex plan year ends on ") +
                         (gOptions.planYearEnd ? reportframe::ShortDate(gOptions.planYearEnd) : Str255()) + Str255("."),
                 true);
        pen.down(2);
    };
    auto contact = [&] {
        if (gOptions.contactText.empty()) return;
        pen.down(2);
        pen.left(20, Str255("If you have any questions, contact ") + Str255(gOptions.contactText), true, bold);
    };
    // The notice page. With a balance of 300.00, 100.00 still to be deducted and 150.00 of claims
    // pending, it shows 400.00 projected and a loss of 250.00. Claims above the projected balance
    // show a loss of zero, not a negative one.
    auto lose = [&](const Accounts& a) {
        planYear();
        for (const auto& [x, s] : {std::pair<SmallInt, const char*>{300, "Projected "}, {400, "Claims "}, {500, "Projected "}})
            pen.right(x, Str255(s), x == 500);
        pen.down();
        for (const auto& [x, s] : {std::pair<SmallInt, const char*>{300, "Balance:"}, {400, "Pending:"}, {500, "Loss:"}})
            pen.right(x, Str255(s), x == 500, underline);
        pen.down();
        for (int s = 0; s < 2; ++s) {
            const int64_t projected = (a.setUp ? a.settings.balance[s] : 0) + a.deductionAmount[s];
            pen.left(30, Str255(s == 0 ? "Medical FSA" : "Dependent Care FSA"), false, bold);
            pen.right(300, (s == 0 ? currency : Str255()) + Money(projected));
            pen.right(400, Money(a.pending[s]));
            pen.right(500, Money(std::max<int64_t>(0, projected - a.pending[s])), true, bold);
            if (s == 0) pen.down();
        }
        pen.down(3);
        for (const char* line : {"Under IRS regulations, if you do not use the above balances BEFORE the",
                                 "end of the current plan year (as shown above) you will lose this money.", "",
                                 "If you have not turned in all receipts and requests for reimbursement",
                                 "that you have for the current plan year, please do so as soon as possible."}) {
            // An empty string in the list stands for a blank line: nothing is drawn, but the pen
            // still moves down.
            if (*line) pen.left(30, Str255(line), true);
            pen.down();
        }
        pen.down();
        contact();
    };
    auto summary = [&](const Accounts& a, const NewRecord& e) {
        planYear();
        const int perYear = flexreports::PeriodsPerYear(e.payPeriod);
        // The rule above each result is as wide as this sample amount in the current font, ending
        // at the right margin like the figures.
        const SmallInt ruleFrom = SmallInt(right - StringWidth(Str255("000,000.00")));
        auto row = [&](const char* label, int64_t cents) {
            pen.left(20, Str255(label));
            pen.right(right, Money(cents), true);
        };
        for (int s = 0; s < 2; ++s) {
            // A deduction of 50.00 with 26 periods gives 1300.00 for the year. An unknown pay
            // period code gives 0 periods, and the single deduction is then shown unscaled.
            const int64_t projected = perYear ? a.deductionAmount[s] * perYear : a.deductionAmount[s];
            const int64_t eligible = a.claimsPaid[s] + a.pending[s];
            pen.centred(Str255(s == 0 ? "Medical Flexible Spending Account" : "Dependent Care Spending Account"), true,
                        Style(bold | italic));
            pen.down(2);
            row("Projected Contributions for the Plan Year", projected);
            pen.down();
            row("Eligible Claims Received to date", eligible);
            pen.rule(SmallInt(pen.y + 5), ruleFrom, right);
            pen.down(2);
            // Unlike the loss in the notice, this is not held at zero and can turn negative when
            // the claims exceed the projected contributions.
            row("Projected Plan Year Ending Balance", projected - eligible);
            pen.down(3);
            row("Contributions Received to date", a.contributions[s]);
            pen.down();
            row("Claims paid to date", a.claimsPaid[s]);
            pen.down();
            row("Claims received, but not paid", a.pending[s]);
            pen.rule(SmallInt(pen.y + 5), ruleFrom, right);
            pen.down(2);
            row("Current Account Balance", a.contributions[s] - a.claimsPaid[s] - a.pending[s]);
            pen.down(3);
        }
        pen.down(2);
        contact();
    };
    // Lists each account in three passes: deposits, pending claims, then paid claims. The entries
    // are therefore grouped by column, not merged by date.
    auto detail = [&](const Accounts& a) {
        bool found = false;
        auto line = [&](LongWord date, const Str255& text, int64_t c, int64_t p, int64_t paid) {
            pen.left(20, date ? reportframe::ShortDate(date) : Str255());
            pen.left(75, text);
            pen.right(350, Money(c));
            pen.right(450, Money(p));
            pen.right(525, Money(paid), true);
            found = true;
            run.NewLine();
        };
        for (int s = 1; s <= 2; ++s) {
            int64_t sums[3] = {};
            found = false;
            if (s == 2) {
                pen.rule(SmallInt(pen.y + 5), 20, right);
                pen.down(2);
            }
            pen.centred(Str255(s == 1 ? "Medical Flexible Spending Account" : "Dependent Care Flexible Spending Account"),
                        true, Style(bold | italic));
            pen.down(2);
            // Centres the word on 425, over the two claim columns: at a width of 40 its right edge
            // falls at 445 and its left at 405.
            pen.right(SmallInt(425 + StringWidth(Str255("Claims")) / 2), Str255("Claims"), true, bold);
            pen.down();
            pen.left(20, Str255("Date"), false, bold);
            pen.left(75, Str255("Description"), false, bold);
            pen.right(350, Str255("Contribution"), false, bold);
            pen.right(450, Str255("Pending"), false, bold);
            pen.right(525, Str255("Claims Paid"), true, bold);
            pen.rule(SmallInt(pen.y + 5), 20, right);
            pen.down(2);
            for (const FlexPlanRegister& r : a.rows)
                if (r.account == s && (r.entryFlags & (1 << feDeposit))) {
                    // An opening entry passes date 0, which the line helper prints as an empty
                    // date.
                    line(r.entryFlags & (1 << feOpening) ? 0 : r.entryDate, Str255(r.description), r.amount, 0, 0);
                    sums[0] += r.amount;
                }
            for (const PendingFlexRec& c : a.claims)
                if (flexreports::SlotOfClaim(c.claimFlags) == s) {
                    line(c.claimDate, Str255(c.claimText), 0, c.claimAmount, 0);
                    sums[1] += c.claimAmount;
                }
            for (const FlexPlanRegister& r : a.rows)
                if (r.account == s && !(r.entryFlags & (1 << feDeposit))) {
                    line(r.entryDate, Str255(r.description), 0, 0, r.amount);
                    sums[2] += r.amount;
                }
            if (!found) {
                pen.left(25, Str255("This employee has no entries in the flex register."), true);
                pen.down();
                // An account without entries gets the message instead of a subtotal; the loop goes
                // on to the other account.
                continue;
            }
            // The rule, subtotal and balance need room for six lines; with less left they move to
            // a new page together.
            if (pen.y + 6 * pen.lineHeight > run.pageBottom()) run.NewPage();
            // The pen already stands one line below the last entry, so the rule is placed back up,
            // just under that entry.
            pen.rule(SmallInt(pen.y - pen.lineHeight + 5), SmallInt(310 - StringWidth(Str255("Contribution")) / 2), right);
            pen.down();
            pen.left(75, Str255("Subtotal"), false, bold);
            pen.right(350, Money(sums[0]), false, bold);
            pen.right(450, Money(sums[1]), false, bold);
            pen.right(525, Money(sums[2]), true, bold);
            pen.down();
            pen.left(75, Str255("Account Balance"), false, bold);
            // Contributions less paid claims: pending claims are left out here, while the
            // summary's current balance subtracts them.
            pen.right(525, Money(sums[0] - sums[2]), true, bold);
            pen.down();
        }
        pen.down(2);
        contact();
    };

    bool first = true;
    for (const auto& [name, e] : employees) {
        // Must be set before the new page or the header call below, since the header takes the
        // name and address from it.
        current = &e;
        if (!first) {
            run.NewPage();
        } else {
            run.header();
        }
        first = false;
        const Accounts a = ReadAccounts(name, variant);
        if (variant == 1) lose(a);
        if (variant == 2) summary(a, e);
        if (variant == 3) detail(a);
    }
    run.Finish();
}
