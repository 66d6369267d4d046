// Report dispatch: runs the report of the selected row of the Reports list
// (or the pay-run wizard's report) over the chosen employees and period.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "benefits/HoursCalculators.h"
#include "benefits/LoanManager.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "payrun/V17WizardReports.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "reports/framework/EZBuilder.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/RListCustom.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/framework/ReportScratchFiles.h"
#include "reports/standard/BasicReports.h"
#include "reports/standard/CostCentre.h"
#include "reports/standard/FlexReports.h"
#include "reports/standard/NewReports.h"
#include "reports/standard/NewReportsII.h"
#include "reports/standard/P7ReportsJobs.h"
#include "reports/standard/PayCheckReports.h"
#include "reports/standard/PV75Reports.h"
#include "reports/standard/V95Reports.h"
#include "reports/standard/V10Reports.h"
#include "reports/standard/V11Reports.h"
#include "reports/standard/ZeruvuReports.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "timecards/TCReports.h"
#include "timecards/TCUtils.h"
#include "ui/Utilities.h"
#include "yearend/ExchangeExport.h"
#include "yearend/FormData.h"
#include "yearend/FormsLauncher.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W3Summary.h"

namespace {

// These are item numbers of the main window's dialog, followed by alert numbers. The dispatch
// reads the controls while it runs, so a report uses the tab as it stands at that moment.
constexpr SmallInt kScopeListItem = 17;
constexpr SmallInt kOptionBoxItem = 23;
constexpr SmallInt kDepartmentPopupItem = 27;
constexpr SmallInt kPayPeriodPopupItem = 44;
constexpr SmallInt kPaidInPeriodItem = 49;
constexpr SmallInt kJobPopupItem = 39;  // the jobs of the job costing reports (menu 9413)
constexpr SmallInt kW2NoQueueAlert = 286;
constexpr SmallInt kW2QueueAlert = 287;
constexpr SmallInt kTimeCardRuleAlert = 723;

// Ran fills this record just before a generator starts, and P7REPORTS_HANDLEREPORTPREP clears it
// on entry, so a run that was refused leaves number 0.
p7reports::DispatchRecord gLast;
// The generator table passes the destination as a uint8_t, so this wrapper converts it to
// WhereMode; the function itself would not fit the pointer type.
void RunPayrollSummary(uint8_t where, const FSSpec& file, bool payHistory, bool newEmployeeSettings) {
    ZERUVUREPORTS_DOPAYROLLSUMMARY(WhereMode(where), file, payHistory, newEmployeeSettings);
}
// The constant copy lets ResetDispatch undo a replacement made through GeneratorsInUse.
constexpr p7reports::Generators kRealGenerators{&BASICREPORTS_PRINT941, &RunPayrollSummary};
p7reports::Generators gGenerators = kRealGenerators;
void ResetDispatch() {
    gLast = {};
    gGenerators = kRealGenerators;
}
const GlobalReset kResetDispatch(&ResetDispatch);

DialogPtr Window() { return EZDialog(); }
ControlHandle Control(SmallInt item) { return EZControl(item); }
SmallInt Value(SmallInt item) { return EZControlValue(item); }
bool On(SmallInt item) { return Value(item) != 0; }

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }
SmallInt Volume() { return CARBONSUPPORT_ORIGINALVOLUME; }

// The name of the current employee list lives in the defaults. Without them this gives an empty
// name and SetListSlot does nothing.
Str255 ListSlot() { return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileEmployeeList]) : Str255(); }
void SetListSlot(const Str255& name) {
    if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(name);
}

// The current employee's name, without a leading ETX or carriage return.
Str255 CurrentEmployee() {
    // At most one leading control byte is dropped, and the stored title itself is not changed
    // because only the view is shortened.
    if (!GLOBALVARIABLES_EZDATAHANDLE) return Str255();
    std::string_view b = TheTabData().title.bytes();
    if (!b.empty() && (b[0] == 3 || b[0] == 13)) b.remove_prefix(1);
    return Str255::fromBytes(b);
}

// P7REPORTS_HANDLEREPORTPREP makes no department list for these numbers, and its clean-up uses the
// same test. The two uses must agree, or a temporary list could stay in the defaults.
bool IsFormsProgramNumber(SmallInt number) {
    return number == 1 || number == 2 || number == 3 || number == 27 || number == 28;
}

// Reads the EZEntryRec records of a list file in the employee folder.
std::vector<EZEntryRec> ReadList(const Str255& name) {
    // A file that cannot be opened and a file without entries both give an empty vector, so
    // callers cannot tell them apart.
    std::vector<EZEntryRec> entries;
    SmallInt ref = 0;
    if (HOpenDF(Volume(), EmployeeFolder(), name, fsRdPerm, &ref) != noErr) return entries;
    for (;;) {
        EZEntryRec entry{};
        // The count is set anew for each record because the read stores the number of bytes it
        // delivered there. A partial record at the end is dropped.
        LongInt count = sizeof entry;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr ||
            count != LongInt(sizeof entry))
            break;
        entries.push_back(entry);
    }
    FSClose(ref);
    return entries;
}

// Writes a list file of the employee folder afresh (creator 'DivA').
OSErr WriteList(const Str255& name, OSType type, const std::vector<EZEntryRec>& entries) {
    // The old file is deleted first, as HCreate fails on a name already in use. The result is
    // ignored, since there may be no such file yet.
    HDelete(Volume(), EmployeeFolder(), name);
    OSErr err = HCreate(Volume(), EmployeeFolder(), name, FourCC("DivA"), type);
    SmallInt ref = 0;
    if (err == noErr) err = HOpenDF(Volume(), EmployeeFolder(), name, fsRdWrPerm, &ref);
    if (err != noErr) return GLOBALVARIABLES_THEERR = err;
    for (const EZEntryRec& entry : entries) {
        LongInt count = sizeof entry;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, Str255("EZEntryRec"));
        if (err != noErr) break;
    }
    // The file is closed even after a failed write, and the error from closing counts only when
    // the writing went well, so the first error is the one reported.
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) GLOBALVARIABLES_THEERR = err;
    return err;
}

// Report 27, the W-2s: with a queue, alert 287 offers the W-3 summary (1) or
// the queue (3); without one, alert 286 offers the W-2 forms (1).
void RunW2Report(SmallInt year) {
    // ParamText fills the placeholders of whichever alert follows, so it has to come before both.
    ParamText(Str255("W2"), Str255("W3"), Str255(), Str255());
    if (yearend::QueueExists(yearend::kW2QueueName)) {
        // Choices other than 1 and 3 print nothing. The queue and the plain forms go to the same
        // routine and differ only in its third argument.
        const SmallInt choice = CautionAlert(kW2QueueAlert, nullptr);
        if (choice == 1) {
            W2REPORTS_PRINTW31096SUMMARY(false, nullptr, Str255());
        } else if (choice == 3) {
            W2REPORTS_PRINTW2(false, year, true, false);
        }
    } else if (CautionAlert(kW2NoQueueAlert, nullptr) == 1) {
        W2REPORTS_PRINTW2(false, year, false, false);
    }
}

void Ran(SmallInt number, WhereMode where, const Str255& selection, SmallInt quarter, SmallInt month, SmallInt year) {
    // The values are matched to DispatchRecord by position, so their order must follow the struct.
    // The job filter starts at -3, and the job costing case changes it afterwards.
    gLast = {number, int(where), selection, quarter, month, year, -3};
}

}  // namespace

namespace p7reports {

// The same numbers appear in three places: this test, the cases of RunListedReport and the grouped
// cases in P7REPORTS_HANDLEREPORTPREP. A report added to one of them has to go into the others
// too.
bool IsListedReport(SmallInt number) {
    return (number >= 4 && number <= 18) || (number >= 22 && number <= 26) || (number >= 29 && number <= 33) ||
           (number >= 41 && number <= 44);
}

// Each case calls ran directly before its generator and after any check that can refuse, so the
// caller's record names a report only when one really starts.
bool RunListedReport(SmallInt number, uint8_t destination, const FSSpec& list, bool option, bool scopeList,
                     bool fromWizard, const std::function<void()>& ran) {
    const WhereMode where = WhereMode(destination);
    switch (number) {
        case 4:
            ran();
            // Reports 4, 8 and 25 share this generator and differ in the last two arguments: 4
            // passes neither flag, 8 asks for the pay history and 25 for the new employee
            // settings.
            gGenerators.payrollSummary(where, list, false, false);
            return true;
        case 8: {
            // The totals options: check box 23 asks for the totals, the list
            // scope for the report's own totals too; the bits keep the choice.
            if (GLOBALVARIABLES_THEDEFAULTS) {
                // The reference writes straight into the defaults, so the choice outlasts this
                // run. Without defaults the two totals globals keep the values they had.
                LongInt& flags = TheDefaults().prefFlags;
                if (option && !fromWizard) {
                    flags |= LongInt(1) << pfReportBox23;
                    ZERUVUREPORTSII_TOTALEMP = true;
                    if (scopeList) {
                        ZERUVUREPORTSII_TOTALREP = true;
                        flags |= LongInt(1) << pfReportBox17;
                    } else {
                        ZERUVUREPORTSII_TOTALREP = false;
                    }
                } else {
                    // Without the check box, or in a wizard run, both bits and both globals are
                    // cleared together, so an earlier choice of totals does not carry over into
                    // this report.
                    flags &= ~((LongInt(1) << pfReportBox23) | (LongInt(1) << pfReportBox17));
                    ZERUVUREPORTSII_TOTALEMP = ZERUVUREPORTSII_TOTALREP = false;
                }
            }
            ran();
            gGenerators.payrollSummary(where, list, true, false);
            return true;
        }
        case 15:
        case 16:
        case 17:
        case 18: {
            // The Summary under the overtime rules; the Income reports when
            // hours go straight into the income rows.
            const bool byCode = (LongWord(tcutils::Rules().flags) >> tcHoursByCode) & 1u;
            // Report 15 runs under either rule. Report 16 needs the flag off, and 17 and 18 need
            // it on: with byCode true, number 16 compares true with false and is refused, while 17
            // compares true with true and runs.
            if (number != 15 && byCode != (number != 16)) {
                // The alert is given the rule's present state, and ran has not been called yet, so
                // a refused report leaves no record.
                ParamText(Str255(byCode ? "ON" : "OFF"), Str255(), Str255(), Str255());
                StopAlert(kTimeCardRuleAlert, nullptr);
                return false;
            }
            ran();
            // The subtraction gives the generator its own numbering: 15 becomes 1 and 18 becomes
            // 4.
            TCREPORTS_TCDETAILREPORT(WhereMode(where), list, SmallInt(number - 14));
            return true;
        }
        case 25:
            ran();
            gGenerators.payrollSummary(where, list, false, true);
            return true;
        case 5:
        case 6:
        case 7:
            ran();
            // The last argument does not follow the report numbers in order: 5 gives 3, 6 gives 1
            // and 7 gives 2.
            PAYCHECKREPORTS_THEPCREPORT(where, list, 0, number == 5 ? 3 : number == 6 ? 1 : 2);
            return true;
        case 9:
            ran();
            NEWREPORTS_YTDLINE(where, list, option);
            return true;
        case 10:
            ran();
            // Check box 23 is passed inverted here, unlike report 9, where it goes through as it
            // is.
            NEWREPORTSII_PERSONALDATA(where, list, !option);
            return true;
        case 11:
            ran();
            COSTCENTRE_PRINTTOCCREPORT(Str255("Reg."), where, list);
            return true;
        case 12:
            ran();
            PV75REPORTS_FEDERALTAXREPORT(where, list);
            return true;
        case 13:
            ran();
            PV75REPORTS_UNEMPLOYMENTSUMMARY(where, list);
            return true;
        case 14:
            ran();
            PV75REPORTS_INCOMEHISTORY(where, list);
            return true;
        case 32:
        case 33:
            ran();
            V95REPORTS_PENSIONSUMMARY(where, list, number == 32);
            return true;
        case 22:
        case 23:
        case 24:
            ran();
            // Reports 22, 23 and 24 become variants 1, 2 and 3 of one generator.
            FLEXREPORTS_FLEXREPORTING(where, list, SmallInt(number - 21));
            return true;
        case 26:
            ran();
            // The employee selection is not passed on, so the chosen scope has no bearing on what
            // this generator receives. The same holds for report 31.
            ZERUVUREPORTS_TAXDEPOSITSUMMARY(where);
            return true;
        case 29:
            ran();
            V95REPORTS_ESTIMATEDWAGESREPORT(where, list);
            return true;
        case 30:
            ran();
            V95REPORTS_NEWHIREREPORT(where, list);
            return true;
        case 31:
            // The posting summary with the accounting program's exchange file.
            ran();
            v95reports::PostingSummary(where);
            return true;
        case 41:
            ran();
            V10REPORTS_JOBCOSTPAYDETAIL(where, list);
            return true;
        case 42:
            ran();
            V10REPORTS_DEPARTMENTALBREAKOUTREPORT(where, list);
            return true;
        case 43:
            ran();
            V10REPORTS_TAXDEPOSITSUMMARYREPORT(where, list);
            return true;
        case 44:
            ran();
            V10REPORTS_QBISHLIABILITYREPORT(where, list);
            return true;
        default: return false;
    }
}

const DispatchRecord& LastDispatch() { return gLast; }
Generators& GeneratorsInUse() { return gGenerators; }

}  // namespace p7reports

void P7REPORTS_CREATEDEPTLIST(const Str255& listName, SmallInt department) {
    // The department's number: the entry of kind 0 counted `department` from 0.
    SmallInt number = -1;
    // Without defaults, a readable company file or enough departments, the number stays -1 and the
    // list is written without members.
    if (GLOBALVARIABLES_THEDEFAULTS) {
        SmallInt ref = 0;
        const Str255 company(TheDefaults().fileNames[kFileCompany]);
        if (HOpenDF(Volume(), GLOBALVARIABLES_ALTVREFS[0], company, fsRdPerm, &ref) == noErr) {
            CompanyRec header{};
            LongInt count = sizeof header;
            SmallInt seen = 0;
            // The company header stands ahead of the division records and is read only to move the
            // file position past it.
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &header, Str255("CompanyRec")) == noErr) {
                for (;;) {
                    DivisionRecord division{};
                    count = sizeof division;
                    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &division, Str255("DivisionRecord")) != noErr ||
                        count != LongInt(sizeof division))
                        break;
                    // Records of other kinds are skipped before the count, so they do not shift
                    // the index.
                    if (division.kind != 0) continue;
                    // With department 1 and records of kinds 0, 2, 0, the first compares 0 with 1,
                    // the second is skipped, and the third compares 1 with 1 and supplies the
                    // number.
                    if (seen++ == department) {
                        number = division.number;
                        break;
                    }
                }
            }
            FSClose(ref);
        }
    }
    std::vector<EZEntryRec> members;
    // Members come from the list the defaults name at this moment, so the caller must not switch
    // the list slot to the new file before this has run.
    for (const EZEntryRec& entry : ReadList(ListSlot())) {
        if (number < 0) break;
        // An employee whose record cannot be read gives no value and is left out.
        const std::optional<NewRecord> employee = reportutils::ReadListedEmployee(Str255(entry.name));
        if (employee && employee->department == number) members.push_back(entry);
    }
    // The file is written even with no members; the caller reads it back to find out whether the
    // department is empty.
    WriteList(listName, FourCC("temp"), members);
}

void P7REPORTS_CONVERTFORLIMITS(const Str255& listName) {
    std::vector<EZEntryRec> passing;
    FInfo info{};
    // A missing file or one of type 'Pr01' is not read as a list of entries, so the result then
    // has no names.
    const bool isList = HGetFInfo(Volume(), EmployeeFolder(), listName, &info) == noErr && info.fdType != FourCC("Pr01");
    if (isList)
        for (const EZEntryRec& entry : ReadList(listName))
            if (MeetsCriteria(Str255(entry.name))) passing.push_back(entry);
    // The criteria list is replaced even when nobody passes, so the names of an earlier run cannot
    // be used by mistake.
    WriteList(Str255(kCriteriaListFile), FourCC("PrEz"), passing);
}

// The work falls into three parts: settle the report, period, destination and employee selection;
// run the case for the number; then undo the temporary department list. Failures in the first part
// do not return early but leave run false or number 0, so the clean-up and the window refresh at
// the end still happen.
void P7REPORTS_HANDLEREPORTPREP(SmallInt command, bool fromWizard) {
    const reportutils::UnreadEmployeeFiles unread;
    Str255 savedListName;
    bool madeDepartmentList = false;
    SmallInt quarter = 0, month = 0, year = 0, choice = 0;
    LongWord firstDate = 0, lastDate = 0;
    Str255 name;
    SmallInt number = 0;
    WhereMode where = Printer;
    Str255 selection;
    bool run = false;
    gLast = {};

    // A wizard run reads neither the tab's controls nor the selected row, and leaves the employee
    // list in the defaults alone.
    if (fromWizard) {
        // The pay-run wizard's report and period (it sets the date limit itself),
        // for the employees of the Master List, on the screen.
        SmallInt spare = 0;
        V17WizardGetReportDetail(name, number, spare, quarter, month, year, choice, firstDate, lastDate);
        REPORTUTILS_GLOBALREPORTNAME = Str255(PStr<32>(name));
        where = Screen;
        selection = Str255("Master List");
        // The wizard gives number 0 when it has no report to run.
        run = number != 0;
    } else {
        // 1. Criteria from the tab.
        if (On(kPaidInPeriodItem))
            REPORTUTILS_THECRITERIA.enabled |= kCriteriaPaidInLimit;
        else
            REPORTUTILS_THECRITERIA.enabled &= ~kCriteriaPaidInLimit;
        const SmallInt period = Value(kPayPeriodPopupItem);
        if (period <= 1) {
            // Zero is also a real pay period value, so it is the enabled bit, not the value, that
            // turns this criterion off.
            REPORTUTILS_THECRITERIA.payPeriod = 0;
            REPORTUTILS_THECRITERIA.enabled &= ~kCriteriaPayPeriod;
        } else {
            // Item 1 of the pop-up means no limit and the periods start at item 2 with value 0, so
            // item 4 gives 2.
            REPORTUTILS_THECRITERIA.payPeriod = SmallInt(period - 2);
            REPORTUTILS_THECRITERIA.enabled |= kCriteriaPayPeriod;
        }
        // 2.-4.
        UTILITIES_SETUPPRMODE(true);
        // The dates are checked before the selected row is read. With valid dates but no row
        // selected, nothing runs and no message is shown here.
        if (!P7REPORTS_RETURNDATES(quarter, month, year, choice, firstDate, lastDate)) {
            const Str255 problem = p7reports::DateLimiterProblem();
            utilities::NoteMessage(problem.empty() ? Str255("Sorry, but there's something wrong with the date limiter.  "
                                                            "Please check it.")
                                                   : problem);
        } else if (P7REPORTS_RETURNREPORT(name, number)) {
            REPORTUTILS_GLOBALREPORTNAME = Str255(PStr<32>(name));
            // 5.
            where = command == 4 ? TextFile : command == 5 ? Screen : Printer;
            run = true;
            // 6. A department's employees.
            const bool scopeList = On(kScopeListItem);
            if (scopeList && !IsFormsProgramNumber(number)) {
                // The name is kept before the slot is changed, so that the user's own list can be
                // put back at the end.
                savedListName = ListSlot();
                const SmallInt department = Value(kDepartmentPopupItem);
                ControlHandle popup = Control(kDepartmentPopupItem);
                MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
                // The first item of the pop-up stands for no particular department, and the list
                // then stays as it is. Item 2 is the department with index 0, hence the
                // subtraction of 2 below.
                if (department > 1 && menu) {
                    Str255 title;
                    GetMenuItemText(menu, department, title);
                    // The platform keeps control characters out of file
                    // names, so the list that the original marked with a
                    // leading carriage return carries the prefix ".dept "
                    // instead: no employee list of the user is named so, and
                    // the lists menus show only 'PrEz' files.
                    Str255 listName = Str255(kDepartmentListPrefix);
                    listName.append(title.bytes());
                    // The order matters: the department list is drawn from the list still in the
                    // slot, and only then does the slot name the new file.
                    P7REPORTS_CREATEDEPTLIST(listName, SmallInt(department - 2));
                    SetListSlot(listName);
                    madeDepartmentList = true;
                    if (ReadList(listName).empty()) {
                        utilities::NoteMessage(Str255("The department \"" + title.utf8() +
                                                      "\" has no employees on the current list assigned to it."));
                        // Number 0 has no case in the switch, so nothing runs although run is
                        // already true, and the clean-up still removes the empty list.
                        number = 0;
                    }
                }
            }
            // 7. The employee selection.
            if (scopeList) {
                // By now the slot names either the user's list or the department list made above,
                // so both reach the generator in the same way.
                selection = ListSlot();
            } else if (number == kReportForm) {
                // The form case passes its selection through P7REPORTS_CONVERTFORLIMITS, which
                // reads list files, so a single employee is wrapped in a list with one entry.
                const Str255 temp(kCurrentEmployeeFile);
                EZEntryRec entry{};
                entry.name = PStr<32>(CurrentEmployee());
                entry.dirID = UTILITIES_REFNUMTOID(EmployeeFolder());
                WriteList(temp, FourCC("temp"), {entry});
                selection = temp;
            } else {
                // Outside the list scope the selection is the employee's own name, and the
                // generator receives that instead of a list file.
                selection = CurrentEmployee();
            }
        }
    }

    // The preview shows the report by the name the person chose it by.
    const reportutils::PreviewName named(REPORTUTILS_GLOBALREPORTNAME);
    if (run) {
        FSSpec list{};
        list.parID = EmployeeFolder();
        list.name = Str63(PStr<63>(selection));
        // The wizard's reports run without the tab's options.
        const bool option = !fromWizard && On(kOptionBoxItem);
        switch (number) {
            case 1:
                // The month is passed on only for date choice 4 and is 0 otherwise. The record
                // takes the same value as the generator.
                Ran(number, where, selection, quarter, choice == 4 ? month : 0, year);
                gGenerators.print941(quarter, year, choice == 4 ? month : 0);
                break;
            case 3:
            case 28:
                // These two numbers only show a message. Ran is not called, so the last dispatch
                // keeps number 0.
                utilities::NoteMessage(Str255(
                    "This form is now processed by Zeruvu Zavurozar.  Please choose it from the government forms list "
                    "of that program."));
                break;
            case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
            case 15: case 16: case 17: case 18: case 22: case 23: case 24: case 25: case 26:
            case 29: case 30: case 31: case 32: case 33: case 41: case 42: case 43: case 44:
                // The lambda runs inside the call, just before the generator, so a time-card
                // report refused by its rule is not recorded. The captured references stay valid
                // because the call finishes within this block.
                p7reports::RunListedReport(number, where, list, option, !fromWizard && On(kScopeListItem), fromWizard,
                                           [&] { Ran(number, where, selection, quarter, month, year); });
                break;
            case 27:
                Ran(number, where, selection, quarter, month, year);
                RunW2Report(year);
                break;
            case 2:
                Ran(number, where, selection, quarter, month, year);
                V11W2REPORTS_V11PRINTW2(true, year, false, false);
                break;
            case 37:
            case 38:
            case 39:
                Ran(number, where, selection, quarter, month, year);
                // Numbers 37 to 39 become kinds 1 to 3; in the same way 48 to 50 become 1 to 3 for
                // the detailed hours report further down.
                HOURSCALCULATORS_SPECIALHOURSREPORT(uint8_t(where), list, SmallInt(number - 36),
                                                    GLOBALVARIABLES_G_CUSTOMERVARIANTON);
                break;
            case 46:
                Ran(number, where, selection, quarter, month, year);
                LOANMANAGER_LOANMANAGERREPORTDETAIL(uint8_t(where), list);
                break;
            case 47:
                Ran(number, where, selection, quarter, month, year);
                LOANMANAGER_LOANMANAGERREPORTSUMMARY(uint8_t(where), list);
                break;
            case 48:
            case 49:
            case 50:
                Ran(number, where, selection, quarter, month, year);
                HOURSCALCULATORS_DETAILHOURSREPORT(uint8_t(where), list, SmallInt(number - 47));
                break;
            case 34:
                Ran(number, where, selection, quarter, month, year);
                FLEXREPORTS_CERTIFIEDPAYROLLREPORT(where, list);
                break;
            case 35:
            case 36: {
                // The tab's job pop-up: every job, the income charged to no
                // job, or one job; the wizard's run reports every job.
                const SmallInt chosen = fromWizard ? SmallInt(1) : Value(kJobPopupItem);
                // Item 1 gives -3 for every job and item 2 gives 0 for income charged to no job.
                // From item 3 on, the menu item is looked up to find its job.
                const LongInt job = chosen <= 1 ? -3 : chosen == 2 ? 0 : JOBCOSTING_RETURNJOBFROMMENUITEM(chosen);
                Ran(number, where, selection, quarter, month, year);
                // This has to follow Ran, which sets the job filter back to -3.
                gLast.job = job;
                P7REPORTS_JOBCOSTINGREPORT(where, job, list, number == 36);
                break;
            }
            case 45:
                Ran(number, where, selection, quarter, month, year);
                V11REPORTS_EMPLOYEEDATADETAIL(where, list);
                break;
            case 199:
                Ran(number, where, selection, quarter, month, year);
                RFUNIVERSALEXPORTER_RFUNIVERSALEXPORT(WhereMode(where), list);
                break;
            case kReportEZ:
            case -kReportEZ: {
                Ran(number, where, selection, quarter, month, year);
                // The copy keeps the employee selection as its name and changes only the folder:
                // slot 17 for -1111, slot 3 for 1111.
                FSSpec ez = list;
                ez.parID = GLOBALVARIABLES_ALTVREFS[number < 0 ? 17 : 3];
                EZBUILDER_PREPAREEZREPORT(where, ez, option, false);
                break;
            }
            case kReportFreeForm:
            case -kReportFreeForm: {
                Ran(number, where, selection, quarter, month, year);
                // Two file specifications are needed here: list names the employees, while layout
                // names the report file, whose title in the list is also its file name.
                FSSpec layout{};
                layout.vRefNum = Volume();
                layout.parID = GLOBALVARIABLES_ALTVREFS[number < 0 ? 17 : 3];
                layout.name = Str63(PStr<63>(name));
                RLISTCUSTOM_HANDLEFREEFORM(where, list, layout, nullptr);
                break;
            }
            case kReportBundle:
                Ran(number, where, selection, quarter, month, year);
                // A bundle is started by its name alone; neither the employee selection nor the
                // destination is handed over.
                RLISTCUSTOM_PRINTBUNDLE(name, true, nullptr);
                break;
            case kReportForm:
                // The form gets a list already narrowed to the employees who meet the criteria. It
                // must be written before the launch, which refers to it by name.
                P7REPORTS_CONVERTFORLIMITS(selection);
                RFINDER_STARTSIM(Str255(kCriteriaListFile), name);
                // Both temporary files are removed once the launch call returns. The one for the
                // current employee exists only outside the list scope, so the second deletion may
                // find nothing, and its result is ignored.
                HDelete(Volume(), EmployeeFolder(), Str255(kCriteriaListFile));
                HDelete(Volume(), EmployeeFolder(), Str255(kCurrentEmployeeFile));
                break;
            default:  // 19, 20, 21, 40 and numbers without a report run nothing
                break;
        }
    }

    // Finish.
    if (!IsFormsProgramNumber(number) || number == 0) {
        // The slot still names the department list here, so the deletion has to come before the
        // user's own list is restored.
        if (madeDepartmentList) HDelete(Volume(), EmployeeFolder(), ListSlot());
        if (!savedListName.empty()) SetListSlot(savedListName);
    }
    if (Window()) {
        // The main window is marked for redrawing whether or not a report ran, and the caller's
        // port is restored afterwards.
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(EZWindow());
        InvalEZWindow();
        SetPort(saved);
    }
}
