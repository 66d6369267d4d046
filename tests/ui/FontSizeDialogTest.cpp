#include <gtest/gtest.h>

#include <string>

#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"
#include "ui/FontSizeDialog.h"

namespace {

using platform::ScriptedUser;

constexpr SmallInt kFontSizeDialog = 141;
const char* const kSizeMessage =
    "Please restrict yourself to the size range of 5 to 254 points (although the range 7 to 14 would probably work "
    "best.)";

class FontSizeDialog : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
};

TEST_F(FontSizeDialog, ShowsTheSizeSelectedSoTypingReplacesIt) {
    SmallInt size = 12;
    user.waitDialog(kFontSizeDialog).expectItemText(4, "12").type("18").key("return");
    EXPECT_TRUE(GetAnotherFontSize(size));
    EXPECT_EQ(size, 18);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(platform::ShownAlerts().empty());
    EXPECT_EQ(user.describeScreen(), "no window on screen");
}

// Each entry is typed over the field and confirmed with OK; a refused one
// brings the message, leaves the dialog open with the entry as typed, and is
// followed by Cancel.
TEST_F(FontSizeDialog, SizesFrom5To254AreAccepted) {
    struct Case {
        const char* typed;
        bool accepted;
        SmallInt size;  // afterwards
    };
    const Case cases[] = {
        {"5", true, 5},     {"254", true, 254}, {"9", true, 9},          {"4", false, 10},
        {"255", false, 10}, {"", false, 10},    {"-12", false, 10},      {"0", false, 10},
        // A long run of digits is far too large, not a number wrapped round into range.
        {"4294967308", false, 10},
        // Only digits: no character is taken for a digit by its low bits.
        {"1e", false, 10},  {"12abc", false, 10}, {"1,2,3", false, 10}, {"12.345", false, 10},
        {"--1", false, 10}, {"1e5", false, 10},   {"0x10", false, 10},  {"99999999999", false, 10},
        {" ", false, 10},   {" 12 ", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t alerts = platform::ShownAlerts().size();
        SmallInt size = 10;
        user.clear();
        user.waitDialog(kFontSizeDialog).key("cmd-a").key("backspace").type(c.typed).clickItem(1);
        if (!c.accepted) {
            user.alertButton(1).expectDialog(kFontSizeDialog).expectItemText(4, c.typed).clickItem(2);
        }
        EXPECT_EQ(GetAnotherFontSize(size), c.accepted);
        EXPECT_EQ(size, c.size);
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(platform::ShownAlerts().size(), alerts + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            const platform::ShownAlert* a = user.lastAlert();
            EXPECT_EQ(a->alertID, 1045);
            EXPECT_EQ(a->kind, kAlertStopAlert);
            EXPECT_EQ(a->texts.front(), kSizeMessage);
        }
    }
}

TEST_F(FontSizeDialog, AFixedEntryIsTakenAfterARefusal) {
    SmallInt size = 12;
    user.waitDialog(kFontSizeDialog).key("cmd-a").type("300").clickItem(1).alertButton(1);
    user.key("cmd-a").type("24").clickItem(1);
    EXPECT_TRUE(GetAnotherFontSize(size));
    EXPECT_EQ(size, 24);
    EXPECT_TRUE(user.finished());
}

}  // namespace
