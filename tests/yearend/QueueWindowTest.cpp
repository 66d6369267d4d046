// The year-end queue window: its rows, removing and printing selected forms,
// the entry count of a queue, and editing a queued form in the form window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "tests/yearend/FormWindowFixture.h"
#include "tests/yearend/YearEndFixture.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "yearend/FormData.h"
#include "yearend/QueuePrint.h"
#include "yearend/QueueWindow.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W2ReportUtils.h"

namespace {

namespace fs = std::filesystem;
using namespace yearend;
using platform::ScriptedUser;

constexpr SmallInt kPrintDialog = 3504;

// The names of the queued test forms (entry i has the i-th).
constexpr const char* kFirstNames[] = {"Ann M", "Ben", "Cara J", "Dev", "Eve L"};
constexpr const char* kLastNames[] = {"Lee", "Ortiz", "Nguyen", "Patel", "Stone"};
constexpr const char* kPayees[] = {"Acme Supply", "Bolt Repair", "Cole Design", "Dune Freight", "Elm Legal"};

// A W-2 record whose row reads "<first> <last>" and whose SSN field is tagged.
W2QData W2Entry(int i) {
    FormTexts form;
    form.text[kW2FirstName] = kFirstNames[i];
    form.text[kW2LastName] = kLastNames[i];
    form.text[kW2SSN] = "000-00-000" + std::to_string(i);
    form.text[kW2Employer] = "Acme Tools\rMain Street 1";
    form.year = 2026;
    return W2QDataFromForm(form);
}
// A 1099 record whose name field holds the payee and the street on a second
// line, and whose recipient's number is tagged.
New1099QueueRec Entry1099(int i) {
    FormTexts form;
    form.fieldCount = FieldCountOf1099(k1099Misc);
    form.text[k1099RecipientName] = std::string(kPayees[i]) + "\r" + std::to_string(i + 1) + " Main Street";
    form.text[k1099RecipientID] = "000-00-000" + std::to_string(i);
    form.text[kMiscNonemployee] = std::to_string(100 * (i + 1)) + ".00";
    form.year = 2026;
    return Rec1099FromForm(form);
}

// The rows of the queue window in front.
std::vector<std::string> ShownRows() {
    std::vector<std::string> rows;
    DialogPtr dialog = GetDialogFromWindow(FrontWindow());
    ListHandle list = dialog ? CUSTOMLISTS_LISTOFITEM(dialog, kQueueListItem) : nullptr;
    if (!list) return rows;
    for (SmallInt r = 0; r < list->dataBounds.bottom; ++r) {
        Str255 text;
        UTILITIES_GETSTRINGINLIST(list, Cell{r, 0}, text);  // {v, h}
        rows.push_back(text.utf8());
    }
    return rows;
}

// The global point at the middle of a local rectangle of the front window.
Point GlobalMiddle(const Rect& r) {
    Point p{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
    SetPortWindowPort(FrontWindow());
    LocalToGlobal(&p);
    return p;
}

// Steps of the scripted user inside the queue window (call them from a
// then(): the window's place is known only once it is open).
void ClickRow(SmallInt row, EventModifiers modifiers = 0) {
    DialogPtr dialog = GetDialogFromWindow(FrontWindow());
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, kQueueListItem);
    ASSERT_NE(list, nullptr);
    const SmallInt top = SmallInt(list->rView.top + row * list->cellSize.v);
    const Rect cell{top, list->rView.left, SmallInt(top + list->cellSize.v), SmallInt(list->rView.left + 40)};
    ScriptedUser::Get().clickAt(GlobalMiddle(cell), modifiers);
}
void ClickIcon(SmallInt item) { ScriptedUser::Get().clickAt(GlobalMiddle(MYICONUTILS_GETICONLOCATION(item))); }
bool IconEnabled(SmallInt item) {
    CustomIconHndl icon = myiconutils::FindIcon(item);
    return icon && (**icon).enabled;
}

// A company folder with the form window's fields and menu, as the form
// window leaves them while the queue window runs.
class QueueWindowTest : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt folder_ = 0;
    WindowPtr form_ = nullptr;
    MenuRef menu_ = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Company"), &folder_), noErr);
        GLOBALVARIABLES_ALTVREFS[1] = folder_;
        const Rect bounds{40, 40, 400, 600};
        form_ = NewCWindow(nullptr, &bounds, Str255("Form W2"), true, documentProc, WindowPtr(-1), true, 0);
        W2REPORTUTILS_W2PREVWINDOW = form_;
        SetPortWindowPort(form_);
        for (int n = 1; n <= 50; ++n) {
            const Rect r{SmallInt(4 + 7 * (n % 40)), SmallInt(4 + 140 * (n / 40)), SmallInt(16 + 7 * (n % 40)),
                         SmallInt(130 + 140 * (n / 40))};
            W2REPORTUTILS_THETEXTS[n] = TENew(&r, &r);
        }
        for (int n = 1; n <= 8; ++n) {
            const Rect r{SmallInt(300), SmallInt(20 * n), SmallInt(312), SmallInt(20 * n + 12)};
            W2REPORTUTILS_THECHKBXS[n] = NewControl(form_, &r, Str255(), true, 0, 0, 1, checkBoxProc, 0);
        }
        menu_ = NewMenu(kFormReportMenu, Str255("Report"));
        for (const char* item : {"Next", "Previous", "-", "Get Value…", "-", "Add to Queue", "View/Print Queue…"})
            AppendMenuItemText(menu_, Str255(item));
        InsertMenu(menu_, 0);
        W2REPORTUTILS_TEMPMENU = menu_;
        W2REPORTUTILS_THEW2DATA.year = 2026;
        V11W2REPORTS_TEN99QUEUENAME = Str255(kMiscQueueName);
        user.clear();
    }
    void TearDown() override {
        user.clear();
        for (int n = 1; n <= 50; ++n) {
            TEDispose(W2REPORTUTILS_THETEXTS[n]);
            W2REPORTUTILS_THETEXTS[n] = nullptr;
        }
        W2REPORTUTILS_TEMPMENU = nullptr;
        W2REPORTUTILS_W2PREVWINDOW = nullptr;
        DeleteMenu(kFormReportMenu);
        DisposeMenu(menu_);
        DisposeWindow(form_);
        ScratchHome::TearDown();
    }

    std::string path(const std::string& name) const { return platform::PathOfDirID(folder_) + "/" + name; }
    std::string bytesOf(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> folderNames() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(platform::PathOfDirID(folder_)))
            if (e.path().filename().string().rfind("._", 0) != 0) names.insert(e.path().filename().string());
        return names;
    }
    static const char* queueName(bool is1099) { return is1099 ? kMiscQueueName : kW2QueueName; }
    // A fresh queue of n entries of the kind.
    void fillQueue(bool is1099, int n) {
        HDelete(0, folder_, Str255(queueName(is1099)));
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(is1099 ? Write1099QueueRecord(kMiscQueueName, Entry1099(i), -1)
                               : WriteW2QueueRecord(W2Entry(i), -1));
    }
    // Entries `rows` of a queue file's bytes, one after another.
    static std::string entries(const std::string& file, bool is1099, std::initializer_list<int> rows) {
        const std::size_t size = is1099 ? sizeof(New1099QueueRec) : sizeof(W2QData);
        std::string out;
        for (int i : rows) out += file.substr(std::size_t(i) * size, size);
        return out;
    }
    // What the list shows for entry i.
    static std::string rowOf(bool is1099, int i) {
        return is1099 ? std::string(kPayees[i]) : std::string(kFirstNames[i]) + " " + kLastNames[i];
    }
    static void view(bool is1099) {
        if (is1099)
            V11W2REPORTS_VIEWW2QUEUE(true);
        else
            W2REPORTS_VIEWW2QUEUE(false);
    }
};

struct Kind {
    bool is1099;
    const char* name;
};
constexpr Kind kKinds[] = {{false, "W-2"}, {true, "1099"}};

TEST_F(QueueWindowTest, RowTextsAreTheNameOfEachForm) {
    FormTexts w2;
    w2.text[kW2FirstName] = "Zoë A";
    w2.text[kW2LastName] = "Brandt, Jr.";
    FormTexts noReturn, twoLines;
    noReturn.fieldCount = twoLines.fieldCount = 25;
    noReturn.text[k1099RecipientName] = "Lone Payee";
    twoLines.text[k1099RecipientName] = "Acme Supply\rSuite 4\rChicago";
    struct Case {
        Str255 text;
        const char* expected;
    } const cases[] = {
        {QueueRowText(W2QDataFromForm(w2)), "Zoë A Brandt, Jr."},
        {QueueRowText(W2QData{}), " "},
        {QueueRowText(Rec1099FromForm(noReturn)), "Lone Payee"},
        {QueueRowText(Rec1099FromForm(twoLines)), "Acme Supply"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text.utf8(), c.expected);
}

// Rows 0 and 2 of five removed: the other three remain in order, in the file
// and in the list; a "BU Queue" left by an older version is not touched, and
// nothing else is left in the folder.
TEST_F(QueueWindowTest, RemovingRowsZeroAndTwoKeepsTheOtherThree) {
    for (const Kind& kind : kKinds) {
        for (bool leftOver : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (leftOver ? " with a left-over BU Queue" : ""));
            fillQueue(kind.is1099, 5);
            const std::string five = bytesOf(queueName(kind.is1099));
            HDelete(0, folder_, Str255(kBUQueueName));
            const std::string old = "an older version's copy";
            if (leftOver) writeFile(fs::relative(path(kBUQueueName), home()).string(), old);
            std::vector<std::string> before, after;
            bool removeOnBefore = true, removeOnAfter = false, editOnWithTwo = true;
            user.clear();
            user.waitDialog(kQueueWindowDialogID).then([&] {
                before = ShownRows();
                removeOnBefore = IconEnabled(kQueueRemoveItem);
                ClickRow(0);
                ClickRow(2, cmdKey);
                user.then([&] {
                    removeOnAfter = IconEnabled(kQueueRemoveItem);
                    editOnWithTwo = IconEnabled(kQueueEditItem);
                    ClickIcon(kQueueRemoveItem);
                    user.alertButton(1).then([&] { after = ShownRows(); }).key("return");
                });
            });
            view(kind.is1099);
            EXPECT_TRUE(user.finished()) << user.describeScreen();

            std::vector<std::string> all;
            for (int i = 0; i < 5; ++i) all.push_back(rowOf(kind.is1099, i));
            EXPECT_EQ(before, all);
            EXPECT_EQ(after, (std::vector<std::string>{rowOf(kind.is1099, 1), rowOf(kind.is1099, 3),
                                                       rowOf(kind.is1099, 4)}));
            EXPECT_FALSE(removeOnBefore);
            EXPECT_TRUE(removeOnAfter);
            EXPECT_FALSE(editOnWithTwo);
            EXPECT_EQ(five.size(), 5 * (kind.is1099 ? sizeof(New1099QueueRec) : sizeof(W2QData)));
            EXPECT_TRUE(bytesOf(queueName(kind.is1099)) == entries(five, kind.is1099, {1, 3, 4}));
            EXPECT_EQ(platform::ShownAlerts().back().texts[0],
                      "Are you sure that you want to remove the selected entries?");
            std::set<std::string> expected{queueName(kind.is1099)};
            if (leftOver) {
                EXPECT_EQ(bytesOf(kBUQueueName), old);
                expected.insert(kBUQueueName);
            }
            EXPECT_EQ(folderNames(), expected);
            EXPECT_EQ(FrontWindow(), form_);
            EXPECT_TRUE(IsMenuEnabled(menu_));
            HDelete(0, folder_, Str255(queueName(kind.is1099)));
        }
    }
}

// Removing one row at a time until none is left deletes the queue file and
// turns "View/Print Queue…" off; the window stays open until closed.
TEST_F(QueueWindowTest, RemovingEveryRowDeletesTheQueue) {
    fillQueue(false, 3);
    std::vector<std::size_t> counts;
    bool menuOffInside = false;
    // Steps added by a step go to the end of the script: each removal adds the next.
    std::function<void()> removeFirst = [&] {
        ClickRow(0);
        user.then([&] {
            ClickIcon(kQueueRemoveItem);
            user.alertButton(1).then([&] {
                counts.push_back(ShownRows().size());
                if (counts.size() < 3)
                    removeFirst();
                else
                    user.then([&] { EXPECT_EQ(user.frontDialogID(), kQueueWindowDialogID); }).key("return");
            });
        });
    };
    user.waitDialog(kQueueWindowDialogID).then([&] {
        menuOffInside = !IsMenuEnabled(menu_);
        removeFirst();
    });
    W2REPORTS_VIEWW2QUEUE(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 1, 0}));
    EXPECT_TRUE(menuOffInside);
    EXPECT_FALSE(QueueExists(kW2QueueName));
    EXPECT_TRUE(IsMenuEnabled(menu_));
    EXPECT_FALSE(IsMenuItemEnabled(menu_, kViewQueueMenuItem));
}

// A queue that cannot be rewritten (another path holds it open for writing):
// the user is told, and the queue and the list keep every entry.
TEST_F(QueueWindowTest, AFailedRemovalLeavesTheQueueWhole) {
    fillQueue(false, 3);
    const std::string before = bytesOf(kW2QueueName);
    SmallInt holder = 0;
    std::vector<std::string> after;
    user.waitDialog(kQueueWindowDialogID).then([&] {
        ASSERT_EQ(HOpenDF(0, folder_, Str255(kW2QueueName), fsRdWrPerm, &holder), noErr);
        ClickRow(1);
        user.then([&] {
            ClickIcon(kQueueRemoveItem);
            user.alertButton(1).alertButton(1).then([&] { after = ShownRows(); }).key("return");
        });
    });
    W2REPORTS_VIEWW2QUEUE(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    FSClose(holder);
    EXPECT_EQ(after.size(), 3u);
    EXPECT_TRUE(bytesOf(kW2QueueName) == before);
    const std::string text = platform::ShownAlerts().back().texts[0];
    EXPECT_NE(text.find("could not be removed"), std::string::npos) << text;
    EXPECT_NE(text.find("as it was"), std::string::npos) << text;
    EXPECT_TRUE(IsMenuItemEnabled(menu_, kViewQueueMenuItem));
}

// "Remove All" (yes) deletes the queue and closes the window; No keeps both.
TEST_F(QueueWindowTest, RemoveAllDeletesTheQueueOnYesOnly) {
    struct Case {
        DialogItemIndex answer;
        bool queueLeft;
    } const cases[] = {{2, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fillQueue(true, 2);
        EnableMenuItem(menu_, kViewQueueMenuItem);
        user.clear();
        user.waitDialog(kQueueWindowDialogID).then([&] {
            ClickIcon(kQueueRemoveAllItem);
            user.alertButton(c.answer);
            if (c.queueLeft) user.key("escape");
        });
        V11W2REPORTS_VIEWW2QUEUE(true);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(QueueExists(kMiscQueueName), c.queueLeft);
        EXPECT_EQ(IsMenuItemEnabled(menu_, kViewQueueMenuItem), c.queueLeft);
        EXPECT_EQ(platform::ShownAlerts().back().texts[0], "Are you sure that you want to remove all of the entries?");
    }
}

// The count of a queue is its number of whole records; a cut-off last record
// is neither counted nor listed.
TEST_F(QueueWindowTest, CountsAndListsOnlyWholeRecords) {
    struct Case {
        bool is1099;
        int whole;
        std::size_t extraBytes;
        const char* count;
    } const cases[] = {{false, 3, 100, "3"}, {false, 2, 0, "2"}, {true, 2, 8469, "2"}, {true, 1, 1, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.whole) + " + " + std::to_string(c.extraBytes));
        fillQueue(c.is1099, c.whole);
        std::ofstream(path(queueName(c.is1099)), std::ios::binary | std::ios::app) << std::string(c.extraBytes, 'x');
        Str255 text;
        if (c.is1099)
            V11W2REPORTS_GETNUMINQUEUE(true, text);
        else
            W2REPORTS_GETNUMINQUEUE(false, text);
        EXPECT_EQ(text.utf8(), c.count);
        std::size_t rows = 0;
        user.clear();
        user.waitDialog(kQueueWindowDialogID).then([&] { rows = ShownRows().size(); }).key("return");
        view(c.is1099);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(rows, std::size_t(c.whole));
    }
    HDelete(0, folder_, Str255(kW2QueueName));
    Str255 none("x");
    W2REPORTS_GETNUMINQUEUE(false, none);
    EXPECT_EQ(none.utf8(), "0");
}

// The form window's fields into a record and back: only the mapped fields of
// the record change.
TEST_F(QueueWindowTest, SavingTheFormWritesOnlyTheMappedParts) {
    W2REPORTUTILS_MAXIMUMFIELDS = 20;
    for (int n = 1; n <= 50; ++n) {
        Str255 text("S" + std::to_string(n));
        W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], text, false);
    }
    SetControlValue(W2REPORTUTILS_THECHKBXS[3], 1);
    W2QData w2{};
    for (int n = 1; n <= 50; ++n) w2.slots[n - 1] = PStr<51>("old" + std::to_string(n));
    W2REPORTS_SAVEW2PAGE(w2, false);
    struct Case {
        int field;
        const char* stored;
    } const cases[] = {{1, "S1"}, {2, "old2"}, {16, "old16"}, {17, "old17"}, {20, "S20"}, {21, "old21"}, {35, "old35"}};
    for (const Case& c : cases) EXPECT_EQ(w2.slots[c.field - 1].utf8(), c.stored) << c.field;
    EXPECT_EQ(w2.longs[0].utf8(), "S2");
    EXPECT_EQ(w2.longs[1].utf8(), "S35") << "the long fields are the form's";
    EXPECT_TRUE(w2.flags[2]);
    EXPECT_EQ(w2.year, 2026);

    New1099QueueRec rec{};
    rec.flags[10] = true;
    W2REPORTUTILS_MAXIMUMFIELDS = 15;
    V11W2REPORTS_SAVEW2PAGE(rec, true);
    EXPECT_EQ(rec.strings[32].utf8(), "S33") << "all 33 fields, whatever the kind";
    EXPECT_TRUE(rec.flags[10]) << "flags 9 to 20 are not the form's";
    EXPECT_TRUE(rec.flags[2]);

    // And back into the fields.
    rec.strings[3] = Str255("Back\rHome");
    rec.flags[2] = false;
    V11W2REPORTS_DUMPW2PAGE(rec, true);
    Str255 shown;
    W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[4], shown, true);
    EXPECT_EQ(shown.utf8(), "Back\rHome");
    EXPECT_EQ(GetControlValue(W2REPORTUTILS_THECHKBXS[3]), 0);
}

// "Print" with rows 0 and 2 selected hands exactly those two entries, in file
// order, to the print dialog (as a scratch file that replaces any left-over
// of its name); afterwards the queue is whole and the scratch file is gone.
TEST_F(QueueWindowTest, PrintingRowsZeroAndTwoPrintsJustThose) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        fillQueue(kind.is1099, 3);
        writeFile(fs::relative(path(kQueueSelectionName), home()).string(), "stale");
        writeFile(fs::relative(path(kBUQueueName), home()).string(), "older copy");
        const std::string whole = bytesOf(queueName(kind.is1099));
        std::string printed;
        bool printOn = false;
        user.clear();
        user.waitDialog(kQueueWindowDialogID).then([&] {
            ClickRow(2);
            ClickRow(0, cmdKey);
            user.then([&] {
                printOn = IconEnabled(kQueuePrintItem);
                ClickIcon(kQueuePrintItem);
                user.waitDialog(kPrintDialog).then([&] { printed = bytesOf(kQueueSelectionName); });
                user.clickItem(1).key("return");
            });
        });
        view(kind.is1099);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_TRUE(printOn);
        EXPECT_EQ(printed.size(), 2 * (kind.is1099 ? sizeof(New1099QueueRec) : sizeof(W2QData)));
        EXPECT_TRUE(printed == entries(whole, kind.is1099, {0, 2}));
        EXPECT_TRUE(bytesOf(queueName(kind.is1099)) == whole);
        EXPECT_EQ(bytesOf(kBUQueueName), "older copy");
        EXPECT_EQ(folderNames(), (std::set<std::string>{queueName(kind.is1099), kBUQueueName}));
        EXPECT_EQ(V11W2REPORTS_TEN99QUEUENAME.utf8(), kMiscQueueName);
        HDelete(0, folder_, Str255(kBUQueueName));
        HDelete(0, folder_, Str255(queueName(kind.is1099)));
    }
}

// A selection that cannot be copied (a folder stands where the scratch file
// goes): the user is told, nothing is printed and the queue is whole.
TEST_F(QueueWindowTest, ASelectionThatCannotBeCopiedPrintsNothing) {
    fillQueue(false, 2);
    fs::create_directories(path(kQueueSelectionName) + "/inside");
    const std::string whole = bytesOf(kW2QueueName);
    user.waitDialog(kQueueWindowDialogID).then([&] {
        ClickRow(1);
        user.then([&] {
            ClickIcon(kQueuePrintItem);
            user.alertButton(1).then([&] { EXPECT_EQ(user.frontDialogID(), kQueueWindowDialogID); }).key("return");
        });
    });
    W2REPORTS_VIEWW2QUEUE(false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const std::string text = platform::ShownAlerts().back().texts[0];
    EXPECT_NE(text.find("Nothing was printed"), std::string::npos) << text;
    EXPECT_TRUE(bytesOf(kW2QueueName) == whole);
    EXPECT_TRUE(fs::is_directory(path(kQueueSelectionName) + "/inside"));
}

// The real form window of the sample company: "View/Print Queue…" opens the
// queue window; "Edit" shows a queued form under "Edit Queue Entry", saves it
// back over its entry, and gives the form window back as it was.
class QueueWindowWithForm : public yearendtest::FormWindowRun {};

TEST_F(QueueWindowWithForm, EditingAnEntryRestoresTheFormWindow) {
    struct Case {
        bool is1099;
        int editedField;  // a field typed into while the entry is edited
    } const cases[] = {{false, kW2SSN}, {true, k1099RecipientID}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.is1099 ? "1099" : "W-2");
        // Two queued forms, written before the window opens.
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kMiscQueueName));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(c.is1099 ? Write1099QueueRecord(kMiscQueueName, Entry1099(i), -1)
                                 : WriteW2QueueRecord(W2Entry(i), -1));
        std::string titleBefore, titleEditing, titleAfter, queueTitle, fieldEditing, labelAfter;
        FormTexts formBefore, formAfter;
        SmallInt positionEditing = -2, positionAfter = -2;
        bool editMenuOff = false, quitBefore = false, quitAfter = true;
        const auto quitOn = [] { return IsMenuItemEnabled(GetMenuHandle(kFileMenu), kQuitItem); };
        const auto position = [&c] { return c.is1099 ? V11W2REPORTS_MAINQUEUEPOSITION : W2REPORTS_MAINQUEUEPOSITION; };
        user.clear();
        if (c.is1099) {
            Point miscRow{};  // the kind list's third row (rows of 11 pixels)
            miscRow.v = 27;
            miscRow.h = 40;
            user.waitDialog(kWhich1099Dialog).clickItemAt(kWhich1099ListItem, miscRow).clickItem(1);
        } else {
            user.waitDialog(3505).clickItem(1);
        }
        user.then([&] {
            titleBefore = title();
            quitBefore = quitOn();
            formBefore = FormFromScreen(yearendtest::kYear);
        });
        user.menu(kFormReportMenu, kFormViewQueueItem);
        user.waitDialog(kQueueWindowDialogID).then([&] {
            queueTitle = user.frontTitle();
            editMenuOff = !IsMenuEnabled(GetMenuHandle(kEditMenu));
            if (!c.is1099) {
                EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("yearend") + "/queue-window.png"), noErr);
            }
            ClickRow(1);
            user.then([&] {
                ClickIcon(kQueueEditItem);
                user.then([&] {
                    titleEditing = title();
                    positionEditing = position();
                    fieldEditing = FormFromScreen(yearendtest::kYear).text[std::size_t(c.editedField)];
                    Str255 changed("999-99-9999");
                    W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[c.editedField], changed, false);
                });
                user.menu(kFormEditEntryMenu, kFormDoneItem).alertButton(1);
                user.waitDialog(kQueueWindowDialogID).then([&] {
                    labelAfter = platform::DialogItemTextUtf8(GetDialogFromWindow(FrontWindow()), 6);
                    titleAfter = title();
                    quitAfter = quitOn();
                    positionAfter = position();
                    formAfter = FormFromScreen(yearendtest::kYear);
                });
                user.key("return").menu(kFormReportMenu, c.is1099 ? kForm1099ExitItem : kFormExitItem);
            });
        });
        if (c.is1099)
            V11W2REPORTS_V11PRINTW2(true, yearendtest::kYear, false, false);
        else
            W2REPORTS_PRINTW2(false, yearendtest::kYear, false, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();

        EXPECT_EQ(queueTitle.rfind(c.is1099 ? "1099 " : "W2 ", 0), 0u) << queueTitle;
        EXPECT_TRUE(editMenuOff);
        // The question asked over it ("Save changes to this form?") leaves its label as it was.
        EXPECT_EQ(labelAfter, std::string("Forms waiting in the ") + (c.is1099 ? "1099" : "W2") + " queue:");
        EXPECT_EQ(titleEditing, "Edit Queue Entry");
        EXPECT_EQ(fieldEditing, "000-00-0001") << "entry 1 was shown";
        EXPECT_EQ(positionEditing, 1);
        EXPECT_EQ(positionAfter, -1);
        EXPECT_EQ(titleAfter, titleBefore);
        EXPECT_EQ(quitAfter, quitBefore) << "File > Quit as the form window had it";
        EXPECT_EQ(formAfter.text, formBefore.text);
        EXPECT_EQ(formAfter.check, formBefore.check);
        std::vector<std::string> stored;
        if (c.is1099) {
            std::vector<New1099QueueRec> queue;
            ASSERT_TRUE(Read1099Queue(kMiscQueueName, queue));
            for (const auto& r : queue) stored.push_back(Rec1099Field(r, c.editedField));
        } else {
            std::vector<W2QData> queue;
            ASSERT_TRUE(ReadW2Queue(queue));
            for (const auto& r : queue) stored.push_back(W2QField(r, c.editedField));
        }
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_NE(stored[0], "999-99-9999");
        EXPECT_EQ(stored[1], "999-99-9999");
    }
}

// The queue a W-2 run opens straight on (queued forms waiting) stands over
// the form window, which shows its form: the picture and the employee's boxes
// are drawn through the queue's loop, not left blank until the queue closes.
TEST_F(QueueWindowWithForm, TheFormWindowBehindTheQueueItOpensOnShowsItsForm) {
    ASSERT_TRUE(WriteW2QueueRecord(W2Entry(0), -1));
    bool pictureDrawn = false;
    std::vector<std::string> texts;
    user.clear();
    user.waitDialog(3505).clickItem(1);
    user.waitDialog(kQueueWindowDialogID).then([&] {
        ClickRow(0);
        user.then([&] {
            for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(W2REPORTUTILS_W2PREVWINDOW))) {
                if (op.op == "DrawPicture") pictureDrawn = true;
                if (op.op == "Text") texts.push_back(op.text);
            }
            EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("yearend") + "/w2-window-behind-queue.png"),
                      noErr);
        });
        user.clickItem(kQueueCloseItem);
    });
    W2REPORTS_PRINTW2(false, yearendtest::kYear, true, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(pictureDrawn);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Carter"), texts.end()) << "the last name box";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Sample Company"), texts.end()) << "the employer's box";
}

// While the queue prints, the form window holds each form placed on a sheet:
// its title names that form's employee, never the one shown before; when the
// print dialog closes, the window has its own form and title back.
TEST_F(QueueWindowWithForm, PrintingTheQueueShowsEachFormUnderItsOwnName) {
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(WriteW2QueueRecord(W2Entry(i), -1));
    std::string titleBefore, titleAfter, titlePrinting, lastPrinting, firstPrinting;
    FormTexts formBefore, formAfter;
    user.clear();
    user.waitDialog(3505).clickItem(1);
    user.then([&] {
        titleBefore = title();
        formBefore = FormFromScreen(yearendtest::kYear);
    });
    user.menu(kFormReportMenu, kFormViewQueueItem);
    user.waitDialog(kQueueWindowDialogID).then([&] {
        ClickRow(0);
        ClickRow(1, cmdKey);
        user.then([&] {
            ClickIcon(kQueuePrintItem);
            user.waitDialog(kPrintDialog).then([&] {
                // The pass's Print button.
                ClickIcon(SmallInt(kQueuePrintIconBase + 2));
                user.waitDialog(kPrintDialog).then([&] {
                    titlePrinting = title();
                    const FormTexts shown = FormFromScreen(yearendtest::kYear);
                    lastPrinting = shown.text[kW2LastName];
                    firstPrinting = shown.text[kW2FirstName];
                    EXPECT_EQ(platform::WriteScreenPNG(testsupport::ScreensFolder("yearend") +
                                                       "/w2-window-while-printing.png"),
                              noErr);
                });
                user.clickItem(1);
                user.waitDialog(kQueueWindowDialogID).then([&] {
                    titleAfter = title();
                    formAfter = FormFromScreen(yearendtest::kYear);
                });
                user.key("return").menu(kFormReportMenu, kFormExitItem);
            });
        });
    });
    W2REPORTS_PRINTW2(false, yearendtest::kYear, false, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_FALSE(lastPrinting.empty());
    EXPECT_EQ(titlePrinting, "Form W2 \xE2\x80\x94 " + lastPrinting + ", " + firstPrinting);
    EXPECT_NE(titlePrinting, titleBefore);
    EXPECT_EQ(titleAfter, titleBefore);
    EXPECT_EQ(formAfter.text, formBefore.text);
}

}  // namespace
