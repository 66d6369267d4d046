// The preferences dialog (the preferences module): one modal dialog whose
// pages are chosen from a pop-up menu. Dialog 15200 holds the items every page
// shares; the items of page n are appended from 'DITL' 15200 + n, so a page's
// own items begin at item 5. A page is stored (its download routine) whenever
// it is left, by the pop-up or by OK; a page that refuses keeps the dialog on
// it. The pages edit a working copy of the DefaultBlock and of the time-card
// rules, which OK puts back and writes (NewPrefsIO, then WriteDefaults);
// the globals a page writes directly (the accounting link and its menu, the
// accounting names, the text application) change when the page is left.
#pragma once

#include "app/InitUtils.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"

// The dialog and its shared items.
constexpr SmallInt kPrefsDialog = 15200;
enum : DialogItemIndex {
    kPrefsOKItem = 1,
    kPrefsCancelItem = 2,
    kPrefsPagePopupItem = 3,
    kPrefsHelpItem = 4,
};
// The item list shown for a page whose part of the program is not in this version.
constexpr SmallInt kPrefsUnavailablePageItems = 15208;
// The help icon button over item 4.
constexpr SmallInt kPrefsHelpIconFamily = 19620;
constexpr SmallInt kPrefsHelpCommand = 101;

// The pages (the items of the page pop-up, in this order).
enum : SmallInt {
    kPrefsNoPage = 0,
    kPrefsProgramPage = 1,
    kPrefsSecurityPage = 2,
    kPrefsTimeCardPage = 3,
    kPrefsPayrollPage = 4,
    kPrefsPrintingPage = 5,
    kPrefsHolidayPage = 6,
    kPrefsEmployeePage = 7,
};
constexpr SmallInt kPrefsPageCount = 7;

// The Program page's items.
enum : DialogItemIndex {
    kProgCurrencySignItem = 6,   // AccDefsRec currency sign (3 characters)
    kProgCurrencyWordItem = 8,   // AccDefsRec's first long text (the currency word)
    kProgLinkPopupItem = 10,     // the accounting program: 1 none, 3 QuickBooks, 4 Quicken
    kProgHandOffItem = 11,       // second flag word bit 12, inverted; only with QuickBooks
    kProgBackupItem = 12,        // first flag word bit 10
    kProgSubsetItem = 13,        // first flag word bit 28
    kProgStandardListsItem = 14, // first flag word bit 13, inverted
    kProgNoPaymentsItem = 15,    // first flag word bit 15
    kProgNoQuickHelpItem = 16,   // first flag word bit 14
    kProgTextAppPopupItem = 18,  // the text application: choice = value - 1
    kProgOpenTextItem = 19,      // the text application's option bit 0
    kProgNoUpdateItem = 20,      // second flag word bit 14
};
// The values of the link pop-up.
enum : SmallInt { kLinkPopupNone = 1, kLinkPopupQuickBooks = 3, kLinkPopupQuicken = 4 };

// The alert text for the restricted user.
inline constexpr const char* kPrefsNoAccessText = "You don't have security access to this feature.";

// The dialog while it is open (nil otherwise).
extern DialogPtr NEWPREFS_V14PREFSDIALOG;
// Set by the Printing page when the government-forms folder was changed.
extern bool NEWPREFS_G_CHANGEDGOVERNMENTFORMSFOLDER;
// The working copy of the time-card rules (12 bytes) while the dialog is open.
extern Handle NEWPREFS_XTRATCHNDL;

// Opens the dialog on a page (1 to 7).
void NEWPREFS_HANDLENEWPREFS(SmallInt page);
// The dialog with its own event loop; returns when the user confirms or
// cancels. The restricted user gets a stop alert instead.
void NEWPREFS_V14NEWPREFS(SmallInt page);
// Leaves oldPage (stores it into block) and shows newPage (0: none); false,
// with the dialog unchanged, when the old page refuses.
bool NEWPREFS_V14SWITCHPREFSMODE(DialogPtr dialog, SmallInt oldPage, SmallInt newPage, DefaultBlock& block);

// The Program page: dialog to data (always accepted), data to dialog, and a
// hit on one of its items.
bool NEWPREFS_V14DOWNLOADPROGPREFS(DialogPtr dialog, DefaultBlock& block);
void NEWPREFS_V14UPLOADPROGPREFS(DialogPtr dialog, const DefaultBlock& block);
void NEWPREFS_V14HANDLEPROGPREFS(DialogPtr dialog, const EventRecord* event, DialogItemIndex item);

namespace newprefs {
// Makes link the accounting link (GLOBALVARIABLES_MENULINKTO). When it
// changes: the old link's menu (15009 + link) leaves the menu bar, the new
// one (for a link above 0) goes in before the Internet, purchases and Help
// menus, the linked program's file is forgotten and the toolbar's accounting
// tab takes the program's name. The menu bar is redrawn.
void SetMenuLink(SmallInt link);
// The creator of the text files saved for a text-application choice.
OSType TextFileCreatorOf(SmallInt choice);
}  // namespace newprefs
