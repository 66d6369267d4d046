// Text fields, dialog keys and focus in the program's window on a virtual
// display (Xvfb), typed into with the display's own keyboard and pointer
// (xdotool) as a person types: the Company tab's state-ID cells take the
// typing while the company's name stays as it was; a one-line field typed
// past its width scrolls sideways; in Bank Info Return starts a line of the
// bank's address and Enter is OK; typed faster than the program draws, no
// character before a Command key is lost; Command-A, C and V work in a dialog; a new
// employee starts in the name and a clicked field's text is replaced by the
// typing; Command-Q quits from the Payroll Items tab. What a field holds is
// read through the clipboard (Command-C, then xclip), since the program's
// report names no field texts. Pictures of the display are kept in the
// screens folder (live-text-fields).
//
// Skipped, saying why, where Xvfb, xdotool, xwd or xclip is missing. Nothing
// sleeps: every step waits for the program's report of its screen (a watch of
// its folder, with a bound) before the next one.
#include <gtest/gtest.h>

#include <array>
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
constexpr int kContactCaption = 22;  // Company tab: "Contact:"; its field right of it, 113 wide
constexpr int kContactWidth = 113;
constexpr std::pair<int, int> kBankInfoIcon{231, 112};  // Company tab, the program's screen
constexpr int kBankInfoDialog = 10511;
constexpr int kRouting = 10, kAccount = 11;  // dialog 10511: the routing and account numbers
constexpr int kNewEmployeeName = 20, kNewEmployeePayRate = 40;  // Employees tab
// A wait for what a fault would never show ends sooner than a step's.
constexpr int kShortQuiet = 20;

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
    // The Company tab's contact field, right of its caption.
    static std::array<int, 4> ContactBox(const Report& r) {
        const auto& caption = r.items.at(kContactCaption);
        return {caption[2] + 1, caption[1] - 2, caption[2] + 1 + kContactWidth, caption[3]};
    }
    static std::pair<int, int> ContactField(const Report& r) { return Middle(ContactBox(r)); }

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

    // Opens Bank Info by its icon on the Company tab; *r: the dialog's report.
    bool openBankInfo(Report* r) {
        return click(*r, kBankInfoIcon) &&
               until([](const Report& x) { return x.frontID == kBankInfoDialog; }, r, "Bank Info");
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

// A one-line field typed past its width keeps the text on its line and
// scrolls it sideways so that the caret stays in view: the end of the text
// shows at the field's right, where a text wrapped onto lines below would
// leave the line blank after its first words. The whole text is kept.
TEST_F(LiveTextFields, AOneLineFieldTypedPastItsWidthScrollsSidewaysAndKeepsTheWholeText) {
    Report r;
    start("click at 46 47\n", &r);
    if (!started()) return;
    ASSERT_TRUE(r.texts.count(kContactCaption));
    ASSERT_EQ(r.texts.at(kContactCaption), "Contact:");
    const std::array<int, 4> box = ContactBox(r);
    // Past the first words of the text, to the field's right edge.
    const auto tailInk = [&](const Report& x) {
        ScreenPicture p;
        return ReadPNG(x.png, &p) ? Ink(p, 0, 0, box[0] + 60, box[1] + 3, box[2] - 4, box[3] - 3) : -1;
    };
    ASSERT_EQ(tailInk(r), 0) << "the contact is not empty";

    const std::string contact = "Jane Q Accounts-Payable-Office";
    ASSERT_TRUE(click(r, ContactField(r)));
    ASSERT_TRUE(type(contact));
    const bool scrolled = until([&](const Report& x) { return tailInk(x) > 20; }, &r,
                                "the end of the contact at the field's right", kShortQuiet);
    keep("contact-typed-past-its-width.png");
    ASSERT_TRUE(scrolled);

    // A click into the field from another selects its whole text; Command-C copies it.
    ASSERT_TRUE(click(r, NameField(r)));
    ASSERT_TRUE(click(r, ContactField(r)));
    ASSERT_TRUE(key("ctrl+c"));
    ASSERT_TRUE(clipboardHolds(contact, &r));
    quit();
    EXPECT_TRUE(Saved(contact)) << "the contact was not saved whole";
}

// In Bank Info's four-line "Bank name and address" Return starts a line and
// the dialog stays; Enter presses OK. The company's own fields get none of
// the typing, and the address is kept as typed.
TEST_F(LiveTextFields, InTheBanksAddressReturnStartsALineAndEnterIsOK) {
    Report r;
    start("click at 46 47\n", &r);
    if (!started()) return;
    ASSERT_TRUE(openBankInfo(&r));
    // The address is selected as the dialog opens: the typing replaces it.
    ASSERT_TRUE(type("First Bank"));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(type("1 Main St"));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(type("Springfield"));
    ASSERT_TRUE(key("ctrl+a ctrl+c"));
    ASSERT_TRUE(clipboardHolds("First Bank\n1 Main St\nSpringfield", &r));
    EXPECT_EQ(r.frontID, kBankInfoDialog) << "Return closed the dialog";
    keep("bank-address-three-lines.png");

    ASSERT_TRUE(key("KP_Enter"));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the Company tab after Enter"));
    // The name had the caret before: a click into it from another field selects it all.
    ASSERT_TRUE(click(r, ContactField(r)));
    ASSERT_TRUE(click(r, NameField(r)));
    ASSERT_TRUE(key("ctrl+c"));
    ASSERT_TRUE(clipboardHolds("Sample Company", &r));

    // Opened again, the dialog shows the address kept (selected as it opens).
    ASSERT_TRUE(openBankInfo(&r));
    ASSERT_TRUE(key("ctrl+c"));
    ASSERT_TRUE(clipboardHolds("First Bank\n1 Main St\nSpringfield", &r));
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the Company tab after Cancel"));
    quit();
}

// Typed faster than the program draws, with Command-A and Command-C pressed
// at once after the last character: every character is in the field, in the
// order typed, before the Command keys take it (the last ones are not taken
// for Command keys of their own).
TEST_F(LiveTextFields, TypedFasterThanTheProgramDrawsNothingBeforeACommandKeyIsLost) {
    Report r;
    start("click at 46 47\n", &r);
    if (!started()) return;
    ASSERT_TRUE(openBankInfo(&r));
    // The address is selected as the dialog opens: the typing replaces it.
    const std::string bank = "Second National Bank of Springfield";
    ASSERT_TRUE(typeThenKeys(bank, {"ctrl+a", "ctrl+c"}));
    ASSERT_TRUE(clipboardHolds(bank, &r));
    ASSERT_TRUE(typeThenKeys("Riverside Savings 250", {"ctrl+a", "ctrl+c"}));
    ASSERT_TRUE(clipboardHolds("Riverside Savings 250", &r));
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the Company tab after Cancel"));
    quit();
}

// A dialog run by the shared modal loop takes the edit keys: Command-A
// selects a field's text so that the typing replaces it ("12.5", then 25
// gives 25, not 12.525); Command-C and Command-V copy from one field into
// another.
TEST_F(LiveTextFields, InADialogCommandASelectsAndCopyAndPasteGoBetweenFields) {
    Report r;
    start("click at 46 47\n", &r);
    if (!started()) return;
    ASSERT_TRUE(openBankInfo(&r));
    ASSERT_TRUE(clickItem(r, kRouting));
    ASSERT_TRUE(key("ctrl+a"));
    ASSERT_TRUE(type("12.5"));
    ASSERT_TRUE(key("ctrl+a"));
    ASSERT_TRUE(type("25"));
    ASSERT_TRUE(key("ctrl+a ctrl+c"));
    ASSERT_TRUE(clipboardHolds("25", &r));

    ASSERT_TRUE(clickItem(r, kAccount));
    ASSERT_TRUE(key("ctrl+a ctrl+v"));
    ASSERT_TRUE(type("9"));
    ASSERT_TRUE(key("ctrl+a ctrl+c"));
    ASSERT_TRUE(clipboardHolds("259", &r));
    keep("bank-info-pasted.png");
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the Company tab after Cancel"));
    quit();
}

// A new employee's form starts with the caret in the name; a click into the
// pay rate selects its "0.00", so that the rate typed replaces it (Command-A
// and Command-C copy each field's text to the clipboard): Tab takes
// the rate without the warning an employee's changed annual amount brings
// (a new one had none; a rate typed after the "0.00" would be refused), and
// Command-S saves the employee.
TEST_F(LiveTextFields, ANewEmployeeStartsInTheNameAndTheRateTypedReplacesTheZero) {
    Report r;
    start("click at 169 47\nwait window \"Sample Company [ Employees ]\"\n", &r);
    if (!started()) return;
    ASSERT_TRUE(key("ctrl+n"));
    ASSERT_TRUE(type("Dana Whitfield"));
    const std::array<int, 4> name = r.items.at(kNewEmployeeName);
    ASSERT_TRUE(until(
        [&](const Report& x) {
            ScreenPicture p;
            return ReadPNG(x.png, &p) && Ink(p, 0, 0, name[0] + 2, name[1] + 2, name[2] - 2, name[3] - 2) > 30;
        },
        &r, "the name typed into the name field", kShortQuiet));
    ASSERT_TRUE(key("ctrl+a ctrl+c"));
    ASSERT_TRUE(clipboardHolds("Dana Whitfield", &r));
    ASSERT_TRUE(clickItem(r, kNewEmployeePayRate));
    ASSERT_TRUE(type("22.00"));
    ASSERT_TRUE(key("ctrl+a ctrl+c"));
    ASSERT_TRUE(clipboardHolds("22.00", &r));
    ASSERT_TRUE(key("Tab"));
    // A new employee had no annual amount for the rate to change: no warning
    // comes, and Command-S reaches the tab at once.
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the Employees tab still"));
    keep("new-employee-typed.png");
    ASSERT_TRUE(key("ctrl+s"));
    ASSERT_TRUE(until(
        [](const Report& x) {
            return x.kind == "alert" && x.texts.count(2) && x.texts.at(2).find("Whitfield, Dana") != std::string::npos;
        },
        &r, "the new employee saved", kShortQuiet));
    ASSERT_TRUE(clickItem(r, 1));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the Employees tab again"));
    quit();
}

// On the Payroll Items tab Command-Q reaches the menus and quits, as on the
// other tabs.
TEST_F(LiveTextFields, OnThePayrollItemsTabCommandQQuits) {
    Report r;
    start("click at 258 47\nwait window \"Sample Company [ Payroll Items ]\"\n", &r);
    if (!started()) return;
    keep("payroll-items.png");
    ASSERT_TRUE(key("ctrl+q"));
    EXPECT_EQ(ended(kShortQuiet), 0) << "Command-Q did not quit\n" << output();
}

}  // namespace
