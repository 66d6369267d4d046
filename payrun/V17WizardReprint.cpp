// The process-payroll wizard after its checks were printed: the question
// whether they printed correctly and the reprint dialog (678, shared with the
// queue window), which prints the chosen checks again under the numbers they
// were posted with.
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17Wizard.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kReprintDialog = 678;
enum : DialogItemIndex {
    kDoneItem = 1,
    kPromptItem = 2,
    kChecksItem = 3,
    kSelectedItem = 4,
    kAllItem = 5,
    kNumberLabelItem = 6,
    kNextNumberItem = 7,
    kReprintItem = 8,
};

constexpr const char* kPrintedCorrectlyText = "Did your checks print correctly?";

Str255 NumberText(LongInt n) {
    Str255 text;
    NumToString(n, text);
    return text;
}

// Prints again the checks of printed whose rows are chosen (every row with
// all), each under its posted number; nothing is posted.
void Reprint(const std::vector<queueutils::QueuedCheck>& printed, ListHandle list, bool all) {
    if (!printqueue::BeginQueuePrinting()) return;
    UTILITIES_SETUPPRMODE(true);
    for (std::size_t k = 0; k < printed.size(); ++k) {
        Cell cell{SmallInt(k), 0};
        if (!all && !(list && LGetSelect(false, &cell, list))) continue;
        printqueue::PrintQueuedCheck(printed[k].id, printed[k], false, false, true, false, false);
        if (list && !all) LSetSelect(false, cell, list);
        if (printqueue::QueuePrintingCancelled()) break;
    }
    printqueue::EndQueuePrinting();
    UTILITIES_SETUPPRMODE(false);
}

}  // namespace

bool V17WIZARD_V17HANDLEAFTERQUEUE(const std::vector<queueutils::QueuedCheck>& printed) {
    const LongInt next = GLOBALVARIABLES_CHECKNUMBER;
    const LongInt last = QUEUEUTILS_QNEWNUM;
    if (utilities::AskQuestion(Str255(kPrintedCorrectlyText))) return true;
    DialogPtr dialog = GetNewDialog(kReprintDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return true;
    SetDialogDefaultItem(dialog, kDoneItem);
    // The queue window's reprint dialog, worded for checks already posted.
    utilities::SetDialogItemString(dialog, kPromptItem, Str255("Reprint the checks under their numbers:"));
    utilities::SetDialogItemString(dialog, kNumberLabelItem, Str255("Next check number:"));
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kChecksItem, kBasicListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kChecksItem);
    if (list) {
        LSetDrawingMode(true, list);
        SetListSelectionFlags(list, SignedByte(lExtendDrag | lUseSense));
        for (const queueutils::QueuedCheck& c : printed) {
            std::string text(Str255(c.entry.employee).bytes());
            text += "  #" + std::string(NumberText(c.entry.checkNumber).bytes());
            UTILITIES_SETSTRINGINLIST(list, Cell{0, 0}, Str255::fromBytes(text), true);
        }
    }
    utilities::SetCheckBox(dialog, kAllItem, true);
    utilities::SetCheckBox(dialog, kSelectedItem, false);
    utilities::SetDialogItemString(dialog, kNextNumberItem, NumberText(next));
    SelectDialogItemText(dialog, kNextNumberItem, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    // The number typed is the next check number; the reprints used none.
    LongInt typed = next;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog, {utilities::EscapeKey::OK});
        if (item == kDoneItem) {
            if (utilities::TakeWholeNumberItem(dialog, kNextNumberItem, "next check number", 1,
                                               utilities::kLargestCheckNumber, typed))
                break;
            continue;
        }
        if (item == kSelectedItem || item == kAllItem) {
            utilities::SetCheckBox(dialog, kSelectedItem, item == kSelectedItem);
            utilities::SetCheckBox(dialog, kAllItem, item == kAllItem);
        } else if (item == kReprintItem) {
            Reprint(printed, list, utilities::CheckBoxOn(dialog, kAllItem));
            SelectWindow(GetDialogWindow(dialog));
            SelectDialogItemText(dialog, kNextNumberItem, 0, 32767);
        }
    }
    DisposeDialog(dialog);
    GLOBALVARIABLES_CHECKNUMBER = typed;
    QUEUEUTILS_QNEWNUM = last;
    return true;
}
