// The layout editor in the program's window on a virtual display (Xvfb),
// driven with the display's own pointer (xdotool) as a person would: the
// sample company's voucher check is opened from the Utilities menu, its
// net-pay amount is pressed, dragged 40 points left and 30 down and let go,
// the form is saved and the program quit. The display's pictures before,
// while and after the drag are kept in the screens folder (live-layout), and
// the saved form holds the field at its new place. A second start goes
// through the editor's menus with the pointer (a submenu, the Font menu) and
// clicks its floating palette, with pictures of each (submenu, font-menu,
// palette).
//
// Skipped, saying why, where Xvfb, xdotool or xwd is missing. Nothing
// sleeps: the test waits for the program's report of its screen (a watch of
// its folder, with a bound) or looks at the display again until it shows what
// is waited for, a bounded number of times.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layout/LayoutWriter.h"
#include "platform/Navigation.h"
#include "tests/support/LiveSession.h"
#include "tests/support/Packed.h"

namespace {

using namespace livedisplay;
using DisplayPicture = livedisplay::ScreenPicture;

// The voucher check as the editor first shows it on the program's screen
// (the editor's window below the toolbar, the page at 100%): the net-pay
// amount "**999,999.99" is drawn from (540, 530) to (602, 540); it is pressed
// at its middle and let go 40 points left and 30 down.
constexpr int kPressH = 570, kPressV = 534;
constexpr int kMoveH = -40, kMoveV = 30;
constexpr int kAmountLeft = 540, kAmountTop = 529, kAmountRight = 603, kAmountBottom = 541;

bool Differ(const DisplayPicture& a, const DisplayPicture& b) { return a.width != b.width || a.pixels != b.pixels; }

// The layout files named "Voucher Check" below folder.
std::map<std::string, LayoutDocument> VoucherCheckDocuments(const std::string& folder) {
    std::map<std::string, LayoutDocument> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() != "Voucher Check") continue;
        FSSpec spec{};
        if (platform::SpecOfLinuxPath(it->path().string(), &spec) != noErr) continue;
        LayoutDocument doc;
        if (ReadLayoutFile(Str255(spec.name), spec.parID, doc) == noErr) out[it->path().string()] = std::move(doc);
    }
    return out;
}

// The top-left corners (v, h) of the fields of the layout files named "Voucher Check" below folder.
std::map<std::string, std::vector<std::pair<int, int>>> VoucherChecks(const std::string& folder) {
    std::map<std::string, std::vector<std::pair<int, int>>> out;
    for (const auto& [path, doc] : VoucherCheckDocuments(folder)) {
        auto& corners = out[path];
        for (const LayoutField& f : doc.fields) corners.emplace_back(Packed(f.rec.top), Packed(f.rec.left));
    }
    return out;
}

class LiveLayoutDrag : public LiveSession {
protected:
    LiveLayoutDrag() : LiveSession("live-layout") {}

    // Looks at the display until it fits (at most a bounded number of times); the last look.
    DisplayPicture lookUntil(const std::function<bool(const DisplayPicture&)>& fits, bool* found) {
        DisplayPicture p;
        *found = false;
        for (int attempt = 0; attempt < 600 && !*found && !HasFailure(); ++attempt) {
            p = look();
            *found = fits(p);
        }
        return p;
    }

    // Starts the program on a virtual display with the sample company and
    // the editor on its voucher check (the test is skipped where it cannot
    // be). *r: the report of the editor's first screen.
    void startEditor(Report* r) {
        startAfterFirstStart({"xdotool", "xwd"}, "menu 15004 1\n",
                             [](const Report& x) { return x.title == "Voucher Check"; }, r, "the editor");
    }

    // Saves the form (Command-S), leaves the editor and then the program
    // (Command-Q each) and waits for the program to end well.
    void saveAndQuit() {
        Report r;
        ASSERT_TRUE(key("ctrl+s"));
        ASSERT_TRUE(key("ctrl+q"));
        ASSERT_TRUE(until([&](const Report& x) { return x.title != "Voucher Check"; }, &r, "the editor left"));
        quit();
    }

    // Chooses a menu's item with the pointer: pressed on the title, let go on the item.
    bool chooseItem(int menu, const std::string& text) {
        Report open;
        if (!moveTo(Middle(shownTitle(menu))) || !button("mousedown")) return false;
        if (!until([&](const Report& x) { return x.openMenu(menu) != nullptr; }, &open, "the menu did not open"))
            return false;
        const int item = open.menuItem(menu, text);
        EXPECT_GT(item, 0) << "no item " << text;
        if (item == 0 || !moveTo(Middle(open.menuItems.at({menu, item}).rect))) return false;
        if (!until([&](const Report& x) { return x.openMenu(menu) && x.openMenu(menu)->hilited == item; }, &open,
                   "the item was not highlighted under the pointer"))
            return false;
        return button("mouseup") &&
               until([](const Report& x) { return x.menus.empty(); }, &open, "the menu did not close");
    }
    // Where a menu's title is, by the last report.
    std::array<int, 4> shownTitle(int menu) {
        Report r;
        if (!ReadReport(report_, &r) || !r.titles.count(menu)) return {};
        return r.titles.at(menu);
    }
};

TEST_F(LiveLayoutDrag, AFieldDraggedWithTheRealPointerMovesAndIsSavedThere) {
    Report r;
    startEditor(&r);
    if (!started()) return;
    const auto formsBefore = VoucherChecks(home() + "/Documents");
    ASSERT_FALSE(formsBefore.empty());

    bool found = false;
    const DisplayPicture before = lookUntil(
        [&](const DisplayPicture& p) { return Ink(p, x0_, y0_, kAmountLeft, kAmountTop, kAmountRight, kAmountBottom) > 20; },
        &found);
    keep(before, "before-drag.png");
    ASSERT_TRUE(found) << "the net-pay amount is not where it is pressed (before-drag.png)";
    ASSERT_EQ(Ink(before, x0_, y0_, kAmountLeft + kMoveH, kAmountTop + kMoveV, kAmountRight + kMoveH,
                  kAmountBottom + kMoveV),
              0)
        << "the place it goes to is blank";

    // Pressed: the field is selected and its outline follows the pointer.
    const int h = x0_ + kPressH, v = y0_ + kPressV;
    ASSERT_TRUE(run({tool("xdotool"), "mousemove", std::to_string(h), std::to_string(v), "mousedown", "1"}));
    const DisplayPicture pressed = lookUntil([&](const DisplayPicture& p) { return Differ(p, before); }, &found);
    ASSERT_TRUE(found) << "nothing showed the press";
    ASSERT_TRUE(run({tool("xdotool"), "mousemove", std::to_string(h + kMoveH / 2), std::to_string(v + kMoveV / 2)}));
    ASSERT_TRUE(run({tool("xdotool"), "mousemove", std::to_string(h + kMoveH), std::to_string(v + kMoveV)}));
    // The outline drawn at the new place while the button is still down:
    // only then is the pointer let go, so the last move is not lost.
    const DisplayPicture dragging = lookUntil(
        [&](const DisplayPicture& p) {
            // Below where the outline passed halfway, around where it ends.
            const int top = kAmountTop + kMoveV + 3, bottom = kAmountBottom + kMoveV + 4;
            for (int y = top; y < bottom; ++y)
                for (int x = kAmountLeft + kMoveH - 4; x < kAmountRight + kMoveH + 4; ++x)
                    if (p.width == pressed.width && p.at(x0_ + x, y0_ + y) != pressed.at(x0_ + x, y0_ + y))
                        return true;
            return false;
        },
        &found);
    keep(dragging, "while-dragging.png");
    ASSERT_TRUE(found) << "the outline did not follow the pointer (while-dragging.png)";
    ASSERT_TRUE(run({tool("xdotool"), "mouseup", "1"}));

    // Let go: the amount is drawn at its new place and gone from the old one.
    const DisplayPicture after = lookUntil(
        [&](const DisplayPicture& p) {
            return Ink(p, x0_, y0_, kAmountLeft, kAmountTop, kAmountRight, kAmountBottom) == 0 &&
                   Ink(p, x0_, y0_, kAmountLeft + kMoveH, kAmountTop + kMoveV, kAmountRight + kMoveH,
                       kAmountBottom + kMoveV) > 20;
        },
        &found);
    keep(after, "after-drag.png");
    ASSERT_TRUE(found) << "the amount did not move (after-drag.png)";

    // Saved with Command-S, the editor left with Command-Q, then the program.
    saveAndQuit();
    if (HasFatalFailure()) return;

    // One field of the edited form moved by the drag, nothing else.
    const auto formsAfter = VoucherChecks(home() + "/Documents");
    int moved = 0;
    for (const auto& [path, corners] : formsBefore) {
        const auto it = formsAfter.find(path);
        ASSERT_NE(it, formsAfter.end()) << path;
        ASSERT_EQ(it->second.size(), corners.size()) << path;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            if (it->second[i] == corners[i]) continue;
            ++moved;
            EXPECT_EQ(it->second[i].first - corners[i].first, kMoveV) << path;
            EXPECT_EQ(it->second[i].second - corners[i].second, kMoveH) << path;
        }
    }
    EXPECT_EQ(moved, 1);
}

}  // namespace

namespace {

// The editor's menus and palette (resources/layout-editor.rez).
constexpr int kFieldsMenu = 5002, kFontMenu = 5004, kOptionsMenu = 60, kToolsWindow = 3999;
constexpr int kToolsItem = 6;  // Options: "Hide Tools" / "Show Tools"
constexpr int kCheckMark = 0x12;
// The box tool of the palette, in its content (local h, v).
constexpr int kBoxToolH = 12, kBoxToolV = 45;
// The image another program puts on the clipboard.
constexpr int kImageWidth = 40, kImageHeight = 30;

// Whether a window of that id is shown.
bool Shows(const Report& r, int id) {
    for (const Report::Shown& w : r.shown)
        if (w.id == id) return true;
    return false;
}

}  // namespace

// One start of the program for the live menus and the palette: a submenu
// hanging from the Fields menu opens beside its item and chooses (Options >
// Hide Tools, then Show Tools); the Font menu, built from the fonts the
// layer offers, opens and chooses a font, which is checked when it opens
// again; a click on the floating palette picks its tool, and the palette
// stays in front while the document keeps its activation; a picture another
// program put on the desktop's clipboard is added (where xclip is installed).
TEST_F(LiveLayoutDrag, SubmenusTheFontMenuThePaletteAndTheClipboardWorkWithTheRealPointer) {
    Report r;
    startEditor(&r);
    if (!started()) return;
    ASSERT_TRUE(r.titles.count(kFieldsMenu) && r.titles.count(kFontMenu)) << "the editor's menus are not in the bar";

    // Opens a menu of the bar with the button held; the report with it open.
    auto press = [&](int menu, Report* open) {
        return moveTo(Middle(r.titles.at(menu))) && button("mousedown") &&
               until([&](const Report& x) { return x.openMenu(menu) != nullptr; }, open,
                     "menu " + std::to_string(menu) + " did not open");
    };
    // Chooses Options > item through the Fields menu; the Options menu as it was shown.
    auto chooseOption = [&](int item, Report* shown) {
        Report open;
        if (!press(kFieldsMenu, &open)) return false;
        const int options = open.menuItem(kFieldsMenu, "Options");
        EXPECT_GT(options, 0) << "no Options item in the Fields menu";
        if (options == 0) return false;
        if (!moveTo(Middle(open.menuItems.at({kFieldsMenu, options}).rect))) return false;
        if (!until([&](const Report& x) { return x.openMenu(kOptionsMenu) != nullptr; }, &open,
                   "the Options submenu did not open beside its item"))
            return false;
        // Beside its item, to the right of the Fields menu.
        EXPECT_GE(open.openMenu(kOptionsMenu)->box[0], open.openMenu(kFieldsMenu)->box[2] - 4);
        if (!moveTo(Middle(open.menuItems.at({kOptionsMenu, item}).rect))) return false;
        if (!until([&](const Report& x) { return x.openMenu(kOptionsMenu) && x.openMenu(kOptionsMenu)->hilited == item; },
                   shown, "the submenu's item was not highlighted under the pointer"))
            return false;
        return button("mouseup");
    };

    // The palette is shown with the editor.
    ASSERT_TRUE(Shows(r, kToolsWindow)) << "the tools palette is not shown";
    Report open;
    ASSERT_TRUE(chooseOption(kToolsItem, &open));
    keep(look(), "submenu.png");
    EXPECT_EQ(open.menuItems.at({kOptionsMenu, kToolsItem}).text, "Hide Tools");
    ASSERT_TRUE(until([&](const Report& x) { return x.menus.empty() && !Shows(x, kToolsWindow); }, &r,
                      "Hide Tools did not hide the palette"));
    ASSERT_TRUE(chooseOption(kToolsItem, &open));
    EXPECT_EQ(open.menuItems.at({kOptionsMenu, kToolsItem}).text, "Show Tools");
    ASSERT_TRUE(until([&](const Report& x) { return x.menus.empty() && Shows(x, kToolsWindow); }, &r,
                      "Show Tools did not show the palette again"));

    // The Font menu: a font not checked yet, chosen with the real pointer.
    ASSERT_TRUE(press(kFontMenu, &open));
    int chosen = 0;
    for (const auto& [key, item] : open.menuItems)
        if (key.first == kFontMenu && item.mark == 0 && item.rect[3] < 760 && item.rect[3] > item.rect[1])
            chosen = key.second;
    ASSERT_GT(chosen, 0) << "no font to choose in the Font menu";
    const std::string font = open.menuItems.at({kFontMenu, chosen}).text;
    ASSERT_TRUE(moveTo(Middle(open.menuItems.at({kFontMenu, chosen}).rect)));
    ASSERT_TRUE(until([&](const Report& x) { return x.openMenu(kFontMenu) && x.openMenu(kFontMenu)->hilited == chosen; },
                      &open, "the font was not highlighted under the pointer"));
    keep(look(), "font-menu.png");
    ASSERT_TRUE(button("mouseup"));
    ASSERT_TRUE(until([&](const Report& x) { return x.menus.empty(); }, &r, "the Font menu did not close"));
    // Open again: the chosen font alone is checked; let go on the title, nothing is chosen.
    ASSERT_TRUE(press(kFontMenu, &open));
    for (const auto& [key, item] : open.menuItems) {
        if (key.first != kFontMenu) continue;
        EXPECT_EQ(item.mark, item.text == font ? kCheckMark : 0) << item.text;
    }
    ASSERT_TRUE(button("mouseup"));
    ASSERT_TRUE(until([&](const Report& x) { return x.menus.empty(); }, &r, "the Font menu did not close"));

    // The palette: in front of the document, a click picks the box tool and
    // the document stays the active window.
    ASSERT_FALSE(r.shown.empty());
    ASSERT_EQ(r.shown.front().id, kToolsWindow) << "the palette is not in front";
    const Report::Shown palette = r.shown.front();
    const auto document = std::find_if(r.shown.begin(), r.shown.end(), [](const Report::Shown& w) { return !w.floating; });
    ASSERT_NE(document, r.shown.end());
    ASSERT_TRUE(document->hilited);
    const std::string documentTitle = document->title;
    bool found = false;
    const DisplayPicture before = look();
    const std::pair<int, int> tool{palette.content[0] + kBoxToolH, palette.content[1] + kBoxToolV};
    ASSERT_TRUE(moveTo(tool) && button("click"));
    const DisplayPicture picked = lookUntil(
        [&](const DisplayPicture& p) {
            for (int y = palette.content[1]; y < palette.content[3]; ++y)
                for (int x = palette.content[0]; x < palette.content[2]; ++x)
                    if (p.width == before.width && p.at(x0_ + x, y0_ + y) != before.at(x0_ + x, y0_ + y)) return true;
            return false;
        },
        &found);
    keep(picked, "palette.png");
    ASSERT_TRUE(found) << "the palette did not show the tool picked (palette.png)";
    ASSERT_TRUE(until(
        [&](const Report& x) {
            return !x.shown.empty() && x.shown.front().id == kToolsWindow && x.shown.size() > 1 &&
                   x.title == documentTitle;
        },
        &r, "the palette did not stay in front of the document"));
    for (const Report::Shown& w : r.shown) {
        if (w.title != documentTitle) continue;
        EXPECT_TRUE(w.hilited) << "the click on the palette took the document's activation";
    }

    // The desktop clipboard, with xclip as the other program: a PNG it puts
    // there reaches the scrap as a picture and Fields > Add Picture adds it.
    const std::string xclip = FindOnPath("xclip");
    const auto formsBefore = VoucherCheckDocuments(home() + "/Documents");
    if (!xclip.empty()) {
        const std::string png = home() + "/other-program.png";
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kImageWidth, kImageHeight);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 5, 5, 20, 10);
        cairo_fill(cr);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(image, png.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(image);
        other_ = Spawn({xclip, "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png},
                       {{"DISPLAY", display_}}, home() + "/xclip-in.txt");
        ASSERT_TRUE(until([](const Report& x) { return std::find(x.scrap.begin(), x.scrap.end(), "PICT") != x.scrap.end(); },
                          &r, "the picture another program put on the clipboard did not reach the scrap"));
        ASSERT_TRUE(chooseItem(kFieldsMenu, "Add Picture"));
        keep(look(), "pasted-picture.png");
    }

    saveAndQuit();
    if (HasFatalFailure() || xclip.empty()) return;
    // One picture more in the saved form: the other program's image, at its size.
    for (const auto& [path, doc] : VoucherCheckDocuments(home() + "/Documents")) {
        const auto old = formsBefore.find(path);
        ASSERT_NE(old, formsBefore.end()) << path;
        std::vector<const LayoutField*> added;
        for (std::size_t i = old->second.fields.size(); i < doc.fields.size(); ++i) added.push_back(&doc.fields[i]);
        if (added.empty()) continue;
        ASSERT_EQ(added.size(), 1u) << path;
        const std::vector<uint8_t>& pict = added.front()->picture;
        ASSERT_GE(pict.size(), 10u);
        EXPECT_EQ((pict[6] << 8 | pict[7]) - (pict[2] << 8 | pict[3]), kImageHeight);
        EXPECT_EQ((pict[8] << 8 | pict[9]) - (pict[4] << 8 | pict[5]), kImageWidth);
        return;
    }
    ADD_FAILURE() << "the picture from the clipboard was not added to the form";
}
