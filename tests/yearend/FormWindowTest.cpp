// The W-2 and 1099 form windows of the sample company after a year of pay
// runs, driven by the scripted user through the window's menu "Report".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "platform/Appearance.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "platform/Windows.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "tests/yearend/FormWindowFixture.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace {

using namespace yearendtest;

constexpr SmallInt kMappingDialog = 3505;

class FormWindow : public FormWindowRun {
protected:
    static bool itemOn(SmallInt item) { return IsMenuItemEnabled(W2REPORTUTILS_TEMPMENU, item); }
    static void png(const std::string& name) {
        EXPECT_EQ(platform::WritePortPNG(GetWindowPort(W2REPORTUTILS_W2PREVWINDOW), testsupport::ScreensFolder("yearend") + "/" + name),
                  noErr);
    }
    // The form on screen.
    static yearend::FormTexts shown() { return yearend::FormFromScreen(kYear); }
};

// The W-2 window's boxes, each framed with room for its caption above its
// field, stand apart: none runs into another (boxes e and f among them).
TEST_F(FormWindow, W2BoxesDoNotOverlap) {
    std::vector<std::string> overlaps;
    bool eAboveF = false;
    user.waitDialog(kMappingDialog).clickItem(1);
    user.then([&] {
        // Each field's frame (1 pixel outside its field, 3 at the sides).
        std::vector<Rect> frames;
        for (SmallInt field = 1; field <= 41; ++field) {
            const Rect r = W2REPORTUTILS_TEXTRECTS[field];
            frames.push_back(Rect{SmallInt(r.top - 1), SmallInt(r.left - 3), SmallInt(r.bottom + 1), SmallInt(r.right + 3)});
        }
        for (std::size_t a = 0; a < frames.size(); ++a)
            for (std::size_t b = a + 1; b < frames.size(); ++b) {
                Rect both{};
                // Frames may share an edge; more than that is an overlap.
                if (SectRect(&frames[a], &frames[b], &both) && both.bottom - both.top > 1 && both.right - both.left > 1)
                    overlaps.push_back(std::to_string(a + 1) + " and " + std::to_string(b + 1));
            }
        // Box f's caption (9 pixels over its field) stands below box e.
        eAboveF = W2REPORTUTILS_TEXTRECTS[35].top - 9 >= W2REPORTUTILS_TEXTRECTS[18].bottom + 1;
    });
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    for (const std::string& o : overlaps) ADD_FAILURE() << "fields " << o;
    EXPECT_TRUE(eAboveF);
}

TEST_F(FormWindow, W2WalkAddsEveryEmployeeToTheQueue) {
    std::vector<yearend::FormTexts> added;
    std::vector<std::string> titles;
    bool viewQueueBefore = true, viewQueueAfter = false, fileMenuOn = true, quitOn = true, noSeparators = false;
    user.waitDialog(kMappingDialog).clickItem(1);
    user.then([&] {
        viewQueueBefore = itemOn(kFormViewQueueItem);
        fileMenuOn = IsMenuEnabled(GetMenuHandle(kFileMenu));
        quitOn = IsMenuItemEnabled(GetMenuHandle(kFileMenu), kQuitItem);
        noSeparators = (TheDefaults().prefFlags & (LongInt(1) << pfNoThousandsSeparators)) != 0;
        png("w2-form-window.png");
    });
    // The two employees; the 1099 contractor of the list gets no W-2.
    for (int i = 0; i < 2; ++i) {
        user.then([&] {
            titles.push_back(title());
            added.push_back(shown());
        });
        user.menu(kFormReportMenu, kFormAddToQueueItem);
        if (i == 0) user.then([&] { viewQueueAfter = itemOn(kFormViewQueueItem); });
    }
    std::string endTitle, endField9;
    bool addOnAtEnd = true;
    std::string previousTitle;
    user.then([&] {
        endTitle = title();
        endField9 = yearend::FieldText(yearend::kW2Wages);
        addOnAtEnd = itemOn(kFormAddToQueueItem);
    });
    user.menu(kFormReportMenu, kFormPreviousItem).then([&] { previousTitle = title(); });
    user.menu(kFormReportMenu, kFormExitItem);

    // What the gathering gives the first employee, without a window.
    W2REPORTUTILS_ONFILENUMBER = 0;
    ASSERT_TRUE(W2REPORTUTILS_READW2DATA(false));
    const yearend::FormTexts first = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);

    TheDefaults().prefFlags &= ~(LongInt(1) << pfNoThousandsSeparators);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();

    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Form W2 \xE2\x80\x94 Carter, James");
    EXPECT_EQ(titles[1], "Form W2 \xE2\x80\x94 Lopez, Maria");
    for (int field : {int(yearend::kW2Wages), int(yearend::kW2FederalTax), int(yearend::kW2SSN),
                      int(yearend::kW2Box12aAmount), int(yearend::kW2StateTax1)}) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(first.text[std::size_t(field)].empty());
        EXPECT_EQ(added[0].text[std::size_t(field)], first.text[std::size_t(field)]);
    }
    // The employer block comes from the company.
    EXPECT_NE(added[0].text[yearend::kW2Employer].find("\r"), std::string::npos);
    EXPECT_FALSE(added[0].text[yearend::kW2EmployerID].empty());

    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), 2u);
    for (std::size_t i = 0; i < queue.size(); ++i)
        for (int field = 1; field <= yearend::kW2FieldCount; ++field)
            EXPECT_EQ(yearend::W2QField(queue[i], field), yearend::W2QField(yearend::W2QDataFromForm(added[i]), field))
                << "form " << i << " field " << field;

    EXPECT_FALSE(viewQueueBefore);
    EXPECT_TRUE(viewQueueAfter);
    EXPECT_FALSE(fileMenuOn);
    EXPECT_FALSE(quitOn);
    EXPECT_TRUE(noSeparators);
    EXPECT_EQ(endTitle, "Form W2 \xE2\x80\x94 No More Entries");
    EXPECT_EQ(endField9, " ");
    EXPECT_FALSE(addOnAtEnd);
    EXPECT_EQ(previousTitle, "Form W2 \xE2\x80\x94 Lopez, Maria");

    // Closed: menus, Quit and the separators option as they were; the control number saved.
    EXPECT_EQ(W2REPORTUTILS_W2PREVWINDOW, nullptr);
    EXPECT_EQ(GetMenuHandle(kFormReportMenu), nullptr);
    EXPECT_TRUE(IsMenuEnabled(GetMenuHandle(kFileMenu)));
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kQuitItem));
    EXPECT_EQ(TheDefaults().prefFlags & (LongInt(1) << pfNoThousandsSeparators), 0);
    const LongInt inMemory = W2REPORTUTILS_THEW2MATCH.nextControl;
    ASSERT_TRUE(yearend::LoadW2Match());
    EXPECT_EQ(W2REPORTUTILS_THEW2MATCH.nextControl, inMemory);
    EXPECT_GT(inMemory, kFirstControlNumber);
}

// A company that uses no control numbers (0 in the box mapping) gets W-2s
// without one, and a run to the end of the list leaves it at 0: the next run
// does not start numbering its W-2s from 1.
TEST_F(FormWindow, WithoutControlNumbersARunToTheEndCountsNoneUp) {
    user.waitDialog(kMappingDialog).type("0").clickItem(1);
    for (int i = 0; i < 2; ++i) user.menu(kFormReportMenu, kFormAddToQueueItem);
    user.menu(kFormReportMenu, kFormPreviousItem).menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();

    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), 2u);
    for (const auto& q : queue) EXPECT_EQ(yearend::W2QField(q, yearend::kW2ControlNumber), "");
    ASSERT_TRUE(yearend::LoadW2Match());
    EXPECT_EQ(LongInt(W2REPORTUTILS_THEW2MATCH.nextControl), 0);

    // The next run's mapping still says none.
    user.waitDialog(kMappingDialog).expectItemText(58, "0").clickItem(2);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

// A box 12 code that the W-2 instructions do not give ("ZZ"), one typed in
// small letters ("d": codes are taken in capitals, as the states are) and a
// box 14 code longer than the mapping holds ("S125", which would print as
// "S1") are each refused in the box mapping where they are typed, named,
// and the dialog stays with the text selected; codes it takes are kept.
TEST_F(FormWindow, TheBoxMappingTakesOnlyCodesTheFormsTakeAsTyped) {
    const struct {
        DialogItemIndex item;  // 51: box 12 code 1; 55: box 14 code 1
        const char* typed;
        const char* refusal;
    } cases[] = {
        {51, "ZZ",
         "The box 12 code \"ZZ\" is not a code of the W-2 instructions.  Please type a code such as D, DD or W, or "
         "leave it empty."},
        {51, "d",
         "The box 12 code \"d\" is typed in small letters.  Please type the code in capitals, such as DD, as the "
         "filings take it."},
        {55, "S125",
         "The box 14 code \"S125\" is longer than 2 characters, the most a code holds.  Please type a shorter code, "
         "such as AA, or leave it empty."},
    };
    const std::size_t alertsBefore = platform::ShownAlerts().size();
    for (const auto& c : cases) {
        user.waitDialog(kMappingDialog).clickItem(c.item).key("cmd-a").type(c.typed).clickItem(1);
        user.waitAlert().alertButton(1);
        // The refused text is selected: typing replaces it.
        user.waitDialog(kMappingDialog).type(c.item == 51 ? "DD" : "S1");
    }
    user.waitDialog(kMappingDialog).clickItem(1);
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_GE(platform::ShownAlerts().size(), alertsBefore + std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(platform::ShownAlerts()[alertsBefore + k].texts.back(), cases[k].refusal);
    ASSERT_TRUE(yearend::LoadW2Match());
    EXPECT_EQ(yearend::Box12Code(1), "DD");
    EXPECT_EQ(yearend::Box14Code(1), "S1");
}

// The form window's period is the year of the forms: Get Value names the year
// whose totals it fills in.
TEST_F(FormWindow, ThePeriodOfTheFormsIsTheirYear) {
    std::string limit;
    SmallInt year = 0;
    user.waitDialog(kMappingDialog).clickItem(1);
    user.then([&] {
        Str255 text;
        UTILITIES_GETLIMITSTRING(text);
        limit = text.utf8();
        year = GLOBALVARIABLES_THEDATEMODE.year;
    });
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(year, kYear);
    EXPECT_EQ(limit, "Limited to the year " + std::to_string(kYear));
}

// A 1099 contractor of the list gets no W-2: the walk passes over him, both
// ways, whether he stands first, in the middle or last; only the employees
// reach the queue.
// Command-A adds the form to the queue. An employee whose W-2 is queued
// already gets his form replaced, never a second one: Carter added, then
// brought back with Previous and added again, then Lopez, leave two W-2s,
// Carter's the last one added; the W-3 counts two forms.
TEST_F(FormWindow, AddingAnEmployeeAgainReplacesHisQueuedW2) {
    std::string carterWages;
    user.waitDialog(kMappingDialog).clickItem(1);
    user.key("cmd-a");
    user.menu(kFormReportMenu, kFormPreviousItem);
    user.key("tab").key("tab").key("tab").key("tab").key("tab").key("tab").key("tab");
    user.key("end");
    for (int i = 0; i < 12; ++i) user.key("backspace");
    user.type("1234.56").then([&] { carterWages = yearend::FieldText(yearend::kW2Wages); });
    user.key("cmd-a");
    user.key("cmd-a");
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(carterWages, "1234.56");
    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(yearend::W2QField(queue[0], yearend::kW2LastName), "Carter");
    EXPECT_EQ(yearend::W2QField(queue[0], yearend::kW2Wages), "1234.56");
    EXPECT_EQ(yearend::W2QField(queue[1], yearend::kW2LastName), "Lopez");
    EXPECT_EQ(yearend::W3FieldTotal(queue, yearend::kW2Wages),
              123456 + yearend::ParseCents(yearend::W2QField(queue[1], yearend::kW2Wages)));
}

// A queue that holds two W-2s of one employee for the year (and one of an
// earlier year) keeps one of the year once he is added again: the added
// form in the place of the first, the second copy taken out, the earlier
// year's form and the other employee's left as they were.
TEST_F(FormWindow, AStoredQueueWithTwoW2sOfAnEmployeeKeepsOneWhenHeIsAddedAgain) {
    W2REPORTUTILS_ONFILENUMBER = 0;
    ASSERT_TRUE(W2REPORTUTILS_READW2DATA(false));
    yearend::FormTexts carter = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);
    W2REPORTUTILS_ONFILENUMBER = 1;
    ASSERT_TRUE(W2REPORTUTILS_READW2DATA(false));
    yearend::FormTexts lopez = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, false);
    carter.year = lopez.year = kYear;
    ASSERT_EQ(carter.text[yearend::kW2LastName], "Carter");
    yearend::FormTexts old = carter, earlier = carter;
    old.text[yearend::kW2Wages] = "1.00";
    earlier.year = kYear - 1;
    for (const yearend::FormTexts* f : {&old, &lopez, &old, &earlier})
        ASSERT_TRUE(yearend::WriteW2QueueRecord(yearend::W2QDataFromForm(*f), -1));
    W2REPORTUTILS_ONFILENUMBER = 0;

    user.waitDialog(kMappingDialog).clickItem(1);
    user.key("cmd-a");
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(yearend::W2QField(queue[0], yearend::kW2LastName), "Carter");
    EXPECT_EQ(yearend::W2QField(queue[0], yearend::kW2Wages), carter.text[yearend::kW2Wages]);
    EXPECT_EQ(queue[0].year, kYear);
    EXPECT_EQ(yearend::W2QField(queue[1], yearend::kW2LastName), "Lopez");
    EXPECT_EQ(yearend::W2QField(queue[2], yearend::kW2LastName), "Carter");
    EXPECT_EQ(queue[2].year, kYear - 1);
}

TEST_F(FormWindow, W2WalkLeavesOutContractors) {
    const struct {
        const char* contractor;
        const char* first;
        const char* second;
    } cases[] = {{"Carter, James", "Lopez, Maria", "Shah, Priya"},
                 {"Lopez, Maria", "Carter, James", "Shah, Priya"},
                 {"Shah, Priya", "Carter, James", "Lopez, Maria"}};
    const auto markContractor = [](const char* file, bool on) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(file), fsRdWrPerm, &ref), noErr) << file;
        NewRecord rec{};
        LongInt count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")), noErr);
        const LongInt bit = LongInt(1) << ef1099Recipient;
        rec.flags = on ? (rec.flags | bit) : (rec.flags & ~bit);
        count = sizeof rec;
        SetFPos(ref, fsFromStart, 0);
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord")), noErr);
        FSClose(ref);
    };
    const std::string dash = "Form W2 \xE2\x80\x94 ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contractor);
        for (const char* file : kEmployees) markContractor(file, file == std::string(c.contractor));
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(yearend::kW2QueueName));
        user.clear();
        std::vector<std::string> titles;
        bool previousAtFirst = true;
        user.waitDialog(kMappingDialog).clickItem(1);
        user.then([&] {
            titles.push_back(title());
            previousAtFirst = itemOn(kFormPreviousItem);
        });
        for (int i = 0; i < 2; ++i)
            user.menu(kFormReportMenu, kFormAddToQueueItem).then([&] { titles.push_back(title()); });
        for (int i = 0; i < 2; ++i)
            user.menu(kFormReportMenu, kFormPreviousItem).then([&] { titles.push_back(title()); });
        user.menu(kFormReportMenu, kFormExitItem);
        W2REPORTS_PRINTW2(false, kYear, false, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(titles, (std::vector<std::string>{dash + c.first, dash + c.second, dash + "No More Entries",
                                                    dash + c.second, dash + c.first}));
        EXPECT_FALSE(previousAtFirst);
        std::vector<yearend::W2QData> queue;
        ASSERT_TRUE(yearend::ReadW2Queue(queue));
        EXPECT_EQ(queue.size(), 2u);
    }
}

TEST_F(FormWindow, TypingTabAndNextFollowTheFieldRules) {
    std::string field9, field36, field13, firstWages, backWages;
    bool voidOn = false, voidAfterNext = true;
    bool getValueInField1 = true, getValueInField9 = false;
    user.waitDialog(kMappingDialog).clickItem(1);
    user.then([&] {
        firstWages = yearend::FieldText(yearend::kW2Wages);
        getValueInField1 = itemOn(kFormGetValueItem);
    });
    // Seven tabs from field 1 reach field 9 (1, 3, 2, 5, 18, 34, 35, 9).
    for (int i = 0; i < 7; ++i) user.key("tab");
    user.type("x12.5y").then([&] {
        field9 = yearend::FieldText(yearend::kW2Wages);
        getValueInField9 = itemOn(kFormGetValueItem);
    });
    // On to field 36 (9, 8, 11, 10, 13, 14, 12, 6, 7, 31, 15, 32, 17, 36): letters are taken.
    for (int i = 0; i < 13; ++i) user.key("tab");
    user.type("D").then([&] { field36 = yearend::FieldText(yearend::kW2Box12bCode); });
    // A click in field 13 (Medicare wages) makes it the active field; the void box is clicked on.
    Point medicare{};
    medicare.v = 40 + 92;
    medicare.h = 5 + 350;
    user.clickAt(medicare).type("5").then([&] {
        field13 = yearend::FieldText(yearend::kW2MedicareWages);
        voidOn = GetControlValue(W2REPORTUTILS_THECHKBXS[yearend::kW2CheckVoid]) != 0;
    });
    user.clickControl(yearend::kW2CheckVoid).then(
        [&] { voidOn = GetControlValue(W2REPORTUTILS_THECHKBXS[yearend::kW2CheckVoid]) != 0 && !voidOn; });
    // The changes are dropped by Next; Previous shows the first employee as gathered.
    user.menu(kFormReportMenu, kFormNextItem).menu(kFormReportMenu, kFormPreviousItem);
    user.then([&] {
        backWages = yearend::FieldText(yearend::kW2Wages);
        voidAfterNext = GetControlValue(W2REPORTUTILS_THECHKBXS[yearend::kW2CheckVoid]) != 0;
    });
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(field9, "12.5");
    EXPECT_EQ(field36, "D");
    ASSERT_FALSE(field13.empty());
    EXPECT_EQ(field13.back(), '5');
    EXPECT_TRUE(voidOn);
    EXPECT_FALSE(voidAfterNext);
    EXPECT_FALSE(getValueInField1);
    EXPECT_TRUE(getValueInField9);
    EXPECT_FALSE(firstWages.empty());
    EXPECT_EQ(backWages, firstWages);
    EXPECT_FALSE(yearend::QueueExists(yearend::kW2QueueName));
}

// Shift-Tab goes back along the tab order (field 5 back to 2, 3, 1, then
// round to the last field, 30); Tab goes on again.
TEST_F(FormWindow, ShiftTabGoesBackAlongTheTabOrder) {
    std::vector<int> seen;
    auto note = [&seen] { seen.push_back(W2REPORTUTILS_CURRENTTEXT); };
    user.waitDialog(kMappingDialog).clickItem(1);
    for (int i = 0; i < 3; ++i) user.key("tab");
    user.then(note);
    for (int i = 0; i < 4; ++i) user.key("shift-tab").then(note);
    user.key("tab").then(note);
    user.type("Z").then([&] { seen.push_back(int(yearend::FieldText(1).size())); });
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(seen, (std::vector<int>{5, 2, 3, 1, 30, 1, 1}));  // field 1 all selected, replaced by "Z"
    for (int kind = 0; kind <= 3; ++kind)
        for (int field = 1; field <= (kind == 0 ? 41 : 18); ++field) {
            const int next = yearend::NextTabField(kind, field);
            if (kind != 0 && next == 1 && field != 1) continue;  // past the kind's last field
            EXPECT_EQ(yearend::NextTabField(kind, next, true), field) << "kind " << kind << " field " << field;
        }
}

// Return typed into the one-line SSN box is no part of it: what the box
// shows is all it holds.
TEST_F(FormWindow, TheSSNBoxTakesNoLineBreak) {
    std::string ssn;
    user.waitDialog(kMappingDialog).clickItem(1);
    // Three tabs from field 1 reach field 5 (1, 3, 2, 5), its text selected.
    for (int i = 0; i < 3; ++i) user.key("tab");
    user.type("000-00-0001").key("return").type("2").then([&] { ssn = yearend::FieldText(yearend::kW2SSN); });
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(ssn, "000-00-00012");
}

TEST_F(FormWindow, PasteIntoAnAmountTakesWhatTypingWould) {
    const auto putScrap = [](const std::string& text) {
        ZeroScrap();
        PutScrap(long(text.size()), FourCC("TEXT"), text.data());
    };
    std::vector<std::string> wages;
    std::string code;
    user.waitDialog(kMappingDialog).clickItem(1);
    for (int i = 0; i < 7; ++i) user.key("tab");  // field 9, its text selected
    for (const char* pasted : {"$1,234.56 abc", "1.234,56"}) {
        user.then([&putScrap, pasted] {
            TESetSelect(0, 32767, W2REPORTUTILS_THETEXTS[yearend::kW2Wages]);
            putScrap(pasted);
        });
        user.key("cmd-v").then([&] { wages.push_back(yearend::FieldText(yearend::kW2Wages)); });
    }
    // A text field takes the scrap as it is.
    for (int i = 0; i < 13; ++i) user.key("tab");  // field 36, a box-12 code
    user.then([&putScrap] { putScrap("D,Q"); }).key("cmd-v").then([&] {
        code = yearend::FieldText(yearend::kW2Box12bCode);
    });
    user.menu(kFormReportMenu, kFormExitItem);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(wages, (std::vector<std::string>{"1234.56", "1.23456"}));
    EXPECT_EQ(code, "D,Q");
}

// The amounts typed into the boxes are read as money when the form is added
// to the queue: box 1 takes only digits, "-" and "." as typed, box 12b's
// amount any text. A box that does not read (or is negative) is named, its
// text stays, and nothing is queued; what reads is queued as typed.
TEST_F(FormWindow, TypedAmountsAreReadStrictlyWhenQueued) {
    auto refusal = [](const std::string& box, const std::string& text) {
        return "The box \"" + box + "\" holds \"" + text +
               "\", which is not an amount.  Please type an amount from 0.00 to 999,999,999.99, such as 1250.00.";
    };
    const std::string kWages = "1 Wages, tips, other comp.", kBox12b = "12b amount";
    const struct {
        int field;          // 9 box 1, 37 box 12b's amount
        const char* typed;
        const char* shown;  // what the field holds
        bool queued;
    } cases[] = {
        {9, "", "", true},            {37, " ", " ", true},              {9, "1,2,3", "123", true},
        {9, "12.345", "12.345", false}, {9, "-5", "-5", false},          {9, "--1", "--1", false},
        {9, "1e5", "15", true},       {9, "99999999999", "99999999999", false}, {9, "0x10", "010", true},
        {9, "12abc", "12", true},     {9, "1.2.3", "1.2.3", false},      {37, "12abc", "12abc", false},
        {37, "1,2,3", "1,2,3", false}, {37, "-5", "-5", false},          {37, "1e5", "1e5", false},
        {37, "1,234.50", "1,234.50", true},
        // A box takes what the filing file's field holds: 999,999,999.99.
        {37, "21474836.48", "21474836.48", true}, {9, "29167144.00", "29167144.00", true},
        {9, "999999999.99", "999999999.99", true}, {9, "1000000000", "1000000000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " \"" + c.typed + "\"");
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(yearend::kW2QueueName));
        const std::size_t alerts = platform::ShownAlerts().size();
        std::string held;
        user.waitDialog(kMappingDialog).clickItem(1);
        // Tab order: 1, 3, 2, 5, 18, 34, 35, 9, then 8, 11, 10, 13, 14, 12, 6, 7, 31, 15, 32, 17, 36, 37.
        for (int i = 0; i < (c.field == 9 ? 7 : 21); ++i) user.key("tab");
        if (*c.typed)
            user.type(c.typed);
        else
            user.key("backspace");
        user.menu(kFormReportMenu, kFormAddToQueueItem);
        if (!c.queued) user.alertButton(1);
        const int field = c.field;
        user.then([&held, field] { held = yearend::FieldText(field); });
        user.menu(kFormReportMenu, kFormExitItem);
        W2REPORTS_PRINTW2(false, kYear, false, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        std::vector<yearend::W2QData> queue;
        if (c.queued) {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{});
            ASSERT_TRUE(yearend::ReadW2Queue(queue));
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(yearend::W2QField(queue[0], c.field), c.shown);
        } else {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts),
                      std::vector<std::string>{refusal(c.field == 9 ? kWages : kBox12b, c.shown)});
            EXPECT_EQ(held, c.shown);
            EXPECT_FALSE(yearend::QueueExists(yearend::kW2QueueName));
        }
        user.clear();
    }
}

// Box d takes a control number (up to eight digits, as the box mapping
// counts them) and box b an employer ID of nine digits, as the Company tab
// takes it: anything else is named when the W-2 is queued, the box keeps
// its text and nothing is queued.
TEST_F(FormWindow, TheControlNumberAndEINBoxesTakeWhatTheFormAllows) {
    const struct {
        int field;  // 1 box d, 3 box b
        const char* typed;
        const char* refusal;  // nullptr: queued
    } cases[] = {
        {1, "abc-100.555",
         "The box \"d Control number\" holds \"abc-100.555\", which is not a control number.  Please type a number "
         "of up to eight digits, such as 100, or leave it empty."},
        {1, "123456789",
         "The box \"d Control number\" holds \"123456789\", which is not a control number.  Please type a number of "
         "up to eight digits, such as 100, or leave it empty."},
        {3, "-5",
         "The box \"b Employer identification number (EIN)\" holds \"-5\", which is not an employer ID.  Please "
         "type its nine digits, such as 12-3456789."},
        {3, "ab-cdefghi",
         "The box \"b Employer identification number (EIN)\" holds \"ab-cdefghi\", which is not an employer ID.  "
         "Please type its nine digits, such as 12-3456789."},
        {3, "07-1234567",  // nine digits, but a prefix the IRS never assigns: named
         "The box \"b Employer identification number (EIN)\" holds \"07-1234567\", which begins with 07, a prefix "
         "the IRS never assigns.  Please type the employer ID as the IRS gave it, such as 12-3456789."},
        {1, "100", nullptr},
        {3, "36-1234567", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " \"" + c.typed + "\"");
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(yearend::kW2QueueName));
        const std::size_t alerts = platform::ShownAlerts().size();
        std::string held;
        user.waitDialog(kMappingDialog).clickItem(1);
        if (c.field == 3) user.key("tab");  // the tab order begins 1, 3
        user.key("end");
        for (int i = 0; i < 20; ++i) user.key("backspace");
        user.type(c.typed);
        user.menu(kFormReportMenu, kFormAddToQueueItem);
        if (c.refusal) user.alertButton(1);
        const int field = c.field;
        user.then([&held, field] { held = yearend::FieldText(field); });
        user.menu(kFormReportMenu, kFormExitItem);
        W2REPORTS_PRINTW2(false, kYear, false, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        if (c.refusal) {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{c.refusal});
            EXPECT_EQ(held, c.typed);
            EXPECT_FALSE(yearend::QueueExists(yearend::kW2QueueName));
        } else {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{});
            std::vector<yearend::W2QData> queue;
            ASSERT_TRUE(yearend::ReadW2Queue(queue));
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(yearend::W2QField(queue[0], c.field), c.typed);
        }
        user.clear();
    }
}

// Box 15's state takes the code of a state, as the filing file is checked:
// two letters that are no state's code are named and nothing is queued. A
// state or a box 12 code is taken in capitals, never changed: one typed in
// small letters is named as such.
TEST_F(FormWindow, TheStateBoxTakesTheCodeOfAState) {
    const struct {
        int field;
        const char* typed;
        const char* refusal;  // nullptr: queued
    } cases[] = {
        {yearend::kW2State1, "XX",
         "The box \"15 State\" holds \"XX\", which is not the code of a state.  Please type the state's two-letter "
         "code, such as IL, or leave it empty."},
        {yearend::kW2State1, "il",
         "The box \"15 State\" holds \"il\", which is typed in small letters.  Please type the code in capitals, "
         "as the filings take it."},
        {yearend::kW2Box12aCode, "d",
         "The box \"12a Code\" holds \"d\", which is typed in small letters.  Please type the code in capitals, as "
         "the filings take it."},
        {yearend::kW2State1, "IL", nullptr},
        {yearend::kW2Box12aCode, "DD", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(yearend::kW2QueueName));
        const std::size_t alerts = platform::ShownAlerts().size();
        const int field = c.field;
        const std::string typed = c.typed;
        user.waitDialog(kMappingDialog).clickItem(1).then([field, typed] {
            TESetText(typed.data(), LongInt(typed.size()), W2REPORTUTILS_THETEXTS[field]);
        });
        user.menu(kFormReportMenu, kFormAddToQueueItem);
        if (c.refusal) user.alertButton(1);
        user.menu(kFormReportMenu, kFormExitItem);
        W2REPORTS_PRINTW2(false, kYear, false, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        if (c.refusal) {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{c.refusal});
            EXPECT_FALSE(yearend::QueueExists(yearend::kW2QueueName));
        } else {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{});
            std::vector<yearend::W2QData> queue;
            ASSERT_TRUE(yearend::ReadW2Queue(queue));
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(yearend::W2QField(queue[0], c.field), c.typed);
        }
        user.clear();
    }
}

TEST_F(FormWindow, CancellingTheBoxMappingOpensNoWindow) {
    user.waitDialog(kMappingDialog).clickItem(2);
    W2REPORTS_PRINTW2(false, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(W2REPORTUTILS_W2PREVWINDOW, nullptr);
    EXPECT_EQ(GetMenuHandle(kFormReportMenu), nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kQuitItem));
}

// W-2s made with items of the box mapping left at None are preceded by a
// caution naming every box that shows 0.00 or nothing though the year's pay
// holds figures for it: box 7 only once tips were taxed in the year, and the
// state boxes when the state tax withheld has no row; with every item
// mapped nothing is said (the other tests of the window).
TEST_F(FormWindow, W2sWithBoxesMappedToNoneSayWhichBoxes) {
    const struct {
        bool tips, stateUnmapped;
        const char* boxes;
    } cases[] = {
        {false, false, "boxes 3-4 (social security) and 5-6 (Medicare)"},
        {true, true, "boxes 3-4 (social security), 5-6 (Medicare), 7 (tips) and 15-17 (state)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes);
        if (c.tips) {
            // 4,160.00 of tips taxed on a check of the year.
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = Day(kYear, 12, 20);
            open("Carter, James");
            ASSERT_FALSE(HasFatalFailure());
            for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
                if ((**h).rec.kind == ytdDeduction && (**h).rec.item == socialSecurity) (**h).rec.hours = 416000;
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
            DISKUTILS_NEWCLOSEFILE();
        }
        ASSERT_TRUE(yearend::LoadW2Match());
        W2REPORTUTILS_THEW2MATCH.socialSecurity = yearend::kNoChoice;
        W2REPORTUTILS_THEW2MATCH.medicare = yearend::kNoChoice;
        if (c.stateUnmapped) W2REPORTUTILS_THEW2MATCH.stateTax[0] = yearend::kNoChoice;
        ASSERT_TRUE(yearend::SaveW2Match());
        const std::size_t before = platform::ShownAlerts().size();
        std::string wages, tips, state;
        user.waitDialog(kMappingDialog).clickItem(1).alertButton(1);
        user.then([&] {
            wages = shown().text[yearend::kW2SSWages];
            tips = shown().text[yearend::kW2SSTips];
            state = shown().text[yearend::kW2StateTax1];
        });
        user.menu(kFormReportMenu, kFormExitItem);
        W2REPORTS_PRINTW2(false, kYear, false, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
                  "The W-2 box mapping has no item for " + std::string(c.boxes) +
                      ", though the year holds figures for them: they show 0.00 or nothing.  Choose their items in "
                      "the mapping.");
        EXPECT_EQ(yearend::ParseCents(wages), 0);
        EXPECT_EQ(yearend::ParseCents(tips), 0);
        EXPECT_EQ(state.empty(), c.stateUnmapped) << state;
        user.clear();
    }
}

TEST_F(FormWindow, TabOrderAndGetValueByField) {
    const struct {
        int kind, field, next;
        bool numeric, getValue;
    } cases[] = {
        {0, 30, 1, false, false}, {0, 41, 16, false, true}, {0, 9, 8, true, true},  {0, 36, 37, false, true},
        {0, 18, 34, false, false}, {1, 15, 16, true, true},  {1, 18, 19, false, false}, {1, 19, 20, false, true},
        {2, 15, 1, false, true},  {2, 14, 15, true, true},  {3, 25, 1, false, true},  {3, 7, 8, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " field " + std::to_string(c.field));
        EXPECT_EQ(yearend::NextTabField(c.kind, c.field), c.next);
        EXPECT_EQ(yearend::FormFieldNumeric(c.kind, c.field), c.numeric);
        EXPECT_EQ(yearend::FormFieldTakesValue(c.kind, c.field), c.getValue);
    }
    // Every field of every kind lies inside its picture.
    for (int kind = 0; kind <= 3; ++kind) {
        const Rect frame = yearend::FormPictureFrame(kind);
        const int count = kind == 0 ? yearend::kW2FieldCount : yearend::FieldCountOf1099(kind);
        for (int field = 1; field <= count; ++field) {
            const Rect r = kind == 0 ? yearend::W2FieldRect(field) : yearend::Form1099FieldRect(kind, field);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= frame.right && r.bottom <= frame.bottom)
                << "kind " << kind << " field " << field;
        }
    }
}

// The kind chooser lists each kind on a row of its own, one column wide, and
// the row clicked is the kind chosen.
// Each kind is on its own row, every row in the same type.
TEST_F(FormWindow, The1099KindChooserShowsEveryKindOnItsOwnRow) {
    std::vector<std::string> rows;
    SmallInt columns = 0;
    Point secondRow{};
    secondRow.v = 16;  // rows of 11 pixels
    secondRow.h = 40;
    user.waitDialog(kWhich1099Dialog).then([&] {
        ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(FrontWindow()), kWhich1099ListItem);
        ASSERT_NE(list, nullptr);
        columns = LColumnCount(list);
        for (SmallInt r = 0; r < LRowCount(list); ++r) rows.push_back(platform::ListCellText(list, Cell{r, 0}));
        // Every row is drawn in the list's plain type: none is too wide for
        // its cell and so set condensed.
        SetPortWindowPort(FrontWindow());
        UseThemeFont(kThemeSmallSystemFont, smSystemScript);
        TextFace(normal);
        for (SmallInt r = 0; r < LRowCount(list); ++r) {
            Rect cell{};
            LRect(&cell, Cell{r, 0}, list);
            EXPECT_LE(StringWidth(Str255(rows[std::size_t(r)])), cell.right - cell.left - 20) << rows[std::size_t(r)];
        }
    });
    user.screenshot(testsupport::ScreensFolder("yearend") + "/1099-kind-chooser.png");
    user.clickItemAt(kWhich1099ListItem, secondRow).clickItem(1);
    EXPECT_EQ(V11W2REPORTS_V11RETURNWHICH1099(), yearend::k1099Int);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"1099-DIV Dividends and Distributions", "1099-INT Interest Income",
                                              "1099-MISC Miscellaneous Income and 1099-NEC"}));
}

TEST_F(FormWindow, The1099MiscWindowQueuesTheRecipient) {
    std::vector<std::string> titles;
    yearend::FormTexts added;
    std::string endTitle;
    bool directSalesShown = false;
    // The kind list: Misc is the third row.
    Point thirdRow{};
    thirdRow.v = 27;  // rows of 11 pixels
    thirdRow.h = 40;
    user.waitDialog(kWhich1099Dialog).clickItemAt(kWhich1099ListItem, thirdRow).clickItem(1);
    user.then([&] {
        titles.push_back(title());
        Rect r{};
        GetControlBounds(W2REPORTUTILS_THECHKBXS[yearend::k1099CheckDirectSales], &r);
        directSalesShown = r.left > 0;
        png("1099-misc-form-window.png");
    });
    // The walk passes over the employees: the recipient's form comes first
    // and is the only one (Next is off).
    bool nextOn = true;
    user.then([&] {
        titles.push_back(title());
        added = shown();
        nextOn = itemOn(kFormNextItem);
    });
    user.menu(kFormReportMenu, kFormAddToQueueItem).then([&] { endTitle = title(); });
    user.menu(kFormReportMenu, kForm1099ExitItem);
    V11W2REPORTS_V11PRINTW2(true, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Form 1099 \xE2\x80\x94 Shah, Priya");
    EXPECT_EQ(titles[1], titles[0]);
    EXPECT_FALSE(nextOn);
    EXPECT_TRUE(directSalesShown);
    EXPECT_EQ(endTitle, "Form 1099 \xE2\x80\x94 No More Entries");
    EXPECT_EQ(W2REPORTUTILS_WHICH1099, yearend::k1099Misc);
    std::vector<yearend::New1099QueueRec> queue;
    ASSERT_TRUE(yearend::Read1099Queue(yearend::kMiscQueueName, queue));
    ASSERT_EQ(queue.size(), 1u);
    for (int field = 1; field <= 25; ++field)
        EXPECT_EQ(yearend::Rec1099Field(queue[0], field), added.text[std::size_t(field)]) << field;
    EXPECT_NE(added.text[yearend::k1099RecipientName].find("Priya"), std::string::npos);
    EXPECT_FALSE(added.text[yearend::k1099Payer].empty());
}

// A recipient whose 1099 is queued already gets it replaced when his form is
// added again, never a second one: the 1096 counts him once.
TEST_F(FormWindow, AddingARecipientAgainReplacesHisQueued1099) {
    Point thirdRow{};
    thirdRow.v = 27;  // rows of 11 pixels
    thirdRow.h = 40;
    user.waitDialog(kWhich1099Dialog).clickItemAt(kWhich1099ListItem, thirdRow).clickItem(1);
    user.menu(kFormReportMenu, kFormAddToQueueItem);
    std::string againTitle;
    user.menu(kFormReportMenu, kFormPreviousItem).then([&] { againTitle = title(); });
    user.menu(kFormReportMenu, kFormAddToQueueItem);
    user.menu(kFormReportMenu, kForm1099ExitItem);
    V11W2REPORTS_V11PRINTW2(true, kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(againTitle, "Form 1099 \xE2\x80\x94 Shah, Priya");
    std::vector<yearend::New1099QueueRec> queue;
    ASSERT_TRUE(yearend::Read1099Queue(yearend::kMiscQueueName, queue));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_NE(yearend::Rec1099Field(queue[0], yearend::k1099RecipientName).find("Priya"), std::string::npos);
}

// The contractor's pay in the year, in cents, from her pay history.
int64_t PaidInTheYear(const char* file) {
    int64_t cents = 0;
    for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(Str255(file), GLOBALVARIABLES_ALTVREFS[1])) {
        DateTimeRec d{};
        SecondsToDate(check.index.postingDate, &d);
        if (d.year != kYear) continue;
        for (const YTDRecord& row : check.rows)
            if (row.kind != ytdDeduction && row.kind != ytdEmployer)
                cents += int64_t(row.amount) + int64_t(row.amount2) + int64_t(row.amount3);
    }
    return cents;
}

// The sample company's 1099 box links put the contractor's pay in box 1 of
// the 1099-NEC (the Misc form's nonemployee compensation); without a linked
// box, a recipient paid in the year is told what is not linked before she
// gets a form of nothing but 0.00.
TEST_F(FormWindow, ARecipientPaidInTheYearGetsHerPayInABoxOrIsToldWhatIsNotLinked) {
    const int64_t paid = PaidInTheYear("Shah, Priya");
    ASSERT_GT(paid, 0);
    Point thirdRow{};
    thirdRow.v = 27;  // rows of 11 pixels
    thirdRow.h = 40;
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "the links of the starting data" : "no box linked");
        if (!linked) { ASSERT_TRUE(yearend::Save1099Links(yearend::k1099Misc, yearend::Form1099Links{})); }
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        yearend::FormTexts form;
        user.clear();
        user.waitDialog(kWhich1099Dialog).clickItemAt(kWhich1099ListItem, thirdRow).clickItem(1);
        if (!linked) user.alertButton(1);
        user.then([&] { form = shown(); });
        user.menu(kFormReportMenu, kForm1099ExitItem);
        V11W2REPORTS_V11PRINTW2(true, kYear, false, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        const std::vector<platform::ShownAlert> alerts(platform::ShownAlerts().begin() + long(alertsBefore),
                                                       platform::ShownAlerts().end());
        if (linked) {
            EXPECT_EQ(yearend::ParseCents(form.text[yearend::kMiscNonemployee]), paid);
            EXPECT_TRUE(alerts.empty());
        } else {
            EXPECT_EQ(yearend::ParseCents(form.text[yearend::kMiscNonemployee]), 0);
            ASSERT_EQ(alerts.size(), 1u);
            const std::string& text = alerts[0].texts.at(0);
            EXPECT_NE(text.find("Priya Shah was paid " + yearend::CentsText(paid)), std::string::npos) << text;
            EXPECT_NE(text.find("Not linked: Regular Pay ("), std::string::npos) << text;
        }
    }
}

}  // namespace
