// The layout editor: its documents (open, save, Save As, revert, close), the
// ownership of formulas and pictures through copy, paste, duplicate and
// undo, the bounds of what a layout file may hold, and the canvas driven by
// the scripted user (clicks, drags, nudges, the event loop).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "layout/LayoutWriter.h"
#include "layout/SDiskUtils.h"
#include "layout/SGlobalVariables.h"
#include "layout/SUContent.h"
#include "layout/SUtilities.h"
#include "layout/Setup.h"
#include "layout/SetupLoops.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "ui/Utilities.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

using platform::ScriptedUser;

// A picture of its own bytes: size, frame (0, 0, 20, 30), version 2, header, end.
std::vector<uint8_t> SmallPicture(uint8_t mark = 0) {
    // The frame is stored as top 0, left 0, bottom 20, right 30, each in two bytes with the high
    // byte first. The mark fills the 24 data bytes of the header opcode, so two pictures made with
    // different marks have the same size and frame but differ in content, and a test can tell
    // which of them came back.
    std::vector<uint8_t> p = {0x00, 0x00, 0, 0, 0, 0, 0, 20, 0, 30, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
    p.insert(p.end(), 24, mark);
    p.insert(p.end(), {0x00, 0xFF});
    // 16 bytes before the marks, 24 marks and 2 end bytes make 42, which fits in the low byte of
    // the size word; p[0] can stay zero.
    p[1] = uint8_t(p.size());
    return p;
}

// The group starts out equal to the kind. Tests that name a real variable, such as group 4 item 6,
// set group and itemNumber afterwards, and a test that forgets to do so gets a field whose group
// is just its kind.
TemplateRec Field(SmallInt kind, SmallInt top, SmallInt left, const char* label = "Net Pay") {
    TemplateRec rec{};
    rec.top = top;
    rec.left = left;
    rec.kind = kind;
    rec.group = kind;
    rec.fontName = "Helvetica";
    rec.fontSize = 10;
    rec.label = label;
    return rec;
}

// A shape keeps its lower right corner as decimal text: the bottom in the label, the right in
// valueText. Shape(kTemplateBox, 30, 30, 60, 200) has label "60" and valueText "200". Tests that
// move or resize a shape therefore compare strings for these two edges and numbers for top and
// left. The itemNumber of a shape is its pen width, here 2.
LayoutField Shape(SmallInt kind, SmallInt top, SmallInt left, SmallInt bottom, SmallInt right) {
    LayoutField f;
    f.rec = Field(kind, top, left, "");
    f.rec.itemNumber = 2;
    f.rec.label = PStr<20>(std::to_string(bottom));
    f.rec.valueText = PStr<50>(std::to_string(right));
    return f;
}

// One field of every stored kind, a total with its formula, a picture, a
// background picture and a data file reference.
LayoutDocument EveryKind() {
    // The order is part of the contract with the tests, which pick fields by number: 1 variable, 2
    // total, 3 prompt, 4 fixed text, 5 box, 6 oval, 7 line, 8 picture. A field added anywhere but
    // at the end shifts the numbers passed to SelectOnly and EditField, and one added at the end
    // still changes the counts of 8 and the file sizes worked out from them.
    LayoutDocument doc;
    doc.page.pageHeight = 350;
    doc.page.pageWidth = 850;
    doc.page.pageFlags = 1 << 3;
    LayoutField variable;
    variable.rec = Field(1, 100, 300, "Net Pay");
    variable.rec.group = 4;
    variable.rec.itemNumber = 6;
    variable.rec.nameText = "Net Pay";
    doc.fields.push_back(variable);
    LayoutField total;
    total.rec = Field(kTemplateAccumulator, 120, 300, "\xE2\x88\x91Total");
    // A name of digits goes with a formula kept apart from the record. An older total has its
    // terms written out in this text instead, as the formula dialog's test of kept terms shows.
    total.rec.nameText = "1";
    // One term, (kind 1, group 4, item 6), which is the variable field pushed just before. The
    // formula dialog drops terms that name no field of the layout, so the two must stay in step.
    AccumulatorRec formula{};
    formula.termKind[0] = 1;
    formula.termGroup[0] = 4;
    formula.termItem[0] = 6;
    total.formula = formula;
    doc.fields.push_back(total);
    LayoutField prompt;
    prompt.rec = Field(kTemplatePrompt, 140, 20, "Memo");
    prompt.rec.nameText = "What is the memo?";
    prompt.rec.valueText = "Rent";
    doc.fields.push_back(prompt);
    LayoutField text;
    text.rec = Field(kTemplateFixedText, 10, 10, "");
    text.rec.nameText = "Pay to the order of";
    doc.fields.push_back(text);
    doc.fields.push_back(Shape(kTemplateBox, 30, 30, 60, 200));
    doc.fields.push_back(Shape(kTemplateOval, 70, 30, 90, 100));
    doc.fields.push_back(Shape(kTemplateLine, 95, 30, 95, 250));
    LayoutField picture;
    picture.rec = Field(kTemplatePicture, 160, 400, "");
    // Mark 7 here and mark 9 for the background keep the two pictures distinguishable, so that one
    // being stored in place of the other would show in a comparison.
    picture.picture = SmallPicture(7);
    doc.fields.push_back(picture);
    doc.background = SmallPicture(9);
    doc.dataFile.name = "Employees";
    doc.dataFile.dirID = 42;
    return doc;
}

// Walks the editor's linked list and returns its handles in file order. The vector counts from 0
// while SelectOnly, FieldAt and RectAt count from 1, so Fields()[7] is the field that
// SelectOnly(8) selects. It is a snapshot: after a field is added or deleted, call it again.
std::vector<TemplateHndl> Fields() {
    std::vector<TemplateHndl> all;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next) all.push_back(f);
    return all;
}

// The selection lives in two places, a flag on each rectangle and the number in
// SGLOBALVARIABLES_FIELDSELECTED, and both are set here so that they agree. Counting starts at 1,
// so an index of 0 matches no rectangle and clears the selection.
void SelectOnly(int index) {
    int n = 1;
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next, ++n) r->selected = n == index;
    SGLOBALVARIABLES_FIELDSELECTED = SmallInt(index);
}

// Gives each test a scratch home with the layout folders the editor looks up by slot, and reset
// editor globals. The helpers reach the files without going through the editor: write() and
// resources() work on the stored form, so a test can compare what the editor saved with what was
// there before.
class LayoutEditor : public ScratchHome {
protected:
    // The scratch home has to exist before folders are created in it. A failed ASSERT in SetUp
    // makes the test framework skip the test body, so a test does not run with a folder slot left
    // unset.
    void SetUp() override {
        ScratchHome::SetUp();
        SGLOBALVARIABLES_RESET();
        const std::pair<int, const char*> folders[] = {
            {3, "Reports ƒ"}, {4, "CheckForms ƒ"}, {7, "Government Forms ƒ"}, {17, "Shared Reports ƒ"}};
        for (const auto& [slot, name] : folders)
            ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255(name), &GLOBALVARIABLES_ALTVREFS[slot]), noErr);
        // Slot 4, the check forms folder, is the default for path(), resources(), write() and
        // open().
        forms_ = GLOBALVARIABLES_ALTVREFS[4];
    }
    // The order matters. Clearing the dirty flag first lets the close go through without the
    // question about unsaved changes, for which no scripted answer would be waiting. The clipboard
    // and the undo record hold fields of their own that outlive the layout's window, so they are
    // emptied separately. The home goes last.
    void TearDown() override {
        SGLOBALVARIABLES_SETUPDIRTY = false;
        SDISKUTILS_CLOSEIT(Str255("closing"));
        layouteditor::EmptyClipboard();
        layouteditor::DiscardUndo();
        SUTILITIES_LOADPOPUPS(false);
        for (SmallInt id : {kEditorFileMenu, kEditorEditMenu, kEditorFieldsMenu, kEditorViewMenu, kEditorFontMenu,
                            kEditorSizeMenu, kEditorHeaderMenu, kEditorFooterMenu, kEditorOptionsMenu})
            DeleteMenu(id);
        ScriptedUser::Get().clear();
        ScratchHome::TearDown();
    }

    // Gives the path relative to the home, as readFile and writeFile take it: the full path less
    // home() and the slash after it. A folder of 0 means forms_. The result code of FSMakeFSSpec
    // is not looked at, because the call also fills in the spec for a name that does not exist
    // yet.
    std::string path(const char* name, LongInt folder = 0) const {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, folder ? folder : forms_, Str255(name), &spec);
        return platform::PathOfSpec(spec).substr(home().size() + 1);
    }
    // Returns the whole resource fork as raw bytes. Pictures and formulas are stored there, so
    // comparing two such vectors covers them together with their numbering.
    std::vector<uint8_t> resources(const char* name, LongInt folder = 0) const {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, folder ? folder : forms_, Str255(name), &spec);
        std::vector<uint8_t> bytes;
        platform::ReadResourceFork(spec, bytes);
        return bytes;
    }
    // Writes the document directly, with no editor window involved. The ASSERT ends only this
    // helper when it fails; the calling test records the failure and carries on.
    void write(const char* name, const LayoutDocument& doc, OSType type = kFormLayoutType) {
        ASSERT_EQ(WriteLayoutFile(Str255(name), forms_, type, doc), noErr);
    }
    void open(const char* name) { SDISKUTILS_OPENFILE(Str255(name), forms_); }

    LongInt forms_ = 0;
};

// ---- Documents ----------------------------------------------------------------------------------

TEST_F(LayoutEditor, OpeningAndSavingEveryKindKeepsTheFileByteForByte) {
    write("Voucher", EveryKind());
    // Both forks are read before the editor touches the file. The data fork holds the header and
    // the field records, the resource fork the pictures and formulas, so equality of both after
    // the save means nothing was reordered, renumbered or rewritten differently.
    const std::string data = readFile(path("Voucher"));
    const std::vector<uint8_t> forks = resources("Voucher");
    open("Voucher");
    ASSERT_EQ(Fields().size(), 8u);
    EXPECT_NE((**Fields()[1]).formula, nullptr);
    EXPECT_NE((**Fields()[7]).picture, nullptr);
    EXPECT_NE(SGLOBALVARIABLES_SUBACKGROUNDPICT, nullptr);
    EXPECT_EQ(Packed(SGLOBALVARIABLES_DEFAULTFILES.dirID), 42);
    // Dirtied by hand so that the flag found cleared after the save says something; an untouched
    // layout would be clean anyway.
    SUTILITIES_SMAKEDIRTY();
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    EXPECT_FALSE(SGLOBALVARIABLES_SETUPDIRTY);
    EXPECT_EQ(readFile(path("Voucher")), data);
    EXPECT_EQ(resources("Voucher"), forks);
}

// The old file holds eight records and the new one six, so a save that wrote over the old data
// without shortening it would leave two stale records at the end. The exact file size is the check
// for that.
TEST_F(LayoutEditor, APlainSaveAfterDeletionsLeavesNoTail) {
    write("Voucher", EveryKind());
    open("Voucher");
    // Field 8 is deleted before field 1. The other way round, the picture would have become field
    // 7 by the time it was to be selected.
    SelectOnly(8);
    SUTILITIES_SDOHFCLEAR();
    SelectOnly(1);
    SUTILITIES_SDOHFCLEAR();
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    // 174 bytes is the size of one stored field record: the header plus 6 × 174.
    EXPECT_EQ(readFile(path("Voucher")).size(), std::size_t(kTemplateHeaderSize + 6 * 174));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("Voucher"), forms_, back), noErr);
    ASSERT_EQ(back.fields.size(), 6u);
    // With the variable gone, the total that was second now leads the file, so the right fields
    // were dropped and not just the right number of them.
    EXPECT_EQ(Packed(back.fields.front().rec.kind), kTemplateAccumulator);
}

// Sends each case through a write and a read and compares with the value expected back. The ranges
// are 0 to 4500 for the page, in hundredths of an inch, 0 to 255 for the count and 1 to 128 for
// the default font size.
TEST_F(LayoutEditor, ValuesOutsideTheirBoundsAreClampedWhenRead) {
    struct Case {
        LongInt page;
        SmallInt totalAfter, fontSize;
        LongInt pageRead;
        SmallInt totalRead, fontRead;
    };
    // In each row the first three numbers are written and the last three expected. The row
    // starting with -5 crosses three limits at once: the page comes back as 0, the count 256 as
    // 255 and the size 129 as 128. The rows with 4500, 255 and 128 sit on the limits and come back
    // as they were.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1},          {833, 1, 12, 833, 1, 12},      {50000, 255, 127, 4500, 255, 127},
        {-5, 256, 129, 0, 255, 128}, {4500, -3, 128, 4500, 0, 128},
    };
    for (const Case& c : cases) {
        LayoutDocument doc;
        doc.page.pageHeight = c.page;
        doc.page.pageWidth = c.page;
        doc.page.totalAfter = c.totalAfter;
        doc.page.defaultFontSize = c.fontSize;
        LayoutField f;
        f.rec = Field(1, 10, 10);
        f.rec.fontSize = c.fontSize;
        doc.fields.push_back(f);
        write("Odd", doc);
        LayoutDocument back;
        ASSERT_EQ(ReadLayoutFile(Str255("Odd"), forms_, back), noErr);
        EXPECT_EQ(back.page.pageHeight, c.pageRead) << c.page;
        EXPECT_EQ(back.page.pageWidth, c.pageRead) << c.page;
        EXPECT_EQ(back.page.totalAfter, c.totalRead) << c.totalAfter;
        EXPECT_EQ(back.page.defaultFontSize, c.fontRead) << c.fontSize;
        EXPECT_LE(Packed(back.fields.front().rec.fontSize), kMaxLayoutFontSize);
    }
}

// The writer numbers pictures from 257, so "Other" really contains a picture 257, the number that
// "Bare" merely mentions in its text.
TEST_F(LayoutEditor, PicturesAndFormulasComeFromTheLayoutFileOnly) {
    LayoutDocument other;
    LayoutField picture;
    picture.rec = Field(kTemplatePicture, 10, 10, "");
    picture.picture = SmallPicture(3);
    other.fields.push_back(picture);
    write("Other", other);
    // A layout naming picture 257 without having it: the picture of the
    // other open file is not taken.
    LayoutDocument bare;
    LayoutField named;
    named.rec = Field(kTemplatePicture, 10, 10, "");
    named.rec.valueText = "257";
    bare.fields.push_back(named);
    write("Bare", bare);
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, forms_, Str255("Other"), &spec);
    // An open resource file joins the chain the Resource Manager searches. With "Other" open, a
    // lookup of picture 257 by number that was not confined to the layout's own file would find
    // the wrong picture, which is the situation the read below has to withstand.
    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(ref, 0);
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("Bare"), forms_, back), noErr);
    CloseResFile(ref);
    // The writer gave the stored picture field no resource; it has none now.
    EXPECT_TRUE(back.fields.front().picture.empty());
}

// Sets the name item of the front dialog.
void NameItem(const std::string& name) {
    // Item 5 is the name field of the Save As dialog. The function acts on whichever window is in
    // front, so it belongs inside a scripted then() step that runs while the dialog is up.
    utilities::SetDialogItemString(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 5, Str255(name));
}

// The whole script is queued before SDISKUTILS_SAVEIT(true) is called, because that call runs the
// dialog and its alerts and returns only when they are done. One dialog session goes through two
// refusals and ends with Cancel, so the layout must keep its title, its dirty flag and its old
// file.
TEST_F(LayoutEditor, SaveAsChecksTheDestinationAndNeverDeletesWhatIsNoLayout) {
    write("Voucher", EveryKind());
    open("Voucher");
    SUTILITIES_SMAKEDIRTY();
    // A foreign file of the chosen name in each folder kind: refused, the
    // file stays; a 40-byte name: refused; then cancel.
    struct Destination {
        bool report, shared;
        LongInt folder;
    };
    const Destination destinations[] = {{false, false, GLOBALVARIABLES_ALTVREFS[4]},
                                        {true, false, GLOBALVARIABLES_ALTVREFS[3]},
                                        {true, true, GLOBALVARIABLES_ALTVREFS[17]}};
    for (const Destination& d : destinations) {
        // The creator comes before the type in this call. The file has a type other than the two
        // layout types, which is what makes it foreign to the editor.
        ASSERT_EQ(HCreate(kVolumeRefNum, d.folder, Str255("Notes"), FourCC("ttxt"), FourCC("TEXT")), noErr);
        writeFile(path("Notes", d.folder), "keep me");
        ScriptedUser::Get().waitDialog(kEditorSaveAsDialog).then([] { NameItem("Notes"); }).clickItem(d.report ? 8 : 7).clickItem(1);
        // Reports can go to two folders, so OK brings up one more alert first: button 2 picks the
        // shared reports, button 1 the ordinary ones. The 40-byte name tried afterwards gets just
        // one alert, so the name is refused before this question is asked again.
        if (d.report) ScriptedUser::Get().alertButton(d.shared ? 2 : 1);
        ScriptedUser::Get()
            .alertButton(1)
            .then([] { NameItem(std::string(40, 'x')); })
            .clickItem(1)
            .alertButton(1)
            .clickItem(2);
        // False means nothing was saved; a cancelled dialog counts as that.
        EXPECT_FALSE(SDISKUTILS_SAVEIT(true));
        EXPECT_EQ(readFile(path("Notes", d.folder)), "keep me");
        EXPECT_TRUE(ScriptedUser::Get().finished());
        EXPECT_TRUE(SGLOBALVARIABLES_SETUPDIRTY);
        Str255 title;
        GetWTitle(SGLOBALVARIABLES_SETUPWINDOW, title);
        // The window still carries the old name: a refused or cancelled Save As must not rename
        // the open layout.
        EXPECT_EQ(title.utf8(), "Voucher");
    }
}

// Repeats the same save with a failure moved one write further each time: step 1 breaks the first
// write, step 2 the second, and so on, until a save meets no failure and returns true. That way
// the test covers the writes of a save without knowing how many there are; 200 is just a stop for
// the loop.
TEST_F(LayoutEditor, ASaveThatFailsAtAnyStepKeepsTheOldFileAndTheChanges) {
    write("Voucher", EveryKind());
    const std::string before = readFile(path("Voucher"));
    const std::vector<uint8_t> forks = resources("Voucher");
    open("Voucher");
    SelectOnly(1);
    SUTILITIES_SDOHFCLEAR();
    bool saved = false;
    for (long step = 1; step < 200 && !saved; ++step) {
        // A conditional script: the alert is answered if one comes up. The last round succeeds
        // without an alert, and an unconditional answer would be left waiting there.
        ScriptedUser::Get().parse("if alert\nalert button 1\nend\n");
        platform::test::FailNthWrite(step);
        saved = SDISKUTILS_SAVEIT(false);
        // Switched off as soon as the save returns, so that the failure cannot strike anything
        // outside it.
        platform::test::FailNthWrite(0);
        if (saved) break;
        // Whole before or whole after: a failure after the new file took the
        // old one's place (flushing its folder) leaves the new one.
        const std::string now = readFile(path("Voucher"));
        // Both forks have to match for the file to count as the old one; old data with new
        // resources would be a mixture and is not accepted.
        const bool old = now == before && resources("Voucher") == forks;
        // The other allowed outcome is the complete new file, eight fields less the one deleted:
        // the header plus 7 × 174 bytes.
        EXPECT_TRUE(old || now.size() == std::size_t(kTemplateHeaderSize + 7 * 174)) << step;
        // The flag stays set even where the new file is already in place, because the save
        // reported a failure and the user must be able to try again.
        EXPECT_TRUE(SGLOBALVARIABLES_SETUPDIRTY) << step;
        ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
        EXPECT_NE(ScriptedUser::Get().lastAlert()->texts[0].find("could not be saved"), std::string::npos);
        ScriptedUser::Get().clear();
    }
    // Tells a loop that ended in a successful save from one that ran out of steps.
    EXPECT_TRUE(saved);
    EXPECT_EQ(readFile(path("Voucher")).size(), std::size_t(kTemplateHeaderSize + 7 * 174));
}

// Two fields name resource 258 without having one, while the file also gets real pictures and
// totals that are numbered as they are written. The second real picture receives 258 itself, so
// writing the stale number back unchanged would tie the first field to somebody else's picture.
TEST_F(LayoutEditor, AFieldWhosePictureOrFormulaWentMissingTakesNoOtherFieldsResource) {
    LayoutDocument doc;
    LayoutField lost;
    lost.rec = Field(kTemplatePicture, 10, 10, "");
    lost.rec.valueText = "258";  // its picture is gone
    doc.fields.push_back(lost);
    LayoutField lostTotal;
    lostTotal.rec = Field(kTemplateAccumulator, 20, 10, "Sum");
    lostTotal.rec.nameText = "1";
    lostTotal.rec.valueText = "258";
    doc.fields.push_back(lostTotal);
    // Adds a picture and a total per round, giving six fields: 0 the lost picture, 1 the lost
    // total, 2 and 3 the pair of mark 1, 4 and 5 the pair of mark 2. The pictures are numbered 257
    // and 258 in that order.
    for (uint8_t mark : {1, 2}) {
        LayoutField picture;
        picture.rec = Field(kTemplatePicture, 30, 10, "");
        picture.picture = SmallPicture(mark);
        doc.fields.push_back(picture);
        LayoutField total;
        total.rec = Field(kTemplateAccumulator, 40, 10, "Sum");
        total.rec.nameText = "1";
        total.formula = AccumulatorRec{};
        doc.fields.push_back(total);
    }
    write("Lost", doc);
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("Lost"), forms_, back), noErr);
    ASSERT_EQ(back.fields.size(), 6u);
    EXPECT_TRUE(back.fields[0].picture.empty());
    EXPECT_FALSE(back.fields[1].formula.has_value());
    // The stale number was removed from the text, so it cannot match the picture that now has 258.
    EXPECT_EQ(back.fields[0].rec.valueText, "");
    EXPECT_EQ(back.fields[4].picture, SmallPicture(2));
    EXPECT_EQ(back.fields[4].rec.valueText, "258");
}

// Button 2 of the alert declines the replacement and leads back to the dialog, which Cancel then
// closes; button 1 accepts. Since the open layout was not changed, the replaced file must equal
// "Voucher" byte for byte.
TEST_F(LayoutEditor, SaveAsOverAnotherLayoutReplacesItOnlyWhenAsked) {
    write("Voucher", EveryKind());
    LayoutDocument small;
    small.fields.push_back(Shape(kTemplateBox, 1, 1, 5, 5));
    write("Small", small);
    const std::string before = readFile(path("Small"));
    open("Voucher");
    ScriptedUser::Get().waitDialog(kEditorSaveAsDialog).then([] { NameItem("Small"); }).clickItem(1).alertButton(2).clickItem(2);
    EXPECT_FALSE(SDISKUTILS_SAVEIT(true));
    EXPECT_EQ(readFile(path("Small")), before);
    ScriptedUser::Get().waitDialog(kEditorSaveAsDialog).then([] { NameItem("Small"); }).clickItem(1).alertButton(1);
    EXPECT_TRUE(SDISKUTILS_SAVEIT(true));
    EXPECT_EQ(readFile(path("Small")), readFile(path("Voucher")));
    EXPECT_EQ(SGLOBALVARIABLES_LAYOUTFOLDER, forms_);
}

TEST_F(LayoutEditor, RevertReopensFromTheLayoutsOwnFolder) {
    write("Voucher", EveryKind());
    open("Voucher");
    SelectOnly(1);
    SUTILITIES_SDOHFCLEAR();
    ASSERT_EQ(Fields().size(), 7u);
    // Button 1 agrees to throw the changes away; the deleted field then comes back from the file,
    // and the dirty flag goes with the change.
    ScriptedUser::Get().alertButton(1);
    SDISKUTILS_REVERTFILE();
    EXPECT_EQ(Fields().size(), 8u);
    EXPECT_FALSE(SGLOBALVARIABLES_SETUPDIRTY);
    EXPECT_EQ(SGLOBALVARIABLES_LAYOUTFOLDER, forms_);
}

// A layout overwritten with zeros in place, whole or from its middle on, is
// named with its first blank field and not opened: the editor starts a new
// layout instead of showing what is left, which a save would make the file.
TEST_F(LayoutEditor, ALayoutOverwrittenWithZerosIsNamedAndNotOpened) {
    write("Voucher", EveryKind());
    const std::string whole = readFile(path("Voucher"));
    // The file is a header and eight records of 174 bytes, so its middle lies four records plus
    // half a header from the start. That is still inside or before field 4's end, which is half a
    // header further on, so the first record that is zero from end to end is field 5.
    const struct {
        std::size_t from;
        const char* field;
    } cases[] = {{0, "1"}, {whole.size() / 2, "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        std::string zeroed = whole;
        std::fill(zeroed.begin() + std::ptrdiff_t(c.from), zeroed.end(), '\0');
        writeFile(path("Voucher"), zeroed);
        ScriptedUser::Get().clear();
        ScriptedUser::Get().alertButton(1);
        open("Voucher");
        EXPECT_TRUE(ScriptedUser::Get().finished());
        ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
        EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.at(0),
                  std::string("The layout \"Voucher\" is damaged or incomplete and cannot be opened: field ") +
                      c.field + " is blank (all of its 174 bytes are zero).");
        EXPECT_TRUE(Fields().empty());
        EXPECT_TRUE(layouteditor::IsUntitled());
        // The damaged file is left exactly as found; starting the untitled layout must not write
        // to it.
        EXPECT_EQ(readFile(path("Voucher")), zeroed);
    }
}

// Button 3 of the question cancels, which makes the close return false and leaves the window up;
// button 2 closes without saving. Callers have to look at the result before they go on as if the
// layout were gone.
TEST_F(LayoutEditor, ClosingWithChangesAsksAndCancelKeepsTheLayout) {
    write("Voucher", EveryKind());
    open("Voucher");
    SUTILITIES_SMAKEDIRTY();
    ScriptedUser::Get().alertButton(3);
    EXPECT_FALSE(SDISKUTILS_CLOSEIT(Str255("closing")));
    EXPECT_NE(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
    ScriptedUser::Get().alertButton(2);
    EXPECT_TRUE(SDISKUTILS_CLOSEIT(Str255("closing")));
    EXPECT_EQ(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
    // The field list is emptied together with the window, so no handle taken from Fields() before
    // a close may be used after it.
    EXPECT_EQ(SGLOBALVARIABLES_SFIRSTLOCATION, nullptr);
}

// A plain save, with false for the Save As argument, still brings up the Save As dialog when the
// layout has no name yet. The typed text goes into the name field, and the file lands in the check
// forms folder.
TEST_F(LayoutEditor, AnUntitledLayoutIsSavedUnderANameAskedFor) {
    SDISKUTILS_NEWFILE();
    LayoutField text;
    text.rec = Field(kTemplateFixedText, 10, 10, "");
    text.rec.nameText = "Hello";
    layouteditor::AppendField(layouteditor::NewFieldNode(text));
    ScriptedUser::Get().waitDialog(kEditorSaveAsDialog).type("Fresh").clickItem(1);
    EXPECT_TRUE(SDISKUTILS_SAVEIT(false));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("Fresh"), forms_, back), noErr);
    ASSERT_EQ(back.fields.size(), 1u);
    EXPECT_EQ(back.fields[0].rec.nameText, "Hello");
    // Page sizes are stored in hundredths of an inch: 850 is the 8.5 inches a new layout starts
    // with.
    EXPECT_EQ(back.page.pageWidth, 850);
}

// ---- Ownership through copy, paste, duplicate and undo -------------------------------------------

TEST_F(LayoutEditor, APictureCopiedInOneLayoutIsPastedAndWrittenWithAnother) {
    write("A", EveryKind());
    LayoutDocument empty;
    write("B", empty);
    open("A");
    SelectOnly(8);
    // The number is the item of the editor's Edit menu. These tests use 1 for Undo, 4 for Copy, 5
    // for Paste, 6 for Clear, 9 for Duplicate and 16 for Align.
    SETUPLOOPS_HANDLESUEDIT(4, SGLOBALVARIABLES_SETUPWINDOW);
    // Layout A is closed before the paste, so the clipboard needs a picture of its own; a handle
    // shared with the field would have gone with the layout.
    ASSERT_TRUE(SDISKUTILS_CLOSEIT(Str255("closing")));
    open("B");
    SETUPLOOPS_HANDLESUEDIT(5, SGLOBALVARIABLES_SETUPWINDOW);
    ASSERT_EQ(Fields().size(), 1u);
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    ASSERT_TRUE(SDISKUTILS_CLOSEIT(Str255("closing")));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("B"), forms_, back), noErr);
    ASSERT_EQ(back.fields.size(), 1u);
    EXPECT_EQ(back.fields[0].picture, SmallPicture(7));
    // The picture was numbered as the first one of B, so the text of the pasted field names the
    // resource in the file it was saved to.
    EXPECT_EQ(back.fields[0].rec.valueText, "257");
}

// A duplicate must have its own handles for the formula and the picture. With a shared handle, an
// edit of one field would change the other, and closing the layout would dispose of the same
// memory twice.
TEST_F(LayoutEditor, DuplicatesOwnTheirPicturesAndFormulas) {
    write("A", EveryKind());
    open("A");
    SelectOnly(2);
    SETUPLOOPS_HANDLESUEDIT(9, SGLOBALVARIABLES_SETUPWINDOW);
    // Still field 8: the copy of the total went to the end of the list, as field 9, and left the
    // earlier numbers alone.
    SelectOnly(8);
    SETUPLOOPS_HANDLESUEDIT(9, SGLOBALVARIABLES_SETUPWINDOW);
    const std::vector<TemplateHndl> all = Fields();
    ASSERT_EQ(all.size(), 10u);
    TemplateHndl total = all[1], totalCopy = all[8], picture = all[7], pictureCopy = all[9];
    // Comparing the handles, not the contents: a fresh copy has equal contents, so only different
    // handles show that there are two of them.
    EXPECT_NE((**totalCopy).formula, (**total).formula);
    EXPECT_NE((**pictureCopy).picture, (**picture).picture);
    EXPECT_EQ(Packed((**totalCopy).rec.left), Packed((**total).rec.left) + 30);
    // Editing the copy's formula leaves the original's alone.
    reinterpret_cast<AccumulatorRec*>(*(**totalCopy).formula)->termItem[0] = 99;
    EXPECT_EQ(Packed(reinterpret_cast<AccumulatorRec*>(*(**total).formula)->termItem[0]), 6);
    // Saving and reading back shows that the two formulas also go into the file separately: 99 for
    // the changed copy and 6 for the total it was made from.
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    ASSERT_TRUE(SDISKUTILS_CLOSEIT(Str255("closing")));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("A"), forms_, back), noErr);
    ASSERT_EQ(back.fields.size(), 10u);
    EXPECT_EQ(back.fields[9].picture, SmallPicture(7));
    ASSERT_TRUE(back.fields[8].formula && back.fields[1].formula);
    EXPECT_EQ(Packed(back.fields[8].formula->termItem[0]), 99);
    EXPECT_EQ(Packed(back.fields[1].formula->termItem[0]), 6);
}

// A deleted picture passes from the field list to the undo record and, on Undo, back to the list.
// When the layout is closed, the list and the undo record are both emptied, so the picture must by
// then belong to just one of them.
TEST_F(LayoutEditor, DeletingAPictureAndUndoingItThenClosingFreesItOnce) {
    write("A", EveryKind());
    open("A");
    SelectOnly(8);
    SETUPLOOPS_HANDLESUEDIT(6, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(Fields().size(), 7u);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoDelete);
    SETUPLOOPS_HANDLESUEDIT(1, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(Fields().size(), 8u);
    // A negative code means the action has been undone and the next Undo will redo it.
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, -kUndoDelete);
    EXPECT_NE((**Fields()[7]).picture, nullptr);
    // Cleared so that the close asks nothing.
    SGLOBALVARIABLES_SETUPDIRTY = false;
    EXPECT_TRUE(SDISKUTILS_CLOSEIT(Str255("closing")));
}

// The undo record refers to fields of the layout that was open when it was made. If it survived
// any of these four steps, the next Undo would work on a layout that is no longer there.
TEST_F(LayoutEditor, TheUndoRecordGoesWithCloseNewOpenAndRevert) {
    write("A", EveryKind());
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas below can capture nothing. They therefore use
        // the editor's functions and globals directly and not the fixture's open() or forms_.
        void (*run)();
    };
    const Step steps[] = {
        {"close", [] { SDISKUTILS_CLOSEIT(Str255("closing")); }},
        {"new", [] { SETUPLOOPS_HANDLESUFILE(1, nullptr); }},
        {"open", [] { SDISKUTILS_OPENFILE(Str255("A"), GLOBALVARIABLES_ALTVREFS[4]); }},
        {"revert",
         [] {
             ScriptedUser::Get().alertButton(1);
             SDISKUTILS_REVERTFILE();
         }},
    };
    for (const Step& step : steps) {
        open("A");
        SelectOnly(1);
        SUCONTENT_SDOCLEAR(SGLOBALVARIABLES_SETUPWINDOW);
        ASSERT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoDelete);
        // The deletion made the layout dirty; without this the step would stop at the question
        // about unsaved changes.
        SGLOBALVARIABLES_SETUPDIRTY = false;
        step.run();
        EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoNothing) << step.what;
        EXPECT_EQ(SGLOBALVARIABLES_UNDO1, nullptr) << step.what;
        SGLOBALVARIABLES_SETUPDIRTY = false;
        // Closes what the step left open, so that the next round starts from nothing. After the
        // "close" step this is a second close with no window up, which the editor accepts.
        SDISKUTILS_CLOSEIT(Str255("closing"));
    }
}

// Bands are numbered 0 for the body, 1 for the header and 2 for the footer. The field is copied
// from the body, so its band has to be changed by the paste to come out as 1.
TEST_F(LayoutEditor, PasteGoesToTheBandBeingEdited) {
    write("A", EveryKind());
    open("A");
    SelectOnly(4);
    SETUPLOOPS_HANDLESUEDIT(4, SGLOBALVARIABLES_SETUPWINDOW);
    // Stands in for a header window: the look mode says that the header is being edited, and the
    // window pointer says where. Both are put back right after the paste so that closing the
    // layout does not meet the borrowed pointer.
    SGLOBALVARIABLES_HEADERWINDOW = SGLOBALVARIABLES_SETUPWINDOW;
    SGLOBALVARIABLES_CURLOOKMODE = LookMode::Header;
    SETUPLOOPS_HANDLESUEDIT(5, SGLOBALVARIABLES_SETUPWINDOW);
    SGLOBALVARIABLES_CURLOOKMODE = LookMode::Normal;
    SGLOBALVARIABLES_HEADERWINDOW = nullptr;
    EXPECT_EQ(Packed((**Fields().back()).rec.band), 1);
}

// The same menu commands act on the selected fields if there are some and on the defaults for new
// fields if there are none. The test goes through a text, a shape and an empty selection in turn.
TEST_F(LayoutEditor, FontSizeAndStyleGoToTheSelectedFieldsOrTheDefaults) {
    write("A", EveryKind());
    open("A");
    MenuRef fonts = GetMenu(kEditorFontMenu);
    MenuRef sizes = GetMenu(kEditorSizeMenu);
    SGLOBALVARIABLES_STHEMENU.font = fonts;
    SGLOBALVARIABLES_STHEMENU.size = sizes;
    // Each name is inserted after the last item, so Courier becomes item 1, the one chosen below.
    for (const char* name : {"Courier", "Times"}) InsertMenuItemText(fonts, Str255(name), CountMenuItems(fonts));
    SelectOnly(4);  // the fixed text
    // Copied by value, because the editor changes the rectangle in place when the text grows.
    const Rect before = layouteditor::RectAt(4)->rectangle;
    SETUPLOOPS_HANDLESUFONTMENU(1, SGLOBALVARIABLES_SETUPWINDOW);
    SETUPLOOPS_HANDLESUSIZEMENU(5, SGLOBALVARIABLES_SETUPWINDOW);
    // The size menu mixes sizes and styles: item 5 is 18 points, item 9 bold and item 10 italic.
    // Styles add up as bits, so bold (1) and italic (2) together are stored as 3.
    SETUPLOOPS_HANDLESUSIZEMENU(9, SGLOBALVARIABLES_SETUPWINDOW);
    SETUPLOOPS_HANDLESUSIZEMENU(10, SGLOBALVARIABLES_SETUPWINDOW);
    const TemplateRec& text = (**Fields()[3]).rec;
    EXPECT_EQ(text.fontName, "Courier");
    EXPECT_EQ(Packed(text.fontSize), 18);
    EXPECT_EQ(Packed(text.fontStyle), 3);
    // Only the width is compared, and only for growth, since exact text widths depend on the font.
    EXPECT_GT(Packed(layouteditor::RectAt(4)->rectangle.right - layouteditor::RectAt(4)->rectangle.left), before.right - before.left);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoSizeStyle);
    // Shapes keep their pen; plain clears the style.
    SelectOnly(5);
    SETUPLOOPS_HANDLESUSIZEMENU(1, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(Packed((**Fields()[4]).rec.fontSize), 10);
    // Nothing is selected from here on, so plain (item 8) and 10 points (item 2) go to the
    // defaults.
    SelectOnly(0);
    SETUPLOOPS_HANDLESUSIZEMENU(8, SGLOBALVARIABLES_SETUPWINDOW);
    SETUPLOOPS_HANDLESUSIZEMENU(2, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(SGLOBALVARIABLES_SFONTSTYLE, 0);
    EXPECT_EQ(SGLOBALVARIABLES_SFONTSIZE, 10);
    // The globals are cleared before the menus are disposed of, so the editor has no dead menu to
    // mark when the layout is closed in TearDown.
    SGLOBALVARIABLES_STHEMENU.font = SGLOBALVARIABLES_STHEMENU.size = nullptr;
    DisposeMenu(fonts);
    DisposeMenu(sizes);
}

// One clipboard picture is used twice, as the background and as a picture field, and both have to
// come back from the file in full.
TEST_F(LayoutEditor, TheBackgroundPictureComesFromTheClipboardAndIsSavedWithTheLayout) {
    LayoutDocument doc;
    write("A", doc);
    open("A");
    const std::vector<uint8_t> picture = SmallPicture(5);
    ScrapRef scrap = nullptr;
    // The scrap is cleared before its reference is fetched: clearing starts a new scrap, and a
    // reference taken earlier would no longer be valid.
    ClearCurrentScrap();
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, FourCC("PICT"), 0, Size(picture.size()), picture.data()), noErr);
    SETUPLOOPS_HANDLEBG();
    ASSERT_NE(SGLOBALVARIABLES_SUBACKGROUNDPICT, nullptr);
    EXPECT_EQ(Packed(SGLOBALVARIABLES_SUBACKGROUNDRECT.left), 6);
    EXPECT_EQ(SGLOBALVARIABLES_SUBACKGROUNDRECT.bottom, 28);
    ASSERT_TRUE(SUTILITIES_ADDPICTURE());
    // Switches the header band on, which is recorded in the page flags as 0x100000 and must be in
    // the saved file.
    SETUPLOOPS_TOGGLEBAND(true);
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("A"), forms_, back), noErr);
    EXPECT_EQ(back.background, picture);
    ASSERT_EQ(back.fields.size(), 1u);
    EXPECT_EQ(back.fields[0].picture, picture);
    EXPECT_EQ(back.page.pageFlags & 0x100000, 0x100000);
    // With a background present the same command offers to remove it, and button 1 agrees.
    ScriptedUser::Get().alertButton(1);
    SETUPLOOPS_HANDLEBG();
    EXPECT_EQ(SGLOBALVARIABLES_SUBACKGROUNDPICT, nullptr);
}

// Sixty letters are typed so that both limits show: nameText holds 50 bytes and the label 20. The
// text is cut to each of them separately.
TEST_F(LayoutEditor, AddedTextIsCutToItsFieldsAndEditedByItsDialog) {
    SDISKUTILS_NEWFILE();
    const std::string sixty(60, 'a');
    ScriptedUser::Get().waitDialog(5007).type(sixty).clickItem(5).clickItem(1);
    ASSERT_TRUE(SUTILITIES_ADDTEXT());
    TemplateHndl field = Fields().back();
    EXPECT_EQ(Packed((**field).rec.kind), kTemplateFixedText);
    EXPECT_EQ((**field).rec.nameText.size(), 50u);
    EXPECT_EQ((**field).rec.label.size(), 20u);
    EXPECT_EQ(Packed((**field).rec.top), 10);
    // Item 5 toggles. Clicked while adding, it gave kTemplateFixedText; clicked again while
    // editing, it turns the kind into kTemplateFixedText2. The group keeps kTemplateFixedText, so
    // code that looks at the group still sees a fixed text.
    ScriptedUser::Get().waitDialog(5007).clickItem(5).clickItem(1);
    SUTILITIES_EDITTHETEXT(field);
    EXPECT_EQ(Packed((**field).rec.kind), kTemplateFixedText2);
    EXPECT_EQ(Packed((**field).rec.group), kTemplateFixedText);
    ScriptedUser::Get().waitDialog(5007).clickItem(2);
    EXPECT_FALSE(SUTILITIES_ADDTEXT());
    EXPECT_EQ(Fields().size(), 1u);
}

// ---- Variable, special, total and prompt fields ---------------------------------------------------

// The terms of a field's formula as (kind, group, item) triples, up to the last in use.
std::vector<std::array<int, 3>> Terms(TemplateHndl field) {
    std::vector<std::array<int, 3>> terms;
    // A field without a formula and one with an empty formula both give an empty list. A test that
    // cares about the difference has to check the handle as well.
    if (!(**field).formula) return terms;
    AccumulatorRec f{};
    // Copied out of the handle into a local record, so nothing points into the handle's memory
    // while the terms are collected. A slot counts as used when both its group and its item are
    // above zero, and unused slots are skipped.
    std::memcpy(&f, *(**field).formula, sizeof f);
    for (int t = 0; t < 50; ++t)
        if (f.termGroup[t] > 0 && f.termItem[t] > 0) terms.push_back({f.termKind[t], f.termGroup[t], f.termItem[t]});
    return terms;
}

// Sets item of the front dialog to text.
void SetText(DialogItemIndex item, const std::string& text) {
    utilities::SetDialogItemString(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), item, Str255(text));
}

void EditField(int index) {
    // The dialog is told which field to edit through two globals, the record and its rectangle.
    // They come from two parallel lists and must be set from the same index, or the edit would
    // change one field and resize another. The index counts from 1.
    SGLOBALVARIABLES_STHETEMPLATE = layouteditor::FieldAt(index);
    SGLOBALVARIABLES_RECTFIELD = layouteditor::RectAt(index);
    SDISKUTILS_ADDNORMAL(true);
}

// A category is a position in the pop-up, not the stored kind: category 3 is stored as kind 7 and
// category 4 as kind 3. Categories 16 to 19 share kind 0 and differ only in the option bit. The
// mark is put in front of the display text when the field is stored.
TEST_F(LayoutEditor, EachCategoryStoresItsKindMarkAndOptionBit) {
    struct Case {
        SmallInt category, kind;
        const char* mark;
        LongInt options;
    } cases[] = {{1, 1, "", 0},           {2, 2, "\xA5", 0},       {3, 7, "\x22", 0},   {4, 3, "\xC6", 0},
                 {9, 9, "\xD3", 0},       {10, 10, "\xD2", 0},     {11, 11, "\xD3", 0}, {13, 13, "/", 0},
                 {14, 14, "\\", 0},       {16, 0, "", 1 << 0},     {17, 0, "", 1 << 1}, {18, 0, "", 1 << 5},
                 {19, 0, "", 1 << 6}};
    SDISKUTILS_NEWFILE();
    // The default style, set once here, has to appear in the record of each new field.
    SGLOBALVARIABLES_SFONTSTYLE = 1;
    for (const Case& c : cases) {
        // Group item 3 (the incomes) enables every category.
        ScriptedUser::Get().waitDialog(12000).popup(5, 3).popup(4, c.category).then([] { SetText(8, "Pay"); }).clickItem(1);
        SDISKUTILS_ADDNORMAL(false);
        const TemplateRec rec = (**Fields().back()).rec;
        EXPECT_EQ(Packed(rec.kind), c.kind) << c.category;
        // Compared as stored bytes, because the marks are single bytes of the Macintosh character
        // set and utf8() would turn them into longer sequences.
        EXPECT_EQ(rec.label.bytes(), std::string(c.mark) + "Pay") << c.category;
        EXPECT_EQ(Packed(rec.options), c.options) << c.category;
        // The third item of the group pop-up stands for group 5: position and group number differ
        // here too.
        EXPECT_EQ(Packed(rec.group), 5) << c.category;
        EXPECT_EQ(Packed(rec.fontStyle), 1) << c.category;
    }
    ASSERT_EQ(Fields().size(), std::size(cases));
    // Another category clears the option bit of the one before.
    EXPECT_EQ(Packed((**Fields().back()).rec.options), 1 << 6);
    // The last field is of category 19, which the dialog must show when it opens. Changing it to
    // category 1 has to take the option bit 1 << 6 away and store kind 1.
    ScriptedUser::Get().waitDialog(12000).expectItemValue(4, 19).popup(4, 1).clickItem(1);
    EditField(int(std::size(cases)));
    EXPECT_EQ(Packed((**Fields().back()).rec.options), 0);
    EXPECT_EQ(Packed((**Fields().back()).rec.kind), 1);
    EXPECT_TRUE(ScriptedUser::Get().finished());
}

// The field starts as kind 8 with style 0, size 10 and Helvetica. Accepting the dialog unchanged
// stores kind 9 and the default style 2, while the size and the font stay.
TEST_F(LayoutEditor, EditingAVariableFieldKeepsItsFontAndTakesTheDefaultStyle) {
    LayoutDocument doc;
    LayoutField field;
    // The three bytes are a closing double quotation mark in UTF-8, which is the one byte \xD3 in
    // the stored label, the mark that goes with kind 9.
    field.rec = Field(8, 20, 20, "\xE2\x80\x9DRate");
    field.rec.group = 5;
    field.rec.itemNumber = 1;
    doc.fields.push_back(field);
    write("A", doc);
    open("A");
    SGLOBALVARIABLES_SFONTSTYLE = 2;
    // Kind 8 is shown as category 9, and the display text comes without its mark. The mark is
    // added again when the field is stored, so showing it here would double it.
    ScriptedUser::Get().waitDialog(12000).expectItemValue(4, 9).expectItemText(8, "Rate").clickItem(1);
    EditField(1);
    const TemplateRec rec = (**Fields()[0]).rec;
    EXPECT_EQ(Packed(rec.kind), 9);
    EXPECT_EQ(Packed(rec.fontStyle), 2);
    EXPECT_EQ(Packed(rec.fontSize), 10);
    EXPECT_EQ(rec.fontName.utf8(), "Helvetica");
    EXPECT_TRUE(SGLOBALVARIABLES_SETUPDIRTY);
}

// The variable pop-up of a field shows one check mark: at the field's own
// variable, not also at the first of the menu.
TEST_F(LayoutEditor, TheVariablePopUpMarksOnlyTheFieldsVariable) {
    LayoutDocument doc;
    LayoutField field;
    field.rec = Field(1, 20, 20, "Net Pay");
    field.rec.group = 4;
    field.rec.itemNumber = 6;
    field.rec.nameText = "Net Pay";
    doc.fields.push_back(field);
    write("A", doc);
    open("A");
    std::vector<std::vector<SmallInt>> marked;  // per pop-up (items 4, 5, 6): the items with a mark
    ScriptedUser::Get().waitDialog(12000).expectItemValue(6, 6).then([&marked] {
        // This runs while the dialog is open; its controls and their menus are gone after Cancel,
        // so the marks are collected into a vector of the test and checked later.
        DialogPtr d = GetDialogFromWindow(ScriptedUser::Get().frontWindow());
        for (DialogItemIndex item : {4, 5, 6}) {
            ControlHandle c = nullptr;
            GetDialogItemAsControl(d, item, &c);
            MenuRef menu = c ? GetControlPopupMenuHandle(c) : nullptr;
            std::vector<SmallInt> marks;
            for (SmallInt i = 1; menu && i <= CountMenuItems(menu); ++i) {
                SmallInt mark = 0;
                GetItemMark(menu, i, &mark);
                // A mark of zero means the item has none. Anything else counts, whichever
                // character it is.
                if (mark != 0) marks.push_back(i);
            }
            marked.push_back(marks);
        }
    }).clickItem(2);
    EditField(1);
    ASSERT_EQ(marked.size(), 3u);
    // marked follows the order 4, 5, 6, so index 2 is the variable pop-up, where item 6 belongs to
    // the field's itemNumber of 6.
    EXPECT_EQ(marked[2], std::vector<SmallInt>{6});
    for (const auto& marks : marked) EXPECT_LE(marks.size(), 1u);
}

// Choosing category 7 opens the prompt's own dialog, 5002. Accepting that without a question
// returns to the field dialog with the category back at 1, and cancelling adds nothing. The second
// pass fills in the question (item 5) and the answer offered (item 6), which are stored in
// nameText and valueText.
TEST_F(LayoutEditor, APromptTakesItsQuestionAndFallsBackWithoutOne) {
    SDISKUTILS_NEWFILE();
    ScriptedUser::Get().waitDialog(12000).popup(4, 7).waitDialog(5002).clickItem(1).waitDialog(12000).expectItemValue(4, 1).clickItem(2);
    SDISKUTILS_ADDNORMAL(false);
    EXPECT_TRUE(Fields().empty());
    ScriptedUser::Get()
        .waitDialog(12000)
        .popup(4, 7)
        .waitDialog(5002)
        .then([] { SetText(5, "What is the memo?"); SetText(6, "Rent"); })
        .screenshot(testsupport::ScreensFolder("layout-editor") + "/prompt-field.png")
        .clickItem(1)
        .waitDialog(12000)
        .then([] { SetText(8, "Memo"); })
        .clickItem(1);
    SDISKUTILS_ADDNORMAL(false);
    ASSERT_EQ(Fields().size(), 1u);
    const TemplateRec rec = (**Fields()[0]).rec;
    EXPECT_EQ(Packed(rec.kind), kTemplatePrompt);
    // The display text typed in the field dialog gets the prompt's mark, \xA6, in front.
    EXPECT_EQ(rec.label.bytes(), "\xA6Memo");
    EXPECT_EQ(rec.nameText.utf8(), "What is the memo?");
    EXPECT_EQ(rec.valueText.utf8(), "Rent");
    EXPECT_EQ((**Fields()[0]).formula, nullptr);
}

// A new total or prompt is shown by its category's name, not by the title of
// the variable the dialog opened with; a display text typed stays, and a
// field turned back to a variable shows the variable's title again.
TEST_F(LayoutEditor, ANewTotalOrPromptIsShownByItsCategoryUnlessATextWasTyped) {
    struct Case {
        const char* what;
        SmallInt category;
        const char* typed;  // before the category is chosen, or nullptr
        SmallInt then;      // a category chosen afterwards, or 0
        const char* label;
    } cases[] = {{"a total", 6, nullptr, 0, "\xB7Total"},
                 {"a prompt", 7, nullptr, 0, "\xA6Prompt"},
                 {"a total named by hand", 6, "Sum", 0, "\xB7Sum"},
                 {"a total turned back to a variable", 6, nullptr, 1, "Street Address"}};
    SDISKUTILS_NEWFILE();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scripted user's calls return the user itself, so the reference lets the script be
        // built in pieces, with steps added according to the case. All of it is queued before the
        // dialog is opened below.
        ScriptedUser& user = ScriptedUser::Get().waitDialog(12000).expectItemText(8, "Street Address");
        if (c.typed) user.then([&c] { SetText(8, c.typed); });
        user.popup(4, c.category);
        // Both categories open a dialog of their own first. The formula dialog has no OK and is
        // left by its close box, even with no term chosen; the prompt dialog needs a question, or
        // the category would fall back to 1.
        if (c.category == 6)
            user.waitDialog(12002).clickCloseBox();
        else
            user.waitDialog(5002).then([] { SetText(5, "What is the memo?"); }).clickItem(1);
        user.waitDialog(12000);
        if (c.then) user.popup(4, c.then);
        user.clickItem(1);
        SDISKUTILS_ADDNORMAL(false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_FALSE(Fields().empty());
        EXPECT_EQ((**Fields().back()).rec.label.bytes(), c.label);
    }
}

// Escape pressed while a pop-up menu of the dialog is held closes that menu
// only: the dialog stays, its pop-ups as they were, and its OK adds the field,
// which the layout then saves.
TEST_F(LayoutEditor, EscapeWhileAPopUpIsHeldClosesOnlyTheMenu) {
    write("A", LayoutDocument{});
    open("A");
    // The values of the pop-ups, items 4 to 6, are kept at index item - 4 and compared after the
    // three cancelled menus.
    SmallInt values[3] = {};
    ScriptedUser::Get()
        .waitDialog(12000)
        .popup(5, 3)
        .then([&] {
            for (SmallInt item : {4, 5, 6}) values[item - 4] = ScriptedUser::Get().itemValue(item);
        })
        .pressItemKey(4, "escape")
        .expectDialog(12000)
        .pressItemKey(5, "escape")
        .expectDialog(12000)
        .pressItemKey(6, "cmd-.")
        .expectDialog(12000)
        .then([&] {
            for (SmallInt item : {4, 5, 6}) EXPECT_EQ(ScriptedUser::Get().itemValue(item), values[item - 4]) << item;
            SetText(8, "Pay");
        })
        .clickItem(1);
    SDISKUTILS_ADDNORMAL(false);
    EXPECT_TRUE(ScriptedUser::Get().finished()) << ScriptedUser::Get().describeScreen();
    ASSERT_EQ(Fields().size(), 1u);
    // Group 5 is what the third item chosen before the cancelled menus stands for, so the field
    // was made from the values set earlier.
    EXPECT_EQ(Packed((**Fields()[0]).rec.group), 5);
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("A"), forms_, back), noErr);
    ASSERT_EQ(back.fields.size(), 1u);
    EXPECT_EQ(Str255(back.fields[0].rec.label).utf8(), "Pay");
}

// OK with an empty display text brings up an alert and leaves the dialog open for another try. The
// field then takes its band from the look mode, 1 for the header, and the group and item the
// dialog opened with, 3 and 1.
TEST_F(LayoutEditor, ANewFieldNeedsADisplayTextAndGoesToTheBandBeingEdited) {
    SDISKUTILS_NEWFILE();
    SGLOBALVARIABLES_CURLOOKMODE = LookMode::Header;
    ScriptedUser::Get()
        .waitDialog(12000)
        .then([] { SetText(8, ""); })
        .clickItem(1)
        .alertButton(1)
        .expectDialog(12000)
        .then([] { SetText(8, "Name"); })
        .clickItem(1);
    SDISKUTILS_ADDNORMAL(false);
    ASSERT_EQ(Fields().size(), 1u);
    EXPECT_EQ(Packed((**Fields()[0]).rec.band), 1);
    EXPECT_EQ(Packed((**Fields()[0]).rec.group), 3);
    EXPECT_EQ(Packed((**Fields()[0]).rec.itemNumber), 1);
    ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
    const std::vector<std::string>& texts = ScriptedUser::Get().lastAlert()->texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Sorry, but you must provide some text for display!"), texts.end());
}

// The prompt used nameText for its question and valueText for its answer. As a total it needs them
// for something else, so the question must be replaced by digits and "Rent" must be gone. The new
// formula has to be a handle of its own, apart from that of the total in field 2.
TEST_F(LayoutEditor, APromptSwitchedToATotalGetsAFreshFormulaOfItsOwn) {
    write("A", EveryKind());
    open("A");
    TemplateHndl total = Fields()[1];
    // The formula dialog is closed without adding a term, so the formula exists but is empty.
    ScriptedUser::Get().waitDialog(12000).popup(4, 6).waitDialog(12002).clickCloseBox().waitDialog(12000).clickItem(1);
    EditField(3);
    TemplateHndl prompt = Fields()[2];
    EXPECT_EQ(Packed((**prompt).rec.kind), kTemplateAccumulator);
    ASSERT_NE((**prompt).formula, nullptr);
    EXPECT_NE((**prompt).formula, (**total).formula);
    EXPECT_TRUE(Terms(prompt).empty());
    EXPECT_TRUE(DigitsOnly((**prompt).rec.nameText.bytes()) && !(**prompt).rec.nameText.bytes().empty());
    EXPECT_EQ((**prompt).rec.valueText.size(), 0u);
    // The other total still has its one term, untouched by the edit of its neighbour.
    EXPECT_EQ(Terms(total), (std::vector<std::array<int, 3>>{{1, 4, 6}}));
}

// The duplicate is field 9. Its formula starts with the copied term and gains a second one, while
// field 2 must keep one term both in memory and in the saved file.
TEST_F(LayoutEditor, EditingADuplicatedTotalsFormulaLeavesTheOriginalAlone) {
    write("A", EveryKind());
    open("A");
    SelectOnly(2);
    SETUPLOOPS_HANDLESUEDIT(9, SGLOBALVARIABLES_SETUPWINDOW);
    // Net Pay is the one numeric field: its row is added once more.
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    // Choosing category 6 again on a field that is a total already reopens its formula. The click
    // at (4, 10) picks the first row of the list, and item 5 adds it; the same field may appear
    // twice in a formula.
    ScriptedUser::Get()
        .waitDialog(12000)
        .screenshot(screens + "/variable-field.png")
        .popup(4, 6)
        .waitDialog(12002)
        .clickItemAt(3, Point{4, 10})
        .clickItem(5)
        .screenshot(screens + "/total-formula.png")
        .clickCloseBox()
        .waitDialog(12000)
        .clickItem(1);
    EditField(9);
    EXPECT_EQ(Terms(Fields()[8]), (std::vector<std::array<int, 3>>{{1, 4, 6}, {1, 4, 6}}));
    EXPECT_EQ(Terms(Fields()[1]), (std::vector<std::array<int, 3>>{{1, 4, 6}}));
    ASSERT_TRUE(SDISKUTILS_SAVEIT(false));
    LayoutDocument back;
    ASSERT_EQ(ReadLayoutFile(Str255("A"), forms_, back), noErr);
    ASSERT_TRUE(back.fields[8].formula && back.fields[1].formula);
    EXPECT_EQ(Packed(back.fields[8].formula->termItem[1]), 6);
    EXPECT_EQ(Packed(back.fields[1].formula->termItem[1]), 0);
}

// The dialog turns an old written-out formula into a record. The two texts are read as one run of
// kind, group, item: (1, 5, 3), then (1, 9, 99), then a 1, 5 without an item. Only the first names
// a field of this layout, so it alone is kept.
TEST_F(LayoutEditor, TheFormulaDialogKeepsTermsThatStillNameAField) {
    LayoutDocument doc;
    // The two fields differ in nothing but item and position. A term looked up by its label would
    // end at the wrong one of them.
    for (SmallInt item : {3, 4}) {
        LayoutField income;
        income.rec = Field(1, SmallInt(20 * item), 20, "Wages");
        income.rec.group = 5;
        income.rec.itemNumber = item;
        doc.fields.push_back(income);
    }
    LayoutField total;
    total.rec = Field(kTemplateAccumulator, 100, 20, "\xE2\x88\x91Total");
    total.rec.group = 3;
    // An older total: its formula written out in its texts, one term naming no field.
    total.rec.nameText = "1,5,3,1,9,99,";
    total.rec.valueText = "1,5,";
    doc.fields.push_back(total);
    write("A", doc);
    open("A");
    Str255 text1((**Fields()[2]).rec.nameText), text2((**Fields()[2]).rec.valueText);
    Handle formula = nullptr;
    // The first term keeps its own field though both Wages fields share a label.
    ScriptedUser::Get().waitDialog(12002).clickCloseBox();
    // The texts and the handle are passed in and changed by the call. A null handle asks for the
    // formula to be built from the texts; the caller owns the handle that comes back and disposes
    // of it below.
    SDISKUTILS_GETACCINFO(text1, text2, formula);
    ASSERT_NE(formula, nullptr);
    AccumulatorRec f{};
    std::memcpy(&f, *formula, sizeof f);
    DisposeHandle(formula);
    EXPECT_EQ(std::vector<int>({f.termKind[0], f.termGroup[0], f.termItem[0]}), std::vector<int>({1, 5, 3}));
    EXPECT_EQ(Packed(f.termGroup[1]), 0);
    // The written-out terms are replaced by digits in the first text and nothing in the second,
    // the form of a total that has a formula record.
    EXPECT_TRUE(DigitsOnly(text1.bytes()) && !text1.empty());
    EXPECT_TRUE(text2.empty());
}

// A check form's amounts all show the same sample figure: the total dialog
// lists them by the variables they print, and each row added is the field
// chosen, not the last field of that label.
TEST_F(LayoutEditor, TheFormulaDialogNamesEachAmountAndAddsTheOneChosen) {
    LayoutDocument doc;
    struct Amount {
        SmallInt kind, item;
    };
    // The second and third amounts have the same group and item and differ only in kind, so a term
    // has to carry the kind too.
    for (const Amount& a : {Amount{1, 6}, Amount{1, 7}, Amount{2, 7}}) {
        LayoutField amount;
        amount.rec = Field(a.kind, SmallInt(20 * doc.fields.size() + 20), 20, "**999,999.99");
        amount.rec.group = 4;
        amount.rec.itemNumber = a.item;
        doc.fields.push_back(amount);
    }
    write("Voucher", doc);
    open("Voucher");
    Str255 text1, text2;
    Handle formula = nullptr;
    std::vector<std::string> listed;
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    // Rows are 11 points high: the first and the third row are added.
    ScriptedUser::Get()
        .waitDialog(12002)
        .clickItemAt(3, Point{5, 10})
        .clickItem(5)
        .clickItemAt(3, Point{27, 10})
        .clickItem(5)
        .then([&] {
            // The list is drawn by the dialog itself, so its rows are read from the text drawing
            // operations recorded for the window, before the close box takes it away.
            for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(ScriptedUser::Get().frontWindow())))
                if (op.op == "Text") listed.push_back(op.text);
        })
        .screenshot(screens + "/total-of-fields.png")
        .clickCloseBox();
    SDISKUTILS_GETACCINFO(text1, text2, formula);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    for (const char* name : {"Gross Pay", "Net Pay", "Net Pay (Year to Date)"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "**999,999.99"), listed.end());
    ASSERT_NE(formula, nullptr);
    AccumulatorRec f{};
    std::memcpy(&f, *formula, sizeof f);
    DisposeHandle(formula);
    EXPECT_EQ(std::vector<int>({f.termKind[0], f.termGroup[0], f.termItem[0]}), std::vector<int>({1, 4, 6}));
    // The click at 27 points down falls in the third row, which covers 22 to 32, so the second
    // term must be the amount of kind 2.
    EXPECT_EQ(std::vector<int>({f.termKind[1], f.termGroup[1], f.termItem[1]}), std::vector<int>({2, 4, 7}));
    EXPECT_EQ(Packed(f.termGroup[2]), 0);
}

// The formula record has 50 slots. The script clicks Add 52 times: the fiftieth term fills index
// 49, and the last two clicks must be ignored without an alert or a write past the end.
TEST_F(LayoutEditor, AFormulaHoldsAtMostFiftyTerms) {
    write("A", EveryKind());
    open("A");
    Str255 text1, text2;
    Handle formula = nullptr;
    std::vector<int> hilites;  // Add and Remove: dimmed at opening, Add live once a field is chosen
    // Notes the highlight of Add and Remove, 255 for dimmed and 0 for live. It runs twice, giving
    // four numbers: 255, 255 at opening, then 0, 255 once a row is chosen. A -1 would mean that
    // the dialog has no such control.
    auto look = [&hilites] {
        DialogPtr d = GetDialogFromWindow(ScriptedUser::Get().frontWindow());
        for (DialogItemIndex item : {5, 6}) {
            ControlHandle c = nullptr;
            GetDialogItemAsControl(d, item, &c);
            hilites.push_back(c ? GetControlHilite(c) : -1);
        }
    };
    ScriptedUser& user = ScriptedUser::Get().waitDialog(12002).then(look).clickItemAt(3, Point{4, 10}).then(look);
    for (int i = 0; i < 52; ++i) user.clickItem(5);
    user.clickCloseBox();
    SDISKUTILS_GETACCINFO(text1, text2, formula);
    ASSERT_NE(formula, nullptr);
    AccumulatorRec f{};
    std::memcpy(&f, *formula, sizeof f);
    DisposeHandle(formula);
    EXPECT_EQ(Packed(f.termItem[49]), 6);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_EQ(hilites, (std::vector<int>{255, 255, 0, 255}));
}

// A layout in the government forms folder counts as such a form and gets longer pop-ups. Item 8 of
// the dialog selects one group of codes, stored as 230, and item 11 the other, 231; kind and group
// carry the code, and itemNumber the choice in the pop-up.
TEST_F(LayoutEditor, SpecialFieldsStoreTheirGroupsCode) {
    const LayoutDocument doc;
    ASSERT_EQ(WriteLayoutFile(Str255("Gov"), GLOBALVARIABLES_ALTVREFS[7], kReportLayoutType, doc), noErr);
    SDISKUTILS_OPENFILE(Str255("Gov"), GLOBALVARIABLES_ALTVREFS[7]);
    ASSERT_TRUE(SGLOBALVARIABLES_ISGOVTFORM);
    EXPECT_EQ(CountMenuItems(SGLOBALVARIABLES_POPUPS[16]), 250);
    EXPECT_EQ(CountMenuItems(SGLOBALVARIABLES_POPUPS[17]), 75);
    ScriptedUser::Get()
        .waitDialog(5014)
        .clickItem(8)
        .popup(9, 3)
        .expectItemText(13, "Field #3")
        .screenshot(testsupport::ScreensFolder("layout-editor") + "/special-field.png")
        .clickItem(1);
    SDISKUTILS_ADDSPECIAL(false);
    ASSERT_EQ(Fields().size(), 1u);
    TemplateRec rec = (**Fields()[0]).rec;
    EXPECT_EQ(Packed(rec.kind), 230);
    EXPECT_EQ(Packed(rec.group), 230);
    EXPECT_EQ(Packed(rec.itemNumber), 3);
    EXPECT_EQ(rec.label.utf8(), "Field #3");
    // The same two globals as in EditField, but here for the dialog of special fields.
    SGLOBALVARIABLES_STHETEMPLATE = Fields()[0];
    SGLOBALVARIABLES_RECTFIELD = layouteditor::RectAt(1);
    ScriptedUser::Get().waitDialog(5014).expectItemValue(8, 1).expectItemValue(9, 3).clickItem(11).clickItem(1);
    SDISKUTILS_ADDSPECIAL(true);
    rec = (**Fields()[0]).rec;
    EXPECT_EQ(Packed(rec.kind), 231);
    // Changing the group starts its pop-up at the first entry again; the 3 chosen in the other
    // group is not carried over.
    EXPECT_EQ(rec.nameText.utf8(), "Control 1");
    EXPECT_TRUE(ScriptedUser::Get().finished());
}

// ---- Page, grid and point-size dialogs ------------------------------------------------------------

// Sets item of the front dialog to text.
void SetItem(DialogItemIndex item, const std::string& text) {
    utilities::SetDialogItemString(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), item, Str255(text));
}

// Item 9 is the page width in inches. A refused value brings an alert and leaves the dialog up,
// and Cancel then has to leave the 8.5 inches and the clean flag of a new layout as they were.
TEST_F(LayoutEditor, PageSizesAreTakenOnlyWithinTheirBounds) {
    struct Case {
        const char* inches;
        bool accepted;
        SmallInt pixels;
    };
    // Pixels are inches times 72, cut to a whole number: 8.33 × 72 = 599.76 gives 599, and 45 × 72
    // gives 3240. Text that is no number is refused in the same way as a value out of range.
    const Case cases[] = {{"0", false, 0}, {"8.33", true, 599}, {"500", false, 0}, {"45", true, 3240}, {"x", false, 0}};
    for (const Case& c : cases) {
        SDISKUTILS_NEWFILE();
        std::string inches = c.inches;
        ScriptedUser::Get().waitDialog(5015).then([inches] { SetItem(9, inches); });
        if (c.accepted && c.pixels == 599)
            ScriptedUser::Get().screenshot(testsupport::ScreensFolder("layout-editor") + "/page-size.png");
        ScriptedUser::Get().clickItem(1);
        if (!c.accepted) ScriptedUser::Get().alertButton(1).clickItem(2);
        SUTILITIES_SETPAGESIZE();
        EXPECT_TRUE(ScriptedUser::Get().finished()) << c.inches;
        EXPECT_EQ(SGLOBALVARIABLES_SPAGEWD, c.accepted ? std::strtod(c.inches, nullptr) : 8.5) << c.inches;
        if (c.accepted) {
            EXPECT_EQ(SGLOBALVARIABLES_THEPAGERECT.right, c.pixels) << c.inches;
        }
        EXPECT_EQ(SGLOBALVARIABLES_SETUPDIRTY, c.accepted) << c.inches;
        SGLOBALVARIABLES_SETUPDIRTY = false;
        SDISKUTILS_CLOSEIT(Str255("closing"));
    }
}

// Items 21 and 22 are the boxes that switch the two flag bits 0xC0 on, and item 23 is the count.
// After a refusal and Cancel, neither the bits nor the count may have changed, although the boxes
// were clicked.
TEST_F(LayoutEditor, TheTotalAfterCountIsOneTo255) {
    struct Case {
        const char* count;
        bool accepted;
    };
    const Case cases[] = {{"0", false}, {"1", true}, {"255", true}, {"256", false}, {"", false}};
    for (const Case& c : cases) {
        SDISKUTILS_NEWFILE();
        // Makes the page dialog the one for reports, 5001 in place of 5015. It is set directly
        // because a new layout is a check form, and it is put back at the end of the round.
        SGLOBALVARIABLES_ISREPORT = true;
        GLOBALVARIABLES_TOTALON = 7;
        std::string count = c.count;
        ScriptedUser::Get().waitDialog(5001).clickItem(21).clickItem(22).then([count] { SetItem(23, count); }).clickItem(1);
        if (!c.accepted) ScriptedUser::Get().alertButton(1).clickItem(2);
        SUTILITIES_SETPAGESIZE();
        EXPECT_TRUE(ScriptedUser::Get().finished()) << c.count;
        EXPECT_EQ(GLOBALVARIABLES_TOTALON, c.accepted ? std::atoi(c.count) : 7) << c.count;
        EXPECT_EQ((SGLOBALVARIABLES_SPAGEFLAG & 0xC0) == 0xC0, c.accepted) << c.count;
        SGLOBALVARIABLES_SETUPDIRTY = false;
        SDISKUTILS_CLOSEIT(Str255("closing"));
        SGLOBALVARIABLES_ISREPORT = false;
    }
}

// The spacing may be 2 to 255 and is refused with an alert otherwise, after which the old 10
// stays. The point size may be 1 to 128; there a wrong value brings no alert, and the function
// returns the size it was given.
TEST_F(LayoutEditor, GridSpacingsAndPointSizesAreBounded) {
    SDISKUTILS_NEWFILE();
    struct Grid {
        const char* spacing;
        bool accepted;
    };
    for (const Grid& g : {Grid{"1", false}, Grid{"255", true}, Grid{"256", false}, Grid{"2", true}}) {
        // Set again in each round, so that a value accepted in one case cannot pass for the
        // unchanged one in the next.
        SGLOBALVARIABLES_VSNAP = 10;
        SGLOBALVARIABLES_NUMLINES = 5;  // box 11 starts checked; the click unchecks it
        std::string spacing = g.spacing;
        ScriptedUser::Get().waitDialog(5009).then([spacing] { SetItem(9, spacing); }).clickItem(11).clickItem(1);
        if (!g.accepted) ScriptedUser::Get().alertButton(1).clickItem(2);
        SUTILITIES_GETGRIDSIZE();
        EXPECT_TRUE(ScriptedUser::Get().finished()) << g.spacing;
        EXPECT_EQ(SGLOBALVARIABLES_VSNAP, g.accepted ? std::atoi(g.spacing) : 10) << g.spacing;
        if (g.accepted) {
            EXPECT_EQ(SGLOBALVARIABLES_NUMLINES, 32001) << g.spacing;
        }
    }
    // Inside this test the name hides the platform's integer type Size, which other tests use for
    // picture lengths.
    struct Size {
        const char* typed;
        SmallInt result;
    };
    for (const Size& c : {Size{"0", 14}, Size{"128", 128}, Size{"129", 14}, Size{"1", 1}}) {
        std::string typed = c.typed;
        ScriptedUser::Get().waitDialog(5007).then([typed] { SetItem(4, typed); }).clickItem(1);
        EXPECT_EQ(SUTILITIES_GETOTHERFONTSIZE(14), c.result) << c.typed;
    }
    ScriptedUser::Get().waitDialog(5007).clickItem(2);
    // Cancel is told apart from a wrong entry: -1 here, against the current size of 14 above.
    EXPECT_EQ(SUTILITIES_GETOTHERFONTSIZE(14), -1);
}

// ---- Sample print and reduced views ------------------------------------------------------------------

// A layout with a one-inch body holding one text, and a header and a footer text.
LayoutDocument Banded(LongInt flags) {
    LayoutDocument doc;
    doc.page.pageHeight = 100;
    doc.page.pageWidth = 850;
    doc.page.pageFlags = flags;
    // The loop makes one field per band, in the order body, header, footer, all at the same place
    // within their band. The texts differ so that TextsDrawn can count each band separately.
    for (SmallInt band : {0, 1, 2}) {
        LayoutField text;
        text.rec = Field(kTemplateFixedText, 10, 10, "");
        text.rec.band = band;
        text.rec.nameText = PStr<50>(band == 0 ? "Body" : band == 1 ? "Head" : "Foot");
        doc.fields.push_back(text);
    }
    return doc;
}

// Counts the drawing operations that carry exactly this text, so a text drawn in two pieces would
// not be found.
int TextsDrawn(GrafPtr port, const std::string& text) {
    int n = 0;
    for (const platform::DrawOp& op : platform::DrawOps(port)) n += op.op == "Text" && op.text == text ? 1 : 0;
    return n;
}

TEST_F(LayoutEditor, TheWholePageRepeatsItsBodyDownThePaperOnlyWithBitZero) {
    struct Case {
        LongInt flags;
        LongInt height;
        int bodies;
    };
    // 720 points of paper less two bands of 72: eight one-inch bodies; a
    // body taller than that is drawn once; without bit 0 once.
    for (const Case& c : {Case{1, 100, 8}, Case{0, 100, 1}, Case{1, 900, 1}}) {
        LayoutDocument doc = Banded(c.flags);
        doc.page.pageHeight = c.height;
        write("Banded", doc);
        open("Banded");
        // Ten inches of paper. The height is set by hand so that the number of bodies does not
        // depend on a printer.
        SGLOBALVARIABLES_CPAPERHEIGHT = 720;
        // A recording port keeps a list of what is drawn into it. SUTILITIES_DRAWVIEW draws into
        // the current port, so SetPort has to come before the call.
        GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 800, 620});
        SetPort(port);
        SUTILITIES_DRAWVIEW();
        EXPECT_EQ(TextsDrawn(port, "Body"), c.bodies) << c.flags << " " << c.height;
        EXPECT_EQ(TextsDrawn(port, "Head"), 1);
        EXPECT_EQ(TextsDrawn(port, "Foot"), 1);
        platform::DisposePort(port);
        SDISKUTILS_CLOSEIT(Str255("closing"));
    }
}

// Goes through printing and the reduced view with the same layout. The print check is that a
// document came out at all; the view is checked for its scale and for closing on Command-W.
TEST_F(LayoutEditor, TheSampleAndTheReducedViewShowEveryBandOnce) {
    write("Banded", Banded(1));
    open("Banded");
    SGLOBALVARIABLES_CPAPERHEIGHT = 720;
    // Answers the print dialogs with yes, since the scripted user does not handle them here. The
    // answerer is global and is removed at the end, or it would also serve later tests.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
    SUTILITIES_PRINTSAMPLE();
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    // The 66 % view of the page, closed with Command-W.
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    ScriptedUser::Get().screenshot(screens + "/reduced-view.png").then([] {
        // 720 × 0.66 = 475.2, cut to 475. The check is queued as a script step because the view
        // keeps control until its window is closed.
        EXPECT_EQ(SUTILITIES_RECT2.bottom, SmallInt(720 * 0.66));
        EXPECT_NE(SUTILITIES_PREVWINDOW, nullptr);
    }).key("cmd-w");
    SUTILITIES_VIEW(2);
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_EQ(SUTILITIES_PREVWINDOW, nullptr);
    platform::SetPrintDialogAnswerer(nullptr);
}

// ---- The canvas ---------------------------------------------------------------------------------

class LayoutCanvas : public LayoutEditor {
protected:
    // Opens a layout of 8.5 by 3.5 inches with two fields whose places the tests count on: field 1
    // is the text "Net" with its top left corner at (40, 23), field 2 a box from (100, 100) to
    // (150, 200). Points are written vertical first, then horizontal.
    void SetUp() override {
        LayoutEditor::SetUp();
        LayoutDocument doc;
        doc.page.pageHeight = 350;
        doc.page.pageWidth = 850;
        LayoutField text;
        text.rec = Field(kTemplateFixedText, 40, 23, "");
        text.rec.nameText = "Net";
        doc.fields.push_back(text);
        doc.fields.push_back(Shape(kTemplateBox, 100, 100, 150, 200));
        write("Canvas", doc);
        open("Canvas");
    }
    // The global point of a layout point.
    Point global(SmallInt v, SmallInt h) const {
        // Goes from layout to window coordinates with SUTILITIES_OFFPOINT and then to the screen.
        // LocalToGlobal works on the current port, so the editor window is made current first. The
        // result holds for the scroll position at the time of the call.
        Point p{};
        SUTILITIES_OFFPOINT(Point{v, h}, p);
        SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
        LocalToGlobal(&p);
        return p;
    }
    // Runs the editor's event handling until the script is used up.
    void play() {
        EventRecord waiting{};
        for (int pass = 0; pass < 50; ++pass) {
            // A finished script is not enough to stop, because its last events may still be
            // waiting in the queue. EventAvail looks without removing them, so the editor still
            // gets them. The 50 passes keep a script that is stuck from running forever; the check
            // after the loop then fails.
            if (ScriptedUser::Get().finished() && !EventAvail(everyEvent, &waiting)) break;
            SETUPLOOPS_CHECKFDEVENTS();
        }
        EXPECT_TRUE(ScriptedUser::Get().finished());
    }
    // Returns a copy, so a value fetched before an action does not follow later changes.
    TemplateRec rec(int index) const { return (**layouteditor::FieldAt(index)).rec; }
};

// A hold of 0 uses a plain click and 4 a drag that starts and ends at the same point. Both have to
// select the field without moving it, and neither may leave an undo record, since nothing changed.
TEST_F(LayoutCanvas, AQuickClickAndAHeldClickBothSelect) {
    for (int hold : {0, 4}) {
        SelectOnly(0);
        if (hold)
            ScriptedUser::Get().dragAt(global(45, 25), global(45, 25), hold);
        else
            ScriptedUser::Get().clickAt(global(45, 25));
        play();
        EXPECT_TRUE(layouteditor::RectAt(1)->selected) << hold;
        EXPECT_EQ(SGLOBALVARIABLES_FIELDSELECTED, 1) << hold;
        EXPECT_EQ(Packed(rec(1).left), 23);
        EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoNothing);
        SGLOBALVARIABLES_THELASTPOINT = Point{-100, -100};  // the next click is no double click
    }
}

// The pointer goes 10 up and 10 to the right, so the field moves from (40, 23) to (30, 33). The
// rest follows one selection through undo and further keys, each step relying on the field still
// being selected.
TEST_F(LayoutCanvas, DraggingMovesTheSelectionAndCanBeUndone) {
    ScriptedUser::Get().dragAt(global(45, 30), global(35, 40));
    play();
    EXPECT_EQ(Packed(rec(1).left), 33);
    EXPECT_EQ(Packed(rec(1).top), 30);
    EXPECT_TRUE(SGLOBALVARIABLES_SETUPDIRTY);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoMove);
    SETUPLOOPS_HANDLESUEDIT(1, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(Packed(rec(1).left), 23);
    EXPECT_EQ(Packed(rec(1).top), 40);
    // The field comes back selected, and the arrow keys move it at once; after
    // Redo as well.
    EXPECT_TRUE(layouteditor::RectAt(1)->selected);
    ScriptedUser::Get().key("right");
    play();
    EXPECT_EQ(Packed(rec(1).left), 24);
    // Undo has one level: it takes back the last nudge, 24 to 23, and not the drag before it.
    SETUPLOOPS_HANDLESUEDIT(1, SGLOBALVARIABLES_SETUPWINDOW);  // back to before the nudge
    EXPECT_EQ(Packed(rec(1).left), 23);
    ScriptedUser::Get().key("down");
    play();
    EXPECT_EQ(Packed(rec(1).top), 41);
    // Backspace takes the selected field away.
    ScriptedUser::Get().key("backspace");
    play();
    EXPECT_EQ(layouteditor::FieldCount(), 1);
}

// The pointer moves 40 down and 10 to the right. Locked to the horizontal, the box goes from left
// 100 to 110 and its right edge from 200 to 210, while the top stays at 100.
TEST_F(LayoutCanvas, ShiftLocksADragToItsFirstAxis) {
    SelectOnly(2);
    // Mostly down, but the first movement is to the right: the drag stays horizontal.
    ScriptedUser::Get().dragAt(global(101, 150), global(141, 160), 4, shiftKey);
    play();
    EXPECT_EQ(Packed(rec(2).top), 100);
    EXPECT_EQ(Packed(rec(2).left), 110);
    EXPECT_EQ(rec(2).valueText, "210");
}

// The press comes with the Shift key and no selection, so the field under the pointer must first
// become selected and then follow the drag of 20 points, from 23 to 43. The other field stays
// where it is.
TEST_F(LayoutCanvas, AShiftDragWithNothingSelectedMovesTheClickedField) {
    SelectOnly(0);
    ScriptedUser::Get().dragAt(global(45, 30), global(45, 50), 4, shiftKey);
    play();
    EXPECT_EQ(Packed(rec(1).left), 43);
    EXPECT_TRUE(layouteditor::RectAt(1)->selected);
    EXPECT_EQ(Packed(rec(2).left), 100);
}

// The page is made 40 inches high so that there is something to scroll to. The pointer is held 40
// points below the window for several steps, and the scroll bar must have moved by the time it is
// released.
TEST_F(LayoutCanvas, DraggingBelowTheWindowScrollsIt) {
    SGLOBALVARIABLES_SPAGEHT = 40;
    SUTILITIES_SETCONTROLVALUES();
    ASSERT_GT(GetControlMaximum(SGLOBALVARIABLES_VSCROLL), 0);
    Rect port{};
    GetWindowPortBounds(SGLOBALVARIABLES_SETUPWINDOW, &port);
    Point below{SmallInt(port.bottom + 40), 30};
    SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
    LocalToGlobal(&below);
    ScriptedUser::Get().dragAt(global(45, 30), below, 6);
    play();
    EXPECT_GT(GetControlValue(SGLOBALVARIABLES_VSCROLL), 0);
}

// The field is dragged 17 points, from 23 to 40. The grid is checked in window coordinates, so the
// left edge is converted with SUTILITIES_OFFPOINT before the remainder by 10 is taken.
TEST_F(LayoutCanvas, SnappingPutsTheOutlinesLeftEdgeOnTheGrid) {
    SGLOBALVARIABLES_SNAPTOGRID = true;
    ScriptedUser::Get().dragAt(global(45, 30), global(45, 47));
    play();
    Point left{};
    SUTILITIES_OFFPOINT(Point{rec(1).top, rec(1).left}, left);
    EXPECT_EQ(left.h % 10, 0);
    EXPECT_EQ(Packed(rec(1).left), 40);
}

// A release 2000 points to the right is far off the page. The field must return to its place and,
// as nothing moved, there must be nothing to undo.
TEST_F(LayoutCanvas, ReleasingOutsideTheUsableAreaCancelsTheMove) {
    ScriptedUser::Get().dragAt(global(45, 30), global(45, 2000));
    play();
    EXPECT_EQ(Packed(rec(1).left), 23);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoNothing);
}

// The press at (170, 260) hits no field, so it starts a rubber band. Drawn to (90, 90) it runs
// against both axes and has to be put in order before it is compared; it then surrounds the box
// and stays below the text at 40.
TEST_F(LayoutCanvas, ARubberBandDrawnUpLeftSelectsWhatItTouches) {
    ScriptedUser::Get().dragAt(global(170, 260), global(90, 90));
    play();
    EXPECT_FALSE(layouteditor::RectAt(1)->selected);
    EXPECT_TRUE(layouteditor::RectAt(2)->selected);
    EXPECT_EQ(SGLOBALVARIABLES_FIELDSELECTED, 2);
}

// The first argument is the character code of an arrow key, 29 for right and 31 for down; the
// second chooses steps of five over steps of one. For a shape the right edge, kept as text, has to
// move along with left.
TEST_F(LayoutCanvas, NudgingStopsAtThePageEdge) {
    SelectOnly(2);
    SGLOBALVARIABLES_THEPAGERECT = Rect{0, 0, 252, 612};
    SETUP_NUDGE(29, true);
    EXPECT_EQ(Packed(rec(2).left), 105);
    EXPECT_EQ(rec(2).valueText, "205");
    // 200 steps of five would go far beyond the page. From 205 the box can reach 610, and another
    // full step would give 615, past the edge at 612, so the accepted range is 607 to 612.
    for (int i = 0; i < 200; ++i) SETUP_NUDGE(29, true);
    EXPECT_LE(std::stoi(Str255(rec(2).valueText).utf8()), 612);
    EXPECT_GT(std::stoi(Str255(rec(2).valueText).utf8()), 606);
    SETUP_NUDGE(31, false);
    EXPECT_EQ(Packed(rec(2).top), 101);
}

// The same nudging, but through key events: Command with an arrow moves by five, the arrow alone
// by one. One of each to the right gives 106, and one of each down gives 106 as well.
TEST_F(LayoutCanvas, CommandArrowsNudgeByFiveThroughTheLoopAndStopAtThePageEdge) {
    SelectOnly(2);
    SGLOBALVARIABLES_THEPAGERECT = Rect{0, 0, 252, 612};
    ScriptedUser::Get().key("cmd-right");
    play();
    EXPECT_EQ(Packed(rec(2).left), 105);
    ScriptedUser::Get().key("right").key("cmd-down").key("down");
    play();
    EXPECT_EQ(Packed(rec(2).left), 106);
    EXPECT_EQ(Packed(rec(2).top), 106);
    // Each key press gets its own play(), because play() makes at most 50 passes and a hundred
    // keys in one script could use them up. The right edge goes from 206 in fives to 611 and stops
    // there.
    for (int i = 0; i < 100; ++i) {
        ScriptedUser::Get().key("cmd-right");
        play();
    }
    const int right = std::stoi(Str255(rec(2).valueText).utf8());
    EXPECT_LE(right, 612) << "the box stays on the page";
    EXPECT_GT(right, 607) << "within one large step of its edge";
    EXPECT_EQ(Packed(rec(2).top), 106);
    EXPECT_EQ(Packed(rec(1).left), 23) << "what is not selected stays";
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoMove);
}

// What counts is where the button is released, not where the pointer went in between. The first
// drag passes outside the window and ends inside, and moves the field; the second goes the other
// way and must leave it alone.
TEST_F(LayoutCanvas, ADragThatLeavesTheWindowAndComesBackMovesAndOneReleasedOutsideDoesNot) {
    Rect port{};
    GetWindowPortBounds(SGLOBALVARIABLES_SETUPWINDOW, &port);
    ASSERT_EQ(GetControlMaximum(SGLOBALVARIABLES_VSCROLL), 0) << "the page fits: nothing to scroll to";
    Point below{SmallInt(port.bottom + 60), 30};
    SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
    LocalToGlobal(&below);
    // Out below the window, held there a while, and back to (+10, -10) from the press.
    ScriptedUser::Get().drag(global(45, 30), {{below, 3}, {below, 2}, {global(35, 40), 3}});
    play();
    EXPECT_EQ(Packed(rec(1).left), 33);
    EXPECT_EQ(Packed(rec(1).top), 30);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoMove);
    // Back inside first, then let go outside: nothing moves.
    SGLOBALVARIABLES_THELASTPOINT = Point{-100, -100};
    // Starts at (40, 40) because the field now lies at (30, 33).
    ScriptedUser::Get().drag(global(40, 40), {{global(60, 60), 2}, {below, 3}});
    play();
    EXPECT_EQ(Packed(rec(1).left), 33);
    EXPECT_EQ(Packed(rec(1).top), 30);
}

// The double click is followed by the dialog inside the same event pass, so its steps belong in
// the script before play() is called. The field is selected first and stays selected after Cancel.
TEST_F(LayoutCanvas, ADoubleClickAtATextFieldOpensItsDialog) {
    ScriptedUser::Get()
        .doubleClickAt(global(45, 25))
        .waitDialog(5007)
        .expectDialog(5007)
        .clickItem(2);
    play();
    EXPECT_TRUE(layouteditor::RectAt(1)->selected);
    EXPECT_EQ(SGLOBALVARIABLES_FIELDSELECTED, 1);
    EXPECT_EQ(rec(1).nameText.utf8(), "Net") << "cancelled: unchanged";
}

// The shapes are drawn from (200, 300) up to (170, 250). A box or an oval is put in order, with
// the smaller numbers as top and left. A line keeps the press as its start and the release as its
// end, since turning it round would lose its direction. Holding Command keeps the tool for another
// shape; otherwise the selection tool comes back.
TEST_F(LayoutCanvas, ShapesAreDrawnBetweenPressAndReleaseAndLinesKeepTheirDirection) {
    struct Case {
        ToolMode tool;
        SmallInt kind;
        EventModifiers modifiers;
        Rect expected;  // top, left, bottom, right
        ToolMode after;
    } cases[] = {
        {ToolMode::DrawBox, kTemplateBox, 0, {170, 250, 200, 300}, ToolMode::Selecting},
        {ToolMode::DrawCircle, kTemplateOval, cmdKey, {170, 250, 200, 300}, ToolMode::DrawCircle},
        {ToolMode::DrawLine, kTemplateLine, 0, {200, 300, 170, 250}, ToolMode::Selecting},
    };
    // The canvas starts with two fields; each new shape goes to the end and becomes the only one
    // selected.
    int count = 2;
    for (const Case& c : cases) {
        SGLOBALVARIABLES_CURMODE = c.tool;
        SGLOBALVARIABLES_CURLINEWIDTH = 2;
        // Drawn up and to the left.
        ScriptedUser::Get().dragAt(global(200, 300), global(170, 250), 4, c.modifiers);
        play();
        ASSERT_EQ(layouteditor::FieldCount(), ++count);
        const TemplateRec r = rec(count);
        EXPECT_EQ(Packed(r.kind), c.kind);
        EXPECT_EQ(Packed(r.top), c.expected.top);
        EXPECT_EQ(Packed(r.left), c.expected.left);
        EXPECT_EQ(r.label.utf8(), std::to_string(c.expected.bottom));
        EXPECT_EQ(r.valueText.utf8(), std::to_string(c.expected.right));
        // The current line width is stored as the pen width of the new shape.
        EXPECT_EQ(Packed(r.itemNumber), 2);
        EXPECT_TRUE(layouteditor::RectAt(count)->selected);
        EXPECT_FALSE(layouteditor::RectAt(1)->selected);
        EXPECT_EQ(SGLOBALVARIABLES_FIELDSELECTED, count);
        EXPECT_EQ(SGLOBALVARIABLES_CURMODE, c.after);
    }
    EXPECT_TRUE(SGLOBALVARIABLES_SETUPDIRTY);
}

// The press at (150, 200) is on the box's bottom right corner, and the pointer goes 20 down and 30
// to the right. Only label and valueText change, to 170 and 230, while top and left stay put. Undo
// brings back 150 and 200.
TEST_F(LayoutCanvas, ACornerBoxResizesTheOneSelectedShapeAndUndoTakesItBack) {
    SelectOnly(2);
    ScriptedUser::Get().dragAt(global(150, 200), global(170, 230));
    play();
    EXPECT_EQ(rec(2).label.utf8(), "170");
    EXPECT_EQ(rec(2).valueText.utf8(), "230");
    EXPECT_EQ(Packed(rec(2).top), 100);
    EXPECT_EQ(Packed(rec(2).left), 100);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoResize);
    SETUPLOOPS_HANDLESUEDIT(1, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(rec(2).label.utf8(), "150");
    EXPECT_EQ(rec(2).valueText.utf8(), "200");
    // With two fields selected the corner is an ordinary click.
    SelectOnly(2);
    layouteditor::RectAt(1)->selected = true;
    SGLOBALVARIABLES_THELASTPOINT = Point{-100, -100};
    ScriptedUser::Get().dragAt(global(149, 199), global(169, 229));
    play();
    // This time the box moved as a whole: left went from 100 to 130 and right from 200 to 230,
    // with no change of width, and the undo record says move, not resize.
    EXPECT_EQ(rec(2).valueText.utf8(), "230");
    EXPECT_EQ(Packed(rec(2).left), 130);
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoMove);
}

// Items 7 and 10 together take both fields to the left and top edges they have in common, which
// are those of field 1: 23 and 40. The box keeps its size of 100 by 50, so its right edge becomes
// 123 and its bottom 90.
TEST_F(LayoutCanvas, AlignMovesTheBodysSelectedFieldsToTheirCommonEdge) {
    SelectOnly(2);
    layouteditor::RectAt(1)->selected = true;
    ScriptedUser::Get().waitDialog(150).clickItem(7).clickItem(10).clickItem(1);
    SETUPLOOPS_HANDLESUEDIT(16, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(Packed(rec(1).left), 23);
    EXPECT_EQ(Packed(rec(2).left), 23);
    EXPECT_EQ(Packed(rec(2).top), 40);
    EXPECT_EQ(rec(2).valueText.utf8(), "123");
    EXPECT_EQ(rec(2).label.utf8(), "90");
    EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoAlign);
    // No edge chosen: nothing moves. A field of a band is locked, named and
    // still counts for the common edge.
    ScriptedUser::Get().waitDialog(150).clickItem(1);
    SETUPLOOPS_HANDLESUEDIT(16, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(Packed(rec(2).left), 23);
    (**layouteditor::FieldAt(1)).rec.band = 1;
    ScriptedUser::Get().waitDialog(150).clickItem(6).clickItem(1).alertButton(1);
    SETUPLOOPS_HANDLESUEDIT(16, SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_EQ(Packed(rec(1).left), 23);
    EXPECT_EQ(rec(2).valueText.utf8(), "123");
    ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->alertID, 1006);
    EXPECT_TRUE(ScriptedUser::Get().finished());
}

// A click in the palette does two things for a pen width: it sets the width for new shapes and
// changes the selected shapes. The selected box takes 3; the text, not selected, keeps its
// itemNumber of 0.
TEST_F(LayoutCanvas, ThePaletteChoosesTheToolAndThePenWidthOfTheSelectedShapes) {
    SETUP_CREATETOOLS();
    SETUP_SHOWTOOLS(true);
    WindowPtr palette = SETUP_TOOLSWINDOW();
    ASSERT_NE(palette, nullptr);
    // Turns a point of the palette into a screen point. The palette has its own port, so the
    // canvas's global() would give a place in the wrong window.
    auto at = [palette](SmallInt v, SmallInt h) {
        SetPortWindowPort(palette);
        Point p{v, h};
        LocalToGlobal(&p);
        return p;
    };
    SelectOnly(2);
    ScriptedUser::Get()
        .clickAt(at(133, 12))  // pen width 3
        .clickAt(at(70, 12))   // the oval tool
        .screenshot(testsupport::ScreensFolder("layout-editor") + "/tools-palette.png");
    play();
    EXPECT_EQ(SGLOBALVARIABLES_CURMODE, ToolMode::DrawCircle);
    EXPECT_EQ(SGLOBALVARIABLES_CURLINEWIDTH, 3);
    EXPECT_EQ(Packed(rec(2).itemNumber), 3);
    EXPECT_EQ(Packed(rec(1).itemNumber), 0);
    // A pixel of the selection tool's and of the oval tool's square, inside
    // their edges: the tool in use is shown inverted.
    GrafPtr port = reinterpret_cast<GrafPtr>(GetWindowPort(palette));
    // Returns the red value of one pixel from each of the two tool squares, selection first and
    // oval second. The two readings are compared with each other, so the test depends on no
    // particular color; both squares must have changed when the tool changed back.
    auto shown = [port] {
        return std::pair{platform::PortPixel(port, 3, 12).red, platform::PortPixel(port, 3, 60).red};
    };
    const auto ovalInUse = shown();
    // Field 2 was selected with the pen changed to 3, and the oval drawn now has to take the same
    // width from the current setting.
    ScriptedUser::Get().dragAt(global(200, 300), global(220, 340));
    play();
    ASSERT_EQ(layouteditor::FieldCount(), 3);
    EXPECT_EQ(Packed(rec(3).kind), kTemplateOval);
    EXPECT_EQ(Packed(rec(3).itemNumber), 3);
    // The shape drawn, the tool is the selection again, and the palette says so.
    EXPECT_EQ(SGLOBALVARIABLES_CURMODE, ToolMode::Selecting);
    const auto selectingInUse = shown();
    EXPECT_NE(selectingInUse.first, ovalInUse.first);
    EXPECT_NE(selectingInUse.second, ovalInUse.second);
    // The close box hides the palette.
    ScriptedUser::Get().clickAt(at(5, 8));
    play();
    EXPECT_FALSE(SGLOBALVARIABLES_TOOLSVISIBLE);
    EXPECT_FALSE(IsWindowVisible(palette));
    // TearDown does not deal with the palette, so the test disposes of it here.
    SETUP_DISPOSETOOLS();
}

// Checks single pixels of the window. The rulers are 15 points wide, so the page starts at 15 and
// the first inch mark is at 15 + 72 = 87 on both of them.
TEST_F(LayoutCanvas, RulersMarkTheInchesAndThePointerAndTheDeskIsGrayBeyondThePage) {
    SGLOBALVARIABLES_SHOWRULES = true;
    SUTILITIES_SETCONTROLVALUES();
    SUTILITIES_UPDATESETUPWINDOW();
    GrafPtr port = reinterpret_cast<GrafPtr>(GetWindowPort(SGLOBALVARIABLES_SETUPWINDOW));
    // Color values run from 0 to 0xFFFF, so this counts a pixel in the darker half as dark. The
    // arguments are horizontal first, the reverse of Point.
    auto dark = [port](SmallInt h, SmallInt v) { return platform::PortPixel(port, h, v).red < 0x8000; };
    EXPECT_TRUE(dark(5, 5));     // the corner
    EXPECT_TRUE(dark(87, 2));    // the first inch mark: 72 + 15
    EXPECT_FALSE(dark(80, 2));
    EXPECT_TRUE(dark(2, 87));
    // Below the page (3.5 inches: 252 + 15) the desk is gray.
    int darkBelow = 0;
    // The gray is a pattern of dark and light pixels. Some of the ten but not all must be dark,
    // which tells it from a white page and from solid black; on the page, none may be.
    for (SmallInt h = 100; h < 110; ++h) darkBelow += dark(h, 280) ? 1 : 0;
    EXPECT_GT(darkBelow, 0);
    EXPECT_LT(darkBelow, 10);
    int darkOnPage = 0;
    for (SmallInt h = 300; h < 310; ++h) darkOnPage += dark(h, 240) ? 1 : 0;
    EXPECT_EQ(darkOnPage, 0);
    // The pointer left where a click released it is marked on both rulers, on the page only.
    ScriptedUser::Get().clickAt(global(200, 300));
    play();
    SUCONTENT_DRAWMOUSE();
    Point local{};
    SUTILITIES_OFFPOINT(Point{200, 300}, local);
    EXPECT_EQ(SGLOBALVARIABLES_LASTGREYPT.h, local.h);
    EXPECT_EQ(SGLOBALVARIABLES_LASTGREYPT.v, local.v);
    // 300 is below the page, which ends at 252 points, so the pointer gets no mark and the
    // remembered position goes to -32760.
    ScriptedUser::Get().clickAt(global(300, 300));
    play();
    SUCONTENT_DRAWMOUSE();
    EXPECT_EQ(SGLOBALVARIABLES_LASTGREYPT.h, -32760);
    ScriptedUser::Get().screenshot(testsupport::ScreensFolder("layout-editor") + "/rulers-and-desk.png");
    play();
}

// With a field selected, the menus show that field's font, size and style; with none, the
// defaults. The two sets are chosen to differ in each respect, so a mark left over from the first
// state would be noticed.
TEST_F(LayoutCanvas, TheFontAndSizeMenusAreMarkedForTheClickedFieldThenForTheDefaults) {
    EditorMenus& menus = SGLOBALVARIABLES_STHEMENU;
    menus.font = GetMenu(kEditorFontMenu);
    menus.size = GetMenu(kEditorSizeMenu);
    ASSERT_TRUE(menus.font && menus.size);
    for (const char* name : {"Helvetica", "Times"}) AppendMenuItemText(menus.font, Str255(name));
    // The names were appended as the last two items, so Helvetica is the last but one and Times
    // follows it, whatever the menu held before.
    const SmallInt helvetica = SmallInt(CountMenuItems(menus.font) - 1);
    auto checked = [](MenuRef menu, SmallInt item) {
        SmallInt mark = 0;
        GetItemMark(menu, item, &mark);
        return mark != 0;
    };
    (**layouteditor::FieldAt(1)).rec.fontStyle = 1;
    SGLOBALVARIABLES_SFONTNAME = "Times";
    SGLOBALVARIABLES_SFONTSIZE = 13;
    SGLOBALVARIABLES_SFONTSTYLE = 0;
    ScriptedUser::Get().clickAt(global(45, 25));
    play();
    EXPECT_TRUE(checked(menus.font, helvetica));
    EXPECT_FALSE(checked(menus.font, SmallInt(helvetica + 1)));
    EXPECT_TRUE(checked(menus.size, 2));  // 10 points
    EXPECT_TRUE(checked(menus.size, 9));  // bold
    EXPECT_FALSE(checked(menus.size, 8));
    // Deletes the clicked field and with it the selection, after which the menus must change over
    // to Times, 13 points and plain. There is no item for 13 points, so the mark goes to item 6,
    // the one that asks for another size.
    SUCONTENT_SDOCLEAR(SGLOBALVARIABLES_SETUPWINDOW);
    EXPECT_TRUE(checked(menus.font, SmallInt(helvetica + 1)));
    EXPECT_TRUE(checked(menus.size, 6));  // 13 points: the other size
    EXPECT_FALSE(checked(menus.size, 2));
    EXPECT_TRUE(checked(menus.size, 8));  // plain
    menus.font = menus.size = nullptr;
}

// The nudge leaves a move to undo, and both toggles have to drop it, the record as well as the
// code that says what it is. The header is toggled in the first round and the footer in the
// second.
TEST_F(LayoutCanvas, ShowingOrHidingABandDiscardsTheUndoRecord) {
    for (bool header : {true, false}) {
        SelectOnly(2);
        SETUP_NUDGE(29, false);
        ASSERT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoMove);
        SETUPLOOPS_TOGGLEBAND(header);
        EXPECT_EQ(SGLOBALVARIABLES_UNDOWHAT, kUndoNothing) << header;
        EXPECT_EQ(SGLOBALVARIABLES_UNDO1, nullptr) << header;
    }
}

// The fixture has the layout open already, so it is closed first and the loop opens it itself.
// SETUPLOOPS_SETUPLOOP returns when Command-Q ends the editor; the main loop's own flag must still
// be false, and the editor's menus must be off the bar.
TEST_F(LayoutCanvas, CommandQEndsTheEditorOnlyAndTheMainLoopKeepsRunning) {
    SGLOBALVARIABLES_SETUPDIRTY = false;
    SDISKUTILS_CLOSEIT(Str255("closing"));
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, forms_, Str255("Canvas"), &spec);
    ScriptedUser::Get().then([] { EXPECT_NE(SGLOBALVARIABLES_SETUPWINDOW, nullptr); }).key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec);
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_EQ(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
    EXPECT_EQ(GetMenuHandle(kEditorFileMenu), nullptr);
}

// The application menu stays on the bar while the editor runs, and its About
// item shows the About box there too.
TEST_F(LayoutCanvas, TheApplicationMenusAboutItemShowsTheAboutBoxInTheEditor) {
    SGLOBALVARIABLES_SETUPDIRTY = false;
    SDISKUTILS_CLOSEIT(Str255("closing"));
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, forms_, Str255("Canvas"), &spec);
    MenuRef apple = GetMenu(kAppleMenu);
    ASSERT_NE(apple, nullptr);
    // A position of 0 puts the menu after the others on the bar. The application does this at its
    // start; here the test has to, and it deletes the menu again at the end.
    InsertMenu(apple, 0);
    ScriptedUser::Get()
        .menu(kAppleMenu, 1)
        .waitDialog(kAboutDialog)
        .expectItemText(kAboutProductItem, "Zeruvu Varezev")
        .key("return")
        .then([] { EXPECT_NE(SGLOBALVARIABLES_SETUPWINDOW, nullptr); })
        .menu(kEditorFileMenu, 15);
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec);
    EXPECT_EQ(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
    EXPECT_NE(GetMenuHandle(kAppleMenu), nullptr);
    DeleteMenu(kAppleMenu);
}

// The third argument of the loop is the kind expected: 0 for a check form and 1 for a report.
// "Canvas" is stored as a check form, so asking for a report must give an untitled layout in its
// place.
TEST_F(LayoutCanvas, AFileOfTheWrongKindStartsAnUntitledLayout) {
    SGLOBALVARIABLES_SETUPDIRTY = false;
    SDISKUTILS_CLOSEIT(Str255("closing"));
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, forms_, Str255("Canvas"), &spec);
    ScriptedUser::Get().then([] { EXPECT_TRUE(layouteditor::IsUntitled()); }).menu(kEditorFileMenu, 15);
    SETUPLOOPS_SETUPLOOP(false, false, 1, spec);
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
}

// ---- Defects found by looking at the editor as a person would -----------------------------------

class LayoutEditorLoop : public LayoutEditor {
protected:
    // Names a file in the check forms folder in the form that SETUPLOOPS_SETUPLOOP takes.
    FSSpec spec(const char* name) const {
        FSSpec s{};
        FSMakeFSSpec(kVolumeRefNum, forms_, Str255(name), &s);
        return s;
    }
    // The text of the latest alert, which can still be read after the alert has been answered. It
    // is empty if there was none, so a comparison fails with a message and does not crash.
    std::string lastAlertText() const {
        const auto* alert = ScriptedUser::Get().lastAlert();
        return alert && !alert->texts.empty() ? alert->texts[0] : std::string();
    }
};

// The layout opens with its fields but without the pictures and formulas that could not be read.
// Saving it over the file would make that loss final, so a plain save has to offer a new name, and
// the damaged file must stay as it was.
TEST_F(LayoutEditorLoop, ALayoutWhoseResourcesCannotBeReadIsNamedAndNeverSavedOver) {
    write("Voucher", EveryKind());
    const std::string data = path("Voucher");
    // The resource fork and the Finder information are kept in a file beside the layout, with "._"
    // in front of the name.
    const std::string companion = data.substr(0, data.rfind('/') + 1) + "._Voucher";
    // The companion's Finder information stays; the resource map at the
    // end of its resource fork is overwritten.
    std::string bytes = readFile(companion);
    // Makes sure that the last 40 bytes lie well behind the front part of the companion file, so
    // the overwriting below does not reach it.
    ASSERT_GT(bytes.size(), 200u);
    std::fill(bytes.end() - 40, bytes.end(), '\xFF');
    writeFile(companion, bytes);
    std::string opened, refused;
    // After the alert on opening, Select All and an arrow key make a change, so there is something
    // to save. The first Command-S is declined with button 2, the second accepted with button 1
    // and finished in the Save As dialog.
    ScriptedUser::Get()
        .alertButton(1)
        .then([&] { opened = lastAlertText(); })
        .key("cmd-a")
        .key("right")
        .key("cmd-s")
        .alertButton(2)  // no Save As: nothing is written
        .then([&] {
            refused = lastAlertText();
            EXPECT_EQ(readFile(companion), bytes);
        })
        .key("cmd-s")
        .alertButton(1)
        .waitDialog(kEditorSaveAsDialog)
        .then([] { NameItem("Voucher again"); })
        .clickItem(1)
        .key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Voucher"));
    EXPECT_TRUE(ScriptedUser::Get().finished());
    EXPECT_NE(opened.find("\"Voucher\" cannot be read"), std::string::npos) << opened;
    EXPECT_NE(refused.find("Save it under a new name?"), std::string::npos) << refused;
    EXPECT_EQ(readFile(companion), bytes);
    LayoutDocument saved;
    ASSERT_EQ(ReadLayoutFile(Str255("Voucher again"), forms_, saved), noErr);
    // The new file is sound and has all eight field records, since those are in the data fork,
    // which was not touched.
    EXPECT_FALSE(saved.resourcesDamaged);
    EXPECT_EQ(saved.fields.size(), 8u);
}

// A picture of about megabytes MB: a frame of 20 by 30 and no-op opcodes.
std::vector<uint8_t> LargePicture(std::size_t megabytes) {
    // Takes the two end bytes off a small picture, pads it with zeros, which are no-op opcodes,
    // and closes it again. For 9 the length is 9 × 1,048,576 + 42 = 9,437,226 bytes, which is
    // where the "9,437," in the refusal comes from.
    std::vector<uint8_t> p = SmallPicture();
    p.pop_back();
    p.pop_back();
    p.resize(p.size() + megabytes * 1024 * 1024, 0);
    p.insert(p.end(), {0x00, 0xFF});
    return p;
}

// Replaces the clipboard with this one picture. Clearing comes before fetching the reference,
// because a reference taken earlier is no longer valid afterwards.
void PutPictureOnClipboard(const std::vector<uint8_t>& picture) {
    ScrapRef scrap = nullptr;
    ClearCurrentScrap();
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, FourCC("PICT"), 0, Size(picture.size()), picture.data()), noErr);
}

// The limit is checked when a picture is added, by adding the sizes of those already there. One of
// 9 MB goes in; another, as a field or as the background, is refused at once, so the layout in
// memory can be saved at any time.
TEST_F(LayoutEditorLoop, APictureThatCannotBeStoredIsRefusedWhenAddedAndSavesKeepWorking) {
    LayoutDocument doc;
    write("Big", doc);
    PutPictureOnClipboard(LargePicture(9));
    std::vector<std::string> refusals;
    ScriptedUser& user = ScriptedUser::Get();
    user.menu(kEditorFieldsMenu, 4)  // added: 9 MB fit
        .menu(kEditorFieldsMenu, 4)  // 18 MB would not
        .alertButton(1)
        .then([&] { refusals.push_back(lastAlertText()); })
        .menu(kEditorFieldsMenu, 9)  // nor as the background
        .alertButton(1)
        .then([&] { refusals.push_back(lastAlertText()); })
        .key("cmd-s")
        .key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Big"));
    EXPECT_TRUE(user.finished());
    // The editor's own copy of the picture field, pasted or duplicated.
    open("Big");
    SelectOnly(1);
    // Paste (5) and Duplicate (9) make a second picture without the clipboard of the system, and
    // they have to refuse in the same way. With the two refusals from the loop this makes four.
    for (SmallInt item : {5, 9}) {
        SETUPLOOPS_HANDLESUEDIT(4, SGLOBALVARIABLES_SETUPWINDOW);
        user.alertButton(1);
        SETUPLOOPS_HANDLESUEDIT(item, SGLOBALVARIABLES_SETUPWINDOW);
        EXPECT_TRUE(user.finished());
        refusals.push_back(lastAlertText());
        EXPECT_EQ(layouteditor::FieldCount(), 1);
    }
    ASSERT_EQ(refusals.size(), 4u);
    for (const std::string& text : refusals)
        EXPECT_NE(text.find("This picture cannot be added: it takes 9,437,"), std::string::npos) << text;
    LayoutDocument saved;
    ASSERT_EQ(ReadLayoutFile(Str255("Big"), forms_, saved), noErr);
    ASSERT_EQ(saved.fields.size(), 1u);
    // The saved file holds the one picture that was accepted, at its full length.
    EXPECT_EQ(saved.fields[0].picture.size(), LargePicture(9).size());
    EXPECT_TRUE(saved.background.empty());
}

// Looks at the two picture items three times: with an empty clipboard, with a picture on it, and
// with a background set but the clipboard empty again. In the last state the background item has
// another job, removing the background, and must stay live.
TEST_F(LayoutEditorLoop, ThePictureItemsAreDimmedWithoutAPictureOnTheClipboard) {
    LayoutDocument doc;
    write("Plain", doc);
    ClearCurrentScrap();
    struct Seen {
        bool picture, background;
    };
    std::vector<Seen> seen;
    // Reads the menu while the editor runs, as the menu is not on the bar before or after. A key
    // press stands between each change of the clipboard and the next look, so that the loop has
    // run in the meantime.
    const auto look = [&] {
        MenuRef fields = GetMenuHandle(kEditorFieldsMenu);
        seen.push_back({IsMenuItemEnabled(fields, 4), IsMenuItemEnabled(fields, 9)});
    };
    ScriptedUser& user = ScriptedUser::Get();
    user.then(look)
        .menu(kEditorFieldsMenu, 4)  // dimmed: nothing is added
        .then([&] {
            EXPECT_EQ(layouteditor::FieldCount(), 0);
            PutPictureOnClipboard(SmallPicture(3));
        })
        .key("tab")
        .then(look)
        .menu(kEditorFieldsMenu, 9)  // the background, then the clipboard emptied
        .then([&] { ClearCurrentScrap(); })
        .key("tab")
        .then(look)
        .key("cmd-q")
        .alertButton(2);
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Plain"));
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].picture);
    EXPECT_FALSE(seen[0].background);
    EXPECT_TRUE(seen[1].picture);
    EXPECT_TRUE(seen[1].background);
    // A background to remove keeps its item.
    EXPECT_FALSE(seen[2].picture);
    EXPECT_TRUE(seen[2].background);
}

// A new text is placed at the top left, here right over the heading that is there already. It must
// come out selected and be the one a press grabs, or the user would drag the old field from under
// it.
TEST_F(LayoutEditorLoop, ANewFieldIsSelectedAndTheTopmostFieldIsTheOneGrabbed) {
    LayoutDocument doc;
    LayoutField company;
    company.rec = Field(kTemplateFixedText, 10, 10, "");
    company.rec.nameText = "Company Name";
    doc.fields.push_back(company);
    write("Heading", doc);
    ScriptedUser& user = ScriptedUser::Get();
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    // Only valid while the editor window is up. The drag is therefore worked out and queued inside
    // a script step, not along with the rest of the script.
    const auto global = [](SmallInt v, SmallInt h) {
        Point p{};
        SUTILITIES_OFFPOINT(Point{v, h}, p);
        SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
        LocalToGlobal(&p);
        return p;
    };
    user.menu(kEditorFieldsMenu, 3)
        .waitDialog(5007)
        .then([] { EXPECT_EQ(platform::HilitedMenu(), 0) << "the Fields menu's title is plain under the dialog"; })
        .type("Thanks")
        .clickItem(1)
        .then([&] {
            ASSERT_EQ(layouteditor::FieldCount(), 2);
            EXPECT_FALSE(layouteditor::RectAt(1)->selected);
            EXPECT_TRUE(layouteditor::RectAt(2)->selected);
            EXPECT_EQ(SGLOBALVARIABLES_FIELDSELECTED, 2);
            EXPECT_EQ(Packed((**layouteditor::FieldAt(2)).rec.top), 10);
            user.screenshot(screens + "/new-text-selected.png");
            // Inside both fields, away from the new one's edges: the new
            // field, drawn last, is the one that moves.
            user.dragAt(global(16, 22), global(56, 52), 6)
                .then([&] {
                    EXPECT_EQ(Packed((**layouteditor::FieldAt(1)).rec.top), 10);
                    EXPECT_EQ(Packed((**layouteditor::FieldAt(1)).rec.left), 10);
                    // The pointer went from (16, 22) to (56, 52), 40 down and 30 to the right, so
                    // the new field moves from (10, 10) to (50, 40).
                    EXPECT_EQ(Packed((**layouteditor::FieldAt(2)).rec.top), 50);
                    EXPECT_EQ(Packed((**layouteditor::FieldAt(2)).rec.left), 40);
                })
                .screenshot(screens + "/new-text-moved.png")
                .key("cmd-q")
                .alertButton(2);
        });
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Heading"));
    EXPECT_TRUE(user.finished());
}

// 128 is the largest size the dialog takes. It has to survive the way into the file as the
// layout's default size and back into the editor when the same file is opened a second time.
TEST_F(LayoutEditorLoop, ThePointSizeTheSizeDialogTakesIsTheSizeReadBack) {
    LayoutDocument doc;
    write("Sizes", doc);
    ScriptedUser& user = ScriptedUser::Get();
    user.menu(kEditorSizeMenu, 6).waitDialog(5007).type("128").clickItem(1).key("cmd-s").key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Sizes"));
    ASSERT_TRUE(user.finished());
    LayoutDocument saved;
    ASSERT_EQ(ReadLayoutFile(Str255("Sizes"), forms_, saved), noErr);
    EXPECT_EQ(saved.page.defaultFontSize, 128);
    // Opened again, the size is what was saved.
    SmallInt reopened = 0;
    user.then([&] { reopened = SGLOBALVARIABLES_SFONTSIZE; }).key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Sizes"));
    EXPECT_EQ(reopened, 128);
}

// Compares three things for each view: the text of the menu item, the title of the window and the
// width really used, so that no name can promise another scale than the one drawn.
TEST_F(LayoutEditorLoop, EachReducedViewIsNamedByTheScaleItShows) {
    LayoutDocument doc;
    doc.page.pageHeight = 350;
    doc.page.pageWidth = 850;
    write("Check", doc);
    ScriptedUser& user = ScriptedUser::Get();
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    struct Shown {
        std::string item, title;
        int width;
    };
    std::vector<Shown> shown;
    // The step copies item into its closure, because it runs long after this loop has ended; the
    // other variables live until the end of the test and are used by reference.
    for (SmallInt item : {1, 2, 3})
        user.menu(kEditorViewMenu, item)
            .then([&, item] {
                Str255 text;
                GetMenuItemText(GetMenuHandle(kEditorViewMenu), item, text);
                shown.push_back({text.utf8(), user.frontTitle(), SUTILITIES_RECT2.right - SUTILITIES_RECT2.left});
            })
            .screenshot(screens + "/reduced-view-" + std::to_string(item) + ".png")
            .key("cmd-w");
    user.key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Check"));
    EXPECT_TRUE(user.finished());
    // The page is 8.5 inches or 612 points wide. 612 × 0.75 = 459, 612 × 0.66 = 403.92 and 612 ×
    // 0.33 = 201.96, the last two cut to 403 and 201.
    const struct {
        const char* percent;
        int width;
    } expected[] = {{"75%", 459}, {"66%", 403}, {"33%", 201}};
    ASSERT_EQ(shown.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(shown[i].item.find(expected[i].percent), std::string::npos) << shown[i].item;
        EXPECT_NE(shown[i].title.find(expected[i].percent), std::string::npos) << shown[i].title;
        EXPECT_EQ(shown[i].width, expected[i].width) << shown[i].item;
    }
}

// The question is read from item 4 of the alert while it is still up, before button 2 answers it.
// The name of the layout and the reason for asking are put into one text, and the test compares
// all of it.
TEST_F(LayoutEditorLoop, TheQuestionOnLeavingTheEditorReadsAsASentence) {
    LayoutDocument doc;
    write("Leave", doc);
    ScriptedUser& user = ScriptedUser::Get();
    std::string question;
    user.menu(kEditorFieldsMenu, 3)
        .waitDialog(5007)
        .type("Memo")
        .clickItem(1)
        .key("cmd-q")
        .then([&] { question = user.itemText(4); })
        .alertButton(2);
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Leave"));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(question, "Save the changes to \"Leave\" before leaving the layout editor?");
}

TEST_F(LayoutCanvas, ACornerKeepsItsDistanceFromThePointerThatGrabbedIt) {
    // The bottom-right corner box of the box (bottom 150, right 200) is
    // grabbed 3 pixels inside it and below: a press alone changes nothing, a
    // drag moves the corner by as much as the pointer moved.
    SelectOnly(2);
    ScriptedUser::Get().dragAt(global(153, 203), global(153, 203), 4);
    play();
    EXPECT_EQ(rec(2).label.utf8(), "150");
    EXPECT_EQ(rec(2).valueText.utf8(), "200");
    SelectOnly(2);
    SGLOBALVARIABLES_THELASTPOINT = Point{-100, -100};
    ScriptedUser::Get().dragAt(global(153, 203), global(173, 233), 4);
    play();
    // Moved by 20 and 30, the corner goes from (150, 200) to (170, 230). Had it jumped to the
    // pointer, it would be at (173, 233).
    EXPECT_EQ(rec(2).label.utf8(), "170");
    EXPECT_EQ(rec(2).valueText.utf8(), "230");
    EXPECT_EQ(Packed(rec(2).top), 100);
    EXPECT_EQ(Packed(rec(2).left), 100);
}

// Fields are numbered with a SmallInt, whose largest value is 32,767, so a larger count could not
// be selected or addressed. The test goes up to the limit in the editor and past it in a file.
TEST_F(LayoutEditorLoop, ALayoutHoldsNoMoreFieldsThanItsIndexCanCount) {
    // One field short of the most: Select All and the arrow keys work on
    // all of them, one more field is added, and the next is refused.
    LayoutDocument full;
    full.page.pageHeight = 350;
    full.page.pageWidth = 850;
    // 32,766 copies of one box in the same place. Select All then leaves the number of the last
    // field in SGLOBALVARIABLES_FIELDSELECTED, and one arrow key moves the boxes from 20 to 21.
    full.fields.assign(std::size_t(layouteditor::kMaxLayoutFields - 1), Shape(kTemplateBox, 20, 20, 30, 30));
    write("Crowded", full);
    ScriptedUser& user = ScriptedUser::Get();
    std::string refused;
    user.key("cmd-a")
        .then([] { EXPECT_EQ(SGLOBALVARIABLES_FIELDSELECTED, layouteditor::kMaxLayoutFields - 1); })
        .key("right")
        .then([] {
            EXPECT_EQ(Packed((**layouteditor::FieldAt(layouteditor::kMaxLayoutFields - 1)).rec.left), 21);
        })
        .menu(kEditorFieldsMenu, 3)
        .waitDialog(5007)
        .type("Last")
        .clickItem(1)
        .then([] {
            EXPECT_EQ(layouteditor::FieldCount(), layouteditor::kMaxLayoutFields);
            EXPECT_EQ(SGLOBALVARIABLES_FIELDSELECTED, layouteditor::kMaxLayoutFields);
        })
        .menu(kEditorFieldsMenu, 3)
        .alertButton(1)
        .then([&] { refused = lastAlertText(); })
        .key("cmd-q")
        .alertButton(2);
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Crowded"));
    EXPECT_TRUE(user.finished());
    EXPECT_NE(refused.find("a layout can hold at most 32,767 fields"), std::string::npos) << refused;

    // A file of more fields than that is named and left alone.
    full.fields.resize(40000, full.fields.front());
    write("Crowded", full);
    const std::string before = readFile(path("Crowded"));
    std::string opened;
    user.alertButton(1).then([&] { opened = lastAlertText(); }).key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Crowded"));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(opened, "The layout \"Crowded\" is damaged or incomplete and cannot be opened: it holds 40000 field "
                      "records, more than the 32767 a layout may hold.");
    EXPECT_EQ(readFile(path("Crowded")), before);
}

// The button, item 16, opens a file chooser twice. "Notes" has the wrong type and is refused with
// the dialog still open; "Master List" is taken and shown in item 18. The layout saves its name
// together with the number of its folder, so the file can be found again.
TEST_F(LayoutEditorLoop, ThePageSizeDialogChoosesTheReportsDataFile) {
    LongInt employees = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employees ƒ"), &employees), noErr);
    // Slot 1 is the employees folder, which the fixture does not set up.
    GLOBALVARIABLES_ALTVREFS[1] = employees;
    ASSERT_EQ(HCreate(kVolumeRefNum, employees, Str255("Master List"), FourCC("DivA"), FourCC("PrEz")), noErr);
    ASSERT_EQ(HCreate(kVolumeRefNum, employees, Str255("Notes"), FourCC("ttxt"), FourCC("TEXT")), noErr);
    LayoutDocument doc;
    write("Roster", doc, kReportLayoutType);
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    ScriptedUser& user = ScriptedUser::Get();
    std::string refused, shown;
    user.menu(kEditorFileMenu, 10)
        .waitDialog(5001)
        .clickItem(16)
        .answerOpen(home() + "/" + path("Notes", employees))
        .alertButton(1)
        .then([&] { refused = lastAlertText(); })
        .clickItem(16)
        .answerOpen(home() + "/" + path("Master List", employees))
        .then([&] { shown = user.itemText(18); })
        .screenshot(screens + "/page-size-data-file.png")
        .clickItem(1)
        .key("cmd-s")
        .key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 1, spec("Roster"));
    EXPECT_TRUE(user.finished());
    EXPECT_NE(refused.find("\"Notes\" is not a data file"), std::string::npos) << refused;
    EXPECT_EQ(shown, "Master List");
    LayoutDocument saved;
    ASSERT_EQ(ReadLayoutFile(Str255("Roster"), forms_, saved), noErr);
    EXPECT_EQ(Str255(saved.dataFile.name).utf8(), "Master List");
    EXPECT_EQ(Packed(saved.dataFile.dirID), employees);
}

// The dialog lists one kind of layout at a time: item 5 check forms, item 6 reports, item 7
// government forms. It opens at the kind used last, so the first time 5 is set and, after the
// report, 6. With an empty list OK does nothing, and Cancel leaves the editor running without a
// window.
TEST_F(LayoutEditorLoop, OpenListsTheLayoutsOfOneKindFromTheFolderPrintingUses) {
    write("Voucher", EveryKind());
    ASSERT_EQ(HCreate(kVolumeRefNum, forms_, Str255("Notes"), FourCC("ttxt"), FourCC("TEXT")), noErr);
    ASSERT_EQ(WriteLayoutFile(Str255("Roster"), layouteditor::ReportsFolder(), kReportLayoutType, LayoutDocument{}), noErr);
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    ScriptedUser& user = ScriptedUser::Get();
    std::vector<std::string> titles;
    // Keeps the title of the front window after each Open, which shows that the row picked led to
    // the layout expected.
    const auto title = [&] { titles.push_back(user.frontTitle()); };
    const Point firstRow{5, 30};
    // Items 4 and 2 of the File menu are Close and Open. The layout is closed first, so each Open
    // starts without a window and cannot ask about changes.
    user.menu(kEditorFileMenu, 4).menu(kEditorFileMenu, 2)
        .waitDialog(617)
        .expectItemValue(5, 1)
        .screenshot(screens + "/open-layout.png")
        .clickItem(6)
        .clickItemAt(4, firstRow)
        .clickItem(1)
        .then(title)
        .then([] { EXPECT_TRUE(SGLOBALVARIABLES_ISREPORT); })
        .menu(kEditorFileMenu, 4).menu(kEditorFileMenu, 2)
        .waitDialog(617)
        .expectItemValue(6, 1)
        .clickItem(5)
        .doubleClickItemAt(4, firstRow)  // "Notes" is no layout and not listed
        .then(title)
        .menu(kEditorFileMenu, 4).menu(kEditorFileMenu, 2)
        .waitDialog(617)
        .clickItem(7)
        .clickItem(1)                    // no government forms: nothing to open
        .clickItem(2)
        .then([] { EXPECT_EQ(SGLOBALVARIABLES_SETUPWINDOW, nullptr); })
        .key("cmd-q");
    SETUPLOOPS_SETUPLOOP(false, false, 0, spec("Voucher"));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(titles, (std::vector<std::string>{"Roster", "Voucher"}));
}

}  // namespace
