// The payroll queue: checks calculated and kept to be printed or recorded
// later.
//
// The queue is the file "Payroll Queue" (type 'PWPq', creator 'DivA') in the
// employee-files folder (GLOBALVARIABLES_ALTVREFS[1]). Its data fork holds
// the lines of every queued check as 62-byte QueueRec rows (type name
// "QueueRec"); its resource fork holds one 'QEnt' resource (QueueIndexRec,
// "QueueIndexHndl") per queued check, ids 1..n in the order they were queued,
// and, with vacation tracking, one 'Vhrs' (VCHoursRec, "VCHoursHndl") under
// the id of its 'QEnt'. A check's rows are contiguous: its lines first, then
// the lines left out of its calculation. An entry whose end offset is not
// past its start has no lines: the form a removed or recorded check takes.
// Amounts are cents, hours thousandths of an hour, dates seconds since 1904.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "ui/AlertText.h"

inline constexpr const char* kPayrollQueueName = "Payroll Queue";
constexpr OSType kPayrollQueueFileType = FourCC("PWPq");
constexpr ResType kQueueIndexType = FourCC("QEnt");
constexpr ResType kQueueVacationType = FourCC("Vhrs");
// The most ids of checks the queue gives; its file holds fewer (see
// queueutils::RoomInQueue).
constexpr SmallInt kMaxQueueEntries = 32000;

// Process choices of a queued check, set by the wizard's employee list.
enum : LongInt { qpNone = 0, qpPrint = 1, qpDirectDeposit = 2, qpRecordOnly = 3 };
// Bits of QueueIndexRec::flags. qfPrinted: the check was given the number
// in checkNumber to be printed with (a print pass, a single print), and has
// not been posted since; recording it without printing clears it.
// qfRewritesItsDate and qfBesideItsDate: "Are you rewriting an earlier
// check?" was answered yes or no for the check (its year-to-date figures
// leave out or count the checks of its date); its posting replaces them or
// adds it beside them accordingly, without asking again.
enum : SmallInt { qfPostByPeriodEnd = 0, qfRecordOnly = 1, qfPrinted = 2, qfRewritesItsDate = 3, qfBesideItsDate = 4 };

#pragma pack(push, 2)
// One line of a queued check (62 bytes, type name "QueueRec"). In the words
// of the check line: amount, hours, rate, empFlags as in YTDRecord; the
// item's totals before the check (their low 32 bits: WholeYearFigure);
// hours2/amount2 and hours3/amount3 the
// second and third rates; kind and item as in YTDRecord; job the low 16 bits
// of the line's job; typeWord and exemption the row's.
struct QueueRec {
    LongInt amount;      // 0
    LongInt hours;       // 4
    LongInt rate;        // 8: rate × 1000 of an income; computed-on pay of a deduction
    LongInt empFlags;    // 12
    LongInt ytdAmount;   // 16
    LongInt fytdAmount;  // 20
    LongInt ytdHours;    // 24
    LongInt fytdHours;   // 28
    LongInt hours2;      // 32
    LongInt amount2;     // 36
    LongInt hours3;      // 40
    LongInt amount3;     // 44
    SmallInt kind;       // 48
    SmallInt item;       // 50
    SmallInt job;        // 52
    LongInt typeWord;    // 54
    LongInt exemption;   // 58
};

// The entry of one queued check (404 bytes, resource 'QEnt', "QueueIndexHndl").
// The store leaves bytes 386-397 (the last three folder ids) in host order,
// as the file has always kept them. The ytd… and fytd… figures are the low
// 32 bits of the employee's figures before the check; printing the check
// takes them whole from his pay history (WholeYearFigure).
struct QueueIndexRec {
    PStr<32> employee;        // 0: employee file name
    uint8_t pad33;
    LongInt folderID;         // 34: folder of the employee file
    LongInt start;            // 38: first QueueRec
    LongInt end;              // 42: just past the last; (end - start) / 62 rows
    LongWord checkDate;       // 46
    LongWord periodEnd;       // 50
    LongInt checkNumber;      // 54: kDirectDepositCheckNumber for a direct-deposit employee
    LongInt gross;            // 58
    LongInt ytdGross;         // 62
    LongInt fytdGross;        // 66
    LongInt net;              // 70
    LongInt ytdNet;           // 74
    LongInt fytdNet;          // 78
    LongInt adjGross;         // 82
    LongInt ytdAdjGross;      // 86
    LongInt fytdAdjGross;     // 90
    LongInt ytdRegular;       // 94: built-in pay code 1
    LongInt ytdOvertime;      // 98: code 2
    LongInt ytdDoubleOT;      // 102: code 3
    LongInt ytdBonus;         // 106: code 5
    LongInt ytdCommission;    // 110: code 4
    LongInt ytdRegularHours;  // 114
    LongInt ytdOvertimeHours; // 118
    LongInt ytdDoubleOTHours; // 122
    LongInt fytdRegular;      // 126
    LongInt fytdOvertime;     // 130
    LongInt fytdDoubleOT;     // 134
    LongInt fytdBonus;        // 138
    LongInt fytdCommission;   // 142
    LongInt fytdRegularHours; // 146
    LongInt fytdOvertimeHours;// 150
    LongInt fytdDoubleOTHours;// 154
    LongInt ytdEIC;           // 158: code 6
    LongInt fytdEIC;          // 162
    LongInt flags;            // 166: qf… bits
    PStr<33> fileNames[6];    // 170: check register, check form, employee list, the three item files
    LongInt fileDirIDs[6];    // 374: their folders
    LongInt process;          // 398: qp… choice
    bool recalculate;         // 402: the wizard recalculates the check when it loads it
    bool incomeChanged;       // 403: … its income lines first
};
#pragma pack(pop)

static_assert(sizeof(QueueRec) == 62, "QueueRec is stored as 62 bytes");
static_assert(offsetof(QueueRec, ytdAmount) == 16 && offsetof(QueueRec, hours2) == 32 &&
              offsetof(QueueRec, amount3) == 44 && offsetof(QueueRec, kind) == 48 && offsetof(QueueRec, item) == 50 &&
              offsetof(QueueRec, job) == 52 && offsetof(QueueRec, typeWord) == 54 && offsetof(QueueRec, exemption) == 58);
static_assert(sizeof(QueueIndexRec) == 404, "QueueIndexRec is stored as 404 bytes");
static_assert(offsetof(QueueIndexRec, folderID) == 34 && offsetof(QueueIndexRec, start) == 38 &&
              offsetof(QueueIndexRec, end) == 42 && offsetof(QueueIndexRec, checkDate) == 46 &&
              offsetof(QueueIndexRec, checkNumber) == 54 && offsetof(QueueIndexRec, gross) == 58 &&
              offsetof(QueueIndexRec, adjGross) == 82 && offsetof(QueueIndexRec, ytdRegular) == 94 &&
              offsetof(QueueIndexRec, ytdDoubleOTHours) == 122 && offsetof(QueueIndexRec, fytdRegular) == 126 &&
              offsetof(QueueIndexRec, ytdEIC) == 158 && offsetof(QueueIndexRec, flags) == 166 &&
              offsetof(QueueIndexRec, fileNames) == 170 && offsetof(QueueIndexRec, fileDirIDs) == 374 &&
              offsetof(QueueIndexRec, process) == 398 && offsetof(QueueIndexRec, recalculate) == 402 &&
              offsetof(QueueIndexRec, incomeChanged) == 403);

// A year-to-date figure the queue keeps in a 32-bit field (the entry's and
// its rows' ytd… and fytd… copies) made whole from the figure the pay
// history gives: the pay history's figure when its low 32 bits are the
// stored ones, the stored figure as it stands otherwise (the pay history
// changed since the check was queued).
namespace queueutils {
inline int64_t WholeYearFigure(LongInt stored, int64_t payHistory) {
    return LongInt(uint32_t(uint64_t(payHistory))) == stored ? payHistory : int64_t(stored);
}
}  // namespace queueutils

// The number of rows of an entry (0 for an empty or damaged one).
inline LongInt QueueRowCount(const QueueIndexRec& entry) {
    const int64_t span = int64_t(entry.end) - int64_t(entry.start);  // a damaged entry's span may pass 2^31
    return span > 0 ? LongInt(span / int64_t(sizeof(QueueRec))) : 0;
}

// Numbers and the date handed out while the queue is printed or recorded.
extern LongInt QUEUEUTILS_QNEWNUM;     // the last check number used by the run (1000 at start-up)
extern LongWord QUEUEUTILS_QNEWDATE;   // the date given to every printed or recorded entry's hours record
extern bool QUEUEUTILS_REASSNUM;       // numbers are handed out again
extern bool QUEUEUTILS_REASSDATE;      // dates are handed out again

// Adds the loaded, calculated check (GLOBALVARIABLES_FIRSTYTD, then the
// lines left out of it) as a new entry at the end of the queue, creating the
// file when missing; true when added. A refusal or failure is told in stop
// alert 1045 and leaves the queue as it was.
bool QUEUEUTILS_ADDTOQUEUE();
// Reads every 'QEnt' in id order; each whose employee name equals name
// (case and diacritics ignored) is copied into entry. True when one matched:
// entry then holds the last match. False without creating anything when the
// queue does not exist.
bool QUEUEUTILS_RETURNQUEUEINDEX(const Str255& name, QueueIndexRec& entry);
// Sets the process choice of 'QEnt' id and writes it back; nothing happens
// when there is no such entry.
void QUEUEUTILS_CHANGEQUEUEPROCESS(SmallInt id, SmallInt choice);

namespace queueutils {

// One queued check as the file holds it.
struct QueuedCheck {
    SmallInt id = 0;
    QueueIndexRec entry{};
    std::vector<QueueRec> rows;
    std::optional<VCHoursRec> hours;  // its 'Vhrs', when there is one
};

// The checks of the queue in folder, ids 1 to the number of 'QEnt' (missing
// ids passed over). An entry gets the whole rows that lie inside both its
// span and the data fork. No queue: nothing. err (when given) receives the
// first failure, fnfErr for a missing queue.
std::vector<QueuedCheck> ReadQueue(LongInt folder, OSErr* err = nullptr);
// One entry and its rows; resNotFound for a missing id, eofErr (with the
// rows that were there) when the data fork ends first.
OSErr ReadQueueEntry(LongInt folder, SmallInt id, QueuedCheck& check);
// A queued check that cannot be printed or posted as it stands.
inline constexpr OSErr kQueueEntryDamagedErr = -1902;
// What is wrong with a queued check read from a queue whose data fork holds
// length bytes ("" when nothing is): an entry with lines must have all of
// them whole inside the data fork, and its net pay must be the net pay of
// its lines (0 for lines that come to less than 0) unless it is marked to be
// calculated again (its employee's items changed its lines).
std::string QueuedCheckDamage(const QueuedCheck& check, LongInt length);
// ReadQueueEntry, and the check's lines held against its entry: a check that
// has lines but not all of them, or whose totals are not its lines', gives
// kQueueEntryDamagedErr (logged), damage receiving what is wrong.
OSErr ReadQueueEntry(LongInt folder, SmallInt id, QueuedCheck& check, std::string* damage);
// The damaged checks among entries 1 to count of the queue in folder, in id
// order, each found and logged as ReadQueueEntry with damage finds it, the
// queue's forks opened once for all of them: its employee's file name and
// what is wrong. A queue that cannot be read names none (each entry's own
// read then fails).
struct DamagedCheck {
    Str255 employee;
    std::string damage;
};
std::vector<DamagedCheck> DamagedChecks(LongInt folder, SmallInt count);

// Appends one check to the queue in folder, creating the file when missing:
// the rows go to the end of the data fork, entry gets their start and end
// offsets and is added as 'QEnt' with id n + 1 (the first free id when a
// damaged queue has n + 1 already), and hours, when given, as 'Vhrs' under
// the same id. id receives the new id. dskFulErr with 32,000 entries, or
// when the fork's map cannot list one more (see RoomInQueue); on any
// failure the queue is as it was.
OSErr AppendQueueEntry(LongInt folder, QueueIndexRec& entry, const std::vector<QueueRec>& rows,
                       const VCHoursRec* hours, SmallInt& id);
// The adds of one pass of Process All to the queue in folder, made while this
// lives inside a live run of changes (postingjournal::Run, whose journal
// puts the queue back whole when the run is undone): after the pass's first
// add the queue's resource fork stays open, its changes held in memory
// (platform::HoldResFileChanges), and the map, which lists every entry, is
// written once, by write() (or the end of this object), instead of at each
// add (a pass of n checks then writes what they add, not n maps of up to n
// entries). Each check's rows still reach the data fork as it is added.
// write() must come before the run's end. Readers in the process read the
// open fork, changes and all.
class QueueAddsOfOnePass {
public:
    explicit QueueAddsOfOnePass(LongInt folder);
    ~QueueAddsOfOnePass();
    QueueAddsOfOnePass(const QueueAddsOfOnePass&) = delete;
    QueueAddsOfOnePass& operator=(const QueueAddsOfOnePass&) = delete;
    // Writes the changes held and lets the fork go; the later adds of the
    // pass write at once. The error of the write (logged; the queue's file
    // is then as it was before the held changes, and they are gone).
    OSErr write();

    // (AppendQueueEntry: the queue at spec, in folder, took a check.)
    void added(LongInt folder, const FSSpec& spec);
    static QueueAddsOfOnePass* Live();

private:
    LongInt folder_ = 0;
    SmallInt ref_ = 0;  // the fork held open, 0 for none
    FSSpec spec_{};
    bool done_ = false;
};

// Rewrites the entry 'QEnt' id (its rows stay); resNotFound when missing.
OSErr WriteQueueEntry(LongInt folder, SmallInt id, const QueueIndexRec& entry);
// Adds or replaces the 'Vhrs' of entry id.
OSErr WriteQueueHours(LongInt folder, SmallInt id, const VCHoursRec& hours);
// Empties entry id: its end offset becomes its start offset, so that it
// addresses no lines; it keeps its id, and its lines stay in the data fork.
OSErr EmptyQueueEntry(LongInt folder, SmallInt id);

// Removes the queue's file from folder (its companion with it) and flushes
// the folder, so that a power cut after the removal cannot bring back a queue
// whose checks were posted. fnfErr when there is none; else the error.
OSErr RemoveQueueFile(LongInt folder);

// Takes the entries of the queue in folder for which leaves holds out of it:
// the others keep their order, lines and hours records, numbered 1 to n
// again (the fork is written whole, at once). When no entry with lines is
// left the file goes. noErr without a queue; else the error, the queue as
// it was.
OSErr TakeOutEntries(LongInt folder, const std::function<bool(const QueueIndexRec&)>& leaves);

// What the queue's file can hold. Its resource map lists one 'QEnt' for
// each check (and, with vacation tracking, one 'Vhrs'), and the map's layout
// caps the number of its references (platform::rfork::MaxReferences): at
// most 5,458 checks, 2,728 with vacation tracking. Entries kept for checks
// already printed or recorded (until the queue is taken out) and the job
// allocations of a check's lines take room as well.
struct QueueRoom {
    LongInt limit = 0;   // the checks an empty queue holds
    LongInt queued = 0;  // the entries in it now
    LongInt more = 0;    // the checks that can still be added
};
QueueRoom RoomInQueue(LongInt folder);
// A run that would add `checks` checks to the queue in folder is refused
// before anything is queued when they do not all fit: the person is told
// the limit and to pay the company by employee lists. True when refused.
bool RefuseRunBeyondQueue(LongInt folder, LongInt checks);

// The row of a check line.
QueueRec QueueRowOf(const YTDRecinMem& line);

// Whether a check with lines waits in the queue in folder (no queue: false).
bool ChecksWaiting(LongInt folder);
// The checks with lines in the queue in folder that were printed and not
// posted, in queue order: "check 103 of Carter, James".
std::vector<std::string> PrintedChecksWaiting(LongInt folder);
// What the person is told of them ("" when none), after before: their numbers
// (the first ones, the others counted, within an alert's text) and what to do.
// Each is also written whole to the diagnostic log and the "Payroll Log" (see
// NamePrintedChecks).
std::string PrintedChecksWaitingMessage(LongInt folder, const std::string& before = "");
// The start of each line naming a check printed and not posted.
inline constexpr const char* kPrintedNotPostedLine = "Printed and not posted, waiting in the payroll queue: ";
// Where an alert that counts some of them says they all are.
inline constexpr const char* kPrintedChecksListed = "The Payroll Log lists them all.";
// The text of an alert naming printed (PrintedChecksWaiting): lead, then
// each of them and after when all fit within room; otherwise as many as fit,
// the others counted, then afterCounted and kPrintedChecksListed. Each of
// them is written whole, one line with its number, to the diagnostic log and
// the "Payroll Log" of folder. "" when printed is empty (nothing written).
std::string NamePrintedChecks(LongInt folder, const std::vector<std::string>& printed, const std::string& lead,
                              const std::string& after, const std::string& afterCounted,
                              std::size_t room = utilities::kAlertTextRoom);

// Applies change to the rows of every queued check in folder that belongs:
// the rows it changes (it returns true) are written back in place, and each
// check with a changed row is marked for recalculation, of its income lines
// too when a changed row is not a deduction or employer-paid line (a mark
// already set stays). No queue:
// nothing. A row that change leaves alone but marks (when given) accepts
// marks its check for recalculation without being written. The first
// failure, noErr when everything was written.
OSErr UpdateQueuedRows(LongInt folder, const std::function<bool(const QueueIndexRec&)>& belongs,
                       const std::function<bool(QueueRec&)>& change,
                       const std::function<bool(const QueueRec&)>& marks = {});

// The queued checks of employee (his file name) follow a new amount or rate
// of his setting of item index of kind: an income line takes 1000 times
// amount as its rate (a check whose rate changed is marked for recalculation
// of its incomes); a check with a deduction or employer line of the item is
// marked for recalculation, its calculated cents left as they are.
void FollowItemSetting(const Str255& employee, SmallInt kind, SmallInt index, double amount);

}  // namespace queueutils

struct IncWithRec;

// The queued checks of the employee shown in the main window follow a change
// of one of his item settings (record is the item as now stored; its kind
// and index), as queueutils::FollowItemSetting does.
void V17UpdateQueueFromIWRChange(const IncWithRec& record, SmallInt kind, SmallInt index);
// The same after the shown employee's master record was saved: the regular
// pay line of his queued checks takes the saved pay rate.
void V17UpdateCurrentEmployeeAfterSave();

