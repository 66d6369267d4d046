// Link-format files of the older export set-up: the variables list, making
// a format file, saving and loading its links and options, a save that fails,
// the check-writer switch check, listing the files, and the links downloaded
// for an export with the title look-up of the writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/NewPrefsStorage.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "links/ExportUpdate.h"
#include "links/ExportUpdateUtils.h"
#include "links/ZarbSupport.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"

namespace {

using platform::ShownAlert;
using platform::ShownAlerts;

TEST(LinkFormatSplit, SplitStringKeepsTheFirstThreeFields) {
    const struct {
        const char* text;
        const char* first;
        const char* second;
        const char* third;
    } cases[] = {
        {"Net Pay\tChecking\t<NA>", "Net Pay", "Checking", "<NA>"},
        {"a\tb\tc\td", "a", "b", "c"},
        {"no tab at all", "no tab at all", "", ""},
        {"\t\tonly third", "", "", "only third"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        Str255 first("x"), second("y"), third("z");
        EXPORTUPDATE_SPLITSTRING(Str255(c.text), first, second, third);
        EXPECT_EQ(first.utf8(), c.first) << c.text;
        EXPECT_EQ(second.utf8(), c.second) << c.text;
        EXPECT_EQ(third.utf8(), c.third) << c.text;
    }
}

OSType Code(const char* s) {
    return OSType((uint8_t(s[0]) << 24) | (uint8_t(s[1]) << 16) | (uint8_t(s[2]) << 8) | uint8_t(s[3]));
}

TEST(LinkFormatFilter, FilterShowsTheLinkedProgramsFiles) {
    CatInfo info;
    const struct {
        const char* creator;
        const char* creator2;
        const char* file;
        bool hidden;
    } cases[] = {
        {"XXXX", "XXXX", "ttxt", false}, {"INTU", "XXXX", "INTU", false}, {"INTU", "XXXX", "ttxt", true},
        {"INTU", "BigS", "BigS", false}, {"INTU", "BigS", "ttxt", true},
    };
    for (const auto& c : cases) {
        EXPORTUPDATE_THECREATOR = Code(c.creator);
        EXPORTUPDATE_THECREATOR2 = Code(c.creator2);
        info.finderInfo.fdCreator = Code(c.file);
        EXPECT_EQ(EXPORTUPDATE_LINKFILEFILTER(info), c.hidden) << c.creator << " " << c.creator2 << " " << c.file;
    }
    EXPORTUPDATE_THECREATOR = EXPORTUPDATE_THECREATOR2 = FourCC("XXXX");
}

LinkBlock Link(SmallInt kind, SmallInt index, const char* account, const char* category) {
    LinkBlock l{};
    l.VariableKind = kind;
    l.VariableIndex = index;
    l.AccountName = PStr<32>(account);
    l.CategoryName = PStr<32>(category);
    return l;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LinkFormat : public payruntest::SampleCompanyFolders {
protected:
    DialogPtr dialog = nullptr;
    MenuRef kinds = nullptr;
    MenuRef formats = nullptr;

    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        dialog = GetNewDialog(350, nullptr, kFirstWindowOfClass);
        ASSERT_NE(dialog, nullptr);
        kinds = NewMenu(links::format::kLinkKindMenuID, Str255("Kinds"));
        for (int i = 1; i <= 99; ++i) AppendMenuItemText(kinds, Str255("Kind " + std::to_string(i)));
        InsertMenu(kinds, -1);
        formats = NewMenu(links::format::kFormatMenuID, Str255("Formats"));
        InsertMenu(formats, -1);
    }
    void TearDown() override {
        EXPORTUPDATEUTILS_KILLLINKS();
        for (ListHandle* list : {&EXPORTUPDATE_THELIST1, &EXPORTUPDATE_THELIST2}) {
            if (*list) LDispose(*list);
            *list = nullptr;
        }
        if (dialog) DisposeDialog(dialog);
        DeleteMenu(links::format::kLinkKindMenuID);
        DeleteMenu(links::format::kFormatMenuID);
        DisposeMenu(kinds);
        DisposeMenu(formats);
        carbonsupport::SetCopyWriteHookForTesting(nullptr);
        SampleCompanyFolders::TearDown();
    }

    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }
    static std::string path(const std::string& name) { return platform::PathOfDirID(folder()) + "/" + name; }
    static FSSpec spec(const std::string& name) {
        FSSpec s{};
        FSMakeFSSpec(0, folder(), Str255(name), &s);
        return s;
    }

    // Marks the link kind and the format file (empty: none) as the set-up dialog would.
    void choose(SmallInt kind, const std::string& format) {
        for (SmallInt i = 1; i <= CountMenuItems(kinds); ++i) CheckMenuItem(kinds, i, i == kind);
        while (CountMenuItems(formats) > 0) DeleteMenuItem(formats, 1);
        if (!format.empty()) {
            AppendMenuItemText(formats, Str255(format));
            CheckMenuItem(formats, 1, true);
        }
    }

    // Makes a format file through the name dialog.
    bool create(const std::string& name, SmallInt kind, FSSpec account = FSSpec{}) {
        user.clear();
        user.waitDialog(links::format::kNewFormatDialogID).type(name).clickItem(1);
        Str255 made;
        const bool ok = EXPORTUPDATE_CREATELINKFORMAT(made, account, kind);
        user.clear();
        return ok;
    }

    // Saves links (the links list as the set-up dialog holds them) into the marked file.
    bool save(const std::vector<LinkBlock>& links) {
        if (!EXPORTUPDATE_THELIST1) EXPORTUPDATE_LOADINLISTOFVARS(dialog, EXPORTUPDATE_THELIST1);
        if (EXPORTUPDATE_THELIST2) LDispose(EXPORTUPDATE_THELIST2);
        EXPORTUPDATE_THELIST2 = LNewSimple(0, 3);
        links::format::FillLinksList(EXPORTUPDATE_THELIST2, links);
        EXPORTUPDATE_SETUPDIRTY = true;
        return EXPORTUPDATE_SAVELINKSETUP(dialog);
    }

    // The rows of the links list: column 0, then kind and index.
    static std::vector<std::string> listRows() {
        std::vector<std::string> rows;
        if (!EXPORTUPDATE_THELIST2) return rows;
        for (SmallInt r = 0; r < LRowCount(EXPORTUPDATE_THELIST2); ++r) {
            std::string row;
            for (SmallInt c = 0; c < 3; ++c) {
                Str255 text;
                CARBONSUPPORT_GETSTRINGINLIST(EXPORTUPDATE_THELIST2, Cell{r, c}, text);
                row += (c ? "|" : "") + text.utf8();
            }
            rows.push_back(row);
        }
        return rows;
    }

    static std::string itemTitle(SmallInt kind, SmallInt index) {
        IncWithRec rec{};
        EXPECT_EQ(ReadItemRecord(kind, index, rec), noErr);
        return rec.title.utf8();
    }
};

TEST_F(LinkFormat, VariablesListFollowsTheItemFiles) {
    ListHandle list = nullptr;
    EXPORTUPDATE_LOADINLISTOFVARS(dialog, list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, EXPORTUPDATE_THELIST1);
    const SmallInt incomes = CountItemRecords(kItemIncome), deductions = CountItemRecords(kItemDeduction),
                   employer = CountItemRecords(kItemEmployer);
    ASSERT_GT(deductions, 0);
    ASSERT_GT(employer, 0);
    EXPECT_EQ(LRowCount(list), 11 + incomes + deductions + employer);
    auto row = [&list](SmallInt r) {
        Str255 text;
        CARBONSUPPORT_GETSTRINGINLIST(list, Cell{r, 0}, text);
        return text.utf8();
    };
    EXPECT_EQ(row(0), "\rIncome Sources:");
    EXPECT_EQ(row(1), "Gross Pay");
    EXPECT_EQ(row(2), "Net Pay");
    EXPECT_EQ(EXPORTUPDATE_FINCLINE, 3);
    if (incomes > 0) {
        EXPECT_EQ(row(3), itemTitle(kItemIncome, 0));
    }
    EXPECT_EQ(EXPORTUPDATE_FGENLINE, 3 + incomes);
    EXPECT_EQ(row(EXPORTUPDATE_FGENLINE), "Regular Pay");
    EXPECT_EQ(row(SmallInt(EXPORTUPDATE_FGENLINE + 5)), "EIC Payment");
    EXPECT_EQ(row(SmallInt(EXPORTUPDATE_FWITHLINE - 1)), "\rDeduction Types:");
    EXPECT_EQ(row(EXPORTUPDATE_FWITHLINE), itemTitle(kItemDeduction, 0));
    EXPECT_EQ(row(SmallInt(EXPORTUPDATE_FEMPLINE - 1)), "\rEmployer Types:");
    EXPECT_EQ(row(SmallInt(EXPORTUPDATE_FEMPLINE + employer - 1)), itemTitle(kItemEmployer, SmallInt(employer - 1)));
    LDispose(list);
    EXPORTUPDATE_THELIST1 = nullptr;

    // Without item files only the fixed rows stay, the summary lines right after "Net Pay".
    const std::string gone = home() + "/no items";
    std::filesystem::create_directories(gone);
    const LongInt goneID = platform::DirIDOfPath(gone);
    std::filesystem::remove(gone);
    const LongInt items = GLOBALVARIABLES_ALTVREFS[18];
    GLOBALVARIABLES_ALTVREFS[18] = goneID;
    EXPORTUPDATE_LOADINLISTOFVARS(dialog, list);
    GLOBALVARIABLES_ALTVREFS[18] = items;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LRowCount(list), 11);
    EXPECT_EQ(EXPORTUPDATE_FGENLINE, 3);
    EXPECT_EQ(row(3), "Regular Pay");
    EXPECT_EQ(row(9), "\rDeduction Types:");
    EXPECT_EQ(row(10), "\rEmployer Types:");
}

TEST_F(LinkFormat, NewFileNameIsCheckedBeforeTheFileIsMade) {
    const std::string thirty(30, 'N');
    const std::string twentyNine = "Bank:Wages " + std::string(18, 'x');  // 29 characters with a colon
    ASSERT_EQ(twentyNine.size(), 29u);
    user.clear();
    user.waitDialog(links::format::kNewFormatDialogID)
        .expectItemText(3, "Save new file format as:")
        .screenshot(testsupport::ScreensFolder("links") + "/format-new-name.png")
        .clickItem(1)
        .alertButton(1)
        .type(thirty)
        .clickItem(1)
        .alertButton(1)
        .type("Lopez, Maria")  // an employee file of the folder
        .clickItem(1)
        .alertButton(1)
        .type(twentyNine)
        .clickItem(1);
    const std::size_t before = ShownAlerts().size();
    Str255 name;
    FSSpec account{};
    ASSERT_TRUE(EXPORTUPDATE_CREATELINKFORMAT(name, account, 5));
    const std::vector<ShownAlert> alerts(ShownAlerts().begin() + long(before), ShownAlerts().end());
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].texts.back(), "Please provide a name!");
    EXPECT_EQ(alerts[1].texts.back(), "Please provide a shorter name!");
    EXPECT_EQ(alerts[2].texts.back(), "A file with the name \"Lopez, Maria\" already exists.  Please provide another name.");
    EXPECT_EQ(name.utf8(), "Bank-Wages " + std::string(18, 'x'));
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, folder(), name, &info), noErr);
    EXPECT_EQ(info.fdCreator, FourCC("DivA"));
    EXPECT_EQ(info.fdType, FourCC("QfLt"));
    EXPECT_EQ(LongInt(account.parID), folder());
    EXPECT_EQ(std::string(Str255(account.name).bytes()), std::string(name.bytes()));

    // Cancel makes nothing.
    user.clear();
    user.waitDialog(links::format::kNewFormatDialogID).type("Never Made").clickItem(2);
    EXPECT_FALSE(EXPORTUPDATE_CREATELINKFORMAT(name, account, 5));
    EXPECT_FALSE(std::filesystem::exists(path("Never Made")));
}

TEST_F(LinkFormat, EachKindIsMadeWithItsTypeAndFirstContents) {
    FSSpec account{};
    account.parID = 4321;
    account.name = Str63("Business Checking");
    const struct {
        SmallInt kind;
        const char* name;
        OSType type;
        std::string data;
    } cases[] = {
        {9, "Zarb Links", FourCC("PrMt"), ""},
        {99, "K7 Links", FourCC("K7Lt"), [] {
             std::string s;
             for (int i = 0; i < 36; ++i) s += std::string("\0\1", 2);
             return s;
         }()},
        {4, "Check Writer Links", FourCC("QfLt"), [] {
             std::string s = std::string(1, char(17)) + "Business Checking" + std::string(15, '\0') + '\0';
             s += std::string("\0\0\x10\xE1", 4);  // directory id 4321
             for (int i = 0; i < 10; ++i) s += std::string("\xFF\xFF\0\0\xFF\xFF", 6);
             return s;
         }()},
        {2, "QIF Links", FourCC("QfLt"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(create(c.name, c.kind, account));
        FInfo info{};
        ASSERT_EQ(HGetFInfo(0, folder(), Str255(c.name), &info), noErr);
        EXPECT_EQ(info.fdType, c.type);
        EXPECT_EQ(ReadBytes(path(c.name)), c.data);
    }
    // The check-writer file has its extra configuration resource.
    const SmallInt res = CARBONSUPPORT_MYOPENRFPERM(Str255("Check Writer Links"), folder(), fsRdPerm);
    ASSERT_GT(res, 0);
    Handle h = Get1Resource(FourCC("Cnfg"), 128);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 4);
    CloseResFile(res);
}

TEST_F(LinkFormat, SaveAndLoadKeepLinksAndOptions) {
    ASSERT_TRUE(create("QIF Links", 5));
    choose(5, "QIF Links");
    EXPORTUPDATEUTILS_THEQIFFLAGS = (LongInt(1) << 17) | 5;
    EXPORTUPDATEUTILS_THEQIFMEMO = Str255("Payroll of the week");
    EXPORTUPDATEUTILS_THESPLITMEMO = Str255("Split memo");
    const std::vector<LinkBlock> links = {
        Link(99, -2, "Checking", "<NA>"),   Link(99, -1, "<NA>", "Wages"),
        Link(8, 1, "<NA>", "Salary"),       Link(8, 2, "<NA>", "Overtime"),
        Link(2, 1, "[Federal Tax]", "<NA>"), Link(3, 2, "[Employer FICA]", "FICA Expense"),
    };
    ASSERT_TRUE(save(links));
    EXPECT_FALSE(EXPORTUPDATE_SETUPDIRTY);
    EXPECT_EQ(NEWPREFS_LINKTO, 5);
    EXPECT_EQ(std::filesystem::file_size(path("QIF Links")), 72u * links.size());

    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
    EXPORTUPDATEUTILS_THEQIFMEMO = Str255("other");
    EXPORTUPDATEUTILS_THESPLITMEMO = Str255("other");
    EXPORTUPDATE_LOADLINKSETUP(dialog);
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, (LongInt(1) << 17) | 5);
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFMEMO.utf8(), "Payroll of the week");
    EXPECT_EQ(EXPORTUPDATEUTILS_THESPLITMEMO.utf8(), "Split memo");
    const std::vector<std::string> expected = {
        "Net Pay\tChecking\t<NA>|99|-2",
        "Gross Pay\t<NA>\tWages|99|-1",
        "Regular Pay\t<NA>\tSalary|8|1",
        "Regular Overtime\t<NA>\tOvertime|8|2",
        itemTitle(kItemDeduction, 0) + "\t[Federal Tax]\t<NA>|2|1",
        itemTitle(kItemEmployer, 1) + "\t[Employer FICA]\tFICA Expense|3|2",
    };
    EXPECT_EQ(listRows(), expected);

    // Fewer links shorten the file to exactly those links; none leave it empty and load as an empty list.
    ASSERT_TRUE(save({links[0], links[1]}));
    EXPECT_EQ(std::filesystem::file_size(path("QIF Links")), 144u);
    ASSERT_TRUE(save({}));
    EXPECT_EQ(std::filesystem::file_size(path("QIF Links")), 0u);
    EXPORTUPDATE_LOADLINKSETUP(dialog);
    ASSERT_NE(EXPORTUPDATE_THELIST2, nullptr);
    EXPECT_EQ(LRowCount(EXPORTUPDATE_THELIST2), 0);

    // A partial record at the end is left out.
    ASSERT_TRUE(save({links[0], links[1]}));
    { std::ofstream(path("QIF Links"), std::ios::binary | std::ios::app) << "partial"; }
    EXPORTUPDATE_LOADLINKSETUP(dialog);
    EXPECT_EQ(listRows().size(), 2u);

    // Kinds 1 and 99 have nothing to load: list and options stay.
    EXPORTUPDATEUTILS_THEQIFMEMO = Str255("kept");
    const ListHandle list = EXPORTUPDATE_THELIST2;
    for (SmallInt kind : {SmallInt(1), SmallInt(99)}) {
        choose(kind, "QIF Links");
        EXPORTUPDATE_LOADLINKSETUP(dialog);
        EXPECT_EQ(EXPORTUPDATE_THELIST2, list);
        EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFMEMO.utf8(), "kept");
    }
}

TEST_F(LinkFormat, ZarbOptionsTravelWithTheFile) {
    ASSERT_TRUE(create("Zarb Links", 9));
    choose(9, "Zarb Links");
    ZarbLinkRec block{};
    block.incomeCredit = PStr<32>("2100 Wages Payable");
    block.bankAccount = PStr<32>("1000 Bank");
    block.options = 1;
    EXPORTUPDATEUTILS_THEZARBBLOCK = block;
    ASSERT_TRUE(save({Link(99, -2, "1000 Bank", "2100 Wages Payable")}));
    EXPORTUPDATEUTILS_THEZARBBLOCK = ZarbLinkRec{};
    EXPORTUPDATE_LOADLINKSETUP(dialog);
    EXPECT_EQ(EXPORTUPDATEUTILS_THEZARBBLOCK.incomeCredit.utf8(), "2100 Wages Payable");
    EXPECT_EQ(EXPORTUPDATEUTILS_THEZARBBLOCK.bankAccount.utf8(), "1000 Bank");
    EXPECT_EQ(LongInt(EXPORTUPDATEUTILS_THEZARBBLOCK.options), 1);
    // Stored as 'ZRfg' 128 of 242 bytes, the option word big-endian.
    const SmallInt res = CARBONSUPPORT_MYOPENRFPERM(Str255("Zarb Links"), folder(), fsRdPerm);
    ASSERT_GT(res, 0);
    Handle h = Get1Resource(FourCC("ZRfg"), 128);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GetHandleSize(h), 242);
    EXPECT_EQ(uint8_t((*h)[241]), 1);
    CloseResFile(res);

    // A file without the resource gives the empty block.
    ASSERT_TRUE(create("Bare Zarb", 9));
    choose(9, "Bare Zarb");
    EXPORTUPDATEUTILS_THEZARBBLOCK = block;
    EXPORTUPDATE_LOADLINKSETUP(dialog);
    EXPECT_TRUE(EXPORTUPDATEUTILS_THEZARBBLOCK.incomeCredit.empty());
    EXPECT_EQ(LongInt(EXPORTUPDATEUTILS_THEZARBBLOCK.options), 0);
}

TEST_F(LinkFormat, FailedSaveIsReportedAndLeavesTheOldFile) {
    ASSERT_TRUE(create("QIF Links", 5));
    choose(5, "QIF Links");
    EXPORTUPDATEUTILS_THEQIFMEMO = Str255("old memo");
    ASSERT_TRUE(save({Link(99, -2, "Checking", "<NA>")}));
    const FSSpec file = spec("QIF Links");
    const std::string oldData = ReadBytes(path("QIF Links"));
    const std::string oldForks = ReadBytes(platform::CompanionPathOfSpec(file));
    const struct {
        const char* name;
        bool fullDisk;  // else the file's resource fork is damaged
    } cases[] = {{"the disk is full", true}, {"the resource fork is damaged", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string forks = oldForks;
        if (c.fullDisk) {
            carbonsupport::SetCopyWriteHookForTesting([](LongInt) -> OSErr { return dskFulErr; });
        } else {
            forks = std::string(oldForks.size(), 'x');
            std::ofstream(platform::CompanionPathOfSpec(file), std::ios::binary) << forks;
        }
        EXPORTUPDATEUTILS_THEQIFMEMO = Str255("new memo");
        user.clear();
        user.alertButton(1);
        const std::size_t before = ShownAlerts().size();
        EXPECT_FALSE(save({Link(99, -2, "Savings", "<NA>"), Link(99, -1, "<NA>", "Wages")}));
        carbonsupport::SetCopyWriteHookForTesting(nullptr);
        EXPECT_TRUE(EXPORTUPDATE_SETUPDIRTY) << "the changes are still unsaved";
        ASSERT_EQ(ShownAlerts().size(), before + 1);
        EXPECT_EQ(ShownAlerts().back().kind, kAlertStopAlert);
        EXPECT_EQ(ShownAlerts().back().texts.back().rfind("Error #", 0), 0u) << ShownAlerts().back().texts.back();
        EXPECT_NE(ShownAlerts().back().texts.back().find("saving the format file \"QIF Links\""), std::string::npos);
        EXPECT_EQ(ReadBytes(path("QIF Links")), oldData);
        EXPECT_EQ(ReadBytes(platform::CompanionPathOfSpec(file)), forks);
        for (const auto& entry : std::filesystem::directory_iterator(platform::PathOfDirID(folder())))
            EXPECT_EQ(entry.path().filename().string().find("QIF Links."), std::string::npos)
                << "no copy left: " << entry.path().filename();
    }
}

TEST_F(LinkFormat, CheckWriterFileBelongsToItsAccountFile) {
    FSSpec account{};
    account.parID = 77;
    account.name = Str63("Business Checking");
    ASSERT_TRUE(create("CW Links", 4, account));
    const std::string made = ReadBytes(path("CW Links"));
    EXPECT_TRUE(EXPORTUPDATE_SETUPEXPORT_OKTOSWITCH(Str255("CW Links"), account, 5)) << "other kinds pass";

    const std::size_t before = ShownAlerts().size();
    FSSpec sameButCase = account;
    sameButCase.name = Str63("BUSINESS checking");
    EXPECT_TRUE(EXPORTUPDATE_SETUPEXPORT_OKTOSWITCH(Str255("CW Links"), sameButCase, 4));
    EXPECT_EQ(ShownAlerts().size(), before) << "no question for a difference of letter case";

    FSSpec other{};
    other.parID = 78;
    other.name = Str63("Savings");
    user.clear();
    user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/format-switch-account.png").alertButton(1);
    EXPECT_FALSE(EXPORTUPDATE_SETUPEXPORT_OKTOSWITCH(Str255("CW Links"), other, 4));
    ASSERT_EQ(ShownAlerts().size(), before + 1);
    EXPECT_EQ(ShownAlerts().back().alertID, links::format::kSwitchAccountAlertID);
    EXPECT_NE(ShownAlerts().back().texts.back().find("\"Business Checking\", not for \"Savings\""), std::string::npos)
        << ShownAlerts().back().texts.back();
    EXPECT_EQ(ReadBytes(path("CW Links")), made) << "refused: the file is as it was";

    user.clear();
    user.alertButton(2);
    EXPECT_TRUE(EXPORTUPDATE_SETUPEXPORT_OKTOSWITCH(Str255("CW Links"), other, 4));
    const std::string moved = ReadBytes(path("CW Links"));
    ASSERT_EQ(moved.size(), 98u);
    EXPECT_EQ(moved.substr(0, 8), std::string("\x07Savings", 8));
    EXPECT_EQ(moved.substr(34, 4), std::string("\0\0\0\x4E", 4));

    // The links of a check-writer file follow its account record and leave it alone.
    choose(4, "CW Links");
    ASSERT_TRUE(save({Link(99, -2, "[Savings]", "<NA>")}));
    const std::string saved = ReadBytes(path("CW Links"));
    ASSERT_EQ(saved.size(), 98u + 72u);
    EXPECT_EQ(saved.substr(0, 98), moved);
    EXPORTUPDATE_LOADLINKSETUP(dialog);
    ASSERT_EQ(listRows().size(), 1u);
    EXPECT_EQ(listRows()[0], "Net Pay\t[Savings]\t<NA>|99|-2");
}

// The account files the set-up offers for a kind: the check writer's
// account files (any creator), text files for the others.
TEST_F(LinkFormat, EachKindOffersItsAccountFileTypes) {
    struct Case {
        SmallInt kind;
        OSType creator, type;
    };
    const Case cases[] = {{2, FourCC("ttxt"), FourCC("TEXT")},
                          {3, FourCC("XXXX"), FourCC("CWac")},
                          {4, FourCC("XXXX"), FourCC("CWac")},
                          {10, FourCC("BigS"), FourCC("TEXT")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<OSType> types;
        EXPECT_EQ(EXPORTUPDATE_GETCREATORANDFILETYPE(c.kind, types), 1);
        EXPECT_EQ(types, std::vector<OSType>{c.type});
        EXPECT_EQ(EXPORTUPDATE_THECREATOR, c.creator);
        EXPECT_EQ(EXPORTUPDATE_THECREATOR2, FourCC("XXXX"));
    }
}

TEST_F(LinkFormat, MenuListsTheFormatFilesOfAKindInNameOrder) {
    for (const auto& [name, kind] : std::vector<std::pair<const char*, SmallInt>>{
             {"b qif", 5}, {"A QIF", 2}, {"Zarb", 9}, {"c qif", 7}, {"K7", 99}})
        ASSERT_TRUE(create(name, kind));
    // A file of the right type from another program is no format file.
    HCreate(0, folder(), Str255("Foreign"), FourCC("ttxt"), FourCC("QfLt"));
    MenuRef menu = NewMenu(3000, Str255("Files"));
    EXPORTUPDATE_LOADLINKMENU(folder(), 2, menu);
    std::vector<std::string> names;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        names.push_back(text.utf8());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A QIF", "b qif", "c qif"}));
    DisposeMenu(menu);
    menu = NewMenu(3001, Str255("Files"));
    EXPORTUPDATE_LOADLINKMENU(folder(), 4, menu);
    ASSERT_EQ(CountMenuItems(menu), 1);
    DisposeMenu(menu);
}

TEST_F(LinkFormat, DownloadedLinksGiveTheWritersTheirTexts) {
    ASSERT_TRUE(create("QIF Links", 5));
    choose(5, "QIF Links");
    EXPORTUPDATEUTILS_THEQIFFLAGS = 3;
    EXPORTUPDATEUTILS_THESPLITMEMO = Str255("splits");
    ASSERT_TRUE(save({Link(99, -2, "Checking", "<NA>"), Link(1, 1, "<NA>", "Salary"),
                      Link(8, 2, "<NA>", "Overtime"), Link(2, 1, "[Federal]", "<NA>"),
                      Link(2, 1, "[Federal Tax]", "Taxes")}));
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
    EXPORTUPDATEUTILS_THESPLITMEMO = Str255();
    NEWPREFS_LINKUSING = PStr<32>("QIF Links");
    NEWPREFS_LINKTO = 5;
    EXPORTUPDATEUTILS_DOWNLOADLINKS();
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, 3);
    EXPECT_EQ(EXPORTUPDATEUTILS_THESPLITMEMO.utf8(), "splits");
    std::vector<std::string> chain;
    for (AltQIFInMemHndl h = EXPORTUPDATEUTILS_FIRSTLINKMATCH; h; h = (**h).next)
        chain.push_back(std::to_string(int((**h).VariableKind)) + "," + std::to_string((**h).VariableIndex) + "," +
                        (**h).AccountName.utf8() + "," + (**h).CategoryName.utf8());
    EXPECT_EQ(chain, (std::vector<std::string>{"99,-3,Checking,<NA>", "1,0,<NA>,Salary", "8,2,<NA>,Overtime",
                                               "2,0,[Federal],<NA>", "2,0,[Federal Tax],Taxes"}));

    const struct {
        SmallInt index, kind;
        bool noTitle;
        std::string first, second;
    } cases[] = {
        {0, 2, false, "[Federal Tax]", "Taxes"},  // the last of two links wins
        {0, 1, false, "<NA>", "Salary"},
        {2, 8, false, "<NA>", "Overtime"},
        {3, 8, false, "", "Regular double overtime"},
        {7, 8, false, "", ""},
        {1, 2, false, "", itemTitle(kItemDeduction, 1)},
        {1, 2, true, "", ""},
        {0, 3, false, "", itemTitle(kItemEmployer, 0)},
        {999, 3, false, "", ""},
    };
    for (const auto& c : cases) {
        Str255 first("x"), second("y");
        EXPORTUPDATEUTILS_GETCATTITLE(c.index, c.kind, first, second, Str255(), c.noTitle);
        EXPECT_EQ(first.utf8(), c.first) << c.kind << "/" << c.index;
        EXPECT_EQ(second.utf8(), c.second) << c.kind << "/" << c.index;
    }
    EXPORTUPDATEUTILS_KILLLINKS();
    EXPECT_EQ(EXPORTUPDATEUTILS_FIRSTLINKMATCH, nullptr);

    // A Zarb file gives its block; a file without links an empty chain.
    ASSERT_TRUE(create("Zarb Links", 9));
    NEWPREFS_LINKUSING = PStr<32>("Zarb Links");
    NEWPREFS_LINKTO = 9;
    EXPORTUPDATEUTILS_THEZARBBLOCK.bankAccount = PStr<32>("stale");
    EXPORTUPDATEUTILS_DOWNLOADLINKS();
    EXPECT_EQ(EXPORTUPDATEUTILS_FIRSTLINKMATCH, nullptr);
    EXPECT_TRUE(EXPORTUPDATEUTILS_THEZARBBLOCK.bankAccount.empty());
}

}  // namespace
