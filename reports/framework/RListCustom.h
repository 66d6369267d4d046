// The custom reports list: which reports the Reports list of the main window
// shows. Every report the system knows is offered in a check list; a report
// whose check mark is removed is excluded, and the exclusions are kept in the
// company's "Custom Reports List". The same offer feeds the one-report chooser
// of the pay-run wizard.
#pragma once

#include <cstddef>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"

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
