// The W-2 electronic filing file: its records built from queued W-2s (field
// positions of today's layout, totals, order, refusals, ASCII), and the whole
// run through its dialogs on the sample company (the file beside the old one,
// a cancel or a file error keeping the old file).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/Snapshot.h"
#include "tests/support/Screens.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/yearend/EFileCompanyScript.h"
#include "yearend/EFileW2s.h"
#include "yearend/FormData.h"

namespace {

using yearend::W2QData;
namespace efile = yearend::efile;
using Fields = std::vector<std::pair<int, std::string>>;

W2QData MakeW2(const Fields& fields, std::initializer_list<int> checks = {}) {
    yearend::FormTexts form;
    form.year = 2026;
    for (const auto& [n, text] : fields) form.text[std::size_t(n)] = text;
    for (int c : checks) form.check[std::size_t(c)] = true;
    return yearend::W2QDataFromForm(form);
}

// Positions first..last (1-based) of a record.
std::string At(const std::string& record, int first, int last) {
    return record.substr(std::size_t(first - 1), std::size_t(last - first + 1));
}
int64_t NumberAt(const std::string& record, int first, int last) { return std::stoll(At(record, first, last)); }

W2QData Ann() {
    return MakeW2({{5, "123-45-6789"},
                   {18, "Ann Marie"},
                   {34, "Smith, Jr"},
                   {35, "1 Main St\rSuite 5\rAnytown, IL 60601-1234"},
                   {9, "50000.00"},
                   {8, "6,000.5"},
                   {11, "50000.00"},
                   {10, "3100.00"},
                   {13, "50000.00"},
                   {14, "725.00"},
                   {7, "99.00"},  // advance EIC: never written
                   {6, "12.34"},  // allocated tips: an RO record
                   {32, "D"},
                   {17, "250.00"},
                   {36, "DD"},
                   {37, "10.00"},
                   {38, "D"},
                   {39, "5.00"},
                   {40, "B"},  // with A in the uncollected tax on tips
                   {41, "0.66"}},
                  {yearend::kW2CheckRetirement});
}
W2QData Bob() {
    return MakeW2({{5, "231-54-6789"},
                   {18, "Bob"},
                   {34, "Jones"},
                   {35, "22 Oak Ave\rSpringfield IL 62701"},
                   {9, "1234.56"},
                   {8, "100.00"},
                   {11, "1234.56"},
                   {10, "76.54"},
                   {13, "1234.56"},
                   {14, "17.90"},
                   {32, "aa"},
                   {17, "300.00"}});
}

efile::Input SmallInput() {
    efile::Input in;
    in.company.name = PStr<50>("Sample Company");
    in.company.address = PStr<100>("100 Elm St\rFloor 2");
    in.company.city = PStr<50>("Chicago");
    in.company.state = PStr<2>("IL");
    in.company.zip = PStr<12>("60601-0001");
    in.company.ein = PStr<15>("36-1234567");
    in.company.userID = PStr<50>("ABCD1234");
    in.company.contactName = PStr<50>("Pat Payroll");
    in.company.contactPhone = PStr<20>("(217) 555-0100");
    in.company.contactEmail = PStr<50>("pat@example.com");
    in.company.employmentCode = 6;
    in.tail.vendorCode = PStr<4>("1234");
    in.tail.kindOfEmployer = 'T';
    in.year = 2026;
    in.thirdPartySickPayTax = 4200;
    in.w2s = {Ann(), Bob()};
    return in;
}

TEST(EFileRecords, RecordsComeInOrderAtTodaysPositions) {
    const efile::Result res = efile::BuildEFW2(SmallInput());
    ASSERT_TRUE(res.ok) << res.error;
    std::string kinds;
    for (const std::string& r : res.records) {
        EXPECT_EQ(r.size(), 512u);
        kinds += r.substr(0, 2) + " ";
    }
    EXPECT_EQ(kinds, "RA RE RW RO RW RT RU RF ");
    const std::string& ra = res.records[0];
    EXPECT_EQ(At(ra, 3, 11), "361234567");
    EXPECT_EQ(At(ra, 12, 19), "ABCD1234");
    EXPECT_EQ(At(ra, 20, 23), "1234");
    EXPECT_EQ(At(ra, 36, 37), "99");
    EXPECT_EQ(At(ra, 38, 52), "SAMPLE COMPANY ");
    EXPECT_EQ(At(ra, 95, 102), "FLOOR 2 ");
    EXPECT_EQ(At(ra, 117, 127), "100 ELM ST ");
    EXPECT_EQ(At(ra, 163, 171), "606010001");
    EXPECT_EQ(At(ra, 499, 500), " O");
    const std::string& re = res.records[1];
    EXPECT_EQ(At(re, 3, 6), "2026");
    EXPECT_EQ(At(re, 8, 16), "361234567");
    EXPECT_EQ(At(re, 174, 174), "T");
    EXPECT_EQ(At(re, 219, 219), "R");

    const std::string& rw = res.records[2];
    EXPECT_EQ(At(rw, 3, 11), "123456789");
    EXPECT_EQ(At(rw, 12, 26), "ANN            ");
    EXPECT_EQ(At(rw, 27, 31), "MARIE");
    EXPECT_EQ(At(rw, 42, 47), "SMITH ");
    EXPECT_EQ(At(rw, 62, 65), "JR  ");  // left-justified suffix
    EXPECT_EQ(At(rw, 66, 73), "SUITE 5 ");
    EXPECT_EQ(At(rw, 88, 97), "1 MAIN ST ");
    EXPECT_EQ(At(rw, 110, 118), "ANYTOWN  ");
    EXPECT_EQ(At(rw, 132, 142), "IL606011234");
    EXPECT_EQ(At(rw, 188, 198), "00005000000");
    EXPECT_EQ(At(rw, 199, 209), "00000600050");
    EXPECT_EQ(At(rw, 243, 253), "00000072500");
    EXPECT_EQ(At(rw, 265, 275), std::string(11, ' '));  // no advance EIC
    EXPECT_EQ(At(rw, 287, 297), "00000025500");         // D 250.00 + D 5.00
    EXPECT_EQ(At(rw, 463, 473), "00000001000");         // DD 10.00 in its own field
    EXPECT_EQ(At(rw, 441, 451), "00000000000");
    EXPECT_EQ(At(rw, 486, 489), "0 10");                 // statutory, blank, retirement, sick pay
    EXPECT_EQ(At(res.records[3], 12, 22), "00000001234");
    EXPECT_EQ(At(res.records[3], 23, 33), "00000000066");
    EXPECT_EQ(At(res.records[4], 441, 451), "00000030000");  // "aa" is AA
    EXPECT_EQ(At(res.records[4], 486, 489), "0 00");
}

TEST(EFileRecords, TotalsAndCountsAreTheSumsOfTheRecords) {
    const efile::Result res = efile::BuildEFW2(SmallInput());
    ASSERT_TRUE(res.ok) << res.error;
    std::vector<std::string> rws;
    std::string rt, ru, rf;
    int ros = 0;
    for (const std::string& r : res.records) {
        if (r.starts_with("RW")) rws.push_back(r);
        if (r.starts_with("RO")) ++ros;
        if (r.starts_with("RT")) rt = r;
        if (r.starts_with("RU")) ru = r;
        if (r.starts_with("RF")) rf = r;
    }
    EXPECT_EQ(NumberAt(rt, 3, 9), int64_t(rws.size()));
    EXPECT_EQ(NumberAt(rf, 8, 16), int64_t(rws.size()));
    EXPECT_EQ(NumberAt(ru, 3, 9), ros);
    // RW field -> RT field.
    const std::pair<int, int> pairs[] = {{188, 10},  {199, 25},  {210, 40},  {221, 55},  {232, 70},  {243, 85},
                                         {254, 100}, {276, 130}, {287, 145}, {298, 160}, {353, 235}, {375, 265},
                                         {463, 295}, {408, 310}, {441, 370}, {474, 400}};
    for (const auto& [w, t] : pairs) {
        int64_t sum = 0;
        for (const std::string& r : rws) sum += NumberAt(r, w, w + 10);
        EXPECT_EQ(NumberAt(rt, t, t + 14), sum) << "RW " << w << " / RT " << t;
    }
    EXPECT_EQ(NumberAt(rt, 10, 24), 5000000 + 123456);
    EXPECT_EQ(NumberAt(rt, 325, 339), 4200);
    EXPECT_EQ(At(rt, 115, 129), std::string(15, ' '));
    EXPECT_EQ(NumberAt(ru, 10, 24), 1234);
}

TEST(EFileRecords, Box11GoesToTheFieldOfItsAnswer) {
    // answer, RW 353-363 (section 457), RW 375-385 (not 457), RT 235-249, RT 265-279
    const std::pair<SmallInt, std::vector<int64_t>> cases[] = {
        {1, {150000, 0, 150000, 0}}, {2, {0, 150000, 0, 150000}}, {3, {150000, 0, 150000, 0}}};
    for (const auto& [answer, expected] : cases) {
        efile::Input in = SmallInput();
        in.box11Contains = answer;
        in.w2s = {MakeW2({{5, "111223333"}, {18, "A"}, {34, "B"}, {15, "1,500.00"}})};
        const efile::Result res = efile::BuildEFW2(in);
        ASSERT_TRUE(res.ok) << res.error;
        const std::vector<int64_t> got = {NumberAt(res.records[2], 353, 363), NumberAt(res.records[2], 375, 385),
                                          NumberAt(res.records[3], 235, 249), NumberAt(res.records[3], 265, 279)};
        EXPECT_EQ(got, expected) << "answer " << answer;
    }
}

TEST(EFileRecords, TotalsAboveThirtyTwoBitsAreKept) {
    efile::Input in = SmallInput();
    in.w2s.clear();
    for (int i = 0; i < 3; ++i) in.w2s.push_back(MakeW2({{5, "111223333"}, {18, "A"}, {34, "B"}, {9, "99999999.99"}}));
    const efile::Result res = efile::BuildEFW2(in);
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(NumberAt(res.records[2], 188, 198), 9999999999);
    EXPECT_EQ(NumberAt(res.records[5], 10, 24), 29999999997);
}

TEST(EFileRecords, AmountsThatCannotBeFiledRefuseTheFile) {
    struct Case {
        Fields fields;
        std::string expected;  // in the message
    } cases[] = {
        {{{9, "-5.00"}}, "box 1 holds a negative amount"},
        {{{14, "-0.01"}}, "box 6 holds a negative amount"},
        {{{36, "DD"}, {37, "-10.00"}}, "box 12 code DD holds a negative amount"},
        {{{9, "1000000000.00"}}, "box 1 holds more digits"},
        {{{15, "1000000000.00"}}, "box 11 holds more digits"},
        {{{32, "W"}, {17, "1000000000.00"}}, "box 12 code W holds more digits"},
        // A code the W-2 instructions do not give for box 12.
        {{{36, "ZZ"}, {37, "54.48"}}, "box 12 code ZZ is not a code of the W-2 instructions"},
    };
    for (const Case& c : cases) {
        efile::Input in = SmallInput();
        Fields fields = {{5, "555-66-7777"}, {18, "Carla"}, {34, "Diaz"}};
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        in.w2s.push_back(MakeW2(fields));
        const efile::Result res = efile::BuildEFW2(in);
        EXPECT_FALSE(res.ok) << c.expected;
        EXPECT_TRUE(res.records.empty());
        EXPECT_NE(res.error.find("Carla Diaz (555-66-7777)"), std::string::npos) << res.error;
        EXPECT_NE(res.error.find(c.expected), std::string::npos) << res.error;
    }
}

TEST(EFileRecords, AnEmptyQueueGivesFourRecordsAndACancelGivesNone) {
    efile::Input in = SmallInput();
    in.w2s.clear();
    efile::Result res = efile::BuildEFW2(in);
    ASSERT_TRUE(res.ok);
    ASSERT_EQ(res.records.size(), 4u);
    EXPECT_EQ(NumberAt(res.records[2], 3, 9), 0);
    EXPECT_EQ(NumberAt(res.records[3], 8, 16), 0);

    in = SmallInput();
    int asked = 0;
    in.confirm = [&asked](const W2QData&, efile::EmployeeFields&) { return ++asked < 2; };
    res = efile::BuildEFW2(in);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(res.cancelled);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.records.empty());
}

TEST(EFileRecords, OnlyAsciiReachesTheFile) {
    efile::Input in = SmallInput();
    in.company.name = PStr<50>("Caf\xC3\xA9 M\xC3\xBCller \xE2\x80\x94 \xC3\x86sir");  // Café Müller — Æsir
    in.w2s = {MakeW2({{5, "123456789"}, {18, "Zo\xC3\xAB"}, {34, "Stra\xC3\x9F" "e, III"}, {35, "1 A St\rB\xC3\xB8 IL 1"}})};
    const efile::Result res = efile::BuildEFW2(in);
    ASSERT_TRUE(res.ok) << res.error;
    for (const std::string& r : res.records)
        for (char ch : r) ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << r.substr(0, 2);
    EXPECT_EQ(At(res.records[0], 38, 57), "CAFE MULLER - AESIR ");
    EXPECT_EQ(At(res.records[2], 12, 15), "ZOE ");
    EXPECT_EQ(At(res.records[2], 42, 48), "STRASSE");
    EXPECT_EQ(At(res.records[2], 62, 65), "III ");
}

TEST(EFileFields, AmountTexts) {
    const std::pair<const char*, int64_t> cases[] = {
        {"1,234.56", 123456}, {"1234.5", 123450}, {"12.345", 1234}, {"", 0},         {"abc", 0},
        {"$ 7", 700},         {"-0.01", -1},       {".5", 50},       {"0012.00", 1200},
    };
    for (const auto& [text, cents] : cases) EXPECT_EQ(efile::ParseCents(text), cents) << text;
    EXPECT_FALSE(efile::FitsIn(efile::ParseCents("123456789012345678901"), 15));
}

TEST(EFileFields, NamesAndAddressesAreSplit) {
    struct Case {
        std::string given, family, address;
        std::vector<std::string> expected;  // first, middle, last, suffix, delivery, location, city, state, zip
    } cases[] = {
        {"AAA BBB CCC", "ZZZ, JR", "1 MAIN ST\rSUITE 5\rANYTOWN, ST 12345-6789",
         {"AAA", "BBBCCC", "ZZZ", "JR", "1 MAIN ST", "SUITE 5", "ANYTOWN", "ST", "12345-6789"}},
        {"AAA", "ZZZ", "1 MAIN ST\rSUITE 5\rANYTOWN ST\r12345",
         {"AAA", "", "ZZZ", "", "1 MAIN ST", "", "ANYTOWN", "ST", "12345"}},
        {" AAA", "ZZZ,,SR", "PO BOX 9\rNEW YORK CITY, NY 10001",
         {"", "AAA", "ZZZ", "SR", "PO BOX 9", "", "NEW YORK CITY", "NY", "10001"}},
    };
    for (const Case& c : cases) {
        const efile::EmployeeFields f =
            efile::SplitEmployee(MakeW2({{18, c.given}, {34, c.family}, {35, c.address}}), 1);
        const std::vector<std::string> got = {f.first, f.middle,   f.last, f.suffix, f.delivery,
                                              f.location, f.city, f.state, f.zip};
        EXPECT_EQ(got, c.expected) << c.address;
    }
}

TEST(EFileFields, Box12CodesAreWholeAndAddUp) {
    const W2QData w2 = MakeW2({{32, "D"}, {17, "250.00"}, {36, "dd"}, {37, "10.00"}, {38, "D"}, {39, "1.50"}});
    EXPECT_EQ(efile::Box12Cents(w2, "D"), 25150);
    EXPECT_EQ(efile::Box12Cents(w2, "DD"), 1000);
    EXPECT_EQ(efile::Box12Cents(w2, "E"), 0);
}

// ---- What is refused before anything is written -------------------------------------------------

// Whether some problem holds every one of the texts.
bool Listed(const efile::Result& res, std::initializer_list<std::string> texts) {
    for (const std::string& p : res.problems)
        if (std::all_of(texts.begin(), texts.end(), [&p](const std::string& t) { return p.find(t) != std::string::npos; }))
            return true;
    return false;
}

efile::Input WithCarla(const Fields& more) {
    efile::Input in = SmallInput();
    Fields fields = {{5, "555-66-7777"}, {18, "Carla"}, {34, "Diaz"}, {35, "9 Elm St\rSpringfield IL 62701"}};
    for (const auto& f : more) {
        const auto same = std::find_if(fields.begin(), fields.end(), [&f](const auto& g) { return g.first == f.first; });
        if (same != fields.end())
            same->second = f.second;
        else
            fields.push_back(f);
    }
    in.w2s.push_back(MakeW2(fields));
    return in;
}

TEST(EFileChecks, EachBadSocialSecurityNumberIsRefusedNamingTheEmployee) {
    const char* bad[] = {"123-45-67890", "12345678", "APPLIED FOR", "", "000-12-3456", "666-12-3456",
                         "900-12-3456", "999-99-9999", "123-00-4567", "123-45-0000", "123 45 678x"};
    for (const char* ssn : bad) {
        const efile::Result res = efile::BuildEFW2(WithCarla({{5, ssn}}));
        EXPECT_FALSE(res.ok) << ssn;
        EXPECT_TRUE(res.records.empty()) << ssn;
        EXPECT_TRUE(Listed(res, {"Carla Diaz", "social security number"})) << ssn << ": " << res.error;
        EXPECT_EQ(res.problems.size(), 1u) << res.error;
    }
    // Fixed, the file is written with the number's digits.
    efile::Result res = efile::BuildEFW2(WithCarla({{5, "123-45-6789"}}));
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(At(res.records[5], 3, 11), "123456789");
    EXPECT_TRUE(res.notes.empty());
    // All zeros is how the file takes an employee who has no number yet: written, and the person is told.
    res = efile::BuildEFW2(WithCarla({{5, "000-00-0000"}}));
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(At(res.records[5], 3, 11), "000000000");
    ASSERT_EQ(res.notes.size(), 1u);
    EXPECT_NE(res.notes[0].find("Carla Diaz"), std::string::npos);
    EXPECT_NE(res.notes[0].find("without a social security number"), std::string::npos);
}

TEST(EFileChecks, AmountTextsThatDoNotReadExactlyAreRefusedNamingTheBox) {
    const struct {
        Fields fields;
        const char* box;
    } cases[] = {
        {{{9, "abc"}}, "box 1"},           {{{9, "1.234,56"}}, "box 1"},      {{{8, "12.345"}}, "box 2"},
        {{{11, "1,23"}}, "box 3"},         {{{14, "7 25"}}, "box 6"},         {{{6, "12.3.4"}}, "box 8"},
        {{{15, "1500,00"}}, "box 11"},     {{{32, "D"}, {17, "2O0.00"}}, "box 12 code D"},
        {{{36, "W"}, {37, "x"}}, "box 12 code W"},
    };
    for (const auto& c : cases) {
        const efile::Result res = efile::BuildEFW2(WithCarla(c.fields));
        EXPECT_FALSE(res.ok) << c.box;
        EXPECT_TRUE(res.records.empty());
        EXPECT_TRUE(Listed(res, {"Carla Diaz", std::string(c.box) + " holds", "not an amount"})) << res.error;
    }
    // The same boxes as clean numbers are written.
    const efile::Result res = efile::BuildEFW2(
        WithCarla({{9, "1,234.56"}, {11, "1234.56"}, {13, "$1,234.56"}, {32, "D"}, {17, "200"}, {15, "1500.5"}}));
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(At(res.records[5], 188, 198), "00000123456");
    EXPECT_EQ(At(res.records[5], 287, 297), "00000020000");
}

TEST(EFileChecks, EveryMissingOrWrongSubmitterFieldIsListedAndNothingIsWritten) {
    const struct {
        void (*spoil)(efile::Input&);
        const char* listed;
    } cases[] = {
        {[](efile::Input& in) { in.company.userID = PStr<50>(""); }, "user ID"},
        {[](efile::Input& in) { in.company.userID = PStr<50>("AB-12"); }, "user ID \"AB-12\""},
        {[](efile::Input& in) { in.company.ein = PStr<15>("00-0000000"); }, "employer ID (EIN)"},
        {[](efile::Input& in) { in.company.ein = PStr<15>("36-123456"); }, "employer ID (EIN)"},
        {[](efile::Input& in) { in.company.ein = PStr<15>("07-1234567"); }, "employer ID (EIN)"},
        {[](efile::Input& in) { in.company.otherEIN = PStr<15>("12"); }, "other EIN"},
        {[](efile::Input& in) { in.company.name = PStr<50>(" "); }, "submitter and employer name"},
        {[](efile::Input& in) { in.company.address = PStr<100>(""); }, "submitter and employer address"},
        {[](efile::Input& in) { in.company.city = PStr<50>(""); }, "city"},
        {[](efile::Input& in) { in.company.state = PStr<2>("I"); }, "state"},
        {[](efile::Input& in) { in.company.zip = PStr<12>("6060"); }, "ZIP code"},
        {[](efile::Input& in) { in.company.contactName = PStr<50>(""); }, "contact name"},
        {[](efile::Input& in) { in.company.contactPhone = PStr<20>(""); }, "contact telephone"},
        {[](efile::Input& in) { in.company.contactPhone = PStr<20>("555-0100"); }, "contact telephone"},
        {[](efile::Input& in) { in.company.contactEmail = PStr<50>(""); }, "contact e-mail"},
        {[](efile::Input& in) { in.company.contactEmail = PStr<50>("pat at example"); }, "contact e-mail"},
        {[](efile::Input& in) { in.company.resubmission = true; }, "wage file ID"},
        {[](efile::Input& in) { in.tail.vendorCode = PStr<4>("12a"); }, "software vendor code"},
    };
    efile::Input all = SmallInput();
    for (const auto& c : cases) {
        efile::Input in = SmallInput();
        c.spoil(in);
        c.spoil(all);
        const efile::Result res = efile::BuildEFW2(in);
        EXPECT_FALSE(res.ok) << c.listed;
        EXPECT_TRUE(res.records.empty());
        EXPECT_TRUE(Listed(res, {c.listed})) << c.listed << ": " << res.error;
        EXPECT_NE(res.error.find(c.listed), std::string::npos);
    }
    // Spoilt together: each listed once in one refusal (the later spoiling of a field wins).
    const efile::Result res = efile::BuildEFW2(all);
    EXPECT_FALSE(res.ok);
    for (const char* listed : {"user ID", "employer ID (EIN)", "other EIN", "submitter and employer name", "city",
                               "state", "ZIP code", "contact name", "contact telephone", "contact e-mail",
                               "wage file ID", "software vendor code"})
        EXPECT_TRUE(Listed(res, {listed})) << listed << ": " << res.error;
    EXPECT_GE(res.problems.size(), 12u);
}

TEST(EFileChecks, NamesHoldOnlyTheCharactersTheirFieldsAllow) {
    const struct {
        Fields fields;
        const char* listed;  // nullptr: written
    } cases[] = {
        {{{18, "J0hn"}}, "first name"},
        {{{18, "Ann M@rie"}}, "middle name"},
        {{{34, "Diaz#2"}}, "last name"},
        {{{34, "Diaz, 3rd"}}, "suffix"},
        {{{34, "\xE6\x9D\x8E"}}, "last name"},  // no letter for it in the file
        {{{18, ""}}, "first name is missing"},
        {{{34, ""}}, "last name is missing"},
        {{{18, "Zo\xC3\xAB Ann-Marie"}, {34, "O'Neil, Jr."}}, nullptr},
    };
    for (const auto& c : cases) {
        const efile::Result res = efile::BuildEFW2(WithCarla(c.fields));
        if (!c.listed) {
            EXPECT_TRUE(res.ok) << res.error;
            continue;
        }
        EXPECT_FALSE(res.ok) << c.listed;
        EXPECT_TRUE(Listed(res, {c.listed})) << c.listed << ": " << res.error;
    }
    // A name changed in the per-employee confirmation is checked as confirmed.
    efile::Input in = WithCarla({});
    in.confirm = [](const W2QData&, efile::EmployeeFields& f) {
        f.last = "D1az";
        return true;
    };
    const efile::Result res = efile::BuildEFW2(in);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(Listed(res, {"last name \"D1az\""})) << res.error;
}

TEST(EFileChecks, SocialSecurityWagesAboveMedicareWagesAreRefused) {
    efile::Result res = efile::BuildEFW2(WithCarla({{11, "1000.00"}, {12, "200.00"}, {13, "1100.00"}}));
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(Listed(res, {"Carla Diaz", "1,200.00", "above Medicare wages", "1,100.00"})) << res.error;
    res = efile::BuildEFW2(WithCarla({{11, "1000.00"}, {12, "200.00"}, {13, "1200.00"}}));
    EXPECT_TRUE(res.ok) << res.error;
}

TEST(EFileChecks, Box12CodesWithoutAFieldAreNamedInTheConfirmation) {
    const efile::Result res = efile::BuildEFW2(WithCarla({{32, "J"}, {17, "100.00"}, {36, "L"}, {37, "0.00"}, {38, "P"}, {39, "5.00"}}));
    ASSERT_TRUE(res.ok) << res.error;
    std::string notes;
    for (const std::string& n : res.notes) notes += n + "\n";
    EXPECT_EQ(res.notes.size(), 2u) << notes;  // L holds nothing
    EXPECT_NE(notes.find("Carla Diaz (555-66-7777): box 12 code J (100.00) has no field"), std::string::npos) << notes;
    EXPECT_NE(notes.find("box 12 code P (5.00)"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("code L"), std::string::npos) << notes;
}

// ---- The whole run on the sample company ---------------------------------------------------

class EFileRun : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        for (const W2QData& w : {Ann(), Bob()}) ASSERT_TRUE(yearend::WriteW2QueueRecord(w, -1));
        target = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/W2REPORT";
    }
    // An earlier file under the name, as the program writes one.
    void writeOld() {
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], Str255("W2REPORT"), &spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("TEXT"), 0), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(std::strlen(kOld));
        ASSERT_EQ(FSWrite(ref, &count, kOld), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    std::string readTarget() const {
        std::string bytes;
        if (FILE* f = std::fopen(target.c_str(), "rb")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
            std::fclose(f);
        }
        return bytes;
    }
    // The save dialog, the company and file confirmations answered with OK;
    // the company dialog gets what the sample company lacks for the file
    // (a real EIN, the user ID, the contact), unless asked not to.
    void answerUpToTheEmployees(bool completeTheCompany = true) {
        user.answerSave(target).waitDialog(kCompanyInfoDialog);
        if (completeTheCompany) yearendtest::CompleteEFileCompany(user);
        user.clickItem(1).waitDialog(kFileInfoDialog).clickItem(1);
    }
    static constexpr const char* kOld = "the file of last time";
    std::string target;
};

TEST_F(EFileRun, TheFileIsWrittenOwnerOnlyAndTheRunSaysWhere) {
    writeOld();
    answerUpToTheEmployees();
    user.waitDialog(kEmployeeDialog)
        .screenshot(testsupport::ScreensFolder("yearend") + "/efile-employee.png")
        .clickItem(26)  // do not ask for Bob
        .clickItem(1)
        .alertButton(1);
    EFILEW2S_HANDLEEFILEW2S();
    const std::string bytes = readTarget();
    ASSERT_EQ(bytes.size(), 512u * 8);
    EXPECT_EQ(bytes.substr(512 * 2, 2), "RW");
    EXPECT_EQ(bytes.substr(512 * 4 + 11, 3), "BOB");
    EXPECT_EQ(bytes.substr(512 * 1 + 2, 4), "2026");
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find("written to " + target), std::string::npos);
}

TEST_F(EFileRun, ACancelKeepsTheOldFile) {
    writeOld();
    answerUpToTheEmployees();
    user.waitDialog(kEmployeeDialog).clickItem(1).waitDialog(kEmployeeDialog).key("escape");
    EFILEW2S_HANDLEEFILEW2S();
    EXPECT_TRUE(EFILEW2S_G_DROPOUTOFTHEWHOLETHING);
    EXPECT_EQ(readTarget(), kOld);
}

TEST_F(EFileRun, ANegativeBoxIsRefusedAndTheOldFileKept) {
    ASSERT_TRUE(yearend::WriteW2QueueRecord(MakeW2({{5, "555667777"}, {18, "Carla"}, {34, "Diaz"}, {8, "-1.00"}}), -1));
    writeOld();
    answerUpToTheEmployees();
    // Refused before anyone is asked about an employee.
    user.alertButton(1);
    EFILEW2S_HANDLEEFILEW2S();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find("Carla Diaz"), std::string::npos);
    EXPECT_NE(user.lastAlert()->texts.front().find("box 2"), std::string::npos);
    EXPECT_EQ(readTarget(), kOld);
}

TEST_F(EFileRun, TheSampleCompanyAsItIsIsRefusedWithEveryProblemThenWrittenOnceFixed) {
    // The sample company has no user ID, an EIN of zeros and no contact, and
    // a W-2 under a number never issued: all listed, nobody asked, nothing written.
    ASSERT_TRUE(yearend::WriteW2QueueRecord(MakeW2({{5, "900-11-2222"}, {18, "Carla"}, {34, "Diaz"}}), -1));
    writeOld();
    answerUpToTheEmployees(false);
    user.waitAlert().screenshot(testsupport::ScreensFolder("yearend") + "/efile-refused.png").alertButton(1);
    for (int i = 0; i < 10; ++i) user.alertButton(1);  // as many pages as it takes
    const std::size_t shownBefore = platform::ShownAlerts().size();
    EFILEW2S_HANDLEEFILEW2S();
    std::string said;
    for (std::size_t k = shownBefore; k < platform::ShownAlerts().size(); ++k)
        for (const std::string& t : platform::ShownAlerts()[k].texts) said += t + "\n";
    for (const char* listed : {"was not written", "user ID", "employer ID (EIN) \"00-0000000\"", "contact name",
                               "contact e-mail", "Carla Diaz (900-11-2222): the social security number"})
        EXPECT_NE(said.find(listed), std::string::npos) << listed << "\n" << said;
    EXPECT_EQ(said.find("written to"), std::string::npos);
    EXPECT_EQ(readTarget(), kOld);
    // Page by page, the heading and every problem end with a blank before
    // the line end: without line ends the text still reads as words.
    const std::size_t pages = platform::ShownAlerts().size() - shownBefore;
    ASSERT_GT(pages, 1u);
    for (std::size_t k = shownBefore; k < platform::ShownAlerts().size(); ++k) {
        const std::string& text = platform::ShownAlerts()[k].texts.front();
        const std::string page = " (" + std::to_string(k - shownBefore + 1) + "/" + std::to_string(pages) + "):";
        EXPECT_NE(text.find("and write it again" + page + " \r"), std::string::npos) << text;
        for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
            EXPECT_EQ(text[at - 1], ' ') << text;
    }

    // Fixed (the company completed, Carla's W-2 taken out of the queue): written.
    std::vector<W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    const std::string queuePath = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/" + yearend::kW2QueueName;
    std::filesystem::remove(queuePath);
    for (std::size_t k = 0; k + 1 < queue.size(); ++k) ASSERT_TRUE(yearend::WriteW2QueueRecord(queue[k], -1));
    user.clear();
    answerUpToTheEmployees();
    user.waitDialog(kEmployeeDialog).clickItem(26).clickItem(1).alertButton(1);
    EFILEW2S_HANDLEEFILEW2S();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(readTarget().size(), 512u * 8);
    EXPECT_NE(user.lastAlert()->texts.front().find("written to " + target), std::string::npos);
}

TEST_F(EFileRun, AFileErrorAtAnyStepKeepsTheOldFile) {
    writeOld();
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], Str255("W2REPORT"), &spec), noErr);
    const std::vector<std::string> records(4, std::string(512, 'x'));
    for (long n = 1;; ++n) {
        platform::test::FailNthWrite(n);
        const OSErr err = efile::WriteRecordsBeside(spec, records);
        platform::test::FailNthWrite(0);
        if (err == noErr) {
            EXPECT_EQ(readTarget(), std::string(2048, 'x'));
            break;
        }
        EXPECT_EQ(readTarget(), kOld) << "step " << n;
        ASSERT_LT(n, 50);
    }
}

}  // namespace
