// The notes editor: locked notes make a round trip through the sealed form,
// a wrong password or a changed byte is refused with the file unchanged, an
// older scrambled note opens and is saved in the sealed form, the text never
// reaches the clipboard, a failed save keeps the document open and changed,
// and the tab width takes 1 to 79 only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/NewPrefsPasswords.h"
#include "app/TEditor.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Scrap.h"
#include "platform/ScriptedUser.h"
#include "tests/app/DefaultsHome.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "ui/GroupedCount.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

constexpr const char* kNotesFolder = "Employee Files";
constexpr const char* kNotesFile = "Employee Files/Alice.TXT";

class NotesEditor : public DefaultsHome {
protected:
    LongInt folder = 0;

    void SetUp() override {
        DefaultsHome::SetUp();
        if (HasFatalFailure()) return;
        MAINMENUS_NEWMSETUP();
        TheDefaults().noteDateFlags = 0;  // no date stamp when notes open
        fs::create_directories(home() + "/" + kNotesFolder);
        folder = platform::DirIDOfPath(home() + "/" + kNotesFolder);
        platform::SetClockForTesting(platform::MacSeconds(2026, 12, 14, 9, 5, 0));
    }
    // A notes file as another run left it: its bytes and its type.
    void writeNotes(const std::string& bytes, OSType type) {
        writeFile(kNotesFile, bytes);
        FSSpec spec{};
        FSMakeFSSpec(0, folder, Str255("Alice.TXT"), &spec);
        FInfo info{};
        info.fdType = type;
        info.fdCreator = FourCC("DivA");
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
    OSType typeOfNotes() const {
        FSSpec spec{};
        FSMakeFSSpec(0, folder, Str255("Alice.TXT"), &spec);
        FInfo info{};
        FSpGetFInfo(&spec, &info);
        return info.fdType;
    }
    std::string text() const { return TEDITOR_TEH ? platform::TEText(TEDITOR_TEH) : std::string("(no document)"); }
    uint8_t edit() { return TEDITOR_TMEDIT(Str255("Alice"), folder); }
};

TEST_F(NotesEditor, LockedNotesMakeARoundTripAndNeverReachTheClipboard) {
    user.waitAlert().alertButton(1);  // lock the new notes
    user.waitDialog(kNotesPasswordDialog)
        .then([&] { EXPECT_EQ(user.itemText(kNotesPasswordItem), ""); })
        .key("return")  // an empty password beeps and asks on
        .type("s3cret word")
        .then([&] { EXPECT_EQ(user.itemText(kNotesPasswordItem).find("s3cret"), std::string::npos); })
        .key("return");
    user.then([&] { ASSERT_NE(TEDITOR_MYWIND, nullptr); })
        .type("Meeting went well")
        .menu(kNotesFileMenu, 5)
        .alertButton(1)  // the note written
        .then([&] {
            EXPECT_FALSE(TEDITOR_TEDIRTY);
            platform::WriteScreenPNG(testsupport::ScreensFolder("notes") + "/notes-editor.png");
        })
        .menu(kNotesFileMenu, 11);
    EXPECT_EQ(edit(), 0);
    EXPECT_TRUE(user.finished());

    const std::string stored = readFile(kNotesFile);
    EXPECT_EQ(typeOfNotes(), kNotesLockedType);
    EXPECT_TRUE(teditor::IsSealedNotes(stored));
    EXPECT_EQ(stored.find("Meeting"), std::string::npos);
    EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText).find("Meeting"), std::string::npos);

    user.waitDialog(kNotesPasswordDialog).type("s3cret word").key("return");
    user.then([&] { EXPECT_EQ(text(), "Meeting went well"); }).menu(kNotesFileMenu, 11);
    EXPECT_EQ(edit(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(readFile(kNotesFile), stored);
}

TEST_F(NotesEditor, AWrongPasswordOrAChangedByteIsRefusedAndNothingIsWritten) {
    std::string sealed = teditor::SealNotes("Private review notes", "right");
    std::string flipped = sealed;
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x01);
    std::string header = sealed;
    header[9] = char(header[9] ^ 0x01);  // the key derivation's cost
    std::string old = "Old private review notes about the yearly raise\r";
    teditor::OldScramble(old, "right");
    const struct {
        const char* what;
        std::string bytes;
        const char* typed;
    } cases[] = {
        {"wrong password", sealed, "wrong"},
        {"a changed byte of the text", flipped, "right"},
        {"a changed byte of the header", header, "right"},
        {"older form, wrong password", old, "wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeNotes(c.bytes, kNotesLockedType);
        user.waitDialog(kNotesPasswordDialog).type(c.typed).key("return");
        user.waitAlert().alertButton(1);
        user.then([&] { EXPECT_EQ(TEDITOR_MYWIND, nullptr); }).menu(kNotesFileMenu, 11);
        EXPECT_EQ(edit(), 0);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(readFile(kNotesFile), c.bytes);
    }
}

TEST_F(NotesEditor, AnOlderScrambledNoteOpensAndIsSavedSealed) {
    std::string old = "Started in March\rPrefers the night shift";
    teditor::OldScramble(old, "pw");
    writeNotes(old, kNotesLockedType);
    user.waitDialog(kNotesPasswordDialog).type("pw").key("return");
    user.then([&] {
            EXPECT_EQ(text(), "Started in March\rPrefers the night shift");
            EXPECT_TRUE(TEDITOR_TEDIRTY);
        })
        .menu(kNotesFileMenu, 5)
        .alertButton(1)  // the note written
        .menu(kNotesFileMenu, 11);
    EXPECT_EQ(edit(), 0);
    EXPECT_TRUE(user.finished());
    std::string opened;
    ASSERT_TRUE(teditor::OpenSealedNotes(readFile(kNotesFile), "pw", opened));
    EXPECT_EQ(opened, "Started in March\rPrefers the night shift");
}

// The Edit menu's Select All (and Command-A) selects the whole text, so that
// what is typed next replaces it; selecting alone changes nothing.
TEST_F(NotesEditor, SelectAllSelectsTheWholeText) {
    writeNotes("Started in March\rPrefers the night shift", kNotesPlainType);
    user.then([&] { EXPECT_EQ(text(), "Started in March\rPrefers the night shift"); })
        .key("cmd-a")
        .then([&] {
            EXPECT_EQ((**TEDITOR_TEH).selStart, 0);
            EXPECT_EQ((**TEDITOR_TEH).selEnd, (**TEDITOR_TEH).teLength);
            EXPECT_FALSE(TEDITOR_TEDIRTY);
        })
        .type("Moved to days")
        .menu(kNotesEditMenu, 8)
        .type("Left in May")
        .then([&] { EXPECT_EQ(text(), "Left in May"); })
        .menu(kNotesFileMenu, 5)
        .alertButton(1)  // the note written
        .menu(kNotesFileMenu, 11);
    EXPECT_EQ(edit(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(readFile(kNotesFile), "Left in May");
}

TEST_F(NotesEditor, AFailedSaveIsReportedAndKeepsTheDocumentOpenAndChanged) {
    writeNotes("Plain notes", kNotesPlainType);
    user.then([&] { EXPECT_EQ(text(), "Plain notes"); })
        .type("!")
        .then([] { platform::test::FailNthWrite(1); })
        .menu(kNotesFileMenu, 5);
    user.waitAlert().alertButton(1);
    user.then([&] {
            platform::test::FailNthWrite(0);
            const std::string told = user.lastAlert()->texts.at(0);
            EXPECT_EQ(told.rfind("No note was written: \"Alice.TXT\" in the folder \"" +
                                     platform::PathOfDirID(folder) + "\" could not be written (error ",
                                 0),
                      0u)
                << told;
            EXPECT_NE(TEDITOR_MYWIND, nullptr);
            EXPECT_TRUE(TEDITOR_TEDIRTY);
        })
        .menu(kNotesFileMenu, 11);
    user.waitAlert().alertButton(2);  // close without saving
    EXPECT_EQ(edit(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(readFile(kNotesFile), "Plain notes");
}

TEST_F(NotesEditor, TabWidthTakesOneToSeventyNine) {
    writeNotes("", kNotesPlainType);
    user.menu(kNotesFileMenu, 8).waitDialog(kNotesMarginsDialog).type("80").clickItem(1);
    user.waitAlert().alertButton(1);
    user.then([] {
        EXPECT_EQ(TEDITOR_TABWIDTH, 5);
        const platform::ShownAlert* shown = platform::ScriptedUser::Get().lastAlert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->texts.front(),
                  "The tab spaces \"80\" are not a whole number from 1 to 79.  The old value remains unchanged.");
    });
    user.menu(kNotesFileMenu, 8).waitDialog(kNotesMarginsDialog).type("3").clickItem(1);
    user.then([] { EXPECT_EQ(TEDITOR_TABWIDTH, 3); }).key("tab").then([&] { EXPECT_EQ(text(), "   "); });
    user.menu(kNotesFileMenu, 11);
    user.waitAlert().alertButton(2);
    EXPECT_EQ(edit(), 0);
    EXPECT_TRUE(user.finished());
}

TEST(NotesDateStamp, Clocks) {
    constexpr LongInt kTime = 1 << 2, k12Hour = 1 << 11, k24Hour = 1 << 12, kDate = 1 << 1, kMDY = 1 << 5;
    const struct {
        int hour, minute;
        LongInt flags;
        const char* stamp;
    } cases[] = {
        {9, 5, kTime | k24Hour, " 09:05"},
        {0, 30, kTime | k12Hour, " 12:30 AM"},
        {12, 0, kTime | k12Hour, " 12:00 PM"},
        {15, 7, kDate | kMDY | kTime | k12Hour, " 12/14/26 3:07 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(teditor::DateStamp(platform::MacSeconds(2026, 12, 14, c.hour, c.minute), c.flags), c.stamp);
}

}  // namespace

namespace {

// A sealed note whose type was lost (its companion gone, or made plain text)
// is still known by its own header: the password is asked, and what is saved
// is sealed again, never plain text.
TEST_F(NotesEditor, ASealedNoteIsKnownByItsHeaderWhateverItsType) {
    for (const OSType type : {kNotesPlainType, OSType(0)}) {
        SCOPED_TRACE(type == 0 ? "no type" : "type TEXT");
        writeNotes(teditor::SealNotes("Private review notes", "right"), type);
        user.waitDialog(kNotesPasswordDialog).type("right").key("return");
        user.then([&] { EXPECT_EQ(text(), "Private review notes"); })
            .type(" and more")
            .menu(kNotesFileMenu, 5)
        .alertButton(1)  // the note written
            .menu(kNotesFileMenu, 11);
        EXPECT_EQ(edit(), 0);
        EXPECT_TRUE(user.finished());
        const std::string stored = readFile(kNotesFile);
        EXPECT_EQ(stored.find("more"), std::string::npos);
        std::string opened;
        ASSERT_TRUE(teditor::OpenSealedNotes(stored, "right", opened));
        EXPECT_EQ(opened, "Private review notes and more");
        EXPECT_EQ(typeOfNotes(), kNotesLockedType);
    }
}

// A notes file is read within its bound: one at the bound opens (its text cut
// to what a note holds, as a long text always was); one byte past it, or
// 100 MB of junk after a note, is refused unread and named with its length.
TEST_F(NotesEditor, ANotesFileLongerThanItsBoundIsRefusedByName) {
    const std::size_t bound = std::size_t(teditor::kNotesMostBytes);
    const std::string note = "Review notes\r";
    const struct {
        const char* what;
        std::size_t length;
        bool opened;
    } cases[] = {
        {"at its bound", bound, true},
        {"one byte past it", bound + 1, false},
        {"100 MB of junk after a note", note.size() + (std::size_t(100) << 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeNotes(note, kNotesPlainType);
        {
            std::ofstream out(home() + "/" + kNotesFile, std::ios::binary | std::ios::app);
            const std::string junk(1 << 20, 'j');
            for (std::size_t left = c.length - note.size(); left > 0;) {
                const std::size_t n = std::min(left, junk.size());
                out.write(junk.data(), std::streamsize(n));
                left -= n;
            }
        }
        const std::size_t alertsBefore = platform::ShownAlerts().size();
        user.waitAlert().alertButton(1);
        user.then([&] {
            if (c.opened) {
                EXPECT_EQ(text().substr(0, note.size()), note);
                EXPECT_EQ(text().size(), std::size_t(kNotesMostChars));
            } else {
                EXPECT_EQ(TEDITOR_MYWIND, nullptr);
            }
        });
        user.menu(kNotesFileMenu, 11);
        EXPECT_EQ(edit(), 0);
        EXPECT_TRUE(user.finished());
        ASSERT_GT(platform::ShownAlerts().size(), alertsBefore);
        const std::string told = platform::ShownAlerts()[alertsBefore].texts.at(0);
        if (c.opened) {
            EXPECT_NE(told.find("first 30000 characters"), std::string::npos) << told;
        } else {
            EXPECT_EQ(told, "The notes file \"Alice.TXT\" holds " + utilities::GroupedCount(int64_t(c.length)) +
                                " bytes, more than the 1,048,576 bytes it may hold, so it was not opened.");
        }
        EXPECT_EQ(fs::file_size(home() + "/" + kNotesFile), c.length);
    }
}

// File > Save As… writes the note where the person chose and names it; a
// full disk or a folder that may not be written is named, nothing is said to
// be written and the note stays open, changed, under its old name.
TEST_F(NotesEditor, SaveAsTellsTheFileWrittenOrWhyNothingWas) {
    enum class Ending { Written, DiskFull, ReadOnly };
    const struct {
        Ending ending;
        const char* cause;  // after "… could not be written"
    } cases[] = {
        {Ending::DiskFull, ": the disk is full (error "},
        {Ending::ReadOnly, ": writing there is not permitted (error "},
        {Ending::Written, nullptr},
    };
    const std::string copies = home() + "/Copies";
    fs::create_directories(copies);
    const LongInt copiesFolder = platform::DirIDOfPath(copies);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause ? c.cause : "written");
        writeNotes("Plain notes", kNotesPlainType);
        const Ending ending = c.ending;
        user.then([&] { EXPECT_EQ(text(), "Plain notes"); })
            .type("!")
            .then([ending, copies] {
                if (ending == Ending::DiskFull) platform::test::FillDiskAtNthWrite(1);
                if (ending == Ending::ReadOnly) platform::test::RefuseWritingIn(copies);
            })
            .menu(kNotesFileMenu, 6)
            .answerSave(copies + "/Alice copy.TXT")
            .alertButton(1);
        std::string told;
        user.then([&] {
                platform::test::FailNthWrite(0);
                platform::test::RefuseWritingIn("");
                told = user.lastAlert()->texts.at(0);
                EXPECT_EQ(TEDITOR_TEDIRTY, ending != Ending::Written);
            })
            .menu(kNotesFileMenu, 11);
        if (ending != Ending::Written) user.waitAlert().alertButton(2);  // close without saving
        EXPECT_EQ(edit(), 0);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        const std::string where = "\"Alice copy.TXT\" in the folder \"" + platform::PathOfDirID(copiesFolder) + "\"";
        if (ending == Ending::Written) {
            EXPECT_EQ(told, "The note was written: " + where + ".");
            EXPECT_EQ(readFile("Copies/Alice copy.TXT"), "Plain notes!");
        } else {
            EXPECT_EQ(told.rfind("No note was written: " + where + " could not be written" + c.cause, 0), 0u) << told;
        }
        EXPECT_EQ(readFile(kNotesFile), "Plain notes");
    }
}

}  // namespace
