// The Get Value dialog (1229) driven by the scripted user: the list of
// items, general lines and totals, the three ways of writing the value, and
// the links it sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Windows.h"
#include "tests/support/Screens.h"
#include "tests/yearend/YearEndFixture.h"
#include "ui/Utilities.h"
#include "yearend/W2ReportUtils.h"

namespace {

using namespace yearendtest;

constexpr LongInt kDues = 10000;  // the one line of "Union Dues", 100.00

class GetValue : public YearEnd {
protected:
    SmallInt dues = -1;

    void SetUp() override {
        YearEnd::SetUp();
        if (HasFatalFailure()) return;
        // A deduction nobody else pays, with one line of 100.00 on a check of June.
        IncWithRec rec{};
        rec.title = PStr<32>("Union Dues");
        rec.methodWord = LongInt(1) << mwNormal;
        rec.typeWord = LongInt(1) << dtMisc;
        rec.taxTableID = -1;
        ASSERT_EQ(InsertItemIntoItemFile(kItemDeduction, rec, dues), noErr);
        // And an income of the company's own, paid once with it.
        IncWithRec award{};
        award.title = PStr<32>("Safety Award");
        award.methodWord = rec.methodWord;
        award.typeWord = LongInt(1) << itBonus;
        award.taxTableID = -1;
        SmallInt awardIndex = -1;
        ASSERT_EQ(InsertItemIntoItemFile(kItemIncome, award, awardIndex), noErr);
        YTDRecord duesRow{};
        duesRow.kind = ytdDeduction;
        duesRow.item = dues;
        duesRow.amount = kDues;
        YTDRecord awardRow{};
        awardRow.kind = ytdIncome;
        awardRow.item = awardIndex;
        awardRow.amount = 2500;
        awardRow.amount2 = 125;
        YTDIndexRec index{};
        index.postingDate = Day(kYear, 6, 30);
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Lopez, Maria"), GLOBALVARIABLES_ALTVREFS[1],
                                                  {duesRow, awardRow}, index, id),
                  noErr);
        ASSERT_TRUE(W2REPORTUTILS_READTHEW2(Str255("Lopez, Maria"), GLOBALVARIABLES_ALTVREFS[1]));
        ASSERT_TRUE(yearend::CreateGetValueDialog());
    }

    static ListHandle list() { return W2REPORTUTILS_W2VARLISTLIST; }
    static DialogPtr dialog() { return W2REPORTUTILS_W2VARLISTDIALOG; }
    static SmallInt selectedRow() {
        Cell cell{0, 0};
        return LGetSelect(true, &cell, list()) ? cell.v : SmallInt(-1);
    }
    // A click (or double click) on a row of the list: the row is scrolled
    // to the top of the view first.
    void clickRow(SmallInt row, bool twice = false) {
        // Time passes since the last click, so that a single click is no double click.
        user.then([] { platform::AdvanceClockForTesting(120); });
        ListBounds visible{};
        GetListVisibleCells(list(), &visible);
        LScroll(0, SmallInt(row - visible.top), list());
        Rect cell{};
        LRect(&cell, Cell{row, 0}, list());
        const Rect item = platform::DialogItemRect(dialog(), gvList);
        const Point at{SmallInt(cell.top - item.top + 3), SmallInt(cell.left - item.left + 10)};
        if (twice)
            user.doubleClickItemAt(gvList, at);
        else
            user.clickItemAt(gvList, at);
    }
    static std::string getValue(int field, const std::string& present) {
        W2REPORTUTILS_CURRENTTEXT = Byte(field);
        yearend::SetFieldText(field, present);
        W2REPORTUTILS_GETVAR();
        return yearend::FieldText(field);
    }
    static int64_t sumOf(const char* file, SmallInt kind, SmallInt item) {
        int64_t total = 0;
        for (const auto& check : checksOf(file))
            if (inYear(check))
                for (const YTDRecord& r : check.rows)
                    if (r.kind == kind && r.item == item) total += int64_t(r.amount) + r.amount2 + r.amount3;
        return total;
    }
};

// The three ways of writing the value; the new-line way only in fields 16 and 17.
TEST_F(GetValue, AddsReplacesOrAppendsTheValue) {
    const struct {
        const char* name;
        int field;
        const char* present;
        SmallInt radio;  // 0: as the dialog opens
        const char* result;
    } cases[] = {
        {"an amount opens with add", 9, "12.50", 0, "112.50"},
        {"replace", 9, "12.50", gvReplace, "100.00"},
        {"an empty field opens with replace", 9, "", 0, "100.00"},
        {"no new line outside box 12a and 14", 9, "12.50", gvNewLine, "112.50"},
        {"a new line in box 14", 16, "A 5.00", gvNewLine, "A 5.00\r100.00"},
        {"a new line in an empty box 12a", 17, "", gvNewLine, "100.00"},
        // Only an amount is added to: other text is named and kept as it is.
        {"a text that is no amount opens with replace", 16, "SDI 12.345", 0, "100.00"},
        {"added to a text that is no amount", 16, "SDI 12.345", gvAdd, "SDI 12.345"},
        {"added to 1,2,3", 17, "1,2,3", gvAdd, "1,2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        W2REPORTUTILS_THELINKS[c.field] = LinkVar{};
        clickRow(SmallInt(W2REPORTUTILS_W2FWITHLINE + dues));
        if (c.radio) user.clickItem(c.radio);
        user.clickItem(gvOK);
        const bool kept = c.result == std::string(c.present);
        if (kept) user.alertButton(1);
        const std::size_t alerts = platform::ShownAlerts().size();
        EXPECT_EQ(getValue(c.field, c.present), c.result);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(platform::ShownAlerts().size(), alerts + (kept ? 1 : 0));
        if (kept) {
            EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
                      "The field holds \"" + std::string(c.present) +
                          "\", which is not an amount, so nothing was added to it.  Please correct it, or replace "
                          "it with the value.");
        }
        EXPECT_EQ(W2REPORTUTILS_THELINKS[c.field].kind, lkNone) << "the link is not kept";
        EXPECT_FALSE(IsWindowVisible(GetDialogWindow(dialog()))) << "hidden, not disposed";
    }
}

// The rows link as their groups: the last income title as an income, the
// general lines after it with the codes 1 to 9, deductions and employer
// contributions from their first rows; a kept link stays.
TEST_F(GetValue, RowsLinkToItemsGeneralLinesAndTotals) {
    const char* file = "Lopez, Maria";
    const SmallInt incomes = CountItemRecords(kItemIncome);
    ASSERT_GT(incomes, 0);
    ASSERT_EQ(W2REPORTUTILS_W2FGENLINE, incomes);
    EXPECT_EQ(platform::ListCellText(list(), Cell{0, 0}), "\rIncome Sources:");
    EXPECT_EQ(platform::ListCellText(list(), Cell{SmallInt(W2REPORTUTILS_W2FGENLINE + 1), 0}), "Regular Pay");
    EXPECT_EQ(platform::ListCellText(list(), Cell{SmallInt(W2REPORTUTILS_W2FWITHLINE - 1), 0}), "\rDeduction Types:");
    EXPECT_EQ(platform::ListCellText(list(), Cell{SmallInt(W2REPORTUTILS_W2FWITHLINE + health), 0}), "Health Coverage");

    int64_t gross = 0;
    for (const auto& check : checksOf(file))
        if (inYear(check))
            for (const YTDRecord& r : check.rows)
                if (r.kind != ytdDeduction && r.kind != ytdEmployer && !(r.typeWord & (1 << itReimbursement)))
                    gross += int64_t(r.amount) + r.amount2 + r.amount3;
    const struct {
        const char* name;
        SmallInt row;
        bool twice;
        LinkVar link;
        int64_t cents;
    } cases[] = {
        {"Regular Pay", SmallInt(W2REPORTUTILS_W2FGENLINE + 1), false, {lkGeneral, 1},
         sumOf(file, ytdGeneral, ytdCodeRegular)},
        {"Gross Pay", SmallInt(W2REPORTUTILS_W2FGENLINE + 7), true, {lkGeneral, 7}, gross},
        {"the last income", W2REPORTUTILS_W2FGENLINE, false, {lkIncome, SmallInt(incomes - 1)},
         sumOf(file, ytdIncome, SmallInt(incomes - 1))},
        {"a deduction", SmallInt(W2REPORTUTILS_W2FWITHLINE + health), false, {lkDeduction, health}, 12 * kHealthPerCheck},
        {"the first employer contribution", W2REPORTUTILS_W2FEMPLINE, false, {lkEmployer, 0},
         sumOf(file, ytdEmployer, 0)},
    };
    ASSERT_GT(gross, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        W2REPORTUTILS_THELINKS[9] = LinkVar{};
        clickRow(c.row, c.twice);
        if (!c.twice) {
            user.clickItem(gvKeepLink);
            user.clickItem(gvOK);
        }
        EXPECT_EQ(getValue(9, ""), yearend::CentsText(c.cents));
        EXPECT_TRUE(user.finished());
        if (!c.twice) {
            EXPECT_EQ(W2REPORTUTILS_THELINKS[9].kind, c.link.kind);
            EXPECT_EQ(W2REPORTUTILS_THELINKS[9].item, c.link.item);
        }
    }
}

// Reopening on a linked field selects the linked row and the keep box;
// Return without a selection does nothing; Cancel leaves the field. A
// picture of the dialog for a person to look at.
TEST_F(GetValue, ReopensOnTheLinkedRow) {
    W2REPORTUTILS_THELINKS[9] = {lkGeneral, glGrossPay};
    std::string picture;
    user.then([&] {
        EXPECT_EQ(selectedRow(), W2REPORTUTILS_W2FGENLINE + glGrossPay);
        EXPECT_EQ(user.itemValue(gvKeepLink), 1);
        EXPECT_EQ(user.itemValue(gvAdd), 1) << "the field holds an amount";
        picture = testsupport::ScreensFolder("yearend") + "/get-value.png";
        EXPECT_EQ(platform::WriteScreenPNG(picture), noErr);
    });
    user.clickItem(gvCancel);
    EXPECT_EQ(getValue(9, "12.50"), "12.50");
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(W2REPORTUTILS_THELINKS[9].kind, lkGeneral) << "Cancel keeps the link";

    W2REPORTUTILS_THELINKS[9] = LinkVar{};
    user.then([&] { EXPECT_EQ(selectedRow(), -1); });
    user.key("return");
    user.then([&] { EXPECT_TRUE(IsWindowVisible(GetDialogWindow(dialog()))) << "Return without a row does nothing"; });
    user.key("cmd-w");
    EXPECT_EQ(getValue(9, "3.00"), "3.00");
    EXPECT_TRUE(user.finished());

    // The period dialog from item 8, cancelled: the period shown stays.
    const std::string period = utilities::DialogItemString(dialog(), gvPeriodText).utf8();
    user.clickItem(gvPeriod);
    user.waitDialog(1216);
    user.clickItem(2);
    user.then([&] { EXPECT_EQ(user.itemText(gvPeriodText), period); });
    user.clickItem(gvCancel);
    EXPECT_EQ(getValue(9, "3.00"), "3.00");
    EXPECT_TRUE(user.finished());
}

}  // namespace
