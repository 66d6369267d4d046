// The accounting link's shared state, the account links and their link-list
// files, the tab-separated line reader and the charts of accounts read from
// the linked programs' exports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

// ---- Link-target and export state ---------------------------------------------------------------

// The linked program's name as shown in messages, and its four creator codes
// (slot 1 at [0]; an empty slot holds '????'). Set by BROVIKLINK_SETRIGHTLINKS.
extern Str32 QUICKBOOKSLINK_LINKTOAPPNAME;
extern OSType QUICKBOOKSLINK_LINKTYPES[4];
// The company name found in the last Brovik chart read.
extern PStr<50> QUICKBOOKSLINK_BROVIKCONAME;
// The cash account of the accounting link.
extern Str32 QUICKBOOKSLINK_BROVIKCASHACCT;
// Set before a posting; cleared by a writer that meets an unbalanced transaction.
extern bool QUICKBOOKSLINK_QB_EXPORTISVALID;
// Set when an export file was written.
extern bool QUICKBOOKSLINK_G_EXPORTEDLINKFILE;

constexpr OSType kNoCreator = FourCC("????");

// ---- Account links ----------------------------------------------------------------------------------

// Kinds of the payroll variable a link names.
enum : SmallInt {
    kLinkKindTotals = 1,      // index 0 net pay, 1 gross pay, d + 1 gross pay of department d
    kLinkKindDeduction = 2,   // deduction item, by index from 0
    kLinkKindEmployer = 3,    // employer contribution, by index from 0
    kLinkKindIncome = 4,      // income source, by index from 0
    kLinkKindSummary = 8,     // pay-history summary line c at index c - 2
};

#pragma pack(push, 2)
// One link of the QuickBooks family (targets 2, 3, 5, 6, 7, 98); 96 bytes stored.
struct QBLinkRec {
    SmallInt kind;
    SmallInt index;
    PStr<81> account;  // the chosen account text up to its first TAB
    uint8_t debit;     // 1: posted on the debit side
    uint8_t pad;
    LongInt amount;    // a writer's working total in cents; stored as 0
    uint32_t next;     // stored as 0, ignored on reading
};
// One link of the Brovik family (targets 1, 4, 99); 82 bytes stored.
struct BrovikLinkRec {
    SmallInt kind;
    SmallInt index;
    PStr<33> number;   // the account text before its first TAB
    PStr<33> name;     // the rest, TABs removed
    uint8_t debit;
    uint8_t pad;
    LongInt amount;
    uint32_t next;
};
// One account of "Link Chart List"; 92 bytes stored.
struct ChartOfAcctRec {
    PStr<91> account;
};
#pragma pack(pop)
static_assert(sizeof(QBLinkRec) == 96 && offsetof(QBLinkRec, debit) == 86 && offsetof(QBLinkRec, amount) == 88);
static_assert(sizeof(BrovikLinkRec) == 82 && offsetof(BrovikLinkRec, name) == 38);
static_assert(offsetof(BrovikLinkRec, debit) == 72 && offsetof(BrovikLinkRec, amount) == 74);
static_assert(sizeof(ChartOfAcctRec) == 92);

// A link chain in memory: handles in file order, the last one's next nil.
struct QBLinkNode {
    QBLinkRec link;
    QBLinkNode** next;
};
using QBLinkHndl = QBLinkNode**;
struct BrovikLinkNode {
    BrovikLinkRec link;
    BrovikLinkNode** next;
};
using BrovikLinkHndl = BrovikLinkNode**;

namespace links {

constexpr LongInt kQBLinkSize = LongInt(sizeof(QBLinkRec));
constexpr LongInt kBrovikLinkSize = LongInt(sizeof(BrovikLinkRec));
// The folder-table slot of the link-list files (the payroll-item folder).
constexpr int kLinkListFolderSlot = 18;

// The link-list file of a target ("QBLinks" for 3); empty for a target
// without one. True for the targets whose links are BrovikLinkRec records.
Str255 LinkListFileName(SmallInt target);
bool UsesBrovikLinks(SmallInt target);

// Loads a link-list file of the item folder: one handle per whole record, in
// file order, amounts 0. A file that cannot be opened gives nil.
QBLinkHndl LoadQBLinks(const Str255& fileName);
BrovikLinkHndl LoadBrovikLinks(const Str255& fileName);
// Writes the chain as the file's data fork (created 'DivA'/'pref' when
// missing; the new contents replace the old only when all were written),
// or deletes the file for an empty chain. The platform error.
OSErr SaveQBLinks(const Str255& fileName, QBLinkHndl links);
OSErr SaveBrovikLinks(const Str255& fileName, BrovikLinkHndl links);
void DisposeQBLinks(QBLinkHndl& links);
void DisposeBrovikLinks(BrovikLinkHndl& links);
// Appends a new record at the end of a chain (the head when it is nil).
QBLinkHndl AppendQBLink(QBLinkHndl& links, const QBLinkRec& link);
BrovikLinkHndl AppendBrovikLink(BrovikLinkHndl& links, const BrovikLinkRec& link);

// The link kind and index a pay-history line of that line kind and item
// number matches: kind 8 item n matches index n - 2; kinds 2 and 3 their
// own kind; any other kind the income links (kind 4).
bool LinkMatchesLine(SmallInt linkKind, SmallInt linkIndex, SmallInt lineKind, SmallInt itemNumber);
// A register allocation code a > 0 matches deduction links, a < 0 employer
// links, both when |a| = index + 1.
bool LinkMatchesAllocation(SmallInt linkKind, SmallInt linkIndex, LongInt code);

// One payroll variable a link can name, as the designation dialog lists it.
struct PayrollVariable {
    SmallInt kind;
    SmallInt index;
    Str255 name;
};
// The variables in the dialog's order: net pay, gross pay, the gross pay of
// each department of the company file, the six summary lines, then the
// income sources, deduction types and employer contributions of the item files.
std::vector<PayrollVariable> PayrollVariables();

// ---- The tab-separated line reader --------------------------------------------------------------

constexpr int kBuildingBlockFields = 40;
// One line of a tab-separated text file, field 1 at [0]. Fields are kept
// whole up to 255 characters; a longer field keeps its first 255 and sets cut.
struct BuildingBlock {
    Str255 fields[kBuildingBlockFields];
    bool cut = false;
    bool ended = true;  // false for a last line the end of the file cut off before its line end
};

}  // namespace links

// The account of the chain's net-pay link (kind 1, index 0; the last one
// wins); empty when there is none.
Str255 BROVIKLINK_RETURNQBNETACCT(QBLinkHndl links);

// Reads the next line of an open data fork into block: a TAB ends a field;
// CR, LF, CR LF and ETX end the line; a last line without a line end is
// still a line. 0 for a line read, else the file error (eofErr at the end).
// The 41st and later fields of a line go into field 40.
SmallInt QUICKBOOKSLINK_READBUILDINGBLOCK(SmallInt file, links::BuildingBlock& block);

// ---- Charts of accounts -------------------------------------------------------------------------

// The list forms: with useSaved and a "Link Chart List", its accounts are
// appended to the list (true). Otherwise the user chooses the chart file;
// the chart is read whole first, and only then the list is emptied and
// refilled and "Link Chart List" replaced. False when the user cancelled
// or the chart could not be read (a message says why; list and file stay).
bool ReadQuickBooksList(ListHandle& list, DialogPtr dialog, bool useSaved);
bool ReadForesightList(ListHandle& list, DialogPtr dialog, bool useSaved);

// The QuickBooks hand-off: the chart in file replaces "Link Chart List" and
// the file is deleted when it lies in the hand-off folder (Cleanup At
// Startup); a file anywhere else is left alone. False (file and list untouched, a message
// shown) when the chart could not be read.
bool QUICKBOOKSLINK_QBREADCOA(const FSSpec& file);
// The hand-off file of that name in the Cleanup At Startup folder.
bool QBReadCOA(const Str255& name);

struct COARec;
// The chain forms: append one entry per account to the empty chain head.
// False (a message shown, nothing appended) when the file could not be read.
bool QBReadCOAIntoMemory(const FSSpec& file, COARec**& head);
bool ReadForesightListIntoMemory(const FSSpec& file, COARec**& head);

namespace links {

// The next line of a text from position at (moved past it), read as the
// line reader above reads a file: 0, or eofErr at the end of the text.
SmallInt ReadBuildingBlock(std::string_view text, std::size_t& at, BuildingBlock& block);

// What a chart's lines so far say about the lines after them.
struct ChartState {
    long line = 0;           // the line the format sees now (counted by the format)
    int typeColumn = -1;     // the column of the account type, from a heading line
    long headingLine = 0;    // the line of the heading of the list of accounts (0: none yet)
    std::string headingDamage;  // why that heading's columns cannot be trusted (empty: they can)
    bool inAccounts = false; // the lines since then lie in that list
    std::string list;        // the list a line starting with "!" began
    bool listTakes = true;   // whether that list's names are accounts
};
// How the accounts of one program's chart file are found.
struct ChartFormat {
    int skipLines;                                       // lines skipped at the start
    bool (*takes)(const BuildingBlock& line);            // the line gives an account
    std::string (*account)(const BuildingBlock& line);   // its account text (MacRoman)
    // Sees every line (skipped ones too); for a line taken, why it gives no
    // account (empty when it does); for a line after the skipped ones that
    // is not taken, why it is damage to name (empty when it is no account
    // line by design). Nil: no checks beyond the common ones.
    std::string (*refuses)(const BuildingBlock& line, bool taken, ChartState& state) = nullptr;
};
extern const ChartFormat kQuickBooksChart, kBigBusinessChart, kQuickenChart, kForesightChart, kBrovikChart,
    kZeruvuAcctChart;

// The longest account text "Link Chart List" and the in-memory chain hold.
constexpr std::size_t kChartAccountMax = 91;
constexpr std::size_t kChainAccountMax = 90;

// Reads the accounts of a chart's text, line by line through the reader of
// outside text (UTF-8 or MacRoman; a record split by a line end inside
// quotes, a line holding bytes that are no text or no UTF-8 text where the
// chart is UTF-8, are left out and named). A last line that the end
// of the text cuts off before its line end is left out and named. A line
// taken is left out, and named by its number, when its account is longer than maxLength, holds
// characters that are no text, repeats an earlier account (case ignored) or
// is refused by the format. False when the chart gives no account (message
// says why); true with the accounts, and message naming the first lines left
// out (empty when none). leftOut, when given, gets every line left out
// ("line 7: why").
bool ReadChartAccounts(std::string_view text, const ChartFormat& format, std::size_t maxLength,
                       std::vector<std::string>& accounts, std::string& message,
                       std::vector<std::string>* leftOut = nullptr);
// The most bytes a chart file may hold: tens of thousands of accounts.
// (The reader of outside text outsidetext::kChartFile has this bound.)
constexpr LongInt kMostChartBytes = 1 << 20;
// The same on a file, read in pieces; false also when it cannot be read or
// holds more than kMostChartBytes (then it is not read at all). types, when
// given, gets each account's type beside it (from the heading's ACCNTTYPE
// column; empty where the chart names no types).
bool ReadChartFile(const FSSpec& file, const ChartFormat& format, std::size_t maxLength,
                   std::vector<std::string>& accounts, std::string& message,
                   std::vector<std::string>* leftOut = nullptr, std::vector<std::string>* types = nullptr);
// Reads the chart file and tells the person: a chart that cannot be read by
// ReportChartFailure (false), lines left out by a note (true); every line
// left out is written to the Payroll Log.
bool ReadChartOrTell(const FSSpec& file, const ChartFormat& format, std::size_t maxLength,
                     std::vector<std::string>& accounts, std::vector<std::string>* types = nullptr);
// Replaces "Link Chart List" of the employee files folder with these accounts
// (each at most 91 characters): written beside the old list and swapped in.
OSErr WriteChartList(const std::vector<std::string>& accounts);
// What kept "Link Chart List" from being written, for a message: the file
// named, a full disk said as such ("the disk is full"), else the error. The
// file is noted among the files the run did not write.
std::string ChartListNotWritten(OSErr err);
// The same for the file name (its bytes as stored) in the folder dirID.
std::string FileNotWritten(LongInt folder, const std::string& name, OSErr err);
// The accounts of "Link Chart List" in file order; false when it cannot be opened.
bool ReadChartList(std::vector<std::string>& accounts);
// Empties the list (when there is one) and appends one row per account.
void FillAccountList(ListHandle list, const std::vector<std::string>& accounts, bool emptyFirst);
// Appends a COARec per account at the end of the chain.
void AppendAccountsToChain(COARec**& head, const std::vector<std::string>& accounts);
// Shows a chart that could not be read: stop alert 1045 with the message
// (over its four texts when it is long).
void ReportChartFailure(const std::string& message);
// Asks for a chart file: type 'TEXT', "Select the chart of accounts:".
bool ChooseChartFile(FSSpec& file);
// The list form shared by the QuickBooks, Big Business, Quicken and
// Foresight readers: the saved list, or a chosen file read with format.
bool ReadListForm(ListHandle& list, bool useSaved, const ChartFormat& format, const OSType (&types)[4]);

}  // namespace links
