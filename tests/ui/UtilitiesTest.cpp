#include "ui/Utilities.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Seal.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"
#include "ui/WrittenTold.h"

namespace {

class UtilitiesFiles : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Registers", &registers_), noErr);
        GLOBALVARIABLES_ALTVREFS[2] = registers_;
    }

    // A register file of 284-byte entries, each starting with its big-endian check number.
    void WriteRegister(const std::string& name, const std::vector<int32_t>& checkNumbers) {
        std::string bytes;
        for (int32_t n : checkNumbers) {
            std::string entry(284, '\x55');
            for (int i = 0; i < 4; ++i) entry[std::size_t(i)] = char(uint32_t(n) >> (24 - 8 * i));
            bytes += entry;
        }
        writeFile("Registers/" + name, bytes);
    }

    LongInt registers_ = 0;
};

}  // namespace

TEST_F(UtilitiesFiles, NextCheckNumberFollowsTheHighestNumberedEntry) {
    struct Case {
        const char* why;
        std::vector<int32_t> entries;
        LongInt expected;
    };
    const Case cases[] = {
        {"deposit and liability payment after a check", {1052, -111, -1}, 1053},
        {"empty register", {}, 100},
        {"no numbered entry", {-111, 0, -1}, 100},
        {"the highest, not the latest", {5000, 17, -1}, 5001},
        {"one check", {1}, 2},
    };
    for (const Case& c : cases) {
        WriteRegister("Payroll", c.entries);
        EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM("Payroll", 12345), c.expected) << c.why;
        // The register was closed again: it can be deleted.
        EXPECT_EQ(HDelete(0, registers_, "Payroll"), noErr) << c.why;
    }
    EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM("No Such Register", 0), 100);
}

// The next check number follows the books, never a liability register's
// rows (a number entered there by hand is kept when it is given out; a row
// damaged by one bit would otherwise renumber the week's checks), and is
// above the number kept in the company folder before a restore put older
// files back.
TEST_F(UtilitiesFiles, NextCheckNumberFollowsTheBooksAndTheKeptNumberNotTheLiabilityRegisters) {
    LongInt company = 0, employees = 0;
    ASSERT_EQ(DirCreate(0, fsRtDirID, "Company", &company), noErr);
    ASSERT_EQ(DirCreate(0, company, "Employee Files", &employees), noErr);
    GLOBALVARIABLES_ALTVREFS[1] = employees;
    WriteRegister("Payroll", {1052});
    // A liability register: 62-byte rows, the big-endian number first.
    ASSERT_EQ(HCreate(0, registers_, "FIT", FourCC("DivA"), FourCC("Preg")), noErr);
    auto row = [](int32_t n) {
        std::string bytes(62, '\0');
        for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = char(uint32_t(n) >> (24 - 8 * i));
        return bytes;
    };
    for (const int32_t junk : {1200, 1052 | (1 << 10), 2147478979}) {
        writeFile("Registers/FIT", row(junk) + row(-111) + row(100));
        EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM("Payroll", 0), 1053) << junk;
    }
    writeFile("Company/.check-numbers", "2000\n");
    EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM("Payroll", 0), 2001);
    // A damaged counter counts for nothing: it is rebuilt from the books and
    // the person told.
    writeFile("Company/.check-numbers", "garbage\n");
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.alertButton(1);
    EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM("Payroll", 0), 1053) << "an unreadable kept number is none";
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(platform::ShownAlerts().empty());
    ASSERT_FALSE(platform::ShownAlerts().back().texts.empty());
    const std::string told = platform::ShownAlerts().back().texts.front();
    EXPECT_NE(told.find("was damaged; it was rebuilt"), std::string::npos) << told;
    EXPECT_NE(told.find("The next check number is 1053."), std::string::npos) << told;
    EXPECT_EQ(readFile("Company/.check-numbers"), "1052\n");
}

// A check register that does not read to its end is named with what is
// wrong: an entry cut short, or (seals on) the bytes that do not match its
// seal, in the seal's own words; the next number follows the entries read.
TEST_F(UtilitiesFiles, ADamagedCheckRegisterIsNamedWithWhatIsWrong) {
    const std::string path = platform::PathOfDirID(registers_) + "/Payroll";
    const auto flip = [&] {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(600);
        f.put('\x54');  // (the entries hold 0x55 there)
    };
    const auto junkAfter = [&] { std::ofstream(path, std::ios::binary | std::ios::app) << std::string(100, '\x01'); };
    const struct {
        const char* why;
        bool sealed;
        std::function<void()> damage;
        const char* told;
    } cases[] = {
        {"an entry cut short", false, junkAfter, "is damaged: its last entry is cut short."},
        {"a bit changed, sealed", true, flip, "is damaged: block 2 (bytes 512-851) does not match the file's seal."},
        {"bytes added, sealed", true, junkAfter, "is damaged: the file's length does not match its seal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        platform::seal::SetEnabledForTesting(c.sealed);
        HDelete(0, registers_, "Payroll");
        ASSERT_EQ(HCreate(0, registers_, "Payroll", FourCC("DivA"), FourCC("PReg")), noErr);
        WriteRegister("Payroll", {1052, 1060, 1070});
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(0, registers_, "Payroll", &spec), noErr);
        EXPECT_EQ(platform::seal::SealIfUnsealed(spec), c.sealed);
        c.damage();
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.clear();
        user.alertButton(1);
        // (A register this short is read in one piece: with seals on, none of
        // its entries is taken.)
        EXPECT_EQ(UTILITIES_GETHIGHCHECKNUM("Payroll", 0), c.sealed ? 100 : 1071);
        EXPECT_TRUE(user.finished());
        ASSERT_FALSE(platform::ShownAlerts().empty());
        ASSERT_FALSE(platform::ShownAlerts().back().texts.empty());
        const std::string told = platform::ShownAlerts().back().texts.front();
        EXPECT_NE(told.find(std::string("The check register \"Payroll\" ") + c.told), std::string::npos) << told;
    }
    platform::seal::UseTheSettingForTesting();
}

// A note saying what was written, or why not, is given whole past the 255
// characters of one parameter (a long folder path is never cut mid-word);
// past what the alert's four parameters hold it is cut after a whole word
// and ends in "…".
TEST_F(UtilitiesFiles, AWrittenOrNotNoteIsGivenWholeOrCutAtAWord) {
    const auto words = [](std::size_t n) {
        std::string text;
        for (std::size_t k = 0; k < n; ++k) text += "folder" + std::to_string(k) + " ";
        return text + "end";
    };
    const struct Case {
        const char* what;
        bool written;
        std::string where;
        bool whole;
    } cases[] = {
        {"written, 300 characters", true, words(35), true},
        {"not written, 700 characters", false, words(80), true},
        {"written, 1,400 characters", true, words(160), false},
    };
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        user.alertButton(1);
        if (c.written)
            utilities::TellWritten("The test file", c.where);
        else
            utilities::TellNotWritten("test file", c.where);
        EXPECT_TRUE(user.finished());
        ASSERT_FALSE(platform::ShownAlerts().empty());
        const std::string told = platform::ShownAlerts().back().texts.at(0);
        const std::string full = (c.written ? "The test file was written: " : "No test file was written: ") + c.where + ".";
        if (c.whole) {
            EXPECT_EQ(told, full);
            continue;
        }
        ASSERT_TRUE(told.ends_with("…")) << told;
        const std::string kept = told.substr(0, told.size() - std::string("…").size());
        EXPECT_EQ(full.rfind(kept, 0), 0u) << "what is kept is the message's start";
        EXPECT_EQ(full[kept.size()], ' ') << "cut after a whole word";
        EXPECT_LE(kept.size() + 1, 1020u);
        EXPECT_GT(kept.size(), 1000u);
    }
}

TEST_F(UtilitiesFiles, FlushKeepsItsResultCode) {
    ASSERT_EQ(HCreate(0, registers_, "F", FourCC("DivA"), FourCC("TEXT")), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, registers_, "F", fsRdWrPerm, &ref), noErr);
    GLOBALVARIABLES_THEERR = ioErr;
    EXPECT_EQ(UTILITIES_MYFLUSHFILE(ref), noErr);
    EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
    EXPECT_EQ(FSClose(ref), noErr);
    SmallInt err = UTILITIES_MYFLUSHFILE(ref);  // closed
    EXPECT_NE(err, noErr);
    EXPECT_EQ(GLOBALVARIABLES_THEERR, err);
}

TEST(Utilities, DateStringWrapperGivesThePlatformForms) {
    const LongWord secs = LongWord(platform::MacSeconds(2026, 12, 12, 10, 30));
    const char* expected[] = {"12/12/26", "Saturday, December 12, 2026", "Sat, Dec 12, 2026"};
    for (SignedByte form = 0; form <= 2; ++form) {
        Str255 text;
        UTILITIES_DATESTRINGWRAPPER(secs, form, text, nullptr);
        EXPECT_EQ(text.utf8(), expected[form]);
    }
}

// ---------------------------------------------------------------------------
// Folders and paths

namespace {

class UtilitiesFolders : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Payroll", &payroll_), noErr);
        ASSERT_EQ(HCreate(0, payroll_, "Acme", FourCC("DivA"), FourCC("PayC")), noErr);
    }
    LongInt payroll_ = 0;
};

}  // namespace

TEST_F(UtilitiesFolders, PathsAndFileSpecsRoundTrip) {
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, payroll_, "Acme", &spec), noErr);
    Str255 path("garbage");
    EXPECT_EQ(UTILITIES_FSSPECTOPATH(path, spec), 0);
    EXPECT_EQ(path.utf8(), "Macintosh HD:Payroll:Acme");

    FSSpec back{};
    EXPECT_EQ(UTILITIES_PATHTOFSSPEC(path, back), noErr);
    EXPECT_EQ(Packed(back.parID), payroll_);
    EXPECT_EQ(back.name.utf8(), "Acme");

    // A missing file still gives a spec to create it with.
    EXPECT_EQ(UTILITIES_PATHTOFSSPEC("Macintosh HD:Payroll:Newco", back), fnfErr);
    EXPECT_EQ(Packed(back.parID), payroll_);
    EXPECT_EQ(back.name.utf8(), "Newco");

    // A path that leads nowhere: volume 0, directory 0, the path as the name.
    EXPECT_NE(UTILITIES_PATHTOFSSPEC("", back), noErr);
    EXPECT_EQ(Packed(back.vRefNum), 0);
    EXPECT_EQ(Packed(back.parID), 0);
    EXPECT_EQ(back.name.utf8(), "");
    EXPECT_EQ(UTILITIES_PATHTOFSSPEC("Macintosh HD:Nowhere:Acme", back), dirNFErr);
    EXPECT_EQ(Packed(back.parID), 0);
    EXPECT_EQ(back.name.utf8(), "Macintosh HD:Nowhere:Acme");
}

TEST_F(UtilitiesFolders, FolderReferences) {
    Str255 name;
    UTILITIES_PAYROLLGETFOLDERNAME(name, payroll_);
    EXPECT_EQ(name.utf8(), "Payroll");
    UTILITIES_PAYROLLGETFOLDERNAME(name, 987654321);
    EXPECT_EQ(name.utf8(), "Error");
    UTILITIES_PAYROLLGETFOLDERNAME(name, kVolumeRefNum);
    EXPECT_EQ(name.utf8(), "Macintosh HD");

    EXPECT_EQ(UTILITIES_REFNUMTOID(payroll_), payroll_);
    EXPECT_EQ(UTILITIES_REFNUMTOID(kVolumeRefNum), fsRtDirID);
    EXPECT_EQ(UTILITIES_REFNUMTOID(0), fsRtDirID);

    for (int slot = 0; slot < 20; ++slot) GLOBALVARIABLES_ALTVREFS[slot] = 1000 + slot;
    EXPECT_EQ(UTILITIES_IDTOREFNUM(555, 1), 1000);
    EXPECT_EQ(UTILITIES_IDTOREFNUM(555, 3), 1002);
    EXPECT_EQ(UTILITIES_IDTOREFNUM(555, 20), 1019);
    EXPECT_EQ(UTILITIES_IDTOREFNUM(payroll_, 21), payroll_);
    EXPECT_EQ(UTILITIES_IDTOREFNUM(555, 0), 0);
    EXPECT_EQ(UTILITIES_IDTOREFNUM(555, 22), 0);
}

// ---------------------------------------------------------------------------
// State employer ids

namespace {

// One state's ids in their stored form: current (72 bytes) or older (36 bytes).
std::string StateIDBytes(bool current, const std::string& state, const std::string& id, const std::string& second) {
    const std::size_t capacity = current ? 32 : 15;
    auto field = [](const std::string& s, std::size_t cap) {
        std::string f(cap + 1, '\0');
        f[0] = char(s.size());
        f.replace(1, s.size(), s);
        return f;
    };
    std::string bytes = field(state, 3) + field(id, capacity);
    if (current) bytes += '\0';
    bytes += field(second, capacity);
    if (current) bytes += '\0';
    return bytes;
}

struct StateResource {
    ResType type;
    ResID id;
    std::string bytes;
};

class UtilitiesStateIDs : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Defaults", &defaults_), noErr);
        GLOBALVARIABLES_ALTVREFS[0] = defaults_;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
        TheDefaults().fileNames[kFileCompany] = PStr<33>("Acme");
    }
    void TearDown() override {
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }
    void MakeCompany(const std::vector<StateResource>& resources) {
        ASSERT_EQ(CARBONSUPPORT_CREATE("Acme", defaults_, FourCC("DivA"), FourCC("PayC")), noErr);
        SmallInt ref = HOpenResFile(0, defaults_, "Acme", fsRdWrPerm);
        ASSERT_GT(ref, 0);
        for (const StateResource& r : resources) {
            Handle h = NewHandle(Size(r.bytes.size()));
            std::memcpy(*h, r.bytes.data(), r.bytes.size());
            AddResource(h, r.type, r.id, Str255());
            ASSERT_EQ(ResError(), noErr);
        }
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }
    LongInt defaults_ = 0;
};

}  // namespace

TEST_F(UtilitiesStateIDs, EmployerIdsOfAState) {
    const std::string longID(32, '7');
    MakeCompany({{FourCC("17ID"), 128, StateIDBytes(true, "NY", "NY-1", "NY-2")},
                 {FourCC("17ID"), 129, StateIDBytes(true, "Ca", longID, "U-9")},
                 {FourCC("17ID"), 131, StateIDBytes(true, "TX", "after a gap", "")}});
    struct Case {
        const char* state;
        std::string id;
        const char* second;
    };
    const Case cases[] = {
        {"NY", "NY-1", "NY-2"},
        {"ca", longID, "U-9"},  // ignoring case
        {"TX", "", ""},         // ids from 128 up without gaps: 131 is never reached
        {"ZZ", "", ""},
    };
    const SmallInt before = CurResFile();
    for (const Case& c : cases) {
        Str255 second("garbage");
        EXPECT_EQ(UTILITIES_RETURNSTATEID(c.state, second).utf8(), c.id) << c.state;
        EXPECT_EQ(second.utf8(), c.second) << c.state;
        EXPECT_EQ(CurResFile(), before) << "the company file was closed again";
    }
}

TEST_F(UtilitiesStateIDs, AnOpenCompanyFileStaysOpen) {
    MakeCompany({{FourCC("17ID"), 128, StateIDBytes(true, "NY", "NY-1", "NY-2")}});
    const SmallInt ref = HOpenResFile(0, defaults_, "Acme", fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle held = Get1Resource(FourCC("17ID"), 128);
    ASSERT_NE(held, nullptr);
    Str255 second;
    EXPECT_EQ(UTILITIES_RETURNSTATEID("NY", second).utf8(), "NY-1");
    GetResFileAttrs(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), ref);
    EXPECT_EQ(Get1Resource(FourCC("17ID"), 128), held);
    CloseResFile(ref);
}

TEST_F(UtilitiesStateIDs, OlderIdsAreConvertedToTheCurrentForm) {
    MakeCompany({{FourCC("10ID"), 128, StateIDBytes(false, "TX", "74-1234567", "U-1")},
                 {FourCC("10ID"), 129, StateIDBytes(false, "ok", std::string(15, '5'), "")}});
    Str255 second;
    EXPECT_EQ(UTILITIES_RETURNSTATEID("OK", second).utf8(), std::string(15, '5'));
    EXPECT_EQ(second.utf8(), "");

    const SmallInt ref = HOpenResFile(0, defaults_, "Acme", fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Count1Resources(FourCC("10ID")), 0);
    EXPECT_EQ(Count1Resources(FourCC("17ID")), 2);
    Handle h = Get1Resource(FourCC("17ID"), 128);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GetHandleSize(h), 72);
    EXPECT_EQ(std::string(*h, 72), StateIDBytes(true, "TX", "74-1234567", "U-1"));
    CloseResFile(ref);
}

TEST_F(UtilitiesStateIDs, NoCompanyMeansNoIds) {
    Str255 second("garbage");
    EXPECT_EQ(UTILITIES_RETURNSTATEID("NY", second).utf8(), "");  // no company file
    EXPECT_EQ(second.utf8(), "");
    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
    second = Str255("garbage");
    EXPECT_EQ(UTILITIES_RETURNSTATEID("NY", second).utf8(), "");  // no defaults
    EXPECT_EQ(second.utf8(), "");
}

// ---------------------------------------------------------------------------
// Accumulator formulas

namespace {

CombArr Filled(SmallInt seed) {
    CombArr f{};
    for (int k = 0; k < kCombTerms; ++k) {
        f.a[k] = SmallInt(seed + k);
        f.b[k] = SmallInt(seed + 100 + k);
        f.c[k] = SmallInt(-seed - k);
    }
    return f;
}

bool Same(const CombArr& x, const CombArr& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

TEST(UtilitiesFormulas, ListFormIsReadThreeNumbersATerm) {
    struct Case {
        const char* text;
        std::vector<std::array<SmallInt, 3>> terms;
    };
    const Case cases[] = {
        {"1,2,3,4,5,6,", {{1, 2, 3}, {4, 5, 6}}},
        {"1,2,3", {{1, 2, 0}}},  // a number without "," after it is ignored
        {"7,-2,30000,", {{7, -2, 30000}}},
        {"1,,3,x,", {{1, 0, 3}, {0, 0, 0}}},  // empty and unreadable numbers count as 0
        {"1,2,99999,", {{1, 2, 0}}},          // no SmallInt: 0, never wrapped
    };
    for (const Case& c : cases) {
        CombArr formula = Filled(9);
        UTILITIES_CONVERTCOMBARR(c.text, formula);
        CombArr expected{};
        for (std::size_t k = 0; k < c.terms.size(); ++k) {
            expected.a[k] = c.terms[k][0];
            expected.b[k] = c.terms[k][1];
            expected.c[k] = c.terms[k][2];
        }
        EXPECT_TRUE(Same(formula, expected)) << c.text;
    }
}

TEST(UtilitiesFormulas, ReferencesSelectOnlyBlocksHeld) {
    GLOBALVARIABLES_RESETALL();
    const CombArr first = Filled(1);
    const CombArr second = Filled(2);

    Str255 field;
    UTILITIES_CONVERTCOMBBACK(field, first, 0);
    ASSERT_FALSE(field.empty());
    for (char ch : field.bytes()) {
        EXPECT_TRUE(ch >= '0' && ch <= '9') << field.utf8();
    }
    CombArr read{};
    UTILITIES_CONVERTCOMBARR(field, read);
    EXPECT_TRUE(Same(read, first));

    // Writing again through the same reference keeps the text and replaces the block.
    const Str255 kept = field;
    UTILITIES_CONVERTCOMBBACK(field, second, 0);
    EXPECT_EQ(field, kept);
    UTILITIES_CONVERTCOMBARR(field, read);
    EXPECT_TRUE(Same(read, second));

    // A second field gets a block of its own.
    Str255 other;
    UTILITIES_CONVERTCOMBBACK(other, first, 0);
    EXPECT_NE(other.utf8(), field.utf8());
    UTILITIES_CONVERTCOMBARR(field, read);
    EXPECT_TRUE(Same(read, second));

    // Empty text, 0, and digits that are no reference held (such as an address
    // in memory written out by an older program) give an empty formula.
    const char* nothing[] = {"", "0", "4097", "140737488355328", "99999999999999999999"};
    for (const char* text : nothing) {
        read = Filled(5);
        UTILITIES_CONVERTCOMBARR(text, read);
        EXPECT_TRUE(Same(read, CombArr{})) << text;
    }

    // A list-form field that is written gets a block of its own too.
    Str255 listForm("1,2,3,");
    UTILITIES_CONVERTCOMBBACK(listForm, first, 0);
    EXPECT_NE(listForm.utf8(), "1,2,3,");
    UTILITIES_CONVERTCOMBARR(listForm, read);
    EXPECT_TRUE(Same(read, first));

    // The blocks live for the run: the reset of the globals forgets them.
    GLOBALVARIABLES_RESETALL();
    read = Filled(5);
    UTILITIES_CONVERTCOMBARR(field, read);
    EXPECT_TRUE(Same(read, CombArr{}));
}

// ---------------------------------------------------------------------------
// Small text helpers

TEST(Utilities, CopyOSType) {
    EXPECT_EQ(UTILITIES_COPYOSTYPE("DivA"), FourCC("DivA"));
    EXPECT_EQ(UTILITIES_COPYOSTYPE("DivA"), 0x44697641u);
    EXPECT_EQ(UTILITIES_COPYOSTYPE("PayC and more"), FourCC("PayC"));
    EXPECT_EQ(UTILITIES_COPYOSTYPE("ab"), FourCC("ab  "));
    EXPECT_EQ(UTILITIES_COPYOSTYPE(""), FourCC("    "));
}

TEST(Utilities, ValidString) {
    struct Case {
        const char* text;
        bool allowPoint;
        bool valid;
        const char* after;
    };
    const Case cases[] = {
        {"", false, false, ""},
        {"123", false, true, "123"},
        {"-12-3", false, true, "-12-3"},
        {"12.5", false, false, ""},
        {"12.5", true, true, "12.5"},
        {"12a", true, false, ""},
        {" 1", true, false, ""},
    };
    for (const Case& c : cases) {
        Str255 text(c.text);
        EXPECT_EQ(UTILITIES_VALIDSTRING(text, c.allowPoint, true), c.valid) << c.text;
        EXPECT_EQ(text.utf8(), c.after) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Text fitting and long texts, measured in a monospaced font

namespace {

class UtilitiesText : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetDrawingForTesting();
        GetPort(&saved_);
        port_ = platform::NewRecordingPort(Rect{0, 0, 400, 600});
        SetPort(port_);
        TextFont(kFontIDCourier);
        TextSize(10);
        w_ = CharWidth('a');
        ASSERT_GT(w_, 1);
    }
    void TearDown() override {
        SetPort(saved_);
        platform::DisposePort(port_);
    }
    // The texts drawn, with the pen (v, h) where each began.
    std::vector<std::tuple<std::string, int, int>> Drawn() const {
        std::vector<std::tuple<std::string, int, int>> texts;
        for (const platform::DrawOp& op : platform::DrawOps(port_))
            if (op.op == "Text") texts.emplace_back(op.text, op.from.v, op.from.h);
        return texts;
    }
    GrafPtr saved_ = nullptr;
    GrafPtr port_ = nullptr;
    SmallInt w_ = 0;
};

}  // namespace

TEST_F(UtilitiesText, LongStringsBreakAtBlanksIntoThreeLines) {
    SmallInt width = SmallInt(10 * w_ + 30);  // ten characters and the 30-point margin
    SmallInt v = 100;
    UTILITIES_WRITELONGSTRING("aaaa bbbb cccc dddd eeee ffff gggg", width, v, 10, 12);
    using Line = std::tuple<std::string, int, int>;
    EXPECT_EQ(Drawn(), (std::vector<Line>{{"aaaa bbbb ", 100, 10},
                                          {"cccc dddd ", 112, 30},
                                          {"eeee ffff gggg", 124, 30}}));  // the rest is not fitted
    EXPECT_EQ(v, 124);
    EXPECT_EQ(width, SmallInt(10 * w_ + 30));

    // A text that fits exactly stays on one line; v does not move.
    platform::ClearDrawOps(port_);
    v = 100;
    UTILITIES_WRITELONGSTRING("aaaa bbbbb", width, v, 10, 12);
    EXPECT_EQ(Drawn(), (std::vector<Line>{{"aaaa bbbbb", 100, 10}}));
    EXPECT_EQ(v, 100);

    // Two lines.
    platform::ClearDrawOps(port_);
    UTILITIES_WRITELONGSTRING("aaaa bbbb cccc", width, v, 10, 12);
    EXPECT_EQ(Drawn(), (std::vector<Line>{{"aaaa bbbb ", 100, 10}, {"cccc", 112, 30}}));
    EXPECT_EQ(v, 112);

    // A word with no blank at which it fits is drawn whole.
    platform::ClearDrawOps(port_);
    v = 100;
    UTILITIES_WRITELONGSTRING("abcdefghijklmnopqrstuvwxyz", width, v, 10, 12);
    EXPECT_EQ(Drawn(), (std::vector<Line>{{"abcdefghijklmnopqrstuvwxyz", 100, 10}}));
    EXPECT_EQ(v, 100);
}

TEST_F(UtilitiesText, ShrinkStringAppendsAnEllipsis) {
    const Rect tenChars{0, 50, 20, SmallInt(50 + 16 + 10 * w_)};
    struct Case {
        const char* text;
        const char* fitted;
    };
    const Case cases[] = {
        {"abcdefghi", "abcdefghi"},            // narrower than the usable width
        {"abcdefghij", "abcdefg..."},          // exactly as wide: shortened all the same
        {"abcdefghijklmnopqrstuvwxyz", "abcdefg..."},
        {"", ""},
    };
    for (const Case& c : cases) {
        Str255 text(c.text);
        UTILITIES_SHRINKSTRING(text, tenChars);
        EXPECT_EQ(text.utf8(), c.fitted) << c.text;
    }
    Str255 text("abcdef");
    UTILITIES_SHRINKSTRING(text, Rect{0, 0, 20, SmallInt(16 + 2 * w_)});  // not even "..." fits
    EXPECT_EQ(text.utf8(), "...");
}

TEST_F(UtilitiesText, ShrinkStringFixedTriesCondensedTypeFirst) {
    TextFace(condense);
    const SmallInt condensed = CharWidth('a');
    TextFace(normal);
    ASSERT_LT(condensed, w_);
    const SmallInt left = 50;
    const SmallInt right = SmallInt(left + 16 + 10 * w_);

    Str255 text("abcdefghi");  // fits as it is: the face stays plain
    UTILITIES_SHRINKSTRINGFIXED(text, left, right);
    EXPECT_EQ(text.utf8(), "abcdefghi");
    EXPECT_EQ(port_->txFace, normal);

    text = Str255("abcdefghij");  // fits in condensed type
    UTILITIES_SHRINKSTRINGFIXED(text, left, right);
    EXPECT_EQ(text.utf8(), "abcdefghij");
    EXPECT_EQ(port_->txFace, condense);

    TextFace(normal);
    text = Str255("abcdefghijklmnopqrstuvwxyz");  // shortened in condensed type
    UTILITIES_SHRINKSTRINGFIXED(text, left, right);
    const std::size_t kept = std::size_t(10 * w_ / condensed - 3);
    EXPECT_EQ(text.utf8(), std::string("abcdefghijklmnopqrstuvwxyz").substr(0, kept) + "...");
    EXPECT_EQ(port_->txFace, condense);
}
