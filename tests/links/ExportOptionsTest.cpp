// The option dialogs of the send/post set-up, driven by the scripted user:
// what OK writes back, what Cancel keeps, the bits no check box shows, and
// the check-writer layout of the QIF options.
#include <gtest/gtest.h>

#include <string>

#include "app/NewPrefsStorage.h"
#include "links/ExportOptions.h"
#include "links/ExportSetup.h"
#include "links/ExportUpdateUtils.h"
#include "links/IIFExport.h"
#include "links/QIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

// 0x3FFFF has bits 0 to 17 set; without the lowest ten, 0x3FF, it leaves 0x3FC00. These are the
// bits that have a check box in the QIF dialog, and kOtherBits is the exact complement.
constexpr LongInt kShownQIFBits = 0x3FC00;  // bits 10 to 17
constexpr LongInt kOtherBits = LongInt(0xFFFC03FFu);

class ExportOptions : public ScratchHome {
protected:
    // The dialogs read from and write to globals that outlive a single test, so each one is put
    // back to empty here. Otherwise the values that one test confirms with OK would be the
    // starting values of the next.
    void SetUp() override {
        ScratchHome::SetUp();
        EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
        EXPORTUPDATEUTILS_THEQIFMEMO = Str255();
        EXPORTUPDATEUTILS_THESPLITMEMO = Str255();
        NEWPREFS_QBACCOUNTNAME = Str32();
        NEWPREFS_QUICKLINK = false;
        EXPORTUPDATEUTILS_THEZARBBLOCK = ZarbLinkRec{};
    }
    void TearDown() override {
        user.clear();
        ScratchHome::TearDown();
    }
    static std::string png(const char* name) { return testsupport::ScreensFolder("links") + "/" + name; }
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
};

TEST_F(ExportOptions, QIFCheckBoxesSetTheirBitsAndKeepTheOthers) {
    // Every check box turned over once: bits 10 to 17 flip, every other bit stays.
    for (const LongInt start : {LongInt(0), LongInt(-1), kOtherBits, LongInt(0x00012345)}) {
        EXPORTUPDATEUTILS_THEQIFFLAGS = start;
        user.expectDialog(kQIFOptionsDialogID);
        // The clicks are only queued here; the dialog runs inside EXPORTUPDATE_QIFOPTIONS and
        // takes them in this order, so OK must come last.
        for (SmallInt item : {qoBit10, qoBit11, qoBit12, qoBit13, qoBit14, qoBit15, qoBit16, qoBit17})
            user.clickItem(item);
        user.clickItem(qoOK);
        EXPECT_TRUE(EXPORTUPDATE_QIFOPTIONS(5)) << start;
        EXPECT_TRUE(user.finished());
        // Turning over all eight boxes equals an XOR with the shown bits: 0 becomes 0x3FC00, and
        // 0x12345 becomes 0x2DF45, where the low ten bits are still 0x345.
        EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, LongInt(uint32_t(start) ^ uint32_t(kShownQIFBits))) << start;
        user.clear();
    }
    // One check box at a time names its own bit.
    const struct {
        SmallInt item;
        int bit;
    } boxes[] = {{qoBit10, 10}, {qoBit11, 11}, {qoBit12, 12}, {qoBit13, 13},
                 {qoBit14, 14}, {qoBit15, 15}, {qoBit16, 16}, {qoBit17, 17}};
    // The loop above turns over all boxes together and would pass even if two of them had their
    // bits swapped. Clicking one box alone shows that it belongs to its own bit.
    for (const auto& b : boxes) {
        EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
        user.clickItem(b.item).clickItem(qoOK);
        EXPECT_TRUE(EXPORTUPDATE_QIFOPTIONS(2));
        EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, LongInt(1) << b.bit) << "item " << b.item;
        user.clear();
    }
}

TEST_F(ExportOptions, QIFOkWritesTextsAndQuickLinkCancelChangesNothing) {
    // Bit 3 has no check box in this dialog, so it must still be there after OK, next to bit 14
    // that the click turns on.
    EXPORTUPDATEUTILS_THEQIFFLAGS = LongInt(1) << 3;
    user.expectItemValue(qoQuickLink, 0)
        .type("Payroll of the week")  // the memo field is selected at once
        .clickItem(qoSplitMemo)
        .type("Split text")
        .clickItem(qoQuickLink)
        .clickItem(qoBit14)
        .screenshot(png("qif-options.png"))
        .clickItem(qoOK);
    EXPECT_TRUE(EXPORTUPDATE_QIFOPTIONS(5));
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFMEMO, "Payroll of the week");
    EXPECT_EQ(EXPORTUPDATEUTILS_THESPLITMEMO, "Split text");
    EXPECT_TRUE(NEWPREFS_QUICKLINK);
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, (LongInt(1) << 3) | (LongInt(1) << 14));
    user.clear();

    // Cancel after typing and toggling keeps every global as it was.
    user.type("Something else").clickItem(qoQuickLink).clickItem(qoBit10).clickItem(qoBit17).clickItem(qoCancel);
    // The script changed the memo, the quick link and two boxes before Cancel, so these checks
    // show that the dialog works on its own copy and writes the globals only on OK.
    EXPECT_FALSE(EXPORTUPDATE_QIFOPTIONS(5));
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFMEMO, "Payroll of the week");
    EXPECT_TRUE(NEWPREFS_QUICKLINK);
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, (LongInt(1) << 3) | (LongInt(1) << 14));
}

TEST_F(ExportOptions, CheckWriterKindsHideFourItemsAndKeepTheirValues) {
    for (const SmallInt kind : {SmallInt(3), SmallInt(4)}) {
        // The bits of the three hidden boxes are on from the start. OK must not read a hidden box
        // as off: after the one click on bit 11, all four bits are expected.
        EXPORTUPDATEUTILS_THEQIFFLAGS = (LongInt(1) << 10) | (LongInt(1) << 15) | (LongInt(1) << 16);
        EXPORTUPDATEUTILS_THESPLITMEMO = Str255("kept split memo");
        // The step runs while the dialog is open, which is the only time its items can be looked
        // at; the front window is then the dialog itself.
        user.then([] {
                DialogPtr d = GetDialogFromWindow(FrontWindow());
                for (SmallInt item : {qoBit10, qoBit15, qoBit16, qoSplitMemo})
                    EXPECT_TRUE(platform::IsDialogItemHidden(d, item)) << item;
                EXPECT_FALSE(platform::IsDialogItemHidden(d, qoBit11));
            })
            .clickItem(qoBit11);
        if (kind == 3) user.screenshot(png("qif-options-check-writer.png"));
        user.clickItem(qoOK);
        EXPECT_TRUE(EXPORTUPDATE_QIFOPTIONS(kind));
        EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS,
                  (LongInt(1) << 10) | (LongInt(1) << 11) | (LongInt(1) << 15) | (LongInt(1) << 16));
        EXPECT_EQ(EXPORTUPDATEUTILS_THESPLITMEMO, "kept split memo");
        user.clear();
    }
}

TEST_F(ExportOptions, IIFOptionsSetTheirFourBitsAndCutTheAccountName) {
    // Bit 13 starts on, so the click on its box turns it off, while the other three clicks turn
    // bits 14, 15 and 17 on. One OK thus covers both directions.
    EXPORTUPDATEUTILS_THEQIFFLAGS = LongInt(1) << 13;  // on: its box starts checked
    NEWPREFS_QBACCOUNTNAME = Str32("Checking");
    user.expectItemValue(ioSSNInMemo, 1)
        .expectItemText(ioAccountName, "Checking")
        .type("Operating Account at the First National Bank")  // the account field is selected: replaced
        .clickItem(ioSSNInMemo)
        .clickItem(ioMemoText)
        .clickItem(ioSplitMemo)
        .clickItem(ioNegativeDeductions)
        .clickItem(ioMemo)
        .type("Wages")
        .screenshot(png("iif-options.png"))
        .clickItem(ioOK);
    EXPECT_TRUE(EXPORTUPDATE_IFFOPTIONS(99));
    // The account name holds 32 characters. The typed text is longer and is cut in the middle of
    // "National", right after its "N".
    EXPECT_EQ(NEWPREFS_QBACCOUNTNAME, "Operating Account at the First N");
    EXPECT_EQ(NEWPREFS_QBACCOUNTNAME.size(), 32u);
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, (LongInt(1) << 14) | (LongInt(1) << 15) | (LongInt(1) << 17));
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFMEMO, "Wages");
    user.clear();

    user.clickItem(ioSSNInMemo).type("Other").clickItem(ioCancel);
    EXPECT_FALSE(EXPORTUPDATE_IFFOPTIONS(6));
    EXPECT_EQ(NEWPREFS_QBACCOUNTNAME, "Operating Account at the First N");
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, (LongInt(1) << 14) | (LongInt(1) << 15) | (LongInt(1) << 17));
}

TEST_F(ExportOptions, ZarbOptionsKeepThirtyTwoCharactersAndTheOtherOptionBits) {
    // With every bit but 0 and the sign bit set, the click on the name box must add just bit 0 and
    // give 0x7FFFFFFF. A dialog that rebuilt the options from its own box would lose the rest.
    EXPORTUPDATEUTILS_THEZARBBLOCK.options = LongInt(0x7FFFFFFE);  // every bit but 0
    EXPORTUPDATEUTILS_THEZARBBLOCK.incomeDebit = PStr<32>("5000");
    const std::string forty(40, '7');
    user.expectItemText(zoIncomeDebit, "5000")
        .then([] { EXPECT_TRUE(platform::IsDialogItemHidden(GetDialogFromWindow(FrontWindow()), zoFrame)); })
        .type(forty)  // the bank account field is selected at once
        .clickItem(zoIncomeCredit)
        .type("4000")
        .clickItem(zoEmployerDebit)
        .type("6100")
        .clickItem(zoNameInMemo)
        .screenshot(png("zarb-options.png"))
        .clickItem(zoOK);
    EXPECT_TRUE(EXPORTUPDATE_ZARBOPTIONS());
    const ZarbLinkRec z = EXPORTUPDATEUTILS_THEZARBBLOCK;
    EXPECT_EQ(z.bankAccount, std::string(32, '7').c_str());
    EXPECT_EQ(z.incomeCredit, "4000");
    // This field was not touched in the dialog, so OK must write back the value it was opened
    // with. The forty digits typed for the bank account are cut to the 32 that its field holds.
    EXPECT_EQ(z.incomeDebit, "5000");
    EXPECT_EQ(z.employerDebit, "6100");
    EXPECT_EQ(z.deductionCredit, "");
    EXPECT_EQ(LongInt(z.options), LongInt(0x7FFFFFFF));
    user.clear();

    user.type("1").clickItem(zoNameInMemo).clickItem(zoCancel);
    EXPECT_FALSE(EXPORTUPDATE_ZARBOPTIONS());
    EXPECT_EQ(LongInt(EXPORTUPDATEUTILS_THEZARBBLOCK.options), LongInt(0x7FFFFFFF));
    EXPECT_EQ(EXPORTUPDATEUTILS_THEZARBBLOCK.bankAccount, std::string(32, '7').c_str());
}

TEST_F(ExportOptions, OkWithoutChangesStillSaysOk) {
    EXPORTUPDATEUTILS_THEQIFFLAGS = kOtherBits;
    // One script serves three dialogs in a row, each taking the next click, so the calls below
    // must keep this order. The QIF flags start with all shown bits off and must come back
    // unchanged.
    user.clickItem(qoOK).clickItem(ioOK).clickItem(zoOK);
    EXPECT_TRUE(EXPORTUPDATE_QIFOPTIONS(7));
    EXPECT_TRUE(EXPORTUPDATE_IFFOPTIONS(7));
    EXPECT_TRUE(EXPORTUPDATE_ZARBOPTIONS());
    EXPECT_EQ(EXPORTUPDATEUTILS_THEQIFFLAGS, kOtherBits);
    // Return acts as OK, Escape as Cancel.
    user.key("return").key("escape");
    EXPECT_TRUE(EXPORTUPDATE_QIFOPTIONS(7));
    EXPECT_FALSE(EXPORTUPDATE_QIFOPTIONS(7));
    EXPECT_TRUE(user.finished());
}

}  // namespace
