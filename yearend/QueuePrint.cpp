// The print dialog of the W-2 and 1099 queues (3504) and its print runs.
#include "yearend/QueuePrint.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "layout/SetupLoops.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/UnwrittenFiles.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/IdentityFields.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/EFileW2s.h"
#include "yearend/FormData.h"
#include "yearend/FormTemplates.h"
#include "yearend/QueueWindow.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

SmallInt W2REPORTS_G_PRINTPASS = 0;
SmallInt W2REPORTS_G_FORMSPERSHEET = 0;
SmallInt W2REPORTS_G_SHEETS = 0;
SmallInt W2REPORTS_G_QUEUECOUNT = 0;

namespace yearend {

namespace {
std::function<void(SmallInt)>& SheetObserver() {
    static std::function<void(SmallInt)> observer;
    return observer;
}
}  // namespace

void SetSheetObserverForTesting(std::function<void(SmallInt sheet)> observer) {
    SheetObserver() = std::move(observer);
}

SmallInt PassFormsPerSheet(SmallInt pass, bool is1099, SmallInt which1099) {
    switch (pass) {
        case 1: return is1099 && (which1099 == 1 || which1099 == 2) ? 3 : 2;
        case 2: return 4;
        case 3: return 1;
        case 4: return 2;
        default: return 0;
    }
}

std::string PassTemplatePattern(SmallInt pass, bool is1099, SmallInt which1099) {
    static constexpr const char* kPassWords[4] = {"", "Federal", "Employer", "Employee"};
    if (pass < 1 || pass > 3) pass = 1;
    if (!is1099) return std::string("W2 ") + kPassWords[pass];
    const char* kind = which1099 == 1 ? "Div" : which1099 == 2 ? "Int" : "Misc";
    return std::string("1099 ") + kind + " " + kPassWords[pass];
}

SmallInt PassPictureID(SmallInt pass, bool is1099, SmallInt which1099) {
    if (pass < 2 || pass > 4) return 0;
    return V11W2REPORTS_RETURN1099PICTID(is1099 ? std::clamp<SmallInt>(which1099, 1, 3) : SmallInt(0), pass);
}

SmallInt PictureExtraDown(bool is1099, SmallInt which1099) {
    if (!is1099) return 25;
    return which1099 == 3 ? 15 : 0;
}

std::vector<std::string> InstructionRows(const std::vector<std::string>& strings, SmallInt pass, SmallInt sheets) {
    std::vector<std::string> rows;
    const std::string n = std::to_string(sheets);
    for (std::size_t i = 0; i < strings.size() && !strings[i].empty(); ++i) {
        const std::size_t index = i + 1;
        std::string row = strings[i];
        if (pass == 4) {
            const std::string word = sheets == 1 ? "sheet" : "sheets";
            if (index == 6) row = "Put " + n + row;
            if (index == 8) row = word + row;
        } else {
            const std::string word = sheets == 1 ? " sheet" : " sheets";
            if (index == 13) row += " " + n + word;
            if (index == 14) row = (pass == 1 ? "of RED Copy A" : "of precut paper") + row;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace yearend

namespace {

using namespace yearend;

// Items of dialog 3504.
enum : DialogItemIndex {
    kDone = 1,
    kPrintW2s = 2,
    kSample = 3,
    kPageAlign = 4,
    kPageSetup = 5,
    kEditTemplate = 6,
    kListFrame = 7,
    kTitle = 8,
    kSubtitle = 9,
    kPassFrame = 10,
    kRadio1 = 11,
    kLabel1 = 12,
    kRadio2 = 13,
    kLabel2 = 14,
    kRadio3 = 15,
    kLabel3 = 16,
    kRadio4 = 17,
    kLabel4 = 18,
    kPopup1 = 19,
    kPopup2 = 20,
    kPopup3 = 21,
    kInstructions = 22,
    kHeading = 23,
    kIconFrame = 24,
    kPrint1099s = 25,
    kEFile = 26,
};
constexpr DialogItemIndex kRadios[5] = {0, kRadio1, kRadio2, kRadio3, kRadio4};
constexpr DialogItemIndex kLabels[5] = {0, kLabel1, kLabel2, kLabel3, kLabel4};
constexpr DialogItemIndex kPopups[4] = {0, kPopup1, kPopup2, kPopup3};
constexpr SmallInt kIconCommandBase = kQueuePrintIconBase;
constexpr const char* kResourcesFile = "Zeruvu Payroll Resources";
constexpr const char* kNoTemplateText =
    "I can't edit a template you haven't selected...please select one from the menu.";
// The subtotal copies of a federal run come every this many forms.
constexpr LongInt kSubtotalBlock = 32766;

struct IconSpec {
    DialogItemIndex item;
    const char* label;
    SmallInt icon;
};

// The frames of the dialog, drawn with item 7: the instruction list's two
// pixels outside item 7, and the rectangles of the hidden items 10 (the
// passes) and 24 (the buttons, a pixel wider at left and right), taken
// before they were hidden (one print dialog is open at a time).
Rect g_passFrame{}, g_iconFrame{};

void DrawFrames(DialogPtr dialog, DialogItemIndex item) {
    Rect r = platform::DialogItemRect(dialog, item);
    InsetRect(&r, -2, -2);
    PenNormal();
    FrameRect(&r);
    FrameRect(&g_passFrame);
    FrameRect(&g_iconFrame);
}

void InstallFrames(DialogPtr dialog) {
    g_passFrame = platform::DialogItemRect(dialog, kPassFrame);
    g_iconFrame = platform::DialogItemRect(dialog, kIconFrame);
    InsetRect(&g_iconFrame, -1, 0);
    HideDialogItem(dialog, kPassFrame);
    HideDialogItem(dialog, kIconFrame);
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, kListFrame, &type, &h, &box);
    SetDialogItem(dialog, kListFrame, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&DrawFrames)), &box);
}

LongInt FormsFolder() { return GLOBALVARIABLES_ALTVREFS[kGovernmentFormsSlot]; }
LongInt DataFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(d, item, &c) == noErr ? c : nullptr;
}


// The number of whole records of a queue file (0 when it cannot be opened).
LongInt CountQueueFile(const Str255& name, LongInt recordSize) {
    SmallInt ref = 0;
    if (DataFolder() == 0 || HOpenDF(0, DataFolder(), name, fsRdPerm, &ref) != noErr) return 0;
    LongInt eof = 0;
    if (GetEOF(ref, &eof) != noErr) eof = 0;
    FSClose(ref);
    return eof / recordSize;
}

// Restores V11W2REPORTS_TEN99QUEUENAME however the run ends.
class QueueNameGuard {
public:
    QueueNameGuard(bool active, const Str255& name) : active_(active), saved_(V11W2REPORTS_TEN99QUEUENAME) {
        if (active_) V11W2REPORTS_TEN99QUEUENAME = name;
    }
    ~QueueNameGuard() {
        if (active_) V11W2REPORTS_TEN99QUEUENAME = saved_;
    }
    QueueNameGuard(const QueueNameGuard&) = delete;
    QueueNameGuard& operator=(const QueueNameGuard&) = delete;

private:
    bool active_;
    Str255 saved_;
};

// W-2s printed with an employer ID the W-2 file refuses are named in the
// run's closing lines: the forms are printed all the same.
void NameEmployerIDsThatAreNoEIN(const std::vector<W2QData>& records) {
    for (const W2QData& record : records) {
        const std::string ein = FormFromW2QData(record).text[kW2EmployerID];
        std::string digits;
        std::copy_if(ein.begin(), ein.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
        if (utilities::EmployerIDPrefixAssigned(digits)) continue;
        platform::NoteMadeToBeRefused("W-2 forms printed with the employer ID (EIN) \"" + ein +
                                      "\", which is not a valid EIN of nine digits (the W-2 file refuses it)");
    }
}

class PrintQueueRun {
public:
    PrintQueueRun(bool is1099, const Str255& queueFile) : is1099_(is1099) {
        queueName_ = !queueFile.empty() ? queueFile : is1099 ? V11W2REPORTS_TEN99QUEUENAME : Str255(kW2QueueName);
    }

    void run() {
        // The form window's page and title are kept aside while sheets are filled.
        WindowPtr form = W2REPORTUTILS_W2PREVWINDOW;
        Str255 title;
        if (form) GetWTitle(form, title);
        if (is1099_)
            V11W2REPORTS_SAVEW2PAGE(spare1099_, true);
        else
            W2REPORTS_SAVEW2PAGE(spareW2_, false);
        if (is1099_)
            V11W2REPORTS_VADJUSTMENT = V11W2REPORTS_HADJUSTMENT = 0;
        else
            W2REPORTS_VADJUSTMENT = W2REPORTS_HADJUSTMENT = 0;
        W2REPORTS_G_QUEUECOUNT = SmallInt(std::min<LongInt>(
            CountQueueFile(queueName_, is1099_ ? kNew1099QueueRecBytes : kW2QDataBytes), 32767));
        GrafPtr savedPort = nullptr;
        GetPort(&savedPort);
        W2REPORTS_G_PRINTPASS = 0;
        bool done = false;
        while (!done) {
            if (W2REPORTS_G_PRINTPASS < 3) ++W2REPORTS_G_PRINTPASS;
            if (!open()) break;
            done = loop();
        }
        SetPort(savedPort);
        if (is1099_)
            V11W2REPORTS_DUMPW2PAGE(spare1099_, true);
        else
            W2REPORTS_DUMPW2PAGE(spareW2_, false);
        if (form) {
            SetWTitle(form, title);
            CARBONSUPPORT_INVALIDATEWINDOW(form);
        }
    }

private:
    bool is1099_;
    Str255 queueName_;
    DialogPtr dialog_ = nullptr;
    MenuRef menus_[4] = {nullptr, nullptr, nullptr, nullptr};
    W2QData spareW2_{};
    New1099QueueRec spare1099_{};

    SmallInt which1099() const { return is1099_ ? SmallInt(W2REPORTUTILS_WHICH1099) : SmallInt(0); }

    // ---- Opening and closing the dialog ----

    bool open() {
        ParamText(Str255(is1099_ ? "1099" : "W2"), Str255(), Str255(), Str255());
        dialog_ = GetNewDialog(kQueuePrintDialogID, nullptr, reinterpret_cast<WindowPtr>(-1));
        if (!dialog_) return false;
        WindowPtr w = GetDialogWindow(dialog_);
        SetPortWindowPort(w);
        HideDialogItem(dialog_, kRadio4);
        HideDialogItem(dialog_, kLabel4);
        SetDialogDefaultItem(dialog_, kDone);
        const DialogItemIndex last = CountDITL(dialog_);
        for (DialogItemIndex item = 1; item <= last; ++item) {
            if (item == kTitle || item == kSubtitle) continue;
            if (ControlHandle c = ItemControl(dialog_, item)) {
                ControlFontStyleRec style{};
                style.flags = kControlUseSizeMask;
                style.size = 10;
                SetControlFontStyle(c, &style);
            }
        }
        if (is1099_) {
            utilities::SetDialogItemString(dialog_, kLabel4, Str255("Notice to Recipient"));
            HideDialogItem(dialog_, kPrintW2s);
        } else {
            HideDialogItem(dialog_, kPrint1099s);
        }
        std::vector<IconSpec> icons = {{kEditTemplate, "Edit Template", 1403},
                                       {kPageSetup, "Page Setup", 1045},
                                       {kPageAlign, "Page Align", 1046},
                                       {kSample, "Sample", 1406}};
        icons.push_back(is1099_ ? IconSpec{kPrint1099s, "Print 1099s", 1406} : IconSpec{kPrintW2s, "Print W2s", 1406});
        if (!is1099_) icons.push_back({kEFile, "eFile W2s", 1407});
        for (const IconSpec& i : icons)
            MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog_, i.icon, i.item, Str255(i.label),
                                                     SmallInt(kIconCommandBase + i.item));
        if (is1099_) HideDialogItem(dialog_, kEFile);
        InstallFrames(dialog_);

        const SmallInt pass = std::clamp<SmallInt>(W2REPORTS_G_PRINTPASS, 1, 4);
        for (SmallInt p = 1; p <= 4; ++p) utilities::SetCheckBox(dialog_, kRadios[p], p == pass);
        updateHeader(kLabels[pass]);
        W2REPORTS_GETPNUMETC(dialog_, is1099_);
        for (SmallInt p = 1; p <= 3; ++p) {
            menus_[p] = GetMenu(kPassMenuID[p]);
            if (!menus_[p]) menus_[p] = NewMenu(kPassMenuID[p], Str255("Templates"));
            InsertMenu(menus_[p], hierMenu);
            W2REPORTS_BUILDFILELIST(FormsFolder(), menus_[p], Str255(PassTemplatePattern(p, is1099_, which1099())));
            if (ControlHandle c = ItemControl(dialog_, kPopups[p])) {
                const SmallInt count = CountMenuItems(menus_[p]);
                SetControlPopupMenuHandle(c, menus_[p]);
                SetControlMinimum(c, count > 0 ? 1 : 0);
                SetControlMaximum(c, count);
                SetControlValue(c, count > 0 ? 1 : 0);
                Str255 title;
                if (count > 0) GetMenuItemText(menus_[p], 1, title);
                SetControlTitle(c, title);
            }
        }
        W2REPORTUTILS_THEPOPTIONS.templateFile.parID = FormsFolder();
        enablePassMenus(pass);
        GETDESCSTR();
        ShowWindow(w);
        SelectWindow(w);
        return true;
    }

    void close() {
        for (SmallInt p = 1; p <= 3; ++p) {
            if (ControlHandle c = ItemControl(dialog_, kPopups[p])) SetControlPopupMenuHandle(c, nullptr);
            if (menus_[p]) {
                DeleteMenu(kPassMenuID[p]);
                DisposeMenu(menus_[p]);
                menus_[p] = nullptr;
            }
        }
        MYICONUTILS_KILLICONS(GetDialogWindow(dialog_));
        DisposeDialog(dialog_);
        dialog_ = nullptr;
    }

    // ---- The dialog's parts ----

    void updateHeader(DialogItemIndex label) {
        utilities::SetDialogItemString(dialog_, kHeading, utilities::DialogItemString(dialog_, label));
        const Rect r = platform::DialogItemRect(dialog_, kHeading);
        InvalWindowRect(GetDialogWindow(dialog_), &r);
    }

    void enablePassMenus(SmallInt pass) {
        for (SmallInt p = 1; p <= 3; ++p) {
            const bool on = p == pass;
            if (menus_[p]) {
                if (on)
                    EnableMenuItem(menus_[p], 0);
                else
                    DisableMenuItem(menus_[p], 0);
            }
            if (ControlHandle c = ItemControl(dialog_, kPopups[p])) {
                if (on)
                    ActivateControl(c);
                else
                    DeactivateControl(c);
            }
        }
    }

    void selectPass(SmallInt pass) {
        for (SmallInt p = 1; p <= 4; ++p) utilities::SetCheckBox(dialog_, kRadios[p], p == pass);
        enablePassMenus(pass);
        updateHeader(kLabels[pass]);
        GETDESCSTR();
    }

    // The template chosen in the pop-up of a pass (pass 4 uses pass 1's).
    Str255 passTemplate(SmallInt pass) const {
        const SmallInt p = pass >= 1 && pass <= 3 ? pass : 1;
        ControlHandle c = ItemControl(dialog_, kPopups[p]);
        const SmallInt v = c ? GetControlValue(c) : 0;
        Str255 name;
        if (menus_[p] && v >= 1) GetMenuItemText(menus_[p], v, name);
        return name;
    }

    void rememberTemplate(const Str255& name) {
        W2REPORTUTILS_THEPOPTIONS.templateFile.name = Str63(name);
        W2REPORTUTILS_THEPOPTIONS.templateFile.parID = FormsFolder();
    }

    // Reads a template for printing; on the 1099 side the sheets of the
    // run then follow the template's own forms per sheet.
    void readTemplate(const Str255& name) {
        if (is1099_) {
            V11W2REPORTS_READW2TEMP(name, FormsFolder());
            applyTemplateCount();
        } else {
            W2REPORTS_READW2TEMP(name, FormsFolder());
        }
    }
    void applyTemplateCount() {
        const SmallInt pass = W2REPORTS_G_PRINTPASS;
        if (pass < 1 || pass > 3) return;
        W2REPORTS_G_FORMSPERSHEET = pass == 3 ? SmallInt(1) : Forms1099PerSheet();
        W2REPORTS_G_SHEETS = SheetCount(W2REPORTS_G_QUEUECOUNT, Forms1099PerSheet(), pass);
    }

    void GETDESCSTR() {
        ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog_, kInstructions);
        if (!list) {
            if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog_, kInstructions, kDisabledListKind, 0)) return;
            list = CUSTOMLISTS_LISTOFITEM(dialog_, kInstructions);
            if (!list) return;
        } else if (list->dataBounds.bottom > 0) {
            LDelRow(0, 0, list);
        }
        W2REPORTS_GETPNUMETC(dialog_, is1099_);
        // The 1099 sheets follow the chosen template's forms per sheet.
        if (is1099_ && W2REPORTS_G_PRINTPASS <= 3) readTemplate(passTemplate(W2REPORTS_G_PRINTPASS));
        const SmallInt pass = W2REPORTS_G_PRINTPASS;
        std::vector<std::string> strings;
        for (SmallInt i = 1;; ++i) {
            Str255 s;
            GetIndString(s, kPassStringsID[std::clamp<SmallInt>(pass, 1, 4)], i);
            if (s.empty()) break;
            strings.push_back(std::string(s.bytes()));
        }
        LDoDraw(false, list);
        for (const std::string& row : InstructionRows(strings, pass, W2REPORTS_G_SHEETS)) {
            const SmallInt r = LAddRow(1, list->dataBounds.bottom, list);
            LSetCell(row.data(), SmallInt(row.size()), Cell{r, 0}, list);
        }
        LDoDraw(true, list);
        const Rect frame = platform::DialogItemRect(dialog_, kInstructions);
        InvalWindowRect(GetDialogWindow(dialog_), &frame);
    }

    // ---- The event loop; true when the dialog was closed with Done ----

    bool loop() {
        for (;;) {
            SmallInt command = 0;
            DialogItemIndex item = utilities::NextModalDialogItem(dialog_, {utilities::EscapeKey::Ignored, nullptr}, &command);
            if (item == utilities::kIconButtonHit) item = DialogItemIndex(command - kIconCommandBase);
            if (item == kPrint1099s && is1099_) item = kPrintW2s;
            switch (item) {
                case kDone:
                    W2REPORTS_GETPNUMETC(dialog_, is1099_);
                    close();
                    return true;
                case kPrintW2s:
                    printRun();
                    return false;
                case kSample: sample(); break;
                case kPageAlign:
                    if (is1099_)
                        V11W2REPORTS_GETADJUSTMENTS(V11W2REPORTS_VADJUSTMENT, V11W2REPORTS_HADJUSTMENT);
                    else
                        W2REPORTS_GETADJUSTMENTS(W2REPORTS_VADJUSTMENT, W2REPORTS_HADJUSTMENT);
                    break;
                case kPageSetup: CARBONSUPPORT_HANDLEPAGESETUP(); break;
                case kEditTemplate: editTemplate(); break;
                case kRadio1:
                case kLabel1: selectPass(1); break;
                case kRadio2:
                case kLabel2: selectPass(2); break;
                case kRadio3:
                case kLabel3: selectPass(3); break;
                case kPopup1:
                case kPopup2:
                case kPopup3:
                    // A 1099 template sets the forms per sheet: the count shown follows it.
                    if (is1099_) GETDESCSTR();
                    break;
                case kRadio4:
                case kLabel4:
                    if (is1099_) selectPass(4);
                    break;
                case kEFile:
                    if (is1099_) break;
                    HideWindow(GetDialogWindow(dialog_));
                    EFILEW2S_HANDLEEFILEW2S();
                    ShowWindow(GetDialogWindow(dialog_));
                    SelectWindow(GetDialogWindow(dialog_));
                    SetPortWindowPort(GetDialogWindow(dialog_));
                    break;
                default: break;
            }
            // An alert of the action (the e-file's note, a message) took the
            // text parameters: the heading names the queue's kind again.
            restoreHeading();
        }
    }

    void restoreHeading() {
        const std::string wanted = is1099_ ? "1099" : "W2";
        if (platform::SubstituteParams("^0^1") == wanted) return;
        ParamText(Str255(wanted), Str255(), Str255(), Str255());
        Rect all{};
        GetPortBounds(GetWindowPort(GetDialogWindow(dialog_)), &all);
        InvalWindowRect(GetDialogWindow(dialog_), &all);
    }

    void editTemplate() {
        const SmallInt pass = W2REPORTS_G_PRINTPASS;
        ControlHandle c = ItemControl(dialog_, kPopups[pass >= 1 && pass <= 3 ? pass : 1]);
        if (!c || GetControlValue(c) == 0) {
            utilities::StopMessage(Str255(kNoTemplateText));
            return;
        }
        // The layout editor on the chosen template, with this dialog hidden around it.
        FSSpec spec{};
        spec.parID = FormsFolder();
        spec.name = Str63(passTemplate(pass));
        WindowPtr w = GetDialogWindow(dialog_);
        HideWindow(w);
        SETUPLOOPS_SETUPLOOP(false, false, 1, spec);
        ShowWindow(w);
        SelectWindow(w);
        SetPortWindowPort(w);
    }

    // ---- Printing ----

    // The picture behind the forms of the pass (nil for none): from the
    // payroll resources, else from the other open resource files.
    PicHandle passPicture() const {
        const SmallInt id = PassPictureID(W2REPORTS_G_PRINTPASS, is1099_, which1099());
        if (id == 0) return nullptr;
        const SmallInt saved = CurResFile();
        const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(Str255(kResourcesFile), GLOBALVARIABLES_ALTVREFS[0], 4);
        PicHandle pic = GetPicture(id);
        if (pic) DetachResource(reinterpret_cast<Handle>(pic));
        if (ref > 0) CARBONSUPPORT_MYCLOSERESFILE(ref);
        UseResFile(saved);
        return pic;
    }

    void drawPicture(PicHandle pic) const {
        if (!pic) return;
        Rect bounds{};
        CARBONSUPPORT_QDGETPICTUREBOUNDS(reinterpret_cast<Handle>(pic), &bounds);
        const SmallInt v = is1099_ ? V11W2REPORTS_VADJUSTMENT : W2REPORTS_VADJUSTMENT;
        const SmallInt h = is1099_ ? V11W2REPORTS_HADJUSTMENT : W2REPORTS_HADJUSTMENT;
        Rect r{};
        r.top = SmallInt(v + PictureExtraDown(is1099_, which1099()));
        r.left = h;
        r.bottom = SmallInt(r.top + (bounds.bottom - bounds.top));
        r.right = SmallInt(r.left + (bounds.right - bounds.left));
        DrawPicture(pic, &r);
    }

    void drawSheet(SmallInt sheet) const {
        const SmallInt pass = W2REPORTS_G_PRINTPASS;
        if (pass == 4) return;  // the notice: only its picture
        if (is1099_)
            V11W2REPORTS_PRINTONEFROMQUEUE(true, pass == 1, pass, sheet);
        else
            W2REPORTS_PRINTONEFROMQUEUE(false, pass == 1, pass);
        if (SheetObserver()) SheetObserver()(sheet);
    }

    void printRun() {
        W2REPORTS_GETPNUMETC(dialog_, is1099_);
        const Str255 name = passTemplate(W2REPORTS_G_PRINTPASS);
        rememberTemplate(name);
        close();
        readTemplate(name);
        if (!CARBONSUPPORT_HANDLEPAGESETUP()) return;
        PMPrintSettings settings = nullptr;
        if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
        PicHandle pic = passPicture();
        std::vector<W2QData> records;
        if (!is1099_) yearend::ReadW2QueueFile(queueName_, records);
        CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
        const SmallInt pass = W2REPORTS_G_PRINTPASS;
        if (pass <= 3) NameEmployerIDsThatAreNoEIN(records);
        const bool employeeCopy = pass == 3;
        std::size_t next = 0;
        LongInt formsSoFar = 0;
        bool placed = false, subtotalPending = false;
        for (SmallInt sheet = 1; sheet <= W2REPORTS_G_SHEETS; ++sheet) {
            CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            drawPicture(pic);
            if (!is1099_ && pass <= 3) {
                for (SmallInt copy = 1; copy <= W2REPORTS_G_FORMSPERSHEET; ++copy) {
                    if (pass == 1 && placed && formsSoFar % kSubtotalBlock == 0) {
                        W2REPORTS_FILLONEW2SUMMARYPAGE(copy, SmallInt(std::min<LongInt>(formsSoFar, 32767)));
                        placed = false;
                        subtotalPending = true;
                        for (int k = 1; k <= 3; ++k) W2REPORTUTILS_THESUBTOTALS[k] = 0;
                        continue;
                    }
                    if (next < records.size()) {
                        W2REPORTS_FILLONEW2PAGE(records[next++], copy, employeeCopy, false);
                    } else if (subtotalPending) {
                        W2REPORTS_FILLONEW2SUMMARYPAGE(copy, SmallInt(std::min<LongInt>(formsSoFar, 32767)));
                        subtotalPending = false;
                    } else {
                        W2REPORTS_BLANKONEW2PAGE(copy, employeeCopy);
                    }
                    ++formsSoFar;
                    placed = true;
                }
            }
            drawSheet(sheet);
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
        }
        CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
        if (pic) KillPicture(pic);
    }

    void sample() {
        W2REPORTS_GETPNUMETC(dialog_, is1099_);
        const Str255 name = passTemplate(W2REPORTS_G_PRINTPASS);
        rememberTemplate(name);
        readTemplate(name);
        PMPrintSettings settings = nullptr;
        GrafPtr saved = nullptr;
        GetPort(&saved);
        if (CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
            PicHandle pic = passPicture();
            CARBONSUPPORT_READYPRINTINGSETPORT(settings);
            drawPicture(pic);
            const SmallInt pass = W2REPORTS_G_PRINTPASS;
            if (!is1099_ && pass <= 3) {
                std::vector<W2QData> records;
                yearend::ReadW2QueueFile(queueName_, records);
                for (SmallInt copy = 1; copy <= W2REPORTS_G_FORMSPERSHEET; ++copy) {
                    const std::size_t index = std::size_t(copy - 1);
                    if (index < records.size())
                        W2REPORTS_FILLONEW2PAGE(records[index], copy, pass == 3, false);
                    else
                        W2REPORTS_BLANKONEW2PAGE(copy, pass == 3);
                }
            }
            drawSheet(1);
            CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
            if (pic) KillPicture(pic);
        }
        SetPort(saved);
        SetPortWindowPort(GetDialogWindow(dialog_));
    }
};

void Run(bool is1099, DialogRef queueWindow, const Str255& queueFile) {
    // The queue window stays as it is behind the dialog.
    (void)queueWindow;
    QueueNameGuard guard(is1099 && !queueFile.empty(), queueFile);
    PrintQueueRun run(is1099, queueFile);
    run.run();
}

}  // namespace

void W2REPORTS_GETPNUMETC(DialogRef dialog, bool is1099) {
    const SmallInt which = is1099 ? SmallInt(W2REPORTUTILS_WHICH1099) : SmallInt(0);
    for (SmallInt p = 1; p <= 4; ++p) {
        if (!utilities::CheckBoxOn(dialog, kRadios[p])) continue;
        W2REPORTS_G_PRINTPASS = p;
        W2REPORTS_G_FORMSPERSHEET = PassFormsPerSheet(p, is1099, which);
        W2REPORTS_G_SHEETS = SheetCount(W2REPORTS_G_QUEUECOUNT, W2REPORTS_G_FORMSPERSHEET, p);
    }
}

void W2REPORTS_PRINTW2QUEUE(bool is1099, DialogRef queueWindow, const Str255& queueFile) {
    Run(is1099, queueWindow, queueFile);
}

void V11W2REPORTS_PRINTW2QUEUE(bool is1099, DialogRef queueWindow, const Str255& queueFile) {
    Run(is1099, queueWindow, queueFile);
}
