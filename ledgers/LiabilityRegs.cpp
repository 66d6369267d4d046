/*
 * Keeps registers of what is owed per deduction or employer item: files of fixed-size rows with a
 * running balance, and a configuration in the resource fork naming the item. A global linked list
 * holds the known registers. Posting first finds and checks the registers of the check in memory,
 * then adds rows to each. Edits read the rows, alter them in memory, recompute balances from the
 * first changed row and write from there. Two kinds of scope object let repeated lookups in one
 * pass reuse earlier answers. The dialogs at the end run through the same creation and change
 * routines.
 */
#include "ledgers/LiabilityRegs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "ledgers/RegisterFiles.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/KeptCopies.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Seal.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/CheckNumbers.h"
#include "ui/CustomLists.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// Indexes into GLOBALVARIABLES_ALTVREFS, which holds the folders. PayHistoryRows, RegistersOfCheck
// and FillItemList, among others, take a value of 0 there to mean that the folder is not set.
constexpr int kEmployeesSlot = 1;
constexpr int kRegistersSlot = 2;
constexpr int kItemsSlot = 18;
constexpr std::string_view kRowType = "LiabilityRegister";
constexpr const char* kConfigType = "RegisterConfigHndl";

RegisterConfigHndl NextOf(RegisterConfigHndl node) { return (**node).next; }

// Opens the register `name`, lets change alter its rows (it returns the
// index of the first row it changed, rows.size() for none, or a negative
// code to give up with), recomputes the balances from there, writes the
// changed rows and closes. A damaged register is left alone.
template <class Change>
OSErr ChangeRegister(const Str255& name, Change change) {
    SmallInt ref = 0;
    // Comes back from OpenShared and has to reach CloseShared unchanged, which is why it is kept
    // beside ref until the end.
    bool own = false;
    OSErr err = ledgerfiles::OpenShared(name, liabilityregs::RegistersFolder(), ref, own);
    if (err != noErr) return KeepTheErr(err);
    std::vector<LiabilityRegister> rows;
    bool damaged = false;
    err = liabilityregs::ReadRows(ref, rows, damaged);
    if (err == noErr && damaged) err = ledgerfiles::kDamagedRegisterErr;
    if (err == noErr) {
        // The old count is needed because removing the last rows leaves no changed row to point
        // at. With 5 rows and the last one removed, change returns 4 and 4 rows remain, so the
        // index alone would look like "nothing changed" and the tail would not be written.
        const std::size_t before = rows.size();
        const LongInt first = change(rows);
        if (first < 0) {
            err = OSErr(first);
        } else if (std::size_t(first) < rows.size() || rows.size() != before) {
            // Balances are recomputed before the write, so one that does not fit its range leaves
            // the file untouched.
            if (!liabilityregs::Rebalance(rows, std::size_t(first)))
                err = ledgerfiles::kBalanceOutOfRangeErr;
            else
                err = ledgerfiles::WriteTail(ref, kRowType, rows, std::size_t(first));
        }
    }
    // The register is closed after a failure as well; an earlier error takes precedence over that
    // of the close.
    const OSErr closed = ledgerfiles::CloseShared(ref, own);
    if (err == noErr) err = closed;
    if (err != noErr) LogFailure("Liability register not changed: " + std::string(name.bytes()), err);
    return KeepTheErr(err);
}

OSErr InsertRows(SmallInt refNum, const std::vector<LiabilityRegister>& added);

// Appends rows (their balances computed here) after the last row of the
// register open as refNum, in one write; with inDateOrder, rows dated before
// the last row are entered at their dates' places instead (InsertRows).
OSErr AppendRows(SmallInt refNum, std::vector<LiabilityRegister> rows, bool inDateOrder = false) {
    LongInt length = 0;
    OSErr err = GetEOF(refNum, &length);
    if (err != noErr) return err;
    // A length that is not a whole number of rows means a row cut short. Appending behind it would
    // put every new row off its place.
    if (length % kLiabilityRowBytes != 0) return ledgerfiles::kDamagedRegisterErr;
    // An empty register starts from 0. Otherwise the last row alone is read, since it carries the
    // balance of all rows before it.
    int64_t previous = 0;
    if (length > 0) {
        LiabilityRegister last{};
        LongInt count = kLiabilityRowBytes;
        if ((err = SetFPos(refNum, fsFromStart, length - kLiabilityRowBytes)) != noErr) return err;
        err = PAYROLLVARIABLES_ADJREAD(refNum, &count, &last, Str255("LiabilityRegister"));
        if (err != noErr) return err;
        if (count != kLiabilityRowBytes) return eofErr;
        previous = liabilityregs::Balance(last);
        // In date order: a back-dated row (a check replaced or posted for an
        // earlier date) goes to its date's place, before the later rows,
        // which follow it with their balances.
        const LongWord lastDate = last.date;
        // One back-dated row sends the whole batch to InsertRows, which places each row by its
        // date. With a last row of the 20th, new rows of the 18th and the 22nd both go that way,
        // while rows of the 20th or later alone are simply appended.
        for (const LiabilityRegister& row : rows)
            if (inDateOrder && row.date < lastDate) return InsertRows(refNum, rows);
    }
    // Every balance is computed before the single write, so a batch with one balance out of range
    // changes nothing in the file. rows is this function's own copy, so the caller's rows keep
    // their balance fields.
    for (LiabilityRegister& row : rows) {
        int64_t balance = 0;
        if (!liabilityregs::RowBalance(row, previous, balance) || !liabilityregs::SetBalance(row, balance))
            return ledgerfiles::kBalanceOutOfRangeErr;
        previous = balance;
    }
    return ledgerfiles::WriteRecords(refNum, kRowType, kLiabilityRowBytes, length / kLiabilityRowBytes, rows.data(),
                                     rows.size());
}

// The list's last node (nil for an empty list).
RegisterConfigHndl LastNode() {
    RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER;
    while (node && NextOf(node)) node = NextOf(node);
    return node;
}

RegisterConfigHndl NodeNamed(const Str255& name) {
    // Case and diacritical marks are ignored, so a name that differs only in those finds the same
    // node. With several such nodes the first in list order is returned.
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = NextOf(node))
        if (EqualString(Str255((**node).rec.name), name, false, false)) return node;
    return nullptr;
}

// Puts a copy of config at the end of the list. The next field inside rec belongs to the stored
// record and is zeroed; the list is linked through the node's own next. When no memory is left,
// the list stays as it was.
void AppendNode(const RegisterConfig& config) {
    RegisterConfigHndl node = reinterpret_cast<RegisterConfigHndl>(NewHandleClear(sizeof(RegisterConfigInMem)));
    if (!node) return;
    (**node).rec = config;
    (**node).rec.next = 0;
    (**node).next = nullptr;
    if (RegisterConfigHndl last = LastNode())
        (**last).next = node;
    else
        GLOBALVARIABLES_FIRSTLIABREGISTER = node;
}

// The configuration of a register file; false when it has none.
bool ReadConfig(const Str255& name, LongInt folder, RegisterConfig& config) {
    FSSpec spec;
    if (FSMakeFSSpec(0, folder, name, &spec) != noErr) return false;
    const SmallInt previous = CurResFile();
    // Has to be asked before the open: opening a resource file that is open already gives the same
    // reference again, and closing it here would take it from whoever opened it first.
    const bool wasOpen = platform::OpenResFileRefNum(spec) != 0;
    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref <= 0) return false;
    bool found = false;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kRegisterConfigType, kRegisterConfigID, Str255(kConfigType))) {
        // A resource shorter than the record is refused, because the copy would read past its end.
        // A longer one is accepted and its extra bytes are ignored.
        if (GetHandleSize(h) >= Size(sizeof(RegisterConfig))) {
            std::memcpy(&config, *h, sizeof config);
            found = true;
        }
        ReleaseResource(h);
    }
    if (!wasOpen) CloseResFile(ref);
    // Opening a resource file makes it the current one, so the file that was current before is put
    // back for the caller's later resource calls.
    if (previous != 0 && previous != ref) UseResFile(previous);
    return found;
}

// Adds the configuration as 'Cnfg' 256 of the register file's resource fork.
OSErr WriteConfig(const Str255& name, LongInt folder, const RegisterConfig& config) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(0, folder, name, &spec);
    if (err != noErr) return err;
    const SmallInt previous = CurResFile();
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    // ResError can be noErr although no usable reference came back. mapReadErr then stands in, so
    // that the caller does not take the result for success.
    if (ref <= 0) return ResError() != noErr ? ResError() : OSErr(mapReadErr);
    Handle h = NewHandle(sizeof config);
    if (!h) {
        err = memFullErr;
    } else {
        std::memcpy(*h, &config, sizeof config);
        // Once added, the handle belongs to the resource file and is freed with it at the close.
        // Only when AddResource fails is it still this function's to dispose of.
        AddResource(h, kRegisterConfigType, kRegisterConfigID, Str255());
        err = ResError();
        if (err == noErr) {
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kConfigType));
            WriteResource(h);
            err = ResError();
        } else {
            DisposeHandle(h);
        }
    }
    CloseResFile(ref);
    // Closing writes out what is still pending, so its error is taken up when nothing failed
    // before it.
    if (err == noErr) err = ResError();
    if (previous != 0 && previous != ref) UseResFile(previous);
    return err;
}

// The master record of an employee file (its first 806 bytes).
bool ReadEmployeeRecord(const Str255& file, LongInt folder, NewRecord& rec) {
    FSSpec spec;
    if (DISKUTILS_EMPLOYEEFILESPEC(file, folder, &spec) != noErr) return false;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
    // The read has to fill the whole record. A file shorter than NewRecord gives false, and
    // PayHistoryRows then passes over that employee.
    LongInt count = sizeof rec;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof rec);
}

// The rows the pay histories of the employees of "Master List" give the
// item (kind, item): in the list's order, each employee's checks in id
// order, each check's lines in order.
std::vector<LiabilityRegister> PayHistoryRows(SmallInt kind, SmallInt item) {
    std::vector<LiabilityRegister> out;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeesSlot];
    SmallInt ref = 0;
    // A missing folder or master list gives no rows; the caller sees the same empty result as for
    // an item that no check has used.
    if (folder == 0 || HOpenDF(0, folder, Str255(kMasterListName), fsRdPerm, &ref) != noErr) return out;
    std::vector<EZEntryRec> entries;
    bool damaged = false;
    ledgerfiles::ReadAll(ref, "EZEntryRec", entries, damaged);
    FSClose(ref);
    for (const EZEntryRec& entry : entries) {
        const Str255 file(entry.name);
        NewRecord employee{};
        if (!ReadEmployeeRecord(file, folder, employee)) continue;
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(file, folder)) {
            for (const YTDRecord& line : check.rows) {
                // Each matching line gives its own row, so a check with two lines of the item
                // gives two. The balances stay 0 here, as they can only be computed once
                // InsertRows has put the rows in date order.
                if (line.kind != kind || line.item != item) continue;
                LiabilityRegister row{};
                row.number = check.index.checkNumber;
                row.date = check.index.postingDate;
                row.amount = line.amount;
                row.description = PStr<40>(employee.name);
                out.push_back(row);
            }
        }
    }
    return out;
}

// Enters the rows in date order (each after the rows of its date) into the
// register open as refNum and recomputes the balances.
OSErr InsertRows(SmallInt refNum, const std::vector<LiabilityRegister>& added) {
    std::vector<LiabilityRegister> rows;
    bool damaged = false;
    OSErr err = liabilityregs::ReadRows(refNum, rows, damaged);
    if (err == noErr && damaged) err = ledgerfiles::kDamagedRegisterErr;
    // Adding nothing ends here with noErr and without a write, so seeding a register from an empty
    // pay history succeeds.
    if (err != noErr || added.empty()) return err;
    // Follows the lowest index touched. For dates 10, 20, 30, adding 25 goes to index 2 and then
    // 15 to index 1, so first ends as 1 and only the rows from there on are recomputed and
    // written. Row 0 is the same as in the file.
    std::size_t first = rows.size();
    for (const LiabilityRegister& row : added) {
        const std::size_t at = liabilityregs::InsertIndex(rows, row.date);
        rows.insert(rows.begin() + std::ptrdiff_t(at), row);
        first = std::min(first, at);
    }
    if (!liabilityregs::Rebalance(rows, first)) return ledgerfiles::kBalanceOutOfRangeErr;
    return ledgerfiles::WriteTail(refNum, kRowType, rows, first);
}

}  // namespace

// ---- Rows in memory ------------------------------------------------------------------

namespace liabilityregs {

LongInt RegistersFolder() { return GLOBALVARIABLES_ALTVREFS[kRegistersSlot]; }

// The running balance is wider than the record's 32-bit field, so its high part shares the flags
// word. A high part of 1 with a low part of 705,032,704 reads as 5,000,000,000. For -1 both parts
// are all ones: -4,294,967,296 + 4,294,967,295.
int64_t Balance(const LiabilityRegister& row) {
    // The high half-word is signed; the low 32 bits are taken as they are.
    const int64_t high = int16_t(uint16_t(uint32_t(row.flags) >> kLiabilityBalanceShift));
    return high * (int64_t(1) << 32) + int64_t(uint32_t(row.balance));
}

// The counterpart of Balance: splits the value over the two fields and keeps the flag bits that
// share the word with the high part. Returns false for a value out of range, with the row
// untouched.
bool SetBalance(LiabilityRegister& row, int64_t balance) {
    if (balance < -kWidestLiabilityBalance - 1 || balance > kWidestLiabilityBalance) return false;
    const auto low = uint32_t(uint64_t(balance));
    const auto high = uint16_t(uint64_t(balance) >> 32);
    row.balance = LongInt(low);
    row.flags = LongInt((uint32_t(row.flags) & uint32_t(kLiabilityFlagBits)) | (uint32_t(high) << kLiabilityBalanceShift));
    return true;
}

bool IsPayment(const LiabilityRegister& row) { return CARBONSUPPORT_BTST(row.flags, kLiabilityPaymentBit); }

// A payment lowers what is owed and any other row raises it: after a balance of 1,000, a payment
// of 400 gives 600 and a charge of 400 gives 1,400. The sum is made in 64 bits, and balance is set
// only when the result fits.
bool RowBalance(const LiabilityRegister& row, int64_t previous, int64_t& balance) {
    const int64_t next = IsPayment(row) ? previous - row.amount : previous + row.amount;
    if (next < -kWidestLiabilityBalance - 1 || next > kWidestLiabilityBalance) return false;
    balance = next;
    return true;
}

// Works in two passes: the balances are first computed into a vector of their own and stored only
// when all of them fit, so a false return leaves the rows as they were. The balance of the row
// before from is taken as correct. A from at or past the end succeeds without work, as after the
// last rows were removed.
bool Rebalance(std::vector<LiabilityRegister>& rows, std::size_t from) {
    if (from >= rows.size()) return true;
    std::vector<int64_t> balances(rows.size() - from);
    int64_t previous = from > 0 ? Balance(rows[from - 1]) : 0;
    for (std::size_t i = from; i < rows.size(); ++i) {
        if (!RowBalance(rows[i], previous, previous)) return false;
        balances[i - from] = previous;
    }
    for (std::size_t i = from; i < rows.size(); ++i) SetBalance(rows[i], balances[i - from]);
    return true;
}

// Passes every row dated on or before date, so a new row lands behind those of its own day: among
// dates 10, 20, 20, 30 a row of 20 goes to index 3. The walk stops at the first later date and so
// relies on the rows being in date order.
std::size_t InsertIndex(const std::vector<LiabilityRegister>& rows, LongWord date) {
    std::size_t i = 0;
    while (i < rows.size() && rows[i].date <= date) ++i;
    return i;
}

OSErr ReadRows(SmallInt refNum, std::vector<LiabilityRegister>& rows, bool& damaged) {
    return ledgerfiles::ReadAll(refNum, kRowType, rows, damaged);
}

namespace {
// Why the row `row` of rowCount (counted from 1) does not read as a
// register's row ("" when it does): its description, and with before (the
// balance of the row before it) its balance.
std::string RowDamage(const LiabilityRegister& r, const int64_t* before, LongInt row, LongInt rowCount) {
    const std::string which = row == rowCount ? "its last row (row " + std::to_string(row) + ") does not read: "
                                              : "its row " + std::to_string(row) + " of " + std::to_string(rowCount) +
                                                    " does not read: ";
    int64_t balance = 0;
    // A stored length beyond the size of the field cannot belong to a proper row. It is tested
    // before the balance, so a row with both troubles is described by its length.
    if (const std::size_t characters = r.description.len; characters > sizeof r.description.text)
        return which + "its description holds " + std::to_string(characters) + " characters of " +
               std::to_string(sizeof r.description.text);
    // Without before only the description can be judged, since there is nothing to compute the
    // expected balance from.
    if (before && (!RowBalance(r, *before, balance) || balance != Balance(r)))
        return which + "its balance is not the balance before it with its amount";
    return "";
}
// The rows at a register's end that a print path looks at before the check
// goes out.
constexpr LongInt kLastRowsLookedAt = 3;

// Opens the register `name` of folder to read it: its reference and its
// length in bytes. False (readErr the error, nothing left open) when it
// cannot be opened or measured.
bool OpenToRead(LongInt folder, const Str255& name, SmallInt& ref, LongInt& length, OSErr& readErr) {
    // Both outputs are reset before the open, so after a failed open the caller does not see
    // values left from an earlier file.
    ref = 0;
    length = 0;
    if ((readErr = HOpenDF(0, folder, name, fsRdPerm, &ref)) != noErr) return false;
    if ((readErr = GetEOF(ref, &length)) != noErr) {
        FSClose(ref);
        return false;
    }
    return true;
}
}  // namespace

std::string RowsDamage(LongInt folder, const Str255& name, OSErr& readErr) {
    SmallInt ref = 0;
    LongInt length = 0;
    if (!OpenToRead(folder, name, ref, length, readErr)) return "";
    if (length % kLiabilityRowBytes != 0) {
        FSClose(ref);
        return "its last row is cut short";
    }
    // Every row in order, a block at a time, up to the first that does not
    // read: whatever follows it (junk of any length) is not read.
    const LongInt rowCount = length / kLiabilityRowBytes;
    std::string damage;
    LongInt row = 0;
    int64_t before = 0;
    bool damaged = false;
    const OSErr err = ledgerfiles::ForEachRecord<LiabilityRegister>(
        ref, kRowType,
        [&](const LiabilityRegister& r) {
            // ++row makes the number in the message count from 1. before then takes this row's
            // stored balance, so each row is weighed against its direct predecessor, and returning
            // false ends the walk at the first bad row.
            damage = RowDamage(r, &before, ++row, rowCount);
            before = Balance(r);
            return damage.empty();
        },
        damaged);
    FSClose(ref);
    readErr = err;
    // An empty text has two meanings, a register that reads and one that could not be read to its
    // end. Callers have to look at readErr to tell them apart.
    return err == noErr ? damage : "";
}

std::string LastRowsDamage(LongInt folder, const Str255& name, OSErr& readErr) {
    SmallInt ref = 0;
    LongInt length = 0;
    if (!OpenToRead(folder, name, ref, length, readErr)) return "";
    std::string damage;
    if (length % kLiabilityRowBytes != 0) damage = "its last row is cut short";
    // The last rows, each against the one before it (the first row of the
    // register against nothing): what a posting reads anyway, whatever the
    // register's length.
    const LongInt rowCount = length / kLiabilityRowBytes;
    // With 10 rows first is 7, and rows 8 to 10 are read; row 8 is then judged by its description
    // alone. With 2 rows first is 0, both are read and the first one's balance is tested against
    // 0.
    const LongInt first = std::max<LongInt>(rowCount - kLastRowsLookedAt, 0);
    std::vector<LiabilityRegister> rows;
    OSErr err = noErr;
    if (damage.empty() && rowCount > 0) err = ledgerfiles::ReadSome(ref, kRowType, first, rowCount - first, rows);
    FSClose(ref);
    readErr = err;
    if (err != noErr) return "";
    // (The first row read is weighed against the one before it only when
    // it is the register's first.)
    for (std::size_t i = 0; damage.empty() && i < rows.size(); ++i) {
        const int64_t before = i == 0 ? 0 : Balance(rows[i - 1]);
        damage = RowDamage(rows[i], i > 0 || first == 0 ? &before : nullptr, first + LongInt(i) + 1, rowCount);
    }
    return damage;
}

namespace {
// What PostingRegistersDamage found while a RegisterLooksOfOnePass lives,
// by the items of the check it was asked for.
int gLooksOfOnePassDepth = 0;
std::map<std::vector<std::pair<SmallInt, SmallInt>>, std::string>& LooksOfOnePass() {
    static std::map<std::vector<std::pair<SmallInt, SmallInt>>, std::string> found;
    return found;
}
std::string LookAtPostingRegisters();

// The items (kind, item) the check in memory has amounts of, in line order.
std::vector<std::pair<SmallInt, SmallInt>> ItemsOfCheck() {
    std::vector<std::pair<SmallInt, SmallInt>> items;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
        const YTDRecord stored = (**line).rec;
        if (stored.amount == 0) continue;
        const std::pair<SmallInt, SmallInt> key{stored.kind, stored.item};
        if (std::find(items.begin(), items.end(), key) == items.end()) items.push_back(key);
    }
    return items;
}
}  // namespace

RegisterLooksOfOnePass::RegisterLooksOfOnePass() { ++gLooksOfOnePassDepth; }
RegisterLooksOfOnePass::~RegisterLooksOfOnePass() {
    if (--gLooksOfOnePassDepth == 0) LooksOfOnePass().clear();
}

// Within a pass, the first answer for a list of items is given again without opening a file, so a
// register that changes meanwhile is not looked at again until the outermost
// RegisterLooksOfOnePass ends. Outside a pass each call looks afresh.
std::string PostingRegistersDamage() {
    if (gLooksOfOnePassDepth == 0 || RegistersFolder() == 0) return LookAtPostingRegisters();
    const std::vector<std::pair<SmallInt, SmallInt>> items = ItemsOfCheck();
    auto& found = LooksOfOnePass();
    if (const auto at = found.find(items); at != found.end()) return at->second;
    return found[items] = LookAtPostingRegisters();
}

namespace {
// Stops at the first trouble and returns its text, or "" when there is none. RegistersOfCheck
// judges presence, configuration and file length; the contents of the last rows are read here, for
// registers that passed those tests.
std::string LookAtPostingRegisters() {
    std::vector<PostingRegister> registers;
    std::string problem;
    if (!RegistersOfCheck(registers, problem)) return problem;
    for (const PostingRegister& r : registers) {
        OSErr readErr = noErr;
        const std::string damage = LastRowsDamage(RegistersFolder(), r.name, readErr);
        const std::string quoted = "the liability register \"" + r.name.utf8() + "\"";
        if (readErr != noErr)
            return quoted + " cannot be read (error " + std::to_string(readErr) +
                   platform::seal::DamageNoteFor(platform::DiskNameOf(r.name)) + ")";
        if (!damage.empty()) return quoted + " is damaged (" + damage + ")";
    }
    return "";
}
}  // namespace

std::vector<DamagedRegister> DamagedRegisters(LongInt folder, OSErr* listErr) {
    std::vector<DamagedRegister> found;
    if (listErr) *listErr = noErr;
    if (folder == 0) return found;
    // Goes through the folder by catalogue index from 1 until GetCatInfo fails. fnfErr is the
    // ordinary end; any other error goes to listErr, and what was found up to then is still
    // returned. The test index > 0 ends the loop should the 16-bit index wrap to a negative
    // number.
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (const OSErr listed = GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info);
            listed != noErr) {
            if (listErr && listed != fnfErr) *listErr = listed;
            break;
        }
        if (info.isFolder || info.finderInfo.fdType != kLiabilityRegisterFileType) continue;
        DamagedRegister d;
        d.name = Str255(info.name);
        d.damage = RowsDamage(folder, d.name, d.readErr);
        // A register that could not be read is listed as well, with readErr set and an empty
        // damage text.
        if (d.readErr != noErr || !d.damage.empty()) found.push_back(std::move(d));
    }
    return found;
}

OSErr ForEachRowOf(const Str255& name, const std::function<void(const LiabilityRegister&)>& each) {
    SmallInt ref = 0;
    // Without a registers folder the result is dirNFErr, which tells that case apart from an empty
    // register: noErr and no call of each.
    OSErr result = RegistersFolder() == 0 ? OSErr(dirNFErr) : HOpenDF(0, RegistersFolder(), name, fsRdPerm, &ref);
    if (result != noErr) return result;
    bool damaged = false;
    result = ledgerfiles::ForEachRecord<LiabilityRegister>(ref, kRowType, each, damaged);
    FSClose(ref);
    return result;
}

std::vector<LiabilityRegister> RowsOf(const Str255& name, OSErr* err) {
    std::vector<LiabilityRegister> rows;
    const OSErr result = ForEachRowOf(name, [&](const LiabilityRegister& row) { rows.push_back(row); });
    // Rows read before an error are thrown away, so a caller does not take the first part of a
    // register for the whole.
    if (result != noErr) rows.clear();
    if (err) *err = result;
    return rows;
}

}  // namespace liabilityregs

namespace {

// What is wrong with the register file `name` as a register of item (kind,
// item): "" when it can be posted to; absent when neither of its forks is
// there; ours whether its configuration names the item.
std::string RegisterFileState(const Str255& name, LongInt folder, SmallInt kind, SmallInt item, bool& absent,
                              bool& ours) {
    // Both start as false because the early returns below leave without setting them.
    absent = ours = false;
    const std::string quoted = "the liability register \"" + name.utf8() + "\"";
    if (!platform::IsGoodFileName(name)) return quoted + " cannot be named as a file";
    FSSpec spec{};
    if (FSMakeFSSpec(0, folder, name, &spec) != noErr) {
        // Absent when its companion is not there either.
        struct stat st {};
        // A name without its main file but with its companion still there is missing, not absent.
        // LookUpRegistersOfCheck then reports it, where an absent file would mean that the item
        // simply has no register.
        absent = !platform::StatCompanionOfName(folder, name, &st);
        return quoted + " is missing";
    }
    RegisterConfig config{};
    // A pass that posts many checks reads a register's resource fork once
    // while its companion stays as it was (one open as a resource file is
    // read as it is open).
    bool sound = false;
    if (platform::OpenResFileRefNum(spec) == 0) {
        std::vector<uint8_t> bytes;
        auto stamp = [&](platform::ForkStamp& s) { return platform::StampResourceFork(spec, s); };
        auto read = [&](std::vector<uint8_t>& kept) {
            RegisterConfig c{};
            if (platform::ResourceForkDamaged(spec) || !ReadConfig(name, folder, c)) return false;
            kept.resize(sizeof c);
            std::memcpy(kept.data(), &c, sizeof c);
            return true;
        };
        // The folder is part of the key, so two registers of the same name in different folders do
        // not share a kept copy.
        const std::string key = "register set-up " + std::to_string(folder) + "/" + name.utf8();
        sound = platform::ReadThroughKeptCopy(key, stamp, read, bytes) && bytes.size() == sizeof config;
        if (sound) std::memcpy(&config, bytes.data(), sizeof config);
    }
    // Reached when the file is open as a resource file or when the kept copy gave nothing usable.
    // The fork is then read directly, and a failure is told either as fork damage or as an
    // unreadable configuration.
    if (!sound) {
        if (platform::ResourceForkDamaged(spec)) return quoted + " is damaged (its resource fork cannot be read)";
        if (!ReadConfig(name, folder, config)) return quoted + " is damaged (its configuration cannot be read)";
    }
    // (A register open for writing has no stamp to take: its length is asked.)
    platform::ForkStamp dataFork;
    CatInfo cat;
    if (!platform::StampDataFork(spec, dataFork) &&
        GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, 0, name, &cat) == noErr)
        dataFork.size = uint64_t(cat.dataLength);
    if (dataFork.size % kLiabilityRowBytes != 0) return quoted + " is damaged (its last row is cut short)";
    // A file that belongs to another item is no damage: the state is still "", and the caller
    // decides by ours.
    ours = config.kind == kind && config.item == item;
    return "";
}

}  // namespace

namespace {

// What RegistersOfCheck found while a RegistersOfOnePosting lives: for the
// items, the register list and the folder it was asked with.
struct FoundRegisters {
    // Stays false until a lookup has been stored, so the cleared record is not mistaken for an
    // answer with no registers.
    bool found = false;
    LongInt folder = 0;
    std::vector<std::pair<SmallInt, SmallInt>> items;
    std::vector<RegisterConfig> listed;
    // A failed lookup is remembered too, with its problem text, so repeated calls give the same
    // refusal without reading the files again.
    bool ok = false;
    std::vector<liabilityregs::PostingRegister> registers;
    std::string problem;
};
int gOnePostingDepth = 0;
FoundRegisters& OnePostingFound() {
    static FoundRegisters found;
    return found;
}

// Compares kind, item and name place by place. The same registers in another order count as
// different, which costs no more than a new lookup.
bool SameConfigs(const std::vector<RegisterConfig>& a, const std::vector<RegisterConfig>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].item != b[i].item || Str255(a[i].name) != Str255(b[i].name)) return false;
    return true;
}

}  // namespace

namespace liabilityregs {

// The outermost object starts with a cleared result and its destructor leaves a cleared one;
// nested objects share what was found in between.
RegistersOfOnePosting::RegistersOfOnePosting() {
    if (gOnePostingDepth++ == 0) OnePostingFound() = FoundRegisters{};
}
RegistersOfOnePosting::~RegistersOfOnePosting() {
    if (--gOnePostingDepth == 0) OnePostingFound() = FoundRegisters{};
}

namespace {
bool LookUpRegistersOfCheck(LongInt folder, const std::vector<std::pair<SmallInt, SmallInt>>& items,
                            std::vector<PostingRegister>& registers, std::string& problem);
}  // namespace

bool RegistersOfCheck(std::vector<PostingRegister>& registers, std::string& problem) {
    registers.clear();
    problem.clear();
    const LongInt folder = RegistersFolder();
    // Without a registers folder there is nothing to post to, which counts as success with an
    // empty list.
    if (folder == 0) return true;
    const std::vector<std::pair<SmallInt, SmallInt>> items = ItemsOfCheck();
    if (gOnePostingDepth == 0) return LookUpRegistersOfCheck(folder, items, registers, problem);
    std::vector<RegisterConfig> listed;
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = NextOf(node))
        listed.push_back((**node).rec);
    FoundRegisters& found = OnePostingFound();
    // The remembered answer holds only for the folder, items and register list it was found with;
    // a change in any of them causes a new lookup. The files themselves are not compared, so the
    // answer also relies on nobody else replacing them while the posting runs.
    if (!found.found || found.folder != folder || found.items != items || !SameConfigs(found.listed, listed)) {
        found = FoundRegisters{};
        found.ok = LookUpRegistersOfCheck(folder, items, found.registers, found.problem);
        found.folder = folder;
        found.items = std::move(items);
        found.listed = std::move(listed);
        found.found = true;
    }
    registers = found.registers;
    problem = found.problem;
    return found.ok;
}

namespace {
bool LookUpRegistersOfCheck(LongInt folder, const std::vector<std::pair<SmallInt, SmallInt>>& items,
                            std::vector<PostingRegister>& registers, std::string& problem) {
    // Tells whether a register of this name has been taken already, ignoring case and diacritical
    // marks. It keeps a register found through the list from being added again by its item's
    // title, which would post the check's rows twice.
    auto listed = [&](const Str255& name) {
        return std::any_of(registers.begin(), registers.end(),
                           [&](const PostingRegister& r) { return EqualString(r.name, name, false, false); });
    };
    // The listed registers, in list order.
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = NextOf(node)) {
        const RegisterConfig config = (**node).rec;
        const std::pair<SmallInt, SmallInt> key{config.kind, config.item};
        if (std::find(items.begin(), items.end(), key) == items.end()) continue;
        const Str255 name(config.name);
        if (listed(name)) continue;
        bool absent = false, ours = false;
        problem = RegisterFileState(name, folder, config.kind, config.item, absent, ours);
        // A register in the list is expected to exist, so a missing file ends the lookup just as a
        // damaged one does. Registers found by item title below may be absent.
        if (!problem.empty()) return false;
        registers.push_back({name, config.kind, config.item});
    }
    // The register each deduction and employer item names by its title.
    for (const auto& [kind, item] : items) {
        // Only deductions and employer items are looked up by title. An item of another kind gets
        // a register only when the list holds one for it.
        if (kind != kItemDeduction && kind != kItemEmployer) continue;
        IncWithRec definition{};
        const OSErr err = diskutils::ReadItemDefinition(kind, item, definition);
        // A definition that ends too early means a damaged item file and fails the whole lookup,
        // since the title that names the register cannot be known. Other read errors only pass
        // over the item.
        if (err == kShortRecordErr) {
            const Str255 file = GLOBALVARIABLES_THEDEFAULTS
                                    ? Str255(TheDefaults().fileNames[kind == kItemDeduction ? kFileDeductionItems
                                                                                            : kFileEmployerItems])
                                    : Str255();
            problem = "the payroll item file \"" + file.utf8() + "\" is damaged (it ends inside an item)";
            return false;
        }
        const Str255 name(definition.title);
        if (err != noErr || name.empty() || listed(name)) continue;
        bool absent = false, ours = false;
        const std::string state = RegisterFileState(name, folder, kind, item, absent, ours);
        if (absent) continue;  // the item has no register
        if (!state.empty()) {
            problem = state;
            return false;
        }
        // The file bears the item's title, but its configuration may name a different item. The
        // check's rows do not belong there, so such a file is left out without an error.
        if (ours) registers.push_back({name, kind, item});
    }
    return true;
}
}  // namespace

}  // namespace liabilityregs

// ---- The register file ---------------------------------------------------------------

SmallInt LIABILITYREGS_APPENDLIABBLOCK(SmallInt refNum, const LiabilityRegister& row) {
    // The row goes to the end whatever its date, because inDateOrder keeps its default of false.
    // LIABILITYREGS_INSERTLIABBLOCK places a row by date instead.
    return KeepTheErr(AppendRows(refNum, {row}));
}

SmallInt LIABILITYREGS_INSERTLIABBLOCK(SmallInt refNum, const LiabilityRegister& row) {
    return KeepTheErr(InsertRows(refNum, {row}));
}

OSErr LIABILITYREGS_REBALANCELIABREG(const Str255& name, LongInt position) {
    return ChangeRegister(name, [&](std::vector<LiabilityRegister>& rows) -> LongInt {
        // position is a byte offset in the file, and the division drops what goes beyond a whole
        // row: an offset in the middle of row 3, counted from 0, gives 3. An offset past the end
        // becomes the row count, which ChangeRegister takes as nothing to do.
        const LongInt from = position > 0 ? position / kLiabilityRowBytes : 0;
        return std::min<LongInt>(from, LongInt(rows.size()));
    });
}

int64_t LIABILITYREGS_GETLIABBALANCE(const Str255& name) {
    // The running balance is kept in every row: the last whole row alone is read.
    const LongInt folder = liabilityregs::RegistersFolder();
    SmallInt ref = 0;
    if (folder == 0 || HOpenDF(0, folder, name, fsRdPerm, &ref) != noErr) return 0;
    LongInt length = 0;
    std::vector<LiabilityRegister> last;
    // A register that is empty, shorter than one row or not readable gives 0, the same as one that
    // is paid up. Callers that need the difference have to use RowsOf with its error.
    if (GetEOF(ref, &length) == noErr && length >= kLiabilityRowBytes &&
        ledgerfiles::ReadSome(ref, kRowType, length / kLiabilityRowBytes - 1, 1, last) != noErr)
        last.clear();
    FSClose(ref);
    return last.empty() ? 0 : liabilityregs::Balance(last.back());
}

liabilityregs::PaycheckRowsOf liabilityregs::RowsNamed(LongInt checkNumber, LongWord date, const Str255& employeeName) {
    // Cut to the 40 characters a row keeps, so that a longer employee name still equals its stored
    // form.
    const Str255 description = Str255(PStr<40>(employeeName));
    // The same test serves every register, so the configuration is not used. All values are
    // captured by copy because the test runs after this call has returned and its arguments may be
    // gone.
    return [=](const RegisterConfig&) -> PaycheckRowTest {
        return [=](const LiabilityRegister& r) {
            // An empty name matches no row; otherwise number and date alone would be enough to
            // take out entries without a description.
            return description.size() > 0 && r.number == checkNumber && r.date == date &&
                   EqualString(Str255(r.description), description, false, false);
        };
    };
}

OSErr liabilityregs::RemovePaycheckRows(const PaycheckRowsOf& rowsOf) {
    OSErr first = noErr;
    // Goes on to the next register after a failure, so one bad file does not keep the check's rows
    // in the others. The first error is the one returned, and some registers may have been changed
    // by then.
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = NextOf(node)) {
        const RegisterConfig config = (**node).rec;
        const Str255 name(config.name);
        PaycheckRowTest ofCheck = rowsOf(config);
        const OSErr err = ChangeRegister(name, [&](std::vector<LiabilityRegister>& rows) -> LongInt {
            // Starts as the row count. When no row matches it stays there, and ChangeRegister then
            // writes nothing.
            LongInt removedAt = LongInt(rows.size());
            // The index moves on only past a row that stays, because an erase brings the next row
            // to the same index. Otherwise the second of two neighbouring matches would be
            // skipped.
            for (std::size_t i = 0; i < rows.size();) {
                if (ofCheck(rows[i])) {
                    removedAt = std::min(removedAt, LongInt(i));
                    rows.erase(rows.begin() + std::ptrdiff_t(i));
                } else {
                    ++i;
                }
            }
            return removedAt;
        });
        if (first == noErr && err != noErr) first = err;
    }
    return first;
}

OSErr liabilityregs::ReplacePaycheckRows(const Str255& name, const PaycheckRowTest& ofCheckOrNone,
                                        const std::vector<LiabilityRegister>& added, bool* changed) {
    if (changed) *changed = false;
    return ChangeRegister(name, [&](std::vector<LiabilityRegister>& rows) -> LongInt {
        // An empty test is allowed and means that no old row is to be taken out, so the call only
        // adds.
        PaycheckRowTest ofCheck = ofCheckOrNone;
        std::vector<LiabilityRegister> kept;
        std::size_t first = rows.size();
        // Counts the old rows that equal the added ones, pair by pair in order. When every old row
        // has its partner and none of the added rows is left over, the register already says what
        // is wanted and is not rewritten.
        std::size_t same = 0;
        bool unchanged = true;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!ofCheck || !ofCheck(rows[i])) {
                kept.push_back(rows[i]);
                continue;
            }
            // An index into the old rows, which also holds for kept: the two are the same up to
            // the first row taken out.
            first = std::min(first, i);
            const LiabilityRegister& r = rows[i];
            // Only the flag bits of flags are compared. The rest of that word is the high part of
            // the running balance, which depends on the row's place in the register and not on the
            // check.
            if (same < added.size() && r.number == added[same].number && r.date == added[same].date &&
                r.amount == added[same].amount &&
                (r.flags & kLiabilityFlagBits) == (added[same].flags & kLiabilityFlagBits) &&
                Str255(r.description) == Str255(added[same].description))
                ++same;
            else
                unchanged = false;
        }
        if (unchanged && same == added.size()) return LongInt(rows.size());
        for (const LiabilityRegister& row : added) {
            const std::size_t at = InsertIndex(kept, row.date);
            kept.insert(kept.begin() + std::ptrdiff_t(at), row);
            first = std::min(first, at);
        }
        rows = std::move(kept);
        // Set before the balances are recomputed and the file is written, so a caller may rely on
        // it only together with a noErr result.
        if (changed) *changed = true;
        return LongInt(std::min(first, rows.size()));
    });
}

OSErr LIABILITYREGS_SLICEANDDICE(LongInt checkNumber, LongWord date, const Str255& employeeName) {
    // The check is voided even when a register could not be cleaned, and the first error that
    // counts is returned. A removal error therefore does not mean that the check register was left
    // alone.
    OSErr first = liabilityregs::RemovePaycheckRows(liabilityregs::RowsNamed(checkNumber, date, employeeName));
    const OSErr voided = LEDGERUTILS_VOIDCHECKBYNUMBER(LongWord(checkNumber), date);
    // Number 0 (no check-register entry to void) and a number without one are no failures here.
    if (first == noErr && voided != noErr && voided != paramErr && voided != fnfErr) first = voided;
    return KeepTheErr(first);
}

// ---- Posting ---------------------------------------------------------------------------

OSErr LIABILITYREGS_UPDATELIABREGS2() {
    // Serves as the pattern for all rows of the check: number, date, flags and employee name are
    // the same in each, and the loop below changes only the amount.
    LiabilityRegister row{};
    row.number = GLOBALVARIABLES_DIRECTDEPOSIT ? kDirectDepositCheckNumber : GLOBALVARIABLES_CHECKNUMBER;
    row.date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    row.flags = 0;
    if (GLOBALVARIABLES_MAINBLOCK) row.description = PStr<40>((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).name);

    // Every register is there and readable before any is written.
    std::vector<liabilityregs::PostingRegister> registers;
    std::string problem;
    if (!liabilityregs::RegistersOfCheck(registers, problem)) {
        // The kind of failure is read from the end of the message: its last 8 characters, "
        // missing", have to match the wording of RegisterFileState. If that text were changed, a
        // missing register would be reported as a damaged one.
        const bool missing = problem.size() >= 8 && problem.compare(problem.size() - 8, 8, " missing") == 0;
        const OSErr err = missing ? OSErr(fnfErr) : ledgerfiles::kDamagedRegisterErr;
        LogFailure("Liability registers not posted: " + problem, err);
        return KeepTheErr(err);
    }
    OSErr first = noErr;
    for (const liabilityregs::PostingRegister& target : registers) {
        std::vector<LiabilityRegister> rows;
        // Lines of the same item are not added up: two lines of 50 and 30 give two rows. They go
        // to AppendRows together, so the register gets both in one write.
        for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line; line = (**line).next) {
            const YTDRecord stored = (**line).rec;
            if (stored.amount == 0 || stored.kind != target.kind || stored.item != target.item) continue;
            row.amount = stored.amount;
            rows.push_back(row);
        }
        if (rows.empty()) continue;
        const Str255& name = target.name;
        SmallInt ref = 0;
        OSErr err = CARBONSUPPORT_FSOPEN(name, liabilityregs::RegistersFolder(), &ref);
        if (err == noErr) {
            // The true lets a check dated before the register's last row go to its date's place
            // instead of the end.
            err = AppendRows(ref, rows, true);
            const OSErr closed = FSClose(ref);
            if (err == noErr) err = closed;
        }
        // A register that fails is logged and the remaining ones are still posted, so an error
        // result can go with rows already written elsewhere.
        if (err != noErr) {
            LogFailure("Liability register not posted: " + std::string(name.bytes()), err);
            if (first == noErr) first = err;
        }
    }
    return KeepTheErr(first);
}

// ---- Set-up ---------------------------------------------------------------------------------

bool LIABILITYREGS_CREATEREGISTER(const Str255& name, SmallInt kind, SmallInt item, bool seed) {
    const LongInt folder = liabilityregs::RegistersFolder();
    RegisterConfig config{};
    config.kind = kind;
    config.item = item;
    config.name = PStr<32>(name);
    // The name is first cut to the 32 characters the configuration can hold, and the file is made
    // under the cut name. File, configuration and list node thus agree, also for a longer title.
    const Str255 fileName(config.name);
    if (folder == 0 || fileName.empty()) {
        KeepTheErr(dirNFErr);
        return false;
    }
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(fileName, folder, &info) == noErr) {
        // An existing register keeps its rows and configuration.
        LogFailure("Liability register exists already: " + std::string(fileName.bytes()), KeepTheErr(dupFNErr));
        return false;
    }
    OSErr err = CARBONSUPPORT_CREATE(fileName, folder, kLiabilityRegisterCreator, kLiabilityRegisterFileType);
    if (err == noErr) err = WriteConfig(fileName, folder, config);
    // The configuration is in place before the past checks are entered, so a seeded register goes
    // through the same date ordering and balance check as one filled later.
    if (err == noErr && seed) {
        const std::vector<LiabilityRegister> rows = PayHistoryRows(kind, item);
        SmallInt ref = 0;
        err = CARBONSUPPORT_FSOPEN(fileName, folder, &ref);
        if (err == noErr) {
            err = InsertRows(ref, rows);
            const OSErr closed = FSClose(ref);
            if (err == noErr) err = closed;
        }
    }
    if (err != noErr) {
        LogFailure("Liability register not created: " + std::string(fileName.bytes()), err);
        // No file of this name was there on entry, so one that exists now was made by this call. A
        // half-made register is deleted, and the name is free for another try.
        if (CARBONSUPPORT_GETFINFO(fileName, folder, &info) == noErr) CARBONSUPPORT_FSDELETE(fileName, folder);
        KeepTheErr(err);
        return false;
    }
    // The list takes the register up only after its file is complete, so posting does not meet one
    // that is still being set up.
    if (!NodeNamed(fileName)) AppendNode(config);
    KeepTheErr(noErr);
    return true;
}

void DisposeLiabilityRegisterList() {
    RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER;
    // The global is cleared before the blocks are freed, so it does not point at a disposed node.
    // In the loop, next is read first because it lies inside the block about to go.
    GLOBALVARIABLES_FIRSTLIABREGISTER = nullptr;
    while (node) {
        RegisterConfigHndl next = NextOf(node);
        DisposeHandle(reinterpret_cast<Handle>(node));
        node = next;
    }
}

void LIABILITYREGS_DOWNLOADLIABREGS() {
    DisposeLiabilityRegisterList();
    const LongInt folder = liabilityregs::RegistersFolder();
    if (folder == 0) return;
    // Rebuilds the list from the folder, in catalogue order. An error from GetCatInfo ends the
    // walk with the registers found so far, and a file whose configuration cannot be read gets no
    // node.
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != kLiabilityRegisterFileType) continue;
        const Str255 fileName(info.name);
        RegisterConfig config{};
        if (!ReadConfig(fileName, folder, config)) continue;
        // The register is the file: its node carries the file's own name, so
        // that no configuration can send a register's rows to another file.
        config.name = PStr<32>(fileName);
        if (!NodeNamed(fileName)) AppendNode(config);
    }
}

// ---- The "New Register" dialog -----------------------------------------------------------

namespace {

enum : DialogItemIndex {
    kNewRegOK = 1,
    kNewRegCancel = 2,
    kNewRegFamily = 4,
    kNewRegList = 5,
    kNewRegSeed = 6,
};
// Popup values: the deductions, the employer contributions.
constexpr SmallInt kFamilyDeductions = 1;

ControlHandle ControlOf(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    return control;
}

std::string RowText(ListHandle list, SmallInt row) {
    Str255 text;
    UTILITIES_GETSTRINGINLIST(list, Cell{row, 0}, text);
    return std::string(text.bytes());
}

// The marker is the first byte of the row's text, as FillItemList puts it there. An empty row
// counts as unmarked.
bool MarkedRow(const std::string& text) {
    return !text.empty() && (uint8_t(text[0]) == kRowMarkerOn || uint8_t(text[0]) == kRowMarkerStyle2);
}

// Deselects the marked rows and dims OK unless a row stays selected.
void FollowSelection(DialogPtr dialog, ListHandle list) {
    bool any = false;
    for (SmallInt row = 0; row < LRowCount(list); ++row) {
        Cell cell{row, 0};
        // With false, LGetSelect answers for this one cell. With true it would search on to the
        // next selected cell and change cell.
        if (!LGetSelect(false, &cell, list)) continue;
        if (MarkedRow(RowText(list, row)))
            LSetSelect(false, cell, list);
        else
            any = true;
    }
    // HiliteControl takes 0 for an active control and 255 for a dimmed one.
    if (ControlHandle ok = ControlOf(dialog, kNewRegOK)) HiliteControl(ok, any ? 0 : 255);
}

// The titles of the item file of the family, one row each; an item that has
// a register already is marked with a carriage return.
void FillItemList(DialogPtr dialog, ListHandle list, SmallInt family) {
    // A count of 0 makes LDelRow delete all rows, so the titles of the other family are gone
    // before new ones come in.
    LDelRow(0, 0, list);
    const SmallInt entry = family == kFamilyDeductions ? kFileDeductionItems : kFileEmployerItems;
    const Str255 file = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[entry]) : Str255();
    SmallInt ref = 0;
    if (!file.empty() && GLOBALVARIABLES_ALTVREFS[kItemsSlot] != 0 &&
        HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kItemsSlot], file, fsRdPerm, &ref) == noErr) {
        std::vector<IncWithRec> items;
        bool damaged = false;
        ledgerfiles::ReadAll(ref, "IncWithRec", items, damaged);
        FSClose(ref);
        for (const IncWithRec& item : items) {
            Str255 text(item.title);
            // Marker and title together are cut to 32 characters, so a title of 32 loses its last
            // one in the list. That does no harm to the register name, because marked rows cannot
            // be chosen.
            if (NodeNamed(text)) {
                Str255 marked = Str255::fromBytes(std::string(1, char(kRowMarkerOn)));
                marked += text;
                text = Str255(PStr<32>(marked));
            }
            // Each item has to give exactly one row, even when marked, because the dialog passes
            // the row's number on as the item's number. Leaving one out would shift all items
            // after it.
            UTILITIES_SETSTRINGINLIST(list, Cell{0, 0}, text, true);
        }
    }
    if (ControlHandle ok = ControlOf(dialog, kNewRegOK)) HiliteControl(ok, 255);
}

}  // namespace

bool LIABILITYREGS_CREATELIABREGISTER() {
    DialogPtr dialog = GetNewDialog(kNewLiabilityRegisterDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kNewRegOK);
    SetDialogCancelItem(dialog, kNewRegCancel);
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kNewRegList, kDisabledListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kNewRegList);
    if (!list) {
        DisposeDialog(dialog);
        return false;
    }
    LSetDrawingMode(true, list);
    ControlHandle family = ControlOf(dialog, kNewRegFamily);
    ControlHandle seed = ControlOf(dialog, kNewRegSeed);
    if (family) SetControlValue(family, kFamilyDeductions);
    SmallInt shown = family ? GetControlValue(family) : kFamilyDeductions;
    FillItemList(dialog, list, shown);

    bool confirmed = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(ledgerutils::PlainFilter, &item);
        if (item == kNewRegCancel) break;
        if (item == kNewRegList) {
            FollowSelection(dialog, list);
        } else if (item == kNewRegSeed && seed) {
            SetControlValue(seed, GetControlValue(seed) ? 0 : 1);
        } else if (item == kNewRegFamily && family && GetControlValue(family) != shown) {
            // Reached only when the popup's value really changed, so picking the same family again
            // keeps the selection.
            shown = GetControlValue(family);
            FillItemList(dialog, list, shown);
        } else if (item == kNewRegOK) {
            // Repeats the check that marked rows are not selected, because OK can arrive without a
            // click in the list before it. The loop below then leaves out marked rows on its own
            // account too.
            FollowSelection(dialog, list);
            std::vector<SmallInt> chosen;
            for (SmallInt row = 0; row < LRowCount(list); ++row) {
                Cell cell{row, 0};
                if (LGetSelect(false, &cell, list) && !MarkedRow(RowText(list, row))) chosen.push_back(row);
            }
            if (chosen.empty()) continue;  // OK is dimmed: Return does nothing
            const bool seeding = seed && GetControlValue(seed) != 0;
            // The window is only hidden here, since the list is still needed for the chosen
            // titles; it is disposed of after the loop.
            HideWindow(GetDialogWindow(dialog));
            // shown + 1 turns the popup's value into the item kind: 1 becomes 2 for deductions, 2
            // becomes 3 for employer items.
            for (SmallInt row : chosen)
                LIABILITYREGS_CREATEREGISTER(Str255::fromBytes(RowText(list, row)), SmallInt(shown + 1), row, seeding);
            // True means that OK was taken with at least one row chosen. A register that could not
            // be created is logged by LIABILITYREGS_CREATEREGISTER and does not change the answer.
            confirmed = true;
            break;
        }
    }
    DisposeDialog(dialog);
    return confirmed;
}

// ---- The entry dialog ------------------------------------------------------------------

namespace {

enum : DialogItemIndex {
    kEntryOK = 1,
    kEntryCancel = 2,
    kEntryIntro = 3,
    kEntryNumber = 8,
    kEntryDate = 9,
    kEntryDescription = 10,
    kEntryAmount = 11,
    kEntryPayment = 12,
    kEntryAccrual = 13,
};

Str255 FieldText(DialogPtr dialog, DialogItemIndex item) {
    Str255 text;
    GetDialogItemText(utilities::DialogItemHandle(dialog, item), text);
    return text;
}

void SetFieldText(DialogPtr dialog, DialogItemIndex item, const Str255& text) {
    SetDialogItemText(utilities::DialogItemHandle(dialog, item), text);
}

// Sets both buttons together, as a pair, so that choosing one always turns the other off.
void SetRadio(DialogPtr dialog, bool payment) {
    if (ControlHandle c = ControlOf(dialog, kEntryPayment)) SetControlValue(c, payment ? 1 : 0);
    if (ControlHandle c = ControlOf(dialog, kEntryAccrual)) SetControlValue(c, payment ? 0 : 1);
}

bool PaymentChosen(DialogPtr dialog) {
    ControlHandle c = ControlOf(dialog, kEntryPayment);
    return c && GetControlValue(c) != 0;
}

// The row the dialog's fields describe; a message (empty when valid).
Str255 ValidateEntry(DialogPtr dialog, LiabilityRegister& row) {
    const Str255 numberText = FieldText(dialog, kEntryNumber);
    // An empty field, spaces only and DD in capitals or small letters all mean an entry without a
    // check number.
    if (numberText.bytes().find_first_not_of(' ') == std::string_view::npos ||
        EqualString(numberText, Str255("DD"), false, true)) {
        row.number = kDirectDepositCheckNumber;
    } else if (!utilities::ReadWholeNumber(numberText, row.number, 1, utilities::kLargestCheckNumber)) {
        return Str255("Please type the check number as a whole number from 1 to 99,999,999, or DD for an entry "
                      "without one.");
    }
    const Str255 dateText = FieldText(dialog, kEntryDate);
    if (dateText.empty()) return Str255("Please provide a date for this transaction!");
    LongWord date = 0;
    if (!UTILITIES_STRINGTOSECONDS(dateText, date))
        return Str255("I don't understand the date you typed in!  Please use the MM/DD/YY format.");
    row.date = date;
    const Str255 description = FieldText(dialog, kEntryDescription);
    if (description.empty()) return Str255("Please provide a description for this transaction!");
    row.description = PStr<40>(description);
    const Str255 amountText = FieldText(dialog, kEntryAmount);
    LongInt amount = 0;
    // A register's amount is positive by its record's definition: payment or
    // charge says which way it moves what is owed.
    if (!utilities::ReadFieldNumber(amountText, 2, amount, 0))
        return Str255("The amount \"" + amountText.utf8() +
                      "\" is not an amount of money " + utilities::RangeText(0.0, utilities::LargestFixedPoint(2)) +
                      ".  Please type an amount such as 1,250.00.");
    row.amount = amount;
    // A row of amount 0 would leave the balance where it was, so it is refused with a message of
    // its own.
    if (row.amount == 0) return Str255("Please provide an amount for this transaction!");
    // Only the payment flag is decided here. The high part of the balance, which shares this word,
    // is filled in by Rebalance when the row is entered.
    row.flags = PaymentChosen(dialog) ? 1 : 0;
    return Str255();
}

}  // namespace

bool LIABILITYREGS_ADDPAYMENT(const Str255& name, SmallInt row) {
    OSErr err = noErr;
    // row is -1 for a new entry, otherwise the index of the row to edit. Reading the register
    // first means that a wrong index or an unreadable file ends the call before a dialog appears.
    const std::vector<LiabilityRegister> rows = liabilityregs::RowsOf(name, &err);
    if (err != noErr || row < -1 || (row >= 0 && std::size_t(row) >= rows.size())) {
        LogFailure("Liability register entry not opened: " + std::string(name.bytes()), err != noErr ? err : OSErr(paramErr));
        return false;
    }

    DialogPtr dialog = GetNewDialog(kLiabilityEntryDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kEntryOK);
    SetDialogCancelItem(dialog, kEntryCancel);
    dialog->useParamText = false;
    platform::SetDialogItemLimit(dialog, kEntryDescription, 40);  // what the register row keeps
    Str255 text;
    // Proposes the present balance, the payment that would bring the register to 0; an empty
    // register proposes 0. For an edit the field is overwritten below with the row's own amount.
    UTILITIES_DOLLARTOSTRING(rows.empty() ? 0 : liabilityregs::Balance(rows.back()), text, 2);
    SetFieldText(dialog, kEntryAmount, text);
    if (row < 0) {
        // No next check number yet (below 1): no number is proposed.
        text = Str255();
        if (GLOBALVARIABLES_CHECKNUMBER >= 1) NumToString(GLOBALVARIABLES_CHECKNUMBER, text);
        SetFieldText(dialog, kEntryNumber, text);
        unsigned long now = 0;
        GetDateTime(&now);
        UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, text, nullptr);
        SetFieldText(dialog, kEntryDate, text);
        SetRadio(dialog, true);
    } else {
        const LiabilityRegister& old = rows[std::size_t(row)];
        SetWTitle(GetDialogWindow(dialog), Str255("Edit Entry"));
        HideDialogItem(dialog, kEntryIntro);
        // Numbers below 1 are shown as DD, which ValidateEntry reads back as
        // kDirectDepositCheckNumber.
        if (old.number >= 1)
            NumToString(old.number, text);
        else
            text = Str255("DD");
        SetFieldText(dialog, kEntryNumber, text);
        UTILITIES_DATESTRINGWRAPPER(old.date, 0, text, nullptr);
        SetFieldText(dialog, kEntryDate, text);
        SetFieldText(dialog, kEntryDescription, Str255(old.description));
        UTILITIES_DOLLARTOSTRING(old.amount, text, 2);
        SetFieldText(dialog, kEntryAmount, text);
        SetRadio(dialog, CARBONSUPPORT_BTST(old.flags, kLiabilityPaymentBit));
    }
    SelectDialogItemText(dialog, kEntryNumber, 0, 32767);

    LiabilityRegister entry{};
    bool confirmed = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(ledgerutils::PlainFilter, &item);
        if (item == kEntryCancel) break;
        if (item == kEntryPayment || item == kEntryAccrual) {
            SetRadio(dialog, item == kEntryPayment);
            continue;
        }
        if (item != kEntryOK) continue;
        // Cleared for every attempt, because a refused one has already filled the fields that were
        // read before the refusal.
        entry = LiabilityRegister{};
        const Str255 refusal = ValidateEntry(dialog, entry);
        if (refusal.empty()) {
            confirmed = true;
            break;
        }
        utilities::StopMessage(refusal);
    }
    DisposeDialog(dialog);
    if (!confirmed) return false;

    err = ChangeRegister(name, [&](std::vector<LiabilityRegister>& all) -> LongInt {
        std::size_t first = all.size();
        if (row >= 0) {
            // The register has been read anew since the dialog opened, so the index is tested
            // again against the rows as they are now. paramErr is negative, which makes
            // ChangeRegister give up without writing.
            if (std::size_t(row) >= all.size()) return paramErr;
            all.erase(all.begin() + row);
            first = std::size_t(row);
        }
        // Looked up after the old row is gone, so an edited date can move the entry either way.
        // Row 5 moved to index 2 and row 2 moved to index 5 both need balances from 2 on, hence
        // the smaller of the two.
        const std::size_t at = liabilityregs::InsertIndex(all, entry.date);
        all.insert(all.begin() + std::ptrdiff_t(at), entry);
        return LongInt(std::min(first, at));
    });
    if (err != noErr) {
        Str255 message("The register ");
        message += utilities::Quoted(name);
        message += " could not be changed (error ";
        Str255 n;
        NumToString(err, n);
        message += n;
        message += ").  It is as it was.";
        utilities::StopMessage(message);
        return false;
    }
    // Reached only after the row was written, so a cancelled or failed entry does not use up a
    // check number.
    checknumbers::CheckNumberGivenOut(entry.number);
    // The register's rows are not read for the counter: the number is kept
    // with the numbers printed, for every later opening of the company.
    checknumbers::NumberPrinted(entry.number);
    return true;
}
