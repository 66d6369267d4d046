// A company whose file cannot be read (its companion "._name", which holds
// the Finder information and the resource fork, is damaged, or its resource
// fork is) is not listed by the company choice, which names it and says why
// in an alert; the diagnostic log says so too, and nothing of it is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

const std::string kPayrollDir = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayrollDir + "/Defaults ƒ";
const std::string kLogFile = "Documents/Zeruvu Debug Log.txt";

std::vector<std::string> gLoaded;
bool RecordLoad(const Str255& name, bool) {
    gLoaded.push_back(name.utf8());
    return true;
}
int gEndRuns = 0;
void CountEndRun() { ++gEndRuns; }

void PutBE(std::string& b, uint32_t v, int size) {
    for (int k = size - 1; k >= 0; --k) b.push_back(char(uint8_t(v >> (8 * k))));
}

// A companion (AppleDouble version 2) with a Finder info entry (type 'PayC',
// creator 'DivA') and a resource fork entry holding `fork`.
std::string CompanionWithFork(const std::string& fork) {
    std::string b;
    PutBE(b, 0x00051607, 4);
    PutBE(b, 0x00020000, 4);
    b.append(16, '\0');
    PutBE(b, 2, 2);
    const uint32_t finderAt = 26 + 2 * 12;
    PutBE(b, 9, 4);
    PutBE(b, finderAt, 4);
    PutBE(b, 32, 4);
    PutBE(b, 2, 4);
    PutBE(b, finderAt + 32, 4);
    PutBE(b, uint32_t(fork.size()), 4);
    b += "PayCDivA";
    b.append(24, '\0');
    return b + fork;
}

const std::string kNoCompanion = "(no companion)";
const std::string kNoCompanyFile = "(no company file)";

class UnreadableCompany : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        gLoaded.clear();
        gEndRuns = 0;
        initutils::SetEndRunHandlerForTesting(&CountEndRun);
        unsetenv(newprefs::kDefaultPasswordVariable);
        newprefs::SetFastPasswordHashingForTesting(true);
        fs::create_directories(home() + "/" + kDefaultsDir);
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        ASSERT_TRUE(LocatePayrollFolders());
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
        ASSERT_TRUE(LoadProgramDefaults());
        TheDefaults().prefFlags |= 1 << pfNoPassword;
        initutils::CompanyChoiceHooks().loadStartupCompany = &RecordLoad;
    }
    void TearDown() override {
        initutils::SetEndRunHandlerForTesting(nullptr);
        ScratchHome::TearDown();
    }
    // A company as the program makes it: its file with the marker 'v10v' 128
    // in the defaults folder and its folder in the payroll folder.
    void company(const std::string& name) {
        const Str255 file(name.c_str());
        const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
        ASSERT_EQ(HCreate(0, defaults, file, FourCC("DivA"), FourCC("PayC")), noErr);
        HCreateResFile(0, defaults, file);
        const SmallInt ref = HOpenResFile(0, defaults, file, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        AddResource(NewHandle(4), FourCC("v10v"), 128, "");
        CloseResFile(ref);
        writeFile(kDefaultsDir + "/" + name, "its record");
        fs::create_directories(home() + "/" + kPayrollDir + "/" + name);
    }
    std::string companion(const std::string& name) const { return kDefaultsDir + "/._" + name; }
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const platform::ShownAlert& a : platform::ShownAlerts())
            texts.push_back((a.kind == kAlertStopAlert ? "stop: " : "other: ") + (a.texts.empty() ? "" : a.texts[0]));
        return texts;
    }
    // Every file and folder below the payroll folder with its bytes.
    std::vector<std::string> snapshot() const {
        std::vector<std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator(home() + "/" + kPayrollDir)) {
            std::string line = e.path().string();
            if (e.is_regular_file()) line += "=" + readFile(fs::relative(e.path(), home()).string());
            entries.push_back(line);
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

// The smallest damage of each kind: the companion is no companion at all, or
// a sound companion holds a resource fork that is not one.
TEST_F(UnreadableCompany, IsNamedWithItsReasonAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::string companionBytes;
        std::string alert;
    };
    const std::vector<Case> cases = {
        // The companion is no companion at all.
        {"Acme", "damaged",
         "stop: The company \"Acme\" could not be read and is not listed: the file \"._Acme\" holding its resource "
         "fork is damaged (error -36). Its files have been left as they are."},
        // A sound companion whose resource fork is not one.
        {"Apex", CompanionWithFork(std::string(300, '\x7F')),
         "stop: The company \"Apex\" could not be read and is not listed: its resource fork is damaged (error "
         "-199). Its files have been left as they are."},
        // No companion at all (kNoCompanion): the company file is a bare data fork.
        {"Ajax", kNoCompanion,
         "stop: The company \"Ajax\" could not be read and is not listed: the file \"._Ajax\" holding its "
         "resource fork is missing (error -43). Its files have been left as they are."},
        // The company file and its companion deleted (kNoCompanyFile): its folder, with its folder set, is there.
        {"Alto", kNoCompanyFile,
         "stop: The company \"Alto\" could not be read and is not listed: its company file \"Alto\" is missing "
         "from the \"Defaults ƒ\" folder (error -43). Its files have been left as they are."},
    };
    company("Baker");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ResetDialogsForTesting();
        company(c.name);
        if (c.companionBytes == kNoCompanion) {
            fs::remove(home() + "/" + companion(c.name));
        } else if (c.companionBytes == kNoCompanyFile) {
            fs::remove(home() + "/" + companion(c.name));
            fs::remove(home() + "/" + kDefaultsDir + "/" + c.name);
            fs::create_directories(home() + "/" + kPayrollDir + "/" + c.name + "/Employee Files ƒ");
        } else
            writeFile(companion(c.name), c.companionBytes);
        const std::vector<std::string> before = snapshot();
        gLoaded.clear();

        user.waitAlert().alertButton(1).waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        EXPECT_TRUE(INITUTILS_SWITCHSTARTUP());
        EXPECT_EQ(alertTexts(), std::vector<std::string>{c.alert});
        // Baker is the only row, so it is the one opened.
        EXPECT_EQ(gLoaded, std::vector<std::string>{"Baker"});
        ASSERT_EQ(initutils::UnreadableCompanies().size(), 1u);
        EXPECT_EQ(initutils::UnreadableCompanies()[0].name.utf8(), c.name);
        // (The log is MacRoman text: compared up to the first letter outside ASCII.)
        const std::string logged = c.alert.substr(6, c.alert.find("ƒ") - 6);
        EXPECT_NE(readFile(kLogFile).find(logged), std::string::npos);
        // Nothing of either company was changed, made or removed.
        EXPECT_EQ(snapshot(), before);
        if (NEWTYPES_THEOPENINGDIALOG) {
            DisposeDialog(NEWTYPES_THEOPENINGDIALOG);
            NEWTYPES_THEOPENINGDIALOG = nullptr;
        }
        fs::remove_all(home() + "/" + kPayrollDir + "/" + c.name);
        fs::remove(home() + "/" + kDefaultsDir + "/" + c.name);
        fs::remove(home() + "/" + companion(c.name));
    }
}

// Only a company is reported: a damaged companion of a file that has no
// company folder of its name (here "Pay Defaults") is no company, and a
// company file without a resource fork is no company of this layout.
TEST_F(UnreadableCompany, OtherFilesAreNotReported) {
    company("Baker");
    writeFile(companion(kPayDefaultsName), "damaged");
    const Str255 bare("Bare");
    ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[0], bare, FourCC("DivA"), FourCC("PayC")), noErr);
    fs::create_directories(home() + "/" + kPayrollDir + "/Bare");
    user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
    EXPECT_TRUE(INITUTILS_SWITCHSTARTUP());
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_TRUE(initutils::UnreadableCompanies().empty());
    EXPECT_EQ(gLoaded, std::vector<std::string>{"Baker"});
}

// The company lists of "Payroll Lists" leave the company out as well and log
// it once a run, however often the folder is listed.
TEST_F(UnreadableCompany, IsLoggedOnceARun) {
    company("Acme");
    writeFile(companion("Acme"), "damaged");
    Str255 unused;
    INITUTILS_INITBUILDFILELIST(GLOBALVARIABLES_ALTVREFS[0], 99, -1, nullptr, false, unused);
    INITUTILS_INITBUILDFILELIST(GLOBALVARIABLES_ALTVREFS[0], 99, -1, nullptr, false, unused);
    ASSERT_EQ(initutils::UnreadableCompanies().size(), 1u);
    const std::string log = readFile(kLogFile);
    const std::string line = "The company \"Acme\" could not be read";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

}  // namespace
