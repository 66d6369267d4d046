// The check-writer link: the check of a format's links against the account's
// files (categories, transfer accounts kept inside the account's folder), the
// category look-up, the list driver that posts nothing and says so, and the
// posting of one employee's paycheck into an account file read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/NewPrefsStorage.h"
#include "links/CheckWriter.h"
#include "links/ExportUpdate.h"
#include "links/ExportUpdateUtils.h"
#include "links/QIFExport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

using platform::ShownAlert;
using platform::ShownAlerts;

// Runs the check-writer export against account files in a scratch "Checkbook" folder and reads
// those files back to see what changed. Before each test the fixture points NEWPREFS_LINKTOACCOUNT
// at the "Operating" account and writes that account, two more and a category file named after it
// with ".c" added. Links reach the code by two globals: the rows of EXPORTUPDATE_THELIST2 for the
// check, and the chain at EXPORTUPDATEUTILS_FIRSTLINKMATCH for the posting. Both outlive a test,
// so TearDown empties them. Failures are observed through the alerts shown, which alertsOf answers
// and collects.
constexpr const char* kAccount = "Operating";
const char* const kCategories[] = {"Wages", "Taxes", "Café", "Wages"};  // "Wages" twice: the last one counts
// Stored both as the account's balance and, in the posting test, as the opening deposit, so the
// settings and the register start out in agreement.
constexpr LongInt kStartBalance = 500000;

class CheckWriter : public payruntest::SampleCompany {
protected:
    // Host path and directory ID of the same folder: std::filesystem uses the first, the File
    // Manager calls the second.
    std::string folder;
    LongInt folderID = 0;

    void SetUp() override {
        SampleCompany::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // noticed here before home() is used.
        if (HasFatalFailure()) return;
        folder = home() + "/Checkbook";
        // Also makes the subfolder "a", which gives the "[a]" cases a folder that exists but is no
        // account.
        std::filesystem::create_directories(folder + "/a");
        // The folder must exist before its ID is asked for, and makeAccount and writeRecords need
        // the ID.
        folderID = platform::DirIDOfPath(folder);
        NEWPREFS_LINKTOACCOUNT = LinkTargetRec{};
        NEWPREFS_LINKTOACCOUNT.dirID = folderID;
        NEWPREFS_LINKTOACCOUNT.name = PStr<63>(kAccount);
        makeAccount(kAccount, {});
        makeAccount("Savings", {});
        makeAccount("a/b", {});  // stored as "a:b" in the account's folder
        // A decoy at the host path a/b. Code that took the slash of the account "a/b" for a path
        // separator would land here, and the posting test checks that its size stays the same.
        std::ofstream(folder + "/a/b") << "not an account of this folder";
        std::vector<CWBudgetRec> cats;
        // The order of the array is the order in the file, and so fixes the positions the look-ups
        // expect: Taxes is 2, Café 3 and the second Wages 4.
        for (const char* name : kCategories) {
            CWBudgetRec r{};
            r.name = PStr<30>(name);
            cats.push_back(r);
        }
        writeRecords(Str255(std::string(kAccount) + ".c"), cats, "CWBudgetRec");
    }
    void TearDown() override {
        // An empty set of rows disposes the list and leaves its global null.
        setLinks({});
        EXPORTUPDATEUTILS_KILLLINKS();
        NEWPREFS_LINKTOACCOUNT = LinkTargetRec{};
        EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
        SampleCompany::TearDown();
    }

    template <class Rec>
    void writeRecords(const Str255& name, const std::vector<Rec>& recs, const char* type) {
        // The result is ignored on purpose of reuse: when the file is already there, creating it
        // fails, the open below still succeeds, and SetEOF drops the old records. This lets a test
        // call makeAccount again for an account SetUp has written.
        HCreate(0, folderID, name, FourCC("CWpr"), FourCC("CWac"));
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folderID, name, fsRdWrPerm, &ref), noErr);
        SetEOF(ref, 0);
        for (const Rec& r : recs) {
            // Set afresh for each record, because the write gets a pointer to it and may change
            // it.
            LongInt count = LongInt(sizeof r);
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, Str255(type)), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // An account file with its transactions and its settings ('AcIf' 1:
    // balance kStartBalance, highest check number 500).
    void makeAccount(const char* name, const std::vector<NewRegister>& entries) {
        writeRecords(Str255(name), entries, "NewRegister");
        HCreateResFile(0, folderID, Str255(name));
        const SmallInt ref = HOpenResFile(0, folderID, Str255(name), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        // Cleared, so the settings other than the two written below are zero.
        Handle h = NewHandleClear(Size(kCWAccountInfoSize));
        putBig(h, kCWBalanceOffset, kStartBalance);
        putBig(h, kCWHighestCheckOffset, 500);
        AddResource(h, kCWAccountInfoType, kCWAccountInfoID, Str255());
        WriteResource(h);
        // After AddResource the handle belongs to the resource file, so it is released as a
        // resource and not disposed of, and only once WriteResource has written it.
        ReleaseResource(h);
        CloseResFile(ref);
    }
    // Writes the most significant byte first, whatever the byte order of the host. 500 is
    // 0x000001F4 and becomes 00 00 01 F4: the shifts are 24, 16, 8 and 0.
    static void putBig(Handle h, std::size_t at, LongInt v) {
        for (int i = 0; i < 4; ++i) (*h)[at + std::size_t(i)] = char(LongWord(v) >> (24 - 8 * i));
    }
    static LongInt getBig(Handle h, std::size_t at) {
        LongWord v = 0;
        // The cast to uint8_t matters where char is signed: a byte such as F4 would otherwise
        // widen to FFFFFFF4 and overwrite the bytes already gathered.
        for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t((*h)[at + std::size_t(i)]);
        return LongInt(v);
    }
    // Reads records until one fails or comes back short; a partial last record is dropped. A file
    // that can't be opened gives an empty vector too, so callers can't tell it from an account
    // without entries.
    std::vector<NewRegister> entriesOf(const char* name) {
        std::vector<NewRegister> out;
        SmallInt ref = 0;
        if (HOpenDF(0, folderID, Str255(name), fsRdPerm, &ref) != noErr) return out;
        for (;;) {
            NewRegister r{};
            LongInt count = LongInt(sizeof r);
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255("NewRegister")) != noErr || count != LongInt(sizeof r))
                break;
            out.push_back(r);
        }
        FSClose(ref);
        return out;
    }
    // Returns balance and highest check number, or 0 and 0 when the resource file or the resource
    // can't be had. Both numbers are copied out before CloseResFile, which frees the resource's
    // handle.
    std::pair<LongInt, LongInt> accountInfo(const char* name) {
        const SmallInt ref = HOpenResFile(0, folderID, Str255(name), fsRdPerm);
        std::pair<LongInt, LongInt> info{0, 0};
        if (ref <= 0) return info;
        if (Handle h = Get1Resource(kCWAccountInfoType, kCWAccountInfoID))
            info = {getBig(h, kCWBalanceOffset), getBig(h, kCWHighestCheckOffset)};
        CloseResFile(ref);
        return info;
    }
    // The links list of the set-up dialog, one row per text.
    static void setLinks(const std::vector<std::string>& rows) {
        // The old list goes first and the global is set to null before the early return, so it
        // never points to a disposed list.
        if (EXPORTUPDATE_THELIST2) LDispose(EXPORTUPDATE_THELIST2);
        EXPORTUPDATE_THELIST2 = nullptr;
        if (rows.empty()) return;
        EXPORTUPDATE_THELIST2 = LNewSimple(SmallInt(rows.size()), 3);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Str255 text = Str255(rows[i].c_str());
            // The whole tab-separated text goes into the first column of its row; the other
            // columns stay unset.
            LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{SmallInt(i), 0}, EXPORTUPDATE_THELIST2);
        }
    }
    // The downloaded links of a check-writer format.
    static void addLink(Byte kind, SmallInt index, const char* first, const char* second) {
        auto node = TypedHandle<AltQIFInMemRec>(NewHandleClear(Size(sizeof(AltQIFInMemRec))));
        AltQIFInMemRec rec;
        rec.AccountName = PStr<32>(first);
        rec.CategoryName = PStr<32>(second);
        rec.VariableKind = kind;
        rec.VariableIndex = index;
        std::memcpy(*node, &rec, sizeof rec);
        // Walks the slots that hold the handles rather than the nodes, so an empty chain needs no
        // special case. Links stay in the order they were added.
        AltQIFInMemHndl* tail = &EXPORTUPDATEUTILS_FIRSTLINKMATCH;
        while (*tail) tail = &(***tail).next;
        *tail = node;
    }
    template <class Fn>
    std::vector<ShownAlert> alertsOf(Fn fn) {
        // Drops answers left from before and queues two, so that an unexpected second alert is
        // answered and then shows up in the count. ShownAlerts keeps earlier alerts, hence the
        // remembered size: only those shown during fn are returned.
        user.clear();
        user.alertButton(1).alertButton(1);
        const std::size_t before = ShownAlerts().size();
        fn();
        user.clear();
        return {ShownAlerts().begin() + long(before), ShownAlerts().end()};
    }
};

TEST_F(CheckWriter, LinksAreCheckedAgainstTheAccountsFilesInsideItsFolder) {
    // Each row is a name, a transfer field and a category field, parted by tabs. "<NA>" asks for
    // nothing, and a bracketed text is taken as an account in either field, as "[Savings]" in the
    // last field shows. In the unknown category case the first row is good and the second is not,
    // so the check has to go beyond the first row.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        const char* message;  // nullptr: the check passes
    } cases[] = {
        {"no links", {}, nullptr},
        {"categories ignoring case and accents", {"Gross Pay\t<NA>\twages", "Net Pay\t<NA>\tCAFE"}, nullptr},
        {"transfer accounts of the folder", {"Net Pay\t[Savings]\t<NA>", "Regular Pay\t[a/b]\t[Savings]"}, nullptr},
        {"unknown category", {"Net Pay\t<NA>\tWages", "Bonus\t<NA>\tRent"},
         "Can't find the category \"Rent\", set up in the export."},
        {"missing transfer account", {"Net Pay\t[Checking]\tWages"},
         "Can't open the account \"Checking\", set up as a transfer account in the export.  Please select a "
         "different account."},
        {"the parent folder", {"Net Pay\t[..]\t<NA>"},
         "Can't open the account \"..\", set up as a transfer account in the export.  Please select a different "
         "account."},
        {"a path", {"Net Pay\t[:a:b]\t<NA>"},
         "Can't open the account \":a:b\", set up as a transfer account in the export.  Please select a different "
         "account."},
        {"a folder", {"Net Pay\t[a]\t<NA>"},
         "Can't open the account \"a\", set up as a transfer account in the export.  Please select a different "
         "account."},
        {"the second text as a missing transfer", {"Net Pay\t<NA>\t[../Savings]"},
         "Can't open the account \"../Savings\", set up as a transfer account in the export.  Please select a "
         "different account."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setLinks(c.rows);
        bool ok = false;
        const std::vector<ShownAlert> alerts = alertsOf([&ok] { ok = EXPORTUPDATE_CHECKCWPRO(); });
        EXPECT_EQ(ok, c.message == nullptr);
        // Fatal, because alerts[0] is read next.
        ASSERT_EQ(alerts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(alerts[0].kind, kAlertStopAlert);
            EXPECT_EQ(alerts[0].texts.back(), c.message);
        }
    }

    // Without the category file nothing passes, not even a list without links.
    std::filesystem::remove(folder + "/" + kAccount + ".c");
    // With no links left to object to, the refusal can only come from the missing category file.
    setLinks({});
    // Starts as true so that the false expected below has to come from the call.
    bool ok = true;
    const std::vector<ShownAlert> alerts = alertsOf([&ok] { ok = EXPORTUPDATE_CHECKCWPRO(); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].texts.back(),
              "Can't open the budget category file for account \"Operating\".  Please select a different account.");
}

TEST_F(CheckWriter, TransferNamesStayInsideTheAccountsFolder) {
    // The brackets are required: plain "Savings" is refused though the account exists. A colon
    // separates folders in a Mac path, so "[::Savings]" would climb out of the folder, and "[a]"
    // names a folder, not a file.
    const struct {
        const char* text;
        bool found;
    } cases[] = {{"[Savings]", true}, {"[savings]", true}, {"[a/b]", true},    {"[..]", false}, {"[.]", false},
                 {"[]", false},       {"[:a:b]", false},   {"[::Savings]", false}, {"Savings", false}, {"[a]", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<FSSpec> spec = links::cw::TransferFile(Str255(c.text));
        ASSERT_EQ(spec.has_value(), c.found);
        if (!spec) continue;
        EXPECT_EQ(LongInt(spec->parID), folderID);
        // The directory ID alone is not enough, since a name could still lead elsewhere; the
        // resolved host path is compared as well.
        EXPECT_EQ(std::filesystem::path(platform::PathOfSpec(*spec)).parent_path(), std::filesystem::path(folder));
    }
    // The loop has already shown that "[a/b]" is found, so the optional can be dereferenced. On
    // disk the slash of the name is a colon, which keeps it one file name instead of a file in
    // "a".
    EXPECT_EQ(std::filesystem::path(platform::PathOfSpec(*links::cw::TransferFile(Str255("[a/b]")))).filename(), "a:b");
}

TEST_F(CheckWriter, CategoryLookUpFindsTheLastEqualName) {
    // Positions count from 1, and 0 means not found. "Wages" gives 4 and not 1 because the later
    // of two equal names wins; case and accents are ignored.
    const struct {
        const char* name;
        SmallInt position;
    } cases[] = {{"Wages", 4}, {"taxes", 2}, {"Cafe", 3}, {"Rent", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(EXPORTUPDATEUTILS_RETURNBUDCAT(Str255(c.name)), c.position) << c.name;
    std::filesystem::remove(folder + "/" + kAccount + ".c");
    // A missing category file gives the same 0 as an unknown name.
    EXPECT_EQ(EXPORTUPDATEUTILS_RETURNBUDCAT(Str255("Wages")), 0);
}

TEST_F(CheckWriter, ThePostingOfAListSaysNothingWasPosted) {
    const auto before = entriesOf(kAccount).size();
    bool posted = true;
    const std::vector<ShownAlert> alerts =
        alertsOf([&posted] { posted = EXPORTUPDATEUTILS_EXPORTCWLIST(Str255("Master List"), 0); });
    EXPECT_FALSE(posted);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, kAlertStopAlert);
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(alerts[0].texts.back().rfind("Nothing was posted to the check-writer account \"Operating\"", 0), 0u)
        << alerts[0].texts.back();
    EXPECT_EQ(entriesOf(kAccount).size(), before);
}

TEST_F(CheckWriter, APaycheckBecomesATransactionWhoseSplitsAddUpToItsAmount) {
    // Maria Lopez's check of the pay run.
    open("Lopez, Maria");
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    DISKUTILS_NEWCLOSEFILE();
    // The check as posted supplies the expected figures, so the test holds no fixed pay amounts.
    const setprintunit::PostedCheck check = history("Lopez, Maria").back();
    LongInt gross = 0, deductions = 0, employer = 0;
    for (const YTDRecord& r : check.rows) {
        // A row's amount is spread over three fields, and its kind decides which total it joins.
        // Rows of other kinds are left out.
        const LongInt v = r.amount + r.amount2 + r.amount3;
        if (r.kind == ytdDeduction) deductions += v;
        if (r.kind == ytdEmployer) employer += v;
        if (r.kind == ytdGeneral || r.kind == ytdIncome) gross += v;
    }
    // With a total of zero the split and transfer checks further down would prove little.
    ASSERT_GT(deductions, 0);
    ASSERT_GT(employer, 0);

    // Around the pay day: one deposit before, one check after.
    NewRegister deposit{};
    deposit.payee = PStr<32>("Opening deposit");
    deposit.date = LongWord(platform::MacSeconds(2026, 12, 1, 9, 0, 0));
    deposit.amount = kStartBalance;
    // The deposit bit marks money coming in. The later entry lacks it, so its 100000 is taken off:
    // 500000 - 100000 = 400000.
    deposit.flags = LongInt(1) << kCWDepositBit;
    deposit.balance = kStartBalance;
    NewRegister later{};
    later.payee = PStr<32>("Rent");
    later.checkNumber = 999;
    later.date = LongWord(platform::MacSeconds(2026, 12, 31, 9, 0, 0));
    later.amount = 100000;
    later.balance = kStartBalance - 100000;
    makeAccount(kAccount, {deposit, later});

    // Gross pay to Wages, every deduction out of Taxes, every employer
    // contribution transferred to the account "a/b"; one link leads nowhere.
    addLink(99, -2, "<NA>", "Wages");
    // One link for each index from 0 to 39. A deduction with a higher index would have no link and
    // the expected total would no longer match.
    for (SmallInt i = 0; i < 40; ++i) addLink(ytdDeduction, i, "<NA>", "Taxes");
    for (SmallInt i = 0; i < 40; ++i) addLink(ytdEmployer, i, "[a/b]", "<NA>");
    // "[..]" is the name that must resolve to no file; the count of entries in home() shows
    // whether it did.
    addLink(ytdIncome, 0, "[..]", "<NA>");
    EXPORTUPDATEUTILS_THEQIFFLAGS = (LongInt(1) << 17) | (LongInt(1) << 12) | (LongInt(1) << 14) | (LongInt(1) << 13);
    EXPORTUPDATEUTILS_THEQIFMEMO = Str255("Pay ");
    EXPORTUPDATEUTILS_OVERRIDEDATE = false;

    FSSpec employee{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255("Lopez, Maria"), &employee);
    // Counts the top level of home(), the parent of the account's folder, where a transfer that
    // followed ".." would leave a new file.
    const auto parentBefore = std::distance(std::filesystem::directory_iterator(home()), {});
    bool ok = false;
    const std::vector<ShownAlert> alerts = alertsOf([&] {
        ok = EXPORTUPDATEUTILS_EXPORTTOCWPRO(employee, LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1)));
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(alerts.empty());

    const std::vector<NewRegister> entries = entriesOf(kAccount);
    // The new transaction is expected at index 1, between the deposit of December 1 and the check
    // of December 31, so the register is kept in date order.
    ASSERT_EQ(entries.size(), 3u);
    const NewRegister& tx = entries[1];
    NewRecord who{};
    {
        // The payee and the memo are compared with the employee's own record, read from the start
        // of the file.
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&employee, fsRdPerm, &ref), noErr);
        LongInt count = LongInt(sizeof who);
        PAYROLLVARIABLES_ADJREAD(ref, &count, &who, Str255("NewRecord"));
        FSClose(ref);
    }
    EXPECT_EQ(tx.payee.utf8(), who.name.utf8());
    EXPECT_EQ(tx.memo.utf8(), ("Pay " + who.ssn.utf8()).substr(0, 32));
    EXPECT_EQ(LongInt(tx.checkNumber), LongInt(check.index.checkNumber));
    EXPECT_EQ(LongWord(tx.date), LongWord(check.index.postingDate));
    // Employer contributions are no part of this amount. With a gross of 100000 and deductions of
    // 20000 it would be 80000.
    EXPECT_EQ(LongInt(tx.amount), gross - deductions) << "the transaction's amount is the net pay";
    EXPECT_EQ(SmallInt(tx.category[0]), 4) << "gross pay in split 1, the last category named Wages";
    EXPECT_EQ(LongInt(tx.splitAmount[0]), gross);
    EXPECT_EQ(SmallInt(tx.category[1]), 2);
    EXPECT_EQ(LongInt(tx.splitAmount[1]), -deductions);
    LongInt splits = 0;
    // The first two splits, gross and minus deductions, already make up the net pay, so the other
    // eight must add up to zero.
    for (int i = 0; i < 10; ++i) splits += tx.splitAmount[i];
    EXPECT_EQ(splits, LongInt(tx.amount)) << "the splits add up to the transaction";
    // Running balances from the transaction before it.
    EXPECT_EQ(LongInt(tx.balance), kStartBalance - LongInt(tx.amount));
    // The later entry moves down by the new amount: for a net of 80000, the new balance is 420000
    // and the later one 320000 instead of 400000.
    EXPECT_EQ(LongInt(entries[2].balance), LongInt(tx.balance) - 100000);
    const auto [balance, highest] = accountInfo(kAccount);
    // The stored balance started at 500000 and drops by this posting alone; the later entry's
    // 100000 is not taken off it.
    EXPECT_EQ(balance, kStartBalance - LongInt(tx.amount));
    // The number of the posted check, not the 999 of the later entry.
    EXPECT_EQ(highest, LongInt(check.index.checkNumber));

    // The employer contributions went to "a/b" of the folder, nothing elsewhere.
    const std::vector<NewRegister> transfer = entriesOf("a/b");
    // The many employer links end in a single entry that carries their total.
    ASSERT_EQ(transfer.size(), 1u);
    EXPECT_EQ(transfer[0].payee.utf8(), "Transfer from Operating");
    EXPECT_EQ(LongInt(transfer[0].amount), employer);
    // For the receiving account the transfer is money coming in.
    EXPECT_TRUE(transfer[0].flags & (LongInt(1) << kCWDepositBit));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home()), {}), parentBefore);
    EXPECT_TRUE(entriesOf("Savings").empty());
    // The decoy kept its length, so the transfer went to the file "a:b" and not through the
    // subfolder.
    EXPECT_EQ(std::filesystem::file_size(folder + "/a/b"), std::string("not an account of this folder").size());
}

}  // namespace
