// File > Restore… into the open company while the Employees tab shows an
// employee whose file the restore puts back: the tab then shows the restored
// file, a later save writes nothing the screen held before, and the person is
// told what was restored.
#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/BackupRestoreRestore.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001;
constexpr SmallInt kSaveItem = 3, kQuitItem = 20, kBackupItem = 18, kRestoreItem = 19;
constexpr SmallInt kRestoreDialog = 11115, kNameHeaderItem = 18, kPhoneItem = 25;
constexpr const char* kCarterFile = "Documents/Zeruvu Varezev/Sample Company/Employee Files ƒ/Carter, James";

class RestoreOnScreen : public ProgramRun {
protected:
    static std::string Text(SmallInt item) { return utilities::DialogItemString(EZDialog(), item).utf8(); }
    // The screen point of the restore window's row that lists the member
    // named (the list, item 7, is drawn by the window: rows are clicked).
    Point RestoreRow(const std::string& name) {
        int row = 0;
        for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = (**TypedHandle<RestoreRec>(h)).next, ++row)
            if ((**TypedHandle<RestoreRec>(h)).name.utf8() == name) break;
        DialogPtr dialog = GetDialogFromWindow(user.frontWindow());
        Rect list = platform::DialogItemRect(dialog, 7);
        if (list.left > 8192) OffsetRect(&list, -16384, 0);  // where a hidden item is kept
        Point p{SmallInt(list.top + row * 11 + 5), SmallInt(list.left + 40)};
        SetPortWindowPort(user.frontWindow());
        LocalToGlobal(&p);
        return p;
    }
};

TEST_F(RestoreOnScreen, TheEmployeesTabShowsTheRestoredFileAndASaveKeepsIt) {
    FirstStart();
    std::string phone, backedUp;
    user.setIdleLimit(1 << 20);  // the status dialogs look for an event at each file
    Steps({
        [&] { clickRow(RowOf("Carter, James")); },
        [&] {
            ASSERT_EQ(Text(20), "James Carter");
            phone = Text(kPhoneItem);
            backedUp = readFile(kCarterFile);
            user.menu(kFileMenu, kBackupItem).alertButton(1).waitWindowStarting("Sample Company");  // "The backup was written…"
        },
        [&] {
            user.clickItem(kPhoneItem).type("(312) 555-0199");
            user.menu(kFileMenu, kSaveItem);
            user.waitAlert().alertButton(1);  // "The employee file of Carter, James was written: …"
        },
        [&] {
            ASSERT_FALSE(readFile(kCarterFile) == backedUp) << "the change was saved";
            user.menu(kFileMenu, kRestoreItem);
            user.waitDialog(kRestoreDialog).clickItem(kNameHeaderItem);  // sorted by name
        },
        [&] {
            user.clickAt(RestoreRow("Carter, James")).clickItem(1);
            user.waitAlert().alertButton(1);  // what was restored
        },
        [&] {
            EXPECT_TRUE(readFile(kCarterFile) == backedUp) << "the backup's file is back";
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees);
            EXPECT_EQ(Text(20), "James Carter");
            EXPECT_EQ(Text(kPhoneItem), phone) << "the tab shows the restored file";
            EXPECT_FALSE(TheTabData().changed);
            // One more change typed and saved: what is written is the
            // restored file with that change, never the old screen.
            user.clickItem(22).type("Chicago");
            user.menu(kFileMenu, kSaveItem);
            user.waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_EQ(Text(kPhoneItem), phone);
            const std::string saved = readFile(kCarterFile);
            EXPECT_NE(saved.find("Chicago"), std::string::npos);
            EXPECT_EQ(saved.find("555-0199"), std::string::npos);
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
    bool told = false;
    for (const auto& a : platform::ShownAlerts())
        for (const std::string& t : a.texts)
            told |= t.find("Restored ") == 0 && t.find("\"Carter, James\"") != std::string::npos;
    EXPECT_TRUE(told) << "the person is told what was restored";
}

}  // namespace
