// The payroll queue file: adding the loaded check, finding an employee's
// entry, the wizard's process choice, emptying an entry, the stored bytes,
// a damaged queue, and that a failed addition is reported and leaves the
// queue as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "company/NewTypes.h"
#include "ledgers/ACHSupport.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Durable.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/ResourceFork.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/PostingJournal.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/FileTree.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/Packed.h"
#include "tests/support/LeanFork.h"

namespace {

using namespace employeetest;
namespace qu = queueutils;

constexpr const char* kQueue = "Payroll Queue";

using FolderBytes = std::map<std::string, std::string>;
FolderBytes ReadFolder(const std::string& path) {
    FolderBytes files;
    for (const auto& e : std::filesystem::directory_iterator(path)) {
        if (!e.is_regular_file()) continue;
        files[e.path().filename().string()] = filetree::Read(e.path());
    }
    return files;
}
void WriteFolder(const std::string& path, const FolderBytes& files) {
    for (const auto& e : std::filesystem::directory_iterator(path)) std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files) {
        std::ofstream out(path + "/" + name, std::ios::binary);
        out << bytes;
    }
}

int64_t BigEndian(const Bytes& b, std::size_t at, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | b.at(at + std::size_t(i));
    if (width == 4) return int32_t(uint32_t(v));
    if (width == 2) return int16_t(uint16_t(v));
    return int64_t(v);
}

class PayrollQueue : public EmployeeFixture {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        DefaultBlock& d = TheDefaults();
        d.fileNames[kFileRegister] = PStr<33>("Operating");
        d.fileNames[kFileCheckForm] = PStr<33>("Plain Check");
        for (int i = 0; i < 6; ++i) d.fileDirIDs[i] = 100 + i;
        GLOBALVARIABLES_CHECKNUMBER = 2001;
        GLOBALVARIABLES_TODAYSDATE = LongWord(platform::MacSeconds(2024, 6, 14));
        GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2024, 6, 7));
        GLOBALVARIABLES_USEPP = true;
    }

    // The employee loaded with a calculated check: regular pay, a deduction
    // and, left out of the calculation, a zero income line.
    void LoadCheck(const char* name, LongInt net, bool directDeposit = false, bool prenoted = false) {
        DISKUTILS_NEWCLOSEFILE();
        GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>(name);
        GLOBALVARIABLES_MAINVREFNUM = emp_;
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        NewRecord& r = Loaded();
        r = Employee(name, 20.0, kPayBiweekly, true);
        if (directDeposit) r.flags |= Bit(efDirectDeposit);
        if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
        GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
        if (prenoted) (**TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA)).flags = Bit(achEmpPrenoted);
        YTDRecord regular = Row(ytdCodeRegular, ytdGeneral, 160000, 80000, 20000, Bit(3));
        regular.job = 0x12345;  // the queue keeps its low 16 bits
        regular.hours2 = 2000;
        regular.amount2 = 6000;
        GLOBALVARIABLES_FIRSTYTD = Line(regular, 1000, 2000, 3000, 4000);
        (**GLOBALVARIABLES_FIRSTYTD).next = Line(Row(2, ytdDeduction, 12000, 0, 166000, 0, Bit(15), 1), 5, 6, 7, 8);
        GLOBALVARIABLES_G_IGNOREDFIRSTYTD = Line(Row(4, ytdIncome, 0, 0, 0), 0, 0, 0, 0);
        SETPRINTUNIT_GROSSPAY = 166000;
        SETPRINTUNIT_NETPAY = net;
        SETPRINTUNIT_ADJGROSS = 150000;
        NEWTYPES_YTDGROSS = 1000000;
        NEWTYPES_GENBONYTD = 77;
        NEWTYPES_GENCOMMYTD = 88;
        NEWTYPES_EICPAYMENTFYTD = 99;
    }

    static YTDRecInMemHndl Line(const YTDRecord& rec, LongInt ytd, LongInt fytd, LongInt ytdHours, LongInt fytdHours) {
        auto h = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
        YTDRecinMem& l = **h;
        l.rec = rec;
        l.ytdAmount = ytd;
        l.fytdAmount = fytd;
        l.ytdHours = ytdHours;
        l.fytdHours = fytdHours;
        return h;
    }

    // Adds the loaded check, answering the message a refusal shows.
    bool Add() {
        user.clear();
        user.alertButton(1);
        const bool added = QUEUEUTILS_ADDTOQUEUE();
        user.clear();
        return added;
    }

    std::string FolderPath() { return platform::PathOfDirID(emp_); }
};

// Two checks of two employees and a second one of the first: each is
// appended with the next id, an employee's last entry is found, the
// wizard's choice and emptying change only their entry.
TEST_F(PayrollQueue, AddFindChooseAndEmptyEntries) {
    QueueIndexRec entry{};
    EXPECT_FALSE(QUEUEUTILS_RETURNQUEUEINDEX(Str255("Poe, Ed"), entry));
    EXPECT_FALSE(FileExists(kQueue)) << "looking does not make a queue";

    // The Payroll menu's queue items come alive with the first entry.
    MenuRef payrollMenu = GetMenu(70);
    ASSERT_NE(payrollMenu, nullptr);
    GLOBALVARIABLES_THEMENU[6] = payrollMenu;
    ASSERT_FALSE(IsMenuItemEnabled(payrollMenu, 8));
    LoadCheck("Poe, Ed", 150000);
    ASSERT_TRUE(Add());
    EXPECT_TRUE(IsMenuItemEnabled(payrollMenu, 8));
    EXPECT_TRUE(IsMenuItemEnabled(payrollMenu, 9));
    GLOBALVARIABLES_THEMENU[6] = nullptr;
    DisposeMenu(payrollMenu);
    LoadCheck("Doe, Jane", 90000);
    ASSERT_TRUE(Add());
    LoadCheck("Poe, Ed", 140000);
    ASSERT_TRUE(Add());
    EXPECT_EQ(scriptedanswers::AlertCount(), 0u);

    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, emp_, kQueue, &info), noErr);
    EXPECT_EQ(Packed(info.fdType), FourCC("PWPq"));
    EXPECT_EQ(Packed(info.fdCreator), FourCC("DivA"));

    std::vector<qu::QueuedCheck> queue = qu::ReadQueue(emp_);
    ASSERT_EQ(queue.size(), 3u);
    for (SmallInt i = 0; i < 3; ++i) {
        EXPECT_EQ(queue[size_t(i)].id, i + 1);
        EXPECT_EQ(Packed(queue[size_t(i)].entry.start), 186 * i);
        EXPECT_EQ(Packed(queue[size_t(i)].entry.end), 186 * (i + 1));
        EXPECT_EQ(queue[size_t(i)].rows.size(), 3u);
        EXPECT_EQ(Packed(queue[size_t(i)].entry.process), qpNone);
    }

    // Case and diacritics do not count; the last match is the answer.
    ASSERT_TRUE(QUEUEUTILS_RETURNQUEUEINDEX(Str255("POE, ÉD"), entry));
    EXPECT_EQ(Packed(entry.net), 140000);
    EXPECT_EQ(Packed(entry.start), 372);
    ASSERT_TRUE(QUEUEUTILS_RETURNQUEUEINDEX(Str255("doe, jane"), entry));
    EXPECT_EQ(Packed(entry.net), 90000);
    EXPECT_FALSE(QUEUEUTILS_RETURNQUEUEINDEX(Str255("Roe, Al"), entry));

    QUEUEUTILS_CHANGEQUEUEPROCESS(2, SmallInt(qpRecordOnly));
    const Bytes lines = DataForkBytes(kQueue);
    const std::optional<Bytes> first = ResBytes(kQueue, kQueueIndexType, 1);
    QUEUEUTILS_CHANGEQUEUEPROCESS(9, SmallInt(qpPrint));  // no such entry: nothing happens
    ASSERT_EQ(qu::EmptyQueueEntry(emp_, 3), noErr);
    EXPECT_EQ(qu::EmptyQueueEntry(emp_, 9), resNotFound);

    queue = qu::ReadQueue(emp_);
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(Packed(queue[1].entry.process), qpRecordOnly);
    EXPECT_EQ(Packed(queue[2].entry.end), Packed(queue[2].entry.start));
    EXPECT_TRUE(queue[2].rows.empty());
    EXPECT_EQ(QueueRowCount(queue[2].entry), 0);
    EXPECT_EQ(ResBytes(kQueue, kQueueIndexType, 1), first);
    EXPECT_EQ(DataForkBytes(kQueue), lines) << "the lines of an emptied entry stay";
    EXPECT_EQ(CountRes(kQueue, kQueueIndexType), 3);
}

// Taking entries out: the others keep their order, entry bytes, hours and
// lines, numbered from 1 again, and the lines stay where they are in the
// data fork; a queue left with no entry that has lines goes.
TEST_F(PayrollQueue, TakingEntriesOutKeepsTheOthersInOrder) {
    struct Case {
        std::vector<std::string> leaving;
        std::vector<std::string> left;  // empty: no queue left
    };
    const std::vector<Case> cases = {
        {{}, {"Poe, Ed", "Doe, Jane", "Roe, Al", "Moe, Cy"}},
        {{"Poe, Ed"}, {"Doe, Jane", "Roe, Al", "Moe, Cy"}},
        {{"Doe, Jane", "Moe, Cy"}, {"Poe, Ed", "Roe, Al"}},
        {{"Poe, Ed", "Doe, Jane", "Moe, Cy"}, {}},  // Roe's entry, emptied, has no lines
    };
    const char* names[] = {"Poe, Ed", "Doe, Jane", "Roe, Al", "Moe, Cy"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.empty() ? std::string("nothing left") : c.left.front());
        CARBONSUPPORT_FSDELETE(Str255(kQueue), emp_);
        ASSERT_FALSE(FileExists(kQueue));
        TheDefaults().prefFlags &= ~Bit(pfHoursAccumulator);
        for (const char* name : names) {
            LoadCheck(name, 1000);
            // Doe's check keeps an hours record.
            if (std::string(name) == "Doe, Jane") {
                TheDefaults().prefFlags |= Bit(pfHoursAccumulator);
                if (!GLOBALVARIABLES_CURRENTVACATION) GLOBALVARIABLES_CURRENTVACATION = NewHandleClear(sizeof(VCHoursRec));
                **TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION) = VCHoursRec{12345, 308, 800};
            } else {
                TheDefaults().prefFlags &= ~Bit(pfHoursAccumulator);
            }
            ASSERT_TRUE(Add());
        }
        ASSERT_EQ(qu::EmptyQueueEntry(emp_, 3), noErr);
        const std::vector<qu::QueuedCheck> before = qu::ReadQueue(emp_);
        const Bytes lines = DataForkBytes(kQueue);

        ASSERT_EQ(qu::TakeOutEntries(emp_,
                                     [&](const QueueIndexRec& e) {
                                         const std::string name(Str255(e.employee).bytes());
                                         return std::find(c.leaving.begin(), c.leaving.end(), name) != c.leaving.end();
                                     }),
                  noErr);
        if (c.left.empty()) {
            EXPECT_FALSE(FileExists(kQueue));
            EXPECT_FALSE(GLOBALVARIABLES_STUFFINQUEUE);
            continue;
        }
        const std::vector<qu::QueuedCheck> after = qu::ReadQueue(emp_);
        ASSERT_EQ(after.size(), c.left.size());
        EXPECT_EQ(CountRes(kQueue, kQueueIndexType), SmallInt(c.left.size()));
        EXPECT_EQ(DataForkBytes(kQueue), lines);
        for (std::size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].id, SmallInt(k + 1));
            const auto was = std::find_if(before.begin(), before.end(), [&](const qu::QueuedCheck& b) {
                return std::string(Str255(b.entry.employee).bytes()) == c.left[k];
            });
            ASSERT_NE(was, before.end());
            EXPECT_EQ(std::memcmp(&after[k].entry, &was->entry, sizeof(QueueIndexRec)), 0) << c.left[k];
            EXPECT_EQ(after[k].rows.size(), was->rows.size()) << c.left[k];
            EXPECT_EQ(bool(after[k].hours), c.left[k] == "Doe, Jane");
        }
    }
}

// What one entry holds: the check's lines, the left-out line last; the
// entry's totals, dates, number, flags and file table, stored big-endian
// except the last three folder ids, which the file keeps in host order.
TEST_F(PayrollQueue, AnEntryAndItsLinesAsStored) {
    LoadCheck("Poe, Ed", 150000);
    ASSERT_TRUE(Add());

    const Bytes rows = DataForkBytes(kQueue);
    ASSERT_EQ(rows.size(), 186u);
    // The regular-pay line, field by field.
    const int64_t want[][3] = {{0, 4, 160000}, {4, 4, 80000}, {8, 4, 20000}, {12, 4, 8},    {16, 4, 1000},
                               {20, 4, 2000},  {24, 4, 3000}, {28, 4, 4000}, {32, 4, 2000}, {36, 4, 6000},
                               {40, 4, 0},     {44, 4, 0},    {48, 2, 8},    {50, 2, 1},    {52, 2, 0x2345},
                               {54, 4, 0},     {58, 4, 0}};
    for (const auto& f : want) EXPECT_EQ(BigEndian(rows, std::size_t(f[0]), int(f[1])), f[2]) << "offset " << f[0];
    EXPECT_EQ(BigEndian(rows, 62 + 48, 2), ytdDeduction);
    EXPECT_EQ(BigEndian(rows, 62 + 54, 4), 0x8000);
    EXPECT_EQ(BigEndian(rows, 124 + 48, 2), ytdIncome) << "the left-out line comes last";
    EXPECT_EQ(BigEndian(rows, 124 + 50, 2), 4);

    const std::optional<Bytes> stored = ResBytes(kQueue, kQueueIndexType, 1);
    ASSERT_TRUE(stored);
    const Bytes& e = *stored;
    ASSERT_EQ(e.size(), 404u);
    EXPECT_EQ(std::string(e.begin(), e.begin() + 8), std::string("\x07Poe, Ed"));
    EXPECT_EQ(BigEndian(e, 34, 4), emp_);
    EXPECT_EQ(BigEndian(e, 38, 4), 0);
    EXPECT_EQ(BigEndian(e, 42, 4), 186);
    EXPECT_EQ(BigEndian(e, 46, 4), int32_t(GLOBALVARIABLES_TODAYSDATE));
    EXPECT_EQ(BigEndian(e, 50, 4), int32_t(GLOBALVARIABLES_TODAYSDATE2));
    EXPECT_EQ(BigEndian(e, 54, 4), 2001);
    EXPECT_EQ(BigEndian(e, 58, 4), 166000);
    EXPECT_EQ(BigEndian(e, 62, 4), 1000000);
    EXPECT_EQ(BigEndian(e, 70, 4), 150000);
    EXPECT_EQ(BigEndian(e, 82, 4), 150000);
    EXPECT_EQ(BigEndian(e, 106, 4), 77);
    EXPECT_EQ(BigEndian(e, 110, 4), 88);
    EXPECT_EQ(BigEndian(e, 162, 4), 99);
    EXPECT_EQ(BigEndian(e, 166, 4), 1) << "posted by the period end";
    EXPECT_EQ(e[170], 9);
    EXPECT_EQ(std::string(e.begin() + 171, e.begin() + 180), "Operating");
    EXPECT_EQ(std::string(e.begin() + 171 + 3 * 34, e.begin() + 171 + 3 * 34 + 14), "Income Sources");
    EXPECT_EQ(BigEndian(e, 374, 4), 100);
    EXPECT_EQ(BigEndian(e, 382, 4), 102);
    int32_t hostOrder = 0;
    std::memcpy(&hostOrder, e.data() + 386, 4);
    EXPECT_EQ(hostOrder, 103);
    EXPECT_EQ(BigEndian(e, 398, 4), qpNone);
    EXPECT_EQ(e[402], 0);
    EXPECT_EQ(e[403], 0);

    // Read back through the store, the entry's numbers are whole again.
    qu::QueuedCheck check;
    ASSERT_EQ(qu::ReadQueueEntry(emp_, 1, check), noErr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Packed(check.entry.fileDirIDs[i]), 100 + i);
    ASSERT_EQ(check.rows.size(), 3u);
    EXPECT_EQ(Packed(check.rows[1].exemption), 1);

    // A check added while recording without printing says so in bit 1.
    SETPRINTUNIT_JUSTENTER = true;
    LoadCheck("Poe, Ed", 150000);
    const bool added = Add();
    SETPRINTUNIT_JUSTENTER = false;
    ASSERT_TRUE(added);
    const std::optional<Bytes> recorded = ResBytes(kQueue, kQueueIndexType, 2);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(BigEndian(*recorded, 166, 4), 3) << "posted by the period end, recorded without printing";
}

// A direct-deposit employee whose account is pre-noted is queued with -111;
// any other employee with the next check number.
TEST_F(PayrollQueue, DirectDepositEntriesCarryMinus111) {
    struct Case {
        bool directDeposit, prenoted;
        LongInt number;
    };
    const Case cases[] = {{true, true, kDirectDepositCheckNumber}, {true, false, 2001}, {false, true, 2001},
                          {false, false, 2001}};
    SmallInt id = 0;
    for (const Case& c : cases) {
        LoadCheck("Poe, Ed", 1000, c.directDeposit, c.prenoted);
        ASSERT_TRUE(Add());
        qu::QueuedCheck check;
        ASSERT_EQ(qu::ReadQueueEntry(emp_, ++id, check), noErr);
        EXPECT_EQ(Packed(check.entry.checkNumber), c.number) << c.directDeposit << c.prenoted;
    }
}

// With vacation tracking the entry gets a 'Vhrs' under its id, dated with the
// check date; without it none.
TEST_F(PayrollQueue, VacationHoursGoWithTheEntryOnlyWhenTracked) {
    LoadCheck("Poe, Ed", 1000);
    ASSERT_TRUE(Add());
    EXPECT_EQ(CountRes(kQueue, kQueueVacationType), 0);

    TheDefaults().prefFlags |= Bit(pfHoursAccumulator);
    GLOBALVARIABLES_CURRENTVACATION = NewHandleClear(sizeof(VCHoursRec));
    **TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION) = VCHoursRec{12345, 308, 800};
    ASSERT_TRUE(Add());
    const std::vector<qu::QueuedCheck> queue = qu::ReadQueue(emp_);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_FALSE(queue[0].hours);
    ASSERT_TRUE(queue[1].hours);
    EXPECT_EQ(Packed(queue[1].hours->postingDate), GLOBALVARIABLES_TODAYSDATE);
    EXPECT_EQ(Packed(queue[1].hours->accrued), 308);
    EXPECT_EQ(Packed(queue[1].hours->used), 800);
    EXPECT_EQ(CountRes(kQueue, kQueueVacationType), 1);
    EXPECT_TRUE(ResBytes(kQueue, kQueueVacationType, 2));
}

// A queue whose file's map lists as many entries as its layout allows
// (5,458: the map's offset of its name list is 16 bits) refuses the next
// check with the limit named, and nothing changes.
TEST_F(PayrollQueue, AFullQueueRefusesTheCheck) {
    LoadCheck("Poe, Ed", 1000);
    ASSERT_TRUE(Add());
    const FolderBytes before = ReadFolder(FolderPath());
    EXPECT_EQ(qu::RoomInQueue(emp_).limit, 5458);
    // The entries are put into the queue's open map, which is never written.
    const SmallInt held = HOpenResFile(0, emp_, kQueue, fsRdWrPerm);
    ASSERT_GT(held, 0);
    constexpr ResID kLimit = 5458;
    for (ResID id = 2; id <= kLimit; ++id) {
        Handle h = NewHandleClear(4);
        AddResource(h, kQueueIndexType, id, Str255());
    }
    ASSERT_EQ(Count1Resources(kQueueIndexType), kLimit);
    EXPECT_EQ(qu::RoomInQueue(emp_).more, 0);
    EXPECT_FALSE(Add());
    EXPECT_EQ(scriptedanswers::AlertMessages(),
              std::vector<std::string>{"The payroll queue is full: it holds at most 5,458 checks.  Print or record "
                                       "the queue before adding more checks."});
    UseResFile(held);
    EXPECT_EQ(Count1Resources(kQueueIndexType), kLimit);
    for (ResID id = 2; id <= kLimit; ++id) {
        Handle h = Get1Resource(kQueueIndexType, id);
        RemoveResource(h);
        DisposeHandle(h);
    }
    CloseResFile(held);
    EXPECT_EQ(ReadFolder(FolderPath()), before);
    // With vacation tracking each check takes an hours record as well.
    TheDefaults().prefFlags |= Bit(pfHoursAccumulator);
    EXPECT_EQ(qu::RoomInQueue(emp_).limit, 2728);
}

// A damaged queue (entries past the end, reversed or before the file, a
// short entry, a data fork of broken rows) is read without reading outside
// it; the process choice of the short entry is written whole.
TEST_F(PayrollQueue, ADamagedQueueIsReadInsideItsBounds) {
    ASSERT_EQ(HCreate(0, emp_, kQueue, FourCC("DivA"), FourCC("PWPq")), noErr);
    HCreateResFile(0, emp_, kQueue);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, emp_, kQueue, fsRdWrPerm, &ref), noErr);
    Bytes junk(150, 0xAB);  // two whole rows and a piece
    LongInt count = LongInt(junk.size());
    ASSERT_EQ(FSWrite(ref, &count, junk.data()), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    struct Span {
        LongInt start, end;
        std::size_t rows;
    };
    const Span spans[] = {{0, 124, 2}, {62, 1000, 1}, {200, 262, 0}, {124, 62, 0}, {-62, 62, 0}, {0, 150, 2}};
    ResID id = 1;
    for (const Span& s : spans) {
        QueueIndexRec e{};
        e.employee = PStr<32>("Poe, Ed");
        e.start = s.start;
        e.end = s.end;
        PutRes(kQueue, kQueueIndexType, id++, e, "QueueIndexHndl");
    }
    const uint8_t shortEntry[10] = {7, 'R', 'o', 'e', ',', ' ', 'A', 'l', 0, 0};
    PutRes(kQueue, emp_, kQueueIndexType, id, shortEntry, sizeof shortEntry, "QueueIndexHndl");
    const uint8_t shortHours[3] = {1, 2, 3};
    PutRes(kQueue, emp_, kQueueVacationType, 1, shortHours, sizeof shortHours, "VCHoursHndl");

    OSErr err = noErr;
    const std::vector<qu::QueuedCheck> queue = qu::ReadQueue(emp_, &err);
    ASSERT_EQ(queue.size(), std::size(spans) + 1);
    for (std::size_t i = 0; i < std::size(spans); ++i) EXPECT_EQ(queue[i].rows.size(), spans[i].rows) << i;
    EXPECT_TRUE(queue.back().rows.empty());
    EXPECT_EQ(queue.back().entry.employee.utf8(), "Roe, Al");
    ASSERT_TRUE(queue[0].hours);
    qu::QueuedCheck one;
    EXPECT_EQ(qu::ReadQueueEntry(emp_, 2, one), eofErr);
    EXPECT_EQ(one.rows.size(), 1u);

    QueueIndexRec found{};
    ASSERT_TRUE(QUEUEUTILS_RETURNQUEUEINDEX(Str255("Roe, Al"), found));
    EXPECT_EQ(Packed(found.start), 0);
    QUEUEUTILS_CHANGEQUEUEPROCESS(SmallInt(id), SmallInt(qpDirectDeposit));
    const std::optional<Bytes> grown = ResBytes(kQueue, kQueueIndexType, id);
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->size(), 404u);
    EXPECT_EQ(BigEndian(*grown, 398, 4), qpDirectDeposit);
    EXPECT_EQ(std::string(grown->begin(), grown->begin() + 8), std::string("\x07Roe, Al"));
}

// The row count of an entry whose span is wider than a signed 32-bit number
// holds is counted without wrapping round; a reversed span has none.
TEST(QueueRowCount, CountsWideAndReversedSpans) {
    QueueIndexRec e{};
    e.start = -2135293950;
    e.end = 1240465408;
    EXPECT_EQ(QueueRowCount(e), LongInt((int64_t(1240465408) + 2135293950) / 62));
    e.start = 124;
    e.end = 62;
    EXPECT_EQ(QueueRowCount(e), 0);
    e.end = 124 + 62 * 3 + 61;
    EXPECT_EQ(QueueRowCount(e), 3);
}

// A queue whose ids have a gap (1 and 3 of a count of 2): the new entry
// takes the free id 2 and entry 3 stays.
TEST_F(PayrollQueue, AddingNeverReplacesAnotherEntry) {
    for (const char* name : {"A", "B", "C"}) {
        LoadCheck(name, 1000);
        ASSERT_TRUE(Add());
    }
    {
        const SmallInt ref = HOpenResFile(0, emp_, kQueue, fsRdWrPerm);
        Handle h = Get1Resource(kQueueIndexType, 2);
        ASSERT_NE(h, nullptr);
        RemoveResource(h);
        DisposeHandle(h);
        CloseResFile(ref);
    }
    const std::optional<Bytes> third = ResBytes(kQueue, kQueueIndexType, 3);
    LoadCheck("D", 1000);
    ASSERT_TRUE(Add());
    EXPECT_EQ(ResBytes(kQueue, kQueueIndexType, 3), third);
    qu::QueuedCheck check;
    ASSERT_EQ(qu::ReadQueueEntry(emp_, 2, check), noErr);
    EXPECT_EQ(check.entry.employee.utf8(), "D");
    EXPECT_EQ(Packed(check.entry.start), 3 * 186);
}

// Adding a check appends its lines to the queue's data fork: the file is
// not copied (it keeps its inode), the lines before stay as they were and
// the new entry points at the end.
TEST_F(PayrollQueue, AddingAppendsTheLinesWithoutCopyingTheQueue) {
    LoadCheck("A", 1000);
    ASSERT_TRUE(Add());
    const std::string path = FolderPath() + "/" + kQueue;
    struct stat first {};
    ASSERT_EQ(::stat(path.c_str(), &first), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    LoadCheck("B", 2000);
    ASSERT_TRUE(Add());
    struct stat second {};
    ASSERT_EQ(::stat(path.c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino);
    std::ifstream again(path, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(again)), {});
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    qu::QueuedCheck check;
    ASSERT_EQ(qu::ReadQueueEntry(emp_, 2, check), noErr);
    EXPECT_EQ(Packed(check.entry.start), LongInt(before.size()));
    EXPECT_EQ(Packed(check.entry.end), LongInt(after.size()));
    EXPECT_EQ(check.entry.employee.utf8(), "B");
}

// A queue of kLarge checks: large enough that its entries' map grows in
// place at the end of its companion when a check is added.
constexpr std::size_t kLarge = 45;

void FillQueue(const std::function<void(const char*)>& load, const std::function<bool()>& add) {
    for (std::size_t i = 0; i < kLarge; ++i) {
        load(i % 2 ? "Doe, Jane" : "Roe, Al");
        ASSERT_TRUE(add());
    }
}

// A failure at any disk step of adding a check is told to the user (never
// reported as added) and leaves the folder exactly as it was: no queue when
// there was none, the old queue otherwise (a large one grows in place).
TEST_F(PayrollQueue, AFailedAdditionIsReportedAndChangesNothing) {
    for (std::size_t queued : {std::size_t(0), std::size_t(1), kLarge}) {
        SCOPED_TRACE(std::to_string(queued) + " checks queued");
        WriteFolder(FolderPath(), {});
        if (queued == 1) {
            LoadCheck("Doe, Jane", 1000);
            ASSERT_TRUE(Add());
        } else if (queued == kLarge) {
            FillQueue([&](const char* name) { LoadCheck(name, 1000); }, [&] { return Add(); });
        }
        LoadCheck("Poe, Ed", 150000);
        const FolderBytes before = ReadFolder(FolderPath());
        long n = 1;
        for (; n < 500; ++n) {
            WriteFolder(FolderPath(), before);
            const std::size_t alerts = scriptedanswers::AlertCount();
            platform::test::FailNthWrite(n);
            const bool added = Add();
            const long steps = platform::test::WriteSteps();
            platform::test::FailNthWrite(0);
            if (added) {
                // The layer got over the failure (or there was none): the
                // check is in the queue whole.
                const std::vector<qu::QueuedCheck> queue = qu::ReadQueue(emp_);
                ASSERT_EQ(queue.size(), queued + 1) << "step " << n;
                EXPECT_EQ(queue.back().entry.employee.utf8(), "Poe, Ed");
                EXPECT_EQ(queue.back().rows.size(), 3u);
                EXPECT_EQ(scriptedanswers::AlertCount(), alerts);
                if (steps < n) break;
                continue;
            }
            const std::vector<std::string> shown = scriptedanswers::AlertMessages(alerts);
            ASSERT_EQ(shown.size(), 1u) << "step " << n;
            EXPECT_EQ(shown[0].rfind("Error #", 0), 0u) << shown[0];
            EXPECT_NE(shown[0].find("queue file.  Operation aborted."), std::string::npos) << shown[0];
            EXPECT_EQ(ReadFolder(FolderPath()), before) << "step " << n;
        }
        EXPECT_GT(n, 2);
        EXPECT_EQ(qu::ReadQueue(emp_).size(), queued + 1);
    }
}

// A process that dies at any disk step of an addition to a large queue
// (killed by a real signal in a forked child) leaves a queue that reads
// whole: the entries it had, or those and the new check with all its lines;
// and the next addition works on it.
TEST_F(PayrollQueue, AnAdditionKilledAtAnyStepLeavesTheOldQueueOrTheNewOne) {
    WriteFolder(FolderPath(), {});
    FillQueue([&](const char* name) { LoadCheck(name, 1000); }, [&] { return Add(); });
    LoadCheck("Poe, Ed", 150000);
    const FolderBytes before = ReadFolder(FolderPath());
    int oldSeen = 0, newSeen = 0;
    long k = 1;
    for (; k < 200; ++k) {
        WriteFolder(FolderPath(), before);
        const pid_t child = testsupport::Fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::test::StopAtNthWrite(k, SIGKILL);
            const bool added = Add();
            platform::test::StopAtNthWrite(0, 0);
            ::_exit(added ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << "step " << k;
        OSErr err = noErr;
        const std::vector<qu::QueuedCheck> queue = qu::ReadQueue(emp_, &err);
        ASSERT_EQ(err, noErr) << "step " << k;
        ASSERT_TRUE(queue.size() == kLarge || queue.size() == kLarge + 1) << "step " << k;
        for (const qu::QueuedCheck& check : queue) EXPECT_EQ(check.rows.size(), 3u) << "step " << k;
        EXPECT_EQ(queue[kLarge - 1].entry.employee.utf8(), "Roe, Al");
        if (queue.size() == kLarge + 1) {
            EXPECT_EQ(queue.back().entry.employee.utf8(), "Poe, Ed");
            EXPECT_EQ(Packed(queue.back().entry.net), 150000);
            ++newSeen;
        } else {
            ++oldSeen;
        }
        if (finished) break;
        // The queue takes the next check as if nothing had happened.
        ASSERT_TRUE(Add()) << "step " << k;
        EXPECT_EQ(qu::ReadQueue(emp_).size(), queue.size() + 1) << "step " << k;
    }
    EXPECT_LT(k, 200);
    EXPECT_GT(oldSeen, 2);
    EXPECT_GT(newSeen, 0);
}

// Checks added in a run (Process All) and entries then numbered in it (a
// print pass) share one journal and reach the disk together at its end:
// after the run's first change of the queue, a change writes no record and
// flushes nothing; killed at any disk step, the next start finds the queue
// as before the run or with every change of it.
TEST_F(PayrollQueue, ChangesOfTheQueueInARunReachTheDiskTogetherOrNotAtAll) {
    constexpr const char* kOperation = "adding checks to the payroll queue";
    const char* const names[] = {"Poe, Ed", "Doe, Jane", "Roe, Al"};
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "a large queue, grown in place" : "a new queue");
        WriteFolder(FolderPath(), {});
        if (large) {
            FillQueue([&](const char* name) { LoadCheck(name, 1000); }, [&] { return Add(); });
        }
        const std::size_t queued = qu::ReadQueue(emp_).size();
        const auto addAll = [&] {
            postingjournal::Run run(kOperation);
            bool added = true;
            for (const char* name : names) {
                LoadCheck(name, 1000);
                const long flushes = platform::durable::FlushesAsked();
                added = Add() && added;
                if (name != names[0]) {
                    EXPECT_EQ(platform::durable::FlushesAsked(), flushes) << name;
                }
            }
            for (const qu::QueuedCheck& check : qu::ReadQueue(emp_)) {
                QueueIndexRec entry = check.entry;
                entry.checkNumber = 5000 + check.id;
                const long flushes = platform::durable::FlushesAsked();
                added = qu::WriteQueueEntry(emp_, check.id, entry) == noErr && added;
                EXPECT_EQ(platform::durable::FlushesAsked(), flushes) << check.id;
            }
            return run.finish() && added;
        };
        killtest::KillAtEveryStep(home(), kOperation, addAll);
        ASSERT_TRUE(addAll());
        const std::vector<qu::QueuedCheck> after = qu::ReadQueue(emp_);
        EXPECT_EQ(after.size(), queued + std::size(names));
        for (const qu::QueuedCheck& check : after) EXPECT_EQ(Packed(check.entry.checkNumber), 5000 + check.id);
    }
}

// The adds of one pass of Process All keep the queue's map in memory after
// the pass's first add and write it once, at the pass's end: the companion
// is not touched by the adds between (each add's rows still reach the data
// fork), the queue then holds the resources that adding the checks one by
// one gives, and killed at any disk step the next start finds the queue as
// before the pass or with every check of it.
TEST_F(PayrollQueue, AddsOfOnePassWriteTheQueuesMapOnceAndAllOrNothing) {
    constexpr const char* kOperation = "adding checks to the payroll queue";
    const char* const names[] = {"Poe, Ed", "Doe, Jane", "Roe, Al", "Poe, Ed"};
    const std::string companion = FolderPath() + "/._" + kQueue;
    const auto companionStamp = [&] {
        struct stat st {};
        return ::stat(companion.c_str(), &st) == 0 ? std::to_string(st.st_size) + "/" + std::to_string(st.st_ino) + "/" +
                                                         std::to_string(st.st_mtim.tv_nsec)
                                                   : std::string();
    };
    const auto forkOf = [&] {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, emp_, Str255(kQueue), &spec), noErr);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(platform::ReadResourceFork(spec, bytes), noErr);
        platform::rfork::Fork fork;
        EXPECT_EQ(platform::rfork::Parse(bytes, fork), noErr);
        return fork;
    };
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "a large queue" : "a new queue");
        const auto start = [&] {
            WriteFolder(FolderPath(), {});
            if (large) FillQueue([&](const char* name) { LoadCheck(name, 1000); }, [&] { return Add(); });
        };
        // The checks added one by one, each add writing the map.
        start();
        {
            postingjournal::Run run(kOperation);
            for (const char* name : names) {
                LoadCheck(name, 1000);
                ASSERT_TRUE(Add()) << name;
            }
            ASSERT_TRUE(run.finish());
        }
        const platform::rfork::Fork oneByOne = forkOf();
        const std::size_t queued = qu::ReadQueue(emp_).size();

        start();
        const auto pass = [&] {
            postingjournal::Run run(kOperation);
            qu::QueueAddsOfOnePass adds(emp_);
            bool added = true;
            std::string stamp;
            for (const char* name : names) {
                LoadCheck(name, 1000);
                added = Add() && added;
                // Read back while held: the queue as it stands in the process.
                EXPECT_EQ(qu::ReadQueue(emp_).back().entry.employee.utf8(), name);
                if (name != names[0]) {
                    EXPECT_EQ(companionStamp(), stamp) << name;
                }
                stamp = companionStamp();
            }
            added = adds.write() == noErr && added;
            return run.finish() && added;
        };
        killtest::KillAtEveryStep(home(), kOperation, pass);
        ASSERT_TRUE(pass());
        EXPECT_EQ(qu::ReadQueue(emp_).size(), queued);
        EXPECT_TRUE(forkOf() == oneByOne);  // the same resources, the same bytes each
    }
}

// Adding to a large queue grows its companion in place: the same file, not a
// copy renamed over it.
TEST_F(PayrollQueue, AddingToALargeQueueGrowsItsCompanionInPlace) {
    FillQueue([&](const char* name) { LoadCheck(name, 1000); }, [&] { return Add(); });
    const std::string companion = FolderPath() + "/._" + kQueue;
    struct stat st{};
    ASSERT_EQ(::stat(companion.c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    const off_t size = st.st_size;
    LoadCheck("Poe, Ed", 150000);
    ASSERT_TRUE(Add());
    ASSERT_EQ(::stat(companion.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_GT(st.st_size, size);
    EXPECT_EQ(qu::ReadQueue(emp_).size(), kLarge + 1);
}

}  // namespace
