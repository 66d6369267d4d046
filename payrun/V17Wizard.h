// The process-payroll wizard: a second way to run one payroll, in five
// stages (1 the queued checks, 2 the accounting link of the payroll, 3 the
// liability payments, 4 their accounting link, 5 the reports).
//
// The stage now open and the rights test before a stage, the printing and
// posting of the queued checks the employee list marked, and the overtime
// arithmetic of the check view.
#pragma once

#include <array>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "payrun/QueueUtils.h"
#include "platform/MacTypes.h"

// Stage now open: 0 none, 1 to 5.
extern SmallInt V17WIZARD_G_PPWIZARDCURRENTSTAGE;
// The quick-help page of the open stage (400 + the stage), which the
// wizard's help button shows.
extern SmallInt V17WIZARD_V17CURRENTHELPID;

// Whether stage may be opened: the liabilities (3) and reports (5) stages
// are refused, with the tabs' refusal, to a restricted user without the
// rights of the Liabilities and Reports tabs.
bool V17WIZARD_STAGEALLOWED(SmallInt stage);

// Prints, deposits and records the queued checks by each entry's process
// choice (1 print, 2 direct deposit, 3 record only), in queue order, after
// the print options. A check marked for recalculation is calculated again
// from its employee's settings first. Each check is posted as it is printed
// or recorded, and
// its entry is emptied at once, so that a rerun never posts it again. A
// cancel ends the run after the current check; a check that cannot be
// posted ends it too and is told: either way the unposted entries stay and
// the result is false. True when every marked check was posted: the caller
// may then delete the queue. After printed checks the user is asked whether
// they printed correctly (V17WIZARD_V17HANDLEAFTERQUEUE). Nothing marked is
// told, and false.
bool V17WIZARD_V17PRINTQUEUE();

// After the queue was printed: asks whether the checks printed correctly;
// until the answer is yes, the printed checks are printed again under the
// numbers they were posted with (nothing is posted again, no number is
// used up). True.
bool V17WIZARD_V17HANDLEAFTERQUEUE(const std::vector<queueutils::QueuedCheck>& printed);

// The overtime or double-overtime amount of a check-view row, in cents:
// the rate (cents an hour) times the hours (thousandths), in integers, cut
// toward zero as the calculation cuts its differential amounts.
int64_t V17WIZARD_OVERTIMEAMOUNT(LongInt rateCents, LongInt hoursThousandths);

// ---- Liability payments ----------------------------------------------------------

// One row of the liabilities page as the user left it: record or print
// (the two exclude each other) and the amount typed to pay.
struct V17LiabilityChoice {
    bool record = false;
    bool print = false;
    Str255 typed;
    SmallInt period = 1;  // the period the payment is for (1 the year, 2-5 quarters, 6-17 months)
};

// The amount typed to pay, in cents; false for an empty, zero, negative or
// unreadable amount.
bool V17WIZARD_TYPEDLIABILITYAMOUNT(const Str255& text, LongInt& cents);

// Spreads amount over a payment's items in proportion to what each is due
// (due[i], cents): each share rounded down, the cents left over given one
// by one to the items with the largest remainders, so that the shares add
// up to amount. With nothing due the whole amount goes to the first item
// named (itemNamed[i]).
std::array<LongInt, 10> V17WIZARD_SPREADLIABILITYAMOUNT(const std::array<LongInt, 10>& due,
                                                        const std::array<bool, 10>& itemNamed, LongInt amount);

// Prints or records the chosen rows' payments of the liability look-up list
// (row k is its entry k + 1), each for the amount typed, spread over its
// items, dated date, into the check register and the liability registers.
// An amount that cannot be paid is told before anything is written; nothing
// chosen is told. A payment that cannot be printed or posted is told and
// ends the run (those before it stand). True when every chosen payment was
// posted.
bool V17WIZARD_V17PRINTLIABILITYCHECKS(const std::vector<V17LiabilityChoice>& rows, LongWord date);

// ---- The window ------------------------------------------------------------------

constexpr SmallInt kPPWizardDialog = 22010;
// The item lists the stages append after the window's first 15 items.
constexpr SmallInt kPPWizardStage1Items = 22011;
constexpr SmallInt kPPWizardLinkItems = 22012;
constexpr SmallInt kPPWizardLiabilityItems = 22013;
constexpr SmallInt kPPWizardReportsItems = 22015;

// The wizard window while it is open (nil otherwise).
extern DialogPtr V17WIZARD_G_V17PROCESSPAYROLLWINDOW;
// The frames drawn around the parts of the pages: the accounting-link
// page's area (stages 2 and 4), the liabilities page's heading and columns
// (the first six) and the reports page's heading and columns (the first
// four), taken from the pages' hidden placeholder items.
extern Rect V17WIZARD_G_PPWIZARDSTAGE2DRAWRECT;
extern std::array<Rect, 7> V17WIZARD_G_PPWIZARDSTAGE3DRAWRECTS;
extern std::array<Rect, 5> V17WIZARD_G_PPWIZARDSTAGE5DRAWRECTS;

// Opens the wizard on stage GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE and runs it
// until it is closed.
void V17WIZARD_OPENV17PPWIZARD();
// From the start wizard's File menu: no stage is open before.
void OpenV17PPWizardExternal();
// Closes the open stage and opens stage (0 closes only). A stage the user
// has no right to is refused; the open one then stays. The stage opened is
// remembered for the company ('LpST').
void V17WIZARD_OPENV17PPSTEP(SmallInt stage);
// The File menu's print item: stage 1's print, deposit and record.
void HandleV17PPWizardStep1PrintAll();
// The script runner's pay run, without any window: every employee of the
// employee list gets a check in the payroll queue (a queue left from before
// is replaced when GLOBALVARIABLES_G_SCRIPTINGOVERWRITE is set, else paid as
// it stands), and every queued check is printed
// (GLOBALVARIABLES_G_SCRIPTINGPRINTCHECKS) or recorded, direct deposits
// deposited, each posted once. True when every check was posted and the
// queue is gone.
bool V17WIZARD_V17PROCESSPAYROLLSCRIPTING();
// The main loop's idle time while the wizard shows: the caret of its text
// field blinks. True when there is one.
bool V17WIZARD_HANDLEV17PPWIZARDTEIDLE();
// Reloads the selected employee's queued check (after hours were imported).
void V17ReloadCurrentEmployee();

// ---- The start wizard --------------------------------------------------------------

constexpr SmallInt kStartWizardDialog = 22000;

// True while the start wizard is the window shown.
extern bool V17WIZARD_G_SHOWINGV17WIZARD;

// Shows the start wizard (GLOBALVARIABLES_V17WIZARDWINDOW) over the hidden
// main window, as the program's start-up ends; the main loop gives it its
// events (V17WIZARD_HANDLEV17WIZARD) until the user goes to a tab.
void V17WIZARD_OPENV17WIZARD();
// Closes the start wizard (when it shows) and puts back the menu bar shown
// before it.
void V17WIZARD_CLOSEV17WIZARD();
// An event in or for the start wizard's window: its buttons lead to the
// process-payroll wizard, the time cards, the account links or a tab of the
// main window. False when the event is not the start wizard's.
bool V17WIZARD_HANDLEV17WIZARD(EventRecord& event);
// Shows the start wizard and runs it until the user goes to a tab; its
// first button runs the process-payroll wizard.
void V17WIZARD_REOPENV17WIZARD();
// A tab of the main window chosen while the start wizard shows in the main
// loop (a toolbar tab): the start wizard closes and the main window shows the
// tab, as the wizard's own buttons lead there. False (nothing done) when the
// start wizard is not shown.
bool V17WIZARD_LEAVEFORTAB(SmallInt mode);
// Leaves for the tab of the start wizard's File menu item (2 Employees,
// 3 Payroll Items, 4 Liabilities, 5 Reports, 6 Human Resources, 7 Company).
void SwitchModeFromPPWizard(SmallInt item);
