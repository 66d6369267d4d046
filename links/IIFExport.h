// The IIF files the payroll writes for QuickBooks: the shared export state,
// the text rules (fields, dates, amounts, CR LF lines, the header lines), the
// choice of the file's name and folder, writing it beside the old one, and
// the export of a day's paychecks.
//
// The accounting program imports these files, so they follow its public
// format: lines end with CR LF; dates are MM/DD/YYYY whatever the system's
// date format; amounts have two decimals, no thousands separators and at
// most one minus sign; the amounts of every transaction sum to zero.
#pragma once

#include <string>
#include <string_view>

#include "links/QuickBooksLink.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

// ---- Export state shared by the writers -------------------------------------------------------

// The day whose checks are exported.
extern LongWord EXPORTUPDATEUTILS_EXPORTDATE;
// When set, transaction lines carry EXPORTUPDATEUTILS_ALTEXPORTDATE instead of each check's own date.
extern bool EXPORTUPDATEUTILS_OVERRIDEDATE;
extern LongWord EXPORTUPDATEUTILS_ALTEXPORTDATE;
// The option word of the QIF and older exports (bit 0 least significant).
extern LongInt EXPORTUPDATEUTILS_THEQIFFLAGS;
// The bank account of the IIF transaction lines.
extern Str32 NEWPREFS_QBACCOUNTNAME;

namespace links::iif {

// One field as the file holds it, in plain ASCII (MacRomanToAscii: letters
// with marks without them, "José Núñez" as "Jose Nunez"): a CR becomes the two
// characters "\r", a TAB "\t", and what has no ASCII spelling is dropped.
std::string Field(std::string_view macRoman);

// Builds the text of an IIF file: fields separated by TAB, lines ended by CR LF.
class Writer {
public:
    Writer& add(std::string_view macRoman);  // one field (cleaned by Field)
    void endLine();
    // Appends the whole lines of another writer.
    void append(const Writer& lines) { text_ += lines.text_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    bool lineStarted_ = false;
};

// MM/DD/YYYY of a date in seconds since 1904.
std::string Date(LongWord seconds);
// Cents as dollars: digits, a point and two decimals, a single leading '-'
// when negative, no separators. A credit is written as Amount(-cents).
std::string Amount(int64_t cents);

// The three header lines: !TRNS, !SPL and !ENDTRNS with one empty field.
void WriteHeaders(Writer& out);
// "ENDTRNS" with one empty field.
void WriteEnd(Writer& out);

// Where an export goes (bit 12 of the defaults' second flag word): clear
// hands the file "PAY" + the digits of the company's EIN + ".iif" over from
// the Cleanup At Startup folder (made when missing; the payroll folder when it
// cannot be found or made); set leaves manualName in the payroll folder for
// the user to import.
struct Destination {
    FSSpec file{};
    bool handOff = false;
};
Destination ChooseDestination(const Str255& manualName = Str255("Zeruvu Varezev Export.iif"));

// Writes text as the file target (creator and type as given; owner-only as
// every file the platform layer makes) under a scratch name beside it and
// swaps it in only when all of it was written. On failure the old file (if
// any) is as it was and no scratch file is left. The platform error.
constexpr OSType kIIFCreator = FourCC("QB40");
constexpr OSType kIIFType = FourCC("PayI");
OSErr WriteFileBeside(const FSSpec& target, const std::string& text, OSType creator = kIIFCreator,
                      OSType type = kIIFType);

// Hands a written IIF file to QuickBooks; true only when it was taken.
bool HandOff(const FSSpec& file);

// Stop alert 1045: "Error #" err " " what (e.g. "writing the export file.").
void ReportFileError(OSErr err, const char* what);

}  // namespace links::iif

namespace links {

// Money without thousands separators (bit 3 of the defaults' first flag
// word) while an export or posting runs; the earlier setting comes back on
// every way out.
class PlainMoney {
public:
    PlainMoney();
    ~PlainMoney();
    PlainMoney(const PlainMoney&) = delete;
    PlainMoney& operator=(const PlainMoney&) = delete;

private:
    bool active_ = false;
    bool wasSet_ = false;
};

}  // namespace links

// The department ordinal of a department id: its position among the
// department entries of the open company file (1 for the first), 0 when none.
SmallInt QUICKBOOKSLINK_RETRIEVEDEPT(SmallInt departmentID);

// Exports the paychecks dated on checkDate's day of every employee of the
// employee list list.name (in the employee files folder) as one IIF
// transaction per check. override with altDate puts altDate on every line
// instead of the check's date. The net-pay link of links (kind 1 index 0)
// replaces bankAccount. An unbalanced check refuses the whole export with a
// message naming the check, its employee and the difference; no file is
// written then. True when the file was written and (hand-off mode) taken by
// QuickBooks; QUICKBOOKSLINK_G_EXPORTEDLINKFILE is then set.
bool QUICKBOOKSLINK_EXPORTQUICKBOOKS4(const FSSpec& list, LongWord checkDate, LongWord altDate, bool override,
                                      const Str255& bankAccount, QBLinkHndl links);
