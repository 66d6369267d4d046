// Form templates and page printing: the shipped W-2 templates, the menu of
// the templates of a form kind, the page alignment dialog, a W-2 sheet drawn
// from two queued W-2s with every box at its template position, the 1099
// sheets counted by the template's own forms per sheet, and the W-3 drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "layout/LayoutWriter.h"
#include "layout/TemplateFiles.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/yearend/ReportsFixture.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/FormTemplates.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace {

using namespace yearend;
using yearendtest::Ten99;
using yearendtest::W2;

TEST(FormTemplateRules, CopyDigitsRightAlignmentAndSheetCounts) {
    // In each of these samples the copy digit is the last character, and a text without a digit
    // gives 0. PerCopyIndex must always yield a usable copy, so both 0 and the out-of-range 7
    // become 1.
    struct Digit {
        const char* format;
        SmallInt digit, perCopy;
    } digits[] = {{"00000.001", 1, 1}, {"Text 4", 4, 4}, {"X7", 7, 1}, {"", 0, 1}, {"abc", 0, 1}};
    for (const Digit& d : digits) {
        SCOPED_TRACE(d.format);
        EXPECT_EQ(CopyDigit(d.format), d.digit);
        EXPECT_EQ(PerCopyIndex(d.format), d.perCopy);
        EXPECT_EQ(W2REPORTS_VALIDINDEX(Str255(d.format), d.digit), true);
    }
    // The third value matters for the 1099 rows: the same variable 21 is left-aligned for kind 1
    // and right-aligned for kind 3, because a field number means something different on each kind
    // of form.
    struct Aligned {
        SheetKind kind;
        int variable, which;
        bool right;
    } aligned[] = {{SheetKind::W2, 19, 0, true},         {SheetKind::W2, 16, 0, false}, {SheetKind::W2, 50, 0, true},
                   {SheetKind::W2, 49, 0, false},        {SheetKind::W3, 22, 0, true},  {SheetKind::W3, 23, 0, false},
                   {SheetKind::Form1096, 10, 0, true},   {SheetKind::Form1096, 9, 0, false},
                   {SheetKind::Form1099, 21, 1, false},  {SheetKind::Form1099, 21, 3, true}};
    for (const Aligned& a : aligned) EXPECT_EQ(RightAligned(a.kind, a.variable, a.which), a.right) << a.variable;

    // Five forms: 3, 2 and 5 sheets on the three passes; the records of a sheet.
    EXPECT_EQ(SheetCount(5, 2, 1), 3);
    // Pass 2, like pass 1, rounds up: five forms at four a sheet need two sheets. Pass 3 ignores
    // the forms per sheet and uses one sheet for each form, hence five below.
    EXPECT_EQ(SheetCount(5, 4, 2), 2);
    EXPECT_EQ(SheetCount(5, 1, 3), 5);
    EXPECT_EQ(SheetCount(0, 2, 1), 0);
    EXPECT_EQ(SheetCount(4, 0, 1), 0) << "a template without data fields prints nothing";
    // Records count from 1. Two earlier sheets of two forms hold records 1 to 4, so the first copy
    // of sheet 3 shows (3 - 1) × 2 + 1 = 5.
    EXPECT_EQ(SheetRecord(3, 1, 1, 2), 5);
    // Record 6 is past the five forms of the example. SheetRecord isn't told how many forms there
    // are, so the bound has to be checked where the record is fetched.
    EXPECT_EQ(SheetRecord(3, 2, 1, 2), 6);
    EXPECT_EQ(SheetRecord(3, 2, 3, 2), 3) << "the employee pass shows one form in every copy";
}

TEST(FormTemplateRules, PatternsMatchIgnoringCase) {
    // The pattern may stand anywhere in the text, but all of it must be there: "W2 Federa" fails
    // by one letter. An empty pattern matches nothing, and a non-ASCII letter in front doesn't
    // disturb the search.
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {{"My w3 form", "W3", true},   {"W2 Federal", "W2 Federal", true}, {"W2 Federa", "W2 Federal", false},
                 {"1096", "1096", true},       {"W2 Employee", "W3", false},      {"W3", "", false},
                 {"Éw2 copy", "W2", true}};
    for (const Case& c : cases) EXPECT_EQ(W2REPORTS_STRINGMATCHES(Str255(c.text), Str255(c.pattern)), c.match) << c.text;
}

// A template's variable number is not the W-2 field number; W2ItemValue translates one into the
// other. Variable 19 gives the wages, which are field 9 of the form, and variable 16 gives the
// SSN, which is field 5.
TEST(FormTemplateRules, W2ItemValuesComeFromTheirBoxes) {
    FormTexts form;
    form.text[kW2Wages] = "1000.00";
    form.text[kW2FirstName] = "Maria\rJ";
    form.text[kW2SSN] = "123-45-6789";
    form.check[kW2CheckRetirement] = true;
    // A box value needs both kind and group to be kFormW2Field. An item with 199 in both keeps its
    // own text, while the last two rows lose "old" and come back empty. The first name stops at
    // its carriage return, so "Maria\rJ" gives "Maria", and a checked box gives "X".
    struct Case {
        SmallInt kind, group;
        LongInt variable;
        const char* value;
        const char* expected;
    } cases[] = {{kFormW2Field, kFormW2Field, 19, "", "1000.00"}, {kFormW2Field, kFormW2Field, 17, "", "Maria"},
                 {kFormW2Field, kFormW2Field, 16, "", "123-45-6789"}, {kFormW2Field, kFormW2Field, 7, "", "X"},
                 {kFormW2Field, kFormW2Field, 8, "", ""},            {kFormW2Field, kFormW2Field, 42, "", ""},
                 {kFormW2Field, kFormW2Field, 51, "", ""},           {199, 199, 0, "Copy B", "Copy B"},
                 {199, 0, 19, "old", ""},                            {kFormDataField, 0, 19, "old", ""}};
    for (const Case& c : cases) {
        // The record starts zeroed, so the result depends on nothing but the four members set
        // here.
        TemplateRec rec{};
        rec.kind = c.kind;
        rec.group = c.group;
        rec.itemNumber = c.variable;
        rec.nameText = PStr<50>(c.value);
        EXPECT_EQ(W2ItemValue(rec, form), c.expected) << c.kind << "/" << c.variable;
    }
}

// ---- With the sample installation -------------------------------------------------------

class FormTemplates : public yearendtest::SampleCompanyReports {
protected:
    void SetUp() override {
        SampleCompanyReports::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this test
        // the code below would carry on with a sample company that was never set up.
        if (HasFatalFailure()) return;
        forms = GLOBALVARIABLES_ALTVREFS[kGovernmentFormsSlot];
        ASSERT_NE(forms, 0) << "the government forms folder";
    }
    void TearDown() override {
        if (port) platform::DisposePort(port);
        // The page offsets are globals that shift whatever is printed. The sheet test leaves them
        // at -10 and 5, which would move the pages of later tests.
        W2REPORTS_VADJUSTMENT = W2REPORTS_HADJUSTMENT = 0;
        SampleCompanyReports::TearDown();
    }

    // A recording port of a Letter page, current.
    void recordPage() {
        // A fresh port for each page means texts() returns what was drawn on that page and nothing
        // older. The size is 11 by 8.5 inches at 72 points, given as bottom 792 and right 612, and
        // the print routines draw into whichever port is current.
        if (port) platform::DisposePort(port);
        port = platform::NewRecordingPort(Rect{0, 0, 792, 612});
        SetPort(port);
    }
    std::vector<platform::DrawOp> texts() const {
        // Keeps the drawing order, on which the 1099 test relies when it compares whole lists of
        // names.
        std::vector<platform::DrawOp> out;
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Text") out.push_back(op);
        return out;
    }
    static std::vector<TemplateRec> loaded() {
        std::vector<TemplateRec> out;
        // Walks the linked list of template handles and copies each record out, so the result
        // stays usable after another template has been read.
        for (TemplateHndl i = LoadedFormTemplate(); i; i = (**i).next) out.push_back((**i).rec);
        return out;
    }
    // The line height and the width of text in an item's font.
    static SmallInt lineHeight(const TemplateRec& rec) {
        // Sets the font in the current port and leaves it set. Callers depend on that: a
        // StringWidth after this call measures in the item's own font, so the two must stay in
        // this order. The result is ascent plus leading, the distance from an item's top to its
        // first baseline.
        SmallInt family = 0;
        GetFNum(Str255(rec.fontName), &family);
        TextFont(family);
        TextSize(rec.fontSize);
        TextFace(Style(uint8_t(rec.fontStyle)));
        FontInfo info{};
        GetFontInfo(&info);
        return SmallInt(info.ascent + info.leading);
    }

    LongInt forms = 0;
    GrafPtr port = nullptr;
};

TEST_F(FormTemplates, TheShippedW2TemplatesAreListedAndRead) {
    MenuRef menu = NewMenu(1227, Str255("Forms"));
    // The pattern is lower case and the file names are not, so this covers the case-blind match as
    // well. The W3 template in the same folder must not appear.
    W2REPORTS_BUILDFILELIST(forms, menu, Str255("w2"));
    std::vector<std::string> names;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 name;
        GetMenuItemText(menu, i, name);
        names.push_back(name.utf8());
    }
    DisposeMenu(menu);
    EXPECT_EQ(names, (std::vector<std::string>{"W2 Employee", "W2 Employer", "W2 Federal"}));

    // The loaded check form stays while a form template is read.
    const TemplateHndl checkForm = GLOBALVARIABLES_FIRSTTEMPLATE;
    W2REPORTS_READW2TEMP(Str255("W2 Federal"), forms);
    // The same handle as before shows that reading a form template neither frees nor replaces the
    // check form, which is held in a list of its own.
    EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, checkForm);
    EXPECT_DOUBLE_EQ(W2REPORTUTILS_W2PAGEHT, 11.0);
    EXPECT_DOUBLE_EQ(W2REPORTUTILS_W2PAGEWD, 8.5);
    // Two forms a sheet, each with every box of today's W-2.
    std::map<SmallInt, std::vector<LongInt>> byCopy;
    // The digit in an item's label says which copy on the sheet it belongs to, and its item number
    // says which box it shows. Grouping by the digit gives one list of boxes per copy.
    for (const TemplateRec& rec : loaded())
        if (rec.kind == kFormW2Field) byCopy[CopyDigit(rec.label.bytes())].push_back(LongInt(rec.itemNumber));
    ASSERT_EQ(byCopy.size(), 2u);
    for (auto& [copy, variables] : byCopy) {
        // binary_search below needs sorted input, and the items come in the order of the template
        // list.
        std::sort(variables.begin(), variables.end());
        for (LongInt v : {2, 3, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 30, 32, 33,
                          35, 37, 39, 40, 41, 43, 45, 46, 47, 48, 49, 50})
            EXPECT_TRUE(std::binary_search(variables.begin(), variables.end(), v)) << "copy " << copy << " var " << v;
    }
    // The four-up sheets hold four copies; the W-3 has its summary fields.
    for (const char* name : {"W2 Employer", "W2 Employee"}) {
        W2REPORTS_READW2TEMP(Str255(name), forms);
        // Copies are numbered from 1, so the highest digit found is the number of copies on the
        // sheet.
        SmallInt highest = 0;
        for (const TemplateRec& rec : loaded())
            if (rec.kind == kFormW2Field) highest = std::max(highest, CopyDigit(rec.label.bytes()));
        EXPECT_EQ(highest, 4) << name;
    }
    V11W2REPORTS_READW2TEMP(Str255("W3"), forms);
    EXPECT_EQ(Forms1099PerSheet(), 1);
    // A missing or empty name leaves no template.
    W2REPORTS_READW2TEMP(Str255("No Such Form"), forms);
    // The failed read must also drop the W-3 that was loaded just before. A template that stayed
    // behind would be printed in place of the one asked for.
    EXPECT_EQ(LoadedFormTemplate(), nullptr);
    W2REPORTS_READW2TEMP(Str255(), forms);
    EXPECT_EQ(LoadedFormTemplate(), nullptr);
}

TEST_F(FormTemplates, TheMenuListsOnlyTemplateFilesWhoseNamesHoldThePattern) {
    // Of the four items made here, three must be left out although their names hold "W3": a
    // folder, a file of the check layout type and a file of another creator. "old w3 copy" has the
    // right type and creator, and its pattern sits in lower case in the middle of the name.
    LongInt sub = 0;
    ASSERT_EQ(DirCreate(0, forms, Str255("W3 Folder"), &sub), noErr);
    ASSERT_EQ(HCreate(0, forms, Str255("old w3 copy"), kLayoutCreator, kReportLayoutType), noErr);
    ASSERT_EQ(HCreate(0, forms, Str255("W3 Check"), kLayoutCreator, kFormLayoutType), noErr);
    ASSERT_EQ(HCreate(0, forms, Str255("W3 Text"), FourCC("ttxt"), kReportLayoutType), noErr);
    MenuRef menu = NewMenu(1227, Str255("Forms"));
    V11W2REPORTS_BUILDFILELIST(forms, menu, Str255("W3"));
    std::vector<std::string> names;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 name;
        GetMenuItemText(menu, i, name);
        names.push_back(name.utf8());
    }
    DisposeMenu(menu);
    EXPECT_EQ(names, (std::vector<std::string>{"old w3 copy", "W3"}));
}

TEST_F(FormTemplates, PageAlignChangesTheOffsetsOnOKOnly) {
    SmallInt v = 0, h = 0;
    user.clear();
    // Item 10 is the vertical direction that is on at the start, and 9 the opposite one, which
    // makes the offset negative. The first text goes into the vertical field without a click, item
    // 12 is the horizontal field, item 15 its positive direction and item 1 is OK. The script has
    // to be ready before the call below, which doesn't return until the dialog closes.
    user.waitDialog(kAlignDialogID)
        .expectItemValue(10, 1)
        .type("10")
        .clickItem(9)
        .clickItem(12)
        .type("5")
        .clickItem(15)
        .screenshot(testsupport::ScreensFolder("yearend") + "/page-align.png")
        .clickItem(1);
    W2REPORTS_GETADJUSTMENTS(v, h);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(v, -10);
    EXPECT_EQ(h, 5);

    user.clear();
    // The dialog opens again with -10 split into the text "10" and direction button 9, so the sign
    // never shows in the field. Choosing button 10 and then Cancel, item 2, must leave both
    // offsets as they were.
    user.waitDialog(kAlignDialogID)
        .expectItemText(7, "10")
        .expectItemValue(9, 1)
        .expectItemValue(15, 1)
        .clickItem(10)
        .clickItem(2);
    // The V11 routine must show the same dialog and keep to the same rules.
    V11W2REPORTS_GETADJUSTMENTS(v, h);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(v, -10);
    EXPECT_EQ(h, 5);
}

// The points typed: a whole number from 0 to 999 each way (empty is 0); the
// direction is the buttons'. Anything else is named, the dialog stays with
// the text selected, and Cancel then keeps the offsets.
TEST_F(FormTemplates, PageAlignReadsThePointsStrictly) {
    // Item 7 is the vertical field and item 12 the horizontal one. Anything but digits is refused,
    // even forms that a lenient number parser would take, such as "1e5", "0x10" or "12abc". Spaces
    // around a number are allowed, and a lone space counts as empty.
    struct Case {
        DialogItemIndex item;
        const char* typed;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {7, "1,2,3", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "12.345", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "-5", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "--1", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "1e5", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "99999999999", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "0x10", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "12abc", "The vertical adjustment must be a whole number from 0 to 999."},
        {7, "1000", "The vertical adjustment must be a whole number from 0 to 999."},
        {12, "12abc", "The horizontal adjustment must be a whole number from 0 to 999."},
        {12, "-5", "The horizontal adjustment must be a whole number from 0 to 999."},
        {7, "", nullptr},
        {7, " ", nullptr},
        {12, " 999 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.typed + "\"");
        // 3 and 4 differ from each other and from every accepted result, so a change to the wrong
        // offset, or one made despite a refusal, can't go unnoticed.
        SmallInt v = 3, h = 4;
        user.clear();
        // Selects the whole text once the dialog is in front, so that typing replaces the preset 3
        // or 4 and isn't added to it.
        user.waitDialog(kAlignDialogID).then([item = c.item] {
            SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        // Typing nothing would leave the preset number in the field, so the empty case removes the
        // selected text with the delete key.
        if (*c.typed)
            user.type(c.typed);
        else
            user.key("delete");
        user.clickItem(1);
        // After the alert is dismissed the dialog must still be open with the refused text in
        // place. Cancel then closes it; otherwise the call below would have no way to end.
        if (c.message) user.alertButton(1).expectItemText(c.item, c.typed).clickItem(2);
        W2REPORTS_GETADJUSTMENTS(v, h);
        EXPECT_TRUE(user.finished());
        if (c.message) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_EQ(user.lastAlert()->texts.front(), c.message);
            EXPECT_EQ(v, 3);
            EXPECT_EQ(h, 4);
        } else if (c.item == 7) {
            // The accepted vertical entries are both blank, so they give 0 and leave the
            // horizontal 4 untouched. The horizontal entry " 999 " gives 999 and leaves the
            // vertical 3.
            EXPECT_EQ(v, 0);
            EXPECT_EQ(h, 4);
        } else {
            EXPECT_EQ(v, 3);
            EXPECT_EQ(h, 999);
        }
    }
}

TEST_F(FormTemplates, AW2SheetPutsEachBoxAtItsTemplatePosition) {
    // The pairs are W-2 field numbers and texts. The first form has fourteen fields and the second
    // nine, and the count of 23 further down depends on that. Both have the same first two
    // employer lines, while "Springfield, IL  62702" occurs in one of them.
    const W2QData forms2[2] = {
        W2({{5, "123-45-6789"}, {9, "41234.56"}, {8, "4100.00"}, {2, "Sample Company\r12 Main St\rSpringfield, IL  62701"},
            {3, "36-1234567"}, {18, "Maria"}, {34, "Lopez"}, {35, "4 Oak Ave\rSpringfield, IL  62702"},
            {16, "D 10.00\rD 5.00"}, {21, "IL"}, {4, "IL-0012345"}, {32, "D"}, {17, "600.00"}, {1, "500"}}),
        W2({{5, "987-65-4321"}, {9, "52000.00"}, {8, "5300.00"}, {2, "Sample Company\r12 Main St"}, {18, "James"},
            {34, "Carter"}, {21, "IL"}, {4, "IL-0012345"}, {19, "2574.00"}}),
    };
    W2REPORTS_READW2TEMP(Str255("W2 Federal"), forms);
    ASSERT_NE(LoadedFormTemplate(), nullptr);
    // Box-14 code letter 1 of the mapping is a lower-case d.
    SetBox14Code(W2REPORTUTILS_THEW2MATCH, 1, "d");
    // Printing adds the box-14 amounts to this global array in cents, so it has to start from
    // zero. D 10.00 and D 5.00 make 1000 + 500 = 1500 in entry 1.
    std::fill(std::begin(W2REPORTUTILS_THESUBTOTALS), std::end(W2REPORTUTILS_THESUBTOTALS), 0);
    W2REPORTS_VADJUSTMENT = -10;
    W2REPORTS_HADJUSTMENT = 5;
    recordPage();
    // Each W-2 is written into the items of its copy in the loaded template, and the print call
    // then draws that template. Reading, filling and printing must therefore happen in this order,
    // and a newly read template has to be filled again.
    for (SmallInt copy = 1; copy <= 2; ++copy) W2REPORTS_FILLONEW2PAGE(forms2[copy - 1], copy, false, false);
    W2REPORTS_PRINTONEFROMQUEUE(false, true, 2);
    const std::vector<platform::DrawOp> drawn = texts();

    int checked = 0;
    for (const TemplateRec& rec : loaded()) {
        if (rec.kind != kFormW2Field) continue;
        // Copy digits count from 1 and the array from 0, so copy 1 is checked against the first
        // W-2.
        const SmallInt copy = CopyDigit(rec.label.bytes());
        const std::string value = W2ItemValue(rec, FormFromW2QData(forms2[copy - 1]));
        const LongInt v = rec.itemNumber;
        // Multi-line boxes: the first line.
        const std::string first = value.substr(0, value.find('\r'));
        // A box without a value has no text to look for. The count after the loop makes sure that
        // this way out doesn't skip everything.
        if (first.empty()) continue;
        SCOPED_TRACE("copy " + std::to_string(copy) + " variable " + std::to_string(v) + " " + first);
        const SmallInt lh = lineHeight(rec);
        // The vertical offset of -10 moves the item up: with top 100 and a line height of 12 the
        // baseline is expected at 102.
        const SmallInt baseline = SmallInt(rec.top - 10 + lh);
        // Variables 17 and 39 are looked for at the left edge, whatever RightAligned says of them.
        const bool right = RightAligned(SheetKind::W2, int(v)) && v != 17 && v != 39;
        // A right-aligned value must end where the item's sample label would end, so its right
        // edge is the left edge plus the 5-point offset plus the label's width. StringWidth
        // measures in the font that lineHeight has just set. Other values must start at the left
        // edge plus 5.
        const auto at = std::find_if(drawn.begin(), drawn.end(), [&](const platform::DrawOp& op) {
            if (op.text != first || op.from.v != baseline) return false;
            return right ? op.to.h == rec.left + 5 + StringWidth(Str255(rec.label)) : op.from.h == rec.left + 5;
        });
        EXPECT_NE(at, drawn.end());
        ++checked;
    }
    // 14 boxes from the first W-2 and 9 from the second. A lower number means that the loop passed
    // over boxes it should have checked.
    EXPECT_EQ(checked, 23) << "the boxes the two W-2s fill";
    // Multi-line boxes: each line one line height lower.
    for (const char* second : {"12 Main St", "Springfield, IL  62702", "D 5.00"})
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [&](const platform::DrawOp& op) { return op.text == second; }),
                  second == std::string("12 Main St") ? 2 : 1)
            << second;
    // The box-14 sums: both D lines add to entry 1, nothing to the others.
    EXPECT_EQ(W2REPORTUTILS_THESUBTOTALS[1], 1500);
    EXPECT_EQ(W2REPORTUTILS_THESUBTOTALS[2], 0);
    EXPECT_EQ(W2REPORTUTILS_THESUBTOTALS[3], 0);

    // A blank second copy prints nothing of the second W-2.
    W2REPORTS_BLANKONEW2PAGE(2, false);
    // Throws away the drawing of the full sheet, which did contain Carter, so the loop below sees
    // just the second print.
    platform::ClearDrawOps(port);
    W2REPORTS_PRINTONEFROMQUEUE(false, false, 1);
    for (const platform::DrawOp& op : texts()) {
        EXPECT_NE(op.text, "Carter");
        EXPECT_NE(op.text, "52000.00");
    }
}

TEST_F(FormTemplates, APrintedW2SheetShowsBothForms) {
    queueW2s({W2({{5, "123-45-6789"}, {9, "41234.56"}, {18, "Maria"}, {34, "Lopez"}, {2, "Sample Company\r12 Main St"},
                  {35, "4 Oak Ave\rSpringfield, IL  62702"}, {21, "IL"}, {4, "IL-0012345"}, {20, "41234.56"},
                  {19, "2041.10"}, {32, "D"}, {17, "600.00"}, {16, "DD 120.00"}}),
              W2({{5, "987-65-4321"}, {9, "52000.00"}, {18, "James"}, {34, "Carter"}, {2, "Sample Company\r12 Main St"},
                  {35, "9 Elm St\rSpringfield, IL  62704"}})});
    std::vector<W2QData> queue;
    ASSERT_TRUE(ReadW2Queue(queue));
    // Two queued forms fill the two-up federal sheet, but just half of the four-up employer sheet.
    for (const char* name : {"W2 Federal", "W2 Employer"}) {
        SCOPED_TRACE(name);
        W2REPORTS_READW2TEMP(Str255(name), forms);
        PMPrintSettings settings = nullptr;
        // The print window supplies the settings, the next call opens the document and makes its
        // page the current port, and the closing call writes the PDF. Drawing has to happen
        // between the last two.
        ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
        CARBONSUPPORT_READYPRINTINGSETPORT(settings);
        // Copies beyond the end of the queue are blanked, so on the four-up sheet copies 3 and 4
        // carry no form's values. The index is safe because the size is tested first.
        for (SmallInt copy = 1; copy <= 4; ++copy)
            if (copy <= SmallInt(queue.size()))
                W2REPORTS_FILLONEW2PAGE(queue[std::size_t(copy - 1)], copy, false, false);
            else
                W2REPORTS_BLANKONEW2PAGE(copy, false);
        W2REPORTS_PRINTONEFROMQUEUE(false, true, 1);
        CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
        ASSERT_FALSE(platform::LastPrintedPDF().empty());
        const std::string png = testsupport::ScreensFolder("yearend") + "/" +
                                (std::string(name) == "W2 Federal" ? "w2-federal-sheet" : "w2-employer-sheet");
        // The picture is for looking at; the checks below work on the text taken from the PDF.
        int exitCode = 0;
        pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-f", "1", "-singlefile", platform::LastPrintedPDF(), png},
                      &exitCode);
        const auto text = pdfprobe::Text(platform::LastPrintedPDF());
        // The skip ends the whole test, so the second template isn't printed either when pdftotext
        // is missing.
        if (!text) GTEST_SKIP() << "pdftotext is not installed";
        // pdftotext ends each page with a form feed, so one form feed means one page.
        EXPECT_EQ(std::count(text->begin(), text->end(), '\f'), 1) << "one page";
        for (const char* shown : {"123-45-6789", "987-65-4321", "41234.56", "52000.00", "Lopez", "Carter", "4 Oak Ave",
                                  "IL-0012345", "DD 120.00", "600.00"})
            EXPECT_NE(text->find(shown), std::string::npos) << shown;
    }
}

TEST_F(FormTemplates, A1099RunPrintsEachFormOnceWithTheTemplatesCopyCount) {
    // A 1099 template of two forms a sheet: the recipient's name in each copy.
    ASSERT_EQ(WriteLayoutFile(Str255("1099 Misc Two Up"), forms, kReportLayoutType, yearendtest::TwoUpRecipientTemplate()), noErr);
    // Form n has the name "Rn", the amount n × 1000 and an ID that ends in n, so a printed value
    // shows which record it came from.
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(Write1099QueueRecord(kMiscQueueName,
                                         Ten99({{k1099RecipientName, "R" + std::to_string(n)}, {k1099Payer, "Sample Company\r12 Main St"},
                                                {kMiscNonemployee, std::to_string(1000 * n) + ".00"}, {k1099RecipientID, "999-00-000" + std::to_string(n)}}),
                                         -1));
    // The V11 routines take the queue and the kind of 1099 from these globals, so both must be set
    // before a sheet is printed.
    V11W2REPORTS_TEN99QUEUENAME = Str255(kMiscQueueName);
    W2REPORTUTILS_WHICH1099 = k1099Misc;
    V11W2REPORTS_READW2TEMP(Str255("1099 Misc Two Up"), forms);
    ASSERT_EQ(Forms1099PerSheet(), 2);

    // Pass 1 packs the forms two to a sheet and leaves the second copy of the last sheet empty.
    // Pass 3 gives each form a sheet of its own and repeats it in both copies.
    struct Pass {
        SmallInt pass;
        std::vector<std::vector<std::string>> sheets;
    } passes[] = {{1, {{"R1", "R2"}, {"R3", "R4"}, {"R5"}}}, {3, {{"R1", "R1"}, {"R2", "R2"}, {"R3", "R3"}, {"R4", "R4"}, {"R5", "R5"}}}};
    for (const Pass& p : passes) {
        SCOPED_TRACE("pass " + std::to_string(p.pass));
        const SmallInt sheets = SheetCount(5, Forms1099PerSheet(), p.pass);
        // The sheet count has to match before the loop, because the page number is used as an
        // index into the expected sheets.
        ASSERT_EQ(sheets, SmallInt(p.sheets.size()));
        for (SmallInt page = 1; page <= sheets; ++page) {
            recordPage();
            V11W2REPORTS_PRINTONEFROMQUEUE(true, p.pass == 1, p.pass, page);
            std::vector<std::string> names;
            // The two-up template has no item but the recipient's name in each copy, so the whole
            // list of drawn texts can be compared, order included.
            for (const platform::DrawOp& op : texts()) names.push_back(op.text);
            EXPECT_EQ(names, p.sheets[std::size_t(page - 1)]) << "sheet " << page;
        }
    }
    // The program's own Copy A of the 1099-NEC holds three forms a sheet.
    V11W2REPORTS_READW2TEMP(Str255("1099 Misc Federal"), forms);
    ASSERT_EQ(Forms1099PerSheet(), 3);
    // Five forms at three a sheet: the first holds records 1 to 3 and the second 4 and 5. Its
    // third copy would be record 6, which doesn't exist, so nothing may be drawn for it.
    EXPECT_EQ(SheetCount(5, Forms1099PerSheet(), 1), 2);
    recordPage();
    V11W2REPORTS_PRINTONEFROMQUEUE(true, true, 1, 2);
    std::vector<std::string> names;
    // The shipped form draws captions and amounts too. The two-character texts beginning with R
    // pick out the recipients' names.
    for (const platform::DrawOp& op : texts())
        if (op.text.size() == 2 && op.text[0] == 'R') names.push_back(op.text);
    EXPECT_EQ(names, (std::vector<std::string>{"R4", "R5"}));

    // The recipients' copies, printed.
    V11W2REPORTS_READW2TEMP(Str255("1099 Misc Employer"), forms);
    PMPrintSettings settings = nullptr;
    ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
    CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    // Sheet 1 of pass 2 starts at record 1, so the first forms of the queue are the ones to look
    // for in the PDF.
    V11W2REPORTS_PRINTONEFROMQUEUE(true, false, 2, 1);
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    int exitCode = 0;
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-f", "1", "-singlefile", platform::LastPrintedPDF(),
                   testsupport::ScreensFolder("yearend") + "/1099-nec-employer-sheet"},
                  &exitCode);
    // Without pdftotext the text checks are left out, but the test still counts with what it has
    // checked so far.
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        for (const char* shown : {"R1", "R3", "3000.00", "999-00-0002", "Nonemployee"})
            EXPECT_NE(text->find(shown), std::string::npos) << shown;
    }
}

TEST_F(FormTemplates, TheW3IsDrawnFromTheShippedTemplate) {
    // The W-3 must show the number of forms, 2, and the sums: 1000.00 + 2500.50 as "3,500.50",
    // with a thousands separator, and 100.00 + 250.00 as "350.00".
    queueW2s({W2({{9, "1000.00"}, {8, "100.00"}}), W2({{9, "2500.50"}, {8, "250.00"}})});
    W2REPORTS_READW2TEMP(Str255("W3"), forms);
    ASSERT_NE(LoadedFormTemplate(), nullptr);
    recordPage();
    W2REPORTS_HANDLESUMMARYPRINT(false, nullptr);
    std::vector<std::string> names;
    for (const platform::DrawOp& op : texts()) names.push_back(op.text);
    for (const char* shown : {"2", "3,500.50", "350.00"})
        EXPECT_NE(std::find(names.begin(), names.end(), shown), names.end()) << shown;
    // The employer block, line by line.
    const Str255 first = Str255::fromBytes(EmployerBlock().substr(0, EmployerBlock().find('\r')));
    // The block is split at its first carriage return because each line is drawn as a text of its
    // own. A block without one would be taken whole.
    EXPECT_NE(std::find(names.begin(), names.end(), first.utf8()), names.end());

    // The 1096 of the Misc queue marks its kind (the 1099-NEC box) and names the filer.
    V11W2REPORTS_TEN99QUEUENAME = Str255(kMiscQueueName);
    W2REPORTUTILS_WHICH1099 = k1099Misc;
    V11W2REPORTS_READW2TEMP(Str255("1096"), forms);
    ASSERT_NE(LoadedFormTemplate(), nullptr);
    recordPage();
    V11W2REPORTS_HANDLESUMMARYPRINT(true, nullptr);
    std::vector<platform::DrawOp> drawn = texts();
    // Finds the first X drawn. The ASSERT must come before the position is used, since the end
    // iterator points at nothing.
    const auto x = std::find_if(drawn.begin(), drawn.end(), [](const platform::DrawOp& op) { return op.text == "X"; });
    ASSERT_NE(x, drawn.end());
    // The check item whose number equals the kind is the one that must be marked. The page offsets
    // are 0 in this test, so the X has to start exactly at the item's left edge.
    for (const TemplateRec& rec : loaded())
        if (rec.kind == kFormCheckField && rec.itemNumber == k1099Misc) {
            EXPECT_EQ(x->from.h, rec.left);
        }
    EXPECT_NE(std::find_if(drawn.begin(), drawn.end(), [&](const platform::DrawOp& op) { return op.text == first.utf8(); }),
              drawn.end());
}

// The shipped 1099-DIV, 1099-INT and 1099-MISC templates: each is listed under
// its pass's pattern (the MISC form's beside the 1099-NEC ones), holds its
// forms per sheet, and every copy shows every money box its kind keeps, the
// copy's own record printed there with no two fields over each other.
TEST_F(FormTemplates, TheShipped1099TemplatesShowEveryBoxOfTheirKind) {
    struct Kind {
        Form1099Kind which;
        const char* queue;
        std::vector<int> money;  // the fields printed as amounts
        std::vector<int> texts;  // the kind's own text fields
    };
    // The cases below point at these three objects, and the count of X marks compares such a
    // pointer with the address of misc. They must stay named objects that outlive the loop and
    // can't be copied into each case.
    const Kind div{k1099Div, kDivQueueName, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20}, {kDivForeignCountry}};
    const Kind interest{k1099Int, kIntQueueName, {9, 10, 11, 12, 13, 14}, {kIntRoutingNumber, kIntForeignCountry}};
    const Kind misc{k1099Misc, kMiscQueueName, {8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 22, 23, 25},
                    {kMiscStateNumber1, kMiscStateNumber2}};
    // Name and pattern differ for the MISC form, whose files carry a suffix; the pattern must
    // still find them. Passes 1 and 3 expect three forms a sheet and pass 2 expects four.
    struct Case {
        const char* name;
        const char* pattern;
        const Kind* kind;
        SmallInt pass;
        SmallInt perSheet;
        const char* png;
    } cases[] = {
        {"1099 Div Federal", "1099 Div Federal", &div, 1, 3, "1099-div-federal-sheet"},
        {"1099 Div Employer", "1099 Div Employer", &div, 2, 4, "1099-div-employer-sheet"},
        {"1099 Div Employee", "1099 Div Employee", &div, 3, 3, "1099-div-employee-sheet"},
        {"1099 Int Federal", "1099 Int Federal", &interest, 1, 3, "1099-int-federal-sheet"},
        {"1099 Int Employer", "1099 Int Employer", &interest, 2, 4, "1099-int-employer-sheet"},
        {"1099 Int Employee", "1099 Int Employee", &interest, 3, 3, "1099-int-employee-sheet"},
        {"1099 Misc Federal (MISC form)", "1099 Misc Federal", &misc, 1, 3, "1099-misc-federal-sheet"},
        {"1099 Misc Employer (MISC form)", "1099 Misc Employer", &misc, 2, 4, "1099-misc-employer-sheet"},
        {"1099 Misc Employee (MISC form)", "1099 Misc Employee", &misc, 3, 3, "1099-misc-employee-sheet"},
    };
    // Record r's field v: an amount or text no other field or record has.
    const auto value = [](const Kind& kind, int v, int r) {
        // Field 9 of record 2 becomes "2009.00", and a text field 15 of the same record "T15-2".
        // Field numbers stay far below 1000, so no two fields or records share a value and a hit
        // proves the right box and record.
        if (std::find(kind.texts.begin(), kind.texts.end(), v) != kind.texts.end())
            return "T" + std::to_string(v) + "-" + std::to_string(r);
        return std::to_string(1000 * r + v) + ".00";
    };
    // Four records are enough to fill the largest sheet, the four-up one of pass 2. The field
    // count must be set for each kind, as it decides which texts are stored.
    for (const Kind* kind : {&div, &interest, &misc})
        for (int r = 1; r <= 4; ++r) {
            FormTexts form;
            form.year = 2026;
            form.fieldCount = FieldCountOf1099(kind->which);
            form.text[k1099Payer] = "Sample Company\r12 Main St\rSpringfield, IL  62701";
            form.text[k1099PayerID] = "36-1234567";
            form.text[k1099RecipientID] = "999-00-000" + std::to_string(r);
            form.text[k1099RecipientName] = "Recipient " + std::to_string(r);
            form.text[k1099Street] = std::to_string(r) + " Oak Ave";
            form.text[k1099CityStateZip] = "Springfield, IL  62702";
            form.text[k1099Account] = "ACCT-" + std::to_string(r);
            for (int v : kind->money) form.text[std::size_t(v)] = value(*kind, v, r);
            for (int v : kind->texts) form.text[std::size_t(v)] = value(*kind, v, r);
            // Record 1 alone gets check marks, and the direct sales mark is set on the MISC form
            // alone. The count of X marks below is worked out from this.
            form.check[k1099CheckCorrected] = form.check[k1099CheckSecondTIN] = r == 1;
            form.check[k1099CheckDirectSales] = kind->which == k1099Misc && r == 1;
            ASSERT_TRUE(Write1099QueueRecord(kind->queue, Rec1099FromForm(form), -1));
        }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has to turn up somewhere under the pattern. Other files may match too, since
        // the MISC and the NEC templates share their patterns.
        MenuRef menu = NewMenu(1227, Str255("Forms"));
        V11W2REPORTS_BUILDFILELIST(forms, menu, Str255(c.pattern));
        bool listed = false;
        for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
            Str255 name;
            GetMenuItemText(menu, i, name);
            listed |= name.utf8() == c.name;
        }
        DisposeMenu(menu);
        EXPECT_TRUE(listed) << "under " << c.pattern;

        V11W2REPORTS_TEN99QUEUENAME = Str255(c.kind->queue);
        W2REPORTUTILS_WHICH1099 = SmallInt(c.kind->which);
        V11W2REPORTS_READW2TEMP(Str255(c.name), forms);
        ASSERT_NE(LoadedFormTemplate(), nullptr);
        EXPECT_EQ(Forms1099PerSheet(), c.perSheet);

        // Every copy holds the names, the TINs and each box of the kind.
        std::map<SmallInt, std::vector<LongInt>> byCopy;
        struct Area {
            Rect r;
            LongInt variable;
        };
        std::vector<Area> areas;
        for (const TemplateRec& rec : loaded()) {
            const bool fixed = rec.kind == kTemplateFixedText2;
            // Data fields, check boxes and fixed texts are the items that print something, so
            // these are tested for overlap. A fixed text has no variable and is reported as 0.
            if (rec.kind != kFormDataField && rec.kind != kFormCheckField && !fixed) continue;
            const LongInt v = fixed ? 0 : LongInt(rec.itemNumber);
            if (rec.kind == kFormDataField) byCopy[CopyDigit(rec.label.bytes())].push_back(v);
            // What the item covers, one line high: its sample (a fixed text its own
            // text, a check box its X).
            const SmallInt height = lineHeight(rec);
            // Measured right after lineHeight, which has put the item's font into the current
            // port. The sample label stands for the widest value expected in a data field.
            const SmallInt width = StringWidth(fixed                             ? Str255(rec.nameText)
                                               : rec.kind == kFormCheckField ? Str255("X")
                                                                             : Str255(rec.label));
            const SmallInt top = rec.top, left = rec.left;
            areas.push_back({Rect{top, left, SmallInt(top + height), SmallInt(left + width)}, v});
        }
        ASSERT_EQ(byCopy.size(), std::size_t(c.perSheet));
        for (auto& [copy, variables] : byCopy) {
            std::sort(variables.begin(), variables.end());
            // Fields 1 to 7 are the payer, recipient and account fields that the three kinds
            // share; the money boxes and the kind's own texts come on top of them.
            std::vector<int> wanted{1, 2, 3, 4, 5, 6, 7};
            wanted.insert(wanted.end(), c.kind->money.begin(), c.kind->money.end());
            wanted.insert(wanted.end(), c.kind->texts.begin(), c.kind->texts.end());
            for (int v : wanted)
                EXPECT_TRUE(std::binary_search(variables.begin(), variables.end(), LongInt(v)))
                    << "copy " << copy << " field " << v;
        }
        // Compares every pair of items once, across copies as well as within one. SectRect returns
        // false for rectangles that merely touch, so items may stand directly next to or below
        // each other.
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                Rect both{};
                EXPECT_FALSE(SectRect(&areas[i].r, &areas[j].r, &both))
                    << "items " << areas[i].variable << " and " << areas[j].variable << " at " << areas[i].r.top
                    << "," << areas[i].r.left << " and " << areas[j].r.top << "," << areas[j].r.left;
            }

        // The first sheet of the pass: each copy shows its own record's boxes.
        recordPage();
        V11W2REPORTS_PRINTONEFROMQUEUE(true, c.pass == 1, c.pass, 1);
        std::vector<std::string> drawn;
        for (const platform::DrawOp& op : texts()) drawn.push_back(op.text);
        for (SmallInt copy = 1; copy <= c.perSheet; ++copy) {
            // On sheet 1, passes 1 and 2 put record 1 in copy 1, record 2 in copy 2 and so on.
            // Pass 3 gives record 1 for every copy.
            const int record = int(SheetRecord(1, copy, c.pass, c.perSheet));
            for (int v : c.kind->money)
                EXPECT_NE(std::find(drawn.begin(), drawn.end(), value(*c.kind, v, record)), drawn.end())
                    << "copy " << copy << " field " << v;
        }
        // Record 1 is corrected (and, on the MISC form, made direct sales); Copy A
        // also marks its second TIN notice.
        const int copiesOfRecord1 = c.pass == 3 ? c.perSheet : 1;
        // For the DIV form, pass 1 expects 1 × 1 + 1 = 2 marks: corrected and second TIN notice.
        // For the MISC form, pass 3 expects 3 × 2 + 0 = 6, as each of the three copies of record 1
        // shows corrected and direct sales.
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "X"),
                  copiesOfRecord1 * (c.kind == &misc ? 2 : 1) + (c.pass == 1 ? 1 : 0));

        // The same sheet is drawn again through the printing calls, because the recording port
        // keeps drawing operations and makes no PDF to turn into a picture.
        PMPrintSettings settings = nullptr;
        ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
        CARBONSUPPORT_READYPRINTINGSETPORT(settings);
        V11W2REPORTS_PRINTONEFROMQUEUE(true, c.pass == 1, c.pass, 1);
        CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
        int exitCode = 0;
        pdfprobe::Run({"pdftoppm", "-r", "100", "-png", "-f", "1", "-singlefile", platform::LastPrintedPDF(),
                       testsupport::ScreensFolder("yearend") + "/" + c.png},
                      &exitCode);
    }
}

}  // namespace
