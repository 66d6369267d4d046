#include "company/DiskUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/FlexPlan.h"
#include "benefits/HoursCalculators.h"
#include "calc/JobCosting.h"
#include "calc/V11CalcUtils.h"
#include "company/NewTypes.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Seal.h"
#include "platform/KeptCopies.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

double DISKUTILS_ORIGGENERALPAY = 0.0;
SmallInt DISKUTILS_LASTPERIOD = 0;
SmallInt DISKUTILS_LASTSTATUS = 0;
Handle DISKUTILS_CURRENTOT = nullptr;
Handle DISKUTILS_G_V14HRDATA = nullptr;
bool DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;
MenuRef DISKUTILS_OTMENUS[2] = {};

namespace {

// ---- Small helpers -----------------------------------------------------------

// Alerts of the employee file.
constexpr SmallInt kAccessAlert = 719;
constexpr SmallInt kMessageAlert = 1045;
constexpr SmallInt kQuestionAlert = 1041;

// The menus of the employee routines, by id.
constexpr SmallInt kPeriodMenuID = 20;
constexpr SmallInt kStatusMenuID = 19;
constexpr SmallInt kEmployeeMenuID = 1001;
constexpr SmallInt kEmployeeCommandsMenuID = 1003;
constexpr SmallInt kListsMenuID = 70;
// The menu-table slots of the two pop-up menus (the last slot and the one before it).
constexpr int kPeriodMenuSlot = kTheMenuSlots;
constexpr int kStatusMenuSlot = kTheMenuSlots - 1;

// Flag bits tested here.
constexpr SmallInt kNewRecordOpenedBit = efOpened;
constexpr SmallInt kRaiseScheduledBit = 10;      // version10DataRec::flags
constexpr SmallInt kRateFollowsRegularBit = 14;  // OtherRecord::methodWord of an income
constexpr SmallInt kUpperLimitBit = 17;          // OtherRecord::methodWord
constexpr SmallInt kWageBaseBit = 30;
constexpr SmallInt kRowOldOrderBit = 1;        // YTDRecord::empFlags of a version-1 deduction row
constexpr SmallInt kRowNotInGrossBit = 11;     // YTDRecord::empFlags
constexpr SmallInt kRowNotInNetBit = 15;
constexpr SmallInt kRowAnniversaryBit = 20;

bool Same(const Str255& a, const char* b) { return EqualString(a, Str255(b), false, false); }

DefaultBlock* Defaults() { return GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr; }

unsigned long Now() {
    unsigned long now = 0;
    GetDateTime(&now);
    return now;
}

bool IsTemplateName(const Str255& name) {
    return Same(name, kDefaultStationeryName) || Same(name, kMCStationeryName);
}

// Tells the person that an employee file is damaged and was not opened.
void TellDamagedEmployeeFile(const Str255& name, const char* why) {
    const std::string text = "The employee file \"" + name.utf8() + "\" is damaged: " + why +
                             ".  It was not opened, and no check of it can be posted until it is restored from a "
                             "backup.";
    LogFailure("Damaged employee file: " + std::string(name.bytes()), KeepTheErr(ioErr));
    ParamText(Str255::fromBytes(text), Str255(), Str255(), Str255());
    StopAlert(kMessageAlert, nullptr);
}

// The item file of a kind: DefaultBlock file-name entries 3 to 5, item folder.
Str255 ItemFileName(SmallInt kind) {
    DefaultBlock* d = Defaults();
    if (!d || kind < kItemIncome || kind > kItemEmployer) return Str255();
    return Str255(d->fileNames[kFileIncomeItems + kind - kItemIncome]);
}

// ---- Forks ---------------------------------------------------------------------


// The data fork of a file, open for the time of a scope.
class DataFork {
public:
    DataFork(const Str255& name, LongInt dirID, SignedByte permission) {
        FSSpec spec;
        err_ = DISKUTILS_EMPLOYEEFILESPEC(name, dirID, &spec);
        if (err_ == noErr) err_ = FSpOpenDF(&spec, permission, &ref_);
        if (err_ != noErr) ref_ = 0;
        KeepTheErr(err_);
    }
    ~DataFork() { close(); }
    DataFork(const DataFork&) = delete;
    DataFork& operator=(const DataFork&) = delete;

    bool ok() const { return ref_ > 0; }
    OSErr error() const { return err_; }
    SmallInt ref() const { return ref_; }
    void close() {
        if (ref_ > 0) FSClose(ref_);
        ref_ = 0;
    }
    // Reads one record of the type; noErr only when all of it was read.
    OSErr read(void* buffer, LongInt size, const char* typeName) const {
        LongInt count = size;
        OSErr err = KeepTheErr(PAYROLLVARIABLES_ADJREAD(ref_, &count, buffer, Str255(typeName)));
        if (err == noErr && count != size) err = KeepTheErr(eofErr);
        return err;
    }
    OSErr write(const void* buffer, LongInt size, const char* typeName) const {
        LongInt count = size;
        OSErr err = KeepTheErr(PAYROLLVARIABLES_ADJWRITE(ref_, &count, buffer, Str255(typeName)));
        if (err == noErr && count != size) err = KeepTheErr(ioErr);
        return err;
    }

private:
    SmallInt ref_ = 0;
    OSErr err_ = noErr;
};

// ---- Resources of the current resource file ----------------------------------

// Writes a record as resource (type, id) of the current resource file: the
// existing resource is given the bytes, a missing one is added with an
// empty name. The handle is converted to stored order, written and released.
OSErr PutResource(ResType type, ResID id, const char* typeName, const void* data, Size size) {
    Handle h = Get1Resource(type, id);
    bool added = false;
    if (h) {
        SetHandleSize(h, size);
        if (MemError() != noErr) {
            ReleaseResource(h);
            return KeepTheErr(memFullErr);
        }
    } else {
        h = NewHandle(size);
        if (!h) return KeepTheErr(memFullErr);
        added = true;
    }
    std::memcpy(*h, data, std::size_t(size));
    if (added) {
        AddResource(h, type, id, Str255());
        if (ResError() != noErr) {
            OSErr err = ResError();
            DisposeHandle(h);
            return KeepTheErr(err);
        }
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
    OSErr err = ResError();
    WriteResource(h);
    if (err == noErr) err = ResError();
    ReleaseResource(h);
    return KeepTheErr(err);
}

// A detached copy, in host order, of resource (type, id) of the current file; nil when missing.
Handle TakeResource(ResType type, ResID id, const char* typeName) {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(type, id, Str255(typeName));
    if (h) DetachResource(h);
    return h;
}

// The text of a "StringHandle" resource of the current file (empty when missing).
Str255 StringResource(ResType type, ResID id) {
    Str255 text;
    Handle h = Get1Resource(type, id);
    if (!h) return text;
    Size size = GetHandleSize(h);
    if (size > 0) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
        std::size_t n = std::min<std::size_t>(p[0], std::size_t(size - 1));
        text = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 1), n));
    }
    ReleaseResource(h);
    return text;
}

Handle NewRecordHandle(Size size) { return NewHandleClear(size); }

template <typename T>
T& Rec(Handle h) {
    return **TypedHandle<T>(h);
}

void Dispose(Handle& h) {
    if (h) DisposeHandle(h);
    h = nullptr;
}

// ---- Item nodes ----------------------------------------------------------------

RecInMemHndl NewNode() { return TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem))); }

void Append(RecInMemHndl& head, RecInMemHndl& tail, RecInMemHndl node) {
    if (!head) {
        head = node;
    } else if (tail) {
        (**tail).next = node;
    }
    tail = node;
}

RecInMemHndl TailOf(RecInMemHndl head) {
    RecInMemHndl tail = head;
    while (tail && (**tail).next) tail = (**tail).next;
    return tail;
}

RecInMemHndl& UsedChain(SmallInt kind) {
    if (kind == kItemDeduction) return GLOBALVARIABLES_FIRSTWITHHOLDING;
    if (kind == kItemEmployer) return GLOBALVARIABLES_FIRSTEMPLOYER;
    return GLOBALVARIABLES_FIRSTINCOME;
}

RecInMemHndl& IgnoredChain(SmallInt kind) {
    if (kind == kItemDeduction) return GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING;
    if (kind == kItemEmployer) return GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER;
    return GLOBALVARIABLES_G_IGNOREDFIRSTINCOME;
}

void ClearTotals(RecInMem& n) { n.ytdAmount = n.fytdAmount = n.ytdHours = n.fytdHours = n.ytdWages = n.ytdSpare = 0; }

bool IsIncomeTaxDeduction(LongInt typeWord) {
    return BITCHECKER_DEDISFEDERAL(typeWord) || BITCHECKER_DEDISSTATE(typeWord) || BITCHECKER_DEDISLOCAL(typeWord);
}

// Deductions that are not income taxes and employer items whose upper limit
// caps the wages: their Double at 26 sums what was paid toward the goal.
bool IsGoalItem(const RecInMem& n) {
    if (n.rec.kind == kItemDeduction && IsIncomeTaxDeduction(n.rec.typeWord)) return false;
    return CARBONSUPPORT_BTST(n.rec.methodWord, kUpperLimitBit) && CARBONSUPPORT_BTST(n.rec.methodWord, kWageBaseBit);
}

bool ItemsOfFile(SmallInt kind, std::vector<IncWithRec>& items);

// The titles of the items of the item files, for the items of one employee
// file: each item file is looked at once for all of them (through the kept
// copy of the pass), not once for each item.
class ItemTitles {
public:
    // The title of item `index` of the item file of `kind`; empty when it cannot be read.
    PStr<32> of(SmallInt kind, SmallInt index) {
        if (kind >= kItemIncome && kind <= kItemEmployer && index >= 0) {
            std::optional<std::vector<IncWithRec>>& items = files_[std::size_t(kind - kItemIncome)];
            if (!items) {
                items.emplace();
                if (!ItemsOfFile(kind, *items)) items->clear();
            }
            if (std::size_t(index) < items->size()) {
                KeepTheErr(noErr);
                return (*items)[std::size_t(index)].title;
            }
        }
        // (One the whole file does not give is read alone, with the error that gives.)
        IncWithRec item{};
        if (diskutils::ReadItemDefinition(kind, index, item) != noErr) return PStr<32>();
        return item.title;
    }

private:
    std::array<std::optional<std::vector<IncWithRec>>, 3> files_;
};

// The exemption (shelter) list 'peXp' id of the employee file, in host order.
Handle LoadShelterList(LongInt id, const Str255& name, LongInt folder) {
    if (id == 0) return nullptr;
    diskutils::EmployeeResFork fork(name, folder, fsRdWrShPerm);
    if (!fork.ok()) return nullptr;
    Handle h = Get1Resource(kExemptionListType, ResID(id));
    if (!h) return nullptr;
    DetachResource(h);
    BITCHECKER_PACKEDHANDLEBIGTOHOST(h);
    return h;
}

// The regular pay node's rate as a rate per hour (salaried: per period hours).
double RegularHourlyRate(const RecInMem& regular, SmallInt payPeriod) {
    double r = regular.rec.amount;
    if (BITCHECKER_INCISSALARY(regular.rec.typeWord)) {
        double h = diskutils::PayPeriodHours(payPeriod);
        if (h > 0.0) r /= h;
    }
    return r;
}

void SetIncomeWorkingValues(RecInMem& n, double rate) {
    LongInt& typeWord = n.rec.typeWord;
    n.rec.amount = rate;
    n.entryValue = BITCHECKER_INCISPERSOMETHING(typeWord) ? n.rec.extra : n.rec.amount;
    n.entryUnits = 0.0;
    ClearTotals(n);
    if (BITCHECKER_INCISVACATION(typeWord) || BITCHECKER_INCISHOLIDAY(typeWord) || BITCHECKER_INCISPERSONAL(typeWord) ||
        BITCHECKER_INCISSICK(typeWord)) {
        BITCHECKER_CHANGEINCSALARYBIT(typeWord, false);
        BITCHECKER_CHANGEINCHOURLYBIT(typeWord, true);
        n.entryValue = n.rec.extra;
    }
    if (!BITCHECKER_INCISPERSOMETHING(typeWord)) n.entryUnits = n.rec.extra;
}

// The rate of an income by its rate rules (each later rule wins); every
// rule that applies also makes the income hourly.
double IncomeRate(OtherRecord& rec, double regularRate) {
    double rate = rec.amount;
    auto hourly = [&](double r) {
        rate = r;
        BITCHECKER_CHANGEINCHOURLYBIT(rec.typeWord, true);
    };
    if (CARBONSUPPORT_BTST(rec.methodWord, kRateFollowsRegularBit)) hourly(regularRate);
    if (BITCHECKER_INCISDIFFERENTIAL1(rec.typeWord)) hourly(regularRate * rec.limitOrFactor);
    if (BITCHECKER_INCISDIFFERENTIAL2(rec.typeWord)) hourly(regularRate * rec.limitOrFactor + rec.diffAmount / 100.0);
    if (BITCHECKER_INCISDIFFERENTIAL3(rec.typeWord)) hourly(regularRate);
    if (BITCHECKER_INCISDIFFERENTIAL4(rec.typeWord)) hourly(rec.diffAmount / 100.0 + regularRate);
    return rate;
}

// ---- Pay-history totals -----------------------------------------------------------

struct RowSums {
    int64_t amount;  // A
    int64_t hours;   // H
};

// (In 64 bits: three fields of a row may each hold up to a LongInt.)
RowSums SumsOf(const YTDRecord& row) {
    return RowSums{int64_t(row.amount) + row.amount2 + row.amount3, int64_t(row.hours) + row.hours2 + row.hours3};
}

void AddGrossAndNet(const YTDRecord& row, bool inYTD, bool inFYTD) {
    const int64_t a = SumsOf(row).amount;
    if (row.kind == ytdDeduction) {
        const bool exempt = BITCHECKER_DEDISEXEMPT(row.exemption);
        if (inYTD) {
            NEWTYPES_YTDNET -= row.amount;
            if (exempt) NEWTYPES_YTDADJGROSS -= row.amount;
        }
        if (inFYTD) {
            NEWTYPES_FYTDNET -= row.amount;
            if (exempt) NEWTYPES_FYTDADJGROSS -= row.amount;
        }
        return;
    }
    if (row.kind == ytdEmployer) return;
    if (BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord)) return;
    DefaultBlock* d = Defaults();
    const bool kind4Counts = d && CARBONSUPPORT_BTST(d->prefFlags, pfKind4InGrossNet);
    if (CARBONSUPPORT_BTST(row.empFlags, kRowNotInGrossBit) && !kind4Counts) return;
    const bool inNet = !CARBONSUPPORT_BTST(row.empFlags, kRowNotInNetBit);
    if (inYTD) {
        NEWTYPES_YTDGROSS += a;
        if (inNet) NEWTYPES_YTDNET += a;
        NEWTYPES_YTDADJGROSS += a;
    }
    if (inFYTD) {
        NEWTYPES_FYTDGROSS += a;
        if (inNet) NEWTYPES_FYTDNET += a;
        NEWTYPES_FYTDADJGROSS += a;
    }
}

void AddGeneralTotals(const YTDRecord& row, bool inYTD, bool inFYTD) {
    const RowSums s = SumsOf(row);
    struct Target {
        int64_t* ytd;
        int64_t* ytdHours;
        int64_t* fytd;
        int64_t* fytdHours;
    };
    Target t{};
    switch (row.item) {
        case ytdCodeRegular:
            t = {&NEWTYPES_GENYTD, &NEWTYPES_GENHOURSYTD, &NEWTYPES_GENFYTD, &NEWTYPES_GENHOURSFYTD};
            break;
        case ytdCodeOvertime:
            t = {&NEWTYPES_GENOTYTD, &NEWTYPES_GENOTHOURSYTD, &NEWTYPES_GENOTFYTD, &NEWTYPES_GENOTHOURSFYTD};
            break;
        case ytdCodeDoubleOvertime:
            t = {&NEWTYPES_GENDOTYTD, &NEWTYPES_GENDOTHOURSYTD, &NEWTYPES_GENDOTFYTD, &NEWTYPES_GENDOTHOURSFYTD};
            break;
        case ytdCodeCommission:
            t = {&NEWTYPES_GENCOMMYTD, nullptr, &NEWTYPES_GENCOMMFYTD, nullptr};
            break;
        case ytdCodeBonus:
            t = {&NEWTYPES_GENBONYTD, nullptr, &NEWTYPES_GENBONFYTD, nullptr};
            break;
        case ytdCodeEICPayment:
            t = {&NEWTYPES_EICPAYMENTYTD, nullptr, &NEWTYPES_EICPAYMENTFYTD, nullptr};
            break;
        default:
            return;  // other codes add to no general total
    }
    if (inYTD) {
        *t.ytd += s.amount;
        if (t.ytdHours) *t.ytdHours += s.hours;
    }
    if (inFYTD) {
        *t.fytd += s.amount;
        if (t.fytdHours) *t.fytdHours += s.hours;
    }
}

// Adds a row to every node of a chain that has the row's item index.
// goalWages: a goal item's extra gathers the wages of its rows (when loading).
void AddRowToChain(RecInMemHndl head, const YTDRecord& row, LongWord date, bool inYTD, bool inFYTD, bool ignored,
                   bool goalWages = true) {
    const RowSums s = SumsOf(row);
    const bool anniversary = row.kind == ytdIncome && CARBONSUPPORT_BTST(row.empFlags, kRowAnniversaryBit);
    for (RecInMemHndl h = head; h; h = (**h).next) {
        RecInMem& n = **h;
        // The built-in pay lines carry codes, not item indexes.
        if (n.rec.kind == kItemGeneral || n.rec.itemIndex != row.item) continue;
        if (inYTD) {
            n.ytdAmount += s.amount;
            n.ytdHours += s.hours;
            n.ytdWages += diskutils::WagesOfRow(row);
            if (goalWages && (row.kind == ytdDeduction || row.kind == ytdEmployer) && IsGoalItem(n))
                n.rec.extra += (row.rate + row.hours) / 100.0;
        }
        if (inFYTD) {
            n.fytdAmount += s.amount;
            n.fytdHours += s.hours;
        }
        if (anniversary) {
            if (ignored) {
                if (!inYTD) n.ytdHours += s.hours;
            } else {
                const bool inAnniversary = UTILITIES_DATEINANNIVYEAR(date);
                if (inAnniversary && !inYTD) n.ytdHours += s.hours;
                if (inYTD && !inAnniversary) n.ytdHours -= s.hours;
            }
        }
    }
}

void ReadPayHistoryTotals(const Str255& name, LongInt folder) {
    const Str255 recsName = DISKUTILS_RECSNAME(name);
    DataFork rows(recsName, folder, fsRdPerm);
    if (!rows.ok()) return;
    diskutils::EmployeeResFork index(recsName, folder, fsRdWrShPerm);
    if (!index.ok()) return;
    const SmallInt count = Count1Resources(kYTDIndexType);
    LongInt length = 0;
    if (KeepTheErr(GetEOF(rows.ref(), &length)) != noErr) return;
    // Every check's rows come from one read of the data fork.
    static const Str255 indexType("YTDIndexHndl"), rowType("YTDRecord");
    constexpr LongInt kRowSize = LongInt(sizeof(YTDRecord));
    std::vector<uint8_t> stored(std::size_t(std::max<LongInt>(length, 0)));
    if (!stored.empty()) {
        LongInt got = length;
        OSErr err = SetFPos(rows.ref(), fsFromStart, 0);
        if (err == noErr) err = FSRead(rows.ref(), &got, stored.data());
        if (err == noErr && got != length) err = eofErr;
        KeepTheErr(err);
        stored.resize(std::size_t(std::clamp<LongInt>(got, 0, length)));
        length = LongInt(stored.size());
    }
    std::vector<YTDRecord> block;
    for (SmallInt c = 1; c <= count; ++c) {
        index.use();
        // This file's own index only: another open pay history must not stand in for a missing one.
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, c, indexType);
        if (!h) continue;
        DetachResource(h);
        YTDIndexRec ix{};
        std::memcpy(&ix, *h, std::min<std::size_t>(sizeof ix, std::size_t(GetHandleSize(h))));
        DisposeHandle(h);
        const LongInt n = YTDRowCount(ix);
        if (n <= 0) continue;
        // The check's rows, as far as the fork holds them whole.
        const LongInt inside = PayrollRecordsInside(ix.start, ix.end, length, kRowSize);
        block.resize(std::size_t(inside));
        if (inside > 0)
            std::memcpy(static_cast<void*>(block.data()), stored.data() + ix.start, std::size_t(inside) * sizeof(YTDRecord));
        LongInt whole = 0;
        if (inside > 0 && KeepTheErr(PayrollRecordsRead(block.data(), inside * kRowSize, kRowSize, inside, rowType, whole)) != noErr)
            block.resize(std::size_t(whole));
        if (inside < n) KeepTheErr(eofErr);
        const bool inYTD = UTILITIES_DATEINYTD(ix.postingDate);
        const bool inFYTD = UTILITIES_DATEINFYTD(ix.postingDate);
        for (const YTDRecord& row : block) {
            AddGrossAndNet(row, inYTD, inFYTD);
            if (row.kind == ytdGeneral) {
                AddGeneralTotals(row, inYTD, inFYTD);
                // A built-in pay line carries a code, not an item index: it
                // belongs to no item, used or not.
                continue;
            }
            AddRowToChain(UsedChain(row.kind), row, ix.postingDate, inYTD, inFYTD, false);
            AddRowToChain(IgnoredChain(row.kind), row, ix.postingDate, inYTD, inFYTD, true);
        }
    }
}

void PutGeneralTotals() {
    struct Totals {
        int64_t ytd, fytd, ytdHours, fytdHours;
    };
    const Totals totals[5] = {
        {NEWTYPES_GENYTD, NEWTYPES_GENFYTD, NEWTYPES_GENHOURSYTD, NEWTYPES_GENHOURSFYTD},
        {NEWTYPES_GENOTYTD, NEWTYPES_GENOTFYTD, NEWTYPES_GENOTHOURSYTD, NEWTYPES_GENOTHOURSFYTD},
        {NEWTYPES_GENDOTYTD, NEWTYPES_GENDOTFYTD, NEWTYPES_GENDOTHOURSYTD, NEWTYPES_GENDOTHOURSFYTD},
        {NEWTYPES_GENCOMMYTD, NEWTYPES_GENCOMMFYTD, 0, 0},
        {NEWTYPES_GENBONYTD, NEWTYPES_GENBONFYTD, 0, 0},
    };
    RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME;
    for (const Totals& t : totals) {
        while (h && (**h).rec.kind != kItemGeneral) h = (**h).next;
        if (!h) return;
        RecInMem& n = **h;
        n.ytdAmount = t.ytd;
        n.fytdAmount = t.fytd;
        n.ytdHours = t.ytdHours;
        n.fytdHours = t.fytdHours;
        h = n.next;
    }
}

// ---- Opening ---------------------------------------------------------------------

MenuRef MenuWithID(SmallInt id) {
    for (int slot = 1; slot <= kTheMenuSlots; ++slot) {
        MenuRef m = GLOBALVARIABLES_THEMENU[slot];
        if (m && GetMenuID(m) == id) return m;
    }
    return nullptr;
}

void Enable(SmallInt menuID, std::initializer_list<SmallInt> items, bool on) {
    MenuRef m = MenuWithID(menuID);
    if (!m) return;
    for (SmallInt item : items) {
        if (on) {
            EnableMenuItem(m, item);
        } else {
            DisableMenuItem(m, item);
        }
    }
}

void DisposeMenuSlot(int slot) {
    if (GLOBALVARIABLES_THEMENU[slot]) {
        // Disposing of the menu also takes it out of the submenu list.
        DisposeMenu(GLOBALVARIABLES_THEMENU[slot]);
        GLOBALVARIABLES_THEMENU[slot] = nullptr;
    }
}

// A pop-up menu built into a slot of the menu table, with `marked` checked.
void BuildPopUp(int slot, SmallInt id, const char* title, std::initializer_list<const char*> items, SmallInt marked) {
    DisposeMenuSlot(slot);
    MenuRef m = NewMenu(id, Str255(title));
    if (!m) return;
    for (const char* item : items) AppendMenuItemText(m, Str255(item));
    if (marked >= 1 && marked <= CountMenuItems(m)) SetItemMark(m, marked, checkMark);
    GLOBALVARIABLES_THEMENU[slot] = m;
    InsertMenu(m, hierMenu);
}

VacationRec NewVacation() {
    VacationRec v{};
    v.names[0] = PStr<33>("Vacation");
    return v;
}

Handle NewCurrentVacation() {
    Handle h = NewRecordHandle(sizeof(VCHoursRec));
    if (!h) return nullptr;
    VCHoursRec& c = Rec<VCHoursRec>(h);
    c.postingDate = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    c.accrued = GLOBALVARIABLES_EMPLOYEEVACATION ? Rec<VacationRec>(GLOBALVARIABLES_EMPLOYEEVACATION).amounts[1][0] : 0;
    c.used = 0;
    return h;
}

Handle NewDefaultOvertime() {
    Handle h = NewRecordHandle(sizeof(OTInfoRec));
    if (!h) return nullptr;
    Rec<OTInfoRec>(h).overtimeWord = 1 << 2;        // 1.5 times
    Rec<OTInfoRec>(h).doubleOvertimeWord = 1 << 3;  // 2.0 times
    return h;
}

void ReleaseEmployeeRecords() {
    Dispose(GLOBALVARIABLES_EMPLOYEEVACATION);
    Dispose(GLOBALVARIABLES_CURRENTVACATION);
    Dispose(DISKUTILS_CURRENTOT);
    Dispose(GLOBALVARIABLES_G_VERSION10DATA);
}

void DisposePayChanges() { DisposeHandleChain(GLOBALVARIABLES_FIRSTPAYCHANGE); }

void DisposeAllItemChains() {
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTEMPLOYER);
    diskutils::DisposeItemChain(GLOBALVARIABLES_G_IGNOREDFIRSTINCOME);
    diskutils::DisposeItemChain(GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING);
    diskutils::DisposeItemChain(GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER);
}

// A new employee without any stationery: the record and every record of the
// employee start from the defaults; nothing of the employee loaded before
// remains (bank data, tax configuration, HR data, custom fields, totals).
void MakeBlankEmployee(NewRecord& rec) {
    rec = NewRecord{};
    rec.group = 255;
    rec.department = 255;
    rec.filingStatus = 1;
    rec.payPeriod = kPaySemimonthly;
    rec.flags = 1;
    rec.hireDate = LongWord(Now());
    if (DefaultBlock* d = Defaults()) {
        for (int entry = 1; entry <= 10; ++entry) {
            rec.fileNames[entry] = d->fileNames[entry];
            rec.fileDirIDs[entry] = UTILITIES_REFNUMTOID(d->fileDirIDs[entry]);
        }
    }
    GLOBALVARIABLES_EMPLOYEEVACATION = NewRecordHandle(sizeof(VacationRec));
    if (GLOBALVARIABLES_EMPLOYEEVACATION) Rec<VacationRec>(GLOBALVARIABLES_EMPLOYEEVACATION) = NewVacation();
    GLOBALVARIABLES_CURRENTVACATION = NewCurrentVacation();
    DISKUTILS_CURRENTOT = NewDefaultOvertime();
    GLOBALVARIABLES_G_EMPLOYEEEMAIL = Str255();
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255();
    Dispose(DISKUTILS_G_V14HRDATA);
    DISKUTILS_G_V14HRDATA = NewRecordHandle(sizeof(V14HRDataRec));
    Dispose(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewRecordHandle(sizeof(ACHEmployeeRec));
    GLOBALVARIABLES_G_VERSION10DATA = NewRecordHandle(sizeof(version10DataRec));
    Dispose(GLOBALVARIABLES_CURRENTEFIELDS);
    GLOBALVARIABLES_CURRENTEFIELDS = NewRecordHandle(sizeof(CustomEFieldRec));
    NEWTYPES_CLEARGROSSANDNET();
}

// No employee could be opened: nothing of one is held.
void OpenFailed() {
    Dispose(GLOBALVARIABLES_MAINBLOCK);
    Dispose(GLOBALVARIABLES_EMPLOYEEVACATION);
    Dispose(GLOBALVARIABLES_CURRENTVACATION);
    DisposeAllItemChains();
    GLOBALVARIABLES_ISOPEN = false;
    GLOBALVARIABLES_DIRTY = false;
}

diskutils::ScreenSave gScreenSave = nullptr;

// The employee files whose pay history was found current, each by its
// companion as it stood then (device, file, change time): a report that goes
// through every employee again looks at each file's companion once per change.
using CheckedCompanion = std::tuple<dev_t, ino_t, off_t, time_t, long>;
std::set<CheckedCompanion> gCurrentRecs;
// The employee files whose opening failed and was told, with the failure:
// every pass that needs the employee loads it again and fails the same way,
// and the person is told of it once in a run.
std::set<std::tuple<LongInt, std::string, OSErr>> gToldOpenFailures;

CheckedCompanion StateOf(const struct stat& st) {
    return CheckedCompanion{st.st_dev, st.st_ino, st.st_size, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}
std::optional<CheckedCompanion> CompanionStateAt(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StateOf(st);
}
// The companion of the file of exactly that name.
std::optional<CheckedCompanion> CompanionStateOfName(LongInt folder, const Str255& name) {
    struct stat st {};
    if (!platform::StatCompanionOfName(folder, name, &st)) return std::nullopt;
    return StateOf(st);
}

void ResetDiskUtils() {
    gCurrentRecs.clear();
    gToldOpenFailures.clear();
    DISKUTILS_ORIGGENERALPAY = 0.0;
    DISKUTILS_LASTPERIOD = 0;
    DISKUTILS_LASTSTATUS = 0;
    DISKUTILS_CURRENTOT = nullptr;
    DISKUTILS_G_V14HRDATA = nullptr;
    DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;
    DISKUTILS_OTMENUS[0] = DISKUTILS_OTMENUS[1] = nullptr;
    gScreenSave = nullptr;
}
const GlobalReset kResetDiskUtils(&ResetDiskUtils);

}  // namespace

// ---- File names ----------------------------------------------------------------------

OSErr DISKUTILS_EMPLOYEEFILESPEC(const Str255& name, LongInt dirID, FSSpec* spec) {
    // One plain name only: a name with ":" would be taken as a path.
    if (!platform::IsGoodFileName(name)) return bdNamErr;
    return FSMakeFSSpec(0, dirID, name, spec);
}

Str255 DISKUTILS_RECSNAME(const Str255& name) { return name + kPayHistorySuffix; }

// ---- Opening and closing ------------------------------------------------------------------

void DISKUTILS_NEWOPENFILE(bool newEmployee, const FSSpec& spec) {
    // On the Employees tab the two areas of the employee pane that show the
    // previous employee's dates are erased and redrawn for the new one.
    if (GLOBALVARIABLES_EZWINDOW && GLOBALVARIABLES_G_CURRENTMODE == kModeEmployees) {
        WindowPtr window = GetDialogWindow(static_cast<DialogPtr>(GLOBALVARIABLES_EZWINDOW));
        GrafPtr save = nullptr;
        GetPort(&save);
        SetPortWindowPort(window);
        for (Rect r : {Rect{249, 354, 264, 410}, Rect{293, 463, 309, 523}}) {
            EraseRect(&r);
            InvalWindowRect(window, &r);
        }
        SetPort(save);
    }

    // The previous employee's records, dates and general totals.
    ReleaseEmployeeRecords();
    GLOBALVARIABLES_G_LASTREVIEWDATE = 0;
    GLOBALVARIABLES_G_LASTRAISEDATE = 0;
    NEWTYPES_CLEARGENERALTOTALS();
    // Callers close the previous employee first; whatever is still held is released.
    DisposeAllItemChains();
    DISKUTILS_DISPOSYTDS();

    // The file.
    LongInt folder = spec.parID != 0 ? spec.parID : GLOBALVARIABLES_ALTVREFS[1];
    Str255 name(spec.name);
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    FInfo info{};
    if (GLOBALVARIABLES_EZDATAHANDLE && TheTabData().title == kMCStationeryName) {
        folder = GLOBALVARIABLES_ALTVREFS[0];
        name = Str255(kMCStationeryName);
        newEmployee = false;
    } else if (newEmployee) {
        const Str255 oldName(kOldStationeryName), stationery(kDefaultStationeryName);
        if (CARBONSUPPORT_GETFINFO(oldName, employees, &info) == noErr && info.fdType == kStationeryFileType)
            CARBONSUPPORT_RENAME(oldName, employees, stationery);
        if (CARBONSUPPORT_GETFINFO(stationery, employees, &info) == noErr && info.fdType == kStationeryFileType) {
            folder = employees;
            name = stationery;
            newEmployee = false;
        }
    }

    NewRecord rec{};
    // The file's type, as read before its records (reading them keeps it).
    std::optional<OSType> fileType;
    if (newEmployee) {
        // No stationery: a blank employee from the defaults.
        MakeBlankEmployee(rec);
        name = Str255(kUntitledName);
    } else {
        // An employee file or a stationery.
        if (Same(name, kNewEmployeeSettingsName)) name = Str255(kDefaultStationeryName);
        FSSpec fileSpec;
        OSErr err = DISKUTILS_EMPLOYEEFILESPEC(name, folder, &fileSpec);
        if (err == noErr) err = FSpGetFInfo(&fileSpec, &info);
        KeepTheErr(err);
        if (name.empty() || err != noErr) {
            ParamText(Str255("Error accessing file!"), Str255(), Str255(), Str255());
            StopAlert(kAccessAlert, nullptr);
            OpenFailed();
            return;
        }
        fileType = info.fdType;
        // A file whose master record cannot be read gives no employee at all.
        if (DISKUTILS_READINDATA(name, folder, rec) != noErr) {
            OpenFailed();
            return;
        }
    }

    // The master record.
    Dispose(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = NewRecordHandle(sizeof(NewRecord));
    if (!GLOBALVARIABLES_MAINBLOCK) {
        OpenFailed();
        return;
    }
    if (rec.hireDate == 0 || IsTemplateName(name)) rec.hireDate = LongWord(Now());
    rec.flags |= LongInt(1) << kNewRecordOpenedBit;
    Rec<NewRecord>(GLOBALVARIABLES_MAINBLOCK) = rec;
    for (int i = 1; i <= 6; ++i) GLOBALVARIABLES_OK2CLICK[i] = true;

    // A stationery read gives a new, untitled employee.
    if (!newEmployee && fileType == kStationeryFileType) newEmployee = true;
    if (newEmployee) {
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(kUntitledName);
    } else {
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(name);
        GLOBALVARIABLES_MAINVREFNUM = folder;
    }

    // The file table and the menus.
    if (DefaultBlock* d = Defaults()) {
        d->fileNames[kFileEmployee] = newEmployee ? PStr<33>("NONE") : PStr<33>(name);
        d->fileDirIDs[kFileEmployee] = newEmployee ? 0 : folder;
    }
    Enable(kListsMenuID, {3, 4, 5, 7}, !newEmployee);
    Enable(kEmployeeCommandsMenuID, {5}, !newEmployee);
    Enable(kEmployeeMenuID, {1, 2}, false);
    Enable(kEmployeeMenuID, {4, 6}, true);
    Enable(kEmployeeCommandsMenuID, {0}, true);
    for (int i = 1; i <= 3; ++i) GLOBALVARIABLES_THEHOURS[i] = 0.0;
    DrawMenuBar();

    // The hours, overtime and bonus of the check, and the rate as opened.
    GLOBALVARIABLES_CHANGEDTOYEAR = false;
    GLOBALVARIABLES_CHANGEDINEDIT = false;
    GLOBALVARIABLES_THEOVER = 0.0;
    GLOBALVARIABLES_THEBONUS = 0.0;
    DISKUTILS_ORIGGENERALPAY = rec.payRate;

    // The pop-up menus of pay period and filing status.
    DISKUTILS_LASTPERIOD = rec.payPeriod;
    BuildPopUp(kPeriodMenuSlot, kPeriodMenuID, "PaidOn",
               {"Daily", "Weekly", "BiWeekly", "SemiMonthly", "Monthly", "Ten Monthly", "Quarterly", "SemiAnnually",
                "Annually"},
               rec.payPeriod);
    DISKUTILS_LASTSTATUS = rec.filingStatus;
    BuildPopUp(kStatusMenuSlot, kStatusMenuID, "Status",
               {"Single", "Married", "Married, filing sep.", "Head of household"}, rec.filingStatus);

    // Open and clean.
    GLOBALVARIABLES_ISOPEN = true;
    GLOBALVARIABLES_DIRTY = false;
}

void DISKUTILS_NEWCLOSEFILE() {
    Enable(kEmployeeMenuID, {4, 5, 6}, false);
    Enable(kListsMenuID, {3, 4, 5, 7}, false);
    Enable(kEmployeeMenuID, {1, 2}, true);
    Enable(kListsMenuID, {0}, true);
    Enable(kEmployeeCommandsMenuID, {0}, false);
    DrawMenuBar();
    DisposeMenuSlot(kPeriodMenuSlot);
    DisposeMenuSlot(kStatusMenuSlot);
    Dispose(GLOBALVARIABLES_MAINBLOCK);
    DISKUTILS_DISPOSYTDS();
    DisposePayChanges();
    DisposeAllItemChains();
    Dispose(GLOBALVARIABLES_CURRENTEFIELDS);
    GLOBALVARIABLES_ISOPEN = false;
    GLOBALVARIABLES_DIRTY = false;
}

// ---- Loading ----------------------------------------------------------------------------------

OSErr DISKUTILS_READINDATA(const Str255& name, LongInt folder, NewRecord& rec) {
    DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM = false;

    // The small records of the resource fork. Only this file's own
    // resources are read (and 'ACHd' written) when its fork is open.
    {
        diskutils::EmployeeResFork fork(name, folder, fsRdWrShPerm);
        const bool open = fork.ok();

        GLOBALVARIABLES_G_TAXCONFIGSTRING = open ? StringResource(kTaxConfigResType, kEmployeeResID) : Str255();
        GLOBALVARIABLES_G_EMPLOYEEEMAIL = open ? StringResource(kEmailResType, kEmployeeResID) : Str255();

        Dispose(DISKUTILS_G_V14HRDATA);
        DISKUTILS_G_V14HRDATA = open ? TakeResource(kHRDataResType, kEmployeeResID, "V14HRDataHndl") : nullptr;
        if (!DISKUTILS_G_V14HRDATA) DISKUTILS_G_V14HRDATA = NewRecordHandle(sizeof(V14HRDataRec));

        Dispose(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
        GLOBALVARIABLES_G_EMPLOYEEACHDATA = open ? TakeResource(kACHResType, kEmployeeResID, "ACHEmployeeHndl") : nullptr;
        if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA) {
            GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewRecordHandle(sizeof(ACHEmployeeRec));
            if (open && GLOBALVARIABLES_G_EMPLOYEEACHDATA)
                PutResource(kACHResType, kEmployeeResID, "ACHEmployeeHndl", *GLOBALVARIABLES_G_EMPLOYEEACHDATA,
                            sizeof(ACHEmployeeRec));
        }
        if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) Rec<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA).netAmount = 0;

        Dispose(GLOBALVARIABLES_G_VERSION10DATA);
        if (open) {
            if (Handle h = Get1Resource(kVersion10ResType, kEmployeeResID)) {
                if (GetResourceSizeOnDisk(h) != LongInt(sizeof(version10DataRec))) {
                    RemoveResource(h);
                    DisposeHandle(h);
                    UpdateResFile(CurResFile());
                } else {
                    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, Str255("version10DataHndl"));
                    DetachResource(h);
                    GLOBALVARIABLES_G_VERSION10DATA = h;
                }
            }
        }
        if (!GLOBALVARIABLES_G_VERSION10DATA) GLOBALVARIABLES_G_VERSION10DATA = NewRecordHandle(sizeof(version10DataRec));

        if (open) {
            const SmallInt changes = Count1Resources(kPayChangeResType);
            if (changes > 0) {
                if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kPayChangeResType, ResID(changes - 1),
                                                                Str255("PayChangeHndl"))) {
                    if (GetHandleSize(h) >= 4) GLOBALVARIABLES_G_LASTRAISEDATE = Rec<PayChangeRec>(h).date;
                    ReleaseResource(h);
                }
            }
        }

        DISKUTILS_CHECKEVALUATIONS(name);
        fork.use();

        if (!GLOBALVARIABLES_CURRENTEFIELDS) GLOBALVARIABLES_CURRENTEFIELDS = NewRecordHandle(sizeof(CustomEFieldRec));
        if (GLOBALVARIABLES_CURRENTEFIELDS) {
            CustomEFieldRec fields{};
            if (open) {
                if (Handle h = Get1Resource(kCustomFieldsResType, kEmployeeResID)) {
                    std::memcpy(&fields, *h, std::min<std::size_t>(sizeof fields, std::size_t(GetHandleSize(h))));
                    ReleaseResource(h);
                }
            }
            Rec<CustomEFieldRec>(GLOBALVARIABLES_CURRENTEFIELDS) = fields;
        }

        Dispose(GLOBALVARIABLES_EMPLOYEEVACATION);
        if (Handle h = PAYROLLVARIABLES_ADJGETRESOURCE(kVacationResType, kEmployeeResID, Str255("VacationHndl"))) {
            DetachResource(h);
            if (GetHandleSize(h) < Size(sizeof(VacationRec))) SetHandleSize(h, sizeof(VacationRec));
            GLOBALVARIABLES_EMPLOYEEVACATION = h;
        } else {
            GLOBALVARIABLES_EMPLOYEEVACATION = NewRecordHandle(sizeof(VacationRec));
            if (GLOBALVARIABLES_EMPLOYEEVACATION) Rec<VacationRec>(GLOBALVARIABLES_EMPLOYEEVACATION) = NewVacation();
        }

        Dispose(GLOBALVARIABLES_CURRENTVACATION);
        GLOBALVARIABLES_CURRENTVACATION = NewCurrentVacation();

        Dispose(DISKUTILS_CURRENTOT);
        DISKUTILS_CURRENTOT = open ? TakeResource(kOvertimeResType, kEmployeeResID, "OTInfoHndl") : nullptr;
        if (!DISKUTILS_CURRENTOT) DISKUTILS_CURRENTOT = NewDefaultOvertime();
    }

    // The master record.
    GLOBALVARIABLES_MAINVREFNUM = folder;
    platform::seal::ForgetDamage();
    DataFork file(name, folder, fsRdWrPerm);
    NewRecord read{};
    OSErr err = file.ok() ? file.read(&read, sizeof read, "NewRecord") : file.error();
    // Bytes that do not match the file's seal: named as such.
    if (const std::string seal = err != noErr ? platform::seal::DamageNoteFor(platform::DiskNameOf(name)) : "";
        !seal.empty()) {
        TellDamagedEmployeeFile(name, seal.substr(2).c_str());
        return err;
    }
    // A file cut inside its master record, or one whose master record is
    // blank (no name: every saved employee has one), is damaged.
    if (err == eofErr || err == kShortRecordErr || (err == noErr && read.name.empty() && !IsTemplateName(name))) {
        TellDamagedEmployeeFile(name, err == noErr ? "its employee record is blank" : "it ends inside its employee record");
        return err != noErr ? err : KeepTheErr(ioErr);
    }
    if (err != noErr) {
        // The file is named, and told once a run (a read-only folder fails
        // every load of the employee the same way).
        LogFailure("Employee file not opened: " + std::string(name.bytes()), KeepTheErr(err));
        if (gToldOpenFailures.emplace(folder, std::string(name.bytes()), err).second) {
            const std::string text = "Error number " + std::to_string(err) + " opening the file \"" + name.utf8() +
                                     "\".  Operation failed.";
            ParamText(Str255(text), Str255(), Str255(), Str255());
            StopAlert(kMessageAlert, nullptr);
        }
        return err;
    }
    rec = read;

    // The second inactive status.
    version10DataRec& v10 = Rec<version10DataRec>(GLOBALVARIABLES_G_VERSION10DATA);
    if (v10.secondDate != 0 && !CARBONSUPPORT_BTST(rec.flags, efSecondInactive)) {
        rec.flags |= LongInt(1) << efSecondInactive;
        if (KeepTheErr(SetFPos(file.ref(), fsFromStart, 0)) == noErr) file.write(&rec, sizeof rec, "NewRecord");
    }

    // The master record in memory; a raise that is due.
    if (!GLOBALVARIABLES_MAINBLOCK) GLOBALVARIABLES_MAINBLOCK = NewRecordHandle(sizeof(NewRecord));
    if (CHECKFORRAISE(name, folder, rec)) {
        if (KeepTheErr(SetFPos(file.ref(), fsFromStart, 0)) == noErr) file.write(&rec, sizeof rec, "NewRecord");
    }
    if (GLOBALVARIABLES_MAINBLOCK) Rec<NewRecord>(GLOBALVARIABLES_MAINBLOCK) = rec;

    // The item chains are built afresh: whatever an earlier load left in
    // them goes, so a second load of an employee never doubles its items.
    DisposeAllItemChains();

    // The built-in pay items and the regular hourly rate.
    RecInMemHndl incomeTail = nullptr;
    DISKUTILS_STUFFINGENERAL(rec, incomeTail);
    const double regularRate =
        GLOBALVARIABLES_FIRSTINCOME ? RegularHourlyRate(**GLOBALVARIABLES_FIRSTINCOME, rec.payPeriod) : 0.0;

    // The item settings, up to the end of the data fork.
    ItemTitles titles;
    RecInMemHndl deductionTail = TailOf(GLOBALVARIABLES_FIRSTWITHHOLDING);
    RecInMemHndl employerTail = TailOf(GLOBALVARIABLES_FIRSTEMPLOYER);
    KeepTheErr(SetFPos(file.ref(), fsFromStart, kNewRecordSize));
    for (;;) {
        OtherRecord other{};
        if (const OSErr readErr = file.read(&other, sizeof other, "OtherRecord"); readErr != noErr) {
            // The end of the file ends the settings; a setting cut short
            // would pay the check without it.
            if (readErr == eofErr) break;
            DisposeAllItemChains();
            TellDamagedEmployeeFile(name, readErr == kShortRecordErr ? "it ends inside one of its item settings"
                                                                     : "its item settings cannot be read");
            return readErr;
        }
        if (other.kind != kItemIncome && other.kind != kItemDeduction && other.kind != kItemEmployer) continue;
        RecInMemHndl node = NewNode();
        if (!node) break;
        if (other.kind == kItemIncome) {
            Append(GLOBALVARIABLES_FIRSTINCOME, incomeTail, node);
        } else if (other.kind == kItemDeduction) {
            Append(GLOBALVARIABLES_FIRSTWITHHOLDING, deductionTail, node);
        } else {
            Append(GLOBALVARIABLES_FIRSTEMPLOYER, employerTail, node);
        }
        RecInMem& n = **node;
        n.rec = other;
        if (other.kind == kItemIncome) {
            SetIncomeWorkingValues(n, IncomeRate(n.rec, regularRate));
            DISKUTILS_BLANKRECINMEMHNDL(node);
            // The job of the income's override (its folder is GLOBALVARIABLES_MAINVREFNUM, set above).
            const LongInt job = JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(other.overrideID), false, name).jobId;
            (**node).jobId = job;
            (**node).overrideData = job > 0 ? AsLineHandle(JOBCOSTING_NEWJOBASSIGNMENT(job)) : nullptr;
        } else {
            n.entryValue = n.rec.amount;
            n.entryUnits = 0.0;
            ClearTotals(n);
            DISKUTILS_BLANKRECINMEMHNDL(node);
        }
        (**node).next = nullptr;
        const PStr<32> title = titles.of(other.kind, other.itemIndex);
        (**node).title = title;
        if (other.kind != kItemIncome) {
            Handle shelters = LoadShelterList(other.exemptionID, name, folder);
            (**node).relatedItems = shelters;
        }
    }

    // The ignored items, the item-file names, and the fork is closed.
    DISKUTILS_DLUNUSEDITEMS();
    JOBCOSTING_CONFIGUREJOBSETTINGS(name);
    if (DefaultBlock* d = Defaults()) {
        for (int entry = kFileIncomeItems; entry <= kFileEmployerItems; ++entry) {
            rec.fileNames[entry] = d->fileNames[entry];
            d->fileDirIDs[entry] = GLOBALVARIABLES_ALTVREFS[18];
        }
    }
    file.close();

    // Goal items are summed again from the pay history.
    for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER}) {
        for (RecInMemHndl h = head; h; h = (**h).next) {
            if (IsGoalItem(**h)) (**h).rec.extra = 0.0;
        }
    }
    NEWTYPES_CLEARGROSSANDNET();

    // The pay history.
    DISKUTILS_CHECKRECSFILE(name, folder);
    ReadPayHistoryTotals(name, folder);
    PutGeneralTotals();

    // The flex claims this check can pay.
    FLEXPLAN_LOADUPPENDING(name);
    // The yearly grant and reset of the accrued hours.
    CheckAddHoursOn(name);
    SortByShelters();
    return noErr;
}

bool CHECKFORRAISE(const Str255& name, LongInt folder, NewRecord& rec) {
    if (!GLOBALVARIABLES_G_VERSION10DATA) return false;
    version10DataRec& v10 = Rec<version10DataRec>(GLOBALVARIABLES_G_VERSION10DATA);
    const unsigned long now = Now();
    if (v10.raiseDate == 0 || v10.raiseDate > now || !CARBONSUPPORT_BTST(v10.flags, kRaiseScheduledBit)) return false;

    double newRate = 0.0;
    if (CARBONSUPPORT_BTST(rec.flags, efHourly)) {
        newRate = v10.raiseAmount / 100.0;
    } else {
        const SmallInt periods = diskutils::PeriodsPerYear(rec.payPeriod);
        if (periods == 0) return false;  // no pay period to divide the annual amount by: the raise stays scheduled
        newRate = UTILITIES_ROUND(double(v10.raiseAmount) / periods) / 100.0;
    }
    // The raise and its record go into the employee's own file, or not at all.
    diskutils::EmployeeResFork fork(name, folder, fsRdWrShPerm);
    if (!fork.ok()) return false;

    const double oldRate = rec.payRate;
    rec.payRate = newRate;
    GLOBALVARIABLES_G_LASTRAISEDATE = LongWord(now);

    PayChangeRec change{};
    change.date = LongWord(now);
    change.oldAmount = UTILITIES_ROUND(oldRate * 100.0);
    change.newAmount = UTILITIES_ROUND(newRate * 100.0);
    change.item = PStr<32>(kRegularPayTitle);
    PutResource(kPayChangeResType, Count1Resources(kPayChangeResType), "PayChangeHndl", &change, sizeof change);

    v10.flags &= ~(LongInt(1) << kRaiseScheduledBit);
    v10.raiseAmount = 0;
    v10.raiseDate = 0;
    PutResource(kVersion10ResType, kEmployeeResID, "version10DataHndl", &v10, sizeof v10);
    return true;
}

namespace {

// The stamp of the data fork of an item file (false: none to take).
bool ItemFileStamp(const Str255& name, LongInt folder, platform::ForkStamp& s) {
    FSSpec spec{};
    return DISKUTILS_EMPLOYEEFILESPEC(name, folder, &spec) == noErr && platform::StampDataFork(spec, s);
}

// Every item of kind's file, in host order, through the pass's kept copy of
// the file (each employee of Process All lists the items he does not use):
// false when the file cannot be read whole, or ends inside an item, so that
// the caller reads it item by item as alone, with the errors that gives.
bool ItemsOfFile(SmallInt kind, std::vector<IncWithRec>& items) {
    const Str255 name = ItemFileName(kind);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[18];
    auto read = [&](std::vector<uint8_t>& bytes) {
        DataFork file(name, folder, fsRdPerm);
        LongInt length = 0;
        if (!file.ok() || GetEOF(file.ref(), &length) != noErr || length < 0 ||
            length % LongInt(sizeof(IncWithRec)) != 0)
            return false;
        bytes.resize(std::size_t(length));
        if (length == 0) return true;  // no items
        LongInt count = length;
        if (FSRead(file.ref(), &count, bytes.data()) != noErr || count != length) return false;
        LongInt whole = 0;
        const LongInt n = length / LongInt(sizeof(IncWithRec));
        return PayrollRecordsRead(bytes.data(), length, LongInt(sizeof(IncWithRec)), n, Str255("IncWithRec"),
                                  whole) == noErr &&
               whole == n;
    };
    std::vector<uint8_t> bytes;
    if (!platform::ReadThroughKeptCopy("item file " + std::to_string(folder) + "/" + name.utf8(),
                                       [&](platform::ForkStamp& s) { return ItemFileStamp(name, folder, s); }, read,
                                       bytes))
        return false;
    items.resize(bytes.size() / sizeof(IncWithRec));
    if (!bytes.empty()) std::memcpy(items.data(), bytes.data(), bytes.size());
    return true;
}

// Adds the item at position of the item file of kind, which the employee
// does not have, to the end of the chain head (whose last node is tail);
// false when no memory is left for it.
bool AppendIgnored(RecInMemHndl& head, RecInMemHndl& tail, SmallInt kind, SmallInt position) {
    RecInMemHndl node = NewNode();
    if (!node) return false;
    DISKUTILS_BLANKIT(node);
    (**node).entryUnits = 0.0;
    ClearTotals(**node);
    (**node).rec.kind = kind;
    (**node).rec.itemIndex = position;
    (**node).next = nullptr;
    Append(head, tail, node);
    return true;
}

}  // namespace

void DISKUTILS_DLUNUSEDITEMS() {
    for (SmallInt kind = kItemIncome; kind <= kItemEmployer; ++kind) {
        std::vector<IncWithRec> items;
        if (ItemsOfFile(kind, items)) {
            RecInMemHndl& head = IgnoredChain(kind);
            RecInMemHndl tail = TailOf(head);
            for (std::size_t position = 0; position < items.size(); ++position) {
                if (DISKUTILS_ITEMALREADYASSIGNED(items[position], kind)) continue;
                if (!AppendIgnored(head, tail, kind, SmallInt(position))) break;
            }
            KeepTheErr(eofErr);  // (as reading the file to its end leaves it)
            continue;
        }
        DataFork file(ItemFileName(kind), GLOBALVARIABLES_ALTVREFS[18], fsRdPerm);
        if (!file.ok()) continue;
        RecInMemHndl& head = IgnoredChain(kind);
        RecInMemHndl tail = TailOf(head);
        for (SmallInt position = 0;; ++position) {
            IncWithRec item{};
            if (file.read(&item, sizeof item, "IncWithRec") != noErr) break;
            if (DISKUTILS_ITEMALREADYASSIGNED(item, kind)) continue;
            if (!AppendIgnored(head, tail, kind, position)) break;
        }
    }
}

bool DISKUTILS_ITEMALREADYASSIGNED(const IncWithRec& item, SmallInt kind) {
    if (kind != kItemIncome && kind != kItemDeduction && kind != kItemEmployer) return false;
    for (RecInMemHndl h = UsedChain(kind); h; h = (**h).next) {
        if ((**h).rec.kind != kItemGeneral && (**h).rec.itemIndex == item.position) return true;
    }
    return false;
}

void DISKUTILS_BLANKIT(RecInMemHndl node) {
    if (!node) return;
    RecInMem& n = **node;
    n.rec = OtherRecord{};
    n.rec.kind = kItemGeneral;
    n.rec.methodWord = LongInt(1) << 10;
    n.rec.itemIndex = -1;
    n.rec.taxItemID = -1;
    n.title = PStr<32>();
    n.entryValue = n.entryUnits = 0.0;
    ClearTotals(n);
    n.next = nullptr;
    DISKUTILS_BLANKRECINMEMHNDL(node);
}

void DISKUTILS_BLANKRECINMEMHNDL(RecInMemHndl node) {
    if (!node) return;
    RecInMem& n = **node;
    n.diff1On = n.diff2On = false;
    n.diff1Hours = n.diff2Hours = n.diff1Rate = n.diff2Rate = n.diffSpare1 = n.diffSpare2 = 0;
    n.linkedItem = nullptr;
    n.jobId = 0;
    n.relatedItems = nullptr;
    n.overrideData = nullptr;
    n.engineDeferred = false;
    n.tableAborted = false;
}

void DISKUTILS_DISPOSYTDS() {
    diskutils::DisposeCheckLines(GLOBALVARIABLES_FIRSTYTD);
    diskutils::DisposeCheckLines(GLOBALVARIABLES_G_IGNOREDFIRSTYTD);
}

LongInt DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(SmallInt kind) {
    bool (*test)(LongInt) = nullptr;
    if (kind == 1) test = BITCHECKER_DEDISFEDERAL;
    if (kind == 2) test = BITCHECKER_DEDISSTATE;
    if (kind == 3) test = BITCHECKER_DEDISLOCAL;
    if (!test) return -1;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) {
        if (test((**h).rec.typeWord)) return (**h).rec.taxItemID;
    }
    return -1;
}

SmallInt DISKUTILS_V14CONVERTDEPTGROUP(SmallInt number, bool department) {
    DefaultBlock* d = Defaults();
    if (!d) return -1;
    DataFork file(Str255(d->fileNames[kFileCompany]), GLOBALVARIABLES_ALTVREFS[0], fsRdPerm);
    if (!file.ok()) return -1;
    constexpr LongInt kCompanyRecSize = 506;
    constexpr LongInt kDivisionRecSize = 56;
    if (KeepTheErr(SetFPos(file.ref(), fsFromStart, kCompanyRecSize)) != noErr) return -1;
    const SmallInt wantedKind = department ? 0 : 1;
    SmallInt count = 0;
    SmallInt found = -1;
    for (;;) {
        uint8_t entry[kDivisionRecSize] = {};
        if (file.read(entry, kDivisionRecSize, "DivisionRecord") != noErr) break;
        SmallInt entryKind = 0, entryNumber = 0;
        std::memcpy(&entryKind, entry + 52, sizeof entryKind);
        std::memcpy(&entryNumber, entry + 54, sizeof entryNumber);
        if (entryKind != wantedKind) continue;
        ++count;
        if (entryNumber == number) found = count;
    }
    return found;
}

void DISKUTILS_CHECKEVALUATIONS(const Str255& name) {
    if (Same(name, kDefaultStationeryName)) return;
    diskutils::EmployeeResFork fork(name + kEvaluationSuffix, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok()) return;
    const SmallInt n = Count1Resources(kEvaluationResType);
    if (n <= 0) return;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kEvaluationResType, ResID(n + 127), Str255("EvalHistHndl"))) {
        if (GetHandleSize(h) >= 4) std::memcpy(&GLOBALVARIABLES_G_LASTREVIEWDATE, *h, sizeof(LongWord));
        ReleaseResource(h);
    }
}

void DISKUTILS_GRABPAGESETUP(bool /*flag*/) {}

void DISKUTILS_UPDATEFLS(const NewRecord& rec) {
    DefaultBlock* d = Defaults();
    if (!d) return;
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    DataFork list(Str255(d->fileNames[kFileEmployeeList]), employees, fsRdPerm);
    if (!list.ok()) return;
    for (;;) {
        EZEntryRec entry{};
        if (list.read(&entry, sizeof entry, "EZEntryRec") != noErr) break;
        DataFork file(Str255(entry.name), employees, fsRdWrPerm);
        if (!file.ok()) continue;
        NewRecord stored{};
        if (file.read(&stored, sizeof stored, "NewRecord") != noErr) continue;
        for (int e = kFileIncomeItems; e <= kFileEmployerItems; ++e) {
            stored.fileNames[e] = rec.fileNames[e];
            stored.fileDirIDs[e] = rec.fileDirIDs[e];
        }
        if (KeepTheErr(SetFPos(file.ref(), fsFromStart, 0)) == noErr) file.write(&stored, sizeof stored, "NewRecord");
    }
}

// ---- The pay-history check ------------------------------------------------------------------

void DISKUTILS_CHECKRECSFILE(const Str255& name, LongInt folder) {
    // Found current before and unchanged since: its companion tells, where
    // the name has it, without looking the file up.
    const auto known = CompanionStateOfName(folder, name);
    if (known && gCurrentRecs.contains(*known)) return;
    const Str255 recsName = DISKUTILS_RECSNAME(name);
    FSSpec spec{};
    std::optional<CheckedCompanion> seen;
    if (DISKUTILS_EMPLOYEEFILESPEC(name, folder, &spec) == noErr) {
        // The companion just looked at, unless the file's name differs from the one asked for.
        seen = spec.name == name ? known : CompanionStateAt(platform::CompanionPathOfSpec(spec));
    }
    if (seen && gCurrentRecs.contains(*seen)) return;  // found current before, unchanged since
    // A fork held open may have changes not yet written: what it says is not the file's.
    if (seen && platform::OpenResFileRefNum(spec) != 0) seen.reset();
    {
        // (The fork was read as the employee was loaded: its kept copy answers.)
        diskutils::EmployeeResFork employee(name, folder, fsCurPerm);
        if (!employee.ok()) return;
        // The version of this employee file itself, never one found in another open file.
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVersionResType, kVersionResID, Str255("VersionHndl"));
        if (h && GetHandleSize(h) >= 2 && Rec<VersionRec>(h).version != 1) {
            ReleaseResource(h);
            if (seen) gCurrentRecs.insert(*seen);
            return;  // already current
        }
        if (h) ReleaseResource(h);
        // A pay history that exists but cannot be opened now is repaired on a
        // later call: the version stays as it is.
        FSSpec recsSpec;
        OSErr state = DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &recsSpec);
        if (state == noErr) {
            SmallInt probe = 0;
            OSErr err = FSpOpenDF(&recsSpec, fsRdWrPerm, &probe);
            if (err != noErr) {
                KeepTheErr(err);
                return;
            }
            FSClose(probe);
        } else if (state != fnfErr) {
            KeepTheErr(state);
            return;
        }
        const VersionRec current{kCurrentRecsVersion};
        PutResource(kVersionResType, kVersionResID, "VersionHndl", &current, sizeof current);
    }

    // The rows: deduction rows marked as old keep their two figures the other way round.
    {
        DataFork rows(recsName, folder, fsRdWrPerm);
        if (rows.ok()) {
            for (;;) {
                YTDRecord row{};
                if (rows.read(&row, sizeof row, "YTDRecord") != noErr) break;
                if (row.kind != ytdDeduction || !CARBONSUPPORT_BTST(row.empFlags, kRowOldOrderBit)) continue;
                // (Packed fields are swapped by value, never through references.)
                const LongInt hours = row.hours;
                row.hours = row.rate;
                row.rate = hours;
                if (KeepTheErr(SetFPos(rows.ref(), fsFromMark, -LongInt(sizeof row))) != noErr) break;
                if (rows.write(&row, sizeof row, "YTDRecord") != noErr) break;
            }
        }
    }

    // The check indexes, rebuilt from their start, end and date.
    diskutils::EmployeeResFork index(recsName, folder, fsCurPerm);
    if (!index.ok()) return;
    const SmallInt count = Count1Resources(kYTDIndexType);
    for (SmallInt c = 1; c <= count; ++c) {
        Handle old = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, c, Str255("YTDIndexHndl"));
        if (!old) continue;
        YTDIndexRec rebuilt{};
        if (GetHandleSize(old) >= 12) {
            std::memcpy(&rebuilt.start, *old, 4);
            std::memcpy(&rebuilt.end, *old + 4, 4);
            std::memcpy(&rebuilt.postingDate, *old + 8, 4);
        }
        RemoveResource(old);
        DisposeHandle(old);
        PutResource(kYTDIndexType, c, "YTDIndexHndl", &rebuilt, sizeof rebuilt);
    }
}

void DISKUTILS_GETTHENEWFILELOC(Str255& name, LongInt /*folder*/, OSType fileType) {
    const Str255 prompt = Str255("Where is \"") + name + "\"?";
    for (;;) {
        FSSpec picked{};
        if (CARBONSUPPORT_MYGETFILE(kEmployeeFileCreator, &fileType, 1, prompt, picked)) {
            name = Str255(picked.name);
            return;
        }
        ParamText(Str255("If you don't find the file, you are in for a bunch of errors.  Do you want another chance?"),
                  Str255(), Str255(), Str255());
        if (CautionAlert(kQuestionAlert, nullptr) != 1) return;
    }
}

// ---- General pay items --------------------------------------------------------------------------

void DISKUTILS_STUFFINGENERAL(const NewRecord& rec, RecInMemHndl& last) {
    last = nullptr;
    const bool hourlyEmployee = CARBONSUPPORT_BTST(rec.flags, efHourly);
    const double r = rec.payRate;

    // Regular pay and its hours.
    Str255 hoursText;
    static const char* const kHoursTexts[9] = {"8", "40", "80", "86.67", "173.33", "208", "520", "1040", "2080"};
    if (rec.payPeriod >= 1 && rec.payPeriod <= 9) hoursText = Str255(kHoursTexts[rec.payPeriod - 1]);
    DefaultBlock* d = Defaults();
    if (d && CARBONSUPPORT_BTST(d->prefFlags, pfUseAlternateHours)) hoursText = Str255(d->optionTexts[1]);
    // Stored hours that are not a number count as out of range.
    double h = 0.0;
    if (!utilities::ReadFieldReal(hoursText, h) || h < 0.0 || h > 2080.0) h = 80.0;

    // Overtime and double-overtime rates, in whole cents.
    OTInfoRec ot{};
    if (DISKUTILS_CURRENTOT) ot = Rec<OTInfoRec>(DISKUTILS_CURRENTOT);
    const double m1 = diskutils::OvertimeMultiplier(ot.overtimeWord, ot.overtimeMultiplier);
    const double m2 = diskutils::OvertimeMultiplier(ot.doubleOvertimeWord, ot.doubleMultiplier);
    auto cents = [](double x) { return UTILITIES_ROUND(x * 100.0) / 100.0; };
    auto hasExtra = [](LongInt w) { return CARBONSUPPORT_BTST(w, 11) || CARBONSUPPORT_BTST(w, 13); };
    auto custom = [&](LongInt w) { return CARBONSUPPORT_BTST(w, 7) && hasExtra(w); };
    auto rateOf = [&](LongInt word, LongInt extra, double m) -> double {
        if (hourlyEmployee) return custom(word) ? cents(extra / 100.0 + m * r) : cents(m * r);
        if (h == 0.0) return custom(word) ? extra / 100.0 : 0.0;
        const double b = r / h;
        return hasExtra(word) ? cents(extra / 100.0 + m * b) : cents(m * b);
    };
    const double doubleRate = rateOf(ot.doubleOvertimeWord, ot.doubleExtra, m2);
    const double overtimeRate = rateOf(ot.overtimeWord, ot.overtimeExtra, m1);

    // The five nodes.
    struct General {
        SmallInt code;
        const char* title;
        void (*bit)(LongInt&, bool);
        double rate;
        double hours;
    };
    const General generals[5] = {
        {ytdCodeRegular, kRegularPayTitle, hourlyEmployee ? BITCHECKER_CHANGEINCHOURLYBIT : BITCHECKER_CHANGEINCSALARYBIT,
         r, h},
        {ytdCodeOvertime, "Overtime", BITCHECKER_CHANGEINCHOURLYBIT, overtimeRate, 0.0},
        {ytdCodeDoubleOvertime, "Double Overtime", BITCHECKER_CHANGEINCHOURLYBIT, doubleRate, 0.0},
        {ytdCodeCommission, "Commission", BITCHECKER_CHANGEINCSALARYBIT, 0.0, 0.0},
        {ytdCodeBonus, "Bonus", BITCHECKER_CHANGEINCBONUSBIT, 0.0, 0.0},
    };
    GLOBALVARIABLES_FIRSTINCOME = nullptr;
    RecInMemHndl tail = nullptr;
    for (const General& g : generals) {
        RecInMemHndl node = NewNode();
        if (!node) break;
        DISKUTILS_BLANKIT(node);
        RecInMem& n = **node;
        n.rec.itemIndex = g.code;
        g.bit(n.rec.typeWord, true);
        n.rec.amount = g.rate;
        n.rec.extra = g.hours;
        n.title = PStr<32>(g.title);
        n.entryValue = BITCHECKER_INCISHOURLY(n.rec.typeWord) ? n.rec.extra : n.rec.amount;
        if (!BITCHECKER_INCISHOURLY(n.rec.typeWord)) n.entryUnits = n.rec.extra;
        Append(GLOBALVARIABLES_FIRSTINCOME, tail, node);
    }
    last = tail;
}

LongInt DISKUTILS_FIGUREANNUAL() {
    if (!GLOBALVARIABLES_MAINBLOCK) return 0;
    return diskutils::AnnualPay(Rec<NewRecord>(GLOBALVARIABLES_MAINBLOCK));
}

// ---- Helpers for other modules and tests ----------------------------------------------------------

namespace diskutils {

LongInt AnnualPay(const NewRecord& rec) {
    const double periods = CARBONSUPPORT_BTST(rec.flags, efHourly) ? 2080.0 : PeriodsPerYear(rec.payPeriod);
    return UTILITIES_ROUND(periods * rec.payRate * 100.0);
}

double PayPeriodHours(SmallInt payPeriod) {
    static const double kHours[9] = {8, 40, 80, 86.67, 173.33, 208, 520, 1040, 2080};
    return payPeriod >= 1 && payPeriod <= 9 ? kHours[payPeriod - 1] : 0.0;
}

SmallInt PeriodsPerYear(SmallInt payPeriod) {
    static const SmallInt kPeriods[9] = {365, 52, 26, 24, 12, 10, 4, 2, 1};
    return payPeriod >= 1 && payPeriod <= 9 ? kPeriods[payPeriod - 1] : 0;
}

double OvertimeMultiplier(LongInt word, LongInt storedMultiplier) {
    double m = 0.0;
    if (CARBONSUPPORT_BTST(word, 2)) m = 1.5;
    if (CARBONSUPPORT_BTST(word, 3)) m = 2.0;
    if (CARBONSUPPORT_BTST(word, 4)) m = 2.5;
    if (CARBONSUPPORT_BTST(word, 5)) m = 3.0;
    if (CARBONSUPPORT_BTST(word, 7)) {
        if (CARBONSUPPORT_BTST(word, 10)) m = storedMultiplier / 10000.0;
        if (CARBONSUPPORT_BTST(word, 11)) m = storedMultiplier / 10000.0;
        if (CARBONSUPPORT_BTST(word, 12)) m = 1.0;
        if (CARBONSUPPORT_BTST(word, 13)) m = 1.0;
    }
    return m;
}

void DisposeItemChain(RecInMemHndl& head) {
    RecInMemHndl h = head;
    while (h) {
        RecInMemHndl next = (**h).next;
        if ((**h).relatedItems) DisposeHandle((**h).relatedItems);
        JobAssignHndl allocation = AsJobAssign((**h).overrideData);
        JOBCOSTING_V14DELETEJOBCOSTLIST(allocation);
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    head = nullptr;
}

bool IsEmployeeTaxItem(const OtherRecord& rec) {
    if (rec.kind != kItemDeduction && rec.kind != kItemEmployer) return false;
    if (rec.taxItemID > 0) return true;
    const LongInt t = rec.typeWord;
    if (rec.kind == kItemDeduction)
        return BITCHECKER_DEDISFEDERAL(t) || BITCHECKER_DEDISSS(t) || BITCHECKER_DEDISMEDICARE(t) ||
               BITCHECKER_DEDISSTATE(t) || BITCHECKER_DEDISLOCAL(t) || CARBONSUPPORT_BTST(t, dtUnemployment);
    return BITCHECKER_CONTISFUTA(t) || BITCHECKER_CONTISSS(t) || BITCHECKER_CONTISMEDICARE(t) ||
           BITCHECKER_CONTISSUTA(t);
}

Handle LoadEmployeeShelterList(LongInt id, const Str255& employee, LongInt folder) {
    return LoadShelterList(id, employee, folder);
}

int DropEmployeeTaxItems() {
    int dropped = 0;
    for (RecInMemHndl* head : {&GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER}) {
        for (RecInMemHndl* at = head; *at;) {
            const RecInMemHndl node = *at;
            if (!IsEmployeeTaxItem((**node).rec)) {
                at = &(**node).next;
                continue;
            }
            *at = (**node).next;
            (**node).next = nullptr;
            RecInMemHndl one = node;
            DisposeItemChain(one);
            ++dropped;
        }
    }
    return dropped;
}

void SetEmployeeScreenSave(ScreenSave hook) { gScreenSave = hook; }
ScreenSave EmployeeScreenSave() { return gScreenSave; }

void DisposeCheckLines(YTDRecInMemHndl& head) {
    // A line shares its item's lists; it owns only itself.
    DisposeHandleChain(head);
}

LongInt WagesOfRow(const YTDRecord& row) {
    const bool fica =
        row.kind == ytdDeduction && (BITCHECKER_DEDISSS(row.typeWord) || BITCHECKER_DEDISMEDICARE(row.typeWord));
    return fica ? LongInt(std::clamp<int64_t>(int64_t(row.rate) + row.hours, INT32_MIN, INT32_MAX)) : row.rate;
}

void AddPayHistoryRowToItems(RecInMemHndl head, const YTDRecord& row, LongWord date, bool inYTD, bool inFYTD) {
    AddRowToChain(head, row, date, inYTD, inFYTD, false, false);
}

void AddPayHistoryGeneralTotals(const YTDRecord& row, bool inYTD, bool inFYTD) { AddGeneralTotals(row, inYTD, inFYTD); }

void AddPayHistoryGrossAndNet(const YTDRecord& row, bool inYTD, bool inFYTD) { AddGrossAndNet(row, inYTD, inFYTD); }

void PutGeneralTotalsOnItems() { PutGeneralTotals(); }

OSErr ReadItemDefinition(SmallInt kind, SmallInt index, IncWithRec& item) {
    if (index < 0) return paramErr;
    const Str255 name = ItemFileName(kind);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[18];
    // A pass that posts many checks reads each definition once while its
    // file stays as it was (the file's error as well as its item).
    struct Answer {
        OSErr err = noErr;
        IncWithRec item{};
    };
    auto readFromFile = [&](std::vector<uint8_t>& bytes) {
        Answer answer;
        DataFork file(name, folder, fsRdPerm);
        if (!file.ok()) {
            answer.err = file.error();
        } else {
            IncWithRec read{};
            answer.err = KeepTheErr(SetFPos(file.ref(), fsFromStart, LongInt(sizeof(IncWithRec)) * index));
            if (answer.err == noErr) answer.err = file.read(&read, sizeof read, "IncWithRec");
            if (answer.err == noErr) answer.item = read;
        }
        bytes.resize(sizeof answer);
        std::memcpy(bytes.data(), &answer, sizeof answer);
        return true;
    };
    auto stamp = [&](platform::ForkStamp& s) { return ItemFileStamp(name, folder, s); };
    std::vector<uint8_t> bytes;
    const std::string key = "item definition " + std::to_string(folder) + "/" + name.utf8() + "/" +
                            std::to_string(kind) + "/" + std::to_string(index);
    platform::ReadThroughKeptCopy(key, stamp, readFromFile, bytes);
    Answer answer;
    std::memcpy(&answer, bytes.data(), sizeof answer);
    if (answer.err == noErr) item = answer.item;
    return KeepTheErr(answer.err);
}

}  // namespace diskutils

namespace diskutils {
std::vector<OtherRecord> ReadItemSettings(const Str255& employee) {
    std::vector<OtherRecord> settings;
    FSSpec spec{};
    SmallInt ref = 0;
    if (DISKUTILS_EMPLOYEEFILESPEC(employee, GLOBALVARIABLES_ALTVREFS[1], &spec) != noErr ||
        FSpOpenDF(&spec, fsRdPerm, &ref) != noErr)
        return settings;
    for (LongInt at = kNewRecordSize;; at += kOtherRecordSize) {
        OtherRecord o{};
        LongInt count = kOtherRecordSize;
        if (SetFPos(ref, fsFromStart, at) != noErr ||
            PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")) != noErr || count != kOtherRecordSize)
            break;
        settings.push_back(o);
    }
    FSClose(ref);
    return settings;
}
}  // namespace diskutils

// ---- The employee file's resource fork for the time of a scope --------------

namespace diskutils {

namespace {
// The resource files a holding EmployeeResFork keeps open (see DiskUtils.h).
std::vector<SmallInt>& HeldResFiles() {
    static std::vector<SmallInt> held;
    return held;
}
bool IsHeld(SmallInt ref) {
    const std::vector<SmallInt>& held = HeldResFiles();
    return std::find(held.begin(), held.end(), ref) != held.end();
}
}  // namespace

EmployeeResFork::EmployeeResFork(const Str255& name, LongInt dirID, SignedByte permission, bool holdWrites)
    : permission_(permission), previous_(CurResFile()) {
    if (DISKUTILS_EMPLOYEEFILESPEC(name, dirID, &spec_) != noErr) {
        spec_ = FSSpec{};
        return;
    }
    wasOpen_ = platform::OpenResFileRefNum(spec_) != 0;
    ref_ = FSpOpenResFile(&spec_, permission);
    if (ref_ == -1) ref_ = 0;
    if (holdWrites && ref_ > 0) {
        holds_ = true;
        HeldResFiles().push_back(ref_);
        // The scopes inside find the file open: the one that was current
        // before stays current until one of them uses this file.
        if (previous_ != 0) UseResFile(previous_);
    }
}

void EmployeeResFork::use() const {
    if (ok()) UseResFile(ref_);
}

bool EmployeeResFork::reopenWithNewMap() {
    FInfo info{};
    if (ok() || spec_.name.empty() || FSpGetFInfo(&spec_, &info) != noErr) return ok();
    FSpCreateResFile(&spec_, kEmployeeFileCreator, kEmployeeFileType, 0);
    ref_ = FSpOpenResFile(&spec_, permission_);
    if (ref_ == -1) ref_ = 0;
    return ok();
}

OSErr EmployeeResFork::close() {
    if (ref_ <= 0) return noErr;
    if (holds_) {
        std::vector<SmallInt>& held = HeldResFiles();
        held.erase(std::find(held.begin(), held.end(), ref_));
        holds_ = false;
    }
    OSErr err = noErr;
    if (wasOpen_) {
        // (A file held by a scope around this one is written when that one closes.)
        if (!IsHeld(ref_)) {
            UpdateResFile(ref_);
            err = ResError();
        }
    } else {
        CloseResFile(ref_);
        err = ResError();
    }
    ref_ = 0;
    const std::vector<SmallInt> open = platform::OpenResFileRefNums();
    if (previous_ != 0 && std::find(open.begin(), open.end(), previous_) != open.end()) UseResFile(previous_);
    return err;
}

}  // namespace diskutils

void DISKUTILS_CONVERTTEMPFILE(const Str255& /*name*/, LongInt /*folderId*/) {}
void DISKUTILS_CONVERTPOSITIONS() {}
