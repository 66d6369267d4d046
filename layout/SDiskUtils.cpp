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
#include "platform/Dialogs.h"
#include "platform/Navigation.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr std::size_t kMaxLayoutName = 31;

Str255 EditorString(SmallInt index) {
    Str255 text;
    GetIndString(text, kEditorStrings, index);
    return text;
}

Str255 Title() {
    Str255 title;
    if (SGLOBALVARIABLES_SETUPWINDOW) GetWTitle(SGLOBALVARIABLES_SETUPWINDOW, title);
    return title;
}

// Inches to the hundredths stored in a file, truncated toward zero and bounded.
LongInt Hundredths(double inches) {
    const double h = std::trunc(inches * 100.0 + (inches >= 0 ? 1e-9 : -1e-9));
    return LongInt(std::clamp(h, 0.0, double(kMaxLayoutPageSide)));
}

LayoutDocument CurrentDocument() {
    LayoutDocument doc;
    doc.page.pageHeight = Hundredths(SGLOBALVARIABLES_SPAGEHT);
    doc.page.pageWidth = Hundredths(SGLOBALVARIABLES_SPAGEWD);
    doc.page.pageFlags = SGLOBALVARIABLES_SPAGEFLAG;
    doc.page.defaultFontName = SGLOBALVARIABLES_SFONTNAME;
    doc.page.totalAfter = GLOBALVARIABLES_TOTALON;
    doc.page.defaultFontSize = SGLOBALVARIABLES_SFONTSIZE;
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

void FreeLayout() {
    layouteditor::FreeLists(SGLOBALVARIABLES_SFIRSTLOCATION, SGLOBALVARIABLES_SFIRSTRECT);
    if (SGLOBALVARIABLES_SUBACKGROUNDPICT) DisposeHandle(SGLOBALVARIABLES_SUBACKGROUNDPICT);
    SGLOBALVARIABLES_SUBACKGROUNDPICT = nullptr;
    SGLOBALVARIABLES_DEFAULTFILES = EZEntryRec{};
    layouteditor::DiscardUndo();
}

// A fresh page window for a layout, after the lists of the last one went.
void StartDocument(const Str255& title) {
    FreeLayout();
    SUTILITIES_OPENWINDOW(title);
    SGLOBALVARIABLES_CURLOOKMODE = LookMode::Normal;
    SGLOBALVARIABLES_FIELDSELECTED = 0;
    SGLOBALVARIABLES_MAJORRECT = Rect{32000, 32000, 0, 0};
    SGLOBALVARIABLES_HEADEREXISTS = SGLOBALVARIABLES_FOOTEREXISTS = false;
}

void FinishDocument() {
    // The pop-up menus follow the kind of the layout just opened.
    SUTILITIES_LOADPOPUPS(true);
    if (SGLOBALVARIABLES_SHOWTOOLS) SETUP_SHOWTOOLS(true);
    SGLOBALVARIABLES_THEPAGERECT = Rect{0, 0, SmallInt(72.0 * SGLOBALVARIABLES_SPAGEHT), SmallInt(72.0 * SGLOBALVARIABLES_SPAGEWD)};
    if (MenuRef fields = SGLOBALVARIABLES_STHEMENU.fields) {
        const bool repeats = (SGLOBALVARIABLES_SPAGEFLAG & 1) != 0;
        for (SmallInt item : {6, 7}) repeats ? EnableMenuItem(fields, item) : DisableMenuItem(fields, item);
        (SGLOBALVARIABLES_ISREPORT && (SGLOBALVARIABLES_ISGOVTFORM || SGLOBALVARIABLES_ISSHAREDFORM))
            ? EnableMenuItem(fields, 2)
            : DisableMenuItem(fields, 2);
    }
    SUTILITIES_SETMENUS(true);
    SUTILITIES_SETFONTMENU(true, true, Str255(SGLOBALVARIABLES_SFONTNAME), SGLOBALVARIABLES_SFONTSIZE,
                           SGLOBALVARIABLES_SFONTSTYLE);
    SUTILITIES_SETCONTROLVALUES();
    SUTILITIES_UPDATESETUPWINDOW();
}

// Looks at the file name of folder: 1 none, 0 a layout, -1 a file that is no layout.
int ExistingFile(const Str255& name, LongInt folder) {
    FInfo info{};
    if (HGetFInfo(0, folder, name, &info) != noErr) return 1;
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

LongInt layouteditor::CheckFormsFolder() { return GLOBALVARIABLES_ALTVREFS[4]; }
LongInt layouteditor::ReportsFolder() { return GLOBALVARIABLES_ALTVREFS[3]; }
LongInt layouteditor::GovernmentFormsFolder() { return GLOBALVARIABLES_ALTVREFS[7]; }
LongInt layouteditor::SharedReportsFolder() { return GLOBALVARIABLES_ALTVREFS[17]; }
Str255 layouteditor::UntitledTitle() { return EditorString(4); }
bool layouteditor::IsUntitled() { return SGLOBALVARIABLES_LAYOUTFOLDER == 0; }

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

bool SDISKUTILS_SELECTFILE(FSSpec& spec) {
    FSSpec start{};
    const LongInt folder = SGLOBALVARIABLES_ISREPORT ? layouteditor::ReportsFolder() : layouteditor::CheckFormsFolder();
    const bool haveStart = folder != 0 && FSMakeFSSpec(0, folder, Str255(), &start) == noErr;
    NavDialogOptions options{};
    NavGetDefaultDialogOptions(&options);
    NavReplyRecord reply;
    if (NavGetFile(haveStart ? &start : nullptr, &reply, &options) != noErr || !reply.validRecord ||
        reply.selection.empty())
        return false;
    spec = reply.selection.front();
    NavDisposeReply(&reply);
    if (ExistingFile(Str255(spec.name), spec.parID) != 0) {
        utilities::StopMessage(Str255("\"" + Str255(spec.name).utf8() + "\" is not a layout."));
        return false;
    }
    return true;
}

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
    if (const OSErr err = ReadLayoutFile(name, folderId, doc); err != noErr) {
        // A damaged file is named and left alone: the editor starts a new
        // layout rather than one that a save would write over it.
        if (err != fnfErr)
            utilities::StopMessage(Str255("The layout \"" + name.utf8() + "\" is damaged or incomplete and cannot be opened."));
        SDISKUTILS_NEWFILE();
        return;
    }
    FInfo info{};
    HGetFInfo(0, folderId, name, &info);
    SGLOBALVARIABLES_ISREPORT = info.fdType == kReportLayoutType;
    SGLOBALVARIABLES_ISGOVTFORM = SGLOBALVARIABLES_ISREPORT && folderId == layouteditor::GovernmentFormsFolder();
    SGLOBALVARIABLES_ISSHAREDFORM = SGLOBALVARIABLES_ISREPORT && folderId == layouteditor::SharedReportsFolder();
    StartDocument(name);
    if (!doc.background.empty()) {
        SGLOBALVARIABLES_SUBACKGROUNDPICT = NewHandle(Size(doc.background.size()));
        if (SGLOBALVARIABLES_SUBACKGROUNDPICT) {
            std::memcpy(*SGLOBALVARIABLES_SUBACKGROUNDPICT, doc.background.data(), doc.background.size());
            Rect frame{};
            QDGetPictureBounds(reinterpret_cast<PicHandle>(SGLOBALVARIABLES_SUBACKGROUNDPICT), &frame);
            OffsetRect(&frame, 6, 8);
            SGLOBALVARIABLES_SUBACKGROUNDRECT = frame;
        }
    }
    SGLOBALVARIABLES_DEFAULTFILES = doc.dataFile;
    SGLOBALVARIABLES_SPAGEHT = doc.page.pageHeight / 100.0;
    SGLOBALVARIABLES_SPAGEWD = doc.page.pageWidth / 100.0;
    SGLOBALVARIABLES_SPAGEFLAG = doc.page.pageFlags;
    SGLOBALVARIABLES_SHOWHEAD = (doc.page.pageFlags & (1L << 20)) != 0;
    SGLOBALVARIABLES_SHOWFOOT = (doc.page.pageFlags & (1L << 21)) != 0;
    SGLOBALVARIABLES_SFONTNAME = doc.page.defaultFontName;
    GLOBALVARIABLES_TOTALON = doc.page.totalAfter;
    SGLOBALVARIABLES_SFONTSIZE = doc.page.defaultFontSize;
    SGLOBALVARIABLES_SFONTSTYLE = uint8_t(doc.page.defaultFontStyle);
    for (const LayoutField& field : doc.fields) {
        if (field.rec.kind == kTemplateAccumulator || field.rec.kind == kTemplatePrompt)
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("READ \"" + Str255(field.rec.label).utf8() + "\" \"" +
                                                 Str255(field.rec.valueText).utf8() + "\" \"" +
                                                 Str255(field.rec.nameText).utf8() + "\""));
        if (field.rec.band == 1) SGLOBALVARIABLES_HEADEREXISTS = true;
        if (field.rec.band == 2) SGLOBALVARIABLES_FOOTEREXISTS = true;
        if (TemplateHndl node = layouteditor::NewFieldNode(field)) layouteditor::AppendField(node);
    }
    SGLOBALVARIABLES_LAYOUTFOLDER = folderId;
    SetWRefCon(SGLOBALVARIABLES_SETUPWINDOW, SRefCon(folderId));
    FinishDocument();
}

bool SDISKUTILS_SAVEREPCHECK(FSSpec& spec) {
    DialogPtr dialog = GetNewDialog(kEditorSaveAsDialog, nullptr, WindowPtr(-1));
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    utilities::SetDialogItemString(dialog, 5, Str255(spec.name));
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

bool SDISKUTILS_SAVEIT(bool saveAs) {
    if (!SGLOBALVARIABLES_SETUPWINDOW) return false;
    if (layouteditor::IsUntitled()) saveAs = true;
    Str255 name = Title();
    LongInt folder = SGLOBALVARIABLES_LAYOUTFOLDER;
    const bool wasReport = SGLOBALVARIABLES_ISREPORT;
    const bool wasShared = SGLOBALVARIABLES_ISSHAREDFORM;
    if (saveAs) {
        FSSpec spec{};
        spec.name = Str63(layouteditor::IsUntitled() ? Str255() : name);
        if (!SDISKUTILS_SAVEREPCHECK(spec)) return false;
        name = Str255(spec.name);
        folder = spec.parID;
    }
    const OSType type = SGLOBALVARIABLES_ISREPORT ? kReportLayoutType : kFormLayoutType;
    const LayoutDocument doc = CurrentDocument();
    for (const LayoutField& field : doc.fields)
        if (field.rec.kind == kTemplateAccumulator || field.rec.kind == kTemplatePrompt)
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("WROTE \"" + Str255(field.rec.label).utf8() + "\" \"" +
                                                 Str255(field.rec.valueText).utf8() + "\" \"" +
                                                 Str255(field.rec.nameText).utf8() + "\""));
    const OSErr err = folder == 0 ? OSErr(dirNFErr) : WriteLayoutFile(name, folder, type, doc);
    if (err != noErr) {
        SGLOBALVARIABLES_ISREPORT = wasReport;
        SGLOBALVARIABLES_ISSHAREDFORM = wasShared;
        SaveFailed(name, err);
        return false;
    }
    if (saveAs) {
        SetWTitle(SGLOBALVARIABLES_SETUPWINDOW, name);
        SetWRefCon(SGLOBALVARIABLES_SETUPWINDOW, SRefCon(folder));
        SGLOBALVARIABLES_LAYOUTFOLDER = folder;
    }
    SGLOBALVARIABLES_SETUPDIRTY = false;
    if (MenuRef file = SGLOBALVARIABLES_STHEMENU.file) {
        DisableMenuItem(file, 5);
        DisableMenuItem(file, 8);
    }
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    return true;
}

bool SDISKUTILS_CLOSEIT(const Str255& action) {
    if (!SGLOBALVARIABLES_SETUPWINDOW) return true;
    if (SGLOBALVARIABLES_SETUPDIRTY) {
        ParamText(Title(), action, Str255(), Str255());
        const DialogItemIndex answer = CautionAlert(kEditorSaveChangesAlert, nullptr);
        if (answer == 3) return false;
        if (answer == 1 && !SDISKUTILS_SAVEIT(layouteditor::IsUntitled())) return false;
    }
    if (!layouteditor::IsUntitled() && GLOBALVARIABLES_THEDEFAULTS) {
        DefaultBlock& defaults = TheDefaults();
        defaults.fileNames[kFileLastLayout] = PStr<33>(Title());
        defaults.fileDirIDs[kFileLastLayout] = SGLOBALVARIABLES_LAYOUTFOLDER;
    }
    SUTILITIES_SETMENUS(false);
    SGLOBALVARIABLES_SHOWHEAD = SGLOBALVARIABLES_SHOWFOOT = false;
    DisposeWindow(SGLOBALVARIABLES_SETUPWINDOW);
    SGLOBALVARIABLES_SETUPWINDOW = nullptr;
    SGLOBALVARIABLES_VSCROLL = SGLOBALVARIABLES_HSCROLL = nullptr;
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
    const Str255 name = Title();
    const LongInt folder = SGLOBALVARIABLES_LAYOUTFOLDER;  // the layout's own folder
    SGLOBALVARIABLES_SETUPDIRTY = false;
    if (SDISKUTILS_CLOSEIT(Str255("reverting"))) SDISKUTILS_OPENFILE(name, folder);
}
