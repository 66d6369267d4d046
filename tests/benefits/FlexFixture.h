// A company with one flex participant, "Diaz, Luis": medical account funded
// by deduction 1 and reimbursed by income 1, dependent care by deduction 2
// and income 2, link id 1, a medical balance of 100.00; a registers folder,
// the check in memory and the posting globals.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/FlexPlan.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/CheckLines.h"

namespace employeetest {

// A register entry as the tests write and compare it.
struct Entry {
    // Wider than the file's own fields where those are SmallInt, so that plain integer literals
    // fit in braces; Stored() narrows them again. Amounts and balances are in cents.
    LongInt checkNumber, linkId;
    LongWord date;
    LongInt amount, account, flags, balance;
    std::string description;
    // Compares the balance and flags too, so an expected entry has to state both exactly.
    bool operator==(const Entry&) const = default;
};
// Used by the test framework when a comparison fails. Only the flags are printed in hex, and the
// stream is put back to decimal before the balance follows.
inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{#" << e.checkNumber << " link " << e.linkId << " " << e.date << " " << e.amount << " acct "
              << e.account << " 0x" << std::hex << e.flags << std::dec << " bal " << e.balance << " \""
              << e.description << "\"}";
}

// Fields not named here stay zero. The flags are a mask, so callers pass Bit(pcMedical) and not
// the bare bit number.
inline PendingFlexRec Claim(LongInt amount, LongInt flags, const char* text, LongWord date = 0) {
    PendingFlexRec c{};
    c.claimDate = date;
    c.claimFlags = flags;
    c.claimAmount = amount;
    c.claimText = PStr<32>(text);
    return c;
}

// Midnight of the day, in seconds; a time of day is added to it, as in Day(2024, 1, 1) + 3600 * 9
// for nine in the morning.
inline LongWord Day(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d)); }

class FlexFixture : public EmployeeFixture {
protected:
    static constexpr const char* kEmployee = "Diaz, Luis";
    // Positions counted from zero in the lists SetUp writes: income 0 is "Hourly", income 1 the
    // medical reimbursement, income 2 the dependent care one.
    static constexpr SmallInt kMedContrib = 1, kDepContrib = 2, kMedReimb = 1, kDepReimb = 2;
    LongInt regs_ = 0;
    LongWord checkDate_ = 0;

    void SetUp() override {
        EmployeeFixture::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &regs_), noErr);
        // The plan's calls take no folder argument, so the new folder's id is handed over in this
        // global before any of them runs.
        GLOBALVARIABLES_ALTVREFS[2] = regs_;
        WriteItems(kItemIncome, {"Hourly", "Medical Reimbursement", "Dependent Care Reimbursement"});
        WriteItems(kItemDeduction, {"Federal", "Medical FSA", "Dependent Care FSA"});
        WriteEmployee(kEmployee, Employee("Luis Diaz", 30.0, kPayBiweekly, true), {});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(kEmployee);
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        Loaded() = Employee("Luis Diaz", 30.0, kPayBiweekly, true);
        Loaded().ssn = PStr<12>("123-45-6789");
        // Tests expect the entries of a posted check to carry this date, with 1001 as the check
        // number.
        checkDate_ = GLOBALVARIABLES_TODAYSDATE;
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        // Comes after WriteEmployee, since the settings are a resource inside the employee's file.
        storeSettings(initialSettings());
    }
    // Our handles are freed first and the base fixture is taken down last. The main block's global
    // is cleared so that it doesn't keep a disposed handle for the next test.
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        disposeItems();
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        EmployeeFixture::TearDown();
    }

    static FlexConfigRec initialSettings() {
        FlexConfigRec s{};
        // A zeroed slot would name item 0, "Hourly" or "Federal", so unused slots need the
        // explicit no-item value before the two real accounts are filled in.
        for (SmallInt i = 0; i < kFlexSlots; ++i) s.contributionItem[i] = s.reimbursementItem[i] = kFlexNoItem;
        s.contributionItem[0] = kMedContrib;
        s.reimbursementItem[0] = kMedReimb;
        s.contributionItem[1] = kDepContrib;
        s.reimbursementItem[1] = kDepReimb;
        s.balance[0] = 10000;
        s.linkId = 1;
        return s;
    }
    void storeSettings(const FlexConfigRec& s, const std::string& file = kEmployee) {
        PutRes(file, kFlexSettingsType, kFlexResID, s, "FlexConfigHndl");
    }
    FlexConfigRec settings(const std::string& file = kEmployee) {
        std::optional<FlexConfigRec> s = ResRecord<FlexConfigRec>(file, kFlexSettingsType, kFlexResID, "FlexConfigHndl");
        // An EXPECT, because ASSERT can't be used in a function that returns a value. A missing
        // record fails the test and the caller goes on with zeros.
        EXPECT_TRUE(s) << file;
        return s ? *s : FlexConfigRec{};
    }
    void writeClaims(const std::vector<PendingFlexRec>& claims) {
        // A failure here returns from this helper only; the calling test carries on.
        ASSERT_EQ(flexplan::WriteClaims(Str255(kEmployee), claims), noErr);
    }
    // The register gone, the settings as at first, no claims.
    void resetFiles() {
        // The result is ignored because there may be no register yet, as on the first round of a
        // loop.
        HDelete(0, regs_, kFlexRegisterName);
        storeSettings(initialSettings());
        writeClaims({});
    }

    static std::vector<Entry> entries() {
        std::vector<Entry> out;
        // Goes through the plan's own reader and keeps its order, which need not be the order in
        // which a test added the entries.
        for (const FlexPlanRegister& e : flexplan::ReadRegister())
            out.push_back({e.checkNumber, e.linkId, e.entryDate, e.amount, e.account, e.entryFlags, e.balance,
                           std::string(e.description.bytes())});
        return out;
    }
    // The reverse of entries(). Check number and link id are cut to SmallInt, so test values must
    // fit in 16 bits.
    static FlexPlanRegister Stored(const Entry& e) {
        FlexPlanRegister r{};
        r.checkNumber = SmallInt(e.checkNumber);
        r.linkId = SmallInt(e.linkId);
        r.entryDate = e.date;
        r.amount = e.amount;
        r.account = e.account;
        r.entryFlags = e.flags;
        r.balance = e.balance;
        r.description = PStr<32>(e.description);
        return r;
    }
    void addEntries(const std::vector<Entry>& list) {
        // Also called when opening entries have already started the register, so it must succeed
        // on an existing file without losing them.
        ASSERT_EQ(flexplan::MakeRegister(), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, regs_, kFlexRegisterName, fsRdWrPerm, &ref), noErr);
        for (const Entry& e : list) FLEXPLAN_INSERTFLEXBLOCK(ref, Stored(e));
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // Gives the opening entry of a link id's account an amount.
    void setOpening(SmallInt linkId, LongInt account, LongInt amount) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, regs_, kFlexRegisterName, fsRdWrPerm, &ref), noErr);
        // Walks the file in steps of one record and stops at the first failed or short read, which
        // is how the end of the file shows.
        for (LongInt at = 0;; at += LongInt(sizeof(FlexPlanRegister))) {
            FlexPlanRegister e{};
            LongInt count = sizeof e;
            // The count is both input and output of a transfer, so it is set afresh for the read
            // here and for the write below.
            SetFPos(ref, fsFromStart, at);
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, "FlexPlanRegister") != noErr || count != LongInt(sizeof e))
                break;
            // feOpening is a bit number, hence Bit(). Link, account and mark must all match, or an
            // ordinary entry of the same account would be overwritten.
            if (e.linkId != linkId || e.account != account || !(e.entryFlags & Bit(feOpening))) continue;
            e.amount = amount;
            // The read has moved the mark past the record; without going back, the write would
            // land on the next one.
            SetFPos(ref, fsFromStart, at);
            count = sizeof e;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, "FlexPlanRegister"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // A check in memory with these lines (kind, item, amount).
    static void checkLines(std::initializer_list<std::array<LongInt, 3>> lines) { testsupport::SetCheckLines(lines); }

    // The loaded employee's medical contribution and reimbursement items.
    static RecInMemHndl Item(SmallInt kind, SmallInt index, double value) {
        // The cleared handle leaves the next link null, so the item is a complete list of one. Its
        // value is in dollars, unlike the cents of the register.
        auto h = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
        (**h).rec.kind = kind;
        (**h).rec.itemIndex = index;
        (**h).entryValue = value;
        return h;
    }
    // The next link is read before its owner is disposed. Both heads end up null, so a second call
    // finds nothing to do.
    static void disposeItems() {
        for (RecInMemHndl* head : {&GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTINCOME}) {
            while (*head) {
                RecInMemHndl next = (***head).next;
                DisposeHandle(reinterpret_cast<Handle>(*head));
                *head = next;
            }
        }
    }
    static void loadItems(double contribution, double reimbursement) {
        // Frees the previous lists first, since tests call this once per case.
        disposeItems();
        GLOBALVARIABLES_FIRSTWITHHOLDING = Item(kItemDeduction, kMedContrib, contribution);
        GLOBALVARIABLES_FIRSTINCOME = Item(kItemIncome, kMedReimb, reimbursement);
    }
    // Reads the head of the income list, so loadItems() must have run before.
    static double reimbursementValue() { return (**GLOBALVARIABLES_FIRSTINCOME).entryValue; }
};

}  // namespace employeetest
