// The folders, defaults and small helpers of the register tests: a registers
// folder with the current check register, an employees folder with "Master
// List", registers written and read back raw through the record store.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Packed.h"

namespace ledgertest {

// Builds the disk and globals that register tests run on, writes registers in the program's own
// record format, and checks their running balances. LedgerFixtureOf adds this to whatever base
// fixture it is given; its SetUp must have run before a helper is called, because the helpers
// address files by the folder IDs it stores. Entry and Row make single records, writeRegister and
// writeLiability pass them to writeRecords, and readRecords brings them back for comparison. The
// raw helpers skip the record conversion and handle plain bytes. The two balance checks at the end
// need no fixture and work on rows already read.
inline LongWord Day(int year, int month, int day) { return LongWord(platform::MacSeconds(year, month, day)); }

// What is not passed stays zero, the balance included. A caller that needs a correct running
// balance sets it afterwards, as postingRegisters does.
inline V9Register Entry(LongInt number, LongWord date, LongInt flags, LongInt amount, const char* payee = "") {
    V9Register e{};
    e.number = number;
    e.date = date;
    e.flags = flags;
    e.amount = amount;
    e.payee = PStr<40>(payee);
    return e;
}

inline LiabilityRegister Row(LongInt number, LongWord date, LongInt amount, bool payment = false,
                             const char* description = "") {
    LiabilityRegister r{};
    r.number = number;
    r.date = date;
    r.amount = amount;
    // Bit 0 marks a payment, which lowers the balance; LiabilityBalancesHold reads the same bit.
    r.flags = payment ? 1 : 0;
    r.description = PStr<40>(description);
    return r;
}

// Appends the fixture's pieces to a test base (ScratchHome or a fixture built on it).
template <class Base>
class LedgerFixtureOf : public Base {
protected:
    LongInt registers_ = 0;
    LongInt employees_ = 0;

    // The base goes first, since it may already have made the employees folder or the defaults
    // block; both are created here just when they are absent. The folder IDs then go into the
    // globals through which the program finds its files.
    void SetUp() override {
        Base::SetUp();
        // Pins the clock to 16 March 2026, 9:00, so that dates the program takes from it can be
        // compared exactly.
        platform::SetClockForTesting(platform::MacSeconds(2026, 3, 16, 9, 0, 0));
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &registers_), noErr);
        employees_ = GLOBALVARIABLES_ALTVREFS[1];  // a base fixture may have made it
        if (employees_ == 0) {
            ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &employees_), noErr);
        }
        GLOBALVARIABLES_ALTVREFS[1] = employees_;
        GLOBALVARIABLES_ALTVREFS[2] = registers_;
        if (GLOBALVARIABLES_ALTVREFS[18] == 0) GLOBALVARIABLES_ALTVREFS[18] = employees_;
        if (!GLOBALVARIABLES_THEDEFAULTS) GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        // The same name is the default argument of writeRegister and readRegister, so the helpers
        // and the program work on one file.
        TheDefaults().fileNames[kFileRegister] = PStr<33>("Check Register");
    }
    // Undoes SetUp in reverse, with the base last. The defaults block is disposed of here even if
    // the base made it, and the global is cleared so that the base's teardown does not meet a
    // stale handle.
    void TearDown() override {
        DisposeLiabilityRegisterList();
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        Base::TearDown();
    }

    // ---- Check registers ----------------------------------------------------------
    void writeRegister(const std::vector<V9Register>& entries, const std::string& name = "Check Register") {
        writeRecords(name, kRegisterFileType, entries, "V9Register");
    }
    std::vector<V9Register> readRegister(const std::string& name = "Check Register") {
        return readRecords<V9Register>(name, "V9Register");
    }

    // The registers a posting feeds: the check register with its opening
    // balance, and the liability registers "Federal" (deduction item 0) and
    // "Match" (employer item 0), listed in memory; checks are posted on
    // 13 March 2026 from number 1001.
    void postingRegisters(LongInt opening) {
        // The opening amount is written as both amount and balance, because Entry leaves the
        // balance at zero and later entries count on from it.
        V9Register entry = Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, opening, "Opening Balance");
        entry.balance = opening;
        writeRegister({entry});
        writeLiability("Federal", kItemDeduction, 0);
        writeLiability("Match", kItemEmployer, 0);
        // Comes after the two files are written, so that the list in memory is loaded with both
        // registers present.
        LIABILITYREGS_DOWNLOADLIABREGS();
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(2026, 3, 13);
        GLOBALVARIABLES_USEPP = false;
        GLOBALVARIABLES_CHECKNUMBER = 1001;
    }

    // ---- Liability registers -------------------------------------------------------
    // A register file with its configuration and rows (not listed in memory).
    void writeLiability(const std::string& name, SmallInt kind, SmallInt item,
                        const std::vector<LiabilityRegister>& rows = {}) {
        // A liability register uses both forks of its file: the rows go to the data fork, the
        // configuration that ties it to a kind and an item goes to the resource fork. This call
        // must come first because it creates the file and its resource fork, which HOpenResFile
        // needs.
        writeRecords(name, kLiabilityRegisterFileType, rows, "LiabilityRegister");
        RegisterConfig config{};
        config.kind = kind;
        config.item = item;
        config.name = PStr<32>(name);
        const SmallInt ref = HOpenResFile(0, registers_, Str255(name), fsRdWrPerm);
        ASSERT_GT(ref, 0) << name;
        Handle h = NewHandle(sizeof config);
        std::memcpy(*h, &config, sizeof config);
        // From here the handle belongs to the open resource file. Closing that file releases it,
        // so there is no DisposeHandle.
        AddResource(h, kRegisterConfigType, kRegisterConfigID, Str255());
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("RegisterConfigHndl"));
        WriteResource(h);
        CloseResFile(ref);
    }
    std::vector<LiabilityRegister> readLiability(const std::string& name) {
        return readRecords<LiabilityRegister>(name, "LiabilityRegister");
    }
    // The names of the registers listed in memory, in order.
    static std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (RegisterConfigHndl n = GLOBALVARIABLES_FIRSTLIABREGISTER; n; n = (**n).next)
            out.push_back((**n).rec.name.utf8());
        return out;
    }

    // ---- Raw files ------------------------------------------------------------------
    template <class T>
    void writeRecords(const std::string& name, OSType type, const std::vector<T>& records, const char* typeName) {
        FInfo info{};
        // A failed lookup is taken to mean that the file does not exist. A file already there is
        // reused, which keeps its resource fork and any configuration in it.
        if (HGetFInfo(0, registers_, Str255(name), &info) != noErr) {
            ASSERT_EQ(HCreate(0, registers_, Str255(name), FourCC("DivA"), type), noErr) << name;
            HCreateResFile(0, registers_, Str255(name));
        }
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, registers_, Str255(name), fsRdWrPerm, &ref), noErr);
        // Empties the data fork first; otherwise a shorter list would leave old records behind the
        // new ones.
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        for (const T& r : records) {
            // The count is passed by address and may be changed by the call, so it is set afresh
            // for each record.
            LongInt count = sizeof r;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, Str255(typeName)), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    template <class T>
    std::vector<T> readRecords(const std::string& name, const char* typeName) {
        std::vector<T> out;
        SmallInt ref = 0;
        // A file that cannot be opened gives an empty list, the same result as a register without
        // entries.
        if (HOpenDF(0, registers_, Str255(name), fsRdPerm, &ref) != noErr) return out;
        for (;;) {
            T r{};
            LongInt count = sizeof r;
            // Ends at the first failed or short read and drops an incomplete last record: a file
            // holding two and a half records yields two.
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255(typeName)) != noErr || count != LongInt(sizeof r))
                break;
            out.push_back(r);
        }
        FSClose(ref);
        return out;
    }
    std::string rawBytes(const std::string& name) {
        SmallInt ref = 0;
        // A missing file and an empty one both give an empty string. Only the data fork is read,
        // so a changed configuration resource does not show up in a comparison of these bytes.
        if (HOpenDF(0, registers_, Str255(name), fsRdPerm, &ref) != noErr) return {};
        LongInt length = 0;
        GetEOF(ref, &length);
        std::string bytes(std::size_t(length), '\0');
        if (length > 0) FSRead(ref, &length, bytes.data());
        FSClose(ref);
        return bytes;
    }
    // Stores the bytes exactly as given, without the record conversion, so a test can set up
    // contents that writeRecords would not produce. A file created here gets no resource fork from
    // this helper.
    void writeRaw(const std::string& name, OSType type, const std::string& bytes) {
        FInfo info{};
        if (HGetFInfo(0, registers_, Str255(name), &info) != noErr) {
            ASSERT_EQ(HCreate(0, registers_, Str255(name), FourCC("DivA"), type), noErr);
        }
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, registers_, Str255(name), fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        LongInt count = LongInt(bytes.size());
        // With no bytes to write, the file simply stays at the zero length set above.
        if (count > 0) {
            ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // "Master List" of the employees folder with these employee file names.
    void writeMasterList(const std::vector<std::string>& names) {
        FInfo info{};
        if (HGetFInfo(0, employees_, Str255("Master List"), &info) != noErr) {
            ASSERT_EQ(HCreate(0, employees_, Str255("Master List"), FourCC("DivA"), FourCC("PrEz")), noErr);
        }
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, employees_, Str255("Master List"), fsRdWrPerm, &ref), noErr);
        for (const std::string& n : names) {
            EZEntryRec e{};
            e.name = PStr<32>(n);
            // Each entry names the folder that holds the employee's file, here the same folder as
            // the list itself.
            e.dirID = employees_;
            LongInt count = sizeof e;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("EZEntryRec")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
};

// The running-balance invariant of a check register: every balance is the
// one before it plus or minus the amount (unchanged for a VOID entry).
inline ::testing::AssertionResult CheckBalancesHold(const std::vector<V9Register>& entries) {
    // Sums in 64 bits, so the expected balance cannot wrap where the stored amounts are 32 bits
    // wide. Counting starts at zero, which makes the first entry account for its whole balance.
    int64_t previous = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const V9Register& e = entries[i];
        const bool isVoid = (e.flags >> kRegFlagVoid) & 1;
        const bool deposit = (e.flags >> kRegFlagDeposit) & 1;
        // VOID is tested before deposit, so a voided deposit changes nothing either. After a
        // balance of 500000, a check of 24000 must show 476000, a deposit of 24000 must show
        // 524000, and a voided entry 500000.
        const int64_t expected = isVoid ? previous : deposit ? previous + e.amount : previous - e.amount;
        if (e.balance != expected)
            return ::testing::AssertionFailure() << "entry " << i << " (number " << e.number << ") has balance "
                                                 << e.balance << ", expected " << expected;
        // Equal dates pass; an entry fails when it is dated earlier than the one above it.
        if (i > 0 && e.date < entries[i - 1].date)
            return ::testing::AssertionFailure() << "entry " << i << " is dated before the entry above it";
        previous = e.balance;
    }
    return ::testing::AssertionSuccess();
}

// The liability counterpart: a row raises what is owed and a payment lowers it. Rows of 1000 and
// 1530 followed by a payment of 2000 must show 1000, 2530 and 530. Dates are not compared here,
// and an empty register passes.
inline ::testing::AssertionResult LiabilityBalancesHold(const std::vector<LiabilityRegister>& rows) {
    int64_t previous = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int64_t expected = (rows[i].flags & 1) ? previous - rows[i].amount : previous + rows[i].amount;
        if (liabilityregs::Balance(rows[i]) != expected)
            return ::testing::AssertionFailure() << "row " << i << " has balance " << liabilityregs::Balance(rows[i])
                                                 << ", expected " << expected;
        previous = expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ledgertest
