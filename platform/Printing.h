// The printing manager: one print session, page formats (the paper and the
// area the printer can mark, in points, 72 to the inch), print settings (one
// per job), the page setup and print dialogs, and documents made of pages
// drawn through a graphics port.
//
// A document becomes one PDF file, page for page, in the print folder: the
// folder named by the environment variable PAYROLL_PRINT_FOLDER when it is
// set, else the folder given to platform::SetPrintFolder, else "Printed" in
// the Documents folder. The file is named from the job name and the clock
// ("Job Name 2026-12-12 093000.pdf", then " 2", " 3" … when that name is
// taken); it is written beside under a hidden temporary name and only takes
// its name when the document has ended well. A document that ended without a
// page leaves no file. When PAYROLL_PRINT_COMMAND names a program (a program
// name or path, no arguments), the finished PDF is handed to it as its last
// argument (the program is started with an argument vector and waited for;
// the system's print queue, "lp" or "lpr", is also given the paper and no
// scaling, see PrintCommandArguments). A failure goes to the print
// diagnostics and to the documents not printed (DocumentsNotPrinted), and a
// person who chose the printer or watches the window is told by an alert.
//
// Rectangles of a page format are in page coordinates: (0, 0) is the top-left
// corner of the area the printer can mark; the paper rectangle lies around it
// (US Letter with quarter-inch margins: paper -18, -18, 774, 594 and page
// 0, 0, 756, 576, as top, left, bottom, right).
//
// Dialogs are answered by the dialog answerer (the scripted user plugs in
// here); with none set, a window on the display shows the layer's own
// dialogs (ShowPrintDialog) and without one every dialog is accepted with
// what it shows, as in an unattended run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "QuickDraw.h"

struct PMRect {
    double top;
    double left;
    double bottom;
    double right;
};

// A page format: the paper and the area the printer can mark.
struct PMPageFormatRec {
    PMRect paperRect;
    PMRect pageRect;
};
namespace platform {
// Where a finished document goes besides its PDF file: by default to the
// print command when PAYROLL_PRINT_COMMAND names one; to the printer (that
// command, else the system's print queue, "lp", when it is installed), once
// for each copy; or nowhere (the PDF file alone).
enum class PrintDestination : uint8_t { Default, Printer, PDFFile };
}  // namespace platform
// The settings of one print job.
struct PMPrintSettingsRec {
    std::string jobName;  // UTF-8; empty until named (the file is then named "Untitled")
    SmallInt copies = 1;
    platform::PrintDestination destination = platform::PrintDestination::Default;
    // The pages kept, counted from 1 as they are begun; lastPage 0: to the end.
    SmallInt firstPage = 1, lastPage = 0;
};
struct PMPrintSessionRec;

using PMPrintSession = PMPrintSessionRec*;
using PMPageFormat = PMPageFormatRec*;
using PMPrintSettings = PMPrintSettingsRec*;

// Result codes: noErr; paramErr for a nil object or a call out of turn (a
// page outside a document, a second document or page while one is open);
// userCanceledErr is never returned (a cancelled dialog is *accepted false);
// the file system's code when the PDF cannot be made or written.

OSStatus PMCreateSession(PMPrintSession* session);
OSStatus PMCreatePageFormat(PMPageFormat* format);
OSStatus PMCreatePrintSettings(PMPrintSettings* settings);
// The default page format: US Letter, quarter-inch margins.
OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
// The default settings: one copy, no job name.
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
// Releasing the session ends (and discards) a document still open in it.
OSStatus PMRelease(PMPrintSession session);
OSStatus PMRelease(PMPageFormat format);
OSStatus PMRelease(PMPrintSettings settings);

OSStatus PMSetJobName(PMPrintSettings settings, const std::string& utf8Name);
OSStatus PMGetJobName(PMPrintSettings settings, std::string* utf8Name);

OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* paperRect);
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* pageRect);
// Makes pageRect (in the current page coordinates) the area the printer
// marks; both rectangles are then given again relative to its top-left
// corner. paramErr when it is empty.
OSStatus PMSetAdjustedPageRect(PMPageFormat format, const PMRect* pageRect);

// The page setup dialog on format: when accepted, the format takes what the
// answer left in the dialog's rectangles.
OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted);
// The print dialog for a job with these settings and format: when accepted,
// the settings take the answer's job name and copies.
OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted);

// Begins a document with the settings (its job name names the file) and the
// format (its paper is the size of every page). When the file cannot be
// made, the error is returned and kept as the session's error, but the
// document still counts as begun: its pages are drawn into ports that keep
// nothing, so callers that draw without testing do no harm.
OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
// Begins a page of the document's paper size. pageFrame is accepted and
// ignored (the page is always the format's paper).
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* pageFrame);
// The port of the open page (nil and paramErr when no page is open). Its
// bounds are the paper rectangle with each edge truncated toward zero; local
// (0, 0) is the top-left corner of the area the printer marks. The port lives
// until the page ends (it stops being the current port then).
OSStatus PMSessionGetGraphicsContext(PMPrintSession session, GrafPtr* port);
OSStatus PMSessionEndPage(PMPrintSession session);
// Ends the document (an open page is ended first): the PDF takes its name and
// goes to the print command. The result is the first error of the document.
OSStatus PMSessionEndDocument(PMPrintSession session);
// The first error of the session's current or last document (noErr when none).
OSStatus PMSessionError(PMPrintSession session);

namespace platform {
enum class PrintDialogKind { PageSetup, Print };

// What a dialog shows; the answerer may change it before accepting.
struct PrintDialogRequest {
    PrintDialogKind kind;
    PMRect paperRect;     // the page format's (page setup: what the answer leaves is kept)
    PMRect pageRect;
    std::string jobName;  // print dialog: the job's name
    SmallInt copies = 1;
    // Print dialog: where the document goes and its pages (as the settings hold them).
    PrintDestination destination = PrintDestination::Default;
    SmallInt firstPage = 1, lastPage = 0;
};
// Answers true to accept, false to cancel.
using PrintDialogAnswerer = std::function<bool(PrintDialogRequest&)>;
void SetPrintDialogAnswerer(PrintDialogAnswerer answerer);
void SetPrintDialogAnswerer(std::function<bool(PrintDialogKind)> answerer);
void SetPrintDialogAnswerer(std::nullptr_t);
// The layer's own page setup dialog (US Letter, US Legal or A4, portrait or
// landscape, quarter-inch margins) and print dialog (printer or PDF file, all
// pages or a range, copies), modal dialogs that a person or a script answers;
// true when accepted, with the request changed as chosen. With no answerer
// set, the live front end shows these; the headless one accepts at once.
bool ShowPrintDialog(PrintDialogRequest& request);

// The folder used when PAYROLL_PRINT_FOLDER is not set (a Linux path; empty
// restores "Printed" in the Documents folder). Made when missing.
void SetPrintFolder(const std::string& linuxPath);
// The folder the next document goes to.
std::string PrintFolder();
// Where print diagnostics go (failures of the print command, files that
// could not be written); by default to standard error.
void SetPrintDiagnosticSink(std::function<void(const std::string&)> sink);
// The Linux path of the last PDF that took its name ("" when none yet).
std::string LastPrintedPDF();
// Every PDF that took its name since the last reset, in order.
const std::vector<std::string>& PrintedPDFs();
// Called with the path of every PDF as it takes its name, before it goes to
// a print command (the test programs read each one with an outside reader);
// kept across ResetPrintingForTesting. nullptr: none.
void SetPrintedPDFWatcher(std::function<void(const std::string&)> watcher);
// A document meant for a printer (the print command, or the printer chosen in
// the print dialog) that none took: its PDF (which was written) and why.
struct UnprintedDocument {
    std::string path;
    std::string why;  // e.g. the print command "lp" ended with status 1
};
// Every such document since the last reset, in order.
const std::vector<UnprintedDocument>& DocumentsNotPrinted();
// The argument vector a print command is started with for a PDF whose paper
// is width x height points: the program and the PDF's path; for the system's
// print queue ("lp" or "lpr", by any path) also the paper by name or size and
// no scaling ("-o media=Letter -o print-scaling=none -o fit-to-page=false"),
// so that the page is printed at the size it was laid out on.
std::vector<std::string> PrintCommandArguments(const std::string& program, const std::string& pdfPath,
                                               double paperWidth, double paperHeight);
// Forgets the answerer, the print folder, the sink, the last PDF and the
// documents not printed, and discards a document still open.
void ResetPrintingForTesting();
}  // namespace platform
