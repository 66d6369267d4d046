// The stored employee file: its master record and item settings byte for
// byte, a load and save round trip over every resource it holds, the name
// gate of employee file names, and the employee list box and pay-period lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/MultiMainDLogs.h"
#include "platform/Lists.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/FileSortUtils.h"
#include "tests/company/EmployeeFixture.h"
#include "ui/Utilities.h"
#include "tests/support/Packed.h"

namespace {

using namespace employeetest;

// Big-endian writers of the expected bytes.
void Put16(Bytes& b, std::size_t at, uint16_t v) {
    // High byte first, so 255 at offset 238 becomes 00 FF on any host. Indexing does not grow the
    // vector: the caller must have sized it to hold the whole value.
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
// The shift runs 24, 16, 8, 0, so the most significant byte lands at the lowest offset: 0x00100003
// is laid down as 00 10 00 03.
void Put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
// Copies the bits of the double into an integer first, then shifts them out from the top, so host
// byte order plays no part. 25.0 has the bits 0x4039000000000000 and starts with 40 39.
void PutDouble(Bytes& b, std::size_t at, double d) {
    uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    for (int i = 0; i < 8; ++i) b[at + std::size_t(i)] = uint8_t(u >> (56 - 8 * i));
}
// Writes a length byte and then the characters, with no terminator: "IL" becomes 02 49 4C. The
// rest of the field keeps what the vector held, so a zeroed vector also demands a zeroed tail
// after the text.
void PutText(Bytes& b, std::size_t at, const std::string& s) {
    b[at] = uint8_t(s.size());
    std::memcpy(b.data() + at + 1, s.data(), s.size());
}

// Adds named items to the employee fixture, so that settings have something to refer to, and a way
// to give the tab an identity before a save. The tests either build the loaded employee by hand or
// open a file, then call Show and save.
class EmployeeFile : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        // The position in the list is the item number a setting uses: income item 0 is "Shift
        // Pay", which the round trip test expects as a title, and deduction item 1 is "Dues".
        WriteItems(kItemIncome, {"Shift Pay", "Piece Work"});
        WriteItems(kItemDeduction, {"Federal Tax", "Dues"});
        WriteItems(kItemEmployer, {"FUTA"});
        TheDefaults().prefFlags |= Bit(pfNoActiveInactiveLists);
    }
    // Shows the employee on the tab as loaded from its file.
    void Show(const std::string& name) {
        // Sets only the tab's title, folder and untitled state and reads no file. The employee
        // data must already be in memory, because the save that follows stores whatever is there
        // under this identity.
        TheTabData().title = Str255(name);
        TheTabData().folderID = emp_;
        TheTabData().untitled = false;
    }
};

// A known employee held in memory is written as these bytes.
TEST_F(EmployeeFile, MasterRecordAndSettingAreStoredByteForByte) {
    // Two different dates, so that a hire date landing in the birth date's place would show in the
    // expected bytes at 284 and 296.
    const LongWord hired = LongWord(platform::MacSeconds(2020, 2, 3));
    const LongWord born = LongWord(platform::MacSeconds(1990, 7, 8));
    NewRecord rec{};
    rec.name = PStr<40>("Jane Doe");
    rec.ssn = PStr<12>("123-45-6789");
    rec.street = PStr<50>("1 Main St");
    rec.city = PStr<30>("Springfield");
    rec.state = PStr<3>("IL");
    rec.zip = PStr<10>("62701");
    rec.phone = PStr<14>("555-0100");
    rec.group = 255;
    rec.department = 3;
    rec.idNumber = PStr<32>("4711");
    rec.filingStatus = 2;
    rec.payPeriod = kPayBiweekly;
    rec.flags = Bit(efOpened) | Bit(efHourly) | Bit(efDirectDeposit);
    rec.hireDate = hired;
    rec.birthDate = born;
    rec.fedBonusRate = 25.0;
    rec.stateBonusRate = 5.5;
    rec.payRate = 19.99;
    rec.fileNames[kFileIncomeItems] = PStr<33>("Income Sources");
    rec.fileDirIDs[kFileIncomeItems] = items_;
    // Four different bytes in the last slot show both the byte order and that this slot is stored
    // as given, unlike a zero in slots 0 to 10.
    rec.fileDirIDs[11] = 0x01020304;
    // The file starts with an empty record and no settings, so the values expected below can only
    // come from the save of the employee in memory.
    WriteEmployee("Doe, Jane", NewRecord{}, {});
    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
    Loaded() = rec;
    // Equal to the rate in the record, so the save finds no difference between the original and
    // the current pay.
    DISKUTILS_ORIGGENERALPAY = rec.payRate;

    // The income setting, a built-in pay line that is never stored, and none else.
    RecInMemHndl general = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
    DISKUTILS_BLANKIT(general);
    // The block is zeroed, which leaves its next link null: this entry ends the chain once the
    // general line points to it.
    RecInMemHndl income = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
    // A reference into a relocatable block: it holds only as long as the handle is neither resized
    // nor disposed of.
    OtherRecord& o = (**income).rec;
    o = Setting(kItemIncome, 1, 12.5, Bit(itHourly));
    o.methodWord = Bit(10);
    o.claims = 2;
    o.limitOrFactor = 1.5;
    o.extra = 40.0;
    o.table = PStr<32>("T1");
    o.diffAmount = 25;
    (**general).next = income;
    GLOBALVARIABLES_FIRSTINCOME = general;
    Show("Doe, Jane");

    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());

    // 806 bytes of master record plus 104 for one setting. The vector starts as zeros, so each
    // byte not set below must be stored as zero, and its length rules out a second setting:
    // storing the built-in line too would give 1014 bytes.
    Bytes expected(806 + 104, 0);
    // A text field takes its capacity plus a length byte, and the next one starts at an even
    // offset: 40 characters take 41 bytes, so the social security field begins at 42, and its 13
    // bytes end at 55, so the street begins at 56.
    PutText(expected, 0, "Jane Doe");
    PutText(expected, 42, "123-45-6789");
    PutText(expected, 56, "1 Main St");
    PutText(expected, 108, "Springfield");
    PutText(expected, 140, "IL");
    PutText(expected, 152, "62701");
    PutText(expected, 164, "555-0100");
    Put16(expected, 238, 255);
    Put16(expected, 240, 3);
    PutText(expected, 242, "4711");
    Put16(expected, 276, 2);
    Put16(expected, 278, 3);
    Put32(expected, 280, 0x00100003);
    Put32(expected, 284, hired);
    Put32(expected, 292, hired);  // the second date takes the hire date
    Put32(expected, 296, born);
    PutDouble(expected, 320, 25.0);
    PutDouble(expected, 328, 5.5);
    // Offset 342 is no multiple of 4 or 8: the stored record aligns its fields to two bytes only,
    // so a natural host layout would not match it.
    PutDouble(expected, 342, 19.99);
    // Each file name takes 34 bytes, so the name with index 3 starts at 350 + 102 = 452. Twelve
    // names end at 350 + 408 = 758, where the folder ids begin, and twelve ids of 4 bytes end at
    // 806.
    PutText(expected, 350 + 34 * 3, "Income Sources");
    // Folder ids 0 to 10 are stored as directory ids (0, the volume, is its root folder).
    for (std::size_t i = 0; i <= 10; ++i) Put32(expected, 758 + 4 * i, i == 3 ? uint32_t(items_) : uint32_t(fsRtDirID));
    Put32(expected, 758 + 4 * 11, 0x01020304);
    // The first setting follows the master record directly; the offsets below count from its
    // start.
    const std::size_t s = 806;
    Put16(expected, s + 0, 1);
    Put32(expected, s + 2, 0x400);
    Put16(expected, s + 6, 1);
    Put16(expected, s + 8, 2);
    PutDouble(expected, s + 10, 12.5);
    PutDouble(expected, s + 18, 1.5);
    PutDouble(expected, s + 26, 40.0);
    PutText(expected, s + 34, "T1");
    Put32(expected, s + 68, 25);
    Put32(expected, s + 76, 0x2);
    // No line of this test assigns this field; its expected value is -1 as a signed 32-bit number,
    // not zero.
    Put32(expected, s + 84, 0xFFFFFFFF);
    EXPECT_EQ(DataForkBytes("Doe, Jane"), expected);
}

// Every resource of an employee file survives a load and a save unchanged:
// the save rewrites the records it owns with the values it loaded and leaves
// the records of other parts of the program as they are.
TEST_F(EmployeeFile, LoadAndSaveKeepEveryResource) {
    const std::string name = "Smith, Ann";
    NewRecord rec = Employee("Ann Smith", 18.75, kPayWeekly, true);
    OtherRecord job = Setting(kItemIncome, 0, 18.75, Bit(itHourly));
    // This id and the exemption id below name resources added further down: 128 of the income
    // override type and 129 of the exemption list type. The numbers must stay in step.
    job.overrideID = 128;
    OtherRecord dues = Setting(kItemDeduction, 1, 12.0, Bit(dtMisc));
    dues.exemptionID = 129;
    // No folder id is left at zero, because a save turns a zero in slots 0 to 10 into the root
    // folder's id and the data fork would then differ from what was written.
    for (std::size_t i = 0; i < sizeof rec.fileDirIDs / sizeof rec.fileDirIDs[0]; ++i) rec.fileDirIDs[i] = defaults_;
    // The deductions stand in withholding order (a shelter first), which loading keeps.
    WriteEmployee(name, rec, {job, dues, Setting(kItemDeduction, 0, 0, Bit(dtFederal)), Setting(kItemEmployer, 0, 0.6, Bit(ctFUTA))});

    PutRes(name, kVersionResType, 0, VersionRec{2}, "VersionHndl");
    CustomEFieldRec fields{};
    fields.values[0] = PStr<21>("Badge 12");
    fields.values[9] = PStr<21>("Locker 3");
    PutRes(name, emp_, kCustomFieldsResType, 128, &fields, sizeof fields, "CustomEFieldHndl");
    VacationRec vacation{};
    vacation.names[0] = PStr<33>("Vacation");
    vacation.names[1] = PStr<33>("Sick");
    // Loading is expected to give this 1600 as the accrued hours value of the current vacation
    // record. The -5 below checks that a negative amount keeps its sign.
    vacation.amounts[1][0] = 1600;
    vacation.amounts[2][2] = -5;
    PutRes(name, kVacationResType, 128, vacation, "VacationHndl");
    // 17500 is a factor of 1.75 in ten-thousandths and 25 is an addition in cents. With the rate
    // of 18.75 that gives 32.8125 + 0.25 = 33.0625, the 33.06 expected of the second income line
    // after loading.
    const OTInfoRec ot{Bit(7) | Bit(11), Bit(3), 17500, 25, 0, 0};
    PutRes(name, kOvertimeResType, 128, ot, "OTInfoHndl");
    // The whole Str255 is stored, not just the characters in use, so the bytes behind the text
    // take part in the comparison too.
    const Str255 email("ann@example.com");
    PutRes(name, emp_, kEmailResType, 128, &email, sizeof email, "StringHandle");
    PayChangeRec change{};
    change.date = LongWord(platform::MacSeconds(2022, 1, 3, 1, 1, 1));
    change.oldAmount = 1700;
    change.newAmount = 1800;
    change.item = PStr<32>("Regular Pay");
    PutRes(name, kPayChangeResType, 0, change, "PayChangeHndl");
    // The same record is reused, so the item name carries over. This later change ends at 1875
    // cents, the employee's present rate of 18.75, and its date is the one expected as the last
    // raise after loading.
    change.date = LongWord(platform::MacSeconds(2023, 1, 2, 1, 1, 1));
    change.oldAmount = 1800;
    change.newAmount = 1875;
    PutRes(name, kPayChangeResType, 1, change, "PayChangeHndl");
    const Str255 config("F=2;S=1;");
    PutRes(name, emp_, kTaxConfigResType, 128, &config, sizeof config, "StringHandle");
    const V14HRDataRec hr{9, {1, 2, 3, 4}};
    PutRes(name, kHRDataResType, 128, hr, "V14HRDataHndl");
    ACHEmployeeRec ach{};
    ach.account = PStr<20>("000123456789");
    ach.routing = PStr<15>("021000021");
    ach.flags = 3;
    PutRes(name, kACHResType, 128, ach, "ACHEmployeeHndl");
    version10DataRec v10{};
    v10.reviewDate = LongWord(platform::MacSeconds(2024, 9, 1));
    v10.text12 = PStr<32>("kept text one");
    v10.text46 = PStr<32>("kept text two");
    v10.flags = Bit(5);
    PutRes(name, kVersion10ResType, 128, v10, "version10DataHndl");
    // Resources of other parts of the program.
    const uint8_t shelter[4] = {0, 1, 0, 0};
    PutRes(name, emp_, kExemptionListType, 129, shelter, sizeof shelter, "raw data");
    Bytes rule(42, 0);
    rule[1] = 0;
    rule[5] = 9;
    PutRes(name, emp_, kHoursRulesResType, 128, rule.data(), Size(rule.size()), "raw data");
    Bytes over(54, 0);
    over[23] = 4;
    PutRes(name, emp_, kIncomeOverrideType, 128, over.data(), Size(over.size()), "raw data");
    // From here on the contents are plain fill: the bytes only have to come back as they were.
    Bytes flex(162, 0x21);
    PutRes(name, emp_, kFlexConfigResType, 128, flex.data(), Size(flex.size()), "raw data");
    Bytes pending(46, 0x42);
    PutRes(name, emp_, FourCC("PdFx"), 1, pending.data(), Size(pending.size()), "raw data");
    Bytes tips(20, 0x07);
    PutRes(name, emp_, FourCC("PyTp"), 10000, tips.data(), Size(tips.size()), "raw data");

    // Only resources named here are compared, so one added above needs its type and id here as
    // well.
    const std::vector<std::pair<ResType, ResID>> all = {
        {kVersionResType, 0},      {kCustomFieldsResType, 128}, {kVacationResType, 128}, {kOvertimeResType, 128},
        {kEmailResType, 128},      {kPayChangeResType, 0},      {kPayChangeResType, 1},  {kTaxConfigResType, 128},
        {kHRDataResType, 128},     {kACHResType, 128},          {kVersion10ResType, 128}, {kExemptionListType, 129},
        {kHoursRulesResType, 128}, {kIncomeOverrideType, 128},  {kFlexConfigResType, 128}, {FourCC("PdFx"), 1},
        {FourCC("PyTp"), 10000}};
    std::map<std::pair<ResType, ResID>, Bytes> before;
    // The reference bytes are read back from the file and not taken from the structures above, so
    // both sides of the comparison come from the same reader. The assertion stops the test before
    // an absent resource is dereferenced.
    for (const auto& key : all) {
        const auto b = ResBytes(name, key.first, key.second);
        ASSERT_TRUE(b) << FourCCToString(key.first) << " " << key.second;
        before[key] = *b;
    }
    const Bytes dataBefore = DataForkBytes(name);

    DISKUTILS_NEWOPENFILE(false, SpecOf(name));
    ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
    // What was loaded.
    EXPECT_EQ(GLOBALVARIABLES_G_TAXCONFIGSTRING.utf8(), "F=2;S=1;");
    EXPECT_EQ(GLOBALVARIABLES_G_EMPLOYEEEMAIL.utf8(), "ann@example.com");
    EXPECT_EQ((**TypedHandle<CustomEFieldRec>(GLOBALVARIABLES_CURRENTEFIELDS)).values[9].utf8(), "Locker 3");
    EXPECT_EQ(Packed((**TypedHandle<VacationRec>(GLOBALVARIABLES_EMPLOYEEVACATION)).amounts[2][2]), -5);
    EXPECT_EQ((**TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION)).accrued, 1600);
    EXPECT_EQ((**TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT)).overtimeMultiplier, 17500);
    EXPECT_EQ((**TypedHandle<V14HRDataRec>(DISKUTILS_G_V14HRDATA)).dates[3], 4u);
    EXPECT_EQ((**TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA)).routing.utf8(), "021000021");
    EXPECT_EQ((**TypedHandle<version10DataRec>(GLOBALVARIABLES_G_VERSION10DATA)).text46.utf8(), "kept text two");
    EXPECT_EQ(GLOBALVARIABLES_G_LASTRAISEDATE, change.date);
    // Positions count from 0. The first stored income stands at position 5, behind the built-in
    // pay lines that are made on loading and not stored.
    EXPECT_EQ((**Nth(GLOBALVARIABLES_FIRSTINCOME, 5)).jobId, 4);
    EXPECT_EQ((**Nth(GLOBALVARIABLES_FIRSTINCOME, 5)).title.utf8(), "Shift Pay");
    EXPECT_TRUE(BITCHECKER_ITEMISINPACKEDHANDLE((**Nth(GLOBALVARIABLES_FIRSTWITHHOLDING, 0)).relatedItems, kItemIncome, 0));
    EXPECT_DOUBLE_EQ((**Nth(GLOBALVARIABLES_FIRSTINCOME, 1)).rec.amount, 33.06) << "18.75 x 1.75 + 0.25, to the cent";

    Show(name);
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    EXPECT_EQ(DataForkBytes(name), dataBefore);
    for (const auto& key : all) {
        const auto after = ResBytes(name, key.first, key.second);
        ASSERT_TRUE(after) << FourCCToString(key.first) << " " << key.second;
        EXPECT_EQ(*after, before[key]) << FourCCToString(key.first) << " " << key.second;
    }
    EXPECT_EQ(CountRes(name, kPayChangeResType), 2) << "an unchanged rate records no pay change";
}

// One file passes through three states: 806 + 4 x 104 + 30 = 1252 bytes is refused, 1222 bytes
// loads, and the save after shortening the chain leaves 1014.
TEST_F(EmployeeFile, DataForkHoldsOnlyTheSettingsInMemory) {
    // A setting of an unknown kind: loading passes over it and the next save
    // cuts it off; a shorter chain cuts the fork. A trailing piece of a
    // record is damage: the file is not loaded until it is whole again.
    NewRecord rec = Employee("Cut Short", 10.0, kPayWeekly, true);
    WriteEmployee("Short, Cut", rec,
                  {Setting(kItemIncome, 0, 10.0, Bit(itHourly)), Setting(9, 0, 1.0, 0), Setting(kItemDeduction, 0, 0, Bit(dtFederal)),
                   Setting(kItemDeduction, 1, 5.0, Bit(dtMisc))});
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, "Short, Cut", fsRdWrPerm, &ref), noErr);
        // Moves to the end of the fork, so the write extends the file and leaves the four whole
        // settings untouched.
        ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
        // FSWrite takes the count by pointer and returns the number of bytes written in it, so it
        // has to be a variable.
        LongInt n = 30;
        const Bytes junk(30, 0x55);
        ASSERT_EQ(FSWrite(ref, &n, junk.data()), noErr);
        FSClose(ref);
    }
    // The answer must be queued before the open, since the alert comes up during that call. The
    // check of finished() afterwards shows that the answer was used up.
    platform::ScriptedUser::Get().alertButton(1);
    DISKUTILS_NEWOPENFILE(false, SpecOf("Short, Cut"));
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    ASSERT_FALSE(GLOBALVARIABLES_ISOPEN);
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, "Short, Cut", fsRdWrPerm, &ref), noErr);
        // Cuts exactly the 30 extra bytes: 806 + 416 = 1222, a whole number of settings again.
        ASSERT_EQ(SetEOF(ref, 806 + 4 * 104), noErr);
        FSClose(ref);
    }
    DISKUTILS_NEWOPENFILE(false, SpecOf("Short, Cut"));
    ASSERT_EQ(Length(GLOBALVARIABLES_FIRSTWITHHOLDING), 2);
    // The link is taken before it is cleared, and the tail is disposed of only once it is
    // detached. Otherwise the save would follow the first deduction into a freed handle, or the
    // tail would be lost.
    RecInMemHndl second = (**GLOBALVARIABLES_FIRSTWITHHOLDING).next;
    (**GLOBALVARIABLES_FIRSTWITHHOLDING).next = nullptr;
    diskutils::DisposeItemChain(second);
    Show("Short, Cut");
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    // The income and the first deduction remain: 806 + 208 = 1014. The setting of kind 9 and the
    // detached deduction are gone from the file.
    EXPECT_EQ(DataForkBytes("Short, Cut").size(), 806u + 2 * 104u);

    // A file of exactly 806 bytes stays at 806 bytes.
    DISKUTILS_NEWCLOSEFILE();
    WriteEmployee("Bare", rec, {});
    DISKUTILS_NEWOPENFILE(false, SpecOf("Bare"));
    Show("Bare");
    ASSERT_TRUE(MULTIMAINDLOGS_SAVEEMPDATA());
    // No settings means 806 + 0 x 104; a single built-in pay line stored by mistake would make it
    // 910.
    EXPECT_EQ(DataForkBytes("Bare").size(), 806u);
}

// ---- Names --------------------------------------------------------------------

TEST(EmployeeNames, TypedNamesBecomeFileNames) {
    struct Case {
        const char* typed;
        const char* file;
    };
    // The name splits at its last space that has text after it, and the last word goes first:
    // "John Q Smith" gives "Smith" and "John Q". A trailing space stays with the last word, and a
    // leading one leaves the part after the comma empty. Colons, control characters and a leading
    // period become hyphens, while a slash stays.
    const Case cases[] = {
        {"John Smith", "Smith, John"},
        {"John Q Smith", "Smith, John Q"},
        {"Smith", "Smith"},
        {"John Smith ", "Smith , John"},
        {" Smith", "Smith, "},
        {"Ann Lee:Ray", "Lee-Ray, Ann"},
        {"Ann\x1bLee", "Ann-Lee"},
        {"Ann\tLee", "Ann-Lee"},
        {"A/B", "A/B"},
        {"..", "-."},
        {"._x", "-_x"},
    };
    for (const Case& c : cases) EXPECT_EQ(multimaindlogs::FileNameFromTypedName(Str255::fromBytes(c.typed)).bytes(), c.file) << c.typed;
}

TEST_F(EmployeeFile, NamesThatAreNoPlainNameNeverAddressAFile) {
    // This file lies outside the employees folder. In a classic Mac path a leading "::" means the
    // parent folder, so "::Victim" would reach it if it were taken as a path.
    writeFile("Victim", "secret");
    for (const char* bad : {"::Victim", ":Victim", "..", ".", "a:b", "tab\there", "", "._Victim",
                            "A name much longer than the platform allows"}) {
        FSSpec spec{};
        EXPECT_EQ(DISKUTILS_EMPLOYEEFILESPEC(Str255::fromBytes(bad), emp_, &spec), bdNamErr) << bad;
    }
    FSSpec spec{};
    // A well-formed name without a file gives fnfErr, not bdNamErr, so a caller can tell a free
    // name from a refused one.
    EXPECT_EQ(DISKUTILS_EMPLOYEEFILESPEC("A/B", emp_, &spec), fnfErr);
    // A slash in a Mac file name is a colon on disk, so "A/B" is the file "A:B". The lookup below
    // uses lower case and still has to find it.
    writeFile("Employee Files/A:B", "x");
    EXPECT_EQ(DISKUTILS_EMPLOYEEFILESPEC("a/b", emp_, &spec), noErr) << "the name that maps to the file on disk";
    EXPECT_EQ(DISKUTILS_RECSNAME("Smith, John").utf8(), "Smith, John.RECS");
}

// ---- The employee list box and the pay-period lists -----------------------------------

TEST_F(EmployeeFile, ListBoxMarksMissingAndInactiveEmployeesAndSelectsTheLoadedOne) {
    NewRecord active = Employee("Al Able", 10.0, kPayWeekly, true);
    NewRecord gone = Employee("Bo Gone", 10.0, kPayWeekly, true);
    gone.flags |= Bit(efTerminated);
    NewRecord second = Employee("Cy Second", 10.0, kPayWeekly, true);
    second.flags |= Bit(efSecondInactive);
    WriteEmployee("Able, Al", active, {});
    WriteEmployee("Gone, Bo", gone, {});
    WriteEmployee("Second, Cy", second, {});
    ASSERT_EQ(HCreate(0, emp_, "Master List", kEmployeeListCreator, kEmployeeListFileType), noErr);
    // "Deleted, Dee" and "::Victim" are listed without an employee file, which earns them the
    // missing marker. "::Victim" is added last yet expected first among the entries, as the rows
    // stand in sorted order.
    for (const char* n : {"Able, Al", "Deleted, Dee", "Gone, Bo", "Second, Cy", "::Victim"})
        ASSERT_EQ(EZAddToList("Master List", Str255(n), true), noErr);

    struct Case {
        const char* loaded;
        SmallInt mode;
        std::vector<std::string> rows;
        int selected;  // row, -1 none
    };
    const std::string cr = "\r", missing = "\x03";
    // The mode decides how many fixed rows stand above the employees: one in mode 1, none in mode
    // 3, two in mode 10. Row 4 is therefore "Gone, Bo" in the first case and "Second, Cy" in the
    // second. The lower-case title in the first case shows that the loaded employee is matched
    // ignoring case.
    const Case cases[] = {
        {"gone, bo", 1,
         {"New Employee Settings", missing + "::Victim", "Able, Al", missing + "Deleted, Dee", cr + "Gone, Bo",
          cr + "Second, Cy"},
         4},
        {"Second, Cy", 3, {missing + "::Victim", "Able, Al", missing + "Deleted, Dee", cr + "Gone, Bo", cr + "Second, Cy"}, 4},
        {"Untitled", 10,
         {cr + "Employee List Settings", "New Employee Settings", missing + "::Victim", "Able, Al", missing + "Deleted, Dee",
          cr + "Gone, Bo", cr + "Second, Cy"},
         -1},
    };
    // The first build creates the list box and the later ones refill it, so the row counts 6, 5
    // and 7 also show that old rows are removed.
    ListHandle list = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        TheTabData().title = Str255(c.loaded);
        BuildEmpsList(list, nullptr, c.mode, 5);
        ASSERT_TRUE(list);
        ASSERT_EQ(LRowCount(list), SmallInt(c.rows.size()));
        for (SmallInt r = 0; r < LRowCount(list); ++r) {
            char buffer[64];
            // LGetCell reads the buffer size from len and returns the cell's length in it. The
            // text has no terminator, so the string is built from that length.
            SmallInt len = sizeof buffer;
            LGetCell(buffer, &len, Cell{r, 0}, list);
            EXPECT_EQ(std::string(buffer, std::size_t(len)), c.rows[std::size_t(r)]);
            Cell cell{r, 0};
            // With false as first argument LGetSelect tests this one cell and does not search
            // onward. A selected value of -1 equals no row, so no row may be selected then.
            EXPECT_EQ(LGetSelect(false, &cell, list), r == c.selected) << "row " << r;
        }
    }
    LDispose(list);

    // An empty list on the Employees tab: only the settings row.
    ASSERT_EQ(HCreate(0, emp_, "Empty", kEmployeeListCreator, kEmployeeListFileType), noErr);
    TheDefaults().fileNames[kFileEmployeeList] = PStr<33>("Empty");
    // A fresh null handle, because the list used above has been disposed of.
    ListHandle empty = nullptr;
    BuildEmpsList(empty, nullptr, 1, 5);
    EXPECT_EQ(LRowCount(empty), 1);
    LDispose(empty);
    EXPECT_EQ(readFile("Victim"), "") << "no file outside the employees folder was made";
}

// The list box of a window is filled without drawing and drawn once when
// complete: each row in view is drawn one time however many employees there
// are, and the list draws its changes again afterwards.
TEST_F(EmployeeFile, TheListBoxIsDrawnOnceWhenFilled) {
    ASSERT_EQ(HCreate(0, emp_, "Master List", kEmployeeListCreator, kEmployeeListFileType), noErr);
    constexpr int kEmployees = 40;
    for (int k = 1; k <= kEmployees; ++k) {
        char name[32];
        // Each name is different, which the count per text below relies on: two equal rows would
        // look like one row drawn twice.
        std::snprintf(name, sizeof name, "Employee, %02d", k);
        ASSERT_EQ(EZAddToList("Master List", Str255(name), true), noErr);
    }
    const Rect bounds{40, 40, 400, 400};
    WindowPtr window = NewCWindow(nullptr, &bounds, Str255("Employees"), true, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_TRUE(window);
    const Rect view{10, 10, 170, 200};  // ten rows of 16 pixels
    const ListBounds cells{0, 0, 0, 1};
    // The list is created with drawing on, so filling it row by row would draw repeatedly unless
    // BuildEmpsList holds the drawing back.
    ListHandle list = LNew(&view, &cells, Point{16, 0}, 0, window, true, false, false, true);
    ASSERT_TRUE(list);
    GrafPtr port = GetWindowPort(window);
    // Drops what creating the window and the list drew, so that only the fill is counted.
    platform::ClearDrawOps(port);
    BuildEmpsList(list, nullptr, 3, 5);
    ASSERT_EQ(LRowCount(list), kEmployees);
    std::map<std::string, int> drawn;
    for (const platform::DrawOp& op : platform::DrawOps(port))
        if (op.op == "Text") ++drawn[op.text];
    EXPECT_EQ(drawn.size(), 10u) << "the rows in view";
    for (const auto& [text, times] : drawn) EXPECT_EQ(times, 1) << text;

    platform::ClearDrawOps(port);
    // Row 0 is in view, so the new text is drawn at once only if the fill has switched drawing
    // back on. 7 is the length of "Changed".
    LSetCell("Changed", 7, Cell{0, 0}, list);
    bool redrawn = false;
    for (const platform::DrawOp& op : platform::DrawOps(port)) redrawn = redrawn || op.text == "Changed";
    EXPECT_TRUE(redrawn) << "drawing is on again";
    // The list goes before its window, since it draws into that window.
    LDispose(list);
    DisposeWindow(window);
}

TEST_F(EmployeeFile, PayPeriodListsGainAndLoseNames) {
    MenuRef lists = NewMenu(13501, "Lists");
    GLOBALVARIABLES_NEWP7MENUS[14] = lists;
    const std::string annual = PayPeriodListName(kPayAnnually).utf8();
    ASSERT_FALSE(FileExists(annual));
    // "abel, jo" equals an earlier name ignoring case and is not added again; the first spelling
    // stays. Four calls thus leave three names in sorted order, and only the first call has a list
    // file and menu item to make.
    for (const char* n : {"Moss, Kay", "Abel, Jo", "abel, jo", "Zorn, Al"}) MULTIMAINDLOGS_INSERTNAMEINLIST(Str255(n), kPayAnnually);
    ASSERT_TRUE(FileExists(annual));
    ASSERT_EQ(CountMenuItems(lists), 1) << "the new list is named in the lists menu once";
    Str255 item;
    GetMenuItemText(lists, 1, item);
    EXPECT_EQ(item.utf8(), annual);
    std::vector<EZEntryRec> entries;
    ASSERT_TRUE(EZReadList(Str255(annual), entries));
    std::vector<std::string> names;
    for (const EZEntryRec& e : entries) names.push_back(e.name.utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"Abel, Jo", "Moss, Kay", "Zorn, Al"}));
    EXPECT_EQ(Packed(entries[0].dirID), emp_);

    // Removing takes the first entry equal ignoring case; a name not there changes nothing.
    ASSERT_EQ(EZAddToList(Str255(annual), "Moss, Kay", false), noErr);
    MULTIMAINDLOGS_REMOVENAMEFROMLIST("MOSS, kay", kPayAnnually);
    MULTIMAINDLOGS_REMOVENAMEFROMLIST("Nobody", kPayAnnually);
    // No list file for this pay period was made in this test, so removing from an absent list has
    // to be harmless as well.
    MULTIMAINDLOGS_REMOVENAMEFROMLIST("Nobody", kPayDaily);
    ASSERT_TRUE(EZReadList(Str255(annual), entries));
    names.clear();
    for (const EZEntryRec& e : entries) names.push_back(e.name.utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"Abel, Jo", "Moss, Kay", "Zorn, Al"}));
    // The global is cleared before the menu is disposed of, so it does not go on pointing at a
    // freed menu.
    GLOBALVARIABLES_NEWP7MENUS[14] = nullptr;
    DisposeMenu(lists);
}

}  // namespace
