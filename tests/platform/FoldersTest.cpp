#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/Durable.h"
#include "platform/Files.h"
#include "tests/support/ScratchHome.h"

namespace {

class Folders : public ScratchHome {
protected:
    void SetUp() override {
        for (const char* v : kXdgVariables) unsetenv(v);
        ScratchHome::SetUp();
    }
    void TearDown() override {
        for (const char* v : kXdgVariables) unsetenv(v);
        ScratchHome::TearDown();
    }
    static constexpr const char* kXdgVariables[] = {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_CONFIG_HOME",
                                                    "XDG_DATA_HOME",     "XDG_CACHE_HOME",  "XDG_STATE_HOME"};
};

TEST_F(Folders, EachTypeMapsUnderHomeAndIsCreatedOnlyWhenAsked) {
    struct Case {
        OSType type;
        const char* relPath;
    };
    const Case cases[] = {
        {kDocumentsFolderType, "Documents"},
        {kDesktopFolderType, "Desktop"},
        {kPreferencesFolderType, ".config"},
        {kTrashFolderType, ".local/share/Trash/files"},
        {kChewableItemsFolderType, ".cache/cleanup-at-startup"},
        {kTemporaryFolderType, ".cache/tmp"},
        {kApplicationSupportFolderType, ".local/share"},
        {kLogsFolderType, ".local/state/log"},
        {kSystemFolderType, ".local/share/system"},
        {kExtensionFolderType, ".local/share/system/Extensions"},
        {kControlPanelFolderType, ".local/share/system/Control Panels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FourCCToString(c.type));
        SmallInt vRef = 0;
        LongInt dirID = 0;
        if (!exists(c.relPath)) {
            EXPECT_EQ(FindFolder(kOnSystemDisk, c.type, kDontCreateFolder, &vRef, &dirID), fnfErr);
            EXPECT_FALSE(exists(c.relPath));
        }
        ASSERT_EQ(FindFolder(kOnSystemDisk, c.type, kCreateFolder, &vRef, &dirID), noErr);
        EXPECT_TRUE(exists(c.relPath));
        EXPECT_EQ(vRef, kVolumeRefNum);
        EXPECT_NE(dirID, 0);
        EXPECT_EQ(platform::PathOfDirID(dirID), home() + "/" + c.relPath);

        // Found again without creating, with the same id, from any domain.
        LongInt again = 0;
        ASSERT_EQ(FindFolder(kUserDomain, c.type, kDontCreateFolder, &vRef, &again), noErr);
        EXPECT_EQ(again, dirID);
    }
}

TEST_F(Folders, UnknownTypeIsNotFound) {
    SmallInt vRef = 0;
    LongInt dirID = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, FourCC("zzzz"), kCreateFolder, &vRef, &dirID), fnfErr);
}

TEST_F(Folders, HomeIsReadAtEachCall) {
    SmallInt vRef = 0;
    LongInt dirID = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kDocumentsFolderType, kCreateFolder, &vRef, &dirID), noErr);
    const std::string other = home() + "/other-home";
    writeFile("other-home/Documents/x", "x");
    setenv("HOME", other.c_str(), 1);
    ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &vRef, &dirID), fnfErr);
    EXPECT_FALSE(exists("other-home/.config"));
    setenv("HOME", home().c_str(), 1);
}

TEST_F(Folders, XdgFoldersCountOnlyInsideHome) {
    SmallInt vRef = 0;
    LongInt dirID = 0;
    setenv("XDG_CONFIG_HOME", (home() + "/settings").c_str(), 1);
    ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), noErr);
    EXPECT_TRUE(exists("settings"));
    EXPECT_FALSE(exists(".config"));

    // Outside home, relative, or climbing out with "..": the default is used.
    for (std::string outside : {std::string("/tmp"), std::string("relative/cache"), home() + "/../elsewhere",
                                home()}) {
        SCOPED_TRACE(outside);
        setenv("XDG_CACHE_HOME", outside.c_str(), 1);
        ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &vRef, &dirID), noErr);
        EXPECT_EQ(platform::PathOfDirID(dirID), home() + "/.cache/tmp");
    }
    EXPECT_FALSE(exists("tmp"));
}

TEST_F(Folders, AFileInTheWayIsNotAFolder) {
    writeFile("Documents", "not a folder");
    SmallInt vRef = 0;
    LongInt dirID = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, kDocumentsFolderType, kCreateFolder, &vRef, &dirID), fnfErr);
    EXPECT_EQ(readFile("Documents"), "not a folder");
}

// The program's own folders under ~/.cache and ~/.config: a link standing
// for one of them, or for a folder above it up to ~/.cache or ~/.config, is
// not used (nothing is made or written through it), wherever it leads.
TEST_F(Folders, ALinkForAnOwnFolderOfTheCacheOrTheConfigIsNotUsed) {
    const struct {
        OSType type;
        const char* link;
        const char* folder;
    } cases[] = {
        {kChewableItemsFolderType, ".cache/cleanup-at-startup", ".cache/cleanup-at-startup"},
        {kChewableItemsFolderType, ".cache", ".cache/cleanup-at-startup"},
        {kTemporaryFolderType, ".cache/tmp", ".cache/tmp"},
        {kPreferencesFolderType, ".config", ".config"},
    };
    const std::string outside = home() + "/outside";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        std::filesystem::remove_all(home() + "/.cache");
        std::filesystem::remove_all(home() + "/.config");
        std::filesystem::remove_all(outside);
        std::filesystem::create_directories(outside);
        std::filesystem::create_directories(home() + "/.cache");
        std::filesystem::remove(home() + "/" + c.link);
        std::filesystem::create_directory_symlink(outside, home() + "/" + c.link);
        for (const bool create : {false, true}) {
            SmallInt vRef = 0;
            LongInt dirID = 0;
            EXPECT_EQ(FindFolder(kOnSystemDisk, c.type, create, &vRef, &dirID), fnfErr);
        }
        EXPECT_TRUE(std::filesystem::is_empty(outside));
        EXPECT_TRUE(std::filesystem::is_symlink(home() + "/" + c.link));
    }
    // Without the link the folder is the program's again.
    std::filesystem::remove(home() + "/.config");
    SmallInt vRef = 0;
    LongInt dirID = 0;
    EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), noErr);
}

// A file is made, written or removed in a folder reached through a link
// below the home only where that link is a base folder of the user's places
// (a documents folder kept elsewhere); a link further down refuses every
// change, and nothing lands where it leads.
TEST_F(Folders, NothingIsChangedInAFolderReachedThroughALinkBelowTheHome) {
    namespace fs = std::filesystem;
    const std::string outside = home() + ".elsewhere";
    const struct {
        const char* link;    // the folder that is a link to outside
        const char* folder;  // where the file is made
        bool written;
    } cases[] = {
        {"Documents", "Documents/Payroll/Company", true},
        {"Documents/Payroll", "Documents/Payroll/Company", false},
        {"Documents/Payroll/Company", "Documents/Payroll/Company", false},
        {".local/share/Trash", ".local/share/Trash/files", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        fs::remove_all(home() + "/Documents");
        fs::remove_all(home() + "/.local");
        fs::remove_all(outside);
        fs::create_directories(home() + "/" + c.folder);
        fs::rename(home() + "/" + c.link, outside);
        fs::create_directory_symlink(outside, home() + "/" + c.link);
        const LongInt dirID = platform::DirIDOfPath(home() + "/" + c.folder);
        ASSERT_NE(dirID, 0);
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(kOnSystemDisk, dirID, Str255("Register"), &spec), fnfErr);
        EXPECT_EQ(FSpCreate(&spec, FourCC("PAY1"), FourCC("TEXT"), 0), c.written ? noErr : permErr);
        if (c.written) {
            SmallInt ref = 0;
            ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
            LongInt count = 4;
            EXPECT_EQ(FSWrite(ref, &count, "1234"), noErr);
            EXPECT_EQ(FSClose(ref), noErr);
            EXPECT_EQ(FSpDelete(&spec), noErr);
        }
        std::size_t left = 0;
        for (const auto& e : fs::recursive_directory_iterator(outside)) left += e.is_regular_file();
        EXPECT_EQ(left, 0u);
    }
    fs::remove_all(outside);
}

// A file made by its path (a log the program appends to) in a folder that is
// a link: made where the link leads when the folder is a base folder of the
// user's places (a documents folder kept elsewhere), refused (ELOOP) when it
// is any other folder below the home.
TEST_F(Folders, AFileMadeByItsPathInALinkedFolderIsMadeOnlyInAFolderOfTheUsers) {
    namespace fs = std::filesystem;
    const std::string outside = home() + ".elsewhere";
    const struct {
        const char* link;
        bool made;
    } cases[] = {{"Documents", true}, {"Documents/Payroll", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        fs::remove_all(home() + "/Documents");
        fs::remove_all(outside);
        fs::create_directories(fs::path(home() + "/" + c.link).parent_path());
        fs::create_directories(outside);
        fs::create_directory_symlink(outside, home() + "/" + c.link);
        const int fd = platform::durable::OpenForAppend(home() + "/" + c.link + "/Debug Log");
        EXPECT_EQ(fd >= 0, c.made);
        if (fd >= 0) {
            ::close(fd);
        } else {
            EXPECT_EQ(errno, ELOOP);
        }
        EXPECT_EQ(fs::is_regular_file(outside + "/Debug Log"), c.made);
    }
    fs::remove_all(home() + "/Documents");
    fs::remove_all(outside);
}

}  // namespace
