// The Zarb journal exports: the general-journal file written from a target's
// link list (the posting driver's) and the one written from a link-format
// file (the older send/post set-up), the Zarb settings record, and the Zarb
// chart of accounts readers.
//
// Every journal entry (one per check) balances: its debits equal its credits.
// A check whose entry would not balance refuses the whole export with a
// message naming the check; no file is written then (an older file of that
// name stays as it was). Files are written beside the old one and swapped in.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "links/QuickBooksLink.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// The Zarb settings of a link-format file (resource 'ZRfg' 128); 242 bytes.
// The accounts used for lines that no link matches, by side, and the bank
// account credited with each check's net pay.
struct ZarbLinkRec {
    PStr<32> incomeCredit;
    uint8_t pad0;
    PStr<32> incomeDebit;
    uint8_t pad1;
    PStr<32> deductionCredit;
    uint8_t pad2;
    PStr<32> deductionDebit;
    uint8_t pad3;
    PStr<32> employerCredit;
    uint8_t pad4;
    PStr<32> employerDebit;
    uint8_t pad5;
    PStr<32> bankAccount;
    uint8_t pad6;
    LongInt options;  // bit 0: the employee's name goes into the Memo field
};
#pragma pack(pop)
static_assert(sizeof(ZarbLinkRec) == 242);
static_assert(offsetof(ZarbLinkRec, incomeDebit) == 34 && offsetof(ZarbLinkRec, deductionCredit) == 68);
static_assert(offsetof(ZarbLinkRec, employerDebit) == 170 && offsetof(ZarbLinkRec, bankAccount) == 204);
static_assert(offsetof(ZarbLinkRec, options) == 238);
using ZarbLinkPtr = ZarbLinkRec*;
using ZarbLinkHndl = ZarbLinkRec**;

constexpr OSType kZarbSettingsType = FourCC("ZRfg");
constexpr SmallInt kZarbSettingsID = 128;
constexpr LongInt kZarbNameInMemo = 1;  // option bit 0

// The Zarb settings of the loaded link-format file (all empty, options 0,
// when the file has none).
extern ZarbLinkRec EXPORTUPDATEUTILS_THEZARBBLOCK;
// The first journal number of the older export; -1 until asked.
extern LongInt NEWPREFS_FIRSTZARBNUMBER;

// Exports the checks dated on checkDate's day of the employees of the
// employee list listName (employee files folder) as one journal entry per
// check: the net line credits bankAccount, then one line per link with a
// positive amount (not the net-pay link). The file is "Zeruvu Zarb Export"
// for target 7 and "Zeruvu QB Accounts Export" otherwise, in the payroll
// folder. postingDate is the date of the net lines; datesDiffer is not used.
// False (a message naming the check, no file written, the export flag
// cleared) when an entry does not balance or the file cannot be written.
bool ZARBSUPPORT_EXPORTZARBPAYROLL(const Str255& listName, LongWord checkDate, LongWord postingDate, bool datesDiffer,
                                   const Str255& bankAccount, QBLinkHndl links);

// The older export: the checks of date's day of the employees of the list
// file, through the link-format file's links and EXPORTUPDATEUTILS_THEZARBBLOCK,
// journal numbers counted on from NEWPREFS_FIRSTZARBNUMBER (asked for when
// -1) and the next free number kept there, into a file the user names.
// False when the user cancelled, an entry does not balance (message, no
// file) or the file could not be written.
bool EXPORTUPDATEUTILS_DUMPZARB(const FSSpec& list, LongWord date);

// Asks for the first journal number (dialog 353) into NEWPREFS_FIRSTZARBNUMBER;
// false when the user cancels.
bool EXPORTUPDATEUTILS_RETURNFIRSTZARB();

// The Zarb chart of accounts: each line's first field, a blank and its
// second field (at most 91 characters). The list form as ReadQuickBooksList.
bool ZARBSUPPORT_READZARBLIST(ListHandle& list, DialogPtr dialog, bool useSaved, SmallInt id = 0);
struct COARec;
// The chain form: one entry per line appended to the chain.
bool ReadZarbListIntoMemory(const FSSpec& file, COARec**& head);

namespace links::journal {

// One line of a journal entry: an account and its debit or credit (cents,
// never negative; one of the two is 0).
struct Posting {
    std::string account;  // MacRoman
    int64_t debit = 0;   // cents; a summary of many checks may pass 32 bits
    int64_t credit = 0;
    bool operator==(const Posting&) const = default;
};
// A signed amount on a link's side: a negative amount lands on the other side.
Posting OnSide(std::string account, int64_t amount, bool debit);
int64_t Debits(const std::vector<Posting>& entry);
int64_t Credits(const std::vector<Posting>& entry);

// The link amounts of one paycheck. Paid lines add to the net: an income or
// built-in pay line goes to every link that matches it (LinkMatchesLine), and
// when none does to the department's wage link (kind 1 at deptLinkIndex, else
// kind 1 index 1; the last in the chain); a deduction is taken from the net
// and goes to its links; an employer line goes to its links only. Lines that
// move no money on the check (incomes never paid, flag bits 11 and 15) go
// nowhere. amounts has one entry per link in chain order (the net-pay link's
// stays 0: the bank line carries the net). unlinked sums the amounts that
// found no link.
struct PaycheckAmounts {
    LongInt net = 0;
    std::vector<LongInt> amounts;
    LongInt unlinked = 0;
};
PaycheckAmounts LinkAmounts(const std::vector<YTDRecord>& rows, QBLinkHndl links, SmallInt deptLinkIndex);

// The department wage link index of an employee (the department's ordinal + 1).
SmallInt DepartmentLinkIndex(SmallInt department);
// The employee record of a file of the employee files folder; false when it
// does not exist or cannot be read whole.
bool ReadEmployee(const Str255& file, NewRecord& employee);
// The unbalanced entry's refusal text: "(credits exceed debits by $ x)." or the other way.
std::string DifferenceText(int64_t debits, int64_t credits);

// The text of a journal file: fields cleaned as every text field of the link
// files (bytes outside 32..126 dropped), TAB between fields, CR at the end of a line.
class JournalText {
public:
    void line(std::initializer_list<std::string> fields);
    void emptyLine() { text_ += '\r'; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace links::journal

namespace links::zarb {

// The two file names of the link-list journal in the payroll folder.
inline constexpr const char* kZarbFile = "Zeruvu Zarb Export";
inline constexpr const char* kQBAccountsFile = "Zeruvu QB Accounts Export";
constexpr OSType kZarbCreator = FourCC("Zarb");
constexpr OSType kOlderCreator = FourCC("DivA");

// Only the digits 0-9 of an account text.
std::string DigitsOnly(std::string_view macRoman);

// The journal entry of one paycheck of the link-list journal: the net line
// on the bank account, then the links' lines in chain order (not the
// net-pay link's, not those of amount 0).
std::vector<journal::Posting> PaycheckEntry(const journal::PaycheckAmounts& amounts, QBLinkHndl links,
                                            const std::string& bankAccount);

// The journal entry of one paycheck of the older journal, through the
// downloaded links (EXPORTUPDATEUTILS_FIRSTLINKMATCH) and the settings'
// accounts for lines no link names; the net line first (when the net is not 0).
std::vector<journal::Posting> OlderPaycheckEntry(const std::vector<YTDRecord>& rows, const ZarbLinkRec& settings);

}  // namespace links::zarb
