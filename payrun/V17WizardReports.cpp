/*
 * Keeps the wizard's list of reports, shows it as rows of dialog items and prints the rows whose
 * boxes are on. The list is one global array: loading fills it from the company file's resource
 * fork, adding and removing change it, and saving writes it back whole. An empty title marks a
 * free slot, and the slot count relies on the used ones coming first. Opening the page loads the
 * list before filling the rows. Printing takes the dates and periods from the rows, then makes
 * each chosen record the current one before calling the framework, because
 * V17WizardGetReportDetail answers from that record.
 */
#include "payrun/V17WizardReports.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/V17Wizard.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportUtils.h"
#include "reports/framework/RListCustom.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "timecards/TCReports.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

std::array<v17PrintReportRec, kWizardReportSlots> V17WIZARD_G_V17PPWIZREPORTS{};
v17PrintReportRec V17WIZARD_G_V17PPWIZCURRENTREPORT{};

namespace {

// Leaves every title empty, which is how the rest of the code recognises a free slot.
void ResetReports() {
    V17WIZARD_G_V17PPWIZREPORTS = {};
    V17WIZARD_G_V17PPWIZCURRENTREPORT = {};
}
const GlobalReset kResetReports(&ResetReports);

constexpr ResType kReportType = FourCC("v17R");
constexpr ResID kFirstReportID = 128;
constexpr const char* kReportTypeName = "v17PrintReportHndl";
constexpr SmallInt kRemovePickerDialog = 22050;

// Page items.
enum : DialogItemIndex {
    kFirstFrameItem = 24,  // 24 to 28: the frames drawn around the page's parts
    kFirstRowItem = 29,    // row n: box 29 + 4(n - 1), title, date, period
    kAddItem = 69,
    kRemoveItem = 70,
};
constexpr SmallInt kFrames = 5;
constexpr SmallInt kRowItems = 4;

const struct {
    const char* title;
    LongInt number;
} kStandardReports[] = {
    {"Payroll Summary", 9}, {"Federal Tax Summary", 12}, {"Unemployment Summary", 13},
    {"Liabilities Due", 44}, {"941 Form", kWizardFormsReport},
};

DialogPtr Window() { return V17WIZARD_G_V17PROCESSPAYROLLWINDOW; }
// Slots and parts both count from 0: slot 2, part 3 is 29 + 8 + 3 = 40. The last row's period,
// slot 9, part 3, is item 68, just below the Add item.
DialogItemIndex RowItem(SmallInt slot, SmallInt part) { return DialogItemIndex(kFirstRowItem + kRowItems * slot + part); }

// Empty while no defaults are loaded; OpenCompanyFork then answers 0 without trying to open
// anything.
Str255 CompanyFileName() {
    return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
}

// The company file's resource fork, opened shared; 0 when it cannot be opened.
SmallInt OpenCompanyFork() {
    const Str255 name = CompanyFileName();
    if (name.empty()) return 0;
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(name, GLOBALVARIABLES_ALTVREFS[0], fsRdWrShPerm);
    // Negative references become 0 too, so callers test for one value. A caller that gets a
    // reference must close it.
    return ref > 0 ? ref : 0;
}

// Sets only the title and number of the first five slots. The others stay as they are, so the
// caller has to empty the titles first.
void StandardList() {
    for (std::size_t i = 0; i < std::size(kStandardReports); ++i) {
        V17WIZARD_G_V17PPWIZREPORTS[i].title = Str32(kStandardReports[i].title);
        V17WIZARD_G_V17PPWIZREPORTS[i].number = kStandardReports[i].number;
    }
}

DateTimeRec DateOf(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return d;
}

// Months outside 1 to 12 are held to the nearest end, so the result stays within 1 to 4. May gives
// (5 - 1) / 3 + 1 = 2, December 11 / 3 + 1 = 4.
SmallInt QuarterOf(SmallInt month) { return SmallInt((std::clamp<SmallInt>(month, 1, 12) - 1) / 3 + 1); }

// Null when the item yields no control. SetPeriod may pass that on, since V17WIZARD_SETPOPUPCHOICE
// ignores a null pop-up.
ControlHandle PeriodPopup(SmallInt slot) {
    ControlHandle control = nullptr;
    GetDialogItemAsControl(Window(), RowItem(slot, 3), &control);
    return control;
}

void SetPeriod(SmallInt slot, SmallInt value) { V17WIZARD_SETPOPUPCHOICE(PeriodPopup(slot), value); }

// Stops at the first empty title, so a used slot after a gap would not be counted. The count is
// also the index of the first free slot.
SmallInt UsedSlots() {
    SmallInt n = 0;
    while (n < kWizardReportSlots && !V17WIZARD_G_V17PPWIZREPORTS[std::size_t(n)].title.empty()) ++n;
    return n;
}

// Only marks the whole window as needing an update; the drawing itself comes later with the update
// event.
void RedrawWindow() {
    if (!Window()) return;
    WindowPtr w = GetDialogWindow(Window());
    Rect bounds{};
    GetWindowPortBounds(w, &bounds);
    InvalWindowRect(w, &bounds);
}

}  // namespace

void V17WIZARD_SETPOPUPCHOICE(ControlHandle popup, SmallInt choice) {
    if (!popup) return;
    MenuRef menu = GetControlPopupMenuHandle(popup);
    utilities::AttachPopupMenu(popup, menu, choice);
    if (!menu) return;
    Str255 text;
    // Reads the control's value back instead of using choice, so that the title agrees with the
    // value the control really holds.
    GetMenuItemText(menu, GetControlValue(popup), text);
    SetControlTitle(popup, text);
}

LongWord V17WIZARD_RUNDATE() {
    const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    // A date of 0 means that the run has none yet.
    if (date != 0) return date;
    unsigned long now = 0;
    GetDateTime(&now);
    return LongWord(now);
}

void V17WIZARD_LOADV17REPORTS() {
    // Slots without a usable resource are skipped below, so without this they would keep the
    // titles of the list loaded before.
    for (v17PrintReportRec& r : V17WIZARD_G_V17PPWIZREPORTS) r.title = Str32();
    // The current resource file is shared by the whole program, so it is noted here and put back
    // on both ways out.
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyFork();
    if (ref == 0) {
        // Read nothing from whichever file happens to be current.
        LogFailure("The wizard's report list could not be read from the company file", ResError());
        StandardList();
        UseResFile(previous);
        return;
    }
    UseResFile(ref);
    // Count1Resources looks only in the current file, so the company fork must have been made
    // current first.
    if (Count1Resources(kReportType) == 0) {
        StandardList();
    } else {
        for (SmallInt n = 0; n < kWizardReportSlots; ++n) {
            // Resource 128 + n belongs to slot n; a missing one leaves its slot empty.
            Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kReportType, SmallInt(kFirstReportID + n), Str255(kReportTypeName));
            if (!h) continue;
            // A resource shorter than the record is passed over, because the copy would read
            // beyond its end. Extra bytes of a longer one are ignored.
            if (GetHandleSize(h) >= Size(sizeof(v17PrintReportRec)))
                std::memcpy(&V17WIZARD_G_V17PPWIZREPORTS[std::size_t(n)], *h, sizeof(v17PrintReportRec));
            ReleaseResource(h);
        }
    }
    CARBONSUPPORT_MYCLOSERESFILE(ref);
    // When the company fork was already the current file, previous equals ref, which has just been
    // closed and must not be selected again.
    if (previous != ref) UseResFile(previous);
}

bool V17WIZARD_SAVEV17REPORTS() {
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyFork();
    OSErr err = noErr;
    // ResError can be noErr here, for instance when there is no company file name. fnfErr then
    // takes its place, so that the failure is not mistaken for success.
    if (ref == 0) err = ResError() != noErr ? ResError() : OSErr(fnfErr);
    if (ref != 0) {
        UseResFile(ref);
        // The old list goes whole, whatever ids it had.
        for (SmallInt i = Count1Resources(kReportType); i >= 1 && err == noErr; --i) {
            // The loop counts down because removing a resource renumbers those after it; counting
            // up would skip some.
            Handle h = Get1IndResource(kReportType, i);
            if (!h) continue;
            RemoveResource(h);
            err = ResError();
            DisposeHandle(h);
        }
        ResID id = kFirstReportID;
        for (const v17PrintReportRec& slot : V17WIZARD_G_V17PPWIZREPORTS) {
            if (err != noErr) break;
            // The id advances only for used slots, so the ids have no gaps: used slots 1, 2 and 4
            // become 128, 129 and 130, and load into the first three slots.
            if (slot.title.empty()) continue;
            Handle h = NewHandle(Size(sizeof slot));
            if (!h) {
                err = memFullErr;
                break;
            }
            std::memcpy(*h, &slot, sizeof slot);
            AddResource(h, kReportType, id++, Str255());
            err = ResError();
            // A handle that AddResource refuses still belongs to this code and is disposed of.
            // Once accepted it belongs to the resource file and is released instead.
            if (err != noErr) {
                DisposeHandle(h);
                break;
            }
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kReportTypeName));
            WriteResource(h);
            err = ResError();
            ReleaseResource(h);
        }
        if (err == noErr) {
            // Writes the changed resource map to disk; an error here still makes the whole save
            // fail.
            UpdateResFile(ref);
            err = ResError();
        }
        CARBONSUPPORT_MYCLOSERESFILE(ref);
        if (previous != ref) UseResFile(previous);
    }
    if (err == noErr) return true;
    Str255 number;
    NumToString(err, number);
    utilities::StopMessage(Str255("The list of reports could not be saved in the company file (error #") + number +
                           Str255(")."));
    return false;
}

// Without resetDates the dates and periods in the rows are left as the user set them.
void V17WIZARD_FILLV17REPORTSPAGE(bool resetDates) {
    DialogPtr window = Window();
    if (!window) return;
    const LongWord runDate = V17WIZARD_RUNDATE();
    Str255 dateText;
    UTILITIES_DATESTRINGWRAPPER(runDate, 0, dateText, nullptr);
    const SmallInt quarter = QuarterOf(DateOf(runDate).month);
    for (SmallInt slot = 0; slot < kWizardReportSlots; ++slot) {
        const v17PrintReportRec& r = V17WIZARD_G_V17PPWIZREPORTS[std::size_t(slot)];
        if (r.title.empty()) {
            for (SmallInt part = 0; part < kRowItems; ++part) HideDialogItem(window, RowItem(slot, part));
            // Hidden rows get the date too, because a report added later is shown with resetDates
            // false and would otherwise start with an empty date.
            if (resetDates) utilities::SetDialogItemString(window, RowItem(slot, 2), dateText);
            continue;
        }
        for (SmallInt part = 0; part < kRowItems; ++part) ShowDialogItem(window, RowItem(slot, part));
        utilities::SetDialogItemString(window, RowItem(slot, 1), Str255(r.title));
        if (resetDates) {
            utilities::SetDialogItemString(window, RowItem(slot, 2), dateText);
            // The quarters are choices 4 to 7, so a run in May, quarter 2, sets the forms report
            // to 5. The other reports start on the day.
            SetPeriod(slot, r.number == kWizardFormsReport ? SmallInt(quarter + 3) : SmallInt(kReportPeriodDay));
        }
    }
    utilities::EnableDialogItem(window, kAddItem, UsedSlots() < kWizardReportSlots);
    const bool any = UsedSlots() > 0;
    utilities::EnableDialogItem(window, kRemoveItem, any);
    // The range 0 to 32767 takes in the whole date text. With no reports the first row is hidden,
    // so nothing is selected.
    if (any) SelectDialogItemText(window, RowItem(0, 2), 0, 32767);
}

void V17WIZARD_OPENPPWIZARDREPORTSPAGE() {
    V17WIZARD_LOADV17REPORTS();
    for (SmallInt k = 0; k < kFrames; ++k) HideDialogItem(Window(), DialogItemIndex(kFirstFrameItem + k));
    // The dates are reset because the rows may still hold what was typed for an earlier list.
    V17WIZARD_FILLV17REPORTSPAGE(true);
    RedrawWindow();
}

bool V17WIZARD_SELECTV17REPORT() {
    Str255 title;
    LongInt number = 0;
    const bool picked = RLISTCUSTOM_SELECTONEREPORT(title, number);
    if (!picked || title.empty()) return false;
    const SmallInt slot = UsedSlots();
    // The Add item is disabled when the list is full, but this test is what keeps the index inside
    // the array.
    if (slot >= kWizardReportSlots) return false;
    v17PrintReportRec& r = V17WIZARD_G_V17PPWIZREPORTS[std::size_t(slot)];
    // Clears any date and period left in the slot; both are filled in from the row when the report
    // is printed.
    r = v17PrintReportRec{};
    r.title = Str32(title);
    r.number = number;
    return true;
}

void V17WIZARD_ADDV17REPORT() {
    if (V17WIZARD_SELECTV17REPORT()) {
        // The result is not tested: a failed save has already told the user, and the page then
        // shows the changed list, which stays in memory.
        V17WIZARD_SAVEV17REPORTS();
        V17WIZARD_FILLV17REPORTSPAGE(false);
    }
    RedrawWindow();
}

bool V17WIZARD_SELECTV17REPORTTODELETE() {
    ParamText(Str255("remove"), Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kRemovePickerDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    if (ControlHandle ok = UTILITIES_GETCHANDLE(dialog, 1)) SetControlTitle(ok, Str255("Remove"));
    // Remove stays disabled until a row of the list is selected.
    utilities::EnableDialogItem(dialog, 1, false);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, 4, 3, 0);
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, 4);
    if (list) {
        SetListSelectionFlags(list, lOnlyOne);
        // The second column holds each report's slot number, counted from 1, from which the chosen
        // row is traced back to its slot.
        LAddColumn(1, LColumnCount(list), list);
        for (SmallInt slot = 0; slot < UsedSlots(); ++slot) {
            const SmallInt row = LAddRow(1, LRowCount(list), list);
            const std::string_view title = V17WIZARD_G_V17PPWIZREPORTS[std::size_t(slot)].title.bytes();
            LSetCell(title.data(), SmallInt(title.size()), Cell{row, 0}, list);
            const std::string number = std::to_string(slot + 1);
            LSetCell(number.data(), SmallInt(number.size()), Cell{row, 1}, list);
        }
    }
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    Cell chosen{0, 0};
    while (hit != 1 && hit != 2) {
        hit = utilities::NextModalDialogItem(dialog);
        // LGetSelect searches onward from the cell it is given, so each search must start again at
        // the first one.
        chosen = Cell{0, 0};
        const bool selected = list && LGetSelect(true, &chosen, list);
        if (hit == 4) utilities::EnableDialogItem(dialog, 1, selected);
        // Remove without a selected row is ignored and the dialog stays open.
        if (hit == 1 && !selected) hit = 0;
    }
    long slot = 0;
    // Must be read before DisposeDialog, since the list goes with its dialog.
    if (hit == 1) StringToNum(Str255::fromBytes(platform::ListCellText(list, Cell{chosen.v, 1})), &slot);
    DisposeDialog(dialog);
    // Slot is still 0 if the cell held no number, and the range test then stops the shift before
    // it touches the array.
    if (hit != 1 || slot < 1 || slot > kWizardReportSlots) return false;
    // The later slots move up; the last is cleared.
    for (long n = slot; n < kWizardReportSlots; ++n)
        V17WIZARD_G_V17PPWIZREPORTS[std::size_t(n - 1)] = V17WIZARD_G_V17PPWIZREPORTS[std::size_t(n)];
    // Removing slot 3 copies index 3 to 2 and so on up to 9 to 8, which leaves the last record
    // there twice. Clearing it frees the slot and keeps the used ones contiguous.
    V17WIZARD_G_V17PPWIZREPORTS[kWizardReportSlots - 1] = v17PrintReportRec{};
    return true;
}

void V17WIZARD_DELETEV17REPORT() {
    if (V17WIZARD_SELECTV17REPORTTODELETE()) {
        // The array has already been changed by the picker, so it is saved first and the rows are
        // then filled from it.
        V17WIZARD_SAVEV17REPORTS();
        V17WIZARD_FILLV17REPORTSPAGE(false);
    }
    RedrawWindow();
}

void V17WIZARD_TOGGLEV17REPORT(SmallInt item) {
    if (item < kFirstRowItem || item >= kFirstRowItem + kRowItems * kWizardReportSlots) return;
    // Only the first item of each row is a box: 33 passes as the box of row 2, while 34, its
    // title, leaves a remainder of 1.
    if ((item - kFirstRowItem) % kRowItems != 0) return;
    utilities::ToggleCheckBox(Window(), item);
}

// Title, number, year and period are set for every report. Quarter is set only for a quarter,
// month only for a day or a month, and firstDate and lastDate only for a day; otherwise they keep
// the caller's values.
void V17WizardGetReportDetail(Str255& title, SmallInt& number, SmallInt& /*spare*/, SmallInt& quarter,
                              SmallInt& month, SmallInt& year, SmallInt& period, LongWord& firstDate,
                              LongWord& lastDate) {
    const v17PrintReportRec& r = V17WIZARD_G_V17PPWIZCURRENTREPORT;
    DateFormat& limit = GLOBALVARIABLES_THEDATEMODE;
    // The run's year: a payroll of December printed in January reports December's year.
    year = DateOf(V17WIZARD_RUNDATE()).year;
    // Set before the switch because the quarter and month cases rely on it; a readable day
    // replaces it with its own year.
    limit.year = year;
    title = Str255(r.title);
    // Keeps the low 16 bits, so 65545 would become 9.
    number = SmallInt(uint16_t(uint32_t(r.number) & 0xFFFFu));
    period = r.period;
    switch (period) {
        case kReportPeriodDay: {
            // The caller gets 5 for a day, not the stored 1, even if the date below cannot be
            // read.
            period = 5;
            DateTimeRec d{};
            // An unreadable date leaves the mode, its dates and the month as they were; the year
            // stays that of the run.
            if (!UTILITIES_MYSTRINGTODATE(Str255(r.date), d)) break;
            // Midnight, so the first and last date are the same moment whatever time the
            // conversion left in d.
            d.hour = d.minute = d.second = 0;
            unsigned long seconds = 0;
            DateToSeconds(&d, &seconds);
            firstDate = lastDate = LongWord(seconds);
            limit.mode = DateMode::Day;
            limit.year = d.year;
            limit.month = d.month;
            limit.day = d.day;
            limit.firstDate = limit.lastDate = LongWord(seconds);
            month = d.month;
            year = d.year;
            break;
        }
        case kReportPeriodYear:
            limit.mode = DateMode::YTD;
            limit.firstDate = P7REPORTS_GETDMFIRSTDAY(1, year, 0, 0);
            limit.lastDate = P7REPORTS_GETDMLASTDAY(1, year, 0, 0);
            break;
        case kReportPeriodQuarter1:
        case kReportPeriodQuarter1 + 1:
        case kReportPeriodQuarter1 + 2:
        case kReportPeriodQuarter1 + 3:
            // Choices 4 to 7 become quarters 1 to 4, so 6 is the third.
            quarter = SmallInt(period - 3);
            limit.mode = DateMode::Quarter;
            limit.quarter = quarter;
            break;
        default:
            // Choices 8 to 19 become months 1 to 12, so 8 is January and 19 December.
            month = SmallInt(period - 7);
            limit.mode = DateMode::Month;
            limit.month = month;
            break;
    }
}

bool V17WIZARD_V17PRINTREPORTS() {
    // Tells the rest of the program that reports run from the wizard; it must be cleared on both
    // ways out.
    GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = true;
    DialogPtr window = Window();
    bool any = false;
    for (SmallInt slot = 0; slot < kWizardReportSlots; ++slot)
        any |= window && !V17WIZARD_G_V17PPWIZREPORTS[std::size_t(slot)].title.empty() &&
               utilities::CheckBoxOn(window, RowItem(slot, 0));
    if (!any) {
        utilities::StopMessage(
            Str255("You haven't selected any reports to print.  Use the checkboxes in the list to do this."));
        GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = false;
        RedrawWindow();
        return false;
    }
    // Running a report may change the defaults (its options, the list); they come back after.
    std::vector<char> kept;
    // Kept as raw bytes of the whole block; kept stays empty when no defaults are loaded, and
    // nothing is put back then.
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const char* bytes = reinterpret_cast<const char*>(&TheDefaults());
        kept.assign(bytes, bytes + sizeof(DefaultBlock));
    }
    // The reports' previews open over the hidden wizard.
    std::vector<v17PrintReportRec> chosen;
    // Every choice is read from the page before the first report runs. The loop further down works
    // on copies, so a report that changes the list cannot disturb it.
    for (SmallInt slot = 0; slot < kWizardReportSlots; ++slot) {
        v17PrintReportRec& r = V17WIZARD_G_V17PPWIZREPORTS[std::size_t(slot)];
        if (r.title.empty() || !utilities::CheckBoxOn(window, RowItem(slot, 0))) continue;
        // The date and period go into the list in memory as well as the copy; they reach the
        // company file only with the next save.
        r.date = utilities::DialogItemString(window, RowItem(slot, 2));
        if (ControlHandle popup = PeriodPopup(slot)) r.period = GetControlValue(popup);
        chosen.push_back(r);
    }
    HideWindow(GetDialogWindow(window));
    for (const v17PrintReportRec& r : chosen) {
        // Must come before the call, since V17WizardGetReportDetail reads the title, number, date
        // and period from this record.
        V17WIZARD_G_V17PPWIZCURRENTREPORT = r;
        P7REPORTS_HANDLEREPORTPREP(5, true);
    }
    ShowWindow(GetDialogWindow(window));
    SelectWindow(GetDialogWindow(window));
    // The defaults are tested again because the reports ran in between, and the copy needs a block
    // to write into.
    if (!kept.empty() && GLOBALVARIABLES_THEDEFAULTS)
        std::memcpy(&TheDefaults(), kept.data(), sizeof(DefaultBlock));
    GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = false;
    RedrawWindow();
    return true;
}
