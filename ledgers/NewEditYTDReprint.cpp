// Reprinting the posted check on the Pay History tab on a check form the
// person picks: the check as it shows (unsaved edits included) goes to the
// pay run's printing routine, which draws it with the number it has and
// posts nothing; every setting changed for the printing is put back, and
// the current check form stays the current one.
//
// The printing is marked a reprint (GLOBALVARIABLES_IMREPRINTINGACHECK) and
// keeps the check's number, which is what keeps it from being posted; the
// program's quit flag is never touched.
#include <string>
#include <utility>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "company/DiskUtils.h"
#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "layout/TemplateFiles.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kReprintDialog = 681;
enum : DialogItemIndex { kReprintGo = 1, kReprintCancel = 2, kReprintFormPopup = 4 };
// The copy of the check-form menu that the dialog's pop-up shows.
constexpr SmallInt kReprintFormMenu = 9818;
constexpr int kCheckFormsFolderSlot = 4;


MenuRef CheckFormMenu() { return GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot]; }

// The marked item of a menu; 0 when none is marked.
SmallInt MarkedItem(MenuRef menu) {
    for (SmallInt item = 1; menu && item <= CountMenuItems(menu); ++item) {
        SmallInt mark = 0;
        GetItemMark(menu, item, &mark);
        if (mark != 0) return item;
    }
    return 0;
}

// The dialog's pop-up menu: a copy of the check-form menu, inserted as a
// pop-up menu for the time of the dialog.
class FormPopupMenu {
public:
    FormPopupMenu() {
        MenuRef forms = CheckFormMenu();
        menu_ = NewMenu(kReprintFormMenu, Str255());
        if (!menu_) return;
        InsertMenu(menu_, -1);
        for (SmallInt item = 1; forms && item <= CountMenuItems(forms); ++item) {
            EnableMenuItem(forms, item);
            Str255 text;
            GetMenuItemText(forms, item, text);
            // Appended as a placeholder and then named, so that no character
            // of a file name is read as a menu metacharacter.
            AppendMenu(menu_, Str255("Deruvud"));
            SetMenuItemText(menu_, CountMenuItems(menu_), text);
        }
    }
    ~FormPopupMenu() {
        if (!menu_) return;
        DeleteMenu(kReprintFormMenu);
        DisposeMenu(menu_);
    }
    FormPopupMenu(const FormPopupMenu&) = delete;
    FormPopupMenu& operator=(const FormPopupMenu&) = delete;

    MenuRef menu() const { return menu_; }
    SmallInt count() const { return menu_ ? CountMenuItems(menu_) : 0; }
    Str255 text(SmallInt item) const {
        Str255 t;
        if (menu_ && item >= 1 && item <= count()) GetMenuItemText(menu_, item, t);
        return t;
    }

private:
    MenuRef menu_ = nullptr;
};

// Lets the windows that the dialog uncovered redraw before the printing.
void HandlePendingUpdates() {
    EventRecord event{};
    for (int guard = 0; guard < 256 && EventAvail(updateMask | activMask, &event); ++guard) {
        if (!GetNextEvent(updateMask | activMask, &event)) break;
        DotheUpdate(event);
    }
}

// Runs the dialog; the chosen check form's name, empty on Cancel.
Str255 ChooseForm(const Str255& dateText) {
    FormPopupMenu forms;
    ParamText(dateText, Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kReprintDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return Str255();
    SetDialogDefaultItem(dialog, kReprintGo);
    const SmallInt marked = MarkedItem(CheckFormMenu());
    SmallInt chosen = marked >= 1 && marked <= forms.count() ? marked : 1;
    ControlHandle popup = UTILITIES_GETCHANDLE(dialog, kReprintFormPopup);
    if (popup && forms.menu()) {
        SetControlPopupMenuHandle(popup, forms.menu());
        SetControlMaximum(popup, forms.count());
        SetControlValue(popup, chosen);
        SetControlTitle(popup, forms.text(chosen));
    }
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    DialogItemIndex item = 0;
    while (item != kReprintGo && item != kReprintCancel) {
        item = utilities::NextModalDialogItem(dialog);
        if (item == kReprintFormPopup && popup) chosen = GetControlValue(popup);
    }
    Str255 form;
    if (item == kReprintGo) {
        HideWindow(GetDialogWindow(dialog));
        HandlePendingUpdates();
        form = forms.text(chosen);
    }
    DisposeDialog(dialog);
    return form;
}

// The check form named in the defaults, loaded from the check-form folder.
void LoadCheckForm(const Str255& name) {
    TheDefaults().fileNames[kFileCheckForm] = PStr<33>(name);
    ReadTemplateFile(name, GLOBALVARIABLES_ALTVREFS[kCheckFormsFolderSlot]);
}

// The employee's year-to-date totals with the check taken out (sign -1) or
// put back (sign 1): the reprint shows the totals the check was printed with.
void MoveTotals(int sign, LongWord date, LongInt gross, LongInt net) {
    if (UTILITIES_DATEINYTD(date)) {
        NEWTYPES_YTDGROSS += sign * gross;
        NEWTYPES_YTDNET += sign * net;
    }
}

}  // namespace

LongInt NEWEDITYTD_LOCALRETURNNET(LongInt& gross) {
    int64_t g = 0, n = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord r = (**h).rec;
        const int64_t sum = int64_t(r.amount) + r.amount2 + r.amount3;
        if (r.kind == ytdIncome || r.kind == ytdGeneral) {
            // Pay outside the check (method bits 11 and 15) counts in neither.
            if (CARBONSUPPORT_BTST(r.empFlags, 11) || CARBONSUPPORT_BTST(r.empFlags, 15)) continue;
            if (!BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord)) g += sum;
            n += sum;
        } else if (r.kind == ytdDeduction) {
            n -= r.amount;
        }
    }
    gross = LongInt(g);
    return LongInt(n);
}

void NEWEDITYTD_HANDLEREPRINT() {
    MenuRef formsMenu = CheckFormMenu();
    if (!formsMenu || CountMenuItems(formsMenu) == 0) {
        utilities::NoteMessage(Str255(NoCheckFormsText()));
        return;
    }
    const SmallInt markedBefore = MarkedItem(formsMenu);
    Str255 dateText;
    UTILITIES_DATESTRINGWRAPPER(GLOBALVARIABLES_TODAYSDATE2, 0, dateText, nullptr);
    const Str255 form = ChooseForm(dateText);

    if (!form.empty() && GLOBALVARIABLES_THEDEFAULTS) {
        // The chosen check form, for this printing only.
        const Str255 current(TheDefaults().fileNames[kFileCheckForm]);
        const bool otherForm = !EqualString(Str255(PStr<33>(form)), current, true, true);
        if (otherForm) LoadCheckForm(form);

        // The check's lines and totals; the employee as the printing reads it.
        YTDRecInMemHndl checkLines = GLOBALVARIABLES_FIRSTYTD;
        YTDRecInMemHndl ignoredLines = GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
        const LongInt netBefore = SETPRINTUNIT_NETPAY, grossBefore = SETPRINTUNIT_GROSSPAY;
        LongInt gross = 0;
        const LongInt net = NEWEDITYTD_LOCALRETURNNET(gross);
        SETPRINTUNIT_NETPAY = net;
        SETPRINTUNIT_GROSSPAY = gross;
        GLOBALVARIABLES_FIRSTYTD = nullptr;
        GLOBALVARIABLES_G_IGNOREDFIRSTYTD = nullptr;
        const Str255 employee =
            GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().title : Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
        const LongInt folder = GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[1];
        // An employee already loaded stays loaded; otherwise it is opened for
        // the printing and closed again.
        const bool loaded = GLOBALVARIABLES_ISOPEN &&
                            EqualString(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), employee, false, false);
        if (!loaded) {
            FSSpec spec{};
            spec.vRefNum = kVolumeRefNum;
            spec.parID = folder;
            spec.name = Str63(employee);
            DISKUTILS_NEWOPENFILE(false, spec);
        }
        YTDRecInMemHndl openedLines = GLOBALVARIABLES_FIRSTYTD;
        YTDRecInMemHndl openedIgnored = GLOBALVARIABLES_G_IGNOREDFIRSTYTD;
        GLOBALVARIABLES_FIRSTYTD = checkLines;
        GLOBALVARIABLES_G_IGNOREDFIRSTYTD = nullptr;
        const LongWord date1 = GLOBALVARIABLES_TODAYSDATE2;
        MoveTotals(-1, date1, gross, net);

        // Printing: a reprint under the check's own number, on the chosen
        // form, with the check's dates as the pay run has them.
        const bool printingAll = SETPRINTUNIT_PRINTINGALLQUEUE;
        const bool directDeposit = GLOBALVARIABLES_DIRECTDEPOSIT;
        const bool justEnter = SETPRINTUNIT_JUSTENTER;
        const LongInt checkNumber = GLOBALVARIABLES_CHECKNUMBER;
        // The printing counts a printed check in the employee's totals; a
        // reprint is counted already.
        const int64_t totals[] = {NEWTYPES_YTDGROSS,  NEWTYPES_YTDNET,  NEWTYPES_YTDADJGROSS,
                                  NEWTYPES_FYTDGROSS, NEWTYPES_FYTDNET, NEWTYPES_FYTDADJGROSS};
        GLOBALVARIABLES_IMREPRINTINGACHECK = true;
        SETPRINTUNIT_PRINTINGALLQUEUE = false;
        std::swap(GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE2);
        GLOBALVARIABLES_DIRECTDEPOSIT = false;
        SETPRINTUNIT_JUSTENTER = false;
        if (GLOBALVARIABLES_MAINBLOCK) {
            PMPrintSettings settings = nullptr;
            SETPRINTUNIT_STUFFTEMPREC(true, false, settings);
            if (settings) PMRelease(settings);
        }

        // Restoring.
        NEWTYPES_YTDGROSS = totals[0];
        NEWTYPES_YTDNET = totals[1];
        NEWTYPES_YTDADJGROSS = totals[2];
        NEWTYPES_FYTDGROSS = totals[3];
        NEWTYPES_FYTDNET = totals[4];
        NEWTYPES_FYTDADJGROSS = totals[5];
        GLOBALVARIABLES_CHECKNUMBER = checkNumber;
        SETPRINTUNIT_JUSTENTER = justEnter;
        GLOBALVARIABLES_DIRECTDEPOSIT = directDeposit;
        SETPRINTUNIT_PRINTINGALLQUEUE = printingAll;
        std::swap(GLOBALVARIABLES_TODAYSDATE, GLOBALVARIABLES_TODAYSDATE2);
        GLOBALVARIABLES_IMREPRINTINGACHECK = false;
        MoveTotals(1, date1, gross, net);
        GLOBALVARIABLES_FIRSTYTD = openedLines;
        GLOBALVARIABLES_G_IGNOREDFIRSTYTD = openedIgnored;
        if (!loaded) DISKUTILS_NEWCLOSEFILE();
        GLOBALVARIABLES_FIRSTYTD = checkLines;
        GLOBALVARIABLES_G_IGNOREDFIRSTYTD = ignoredLines;
        SETPRINTUNIT_NETPAY = netBefore;
        SETPRINTUNIT_GROSSPAY = grossBefore;
        if (otherForm) LoadCheckForm(current);
        InitCursor();
    }

    // The current check form stays marked.
    for (SmallInt item = 1; item <= CountMenuItems(formsMenu); ++item) CheckMenuItem(formsMenu, item, false);
    if (markedBefore > 0) CheckMenuItem(formsMenu, markedBefore, true);
}
