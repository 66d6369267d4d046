// The support request report (part of the Utilities module): a dialog that
// asks what the request is about, keeps the contact details in the company
// file, and prints the report to fax to technical support.
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/Gestalt.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// The three kinds of request, 7 to 9, must stay consecutive: the dialog loop treats that range as
// one radio group.
enum : DialogItemIndex {
    kFaxPrint = 1,
    kFaxCancel = 2,
    kFaxProblem = 7,
    kFaxQuestion = 8,
    kFaxEnhancement = 9,
    kFaxCompany = 11,
    kFaxContact = 12,
    kFaxNumber = 13,
    kFaxEmail = 14,
    kFaxDescription = 15,
    kFaxExtensions = 18,
    kFaxImportant = 20,
};
inline constexpr const char* kNoneProvided = "< None provided >";
inline constexpr const char* kSupportFax = "1-800-555-0198";
inline constexpr const char* kProductName = "Zeruvu Varezev";

Str255 Item(DialogPtr d, DialogItemIndex item) { return utilities::DialogItemString(d, item); }

// The contact details go into 'v10C' 128 of the open company's own file and
// nowhere else: when its resource fork cannot be opened nothing is written.
void SaveContact(const Str255& contact, const Str255& fax, const Str255& email) {
    // The copy in memory is brought up to date first, so the new details hold for this session
    // even if the file cannot be opened. The size test keeps a shorter handle from being written
    // past its end.
    if (GLOBALVARIABLES_G_VERSION10COMPINFO &&
        GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= Size(sizeof(version10CompInfoRec))) {
        auto& info = **TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO);
        info.contact = PStr<32>(contact);
        info.fax = PStr<15>(fax);
        info.email = PStr<50>(email);
    }
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    const Str255 company(TheDefaults().fileNames[kFileCompany]);
    const SmallInt saved = CurResFile();
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(company, GLOBALVARIABLES_ALTVREFS[0], fsRdWrShPerm);
    // Both 0 and negative numbers count as failure. ResError is asked only for the negative ones;
    // 0 is logged as a file that was not found.
    if (ref <= 0) {
        LogFailure("The support request's contact details were not saved: the company file could not be opened",
                   ref == 0 ? OSErr(fnfErr) : ResError());
        UseResFile(saved);
        return;
    }
    UseResFile(ref);
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kCompanyInfo10Type, 128, "version10CompInfoHndl");
    // A record of another size cannot be overlaid with the struct, so it is dropped and made anew.
    // RemoveResource takes it out of the file's map but leaves the memory, which is why the handle
    // is then disposed of, and h is cleared so that the next branch runs.
    if (h && GetHandleSize(h) != Size(sizeof(version10CompInfoRec))) {
        RemoveResource(h);
        DisposeHandle(h);
        h = nullptr;
    }
    if (!h) {
        // The memory starts zeroed, so fields that are not set below are stored as zeros.
        h = NewHandleClear(sizeof(version10CompInfoRec));
        AddResource(h, kCompanyInfo10Type, 128, Str255());
        PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, "version10CompInfoHndl");
    }
    auto& stored = **TypedHandle<version10CompInfoRec>(h);
    // With a usable record in memory the whole of it is stored, its other fields included.
    // Otherwise only the three contact fields are replaced and the rest of the file's record stays
    // as it was.
    if (GLOBALVARIABLES_G_VERSION10COMPINFO &&
        GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= Size(sizeof(version10CompInfoRec))) {
        stored = **TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO);
    } else {
        stored.contact = PStr<32>(contact);
        stored.fax = PStr<15>(fax);
        stored.email = PStr<50>(email);
    }
    // WriteResource writes only a resource marked as changed, so the marking has to come first.
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, "version10CompInfoHndl");
    WriteResource(h);
    CARBONSUPPORT_MYCLOSERESFILE(ref);
    UseResFile(saved);
}

// The report's pages.
struct FaxPage {
    // The area that the text keeps to; the header, footer, columns and page breaks are all placed
    // from it.
    Rect frame{};
    // Where the right-hand column starts.
    SmallInt middle = 0;
    // The baseline of the line being filled. Text drawn at it shares that line until y is moved
    // on.
    SmallInt y = 0;
    // A starting value only; Header replaces it with the height of the font in use.
    SmallInt lineHeight = 12;
    // Starts at 0 and is raised by Header before it is printed, so the first page is 1.
    SmallInt page = 0;
    Str255 company, contact, fax, email;
    PMPrintSettings settings = nullptr;
};

// Leaves y alone so that a second column can go on the same line; the caller moves on. The face is
// set back to normal, which later width measurements depend on.
void Left(const FaxPage& p, SmallInt h, const Str255& text, StyleParameter face = normal) {
    TextFace(face);
    MoveTo(h, p.y);
    DrawString(text);
    TextFace(normal);
}
// Takes its own y because it serves both the header line and the footer. With a right edge of 560
// and text 60 wide, drawing starts at 500.
void RightAligned(const FaxPage& p, SmallInt y, const Str255& text) {
    MoveTo(SmallInt(p.frame.right - StringWidth(text)), y);
    DrawString(text);
}
// Unlike the other two drawing helpers it moves y down a line after drawing.
void Centred(FaxPage& p, const Str255& text) {
    MoveTo(Centre(text), p.y);
    DrawString(text);
    p.y = SmallInt(p.y + p.lineHeight);
}

// Starts each page: raises the page number, draws the head and the foot, and leaves y where the
// body begins. It needs frame set beforehand, and must run before anything uses lineHeight.
void Header(FaxPage& p) {
    ++p.page;
    p.y = 15;
    // Font, size and face come before GetFontInfo, which measures whatever the port is set to at
    // that moment.
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    TextFace(normal);
    FontInfo fi{};
    GetFontInfo(&fi);
    p.lineHeight = SmallInt(fi.ascent + fi.descent + fi.leading);
    Centred(p, Str255("Support Help Fax Report"));
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 date;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, date, nullptr);
    Centred(p, Str255("Printed on: ") + date);
    Str255 who = p.company;
    // A company "Shop" with the contact "Front Desk" prints as: Shop (contact "Front Desk").
    // Without a contact the brackets are left out as well.
    if (!p.contact.empty()) {
        who += " (contact \"";
        who += p.contact;
        who += "\")";
    }
    Centred(p, who);
    Left(p, p.frame.left, Str255("Fax: ") + p.fax);
    RightAligned(p, p.y, Str255("email: ") + p.email);
    // One line to leave the fax and email line, and one left blank above the body.
    p.y = SmallInt(p.y + 2 * p.lineHeight);
    // The footer takes the last two line heights of the frame; the page break test in ScanFolder
    // stops short of them.
    MoveTo(p.frame.left, SmallInt(p.frame.bottom - 2 * p.lineHeight));
    DrawString(Str255("Fax to Zeruvu Technical Support at ") + kSupportFax);
    MoveTo(p.frame.left, SmallInt(p.frame.bottom - p.lineHeight));
    DrawString(Str255("Help Fax Report"));
    Str255 n;
    NumToString(p.page, n);
    RightAligned(p, SmallInt(p.frame.bottom - p.lineHeight), Str255("Page: ") + n);
}

// The names of one system folder's extensions (1) or control panels (2), in
// two columns. A folder that is not there is not made: the list is empty.
void ScanFolder(FaxPage& p, OSType folderType, SmallInt which) {
    SmallInt vRef = 0;
    LongInt dirID = 0;
    if (FindFolder(kOnSystemDisk, folderType, kDontCreateFolder, &vRef, &dirID) != noErr) return;
    const OSType wanted = which == 1 ? FourCC("INIT") : FourCC("cdev");
    bool right = false;
    // The index counts all the folder's entries from 1, skipped ones too. The first error,
    // normally the end of the folder, ends the list.
    for (SmallInt index = 1;; ++index) {
        CatInfo info{};
        if (GetCatInfo(vRef, dirID, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != wanted) continue;
        // Names alternate between the columns, and y moves on only after the right-hand one.
        Left(p, right ? p.middle : SmallInt(p.frame.left + 10), Str255(info.name));
        if (right) p.y = SmallInt(p.y + p.lineHeight);
        right = !right;
        // With a bottom of 700 and lines of 12, a y beyond 664 starts a new page, which keeps
        // names clear of the footer at 676 and 688. Header sets y afresh, and the heading is
        // repeated so that the new page can be read by itself.
        if (p.y > p.frame.bottom - 3 * p.lineHeight) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            p.frame = CARBONSUPPORT_PRINTINGOPENNEXTPAGE(p.settings);
            Header(p);
            Left(p, p.frame.left, Str255(which == 1 ? "Extensions (continued):" : "Control Panels(continued):"), bold);
            p.y = SmallInt(p.y + p.lineHeight);
        }
    }
    // An odd number of names leaves the last line half filled; this ends it.
    if (right) p.y = SmallInt(p.y + p.lineHeight);
}

// Divides the answer before printing it: 65536 with a divisor of 1024 and the unit "k" gives
// "64k". Division drops any remainder.
Str255 GestaltText(OSType selector, LongInt divisor, const char* unit) {
    LongInt value = 0;
    Gestalt(selector, &value);
    Str255 s;
    NumToString(value / divisor, s);
    s += unit;
    return s;
}

}  // namespace

// Prints the whole report from its arguments alone, without looking at the dialog. The order at
// the start matters: the print window fills settings, those give the frame, the frame gives the
// middle, and Header needs them all.
void UTILITIES_PRINTTHEHELPFAX(const Str255& company, const Str255& contact, const Str255& fax, const Str255& email,
                               const Str255& problem, const Str255& important, SmallInt kind, bool withExtensions) {
    FaxPage p;
    p.company = company;
    p.contact = contact;
    p.fax = fax.empty() ? Str255(kNoneProvided) : fax;
    p.email = email.empty() ? Str255(kNoneProvided) : email;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Nothing has been drawn at this point, so there is no page to close.
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(p.settings)) return;
    p.frame = CARBONSUPPORT_READYPRINTING(p.settings);
    InsetRect(&p.frame, 20, 20);
    // A frame from 20 to 592 puts the second column at 20 + 572 / 2 = 306.
    p.middle = SmallInt(p.frame.left + (p.frame.right - p.frame.left) / 2);
    Header(p);

    Left(p, p.frame.left, Str255("Product Information:"), bold);
    p.y = SmallInt(p.y + p.lineHeight);
    Left(p, p.frame.left, Str255(kProductName));
    Str255 version;
    if (utilities::ResourceString(FourCC("DivA"), 1, version)) {
        // The version goes on the same line, 20 beyond the measured end of the product name.
        Left(p, SmallInt(p.frame.left + StringWidth(Str255(kProductName)) + 20), Str255("Version ") + version);
    }
    p.y = SmallInt(p.y + 2 * p.lineHeight);

    static constexpr const char* kKinds[3] = {"Problem:", "Question:", "Enhancement Request:"};
    // A kind outside 1 to 3 is pulled into range before it becomes an index: 2 picks "Question:",
    // 0 picks "Problem:" and 7 picks "Enhancement Request:".
    Left(p, p.frame.left, Str255(kKinds[std::clamp<int>(kind, 1, 3) - 1]), bold);
    p.y = SmallInt(p.y + p.lineHeight);
    // The text is indented by 20, so taking 40 off the width leaves the same margin on the right.
    SmallInt width = SmallInt(p.frame.right - p.frame.left - 40);
    UTILITIES_WRITELONGSTRING(problem, width, p.y, SmallInt(p.frame.left + 20), p.lineHeight);
    p.y = SmallInt(p.y + 2 * p.lineHeight);
    if (!important.empty()) {
        Left(p, p.frame.left, Str255("This is important to me because:"));
        p.y = SmallInt(p.y + p.lineHeight);
        width = SmallInt(p.frame.right - p.frame.left - 40);
        UTILITIES_WRITELONGSTRING(important, width, p.y, SmallInt(p.frame.left + 20), p.lineHeight);
        p.y = SmallInt(p.y + 2 * p.lineHeight);
    }

    Left(p, p.frame.left, Str255("System Information:"), bold);
    p.y = SmallInt(p.y + p.lineHeight);
    LongInt value = 0;
    Gestalt(FourCC("sysv"), &value);
    Str255 n;
    NumToString(value, n);
    const SmallInt left = SmallInt(p.frame.left + 10);
    Left(p, left, Str255("System: ") + n);
    Gestalt(FourCC("evnt"), &value);
    // Only the lowest bit of the answer tells whether Apple Events are there; the other bits stand
    // for other features and are masked off. The addressing answer below is read the same way.
    Left(p, p.middle, Str255("Apple Events: ") + ((value & 1) ? "present" : "not present"));
    p.y = SmallInt(p.y + p.lineHeight);
    Gestalt(FourCC("addr"), &value);
    Left(p, left, Str255("32 bit addressing: ") + ((value & 1) ? "on" : "off"));
    Left(p, p.middle, Str255("Low Memory: ") + GestaltText(FourCC("lmem"), 1024, "k"));
    p.y = SmallInt(p.y + p.lineHeight);
    Left(p, left, Str255("Logical RAM: ") + GestaltText(FourCC("lram"), 1024, "k"));
    Left(p, p.middle, Str255("Physical RAM: ") + GestaltText(FourCC("ram "), 1024, "k"));
    p.y = SmallInt(p.y + p.lineHeight);
    Left(p, left, Str255("Processor Type: ") + GestaltText(FourCC("cput"), 1, ""));
    Gestalt(FourCC("mach"), &value);
    Str255 machine;
    // The machine answer is an index into the system's list of machine names.
    GetIndString(machine, -16395, SmallInt(value));
    Left(p, p.middle, Str255("Machine Type: ") + machine);
    p.y = SmallInt(p.y + 2 * p.lineHeight);

    if (withExtensions) {
        Left(p, p.frame.left, Str255("Extensions:"), bold);
        p.y = SmallInt(p.y + p.lineHeight);
        ScanFolder(p, kExtensionFolderType, 1);
        p.y = SmallInt(p.y + p.lineHeight);
        Left(p, p.frame.left, Str255("Control Panels:"), bold);
        p.y = SmallInt(p.y + p.lineHeight);
        ScanFolder(p, kControlPanelFolderType, 2);
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(p.settings);
    SetPort(saved);
}

// Runs the dialog, then saves and prints if Print was chosen. It returns 0 on every path, so the
// result does not tell whether anything was printed.
SmallInt UTILITIES_DOHELPFAX() {
    DialogPtr d = GetNewDialog(kHelpFaxDialog, nullptr, kFirstWindowOfClass);
    if (!d) return 0;
    SetDialogDefaultItem(d, kFaxPrint);
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec)))
        utilities::SetDialogItemString(d, kFaxCompany, Str255((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).name));
    if (GLOBALVARIABLES_G_VERSION10COMPINFO &&
        GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= Size(sizeof(version10CompInfoRec))) {
        const auto& info = **TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO);
        utilities::SetDialogItemString(d, kFaxContact, Str255(info.contact));
        utilities::SetDialogItemString(d, kFaxNumber, Str255(info.fax));
        utilities::SetDialogItemString(d, kFaxEmail, Str255(info.email));
    }
    // One kind is switched on from the start, and the loop below keeps exactly one on.
    utilities::SetCheckBox(d, kFaxProblem, true);
    utilities::SetCheckBox(d, kFaxExtensions, true);
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    // The range 0 to 32767 selects the whole text, so typing replaces the company name.
    SelectDialogItemText(d, kFaxCompany, 0, 32767);
    UTILITIES_SETUPMM(d);
    DialogItemIndex item = 0;
    while (item != kFaxPrint && item != kFaxCancel) {
        item = utilities::NextModalDialogItem(d, utilities::ModalEventOptions{utilities::EscapeKey::OK, nullptr});
        // Choosing 8 sets 8 and clears 7 and 9.
        if (item >= kFaxProblem && item <= kFaxEnhancement)
            for (DialogItemIndex k = kFaxProblem; k <= kFaxEnhancement; ++k) utilities::SetCheckBox(d, k, k == item);
        if (item == kFaxExtensions) utilities::ToggleCheckBox(d, item);
    }
    if (item == kFaxPrint) {
        // Question gives 2 and Enhancement 3; with neither on, the kind is 1, a problem. These
        // numbers are the ones UTILITIES_PRINTTHEHELPFAX expects.
        const SmallInt kind = utilities::CheckBoxOn(d, kFaxQuestion) ? 2 : utilities::CheckBoxOn(d, kFaxEnhancement) ? 3 : 1;
        // The texts are copied out while the dialog still exists, since its items go with it.
        const Str255 company = Item(d, kFaxCompany), contact = Item(d, kFaxContact), fax = Item(d, kFaxNumber),
                     email = Item(d, kFaxEmail), problem = Item(d, kFaxDescription), important = Item(d, kFaxImportant);
        const bool extensions = utilities::CheckBoxOn(d, kFaxExtensions);
        HideWindow(GetDialogWindow(d));
        // Saved before printing, so the contact details are kept even when the print window is
        // then cancelled.
        SaveContact(contact, fax, email);
        UTILITIES_PRINTTHEHELPFAX(company, contact, fax, email, problem, important, kind, extensions);
    }
    DisposeDialog(d);
    return 0;
}
