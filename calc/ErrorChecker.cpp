/*
 * Checks a paycheck against stored rules and asks the user what to do about the ones it breaks. A
 * rule names an item the employee should have, optionally just for one state or city; a separate
 * gross/net rule sets limits on the totals. ERRORCHECKER_PASSESERRORCHECK drives a run: it loads
 * the rules into globals, tests them against the employee's item chains and stored exclusions,
 * shows a dialog for those left, and frees the rules at the end. The dialog takes its wording from
 * menus that must be loaded before it opens. Saving writes the item rules to the data fork and the
 * gross/net rule to the resource fork of one file.
 */
#include "calc/ErrorChecker.h"

#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// The head of the rule chain, in file order. The chain owns its nodes; ERRORCHECKER_KILLERRORS
// disposes them and clears the head.
ErrorCheckHndl ERRORCHECKER_FIRSTERROR = nullptr;
// The gross/net rule. It may be nil, after a kill or when memory ran out, so readers test it
// first.
AmountErrorHndl ERRORCHECKER_THEAMOUNTERR = nullptr;
// Entry 0 names the item classes; entries 1 to 3 hold the item titles of the class with that
// number, so a rule's itemClass serves directly as the index.
MenuRef ERRORCHECKER_ERRORCHECKMENUS[5] = {};

namespace {

void ResetErrorCheckerGlobals() {
    ERRORCHECKER_FIRSTERROR = nullptr;
    ERRORCHECKER_THEAMOUNTERR = nullptr;
    for (MenuRef& m : ERRORCHECKER_ERRORCHECKMENUS) m = nullptr;
}
const GlobalReset kResetErrorCheckerGlobals(&ResetErrorCheckerGlobals);

constexpr int kEmployeeFolderSlot = 1;
constexpr int kItemFolderSlot = 18;
constexpr const char* kRuleTypeName = "ErrorCheckRec";
constexpr const char* kExclusionTypeName = "ErrorCheckHndl";
constexpr const char* kAmountTypeName = "AmountErrorHndl";
constexpr Size kRuleSize = Size(sizeof(ErrorCheckRec));

constexpr SmallInt kRuleDialog = 272;
constexpr SmallInt kGrossNetAlert = 280;
enum : DialogItemIndex {
    kRuleOK = 1,
    kStopRadio = 4,
    kAddRadio = 5,
    kExcludeRadio = 6,
    kGoOnRadio = 7,
    kFatalNote = 11,
};

bool Bit(LongInt word, SmallInt bit) { return CARBONSUPPORT_BTST(word, bit); }

LongInt RulesFolder() { return GLOBALVARIABLES_ALTVREFS[kItemFolderSlot]; }

// The employee shown: the tab's employee file, in the employee folder.
Str255 EmployeeFile() {
    if (GLOBALVARIABLES_EZDATAHANDLE) return Str255(TheTabData().title);
    return Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
}
LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]; }

const NewRecord* Master() {
    // The size test keeps a short block from being read as a whole NewRecord; callers must allow
    // for nil.
    if (!GLOBALVARIABLES_MAINBLOCK || GetHandleSize(GLOBALVARIABLES_MAINBLOCK) < Size(sizeof(NewRecord))) return nullptr;
    return reinterpret_cast<const NewRecord*>(*GLOBALVARIABLES_MAINBLOCK);
}

// Returns the address of the chain's head rather than the head itself, so that a caller can append
// to an empty chain too. An unknown class gives nil.
RecInMemHndl* ChainOfClass(SmallInt itemClass) {
    switch (itemClass) {
    case kItemIncome: return &GLOBALVARIABLES_FIRSTINCOME;
    case kItemDeduction: return &GLOBALVARIABLES_FIRSTWITHHOLDING;
    case kItemEmployer: return &GLOBALVARIABLES_FIRSTEMPLOYER;
    default: return nullptr;
    }
}

const char* ItemFileOfClass(SmallInt itemClass) {
    switch (itemClass) {
    case kItemIncome: return kIncomeSourcesName;
    case kItemDeduction: return kDeductionTypesName;
    case kItemEmployer: return kEmployerContributionsName;
    default: return nullptr;
    }
}

// The class's item file as the DefaultBlock names it.
Str255 ItemFileName(SmallInt itemClass) {
    if (GLOBALVARIABLES_THEDEFAULTS && itemClass >= kItemIncome && itemClass <= kItemEmployer) {
        // The file names of the three classes stand side by side in class order: class 2 reads
        // slot kFileIncomeItems + 1. An empty slot falls back on the built-in name below.
        const Str255 name(TheDefaults().fileNames[kFileIncomeItems + itemClass - 1]);
        if (!name.empty()) return name;
    }
    const char* name = ItemFileOfClass(itemClass);
    return name ? Str255(name) : Str255();
}

void Append(ErrorCheckHndl node) {
    // Walking links instead of nodes makes the empty chain an ordinary case: the new node then
    // lands in the head itself.
    ErrorCheckHndl* link = &ERRORCHECKER_FIRSTERROR;
    while (*link) link = &(***link).next;
    *link = node;
}

ErrorCheckHndl NewRule(const ErrorCheckRec& rec) {
    // The node belongs to the caller until it is linked into the chain.
    auto h = reinterpret_cast<ErrorCheckHndl>(NewHandleClear(sizeof(ErrorCheckNode)));
    if (!h) return nullptr;
    (**h).rec = rec;
    (**h).next = nullptr;
    return h;
}

bool SameRule(const ErrorCheckRec& a, const ErrorCheckRec& b) {
    // State, city and options are left out of the comparison. An exclusion therefore keeps holding
    // when those parts of a rule are edited, and it covers every rule for the same item.
    return a.itemClass == b.itemClass && a.itemNumber == b.itemNumber;
}

// The stored exclusion of a resource handle, in host order.
bool ReadExclusion(Handle h, ErrorCheckRec& out) {
    if (!h || GetHandleSize(h) < kRuleSize) return false;
    Handle copy = NewHandle(kRuleSize);
    if (!copy) return false;
    // The byte order is changed in a copy, so the loaded resource keeps its stored order. Bytes
    // beyond kRuleSize are ignored.
    std::memcpy(*copy, *h, std::size_t(kRuleSize));
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255(kExclusionTypeName));
    std::memcpy(&out, *copy, sizeof out);
    DisposeHandle(copy);
    return true;
}

// The item definition n (1-based) of the class's item file.
bool ReadDefinition(SmallInt itemClass, SmallInt itemNumber, IncWithRec& item) {
    const Str255 name = ItemFileName(itemClass);
    if (name.empty() || itemNumber < 1) return false;
    SmallInt ref = 0;
    if (HOpenDF(0, RulesFolder(), name, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof item;
    // Records lie end to end without a header, so item 3 starts at twice the record size.
    OSErr err = SetFPos(ref, fsFromStart, LongInt(itemNumber - 1) * LongInt(sizeof item));
    if (err == noErr) err = PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec"));
    FSClose(ref);
    // A record cut short at the end of the file counts as not found.
    return err == noErr && count == LongInt(sizeof item);
}

// Dialog 272 for one rule: the radio button chosen when OK was clicked.
DialogItemIndex AskAboutRule(ErrorCheckHndl rule, bool stoppedBefore) {
    const ErrorCheckRec r = (**rule).rec;
    const NewRecord* master = Master();
    const Str255 employee = master ? Str255(master->name) : Str255();
    // The menus supply both words: the class from menu 0, the title from the menu of that class. A
    // number outside the menu gives empty text, and the question still appears.
    Str255 what = errorchecker::MenuText(ERRORCHECKER_ERRORCHECKMENUS[0], r.itemClass);
    what += Str255(" \"");
    if (r.itemClass >= 1 && r.itemClass <= 3)
        what += errorchecker::MenuText(ERRORCHECKER_ERRORCHECKMENUS[r.itemClass], r.itemNumber);
    what += Str255("\"");
    ParamText(employee, what, Str255(), Str255());

    DialogPtr d = GetNewDialog(kRuleDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    // If the dialog cannot be made, the answer is to stop, so a broken rule never passes unasked.
    if (!d) return kStopRadio;
    SetDialogDefaultItem(d, kRuleOK);
    // The question and the notes under the choices are drawn at size 10.
    ControlFontStyleRec small{};
    small.flags = kControlUseSizeMask;
    small.size = 10;
    for (DialogItemIndex i : {DialogItemIndex(3), DialogItemIndex(8), DialogItemIndex(9), DialogItemIndex(10)}) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(d, i, &c) == noErr && c) SetControlFontStyle(c, &small);
    }
    const bool fatal = Bit(r.optionWord, kRuleFatalBit);
    // Stop is the starting choice; clicking OK at once fails the check.
    DialogItemIndex chosen = kStopRadio;
    auto setRadios = [&]() {
        for (DialogItemIndex i = kStopRadio; i <= kGoOnRadio; ++i) utilities::SetCheckBox(d, i, i == chosen);
    };
    setRadios();
    auto disable = [&](DialogItemIndex i) {
        // The item is disabled for the dialog and its control is also drawn inactive, which is
        // what part code 255 does.
        utilities::EnableDialogItem(d, i, false);
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(d, i, &c) == noErr && c) HiliteControl(c, 255);
    };
    // After an earlier stop the remaining rules are still shown, but stopping is the one choice
    // left.
    if (stoppedBefore) {
        for (DialogItemIndex i = kAddRadio; i <= kGoOnRadio; ++i) disable(i);
        for (DialogItemIndex i = 9; i <= kFatalNote; ++i) HideDialogItem(d, i);
    } else if (fatal) {
        // A fatal rule cannot be passed over; adding the item or excluding the employee remains
        // possible.
        disable(kGoOnRadio);
    } else {
        HideDialogItem(d, kFatalNote);
    }
    if (!fatal) HideDialogItem(d, kFatalNote);
    ShowWindow(GetDialogWindow(d));
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    // OK is the sole way out of the loop; a radio click just moves the choice.
    for (;;) {
        const DialogItemIndex hit = utilities::NextModalDialogItem(d, options);
        if (hit == kRuleOK) break;
        if (hit >= kStopRadio && hit <= kGoOnRadio) {
            chosen = hit;
            setRadios();
        }
    }
    DisposeDialog(d);
    return chosen;
}

}  // namespace

FSSpec errorchecker::RulesFile() {
    FSSpec spec{};
    // The result is not tested: FSMakeFSSpec also fills in the spec of a file that does not exist
    // yet, which the first save relies on.
    FSMakeFSSpec(0, RulesFolder(), Str255(kErrorRulesFileName), &spec);
    return spec;
}

Str255 errorchecker::MenuText(MenuRef menu, SmallInt item) {
    Str255 text;
    // Menu items count from 1, so 0 and numbers past the end give empty text.
    if (menu && item >= 1 && item <= CountMenuItems(menu)) GetMenuItemText(menu, item, text);
    return text;
}

// ---- The rules file ------------------------------------------------------------------------

void ERRORCHECKER_KILLERRORS() {
    if (ERRORCHECKER_THEAMOUNTERR) DisposeHandle(reinterpret_cast<Handle>(ERRORCHECKER_THEAMOUNTERR));
    ERRORCHECKER_THEAMOUNTERR = nullptr;
    for (ErrorCheckHndl r = ERRORCHECKER_FIRSTERROR; r;) {
        // The link is read before its node is disposed, since it lies inside that node.
        ErrorCheckHndl next = (**r).next;
        DisposeHandle(reinterpret_cast<Handle>(r));
        r = next;
    }
    ERRORCHECKER_FIRSTERROR = nullptr;
}

void ERRORCHECKER_DOWNLOADERRORS() {
    ERRORCHECKER_KILLERRORS();
    const Str255 name(kErrorRulesFileName);
    // The block starts zeroed. With no bit of checkWord set no limit applies, so a file without a
    // gross/net rule checks no totals.
    ERRORCHECKER_THEAMOUNTERR = reinterpret_cast<AmountErrorHndl>(NewHandleClear(sizeof(AmountErrorRec)));
    {
        // The inner block ends the life of the fork object before the data fork of the same file
        // is opened.
        diskutils::EmployeeResFork fork(name, RulesFolder(), fsRdPerm);
        if (fork.ok()) {
            fork.use();
            if (Handle h = Get1Resource(kGrossNetRuleType, kGrossNetRuleID);
                h && GetHandleSize(h) >= Size(sizeof(AmountErrorRec)) && ERRORCHECKER_THEAMOUNTERR) {
                Handle copy = NewHandle(sizeof(AmountErrorRec));
                if (copy) {
                    std::memcpy(*copy, *h, sizeof(AmountErrorRec));
                    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255(kAmountTypeName));
                    std::memcpy(*ERRORCHECKER_THEAMOUNTERR, *copy, sizeof(AmountErrorRec));
                    DisposeHandle(copy);
                }
                ReleaseResource(h);
            }
        }
    }
    SmallInt ref = 0;
    // No readable file means no item rules, which is not reported as an error.
    if (HOpenDF(0, RulesFolder(), name, fsRdPerm, &ref) != noErr) return;
    for (;;) {
        ErrorCheckRec rec{};
        LongInt count = sizeof rec;
        // The first short or failed read ends the list; the rules read before it stay in use.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255(kRuleTypeName)) != noErr || count != LongInt(sizeof rec))
            break;
        ErrorCheckHndl node = NewRule(rec);
        if (!node) break;
        Append(node);
    }
    FSClose(ref);
}

OSErr ERRORCHECKER_SAVEERRORS() {
    const Str255 name(kErrorRulesFileName);
    const FSSpec spec = errorchecker::RulesFile();
    platform::FileSnapshot before;
    // The snapshot is taken before the file is created or changed, so that a failure in either
    // fork can bring both back together.
    before.add(spec);
    OSErr err = HCreate(0, RulesFolder(), name, kErrorRulesCreator, kErrorRulesFileType);
    // An existing file is the normal case here and not a failure.
    if (err == dupFNErr) err = noErr;
    // The rules: the whole data fork is written again (beside the old one
    // and swapped in when the file is closed).
    SmallInt ref = 0;
    if (err == noErr) err = HOpenDF(0, RulesFolder(), name, fsRdWrPerm, &ref);
    if (err == noErr) {
        err = SetEOF(ref, 0);
        for (ErrorCheckHndl r = ERRORCHECKER_FIRSTERROR; r && err == noErr; r = (**r).next) {
            const ErrorCheckRec rec = (**r).rec;
            LongInt count = sizeof rec;
            err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255(kRuleTypeName));
        }
        // The file is closed even after a failed write. The close error counts unless an earlier
        // one is already held, because the new contents take effect at the close.
        const OSErr closeErr = FSClose(ref);
        if (err == noErr) err = closeErr;
    }
    // The gross/net rule in the resource fork.
    if (err == noErr) {
        diskutils::EmployeeResFork fork(name, RulesFolder(), fsRdWrPerm);
        if (!fork.ok() && !fork.reopenWithNewMap()) err = ResError() != noErr ? ResError() : OSErr(mapReadErr);
        if (err == noErr) {
            fork.use();
            Handle h = Get1Resource(kGrossNetRuleType, kGrossNetRuleID);
            if (h && GetHandleSize(h) != Size(sizeof(AmountErrorRec))) SetHandleSize(h, sizeof(AmountErrorRec));
            if (!h) {
                h = NewHandleClear(sizeof(AmountErrorRec));
                if (h) AddResource(h, kGrossNetRuleType, kGrossNetRuleID, Str255());
                err = h ? ResError() : OSErr(memFullErr);
            }
            if (err == noErr) {
                AmountErrorRec rule{};
                // With no rule in memory a zeroed one is stored, which turns the limits off rather
                // than leaving the old ones in the file.
                if (ERRORCHECKER_THEAMOUNTERR) rule = **ERRORCHECKER_THEAMOUNTERR;
                std::memcpy(*h, &rule, sizeof rule);
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kAmountTypeName));
                err = ResError();
            }
            const OSErr closeErr = fork.close();
            if (err == noErr) err = closeErr;
        }
    }
    if (err != noErr) {
        // A failure to restore is logged, but the caller still receives the error that stopped the
        // save.
        if (const OSErr back = before.restore(); back != noErr) LogFailure("The error-checking rules could not be put back", back);
        LogFailure("The error-checking rules were not saved", err);
    }
    return err;
}

// ---- Menus -------------------------------------------------------------------------------

void ERRORCHECKER_DOWNLOADSPECIALMENUS() {
    // Menus left from an earlier load go first; otherwise their references would be overwritten
    // and their entries doubled.
    ERRORCHECKER_KILLSPECIALMENUS();
    for (SmallInt k = 0; k < 4; ++k) {
        MenuRef m = GetMenu(SmallInt(kRuleClassMenu + k));
        // Without a menu resource an empty menu stands in, so item titles can still be added.
        if (!m) m = NewMenu(SmallInt(kRuleClassMenu + k), Str255());
        ERRORCHECKER_ERRORCHECKMENUS[k] = m;
        if (m) InsertMenu(m, hierMenu);
    }
    for (SmallInt itemClass = kItemIncome; itemClass <= kItemEmployer; ++itemClass) {
        MenuRef menu = ERRORCHECKER_ERRORCHECKMENUS[itemClass];
        SmallInt ref = 0;
        // A class whose file cannot be opened is passed over; the other classes still get their
        // titles.
        if (!menu || HOpenDF(0, RulesFolder(), ItemFileName(itemClass), fsRdPerm, &ref) != noErr) continue;
        for (;;) {
            IncWithRec item{};
            LongInt count = sizeof item;
            // Records must be appended in file order with none skipped, because MenuText finds a
            // title by the rule's itemNumber.
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")) != noErr || count != LongInt(sizeof item))
                break;
            // The title is set as text: none of its characters acts as a menu metacharacter.
            AppendMenu(menu, Str255("x"));
            SetMenuItemText(menu, CountMenuItems(menu), Str255(item.title));
        }
        FSClose(ref);
    }
}

void ERRORCHECKER_KILLSPECIALMENUS() {
    for (SmallInt k = 0; k < 4; ++k) {
        MenuRef& m = ERRORCHECKER_ERRORCHECKMENUS[k];
        if (!m) continue;
        // The menu leaves the menu list before it is disposed, so the list never holds a dead
        // reference.
        DeleteMenu(GetMenuID(m));
        DisposeMenu(m);
        m = nullptr;
    }
}

// ---- The check run -------------------------------------------------------------------------

void ERRORCHECKER_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employerPaid) {
    UPDATEER_GETGROSSNET(gross, net, deductions, employerPaid);
    // Besides filling the caller's variables, this refreshes the shared gross and net totals.
    SETPRINTUNIT_GROSSPAY = gross;
    SETPRINTUNIT_NETPAY = net;
}

bool ERRORCHECKER_CHECKGROSSNETERROR(bool& isGross, bool& isGreater, LongInt& limit) {
    LongInt gross = 0, net = 0, deductions = 0, employer = 0;
    // The totals are fetched before the rule is tested for nil, so the shared gross and net are
    // refreshed even when there is nothing to check.
    ERRORCHECKER_GETGROSSNET(gross, net, deductions, employer);
    if (!ERRORCHECKER_THEAMOUNTERR) return false;
    const AmountErrorRec r = **ERRORCHECKER_THEAMOUNTERR;
    bool broken = false;
    // Later reports overwrite earlier ones. If gross is under its minimum and net is too, the
    // caller hears of the net minimum.
    auto report = [&](bool gr, bool greater, LongInt value) {
        broken = true;
        isGross = gr;
        isGreater = greater;
        limit = value;
    };
    const LongInt w = r.checkWord;
    // A limit counts when both its group bit and its own bit are set. The comparison is strict:
    // with a minimum of 5000, a gross of 5000 passes and 4999 is reported.
    if (Bit(w, kGrossLimitsBit) && Bit(w, kGrossMinimumBit) && gross < r.grossMinimum) report(true, false, r.grossMinimum);
    if (Bit(w, kGrossLimitsBit) && Bit(w, kGrossMaximumBit) && gross > r.grossMaximum) report(true, true, r.grossMaximum);
    if (Bit(w, kNetLimitsBit) && Bit(w, kNetMinimumBit) && net < r.netMinimum) report(false, false, r.netMinimum);
    if (Bit(w, kNetLimitsBit) && Bit(w, kNetMaximumBit) && net > r.netMaximum) report(false, true, r.netMaximum);
    return broken;
}

bool ERRORCHECKER_PROBLEMWITHERROR(ErrorCheckHndl rule) {
    if (!rule) return false;
    const ErrorCheckRec r = (**rule).rec;
    RecInMemHndl* chain = ChainOfClass(r.itemClass);
    if (!chain) return false;
    // The rule counts as broken until its item is found in the chain. State and city can then only
    // withdraw that verdict.
    bool broken = true;
    SmallInt position = 0;
    for (RecInMemHndl h = *chain; h; h = (**h).next, ++position) {
        // The first five incomes are the general pay items: they never satisfy a rule.
        if (r.itemClass == kItemIncome && position < 5) continue;
        // The stored index counts from 0 and the rule's number from 1: index 7 satisfies a rule
        // for item 8.
        if ((**h).rec.itemIndex + 1 == r.itemNumber) broken = false;
    }
    const NewRecord* master = Master();
    // A rule bound to a place applies where the master record matches, ignoring case and
    // diacritical marks. With both bits set, state and city must both match; without a master
    // record such a rule is not broken.
    if (broken && Bit(r.optionWord, kRuleStateBit))
        broken = master && EqualString(Str255(r.ruleState), Str255(master->state), false, false);
    if (broken && Bit(r.optionWord, kRuleCityBit))
        broken = master && EqualString(Str255(r.ruleCity), Str255(master->city), false, false);
    return broken;
}

bool ERRORCHECKER_NOEXEMPTION(ErrorCheckHndl rule) {
    if (!rule) return true;
    const ErrorCheckRec r = (**rule).rec;
    diskutils::EmployeeResFork fork(EmployeeFile(), EmployeeFolder(), fsRdWrShPerm);
    // If the employee's resource fork cannot be opened, no exclusion is assumed and the rule is
    // still put to the user.
    if (!fork.ok()) return true;
    fork.use();
    const SmallInt n = Count1Resources(kExclusionType);
    for (SmallInt k = 1; k <= n; ++k) {
        // Resources are fetched by position, not by id, since ids may have gaps. One that is too
        // short to be a rule is skipped.
        Handle h = Get1IndResource(kExclusionType, k);
        ErrorCheckRec x{};
        const bool ok = ReadExclusion(h, x);
        if (h) ReleaseResource(h);
        if (ok && SameRule(x, r)) return false;
    }
    return true;
}

bool ERRORCHECKER_EXCLUDEEMPLOYEE(ErrorCheckHndl rule) {
    OSErr err = rule ? OSErr(noErr) : OSErr(paramErr);
    if (err == noErr) {
        diskutils::EmployeeResFork fork(EmployeeFile(), EmployeeFolder(), fsRdWrPerm);
        if (!fork.ok()) err = ResError() != noErr ? ResError() : OSErr(permErr);
        if (err == noErr) {
            fork.use();
            // A free id: a gap left by a removed exclusion never makes a new one replace another.
            const ResID id = Unique1ID(kExclusionType);
            // An id below 128 is refused and takes the same error path as lack of memory.
            Handle h = id >= 128 ? NewHandle(kRuleSize) : nullptr;
            if (!h) err = addResFailed;
            if (err == noErr) {
                const ErrorCheckRec rec = (**rule).rec;
                std::memcpy(*h, &rec, sizeof rec);
                AddResource(h, kExclusionType, id, Str255());
                err = ResError();
                // Until AddResource succeeds the handle is still ours to dispose; afterwards it
                // belongs to the resource file.
                if (err != noErr) DisposeHandle(h);
            }
            if (err == noErr) {
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kExclusionTypeName));
                WriteResource(h);
                err = ResError();
            }
            // The exclusion counts as stored only when the close succeeds as well; otherwise the
            // user is asked to choose again.
            const OSErr closeErr = fork.close();
            if (err == noErr) err = closeErr;
        }
    }
    if (err == noErr) return true;
    LogFailure("An exclusion from an error-checking rule was not stored", err);
    utilities::StopMessage(Str255("I couldn't add the exclusion.  Try another option."));
    return false;
}

bool ERRORCHECKER_ASSIGNVARIABLE(ErrorCheckHndl rule) {
    if (!rule) return false;
    const ErrorCheckRec r = (**rule).rec;
    RecInMemHndl* chain = ChainOfClass(r.itemClass);
    IncWithRec item{};
    // The definition is read before a node is made, so an unreadable item leaves the chain
    // untouched.
    if (!chain || !ReadDefinition(r.itemClass, r.itemNumber, item)) {
        utilities::StopMessage(Str255::fromBytes("I couldn't read that item from \"" +
                                                 std::string(ItemFileName(r.itemClass).bytes()) +
                                                 "\", so it was not added."));
        return false;
    }
    auto node = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    if (!node) return false;
    OtherRecord& o = (**node).rec;
    o.kind = r.itemClass;
    o.methodWord = item.methodWord;
    // Rule numbers count from 1 and chain indexes from 0. This is the value
    // ERRORCHECKER_PROBLEMWITHERROR compares, so the added item satisfies the rule on the next
    // check.
    o.itemIndex = SmallInt(r.itemNumber - 1);
    o.claims = 0;
    o.amount = item.amount;
    o.limitOrFactor = item.limit;
    o.extra = 0;
    o.table = item.fileName;
    o.diffAmount = item.extraPerHour;
    o.overrideID = 0;
    o.typeWord = item.typeWord;
    o.exemptionID = item.exemptionListID;
    o.taxItemID = item.taxTableID;
    std::memcpy(o.reserved88, item.reserved, sizeof o.reserved88);
    DISKUTILS_BLANKRECINMEMHNDL(node);
    (**node).title = item.title;
    (**node).entryUnits = 0;
    // An income with method bit 1 set starts with an entry value of 0, while its amount from the
    // definition stays in the record.
    const bool perUnit = r.itemClass == kItemIncome && Bit(item.methodWord, 1);
    (**node).entryValue = perUnit ? 0.0 : item.amount;
    (**node).engineDeferred = false;
    (**node).next = nullptr;
    if (r.itemClass == kItemIncome) {
        // The employee gets a copy of the item's override under an id of his
        // own, and the whole income goes to its job, as when he is loaded.
        const IncomeOverrideRec over = JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(item.overrideID), true, Str255());
        SmallInt id = 0;
        if (item.overrideID != 0) JOBCOSTING_UPDATEINCOMEOVERRIDE(id, false, over);
        (**node).rec.overrideID = id;
        (**node).jobId = over.jobId;
        (**node).overrideData = over.jobId > 0 ? AsLineHandle(JOBCOSTING_NEWJOBASSIGNMENT(over.jobId)) : nullptr;
    } else {
        (**node).rec.overrideID = 0;
    }
    // The item goes to the end so that the others keep their positions; the rule test skips the
    // first five incomes by position.
    RecInMemHndl* link = chain;
    while (*link) link = &(***link).next;
    *link = node;
    JOBCOSTING_CONFIGUREJOBSETTINGS(Str255());
    return true;
}

bool ERRORCHECKER_PASSESERRORCHECK(bool& recalcNeeded) {
    recalcNeeded = false;
    bool result = true;
    bool stopped = false;
    ERRORCHECKER_DOWNLOADERRORS();
    for (ErrorCheckHndl rule = ERRORCHECKER_FIRSTERROR; rule; rule = (**rule).next) {
        // The chain is tested first, so the employee's file is opened for exclusions just when a
        // rule is really broken.
        if (!ERRORCHECKER_PROBLEMWITHERROR(rule) || !ERRORCHECKER_NOEXEMPTION(rule)) continue;
        ERRORCHECKER_DOWNLOADSPECIALMENUS();
        for (bool again = true; again;) {
            again = false;
            switch (AskAboutRule(rule, stopped)) {
            case kAddRadio:
                if (ERRORCHECKER_ASSIGNVARIABLE(rule)) recalcNeeded = true;
                // Adding an item also fails this run: the paycheck in hand was calculated without
                // it. recalcNeeded tells the caller that the item did get added.
                result = false;
                break;
            case kExcludeRadio:
                // An exclusion that could not be stored passes nothing: the question comes again.
                again = !ERRORCHECKER_EXCLUDEEMPLOYEE(rule);
                break;
            case kGoOnRadio:
                break;
            default:
                result = false;
                // The loop goes on after a stop, so the user sees the other broken rules too, and
                // result stays false.
                stopped = true;
                break;
            }
        }
        ERRORCHECKER_KILLSPECIALMENUS();
    }
    // A stopped run has failed already, so the limits on the totals are not asked about.
    if (!stopped) {
        bool isGross = false, isGreater = false;
        LongInt limit = 0;
        if (ERRORCHECKER_CHECKGROSSNETERROR(isGross, isGreater, limit)) {
            const NewRecord* master = Master();
            Str255 amount;
            UTILITIES_DOLLARTOSTRING(limit, amount, 2);
            ParamText(master ? Str255(master->name) : Str255(), Str255(isGross ? "gross" : "net"),
                      Str255(isGreater ? "greater" : "less"), amount);
            // Button 2 fails the check; another answer accepts the amount and leaves the result as
            // the rules set it.
            if (CautionAlert(kGrossNetAlert, nullptr) == 2) result = false;
        }
    }
    // The rules live for one run and are read afresh in the next, so saved changes take effect
    // then.
    ERRORCHECKER_KILLERRORS();
    return result;
}
