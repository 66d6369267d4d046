#include "reports/framework/ReportUtils.h"
#include "reports/framework/ReportScratchFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "reports/framework/P7Reports.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

Rect REPORTUTILS_THEPICFRAME = {};

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kTab = 9;
constexpr std::size_t kMaxFieldBytes = 255;
constexpr SmallInt kSmSystemScript = 0;
// The clip of the invisible drawing port: large enough for any page.
constexpr Rect kDrawingClip{0, 0, 828, 828};

// A text report being written: its file is made under a scratch name beside
// the file the user chose and takes that file's place only when the report
// is finished, so an old report of that name stays whole until then.
struct PendingTextReport {
    SmallInt fileRef = 0;
    FSSpec scratch{};
    FSSpec target{};
    bool failed = false;  // a write of the report failed
    OSErr lastErr = noErr;  // the status of the last write to the file
    std::string buffered;  // fields not yet written to the file
};
std::vector<PendingTextReport> gPendingTextReports;

PendingTextReport* PendingFor(SmallInt fileRef) {
    for (PendingTextReport& p : gPendingTextReports)
        if (p.fileRef == fileRef) return &p;
    return nullptr;
}

// A text report's fields are written to its file in blocks of about this size.
constexpr std::size_t kTextReportBlock = 64 * 1024;

// Writes the bytes to the file in one write; the write's status.
OSErr WriteBytes(SmallInt fileRef, const std::string& bytes) {
    LongInt count = LongInt(bytes.size());
    OSErr err = PAYROLLVARIABLES_ADJWRITE(fileRef, &count, bytes.data(), Str255("raw data"));
    if (err == noErr && count != LongInt(bytes.size())) err = ioErr;
    return err;
}

// Writes the fields a report being written beside its file holds back.
void WriteBuffered(PendingTextReport& p) {
    if (p.buffered.empty()) return;
    p.lastErr = WriteBytes(p.fileRef, p.buffered);
    p.failed = p.failed || p.lastErr != noErr;
    p.buffered.clear();
}

// A free name beside spec that starts with prefix.
bool FreeNameBeside(const FSSpec& spec, const char* prefix, FSSpec& free) {
    for (int n = 1; n < 1000; ++n) {
        const OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, Str255(prefix + std::to_string(n)), &free);
        if (err == fnfErr) return true;
        if (err != noErr) return false;
    }
    return false;
}

// Puts the finished scratch file in the target's place. The old file is
// first moved aside and removed only once the new one stands under its
// name; on any failure it is put back and the scratch file goes.
OSErr SwapIn(const FSSpec& scratch, const FSSpec& target) {
    FSSpec old{};
    FSSpec aside{};
    const bool replacing = FSMakeFSSpec(target.vRefNum, target.parID, target.name, &old) == noErr;
    if (replacing) {
        if (!FreeNameBeside(target, kOldReportAsidePrefix, aside)) return dupFNErr;
        if (const OSErr err = FSpRename(&old, aside.name); err != noErr) return err;
    }
    if (const OSErr err = FSpRename(&scratch, target.name); err != noErr) {
        if (replacing) FSpRename(&aside, target.name);
        return err;
    }
    if (replacing) FSpDelete(&aside);
    return noErr;
}

// The end of a text report: closes the file and, when it was written in
// full, puts it in place and (with launch) hands it to the user's text program.
bool FinishTextReport(SmallInt fileRef, bool launch = true, FSSpec* written = nullptr) {
    if (PendingTextReport* p = PendingFor(fileRef)) WriteBuffered(*p);
    const OSErr closeErr = FSClose(fileRef);
    PendingTextReport* pending = PendingFor(fileRef);
    if (!pending) {
        // A file opened by CARBONSUPPORT_SAVEFILEDIALOG already has its name.
        if (closeErr == noErr && launch) CARBONSUPPORT_LAUNCHHELPERTEXTAPP();
        return closeErr == noErr;
    }
    const PendingTextReport p = *pending;
    std::erase_if(gPendingTextReports, [fileRef](const PendingTextReport& q) { return q.fileRef == fileRef; });
    OSErr err = p.failed ? OSErr(ioErr) : closeErr;
    if (err == noErr) err = SwapIn(p.scratch, p.target);
    if (err != noErr) {
        FSSpec scratch = p.scratch;
        FSpDelete(&scratch);
        GLOBALVARIABLES_THEERR = err;
        utilities::StopMessage(Str255("Error #" + std::to_string(err) + " while writing the text file \"" +
                                      std::string(p.target.name.bytes()) +
                                      "\".  The report was not saved; a file of that name was left as it was."));
        return false;
    }
    CARBONSUPPORT_G_MOSTRECENTFSSPEC = p.target;
    if (written) *written = p.target;
    if (launch) CARBONSUPPORT_LAUNCHHELPERTEXTAPP();
    return true;
}

// Writes the bytes and then the terminator, keeping the status in
// GLOBALVARIABLES_THEERR. A report written beside its file (AskForTextReportFile)
// collects its fields and writes them a block at a time, and the rest when it
// is finished; the status is then that of the last block written.
void WriteField(std::string_view bytes, SmallInt fileRef, bool endOfLine) {
    const char terminator = char(endOfLine ? kCR : kTab);
    if (PendingTextReport* p = PendingFor(fileRef)) {
        p->buffered.append(bytes);
        p->buffered += terminator;
        if (p->buffered.size() >= kTextReportBlock) WriteBuffered(*p);
        GLOBALVARIABLES_THEERR = p->lastErr;
        return;
    }
    std::string field(bytes);
    field += terminator;
    GLOBALVARIABLES_THEERR = WriteBytes(fileRef, field);
}

PreviewHndl NewPreviewRecord() {
    auto rec = reinterpret_cast<PreviewHndl>(NewHandleClear(sizeof(PreviewRec)));
    if (rec) {
        (**rec).picture = nullptr;
        (**rec).pageNumber = 0;
        (**rec).next = nullptr;
    }
    return rec;
}

PreviewHndl LastPreviewRecord() {
    PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW;
    while (p && (**p).next) p = (**p).next;
    return p;
}

// The port of the print session's open page.
GrafPtr PrintPagePort() {
    GrafPtr port = nullptr;
    PMSessionGetGraphicsContext(CARBONSUPPORT_G_PRINTSESSION, &port);
    return port;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text report fields
// ---------------------------------------------------------------------------

namespace {
// The field escaped: carriage return and tab as "\r" and "\t", other control
// bytes dropped, and the bytes above 126 kept (MacRoman letters and signs)
// or dropped (a field for a program that reads plain ASCII).
Str255 EscapedField(const Str255& line, bool keepHighBytes) {
    std::string out;
    for (uint8_t c : line.bytes()) {
        const char* add = nullptr;
        char plain[2] = {char(c), 0};
        if (c == kCR) {
            add = "\\r";
        } else if (c == kTab) {
            add = "\\t";
        } else if (c > 31 && (c < 127 || (keepHighBytes && c > 127))) {
            add = plain;
        } else {
            continue;
        }
        const std::size_t n = std::strlen(add);
        // An escape that does not fit whole is left out rather than cut, so a
        // field never ends in a lone backslash.
        if (out.size() + n > kMaxFieldBytes) break;
        out += add;
    }
    return Str255::fromBytes(out);
}
}  // namespace

void REPORTUTILS_CHECKLINEFORTEXT(Str255& line) { line = EscapedField(line, false); }

void REPORTUTILS_PUTLINE(const Str255& line, SmallInt fileRef, bool endOfLine) {
    // A text report keeps accented letters: names and titles keep theirs. A
    // person reads it with a text program of the desktop: it is UTF-8.
    WriteField(MacRomanToUtf8(EscapedField(line, true).bytes()), fileRef, endOfLine);
}

void REPORTUTILS_PUTLINENOCHECK(const Str255& line, SmallInt fileRef, bool endOfLine) {
    WriteField(MacRomanToUtf8(line.bytes()), fileRef, endOfLine);
}

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

namespace {
// The report print job that is open, if any.
struct ReportPrintJob {
    bool open = false;
    bool begun = false;        // its document has begun
    bool haveSettings = false; // settings were given: no dialog for the first part
    PMPrintSettings settings = nullptr;
    std::string name;          // UTF-8
};
ReportPrintJob gPrintJob;

void PrintPages(PMPrintSettings settings) {
    for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) {
        CARBONSUPPORT_PRINTINGOPENNEXTPAGE(settings);
        PicHandle picture = (**p).picture;
        if (GrafPtr page = PrintPagePort(); page && picture) {
            SetPort(page);
            Rect frame{};
            CARBONSUPPORT_QDGETPICTUREBOUNDS(reinterpret_cast<Handle>(picture), &frame);
            DrawPicture(picture, &frame);
        }
        CARBONSUPPORT_PRINTINGCLOSEPAGE();
    }
}
}  // namespace

void reportutils::BeginPrintJob(const Str255& reportName, PMPrintSettings settings) {
    EndPrintJob();
    gPrintJob.open = true;
    gPrintJob.haveSettings = settings != nullptr;
    gPrintJob.settings = settings;
    gPrintJob.name = reportName.utf8();
}

void reportutils::EndPrintJob() {
    if (gPrintJob.begun) {
        GrafPtr savePort = nullptr;
        GetPort(&savePort);
        CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(gPrintJob.settings);
        SetPort(savePort);
    } else if (gPrintJob.settings) {
        PMRelease(gPrintJob.settings);
    }
    gPrintJob = ReportPrintJob{};
}

void REPORTUTILS_PRINTTHEPICTS(bool showDialog) {
    GrafPtr savePort = nullptr;
    GetPort(&savePort);
    if (gPrintJob.open && gPrintJob.begun) {
        // A later part of a report printed in parts: more pages of its document.
        PrintPages(gPrintJob.settings);
        SetPort(savePort);
        return;
    }
    PMPrintSettings settings = nullptr;
    if (gPrintJob.open && gPrintJob.haveSettings) {
        settings = gPrintJob.settings;
    } else if (GLOBALVARIABLES_BYPASSPRINTDLOG || !showDialog) {
        // New settings with the session's defaults, without a dialog (when
        // none can be made, the document begins with default settings anyway).
        if (PMCreatePrintSettings(&settings) == noErr)
            PMSessionDefaultPrintSettings(CARBONSUPPORT_G_PRINTSESSION, settings);
    } else if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        SetPort(savePort);
        return;
    }
    if (gPrintJob.open) {
        // The first part of a report printed in parts begins its document,
        // named after the report; EndPrintJob closes it.
        if (!settings && PMCreatePrintSettings(&settings) == noErr)
            PMSessionDefaultPrintSettings(CARBONSUPPORT_G_PRINTSESSION, settings);
        if (settings) PMSetJobName(settings, gPrintJob.name);
        gPrintJob.settings = settings;
        gPrintJob.begun = true;
        CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
        PrintPages(settings);
        SetPort(savePort);
        return;
    }
    CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
    PrintPages(settings);
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
    SetPort(savePort);
}

void REPORTUTILS_PRINTPICT(PicHandle picture, PMPrintSettings settings) {
    GrafPtr savePort = nullptr;
    GetPort(&savePort);
    PMPrintSettings own = nullptr;  // the settings this call made and releases
    if (!GLOBALVARIABLES_BYPASSPRINTDLOG) {
        if (!CARBONSUPPORT_HANDLEPRINTWINDOW(own)) {
            SetPort(savePort);
            return;
        }
    } else if (settings && PMCreatePrintSettings(&own) == noErr) {
        *own = *settings;
    }
    CARBONSUPPORT_READYPRINTING(own);
    if (GrafPtr page = PrintPagePort(); page && picture) {
        SetPort(page);
        Rect frame = REPORTUTILS_THEPICFRAME;
        if (EmptyRect(&frame)) {
            Rect bounds{};
            CARBONSUPPORT_QDGETPICTUREBOUNDS(reinterpret_cast<Handle>(picture), &bounds);
            frame = Rect{0, 0, SmallInt(bounds.bottom - bounds.top), SmallInt(bounds.right - bounds.left)};
        }
        DrawPicture(picture, &frame);
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(own);
    SetPort(savePort);
}

// ---------------------------------------------------------------------------
// Page layout
// ---------------------------------------------------------------------------

SmallInt REPORTUTILS_CENTRE(const Str255& text) {
    const double left = CARBONSUPPORT_RETURNPRINTERPAGERECTLEFT();
    const double right = CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT();
    const double width = StringWidth(text);
    return SmallInt(std::trunc((right - left) / 2.0 - width / 2.0));
}

SmallInt REPORTUTILS_V9REPHEADER(SmallInt first, SmallInt) { return first; }

// ---------------------------------------------------------------------------
// The page chain
// ---------------------------------------------------------------------------

namespace reportutils {

GrafPtr NewReportDrawingPort() {
    GrafPtr port = platform::NewRecordingPort(kDrawingClip);
    SetPort(port);
    ClipRect(&kDrawingClip);
    return port;
}

void DisposeReportDrawingPort(GrafPtr port) {
    if (port) platform::DisposePort(port);
}

PreviewHndl StartReportPage() {
    PreviewHndl rec = NewPreviewRecord();
    if (!rec) return nullptr;
    if (PreviewHndl last = LastPreviewRecord()) {
        (**last).next = rec;
    } else {
        GLOBALVARIABLES_FIRSTPREVIEW = rec;
    }
    const Rect frame = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    (**rec).picture = OpenPicture(&frame);
    return rec;
}

void EndReportPage() { ClosePicture(); }

void DeliverReport(WhereMode where, bool& nextEmployee, SmallInt textFileRef) {
    switch (where) {
    case Printer:
        REPORTUTILS_PRINTTHEPICTS(true);
        break;
    case Screen:
        REPORTUTILS_HANDLEPREVIEW(nextEmployee);
        break;
    case TextFile:
        FinishTextReport(textFileRef);
        break;
    }
}

Str255 PendingTextReportName(SmallInt fileRef) {
    const PendingTextReport* p = PendingFor(fileRef);
    return p ? Str255(p->target.name) : Str255();
}

void DiscardTextReport(SmallInt fileRef) {
    FSClose(fileRef);
    PendingTextReport* pending = PendingFor(fileRef);
    if (!pending) return;
    FSSpec scratch = pending->scratch;
    FSpDelete(&scratch);
    std::erase_if(gPendingTextReports, [fileRef](const PendingTextReport& q) { return q.fileRef == fileRef; });
}

bool CloseTextReport(SmallInt fileRef, FSSpec* written) { return FinishTextReport(fileRef, false, written); }

OSErr ReplaceReportFile(LongInt folder, const Str255& name, OSType type, const std::string& dataFork,
                        const std::vector<ReportFileResource>& resources) {
    FSSpec target{};
    FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, folder, name, &target);
    FSSpec spec{};
    if (!FreeNameBeside(target, kReportFileScratchPrefix, spec)) return GLOBALVARIABLES_THEERR = dupFNErr;
    FSpCreateResFile(&spec, FourCC("DivA"), FourCC("temp"), kSmSystemScript);
    OSErr err = ResError();
    SmallInt ref = 0;
    if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err == noErr) {
        LongInt count = LongInt(dataFork.size());
        if (count > 0) err = FSWrite(ref, &count, dataFork.data());
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (err == noErr && !resources.empty()) {
        const SmallInt res = FSpOpenResFile(&spec, fsRdWrPerm);
        if (res == -1) {
            err = ResError() != noErr ? ResError() : OSErr(ioErr);
        } else {
            const SmallInt saved = CurResFile();
            UseResFile(res);
            for (const ReportFileResource& r : resources) {
                Handle h = NewHandle(LongInt(r.hostBytes.size()));
                if (!h) {
                    err = memFullErr;
                    break;
                }
                if (!r.hostBytes.empty()) std::memcpy(*h, r.hostBytes.data(), r.hostBytes.size());
                AddResource(h, r.type, r.id, Str255());
                err = ResError();
                if (err != noErr) {
                    DisposeHandle(h);
                    break;
                }
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(r.typeName));
                WriteResource(h);
                err = ResError();
                if (err != noErr) break;
            }
            UseResFile(saved);
            CloseResFile(res);
            if (err == noErr) err = ResError();
        }
    }
    if (err == noErr) {
        FInfo info{};
        err = FSpGetFInfo(&spec, &info);
        info.fdType = type;
        if (err == noErr) err = FSpSetFInfo(&spec, &info);
    }
    if (err == noErr) err = platform::RenameOver(spec, name);
    if (err != noErr) {
        FSpDelete(&spec);
        GLOBALVARIABLES_THEERR = err;
        return err;
    }
    // The Reports list offers what the folder now holds.
    p7reports::ReportFilesChanged();
    return err;
}

OSErr ReadReportFile(const FSSpec& spec, std::string& bytes) {
    bytes.clear();
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err != noErr) return GLOBALVARIABLES_THEERR = err;
    LongInt size = 0;
    GetEOF(ref, &size);
    bytes.assign(std::size_t(std::clamp<LongInt>(size, 0, 1 << 20)), '\0');
    LongInt count = LongInt(bytes.size());
    if (count > 0) err = FSRead(ref, &count, bytes.data());
    FSClose(ref);
    bytes.resize(std::size_t(std::max<LongInt>(count, 0)));
    return noErr;
}

void PutBytes(std::string_view bytes, SmallInt fileRef, bool endOfLine) { WriteField(bytes, fileRef, endOfLine); }

void DisposePreviewChain() {
    PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW;
    GLOBALVARIABLES_FIRSTPREVIEW = nullptr;
    while (p) {
        PreviewHndl next = (**p).next;
        if ((**p).picture) KillPicture((**p).picture);
        DisposeHandle(reinterpret_cast<Handle>(p));
        p = next;
    }
}

int PreviewPageCount() {
    int n = 0;
    for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) ++n;
    return n;
}

bool AskForTextReportFile(const Str255& defaultName, SmallInt& fileRef) {
    const OSType textType = FourCC("TEXT");
    FSSpec target{};
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save text file report as:"), defaultName,
                                 GLOBALVARIABLES_G_GLOBALTEXTFILELINK, textType, target))
        return false;
    FSSpec scratch{};
    if (!FreeNameBeside(target, kTextReportScratchPrefix, scratch)) return false;
    FSpCreateResFile(&scratch, GLOBALVARIABLES_G_GLOBALTEXTFILELINK, textType, kSmSystemScript);
    SmallInt ref = 0;
    if (ResError() != noErr || FSpOpenDF(&scratch, fsRdWrPerm, &ref) != noErr) {
        FSpDelete(&scratch);
        return false;
    }
    gPendingTextReports.push_back(PendingTextReport{ref, scratch, target, false});
    fileRef = ref;
    return true;
}

}  // namespace reportutils

namespace {
void ResetReportUtils() {
    REPORTUTILS_THEPICFRAME = Rect{};
    gPendingTextReports.clear();
}
const GlobalReset kResetReportUtils(&ResetReportUtils);
}  // namespace
