// Choosing a check register when the current one cannot be opened: the
// choices are the registers of the register menu, from its seventh item on.
#include <gtest/gtest.h>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "ui/CustomLists.h"
#include "tests/support/ScratchHome.h"

namespace {

class ChooseRegister : public ScratchHome {};

constexpr SmallInt kRowHeight = 11;  // rows of a plain list

TEST_F(ChooseRegister, TheChoicesAreTheRegisterMenusRegisters) {
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    // The register menu (73) and, in the slot before it, the size menu.
    MenuRef registers = NewMenu(73, Str255("Registers"));
    for (int i = 0; i < 6; ++i) AppendMenu(registers, Str255("(-"));
    AppendMenu(registers, Str255("Operating"));
    AppendMenu(registers, Str255("Payroll Account"));
    MenuRef sizes = NewMenu(66, Str255("Size"));
    for (const char* size : {"9", "10", "12", "14", "18", "24", "36", "48"}) AppendMenu(sizes, Str255(size));
    GLOBALVARIABLES_THEMENU[10] = registers;
    GLOBALVARIABLES_THEMENU[9] = sizes;

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    SmallInt rows = -1;
    user.waitDialog(689).then([&] {
        DialogPtr dialog = GetDialogFromWindow(user.frontWindow());
        ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, 4);
        ASSERT_NE(list, nullptr);
        rows = list->dataBounds.bottom;
    });
    // A click on the second row, then OK.
    user.clickItemAt(4, Point{SmallInt(kRowHeight + kRowHeight / 2), 10}).clickItem(1);
    EXPECT_TRUE(SETPRINTUNIT_HANDLEBADLEDGER());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(rows, 2);
    EXPECT_EQ((**TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS)).fileNames[kFileRegister].utf8(),
              "Payroll Account");

    GLOBALVARIABLES_THEMENU[9] = GLOBALVARIABLES_THEMENU[10] = nullptr;
    DisposeMenu(registers);
    DisposeMenu(sizes);
    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
}

}  // namespace
