// Damage to the files of a company that its opening does not read whole is
// named as the company is opened at start, with the file and what is wrong,
// before anything is paid: the companion of an item file missing or
// damaged, a pay history's companion longer than a companion may be, the company file cut short (or emptied, when its backup shows it had
// a record), the companion of a pay history missing, a pay history whose
// employee file is gone, a pay history whose rows do not match its checks
// (a row of junk among them, a part of a row, 100 MB of junk after them), a
// liability register whose rows do not read (junk before a good row, a part
// of a row or 100 MB of junk after them).
// The runs are the program's own start under
// the scripted user, on the home a pay run of the sample company left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ledgers/LiabilityRegs.h"
#include "payrun/SetPrintUnit.h"
#include "platform/AppleDouble.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "tests/app/ProgramRunFixture.h"

namespace {

using namespace programrun;
namespace fs = std::filesystem;

constexpr const char* kCompany = "Documents/Zeruvu Varezev/Sample Company";
constexpr const char* kDefaults = "Documents/Zeruvu Varezev/Defaults ƒ";

class CompanyDamage : public ProgramRun {
protected:
    void TearDown() override {
        unsetenv("PAYROLL_RUN_DATE");
        std::error_code ec;
        fs::remove_all(home() + "-base", ec);
        ProgramRun::TearDown();
    }
    // The folder of the item files and of the employee files.
    std::string folderHolding(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(home() + "/" + kCompany))
            if (e.path().filename() == name) return fs::relative(e.path().parent_path(), home()).string();
        return "";
    }
    // The home as the pay run left it, put back before each case.
    void keepBase() { fs::copy(home(), home() + "-base", fs::copy_options::recursive); }
    void putBackBase() {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home(), ec)) fs::remove_all(e.path(), ec);
        fs::copy(home() + "-base", home(), fs::copy_options::recursive);
    }
    // A start that opens the company; every stop alert shown until the start
    // wizard is answered, and their texts returned.
    std::vector<std::string> startAndQuit(bool damaged) {
        NewProcess();
        user.clear();
        user.waitDialog(kCompanyChoiceDialog).clickItem(kChoiceOpenItem);
        if (damaged) user.waitAlert().alertButton(1);  // the damage named
        user.waitDialog(735).type("payclerk").key("return");
        ClosePaymentHistory(user);
        user.waitDialog(19004).clickItem(2);
        LeaveStartWizard(user);
        user.parse("menu 15001 20\n");
        std::vector<std::string> stops;
        int result = -1;
        try {
            result = RunPayroll();
        } catch (const platform::ScriptFailure& failure) {
            ADD_FAILURE() << failure.what() << "\n" << user.describeScreen();
        }
        EXPECT_EQ(result, 0);
        for (const platform::ShownAlert& a : platform::ShownAlerts())
            if (a.kind == kAlertStopAlert && !a.texts.empty()) stops.push_back(a.texts[0]);
        return stops;
    }
};

TEST_F(CompanyDamage, IsNamedWithTheFileAndWhatIsWrongWhenTheCompanyOpens) {
    setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    user.loadFile((beside / "start-first.script").string());
    PayEveryFrequency(user);
    user.loadFile((beside / "payrun.script").string());
    runToEnd();
    if (HasFatalFailure()) return;
    const std::string items = folderHolding("Income Sources");
    const std::string employees = folderHolding("Carter, James.RECS");
    ASSERT_FALSE(items.empty());
    ASSERT_FALSE(employees.empty());
    keepBase();

    // One byte of "._Employer Contributions" changed: the length of its
    // first resource's data, at `at` in its resource fork (which follows
    // the companion's other entries, wherever they end).
    const auto flip = [&](const std::string& folder, std::streamoff inFork) {
        const std::string path = home() + "/" + folder + "/._Employer Contributions";
        platform::appledouble::Companion companion;
        ASSERT_EQ(platform::appledouble::ReadCompanion(path, companion), noErr);
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
        const std::vector<uint8_t>& fork = companion.resourceFork;
        const std::size_t forkStart = bytes.size() - fork.size();
        ASSERT_TRUE(std::equal(fork.begin(), fork.end(), bytes.begin() + std::ptrdiff_t(forkStart)));
        const std::streamoff at = std::streamoff(forkStart) + inFork;
        f.clear();
        f.seekg(at);
        const char c = char(f.get() ^ 0x20);
        f.seekp(at);
        f.put(c);
    };
    // The liability register of the company (its Finder type says so) that
    // holds the most rows.
    constexpr std::size_t kRow = sizeof(LiabilityRegister);
    std::string register_;
    std::size_t rows = 0;
    {
        NewProcess();
        const LongInt folder = platform::DirIDOfPath(home() + "/" + kCompany + "/Registers \xC6\x92");
        ASSERT_NE(folder, 0);
        for (SmallInt index = 1;; ++index) {
            CatInfo info;
            if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
            if (info.isFolder || info.finderInfo.fdType != kLiabilityRegisterFileType) continue;
            if (const std::size_t n = std::size_t(info.dataLength) / kRow; n > rows)
                register_ = Str255(info.name).utf8(), rows = n;
        }
    }
    ASSERT_FALSE(register_.empty());
    const std::string liabilities = home() + "/" + kCompany + "/Registers \xC6\x92/" + register_;
    ASSERT_GE(rows, 2u);  // junk over the first, a good row after it
    const std::string registerNamed = "\"" + register_ + "\": the liability register is damaged (";
    const std::string historyNamed =
        "\"Carter, James.RECS\": the pay history of \"Carter, James\" is damaged (its rows do not match its checks";
    const std::string kFlippedNamed =
        "\"Employer Contributions\": the file \"._Employer Contributions\" holding its resource fork is damaged";
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string named;  // what the stop message says
    } cases[] = {
        {"the companion of an item file deleted",
         [&] { fs::remove(home() + "/" + items + "/._Income Sources"); },
         "\"Income Sources\": the file \"._Income Sources\" holding its resource fork is missing"},
        // (Named as an item file, not as a damaged employee file of the same folder.)
        {"the companion of another item file deleted",
         [&] { fs::remove(home() + "/" + items + "/._Deduction Types"); },
         "\"Deduction Types\": the file \"._Deduction Types\" holding its resource fork is missing"},
        {"a flipped byte in the resource fork of an item file's companion (its byte 256)", [&] { flip(items, 256); },
         kFlippedNamed},
        {"a flipped byte in the resource fork of an item file's companion (its byte 259)", [&] { flip(items, 259); },
         kFlippedNamed},
        {"the company file cut short",
         [&] { fs::resize_file(home() + "/" + kDefaults + "/Sample Company", 100); },
         "\"Sample Company\": the company file ends inside its company record"},
        // (The run's quit wrote the day's backup, which holds the record; its
        // date follows.)
        {"the company file emptied", [&] { fs::resize_file(home() + "/" + kDefaults + "/Sample Company", 0); },
         "\"Sample Company\": the company file is empty, but its backup of 12/"},
        {"the companion of a pay history deleted",
         [&] { fs::remove(home() + "/" + employees + "/._Carter, James.RECS"); },
         "\"Carter, James.RECS\": the pay history's file \"._Carter, James.RECS\" holding its resource fork is "
         "missing"},
        // (Refused unread: its length is all that is looked at.)
        {"100 MB of junk appended to the companion of a pay history",
         [&] {
             const fs::path companion = home() + "/" + employees + "/._Carter, James.RECS";
             fs::resize_file(companion, fs::file_size(companion) + (std::uintmax_t(100) << 20));
         },
         "\"Carter, James.RECS\": the pay history's file \"._Carter, James.RECS\" holds "},
        // (He would be gone from every list without a word.)
        {"an employee's file and its companion deleted, his pay history left",
         [&] {
             fs::remove(home() + "/" + employees + "/Carter, James");
             fs::remove(home() + "/" + employees + "/._Carter, James");
         },
         "\"Carter, James.RECS\": the pay history's employee file \"Carter, James\" is missing"},
        // A pay history's data fork against its checks: its length is read,
        // not its rows.
        {"a row of junk between the rows of a pay history",
         [&] {
             const fs::path history = home() + "/" + employees + "/Carter, James.RECS";
             std::ifstream in(history, std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)), {});
             in.close();
             ASSERT_GE(bytes.size(), 2 * sizeof(YTDRecord));
             bytes.insert(sizeof(YTDRecord), sizeof(YTDRecord), '\x5A');
             std::ofstream(history, std::ios::binary | std::ios::trunc) << bytes;
         },
         historyNamed},
        {"a pay history cut inside its last row",
         [&] {
             const fs::path history = home() + "/" + employees + "/Carter, James.RECS";
             fs::resize_file(history, fs::file_size(history) - 10);
         },
         historyNamed},
        {"100 MB of junk after a pay history's rows",
         [&] {
             // (Sparse: the last bytes written past a hole.)
             const fs::path history = home() + "/" + employees + "/Carter, James.RECS";
             fs::resize_file(history, fs::file_size(history) + (std::uintmax_t(100) << 20));
             std::ofstream(history, std::ios::binary | std::ios::app) << std::string(16, '\x5A');
         },
         historyNamed},
        // (Its length alone is whole rows: the rows themselves are read.)
        {"junk over the first row of a liability register, before a good one",
         [&] {
             std::fstream f(liabilities, std::ios::binary | std::ios::in | std::ios::out);
             f << std::string(kRow, '\x5A');
         },
         registerNamed + "its row 1 of " + std::to_string(rows) + " does not read: "},
        {"a part of a row after a liability register's rows",
         [&] { std::ofstream(liabilities, std::ios::binary | std::ios::app) << std::string(37, '\x5A'); },
         registerNamed + "its last row is cut short)"},
        {"100 MB of junk rows after a liability register's rows",
         [&] {
             std::ofstream(liabilities, std::ios::binary | std::ios::app)
                 << std::string((std::size_t(100) << 20) / kRow * kRow, '\x5A');
         },
         registerNamed + "its row " + std::to_string(rows + 1) + " of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putBackBase();
        c.damage();
        const std::vector<std::string> stops = startAndQuit(true);
        if (HasFatalFailure()) return;
        std::string all;
        for (const std::string& s : stops) all += s + "\n";
        EXPECT_NE(all.find(c.named), std::string::npos) << all;
        EXPECT_NE(all.find("Files of the company \"Sample Company\" are damaged or missing"), std::string::npos) << all;
        EXPECT_EQ(all.find("employee files are damaged"), std::string::npos) << all;
        EXPECT_NE(readFile("Documents/Zeruvu Debug Log.txt").find(c.named), std::string::npos);
    }
    // The sound company opens without a word of damage; so does an empty
    // company file that no backup shows had a record (as the new-company
    // wizard leaves it until departments or groups are saved).
    putBackBase();
    for (const std::string& s : startAndQuit(false)) EXPECT_EQ(s.find("damaged"), std::string::npos) << s;
    // A pay history's companion at its bound (zeros after its entries) is no damage.
    putBackBase();
    fs::resize_file(home() + "/" + employees + "/._Carter, James.RECS", platform::appledouble::kMostCompanionBytes);
    for (const std::string& s : startAndQuit(false)) EXPECT_EQ(s.find("damaged"), std::string::npos) << s;
    putBackBase();
    fs::resize_file(home() + "/" + kDefaults + "/Sample Company", 0);
    fs::remove_all(home() + "/Documents/Payroll Backups");
    for (const std::string& s : startAndQuit(false)) EXPECT_EQ(s.find("damaged"), std::string::npos) << s;
}

}  // namespace
