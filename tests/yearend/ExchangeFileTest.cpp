// The forms-exchange file: the field writer, every record kind against a
// hand-built line, the value forms under another locale, and file names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "tests/support/ScratchHome.h"
#include "yearend/ExchangeExport.h"
#include "yearend/ExchangeFile.h"

namespace {

// The time of day is fixed at 9:30, so two calls for one day give equal values, and the expected
// lines show that only the day is printed.
LongWord Day(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d, 9, 30, 0)); }

// Each test gets an empty test.OUF in the exchange folder, open for writing as ref. The code under
// test writes its lines to ref, then contents() closes the file and returns the bytes for one
// comparison with lines built by hand. A test therefore does its writing before it calls
// contents().
class ExchangeFile : public ScratchHome {
protected:
    FSSpec spec{};
    SmallInt ref = 0;

    // A failed ASSERT leaves this method, and gtest then skips the test body, so no test writes to
    // a file that was not opened.
    void SetUp() override {
        ScratchHome::SetUp();
        LongInt dir = 0;
        ASSERT_EQ(yearend::ExchangeFolder(dir), noErr);
        // The expected result is fnfErr: the name is valid but the file does not exist yet, and
        // spec is still filled in for the create call below.
        ASSERT_EQ(FSMakeFSSpec(0, dir, Str255("test.OUF"), &spec), fnfErr);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("TEXT"), 0), noErr);
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    }
    // Only tests that call setCompany() own these two handles, hence the null checks. Both globals
    // go back to null so that the next test does not find a freed handle.
    void TearDown() override {
        if (GLOBALVARIABLES_CURRENTCOMPANY) DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        if (GLOBALVARIABLES_G_VERSION10COMPINFO) DisposeHandle(GLOBALVARIABLES_G_VERSION10COMPINFO);
        GLOBALVARIABLES_CURRENTCOMPANY = GLOBALVARIABLES_G_VERSION10COMPINFO = nullptr;
        ScratchHome::TearDown();
    }
    // Closes the file and returns its bytes.
    std::string contents() {
        // A ref of 0 means the file is already closed, so a second call reads the file again
        // without closing it twice.
        if (ref) {
            EXPECT_EQ(FSClose(ref), noErr);
        }
        ref = 0;
        std::string path = platform::PathOfSpec(spec);
        FILE* f = std::fopen(path.c_str(), "rb");
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the check below returns early with no bytes.
        EXPECT_NE(f, nullptr) << path;
        std::string bytes;
        if (!f) return bytes;
        char buf[4096];
        // Binary mode and appending by count keep CR, CR LF and zero bytes exactly as they were
        // written.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
        return bytes;
    }
    // Builds the expected form of a record: a tab after every field but the last, which gets a CR.
    // Line({"MAC", "0"}) is "MAC\t0\r", and an empty field still keeps its tab.
    static std::string Line(const std::vector<std::string>& fields) {
        std::string s;
        for (std::size_t i = 0; i < fields.size(); ++i) s += fields[i] + (i + 1 < fields.size() ? "\t" : "\r");
        return s;
    }
    // Splits one line at its tabs and drops the line end. Pass a single line: with two, the last
    // field of the first would run into the first field of the second. Empty fields are kept, and
    // an empty line gives one empty field.
    static std::vector<std::string> Fields(const std::string& line) {
        std::vector<std::string> f(1);
        for (char c : line) {
            if (c == '\t')
                f.emplace_back();
            else if (c != '\r' && c != '\n')
                f.back() += c;
        }
        return f;
    }
    // Makes the two global company records that the company and pay-date lines are built from. The
    // handles are cleared first, so what is not set here stays zero and comes out as an empty
    // field. The tab in the name and the CR in the address are there to be escaped. TearDown
    // disposes of both handles.
    void setCompany() {
        GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof(NewCompRec));
        auto& c = *reinterpret_cast<NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY);
        c.name = PStr<50>("Acme\tTools");
        c.name2 = PStr<50>("Division");
        c.address = PStr<100>("1 Main St\rSuite 2");
        c.city = PStr<30>("Springfield");
        c.state = PStr<5>("IL");
        c.zip = PStr<15>("62701");
        c.ein = PStr<15>("36-1234567");
        c.phone = PStr<20>("217-555-0100");
        GLOBALVARIABLES_G_VERSION10COMPINFO = NewHandleClear(sizeof(version10CompInfoRec));
        auto& v = *reinterpret_cast<version10CompInfoRec*>(*GLOBALVARIABLES_G_VERSION10COMPINFO);
        v.contact = PStr<32>("Ann Boss");
        v.contactPhone = PStr<15>("217-555-0101");
        v.fax = PStr<15>("217-555-0102");
        v.email = PStr<50>("ann@example.com");
        v.contactTitle = PStr<50>("Owner");
        v.address2 = PStr<50>("Floor 3");
    }
};

// All cases go to the same file one after another, and the file is compared once at the end, so a
// wrong separator in one case also shows against the start of the next.
TEST_F(ExchangeFile, FieldWriterEscapesCutsAndEndsLines) {
    const std::string longText(300, 'x');
    const struct {
        std::string text;
        bool endOfLine, windows;
        std::string written;
    } cases[] = {
        {"a\tb", false, false, "a\\tb\t"},
        {"Line 1\rLine 2", false, false, "Line 1\\rLine 2\t"},
        {"\x8e\x01\n", false, false, "e\t"},                     // the letter without its mark, the rest left out
        {"Caf\x8e", true, false, "Cafe\r"},                      // the accented letter without its mark, CR alone
        {"end", true, true, "end\r\n"},                          // CR LF for the other system
        {longText, false, false, std::string(255, 'x') + "\t"},  // cut at 255 after escaping
    };
    std::string expected;
    for (const auto& c : cases) {
        // This is a global switch that outlives the loop. The last row sets it to false, which the
        // lines of the other tests need because they end in CR alone.
        RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS = c.windows;
        RFUNIVERSALEXPORTER_OUFPUTLINE(Str255::fromBytes(c.text), ref, c.endOfLine);
        EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
        expected += c.written;
    }
    EXPECT_EQ(contents(), expected);

    // An escape that would pass 255 bytes is cut there too.
    std::string escapedTabs;
    for (int i = 0; i < 200; ++i) escapedTabs += "\\t";
    // 200 tabs become 400 bytes of escapes. The cut at 255 keeps 127 whole escapes and the
    // backslash of the next one, because it counts bytes and not escapes.
    EXPECT_EQ(yearend::EscapeExchangeField(std::string(200, '\t')), escapedTabs.substr(0, 255));
    Str255 inPlace("a\rb");
    // This form changes its argument in place, where EscapeExchangeField returns a new string.
    RFUNIVERSALEXPORTER_OUFCHECKLINEFORTEXT(inPlace);
    EXPECT_EQ(inPlace.bytes(), "a\\rb");
}

// Money is given in cents, always with two decimals: 123456 is 1,234.56. Hours are given in
// thousandths and keep at least one decimal but no further trailing zeros: 40000 is 40.0 and 1250
// is 1.25.
TEST_F(ExchangeFile, ValueForms) {
    EXPECT_EQ(yearend::ExchangeMoney(123456), "1,234.56");
    EXPECT_EQ(yearend::ExchangeMoney(0), "0.00");
    EXPECT_EQ(yearend::ExchangeMoney(-5), "-0.05");
    EXPECT_EQ(yearend::ExchangeHours(40000), "40.0");
    EXPECT_EQ(yearend::ExchangeHours(1250), "1.25");
    EXPECT_EQ(yearend::ExchangeDate(Day(2008, 1, 1)), "01/01/08");
    EXPECT_EQ(yearend::ExchangeDate(Day(2026, 12, 31)), "12/31/26");
    // The program's no-separator setting drops the thousands commas.
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    // The preference constant is a bit number, not a mask, so it has to be shifted into place.
    TheDefaults().prefFlags = LongInt(1) << pfNoThousandsSeparators;
    EXPECT_EQ(yearend::ExchangeMoney(123456), "1234.56");
    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    // The global is cleared after the dispose so that later code does not read a freed block.
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
}

// The clock is fixed because the mode without a period ends on the current day, here 06/01/26. The
// other modes work out their bounds from year, quarter and month: quarter 3 starts in month 3 * (3
// - 1) + 1 = 7 and ends on the last day of month 9.
TEST_F(ExchangeFile, DateRecordByMode) {
    platform::SetClockForTesting(platform::MacSeconds(2026, 6, 1, 14, 5, 0));
    const struct {
        DateMode mode;
        SmallInt year, quarter, month;
        std::vector<std::string> fields;
    } cases[] = {
        {DateMode::YTD, 2008, 0, 0, {"DAT", "2008", "0", "0", "01/01/08", "12/31/08"}},
        {DateMode::Quarter, 2008, 3, 0, {"DAT", "2008", "3", "0", "07/01/08", "09/30/08"}},
        {DateMode::Month, 2000, 0, 2, {"DAT", "2000", "0", "2", "02/01/00", "02/29/00"}},
        {DateMode::Month, 2001, 0, 2, {"DAT", "2001", "0", "2", "02/01/01", "02/28/01"}},
        {DateMode::None, 2026, 0, 0, {"DAT", "2026", "0", "0", "01/01/80", "06/01/26"}},
    };
    std::string expected;
    for (const auto& c : cases) {
        // The trailing zeros leave the bounds unset, so the dates in the line must come from the
        // call itself, which also stores them in this global.
        GLOBALVARIABLES_THEDATEMODE = DateFormat{c.mode, c.year, c.quarter, c.month, 0, 0, 0};
        EXPECT_EQ(RFUNIVERSALEXPORTER_WRITEDATEINFO(ref), 0);
        expected += Line(c.fields);
    }
    EXPECT_EQ(contents(), expected);
    // The bounds keep the time of day of the moment of writing.
    DateTimeRec d{};
    // The global still holds the last case, whose first date is 01/01/80. Its hour is that of the
    // test clock, 14:05.
    SecondsToDate(GLOBALVARIABLES_THEDATEMODE.firstDate, &d);
    EXPECT_EQ(d.hour, 14);
    // A month outside 1 to 12 gives 31 days. 1900 is no leap year, since a century year must
    // divide by 400, as 2000 does in the table above.
    EXPECT_EQ(RFUNIVERSALEXPORTER_GETLASTDAYRF(13, 2001), 31);
    EXPECT_EQ(RFUNIVERSALEXPORTER_GETLASTDAYRF(2, 1900), 28);
    // A one-day period ends on its day; a range is left alone.
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::Day, 2026, 0, 0, 3, Day(2026, 3, 3), 0};
    // Works out the bounds without writing a line. The last date must equal the given moment, its
    // 9:30 included, and not just fall on the same day.
    RFUNIVERSALEXPORTER_RFFIGUREBETWEENDATES();
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.lastDate, Day(2026, 3, 3));
}

TEST_F(ExchangeFile, CompanyVersionAndMacRecords) {
    setCompany();
    RFUNIVERSALEXPORTER_WRITEVERSION(ref);
    RFUNIVERSALEXPORTER_WRITECOMPANYDATA(ref, 7);
    RFUNIVERSALEXPORTER_WRITEMACLINE(ref, true);
    RFUNIVERSALEXPORTER_WRITEMACLINE(ref, false);
    // The indexes count from 0 with the record name at 0. Fields not filled below must be written
    // empty, so that the later ones keep their place.
    std::vector<std::string> cmp(39);
    cmp[0] = "CMP", cmp[1] = "Acme\\tTools", cmp[2] = "Division", cmp[3] = "1 Main St\\rSuite 2", cmp[4] = "Floor 3";
    cmp[5] = "Springfield", cmp[6] = "IL", cmp[9] = "62701", cmp[16] = "217-555-0100", cmp[18] = "217-555-0102";
    cmp[20] = "36-1234567", cmp[21] = "000-000-0000", cmp[22] = "000-000-0000", cmp[23] = "Owner";
    // The 7 is the number passed to WRITECOMPANYDATA above.
    cmp[24] = "Ann Boss", cmp[25] = "217-555-0101", cmp[28] = "7", cmp[30] = "ann@example.com", cmp[36] = "R";
    cmp[38] = "N";
    const std::string all = contents();
    // The version line is split off with its CR, so ver.size() is where the company line starts.
    // Only its first two fields are compared by value.
    const std::string ver = all.substr(0, all.find('\r') + 1);
    EXPECT_EQ(Fields(ver).size(), 4u);
    EXPECT_EQ(Fields(ver)[0], "VER");
    EXPECT_EQ(Fields(ver)[1], "2.64");
    // The flag is written inverted: true gives 0 and false gives 1.
    EXPECT_EQ(all.substr(ver.size()), Line(cmp) + Line({"MAC", "0"}) + Line({"MAC", "1"}));
}

// One set of totals is written three ways. The first flag picks the GEN line over the GTO line,
// and the second turns on W-2 mode. GTO carries the state code, the state wages and tax and the
// two ready-made texts, none of which is in GEN.
TEST_F(ExchangeFile, PayDateLines) {
    setCompany();
    FJRec t;
    t.payDate = Day(2026, 3, 15);
    t.gross[0] = t.gross[1] = t.gross[2] = 100000;
    t.ssWages = 90000, t.ssTips = 500, t.ssTax = 5580;
    // Both lines show the Medicare wages as one sum, 60000 + 30000 = 900.00. GEN also lists the
    // part above the threshold as its last field, 300.00.
    t.medicareWages = 60000, t.medicareWagesAbove = 30000, t.medicareTax = 1305;
    t.federalWages = 95000, t.federalTax = 12000, t.futaWages = 7000, t.futaTax = 42;
    t.sutaWages = 8000, t.sutaTax = 300, t.stateWages = 96000, t.stateTax = 4750, t.advanceEIC = 11;
    t.employerSS = 5580, t.employerMedicare = 1305, t.additionalMedicare = 270;
    const LongWord start = Day(2026, 2, 15);
    yearend::WritePayDateLine(ref, t, false, false, start, "12.00", "34.00");
    yearend::WritePayDateLine(ref, t, true, false, start, "", "");
    yearend::WritePayDateLine(ref, t, true, true, start, "", "");
    const std::vector<std::string> gto = {
        "GTO",   "IL",     "03/15/26", "1,000.00", "1,000.00", "1,000.00", "900.00", "55.80",  "900.00",
        "13.05", "950.00", "120.00",   "70.00",    "0.42",     "80.00",    "3.00",   "960.00", "47.50",
        "0.11",  "5.00",   "70.00",    "02/15/26", "03/15/26", "0.00",     "0.00",   "0.00",   "12.00",
        "34.00", "0.00",   "0.00",     "55.80",    "13.05",    "0.00",     "0.00"};
    // Outside W-2 mode the additional tax is taken out of the Medicare tax and written apart: 1305
    // - 270 = 1035, so 10.35 at index 8 and 2.70 at index 23.
    const std::vector<std::string> gen = {
        "GEN",    "03/15/26", "1,000.00", "1,000.00", "1,000.00", "900.00", "55.80", "900.00", "10.35",
        "950.00", "120.00",   "70.00",    "0.42",     "80.00",    "3.00",   "0.11",  "5.00",   "0.42",
        "70.00",  "02/15/26", "03/15/26", "55.80",    "13.05",    "2.70",   "300.00"};
    std::vector<std::string> genW2 = gen;
    genW2[8] = "13.05";  // W-2 mode: the whole Medicare tax, no additional tax
    genW2[23] = "0.00";
    EXPECT_EQ(contents(), Line(gto) + Line(gen) + Line(genW2));
}

// A pay date of a large company: its totals pass what 32 bits of cents
// hold and are written whole.
TEST_F(ExchangeFile, PayDateTotalsPassingThirtyTwoBitsAreWhole) {
    setCompany();
    FJRec t;
    t.payDate = Day(2026, 3, 15);
    t.gross[0] = t.gross[1] = t.gross[2] = 4500000000;
    // The two parts must be added in 64 bits: their sum of 4,500,000,000 is above the unsigned
    // 32-bit limit of 4,294,967,295, though each part alone is below it.
    t.medicareWages = 2000000000, t.medicareWagesAbove = 2500000000;
    t.federalWages = 4500000000;
    yearend::WritePayDateLine(ref, t, false, false, Day(2026, 2, 15), "", "");
    const std::vector<std::string> f = Fields(contents());
    // Stops here if the line is short, since the checks below index into the fields.
    ASSERT_GT(f.size(), 11u);
    EXPECT_EQ(f[3], "45,000,000.00");
    EXPECT_EQ(f[8], "45,000,000.00") << "the Medicare wages, above the threshold and under it";
    EXPECT_EQ(f[10], "45,000,000.00");
}

TEST_F(ExchangeFile, EmployeeLine) {
    EmployeeLine e;
    NewRecord& r = e.employee;
    // With four words, the first name is the first word, the middle name is the word before the
    // last, and "Ann" is not written.
    r.name = PStr<40>("Mary Ann Lee Smith");
    r.ssn = PStr<12>("123-45-6789");
    r.street = PStr<50>("5 Elm");
    r.city = PStr<30>("Peoria");
    r.state = PStr<3>("IL");
    r.zip = PStr<10>("61602");
    r.phone = PStr<14>("309-555-0199");
    r.idNumber = PStr<32>("42");
    r.filingStatus = 3;
    // The flag constants are bit numbers. The hourly flag gives "H" at index 30, where the second
    // employee without it gets "S".
    r.flags = (1 << efHourly) | (1 << efFemale) | (1 << efTerminated);
    r.termDate = Day(2026, 9, 30);
    r.birthDate = Day(1990, 5, 6);
    // The pay rate is in dollars and prints as 18.50, unlike gross and net below, which are in
    // cents. The hours are in thousandths, so 80500 prints as 80.5.
    r.payRate = 18.5;
    e.listName = Str255("Smith, Mary");
    e.gross = 123456, e.net = 100001, e.hours = 80500, e.stateAllowances = 2;
    e.months[0] = 1, e.months[1] = 0, e.months[2] = 2;
    RFUNIVERSALEXPORTER_WRITEEMPLOYEEDATA(ref, e);
    // A two-word name without hire date: no middle name, field 25 empty, field 27 still a date.
    EmployeeLine plain;
    plain.employee.name = PStr<40>("Bo Diddley");
    plain.listName = Str255("Diddley");
    RFUNIVERSALEXPORTER_WRITEEMPLOYEEDATA(ref, plain);

    std::vector<std::string> f(66);
    f[0] = "EMP", f[1] = "Mary", f[2] = "Lee", f[3] = "Smith", f[5] = "123-45-6789", f[6] = "5 Elm";
    f[7] = "Peoria", f[10] = "IL", f[11] = "61602", f[15] = "0", f[16] = "0", f[17] = "1,234.56";
    f[18] = "1,000.01", f[19] = "1", f[20] = "0", f[21] = "2", f[22] = "X", f[25] = "09/30/26";
    f[26] = "01/02/04", f[27] = "05/06/90", f[28] = "18.50", f[29] = "2", f[30] = "H", f[31] = "X", f[33] = "IL";
    f[35] = "80.5", f[37] = "309-555-0199", f[41] = "IL", f[42] = "Married", f[43] = "42", f[54] = "R";
    // Numbers are written as zeros even when nothing is set, while texts and the missing birth
    // date at index 27 stay empty. Index 26 holds 01/02/04 for both employees.
    std::vector<std::string> p(66);
    p[0] = "EMP", p[1] = "Bo", p[3] = "Diddley", p[15] = "0", p[16] = "0", p[17] = "0.00", p[18] = "0.00";
    p[19] = p[20] = p[21] = "0", p[26] = "01/02/04", p[28] = "0.00", p[29] = "0", p[30] = "S", p[35] = "0.0";
    p[42] = "Unmarried";
    p[54] = "R";
    EXPECT_EQ(contents(), Line(f) + Line(p));
}

// Only names of three or more words have a middle name, and it is one word: the one just before
// the last.
TEST_F(ExchangeFile, MiddleNames) {
    const struct {
        const char* full;
        const char* middle;
    } cases[] = {{"Ann", ""}, {"Ann Lee", ""}, {"Ann Marie Lee", "Marie"}, {"Ann Marie Jo Lee", "Jo"}};
    for (const auto& c : cases)
        EXPECT_EQ(RFUNIVERSALEXPORTER_RETURNMIDDLENAMEFROMNAME(Str255(c.full)).bytes(), c.middle) << c.full;
}

TEST_F(ExchangeFile, StateAndLocalRecords) {
    OUFESIRec esi;
    esi.code = PStr<8>("IL");
    esi.payDate = esi.payDate2 = Day(2026, 4, 15);
    esi.periodStart = Day(2026, 3, 15);
    esi.sequence = 4;
    esi.subjectWages = esi.grossWages = 250000;
    // Hours are in hundredths here, so 8050 is 80.50, unlike the thousandths of the employee line.
    esi.tips = 100, esi.tax = 12375, esi.hours = 8050;
    yearend::WriteESILine(ref, esi, true);
    // Dates left at zero must come out as empty fields, while the sums are still written as 0.00.
    OUFESIRec undated;
    undated.code = PStr<8>("Peoria");
    undated.sequence = 9;
    yearend::WriteESILine(ref, undated, false);
    OUFCSIRec csi;
    csi.code = PStr<8>("IL");
    csi.payDate = csi.payDate2 = esi.payDate;
    csi.periodStart = esi.periodStart;
    csi.sequence = 4;
    csi.account = PStr<30>("IL-0012345");
    // The rate is a percentage: 4.95 percent of 500000 cents is the tax of 24750 set below.
    csi.rate = 4.95;
    csi.subjectWages = csi.grossWages = 500000, csi.tax = 24750, csi.hours = 16100;
    yearend::WriteCSILine(ref, csi, true);
    // The same record, account included, is written again as a local line, which must leave the
    // account field empty.
    yearend::WriteCSILine(ref, csi, false);
    EXPECT_EQ(contents(), Line({"ESI", "IL", "04/15/26", "4", "2,500.00", "2,500.00", "1.00", "123.75", "80.50", "0.00",
                                "0.00", "03/15/26", "04/15/26", "0.00", "0.00", ""}) +
                              Line({"ELI", "Peoria", "", "9", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                                    "", "", "0.00", ""}) +
                              Line({"CSI", "IL", "04/15/26", "4", "IL-0012345", "5,000.00", "5,000.00", "0.00",
                                    "247.50", "4.95", "161.00", "0.00", "0.00", "03/15/26", "04/15/26"}) +
                              Line({"CLI", "IL", "04/15/26", "4", "", "5,000.00", "5,000.00", "0.00", "247.50", "4.95",
                                    "161.00", "0.00", "0.00", "03/15/26", "04/15/26"}));
}

// A decimal comma and a '.' grouping in the C++ locale must not reach the file.
struct GermanPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte 3, not the digit '3': groups of three digits. A stream using this
    // facet would write 1234.5 as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};

// Restores both the C++ and the C locale when the test ends, also when it leaves early through a
// failed ASSERT or a skip.
class LocaleGuard {
public:
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a string.
    LocaleGuard() : old_(std::locale()), oldC_(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard() {
        // Setting a named C++ locale also sets the C locale, so the C locale is restored second.
        std::locale::global(old_);
        std::setlocale(LC_ALL, oldC_.c_str());
    }

private:
    std::locale old_;
    std::string oldC_;
};

TEST_F(ExchangeFile, ValuesKeepTheirFormUnderAGermanLocale) {
    // The guard must exist before the next line, which already changes the C locale.
    LocaleGuard guard;
    const bool system = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Without the system locale, the German facet is put into a copy of the classic locale, which
    // takes ownership of it. In that case only code using the C++ locale is put to the test.
    if (system)
        std::locale::global(std::locale("de_DE.UTF-8"));
    else
        std::locale::global(std::locale(std::locale::classic(), new GermanPunct));
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::YTD, 2008, 0, 0, 0, 0, 0};
    RFUNIVERSALEXPORTER_WRITEDATEINFO(ref);
    OUFCSIRec csi;
    csi.code = PStr<8>("IL");
    csi.rate = 1234.5;
    csi.tax = 123456;
    yearend::WriteCSILine(ref, csi, true);
    const std::string all = contents();
    EXPECT_EQ(all.substr(0, all.find('\r') + 1), Line({"DAT", "2008", "0", "0", "01/01/08", "12/31/08"}));
    // What is left after the first CR is the single CSI line, so it can be split as a whole. Index
    // 8 is the tax and index 9 the rate.
    const auto csiFields = Fields(all.substr(all.find('\r') + 1));
    EXPECT_EQ(csiFields[8], "1,234.56");
    EXPECT_EQ(csiFields[9], "1,234.50");
    // The skip comes last, so the checks above have run in either case and it only reports the
    // narrower coverage.
    if (!system)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed on this machine: checked with a German "
                        "number facet in the C++ locale only";
}

TEST_F(ExchangeFile, NamesStayInsideTheirFolder) {
    // Called only to close the file; the bytes are not needed.
    contents();
    LongInt dir = 0;
    ASSERT_EQ(yearend::ExchangeFolder(dir), noErr);
    const std::string folder = platform::PathOfDirID(dir);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: the folder and the files in it
    // are open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(::stat(platform::PathOfSpec(spec).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A leading dot gets an underscore before it, and a colon, the folder separator of classic Mac
    // paths, becomes a dash. The long name is cut to 27 characters so that with ".OUF" it has 31,
    // the classic limit for file names.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {{"A/B", "A/B.OUF"},
                 {"../x", "_../x.OUF"},  // no hidden files either
                 {"..", "_...OUF"},
                 {"a:b", "a-b.OUF"},
                 {"._x", "_._x.OUF"},
                 {"", "untitled.OUF"},
                 {"A very long form name that goes on and on", "A very long form name that .OUF"}};
    for (const auto& c : cases) {
        const Str255 name = yearend::ExchangeFileName(c.text, ".OUF");
        EXPECT_EQ(name.bytes(), c.name) << c.text;
        FSSpec s{};
        EXPECT_EQ(FSMakeFSSpec(0, dir, name, &s), fnfErr) << c.text;
        ASSERT_EQ(FSpCreate(&s, FourCC("DivA"), FourCC("TEXT"), 0), noErr) << c.text;
        const std::string path = platform::PathOfSpec(s);
        // "A/B" keeps its slash in the name but must not add a folder level: what stands before
        // the last slash of the real path has to be the exchange folder itself.
        EXPECT_EQ(path.substr(0, path.rfind('/')), folder) << c.text;
        EXPECT_EQ(FSpDelete(&s), noErr);
    }
}

}  // namespace
