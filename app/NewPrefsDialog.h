// The preferences dialog (the preferences module): one modal dialog whose
// pages are chosen from a pop-up menu. Dialog 15200 holds the items every page
// shares; the items of page n are appended from 'DITL' 15200 + n, so a page's
// own items begin at item 5. A page is stored (its download routine) whenever
// it is left, by the pop-up or by OK; a page that refuses keeps the dialog on
// it. The pages edit a working copy of the DefaultBlock and of the time-card
// rules and of every other setting the pages change (the accounting link,
// the accounting names, the text application, the passwords and access
// rights, the pay-run settings, the holidays, the MICR flag and the
// new-employee defaults of "Default Stationery"): OK puts all of them in
// place and writes them (NewPrefsIO, then WriteDefaults); Cancel drops them,
// whatever pages were left before.
#pragma once

#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoopsRights.h"
#include "app/NewPrefs.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

// The dialog and its shared items.
constexpr SmallInt kPrefsDialog = 15200;
enum : DialogItemIndex {
    kPrefsOKItem = 1,
    kPrefsCancelItem = 2,
    kPrefsPagePopupItem = 3,
    kPrefsHelpItem = 4,
};
// The additional-holidays dialog.
constexpr SmallInt kAddlHolidaysDialog = 15230;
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
    kProgScriptItem = 21,        // 'V10p' 128 bit 12: the automation script runs after a full-access login
};
// The values of the link pop-up.
enum : SmallInt { kLinkPopupNone = 1, kLinkPopupQuickBooks = 3, kLinkPopupQuicken = 4 };

// The Security page's items.
enum : DialogItemIndex {
    kSecPasswordsOnItem = 5,
    kSecFullAccessItem = 8,
    kSecRestrictedItem = 10,
    kSecFirstAccessItem = 12,  // 12 to 15: access bits 0 to 3
    kSecTimeCardItem = 17,
};
// The slot of a Security page password field in PrefsWork::typedPasswords;
// -1 for another item.
namespace newprefs {
inline int SecurityPasswordSlot(DialogItemIndex item) {
    switch (item) {
    case kSecFullAccessItem: return 0;
    case kSecRestrictedItem: return 1;
    case kSecTimeCardItem: return 2;
    default: return -1;
    }
}
}  // namespace newprefs
// A key typed while one of the Security page's password fields has the
// focus: kept in PrefsWork::typedPasswords, the field showing bullets.
// False when the key is not for such a field (the dialog handles it).
namespace newprefs {
bool TypePasswordKey(DialogPtr dialog, const EventRecord& event);
}
// The Time card page's items.
enum : DialogItemIndex {
    kTcDecimalItem = 6,
    kTcClockItem = 7,
    kTcExactItem = 8,
    kTcRoundedItem = 9,
    kTcRulesItem = 10,
    kTcFirstDayItem = 12,
    kTcLimitItem = 14,
    kTcLimitByItem = 16,
    kTcBandItem = 19,
    kTcBandByItem = 21,
    kTcSaturdayItem = 24,  // 24 to 26
    kTcSundayItem = 28,    // 28 to 30
    kTcHolidayItem = 32,   // 32 to 34
    kTcLastItem = 34,
};
// The Payroll page's items.
enum : DialogItemIndex {
    kPayUsePPItem = 6,
    kPayNoPPItem = 7,
    kPayAltHoursOnItem = 8,
    kPayAltHoursItem = 9,
    kPayOtherUnitItem = 12,
    kPaySaveHoursItem = 13,
    kPayQuickCalcItem = 14,
    kPayBit29Item = 15,
    kPayErrorRulesItem = 17,
    kPayCheckStockItem = 18,
    kPayImportLaterItem = 19,
    kPayImportAtOnceItem = 20,
};
// The Printing page's items.
enum : DialogItemIndex {
    kPrintFirstNameItem = 9,  // 9 to 12
    kPrintLanguageItem = 14,
    kPrintBit17Item = 15,
    kPrintSeparatorsItem = 16,
    kPrintChecksPerPageOnItem = 17,
    kPrintChecksPerPageItem = 18,
    kPrintBit25Item = 20,
    kPrintMicrItem = 21,
    kPrintBankItem = 22,
    kPrintStubDetailItem = 23,
    kPrintFontItem = 26,
    kPrintSizeItem = 27,
    kPrintFormsProgramItem = 28,
};
// The Holiday page's items: holiday k (1 to 10) has check box 5 + k and day 15 + k.
enum : DialogItemIndex {
    kHolFirstPaidItem = 6,
    kHolFirstDayItem = 16,
    kHolAutoItem = 26,
    kHolSalariedItem = 27,
    kHolSeparatorItem = 28,
    kHolMoreItem = 29,
};
constexpr int kFederalHolidays = 10;
constexpr int kExtraHolidays = 6;
// The Employee page's items.
enum : DialogItemIndex {
    kEmpCityItem = 9,
    kEmpStateItem = 11,
    kEmpZipItem = 13,
    kEmpPeriodItem = 15,
    kEmpHourlyItem = 16,
    kEmpRateItem = 18,
    kEmpSalariedItem = 20,
    kEmpAnnualItem = 22,
    kEmpStatusItem = 25,
};
inline constexpr const char* kStationeryFileName = "Default Stationery";

// The alert text for a login without full access: the one refusal of every door.
inline constexpr const char* kPrefsNoAccessText = mainloops::kRefusalText;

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

// The other pages: dialog to data (false keeps the user on the page), data
// to dialog, and a hit on one of the page's items.
bool NEWPREFS_V14DOWNLOADSECURITYPREFS(DialogPtr dialog, DefaultBlock& block);
void NEWPREFS_V14UPLOADSECURITYPREFS(DialogPtr dialog, const DefaultBlock& block);
void NEWPREFS_V14HANDLESECURITYPREFS(DialogPtr dialog, const EventRecord* event, DialogItemIndex item);
bool NEWPREFS_V14DOWNLOADTCPREFS(DialogPtr dialog, DefaultBlock& block);
void NEWPREFS_V14UPLOADTCPREFS(DialogPtr dialog, const DefaultBlock& block);
void NEWPREFS_V14HANDLETCPREFS(DialogPtr dialog, const EventRecord* event, DialogItemIndex item);
bool NEWPREFS_V14DOWNLOADPAYROLLPREFS(DialogPtr dialog, DefaultBlock& block);
void NEWPREFS_V14UPLOADPAYROLLPREFS(DialogPtr dialog, const DefaultBlock& block);
void NEWPREFS_V14HANDLEPAYROLLPREFS(DialogPtr dialog, const EventRecord* event, DialogItemIndex item);
bool NEWPREFS_V14DOWNLOADPRINTINGPREFS(DialogPtr dialog, DefaultBlock& block);
void NEWPREFS_V14UPLOADPRINTINGPREFS(DialogPtr dialog, const DefaultBlock& block);
void NEWPREFS_V14HANDLEPRINTINGPREFS(DialogPtr dialog, const EventRecord* event, DialogItemIndex item);
bool NEWPREFS_V14DOWNLOADHOLIDAYPREFS(DialogPtr dialog, DefaultBlock& block);
void NEWPREFS_V14UPLOADHOLIDAYPREFS(DialogPtr dialog, const DefaultBlock& block);
void NEWPREFS_V14HANDLEHOLIDAYPREFS(DialogPtr dialog, const EventRecord* event, DialogItemIndex item);
bool NEWPREFS_V14DOWNLOADEMPLOYEEPREFS(DialogPtr dialog, DefaultBlock& block);
void NEWPREFS_V14UPLOADEMPLOYEEPREFS(DialogPtr dialog, const DefaultBlock& block);
void NEWPREFS_V14HANDLEEMPLOYEEPREFS(DialogPtr dialog, const EventRecord* event, DialogItemIndex item);
// The additional-holidays dialog on the working copy of the holidays.
void NEWPREFS_V14GETADDLHOLIDAYS();
// The annual amount of a per-period amount and back, in cents; 0 for a pay
// period outside 1 to 9.
LongInt NEWPREFS_V14PREFSFIGUREANNUAL(LongInt amount, LongInt payPeriod, bool hourly);
LongInt NEWPREFS_V14PREFSFIGUREFROMANNUAL(LongInt annual, LongInt payPeriod, bool hourly);

namespace newprefs {
// What the pages change besides the DefaultBlock, kept apart while the
// dialog is open: OK puts it in place, Cancel drops it.
struct PrefsWork {
    SmallInt link = 0;
    LongInt v10Flags = 0;
    ExternalTEXTAppRec textApp{};
    bool haveAccDefs = false;
    AccDefsRec accDefs{};
    LongInt accessBits = 0;
    bool newPasswords = false;
    std::string passwords[3];  // full access, restricted, time-card (wiped when done)
    // What is typed into the Security page's three fields, which show one
    // bullet per character: the text lives only here (wiped when done).
    std::string typedPasswords[3];
    bool usePP = true;
    bool saveHours = false;
    bool quickCalc = false;
    AutoHolidayRec holidays{};
    bool micr = false;
    SmallInt otherFontSize = 0;
    bool stationeryShown = false;  // the Employee page read "Default Stationery"
    NewRecord stationery{};
};
// The working state of the open dialog.
PrefsWork& Work();

// Small helpers of the pages' items.
inline bool Bit(LongInt word, SmallInt bit) { return CARBONSUPPORT_BTST(word, bit); }
inline LongInt WithBit(LongInt word, SmallInt bit, bool on) {
    const LongInt mask = LongInt(LongWord(1) << bit);
    return on ? (word | mask) : (word & ~mask);
}
inline ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) != noErr) return nullptr;
    return control;
}
inline SmallInt ItemValue(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = ItemControl(dialog, item);
    return control ? GetControlValue(control) : SmallInt(0);
}
inline void SetItemValue(DialogPtr dialog, DialogItemIndex item, SmallInt value) {
    if (ControlHandle control = ItemControl(dialog, item)) SetControlValue(control, value);
}
// An item that takes clicks and is drawn normally, or neither.
inline void EnableItem(DialogPtr dialog, DialogItemIndex item, bool enabled) {
    utilities::EnableDialogItem(dialog, item, enabled);
    if (ControlHandle control = ItemControl(dialog, item)) HiliteControl(control, enabled ? 0 : 255);
}

// The new-employee defaults: the NewRecord at the start of "Default
// Stationery" in the employee folder. Reading fails (an error, rec cleared)
// when the file or its record cannot be read; writing replaces that record
// only, and a failure is told to the user.
OSErr ReadStationery(NewRecord& rec);
OSErr WriteStationery(const NewRecord& rec);

// Makes link the accounting link (GLOBALVARIABLES_MENULINKTO). When it
// changes: the old link's menu (15009 + link) leaves the menu bar, the new
// one (for a link above 0) goes in before the Internet, purchases and Help
// menus, the linked program's file is forgotten and the toolbar's accounting
// tab takes the program's name. The menu bar is redrawn.
void SetMenuLink(SmallInt link);
// The creator of the text files saved for a text-application choice.
OSType TextFileCreatorOf(SmallInt choice);
}  // namespace newprefs
