// The clipboard of an X11 display (DesktopClipboard.h): its own connection to
// the display and a thread that owns the CLIPBOARD selection for the program,
// answers other programs' requests from the offer, and fetches what another
// program puts there when the XFIXES extension tells that its owner changed
// (in pieces where the other program sends it so). This file includes no
// header of the layer's drawing types, whose names the X11 headers share.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/DesktopClipboard.h"

namespace platform {

namespace {

// Errors of the clipboard's own connection (a requestor that went away) are
// not the program's: they are passed over; others go to the handler before.
std::atomic<Display*> gClipboardDisplay{nullptr};
// The handler displaced when the clipboard was opened; null until then.
XErrorHandler gPreviousHandler = nullptr;

// Xlib has one error handler for the whole process, so the connection is compared to tell the
// clipboard's errors from those of other displays.
int PassOverClipboardErrors(Display* display, XErrorEvent* error) {
    if (display == gClipboardDisplay.load()) return 0;
    return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

// Once start has launched the thread, that thread does the X work until the destructor joins it;
// offer and take only touch the mutex-guarded fields, and offer wakes the thread through a pipe. A
// fetch is a chain of events: startFetch asks for TARGETS, fetched fills wanted_ from the answer,
// next asks for one target at a time, keep stores each, and next publishes the result once wanted_
// is empty.
class X11Clipboard final : public DesktopClipboard {
public:
    // Takes over the connection: the destructor closes it, also after a start that failed.
    X11Clipboard(Display* display, std::function<void()> changed) : display_(display), changed_(std::move(changed)) {}

    // Needs a non-null why. The thread is launched last, so everything before it can set up the
    // fetch fields without a lock.
    bool start(std::string* why) {
        int eventBase = 0, errorBase = 0;
        if (!XFixesQueryExtension(display_, &eventBase, &errorBase)) {
            *why = "the display cannot tell when the clipboard changes (no XFIXES)";
            return false;
        }
        // Extension events are numbered from a base the server assigns, so the type is known only
        // at run time.
        ownerChanged_ = eventBase + XFixesSelectionNotify;
        if (::pipe(poke_) != 0) {
            *why = "no pipe for the clipboard's thread";
            return false;
        }
        // Never mapped: it exists to own the selection and to receive other programs' answers in
        // its property.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        // Without property events the pieces of an incremental transfer would go unnoticed.
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        incr_ = atom("INCR");
        property_ = atom("PAYROLL_CLIPBOARD");
        // Asked for before the present owner is looked up, so that a change of owner between the
        // two steps is still reported.
        XFixesSelectSelectionInput(display_, window_, clipboard_, XFixesSetSelectionOwnerNotifyMask);
        // Zero means the server has no extended requests. Both sizes count 4-byte units, and 1024
        // bytes are left for the request's own fields: 65535 units give 262140 - 1024 = 261116
        // bytes.
        const long extended = XExtendedMaxRequestSize(display_);
        maxPropertyBytes_ = std::size_t(extended > 0 ? extended : XMaxRequestSize(display_)) * 4 - 1024;
        // What another program holds already is fetched at once.
        const Window owner = XGetSelectionOwner(display_, clipboard_);
        if (owner != None) startFetch();
        XFlush(display_);
        thread_ = std::thread([this] { run(); });
        return true;
    }

    ~X11Clipboard() override {
        if (thread_.joinable()) {
            // The thread must have ended before the window and connection it uses go away.
            poke('q');
            thread_.join();
        }
        if (window_) XDestroyWindow(display_, window_);
        gClipboardDisplay = nullptr;
        XCloseDisplay(display_);
        for (int fd : poke_)
            if (fd >= 0) ::close(fd);
    }

    void offer(ClipboardOffer offer) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            offer_ = std::move(offer);
            // Dropped under the same lock that sets the new offer, so take cannot hand back the
            // older foreign copy afterwards.
            received_.reset();
            offerPending_ = true;
        }
        poke('o');
    }

    bool take(ClipboardOffer* received) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!received_) return false;
        *received = std::move(*received_);
        received_.reset();
        return true;
    }

private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    void poke(char c) {
        // Only 'q' has a meaning of its own; any other byte just wakes the thread to look at
        // offerPending_.
        if (poke_[1] >= 0) (void)!::write(poke_[1], &c, 1);
    }

    // The clipboard's thread: answers other programs and fetches what they put there.
    void run() {
        for (;;) {
            // Emptied before polling, because events Xlib has already read into its queue no
            // longer make the socket readable. While a fetch runs, the poll wakes at least once a
            // second so that the time limit below is checked.
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                handle(e);
            }
            XFlush(display_);
            pollfd p[2] = {{ConnectionNumber(display_), POLLIN, 0}, {poke_[0], POLLIN, 0}};
            ::poll(p, 2, fetching_ ? 1000 : -1);
            if (p[1].revents & POLLIN) {
                char buffer[64];
                const ssize_t n = ::read(poke_[0], buffer, sizeof buffer);
                // One read may gather several pokes; a 'q' anywhere among them ends the thread,
                // and several offers collapse into the latest.
                if (n > 0 && std::memchr(buffer, 'q', std::size_t(n))) return;
                takeOwnership();
            }
            // Another program that never answers: the fetch is given up.
            if (fetching_ && std::chrono::steady_clock::now() - lastAnswer_ > std::chrono::seconds(5)) fetching_ = false;
        }
    }

    void takeOwnership() {
        bool empty = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!offerPending_) return;
            offerPending_ = false;
            empty = offer_.empty();
        }
        // A fetch under way would bring content older than the program's new offer, so it is
        // abandoned. An empty offer gives up the selection only if this window still owns it,
        // leaving another program's ownership alone.
        fetching_ = false;
        if (!empty)
            XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        else if (XGetSelectionOwner(display_, clipboard_) == window_)
            XSetSelectionOwner(display_, clipboard_, None, CurrentTime);
    }

    void handle(XEvent& e) {
        if (e.type == SelectionRequest) {
            answer(e.xselectionrequest);
        } else if (e.type == ownerChanged_) {
            const auto& n = reinterpret_cast<XFixesSelectionNotifyEvent&>(e);
            // The window's own taking of the selection is reported too and must not start a fetch
            // from itself.
            if (n.selection == clipboard_ && n.owner != None && n.owner != window_) startFetch();
        } else if (e.type == SelectionNotify && e.xselection.requestor == window_ && fetching_) {
            fetched(e.xselection);
        } else if (e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == property_ &&
                   e.xproperty.state == PropertyNewValue && fetching_ && incremental_) {
            // Only new values count: deleting the property also raises an event, and so does the
            // arrival of an ordinary answer, which incremental_ keeps out.
            chunk();
        }
    }

    // Another program asks for the clipboard as target.
    void answer(const XSelectionRequestEvent& q) {
        XSelectionEvent n{};
        n.type = SelectionNotify;
        n.display = q.display;
        n.requestor = q.requestor;
        n.selection = q.selection;
        n.target = q.target;
        n.time = q.time;
        // None tells the requestor it was refused. It is replaced only where data was written, and
        // the notice goes out either way, so the requestor is not left waiting.
        n.property = None;
        // Older requestors may name no property; by convention the target's atom then serves as
        // one.
        const Atom property = q.property == None ? q.target : q.property;
        ClipboardOffer offer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Copied so that the lock is not held during the calls to the display.
            offer = offer_;
        }
        if (q.selection == clipboard_ && q.owner == window_) {
            if (q.target == targets_) {
                std::vector<Atom> atoms{targets_};
                for (const auto& [name, bytes] : offer) atoms.push_back(atom(name.c_str()));
                // For format 32 Xlib expects an array of longs, even where a long has 64 bits,
                // which is what a vector of Atom holds.
                XChangeProperty(display_, q.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
                n.property = property;
            } else if (char* name = XGetAtomName(display_, q.target)) {
                const auto it = offer.find(name);
                XFree(name);
                // Larger than one request carries: refused (no incremental sending).
                if (it != offer.end() && it->second.size() <= maxPropertyBytes_) {
                    XChangeProperty(display_, q.requestor, property, q.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(it->second.data()), int(it->second.size()));
                    n.property = property;
                }
            }
        }
        XSendEvent(display_, q.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&n));
    }

    void startFetch() {
        // Starting over discards whatever an unfinished fetch had gathered.
        fetching_ = true;
        incremental_ = false;
        collected_.clear();
        wanted_.clear();
        bytes_ = 0;
        ask(targets_);
    }

    void ask(Atom target) {
        asked_ = target;
        lastAnswer_ = std::chrono::steady_clock::now();
        // Removes leftovers, so that what is read later belongs to this request.
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    }

    // Reads and deletes the property; false when there is none or it is too large.
    bool readProperty(Atom* type, std::string* bytes, std::vector<Atom>* atoms) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The True deletes the property once it is read whole; in an incremental transfer that
        // deletion is the sender's signal to write the next piece.
        if (XGetWindowProperty(display_, window_, property_, 0, LONG_MAX / 4, True, AnyPropertyType, &actual, &format,
                               &count, &after, &data) != Success)
            return false;
        *type = actual;
        if (data && format == 32 && atoms) {
            const auto* a = reinterpret_cast<const Atom*>(data);
            atoms->assign(a, a + count);
        } else if (data && format == 8) {
            bytes->assign(reinterpret_cast<const char*>(data), count);
        }
        if (data) XFree(data);
        return actual != None;
    }

    void fetched(const XSelectionEvent& n) {
        lastAnswer_ = std::chrono::steady_clock::now();
        // A late answer to an earlier request is told by its target and ignored.
        if (n.target != asked_) return;
        Atom type = None;
        std::string bytes;
        std::vector<Atom> atoms;
        // A refused target is skipped, not fatal. If TARGETS itself is refused, wanted_ and
        // collected_ are both empty and next ends the fetch silently.
        if (n.property == None || !readProperty(&type, &bytes, &atoms)) return next();
        if (asked_ == targets_) {
            // The first picture target and the first text target offered.
            for (const auto* group : {&ClipboardPictureTargets(), &ClipboardTextTargets()})
                for (const std::string& name : *group) {
                    const Atom a = atom(name.c_str());
                    if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) continue;
                    // An owner listing image/png, STRING and UTF8_STRING leaves image/png and
                    // UTF8_STRING here, whatever order it listed them in.
                    wanted_.push_back(a);
                    break;
                }
            return next();
        }
        if (type == incr_) {
            // Sent in pieces, each written after the last was deleted.
            incremental_ = true;
            pieces_.clear();
            // Reading the marker has already deleted it, which asks for the first piece; chunk
            // carries on from here.
            return;
        }
        keep(std::move(bytes));
    }

    void chunk() {
        lastAnswer_ = std::chrono::steady_clock::now();
        Atom type = None;
        std::string bytes;
        if (!readProperty(&type, &bytes, nullptr)) return;
        if (!bytes.empty()) {
            pieces_ += bytes;
            // Checked as pieces arrive, so an endless sender is stopped early; targets already
            // collected are dropped with it. An empty piece marks the end and falls through to
            // keep.
            if (bytes_ + pieces_.size() > kClipboardMaxBytes) fetching_ = false;
            return;
        }
        incremental_ = false;
        keep(std::move(pieces_));
    }

    void keep(std::string bytes) {
        // The limit covers all targets of one fetch together; exactly 64 MiB still passes.
        bytes_ += bytes.size();
        if (bytes_ > kClipboardMaxBytes) {
            fetching_ = false;
            return;
        }
        if (char* name = XGetAtomName(display_, asked_)) {
            // Keyed by name, not atom, since TakeClipboardIntoScrap looks targets up by their
            // names.
            collected_[name] = std::move(bytes);
            XFree(name);
        }
        next();
    }

    void next() {
        if (!wanted_.empty()) {
            const Atom target = wanted_.front();
            wanted_.pop_front();
            return ask(target);
        }
        fetching_ = false;
        if (collected_.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_ = std::move(collected_);
        }
        collected_.clear();
        // Called with the lock released, so the callback may call take at once without deadlock.
        // It is not called when nothing was collected.
        if (changed_) changed_();
    }

    Display* display_;
    std::function<void()> changed_;
    Window window_ = 0;
    Atom clipboard_ = None, targets_ = None, incr_ = None, property_ = None;
    // Matches no event type until start sets it.
    int ownerChanged_ = -1;
    std::size_t maxPropertyBytes_ = 0;
    // Read end, then write end; -1 while not open.
    int poke_[2] = {-1, -1};
    std::thread thread_;

    std::mutex mutex_;  // guards the three below
    ClipboardOffer offer_;
    bool offerPending_ = false;
    std::optional<ClipboardOffer> received_;

    // The fetch in progress (the clipboard's thread alone).
    bool fetching_ = false, incremental_ = false;
    Atom asked_ = None;
    std::deque<Atom> wanted_;
    ClipboardOffer collected_;
    std::string pieces_;
    // Bytes of the targets finished so far; pieces still arriving are counted in pieces_ until
    // keep.
    std::size_t bytes_ = 0;
    std::chrono::steady_clock::time_point lastAnswer_;
};

}  // namespace

void PrepareX11Clipboard() { XInitThreads(); }

std::unique_ptr<DesktopClipboard> OpenX11Clipboard(std::function<void()> changed, std::string* why) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (why) *why = "the X11 display cannot be opened";
        return nullptr;
    }
    // One clipboard at a time, since the error handler knows a single connection.
    if (gClipboardDisplay.load()) {
        XCloseDisplay(display);
        if (why) *why = "the clipboard is open already";
        return nullptr;
    }
    gClipboardDisplay = display;
    XErrorHandler previous = XSetErrorHandler(PassOverClipboardErrors);
    // On a second opening the handler may be in place already; storing it as its own predecessor
    // would make it call itself without end.
    if (previous != PassOverClipboardErrors) gPreviousHandler = previous;
    // From here the object owns the connection, so the early return below closes it too.
    auto clipboard = std::make_unique<X11Clipboard>(display, std::move(changed));
    std::string reason;
    if (!clipboard->start(&reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    return clipboard;
}

}  // namespace platform
