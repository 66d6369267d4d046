// Queueing checks without looking at each one: the automatic pay run and the
// wizard's queueing of one employee's check.
#include "payrun/ProcessPayrollAuto.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "ledgers/YearCloser.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/KeptCopies.h"
#include "platform/MacText.h"
#include "platform/Platform.h"
#include "platform/Memory.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PostingJournal.h"
#include "timecards/ImportEmployees.h"
#include "timecards/TCUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

constexpr DialogItemIndex kStopItem = 1;
constexpr DialogItemIndex kNameItem = 3;
constexpr SmallInt kWorkingHoursFlag = 1;  // bit of the master record's flag word

Str255 TabEmployeeName() {
    if (GLOBALVARIABLES_EZDATAHANDLE) return TheTabData().title;
    return Str255(kUntitledName);
}

bool IsUntitled(const Str255& name) { return EqualString(name, Str255(kUntitledName), false, false); }

WindowPtr MainWindow() {
    return GLOBALVARIABLES_EZWINDOW ? GetDialogWindow(static_cast<DialogPtr>(GLOBALVARIABLES_EZWINDOW)) : nullptr;
}

// The imported values put into the first five income entries: the first
// three as default hours (and, with the employee's working-hours flag, as
// this check's hours too), the last two as this check's values. Values
// without an entry are dropped.
void PutImportedValues(const LongInt values[5]) {
    const bool working = GLOBALVARIABLES_MAINBLOCK &&
                         CARBONSUPPORT_BTST((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags,
                                            kWorkingHoursFlag);
    RecInMemHndl item = GLOBALVARIABLES_FIRSTINCOME;
    for (int i = 0; i < 5 && item; ++i, item = (**item).next) {
        const double value = i < 3 ? double(values[i]) / 1000.0 : double(values[i]) / 100.0;
        if (i < 3) {
            (**item).rec.extra = value;
            if (i > 0 || working) (**item).entryValue = value;
        } else {
            (**item).entryValue = value;
        }
    }
}

}  // namespace

void MULTIMAINDLOGS_V17LOADEMPLOYEE(const Str255& name) { (void)LoadUpNewPreview(std::string(name.bytes())); }

void MULTIMAINDLOGS_V17CALCULATECHECK() { PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false); }

void MULTIMAINDLOGS_V17GETGROSSNET() {
    LongInt deductions = 0, employer = 0;
    V17WIZARD_GETGROSSNET(SETPRINTUNIT_GROSSPAY, SETPRINTUNIT_NETPAY, deductions, employer);
}

bool MULTIMAINDLOGS_V17ADDCHECKTOQUEUE(const Str255&) {
    const bool added = QUEUEUTILS_ADDTOQUEUE();
    DISKUTILS_DISPOSYTDS();
    return added;
}

bool MULTIMAINDLOGS_V17QUEUECHECK(const Str255& name) {
    // The check is the wizard's own: noted first, so that it leaves the
    // queue with the wizard's run however that ends.
    if (!printrunnotes::NoteWizardEntry(name)) return false;
    MULTIMAINDLOGS_V17LOADEMPLOYEE(name);
    if (MULTIMAINDLOGS_IMPORTFROMTC) {
        std::string_view bytes = name.bytes();
        if (!bytes.empty() && (bytes[0] == 3 || bytes[0] == 13)) bytes.remove_prefix(1);
        TCUTILS_RETURNTCDATA(Str255::fromBytes(bytes));
    } else if (!IMPORTEMPLOYEES_IMPORTHOURSFROM.empty() && GLOBALVARIABLES_ISOPEN && GLOBALVARIABLES_MAINBLOCK) {
        if (processpayroll::gImportHoursSpec.name.empty()) {
            // (no file spec: nothing to read)
        } else if (MULTIMAINDLOGS_IMPORTTCFROMQB) {
            // (a time report: loading the check took its hours already)
        } else if (FInfo info{}; CARBONSUPPORT_MFGETFINFO(IMPORTEMPLOYEES_IMPORTHOURSFROM,
                                                          processpayroll::gImportHoursSpec.vRefNum,
                                                          processpayroll::gImportHoursSpec.parID, &info) == noErr &&
                                   info.fdType == FourCC("K7Tx")) {
            // (a job-cost hours file: loading the check took its hours already)
        } else {
            LongInt values[5] = {};
            const Str255 master(PStr<40>((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).name));
            if (processpayroll::ImportValuesFor({master, TabEmployeeName()}, master, values))
                PutImportedValues(values);
        }
    }
    MULTIMAINDLOGS_V17CALCULATECHECK();
    MULTIMAINDLOGS_V17GETGROSSNET();
    return MULTIMAINDLOGS_V17ADDCHECKTOQUEUE(name);
}

void MULTIMAINDLOGS_V17GETQUEUECHECKDECISION(const Str255& name, Str255& print, Str255& deposit, Str255& record) {
    QueueIndexRec entry{};
    if (!QUEUEUTILS_RETURNQUEUEINDEX(name, entry)) return;
    switch (entry.process) {
    case qpPrint: print = Str255("X"); break;
    case qpDirectDeposit: deposit = Str255("X"); break;
    case qpRecordOnly: record = Str255("X"); break;
    default: break;
    }
}

void PROCESSPAYROLL_HANDLEAUTOPROCESS() {
    if (NoteAlert(kAutoProcessAlert, nullptr) != 1) return;
    bool go = true;
    PROCESSPAYROLL_SELECTPPFIELD(-1, -1);
    if (processpayroll::FieldRefused()) return;
    if (GLOBALVARIABLES_PROCESSDIRTY) {
        go = PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        if (!go) return;
    }
    // A screen without an employee has no check to queue.
    if (IsUntitled(TabEmployeeName())) return;
    // A run the queue's file cannot hold is refused before any check goes in.
    if (queueutils::RefuseRunBeyondQueue(GLOBALVARIABLES_ALTVREFS[1], processpayroll::ChecksLeftInList())) return;
    WindowPtr main = MainWindow();
    if (main) HideWindow(main);
    DialogPtr dialog = GetNewDialog(kAutoProcessDialog, nullptr, kFirstWindowOfClass);
    if (dialog) {
        SetDialogDefaultItem(dialog, kStopItem);
        ShowWindow(GetDialogWindow(dialog));
    }
    // The checks added reach the queue's file together, flushed once at the
    // end; a run cut short by the end of the process leaves the queue as it
    // was before it.
    postingjournal::Run run("adding checks to the payroll queue");
    // All or nothing: a check that cannot be written (a full disk) takes the
    // pass's earlier checks out of the queue with it.
    run.allOrNothing();
    const long failuresBefore = platform::DiskFailures();
    const long fullBefore = platform::FullDiskFailures();
    const bool stuffInQueue = GLOBALVARIABLES_STUFFINQUEUE;
    // The queue's map, which lists every entry, is written once, at the end.
    queueutils::QueueAddsOfOnePass adds(GLOBALVARIABLES_ALTVREFS[1]);
    int added = 0;  // the checks added, told at the end
    // What each check reads of the files the run leaves as they were (the
    // payroll items) is read once.
    const platform::KeptCopiesOfOnePass keptCopies;
    // Each employee's companion may take the hours of his check (the first
    // check of a year adds them): their undo goes into the journal together.
    {
        std::vector<FSSpec> files;
        for (const Str255& name : processpayroll::EmployeesLeftInList()) {
            FSSpec spec{};  // (looked up only when one of them is written)
            spec.vRefNum = kVolumeRefNum;
            spec.parID = GLOBALVARIABLES_ALTVREFS[1];
            spec.name = name;
            files.push_back(spec);
        }
        run.expectCompanionRewrites(std::move(files));
    }
    do {
        if (dialog) {
            utilities::SetDialogItemString(dialog, kNameItem, TabEmployeeName());
            EventRecord event{};
            WaitNextEvent(everyEvent, &event, 0, nullptr);
            const DialogItemIndex item = utilities::HandleModalDialogEvent(dialog, event, {utilities::EscapeKey::Ignored});
            if (item == kStopItem) go = false;
        }
        // One employee's folders and names are looked up once (a change forgets them).
        const platform::LookupsOfOneRun lookups;
        if (go) go = QUEUEUTILS_ADDTOQUEUE();
        if (go) ++added;
        if (go) PROCESSPAYROLL_GOTONEXTEMPLOYEE(true);
        NoteProgress();
    } while (go && !IsUntitled(TabEmployeeName()));
    const OSErr written = adds.write();
    if (written != noErr || run.broken() || platform::DiskFailures() != failuresBefore) {
        const std::string why = utilities::DiskWasFull(written, fullBefore)
                                    ? "The disk is full: the checks of this Process All could not all be written"
                                    : "The checks of this Process All could not all be written to the disk";
        if (run.undo()) {
            GLOBALVARIABLES_STUFFINQUEUE = stuffInQueue;
            utilities::StopMessage(Str255(why + ", so none of them was added: the payroll queue is as it was before "
                                                "Process All."));
        } else {
            utilities::StopMessage(Str255(why + ", and those added could not be taken out of the payroll queue now: "
                                                "the next start takes them out, and the queue is then as it was "
                                                "before Process All."));
        }
    } else if (!run.finish()) {
        utilities::StopMessage(Str255("The checks just added to the payroll queue could not be written to the disk.  "
                                      "They were taken out of the queue again."));
    } else if (added > 0) {
        FSSpec queue{};
        queue.parID = GLOBALVARIABLES_ALTVREFS[1];
        queue.name = Str63(Str255(kPayrollQueueName));
        utilities::TellWritten("The payroll queue", std::to_string(added) + (added == 1 ? " check" : " checks") +
                                                        " added by Process All, in " + utilities::WrittenWhere(queue));
    }
    if (dialog) DisposeDialog(dialog);
    if (main) {
        ShowWindow(main);
        SelectWindow(main);
    }
}

SmallInt MULTIMAINDLOGS_V17QUEUELISTEMPLOYEES(bool onlyMissing) {
    const DefaultBlock* d = GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr;
    const Str255 listName = d ? Str255(d->fileNames[kFileEmployeeList]) : Str255("Master List");
    std::vector<Str255> queued;
    if (onlyMissing)
        for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]))
            queued.push_back(Str255(c.entry.employee));
    const auto isQueued = [&](const Str255& name) {
        return std::any_of(queued.begin(), queued.end(),
                           [&](const Str255& q) { return EqualString(q, name, false, false); });
    };
    const std::vector<EZEntryRec> employees = yearcloser::EmployeesOf(listName);
    // Every employee of the list counts (a terminated one is known only
    // once his file is read): a run the queue cannot hold queues nothing.
    const LongInt toQueue = LongInt(std::count_if(employees.begin(), employees.end(),
                                                  [&](const EZEntryRec& e) { return !isQueued(Str255(e.name)); }));
    if (queueutils::RefuseRunBeyondQueue(GLOBALVARIABLES_ALTVREFS[1], toQueue)) return -1;
    SmallInt added = 0;
    for (const EZEntryRec& e : employees) {
        const Str255 name(e.name);
        if (isQueued(name)) continue;
        MULTIMAINDLOGS_V17LOADEMPLOYEE(name);
        const bool terminated =
            GLOBALVARIABLES_MAINBLOCK &&
            CARBONSUPPORT_BTST((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags, efTerminated);
        DISKUTILS_DISPOSYTDS();
        if (!terminated && MULTIMAINDLOGS_V17QUEUECHECK(name)) ++added;
    }
    DISKUTILS_NEWCLOSEFILE();
    return added;
}
