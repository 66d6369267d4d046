// Report output: where a report goes (printer, screen, text file), the chain
// of recorded page pictures, printing the chain or one page, the writer of
// tab-separated text-report fields, and centring a title on the page.
//
// Every report generator follows one protocol:
//  1. TextFile: ask for the file first (reportutils::AskForTextReportFile:
//     save dialog, prompt "Save text file report as:", type 'TEXT', creator
//     GLOBALVARIABLES_G_GLOBALTEXTFILELINK); a cancel ends the report without
//     output. The report is written beside the file chosen and replaces it
//     only when it is finished.
//  2. Draw into a port the user does not see (reportutils::NewReportDrawingPort).
//  3. First page: reportutils::StartReportPage makes GLOBALVARIABLES_FIRSTPREVIEW
//     a new record and opens its picture on CARBONSUPPORT_RETURNPRINTERPAGERECT.
//  4. Draw rows; in a text-file run write each value with PutLine instead
//     (endOfLine true on a row's last field).
//  5. Page break: reportutils::EndReportPage, reportutils::StartReportPage,
//     then the page header again.
//  6. End: reportutils::EndReportPage, dispose of the drawing port, then
//     reportutils::DeliverReport (Screen: HandlePreview; Printer:
//     PrintthePicts(true); TextFile: close the file, put it in place and
//     hand it to the user's text program, CARBONSUPPORT_LAUNCHHELPERTEXTAPP).
//  7. reportutils::DisposePreviewChain: every picture, every record, head nil.
// Neither the preview nor the printing routines release pages.
#pragma once

#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportGlobals.h"

// Where a report goes; passed to every report generator.
enum WhereMode : uint8_t {
    Printer = 0,   // the recorded pages are printed as one print document
    Screen = 1,    // the recorded pages are shown in the preview window
    TextFile = 2,  // the values are written as text lines to a file the user chose
};

// The frame into which PrintPict draws a page: (0, 0, height, width) of the
// page shown in the preview window.
extern Rect REPORTUTILS_THEPICFRAME;

// Writes one field to the open data fork fileRef: the line escaped as by
// REPORTUTILS_CHECKLINEFORTEXT but with the bytes above 127 kept (accented
// letters), then a carriage return (13) when endOfLine, else a tab (9), in
// one write; GLOBALVARIABLES_THEERR holds its status. A report file of
// reportutils::AskForTextReportFile collects its fields and writes them in
// large blocks (the rest when the report is delivered, closed or discarded);
// GLOBALVARIABLES_THEERR then holds the status of the last block written.
void REPORTUTILS_PUTLINE(const Str255& line, SmallInt fileRef, bool endOfLine);
// The same without escaping: the bytes of the line as they are.
void REPORTUTILS_PUTLINENOCHECK(const Str255& line, SmallInt fileRef, bool endOfLine);
// Escapes the line in place for a field of a plain-text export: carriage
// return becomes the two characters "\r", tab "\t", bytes 32 to 126 stay,
// every other byte is dropped. The result holds at most 255 bytes and never
// ends in half an escape: an escape that does not fit whole is left out.
void REPORTUTILS_CHECKLINEFORTEXT(Str255& line);
// Prints every page of the chain at GLOBALVARIABLES_FIRSTPREVIEW as one print
// document, each page at its recorded frame. The print dialog is shown when
// showDialog and no bundle is printing (GLOBALVARIABLES_BYPASSPRINTDLOG); a
// cancel prints nothing. The current port is restored.
void REPORTUTILS_PRINTTHEPICTS(bool showDialog);
// Prints one picture as a one-page document, drawn into REPORTUTILS_THEPICFRAME
// (the picture's own size at (0, 0) while that frame is empty). Unless a
// bundle is printing, the print dialog runs and its settings are used; else
// the given settings (default ones when nil). The caller's settings object
// stays the caller's: it is copied, never released here.
void REPORTUTILS_PRINTPICT(PicHandle picture, PMPrintSettings settings);
// The pen's horizontal position that centres text on the page: with L and R
// the page rectangle's left and right (CARBONSUPPORT_RETURNPRINTERPAGERECTLEFT
// and _RIGHT) and W the text's width in the current port,
// (R - L) / 2 - W / 2 truncated toward zero.
SmallInt REPORTUTILS_CENTRE(const Str255& text);
// Returns first unchanged.
SmallInt REPORTUTILS_V9REPHEADER(SmallInt first, SmallInt second);
// Shows the chain at GLOBALVARIABLES_FIRSTPREVIEW on screen until the user
// leaves; nextEmployee true offers "Next Employee...". An empty chain returns
// at once.
void REPORTUTILS_HANDLEPREVIEW(bool& nextEmployee);

inline void PutLine(const Str255& line, SmallInt fileRef, bool endOfLine) {
    REPORTUTILS_PUTLINE(line, fileRef, endOfLine);
}
inline void PrintthePicts(bool showDialog) { REPORTUTILS_PRINTTHEPICTS(showDialog); }
inline void PrintPict(PicHandle picture, PMPrintSettings settings) { REPORTUTILS_PRINTPICT(picture, settings); }
inline SmallInt Centre(const Str255& text) { return REPORTUTILS_CENTRE(text); }
inline void HandlePreview(bool& nextEmployee) { REPORTUTILS_HANDLEPREVIEW(nextEmployee); }

namespace reportutils {
// The port a report draws its pages in: one the user never sees, clipped to
// (0, 0, 828, 828) so that the whole page is recorded. It becomes the current port.
GrafPtr NewReportDrawingPort();
void DisposeReportDrawingPort(GrafPtr port);
// Appends a new page record (next nil) to the chain, making it
// GLOBALVARIABLES_FIRSTPREVIEW when the chain is empty, and opens its picture
// on CARBONSUPPORT_RETURNPRINTERPAGERECT in the current port.
PreviewHndl StartReportPage();
// Closes the picture of the page being drawn.
void EndReportPage();
// Step 6 of the protocol: the destination's output of the chain (for
// TextFile the file textFileRef is closed, put in place and handed to the
// user's text program; nextEmployee is HandlePreview's).
void DeliverReport(WhereMode where, bool& nextEmployee, SmallInt textFileRef);
// Releases every picture and record of the chain and sets
// GLOBALVARIABLES_FIRSTPREVIEW to nil.
void DisposePreviewChain();
// The number of pages in the chain.
int PreviewPageCount();

// What the preview window showed: the stored bytes of each page of every
// report sent to the screen, in order (forgotten by the reset of the globals).
const std::vector<std::vector<std::string>>& ScreenPreviews();
// Step 1 of the protocol for a text file: the save dialog ("Save text file
// report as:", defaultName, type 'TEXT', creator
// GLOBALVARIABLES_G_GLOBALTEXTFILELINK). True with fileRef open for writing
// on a new file made beside the one chosen; DeliverReport(TextFile, ...)
// puts it in that file's place once every field was written, else removes
// it, tells the user and leaves an old file of that name as it was. False
// when the user cancelled or the file was refused or could not be made.
bool AskForTextReportFile(const Str255& defaultName, SmallInt& fileRef);
// The name chosen for a text report asked for with AskForTextReportFile (empty for another file).
Str255 PendingTextReportName(SmallInt fileRef);
// Closes a text report of AskForTextReportFile and puts it in place without
// handing it to the text program; false (the user told, an old file left as
// it was) when it could not be written whole. written: the file in place.
bool CloseTextReport(SmallInt fileRef, FSSpec* written);
// Writes a report definition file of the folder anew: both forks are made
// under a scratch name beside it (the data fork's bytes as given, each
// resource converted through its handle type name, ids from the list) and
// the file takes the old one's place only when complete (creator 'DivA',
// the type given). The error, with nothing changed, or noErr.
struct ReportFileResource {
    ResType type = 0;
    ResID id = 0;
    const char* typeName = "";
    std::string hostBytes;  // the resource in memory (host order)
};
OSErr ReplaceReportFile(LongInt folder, const Str255& name, OSType type, const std::string& dataFork,
                        const std::vector<ReportFileResource>& resources);
// Closes a text report of AskForTextReportFile and throws it away: an old
// file of its name stays as it was.
void DiscardTextReport(SmallInt fileRef);
// The whole data fork of a report file (at most 1 MB); the error when it
// cannot be opened.
OSErr ReadReportFile(const FSSpec& spec, std::string& bytes);
// Writes bytes of any length as one field (a tab after it, or a carriage
// return when endOfLine), with nothing escaped or dropped. A text report is
// UTF-8 (PutLine converts the program's text); the bytes are written as given.
void PutBytes(std::string_view bytes, SmallInt fileRef, bool endOfLine);

// One print job for a report printed in parts (one employee after another,
// then the totals): between BeginPrintJob and EndPrintJob every
// PrintthePicts adds its pages to one document named after the report. The
// job takes settings (those of a print dialog already answered, or nil for
// the defaults, or the dialog of the first part) and releases them.
void BeginPrintJob(const Str255& reportName, PMPrintSettings settings);
void EndPrintJob();

// The preview window is titled "Report Preview: " and the name of the report
// it shows, given by a PreviewName alive while the report runs; the outermost
// one names it (the Reports tab names a report as its list does, and the
// name a report gives itself holds when it is run from elsewhere).
// "Report Preview:" alone while none with a name is alive.
class PreviewName {
public:
    explicit PreviewName(const Str255& name);
    ~PreviewName();
    PreviewName(const PreviewName&) = delete;
    PreviewName& operator=(const PreviewName&) = delete;

private:
    Str255 name_;
    friend Str255 PreviewTitle();
    friend bool PreviewIsNamed();
};
Str255 PreviewTitle();
// Whether a PreviewName with a name is alive (the report was named by the
// Reports tab's dispatch).
bool PreviewIsNamed();
}  // namespace reportutils
