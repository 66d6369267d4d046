// The paycheck preview: the check in memory drawn as a statement into a
// recording port on screen (sections, totals rows, colours, the posted
// check's header, rates, the hours sections) and printed to a PDF with page
// breaks under a repeated page heading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "tests/calc/CheckFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

using namespace checktest;

// What the preview drew as text.
struct Shown {
    std::string text;
    SmallInt h = 0;      // where the text starts
    SmallInt right = 0;  // where it ends
    SmallInt v = 0;      // its baseline
    Style face = 0;
    RGBColor color{};
};

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
// Red, green and blue of the classic eight colours.
constexpr RGBColor kRed{0xDD6B, 0x08C2, 0x06A2};
constexpr RGBColor kGreen{0x0000, 0x8000, 0x11B0};
constexpr RGBColor kBlue{0x0000, 0x0000, 0xD400};
constexpr RGBColor kBlack{0, 0, 0};

std::string Money(LongInt value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, decimals);
    return text.utf8();
}
std::string ShortDate(LongWord seconds) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(seconds, 0, text, nullptr);
    return text.utf8();
}

class PaycheckPreview : public CheckFixture {
protected:
    GrafPtr port = nullptr;
    const LongWord checkDate = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    const LongWord periodEnd = LongWord(platform::MacSeconds(2026, 12, 5, 1, 1, 1));

    void SetUp() override {
        CheckFixture::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        TheDefaults().reportFontName = PStr<32>("Helvetica");
        TheDefaults().reportFontSize = 10;
        GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
        TheTabData().title = Str255("Lopez, Maria");
        GLOBALVARIABLES_TODAYSDATE = checkDate;
        GLOBALVARIABLES_TODAYSDATE2 = periodEnd;
        GLOBALVARIABLES_G_CURRENTMODE = 2;
        port = platform::NewRecordingPort(Rect{0, 0, 1200, 800});
        SetPort(port);
    }
    void TearDown() override {
        platform::DisposePort(port);
        CheckFixture::TearDown();
    }

    // A hand-made line of the check appended to its chain.
    static YTDRecInMemHndl addLine(SmallInt kind, const char* title, LongInt amount, LongInt hours = 0,
                                   LongInt rate = 0, LongInt flags = 0, LongInt typeWord = 0) {
        auto line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
        YTDRecinMem& l = **line;
        l.rec.kind = kind;
        l.rec.amount = amount;
        l.rec.hours = hours;
        l.rec.rate = rate;
        l.rec.empFlags = flags;
        l.rec.typeWord = typeWord;
        l.title = PStr<32>(title);
        YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
        while (*link) link = &(***link).next;
        *link = line;
        return line;
    }

    // Draws the preview into the recording port and gives its texts.
    std::vector<Shown> draw(SmallInt h = 0) {
        platform::ClearDrawOps(port);
        UPDATEER_DRAWPPEZWINDOW(h, 0);
        std::vector<Shown> out;
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Text") out.push_back({op.text, op.from.h, op.to.h, op.from.v, op.face, op.color});
        return out;
    }
    std::vector<platform::DrawOp> rules() const {
        std::vector<platform::DrawOp> out;
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Line") out.push_back(op);
        return out;
    }
    // The first text that reads text; fails the test when there is none.
    static Shown find(const std::vector<Shown>& shown, const std::string& text) {
        for (const Shown& s : shown)
            if (s.text == text) return s;
        ADD_FAILURE() << "\"" << text << "\" is not shown";
        return Shown{};
    }
    // The texts on the line with baseline v, left to right.
    static std::vector<Shown> row(const std::vector<Shown>& shown, SmallInt v) {
        std::vector<Shown> out;
        for (const Shown& s : shown)
            if (s.v == v) out.push_back(s);
        std::sort(out.begin(), out.end(), [](const Shown& a, const Shown& b) { return a.h < b.h; });
        return out;
    }
    // The text ending at x = right on the line v ("" when none).
    static std::string at(const std::vector<Shown>& shown, SmallInt v, SmallInt right) {
        for (const Shown& s : shown)
            if (s.v == v && s.right == right) return s.text;
        return "";
    }
};

// A pay-run check with wage lines (overtime included), one extra income, two
// deductions and one employer contribution, previewed right after its
// calculation and before any posting: every section in order, each line
// with the calculated amount, totals rows, colours and the tips column.
TEST_F(PaycheckPreview, ACalculatedCheckShowsItsSectionsBeforePosting) {
    RecInMemHndl regular = add(kItemGeneral, ytdCodeRegular, "Regular Pay", Bits({itHourly}), Bits({mwNormal}), 18.50, 40);
    (**regular).diff1On = true;
    (**regular).diff1Rate = 2775;
    (**regular).diff1Hours = 5000;
    add(kItemIncome, 0, "Commission", Bits({itCommission}), Bits({mwNormal}), 120.00, 120.00);
    deduction(1, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 6.2);
    deduction(3, "State Tax", Bits({dtState}), Bits({mwGrossPercent}), 4.95);
    employer(0, "Pension Match", Bits({ctPension}), Bits({mwGrossPercent}), 3.0);
    calculate();
    ASSERT_EQ(lines().size(), 5u);
    // Tips reported on the check stand on the social-security line.
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        if ((**h).rec.kind == ytdDeduction && (**h).rec.item == 1) (**h).rec.hours = 1234;
    const CheckLine wage = line(kItemGeneral, ytdCodeRegular), extra = line(kItemIncome, 0),
                    ss = line(kItemDeduction, 1), state = line(kItemDeduction, 3), match = line(kItemEmployer, 0);

    const std::vector<Shown> shown = draw();

    // The headings and names in order, at their places.
    std::vector<std::string> order;
    for (const Shown& s : shown)
        if (s.h == 210 || s.h == 212 || s.h == 219) order.push_back(s.text);
    EXPECT_EQ(order, (std::vector<std::string>{"Income:", "Regular Pay", "Overtime", "Extra Income:", "Commission",
                                               "Deductions:", "Social Security", "State Tax", "Employer Paid:",
                                               "Pension Match"}));
    const Shown income = find(shown, "Income:");
    EXPECT_EQ(income.v, 174) << "the first line on screen without a scroll bar";
    EXPECT_EQ(income.face, Style(bold | underline));
    EXPECT_EQ(at(shown, income.v, 380), "Pay Rate:");
    EXPECT_EQ(at(shown, income.v, 446), "Hours:");
    EXPECT_EQ(at(shown, income.v, 530), "Amount:");
    EXPECT_EQ(at(shown, find(shown, "Deductions:").v, 380), "Tips:");
    EXPECT_EQ(at(shown, find(shown, "Deductions:").v, 446), "Wages:");
    EXPECT_EQ(at(shown, find(shown, "Employer Paid:").v, 380), "");
    EXPECT_EQ(at(shown, find(shown, "Employer Paid:").v, 446), "Wages:");

    // The wage line and its overtime sub-line, in blue.
    const SmallInt wageV = find(shown, "Regular Pay").v;
    EXPECT_EQ(wageV, 186);
    EXPECT_EQ(at(shown, wageV, 380), "18.50");
    EXPECT_EQ(at(shown, wageV, 446), Money(wage.hours, 3));
    EXPECT_EQ(at(shown, wageV, 530), Money(wage.amount, 2));
    const Shown overtime = find(shown, "Overtime");
    EXPECT_EQ(overtime.v, wageV + 12);
    EXPECT_EQ(overtime.face, Style(italic));
    EXPECT_EQ(at(shown, overtime.v, 380), "27.75");
    EXPECT_EQ(find(shown, "/hr").h, 379);
    EXPECT_EQ(at(shown, overtime.v, 446), "5.0");
    EXPECT_EQ(at(shown, overtime.v, 530), Money(wage.diff1Amount, 2));
    for (const Shown& s : row(shown, overtime.v)) {
        if (s.right == 530) {
            EXPECT_TRUE(SameColor(s.color, kBlue));
        }
    }

    // The wage section's totals row: hours and amount, bold, under rules.
    const SmallInt incomeTotals = SmallInt(overtime.v + 12);
    EXPECT_EQ(at(shown, incomeTotals, 446), Money(wage.hours + wage.diff1Hours, 3));
    EXPECT_EQ(at(shown, incomeTotals, 530), Money(wage.amount + wage.diff1Amount, 2));
    EXPECT_EQ(row(shown, incomeTotals).front().face, Style(bold));
    int rulesAtTotals = 0;
    for (const platform::DrawOp& r : rules())
        if (r.from.v == incomeTotals - 9 && r.to.v == incomeTotals - 9) ++rulesAtTotals;
    EXPECT_EQ(rulesAtTotals, 2);
    EXPECT_EQ(find(shown, "Extra Income:").v, incomeTotals + 24) << "a blank line before the next heading";

    // Deductions: the tips of social security only, the wages, amounts in red.
    const SmallInt ssV = find(shown, "Social Security").v, stateV = find(shown, "State Tax").v;
    EXPECT_EQ(at(shown, ssV, 380), "12.34");
    EXPECT_EQ(at(shown, stateV, 380), "") << "no tips column for a state tax";
    EXPECT_EQ(at(shown, ssV, 446), Money(ss.rate, 2));
    EXPECT_EQ(at(shown, ssV, 530), Money(ss.amount, 2));
    EXPECT_EQ(at(shown, stateV, 530), Money(state.amount, 2));
    for (SmallInt v : {ssV, stateV}) {
        for (const Shown& s : row(shown, v)) {
            if (s.right == 530) {
                EXPECT_TRUE(SameColor(s.color, kRed));
            }
        }
    }

    // Their totals row shows the amount only, and so does the employer's.
    const SmallInt deductionTotals = SmallInt(stateV + 12);
    ASSERT_EQ(row(shown, deductionTotals).size(), 1u);
    EXPECT_EQ(at(shown, deductionTotals, 530), Money(ss.amount + state.amount, 2));
    const SmallInt matchV = find(shown, "Pension Match").v;
    EXPECT_EQ(at(shown, matchV, 446), Money(match.rate, 2));
    for (const Shown& s : row(shown, matchV)) {
        if (s.right == 530) {
            EXPECT_TRUE(SameColor(s.color, kGreen));
        }
    }
    ASSERT_EQ(row(shown, matchV + 12).size(), 1u);
    EXPECT_EQ(at(shown, matchV + 12, 530), Money(match.amount, 2));

    // The extra income in blue with its amount; no posted check header.
    EXPECT_EQ(at(shown, find(shown, "Commission").v, 530), Money(extra.amount, 2));
    for (const char* header : {"Number:", "Paycheck date:", "Pay period ending:", "Hours Calculators:"})
        for (const Shown& s : shown) EXPECT_NE(s.text, header);
    EXPECT_TRUE(SameColor(port->rgbFgColor, kBlack)) << "the colour goes back to black";
}

// A check without lines draws nothing; an empty section still takes its
// totals line; the scroll bar moves the whole list by 12 pixels a step.
// A line's name has its room up to the first number drawn on its line: a
// name that fits is drawn whole (a deduction without tips reaches towards its
// wages), a longer one is shortened to end before the number.
TEST_F(PaycheckPreview, LineNamesTakeTheirRoomUpToTheFirstColumn) {
    add(kItemGeneral, ytdCodeRegular, "Regular Pay", Bits({itHourly}), Bits({mwNormal}), 18.50, 40);
    add(kItemIncome, 0, "Holiday Pay Premium", Bits({itCommission}), Bits({mwNormal}), 120.00, 120.00);
    deduction(1, "Social Security Withholding Tax", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 6.2);
    deduction(3, "Illinois Income Tax Withheld", Bits({dtState}), Bits({mwGrossPercent}), 4.95);
    calculate();
    GrafPtr pixels = platform::NewOffscreenPort(Rect{0, 0, 320, 620});
    SetPort(pixels);
    UPDATEER_DRAWPPEZWINDOW(0, 0);
    platform::WritePortPNG(pixels, testsupport::ScreensFolder("payrun") + "/check-line-names.png");
    SetPort(port);
    platform::DisposePort(pixels);

    const std::vector<Shown> shown = draw();
    EXPECT_EQ(find(shown, "Holiday Pay Premium").h, 212);
    bool shortened = false;
    for (const Shown& s : shown) {
        if (s.h != 212) continue;
        // Clear of the first number drawn right of it on its line.
        for (const Shown& n : shown) {
            if (n.v == s.v && n.h > s.h) {
                EXPECT_LT(s.right, n.h) << s.text << " runs into " << n.text;
            }
        }
        if (s.text.rfind("Social Security Withh", 0) == 0 && s.text.size() > 3 &&
            s.text.compare(s.text.size() - 3, 3, "...") == 0)
            shortened = true;
    }
    EXPECT_TRUE(shortened);
    const Shown state = find(shown, "Illinois Income Tax Withheld");
    EXPECT_EQ(state.h, 212) << "drawn whole";
    EXPECT_GT(state.right, 336) << "past the room every line has";
}

TEST_F(PaycheckPreview, EmptyChecksEmptyTotalsAndScrolling) {
    EXPECT_TRUE(draw().empty());

    addLine(ytdGeneral, "Regular Pay", 0, 0, 0);
    addLine(ytdDeduction, "Dues", 500, 0, 10000);
    std::vector<Shown> shown = draw();
    const SmallInt wageV = find(shown, "Regular Pay").v;
    EXPECT_TRUE(row(shown, wageV + 12).empty()) << "both totals 0: an empty line";
    EXPECT_TRUE(row(shown, wageV + 24).empty());
    EXPECT_EQ(find(shown, "Deductions:").v, wageV + 36);

    Rect bounds{40, 40, 600, 700};
    WindowPtr window = NewCWindow(nullptr, &bounds, Str255("Main"), false, documentProc, nullptr, false, 0);
    Rect barRect{0, 0, 300, 16};
    ControlHandle bar = NewControl(window, &barRect, Str255(), false, 3, 0, 10, scrollBarProc, 0);
    TheTabData().scrollBar = bar;
    SetPort(port);
    shown = draw();
    EXPECT_EQ(find(shown, "Income:").v, 174 - 36);
    TheTabData().scrollBar = nullptr;
    DisposeWindow(window);
}

// The posted check's header: its number ("DD" and the other codes), and the
// two dates swapped by the pay-period flag; printing puts the second date
// on a line of its own.
TEST_F(PaycheckPreview, ThePostedCheckHeader) {
    addLine(ytdGeneral, "Regular Pay", 100000, 40000, 25000, Bits({1}));
    const struct {
        LongInt number;
        bool usePP;
        const char* shownNumber;
        const char* firstLabel;
        SmallInt firstX;
        const char* secondLabel;
        SmallInt secondX;
    } cases[] = {
        {1002, false, "1002", "Pay period ending:", 300, "Paycheck date:", 500},
        {-111, false, "DD", "Pay period ending:", 300, "Paycheck date:", 500},
        {-112, true, "EFTPS", "Paycheck date:", 330, "Pay period ending:", 470},
        {-113, true, "Efiled", "Paycheck date:", 330, "Pay period ending:", 470},
    };
    GLOBALVARIABLES_G_CURRENTMODE = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownNumber);
        GLOBALVARIABLES_CHECKNUMBER = c.number;
        GLOBALVARIABLES_USEPP = c.usePP;
        const std::vector<Shown> shown = draw();
        const Shown number = find(shown, "Number:");
        EXPECT_EQ(number.h, 200);
        EXPECT_EQ(number.v, 186);
        EXPECT_EQ(number.face, Style(bold));
        const std::vector<Shown> header = row(shown, 186);
        ASSERT_EQ(header.size(), 6u);
        EXPECT_EQ(header[1].text, c.shownNumber);
        EXPECT_EQ(header[1].h, 250);
        EXPECT_EQ(header[2].text, c.firstLabel);
        EXPECT_EQ(header[2].h, c.firstX);
        EXPECT_EQ(header[3].text, ShortDate(checkDate));
        EXPECT_EQ(header[3].h, 416);
        EXPECT_EQ(header[4].text, c.secondLabel);
        EXPECT_EQ(header[4].h, c.secondX);
        EXPECT_EQ(header[5].text, ShortDate(periodEnd));
        EXPECT_EQ(header[5].h, 591);
        EXPECT_EQ(find(shown, "Income:").v, 186 + 24);
    }

    // Printed (a posted check from Pay History): the page heading, then the
    // header from y = 135 with the second date on the next line.
    GLOBALVARIABLES_G_CURRENTMODE = -7;
    GLOBALVARIABLES_USEPP = false;
    GLOBALVARIABLES_CHECKNUMBER = 1002;
    UPDATEER_G_PPPAGERECT = Rect{-18, -18, 774, 574};
    const std::vector<Shown> shown = draw(1);
    const Shown title = find(shown, "Lopez, Maria paycheck preview");
    EXPECT_EQ(title.v, 10);
    EXPECT_EQ(title.h, 296 - (title.right - title.h) / 2);
    const Shown printedOn = find(shown, "Printed on: " + ShortDate(LongWord(platform::MacSeconds(2026, 12, 12))));
    EXPECT_EQ(printedOn.v, 30);
    EXPECT_EQ(find(shown, "Number:").v, 147);
    const Shown second = find(shown, "Paycheck date:");
    EXPECT_EQ(second.h, 300);
    EXPECT_EQ(second.v, 159);
    EXPECT_EQ(find(shown, ShortDate(periodEnd)).h, 416);
    EXPECT_EQ(find(shown, "Income:").v, 159 + 24);
}

// The rate of a wage line: three implied decimals (at least two shown) on
// the pay-run tabs, two on the Pay History tab and while a check is
// reprinted; its unit after the column.
TEST_F(PaycheckPreview, TheRateIsReadByTheTab) {
    addLine(ytdGeneral, "Regular Pay", 100000, 40000, 18525, Bits({1}));
    addLine(ytdGeneral, "Piece Work", 5000, 100000, 50, Bits({18}));
    const struct {
        SmallInt mode;
        bool reprinting;
        const char* rate;
        const char* pieceRate;
    } cases[] = {
        {2, false, "18.525", "0.05"},
        {9, false, "18.525", "0.05"},
        {4, false, "185.25", "0.50"},
        {2, true, "185.25", "0.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.reprinting ? " reprinting" : ""));
        GLOBALVARIABLES_G_CURRENTMODE = c.mode;
        GLOBALVARIABLES_IMREPRINTINGACHECK = c.reprinting;
        const std::vector<Shown> shown = draw();
        const SmallInt v = find(shown, "Regular Pay").v;
        EXPECT_EQ(at(shown, v, 380), c.rate);
        EXPECT_EQ(find(shown, "/hr").v, v);
        const SmallInt pieceV = find(shown, "Piece Work").v;
        EXPECT_EQ(at(shown, pieceV, 380), c.pieceRate);
        EXPECT_EQ(find(shown, "/unt").h, 379);
        EXPECT_EQ(at(shown, pieceV, 446), "100.0");
    }
}

// The vacation hours of the check (with the hours accumulator option) and,
// for a posted check, the hours calculators from its index.
TEST_F(PaycheckPreview, HoursSections) {
    addLine(ytdGeneral, "Regular Pay", 100000, 40000, 25000);
    GLOBALVARIABLES_CURRENTVACATION = NewHandleClear(sizeof(VCHoursRec));
    (**TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION)).accrued = 3250;
    (**TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION)).used = 8000;
    GLOBALVARIABLES_EMPLOYEEVACATION = NewHandleClear(sizeof(VacationRec));
    (**TypedHandle<VacationRec>(GLOBALVARIABLES_EMPLOYEEVACATION)).amounts[0][0] = 40000;
    GLOBALVARIABLES_THECURRENTYTDINDEX = NewHandleClear(sizeof(YTDIndexRec));
    YTDIndexRec& index = **TypedHandle<YTDIndexRec>(GLOBALVARIABLES_THECURRENTYTDINDEX);
    index.hours[0] = {0, 325, 8000, 4125};
    index.hours[1] = {0, 100, 0, 900};
    index.hours[3] = {0, 50, 2000, 600};

    // Without the option nothing of it shows.
    for (const Shown& s : draw()) EXPECT_NE(s.text, "Hours Accumulator:");

    TheDefaults().prefFlags = Bits({pfHoursAccumulator});
    const struct {
        SmallInt mode;
        const char* available;  // shown as the third column's heading too
    } cases[] = {{2, "43.25"}, {9, "43.25"}, {4, "40.0"}, {1, "40.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        GLOBALVARIABLES_G_CURRENTMODE = c.mode;
        const std::vector<Shown> shown = draw();
        const SmallInt heading = find(shown, "Hours Accumulator:").v;
        EXPECT_EQ(at(shown, heading, 380), "Earned:");
        EXPECT_EQ(at(shown, heading, 530), c.mode == 1 ? "" : "Available:");
        // Its name has room enough before the first column.
        const SmallInt v = SmallInt(heading + 12);
        ASSERT_FALSE(row(shown, v).empty());
        EXPECT_EQ(row(shown, v).front().h, 212);
        EXPECT_EQ(row(shown, v).front().text, "Vacation hours:");
        EXPECT_EQ(at(shown, v, 380), "3.25");
        EXPECT_EQ(at(shown, v, 446), "8.0");
        EXPECT_EQ(at(shown, v, 530), c.available);
        bool calculators = false;
        for (const Shown& s : shown) calculators |= s.text == "Hours Calculators:";
        EXPECT_EQ(calculators, c.mode == 4);
        if (c.mode != 4) continue;
        const SmallInt calc = find(shown, "Hours Calculators:").v;
        EXPECT_EQ(calc, v + 24);
        const struct {
            const char* name;
            const char* earned;
            const char* taken;
            const char* available;
        } rows[] = {{"Vacation", "3.25", "8.0", "41.25"}, {"Sick", "1.00", "0.0", "9.00"},
                    {"Personal Time", "0.50", "2.0", "6.00"}};
        SmallInt rowV = SmallInt(calc + 12);
        for (const auto& r : rows) {
            EXPECT_EQ(find(shown, r.name).v, rowV);
            EXPECT_EQ(at(shown, rowV, 380), r.earned);
            EXPECT_EQ(at(shown, rowV, 446), r.taken);
            EXPECT_EQ(at(shown, rowV, 530), r.available);
            rowV = SmallInt(rowV + 12);
        }
    }
}

// Printing a check with more lines than a page holds: a PDF of two pages;
// the second begins with the page heading and goes on at y = 135.
TEST_F(PaycheckPreview, PrintingBreaksPagesUnderARepeatedHeading) {
    platform::SetPrintFolder(home() + "/Printed");
    for (int k = 1; k <= 60; ++k) {
        const std::string name = "Line " + std::to_string(k);
        addLine(ytdGeneral, name.c_str(), 1000 * k, 1000, 10000, Bits({1}));
    }
    GLOBALVARIABLES_G_CURRENTMODE = -6;
    PMPrintSettings settings = nullptr;
    UPDATEER_G_PPPAGERECT = CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    UPDATEER_DRAWPPEZWINDOW(1, 0);
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    SetPort(port);
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());

    const std::optional<pdfprobe::PdfInfo> info = pdfprobe::Probe(pdf);
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info->pages, 2);
    // Page 2 as words with their boxes: the heading, then the lines from the
    // one that did not fit on page 1 on, the first at baseline 135 (the page
    // is drawn with local y = PDF y).
    int exitCode = 0;
    const std::optional<std::string> words =
        pdfprobe::Run({"pdftotext", "-bbox", "-f", "2", "-l", "2", pdf, "-"}, &exitCode);
    ASSERT_TRUE(words.has_value());
    ASSERT_EQ(exitCode, 0);
    EXPECT_NE(words->find(">preview<"), std::string::npos);
    EXPECT_NE(words->find(">Printed<"), std::string::npos);
    EXPECT_EQ(words->find(">Income:<"), std::string::npos) << "sections are not repeated";
    // The first "Line" word on page 2 and its box.
    const std::size_t first = words->find(">Line<");
    ASSERT_NE(first, std::string::npos);
    const std::size_t open = words->rfind("<word", first);
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    ASSERT_EQ(std::sscanf(words->c_str() + open, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin,
                          &yMin, &xMax, &yMax),
              4);
    EXPECT_LT(yMin, 135.0);
    EXPECT_GT(yMax, 135.0);
    EXPECT_LT(yMax, 140.0);
    EXPECT_NEAR(xMin, 211.0, 1.0);
    // Page 1 held the lines down to the page limit (792 - 20): the heading at
    // 135 and the lines from 147, 12 apart.
    const std::size_t number = words->find('>', words->find("<word", first + 1)) + 1;
    const int continuing = std::atoi(words->c_str() + number);
    EXPECT_EQ(continuing, 1 + (772 - 147) / 12 + 1);
}

}  // namespace
