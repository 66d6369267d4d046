/*
 * Opens, saves, closes and reverts the one layout held in the editor's globals, and runs the
 * separate windows for its header and footer bands. Opening reads the file into a LayoutDocument,
 * lets StartDocument drop the old state, fills the globals and ends in FinishDocument, which
 * brings menus, band pictures and controls into line. Saving gathers the same globals back into a
 * LayoutDocument for WriteLayoutFile. Fields and their rectangles live in two parallel lists that
 * must keep the same length and order. A layout folder of 0 marks a layout without a file, which
 * turns a save into Save As.
 */
#include "layout/SDiskUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "layout/LayoutWriter.h"
#include "layout/SUtilities.h"
#include "layout/Setup.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Navigation.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/P7Reports.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// Compared with the length of the typed name in the Save As check: 31 passes, 32 is refused.
constexpr std::size_t kMaxLayoutName = 31;

Str255 EditorString(SmallInt index) {
    Str255 text;
    GetIndString(text, kEditorStrings, index);
    return text;
}

// The window title doubles as the open layout's file name. Save, revert and the remembered last
// layout read it from here, so changing the title changes which file a plain save writes. Empty
// when no window is open.
Str255 Title() {
    Str255 title;
    if (SGLOBALVARIABLES_SETUPWINDOW) GetWTitle(SGLOBALVARIABLES_SETUPWINDOW, title);
    return title;
}

// Inches to the hundredths stored in a file, truncated toward zero and bounded.
LongInt Hundredths(double inches) {
    // The nudge keeps truncation from losing a hundredth that floating point holds slightly too
    // low: 0.29 * 100 comes out just under 29 and would give 28, but with 1e-9 added it gives 29.
    // A size read from a file as n / 100.0 therefore goes back out as n.
    const double h = std::trunc(inches * 100.0 + (inches >= 0 ? 1e-9 : -1e-9));
    // Negative sizes become 0 and anything over 45 inches becomes 4500, the same upper bound the
    // reader applies.
    return LongInt(std::clamp(h, 0.0, double(kMaxLayoutPageSide)));
}

// Copies the editor's globals into a document that can be written. Fields follow the order of the
// linked list, which is the drawing order the file keeps. Whatever is added to a layout must be
// set both here and in SDISKUTILS_OPENFILE, or it is lost between saving and opening.
LayoutDocument CurrentDocument() {
    LayoutDocument doc;
    doc.page.pageHeight = Hundredths(SGLOBALVARIABLES_SPAGEHT);
    doc.page.pageWidth = Hundredths(SGLOBALVARIABLES_SPAGEWD);
    doc.page.pageFlags = SGLOBALVARIABLES_SPAGEFLAG;
    doc.page.defaultFontName = SGLOBALVARIABLES_SFONTNAME;
    doc.page.totalAfter = GLOBALVARIABLES_TOTALON;
    doc.page.defaultFontSize = SGLOBALVARIABLES_SFONTSIZE;
    // Stored as a signed byte and widened through uint8_t on opening, so a style of 200 is written
    // as -56 and comes back as 200.
    doc.page.defaultFontStyle = int8_t(SGLOBALVARIABLES_SFONTSTYLE);
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next)
        doc.fields.push_back(layouteditor::FieldOf(f));
    if (Handle b = SGLOBALVARIABLES_SUBACKGROUNDPICT) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*b);
        doc.background.assign(bytes, bytes + GetHandleSize(b));
    }
    doc.dataFile = SGLOBALVARIABLES_DEFAULTFILES;
    return doc;
}

// The open layout's resource fork could not be read when it was opened:
// saving over the file would write it without its pictures and formulas.
bool gResourcesDamaged = false;

// Resets each handle to null after killing it, so a second call, or a later rebuild of the
// pictures, finds nothing left to release.
void FreeBandPictures() {
    for (PicHandle* pict : {&SGLOBALVARIABLES_HEADERPICT, &SGLOBALVARIABLES_FOOTERPICT}) {
        if (*pict) KillPicture(*pict);
        *pict = nullptr;
    }
}

// Releases what belongs to the open layout and leaves its globals empty. It also clears
// gResourcesDamaged, so a caller that wants the flag set must set it after this has run.
void FreeLayout() {
    layouteditor::FreeLists(SGLOBALVARIABLES_SFIRSTLOCATION, SGLOBALVARIABLES_SFIRSTRECT);
    FreeBandPictures();
    if (SGLOBALVARIABLES_SUBACKGROUNDPICT) DisposeHandle(SGLOBALVARIABLES_SUBACKGROUNDPICT);
    SGLOBALVARIABLES_SUBACKGROUNDPICT = nullptr;
    SGLOBALVARIABLES_DEFAULTFILES = EZEntryRec{};
    layouteditor::DiscardUndo();
    gResourcesDamaged = false;
}

// A fresh page window for a layout, after the lists of the last one went.
void StartDocument(const Str255& title) {
    // Must come before any value of the new layout is stored: it empties the field lists, the
    // background and the data file reference.
    FreeLayout();
    SUTILITIES_OPENWINDOW(title);
    SGLOBALVARIABLES_CURLOOKMODE = LookMode::Normal;
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    // With top and left beyond bottom and right, this rectangle encloses nothing. It goes together
    // with a selection count of 0.
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    SGLOBALVARIABLES_HEADEREXISTS = SGLOBALVARIABLES_FOOTEREXISTS = false;
}

// The last step of both a new and an opened layout. It reads the page size, page flags, default
// font, field lists and layout kind from the globals, so these must be filled in first.
void FinishDocument() {
    // The pop-up menus follow the kind of the layout just opened.
    SUTILITIES_LOADPOPUPS(true);
    if (SGLOBALVARIABLES_SHOWTOOLS) SETUP_SHOWTOOLS(true);
    // The page in pixels at 72 to the inch, as top, left, bottom, right: 3.5 by 8.5 inches gives a
    // bottom of 252 and a right of 612.
    SGLOBALVARIABLES_THEPAGERECT = Rect{0, 0, SmallInt(72.0 * SGLOBALVARIABLES_SPAGEHT), SmallInt(72.0 * SGLOBALVARIABLES_SPAGEWD)};
    if (MenuRef fields = SGLOBALVARIABLES_STHEMENU.fields) {
        // Bit 0 says that the body repeats. Without it items 6 and 7 are turned off, as they are
        // for a new layout, whose flags are 8 + 16 = 24.
        const bool repeats = (SGLOBALVARIABLES_SPAGEFLAG & 1) != 0;
        for (SmallInt item : {6, 7}) repeats ? EnableMenuItem(fields, item) : DisableMenuItem(fields, item);
        (SGLOBALVARIABLES_ISREPORT && (SGLOBALVARIABLES_ISGOVTFORM || SGLOBALVARIABLES_ISSHAREDFORM))
            ? EnableMenuItem(fields, 2)
            : DisableMenuItem(fields, 2);
    }
    SUTILITIES_SETMENUS(true);
    SUTILITIES_SETFONTMENU(true, true, Str255(SGLOBALVARIABLES_SFONTNAME), SGLOBALVARIABLES_SFONTSIZE,
                           SGLOBALVARIABLES_SFONTSTYLE);
    if (MenuRef header = SGLOBALVARIABLES_STHEMENU.header) CheckMenuItem(header, 3, SGLOBALVARIABLES_SHOWHEAD);
    if (MenuRef footer = SGLOBALVARIABLES_STHEMENU.footer) CheckMenuItem(footer, 3, SGLOBALVARIABLES_SHOWFOOT);
    // Comes after the check marks are set, because a band without fields ends in HideBand, which
    // takes its mark, its shown state and its page flag away again.
    layouteditor::MakeBandPictures();
    SUTILITIES_SETCONTROLVALUES();
    SUTILITIES_UPDATESETUPWINDOW();
}

// Looks at the file name of folder: 1 none, 0 a layout, -1 a file that is no layout.
int ExistingFile(const Str255& name, LongInt folder) {
    // Every failure of the lookup answers 1, not just a missing file.
    FInfo info{};
    if (HGetFInfo(0, folder, name, &info) != noErr) return 1;
    // Creator and type must both match; a file with a layout's type but another creator counts as
    // foreign and gives -1.
    const bool layout = info.fdCreator == kLayoutCreator &&
                        (info.fdType == kFormLayoutType || info.fdType == kReportLayoutType);
    return layout ? 0 : -1;
}

void SaveFailed(const Str255& name, OSErr err) {
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    utilities::StopMessage(Str255(EditorString(12).utf8() + name.utf8() + EditorString(13).utf8() + " " +
                                  EditorString(7).utf8() + std::to_string(err)));
}

}  // namespace

// These four getters read the folder table on each call and keep no copy. An id of 0 counts as no
// folder: the file list stays empty and a save ends with dirNFErr.
LongInt layouteditor::CheckFormsFolder() { return GLOBALVARIABLES_ALTVREFS[4]; }
LongInt layouteditor::ReportsFolder() { return GLOBALVARIABLES_ALTVREFS[3]; }
LongInt layouteditor::GovernmentFormsFolder() { return GLOBALVARIABLES_ALTVREFS[7]; }
LongInt layouteditor::SharedReportsFolder() { return GLOBALVARIABLES_ALTVREFS[17]; }
Str255 layouteditor::UntitledTitle() { return EditorString(4); }
// Decided by the folder and not by the title, so a saved file may even bear the untitled name.
bool layouteditor::IsUntitled() { return SGLOBALVARIABLES_LAYOUTFOLDER == 0; }

// Starts an empty layout of 3.5 by 8.5 inches with both bands hidden. The form or report kind and
// the default font are not set here, so FinishDocument works with whatever those globals hold at
// that point.
void SDISKUTILS_NEWFILE() {
    StartDocument(layouteditor::UntitledTitle());
    GLOBALVARIABLES_TOTALON = 0;
    SGLOBALVARIABLES_SPAGEHT = 3.5;
    SGLOBALVARIABLES_SPAGEWD = 8.5;
    SGLOBALVARIABLES_SPAGEFLAG = (1 << 3) | (1 << 4);
    SGLOBALVARIABLES_SHOWHEAD = SGLOBALVARIABLES_SHOWFOOT = false;
    SGLOBALVARIABLES_LAYOUTFOLDER = 0;
    FinishDocument();
}

namespace {

constexpr SmallInt kOpenLayoutDialog = 617;

// The folder of each kind of layout, by the radio button that names it.
LongInt FolderOfKind(DialogItemIndex button) {
    // Items 5 to 8 are the four radio buttons of the open dialog. Any number other than 6, 7 or 8
    // falls through to the check forms folder.
    return button == 8   ? layouteditor::SharedReportsFolder()
           : button == 7 ? layouteditor::GovernmentFormsFolder()
           : button == 6 ? layouteditor::ReportsFolder()
                         : layouteditor::CheckFormsFolder();
}

}  // namespace

// Refills the list with the layouts of one folder. The flags are tested in the order shared,
// government, report, so the first one set decides; with none set the check forms are listed.
void SDISKUTILS_SELECTFILE_BUILDREPLIST(ListHandle list, bool shared, bool report, bool government) {
    if (!list) return;
    // A count of 0 tells the List Manager to delete all rows, which empties the list before it is
    // filled again.
    LDelRow(0, 0, list);
    const LongInt folder = FolderOfKind(shared ? 8 : government ? 7 : report ? 6 : 5);
    // Reports, government forms and shared reports have one file type between them and differ only
    // by folder; check forms have their own type.
    const OSType type = shared || government || report ? kReportLayoutType : kFormLayoutType;
    FILESORTUTILS_INITFILESORT();
    // Entries are fetched by index from 1, with an empty name, until the call fails past the last
    // one. A folder of 0 skips the loop, but the sort is still populated and cleaned up.
    for (SmallInt index = 1; folder != 0; ++index) {
        CatInfo info{};
        if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
        if (!info.isFolder && info.finderInfo.fdType == type) FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    FILESORTUTILS_POPULATEFILELIST(list);
    FILESORTUTILS_CLEANUPFILESORT();
}

// Lets the user pick a layout. The spec and the three kind flags are written only when a file is
// chosen; on Cancel, or when the dialog cannot be made, it returns false and this method has
// changed neither.
bool SDISKUTILS_SELECTFILE(FSSpec& spec) {
    DialogPtr dialog = GetNewDialog(kOpenLayoutDialog, nullptr, WindowPtr(-1));
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    ListHandle list = UTILITIES_CREATESMALLLIST(dialog, 4, 0, 0);
    if (list) SetListSelectionFlags(list, SignedByte(lOnlyOne));
    DialogItemIndex kind = SGLOBALVARIABLES_ISREPORT ? 6 : 5;
    // Sets the radio buttons from kind and rebuilds the list to match. It must run after each
    // change of kind, or the list would show one folder while the name is looked up in another.
    const auto fill = [&] {
        for (DialogItemIndex b : {5, 6, 7, 8}) utilities::SetCheckBox(dialog, b, b == kind);
        SDISKUTILS_SELECTFILE_BUILDREPLIST(list, kind == 8, kind == 6, kind == 7);
    };
    fill();
    Cell row{0, 0};
    // LGetSelect searches onward from the cell it is given and stores the cell it finds, so row is
    // put back to the first cell for each search. After a true result row is the selected cell.
    const auto selected = [&] { return list && (row = Cell{0, 0}, LGetSelect(true, &row, list)); };
    bool chosen = false;
    for (;;) {
        utilities::EnableDialogItem(dialog, 1, selected());
        DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        utilities::RedrawDialogList(dialog, list);
        if (item == 2) break;
        if (item >= 5 && item <= 8) {
            // Clicking the button that is already on skips the rebuild, which would throw away the
            // selection.
            if (item != kind) {
                kind = item;
                fill();
            }
            continue;
        }
        if (item == 4 && list) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            // LClick takes the mouse position in the coordinates of the list's window, so the
            // dialog becomes the current port for GetMouse and the old port is put back
            // afterwards.
            SetPortWindowPort(GetDialogWindow(dialog));
            Point mouse{};
            GetMouse(&mouse);
            const bool twice = LClick(mouse, 0, list);
            UTILITIES_UPDATESMALLLIST(list);
            SetPort(saved);
            // A double click acts as the default button, but only with a row selected, so a double
            // click on empty space opens nothing.
            if (twice && selected()) item = 1;
        }
        // This test also leaves row at the chosen cell, whose text becomes the file name below.
        if (item != 1 || !selected()) continue;
        SGLOBALVARIABLES_ISSHAREDFORM = kind == 8;
        SGLOBALVARIABLES_ISGOVTFORM = kind == 7;
        // Government and shared layouts are reports too: kind 7 sets both the government flag and
        // this one.
        SGLOBALVARIABLES_ISREPORT = kind != 5;
        spec = FSSpec{};
        spec.parID = FolderOfKind(kind);
        spec.name = Str63(Str255::fromBytes(platform::ListCellText(list, row)));
        chosen = true;
        break;
    }
    // The list draws in the dialog's window, so it is disposed of first.
    if (list) LDispose(list);
    DisposeDialog(dialog);
    return chosen;
}

// Opens a layout by name and folder, or asks for one when the name is empty, in which case the
// picked folder replaces folderId. The whole file is read into a local document before any of the
// old layout is released.
void SDISKUTILS_OPENFILE(const Str255& requested, LongInt folderId) {
    SGLOBALVARIABLES_ISGOVTFORM = SGLOBALVARIABLES_ISSHAREDFORM = false;
    Str255 name = requested;
    if (name.empty()) {
        FSSpec spec{};
        if (!SDISKUTILS_SELECTFILE(spec)) return;
        name = Str255(spec.name);
        folderId = spec.parID;
    }
    DISKUTILS_CONVERTTEMPFILE(name, folderId);
    LayoutDocument doc;
    // A damaged file, or one of more fields than the editor can select or
    // save, is named and left alone: the editor starts a new layout rather
    // than one that a save would write over it.
    if (std::string why; const OSErr err = ReadLayoutFile(name, folderId, doc, &why)) {
        // A file that is not there gives no message; the editor just starts a new layout. The
        // other errors are explained with the reader's own reason first.
        if (err != fnfErr)
            utilities::StopMessage(Str255("The layout \"" + name.utf8() +
                                          "\" is damaged or incomplete and cannot be opened: " + why + "."));
        SDISKUTILS_NEWFILE();
        return;
    }
    FInfo info{};
    HGetFInfo(0, folderId, name, &info);
    // The file's type and folder settle the kind, whatever the dialog set. A file of the form type
    // is neither a government nor a shared layout, even when it lies in one of those folders.
    SGLOBALVARIABLES_ISREPORT = info.fdType == kReportLayoutType;
    SGLOBALVARIABLES_ISGOVTFORM = SGLOBALVARIABLES_ISREPORT && folderId == layouteditor::GovernmentFormsFolder();
    SGLOBALVARIABLES_ISSHAREDFORM = SGLOBALVARIABLES_ISREPORT && folderId == layouteditor::SharedReportsFolder();
    // Placed between the read and the assignments below: earlier, a file that cannot be read would
    // already have cost the old state; later, it would wipe the values just stored.
    StartDocument(name);
    if (!doc.background.empty()) {
        SGLOBALVARIABLES_SUBACKGROUNDPICT = NewHandle(Size(doc.background.size()));
        if (SGLOBALVARIABLES_SUBACKGROUNDPICT) {
            std::memcpy(*SGLOBALVARIABLES_SUBACKGROUNDPICT, doc.background.data(), doc.background.size());
            Rect frame{};
            // The stored bytes are a picture, so the handle can be used as a PicHandle to get its
            // bounds. The rectangle keeps the picture's size and is moved 6 to the right and 8
            // down.
            QDGetPictureBounds(reinterpret_cast<PicHandle>(SGLOBALVARIABLES_SUBACKGROUNDPICT), &frame);
            OffsetRect(&frame, 6, 8);
            SGLOBALVARIABLES_SUBACKGROUNDRECT = frame;
        }
    }
    SGLOBALVARIABLES_DEFAULTFILES = doc.dataFile;
    // The reverse of Hundredths: 350 in the file becomes 3.5 inches.
    SGLOBALVARIABLES_SPAGEHT = doc.page.pageHeight / 100.0;
    SGLOBALVARIABLES_SPAGEWD = doc.page.pageWidth / 100.0;
    SGLOBALVARIABLES_SPAGEFLAG = doc.page.pageFlags;
    SGLOBALVARIABLES_SHOWHEAD = (doc.page.pageFlags & (1L << 20)) != 0;
    SGLOBALVARIABLES_SHOWFOOT = (doc.page.pageFlags & (1L << 21)) != 0;
    SGLOBALVARIABLES_SFONTNAME = doc.page.defaultFontName;
    GLOBALVARIABLES_TOTALON = doc.page.totalAfter;
    SGLOBALVARIABLES_SFONTSIZE = doc.page.defaultFontSize;
    SGLOBALVARIABLES_SFONTSTYLE = uint8_t(doc.page.defaultFontStyle);
    // Both lists are built from their ends, not walked again for each field.
    TemplateHndl lastField = nullptr;
    SURectManagePtr lastRect = nullptr;
    for (const LayoutField& field : doc.fields) {
        if (field.rec.kind == kTemplateAccumulator || field.rec.kind == kTemplatePrompt)
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("READ \"" + Str255(field.rec.label).utf8() + "\" \"" +
                                                 Str255(field.rec.valueText).utf8() + "\" \"" +
                                                 Str255(field.rec.nameText).utf8() + "\""));
        if (field.rec.band == 1) SGLOBALVARIABLES_HEADEREXISTS = true;
        if (field.rec.band == 2) SGLOBALVARIABLES_FOOTEREXISTS = true;
        TemplateHndl node = layouteditor::NewFieldNode(field);
        // A field without a node gets no rectangle either, which keeps the two lists in step.
        if (!node) continue;
        // The rectangle is measured from the finished node, and the field starts out unselected.
        auto* rect = new SURectManageRec{layouteditor::MeasureField(**node), false, nullptr};
        if (lastField) {
            (**lastField).next = node;
            lastRect->next = rect;
        } else {
            SGLOBALVARIABLES_SFIRSTLOCATION = node;
            SGLOBALVARIABLES_SFIRSTRECT = rect;
        }
        lastField = node;
        lastRect = rect;
    }
    // A folder other than 0 makes the layout count as titled, so a later plain save writes to this
    // file. The window's reference value carries the same id.
    SGLOBALVARIABLES_LAYOUTFOLDER = folderId;
    SetWRefCon(SGLOBALVARIABLES_SETUPWINDOW, SRefCon(folderId));
    FinishDocument();
    if (doc.resourcesDamaged) {
        // Set only now because StartDocument cleared it through FreeLayout. From here on a plain
        // save asks for a new name first.
        gResourcesDamaged = true;
        utilities::StopMessage(Str255("The pictures and formulas of the layout \"" + name.utf8() +
                                      "\" cannot be read (its resource fork is damaged) and are missing. "
                                      "Use Save As to save it under a new name."));
    }
}

// Runs the Save As dialog. The name in spec is the suggestion on entry; on success spec holds the
// chosen name and folder, and the report and shared flags already have their new values. The
// caller has to put the flags back if the write then fails.
bool SDISKUTILS_SAVEREPCHECK(FSSpec& spec) {
    DialogPtr dialog = GetNewDialog(kEditorSaveAsDialog, nullptr, WindowPtr(-1));
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    utilities::SetDialogItemString(dialog, 5, Str255(spec.name));
    // The range 0 to 32767 selects the whole name, so typing replaces it.
    SelectDialogItemText(dialog, 5, 0, 32767);
    bool report = SGLOBALVARIABLES_ISREPORT;
    bool chosen = false;
    for (;;) {
        utilities::SetCheckBox(dialog, 7, !report);
        utilities::SetCheckBox(dialog, 8, report);
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == 2) break;
        if (item == 7 || item == 8) {
            report = item == 8;
            continue;
        }
        if (item != 1) continue;
        const Str255 name = utilities::DialogItemString(dialog, 5);
        if (name.empty()) {
            utilities::StopMessage(Str255("Please provide a name to save this form as!"));
            continue;
        }
        if (name.size() > kMaxLayoutName || !platform::IsGoodFileName(name)) {
            utilities::StopMessage(EditorString(14));
            continue;
        }
        bool shared = false;
        // A report that is not a government form can go to one of two folders, so the user is
        // asked: button 1 keeps it in the Reports folder, any other answer shares it. The question
        // returns each time OK is pressed.
        if (report && !SGLOBALVARIABLES_ISGOVTFORM) {
            ParamText(name, Str255(), Str255(), Str255());
            shared = Alert(261, nullptr) != 1;
        }
        const LongInt folder = shared                          ? layouteditor::SharedReportsFolder()
                               : report && SGLOBALVARIABLES_ISGOVTFORM ? layouteditor::GovernmentFormsFolder()
                               : report                         ? layouteditor::ReportsFolder()
                                                                : layouteditor::CheckFormsFolder();
        // The destination itself is checked: a file there that is not a
        // layout is never replaced, a layout only when the user says so.
        const int existing = ExistingFile(name, folder);
        if (existing < 0) {
            utilities::StopMessage(EditorString(9));
            continue;
        }
        // Declining goes back to the dialog with the typed name still there, so another can be
        // tried.
        if (existing == 0 && !utilities::AskQuestion(Str255("Replace existing \"" + name.utf8() + "\"?"))) continue;
        SGLOBALVARIABLES_ISREPORT = report;
        SGLOBALVARIABLES_ISSHAREDFORM = shared;
        spec = FSSpec{};
        spec.parID = folder;
        spec.name = Str63(name);
        chosen = true;
        break;
    }
    DisposeDialog(dialog);
    return chosen;
}

// Returns true only when the file has been written. False covers no window, a cancelled dialog, a
// refused question and a failed write, and SDISKUTILS_CLOSEIT relies on this to keep the layout
// open.
bool SDISKUTILS_SAVEIT(bool saveAs) {
    if (!SGLOBALVARIABLES_SETUPWINDOW) return false;
    if (layouteditor::IsUntitled()) saveAs = true;
    Str255 name = Title();
    if (!saveAs && gResourcesDamaged) {
        // Never written over: the file still holds what could not be read.
        if (!utilities::AskQuestion(Str255("Saving over \"" + name.utf8() +
                                           "\" would lose its pictures and formulas, which could not be read. "
                                           "Save it under a new name?")))
            return false;
        saveAs = true;
    }
    LongInt folder = SGLOBALVARIABLES_LAYOUTFOLDER;
    // The dialog changes these flags before anything is written. They are kept so that a failed
    // write leaves the open layout with the kind it had.
    const bool wasReport = SGLOBALVARIABLES_ISREPORT;
    const bool wasShared = SGLOBALVARIABLES_ISSHAREDFORM;
    if (saveAs) {
        FSSpec spec{};
        // An untitled layout suggests an empty name instead of its placeholder title.
        spec.name = Str63(layouteditor::IsUntitled() ? Str255() : name);
        if (!SDISKUTILS_SAVEREPCHECK(spec)) return false;
        name = Str255(spec.name);
        folder = spec.parID;
    }
    // Worked out after the dialog, which may have turned a form into a report or the other way
    // round.
    const OSType type = SGLOBALVARIABLES_ISREPORT ? kReportLayoutType : kFormLayoutType;
    const LayoutDocument doc = CurrentDocument();
    for (const LayoutField& field : doc.fields)
        if (field.rec.kind == kTemplateAccumulator || field.rec.kind == kTemplatePrompt)
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("WROTE \"" + Str255(field.rec.label).utf8() + "\" \"" +
                                                 Str255(field.rec.valueText).utf8() + "\" \"" +
                                                 Str255(field.rec.nameText).utf8() + "\""));
    // Folder 0 is turned away here because the File Manager takes a directory id of 0 as the
    // default directory, and the layout would land there.
    const OSErr err = folder == 0 ? OSErr(dirNFErr) : WriteLayoutFile(name, folder, type, doc);
    if (err != noErr) {
        SGLOBALVARIABLES_ISREPORT = wasReport;
        SGLOBALVARIABLES_ISSHAREDFORM = wasShared;
        SaveFailed(name, err);
        return false;
    }
    // The window takes the new name and folder only after the write succeeded, so a failed Save As
    // leaves the layout tied to its earlier file.
    if (saveAs) {
        SetWTitle(SGLOBALVARIABLES_SETUPWINDOW, name);
        SetWRefCon(SGLOBALVARIABLES_SETUPWINDOW, SRefCon(folder));
        SGLOBALVARIABLES_LAYOUTFOLDER = folder;
        gResourcesDamaged = false;
    }
    SGLOBALVARIABLES_SETUPDIRTY = false;
    // A report layout is offered by the Reports list at once.
    if (type == kReportLayoutType) p7reports::ReportFilesChanged();
    if (MenuRef file = SGLOBALVARIABLES_STHEMENU.file) {
        DisableMenuItem(file, 5);
        DisableMenuItem(file, 8);
    }
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    return true;
}

// Closes the layout and resets the editor's state. Returns true when it is closed or none was
// open, false when the user or a failed save stopped it, with the window still there. The action
// text goes into the question about unsaved changes.
bool SDISKUTILS_CLOSEIT(const Str255& action) {
    if (!SGLOBALVARIABLES_SETUPWINDOW) return true;
    if (SGLOBALVARIABLES_SETUPDIRTY) {
        ParamText(Title(), action, Str255(), Str255());
        const DialogItemIndex answer = CautionAlert(kEditorSaveChangesAlert, nullptr);
        if (answer == 3) return false;
        // Answer 3 cancels and 1 saves first; any other answer drops the changes. A save that
        // fails or is cancelled also stops the close.
        if (answer == 1 && !SDISKUTILS_SAVEIT(layouteditor::IsUntitled())) return false;
    }
    // The last layout is recorded while the title and folder still exist; both are gone a few
    // lines further down. An untitled layout leaves the earlier record alone.
    if (!layouteditor::IsUntitled() && GLOBALVARIABLES_THEDEFAULTS) {
        DefaultBlock& defaults = TheDefaults();
        defaults.fileNames[kFileLastLayout] = PStr<33>(Title());
        defaults.fileDirIDs[kFileLastLayout] = SGLOBALVARIABLES_LAYOUTFOLDER;
    }
    // A band window still open goes with the layout.
    layouteditor::DisposeBandWindow();
    SUTILITIES_SETMENUS(false);
    SGLOBALVARIABLES_SHOWHEAD = SGLOBALVARIABLES_SHOWFOOT = false;
    DisposeWindow(SGLOBALVARIABLES_SETUPWINDOW);
    SGLOBALVARIABLES_SETUPWINDOW = nullptr;
    // The scroll bars went with their window, so these handles must not outlive it. The band
    // window was closed before, which put the page's own horizontal bar back into this global.
    SGLOBALVARIABLES_VSCROLL = SGLOBALVARIABLES_HSCROLL = nullptr;
    // Moves drawing off the window that has just been disposed of.
    if (SGLOBALVARIABLES_FRONTPORT) SetPort(SGLOBALVARIABLES_FRONTPORT);
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    SGLOBALVARIABLES_SETUPDIRTY = false;
    SGLOBALVARIABLES_LAYOUTFOLDER = 0;
    FreeLayout();
    if (WindowPtr palette = SETUP_TOOLSWINDOW()) HideWindow(palette);
    SGLOBALVARIABLES_TOOLSVISIBLE = false;
    SUTILITIES_LOADPOPUPS(false);  // loaded again with the next layout, for its kind
    return true;
}

void SDISKUTILS_REVERTFILE() {
    if (!SGLOBALVARIABLES_SETUPWINDOW || layouteditor::IsUntitled()) return;
    if (!utilities::AskQuestion(Str255("Are you sure that you want to revert?  (Unsaved changes will be lost)"))) return;
    // Name and folder are copied first, because closing destroys the window that holds the title
    // and sets the folder to 0.
    const Str255 name = Title();
    const LongInt folder = SGLOBALVARIABLES_LAYOUTFOLDER;  // the layout's own folder
    // With the flag cleared, closing does not offer to save the changes the user has just agreed
    // to lose.
    SGLOBALVARIABLES_SETUPDIRTY = false;
    if (SDISKUTILS_CLOSEIT(Str255("reverting"))) SDISKUTILS_OPENFILE(name, folder);
}

// ---- Header and footer bands ----------------------------------------------------------------------

SmallInt SDISKUTILS_SAVEDVSCROLLVALUE = 0;

namespace {

constexpr SmallInt kBandHeight = 72;
constexpr SmallInt kRulerWidth = 15;
constexpr SmallInt kBandScrollBarProc = 16;
constexpr SmallInt kEditorMenu5006 = 5006;

// The page window's horizontal scroll bar, kept aside while a band window has its own.
ControlHandle gPageHScroll = nullptr;

// Pixels at 72 to the inch: 8.5 gives 612. The cap of 32000 stays inside a SmallInt even after a
// band's 72 pixels are added to it.
SmallInt PixelsOf(double inches) { return SmallInt(std::clamp(72.0 * inches, 0.0, 32000.0)); }

// Bits 20 and 21 of the page flags, the same two that SDISKUTILS_OPENFILE reads to decide which
// bands are shown.
LongInt BandFlag(bool header) { return header ? 0x100000 : 0x200000; }

void EnableBandItems(bool header, bool on) {
    if (MenuRef menu = header ? SGLOBALVARIABLES_STHEMENU.header : SGLOBALVARIABLES_STHEMENU.footer)
        for (SmallInt item : {2, 3}) on ? EnableMenuItem(menu, item) : DisableMenuItem(menu, item);
}

void EnableFileMenus(bool on) {
    // Item 0 stands for the whole menu, so these two menus are switched as a unit, while only
    // items 6 and 7 of the fields menu change.
    for (MenuRef menu : {SGLOBALVARIABLES_STHEMENU.file, GetMenuHandle(kEditorMenu5006)})
        if (menu) on ? EnableMenuItem(menu, 0) : DisableMenuItem(menu, 0);
    if (MenuRef fields = SGLOBALVARIABLES_STHEMENU.fields)
        for (SmallInt item : {6, 7}) on ? EnableMenuItem(fields, item) : DisableMenuItem(fields, item);
}

// Hides a band that is shown in the page window: its picture goes, the
// vertical scroll range shrinks by the band and the page flag follows.
void HideBand(bool header) {
    bool& shown = header ? SGLOBALVARIABLES_SHOWHEAD : SGLOBALVARIABLES_SHOWFOOT;
    PicHandle& pict = header ? SGLOBALVARIABLES_HEADERPICT : SGLOBALVARIABLES_FOOTERPICT;
    if (pict) KillPicture(pict);
    pict = nullptr;
    // Only a band that was shown gives back scroll range, so hiding it twice does not shrink the
    // range twice. A maximum of 300 becomes 228; one of 50 stops at 0.
    if (shown) {
        if (ControlHandle v = SGLOBALVARIABLES_VSCROLL; v && GetControlMaximum(v) > 0)
            SetControlMaximum(v, SmallInt(std::max(GetControlMaximum(v) - kBandHeight, 0)));
        SGLOBALVARIABLES_SPAGEFLAG &= ~BandFlag(header);
    }
    shown = false;
    if (MenuRef menu = header ? SGLOBALVARIABLES_STHEMENU.header : SGLOBALVARIABLES_STHEMENU.footer)
        CheckMenuItem(menu, 3, false);
}

// Records the fields of one band into a QuickDraw picture, replacing the earlier one. The picture
// is a snapshot, so it has to be made again after the band's fields, the page size or the
// background change. A band marked as not existing is hidden instead.
void MakeBandPicture(bool header) {
    const bool exists = header ? SGLOBALVARIABLES_HEADEREXISTS : SGLOBALVARIABLES_FOOTEREXISTS;
    if (!exists || !SGLOBALVARIABLES_SETUPWINDOW) {
        HideBand(header);
        return;
    }
    PicHandle& pict = header ? SGLOBALVARIABLES_HEADERPICT : SGLOBALVARIABLES_FOOTERPICT;
    if (pict) KillPicture(pict);
    pict = nullptr;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(SGLOBALVARIABLES_SETUPWINDOW);
    // The footer band begins where the page body ends: on a page 3.5 inches high its frame runs
    // from 252 to 324, while the header's runs from 0 to 72.
    const SmallInt top = header ? SmallInt(0) : PixelsOf(SGLOBALVARIABLES_SPAGEHT);
    const Rect frame{top, 0, SmallInt(top + kBandHeight), PixelsOf(SGLOBALVARIABLES_SPAGEWD)};
    RgnHandle clip = NewRgn();
    GetClip(clip);
    pict = OpenPicture(&frame);
    // Set after the picture is opened, so the clip is recorded in it as well. The window's own
    // clip was saved above and is put back once the picture is closed.
    ClipRect(&frame);
    if (SGLOBALVARIABLES_SUBACKGROUNDPICT) ForeColor(redColor);
    const SmallInt band = header ? 1 : 2;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        if ((**f).rec.band != band) continue;
        Rect r = rect->rectangle;
        // Field rectangles are measured from the top of their band, so a footer field moves down
        // by the page height. Only the local copy moves; the list keeps its values.
        OffsetRect(&r, 0, top);
        layouteditor::DrawField(**f, r);
    }
    // Colour and text settings are reset before the edge is drawn, so the line is not red when a
    // background picture is present.
    ForeColor(blackColor);
    TextFont(0);
    TextSize(12);
    TextFace(0);
    // The band's inner edge: the row above the header's bottom, below the footer's top.
    Pattern gray{};
    PenPat(GetQDGlobalsGray(&gray));
    const SmallInt edge = header ? SmallInt(frame.bottom - 1) : frame.top;
    MoveTo(0, edge);
    LineTo(frame.right, edge);
    PenNormal();
    ClosePicture();
    SetClip(clip);
    DisposeRgn(clip);
    SetPort(saved);
}

void RedrawCurrent() {
    SUTILITIES_ERASEWINDOW(SUTILITIES_GETCURWINDOW());
    SUTILITIES_UPDATESETUPWINDOW();
}

}  // namespace

void layouteditor::MakeBandPictures() {
    MakeBandPicture(true);
    MakeBandPicture(false);
}

// Closes whichever band window is open and returns the editor to the page. One saved scroll bar is
// enough because SDISKUTILS_OPENHFWIND never leaves both bands open.
void layouteditor::DisposeBandWindow() {
    for (WindowPtr* band : {&SGLOBALVARIABLES_HEADERWINDOW, &SGLOBALVARIABLES_FOOTERWINDOW}) {
        if (!*band) continue;
        DisposeWindow(*band);  // with its scroll bar
        *band = nullptr;
        // The band's bar was disposed of with its window, so the global goes back to the page's
        // bar before anything uses it again.
        SGLOBALVARIABLES_HSCROLL = gPageHScroll;
        gPageHScroll = nullptr;
    }
    SGLOBALVARIABLES_CURLOOKMODE = LookMode::Normal;
}

// Opens the window in which one band is edited, or brings it forward if it is already open. Until
// it closes, the horizontal scroll bar and the page rectangle in the globals belong to the band.
// Closing the other band first matters: otherwise its bar would be kept as if it were the page's.
void SDISKUTILS_OPENHFWIND(bool isHeader) {
    if (!SGLOBALVARIABLES_SETUPWINDOW) return;
    WindowPtr already = isHeader ? SGLOBALVARIABLES_HEADERWINDOW : SGLOBALVARIABLES_FOOTERWINDOW;
    if (already) {
        SelectWindow(already);
        return;
    }
    // One band is edited at a time: the other band's window closes first.
    if (SGLOBALVARIABLES_HEADERWINDOW || SGLOBALVARIABLES_FOOTERWINDOW) SDISKUTILS_CLOSEHFWIND(!isHeader);
    layouteditor::DiscardUndo();  // the record would bring back fields of a band that changed
    if (ControlHandle v = SGLOBALVARIABLES_VSCROLL) {
        // The page stands at its top while a band is edited; SDISKUTILS_CLOSEHFWIND restores this
        // position.
        SDISKUTILS_SAVEDVSCROLLVALUE = GetControlValue(v);
        SetControlValue(v, 0);
    }
    SUTILITIES_CLEARSELFLAGS();
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    Rect bounds = GLOBALVARIABLES_DRAGRECT;
    // A drag rectangle narrower than 200 is replaced by a fixed one, giving a window from 35 to
    // 620 across. The top is 50 in either case, with the bottom at 122, or 137 when rulers are
    // shown.
    if (bounds.right - bounds.left < 200) bounds = Rect{40, 0, 480, 640};
    bounds.left = SmallInt(bounds.left + 35);
    bounds.right = SmallInt(bounds.right - 20);
    bounds.top = 50;
    bounds.bottom = SmallInt(bounds.top + kBandHeight + (SGLOBALVARIABLES_SHOWRULES ? kRulerWidth : 0));
    WindowPtr window = NewCWindow(nullptr, &bounds, Str255(isHeader ? "Header" : "Footer"), true, noGrowDocProc,
                                  WindowPtr(-1), true, 0);
    if (!window) return;
    SetPortWindowPort(window);
    Rect port{};
    GetWindowPortBounds(window, &port);
    const Rect bar{SmallInt(port.bottom - 15), SmallInt(port.left - 1), SmallInt(port.bottom + 1), SmallInt(port.right + 1)};
    gPageHScroll = SGLOBALVARIABLES_HSCROLL;
    SGLOBALVARIABLES_HSCROLL = NewControl(window, &bar, Str255(), true, 0, 0, 0, kBandScrollBarProc, 0);
    (isHeader ? SGLOBALVARIABLES_HEADERWINDOW : SGLOBALVARIABLES_FOOTERWINDOW) = window;
    SGLOBALVARIABLES_CURLOOKMODE = isHeader ? LookMode::Header : LookMode::Footer;
    (isHeader ? SGLOBALVARIABLES_HEADEREXISTS : SGLOBALVARIABLES_FOOTEREXISTS) = true;
    // The band counts as existing from here on, even with no field in it; closing the window
    // counts its fields again.
    EnableBandItems(isHeader, true);
    EnableFileMenus(false);
    DrawMenuBar();
    SUTILITIES_SETCONTROLVALUES();
    // The ruler takes 15 pixels of the visible width, so the range grows by as much to keep the
    // right end within reach. A range of 0 stays 0.
    if (ControlHandle h = SGLOBALVARIABLES_HSCROLL; h && SGLOBALVARIABLES_SHOWRULES && GetControlMaximum(h) > 0)
        SetControlMaximum(h, SmallInt(GetControlMaximum(h) + kRulerWidth));
    SGLOBALVARIABLES_THEPAGERECT = Rect{0, 0, kBandHeight, PixelsOf(SGLOBALVARIABLES_SPAGEWD)};
    SUTILITIES_UPDATESETUPWINDOW();
}

// Ends the editing of a band and gives the page window its state back: scroll bar, menus, band
// pictures, scroll position and page rectangle. Does nothing when that band has no window.
void SDISKUTILS_CLOSEHFWIND(bool isHeader) {
    if (!(isHeader ? SGLOBALVARIABLES_HEADERWINDOW : SGLOBALVARIABLES_FOOTERWINDOW)) return;
    layouteditor::DiscardUndo();
    SUTILITIES_CLEARSELFLAGS();
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    layouteditor::DisposeBandWindow();
    if (WindowPtr page = SGLOBALVARIABLES_SETUPWINDOW) {
        ShowWindow(page);
        SelectWindow(page);
        SetPortWindowPort(page);
    }
    if (WindowPtr palette = SETUP_TOOLSWINDOW(); palette && SGLOBALVARIABLES_TOOLSVISIBLE) BringToFront(palette);
    EnableFileMenus(true);
    // Opening a band marked it as existing, so the truth is taken from the fields again. A band
    // left empty is hidden by MakeBandPictures below, which must therefore come after this count.
    SGLOBALVARIABLES_HEADEREXISTS = SGLOBALVARIABLES_FOOTEREXISTS = false;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next) {
        if ((**f).rec.band == 1) SGLOBALVARIABLES_HEADEREXISTS = true;
        if ((**f).rec.band == 2) SGLOBALVARIABLES_FOOTEREXISTS = true;
    }
    EnableBandItems(true, SGLOBALVARIABLES_HEADEREXISTS);
    EnableBandItems(false, SGLOBALVARIABLES_FOOTEREXISTS);
    layouteditor::MakeBandPictures();
    // Comes after the band pictures, since hiding a band may lower the maximum this value has to
    // fit.
    if (ControlHandle v = SGLOBALVARIABLES_VSCROLL) SetControlValue(v, SDISKUTILS_SAVEDVSCROLLVALUE);
    DrawMenuBar();
    SGLOBALVARIABLES_THEPAGERECT =
        Rect{0, 0, PixelsOf(SGLOBALVARIABLES_SPAGEHT), PixelsOf(SGLOBALVARIABLES_SPAGEWD)};
    RedrawCurrent();
}

// Removes a band with its fields once the user agrees. The value 10 means the header, any other
// the footer.
void SDISKUTILS_ELIMHF(uint8_t which) {
    if (!SGLOBALVARIABLES_SETUPWINDOW) return;
    const bool header = which == 10;
    if (!utilities::AskQuestion(
            Str255(std::string("Are you sure that you want to remove the ") + (header ? "header" : "footer") + "?")))
        return;
    layouteditor::DiscardUndo();
    (header ? SGLOBALVARIABLES_HEADEREXISTS : SGLOBALVARIABLES_FOOTEREXISTS) = false;
    EnableBandItems(header, false);
    // The clear call below takes no band, so the selection is first set to exactly this band's
    // fields. Fields elsewhere lose theirs, as each rectangle's flag is overwritten.
    const SmallInt band = header ? 1 : 2;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next)
        rect->selected = (**f).rec.band == band;
    SUTILITIES_SDOHFCLEAR();
    // Takes away what remains of the band: its picture, its share of the scroll range, its page
    // flag and its check mark.
    HideBand(header);
    RedrawCurrent();
}
