// The Zarb chart of accounts: each line's first field, a blank and its
// second field, in the saved chart list and in the chain of accounts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "links/ZarbSupport.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

// Reads a tab-separated chart file by two routes and expects the same three accounts from both.
// One route fills a list and keeps a copy that can be listed again; the other appends entries to a
// chain of handles. The empty line in the sample must not become an account in either.
constexpr const char* kChart = "1000\tChecking\r\n2100\tFederal Withholding\r\n\r\n6100\tWages\r\n";

class ZarbChart : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        std::filesystem::create_directories(home() + "/emp");
        // The folder must exist before its directory ID can be taken.
        GLOBALVARIABLES_ALTVREFS[1] = platform::DirIDOfPath(home() + "/emp");
        list = LNewSimple(0, 1);
        writeFile("chart.txt", kChart);
    }
    void TearDown() override {
        user.clear();
        // The list goes before the base class clears up the scratch home.
        if (list) LDispose(list);
        ScratchHome::TearDown();
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (SmallInt r = 0; r < LRowCount(list); ++r) {
            Str255 text;
            Cell cell{};
            cell.v = r;
            UTILITIES_GETSTRINGINLIST(list, cell, text);
            out.push_back(text.utf8());
        }
        return out;
    }

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    ListHandle list = nullptr;
    const std::vector<std::string> accounts{"1000 Checking", "2100 Federal Withholding", "6100 Wages"};
};

TEST_F(ZarbChart, TheChosenChartFillsTheListAndIsKept) {
    user.answerOpen(home() + "/chart.txt");
    ASSERT_TRUE(ZARBSUPPORT_READZARBLIST(list, nullptr, false));
    EXPECT_EQ(rows(), accounts);
    std::vector<std::string> saved;
    ASSERT_TRUE(links::ReadChartList(saved));
    EXPECT_EQ(saved, accounts);
    // The kept chart is listed again without asking.
    user.clear();
    // A count of 0 deletes every row, so the rows checked next can only come from the kept chart.
    LDelRow(0, 0, list);
    // The script is empty now, and the last argument asks for the kept chart instead of a file
    // dialog.
    ASSERT_TRUE(ZARBSUPPORT_READZARBLIST(list, nullptr, true));
    EXPECT_EQ(rows(), accounts);
}

TEST_F(ZarbChart, TheChainFormAppendsOneEntryPerAccount) {
    FSSpec file{};
    ASSERT_EQ(FSMakeFSSpec(0, platform::DirIDOfPath(home()), Str255("chart.txt"), &file), noErr);
    COAHndl head = reinterpret_cast<COAHndl>(NewHandleClear(sizeof(COARec)));
    (**head).name = PStr<90>("first");
    ASSERT_TRUE(ReadZarbListIntoMemory(file, head));
    std::vector<std::string> names;
    // The link to the next entry is read before the handle that holds it is disposed of. The entry
    // made by the test stays first, with the accounts behind it.
    while (head) {
        names.push_back((**head).name.utf8());
        COAHndl next = (**head).next;
        DisposeHandle(reinterpret_cast<Handle>(head));
        head = next;
    }
    std::vector<std::string> expected{"first"};
    expected.insert(expected.end(), accounts.begin(), accounts.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
