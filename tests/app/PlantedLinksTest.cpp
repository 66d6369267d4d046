// Links planted where the program writes: every file of a home the program
// has started and quit on (under the payroll folder, ~/.cache, ~/.config and
// the rest of the home; not the folder's lock, a link at which keeps every
// run out) replaced by a link to a copy of it elsewhere, and the program's
// own folders under ~/.cache linked to empty folders elsewhere; or every
// folder beside the way to the lock moved elsewhere whole and linked. The
// program starts again on that home a year later, as far as it gets: nothing
// is written through any link, whatever the run made of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_PROGRAM
#error "PAYROLL_PROGRAM names the program built"
#endif

namespace {

namespace fs = std::filesystem;

// Where links are planted: at every file, or at every folder.
enum class Planted { Files, Folders };

class PlantedLinks : public ScratchHome {
protected:
    std::vector<std::string> plantAndStart(Planted planted);
    // The program played by the session script `script` (a file of
    // outside_), with the run's date.
    int run(const std::string& script, const std::string& steps, const char* date) {
        const std::string path = outside_ + "/" + script;
        std::ofstream(path) << steps;
        std::string output;
        return testsupport::RunProgram(PAYROLL_PROGRAM, {"--script", path}, home(),
                                       {{"PAYROLL_RUN_DATE", date}, {"PAYROLL_DISK_FLUSH", "off"}},
                                       outside_ + "/output.txt", output);
    }
    // Every file and folder below `folder`, with its bytes (a folder: "/").
    static std::map<std::string, std::string> Contents(const std::string& folder) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            const std::string rel = fs::relative(e.path(), folder).string();
            if (e.is_symlink()) continue;
            if (e.is_directory()) {
                out[rel] = "/";
            } else {
                std::ifstream in(e.path(), std::ios::binary);
                out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return out;
    }
    std::string outside_;
};

// A first start and quit; then links planted (at every file, or at every
// folder beside the way to the lock, each moved out whole), and a start a
// year later, signed in with full access, as far as it gets: the tax tables
// of the year before named, the updater offered and accepted. Returns what
// changed or was made out of the home, where the links lead, each named by
// where its link stands in the home.
std::vector<std::string> PlantedLinks::plantAndStart(Planted planted) {
    outside_ = home() + ".outside";
    fs::create_directories(outside_);
    // A first start (the run command's start script, installed beside the
    // program), and its quit.
    {
        std::ifstream in(fs::path(PAYROLL_PROGRAM).parent_path() / "start-first.script");
        const std::string first(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(run("first.script", first + "menu 15001 20\nif alert\nalert button 1\nend\n", "12/11/26"), 0);
    }

    std::map<std::string, std::string> placeOf;  // a name out of the home: where its link stands
    const auto plant = [&](const fs::path& place, const std::string& name) {
        const fs::path target = fs::path(outside_) / name;
        placeOf[name] = fs::relative(place, home()).string();
        return target;
    };
    int n = 0;
    if (planted == Planted::Files) {
        // Each file moved out of the home (a name of its own) and a link
        // left in its place; the program's own folders of the cache, linked
        // to empty folders out of the home.
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(home()))
            // (Not the folder's lock: a link there keeps the whole run out.)
            if (e.is_regular_file() && !e.is_symlink() && e.path().filename() != ".lock") files.push_back(e.path());
        EXPECT_FALSE(files.empty());
        for (const fs::path& file : files) {
            const fs::path target = plant(file, "file " + std::to_string(n++));
            fs::rename(file, target);
            fs::create_symlink(target, file);
        }
        for (const char* own : {".cache/cleanup-at-startup", ".cache/tmp"}) {
            const fs::path place = fs::path(home()) / own;
            const fs::path target = plant(place, "folder " + std::to_string(n++));
            fs::remove_all(place);
            fs::create_directories(place.parent_path());
            fs::create_directories(target);
            fs::create_directory_symlink(target, place);
        }
    } else {
        // The folders that hold the lock stay; every other folder whose
        // parent holds it is moved out whole, a link left in its place.
        std::vector<fs::path> way;
        for (const auto& e : fs::recursive_directory_iterator(home()))
            if (e.path().filename() == ".lock")
                for (fs::path p = e.path().parent_path(); p.string().size() > home().size(); p = p.parent_path())
                    way.push_back(p);
        way.push_back(fs::path(home()));
        const auto onTheWay = [&way](const fs::path& p) { return std::find(way.begin(), way.end(), p) != way.end(); };
        std::vector<fs::path> folders;
        for (const fs::path& holder : way)
            for (const auto& e : fs::directory_iterator(holder))
                if (e.is_directory() && !e.is_symlink() && !onTheWay(e.path())) folders.push_back(e.path());
        EXPECT_FALSE(folders.empty());
        for (const fs::path& folder : folders) {
            const fs::path target = plant(folder, "folder " + std::to_string(n++));
            fs::rename(folder, target);
            fs::create_directory_symlink(target, folder);
        }
    }
    const std::map<std::string, std::string> before = Contents(outside_);

    run("again.script",
        "if alert \"support files\"\nalert button 1\nend\n"
        "if alert \"previous year\"\nalert button 1\nend\n"
        "wait dialog 660\nclick item 1\n"
        "if alert 9982\nalert button 2\nend\n"
        "wait dialog 735\ntype \"payclerk\"\nkey return\n"
        "if alert\nalert button 1\nend\nif alert\nalert button 1\nend\nif alert\nalert button 1\nend\n",
        "01/08/27");
    std::map<std::string, std::string> after = Contents(outside_);
    std::map<std::string, std::string> expected = before;
    for (const char* ours : {"output.txt", "again.script"}) {
        after.erase(ours);
        expected.erase(ours);
    }
    const auto inTheHome = [&placeOf](const std::string& rel) {
        const std::size_t slash = rel.find('/');
        const auto it = placeOf.find(rel.substr(0, slash));
        if (it == placeOf.end()) return rel;
        return slash == std::string::npos ? it->second : it->second + rel.substr(slash);
    };
    std::vector<std::string> changed;
    for (const auto& [rel, bytes] : expected)
        if (after.count(rel) == 0 || after.at(rel) != bytes) changed.push_back(inTheHome(rel));
    for (const auto& [rel, bytes] : after)
        if (expected.count(rel) == 0) changed.push_back("made: " + inTheHome(rel));
    fs::remove_all(outside_);
    return changed;
}

TEST_F(PlantedLinks, NothingIsWrittenThroughALinkPlantedAtAFile) {
    EXPECT_EQ(plantAndStart(Planted::Files), std::vector<std::string>{});
}

TEST_F(PlantedLinks, NothingIsWrittenThroughALinkPlantedAtAFolder) {
    EXPECT_EQ(plantAndStart(Planted::Folders), std::vector<std::string>{});
}

}  // namespace
