// The exported items of a forms-exchange export and the state and local
// records: the table of state item codes (STR# 150), the "PIM" lines with the
// list of exported items, which pay-history lines belong to the export, the
// employees' "ESI"/"ELI" records built from their pay history with the
// unemployment wage base, and the company's "CSI"/"CLI" sums.
//
// All of it is memory only: the table and the item list live for one form
// export (RFUNIVERSALEXPORTER_DLPIMIDS .. RFUNIVERSALEXPORTER_KILLPIMIDS), the
// employee chains for one employee, the company chains for one export.
#pragma once

#include <cstddef>
#include <vector>

#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"
#include "yearend/ExchangeFile.h"

inline constexpr SmallInt kStateItemCodeListID = 150;

// One row of the state item-code table: the state and its six item codes.
enum : int {
    pimStateWithholding = 0,
    pimEmployerSUTA,
    pimEmployeeDisability,
    pimEmployeeUnemployment,
    pimEmployerDisability,
    pimTraining,
    pimCodeCount
};
struct PIMIDRec {
    PStr<8> state;
    PStr<8> codes[pimCodeCount];
};

// One exported item, in "PIM" line order.
struct PIMListRec {
    SmallInt kind = 0;
    SmallInt index = 0;
    SmallInt sequence = 0;
    PStr<5> account;
    Str255 codeText;
};

// Which items an export covers: every item, or the listed (kind, index) pairs.
struct OUFIncludes {
    bool all = false;
    SmallInt pairs[10][2] = {};
};

extern std::vector<PIMIDRec> RFUNIVERSALEXPORTER_G_PIMIDS;
extern std::vector<PIMListRec> RFUNIVERSALEXPORTER_G_PIMLIST;
extern OUFIncludes RFUNIVERSALEXPORTER_G_OUFINCLUDES;
// The employee's state-level and local records.
extern std::vector<OUFESIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFESI;
extern std::vector<OUFESIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFELI;
// The company's state-level and local totals.
extern std::vector<OUFCSIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFCSI;
extern std::vector<OUFCSIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFCLI;

// Loads the table from STR# 150 (rows until an empty one) / frees it and the item list.
void RFUNIVERSALEXPORTER_DLPIMIDS();
void RFUNIVERSALEXPORTER_KILLPIMIDS();
// Splits "state;withholding;SUTA;disability;unemployment;employer disability;training".
void RFUNIVERSALEXPORTER_GETPARTS(const Str255& text, PIMIDRec& row);
// The last row of the state (ignoring case and diacritics); nil when none.
const PIMIDRec* RFUNIVERSALEXPORTER_RETURNSTATEPIM(const Str255& stateCode);

// Writes the "PIM" lines (W-2 links, tax deductions, tax contributions) and
// builds the exported-item list; returns 0.
SmallInt RFUNIVERSALEXPORTER_WRITEPIMLINES(SmallInt refNum);
// The state code (first two title characters) and the forms program's code of an item.
void RFUNIVERSALEXPORTER_LOOKUPPIMTAXTYPE(const IncWithRec& item, SmallInt kind, Str255& stateCode, Str255& code);
void RFUNIVERSALEXPORTER_GETPIMIDFROMRIVODADIID(LongInt taxItemID, Str255& code);
void RFUNIVERSALEXPORTER_GETSUGGESTEDNAMEFROMVARIABLE(const IncWithRec& item, SmallInt kind, Str255& name);
void RFUNIVERSALEXPORTER_ADDTOPIMLIST(SmallInt kind, SmallInt sequence, const Str255& accountText,
                                      const Str255& codeText, SmallInt index);
// The sequence number and code text of the line's item (the later entry
// when listed twice); 0 and codeText unchanged when not listed.
SmallInt RFUNIVERSALEXPORTER_LOOKUPPIMID(const YTDRecord& line, Str255& codeText);
bool RFUNIVERSALEXPORTER_ITEMAPPLIESTOEXPORT(const YTDRecord& line, bool& w2Linked);
// The record builder for one pay-history line; true when the line's item is covered.
bool RFUNIVERSALEXPORTER_CHECKOUFESIELI(const YTDRecord& line, LongWord checkDate, bool w2Mode, LongInt hoursSoFar);
// A zero-valued state-level record for an unemployment setting of the employee.
void RFUNIVERSALEXPORTER_ADDZEROVALUEESI(const OtherRecord& other);
// After a paycheck: startCount is the number of state-level records before it.
void RFUNIVERSALEXPORTER_SETMAGICWAGES(std::size_t startCount, LongInt wageBase, LongWord checkDate);
// Adds the employee's records to the company totals.
void RFUNIVERSALEXPORTER_ADDTOCSIHANDLES();
double RFUNIVERSALEXPORTER_RFGETITEMRATE(SmallInt kind, SmallInt index);
// "ESI" lines of the state-level chain (stateLevel) or "ELI" lines of the local one.
SmallInt RFUNIVERSALEXPORTER_WRITEOUFESI(SmallInt refNum, bool stateLevel);
// "CSI" then "CLI" lines; frees both company chains.
SmallInt RFUNIVERSALEXPORTER_WRITEOUFCSI(SmallInt refNum);
bool RFUNIVERSALEXPORTER_INCISEIC(const YTDRecord& line);

namespace yearend {
// A line's full amount (with its two adjustments) and full hours.
LongInt LineAmount(const YTDRecord& line);
LongInt LineHours(const YTDRecord& line);
}  // namespace yearend
