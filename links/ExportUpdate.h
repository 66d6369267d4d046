// Link-format files of the older export set-up: for one kind of accounting
// link, the pair of accounts or categories each payroll variable is posted
// to, and the export options of that kind. The set-up dialog creates, lists,
// loads, saves and checks them through the routines here; the link download
// of the exports reads them again (links/ExportUpdateUtils.h).
//
// A format file lies in the employee files folder (folder-table slot 1),
// creator 'DivA'. Its data fork is a plain run of LinkBlock records (72 bytes,
// no header); its resource fork holds the kind's options:
//   kind 9:            'ZRfg' 128, the ZarbLinkRec (EXPORTUPDATEUTILS_THEZARBBLOCK)
//   kind 99:           'QbAc' 128, the IIF account name (NEWPREFS_QBACCOUNTNAME), written only
//   every other kind:  'QCfg' 128 the option word (EXPORTUPDATEUTILS_THEQIFFLAGS),
//                      'QCfg' 129 the transaction memo (EXPORTUPDATEUTILS_THEQIFMEMO),
//                      'QCfg' 130 the split memo (EXPORTUPDATEUTILS_THESPLITMEMO)
// A save writes the whole file beside the old one and swaps it in; a save
// that fails is reported and leaves the old file as it was.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"

#pragma pack(push, 2)
// One link of a format file; 72 bytes stored (record type "LinkBlock").
struct LinkBlock {
    PStr<32> AccountName;   // first account ("<NA>" when unused; a transfer in [brackets])
    uint8_t pad0;
    PStr<32> CategoryName;  // second account ("<NA>" when unused)
    uint8_t pad1;
    SmallInt VariableKind;   // 99 gross/net, 1 income, 8 summary line, 2 deduction, 3 employer
    SmallInt VariableIndex;  // 99: -1 gross, -2 net; 1, 2, 3: item n from 1; 8: line 1..6
};
#pragma pack(pop)
static_assert(sizeof(LinkBlock) == 72 && offsetof(LinkBlock, CategoryName) == 34);
static_assert(offsetof(LinkBlock, VariableKind) == 68 && offsetof(LinkBlock, VariableIndex) == 70);

// The variables list (dialog item 9) and the links list (dialog item 10) of
// the set-up dialog. The links list has three columns: the text shown
// (variable TAB AccountName TAB CategoryName), VariableKind and
// VariableIndex as decimal text.
extern ListHandle EXPORTUPDATE_THELIST1;
extern ListHandle EXPORTUPDATE_THELIST2;
// Rows of the variables list where the income titles, the six summary lines,
// the deduction titles and the employer titles begin (FINCLINE is always 3).
extern SmallInt EXPORTUPDATE_FINCLINE;
extern SmallInt EXPORTUPDATE_FGENLINE;
extern SmallInt EXPORTUPDATE_FWITHLINE;
extern SmallInt EXPORTUPDATE_FEMPLINE;
// The links or options differ from the file; cleared by a successful save.
extern bool EXPORTUPDATE_SETUPDIRTY;
// Creator codes of the accounting program's files; 'XXXX' means any.
extern OSType EXPORTUPDATE_THECREATOR;
extern OSType EXPORTUPDATE_THECREATOR2;

// Splits text at TABs into its first three fields (all three start empty;
// anything after a third TAB is dropped).
void EXPORTUPDATE_SPLITSTRING(const Str255& text, Str255& first, Str255& second, Str255& third);

// Builds the variables list in dialog item 9 (list definition 131) into list
// (which is also EXPORTUPDATE_THELIST1 afterwards) and sets the four row globals.
void EXPORTUPDATE_LOADINLISTOFVARS(DialogPtr dialog, ListHandle& list);

// Appends to menu, sorted ignoring case, the names of the format files
// (creator 'DivA') of file kind 1 'PyCt', 2 'QfLt', 3 'K7Lt' or 4 'PrMt' in
// the folder dirID.
void EXPORTUPDATE_LOADLINKMENU(LongInt dirID, SmallInt fileKind, MenuRef menu);

// Asks for a new format file's name (dialog 1203) and creates it in the
// employee files folder with the type of linkKind. name returns the final
// name (":" replaced by "-"), spec the new file (for link kind 4 spec is the
// check-writer account file on entry). True when a file was created; a
// creation that failed is reported.
bool EXPORTUPDATE_CREATELINKFORMAT(Str255& name, FSSpec& spec, SmallInt linkKind);

// Reads the format file marked in the format menu (691) into the options
// globals and a new links list in dialog item 10 (EXPORTUPDATE_THELIST2).
// Link kinds 1 and 99 (the marked item of the kind menu 690) do nothing.
void EXPORTUPDATE_LOADLINKSETUP(DialogPtr dialog);

// Writes the options globals and the links list into the format file marked
// in the format menu (a new one is asked for when none is marked) and sets
// NEWPREFS_LINKTO to the marked link kind. True when the file was written
// (EXPORTUPDATE_SETUPDIRTY is then cleared); false with a message and the old
// file as it was when it could not be.
bool EXPORTUPDATE_SAVELINKSETUP(DialogPtr dialog);

// For link kind 4: the format file belongs to the check-writer account file
// accountFile, or the user agrees (alert 712) to move it over. Other kinds: true.
bool EXPORTUPDATE_SETUPEXPORT_OKTOSWITCH(const Str255& formatName, const FSSpec& accountFile, SmallInt linkKind);

// Fills types with the file types the account-file chooser offers for the
// link kind (from 'STR#' 690), sets EXPORTUPDATE_THECREATOR and
// EXPORTUPDATE_THECREATOR2, and returns the count.
SmallInt EXPORTUPDATE_GETCREATORANDFILETYPE(SmallInt linkKind, std::vector<OSType>& types);

// File filter by the creators above: true hides the file.
bool EXPORTUPDATE_LINKFILEFILTER(const CatInfo& info);

namespace links::format {

// Ids of the set-up dialog's kind menu and format menu, and its list items.
constexpr SmallInt kLinkKindMenuID = 690;
constexpr SmallInt kFormatMenuID = 691;
constexpr SmallInt kVariablesListItem = 9;
constexpr SmallInt kLinksListItem = 10;
// The name dialog of a new format file and the check-writer switch alert.
constexpr SmallInt kNewFormatDialogID = 1203;
constexpr SmallInt kSwitchAccountAlertID = 712;
constexpr std::size_t kMaxFormatNameLength = 29;

// The file type of a link kind's format files ('PrMt', 'K7Lt', 'PyCt', 'QfLt').
OSType FormatFileType(SmallInt linkKind);
// The type of a file kind of EXPORTUPDATE_LOADLINKMENU (0 for another number).
OSType FileKindType(SmallInt fileKind);

// The marked item of the kind menu (NEWPREFS_LINKTO when nothing is marked)
// and the name of the marked item of the format menu (empty when none).
SmallInt MarkedLinkKind();
Str255 MarkedFormatName();

// The row of the variables list of a link's variable (kind, index as the file
// holds them); -1 for a kind the list does not have.
SmallInt VariableRow(SmallInt kind, SmallInt index);

// Reads a format file of the employee files folder: the kind's resources into
// their globals (defaults when missing) and every whole LinkBlock of its data
// fork. Errors are kept in GLOBALVARIABLES_THEERR and returned; links then
// holds what could be read.
OSErr ReadFormatFile(const Str255& name, SmallInt linkKind, std::vector<LinkBlock>& links);
// Writes the kind's option globals and the links into the format file name
// of the employee files folder (which must exist): both forks are written
// into a copy beside it that replaces it only when complete. The platform
// error; on failure the file is as it was and no copy is left.
OSErr WriteFormatFile(const Str255& name, SmallInt linkKind, const std::vector<LinkBlock>& links);

// The links of a links list (one per row, in order) and back.
std::vector<LinkBlock> LinksOfList(ListHandle list);
void FillLinksList(ListHandle list, const std::vector<LinkBlock>& links);
// The text column 0 of the links list shows for a link.
Str255 LinkRowText(const LinkBlock& link);

}  // namespace links::format
