// The page setup and print dialogs of the layer, built in code on the dialog
// layer, so that a person in the window or a script answers them like any
// other modal dialog.
#include "platform/PrintDialogs.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Printing.h"
#include "platform/Sound.h"
#include "platform/Windows.h"

namespace platform {

namespace {

// Paper sizes in points (width, height), upright.
struct Paper {
    DialogItemIndex item;
    double width, height;
};
// Sizes are upright; PageSetup swaps them for landscape. The items must be the radio buttons from
// kPageSetupLetter to kPageSetupA4.
constexpr Paper kPapers[] = {{kPageSetupLetter, 612, 792}, {kPageSetupLegal, 612, 1008}, {kPageSetupA4, 595, 842}};
constexpr double kMargin = 18;  // a quarter of an inch on every side
// The print dialog's message line: what was refused, and why.
constexpr DialogItemIndex kPrintMessage = 15;

// Packs the items into a handle, makes the dialog from it and lets the handle go whether or not
// that worked. The dialog is made hidden and Run shows it, so its first values can be set unseen.
// Items 1 and 2 must be the accepting button and Cancel. Returns nullptr when no dialog could be
// made.
DialogPtr MakeDialog(SmallInt id, const char* title, SmallInt width, SmallInt height,
                     const std::vector<DITLItemSpec>& items) {
    const std::string bytes = EncodeDITL(items);
    Handle h = nullptr;
    PtrToHand(bytes.data(), &h, Size(bytes.size()));
    // The order is top, left, bottom, right, so height comes before width.
    Rect bounds{0, 0, height, width};
    OffsetRect(&bounds, SmallInt((kScreenWidth - width) / 2), 100);
    DialogPtr d = NewDialog(nullptr, &bounds, Str255(title), false, movableDBoxProc, kFirstWindowOfClass, false, 0, h);
    DisposeHandle(h);
    if (!d) return nullptr;
    d->resourceID = id;
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 2);
    return d;
}

// Gives nullptr for an item that is no control; Choose then skips it and On reads it as off.
ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(d, item, &c) == noErr ? c : nullptr;
}

// Turns on one radio button of [first, last] and the others off.
void Choose(DialogPtr d, DialogItemIndex first, DialogItemIndex last, DialogItemIndex on) {
    for (DialogItemIndex k = first; k <= last; ++k)
        if (ControlHandle c = ItemControl(d, k)) SetControlValue(c, k == on ? 1 : 0);
}
bool On(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = ItemControl(d, item);
    return c && GetControlValue(c) != 0;
}

std::string Text(DialogPtr d, DialogItemIndex item) { return DialogItemTextUtf8(d, item); }
void SetText(DialogPtr d, DialogItemIndex item, const std::string& utf8) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    if (h) SetDialogItemText(h, Str255(utf8));
}

// A whole number from 1 to 9999 typed in an item; 0 when empty, -1 when not such a number.
int Number(DialogPtr d, DialogItemIndex item) {
    const std::string t = Text(d, item);
    if (t.empty()) return 0;
    // Four digits at most keep the value within 9999, so the sum below cannot overflow.
    if (t.size() > 4) return -1;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    // A typed "0" or "000" gives -1, which keeps it apart from the 0 of an empty item; "012" gives
    // 12.
    return v >= 1 ? v : -1;
}

// Shows the dialog and takes its items until one is accepted (take returns
// true) or Cancel (item 2) is clicked; the dialog goes either way.
bool Run(DialogPtr d, const std::function<bool(DialogItemIndex)>& take) {
    ShowWindow(d);
    SelectWindow(d);
    bool accepted = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        // Cancel is handled before take is asked, so take never sees item 2 and cannot turn it
        // into an acceptance.
        if (item == 2) break;
        if (take(item)) {
            accepted = true;
            break;
        }
    }
    DisposeDialog(d);
    return accepted;
}

void Refuse(DialogPtr d, DialogItemIndex item) {
    SysBeep(30);
    // The range 0 to 32767 takes in the whole text, so the next typing replaces what was refused.
    SelectDialogItemText(d, item, 0, 32767);
}

// The same, with the message line of the print dialog naming what was refused.
void Refuse(DialogPtr d, DialogItemIndex item, const std::string& message) {
    // The message stays on show until another refusal replaces it.
    SetText(d, kPrintMessage, message);
    Refuse(d, item);
}

bool PageSetup(PrintDialogRequest& request) {
    // An item's number is its place in this list, counted from 1, and must agree with the
    // kPageSetup constants: "US Letter" is fourth, so it is kPageSetupLetter. Moving a line means
    // changing the constants.
    const std::vector<DITLItemSpec> items = {
        {ctrlItem + btnCtrl, Rect{120, 226, 140, 296}, "OK", 0},
        {ctrlItem + btnCtrl, Rect{120, 146, 140, 216}, "Cancel", 0},
        {statText | itemDisable, Rect{12, 14, 28, 100}, "Paper:", 0},
        {ctrlItem + radCtrl, Rect{10, 104, 28, 296}, "US Letter", 0},
        {ctrlItem + radCtrl, Rect{30, 104, 48, 296}, "US Legal", 0},
        {ctrlItem + radCtrl, Rect{50, 104, 68, 296}, "A4", 0},
        {statText | itemDisable, Rect{80, 14, 96, 100}, "Orientation:", 0},
        {ctrlItem + radCtrl, Rect{78, 104, 96, 190}, "Portrait", 0},
        {ctrlItem + radCtrl, Rect{78, 194, 96, 296}, "Landscape", 0},
    };
    DialogPtr d = MakeDialog(kPageSetupDialogID, "Page Setup", 310, 152, items);
    if (!d) return false;
    // What the format holds now: the paper nearest its size, and its orientation.
    const double w = request.paperRect.right - request.paperRect.left,
                 h = request.paperRect.bottom - request.paperRect.top;
    const bool landscape = w > h;
    // Turned upright to compare with kPapers: a sheet 792 wide and 612 high gives across 612 and
    // down 792. A square sheet counts as portrait.
    const double across = landscape ? h : w, down = landscape ? w : h;
    DialogItemIndex paper = kPageSetupLetter;
    double best = 1e9;
    for (const Paper& p : kPapers) {
        const double off = std::fabs(p.width - across) + std::fabs(p.height - down);
        // For 600 by 800 the differences are 20 for Letter, 220 for Legal and 47 for A4, so Letter
        // is chosen. On a tie the earlier paper stays.
        if (off < best) best = off, paper = p.item;
    }
    Choose(d, kPageSetupLetter, kPageSetupA4, paper);
    Choose(d, kPageSetupPortrait, kPageSetupLandscape, landscape ? kPageSetupLandscape : kPageSetupPortrait);
    return Run(d, [&](DialogItemIndex item) {
        if (item >= kPageSetupLetter && item <= kPageSetupA4) Choose(d, kPageSetupLetter, kPageSetupA4, item);
        if (item == kPageSetupPortrait || item == kPageSetupLandscape)
            Choose(d, kPageSetupPortrait, kPageSetupLandscape, item);
        // Clicks on the radio buttons change only the dialog; the request is written on OK alone,
        // so Cancel leaves it as it was.
        if (item != kPageSetupOK) return false;
        for (const Paper& p : kPapers) {
            if (!On(d, p.item)) continue;
            const bool wide = On(d, kPageSetupLandscape);
            const double pw = wide ? p.height : p.width, ph = wide ? p.width : p.height;
            // The origin is the corner of the printable area, so the paper starts at -18. Upright
            // Letter gives paper {-18, -18, 774, 594} and page {0, 0, 756, 576}; landscape gives
            // {-18, -18, 594, 774} and {0, 0, 576, 756}. OK writes one of the three papers with
            // these margins even if nothing was clicked, so a format of another size becomes the
            // nearest one.
            request.paperRect = PMRect{-kMargin, -kMargin, ph - kMargin, pw - kMargin};
            request.pageRect = PMRect{0, 0, ph - 2 * kMargin, pw - 2 * kMargin};
        }
        return true;
    });
}

bool Print(PrintDialogRequest& request) {
    // Used for the label only; the request's own job name stays empty.
    const std::string job = request.jobName.empty() ? "Untitled" : request.jobName;
    // Places count from 1 here too and must agree with the kPrint constants; the empty text at the
    // end is item 15, kPrintMessage.
    const std::vector<DITLItemSpec> items = {
        {ctrlItem + btnCtrl, Rect{208, 266, 228, 336}, "Print", 0},
        {ctrlItem + btnCtrl, Rect{208, 186, 228, 256}, "Cancel", 0},
        {statText | itemDisable, Rect{12, 14, 28, 90}, "Print to:", 0},
        {ctrlItem + radCtrl, Rect{10, 94, 28, 336}, "Printer", 0},
        {ctrlItem + radCtrl, Rect{30, 94, 48, 336}, "PDF file (in the Printed folder)", 0},
        {statText | itemDisable, Rect{64, 14, 80, 90}, "Pages:", 0},
        {ctrlItem + radCtrl, Rect{62, 94, 80, 150}, "All", 0},
        {ctrlItem + radCtrl, Rect{62, 154, 80, 210}, "From:", 0},
        {editText, Rect{64, 214, 80, 250}, "", 0},
        {statText | itemDisable, Rect{64, 258, 80, 280}, "to:", 0},
        {editText, Rect{64, 284, 80, 320}, "", 0},
        {statText | itemDisable, Rect{98, 14, 114, 90}, "Copies:", 0},
        {editText, Rect{98, 94, 114, 130}, std::to_string(request.copies < 1 ? 1 : request.copies), 0},
        {statText | itemDisable, Rect{130, 14, 162, 336}, "Document: " + job, 0},
        {statText | itemDisable, Rect{166, 14, 198, 336}, "", 0},
    };
    DialogPtr d = MakeDialog(kPrintDialogID, "Print", 350, 240, items);
    if (!d) return false;
    // A destination other than PDFFile, Default included, shows as Printer, and OK then stores
    // Printer.
    Choose(d, kPrintToPrinter, kPrintToPDF,
           request.destination == PrintDestination::PDFFile ? kPrintToPDF : kPrintToPrinter);
    // First page 1 with last page 0 is the whole document. First 3 and last 0 shows as a range
    // from 3 with the last page left empty.
    const bool range = request.firstPage > 1 || request.lastPage > 0;
    Choose(d, kPrintAllPages, kPrintPageRange, range ? kPrintPageRange : kPrintAllPages);
    if (range) {
        SetText(d, kPrintFromPage, std::to_string(request.firstPage));
        if (request.lastPage > 0) SetText(d, kPrintToPage, std::to_string(request.lastPage));
    }
    // The copies are selected at the start, so a typed number replaces the one shown.
    SelectDialogItemText(d, kPrintCopies, 0, 32767);
    return Run(d, [&](DialogItemIndex item) {
        if (item == kPrintToPrinter || item == kPrintToPDF) Choose(d, kPrintToPrinter, kPrintToPDF, item);
        if (item == kPrintAllPages || item == kPrintPageRange) Choose(d, kPrintAllPages, kPrintPageRange, item);
        // A click in a page number chooses the range.
        if (item == kPrintFromPage || item == kPrintToPage) Choose(d, kPrintAllPages, kPrintPageRange, kPrintPageRange);
        if (item != kPrintOK) return false;
        const int copies = Number(d, kPrintCopies);
        // Unlike the page numbers, an empty copies item (0) is refused as well as a bad one (-1).
        if (copies < 1) {
            Refuse(d, kPrintCopies,
                   "The number of copies \"" + Text(d, kPrintCopies) + "\" is not a whole number from 1 to 9999.");
            return false;
        }
        // With "All" chosen these values stand, and whatever was typed in the page items is
        // neither read nor refused.
        int from = 1, to = 0;
        if (On(d, kPrintPageRange)) {
            from = Number(d, kPrintFromPage);
            to = Number(d, kPrintToPage);
            if (from == 0) from = 1;
            if (from < 0) {
                Refuse(d, kPrintFromPage,
                       "The first page \"" + Text(d, kPrintFromPage) + "\" is not a page number from 1 to 9999.");
                return false;
            }
            if (to < 0) {
                Refuse(d, kPrintToPage, "The last page \"" + Text(d, kPrintToPage) +
                                            "\" is not a page number from 1 to 9999 (empty: to the end).");
                return false;
            }
            // A last page of 0 means to the end and passes; 5 to 5 is one page, while 5 to 3 is
            // refused.
            if (to > 0 && to < from) {
                Refuse(d, kPrintToPage, "The pages " + std::to_string(from) + " to " + std::to_string(to) +
                                            " end before they begin.  Please give the first page first.");
                return false;
            }
        }
        // Reached only when every check has passed, so a refusal leaves the request untouched. The
        // numbers are at most 9999 and fit a SmallInt.
        request.copies = SmallInt(copies);
        request.firstPage = SmallInt(from);
        request.lastPage = SmallInt(to);
        request.destination = On(d, kPrintToPDF) ? PrintDestination::PDFFile : PrintDestination::Printer;
        return true;
    });
}

}  // namespace

// False means Cancel or a dialog that could not be made; the request is unchanged in both cases.
bool ShowPrintDialog(PrintDialogRequest& request) {
    return request.kind == PrintDialogKind::PageSetup ? PageSetup(request) : Print(request);
}

}  // namespace platform
