/*
 * Loads a tax-table resource file into memory and answers look-ups by id on it. Opening first
 * releases the previous lists, then verifies the checksum, then runs one loader per kind of
 * record; each loader turns big-endian resources into linked nodes in host order. The module-level
 * list heads, settings, holiday dates and company key are the shared state that the look-ups,
 * accessors and writers work on. Closing frees the lists but leaves the settings, the holidays and
 * the key, which only a full reset clears. The company key must be registered before simple
 * methods are looked up, because it decides which overrides apply.
 */
#include "taxtables/engine/RBTaxFile.h"

#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Dates.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/ResourceFork.h"
#include "platform/Resources.h"
#include "taxtables/engine/RBChecksum.h"
#include "taxtables/engine/RBConversions.h"

namespace {

// ---- Engine state ------------------------------------------------------------
FSSpec gFileSpec{};
Handle gSimpleMethods = nullptr;
// Kept apart from gSimpleMethods so that ReturnSimpleMethodFromID can search the companies' own
// methods first and fall back on the shared ones.
Handle gUserOverrides = nullptr;
Handle gComplexMethods = nullptr;
Handle gLocations = nullptr;
Handle gTables = nullptr;
Handle gVariables = nullptr;
Handle gBaseTaxes = nullptr;
RBFileSettingsRec gSettings{};
// True only after a settings resource was read. gSettings may hold the defaults of
// ResetSettingsBlock while this is false, so test this flag before using the values.
bool gSettingsValid = false;
// Not part of the lists: RBCloseRivodadi leaves it in place, and the next LoadFileSettings or
// RBResetEngine disposes of it.
Handle gHolidays = nullptr;
// Zero-terminated, so at most 31 characters. It outlives closing and loading; RBResetEngine
// empties it.
char gCompanyKey[32] = {};

// Follows a list handle to its node. The reference points into the handle's block, so it holds
// only until that block moves or is disposed of.
template <typename Node>
Node& NodeOf(Handle h) {
    return **reinterpret_cast<Node**>(h);
}

// ---- Byte order helpers ------------------------------------------------------
// The stored records are packed, so their fields are taken and given back by
// value (a reference to a packed field may be misaligned).
SmallInt Swapped16(SmallInt v) { return SmallInt(uint16_t((uint16_t(v) >> 8) | (uint16_t(v) << 8))); }
// Swapping is its own inverse, so the same helpers serve reading and writing: 1 becomes 16777216
// (hex 01000000), and swapping that gives 1 again.
LongInt Swapped32(LongInt v) { return LongInt(__builtin_bswap32(uint32_t(v))); }
double SwappedD(double d) { return RBLDoubleBigToHost(d); }

// Reads a stored LongInt straight from resource bytes. The copy avoids a misaligned read; the
// bytes 00 00 07 E8 give 2024.
LongInt BigLongAt(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return LongInt(__builtin_bswap32(v));
}

// ---- Opening the fork ---------------------------------------------------------
// Opens the file's resource fork; the reference number or -1 (the code in
// *err). A fork that some other part of the program has open stays open
// when ours is closed, and the current resource file is given back.
struct OpenFork {
    SmallInt refNum = -1;
    // Decides in CloseTheFork whether the fork is really closed or only updated.
    bool wasOpen = false;
    SmallInt savedCurrent = 0;
};

OSErr OpenTheFork(const FSSpec& file, SignedByte permission, OpenFork& fork) {
    fork.savedCurrent = CurResFile();
    // Must be asked before FSpOpenResFile, since afterwards the fork is open in either case and
    // its earlier state can no longer be told.
    fork.wasOpen = platform::OpenResFileRefNum(file) != 0;
    fork.refNum = FSpOpenResFile(&file, permission);
    if (fork.refNum == -1) {
        OSErr err = ResError();
        // Callers go by the returned code alone, so a failed open must never come back as noErr,
        // even if ResError reports none.
        return err != noErr ? err : OSErr(resFNotFound);
    }
    // Get1Resource, Count1Resources and Unique1ID look only in the current resource file, so the
    // fork has to be made current before any of them is called.
    UseResFile(fork.refNum);
    return noErr;
}

void CloseTheFork(OpenFork& fork) {
    // Makes a second call, or a call after a failed open, do nothing.
    if (fork.refNum == -1) return;
    if (fork.wasOpen) {
        // Closing would write changed resources back; a fork that stays open needs this explicit
        // update for the same effect.
        UpdateResFile(fork.refNum);
        UseResFile(fork.savedCurrent);
    } else {
        CloseResFile(fork.refNum);
        // The file that was current before is current again.
        for (SmallInt open : platform::OpenResFileRefNums())
            if (open == fork.savedCurrent) UseResFile(open);
    }
    fork.refNum = -1;
}

// ---- Lists ---------------------------------------------------------------------
// Appends a new node of type Node (zeroed) to the list whose tail is *tail.
template <typename Node>
Handle AppendNode(Handle& head, Handle& tail) {
    // The cleared block gives the new node a nil link and nil companions, so a list can be walked
    // or released even if a companion is never filled in.
    Handle h = NewHandleClear(Size(sizeof(Node)));
    if (h == nullptr) return nullptr;
    if (tail == nullptr)
        head = h;
    else
        NodeOf<Node>(tail).nextNode = h;
    tail = h;
    return h;
}

// Copies the resource's bytes into the record (at most the record's size;
// a shorter resource leaves the rest zero).
template <typename Rec>
void CopyResource(Rec& rec, Handle res) {
    Size n = GetHandleSize(res);
    if (n > Size(sizeof(Rec))) n = Size(sizeof(Rec));
    if (n > 0) std::memcpy(&rec, *res, std::size_t(n));
}

// A detached copy of resource (type, id) of the current file, or nil.
Handle DetachedResource(ResType type, ResID id) {
    Handle h = Get1Resource(type, id);
    // Closing the file frees the resources still attached to it. Once detached, the handle
    // outlives the fork and must be freed with DisposeHandle, which the Close functions do for the
    // companions.
    if (h != nullptr) DetachResource(h);
    return h;
}

// The shared pattern of the list loaders: every resource of the type with an
// id from 128 to 127 + n becomes a node, in id order; fill converts it and
// takes its companions while the fork is open.
template <typename Node, typename Fill>
OSErr LoadList(const FSSpec& file, ResType type, Handle& head, Fill fill) {
    OpenFork fork;
    OSErr err = OpenTheFork(file, fsRdPerm, fork);
    if (err != noErr) return err;
    // New nodes go behind whatever the list already holds. A loader run twice without its Close
    // function in between would therefore hold the records twice, which is why RBInitRivodadi
    // closes first.
    Handle tail = head;
    while (tail != nullptr && NodeOf<Node>(tail).nextNode != nullptr) tail = NodeOf<Node>(tail).nextNode;
    SmallInt n = Count1Resources(type);
    for (SmallInt i = 0; i < n; ++i) {
        // With three resources the ids tried are 128, 129 and 130; an id in that range without a
        // resource is passed over.
        ResID id = ResID(kRBFirstResID + i);
        Handle res = Get1Resource(type, id);
        if (res == nullptr) continue;
        Handle node = AppendNode<Node>(head, tail);
        if (node != nullptr) {
            CopyResource(NodeOf<Node>(node).rec, res);
            // The node is in host order before fill sees it, so fill can copy or change fields
            // directly.
            RBLSwapRecord(NodeOf<Node>(node).rec);
            NodeOf<Node>(node).nextNode = nullptr;
            fill(node, id);
        }
        // The node has its own copy of the bytes, so the resource is no longer needed.
        ReleaseResource(res);
    }
    CloseTheFork(fork);
    return noErr;
}

// Frees each node after release has freed what the node owns; release must not dispose of the node
// itself. The head ends up nil, so releasing an empty or already released list does nothing.
template <typename Node, typename Release>
void ReleaseList(Handle& head, Release release) {
    Handle h = head;
    while (h != nullptr) {
        // The link lies inside the block about to be disposed of, so it is read first.
        Handle next = NodeOf<Node>(h).nextNode;
        release(NodeOf<Node>(h));
        DisposeHandle(h);
        h = next;
    }
    head = nullptr;
}

void DisposeIfAny(Handle& h) {
    if (h != nullptr) DisposeHandle(h);
    h = nullptr;
}

// Compares without regard to case or diacritical marks, so keys that differ only in those select
// the same overrides.
bool KeyMatches(const Str255& key) {
    Str255 current = Str255::fromBytes(std::string_view(gCompanyKey, std::strlen(gCompanyKey)));
    return EqualString(key, current, false, false);
}

// Defaults for a file without settings: today's year and build 1. gSettingsValid stays false, so
// the year and version queries still answer -1.
void ResetSettingsBlock() {
    gSettings = RBFileSettingsRec{};
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    // Stored years carry this offset, and RBReturnRivodadiYear takes it off again.
    gSettings.year = d.year + kRBTaxYearOffset;
    gSettings.build = 1;
}

// A FSSpec from a POSIX path.
OSErr SpecFromPath(const char* path, FSSpec& spec) {
    // A nil or empty path is refused here, before a string is built from it.
    if (path == nullptr || *path == 0) return paramErr;
    std::string p(path);
    std::size_t slash = p.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : p.substr(0, slash);
    // The path "/tables" has its only slash at position 0, which leaves an empty folder that
    // stands for the root. A path without a slash has already been given "." as its folder.
    if (folder.empty()) folder.assign(1, '/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    LongInt dirID = platform::DirIDOfPath(folder);
    if (dirID == 0) return dirNFErr;
    return FSMakeFSSpec(kVolumeRefNum, dirID, Str255(name), &spec);
}

const GlobalReset kReset(RBResetEngine);

}  // namespace

// ---------------------------------------------------------------------------
// Byte order of the stored records.

void RBLSwapRecord(RBSimpleMethodRec& r) {
    r.rateEmpE = SwappedD(r.rateEmpE);
    r.rateEmpR = SwappedD(r.rateEmpR);
    r.limitEmpE = SwappedD(r.limitEmpE);
    r.limitEmpR = SwappedD(r.limitEmpR);
    r.rateAboveEmpE = SwappedD(r.rateAboveEmpE);
    r.rateAboveEmpR = SwappedD(r.rateAboveEmpR);
    r.taxTypeID = Swapped32(r.taxTypeID);
    r.flags = Swapped32(r.flags);
}

// Only the method part holds numbers; the company key is text and has no byte order.
void RBLSwapRecord(RBUserOverrideRec& r) { RBLSwapRecord(r.method); }

void RBLSwapRecord(RBComplexMethodRec& r) {
    r.pc = SwappedD(r.pc);
    r.fr = SwappedD(r.fr);
    r.sr = SwappedD(r.sr);
    r.taxItemID = Swapped32(r.taxItemID);
    r.flags = Swapped32(r.flags);
}

void RBLSwapRecord(RBLocationRec& r) {
    r.locationID = Swapped32(r.locationID);
    r.parent = Swapped32(r.parent);
    r.reserved264 = Swapped32(r.reserved264);
    r.jurisdiction = Swapped32(r.jurisdiction);
}

void RBLSwapRecord(RBTableSetRec& r) {
    r.tableNumber = Swapped32(r.tableNumber);
    r.reserved260 = Swapped32(r.reserved260);
    r.taxItemID = Swapped32(r.taxItemID);
    r.reserved272 = Swapped32(r.reserved272);
    r.flags = Swapped32(r.flags);
}

void RBLSwapRecord(RBTableRowRec& r) {
    r.from = SwappedD(r.from);
    r.through = SwappedD(r.through);
    r.subtract = SwappedD(r.subtract);
    r.multiply = SwappedD(r.multiply);
    r.add = SwappedD(r.add);
    r.reserved40 = Swapped32(r.reserved40);
}

void RBLSwapRecord(RBVariableRec& r) {
    r.value774 = Swapped16(r.value774);
    r.entryKind = Swapped16(r.entryKind);
    r.taxItemID = Swapped32(r.taxItemID);
    r.variableID = Swapped32(r.variableID);
    r.reserved790 = Swapped32(r.reserved790);
}

void RBLSwapRecord(RBBaseTaxRec& r) {
    r.incomeSide = Swapped32(r.incomeSide);
    r.deductionSide = Swapped32(r.deductionSide);
    r.employerSide = Swapped32(r.employerSide);
    r.locationID = Swapped32(r.locationID);
    r.taxItemID = Swapped32(r.taxItemID);
    r.formsItemID = Swapped32(r.formsItemID);
    r.reserved536 = Swapped32(r.reserved536);
    r.flags = Swapped32(r.flags);
    r.reserved544 = Swapped32(r.reserved544);
    r.reserved548 = Swapped32(r.reserved548);
    r.reserved552 = Swapped32(r.reserved552);
}

void RBLSwapRecord(RBFileSettingsRec& r) {
    r.flags = Swapped32(r.flags);
    r.year = Swapped32(r.year);
    r.build = Swapped32(r.build);
}

// Touches the whole record, so the block must have the record's full size; LoadFileSettings pads a
// shorter resource before calling this.
void RBLSwapRecord(RBHolidayDatesRec& r) {
    for (SmallInt& d : r.dates) d = Swapped16(d);
    r.count = Swapped32(r.count);
}

// ---------------------------------------------------------------------------
// Loading.

OSErr LoadSimpleMethods(const FSSpec& file) {
    OSErr err = LoadList<RBSimpleMethodNode>(file, kRBSimpleMethodType, gSimpleMethods, [](Handle, ResID) {});
    if (err != noErr) return err;
    return LoadList<RBUserOverrideNode>(file, kRBUserOverrideType, gUserOverrides, [](Handle node, ResID) {
        RBUserOverrideNode& n = NodeOf<RBUserOverrideNode>(node);
        // This copy is what ReturnSimpleMethodFromID compares and hands out. An override whose
        // copy could not be allocated is passed over there, and the shared method applies instead.
        n.methodCopy = NewHandle(Size(sizeof(RBSimpleMethodRec)));
        if (n.methodCopy != nullptr) std::memcpy(*n.methodCopy, &n.rec.method, sizeof(RBSimpleMethodRec));
    });
}

// The three formulas are companions with the same id as the method. Each may be missing and is
// then nil.
OSErr LoadComplexMethods(const FSSpec& file) {
    return LoadList<RBComplexMethodNode>(file, kRBComplexMethodType, gComplexMethods, [](Handle node, ResID id) {
        Handle pre = DetachedResource(kRBPreFormulaType, id);
        Handle calc = DetachedResource(kRBCalcFormulaType, id);
        Handle post = DetachedResource(kRBPostFormulaType, id);
        // The reference is taken after the three fetches, so it is not held across calls that may
        // allocate and move the node's block.
        RBComplexMethodNode& n = NodeOf<RBComplexMethodNode>(node);
        n.preFormula = pre;
        n.calcFormula = calc;
        n.postFormula = post;
    });
}

OSErr LoadLocations(const FSSpec& file) {
    return LoadList<RBLocationNode>(file, kRBLocationType, gLocations, [](Handle, ResID) {});
}

// A table's rows lie in a second resource with the same id. They are unpacked into nodes of their
// own, so the packed resource is released at once; a table without that resource keeps a nil row
// list.
OSErr LoadTables(const FSSpec& file) {
    return LoadList<RBTableSetNode>(file, kRBTableSetType, gTables, [](Handle node, ResID id) {
        NodeOf<RBTableSetNode>(node).firstRow = nullptr;
        Handle rows = Get1Resource(kRBTableRowsType, id);
        if (rows != nullptr) {
            RBLExpandTables(reinterpret_cast<RBTableSetHndl>(node), rows);
            ReleaseResource(rows);
        }
    });
}

// Replaces the row list without freeing an old one, so the table must not own rows when this is
// called. The rows handle is only read and stays with the caller.
void RBLExpandTables(RBTableSetHndl table, Handle rows) {
    if (table == nullptr) return;
    (**table).firstRow = nullptr;
    if (rows == nullptr) return;
    // Whole rows only: bytes left over at the end that do not fill a record are ignored.
    Size count = GetHandleSize(rows) / Size(sizeof(RBTableRowRec));
    Handle head = nullptr;
    Handle tail = nullptr;
    for (Size i = 0; i < count; ++i) {
        Handle row = AppendNode<RBTableRowNode>(head, tail);
        if (row == nullptr) break;
        RBTableRowNode& r = NodeOf<RBTableRowNode>(row);
        // The rows handle is followed anew for each row, because AppendNode allocates and an
        // allocation may move the block.
        std::memcpy(&r.rec, *rows + i * Size(sizeof(RBTableRowRec)), sizeof(RBTableRowRec));
        RBLSwapRecord(r.rec);
        r.nextNode = nullptr;
    }
    (**table).firstRow = head;
}

OSErr LoadVariables(const FSSpec& file) {
    return LoadList<RBVariableNode>(file, kRBVariableType, gVariables, [](Handle node, ResID id) {
        Handle options = DetachedResource(kRBVariableOptionsType, id);
        RBVariableNode& n = NodeOf<RBVariableNode>(node);
        n.options = options;
        // Ends the name after at most five characters, whatever the resource held in that place.
        n.rec.name[5] = 0;
    });
}

OSErr LoadBaseTaxes(const FSSpec& file) {
    return LoadList<RBBaseTaxNode>(file, kRBBaseTaxType, gBaseTaxes, [](Handle, ResID) {});
}

// Reads the settings and the holiday dates, both under id 128. A missing resource is no error:
// settings fall back to defaults that are not marked valid, and the holidays become nil.
OSErr LoadFileSettings(const FSSpec& file) {
    gSettingsValid = false;
    OpenFork fork;
    OSErr err = OpenTheFork(file, fsRdPerm, fork);
    if (err != noErr) return err;
    Handle settings = Get1Resource(kRBFileSettingsType, 128);
    if (settings != nullptr) {
        // Cleared first, because CopyResource leaves the fields that a shorter resource does not
        // reach as they were.
        gSettings = RBFileSettingsRec{};
        CopyResource(gSettings, settings);
        RBLSwapRecord(gSettings);
        gSettingsValid = true;
        ReleaseResource(settings);
    } else {
        ResetSettingsBlock();
    }
    DisposeIfAny(gHolidays);
    Handle holidays = DetachedResource(kRBHolidayType, 128);
    if (holidays != nullptr) {
        Size had = GetHandleSize(holidays);
        if (had < Size(sizeof(RBHolidayDatesRec))) {
            // RBReturnHolidayDates copies a full record out of this block, and the byte swap
            // covers all of it too, so a short resource is grown and its new part zeroed. If it
            // cannot grow, there are no holidays.
            SetHandleSize(holidays, Size(sizeof(RBHolidayDatesRec)));
            if (MemError() != noErr) {
                DisposeHandle(holidays);
                holidays = nullptr;
            } else {
                std::memset(*holidays + had, 0, sizeof(RBHolidayDatesRec) - std::size_t(had));
            }
        }
        if (holidays != nullptr) RBLSwapRecord(**reinterpret_cast<RBHolidayDatesRec**>(holidays));
        gHolidays = holidays;
    }
    CloseTheFork(fork);
    return noErr;
}

// Computes the checksum over the parsed fork and compares it with the stored checksum resource; a
// difference gives ioErr. A file without that resource passes, and an unreadable fork returns its
// read error.
OSErr RBCheckTablesChecksum(const FSSpec& file) {
    std::vector<uint8_t> bytes;
    OSErr err = platform::ReadResourceFork(file, bytes);
    if (err != noErr) return err;
    platform::rfork::Fork fork;
    // A fork that is no resource fork is the resource manager's to refuse.
    if (bytes.empty() || platform::rfork::Parse(bytes, fork) != noErr) return noErr;
    for (const auto& type : fork.types) {
        if (type.type != kRBChecksumType) continue;
        for (const auto& r : type.resources) {
            if (r.id != kRBChecksumID) continue;
            if (r.data != RBChecksumBytes(RBTablesChecksum(fork))) return ioErr;
        }
    }
    return noErr;
}

// Loads the file named by file or, when that is nil, by path; path is ignored when file is given.
// On an error the lists are empty and the year, version and holiday queries report nothing loaded.
OSErr RBInitRivodadi(const char* path, const FSSpec* file) {
    // Lists of an earlier load that was not closed are released here.
    RBCloseRivodadi();
    gSettingsValid = false;
    FSSpec spec{};
    // Built in a local variable, so a location that cannot be resolved leaves gFileSpec as it was.
    OSErr err = file != nullptr ? FSMakeFSSpec(file->vRefNum, file->parID, Str255(file->name), &spec)
                                : SpecFromPath(path, spec);
    if (err != noErr) return err;
    gFileSpec = spec;
    // Tables that fail their checksum are not used.
    err = RBCheckTablesChecksum(gFileSpec);
    if (err != noErr) return err;
    using Loader = OSErr (*)(const FSSpec&);
    // LoadFileSettings comes last, and it alone sets gSettingsValid. A failure in an earlier
    // loader therefore leaves the flag false.
    const Loader loaders[] = {LoadSimpleMethods, LoadComplexMethods, LoadLocations, LoadTables,
                              LoadVariables,     LoadBaseTaxes,      LoadFileSettings};
    for (Loader load : loaders) {
        err = load(gFileSpec);
        if (err != noErr) {
            // Drops what the loaders before the failing one had already read, so no half-loaded
            // set of tables can be queried.
            RBCloseRivodadi();
            return err;
        }
    }
    return noErr;
}

// ---------------------------------------------------------------------------
// Releasing.

void CloseSimpleMethods() {
    ReleaseList<RBSimpleMethodNode>(gSimpleMethods, [](RBSimpleMethodNode&) {});
    // Handles to override methods given out by the look-ups are these copies, so they become
    // invalid here.
    ReleaseList<RBUserOverrideNode>(gUserOverrides, [](RBUserOverrideNode& n) { DisposeIfAny(n.methodCopy); });
}

void CloseComplexMethods() {
    ReleaseList<RBComplexMethodNode>(gComplexMethods, [](RBComplexMethodNode& n) {
        DisposeIfAny(n.preFormula);
        DisposeIfAny(n.calcFormula);
        DisposeIfAny(n.postFormula);
    });
}

void CloseLocations() { ReleaseList<RBLocationNode>(gLocations, [](RBLocationNode&) {}); }

void CloseTables() {
    // Two levels: the rows of a table are released before the table node that holds their head.
    ReleaseList<RBTableSetNode>(gTables, [](RBTableSetNode& n) {
        ReleaseList<RBTableRowNode>(n.firstRow, [](RBTableRowNode&) {});
    });
}

void CloseVariables() {
    ReleaseList<RBVariableNode>(gVariables, [](RBVariableNode& n) { DisposeIfAny(n.options); });
}

void CloseBaseTaxes() { ReleaseList<RBBaseTaxNode>(gBaseTaxes, [](RBBaseTaxNode&) {}); }

// Makes every handle from the look-ups and the RBFirst functions invalid. Settings, holidays, file
// and company key stay.
void RBCloseRivodadi() {
    CloseSimpleMethods();
    CloseComplexMethods();
    CloseLocations();
    CloseTables();
    CloseVariables();
    CloseBaseTaxes();
}

// Goes further than closing: holidays, settings, file and company key are cleared as well, so
// nothing of one company reaches the next use.
void RBResetEngine() {
    RBCloseRivodadi();
    DisposeIfAny(gHolidays);
    gSettings = RBFileSettingsRec{};
    gSettingsValid = false;
    gFileSpec = FSSpec{};
    std::memset(gCompanyKey, 0, sizeof gCompanyKey);
}

// ---------------------------------------------------------------------------
// Queries about the file.

LongInt RBReturnRivodadiYear() { return gSettingsValid ? gSettings.year - kRBTaxYearOffset : -1; }

LongInt RBReturnRivodadiVersion() { return gSettingsValid ? gSettings.build : -1; }

// Reads the build number directly from any file, without loading it or touching the loaded tables.
// The answer is -1 for a nil pointer, a fork that does not open, a missing settings resource or
// one too short to reach the build field.
LongInt RBReturnRivodadiVersionFSSpec(const FSSpec* file) {
    if (file == nullptr) return -1;
    OpenFork fork;
    if (OpenTheFork(*file, fsRdPerm, fork) != noErr) return -1;
    LongInt build = -1;
    Handle settings = Get1Resource(kRBFileSettingsType, 128);
    if (settings != nullptr) {
        if (GetHandleSize(settings) >= Size(offsetof(RBFileSettingsRec, build) + 4))
            build = BigLongAt(*settings + offsetof(RBFileSettingsRec, build));
        ReleaseResource(settings);
    }
    CloseTheFork(fork);
    return build;
}

void RBReturnRivodadiCopyrightMessage(char* text, std::size_t capacity) {
    if (capacity == 0) return;
    if (!gSettingsValid) {
        text[0] = 0;
        return;
    }
    std::string s(gSettings.copyright.bytes());
    RBLCopyCString(text, capacity, s.c_str());
}

// Copies the dates, already in host order, into the caller's handle. That handle must already have
// the full record size; it is not grown here, and a smaller one gives false.
Boolean RBReturnHolidayDates(Handle dates) {
    if (!gSettingsValid || gHolidays == nullptr || dates == nullptr) return false;
    if (GetHandleSize(dates) < Size(sizeof(RBHolidayDatesRec))) return false;
    std::memcpy(*dates, *gHolidays, sizeof(RBHolidayDatesRec));
    return true;
}

SmallInt RBGetVersion() { return 1; }

// Selects whose overrides apply from now on; nil clears the key. Methods looked up earlier are not
// exchanged, so look them up again after a change of company.
void RBRegisterEIN(const char* ein) { RBLCopyCString(gCompanyKey, sizeof gCompanyKey, ein ? ein : ""); }

// ---------------------------------------------------------------------------
// Look-ups.

RBSimpleMethodHndl ReturnSimpleMethodFromID(LongInt taxItemID) {
    for (Handle h = gUserOverrides; h != nullptr; h = NodeOf<RBUserOverrideNode>(h).nextNode) {
        RBUserOverrideNode& n = NodeOf<RBUserOverrideNode>(h);
        if (n.methodCopy == nullptr) continue;
        if (KeyMatches(n.rec.companyKey) &&
            (**reinterpret_cast<RBSimpleMethodRec**>(n.methodCopy)).taxTypeID == taxItemID)
            return reinterpret_cast<RBSimpleMethodHndl>(n.methodCopy);
    }
    for (Handle h = gSimpleMethods; h != nullptr; h = NodeOf<RBSimpleMethodNode>(h).nextNode)
        if (NodeOf<RBSimpleMethodNode>(h).rec.taxTypeID == taxItemID) return reinterpret_cast<RBSimpleMethodHndl>(h);
    return nullptr;
}

// Compares the handle itself, not the contents, so only a handle obtained from the override list
// counts. Changing a method for which this is false would change it for all companies.
Boolean RBIsUserOverride(RBSimpleMethodHndl method) {
    if (method == nullptr) return false;
    for (Handle h = gUserOverrides; h != nullptr; h = NodeOf<RBUserOverrideNode>(h).nextNode)
        if (NodeOf<RBUserOverrideNode>(h).methodCopy == reinterpret_cast<Handle>(method)) return true;
    return false;
}

RBComplexMethodHndl ReturnComplexMethodFromID(LongInt taxItemID) {
    for (Handle h = gComplexMethods; h != nullptr; h = NodeOf<RBComplexMethodNode>(h).nextNode)
        if (NodeOf<RBComplexMethodNode>(h).rec.taxItemID == taxItemID) return reinterpret_cast<RBComplexMethodHndl>(h);
    return nullptr;
}

RBBaseTaxHndl ReturnBaseTaxFromID(LongInt taxItemID) {
    for (Handle h = gBaseTaxes; h != nullptr; h = NodeOf<RBBaseTaxNode>(h).nextNode)
        if (NodeOf<RBBaseTaxNode>(h).rec.taxItemID == taxItemID) return reinterpret_cast<RBBaseTaxHndl>(h);
    return nullptr;
}

RBLocationHndl ReturnLocationFromID(LongInt locationID) {
    for (Handle h = gLocations; h != nullptr; h = NodeOf<RBLocationNode>(h).nextNode)
        if (NodeOf<RBLocationNode>(h).rec.locationID == locationID) return reinterpret_cast<RBLocationHndl>(h);
    return nullptr;
}

// A tax item can have several tables, so both numbers must match; the first match in file order is
// returned.
RBTableSetHndl ReturnTableFromIDAndNumber(LongInt taxItemID, SmallInt tableNumber) {
    for (Handle h = gTables; h != nullptr; h = NodeOf<RBTableSetNode>(h).nextNode) {
        const RBTableSetRec& t = NodeOf<RBTableSetNode>(h).rec;
        if (t.taxItemID == taxItemID && t.tableNumber == tableNumber) return reinterpret_cast<RBTableSetHndl>(h);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writers.

OSErr SaveUserOverrideSimpleMethod(RBSimpleMethodHndl method) {
    if (method == nullptr) return paramErr;
    RBSimpleMethodRec stored = **method;
    // RBLSwapRecord does not convert this field; zero reads the same in either byte order.
    stored.next = 0;
    RBLSwapRecord(stored);
    OpenFork fork;
    OSErr err = OpenTheFork(gFileSpec, fsRdWrPerm, fork);
    if (err != noErr) return err;
    SmallInt n = Count1Resources(kRBUserOverrideType);
    Handle found = nullptr;
    for (SmallInt i = 0; i < n && found == nullptr; ++i) {
        Handle res = Get1Resource(kRBUserOverrideType, ResID(kRBFirstResID + i));
        if (res == nullptr) continue;
        // Shorter resources cannot hold both the method and the key, so they are never read as a
        // match.
        if (GetHandleSize(res) >= Size(sizeof(RBUserOverrideRec))) {
            Str255 key;
            std::memcpy(&key, *res + offsetof(RBUserOverrideRec, companyKey), sizeof key);
            LongInt id = BigLongAt(*res + offsetof(RBSimpleMethodRec, taxTypeID));
            if (KeyMatches(key) && id == (**method).taxTypeID) {
                found = res;
                break;
            }
        }
        ReleaseResource(res);
    }
    if (found != nullptr) {
        // The method lies at the start of the override record, so this replaces it and leaves the
        // company key behind it unchanged.
        std::memcpy(*found, &stored, sizeof stored);
        ChangedResource(found);
        err = ResError();
        if (err == noErr) {
            WriteResource(found);
            err = ResError();
        }
        ReleaseResource(found);
    } else {
        Handle h = NewHandleClear(Size(sizeof(RBUserOverrideRec)));
        if (h == nullptr) {
            CloseTheFork(fork);
            return memFullErr;
        }
        RBUserOverrideRec& rec = **reinterpret_cast<RBUserOverrideRec**>(h);
        rec.method = stored;
        rec.companyKey = Str255::fromBytes(std::string_view(gCompanyKey, std::strlen(gCompanyKey)));
        // The next free id: 128 + n in a file without gaps, never one in use.
        ResID id = Unique1ID(kRBUserOverrideType);
        AddResource(h, kRBUserOverrideType, id, Str255());
        err = ResError();
        if (err != noErr) {
            // The resource was not added, so the handle is still an ordinary one and is freed as
            // such.
            DisposeHandle(h);
        } else {
            ChangedResource(h);
            WriteResource(h);
            err = ResError();
            if (err != noErr) {
                // Nothing of a failed write stays behind for the next write.
                RemoveResource(h);
                DisposeHandle(h);
            } else {
                ReleaseResource(h);
            }
        }
    }
    // WriteResource writes only the data. The resource map, which makes a new id findable, reaches
    // the file when the fork is updated or closed here.
    CloseTheFork(fork);
    return err;
}

// Adds an override for the current company to the end of the list, without writing the file. The
// returned handle belongs to the list. Look-ups take the first match, so an override already
// present for the same key and tax item would hide this one.
RBSimpleMethodHndl RBAddUserOverrideInMemory(const RBSimpleMethodRec& method) {
    Handle tail = gUserOverrides;
    while (tail != nullptr && NodeOf<RBUserOverrideNode>(tail).nextNode != nullptr)
        tail = NodeOf<RBUserOverrideNode>(tail).nextNode;
    // Allocated before the node, so that running out of memory leaves the list without a node that
    // lacks its copy.
    Handle copy = NewHandle(Size(sizeof(RBSimpleMethodRec)));
    if (copy == nullptr) return nullptr;
    Handle node = AppendNode<RBUserOverrideNode>(gUserOverrides, tail);
    if (node == nullptr) {
        DisposeHandle(copy);
        return nullptr;
    }
    std::memcpy(*copy, &method, sizeof method);
    RBUserOverrideNode& n = NodeOf<RBUserOverrideNode>(node);
    n.rec.method = method;
    n.rec.companyKey = Str255::fromBytes(std::string_view(gCompanyKey, std::strlen(gCompanyKey)));
    n.methodCopy = copy;
    n.nextNode = nullptr;
    return reinterpret_cast<RBSimpleMethodHndl>(copy);
}

// Writes gSettings over the settings resource of the given file. A file without that resource is
// left alone; none is created.
Boolean SaveFileSettings(const FSSpec& file) {
    OpenFork fork;
    if (OpenTheFork(file, fsRdWrPerm, fork) != noErr) return false;
    Handle settings = Get1Resource(kRBFileSettingsType, 128);
    bool present = settings != nullptr;
    if (present) {
        // The swap is done on a copy, because gSettings has to stay in host order for the queries.
        RBFileSettingsRec stored = gSettings;
        RBLSwapRecord(stored);
        if (GetHandleSize(settings) < Size(sizeof stored)) SetHandleSize(settings, Size(sizeof stored));
        // Tested again because growing the handle can fail, and copying then would run past its
        // end. A longer resource keeps its extra bytes.
        if (GetHandleSize(settings) >= Size(sizeof stored)) {
            std::memcpy(*settings, &stored, sizeof stored);
            ChangedResource(settings);
            WriteResource(settings);
        }
        ReleaseResource(settings);
    }
    CloseTheFork(fork);
    return present;
}

// ---------------------------------------------------------------------------

Handle RBFirstSimpleMethod() { return gSimpleMethods; }
// This and the other RBFirst functions return the live head, nil for an empty list. Follow
// nextNode from there, and do not dispose of nodes or keep them past closing.
Handle RBFirstUserOverride() { return gUserOverrides; }
Handle RBFirstComplexMethod() { return gComplexMethods; }
Handle RBFirstLocation() { return gLocations; }
Handle RBFirstTable() { return gTables; }
Handle RBFirstVariable() { return gVariables; }
Handle RBFirstBaseTax() { return gBaseTaxes; }
// Points at the live buffer, so its text changes with the next RBRegisterEIN.
const char* RBCurrentCompanyKey() { return gCompanyKey; }
// May hold defaults or values of an earlier load; RBFileSettingsValid tells whether they come from
// the loaded file.
const RBFileSettingsRec& RBFileSettings() { return gSettings; }
Boolean RBFileSettingsValid() { return gSettingsValid; }
const FSSpec& RBFileSpec() { return gFileSpec; }
