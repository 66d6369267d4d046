// The reports stage 1 of the process-payroll wizard offers: the queue
// reports (dialog 9003 chooses one) and the time-card detail report of the
// chosen employee list.
#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/Dialogs.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "timecards/TCReports.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kWhichReportDialog = 9003;
constexpr DialogItemIndex kOKItem = 1;
constexpr DialogItemIndex kCancelItem = 2;
// Items 3 to 5 work as one group of which a single item is on; the number of an item less 2 is the
// number of its report.
constexpr DialogItemIndex kFirstChoice = 3;
constexpr DialogItemIndex kLastChoice = 5;

// The wizard's window stands aside while a report shows in the preview
// window, which would otherwise open behind it.
class WizardAside {
public:
    WizardAside() {
        if (V17WIZARD_G_V17PROCESSPAYROLLWINDOW) HideWindow(GetDialogWindow(V17WIZARD_G_V17PROCESSPAYROLLWINDOW));
    }
    // The global is read again, so a window that is gone by the end of the report is left alone.
    // ShowWindow does not bring a window to the front, so SelectWindow follows it.
    ~WizardAside() {
        if (!V17WIZARD_G_V17PROCESSPAYROLLWINDOW) return;
        ShowWindow(GetDialogWindow(V17WIZARD_G_V17PROCESSPAYROLLWINDOW));
        SelectWindow(GetDialogWindow(V17WIZARD_G_V17PROCESSPAYROLLWINDOW));
    }
    // A copy would have a destructor of its own and could bring the window back while the report
    // still shows.
    WizardAside(const WizardAside&) = delete;
    WizardAside& operator=(const WizardAside&) = delete;
};

}  // namespace

// Returns 1 to 3 for the chosen report, and 0 both for Cancel and when the dialog cannot be
// loaded, so the caller has one value to test.
SmallInt V17WIZARD_GETWHICHV17REPORT() {
    DialogPtr dialog = GetNewDialog(kWhichReportDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return 0;
    SetDialogDefaultItem(dialog, kOKItem);
    DialogItemIndex chosen = kFirstChoice;
    // Keeps chosen and the three marks in step; the result is taken from chosen, not read back
    // from the items.
    auto choose = [&](DialogItemIndex item) {
        chosen = item;
        for (DialogItemIndex k = kFirstChoice; k <= kLastChoice; ++k) utilities::SetCheckBox(dialog, k, k == item);
    };
    choose(kFirstChoice);
    ShowWindow(GetDialogWindow(dialog));
    SmallInt result = 0;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == kOKItem) {
            result = SmallInt(chosen - 2);
            break;
        }
        if (item == kCancelItem) break;
        if (item >= kFirstChoice && item <= kLastChoice) choose(item);
    }
    DisposeDialog(dialog);
    return result;
}

namespace wizardstage1 {

void QueueReports() {
    SaveAndFree();
    if (const SmallInt report = V17WIZARD_GETWHICHV17REPORT(); report != 0) {
        // Made only after a report was chosen, so Cancel never hides the wizard. It ends with this
        // block, which brings the window back before the row selection below is restored.
        WizardAside aside;
        switch (report) {
        case 1: PRINTQUEUEUNIT_AFTERQUEUELINE(Screen); break;
        case 2: ZERUVUREPORTSII_PRINTQUEUESUMMARY(Screen, false); break;
        default: ZERUVUREPORTSII_QUEUEHOURS(); break;
        }
    }
    V17WIZARD_V17SELECTLASTROWSELECTED();
}

void TimeCardReport(const Str255& listName) {
    // The report's range is passed through this shared global, so it must be set before the call;
    // it is not put back afterwards.
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = TCUTILS_GLOBALTCTIMEFRAME.date12;
    GLOBALVARIABLES_THEDATEMODE.lastDate = TCUTILS_GLOBALTCTIMEFRAME.date16;
    FSSpec list{};
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    list.name = Str63(listName);
    // Lives until the function returns and so covers the whole report.
    WizardAside aside;
    TCREPORTS_TCDETAILREPORT(Screen, list, 2);
}

}  // namespace wizardstage1
