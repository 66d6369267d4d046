// The older tax calculator: calculation variables and configuration strings,
// table items and their bracket rows, and the code method (number texts,
// formulas, the five calculation kinds, annualizing, rounding, the trace).
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "taxtables/TaxServerRuntime.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"

namespace {

std::string Text(const Str255& s) { return std::string(s.bytes()); }

// "name=value;" of every node, in order.
std::string ListText(CalcVarsHndl list) {
    std::string out;
    for (CalcVarsHndl h = list; h; h = (**h).next)
        out += std::string((**h).name.bytes()) + "=" + std::string((**h).value.bytes()) + ";";
    return out;
}

PayMethodRec Method(SmallInt kind, const char* pre = "", const char* calc = "", const char* post = "",
                    LongInt options = 0) {
    PayMethodRec m{};
    m.kind = kind;
    m.preFormula = Str255::fromBytes(pre);
    m.calcFormula = Str255::fromBytes(calc);
    m.postFormula = Str255::fromBytes(post);
    m.options = options;
    return m;
}

LUTableRec Row(SmallInt status, double upper, double subtract, double base, double multiplier,
               SmallInt tableNumber = 0) {
    LUTableRec r{};
    r.status = status;
    r.tableNumber = tableNumber;
    r.upper = upper;
    r.subtract = subtract;
    r.base = base;
    r.multiplier = multiplier;
    return r;
}

PIConfigRec Config(const char* name, const char* defaultValue) {
    PIConfigRec r{};
    r.name = PStr<5>(name);
    r.defaultValue = Str255(defaultValue);
    r.kind = 1;
    return r;
}

constexpr LongInt Bit(int n) { return LongInt(1) << n; }

class TaxServerTest : public ScratchHome {
protected:
    void TearDown() override {
        TAXSERVERRUNTIME_KILLCALCHANDLES(vars_);
        TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        ScratchHome::TearDown();
    }

    NewRecord& employee(SmallInt payPeriod, SmallInt filingStatus = 1) {
        if (!GLOBALVARIABLES_MAINBLOCK) GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        NewRecord& e = **reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK);
        e.payPeriod = payPeriod;
        e.filingStatus = filingStatus;
        e.name = PStr<40>("Ann Example");
        return e;
    }

    // The test's variable list, made from a configuration string.
    CalcVarsHndl& vars(const char* config = "") {
        TAXSERVERRUNTIME_KILLCALCHANDLES(vars_);
        TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(config, vars_);
        return vars_;
    }

    // The value in cents of one formula statement over the test's variables.
    LongInt value(const std::string& formula) {
        std::string s = formula;
        TAXSERVERRUNTIME_SUBSTITUTEFORMULA(s, vars_);
        return TAXSERVERRUNTIME_CONVERTSTRINGTOLONG(taxserver::Reduce(s));
    }

    // One pay item computed with the method over the test's variables.
    struct Outcome {
        bool produced;
        LongInt result;
        LongInt amount;
    };
    Outcome calculate(const PayMethodRec& method, LongInt wages, SmallInt payPeriod, LUTableHndl rows = nullptr) {
        auto item = reinterpret_cast<PayItemHndl>(NewHandleClear(sizeof(PayItemRec)));
        (**item).amount = wages;
        (**item).kind = 2;
        (**item).method = method;
        Outcome o{};
        o.produced = TAXSERVERRUNTIME_CALCULATEITEM(item, rows, vars_, false, payPeriod);
        o.result = (**item).result;
        o.amount = (**item).amount;
        DisposeHandle(reinterpret_cast<Handle>(item));
        return o;
    }

    CalcVarsHndl vars_ = nullptr;
};

// ---- Calculation variables and configuration strings ------------------------------------

TEST_F(TaxServerTest, ConfigurationStringsBecomeOneNodePerEntry) {
    const struct {
        const char* config;
        const char* nodes;
    } cases[] = {
        {"FS=2;Al=3;", "FS=2;Al=3;"},
        {"FS=2;Al=3", "FS=2;Al=3;"},           // a last entry without ";" still counts
        {"FS=2;;Al=3;", "FS=2;=;Al=3;"},       // ";;" is an empty node
        {"Status=1;", "Statu=1;"},             // names are cut to five
        {"V=a=b;", "V=ab;"},                   // a further "=" is dropped
        {"W=123456789012345678901234567890123456;", "W=12345678901234567890123456789012;"},
        {"N=;", "N=;"},
        {"N", "N=;"},
        {"", ""},
        {";", "=;"},
    };
    for (const auto& c : cases) {
        CalcVarsHndl list = nullptr;
        TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(c.config, list);
        EXPECT_EQ(ListText(list), c.nodes) << c.config;
        TAXSERVERRUNTIME_KILLCALCHANDLES(list);
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(TaxServerTest, TheLastNodeOfANameWinsWhateverItsCase) {
    CalcVarsHndl list = vars("X=1;Pc=5;x=2;Y=;");
    const struct {
        const char *name, *value;
    } cases[] = {{"X", "2"}, {"x", "2"}, {"PC", "5"}, {"Y", ""}, {"Z", ""}};
    for (const auto& c : cases) {
        Str255 v("stale");
        TAXSERVERRUNTIME_EXTRACTVALUEFROMCALCVAR(Str255(c.name), v, list);
        EXPECT_EQ(Text(v), c.value) << c.name;
    }
    // Inserting appends, whether the name is there or not.
    TAXSERVERRUNTIME_INSERTCALCHANDLE(Str255("X"), Str255("3"), list);
    EXPECT_EQ(ListText(list), "X=1;Pc=5;x=2;Y=;X=3;");
    // Writing the list back consumes it.
    Str255 text;
    TAXSERVERRUNTIME_HANDLESTOCONFIGSTRING(text, vars_);
    EXPECT_EQ(Text(text), "X=1;Pc=5;x=2;Y=;X=3;");
    EXPECT_EQ(vars_, nullptr);
    // A nil list gets its first node.
    CalcVarsHndl fresh = nullptr;
    TAXSERVERRUNTIME_INSERTCALCHANDLE(Str255("Tn"), Str255("2"), fresh);
    EXPECT_EQ(ListText(fresh), "Tn=2;");
    TAXSERVERRUNTIME_KILLCALCHANDLES(fresh);
}

TEST_F(TaxServerTest, LookingUpAndReplacingInAConfigurationString) {
    // Only entries ended by ";" count, names compare exactly, the last wins.
    const struct {
        const char *config, *name;
        bool found;
        const char* value;
    } lookups[] = {
        {"FS=2;Al=3", "FS", true, "2"},
        {"FS=2;Al=3", "Al", false, ""},
        {"FS=2;FS=4;", "FS", true, "4"},
        {"FS=2;", "fs", false, ""},
        {"Status=1;", "Status", true, "1"},  // names are not cut here
        {"", "FS", false, ""},
    };
    for (const auto& c : lookups) {
        Str255 v(c.name);
        EXPECT_EQ(TAXSERVERRUNTIME_STRINGINCONFIGURE(v, Str255(c.config)), c.found) << c.config << " " << c.name;
        EXPECT_EQ(Text(v), c.value) << c.config << " " << c.name;
    }

    const struct {
        const char *config, *name, *value;
        bool replaced;
        const char* after;
    } replaces[] = {
        {"FS=2;Al=3;", "FS", "4", true, "FS=4;Al=3;"},
        {"FS=2;fs=3;Al=1", "FS", "9", true, "FS=9;fs=9;Al=1;"},  // any case matches; the tail gets its ";"
        {"FS=2;;", "FS", "1", true, "FS=1;=;"},
        {"Al=3;", "FS", "4", false, "Al=3;"},
        {"FS=2", "FS", "4", false, "FS=2"},  // an entry without ";" is not found
    };
    for (const auto& c : replaces) {
        Str255 config(c.config);
        EXPECT_EQ(TAXSERVERRUNTIME_REPLACEVALUEINCONFIGURE(config, Str255(c.name), Str255(c.value)), c.replaced)
            << c.config;
        EXPECT_EQ(Text(config), c.after) << c.config;
    }
}

TEST_F(TaxServerTest, DefaultsAreAddedForConfiguredVariablesThatAreMissing) {
    TaxTableHndl item = taxserver::AddTableItem(
        5, 2, Str255("State"), Str255("ST"), nullptr, {},
        {Config("FS", "-1"), Config("Al", "3"), Config("Ex", "5"), Config("Lo", "")});
    ASSERT_NE(item, nullptr);

    // "-1" is the loaded employee's filing status; names compare exactly, so
    // "fs" does not stand for "FS"; "Al" is there, whatever its value.
    employee(2, 4);
    TAXSERVERRUNTIME_MAKETABLECURRENT(item);
    vars("Al=;fs=1;");
    TAXSERVERRUNTIME_CHECKTSDEFAULTS(vars_);
    EXPECT_EQ(ListText(vars_), "Al=;fs=1;FS=4;Ex=5;Lo=;");

    // Without a loaded employee the default stays as it is.
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    vars("Ex=1;Lo=2;Al=0;");
    TAXSERVERRUNTIME_CHECKTSDEFAULTS(vars_);
    EXPECT_EQ(ListText(vars_), "Ex=1;Lo=2;Al=0;FS=-1;");

    // No records on show: nothing to add.
    TAXSERVERRUNTIME_MAKETABLECURRENT(nullptr);
    vars("");
    TAXSERVERRUNTIME_CHECKTSDEFAULTS(vars_);
    EXPECT_EQ(vars_, nullptr);
}

// ---- Table items --------------------------------------------------------------------------

TEST_F(TaxServerTest, TableItemsAreFoundByNumberAndLevel) {
    TaxTableHndl federal = taxserver::AddTableItem(17, 1, Str255("Federal"), Str255("US"), nullptr, {}, {});
    TaxTableHndl state = taxserver::AddTableItem(7, 2, Str255("Connecticut"), Str255("CT"), nullptr, {},
                                                 {Config("FS", "1")});
    TaxTableHndl local = taxserver::AddTableItem(7, 3, Str255("Local Seven"), Str255("L7"), nullptr, {}, {});
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNTAXHANDLE(0, 1), federal);  // a federal item's number is 0
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNTAXHANDLE(17, 1), nullptr);
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNTAXHANDLE(7, 2), state);
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNTAXHANDLE(7, 3), local);
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNTAXHANDLE(8, 2), nullptr);
    EXPECT_EQ(Text(TAXSERVERRUNTIME_RETURNRIVODADINAME(7, 3)), "Local Seven");
    EXPECT_EQ(Text(TAXSERVERRUNTIME_RETURNRIVODADINAME(8, 3)), "Unknown");
    // The Payroll Items tab names items computed by code the same way, from
    // the jurisdiction number kept as text.
    EXPECT_EQ(Text(V11VEASSISTANT_DIGOUTTABLENAME(Str255("7"), 3)), "Local Seven");
    EXPECT_EQ(Text(V11VEASSISTANT_DIGOUTTABLENAME(Str255("7"), 2)), "Connecticut");
    EXPECT_EQ(Text(V11VEASSISTANT_DIGOUTTABLENAME(Str255("0"), 1)), "Federal");
    EXPECT_EQ(Text(V11VEASSISTANT_DIGOUTTABLENAME(Str255("8"), 3)), "Unknown");

    EXPECT_TRUE(TAXSERVERRUNTIME_TAXREQUIRESCONFIG(7, 2));
    EXPECT_FALSE(TAXSERVERRUNTIME_TAXREQUIRESCONFIG(7, 3));  // no records
    EXPECT_FALSE(TAXSERVERRUNTIME_TAXREQUIRESCONFIG(9, 2));  // no item
    // Not for the new-employee template.
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    TheDefaults().fileNames[kFileEmployee] = PStr<33>("new employee settings");
    EXPECT_FALSE(TAXSERVERRUNTIME_TAXREQUIRESCONFIG(7, 2));
    TheDefaults().fileNames[kFileEmployee] = PStr<33>("Ann Example");
    EXPECT_TRUE(TAXSERVERRUNTIME_TAXREQUIRESCONFIG(7, 2));
    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
}

TEST_F(TaxServerTest, RowsApplyToFilingStatusesByTheirCodes) {
    const struct {
        SmallInt status;
        std::vector<SmallInt> codes;  // of 1 to 12
    } cases[] = {
        {1, {1, 3, 8}}, {2, {1, 4, 9, 10, 11}}, {3, {1, 6, 9, 11}}, {4, {1, 5, 8, 10, 11}}, {0, {}}, {5, {}},
    };
    for (const auto& c : cases) {
        std::vector<SmallInt> applying;
        for (SmallInt code = 1; code <= 12; ++code)
            if (TAXSERVERRUNTIME_TABLEAPPLIES(code, c.status)) applying.push_back(code);
        EXPECT_EQ(applying, c.codes) << c.status;
    }

    // With filing status 3 and rows coded 3, 4, 6 the look-up starts at the row coded 6.
    PayMethodRec m = Method(4);
    TaxTableHndl item = taxserver::AddTableItem(
        2, 2, Str255("S"), Str255("S"), &m, {Row(3, 0, 0, 0, 0.01), Row(4, 0, 0, 0, 0.02), Row(6, 0, 0, 0, 0.03)},
        {});
    employee(2, 3);
    TAXSERVERRUNTIME_MAKETABLECURRENT(item);
    ASSERT_NE(TAXSERVERRUNTIME_THETSTABLE, nullptr);
    EXPECT_EQ(Packed((**TAXSERVERRUNTIME_THETSTABLE).rec.status), 6);
    EXPECT_EQ(TAXSERVERRUNTIME_THETSMETHOD, (**item).method);
    EXPECT_EQ(TAXSERVERRUNTIME_G_MYTABLE, item);
    // A status with no row.
    employee(2, 7);
    TAXSERVERRUNTIME_MAKETABLECURRENT(item);
    EXPECT_EQ(TAXSERVERRUNTIME_THETSTABLE, nullptr);
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNPROPERTSTABLE((**item).rows, 1), (**item).rows);
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNPROPERTSTABLE((**item).rows, 2), (**(**item).rows).next);
    EXPECT_EQ(TAXSERVERRUNTIME_RETURNPROPERTSTABLE((**item).rows, 4), nullptr);
}

TEST_F(TaxServerTest, MakingNothingCurrentClearsTheMethodRowsAndRecords) {
    PayMethodRec m = Method(1);
    TaxTableHndl item = taxserver::AddTableItem(4, 2, Str255("S"), Str255("S"), &m, {Row(1, 0, 0, 0, 0.05)},
                                                {Config("Pc", "10")});
    employee(9, 1);
    TAXSERVERRUNTIME_MAKETABLECURRENT(item);
    EXPECT_NE(TAXSERVERRUNTIME_THETSMETHOD, nullptr);
    EXPECT_NE(TAXSERVERRUNTIME_THETSTABLE, nullptr);
    EXPECT_NE(TAXSERVERRUNTIME_FIRSTCONFIG, nullptr);
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars("Pc=10;"), 100.0), 10.0);

    // A jurisdiction without an item is not computed with the item before it.
    TAXSERVERRUNTIME_MAKETABLECURRENT(TAXSERVERRUNTIME_RETURNTAXHANDLE(5, 2));
    EXPECT_EQ(TAXSERVERRUNTIME_G_MYTABLE, nullptr);
    EXPECT_EQ(TAXSERVERRUNTIME_THETSMETHOD, nullptr);
    EXPECT_EQ(TAXSERVERRUNTIME_THETSTABLE, nullptr);
    EXPECT_EQ(TAXSERVERRUNTIME_FIRSTCONFIG, nullptr);
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars_, 100.0), 0.0);
}

TEST_F(TaxServerTest, TheRecordsOnShowAreACopyThatTheEngineItemsMayReplace) {
    // The tax-table engine's items put their own records on show and dispose
    // of the chain they replace; the table item keeps its records.
    TaxTableHndl item = taxserver::AddTableItem(4, 2, Str255("S"), Str255("S"), nullptr, {},
                                                {Config("FS", "-1"), Config("Al", "2")});
    employee(2, 2);
    TAXSERVERRUNTIME_MAKETABLECURRENT(item);
    ASSERT_NE(TAXSERVERRUNTIME_FIRSTCONFIG, nullptr);
    EXPECT_NE(TAXSERVERRUNTIME_FIRSTCONFIG, (**item).configs);
    EXPECT_EQ(RIVODADISUPPORT_CONVERTNEWRBCONFIGTOOLD(0), nullptr);  // disposes the chain on show
    PIConfigHndl own = (**item).configs;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(own)), Size(sizeof(PIConfigNode)));
    EXPECT_EQ(Text(Str255((**own).rec.name)), "FS");
    // Made current again, its records are on show again.
    TAXSERVERRUNTIME_MAKETABLECURRENT(item);
    TAXSERVERRUNTIME_CHECKTSDEFAULTS(vars(""));
    EXPECT_EQ(ListText(vars_), "FS=2;Al=2;");
}

// ---- Number texts -------------------------------------------------------------------------

TEST_F(TaxServerTest, NumberTextsReadAndWrite) {
    const struct {
        const char* text;
        double value;
        int64_t cents;
    } reads[] = {
        {"12.5", 12.5, 1250},
        {"1,234.56", 1234.56, 123456},
        {"-3", -3, -300},
        {"7.", 7, 700},
        {"$ 4.25 ", 4.25, 425},
        {"1.1234567", 1.12345, 112},  // decimals past the fifth are dropped
        {"0.00499", 0.00499, 0},
        {"0.005", 0.005, 1},          // halves away from zero
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"1.2.3", 12.3, 1230},        // the last point is the decimal point
        {"99999999999", 99999999999.0, 9999999999900},  // beyond 32 bits: whole
        {"21,474,836.48", 21474836.48, 2147483648},
        {"99999999999999999999", 0, 0},  // beyond 64 bits: no number
        {"000000000000000000000000000000001.5", 1.5, 150},
    };
    for (const auto& c : reads) {
        EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CONVERTSTRINGTOREAL(c.text), c.value) << c.text;
        EXPECT_EQ(TAXSERVERRUNTIME_CONVERTSTRINGTOLONG(c.text), c.cents) << c.text;
    }
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CONVERTSTRINGTOPERCENT("5.5"), 0.055);

    const struct {
        LongInt cents;
        const char* text;
    } writes[] = {{0, "0.00"}, {5, "0.05"}, {-5, "-0.05"}, {123456, "1,234.56"}, {-123456789, "-1,234,567.89"}};
    for (const auto& c : writes) EXPECT_EQ(Text(TAXSERVERRUNTIME_CONVERTLONGINTTOSTRING(c.cents, 2)), c.text);
    EXPECT_EQ(Text(TAXSERVERRUNTIME_CONVERTREALTOSTRING(0.5, 2)), "0.50");
    EXPECT_EQ(Text(TAXSERVERRUNTIME_CONVERTREALTOSTRING(-12.345, 2)), "-12.35");
}

// ---- Formulas -----------------------------------------------------------------------------

TEST_F(TaxServerTest, ExpressionsReduceFromLeftToRightWithCaps) {
    vars("");
    const struct {
        const char* formula;
        LongInt cents;
    } cases[] = {
        {"2+3*4", 2000},  // no precedence
        {"(2+3)*4", 2000},
        {"2+(3*4)", 1400},
        {"((1+1)*(2+2))/4", 200},
        {"30*10[200]", 20000},
        {"30*10[400]", 30000},
        {"30*10[200]+50", 20000},  // the cap holds for the rest
        {"12.5", 1250},
        {"10/4", 250},
        {"10/0", 0},          // nothing divided by zero is 0
        {"13574.04/24", 56559},  // 565.585: each step's decimal is rounded half up
        {"1.005*1", 101},
        {"0.615+0", 62},
        {"2.675-0", 268},
        {"1,000*2", 200000},  // commas are dropped
        {"X = 2 + 3", 500},   // only the text after "=" is computed
        {"5-8", 0},           // a negative result reduces once more, to nothing
        {"-5+2", 0},          // a leading minus has no first operand
        {"2*-3", 0},          // the later operator replaces the earlier: 2-3, negative
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(value(c.formula), c.cents) << c.formula;
}

TEST_F(TaxServerTest, MalformedFormulasEnd) {
    vars("A=5;");
    const struct {
        const char* formula;
        LongInt cents;
    } cases[] = {
        {")", 0},           // a lone ")" never reduces: the loop ends with 0
        {")1", 0},
        {"5/0", 0},         // nothing divided by zero is 0
        {"5)", 0},
        {"2+3)", 500},      // the ")" belongs to the last operand
        {"(2+3", 500},      // an open group ends at the end
        {"((2+3)", 500},
        {"(", 0},
        {")(", 0},
        {"()", 0},
        {"5+", 500},        // an operator at the end
        {"*", 0},
        {"5*/", 500},
        {"[", 0},
        {"]", 0},
        {"5[", 500},
        {"A*[", 500},
        {"2*3]4", 600},
        {"((((((((((", 0},
        {"))))))))))", 0},
        {"=", 0},
        {"==A", 500},
    };
    for (const auto& c : cases) EXPECT_EQ(value(c.formula), c.cents) << c.formula;
    // Direct reduction of texts that the substitution would never give.
    for (const char* text : {"abc", "5)(", "()()()", "[[[]]]", "-", "--5", "1e5", "(((a)))"}) {
        const std::string reduced = taxserver::Reduce(text);
        EXPECT_TRUE(reduced.find_first_not_of("0123456789,.") == std::string::npos) << text << " -> " << reduced;
    }
}

TEST_F(TaxServerTest, VariableNamesAreOneOrTwoCharacters) {
    vars("AB=7;C=2;ABC=100;Pc=5;A=1.50;W=1,234.00;");
    const struct {
        const char* formula;
        LongInt cents;
    } cases[] = {
        {"ABC", 7200},     // "AB" then "C": 7 and 2 side by side
        {"AB*C", 1400},
        {"pc*2", 1000},    // case is ignored
        {"A*2", 300},
        {"Q+1", 100},      // a missing variable is 0
        {"W*2", 246800},   // a value with a separator
        {"A B", 700},      // blanks are removed before names are read: "AB"
    };
    for (const auto& c : cases) EXPECT_EQ(value(c.formula), c.cents) << c.formula;
    std::string s = "X=ABC+1";
    TAXSERVERRUNTIME_SUBSTITUTEFORMULA(s, vars_);
    EXPECT_EQ(s, "72+1");
}

TEST_F(TaxServerTest, IfStatementsBecomeAssignments) {
    vars("W=499.99;V=500;Y=7.25;Z=;");
    const struct {
        const char *statement, *rewritten;
    } cases[] = {
        {"IF (W<500) THEN X=1 ELSE X=2", "X = 1"},
        {"IF (V<500) THEN X=1 ELSE X=2", "X = 2"},  // 500 is 50000 cents, as V is
        {"IF (V=500) THEN X=Y ELSE X=2", "X = 7.25"},
        {"if (V>=500) then X=3", "X = 3"},
        {"IF (V<=W) THEN X=3 ELSE X=4", "X = 4"},
        {"IF (V<>W) THEN X = 3 ELSE X = 4", "X = 3"},
        {"IF (V!=500) THEN X=3", "X = 0.00"},        // no ELSE: the target keeps its value
        {"IF (V<500.0) THEN X=1 ELSE X=2", "X = 2"},  // with a point "500.0" names a variable (0)
        {"IF (V=<500) THEN X=1 ELSE X=2", "X = 2"},   // an unknown operator never holds
        {"IF (W<500) THEN X=1.5 ELSE X=2", "X = 0.00"},  // a value with a point names a variable
        {"IF (W<500 THEN X=1", " = 0.00"},
        {"IF", " = 0.00"},
    };
    for (const auto& c : cases) {
        std::string s = c.statement;
        ASSERT_TRUE(TAXSERVERRUNTIME_IFTHENSTATEMENT(s)) << c.statement;
        TAXSERVERRUNTIME_HANDLEIFTHENELSE(s, vars_);
        EXPECT_EQ(s, c.rewritten) << c.statement;
    }
    EXPECT_FALSE(TAXSERVERRUNTIME_IFTHENSTATEMENT("X=IF"));
}

TEST_F(TaxServerTest, CompoundFormulasAreListsOfStatements) {
    const struct {
        const char* formula;
        bool compound;
        SmallInt count;
    } cases[] = {
        {"X=1;Y=2", true, 2}, {"X=1;Y=2;", true, 2}, {"X=1;", false, 0}, {"X=1", false, 0},
        {";;", true, 2},      {"#X=1;;Y=2", true, 3},
    };
    for (const auto& c : cases) {
        SmallInt count = -1;
        EXPECT_EQ(TAXSERVERRUNTIME_COMPOUNDFORMULA(c.formula, count), c.compound) << c.formula;
        EXPECT_EQ(count, c.count) << c.formula;
    }
    std::string target, statement;
    bool traced = false;
    TAXSERVERRUNTIME_RETRIEVEFORMULA("X=1; #Y = X*2;;A=Y", 2, target, statement, traced);
    EXPECT_EQ(statement, "Y = X*2");
    EXPECT_EQ(target, "Y");
    EXPECT_TRUE(traced);
    TAXSERVERRUNTIME_RETRIEVEFORMULA("X=1; #Y = X*2;;A=Y", 3, target, statement, traced);
    EXPECT_EQ(statement, "");
    EXPECT_FALSE(traced);
    TAXSERVERRUNTIME_RETRIEVEFORMULA("X=1; #Y = X*2;;A=Y", 9, target, statement, traced);
    EXPECT_EQ(statement, "");

    // Statements run in order; a target other than "A" becomes a variable.
    vars("");
    PayMethodRec m = Method(5, "", "X=A*2; IF (X>100) THEN Y=X ELSE Y=0;;A=Y+1;Q=7", "", 0);
    Outcome o = calculate(m, 10000, 9);  // 100.00 a year
    EXPECT_TRUE(o.produced);
    EXPECT_EQ(o.result, 20100);
    EXPECT_EQ(ListText(vars_), "A=100.00;X=200.00;Y=200.00;Q=7.00;");
}

// ---- The code method ----------------------------------------------------------------------

TEST_F(TaxServerTest, AnnualizingByPayPeriod) {
    const struct {
        SmallInt period;
        LongInt annual;  // of 100 cents
    } cases[] = {{1, 26000}, {2, 5200}, {3, 2600}, {4, 2400}, {5, 1200}, {6, 1000},
                 {7, 400},   {8, 200},  {9, 100},  {0, 100},  {10, 100}, {-3, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(TAXSERVERRUNTIME_ANNUALIZEITEM(100, c.period), c.annual) << c.period;
        EXPECT_EQ(TAXSERVERRUNTIME_DEANNUALIZEITEM(c.annual, c.period), 100) << c.period;
    }
    EXPECT_EQ(TAXSERVERRUNTIME_DEANNUALIZEITEM(99999, 3), 3846);
    EXPECT_EQ(TAXSERVERRUNTIME_DEANNUALIZEITEM(-99999, 3), -3846);
    // A period's share is rounded to the cent, halves away from zero.
    EXPECT_EQ(TAXSERVERRUNTIME_DEANNUALIZEITEM(1357404, 4), 56559);
    EXPECT_EQ(TAXSERVERRUNTIME_DEANNUALIZEITEM(-1357404, 4), -56559);
    EXPECT_EQ(TAXSERVERRUNTIME_DEANNUALIZEITEM(2099, 3), 81);
    // A year past 32 bits of cents is whole.
    EXPECT_EQ(TAXSERVERRUNTIME_ANNUALIZEITEM(100000000, 1), 26000000000LL);
    EXPECT_EQ(TAXSERVERRUNTIME_ANNUALIZEITEM(-100000000, 1), -26000000000LL);
    EXPECT_EQ(TAXSERVERRUNTIME_DEANNUALIZEITEM(26000000000LL, 1), 100000000);
}

TEST_F(TaxServerTest, CalculationKinds) {
    const LUTableRec rows[] = {Row(1, 100, 0, 0, 0.10), Row(1, 1000, 100, 10, 0.20), Row(1, 5000, 1000, 190, 0.30)};
    TaxTableHndl item = taxserver::AddTableItem(1, 2, Str255("S"), Str255("S"), nullptr,
                                                std::vector<LUTableRec>(std::begin(rows), std::end(rows)), {});
    TaxTableHndl open = taxserver::AddTableItem(
        2, 2, Str255("O"), Str255("O"), nullptr,
        {Row(1, 100, 0, 0, 0.10), Row(1, 0, 100, 10, 0.20), Row(1, 1000, 0, 0, 0.50)}, {});
    LUTableHndl brackets = (**item).rows;
    LUTableHndl openTop = (**open).rows;

    const struct {
        const char* name;
        PayMethodRec method;
        const char* vars;
        LongInt wages;
        SmallInt period;
        LUTableHndl rows;
        bool produced;
        LongInt result;
        LongInt amount;
    } cases[] = {
        {"percent of wages", Method(1), "Pc=5.5;", 100000, 9, nullptr, true, 5500, 100000},
        {"percent of wages, pay period 3", Method(1), "Pc=10;", 100000, 3, nullptr, true, 10000, 2600000},
        {"missing percentage", Method(1), "", 100000, 9, nullptr, true, 0, 100000},
        {"percent of F", Method(2), "F=200;Fr=10;", 5, 9, nullptr, true, 2000, 5},
        {"percent of S", Method(3), "S=33.33;Sr=50;", 5, 9, nullptr, true, 1667, 5},
        {"brackets, first row", Method(4), "", 5000, 9, brackets, true, 500, 5000},
        {"brackets, middle row", Method(4), "", 50000, 9, brackets, true, 9000, 50000},
        {"brackets, above every bound", Method(4), "", 1000000, 9, brackets, true, 289000, 1000000},
        {"brackets, base subtracted", Method(4, "", "", "", Bit(15)), "", 50000, 9, brackets, true, 7000, 50000},
        {"brackets, an open row ends the walk", Method(4), "", 1000000, 9, openTop, true, 199000, 1000000},
        {"brackets without rows", Method(4), "", 1000000, 9, nullptr, false, 0, 1000000},
        {"formula", Method(5, "", "A*0.1"), "", 123456, 9, nullptr, true, 12346, 123456},
        {"formula of one number", Method(5, "", "12.5"), "", 0, 9, nullptr, true, 1250, 0},
        {"formula with a closing \";\"", Method(5, "", "A*2;"), "", 100, 9, nullptr, true, 200, 100},
        {"no kind", Method(0), "Pc=5;", 100000, 9, nullptr, false, 0, 100000},
        {"unknown kind", Method(6), "Pc=5;", 100000, 9, nullptr, false, 0, 100000},
    };
    for (const auto& c : cases) {
        vars(c.vars);
        Outcome o = calculate(c.method, c.wages, c.period, c.rows);
        EXPECT_EQ(o.produced, c.produced) << c.name;
        EXPECT_EQ(o.result, c.result) << c.name;
        EXPECT_EQ(o.amount, c.amount) << c.name;
    }
}

TEST_F(TaxServerTest, PreAndPostFormulasAndRounding) {
    const struct {
        const char* name;
        PayMethodRec method;
        const char* vars;
        LongInt wages;
        SmallInt period;
        LongInt result;
        LongInt amount;
    } cases[] = {
        // Without bit 5 the pre-formula works on one period and its value is the annual amount.
        {"pre-formula on one period", Method(1, "A*2", "", "", 0), "Pc=10;", 10000, 2, 38, 20000},
        // With bit 5 it works on the annual amount.
        // (42,000 cents a year: 807.69 a week, rounded to the cent.)
        {"pre-formula on the year", Method(1, "A-1000", "", "", Bit(5)), "Pc=10;", 10000, 2, 808, 420000},
        {"compound pre-formula", Method(1, "B=A/2;A=A-B;A=A+1", "", "", Bit(5)), "Pc=100;", 10000, 9, 5100, 5100},
        // The post-formula works on one period's result, or with bit 6 on the year's.
        {"post-formula", Method(1, "", "", "A+1", 0), "Pc=10;", 10000, 2, 1100, 520000},
        {"post-formula on the year", Method(1, "", "", "A+52", Bit(6)), "Pc=10;", 10000, 2, 1100, 520000},
        {"compound post-formula", Method(1, "", "", "X=A*2;A=X+1", 0), "Pc=10;", 10000, 9, 2100, 10000},
        // Illinois on 11,425.96 a half month: 13,574.04 a year, 565.585 a period, rounded half up.
        {"a period's half cent", Method(5, "", "A*0.0495", "", 0), "", 1142596, 4, 56559, 27422304},
        // Rounding: truncation first, then rounding (halves away from zero).
        {"bits 10 and 11", Method(5, "", "12.99", "", Bit(10) | Bit(11)), "", 0, 9, 1200, 0},
        {"bit 11", Method(5, "", "12.99", "", Bit(11)), "", 0, 9, 1200, 0},
        {"bit 10 down", Method(5, "", "12.49", "", Bit(10)), "", 0, 9, 1200, 0},
        {"bit 10 half", Method(5, "", "12.50", "", Bit(10)), "", 0, 9, 1300, 0},
        {"bit 10 up", Method(5, "", "12.51", "", Bit(10)), "", 0, 9, 1300, 0},
    };
    for (const auto& c : cases) {
        vars(c.vars);
        Outcome o = calculate(c.method, c.wages, c.period);
        EXPECT_TRUE(o.produced) << c.name;
        EXPECT_EQ(o.result, c.result) << c.name;
        EXPECT_EQ(o.amount, c.amount) << c.name;
    }
}

TEST_F(TaxServerTest, TheEntryPointComputesTheCurrentItemForTheLoadedEmployee) {
    // A federal item: claims of 4,000 a year, then brackets by filing status,
    // rounded to whole dollars.
    PayMethodRec m = Method(4, "A-(C*4000)", "", "", Bit(5) | Bit(10));
    taxserver::AddTableItem(0, 1, Str255("Federal Income Tax"), Str255("US"), &m,
                            {Row(3, 10000, 0, 0, 0.10), Row(3, 0, 10000, 1000, 0.20),   // single
                             Row(4, 20000, 0, 0, 0.10), Row(4, 0, 20000, 2000, 0.20),   // married
                             Row(1, 0, 0, 0, 0.50, 2)},                                  // table 2
                            {Config("FS", "-1"), Config("C", "0")});

    // No employee: 0.
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(nullptr, 1000.0), 0.0);
    // No item made current yet: 0.
    employee(2, 2);
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars("C=2;"), 1000.0), 0.0);

    // As the paycheck calculation does it: look up, make current, add the defaults.
    auto compute = [&](const char* config, double wages) {
        TAXSERVERRUNTIME_MAKETABLECURRENT(TAXSERVERRUNTIME_RETURNTAXHANDLE(0, 1));
        vars(config);
        TAXSERVERRUNTIME_CHECKTSDEFAULTS(vars_);
        return TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars_, wages);
    };
    // Married, weekly 1,000.00, 2 claims: (44,000 - 20,000) x 20% + 2,000 = 6,800 a
    // year; 130.769 a week, rounded to 131.
    EXPECT_DOUBLE_EQ(compute("C=2;", 1000.0), 131.0);
    EXPECT_EQ(ListText(vars_), "C=2;FS=2;A=52,000.00;");
    // Single: (44,000 - 10,000) x 20% + 1,000 = 7,800; 150.00 a week.
    employee(2, 1);
    EXPECT_DOUBLE_EQ(compute("C=2;", 1000.0), 150.0);
    // "Tn" picks the rows of table 2: 44,000 x 50% = 22,000; 423.08 a week, rounded.
    EXPECT_DOUBLE_EQ(compute("C=2;Tn=2;", 1000.0), 423.0);
    // A table number that no row has: no rows, no amount.
    EXPECT_DOUBLE_EQ(compute("C=2;Tn=9;", 1000.0), 0.0);
    // Wages are taken in whole cents.
    EXPECT_DOUBLE_EQ(compute("C=0;", 0.004), 0.0);

    // A negative result is returned as 0: -150 cents.
    PayMethodRec negative = Method(1);
    TaxTableHndl state = taxserver::AddTableItem(3, 2, Str255("S"), Str255("S"), &negative, {}, {});
    employee(9, 1);
    TAXSERVERRUNTIME_MAKETABLECURRENT(state);
    vars("Pc=-15;");
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars_, 10.0), 0.0);
    vars("Pc=15;");
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars_, 10.0), 1.5);
    // A nil list: the variables the calculation makes are released again.
    const long before = platform::LiveMemoryBytes();
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(nullptr, 10.0), 0.0);
    EXPECT_EQ(platform::LiveMemoryBytes(), before);
}

// ---- Trace mode ---------------------------------------------------------------------------

class TaxServerTraceTest : public TaxServerTest {
protected:
    void SetUp() override {
        TaxServerTest::SetUp();
        ::setenv(kTaxTraceVariable, "908-17-5230;qelvin trace;plum", 1);
    }
    void TearDown() override {
        ::unsetenv(kTaxTraceVariable);
        TaxServerTest::TearDown();
    }
    void traceEmployee(const char* street) {
        NewRecord& e = employee(9, 1);
        e.name = PStr<40>("Qelvin Trace");
        e.ssn = PStr<12>("908-17-5230");
        e.street = PStr<50>(street);
    }
    void current(const PayMethodRec& m) {
        TAXSERVERRUNTIME_MAKETABLECURRENT(taxserver::AddTableItem(1, 2, Str255("S"), Str255("S"), &m, {}, {}));
    }
    static std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& a : platform::ShownAlerts()) {
            std::string line = std::to_string(a.alertID) + ":";
            for (const auto& t : a.texts) line += t;
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(TaxServerTraceTest, EveryStatementAndTheVariablesAreShown) {
    traceEmployee("PLUM");
    current(Method(5, "", "X=A*2;A=X+1", ""));
    platform::ScriptedUser::Get().alertButton(1).alertButton(1).alertButton(1);
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars("Q=1;"), 100.0), 201.0);
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "9933:Statement: X=A*2\rValue: 200.00\rTarget: X",
                           "9933:Statement: A=X+1\rValue: 201.00\rTarget: A",
                           "9934:Variables of Qelvin Trace: ;  Q = 1 ;  A = 100.00 ;  X = 200.00",
                       }));
}

TEST_F(TaxServerTraceTest, ButtonTwoEndsTheTrace) {
    traceEmployee("plum");
    current(Method(5, "A", "X=A*2;Y=X+1;A=Y", ""));
    platform::ScriptedUser::Get().alertButton(2);
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars(""), 100.0), 201.0);
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    EXPECT_EQ(Shown(), std::vector<std::string>{"9933:Statement: A\rValue: 100.00\rTarget: A"});
}

TEST_F(TaxServerTraceTest, MarkedStatementsAreShownWithoutTheTrace) {
    traceEmployee("pear");  // not the trace word: no trace mode
    current(Method(5, "", "X=A*2;#Y=X+1;A=Y", ""));
    platform::ScriptedUser::Get().alertButton(1);
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars(""), 100.0), 201.0);
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    EXPECT_EQ(Shown(), std::vector<std::string>{"9933:Statement: Y=X+1\rValue: 201.00\rTarget: Y"});
}

TEST_F(TaxServerTraceTest, WithoutTheTraceSettingNobodyIsTraced) {
    ::unsetenv(kTaxTraceVariable);
    traceEmployee("plum");
    current(Method(5, "", "X=A*2;A=X+1", ""));
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars(""), 100.0), 201.0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TaxServerTest, PayPeriodsOutside1To9AreRefused) {
    PayMethodRec m = Method(1);
    for (SmallInt period : {SmallInt(0), SmallInt(10), SmallInt(12), SmallInt(-1)}) {
        auto item = reinterpret_cast<PayItemHndl>(NewHandleClear(sizeof(PayItemRec)));
        (**item).amount = 10000;
        (**item).method = m;
        CalcVarsHndl list = vars("Pc=10;");
        EXPECT_FALSE(TAXSERVERRUNTIME_CALCULATEITEM(item, nullptr, list, false, period)) << period;
        EXPECT_EQ((**item).result, 0) << period;
        DisposeHandle(reinterpret_cast<Handle>(item));
    }
    employee(12, 1);
    TAXSERVERRUNTIME_MAKETABLECURRENT(taxserver::AddTableItem(1, 2, Str255("S"), Str255("S"), &m, {}, {}));
    EXPECT_DOUBLE_EQ(TAXSERVERRUNTIME_CALCULATEENTRYPOINT(vars("Pc=10;"), 100.0), 0.0);
}

TEST_F(TaxServerTest, ConfigurationStringsStopAt255CharactersAtAnEntry) {
    // 250 characters; a value 10 characters longer would pass 255.
    const std::string long250 = "AB=" + std::string(242, 'v') + ";C=1;";
    ASSERT_EQ(long250.size(), 250u);
    Str255 config = Str255::fromBytes(long250);
    EXPECT_TRUE(TAXSERVERRUNTIME_REPLACEVALUEINCONFIGURE(config, Str255("C"), Str255("12345678901")));
    EXPECT_EQ(Text(config), long250);
    EXPECT_TRUE(TAXSERVERRUNTIME_REPLACEVALUEINCONFIGURE(config, Str255("C"), Str255("22")));
    EXPECT_EQ(Text(config), "AB=" + std::string(242, 'v') + ";C=22;");
    // Forty entries of nine characters: only whole entries, at most 255 characters.
    CalcVarsHndl list = nullptr;
    for (int i = 0; i < 40; ++i) TAXSERVERRUNTIME_INSERTCALCHANDLE(Str255("N" + std::to_string(i % 10)), Str255("12345"), list);
    Str255 text;
    TAXSERVERRUNTIME_HANDLESTOCONFIGSTRING(text, list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(text.size(), 252u);  // 28 entries
    EXPECT_EQ(Text(text).back(), ';');
}

}  // namespace
