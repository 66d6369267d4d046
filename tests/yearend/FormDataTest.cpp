// The form field mappings, the queue files and the routines that put the form
// on screen into a queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "yearend/FormData.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W2ReportUtils.h"

namespace {

namespace fs = std::filesystem;
using namespace yearend;
using platform::ScriptedUser;

// A W-2 whose every field n holds "F<n>" (long ones longer).
FormTexts SampleW2(const std::string& tag) {
    FormTexts form;
    // The tag goes in front of every value, so a record can be told from its neighbours: with tag
    // "new", field 5 holds "newF5", which is what the queue tests look for in the SSN field.
    for (int n = 1; n <= kW2FieldCount; ++n) form.text[std::size_t(n)] = tag + "F" + std::to_string(n);
    form.text[kW2Employer] = tag + "Acme Tools\rMain Street 1\rSpringfield, IL  62701";
    form.check[kW2CheckRetirement] = true;
    form.year = 2026;
    return form;
}

TEST(FormMapping, W2FieldsGoToTheirLongStringOrSlot) {
    FormTexts form = SampleW2("");
    // 255 bytes is the most a Pascal string with a one-byte length can hold, so this value shows
    // that a long field loses nothing even at its limit.
    form.text[kW2Box12aAmount] = std::string(255, '7');               // long field: kept whole
    form.text[kW2LastName] = std::string(60, 'x');                     // slot: cut to 51
    form.text[kW2FirstName] = "Zoë";                                   // MacRoman on disk, UTF-8 here
    form.text[kW2Box14] = "A 10.00\rB 20.00\rC 30.00";                 // carriage returns kept
    const W2QData rec = W2QDataFromForm(form);

    struct Case {
        int field;
        int longString;  // -1: a slot
    } const cases[] = {{kW2Employer, 0}, {kW2EmployeeAddress, 1}, {kW2Box14, 2}, {kW2Box12aAmount, 3},
                       {kW2ControlNumber, -1}, {kW2SSN, -1}, {kW2Box12dAmount, -1}};
    // Slot values are compared after a cut at 51 bytes. The cut counts UTF-8 bytes while the slot
    // counts MacRoman bytes; the two agree here because the slot fields in the table are plain
    // ASCII.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string expected = form.text[std::size_t(c.field)].substr(0, 51);
        if (c.longString >= 0) {
            EXPECT_EQ(rec.longs[c.longString].utf8(), form.text[std::size_t(c.field)]);
            // A field kept as a long string leaves its own slot empty, so the record never holds
            // two versions of one value.
            EXPECT_TRUE(rec.slots[c.field - 1].empty());
        } else {
            EXPECT_EQ(rec.slots[c.field - 1].utf8(), expected);
        }
    }
    // SampleW2 fills every field up to kW2FieldCount, so empty slots here show that nothing spills
    // past the last W-2 field.
    for (int slot = 42; slot <= 50; ++slot) EXPECT_TRUE(rec.slots[slot - 1].empty()) << slot;
    EXPECT_EQ(rec.slots[kW2LastName - 1].size(), 51u);
    EXPECT_EQ(rec.slots[kW2FirstName - 1].size(), 3u);  // one MacRoman byte for "ë"
    EXPECT_TRUE(rec.flags[kW2CheckRetirement - 1]);
    EXPECT_FALSE(rec.flags[kW2CheckVoid - 1]);
    EXPECT_EQ(Packed(rec.year), 2026);

    // And back: every field as stored.
    const FormTexts back = FormFromW2QData(rec);
    EXPECT_EQ(back.fieldCount, kW2FieldCount);
    EXPECT_EQ(back.year, 2026);
    // The four long fields must come back whole and the others as their first 51 bytes. W2QField
    // has to agree with FormFromW2QData for each number, since both read the same record.
    for (int n = 1; n <= kW2FieldCount; ++n) {
        const bool isLong = n == kW2Employer || n == kW2EmployeeAddress || n == kW2Box14 || n == kW2Box12aAmount;
        const std::string& typed = form.text[std::size_t(n)];
        EXPECT_EQ(back.text[std::size_t(n)], isLong ? typed : typed.substr(0, 51)) << n;
        EXPECT_EQ(W2QField(rec, n), back.text[std::size_t(n)]) << n;
    }
    EXPECT_EQ(back.check, form.check);
    // 0 and 51 lie just outside 1 to 50. Such a number reads as empty text and not as a
    // neighbouring part of the record.
    EXPECT_EQ(W2QField(rec, 0), "");
    EXPECT_EQ(W2QField(rec, 51), "");
}

TEST(FormMapping, A1099KeepsOnlyItsKindsFields) {
    FormTexts form;
    // All 50 texts are filled although a 1099-INT has 15 fields. The field count set below decides
    // how many are stored, so T15 must survive and T16 onwards must not.
    for (int n = 1; n <= 50; ++n) form.text[std::size_t(n)] = "T" + std::to_string(n);
    form.text[k1099Payer] = "Acme\rMain Street 1";
    form.check[k1099CheckCorrected] = true;
    form.year = 2026;
    form.fieldCount = FieldCountOf1099(k1099Int);
    ASSERT_EQ(form.fieldCount, 15);
    const New1099QueueRec rec = Rec1099FromForm(form);
    EXPECT_EQ(Packed(rec.year), 2026);
    EXPECT_EQ(Rec1099Field(rec, k1099Payer), "Acme\rMain Street 1");
    EXPECT_EQ(Rec1099Field(rec, kIntForeignCountry), "T15");
    for (int n = 16; n <= k1099MaxFields; ++n) EXPECT_EQ(Rec1099Field(rec, n), "") << n;
    EXPECT_TRUE(rec.flags[k1099CheckCorrected - 1]);
    for (int n = 9; n <= 20; ++n) EXPECT_FALSE(rec.flags[n - 1]) << n;
    EXPECT_STREQ(QueueNameOf1099(k1099Int), "Payroll 1099 Int Queue");
    EXPECT_STREQ(QueueNameOf1099(7), "Payroll 1099 Misc Queue");
}

// The boxes read as money when a form is queued, by the caption they are named
// by; the names and numbers that are no amounts are not among them.
TEST(FormMapping, AmountBoxesAreTheBoxesOfMoney) {
    // Kind 0 selects the W-2, as the last row shows. A name begins with the box number printed on
    // the form, which is not the field number: field 8 of the 1099-DIV is box 1a. An empty name
    // marks a field that is no amount.
    const struct {
        int kind, field;
        const char* name;
    } cases[] = {
        {k1099Div, kDivCashLiquidation, "9 Cash liquidation distr."},
        {k1099Div, kDivNoncashLiquidation, "10 Noncash liquidation distr."},
        {k1099Div, 8, "1a Total ordinary dividends"},
        {k1099Div, kDivForeignCountry, ""},
        {k1099Int, kIntRoutingNumber, ""},
        {k1099Int, kIntInterest, "1 Interest income"},
        {k1099Int, kIntForeignCountry, ""},
        {0, 9, "1 Wages, tips, other comp."},
    };
    for (const auto& c : cases) EXPECT_EQ(FormFieldAmountName(c.kind, c.field), c.name) << c.kind << "/" << c.field;
}

// A company data folder in a scratch home.
class QueueFiles : public ScratchHome {
protected:
    // The queue routines take a file name but no folder. They work in the folder whose ID stands
    // in GLOBALVARIABLES_ALTVREFS[1], so this must be set before a test reads or writes a queue.
    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Company"), &folder_), noErr);
        GLOBALVARIABLES_ALTVREFS[1] = folder_;
    }
    void TearDown() override {
        // The scripted user is shared by the whole process. Answers left over from one test would
        // otherwise be given to the dialogs of the next.
        ScriptedUser::Get().clear();
        ScratchHome::TearDown();
    }
    std::string queuePath(const char* name) const { return platform::PathOfDirID(folder_) + "/" + name; }
    // Reads the raw bytes. A missing file gives an empty string, so a test that must tell a
    // missing queue from an empty one has to ask the file system.
    std::string queueBytes(const char* name) const {
        std::ifstream in(queuePath(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<W2QData> W2Queue() {
        std::vector<W2QData> records;
        // EXPECT and not ASSERT, because gtest's ASSERT macros can't be used in a function that
        // returns a value. After a failed read the caller still gets whatever the vector holds.
        EXPECT_TRUE(ReadW2Queue(records));
        return records;
    }
    // A queue of n W-2s tagged "0", "1", ...
    static void FillW2Queue(int n) {
        // Position -1 appends, so record i lands at position i. A failing ASSERT leaves this
        // helper but not the test that called it.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(WriteW2QueueRecord(W2QDataFromForm(SampleW2(std::to_string(i))), -1));
    }
    LongInt folder_ = 0;
};

TEST_F(QueueFiles, FirstAddCreatesAPrivateQueue) {
    std::vector<W2QData> none;
    // Reading a queue that isn't there returns false and must not create the file, which the next
    // check confirms.
    EXPECT_FALSE(ReadW2Queue(none));
    EXPECT_FALSE(QueueExists(kW2QueueName));
    ASSERT_TRUE(WriteW2QueueRecord(W2QDataFromForm(SampleW2("a")), -1));
    EXPECT_TRUE(QueueExists(kW2QueueName));
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, folder_, Str255(kW2QueueName), &info), noErr);
    EXPECT_EQ(info.fdType, kQueueFileType);
    EXPECT_EQ(info.fdCreator, kQueueCreator);
    // The records hold Social Security numbers, so the group and others must have no permission
    // bits at all.
    EXPECT_EQ(fs::status(queuePath(kW2QueueName)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // One record and no file header. The size adds up as four 256-byte strings, fifty 52-byte
    // slots, eight flag bytes and a two-byte year: 1024 + 2600 + 8 + 2 = 3634.
    EXPECT_EQ(fs::file_size(queuePath(kW2QueueName)), 3634u);
    // Stored big-endian: only the year is a number.
    const std::string bytes = queueBytes(kW2QueueName);
    // 2026 is 0x07EA, so byte 3632 is 7 and byte 3633 is 234. The casts are needed because plain
    // char may be signed, and 0xEA would then compare as a negative number.
    EXPECT_EQ(uint8_t(bytes[3632]), 2026 >> 8);
    EXPECT_EQ(uint8_t(bytes[3633]), 2026 & 0xFF);
}

TEST_F(QueueFiles, ReplacingAnEntryLeavesTheOthers) {
    FillW2Queue(3);
    // Positions count from 0, so this replaces the first record. The two behind it must keep both
    // their contents and their order.
    ASSERT_TRUE(WriteW2QueueRecord(W2QDataFromForm(SampleW2("new")), 0));
    std::vector<W2QData> records = W2Queue();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(W2QField(records[0], kW2SSN), "newF5");
    EXPECT_EQ(W2QField(records[1], kW2SSN), "1F5");
    EXPECT_EQ(W2QField(records[2], kW2SSN), "2F5");
    ASSERT_TRUE(WriteW2QueueRecord(W2QDataFromForm(SampleW2("4th")), -1));
    records = W2Queue();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(W2QField(records[3], kW2SSN), "4thF5");
    // A position past the end is refused and changes nothing.
    const std::string before = queueBytes(kW2QueueName);
    EXPECT_FALSE(WriteW2QueueRecord(W2QDataFromForm(SampleW2("x")), 9));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print thousands of binary bytes on a
    // mismatch.
    EXPECT_TRUE(queueBytes(kW2QueueName) == before);
    // So is any write into a queue whose length is no whole number of
    // records; reading gives the whole ones.
    std::ofstream(queuePath(kW2QueueName), std::ios::binary | std::ios::app) << "junk";
    // The four extra bytes make the length 4 × 3634 + 4. The temporary stream above closes at the
    // end of its statement, so they are on disk before this read.
    const std::string damaged = queueBytes(kW2QueueName);
    EXPECT_FALSE(WriteW2QueueRecord(W2QDataFromForm(SampleW2("x")), -1));
    EXPECT_FALSE(WriteW2QueueRecord(W2QDataFromForm(SampleW2("x")), 0));
    EXPECT_TRUE(queueBytes(kW2QueueName) == damaged);
    EXPECT_EQ(W2Queue().size(), 4u);
}

// Every disk step of an append, a replace and a first add fails in turn: the
// queue is then the old one or the whole new one, never a mix; the writer
// reports success only with the new one, and a failed first add leaves no queue.
TEST_F(QueueFiles, AFailedWriteLeavesTheQueueWhole) {
    // The replace case writes position 1 of three records, so there is a record before and one
    // behind the new one that a broken write could damage.
    struct Case {
        const char* what;
        int existing;
        SmallInt position;
    } const cases[] = {{"append", 2, -1}, {"replace", 3, 1}, {"first add", 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the starting queue, with its own disk writes. It has to run while no failure is
        // armed, since those writes would otherwise use up the count meant for the write under
        // test.
        const auto start = [&] {
            fs::remove(queuePath(kW2QueueName));
            FillW2Queue(c.existing);
        };
        start();
        const std::string before = c.existing > 0 ? queueBytes(kW2QueueName) : "";
        // 0 fails nothing, so this run succeeds. It yields the bytes of a complete new queue and
        // the number of disk steps that the loop below then fails one by one.
        platform::test::FailNthWrite(0);
        ASSERT_TRUE(WriteW2QueueRecord(W2QDataFromForm(SampleW2("new")), c.position));
        const long steps = platform::test::WriteSteps();
        const std::string after = queueBytes(kW2QueueName);
        ASSERT_GT(steps, 0);
        int failures = 0;
        for (long n = 1; n <= steps; ++n) {
            SCOPED_TRACE(n);
            start();
            platform::test::FailNthWrite(n);
            const bool written = WriteW2QueueRecord(W2QDataFromForm(SampleW2("new")), c.position);
            platform::test::FailNthWrite(0);
            failures += written ? 0 : 1;
            // A failed first add is checked by the file's absence, because queueBytes gives the
            // same empty string for a missing and an empty file.
            if (c.existing == 0 && !written) {
                EXPECT_FALSE(fs::exists(queuePath(kW2QueueName)));
                continue;
            }
            const std::string now = queueBytes(kW2QueueName);
            // A write that reports failure may leave either the old or the new bytes. One that
            // reports success must leave the new ones, even if the failed step was one it could do
            // without.
            EXPECT_TRUE(now == after || (!written && now == before)) << "queue damaged";
        }
        // Without at least one reported failure, the loop would have passed without testing any
        // failure at all.
        EXPECT_GT(failures, 0);
    }
}

TEST_F(QueueFiles, A1099QueueReadsBackByFieldAndFlag) {
    FormTexts form;
    form.fieldCount = FieldCountOf1099(k1099Misc);
    form.year = 2026;
    for (int i = 0; i < 3; ++i) {
        form.text[k1099RecipientName] = "Recipient " + std::to_string(i + 1);
        // Record 2 alone is void, so a routine that reads the wrong record shows up in the marks
        // as well as in the names.
        form.check[k1099CheckVoid] = i == 1;
        ASSERT_TRUE(Write1099QueueRecord(kMiscQueueName, Rec1099FromForm(form), -1));
    }
    std::vector<New1099QueueRec> records;
    ASSERT_TRUE(Read1099Queue(kMiscQueueName, records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(fs::status(queuePath(kMiscQueueName)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The two V11 routines take no queue name; they read the queue named in this global. Their
    // record numbers count from 1, unlike the 0-based position of a write, and both 0 and 5 give
    // empty text for a queue of three.
    V11W2REPORTS_TEN99QUEUENAME = Str255(kMiscQueueName);
    struct Case {
        SmallInt record;
        const char* name;
        const char* voidMark;
    } const cases[] = {{1, "Recipient 1", ""}, {2, "Recipient 2", "X"}, {3, "Recipient 3", ""},
                       {5, "", ""},  {0, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(V11W2REPORTS_RETURNDATAFROMFILE(k1099RecipientName, c.record).utf8(), c.name);
        EXPECT_EQ(V11W2REPORTS_RETURNCHECKFROMFILE(k1099CheckVoid, c.record).utf8(), c.voidMark);
    }
    // Both records exist, and record 2 has its void mark set, so the empty answers come from the
    // field number 34 and the check number 21.
    EXPECT_EQ(V11W2REPORTS_RETURNDATAFROMFILE(34, 1).utf8(), "");
    EXPECT_EQ(V11W2REPORTS_RETURNCHECKFROMFILE(21, 2).utf8(), "");
    V11W2REPORTS_TEN99QUEUENAME = Str255(kDivQueueName);  // no such queue
    EXPECT_EQ(V11W2REPORTS_RETURNDATAFROMFILE(k1099RecipientName, 1).utf8(), "");
}

// The form window's fields, made in a test window.
class ScreenForm : public QueueFiles {
protected:
    void SetUp() override {
        QueueFiles::SetUp();
        const Rect bounds{40, 40, 400, 600};
        window_ = NewCWindow(nullptr, &bounds, Str255("Form W2"), true, documentProc, kFirstWindowOfClass, true, 0);
        // TENew makes a field in the current port, so the window's port has to be current before
        // the loop below.
        SetPortWindowPort(window_);
        for (int n = 1; n <= 50; ++n) {
            // Field 1 gets top 11 and left 4; field 40 starts the second column at top 4 and left
            // 144. Rows are 12 high but 7 apart, so neighbours overlap, which doesn't matter to
            // tests that look at the text and not at the drawing.
            const Rect r{SmallInt(4 + 7 * (n % 40)), SmallInt(4 + 140 * (n / 40)), SmallInt(16 + 7 * (n % 40)),
                         SmallInt(130 + 140 * (n / 40))};
            W2REPORTUTILS_THETEXTS[n] = TENew(&r, &r);
        }
        for (int n = 1; n <= 8; ++n) {
            const Rect r{SmallInt(300), SmallInt(20 * n), SmallInt(312), SmallInt(20 * n + 12)};
            W2REPORTUTILS_THECHKBXS[n] = NewControl(window_, &r, Str255(), true, 0, 0, 1, checkBoxProc, 0);
        }
        menu_ = NewMenu(666, Str255("Report"));
        // kViewQueueMenuItem addresses its item by number and the separators count as items, so
        // the order of this list matters.
        for (const char* item : {"Next", "Previous", "(-", "(Get Value…", "(-", "Add to Queue", "View/Print Queue…"})
            AppendMenuItemText(menu_, Str255(item));
        // Starts disabled, so a successful add can be seen to enable it and a failed one to leave
        // it alone.
        DisableMenuItem(menu_, kViewQueueMenuItem);
        W2REPORTUTILS_TEMPMENU = menu_;
        W2REPORTUTILS_THEW2DATA.year = 2026;
    }
    void TearDown() override {
        for (int n = 1; n <= 50; ++n) TEDispose(W2REPORTUTILS_THETEXTS[n]);
        // The global is cleared before the menu goes away, so that no routine finds a disposed
        // menu through it. The check boxes need no disposal of their own, as DisposeWindow takes a
        // window's controls with it.
        W2REPORTUTILS_TEMPMENU = nullptr;
        DisposeMenu(menu_);
        DisposeWindow(window_);
        QueueFiles::TearDown();
    }
    WindowPtr window_ = nullptr;
    MenuRef menu_ = nullptr;
};

TEST_F(ScreenForm, AddToQueueWritesTheFormOnScreen) {
    W2REPORTUTILS_MAXIMUMFIELDS = kW2FieldCount;
    const FormTexts typed = SampleW2("s");
    FormToScreen(typed);
    // Void is switched on through the control itself, after FormToScreen has set the retirement
    // box. Finding both in the stored record shows that the add reads the controls on screen.
    SetControlValue(W2REPORTUTILS_THECHKBXS[kW2CheckVoid], 1);
    ASSERT_TRUE(W2REPORTS_ADDTOW2QUEUE(false));
    EXPECT_TRUE(IsMenuItemEnabled(menu_, kViewQueueMenuItem));
    std::vector<W2QData> records = W2Queue();
    ASSERT_EQ(records.size(), 1u);
    const FormTexts stored = FormFromW2QData(records[0]);
    EXPECT_EQ(stored.text, typed.text);
    EXPECT_TRUE(stored.check[kW2CheckVoid]);
    EXPECT_TRUE(stored.check[kW2CheckRetirement]);
    EXPECT_EQ(stored.year, 2026);

    // Editing entry 0 replaces it.
    Str255 changed("999-00-1234");
    W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[kW2SSN], changed, false);
    // W2REPORTS_MAINQUEUEPOSITION holds the 0-based entry being edited. The queue must still have
    // one record afterwards, which shows a replacement and not an append.
    W2REPORTS_MAINQUEUEPOSITION = 0;
    W2REPORTUTILS_TEMPMENU = nullptr;  // no form window menu: nothing to enable
    ASSERT_TRUE(W2REPORTS_ADDTOW2QUEUE(false));
    records = W2Queue();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(W2QField(records[0], kW2SSN), "999-00-1234");
}

TEST_F(ScreenForm, A1099GoesToTheQueueOfItsKind) {
    // All 50 fields on screen get text below, but the field count is that of the 1099-INT. So I15
    // is stored and I16 stays behind.
    W2REPORTUTILS_MAXIMUMFIELDS = SmallInt(FieldCountOf1099(k1099Int));
    V11W2REPORTS_TEN99QUEUENAME = Str255(QueueNameOf1099(k1099Int));
    for (int n = 1; n <= 50; ++n) {
        Str255 text("I" + std::to_string(n));
        W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], text, false);
    }
    ASSERT_TRUE(V11W2REPORTS_ADDTOW2QUEUE(true));
    std::vector<New1099QueueRec> records;
    ASSERT_TRUE(Read1099Queue(kIntQueueName, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Rec1099Field(records[0], kIntInterest), "I9");
    EXPECT_EQ(Rec1099Field(records[0], 15), "I15");
    EXPECT_EQ(Rec1099Field(records[0], 16), "");
    EXPECT_EQ(Packed(records[0].year), 2026);
}

// A queue that cannot be written: the routines say so with an alert and
// return false; the queue (or what stands in its place) is untouched.
TEST_F(ScreenForm, AFailedAddShowsTheAlert) {
    // The failure is forced by putting folders where the queue files belong: a folder can't be
    // opened and written as a file. The folders must still be there after the failed adds.
    W2REPORTUTILS_MAXIMUMFIELDS = kW2FieldCount;
    FormToScreen(SampleW2("s"));
    V11W2REPORTS_TEN99QUEUENAME = Str255(kDivQueueName);
    fs::create_directory(queuePath(kW2QueueName));  // a folder where the queue should be
    ASSERT_EQ(fs::create_directory(queuePath(kDivQueueName)), true);
    struct Case {
        const char* queue;
        Boolean (*add)();
    } const cases[] = {{kW2QueueName, [] { return W2REPORTS_ADDTOW2QUEUE(false); }},
                       {kDivQueueName, [] { return V11W2REPORTS_ADDTOW2QUEUE(true); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        // The list of shown alerts keeps growing, so the check is for one more than before. The
        // answer to the alert is scripted in advance because the alert opens and closes inside the
        // add call.
        const std::size_t shown = platform::ShownAlerts().size();
        ScriptedUser::Get().clear();
        ScriptedUser::Get().alertButton(1);
        EXPECT_FALSE(c.add());
        ASSERT_EQ(platform::ShownAlerts().size(), shown + 1);
        const std::vector<std::string>& texts = platform::ShownAlerts().back().texts;
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts[0].find("not added to the queue"), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(c.queue), std::string::npos) << texts[0];
        EXPECT_TRUE(fs::is_directory(queuePath(c.queue)));
    }
    EXPECT_FALSE(IsMenuItemEnabled(menu_, kViewQueueMenuItem));
}

}  // namespace
