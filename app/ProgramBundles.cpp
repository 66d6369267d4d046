// The report bundles that print when the program closes: the question of
// dialog 269 with the period the bundles' reports cover, then each marked
// bundle printed in the reports folder's order.
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "app/Program.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/RListCustom.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kClosingDialog = 269;
// The item position picked in this menu is used directly as the period kind, so its items must
// stay in the order that ShowKind and ChosenPeriod number them, 1 to 6.
constexpr SmallInt kPeriodKindMenu = 603;
// Positions in this menu and the next are taken as the quarter and month numbers themselves, so
// item 4 here means the fourth quarter.
constexpr SmallInt kQuarterMenu = 9002;
constexpr SmallInt kMonthMenu = 9003;

// The marked bundles of the reports folder, in its catalog order.
std::vector<Str255> MarkedBundles() {
    std::vector<Str255> names;
    // A folder number of zero skips the loop altogether and gives an empty list, which the caller
    // treats as nothing to print.
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[3];
    for (SmallInt index = 1; folder != 0; ++index) {
        CatInfo info;
        GLOBALVARIABLES_THEERR = GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info);
        // The loop has no other end: the catalog index counts up from 1 until a lookup fails,
        // normally because it has passed the last entry. Bundles found before that are kept.
        if (GLOBALVARIABLES_THEERR != noErr) break;
        if (info.isFolder || info.finderInfo.fdCreator != FourCC("DivA") || info.finderInfo.fdType != FourCC("Bndl"))
            continue;
        const Str255 name(info.name);
        const SmallInt res = HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, folder, name, fsRdPerm);
        // A bundle file that cannot be opened is passed over and the scan goes on with the next
        // one.
        if (res == -1) continue;
        const SmallInt saved = CurResFile();
        UseResFile(res);
        // Get1Resource searches only the current resource file, so a resource of the same type and
        // number in another open file cannot mark this bundle. Its presence alone is the mark; the
        // contents are not looked at.
        Handle h = Get1Resource(FourCC("PrQt"), 128);
        if (h) {
            names.emplace_back(PStr<32>(name));
            ReleaseResource(h);
        }
        UseResFile(saved);
        CloseResFile(res);
        GLOBALVARIABLES_THEERR = noErr;
    }
    return names;
}

ControlHandle ItemControl(DialogPtr dialog, SmallInt item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(dialog, item, &c);
    return c;
}

// Gives 0 when the item has no control. No menu position is 0, so the dialog loop ignores it as a
// kind and ChosenPeriod refuses it as a quarter or month.
SmallInt PopupValue(DialogPtr dialog, SmallInt item) {
    ControlHandle c = ItemControl(dialog, item);
    return c ? GetControlValue(c) : SmallInt(0);
}

// Shows the items of a period kind (1 none, 2 year, 3 quarter, 4 month, 5 a date, 6 a range).
void ShowKind(DialogPtr dialog, SmallInt kind, MenuRef quarters, MenuRef months, SmallInt quarter, SmallInt month) {
    // Everything belonging to a kind is hidden first, so nothing of the previous kind stays
    // visible; kind 1 then shows nothing more.
    for (SmallInt item = 7; item <= 11; ++item) HideDialogItem(dialog, item);
    switch (kind) {
        case 2:
            ShowDialogItem(dialog, 11);
            SelectDialogItemText(dialog, 11, 0, 32767);
            break;
        case 3:
        case 4:
            // Quarter and month share item 7, so the right menu is attached again at each switch,
            // with the value last chosen for that kind.
            utilities::AttachPopupMenu(ItemControl(dialog, 7), kind == 3 ? quarters : months, kind == 3 ? quarter : month);
            ShowDialogItem(dialog, 7);
            break;
        case 5:
            ShowDialogItem(dialog, 8);
            SelectDialogItemText(dialog, 8, 0, 32767);
            break;
        case 6:
            for (SmallInt item : {8, 9, 10}) ShowDialogItem(dialog, item);
            SelectDialogItemText(dialog, 8, 0, 32767);
            break;
        default: break;
    }
}

// The period the dialog shows; false (with the reason) when its texts are no good.
bool ChosenPeriod(DialogPtr dialog, SmallInt kind, SmallInt quarter, SmallInt month, DateFormat& period,
                  Str255& problem) {
    // Starting afresh keeps fields of an earlier refused attempt out of the result. Kind 1 returns
    // exactly this default value.
    period = DateFormat{};
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    switch (kind) {
        case 2: {
            const SmallInt year = p7reports::YearOfText(utilities::DialogItemString(dialog, 11));
            if (year < 0) {
                problem = Str255("Please type the year of the reports, such as " + std::to_string(today.year) + ".");
                return false;
            }
            period.mode = DateMode::YTD;
            period.year = year;
            return true;
        }
        case 3:
            period.mode = DateMode::Quarter;
            // Quarters and months are those of the current year; one from an earlier year has to
            // be entered as a date range.
            period.year = today.year;
            period.quarter = quarter;
            return quarter >= 1 && quarter <= 4;
        case 4:
            period.mode = DateMode::Month;
            period.year = today.year;
            period.month = month;
            return month >= 1 && month <= 12;
        case 5:
        case 6: {
            LongWord first = 0, last = 0;
            const bool firstGood = UTILITIES_STRINGTOSECONDS(utilities::DialogItemString(dialog, 8), first);
            // For a single date, item 9 is hidden and not read, so text left in it cannot block
            // the answer.
            const bool lastGood = kind == 5 || UTILITIES_STRINGTOSECONDS(utilities::DialogItemString(dialog, 9), last);
            // Equal dates pass, giving a range of one day.
            if (!firstGood || !lastGood || (kind == 6 && last < first)) {
                problem = Str255(kind == 5 ? "Please type the date of the reports as MM/DD/YY."
                                           : "Please type the first and the last date of the reports as MM/DD/YY, "
                                             "the first not after the last.");
                return false;
            }
            DateTimeRec d{};
            SecondsToDate(first, &d);
            if (kind == 5) {
                period.mode = DateMode::Day;
                period.year = d.year;
                period.month = d.month;
                period.day = d.day;
            } else {
                // A range keeps both dates in seconds, whereas a single day is stored as year,
                // month and day.
                period.mode = DateMode::Tween;
                period.firstDate = first;
                period.lastDate = last;
            }
            return true;
        }
        default: return true;
    }
}

}  // namespace

bool PRINTCLOSINGBUNDLES() {
    // The bundles print every employee's figures: a login that may not
    // print a report is not offered them, and the quit goes on.
    if (!mainloops::CommandAllowed(kReportsMenu, kReportsPrintItem)) return true;
    const std::vector<Str255> bundles = MarkedBundles();
    InitCursor();
    if (bundles.empty()) return true;

    MenuRef kinds = GetMenu(kPeriodKindMenu);
    MenuRef quarters = GetMenu(kQuarterMenu);
    MenuRef months = GetMenu(kMonthMenu);
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2, December 11 / 3
    // + 1 = 4.
    SmallInt quarter = SmallInt((today.month - 1) / 3 + 1), month = today.month;

    const bool one = bundles.size() == 1;
    // Fills the dialog's text placeholders, so it must come before the dialog is shown. One bundle
    // gives "1", "", "it", "s"; three give "3", "s", "them", "ve".
    ParamText(Str255(std::to_string(bundles.size())), Str255(one ? "" : "s"), Str255(one ? "it" : "them"),
              Str255(one ? "s" : "ve"));
    DialogPtr dialog = GetNewDialog(kClosingDialog, nullptr, kFirstWindowOfClass);
    // Without the dialog nothing can be asked, so nothing prints and the quit goes on.
    if (!dialog) return true;
    SetDialogDefaultItem(dialog, 1);
    utilities::AttachPopupMenu(ItemControl(dialog, 6), kinds, 5);
    const Str255 date = utilities::ShortDateText(LongWord(now));
    utilities::SetDialogItemString(dialog, 8, date);
    utilities::SetDialogItemString(dialog, 9, date);
    utilities::SetDialogItemString(dialog, 11, Str255(std::to_string(today.year)));
    // Must agree with the value 5 given to the popup above, since later choices are compared with
    // it.
    SmallInt kind = 5;
    ShowKind(dialog, kind, quarters, months, quarter, month);
    HideDialogItem(dialog, 12);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    SelectDialogItemText(dialog, 8, 0, 32767);

    DialogItemIndex hit = 0;
    DateFormat period{};
    // Items 1 to 3 end the dialog: 1 prints, 2 quits without printing, 3 cancels the quit.
    while (hit < 1 || hit > 3) {
        hit = utilities::NextModalDialogItem(dialog, {utilities::EscapeKey::Ignored});
        if (hit == 6) {
            const SmallInt chosen = PopupValue(dialog, 6);
            // Choosing the same kind again changes nothing. Switching kinds only hides and shows
            // the fields, so dates and year already typed are kept.
            if (chosen != kind && chosen >= 1) {
                kind = chosen;
                ShowKind(dialog, kind, quarters, months, quarter, month);
            }
        } else if (hit == 7) {
            (kind == 3 ? quarter : month) = PopupValue(dialog, 7);
        } else if (hit == 1) {
            Str255 problem;
            if (!ChosenPeriod(dialog, kind, quarter, month, period, problem)) {
                utilities::StopMessage(problem);
                // Clearing the hit keeps the loop running, so the user can correct the entry in
                // the same dialog.
                hit = 0;
            }
        }
    }
    HideWindow(GetDialogWindow(dialog));
    DisposeDialog(dialog);
    // The menus go after the dialog, whose popup controls use them.
    for (MenuRef m : {kinds, quarters, months})
        if (m) DisposeMenu(m);

    if (hit == 2) return true;
    if (hit == 3) return false;
    // The bundles print over the period chosen; the one in force before comes back afterwards.
    const DateFormat before = GLOBALVARIABLES_THEDATEMODE;
    // RLISTCUSTOM_PRINTBUNDLE is given no period, so the choice is set in this global for the run.
    GLOBALVARIABLES_THEDATEMODE = period;
    bool result = true;
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        // The second argument is true for the first bundle only. A false result leaves the
        // remaining bundles unprinted and cancels the quit; leaving by break rather than return
        // makes sure the earlier period is still restored below.
        if (!RLISTCUSTOM_PRINTBUNDLE(bundles[i], i == 0, nullptr)) {
            result = false;
            break;
        }
    }
    GLOBALVARIABLES_THEDATEMODE = before;
    return result;
}
