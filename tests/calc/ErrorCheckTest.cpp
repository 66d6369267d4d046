// The error-checking rules: the rules file, and the check run on the check in
// memory with the questions of dialog 272 answered by the scripted user.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calc/ErrorChecker.h"
#include "calc/JobCosting.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

using namespace employeetest;
using platform::ScriptedUser;

constexpr const char* kEmployee = "Ray, Tess";
constexpr SmallInt kRuleDialog = 272;

ErrorCheckRec Rule(SmallInt itemClass, SmallInt itemNumber, LongInt optionWord = 0, const char* state = "") {
    ErrorCheckRec r{};
    r.itemClass = itemClass;
    r.itemNumber = itemNumber;
    r.optionWord = optionWord;
    r.ruleState = PStr<3>(state);
    return r;
}

class ErrorCheck : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        ScriptedUser::Get().clear();
        WriteItems(kItemIncome, {"Salary", "Bonus"});
        WriteItems(kItemDeduction, {"Union Dues", "Parking"});
        WriteItems(kItemEmployer, {"Pension"});
        WriteEmployee(kEmployee, NewRecord{}, {});
        TheTabData().title = Str255(kEmployee);
        Employ("CA");
    }
    void TearDown() override {
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTEMPLOYER);
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        ERRORCHECKER_KILLERRORS();
        ScriptedUser::Get().clear();
        EmployeeFixture::TearDown();
    }
    void Employ(const char* state) {
        if (!GLOBALVARIABLES_MAINBLOCK) GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        NewRecord& m = *reinterpret_cast<NewRecord*>(*GLOBALVARIABLES_MAINBLOCK);
        m.name = PStr<40>("Tess Ray");
        m.state = PStr<3>(state);
    }
    static void Give(RecInMemHndl& head, SmallInt kind, SmallInt index) {
        auto node = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
        (**node).rec.kind = kind;
        (**node).rec.itemIndex = index;
        RecInMemHndl* link = &head;
        while (*link) link = &(***link).next;
        *link = node;
    }
    void SaveRules(const std::vector<ErrorCheckRec>& rules, const AmountErrorRec& amounts = {}) {
        ERRORCHECKER_KILLERRORS();
        ERRORCHECKER_THEAMOUNTERR = reinterpret_cast<AmountErrorHndl>(NewHandleClear(sizeof(AmountErrorRec)));
        **ERRORCHECKER_THEAMOUNTERR = amounts;
        ErrorCheckHndl* link = &ERRORCHECKER_FIRSTERROR;
        for (const ErrorCheckRec& r : rules) {
            *link = reinterpret_cast<ErrorCheckHndl>(NewHandleClear(sizeof(ErrorCheckNode)));
            (***link).rec = r;
            link = &(***link).next;
        }
        ASSERT_EQ(ERRORCHECKER_SAVEERRORS(), noErr);
        ERRORCHECKER_KILLERRORS();
    }
    // Runs the check; the dialog is answered with the radio buttons given, one per question.
    bool Run(const std::vector<DialogItemIndex>& answers, bool& recalc) {
        ScriptedUser& user = ScriptedUser::Get();
        for (DialogItemIndex a : answers) user.waitDialog(kRuleDialog).clickItem(a).clickItem(1);
        const bool passed = ERRORCHECKER_PASSESERRORCHECK(recalc);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        return passed;
    }
    bool Run(const std::vector<DialogItemIndex>& answers) {
        bool recalc = false;
        return Run(answers, recalc);
    }
};

TEST_F(ErrorCheck, TheGeneralItemsNeverSatisfyAnIncomeRule) {
    // Five general pay items that happen to carry the index of item 2.
    for (int k = 0; k < 5; ++k) Give(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, 1);
    SaveRules({Rule(kItemIncome, 2)});
    EXPECT_TRUE(Run({7})) << "going on this time passes the rule";
    Give(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, 1);
    EXPECT_TRUE(Run({})) << "the employee has the income now";
}

TEST_F(ErrorCheck, TheQuestionAndItsNotesAreDrawnAtSizeTen) {
    SaveRules({Rule(kItemDeduction, 1)});
    std::vector<SmallInt> sizes;
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kRuleDialog).then([&sizes] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        for (DialogItemIndex i : {3, 8, 9, 10, 2}) {
            ControlHandle c = nullptr;
            GetDialogItemAsControl(d, i, &c);
            sizes.push_back(c && ((**c).fontStyle.flags & kControlUseSizeMask) ? (**c).fontStyle.size : SmallInt(0));
        }
    });
    user.screenshot(testsupport::ScreensFolder("calc") + "/error-check-question.png");
    EXPECT_TRUE(Run({7}));
    EXPECT_EQ(sizes, (std::vector<SmallInt>{10, 10, 10, 10, 0})) << "items 3 and 8-10 only";
}

TEST_F(ErrorCheck, AStateRuleComparesTheStateIgnoringCase) {
    SaveRules({Rule(kItemDeduction, 1, Bit(kRuleStateBit), "ca")});
    EXPECT_FALSE(Run({4})) << "an employee of California without union dues: stopped";
    Employ("NY");
    EXPECT_TRUE(Run({})) << "another state: no question";
}

TEST_F(ErrorCheck, AStoredExclusionAsksNothing) {
    SaveRules({Rule(kItemDeduction, 2)});
    EXPECT_TRUE(Run({6})) << "excluding passes the rule";
    EXPECT_EQ(CountRes(kEmployee, kExclusionType), 1);
    EXPECT_TRUE(Run({})) << "the exclusion is kept";
    // A gap in the exclusions' ids: a new one never replaces another.
    const ErrorCheckRec other = Rule(kItemEmployer, 1);
    PutRes(kEmployee, kExclusionType, 130, other, "ErrorCheckHndl");
    SaveRules({Rule(kItemDeduction, 1)});
    EXPECT_TRUE(Run({6}));
    EXPECT_EQ(CountRes(kEmployee, kExclusionType), 3);
    EXPECT_EQ(Packed(ResRecord<ErrorCheckRec>(kEmployee, kExclusionType, 130, "ErrorCheckHndl")->itemClass), kItemEmployer);
}

TEST_F(ErrorCheck, AFatalRuleWhoseExclusionCannotBeStoredIsAskedAgain) {
    SaveRules({Rule(kItemDeduction, 1, Bit(kRuleFatalBit))});
    // The employee file's resource fork is held open for writing elsewhere.
    FSSpec spec = SpecOf(kEmployee);
    SmallInt plain = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &plain), noErr);
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kRuleDialog)
        .screenshot(testsupport::ScreensFolder() + "/error-check-fatal.png")
        .clickItem(6)
        .clickItem(1)
        .alertButton(1);
    user.waitDialog(kRuleDialog).clickItem(4).clickItem(1);
    bool recalc = false;
    EXPECT_FALSE(ERRORCHECKER_PASSESERRORCHECK(recalc));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), "I couldn't add the exclusion.  Try another option.");
    FSClose(plain);
    EXPECT_EQ(CountRes(kEmployee, kExclusionType), 0);
}

TEST_F(ErrorCheck, AddingTheItemAsksForARecalculation) {
    IncomeOverrideRec o = JOBCOSTING_DEFAULTINCOMEOVERRIDE();
    o.jobId = 7;
    PutRes(kIncomeSourcesName, items_, kIncomeOverrideType, 128, &o, sizeof o, "IncomeOverrideHndl");
    std::vector<IncWithRec> items(2);
    items[0].title = PStr<32>("Salary");
    items[1].title = PStr<32>("Bonus");
    items[1].amount = 250.0;
    items[1].overrideID = 128;
    ASSERT_EQ(HDelete(0, items_, kIncomeSourcesName), noErr);
    WriteItemRecords(kIncomeSourcesName, kIncomeItemsFileType, items);
    PutRes(kIncomeSourcesName, items_, kIncomeOverrideType, 128, &o, sizeof o, "IncomeOverrideHndl");
    TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
    TheDefaults().fileDirIDs[kFileEmployee] = emp_;
    for (int k = 0; k < 5; ++k) Give(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, 0);
    SaveRules({Rule(kItemIncome, 2)});
    bool recalc = false;
    EXPECT_FALSE(Run({5}, recalc));
    EXPECT_TRUE(recalc);
    RecInMemHndl added = GLOBALVARIABLES_FIRSTINCOME;
    while ((**added).next) added = (**added).next;
    EXPECT_EQ(Packed((**added).rec.itemIndex), 1);
    EXPECT_EQ((**added).title.utf8(), "Bonus");
    EXPECT_DOUBLE_EQ((**added).entryValue, 250.0);
    // The override is the employee's own copy, not the item file's id.
    const LongInt id = (**added).rec.overrideID;
    ASSERT_GE(id, 128);
    const auto copy = ResRecord<IncomeOverrideRec>(kEmployee, kIncomeOverrideType, ResID(id), "IncomeOverrideHndl");
    ASSERT_TRUE(copy);
    EXPECT_EQ(Packed(copy->jobId), 7);
    EXPECT_EQ(Packed((**added).jobId), 7);
    ASSERT_TRUE((**added).overrideData);
    const JobAssignHndl allocation = AsJobAssign((**added).overrideData);
    EXPECT_EQ(Packed((**allocation).share), kWholeShare);
}

TEST_F(ErrorCheck, AnUnreadableItemIsNotAdded) {
    SaveRules({Rule(kItemDeduction, 9)});
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(kRuleDialog).clickItem(5).clickItem(1).alertButton(1);
    bool recalc = false;
    EXPECT_FALSE(ERRORCHECKER_PASSESERRORCHECK(recalc));
    EXPECT_FALSE(recalc);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTWITHHOLDING, nullptr);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find("couldn't read"), std::string::npos);
}

TEST_F(ErrorCheck, TheRulesFileRoundTripsByteForByte) {
    AmountErrorRec amounts{100000, 5000, 200000, 0, Bit(kGrossLimitsBit) | Bit(kGrossMaximumBit)};
    ErrorCheckRec city = Rule(kItemEmployer, 1, Bit(kRuleCityBit));
    city.ruleCity = PStr<30>("Zürich");
    city.next = 0xDEADBEEF;
    SaveRules({Rule(kItemIncome, 2, 1), city}, amounts);
    const Bytes data = DataForkBytes(kErrorRulesFileName, items_);
    const Bytes gnck = *ResBytes(kErrorRulesFileName, kGrossNetRuleType, kGrossNetRuleID, items_);
    ASSERT_EQ(data.size(), 96u);
    ERRORCHECKER_DOWNLOADERRORS();
    ASSERT_TRUE(ERRORCHECKER_FIRSTERROR);
    EXPECT_EQ(Packed((**ERRORCHECKER_THEAMOUNTERR).grossMaximum), 200000);
    ASSERT_EQ(ERRORCHECKER_SAVEERRORS(), noErr);
    EXPECT_EQ(DataForkBytes(kErrorRulesFileName, items_), data);
    EXPECT_EQ(*ResBytes(kErrorRulesFileName, kGrossNetRuleType, kGrossNetRuleID, items_), gnck);
    // A save that cannot write its resource leaves the old file as it was.
    FSSpec spec = SpecOf(kErrorRulesFileName, items_);
    SmallInt plain = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &plain), noErr);
    (**ERRORCHECKER_FIRSTERROR).rec.itemNumber = 1;
    (**ERRORCHECKER_THEAMOUNTERR).grossMaximum = 300000;
    EXPECT_NE(ERRORCHECKER_SAVEERRORS(), noErr);
    FSClose(plain);
    EXPECT_EQ(DataForkBytes(kErrorRulesFileName, items_), data);
}

TEST_F(ErrorCheck, GrossAndNetLimits) {
    // Gross above its maximum and net below its minimum: the net limit is told.
    Handle line = NewHandleClear(sizeof(YTDRecinMem));
    auto l = reinterpret_cast<YTDRecInMemHndl>(line);
    (**l).rec.kind = ytdIncome;
    (**l).rec.amount = 50000;
    GLOBALVARIABLES_FIRSTYTD = l;
    const LongInt all = Bit(kGrossLimitsBit) | Bit(kGrossMaximumBit) | Bit(kNetLimitsBit) | Bit(kNetMinimumBit);
    SaveRules({}, AmountErrorRec{0, 60000, 40000, 0, all});
    ScriptedUser& user = ScriptedUser::Get();
    user.alertButton(2);
    bool recalc = false;
    EXPECT_FALSE(ERRORCHECKER_PASSESERRORCHECK(recalc));
    ASSERT_NE(user.lastAlert(), nullptr);
    const std::string text = user.lastAlert()->texts.front();
    EXPECT_NE(text.find("net pay"), std::string::npos) << text;
    EXPECT_NE(text.find("less"), std::string::npos) << text;
    EXPECT_NE(text.find("600.00"), std::string::npos) << text;
    DisposeHandle(line);
    GLOBALVARIABLES_FIRSTYTD = nullptr;
}

}  // namespace

namespace {

class RulesEditor : public ErrorCheck {
protected:
    std::optional<AmountErrorRec> StoredLimits() {
        return ResRecord<AmountErrorRec>(kErrorRulesFileName, kGrossNetRuleType, kGrossNetRuleID, "AmountErrorHndl",
                                         items_);
    }
    static DialogPtr Front() { return GetDialogFromWindow(FrontWindow()); }
};

TEST_F(RulesEditor, TheLimitBoxesAreSavedAsShown) {
    const LongInt all = Bit(kGrossLimitsBit) | Bit(kGrossMaximumBit) | Bit(kNetLimitsBit);
    SaveRules({Rule(kItemDeduction, 1)}, AmountErrorRec{0, 0, 250000, 0, all});
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(270)
        .expectItemText(9, "2,500.00")
        .screenshot(testsupport::ScreensFolder() + "/error-rules-editor.png")
        .clickItem(6)
        .clickItem(1)
        .alertButton(1);
    OpenErrorChecker();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), "The list of error checking rules was written: \"Error Checking Rules\" "
                                               "in the folder \"" + platform::PathOfDirID(items_) + "\".");
    const auto limits = StoredLimits();
    ASSERT_TRUE(limits);
    EXPECT_EQ(Packed(limits->checkWord), Bit(kGrossMaximumBit) | Bit(kNetLimitsBit)) << "box 6 unticked clears bit 0";
    EXPECT_EQ(Packed(limits->grossMaximum), 250000);
}

TEST_F(RulesEditor, AnAmountThatIsNoAmountRefusesOK) {
    SaveRules({}, AmountErrorRec{0, 0, 250000, 0, Bit(kGrossLimitsBit) | Bit(kGrossMaximumBit)});
    const Bytes before = *ResBytes(kErrorRulesFileName, kGrossNetRuleType, kGrossNetRuleID, items_);
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(270)
        .then([] { utilities::SetDialogItemString(Front(), 9, Str255("$12")); })
        .clickItem(1)
        .alertButton(1)
        .waitDialog(270)
        .clickItem(19);
    OpenErrorChecker();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), "Please enter the limit as an amount, such as 1250.00.");
    EXPECT_EQ(*ResBytes(kErrorRulesFileName, kGrossNetRuleType, kGrossNetRuleID, items_), before);
}

// The limit typed is the limit saved: blanks around it are ignored, and a
// text the strict reading refuses keeps the dialog open, never saving 0.
TEST_F(RulesEditor, ALimitIsSavedAsTypedOrRefused) {
    struct Case {
        const char* typed;
        LongInt saved;  // -1: refused
    };
    const Case cases[] = {{"1250.00 ", 125000}, {" 1,250", 125000}, {"1,23", -1}, {"12.345", -1}, {"1250.00.", -1}};
    for (const Case& c : cases) {
        SaveRules({}, AmountErrorRec{0, 0, 250000, 0, Bit(kGrossLimitsBit) | Bit(kGrossMaximumBit)});
        ScriptedUser& user = ScriptedUser::Get();
        user.waitDialog(270).type(c.typed).clickItem(1);
        if (c.saved < 0)
            user.alertButton(1).waitDialog(270).clickItem(19);
        else
            user.alertButton(1);
        OpenErrorChecker();
        EXPECT_TRUE(user.finished()) << c.typed << ' ' << user.describeScreen();
        const auto limits = StoredLimits();
        ASSERT_TRUE(limits);
        EXPECT_EQ(Packed(limits->grossMaximum), c.saved < 0 ? 250000 : c.saved) << c.typed;
    }
}

TEST_F(RulesEditor, ANewFatalRuleIsSavedOnOKAndDroppedOnCancel) {
    SaveRules({Rule(kItemIncome, 2)});
    ScriptedUser& user = ScriptedUser::Get();
    user.waitDialog(270).clickItem(2).waitDialog(271).popup(4, 2).popup(5, 2).clickItem(8).clickItem(1);
    user.waitDialog(270).clickItem(19);
    OpenErrorChecker();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(DataForkBytes(kErrorRulesFileName, items_).size(), 48u) << "Cancel keeps the earlier rules";

    user.waitDialog(270).clickItem(2).waitDialog(271).popup(4, 2).popup(5, 2).clickItem(8).clickItem(1);
    user.waitDialog(270)
        .then([] {
            ListHandle list = CUSTOMLISTS_LISTOFITEM(Front(), 5);
            ASSERT_TRUE(list);
            char text[256] = {};
            SmallInt length = sizeof text - 1;
            LGetCell(text, &length, Cell{1, 0}, list);
            EXPECT_EQ(std::string(text, std::size_t(length)), "Fatal error w/o Deduction Parking");
        })
        .clickItem(1)
        .alertButton(1);
    OpenErrorChecker();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ERRORCHECKER_DOWNLOADERRORS();
    ASSERT_TRUE(ERRORCHECKER_FIRSTERROR && (**ERRORCHECKER_FIRSTERROR).next);
    const ErrorCheckRec added = (**(**ERRORCHECKER_FIRSTERROR).next).rec;
    EXPECT_EQ(Packed(added.itemClass), kItemDeduction);
    EXPECT_EQ(Packed(added.itemNumber), 2);
    EXPECT_EQ(Packed(added.optionWord), Bit(kRuleFatalBit));
}

}  // namespace
