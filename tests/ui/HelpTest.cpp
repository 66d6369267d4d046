// The older help window: its size kept in "Pay Defaults" (never in another
// resource file), the keys that scroll it, its plain-text save written whole,
// and the alerts when its file or topic is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "tests/app/DefaultsHome.h"
#include "tests/support/Screens.h"
#include "ui/Help.h"

namespace {

class OlderHelp : public DefaultsHome {
protected:
    void SetUp() override {
        DefaultsHome::SetUp();
        // A topic of 60 lines, plain.
        for (int k = 1; k <= 60; ++k) text += "Line " + std::to_string(k) + " of the help.\r";
        const Str255 name(kOlderHelpFileName);
        HCreateResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0], name);
        const SmallInt ref =
            HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0], name, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        UseResFile(ref);
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(*h, text.data(), text.size());
        AddResource(h, FourCC("TEXT"), 165, Str255());
        WriteResource(h);
        CloseResFile(ref);
    }
    // The size stored in "Pay Defaults" (height, width); (0, 0) when none.
    Point storedSize() {
        const SmallInt ref =
            HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kPayDefaultsName), fsRdPerm);
        EXPECT_GT(ref, 0);
        UseResFile(ref);
        Handle h = Get1Resource(FourCC("HpPf"), 129);
        Point size{0, 0};
        if (h && GetHandleSize(h) == 4) {
            const auto* b = reinterpret_cast<const uint8_t*>(*h);
            size = Point{SmallInt(b[0] << 8 | b[1]), SmallInt(b[2] << 8 | b[3])};
            ResID id = 0;
            ResType type = 0;
            Str255 resName;
            GetResInfo(h, &id, &type, resName);
            EXPECT_EQ(resName, "Help Prefs");
        }
        CloseResFile(ref);
        return size;
    }
    std::string lastAlertText() const {
        const auto* a = user.lastAlert();
        return a && !a->texts.empty() ? a->texts.front() : std::string();
    }
    Rect windowSize() {
        Rect r{};
        GetWindowPortBounds(GetDialogWindow(GLOBALVARIABLES_HELPWINDOW), &r);
        return r;
    }
    std::string text;
};

// First use: 417 by 247; the size is kept when the window closes, and the
// keys scroll by lines and by pages within the range.
TEST_F(OlderHelp, OpensAtItsFirstSizeAndKeepsItsSize) {
    user.waitDialog(171).then([&] {
        EXPECT_EQ(windowSize().right, 417);
        EXPECT_EQ(windowSize().bottom, 247);
        EXPECT_GT(GetControlMaximum(GLOBALVARIABLES_HELPVSCROLL), 10);
        EXPECT_EQ(GetControlValue(GLOBALVARIABLES_HELPVSCROLL), 0);
    });
    user.key("pagedown").then([&] { EXPECT_EQ(GetControlValue(GLOBALVARIABLES_HELPVSCROLL), 10); });
    user.key("end").then([&] {
        EXPECT_EQ(GetControlValue(GLOBALVARIABLES_HELPVSCROLL), GetControlMaximum(GLOBALVARIABLES_HELPVSCROLL));
    });
    user.key("pagedown").then([&] {
        EXPECT_EQ(GetControlValue(GLOBALVARIABLES_HELPVSCROLL), GetControlMaximum(GLOBALVARIABLES_HELPVSCROLL));
    });
    user.key("home").then([&] { EXPECT_EQ(GetControlValue(GLOBALVARIABLES_HELPVSCROLL), 0); });
    user.screenshot(testsupport::ScreensFolder("help") + "/older-help-window.png");
    user.growWindow(-200, -200).then([&] {
        EXPECT_EQ(windowSize().right, 417);
        EXPECT_EQ(windowSize().bottom, 150);
    });
    user.key("escape");
    HELP_BRINGUPHELP(nullptr, 0, true, -165);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GLOBALVARIABLES_HELPWINDOW, nullptr);
    const Point kept = storedSize();
    EXPECT_EQ(kept.v, 150);
    EXPECT_EQ(kept.h, 417);
}

// A size taller or wider than the screen allows opens at 455 or 663.
TEST_F(OlderHelp, AStoredSizeBeyondTheScreenIsBounded) {
    user.waitDialog(171).growWindow(2000, 2000).key("escape");
    HELP_BRINGUPHELP(nullptr, 0, true, 165);
    ASSERT_TRUE(user.finished());
    const SmallInt ref =
        HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kPayDefaultsName), fsRdWrPerm);
    UseResFile(ref);
    Handle h = Get1Resource(FourCC("HpPf"), 129);
    ASSERT_NE(h, nullptr);
    const uint8_t big[4] = {0x7F, 0x00, 0x7F, 0x00};
    std::memcpy(*h, big, 4);
    ChangedResource(h);
    WriteResource(h);
    CloseResFile(ref);
    user.waitDialog(171).then([&] {
        EXPECT_EQ(windowSize().bottom, 455);
        EXPECT_EQ(windowSize().right, 663);
    });
    user.key("cmd-w");
    HELP_BRINGUPHELP(nullptr, 0, true, 165);
    EXPECT_TRUE(user.finished());
}

// Without "Pay Defaults" the window still opens and closes, and its size goes
// into no other resource file.
TEST_F(OlderHelp, ClosingWithoutPayDefaultsWritesNothingElsewhere) {
    FSSpec defaults{};
    FSMakeFSSpec(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kPayDefaultsName), &defaults);
    ASSERT_EQ(FSpDelete(&defaults), noErr);
    const Str255 other("Other Resources");
    HCreateResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0], other);
    const SmallInt current = HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0], other, fsRdWrPerm);
    ASSERT_GT(current, 0);
    UseResFile(current);
    user.waitDialog(171).key("escape");
    HELP_BRINGUPHELP(nullptr, 0, true, 165);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(CurResFile(), current);
    EXPECT_EQ(Count1Resources(FourCC("HpPf")), 0);
    CloseResFile(current);
}

// A missing file or topic is told and leaves no window open.
TEST_F(OlderHelp, AMissingFileOrTopicIsTold) {
    user.waitAlert().alertButton(1);
    HELP_BRINGUPHELP(nullptr, 0, true, 999);
    EXPECT_EQ(lastAlertText(), "Can't access the help screen, sorry.");
    EXPECT_EQ(GLOBALVARIABLES_HELPWINDOW, nullptr);

    FSSpec file{};
    FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0], Str255(kOlderHelpFileName), &file);
    ASSERT_EQ(FSpDelete(&file), noErr);
    user.waitAlert().alertButton(1);
    HELP_BRINGUPHELP(nullptr, 0, true, 165);
    EXPECT_EQ(lastAlertText(), "Can't open \"Duridad 10 Irad\", which must be in the same folder as Varezev, or in "
                               "the \"Defaults ƒ\" folder.");
    EXPECT_EQ(GLOBALVARIABLES_HELPWINDOW, nullptr);
    EXPECT_TRUE(user.finished());
}

// Save writes the plain characters, replacing a file of that name whole,
// and says where it wrote them.
TEST_F(OlderHelp, SaveReplacesTheFileWithThePlainText) {
    const std::string path = home() + "/Documents/Varezev Help";
    user.waitDialog(171).clickItem(7).answerSave(path).alertButton(1);
    user.then([&] {
        EXPECT_EQ(readFile("Documents/Varezev Help"), text);
        EXPECT_EQ(lastAlertText(), "The help text was written: \"Varezev Help\" in the folder \"" +
                                       platform::PathOfDirID(platform::DirIDOfPath(home() + "/Documents")) + "\".");
        writeFile("Documents/Varezev Help", text + "older contents that are longer");
    });
    user.clickItem(7).answerSave(path).alertButton(1).key("escape");
    HELP_BRINGUPHELP(nullptr, 0, true, 165);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(readFile("Documents/Varezev Help"), text);
    FInfo info{};
    FSSpec spec{};
    FSMakeFSSpec(0, platform::DirIDOfPath(home() + "/Documents"), Str255("Varezev Help"), &spec);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("TEXT"));
    EXPECT_EQ(info.fdCreator, FourCC("ttxt"));
}

// Opened from a modal dialog (a dialog's Help button), the help window comes
// in front of it, active, and its buttons work: Save writes the text. Closed,
// the dialog is in front again.
TEST_F(OlderHelp, OpenedFromAModalDialogItIsInFrontAndItsButtonsWork) {
    DialogPtr caller = GetNewDialog(999, nullptr, kFirstWindowOfClass);
    ASSERT_NE(caller, nullptr);
    ShowWindow(GetDialogWindow(caller));
    SelectWindow(GetDialogWindow(caller));
    ASSERT_TRUE(platform::IsModalLayerWindow(GetDialogWindow(caller)));
    const std::string path = home() + "/Documents/Varezev Help";
    bool inFront = false, active = false;
    user.waitDialog(171)
        .then([&] {
            WindowPtr help = GetDialogWindow(GLOBALVARIABLES_HELPWINDOW);
            inFront = FrontNonFloatingWindow() == help;
            active = IsWindowHilited(help) && !IsWindowHilited(GetDialogWindow(caller));
        })
        .clickItem(7)
        .answerSave(path)
        .alertButton(1)
        .key("escape");
    HELP_BRINGUPHELP(caller, 0, true, 165);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(active);
    EXPECT_EQ(readFile("Documents/Varezev Help"), text);
    EXPECT_EQ(FrontNonFloatingWindow(), GetDialogWindow(caller));
    DisposeDialog(caller);
}

}  // namespace
