// "Pay Defaults": a first start creates the file with the values of a new
// block in their stored places, a later start reads it, writes it straight
// back and repairs it, an older file in the Preferences folder is moved in,
// and WriteDefaults puts the block and its resources back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/app/PayDefaultsResources.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kDefaultsDir = "Documents/Zeruvu Varezev/Defaults ƒ";
const std::string kPayDefaultsFile = kDefaultsDir + "/Pay Defaults";
const std::string kLogFile = "Documents/Zeruvu Debug Log.txt";

// A hand-made stored block.
struct Stored {
    Bytes b = Bytes(1216, 0);
    void str(std::size_t at, const std::string& macRoman) {
        b[at] = uint8_t(macRoman.size());
        std::memcpy(&b[at + 1], macRoman.data(), macRoman.size());
    }
    void be16(std::size_t at, uint16_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    }
    void be32(std::size_t at, uint32_t v) {
        be16(at, uint16_t(v >> 16));
        be16(at + 2, uint16_t(v));
    }
};

// The stored form of a new block after start-up (check form "Zeruvu Whatever"),
// with the built-in default word.
Bytes GoldenNewBlock() {
    Stored s;
    // "payclerk": codes sum to 859, 859 / 8 - 8 = 99 is added to each.
    const uint8_t scrambled[] = {8, 211, 196, 220, 198, 207, 200, 213, 206};
    std::memcpy(&s.b[0], scrambled, sizeof scrambled);
    for (std::size_t at : {34, 68, 102, 136}) s.str(at, "Unknown");
    s.str(640, "Times");
    s.be16(674, 9);
    s.be32(676, 0x80010411u);
    for (std::size_t k = 0; k < 12; ++k) s.str(692 + 34 * k, "NO FILE");
    s.str(726, "Zeruvu Whatever");
    s.str(794, "Income Sources");
    s.str(828, "Deduction Types");
    s.str(862, "Employer Contributions");
    for (std::size_t k = 3; k <= 5; ++k) s.be32(1100 + 4 * k, 1);
    s.be16(1148, 250);
    s.be16(1150, 10);
    s.be32(1212, 0x288B);  // bits 0, 1, 3, 7, 11, 13
    return s.b;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PayDefaults : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kDefaultsDir);
        // The forms program is installed (its folder is looked up at start-up).
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
    }
    void TearDown() override {
        unsetenv(kDefaultWordVariable);
        forgetHandles();
        ScratchHome::TearDown();
    }
    // The steps of start-up that concern the defaults.
    bool startUp() {
        if (!LocatePayrollFolders()) return false;
        INITUTILS_CHECKANDMOVEPAYDEFAULTS();
        return LoadProgramDefaults();
    }
    // The program ends and starts again.
    void newProcess() {
        forgetHandles();
        platform::ResetForTesting();
        GLOBALVARIABLES_RESETALL();
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
    }
    void forgetHandles() {
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        if (GLOBALVARIABLES_THEACCDEFS) DisposeHandle(GLOBALVARIABLES_THEACCDEFS);
        GLOBALVARIABLES_THEDEFAULTS = GLOBALVARIABLES_THEACCDEFS = nullptr;
    }
    Bytes storedBlock() const {
        std::string s = readFile(kPayDefaultsFile);
        return Bytes(s.begin(), s.end());
    }
    Bytes storedResource(ResType type, ResID id, std::string* name = nullptr) {
        return paydefaults_test::StoredResource(type, id, name);
    }
    void addResource(ResType type, ResID id, const Bytes& stored) { paydefaults_test::AddStoredResource(type, id, stored); }
};

TEST_F(PayDefaults, FirstStartCreatesTheFileWithANewBlockInItsStoredForm) {
    ASSERT_TRUE(startUp());

    EXPECT_EQ(storedBlock(), GoldenNewBlock());
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kPayDefaultsName), &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("PrDf"));
    EXPECT_EQ(info.fdCreator, FourCC("DivA"));
    EXPECT_EQ(Count(readFile(kLogFile), "**** defaults were reset ***"), 1u);
    EXPECT_EQ(GLOBALVARIABLES_PDVREFNUM, GLOBALVARIABLES_ALTVREFS[0]);

    // In memory: the same block, host order.
    const DefaultBlock& d = TheDefaults();
    EXPECT_EQ(d.prefFlags, LongInt(0x80010411u));
    EXPECT_EQ(d.prefFlags2, 0);
    EXPECT_TRUE(d.fileNames[kFileCheckForm] == "Zeruvu Whatever");
    EXPECT_TRUE(d.fileNames[kFileDeductionItems] == "Deduction Types");  // item kind 2
    EXPECT_EQ(d.noteDateFlags, 0x288B);
    EXPECT_TRUE(HIsLocked(GLOBALVARIABLES_THEDEFAULTS));

    // Resources: the fiscal year is added at once, the item-name defaults only in memory.
    std::string name;
    Bytes fy = storedResource(FourCC("Xprf"), 128, &name);
    EXPECT_EQ(name, "Excess prefs");
    ASSERT_EQ(fy.size(), 8u);
    EXPECT_EQ(LongWord(fy[0]) << 24 | LongWord(fy[1]) << 16 | LongWord(fy[2]) << 8 | fy[3], GLOBALVARIABLES_FY1);
    EXPECT_TRUE(storedResource(FourCC("AcPf"), 128).empty());
    const AccDefsRec& acc = TheAccDefs();
    EXPECT_EQ(acc.wordsModule, 1);
    EXPECT_TRUE(acc.beforeAmount == "**** ");
    EXPECT_TRUE(acc.afterAmount == " ****");
    EXPECT_TRUE(acc.fillText1 == "****");
    EXPECT_TRUE(acc.currencySign == "$");
    EXPECT_TRUE(acc.longTexts[0] == "Dollars");
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 3);
    EXPECT_TRUE(GLOBALVARIABLES_G_QUICKBOOKSISHERE.name.empty());
}

TEST_F(PayDefaults, FiscalYearOfAMissingResourceIsTheCurrentCalendarYear) {
    ASSERT_TRUE(LocatePayrollFolders());
    platform::SetClockForTesting(platform::MacSeconds(2026, 3, 5, 14, 30, 0));
    ASSERT_TRUE(LoadProgramDefaults());
    EXPECT_EQ(GLOBALVARIABLES_FY1, platform::MacSeconds(2026, 1, 1, 0, 0, 1));
    EXPECT_EQ(GLOBALVARIABLES_FY2, platform::MacSeconds(2026, 12, 31, 23, 59, 59));
}

TEST_F(PayDefaults, LaterStartReadsTheBlockAndKeepsOnlyTheStoredBits) {
    ASSERT_TRUE(startUp());
    DefaultBlock& d = TheDefaults();
    d.companyName = "Acme";
    d.fileNames[kFileCheckForm] = "Real Form";
    d.prefFlags |= 1 << pfHoursAccumulator;
    d.prefFlags2 |= 1 << pf2OwnFormsFolder;
    WriteDefaults(true);

    newProcess();
    ASSERT_TRUE(startUp());
    const DefaultBlock& again = TheDefaults();
    EXPECT_TRUE(again.companyName == "Acme");
    EXPECT_TRUE(again.fileNames[kFileCheckForm] == "Zeruvu Whatever");
    EXPECT_FALSE(again.prefFlags & (1 << pfHoursAccumulator));
    EXPECT_FALSE(again.prefFlags2 & (1 << pf2OwnFormsFolder));
    // The stored block is not written back at the start (nothing is
    // written before the login): it keeps the bits and the form it had.
    Bytes stored = storedBlock();
    EXPECT_EQ(stored[679] & 0x04, 0x04);  // prefFlags bit 2
    EXPECT_EQ(stored[686] & 0x80, 0x80);  // prefFlags2 bit 15
    EXPECT_EQ(std::string(stored.begin() + 727, stored.begin() + 736), "Real Form");
    EXPECT_EQ(Count(readFile(kLogFile), "**** defaults were reset ***"), 1u);
}

TEST_F(PayDefaults, WrittenBlockReadsBackByteIdentical) {
    ASSERT_TRUE(startUp());
    DefaultBlock& d = TheDefaults();
    d.companyName = "Zeta Co";
    d.companyEIN = "12-3456789";
    d.optionTexts[2] = "Mile";
    d.reportFontName = "Helvetica";
    d.reportFontSize = 12;
    d.prefFlags2 = 1 << pf2NoUpdateCheck;
    d.fileNames[kFileCompany] = "Zeta Co";
    d.fileDirIDs[kFileCompany] = 0x01020304;
    d.gridPoints[9] = Point{5, 7};
    TheAccDefs().currencySign = "€";
    TheAccDefs().spare610[49] = 0x0A0B0C0D;
    GLOBALVARIABLES_FY1 = 100;
    GLOBALVARIABLES_FY2 = 200;
    const DefaultBlock written = d;
    WriteDefaults(false);

    Bytes first = storedBlock();
    ASSERT_EQ(first.size(), 1216u);
    EXPECT_EQ(Bytes(first.begin() + 674, first.begin() + 676), (Bytes{0, 12}));
    EXPECT_EQ(Bytes(first.begin() + 684, first.begin() + 688), (Bytes{0, 0, 0x40, 0}));
    EXPECT_EQ(Bytes(first.begin() + 1124, first.begin() + 1128), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(first.begin() + 1208, first.begin() + 1212), (Bytes{0, 5, 0, 7}));
    std::string name;
    Bytes acc = storedResource(FourCC("AcPf"), 128, &name);
    EXPECT_EQ(name, "Accounting prefs");
    ASSERT_EQ(acc.size(), 810u);
    EXPECT_EQ(Bytes(acc.begin(), acc.begin() + 2), (Bytes{0, 1}));
    EXPECT_EQ(Bytes(acc.begin() + 806, acc.end()), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(storedResource(FourCC("Xprf"), 128), (Bytes{0, 0, 0, 100, 0, 0, 0, 200}));
    storedResource(FourCC("Path"), 128, &name);
    EXPECT_EQ(name, "Linked App Path");

    newProcess();
    ASSERT_TRUE(startUp());
    DefaultBlock expected = written;
    expected.fileNames[kFileCheckForm] = "Zeruvu Whatever";
    EXPECT_EQ(std::memcmp(&TheDefaults(), &expected, sizeof expected), 0);
    EXPECT_TRUE(TheAccDefs().currencySign == "€");
    EXPECT_EQ(Packed(TheAccDefs().spare610[49]), 0x0A0B0C0D);
    EXPECT_EQ(GLOBALVARIABLES_FY1, 100u);
    EXPECT_EQ(GLOBALVARIABLES_FY2, 200u);
    WriteDefaults(true);
    EXPECT_EQ(storedBlock(), first);
    // Nothing is left beside the file.
    EXPECT_FALSE(exists(kDefaultsDir + "/Pay Defaults (saving)"));
}

TEST_F(PayDefaults, FileOfTheScratchNameThatIsNoSaveIsLeftAlone) {
    ASSERT_TRUE(startUp());
    const Str255 other("Pay Defaults (saving)");
    ASSERT_EQ(HCreate(0, GLOBALVARIABLES_PDVREFNUM, other, FourCC("DivA"), FourCC("PayC")), noErr);
    writeFile(kDefaultsDir + "/Pay Defaults (saving)", "a company");
    TheDefaults().companyName = "Kept Co";
    WriteDefaults(false);
    EXPECT_EQ(readFile(kDefaultsDir + "/Pay Defaults (saving)"), "a company");
    const Bytes stored = storedBlock();
    ASSERT_EQ(stored.size(), 1216u);
    EXPECT_EQ(std::string(stored.begin() + 35, stored.begin() + 42), "Kept Co");
}

TEST_F(PayDefaults, ShortStoredBlockIsCompletedWithNewBlockValues) {
    Stored s;
    s.str(34, "Short Co");
    writeFile(kPayDefaultsFile, std::string(s.b.begin(), s.b.begin() + 100));
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(TheDefaults().companyName == "Short Co");
    EXPECT_TRUE(TheDefaults().companyLine3 == "Unknown");
    EXPECT_TRUE(TheDefaults().reportFontName == "Times");
    // Completed in memory; the file is written whole by the next save, not before the login.
    EXPECT_EQ(storedBlock().size(), 100u);
    WriteDefaults(false);
    EXPECT_EQ(storedBlock().size(), 1216u);
    EXPECT_EQ(Count(readFile(kLogFile), "**** defaults were reset ***"), 0u);
}

TEST_F(PayDefaults, AccountingLinkKindComesFromItsResource) {
    struct Case {
        const char* what;
        bool present;
        uint32_t stored;
        SmallInt expected;
    };
    const Case cases[] = {{"missing", false, 0, 3}, {"1 is read as 3", true, 1, 3},
                          {"5 stays", true, 5, 5},  {"low 16 bits", true, 0x00070002, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(home() + "/" + kPayDefaultsFile);
        newProcess();
        ASSERT_TRUE(startUp());
        if (c.present) {
            addResource(FourCC("Xpfs"), 135,
                        {uint8_t(c.stored >> 24), uint8_t(c.stored >> 16), uint8_t(c.stored >> 8), uint8_t(c.stored)});
        }
        newProcess();
        ASSERT_TRUE(startUp());
        EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, c.expected);
    }
}

TEST_F(PayDefaults, OlderFileInPreferencesIsMovedWithBothForks) {
    SmallInt vol = 0;
    LongInt prefs = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vol, &prefs), noErr);
    ASSERT_EQ(HCreate(vol, prefs, Str255(kPayDefaultsName), FourCC("DivA"), FourCC("PrDf")), noErr);
    HCreateResFile(vol, prefs, Str255(kPayDefaultsName));
    SmallInt ref = HOpenResFile(vol, prefs, Str255(kPayDefaultsName), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    Handle link = NewHandle(4);
    const uint8_t five[] = {0, 0, 0, 5};
    std::memcpy(*link, five, 4);
    AddResource(link, FourCC("Xpfs"), 135, "");
    CloseResFile(ref);
    Stored s;
    s.str(34, "Moved Co");
    s.be16(674, 10);
    writeFile(".config/Pay Defaults", std::string(s.b.begin(), s.b.end()));

    ASSERT_TRUE(startUp());
    EXPECT_FALSE(exists(".config/Pay Defaults"));
    EXPECT_FALSE(exists(".config/._Pay Defaults"));
    EXPECT_TRUE(exists(kPayDefaultsFile));
    EXPECT_TRUE(TheDefaults().companyName == "Moved Co");
    EXPECT_EQ(TheDefaults().reportFontSize, 10);
    EXPECT_EQ(GLOBALVARIABLES_MENULINKTO, 5);
    EXPECT_EQ(INITUTILS_CHECKANDMOVEPAYDEFAULTS(), noErr);  // already in place
}

TEST_F(PayDefaults, NoRoomForTheBlockEndsStartUpWithoutWriting) {
    ASSERT_TRUE(LocatePayrollFolders());
    platform::SetMemoryLimitForTesting(platform::LiveMemoryBytes());
    EXPECT_FALSE(LoadProgramDefaults());
    platform::SetMemoryLimitForTesting(-1);
    EXPECT_FALSE(exists(kPayDefaultsFile));
}

TEST_F(PayDefaults, MoveWithNothingInPreferencesLeavesTheBlockToBeMadeNew) {
    ASSERT_TRUE(LocatePayrollFolders());
    EXPECT_EQ(INITUTILS_CHECKANDMOVEPAYDEFAULTS(), fnfErr);
    EXPECT_FALSE(exists(kPayDefaultsFile));
}

TEST_F(PayDefaults, DefaultWordComesFromTheSetting) {
    setenv(kDefaultWordVariable, "abcdefgh", 1);
    ASSERT_TRUE(startUp());
    // Codes 97..104 sum to 804; 804 / 8 - 8 = 92.
    const uint8_t expected[] = {8, 189, 190, 191, 192, 193, 194, 195, 196};
    const Bytes stored = storedBlock();
    ASSERT_EQ(stored.size(), 1216u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 9), Bytes(expected, expected + 9));
    EXPECT_EQ(readFile(kLogFile).find("abcdefgh"), std::string::npos);
    // Shifts wrap around modulo 256; an empty word stays empty.
    PStr<32> wrapped = ScrambleDefaultWord("\xF0\xF0");  // 480 / 2 - 2 = 238
    EXPECT_EQ(wrapped.len, 2);
    EXPECT_EQ(wrapped[1], uint8_t((0xF0 + 238) & 0xFF));
    EXPECT_TRUE(ScrambleDefaultWord("").empty());
}

TEST_F(PayDefaults, FolderIdsOfTheFileTableComeFromTheFolderTable) {
    ASSERT_TRUE(startUp());
    for (int slot = 0; slot < 20; ++slot) GLOBALVARIABLES_ALTVREFS[slot] = 1000 + slot;
    for (auto& id : TheDefaults().fileDirIDs) id = -7;
    INITUTILS_CONVERTIDNUMS();
    const LongInt expected[12] = {1002, 1004, 1001, 1000, 1000, 1000, 1000, 1001, 1003, 1003, 1003, 1003};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(TheDefaults().fileDirIDs[k], expected[k]) << "entry " << k;
}

TEST_F(PayDefaults, RepairsAtTheEndOfStartUp) {
    ASSERT_TRUE(startUp());
    struct PerPage {
        const char* stored;
        const char* after;
    };
    for (const PerPage& c : {PerPage{"3", "3"}, PerPage{"3a", ""}, PerPage{" 3", ""}, PerPage{"", ""},
                             PerPage{"0123456789", "0123456789"}}) {
        TheDefaults().optionTexts[0] = c.stored;
        RepairDefaultsAtEndOfStartUp();
        EXPECT_TRUE(TheDefaults().optionTexts[0] == c.after) << '"' << c.stored << '"';
    }
    struct Font {
        const char* name;
        SmallInt size;
        const char* nameAfter;
        SmallInt sizeAfter;
    };
    for (const Font& c : {Font{"Helvetica", 2, "Helvetica", 9}, Font{"Helvetica", 77, "Helvetica", 9},
                          Font{"Courier", 3, "Courier", 3}, Font{"Courier", 76, "Courier", 76},
                          Font{"No Such Font", 12, "Times", 12}}) {
        TheDefaults().reportFontName = c.name;
        TheDefaults().reportFontSize = c.size;
        RepairDefaultsAtEndOfStartUp();
        EXPECT_TRUE(TheDefaults().reportFontName == c.nameAfter) << c.name;
        EXPECT_EQ(TheDefaults().reportFontSize, c.sizeAfter) << c.size;
    }
    TheDefaults().fileNames[kFileIncomeItems] = "Other";
    GLOBALVARIABLES_CHECKNUMBER = 1000;
    RepairDefaultsAtEndOfStartUp();  // register "NO FILE": the number stays
    EXPECT_TRUE(TheDefaults().fileNames[kFileIncomeItems] == "Income Sources");
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1000);
    TheDefaults().fileNames[kFileRegister] = "Missing Register";
    RepairDefaultsAtEndOfStartUp();
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 100);
}

}  // namespace
