// What the payroll asks about an item tied to a tax of the tax tables, the
// employee's choices kept in the tax configuration string, and the older
// calculator's configuration records of an engine item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "tests/taxtables/TaxFile2026.h"
#include "tests/taxtables/TaxFileBuilder.h"
#include "ui/Utilities.h"

namespace {

using taxtest::TaxFile2026;

std::string Text(const Str255& s) { return std::string(s.bytes()); }

TEST_F(TaxFile2026, TitleLimitRateAndFormsNumberOfAnItem) {
    const struct {
        LongInt id;
        bool deduction;
        const char *title, *limit, *rate;
    } cases[] = {
        {1, true, "Federal Income Tax", "---", "0.00"},  // no simple method
        {2, true, "Social Security", "184,500.00", "6.20"},
        {2, false, "Social Security", "184,500.00", "6.20"},
        // Medicare's employee limit is where the additional 0.9% begins.
        {3, true, "Medicare", "0.90% more over 200,000.00", "1.45"},
        {3, false, "Medicare", "---", "1.45"},
        {4, false, "Federal Unemployment (FUTA)", "7,000.00", "0.60"},
        {4, true, "Federal Unemployment (FUTA)", "---", "0.00"},
        {3402, false, "North Carolina Unemployment", "32,600.00", "0.00"},
        {-1, true, "<unknown>", "---", "0.00"},
        {0, true, "<unknown>", "---", "0.00"},
        {99999, false, "<unknown>", "---", "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(RIVODADISUPPORT_GETRIVODADITITLEFROMID(c.id)), c.title) << c.id;
        EXPECT_EQ(Text(RIVODADISUPPORT_GETRIVODADILIMITFROMID(c.id, c.deduction)), c.limit) << c.id;
        EXPECT_EQ(Text(RIVODADISUPPORT_GETRIVODADIRATEFROMID(c.id, c.deduction)), c.rate) << c.id;
        // The forms program's numbers are not in the file: its state table decides.
        EXPECT_EQ(Text(RIVODADISUPPORT_GETPIMIDFROMID(c.id)), "0") << c.id;
    }
}

TEST_F(TaxFile2026, ACompanySetsItsUnemploymentRateButNotASocialSecurityRate) {
    RIVODADISUPPORT_REGISTEREIN(Str255("12-3456789"));
    RIVODADISUPPORT_SETRIVODADIRATEFORID(1402, false, 3.5);
    EXPECT_TRUE(rivodadipayroll::AlertsShown().empty());
    EXPECT_EQ(Text(RIVODADISUPPORT_GETRIVODADIRATEFROMID(1402, false)), "3.50");
    // The next check of the company's Illinois employee: 250.00 left of the
    // 14,250 wage base at 3.5%.
    employee(kPayBiweekly, "");
    double wages = 2000;
    bool rerun = false;
    double dollars = RIVODADISUPPORT_CALCULATEFROMRIVODADI(1402, false, wages, 2000, 14000, 1 << ctSUTA, 0, 0, "", rerun);
    EXPECT_EQ(UTILITIES_ROUND(dollars * 100), 875);
    EXPECT_DOUBLE_EQ(wages, 250);
    // Another company still has no rate of its own.
    RIVODADISUPPORT_REGISTEREIN(Str255("98-7654321"));
    EXPECT_EQ(Text(RIVODADISUPPORT_GETRIVODADIRATEFROMID(1402, false)), "0.00");

    // Social Security's rate is the law's: refused with the message.
    platform::ScriptedUser::Get().alertButton(1).alertButton(1);
    RIVODADISUPPORT_SETRIVODADIRATEFORID(2, true, 7.0);
    ASSERT_EQ(rivodadipayroll::AlertsShown().size(), 1u);
    EXPECT_EQ(rivodadipayroll::AlertsShown()[0].id, 1045);
    EXPECT_EQ(rivodadipayroll::AlertsShown()[0].kind, "stop");
    EXPECT_EQ(rivodadipayroll::AlertsShown()[0].text,
              "The new rate could not be applied to Rivodadi.  It may be locked from changes.");
    EXPECT_EQ(Text(RIVODADISUPPORT_GETRIVODADIRATEFROMID(2, true)), "6.20");
    RIVODADISUPPORT_SETRIVODADIRATEFORID(-1, true, 7.0);
    EXPECT_EQ(rivodadipayroll::AlertsShown().size(), 2u);
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
}

TEST(ItemTaxTypes, OnlyTaxTypesCanBeTaxTableTaxes) {
    const struct {
        LongInt typeWord;
        SmallInt kind;
        bool notATax;
    } cases[] = {
        {1 << dtFederal, kItemDeduction, false},     {1 << dtSocialSecurity, kItemDeduction, false},
        {1 << dtMedicare, kItemDeduction, false},    {1 << dtState, kItemDeduction, false},
        {1 << dtLocal, kItemDeduction, false},       {1 << dtPension, kItemDeduction, true},
        {0, kItemDeduction, true},                   {1 << ctFUTA, kItemEmployer, false},
        {1 << ctSocialSecurity, kItemEmployer, false}, {1 << ctMedicare, kItemEmployer, false},
        {1 << ctSUTA, kItemEmployer, false},         {1 << ctDisability, kItemEmployer, true},
        {1 << dtFederal, kItemIncome, true},         {1 << dtFederal, 8, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RIVODADISUPPORT_NOTAREASONABLERBTYPE(c.typeWord, c.kind), c.notATax) << c.typeWord << " " << c.kind;
}

class ItemFiles : public TaxFile2026 {
protected:
    void SetUp() override {
        TaxFile2026::SetUp();
        GLOBALVARIABLES_ALTVREFS[18] = MakeFolder("Items");
    }
    void writeItems(const char* name, const std::vector<IncWithRec>& items) {
        ASSERT_EQ(CARBONSUPPORT_CREATE(Str255(name), GLOBALVARIABLES_ALTVREFS[18], kItemFileCreator,
                                       kDeductionItemsFileType),
                  noErr);
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255(name), GLOBALVARIABLES_ALTVREFS[18], &ref), noErr);
        for (const IncWithRec& item : items) {
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("IncWithRec")), noErr);
        }
        FSClose(ref);
    }
    static IncWithRec Item(LongInt typeWord, LongInt taxTableID) {
        IncWithRec r{};
        r.typeWord = typeWord;
        r.taxTableID = taxTableID;
        return r;
    }
};

TEST_F(ItemFiles, ARecordTakesItsItemsTaxTableIdAndOnlyAnIdAbove0IsATax) {
    writeItems(kDeductionTypesName,
               {Item(1 << dtFederal, 1), Item(1 << dtFederal, 0), Item(1 << dtPension, 5), Item(1 << dtState, -1)});
    writeItems(kEmployerContributionsName, {Item(1 << ctSUTA, 1402)});
    const struct {
        SmallInt kind, index;
        LongInt typeWord, ownID;
        bool isTax;
        LongInt id;  // the record's id afterwards
    } cases[] = {
        {kItemDeduction, 0, 1 << dtFederal, -1, true, 1},
        {kItemDeduction, 1, 1 << dtFederal, 7, false, 0},  // id 0: no tax
        {kItemDeduction, 2, 1 << dtPension, -1, false, 5},
        {kItemDeduction, 3, 1 << dtState, 1401, false, -1},
        {kItemEmployer, 0, 1 << ctSUTA, -1, true, 1402},
        {kItemDeduction, 9, 1 << dtFederal, 2, true, 2},  // past the file's end: keeps its own
        {kItemIncome, 0, 1 << dtFederal, 1, false, 1},
    };
    for (const auto& c : cases) {
        OtherRecord rec{};
        rec.kind = c.kind;
        rec.itemIndex = c.index;
        rec.typeWord = c.typeWord;
        rec.taxItemID = c.ownID;
        EXPECT_EQ(RIVODADISUPPORT_RECORDHASRIVODADIID(rec), c.isTax) << c.kind << "/" << c.index;
        EXPECT_EQ(rec.taxItemID, c.id) << c.kind << "/" << c.index;
    }
}

TEST(TaxConfiguration, InsertingAPairReplacesEveryPairOfThatName) {
    const struct {
        const char *before, *name, *value, *after;
    } cases[] = {
        {"FSFE=1;", "fsfe", "3", "fsfe=3;"},
        {"A=1;B=2", "C", "5", "A=1;C=5;"},  // the unterminated pair is dropped
        {"", "FSFE", "2", "FSFE=2;"},
        {"A=1;FSFE=1;B=2;FSFE=3;", "FSFE", "2", "A=1;FSFE=2;B=2;FSFE=2;"},
        {"A=1;B=2;", "B", "", "A=1;B=;"},
    };
    for (const auto& c : cases) {
        GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255(c.before);
        RIVODADISUPPORT_INSERTINTOVARLIST(Str255(c.name), Str255(c.value));
        EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), c.after) << c.before;
    }
    // The string keeps at most 255 characters.
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255(std::string(250, 'x') + "=1;");
    RIVODADISUPPORT_INSERTINTOVARLIST(Str255("FSFE"), Str255("2"));
    EXPECT_EQ(GLOBALVARIABLES_G_TAXCONFIGSTRING.size(), 255u);
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255();
}

TEST(TaxConfiguration, PairsAreReadOneAfterAnother) {
    Str255 text(";FETn=2;XY=;Z=3");
    SmallInt position = 1;  // the first character is passed over
    Str255 name, value;
    ASSERT_TRUE(RIVODADISUPPORT_GETNEXTVARSPLIT(text, position, name, value));
    EXPECT_EQ(Text(name), "FETn");
    EXPECT_EQ(Text(value), "2");
    EXPECT_EQ(position, 8);  // on the ";" that ended the pair
    EXPECT_FALSE(RIVODADISUPPORT_GETNEXTVARSPLIT(text, position, name, value));  // no value
    EXPECT_EQ(Text(name), "XY");
    ASSERT_TRUE(RIVODADISUPPORT_GETNEXTVARSPLIT(text, position, name, value));
    EXPECT_EQ(Text(name), "Z");
    EXPECT_EQ(Text(value), "3");
    EXPECT_EQ(position, 15);  // on the last character
    name = Str255("kept");
    EXPECT_FALSE(RIVODADISUPPORT_GETNEXTVARSPLIT(text, position, name, value));
    EXPECT_EQ(Text(name), "kept");
}

std::vector<std::string> MenuItems(MenuRef menu) {
    std::vector<std::string> items;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 t;
        GetMenuItemText(menu, i, t);
        items.push_back(Text(t));
    }
    return items;
}

TEST_F(TaxFile2026, TheFilingStatusPopupShowsTheEmployeesChoice) {
    MenuRef menu = NewMenu(14601, Str255("none"));
    AppendMenu(menu, Str255("stale"));
    SmallInt choice = 0;
    const struct {
        const char* config;
        SmallInt choice;
    } cases[] = {{"", 1}, {"FSFE=2;", 2}, {"FSFE=3;", 3}, {"FSFE=7;", 1}, {"FSFE=0;", 1}, {"FSFE=2", 1}};
    for (const auto& c : cases) {
        GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255(c.config);
        ASSERT_TRUE(RivodadiFillChoiceMenu(menu, 1, Str255("filing status"), choice));
        EXPECT_EQ(MenuItems(menu), (std::vector<std::string>{"Single or Married filing separately",
                                                             "Married filing jointly", "Head of household"}));
        EXPECT_EQ(choice, c.choice) << c.config;
        SmallInt mark = 0;
        GetItemMark(menu, c.choice, &mark);
        EXPECT_EQ(mark, checkMark) << c.config;
    }
    // Colorado's own filing status.
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("FSFE=2;FSCO=2;");
    ASSERT_TRUE(RivodadiFillChoiceMenu(menu, 601, Str255("Filing Status"), choice));
    EXPECT_EQ(MenuItems(menu).size(), 2u);
    EXPECT_EQ(choice, 2);
    // No filing status, or no tax: the menu is emptied.
    for (LongInt id : {1401L, -1L, 0L, 4L}) {
        EXPECT_FALSE(RivodadiFillChoiceMenu(menu, id, Str255("Filing Status"), choice)) << id;
        EXPECT_EQ(CountMenuItems(menu), 0) << id;
    }
    DisposeMenu(menu);
}

TEST_F(TaxFile2026, TheEmployeeScreensPopupIsFilledShownOrHiddenAndReadBack) {
    // A dialog whose item 1 is the popup's place on the screen.
    Rect bounds{0, 0, 200, 300}, box{10, 10, 30, 250};
    Handle ditl = NewHandleClear(16);  // one user item
    (*ditl)[9] = 10, (*ditl)[11] = 10, (*ditl)[13] = 30, (*ditl)[15] = 0;
    DialogPtr dialog = NewDialog(nullptr, &bounds, Str255(""), false, 0, nullptr, false, 0, ditl);
    ASSERT_NE(dialog, nullptr);
    ControlRef popup = NewControl(GetDialogWindow(dialog), &box, Str255(""), true, 0, 0, 0, kControlPopupButtonProc, 0);
    MenuRef menu = NewMenu(14601, Str255("none"));
    SetControlPopupMenuHandle(popup, menu);
    auto hidden = [&] { return dialog->items.at(0).hidden; };

    HideDialogItem(dialog, 1);
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("FSFE=3;");
    EXPECT_TRUE(RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS(dialog, popup, 1, 1, true));
    EXPECT_FALSE(hidden());
    EXPECT_EQ(GetControlValue(popup), 3);
    EXPECT_EQ(GetControlMaximum(popup), 3);
    Str255 title;
    GetControlTitle(popup, title);
    EXPECT_EQ(Text(title), "Head of household");

    // The user picks "Married filing jointly"; saving stores it.
    SetControlValue(popup, 2);
    RIVODADISUPPORT_DOWNLOADCONFIGCHANGES(popup, 1, Str255("Filing Status"));
    EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), "FSFE=2;");
    RIVODADISUPPORT_DOWNLOADCONFIGCHANGES(popup, -1, Str255("Filing Status"));
    EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), "FSFE=2;");

    // A tax without a filing status (or no tax) hides the popup.
    EXPECT_FALSE(RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS(dialog, popup, 1, 1401, true));
    EXPECT_TRUE(hidden());
    EXPECT_EQ(CountMenuItems(menu), 0);
    ShowDialogItem(dialog, 1);
    EXPECT_FALSE(RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS(dialog, popup, 1, -1, true));
    EXPECT_TRUE(hidden());
    DisposeDialog(dialog);
    DisposeMenu(menu);
    DisposeHandle(ditl);
}

TEST_F(TaxFile2026, AChoiceIsStoredUnderTheVariablesShortName) {
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("FSFE=1;ILADD=2;");
    RivodadiStoreConfigChoice(3, 1, Str255("Filing Status"));
    EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), "FSFE=3;ILADD=2;");
    RivodadiStoreConfigChoice(2, 3401, Str255("Filing Status"));
    EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), "FSFE=3;ILADD=2;FSNC=2;");
    // Nothing for an item without such a variable, or no tax.
    RivodadiStoreConfigChoice(2, 1401, Str255("Filing Status"));
    RivodadiStoreConfigChoice(2, -1, Str255("Filing Status"));
    RivodadiStoreConfigChoice(2, 0, Str255("Filing Status"));
    EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), "FSFE=3;ILADD=2;FSNC=2;");
}

TEST_F(TaxFile2026, AnEngineItemsVariablesBecomeTheOlderCalculatorsRecords) {
    PIConfigHndl first = RIVODADISUPPORT_CONVERTNEWRBCONFIGTOOLD(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, TAXSERVERRUNTIME_FIRSTCONFIG);
    std::vector<std::string> names;
    for (PIConfigHndl h = first; h; h = (**h).next) names.push_back(Text(Str255((**h).rec.name)));
    EXPECT_EQ(names, (std::vector<std::string>{"FSFE", "FFORM", "FSTWO", "FDEP", "FOTH", "FDED", "FXTRA"}));
    const PIConfigRec& status = (**first).rec;
    EXPECT_EQ(Text(Str255(status.title)), "Filing Status");
    EXPECT_EQ(Text(status.prompt), "Filing status on the employee's Form W-4");
    EXPECT_EQ(Text(status.defaultValue), "1");
    EXPECT_EQ(status.kind, 5);
    EXPECT_EQ(Text(Str255(status.optionTitles[0])), "Single or Married filing separately");
    EXPECT_EQ(Text(Str255(status.optionTitles[2])), "Head of household");
    EXPECT_TRUE(status.optionTitles[3].empty());
    EXPECT_TRUE(status.optionValues[0].empty());
    EXPECT_EQ(LongInt(status.value32), 0);  // by value: the field is packed
    const PIConfigRec& dependents = (**(**(**(**first).next).next).next).rec;
    EXPECT_EQ(Text(Str255(dependents.name)), "FDEP");
    EXPECT_EQ(dependents.kind, 1);
    EXPECT_EQ(Text(dependents.defaultValue), "0");

    // An item without variables: the chain is emptied.
    EXPECT_EQ(RIVODADISUPPORT_CONVERTNEWRBCONFIGTOOLD(2), nullptr);
    EXPECT_EQ(TAXSERVERRUNTIME_FIRSTCONFIG, nullptr);
    EXPECT_EQ(RIVODADISUPPORT_CONVERTNEWRBCONFIGTOOLD(-1), nullptr);
}

// An option whose value sets further variables along with the choice.
class OptionValues : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        taxtest::TaxFileBuilder b;
        b.location(128, "United States", 1, 0, 2);
        b.location(129, "Federal", 2, 1, 2);
        b.baseTax(128, 1, "Income tax", 2, false);
        b.complex(128, 1, 0);
        // The value text begins with the ";" that the client passes over.
        b.variable(128, 1, "FSFE", "Filing Status", "1", 5, "Single;;FETn=1;\nMarried;;FETn=2;EXTRA=yes;\nNone");
        FSSpec spec = taxtest::Spec(taxtest::Folder("Tax Tables"), "Zeruvu Rivodadi.tax");
        b.write(spec);
        ASSERT_EQ(RBInitRivodadi(nullptr, &spec), noErr);
    }
    void TearDown() override {
        RBCloseRivodadi();
        ScratchHome::TearDown();
    }
};

TEST_F(OptionValues, TheChosenOptionsPairsAreStoredToo) {
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255("FETn=1;");
    RivodadiStoreConfigChoice(2, 1, Str255("Filing Status"));
    EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), "FETn=2;FSFE=2;EXTRA=yes;");
    RivodadiStoreConfigChoice(3, 1, Str255("Filing Status"));  // an option without a value
    EXPECT_EQ(Text(GLOBALVARIABLES_G_TAXCONFIGSTRING), "FETn=2;FSFE=3;EXTRA=yes;");
}

}  // namespace
