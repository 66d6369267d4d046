// Automation plug-ins: a shared library in the plug-ins folder, flagged by
// 'PyCf' 1, is called at its hooks with the parameter block laid out byte for
// byte; the first non-zero answer of a module that ran counts (a quit is
// vetoed by -1), one whose code cannot be loaded is named and answers nothing;
// nothing is loaded from another folder or through a link that leads out of
// the folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/Modulator.h"
#include "company/EZEntryEditor.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

// Paths are relative to the scratch home and carry no leading slash, so users join them with
// home() + "/".
const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kPlugIns = kPayroll + "/Plug-Ins ƒ";
const std::string kTaxTables = kPayroll + "/Tax Tables ƒ";

// One call as the test plug-in recorded it.
struct Call {
    // The name that the plug-in wrote into its own log record, not the name the test passed to
    // install.
    std::string module;
    // Raw copy of the parameter block, 536 bytes once calls() has filled it; the accessors below
    // index it without a bounds check.
    std::vector<uint8_t> block;
    // Copies with memcpy because the block is packed: the doubles start at 452, which is not a
    // multiple of 8, so reading through a cast pointer would be misaligned.
    template <typename T>
    T at(std::size_t offset) const {
        T v{};
        std::memcpy(&v, block.data() + offset, sizeof v);
        return v;
    }
    // Reads a Pascal string: the byte at offset holds the length and the characters follow it, so
    // a length of 0 gives an empty string.
    std::string text(std::size_t offset) const {
        return std::string(reinterpret_cast<const char*>(block.data() + offset + 1), block[offset]);
    }
};

// Fixture that talks to the test plug-in through environment variables: one names the log it
// appends to, another scripts its answers. A test installs modules, lists them with AddPlugIn or
// BuildPlugInLists, runs a hook and then reads the log with calls().
class Plugins : public ScratchHome {
protected:
    // The folders have to exist before LocatePayrollFolders looks for them, and the base SetUp has
    // to come first because home() is used for every path.
    void SetUp() override {
        ScratchHome::SetUp();
        fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
        fs::create_directories(home() + "/" + kPlugIns);
        fs::create_directories(home() + "/" + kTaxTables);
        // The forms program's folder, so that start-up does not ask for it.
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        // Slot 5 is the plug-ins folder and slot 6 the tax-tables folder. install() takes its
        // folder id from these slots, so a zero here would send the module files somewhere else.
        ASSERT_NE(GLOBALVARIABLES_ALTVREFS[5], 0);
        ASSERT_NE(GLOBALVARIABLES_ALTVREFS[6], 0);
        logPath = home() + "/plugin.log";
        setenv("PAYROLL_TEST_PLUGIN_LOG", logPath.c_str(), 1);
        // An answer script left in the environment would change the results of tests that expect
        // the plug-in to leave the block alone.
        unsetenv("PAYROLL_TEST_PLUGIN_ANSWERS");
    }
    // Environment variables outlive a test within one process, so each one a test may set is
    // removed here, including the answer offset that just the Modules menu test uses.
    void TearDown() override {
        modulator::ClearPlugInLists();
        unsetenv("PAYROLL_TEST_PLUGIN_LOG");
        unsetenv("PAYROLL_TEST_PLUGIN_ANSWERS");
        unsetenv("PAYROLL_TEST_PLUGIN_ANSWER_AT");
        ScratchHome::TearDown();
    }
    // Returns the built test library as bytes; if the file cannot be opened the result is empty,
    // which install() turns into a failure.
    static std::string LibraryBytes() {
        std::ifstream in(PAYROLL_TEST_PLUGIN, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A module file: its data fork (the library unless given) and 'PyCf' 1.
    void install(const std::string& name, LongInt flags, int slot = 5, const std::string* data = nullptr) {
        // The steps build on each other: HCreate makes the file with its type and creator, the
        // stream fills the data fork, and addFlags then adds the resource. A failed ASSERT leaves
        // just this helper, not the calling test.
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[slot];
        ASSERT_EQ(HCreate(0, folder, Str255(name), FourCC("DivA"), FourCC("PMPi")), noErr);
        const std::string bytes = data ? *data : LibraryBytes();
        // A null data pointer means the real library, which must not be empty; a pointer to an
        // empty string is a deliberate module without code and passes unchecked.
        if (!data) {
            ASSERT_FALSE(bytes.empty()) << PAYROLL_TEST_PLUGIN;
        }
        std::ofstream(platform::PathOfDirID(folder) + "/" + name, std::ios::binary) << bytes;
        addFlags(name, folder, flags);
    }
    void addFlags(const std::string& name, LongInt folder, LongInt flags) {
        HCreateResFile(0, folder, Str255(name));
        SmallInt ref = HOpenResFile(0, folder, Str255(name), fsRdWrPerm);
        ASSERT_NE(ref, -1);
        Handle h = NewHandle(4);
        // Stores the flags most significant byte first, whatever the host's order: 1 << 2 becomes
        // 00 00 00 04. The unsigned cast keeps the shift free of sign extension.
        for (int b = 0; b < 4; ++b) (*h)[b] = char(LongWord(flags) >> (24 - 8 * b));
        // From here the handle belongs to the open resource file, so it is not disposed of;
        // CloseResFile writes it out.
        AddResource(h, FourCC("PyCf"), 1, "");
        CloseResFile(ref);
    }
    // The script is a list of name=number pairs separated by semicolons, such as "A=0;B=-1"; a
    // module that is not listed leaves its answer as it found it.
    void answers(const std::string& spec) { setenv("PAYROLL_TEST_PLUGIN_ANSWERS", spec.c_str(), 1); }
    // Parses the log as records of one length byte, the module name and 536 block bytes. A missing
    // log ends the loop at once and gives an empty list.
    std::vector<Call> calls() {
        std::vector<Call> out;
        std::ifstream in(logPath, std::ios::binary);
        for (int length; (length = in.get()) != EOF;) {
            Call c;
            c.module.resize(std::size_t(length));
            in.read(c.module.data(), length);
            // The size is the sum of the layout: 8 bytes of header, 12 names of 33 bytes up to
            // 404, 12 short folder ids up to 428, six long words up to 452, four doubles up to
            // 484, then the font name and the closing numbers.
            c.block.resize(536);
            in.read(reinterpret_cast<char*>(c.block.data()), 536);
            out.push_back(c);
        }
        // Removing the log makes every call return just the runs since the previous one, so a
        // second calls() without a run in between is empty.
        fs::remove(logPath);
        return out;
    }
    std::string logPath;
};

TEST_F(Plugins, QuitIsVetoedAndTheBlockIsLaidOutByteForByte) {
    // Flag bit n stands for hook -(n + 1), so bit 2 selects the quit hook -3.
    install("Veto", 1 << 2);  // hook -3
    ASSERT_TRUE(modulator::AddPlugIn("Veto"));
    answers("Veto=-1");

    // Four different bytes, so a swapped or shortened field would show up.
    GLOBALVARIABLES_SYSVREFNUM = 0x01020304;
    DefaultBlock& d = TheDefaults();
    d.fileNames[0] = "Check Register";
    // Entry 7 of the defaults must not reach the block: the name of the current file takes its
    // place, at 8 + 7 * 33 = 239.
    d.fileNames[7] = "NONE";
    d.fileNames[10] = "W-2 Layout Two";
    d.fileNames[11] = "Never Passed";
    d.reportFontName = "Helvetica";
    d.reportFontSize = 12;
    GLOBALVARIABLES_G_CURRENTFILENAME = "Doe, Jane";
    // The high half differs from the low half on purpose, because the block's folder ids have 16
    // bits and 0x7777ABCD must arrive as 0xABCD.
    GLOBALVARIABLES_ALTVREFS[1] = 0x7777ABCD;
    // Set to a non-zero value so that the zero expected in the block's folder entry 11 proves the
    // slot is left out.
    GLOBALVARIABLES_ALTVREFS[11] = 0x1234;
    GLOBALVARIABLES_USEPP = true;
    // Larger than the signed 32-bit maximum of 2147483647, so the date has to be handled as
    // unsigned.
    GLOBALVARIABLES_TODAYSDATE2 = 3000000000u;
    GLOBALVARIABLES_TODAYSDATE = 5;
    GLOBALVARIABLES_CHECKNUMBER = 1042;
    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(16);
    // A menu of the test's own, to find out whether the menu bar survives the run.
    InsertMenu(NewMenu(500, Str255("Extra")), 0);

    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookQuit), -1);
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    EXPECT_NE(GetMenuHandle(500), nullptr);  // the menu bar is back

    const std::vector<Call> seen = calls();
    ASSERT_EQ(seen.size(), 1u);
    const Call& c = seen[0];
    EXPECT_EQ(c.module, "Veto");
    EXPECT_EQ(c.at<int32_t>(0), 0x01020304);
    EXPECT_EQ(c.at<int32_t>(4), 0);
    EXPECT_EQ(c.text(8), "Check Register");
    EXPECT_EQ(c.text(8 + 7 * 33), "Doe, Jane");
    EXPECT_EQ(c.text(8 + 10 * 33), "W-2 Layout Two");
    EXPECT_EQ(c.block[8 + 11 * 33], 0);  // entry 11 is not filled
    EXPECT_EQ(c.at<int16_t>(404 + 2 * 0), int16_t(GLOBALVARIABLES_ALTVREFS[0] & 0xFFFF));
    EXPECT_EQ(c.at<int16_t>(404 + 2 * 1), int16_t(0xABCD));
    EXPECT_EQ(c.at<int16_t>(404 + 2 * 5), int16_t(GLOBALVARIABLES_ALTVREFS[5] & 0xFFFF));
    // Entry 7 repeats the folder of slot 1, not that of slot 7.
    EXPECT_EQ(c.at<int16_t>(404 + 2 * 7), int16_t(0xABCD));  // the employee folder
    EXPECT_EQ(c.at<int16_t>(404 + 2 * 11), 0);
    for (std::size_t offset = 428; offset < 452; offset += 4) EXPECT_EQ(c.at<uint32_t>(offset), 0u) << offset;
    EXPECT_EQ(c.at<double>(452), -3.0);
    // The answer field starts at 1.0. The log shows it although the module answered -1, so the
    // plug-in records the block before it writes its answer.
    EXPECT_EQ(c.at<double>(460), 1.0);
    EXPECT_EQ(c.at<double>(468), 0.0);
    EXPECT_EQ(c.at<double>(476), 0.0);
    EXPECT_EQ(c.text(484), "Helvetica");
    EXPECT_EQ(c.at<int16_t>(518), 12);
    EXPECT_EQ(c.at<uint32_t>(520), 3000000000u);
    EXPECT_EQ(c.at<int32_t>(524), 1042);
    EXPECT_EQ(c.at<uint32_t>(528), 0u);
    EXPECT_EQ(c.at<uint32_t>(532), 0u);

    // Without the pay-period date the check date is today's date.
    GLOBALVARIABLES_USEPP = false;
    answers("");
    // With an empty script the module leaves the initial 1.0 in place, and that is what the hook
    // returns.
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookQuit), 1);
    EXPECT_EQ(calls().at(0).at<uint32_t>(520), 5u);
}

TEST_F(Plugins, FirstNonZeroAnswerCounts) {
    install("A", 1 << 2);
    install("B", 1 << 2);
    struct Case {
        const char* what;
        const char* answers;
        bool withB;
        SmallInt expected;
    };
    // A zero lets the next module decide, and any other answer settles the result. Fractions are
    // cut towards zero, numbers outside the 16-bit range stop at its ends, and a NaN counts as the
    // untouched 1.
    const Case cases[] = {
        {"0 then -1", "A=0;B=-1", true, -1},
        {"2 then -1", "A=2;B=-1", true, 2},
        {"-1.7 is cut to -1", "A=-1.7", false, -1},
        {"-0.9 is cut to 0", "A=-0.9", false, 0},
        {"left at 1.0", "", false, 1},
        {"beyond the range", "A=1e9", false, 32767},
        {"below the range", "A=-1e9", false, -32768},
        {"no number", "A=nan", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The module files stay installed for all cases and just the lists are rebuilt; otherwise
        // B would still be listed in the cases that want A alone.
        modulator::ClearPlugInLists();
        // Modules run in the order they were added, so A answers before B; with A=2 and B=-1 the
        // result is 2.
        ASSERT_TRUE(modulator::AddPlugIn("A"));
        if (c.withB) {
            ASSERT_TRUE(modulator::AddPlugIn("B"));
        }
        answers(c.answers);
        EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookQuit), c.expected);
        EXPECT_EQ(calls().size(), c.withB ? 2u : 1u);  // every flagged module runs
    }
}

TEST_F(Plugins, HooksRunOnlyTheModulesFlaggedForThem) {
    install("Start", 1);                 // hook -1 only
    install("Poster", (1 << 1) | (1 << 3)); // hooks -2 and -4
    install("Zero", 0);
    ASSERT_TRUE(modulator::AddPlugIn("Start"));
    ASSERT_TRUE(modulator::AddPlugIn("Poster"));
    // A module without any hook flag is refused, so the count below stays at 2.
    EXPECT_FALSE(modulator::AddPlugIn("Zero"));
    EXPECT_EQ(modulator::PlugInCount(), 2);

    // With no module flagged for the hook the result is 0, unlike the 1 that comes back when a
    // module ran and left its answer alone.
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookQuit), 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookStartUp), 1);
    std::vector<Call> seen = calls();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].module, "Start");
    EXPECT_EQ(seen[0].at<double>(452), -1.0);

    // Reprinting a check: the posting and calculation hooks stay quiet.
    GLOBALVARIABLES_IMREPRINTINGACHECK = true;
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookCheckPosting), 0);
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookCalculation), 0);
    EXPECT_TRUE(calls().empty());
    // Clearing the flag makes the same module answer again, which shows that the silence above
    // came from the reprint and not from its hook flags.
    GLOBALVARIABLES_IMREPRINTINGACHECK = false;
    answers("Poster=-1");
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookCheckPosting), -1);
    EXPECT_EQ(calls().size(), 1u);
    // Hooks outside -1 to -5 run nothing.
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(-6), 0);
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(0), 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Plugins, NothingIsLoadedFromOutsideThePlugInsFolder) {
    // A module of that name in the tax-tables folder is never taken.
    install("Tables", 1 << 2, 6);
    EXPECT_FALSE(modulator::AddPlugIn("Tables"));
    EXPECT_FALSE(modulator::AddPlugIn(".."));
    EXPECT_FALSE(modulator::AddPlugIn("Missing"));
    // The file does exist at the end of this relative path, so the empty result means the path was
    // turned down, not that nothing was found.
    EXPECT_TRUE(modulator::PlugInLibraryPath("../Tax Tables ƒ/Tables").empty());

    // A link inside the folder that leads to a library outside it.
    std::ofstream(home() + "/outside.so", std::ios::binary) << LibraryBytes();
    fs::create_symlink(home() + "/outside.so", home() + "/" + kPlugIns + "/Linked");
    addFlags("Linked", GLOBALVARIABLES_ALTVREFS[5], 1 << 2);
    // The result is left open on purpose: whether the link gets listed does not matter as long as
    // its code is not run.
    modulator::AddPlugIn("Linked");
    EXPECT_TRUE(modulator::PlugInLibraryPath("Linked").empty());
    // Scripts a veto under both the link's name and the target's, so the library would be noticed
    // under either one.
    answers("outside.so=-1;Linked=-1");
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookQuit), 0);
    EXPECT_TRUE(calls().empty());

    // The path of a real plug-in lies inside the folder.
    install("Inside", 1 << 2);
    const std::string path = modulator::PlugInLibraryPath("Inside");
    ASSERT_FALSE(path.empty());
    // Compared with the canonical folder because the returned path has its links resolved, and the
    // scratch home may itself lie behind one.
    EXPECT_EQ(fs::path(path).parent_path(), fs::canonical(home() + "/" + kPlugIns));
}

TEST_F(Plugins, CodeThatCannotBeLoadedIsNamedInTheLogAndVetoesNothing) {
    // The log file has to be set up before the hooks run, since the messages checked at the end
    // are read from it.
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    const std::string garbage = "this is no library";
    const std::string empty;
    install("Broken", 1 << 4, 5, &garbage);  // hook -5
    install("Empty", 1 << 4, 5, &empty);
    install("Guard", 1 << 4);
    struct Case {
        const char* what;
        std::vector<const char*> modules;
        const char* answers;
        SmallInt expected;
        int runs;
    };
    const Case cases[] = {
        {"no code at all", {"Empty"}, "", 0, 0},
        {"code that cannot be loaded", {"Broken"}, "", 0, 0},
        {"a module after it still vetoes", {"Broken", "Guard"}, "Guard=-1", -1, 1},
        {"a module after it that allows", {"Broken", "Guard"}, "Guard=0", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modulator::ClearPlugInLists();
        for (const char* m : c.modules) {
            // Listing succeeds even for broken or empty modules because it depends on the flags;
            // the code matters when the hook runs.
            ASSERT_TRUE(modulator::AddPlugIn(m));
        }
        answers(c.answers);
        // A module that did not run contributes 0 and not the untouched 1, so it cannot settle the
        // result ahead of Guard.
        EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookPaycheckDeletion), c.expected);
        EXPECT_EQ(calls().size(), std::size_t(c.runs));
    }
    // The module that could not be loaded is named each time it was passed over;
    // one without code is not a failure.
    std::ifstream in(home() + "/Documents/Zeruvu Debug Log.txt", std::ios::binary);
    std::ostringstream log;
    log << in.rdbuf();
    const std::string line = "Plug-in \"Broken\" not loaded: its code cannot be loaded; it was not run\n";
    std::size_t seen = 0;
    for (std::size_t at = log.str().find(line); at != std::string::npos; at = log.str().find(line, at + 1)) ++seen;
    // Three of the four cases list Broken, and each runs the hook once.
    EXPECT_EQ(seen, 3u);
    EXPECT_EQ(log.str().find("Empty"), std::string::npos);
}

TEST_F(Plugins, ListsAreBuiltFromTheCalculationModulesOfPayrollLists) {
    // 0x25 is 32 + 4 + 1. Bit b becomes the hook entry 10002 + b, so this module should give
    // 10002, 10004 and 10007.
    install("Quiet", 0x25);  // bits 0, 2 and 5
    install("Zero", 0);
    install("Veto", 1 << 2);
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    ASSERT_EQ(CARBONSUPPORT_CREATE(Str255(kPayrollListsName), defaults, FourCC("DivA"), FourCC("PrFl")), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255(kPayrollListsName), defaults, &ref), noErr);
    // Kind 5 marks a calculation module. Master List has another kind, Missing has no file and
    // Zero has no flags, so just Quiet and Veto should survive, in file order.
    for (auto [name, kind] : {std::pair{"Quiet", 5}, std::pair{"Master List", 3}, std::pair{"Missing", 5},
                              std::pair{"Zero", 5}, std::pair{"Veto", 5}}) {
        FileDefaults rec;
        rec.name = name;
        rec.dirID = GLOBALVARIABLES_ALTVREFS[5];
        rec.flag = false;
        rec.kind = SmallInt(kind);
        LongInt count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "FileDefaults"), noErr);
    }
    FSClose(ref);

    modulator::BuildPlugInLists();
    std::vector<std::string> names;
    // The lists are chained through handles, hence the double dereference; the loop ends at a null
    // next.
    for (ModuleRec** m = GLOBALVARIABLES_FIRSTMODULE; m; m = (**m).next) {
        names.push_back((**m).name.utf8());
        EXPECT_EQ((**m).folder, GLOBALVARIABLES_ALTVREFS[5]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Quiet", "Veto"}));
    std::vector<std::pair<std::string, SmallInt>> hooks;
    // This list holds one entry per flag and not per module, so Quiet appears three times.
    for (ModuleInMemRec** r = GLOBALVARIABLES_FIRSTAUTOMODULEINMEM; r; r = (**r).next) {
        hooks.emplace_back((**r).name.utf8(), (**r).id);
        EXPECT_FALSE((**r).holdsTable);
    }
    const std::vector<std::pair<std::string, SmallInt>> expected = {
        {"Quiet", 10002}, {"Quiet", 10004}, {"Quiet", 10007}, {"Veto", 10004}};
    EXPECT_EQ(hooks, expected);

    // A rebuild replaces the lists.
    modulator::BuildPlugInLists();
    // The count is of modules, not of hook entries; appending instead of replacing would give 4.
    EXPECT_EQ(modulator::PlugInCount(), 2);
    answers("Quiet=0;Veto=-1");
    EXPECT_EQ(MODULATOR_RUNAUTOMODULE(kHookQuit), -1);
    modulator::ClearPlugInLists();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTMODULE, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTAUTOMODULEINMEM, nullptr);
}

// The Modules menu runs a module of the plug-ins folder with its own name in
// the block and tells whether it changed the employee (the first number left
// at -1); a module elsewhere, or missing, is named in alert 1239 and not run.
TEST_F(Plugins, TheModulesMenuRunsOnlyModulesOfThePlugInsFolder) {
    // No hook flag is needed for a module that is run from the menu.
    install("Menu Module", 0);
    install("Tax Module", 0, 6);
    MenuRef menu = NewMenu(74, Str255("Modules"));
    // The order fixes the item numbers used below: 2 is the module in the wrong folder and 3 the
    // one without a file.
    for (const char* item : {"Menu Module", "Tax Module", "Missing"}) AppendMenu(menu, Str255(item));
    GLOBALVARIABLES_THEMENU[17] = menu;
    GLOBALVARIABLES_G_CURRENTFILENAME = PStr<32>("Untitled");
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (SmallInt item : {2, 3}) {
        // The button press is scripted before the call, because the alert comes up and is answered
        // inside it.
        user.alertButton(1);
        MAINMENUS_HANDLEMODULES(item);
        const platform::ShownAlert* alert = user.lastAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertID, 1239);
        std::string shown;
        for (const std::string& t : alert->texts) shown += t;
        EXPECT_NE(shown.find(item == 2 ? "\"Tax Module\"" : "\"Missing\""), std::string::npos) << shown;
        EXPECT_TRUE(calls().empty());
    }
    // Makes the plug-in write its answer at offset 452, the first number of the block, instead of
    // its usual place.
    setenv("PAYROLL_TEST_PLUGIN_ANSWER_AT", "452", 1);
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[5];
    spec.name = Str63("Menu Module");
    for (const auto& [answer, changed] : {std::pair{"-1", true}, std::pair{"0.5", false}}) {
        answers(std::string("Menu Module=") + answer);
        EXPECT_EQ(MAINMENUS_RUNMODULE(spec), changed) << answer;
        const std::vector<Call> made = calls();
        ASSERT_EQ(made.size(), 1u);
        PassedDataRec block{};
        std::memcpy(&block, made[0].block.data(), sizeof block);
        // Name entry 11, which the hook runs leave empty, carries the module's own name here.
        EXPECT_EQ(Packed(block.fileNames[11]).utf8(), "Menu Module");
        EXPECT_EQ(Packed(block.hook), 0.0);
        EXPECT_EQ(Packed(block.answer), -1.0);  // no employee is loaded
    }
    // The global is cleared before the menu is disposed of, so it does not point at a released
    // menu.
    GLOBALVARIABLES_THEMENU[17] = nullptr;
    DisposeMenu(menu);
}

}  // namespace
