// The editor of the company's error-checking rules (dialog 270) and of one
// rule (dialog 271). OK saves the whole set; Cancel drops every change made
// since the editor opened.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/ErrorChecker.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

using errorchecker::MenuText;

constexpr SmallInt kRulesDialog = 270;
constexpr SmallInt kRuleEditDialog = 271;

// Item numbers of dialog 270. They have to agree with the dialog's own item list, because each
// lookup and hit test below goes by number alone.
enum : DialogItemIndex {
    kOK = 1,
    kNew = 2,
    kEdit = 3,
    kDelete = 4,
    kList = 5,
    kGrossBox = 6,
    kGrossMaxBox = 7,
    kGrossMinBox = 8,
    kGrossMaxText = 9,
    kGrossMinText = 10,
    kNetBox = 11,
    kNetMaxBox = 12,
    kNetMinBox = 13,
    kNetMaxText = 14,
    kNetMinText = 15,
    kCancel = 19,
    kGrossLabel = 20,
    kNetLabel = 21,
    kSettingsTitle = 29,
};

// Item numbers of dialog 271. They overlap those of dialog 270 (2 is New there, Cancel here), so a
// number means something only together with its dialog.
enum : DialogItemIndex {
    kRuleOK = 1,
    kRuleCancel = 2,
    kClassPopup = 4,
    kItemPopup = 5,
    kErrorRadio = 7,
    kFatalRadio = 8,
    kStateBox = 9,
    kCityBox = 10,
    kStateText = 11,
    kCityText = 12,
};

bool BitOn(LongInt word, SmallInt bit) { return CARBONSUPPORT_BTST(word, bit); }
// Returns the changed word and leaves the argument alone, so the result has to be assigned back.
// Turning bit 10 on in 1 gives 1025; turning it off again gives 1. The shift is done unsigned so
// that a high bit does not overflow a signed value.
LongInt WithBit(LongInt word, SmallInt bit, bool on) {
    const LongInt mask = LongInt(uint32_t(1) << bit);
    return on ? (word | mask) : (word & ~mask);
}

// The handle starts as null, so a lookup that sets nothing reads as "no control", which callers
// can test.
ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}

void AttachPopup(DialogPtr d, DialogItemIndex item, MenuRef menu, SmallInt choice) {
    ControlHandle c = ItemControl(d, item);
    if (!c) return;
    utilities::AttachPopupMenu(c, menu, choice);
    // The title is taken from the value the control holds after the menu is attached, not from the
    // requested choice, so the text shown agrees with what PopupValue returns later.
    SetControlTitle(c, MenuText(menu, GetControlValue(c)));
}

SmallInt PopupValue(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = ItemControl(d, item);
    return c ? GetControlValue(c) : 0;
}

// "Error w/o Deduction Union Dues".
Str255 RowText(const ErrorCheckRec& r) {
    std::string text = BitOn(r.optionWord, kRuleFatalBit) ? "Fatal error w/o " : "Error w/o ";
    text += std::string(MenuText(ERRORCHECKER_ERRORCHECKMENUS[0], r.itemClass).bytes());
    text += ' ';
    // The class doubles as the index of its item menu, and only 1 to 3 have one. A stored rule
    // with any other class gets a row that ends after the class text instead of reading a wrong
    // menu.
    if (r.itemClass >= 1 && r.itemClass <= 3)
        text += std::string(MenuText(ERRORCHECKER_ERRORCHECKMENUS[r.itemClass], r.itemNumber).bytes());
    return Str255::fromBytes(text);
}

// An amount as typed, read strictly in cents (blanks around it ignored).
bool IsAmount(const Str255& text) {
    // The parsed value is thrown away; only whether the text parses matters here. OpenErrorChecker
    // converts the text itself once every ticked field has passed.
    LongInt value = 0;
    return utilities::ReadFixedPoint(text, 2, value);
}

void SetAmountText(DialogPtr d, DialogItemIndex item, LongInt cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    utilities::SetDialogItemString(d, item, text);
}

// The rule list of the open dialog 270, shared by the helpers here. It is null outside
// OpenErrorChecker and also when the list could not be created, so each user tests it first.
ListHandle gList = nullptr;

void SetEditDelete(DialogPtr d) {
    Cell cell{0, 0};
    // The search starts at cell 0,0 and moves on from there, so it finds the first selected row
    // wherever it lies. A highlight value of 255 draws a control dimmed and inactive, 0 draws it
    // normal.
    const bool selected = gList && LGetSelect(true, &cell, gList);
    for (DialogItemIndex i : {kEdit, kDelete})
        if (ControlHandle c = ItemControl(d, i)) HiliteControl(c, selected ? 0 : 255);
}

// On false, row is left as it was, so callers use it only after a true result.
bool SelectedRow(SmallInt& row) {
    Cell cell{0, 0};
    if (!gList || !LGetSelect(true, &cell, gList)) return false;
    row = cell.v;
    return true;
}

}  // namespace

// Walks n links from the head. With three rules, n = 2 gives the last one, while n = 5 runs off
// the end and falls back to the first; a negative n takes no step and also gives the first. The
// result is null only when there are no rules.
ErrorCheckHndl ERRORCHECKER_RETURNERRORHNDL(SmallInt n) {
    ErrorCheckHndl r = ERRORCHECKER_FIRSTERROR;
    for (SmallInt k = 0; r && k < n; ++k) r = (**r).next;
    return r ? r : ERRORCHECKER_FIRSTERROR;
}

void ERRORCHECKER_OPENERRORCHECKER_SETUPERRORLIST(DialogPtr d) {
    if (!gList) return;
    // A count of 0 tells the List Manager to delete all rows, so the list is rebuilt from nothing.
    LDelRow(0, 0, gList);
    for (ErrorCheckHndl r = ERRORCHECKER_FIRSTERROR; r; r = (**r).next) {
        const Str255 text = RowText((**r).rec);
        // A row number past the end appends. Row numbers therefore equal positions in the chain,
        // which is what lets a selected row be passed straight to ERRORCHECKER_EDITERROR and
        // ERRORCHECKER_DELETEERROR.
        const SmallInt row = LAddRow(1, SmallInt(0x7FFF), gList);
        LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, 0}, gList);
    }
    if (d) SetEditDelete(d);
}

// Edits a local copy of the rule and touches the chain only after OK, so Cancel needs no undoing.
// The class and item menus must already be loaded, as both popups and their titles come from them.
bool ERRORCHECKER_EDITERROR(SmallInt n) {
    DialogPtr d = GetNewDialog(kRuleEditDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) return false;
    SetDialogDefaultItem(d, kRuleOK);
    const bool isNew = n < 0;
    SetWTitle(GetDialogWindow(d), Str255(isNew ? "New Error Checking Rule" : "Edit Error Checking Rule"));
    ErrorCheckRec rule{};
    rule.itemClass = 1;
    rule.itemNumber = 1;
    if (!isNew && ERRORCHECKER_FIRSTERROR) rule = (**ERRORCHECKER_RETURNERRORHNDL(n)).rec;
    // The class indexes the menu array, so a stored class outside 1 to 3 is shown as 1. The
    // popup's value, not the stored one, is what OK writes back.
    const SmallInt itemClass = rule.itemClass >= 1 && rule.itemClass <= 3 ? rule.itemClass : SmallInt(1);
    AttachPopup(d, kClassPopup, ERRORCHECKER_ERRORCHECKMENUS[0], itemClass);
    AttachPopup(d, kItemPopup, ERRORCHECKER_ERRORCHECKMENUS[itemClass], rule.itemNumber);
    const bool fatal = BitOn(rule.optionWord, kRuleFatalBit);
    utilities::SetCheckBox(d, kErrorRadio, !fatal);
    utilities::SetCheckBox(d, kFatalRadio, fatal);
    utilities::SetCheckBox(d, kStateBox, BitOn(rule.optionWord, kRuleStateBit));
    utilities::SetCheckBox(d, kCityBox, BitOn(rule.optionWord, kRuleCityBit));
    platform::SetDialogItemLimit(d, kStateText, 3);  // what a rule keeps
    platform::SetDialogItemLimit(d, kCityText, 30);
    utilities::SetDialogItemString(d, kStateText, Str255(rule.ruleState));
    utilities::SetDialogItemString(d, kCityText, Str255(rule.ruleCity));
    SelectDialogItemText(d, kStateText, 0, 32767);
    ShowWindow(GetDialogWindow(d));

    bool ok = false;
    for (;;) {
        const DialogItemIndex hit = utilities::NextModalDialogItem(d);
        if (hit == kRuleOK) {
            ok = true;
            break;
        }
        if (hit == kRuleCancel) break;
        if (hit == kClassPopup) {
            const SmallInt chosen = PopupValue(d, kClassPopup);
            SetControlTitle(ItemControl(d, kClassPopup), MenuText(ERRORCHECKER_ERRORCHECKMENUS[0], chosen));
            // An item number counts within one class's menu, so the old number would name an
            // unrelated item after a change of class. The item popup therefore gets the new menu
            // and starts again at its first item.
            if (chosen >= 1 && chosen <= 3) AttachPopup(d, kItemPopup, ERRORCHECKER_ERRORCHECKMENUS[chosen], 1);
        } else if (hit == kItemPopup) {
            const SmallInt chosen = PopupValue(d, kClassPopup);
            if (chosen >= 1 && chosen <= 3)
                SetControlTitle(ItemControl(d, kItemPopup),
                                MenuText(ERRORCHECKER_ERRORCHECKMENUS[chosen], PopupValue(d, kItemPopup)));
        } else if (hit == kErrorRadio || hit == kFatalRadio) {
            // Both radio buttons are set on every hit, which keeps exactly one of them on.
            utilities::SetCheckBox(d, kErrorRadio, hit == kErrorRadio);
            utilities::SetCheckBox(d, kFatalRadio, hit == kFatalRadio);
        } else if (hit == kStateBox || hit == kCityBox) {
            utilities::ToggleCheckBox(d, hit);
        }
    }
    if (ok) {
        rule.itemClass = PopupValue(d, kClassPopup);
        rule.itemNumber = PopupValue(d, kItemPopup);
        // The word is rebuilt from zero, so only the three bits set below survive an edit. A fatal
        // rule limited to a state gives 1 + 1024 = 1025.
        rule.optionWord = 0;
        if (utilities::CheckBoxOn(d, kFatalRadio)) rule.optionWord = WithBit(rule.optionWord, kRuleFatalBit, true);
        // The state and city texts are taken over only when their box is ticked. Otherwise the
        // copy keeps its earlier text with the bit off, so the bit and not the text says whether
        // the place counts.
        if (utilities::CheckBoxOn(d, kStateBox)) {
            rule.optionWord = WithBit(rule.optionWord, kRuleStateBit, true);
            rule.ruleState = PStr<3>(Str255::fromBytes(utilities::DialogItemString(d, kStateText).bytes().substr(0, 3)));
        }
        if (utilities::CheckBoxOn(d, kCityBox)) {
            rule.optionWord = WithBit(rule.optionWord, kRuleCityBit, true);
            rule.ruleCity = PStr<30>(Str255::fromBytes(utilities::DialogItemString(d, kCityText).bytes().substr(0, 30)));
        }
        // An edit falls back to appending when the chain is empty, since there is no node to
        // overwrite. In the other branch only rec is replaced, which keeps the node's link to the
        // next rule.
        if (isNew || !ERRORCHECKER_FIRSTERROR) {
            // Cleared memory makes next null, so the new node ends the chain once it is hooked in.
            auto node = reinterpret_cast<ErrorCheckHndl>(NewHandleClear(sizeof(ErrorCheckNode)));
            if (node) {
                (**node).rec = rule;
                // link holds the address of the pointer to change, first the head and then each
                // node's next, so an empty chain needs no case of its own. Appending keeps the
                // existing rules in file order.
                ErrorCheckHndl* link = &ERRORCHECKER_FIRSTERROR;
                while (*link) link = &(***link).next;
                *link = node;
            }
        } else {
            (**ERRORCHECKER_RETURNERRORHNDL(n)).rec = rule;
        }
    }
    DisposeDialog(d);
    return ok;
}

bool ERRORCHECKER_DELETEERROR(SmallInt n) {
    if (!utilities::AskQuestion(Str255("Are you sure that you want to delete that?"))) return false;
    ErrorCheckHndl* link = &ERRORCHECKER_FIRSTERROR;
    // Stops at the pointer that leads to rule n. For n = 0 that is the head itself, so deleting
    // the first rule moves the head.
    for (SmallInt k = 0; *link && k < n; ++k) link = &(***link).next;
    // Past the end nothing is deleted; there is no fallback to the first rule as in
    // ERRORCHECKER_RETURNERRORHNDL.
    if (!*link) return false;
    // The node is unlinked before it is disposed, because its next pointer lives in the block
    // being freed.
    ErrorCheckHndl gone = *link;
    *link = (**gone).next;
    DisposeHandle(reinterpret_cast<Handle>(gone));
    return true;
}

// Loads the rules and menus, runs the dialog, and frees both on every way out. New, Edit and
// Delete change the chain in memory at once, but the file is written only on OK; Cancel simply
// frees the changed chain. The menus must be loaded before the list is filled, since the row texts
// are read from them.
void OpenErrorChecker() {
    ERRORCHECKER_DOWNLOADERRORS();
    ERRORCHECKER_DOWNLOADSPECIALMENUS();
    DialogPtr d = GetNewDialog(kRulesDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        ERRORCHECKER_KILLSPECIALMENUS();
        ERRORCHECKER_KILLERRORS();
        return;
    }
    SetDialogDefaultItem(d, kOK);
    Str255 title("Settings for ");
    if (GLOBALVARIABLES_THEDEFAULTS) title += Str255(TheDefaults().fileNames[kFileCompany]);
    utilities::SetDialogItemString(d, kSettingsTitle, title);
    gList = CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d, kList, kBasicListKind, 0) ? CUSTOMLISTS_LISTOFITEM(d, kList) : nullptr;
    ERRORCHECKER_OPENERRORCHECKER_SETUPERRORLIST(d);

    // The gross/net limits are edited in this copy, which stays all zero when no rule is loaded.
    AmountErrorRec limits{};
    if (ERRORCHECKER_THEAMOUNTERR) limits = **ERRORCHECKER_THEAMOUNTERR;
    // Ties one limit's check box, text field and bit to its amount. The amount pointers lead into
    // the local limits, so writing through them does not reach the global rule.
    struct Limit {
        DialogItemIndex box, text;
        SmallInt bit;
        LongInt* amount;
    };
    Limit fields[] = {{kGrossMaxBox, kGrossMaxText, kGrossMaximumBit, &limits.grossMaximum},
                      {kGrossMinBox, kGrossMinText, kGrossMinimumBit, &limits.grossMinimum},
                      {kNetMaxBox, kNetMaxText, kNetMaximumBit, &limits.netMaximum},
                      {kNetMinBox, kNetMinText, kNetMinimumBit, &limits.netMinimum}};
    // Only limits in force show an amount. A limit that is off keeps its stored amount in the
    // copy, and OK leaves that amount alone too.
    for (const Limit& f : fields) {
        const bool on = BitOn(limits.checkWord, f.bit);
        utilities::SetCheckBox(d, f.box, on);
        if (on) SetAmountText(d, f.text, *f.amount);
    }
    // Bits 0 and 10 switch the gross and net groups and are independent of the maximum and minimum
    // bits. Gross with a maximum only is 1 + 2 = 3; net with both limits is 1024 + 2048 + 4096 =
    // 7168.
    utilities::SetCheckBox(d, kGrossBox, BitOn(limits.checkWord, kGrossLimitsBit));
    utilities::SetCheckBox(d, kNetBox, BitOn(limits.checkWord, kNetLimitsBit));
    SelectDialogItemText(d, kGrossMaxText, 0, 32767);
    ShowWindow(GetDialogWindow(d));

    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    for (;;) {
        const DialogItemIndex hit = utilities::NextModalDialogItem(d, options);
        SmallInt row = 0;
        if (hit == kCancel) break;
        if (hit == kOK) {
            // Every amount in force must be one: a field that is not refuses OK.
            const Limit* bad = nullptr;
            // Keeps the first bad field so that the message can put the cursor there. Only a
            // limit's own box is asked, so a ticked limit must hold an amount even while its group
            // box is off.
            for (const Limit& f : fields)
                if (!bad && utilities::CheckBoxOn(d, f.box) && !IsAmount(utilities::DialogItemString(d, f.text))) bad = &f;
            if (bad) {
                utilities::StopMessage(Str255("Please enter the limit as an amount, such as 1250.00."));
                SelectDialogItemText(d, bad->text, 0, 32767);
                continue;
            }
            // Runs only after all ticked fields have passed, so a refused OK leaves the copy
            // unchanged. The text 1250.00 becomes 125000 cents.
            for (const Limit& f : fields) {
                const bool on = utilities::CheckBoxOn(d, f.box);
                limits.checkWord = WithBit(limits.checkWord, f.bit, on);
                if (on) *f.amount = UTILITIES_STRINGTODOLLAR(utilities::DialogItemString(d, f.text), 2);
            }
            limits.checkWord = WithBit(limits.checkWord, kGrossLimitsBit, utilities::CheckBoxOn(d, kGrossBox));
            limits.checkWord = WithBit(limits.checkWord, kNetLimitsBit, utilities::CheckBoxOn(d, kNetBox));
            // The copy has to reach the global before the save, as ERRORCHECKER_SAVEERRORS takes
            // no arguments.
            if (ERRORCHECKER_THEAMOUNTERR) **ERRORCHECKER_THEAMOUNTERR = limits;
            // What was written is told, and a failure leaves the dialog open.
            const long fullBefore = platform::FullDiskFailures();
            // The save runs while the arguments are evaluated, so the count of full-disk failures
            // has to be taken in the statement before it.
            if (!utilities::TellFileWritten("list of error checking rules", errorchecker::RulesFile(),
                                                ERRORCHECKER_SAVEERRORS(), fullBefore))
                continue;
            break;
        }
        if (hit == kNew) {
            if (ERRORCHECKER_EDITERROR(-1)) ERRORCHECKER_OPENERRORCHECKER_SETUPERRORLIST(d);
        } else if (hit == kEdit) {
            // The tests run left to right: without a selection no dialog opens, and a cancelled
            // edit does not rebuild the list.
            if (SelectedRow(row) && ERRORCHECKER_EDITERROR(row)) ERRORCHECKER_OPENERRORCHECKER_SETUPERRORLIST(d);
        } else if (hit == kDelete) {
            if (SelectedRow(row) && ERRORCHECKER_DELETEERROR(row)) ERRORCHECKER_OPENERRORCHECKER_SETUPERRORLIST(d);
        } else if (hit == kList) {
            ControlHandle control = ItemControl(d, kList);
            if (control && platform::ListBoxDoubleClicked(control) && SelectedRow(row) && ERRORCHECKER_EDITERROR(row))
                ERRORCHECKER_OPENERRORCHECKER_SETUPERRORLIST(d);
            // A click may have changed the selection, so Edit and Delete are set again whether or
            // not a rule was edited.
            SetEditDelete(d);
        } else if (hit == kGrossBox || hit == kGrossMaxBox || hit == kGrossMinBox || hit == kNetBox ||
                   hit == kNetMaxBox || hit == kNetMinBox) {
            utilities::ToggleCheckBox(d, hit);
        } else if (hit == kGrossLabel) {
            // A click on the label works like a click on its box.
            utilities::ToggleCheckBox(d, kGrossBox);
        } else if (hit == kNetLabel) {
            utilities::ToggleCheckBox(d, kNetBox);
        }
    }
    // Cleared before the dialog goes away, so the helpers see no list rather than a stale handle.
    gList = nullptr;
    DisposeDialog(d);
    ERRORCHECKER_KILLSPECIALMENUS();
    ERRORCHECKER_KILLERRORS();
}
