/*
 * Keeps the payroll items in memory as three linked chains of handles and moves single items
 * between those chains and their files. Loading reads an item file record by record, fills one
 * entry for each record, then sorts the chain by title; the record number kept in an entry ties it
 * to its file whatever the display order. The chain heads, the selected entry, the current sort
 * order and the last file error are globals shared with the rest of the program. Loading drops the
 * old heads without freeing them, so chains already in use must be released first. Edits go back
 * by re-reading the stored record and replacing the fields an entry may change.
 */
#include "items/V11VEAssistant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "payrun/QueueUtils.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/TaxServerRuntime.h"

namespace {

constexpr LongInt kIncWithRecSize = LongInt(sizeof(IncWithRec));
// The item folder: folder-table slot 18.
constexpr int kItemFolderSlot = 18;

LongInt ItemFolder() { return GLOBALVARIABLES_ALTVREFS[kItemFolderSlot]; }

// Opens the data fork of an item file by its DefaultBlock entry; 0 on failure
// (the code is kept in GLOBALVARIABLES_THEERR).
SmallInt OpenItemFileByEntry(SmallInt entry) {
    // A kind without an item file arrives here as entry -1. These early returns store no error
    // code, so callers cannot rely on GLOBALVARIABLES_THEERR alone to learn why they got 0.
    if (!GLOBALVARIABLES_THEDEFAULTS || entry < 0 || entry >= 12) return 0;
    const Str255 name(TheDefaults().fileNames[entry]);
    if (name.empty()) return 0;
    SmallInt ref = 0;
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(name, ItemFolder(), &ref);
    return GLOBALVARIABLES_THEERR == noErr ? ref : 0;
}

// Reads record index of the open item file into rec.
OSErr ReadRecordAt(SmallInt ref, SmallInt index, IncWithRec& rec) {
    // Records have no header, so the offset is plain multiplication: index 3 starts at byte 3 *
    // 382 = 1146.
    if (index < 0) return posErr;
    OSErr err = SetFPos(ref, fsFromStart, LongInt(index) * kIncWithRecSize);
    if (err != noErr) return err;
    // The read goes through a local buffer so that rec keeps its former contents when the read
    // fails or comes up short.
    IncWithRec buffer;
    LongInt count = kIncWithRecSize;
    err = PAYROLLVARIABLES_ADJREAD(ref, &count, &buffer, "IncWithRec");
    if (err != noErr) return err;
    if (count != kIncWithRecSize) return eofErr;
    rec = buffer;
    return noErr;
}

// The default job of an income item: the job id (byte 20) of its override
// record in the resource fork of "Income Sources"; 0 when it has none.
LongInt IncomeOverrideJobID(LongInt overrideID) {
    constexpr std::size_t kJobIDOffset = 20;
    constexpr Size kOverrideSize = 54;
    // Resource ids are 16 bits wide, so the low half of the stored long is the id.
    const SmallInt id = SmallInt(overrideID & 0xFFFF);
    if (id == 0) return 0;
    const SmallInt previous = CurResFile();
    // The file may already be open for someone else, and opening it again can give the same
    // reference number. Remembering what was open beforehand keeps the close below from shutting a
    // file this function did not open.
    const std::vector<SmallInt> openBefore = platform::OpenResFileRefNums();
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(kIncomeSourcesName, ItemFolder(), fsRdWrShPerm);
    if (ref == 0 || ref == -1) return 0;
    LongInt job = 0;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kIncomeOverrideType, id, "IncomeOverrideHndl")) {
        // A resource shorter than a full override record is ignored and the job stays 0. The copy
        // is made before the release, after which h is no longer valid.
        if (GetHandleSize(h) >= kOverrideSize) std::memcpy(&job, *h + kJobIDOffset, sizeof(job));
        ReleaseResource(h);
    }
    if (std::find(openBefore.begin(), openBefore.end(), ref) == openBefore.end()) CloseResFile(ref);
    // Opening and closing resource files changes the current one, so the caller's choice is put
    // back.
    if (previous != 0) UseResFile(previous);
    return job;
}

// The block is zeroed, so a new entry starts with no successor and no attachments and can be freed
// at once. Gives null when memory is short.
VERecInMemHndl NewEntry() {
    Handle h = NewHandleClear(Size(sizeof(VERecInMemRec)));
    return reinterpret_cast<VERecInMemHndl>(h);
}

// Releases the entry with its attachment list, reading each link before its node is disposed. It
// does not unlink the entry, so a chain still holding it would be left with a dead handle.
void FreeEntry(VERecInMemHndl entry) {
    if (!entry) return;
    VEAttachedItemHndl attached = (**entry).attachments;
    while (attached) {
        VEAttachedItemHndl next = (**attached).next;
        DisposeHandle(reinterpret_cast<Handle>(attached));
        attached = next;
    }
    DisposeHandle(reinterpret_cast<Handle>(entry));
}

void FreeChain(VERecInMemHndl& head) {
    VERecInMemHndl entry = head;
    while (entry) {
        VERecInMemHndl next = (**entry).next;
        FreeEntry(entry);
        entry = next;
    }
    head = nullptr;
}

// A kind other than 2 or 3 gets the income chain, so the result is never null.
VERecInMemHndl* ChainOfKind(SmallInt kind) {
    if (kind == kItemDeduction) return &GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
    if (kind == kItemEmployer) return &GLOBALVARIABLES_EDITVARIABLEFIRSTCONT;
    return &GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
}

// Compares handles without looking inside entry, so null is accepted and simply not found.
bool ChainHolds(VERecInMemHndl head, VERecInMemHndl entry) {
    for (VERecInMemHndl e = head; e; e = (**e).next)
        if (e == entry) return true;
    return false;
}

// Loads one chain from the item file of kind, in file order.
void LoadChain(SmallInt kind, VERecInMemHndl& head) {
    // The old chain is not freed here. When the file cannot be opened the chain stays empty.
    head = nullptr;
    const SmallInt ref = OpenItemFileByEntry(ItemFileEntry(kind));
    if (ref == 0) return;
    VERecInMemHndl last = nullptr;
    for (SmallInt index = 0;; ++index) {
        IncWithRec rec;
        LongInt count = kIncWithRecSize;
        // The reads run on from the file mark, so index counts along with them. A failed or short
        // read ends the loop, which is also how the end of the file is noticed.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "IncWithRec") != noErr || count != kIncWithRecSize) break;
        VERecInMemHndl entry = NewEntry();
        // When memory runs out, the entries built so far remain as a shorter but properly ended
        // chain.
        if (!entry) break;
        PutDataInDisplayHandle(entry, rec, index, kind);
        if (last)
            (**last).next = entry;
        else
            head = entry;
        last = entry;
    }
    FSClose(ref);
}

// The sort key of an entry for the orders 1 to 4 (order 0 compares titles).
LongInt SortKey(VERecInMemHndl entry, SmallInt order, SmallInt kind) {
    const VERecInMemRec& e = **entry;
    switch (order) {
        case kSortByType:
            return e.typeWord;
        case kSortByMethod:
            return BITCHECKER_RETURNBITWITHINRANGE(e.methodWord, mwNormal, kind == kItemIncome ? mwStatePercent : mwCode);
        case kSortByLimit:
            // Equal keys leave the order as it was, which is the title order because
            // V11VEASSISTANT_SORTEDITVARIABLEDATA sorts by title first.
            if (kind == kItemIncome) return 0;  // incomes keep their title order
            // An item with both limit bits set is grouped with the upper limits, as that bit is
            // tested first.
            if (CARBONSUPPORT_BTST(e.methodWord, mwUpperLimit)) return mwUpperLimit;
            if (CARBONSUPPORT_BTST(e.methodWord, mwLowerLimit)) return mwLowerLimit;
            return kNoBitSet;
        // Ids 130, -131 and 0 give the keys -130, -131 and 0: -131 comes first and items without a
        // list come last. INT32_MIN has no positive counterpart, so it is used as it is instead of
        // going through abs.
        case kSortByExemptions:
            // Descending: the largest absolute id first (as its negative here).
            return e.exemptionListID == INT32_MIN ? INT32_MIN : -std::abs(e.exemptionListID);
        default:
            return 0;
    }
}

// Works on a copy, leaving the displayed title alone. RelString is called case-sensitively in
// SortChain, so the upper-casing is what makes the title order ignore case.
Str255 UpperTitle(VERecInMemHndl entry) {
    Str255 t((**entry).title);
    UpperString(t, true);
    return t;
}

// One pass of the selection sort: every pass takes the entry with the
// smallest key, the one met first on equal keys, so the sort is stable.
void SortChain(VERecInMemHndl* head, SmallInt order, SmallInt kind) {
    // The handles are sorted in a vector and the chain is then relinked in that order. The entries
    // themselves stay where they are, so handles held elsewhere remain valid.
    std::vector<VERecInMemHndl> entries;
    for (VERecInMemHndl e = *head; e; e = (**e).next) entries.push_back(e);
    if (order == kSortByTitle) {
        // The upper-case titles are made once for each entry rather than in each comparison.
        std::vector<std::pair<Str255, VERecInMemHndl>> keyed;
        for (VERecInMemHndl e : entries) keyed.emplace_back(UpperTitle(e), e);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return RelString(a.first, b.first, true, true) < 0;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
    } else {
        std::stable_sort(entries.begin(), entries.end(), [&](VERecInMemHndl a, VERecInMemHndl b) {
            return SortKey(a, order, kind) < SortKey(b, order, kind);
        });
    }
    *head = entries.empty() ? nullptr : entries.front();
    // The last entry must get a null link; its old successor may now stand earlier in the chain,
    // which would make it circular.
    for (std::size_t i = 0; i < entries.size(); ++i)
        (**entries[i]).next = i + 1 < entries.size() ? entries[i + 1] : nullptr;
}

#pragma pack(push, 2)
// The part of an accounting link record (QBLinkRec, 96 bytes) that the look-up
// of an item's account reads.
struct LinkRecordView {
    SmallInt kind;     // 0
    SmallInt key;      // 2: an income's index + 8, another item's index
    PStr<81> account;  // 4
    bool debit;        // 86
    uint8_t pad87;
    LongInt amount;    // 88
    uint32_t next;     // 92
};
#pragma pack(pop)
// The link file is read in steps of this size, so a view of another length would shift all records
// after the first.
static_assert(sizeof(LinkRecordView) == 96);

}  // namespace

// ---- Item files -------------------------------------------------------------------------

SmallInt ItemFileEntry(SmallInt kind) {
    // Relies on the three file-name entries being consecutive in the order of the kinds: a
    // deduction (2) gives kFileIncomeItems + 1.
    if (kind < kItemIncome || kind > kItemEmployer) return -1;
    return SmallInt(kFileIncomeItems + kind - kItemIncome);
}

Str255 ItemFileNameOfKind(SmallInt kind) {
    const SmallInt entry = ItemFileEntry(kind);
    if (entry < 0 || !GLOBALVARIABLES_THEDEFAULTS) return Str255();
    return Str255(TheDefaults().fileNames[entry]);
}

OSErr ReadItemRecord(SmallInt kind, SmallInt index, IncWithRec& rec) {
    const SmallInt ref = OpenItemFileByEntry(ItemFileEntry(kind));
    // The open can fail without leaving a code. fnfErr then stands in, since returning noErr would
    // tell the caller that rec was filled.
    if (ref == 0) return GLOBALVARIABLES_THEERR != noErr ? GLOBALVARIABLES_THEERR : OSErr(fnfErr);
    const OSErr err = ReadRecordAt(ref, index, rec);
    FSClose(ref);
    return err;
}

SmallInt CountItemRecords(SmallInt kind) {
    const SmallInt ref = OpenItemFileByEntry(ItemFileEntry(kind));
    if (ref == 0) return 0;
    LongInt length = 0;
    GetEOF(ref, &length);
    FSClose(ref);
    // The division drops an incomplete last record: 1000 bytes count as 2 records, with 236 bytes
    // left over. The cap keeps a huge file from overflowing the 16-bit result.
    return SmallInt(std::min<LongInt>(length / kIncWithRecSize, INT16_MAX));
}

// ---- The item table ---------------------------------------------------------------------

void V11VEASSISTANT_DOWNLOADVARIABLES() {
    // The heads are overwritten without freeing what they point to; call
    // V11VEASSISTANT_KILLEDITVARIABLES first when a table exists.
    GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME = nullptr;
    GLOBALVARIABLES_EDITVARIABLEFIRSTWITH = nullptr;
    GLOBALVARIABLES_EDITVARIABLEFIRSTCONT = nullptr;
    for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind) {
        VERecInMemHndl* head = ChainOfKind(kind);
        LoadChain(kind, *head);
        // Also sets the shared sort order to titles, so a caller wanting to keep another order
        // must save it before loading.
        V11VEASSISTANT_SORTEDITVARIABLEDATA(head, kSortByTitle, kind);
    }
}

// Clears next and attachments without freeing anything, so it suits an entry not yet linked; use
// PutDataInDisplayHandleNoReset for one already in a chain.
void PutDataInDisplayHandle(VERecInMemHndl entry, const IncWithRec& rec, SmallInt index, SmallInt kind) {
    if (!entry) return;
    // Reading the override record may move memory: fetch it before taking
    // a reference into the entry's block.
    const LongInt job = kind == kItemIncome ? IncomeOverrideJobID(rec.overrideID) : 0;
    const Str255 account = V11VEASSISTANT_LOOKUPLINKEDACCOUNT(index, kind);
    VERecInMemRec& e = **entry;
    e.title = rec.title;
    e.methodWord = rec.methodWord;
    e.typeWord = rec.typeWord;
    e.exemptionListID = rec.exemptionListID;
    e.spare = 0;
    e.kind = uint8_t(kind);
    e.amount = rec.amount;
    e.limit = rec.limit;
    e.index = index;
    e.overrideID = rec.overrideID;
    e.fileName = rec.fileName;
    e.linkedAccount = account;
    e.assigned = false;
    e.differs = false;
    e.attachments = nullptr;
    e.jobID = job;
    e.flag = false;
    e.taxTableID = rec.taxTableID;
    e.next = nullptr;
}

void PutDataInDisplayHandleNoReset(VERecInMemHndl entry, const IncWithRec& rec, SmallInt index) {
    if (!entry) return;
    // The account is fetched before the reference below is taken, because memory may move during
    // the look-up and leave the reference dangling.
    const Str255 account = V11VEASSISTANT_LOOKUPLINKEDACCOUNT(index, SmallInt((**entry).kind));
    VERecInMemRec& e = **entry;
    e.title = rec.title;
    e.methodWord = rec.methodWord;
    e.typeWord = rec.typeWord;
    e.exemptionListID = rec.exemptionListID;
    e.spare = 0;
    e.amount = rec.amount;
    e.limit = rec.limit;
    e.fileName = rec.fileName;
    e.linkedAccount = account;
    e.overrideID = rec.overrideID;
    V17UpdateQueueFromIWRChange(rec, SmallInt((**entry).kind), index);
}

void V11VEASSISTANT_SORTEDITVARIABLEDATA(VERecInMemHndl* head, SmallInt order, SmallInt kind) {
    if (!head) return;
    // Sorting by title first is what puts equal keys of the second, stable sort in title order.
    if (order != kSortByTitle) SortChain(head, kSortByTitle, kind);
    GLOBALVARIABLES_EDITVARIABLESORTTYPE = order;
    SortChain(head, order, kind);
}

// Finds the predecessor by walking the chain; an entry that is not in it changes nothing. The
// removed entry keeps its old next link, so it must not be followed as if it ended a chain.
void V11VEASSISTANT_REMOVEDISPLAYHANDLE(VERecInMemHndl entry, VERecInMemHndl* head) {
    if (!entry || !head || !*head) return;
    if (*head == entry) {
        *head = (**entry).next;
        return;
    }
    for (VERecInMemHndl e = *head; e; e = (**e).next) {
        if ((**e).next == entry) {
            (**e).next = (**entry).next;
            return;
        }
    }
}

void V11VEASSISTANT_KILLEDITVARIABLES() {
    FreeChain(GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME);
    FreeChain(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH);
    FreeChain(GLOBALVARIABLES_EDITVARIABLEFIRSTCONT);
    // The selected entry was one of those just freed, so the selection is dropped with them.
    GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE = nullptr;
}

void V11VEASSISTANT_RELOADVARIABLEHANDLES(SmallInt kind) {
    // Saved now because rebuilding sets the shared order to titles. The final sort applies it to
    // the chosen chain and stores it again.
    const SmallInt order = GLOBALVARIABLES_EDITVARIABLESORTTYPE;
    V11VEASSISTANT_KILLEDITVARIABLES();
    V11VEASSISTANT_DOWNLOADVARIABLES();
    // The rebuilt entries take the settings of the view shown again (their
    // assigned and differs marks), as the files hold them now.
    V11VEASSISTANT_LOADVARIABLEEDITFROMFILE(false);
    const SmallInt chainKind = (kind == kItemDeduction || kind == kItemEmployer) ? kind : SmallInt(kItemIncome);
    V11VEASSISTANT_SORTEDITVARIABLEDATA(ChainOfKind(chainKind), order, chainKind);
}

Str255 V11VEASSISTANT_GETVARIABLETITLE(SmallInt index, SmallInt fileEntry) {
    // fileEntry counts from 1 and the name table from 0, so 4 opens the file named by
    // fileNames[3].
    const SmallInt ref = OpenItemFileByEntry(SmallInt(fileEntry - 1));
    if (ref == 0) return Str255(kErrorInFileText);
    IncWithRec rec;
    const OSErr err = ReadRecordAt(ref, index, rec);
    FSClose(ref);
    if (err != noErr) return Str255(kErrorInFileText);
    return Str255(rec.title);
}

Str255 V11VEASSISTANT_GETVEFILENAME(VERecInMemHndl entry, SmallInt kind) {
    if (!entry) return Str255();
    IncWithRec rec;
    // Reads the stored record, not the entry's own copy, so unsaved changes in the entry do not
    // show here.
    if (ReadItemRecord(kind, (**entry).index, rec) != noErr) return Str255();
    if (kind == kItemDeduction) {
        if (BITCHECKER_DEDISFEDERAL(rec.typeWord)) return V11VEASSISTANT_DIGOUTTABLENAME("0", 1);
        // For state and local taxes fileName holds a jurisdiction number as text, which has to be
        // turned into a name. Other items show the field unchanged.
        if (BITCHECKER_DEDISSTATE(rec.typeWord)) return V11VEASSISTANT_DIGOUTTABLENAME(Str255(rec.fileName), 2);
        if (BITCHECKER_DEDISLOCAL(rec.typeWord)) return V11VEASSISTANT_DIGOUTTABLENAME(Str255(rec.fileName), 3);
    }
    return Str255(rec.fileName);
}

Str255 V11VEASSISTANT_DIGOUTTABLENAME(const Str255& number, SmallInt level) {
    long jurisdiction = 0;
    StringToNum(number, &jurisdiction);
    // The older tax calculator's table item ("Unknown" when it has none).
    return TAXSERVERRUNTIME_RETURNRIVODADINAME(SmallInt(jurisdiction), level);
}

Str255 LinkFileName(SmallInt menuLinkTo) {
    switch (menuLinkTo) {
        case 2: return Str255("Foresight Links");
        case 3: return Str255("QBLinks");
        case 5: return Str255("Quicken Links");
        case 6: return Str255("QB Accounts Links");
        case 7: return Str255("Zarb Links");
        case 98: return Str255("Big Business Links");
        default: return Str255();  // 1 ("BrovikLinks") keeps records of another layout
    }
}

Str255 V11VEASSISTANT_LOOKUPLINKEDACCOUNT(SmallInt index, SmallInt kind) {
    const Str255 fileName = LinkFileName(GLOBALVARIABLES_MENULINKTO);
    if (fileName.empty()) return Str255();
    // Income keys are shifted by 8: income 0 is looked up under key 8, deduction 0 under key 0.
    const SmallInt key = SmallInt(kind == kItemIncome ? index + 8 : index);
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(fileName, ItemFolder(), &ref) != noErr) return Str255();
    Str255 account;
    for (;;) {
        LinkRecordView link;
        // The read call changes count to the bytes delivered, so it is set afresh for each record.
        LongInt count = LongInt(sizeof(link));
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &link, "QBLinkRec") != noErr || count != LongInt(sizeof(link))) break;
        // The scan goes on after a match, so the last matching record wins. The whole file is read
        // on each call, which loading the table repeats for each item.
        if (link.kind == kind && link.key == key) account = Str255(link.account);
    }
    FSClose(ref);
    return account;
}

void V11VEASSISTANT_WRITEOUTCURRENTVEHANDLE(VERecInMemHndl entry) {
    if (!entry) return;
    if (!GLOBALVARIABLES_EDITVARIABLESINGLOBAL) {
        // This writes the selected setting and does not receive entry, so the selection must
        // already match the entry the caller means.
        V11VEASSISTANT_WRITEOUTEMPLOYEESETTING();
        return;
    }
    const SmallInt kind = V11VEASSISTANT_RETURNVARIABLETYPEFROMHANDLE(entry);
    const SmallInt ref = OpenItemFileByEntry(ItemFileEntry(kind));
    if (ref == 0) return;
    IncWithRec rec;
    // The stored record is read first so that fields not copied below, such as the title,
    // description and override id, are written back unchanged.
    if (ReadRecordAt(ref, (**entry).index, rec) == noErr) {
        const VERecInMemRec& e = **entry;
        rec.methodWord = e.methodWord;
        rec.typeWord = e.typeWord;
        rec.exemptionListID = e.exemptionListID;
        rec.amount = e.amount;
        rec.limit = e.limit;
        rec.fileName = e.fileName;
        // The read left the mark after the record, so it steps back one length. For index 2 the
        // mark goes from 1146 to 764, where that record begins.
        GLOBALVARIABLES_THEERR = SetFPos(ref, fsFromMark, -kIncWithRecSize);
        if (GLOBALVARIABLES_THEERR == noErr) {
            LongInt count = kIncWithRecSize;
            GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "IncWithRec");
        }
    }
    // The record reaches the file only at the close, which reports a failure.
    const OSErr closed = FSClose(ref);
    // A seek or write error is kept in preference to the result of the close.
    if (GLOBALVARIABLES_THEERR == noErr) GLOBALVARIABLES_THEERR = closed;
}

// Decides by chain membership, not by the entry's kind field. Null or an entry in neither of the
// two chains tested counts as income.
SmallInt V11VEASSISTANT_RETURNVARIABLETYPEFROMHANDLE(VERecInMemHndl entry) {
    if (ChainHolds(GLOBALVARIABLES_EDITVARIABLEFIRSTWITH, entry)) return kItemDeduction;
    if (ChainHolds(GLOBALVARIABLES_EDITVARIABLEFIRSTCONT, entry)) return kItemEmployer;
    return kItemIncome;
}

SmallInt V11VEASSISTANT_RETURNVARIABLETYPE() {
    return V11VEASSISTANT_RETURNVARIABLETYPEFROMHANDLE(GLOBALVARIABLES_EDITVARIABLECURRENTHANDLE);
}
