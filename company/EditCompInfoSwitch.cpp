// Opening a company in place of the open one, and the per-company routines
// shared by every way of opening a company.
#include "company/EditCompInfoSwitch.h"

#include <algorithm>
#include <cstring>

#include "app/CompanyDamage.h"
#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/LotsOfEmps.h"
#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "company/MultiMainDLogs.h"
#include "layout/TemplateFiles.h"
#include "payrun/PrintRunNotes.h"
#include "ledgers/ACHSupport.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Convert.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "ui/Utilities.h"

SmallInt EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED = -1;

namespace {

const GlobalReset kResetSwitchGlobals([] { EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED = -1; });

constexpr LongInt kCompanyRecSize = sizeof(CompanyRec);
constexpr LongInt kIdentitySize = sizeof(NewCompRec);
constexpr LongInt kContactSize = sizeof(version10CompInfoRec);
constexpr ResType kDirectDepositFormType = FourCC("DDfm");
constexpr ResType kMICRType = FourCC("MICR");
constexpr OSType kPayrollListsType = FourCC("Pdfs");
constexpr OSType kEmployeeListType = FourCC("PrEz");
inline constexpr const char* kStandardItemFileNames[3] = {"Income Sources", "Deduction Types",
                                                          "Employer Contributions"};
inline constexpr const char* kNoCompanyFolderText = "Sorry, but the company folder for that company cannot be found.";
inline constexpr const char* kDataTooOldText =
    "Your data is too old to use in this version.  Please contact Technical Support for instructions.";

// ---- Call sites of later work ----------------------------------------------
// Each of these stands where the opening of a company hands over to another
// part of the program.

// Finishes the outgoing company's direct-deposit transmission file.
void CallAchShutdown(bool tell) { ACHSUPPORT_ACHSHUTDOWN(tell); }
// Loads the open company's direct-deposit settings.
void CallAchInitialize() { ACHSUPPORT_ACHINITIALIZE(); }
// Rebuilds the main window's employee list for the current tab ("Master List" in the popup).
void CallRebuildEmployeeListPane() {
    DialogPtr dialog = EZDialog();
    if (!dialog || !GLOBALVARIABLES_EZDATAHANDLE) return;
    GrafPtr saved = GetQDGlobalsThePort();
    SetPortWindowPort(GetDialogWindow(dialog));
    TextFont(GLOBALVARIABLES_CHICAGOFNUM);
    TextSize(12);
    TextFace(normal);
    UTILITIES_SETPOPUPMENUTOSTRING(dialog, kMainListPopupItem, Str255(kMasterListFileName), 8);
    Rect box = platform::DialogItemRect(dialog, kMainEmployeeListItem);
    EraseRect(&box);
    BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, dialog, GLOBALVARIABLES_G_CURRENTMODE, kMainEmployeeListItem);
    SetPort(saved);
}
// Loads the company's check form for printing.
void CallReadTemplateFile(const PStr<33>& form, LongInt dirID) { ReadTemplateFile(Str255(form), dirID); }
// Loads the job list, refreshes the floating employee selector, rebuilds the report catalogue.
void CallReloadJobsSelectorAndReports() {
    JOBCOSTING_DLJOBLIST();
    // The find index follows the new company's current list; the option word
    // decides whether the subset dialog is offered.
    LOTSOFEMPS_SETUPLOTSOFEMPS(false, true);
    KillReportsCache();
    CacheReports();
}
// Sets the main window's current-employee name to "Untitled" and marks the window for redrawing.
void CallResetMainWindowEmployee() {
    if (GLOBALVARIABLES_EZDATAHANDLE) TheTabData().title = Str255("Untitled");
    InvalEZWindow();
}
// Marks the main window for redrawing after the yearly rate question.
void CallRedrawMainWindow() {
    InvalEZWindow();
}

// ---------------------------------------------------------------------------

LongInt Slot(int k) { return GLOBALVARIABLES_ALTVREFS[k]; }
bool HaveDefaults() { return GLOBALVARIABLES_THEDEFAULTS != nullptr; }

LongInt FolderIn(LongInt parent, const Str255& name) {
    if (parent == 0 || !platform::IsGoodFileName(name)) return 0;
    CatInfo info;
    if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, parent, 0, name, &info) != noErr || !info.isFolder) return 0;
    return info.dirID;
}

bool FileExists(const Str255& name, LongInt dirID) {
    FInfo info{};
    return dirID != 0 && CARBONSUPPORT_GETFINFO(name, dirID, &info) == noErr;
}

void ShowMessage(const char* text, bool stop, DialogItemIndex* item = nullptr) {
    const DialogItemIndex hit =
        utilities::MessageAlert(stop ? utilities::MessageIcon::Stop : utilities::MessageIcon::Note, Str255(text));
    if (item) *item = hit;
}

// The open company's resource fork (the file named by file-table entry 6 in
// slot 0) opened with permission; 0 or less when it cannot be opened.
SmallInt OpenCompanyFork(const Str255& name, SignedByte permission) {
    if (name.empty() || Slot(0) == 0) return 0;
    return CARBONSUPPORT_MYOPENRFPERM(name, Slot(0), permission);
}
Str255 OpenCompanyName() { return HaveDefaults() ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255(); }

// Closes a fork opened here and makes the previously current file current again.
void CloseFork(SmallInt ref, SmallInt previous) {
    if (ref > 0) CARBONSUPPORT_MYCLOSERESFILE(ref);
    if (previous != ref && previous > 0) UseResFile(previous);
}

// Pads a resource (stored form) with zero bytes up to size and writes it.
void PadAndWrite(Handle h, LongInt size) {
    const LongInt old = GetHandleSize(h);
    if (old >= size) return;
    SetHandleSize(h, size);
    if (GetHandleSize(h) != size) return;
    std::memset(*h + old, 0, std::size_t(size - old));
    ChangedResource(h);
    WriteResource(h);
}

// A new record added to the open fork (when there is one) under type/id; the
// handle is returned in host order and detached.
Handle AddNewRecord(Handle h, bool open, ResType type, ResID id, const char* typeName) {
    if (!open) return h;
    AddResource(h, type, id, Str255());
    if (ResError() != noErr) return h;
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
    WriteResource(h);
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, Str255(typeName));
    DetachResource(h);
    return h;
}

// The LongInt of a resource of the open company, or fallback.
LongInt CompanyLong(ResType type, ResID id, LongInt fallback, bool& found) {
    found = false;
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyFork(OpenCompanyName(), fsRdPerm);
    LongInt value = fallback;
    if (ref > 0) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(type, id, Str255("LongHandle"))) {
            found = true;
            if (GetHandleSize(h) >= 4) std::memcpy(&value, *h, 4);
            ReleaseResource(h);
        }
    }
    CloseFork(ref, previous);
    return value;
}

// Writes a LongInt resource into the open company's file (added with name when missing).
void PutCompanyLong(ResType type, ResID id, LongInt value, const Str255& name, bool replace) {
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyFork(OpenCompanyName(), fsRdWrShPerm);
    // A write that fails goes to the diagnostic log.
    auto written = [&] {
        const OSErr err = ResError();
        if (err == noErr) return;
        LogFailure(
            "Writing a setting into the company file \"" + std::string(OpenCompanyName().bytes()) + "\" failed", err);
    };
    if (ref > 0) {
        Handle h = Get1Resource(type, id);
        if (h && !replace) {
            ReleaseResource(h);
        } else if (h) {
            SetHandleSize(h, 4);
            std::memcpy(*h, &value, 4);
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("LongHandle"));
            WriteResource(h);
            written();
            ReleaseResource(h);
        } else if ((h = NewHandle(4)) != nullptr) {
            std::memcpy(*h, &value, 4);
            AddResource(h, type, id, name);
            if (ResError() == noErr) {
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("LongHandle"));
                WriteResource(h);
                written();
                ReleaseResource(h);
            } else {
                DisposeHandle(h);
            }
        }
    }
    CloseFork(ref, previous);
}

SmallInt ThisYear() {
    unsigned long secs = 0;
    GetDateTime(&secs);
    DateTimeRec d{};
    SecondsToDate(secs, &d);
    return SmallInt(d.year);
}

// See editcompinfo::SaveOutgoingCompany.
OSErr SaveOutgoing() {
    const Str255 name = OpenCompanyName();
    DefaultBlock& defaults = TheDefaults();
    OSErr failed = noErr;
    auto note = [&failed](OSErr err) {
        if (failed == noErr) failed = err;
    };
    auto report = [&] {
        if (failed == noErr) return failed;
        LogFailure("Saving the company \"" + std::string(name.bytes()) + "\" failed", failed);
        return failed;
    };
    if (!name.empty() && Slot(0) != 0) {
        SmallInt ref = 0;
        if (CARBONSUPPORT_FSOPEN(name, Slot(0), &ref) == noErr) {
            CompanyRec rec{};
            LongInt count = kCompanyRecSize;
            PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("CompanyRec"));
            // A data fork without a record (a company made before its record
            // was written) gets the one its identity stands for; a short
            // record is left as it stands rather than completed with zeros.
            if (count == 0) {
                rec = CompanyRec{};
                editcompinfo::CompleteCompanyRec(rec, name);
                count = kCompanyRecSize;
            }
            if (count == kCompanyRecSize) {
                rec.pairs[1].name = defaults.fileNames[kFileRegister];
                rec.pairs[5].name = defaults.fileNames[kFileCheckForm];
                OSErr err = SetFPos(ref, fsFromStart, 0);
                count = kCompanyRecSize;
                if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("CompanyRec"));
                note(err);
            }
            note(FSClose(ref));  // the record reaches the file at the close
        }
    }
    if (GLOBALVARIABLES_G_VERSION10COMPINFO) DisposeHandle(GLOBALVARIABLES_G_VERSION10COMPINFO);
    GLOBALVARIABLES_G_VERSION10COMPINFO = nullptr;

    if (!GLOBALVARIABLES_CURRENTCOMPANY) return report();
    NewCompRec identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    identity.fileNames[1].name = defaults.fileNames[kFileRegister];
    identity.fileNames[5].name = defaults.fileNames[kFileCheckForm];
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyFork(name, fsRdWrShPerm);
    if (ref > 0) {
        Handle h = Get1Resource(kCompanyInfoType, kCompanyResID);
        if (h) {
            // An older, shorter identity is completed by the full record.
            if (GetHandleSize(h) < kIdentitySize) SetHandleSize(h, kIdentitySize);
            if (GetHandleSize(h) >= kIdentitySize) {
                std::memcpy(*h, &identity, sizeof identity);
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("NewCompHndl"));
                WriteResource(h);
                note(ResError());
            }
            ReleaseResource(h);
        } else if ((h = NewHandle(kIdentitySize)) != nullptr) {
            std::memcpy(*h, &identity, sizeof identity);
            AddResource(h, kCompanyInfoType, kCompanyResID, Str255());
            if (ResError() == noErr) {
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("NewCompHndl"));
                WriteResource(h);
                note(ResError());
                ReleaseResource(h);
            } else {
                note(ResError());
                DisposeHandle(h);
            }
        }
    }
    CloseFork(ref, previous);
    DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
    GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
    return report();
}

// Creates file name (creator 'DivA', type) in dirID afresh and opens its data fork; 0 on failure.
SmallInt FreshFile(const Str255& name, LongInt dirID, OSType type) {
    if (dirID == 0) return 0;
    CARBONSUPPORT_FSDELETE(name, dirID);
    if (CARBONSUPPORT_CREATE(name, dirID, kCompanyCreator, type) != noErr) return 0;
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(name, dirID, &ref) != noErr) return 0;
    return ref;
}

void MarkMenuItems(MenuRef menu, SmallInt first, const Str255& text) {
    if (!menu) return;
    const SmallInt n = CountMenuItems(menu);
    for (SmallInt i = first; i <= n; ++i) {
        Str255 item;
        GetMenuItemText(menu, i, item);
        CheckMenuItem(menu, i, EqualString(item, text, false, false));
    }
}

}  // namespace

namespace editcompinfo {

OSErr SaveOutgoingCompany() { return SaveOutgoing(); }

MICRBankInfoRec& MICRBankInfo() { return *reinterpret_cast<MICRBankInfoRec*>(GLOBALVARIABLES_G_MICRBANKINFO); }

MICRBankInfoRec BankInfoOf(Handle h) {
    MICRBankInfoRec bank{};
    if (!h || !*h) return bank;
    std::memcpy(&bank, *h, std::min<std::size_t>(sizeof bank, std::size_t(GetHandleSize(h))));
    const std::string_view oneLine = bank.text0.bytes(), nameAndAddress = bank.text102.bytes();
    const bool olderArrangement = oneLine.find('\r') != std::string_view::npos &&
                                  nameAndAddress.find('\r') == std::string_view::npos &&
                                  nameAndAddress.size() <= sizeof bank.text0.text;
    if (olderArrangement) {
        const PStr<255> lines = PStr<255>::fromBytes(oneLine);
        bank.text0 = PStr<100>::fromBytes(nameAndAddress);
        bank.text102 = lines;
    }
    return bank;
}

bool ReadCompanyRec(const Str255& companyName, CompanyRec& rec) {
    rec = CompanyRec{};
    SmallInt ref = 0;
    if (companyName.empty() || Slot(0) == 0 || CARBONSUPPORT_FSOPEN(companyName, Slot(0), &ref) != noErr) return false;
    LongInt count = kCompanyRecSize;
    PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("CompanyRec"));
    FSClose(ref);
    if (count != kCompanyRecSize) {
        rec = CompanyRec{};
        return false;
    }
    return true;
}

void IdentityFromCompanyRec(const CompanyRec& rec, NewCompRec& identity) {
    identity = NewCompRec{};
    identity.name = rec.name;
    PStr<100> address(rec.address1);
    address.append("\r").append(rec.address2.bytes()).append("\r").append(rec.address3.bytes());
    identity.address = address;
    identity.ein = rec.ein;
    for (int k = 0; k < 7; ++k) identity.fileNames[k].name = rec.pairs[k].name;
}

CompanyRec CompanyRecFromIdentity(const NewCompRec& identity, const Str255& secondStreetLine) {
    CompanyRec rec{};
    rec.name = identity.name;
    const std::string_view street = identity.address.bytes();
    const std::size_t end = street.find('\r');
    rec.address1 = PStr<50>::fromBytes(street.substr(0, end));
    if (end != std::string_view::npos) {
        const std::string_view rest = street.substr(end + 1);
        rec.address2 = PStr<50>::fromBytes(rest.substr(0, rest.find('\r')));
    } else {
        rec.address2 = PStr<50>(secondStreetLine);
    }
    PStr<50> place(identity.city);
    if (!identity.city.empty() && !identity.state.empty()) place.append(", ");
    place.append(identity.state.bytes());
    if (!identity.zip.empty() && !place.empty()) place.append("  ");
    place.append(identity.zip.bytes());
    rec.address3 = place;
    rec.ein = identity.ein;
    for (int k = 0; k < 7; ++k) rec.pairs[k].name = identity.fileNames[k].name;
    return rec;
}

void CompleteCompanyRec(CompanyRec& rec, const Str255& companyFileName) {
    const bool blank = rec.name.empty() && rec.address1.empty() && rec.address2.empty() && rec.address3.empty() &&
                       rec.ein.empty() && rec.secondID.empty();
    if (!blank) return;
    NewCompRec identity{};
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= kIdentitySize)
        identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    Str255 secondStreetLine;
    if (GLOBALVARIABLES_G_VERSION10COMPINFO &&
        GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= Size(sizeof(version10CompInfoRec)))
        secondStreetLine = (**TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO)).address2;
    const CompanyRec made = CompanyRecFromIdentity(identity, secondStreetLine);
    rec.name = made.name.empty() ? PStr<50>(companyFileName) : made.name;
    rec.address1 = made.address1;
    rec.address2 = made.address2;
    rec.address3 = made.address3;
    rec.ein = made.ein;
    for (int k = 0; k < 7; ++k)
        if (rec.pairs[k].name.empty()) rec.pairs[k].name = made.pairs[k].name;
}

void LoadCompanyResources(SmallInt resRef, const CompanyRec& rec) {
    // A fork that could not be opened leaves whatever file is current alone.
    const bool open = resRef > 0;
    if (open) UseResFile(resRef);

    // Custom employee fields.
    if (GLOBALVARIABLES_EFIELDSETUP) DisposeHandle(GLOBALVARIABLES_EFIELDSETUP);
    Handle fields = open ? PAYROLLVARIABLES_ADJGET1RESOURCE(kCustomFieldsType, kCompanyResID, Str255("CustomEFieldHndl"))
                         : nullptr;
    if (fields) {
        DetachResource(fields);
        if (GetHandleSize(fields) < LongInt(sizeof(CustomEFieldRec))) {
            const LongInt old = GetHandleSize(fields);
            SetHandleSize(fields, sizeof(CustomEFieldRec));
            std::memset(*fields + old, 0, sizeof(CustomEFieldRec) - std::size_t(old));
        }
    } else if ((fields = NewHandleClear(sizeof(CustomEFieldRec))) != nullptr) {
        for (auto& title : (**TypedHandle<CustomEFieldRec>(fields)).values) title = PStr<21>(kUndefinedFieldTitle);
        fields = AddNewRecord(fields, open, kCustomFieldsType, kCompanyResID, "CustomEFieldHndl");
    }
    GLOBALVARIABLES_EFIELDSETUP = fields;

    // The identity: an older, shorter one is completed with zeros and kept.
    if (GLOBALVARIABLES_CURRENTCOMPANY) DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
    GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
    Handle identity = open ? Get1Resource(kCompanyInfoType, kCompanyResID) : nullptr;
    if (identity) {
        if (GetResourceSizeOnDisk(identity) < kIdentitySize || GetHandleSize(identity) < kIdentitySize)
            PadAndWrite(identity, kIdentitySize);
        DetachResource(identity);
        if (GetHandleSize(identity) < kIdentitySize) {  // the padding could not be made
            DisposeHandle(identity);
            identity = nullptr;
        } else {
            PAYROLLVARIABLES_ADJRECORDBIGTOHOST(identity, Str255("NewCompHndl"));
        }
    }
    if (!identity && (identity = NewHandleClear(kIdentitySize)) != nullptr) {
        IdentityFromCompanyRec(rec, **TypedHandle<NewCompRec>(identity));
        NoteAlert(kNoCompanyIdentityAlert, nullptr);
    }
    GLOBALVARIABLES_CURRENTCOMPANY = identity;

    // The check form of direct-deposit advices.
    if (open)
        LoadDDCheckForm();
    else
        GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>(kNoDDCheckForm);

    // Bank and MICR data.
    {
        Handle h = open ? PAYROLLVARIABLES_ADJGET1RESOURCE(kMICRType, kCompanyResID, Str255("MICRBankInfoHndl"))
                        : nullptr;
        MICRBankInfo() = BankInfoOf(h);
        if (h) ReleaseResource(h);
    }

    // Further company data: a shorter record is completed with zeros and kept;
    // a longer one stays in the file and its first 244 bytes are used.
    if (GLOBALVARIABLES_G_VERSION10COMPINFO) DisposeHandle(GLOBALVARIABLES_G_VERSION10COMPINFO);
    Handle contact = open ? Get1Resource(kCompanyInfo10Type, kCompanyResID) : nullptr;
    if (contact) {
        if (GetResourceSizeOnDisk(contact) < kContactSize || GetHandleSize(contact) < kContactSize)
            PadAndWrite(contact, kContactSize);
        DetachResource(contact);
        if (GetHandleSize(contact) > kContactSize) SetHandleSize(contact, kContactSize);
        if (GetHandleSize(contact) != kContactSize) {
            DisposeHandle(contact);
            contact = nullptr;
        } else {
            PAYROLLVARIABLES_ADJRECORDBIGTOHOST(contact, Str255("version10CompInfoHndl"));
        }
    } else if ((contact = NewHandleClear(kContactSize)) != nullptr) {
        contact = AddNewRecord(contact, open, kCompanyInfo10Type, kCompanyResID, "version10CompInfoHndl");
    }
    GLOBALVARIABLES_G_VERSION10COMPINFO = contact;
}

void LoadDDCheckForm() {
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>(kNoDDCheckForm);
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kDirectDepositFormType, kCompanyResID, Str255("DDFormHndl"));
    if (!h) return;
    const LongInt size = GetHandleSize(h);
    if (size >= 1) {
        const std::size_t len = std::min<std::size_t>({uint8_t((*h)[0]), std::size_t(size - 1), 32});
        GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>::fromBytes(std::string_view(*h + 1, len));
    }
    ReleaseResource(h);
}

}  // namespace editcompinfo

SmallInt GetCompanyLastState() {
    EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED = -1;
    bool found = false;
    const LongInt stage = CompanyLong(kLastStateType, kCompanyResID, 1, found);
    return found ? SmallInt(stage) : SmallInt(1);
}

void EDITCOMPINFO_SETCOMPANYLASTSTATE() {
    PutCompanyLong(kLastStateType, kCompanyResID, LongInt(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE), Str255("last state"),
                   true);
}

void EDITCOMPINFO_ACCEPTRATECHANGEFORTHISYEAR() {
    PutCompanyLong(kRateUpdateType, ThisYear(), 1, Str255(), false);
}

namespace {
// The start-up asks the yearly rate question when it opens the company,
// before the login; nothing is written before the login, so an Accept given
// then is held here and recorded once a login that may change the company's
// tax rates has signed in.
struct HeldRateAcceptance {
    bool signedIn = false;  // the start-up's login has signed in
    bool held = false;      // an Accept given before it, not yet recorded
    ResID year = 0;         // the year it accepted
};
HeldRateAcceptance gRateAcceptance;
const GlobalReset kResetRateAcceptance([] { gRateAcceptance = HeldRateAcceptance{}; });

// Records this year's acceptance for a login whose rights allow it; a login
// without them is told so and nothing is written.
void RecordRateAcceptance() {
    if (mainloops::RefuseDoor(mainloops::Door::CompanyTaxRates)) return;
    EDITCOMPINFO_ACCEPTRATECHANGEFORTHISYEAR();
}
}  // namespace

void CheckUpOnRateChange() {
    if (GLOBALVARIABLES_CURRENTCOMPANY)
        RIVODADISUPPORT_REGISTEREIN(Str255((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).ein));
    bool accepted = gRateAcceptance.held && gRateAcceptance.year == ThisYear();
    if (!accepted) CompanyLong(kRateUpdateType, ThisYear(), 0, accepted);
    if (!accepted) {
        const DialogItemIndex item = NoteAlert(kRateChangeAlert, nullptr);
        if (item == kRateChangeMoreInfo) {
            NoteAlert(kRateChangeInfoAlert, nullptr);
        } else if (item == kRateChangeAccept) {
            if (gRateAcceptance.signedIn)
                RecordRateAcceptance();
            else
                gRateAcceptance = HeldRateAcceptance{false, true, ThisYear()};
        }
    }
    if (GLOBALVARIABLES_EZWINDOW) CallRedrawMainWindow();
}

void editcompinfo::AfterStartUpLogin() {
    const bool held = gRateAcceptance.held && gRateAcceptance.year == ThisYear();
    gRateAcceptance = HeldRateAcceptance{true, false, 0};
    if (held) RecordRateAcceptance();
}

void CheckSourceFileNames() {
    if (!HaveDefaults()) return;
    HLock(GLOBALVARIABLES_THEDEFAULTS);
    DefaultBlock& defaults = TheDefaults();
    for (int k = 0; k < 3; ++k) {
        PStr<33>& entry = defaults.fileNames[kFileIncomeItems + k];
        const Str255 standard(kStandardItemFileNames[k]);
        const Str255 current(entry);
        if (!current.empty() && !EqualString(current, standard, false, false) && !FileExists(standard, Slot(18)))
            CARBONSUPPORT_RENAME(current, Slot(18), standard);
        entry = PStr<33>(kStandardItemFileNames[k]);
    }
    HUnlock(GLOBALVARIABLES_THEDEFAULTS);
}

namespace {

// A companies menu and the item its company names start at.
struct CompaniesMenu {
    MenuRef menu;
    SmallInt first;
};

// The two companies menus: the older table's menu 68, which holds only the
// companies, and the menu bar's, whose names start after its four commands
// when it is a menu of its own. Both tables normally hold the same menu 68,
// which then counts once, from its first item.
std::vector<CompaniesMenu> CompaniesMenus() {
    std::vector<CompaniesMenu> menus;
    MenuRef older = GLOBALVARIABLES_THEMENU[13];
    MenuRef bar = GLOBALVARIABLES_NEWP7MENUS[7];
    if (older) menus.push_back({older, 1});
    if (bar && bar != older) menus.push_back({bar, 5});
    return menus;
}

}  // namespace

namespace editcompinfo {

void MarkOpenCompany() {
    const Str255 open = OpenCompanyName();
    for (const CompaniesMenu& m : CompaniesMenus())
        for (SmallInt i = m.first; i <= CountMenuItems(m.menu); ++i) {
            Str255 text;
            GetMenuItemText(m.menu, i, text);
            CheckMenuItem(m.menu, i, !open.empty() && EqualString(text, open, false, false));
        }
}

void ShowCompanies() {
    ListHandle list = GLOBALVARIABLES_G_CURRENTMODE == kCompanyTabMode && GLOBALVARIABLES_EZDATAHANDLE
                          ? GLOBALVARIABLES_EZEMPLIST
                          : nullptr;
    if (list) LDelRow(0, 0, list);
    EDITCOMPINFO_BUILDFILELIST(GLOBALVARIABLES_ALTVREFS[0], 99, 0, list);
}

}  // namespace editcompinfo

void EDITCOMPINFO_BUILDFILELIST(LongInt dirID, SmallInt kind, SmallInt refNum, ListHandle list) {
    Str255 first;
    if (kind != 99) {
        INITUTILS_INITBUILDFILELIST(dirID, kind, refNum, list, false, first);
        return;
    }
    // The companies: the list and both companies menus, the open one marked.
    const std::vector<CompaniesMenu> menus = CompaniesMenus();
    for (const CompaniesMenu& m : menus)
        while (CountMenuItems(m.menu) >= m.first) DeleteMenuItem(m.menu, CountMenuItems(m.menu));
    ListHandle names = list ? list : LNewSimple(0, 1);
    if (!names) return;
    INITUTILS_INITBUILDFILELIST(dirID, kind, refNum, names, false, first);
    const Str255 open = OpenCompanyName();
    bool selected = false;
    for (SmallInt row = 0; row < LRowCount(names); ++row) {
        const Cell cell{row, 0};
        const Str255 name = Str255::fromBytes(platform::ListCellText(names, cell));
        const bool isOpen = !selected && !open.empty() && EqualString(name, open, false, false);
        selected = selected || isOpen;
        if (list) LSetSelect(isOpen, cell, list);
        for (const CompaniesMenu& m : menus) {
            AppendMenuItemText(m.menu, name);
            CheckMenuItem(m.menu, CountMenuItems(m.menu), isOpen);
        }
    }
    if (!list) LDispose(names);
}

bool EDITCOMPINFO_CONVERTTOV9REGISTER(const Str255& /*name*/) { return true; }

namespace editcompinfo {
void ShowNoEmployeeOfTheOldCompany() {
    CallReloadJobsSelectorAndReports();
    CallResetMainWindowEmployee();
}
}  // namespace editcompinfo

void EDITCOMPINFO_NEWSWITCHCOMPANY(const FSSpec& spec) {
    GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = false;
    const Str255 name(spec.name);
    // The company folder is looked up by name inside the payroll folder (a
    // name that is no plain file name finds nothing).
    const LongInt companyDir = FolderIn(GLOBALVARIABLES_ORIGINALVREFNUM, name);
    if (companyDir == 0 || !HaveDefaults()) {
        ShowMessage(kNoCompanyFolderText, false);
        return;
    }
    // A change the company's last session left unfinished is undone first;
    // a company whose record of it cannot be read is not opened.
    if (!postingjournal::RecoverCompanyFolder(platform::PathOfDirID(companyDir), name.utf8())) return;

    CallAchShutdown(true);
    if (GLOBALVARIABLES_EFIELDSETUP) DisposeHandle(GLOBALVARIABLES_EFIELDSETUP);
    GLOBALVARIABLES_EFIELDSETUP = nullptr;
    editcompinfo::SaveOutgoingCompany();

    DefaultBlock& defaults = TheDefaults();
    defaults.fileNames[kFileCompany] = PStr<33>(name);
    defaults.fileDirIDs[kFileCompany] = Slot(0);

    CompanyRec rec{};
    editcompinfo::ReadCompanyRec(name, rec);
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyFork(name, fsRdWrShPerm);
    editcompinfo::LoadCompanyResources(ref, rec);
    CloseFork(ref, previous);
    // A company whose file holds no record of its own is described by its identity.
    editcompinfo::CompleteCompanyRec(rec, name);

    if (GLOBALVARIABLES_EZWINDOW) SetWTitle(static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW), name);

    // The incoming company's folders.
    INITUTILS_COMPANYFOLDER = name;
    INITUTILS_COMPANYFOLDER.append(":");
    LongInt* slots = GLOBALVARIABLES_ALTVREFS;
    slots[1] = FolderIn(companyDir, Str255(kEmployeeFilesFolderName));
    if (slots[1] == 0) slots[1] = FolderIn(companyDir, Str255(kEmployeeRecordsFolderName));
    slots[18] = slots[1];
    const Str255 basePath = CARBONSUPPORT_INITPATH(GLOBALVARIABLES_ORIGINALVREFNUM, CARBONSUPPORT_ORIGINALVOLUME);
    slots[3] = FolderIn(companyDir, Str255(kReportsFolderName));
    if (slots[3] == 0) {
        SetupAndDupeReports(basePath, INITUTILS_COMPANYFOLDER);
        slots[3] = FolderIn(companyDir, Str255(kReportsFolderName));
    }
    slots[4] = FolderIn(companyDir, Str255(kCheckFormsFolderName));
    if (slots[4] == 0) {
        SetupAndDupeReports(basePath, INITUTILS_COMPANYFOLDER);
        slots[4] = FolderIn(companyDir, Str255(kCheckFormsFolderName));
    }
    slots[2] = FolderIn(companyDir, Str255(kRegistersFolderName));

    // The company's list files.
    if (SmallInt master = FreshFile(Str255(kMasterListFileName), slots[1], kEmployeeListType)) {
        UTILITIES_BUILDEMPLOYEELISTS(slots[1], 7, master, nullptr);
        FSClose(master);
    }
    defaults.fileNames[kFileEmployeeList] = PStr<33>(kMasterListFileName);
    if (SmallInt lists = FreshFile(Str255(kPayrollListsName), GLOBALVARIABLES_SYSVREFNUM, kPayrollListsType)) {
        const struct {
            int slot;
            SmallInt kind;
        } kLists[] = {{0, 1}, {2, 2}, {1, 3}, {5, 4}, {6, 5}, {4, 6}};
        for (const auto& l : kLists) EDITCOMPINFO_BUILDFILELIST(slots[l.slot], l.kind, lists, nullptr);
        FSClose(lists);
    }
    CheckSourceFileNames();

    if (V11CONVERT_NEEDCONVERSIONTOVERSION11(false)) {
        DialogItemIndex item = 0;
        ShowMessage(kDataTooOldText, true, &item);
        if (item == 1) {
            initutils::EndRun();
            return;
        }
    }
    if (GLOBALVARIABLES_G_CURRENTMODE != kCompanyTabMode) CallRebuildEmployeeListPane();

    // The defaults describe the incoming company.
    defaults.companyName = PStr<32>(rec.name);
    defaults.companyLine2 = PStr<32>(rec.address1);
    defaults.companyLine3 = PStr<32>(rec.address2);
    defaults.companyLine4 = PStr<32>(rec.address3);
    defaults.companyEIN = PStr<12>(rec.ein);
    defaults.companyID2 = PStr<12>(rec.secondID);
    // The register and check form the company's identity names, as the
    // start-up loader takes them: every save keeps them there, while a
    // company made by the wizard has no CompanyRec in its data fork.
    NewCompRec identity{};
    if (GLOBALVARIABLES_CURRENTCOMPANY) identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    else editcompinfo::IdentityFromCompanyRec(rec, identity);
    defaults.fileNames[kFileRegister] = PStr<33>(identity.fileNames[1].name);
    defaults.fileNames[kFileCheckForm] = PStr<33>(identity.fileNames[5].name);
    defaults.fileDirIDs[kFileRegister] = slots[2];
    defaults.fileDirIDs[kFileCheckForm] = slots[4];
    defaults.fileDirIDs[kFileEmployeeList] = slots[1];
    for (int k = kFileIncomeItems; k <= kFileEmployerItems; ++k) defaults.fileDirIDs[k] = slots[18];

    GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(Str255(defaults.fileNames[kFileRegister]), 0);
    CallReadTemplateFile(defaults.fileNames[kFileCheckForm], slots[4]);

    // The list menus with the open company, check form and register checked.
    if (GLOBALVARIABLES_NEWP7MENUS[7]) {
        INITUTILS_FILLMENUS();
        editcompinfo::MarkOpenCompany();
        MarkMenuItems(GLOBALVARIABLES_NEWP7MENUS[8], 1, Str255(defaults.fileNames[kFileCheckForm]));
        MarkMenuItems(GLOBALVARIABLES_NEWP7MENUS[9], 7, Str255(defaults.fileNames[kFileRegister]));
    }
    editcompinfo::ShowNoEmployeeOfTheOldCompany();

    // A print run or a wizard that the end of the program cut short.
    printrunnotes::AfterInterruptedRun();
    GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = FileExists(Str255(kPayrollQueueName), slots[1]);
    GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = GetCompanyLastState();
    CheckUpOnRateChange();
    CallAchInitialize();
    // Files left by a change whose record was incomplete are checked now.
    postingjournal::CrossCheckOpenedCompany();
    companydamage::NameDamagedCompanyFiles(name);
    // The person is signed in: what the opening left to a choice is asked now.
    achsupport::AskLateFileQuestion(mainloops::CommandAllowed(kFileMenu, kFileMenuLateDirectDepositItem));
}
