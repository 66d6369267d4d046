/*
 * Asks for a deposit type and prints the check register's matching deposits with their total. The
 * dialog step turns the popup choice into a menu 409 number and a type name, then passes both to
 * the printing step, which can also be called directly. Printing measures its columns once, after
 * the report font is set, and uses one header routine for each page.
 */
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/V10Reports.h"
#include "reports/standard/ZeruvuReports.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {
constexpr SmallInt kDepositDialog = 181;
constexpr SmallInt kDepositTypeItem = 4;
constexpr SmallInt kDepositTypeMenu = 409;
}  // namespace

void ZERUVUREPORTS_TAXDEPOSITSUMMARY(WhereMode where) {
    MenuRef menu = GetMenu(kDepositTypeMenu);
    if (!menu) return;
    DeleteMenuItem(menu, 1);
    // Deletes item 1 again because the second item has moved up into its place. The menu then
    // starts at its old item 3.
    DeleteMenuItem(menu, 1);
    DialogPtr dialog = GetNewDialog(kDepositDialog, nullptr, WindowPtr(-1));
    if (!dialog) {
        DisposeMenu(menu);
        return;
    }
    SetDialogDefaultItem(dialog, 1);
    ControlHandle popup = nullptr;
    GetDialogItemAsControl(dialog, kDepositTypeItem, &popup);
    utilities::AttachPopupMenu(popup, menu, 1);
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) hit = utilities::NextModalDialogItem(dialog);
    // Read while the dialog is still open, since the control is disposed of with it. Without a
    // popup the first type is taken.
    const SmallInt choice = popup ? GetControlValue(popup) : 1;
    Str255 typeName;
    GetMenuItemText(menu, choice, typeName);
    DisposeDialog(dialog);
    DisposeMenu(menu);
    // Adds back the two deleted items: popup choice 1 is type 3 of the full menu.
    if (hit == 1) ZERUVUREPORTS_PRINTTAXDEPOSIT(SmallInt(choice + 2), typeName, where);
}

void ZERUVUREPORTS_PRINTTAXDEPOSIT(SmallInt depositType, const Str255& typeName, WhereMode where) {
    using reportframe::Money;
    const bool text = where == TextFile;
    reportframe::Pen pen{text, 0, 15, 0};
    // "Federal 941 Deposit" gives "Federal 941 Tax Deposit Summary", not "… Deposit Tax Deposit …".
    std::string_view kind = typeName.bytes();
    if (constexpr std::string_view kDeposit = " Deposit"; kind.ends_with(kDeposit)) kind.remove_suffix(kDeposit.size());
    const Str255 title = Str255::fromBytes(kind) + Str255(" Tax Deposit Summary");
    // Asked before any port or page is set up, so backing out here leaves nothing to undo.
    if (text && !reportutils::AskForTextReportFile(title, pen.fileRef)) return;
    GrafPtr saved = nullptr;
    // The current port must be noted before the report's own port is made, so that FinishRun can
    // be given both.
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    // The 80 held back leave room for the closing lines, which are printed without a page test.
    const SmallInt bottom = SmallInt(reportframe::PrinterPageBottom() - 80);
    reportutils::StartReportPage();
    pen.lineHeight = reportframe::SetReportFont(text);
    const SmallInt date = StringWidth(Str255("77/77/77"));
    // Here n, d, a and f are right edges and p is a left edge, each built on the one before. If
    // "888888" is 36 wide and a date 48, n is 46, d is 46 + 48 + 10 = 104 and p is 114.
    const SmallInt n = SmallInt(StringWidth(Str255("888888")) + 10);
    const SmallInt d = SmallInt(n + date + 10);
    const SmallInt p = SmallInt(d + 10);
    const SmallInt a =
        SmallInt(p + StringWidth(Str255("Pennsylvania Department of Revenue")) + 10 + StringWidth(Str255("999,999.99")));
    const SmallInt f = SmallInt(a + 2 * (date + 10));
    auto header = [&] {
        pen.y = 15;
        pen.centred(title, true);
        pen.down(2);
        pen.right(n, Str255("Number"), false, underline);
        pen.right(d, Str255("Date"), false, underline);
        pen.left(p, Str255("Paid To"), false, underline);
        pen.right(a, Str255("Amount"), false, underline);
        pen.right(f, Str255("Deposit for"), true, underline);
        pen.down();
    };
    header();
    // The deposits written in the date limit, whatever period they pay.
    OSErr err = noErr;
    int64_t total = 0;
    for (const V9Register& e : v10reports::RegisterEntries(&err)) {
        // Voided deposits are skipped before the sum, so they reach neither the list nor the
        // total.
        if (e.depositKind != depositType || e.flags & (1 << kRegFlagVoid) || !v10reports::PaymentInLimit(e)) continue;
        pen.right(n, v10reports::CheckNumberText(e));
        pen.right(d, reportframe::ShortDate(e.date));
        pen.left(p, Str255(e.payee));
        pen.right(a, Money(e.amount));
        total += e.amount;
        Str255 covered = reportframe::ShortDate(e.periodStart);
        // A period of a single day prints one date instead of the same date twice.
        if (e.periodEnd != e.periodStart) covered = covered + Str255(" - ") + reportframe::ShortDate(e.periodEnd);
        pen.right(f, covered, true);
        pen.down();
        // Tested after the row is drawn, so the break makes room for the next one.
        if (pen.y > bottom) {
            reportutils::EndReportPage();
            reportutils::StartReportPage();
            pen.lineHeight = reportframe::SetReportFont(text);
            header();
        }
    }
    // A missing register file (fnfErr) counts as having no deposits and gives a total of zero.
    // Other errors print a warning line, and the total still follows.
    if (err != noErr && err != fnfErr) {
        pen.left(p, Str255("The check register could not be read (error ") + Str255(std::to_string(err)) +
                        Str255("): the deposits listed may be incomplete."),
                 true);
        pen.down();
    }
    pen.down();
    pen.left(p, Str255("Total"), false, bold);
    pen.right(a, Money(total), true, bold);
    // The last page is still open at this point, as only the page break above closes one.
    pageframe::FinishRun(where, port, saved, pen.fileRef);
}
