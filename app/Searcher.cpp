/*
 * Finds a number or a text in the item files, employee files and pay history files of a company,
 * and writes a replacement into the record found. The dialog turns its checked boxes into a set of
 * scopes. The search takes these from the lowest number up, opening one file at a time and reading
 * it record by record. A match leaves the file open with its mark just after the record, and a
 * replacement steps back from there, so nothing may move the mark between the two. One search
 * record carries the open files, the scope and the search value between calls. The status message
 * is shared state too, as the change log reads the field name back from it.
 */
#include "app/Searcher.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Sound.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/IdentityFields.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// Set only while the dialog is up. SetStatus tests it, so the search can also run with no dialog
// to show its progress.
DialogPtr SEARCHER_FINDDIALOG = nullptr;

namespace {

constexpr char kReturn = 13;
// Used both as the record length of scope 3 and as the offset at which the item settings begin in
// an employee file.
constexpr LongInt kEmployeeRecordSize = 806;

// Kept even when no dialog is open. LogFieldName takes the field name out of it, so its wording is
// more than display text.
Str255 gLastMessage;

void ResetSearcherModule() {
    SEARCHER_FINDDIALOG = nullptr;
    gLastMessage = Str255();
}
const GlobalReset kResetSearcher(&ResetSearcherModule);

// One record of any scope, as read from its file.
union AnyRecord {
    // The scope alone tells which member holds the record just read; nothing in the bytes does.
    IncWithRec item;
    NewRecord employee;
    OtherRecord setting;
    YTDRecord line;
};

// From 4 up, even scopes are the item settings in the employee file and odd ones the posted lines
// in the history file. The pairs 4/5, 6/7 and 8/9 each cover the same item kinds.
bool IsPayHistoryScope(uint8_t scope) { return scope == 5 || scope == 7 || scope == 9; }
bool IsItemSettingScope(uint8_t scope) { return scope == 4 || scope == 6 || scope == 8; }

// Reading, stepping back and writing must all use this one size, or a replacement would land
// across two records. Scope 3 takes the fixed 806 rather than the size of the struct.
LongInt RecordSize(uint8_t scope) {
    if (scope <= 2) return sizeof(IncWithRec);
    if (scope == 3) return kEmployeeRecordSize;
    return IsPayHistoryScope(scope) ? LongInt(sizeof(YTDRecord)) : LongInt(sizeof(OtherRecord));
}
// Must name the same record type that RecordSize measures, since both go together into each read
// and write.
const char* TypeName(uint8_t scope) {
    if (scope <= 2) return "IncWithRec";
    if (scope == 3) return "NewRecord";
    return IsPayHistoryScope(scope) ? "YTDRecord" : "OtherRecord";
}

void SetStatus(const Str255& text) {
    gLastMessage = text;
    if (SEARCHER_FINDDIALOG) utilities::SetDialogItemString(SEARCHER_FINDDIALOG, kSearchStatus, text);
}

// The employee-record texts in the order they are tested, with their names.
struct TextField {
    // Offset of the length byte; the characters start one byte later. SSN has its length at 42 and
    // up to 12 characters from 43 to 54, ahead of the next text at 56.
    std::size_t offset;
    std::size_t capacity;
    const char* name;
};
// The order decides which field is reported when several match. The search and the replacement
// both walk this table through MatchingText, so they settle on the same field.
constexpr TextField kTextFields[] = {
    {0, 40, "Name"},   {42, 12, "SSN"},  {56, 50, "Address"},           {108, 30, "City"},
    {140, 3, "State"}, {152, 10, "Zip"}, {164, 14, "Phone Number"},     {180, 40, "Contact Name"},
    {222, 14, "Contact Phone"},
};

// The length byte comes from the file, so it is capped at the field's capacity; a larger one would
// otherwise pull in bytes of the next field.
Str255 TextAt(const NewRecord& rec, const TextField& f) {
    const auto* base = reinterpret_cast<const uint8_t*>(&rec) + f.offset;
    return Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(base + 1),
                                              std::min<std::size_t>(base[0], f.capacity)));
}
// A text longer than the field is cut: "California" goes into State as "Cal". Bytes beyond the new
// length keep their old content.
void SetTextAt(NewRecord& rec, const TextField& f, const Str255& text) {
    auto* base = reinterpret_cast<uint8_t*>(&rec) + f.offset;
    const std::size_t n = std::min(text.size(), f.capacity);
    base[0] = uint8_t(n);
    std::memcpy(base + 1, text.bytes().data(), n);
}

// The first of the nine texts in which the find text occurs (-1 none).
int MatchingText(const NewRecord& rec, const Str255& find) {
    for (int k = 0; k < int(std::size(kTextFields)); ++k)
        if (SEARCHER_STRINGMATCHES(TextAt(rec, kTextFields[k]), find)) return k;
    return -1;
}

// History lines hold whole cents, so a typed 18.50 is compared as 1850. Digits past the cent are
// dropped.
LongInt Cents(double v) { return LongInt(std::trunc(v * 100.0)); }
// Hours are held in thousandths: 7.5 is compared as 7500.
LongInt Thousandths(double v) { return LongInt(std::trunc(v * 1000.0)); }

// Numbers are read with up to five decimals, as the rates and factors have.
constexpr int kNumberDecimals = 5;

Str255 NumberText(double v) {
    Str255 s;
    UTILITIES_REALTOSTRING(v, s, 2);
    return s;
}

// The file-table entry of the item file of an item kind.
SmallInt ItemFileEntry(SmallInt kind) {
    // Kinds other than 2 and 3 fall to the income file, just as KindFits gives them to scopes 4
    // and 5.
    if (kind == 2) return kFileDeductionItems;
    if (kind == 3) return kFileEmployerItems;
    return kFileIncomeItems;
}

// Opens the item file anew for each title and closes it again, so the mark of the file being
// searched is untouched. The index counts from 0: item 3 starts three records in. A file that
// won't open or a short read gives an empty title.
Str255 ItemTitle(SmallInt kind, SmallInt index) {
    const Str255 file(TheDefaults().fileNames[ItemFileEntry(kind)]);
    SmallInt ref = -1;
    if (CARBONSUPPORT_FSOPEN(file, GLOBALVARIABLES_ALTVREFS[18], &ref) != noErr) return Str255();
    IncWithRec item{};
    LongInt count = sizeof item;
    Str255 title;
    if (SetFPos(ref, fsFromStart, LongInt(sizeof(IncWithRec)) * index) == noErr &&
        PAYROLLVARIABLES_ADJREAD(ref, &count, &item, "IncWithRec") == noErr && count == LongInt(sizeof item))
        title = Str255(item.title);
    FSClose(ref);
    return title;
}

Str255 BuiltInLineName(SmallInt code) {
    static constexpr const char* kNames[] = {"Regular Pay", "Regular Overtime", "Regular D. Overtime",
                                             "Regular Commission", "Regular Bonus", "EIC Payment"};
    if (code >= 1 && code <= 6) return Str255(kNames[code - 1]);
    return Str255("Built-in pay line " + std::to_string(code));
}

// Builds four lines parted by returns: the find text, the file, the field, and the value or label.
// LogFieldName searches for "Field: " and the return after it, so change the two together.
void ShowOccurrence(const SEARCHDATAREC& s, const Str255& field, const Str255& last) {
    Str255 m("Found \"");
    m += s.findText;
    m += "\" in:";
    m.append(std::string_view(&kReturn, 1));
    m += "  \"";
    m += s.fileName;
    m += "\".";
    m.append(std::string_view(&kReturn, 1));
    m += "  Field: ";
    m += field;
    m.append(std::string_view(&kReturn, 1));
    m += "  ";
    m += last;
    SetStatus(m);
}
Str255 InParens(const Str255& text) {
    Str255 s("(");
    s += text;
    s += ")";
    return s;
}

// An employee's file mixes settings of different item kinds, and the scope picks out its own.
// Scopes 4 and 5 take whatever is neither 2 nor 3, so a kind with no special meaning is searched
// there.
bool KindFits(uint8_t scope, SmallInt kind) {
    if (scope == 4 || scope == 5) return kind != 2 && kind != 3;
    if (scope == 6 || scope == 7) return kind == 2;
    return kind == 3;
}

// Item files are searched for numbers alone. The amount is tested before the limit, and
// SEARCHER_REPLACEIT must keep that order so that it changes the field named here.
bool CheckGlobal(const SEARCHDATAREC& s, const IncWithRec& rec) {
    const double v = s.searchValue;
    if (!s.numberMode) return false;
    const char* label = nullptr;
    if (rec.amount == v)
        label = "Amount";
    else if (rec.limit == v)
        label = s.currentScope == 0 ? "Not used" : "Upper limit amount";
    if (!label) return false;
    ShowOccurrence(s, Str255(rec.title), InParens(Str255(label)));
    return true;
}

// Text mode looks through the nine texts, number mode at the pay rate and nothing else; a number
// inside an address is found only in text mode.
bool CheckMain(const SEARCHDATAREC& s, const NewRecord& rec) {
    if (!s.numberMode) {
        const int k = MatchingText(rec, s.findText);
        if (k < 0) return false;
        Str255 shown("(\"");
        shown += TextAt(rec, kTextFields[k]);
        shown += "\")";
        ShowOccurrence(s, Str255(kTextFields[k].name), shown);
        return true;
    }
    if (rec.payRate != s.searchValue) return false;
    Str255 shown("(\"");
    shown += NumberText(rec.payRate);
    shown += "\")";
    ShowOccurrence(s, Str255("Regular Pay"), shown);
    return true;
}

// The order of these tests is repeated in SEARCHER_REPLACEIT and must stay the same there. With
// amount 5 and extra 5, a search for 5 names the amount, and the amount is what gets replaced.
const char* MatchingSettingField(const SEARCHDATAREC& s, const OtherRecord& rec) {
    const bool deduction = rec.kind == 2 || rec.kind == 3;
    if (rec.amount == s.searchValue) return "Amount";
    if (rec.limitOrFactor == s.searchValue) return deduction ? "Upper limit amount" : "Default hours";
    if (rec.extra == s.searchValue) return deduction ? "Extra withholding" : "Not used";
    // Claims are whole numbers compared as a double: 2 finds two claims, 2.5 finds none.
    if (double(rec.claims) == s.searchValue) return "Exemption claims";
    return nullptr;
}

bool CheckSetting(const SEARCHDATAREC& s, const OtherRecord& rec) {
    if (!s.numberMode || !KindFits(s.currentScope, rec.kind)) return false;
    const char* label = MatchingSettingField(s, rec);
    if (!label) return false;
    ShowOccurrence(s, ItemTitle(rec.kind, rec.itemIndex), InParens(Str255(label)));
    return true;
}

// The typed value is scaled to the units of the file: 7.5 matches an amount of 750 or hours of
// 7500. The amount is tested first.
bool CheckYTD(const SEARCHDATAREC& s, const YTDRecord& rec) {
    if (!s.numberMode || !KindFits(s.currentScope, rec.kind)) return false;
    const char* label = nullptr;
    if (rec.amount == Cents(s.searchValue))
        label = "Amount";
    else if (rec.hours == Thousandths(s.searchValue))
        label = "Hours";
    if (!label) return false;
    // A general line carries a built-in code in its item field, while the other kinds carry an
    // index into their item file.
    const Str255 field = rec.kind == kItemGeneral ? BuiltInLineName(rec.item) : ItemTitle(rec.kind, rec.item);
    ShowOccurrence(s, field, InParens(Str255(label)));
    return true;
}

// A reference of -1 means not open, so closing twice does no harm. The shared error code is set
// only when a file was really closed.
void CloseFile(SmallInt& ref) {
    if (ref != -1) GLOBALVARIABLES_THEERR = FSClose(ref);
    ref = -1;
}

// Closing a file puts its replacements in place; a failure is kept for the report.
void CloseSearchedFile(SEARCHDATAREC& s) {
    // Without this return, an error left over from an earlier call would be taken for the result
    // of a close.
    if (s.fileRef == -1) return;
    CloseFile(s.fileRef);
    // Only the first failure is kept, and only for a file that was written to; a failed close of a
    // file merely read loses no change.
    if (s.fileChanged && GLOBALVARIABLES_THEERR != noErr && s.closeError == noErr) s.closeError = GLOBALVARIABLES_THEERR;
    s.fileChanged = false;
}

// The list file's own mark is the place in the list, so each call gives the next employee. A list
// not open, its end and a short entry all answer false, which ends the scope.
bool NextListEntry(SEARCHDATAREC& s, Str255& name) {
    if (s.listRef == -1) return false;
    EZEntryRec entry{};
    LongInt count = sizeof entry;
    GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJREAD(s.listRef, &count, &entry, "EZEntryRec");
    if (GLOBALVARIABLES_THEERR != noErr || count != LongInt(sizeof entry)) return false;
    name = Str255(entry.name);
    return true;
}

// On failure the reference stays -1 and a beep sounds; SEARCHER_DOSEARCH then goes on to the next
// employee instead of stopping.
void OpenEmployeeFile(SEARCHDATAREC& s, const Str255& employee) {
    s.fileName = IsPayHistoryScope(s.currentScope) ? DISKUTILS_RECSNAME(employee) : employee;
    s.fileDir = GLOBALVARIABLES_ALTVREFS[1];
    SEARCHER_UPDSEARCHSTR(s.fileName);
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(s.fileName, s.fileDir, &s.fileRef);
    if (GLOBALVARIABLES_THEERR != noErr) {
        s.fileRef = -1;
        SysBeep(1);
        return;
    }
    // The item settings follow the employee record in the same file, so the search starts past it.
    if (IsItemSettingScope(s.currentScope)) SetFPos(s.fileRef, fsFromStart, kEmployeeRecordSize);
}

// Clears this scope's bit: a set of 24 (scopes 3 and 4) becomes 16 when scope 3 ends. The list is
// closed too, so the next scope reads it again from its first employee.
void EndScope(SEARCHDATAREC& s) {
    s.scopeSet &= ~(LongInt(1) << s.currentScope);
    CloseFile(s.listRef);
    s.currentScope = kSearchChooseScope;
}

// Reads the open file's records from its mark; true at a match.
bool SearchFile(SEARCHDATAREC& s) {
    // The search goes on from wherever the mark stands, so calling again after a match continues
    // with the following record. A record with two matching fields is therefore reported once.
    const LongInt size = RecordSize(s.currentScope);
    const Str255 typeName(TypeName(s.currentScope));
    AnyRecord rec{};
    for (;;) {
        LongInt count = size;
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJREAD(s.fileRef, &count, &rec, typeName);
        // The end of the file, a read error and a partial last record all count as no further
        // match.
        if (GLOBALVARIABLES_THEERR != noErr || count != size) return false;
        bool match = false;
        const uint8_t scope = s.currentScope;
        if (scope <= 2)
            match = CheckGlobal(s, rec.item);
        else if (scope == 3)
            match = CheckMain(s, rec.employee);
        else if (IsItemSettingScope(scope))
            match = CheckSetting(s, rec.setting);
        else
            match = CheckYTD(s, rec.line);
        if (match) {
            LongInt mark = 0;
            GetFPos(s.fileRef, &mark);
            // The mark is already past the record, so its start lies one record back: for scope 3
            // a mark of 806 gives 0.
            s.foundPos = mark - size;
            return true;
        }
        // The employee record is the only record of the employee file that scope 3 tests.
        if (scope == 3) return false;
    }
}

Str255 LogFieldName() {
    // The second line of the message names the file, the third the field.
    const std::string m(gLastMessage.bytes());
    const auto at = m.find("Field: ");
    if (at == std::string::npos) return Str255();
    const auto end = m.find(kReturn, at);
    // Skips the seven characters of "Field: " and stops before the return, so "  Field: Regular
    // Pay" followed by a return gives "Regular Pay".
    return Str255::fromBytes(m.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7));
}

// Must run before a new status is set, since the field name is taken from the message that
// reported the match.
void LogChange(const SEARCHDATAREC& s, const Str255& before, const Str255& after) {
    Str255 line("Find and Replace changed ");
    line += LogFieldName();
    line += " in \"";
    line += s.fileName;
    line += "\" from ";
    line += before;
    line += " to ";
    line += after;
    V11LOGGER_ADDTOLOGFILE(line);
}

}  // namespace

const Str255& SEARCHER_LASTMESSAGE() { return gLastMessage; }

// An empty name stands for the end of the search; Find passes one when nothing more is found.
void SEARCHER_UPDSEARCHSTR(const Str255& name) {
    if (name.empty()) {
        SetStatus(Str255("Search complete."));
        return;
    }
    Str255 s("Searching...");
    s.append(std::string_view(&kReturn, 1));
    s += "   ";
    s += name;
    SetStatus(s);
}

// Matches part of a field whatever the case: "oak" is found in "12 Oak St". An empty field or find
// text never matches; without that test an empty find text would occur in every field.
bool SEARCHER_STRINGMATCHES(const Str255& field, const Str255& find) {
    if (field.empty() || find.empty()) return false;
    Str255 f = field;
    Str255 t = find;
    UpperString(f, false);
    UpperString(t, false);
    return f.bytes().find(t.bytes()) != std::string_view::npos;
}

// Harmless when nothing is open. The searched file goes through CloseSearchedFile so that a
// failure to put its changes in place is remembered.
void SEARCHER_CLOSEFILES(SEARCHDATAREC& search) {
    CloseSearchedFile(search);
    CloseFile(search.listRef);
}

// Call it again to go on from the last match. True leaves the file open just after the matching
// record, ready for SEARCHER_REPLACEIT; false means that no scope is left. Each pass chooses a
// scope, opens the next employee's file or carries on in the open one, then searches it.
bool SEARCHER_DOSEARCH(SEARCHDATAREC& s) {
    // Scope 3 tests one record per employee: go on with the next employee.
    if (s.currentScope == 3) CloseSearchedFile(s);
    for (;;) {
        if (s.scopeSet == 0) return false;
        if (s.currentScope == kSearchChooseScope) {
            // Finds the lowest scope still set; the test for an empty set above guarantees that
            // the loop ends. A set of 17 gives scope 0 first and scope 4 later.
            uint8_t b = 0;
            while (!(s.scopeSet & (LongInt(1) << b))) ++b;
            s.currentScope = b;
            s.state = b;
            if (b <= 2) {
                // Relies on the three item files standing next to each other in the file table, in
                // the order of scopes 0, 1 and 2.
                s.fileName = Str255(TheDefaults().fileNames[kFileIncomeItems + b]);
                s.fileDir = GLOBALVARIABLES_ALTVREFS[18];
                SEARCHER_UPDSEARCHSTR(s.fileName);
                if (CARBONSUPPORT_FSOPEN(s.fileName, s.fileDir, &s.fileRef) != noErr) s.fileRef = -1;
            } else {
                Str255 employee;
                if (CARBONSUPPORT_FSOPEN(s.listFile.name, s.listFile.parID, &s.listRef) != noErr) s.listRef = -1;
                // A list that could not be opened or has no entry ends the scope here, and the
                // loop turns to the next one.
                if (!NextListEntry(s, employee)) {
                    EndScope(s);
                    continue;
                }
                OpenEmployeeFile(s, employee);
            }
        } else if (s.currentScope >= 3 && s.fileRef == -1) {
            Str255 employee;
            if (!NextListEntry(s, employee)) {
                EndScope(s);
                continue;
            }
            OpenEmployeeFile(s, employee);
        }
        // A file still open from the previous match comes straight here and is read on from its
        // mark. One that failed to open is passed over.
        if (s.fileRef != -1) {
            if (SearchFile(s)) return true;
            CloseSearchedFile(s);
        }
        // Each of these scopes has a single file, so it is finished once that file holds no
        // further match, or could not be opened.
        if (s.currentScope <= 2) EndScope(s);
    }
}

// Expects the mark just after the matched record, as SearchFile leaves it. It reads the record
// again, changes the first field that matches and writes the whole record back. A refused
// replacement returns paramErr with nothing written, and pay history returns wrPermErr.
OSErr SEARCHER_REPLACEIT(SEARCHDATAREC& s, const Str255& r) {
    if (s.fileRef == -1 || s.currentScope > 9) return fnOpnErr;
    if (IsPayHistoryScope(s.currentScope)) return wrPermErr;
    const LongInt size = RecordSize(s.currentScope);
    const Str255 typeName(TypeName(s.currentScope));
    AnyRecord rec{};
    OSErr err = SetFPos(s.fileRef, fsFromMark, -size);
    LongInt count = size;
    if (err == noErr) err = PAYROLLVARIABLES_ADJREAD(s.fileRef, &count, &rec, typeName);
    if (err == noErr && count != size) err = eofErr;
    if (err != noErr) return GLOBALVARIABLES_THEERR = err;

    const double v = s.searchValue;
    // In number mode the replacement is exactly the number typed, or nothing
    // is written.
    double newValue = 0.0;
    // An empty replacement is let through and leaves the new value at 0.
    if (s.numberMode && !r.empty() && !utilities::ReadNumber(r, kNumberDecimals, newValue))
        return GLOBALVARIABLES_THEERR = paramErr;
    Str255 before, after;
    bool changed = false;
    // Record fields are packed: each is read and written back by value.
    auto number = [&](double field) {
        before = NumberText(field);
        after = NumberText(newValue);
        changed = true;
        return newValue;
    };
    // One field is changed per call, by the same order of tests as CheckGlobal: if amount and
    // limit are both 5, the limit keeps its 5.
    if (s.currentScope <= 2) {
        if (rec.item.amount == v)
            rec.item.amount = number(rec.item.amount);
        else if (rec.item.limit == v)
            rec.item.limit = number(rec.item.limit);
    } else if (s.currentScope == 3) {
        // In number mode the texts are left alone, so only the pay rate can be changed.
        const int k = s.numberMode ? -1 : MatchingText(rec.employee, s.findText);
        if (k >= 0) {
            // A social security number is one the filings take, as on the Employees tab.
            const auto ssn = utilities::IdentityField::SocialSecurityNumber;
            // The person is told here, and paramErr keeps ReportWriteError silent so that the
            // refusal isn't reported twice.
            if (std::string_view(kTextFields[k].name) == "SSN" && !utilities::IdentityFieldAcceptable(ssn, r)) {
                utilities::StopMessage(utilities::IdentityRefusedText(ssn, r));
                return GLOBALVARIABLES_THEERR = paramErr;
            }
            before = TextAt(rec.employee, kTextFields[k]);
            // The whole field is replaced, not just the part that matched: finding "oak" in "12
            // Oak St" and replacing it with "Elm" leaves "Elm". The new text is read back for the
            // log because it may have been cut to fit.
            SetTextAt(rec.employee, kTextFields[k], r);
            after = TextAt(rec.employee, kTextFields[k]);
            changed = true;
        } else if (s.numberMode && rec.employee.payRate == v) {
            rec.employee.payRate = number(rec.employee.payRate);
        }
    } else {
        OtherRecord& o = rec.setting;
        // Same order as MatchingSettingField, so the field changed is the one the search named.
        if (o.amount == v)
            o.amount = number(o.amount);
        else if (o.limitOrFactor == v)
            o.limitOrFactor = number(o.limitOrFactor);
        else if (o.extra == v)
            o.extra = number(o.extra);
        else if (double(o.claims) == v) {
            // The claims are a count of allowances, checked as every allowance field checks it.
            SmallInt n = 0;
            if (!diskutils::ReadAllowances(r, n)) {
                utilities::StopMessage(diskutils::AllowancesRefusedText(r));
                return GLOBALVARIABLES_THEERR = paramErr;
            }
            NumToString(o.claims, before);
            o.claims = n;
            NumToString(o.claims, after);
            changed = true;
        }
    }
    // Reading moved the mark to the end of the record, so step back once more. The write leaves it
    // there again, and the next search continues with the following record.
    err = SetFPos(s.fileRef, fsFromMark, -size);
    if (err == noErr) {
        count = size;
        err = PAYROLLVARIABLES_ADJWRITE(s.fileRef, &count, &rec, typeName);
    }
    if (err == noErr) err = UTILITIES_MYFLUSHFILE(s.fileRef);
    GLOBALVARIABLES_THEERR = err;
    // Tells CloseSearchedFile that a failed close of this file would lose a change.
    if (err == noErr) s.fileChanged = true;
    // Logged only after the write and the flush succeeded, so the log names no change that failed
    // here.
    if (err == noErr && changed) LogChange(s, before, after);
    return err;
}

// Starts with the occurrence on show and runs to the end of the chosen scopes. It stops at the
// first error, with count holding the replacements made until then; those are not undone.
OSErr SEARCHER_REPLACEALL(SEARCHDATAREC& s, const Str255& r, SmallInt& count) {
    count = 0;
    // Pay history is never changed: its scopes not yet started are left out.
    for (uint8_t scope : {5, 7, 9})
        if (scope != s.currentScope) s.scopeSet &= ~(LongInt(1) << scope);
    // Steps back over the record on show, which would otherwise be skipped because the mark is
    // already past it.
    if (s.fileRef != -1) SetFPos(s.fileRef, fsFromMark, -RecordSize(s.currentScope));
    // The employee record of scope 3 is examined again in its open file.
    if (s.currentScope == 3 && s.fileRef != -1) {
        // SEARCHER_DOSEARCH begins by closing a scope 3 file, so the employee on show has to be
        // dealt with before it is called.
        if (SearchFile(s)) {
            const OSErr err = SEARCHER_REPLACEIT(s, r);
            if (err != noErr) return err;
            ++count;
        }
    }
    // The mark only moves forward, so a replacement that itself matches the find text, such as 5
    // for 5, is not found again and the loop ends.
    while (SEARCHER_DOSEARCH(s)) {
        // Needed when the search already stood in a pay history scope, which was not taken out of
        // the set above.
        if (IsPayHistoryScope(s.currentScope)) continue;
        const OSErr err = SEARCHER_REPLACEIT(s, r);
        if (err != noErr) return err;
        ++count;
    }
    InitCursor();
    // A change can also fail when its file is closed, after the replacement itself reported
    // success.
    return s.closeError;
}

namespace {

// The dialog's loop state.
struct FindDialog {
    DialogPtr dialog = nullptr;
    SEARCHDATAREC search;
    // StartSearch copies this into the search, so it holds the choice for the next search.
    FSSpec chosenList{};
    bool listChosen = false;
    bool shown = false;  // an occurrence is shown
    // Makes the dialog reload the employee on screen when it closes.
    bool replacedAny = false;
};

bool NumberMode(DialogPtr d) { return utilities::CheckBoxOn(d, kSearchNumberMode); }

void Enable(DialogPtr d, DialogItemIndex item, bool on) {
    if (ControlHandle c = UTILITIES_GETCHANDLE(d, item)) HiliteControl(c, on ? 0 : kControlInactivePart);
}

// Flashes the button for a keyboard shortcut. The action itself follows from the item that
// HandleKey returns.
void PressButton(DialogPtr d, DialogItemIndex item) {
    if (ControlHandle c = UTILITIES_GETCHANDLE(d, item)) {
        HiliteControl(c, kControlButtonPart);
        HiliteControl(c, 0);
    }
}

// Shows whether the next press goes on with the search or starts a new one.
void SetFindTitle(DialogPtr d, bool again) {
    Str255 title(again ? "Find Again " : "Find ");
    const char command[2] = {17, 'F'};
    title.append(std::string_view(command, 2));
    if (ControlHandle c = UTILITIES_GETCHANDLE(d, kSearchFind)) SetControlTitle(c, title);
}

// Needs an employee list, a find text and at least one checked scope, even when only item files
// are to be searched.
bool CanStart(const FindDialog& f) {
    if (!f.listChosen || utilities::DialogItemString(f.dialog, kSearchFindText).empty()) return false;
    for (DialogItemIndex k = kSearchFirstScopeBox; k <= kSearchLastScopeBox; ++k)
        if (utilities::CheckBoxOn(f.dialog, k)) return true;
    return false;
}

void UpdateButtons(const FindDialog& f) {
    const bool start = CanStart(f);
    Enable(f.dialog, kSearchFind, start);
    // Single replacements are off while a pay history line is on show. Replace All stays on,
    // because it passes over such lines and can still change later matches.
    const bool replace = start && f.shown && !IsPayHistoryScope(f.search.currentScope);
    for (DialogItemIndex k : {kSearchReplaceFind, kSearchReplace, kSearchReplaceAll})
        Enable(f.dialog, k, k == kSearchReplaceAll ? start && f.shown : replace);
}

void ChooseList(FindDialog& f, const Str255& name) {
    f.chosenList = FSSpec{};
    f.chosenList.parID = GLOBALVARIABLES_ALTVREFS[1];
    f.chosenList.name = Str63(name);
    // An empty name counts as no list, and CanStart then keeps the buttons off.
    f.listChosen = !name.empty();
}

void FillListPopup(FindDialog& f) {
    ControlHandle popup = UTILITIES_GETCHANDLE(f.dialog, kSearchListPopup);
    if (!popup) return;
    // A new menu is filled with copies of the texts, so the program's own list menu is not tied to
    // this dialog. SEARCHER_SEARCHREPLACE disposes of it at the end.
    MenuRef menu = NewMenu(kSearchDialog, Str255());
    const Str255 current(TheDefaults().fileNames[kFileEmployeeList]);
    // The first list is shown if the current one is not in the menu.
    SmallInt value = 1;
    if (MenuRef lists = GLOBALVARIABLES_P7MENUS[19]) {
        for (SmallInt k = 1; k <= CountMenuItems(lists); ++k) {
            Str255 text;
            GetMenuItemText(lists, k, text);
            InsertMenuItemText(menu, text, CountMenuItems(menu));
            if (EqualString(text, current, false, false)) value = k;
        }
    }
    SetControlPopupMenuHandle(popup, menu);
    // Set before the value, because a control limits its value to its maximum.
    SetControlMaximum(popup, CountMenuItems(menu));
    SetControlValue(popup, value);
    Str255 title;
    if (CountMenuItems(menu) >= value) GetMenuItemText(menu, value, title);
    SetControlTitle(popup, title);
}

// Gives an empty text when there is no control, no menu or no valid choice, which ChooseList takes
// as no list chosen.
Str255 PopupChoice(DialogPtr d) {
    ControlHandle popup = UTILITIES_GETCHANDLE(d, kSearchListPopup);
    Str255 text;
    if (!popup) return text;
    if (MenuRef menu = GetControlPopupMenuHandle(popup)) {
        const SmallInt v = GetControlValue(popup);
        if (v >= 1 && v <= CountMenuItems(menu)) GetMenuItemText(menu, v, text);
    }
    return text;
}

// Only forgets the occurrence; the files may stay open until StartSearch or the end of the dialog
// closes them.
void EndSearch(FindDialog& f) {
    f.shown = false;
    SetFindTitle(f.dialog, false);
}

// A number-mode text the strict reading refuses: named, and selected again.
void RefuseNumber(FindDialog& f, DialogItemIndex item, const Str255& text) {
    utilities::StopMessage(Str255("\"" + text.utf8() + "\" is not a number.  Please type a number such as 18.50."));
    SelectDialogItemText(f.dialog, item, 0, 32767);
}

// An empty replacement in number mode: ask first; false when declined. A
// replacement that is not exactly a number is refused.
bool ConfirmReplacement(FindDialog& f, Str255& replacement) {
    replacement = utilities::DialogItemString(f.dialog, kSearchReplaceText);
    // Text mode accepts anything, including an empty replacement, which empties a field.
    if (!NumberMode(f.dialog)) return true;
    if (!replacement.empty()) {
        // A number is replaced only by exactly the number typed.
        double value = 0.0;
        if (utilities::ReadNumber(replacement, kNumberDecimals, value)) return true;
        RefuseNumber(f, kSearchReplaceText, replacement);
        return false;
    }
    ParamText(Str255("You will be replacing with a value of zero (0).  Is that ok?"), Str255(), Str255(), Str255());
    if (CautionAlert(kSearchQuestionAlert, nullptr) == 1) return false;
    // Put into the dialog as well, since Replace All reads the field again after its own question.
    replacement = Str255("0.00");
    utilities::SetDialogItemString(f.dialog, kSearchReplaceText, replacement);
    return true;
}

void ReportWriteError(OSErr err) {
    if (err == paramErr) return;  // a replacement refused, named where it was refused
    if (err == wrPermErr) {
        // Reached through the Command-key shortcuts, which don't check for pay history as the
        // buttons do.
        SetStatus(Str255("Posted pay history is searched here but never changed.  Correct a check on the Pay "
                         "History tab."));
        return;
    }
    Str255 m("Error #");
    Str255 n;
    NumToString(err, n);
    m += n;
    m += ": the change could not be written.";
    SetStatus(m);
}

void StartSearch(FindDialog& f) {
    // Comes before the reset so that files left open by an earlier search are closed under their
    // own scope.
    SEARCHER_CLOSEFILES(f.search);
    SEARCHDATAREC& s = f.search;
    s.state = kSearchChooseScope;
    s.currentScope = kSearchChooseScope;
    s.scopeSet = 0;
    // Each box stands for one or two scopes. Box 11 sets bits 0 and 4, that is 17: the item file
    // first, then the matching settings in each employee's file.
    static constexpr struct {
        DialogItemIndex box;
        LongInt bits;
    } kBoxes[] = {{10, 1 << 3}, {11, (1 << 0) | (1 << 4)}, {12, 1 << 5}, {13, (1 << 1) | (1 << 6)},
                  {14, 1 << 7}, {15, (1 << 2) | (1 << 8)}, {16, 1 << 9}};
    for (const auto& b : kBoxes)
        if (utilities::CheckBoxOn(f.dialog, b.box)) s.scopeSet |= b.bits;
    s.findText = utilities::DialogItemString(f.dialog, kSearchFindText);
    s.numberMode = NumberMode(f.dialog);
    s.searchValue = s.numberMode ? UTILITIES_TOREAL(s.findText) : kNoSearchValue;
    s.listFile = f.chosenList;
}

void Find(FindDialog& f) {
    // The text is checked only when a search starts. Find Again goes on with the value already
    // taken, and an edit of the find text ends the search first.
    if (!f.shown && NumberMode(f.dialog)) {
        const Str255 text = utilities::DialogItemString(f.dialog, kSearchFindText);
        double value = 0.0;
        if (!text.empty() && !utilities::ReadNumber(text, kNumberDecimals, value)) {
            RefuseNumber(f, kSearchFindText, text);
            return;
        }
    }
    if (!f.shown) StartSearch(f);
    if (SEARCHER_DOSEARCH(f.search)) {
        SetFindTitle(f.dialog, true);
        f.shown = true;
    } else {
        SEARCHER_UPDSEARCHSTR(Str255());
        EndSearch(f);
    }
    InitCursor();
}

void SetMode(FindDialog& f, bool number) {
    if (NumberMode(f.dialog) == number) return;
    utilities::SetCheckBox(f.dialog, kSearchNumberMode, number);
    utilities::SetCheckBox(f.dialog, kSearchTextMode, !number);
    // Text is matched only in the employee record, so text mode clears and turns off the boxes
    // after the first. Going back to number mode turns them on again but leaves them unchecked.
    for (DialogItemIndex k = kSearchFirstScopeBox + 1; k <= kSearchLastScopeBox; ++k) {
        if (!number) utilities::SetCheckBox(f.dialog, k, false);
        Enable(f.dialog, k, number);
    }
    // The old text may hold letters, which number mode would not let the person type.
    if (number) utilities::SetDialogItemString(f.dialog, kSearchFindText, Str255());
}

// Whether a character typed goes into the dialog's fields: in number mode
// only digits, "-", "." (and Backspace and Tab, which move and delete).
bool Typeable(DialogPtr d, char c) {
    return !NumberMode(d) || c == 8 || c == 9 || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// Command-A, C, X and V and the Clear key on the field with the caret; a
// paste is typed character by character, so that in number mode it puts in
// only what typing could.
void EditKey(FindDialog& f, const EventRecord& event) {
    DialogPtr d = f.dialog;
    TEHandle te = GetDialogTextEditHandle(d);
    if (!te) return;
    EventRecord key = event;
    utilities::OwnFieldEditCommand(d, te, key, nullptr, [d, te](uint8_t ch) {
        if (!Typeable(d, char(ch))) return;
        // TEKey draws in the current port, so the dialog's port is set for the key and the earlier
        // one put back.
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(d));
        TEKey(ch, te);
        SetPort(saved);
    });
}

// One key; the item it stands for (0 none, 99 a checkbox shortcut); handled
// tells whether the key was used up here.
DialogItemIndex HandleKey(FindDialog& f, const EventRecord& event, bool& handled) {
    const char c = char(event.message & charCodeMask);
    DialogPtr d = f.dialog;
    // Enter and Return close the dialog whatever else is possible; they do not start a search.
    if (c == 3 || c == 13) {
        handled = true;
        PressButton(d, kSearchDone);
        return kSearchDone;
    }
    if (event.modifiers & cmdKey) {
        handled = true;
        // A shortcut that can't be used yet is not returned as an item; it goes on to EditKey
        // below.
        const bool start = CanStart(f);
        if ((c == 'F' || c == 'f') && start) {
            PressButton(d, kSearchFind);
            return kSearchFind;
        }
        if ((c == 'D' || c == 'd') && start && f.shown) {
            PressButton(d, kSearchReplaceFind);
            return kSearchReplaceFind;
        }
        if ((c == 'R' || c == 'r') && start && f.shown) {
            PressButton(d, kSearchReplace);
            return kSearchReplace;
        }
        // Plus or equals checks the scope boxes and minus clears them; in text mode only the first
        // one can be checked.
        if (c == '+' || c == '=' || c == '-') {
            for (DialogItemIndex k = kSearchFirstScopeBox; k <= kSearchLastScopeBox; ++k)
                utilities::SetCheckBox(d, k, c != '-' && (NumberMode(d) || k == kSearchFirstScopeBox));
            // Not zero, so the dialog loop brings the buttons up to date.
            return 99;
        }
        EditKey(f, event);
        return 0;
    }
    if (IsClearKey(event)) {
        handled = true;
        EditKey(f, event);
        return 0;
    }
    // Marking a refused character as handled keeps it from DialogSelect, which would type it into
    // the field.
    if (!Typeable(d, c)) handled = true;
    return 0;
}

// Edits of the employee loaded on the Employees tab are settled first (saved,
// or dropped, as the person says), so that the search sees the file as the
// tab shows it and a replacement never meets unsaved edits; false when the
// person cancelled or the save was refused.
bool SaveLoadedEmployee() {
    // Unsaved edits matter only with a company open on the Employees tab; otherwise the search may
    // start at once.
    if (!GLOBALVARIABLES_ISOPEN || GLOBALVARIABLES_G_CURRENTMODE != kModeEmployees) return true;
    if (!multimaindlogs::SettleUnsavedEmployee(Str255("searching"))) return false;
    // If the edits are still marked unsaved after the question, they are saved now, and a failed
    // save stops the search from opening.
    return !GLOBALVARIABLES_DIRTY || MULTIMAINDLOGS_SAVEEMPDATA();
}

// After a replacement the loaded employee is read again from its file and,
// on the Employees tab, put back on the screen.
void ReloadAfterReplacing() {
    ReloadLoadedEmployee();
    if (GLOBALVARIABLES_ISOPEN && GLOBALVARIABLES_G_CURRENTMODE == kModeEmployees) DISKUTILS_V14LOADEZDIALOG(1);
}

}  // namespace

// Runs the dialog in its own event loop until Done. Each event is turned into an item number, the
// item is acted on, and the buttons are then set to suit. Closing files, disposing of the dialog
// and reloading the employee follow in that order.
void SEARCHER_SEARCHREPLACE() {
    // Without the program's defaults there is no company to search.
    if (!GLOBALVARIABLES_THEDEFAULTS || !SaveLoadedEmployee()) return;
    FindDialog f;
    f.dialog = GetNewDialog(kSearchDialog, nullptr, kFirstWindowOfClass);
    if (!f.dialog) return;
    SEARCHER_FINDDIALOG = f.dialog;
    DialogPtr d = f.dialog;
    SetDialogDefaultItem(d, kSearchDone);
    const Str255 current(TheDefaults().fileNames[kFileEmployeeList]);
    // With no current list, searching stays off until one is chosen in the pop-up.
    if (!EqualString(current, Str255("NO FILE"), true, true)) ChooseList(f, current);
    for (DialogItemIndex k : {kSearchReplaceFind, kSearchReplace, kSearchReplaceAll, kSearchFind}) Enable(d, k, false);
    SetFindTitle(d, false);
    FillListPopup(f);
    utilities::SetCheckBox(d, kSearchNumberMode, true);
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    SelectDialogItemText(d, kSearchFindText, 0, 32767);

    platform::ServeMenusIn(GetDialogWindow(d), {kEditMenuID, kMainEditMenuID});
    for (bool done = false; !done;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 0, nullptr);
        DialogItemIndex item = 0;
        bool handled = false;
        switch (event.what) {
            case osEvt:
                if (((event.message & osEvtMessageMask) >> 24) == suspendResumeMessage && (event.message & resumeFlag))
                    CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
                handled = true;
                break;
            case updateEvt:
                if (EventWindow(event) == GetDialogWindow(d)) {
                    BeginUpdate(GetDialogWindow(d));
                    DrawDialog(d);
                    EndUpdate(GetDialogWindow(d));
                } else {
                    // Windows behind the dialog still need drawing, because this loop takes their
                    // update events as well.
                    DotheUpdate(event);
                }
                handled = true;
                break;
            case keyDown:
            case autoKey:
                item = HandleKey(f, event, handled);
                break;
            case mouseDown:
                handled = UTILITIES_HANDLEMMMDOWN(event, d);
                break;
            default:
                break;
        }
        // DialogSelect sees only events not used up above; otherwise a shortcut would also be
        // typed into a field.
        if (!handled && item == 0) {
            DialogPtr hit = nullptr;
            DialogItemIndex hitItem = 0;
            if (IsDialogEvent(&event) && DialogSelect(&event, &hit, &hitItem) && hit == d) item = hitItem;
        }

        Str255 replacement;
        switch (item) {
            case kSearchDone:
                done = true;
                break;
            case kSearchReplaceFind:
            case kSearchReplace: {
                if (!f.shown || !ConfirmReplacement(f, replacement)) break;
                const OSErr err = SEARCHER_REPLACEIT(f.search, replacement);
                if (err != noErr) {
                    ReportWriteError(err);
                    break;
                }
                f.replacedAny = true;
                if (item == kSearchReplaceFind)
                    Find(f);
                else
                    SetStatus(Str255("Replaced."));
                break;
            }
            case kSearchReplaceAll: {
                if (!f.shown || !ConfirmReplacement(f, replacement)) break;
                ParamText(Str255("Are you sure that you want to do a \"Replace All\"?"), Str255(), Str255(), Str255());
                if (CautionAlert(kSearchQuestionAlert, nullptr) == 1) break;
                DrawDialog(d);
                replacement = utilities::DialogItemString(d, kSearchReplaceText);
                SmallInt count = 0;
                const OSErr err = SEARCHER_REPLACEALL(f.search, replacement, count);
                // Checked before the error, since a Replace All that stopped halfway has still
                // changed files.
                if (count > 0) f.replacedAny = true;
                if (err != noErr) {
                    ReportWriteError(err);
                } else {
                    Str255 n;
                    NumToString(count, n);
                    Str255 m("Replaced ");
                    m += n;
                    m += " occurances.";
                    SetStatus(m);
                }
                // Done after success and failure alike, so the next Find starts over from the
                // boxes and the find text.
                SEARCHER_CLOSEFILES(f.search);
                EndSearch(f);
                break;
            }
            case kSearchFind:
                Find(f);
                break;
            case kSearchNumberMode:
                SetMode(f, true);
                break;
            case kSearchTextMode:
                SetMode(f, false);
                break;
            case kSearchListPopup:
                ChooseList(f, PopupChoice(d));
                break;
            default:
                if (item >= kSearchFirstScopeBox && item <= kSearchLastScopeBox)
                    utilities::SetCheckBox(d, item, !utilities::CheckBoxOn(d, item));
                break;
        }
        // A changed mode, text or scope no longer fits the running search, so the next Find must
        // start a new one.
        if (item == kSearchNumberMode || item == kSearchTextMode || item == kSearchFindText || item == 19 ||
            (item >= kSearchFirstScopeBox && item <= kSearchLastScopeBox))
            EndSearch(f);
        if (item != 0 && !done) UpdateButtons(f);
    }
    // Must come before the test of closeError below, as this close may be the one that fails, and
    // before the employee is read again.
    SEARCHER_CLOSEFILES(f.search);
    // Cleared before the dialog is disposed of, so that no later status is written into it.
    SEARCHER_FINDDIALOG = nullptr;
    // The list pop-up's menu was made for this dialog: it goes with it.
    MenuRef listMenu = nullptr;
    // The menu has to be fetched while the pop-up still exists, and is disposed of only after the
    // control that uses it is gone.
    if (ControlHandle popup = UTILITIES_GETCHANDLE(d, kSearchListPopup)) listMenu = GetControlPopupMenuHandle(popup);
    DisposeDialog(d);
    if (listMenu) DisposeMenu(listMenu);
    // Shown as an alert because the status line is gone by now.
    if (f.search.closeError != noErr) {
        Str255 n;
        NumToString(f.search.closeError, n);
        Str255 m("Error #");
        m += n;
        m += ": a change made in Find and Replace could not be written.";
        utilities::StopMessage(m);
    }
    if (f.replacedAny) ReloadAfterReplacing();
}
