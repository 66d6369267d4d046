// The e-file settings ('w2pf' 129 of "Pay Defaults") and the confirmations
// that come before the W-2 electronic filing file: the submitter and employer
// data (dialog 13501), the tax year and the third party sick pay tax (13504)
// and what box 11 holds (13502); and the loop the e-file dialogs share.
#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/RCNFUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "yearend/EFileDialogs.h"
#include "yearend/EFileW2s.h"

namespace yearend::efile {

// ---- The shared loop ---------------------------------------------------------------------

bool FieldDialog::open(SmallInt dialogID, DialogItemIndex firstField, DialogItemIndex lastField,
                       std::initializer_list<DialogItemIndex> frames) {
    dialog_ = GetNewDialog(dialogID, nullptr, WindowPtr(-1));
    if (!dialog_) return false;
    SetPortWindowPort(GetDialogWindow(dialog_));
    for (DialogItemIndex item = 1; item <= CountDITL(dialog_); ++item) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog_, item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 10;
        SetControlFontStyle(c, &style);
    }
    for (DialogItemIndex item : frames) {
        frames_.push_back(platform::DialogItemRect(dialog_, item));
        HideDialogItem(dialog_, item);
    }
    if (firstField > 0) RCNFUTILS_SETUPRCNFSFROMDIALOG(dialog_, firstField, lastField, current_, list_);
    return true;
}

int FieldDialog::addField(DialogItemIndex item, int after) {
    const Rect r = platform::DialogItemRect(dialog_, item);
    HideDialogItem(dialog_, item);
    RCNFUTILS_SETUPRCNFFIELD(dialog_, r, 1, list_);  // flush left, appended
    int n = 0;
    BassTextHndl last = nullptr, beforeLast = nullptr;
    for (BassTextHndl f = list_; f; f = (**f).next) {
        beforeLast = last;
        last = f;
        ++n;
    }
    BassTextHndl place = after > 0 && after < n - 1 ? RCNFUTILS_RETURNTFIELD(list_, SmallInt(after)) : nullptr;
    if (!place || !last || !beforeLast) return n;
    // Unlink the new field from the end and link it in after field `after`.
    (**beforeLast).next = nullptr;
    (**last).next = (**place).next;
    (**place).next = last;
    return after + 1;
}

void FieldDialog::setField(int n, std::string_view macRoman, std::size_t maxLength) {
    BassTextHndl f = RCNFUTILS_RETURNTFIELD(list_, SmallInt(n));
    if (!f) return;
    (**f).maxLength = Byte(std::min<std::size_t>(maxLength, 255));
    RCNFUTILS_RCNFSETTEXT(Str255::fromBytes(macRoman.substr(0, maxLength)), SmallInt(n), list_);
}

std::string FieldDialog::field(int n, std::size_t maxLength) const {
    const Str255 text = RCNFUTILS_RCNFGETTEXT(SmallInt(n), list_);
    return std::string(text.bytes().substr(0, maxLength));
}

void FieldDialog::setValue(DialogItemIndex item, bool on) { utilities::SetCheckBox(dialog_, item, on); }
bool FieldDialog::value(DialogItemIndex item) const { return utilities::CheckBoxOn(dialog_, item); }

void FieldDialog::show() {
    if (current_) TESetSelect(0, 32767, (**current_).te);
    ShowWindow(GetDialogWindow(dialog_));
    SelectWindow(GetDialogWindow(dialog_));
}

void FieldDialog::redraw() {
    WindowPtr w = GetDialogWindow(dialog_);
    SetPortWindowPort(w);
    BeginUpdate(w);
    DrawDialog(dialog_);
    for (const Rect& r : frames_) FrameRect(&r);
    if (list_) RCNFUTILS_HANDLERCNFUPDATE(dialog_, list_);
    EndUpdate(w);
}

bool FieldDialog::editCommand(EventRecord& event) {
    BassTextHndl field = list_ ? current_ : nullptr;
    return utilities::OwnFieldEditCommand(dialog_, field ? (**field).te : nullptr, event, nullptr,
                                          [field](uint8_t ch) { rcnfutils::TypeChecked(field, ch); });
}

DialogItemIndex FieldDialog::next() {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (current_) TEIdle((**current_).te);
    WindowPtr w = GetDialogWindow(dialog_);
    switch (event.what) {
        case keyDown:
        case autoKey: {
            const uint8_t ch = uint8_t(event.message & charCodeMask);
            const bool command = (event.modifiers & cmdKey) != 0;
            // The edit keys: on the field with the caret, or the dialog's own text item.
            if (EventRecord edit = event; editCommand(edit)) return 0;
            if (!list_ && DialogEditKey(dialog_, event)) return 0;
            if (ch == kEscapeCharCode || (command && (ch == 'w' || ch == 'W'))) return 2;
            if (ch == kReturnCharCode && current_ && !command) {
                // A field of more than one line (the address) takes its returns.
                const Rect v = (**(**current_).te).viewRect;
                if (v.bottom - v.top >= 28) {
                    SetPortWindowPort(w);
                    TEKey(SmallInt(ch), (**current_).te);
                    return 0;
                }
            }
            if (ch == kReturnCharCode || ch == kEnterCharCode) return 1;
            if (command) return 0;
            if (!list_) break;  // the dialog's own text items take the key
            SetPortWindowPort(w);
            if (ch == kTabCharCode) {
                RCNFUTILS_HANDLERCNFTAB((event.modifiers & shiftKey) != 0, current_, list_);
            } else if (current_ && (ch == kBackspaceCharCode ||
                                    RCNFUTILS_CHECKRCNFTEXT(current_, ch, (event.modifiers & shiftKey) != 0))) {
                TEKey(SmallInt(ch), (**current_).te);
            }
            return 0;
        }
        case mouseDown:
            if (editCommand(event)) return 0;
            SetPortWindowPort(w);
            if (list_ && RCNFUTILS_CHECKMDRCNF(dialog_, event, current_, list_)) return 0;
            break;
        case updateEvt:
            if (EventWindow(event) == w) {
                redraw();
            } else {
                DotheUpdate(event);
            }
            return 0;
        case osEvt:
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            return 0;
        default: break;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (IsDialogEvent(&event) && DialogSelect(&event, &which, &item) && which == dialog_) return item;
    return 0;
}

void FieldDialog::close() {
    if (list_) RCNFUTILS_KILLRCNFS(list_);
    list_ = current_ = nullptr;
    if (dialog_) DisposeDialog(dialog_);
    dialog_ = nullptr;
    frames_.clear();
}

}  // namespace yearend::efile

namespace {

using yearend::efile::FieldDialog;
using yearend::W2QData;

constexpr const char* kTypeName = "W2EFCompanyInfoHndl";
constexpr const char kKindCodes[] = "NFSTY";  // the items of menu 13505

// The company's data in the settings (each cut to its field).
void FillFromCompany(W2EFCompanyInfo& info) {
    info = W2EFCompanyInfo{};
    if (Handle h = GLOBALVARIABLES_CURRENTCOMPANY; h && GetHandleSize(h) >= Size(sizeof(NewCompRec))) {
        const NewCompRec& c = *reinterpret_cast<const NewCompRec*>(*h);
        info.name = c.name;
        info.address = c.address;
        info.city = c.city;
        info.state = c.state;
        info.zip = c.zip;
        info.ein = c.ein;
    }
    if (Handle h = GLOBALVARIABLES_G_VERSION10COMPINFO; h && GetHandleSize(h) >= Size(sizeof(version10CompInfoRec))) {
        const version10CompInfoRec& v = *reinterpret_cast<const version10CompInfoRec*>(*h);
        info.contactName = v.contact;
        info.contactPhone = v.contactPhone;
        info.contactFax = v.fax;
        info.contactEmail = v.email;
    }
    info.notificationCode = 1;
    info.employmentCode = kDefaultEmploymentCode;
}

// An old settings record kept the user identification and the vendor code
// in one field (8 + 4 characters): the first 8 stay, the 4 after them become
// the vendor code when they are digits.
void SplitOldUserID(W2EFCompanyInfo& info, W2EFCompanyTail& tail) {
    const std::string id(info.userID.bytes());
    if (id.size() <= 8) return;
    const std::string vendor = id.size() >= 12 ? id.substr(8, 4) : std::string();
    if (vendor.size() == 4 && std::all_of(vendor.begin(), vendor.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        tail.vendorCode = PStr<4>::fromBytes(vendor);
    info.userID = PStr<50>::fromBytes(id.substr(0, 8));
}

// Dialog 13501.
enum : DialogItemIndex {
    kCoOK = 1,
    kCoCancel = 2,
    kCoRadioLabel1 = 16,
    kCoRadioLabel2 = 17,
    kCoRadioLabel3 = 18,
    kCoRadio1 = 19,
    kCoRadio2 = 20,
    kCoRadio3 = 21,
    kCoFirstField = 22,
    kCoLastField = 34,
    kCoResubmission = 36,
    kCoTerminating = 40,
    kCoTerminatingLabel = 41,
    kCoFrame1 = 42,
    kCoFrame2 = 43,
    kCoFrame3 = 44,
    kCoEmploymentPopup = 46,
    kCoSickPay = 47,
    kCoSickPayLabel = 48,
    kCoVendorField = 50,
    kCoKindPopup = 52,
};
constexpr std::size_t kCoLengths[14] = {50, 100, 50, 2, 12, 15, 8, 15, 50, 20, 20, 50, 10, 4};

// A popup item of the dialog with its menu and the chosen item (the pop-up
// marks it with a check mark while open).
void SetUpPopup(DialogPtr dialog, DialogItemIndex item, MenuRef menu, SmallInt chosen) {
    ControlHandle c = nullptr;
    if (!menu || GetDialogItemAsControl(dialog, item, &c) != noErr || !c) return;
    const SmallInt count = CountMenuItems(menu);
    if (chosen < 1 || chosen > count) chosen = 1;
    SetControlPopupMenuHandle(c, menu);
    SetControlMinimum(c, 1);
    SetControlMaximum(c, count);
    SetControlValue(c, chosen);
    Str255 title;
    GetMenuItemText(menu, chosen, title);
    SetControlTitle(c, title);
}

SmallInt PopupValue(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(dialog, item, &c) != noErr || !c) return 0;
    return GetControlValue(c);
}

void ReleasePopup(DialogPtr dialog, DialogItemIndex item, SmallInt menuID, MenuRef menu) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(dialog, item, &c) == noErr && c) SetControlPopupMenuHandle(c, nullptr);
    if (menu) {
        DeleteMenu(menuID);
        DisposeMenu(menu);
    }
}

// The year the clock gives for a file: this year, or the one before in
// January and February.
LongInt ClockYear() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    return d.month <= 2 ? d.year - 1 : d.year;
}

// Dialog 13504.
enum : DialogItemIndex { kFileOK = 1, kFileCancel = 2, kFileNote = 4, kFileYear = 5, kFileSickPay = 6 };

// Dialog 13502.
enum : DialogItemIndex { kBox11OK = 1, kBox11Radio457 = 4, kBox11RadioNot457 = 5, kBox11RadioBoth = 6 };

}  // namespace

// ---- Loading and saving ----------------------------------------------------------------------

void EFILEW2S_LOADDEFAULTS() {
    EFILEW2S_W2COMPANYTAIL = W2EFCompanyTail{};
    const std::vector<SmallInt> openBefore = platform::OpenResFileRefNums();
    const SmallInt previous = CurResFile();
    const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
    bool found = false;
    if (ref > 0) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kW2EFResType, kW2EFResID, Str255(kTypeName))) {
            const Size size = GetHandleSize(h);
            if (size >= Size(sizeof(W2EFCompanyInfo))) {
                std::memcpy(&EFILEW2S_W2COMPANYINFO, *h, sizeof(W2EFCompanyInfo));
                found = true;
                if (size >= kW2EFStoredBytes)
                    std::memcpy(&EFILEW2S_W2COMPANYTAIL, *h + sizeof(W2EFCompanyInfo), sizeof(W2EFCompanyTail));
                else
                    SplitOldUserID(EFILEW2S_W2COMPANYINFO, EFILEW2S_W2COMPANYTAIL);
            }
            ReleaseResource(h);
        }
        if (std::find(openBefore.begin(), openBefore.end(), ref) == openBefore.end()) CloseResFile(ref);
        if (previous > 0) UseResFile(previous);
    }
    if (!found) FillFromCompany(EFILEW2S_W2COMPANYINFO);
}

void EFILEW2S_SAVEDEFAULTS() {
    const std::vector<SmallInt> openBefore = platform::OpenResFileRefNums();
    const SmallInt previous = CurResFile();
    const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
    if (ref <= 0) return;
    char bytes[kW2EFStoredBytes];
    std::memcpy(bytes, &EFILEW2S_W2COMPANYINFO, sizeof(W2EFCompanyInfo));
    std::memcpy(bytes + sizeof(W2EFCompanyInfo), &EFILEW2S_W2COMPANYTAIL, sizeof(W2EFCompanyTail));
    Handle h = Get1Resource(kW2EFResType, kW2EFResID);
    bool ok = true;
    if (h) {
        SetHandleSize(h, kW2EFStoredBytes);
        ok = MemError() == noErr;
        if (ok) std::memcpy(*h, bytes, sizeof bytes);
    } else {
        ok = PtrToHand(bytes, &h, kW2EFStoredBytes) == noErr;
        if (ok) {
            AddResource(h, kW2EFResType, kW2EFResID, Str255());
            ok = ResError() == noErr;
            if (!ok) DisposeHandle(h);
        }
    }
    if (ok) {
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kTypeName));
        WriteResource(h);
        if (ResError() != noErr) LogFailure("Saving the e-file settings", ResError());
        ReleaseResource(h);
    }
    if (std::find(openBefore.begin(), openBefore.end(), ref) == openBefore.end()) CloseResFile(ref);
    if (previous > 0) UseResFile(previous);
}

// ---- The company confirmation (dialog 13501) ---------------------------------------------------

Boolean EFILEW2S_CONFIRMCOMPANYINFO() {
    FieldDialog fd;
    if (!fd.open(kCompanyInfoDialog, kCoFirstField, kCoLastField, {kCoFrame1, kCoFrame2, kCoFrame3})) return false;
    // The vendor code sits beside the user ID, and Tab goes there from it.
    const int vendorField = fd.addField(kCoVendorField, 7);
    auto at = [vendorField](int n) { return n < vendorField ? n : n + 1; };  // field n of the thirteen
    W2EFCompanyInfo& c = EFILEW2S_W2COMPANYINFO;
    W2EFCompanyTail& t = EFILEW2S_W2COMPANYTAIL;
    const std::string texts[14] = {std::string(c.name.bytes()),         std::string(c.address.bytes()),
                                   std::string(c.city.bytes()),         std::string(c.state.bytes()),
                                   std::string(c.zip.bytes()),          std::string(c.ein.bytes()),
                                   std::string(c.userID.bytes()),       std::string(c.otherEIN.bytes()),
                                   std::string(c.contactName.bytes()),  std::string(c.contactPhone.bytes()),
                                   std::string(c.contactFax.bytes()),   std::string(c.contactEmail.bytes()),
                                   std::string(),                       std::string(t.vendorCode.bytes())};
    for (int i = 0; i < 13; ++i) fd.setField(at(i + 1), texts[i], kCoLengths[i]);
    fd.setField(vendorField, texts[13], kCoLengths[13]);
    fd.setValue(kCoRadio1, c.notificationCode != 2 && c.notificationCode != 3);
    fd.setValue(kCoRadio2, c.notificationCode == 2);
    fd.setValue(kCoRadio3, c.notificationCode == 3);
    fd.setValue(kCoSickPay, c.thirdPartySickPay);

    MenuRef codes = GetMenu(kEmploymentCodeMenu);
    if (codes) InsertMenu(codes, hierMenu);
    SetUpPopup(fd.dialog(), kCoEmploymentPopup, codes, c.employmentCode);
    MenuRef kinds = GetMenu(kKindOfEmployerMenu);
    if (kinds) InsertMenu(kinds, hierMenu);
    const char* kind = std::strchr(kKindCodes, t.kindOfEmployer ? t.kindOfEmployer : 'N');
    SetUpPopup(fd.dialog(), kCoKindPopup, kinds, SmallInt(kind && *kind ? kind - kKindCodes + 1 : 1));
    fd.show();

    auto radio = [&fd](DialogItemIndex on) {
        for (DialogItemIndex r : {kCoRadio1, kCoRadio2, kCoRadio3}) fd.setValue(r, r == on);
    };
    DialogItemIndex item = 0;
    while (item != kCoOK && item != kCoCancel) {
        item = fd.next();
        switch (item) {
            case kCoRadioLabel1:
            case kCoRadio1: radio(kCoRadio1); break;
            case kCoRadioLabel2:
            case kCoRadio2: radio(kCoRadio2); break;
            case kCoRadioLabel3:
            case kCoRadio3: radio(kCoRadio3); break;
            case kCoResubmission: fd.setValue(kCoResubmission, !fd.value(kCoResubmission)); break;
            case kCoTerminating:
            case kCoTerminatingLabel: fd.setValue(kCoTerminating, !fd.value(kCoTerminating)); break;
            case kCoSickPay:
            case kCoSickPayLabel: fd.setValue(kCoSickPay, !fd.value(kCoSickPay)); break;
            default: break;
        }
    }
    if (item == kCoOK) {
        c.name = PStr<50>::fromBytes(fd.field(at(1), 50));
        c.address = PStr<100>::fromBytes(fd.field(at(2), 100));
        c.city = PStr<50>::fromBytes(fd.field(at(3), 50));
        c.state = PStr<2>::fromBytes(fd.field(at(4), 2));
        c.zip = PStr<12>::fromBytes(fd.field(at(5), 12));
        c.ein = PStr<15>::fromBytes(fd.field(at(6), 15));
        c.userID = PStr<50>::fromBytes(fd.field(at(7), 8));
        c.otherEIN = PStr<15>::fromBytes(fd.field(at(8), 15));
        c.contactName = PStr<50>::fromBytes(fd.field(at(9), 50));
        c.contactPhone = PStr<20>::fromBytes(fd.field(at(10), 20));
        c.contactFax = PStr<20>::fromBytes(fd.field(at(11), 20));
        c.contactEmail = PStr<50>::fromBytes(fd.field(at(12), 50));
        c.wageFileID = PStr<10>::fromBytes(fd.field(at(13), 10));
        t.vendorCode = PStr<4>::fromBytes(fd.field(vendorField, 4));
        c.notificationCode = fd.value(kCoRadio2) ? 2 : fd.value(kCoRadio3) ? 3 : 1;
        c.resubmission = fd.value(kCoResubmission);
        c.terminating = fd.value(kCoTerminating);
        c.thirdPartySickPay = fd.value(kCoSickPay);
        if (const SmallInt v = PopupValue(fd.dialog(), kCoEmploymentPopup); v > 0) c.employmentCode = v;
        if (const SmallInt v = PopupValue(fd.dialog(), kCoKindPopup); v >= 1 && v <= 5)
            t.kindOfEmployer = uint8_t(kKindCodes[v - 1]);
        EFILEW2S_SAVEDEFAULTS();
    }
    ReleasePopup(fd.dialog(), kCoEmploymentPopup, kEmploymentCodeMenu, codes);
    ReleasePopup(fd.dialog(), kCoKindPopup, kKindOfEmployerMenu, kinds);
    fd.close();
    return item == kCoOK;
}

// ---- The file confirmation (dialog 13504) -------------------------------------------------------

Boolean EFILEW2S_CONFIRMFILEINFO() {
    std::vector<W2QData> queue;
    yearend::ReadW2Queue(queue);
    const LongInt queueYear = yearend::efile::QueueYear(queue);
    FieldDialog fd;
    if (!fd.open(kFileInfoDialog, 0, 0, {})) return false;
    Str255 year;
    NumToString(queueYear > 0 ? queueYear : ClockYear(), year);
    utilities::SetDialogItemString(fd.dialog(), kFileYear, year);
    utilities::SetDialogItemString(fd.dialog(), kFileSickPay, Str255("0.00"));
    if (queueYear > 0)
        utilities::SetDialogItemString(fd.dialog(), kFileNote,
                                       Str255("The W-2s in the queue are for " + std::to_string(queueYear) + "."));
    SelectDialogItemText(fd.dialog(), kFileYear, 0, 32767);
    fd.show();
    for (;;) {
        const DialogItemIndex item = fd.next();
        if (item == kFileCancel) {
            fd.close();
            return false;
        }
        if (item != kFileOK) continue;
        // The year and the tax are read strictly: a text that is no whole
        // year or no amount is refused, never read as part of itself.
        LongInt typed = 0;
        const bool yearRead =
            utilities::ReadWholeNumber(utilities::DialogItemString(fd.dialog(), kFileYear), typed, 0, 9999);
        if (yearRead && typed < 83) typed += 2000;
        else if (yearRead && typed <= 99) typed += 1900;
        LongInt tax = 0;
        const bool taxRead = utilities::ReadFieldNumber(utilities::DialogItemString(fd.dialog(), kFileSickPay), 2, tax);
        DialogItemIndex refused = 0;
        if (!yearRead || typed < 1984 || typed > 2083) {
            utilities::StopMessage(
                Str255("Your \"tax year\" value must be in the range 1984-2083.  Please recheck it."));
            refused = kFileYear;
        } else if (queueYear == -1) {
            utilities::StopMessage(Str255("The W-2 queue holds W-2s of more than one year.  Please keep the W-2s of "
                                          "one year in the queue before writing the electronic filing file."));
            refused = kFileYear;
        } else if (queueYear > 0 && typed != queueYear) {
            utilities::StopMessage(Str255("The W-2s in the queue are for " + std::to_string(queueYear) +
                                          ", not " + std::to_string(typed) + ".  Please use " +
                                          std::to_string(queueYear) + " as the tax year."));
            refused = kFileYear;
        }
        if (!refused && !taxRead) {
            utilities::StopMessage(Str255("Your \"Third party sick pay tax\" value must be an amount, such as 12.50.  "
                                          "Please recheck it."));
            refused = kFileSickPay;
        } else if (!refused && tax < 0) {
            utilities::StopMessage(Str255(
                "Your \"Third party sick pay tax\" value must not be less than zero.  Please recheck it."));
            refused = kFileSickPay;
        }
        if (!refused) {
            EFILEW2S_G_CURRENTW2YEAR = typed;
            EFILEW2S_G_THIRDPARTYSICKPAYTAX = tax;
            fd.close();
            return true;
        }
        SelectDialogItemText(fd.dialog(), refused, 0, 32767);
    }
}

// ---- The box-11 question (dialog 13502) ---------------------------------------------------------

void EFILEW2S_CHECKBOX11() {
    std::vector<W2QData> queue;
    yearend::ReadW2Queue(queue);
    int64_t sum = 0;
    for (const W2QData& w : queue) sum += yearend::efile::ParseCents(w.slots[yearend::kW2Nonqualified - 1].bytes());
    if (sum <= 0) return;
    FieldDialog fd;
    if (!fd.open(kBox11Dialog, 0, 0, {})) return;
    auto radio = [&fd](DialogItemIndex on) {
        for (DialogItemIndex r : {kBox11Radio457, kBox11RadioNot457, kBox11RadioBoth}) fd.setValue(r, r == on);
    };
    radio(kBox11Radio457);
    fd.show();
    for (DialogItemIndex item = 0; item != kBox11OK;) {
        item = fd.next();
        if (item == 2) item = 0;  // no cancel
        if (item == kBox11Radio457 || item == kBox11RadioNot457 || item == kBox11RadioBoth) radio(item);
    }
    EFILEW2S_G_BOX11CONTAINS = fd.value(kBox11RadioNot457) ? 2 : fd.value(kBox11RadioBoth) ? 3 : 1;
    fd.close();
}

// ---- Reset ---------------------------------------------------------------------------------

void EFILEW2S_RESETGLOBALS() {
    EFILEW2S_G_DONTASKEACHEMPLOYEE = false;
    EFILEW2S_G_DROPOUTOFTHEWHOLETHING = false;
    EFILEW2S_G_BOX11CONTAINS = 1;
    EFILEW2S_G_BOX11IS457TOTAL = 0;
    EFILEW2S_G_BOX11ISNOT457TOTAL = 0;
    EFILEW2S_G_THIRDPARTYSICKPAYTAX = 0;
    EFILEW2S_G_CURRENTW2YEAR = 0;
    EFILEW2S_W2COMPANYINFO = W2EFCompanyInfo{};
    EFILEW2S_W2COMPANYTAIL = W2EFCompanyTail{};
    EFILEW2S_G_LASTFILE = FSSpec{};
}

namespace {
const GlobalReset kResetEFile(&EFILEW2S_RESETGLOBALS);
}  // namespace
