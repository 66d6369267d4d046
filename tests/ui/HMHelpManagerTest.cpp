// The quick-help file: its help sets and pages are read as stored, and what a
// page names is outside data: a link opens only through the platform's opener
// as a web or mail address, a movie only as a regular file of its own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "ui/HMHelpManager.h"

namespace {

namespace fs = std::filesystem;

std::string BigEndian(LongWord value, int bytes) {
    std::string out;
    for (int k = bytes - 1; k >= 0; --k) out.push_back(char((value >> (8 * k)) & 0xFF));
    return out;
}

struct PageSpec {
    SmallInt id;
    std::string title, text, link;
    LongInt flags;
};

class HelpFile : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        fs::create_directories(home() + "/Help/Movies");
        folder = platform::DirIDOfPath(home() + "/Help");
        movies = platform::DirIDOfPath(home() + "/Help/Movies");
        setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/opener", 1);
        platform::SetLaunchHookForTesting([](const std::vector<std::string>&) -> OSStatus { return noErr; });
    }
    void TearDown() override {
        platform::ResetLaunchForTesting();
        unsetenv("PAYROLL_OPEN_COMMAND");
        ScratchHome::TearDown();
    }
    void addResource(SmallInt ref, ResType type, SmallInt id, const std::string& bytes) {
        Handle h = NewHandle(Size(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref);
        AddResource(h, type, id, Str255());
        WriteResource(h);
        ReleaseResource(h);
    }
    // A help file; version 0 leaves out 'HlpV' (a version-1 file).
    FSSpec write(LongInt version, const std::vector<HMHelpSetRec>& sets, SmallInt pageList,
                 const std::vector<PageSpec>& pages) {
        const Str255 name("Dodazer Ozeruroda");
        EXPECT_EQ(HCreate(0, folder, name, FourCC("DivA"), FourCC("HLPF")), noErr);
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, folder, name, fsRdWrPerm, &ref), noErr);
        for (const HMHelpSetRec& s : sets) {
            if (version != 0) {
                HMHelpSetRec rec = s;
                LongInt count = sizeof rec;
                EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("HMHelpSetRec")), noErr);
            } else {
                HMV1HelpSetRec rec{};
                rec.name = s.name;
                rec.setId = s.setId;
                rec.pageListId = s.pageListId;
                LongInt count = sizeof rec;
                EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("HMV1HelpSetRec")), noErr);
            }
        }
        FSClose(ref);
        HCreateResFile(0, folder, name);
        const SmallInt res = HOpenResFile(0, folder, name, fsRdWrPerm);
        EXPECT_GT(res, 0);
        if (version != 0) addResource(res, FourCC("HlpV"), 128, BigEndian(LongWord(version), 4));
        std::string list;
        for (const PageSpec& p : pages) list += BigEndian(LongWord(uint16_t(p.id)), 2) + std::string(4, '\0');
        addResource(res, FourCC("HpIx"), pageList, list);
        for (const PageSpec& p : pages) {
            addResource(res, FourCC("Shrt"), p.id, char(p.title.size()) + p.title);
            if (!p.text.empty()) addResource(res, FourCC("Long"), p.id, p.text);
            if (!p.link.empty()) addResource(res, FourCC("Link"), p.id, char(p.link.size()) + p.link);
            addResource(res, FourCC("Flag"), p.id, BigEndian(LongWord(p.flags), 4));
        }
        CloseResFile(res);
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(0, folder, name, &spec), noErr);
        return spec;
    }
    static HMHelpSetRec set(SmallInt id, SmallInt pageList, const char* movie) {
        HMHelpSetRec rec{};
        rec.name = PStr<255>("Topic");
        rec.movie = PStr<255>(movie);
        rec.setId = id;
        rec.pageListId = pageList;
        return rec;
    }
    LongInt folder = 0;
    LongInt movies = 0;
};

TEST_F(HelpFile, AHostileFileOpensNothingAndAGoodLinkOpensThroughThePlatformOpener) {
    const FSSpec file = write(2, {set(7, 100, "Old.mov"), set(8, 300, ""), set(7, 200, "::.bashrc")}, 200,
                              {{1, "Passwords", "x", "file:///etc/passwd", 0},
                               {2, "Script", "x", "javascript:x", 0},
                               {3, "Bell", "x", "2;https://ok.example/\x07x", 0},
                               {4, "More", "Text of the page.", "12;https://www.example.com/help", 1}});
    std::ofstream(home() + "/Help/.bashrc") << "echo";
    const hmhelp::HelpSet help = hmhelp::LoadHelpSet(file, 7);
    ASSERT_TRUE(help.found);
    ASSERT_EQ(help.pages.size(), 4u);
    EXPECT_EQ(help.movie.utf8(), "::.bashrc");  // the later record of the id
    EXPECT_EQ(help.pages[3].title.utf8(), "More");
    EXPECT_EQ(help.pages[3].text, "Text of the page.");
    EXPECT_EQ(help.pages[3].flags, 1);
    EXPECT_EQ(hmhelp::LinkCaptionIndex(help.pages[3].link), 12);

    for (int k = 0; k < 3; ++k) EXPECT_EQ(hmhelp::OpenLink(help.pages[std::size_t(k)].link), paramErr) << k;
    EXPECT_TRUE(platform::Launches().empty());
    FSSpec movie{};
    EXPECT_FALSE(hmhelp::HelpFileInFolder(Str255(help.movie), 0, movies, movie));

    EXPECT_EQ(hmhelp::OpenLink(help.pages[3].link), noErr);
    ASSERT_EQ(platform::Launches().size(), 1u);
    EXPECT_EQ(platform::Launches()[0].argv.back(), "https://www.example.com/help");
}

TEST_F(HelpFile, MoviesAreRegularFilesOfTheirOwnFolder) {
    std::ofstream(home() + "/Help/Movies/Intro.mov") << "movie";
    fs::create_directories(home() + "/Help/Movies/Folder.mov");
    fs::create_symlink(home() + "/Help/secret", home() + "/Help/Movies/Link.mov");
    std::ofstream(home() + "/Help/secret") << "x";
    const struct {
        const char* name;
        bool usable;
    } cases[] = {{"Intro.mov", true}, {"Folder.mov", false}, {"Link.mov", false}, {"..", false},
                 {"::Help", false},   {"", false},           {"Missing.mov", false}};
    for (const auto& c : cases) {
        FSSpec movie{};
        EXPECT_EQ(hmhelp::HelpFileInFolder(Str255(c.name), 0, movies, movie), c.usable) << c.name;
    }
}

TEST_F(HelpFile, AVersionOneFileHasNoMovieAndAMissingSetNoPages) {
    const FSSpec file = write(0, {set(5, 110, "Ignored.mov")}, 110, {{9, "Only", "", "", 0}});
    const hmhelp::HelpSet help = hmhelp::LoadHelpSet(file, 5);
    ASSERT_TRUE(help.found);
    EXPECT_EQ(help.movie.size(), 0);
    ASSERT_EQ(help.pages.size(), 1u);
    EXPECT_EQ(help.pages[0].title.utf8(), "Only");
    EXPECT_EQ(help.pages[0].text, "");
    EXPECT_EQ(help.pages[0].link.size(), 0);
    EXPECT_FALSE(hmhelp::LoadHelpSet(file, 6).found);
}

}  // namespace
