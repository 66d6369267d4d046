// The formula language: each case runs one formula as the pre-calculation
// formula of a complex method (A holds the wages) and checks the variables it
// left, the needs-rerun request and the trace.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Memory.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/support/ScratchHome.h"
#include "tests/taxtables/TaxFileBuilder.h"

using taxtest::TaxFileBuilder;

namespace {

constexpr LongInt kTaxItem = 40;

class EngineFormula : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        folder_ = taxtest::Folder("Tax Tables");
        rbengine::CaptureTraceForTesting(&trace_);
    }
    void TearDown() override {
        rbengine::CaptureTraceForTesting(nullptr);
        ScratchHome::TearDown();
    }

    // Loads a file whose tax item kTaxItem runs formula before any phase
    // method; extra adds more resources.
    void load(const std::string& formula, void (*extra)(TaxFileBuilder&) = nullptr) {
        TaxFileBuilder b;
        b.location(128, "Federal", 1, 0, 2);
        b.baseTax(128, kTaxItem, "Formula tax", 1, false);
        b.complex(128, kTaxItem, 0);
        b.addText(kRBPreFormulaType, 128, formula);
        b.table(128, kTaxItem, 2, "Two", {{0, 1000, 0, 0.1, 0}, {1000, 0, 1000, 0.2, 100}});
        if (extra) extra(b);
        FSSpec spec = taxtest::Spec(folder_, "Zeruvu Rivodadi.tax");
        b.write(spec);
        ASSERT_EQ(RBInitRivodadi(nullptr, &spec), noErr);
    }

    // Runs the tax with the wages (as A) and the caller's text; the variables left.
    std::vector<std::pair<std::string, std::string>> run(double wages, const char* vars, bool* rerun = nullptr) {
        trace_.clear();
        RBTaxCalculation block;
        RBInitCalcVarList(&block);
        block.taxItemID = kTaxItem;
        block.side = 2;
        block.appWages = wages;
        block.grossPay = wages;
        block.variableText = vars;
        block.options = kRBOptionTrace;
        RBCalculateTax(&block);
        if (rerun) *rerun = block.needsRerun;
        return rbengine::LastClearedVariableList();
    }

    bool traced(const std::string& line) const {
        for (const auto& l : trace_)
            if (l.find(line) != std::string::npos) return true;
        return false;
    }

    LongInt folder_ = 0;
    std::vector<std::string> trace_;
};

const std::string* Find(const std::vector<std::pair<std::string, std::string>>& vars, const std::string& name) {
    for (const auto& v : vars)
        if (v.first == name) return &v.second;
    return nullptr;
}

struct Expect {
    const char* name;
    const char* value;  // nullptr: undefined; a leading "=" compares the text exactly
};

struct FormulaCase {
    const char* what;
    const char* formula;  // "\n" ends a line
    double a;
    const char* vars;
    std::vector<Expect> expect;
    bool rerun;
    const char* traceLine;  // expected in the trace (nullptr: none checked)
};

TEST_F(EngineFormula, Table) {
    const FormulaCase cases[] = {
        {"left to right", "B=2+3*4", 0, "", {{"B", "20"}}, false, nullptr},
        {"parentheses first", "B=2+(3*4)", 0, "", {{"B", "14"}}, false, nullptr},
        {"inner parentheses first", "B=((2+3)*(1+1))-1", 0, "", {{"B", "9"}}, false, nullptr},
        {"single operand keeps its text", "B=1.234", 0, "", {{"B", "=1.234"}}, false, nullptr},
        {"every step to two places", "B=1.234*1", 0, "", {{"B", "=1.23"}}, false, nullptr},
        {"each intermediate rounded", "B=1/3*3", 0, "", {{"B", "0.99"}}, false, nullptr},
        {"thousands in results", "B=1000*2", 0, "", {{"B", "=2,000.  "}}, false, nullptr},
        {"undefined variable is 0", "B=Q", 0, "", {{"B", "0"}}, false, "Variable 'Q' not found!"},
        {"undefined in arithmetic", "B=Q+1", 0, "", {{"B", "1"}}, false, nullptr},
        {"no unary minus", "B=-5", 0, "", {{"B", "5"}}, false, "trace  SYNTAX ERROR in '-5'"},
        {"doubled operator replaces", "B=10--5", 0, "", {{"B", "5"}}, false, nullptr},
        {"divide by zero", "B=7/0", 0, "", {{"B", "7"}}, false, "trace  Divide by Zero in '7/0'"},
        {"F asks for a rerun", "X=F*2", 0, "F=3;", {{"X", "6"}}, true, nullptr},
        {"a condition reading O asks for a rerun", "IF (O>1) THEN (B=1)", 0, "O=5;", {{"B", "1"}}, true, nullptr},
        {"caller values with separators", "B=S+1", 0, "S=1,234.50;", {{"B", "1235.5"}}, true, nullptr},
        {"IF then", "IF (A>1000) THEN (B=A-1000) ELSE (B=0)", 1500, "", {{"B", "500"}}, false,
         "trace   (resolved to TRUE)"},
        {"IF else", "IF (A>1000) THEN (B=A-1000) ELSE (B=0)", 800, "", {{"B", "0"}}, false,
         "trace   (resolved to FALSE)"},
        {"IF without else", "IF (A<1) THEN (B=1)", 800, "", {{"B", nullptr}}, false, nullptr},
        {"=> is >=", "IF (A=>1000) THEN (B=1)", 1000, "", {{"B", "1"}}, false, nullptr},
        {"=< is <=", "IF (A=<1000) THEN (B=1)", 1000.01, "", {{"B", nullptr}}, false, nullptr},
        {"<> differs", "IF (A<>1000) THEN (B=1) ELSE (B=2)", 1000, "", {{"B", "2"}}, false, nullptr},
        {"== equals", "IF (A==1000) THEN (B=1) ELSE (B=2)", 1000, "", {{"B", "1"}}, false, nullptr},
        {"unknown operator", "IF (A=!1) THEN (B=1) ELSE (B=2)", 5, "", {{"B", nullptr}}, false,
         "trace   (SYNTAX ERROR)"},
        {"branch keeps a negative constant", "IF (A>0) THEN (B=-5)", 5, "", {{"B", "=-5"}}, false, nullptr},
        {"keywords in any case", "if (A>0) then (B=1) else (B=2)", 5, "", {{"B", "1"}}, false, nullptr},
        {"REPEAT until", "REPEAT\nI=I+1\nUNTIL (I>=5)", 0, "", {{"I", "5"}}, false, nullptr},
        {"REPEAT up to 100", "REPEAT\nI=I+1\nUNTIL (I<0)", 0, "", {{"I", "101"}}, false,
         " ** ABORTING INIFINITE LOOP **"},
        {"loops share the 100", "REPEAT\nI=I+1\nUNTIL (I<0)\nREPEAT\nJ=J+1\nUNTIL (J<0)", 0, "",
         {{"I", "101"}, {"J", "1"}}, false, nullptr},
        {"UNTIL without REPEAT returns to the start", "I=I+1\nUNTIL (I>=3)", 0, "", {{"I", "3"}}, false, nullptr},
        {"GOTO forward", "GOTO SKIP\nB=1\nSKIP:\nC=2", 0, "", {{"B", nullptr}, {"C", "2"}}, false, nullptr},
        {"label in any case", "GOTO SKIP\nB=1\nskip:\nC=2", 0, "", {{"B", nullptr}, {"C", "2"}}, false, nullptr},
        {"GOTO from a branch", "IF (A>1) THEN (GOTO END) ELSE (B=2)\nB=1\nEND:", 5, "", {{"B", nullptr}}, false,
         nullptr},
        {"comment", "B=1 // C=2\nD=3", 0, "", {{"B", "1"}, {"C", nullptr}, {"D", "3"}}, false, nullptr},
        {"semicolons", "B=1;C=2", 0, "", {{"B", "1"}, {"C", "2"}}, false, nullptr},
        {"CalcTable", "T=CalcTable(2,A)", 5000, "", {{"T", "900"}}, false, "trace Using table 'Two'"},
        {"CalcTable from a variable", "N=2\nT=CalcTable(N,A)", 500, "", {{"T", "50"}}, false, nullptr},
        {"CalcTable needs two arguments", "T=CalcTable(2)", 500, "", {{"T", "=2"}}, false, nullptr},
        {"CalcTable of a missing table", "T=CalcTable(5,A)", 500, "", {{"T", "0"}}, false,
         "trace Lookup table not found (Tn invalid?)"},
        // Table numbers are 16-bit: 65538 is no table, not table 2.
        {"CalcTable of a number beyond 16 bits", "T=CalcTable(65538,A)", 500, "", {{"T", "0"}}, false,
         "trace Lookup table not found (Tn invalid?)"},
        {"names are letters only", "A1=5\nB=A1", 7, "", {{"B", "=7.1"}}, false, nullptr},
        {"names keep five characters", "LONGNAME=4", 0, "", {{"LONGN", "4"}}, false, nullptr},
        {"spaces are ignored", "  B = 1 + 2 ", 0, "", {{"B", "3"}}, false, nullptr},
        // Malformed text ends the formula with an error, whatever the trace flag.
        {"unbalanced open", "B=(1+2\nC=5", 0, "", {{"B", nullptr}, {"C", nullptr}}, false,
         "trace error: unbalanced parentheses in 'B=(1+2'"},
        {"unbalanced close", "B=1+2)\nC=5", 0, "", {{"B", nullptr}, {"C", nullptr}}, false,
         "trace error: unbalanced parentheses"},
        {"unbalanced IF", "IF (A>1 THEN (B=1)\nC=5", 5, "", {{"B", nullptr}, {"C", nullptr}}, false,
         "trace error: unbalanced parentheses"},
        {"unbalanced UNTIL", "REPEAT\nI=I+1\nUNTIL (I>5\nC=5", 0, "", {{"I", "1"}, {"C", nullptr}}, false,
         "trace error: unbalanced parentheses"},
        {"IF without parentheses", "IF A>1 THEN B=1\nC=5", 5, "", {{"B", nullptr}, {"C", nullptr}}, false,
         "trace error: condition not closed"},
        {"label never found", "GOTO NOWHERE\nB=1", 0, "", {{"B", nullptr}}, false,
         "trace error: label 'NOWHERE:' not found"},
        {"a value that is no number", "B=Q", 0, "Q=abc;", {{"B", nullptr}}, false, "trace error: cannot reduce"},
        {"an operator alone", "B=+", 0, "", {{"B", nullptr}}, false, "trace error: cannot reduce"},
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.formula);
        bool rerun = false;
        auto vars = run(c.a, c.vars, &rerun);
        for (const Expect& e : c.expect) {
            const std::string* got = Find(vars, e.name);
            if (e.value == nullptr) {
                EXPECT_EQ(got, nullptr) << e.name << " = " << (got ? *got : "");
            } else if (got == nullptr) {
                ADD_FAILURE() << e.name << " undefined";
            } else if (e.value[0] == '=') {
                EXPECT_EQ(*got, e.value + 1) << e.name;
            } else {
                EXPECT_DOUBLE_EQ(RBLCharPointerToReal(got->c_str()), RBLCharPointerToReal(e.value)) << e.name << " = " << *got;
            }
        }
        EXPECT_EQ(rerun, c.rerun);
        if (c.traceLine) {
            EXPECT_TRUE(traced(c.traceLine)) << c.traceLine;
        }
    }
}

TEST_F(EngineFormula, ErrorsOfTheTextAreWrittenEvenWithoutTracing) {
    load("B=(1\nGOTO X");
    trace_.clear();
    RBTaxCalculation block;
    RBInitCalcVarList(&block);
    block.taxItemID = kTaxItem;
    block.appWages = 5;
    RBCalculateTax(&block);
    ASSERT_EQ(trace_.size(), 1u);
    EXPECT_EQ(trace_[0], "trace error: unbalanced parentheses in 'B=(1'");
}

TEST_F(EngineFormula, AFormulaNeverReadsPastItsText) {
    // A formula resource that ends inside a statement and inside a comment.
    load("B=12");
    EXPECT_EQ(*Find(run(0, ""), "B"), "12");
    load("B=1//");
    EXPECT_EQ(*Find(run(0, ""), "B"), "1");
    load("GOTO");
    run(0, "");
    EXPECT_TRUE(traced("label ':' not found"));
}

TEST_F(EngineFormula, CallerValuesWinOverDefaultsAndOptionLinesAddTheirPairs) {
    load("", [](TaxFileBuilder& b) {
        b.variable(128, kTaxItem, "FS", "Status", "2");
        b.variable(129, kTaxItem, "FSFE", "Filing Status", "2", 2, "Single;W=1;X=5\nMarried;W=2;X=6;\n");
        b.variable(130, kTaxItem, "OPT", "Other", "1", 2, "Single;Y=1;Z=5\n");
    });
    auto vars = run(0, "PP=2;FS=1;W=9;bad;=3;");
    EXPECT_EQ(*Find(vars, "FS"), "1");      // the caller's value
    EXPECT_EQ(*Find(vars, "PP"), "2");
    EXPECT_EQ(*Find(vars, "FSFE"), "2");    // the default option line
    EXPECT_EQ(*Find(vars, "W"), "9");       // the caller's again
    EXPECT_EQ(*Find(vars, "X"), "6");       // the line's last pair ends in ";"
    EXPECT_EQ(*Find(vars, "Y"), "1");
    EXPECT_EQ(Find(vars, "Z"), nullptr);    // it does not
    EXPECT_EQ(Find(vars, "bad"), nullptr);  // a pair without "="
    // A text that ends without ";" still gives its last pair.
    vars = run(0, "PP=3;Q=7");
    EXPECT_EQ(*Find(vars, "Q"), "7");
}

TEST_F(EngineFormula, ADefaultOptionLineBeyond16BitsIsThatLineOrNone) {
    // The default text of a variable chosen from options is the number of
    // its option line, read as a whole number of any size: 65537 is not
    // line 1 cut to 16 bits, and a number no line can have names none.
    struct Case {
        const char* defaultText;
        const char* w;  // W after the computation; nullptr undefined
    } cases[] = {{"1", "1"}, {"65537", nullptr}, {"70000", "7"}, {"99999999999", nullptr},
                 {"-65535", nullptr}, {"0", nullptr}};
    // Line 1 sets W to 1, line 70000 to 7.
    static std::string options;
    options = "One;W=1;\n" + std::string(69998, '\n') + "Far;W=7;\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultText);
        static const char* defaultText;
        defaultText = c.defaultText;
        load("", [](TaxFileBuilder& b) { b.variable(128, kTaxItem, "FS", "Status", defaultText, 2, options.c_str()); });
        auto vars = run(0, "PP=2;");
        ASSERT_NE(Find(vars, "FS"), nullptr);
        EXPECT_EQ(*Find(vars, "FS"), c.defaultText);
        const std::string* w = Find(vars, "W");
        if (c.w == nullptr)
            EXPECT_EQ(w, nullptr) << *w;
        else if (w == nullptr)
            ADD_FAILURE() << "W undefined";
        else
            EXPECT_EQ(*w, c.w);
    }
}

TEST_F(EngineFormula, VariableDefaultsAreFoundByTitle) {
    load("B=Status", [](TaxFileBuilder& b) { b.variable(128, kTaxItem, "FS", "Status", "1,500"); });
    EXPECT_EQ(*Find(run(0, ""), "B"), "1500");
}

}  // namespace
