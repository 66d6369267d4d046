// Deleting posted checks: checks posted by the pay run for two employees
// (with accrued vacation and sick hours taken and earned, a repaid advance,
// liability registers and a check register) are deleted one by one or a
// day at a time, and everything posting did for them goes back.
#include <gtest/gtest.h>

#include "tests/support/Screens.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "app/Modulator.h"
#include "benefits/HoursCalculators.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/FileSortUtils.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/ledgers/LedgerFixture.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
namespace spu = setprintunit;
using namespace employeetest;
using ledgertest::Day;

std::string ScreensFolder() { return testsupport::ScreensFolder("posted-checks"); }

constexpr const char* kJane = "Doe, Jane";
constexpr const char* kRick = "Roe, Rick";
constexpr LongInt kOpening = 100000000;
// Hours taken on every check (thousandths): posting books a hundredth for
// every ten of them, toward zero.
constexpr LongInt kVacationTaken = 8000;
constexpr LongInt kSickTaken = 4005;
// Hours earned per check (hundredths).
constexpr LongInt kVacationEarned = 400;
constexpr LongInt kSickEarned = 200;

class DeletePostedCheck : public ledgertest::LedgerFixtureOf<EmployeeFixture> {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    struct Posted {
        const char* employee;
        LongWord date;
        LongInt number;
        bool sameDay = false;  // another check of the day is posted already: added beside it
        DialogItemIndex answer = 2;  // or, with 1, put in its place
    };

    void SetUp() override {
        LedgerFixtureOf<EmployeeFixture>::SetUp();
        WriteItems(kItemIncome, {"Vacation", "Sick"});
        WriteItems(kItemDeduction, {"Federal", "Advance"});
        WriteItems(kItemEmployer, {"Match"});
        for (const char* name : {kJane, kRick}) {
            OtherRecord advance = Setting(kItemDeduction, 1, 50.0, Bit(dtAdvance));
            advance.limitOrFactor = 300.0;
            WriteEmployee(name, Employee(name == kJane ? "Jane Doe" : "Rick Roe", 2000.0, kPayBiweekly, false),
                          {Setting(kItemIncome, 0, 0.0, Bit(1)), Setting(kItemIncome, 1, 0.0, Bit(1)),
                           Setting(kItemDeduction, 0, 10.0, Bit(dtFederal), Bit(11)), advance,
                           Setting(kItemEmployer, 0, 3.0, Bit(ctPension), Bit(11))});
            WriteRecs(name, {});
            // Vacation and sick hours accrue per check under their incomes.
            const LongInt sources[4] = {0, 1, kNoIncomeSource, kNoIncomeSource};
            const LongInt amounts[4] = {kVacationEarned * 1000, kSickEarned * 1000, 0, 0};
            for (int k = 0; k < 4; ++k) {
                CalcHoursRec rec{};
                HOURSCALCULATORS_BLANKHOURSREC(rec);
                rec.incomeSource = SmallInt(sources[k]);
                rec.accrualAmount = amounts[k];
                rec.flags = Bit(hrPerPaycheck) | Bit(hrAmountInHours);
                rec.balance = 8000 - 1000 * k;
                PutRes(name, kHoursRulesResType, ResID(kFirstHoursResID + k), rec, "CalcHoursHndl");
            }
        }
        writeMasterList({kJane, kRick});
        V9Register opening = ledgertest::Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, kOpening, "Opening Balance");
        opening.balance = kOpening;
        writeRegister({opening});
        writeLiability("Federal", kItemDeduction, 0);
        writeLiability("Match", kItemEmployer, 0);
        LIABILITYREGS_DOWNLOADLIABREGS();
        GLOBALVARIABLES_USEPP = false;
    }
    void TearDown() override {
        modulator::ClearPlugInLists();
        LedgerFixtureOf<EmployeeFixture>::TearDown();
    }

    // The list's entries, each with the employee folder's id at byte 34 or
    // with the number given for it.
    void writeMasterList(const std::vector<const char*>& names, const std::vector<LongInt>& marks = {}) {
        const OSErr made = HCreate(0, emp_, "Master List", FourCC("DivA"), FourCC("PrLs"));
        ASSERT_TRUE(made == noErr || made == dupFNErr) << made;
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, "Master List", fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        for (std::size_t i = 0; i < names.size(); ++i) {
            EZEntryRec entry{};
            entry.name = PStr<32>(names[i]);
            entry.dirID = i < marks.size() ? marks[i] : emp_;
            LongInt count = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, "EZEntryRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // Loads the employee as the Pay History tab has it.
    void load(const char* name) {
        DISKUTILS_NEWCLOSEFILE();
        DISKUTILS_NEWOPENFILE(false, SpecOf(name));
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        TheTabData().title = Str255(name);
    }

    // Posts one calculated check with vacation and sick hours taken.
    void post(const Posted& p) {
        load(p.employee);
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = p.date;
        GLOBALVARIABLES_CHECKNUMBER = p.number;
        DISKUTILS_CHECKEDREWRITE = true;
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            YTDRecord& r = (**h).rec;
            if (r.kind == ytdIncome && r.item == 0) r.hours = kVacationTaken;
            if (r.kind == ytdIncome && r.item == 1) r.hours = kSickTaken;
        }
        if (p.sameDay) user.alertButton(p.answer);
        ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << p.employee << " " << p.number;
        ASSERT_TRUE(user.finished());
    }
    void postAll(const std::vector<Posted>& checks) {
        for (const Posted& p : checks) {
            post(p);
            if (HasFatalFailure()) return;
        }
        // The year of the pay run: every check counts in the totals.
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(2026, 3, 27);
    }

    LongInt balance(const char* name, SmallInt kind) {
        auto rec = ResRecord<CalcHoursRec>(name, kHoursRulesResType, ResID(kFirstHoursResID + kind - 1), "CalcHoursHndl");
        return rec ? LongInt(rec->balance) : -1;
    }
    double advanceInFile(const char* name) {
        SmallInt ref = 0;
        if (HOpenDF(0, emp_, name, fsRdPerm, &ref) != noErr) return -1;
        double limit = -1;
        for (LongInt at = kNewRecordSize;; at += kOtherRecordSize) {
            OtherRecord o{};
            LongInt count = sizeof o;
            if (SetFPos(ref, fsFromStart, at) != noErr || PAYROLLVARIABLES_ADJREAD(ref, &count, &o, "OtherRecord") != noErr)
                break;
            if (o.kind == kItemDeduction && o.itemIndex == 1) limit = o.limitOrFactor;
        }
        FSClose(ref);
        return limit;
    }
    std::vector<spu::PostedCheck> history(const char* name) { return spu::ReadPayHistory(Str255(name), emp_); }
    // The check numbers of the employee's pay history, in id order.
    std::vector<LongInt> numbers(const char* name) {
        std::vector<LongInt> out;
        for (const spu::PostedCheck& c : history(name)) out.push_back(Packed(c.index.checkNumber));
        return out;
    }
    // The register entries' numbers that are void.
    std::vector<LongInt> voided() {
        std::vector<LongInt> out;
        for (const V9Register& e : readRegister())
            if (Packed(e.flags) & (1 << kRegFlagVoid)) out.push_back(Packed(e.number));
        return out;
    }
    std::vector<LongInt> liabilityNumbers(const char* registerName) {
        std::vector<LongInt> out;
        for (const LiabilityRegister& r : readLiability(registerName)) out.push_back(Packed(r.number));
        return out;
    }
    std::string log() {
        std::ifstream in(platform::PathOfDirID(emp_) + "/Payroll Log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(home())) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
    void putBack(const std::map<std::string, std::string>& saved) {
        for (const auto& [path, bytes] : files())
            if (!saved.count(path)) fs::remove(path);
        for (const auto& [path, bytes] : saved) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

// The first, a middle and the last of three checks: the later checks close
// up, and the register, the liabilities, the hours, the advance and the
// totals lose exactly that check.
TEST_F(DeletePostedCheck, OneCheckOfThreeGoesWithEverythingPostingDid) {
    const LongWord days[3] = {Day(2026, 3, 6), Day(2026, 3, 13), Day(2026, 3, 20)};
    postAll({{kJane, days[0], 1001}, {kJane, days[1], 1002}, {kJane, days[2], 1003}});
    ASSERT_FALSE(HasFatalFailure());
    load(kJane);
    const auto posted = history(kJane);
    ASSERT_EQ(posted.size(), 3u);
    const auto saved = files();
    const LongInt vacation = balance(kJane, 1), sick = balance(kJane, 2);
    const double advance = advanceInFile(kJane);
    ASSERT_DOUBLE_EQ(advance, 300.0 - 3 * 50.0);

    for (SmallInt deleted = 1; deleted <= 3; ++deleted) {
        SCOPED_TRACE("deleting check " + std::to_string(deleted));
        putBack(saved);
        load(kJane);
        const LongInt grossBefore = NEWTYPES_YTDGROSS, netBefore = NEWTYPES_YTDNET;
        const spu::PostedCheck gone = posted[std::size_t(deleted - 1)];
        const LongInt span = gone.index.end - gone.index.start;

        NEWEDITYTD_DELETEPAYCHECK(deleted, false);
        EXPECT_TRUE(user.finished());

        // The pay history: the other two checks, ids 1 and 2, the later one moved down by the span.
        const auto after = history(kJane);
        ASSERT_EQ(after.size(), 2u);
        std::size_t k = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            if (i == std::size_t(deleted - 1)) continue;
            EXPECT_EQ(after[k].id, SmallInt(k + 1));
            EXPECT_EQ(Packed(after[k].index.checkNumber), Packed(posted[i].index.checkNumber));
            const LongInt shift = i > std::size_t(deleted - 1) ? span : 0;
            EXPECT_EQ(Packed(after[k].index.start), Packed(posted[i].index.start) - shift);
            EXPECT_EQ(after[k].rows.size(), posted[i].rows.size());
            ++k;
        }
        // The register: only that check's entry is void; the balance no longer pays it.
        const LongInt number = gone.index.checkNumber;
        EXPECT_EQ(voided(), std::vector<LongInt>{number});
        const std::vector<V9Register> entries = readRegister();
        LongInt paid = 0;
        for (const V9Register& e : entries)
            if (Packed(e.number) > 0 && !(Packed(e.flags) & (1 << kRegFlagVoid))) paid += Packed(e.amount);
        EXPECT_EQ(Packed(entries.back().balance), kOpening - paid);
        // The liability registers lose its rows.
        for (const char* reg : {"Federal", "Match"}) {
            const auto rows = liabilityNumbers(reg);
            EXPECT_EQ(rows.size(), 2u) << reg;
            EXPECT_EQ(std::count(rows.begin(), rows.end(), number), 0) << reg;
        }
        // The hours: what posting took comes back and what it earned goes.
        EXPECT_EQ(balance(kJane, 1), vacation + kVacationTaken / 10 - kVacationEarned);
        EXPECT_EQ(balance(kJane, 2), sick + kSickTaken / 10 - kSickEarned);
        // The advance it repaid is owed again, in the file and in memory.
        EXPECT_DOUBLE_EQ(advanceInFile(kJane), advance + 50.0);
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) {
            if ((**h).rec.itemIndex == 1) {
                EXPECT_DOUBLE_EQ(Packed((**h).rec.limitOrFactor), advance + 50.0);
            }
        }
        // The totals in memory are those of the pay history without it.
        EXPECT_EQ(NEWTYPES_YTDGROSS, grossBefore - 200000);
        const LongInt gross = NEWTYPES_YTDGROSS, net = NEWTYPES_YTDNET;
        EXPECT_LT(net, netBefore);
        load(kJane);
        EXPECT_EQ(NEWTYPES_YTDGROSS, gross);
        EXPECT_EQ(NEWTYPES_YTDNET, net);
        // The log names the check, the employee and who deleted it.
        Str255 date;
        UTILITIES_DATESTRINGWRAPPER(days[deleted - 1], 0, date, nullptr);
        EXPECT_NE(log().find("Deleted pay history record of " + date.utf8() + " (check " + std::to_string(number) +
                             ") for \"Doe, Jane\" by "),
                  std::string::npos)
            << log();
    }
}

// All checks of a day: each employee of the list loses his last check of
// that day, with his own register entry, hours and advance, although
// another employee is the one loaded.
TEST_F(DeletePostedCheck, TheChecksOfADayGoForEveryEmployeeNamed) {
    const LongWord friday = Day(2026, 3, 13);
    postAll({{kJane, Day(2026, 3, 6), 1001},
             {kRick, Day(2026, 3, 6), 1002},
             {kJane, friday, 1003},
             {kRick, friday + 3600, 1004},
             {kJane, friday + 7200, 1005, true}});
    ASSERT_FALSE(HasFatalFailure());
    load(kJane);
    const LongInt janeVacation = balance(kJane, 1), rickVacation = balance(kRick, 1);
    const LongInt rickSick = balance(kRick, 2);
    const double janeAdvance = advanceInFile(kJane), rickAdvance = advanceInFile(kRick);

    NEWEDITYTD_DELETEALLCHECKS(friday);
    EXPECT_TRUE(user.finished());

    EXPECT_EQ(numbers(kJane), (std::vector<LongInt>{1001, 1003})) << "only the later check of the day";
    EXPECT_EQ(numbers(kRick), std::vector<LongInt>{1002});
    EXPECT_EQ(voided(), (std::vector<LongInt>{1004, 1005}));
    EXPECT_EQ(liabilityNumbers("Federal"), (std::vector<LongInt>{1001, 1002, 1003}));
    // Each one's own hours and advance.
    EXPECT_EQ(balance(kJane, 1), janeVacation + kVacationTaken / 10 - kVacationEarned);
    EXPECT_EQ(balance(kRick, 1), rickVacation + kVacationTaken / 10 - kVacationEarned);
    EXPECT_EQ(balance(kRick, 2), rickSick + kSickTaken / 10 - kSickEarned);
    EXPECT_DOUBLE_EQ(advanceInFile(kJane), janeAdvance + 50.0);
    EXPECT_DOUBLE_EQ(advanceInFile(kRick), rickAdvance + 50.0);
    // The register entry voided for Rick is his, paid to him.
    for (const V9Register& e : readRegister()) {
        if (Packed(e.number) == 1004) {
            EXPECT_EQ(e.payee.utf8(), "Rick Roe");
        }
    }
    // Jane is still the one loaded, and the calculators' employee.
    EXPECT_EQ(Str255(GLOBALVARIABLES_G_CURRENTFILENAME).utf8(), kJane);
    EXPECT_EQ(Str255(TheDefaults().fileNames[kFileEmployee]).utf8(), kJane);
    EXPECT_NE(log().find("(check 1004) for \"Roe, Rick\" by "), std::string::npos) << log();
}

// The process-payroll wizard marks the list's entries with 0 or 1 where the
// employee's folder id stands: both mean the employee folder.
TEST_F(DeletePostedCheck, TheChecksOfADayGoForEntriesTheWizardMarked) {
    const LongWord friday = Day(2026, 3, 13);
    postAll({{kJane, friday, 1001}, {kRick, friday + 3600, 1002}});
    ASSERT_FALSE(HasFatalFailure());
    writeMasterList({kJane, kRick}, {0, 1});
    ASSERT_FALSE(HasFatalFailure());
    load(kJane);
    NEWEDITYTD_DELETEALLCHECKS(friday);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(numbers(kJane).empty());
    EXPECT_TRUE(numbers(kRick).empty());
}

// A plug-in that refuses the deletion: the person is told its answer and no
// file changes; a plug-in before it whose code cannot be loaded has no say.
TEST_F(DeletePostedCheck, AVetoByAPlugInChangesNoFile) {
    postAll({{kJane, Day(2026, 3, 6), 1001}});
    ASSERT_FALSE(HasFatalFailure());
    load(kJane);
    LongInt plugIns = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Plug-ins", &plugIns), noErr);
    GLOBALVARIABLES_ALTVREFS[5] = plugIns;
    std::ifstream library(PAYROLL_TEST_PLUGIN, std::ios::binary);
    const std::string code((std::istreambuf_iterator<char>(library)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(code.empty()) << PAYROLL_TEST_PLUGIN;
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"Broken", "no code that loads"},
                                      std::pair<std::string, std::string>{"Guard", code}}) {
        ASSERT_EQ(HCreate(0, plugIns, Str255(name), FourCC("DivA"), FourCC("PMPi")), noErr);
        std::ofstream(platform::PathOfDirID(plugIns) + "/" + name, std::ios::binary) << bytes;
        HCreateResFile(0, plugIns, Str255(name));
        PutRes(name, plugIns, FourCC("PyCf"), 1, "\0\0\0\x10", 4, "raw data");  // hook -5
        ASSERT_TRUE(modulator::AddPlugIn(Str255(name)));
    }
    setenv("PAYROLL_TEST_PLUGIN_ANSWERS", "Guard=7", 1);
    const auto before = files();
    const LongWord date = GLOBALVARIABLES_TODAYSDATE;
    user.alertButton(1);

    NEWEDITYTD_DELETEPAYCHECK(1, false);
    unsetenv("PAYROLL_TEST_PLUGIN_ANSWERS");
    modulator::ClearPlugInLists();

    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    ASSERT_FALSE(user.lastAlert()->texts.empty());
    EXPECT_EQ(user.lastAlert()->texts[0], "A code module has prevented the deletion.  Error #7");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, date);
}

// A failure at any disk step of a deletion: the person is told and every
// file is as it was (a step past the last one deletes the check whole).
TEST_F(DeletePostedCheck, AFailureAtAnyStepLeavesEveryFileAsItWas) {
    postAll({{kJane, Day(2026, 3, 6), 1001}, {kJane, Day(2026, 3, 13), 1002}});
    ASSERT_FALSE(HasFatalFailure());
    load(kJane);
    const auto pristine = files();
    platform::test::FailNthWrite(0);
    NEWEDITYTD_DELETEPAYCHECK(1, false);
    const long steps = platform::test::WriteSteps();
    ASSERT_GT(steps, 4);
    long told = 0;
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("failing disk step " + std::to_string(k) + " of " + std::to_string(steps));
        putBack(pristine);
        load(kJane);
        const auto before = files();
        user.clear();
        user.alertButton(1);
        platform::test::FailNthWrite(k);
        NEWEDITYTD_DELETEPAYCHECK(1, false);
        platform::test::FailNthWrite(0);
        const auto after = files();
        if (user.finished()) {
            // Told of the failure: nothing changed.
            ++told;
            EXPECT_EQ(after, before);
        } else {
            // The failure hit the log line only: the check is gone whole.
            EXPECT_EQ(numbers(kJane), std::vector<LongInt>{1002});
            EXPECT_EQ(voided(), std::vector<LongInt>{1001});
        }
    }
    EXPECT_GE(told, steps - 3) << "only the log's own steps come after the change";
}

// A check's entries carry the name the employee had when it was posted:
// after he was renamed, deleting it still voids its entry and takes its
// liability rows, and only its own where another employee's check of the
// day has the same number and the same amounts.
TEST_F(DeletePostedCheck, ACheckOfARenamedEmployeeTakesItsOwnEntriesAlong) {
    const LongWord friday = Day(2026, 3, 13);
    for (const bool sameNumber : {false, true}) {
        SCOPED_TRACE(sameNumber ? "Rick's check has the same number" : "the number is Jane's alone");
        const auto pristine = files();
        postAll({{kJane, friday, 1001}, {kRick, friday + 3600, sameNumber ? 1001 : 1002}});
        ASSERT_FALSE(HasFatalFailure());
        RenameInRecord(emp_, kJane, "Janet Doe-Smith");
        ASSERT_FALSE(HasFatalFailure());
        load(kJane);

        NEWEDITYTD_DELETEPAYCHECK(1, false);
        EXPECT_TRUE(user.finished());

        EXPECT_TRUE(numbers(kJane).empty());
        // Only Jane's entry is void; Rick's stays paid.
        std::vector<std::string> voidedPayees, paidPayees;
        for (const V9Register& e : readRegister()) {
            if (Packed(e.number) <= 0) continue;
            ((Packed(e.flags) & (1 << kRegFlagVoid)) ? voidedPayees : paidPayees).push_back(Str255(e.payee).utf8());
        }
        EXPECT_EQ(voidedPayees, std::vector<std::string>{"Jane Doe"});
        EXPECT_EQ(paidPayees, std::vector<std::string>{"Rick Roe"});
        EXPECT_TRUE(ledgertest::CheckBalancesHold(readRegister()));
        // Rick's rows stay in every liability register, Jane's go.
        for (const char* reg : {"Federal", "Match"}) {
            const auto rows = readLiability(reg);
            ASSERT_EQ(rows.size(), 1u) << reg;
            EXPECT_EQ(Str255(rows[0].description).utf8(), "Rick Roe") << reg;
            EXPECT_EQ(Packed(rows[0].balance), Packed(rows[0].amount)) << reg;
        }
        putBack(pristine);
    }
}

// Another check register made current after the check was posted: its
// entry is voided in the register it was posted to, and the register in use
// is left as it is.
TEST_F(DeletePostedCheck, TheEntryIsVoidedInTheRegisterItWasPostedTo) {
    postAll({{kJane, Day(2026, 3, 6), 1001}, {kJane, Day(2026, 3, 13), 1002}});
    ASSERT_FALSE(HasFatalFailure());
    V9Register opening = ledgertest::Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, 5000, "Opening Balance");
    opening.balance = 5000;
    writeRegister({opening}, "Second Bank");
    TheDefaults().fileNames[kFileRegister] = PStr<33>("Second Bank");
    const auto second = readRegister("Second Bank");
    load(kJane);

    NEWEDITYTD_DELETEPAYCHECK(2, false);
    EXPECT_TRUE(user.finished()) << "nothing to tell: the entry was found";

    EXPECT_EQ(voided(), std::vector<LongInt>{1002});
    EXPECT_TRUE(ledgertest::CheckBalancesHold(readRegister()));
    const auto secondAfter = readRegister("Second Bank");
    ASSERT_EQ(secondAfter.size(), second.size());
    EXPECT_EQ(Packed(secondAfter[0].flags), kOpeningBalanceFlags);
    EXPECT_NE(log().find("Voided its entry in the check register \"Check Register\", where it was posted"),
              std::string::npos)
        << log();
}

// A check posted again in the place of a check of its date, after a
// liability payment of a later date and after the employee was renamed: the
// replaced check's rows and entry are found all the same, and its new rows
// come in at their date, before the payment, with running balances in order.
TEST_F(DeletePostedCheck, AReplacingCheckTakesTheOldOnesPlaceInDateOrder) {
    const LongWord friday = Day(2026, 3, 13);
    postAll({{kJane, friday, 1001}});
    ASSERT_FALSE(HasFatalFailure());
    const auto before = readLiability("Federal");
    ASSERT_EQ(before.size(), 1u);
    const LongInt accrued = Packed(before[0].amount);
    // The payment of the following Monday.
    LiabilityRegister payment{};
    payment.number = 5001;
    payment.date = Day(2026, 3, 16);
    payment.amount = accrued;
    payment.flags = 1 << kLiabilityPaymentBit;
    payment.description = PStr<40>("Federal deposit");
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, registers_, "Federal", fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(LIABILITYREGS_INSERTLIABBLOCK(ref, payment), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    RenameInRecord(emp_, kJane, "Janet Doe-Smith");
    ASSERT_FALSE(HasFatalFailure());

    post({kJane, friday + 60, 1001, true, 1});
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(numbers(kJane), std::vector<LongInt>{1001});
    const auto rows = readLiability("Federal");
    ASSERT_EQ(rows.size(), 2u) << "the replaced check's row went";
    EXPECT_EQ(Packed(rows[0].number), 1001);
    EXPECT_EQ(Str255(rows[0].description).utf8(), "Janet Doe-Smith");
    EXPECT_EQ(Packed(rows[0].balance), Packed(rows[0].amount));
    EXPECT_EQ(Packed(rows[1].number), 5001);
    EXPECT_EQ(Packed(rows[1].balance), Packed(rows[0].amount) - accrued);
    // One entry of the check, paying the new net pay.
    std::size_t paid = 0;
    for (const V9Register& e : readRegister())
        if (Packed(e.number) == 1001 && !(Packed(e.flags) & (1 << kRegFlagVoid))) ++paid;
    EXPECT_EQ(paid, 1u);
    EXPECT_TRUE(ledgertest::CheckBalancesHold(readRegister()));
}

// Which register entry is a check's own: the direct-deposit number is also
// the number of interest and service-charge entries, 0 that of the opening
// balance; only the entry of the check's kind, day and payee fits.
TEST(PaycheckEntry, OnlyTheChecksOwnEntryFits) {
    const LongWord day = Day(2026, 3, 13);
    const Str255 jane("Jane Doe");
    struct Case {
        const char* what;
        V9Register entry;
        LongInt number;
        bool fits;
    } cases[] = {
        {"paper check", ledgertest::Entry(1001, day + 60, kPaperPaycheckFlags, 5, "Jane Doe"), 1001, true},
        {"payee in other case", ledgertest::Entry(1001, day, kPaperPaycheckFlags, 5, "JANE DOE"), 1001, true},
        {"other payee", ledgertest::Entry(1001, day, kPaperPaycheckFlags, 5, "Rick Roe"), 1001, false},
        {"other day", ledgertest::Entry(1001, day + 86400, kPaperPaycheckFlags, 5, "Jane Doe"), 1001, false},
        {"already void", ledgertest::Entry(1001, day, kPaperPaycheckFlags | 4, 5, "Jane Doe"), 1001, false},
        {"direct deposit", ledgertest::Entry(-111, day, kDirectDepositPaycheckFlags, 5, "Jane Doe"), -111, true},
        {"interest", ledgertest::Entry(-111, day, 0x002, 5, "Jane Doe"), -111, false},
        {"service charge", ledgertest::Entry(-111, day, 0x010, 5, "Jane Doe"), -111, false},
        {"paper check marked a deposit", ledgertest::Entry(1001, day, 0x201, 5, "Jane Doe"), 1001, false},
        {"opening balance", ledgertest::Entry(0, day, kOpeningBalanceFlags, 5, "Jane Doe"), 0, false},
        {"hand-entered check 0", ledgertest::Entry(0, day, kPaperPaycheckFlags, 5, "Jane Doe"), 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(neweditytd::IsPaycheckEntryOf(c.entry, c.number, day, jane), c.fits) << c.what;
}

// Two direct deposits of one day: the one of the check's net pay is voided.
TEST_F(DeletePostedCheck, OfTwoDirectDepositsOfADayTheOneOfTheNetPayIsVoided) {
    const LongWord day = Day(2026, 3, 13);
    V9Register opening = ledgertest::Entry(0, Day(2026, 1, 1), kOpeningBalanceFlags, kOpening, "Opening Balance");
    std::vector<V9Register> entries = {opening, ledgertest::Entry(-111, day, 0x002, 250, "Interest earned"),
                                       ledgertest::Entry(-111, day, kDirectDepositPaycheckFlags, 1000, "Jane Doe"),
                                       ledgertest::Entry(-111, day, kDirectDepositPaycheckFlags, 2000, "Jane Doe")};
    const LongInt balances[] = {kOpening, kOpening + 250, kOpening + 250 - 1000, kOpening + 250 - 3000};
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].balance = balances[i];
    writeRegister(entries);
    const neweditytd::PaycheckOwner owner(Str255(), 0, -111, day, Str255("Jane Doe"), {});
    Str255 voidedIn;
    ASSERT_EQ(neweditytd::VoidPaycheckEntry(owner, 1000, voidedIn), noErr);
    EXPECT_EQ(voidedIn.utf8(), "Check Register");
    entries = readRegister();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(Packed(entries[1].flags), 0x002);
    EXPECT_EQ(Packed(entries[2].flags), kDirectDepositPaycheckFlags | 4);
    EXPECT_EQ(Packed(entries[3].flags), kDirectDepositPaycheckFlags);
    EXPECT_EQ(Packed(entries[3].balance), kOpening + 250 - 2000);
}

// ---- On the Pay History tab ----------------------------------------------------------

// A whole run of the program: the tab's delete command asks in dialog 157,
// deletes the check on screen and shows the last check left; the last one
// (here with all checks of its day) leaves a dimmed "None" and every icon
// off.
class DeleteOnTheTab : public programrun::ProgramRun {
protected:
    using Step = std::function<void()>;
    void Play(std::vector<Step> steps) { next(std::make_shared<std::vector<Step>>(std::move(steps)), 0); }
    void next(std::shared_ptr<std::vector<Step>> steps, std::size_t i) {
        if (i < steps->size())
            user.then([this, steps, i] {
                (*steps)[i]();
                next(steps, i + 1);
            });
    }
    void clickIcon(SmallInt command) {
        const Rect icon = MYICONUTILS_GETICONLOCATION(command);
        user.clickAt(programrun::GlobalOf(EZWindow(), Point{SmallInt(icon.bottom + 7), SmallInt((icon.left + icon.right) / 2)}));
    }
    static std::vector<std::string> PopupTexts() {
        std::vector<std::string> texts;
        for (SmallInt k = 1; k <= CountMenuItems(TheTabData().menus[0]); ++k) {
            Str255 text;
            GetMenuItemText(TheTabData().menus[0], k, text);
            texts.push_back(text.utf8());
        }
        return texts;
    }
};

TEST_F(DeleteOnTheTab, TheCheckOnScreenGoesAndTheTabShowsTheLastOneLeft) {
    constexpr const char* kCarter = "Carter, James";
    const LongWord first = Day(2026, 11, 27), second = Day(2026, 12, 11);
    FirstStart();
    Play({[&] {
              for (LongWord date : {first, second}) {
                  std::vector<YTDRecord> rows = {Row(1, ytdGeneral, 200000, 80000), Row(0, ytdDeduction, 15000)};
                  YTDIndexRec index{};
                  index.postingDate = index.otherDate = date;
                  index.checkNumber = date == first ? 1001 : 1002;
                  SmallInt id = 0;
                  ASSERT_EQ(spu::AppendPostedCheck(Str255(kCarter), GLOBALVARIABLES_ALTVREFS[1], rows, index, id), noErr);
              }
              clickRow(RowOf(kCarter));
          },
          [this] {
              MYICONUTILS_ENABLEICON(1003);
              user.clickAt(programrun::GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(1003)));
          },
          [this] {
              ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory);
              ASSERT_EQ(PopupTexts(), (std::vector<std::string>{"11/27/26", "12/11/26"}));
              clickIcon(1601);
              user.waitDialog(157).screenshot(ScreensFolder() + "/delete-157.png").clickItem(2);
              // The checks were written into the pay history only: no check
              // register holds their entries, and the person is told so with
              // what was deleted.
              user.alertButton(1);
          },
          [&] {
              EXPECT_EQ(spu::ReadPayHistory(Str255(kCarter), GLOBALVARIABLES_ALTVREFS[1]).size(), 1u);
              EXPECT_EQ(PopupTexts(), std::vector<std::string>{"11/27/26"});
              EXPECT_EQ(EZControlValue(18), 1);
              EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE2, first) << "the check left is shown";
              EXPECT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
              // The checks of the day this time, chosen by a click on the choice's text.
              user.menu(kPayHistoryMenu, 6);
              user.waitDialog(157).clickItem(8).expectItemValue(7, 1).expectItemValue(5, 0).clickItem(2);
              user.alertButton(1).alertButton(1);  // no register entry, then what was deleted
          },
          [&] {
              EXPECT_TRUE(spu::ReadPayHistory(Str255(kCarter), GLOBALVARIABLES_ALTVREFS[1]).empty());
              EXPECT_EQ(PopupTexts(), std::vector<std::string>{"None"});
              EXPECT_FALSE(IsControlActive(EZControl(18)));
              EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
              for (SmallInt id = 1600; id <= 1607; ++id) {
                  CustomIconHndl icon = myiconutils::FindIcon(id);
                  EXPECT_TRUE(icon && !(**icon).enabled) << id;
              }
              user.menu(kFileMenu, kQuitItem);
          }});
    runToEnd();
}

}  // namespace
