// The forms-exchange export of the sample company after a year of posted
// checks: the whole file, its counts against the W-2 gathering, names that
// stay in their folder, another locale, the W-2 links and report 199.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "company/EZEntryEditor.h"
#include "ledgers/NewUtilsRegisters.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "reports/framework/P7Reports.h"
#include "tests/reports/ReportsTabFixture.h"
#include "tests/support/Screens.h"
#include "tests/yearend/YearEndFixture.h"
#include "ui/Utilities.h"
#include "yearend/ExchangeExport.h"
#include "yearend/ExchangeFile.h"
#include "yearend/FormsLauncher.h"
#include "yearend/W2Links.h"

namespace {

using namespace yearendtest;
using Fields = std::vector<std::string>;

// Money fields are compared as whole cents, so sums over many lines match the W-2 totals exactly,
// with no floating-point drift.
int64_t Cents(const std::string& money) { return yearend::ParseCents(money); }

// Reads in binary mode so that CR LF line ends reach the test unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Extends the year-end company with the directory ID of the exchange folder. Tests name a target
// with out(), run the export, then read the file back from disk with lines() and pick records by
// their tag.
class ExchangeExport : public yearendtest::YearEnd {
protected:
    LongInt folder = 0;

    void SetUp() override {
        YearEnd::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the rest would run on a half-built company.
        if (HasFatalFailure()) return;
        ASSERT_EQ(yearend::ExchangeFolder(folder), noErr);
    }
    void TearDown() override {
        // Steps that a failed test left in the dialog script are dropped before the base class
        // tears down.
        user.clear();
        YearEnd::TearDown();
    }
    static FSSpec employeeFile(const char* name) {
        FSSpec s{};
        // The result is ignored: for a missing file the File Manager still fills in the spec and
        // returns fnfErr. GLOBALVARIABLES_ALTVREFS[1] holds the directory ID of the employees
        // folder.
        FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[1], Str255(name), &s);
        return s;
    }
    FSSpec out(const std::string& text) {
        FSSpec s{};
        // The name goes through the same ExchangeFileName as the product uses, after conversion to
        // MacRoman. The file need not exist yet, so fnfErr is expected and not checked.
        FSMakeFSSpec(0, folder, yearend::ExchangeFileName(Utf8ToMacRoman(text), ".OUF"), &s);
        return s;
    }
    // The exported file's lines (read from disk).
    static std::vector<Fields> lines(const FSSpec& spec) { return ExchangeLines(Slurp(platform::PathOfSpec(spec))); }
    // Keeps the matching lines in file order, which the tests need when they take the first and
    // last pay date by index. Each line must have at least one field, because f[0] is read
    // unchecked.
    static std::vector<Fields> tagged(const std::vector<Fields>& all, const std::string& tag) {
        std::vector<Fields> out;
        for (const Fields& f : all)
            if (f[0] == tag) out.push_back(f);
        return out;
    }
    // A list file of the employees folder with these entries.
    static FSSpec list(const char* name, const std::vector<const char*>& employees) {
        EXPECT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[1], Str255(name), FourCC("DivA"), kEmployeeListFileType), noErr);
        // An entry is only a name. It is accepted even when no employee file of that name exists,
        // and the test with the ghost employee relies on that.
        for (const char* e : employees) EXPECT_EQ(EZAddToList(Str255(name), Str255(e), false), noErr) << e;
        return employeeFile(name);
    }
    // The W-2 totals the gathering makes for an employee.
    static W2Data gathered(const char* name) {
        // The gathering leaves its result in the global W2REPORTUTILS_THEW2DATA. Returning it by
        // value gives the caller a copy that the next employee's gathering cannot overwrite.
        EXPECT_TRUE(W2REPORTUTILS_READTHEW2(Str255(name), GLOBALVARIABLES_ALTVREFS[1])) << name;
        return W2REPORTUTILS_THEW2DATA;
    }
};

TEST_F(ExchangeExport, TaxYearFileAgreesWithTheW2Gathering) {
    const FSSpec master = employeeFile(kMasterListName);
    FSSpec file = out("Quarterly 941");
    // A year as the third argument exports that tax year. The tests that pass 0 and expect a file
    // set GLOBALVARIABLES_THEDATEMODE first to choose the period.
    ASSERT_TRUE(RFUniversalExistingFile(file, master, kYear, Str255("Quarterly 941"), false));
    EXPECT_EQ(yearend::LastExportError(), noErr);
    const std::string bytes = Slurp(platform::PathOfSpec(file));
    EXPECT_EQ(bytes.find('\r'), bytes.find("\r\n"));  // a tax year's file ends its lines CR LF
    const std::vector<Fields> all = ExchangeLines(bytes);
    // Must stop the test when it fails, since the header lines below are read by fixed index.
    ASSERT_GT(all.size(), 5u);
    const std::string ein(reinterpret_cast<NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY)->ein.bytes());
    EXPECT_EQ(all[0], Fields{";; 2026"});
    EXPECT_EQ(all[1], Fields{";; " + ein});
    EXPECT_EQ(all[2][0], "VER");
    // The field after the year is the quarter: 0 here for the whole year, 2 in the report 199
    // test, where the dates shrink to 04/01/26 to 06/30/26.
    EXPECT_EQ(all[3], (Fields{"DAT", "2026", "0", "0", "01/01/26", "12/31/26"}));
    EXPECT_FALSE(tagged(all, "PIM").empty());

    // One GTO line per pay date of the year (the December 2025 check is outside).
    const std::vector<Fields> gto = tagged(all, "GTO");
    ASSERT_EQ(gto.size(), 12u);
    EXPECT_EQ(gto[0][2], "01/15/26");
    EXPECT_EQ(gto[11][2], "12/15/26");

    const std::vector<Fields> cmp = tagged(all, "CMP");
    const std::vector<Fields> emp = tagged(all, "EMP");
    ASSERT_EQ(cmp.size(), 1u);
    ASSERT_EQ(emp.size(), std::size(kEmployees));
    // Field 28 of the company line carries the number of employees, so it has to equal the EMP
    // lines actually in the file.
    EXPECT_EQ(cmp[0][28], std::to_string(emp.size()));

    // Each employee's GEN lines: summed, they are the W-2 the gathering makes.
    std::map<std::string, std::vector<Fields>> gen;
    std::string current;
    std::map<std::string, int64_t> gtoGross;
    for (const Fields& f : all) {
        // A GEN line belongs to the EMP line before it, so the last name seen is carried forward
        // as the key. This needs the file's order, and last names that differ between the
        // employees.
        if (f[0] == "EMP") current = f[3];
        if (f[0] == "GEN") gen[current].push_back(f);
    }
    int64_t genGross = 0, gtoTotal = 0;
    for (const auto& [last, lines] : gen) {
        for (const Fields& f : lines) genGross += Cents(f[2]);
        // Each employee was paid on all twelve pay dates of the year, giving one GEN line per
        // date.
        EXPECT_EQ(lines.size(), 12u) << last;
    }
    for (const Fields& f : gto) gtoTotal += Cents(f[3]);
    // The same gross pay is written twice, by employee in GEN and by pay date in GTO. Both
    // groupings must add up to one total.
    EXPECT_EQ(genGross, gtoTotal);
    for (const char* name : kW2Employees) {
        // Cuts the list name at the comma to match the EMP field: "Lopez, Maria" becomes "Lopez".
        const std::string last = std::string(name).substr(0, std::string(name).find(','));
        const W2Data w2 = gathered(name);
        int64_t fedWages = 0, fedTax = 0, ssWages = 0, ssTax = 0, medWages = 0, medTax = 0, gross = 0;
        // An employee missing from the file gets an empty vector from the map, so the sums stay 0
        // and are compared with the W-2 as such.
        for (const Fields& f : gen[last]) {
            // Guards the field indexes below. A GEN line has 25 fields, the last being index 24,
            // the Medicare wages above the threshold.
            ASSERT_EQ(f.size(), 25u);
            gross += Cents(f[2]);
            ssWages += Cents(f[5]);
            ssTax += Cents(f[6]);
            medWages += Cents(f[7]);
            medTax += Cents(f[8]);
            fedWages += Cents(f[9]);
            fedTax += Cents(f[10]);
        }
        EXPECT_EQ(fedWages, w2.totals[w2tFederalWages]) << name;
        EXPECT_EQ(fedTax, w2.totals[w2tFederalTax]) << name;
        EXPECT_EQ(ssWages, w2.totals[w2tSocSecWages]) << name;
        EXPECT_EQ(ssTax, w2.totals[w2tSocSecTax]) << name;
        EXPECT_EQ(medWages, w2.totals[w2tMedicareWages]) << name;
        EXPECT_EQ(medTax, w2.totals[w2tMedicareTax]) << name;
        for (const Fields& e : emp) {
            if (e[3] == last) {
                // Field 17 of the EMP line is the employee's gross for the period, so it must
                // equal the sum of field 2 over that employee's GEN lines.
                EXPECT_EQ(Cents(e[17]), gross) << name;
            }
        }
    }
    // The state records of the year sum into one CSI line per item and pay date.
    const std::vector<Fields> csi = tagged(all, "CSI");
    EXPECT_FALSE(csi.empty());
    int64_t esiTax = 0, csiTax = 0;
    // The amount sits one field further on in the company record: index 7 in ESI, index 8 in CSI.
    for (const Fields& f : tagged(all, "ESI")) esiTax += Cents(f[7]);
    for (const Fields& f : csi) csiTax += Cents(f[8]);
    EXPECT_EQ(esiTax, csiTax);
}

TEST_F(ExchangeExport, TheEmployeeCountIsTheNumberOfEmployeesWritten) {
    const FSSpec three = list("With Ghost", {"Lopez, Maria", "Ghost, Nobody", "Carter, James"});
    // Expecting fnfErr proves that the ghost has an entry in the list but no employee file.
    ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Ghost, Nobody")), fnfErr);
    // December 2025: only Maria Lopez was paid; a quarterly form writes paid employees only.
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::Month, 2025, 0, 12, 0, 0, 0};
    FSSpec file = out("Quarterly 941");
    ASSERT_TRUE(RFUniversalExistingFile(file, three, 0, Str255("Quarterly 941"), false));
    const std::vector<Fields> all = lines(file);
    const std::vector<Fields> emp = tagged(all, "EMP");
    // Of the three listed names, Carter has a file but no pay in the month and the ghost has no
    // file, which leaves Lopez. The count in the CMP line must then be 1, not 3.
    ASSERT_EQ(emp.size(), 1u);
    EXPECT_EQ(emp[0][3], "Lopez");
    EXPECT_EQ(tagged(all, "CMP")[0][28], "1");
    EXPECT_EQ(tagged(all, "GTO").size(), 1u);

    // A new-hire form writes every listed employee whose file exists.
    FSSpec hires = out("New Hire Report");
    // The form name, not the file name, is what the export is told about the kind of form; the two
    // differ here on purpose of the call: the file is named "New Hire Report".
    ASSERT_TRUE(RFUniversalExistingFile(hires, three, 0, Str255("IL New_Hire Report"), false));
    const std::vector<Fields> hired = lines(hires);
    // Lopez and Carter are both written although Carter was not paid in the month; only the ghost
    // drops out.
    EXPECT_EQ(tagged(hired, "EMP").size(), 2u);
    EXPECT_EQ(tagged(hired, "CMP")[0][28], "2");
}

TEST_F(ExchangeExport, NamesStayInsideTheExchangeFolder) {
    auto& company = *reinterpret_cast<NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY);
    // Changes the company record in memory through its handle, so the slash is in the company's
    // own name while the export runs.
    company.name = PStr<50>("A/B");
    const std::string inside = platform::PathOfDirID(folder);
    const std::string parent = std::filesystem::path(inside).parent_path().string();
    for (const std::string& name : {std::string(company.name.bytes()), std::string("../x")}) {
        FSSpec file = out(name);
        // An employee's own file is given here in place of a list file, and the export then covers
        // that one person.
        ASSERT_TRUE(RFUniversalExistingFile(file, employeeFile("Lopez, Maria"), kYear, Str255::fromBytes(name), false))
            << name;
        const std::string path = platform::PathOfSpec(file);
        EXPECT_EQ(std::filesystem::path(path).parent_path().string(), inside) << name;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << name;
        // Only the owner may read or write the file, as it holds pay data.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(tagged(lines(file), "EMP").size(), 1u) << name;
        EXPECT_EQ(tagged(lines(file), "GTO").size(), 12u) << name;  // the one employee's pay dates
        // Removes the file so that the next name starts with nothing left from this round.
        EXPECT_EQ(FSpDelete(&file), noErr);
    }
    // This is where "../x" would end up if the name were used as a path: one level above the
    // exchange folder.
    EXPECT_FALSE(std::filesystem::exists(parent + "/x.OUF"));
    EXPECT_FALSE(std::filesystem::exists(parent + "/B.OUF"));
    EXPECT_EQ(RFUNIVERSALEXPORTER_RFGETUIWAGESSOURCE(Str255("../x")), 0);
}

// Swaps the separators and groups digits by three, so a stream using it prints 1234567 as
// 1.234.567. It stands in when the system has no German locale.
struct GermanPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(ExchangeExport, DatesAndMoneyKeepTheirFormUnderAGermanLocale) {
    // A default-constructed locale is a copy of the current global one, kept for restoring it
    // below.
    const std::locale oldLocale;
    // Called with a null pointer, setlocale only reports the current setting. The text is copied
    // because later calls may overwrite the buffer it returns.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const bool system = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // The C library and C++ streams each have their own locale, so both are switched. The new
    // facet is owned by the locale that receives it and needs no delete.
    std::locale::global(system ? std::locale("de_DE.UTF-8") : std::locale(std::locale::classic(), new GermanPunct));
    FSSpec file = out("Quarterly 941");
    // The result is stored and asserted only after both locales are back, so a failure here cannot
    // leave later tests running in German format.
    const bool written =
        RFUniversalExistingFile(file, employeeFile(kMasterListName), kYear, Str255("Quarterly 941"), false);
    std::locale::global(oldLocale);
    std::setlocale(LC_ALL, oldC.c_str());
    ASSERT_TRUE(written);
    const std::vector<Fields> all = lines(file);
    EXPECT_EQ(tagged(all, "DAT")[0], (Fields{"DAT", "2026", "0", "0", "01/01/26", "12/31/26"}));
    // Accepts 15,000.00 and rejects the German form 15.000,00.
    const std::regex money(R"(-?\d{1,3}(,\d{3})*\.\d\d)");
    for (const Fields& f : tagged(all, "GTO")) {
        EXPECT_TRUE(std::regex_match(f[3], money)) << f[3];
        EXPECT_TRUE(std::regex_match(f[21], std::regex(R"(\d\d/\d\d/\d\d)"))) << f[21];
    }
    // Placed last so that all checks above have already run; the skip only records that the C
    // library part was not covered.
    if (!system)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed: checked with a German number facet in the "
                        "C++ locale only";
}

TEST_F(ExchangeExport, W2FormsRunTheLinkDialogFirst) {
    FSSpec file = out("W-2");
    user.expectDialog(kW2LinkDialogID).clickItem(w2lCancel);
    EXPECT_FALSE(RFUniversalExistingFile(file, employeeFile(kMasterListName), 0, Str255("Federal W-2"), false));
    EXPECT_TRUE(user.finished());
    FSSpec probe{};
    // The same spec is used again below, so fnfErr also shows that the second run creates the file
    // itself.
    EXPECT_EQ(FSMakeFSSpec(file.vRefNum, file.parID, Str255(file.name), &probe), fnfErr);  // nothing written

    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::YTD, kYear, 0, 0, 0, 0, 0};
    user.clear();
    // Links box 12 code D to the 401(k) deduction. Add has to come before OK, as it turns the two
    // popup choices into a link.
    user.expectDialog(kW2LinkDialogID)
        .popup(w2lCodePopup, 4)  // box 12 D
        .popup(w2lDeductionPopup, SmallInt(retirement + 3))
        .clickItem(w2lAdd)
        .clickItem(w2lOK);
    ASSERT_TRUE(RFUniversalExistingFile(file, employeeFile(kMasterListName), 0, Str255("Federal W-2"), false));
    EXPECT_TRUE(user.finished());
    const std::vector<Fields> all = lines(file);
    const std::vector<Fields> pim = tagged(all, "PIM");
    ASSERT_FALSE(pim.empty());
    EXPECT_EQ(pim[0], (Fields{"PIM", "401(k)", "1", "401(k)", "3304", "W2", "", "", "0"}));
    int w2Records = 0, federalRecords = 0;
    int64_t linked = 0;
    for (const Fields& f : tagged(all, "ESI")) {
        // ESI lines carry their kind in field 1. "W2" marks the amounts that come from the links,
        // "FE" the federal ones, and both kinds must be present.
        if (f[1] == "W2") {
            ++w2Records;
            linked += Cents(f[7]);
        }
        if (f[1] == "FE") ++federalRecords;
    }
    EXPECT_EQ(w2Records, 12 * int(std::size(kEmployees)));
    // Every employee has the same 401(k) amount on each of twelve checks. The cast comes first so
    // the product is worked out in 64 bits.
    EXPECT_EQ(linked, int64_t(k401kPerCheck) * 12 * int(std::size(kEmployees)));
    EXPECT_GT(federalRecords, 0);
    for (const Fields& f : tagged(all, "GEN")) EXPECT_EQ(f[23], "0.00");  // no additional Medicare in W-2 mode
}

TEST_F(ExchangeExport, Report199WritesTheChosenFile) {
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::Quarter, kYear, 2, 0, 0, 0, 0};
    const std::string path = home() + "/export.rfu";
    // The script follows the order of the export: save dialog, item dialog 10690, then the closing
    // alert.
    user.answerSave(path)
        .expectDialog(10690)
        .popup(9, SmallInt(retirement + 1))
        .screenshot(testsupport::ScreensFolder("yearend") + "/exchange-items.png")
        .clickItem(1)
        .alertButton(1);
    RFUNIVERSALEXPORTER_RFUNIVERSALEXPORT(Screen, employeeFile(kMasterListName));
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.at(0),
              "The universal export was written: \"export.rfu\" in the folder \"" + home() + "\".");
    // Popup items count from 1 and the stored selection from 0, so choosing item retirement + 1
    // stores retirement. A popup left alone stays at -1.
    EXPECT_EQ(RFUNIVERSALEXPORTER_MENUSELECTS[0], retirement);
    EXPECT_EQ(RFUNIVERSALEXPORTER_MENUSELECTS[5], -1);
    const std::vector<Fields> all = ExchangeLines(Slurp(path));
    ASSERT_GE(all.size(), 4u);
    // Unlike the tax year's file, this one has no ";;" lines before VER. With no PIM lines either,
    // CMP is the third line, which all[2] relies on.
    EXPECT_EQ(all[0][0], "VER");
    EXPECT_EQ(all[1], (Fields{"DAT", "2026", "2", "0", "04/01/26", "06/30/26"}));
    EXPECT_EQ(all[2][0], "CMP");
    EXPECT_TRUE(tagged(all, "PIM").empty());
    // The quarter holds three monthly pay dates, one each in April, May and June.
    EXPECT_EQ(tagged(all, "GTO").size(), 3u);
    EXPECT_EQ(all[2][28], std::to_string(tagged(all, "EMP").size()));

    // Cancel in the save dialog writes nothing.
    user.clear();
    const std::string other = home() + "/other.rfu";
    // Alerts are counted before and after, since earlier exports in this test have already shown
    // some.
    const std::size_t shown = platform::ShownAlerts().size();
    user.cancelSave();
    RFUNIVERSALEXPORTER_RFUNIVERSALEXPORT(Screen, employeeFile(kMasterListName));
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(platform::ShownAlerts().size(), shown) << "and says nothing";

    // A full disk and a folder that may not be written are named, and
    // nothing is said to be written.
    const std::string folder = home() + "/Exports";
    std::filesystem::create_directories(folder);
    const struct {
        bool readOnly;
        const char* cause;
    } failures[] = {{false, ": the disk is full (error "}, {true, ": writing there is not permitted (error "}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.cause);
        user.clear();
        // Copied into a local so that the lambda can capture it by value; it runs later, inside
        // the export call.
        const bool readOnly = f.readOnly;
        // The failure is switched on only once dialog 10690 is up, just before the click on item
        // 1, so it strikes the writing of the export and nothing earlier.
        user.answerSave(folder + "/failed.rfu")
            .expectDialog(10690)
            .then([readOnly, folder] {
                if (readOnly)
                    platform::test::RefuseWritingIn(folder);
                else
                    platform::test::FillDiskAtNthWrite(1);
            })
            .clickItem(1)
            .alertButton(1);
        RFUNIVERSALEXPORTER_RFUNIVERSALEXPORT(Screen, employeeFile(kMasterListName));
        // Both simulated failures are switched off before any check, so that an ASSERT leaving the
        // test cannot pass them on.
        platform::test::FailNthWrite(0);
        platform::test::RefuseWritingIn("");
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_NE(user.lastAlert(), nullptr);
        const std::string told = user.lastAlert()->texts.at(0);
        // Searching backwards from position 0 matches only at the start, which makes this a prefix
        // test. The error number at the end of the text is left open.
        EXPECT_EQ(told.rfind("No universal export was written: \"failed.rfu\" in the folder \"" + folder +
                                 "\" could not be written" + f.cause,
                             0),
                  0u)
            << told;
        EXPECT_NE(yearend::LastExportError(), noErr);
    }
}

}  // namespace

namespace {

// Gives a Mac time at 1:01:01 on the day, not midnight, so the period helpers are also tried with
// a time of day in the value.
LongWord At(int y, int m, int d) { return LongWord(platform::MacSeconds(y, m, d, 1, 1, 1)); }

// The period helpers and the pay-date totals over a pay history made by hand.
class ExchangePeriods : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        LongInt dir = 0;
        ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employees"), &dir), noErr);
        // The exporter and check() find the pay history through this global, so it has to be set
        // before either is used.
        GLOBALVARIABLES_ALTVREFS[1] = dir;
        ASSERT_EQ(setprintunit::CreatePayHistory(Str255(kName), dir), noErr);
    }
    static constexpr const char* kName = "Rich, Ann";
    static void check(LongWord date, const std::vector<YTDRecord>& rows) {
        YTDIndexRec index{};
        index.postingDate = date;
        SmallInt id = 0;
        // Only the posting date of the index entry is filled in beforehand, and the id of the
        // posted check is not needed by these tests.
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(kName), GLOBALVARIABLES_ALTVREFS[1], rows, index, id), noErr);
    }
    // For a Medicare line, rate holds the taxable wages in cents and not a percentage. The type is
    // a bit mask, so the constant is used as a shift count.
    static YTDRecord medicareLine(LongInt tax, LongInt wages) {
        YTDRecord r{};
        r.kind = ytdDeduction;
        r.amount = tax;
        r.rate = wages;
        r.typeWord = LongInt(1) << dtMedicare;
        return r;
    }
    static YTDRecord pay(LongInt amount) {
        YTDRecord r{};
        r.kind = ytdGeneral;
        r.item = ytdCodeRegular;
        r.amount = amount;
        return r;
    }
};

TEST_F(ExchangePeriods, MedicareWagesSplitAtTheThresholdOverTheYear) {
    check(At(2026, 3, 15), {pay(19000000), medicareLine(275500, 19000000)});  // before the period
    // Wages reach 190,000.00 + 15,000.00 = 205,000.00, so 5,000.00 lies above the 200,000.00
    // threshold. The posted tax is 217.50 (1.45 % of 15,000.00) plus 45.00 (0.9 % of 5,000.00).
    check(At(2026, 5, 15), {pay(1500000), medicareLine(21750 + 4500, 1500000)});
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::Quarter, 2026, 2, 0, 0, 0, 0};
    RFUNIVERSALEXPORTER_G_OUFPAIDON = kPayMonthly;
    for (bool w2Mode : {false, true}) {
        FSSpec one{};
        one.parID = GLOBALVARIABLES_ALTVREFS[1];
        one.name = Str63(kName);
        // Collects what the exporter writes, so no file is needed. A new one per round keeps the
        // two modes apart.
        yearend::ExchangeCapture capture;
        // With true as the third argument the call writes the one employee's GEN line, as the
        // 25-field layout read below shows.
        RFUNIVERSALEXPORTER_WRITEGTOLINE(0, one, true, w2Mode);
        const std::vector<Fields> gen = ExchangeLines(capture.bytes());
        ASSERT_EQ(gen.size(), 1u);
        const Fields& f = gen[0];
        EXPECT_EQ(f[1], "05/15/26");
        EXPECT_EQ(f[2], "15,000.00");
        EXPECT_EQ(f[7], "15,000.00");                   // below plus above the threshold
        EXPECT_EQ(f[24], "5,000.00");                   // above it
        EXPECT_EQ(f[23], w2Mode ? "0.00" : "45.00");    // 0.9 % of what lies above
        // In W-2 mode the additional tax stays in the Medicare tax: 217.50 + 45.00 = 262.50.
        // Otherwise it is taken out and shown in field 23.
        EXPECT_EQ(f[8], w2Mode ? "262.50" : "217.50");  // the Medicare tax without the additional tax
        EXPECT_EQ(f[19], "04/15/26");                   // a monthly period
    }
}

// The Additional Medicare tax of a pay date is 0.9 % of the wages above the
// threshold rounded to the cent: 5,000.56 above it gives 45.01 (45.00504).
TEST_F(ExchangePeriods, AdditionalMedicareTaxIsRoundedToTheCent) {
    check(At(2026, 3, 15), {pay(19000000), medicareLine(275500, 19000000)});
    // The exact tax is just over half a cent past 45.00, so cutting it off would give 45.00 and
    // fail. Regular Medicare tax is 1.45 % of 15,000.56, or 217.51 rounded.
    check(At(2026, 5, 15), {pay(1500056), medicareLine(21751 + 4501, 1500056)});
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::Quarter, 2026, 2, 0, 0, 0, 0};
    RFUNIVERSALEXPORTER_G_OUFPAIDON = kPayMonthly;
    FSSpec one{};
    one.parID = GLOBALVARIABLES_ALTVREFS[1];
    one.name = Str63(kName);
    yearend::ExchangeCapture capture;
    RFUNIVERSALEXPORTER_WRITEGTOLINE(0, one, true, false);
    const std::vector<Fields> gen = ExchangeLines(capture.bytes());
    ASSERT_EQ(gen.size(), 1u);
    EXPECT_EQ(gen[0][24], "5,000.56");
    EXPECT_EQ(gen[0][23], "45.01");
}

TEST_F(ExchangePeriods, Helpers) {
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::Quarter, 2026, 1, 0, 0, 0, 0};
    // Each row tells which months of the quarter have their 12th inside the pay period that starts
    // at the date. A weekly period from 10 January reaches the 12th, so month 1 is set.
    const struct {
        SmallInt payPeriod;
        LongWord date;
        SmallInt months[3];
    } spans[] = {
        {kPaySemimonthly, At(2026, 3, 1), {0, 0, 1}},   // 1-16 March holds the 12th
        {kPaySemimonthly, At(2026, 2, 20), {0, 0, 0}},  // 20 February - 7 March holds none
        {kPayWeekly, At(2026, 1, 10), {1, 0, 0}},
        {kPayQuarterly, At(2026, 2, 12), {0, 0, 0}},  // a span of the date alone, past midnight
    };
    for (const auto& s : spans) {
        SmallInt m[3] = {};
        // The pay period code stands between the second and third month flags in the argument
        // list, an order that is easy to get wrong.
        RFUNIVERSALEXPORTER_CHECKWHETHERDATEHITSPP(s.date, m[0], m[1], s.payPeriod, m[2]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m[k], s.months[k]) << s.payPeriod << " month " << k + 1;
    }
    EXPECT_FALSE(RFUNIVERSALEXPORTER_THISDATEYTDPRIORTOCURRENT(At(2026, 1, 2)));  // nothing before quarter 1
    GLOBALVARIABLES_THEDATEMODE.quarter = 3;
    // Prior means earlier in the same year: 30 June 2026 comes before quarter 3, while the same
    // day of 2025 does not count.
    EXPECT_TRUE(RFUNIVERSALEXPORTER_THISDATEYTDPRIORTOCURRENT(At(2026, 6, 30)));
    EXPECT_FALSE(RFUNIVERSALEXPORTER_THISDATEYTDPRIORTOCURRENT(At(2025, 6, 30)));
    EXPECT_TRUE(RFUNIVERSALEXPORTER_THISDATEINCLUDEDRF(At(2026, 9, 30)));
    EXPECT_FALSE(RFUNIVERSALEXPORTER_THISDATEINCLUDEDRF(At(2026, 10, 1)));

    // Daily to biweekly periods go back 1, 7 or 14 days and semimonthly 15, so 15 January gives 31
    // December. Longer periods step back by calendar months. The time of day is kept.
    const struct {
        SmallInt code;
        LongWord start;
    } starts[] = {{kPayDaily, At(2026, 1, 14)},        {kPayWeekly, At(2026, 1, 8)},
                  {kPayBiweekly, At(2026, 1, 1)},      {kPaySemimonthly, At(2025, 12, 31)},
                  {kPayMonthly, At(2025, 12, 15)},     {kPayQuarterly, At(2025, 10, 15)},
                  {kPaySemiannually, At(2025, 7, 15)}, {kPayAnnually, At(2025, 1, 15)}};
    for (const auto& s : starts) {
        RFUNIVERSALEXPORTER_G_OUFPAIDON = s.code;
        EXPECT_EQ(RFUNIVERSALEXPORTER_GETPAYPERIODSTART(At(2026, 1, 15)), s.start) << s.code;
    }

    // Deposits: a quarter takes those entered for it and for its months; a month only its own.
    const struct {
        DateMode mode;
        // In these rows 1 is the whole year, a quarter is its number plus 1 and a month its number
        // plus 5. So quarter 2 takes 3 and May's 10, but not July's 12.
        SmallInt quarterOrMonth, period, year;
        bool falls;
    } deposits[] = {{DateMode::Quarter, 2, 3, 2026, true},   {DateMode::Quarter, 2, 10, 2026, true},
                    {DateMode::Quarter, 2, 12, 2026, false}, {DateMode::Quarter, 2, 3, 2025, false},
                    {DateMode::Month, 5, 10, 2026, true},    {DateMode::Month, 5, 3, 2026, false},
                    {DateMode::YTD, 0, 1, 2026, true},       {DateMode::YTD, 0, 3, 2026, false},
                    {DateMode::Day, 0, 1, 2026, false}};
    for (const auto& d : deposits) {
        // The number is put in both the quarter and the month field, as the mode decides which of
        // them counts.
        GLOBALVARIABLES_THEDATEMODE = DateFormat{d.mode, 2026, d.quarterOrMonth, d.quarterOrMonth, 1, 0, 0};
        V9Register entry{};
        entry.period = d.period;
        entry.periodYear = d.year;
        EXPECT_EQ(RFUNIVERSALEXPORTER_DATEFALLSINRF(entry), d.falls) << int(d.mode) << " " << d.period;
    }

    // The search ignores case but takes punctuation literally: a missing hyphen or an underscore
    // in place of a space is no match.
    const struct {
        const char* text;
        const char* part;
        bool contains;
    } names[] = {{"Federal W-2", "W-2", true},
                 {"w-2 copy", "W-2", true},
                 {"W-2", "W-2", true},
                 {"Federal W2", "W-2", false},
                 {"IL New_Hire", "New Hire", false}};
    for (const auto& n : names)
        EXPECT_EQ(RFUNIVERSALEXPORTER_RFSTRINGCONTAINS(Str255(n.text), Str255(n.part)), n.contains) << n.text;
}

}  // namespace

namespace {

// Report 199 from the Reports list.
class ExchangeReportDispatch : public reportstab::ReportsTab {};

TEST_F(ExchangeReportDispatch, Report199WritesTheExchangeFile) {
    openTab();
    CacheReports();
    // A row count of 0 tells the List Manager to delete all rows, so the list is rebuilt from the
    // cache alone.
    if (LRowCount(reportsList()) > 0) LDelRow(0, 0, reportsList());
    P7REPORTS_BUILDREPORTSLISTFROMCACHE(-1);
    ListHandle list = reportsList();
    // LAddRow returns the number of the row it made, which is used for both cells: title in column
    // 0, report number in column 1.
    const SmallInt row = LAddRow(1, LRowCount(list), list);
    const std::string title = "Forms Exchange Export", number = "199";
    LSetCell(title.data(), SmallInt(title.size()), Cell{row, 0}, list);
    LSetCell(number.data(), SmallInt(number.size()), Cell{row, 1}, list);
    // LGetSelect moves c to the next selected cell, so clearing each one found ends the loop with
    // nothing selected. The new row is then the only selection when the report is run.
    Cell c{0, 0};
    while (LGetSelect(true, &c, list)) LSetSelect(false, c, list);
    LSetSelect(true, Cell{row, 0}, list);
    const std::string path = home() + "/forms.rfu";
    user.clear();
    user.answerSave(path).waitDialog(10690).clickItem(1).alertButton(1);
    P7REPORTS_HANDLEREPORTPREP(5, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(p7reports::LastDispatch().number, 199);
    // Stops here if no alert was shown, since the next check reads through the pointer.
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.at(0),
              "The universal export was written: \"forms.rfu\" in the folder \"" + home() + "\".");
    const std::vector<Fields> all = ExchangeLines(Slurp(path));
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0][0], "VER");
    EXPECT_EQ(all[1][0], "DAT");
    EXPECT_EQ(all[2][0], "CMP");
}

}  // namespace
