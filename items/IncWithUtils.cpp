// The older item routines (see IncWithUtils.h).
#include "items/IncWithUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/MultiMainDLogs.h"
#include "items/V11DeductionEditorSupport.h"
#include "platform/Controls.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "taxtables/BracketTables.h"
#include "ui/Utilities.h"

namespace {

constexpr OSType kCreator = FourCC("DivA");
constexpr SmallInt kDimmed = 255;

// The shift is done on an unsigned word, so bit 31 gives a plain mask instead of overflowing a
// signed value.
LongInt Bit(SmallInt b) { return LongInt(LongWord(1) << b); }
// The shift binds tighter than the AND: the word is moved right by b and the lowest bit is kept.
// It is unsigned so that a word with bit 31 set shifts in zeros.
bool BitOn(LongInt word, SmallInt b) { return (LongWord(word) >> b & 1) != 0; }
void SetBit(LongInt& word, SmallInt b, bool on) { word = on ? (word | Bit(b)) : (word & ~Bit(b)); }

// The income flag wins when both flags are true; with neither set the kind is a deduction.
SmallInt KindOf(bool isIncome, bool isEmployer) {
    return isIncome ? kItemIncome : isEmployer ? kItemEmployer : kItemDeduction;
}

// Returns the list head itself by reference, so a store through the result changes the global. A
// kind other than 1 or 3 lands on the withholding chain.
RecInMemHndl& Chain(SmallInt kind) {
    return kind == kItemIncome     ? GLOBALVARIABLES_FIRSTINCOME
           : kind == kItemEmployer ? GLOBALVARIABLES_FIRSTEMPLOYER
                                   : GLOBALVARIABLES_FIRSTWITHHOLDING;
}

LongInt ItemFolder() { return GLOBALVARIABLES_ALTVREFS[18]; }

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) { return UTILITIES_GETCHANDLE(d, item); }

// A missing control reads as 0, so a radio or pop-up that is not there counts as off rather than
// stopping the dialog.
SmallInt Value(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = ItemControl(d, item);
    return c ? GetControlValue(c) : 0;
}

void SetValue(DialogPtr d, DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = ItemControl(d, item)) SetControlValue(c, value);
}

// A radio pair: the first on when first is true.
void SetPair(DialogPtr d, DialogItemIndex a, DialogItemIndex b, bool first) {
    SetValue(d, a, first ? 1 : 0);
    SetValue(d, b, first ? 0 : 1);
}

Str255 Decimals(double value, SmallInt decimals) {
    Str255 text;
    UTILITIES_REALTOSTRING(value, text, decimals);
    return text;
}

// Whether the text is a plain decimal number (a sign, digits and one point).
bool IsNumber(const Str255& text) {
    double value = 0.0;
    return utilities::ReadReal(text, value);
}

// Dollars as cents truncated toward zero, held to the LongInt range.
LongInt TruncatedCents(double dollars) {
    // The clamp comes before the conversion because casting a double beyond the LongInt range is
    // undefined. 12.349 becomes 1234.9 and then 1234; -12.349 becomes -1234, toward zero and not
    // down.
    return LongInt(std::clamp(std::trunc(dollars * 100.0), -2147483648.0, 2147483647.0));
}

// Thousandths from a text of up to three decimals.
LongInt Thousandths(const Str255& text) { return LongInt(UTILITIES_ROUND(UTILITIES_TOREAL(text) * 1000.0)); }

// A field read before OK is taken: false, with the field named and selected,
// when its text is not a number with that many decimals (0: a number kept as
// a double).
bool FieldReadable(DialogPtr d, DialogItemIndex item, int decimals, const char* name) {
    const Str255 text = utilities::DialogItemString(d, item);
    // Amounts, limits and multipliers are 0 or more, and no larger than the
    // pay run can hold.
    const double high = decimals == 0 ? utilities::kLargestTypedAmount : utilities::LargestFixedPoint(decimals);
    if (utilities::FieldInRange(text, decimals, 0.0, high)) return true;
    utilities::StopMessage(utilities::NumberRefusedText(name, text, 0.0, high, decimals));
    // The range 0 to 32767 covers the whole text, so the next keystroke replaces the refused
    // entry.
    SelectDialogItemText(d, item, 0, 32767);
    return false;
}

// Runs a dialog until OK or Cancel; each other item goes to onItem. OK is
// taken only when accept() agrees.
template <class OnItem, class Accept>
bool RunDialog(DialogPtr d, OnItem onItem, Accept accept) {
    SetDialogDefaultItem(d, 1);
    for (;;) {
        const DialogItemIndex hit = utilities::NextModalDialogItem(d);
        // A refused OK goes round again with the dialog still open. Cancel does not pass through
        // accept, so a bad field cannot keep the user from leaving.
        if (hit == 1 && !accept()) continue;
        if (hit == 1 || hit == 2) return hit == 1;
        if (hit > 0) onItem(hit);
    }
}

// The built setting in place of an employee's own: the employee's claims and
// extra withholding stay.
OtherRecord KeepingOwnValues(const OtherRecord& own, const OtherRecord& built) {
    // Everything but claims and extra comes from built, exemptionID included. A caller that has to
    // keep the exemption list must save it before the call and put it back, as the employer-type
    // editor does for an employee.
    OtherRecord rec = built;
    rec.claims = own.claims;
    rec.extra = own.extra;
    return rec;
}

// The settings of (kind, index) of an employee file are overwritten (the
// employee's claims and extra kept); a file without one gets the setting
// appended. False when the file could not be written.
bool GiveSetting(const Str255& file, LongInt folder, const OtherRecord& built, bool replace) {
    // Set as soon as a matching record is seen, even when replace is false. That stops the code
    // below from appending a second setting for an item the employee already has.
    bool found = false;
    deductioneditor::ChangeSettings(file, folder, built.kind, built.itemIndex, [&](OtherRecord& rec) {
        found = true;
        if (!replace) return false;
        rec = KeepingOwnValues(rec, built);
        return true;
    });
    // With a match in the file, the outcome is the global error left by the change pass, and
    // nothing is appended.
    if (found) return GLOBALVARIABLES_THEERR == noErr;
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(file, folder, &ref) != noErr) return false;
    LongInt end = 0;
    OSErr err = GetEOF(ref, &end);
    // The file must hold at least its head record, or the append offset below would be
    // meaningless. With a head of 100 bytes, records of 40 and an end of 190, the remainder is 90
    // % 40 = 10 and writing starts at 180. The leftover is shorter than one record, so the new
    // record covers it entirely.
    if (err == noErr && end < kNewRecordSize) err = eofErr;
    // A partial record at the end is not built upon.
    if (err == noErr) err = SetFPos(ref, fsFromStart, end - (end - kNewRecordSize) % kOtherRecordSize);
    OtherRecord rec = built;
    LongInt count = sizeof rec;
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("OtherRecord"));
    // The file is closed even after a failed step. The first error is the one that counts, and a
    // failed close alone also makes the result false.
    const OSErr closed = FSClose(ref);
    return (err == noErr ? closed : err) == noErr;
}

// Builds an unlinked node, or returns nil when memory runs out. The setting comes from rec, but
// the title comes from the item, since the title is not part of the setting. The node belongs to
// the caller until AppendNode links it.
RecInMemHndl NewNodeFor(const OtherRecord& rec, const IncWithRec& item) {
    auto node = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    if (!node) return nullptr;
    DISKUTILS_BLANKRECINMEMHNDL(node);
    (**node).rec = rec;
    (**node).title = item.title;
    (**node).entryValue = rec.amount;
    (**node).next = nullptr;
    return node;
}

void AppendNode(SmallInt kind, RecInMemHndl node) {
    // Walking the address of the link, not the node, lets an empty chain and a filled one take the
    // same store at the end: the new node goes either into the global head or into the last next
    // field.
    RecInMemHndl* link = &Chain(kind);
    while (*link) link = &(***link).next;
    *link = node;
}

// The handles inside the node are released first, because they can't be reached once the node's
// own block is gone. The caller must take the node out of its chain.
void DisposeNode(RecInMemHndl node) {
    if ((**node).relatedItems) DisposeHandle((**node).relatedItems);
    if ((**node).overrideData) DisposeHandle((**node).overrideData);
    DisposeHandle(reinterpret_cast<Handle>(node));
}

}  // namespace

// ---- Items by display position -------------------------------------------------------------

SmallInt INCWITHUTILS_CONVERTLOCATION(SmallInt refNum, SmallInt position) {
    // Turns a display position into a record index by scanning the file from its start. If the
    // records hold positions 2, 0, 1, then position 0 gives index 1. The answer is -1 when nothing
    // matches or the first seek fails.
    SmallInt found = -1;
    if (SetFPos(refNum, fsFromStart, 0) != noErr) return found;
    for (SmallInt index = 0;; ++index) {
        IncWithRec item{};
        // The count is set again on every pass because the read reports the bytes it got through
        // it. A short record at the end therefore fails the size test and ends the scan.
        LongInt count = sizeof item;
        if (PAYROLLVARIABLES_ADJREAD(refNum, &count, &item, Str255("IncWithRec")) != noErr || count != sizeof item)
            break;
        // The scan goes on after a match, so if two records carry the same position the later one
        // is returned.
        if (item.position == position) found = index;
    }
    // The file is left at its start, so a caller that goes on reading begins with the first
    // record.
    SetFPos(refNum, fsFromStart, 0);
    return found;
}

bool incwithutils::ItemAtPosition(SmallInt kind, SmallInt position, IncWithRec& item, SmallInt& index) {
    SmallInt ref = 0;
    // When the file can't be opened, index and item stay as the caller set them. When it opens but
    // has no such position, index becomes -1.
    if (HOpenDF(kVolumeRefNum, ItemFolder(), ItemFileNameOfKind(kind), fsRdPerm, &ref) != noErr) return false;
    index = INCWITHUTILS_CONVERTLOCATION(ref, position);
    FSClose(ref);
    // No record at that position: nothing is read at index -1.
    return index >= 0 && ReadItemRecord(kind, index, item) == noErr;
}

// Turns a company item into a fresh employee setting. Several values change field names: limit
// goes to limitOrFactor, extraPerHour to diffAmount and taxTableID to taxItemID. The employer-type
// editor copies the same fields back the other way, so a field added here needs its counterpart
// there.
OtherRecord incwithutils::SettingOf(SmallInt kind, SmallInt index, const IncWithRec& item) {
    OtherRecord s{};
    s.kind = kind;
    s.methodWord = item.methodWord;
    s.itemIndex = index;
    s.claims = 0;
    s.amount = item.amount;
    s.limitOrFactor = item.limit;
    s.extra = 0.0;
    s.table = item.fileName;
    s.diffAmount = item.extraPerHour;
    s.overrideID = item.overrideID;
    s.typeWord = item.typeWord;
    s.taxItemID = item.taxTableID;
    for (int i = 0; i < 4; ++i) s.reserved88[i] = item.reserved[i];
    return s;
}

bool INCWITHUTILS_NOTADUPE(SmallInt position, bool isIncome, bool isEmployer, bool showMessage) {
    // An employee may hold the same income more than once, so incomes are not checked.
    if (isIncome) return true;
    const SmallInt kind = KindOf(false, isEmployer);
    IncWithRec item{};
    SmallInt index = -1;
    // A position with no readable item can't be a duplicate, so the answer is true and no message
    // appears.
    if (!incwithutils::ItemAtPosition(kind, position, item, index)) return true;
    for (RecInMemHndl n = Chain(kind); n; n = (**n).next) {
        // Comparing the index alone is enough here, because the chain was chosen by kind and an
        // item index counts within one kind.
        if ((**n).rec.itemIndex != index) continue;
        if (showMessage) {
            Str255 text("The ");
            text += isEmployer ? "employer paid" : "deduction";
            text += " \"";
            text += Str255(item.title);
            text += "\" has already been assigned to this employee and can't be assigned again.";
            utilities::StopMessage(text);
        }
        return false;
    }
    return true;
}

// Gives one item to the listed employee files, then to the default stationery, then to the loaded
// employee's chain. Employees who already have it are changed only when replace is true.
bool INCWITHUTILS_ASSIGNTOALL(SmallInt position, bool replace, bool isIncome, bool isEmployer) {
    const SmallInt kind = KindOf(isIncome, isEmployer);
    IncWithRec item{};
    SmallInt index = -1;
    if (!incwithutils::ItemAtPosition(kind, position, item, index)) return false;
    const OtherRecord built = incwithutils::SettingOf(kind, index, item);
    // A failure is remembered, not acted on. GiveSetting stands to the left of && in the calls
    // below, so the remaining files are still tried after one has failed.
    bool ok = true;
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    if (GLOBALVARIABLES_THEDEFAULTS)
        for (const Str255& name : deductioneditor::ListedEmployees(Str255(TheDefaults().fileNames[kFileEmployeeList])))
            ok = GiveSetting(name, employees, built, replace) && ok;
    // This stands outside the test for loaded defaults, so the stationery file is served even when
    // there is no employee list to go through.
    ok = GiveSetting(Str255(kDefaultStationeryName), employees, built, replace) && ok;
    // The loaded employee in memory.
    RecInMemHndl node = nullptr;
    // The search stops at the first match; if an income occurs twice in the chain, the later node
    // is not touched.
    for (RecInMemHndl n = Chain(kind); n && !node; n = (**n).next)
        if ((**n).rec.kind == kind && (**n).rec.itemIndex == index) node = n;
    if (node && replace) {
        (**node).rec = KeepingOwnValues((**node).rec, built);
        (**node).title = item.title;
    } else if (!node && GLOBALVARIABLES_MAINBLOCK) {
        // A new node is made only when an employee is loaded and the chain lacks the item. An
        // existing node with replace false is left as it is.
        if (RecInMemHndl added = NewNodeFor(built, item)) AppendNode(kind, added);
    }
    return ok;
}

// Adds an item to the loaded employee in memory. Duplicates are not tested here;
// INCWITHUTILS_NOTADUPE is the routine that answers that question.
bool AssignType(SmallInt position, bool isIncome, bool isEmployer) {
    const SmallInt kind = KindOf(isIncome, isEmployer);
    IncWithRec item{};
    SmallInt index = -1;
    if (!GLOBALVARIABLES_MAINBLOCK || !incwithutils::ItemAtPosition(kind, position, item, index)) return false;
    // The setting starts with the company's overrideID. For an income with an override it is
    // exchanged below, so that the employee's setting refers to the employee's own override and
    // not the company's.
    OtherRecord rec = incwithutils::SettingOf(kind, index, item);
    if (isIncome && item.overrideID != 0) {
        // The company's override becomes the employee's own.
        SmallInt id = 0;
        JOBCOSTING_UPDATEINCOMEOVERRIDE(id, false, JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(item.overrideID), true,
                                                                                   Str255()));
        rec.overrideID = id;
    }
    RecInMemHndl node = NewNodeFor(rec, item);
    if (!node) return false;
    AppendNode(kind, node);
    // The log entry is made after the node is linked, so an item that could not be added leaves no
    // pay change behind. It records a step from 0 to the new amount in cents.
    if (isIncome)
        multimaindlogs::AppendPayChange(0, TruncatedCents(item.amount), Str255(item.title));
    return true;
}

// Here position counts nodes of the loaded employee's chain from 1. It is not the display position
// that ItemAtPosition takes.
bool INCWITHUTILS_DELETEATYPE(SmallInt position, bool isIncome, bool isEmployer, const Str255& title) {
    const SmallInt kind = KindOf(isIncome, isEmployer);
    // Holding the address of the link lets the first node be removed the same way as a later one.
    RecInMemHndl* link = &Chain(kind);
    for (SmallInt place = 1; *link && place < position; ++place) link = &(***link).next;
    // A position below 1 never enters the loop and would otherwise delete the first node, so it is
    // refused here. Position 3 in a chain of two ends at a nil link and is refused as well.
    if (position < 1 || !*link) {
        SysBeep(1);
        return false;
    }
    RecInMemHndl node = *link;
    const double rate = (**node).rec.amount;
    // The change is logged while the rate is still at hand, as a step from the old amount to 0. An
    // income with a zero rate leaves no entry.
    if (isIncome && rate != 0.0) multimaindlogs::AppendPayChange(TruncatedCents(rate), 0, title);
    *link = (**node).next;
    // By now the link skips the node, so the chain does not refer to the freed block.
    DisposeNode(node);
    return true;
}

// Points the listed employees' settings of one item at another table file (mode 5) or code file
// (any other mode).
bool INCWITHUTILS_UPDATEALL(SmallInt kind, SmallInt index, SmallInt mode, const Str255&, const FSSpec& newFile) {
    const Str255 name(newFile.name);
    // A name is never cut: a shorter one could name another file.
    if (name.size() > 32) return false;
    const bool table = mode == 5;
    // Incomes mark table and code with bits 12 and 13, the other kinds with 14 and 15. An income
    // in mode 5 gets bit 12 on and 13 off; a deduction in another mode gets 15 on and 14 off.
    // Switching both keeps the two choices exclusive.
    const SmallInt onBit = kind == kItemIncome ? (table ? 12 : 13) : (table ? 14 : 15);
    const SmallInt offBit = kind == kItemIncome ? (table ? 13 : 12) : (table ? 15 : 14);
    bool ok = true;
    if (!GLOBALVARIABLES_THEDEFAULTS) return false;
    for (const Str255& employee :
         deductioneditor::ListedEmployees(Str255(TheDefaults().fileNames[kFileEmployeeList]))) {
        deductioneditor::ChangeSettings(employee, GLOBALVARIABLES_ALTVREFS[1], kind, index, [&](OtherRecord& rec) {
            // A setting that already names this file is reported as unchanged; its method bits and
            // diffAmount are left alone too.
            if (Str255(rec.table) == name) return false;
            rec.table = PStr<32>(name);
            // For a file-based setting diffAmount carries the file's folder ID, so this field and
            // the file name have to change together.
            rec.diffAmount = newFile.parID;
            LongInt method = rec.methodWord;  // a packed field: changed through a copy
            SetBit(method, onBit, true);
            SetBit(method, offBit, false);
            rec.methodWord = method;
            return true;
        });
        // The global error is read right after each employee's pass, before the next pass can
        // change it. One failure makes the final answer false, yet the loop continues.
        ok = ok && GLOBALVARIABLES_THEERR == noErr;
    }
    return ok;
}

// ---- The file picker -----------------------------------------------------------------------

bool INCWITHUTILS_OSTYPEFILEFILTER(OSType fileType, const std::vector<OSType>& allowed) {
    // An empty list allows no file type at all.
    return std::find(allowed.begin(), allowed.end(), fileType) != allowed.end();
}

Str255 INCWITHUTILS_OSTYPEHOOK(const Str255& fileName, const Str255& folderName) {
    // Without a file name the folder is not looked at. With a file but no folder name, the text
    // says that the folder can't be verified.
    if (fileName.empty()) return Str255("The current variable has no file assigned to it yet.");
    Str255 text("The current variable is assigned to:\r  The file \"");
    text += fileName;
    text += "\"\r  ";
    if (folderName.empty()) {
        text += "I can't verify the folder it's located in.";
    } else {
        text += "in the folder \"";
        text += folderName;
        text += "\".";
    }
    return text;
}

// ---- Differentials and limits --------------------------------------------------------------

bool INCWITHUTILS_RETURNDIFFERENTIAL(LongInt& flags, LongInt& multiplier, LongInt& amount) {
    DialogPtr d = GetNewDialog(kDifferentialDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    ParamText(Str255("Differential"), Str255(), Str255(), Str255());
    enum : DialogItemIndex { kFirstRadio = 4, kLastRadio = 7, kMult1 = 8, kMult2 = 9, kAmount1 = 10, kAmount2 = 11 };
    const Str255 mult = Decimals(multiplier / 1000.0, 3), amt = Decimals(amount / 1000.0, 3);
    for (DialogItemIndex i : {kMult1, kMult2}) utilities::SetDialogItemString(d, i, mult);
    for (DialogItemIndex i : {kAmount1, kAmount2}) utilities::SetDialogItemString(d, i, amt);
    // Radios 4, 5, 6 and 7 stand for flag bits 6, 7, 8 and 16. If several bits are set the order
    // here decides, 16 first; with none of 16, 8 and 7 set, radio 4 is chosen whether or not bit 6
    // is on.
    const DialogItemIndex on = BitOn(flags, 16) ? 7 : BitOn(flags, 8) ? 6 : BitOn(flags, 7) ? 5 : 4;
    for (DialogItemIndex i = kFirstRadio; i <= kLastRadio; ++i) SetValue(d, i, i == on ? 1 : 0);
    const bool ok = RunDialog(d, [&](DialogItemIndex hit) {
        if (hit >= kFirstRadio && hit <= kLastRadio)
            for (DialogItemIndex i = kFirstRadio; i <= kLastRadio; ++i) SetValue(d, i, i == hit ? 1 : 0);
    }, [&] {
        // Only the fields of the chosen kind are taken.
        DialogItemIndex chosen = kFirstRadio;
        // The dialog itself holds the choice. If no radio reads as on, the first one counts as
        // chosen.
        for (DialogItemIndex i = kFirstRadio; i <= kLastRadio; ++i)
            if (Value(d, i)) chosen = i;
        if (chosen == 4) return FieldReadable(d, kMult1, 3, "multiplier");
        if (chosen == 5) return FieldReadable(d, kMult2, 3, "multiplier") && FieldReadable(d, kAmount1, 3, "amount");
        return chosen == 6 || FieldReadable(d, kAmount2, 3, "amount");
    });
    if (ok) {
        // All four bits are cleared first, so exactly one is on afterwards, whatever combination
        // came in.
        for (SmallInt b : {6, 7, 8, 16}) SetBit(flags, b, false);
        DialogItemIndex chosen = kFirstRadio;
        for (DialogItemIndex i = kFirstRadio; i <= kLastRadio; ++i)
            if (Value(d, i)) chosen = i;
        // A value the chosen kind does not use keeps what the caller passed: radio 4 leaves amount
        // alone, radio 7 leaves multiplier alone, and radio 6 leaves both.
        switch (chosen) {
        case 4:
            SetBit(flags, 6, true);
            multiplier = Thousandths(utilities::DialogItemString(d, kMult1));
            break;
        case 5:
            SetBit(flags, 7, true);
            multiplier = Thousandths(utilities::DialogItemString(d, kMult2));
            amount = Thousandths(utilities::DialogItemString(d, kAmount1));
            break;
        case 6: SetBit(flags, 8, true); break;
        default:
            SetBit(flags, 16, true);
            amount = Thousandths(utilities::DialogItemString(d, kAmount2));
            break;
        }
    }
    DisposeDialog(d);
    return ok;
}

// Edits the lower limit and its two options, bits 30 and 31. Bit 29, which says that a lower limit
// applies, is not touched here. Cancel leaves both arguments as they were.
bool INCWITHUTILS_SETLOWERLIMIT(LongInt& methodWord, double& limit) {
    DialogPtr d = GetNewDialog(kOldLowerLimitDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    // The field shows three decimals and OK takes the limit back from its text, so a finer value
    // is rounded even if the user types nothing.
    utilities::SetDialogItemString(d, 7, Decimals(limit, 3));
    SelectDialogItemText(d, 7, 0, 32767);
    SetPair(d, 4, 5, BitOn(methodWord, 30));
    SetPair(d, 8, 9, BitOn(methodWord, 31));
    const bool ok = RunDialog(d, [&](DialogItemIndex hit) {
        if (hit == 4 || hit == 5) SetPair(d, 4, 5, hit == 4);
        if (hit == 8 || hit == 9) SetPair(d, 8, 9, hit == 8);
    }, [&] { return FieldReadable(d, 7, 0, "lower limit"); });
    if (ok) {
        limit = UTILITIES_TOREAL(utilities::DialogItemString(d, 7));
        SetBit(methodWord, 30, Value(d, 4) != 0);
        SetBit(methodWord, 31, Value(d, 8) != 0);
    }
    DisposeDialog(d);
    return ok;
}

// Works out a limit in cents as a percentage of a typed base. The answer is 0 when the user
// cancels or the dialog can't be opened, so callers must read 0 as no answer.
LongInt INCWITHUTILS_FIGUREUPPER(double percentage, const Str255& periodWord) {
    DialogPtr d = GetNewDialog(kFigureUpperDialog, nullptr, kFirstWindowOfClass);
    if (!d) return 0;
    enum : DialogItemIndex { kBase = 4, kFigure = 5, kUse = 6 };
    ParamText(periodWord, Str255(), Str255(), Str255());
    // The Use button stays dimmed until a figure has been worked out.
    HiliteControl(ItemControl(d, kUse), kDimmed);
    LongInt result = 0;
    for (;;) {
        const DialogItemIndex hit = utilities::NextModalDialogItem(d);
        if (hit == 2) {
            result = 0;
            break;
        }
        // A figure of 0 can't be used, because 0 is also the answer for a cancelled dialog.
        if (hit == kUse && result != 0) break;
        // Item 1 does not close this dialog; it calculates, just like the Figure button.
        if (hit != 1 && hit != kFigure) continue;
        const Str255 base = utilities::DialogItemString(d, kBase);
        double typedBase = 0.0;
        if (base.empty() || !utilities::ReadReal(base, typedBase)) {
            SysBeep(1);
            continue;
        }
        // A base of 30000 at 6.2 percent gives 1860 dollars, which is kept as 186000 cents.
        result = TruncatedCents(typedBase * percentage / 100.0);
        Str255 text;
        UTILITIES_DOLLARTOSTRING(result, text, 2);
        // Text set through ParamText appears only when the items are drawn again, hence the redraw
        // that follows.
        ParamText(text, Str255(), Str255(), Str255());
        DrawDialog(d);
        HiliteControl(ItemControl(d, kUse), 0);
    }
    DisposeDialog(d);
    return result;
}

bool INCWITHUTILS_SETUPPERLIMIT(LongInt& methodWord, double& limit, double rate) {
    DialogPtr d = GetNewDialog(kOldUpperLimitDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    enum : DialogItemIndex { kLimit = 5, kPercent = 6, kNet = 7, kGross = 8, kAmount = 9, kAnnual = 10, kPeriod = 11,
                             kFigure = 12 };
    utilities::SetDialogItemString(d, kLimit, Decimals(limit, 3));
    SelectDialogItemText(d, kLimit, 0, 32767);
    // Bit 19 decides how bit 18 is read: with 19 on, 18 means net rather than gross pay; with 19
    // off, 18 means an annual rather than a period amount. Each lower pair is therefore set from
    // bit 18 only when its own case applies, and otherwise shows its second choice.
    const bool percent = BitOn(methodWord, 19);
    SetPair(d, kPercent, kAmount, percent);
    SetPair(d, kNet, kGross, percent && BitOn(methodWord, 18));
    SetPair(d, kAnnual, kPeriod, !percent && BitOn(methodWord, 18));
    // Figuring a limit makes sense for a fixed amount only, so the button is dimmed while the
    // percent choice is on. It is run again after each hit because a hit may switch that choice.
    auto figureOn = [&] { HiliteControl(ItemControl(d, kFigure), Value(d, kAmount) ? 0 : kDimmed); };
    figureOn();
    const bool ok = RunDialog(d, [&](DialogItemIndex hit) {
        if (hit == kPercent || hit == kAmount) SetPair(d, kPercent, kAmount, hit == kPercent);
        if (hit == kNet || hit == kGross) SetPair(d, kNet, kGross, hit == kNet);
        if (hit == kAnnual || hit == kPeriod) SetPair(d, kAnnual, kPeriod, hit == kAnnual);
        if (hit == kFigure && Value(d, kAmount)) {
            const LongInt cents = INCWITHUTILS_FIGUREUPPER(rate, Str255(Value(d, kAnnual) ? "annual" : "period"));
            Str255 text;
            UTILITIES_DOLLARTOSTRING(cents, text, 2);
            // "0.00" is what a cancelled calculation gives, so the limit already typed is kept.
            if (!(text == "0.00")) utilities::SetDialogItemString(d, kLimit, text);
        }
        figureOn();
    }, [&] { return FieldReadable(d, kLimit, 0, "upper limit"); });
    if (ok) {
        limit = UTILITIES_TOREAL(utilities::DialogItemString(d, kLimit));
        const bool isPercent = Value(d, kPercent) != 0;
        SetBit(methodWord, 19, isPercent);
        // Both lower pairs keep their radios, but only the pair belonging to the chosen kind
        // reaches bit 18. Bit 17 is left to the caller.
        SetBit(methodWord, 18, isPercent ? Value(d, kNet) != 0 : Value(d, kAnnual) != 0);
    }
    DisposeDialog(d);
    return ok;
}

// ---- The employer-type editor --------------------------------------------------------------

namespace {

enum : DialogItemIndex {
    kTitleField = 4,
    kMethodPopup = 6,
    kAmountLabel = 8,
    kAmountField = 9,
    kLimitPopup = 10,
    kDescriptionField = 12,
    kOwnWagesBox = 13,
    kFileText = 14,
};
// This entry is a switch that combines with a method. It is not one of the methods in entries 1 to
// 6.
constexpr SmallInt kPerHourEntry = 8;

// Method bits 10 to 15 map to menu entries 1 to 6, so bit 14 gives entry 5. The lowest set bit
// wins, and a word with none of them counts as entry 1, a plain amount.
SmallInt MethodEntry(LongInt word) {
    for (SmallInt b = 10; b <= 15; ++b)
        if (BitOn(word, b)) return SmallInt(b - 9);
    return 1;
}

void SetMethodMenu(DialogPtr dialog, MenuRef menu, LongInt word, bool employer) {
    if (!menu) return;
    const SmallInt entry = MethodEntry(word);
    const bool perHour = BitOn(word, 16);
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        CheckMenuItem(menu, i, i == entry || (i == kPerHourEntry && perHour));
        // Entries are enabled first because an earlier call may have disabled some while the
        // per-hour switch was on.
        EnableMenuItem(menu, i);
    }
    // An amount per hour is no percentage of gross pay or of federal tax.
    if (perHour) {
        DisableMenuItem(menu, 2);
        DisableMenuItem(menu, 3);
    }
    // Without a dialog only the menu's marks and enabled entries are brought up to date.
    if (!dialog) return;
    // The pop-up is set back to the method. After the per-hour entry is picked its value would
    // otherwise stay at 8, which is not a method.
    SetValue(dialog, kMethodPopup, entry);
    utilities::SetDialogItemString(dialog, kAmountLabel, Str255(entry == 1 ? "Amount:" : "Amount"));
    // For employer items, entries 3 and 4 (percent of federal and of state) show no amount field.
    // The field is shown again when another method is chosen.
    const bool hidden = employer && (entry == 3 || entry == 4);
    if (hidden) {
        HideDialogItem(dialog, kAmountField);
        HideDialogItem(dialog, kAmountLabel);
    } else {
        ShowDialogItem(dialog, kAmountField);
        ShowDialogItem(dialog, kAmountLabel);
    }
}

// The titles' alphabetical order (of their upper-case forms) gives the display positions.
void OrderPositions(std::vector<IncWithRec>& items) {
    // Ranks are worked out on a list of indexes and the records themselves stay where they are.
    // Employee settings refer to an item by its record index, so moving records would make them
    // point at other items.
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto upper = [](const IncWithRec& r) {
        Str255 t(r.title);
        UpperString(t, true);
        return std::string(t.bytes());
    };
    // A stable sort keeps items with equal titles in file order, so their positions do not swap
    // from one save to the next.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return upper(items[a]) < upper(items[b]); });
    // Positions count from 0. With records titled "Misc" and "FUTA" the order is {1, 0}, so FUTA
    // gets position 0 and Misc gets 1.
    for (std::size_t rank = 0; rank < order.size(); ++rank) items[order[rank]].position = SmallInt(rank);
}

// Writes the employer item file whole with the edited record at index (or
// appended); false when it could not be written.
bool StoreEmployerItem(IncWithRec& item, SmallInt index) {
    const Str255 file = ItemFileNameOfKind(kItemEmployer);
    FInfo info{};
    // Only a file that is reported missing is created. Another error falls through and shows up
    // when the file is read or opened below.
    if (HGetFInfo(kVolumeRefNum, ItemFolder(), file, &info) == fnfErr &&
        HCreate(kVolumeRefNum, ItemFolder(), file, kCreator, kEmployerItemsFileType) != noErr)
        return false;
    MOREUTILITIES_MAKEDIRTY();
    std::vector<IncWithRec> items;
    // All records are read before the file is opened for writing, so a failed read returns with
    // the stored records untouched.
    const SmallInt count = CountItemRecords(kItemEmployer);
    for (SmallInt i = 0; i < count; ++i) {
        IncWithRec r{};
        if (ReadItemRecord(kItemEmployer, i, r) != noErr) return false;
        items.push_back(r);
    }
    // An index outside the file, such as the -1 of a new item, means append.
    if (index < 0 || index >= SmallInt(items.size())) {
        index = SmallInt(items.size());
        items.push_back(item);
    } else {
        items[std::size_t(index)] = item;
    }
    // One changed title can shift the positions of other items, which is why the whole file is
    // rewritten. The edited record is copied back so that the caller sees its new position.
    OrderPositions(items);
    item = items[std::size_t(index)];
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, ItemFolder(), file, fsRdWrPerm, &ref);
    if (err != noErr) return false;
    for (IncWithRec& r : items) {
        LongInt n = sizeof r;
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &n, &r, Str255("IncWithRec"));
    }
    // The length is set only after all writes have succeeded, and it drops any bytes beyond the
    // last whole record.
    if (err == noErr) err = SetEOF(ref, LongInt(items.size() * sizeof(IncWithRec)));
    const OSErr closed = FSClose(ref);
    return (err == noErr ? closed : err) == noErr;
}

// The table or code file of the item, chosen in the picker.
bool PickFile(bool table, IncWithRec& item) {
    const OSType tables[] = {kBracketTableEmployerType};
    const OSType codes[] = {FourCC("PCDe"), FourCC("PMPe")};
    FSSpec spec{};
    // The type count has to match the array passed: one type for tables, two for code files. A
    // cancelled picker returns before item is changed.
    if (!CARBONSUPPORT_MYGETFILE(kCreator, table ? tables : codes, SmallInt(table ? 1 : 2),
                                 Str255(table ? "Please open a lookup table:" : "Please open a CODE file:"), spec))
        return false;
    item.fileName = PStr<32>(Str255(spec.name));
    return true;
}

}  // namespace

void INCWITHUTILS_SETEMPLMENU(DialogPtr dialog, MenuRef methodMenu, LongInt methodWord) {
    SetMethodMenu(dialog, methodMenu, methodWord, true);
}

void INCWITHUTILS_SETWITHMENU(DialogPtr dialog, MenuRef methodMenu, LongInt methodWord) {
    SetMethodMenu(dialog, methodMenu, methodWord, false);
}

// Edits one employer item from one of three sources. With forEmployee, position counts the loaded
// employee's chain from 1; otherwise 0 or more is a display position and a negative value starts a
// new item. The result goes to the employee's node in memory or to the company's item file.
bool INCWITHUTILS_EDITEMPLRTYPE(SmallInt& position, bool, bool forEmployee, IncWithRec& item) {
    RecInMemHndl node = nullptr;
    SmallInt index = -1;
    if (forEmployee) {
        node = GLOBALVARIABLES_FIRSTEMPLOYER;
        for (SmallInt place = 1; node && place < position; ++place) node = (**node).next;
        if (position < 1 || !node) {
            SysBeep(1);
            return false;
        }
        index = (**node).rec.itemIndex;
        // The company record supplies the title and description, which the setting lacks. The
        // employee's own values are then laid over the rest.
        if (ReadItemRecord(kItemEmployer, index, item) != noErr) return false;
        const OtherRecord& own = (**node).rec;
        item.methodWord = own.methodWord;
        item.amount = own.amount;
        item.limit = own.limitOrFactor;
        item.fileName = own.table;
        item.extraPerHour = own.diffAmount;
        item.overrideID = own.overrideID;
        item.typeWord = own.typeWord;
        item.taxTableID = own.taxItemID;
        for (int i = 0; i < 4; ++i) item.reserved[i] = own.reserved88[i];
    } else if (position >= 0) {
        if (!incwithutils::ItemAtPosition(kItemEmployer, position, item, index)) return false;
    } else {
        item = IncWithRec{};
        item.methodWord = Bit(5) | Bit(10);
        item.taxTableID = -1;
    }

    DialogPtr d = GetNewDialog(kEmployerTypeDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    MenuRef methodMenu = GetMenu(kEmployerTypeMethodMenu);
    MenuRef limitMenu = GetMenu(kEmployerTypeLimitMenu);
    for (MenuRef m : {methodMenu, limitMenu})
        if (m) InsertMenu(m, hierMenu);
    utilities::AttachPopupMenu(ItemControl(d, kMethodPopup), methodMenu, MethodEntry(item.methodWord));
    utilities::AttachPopupMenu(ItemControl(d, kLimitPopup), limitMenu,
                               BitOn(item.methodWord, 17) ? 2 : BitOn(item.methodWord, 29) ? 3 : 1);
    utilities::SetDialogItemString(d, kTitleField, Str255(item.title));
    utilities::SetDialogItemString(d, kAmountField, Decimals(item.amount, 5));
    utilities::SetDialogItemString(d, kDescriptionField, Str255(item.description));
    utilities::SetDialogItemString(d, kFileText, Str255(item.fileName));
    utilities::SetCheckBox(d, kOwnWagesBox, BitOn(item.methodWord, 20));
    // Method changes are made in this working copy, and item.methodWord is replaced only on OK.
    LongInt word = item.methodWord;
    SmallInt entry = MethodEntry(word);
    INCWITHUTILS_SETEMPLMENU(d, methodMenu, word);
    SelectDialogItemText(d, kTitleField, 0, 32767);

    bool ok = false;
    SetDialogDefaultItem(d, 1);
    for (;;) {
        const DialogItemIndex hit = utilities::NextModalDialogItem(d);
        if (hit == 2) break;
        if (hit == kOwnWagesBox) utilities::ToggleCheckBox(d, kOwnWagesBox);
        if (hit == kMethodPopup) {
            const SmallInt chosen = Value(d, kMethodPopup);
            if (chosen == kPerHourEntry) {
                // Picking the per-hour entry flips bit 16 and leaves the chosen method as it is.
                SetBit(word, 16, !BitOn(word, 16));
            } else if ((chosen == 5 || chosen == 6) && !PickFile(chosen == 5, item)) {
                // The picker was cancelled: the method stays.
            } else if (chosen >= 1 && chosen <= 6) {
                entry = chosen;
            }
            // Exactly one of the bits 10 to 15 is left on, since entry lies between 1 and 6: entry
            // 5 turns on bit 14.
            for (SmallInt b = 10; b <= 15; ++b) SetBit(word, b, b == 9 + entry);
            INCWITHUTILS_SETEMPLMENU(d, methodMenu, word);
            utilities::SetDialogItemString(d, kFileText, Str255(item.fileName));
        }
        if (hit != 1) continue;
        const Str255 title = utilities::DialogItemString(d, kTitleField);
        const Str255 amount = utilities::DialogItemString(d, kAmountField);
        if (title.empty()) {
            utilities::StopMessage(Str255("You must provide a title!"));
            continue;
        }
        // Table and code methods take their figures from a file, so their amount field may hold
        // anything and is stored as 0 below.
        if (entry != 5 && entry != 6 && !IsNumber(amount)) {
            utilities::StopMessage(Str255("You have provided a bad amount!"));
            continue;
        }
        // The word is built from 0, so a bit not named in this block comes out off. Bits 18, 19,
        // 30 and 31 have no control in this dialog and are carried over.
        LongInt rebuilt = 0;
        for (SmallInt b : {18, 19, 30, 31}) SetBit(rebuilt, b, BitOn(word, b));
        SetBit(rebuilt, SmallInt(9 + entry), true);
        SetBit(rebuilt, 16, BitOn(word, 16));
        // Choice 2 sets the upper limit, 3 the lower and 1 neither, so an item saved here never
        // has both.
        const SmallInt limitChoice = Value(d, kLimitPopup);
        SetBit(rebuilt, 17, limitChoice == 2);
        SetBit(rebuilt, 29, limitChoice == 3);
        SetBit(rebuilt, 20, utilities::CheckBoxOn(d, kOwnWagesBox));
        item.title = PStr<32>(title);
        item.amount = entry == 5 || entry == 6 ? 0.0 : UTILITIES_TOREAL(amount);
        item.methodWord = rebuilt;
        item.description = PStr<255>(utilities::DialogItemString(d, kDescriptionField));
        ok = true;
        break;
    }
    DisposeDialog(d);
    for (MenuRef m : {methodMenu, limitMenu})
        if (m) {
            // A menu has to leave the menu list before its memory is released, or the list would
            // keep a dead entry.
            DeleteMenu(GetMenuID(m));
            DisposeMenu(m);
        }
    if (!ok) return false;
    if (forEmployee) {
        OtherRecord& own = (**node).rec;
        // The setting built from the item carries no exemption list and KeepingOwnValues does not
        // save it, so the ID is held here and put back.
        const LongInt exemptionID = own.exemptionID;
        own = KeepingOwnValues(own, incwithutils::SettingOf(kItemEmployer, own.itemIndex, item));
        own.exemptionID = exemptionID;
        (**node).title = item.title;
        return true;
    }
    if (!StoreEmployerItem(item, index)) {
        utilities::StopMessage(Str255("The employer paid item could not be saved."));
        return false;
    }
    // The title may have changed the alphabetical order, so the caller gets the item's new display
    // position.
    position = item.position;
    return true;
}
