// The layout reader for printing (ReadTemplateFile) over files made by the
// layout writer and over damaged files made by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "layout/LayoutWriter.h"
#include "layout/TemplateFiles.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"

namespace {

// A picture of its own bytes: size, frame (0, 0, 20, 30), version 2, header, end.
std::vector<uint8_t> SmallPicture() {
    std::vector<uint8_t> p = {0x00, 0x00, 0, 0, 0, 0, 0, 20, 0, 30, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
    p.insert(p.end(), 24, 0);
    p.insert(p.end(), {0x00, 0xFF});
    p[1] = uint8_t(p.size());
    return p;
}

TemplateRec Field(SmallInt kind, SmallInt group, LongInt item, SmallInt top, SmallInt left) {
    TemplateRec rec{};
    rec.top = top;
    rec.left = left;
    rec.kind = kind;
    rec.group = group;
    rec.itemNumber = item;
    rec.fontName = "Helvetica";
    rec.fontSize = 10;
    return rec;
}

std::vector<TemplateHndl> Loaded() {
    std::vector<TemplateHndl> nodes;
    for (TemplateHndl h = GLOBALVARIABLES_FIRSTTEMPLATE; h; h = (**h).next) nodes.push_back(h);
    return nodes;
}

class TemplateFiles : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("CheckForms ƒ"), &forms_), noErr);
        GLOBALVARIABLES_ALTVREFS[4] = forms_;
    }
    void TearDown() override {
        FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);
        platform::ScriptedUser::Get().clear();
        ScratchHome::TearDown();
    }

    // A layout file whose data fork holds exactly bytes (no resource fork).
    void writeRaw(const char* name, const std::string& bytes) {
        ASSERT_EQ(HCreate(kVolumeRefNum, forms_, Str255(name), kLayoutCreator, kFormLayoutType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(kVolumeRefNum, forms_, Str255(name), fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(bytes.size());
        if (count > 0) {
            EXPECT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        }
        EXPECT_EQ(FSClose(ref), noErr);
    }
    std::string dataFork(const char* name) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, forms_, Str255(name), &spec);
        return readFile(platform::PathOfSpec(spec).substr(home().size() + 1));
    }

    LongInt forms_ = 0;
};

// A layout with every kind of content the reader treats specially.
LayoutDocument Sample() {
    LayoutDocument doc;
    doc.page.pageHeight = 1100;
    doc.page.pageWidth = 850;
    doc.page.pageFlags = 0x00100001;
    doc.page.defaultFontName = "Times";
    doc.page.totalAfter = 3;
    doc.page.defaultFontSize = 12;
    doc.page.defaultFontStyle = 1;

    LayoutField name;
    name.rec = Field(kTemplateCurrent, 3, 11, 10, 20);
    name.rec.label = "Employee Name";
    name.rec.nameText = "Name";
    name.rec.fontStyle = 2;
    name.rec.band = 1;
    name.rec.options = 0x61;
    doc.fields.push_back(name);

    LayoutField total;  // a formula kept in 'Acum'
    total.rec = Field(kTemplateAccumulator, 5, 0, 30, 20);
    total.rec.label = "Total";
    AccumulatorRec formula{};
    formula.termKind[0] = 1;
    formula.termGroup[0] = 5;
    formula.termItem[0] = 1;
    formula.termKind[1] = 2;
    formula.termGroup[1] = 6;
    formula.termItem[1] = -3;
    total.formula = formula;
    doc.fields.push_back(total);

    LayoutField written;  // a formula written out as text
    written.rec = Field(kTemplateAccumulator, 5, 0, 50, 20);
    written.rec.nameText = "1,5,1,2,6,3,";
    written.rec.valueText = "4,";
    doc.fields.push_back(written);

    LayoutField missing;  // names an 'Acum' that the file does not have
    missing.rec = Field(kTemplateAccumulator, 5, 0, 70, 20);
    missing.rec.valueText = "999";
    doc.fields.push_back(missing);

    LayoutField picture;
    picture.rec = Field(kTemplatePicture, kTemplatePicture, 0, 90, 40);
    picture.rec.nameText = "42";
    picture.picture = SmallPicture();
    doc.fields.push_back(picture);

    LayoutField line;
    line.rec = Field(kTemplateLine, kTemplateLine, 2, 100, 20);
    line.rec.label = "100";
    line.rec.valueText = "300";
    doc.fields.push_back(line);
    return doc;
}

TEST_F(TemplateFiles, WrittenLayoutReadsBackWithFormulasAndPictures) {
    const LayoutDocument doc = Sample();
    ASSERT_EQ(WriteLayoutFile(Str255("Sample Form"), forms_, kFormLayoutType, doc), noErr);

    // The stored form: big-endian header, creator, type and version stamp.
    const std::string bytes = dataFork("Sample Form");
    ASSERT_EQ(bytes.size(), std::size_t(kTemplateHeaderSize + 6 * 174));
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x00\x00\x04\x4C\x00\x00\x03\x52\x00\x10\x00\x01", 12));
    EXPECT_EQ(bytes.substr(12, 6), std::string("\x05Times", 6));
    EXPECT_EQ(bytes.substr(44, 5), std::string("\x00\x03\x00\x0C\x01", 5));
    FInfo info{};
    ASSERT_EQ(HGetFInfo(kVolumeRefNum, forms_, Str255("Sample Form"), &info), noErr);
    EXPECT_EQ(info.fdCreator, kLayoutCreator);
    EXPECT_EQ(info.fdType, kFormLayoutType);
    {
        const SmallInt ref = HOpenResFile(kVolumeRefNum, forms_, Str255("Sample Form"), fsRdPerm);
        ASSERT_GT(ref, 0);
        Handle stamp = PAYROLLVARIABLES_ADJGET1RESOURCE(kLayoutVersionResType, 0, Str255("VersionHndl"));
        ASSERT_NE(stamp, nullptr);
        EXPECT_EQ(*reinterpret_cast<SmallInt*>(*stamp), 1);
        CloseResFile(ref);
    }

    ReadTemplateFile(Str255("Sample Form"), forms_);
    EXPECT_DOUBLE_EQ(GLOBALVARIABLES_PAGEHT, 11.0);
    EXPECT_DOUBLE_EQ(GLOBALVARIABLES_PAGEWD, 8.5);
    EXPECT_EQ(GLOBALVARIABLES_PAGEFLAG, 0x00100001);
    EXPECT_EQ(GLOBALVARIABLES_TOTALON, 3);
    const std::vector<TemplateHndl> nodes = Loaded();
    ASSERT_EQ(nodes.size(), doc.fields.size());

    // Records come back as written; only what the reader owns differs.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const TemplateRec& got = (**nodes[i]).rec;
        const TemplateRec& want = doc.fields[i].rec;
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.group, want.group);
        EXPECT_EQ(Packed(got.itemNumber), Packed(want.itemNumber));
        EXPECT_EQ(got.band, want.band);
        EXPECT_EQ(got.fontName.utf8(), want.fontName.utf8());
        EXPECT_EQ(got.fontSize, want.fontSize);
        EXPECT_EQ(got.fontStyle, want.fontStyle);
        EXPECT_EQ(got.label.utf8(), want.label.utf8());
        EXPECT_EQ(Packed(got.options), Packed(want.options));
    }
    EXPECT_EQ((**nodes[0]).rec.nameText.utf8(), "Name");
    EXPECT_EQ((**nodes[0]).formula, nullptr);

    // The formula kept in 'Acum': loaded, named by a digit reference.
    const TemplateNode& total = **nodes[1];
    EXPECT_EQ(total.rec.valueText.utf8(), "257");
    ASSERT_NE(total.formula, nullptr);
    EXPECT_NE(total.rec.nameText.utf8(), "0");
    EXPECT_TRUE(DigitsOnly(total.rec.nameText.bytes()));
    const AccumulatorRec* formula = LoadedFormula(nodes[1]);
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(std::memcmp(formula, &*doc.fields[1].formula, sizeof(AccumulatorRec)), 0);

    // A formula written out as text stays as it is, with nothing loaded.
    EXPECT_EQ((**nodes[2]).rec.nameText.utf8(), "1,5,1,2,6,3,");
    EXPECT_EQ((**nodes[2]).rec.valueText.utf8(), "4,");
    EXPECT_EQ((**nodes[2]).formula, nullptr);
    EXPECT_EQ(LoadedFormula(nodes[2]), nullptr);

    // A missing 'Acum' leaves the field with no formula and the reference "0".
    EXPECT_EQ((**nodes[3]).formula, nullptr);
    EXPECT_EQ((**nodes[3]).rec.nameText.utf8(), "0");
    EXPECT_EQ(LoadedFormula(nodes[3]), nullptr);

    // The picture, whole.
    const TemplateNode& picture = **nodes[4];
    EXPECT_EQ(picture.rec.valueText.utf8(), "257");
    EXPECT_EQ(picture.rec.nameText.utf8(), "42");
    ASSERT_NE(picture.picture, nullptr);
    const std::vector<uint8_t> want = SmallPicture();
    ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(picture.picture)), Size(want.size()));
    EXPECT_EQ(std::memcmp(*picture.picture, want.data(), want.size()), 0);
    Rect frame{};
    QDGetPictureBounds(picture.picture, &frame);
    EXPECT_EQ(frame.bottom, 20);
    EXPECT_EQ(frame.right, 30);

    // A shape keeps its coordinates as text and its pen size.
    EXPECT_EQ((**nodes[5]).rec.label.utf8(), "100");
    EXPECT_EQ((**nodes[5]).rec.valueText.utf8(), "300");

    // The layout file was closed again.
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, forms_, Str255("Sample Form"), &spec);
    EXPECT_EQ(platform::OpenResFileRefNum(spec), 0);
}

TEST_F(TemplateFiles, ReadingAgainFreesTheFirstLayout) {
    ASSERT_EQ(WriteLayoutFile(Str255("Sample Form"), forms_, kFormLayoutType, Sample()), noErr);
    ReadTemplateFile(Str255("Sample Form"), forms_);
    ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    const long afterFirst = platform::LiveMemoryBytes();
    ReadTemplateFile(Str255("Sample Form"), forms_);
    EXPECT_EQ(Loaded().size(), 6u);
    EXPECT_EQ(platform::LiveMemoryBytes(), afterFirst);

    // A file that is not there leaves no layout and says nothing; a name
    // that is a path to a layout elsewhere is not followed.
    ReadTemplateFile(Str255("No Such Form"), forms_);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    LongInt other = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Other"), &other), noErr);
    ASSERT_EQ(WriteLayoutFile(Str255("Elsewhere"), other, kFormLayoutType, Sample()), noErr);
    ReadTemplateFile(Str255("Elsewhere"), other);
    ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    ReadTemplateFile(Str255("::Other:Elsewhere"), forms_);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

TEST_F(TemplateFiles, HeaderOnlyLayoutIsEmptyWithItsPage) {
    LayoutDocument doc;
    doc.page.pageHeight = 350;
    doc.page.pageWidth = 825;
    doc.page.pageFlags = 1;
    doc.page.totalAfter = 12;
    ASSERT_EQ(WriteLayoutFile(Str255("Empty Form"), forms_, kReportLayoutType, doc), noErr);
    EXPECT_EQ(dataFork("Empty Form").size(), std::size_t(kTemplateHeaderSize));
    ReadTemplateFile(Str255("Empty Form"), forms_);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    EXPECT_DOUBLE_EQ(GLOBALVARIABLES_PAGEHT, 3.5);
    EXPECT_DOUBLE_EQ(GLOBALVARIABLES_PAGEWD, 8.25);
    EXPECT_EQ(GLOBALVARIABLES_PAGEFLAG, 1);
    EXPECT_EQ(GLOBALVARIABLES_TOTALON, 12);
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

// A short or damaged layout is refused whole: no field of it is loaded, the
// user is told which file, and the diagnostic log says why.
TEST_F(TemplateFiles, DamagedLayoutIsRefusedWithAMessage) {
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    // A well-formed header and record to spoil.
    ASSERT_EQ(WriteLayoutFile(Str255("Good"), forms_, kFormLayoutType, Sample()), noErr);
    const std::string good = dataFork("Good");
    const std::string header = good.substr(0, kTemplateHeaderSize);
    const std::string record = good.substr(kTemplateHeaderSize, 174);
    auto withByte = [](std::string s, std::size_t at, char value) {
        s[at] = value;
        return s;
    };
    // The form overwritten with zeros in place: whole, or from its middle on.
    std::string secondHalfZeroed = good;
    std::fill(secondHalfZeroed.begin() + std::ptrdiff_t(good.size() / 2), secondHalfZeroed.end(), '\0');
    const std::size_t firstZeroed = (good.size() / 2 - kTemplateHeaderSize) / 174 + 2;
    // One record more than a layout may hold: refused by its length alone.
    const std::string tooMany = header + std::string(std::size_t(kMaxTemplateFields + 1) * 174, 'x');
    const struct {
        const char* name;
        std::string bytes;
        std::string why;
        bool editorOpens = false;  // with its page clamped, to be given one
    } cases[] = {
        {"Empty", "", "its data fork holds 0 bytes, less than the 49-byte header"},
        {"Short Header", header.substr(0, 30), "its data fork holds 30 bytes, less than the 49-byte header"},
        {"Partial Record", header + record + record.substr(0, 100), "it ends inside a field record (100 bytes of 174)"},
        {"Long Font Name", withByte(header, 12, 40) + record, "its default font name is longer than its field"},
        {"Long Sample", header + record + withByte(record, 40, 21), "field 2 holds a text longer than its field"},
        {"Long Answer", header + withByte(record, 62, char(51)), "field 1 holds a text longer than its field"},
        {"Long Value", header + withByte(record, 114, char(200)), "field 1 holds a text longer than its field"},
        {"Long Field Font", header + withByte(record, 14, 25), "field 1 holds a text longer than its field"},
        {"Zeroed", std::string(good.size(), '\0'), "field 1 is blank (all of its 174 bytes are zero)"},
        {"No Page Width", header.substr(0, 4) + std::string(4, '\0') + header.substr(8) + record,
         "its page is 1100 by 0 hundredths of an inch, not a page", true},
        {"Second Half Zeroed", secondHalfZeroed,
         "field " + std::to_string(firstZeroed) + " is blank (all of its 174 bytes are zero)"},
        {"Too Many Fields", tooMany, "it holds 32768 field records, more than the 32767 a layout may hold"},
    };
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(c.name, c.bytes);
        // A loaded layout goes even so.
        ReadTemplateFile(Str255("Good"), forms_);
        ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
        const std::size_t alerts = platform::ShownAlerts().size();
        user.clear();
        user.alertButton(1);
        ReadTemplateFile(Str255(c.name), forms_);
        EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
        ASSERT_EQ(platform::ShownAlerts().size(), alerts + 1);
        const platform::ShownAlert& shown = platform::ShownAlerts().back();
        EXPECT_EQ(shown.alertID, 1045);
        EXPECT_EQ(shown.kind, kAlertStopAlert);
        ASSERT_FALSE(shown.texts.empty());
        EXPECT_EQ(shown.texts[0], std::string("The check form \"") + c.name +
                                      "\" is damaged or incomplete and cannot be used: " + c.why + ".");
        EXPECT_TRUE(user.finished());
        // The layout editor refuses it alike, rather than opening an empty page.
        LayoutDocument doc;
        std::string why;
        EXPECT_EQ(ReadLayoutFile(Str255(c.name), forms_, doc, &why), c.editorOpens ? noErr : ioErr);
        EXPECT_EQ(why, c.editorOpens ? "" : c.why);
        EXPECT_EQ(doc.fields.empty(), !c.editorOpens);
    }
    const std::string log = readFile(platform::PathOfSpec(PAYROLLVARIABLES_LOGFILESPEC).substr(home().size() + 1));
    EXPECT_NE(log.find("The layout \"Partial Record\" was refused: it ends inside a field record"), std::string::npos);
    EXPECT_NE(log.find("The layout \"Long Sample\" was refused: field 2 holds a text longer than its field"),
              std::string::npos);
}

// A check form whose pictures and formulas cannot be read would print
// checks without them: it is refused and named like a damaged data fork.
TEST_F(TemplateFiles, ALayoutWhoseResourcesCannotBeReadIsRefused) {
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    ASSERT_EQ(WriteLayoutFile(Str255("Good"), forms_, kFormLayoutType, Sample()), noErr);
    const std::string data = platform::PathOfSpec([&] {
                                 FSSpec spec{};
                                 FSMakeFSSpec(kVolumeRefNum, forms_, Str255("Good"), &spec);
                                 return spec;
                             }()).substr(home().size() + 1);
    const std::string companion = data.substr(0, data.rfind('/') + 1) + "._Good";
    const std::string forks = readFile(companion);
    ASSERT_GT(forks.size(), 200u);
    std::string spoilt = forks;
    std::fill(spoilt.end() - 40, spoilt.end(), '\xFF');
    const struct {
        const char* name;
        bool keepCompanion;
    } cases[] = {{"its resource map overwritten", true}, {"its companion gone", false}};
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keepCompanion)
            writeFile(companion, spoilt);
        else
            std::filesystem::remove(home() + "/" + companion);
        user.clear();
        user.alertButton(1);
        ReadTemplateFile(Str255("Good"), forms_);
        EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
        ASSERT_FALSE(platform::ShownAlerts().empty());
        ASSERT_FALSE(platform::ShownAlerts().back().texts.empty());
        EXPECT_EQ(platform::ShownAlerts().back().texts[0],
                  "The check form \"Good\" is damaged or incomplete and cannot be used: its resource fork "
                  "(pictures and formulas) cannot be read.");
        EXPECT_TRUE(user.finished());
    }
    const std::string log = readFile(platform::PathOfSpec(PAYROLLVARIABLES_LOGFILESPEC).substr(home().size() + 1));
    EXPECT_NE(log.find("The layout \"Good\" was refused: its resource fork (pictures and formulas) cannot be read"),
              std::string::npos);
    // Put back whole, it loads with its formula and picture again.
    writeFile(companion, forks);
    ReadTemplateFile(Str255("Good"), forms_);
    ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
}

// With no name the user chooses the current check form (dialog 3507).
TEST_F(TemplateFiles, EmptyNameAsksForTheCheckForm) {
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
    ASSERT_NE(GLOBALVARIABLES_THEDEFAULTS, nullptr);
    TheDefaults().fileNames[kFileCheckForm] = "Old Form";
    ASSERT_EQ(WriteLayoutFile(Str255("Second Form"), forms_, kFormLayoutType, Sample()), noErr);
    MenuRef menu = NewMenu(79, Str255("Check Forms"));
    AppendMenuItemText(menu, Str255("First Form"));
    AppendMenuItemText(menu, Str255("Second Form"));
    InsertMenu(menu, -1);
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    // Cancelled: no current check form and no layout.
    user.clear();
    user.waitDialog(3507).clickItem(2);
    ReadTemplateFile(Str255(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(TheDefaults().fileNames[kFileCheckForm].empty());
    EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);

    // Chosen: the form becomes the current check form and is loaded.
    user.clear();
    user.waitDialog(3507).popup(4, 2).clickItem(1);
    ReadTemplateFile(Str255(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(TheDefaults().fileNames[kFileCheckForm].utf8(), "Second Form");
    EXPECT_EQ(TheDefaults().fileDirIDs[kFileCheckForm], forms_);
    EXPECT_EQ(Loaded().size(), 6u);

    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
}

}  // namespace
