// Adding pay items to a posted check on screen and taking them off it: where
// an added line goes among the check's lines, which lines count as already on
// the check, and the add and remove dialog as a person uses it (items on the
// check greyed, an added item greyed at once, "Regular Pay" refused, the
// count of rows the save must make room for).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "ui/CustomLists.h"

namespace {

using platform::ScriptedUser;

// A line of a check: its kind, item index and name.
struct Line {
    SmallInt kind;
    SmallInt item;
    std::string name;
};

void PutCheck(const std::vector<Line>& lines) {
    DISKUTILS_DISPOSYTDS();
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    for (const Line& l : lines) {
        auto h = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
        (**h).rec.kind = l.kind;
        (**h).rec.item = l.item;
        (**h).title = PStr<32>(l.name);
        *link = h;
        link = &(**h).next;
    }
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) names.push_back(Str255((**h).title).utf8());
    return names;
}

YTDRecord RowOf(SmallInt kind, SmallInt item) {
    YTDRecord r{};
    r.kind = kind;
    r.item = item;
    r.reserved24 = -1;
    return r;
}

class PayItemsOnCheck : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt items_ = 0;

    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Items", &items_), noErr);
        GLOBALVARIABLES_ALTVREFS[18] = items_;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        TheDefaults().fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        TheDefaults().fileNames[kFileDeductionItems] = PStr<33>("Deduction Types");
        TheDefaults().fileNames[kFileEmployerItems] = PStr<33>("Employer Contributions");
        writeItems(ytdIncome, {"Salary", "Mileage"});
        writeItems(ytdDeduction, {"Federal Income Tax", "Dental"});
        writeItems(ytdEmployer, {"FUTA"});
        NEWEDITYTD_P7NUMADDED = 0;
        GLOBALVARIABLES_PROCESSDIRTY = false;
    }
    void TearDown() override {
        user.clear();
        DISKUTILS_DISPOSYTDS();
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }
    void writeItems(SmallInt kind, const std::vector<std::string>& titles) {
        const Str255 name = ItemFileNameOfKind(kind);
        ASSERT_EQ(HCreate(0, items_, name, kItemFileCreator, kIncomeItemsFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, items_, name, fsRdWrPerm, &ref), noErr);
        for (const std::string& title : titles) {
            IncWithRec item{};
            item.title = PStr<32>(title);
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // ---- The dialog as a person uses it ------------------------------------------
    using Step = std::function<void()>;
    // Plays the steps one after the other, each after what the one before gave the person to do.
    void Play(std::vector<Step> steps) { next(std::make_shared<std::vector<Step>>(std::move(steps)), 0); }
    void next(std::shared_ptr<std::vector<Step>> steps, std::size_t i) {
        if (i < steps->size())
            user.then([this, steps, i] {
                (*steps)[i]();
                next(steps, i + 1);
            });
    }
    DialogPtr front() const { return GetDialogFromWindow(user.frontWindow()); }
    ListHandle list() const { return CUSTOMLISTS_LISTOFITEM(front(), 2); }
    // A click on a row of the list.
    void clickRow(SmallInt row) {
        const SmallInt height = (*list()).cellSize.v;
        user.clickItemAt(2, Point{SmallInt(row * height + height / 2 + 1), 20});
    }
    bool actionOn() const {
        ControlHandle button = nullptr;
        GetDialogItemAsControl(front(), 3, &button);
        return button && IsControlActive(button);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (SmallInt r = 0; r < LRowCount(list()); ++r) out.push_back(platform::ListCellText(list(), Cell{r, 0}));
        return out;
    }
};

// Where an added line goes: after the built-in lines (kind 8), after the run
// of its own kind following them (incomes and their variants), before the
// first employer-paid line (deductions), at the end (employer-paid items).
TEST_F(PayItemsOnCheck, AnAddedLineTakesItsPlaceOnTheCheck) {
    const std::vector<Line> full = {{ytdGeneral, 1, "Regular Pay"}, {ytdGeneral, 2, "Overtime"},
                                    {ytdIncome, 0, "Salary"},       {5, 3, "Tips"},
                                    {ytdDeduction, 0, "Federal"},   {ytdEmployer, 0, "FUTA"}};
    std::vector<Line> noEmployer = full;
    noEmployer.pop_back();
    const struct {
        const char* name;
        std::vector<Line> check;
        SmallInt kind;
        std::vector<std::string> after;
    } cases[] = {
        {"deduction before the employer-paid lines", full, ytdDeduction,
         {"Regular Pay", "Overtime", "Salary", "Tips", "Federal", "New", "FUTA"}},
        {"deduction at the end without employer-paid lines", noEmployer, ytdDeduction,
         {"Regular Pay", "Overtime", "Salary", "Tips", "Federal", "New"}},
        {"employer-paid item at the end", full, ytdEmployer,
         {"Regular Pay", "Overtime", "Salary", "Tips", "Federal", "FUTA", "New"}},
        {"built-in line after the built-in lines", full, ytdGeneral,
         {"Regular Pay", "Overtime", "New", "Salary", "Tips", "Federal", "FUTA"}},
        {"income after the incomes that follow the built-in lines", full, ytdIncome,
         {"Regular Pay", "Overtime", "Salary", "New", "Tips", "Federal", "FUTA"}},
        {"income variant whose kind does not follow the built-in lines", full, 5,
         {"Regular Pay", "Overtime", "New", "Salary", "Tips", "Federal", "FUTA"}},
        {"any line on an empty check", {}, ytdDeduction, {"New"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutCheck(c.check);
        NEWEDITYTD_P7NUMADDED = 0;
        NEWEDITYTD_INSERTENTRY(RowOf(c.kind, 7), Str255("New"));
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(NEWEDITYTD_P7NUMADDED, 1);
    }
}

// A name is on the check in its kind (incomes: any pay line but the built-in
// ones), whatever its case and accents.
TEST_F(PayItemsOnCheck, WhatCountsAsAlreadyOnTheCheck) {
    PutCheck({{ytdGeneral, 1, "Regular Pay"}, {5, 2, "Café Tips"}, {ytdDeduction, 0, "Dental"}});
    const struct {
        const char* name;
        SmallInt kind;
        bool exists;
    } cases[] = {{"regular pay", ytdGeneral, true}, {"Regular Pay", ytdIncome, false},
                 {"CAFE TIPS", ytdIncome, true},     {"Café Tips", 5, true},
                 {"Café Tips", ytdDeduction, false}, {"dental", ytdDeduction, true},
                 {"Dental", ytdEmployer, false},     {"Dent", ytdDeduction, false}};
    for (const auto& c : cases)
        EXPECT_EQ(NEWEDITYTD_VAREXISTS(Str255(c.name), c.kind), c.exists) << c.name << " as kind " << c.kind;
}

// Items on the check are listed greyed and cannot be chosen; an added item
// is greyed at once. Two added and one taken off leave one row to make room
// for; "Regular Pay" (the first line) stays, with a message, and the dialog
// goes on.
TEST_F(PayItemsOnCheck, TheDialogAddsAndRemovesLinesOfThisCheckOnly) {
    PutCheck({{ytdGeneral, 1, "Regular Pay"}, {ytdIncome, 0, "Salary"}, {ytdDeduction, 0, "Federal Income Tax"},
              {ytdEmployer, 0, "FUTA"}});
    const std::string grey = "\r";
    Play({[this, grey] {
              EXPECT_EQ(user.frontTitle(), "Add Pay Item");
              EXPECT_EQ(rows(), (std::vector<std::string>{grey + "Regular Pay", "Overtime", "Double Overtime",
                                                          "Commission", "Bonus", "EIC Payment", grey + "Salary",
                                                          "Mileage", "\r-", grey + "Federal Income Tax", "Dental",
                                                          "\r-", grey + "FUTA"}));
              EXPECT_FALSE(actionOn());
              clickRow(6);  // Salary, already on the check
          },
          [this] {
              EXPECT_FALSE(actionOn());
              clickRow(10);  // Dental
          },
          [this] {
              EXPECT_TRUE(actionOn());
              user.clickItem(3);
          },
          [this, grey] {
              EXPECT_EQ(rows()[10], grey + "Dental");
              EXPECT_FALSE(actionOn());
              clickRow(7);  // Mileage
              user.clickItem(3);
          },
          [this] {
              EXPECT_EQ(user.itemText(3), "Add");
              user.clickItem(4);
          }});
    EXPECT_TRUE(NEWEDITYTD_ADDREMOVEITEMS(false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Regular Pay", "Salary", "Mileage", "Federal Income Tax", "Dental",
                                                 "FUTA"}));
    EXPECT_EQ(NEWEDITYTD_P7NUMADDED, 2);
    EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
    // The added lines are marked as added by hand and carry their item.
    YTDRecInMemHndl dental = GLOBALVARIABLES_FIRSTYTD;
    while (dental && Str255((**dental).title).utf8() != "Dental") dental = (**dental).next;
    ASSERT_NE(dental, nullptr);
    EXPECT_EQ(Packed((**dental).rec.kind), ytdDeduction);
    EXPECT_EQ(Packed((**dental).rec.item), 1);
    EXPECT_EQ(Packed((**dental).rec.reserved24), -1);

    user.clear();
    Play({[this] {
              EXPECT_EQ(user.frontTitle(), "Remove Pay Item");
              EXPECT_EQ(rows(), Names());
              clickRow(0);
              user.clickItem(3);
              user.waitAlert().alertButton(1);
          },
          [this] {
              EXPECT_EQ(user.lastAlert()->texts.front(),
                        "Sorry, but you cannot remove \"Regular Pay\".  You can zero it out by editing the fields, "
                        "but you can't take it off the check.");
              clickRow(4);  // Dental
              user.clickItem(3);
          },
          [this] {
              EXPECT_EQ(rows(), Names());
              user.clickItem(4);
          }});
    EXPECT_TRUE(NEWEDITYTD_ADDREMOVEITEMS(true));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Regular Pay", "Salary", "Mileage", "Federal Income Tax", "FUTA"}));
    EXPECT_EQ(NEWEDITYTD_P7NUMADDED, 1);
}

}  // namespace
