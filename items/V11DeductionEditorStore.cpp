// What an OK of the deduction and employer-contribution editor writes: the
// item definition, its exemption lists, the employee settings of the edit
// scope, the loaded employee's node and the tab's row.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "items/BitChecker.h"
#include "items/V11DeductionEditorSupport.h"
#include "items/V11VEAssign.h"
#include "items/V11VariableEditors.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/QueueUtils.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/MoreUtilities.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"

namespace deductioneditor {

LongInt ItemFolder() { return GLOBALVARIABLES_ALTVREFS[18]; }
LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }
SmallInt KindOf(bool isDeduction) { return isDeduction ? kItemDeduction : kItemEmployer; }

// With no file loaded the name is kUntitledName, which LoadedIsTemplate accepts, so LoadedFileName
// then leads to the default stationery file.
Str255 LoadedName() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return Str255(kUntitledName);
    return TheTabData().title;
}

// Either placeholder name counts as the template. The comparison ignores case and diacritical
// marks.
bool LoadedIsTemplate() {
    const Str255 name = LoadedName();
    return EqualString(name, Str255(kNewEmployeeSettingsName), false, false) ||
           EqualString(name, Str255(kUntitledName), false, false);
}

Str255 LoadedFileName() { return LoadedIsTemplate() ? Str255(kDefaultStationeryName) : LoadedName(); }

// Walks the loaded employee's linked settings for the first one with this item index. A new item
// still has a negative index, so it never has a node, and callers must expect null.
RecInMemHndl FindNode(bool isDeduction, SmallInt index) {
    if (index < 0) return nullptr;
    for (RecInMemHndl n = isDeduction ? GLOBALVARIABLES_FIRSTWITHHOLDING : GLOBALVARIABLES_FIRSTEMPLOYER; n;
         n = (**n).next)
        if ((**n).rec.itemIndex == index) return n;
    return nullptr;
}

// The caller owns the copy. HandToHand replaces the handle variable it is given with the
// duplicate, so the source handle stays untouched. Null means either no list or a failed copy.
Handle CopyList(Handle list) {
    if (!list) return nullptr;
    Handle copy = list;
    if (HandToHand(&copy) != noErr) return nullptr;
    return copy;
}

// Returns a list in host byte order that the caller must dispose of, or null when the id is 0 or
// the fork or the resource is not there.
Handle ReadList(const Str255& file, LongInt folder, LongInt id) {
    if (id == 0) return nullptr;
    diskutils::EmployeeResFork fork(file, folder, fsRdPerm);
    if (!fork.ok()) return nullptr;
    fork.use();
    Handle h = Get1Resource(kExemptionListType, ResID(id));
    if (!h) return nullptr;
    // Detaching takes the handle away from the resource map, so it stays valid after the fork
    // closes and can be byte-swapped without touching the stored resource.
    DetachResource(h);
    BITCHECKER_PACKEDHANDLEBIGTOHOST(h);
    return h;
}

// A fork that cannot be opened counts as free, because no list can be found under the id there.
bool ListIDFree(const Str255& file, LongInt folder, LongInt id) {
    diskutils::EmployeeResFork fork(file, folder, fsRdPerm);
    if (!fork.ok()) return true;
    fork.use();
    Handle h = Get1Resource(kExemptionListType, ResID(id));
    if (h) ReleaseResource(h);
    return h == nullptr;
}

void RemoveList(const Str255& file, LongInt folder, LongInt id) {
    if (id == 0) return;
    diskutils::EmployeeResFork fork(file, folder, fsRdWrPerm);
    if (!fork.ok()) return;
    fork.use();
    Handle h = Get1Resource(kExemptionListType, ResID(id));
    if (!h) return;
    // RemoveResource only takes the entry out of the map and leaves the memory allocated, hence
    // the dispose. If it fails, the handle still belongs to the map and must not be disposed of
    // here.
    RemoveResource(h);
    if (ResError() == noErr) DisposeHandle(h);
}

// Stores a copy of the list under the id and reports success only if the fork also closes without
// error. The id must be positive and should already have passed ListIDFree for this file, since
// nothing here looks for a resource with the same id.
bool AddList(const Str255& file, LongInt folder, LongInt id, Handle list) {
    if (!list || id <= 0) return false;
    diskutils::EmployeeResFork fork(file, folder, fsRdWrPerm);
    // Unlike the reading functions above, which treat an unopened fork as having no list, adding
    // makes a second attempt through reopenWithNewMap.
    if (!fork.ok() && !fork.reopenWithNewMap()) return false;
    fork.use();
    // AddResource hands the handle over to the resource map, and the swap below changes its bytes.
    // Working on a copy keeps the caller's list in host order and usable for the next file.
    Handle h = CopyList(list);
    if (!h) return false;
    BITCHECKER_PACKEDHANDLEHOSTTOBIG(h);
    AddResource(h, kExemptionListType, ResID(id), Str255());
    if (ResError() != noErr) {
        DisposeHandle(h);
        return false;
    }
    ChangedResource(h);
    WriteResource(h);
    return fork.close() == noErr;
}

// Runs the callback on each setting of the file that matches kind and index, and writes the record
// back only if the callback returns true. A callback that returns false can therefore just collect
// values. The data fork stays open during the whole scan, so a callback must not change the same
// file's resource fork.
void ChangeSettings(const Str255& file, LongInt folder, SmallInt kind, SmallInt index,
                    const std::function<bool(OtherRecord&)>& change) {
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(file, folder, &spec) != noErr) return;
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(file, folder, &ref) != noErr) return;
    OSErr err = noErr;
    // The settings follow one leading block of kNewRecordSize bytes, so setting n, counted from 0,
    // starts at kNewRecordSize + n * kOtherRecordSize. The scan goes on after a match and so
    // reaches later settings of the same item too.
    for (LongInt at = kNewRecordSize;; at += kOtherRecordSize) {
        OtherRecord rec{};
        LongInt count = kOtherRecordSize;
        if (SetFPos(ref, fsFromStart, at) != noErr) break;
        // Reading past the last setting is the normal way out of the loop, so a failed or short
        // read leaves err at noErr and is not logged.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("OtherRecord")) != noErr || count != kOtherRecordSize)
            break;
        if (rec.kind != kind || rec.itemIndex != index || !change(rec)) continue;
        count = kOtherRecordSize;
        // The read has moved the mark to the next setting, so it must go back to the start of this
        // one before writing.
        err = SetFPos(ref, fsFromStart, at);
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("OtherRecord"));
        if (err != noErr) {
            LogFailure("An item setting could not be written into an employee file", err);
            break;
        }
    }
    const OSErr closed = FSClose(ref);
    // The first write error takes precedence over the result of closing.
    GLOBALVARIABLES_THEERR = err != noErr ? err : closed;
}

// An empty list name or an unreadable list gives no names, so the edit then reaches no listed
// employee file.
std::vector<Str255> ListedEmployees(const Str255& listName) {
    std::vector<Str255> names;
    std::vector<EZEntryRec> entries;
    if (listName.empty() || !EZReadList(listName, entries)) return names;
    for (const EZEntryRec& e : entries) names.push_back(Str255(e.name));
    return names;
}

// Turns a 1-based menu entry into a method bit. The two orders differ only at entries 5 and 6:
// entry 5 is mwTable for a deduction but mwCode for an employer item. An entry outside 1 to 8
// gives -1, which must not be passed on as a shift count.
SmallInt MethodBitOfEntry(bool isDeduction, SmallInt entry) {
    static const SmallInt deduction[8] = {mwNormal, mwGrossPercent, mwFederalPercent, mwStatePercent,
                                          mwTable,  mwCode,         mwPerHour,        mwNetPercent};
    static const SmallInt employer[8] = {mwNormal, mwGrossPercent, mwFederalPercent, mwStatePercent,
                                         mwCode,   mwTable,        mwPerHour,        mwNetPercent};
    if (entry < 1 || entry > 8) return -1;
    return isDeduction ? deduction[entry - 1] : employer[entry - 1];
}

namespace {

void SetBit(LongInt& word, SmallInt bit, bool on) {
    // The shift is done unsigned so that bit 31 is reached without signed overflow. Bit 3 gives
    // mask 8, which the next line either sets or clears, leaving the other bits alone.
    const LongInt mask = LongInt(LongWord(1) << bit);
    word = on ? (word | mask) : (word & ~mask);
}

// Which values of the employee settings an OK changes.
struct Changes {
    bool amount = false, limit = false, method = false, type = false, table = false, taxID = false;
};

// CHANGEEMPDETAIL: copies every changed value into the setting.
void ChangeEmpDetail(const Edit& e, const Changes& c, OtherRecord& rec) {
    if (c.amount) rec.amount = e.amount;
    if (c.limit) rec.limitOrFactor = e.limit;
    if (c.method) rec.methodWord = e.methodWord;
    if (c.type) rec.typeWord = e.typeWord;
    if (c.table) rec.table = PStr<32>(e.table);
    if (c.taxID) rec.taxItemID = e.taxID;
}

// Keeps the loaded employee's in-memory list of the item in step with the
// stored one.
void SetNodeList(RecInMemHndl node, Handle list) {
    // The old list is disposed of before the new one is copied, so the list passed in must not be
    // the node's own handle. A null list leaves the node without one.
    if (!node) return;
    if ((**node).relatedItems) DisposeHandle((**node).relatedItems);
    (**node).relatedItems = CopyList(list);
}

// The exemption lists of scopes 2 and 3: the company list in the item file
// and the list of every receiving employee file, all under one id that is
// free in both item files and in every receiving file (apart from the
// receiving settings' own old lists, which go). The id, 0 for none. Resource
// forks are changed only while no data fork of the same file is open.
LongInt StoreCompanyLists(const Edit& e, LongInt companyID, const std::vector<Str255>& receiving) {
    const SmallInt kind = KindOf(e.isDeduction);
    const Str255 itemFile = ItemFileNameOfKind(kind);
    const Str255 otherItemFile = ItemFileNameOfKind(e.isDeduction ? kItemEmployer : kItemDeduction);
    if (companyID != 0) RemoveList(itemFile, ItemFolder(), companyID);

    // The receiving settings' old lists go.
    for (const Str255& file : receiving) {
        std::vector<LongInt> old;
        // This pass only collects ids, since the callback returns false. The lists are removed
        // after it returns, when the file's data fork is closed again.
        ChangeSettings(file, EmployeeFolder(), kind, e.itemIndex, [&](OtherRecord& rec) {
            if (rec.exemptionID != 0) old.push_back(rec.exemptionID);
            return false;
        });
        for (LongInt id : old) RemoveList(file, EmployeeFolder(), id);
    }

    LongInt id = 0;
    if (e.exemptions) {
        // The company's old id is kept only if each file involved has it free. With companyID 7,
        // one receiving employee file that still holds another list 7 is enough to ask for a fresh
        // id; companyID 0 always does.
        bool keep = companyID > 0 && ListIDFree(otherItemFile, ItemFolder(), companyID) &&
                    ListIDFree(itemFile, ItemFolder(), companyID);
        for (const Str255& file : receiving)
            if (keep && !ListIDFree(file, EmployeeFolder(), companyID)) keep = false;
        id = keep ? companyID : LongInt(V11VEASSISTANT_FREEEXEMPTIONLISTID(receiving));
        if (id <= 0 || !AddList(itemFile, ItemFolder(), id, e.exemptions)) {
            LogFailure("The item's exemption list could not be stored", GLOBALVARIABLES_THEERR);
            id = 0;
        }
    }
    for (const Str255& file : receiving) {
        // A setting gets the id only if its own file really received the list, otherwise 0, so it
        // never points to a list that was not added. Without exemptions id is 0 and each receiving
        // setting is cleared.
        const LongInt own = id != 0 && AddList(file, EmployeeFolder(), id, e.exemptions) ? id : 0;
        ChangeSettings(file, EmployeeFolder(), kind, e.itemIndex, [&](OtherRecord& rec) {
            // Returning false for an unchanged id spares the file a needless write.
            if (rec.exemptionID == own) return false;
            rec.exemptionID = own;
            return true;
        });
    }
    return id;
}

// The exemption list of scope 4: the loaded employee's own.
void StoreEmployeeList(const Edit& e, LongInt companyID, RecInMemHndl node) {
    const Str255 file = LoadedFileName();
    OtherRecord& rec = (**node).rec;
    if (rec.exemptionID != 0) RemoveList(file, EmployeeFolder(), rec.exemptionID);
    rec.exemptionID = 0;
    if (e.exemptions) {
        LongInt id = companyID;
        // The company's id is preferred, but the employee's file may already use it for another
        // item's list. The employee's own old list was removed above, so its id does not stand in
        // the way.
        if (id <= 0 || !ListIDFree(file, EmployeeFolder(), id)) id = V11VEASSISTANT_FREEEXEMPTIONLISTID({file});
        if (id > 0 && AddList(file, EmployeeFolder(), id, e.exemptions)) rec.exemptionID = id;
    } else {
        LongInt method = rec.methodWord;  // a packed field: changed through a copy
        // Without a list there are no names for this bit to refer to, so it is cleared together
        // with the id.
        SetBit(method, mwListNamesIncome, false);
        rec.methodWord = method;
    }
    SetNodeList(node, rec.exemptionID ? e.exemptions : nullptr);
}

// Writes the definition: appended for a new item (index set), else in place.
bool WriteDefinition(const Edit& e, const IncWithRec& def, SmallInt& index) {
    const Str255 name = ItemFileNameOfKind(KindOf(e.isDeduction));
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(name, ItemFolder(), &ref);
    if (err != noErr) {
        LogFailure("The item file could not be opened", err);
        return false;
    }
    LongInt at = LongInt(index) * LongInt(sizeof(IncWithRec));
    if (index < 0) {
        LongInt eof = 0;
        err = GetEOF(ref, &eof);
        // Rounds down to a whole record so that a partial tail is overwritten. If a record were
        // 100 bytes and the file 250, the new one would go to 200 and get index 2.
        at = eof - eof % LongInt(sizeof(IncWithRec));
    }
    if (err == noErr) err = SetFPos(ref, fsFromStart, at);
    LongInt count = LongInt(sizeof def);
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &def, Str255("IncWithRec"));
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) {
        LogFailure("The item definition could not be written", err);
        return false;
    }
    if (index < 0) index = SmallInt(at / LongInt(sizeof(IncWithRec)));
    return true;
}

#pragma pack(push, 2)
// An accounting link of a new item (type name "QBLinkRec", 96 bytes).
struct QBLinkRec {
    SmallInt kind;     // 0
    SmallInt index;    // 2
    PStr<81> account;  // 4
    bool debit;        // 86
    uint8_t pad87;
    LongInt amount;    // 88: cents
    uint32_t next;     // 92: an in-memory link, stored as 0
};
// The same for the accounting program whose accounts have two parts
// (type name "BrovikLinkRec", 82 bytes).
struct BrovikLinkRec {
    SmallInt kind;     // 0
    SmallInt index;    // 2
    PStr<33> account;  // 4: the part before the first tab
    PStr<33> second;   // 38: the rest, tabs dropped
    bool debit;        // 72
    uint8_t pad73;
    LongInt amount;    // 74
    uint32_t next;     // 78
};
#pragma pack(pop)
// The records are written to disk as they lie in memory, so a moved field would make existing link
// files unreadable. PStr<81> takes 82 bytes, from 4 to 86.
static_assert(sizeof(QBLinkRec) == 96 && offsetof(QBLinkRec, debit) == 86 && offsetof(QBLinkRec, amount) == 88);
// Two-byte packing is essential here: amount sits at 74, and natural alignment would push it to
// 76.
static_assert(sizeof(BrovikLinkRec) == 82 && offsetof(BrovikLinkRec, second) == 38 &&
              offsetof(BrovikLinkRec, debit) == 72 && offsetof(BrovikLinkRec, amount) == 74);

// WRITEACCOUNTINGLINK: appends the new item's links to the chosen accounts
// to the link file of the installed accounting link (created when missing):
// the first account (debit side for an employer-paid item), then for an
// employer-paid item the second (credit side).
void WriteAccountingLink(const Edit& e) {
    Str255 fileName;
    switch (GLOBALVARIABLES_MENULINKTO) {
    case 1: fileName = Str255("BrovikLinks"); break;
    case 2: fileName = Str255("Foresight Links"); break;
    case 3: fileName = Str255("QBLinks"); break;
    default: return;
    }
    if (e.account1.empty()) return;
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(fileName, ItemFolder(), &ref) != noErr) {
        CARBONSUPPORT_CREATE(fileName, ItemFolder(), kItemFileCreator, FourCC("pref"));
        if (CARBONSUPPORT_FSOPEN(fileName, ItemFolder(), &ref) != noErr) return;
    }
    // After the last whole record: a torn tail is never a record's start.
    OSErr err = SetMarkForAppend(ref, GLOBALVARIABLES_MENULINKTO == 1 ? LongInt(sizeof(BrovikLinkRec)) : LongInt(sizeof(QBLinkRec)),
                                 "The link file \"" + fileName.utf8() + "\"");
    struct Link {
        Str255 account;
        bool debit;
    };
    // A deduction gives a single credit link. An employer item gives a debit link to account1 and,
    // if account2 is filled in, a credit link to it.
    std::vector<Link> links{{e.account1, !e.isDeduction}};
    if (!e.isDeduction && !e.account2.empty()) links.push_back({e.account2, false});
    for (const Link& l : links) {
        if (err != noErr) break;
        const SmallInt kind = KindOf(e.isDeduction);
        if (GLOBALVARIABLES_MENULINKTO == 1) {
            BrovikLinkRec rec{};
            Str255 first = l.account, second;
            // The whole account name goes in as the first argument; both parts come back through
            // the two arguments.
            V11VARIABLEEDITORS_BROVIKSPLITSTRING(first, second);
            rec.kind = kind;
            rec.index = e.itemIndex;
            rec.account = PStr<33>(first);
            rec.second = PStr<33>(second);
            rec.debit = l.debit;
            LongInt count = LongInt(sizeof rec);
            err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("BrovikLinkRec"));
        } else {
            QBLinkRec rec{};
            rec.kind = kind;
            rec.index = e.itemIndex;
            rec.account = PStr<81>(l.account);
            rec.debit = l.debit;
            LongInt count = LongInt(sizeof rec);
            err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("QBLinkRec"));
        }
    }
    const OSErr closed = FSClose(ref);
    GLOBALVARIABLES_THEERR = err != noErr ? err : closed;
    if (GLOBALVARIABLES_THEERR != noErr) LogFailure("The item's accounting link could not be written", GLOBALVARIABLES_THEERR);
}

// A new item's row at the end of the tab's chain.
void AppendRow(const Edit& e, const IncWithRec& def, VERecInMemHndl listHead) {
    VERecInMemHndl row = reinterpret_cast<VERecInMemHndl>(NewHandleClear(Size(sizeof(VERecInMemRec))));
    if (!row) return;
    PutDataInDisplayHandle(row, def, e.itemIndex, KindOf(e.isDeduction));
    (**row).next = nullptr;
    if (listHead) {
        VERecInMemHndl last = listHead;
        while ((**last).next) last = (**last).next;
        (**last).next = row;
    } else if (e.isDeduction) {
        GLOBALVARIABLES_EDITVARIABLEFIRSTWITH = row;
    } else {
        GLOBALVARIABLES_EDITVARIABLEFIRSTCONT = row;
    }
    // When a single employee is being edited, the new item is assigned at once and its row marked
    // accordingly.
    if (!V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES) {
        V11AssignOne(row);
        (**row).assigned = true;
    }
}

}  // namespace

// The edit is first put into the definition and the loaded node, then exemption lists are stored,
// then the definition, then the employee files, and finally the register, links, row and queued
// checks. The lists come first because the definition and settings carry their id. Returns false
// only when a company-wide edit cannot read or write the definition.
bool StoreEdit(Edit& e, VERecInMemHndl row, VERecInMemHndl listHead) {
    const SmallInt kind = KindOf(e.isDeduction);
    const bool isNew = e.itemIndex < 0;
    const bool company = e.scope == kScopeCompany || e.scope == kScopeCompanyAndNew;
    const bool employees = company || e.scope == kScopeCurrentEmployee;
    RecInMemHndl node = FindNode(e.isDeduction, e.itemIndex);

    IncWithRec def{};
    // A failed read stops only company scopes, because only they write the definition back and
    // would otherwise replace its remaining fields with blanks.
    if (!isNew && ReadItemRecord(kind, e.itemIndex, def) != noErr && company) {
        LogFailure("The item definition could not be read", GLOBALVARIABLES_THEERR);
        return false;
    }
    // Taken now because the definition's id is overwritten further down, while the old id is still
    // needed to remove or reuse the list.
    const LongInt companyID = isNew ? 0 : def.exemptionListID;

    if (company) {
        def.title = PStr<32>(e.title);
        def.amount = e.amount;
        def.taxTableID = e.taxID;
        def.typeWord = e.typeWord;
        def.methodWord = e.methodWord;
    }
    if (employees && node) {
        (**node).title = PStr<32>(e.title);
        (**node).rec.amount = e.amount;
        (**node).rec.taxItemID = e.taxID;
        (**node).rec.typeWord = e.typeWord;
        (**node).rec.methodWord = e.methodWord;
    }

    // Employees may have values that differ from the company's, so only what was changed in the
    // editor is passed on. If the amount opened at 500 and stayed there while the limit changed,
    // each employee keeps his own amount and gets the new limit. With updateAll the unchanged
    // amount goes out as well.
    Changes c;
    c.amount = e.amount != e.openAmount || e.updateAll;
    c.limit = e.limit != e.openLimit || e.updateAll;
    c.method = e.methodWord != e.openMethodWord || e.updateAll;
    c.type = e.typeWord != e.openTypeWord || e.updateAll;
    c.taxID = e.taxID != e.openTaxID || e.updateAll;
    // The table names are compared without regard to case or diacritical marks, so retyping a name
    // in capitals is no change.
    c.table = !EqualString(e.table, e.openTable, false, false);

    if (company) {
        def.limit = e.limit;
        def.description = PStr<255>();
        def.fileName = PStr<32>(e.table);
        def.extraPerHour = 0;
        def.taxTableID = e.taxID;
        std::memset(def.reserved, 0, sizeof def.reserved);
    }
    if (employees && node) {
        OtherRecord& rec = (**node).rec;
        // An unchanged limit leaves the employee's own limit in place, whereas the other fields
        // here are set regardless.
        if (c.limit) rec.limitOrFactor = e.limit;
        rec.table = PStr<32>(e.table);
        rec.diffAmount = 0;
        rec.overrideID = def.overrideID;
        rec.taxItemID = e.taxID;
        std::memset(rec.reserved88, 0, sizeof rec.reserved88);
    }

    // The employees whose files receive the settings.
    std::vector<Str255> listed;
    // No employee file can hold a setting for an item that is only now being created, so a new
    // item has no receivers.
    if (company && !isNew) listed = ListedEmployees(e.employeeList);
    std::vector<Str255> receiving = listed;
    // Declining the new-employee settings leaves the template's list alone.
    if (e.scope == kScopeCompanyAndNew && !isNew) receiving.push_back(Str255(kDefaultStationeryName));

    if (company) {
        def.exemptionListID = StoreCompanyLists(e, companyID, receiving);
        if (node) {
            // The loaded employee's setting is among the files just written
            // when he is listed; the node follows the company.
            (**node).rec.exemptionID = def.exemptionListID;
            SetNodeList(node, def.exemptionListID ? e.exemptions : nullptr);
        }
        // Passing itemIndex by reference gives a new item its real index, on which the register,
        // the accounting links and the row below depend.
        if (!WriteDefinition(e, def, e.itemIndex)) return false;
    } else if (e.scope == kScopeCurrentEmployee && node) {
        StoreEmployeeList(e, companyID, node);
    }

    if (!isNew && (e.scope == kScopeNewEmployees || e.scope == kScopeCompanyAndNew))
        ChangeSettings(Str255(kDefaultStationeryName), EmployeeFolder(), kind, e.itemIndex, [&](OtherRecord& rec) {
            ChangeEmpDetail(e, c, rec);
            return true;
        });
    if (company)
        for (const Str255& file : listed)
            ChangeSettings(file, EmployeeFolder(), kind, e.itemIndex, [&](OtherRecord& rec) {
                ChangeEmpDetail(e, c, rec);
                return true;
            });
    if (e.scope == kScopeCurrentEmployee && !isNew && node) {
        // By now the node holds all edited values and the id set by StoreEmployeeList, so the
        // file's setting is replaced as a whole instead of value by value.
        const OtherRecord whole = (**node).rec;
        ChangeSettings(LoadedFileName(), EmployeeFolder(), kind, e.itemIndex, [&](OtherRecord& rec) {
            rec = whole;
            return true;
        });
    }

    if (isNew) {
        LIABILITYREGS_CREATEREGISTER(e.title, kind, e.itemIndex, false);
        WriteAccountingLink(e);
        AppendRow(e, def, listHead);
    } else if (row) {
        // The existing row keeps its index and is only filled with the new values.
        PutDataInDisplayHandleNoReset(row, def, (**row).index);
    }
    // The queued checks of every employee whose setting took the new amount
    // follow it, the shown employee's after the item's own refresh above.
    if (!isNew && c.amount) {
        // The list is empty outside the company scopes, so the loop then does nothing. For a
        // single employee the template is left out, as it is not an employee with checks.
        for (const Str255& file : listed) queueutils::FollowItemSetting(file, kind, e.itemIndex, e.amount);
        if (e.scope == kScopeCurrentEmployee && node && !LoadedIsTemplate())
            queueutils::FollowItemSetting(LoadedFileName(), kind, e.itemIndex, e.amount);
    }
    return true;
}

}  // namespace deductioneditor
