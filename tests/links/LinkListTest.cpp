// Account links: the link-list files, the net-pay account and the matching rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/GlobalVariables.h"
#include "links/QuickBooksLink.h"
#include "platform/Files.h"
#include "tests/support/ScratchHome.h"

namespace {

QBLinkRec QB(SmallInt kind, SmallInt index, const char* account, bool debit) {
    QBLinkRec r{};
    r.kind = kind;
    r.index = index;
    r.account = PStr<81>(account);
    r.debit = debit;
    r.amount = 12345;  // a working total: never stored
    return r;
}

class LinkLists : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        std::filesystem::create_directories(home() + "/items");
        GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot] = platform::DirIDOfPath(home() + "/items");
    }
    void TearDown() override {
        links::DisposeQBLinks(qb);
        links::DisposeBrovikLinks(brovik);
        ScratchHome::TearDown();
    }
    QBLinkHndl qb = nullptr;
    BrovikLinkHndl brovik = nullptr;
};

TEST_F(LinkLists, QuickBooksLinksRoundTripBigEndian) {
    links::AppendQBLink(qb, QB(1, 0, "Checking", false));
    links::AppendQBLink(qb, QB(8, -1, "Wages:Regular", true));
    links::AppendQBLink(qb, QB(3, 2, "Payroll Taxes", true));
    ASSERT_EQ(links::SaveQBLinks(Str255("QBLinks"), qb), noErr);

    const std::string bytes = readFile("items/QBLinks");
    ASSERT_EQ(bytes.size(), 3u * 96u);
    // Kind and index big-endian, then the account with its length byte; amount and next stored as 0.
    EXPECT_EQ(bytes.substr(96, 4), std::string("\x00\x08\xFF\xFF", 4));
    EXPECT_EQ(bytes.substr(100, 14), std::string("\x0DWages:Regular", 14));
    EXPECT_EQ(bytes[96 + 86], '\x01');
    EXPECT_EQ(bytes.substr(96 + 88, 8), std::string(8, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat((home() + "/items/QBLinks").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    QBLinkHndl loaded = links::LoadQBLinks(Str255("QBLinks"));
    int n = 0;
    for (QBLinkHndl a = loaded, b = qb; a || b; a = (**a).next, b = (**b).next, ++n) {
        ASSERT_TRUE(a && b) << "record " << n;
        EXPECT_EQ((**a).link.kind, (**b).link.kind);
        EXPECT_EQ((**a).link.index, (**b).link.index);
        EXPECT_EQ((**a).link.account, (**b).link.account);
        EXPECT_EQ((**a).link.debit, (**b).link.debit);
        EXPECT_EQ((**a).link.amount, 0);
    }
    EXPECT_EQ(n, 3);
    links::DisposeQBLinks(loaded);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(LinkLists, BrovikLinksRoundTrip) {
    BrovikLinkRec r{};
    r.kind = 2;
    r.index = 4;
    r.number = PStr<33>("2100");
    r.name = PStr<33>("Federal Withholding Payable");
    links::AppendBrovikLink(brovik, r);
    ASSERT_EQ(links::SaveBrovikLinks(Str255("BrovikLinks"), brovik), noErr);
    EXPECT_EQ(readFile("items/BrovikLinks").size(), 82u);
    BrovikLinkHndl loaded = links::LoadBrovikLinks(Str255("BrovikLinks"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ((**loaded).link.index, 4);
    EXPECT_EQ((**loaded).link.name.utf8(), "Federal Withholding Payable");
    EXPECT_EQ((**loaded).next, nullptr);
    links::DisposeBrovikLinks(loaded);
}

TEST_F(LinkLists, EmptyListLeavesNoFileAndMissingFileGivesNoLinks) {
    links::AppendQBLink(qb, QB(1, 0, "Checking", false));
    ASSERT_EQ(links::SaveQBLinks(Str255("QBLinks"), qb), noErr);
    ASSERT_TRUE(exists("items/QBLinks"));
    ASSERT_EQ(links::SaveQBLinks(Str255("QBLinks"), nullptr), noErr);
    EXPECT_FALSE(exists("items/QBLinks"));
    EXPECT_EQ(links::LoadQBLinks(Str255("QBLinks")), nullptr);
    // A part record at the end is not a link.
    writeFile("items/Quicken Links", std::string(96 + 40, '\0'));
    QBLinkHndl partial = links::LoadQBLinks(Str255("Quicken Links"));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ((**partial).next, nullptr);
    links::DisposeQBLinks(partial);
}

TEST(LinkFiles, EachTargetHasItsLinkList) {
    struct Case {
        SmallInt target;
        const char* file;
        bool brovikRecords;
    };
    const Case cases[] = {
        {1, "BrovikLinks", true},          {2, "Foresight Links", false}, {3, "QBLinks", false},
        {4, "BrovikLinks", true},          {5, "Quicken Links", false},   {6, "QB Accounts Links", false},
        {7, "Zarb Links", false},          {98, "Big Business Links", false},
        {99, "BrovikLinks", true},         {0, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(links::LinkListFileName(c.target).utf8(), c.file) << c.target;
        EXPECT_EQ(links::UsesBrovikLinks(c.target), c.brovikRecords) << c.target;
    }
}

TEST(NetPayAccount, LastNetPayLinkWins) {
    QBLinkHndl chain = nullptr;
    EXPECT_TRUE(BROVIKLINK_RETURNQBNETACCT(chain).empty());
    links::AppendQBLink(chain, QB(1, 1, "Wages", true));
    EXPECT_TRUE(BROVIKLINK_RETURNQBNETACCT(chain).empty());
    links::AppendQBLink(chain, QB(1, 0, "Old Checking", false));
    links::AppendQBLink(chain, QB(4, 0, "Bonus", true));
    links::AppendQBLink(chain, QB(1, 0, "Checking", false));
    EXPECT_EQ(BROVIKLINK_RETURNQBNETACCT(chain).utf8(), "Checking");
    links::DisposeQBLinks(chain);
}

TEST(LinkMatching, PayHistoryLinesAndRegisterAllocations) {
    struct LineCase {
        SmallInt linkKind, linkIndex, lineKind, item;
        bool matches;
    };
    const LineCase lines[] = {
        {8, -1, 8, 1, true},   // "Regular Pay" lines (summary code 1)
        {8, 4, 8, 6, true},    // EIC payment
        {8, 0, 8, 0, false},
        {2, 3, 2, 3, true},    {2, 3, 3, 3, false}, {3, 3, 3, 3, true},
        {4, 5, 1, 5, true},    // income lines of kind 1 and 4 match income links
        {4, 5, 4, 5, true},    {4, 5, 1, 6, false}, {1, 0, 1, 0, false},
    };
    for (const LineCase& c : lines)
        EXPECT_EQ(links::LinkMatchesLine(c.linkKind, c.linkIndex, c.lineKind, c.item), c.matches)
            << c.linkKind << "/" << c.linkIndex << " line " << c.lineKind << "/" << c.item;
    struct AllocationCase {
        SmallInt linkKind, linkIndex;
        LongInt code;
        bool matches;
    };
    const AllocationCase allocations[] = {{2, 0, 1, true},  {2, 0, -1, false}, {3, 0, -1, true},
                                          {3, 4, -5, true}, {3, 4, 5, false},  {2, 0, 0, false},
                                          {3, 0, 0, false}};
    for (const AllocationCase& c : allocations)
        EXPECT_EQ(links::LinkMatchesAllocation(c.linkKind, c.linkIndex, c.code), c.matches)
            << c.linkKind << "/" << c.linkIndex << " code " << c.code;
}

}  // namespace
