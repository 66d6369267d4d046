/*
 * Answers queries about locations, tax items, simple methods and variables by walking the engine's
 * linked lists of records or looking a record up by id. Results that are lists are built from
 * fresh nodes that own copies of their texts, so the caller must release each one with the
 * matching clear routine. Locations form a tree through their parent fields, and tax items hang on
 * locations, which is how a tax item is traced to a jurisdiction or to the items of its ancestors.
 * Apart from a rate change, which saves a company override and then updates memory, the engine's
 * records are only read.
 */
#include "taxtables/engine/RBQueries.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/MacText.h"
#include "platform/Memory.h"
#include "taxtables/engine/RBConversions.h"
#include "taxtables/engine/RBTaxFile.h"

// Runs parallel to RB_StateName_Array: one index names the same jurisdiction in both, 0 being the
// federal level. Jurisdiction codes are derived from that index, so reordering or inserting an
// entry changes the meaning of codes already stored in records.
const char* const RB_StateAbbv_Array[kRBJurisdictionCount] = {
    "FE", "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS",
    "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
    "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};

const char* const RB_StateName_Array[kRBJurisdictionCount] = {
    "Federal",        "Alabama",       "Alaska",       "Arizona",        "Arkansas",
    "California",     "Colorado",      "Connecticut",  "Delaware",       "District of Columbia",
    "Florida",        "Georgia",       "Hawaii",       "Idaho",          "Illinois",
    "Indiana",        "Iowa",          "Kansas",       "Kentucky",       "Louisiana",
    "Maine",          "Maryland",      "Massachusetts", "Michigan",      "Minnesota",
    "Mississippi",    "Missouri",      "Montana",      "Nebraska",       "Nevada",
    "New Hampshire",  "New Jersey",    "New Mexico",   "New York",       "North Carolina",
    "North Dakota",   "Ohio",          "Oklahoma",     "Oregon",         "Pennsylvania",
    "Puerto Rico",    "Rhode Island",  "South Carolina", "South Dakota", "Tennessee",
    "Texas",          "Utah",          "Vermont",      "Virginia",       "Washington",
    "West Virginia",  "Wisconsin",     "Wyoming"};

namespace {

// A parent field holds the parent's location id plus this base, and 0 for no parent. The children
// of location 7 therefore carry 1031.
constexpr LongInt kParentKeyBase = 1024;

// The location id a parent field names (the field less 1024); false for a
// field of a damaged file whose id would lie below the smallest LongInt.
bool ParentIDOf(LongInt parentField, LongInt& id) {
    // Widened to 64 bits so that a very negative field cannot overflow before the range test. On
    // failure id is left as it was.
    int64_t v = int64_t(parentField) - kParentKeyBase;
    if (v < std::numeric_limits<LongInt>::min()) return false;
    id = LongInt(v);
    return true;
}

template <typename Node>
Node& NodeOf(Handle h) {
    // The reference points into the handle's own block, so h must not be nil and the reference
    // must not outlive the block.
    return **reinterpret_cast<Node**>(h);
}

char* NewText(const Str255& s) { return RBLNewCString(reinterpret_cast<const char*>(s.text), s.size()); }
char* NewText(const std::string& s) { return RBLNewCString(s.data(), s.size()); }

// Takes the pointer by reference and sets it to nil, so freeing the same field twice does no harm.
void FreeText(char*& p) {
    if (p != nullptr) DisposePtr(p);
    p = nullptr;
}

// Appends a new zeroed node of type T to the list at *list; nil when memory is short.
template <typename T>
T** AppendTo(T*** list) {
    // The zeroed block has a nil next, so the node is a valid tail as soon as it is linked, even
    // before its fields are filled.
    T** node = reinterpret_cast<T**>(NewHandleClear(Size(sizeof(T))));
    if (node == nullptr) return nullptr;
    if (*list == nullptr) {
        *list = node;
    } else {
        // Walking to the tail keeps the nodes in the order they were added; the cost of each
        // append grows with the list.
        T** tail = *list;
        while ((**tail).next != nullptr) tail = (**tail).next;
        (**tail).next = node;
    }
    return node;
}

// The parent field is copied raw, still with 1024 added, so a node's parentKey can be compared
// with the key that RBReturnSubLocations takes.
RBLocaleHndl NewLocale(const RBLocationRec& loc) {
    RBLocaleHndl node = reinterpret_cast<RBLocaleHndl>(NewHandleClear(Size(sizeof(RBLocale))));
    if (node == nullptr) return nullptr;
    (**node).locationID = loc.locationID;
    (**node).parentKey = loc.parent;
    (**node).name = NewText(loc.name);
    (**node).next = nullptr;
    return node;
}

void AppendLocale(RBLocaleHndl* list, const RBLocationRec& loc) {
    RBLocaleHndl node = NewLocale(loc);
    // When memory is short this location is left out and the caller's walk goes on, so a list can
    // come back without some entries and no error is reported.
    if (node == nullptr) return;
    if (*list == nullptr) {
        *list = node;
        return;
    }
    RBLocaleHndl tail = *list;
    while ((**tail).next != nullptr) tail = (**tail).next;
    (**tail).next = node;
}

// Expects a fresh node: the text pointers are overwritten without being freed. The new texts
// belong to the node and are released by RBClearTaxList.
void FillTaxItem(RBTaxItem& item, const RBBaseTaxRec& tax) {
    item.taxItemID = tax.taxItemID;
    item.name = NewText(tax.name);
    item.displayName = NewText(tax.displayName);
    auto side = [](LongInt value, Boolean& present, SmallInt& type) {
        // A side field of 0 or 1 means the item lacks that side, and its type becomes -1. From 2
        // upward the type is the field less 2, so 2 gives type 0 and 5 gives type 3.
        present = value > 1;
        type = present ? SmallInt(value - 2) : SmallInt(-1);
    };
    side(tax.incomeSide, item.hasIncome, item.incomeType);
    side(tax.deductionSide, item.hasDeduction, item.deductionType);
    side(tax.employerSide, item.hasEmployer, item.employerType);
    item.formsItemID = SmallInt(tax.formsItemID);
    item.flag5 = RBLFlagBit(tax.flags, kRBBaseTaxFlag5);
    item.next = nullptr;
}

// The last base tax with that id (RBReturnParentLocationFromRBItem's rule).
RBBaseTaxHndl LastBaseTaxWithID(LongInt taxItemID) {
    RBBaseTaxHndl last = nullptr;
    for (Handle h = RBFirstBaseTax(); h != nullptr; h = NodeOf<RBBaseTaxNode>(h).nextNode)
        if (NodeOf<RBBaseTaxNode>(h).rec.taxItemID == taxItemID) last = reinterpret_cast<RBBaseTaxHndl>(h);
    return last;
}

RBVarOptionHndl MakeOption(const std::string& line) {
    RBVarOptionHndl opt = reinterpret_cast<RBVarOptionHndl>(NewHandleClear(Size(sizeof(RBVarOption))));
    if (opt == nullptr) return nullptr;
    // Splits at the first semicolon only: "Single;S" gives title "Single" and value "S", while
    // "a;b;c" gives value "b;c". Without a semicolon, or with one in first place, the value stays
    // nil; "Single;" gives an empty text instead.
    std::size_t semi = line.find(';');
    (**opt).title = NewText(semi == std::string::npos ? line : line.substr(0, semi));
    (**opt).value = (semi != std::string::npos && semi > 0) ? NewText(line.substr(semi + 1)) : nullptr;
    (**opt).next = nullptr;
    return opt;
}

void AppendOption(RBVarDefHndl def, const std::string& line) {
    RBVarOptionHndl opt = MakeOption(line);
    if (opt == nullptr) return;
    if ((**def).options == nullptr) {
        (**def).options = opt;
        return;
    }
    RBVarOptionHndl tail = (**def).options;
    while ((**tail).next != nullptr) tail = (**tail).next;
    (**tail).next = opt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Jurisdictions and locations.

LongInt RBReturnStateID(const char* name) {
    if (name == nullptr) return -1;
    std::size_t len = std::strlen(name);
    for (int i = 0; i < kRBJurisdictionCount; ++i) {
        // The length of the name selects the scale of the result. Up to two characters are matched
        // as an abbreviation and give the jurisdiction code, index plus 2, so "CA" gives 7. Longer
        // names give the plain index, so "California" gives 5. Both comparisons are
        // case-sensitive.
        if (len <= 2) {
            if (std::strcmp(name, RB_StateAbbv_Array[i]) == 0) return i + 2;
        } else if (std::strcmp(name, RB_StateName_Array[i]) == 0) {
            return i;
        }
    }
    return -1;
}

void RBReturnStateAbbr(LongInt index, char abbr[3]) {
    // Expects the table index, not the jurisdiction code. Outside the table all three bytes are
    // cleared, so the caller reads an empty string.
    if (index < 0 || index >= kRBJurisdictionCount) {
        abbr[0] = abbr[1] = abbr[2] = 0;
        return;
    }
    abbr[0] = RB_StateAbbv_Array[index][0];
    abbr[1] = RB_StateAbbv_Array[index][1];
    abbr[2] = 0;
}

// Takes the code as stored in the location records, not the table index. The first location with
// that code wins, and none gives 0, unlike the neighbouring lookups that answer -1.
LongInt RBReturnLocationFromStateID(LongInt code) {
    for (Handle h = RBFirstLocation(); h != nullptr; h = NodeOf<RBLocationNode>(h).nextNode)
        if (NodeOf<RBLocationNode>(h).rec.jurisdiction == code) return NodeOf<RBLocationNode>(h).rec.locationID;
    return 0;
}

LongInt RBReturnLocationFromRBItem(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    return tax ? (**tax).rec.locationID : -1;
}

LongInt RBReturnParentLocationFromRBItem(LongInt taxItemID) {
    RBBaseTaxHndl tax = LastBaseTaxWithID(taxItemID);
    if (tax == nullptr) return -1;
    // Two steps lead to the parent: the item's own location is looked up first, then the id is
    // decoded from that location's parent field.
    RBLocationHndl loc = ReturnLocationFromID((**tax).rec.locationID);
    if (loc == nullptr) return -1;
    LongInt parent = 0;
    return ParentIDOf((**loc).rec.parent, parent) ? parent : -1;
}

LongInt GetStateIDFromTaxItem(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    if (tax == nullptr) return -1;
    RBLocationHndl loc = ReturnLocationFromID((**tax).rec.locationID);
    if (loc == nullptr) return -1;
    LongInt code = (**loc).rec.jurisdiction;
    // The two smallest codes of a damaged file have no index: none.
    if (code < std::numeric_limits<LongInt>::min() + 2) return -1;
    // Turns the stored code into an index of the state tables: 7 becomes 5, California. Codes 1
    // and 2 both become 0, the federal entry.
    return code == 1 ? 0 : code - 2;
}

LongInt RBReturnStateIDFromRBItem(LongInt taxItemID) { return GetStateIDFromTaxItem(taxItemID); }

// The key is a raw parent field, that is the location's id plus 1024: pass 1031 for the children
// of location 7. Whatever *list held before is overwritten, not released, so clear an old list
// first.
Boolean RBReturnSubLocations(LongInt key, RBLocaleHndl* list) {
    *list = nullptr;
    for (Handle h = RBFirstLocation(); h != nullptr; h = NodeOf<RBLocationNode>(h).nextNode)
        if (NodeOf<RBLocationNode>(h).rec.parent == key) AppendLocale(list, NodeOf<RBLocationNode>(h).rec);
    RBHandleSubLocationSort(list);
    return *list != nullptr;
}

// An insertion sort that relinks the existing nodes and allocates nothing. The order is that of
// strcmp, by byte value, so capitals come before small letters.
void RBHandleSubLocationSort(RBLocaleHndl* list) {
    RBLocaleHndl sorted = nullptr;
    RBLocaleHndl node = *list;
    while (node != nullptr) {
        // The successor must be saved before the node is relinked, since its next field is about
        // to point into the sorted list.
        RBLocaleHndl next = (**node).next;
        (**node).next = nullptr;
        const char* name = (**node).name ? (**node).name : "";
        // After every node whose name is less than or equal to this one.
        RBLocaleHndl prev = nullptr;
        RBLocaleHndl cur = sorted;
        while (cur != nullptr) {
            const char* other = (**cur).name ? (**cur).name : "";
            // Stopping only at a strictly greater name puts equal names after one another in their
            // original order, which keeps the sort stable.
            if (std::strcmp(other, name) > 0) break;
            prev = cur;
            cur = (**cur).next;
        }
        (**node).next = cur;
        if (prev == nullptr)
            sorted = node;
        else
            (**prev).next = node;
        node = next;
    }
    *list = sorted;
}

void RBClearLocationList(RBLocaleHndl* list) {
    if (list == nullptr) return;
    RBLocaleHndl node = *list;
    while (node != nullptr) {
        // Read before the node is disposed of, because the link lives in the block being freed.
        RBLocaleHndl next = (**node).next;
        FreeText((**node).name);
        DisposeHandle(reinterpret_cast<Handle>(node));
        node = next;
    }
    *list = nullptr;
}

// Keeps the order of the engine's list; unlike RBReturnSubLocations, it does not sort by name.
void RBReturnAllLocations(RBLocaleHndl* list) {
    *list = nullptr;
    for (Handle h = RBFirstLocation(); h != nullptr; h = NodeOf<RBLocationNode>(h).nextNode)
        AppendLocale(list, NodeOf<RBLocationNode>(h).rec);
}

Boolean RBReturnParentLocations(LongInt locationID, RBLocaleHndl* list) {
    *list = nullptr;
    RBLocationHndl loc = ReturnLocationFromID(locationID);
    // A chain of parents is at most as long as the list of locations.
    int guard = 0;
    for (Handle h = RBFirstLocation(); h != nullptr; h = NodeOf<RBLocationNode>(h).nextNode) ++guard;
    LongInt parent = 0;
    // The result runs from the nearest parent outward and leaves out the starting location. If two
    // locations name each other as parent, the guard starts at 2, so a query on the first yields
    // the second, then the first, and stops. A parent id that is not found also ends the walk.
    while (loc != nullptr && (**loc).rec.parent != 0 && guard-- > 0) {
        loc = ParentIDOf((**loc).rec.parent, parent) ? ReturnLocationFromID(parent) : nullptr;
        if (loc != nullptr) AppendLocale(list, (**loc).rec);
    }
    return *list != nullptr;
}

// Like RBReturnSubLocations, this expects the raw parent field value, the id plus 1024.
Boolean RBLocationHasSublocations(LongInt key) {
    for (Handle h = RBFirstLocation(); h != nullptr; h = NodeOf<RBLocationNode>(h).nextNode)
        if (NodeOf<RBLocationNode>(h).rec.parent == key) return true;
    return false;
}

// The first location in the engine's list is taken as the root; its parent field is not checked.
LongInt RBReturnRootID() {
    Handle h = RBFirstLocation();
    return h ? NodeOf<RBLocationNode>(h).rec.locationID : -1;
}

void RBReturnLocationName(LongInt locationID, char* name, std::size_t capacity) {
    // With no room even for the terminating zero, the buffer is not touched. An unknown id
    // otherwise yields an empty name.
    if (capacity == 0) return;
    RBLocationHndl loc = ReturnLocationFromID(locationID);
    std::string s = loc ? std::string((**loc).rec.name.bytes()) : std::string();
    RBLCopyCString(name, capacity, s.c_str());
}

Boolean RBLocationHasItems(LongInt locationID) {
    for (Handle h = RBFirstBaseTax(); h != nullptr; h = NodeOf<RBBaseTaxNode>(h).nextNode)
        if (NodeOf<RBBaseTaxNode>(h).rec.locationID == locationID) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Tax items.

Boolean RBLocationReturnTaxItems(LongInt locationID, Boolean withParents, RBTaxItemHndl* list) {
    *list = nullptr;
    // The list is emptied first because the routine called here only appends to what it is given.
    RBLocationReturnTaxItemsReentry(locationID, withParents, list);
    return *list != nullptr;
}

void RBLocationReturnTaxItemsReentry(LongInt locationID, Boolean withParents, RBTaxItemHndl* list) {
    // The chain of ancestors is walked iteratively and is at most as long as
    // the list of locations, so a file whose parents form a cycle still ends.
    int guard = 1;
    // Starting from 1 allows for the location itself in addition to its ancestors.
    for (Handle h = RBFirstLocation(); h != nullptr; h = NodeOf<RBLocationNode>(h).nextNode) ++guard;
    LongInt current = locationID;
    while (guard-- > 0) {
        // The location's own items come first, followed by those of each ancestor, nearest first.
        // They are appended before the location is looked up, so items filed under an id without a
        // location record are still returned.
        RBLocationAppendTaxItems(current, list);
        if (!withParents) return;
        RBLocationHndl loc = ReturnLocationFromID(current);
        // The order of these tests matters: 0 has to be caught as the top of the tree before
        // decoding, which would turn it into -1024. ParentIDOf also moves current up to the parent
        // for the next round.
        if (loc == nullptr || (**loc).rec.parent == 0 || !ParentIDOf((**loc).rec.parent, current)) return;
    }
}

void RBLocationAppendTaxItems(LongInt locationID, RBTaxItemHndl* list) {
    for (Handle h = RBFirstBaseTax(); h != nullptr; h = NodeOf<RBBaseTaxNode>(h).nextNode) {
        const RBBaseTaxRec& tax = NodeOf<RBBaseTaxNode>(h).rec;
        if (tax.locationID != locationID) continue;
        RBTaxItemHndl item = AppendTo(list);
        // When memory runs out, the items gathered so far stay in the list.
        if (item == nullptr) return;
        RBBaseTaxRec copy = tax;
        FillTaxItem(**item, copy);
    }
}

// Frees both texts of each node before the node itself, then sets the caller's pointer to nil, so
// a second call finds an empty list.
void RBClearTaxList(RBTaxItemHndl* list) {
    if (list == nullptr) return;
    RBTaxItemHndl node = *list;
    while (node != nullptr) {
        RBTaxItemHndl next = (**node).next;
        FreeText((**node).name);
        FreeText((**node).displayName);
        DisposeHandle(reinterpret_cast<Handle>(node));
        node = next;
    }
    *list = nullptr;
}

RBTaxItemHndl RBReturnTaxItem(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    if (tax == nullptr) return nullptr;
    // The item is a list of one with a nil next, owned by the caller, so RBClearTaxList can
    // release it.
    RBTaxItemHndl item = reinterpret_cast<RBTaxItemHndl>(NewHandleClear(Size(sizeof(RBTaxItem))));
    if (item == nullptr) return nullptr;
    RBBaseTaxRec copy = (**tax).rec;
    FillTaxItem(**item, copy);
    return item;
}

Boolean RBTaxItemIsSupported(LongInt taxItemID) { return ReturnBaseTaxFromID(taxItemID) != nullptr; }

Boolean RBTaxItemIsIncome(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    // Uses the same threshold as FillTaxItem, so the answer agrees with hasIncome in the item
    // lists. An unknown item answers false.
    return tax && (**tax).rec.incomeSide > 1;
}

Boolean RBTaxItemIsDeduction(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    return tax && (**tax).rec.deductionSide > 1;
}

Boolean RBTaxItemIsEmployer(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    return tax && (**tax).rec.employerSide > 1;
}

Boolean RBTaxItemReturnName(LongInt taxItemID, char* name, std::size_t capacity) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    // An unknown item leaves the caller's buffer unchanged, so the result must be checked before
    // the name is read. The text copied on success is the display name.
    if (tax == nullptr) return false;
    std::string s((**tax).rec.displayName.bytes());
    RBLCopyCString(name, capacity, s.c_str());
    return true;
}

LongInt RBReturnTaxItemPIMID(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    // Only the low 16 bits of the field count, read as a signed number: 65535 gives -1 and 70000
    // gives 4464. An unknown item gives 0.
    return tax ? LongInt(SmallInt(uint16_t((**tax).rec.formsItemID))) : 0;
}

Boolean RBTaxItemCanBeChanged(LongInt taxItemID) {
    RBBaseTaxHndl tax = ReturnBaseTaxFromID(taxItemID);
    // Two conditions must hold: the base tax is flagged as simple, and its simple method is
    // flagged as open to change by the user.
    if (tax == nullptr || !RBLFlagBit((**tax).rec.flags, kRBBaseTaxSimple)) return false;
    RBSimpleMethodHndl m = ReturnSimpleMethodFromID(taxItemID);
    return m && RBLFlagBit((**m).flags, kRBSimpleUserChangeable);
}

double RBReturnTaxItemRate(LongInt taxItemID, Boolean employee) {
    RBSimpleMethodHndl m = ReturnSimpleMethodFromID(taxItemID);
    // An item without a simple method gives the same 0.0 as a true rate of zero.
    // RBTaxReturnRateAndLimit tells the two apart through its result.
    if (m == nullptr) return 0.0;
    return employee ? (**m).rateEmpE : (**m).rateEmpR;
}

double RBReturnTaxItemLimit(LongInt taxItemID, Boolean employee) {
    RBSimpleMethodHndl m = ReturnSimpleMethodFromID(taxItemID);
    if (m == nullptr) return 0.0;
    return employee ? (**m).limitEmpE : (**m).limitEmpR;
}

double RBReturnTaxItemRateAbove(LongInt taxItemID, Boolean employee) {
    RBSimpleMethodHndl m = ReturnSimpleMethodFromID(taxItemID);
    if (m == nullptr) return 0.0;
    return employee ? (**m).rateAboveEmpE : (**m).rateAboveEmpR;
}

Boolean RBTaxReturnRateAndLimit(LongInt taxItemID, Boolean employee, double* rate, double* limit) {
    RBSimpleMethodHndl m = ReturnSimpleMethodFromID(taxItemID);
    if (m == nullptr) return false;
    // Either output pointer may be nil when the caller wants only the other value. If the item has
    // no simple method, neither is written.
    if (rate) *rate = employee ? (**m).rateEmpE : (**m).rateEmpR;
    if (limit) *limit = employee ? (**m).limitEmpE : (**m).limitEmpR;
    return true;
}

Boolean RBChangeTaxItemRate(LongInt taxItemID, double rate, Boolean employee) {
    RBSimpleMethodHndl m = ReturnSimpleMethodFromID(taxItemID);
    if (m == nullptr) return false;
    // The flag is checked before anything is saved, so a refused change leaves both the file and
    // memory as they were.
    if (!RBLFlagBit((**m).flags, kRBSimpleUserChangeable)) return false;
    // The company's own values: a copy of the method that applies to it now.
    // The file's method is shared by every company and is never changed here.
    RBSimpleMethodRec changed = **m;
    if (employee)
        changed.rateEmpE = rate;
    else
        changed.rateEmpR = rate;
    // The save routine expects a pointer to a pointer, the shape of a handle. This one is made
    // from locals on the stack, so it is valid only during the call and is no real Memory Manager
    // handle.
    RBSimpleMethodRec* staging = &changed;
    // Saving comes before any change in memory: if it fails, calculations go on with the old rate
    // instead of one that was never stored.
    if (SaveUserOverrideSimpleMethod(&staging) != noErr) return false;
    // An override that already exists is updated in place; adding another would leave two for the
    // same item.
    if (RBIsUserOverride(m)) {
        **m = changed;
        return true;
    }
    // A company without an override now has one, in memory as in the file.
    RBAddUserOverrideInMemory(changed);
    return true;
}

// ---------------------------------------------------------------------------
// Variable definitions.

Boolean RBGetVariableDefinitions(LongInt taxItemID, RBVarDefHndl* list) {
    *list = nullptr;
    for (Handle h = RBFirstVariable(); h != nullptr; h = NodeOf<RBVariableNode>(h).nextNode) {
        // A copy rather than a reference, so the allocations below work from a stable record.
        const RBVariableRec rec = NodeOf<RBVariableNode>(h).rec;
        if (rec.taxItemID != taxItemID) continue;
        RBVarDefHndl def = AppendTo(list);
        // Short memory ends the search, and definitions already collected are still returned. The
        // node is linked before it is filled, so RBClearVarDefList can reach whatever it comes to
        // own.
        if (def == nullptr) break;
        (**def).variableID = rec.variableID;
        (**def).title = NewText(rec.title);
        (**def).text2 = NewText(rec.text2);
        (**def).defaultValue = NewText(rec.defaultValue);
        // The name field is a fixed six bytes. Writing zero to the last one guarantees termination
        // and limits names to five characters.
        std::memcpy((**def).name, rec.name, 6);
        (**def).name[5] = 0;
        (**def).reserved = nullptr;
        (**def).value = rec.value774;
        (**def).entryKind = rec.entryKind;
        (**def).options = nullptr;
        (**def).next = nullptr;
        Handle options = NodeOf<RBVariableNode>(h).options;
        if (options == nullptr) continue;
        // The options block is taken by its handle size, not up to a terminating zero, and copied
        // so that the allocations made for each option cannot disturb the scan.
        std::string text(*options, std::size_t(GetHandleSize(options)));
        std::string line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // Lines end with a carriage return (a line feed is taken as one,
            // and one directly after a carriage return is passed over).
            if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
            if (c == '\r' || c == '\n') {
                // An empty line in the middle of the text still makes an option, one with an empty
                // title and a nil value, so the options keep their line positions.
                AppendOption(def, line);
                line.clear();
            } else if (line.size() < 255) {
                line += c;
            }
        }
        // Covers a last line with no terminator. Text that ends in a carriage return leaves line
        // empty here, so no extra option is added.
        if (!line.empty()) AppendOption(def, line);
    }
    return *list != nullptr;
}

void RBClearVarDefList(RBVarDefHndl* list) {
    if (list == nullptr) return;
    RBVarDefHndl def = *list;
    while (def != nullptr) {
        RBVarDefHndl next = (**def).next;
        // The options hang only on their definition, so they are released first; once the
        // definition is disposed of, nothing else would lead to them.
        RBVarOptionHndl opt = (**def).options;
        while (opt != nullptr) {
            RBVarOptionHndl nextOpt = (**opt).next;
            FreeText((**opt).title);
            FreeText((**opt).value);
            DisposeHandle(reinterpret_cast<Handle>(opt));
            opt = nextOpt;
        }
        FreeText((**def).title);
        FreeText((**def).text2);
        FreeText((**def).defaultValue);
        DisposeHandle(reinterpret_cast<Handle>(def));
        def = next;
    }
    *list = nullptr;
}
