// The custom reports list: which reports the Reports list of the main window
// shows. Every report the system knows is offered in a check list; a report
// whose check mark is removed is excluded, and the exclusions are kept in the
// company's "Custom Reports List". The same offer feeds the one-report chooser
// of the pay-run wizard.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportUtils.h"

struct RListRec;
using RListHndl = RListRec**;

// The stored form of one record of "Custom Reports List" and of a bundle
// file (44 bytes, big-endian, record type "RList").
#pragma pack(push, 2)
struct RList {
    PStr<32> name;           // 0: report title, file name or a form's short name
    uint8_t pad33 = 0;       // 33: filler, ignored when read
    SmallInt kind = 0;       // 34: kind code, or the report number in a numbered offer
    LongInt flags = 0;       // 36: bit 0 excluded, bit 1 in the bundle being edited
    uint32_t nextLink = 0;   // 40: the next record's place in memory; meaningless in a file
};
#pragma pack(pop)
static_assert(sizeof(RList) == 44, "RList is stored as 44 bytes");
static_assert(offsetof(RList, kind) == 34 && offsetof(RList, flags) == 36);

// One record of the offer or of the exclusion list in memory.
struct RListRec {
    PStr<32> name;
    SmallInt kind = 0;
    LongInt flags = 0;
    RListHndl next = nullptr;
};

// Flag bits of RListRec::flags.
enum : LongInt { kRListExcluded = 1L << 0, kRListInBundle = 1L << 1 };

extern RListHndl RLISTCUSTOM_FIRSTDOWNLOAD;
extern bool RLISTCUSTOM_BIT0;
extern DialogPtr RLISTCUSTOM_RLISTWINDOW;
extern Rect RLISTCUSTOM_RLISTFRAME;
extern ControlHandle RLISTCUSTOM_RLISTSCROLL;

// The custom-list dialog (412); true when the Reports list must be rebuilt.
bool RLISTCUSTOM_CONFIGUREREPORTSLIST(const Str255& name, bool bundleMode);
// The one-report chooser (22050) of the pay-run wizard.
bool RLISTCUSTOM_SELECTONEREPORT(Str255& name, LongInt& number);
// Builds the offer at RLISTCUSTOM_FIRSTDOWNLOAD (kind codes, or report numbers).
void RLISTCUSTOM_DOWNLOADREPORTS(bool reportNumbers);
void RLISTCUSTOM_SEARCHFORREPORTS(SmallInt kind, bool reportNumbers);
void RLISTCUSTOM_ADDREPORTTODL(const Str255& name, SmallInt kind);
void RLISTCUSTOM_READFORMSDOTTXT(bool hrForms, bool reportNumbers);
// The records of "Custom Reports List" as a new chain (the caller's); nil when none.
RListHndl RLISTCUSTOM_BUILDEXCEPTIONLIST();
void RLISTCUSTOM_DOWNLOADEXCLUSIONS();
void RLISTCUSTOM_SAVEEXCLUSIONS();
void RLISTCUSTOM_KILLEXCLUSIONS();
SmallInt RLISTCUSTOM_RETURNTOTALREPORTS();
void RLISTCUSTOM_UPDATERLISTVIEW();
void RLISTCUSTOM_RLISTSCROLLTEXT(ControlHandle control, SmallInt part);
bool RLISTCUSTOM_CLICKINHEADER(Point point);
void RLISTCUSTOM_SWITCHINCLUDE(Point point);
Str255 RLISTCUSTOM_GETTITLEFROMINDEX(RListHndl record);

// ---- Report bundles -------------------------------------------------------------------------------
// A bundle is a file of the reports folder (type 'Bndl') named by its title:
// one RList record per report (name and kind code: 1 built-in, 2 and 3 the
// company's free-form and EZ reports, 6 and 7 the shared ones); its resource
// 'PrQt' 128 marks a bundle that prints when the program closes.

// The bundle dialog (414) on the offer; name empty for a new bundle. True
// when the bundle was saved under a title other than name.
bool RLISTCUSTOM_EDITABUNDLE(const Str255& name);
// The bundle list (413): new, edit, remove. True when a bundle changed.
bool RLISTCUSTOM_EDITBUNDLELIST();
// Marks the bundle's reports in the offer (flag bit 1); printAtClosing: 'PrQt' 128.
void RLISTCUSTOM_DLBNDLBITS(const Str255& name, bool& printAtClosing);
// Writes the bundle from the offer's marked records, beside the old file and
// swapped in when complete; the error (nothing changed) or noErr, after which
// the offer holds the bundle's row.
OSErr RLISTCUSTOM_SAVEBNDLBITS(const Str255& name, bool printAtClosing);
void RLISTCUSTOM_CLEARBITS();
// Prints every report of the bundle on the printer; with ask the print
// dialog comes first. False when the dialog was cancelled or the bundle
// file cannot be read (nothing printed), else true.
bool RLISTCUSTOM_PRINTBUNDLE(const Str255& name, bool ask, PMPrintSettings settings);
// Prints one report of a bundle, found by its name and stored kind.
void RLISTCUSTOM_PRINTFROMBUNDLE(const Str255& title, SmallInt kind);
// Runs a free-form report layout over the employees.
void RLISTCUSTOM_HANDLEFREEFORM(WhereMode where, const FSSpec& employees, const FSSpec& layout,
                                PMPrintSettings settings);

// ---- Payment coupons ------------------------------------------------------------------------------
// The short name of the forms program's payment coupon for a state's tax
// payment (state: its code) of a liability item: the choice remembered for
// the item in the company file, else the one payment coupon of "Forms.txt"
// whose short name begins with the code, or the one the user chooses among
// several (dialog 7650, optionally remembered). Short names that cannot name
// a file are passed over. Empty (the user told) when there is none; empty
// without a word on Cancel.
Str255 RLISTCUSTOM_GETSTATEPAYMENTCOUPON(const Str255& state, SmallInt itemID);

namespace rlistcustom {
// The records of a bundle file's data fork (a torn last record is left out).
std::vector<RList> ParseBundle(const std::string& bytes);
// The 44 stored bytes of a bundle record.
std::string StoredRecord(const PStr<32>& name, SmallInt kind, LongInt flags);
// Makes a dialog (hidden) whose item 4 becomes the check-list view's frame
// and item 5 its scroll bar, and makes it the view's dialog.
DialogPtr MakeCheckListDialog(SmallInt dialogID);
// A mouse-down inside the check-list view's frame: the scroll bar, or a row.
void ClickInView(Point local);
// The event, when it is a mouse-down in the view of the dialog, handled as
// ClickInView; false for any other event.
bool HandleViewClick(DialogPtr dialog, const EventRecord& event);
// Why a bundle title cannot be used (empty when it can): it must be a good
// file name of at most 31 characters, and no other file of the reports
// folder may have it (oldName: the bundle being edited, which may keep its title).
Str255 BundleTitleProblem(const Str255& title, const Str255& oldName);
// What the bundles printed (for the tests): each report's name, kind,
// report number and the report period in force.
struct BundlePrint {
    Str255 name;
    SmallInt kind = 0;
    SmallInt number = 0;
    DateFormat period;
};
const std::vector<BundlePrint>& PrintedFromBundles();
}  // namespace rlistcustom
