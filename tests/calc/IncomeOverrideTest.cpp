// Income overrides ('IcOR'): reading and writing the stored records, and the
// job settings (differential rates, work-state link, job) that they give the
// loaded employee's incomes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "calc/JobCosting.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

constexpr const char* kEmployee = "Ray, Tess";
constexpr LongInt kKept1 = 777;  // a differential rate set before, to show it kept
constexpr LongInt kKept2 = 888;

IncomeOverrideRec Override(LongInt flags, LongInt job = 0, const char* state = "") {
    IncomeOverrideRec o{};
    o.overrideFlags = flags;
    o.jobId = job;
    o.workState = PStr<5>(state);
    return o;
}

bool SameRecord(const IncomeOverrideRec& a, const IncomeOverrideRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class IncomeOverride : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteItems(kItemIncome, {"Shift Pay"});
        WriteEmployee(kEmployee, Employee("Tess Ray", 15.25, kPayWeekly, true), {});
    }

    void PutOverride(const std::string& file, LongInt folder, ResID id, const IncomeOverrideRec& o) {
        PutRes(file, folder, kIncomeOverrideType, id, &o, sizeof o, "IncomeOverrideHndl");
    }
    void PutOverride(ResID id, const IncomeOverrideRec& o) { PutOverride(kEmployee, emp_, id, o); }

    // Makes the fixture employee the loaded one in the DefaultBlock's file table.
    void MarkLoaded(const char* name = kEmployee) {
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(name);
        TheDefaults().fileDirIDs[kFileEmployee] = emp_;
    }

    // Appends an item of the loaded employee to a chain (freed by the fixture's close).
    static RecInMemHndl Add(RecInMemHndl& head, SmallInt kind, double rate, LongInt overrideID, LongInt typeWord = 0,
                            const char* title = "") {
        RecInMemHndl node = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
        RecInMem& n = **node;
        n.rec.kind = kind;
        n.rec.amount = rate;
        n.rec.overrideID = overrideID;
        n.rec.typeWord = typeWord;
        n.title = PStr<32>(title);
        n.diff1Rate = kKept1;
        n.diff2Rate = kKept2;
        RecInMemHndl* link = &head;
        while (*link) link = &(***link).next;
        *link = node;
        return node;
    }

    std::string LogText() {
        std::ifstream in(home() + "/Documents/Zeruvu Debug Log.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// ---- Differential rates -----------------------------------------------------------------

struct RateCase {
    const char* what;
    double rate;  // the income's rate, dollars per hour
    LongInt flags;
    LongInt percent1, amount1, percent2, amount2;
    bool on1;
    LongInt rate1;
    bool on2;
    LongInt rate2;
};

constexpr LongInt kOff1 = LongInt(1) << 0;
constexpr LongInt kOff2 = LongInt(1) << 15;
constexpr LongInt B(int n) { return LongInt(uint32_t(1) << n); }
constexpr LongInt kMaxCents = std::numeric_limits<LongInt>::max();

const RateCase kRateCases[] = {
    // Differential 1 (differential 2 off).
    {"15.25 x 1.5 is 2287.5, truncated", 15.25, B(1) | kOff2, 0, 0, 0, 0, true, 2287, false, kKept2},
    {"x 2.0", 15.25, B(2) | kOff2, 0, 0, 0, 0, true, 3050, false, kKept2},
    {"x 2.5", 15.25, B(3) | kOff2, 0, 0, 0, 0, true, 3812, false, kKept2},
    {"x 3.0", 15.25, B(4) | kOff2, 0, 0, 0, 0, true, 4575, false, kKept2},
    {"bits 1 and 3: bit 3 (2.5 times) wins", 15.25, B(1) | B(3) | kOff2, 0, 0, 0, 0, true, 3812, false, kKept2},
    {"custom with no custom choice keeps the multiple", 15.25, B(1) | B(5) | kOff2, 0, 0, 0, 0, true, 2287, false,
     kKept2},
    {"custom with no choice and no multiple keeps the rate", 15.25, B(5) | kOff2, 0, 0, 0, 0, true, kKept1, false,
     kKept2},
    {"a custom choice without bit 5 counts for nothing", 15.25, B(1) | B(12) | kOff2, 0, 0, 0, 0, true, 2287, false,
     kKept2},
    {"no choice at all keeps the rate", 15.25, kOff2, 0, 0, 0, 0, true, kKept1, false, kKept2},
    {"custom percent", 15.25, B(5) | B(10) | kOff2, 110, 0, 0, 0, true, 1677, false, kKept2},
    {"custom percent plus amount", 15.25, B(5) | B(11) | kOff2, 110, 2, 0, 0, true, 1877, false, kKept2},
    {"custom: the rate itself", 15.25, B(5) | B(12) | kOff2, 0, 0, 0, 0, true, 1525, false, kKept2},
    {"custom rate plus amount", 15.25, B(5) | B(13) | kOff2, 0, 3, 0, 0, true, 1825, false, kKept2},
    {"the later custom choice wins", 15.25, B(5) | B(10) | B(13) | kOff2, 110, 3, 0, 0, true, 1825, false, kKept2},
    {"a negative sum is truncated toward zero", 15.25, B(5) | B(11) | kOff2, 50, -10, 0, 0, true, -237, false,
     kKept2},
    {"differential 1 off keeps its rate", 15.25, kOff1 | B(1) | kOff2, 0, 0, 0, 0, false, kKept1, false, kKept2},
    {"the default record: both off", 15.25, kDefaultOverrideFlags, 0, 0, 0, 0, false, kKept1, false, kKept2},
    // Differential 2 (differential 1 off), with its own percent and amount.
    {"diff 2 x 1.5", 15.25, kOff1 | B(16), 0, 0, 0, 0, false, kKept1, true, 2287},
    {"diff 2 x 2.0", 15.25, kOff1 | B(17), 0, 0, 0, 0, false, kKept1, true, 3050},
    {"diff 2 bits 16 and 18: 2.5 times", 15.25, kOff1 | B(16) | B(18), 0, 0, 0, 0, false, kKept1, true, 3812},
    {"diff 2 x 3.0", 15.25, kOff1 | B(19), 0, 0, 0, 0, false, kKept1, true, 4575},
    {"diff 2 custom percent", 15.25, kOff1 | B(20) | B(25), 110, 0, 150, 0, false, kKept1, true, 2287},
    {"diff 2 custom percent plus amount", 15.25, kOff1 | B(20) | B(26), 0, 9, 150, 1, false, kKept1, true, 2387},
    {"diff 2 custom: the rate itself", 15.25, kOff1 | B(20) | B(27), 0, 0, 0, 0, false, kKept1, true, 1525},
    {"diff 2 custom rate plus amount", 15.25, kOff1 | B(20) | B(28), 0, 9, 0, 1, false, kKept1, true, 1625},
    {"diff 2 custom with no choice keeps the rate", 15.25, kOff1 | B(20), 0, 0, 0, 0, false, kKept1, true, kKept2},
    {"diff 2 choice without bit 20 counts for nothing", 15.25, kOff1 | B(27), 0, 0, 0, 0, false, kKept1, true,
     kKept2},
    {"both differentials", 15.25, B(1) | B(17), 0, 0, 0, 0, true, 2287, true, 3050},
    // Rates in dollars and cents that binary fractions hold a hair below the
    // typed value still count their last cent.
    {"15.10 is 1510 cents", 15.10, B(5) | B(12) | kOff2, 0, 0, 0, 0, true, 1510, false, kKept2},
    {"10.10 x 1.5", 10.10, B(1) | kOff2, 0, 0, 0, 0, true, 1515, false, kKept2},
    {"53 % of 1.00", 1.00, B(5) | B(10) | kOff2, 53, 0, 0, 0, true, 53, false, kKept2},
    {"1.14 plus 1", 1.14, B(5) | B(13) | kOff2, 0, 1, 0, 0, true, 214, false, kKept2},
    // Rates no cent count can hold.
    {"a rate beyond the range of cents", 1e300, B(4) | kOff2, 0, 0, 0, 0, true, kMaxCents, false, kKept2},
    {"a rate that is no number", std::nan(""), B(5) | B(12) | kOff2, 0, 0, 0, 0, true, 0, false, kKept2},
};

TEST_F(IncomeOverride, DifferentialRatesFollowTheChoiceBits) {
    std::vector<RecInMemHndl> incomes;
    ResID id = 128;
    for (const RateCase& c : kRateCases) {
        IncomeOverrideRec o = Override(c.flags);
        o.diff1Percent = c.percent1;
        o.diff1Amount = c.amount1;
        o.diff2Percent = c.percent2;
        o.diff2Amount = c.amount2;
        PutOverride(id, o);
        incomes.push_back(Add(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, c.rate, id, B(itHourly)));
        ++id;
    }
    JOBCOSTING_CONFIGUREJOBSETTINGS(Str255(kEmployee));
    for (std::size_t i = 0; i < incomes.size(); ++i) {
        const RateCase& c = kRateCases[i];
        SCOPED_TRACE(c.what);
        const RecInMem& n = **incomes[i];
        EXPECT_EQ(n.diff1On, c.on1);
        EXPECT_EQ(n.diff1Rate, c.rate1);
        EXPECT_EQ(n.diff2On, c.on2);
        EXPECT_EQ(n.diff2Rate, c.rate2);
    }
}

// ---- Work state and job -----------------------------------------------------------------

TEST_F(IncomeOverride, WorkStateLinksTheLastStateTaxOfThatStateAndJobIsTaken) {
    // The deductions: three state taxes and, last, a deduction whose title
    // begins with CA that is no state tax.
    const LongInt state = B(dtState);
    RecInMemHndl ca = Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, 0, 0, state, "CA State Tax");
    RecInMemHndl ny = Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, 0, 0, state, "\xC3\x91Y State Tax");  // ÑY
    RecInMemHndl caLocal = Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, 0, 0, state, "Ca Local");
    RecInMemHndl sdi = Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, 0, 0, B(dtMisc), "CA SDI");
    (void)ca;

    struct Case {
        const char* what;
        const char* workState;
        RecInMemHndl before;
        RecInMemHndl after;
    };
    const Case cases[] = {
        {"CA: the last CA state tax; case ignored; the CA deduction that is no state tax never", "CA", nullptr,
         caLocal},
        {"ny: diacritical marks and case ignored", "ny", nullptr, ny},
        {"only the first two characters count", "CALIF", nullptr, caLocal},
        {"no state tax of that state: the link stays", "OR", sdi, sdi},
        {"no work state: the link stays", "", ny, ny},
    };
    std::vector<RecInMemHndl> incomes;
    ResID id = 128;
    for (const Case& c : cases) {
        PutOverride(id, Override(kDefaultOverrideFlags, 40 + id, c.workState));
        RecInMemHndl income = Add(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, 12.0, id);
        (**income).linkedItem = c.before;
        incomes.push_back(income);
        ++id;
    }
    // An income without an override is left alone.
    RecInMemHndl plain = Add(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, 12.0, 0);
    (**plain).jobId = 5;
    (**plain).diff1On = true;
    (**plain).linkedItem = sdi;

    JOBCOSTING_CONFIGUREJOBSETTINGS(Str255(kEmployee));
    for (std::size_t i = 0; i < incomes.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ((**incomes[i]).linkedItem, cases[i].after);
        EXPECT_EQ((**incomes[i]).jobId, LongInt(168 + i));
    }
    EXPECT_EQ((**plain).jobId, 5);
    EXPECT_TRUE((**plain).diff1On);
    EXPECT_EQ((**plain).diff1Rate, kKept1);
    EXPECT_EQ((**plain).linkedItem, sdi);
}

// ---- Reading ------------------------------------------------------------------------------

TEST_F(IncomeOverride, StoredRecordsAreReadFromTheChosenFile) {
    IncomeOverrideRec employeeCopy = Override(B(1) | B(17), 0x01020304, "CA");
    employeeCopy.diff1Percent = 125;
    employeeCopy.diff2Amount = -3;
    employeeCopy.reserved[4] = 9;
    PutOverride(130, employeeCopy);
    const IncomeOverrideRec itemCopy = Override(B(2), 77, "NY");
    PutOverride(kIncomeSourcesName, items_, 130, itemCopy);
    MarkLoaded();

    EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(130, false, Str255(kEmployee)), employeeCopy));
    EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(130, false, Str255()), employeeCopy))
        << "an empty name is the loaded employee";
    EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(130, true, Str255(kEmployee)), itemCopy));
}

TEST_F(IncomeOverride, MissingOrUnreadableRecordsReadAsTheDefault) {
    const IncomeOverrideRec stored = Override(B(1), 9, "CA");
    PutOverride(0, stored);
    PutOverride(128, stored);
    uint8_t shortRecord[20] = {};
    shortRecord[19] = 9;
    PutRes(kEmployee, emp_, kIncomeOverrideType, 131, shortRecord, sizeof shortRecord, "raw data");
    // "Income Sources" holds 'IcOR' 140 and is the current resource file: a
    // missing employee file must not make it the one read.
    PutOverride(kIncomeSourcesName, items_, 140, stored);
    const SmallInt items = HOpenResFile(0, items_, kIncomeSourcesName, fsRdWrPerm);
    ASSERT_GT(items, 0);

    struct Case {
        const char* what;
        SmallInt id;
        const char* employee;
        bool loaded;  // the DefaultBlock names the fixture employee as loaded
    };
    const Case cases[] = {
        {"id 0, even when the file holds an 'IcOR' 0", 0, kEmployee, false},
        {"an id the file does not hold", 200, kEmployee, false},
        {"a stored record too short to be one", 131, kEmployee, false},
        {"an employee without a file", 140, "Nobody, Noah", false},
        {"a name that is no plain file name", 140, "../Items", false},
        {"no employee loaded", 128, "", false},
        {"the loaded employee's file lacks the id", 140, "", true},
    };
    const IncomeOverrideRec none = JOBCOSTING_DEFAULTINCOMEOVERRIDE();
    EXPECT_EQ(Packed(none.overrideFlags), 0x08009001);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(c.loaded ? kEmployee : "NONE");
        TheDefaults().fileDirIDs[kFileEmployee] = c.loaded ? emp_ : 0;
        EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(c.id, false, Str255(c.employee)), none));
        EXPECT_EQ(CurResFile(), items) << "the current resource file is kept";
    }
    EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(140, true, Str255()), stored));
    EXPECT_EQ(CurResFile(), items);
    CloseResFile(items);
}

// ---- Writing ------------------------------------------------------------------------------

TEST_F(IncomeOverride, NewRecordGetsAFreeIdAndLeavesTheOthersAlone) {
    PutOverride(128, Override(B(1), 1));
    PutOverride(129, Override(B(2), 2));
    const Bytes before128 = *ResBytes(kEmployee, kIncomeOverrideType, 128);
    const Bytes before129 = *ResBytes(kEmployee, kIncomeOverrideType, 129);
    MarkLoaded();

    IncomeOverrideRec fresh = Override(B(3) | B(16), 0x01020304, "CA");
    fresh.diff1Percent = 150;
    SmallInt id = 0;
    JOBCOSTING_UPDATEINCOMEOVERRIDE(id, false, fresh);
    EXPECT_EQ(id, 130);
    EXPECT_EQ(*ResBytes(kEmployee, kIncomeOverrideType, 128), before128);
    EXPECT_EQ(*ResBytes(kEmployee, kIncomeOverrideType, 129), before129);
    const std::optional<Bytes> stored = ResBytes(kEmployee, kIncomeOverrideType, 130);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 54u);
    EXPECT_EQ(Bytes(stored->begin() + 20, stored->begin() + 27), (Bytes{1, 2, 3, 4, 2, 'C', 'A'}))
        << "big-endian job, then the work state";
    EXPECT_EQ(Bytes(stored->begin(), stored->begin() + 4), (Bytes{0, 0, 0, 150}));
    EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(130, false, Str255()), fresh));

    // A given id is rewritten in place.
    const IncomeOverrideRec changed = Override(B(4), 8);
    id = 129;
    JOBCOSTING_UPDATEINCOMEOVERRIDE(id, false, changed);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(CountRes(kEmployee, kIncomeOverrideType), 3);
    EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(129, false, Str255(kEmployee)), changed));
    EXPECT_EQ(*ResBytes(kEmployee, kIncomeOverrideType, 128), before128);

    // The item's copy goes to the income item file only.
    id = 0;
    JOBCOSTING_UPDATEINCOMEOVERRIDE(id, true, changed);
    EXPECT_EQ(id, 128);
    EXPECT_TRUE(SameRecord(JOBCOSTING_RETURNINCOMEOVERRIDE(128, true, Str255()), changed));
    EXPECT_EQ(CountRes(kEmployee, kIncomeOverrideType), 3);
}

TEST_F(IncomeOverride, WriteWithoutAFileWritesNothingElsewhereAndIsLogged) {
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    const SmallInt items = HOpenResFile(0, items_, kIncomeSourcesName, fsRdWrPerm);
    ASSERT_GT(items, 0);
    struct Case {
        const char* what;
        const char* loaded;
        LongInt folder;
    };
    const Case cases[] = {
        {"a new employee not saved yet", "NONE", 0},
        {"the loaded employee's file is gone", "Gone, Greta", emp_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(c.loaded);
        TheDefaults().fileDirIDs[kFileEmployee] = c.folder;
        const std::size_t logged = LogText().size();
        SmallInt id = 0;
        JOBCOSTING_UPDATEINCOMEOVERRIDE(id, false, Override(B(1), 3));
        EXPECT_EQ(id, 0);
        EXPECT_EQ(CurResFile(), items);
        EXPECT_EQ(Count1Resources(kIncomeOverrideType), 0) << "nothing went to the current resource file";
        EXPECT_NE(LogText().find("income override was not written", logged), std::string::npos);
    }
    CloseResFile(items);
    EXPECT_EQ(CountRes(kIncomeSourcesName, kIncomeOverrideType, items_), 0);
    EXPECT_FALSE(FileExists("Gone, Greta"));
}

// ---- Through the employee loader ----------------------------------------------------------

TEST_F(IncomeOverride, LoadingAnEmployeeSetsTheWorkingFields) {
    WriteItems(kItemDeduction, {"CA Withholding", "Federal Tax"});
    OtherRecord shift = Setting(kItemIncome, 0, 15.25, B(itHourly));
    shift.overrideID = 131;
    WriteEmployee("Doe, Jo", Employee("Jo Doe", 15.25, kPayWeekly, true),
                  {shift, Setting(kItemDeduction, 0, 0.0, B(dtState)), Setting(kItemDeduction, 1, 0.0, B(0))});
    IncomeOverrideRec o = Override(B(1) | B(20) | B(26), 12, "CA");
    o.diff2Percent = 200;
    o.diff2Amount = 1;
    PutOverride("Doe, Jo", emp_, 131, o);

    DISKUTILS_NEWOPENFILE(false, SpecOf("Doe, Jo"));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    RecInMemHndl income = GLOBALVARIABLES_FIRSTINCOME;
    while (income && (**income).rec.kind != kItemIncome) income = (**income).next;
    ASSERT_TRUE(income);
    const RecInMem& n = **income;
    EXPECT_TRUE(n.diff1On);
    EXPECT_EQ(n.diff1Rate, 2287);
    EXPECT_TRUE(n.diff2On);
    EXPECT_EQ(n.diff2Rate, 3150);
    EXPECT_EQ(n.jobId, 12);
    RecInMemHndl stateTax = GLOBALVARIABLES_FIRSTWITHHOLDING;
    while (stateTax && (**stateTax).title.utf8() != "CA Withholding") stateTax = (**stateTax).next;
    ASSERT_TRUE(stateTax);
    EXPECT_EQ(n.linkedItem, stateTax);
    ASSERT_TRUE(n.overrideData);
    LongInt assignment[3] = {};
    std::memcpy(assignment, *n.overrideData, sizeof assignment);
    EXPECT_EQ(assignment[0], 12);
    EXPECT_EQ(assignment[1], 10000) << "the whole income to the override's job";
    EXPECT_EQ(assignment[2], 1);
}

}  // namespace
