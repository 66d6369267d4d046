// A main window for the menu tests: the menu bar built by the program, the
// main window (dialog 600) in front with a tab-data record, an employee list
// and, when asked, an active text field. The tab is set through the mode
// number alone.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"

class MenuFixture : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        MAINMENUS_NEWMSETUP();
        ASSERT_NE(GLOBALVARIABLES_NEWP7MENUS[1], nullptr);
        openMainWindow();
    }
    void TearDown() override {
        // What the tests put into the tab: its active field and its first tab menu.
        if (GLOBALVARIABLES_EZDATAHANDLE) {
            tab().activeText = nullptr;
            if (tab().menus[0]) DisposeMenu(tab().menus[0]);
            tab().menus[0] = nullptr;
        }
        if (GLOBALVARIABLES_EZDATAHANDLE) DisposeHandle(GLOBALVARIABLES_EZDATAHANDLE);
        GLOBALVARIABLES_EZDATAHANDLE = nullptr;
        for (TEHandle te : madeFields()) TEDispose(te);
        madeFields().clear();
        if (GLOBALVARIABLES_EZEMPLIST) LDispose(GLOBALVARIABLES_EZEMPLIST);
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        ScratchHome::TearDown();
    }

    void openMainWindow() {
        DialogPtr dialog = GetNewDialog(600, nullptr, reinterpret_cast<WindowPtr>(-1));
        ASSERT_NE(dialog, nullptr);
        GLOBALVARIABLES_EZWINDOW = dialog;
        ShowWindow(EZWindow());
        SelectWindow(EZWindow());
        GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
        tab().title = Str255("Untitled");
        GLOBALVARIABLES_EZEMPLIST = LNewSimple(0, 1);
    }
    static VOVudDLogRec& tab() { return TheTabData(); }
    // The fields made by activeField, released at the end of the test.
    static std::vector<TEHandle>& madeFields() {
        static std::vector<TEHandle> fields;
        return fields;
    }

    // The employee list's rows (replacing any) and the row selected (-1: none).
    static void setRows(const std::vector<std::string>& rows, int selected = -1) {
        ListHandle list = GLOBALVARIABLES_EZEMPLIST;
        LDelRow(0, 0, list);
        LAddRow(SmallInt(rows.size()), 0, list);
        for (std::size_t r = 0; r < rows.size(); ++r)
            LSetCell(rows[r].data(), SmallInt(rows[r].size()), Cell{SmallInt(r), 0}, list);
        if (selected >= 0) LSetSelect(true, Cell{SmallInt(selected), 0}, list);
    }
    static int selectedRow() {
        Cell cell{0, 0};
        return LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST) ? cell.v : -1;
    }

    // A text field of the tab with the caret in it, holding text with [from, to) selected.
    static TEHandle activeField(const std::string& text, SmallInt from, SmallInt to) {
        SetPortWindowPort(EZWindow());
        const Rect box{100, 200, 116, 400};
        TEHandle te = TENew(&box, &box);
        madeFields().push_back(te);
        TESetText(text.data(), long(text.size()), te);
        TESetSelect(from, to, te);
        TEActivate(te);
        tab().activeText = te;
        return te;
    }
    static std::string fieldText(TEHandle te) {
        return std::string(*TEGetText(te), std::size_t((**te).teLength));
    }

    // Runs a menu choice as the main loop does.
    static void choose(SmallInt menuID, SmallInt item) {
        EventRecord event{};
        MAINMENUS_DONEWCOMMAND(long(menuID) << 16 | item, event);
    }
    static MenuRef slot(int k) { return GLOBALVARIABLES_NEWP7MENUS[k]; }
    static std::string itemText(int k, SmallInt item) {
        Str255 text;
        GetMenuItemText(slot(k), item, text);
        return text.utf8();
    }
    static bool checked(int k, SmallInt item) {
        SmallInt mark = 0;
        GetItemMark(slot(k), item, &mark);
        return mark != 0;
    }
    // The texts of the alerts shown, each its alert id and first text.
    static std::vector<std::string> alertTexts() {
        std::vector<std::string> out;
        for (const auto& a : platform::ShownAlerts())
            out.push_back(std::to_string(a.alertID) + ": " + (a.texts.empty() ? "" : a.texts[0]));
        return out;
    }
};
