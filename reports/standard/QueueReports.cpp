// The reports of the payroll queue: the summary by check and the hours.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "payrun/QueueUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/standard/NewReports.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kQueueTotalsDialog = 134;
constexpr SmallInt kQueueHoursDialog = 180;
constexpr SmallInt kLandscapeAlert = 714;
constexpr ResType kHoursChoiceType = FourCC("HMch");
constexpr SmallInt kFirstHoursMenu = 180;

// A report of one line per queued check: the pages, the header drawn on
// each, the page break and the end.
class QueuePages {
public:
    // Nothing is opened yet; column widths are to be measured after Start, which makes the port
    // and sets its font.
    QueuePages(WhereMode where, SmallInt bottomMargin) : where_(where), margin_(bottomMargin) {
        pen.text = where == TextFile;
    }
    // Leaves the first header to the caller, who needs the port's font to place the columns before
    // setting header. After a true result Finish has to be called, since no destructor does it.
    bool Start(const char* fileName) {
        // Held by the object, so the name lasts until after Finish has delivered the pages.
        named_.emplace(Str255(fileName));
        if (pen.text && !reportutils::AskForTextReportFile(Str255(fileName), pen.fileRef)) return false;
        GetPort(&saved_);
        port_ = reportutils::NewReportDrawingPort();
        bottom_ = SmallInt(reportframe::PrinterPageBottom() - margin_);
        reportutils::StartReportPage();
        pen.lineHeight = reportframe::SetReportFont(pen.text);
        return true;
    }
    void Header() {
        pen.y = 15;
        if (header) header();
    }
    void Flow() {
        if (pen.y <= bottom_) return;
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        pen.lineHeight = reportframe::SetReportFont(pen.text);
        Header();
    }
    void Finish() {
        pageframe::FinishRun(where_, port_, saved_, pen.fileRef);
    }
    std::function<void()> header;
    reportframe::Pen pen;

private:
    WhereMode where_;
    SmallInt margin_;
    GrafPtr saved_ = nullptr;
    GrafPtr port_ = nullptr;
    SmallInt bottom_ = 0;
    std::optional<reportutils::PreviewName> named_;  // the preview's title names the report
};

// Points into the shared defaults, not a copy, so a write through it changes the settings for the
// whole program; null when they are not loaded.
DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
}

Str255 EmployeeName(const Str255& file, Str255* ssn = nullptr) {
    SmallInt ref = 0;
    NewRecord e{};
    // An employee who cannot be read is shown by file name, and ssn then keeps the caller's value.
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], file, fsRdPerm, &ref) != noErr) return file;
    LongInt count = sizeof e;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord"));
    FSClose(ref);
    if (err != noErr) return file;
    if (ssn) *ssn = Str255(e.ssn);
    return Str255(e.name);
}

// The queued checks that will be paid: with lines and a processing choice
// above 0.
std::vector<queueutils::QueuedCheck> ChecksToPay() {
    std::vector<queueutils::QueuedCheck> checks;
    // The temporary queue lives for the whole loop, so its checks can be moved out instead of
    // copied.
    for (queueutils::QueuedCheck& c : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]))
        if (c.entry.end > c.entry.start && c.entry.process > 0) checks.push_back(std::move(c));
    return checks;
}

// The destination the queue reports remember (printer, text file or else the screen).
WhereMode RememberedQueueDestination() {
    const DefaultBlock* d = Defaults();
    // Tested first, so printing wins if both bits are set.
    if (d && CARBONSUPPORT_BTST(d->prefFlags, pfQueueReportPrint)) return Printer;
    if (d && CARBONSUPPORT_BTST(d->prefFlags, pfQueueReportExport)) return TextFile;
    return Screen;
}

std::vector<Str255> IncomeTitles() {
    // The position in the result is the item index that queue lines carry, so nothing may be
    // skipped or sorted here.
    std::vector<Str255> titles;
    if (const DefaultBlock* d = Defaults())
        for (const IncWithRec& item : pageframe::ReadItemFile(Str255(d->fileNames[kFileIncomeItems])))
            titles.push_back(Str255(item.title));
    return titles;
}

}  // namespace

namespace newreports {

// Items 1 and 2 end the dialog, 5 to 7 pick the destination, and hits not handled here go to
// extra. where follows every pick, so after a cancel it may hold a choice that was not confirmed;
// callers go by the result. The caller still owns the dialog and disposes of it.
bool RunDestinationDialog(DialogPtr dialog, DialogItemIndex pageSetup, bool retitle, WhereMode& where,
                          const std::function<void(DialogItemIndex)>& extra) {
    DefaultBlock* d = Defaults();
    auto select = [&](WhereMode w) {
        where = w;
        // Relies on the order of WhereMode: item 5 stands for value 0, item 6 for 1 and item 7 for
        // 2.
        for (int i = 0; i < 3; ++i) utilities::SetCheckBox(dialog, DialogItemIndex(5 + i), i == int(w));
        if (!retitle) return;
        ControlHandle ok = nullptr, setup = nullptr;
        GetDialogItemAsControl(dialog, 1, &ok);
        GetDialogItemAsControl(dialog, pageSetup, &setup);
        if (ok) SetControlTitle(ok, Str255(w == Printer ? "Print" : w == TextFile ? "Export" : "View"));
        // Page setup has no bearing on a text file; 255 makes the control inactive.
        if (setup) HiliteControl(setup, w == TextFile ? 255 : 0);
    };
    select(where);
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    for (;;) {
        hit = utilities::NextModalDialogItem(dialog);
        if (hit == 1 || hit == 2) break;
        if (hit >= 5 && hit <= 7)
            select(WhereMode(hit - 5));
        else if (hit == pageSetup)
            CARBONSUPPORT_HANDLEPAGESETUP();
        else if (extra)
            extra(hit);
    }
    if (d && hit == 1) {
        // Both bits are cleared before one is set, so this leaves at most one on; the screen is
        // stored as neither.
        d->prefFlags = (d->prefFlags & ~((LongInt(1) << pfQueueReportPrint) | (LongInt(1) << pfQueueReportExport))) |
                       (where == Printer ? LongInt(1) << pfQueueReportPrint : 0) |
                       (where == TextFile ? LongInt(1) << pfQueueReportExport : 0);
    }
    return hit == 1;
}

// Has to run before the pages are started, because Start takes the page bottom from the paper
// chosen here. The report goes ahead whatever the answer.
void AskForLandscape(WhereMode where) {
    if (where == TextFile) return;
    const Rect page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    if (page.right >= page.bottom) return;
    ParamText(Str255("This report should be printed in \"Landscape\" mode.  Do you want to open Page Setup?"), Str255(),
              Str255(), Str255());
    if (CautionAlert(kLandscapeAlert, nullptr) == 1) CARBONSUPPORT_HANDLEPAGESETUP();
}

}  // namespace newreports

void NEWREPORTS_QUEUETOTALS() {
    DialogPtr dialog = GetNewDialog(kQueueTotalsDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    WhereMode where = RememberedQueueDestination();
    const bool go = newreports::RunDestinationDialog(dialog, 8, true, where);
    // Disposed of before the report starts, so that the report cannot save this dialog's port and
    // restore it later.
    DisposeDialog(dialog);
    if (!go) return;
    newreports::AskForLandscape(where);
    NEWREPORTS_QUEUELINE(where);
}

void NEWREPORTS_QUEUELINE(WhereMode where) {
    QueuePages pages(where, 80);
    if (!pages.Start("Queue Summary")) return;
    reportframe::Pen& pen = pages.pen;
    const SmallInt money = SmallInt(StringWidth(Str255("999,999.99")) + 3);
    // x[0] and x[1] are left edges, x[2] to x[9] the right edges of the eight amounts, so the
    // first amount needs room for the SSN as well as its own width.
    SmallInt x[10] = {5};
    x[1] = SmallInt(x[0] + StringWidth(Str255("Mmmmmmmmmmm Mmmmmmmmmmm")));
    x[2] = SmallInt(x[1] + StringWidth(Str255("222-22-2222")) + money);
    for (int i = 3; i < 10; ++i) x[i] = SmallInt(x[i - 1] + money);
    static const char* const kTitles[] = {"Gross", "Federal", "State", "Local", "FICA", "Misc", "Pension", "Net Pay"};
    pages.header = [&] {
        pen.centred(Str255("Queue Summary"), true, underline);
        pen.down(2);
        pen.left(x[0], Str255("Name"), false, underline);
        pen.left(x[1], Str255("SSN"), false, underline);
        for (int i = 0; i < 8; ++i) pen.right(x[i + 2], Str255(kTitles[i]), i == 7, underline);
        pen.down();
    };
    pages.Header();
    int64_t totals[8] = {};
    // Checks marked not to be paid are left out, as in the other queue reports.
    for (const queueutils::QueuedCheck& c : ChecksToPay()) {
        // Slots follow kTitles. Gross and net come from the queue entry, while the six between are
        // summed from its lines.
        int64_t v[8] = {c.entry.gross, 0, 0, 0, 0, 0, 0, c.entry.net};
        for (const QueueRec& q : c.rows) {
            if (q.kind != ytdDeduction) continue;
            const LongInt t = q.typeWord;
            // The first matching bit decides: a type word of 9 (bits 1 and 8) counts as Federal, 6
            // as FICA, and 0 falls through to Misc.
            const int column = t & 1 ? 1 : t & 6 ? 4 : t & 64 ? 6 : t & 8 ? 2 : t & 16 ? 3 : 5;
            v[column] += q.amount;
        }
        Str255 ssn;
        const Str255 name = EmployeeName(Str255(c.entry.employee), &ssn);
        pen.left(x[0], name);
        pen.left(x[1], ssn);
        for (int i = 0; i < 8; ++i) {
            pen.right(x[i + 2], reportframe::Money(v[i]), i == 7);
            totals[i] += v[i];
        }
        pen.down();
        pages.Flow();
    }
    pen.down();
    // The totals follow the last Flow, so they may run into the bottom margin but do not start a
    // new page.
    pen.left(x[0], Str255("Totals:"));
    // An empty field keeps the totals under their columns in the text file.
    pen.left(x[1], Str255());
    for (int i = 0; i < 8; ++i) pen.right(x[i + 2], reportframe::Money(totals[i]), i == 7);
    pen.down();
    pages.Finish();
}

// Builds the income menus, sets them to the stored picks, runs the dialog, stores the new picks on
// OK, removes the menus and only then prints, so no menu or dialog is left while the report runs.
void ZERUVUREPORTSII_QUEUEHOURS() {
    MenuRef menus[3] = {};
    const std::vector<Str255> incomes = IncomeTitles();
    for (int i = 0; i < 3; ++i) {
        menus[i] = GetMenu(SmallInt(kFirstHoursMenu + i));
        if (!menus[i]) continue;
        // The -1 adds the menu for use by a popup control without showing it in the menu bar.
        InsertMenu(menus[i], -1);
        for (const Str255& title : incomes) {
            // AppendMenu gives characters such as ( ; and / a special meaning, so the item is
            // added with a plain text and the title set afterwards, where it is taken literally.
            AppendMenu(menus[i], Str255("Deruvud"));
            SetMenuItemText(menus[i], CountMenuItems(menus[i]), title);
        }
    }
    // Item 1 is the fallback when nothing is stored or the stored item no longer exists.
    SmallInt values[3] = {1, 1, 1};
    {
        newprefs::PayDefaultsFork fork;
        for (int i = 0; fork.ok() && i < 3; ++i)
            if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kHoursChoiceType, SmallInt(kFirstHoursMenu + i),
                                                            Str255("IntHandle"))) {
                SmallInt stored = 0;
                if (GetHandleSize(h) >= Size(sizeof stored)) std::memcpy(&stored, *h, sizeof stored);
                ReleaseResource(h);
                // Incomes start at menu item 3, so income 4 is item 7. The upper test catches a
                // stored index beyond a list that has become shorter.
                if (menus[i] && stored + 3 >= 1 && stored + 3 <= CountMenuItems(menus[i]))
                    values[i] = SmallInt(stored + 3);
            }
    }
    DialogPtr dialog = GetNewDialog(kQueueHoursDialog, nullptr, WindowPtr(-1));
    bool go = false;
    WhereMode where = Screen;
    SmallInt choices[3] = {};
    if (dialog) {
        SetDialogDefaultItem(dialog, 1);
        HideDialogItem(dialog, 16);
        HideDialogItem(dialog, 17);
        ControlHandle popups[3] = {};
        for (int i = 0; i < 3; ++i) {
            GetDialogItemAsControl(dialog, DialogItemIndex(13 + i), &popups[i]);
            utilities::AttachPopupMenu(popups[i], menus[i], values[i]);
        }
        go = newreports::RunDestinationDialog(dialog, 8, false, where);
        // Turns menu items back into income indexes: item 3 becomes 0, items 1 and 2 become -2 and
        // -1, which match no income. Read before the dialog goes, because its controls go with it.
        for (int i = 0; i < 3; ++i) choices[i] = SmallInt((popups[i] ? GetControlValue(popups[i]) : 1) - 3);
        DisposeDialog(dialog);
    }
    if (go) {
        newprefs::PayDefaultsFork fork;
        for (int i = 0; fork.ok() && i < 3; ++i)
            newprefs::PutResource(kHoursChoiceType, SmallInt(kFirstHoursMenu + i), "", &choices[i], sizeof choices[i],
                                  "IntHandle");
    }
    for (int i = 0; i < 3; ++i)
        if (menus[i]) {
            // Taken out of the menu list before its memory is released, and after the dialog whose
            // popups used it.
            DeleteMenu(SmallInt(kFirstHoursMenu + i));
            DisposeMenu(menus[i]);
        }
    if (go) ZERUVUREPORTSII_QUEUEHOURSLINE(where, choices[0], choices[1], choices[2]);
}

// The choices are income indexes from 0; one outside the list gives a column titled (none).
void ZERUVUREPORTSII_QUEUEHOURSLINE(WhereMode where, SmallInt choice1, SmallInt choice2, SmallInt choice3) {
    QueuePages pages(where, 40);
    if (!pages.Start("Queue Hours Report")) return;
    reportframe::Pen& pen = pages.pen;
    const SmallInt money = SmallInt(StringWidth(Str255("999,999.99")) + 3);
    SmallInt x[8] = {5};
    x[1] = SmallInt(x[0] + StringWidth(Str255("Mmmmmmmmmmm Mmmmmmmmmmm")) + money);
    for (int i = 2; i < 8; ++i) x[i] = SmallInt(x[i - 1] + money);
    // The chosen columns are titled with the incomes chosen.
    const std::vector<Str255> incomes = IncomeTitles();
    auto titleOf = [&](SmallInt choice, const char* none) {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        return choice >= 0 && std::size_t(choice) < incomes.size() ? incomes[std::size_t(choice)] : Str255(none);
    };
    const Str255 titles[7] = {Str255("Regular"),          Str255("Overtime"),           Str255("D. Overtime"),
                              titleOf(choice1, "(none)"), titleOf(choice2, "(none)"), titleOf(choice3, "(none)"),
                              Str255("Other")};
    pages.header = [&] {
        pen.centred(Str255("Queue Hours Summary"), true, underline);
        pen.down(2);
        pen.left(x[0], Str255("Name"), false, underline);
        for (int i = 0; i < 7; ++i) pen.right(x[i + 1], titles[i], i == 6, underline);
        pen.down();
    };
    pages.Header();
    int64_t totals[7] = {};
    for (const queueutils::QueuedCheck& c : ChecksToPay()) {
        int64_t v[7] = {};
        for (const QueueRec& q : c.rows) {
            // The detail report passes the hours field of these kinds to LineTips, so it is not
            // counted as working time here.
            if (q.kind == ytdDeduction || q.kind == ytdEmployer) continue;
            if (q.kind == ytdGeneral) {
                if (q.item >= 1 && q.item <= 3) v[q.item - 1] += q.hours;
                continue;
            }
            // An income line can hold three sets of hours: with 40, 5 and 2, the 5 goes to
            // Overtime, the 2 to D. Overtime and the 40 to the column of its item.
            v[1] += q.hours2;
            v[2] += q.hours3;
            // The first match wins, so if two choices name the same income the later column stays
            // at zero.
            v[q.item == choice1 ? 3 : q.item == choice2 ? 4 : q.item == choice3 ? 5 : 6] += q.hours;
        }
        pen.left(x[0], EmployeeName(Str255(c.entry.employee)));
        for (int i = 0; i < 7; ++i) {
            pen.right(x[i + 1], reportframe::Hours(v[i]), i == 6);
            totals[i] += v[i];
        }
        pen.down();
        pages.Flow();
    }
    pen.down();
    pen.left(x[0], Str255("Totals:"));
    for (int i = 0; i < 7; ++i) pen.right(x[i + 1], reportframe::Hours(totals[i]), i == 6);
    pages.Finish();
}

namespace {

constexpr SmallInt kQueueSummaryDialog = 1231;

// The sums of one item over the queue; items are told apart by name (case
// and diacritical marks ignored) and line kind.
struct QueueItemTotal {
    Str255 name;
    SmallInt kind = 0;
    // Income fills hours; the other sections fill wages, taken from the line's rate, and tips.
    int64_t amount = 0, wages = 0, tips = 0, hours = 0;
};

// The section of a line kind: 0 income (also the built-in pay lines), 1
// deductions, 2 employer paid.
int QueueSection(SmallInt kind) { return kind == ytdDeduction ? 1 : kind == ytdEmployer ? 2 : 0; }

// Built-in pay lines are named from the table; the rest are looked up in the item file recorded in
// the check's own entry, and each such call reads that file again. An unknown item gives an empty
// name.
Str255 QueueLineName(const QueueIndexRec& entry, const QueueRec& line) {
    static const char* const kSummary[] = {"Regular Pay",        "Regular Overtime", "Regular D. Overtime",
                                           "Regular Commission", "Regular Bonus",    "EIC Payment"};
    if (line.kind == ytdGeneral) return line.item >= 1 && line.item <= 6 ? Str255(kSummary[line.item - 1]) : Str255();
    const int file = line.kind == ytdDeduction ? 4 : line.kind == ytdEmployer ? 5 : 3;
    return pageframe::ItemTitle(Str255(entry.fileNames[file]), line.item);
}

// The column titles of a section: tips (deductions), wages or hours, amount.
void QueueColumnTitles(reportframe::Pen& pen, int section) {
    // These edges have to match the ones used for the rows in ZERUVUREPORTSII_READQUEUEDETAIL, or
    // titles and figures drift apart.
    if (section == 1) pen.right(300, Str255("Tips:"));
    pen.right(400, Str255(section == 0 ? "Hours:" : "Wages:"));
    pen.right(500, Str255("Amount:"), true);
}

}  // namespace

// Walks the queue once, printing each check with its lines by section unless totalsOnly is set,
// while collecting one total per item. The closing totals then print from that collection, so both
// parts leave out the same lines.
void ZERUVUREPORTSII_READQUEUEDETAIL(WhereMode where, bool totalsOnly) {
    QueuePages pages(where, 80);
    if (!pages.Start("Queue Summary")) return;
    reportframe::Pen& pen = pages.pen;
    using reportframe::Money;
    SmallInt pageNumber = 1;
    pages.header = [&] {
        pen.centred(Str255("Payroll Queue Detail"), true);
        pen.down();
        pen.centred(Str255("Printed on ") + reportframe::Today());
        // The count goes up inside the header, so the header has to run exactly once per page.
        pen.right(SmallInt(reportframe::PageRight() - 40), Str255("Page ") + Str255(std::to_string(pageNumber++)),
                  true);
        pen.down();
        pen.rule(SmallInt(pen.y - 5), 20, SmallInt(reportframe::PageRight() - 20));
        pen.down();
    };
    pages.Header();
    std::vector<QueueItemTotal> totals;
    int64_t gross = 0, net = 0;
    Str255 continued;
    auto flow = [&] {
        // Same limit as the margin given to pages, because the continuation line belongs only
        // under a header that pages.Flow has just drawn; change both together.
        if (pen.y <= reportframe::PrinterPageBottom() - 80) return;
        pages.Flow();
        if (!continued.empty()) {
            pen.left(20, Str255("File: ") + continued + Str255(" (continued)"), true, bold);
            pen.down();
        }
    };
    auto heading = [&](int section, bool textGap) {
        static const char* const kNames[] = {"Income Sources:", "Deductions:", "Employer Paid:"};
        pen.down();
        if (pen.text && textGap) pen.endLine();
        pen.left(30, Str255(kNames[section]), false, italic);
        TextFace(italic);
        QueueColumnTitles(pen, section);
        TextFace(normal);
        pen.down();
    };
    for (const queueutils::QueuedCheck& c : ChecksToPay()) {
        gross += c.entry.gross;
        net += c.entry.net;
        const Str255 file(c.entry.employee);
        if (!totalsOnly) {
            if (pen.text) {
                pen.endLine();
                pen.endLine();
            }
            pen.left(20, Str255("File: ") + file, true, bold);
            pen.down();
            pen.left(30, Str255("Pay period: ") + reportframe::ShortDate(c.entry.periodEnd));
            pen.left(200, Str255("Date on check: ") + reportframe::ShortDate(c.entry.checkDate), true);
            pen.down();
            pen.left(30, Str255("Gross pay: ") + Money(c.entry.gross));
            pen.left(200, Str255("Net pay: ") + Money(c.entry.net), true);
            pen.down();
            flow();
            continued = file;
        }
        // A section's heading is drawn at its first printed line, once per check, so a check
        // without deductions gets no such heading.
        bool headed[3] = {};
        for (const QueueRec& line : c.rows) {
            // A line with neither amount, hours nor rate is left out of the totals as well as the
            // print.
            if (line.amount == 0 && line.hours == 0 && line.rate == 0) continue;
            const int section = QueueSection(line.kind);
            const Str255 name = QueueLineName(c.entry, line);
            // The kind has to match too, so a deduction and an employer item of the same name keep
            // separate totals.
            auto t = std::find_if(totals.begin(), totals.end(), [&](const QueueItemTotal& i) {
                return i.kind == line.kind && EqualString(i.name, name, false, false);
            });
            // New items go at the end, which makes the totals print in the order items first
            // appear in the queue.
            if (t == totals.end()) t = totals.insert(totals.end(), {name, line.kind});
            t->amount += line.amount;
            if (section == 0) {
                t->hours += line.hours;
            } else {
                t->wages += line.rate;
                t->tips += LineTips(line.kind, line.typeWord, line.hours);
            }
            if (totalsOnly) continue;
            if (!headed[section]) {
                heading(section, true);
                headed[section] = true;
            }
            pen.left(40, name);
            if (section == 1) pen.right(300, Money(LineTips(line.kind, line.typeWord, line.hours)));
            pen.right(400, section == 0 ? reportframe::Hours(line.hours) : Money(line.rate));
            pen.right(500, Money(line.amount), true);
            pen.down();
            flow();
        }
        if (!totalsOnly) pen.down();
    }
    // From here on a page break no longer belongs to a check.
    continued = Str255();
    if (!totalsOnly) pen.down(2);
    pen.left(10, Str255("Queue file totals:"), false, bold);
    if (pen.text) pen.endLine();
    pen.down();
    pen.left(30, Str255("Total gross pay: ") + Money(gross));
    pen.left(200, Str255("Total net pay: ") + Money(net), true);
    pen.down(2);
    static const char* const kSections[] = {"Income:", "Deductions:", "Employer Paid:"};
    for (int section = 0; section < 3; ++section) {
        pen.down();
        // The text file gets the section name on a line of its own, without column titles.
        if (pen.text) {
            pen.endLine();
            pen.left(30, Str255(kSections[section]), true);
        } else {
            TextFace(italic);
            pen.left(30, Str255(kSections[section]), false, italic);
            QueueColumnTitles(pen, section);
            TextFace(normal);
        }
        pen.down();
        for (const QueueItemTotal& t : totals) {
            if (QueueSection(t.kind) != section) continue;
            pen.left(40, t.name);
            if (section == 1) pen.right(300, Money(t.tips));
            pen.right(400, section == 0 ? reportframe::Hours(t.hours) : Money(t.wages));
            pen.right(500, Money(t.amount), true);
            pen.down();
            flow();
        }
    }
    pages.Finish();
}

void ZERUVUREPORTSII_PRINTQUEUESUMMARY(WhereMode where, bool totalsOnly) {
    ZERUVUREPORTSII_READQUEUEDETAIL(where, totalsOnly);
}

void ZERUVUREPORTSII_FILEQUEUESUMMARY(bool totalsOnly) { ZERUVUREPORTSII_READQUEUEDETAIL(TextFile, totalsOnly); }

void ZERUVUREPORTSII_QUEUESUMMARY() {
    const std::size_t count = ChecksToPay().size();
    // Fills in the dialog's wording and has to come before it is drawn: one check gives 1, is and
    // nothing, three give 3, are and s.
    ParamText(Str255(std::to_string(count)), Str255(count == 1 ? "is" : "are"), Str255(count == 1 ? "" : "s"),
              Str255());
    DialogPtr dialog = GetNewDialog(kQueueSummaryDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    WhereMode where = RememberedQueueDestination();
    // Item 8 is the totals-only box here, which is why page setup is item 9.
    const bool go = newreports::RunDestinationDialog(dialog, 9, true, where, [&](DialogItemIndex hit) {
        if (hit == 8) utilities::ToggleCheckBox(dialog, 8);
    });
    const bool totalsOnly = utilities::CheckBoxOn(dialog, 8);
    DisposeDialog(dialog);
    if (!go) return;
    if (where == TextFile)
        ZERUVUREPORTSII_FILEQUEUESUMMARY(totalsOnly);
    else
        ZERUVUREPORTSII_PRINTQUEUESUMMARY(where, totalsOnly);
}
