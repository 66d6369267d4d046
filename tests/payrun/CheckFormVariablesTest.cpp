// The values a check form's fields show for one real check: an hourly
// employee of the sample company paid for 40 hours and 5 hours of overtime,
// calculated through the 2026 tax tables. Fields are built in memory; each
// test reads their value texts, the stub column a detail field draws, and the
// income slots of a form.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/HoursCalculators.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "layout/TemplateFiles.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

constexpr LongInt Bits(std::initializer_list<int> bits) {
    LongWord w = 0;
    for (int b : bits) w |= LongWord(1) << b;
    return LongInt(w);
}
LongWord Day(int year, int month, int day) { return LongWord(platform::MacSeconds(year, month, day, 1, 1, 1)); }

constexpr const char* kEmployee = "Carter, James";
// Carter's check: 40 hours at 18.50 and 5 hours of overtime at 27.75.
constexpr LongInt kGross = 87875;
constexpr LongInt kNet = 87875 - 6353 - 5448 - 1274 - 4071;

class CheckFormVariables : public payruntest::SampleCompanyFolders {
protected:
    std::vector<TemplateHndl> fields_;

    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(2026, 12, 11);
        GLOBALVARIABLES_CHECKNUMBER = 1234;

        writeCompanyFile();
        // The employee's flexible-spending set-up: 123.45 in the first account.
        uint8_t flex[162] = {};
        const LongInt first = 12345;
        std::memcpy(flex + 80, &first, sizeof first);
        putResource(Str255(kEmployee), GLOBALVARIABLES_ALTVREFS[1], kFlexConfigResType, 128, flex, sizeof flex,
                    "FlexConfigHndl");

        FSSpec spec{};
        spec.parID = GLOBALVARIABLES_ALTVREFS[1];
        spec.name = Str63(kEmployee);
        DISKUTILS_NEWOPENFILE(false, spec);
        ASSERT_TRUE(GLOBALVARIABLES_ISOPEN);
        DISKUTILS_CHECKEDREWRITE = false;
        RecInMemHndl overtime = nullptr;
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next)
            if ((**h).title.utf8() == "Overtime") overtime = h;
        ASSERT_NE(overtime, nullptr);
        (**overtime).entryValue = 5;
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        CALCUTILS_RECALCNET();  // the check's totals, as the pay-run screen shows them
        ASSERT_EQ(SETPRINTUNIT_GROSSPAY, kGross);
        ASSERT_EQ(SETPRINTUNIT_NETPAY, kNet);

        // The employee's totals before this check.
        NEWTYPES_YTDGROSS = 500000;
        NEWTYPES_YTDNET = 400000;
        NEWTYPES_YTDADJGROSS = 490000;
        NEWTYPES_FYTDGROSS = 600000;
        NEWTYPES_FYTDNET = 450000;
        NEWTYPES_FYTDADJGROSS = 590000;

        // The open company.
        NewCompRec company{};
        company.name = "Sample Company";
        company.address = "100 Main Street";
        company.city = "Springfield";
        company.state = "IL";
        company.zip = "62701";
        company.ein = "12-3456789";
        GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(sizeof company);
        std::memcpy(*GLOBALVARIABLES_CURRENTCOMPANY, &company, sizeof company);
        version10CompInfoRec more{};
        more.address2 = "Suite 200";
        GLOBALVARIABLES_G_VERSION10COMPINFO = NewHandleClear(sizeof more);
        std::memcpy(*GLOBALVARIABLES_G_VERSION10COMPINFO, &more, sizeof more);
    }
    void TearDown() override {
        for (TemplateHndl f : fields_) {
            if ((**f).formula) DisposeHandle((**f).formula);
            DisposeHandle(reinterpret_cast<Handle>(f));
        }
        GLOBALVARIABLES_FIRSTTEMPLATE = nullptr;  // the fields are this test's own
        SampleCompanyFolders::TearDown();
    }

    // Adds (or replaces) a resource of a file that is not open.
    static void putResource(const Str255& file, LongInt folder, ResType type, ResID id, const void* data, Size size,
                            const char* typeName) {
        const SmallInt ref = HOpenResFile(0, folder, file, fsRdWrPerm);
        ASSERT_GT(ref, 0) << file.utf8();
        if (Handle old = Get1Resource(type, id)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        Handle h = NewHandle(size);
        std::memcpy(*h, data, std::size_t(size));
        AddResource(h, type, id, Str255());
        ASSERT_EQ(ResError(), noErr);
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
        WriteResource(h);
        CloseResFile(ref);
    }

    // The company file: its state ids (the first without an id) and two
    // departments of the same number (the last counts) and a group.
    void writeCompanyFile() {
        const Str255 company(TheDefaults().fileNames[kFileCompany]);
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[0];
        const SmallInt ref = HOpenResFile(0, folder, company, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        for (ResType type : {kStateIDType, FourCC("10ID")})
            while (Handle old = Get1IndResource(type, 1)) {
                RemoveResource(old);
                DisposeHandle(old);
            }
        CloseResFile(ref);
        NewStateIDRec noID{};
        noID.state = "WI";
        NewStateIDRec illinois{};
        illinois.state = "IL";
        illinois.firstID = "1234-5678";
        illinois.secondID = "UI-99";
        putResource(company, folder, kStateIDType, 128, &noID, sizeof noID, "NewStateIDHndl");
        putResource(company, folder, kStateIDType, 129, &illinois, sizeof illinois, "NewStateIDHndl");

        SmallInt data = 0;
        ASSERT_EQ(HOpenDF(0, folder, company, fsRdWrPerm, &data), noErr);
        ASSERT_EQ(SetFPos(data, fsFromLEOF, 0), noErr);
        for (const DivisionRecord& d : {DivisionRecord{"Warehouse", 0, 0, 7}, DivisionRecord{"Night Shift", 0, 1, 7},
                                        DivisionRecord{"Shipping", 0, 0, 7}}) {
            LongInt count = sizeof d;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(data, &count, &d, Str255("DivisionRecord")), noErr);
        }
        ASSERT_EQ(FSClose(data), noErr);
    }

    // A field of the form, kept for disposal.
    TemplateHndl field(SmallInt group, SmallInt kind, LongInt item, const char* nameText = "",
                       const char* valueText = "") {
        auto f = reinterpret_cast<TemplateHndl>(NewHandleClear(sizeof(TemplateNode)));
        TemplateRec& r = (**f).rec;
        r.group = group;
        r.kind = kind;
        r.itemNumber = item;
        r.nameText = nameText;
        r.valueText = valueText;
        r.fontName = "Helvetica";
        r.fontSize = 9;
        fields_.push_back(f);
        return f;
    }
    // The fields linked in order; the head.
    static TemplateHndl chain(const std::vector<TemplateHndl>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) (**list[i]).next = i + 1 < list.size() ? list[i + 1] : nullptr;
        return list.empty() ? nullptr : list.front();
    }
    static std::string text(TemplateHndl f) { return Str255((**f).rec.nameText).utf8(); }

    // The value text of a field filled as the check printer fills it.
    std::string value(SmallInt group, SmallInt kind, LongInt item, LongInt options = 0) {
        TemplateHndl f = field(group, kind, item, "stale");
        (**f).rec.options = options;
        if (group == 5 || group == 6 || group == 7 || group == 9 || group == 10 || group == 18)
            SETPRINTUNIT_RETURNVAR(f);
        else
            SETPRINTUNIT_GETTHEVAR(f);
        return text(f);
    }

    // A line of the check in memory, appended behind `after` (nil: at the end).
    static YTDRecInMemHndl addLine(YTDRecInMemHndl after, SmallInt kind, SmallInt item, const char* title,
                                   LongInt amount, LongInt hours = 0, LongInt typeWord = 0, LongInt empFlags = 0) {
        auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
        YTDRecinMem& l = **line;
        l.rec.kind = kind;
        l.rec.item = item;
        l.rec.amount = amount;
        l.rec.hours = hours;
        l.rec.typeWord = l.itemTypeWord = typeWord;
        l.rec.empFlags = l.itemMethodWord = empFlags;
        l.title = title;
        YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
        if (after) {
            link = &(**after).next;
        } else {
            while (*link) link = &(***link).next;
        }
        l.next = *link;
        *link = line;
        return line;
    }
    // The last line before the first deduction line.
    static YTDRecInMemHndl lastIncomeLine() {
        YTDRecInMemHndl last = nullptr;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            if ((**h).rec.kind == ytdDeduction || (**h).rec.kind == ytdEmployer) break;
            last = h;
        }
        return last;
    }
    static YTDRecInMemHndl lineOf(SmallInt kind, SmallInt item) {
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
            if ((**h).rec.kind == kind && (**h).rec.item == item) return h;
        ADD_FAILURE() << "no line of kind " << kind << " item " << item;
        return nullptr;
    }
};

struct Expect {
    SmallInt group, kind;
    LongInt item;
    const char* text;
};

TEST_F(CheckFormVariables, EmployeeCheckAndCompanyValues) {
    NewRecord& e = employee();
    e.department = 7;
    e.group = 7;
    e.idNumber = "E-17";
    e.contact = "Ann Carter";
    e.contactPhone = "555-0100";
    e.phone = "555-0199";
    e.birthDate = 0;
    e.termDate = Day(2026, 12, 31);
    // Sick hours: 40.00 available, 8 hours taken on this check.
    HOURSCALCULATORS_LOADHOURSFROMFILE(false, true);
    HOURSCALCULATORS_HOURSINMEM[kHoursSick].incomeSource = 4;
    HOURSCALCULATORS_HOURSINMEM[kHoursSick].balance = 4000;
    ASSERT_EQ(HOURSCALCULATORS_SAVEHOURSTOFILE(false, true), noErr);
    addLine(lastIncomeLine(), ytdIncome, 4, "Sick Pay", 0, 8000, Bits({itHourly}));

    const Expect cases[] = {
        // The employee.
        {3, 1, 1, "1 Elm Street"},
        {3, 1, 2, "03/04/24"},
        {3, 1, 3, "Undefined"},
        {3, 1, 4, "Springfield"},
        {3, 1, 5, "Ann Carter"},
        {3, 1, 6, "555-0100"},
        {3, 1, 7, "Shipping"},
        {3, 1, 8, "Night Shift"},
        {3, 1, 9, "E-17"},
        {3, 1, 10, "Single"},
        {3, 1, 11, "James Carter"},
        {3, 1, 12, "Weekly"},
        {3, 1, 13, "555-0199"},
        {3, 1, 14, "000-00-0002"},
        {3, 1, 15, "IL"},
        {3, 1, 16, "12/31/26"},
        {3, 1, 17, "62701"},
        {3, 1, 18, "***-**-0002"},
        {3, 1, 19, ""},
        // The check: adjusted gross by kind (the federal tax was computed on 878.75).
        {4, 1, 1, "878.75"},
        {4, 2, 1, "5,778.75"},
        {4, 7, 1, "6,778.75"},
        {4, 3, 1, ""},
        // Hours available: other (none set up), sick (40.00 less the 8 taken), vacation.
        {4, 1, 2, "0.00"},
        {4, 1, 3, "32.00"},
        {4, 1, 4, "0.00"},
        {4, 1, 5, "1234"},
        // Gross and net by kind; any other kind shows the check's hours.
        {4, 1, 6, "878.75"},
        {4, 2, 6, "5,878.75"},
        {4, 7, 6, "6,878.75"},
        {4, 3, 6, "53.0"},
        {4, 1, 7, "707.29"},
        {4, 2, 7, "4,707.29"},
        {4, 7, 7, "5,207.29"},
        {4, 0, 7, "53.0"},
        {4, 1, 8, "Seven hundred seven and 29/100"},
        {4, 1, 9, "12/11/26"},
        {4, 1, 10, "12/11/26"},
        {4, 1, 11, "123.45"},
        {4, 1, 12, "0.00"},
        {4, 1, 13, "707.29"},
        {4, 1, 14, ""},
        {4, 1, 19, ""},
        {4, 1, 20, "12/05/26"},
        {4, 1, 21, ""},
        // The company.
        {8, 1, 1, "Sample Company"},
        {8, 1, 2, "100 Main Street"},
        {8, 1, 3, "Suite 200"},
        {8, 1, 4, "Springfield, IL  62701"},
        {8, 1, 5, "12-3456789"},
        {8, 1, 6, "1234-5678"},
        {8, 1, 7, "12/12/26"},
        {8, 1, 8, "9:00 AM"},
        {8, 1, 9, "Carter, James"},
        {8, 1, 11, ""},
        {8, 1, 13, ""},
        {8, 1, 16, "IL"},
        {8, 1, 17, ""},
        {8, 1, 20, "UI-99"},
        {8, 1, 24, ""},
        // The MICR line and classes without values.
        {20, 1, 1, "1234"},
        {20, 1, 5, "Sample Company"},
        {20, 1, 17, ""},
        {12, 1, 1, ""},
        {99, 1, 1, ""},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.group) + " kind " + std::to_string(c.kind) + " variable " +
                     std::to_string(c.item));
        EXPECT_EQ(value(c.group, c.kind, c.item), c.text);
    }
    EXPECT_EQ(value(8, 1, 10), Str255(TheDefaults().fileNames[kFileEmployeeList]).utf8());
}

// Flex settings of another size are no flex plan: the account shows nothing.
TEST_F(CheckFormVariables, FlexSettingsOfAnotherSizeShowNoBalance) {
    uint8_t flex[160] = {};
    const LongInt first = 12345;
    std::memcpy(flex + 80, &first, sizeof first);
    putResource(Str255(kEmployee), GLOBALVARIABLES_ALTVREFS[1], kFlexConfigResType, 128, flex, sizeof flex, "raw data");
    EXPECT_EQ(value(4, 1, 11), "0.00");
}

TEST_F(CheckFormVariables, CompanyAddressLinesAndEmployeeFallbacks) {
    NewCompRec& company = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    version10CompInfoRec& more = **TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO);
    const struct {
        const char *street, *second, *line2, *line3;
    } addresses[] = {
        {"100 Main Street", "Suite 200", "100 Main Street", "Suite 200"},
        {"100 Main Street", "", "100 Main Street", ""},
        {"100 Main Street\rBuilding B", "Suite 200", "100 Main Street", "Building BSuite 200"},
    };
    for (const auto& a : addresses) {
        company.address = a.street;
        more.address2 = a.second;
        EXPECT_EQ(value(8, 1, 2), a.line2);
        EXPECT_EQ(value(8, 1, 3), a.line3);
    }
    // Without a loaded employee every employee value is empty; the masked number is all stars.
    Handle kept = GLOBALVARIABLES_MAINBLOCK;
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    for (LongInt v = 1; v <= 17; ++v) EXPECT_EQ(value(3, 1, v), "") << v;
    EXPECT_EQ(value(3, 1, 18), "***-**-****");
    GLOBALVARIABLES_MAINBLOCK = kept;
    // A number too short to have four last characters is masked whole.
    employee().ssn = "123";
    EXPECT_EQ(value(3, 1, 18), "***-**-****");
    // The accrued hours of kinds 1 to 3 without a configured hours set: the
    // employee record's own figures.
    employee().reserved300[1] = 12500;
    EXPECT_EQ(SETPRINTUNIT_GETVACATION(2).utf8(), "12.5");
    EXPECT_EQ(SETPRINTUNIT_GETVACATION(1).utf8(), "0.0");
    EXPECT_EQ(SETPRINTUNIT_GETVACATION(4).utf8(), "");
    // No federal income-tax line: no adjusted gross.
    (**lineOf(ytdDeduction, 0)).rec.typeWord = 0;
    EXPECT_EQ(value(4, 1, 1), "0.00");
}

TEST_F(CheckFormVariables, PayPeriodStart) {
    const struct {
        SmallInt period;
        LongWord end, start;
    } cases[] = {
        {kPayDaily, Day(2024, 6, 14), Day(2024, 6, 14)},
        {kPayWeekly, Day(2024, 6, 14), Day(2024, 6, 8)},
        {kPayBiweekly, Day(2024, 6, 14), Day(2024, 6, 1)},
        {kPaySemimonthly, Day(2024, 6, 15), Day(2024, 6, 1)},
        {kPaySemimonthly, Day(2024, 6, 30), Day(2024, 6, 16)},
        {kPayMonthly, Day(2024, 1, 31), Day(2024, 1, 1)},
        {kPayTenMonthly, Day(2024, 6, 14), Day(2024, 5, 15)},
        // A day the month before does not have: that month's last day, plus one.
        {kPayMonthly, Day(2023, 3, 31), Day(2023, 3, 1)},
        {kPayMonthly, Day(2024, 3, 31), Day(2024, 3, 1)},
        {kPayQuarterly, Day(2024, 2, 15), Day(2023, 11, 16)},
        {kPaySemiannually, Day(2024, 8, 31), Day(2024, 3, 1)},
        {kPayAnnually, Day(2024, 2, 29), Day(2023, 3, 1)},
        {0, Day(2024, 6, 14), Day(2024, 6, 14)},
    };
    for (const auto& c : cases) {
        employee().payPeriod = c.period;
        Str255 end, want, got;
        DateString(c.end, shortDate, end);
        DateString(c.start, shortDate, want);
        DateString(SETPRINTUNIT_RETURNPPSTARTDATE(c.end), shortDate, got);
        EXPECT_EQ(got.utf8(), want.utf8()) << "period " << c.period << " ending " << end.utf8();
        EXPECT_EQ(SETPRINTUNIT_RETURNPPSTARTDATE(c.end), c.start) << "period " << c.period << " ending " << end.utf8();
    }
    employee().payPeriod = kPayWeekly;
    GLOBALVARIABLES_TODAYSDATE2 = Day(2024, 6, 14);
    EXPECT_EQ(value(4, 1, 20), "06/08/24");
}

TEST_F(CheckFormVariables, ItemValues) {
    // Incomes of the check: an hourly one, one with overtime hours at a
    // second rate, a salaried one; a deduction the user left out.
    YTDRecInMemHndl after = lastIncomeLine();
    YTDRecInMemHndl hourly = addLine(after, ytdIncome, 0, "Hourly", 60000, 40000, Bits({itHourly}));
    YTDRecInMemHndl shift = addLine(hourly, ytdIncome, 1, "Shift", 40000, 40000, Bits({itHourly}));
    (**shift).rec.hours2 = 5000;
    (**shift).rec.amount2 = 7500;
    (**shift).ytdHours = 100000;
    (**shift).fytdHours = 200000;
    (**shift).fytdAmount = 90000;
    (**shift).rec.rate = 1234;
    addLine(shift, 4, 2, "Stipend", 25000, 0, Bits({itSalary}));
    (**lineOf(ytdDeduction, 2)).ytdAmount = 150000;
    (**lineOf(ytdEmployer, 0)).rec.empFlags |= Bits({4});
    auto ignored = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
    (**ignored).rec.kind = ytdDeduction;
    (**ignored).rec.item = 9;
    (**ignored).rec.amount = 1000;
    (**ignored).rec.empFlags = Bits({28});
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = ignored;
    NEWTYPES_GENOTYTD = 12345;

    const struct {
        SmallInt group, kind;
        LongInt item, options;
        const char* text;
    } cases[] = {
        // Incomes: base amount and hours, the second-rate parts by option bits, the rate.
        {5, 1, 1, 0, "600.00"},
        {5, 9, 1, 0, "15.00"},
        {5, 1, 2, 0, "400.00"},
        {5, 3, 2, 0, "40.0"},
        {5, 0, 2, Bits({0}), "5.0"},
        {5, 0, 2, Bits({1}), "75.00"},
        {5, 0, 2, Bits({5, 6}), "0.0"},
        {5, 9, 2, 0, "10.56"},
        {5, 10, 2, 0, "145.0"},
        {5, 11, 2, 0, "245.0"},
        {5, 7, 2, 0, "900.00"},
        {5, 13, 2, 0, "2,012.34"},
        {5, 14, 2, 0, "2,450.00"},
        // Kinds 4 to 7 count as incomes; a salaried income shows its amount as its rate.
        {5, 1, 3, 0, "250.00"},
        {5, 9, 3, 0, "250.00"},
        {5, 1, 6, 0, "0.00"},
        // Deductions and employer contributions by item number.
        {6, 1, 1, 0, "63.53"},
        {6, 1, 3, 0, "54.48"},
        {6, 2, 3, 0, "1,500.00"},
        {7, 1, 1, 0, "5.27"},
        {7, 1, 3, 0, "54.48"},
        // Built-in pay lines: the regular rate, overtime, its year to date before this check.
        {9, 1, 1, 0, "740.00"},
        {9, 3, 1, 0, "40.0"},
        {9, 9, 1, 0, "18.50"},
        {9, 1, 2, 0, "138.75"},
        {9, 9, 2, 0, "27.75"},
        {9, 2, 2, 0, "123.45"},
        {9, 1, 7, 0, "0.00"},
        // Deduction groups by type bit; group 10 also takes a left-out line with flag bit 28.
        {10, 1, 1, 0, "63.53"},
        {10, 1, 2, 0, "54.48"},
        {10, 1, 11, 0, "12.74"},
        {10, 1, 4, 0, "40.71"},
        {10, 1, 10, 0, "10.00"},
        {10, 1, 16, 0, "0.00"},
        {10, 1, 0, 0, "0.00"},
        // Employer groups by the item's type (FUTA), never by the line's
        // flag word, whose bit 4 is set on the FUTA line.
        {18, 1, 1, 0, "5.27"},
        {18, 1, 5, 0, "0.00"},
        {18, 1, 6, 0, "0.00"},
        {18, 1, 13, 0, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.group) + " kind " + std::to_string(c.kind) + " variable " +
                     std::to_string(c.item));
        EXPECT_EQ(value(c.group, c.kind, c.item, c.options), c.text);
    }
    // While a posted check is reprinted, the overtime line's own year to date counts.
    (**lineOf(ytdGeneral, ytdCodeOvertime)).ytdAmount = 5000;
    GLOBALVARIABLES_IMREPRINTINGACHECK = true;
    EXPECT_EQ(value(9, 2, 2), "50.00");
    GLOBALVARIABLES_IMREPRINTINGACHECK = false;
    GLOBALVARIABLES_G_IGNOREDFIRSTYTD = nullptr;
    DisposeHandle(reinterpret_cast<Handle>(ignored));
}

TEST_F(CheckFormVariables, DeductionYearToDateFromThePayHistory) {
    const Str255 name(kEmployee);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    // Two posted checks of 2026 and one of 2025 with deduction item 5 (not
    // on this check) and item 2 (on it).
    const struct {
        LongWord date;
        LongInt amount5, amount2;
    } posted[] = {{Day(2025, 12, 26), 7000, 900}, {Day(2026, 1, 2), 2500, 800}, {Day(2026, 6, 5), 1500, 700}};
    for (const auto& p : posted) {
        YTDRecord five{};
        five.kind = ytdDeduction;
        five.item = 5;
        five.amount = p.amount5;
        YTDRecord two = five;
        two.item = 2;
        two.amount = p.amount2;
        YTDRecord income{};
        income.kind = ytdIncome;
        income.item = 5;
        income.amount = 99900;
        YTDIndexRec index{};
        index.postingDate = p.date;
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(name, folder, {income, five, two}, index, id), noErr);
    }
    // Not on the check: the total of the payroll year's history.
    EXPECT_EQ(value(6, 2, 6), "40.00");
    // On the check (also with a zero amount): the line's year to date, no history.
    (**lineOf(ytdDeduction, 1)).rec.amount = 0;
    (**lineOf(ytdDeduction, 1)).ytdAmount = 3100;
    EXPECT_EQ(value(6, 2, 2), "31.00");
    EXPECT_EQ(value(6, 2, 3), "0.00");
    // Only deductions fall back on the history.
    EXPECT_EQ(value(5, 2, 6), "0.00");
    EXPECT_EQ(value(6, 1, 6), "0.00");
}

TEST_F(CheckFormVariables, Accumulators) {
    YTDRecInMemHndl hourly = addLine(lastIncomeLine(), ytdIncome, 0, "Hourly", 60000, 40000, Bits({itHourly}));
    (**hourly).ytdHours = 80000;
    YTDRecInMemHndl social = lineOf(ytdDeduction, 2);
    (**social).ytdAmount = 10000;
    (**lineOf(ytdDeduction, 0)).rec.amount2 = 100;  // a total beyond the base amount

    const struct {
        const char *name, *value;
        LongWord checkDate;
        const char* text;
        SmallInt kind;
    } cases[] = {
        // Income 1 current + deduction 3 year to date, with this check when it lies in the payroll year.
        {"1,5,1,", "2,6,3,", Day(2026, 12, 11), "754.48", 5},
        {"1,5,1,", "2,6,3,", Day(2025, 12, 31), "700.00", 5},
        // A number without its comma is dropped.
        {"1,5,1,2,6,3", "", Day(2026, 12, 11), "600.00", 5},
        // One hours term: three decimals, and the field shows hours.
        {"3,9,1,", "", Day(2026, 12, 11), "40.0", 3},
        {"10,5,1,", "", Day(2026, 12, 11), "120.0", 5},
        // A deduction group sums base amounts, a deduction item its totals.
        {"1,10,1,", "", Day(2026, 12, 11), "63.53", 5},
        {"1,6,1,", "", Day(2026, 12, 11), "64.53", 5},
        // The item terms end at the first term without a class; group terms count anywhere.
        {"1,5,1,0,0,0,", "1,6,1,", Day(2026, 12, 11), "600.00", 5},
        {"1,5,1,0,0,0,", "1,10,4,", Day(2026, 12, 11), "640.71", 5},
        // Employer groups use the other row of the type codes: code 11 (bit 2
        // for deductions) tests no bit there.
        {"1,18,2,", "", Day(2026, 12, 11), "54.48", 5},
        {"1,18,11,", "", Day(2026, 12, 11), "0.00", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.value);
        GLOBALVARIABLES_TODAYSDATE = c.checkDate;
        TemplateHndl f = field(0, kTemplateAccumulator, 0, c.name, c.value);
        SETPRINTUNIT_FIGACCUM(f);
        EXPECT_EQ(text(f), c.text);
        EXPECT_EQ((**f).rec.kind, c.kind);
    }
    GLOBALVARIABLES_TODAYSDATE = Day(2026, 12, 11);
    // A formula the layout reader loaded (digits in the value text, an empty one too).
    for (const char* reference : {"3", ""}) {
        TemplateHndl f = field(0, kTemplateAccumulator, 0, reference, "300");
        (**f).formula = NewHandleClear(sizeof(AccumulatorRec));
        AccumulatorRec& a = **TypedHandle<AccumulatorRec>((**f).formula);
        a.termKind[0] = 1, a.termGroup[0] = 9, a.termItem[0] = 2;
        a.termKind[1] = 1, a.termGroup[1] = 7, a.termItem[1] = 1;
        SETPRINTUNIT_FIGACCUM(f);
        EXPECT_EQ(text(f), "144.02") << "reference \"" << reference << "\"";
    }
    TemplateHndl missing = field(0, kTemplateAccumulator, 0, "12", "300");
    SETPRINTUNIT_FIGACCUM(missing);
    EXPECT_EQ(text(missing), "0.00");
}

TEST_F(CheckFormVariables, YearToDateFieldsTakeThisCheck) {
    // A layout with current and year-to-date fields of several classes.
    TemplateHndl current = field(6, kTemplateCurrent, 1, "63.53");
    TemplateHndl ytd = field(6, kTemplateYTD, 1, "1,000.00");
    TemplateHndl secondCurrent = field(6, kTemplateCurrent, 1, "5.00");
    TemplateHndl lonely = field(7, kTemplateYTD, 2, "12");
    TemplateHndl checkYTD = field(4, kTemplateYTD, 6, "5,878.75");
    TemplateHndl checkCurrent = field(4, kTemplateCurrent, 6, "878.75");
    TemplateHndl slotYTD = field(11, kTemplateYTD, 1, "a) 10.00");
    TemplateHndl slotCurrent = field(11, kTemplateCurrent, 1, "a) 5.00");
    TemplateHndl otherItem = field(6, kTemplateYTD, 2, "7.00");
    GLOBALVARIABLES_FIRSTTEMPLATE =
        chain({ytd, current, secondCurrent, lonely, checkYTD, checkCurrent, slotYTD, slotCurrent, otherItem});
    SETPRINTUNIT_ADDTHEYTDS(true);
    EXPECT_EQ(text(ytd), "1,063.53");
    EXPECT_EQ(text(lonely), "12.00");
    EXPECT_EQ(text(checkYTD), "5,878.75");
    EXPECT_EQ(text(slotYTD), "a) 10.00");
    EXPECT_EQ(text(otherItem), "7.00");
    EXPECT_EQ(text(current), "63.53");
    SETPRINTUNIT_ADDTHEYTDS(false);
    EXPECT_EQ(text(ytd), "1,000.00");
    EXPECT_EQ(text(lonely), "12.00");
}

TEST_F(CheckFormVariables, REMAPTYPESTable) {
    const SmallInt deduction[] = {0, 1, 6, 3, 4, 5, 12, 13, 14, 11, 2, 7, 8, 9, 10};
    const SmallInt other[] = {0, 1, 6, 3, 5, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1};
    for (SmallInt code = 1; code <= 15; ++code) {
        EXPECT_EQ(SETPRINTUNIT_REMAPTYPES(code, ytdDeduction), deduction[code - 1]) << code;
        EXPECT_EQ(SETPRINTUNIT_REMAPTYPES(code, ytdEmployer), other[code - 1]) << code;
    }
    for (SmallInt code : {0, 16, -1})
        for (SmallInt kind : {ytdDeduction, ytdEmployer}) EXPECT_EQ(SETPRINTUNIT_REMAPTYPES(code, kind), -1);
}

// ---- Stub columns ----------------------------------------------------------------

struct Drawn {
    std::string text;
    SmallInt left, right, baseline;
    Style face;
};

class StubColumns : public CheckFormVariables {
protected:
    GrafPtr port_ = nullptr;
    GrafPtr saved_ = nullptr;
    SmallInt c_[5] = {};  // c_[0] the left edge, c_[1..4] the columns' right edges
    int firstLine_ = 0;   // the first baseline's distance below the field's top
    int lineHeight_ = 0;  // from one row's baseline to the next, descent included

    void SetUp() override {
        CheckFormVariables::SetUp();
        if (HasFatalFailure()) return;
        GetPort(&saved_);
        port_ = platform::NewRecordingPort(Rect{0, 0, 792, 612});
        SetPort(port_);
    }
    void TearDown() override {
        SetPort(saved_);
        platform::DisposePort(port_);
        CheckFormVariables::TearDown();
    }
    // Draws a detail column at (100, 20) moved down by offset; what it drew.
    std::vector<Drawn> draw(LongInt variable, SmallInt offset = 0) {
        TemplateHndl f = field(4, 1, variable);
        (**f).rec.top = 100;
        (**f).rec.left = 20;
        platform::ClearDrawOps(port_);
        SETPRINTUNIT_DRAWDETAILCOLUMN(f, offset);
        SmallInt helvetica = 0;
        GetFNum(Str255("Helvetica"), &helvetica);
        const FontInfo info = platform::FontInfoIn(helvetica, 9, 0);
        firstLine_ = info.ascent + info.leading;
        lineHeight_ = info.ascent + info.descent + info.leading;
        auto w = [&](const char* s) { return platform::TextWidthIn(helvetica, 9, 0, Str255(s).bytes()); };
        const bool incomes = variable == 14 || variable == 15;
        c_[0] = 20;
        c_[1] = SmallInt(20 + w("this is a sample income item") + (incomes ? w("999.99") : w("999,999.99")) + 5);
        for (int i = 2; i <= 4; ++i) c_[i] = SmallInt(c_[i - 1] + w("999,999.99") + 5);
        std::vector<Drawn> out;
        for (const platform::DrawOp& op : platform::DrawOps(port_))
            if (op.op == "Text") out.push_back({op.text, op.from.h, op.to.h, op.from.v, op.face});
        return out;
    }
    // A drawn text standing at the left edge (column 0) or ending at column n.
    struct Cell {
        const char* text;
        int column;
        int row;  // baseline in line heights below the first row (halves as 2 x)
    };
    void expectCells(const std::vector<Drawn>& drawn, const std::vector<Cell>& cells, int firstBaseline) {
        ASSERT_EQ(drawn.size(), cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(cells[i].text);
            EXPECT_EQ(drawn[i].text, cells[i].text);
            if (cells[i].column == 0) {
                EXPECT_EQ(drawn[i].left, c_[0]);
            } else {
                EXPECT_EQ(drawn[i].right, c_[cells[i].column]);
            }
            EXPECT_EQ(drawn[i].baseline, firstBaseline + cells[i].row);
        }
    }
};

TEST_F(StubColumns, IncomesWithHeadersAndTotals) {
    const int lh = [&] {
        draw(15);
        return lineHeight_;
    }();
    const int first = firstLine_;
    for (bool stubTotals : {false, true}) {
        SCOPED_TRACE(stubTotals ? "stub totals" : "no stub totals");
        LongInt& flags = TheDefaults().prefFlags2;
        flags = stubTotals ? flags | Bits({pf2StubAverageRate}) : flags & ~Bits({pf2StubAverageRate});
        const std::vector<Drawn> drawn = draw(14, 30);
        const int top = 100 + first + 30;
        const int body = lh + 4;
        const int totals = body + 3 * lh;  // a blank row before the totals
        std::vector<Cell> cells = {
            {"Description", 0, 0}, {"Rate", 1, 0}, {"Hours", 2, 0}, {"Current", 3, 0}, {"YTD", 4, 0},
            // Regular pay of an hourly employee: its rate; the zero lines are left out.
            {"Regular Pay", 0, body}, {"18.50", 1, body}, {"40.0", 2, body}, {"740.00", 3, body}, {"740.00", 4, body},
            {"Regular Overtime", 0, body + lh}, {"27.75", 1, body + lh}, {"5.0", 2, body + lh}, {"138.75", 3, body + lh},
            {"138.75", 4, body + lh},
            {"Gross Pay", 0, totals}};
        if (stubTotals) cells.push_back({"19.53", 1, totals});
        for (const Cell& c : std::vector<Cell>{{"45.0", 2, totals},
                                               {"878.75", 3, totals},
                                               {"5,878.75", 4, totals},
                                               {"Net Pay", 0, totals + lh},
                                               {"707.29", 3, totals + lh},
                                               {"4,707.29", 4, totals + lh}})
            cells.push_back(c);
        if (stubTotals)
            for (const Cell& c : std::vector<Cell>{{"YTD Gross", 0, totals + 2 * lh},
                                                   {"130.64", 1, totals + 2 * lh},
                                                   {"45.0", 2, totals + 2 * lh},
                                                   {"5,878.75", 4, totals + 2 * lh}})
                cells.push_back(c);
        expectCells(drawn, cells, top);
        if (HasFailure()) return;
        EXPECT_EQ(drawn[0].face, Style(underline));
        EXPECT_EQ(drawn[5].face, Style(normal));
        EXPECT_EQ(drawn[15].face, Style(bold));
        EXPECT_EQ(drawn[16].face, Style(normal));
    }
}

// A check without overtime still shows the overtime paid earlier in the
// year, so that the year-to-date rows add up to the year-to-date gross; an
// income never paid this year stays out.
TEST_F(StubColumns, AnIncomeWithNothingOnThisCheckKeepsItsYearToDateRow) {
    YTDRecord& overtime = (**lineOf(ytdGeneral, ytdCodeOvertime)).rec;
    overtime.amount = overtime.hours = 0;
    (**lineOf(ytdGeneral, ytdCodeOvertime)).ytdAmount = 13875;
    std::vector<std::string> texts;
    for (const Drawn& d : draw(15)) texts.push_back(d.text);
    const auto at = std::find(texts.begin(), texts.end(), "Regular Overtime");
    ASSERT_NE(at, texts.end()) << ::testing::PrintToString(texts);
    ASSERT_LT(at + 3, texts.end());
    EXPECT_EQ(*(at + 2), "0.00");    // this check
    EXPECT_EQ(*(at + 3), "138.75");  // the year
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Regular Double Overtime"), 0);
}

TEST_F(StubColumns, SalariedRegularPayShowsItsAmountAsRate) {
    employee().flags &= ~Bits({efHourly});
    // A second- and third-rate part of an income line get rows of their own.
    YTDRecInMemHndl shift = addLine(lastIncomeLine(), ytdIncome, 1, "Shift", 40000, 40000, Bits({itHourly}));
    (**shift).rec.hours2 = 4000;
    (**shift).rec.amount2 = 9000;
    (**shift).rec.hours3 = 2000;
    (**shift).rec.amount3 = 6000;
    (**shift).ytdAmount = 100000;
    const std::vector<Drawn> drawn = draw(15);
    ASSERT_GE(drawn.size(), 23u);
    EXPECT_EQ(drawn[0].text, "Regular Pay");
    EXPECT_EQ(drawn[1].text, "740.00");
    EXPECT_EQ(drawn[1].right, c_[1]);
    const std::vector<std::string> shiftRows = {"Shift",       "10.00",  "40.0",  "400.00",
                                                "1,550.00",    "   Overtime", "22.50", "4.0",
                                                "90.00",       "   Double Overtime", "30.00", "2.0", "60.00"};
    for (std::size_t i = 0; i < shiftRows.size(); ++i) EXPECT_EQ(drawn[10 + i].text, shiftRows[i]) << i;
}

TEST_F(StubColumns, DeductionsAndEmployerColumns) {
    (**lineOf(ytdDeduction, 1)).rec.amount = 0;  // listed all the same
    (**lineOf(ytdDeduction, 0)).ytdAmount = 100000;
    const std::vector<Drawn> deductions = draw(17);
    const int lh = lineHeight_;
    expectCells(deductions,
                {{"Federal Income Tax", 0, 0},
                 {"63.53", 1, 0},
                 {"1,063.53", 2, 0},
                 {"Social Security", 0, lh},
                 {"54.48", 1, lh},
                 {"54.48", 2, lh},
                 {"Medicare", 0, 2 * lh},
                 {"0.00", 1, 2 * lh},
                 {"0.00", 2, 2 * lh},
                 {"Illinois Income Tax", 0, 3 * lh},
                 {"40.71", 1, 3 * lh},
                 {"40.71", 2, 3 * lh},
                 // This check's deductions; the year's: gross less net
                 // (5,878.75 - 4,707.29), whatever lines the check carries.
                 {"Totals", 0, 5 * lh},
                 {"158.72", 1, 5 * lh},
                 {"1,171.46", 2, 5 * lh}},
                100 + firstLine_);
    if (!HasFailure()) {
        for (std::size_t i = 12; i < 15; ++i) EXPECT_EQ(deductions[i].face, Style(bold));
    }
    const std::vector<Drawn> employer = draw(18);
    ASSERT_EQ(employer.size(), 3u + 12u + 3u);
    EXPECT_EQ(employer[0].text, "Description");
    EXPECT_EQ(employer[1].text, "Current");
    EXPECT_EQ(employer[1].right, c_[1]);
    EXPECT_EQ(employer[2].text, "YTD");
    EXPECT_EQ(employer[3].text, "FUTA");
    EXPECT_EQ(employer[12].text, "Illinois Unemployment");
    EXPECT_EQ(employer[13].text, "27.90");
    EXPECT_EQ(employer[16].text, "100.39");
}

// A deduction withheld earlier in the year that this check does not carry
// (Social Security past its wage base) keeps its row, 0.00 now and its
// year-to-date amount, and the deductions' year-to-date total is the year's
// gross less net.
TEST_F(StubColumns, AnItemWithheldEarlierInTheYearKeepsItsRowAndTheTotalIsTheYears) {
    YTDRecInMemHndl* at = &GLOBALVARIABLES_FIRSTYTD;
    while (*at && (***at).title.utf8() != "Social Security") at = &(***at).next;
    ASSERT_NE(*at, nullptr);
    const SmallInt item = (***at).rec.item;
    const YTDRecInMemHndl dropped = *at;
    *at = (**dropped).next;
    DisposeHandle(reinterpret_cast<Handle>(dropped));
    // Withheld on a check of June in the pay history, the books.
    YTDRecord withheld{};
    withheld.kind = ytdDeduction;
    withheld.item = item;
    withheld.amount = 1143900;
    YTDIndexRec index{};
    index.postingDate = index.otherDate = Day(2026, 6, 5);
    index.checkNumber = 900;
    SmallInt id = 0;
    ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(kEmployee), GLOBALVARIABLES_ALTVREFS[1], {withheld}, index, id),
              noErr);
    const std::vector<Drawn> drawn = draw(17);
    std::vector<std::string> texts;
    for (const Drawn& d : drawn) texts.push_back(d.text);
    const auto row = std::find(texts.begin(), texts.end(), "Social Security");
    ASSERT_NE(row, texts.end()) << ::testing::PrintToString(texts);
    ASSERT_LT(row + 2, texts.end());
    EXPECT_EQ(*(row + 1), "0.00");
    EXPECT_EQ(*(row + 2), "11,439.00");
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3], "Totals");
    EXPECT_EQ(texts.back(), "1,171.46") << "the year's gross less net";
}

// Amounts of a million or more are printed whole, each in its column: no
// two texts of a row run into each other, in the income and deduction columns.
TEST_F(StubColumns, AmountsOfAMillionOrMoreStayInTheirColumns) {
    NEWTYPES_YTDGROSS = 260000000;
    NEWTYPES_YTDNET = 150000000;
    (**lineOf(ytdDeduction, 0)).ytdAmount = 100000000;
    (**lineOf(ytdGeneral, ytdCodeRegular)).ytdAmount = 250000000;
    for (LongInt variable : {14, 17}) {
        SCOPED_TRACE(variable);
        const std::vector<Drawn> drawn = draw(variable);
        bool million = false;
        for (std::size_t a = 0; a < drawn.size(); ++a) {
            million |= drawn[a].text.size() >= 12;  // "1,000,000.00"
            for (std::size_t b = a + 1; b < drawn.size(); ++b) {
                if (drawn[a].baseline != drawn[b].baseline) continue;
                EXPECT_TRUE(drawn[a].right <= drawn[b].left || drawn[b].right <= drawn[a].left)
                    << drawn[a].text << " and " << drawn[b].text;
            }
        }
        EXPECT_TRUE(million) << "the case is not made";
    }
}

// A stub whose every amount is 9,999,999.99, its incomes and deductions
// side by side where a layout puts them for everyday amounts: every text is
// drawn whole, and no two texts run into each other, within a column or
// across the two.
TEST_F(StubColumns, AStubOfTheLargestAmountsDrawsNoTextOverAnother) {
    constexpr LongInt kLargest = 999999999;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        (**h).rec.amount = kLargest;
        (**h).rec.hours = 999999;
        (**h).ytdAmount = kLargest;
    }
    SETPRINTUNIT_GROSSPAY = SETPRINTUNIT_NETPAY = kLargest;
    NEWTYPES_YTDGROSS = NEWTYPES_YTDNET = kLargest;
    TemplateHndl incomes = field(4, 1, 14), deductions = field(4, 1, 16);
    for (auto [f, left] : {std::pair{incomes, 20}, {deductions, 330}}) {
        (**f).rec.top = 100;
        (**f).rec.left = SmallInt(left);
    }
    GLOBALVARIABLES_FIRSTTEMPLATE = chain({incomes, deductions});
    platform::ClearDrawOps(port_);
    SETPRINTUNIT_DRAWDETAILCOLUMN(incomes, 0);
    SETPRINTUNIT_DRAWDETAILCOLUMN(deductions, 0);
    std::vector<platform::DrawOp> texts;
    for (const platform::DrawOp& op : platform::DrawOps(port_))
        if (op.op == "Text") texts.push_back(op);
    ASSERT_GT(std::count_if(texts.begin(), texts.end(), [](const auto& op) { return op.text == "9,999,999.99"; }), 10);
    for (std::size_t a = 0; a < texts.size(); ++a)
        for (std::size_t b = a + 1; b < texts.size(); ++b) {
            const Rect &p = texts[a].rect, &q = texts[b].rect;
            const bool apart = p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
            EXPECT_TRUE(apart) << texts[a].text << " and " << texts[b].text;
        }
}

// ---- Income slots ------------------------------------------------------------------

class IncomeSlots : public CheckFormVariables {
protected:
    void SetUp() override {
        CheckFormVariables::SetUp();
        if (HasFatalFailure()) return;
        // Ten more incomes after the built-in lines (whose third to fifth are
        // zero): twelve with an amount; the last three are grouped. One more
        // income after the deductions is neither numbered nor grouped.
        YTDRecInMemHndl after = lastIncomeLine();
        for (SmallInt i = 0; i < 10; ++i) {
            const std::string title = "Income number " + std::to_string(i);
            after = addLine(after, ytdIncome, i, title.c_str(), 1000 * (i + 1), 1000 * (i + 1), Bits({itHourly}),
                            i == 0 ? Bits({1}) : 0);
            (**after).ytdAmount = 10000 * (i + 1);
        }
        (**after).rec.hours2 = 500;
        addLine(nullptr, ytdIncome, 11, "Late income", 777700);
    }
};

TEST_F(IncomeSlots, FormWithExplanation) {
    TemplateHndl explanation = field(11, 1, 11);
    TemplateHndl slot1 = field(11, 1, 1);
    TemplateHndl slot2 = field(11, 1, 2);
    TemplateHndl slot2ytd = field(11, 2, 2);
    TemplateHndl slot2hours = field(11, 3, 2);
    TemplateHndl slot3 = field(11, 1, 3);
    TemplateHndl slot9ytd = field(11, 2, 9);
    TemplateHndl slot9 = field(11, 1, 9);
    TemplateHndl grouped = field(11, 1, 10);
    TemplateHndl groupedYTD = field(11, 2, 10);
    TemplateHndl groupedHours = field(11, 3, 10);
    TemplateHndl notSlot = field(6, 1, 1, "63.53");
    TemplateHndl list = chain({explanation, slot1, slot2, slot2ytd, slot2hours, slot3, slot9ytd, slot9, grouped,
                               groupedYTD, groupedHours, notSlot});
    SETPRINTUTILS_GETINCOMES(list);
    EXPECT_EQ(text(slot1), "a) 740.00");
    EXPECT_EQ(text(slot2), "b) 138.75");
    EXPECT_EQ(text(slot2ytd), "b) 138.75");
    EXPECT_EQ(text(slot2hours), "b) 5.0");
    // The third line (double overtime) is zero: the first added income takes slot 3.
    EXPECT_EQ(text(slot3), "c) 10.00");
    EXPECT_EQ(text(slot9), "i) 70.00");
    EXPECT_EQ(text(slot9ytd), "i) 770.00");
    // The last three incomes grouped: 80 + 90 + 100, their year to date, their hours.
    EXPECT_EQ(text(grouped), "j) 270.00");
    EXPECT_EQ(text(groupedYTD), "j) 2,970.00");
    EXPECT_EQ(text(groupedHours), "j) 27.5");
    EXPECT_EQ(text(notSlot), "63.53");
    // The explanation names the slots the form shows (1, 2, 3 and 9), the
    // rated one with the rate of its hourly income.
    EXPECT_EQ(SETPRINTUTILS_INCEXPLAINSSTR.utf8(),
              "a)Regular Pay\t;b)Overtime\t;c)Income numb\t\t\t\t\t\t;i)Income numb\t\t;j)GROUPED");
    EXPECT_EQ(SETPRINTUTILS_INCEXPLAINSSTR2.utf8(),
              "a)Regular Pay\t;b)Overtime\t;c)Income numb[10.00/hr]\t\t\t\t\t\t;i)Income numb\t\t;j)GROUPED");
}

TEST_F(IncomeSlots, FormWithoutExplanation) {
    TemplateHndl slot2 = field(11, 1, 2);
    TemplateHndl slot2ytd = field(11, 2, 2);
    TemplateHndl slot5fytd = field(11, 7, 5);
    TemplateHndl slot5 = field(11, 1, 5);
    TemplateHndl stray = field(11, 1, 0, "stale");
    TemplateHndl grouped = field(11, 1, 10);
    TemplateHndl groupedOdd = field(11, 9, 10);
    SETPRINTUTILS_GETINCOMES(chain({slot2, slot2ytd, slot5fytd, slot5, stray, grouped, groupedOdd}));
    EXPECT_EQ(text(slot2), "138.75");
    EXPECT_EQ(text(slot2ytd), "b) 138.75");
    EXPECT_EQ(text(slot5), "30.00");
    EXPECT_EQ(text(slot5fytd), "e) 30.00");
    EXPECT_EQ(text(stray), "0.00");
    EXPECT_EQ(text(grouped), "270.00");
    EXPECT_EQ(text(groupedOdd), "0.00");
    EXPECT_EQ(SETPRINTUTILS_INCEXPLAINSSTR.utf8(), "\t\t\t\t\t\t\t\t\t\t");
}

TEST_F(IncomeSlots, NothingToGroup) {
    // Without the added incomes nothing is grouped: the grouped fields read zero
    // and the explanation names no grouped slot.
    while ((**lastIncomeLine()).rec.kind == ytdIncome) {
        YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD;
        while ((**h).next != lastIncomeLine()) h = (**h).next;
        YTDRecInMemHndl gone = (**h).next;
        (**h).next = (**gone).next;
        DisposeHandle(reinterpret_cast<Handle>(gone));
    }
    TemplateHndl explanation = field(11, 1, 12);
    TemplateHndl slot1 = field(11, 1, 1);
    TemplateHndl slot3 = field(11, 1, 3);
    TemplateHndl grouped = field(11, 1, 10);
    TemplateHndl groupedHours = field(11, 3, 10);
    SETPRINTUTILS_GETINCOMES(chain({explanation, slot1, slot3, grouped, groupedHours}));
    EXPECT_EQ(text(slot1), "a) 740.00");
    EXPECT_EQ(text(slot3), "0.00");
    EXPECT_EQ(text(grouped), "0.00");
    EXPECT_EQ(text(groupedHours), "0.00");
    EXPECT_EQ(SETPRINTUTILS_INCEXPLAINSSTR.utf8(), "a)Regular Pay\t\t\t\t\t\t\t\t\t\t");
}

}  // namespace
