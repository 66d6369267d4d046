// Zip archives: a folder packed with its files' companions comes back with
// both forks; hostile members (paths that leave the target, links, clashes)
// are refused before anything is written; a failure part way leaves the
// target folder as it was; an entry that exists already is never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Zip.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

// One member of a hand-made archive.
struct Entry {
    std::string name;
    std::string bytes;
    uint32_t unixMode = 0;  // 0: none stored
};

class ZipTest : public ScratchHome {
protected:
    // Writes a hand-made archive below home; its Linux path.
    std::string MakeArchive(const std::string& relPath, const std::vector<Entry>& entries) {
        const std::string path = home() + "/" + relPath;
        fs::create_directories(fs::path(path).parent_path());
        int code = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(za, nullptr);
        for (const Entry& e : entries) {
            zip_int64_t index = -1;
            if (!e.name.empty() && e.name.back() == '/') {
                index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
            } else {
                zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
                index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
                zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
            }
            EXPECT_GE(index, 0) << e.name;
            if (e.unixMode)
                zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        }
        EXPECT_EQ(zip_close(za), 0);
        return path;
    }

    // The names in a Linux folder below home (companions and hidden names included).
    std::vector<std::string> Listing(const std::string& relPath) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(home() + "/" + relPath))
            names.push_back(fs::relative(e.path(), home() + "/" + relPath).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    LongInt Folder(const std::string& relPath) {
        fs::create_directories(home() + "/" + relPath);
        return platform::DirIDOfPath(home() + "/" + relPath);
    }
};

TEST_F(ZipTest, PackedFolderComesBackWithBothForksAndFinderInfo) {
    // A folder made through the platform: a file with both forks, an empty
    // sub-folder and a nested file with a name the platform maps ("a/b").
    const LongInt data = Folder("Work/Starting Data");
    LongInt sub = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, data, "Defaults ƒ", &sub), noErr);
    LongInt empty = 0;
    ASSERT_EQ(DirCreate(kVolumeRefNum, data, "Empty ƒ", &empty), noErr);
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, sub, "Pay Defaults", &spec);
    ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("PrDf"), 0), noErr);
    SmallInt ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    const std::string block(3000, 'd');
    LongInt count = LongInt(block.size());
    ASSERT_EQ(FSWrite(ref, &count, block.data()), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    FSpCreateResFile(&spec, 0, 0, 0);
    const SmallInt res = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(res, 0);
    Handle h = NewHandle(4);
    std::memcpy(*h, "WXYZ", 4);
    AddResource(h, FourCC("Test"), 128, "probe");
    CloseResFile(res);
    FSSpec slash{};
    FSMakeFSSpec(kVolumeRefNum, sub, "a/b", &slash);
    ASSERT_EQ(FSpCreate(&slash, FourCC("DivA"), FourCC("TEXT"), 0), noErr);

    const std::string archive = home() + "/Work/Starting Data.zip";
    std::string why;
    ASSERT_EQ(platform::zip::PackFolder(home() + "/Work/Starting Data", archive, &why), noErr) << why;
    std::vector<std::string> members;
    ASSERT_EQ(platform::zip::ListMembers(archive, members), noErr);
    EXPECT_EQ(members, (std::vector<std::string>{"Starting Data/", "Starting Data/Defaults ƒ/",
                                                 "Starting Data/Defaults ƒ/._Pay Defaults",
                                                 "Starting Data/Defaults ƒ/._a:b", "Starting Data/Defaults ƒ/Pay Defaults",
                                                 "Starting Data/Defaults ƒ/a:b", "Starting Data/Empty ƒ/"}));

    const LongInt target = Folder("Restored");
    std::vector<std::string> top;
    ASSERT_EQ(platform::zip::Unpack(archive, home() + "/Restored", &top, &why), noErr) << why;
    EXPECT_EQ(top, std::vector<std::string>{"Starting Data"});
    EXPECT_EQ(Listing("Restored"),
              (std::vector<std::string>{"Starting Data", "Starting Data/Defaults ƒ", "Starting Data/Defaults ƒ/._Pay Defaults",
                                        "Starting Data/Defaults ƒ/._a:b", "Starting Data/Defaults ƒ/Pay Defaults",
                                        "Starting Data/Defaults ƒ/a:b", "Starting Data/Empty ƒ"}));

    CatInfo info;
    ASSERT_EQ(GetCatInfo(kVolumeRefNum, target, 0, ":Starting Data:Defaults ƒ:Pay Defaults", &info), noErr);
    EXPECT_EQ(info.dataLength, 3000);
    EXPECT_EQ(info.finderInfo.fdType, FourCC("PrDf"));
    EXPECT_EQ(info.finderInfo.fdCreator, FourCC("DivA"));
    FSSpec back{};
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, info.parID, "Pay Defaults", &back), noErr);
    const SmallInt backRes = FSpOpenResFile(&back, fsRdPerm);
    ASSERT_GT(backRes, 0);
    Handle probe = Get1Resource(FourCC("Test"), 128);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(std::string(*probe, 4), "WXYZ");
    CloseResFile(backRes);
    ASSERT_EQ(GetCatInfo(kVolumeRefNum, info.parID, 0, "a/b", &info), noErr);
    EXPECT_EQ(info.finderInfo.fdType, FourCC("TEXT"));
}

TEST_F(ZipTest, UnsafeMembersAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    const std::string absolute = home() + "/abs";
    const Case cases[] = {
        {"parent folder", {{"ok.txt", "fine"}, {"../x", "escaped"}}},
        {"parent inside a path", {{"Data/../../x", "escaped"}}},
        {"absolute path", {{absolute, "escaped"}}},
        {"dot part", {{"Data/./x", "odd"}}},
        {"empty part", {{"Data//x", "odd"}}},
        {"backslash", {{"Data\\..\\x", "odd"}}},
        {"control character", {{"Data/x\ty", "odd"}}},
        {"symbolic link", {{"Data/link", "../../outside", S_IFLNK | 0777}, {"Data/link/x", "through the link"}}},
        {"device file", {{"Data/dev", "", S_IFCHR | 0644}}},
        {"file and folder", {{"Data/x", "file"}, {"Data/x/y", "below it"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = MakeArchive("in/bad.zip", c.entries);
        fs::remove_all(home() + "/out");
        Folder("out/target");
        std::string why;
        EXPECT_EQ(platform::zip::Unpack(archive, home() + "/out/target", nullptr, &why), bdNamErr);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Listing("out"), std::vector<std::string>{"target"}) << "nothing is written anywhere";
        EXPECT_FALSE(fs::exists(home() + "/x"));
        EXPECT_FALSE(fs::exists(absolute));
    }

    // A file given twice (the second name is made the same after packing).
    const std::string twice = MakeArchive("in/twice.zip", {{"Data/x", "one"}, {"Data/Q", "two"}});
    std::string bytes;
    {
        std::ifstream in(twice, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (std::size_t at = bytes.find("Data/Q"); at != std::string::npos; at = bytes.find("Data/Q", at)) bytes[at + 5] = 'x';
    std::ofstream(twice, std::ios::binary | std::ios::trunc) << bytes;
    fs::remove_all(home() + "/out");
    Folder("out/target");
    EXPECT_NE(platform::zip::Unpack(twice, home() + "/out/target"), noErr);
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"target"});
}

TEST_F(ZipTest, AFailurePartWayLeavesTheTargetAsItWas) {
    // A damaged member (its stored bytes changed) after good ones.
    const std::string archive =
        MakeArchive("in/damaged.zip", {{"Data/a", std::string(100, 'a')}, {"Data/b", std::string(5000, 'B')}});
    std::string bytes;
    {
        std::ifstream in(archive, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = bytes.find(std::string(5000, 'B'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2500] = 'X';
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;

    Folder("target");
    writeFile("target/keep.txt", "mine");
    EXPECT_EQ(platform::zip::Unpack(archive, home() + "/target"), ioErr);
    EXPECT_EQ(Listing("target"), std::vector<std::string>{"keep.txt"}) << "no member and no scratch folder is left";

    // No archive, a file that is no archive, no target folder.
    EXPECT_EQ(platform::zip::Unpack(home() + "/in/none.zip", home() + "/target"), fnfErr);
    writeFile("in/text.zip", "this is not an archive");
    EXPECT_EQ(platform::zip::Unpack(home() + "/in/text.zip", home() + "/target"), ioErr);
    EXPECT_EQ(platform::zip::Unpack(MakeArchive("in/ok.zip", {{"x", "y"}}), home() + "/missing"), fnfErr);
    EXPECT_EQ(Listing("target"), std::vector<std::string>{"keep.txt"});
}

TEST_F(ZipTest, AnEntryThatExistsIsNeverReplaced) {
    const std::string archive = MakeArchive("in/a.zip", {{"Data/new.txt", "new"}, {"Other/x", "x"}});
    Folder("target/Data");
    writeFile("target/Data/old.txt", "old");
    std::vector<std::string> top{"stale"};
    EXPECT_EQ(platform::zip::Unpack(archive, home() + "/target", &top), dupFNErr);
    EXPECT_TRUE(top.empty());
    EXPECT_EQ(Listing("target"), (std::vector<std::string>{"Data", "Data/old.txt"}));
}

TEST_F(ZipTest, CompanionsKeptUnderTheMetadataTreeGoBesideTheirFiles) {
    // A companion as the platform writes it, taken from a real file.
    const LongInt work = Folder("work");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, work, "Form", &spec);
    ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("PrLo"), 0), noErr);
    const std::string companion = readFile("work/._Form");
    ASSERT_FALSE(companion.empty());
    const std::string archive = MakeArchive("in/forms.zip", {{"Forms/", ""},
                                                             {"Forms/Form", "layout"},
                                                             {"__MACOSX/", ""},
                                                             {"__MACOSX/Forms/._Form", companion},
                                                             {"__MACOSX/Forms/notes", "skipped"},
                                                             {"__MACOSX/._Forms", companion}});
    const LongInt target = Folder("target");
    ASSERT_EQ(platform::zip::Unpack(archive, home() + "/target"), noErr);
    EXPECT_EQ(Listing("target"), (std::vector<std::string>{"._Forms", "Forms", "Forms/._Form", "Forms/Form"}));
    CatInfo info;
    ASSERT_EQ(GetCatInfo(kVolumeRefNum, target, 0, ":Forms:Form", &info), noErr);
    EXPECT_EQ(info.finderInfo.fdType, FourCC("PrLo"));
}

TEST_F(ZipTest, CompanionsOfTheMetadataTreeThatClashAreRefusedInEitherOrder) {
    // "._a" both as a companion file and as the folder of another companion.
    const std::vector<std::vector<Entry>> archives = {
        {{"__MACOSX/._a/._a", "inner"}, {"__MACOSX/._a", "outer"}},
        {{"__MACOSX/._a", "outer"}, {"__MACOSX/._a/._a", "inner"}},
    };
    Folder("target");
    for (std::size_t k = 0; k < archives.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string archive = MakeArchive("in/clash" + std::to_string(k) + ".zip", archives[k]);
        std::string why;
        EXPECT_EQ(platform::zip::Unpack(archive, home() + "/target", nullptr, &why), bdNamErr);
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(Listing("target").empty());
    }
}

TEST_F(ZipTest, CopyIntoTheVolumeReplacesTheFileWhole) {
    writeFile("outside/Starting Data.zip", "new archive bytes");
    const LongInt docs = Folder("Documents");
    FSSpec old{};
    FSMakeFSSpec(kVolumeRefNum, docs, "Starting Data.zip", &old);
    ASSERT_EQ(FSpCreate(&old, FourCC("DivA"), FourCC("ZIP "), 0), noErr);
    writeFile("Documents/Starting Data.zip", "old");
    ASSERT_TRUE(exists("Documents/._Starting Data.zip"));

    EXPECT_EQ(platform::zip::CopyFileIntoVolume(home() + "/outside/Starting Data.zip", docs, "Starting Data.zip"), noErr);
    EXPECT_EQ(readFile("Documents/Starting Data.zip"), "new archive bytes");
    EXPECT_FALSE(exists("Documents/._Starting Data.zip")) << "the old file's forks do not stay with the copy";
    EXPECT_EQ(Listing("Documents"), std::vector<std::string>{"Starting Data.zip"});

    EXPECT_EQ(platform::zip::CopyFileIntoVolume(home() + "/outside/none.zip", docs, "x.zip"), fnfErr);
    EXPECT_EQ(platform::zip::CopyFileIntoVolume(home() + "/outside/Starting Data.zip", docs, ".."), bdNamErr);
    EXPECT_EQ(platform::zip::CopyFileIntoVolume(home() + "/outside/Starting Data.zip", 0, "x.zip"), dirNFErr);
    EXPECT_EQ(Listing("Documents"), std::vector<std::string>{"Starting Data.zip"});
}

}  // namespace
