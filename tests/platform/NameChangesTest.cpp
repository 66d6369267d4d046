// Changes of names go through the folder they began in. A folder swapped for
// a link to a folder elsewhere at a named step of a change (the journal's
// start, its clean-up and its undo, a printed document's rename, a file's
// rename and removal as the quit's backup puts its archive in place or
// throws it away, an archive's rename) changes nothing where the link
// leads: the change is made in the folder it began in, now under another
// name. And a census of the file layer's sources: every call that makes,
// renames or removes a name acts on a bare name in a folder's descriptor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/DurableNames.h"
#include "platform/DurableScratch.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Zip.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_SOURCE_DIR
#error "PAYROLL_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;
namespace durable = platform::durable;

// Every file and folder below `folder`, with its bytes (a folder: "/").
std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        const std::string rel = fs::relative(e.path(), folder).string();
        if (e.is_directory()) {
            out[rel] = "/";
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& contents) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : contents) names.push_back(name);
    return names;
}

class NameChanges : public ScratchHome {
protected:
    void TearDown() override {
        durable::SetNameStepHookForTesting(nullptr);
        platform::ResetPrintingForTesting();
        ScratchHome::TearDown();
    }
    std::string folder() const { return home() + "/Work"; }
    std::string moved() const { return home() + "/Work moved"; }
    std::string outside() const { return home() + "/Outside"; }
    // At the first step named `step` in the folder: the folder is moved to
    // "Work moved" and a link to "Outside" takes its place, Outside holding
    // a copy of everything the folder held then (each name a change might
    // reach for through the link).
    void swapAt(const std::string& step) {
        durable::SetNameStepHookForTesting([this, step](std::string_view at, const std::string& dirPath) {
            if (at != step || dirPath != folder() || swapped_) return;
            swapped_ = true;
            fs::copy(folder(), outside(), fs::copy_options::recursive);
            fs::rename(folder(), moved());
            fs::create_directory_symlink(outside(), folder());
            outsideAtSwap_ = Contents(outside());
        });
    }
    // The folder made anew and empty, nothing moved or outside, no swap made yet.
    void emptyFolder() {
        swapped_ = false;
        fs::remove_all(moved());
        fs::remove_all(outside());
        fs::remove(folder());
        fs::create_directories(folder());
    }
    // Whether the swap was made, and nothing where the link leads changed since.
    void expectOutsideUntouched() {
        EXPECT_TRUE(swapped_) << "the step was never reached";
        EXPECT_EQ(Contents(outside()), outsideAtSwap_);
    }
    bool swapped_ = false;
    std::map<std::string, std::string> outsideAtSwap_;
};

// The journal of a change: made, cleaned up and undone in the folder it
// began in.
TEST_F(NameChanges, TheJournalStaysInTheFolderItBeganIn) {
    const struct {
        const char* step;
        bool recover;  // the change is abandoned and undone as a start does
    } cases[] = {{"journal start", false}, {"journal clean-up", false}, {"journal undo", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        emptyFolder();
        std::ofstream(folder() + "/history") << "one line\r";
        swapAt(c.step);
        {
            platform::journal::Journal journal;
            ASSERT_TRUE(journal.begin(folder(), "posting", "check 103"));
            // (Its record names the file by the path it began with.)
            ASSERT_TRUE(journal.recordGrow(folder() + "/history", 9));
            if (c.recover) {
                journal.abandon();
                const platform::journal::Recovery r = platform::journal::Recover(folder());
                EXPECT_EQ(r.outcome, platform::journal::Outcome::kUndone);
            } else {
                EXPECT_TRUE(journal.commit());
            }
        }
        expectOutsideUntouched();
        // Neither the journal nor its mark is left in the folder it began in.
        EXPECT_EQ(Names(Contents(moved())), std::vector<std::string>{"history"});
    }
}

// A printed document is named in the folder it was written in: the file of
// the scratch name where the link leads is neither renamed nor removed.
TEST_F(NameChanges, APrintedDocumentIsNamedInTheFolderItWasWrittenIn) {
    fs::create_directories(folder());
    platform::SetPrintFolder(folder());
    swapAt("document rename");
    PMPrintSession session = nullptr;
    PMPageFormat format = nullptr;
    PMPrintSettings settings = nullptr;
    ASSERT_EQ(PMCreateSession(&session), noErr);
    ASSERT_EQ(PMCreatePageFormat(&format), noErr);
    ASSERT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
    ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
    ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
    ASSERT_EQ(PMSessionBeginDocument(session, settings, format), noErr);
    ASSERT_EQ(PMSessionBeginPage(session, format, nullptr), noErr);
    GrafPtr port = nullptr;
    ASSERT_EQ(PMSessionGetGraphicsContext(session, &port), noErr);
    SetPort(port);
    MoveTo(36, 36);
    DrawString(Str255("Check 103"));
    ASSERT_EQ(PMSessionEndPage(session), noErr);
    EXPECT_EQ(PMSessionEndDocument(session), noErr);
    PMRelease(settings);
    PMRelease(format);
    PMRelease(session);

    expectOutsideUntouched();
    // The scratch file's copy where the link leads is there as it was.
    ASSERT_EQ(outsideAtSwap_.size(), 1u);
    EXPECT_TRUE(durable::IsScratchName(outsideAtSwap_.begin()->first));
    // The document, whole, under its own name in the folder it was written in.
    const std::map<std::string, std::string> written = Contents(moved());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(fs::path(written.begin()->first).extension(), ".pdf");
    EXPECT_EQ(written.begin()->second.substr(0, 5), "%PDF-");
}

// The quit's backup puts its archive in place by renames in the day's
// folder and throws a failed one away: both in the folder they began in.
// So does a packed archive's rename.
TEST_F(NameChanges, AnArchiveIsRenamedAndRemovedInTheFolderItWasWrittenIn) {
    const struct Case {
        const char* step;
        std::function<OSErr(LongInt dirID)> change;
        std::vector<std::string> after;  // the folder's names after it
    } cases[] = {
        {"file rename",
         [](LongInt dirID) {
             return HRename(0, dirID, Str255("Backup (writing)"), Str255("Backup 12-18"));
         },
         {"Backup 12-18"}},
        {"file rename",
         [](LongInt dirID) {
             FSSpec spec{};
             const OSErr err = FSMakeFSSpec(0, dirID, Str255("Backup (writing)"), &spec);
             return err != noErr ? err : platform::RenameOver(spec, Str255("Backup 12-18"));
         },
         {"Backup 12-18"}},
        {"file removal", [](LongInt dirID) { return HDelete(0, dirID, Str255("Backup (writing)")); }, {}},
        {"archive rename",
         [this](LongInt) {
             fs::create_directories(home() + "/Packed/Inside");
             std::ofstream(home() + "/Packed/Inside/file") << "bytes";
             return platform::zip::PackFolder(home() + "/Packed", folder() + "/Backup 12-18", nullptr);
         },
         {"Backup (writing)", "Backup 12-18"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        emptyFolder();
        std::ofstream(folder() + "/Backup (writing)") << "the new archive";
        LongInt dirID = platform::DirIDOfPath(folder());
        ASSERT_NE(dirID, 0);
        swapAt(c.step);
        EXPECT_EQ(c.change(dirID), noErr);
        expectOutsideUntouched();
        EXPECT_EQ(Names(Contents(moved())), c.after);
    }
}

// The census: every call in the file layer's sources that makes, renames,
// links or removes a name.
struct Found {
    std::string where;  // file:line
    std::string call;
};

// The calls of text (a source file, comments and strings left out) that
// change a name without a folder's descriptor.
std::vector<Found> NameChangesWithoutAFolder(const std::string& file, const std::string& source) {
    // Comments and string literals blanked, lines kept.
    std::string text = source;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') text[i++] = ' ';
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            for (const std::size_t stop = end == std::string::npos ? text.size() : end + 2; i < stop; ++i)
                if (text[i] != '\n') text[i] = ' ';
            --i;
        } else if (text[i] == '"' && (i == 0 || text[i - 1] != '\'')) {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') text[i++] = ' ';
                if (i < text.size() && text[i] != '\n') text[i] = ' ';
            }
        }
    }
    // The system's and the standard library's calls that change a name by
    // path (the C library's remove with its one argument, not the
    // algorithm); the *at calls taking the working folder; opens that make a
    // file by path; archives and pictures written to a path by a library.
    // Each statement is looked at alone.
    static const std::regex byPath(
        R"((^|[^A-Za-z0-9_.>:])(std)?(::)?(unlink|rename|mkdir|rmdir|link|symlink|mkostemps?|mkstemps?|mkdtemp|mkfifo|mknod|creat|truncate)\s*\()"
        R"(|(^|[^A-Za-z0-9_.>])(std)?::remove\s*\(([^,()]|\([^()]*\))*\))"
        R"(|(fs|filesystem)::(remove|remove_all|rename|create_directory|create_directories|create_symlink|create_directory_symlink|create_hard_link|copy|copy_file|resize_file)\s*\()"
        R"(|\b(unlinkat|renameat2?|mkdirat|linkat|symlinkat|mknodat)\s*\(.*AT_FDCWD)"
        R"(|\b(OpenAt|openat|OpenToWriteAt)\s*\(\s*AT_FDCWD.*O_CREAT)"
        R"(|\b(open|Open|open64)\s*\(.*(O_CREAT|O_TMPFILE))"
        R"(|\bfopen\s*\()"
        R"(|\bzip_open\s*\(.*ZIP_CREATE)"
        R"(|\b(cairo_surface_write_to_png|cairo_pdf_surface_create|cairo_svg_surface_create|cairo_ps_surface_create)\s*\()"
        R"(|\bstd::(of|f)stream\b)");
    std::vector<Found> found;
    std::size_t line = 1;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = text.find_first_of(";{}", from);
        if (to == std::string::npos) to = text.size();
        const std::string statement = text.substr(from, to - from);
        // (Only a statement with a word of the patterns is matched against them.)
        static const char* const kWords[] = {"unlink", "rename", "mkdir", "rmdir", "link",   "mk",     "creat",
                                             "truncate", "remove", "fs::",  "filesystem", "AT_FDCWD", "O_CREAT",
                                             "O_TMPFILE", "fopen", "zip_open", "cairo_", "stream"};
        if (std::none_of(std::begin(kWords), std::end(kWords),
                         [&](const char* w) { return statement.find(w) != std::string::npos; })) {
            line += std::size_t(std::count(statement.begin(), statement.end(), '\n'));
            from = to + 1;
            continue;
        }
        std::string flat = statement;  // (one line, for the patterns)
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        std::smatch m;
        if (std::regex_search(flat, m, byPath)) {
            const std::size_t at = std::size_t(m.position(0));
            const auto before = std::count(statement.begin(), statement.begin() + std::ptrdiff_t(at), '\n');
            std::string call = m.str(0);
            call.erase(0, call.find_first_not_of(" \t\n(=,!&|"));
            found.push_back({file + ":" + std::to_string(line + std::size_t(before)), call.substr(0, call.find('\n'))});
        }
        line += std::size_t(std::count(statement.begin(), statement.end(), '\n'));
        from = to + 1;
    }
    return found;
}

TEST(NameChangesCensus, EveryNameTheFileLayerChangesGoesThroughAFolderDescriptor) {
    // The census finds each kind of call it looks for, and passes over
    // those that act in a folder's descriptor.
    const struct {
        const char* source;
        bool flagged;
    } table[] = {
        {"    ::unlink(path.c_str());\n", true},
        {"    if (::rename(a.c_str(), b.c_str()) != 0) return;\n", true},
        {"    ::mkdir(p, 0700);\n", true},
        {"    ::rmdir(p);\n", true},
        {"    ::link(a, b);\n", true},
        {"    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);\n", true},
        {"    mkdtemp(scratch.data());\n", true},
        {"    fs::remove(path, ec);\n", true},
        {"    fs::remove_all(scratch, ec);\n", true},
        {"    std::filesystem::rename(a, b);\n", true},
        {"    fs::create_directories(p);\n", true},
        {"    renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);\n", true},
        {"    ::unlinkat(AT_FDCWD, name, 0);\n", true},
        {"    const int fd = sys::Open(path.c_str(), O_WRONLY | O_CREAT, 0600);\n", true},
        {"    const int fd = ::open(path.c_str(),\n        O_RDWR | O_CREAT | O_EXCL);\n", true},
        {"    FILE* f = fopen(path, \"w\");\n", true},
        {"    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);\n", true},
        {"    cairo_surface_write_to_png(s, path);\n", true},
        {"    std::ofstream out(path);\n", true},
        {"    ::unlinkat(dirFd, name.c_str(), 0);\n", false},
        {"    ::renameat(dirFd, a.c_str(), dirFd, b.c_str());\n", false},
        {"    renameat2(scratchFd, n.c_str(), destFd, n.c_str(), RENAME_NOREPLACE);\n", false},
        {"    ::mkdirat(dirFd, name.c_str(), 0700);\n", false},
        {"    ::linkat(dirFd, a.c_str(), dirFd, b.c_str(), 0);\n", false},
        {"    sys::OpenAt(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);\n", false},
        {"    const int fd = sys::Open(path.c_str(), O_RDONLY | O_CLOEXEC);\n", false},
        {"    zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);\n", false},
        {"    names.remove(x);  entries->rename(y);  v.link(z);\n", false},
        {"    // ::unlink(path) would follow a link\n", false},
        {"    Say(\"::unlink(\");\n", false},
        {"    std::remove_if(a.begin(), a.end(), f);\n", false},
        {"    v.erase(std::remove(v.begin(), v.end(), x), v.end());\n", false},
        {"    std::remove(path.c_str());\n", true},
        {"    std::rename(a.c_str(), b.c_str());\n", true},
        {"    const int fd = OpenToWriteAt(AT_FDCWD, path, O_RDWR);\n", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(!NameChangesWithoutAFolder("case", row.source).empty(), row.flagged);
    }

    // The file layer itself (the live front end's clipboard and window code
    // included): not one such call.
    const fs::path root = fs::path(PAYROLL_SOURCE_DIR) / "platform";
    int scanned = 0;
    std::vector<std::string> offending;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        ++scanned;
        for (const Found& f : NameChangesWithoutAFolder("platform/" + entry.path().filename().string(), text))
            offending.push_back(f.where + ": " + f.call);
    }
    EXPECT_GT(scanned, 60);
    EXPECT_EQ(offending, std::vector<std::string>{});
}

}  // namespace
