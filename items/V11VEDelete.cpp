// Deleting a payroll item. An item is named everywhere by its kind and its
// record number in its item file; removing the record moves every later item
// down by one, so every stored reference to an item of the kind above the
// deleted one is lowered by one, and every reference to the deleted item
// itself is removed (records that exist only for it) or cleared to its
// file's "none" (for a field of a record that stays: -1, the flexible and
// pension plans' -2, a check register's 0).
//
// The deletion is refused while anything still uses the item: the loaded
// employee, an employee file or pension plan, a pay history, the new-employee
// settings, a check waiting in the payroll queue or (an income) punches of
// the time cards. Once the checks pass,
// every file of the company that names items is renumbered. The whole run is
// one change of many files, kept in the company's journal: when any write
// fails every file is put back as it stood and the user is told, and a run
// cut short by the end of the process is undone at the next start.
//
// Only the company's own folders are touched: the employees and item folders,
// the registers, reports and check forms. Folders that every company shares
// (the defaults, the shared reports) are never scanned: their files serve
// other companies, whose items are numbered differently.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/FlexPlan.h"
#include "benefits/PensionPlans.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "items/V11DeductionEditorSupport.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PostingJournal.h"
#include "ui/Utilities.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr SmallInt kProgressDialog = 1081;
constexpr LongInt kNewRecordBytes = 806;
constexpr LongInt kOtherRecordBytes = 104;
constexpr LongInt kIncWithRecBytes = 382;
constexpr LongInt kYTDRecordBytes = 50;
constexpr LongInt kQueueRecBytes = 62;
constexpr LongInt kPunchBytes = 24;
// The value a single reference takes when the item it named is gone.
constexpr SmallInt kNoItem = -1;
inline constexpr const char* kStationeryName = "Default Stationery";
inline constexpr const char* kBrovikLinksName = "BrovikLinks";
inline constexpr const char* kQBLinksName = "QBLinks";

SmallInt Get16(const uint8_t* p) { return SmallInt(uint16_t(uint16_t(p[0]) << 8 | p[1])); }
void Put16(uint8_t* p, SmallInt v) {
    p[0] = uint8_t(uint16_t(v) >> 8);
    p[1] = uint8_t(uint16_t(v) & 0xFF);
}
LongInt Get32(const uint8_t* p) {
    return LongInt(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
void Put32(uint8_t* p, LongInt v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

// A pay-history or queue line of the kind: an income's lines that never add
// to net pay name incomes too.
bool LineOfKind(SmallInt lineKind, SmallInt kind) {
    return lineKind == kind || (kind == kItemIncome && lineKind == ytdIncomeNotPaid);
}

// ---- Whole data forks --------------------------------------------------------------------

// The data fork of a file: noErr with its bytes, fnfErr for a missing file.
OSErr ReadDataFork(LongInt folder, const Str255& name, Bytes& bytes) {
    return carbonsupport::ReadWholeDataFork(folder, name, bytes);
}

// Replaces the data fork of an existing file (the file layer writes the copy
// beside it and swaps it in at the close).
OSErr WriteDataFork(LongInt folder, const Str255& name, const Bytes& bytes) {
    SmallInt ref = 0;
    if (OSErr err = HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref); err != noErr) return err;
    OSErr err = SetEOF(ref, 0);
    if (err == noErr && !bytes.empty()) {
        LongInt count = LongInt(bytes.size());
        err = FSWrite(ref, &count, bytes.data());
        if (err == noErr && count != LongInt(bytes.size())) err = ioErr;
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// What to do with one record of a renumbered file.
enum class Action { Keep, Changed, Remove };

// Renumbers the records of size bytes after header bytes of a data fork; a
// short record at the end stays as it is. A missing file is no error.
OSErr RenumberDataFork(LongInt folder, const Str255& name, LongInt header, LongInt size,
                       const std::function<Action(uint8_t*)>& rule) {
    Bytes bytes;
    if (OSErr err = ReadDataFork(folder, name, bytes); err != noErr) return err == fnfErr ? OSErr(noErr) : err;
    if (LongInt(bytes.size()) < header) return noErr;
    Bytes out(bytes.begin(), bytes.begin() + header);
    bool changed = false;
    std::size_t at = std::size_t(header);
    for (; at + std::size_t(size) <= bytes.size(); at += std::size_t(size)) {
        Bytes record(bytes.begin() + long(at), bytes.begin() + long(at) + size);
        const Action action = rule(record.data());
        if (action == Action::Remove) {
            changed = true;
            continue;
        }
        changed = changed || action == Action::Changed;
        out.insert(out.end(), record.begin(), record.end());
    }
    out.insert(out.end(), bytes.begin() + long(at), bytes.end());
    return changed ? WriteDataFork(folder, name, out) : OSErr(noErr);
}

// The rule of one stored reference: lowered above naming, and at naming
// removed with its record (remove) or cleared to -1.
Action Renumber16(uint8_t* field, LongInt naming, bool remove) {
    const SmallInt value = Get16(field);
    if (value > naming) {
        Put16(field, SmallInt(value - 1));
        return Action::Changed;
    }
    if (value != naming) return Action::Keep;
    if (remove) return Action::Remove;
    Put16(field, kNoItem);
    return Action::Changed;
}
Action Renumber32(uint8_t* field, LongInt naming, bool remove) {
    const LongInt value = Get32(field);
    if (value > naming) {
        Put32(field, value - 1);
        return Action::Changed;
    }
    if (value != naming) return Action::Keep;
    if (remove) return Action::Remove;
    Put32(field, kNoItem);
    return Action::Changed;
}

// ---- Resources ---------------------------------------------------------------------------

// Applies change to the stored bytes of resource (type, id) of the open
// resource file ref, when present; writes it when change says so.
OSErr ChangeResource(SmallInt ref, ResType type, ResID id, const std::function<bool(Bytes&)>& change) {
    UseResFile(ref);
    Handle h = Get1Resource(type, id);
    if (!h) return noErr;
    Bytes bytes(std::size_t(GetHandleSize(h)));
    if (!bytes.empty()) std::memcpy(bytes.data(), *h, bytes.size());
    OSErr err = noErr;
    if (change(bytes)) {
        SetHandleSize(h, Size(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        ChangedResource(h);
        WriteResource(h);
        err = ResError();
    }
    ReleaseResource(h);
    return err;
}

// A 16-bit reference at offset of a resource: lowered above d, at d cleared
// to none.
std::function<bool(Bytes&)> LowerAt(std::size_t offset, SmallInt d, SmallInt none = kNoItem) {
    return [offset, d, none](Bytes& b) {
        if (b.size() < offset + 2) return false;
        if (Get16(b.data() + offset) == d && none != kNoItem) {
            Put16(b.data() + offset, none);
            return true;
        }
        return Renumber16(b.data() + offset, d, false) == Action::Changed;
    };
}
// Every 16-bit reference of a range of a resource: lowered above d, at d
// cleared to none.
std::function<bool(Bytes&)> LowerRange(std::size_t from, std::size_t to, SmallInt d, SmallInt none) {
    return [from, to, d, none](Bytes& b) {
        bool changed = false;
        for (std::size_t at = from; at + 2 <= to && at + 2 <= b.size(); at += 2) {
            if (Get16(b.data() + at) == d) {
                Put16(b.data() + at, none);
                changed = true;
                continue;
            }
            changed = Renumber16(b.data() + at, d, false) == Action::Changed || changed;
        }
        return changed;
    };
}
// A packed item list ('peXp'): entries of the deleted item go, later ones drop.
std::function<bool(Bytes&)> LowerList(SmallInt kind, SmallInt d) {
    return [kind, d](Bytes& b) {
        Bytes out;
        bool changed = false;
        std::size_t at = 0;
        for (; at + 4 <= b.size(); at += 4) {
            uint8_t entry[4];
            std::memcpy(entry, b.data() + at, 4);
            if (Get16(entry) == kind) {
                const Action a = Renumber16(entry + 2, d, true);
                if (a == Action::Remove) {
                    changed = true;
                    continue;
                }
                changed = changed || a == Action::Changed;
            }
            out.insert(out.end(), entry, entry + 4);
        }
        out.insert(out.end(), b.begin() + long(at), b.end());
        if (changed) b = out;
        return changed;
    };
}

// Opens the resource fork of a file for changes: the reference, or 0 when
// the file has none or does not exist (nothing to renumber).
SmallInt OpenForkOf(LongInt folder, const Str255& name) {
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, folder, name, &info) != noErr) return 0;
    const SmallInt ref = HOpenResFile(kVolumeRefNum, folder, name, fsRdWrShPerm);
    return ref > 0 ? ref : 0;
}

// Closes a resource file opened for changes: the result of writing it.
OSErr CloseFork(SmallInt ref, SmallInt previous) {
    UpdateResFile(ref);
    OSErr err = ResError();
    CloseResFile(ref);
    if (err == noErr) err = ResError();
    UseResFile(previous);
    return err;
}

// Every 'peXp' of a file's resource fork.
OSErr RenumberListsOf(LongInt folder, const Str255& name, SmallInt kind, SmallInt d) {
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenForkOf(folder, name);
    if (ref == 0) return noErr;
    UseResFile(ref);
    std::vector<ResID> ids;
    for (SmallInt i = 1, n = Count1Resources(kExemptionListType); i <= n; ++i) {
        SetResLoad(false);
        Handle h = Get1IndResource(kExemptionListType, i);
        SetResLoad(true);
        if (!h) continue;
        ResID id = 0;
        ResType type = 0;
        Str255 resName;
        GetResInfo(h, &id, &type, resName);
        ids.push_back(id);
    }
    OSErr err = noErr;
    for (ResID id : ids)
        if (err == noErr) err = ChangeResource(ref, kExemptionListType, id, LowerList(kind, d));
    const OSErr closed = CloseFork(ref, previous);
    return err != noErr ? err : closed;
}

// The resources of an employee file (or the new-employee settings) that name
// incomes or deductions.
OSErr RenumberEmployeeResources(LongInt folder, const Str255& name, SmallInt kind, SmallInt d) {
    if (kind == kItemEmployer) return noErr;
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenForkOf(folder, name);
    if (ref == 0) return noErr;
    OSErr err = noErr;
    const auto change = [&](ResType type, ResID id, const std::function<bool(Bytes&)>& f) {
        if (err == noErr) err = ChangeResource(ref, type, id, f);
    };
    if (kind == kItemIncome) {
        // Every accrued-hours slot, 128 to 135.
        for (ResID id = 128; id <= 135; ++id) change(kHoursRulesResType, id, LowerAt(0, d));
        change(kFlexConfigResType, 128, LowerRange(40, 80, d, kFlexNoItem));
        change(FourCC("PyTp"), 10000, LowerAt(0, d));
        for (ResID id = 10000; id <= 10002; ++id) change(FourCC("VcCf"), id, LowerAt(0, d));
        UseResFile(ref);
        const SmallInt n = Count1Resources(FourCC("VWCf"));
        for (ResID id = 1; id <= n; ++id) change(FourCC("VWCf"), id, LowerAt(0, d));
    } else {
        change(kFlexConfigResType, 128, LowerRange(0, 40, d, kFlexNoItem));
        change(FourCC("PyTp"), 10000, LowerAt(2, d));
    }
    const OSErr closed = CloseFork(ref, previous);
    return err != noErr ? err : closed;
}

// The seven pension plans ('PPln' 128 to 134) of a company or employee file:
// the deduction of the employee's contribution and the employer-paid item.
OSErr RenumberPensionPlans(LongInt folder, const Str255& name, SmallInt kind, SmallInt d, std::size_t deductionAt,
                           std::size_t employerAt) {
    if (kind == kItemIncome) return noErr;
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenForkOf(folder, name);
    if (ref == 0) return noErr;
    OSErr err = noErr;
    for (ResID id = kFirstPensionPlanID; id < kFirstPensionPlanID + kPensionPlanCount && err == noErr; ++id)
        err = ChangeResource(ref, kPensionPlanResType, id,
                             LowerAt(kind == kItemDeduction ? deductionAt : employerAt, d, kNoPensionItem));
    const OSErr closed = CloseFork(ref, previous);
    return err != noErr ? err : closed;
}

// ---- The company's files -----------------------------------------------------------------

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }
LongInt ItemFolder() { return GLOBALVARIABLES_ALTVREFS[18]; }
// The company file (in the defaults folder), named by the defaults.
Str255 CompanyFileName() {
    return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
}

// The names of "Master List", in file order.
std::vector<Str255> MasterList() { return deductioneditor::ListedEmployees(Str255(kMasterListName)); }

// The settings of an employee file (or the new-employee settings): whether
// one of them names item d of the kind; name receives its NewRecord's name.
bool FileUsesItem(const Str255& file, SmallInt kind, SmallInt d, Str255* name) {
    Bytes bytes;
    if (ReadDataFork(EmployeeFolder(), file, bytes) != noErr) return false;
    if (name && bytes.size() >= 33) {
        const std::size_t length = std::min<std::size_t>(bytes[0], 40);
        *name = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(&bytes[1]), length));
    }
    for (std::size_t at = kNewRecordBytes; at + kOtherRecordBytes <= bytes.size(); at += kOtherRecordBytes)
        if (Get16(&bytes[at]) == kind && Get16(&bytes[at + 6]) == d) return true;
    return false;
}

bool HistoryUsesItem(const Str255& file, SmallInt kind, SmallInt d) {
    Bytes bytes;
    if (ReadDataFork(EmployeeFolder(), DISKUTILS_RECSNAME(file), bytes) != noErr) return false;
    for (std::size_t at = 0; at + kYTDRecordBytes <= bytes.size(); at += kYTDRecordBytes)
        if (LineOfKind(Get16(&bytes[at + 2]), kind) && Get16(&bytes[at]) == d) return true;
    return false;
}

// The name of an employee whose queued check has a line of the item; empty
// when none.
bool QueueUsesItem(SmallInt kind, SmallInt d, Str255& employee) {
    for (const queueutils::QueuedCheck& check : queueutils::ReadQueue(EmployeeFolder()))
        for (const QueueRec& row : check.rows)
            if (LineOfKind(row.kind, kind) && row.item == d) {
                employee = Str255(check.entry.employee);
                return true;
            }
    return false;
}

// Whether a punch of the employee's time cards records hours of income d.
bool PunchesUseIncome(const Str255& file, SmallInt d) {
    Bytes bytes;
    if (ReadDataFork(EmployeeFolder(), Str255(file.utf8() + ".LOGS"), bytes) != noErr) return false;
    for (std::size_t at = 0; at + kPunchBytes <= bytes.size(); at += kPunchBytes)
        if (Get32(&bytes[at + 8]) == d) return true;
    return false;
}

RecInMemHndl ChainOf(SmallInt kind) {
    return kind == kItemDeduction  ? GLOBALVARIABLES_FIRSTWITHHOLDING
           : kind == kItemEmployer ? GLOBALVARIABLES_FIRSTEMPLOYER
                                   : GLOBALVARIABLES_FIRSTINCOME;
}

// The first entry of a chain that names an item (incomes: past the built-in
// pay lines of kind 8 at its head).
RecInMemHndl FirstItemEntry(SmallInt kind) {
    RecInMemHndl node = ChainOf(kind);
    if (kind == kItemIncome)
        while (node && (**node).rec.kind == 8) node = (**node).next;
    return node;
}

bool LoadedEmployeeUses(SmallInt kind, SmallInt d) {
    if (!GLOBALVARIABLES_ISOPEN) return false;
    for (RecInMemHndl node = FirstItemEntry(kind); node; node = (**node).next)
        if ((**node).rec.itemIndex == d) return true;
    return false;
}

std::string Quoted(const Str255& s) { return "\"" + s.utf8() + "\""; }

// The first reason the item may not be deleted; empty when none.
std::string RefusalReason(SmallInt kind, SmallInt d) {
    if (LoadedEmployeeUses(kind, d))
        return "it is assigned to the current employee.  Uncheck it from the left side of the payroll item you want "
               "to delete";
    const std::vector<Str255> names = MasterList();
    for (const Str255& entry : names) {
        if (kind != kItemIncome && PENSIONPLANS_ASSIGNEDWITHINPENSION(entry, kind, d))
            return "it is assigned to the pension plan of " + Quoted(entry) + ".  Delete it from that person";
        Str255 name;
        if (FileUsesItem(entry, kind, d, &name))
            return "it is assigned to the employee " + Quoted(name) + ".  Delete it from that person";
    }
    for (const Str255& entry : names) {
        Str255 name;
        FileUsesItem(entry, kind, d, &name);
        if (HistoryUsesItem(entry, kind, d))
            return "it was used for an existing payroll for the employee " + Quoted(name) +
                   ".  Delete it from that person's pay history files";
    }
    if (FileUsesItem(Str255(kStationeryName), kind, d, nullptr))
        return "it is assigned in the new employee settings.  Uncheck it there";
    if (Str255 employee; QueueUsesItem(kind, d, employee))
        return "it is on a check of " + Quoted(employee) +
               " waiting in the payroll queue.  Print, record or delete that check";
    // Hours punched for the income would otherwise be paid as another income.
    if (kind == kItemIncome)
        for (const Str255& entry : names)
            if (PunchesUseIncome(entry, d)) {
                Str255 name;
                FileUsesItem(entry, kind, d, &name);
                return "time card punches of " + Quoted(name.empty() ? entry : name) +
                       " record hours of it.  Change or delete those punches";
            }
    return {};
}

// ---- The stages --------------------------------------------------------------------------

DialogPtr gProgress = nullptr;

void UPDTSTATUS(SmallInt stage, const char* text) {
    if (!gProgress) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    utilities::SetDialogItemString(gProgress, 2, Str255("Stage " + std::to_string(stage) + ":"));
    utilities::SetDialogItemString(gProgress, 3, Str255(text));
    SetPortWindowPort(GetDialogWindow(gProgress));
    DrawDialog(gProgress);
    SetPort(saved);
}

// Stage 1: the item file loses record d; display positions above the
// deleted one's close the gap.
OSErr DeleteItemRecord(SmallInt kind, SmallInt d) {
    const Str255 name = ItemFileNameOfKind(kind);
    Bytes bytes;
    if (OSErr err = ReadDataFork(ItemFolder(), name, bytes); err != noErr) return err;
    const std::size_t at = std::size_t(d) * kIncWithRecBytes;
    if (at + kIncWithRecBytes > bytes.size()) return eofErr;
    const SmallInt position = Get16(&bytes[at + 54]);
    bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at) + kIncWithRecBytes);
    for (std::size_t r = 0; r + kIncWithRecBytes <= bytes.size(); r += kIncWithRecBytes)
        if (const SmallInt p = Get16(&bytes[r + 54]); p > position) Put16(&bytes[r + 54], SmallInt(p - 1));
    return WriteDataFork(ItemFolder(), name, bytes);
}

// The settings of an employee file (or the new-employee settings).
OSErr RenumberSettings(const Str255& file, SmallInt kind, SmallInt d) {
    Bytes bytes;
    if (OSErr err = ReadDataFork(EmployeeFolder(), file, bytes); err != noErr) return err == fnfErr ? OSErr(noErr) : err;
    if (LongInt(bytes.size()) < kNewRecordBytes) return noErr;
    return RenumberDataFork(EmployeeFolder(), file, kNewRecordBytes, kOtherRecordBytes, [&](uint8_t* r) {
        return Get16(r) == kind ? Renumber16(r + 6, d, false) : Action::Keep;
    });
}

OSErr RenumberHistory(const Str255& file, SmallInt kind, SmallInt d) {
    return RenumberDataFork(EmployeeFolder(), DISKUTILS_RECSNAME(file), 0, kYTDRecordBytes, [&](uint8_t* r) {
        return LineOfKind(Get16(r + 2), kind) ? Renumber16(r, d, false) : Action::Keep;
    });
}

OSErr RenumberPunches(const Str255& file, SmallInt d) {
    return RenumberDataFork(EmployeeFolder(), Str255(file.utf8() + ".LOGS"), 0, kPunchBytes,
                            [&](uint8_t* r) {
                                // Codes -1, -2 and -3 (regular, overtime, double overtime) stay.
                                return Get32(r + 8) >= 0 ? Renumber32(r + 8, d, false) : Action::Keep;
                            });
}

OSErr RenumberQueue(SmallInt kind, SmallInt d) {
    return RenumberDataFork(EmployeeFolder(), Str255(kPayrollQueueName), 0, kQueueRecBytes, [&](uint8_t* r) {
        return LineOfKind(Get16(r + 48), kind) ? Renumber16(r + 50, d, false) : Action::Keep;
    });
}

// One file of a scanned folder, by its type.
OSErr RenumberFolderFile(LongInt folder, const Str255& name, OSType type, SmallInt kind, SmallInt d) {
    if (type == FourCC("PrLo") || type == FourCC("PyRP"))
        return RenumberDataFork(folder, name, 49, 174, [&](uint8_t* r) {
            return Get16(r + 6) == kind + 4 ? Renumber32(r + 8, d + 1, true) : Action::Keep;
        });
    if (type == FourCC("PyRB"))
        return RenumberDataFork(folder, name, 296, 8, [&](uint8_t* r) {
            return Get16(r) == kind ? Renumber16(r + 2, d, true) : Action::Keep;
        });
    if (type == FourCC("PrZb"))
        return RenumberDataFork(folder, name, 0, 72, [&](uint8_t* r) {
            return Get16(r) == kind ? Renumber16(r + 2, d, true) : Action::Keep;
        });
    if (type == FourCC("PrMt") || type == FourCC("PyCt") || type == FourCC("QfLt") || type == FourCC("K7Lt"))
        return RenumberDataFork(folder, name, 0, 72, [&](uint8_t* r) {
            return Get16(r + 68) == kind ? Renumber16(r + 70, d + 1, true) : Action::Keep;
        });
    // A check register's liability payments name a deduction as +(index + 1)
    // and an employer contribution as -(index + 1) (0: no item).
    if (type == kRegisterFileType && kind != kItemIncome)
        return RenumberDataFork(folder, name, 0, kV9RegisterBytes, [&](uint8_t* r) {
            Action result = Action::Keep;
            for (int slot = 0; slot < 10; ++slot) {
                uint8_t* field = r + 186 + 4 * slot;
                const LongInt value = Get32(field);
                const LongInt magnitude = kind == kItemDeduction ? value : -value;
                if (magnitude <= d) continue;
                Put32(field, magnitude == d + 1 ? 0 : (kind == kItemDeduction ? value - 1 : value + 1));
                result = Action::Changed;
            }
            return result;
        });
    if (type == FourCC("Preg") && kind != kItemIncome) {
        const SmallInt previous = CurResFile();
        const SmallInt ref = OpenForkOf(folder, name);
        if (ref == 0) return noErr;
        const OSErr err = ChangeResource(ref, FourCC("Cnfg"), 256, [&](Bytes& b) {
            return b.size() >= 4 && Get16(b.data()) == kind && Renumber16(b.data() + 2, d, false) == Action::Changed;
        });
        const OSErr closed = CloseFork(ref, previous);
        return err != noErr ? err : closed;
    }
    return noErr;
}

// SCANFOLDER: every file of one folder (its subfolders are not entered).
OSErr SCANFOLDER(LongInt folder, SmallInt kind, SmallInt d) {
    if (folder == 0) return noErr;
    std::vector<std::pair<Str255, OSType>> files;
    for (SmallInt index = 1;; ++index) {
        CatInfo info{};
        if (GetCatInfo(kVolumeRefNum, folder, index, Str255(), &info) != noErr) break;
        if (!info.isFolder) files.emplace_back(info.name, info.finderInfo.fdType);
    }
    for (const auto& [name, type] : files)
        if (OSErr err = RenumberFolderFile(folder, name, type, kind, d); err != noErr) return err;
    return noErr;
}

// The two account-link lists of the item folder.
OSErr RenumberLinkLists(SmallInt kind, SmallInt d) {
    const LongInt naming = kind == kItemIncome ? d + 8 : d;
    for (const auto& [name, size] : {std::pair{kBrovikLinksName, LongInt(82)}, std::pair{kQBLinksName, LongInt(96)}})
        if (OSErr err = RenumberDataFork(ItemFolder(), Str255(name), 0, size,
                                         [&](uint8_t* r) {
                                             return Get16(r) == kind ? Renumber16(r + 2, naming, true) : Action::Keep;
                                         });
            err != noErr)
            return err;
    return noErr;
}

// The loaded employee's chains follow: entries above d drop by one; the
// items the employee does not have lose the deleted one.
void RenumberLoadedEmployee(SmallInt kind, SmallInt d) {
    for (RecInMemHndl node = FirstItemEntry(kind); node; node = (**node).next)
        if ((**node).rec.itemIndex > d) --(**node).rec.itemIndex;
    RecInMemHndl* ignored = kind == kItemDeduction  ? &GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING
                            : kind == kItemEmployer ? &GLOBALVARIABLES_G_IGNOREDFIRSTEMPLOYER
                                                    : &GLOBALVARIABLES_G_IGNOREDFIRSTINCOME;
    RecInMemHndl* link = ignored;
    while (*link) {
        RecInMemHndl node = *link;
        if ((**node).rec.kind == kind && (**node).rec.itemIndex == d) {
            *link = (**node).next;
            DisposeHandle(reinterpret_cast<Handle>(node));
            continue;
        }
        if ((**node).rec.kind == kind && (**node).rec.itemIndex > d) --(**node).rec.itemIndex;
        link = &(**node).next;
    }
}

// The seven stages; the first failure ends them.
OSErr RunStages(SmallInt kind, SmallInt d) {
    const std::vector<Str255> names = MasterList();
    const Str255 stationery(kStationeryName);
    OSErr err = noErr;
    const auto step = [&](OSErr e) {
        if (err == noErr && e != noErr) err = e;
    };

    UPDTSTATUS(1, "Deleting the actual item");
    step(DeleteItemRecord(kind, d));

    UPDTSTATUS(2, "Reindexing employee files");
    for (const Str255& name : names) step(RenumberSettings(name, kind, d));
    step(RenumberSettings(stationery, kind, d));
    step(RenumberQueue(kind, d));

    UPDTSTATUS(3, "Reindexing employee YTD files");
    for (const Str255& name : names) step(RenumberHistory(name, kind, d));

    if (kind == kItemIncome) {
        UPDTSTATUS(4, "Reindexing time card records");
        for (const Str255& name : names) step(RenumberPunches(name, d));
    } else {
        UPDTSTATUS(4, "Reindexing registers");
        step(SCANFOLDER(GLOBALVARIABLES_ALTVREFS[2], kind, d));
    }

    UPDTSTATUS(5, "Reindexing check forms");
    step(SCANFOLDER(GLOBALVARIABLES_ALTVREFS[4], kind, d));

    UPDTSTATUS(6, "Reindexing reports");
    step(SCANFOLDER(GLOBALVARIABLES_ALTVREFS[3], kind, d));

    UPDTSTATUS(7, "Reindexing modules and misc. files");
    step(RenumberLinkLists(kind, d));
    // The link-format files the link set-up keeps beside the employee files.
    step(SCANFOLDER(EmployeeFolder(), kind, d));
    for (SmallInt k = kItemIncome; k <= kItemEmployer; ++k) step(RenumberListsOf(ItemFolder(), ItemFileNameOfKind(k), kind, d));
    for (const Str255& name : names) {
        step(RenumberEmployeeResources(EmployeeFolder(), name, kind, d));
        step(RenumberListsOf(EmployeeFolder(), name, kind, d));
    }
    step(RenumberEmployeeResources(EmployeeFolder(), stationery, kind, d));
    step(RenumberListsOf(EmployeeFolder(), stationery, kind, d));
    // Pension plans: the company's (its file lies in the defaults folder) and each employee's.
    step(RenumberPensionPlans(GLOBALVARIABLES_ALTVREFS[0], CompanyFileName(), kind, d, 38, 40));
    for (const Str255& name : names) step(RenumberPensionPlans(EmployeeFolder(), name, kind, d, 4, 6));
    step(RenumberPensionPlans(EmployeeFolder(), stationery, kind, d, 4, 6));
    return err;
}

}  // namespace

void V11VEASSISTANT_REPORTMESSUP(const Str255& reason) {
    InitCursor();
    utilities::StopMessage(Str255("You can't delete that item because " + reason.utf8() + " before trying this again."));
}

bool V11VEASSISTANT_DELETEINCWITHREC(SmallInt kind, SmallInt index) {
    if (kind < kItemIncome || kind > kItemEmployer || index < 0 || index >= CountItemRecords(kind)) return false;
    if (const std::string reason = RefusalReason(kind, index); !reason.empty()) {
        V11VEASSISTANT_REPORTMESSUP(Str255(reason));
        return false;
    }
    if (!multimaindlogs::SettleUnsavedEmployee(Str255("deleting the item"))) return false;

    // Every folder the run may write, remembered so that a failure anywhere
    // puts every file back.
    platform::FileSnapshot snapshot;
    for (LongInt folder : {EmployeeFolder(), ItemFolder(), GLOBALVARIABLES_ALTVREFS[2], GLOBALVARIABLES_ALTVREFS[3],
                           GLOBALVARIABLES_ALTVREFS[4]})
        if (folder != 0) snapshot.addFolder(folder);
    if (FSSpec company{}; GLOBALVARIABLES_ALTVREFS[0] != 0 && !CompanyFileName().empty() &&
                          FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], CompanyFileName(), &company) == noErr)
        snapshot.add(company);
    {
        IncWithRec item{};
        ReadItemRecord(kind, index, item);
        std::string whyNot;
        if (!postingjournal::Begin(snapshot, "deleting a payroll item", "\"" + Str255(item.title).utf8() + "\"",
                                   whyNot)) {
            utilities::StopMessage(Str255("The item could not be deleted: " + whyNot + ".  Nothing was changed."));
            return false;
        }
    }
    const long failuresBefore = platform::DiskFailures();

    gProgress = GetNewDialog(kProgressDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (gProgress) {
        SetDialogDefaultItem(gProgress, 1);
        ShowWindow(GetDialogWindow(gProgress));
    }
    OSErr err = RunStages(kind, index);
    if (err == noErr && platform::DiskFailures() != failuresBefore) err = ioErr;
    // The commit point: every file is written and flushed.
    if (err == noErr) err = snapshot.commitErr();
    if (gProgress) DisposeDialog(gProgress);
    gProgress = nullptr;
    InitCursor();

    if (err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        const OSErr back = snapshot.restore();
        std::string text = "The item could not be deleted (error " + std::to_string(err) + ").";
        text += back == noErr ? "  Nothing was changed." : "  Some files could not be put back as they were.";
        utilities::StopMessage(Str255(text));
        return false;
    }
    RenumberLoadedEmployee(kind, index);
    ReloadLoadedEmployee();
    return true;
}

void ReloadLoadedEmployee() {
    if (!GLOBALVARIABLES_ISOPEN || GLOBALVARIABLES_DIRTY || !GLOBALVARIABLES_MAINBLOCK) return;
    const Str255 name(GLOBALVARIABLES_G_CURRENTFILENAME);
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, GLOBALVARIABLES_MAINVREFNUM, name, &info) != noErr || info.fdType != kEmployeeFileType)
        return;
    // Reading builds the item chains afresh; the marks of the session (opened) stay.
    const LongInt flags = (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags;
    NewRecord rec{};
    if (DISKUTILS_READINDATA(name, GLOBALVARIABLES_MAINVREFNUM, rec) == noErr && GLOBALVARIABLES_MAINBLOCK)
        (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).flags = flags;
}

bool V11VEASSISTANT_DELETEVARIABLE(SmallInt kind, SmallInt index) { return V11VEASSISTANT_DELETEINCWITHREC(kind, index); }
