#include "platform/Printing.h"
#include "platform/SysCalls.h"
#include "platform/PrintedPages.h"


#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/Platform.h"
#include "platform/DurableNames.h"
#include "platform/PathSettings.h"
#include "platform/QuickDrawInternal.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/FrontEnd.h"
#include "platform/UnwrittenFiles.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr PMRect kLetterPaper{-18, -18, 774, 594};
constexpr PMRect kLetterPage{0, 0, 756, 576};
// Longest job name kept in a file name (bytes of UTF-8), leaving room for the
// date, a number and ".pdf" within the 255 bytes a Linux name may have.
constexpr std::size_t kMaxJobNameBytes = 200;
// How many numbered names are tried before a document is given up.
constexpr int kMaxNameTries = 9999;

// How many drawn pages may wait for the PDF at once: the drawing of the next
// page goes on while the file takes the last, and memory stays flat however
// long the document.
constexpr std::size_t kMaxPagesWaiting = 3;

// A page drawn whole, waiting to be put into the PDF.
struct DrawnPage {
    cairo_surface_t* recording = nullptr;
    double width = 0, height = 0;
};

// One document being printed.
//
// Each page is drawn into a recording of its own; the PDF takes the finished
// recordings in order on a thread of the document's own (the PDF's
// formatting and compression is as long as the drawing), so the next page is
// drawn while the last one is written. Once the document has begun, the PDF's
// surface and context are the writer's alone; the drawing side hands a page
// over complete and never touches it again. The writer is joined before the
// document ends, is cancelled or goes.
struct Document {
    PMRect paper{};
    std::string jobName;
    std::string folder;
    // The folder printed into, opened once: the PDF is made, named and
    // removed there, whatever stands at the folder's path meanwhile.
    int dirFd = -1;
    std::string tempName;  // the PDF's scratch name in it; "" when no file could be made
    int fd = -1;
    cairo_surface_t* surface = nullptr;  // the PDF
    cairo_t* cr = nullptr;               // the PDF's context
    cairo_surface_t* pageSurface = nullptr;  // the open page's recording
    cairo_t* pageCr = nullptr;
    int pagesEnded = 0;
    int pagesBegun = 0;
    bool skipping = false;           // the open page lies outside the pages kept
    platform::PrintDestination destination = platform::PrintDestination::Default;
    SmallInt copies = 1, firstPage = 1, lastPage = 0;
    std::unique_ptr<GrafPort> page;  // the open page's port
    OSStatus writeErr = noErr;      // first failure writing the file
    // What cairo has handed over and the file has not yet had: cairo hands a
    // document over in many small pieces (a few bytes for each line of a
    // page's object), written together to the file.
    std::vector<unsigned char> pending;
    std::size_t written = 0;  // bytes of the PDF written to fd

    // The writer and the pages handed to it.
    std::thread writer;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<DrawnPage> waiting;  // under mutex
    bool closing = false;           // under mutex: no more pages come

    ~Document() {
        page.reset();
        {
            // A document dropped before its end: the pages still waiting are not written.
            std::lock_guard<std::mutex> lock(mutex);
            for (const DrawnPage& p : waiting) cairo_surface_destroy(p.recording);
            waiting.clear();
        }
        FinishWriting();
        if (pageCr) cairo_destroy(pageCr);
        if (pageSurface) cairo_surface_destroy(pageSurface);
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        if (fd >= 0) ::close(fd);
        if (!tempName.empty()) platform::durable::RemoveAt(dirFd, tempName);
        if (dirFd >= 0) ::close(dirFd);
    }

    // Puts one drawn page into the PDF, at the page's own size.
    void PutPage(const DrawnPage& p) {
        const std::lock_guard<std::recursive_mutex> turn(platform::qd::FontLibraryTurn());
        cairo_pdf_surface_set_size(surface, p.width, p.height);
        cairo_set_source_surface(cr, p.recording, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);  // lets go of the recording
        cairo_show_page(cr);
        cairo_surface_destroy(p.recording);
    }

    void WriterLoop() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return closing || !waiting.empty(); });
            if (waiting.empty()) return;  // closing, and every page is in
            DrawnPage p = waiting.front();
            waiting.pop_front();
            lock.unlock();
            PutPage(p);
            lock.lock();
            changed.notify_all();
        }
    }

    // Starts the writer; without a thread the pages are put in as they end.
    void StartWriting() {
        try {
            writer = std::thread([this] { WriterLoop(); });
            platform::qd::KeepFontsDrawn(true);
        } catch (const std::system_error&) {
        }
    }

    // Hands a finished page to the writer, waiting while enough are waiting.
    void HandOver(DrawnPage p) {
        if (!writer.joinable()) {
            PutPage(p);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return waiting.size() < kMaxPagesWaiting; });
        waiting.push_back(p);
        changed.notify_all();
    }

    // Every page handed over is in the PDF and the writer is gone: the PDF
    // and the file's state are the caller's again.
    void FinishWriting() {
        if (!writer.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        changed.notify_all();
        writer.join();
        platform::qd::KeepFontsDrawn(false);
    }
};

struct PrintingState {
    platform::PrintDialogAnswerer answerer;
    std::string folder;
    std::function<void(const std::string&)> sink;
    std::string lastPDF;
    std::vector<std::string> printed;  // every PDF that took its name, in order
    std::vector<platform::UnprintedDocument> notPrinted;  // those a print command or printer did not take
    std::set<PMPrintSession> sessions;
    platform::DocumentPages lastPages;  // of the last document ended
};

PrintingState& S() {
    static PrintingState s;
    return s;
}

std::function<void(const std::string&)>& PrintedPDFWatcher() {
    static std::function<void(const std::string&)> watcher;
    return watcher;
}

void Diagnose(const std::string& message) {
    if (S().sink) {
        S().sink(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

OSErr ErrOfErrno(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:  // a link where the folder should be: nothing is written through it
        return permErr;
    case ENOENT:
    case ENOTDIR:
        return dirNFErr;
    default:
        return ioErr;
    }
}

bool EmptyPMRect(const PMRect& r) { return !(r.bottom > r.top && r.right > r.left); }

SmallInt TruncToSmallInt(double x) {
    double t = std::trunc(x);
    if (!(t >= std::numeric_limits<SmallInt>::min())) return std::numeric_limits<SmallInt>::min();
    if (t > std::numeric_limits<SmallInt>::max()) return std::numeric_limits<SmallInt>::max();
    return SmallInt(t);
}

Rect TruncRect(const PMRect& r) {
    return Rect{TruncToSmallInt(r.top), TruncToSmallInt(r.left), TruncToSmallInt(r.bottom), TruncToSmallInt(r.right)};
}

// A job name made fit for a file name: no control characters, "/" as ":" (the
// layer's mapping of names to disk), no leading dots or blanks, at most
// kMaxJobNameBytes bytes cut at a character boundary; "Untitled" when nothing is left.
std::string FileNameOfJob(const std::string& job) {
    std::string out;
    for (unsigned char c : job) {
        if (c < 0x20 || c == 0x7F) continue;
        out += c == '/' ? ':' : char(c);
    }
    std::size_t start = out.find_first_not_of(". ");
    out = start == std::string::npos ? std::string() : out.substr(start);
    if (out.size() > kMaxJobNameBytes) {
        std::size_t cut = kMaxJobNameBytes;
        while (cut > 0 && (uint8_t(out[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        out.resize(cut);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? std::string("Untitled") : out;
}

std::string ClockStamp() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    return buf;
}

// Writes what is pending to the file; false (writeErr set) when it failed.
bool WritePending(Document& doc) {
    const unsigned char* data = doc.pending.data();
    std::size_t length = doc.pending.size();
    while (length > 0) {
        ssize_t n = ::write(doc.fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (doc.writeErr == noErr) doc.writeErr = ErrOfErrno(errno);
            doc.pending.clear();
            return false;
        }
        data += n;
        length -= std::size_t(n);
        doc.written += std::size_t(n);
    }
    doc.pending.clear();
    return true;
}

constexpr std::size_t kWriteChunk = 64 * 1024;

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
    auto* doc = static_cast<Document*>(closure);
    if (doc->writeErr != noErr) return CAIRO_STATUS_WRITE_ERROR;
    doc->pending.insert(doc->pending.end(), data, data + length);
    if (doc->pending.size() >= kWriteChunk && !WritePending(*doc)) return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
}

// Gives the finished temporary file its name: the base name, then " 2", " 3"
// … when taken. Returns the path, or "" (with *err set) when it failed.
std::string NameIntoPlace(const Document& doc, const std::string& base, OSErr* err) {
    platform::durable::AtNameStep("document rename", doc.folder);
    for (int n = 1; n <= kMaxNameTries; ++n) {
        std::string name = n == 1 ? base + ".pdf" : base + " " + std::to_string(n) + ".pdf";
        std::string path = doc.folder + "/" + name;
        if (platform::durable::LinkAt(doc.dirFd, doc.tempName, name)) {
            platform::durable::RemoveAt(doc.dirFd, doc.tempName);
            return path;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
            // A file system without hard links: the name is taken only when it is free.
            if (::renameat2(doc.dirFd, doc.tempName.c_str(), doc.dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return path;
            if (errno == EEXIST) continue;
        }
        *err = ErrOfErrno(errno);
        return "";
    }
    *err = dupFNErr;
    return "";
}

// Hands the PDF to the print command named by PAYROLL_PRINT_COMMAND, if any.
// The program that takes a finished PDF: PAYROLL_PRINT_COMMAND; for a
// document sent to the printer without it, the system's print queue ("lp")
// when it is installed; "" for none.
std::string PrintCommandFor(platform::PrintDestination destination) {
    if (destination == platform::PrintDestination::PDFFile) return "";
    if (const char* command = std::getenv("PAYROLL_PRINT_COMMAND"); command && *command) return command;
    if (destination != platform::PrintDestination::Printer) return "";
    return platform::ProgramOfCommand("lp");
}

// The media name a system print queue knows for paper of width x height
// points (either way round): the three papers of the page setup dialog by
// name, any other as its own size in points.
std::string MediaOfPaper(double width, double height) {
    const long shorter = std::lround(std::min(width, height)), longer = std::lround(std::max(width, height));
    if (shorter == 612 && longer == 792) return "Letter";
    if (shorter == 612 && longer == 1008) return "Legal";
    if (shorter == 595 && longer == 842) return "A4";
    return "Custom." + std::to_string(shorter) + "x" + std::to_string(longer);
}

}  // namespace

namespace platform {
std::vector<std::string> PrintCommandArguments(const std::string& program, const std::string& pdfPath,
                                               double paperWidth, double paperHeight) {
    std::vector<std::string> args{program};
    const std::string base = program.substr(program.rfind('/') == std::string::npos ? 0 : program.rfind('/') + 1);
    if (base == "lp" || base == "lpr") {
        // The system's print queue lays the document out on its own paper
        // and fits it there unless told otherwise: a check and its MICR line
        // must come out at the size they were drawn.
        for (const std::string& option :
             {"media=" + MediaOfPaper(paperWidth, paperHeight), std::string("print-scaling=none"),
              std::string("fit-to-page=false")}) {
            args.push_back("-o");
            args.push_back(option);
        }
    }
    args.push_back(pdfPath);
    return args;
}
}  // namespace platform

namespace {

// Hands the PDF to program; true when it took it (ended with status 0), else
// *why says what went wrong.
bool RunPrintCommand(const std::string& program, const std::string& pdfPath, const PMRect& paper, std::string* why) {
    if (program.empty()) return false;
    // A bare name is found in the full-path folders of PATH only, never in
    // the folder the program was started in.
    const std::string found = platform::ProgramOfCommand(program);
    if (found.empty()) {
        *why = "the print command \"" + program + "\" could not be started";
        Diagnose("Printing: the print command \"" + program +
                 "\" could not be started (no such program in the folders of PATH given by full paths); the "
                 "document stays in " + pdfPath);
        return false;
    }
    std::vector<std::string> args =
        platform::PrintCommandArguments(program, pdfPath, paper.right - paper.left, paper.bottom - paper.top);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, found.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        *why = "the print command \"" + program + "\" could not be started";
        Diagnose("Printing: the print command \"" + program + "\" could not be started (" + std::strerror(rc) +
                 "); the document stays in " + pdfPath);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            *why = "the print command \"" + program + "\" could not be waited for";
            Diagnose("Printing: the print command \"" + program + "\" could not be waited for (" +
                     std::strerror(errno) + ")");
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                        : "was stopped by signal " + std::to_string(WTERMSIG(status));
    *why = "the print command \"" + program + "\" " + how;
    Diagnose("Printing: the print command \"" + program + "\" " + how + " for " + pdfPath);
    return false;
}

// A document the person sent to the printer that no printer took: they are
// told so, and where its PDF is.
void TellNotPrinted(bool printerFound, const std::string& pdfPath) {
    const std::string message =
        printerFound ? "The document could not be sent to the printer." : "No printer was found.";
    Diagnose("Printing: " + message + " The PDF is " + pdfPath);
    platform::AlertInCode(kAlertNoteAlert, message, "The document was saved as a PDF file: " + pdfPath, {"OK"});
}

}  // namespace

struct PMPrintSessionRec {
    OSStatus error = noErr;
    std::unique_ptr<Document> doc;
};

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

OSStatus PMCreateSession(PMPrintSession* session) {
    if (!session) return paramErr;
    *session = new PMPrintSessionRec;
    S().sessions.insert(*session);
    return noErr;
}

OSStatus PMCreatePageFormat(PMPageFormat* format) {
    if (!format) return paramErr;
    *format = new PMPageFormatRec{kLetterPaper, kLetterPage};
    return noErr;
}

OSStatus PMCreatePrintSettings(PMPrintSettings* settings) {
    if (!settings) return paramErr;
    *settings = new PMPrintSettingsRec;
    return noErr;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format) {
    if (!session || !format) return paramErr;
    *format = PMPageFormatRec{kLetterPaper, kLetterPage};
    return noErr;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings) {
    if (!session || !settings) return paramErr;
    *settings = PMPrintSettingsRec{};
    return noErr;
}

OSStatus PMRelease(PMPrintSession session) {
    if (!session) return paramErr;
    S().sessions.erase(session);
    delete session;
    return noErr;
}

OSStatus PMRelease(PMPageFormat format) {
    if (!format) return paramErr;
    delete format;
    return noErr;
}

OSStatus PMRelease(PMPrintSettings settings) {
    if (!settings) return paramErr;
    delete settings;
    return noErr;
}

OSStatus PMSetJobName(PMPrintSettings settings, const std::string& utf8Name) {
    if (!settings) return paramErr;
    settings->jobName = utf8Name;
    return noErr;
}

OSStatus PMGetJobName(PMPrintSettings settings, std::string* utf8Name) {
    if (!settings || !utf8Name) return paramErr;
    *utf8Name = settings->jobName;
    return noErr;
}

OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* paperRect) {
    if (!format || !paperRect) return paramErr;
    *paperRect = format->paperRect;
    return noErr;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* pageRect) {
    if (!format || !pageRect) return paramErr;
    *pageRect = format->pageRect;
    return noErr;
}

OSStatus PMSetAdjustedPageRect(PMPageFormat format, const PMRect* pageRect) {
    if (!format || !pageRect || EmptyPMRect(*pageRect)) return paramErr;
    const double dv = pageRect->top, dh = pageRect->left;
    PMRect paper = format->paperRect;
    format->paperRect = PMRect{paper.top - dv, paper.left - dh, paper.bottom - dv, paper.right - dh};
    format->pageRect = PMRect{0, 0, pageRect->bottom - dv, pageRect->right - dh};
    return noErr;
}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

namespace {
// The answerer's answer; without one, the layer's own dialog where a person
// sees the screen, else accepted as shown.
bool Answer(platform::PrintDialogRequest& request) {
    if (S().answerer) return S().answerer(request);
    if (platform::CurrentFrontEnd().live()) return platform::ShowPrintDialog(request);
    return true;
}
}  // namespace

OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted) {
    if (accepted) *accepted = false;
    if (!session || !format || !accepted) return paramErr;
    platform::PrintDialogRequest request{platform::PrintDialogKind::PageSetup, format->paperRect, format->pageRect, "",
                                         1};
    bool ok = Answer(request);
    if (ok && !EmptyPMRect(request.paperRect) && !EmptyPMRect(request.pageRect)) {
        format->paperRect = request.paperRect;
        format->pageRect = request.pageRect;
    }
    *accepted = ok;
    return noErr;
}

OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted) {
    if (accepted) *accepted = false;
    if (!session || !settings || !format || !accepted) return paramErr;
    platform::PrintDialogRequest request{platform::PrintDialogKind::Print, format->paperRect, format->pageRect,
                                         settings->jobName, settings->copies, settings->destination,
                                         settings->firstPage, settings->lastPage};
    bool ok = Answer(request);
    if (ok) {
        settings->jobName = request.jobName;
        settings->copies = request.copies < 1 ? SmallInt(1) : request.copies;
        settings->destination = request.destination;
        settings->firstPage = request.firstPage < 1 ? SmallInt(1) : request.firstPage;
        settings->lastPage = request.lastPage < settings->firstPage ? SmallInt(0) : request.lastPage;
    }
    *accepted = ok;
    return noErr;
}

// ---------------------------------------------------------------------------
// Documents and pages
// ---------------------------------------------------------------------------

OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format) {
    if (!session || !settings || !format || session->doc) return paramErr;
    auto doc = std::make_unique<Document>();
    doc->paper = EmptyPMRect(format->paperRect) ? kLetterPaper : format->paperRect;
    doc->jobName = settings->jobName;
    doc->destination = settings->destination;
    doc->copies = settings->copies < 1 ? SmallInt(1) : settings->copies;
    doc->firstPage = settings->firstPage;
    doc->lastPage = settings->lastPage;
    doc->folder = platform::PrintFolder();
    session->error = noErr;

    // The PDF is made under a scratch name that no listing shows, only the
    // owner may read it (0600), and the folder is made owner-only.
    std::error_code ec;
    if (doc->folder.empty()) {
        Diagnose(std::string("Printing: the setting PAYROLL_PRINT_FOLDER (\"") + std::getenv("PAYROLL_PRINT_FOLDER") +
                 "\") is not a full path, so no folder is taken from it; nothing is printed");
        session->error = paramErr;
        session->doc = std::move(doc);
        return paramErr;
    }
    // The folder itself, not a link planted in its place (named as every
    // other one), opened once: the PDF is made and named through it.
    if (!platform::LinkAboveWritesIn(doc->folder).empty())
        ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    else if (!platform::durable::MakeFolders(doc->folder, false))
        ec = std::error_code(errno, std::generic_category());
    if (!ec && (doc->dirFd = platform::durable::OpenFolderToChange(doc->folder)) < 0)
        ec = std::error_code(errno, std::generic_category());
    std::string scratchName;
    int fd = ec ? -1 : platform::durable::MakeScratchAt(doc->dirFd, "printing", scratchName);
    if (fd < 0) {
        OSErr err = ec ? ErrOfErrno(ec.value()) : ErrOfErrno(errno);
        Diagnose("Printing: no document could be made in \"" + doc->folder + "\" (" +
                 (ec ? ec.message() : std::string(std::strerror(errno))) + "); nothing is printed");
        session->error = err;
        session->doc = std::move(doc);  // pages go to ports that keep nothing
        return err;
    }
    doc->fd = fd;
    doc->pending.reserve(kWriteChunk);
    doc->tempName = scratchName;
    const double w = doc->paper.right - doc->paper.left, h = doc->paper.bottom - doc->paper.top;
    doc->surface = cairo_pdf_surface_create_for_stream(WriteToFd, doc.get(), w, h);
    doc->cr = cairo_create(doc->surface);
    if (cairo_status(doc->cr) != CAIRO_STATUS_SUCCESS) {
        Diagnose("Printing: the PDF of \"" + doc->jobName + "\" could not be started; nothing is printed");
        session->error = ioErr;
        session->doc = std::move(doc);
        return ioErr;
    }
    doc->StartWriting();
    session->doc = std::move(doc);
    return noErr;
}

OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat, const PMRect*) {
    if (!session || !session->doc || session->doc->page) return paramErr;
    Document& doc = *session->doc;
    const Rect bounds = TruncRect(doc.paper);
    ++doc.pagesBegun;
    // A page outside the pages kept is drawn into a port that keeps nothing.
    doc.skipping = doc.pagesBegun < doc.firstPage || (doc.lastPage > 0 && doc.pagesBegun > doc.lastPage);
    if (!doc.cr || doc.skipping) {
        doc.page = std::make_unique<GrafPort>(bounds, GrafPort::RecordOnly{});
        return session->error;
    }
    const double w = doc.paper.right - doc.paper.left, h = doc.paper.bottom - doc.paper.top;
    const cairo_rectangle_t extents{0, 0, w, h};
    doc.pageSurface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    doc.pageCr = cairo_create(doc.pageSurface);
    // The port's local (bounds.left, bounds.top) lands on the context's
    // origin; move that origin so that local (0, 0) is exactly the corner of
    // the marked area even when the paper's edges are fractional.
    cairo_translate(doc.pageCr, bounds.left - doc.paper.left, bounds.top - doc.paper.top);
    doc.page = std::make_unique<GrafPort>(doc.pageCr, bounds);
    platform::JoinTextRuns(doc.page.get());
    return noErr;
}

OSStatus PMSessionGetGraphicsContext(PMPrintSession session, GrafPtr* port) {
    if (port) *port = nullptr;
    if (!session || !port || !session->doc || !session->doc->page) return paramErr;
    *port = session->doc->page.get();
    return noErr;
}

OSStatus PMSessionEndPage(PMPrintSession session) {
    if (!session || !session->doc || !session->doc->page) return paramErr;
    Document& doc = *session->doc;
    doc.page.reset();
    if (doc.pageSurface) {
        cairo_destroy(doc.pageCr);
        doc.pageCr = nullptr;
        DrawnPage drawn{doc.pageSurface, doc.paper.right - doc.paper.left, doc.paper.bottom - doc.paper.top};
        doc.pageSurface = nullptr;
        doc.HandOver(drawn);
        ++doc.pagesEnded;
    }
    return noErr;
}

OSStatus PMSessionEndDocument(PMPrintSession session) {
    if (!session || !session->doc) return paramErr;
    if (session->doc->page) PMSessionEndPage(session);
    std::unique_ptr<Document> doc = std::move(session->doc);
    S().lastPages = platform::DocumentPages{doc->pagesBegun, doc->pagesEnded, doc->firstPage, doc->lastPage};
    if (!doc->cr) {
        // Nothing was made (already diagnosed): the run names the document
        // whose pages could not be written.
        if (doc->pagesBegun > 0 && session->error != noErr)
            platform::NoteFileNotWritten(doc->folder + "/" + FileNameOfJob(doc->jobName) + " " + ClockStamp() + ".pdf",
                                         session->error);
        return session->error;
    }

    doc->FinishWriting();
    cairo_destroy(doc->cr);
    doc->cr = nullptr;
    cairo_surface_finish(doc->surface);
    cairo_status_t status = cairo_surface_status(doc->surface);
    cairo_surface_destroy(doc->surface);
    doc->surface = nullptr;
    WritePending(*doc);
    OSErr err = doc->writeErr;
    if (err == noErr && status != CAIRO_STATUS_SUCCESS) err = ioErr;
    int fd = doc->fd;
    doc->fd = -1;
    // The document's bytes count as the disk's (a full disk refuses them) and
    // its flush as a step of the layer, as every other file's.
    if (err == noErr && platform::NoRoomForWritten(doc->written)) err = ErrOfErrno(errno);
    if (err == noErr && !platform::durable::Sync(fd)) err = ErrOfErrno(errno);
    if (::close(fd) != 0 && err == noErr) err = ErrOfErrno(errno);
    if (err != noErr) {
        Diagnose("Printing: the PDF of \"" + doc->jobName + "\" could not be written in \"" + doc->folder +
                 "\"; nothing is printed");
        if (doc->pagesEnded > 0)
            platform::NoteFileNotWritten(doc->folder + "/" + FileNameOfJob(doc->jobName) + " " + ClockStamp() + ".pdf",
                                         err);
        session->error = err;
        return err;  // the temporary file goes with doc
    }
    if (doc->pagesEnded == 0) return noErr;  // an empty document leaves no file

    std::string path = NameIntoPlace(*doc, FileNameOfJob(doc->jobName) + " " + ClockStamp(), &err);
    if (path.empty()) {
        Diagnose("Printing: the PDF of \"" + doc->jobName + "\" could not be named in \"" + doc->folder +
                 "\"; nothing is printed");
        platform::NoteFileNotWritten(doc->folder + "/" + FileNameOfJob(doc->jobName) + " " + ClockStamp() + ".pdf",
                                     err);
        session->error = err;
        return err;
    }
    doc->tempName.clear();
    platform::durable::Sync(doc->dirFd);  // the new name reaches the disk; the PDF is there either way
    S().lastPDF = path;
    S().printed.push_back(path);
    // The watcher reads the document in the folder it was written in, through
    // that folder's descriptor (the folder may have been moved meanwhile).
    if (PrintedPDFWatcher())
        PrintedPDFWatcher()("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(doc->dirFd) + "/" +
                            path.substr(path.find_last_of('/') + 1));
    const std::string command = PrintCommandFor(doc->destination);
    const bool toPrinter = doc->destination == platform::PrintDestination::Printer;
    const int runs = toPrinter ? doc->copies : 1;
    bool taken = !command.empty();
    std::string why = "no printer was found";
    for (int copy = 0; copy < runs && taken; ++copy) taken = RunPrintCommand(command, path, doc->paper, &why);
    // A document meant for a printer that none took is named (the closing
    // lines of a run) and, where a person watches, told.
    if (!taken && (toPrinter || !command.empty())) {
        S().notPrinted.push_back(platform::UnprintedDocument{path, why});
        if (toPrinter || platform::CurrentFrontEnd().live()) TellNotPrinted(!command.empty(), path);
    }
    return noErr;
}

OSStatus PMSessionError(PMPrintSession session) { return session ? session->error : paramErr; }

// ---------------------------------------------------------------------------
// Settings of the layer
// ---------------------------------------------------------------------------

namespace platform {

void SetPrintDialogAnswerer(PrintDialogAnswerer answerer) { S().answerer = std::move(answerer); }

void SetPrintDialogAnswerer(std::function<bool(PrintDialogKind)> answerer) {
    if (!answerer) {
        S().answerer = nullptr;
        return;
    }
    S().answerer = [a = std::move(answerer)](PrintDialogRequest& request) { return a(request.kind); };
}

void SetPrintDialogAnswerer(std::nullptr_t) { S().answerer = nullptr; }

void SetPrintFolder(const std::string& linuxPath) { S().folder = linuxPath; }

std::string PrintFolder() {
    // A relative setting is refused (no folder): never a folder under wherever the program started.
    if (RelativePathSetting("PAYROLL_PRINT_FOLDER")) return "";
    if (const std::string env = FullPathSetting("PAYROLL_PRINT_FOLDER"); !env.empty()) return env;
    if (!S().folder.empty()) return S().folder;
    SmallInt vRefNum = 0;
    LongInt dirID = 0;
    std::string documents;
    if (FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRefNum, &dirID) == noErr)
        documents = PathOfDirID(dirID);
    if (documents.empty()) {
        const char* home = std::getenv("HOME");
        documents = std::string(home ? home : ".") + "/Documents";
    }
    return documents + "/Printed";
}

void SetPrintDiagnosticSink(std::function<void(const std::string&)> sink) { S().sink = std::move(sink); }

std::string LastPrintedPDF() { return S().lastPDF; }
const std::vector<std::string>& PrintedPDFs() { return S().printed; }
const std::vector<UnprintedDocument>& DocumentsNotPrinted() { return S().notPrinted; }
void SetPrintedPDFWatcher(std::function<void(const std::string&)> watcher) { PrintedPDFWatcher() = std::move(watcher); }

void ResetPrintingForTesting() {
    for (PMPrintSession s : S().sessions) {
        s->doc.reset();
        s->error = noErr;
    }
    S().answerer = nullptr;
    S().folder.clear();
    S().sink = nullptr;
    S().lastPDF.clear();
    S().printed.clear();
    S().notPrinted.clear();
    S().lastPages = DocumentPages{};
}

DocumentPages LastDocumentPages() { return S().lastPages; }

}  // namespace platform
