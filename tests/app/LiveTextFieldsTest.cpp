// Text fields in the program's window on a virtual display (Xvfb), typed
// into with the display's own keyboard and pointer (xdotool) as a person
// types: the Company tab's state-ID cells take the typing while the
// company's name stays as it was. What a field holds is read through the
// clipboard (Command-C, then xclip), since the program's report names no
// field texts. Pictures of the display are kept in the screens folder
// (live-text-fields).
//
// Skipped, saying why, where Xvfb, xdotool, xwd or xclip is missing. Nothing
// sleeps: every step waits for the program's report of its screen (a watch of
// its folder, with a bound) before the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "tests/support/LiveSession.h"

namespace {

using namespace livedisplay;

constexpr int kCompanyWindow = 600;
constexpr int kStateHead = 16;     // Company tab: the "State" column's head (window 252,341)
constexpr int kNameCaption = 19;   // Company tab: "Company Name:" (window 129,172)

class LiveTextFields : public LiveSession {
protected:
    LiveTextFields() : LiveSession("live-text-fields") {}

    // Starts the program on a virtual display after its first start, then
    // the script steps; *r: the report once the company window is in front
    // with them played.
    void start(const std::string& steps, Report* r) {
        startAfterFirstStart({"xdotool", "xwd", "xclip"}, steps,
                             [](const Report& x) { return x.frontID == kCompanyWindow; }, r, "the company window");
    }

    // A point of the company window given in its own coordinates, placed by
    // an item whose window rectangle (top, left) is known.
    static std::pair<int, int> ByItem(const Report& r, int item, int itemTop, int itemLeft, int v, int h) {
        const auto& rect = r.items.at(item);
        return {rect[0] + h - itemLeft, rect[1] + v - itemTop};
    }
    // The middle of the Company tab's name field (window 136,380).
    static std::pair<int, int> NameField(const Report& r) { return ByItem(r, kNameCaption, 129, 172, 136, 380); }

    // Whether a file of the payroll folder holds text.
    bool Saved(const std::string& text) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home() + "/Documents")) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            if (bytes.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(LiveTextFields, TheStateCellsTakeTheTypingAndTheCompanyNameKeepsItsOwn) {
    Report r;
    start("click at 46 47\n", &r);  // the Company tab of the toolbar
    if (!started()) return;
    ASSERT_EQ(r.title, "Sample Company");
    ASSERT_TRUE(r.items.count(kStateHead) && r.items.count(kNameCaption));

    // The first row's state cell (window 266 + 6, 362), then its first ID.
    ASSERT_TRUE(click(r, ByItem(r, kStateHead, 252, 341, 272, 362)));
    ASSERT_TRUE(type("MI"));
    ASSERT_TRUE(key("Tab"));
    ASSERT_TRUE(type("38-1234567"));
    keep("state-cells-typed.png");

    // A click into the company's name selects it all; Command-C copies it.
    ASSERT_TRUE(click(r, NameField(r)));
    ASSERT_TRUE(key("ctrl+c"));
    ASSERT_TRUE(clipboardHolds("Sample Company", &r));

    // Leaving by Command-Q keeps the typed ID with the company.
    quit();
    EXPECT_TRUE(Saved("38-1234567")) << "the state ID was not saved";
}

}  // namespace
