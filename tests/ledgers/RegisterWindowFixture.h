// The check register window's tests: a current register of fourteen entries
// of every kind (one more than a page), "Pay Defaults" for the window's
// remembered size and criteria, and the scratch copy read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "ledgers/V9Registers.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/ScratchHome.h"

namespace registerwindowtest {

using namespace ledgertest;

// Indexes of the sample register's entries.
enum : int {
    kOpening, kCheck101, kDirectDeposit, kCheck102, kEftps, kBankDeposit, kVoidCheck, kServiceFee,
    kEfiled, kCheck104, kInterest, kCheck105, kNegativeNumber, kCheck106, kSampleSize
};
constexpr LongInt kFull = 83000;        // the register's balance, cents
constexpr LongInt kCleared = 128500;    // of the cleared entries

class RegisterWindowFixture : public LedgerFixtureOf<ScratchHome> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    LongInt defaults_ = 0;

    void SetUp() override {
        LedgerFixtureOf<ScratchHome>::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Preferences", &defaults_), noErr);
        GLOBALVARIABLES_PDVREFNUM = defaults_;
        HCreateResFile(0, defaults_, Str255("Pay Defaults"));
        ASSERT_EQ(ResError(), noErr);
    }

    // The sample: an opening balance, paychecks (paper and direct deposit),
    // tax payments (EFTPS and e-filed), deposits, a withdrawal, a void check,
    // an entry with a negative number and no marks; some cleared.
    static std::vector<V9Register> Sample() {
        const LongInt cleared = LongInt(1) << kRegFlagCleared;
        std::vector<V9Register> e = {
            Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags | cleared, 100000, "Opening Balance"),
            Entry(101, Day(2026, 1, 9), kPaperPaycheckFlags | cleared, 20000, "Ann Able"),
            Entry(kRegisterNoNumber, Day(2026, 1, 9), kDirectDepositPaycheckFlags, 30000, "Bob Baker"),
            Entry(102, Day(2026, 1, 16), kPaperPaycheckFlags, 5000, "Cy Cole"),
            Entry(kRegisterEFTPSNumber, Day(2026, 1, 20), 0x110, 12000, "Federal deposit"),
            Entry(kRegisterNoNumber, Day(2026, 1, 23), 0x002, 25000, "Bank deposit"),
            Entry(103, Day(2026, 1, 30), kPaperPaycheckFlags | 0x004 | cleared, 7000, "Di Dunn"),
            Entry(kRegisterNoNumber, Day(2026, 1, 31), 0x010 | cleared, 1500, "Service Fee"),
            Entry(kRegisterEFiledNumber, Day(2026, 2, 2), 0x410, 8000, "State payment"),
            Entry(104, Day(2026, 2, 6), 0x001, 4000, "Canada Post"),
            Entry(kRegisterNoNumber, Day(2026, 2, 10), 0x002 | cleared, 50000, "Interest"),
            Entry(105, Day(2026, 2, 13), kPaperPaycheckFlags, 6000, "Eve Elm"),
            Entry(-5, Day(2026, 2, 14), 0, 2500, "Odd number"),
            Entry(106, Day(2026, 2, 20), kPaperPaycheckFlags, 3000, "Fay Fox"),
        };
        e[kBankDeposit].memo = PStr<40>("Customer refund");
        e[kServiceFee].memo = PStr<40>("February statement");
        EXPECT_TRUE(newutils::Rebalance(e, 0));
        return e;
    }
    std::vector<V9Register> writeSample() {
        std::vector<V9Register> e = Sample();
        writeRegister(e);
        return e;
    }
    std::vector<V9Register> scratch() { return readRecords<V9Register>(kRegisterScratchName, "V9Register"); }
    bool scratchExists() {
        FInfo info{};
        return HGetFInfo(0, registers_, Str255(kRegisterScratchName), &info) == noErr;
    }
    // The register indexes of the scratch copy's entries, from their offset 280.
    std::vector<int> scratchIndexes() {
        std::vector<int> out;
        for (const V9Register& e : scratch()) out.push_back(int(e.reserved280 / kV9RegisterBytes));
        return out;
    }

    // What the window has drawn since the last clearDrawn().
    static GrafPtr windowPort() {
        return reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(RECONCILER_REGISTERWINDOW)));
    }
    static void clearDrawn() { platform::ClearDrawOps(windowPort()); }
    static std::vector<platform::DrawOp> drawnTexts() {
        std::vector<platform::DrawOp> out;
        for (const platform::DrawOp& op : platform::DrawOps(windowPort()))
            if (op.op == "Text") out.push_back(op);
        return out;
    }
    static bool drew(const std::string& text) {
        for (const platform::DrawOp& op : drawnTexts())
            if (op.text == text) return true;
        return false;
    }
    // The numbers of the rows shown, from the row chain.
    static std::vector<LongInt> shownNumbers() {
        std::vector<LongInt> out;
        for (RegViewRec** r = RECONCILER_FIRSTREGVIEW; r; r = (**r).next) out.push_back((**r).number);
        return out;
    }
    // The window-local point in the middle of row (from 1) of the list.
    static Point rowPoint(SmallInt row) {
        const Rect r = v9registers::RowRect(row);
        return Point{SmallInt((r.top + r.bottom) / 2), SmallInt(r.left + 60)};
    }
    // A click (mouse-down and mouse-up) at a global point, queued now.
    static void postClick(Point global) {
        EventRecord e{};
        e.what = mouseDown;
        e.where = global;
        e.when = UInt32(TickCount());
        platform::PostEventRecord(e);
        e.what = mouseUp;
        platform::PostEventRecord(e);
    }
    // The global point of a local point of the register window.
    static Point globalOf(Point local) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(RECONCILER_REGISTERWINDOW));
        LocalToGlobal(&local);
        SetPort(saved);
        return local;
    }
};

}  // namespace registerwindowtest
