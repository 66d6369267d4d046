// Assigning payroll items to employees: the settings of the Payroll Items
// tab's view in memory, one item given to or taken from one employee file or
// everybody, the exemption lists that travel with the items, and the write
// back when the tab closes.
#include "items/V11VEAssign.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistantTab.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// Names the view being edited: an employee file, or one of the two special captions below.
// ViewFile turns it into the name of the file to open, so file access for the view should go
// through that function and not use this name directly.
Str255 GLOBALVARIABLES_EDITVARIABLEFILENAME;
bool V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
namespace {
const GlobalReset kResetView([] {
    GLOBALVARIABLES_EDITVARIABLEFILENAME = Str255();
    V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
});
}  // namespace

namespace {

constexpr const char* kAllEmployeeSettings = "All Employee Settings";
constexpr const char* kNewEmployeeSettings = "New Employee Settings";
constexpr const char* kDefaultStationery = "Default Stationery";
constexpr LongInt kMasterSize = LongInt(sizeof(NewRecord));
constexpr LongInt kSettingSize = LongInt(sizeof(OtherRecord));
constexpr const char* kRawData = "raw data";

// What the last load of a view read: the file and whether every setting of
// it was read. Only a complete load may be written back.
struct LoadedView {
    Str255 file;
    bool complete = false;
};
// Loading clears this before it reads anything and fills it in after the last node is built. A
// load that returns early therefore leaves complete false, and the save then leaves the file
// alone.
LoadedView gLoaded;

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }
LongInt ItemFolder() { return GLOBALVARIABLES_ALTVREFS[18]; }

// The two false arguments make EqualString ignore case and diacritical marks, so "default
// stationery" and "Default Stationery" count as the same file.
bool SameName(const Str255& a, const char* b) { return EqualString(a, Str255(b), false, false); }
bool SameName(const Str255& a, const Str255& b) { return EqualString(a, b, false, false); }

// The file of the view named by the tab's file name.
Str255 ViewFile() {
    if (SameName(GLOBALVARIABLES_EDITVARIABLEFILENAME, kNewEmployeeSettings)) return Str255(kDefaultStationery);
    return GLOBALVARIABLES_EDITVARIABLEFILENAME;
}

// The data fork of a file of the employees folder; 0 on failure (the code in
// GLOBALVARIABLES_THEERR). Names that are not plain names open nothing.
SmallInt OpenEmployeeData(const Str255& name, SignedByte permission) {
    FSSpec spec{};
    OSErr err = DISKUTILS_EMPLOYEEFILESPEC(name, EmployeeFolder(), &spec);
    SmallInt ref = 0;
    if (err == noErr) err = FSpOpenDF(&spec, permission, &ref);
    GLOBALVARIABLES_THEERR = err;
    return err == noErr ? ref : 0;
}

// Reads into a local buffer first, so the caller's setting keeps its old value after an error or a
// short read. A successful read leaves the mark just behind the record, which the loops that step
// back and rewrite depend on.
bool ReadSetting(SmallInt ref, OtherRecord& setting) {
    LongInt count = kSettingSize;
    OtherRecord buffer{};
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &buffer, "OtherRecord") != noErr || count != kSettingSize) return false;
    setting = buffer;
    return true;
}

OSErr WriteSetting(SmallInt ref, const OtherRecord& setting) {
    LongInt count = kSettingSize;
    return KeepTheErr(PAYROLLVARIABLES_ADJWRITE(ref, &count, &setting, "OtherRecord"));
}

// Kind and index together identify an item; the same index may occur under another kind, so
// comparing the index alone is enough only inside a chain of one kind.
bool Matches(const OtherRecord& s, SmallInt kind, SmallInt index) { return s.kind == kind && s.itemIndex == index; }

// Settings hold list ids as 32 bits while resource ids have 16, so the low half is taken: 65541
// (0x10005) becomes 5. An id whose low half is 0, such as 65536, counts as no list.
SmallInt ListResID(LongInt id) { return SmallInt(uint16_t(uint32_t(id) & 0xFFFF)); }

// The settings of an open employee file from byte 806 on; complete when the
// data fork ends exactly after the last one read.
std::vector<OtherRecord> ReadSettings(SmallInt ref, bool& complete) {
    std::vector<OtherRecord> settings;
    complete = false;
    if (SetFPos(ref, fsFromStart, kMasterSize) != noErr) return settings;
    OtherRecord s;
    while (ReadSetting(ref, s)) settings.push_back(s);
    LongInt length = 0;
    if (GetEOF(ref, &length) == noErr)
        complete = length == kMasterSize + LongInt(settings.size()) * kSettingSize;
    return settings;
}

// The settings of a closed file; false when it cannot be opened.
bool ReadSettingsOf(const Str255& file, std::vector<OtherRecord>& settings, bool& complete) {
    const SmallInt ref = OpenEmployeeData(file, fsRdPerm);
    if (ref == 0) return false;
    settings = ReadSettings(ref, complete);
    FSClose(ref);
    return true;
}

// The setting a new assignment writes.
OtherRecord NewSetting(VERecInMemHndl entry) {
    const VERecInMemRec& e = **entry;
    OtherRecord s{};
    s.kind = SmallInt(e.kind);
    s.methodWord = e.methodWord;
    s.itemIndex = e.index;
    s.claims = 0;
    s.amount = e.amount;
    s.limitOrFactor = e.limit;  // deductions and contributions: the limit; incomes: the factor
    s.extra = 0.0;
    s.table = e.fileName;
    s.diffAmount = 0;
    s.overrideID = e.overrideID;
    s.typeWord = e.typeWord;
    s.exemptionID = e.exemptionListID;
    s.taxItemID = e.taxTableID;
    return s;
}

// Appends setting to file unless a setting of the same item is there; true
// when it was appended.
bool AppendSetting(const Str255& file, const OtherRecord& setting) {
    const SmallInt ref = OpenEmployeeData(file, fsRdWrPerm);
    if (ref == 0) return false;
    bool complete = false;
    const std::vector<OtherRecord> settings = ReadSettings(ref, complete);
    const bool has = std::any_of(settings.begin(), settings.end(),
                                 [&](const OtherRecord& s) { return Matches(s, setting.kind, setting.itemIndex); });
    OSErr err = noErr;
    if (!has) {
        // The new record goes right behind the last whole one: with two settings present, at
        // kMasterSize + 2 * kSettingSize. Leftover bytes of a partial record at that place are
        // overwritten rather than pushed along.
        err = KeepTheErr(SetFPos(ref, fsFromStart, kMasterSize + LongInt(settings.size()) * kSettingSize));
        if (err == noErr) err = WriteSetting(ref, setting);
    }
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = KeepTheErr(closed);
    return !has && err == noErr;
}

// Rewrites the exemption-list id of the settings of (kind, index) in file.
void SetSettingListID(const Str255& file, SmallInt kind, SmallInt index, LongInt id) {
    const SmallInt ref = OpenEmployeeData(file, fsRdWrPerm);
    if (ref == 0) return;
    OSErr err = KeepTheErr(SetFPos(ref, fsFromStart, kMasterSize));
    OtherRecord s;
    while (err == noErr && ReadSetting(ref, s)) {
        if (!Matches(s, kind, index)) continue;
        s.exemptionID = id;
        // Reading has moved the mark past the record, so it goes back by one record to overwrite
        // it in place. The write brings the mark to the next record again, where the loop
        // continues.
        err = KeepTheErr(SetFPos(ref, fsFromMark, -kSettingSize));
        if (err == noErr) err = WriteSetting(ref, s);
    }
    const OSErr closed = FSClose(ref);
    if (err == noErr) KeepTheErr(closed);
}

// The 'peXp' ids of the resource fork of a file (in folder) and the
// exemption-list ids its records name, into used.
void NoteListIDsOfFork(const Str255& file, LongInt folder, std::set<SmallInt>& used) {
    diskutils::EmployeeResFork fork(file, folder, fsRdPerm);
    if (!fork.ok()) return;
    // The fork has to be the current resource file before the calls below, since Count1Resources
    // and Get1IndResource look in the current file alone.
    fork.use();
    const SmallInt count = Count1Resources(kExemptionListType);
    for (SmallInt i = 1; i <= count; ++i) {
        Handle h = Get1IndResource(kExemptionListType, i);
        if (!h) continue;
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        used.insert(SmallInt(id));
        ReleaseResource(h);
    }
}

// Collects ids from the stored lists and from the records that name them. A record can name an id
// with no resource behind it, and giving that id to another list would tie the record to the wrong
// one.
void NoteItemFileListIDs(SmallInt kind, std::set<SmallInt>& used) {
    const Str255 file = ItemFileNameOfKind(kind);
    if (file.empty()) return;
    NoteListIDsOfFork(file, ItemFolder(), used);
    const SmallInt count = CountItemRecords(kind);
    for (SmallInt index = 0; index < count; ++index) {
        IncWithRec rec;
        if (ReadItemRecord(kind, index, rec) == noErr && ListResID(rec.exemptionListID) != 0)
            used.insert(ListResID(rec.exemptionListID));
    }
}

void NoteEmployeeListIDs(const Str255& file, std::set<SmallInt>& used) {
    NoteListIDsOfFork(file, EmployeeFolder(), used);
    std::vector<OtherRecord> settings;
    bool complete = false;
    if (ReadSettingsOf(file, settings, complete))
        for (const OtherRecord& s : settings)
            if (ListResID(s.exemptionID) != 0) used.insert(ListResID(s.exemptionID));
}

// Tries ids upward from 1, so {1, 2, 4} gives 3. The loop ends when id wraps to a negative value
// after 32767; the 0 returned then means no free id, matching the use of 0 for no list elsewhere.
SmallInt SmallestFree(const std::set<SmallInt>& used) {
    for (SmallInt id = 1; id > 0; ++id)
        if (!used.count(id)) return id;
    return 0;
}

// The item's stored list (as stored, big-endian) from the item file of
// kind; nil when there is none.
Handle ItemList(SmallInt id, SmallInt kind) {
    const Str255 file = ItemFileNameOfKind(kind);
    if (file.empty() || id == 0) return nullptr;
    diskutils::EmployeeResFork fork(file, ItemFolder(), fsRdPerm);
    if (!fork.ok()) return nullptr;
    fork.use();
    Handle h = Get1Resource(kExemptionListType, id);
    // Detaching separates the handle from the resource file, so it stays valid after the fork is
    // closed. The caller owns it from here and must dispose of it or hand it to AddResource.
    if (h) DetachResource(h);
    return h;
}

// Removes 'peXp' id from the current resource file.
void RemoveListResource(SmallInt id) {
    if (Handle old = Get1Resource(kExemptionListType, id)) {
        RemoveResource(old);
        KeepTheErr(ResError());
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(old, Str255("resource delete"));
        DisposeHandle(old);
    }
}

// Copies the exemption list id of the item (kind, index) into file. When
// another setting of that file keeps its own list under the same id, the
// copy goes under an id free everywhere and the item's setting is pointed
// at it, so that neither list replaces the other.
void CopyExemptionList(const Str255& file, LongInt listID, SmallInt kind, SmallInt index) {
    const SmallInt id = ListResID(listID);
    if (id == 0) return;
    Handle list = ItemList(id, kind);
    if (!list) return;
    std::vector<OtherRecord> settings;
    bool complete = false;
    ReadSettingsOf(file, settings, complete);
    // The id counts as taken when a setting of a different item names it. If item list 5 meets
    // another deduction already using 5, the copy goes under a free id, say 9, and the item's
    // setting is changed to 9. Without such a clash, list 5 in the file is simply replaced.
    const bool taken = std::any_of(settings.begin(), settings.end(), [&](const OtherRecord& s) {
        return ListResID(s.exemptionID) == id && !Matches(s, kind, index);
    });
    SmallInt target = id;
    if (taken) {
        // The new id is free in the three item files and in this employee file, so it clashes
        // neither now nor when an item's own list of some id is copied here later.
        target = V11VEASSISTANT_FREEEXEMPTIONLISTID({file});
        if (target == 0) {
            DisposeHandle(list);
            return;
        }
        SetSettingListID(file, kind, index, target);
    }
    diskutils::EmployeeResFork fork(file, EmployeeFolder(), fsRdWrPerm);
    // Up to AddResource the list belongs to this function, so the exits before it, and the one
    // after AddResource fails, dispose of the handle themselves. After a successful AddResource
    // the resource file owns it, and disposing of it here would damage the map.
    if (!fork.ok() && !fork.reopenWithNewMap()) {
        DisposeHandle(list);
        return;
    }
    fork.use();
    // AddResource does not replace a resource of the same type and id, so the old list has to go
    // first; otherwise the file would hold two lists under one id.
    RemoveListResource(target);
    AddResource(list, kExemptionListType, target, Str255());
    if (KeepTheErr(ResError()) != noErr) {
        DisposeHandle(list);
        return;
    }
    // The list still has the big-endian bytes read by ItemList and is written without conversion.
    // The change to host order happens when V11VEASSISTANT_GETEXEMPTIONHANDLE loads a list into
    // memory.
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(list, Str255(kRawData));
    WriteResource(list);
    KeepTheErr(ResError());
    fork.close();
}

// Removes list id from file unless another of the file's settings still names it.
void RemoveExemptionList(const Str255& file, LongInt listID) {
    const SmallInt id = ListResID(listID);
    if (id == 0) return;
    std::vector<OtherRecord> settings;
    bool complete = false;
    if (ReadSettingsOf(file, settings, complete) &&
        std::any_of(settings.begin(), settings.end(), [&](const OtherRecord& s) { return ListResID(s.exemptionID) == id; }))
        return;
    diskutils::EmployeeResFork fork(file, EmployeeFolder(), fsRdWrPerm);
    if (!fork.ok()) return;
    fork.use();
    RemoveListResource(id);
    fork.close();
}

// Deletes every setting of the item from file; each deleted setting's list
// goes, and, unless the file is the template, the employee's queued checks
// lose the item's lines. The file is closed while the queue is rewritten.
void RemoveSettings(const Str255& file, VERecInMemHndl entry, bool tellQueue) {
    const SmallInt kind = SmallInt((**entry).kind);
    const SmallInt index = (**entry).index;
    SmallInt ref = OpenEmployeeData(file, fsRdWrPerm);
    if (ref == 0) return;
    if (KeepTheErr(SetFPos(ref, fsFromStart, kMasterSize)) != noErr) {
        FSClose(ref);
        return;
    }
    OtherRecord s;
    // Keeps going after a deletion, so duplicates of the item go as well. ref is 0 whenever the
    // file is closed, which ends the loop after a failed reopen and stops the last line from
    // closing the file twice.
    while (ref != 0 && ReadSetting(ref, s)) {
        if (!Matches(s, kind, index)) continue;
        if (KeepTheErr(SetFPos(ref, fsFromMark, -kSettingSize)) != noErr) break;
        if (MOREUTILITIES_DELETEARECORD(ref, kSettingSize) != noErr) break;
        // The mark is noted before closing because a reopened file starts at its beginning. Going
        // back to it continues the scan where the deletion left off, without reading the earlier
        // settings again.
        LongInt position = 0;
        GetFPos(ref, &position);
        if (KeepTheErr(FSClose(ref)) != noErr) {
            ref = 0;
            break;
        }
        ref = 0;
        if (tellQueue) V11VEASSISTANT_REMOVEFROMV17QUEUE(entry, file);
        // Runs after the record is gone from the closed file, so the check for other users of the
        // list no longer finds the deleted setting.
        RemoveExemptionList(file, s.exemptionID);
        ref = OpenEmployeeData(file, fsRdWrPerm);
        if (ref != 0 && KeepTheErr(SetFPos(ref, fsFromStart, position)) != noErr) break;
    }
    if (ref != 0) KeepTheErr(FSClose(ref));
}

// The employees of the current employee list, in its order.
std::vector<Str255> CurrentListEmployees() {
    std::vector<Str255> names;
    if (!GLOBALVARIABLES_THEDEFAULTS) return names;
    std::vector<EZEntryRec> entries;
    if (!EZReadList(Str255(TheDefaults().fileNames[kFileEmployeeList]), entries)) return names;
    for (const EZEntryRec& e : entries) names.emplace_back(e.name);
    return names;
}

// Returns the address of the chain's head so that callers can change the head itself. Kinds other
// than deduction and employer, general ones included, share the income chain.
RecInMemHndl* NodeChainOfKind(SmallInt kind) {
    if (kind == kItemDeduction) return &GLOBALVARIABLES_FIRSTWITHHOLDING;
    if (kind == kItemEmployer) return &GLOBALVARIABLES_FIRSTEMPLOYER;
    return &GLOBALVARIABLES_FIRSTINCOME;
}

// Adding at the tail keeps the nodes of a chain in file order. The save compares memory with the
// file record by record, so another order would count as a change.
void AppendNode(RecInMemHndl* head, RecInMemHndl node) {
    if (!*head) {
        *head = node;
        return;
    }
    RecInMemHndl last = *head;
    while ((**last).next) last = (**last).next;
    (**last).next = node;
}

// Hours of a pay period for the base rate of a salaried employee; 0 for none.
double HoursPerPeriod(SmallInt period) {
    switch (period) {
        case kPayDaily: return 8.0;
        case kPayWeekly: return 40.0;
        case kPayBiweekly: return 80.0;
        case kPaySemimonthly: return 86.67;
        case kPayMonthly: return 173.33;
        case kPayTenMonthly: return 208.0;
        case kPayQuarterly: return 520.0;
        case kPaySemiannually: return 1040.0;
        case kPayAnnually: return 2080.0;
        default: return 0.0;
    }
}

// An hourly employee's rate is used as it is; a salary is divided by the hours of its pay period,
// so 1000 a week gives 1000 / 40 = 25 an hour. An unknown period has 0 hours and leaves the rate
// undivided.
double BaseRate(const NewRecord& master) {
    double rate = master.payRate;
    if (!CARBONSUPPORT_BTST(master.flags, efHourly)) {
        const double hours = HoursPerPeriod(master.payPeriod);
        if (hours > 0.0) rate /= hours;
    }
    return rate;
}

// An income method paid at the employee's base rate (the bit a deduction's
// method uses for the look-up table).
constexpr SmallInt kIncomeAtBaseRate = mwTable;

// Works an income setting's amount out from the employee's base rate.
void ApplyBaseRate(OtherRecord& s, double base) {
    const auto hourly = [&] { s.typeWord |= LongInt(1) << itHourly; };
    if (CARBONSUPPORT_BTST(s.methodWord, kIncomeAtBaseRate)) {
        s.amount = base;
        hourly();
    }
    if (CARBONSUPPORT_BTST(s.typeWord, itDifferential1)) {
        s.amount = base * s.limitOrFactor;
        hourly();
    }
    if (CARBONSUPPORT_BTST(s.typeWord, itDifferential2)) {
        s.amount = base * s.limitOrFactor + s.diffAmount / 100.0;
        hourly();
    }
    if (CARBONSUPPORT_BTST(s.typeWord, itDifferential3)) {
        s.amount = base;
        hourly();
    }
    if (CARBONSUPPORT_BTST(s.typeWord, itDifferential4)) {
        s.amount = base + s.diffAmount / 100.0;
        hourly();
    }
}

// The cleared memory gives the node a null next, so AppendNode can use it as the new tail. Null
// comes back when memory runs out.
RecInMemHndl NewNode(const OtherRecord& s) {
    auto node = TypedHandle<RecInMem>(NewHandleClear(Size(sizeof(RecInMem))));
    if (node) (**node).rec = s;
    return node;
}

void ClearTotals(RecInMem& n) {
    n.ytdAmount = n.fytdAmount = n.ytdHours = n.fytdHours = n.ytdWages = n.ytdSpare = 0;
}

void SetViewTitle(bool allEmployees, bool newEmployees) {
    ShowSettingsCaption(allEmployees   ? SettingsCaption::CurrentList
                        : newEmployees ? SettingsCaption::NewEmployees
                                       : SettingsCaption::Employee,
                        Str255(GLOBALVARIABLES_EDITVARIABLEFILENAME));
}

// The settings in memory in file order: incomes, deductions, contributions.
std::vector<OtherRecord> SettingsInMemory() {
    std::vector<OtherRecord> settings;
    for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTINCOME, GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER})
        for (RecInMemHndl n = head; n; n = (**n).next)
            if ((**n).rec.kind != kItemGeneral) settings.push_back((**n).rec);
    return settings;
}

// Compares the raw bytes, so any changed field counts, even one the tab does not show. The empty
// case is tested first because data() of an empty vector may be null.
bool SameSettings(const std::vector<OtherRecord>& a, const std::vector<OtherRecord>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(OtherRecord)) == 0);
}

// This chain holds the items listed on the tab; NodeChainOfKind gives the settings the viewed file
// has for them. The two are matched by kind and index.
VERecInMemHndl ChainOfKind(SmallInt kind) {
    if (kind == kItemDeduction) return GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
    if (kind == kItemEmployer) return GLOBALVARIABLES_EDITVARIABLEFIRSTCONT;
    return GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
}

}  // namespace

// ---- Settings in memory -----------------------------------------------------------------

void V11VEASSISTANT_KILLVARIABLES() {
    // Points into one of the chains freed below, so it is cleared along with them.
    GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = nullptr;
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTEMPLOYER);
    GLOBALVARIABLES_FIRSTINCOME = nullptr;
    GLOBALVARIABLES_FIRSTWITHHOLDING = nullptr;
    GLOBALVARIABLES_FIRSTEMPLOYER = nullptr;
}

// Resets the working data of a node and frees the lists it owns, but leaves its stored setting,
// rec, alone. The node must come from cleared memory or hold valid handles, because whatever
// relatedItems and overrideData contain is released.
void V11VEASSISTANT_BLANKRECINMEMHNDL(RecInMem** node) {
    if (!node) return;
    RecInMem& n = **node;
    n.diff1On = n.diff2On = false;
    n.diff1Hours = n.diff2Hours = n.diff1Rate = n.diff2Rate = n.diffSpare1 = n.diffSpare2 = 0;
    n.linkedItem = nullptr;
    n.jobId = 0;
    if (n.relatedItems) DisposeHandle(n.relatedItems);
    n.relatedItems = nullptr;
    JobAssignHndl allocation = AsJobAssign(n.overrideData);
    JOBCOSTING_V14DELETEJOBCOSTLIST(allocation);
    n.overrideData = nullptr;
    n.engineDeferred = false;
    n.tableAborted = false;
}

// Builds the chains from the file, then marks the tab's entries against them. When the file cannot
// be opened or its master record read, the marks are still refreshed against empty chains, so the
// entries show as unassigned.
void V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(bool updateTitle) {
    V11VEASSISTANT_KILLVARIABLES();
    gLoaded = LoadedView{};
    const bool all = V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES;
    const bool newEmployees = !all && SameName(GLOBALVARIABLES_EDITVARIABLEFILENAME, kNewEmployeeSettings);
    GLOBALVARIABLES_EDITVARIABLESINGLOBAL = all || newEmployees;
    if (updateTitle) SetViewTitle(all, newEmployees);
    // This view stands for many files, so no nodes are built for it; the marks come from reading
    // the template and the employees' files.
    if (all) {
        V11VEASSISTANT_CHECKVARIABLEEDITGLOBALSELECTIONS();
        return;
    }
    const Str255 file = ViewFile();
    const SmallInt ref = OpenEmployeeData(file, fsRdPerm);
    if (ref == 0) {
        V11VEASSISTANT_CHECKVARIABLEEDITSELECTIONS();
        return;
    }
    NewRecord master{};
    LongInt count = kMasterSize;
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &master, "NewRecord") != noErr || count != kMasterSize) {
        FSClose(ref);
        V11VEASSISTANT_CHECKVARIABLEEDITSELECTIONS();
        return;
    }
    if (!GLOBALVARIABLES_MAINBLOCK || GetHandleSize(GLOBALVARIABLES_MAINBLOCK) < Size(kMasterSize)) {
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(Size(kMasterSize));
    }
    // The block is reused when it is large enough, so the handle may stay the same from one load
    // to the next while its content changes to this employee's master record.
    if (GLOBALVARIABLES_MAINBLOCK) std::memcpy(*GLOBALVARIABLES_MAINBLOCK, &master, sizeof master);
    const double base = BaseRate(master);

    bool complete = false;
    const std::vector<OtherRecord> settings = ReadSettings(ref, complete);
    FSClose(ref);
    for (const OtherRecord& stored : settings) {
        OtherRecord s = stored;
        const bool isIncome = s.kind != kItemDeduction && s.kind != kItemEmployer;
        // Works on a copy of the stored setting. If the base rate changes the amount or sets the
        // hourly bit, memory differs from the file, and the save writes the new values back.
        if (isIncome) ApplyBaseRate(s, base);
        RecInMemHndl node = NewNode(s);
        // Without a node the chains hold fewer settings than the file. Marking the load incomplete
        // keeps the save from cutting the file down to them.
        if (!node) {
            complete = false;
            break;
        }
        AppendNode(NodeChainOfKind(s.kind), node);
        // Deductions and contributions show their amount with 0 units. Incomes put extra in the
        // units, except those BITCHECKER_INCISPERSOMETHING accepts, which show extra as the value
        // and 0 units.
        double first = s.amount;
        double second = 0.0;
        if (isIncome) {
            if (BITCHECKER_INCISPERSOMETHING(s.typeWord))
                first = s.extra;
            else
                second = s.extra;
        }
        (**node).entryValue = first;
        (**node).entryUnits = second;
        ClearTotals(**node);
        // Has to come before the job id and the exemption list are set, since it clears both.
        V11VEASSISTANT_BLANKRECINMEMHNDL(node);
        if (isIncome) (**node).jobId = V11VEASSISTANT_GETJOBID(s.overrideID);
        V11VEASSISTANT_GETEXEMPTIONHANDLE(node, file);
        const SmallInt fileEntry = SmallInt(ItemFileEntry(isIncome ? SmallInt(kItemIncome) : s.kind) + 1);
        const Str255 title = V11VEASSISTANT_GETVARIABLETITLE(s.itemIndex, fileEntry);
        (**node).title = PStr<32>(title);
    }
    gLoaded.file = file;
    gLoaded.complete = complete;
    V11VEASSISTANT_CHECKVARIABLEEDITSELECTIONS();
}

void V11VEASSISTANT_SAVEVARIABLEEDITTOFILE() {
    // The all-employees view has no single file to write to; its changes go straight into the
    // employees' files when an item is assigned or removed.
    if (SameName(GLOBALVARIABLES_EDITVARIABLEFILENAME, kAllEmployeeSettings)) return;
    const Str255 file = ViewFile();
    SmallInt ref = OpenEmployeeData(file, fsRdWrPerm);
    if (ref == 0) {
        Str255 number;
        NumToString(GLOBALVARIABLES_THEERR, number);
        utilities::StopMessage(Str255("Error #") + number + " opening \"" + file + "\", as derived from \"" +
                               GLOBALVARIABLES_EDITVARIABLEFILENAME + "\".");
        return;
    }
    // Only settings read whole from this very file are written back, and
    // only when they differ from what the file holds: a load that stopped
    // at a damaged record must not cut the file's later settings.
    bool complete = false;
    const std::vector<OtherRecord> stored = ReadSettings(ref, complete);
    const std::vector<OtherRecord> inMemory = SettingsInMemory();
    if (!gLoaded.complete || !SameName(gLoaded.file, file) || !complete || SameSettings(stored, inMemory)) {
        FSClose(ref);
        return;
    }
    // Cutting the file back to the master record first ensures that no old settings remain behind
    // a shorter list. With five settings stored and three in memory, the file ends at kMasterSize
    // + 3 * kSettingSize.
    OSErr err = KeepTheErr(SetEOF(ref, kMasterSize));
    if (err == noErr) err = KeepTheErr(SetFPos(ref, fsFromStart, kMasterSize));
    for (const OtherRecord& s : inMemory) {
        if (err != noErr) break;
        err = WriteSetting(ref, s);
    }
    KeepTheErr(FSClose(ref));
}

void V11VEASSISTANT_CHECKVARIABLEEDITSELECTIONS() {
    for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind) {
        for (VERecInMemHndl e = ChainOfKind(kind); e; e = (**e).next) {
            VERecInMemRec& entry = **e;
            entry.assigned = false;
            entry.differs = false;
            // Checks all nodes of the item, so with duplicates one that deviates is enough to set
            // differs. For incomes the amount compared is the one already worked out from the base
            // rate when loaded.
            for (RecInMemHndl n = *NodeChainOfKind(kind); n; n = (**n).next) {
                const OtherRecord& s = (**n).rec;
                if (s.itemIndex != entry.index) continue;
                if (kind == kItemIncome && s.kind != kItemIncome) continue;
                entry.assigned = true;
                bool differs = s.amount != entry.amount || s.methodWord != entry.methodWord ||
                               s.typeWord != entry.typeWord;
                const bool fileDiffers = !(Str255(s.table) == Str255(entry.fileName));
                if (kind == kItemIncome) {
                    differs = differs || fileDiffers;
                } else {
                    differs = differs || s.limitOrFactor != entry.limit;
                    // Federal and state tax deductions are not compared by table file name, so a
                    // different table alone does not mark them as differing. The limit is still
                    // compared for them.
                    const bool taxDeduction = kind == kItemDeduction && (BITCHECKER_DEDISFEDERAL(entry.typeWord) ||
                                                                          BITCHECKER_DEDISSTATE(entry.typeWord));
                    if (!taxDeduction) differs = differs || fileDiffers;
                }
                if (differs) entry.differs = true;
            }
        }
    }
}

// An entry counts as assigned when the template and all listed employees have the item. A file
// that cannot be opened counts as lacking it, and with no employees listed the template alone
// decides. The differs marks are not touched.
void V11VEASSISTANT_CHECKVARIABLEEDITGLOBALSELECTIONS() {
    const std::vector<Str255> employees = CurrentListEmployees();
    const auto has = [](const Str255& file, SmallInt kind, SmallInt index) {
        std::vector<OtherRecord> settings;
        bool complete = false;
        if (!ReadSettingsOf(file, settings, complete)) return false;
        return std::any_of(settings.begin(), settings.end(),
                           [&](const OtherRecord& s) { return Matches(s, kind, index); });
    };
    for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind) {
        for (VERecInMemHndl e = ChainOfKind(kind); e; e = (**e).next) {
            const SmallInt index = (**e).index;
            bool assigned = has(Str255(kDefaultStationery), kind, index);
            // Stops at the first file without the item, which saves opening the rest; the files
            // are read anew for each entry of the tab.
            for (std::size_t i = 0; assigned && i < employees.size(); ++i) assigned = has(employees[i], kind, index);
            (**e).assigned = assigned;
        }
    }
}

void V11VEASSISTANT_GETEXEMPTIONHANDLE(RecInMem** node, const Str255& employeeFile) {
    if (!node) return;
    const SmallInt id = ListResID((**node).rec.exemptionID);
    if (id == 0) return;
    diskutils::EmployeeResFork fork(employeeFile, EmployeeFolder(), fsRdPerm);
    if (!fork.ok()) return;
    fork.use();
    Handle h = Get1Resource(kExemptionListType, id);
    if (!h) return;
    DetachResource(h);
    // Lists in memory are in host byte order, unlike those copied between files. Converting such a
    // handle a second time would swap its bytes back.
    BITCHECKER_PACKEDHANDLEBIGTOHOST(h);
    if ((**node).relatedItems) DisposeHandle((**node).relatedItems);
    (**node).relatedItems = h;
}

LongInt V11VEASSISTANT_GETJOBID(LongInt overrideID) {
    if (overrideID == 0) return 0;
    return JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(overrideID), false, Str255()).jobId;
}

// ---- Assigning and removing -------------------------------------------------------------

void V11AssignOne(VERecInMemHndl entry) {
    if (!entry) return;
    const Str255 file = ViewFile();
    // The setting goes in first because the list copy may have to rewrite its id in the file. If
    // the item was already there, neither the queue nor the lists are touched.
    if (!AppendSetting(file, NewSetting(entry))) return;
    V11VEASSISTANT_ADDTOV17QUEUE(entry, file);
    CopyExemptionList(file, (**entry).exemptionListID, SmallInt((**entry).kind), (**entry).index);
}

bool V11VEASSISTANT_APPENDEMPLOYEESETTING(const Str255& file, const OtherRecord& setting) {
    return AppendSetting(file, setting);
}

void V11VEASSISTANT_V11UNASSIGNONE(VERecInMemHndl entry) {
    if (!entry) return;
    RemoveSettings(ViewFile(), entry, true);
}

void V11VEASSISTANT_V11ASSIGNALL(VERecInMemHndl entry) {
    if (!entry) return;
    // Every file gets the item's own setting, the factor of an income included.
    const OtherRecord setting = NewSetting(entry);
    const SmallInt kind = SmallInt((**entry).kind);
    const SmallInt index = (**entry).index;
    // The template's list is copied only with a new setting: a template that
    // already has the item keeps the list it has.
    const Str255 stationery(kDefaultStationery);
    if (AppendSetting(stationery, setting)) CopyExemptionList(stationery, setting.exemptionID, kind, index);
    for (const Str255& employee : CurrentListEmployees()) {
        // An employee who already has the item, or whose file cannot be written, is skipped, and
        // the others still get it. Running this again therefore adds the item just where it is
        // missing.
        if (!AppendSetting(employee, setting)) continue;
        V11VEASSISTANT_ADDTOV17QUEUE(entry, employee);
        CopyExemptionList(employee, setting.exemptionID, kind, index);
    }
}

void V11VEASSISTANT_V11UNASSIGNALL(VERecInMemHndl entry) {
    if (!entry) return;
    // The template is not an employee with queued checks, so the queue is left alone for it.
    RemoveSettings(Str255(kDefaultStationery), entry, false);
    for (const Str255& employee : CurrentListEmployees()) RemoveSettings(employee, entry, true);
}

// Looks the item up among the tab's entries, with other kinds treated as income. An index not
// listed there does nothing.
void V11VEASSISTANT_V11ASSIGNALLBYINDEX(SmallInt kind, SmallInt index) {
    const SmallInt chainKind = (kind == kItemDeduction || kind == kItemEmployer) ? kind : SmallInt(kItemIncome);
    for (VERecInMemHndl e = ChainOfKind(chainKind); e; e = (**e).next) {
        if ((**e).index == index) {
            V11VEASSISTANT_V11ASSIGNALL(e);
            return;
        }
    }
}

// With copy false the list is deleted from the view's file, unless a setting there still names it.
// With copy true it is brought over from the item file.
void V11VEASSISTANT_MOVEEXEMPTFLAGS(SmallInt listID, SmallInt kind, bool copy) {
    if (listID == 0) return;
    const Str255 file = ViewFile();
    if (!copy) {
        RemoveExemptionList(file, listID);
        return;
    }
    // The item whose list this is: the tab's entry of that kind naming it.
    SmallInt index = -1;
    for (VERecInMemHndl e = ChainOfKind(kind); e; e = (**e).next)
        if (ListResID((**e).exemptionListID) == ListResID(listID)) index = (**e).index;
    CopyExemptionList(file, listID, kind, index);
}

// Takes the ids of the item files and of the receiving files together. If the item files use 1 and
// 2 and a receiving file uses 3, the result is 4; 0 means that no id is free.
SmallInt V11VEASSISTANT_FREEEXEMPTIONLISTID(const std::vector<Str255>& receivingFiles) {
    std::set<SmallInt> used;
    for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind) NoteItemFileListIDs(kind, used);
    for (const Str255& file : receivingFiles) NoteEmployeeListIDs(file, used);
    return SmallestFree(used);
}

// Reads assigned as the new state, so the caller must have switched it before calling. Set, it
// adds a node to the chain; cleared, it takes the node out.
void V11VEASSISTANT_CHANGEHANDLESINMEMORY() {
    VERecInMemHndl entry = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    if (!entry) return;
    const SmallInt kind = SmallInt((**entry).kind);
    if ((**entry).assigned)
        V11VEASSISTANT_ASSIGNHANDLEINMEMORY(kind);
    else
        V11VEASSISTANT_REMOVEHANDLEINMEMORY(kind);
}

void V11VEASSISTANT_ASSIGNHANDLEINMEMORY(SmallInt kind) {
    VERecInMemHndl entry = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    if (!entry) return;
    // The node holds the setting as the file of the view keeps it (its list
    // may have been given an id of its own there); the entry's when missing.
    OtherRecord s = NewSetting(entry);
    std::vector<OtherRecord> settings;
    bool complete = false;
    if (ReadSettingsOf(ViewFile(), settings, complete))
        for (const OtherRecord& stored : settings)
            if (Matches(stored, s.kind, s.itemIndex)) {
                s = stored;
                break;
            }
    // Adds a node without looking for an existing one, so calling this twice for the same entry
    // would leave two nodes for the item.
    RecInMemHndl node = NewNode(s);
    if (!node) return;
    (**node).entryValue = s.amount;
    (**node).entryUnits = 0.0;
    ClearTotals(**node);
    (**node).title = PStr<32>((**entry).title);
    AppendNode(NodeChainOfKind(kind), node);
}

void V11VEASSISTANT_REMOVEHANDLEINMEMORY(SmallInt kind) {
    VERecInMemHndl entry = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    RecInMemHndl node = V11VEASSISTANT_RETURNCORRECTLOCALHANDLE(entry);
    if (!node) return;
    // The list goes just when no setting in the file names it any more, so the item's setting
    // should already have been removed from the file.
    if ((**node).rec.exemptionID != 0) RemoveExemptionList(ViewFile(), (**node).rec.exemptionID);
    RecInMemHndl* head = NodeChainOfKind(kind);
    if (*head == node) {
        *head = (**node).next;
    } else {
        for (RecInMemHndl n = *head; n; n = (**n).next)
            if ((**n).next == node) {
                (**n).next = (**node).next;
                break;
            }
    }
    // The selected node may be the one about to be freed; clearing the pointer keeps later code,
    // such as V11VEASSISTANT_WRITEOUTEMPLOYEESETTING, from using it.
    if (GLOBALVARIABLES_EDITVARIABLELOCALHANDLE == node) GLOBALVARIABLES_EDITVARIABLELOCALHANDLE = nullptr;
    (**node).next = nullptr;
    // Frees a whole chain from the given node on, so the node had to be cut off from its
    // successors first; otherwise the rest of the settings would be freed too.
    diskutils::DisposeItemChain(node);
}

// Returns the first node with the entry's index, still owned by its chain. It becomes invalid once
// the node is removed or the view is loaded again.
RecInMem** V11VEASSISTANT_RETURNCORRECTLOCALHANDLE(VERecInMemHndl entry) {
    if (!entry) return nullptr;
    for (RecInMemHndl n = *NodeChainOfKind(SmallInt((**entry).kind)); n; n = (**n).next)
        if ((**n).rec.itemIndex == (**entry).index) return n;
    return nullptr;
}

// Copies the edited fields of the selected node into the first matching record of the file. Fields
// not copied, such as claims, table, diffAmount and overrideID, keep the values in the file. If
// the item is not in the file, nothing is written.
void V11VEASSISTANT_WRITEOUTEMPLOYEESETTING() {
    RecInMemHndl node = GLOBALVARIABLES_EDITVARIABLELOCALHANDLE;
    if (!node) return;
    const OtherRecord mine = (**node).rec;
    const SmallInt ref = OpenEmployeeData(ViewFile(), fsRdWrPerm);
    if (ref == 0) return;
    OSErr err = KeepTheErr(SetFPos(ref, fsFromStart, kMasterSize));
    OtherRecord s;
    while (err == noErr && ReadSetting(ref, s)) {
        if (!Matches(s, mine.kind, mine.itemIndex)) continue;
        s.methodWord = mine.methodWord;
        s.typeWord = mine.typeWord;
        s.exemptionID = mine.exemptionID;
        s.amount = mine.amount;
        s.limitOrFactor = mine.limitOrFactor;
        s.extra = mine.extra;
        s.taxItemID = mine.taxItemID;
        err = KeepTheErr(SetFPos(ref, fsFromMark, -kSettingSize));
        if (err == noErr) err = WriteSetting(ref, s);
        break;
    }
    const OSErr closed = FSClose(ref);
    if (err == noErr) KeepTheErr(closed);
}

// Works as a switch on the current entry's attachments: an item already attached is taken off,
// another is added at the end. Incomes cannot be attached.
void V11VEASSISTANT_HANDLEVARIABLEASSIGNMENT(VERecInMemHndl entry) {
    VERecInMemHndl current = GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE;
    if (!entry || !current) return;
    const SmallInt kind = SmallInt((**entry).kind);
    if (kind != kItemDeduction && kind != kItemEmployer) return;
    const SmallInt index = (**entry).index;
    VEAttachedItemHndl previous = nullptr;
    // previous trails one step behind a. On a match it is the node to relink, or null if the match
    // is the head; when the loop runs out, it is the tail that the new attachment is hung on.
    for (VEAttachedItemHndl a = (**current).attachments; a; previous = a, a = (**a).next) {
        if ((**a).kind != kind || (**a).index != index) continue;
        if (previous)
            (**previous).next = (**a).next;
        else
            (**current).attachments = (**a).next;
        DisposeHandle(reinterpret_cast<Handle>(a));
        return;
    }
    auto added = reinterpret_cast<VEAttachedItemHndl>(NewHandleClear(Size(sizeof(VEAttachedItemRec))));
    if (!added) return;
    (**added).kind = kind;
    (**added).index = index;
    if (previous)
        (**previous).next = added;
    else
        (**current).attachments = added;
}
