// The tax-table compiler: a small source compiles to exactly the stored
// records of the tax-table file, and a faulty source is reported with its
// file and line and leaves the output as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ResourceFork.h"
#include "taxtables/engine/RBChecksum.h"
#include "tools/taxc/TaxFileWriter.h"

namespace fs = std::filesystem;

namespace {

class TaxcTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "taxc-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (fs::path(dir_) / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<uint8_t> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Compiles; the exit code, with the messages in errors_.
    int compile(const std::string& source, const std::string& output) {
        std::ostringstream err;
        int rc = taxc::CompileTaxFile(source, output, err);
        errors_ = err.str();
        return rc;
    }
    const platform::rfork::Resource* find(const platform::rfork::Fork& fork, const char (&type)[5], ResID id) {
        for (const auto& t : fork.types)
            if (t.type == FourCC(type))
                for (const auto& r : t.resources)
                    if (r.id == id) return &r;
        return nullptr;
    }
    std::size_t count(const platform::rfork::Fork& fork, const char (&type)[5]) {
        for (const auto& t : fork.types)
            if (t.type == FourCC(type)) return t.resources.size();
        return 0;
    }

    std::string dir_;
    std::string errors_;
};

// Expected stored bytes, built field by field.
struct Bytes {
    std::vector<uint8_t> b;
    explicit Bytes(std::size_t n) : b(n, 0) {}
    Bytes& l(std::size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (24 - 8 * i));
        return *this;
    }
    Bytes& s(std::size_t at, int16_t v) {
        b[at] = uint8_t(uint16_t(v) >> 8);
        b[at + 1] = uint8_t(v);
        return *this;
    }
    Bytes& d(std::size_t at, double v) {
        uint64_t u = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(u >> (56 - 8 * i));
        return *this;
    }
    Bytes& p(std::size_t at, const std::string& text) {
        b[at] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), b.begin() + long(at) + 1);
        return *this;
    }
    Bytes& c(std::size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), b.begin() + long(at));
        return *this;
    }
};

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

const char* kTinySource = R"(# A small file.
settings
    tax-year 2026
    build 7
    description "d"
    note "n"
    copyright "(c) tax tables"
    flags 3
end
holidays
    holiday 1 01/01 "New Year's Day"
    holiday 3 02/16 "Washington's Birthday"
end
location 1 "United States"
    jurisdiction FE
    parent none
end
location 2 "Federal"
    jurisdiction FE
    parent 1
end
location 140 "Ohio"
    jurisdiction OH
    parent 2
end
const RATE 0.05
tax 5 "Social Security"
    display "SS"
    location 2
    employee-subtype 2
    employer-subtype 2
    forms-item 12
    simple
        employee-rate 6.2
        employer-rate 6.25
        employee-limit 184,500
        employer-limit 184500
        employee-rate-above 1.5
        employer-rate-above 2
        rate-changeable yes
    end
end
define half
    H=W/2
end
tax 3601 "Ohio Income Tax"
    location 140
    employee-subtype 4
    complex
        base-percent 1.5
        federal-percent 2.5
        state-percent 3.5
        flag annualize
        flag round-to-dollars
        pre-formula
            W=A      # wages
        end
        post-formula
            @half
            IF (OHFS=2) THEN (GOTO JOINT)
            H=H*{RATE}
            JOINT:
            T=CalcTable(1,H)
            A=T
        end
    end
    table 1 "Single"
        bracket 0 0 0
        bracket 1,000 0 10
    end
    table 2 "Rows"
        reverse-add yes
        row 0 500 0 0.1 0
        row 500 open 500 0.2 50
    end
    variable OHFS "Filing Status"
        prompt "Ohio filing status"
        kind popup
        default 2
        client-value 4
        option "Single"
        option "Married" "OHX=1;"
    end
    variable OHALL "Allowances"
        kind text
        default 0
    end
end
)";

TEST_F(TaxcTest, TinySourceCompilesToTheStoredRecords) {
    std::string out = (fs::path(dir_) / "Zeruvu Rivodadi.tax").string();
    ASSERT_EQ(compile(write("tiny.tax", kTinySource), out), 0) << errors_;
    EXPECT_FALSE(fs::exists(out + ".tmp"));
    platform::rfork::Fork fork;
    ASSERT_EQ(platform::rfork::Parse(read(out), fork), noErr);

    // Lists numbered from 128 in source order; no user overrides.
    EXPECT_EQ(count(fork, "SMts"), 1u);
    EXPECT_EQ(count(fork, "Cmts"), 1u);
    EXPECT_EQ(count(fork, "Lcls"), 3u);
    EXPECT_EQ(count(fork, "Tbls"), 2u);
    EXPECT_EQ(count(fork, "Vars"), 2u);
    EXPECT_EQ(count(fork, "Vopt"), 1u);
    EXPECT_EQ(count(fork, "BTxs"), 2u);
    EXPECT_EQ(count(fork, "SmOR"), 0u);
    EXPECT_EQ(count(fork, "caFm"), 0u);

    auto expect = [&](const char(&type)[5], ResID id, const std::vector<uint8_t>& bytes) {
        const auto* r = find(fork, type, id);
        ASSERT_NE(r, nullptr) << type << " " << id;
        EXPECT_EQ(r->data, bytes) << type << " " << id;
        EXPECT_FALSE(r->hasName);
    };
    expect("SMts", 128,
           Bytes(60).d(0, 6.2).d(8, 6.25).d(16, 184500).d(24, 184500).d(32, 1.5).d(40, 2).l(48, 5).l(52, 1 << 10).b);
    expect("Cmts", 128, Bytes(48).d(0, 1.5).d(8, 2.5).d(16, 3.5).l(36, 3601).l(40, (1 << 6) | (1 << 26)).b);
    expect("peFm", 128, Text("W=A"));
    expect("ptFm", 128, Text("H=W/2\rIF (OHFS=2) THEN (GOTO JOINT)\rH=H*0.05\rJOINT:\rT=CalcTable(1,H)\rA=T"));
    expect("Lcls", 128, Bytes(276).p(0, "United States").l(256, 1).l(260, 0).l(268, 2).b);
    expect("Lcls", 129, Bytes(276).p(0, "Federal").l(256, 2).l(260, 1024 + 1).l(268, 2).b);
    expect("Lcls", 130, Bytes(276).p(0, "Ohio").l(256, 140).l(260, 1024 + 2).l(268, 38).b);
    expect("Tbls", 128, Bytes(284).p(0, "Single").l(256, 1).l(268, 3601).l(276, 0).b);
    expect("Tbls", 129, Bytes(284).p(0, "Rows").l(256, 2).l(268, 3601).l(276, 1).b);
    // Brackets as published: over, tax, rate; the row runs to the next one.
    Bytes brackets(96);
    brackets.d(0, 0).d(8, 1000).d(16, 0).d(24, 0).d(32, 0);
    brackets.d(48, 1000).d(56, 0).d(64, 1000).d(72, 0.1).d(80, 0);
    expect("TblD", 128, brackets.b);
    Bytes rows(96);
    rows.d(0, 0).d(8, 500).d(16, 0).d(24, 0.1).d(32, 0);
    rows.d(48, 500).d(56, 0).d(64, 500).d(72, 0.2).d(80, 50);
    expect("TblD", 129, rows.b);
    expect("Vars", 128,
           Bytes(798).p(0, "Filing Status").p(256, "Ohio filing status").p(512, "2").c(768, "OHFS").s(774, 4).s(776, 5)
               .l(782, 3601).l(786, 1).b);
    expect("Vars", 129, Bytes(798).p(0, "Allowances").p(512, "0").c(768, "OHALL").s(776, 1).l(782, 3601).l(786, 2).b);
    // The client passes over the first character of an option's value.
    expect("Vopt", 128, Text("Single\rMarried;;OHX=1;"));
    expect("BTxs", 128,
           Bytes(560).p(0, "Social Security").p(256, "SS").l(512, 0).l(516, 4).l(520, 4).l(524, 2).l(528, 5)
               .l(532, 12).l(540, 1).b);
    expect("BTxs", 129,
           Bytes(560).p(0, "Ohio Income Tax").p(256, "Ohio Income Tax").l(516, 6).l(524, 140).l(528, 3601).l(540, 0).b);
    expect("FlSt", 128,
           Bytes(1036).p(0, "d").p(256, "n").p(512, "(c) tax tables").l(1024, 3).l(1028, 2026 + taxc::TaxYearOffset())
               .l(1032, 7).b);
    expect("Hldy", 128, Bytes(64).s(0, 1).s(4, 16).l(60, 2).b);
    // The tables' year as a string, for the About box.
    expect("RbYr", 128, std::vector<uint8_t>{4, '2', '0', '2', '6'});
    // The checksum of the tables, which the engine checks when it opens the file.
    expect("TSum", 128, RBChecksumBytes(RBTablesChecksum(fork)));
    for (auto& type : fork.types)
        if (type.type == FourCC("TblD")) type.resources.at(0).data.at(20) ^= 0x01;
    EXPECT_NE(find(fork, "TSum", 128)->data, RBChecksumBytes(RBTablesChecksum(fork)));
}

TEST_F(TaxcTest, FaultsAreReportedWithFileAndLine) {
    struct Case {
        std::string replace, with;  // an edit of the tiny source
        int line;                    // where the report points
        std::string message;         // part of the message
    };
    const std::vector<Case> cases = {
        {"    build 7\n", "    build seven\n", 4, "\"seven\" is not a number"},
        {"holiday 3 02/16", "holiday 3 03/16", 12, "slot 3 is a holiday of month 2"},
        {"    jurisdiction OH\n", "    jurisdiction XX\n", 23, "no jurisdiction"},
        {"tax 3601 \"Ohio Income Tax\"\n    location 140", "tax 3601 \"Ohio Income Tax\"\n    location 1", 46,
         "federal tax belongs to the location after the first federal one"},
        {"    jurisdiction OH\n    parent 2", "    jurisdiction OH\n    parent 1", 22,
         "a state belongs to the location after the first federal one"},
        {"            H=H*{RATE}\n", "            H=H*{RAT}\n", 61, "no constant named {RAT}"},
        {"            H=H*{RATE}\n", "            H=H*Q\n", 61, "\"Q\" is never given a value"},
        {"            H=H*{RATE}\n", "            H=-H\n", 61, "cannot begin with a sign"},
        {"            A=T\n", "            A=T\n            GOTO NOWHERE\n", 65, "no label NOWHERE"},
        {"IF (OHFS=2) THEN (GOTO JOINT)", "IF (OHFS=2) THEN (GOTO JOINT) ELSE (H=H*1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1)",
         60, "at most 49 characters"},
        {"            T=CalcTable(1,H)\n", "            T=2*CalcTable(1,H)\n", 63, "CalcTable(table,amount)"},
        {"        bracket 1,000 0 10\n", "        bracket 1,000 0 10\n        bracket 2,000 500 20\n", 70,
         "does not follow from the bracket before"},
        {"        default 2\n        client-value 4", "        default 3\n        client-value 4", 76,
         "the number of an option line"},
        // A default beyond any whole number the compiler reads is no option line either.
        {"        default 2\n        client-value 4", "        default 99999999999999999999\n        client-value 4", 76,
         "the number of an option line"},
        {"    variable OHALL \"Allowances\"", "    variable ohfs \"Allowances\"", 84, "defined twice"},
        {"    variable OHALL \"Allowances\"", "    variable OH1 \"Allowances\"", 84, "1 to 5 letters"},
        {"    display \"SS\"", "    display \"Social Security Withholding Tax Item\"", 27, "at most 31 characters"},
        {"end\ndefine half", "end\ninclude \"missing.tax\"\ndefine half", 43, "cannot read"},
        // The engine ends statements at a carriage return and texts at a zero byte.
        {"    H=W/2\n", "    H=(W\r/2)\n", 44, "a carriage return or a zero byte inside a line"},
        {"option \"Married\"", std::string("option \"Mar\0ried\"", 17), 82,
         "a carriage return or a zero byte inside a line"},
        // The engine passes over one space after a part of IF, and spaces only.
        {"IF (OHFS=2) THEN (GOTO JOINT)", "IF (OHFS=2)  THEN (GOTO JOINT)", 60, "at most one space between"},
        {"            H=H*{RATE}\n", "            H=H*\t{RATE}\n", 61, "holds a tab"},
    };
    std::string base = kTinySource;
    for (const Case& c : cases) {
        std::string src = base;
        std::size_t at = src.find(c.replace);
        ASSERT_NE(at, std::string::npos) << c.replace;
        src.replace(at, c.replace.size(), c.with);
        std::string path = write("case.tax", src);
        std::string out = write("out.tax", "old bytes");
        EXPECT_EQ(compile(path, out), 1) << c.with;
        std::string where = path + ":" + std::to_string(c.line) + ": ";
        EXPECT_NE(errors_.find(where), std::string::npos) << "expected " << where << " in: " << errors_;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << "expected \"" << c.message << "\" in: " << errors_;
        // Nothing written: the old output stands, no temporary file stays.
        EXPECT_EQ(read(out), Text("old bytes")) << c.with;
        EXPECT_FALSE(fs::exists(out + ".tmp"));
    }
}

TEST_F(TaxcTest, TheBuildsFileIsTheCompiledSources) {
    // The tax-table file of the build was compiled from the sources as they
    // stand: compiling them again gives the same bytes.
    std::string out = (fs::path(dir_) / "again.tax").string();
    ASSERT_EQ(compile(std::string(TAXC_SOURCE_DIR) + "/Rivodadi.tax", out), 0) << errors_;
    EXPECT_EQ(read(out), read(PAYROLL_TAX_FILE));
}

}  // namespace
