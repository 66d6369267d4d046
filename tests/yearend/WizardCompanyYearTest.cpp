// A company made by the new-company wizard (Colorado, paid monthly) with a
// contractor, a pre-tax health insurance item and an employee past the
// Social Security wage base, paid for a year by the pay run's own
// calculation and posting: its 941s, its 940 lines (the Unemployment
// Summary), its W-2s and W-3 totals and the contractor's 1099 are checked
// against sums of its checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "company/CompanyWizard.h"
#include "platform/Dialogs.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/Nine41Utils.h"
#include "reports/standard/PV75Reports.h"
#include "reports/standard/PageFrame.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/reports/TextReport.h"
#include "tests/support/MasterRecordFlags.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace {

using textreport::Cents;

constexpr const char* kCompany = "Keystone Tools";
constexpr SmallInt kYear = 2026;
constexpr LongInt kHealthPerCheck = 5000;
constexpr LongInt kShelterListID = 200;
// Tax-table item ids of the 2026 file.
enum : LongInt { kFederal = 1, kSocialSecurity = 2, kMedicare = 3, kFUTA = 4, kColoradoTax = 601, kColoradoUI = 602 };

constexpr const char* kAnn = "Able, Ann";      // 20,000.00 a month: past the Social Security wage base
constexpr const char* kBob = "Baker, Bob";     // 4,000.00 a month
constexpr const char* kGail = "Grant, Gail";   // a 1099 recipient, 2,000.00 a month
constexpr const char* kEmployees[] = {kAnn, kBob};

LongWord Day(int year, int month, int day) { return LongWord(platform::MacSeconds(year, month, day, 1, 1, 1)); }

CWItemOptionRec Choice(const char* title, LongInt taxID, double amount = 0) {
    CWItemOptionRec o{};
    o.selected = true;
    o.offered = true;
    o.title = Str255(title);
    o.taxID = taxID;
    o.amount = amount;
    return o;
}

// What one employee's checks of a period hold.
struct Sums {
    int64_t gross = 0, health = 0;
    int64_t fedWages = 0, fedTax = 0, ssWages = 0, ssTax = 0, ssMatch = 0, medWages = 0, medTax = 0, medMatch = 0;
    int64_t stateWages = 0, stateTax = 0, futaWages = 0, futaTax = 0, taxRows = 0;
};

class WizardCompanyYear : public payruntest::SampleCompanyFolders {
protected:
    SmallInt federal = -1, socialSecurity = -1, medicare = -1, state = -1, health = -1, futa = -1, suta = -1;

    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        buildWithTheWizard();
        if (HasFatalFailure()) return;
        INITUTILS_LOADSTARTUPCOMPANY(Str255(kCompany), true);
        user.clear();
        ASSERT_EQ(Str255(TheDefaults().fileNames[kFileCompany]).utf8(), kCompany);
        // The standard employee lists, as the program's start rebuilds them.
        const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
        HCreate(0, employees, Str255("Master List"), FourCC("DivA"), kEmployeeListFileType);
        SmallInt listRef = 0;
        ASSERT_EQ(HOpenDF(0, employees, Str255("Master List"), fsRdWrPerm, &listRef), noErr);
        UTILITIES_BUILDEMPLOYEELISTS(employees, kScanEmployeeFiles, listRef, nullptr);
        FSClose(listRef);
        federal = indexOf(kItemDeduction, "Federal Withholding");
        socialSecurity = indexOf(kItemDeduction, "Social Security");
        medicare = indexOf(kItemDeduction, "Medicare");
        state = indexOf(kItemDeduction, "Colorado Income Tax");
        health = indexOf(kItemDeduction, "Health Insurance");
        futa = indexOf(kItemEmployer, "FUTA");
        suta = indexOf(kItemEmployer, "Colorado Unemployment");
        for (SmallInt i : {federal, socialSecurity, medicare, state, health, futa, suta}) ASSERT_GE(i, 0);
        // The health insurance is taken before every tax (a cafeteria plan):
        // its shelter list, as the deduction editor keeps it, in the two
        // employees' files.
        for (const char* file : kEmployees) shelterHealth(file);
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_USEPP = false;
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        for (int month = 1; month <= 12; ++month) {
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(kYear, month, 28);
            for (const char* file : {kAnn, kBob, kGail}) {
                openEmployeeFile(file);
                if (HasFatalFailure()) return;
                DISKUTILS_CHECKEDREWRITE = true;
                PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
                CALCUTILS_RECALCNET();
                ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file << " " << month;
            }
        }
        DISKUTILS_NEWCLOSEFILE();
        user.clear();
    }
    void TearDown() override {
        while (COMPANYWIZARD_WIZARDFIRSTEMP) {
            CWEmployeeHndl next = (**COMPANYWIZARD_WIZARDFIRSTEMP).next;
            DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDFIRSTEMP));
            COMPANYWIZARD_WIZARDFIRSTEMP = next;
        }
        DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
        COMPANYWIZARD_WIZARDCOMPANY = nullptr;
        SampleCompanyFolders::TearDown();
    }

    // The wizard's answers, as its panes store them, and its Finish.
    void buildWithTheWizard() {
        COMPANYWIZARD_WIZARDCOMPANY = reinterpret_cast<CWCompanyInfoHndl>(NewHandleClear(Size(sizeof(CWCompanyInfoRec))));
        CWCompanyInfoRec& c = **COMPANYWIZARD_WIZARDCOMPANY;
        const char* const values[kCWCompanyEntries] = {kCompany, "", "1 Main St", "", "Denver", "CO", "80202", "",
                                                        "84-7654321", "", "CO", "123-4567", "", "", ""};
        for (int k = 0; k < kCWCompanyEntries; ++k) c.entries[k] = Str255(values[k]);
        COMPANYWIZARD_WIZARDPAYPERIODSELECTED = kPayMonthly;
        for (int k = 0; k <= kCWOptionCount; ++k)
            COMPANYWIZARD_INCOPTIONS[k] = COMPANYWIZARD_DEDOPTIONS[k] = COMPANYWIZARD_EMPOPTIONS[k] = CWItemOptionRec{};
        CWItemOptionRec* d = COMPANYWIZARD_DEDOPTIONS;
        d[1] = Choice("Federal Withholding", kFederal);
        d[2] = Choice("Social Security", kSocialSecurity);
        d[3] = Choice("Medicare", kMedicare);
        d[4] = Choice("Colorado Income Tax", kColoradoTax);
        d[5] = Choice("Health Insurance", kCWHealthTaxID, double(kHealthPerCheck) / 100.0);
        CWItemOptionRec* e = COMPANYWIZARD_EMPOPTIONS;
        e[1] = Choice("FUTA", kFUTA);
        e[2] = Choice("Social Security Employer", kSocialSecurity);
        e[3] = Choice("Medicare Employer", kMedicare);
        e[4] = Choice("Colorado Unemployment", kColoradoUI);
        addEmployee("Ann Able", 2000000, false);
        addEmployee("Bob Baker", 400000, false);
        addEmployee("Gail Grant", 200000, true);
        ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
    }
    static void addEmployee(const char* name, LongInt cents, bool contractor) {
        auto h = reinterpret_cast<CWEmployeeHndl>(NewHandleClear(Size(sizeof(CWEmployeeRec))));
        CWEmployeeRec& e = **h;
        e.name = Str255(name);
        e.state = Str255("CO");
        e.ssn = Str255("400-12-3456");
        e.department = -1;
        e.payPeriod = kPayMonthly;
        e.wage = cents;
        e.filingStatus = 1;
        e.eicOther = contractor;
        CWEmployeeHndl* link = &COMPANYWIZARD_WIZARDFIRSTEMP;
        while (*link) link = &(***link).next;
        *link = h;
    }
    static SmallInt indexOf(SmallInt kind, const std::string& title) {
        for (SmallInt i = 0, n = CountItemRecords(kind); i < n; ++i) {
            IncWithRec rec{};
            if (ReadItemRecord(kind, i, rec) == noErr && rec.title.utf8() == title) return i;
        }
        return -1;
    }
    // The health item's setting names its shelter list, which lists the
    // taxes it is taken before.
    void shelterHealth(const char* file) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        std::vector<uint8_t> list;
        for (auto [kind, index] : {std::pair{kItemDeduction, federal}, std::pair{kItemDeduction, socialSecurity},
                                   std::pair{kItemDeduction, medicare}, std::pair{kItemDeduction, state},
                                   std::pair{kItemEmployer, futa}, std::pair{kItemEmployer, suta}})
            for (SmallInt v : {SmallInt(kind), index}) list.insert(list.end(), {uint8_t(uint16_t(v) >> 8), uint8_t(v)});
        const SmallInt res = HOpenResFile(0, folder, Str255(file), fsRdWrPerm);
        ASSERT_GT(res, 0) << file;
        Handle h = NewHandle(Size(list.size()));
        std::memcpy(*h, list.data(), list.size());
        AddResource(h, kExemptionListType, ResID(kShelterListID), Str255());
        ASSERT_EQ(ResError(), noErr);
        WriteResource(h);
        CloseResFile(res);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, Str255(file), fsRdWrPerm, &ref), noErr);
        bool found = false;
        for (LongInt at = kNewRecordSize;; at += kOtherRecordSize) {
            OtherRecord o{};
            LongInt count = kOtherRecordSize;
            if (SetFPos(ref, fsFromStart, at) != noErr ||
                PAYROLLVARIABLES_ADJREAD(ref, &count, &o, Str255("OtherRecord")) != noErr || count != kOtherRecordSize)
                break;
            if (o.kind != kItemDeduction || o.itemIndex != health) continue;
            o.exemptionID = kShelterListID;
            count = kOtherRecordSize;
            ASSERT_EQ(SetFPos(ref, fsFromStart, at), noErr);
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &o, Str255("OtherRecord")), noErr);
            found = true;
        }
        FSClose(ref);
        ASSERT_TRUE(found) << file;
    }

    // The sums of an employee's checks posted in months first to last of the year.
    Sums sums(const char* file, int first = 1, int last = 12) const {
        Sums s;
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(Str255(file), GLOBALVARIABLES_ALTVREFS[1])) {
            DateTimeRec d{};
            SecondsToDate(check.index.postingDate, &d);
            if (d.year != kYear || d.month < first || d.month > last) continue;
            for (const YTDRecord& r : check.rows) {
                if (r.kind == ytdDeduction) {
                    if (r.item == health) {
                        s.health += r.amount;
                        continue;
                    }
                    ++s.taxRows;
                    if (r.item == federal) s.fedWages += r.rate, s.fedTax += r.amount;
                    if (r.item == socialSecurity) s.ssWages += r.rate, s.ssTax += r.amount;
                    if (r.item == medicare) s.medWages += r.rate, s.medTax += r.amount;
                    if (r.item == state) s.stateWages += r.rate, s.stateTax += r.amount;
                } else if (r.kind == ytdEmployer) {
                    ++s.taxRows;
                    if (BITCHECKER_CONTISSS(r.typeWord)) s.ssMatch += r.amount;
                    if (BITCHECKER_CONTISMEDICARE(r.typeWord)) s.medMatch += r.amount;
                    if (BITCHECKER_CONTISFUTA(r.typeWord)) s.futaWages += r.rate, s.futaTax += r.amount;
                } else {
                    s.gross += pageframe::FullAmount(r);
                }
            }
        }
        return s;
    }
};

TEST_F(WizardCompanyYear, ItsFormsAgreeWithItsChecks) {
    const Sums ann = sums(kAnn), bob = sums(kBob), gail = sums(kGail);
    // The year was paid: twelve checks each, the health item taken before
    // the taxes, Ann past the Social Security wage base.
    EXPECT_EQ(ann.gross, 12 * 2000000);
    EXPECT_EQ(bob.gross, 12 * 400000);
    EXPECT_EQ(gail.gross, 12 * 200000);
    EXPECT_EQ(bob.fedWages, bob.gross - 12 * kHealthPerCheck) << "the health item is taken before the tax";
    EXPECT_EQ(bob.futaWages, 700000);
    ASSERT_GT(ann.ssWages, 0);
    EXPECT_LT(ann.ssWages, ann.medWages) << "Ann's Social Security wages stop at the wage base";
    // The contractor has no tax withheld and none paid for her.
    EXPECT_EQ(gail.taxRows, 0);

    // The 941 of each quarter: the two employees, their wages and taxes.
    for (int quarter = 1; quarter <= 4; ++quarter) {
        SCOPED_TRACE("quarter " + std::to_string(quarter));
        const Sums a = sums(kAnn, 3 * quarter - 2, 3 * quarter), b = sums(kBob, 3 * quarter - 2, 3 * quarter);
        NINE41UTILS_THE941DATA = NFOData{};
        NINE41UTILS_THE941DATA.year = kYear;
        NINE41UTILS_THE941DATA.quarter = SmallInt(quarter);
        ASSERT_TRUE(NINE41UTILS_READIN941DATA(Str255("Master List"), GLOBALVARIABLES_ALTVREFS[1]));
        const NFOData& nfo = NINE41UTILS_THE941DATA;
        EXPECT_EQ(nfo.employees, 2);
        EXPECT_EQ(nfo.federalWages, a.fedWages + b.fedWages);
        EXPECT_EQ(nfo.federalTax, a.fedTax + b.fedTax);
        EXPECT_EQ(nfo.ssWages, a.ssWages + b.ssWages);
        EXPECT_EQ(nfo.ssTax, a.ssTax + b.ssTax + a.ssMatch + b.ssMatch);
        EXPECT_EQ(nfo.medicareWages, a.medWages + b.medWages);
        EXPECT_EQ(nfo.medicareTax, a.medTax + b.medTax + a.medMatch + b.medMatch);
    }

    // The 940's lines: payments to the two employees, the health insurance
    // exempt from the tax, the rest above each one's 7,000.00, and the
    // taxable wages, which are the summary's FUTA wages.
    GLOBALVARIABLES_THEDATEMODE = {};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Tween;
    GLOBALVARIABLES_THEDATEMODE.firstDate = Day(kYear, 1, 1);
    GLOBALVARIABLES_THEDATEMODE.lastDate = Day(kYear, 12, 31);
    FSSpec list{};
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    list.name = Str63("Master List");
    // The Unemployment Summary as a text file: its lines.
    int run = 0;
    const auto unemploymentSummary = [&] {
        const std::string file = home() + "/Documents/Unemployment Summary " + std::to_string(++run) + ".txt";
        user.waitDialog(820).pressItemChoosing(7, SmallInt(futa + 1)).pressItemChoosing(8, SmallInt(suta + 1)).clickItem(1);
        user.answerSave(file).waitDialog(kTextProgramDialogID).key("return");
        PV75REPORTS_UNEMPLOYMENTSUMMARY(TextFile, list);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        return textreport::ReadReport(file);
    };
    const auto lineOf = [](const textreport::Lines& lines, const char* label) -> int64_t {
        for (const auto& l : lines)
            if (!l.empty() && l[0].rfind(label, 0) == 0 && l.size() == 6) return Cents(l[5]);
        ADD_FAILURE() << "no " << label;
        return -1;
    };
    const textreport::Lines lines = unemploymentSummary();
    const auto line = [&](const char* label) { return lineOf(lines, label); };
    const int64_t line3 = ann.gross + bob.gross, line4 = ann.health + bob.health, line7 = ann.futaWages + bob.futaWages;
    EXPECT_EQ(line("Line 3:"), line3);
    EXPECT_EQ(line("Line 4:"), line4);
    EXPECT_EQ(line4, 24 * kHealthPerCheck);
    EXPECT_EQ(line("Line 5:"), line3 - line4 - line7);
    EXPECT_EQ(line("Line 6:"), line3 - line7);
    EXPECT_EQ(line("Line 7:"), line7);
    const auto* total = textreport::LineStarting(lines, "TOTAL WAGES");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(Cents(total->at(1)), line7) << "line 7 is the summary's FUTA wages";

    // The W-2s of the two employees and the W-3's totals; the contractor gets none.
    ASSERT_TRUE(yearend::LoadW2Match());
    W2MatchRec& m = W2REPORTUTILS_THEW2MATCH;
    m = yearend::DefaultW2Match();
    m.federal = SmallInt(federal + 3);
    m.socialSecurity = SmallInt(socialSecurity + 3);
    m.medicare = SmallInt(medicare + 3);
    m.stateTax[0] = SmallInt(state + 3);
    ASSERT_TRUE(yearend::SaveW2Match());
    W2REPORTUTILS_MAXIMUMFIELDS = yearend::kW2FieldCount;
    W2REPORTUTILS_WHICH1099 = 0;
    for (LinkVar& link : W2REPORTUTILS_THELINKS) link = LinkVar{};
    std::vector<yearend::W2QData> queue;
    for (const char* employee : kEmployees) {
        SCOPED_TRACE(employee);
        W2REPORTUTILS_THEW2DATA = W2Data{};
        W2REPORTUTILS_THEW2DATA.year = kYear;
        ASSERT_TRUE(W2REPORTUTILS_READTHEW2(Str255(employee), GLOBALVARIABLES_ALTVREFS[1]));
        const Sums s = sums(employee);
        const auto box = [](int field) { return yearend::ParseCents(W2REPORTUTILS_THEW2DATA.box[field].bytes()); };
        EXPECT_EQ(box(yearend::kW2Wages), s.fedWages);
        EXPECT_EQ(box(yearend::kW2FederalTax), s.fedTax);
        EXPECT_EQ(box(yearend::kW2SSWages), s.ssWages);
        EXPECT_EQ(box(yearend::kW2SSTax), s.ssTax);
        EXPECT_EQ(box(yearend::kW2MedicareWages), s.medWages);
        EXPECT_EQ(box(yearend::kW2MedicareTax), s.medTax);
        EXPECT_EQ(box(yearend::kW2StateWages1), s.stateWages);
        EXPECT_EQ(box(yearend::kW2StateTax1), s.stateTax);
        queue.push_back(yearend::W2QDataFromForm(yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false)));
    }
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2Wages), ann.fedWages + bob.fedWages);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2FederalTax), ann.fedTax + bob.fedTax);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2SSWages), ann.ssWages + bob.ssWages);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2SSTax), ann.ssTax + bob.ssTax);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2MedicareWages), ann.medWages + bob.medWages);
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2MedicareTax), ann.medTax + bob.medTax);
    user.alertButton(1);
    EXPECT_FALSE(W2REPORTUTILS_READTHEW2(Str255(kGail), GLOBALVARIABLES_ALTVREFS[1])) << "a contractor gets no W-2";
    EXPECT_TRUE(user.finished());
    user.clear();

    // The contractor's 1099 with the company's box links: her pay in box 1
    // (nonemployee compensation), no federal tax, nothing to be told.
    const yearend::Form1099Links kept = yearend::Load1099Links(yearend::k1099Misc);
    for (int field = 1; field <= 50; ++field) W2REPORTUTILS_THELINKS[field] = LinkVar{kept.kinds[field], kept.items[field]};
    W2REPORTUTILS_THEW2DATA = W2Data{};
    W2REPORTUTILS_THEW2DATA.year = kYear;
    W2REPORTUTILS_WHICH1099 = yearend::k1099Misc;
    W2REPORTUTILS_MAXIMUMFIELDS = SmallInt(yearend::FieldCountOf1099(yearend::k1099Misc));
    W2REPORTUTILS_W2FEDERALIS = SmallInt(federal + 1);
    const std::size_t alerts = platform::ShownAlerts().size();
    ASSERT_TRUE(W2REPORTUTILS_READTHE1099(Str255(kGail), GLOBALVARIABLES_ALTVREFS[1]));
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
    EXPECT_EQ(yearend::ParseCents(W2REPORTUTILS_THEW2DATA.box[yearend::kMiscNonemployee].bytes()), gail.gross);
    EXPECT_EQ(yearend::ParseCents(W2REPORTUTILS_THEW2DATA.box[yearend::kMiscFederalTax].bytes()), 0);

    // Bob marked a 1099 recipient with his taxed checks kept: the 941 and
    // the 940 both leave him out, his count, pay and taxes alike.
    testsupport::SetMasterFlag(GLOBALVARIABLES_ALTVREFS[1], kBob, ef1099Recipient);
    ASSERT_FALSE(HasFatalFailure());
    const Sums q4 = sums(kAnn, 10, 12);
    NINE41UTILS_THE941DATA = NFOData{};
    NINE41UTILS_THE941DATA.year = kYear;
    NINE41UTILS_THE941DATA.quarter = 4;
    ASSERT_TRUE(NINE41UTILS_READIN941DATA(Str255("Master List"), GLOBALVARIABLES_ALTVREFS[1]));
    EXPECT_EQ(NINE41UTILS_THE941DATA.employees, 1);
    EXPECT_EQ(NINE41UTILS_THE941DATA.federalWages, q4.fedWages);
    EXPECT_EQ(NINE41UTILS_THE941DATA.ssTax, q4.ssTax + q4.ssMatch);
    const textreport::Lines without = unemploymentSummary();
    EXPECT_EQ(lineOf(without, "Line 3:"), ann.gross);
    EXPECT_EQ(lineOf(without, "Line 4:"), ann.health);
    EXPECT_EQ(lineOf(without, "Line 7:"), ann.futaWages);
}

}  // namespace
