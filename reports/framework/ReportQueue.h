// The report queue: finished reports kept as their recorded page pictures in
// the file "Report Queue" of the company folder (GLOBALVARIABLES_SYSVREFNUM),
// to be printed or viewed later, also in a later run of the program.
//
// The file (creator 'DivA', type 'Pr05') keeps everything in its resource
// fork: one 'Ridx' resource per queued report with ids 128, 129, ... without
// gaps in queue order, each one ReportQueueRec (big-endian, 112 bytes), and
// one 'Rpgs' resource per page holding the picture as recorded; the pages of
// one report have consecutive ids. Page ids are unique within the file: a new
// report's pages start above the highest page id there, whatever entries were
// removed before. Removing an entry rewrites the fork in one step (the old
// fork stands until the new one is complete), so no scratch file of the queue
// is ever made; a file "temprepqueue" left by an older program is never read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"

constexpr OSType kReportQueueCreator = FourCC("DivA");
constexpr OSType kReportQueueType = FourCC("Pr05");
constexpr ResType kReportQueueIndexType = FourCC("Ridx");
constexpr ResType kReportQueuePageType = FourCC("Rpgs");
constexpr SmallInt kFirstReportQueueID = 128;
constexpr SmallInt kReportQueueDialogID = 410;
// The name a report queued from the queue itself carries: such a report is
// not queued again.
inline constexpr const char* kNoQueueingName = "XXNoQueueingXX";

// One queued report.
struct ReportQueueRec {
    PStr<50> reportName;
    PStr<50> companyName;
    uint32_t queued = 0;  // seconds since 1904
    SmallInt firstPage = 0;  // id of the first 'Rpgs' resource
    SmallInt pages = 0;
};
constexpr std::size_t kReportQueueRecSize = 112;
// The record as stored (big-endian, filler bytes 0) and back.
std::array<uint8_t, kReportQueueRecSize> PackReportQueueRec(const ReportQueueRec& rec);
ReportQueueRec UnpackReportQueueRec(const uint8_t* bytes, std::size_t size);

// Adds the report whose pages are in the chain at GLOBALVARIABLES_FIRSTPREVIEW
// to the queue under REPORTUTILS_GLOBALREPORTNAME (P7Reports.h, the name of the
// report being produced) and tells the user so; the chain is untouched.
void REPORTUTILS_QUEUETHISREPORT();
// The queue window (dialog 410): lists the queued reports and prints,
// previews or removes them.
void REPORTQUEUE_HANDLEREPORTQUEUE();
// entry counts from 0. all: every queued report is printed, one print dialog
// and one document each; else the one entry is previewed (preview) or printed.
void REPORTQUEUE_PRINTQUEUEREPORT(SmallInt entry, bool all, bool preview);
// Removes one queued report (entry counts from 1): its record and its pages;
// the later entries move up one id, every page keeps its id.
void REPORTQUEUE_DELETEREPORTQUEUEENTRY(SmallInt entry);

namespace reportqueue {
// The spec of "Report Queue" in the company folder (it may not exist).
FSSpec QueueFileSpec();
bool QueueExists();
// The queued reports in order (empty when there is no queue).
std::vector<ReportQueueRec> Entries();
// The list row of an entry: "\"name\" for \"company\", N pages on MM/DD/YY".
std::string RowText(const ReportQueueRec& rec);
}  // namespace reportqueue
