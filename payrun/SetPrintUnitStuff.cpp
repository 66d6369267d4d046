// Printing or recording the calculated check in memory: whether it is a
// direct deposit and on which form it goes, the fill list of the form, the
// drawing, the year-to-date figures, and the posting.
//
// The check number changes only through posting: a check that is drawn and
// posted carries the number it is posted under, which posting then advances;
// a check that is only drawn (a preview, a reprint, a print-only pass of the
// queue) or whose printing failed or was cancelled leaves the number as it
// was, so that only a new check ever takes a new number. Likewise a preview
// does not count the check in the employee's year-to-date totals.
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfoSwitch.h"
#include "company/NewTypes.h"
#include "layout/TemplateFiles.h"
#include "ledgers/ACHSupport.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "platform/Dialogs.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "ui/CheckNumbers.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kQuestionAlert = 1041;
constexpr int kCheckFormsSlot = 4;
// A prompt answered with this character first is answered for the whole batch.
constexpr uint8_t kBatchAnswerMark = 27;
inline constexpr const char* kNoCheckFormText = "There is no current checkform!  Do you want to open one?";

DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? *TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
}

LongInt CheckFormsFolder() { return GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot]; }

bool PaidByDirectDeposit() {
    if (!GLOBALVARIABLES_MAINBLOCK) return false;
    return CARBONSUPPORT_BTST((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags, efDirectDeposit);
}

// The direct-deposit form of the company, when one is named and it is in the
// check-forms folder.
bool DirectDepositFormExists(Str255& name) {
    name = Str255(GLOBALVARIABLES_G_DDCHECKFORM);
    if (name.empty() || EqualString(name, Str255(kNoDDCheckForm), false, false)) return false;
    FInfo info{};
    return CheckFormsFolder() != 0 && CARBONSUPPORT_GETFINFO(name, CheckFormsFolder(), &info) == noErr;
}

bool AnsweredForBatch(const TemplateRec& rec) { return !rec.valueText.empty() && rec.valueText[1] == kBatchAnswerMark; }

// The fill list: a copy of every accumulator and prompt field of the layout,
// the last one first, then a sentinel whose successor is the layout's first
// field. The layout itself when it has no such fields.
TemplateHndl BuildFillList(TemplateHndl layout) {
    TemplateHndl head = nullptr;
    TemplateHndl last = nullptr;  // the first copy made: the sentinel goes behind it
    for (TemplateHndl f = layout; f; f = (**f).next) {
        const SmallInt kind = (**f).rec.kind;
        if (kind != kTemplateAccumulator && kind != kTemplatePrompt) continue;
        TemplateHndl copy = TypedHandle<TemplateNode>(NewHandle(sizeof(TemplateNode)));
        if (!copy) continue;  // a field that cannot be copied is drawn as the layout has it
        std::memcpy(*copy, *f, sizeof(TemplateNode));
        (**copy).next = head;
        head = copy;
        if (!last) last = copy;
    }
    if (!head) return layout;
    TemplateHndl sentinel = TypedHandle<TemplateNode>(NewHandleClear(sizeof(TemplateNode)));
    if (!sentinel) {
        // Without a sentinel the copies cannot be told from the layout: drop them.
        while (head) {
            TemplateHndl next = (**head).next;
            DisposeHandle(reinterpret_cast<Handle>(head));
            head = next;
        }
        return layout;
    }
    (**sentinel).rec.kind = kTemplateSentinel;
    (**sentinel).next = layout;
    (**last).next = sentinel;
    return head;
}

// Walks the copies of a fill list up to and including its sentinel: each
// copied prompt answered for the whole batch gives its answer to the layout
// fields at the same place with the same question, and every copy and the
// sentinel go. Copies share the formula and picture of their layout field;
// those stay with the layout.
void DisposeFillList(TemplateHndl fillList, TemplateHndl layout) {
    if (fillList == layout) return;
    for (TemplateHndl f = fillList; f;) {
        TemplateHndl next = (**f).next;
        const bool sentinel = (**f).rec.kind == kTemplateSentinel;
        if (!sentinel && (**f).rec.kind == kTemplatePrompt && AnsweredForBatch((**f).rec)) {
            const TemplateRec copy = (**f).rec;
            for (TemplateHndl l = layout; l; l = (**l).next) {
                TemplateRec& rec = (**l).rec;
                if (rec.top == copy.top && rec.left == copy.left && rec.nameText == copy.nameText)
                    rec.valueText = copy.valueText;
            }
        }
        DisposeHandle(reinterpret_cast<Handle>(f));
        if (sentinel) break;
        f = next;
    }
}

// Fills every field of the fill list; false when the user cancelled a prompt.
bool FillFields(TemplateHndl fillList) {
    bool pastSentinel = false;
    for (TemplateHndl f = fillList; f; f = (**f).next) {
        const SmallInt kind = (**f).rec.kind;
        const SmallInt group = (**f).rec.group;
        if (kind == kTemplateSentinel) {
            pastSentinel = true;
            continue;
        }
        if (kind == kTemplateAccumulator || kind == kTemplatePrompt) {
            if (pastSentinel) continue;
            if (kind == kTemplateAccumulator) {
                SETPRINTUNIT_FIGACCUM(f);
            } else if (!AnsweredForBatch((**f).rec) && !LEDGERUTILS_GETPROMPT(f)) {
                return false;
            }
            continue;
        }
        switch (group) {
        case 5: case 6: case 7: case 9: case 10: case 18: SETPRINTUNIT_RETURNVAR(f); break;
        case 198: case 199: break;
        default: SETPRINTUNIT_GETTHEVAR(f); break;
        }
    }
    return true;
}

// Puts the run's flags back, and the check form in place of the
// direct-deposit form, however the call ends.
class RestoreOnExit {
public:
    RestoreOnExit() : directDeposit_(GLOBALVARIABLES_DIRECTDEPOSIT), justEnter_(SETPRINTUNIT_JUSTENTER) {}
    ~RestoreOnExit() {
        // (An empty name would ask the user for a form: without defaults the
        // direct-deposit form simply stays.)
        if (reloadCheckForm_) {
            if (const DefaultBlock* d = Defaults())
                ReadTemplateFile(Str255(d->fileNames[kFileCheckForm]), CheckFormsFolder());
        }
        GLOBALVARIABLES_DIRECTDEPOSIT = directDeposit_;
        SETPRINTUNIT_JUSTENTER = justEnter_;
    }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

    bool justEnterAtEntry() const { return justEnter_; }
    void reloadCheckFormAtExit() { reloadCheckForm_ = true; }

private:
    bool directDeposit_;
    bool justEnter_;
    bool reloadCheckForm_ = false;
};

// The employee's year-to-date and fiscal-year-to-date totals with this check
// added (sign 1) or taken back (sign -1).
void MoveEmployeeTotals(int sign) {
    const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    if (UTILITIES_DATEINYTD(date)) {
        NEWTYPES_YTDADJGROSS += sign * SETPRINTUNIT_ADJGROSS;
        NEWTYPES_YTDGROSS += sign * SETPRINTUNIT_GROSSPAY;
        NEWTYPES_YTDNET += sign * SETPRINTUNIT_NETPAY;
    }
    if (UTILITIES_DATEINFYTD(date)) {
        NEWTYPES_FYTDADJGROSS += sign * SETPRINTUNIT_ADJGROSS;
        NEWTYPES_FYTDGROSS += sign * SETPRINTUNIT_GROSSPAY;
        NEWTYPES_FYTDNET += sign * SETPRINTUNIT_NETPAY;
    }
}

// The last check was left out by the answer to the same-date question.
bool gLeftOutByAnswer = false;
const GlobalReset kResetLeftOut(&setprintunit::ClearCheckLeftOut);

// The last check was not drawn: its check form was refused.
bool gFormRefused = false;
const GlobalReset kResetFormRefused([] { gFormRefused = false; });

// The check being filled and drawn is a direct deposit's advice.
bool gDrawingAdvice = false;
const GlobalReset kResetAdvice([] { gDrawingAdvice = false; });

// Marks the check filled and drawn while it lives as a deposit's advice (or not).
class AdviceWhileDrawn {
public:
    explicit AdviceWhileDrawn(bool advice) { gDrawingAdvice = advice; }
    ~AdviceWhileDrawn() { gDrawingAdvice = false; }
    AdviceWhileDrawn(const AdviceWhileDrawn&) = delete;
    AdviceWhileDrawn& operator=(const AdviceWhileDrawn&) = delete;
};

}  // namespace

bool setprintunit::CheckLeftOutBySameDateAnswer() { return gLeftOutByAnswer; }
bool setprintunit::CheckFormRefused() { return gFormRefused; }
void setprintunit::ClearCheckLeftOut() { gLeftOutByAnswer = false; }

bool setprintunit::DrawingDepositAdvice() { return gDrawingAdvice; }

bool setprintunit::NotOnDepositAdvice(SmallInt group, LongInt variable) {
    constexpr SmallInt kClassCheck = 4, kClassMICR = 20;
    if (group == kClassCheck) return variable == 5 || variable == 8;
    if (group == kClassMICR) return (variable >= 1 && variable <= 3) || variable == 15 || variable == 16;
    return false;
}

bool SETPRINTUNIT_STUFFTEMPREC(bool keepCheckNumber, bool drawOnly, PMPrintSettings& printSettings) {
    RestoreOnExit restore;
    gLeftOutByAnswer = false;
    gFormRefused = false;
    GLOBALVARIABLES_CANCELPRINT = false;
    SETPRINTUNIT_ABORTED = false;

    // A posted direct deposit reprinted from the pay history carries the
    // deposit's number: it is a deposit however the employee is paid now.
    if (!GLOBALVARIABLES_DIRECTDEPOSIT && GLOBALVARIABLES_IMREPRINTINGACHECK &&
        GLOBALVARIABLES_CHECKNUMBER == kDirectDepositCheckNumber)
        GLOBALVARIABLES_DIRECTDEPOSIT = true;
    // A check of an employee paid by direct deposit whose account can take it
    // is a direct deposit; the account's amount is this check's net pay.
    if (!GLOBALVARIABLES_DIRECTDEPOSIT && PaidByDirectDeposit()) {
        if (GLOBALVARIABLES_G_EMPLOYEEACHDATA)
            (**TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA)).netAmount = SETPRINTUNIT_NETPAY;
        if (ACHSUPPORT_ACHEMPLOYEEDDOK()) GLOBALVARIABLES_DIRECTDEPOSIT = true;
    }
    // A direct deposit goes on its own form, or is recorded without printing
    // when the company has none.
    if (GLOBALVARIABLES_DIRECTDEPOSIT) {
        Str255 form;
        if (DirectDepositFormExists(form)) {
            ReadTemplateFile(form, CheckFormsFolder());
            restore.reloadCheckFormAtExit();
        } else {
            SETPRINTUNIT_JUSTENTER = true;
        }
    }

    // A check that will be posted asks about the checks of its date before
    // anything is printed: a check the person cancels is never printed.
    struct ForgetAnswer {
        ~ForgetAnswer() { setprintunit::ForgetSameDateAnswer(); }
    } forgetAnswer;
    const bool willPost = !drawOnly && !GLOBALVARIABLES_DONEFLAG && !GLOBALVARIABLES_IMREPRINTINGACHECK &&
                          (SETPRINTUNIT_JUSTENTER ? (!keepCheckNumber || restore.justEnterAtEntry()) : !keepCheckNumber);
    if (willPost && !setprintunit::CheckFitsPayHistory(GLOBALVARIABLES_G_CURRENTFILENAME)) {
        SETPRINTUNIT_ABORTED = true;
        return false;
    }
    if (willPost && !setprintunit::HasSameDateAnswer() && !setprintunit::AskAboutSameDateChecks()) {
        gLeftOutByAnswer = true;
        return false;
    }

    bool drawn = false;
    if (SETPRINTUNIT_JUSTENTER) {
        drawn = true;  // recording counts as a successful drawing
    } else {
        if (!GLOBALVARIABLES_FIRSTTEMPLATE) {
            ParamText(Str255(kNoCheckFormText), Str255(), Str255(), Str255());
            if (NoteAlert(kQuestionAlert, nullptr) == 1) ReadTemplateFile(Str255(), CheckFormsFolder());
            if (!GLOBALVARIABLES_FIRSTTEMPLATE) {
                // No form to draw on: as for a refused one, nothing was printed.
                gFormRefused = true;
                SETPRINTUNIT_ABORTED = true;
                return false;
            }
        }
        // A check is printed only on a form that shows its amount in figures
        // and in words, and its stubs, whatever the form's file says.
        if (!GLOBALVARIABLES_DIRECTDEPOSIT && !LoadedCheckFormShowsACheck()) {
            gFormRefused = true;
            SETPRINTUNIT_ABORTED = true;
            return false;
        }
        // A deposit is drawn as its advice, on whatever form: no number, no
        // MICR line, no amount in words (filled and drawn alike).
        const AdviceWhileDrawn advice(GLOBALVARIABLES_DIRECTDEPOSIT);
        const TemplateHndl layout = GLOBALVARIABLES_FIRSTTEMPLATE;
        const TemplateHndl fillList = BuildFillList(layout);
        if (!FillFields(fillList)) {
            DisposeFillList(fillList, layout);
            return false;
        }
        SETPRINTUNIT_ADDTHEYTDS(true);
        SETPRINTUTILS_GETINCOMES(fillList);
        SETPRINTUNIT_TESTPRINTING = false;
        drawn = SETPRINTUNIT_PREPARETOPRINT(fillList, drawOnly, printSettings);
        if (GLOBALVARIABLES_CANCELPRINT) SETPRINTUNIT_ABORTED = true;
        // A preview leaves the totals: they hold only checks printed.
        if (drawn && !SETPRINTUNIT_ABORTED && !drawOnly) MoveEmployeeTotals(1);
        // The number of a check printed is given out, posted or not (a pass
        // over the queue keeps its highest once, as its document ends).
        if (drawn && !drawOnly && !GLOBALVARIABLES_DIRECTDEPOSIT && !SETPRINTUNIT_PRINTINGALLQUEUE)
            checknumbers::NumberPrinted(GLOBALVARIABLES_CHECKNUMBER);
        SETPRINTUNIT_ADDTHEYTDS(false);
        DisposeFillList(fillList, layout);
    }
    if (GLOBALVARIABLES_CANCELPRINT) SETPRINTUNIT_ABORTED = true;

    // Posting. A check recorded without printing is posted under the current
    // number; a drawn check only when it takes a new number. A check that a
    // print-only pass or a reprint turns into a recorded one (a direct
    // deposit without its form) is not posted there: the record pass posts it.
    // A reprint of a posted check (GLOBALVARIABLES_IMREPRINTINGACHECK) is never posted.
    const bool recorded = SETPRINTUNIT_JUSTENTER;
    bool post = !drawOnly && drawn && !GLOBALVARIABLES_DONEFLAG && !GLOBALVARIABLES_IMREPRINTINGACHECK &&
                !SETPRINTUNIT_ABORTED;
    if (post) post = recorded ? (!keepCheckNumber || restore.justEnterAtEntry()) : !keepCheckNumber;
    bool postingFailed = false;
    if (post) {
        GrafPtr port = nullptr;
        GetPort(&port);
        postingFailed = !SETPRINTUNIT_POSTCHECK();
        SetPort(port);
        // A check that was not posted is not in the employee's totals either.
        if (postingFailed && !recorded) MoveEmployeeTotals(-1);
    }
    return drawn && !SETPRINTUNIT_ABORTED && !postingFailed;
}
