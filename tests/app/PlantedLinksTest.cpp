// Links planted where the program writes: every file of a home the program
// has started and quit on (under the payroll folder, ~/.cache, ~/.config and
// the rest of the home; not the folder's lock, a link at which keeps every
// run out) replaced by a link to a copy of it elsewhere, and the program's
// own folders under ~/.cache linked to empty folders elsewhere. The program
// starts again on that home a year later, as far as it gets: nothing is
// written through any link, whatever the run made of them.
#include <gtest/gtest.h>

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

class PlantedLinks : public ScratchHome {
protected:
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

TEST_F(PlantedLinks, NothingIsWrittenThroughALinkPlantedWhereTheProgramWrites) {
    outside_ = home() + ".outside";
    fs::create_directories(outside_);
    // A first start (the run command's start script, installed beside the
    // program), and its quit.
    {
        std::ifstream in(fs::path(PAYROLL_PROGRAM).parent_path() / "start-first.script");
        const std::string first(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(run("first.script", first + "menu 15001 20\nif alert\nalert button 1\nend\n", "12/11/26"), 0);
    }

    // Each file moved out of the home (a name of its own) and a link left in
    // its place; the program's own folders of the cache, linked to empty
    // folders out of the home.
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(home()))
        // (Not the folder's lock: a link there keeps the whole run out.)
        if (e.is_regular_file() && !e.is_symlink() && e.path().filename() != ".lock") files.push_back(e.path());
    ASSERT_FALSE(files.empty());
    int n = 0;
    for (const fs::path& file : files) {
        const fs::path target = fs::path(outside_) / ("file " + std::to_string(n++));
        fs::rename(file, target);
        fs::create_symlink(target, file);
    }
    for (const char* own : {".cache/cleanup-at-startup", ".cache/tmp"}) {
        const fs::path place = fs::path(home()) / own;
        const fs::path target = fs::path(outside_) / ("folder " + std::to_string(n++));
        fs::remove_all(place);
        fs::create_directories(place.parent_path());
        fs::create_directories(target);
        fs::create_directory_symlink(target, place);
    }
    const std::map<std::string, std::string> before = Contents(outside_);

    // A start a year later, signed in with full access: the tax tables of the
    // year before are named, the updater offered and accepted; the run goes
    // as far as it gets.
    run("again.script",
        "if alert \"support files\"\nalert button 1\nend\n"
        "if alert \"previous year\"\nalert button 1\nend\n"
        "wait dialog 660\nclick item 1\n"
        "if alert 9982\nalert button 2\nend\n"
        "wait dialog 735\ntype \"payclerk\"\nkey return\n"
        "if alert\nalert button 1\nend\nif alert\nalert button 1\nend\nif alert\nalert button 1\nend\n",
        "01/08/27");
    std::map<std::string, std::string> after = Contents(outside_);
    for (const char* ours : {"output.txt", "again.script"}) after.erase(ours);
    std::map<std::string, std::string> expected = before;
    for (const char* ours : {"output.txt", "again.script"}) expected.erase(ours);
    std::vector<std::string> changed;
    for (const auto& [rel, bytes] : expected)
        if (after.count(rel) == 0 || after.at(rel) != bytes) changed.push_back(rel);
    for (const auto& [rel, bytes] : after)
        if (expected.count(rel) == 0) changed.push_back("made: " + rel);
    EXPECT_EQ(changed, std::vector<std::string>{});
    fs::remove_all(outside_);
}

}  // namespace
