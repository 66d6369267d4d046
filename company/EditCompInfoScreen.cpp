// The Company tab: filling it from the open company's records and saving it.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsDialog.h"
#include "app/NewPrefsStorage.h"
#include "calc/ErrorChecker.h"
#include "company/CompanyWizard.h"
#include "company/EditCompInfoScreen.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfoSwitch.h"
#include "hr/RemindersCalendar.h"
#include "layout/TemplateFiles.h"
#include "ledgers/ACHSupport.h"
#include "payrun/LedgerUtils.h"
#include "payrun/V8MiscUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"
#include "yearend/FormsLauncher.h"

namespace {

constexpr Size kContactSize = Size(sizeof(version10CompInfoRec));

Str255 FieldText(SmallInt n) {
    Str255 text;
    if (!GLOBALVARIABLES_EZDATAHANDLE) return text;
    if (VOVudTextHndl field = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n))
        UTILITIES_TEXTFIELDSTRING((**field).te, text, true);
    return text;
}

void SetField(SmallInt n, const Str255& text) {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    Str255 copy = text;
    if (VOVudTextHndl field = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n))
        UTILITIES_TEXTFIELDSTRING((**field).te, copy, false);
}

// The field n takes the keys with its whole text selected.
void FocusField(SmallInt n) {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    VOVudTextHndl field = UTILITIES_RETURNINDEXEDTEXT(TheTabData().firstText, n);
    if (!field || !(**field).te) return;
    if (TEHandle active = TheTabData().activeText; active && active != (**field).te) TEDeactivate(active);
    TheTabData().activeText = (**field).te;
    TEActivate((**field).te);
    TESetSelect(0, 32767, (**field).te);
}

// The state (field 10), the ZIP code (field 11) and the employer ID (field
// 12) as they must be for the year-end filings: refused here, with the field
// named and keeping the caret, rather than pages later when a filing is
// written.
bool CompanyNumbersAcceptable() {
    const struct {
        SmallInt field;
        utilities::IdentityField kind;
    } fields[] = {{10, utilities::IdentityField::State},
                  {11, utilities::IdentityField::ZipCode},
                  {12, utilities::IdentityField::EmployerID}};
    for (const auto& f : fields) {
        const Str255 text = FieldText(f.field);
        if (utilities::IdentityFieldAcceptable(f.kind, text)) continue;
        utilities::StopMessage(utilities::IdentityRefusedText(f.kind, text));
        FocusField(f.field);
        return false;
    }
    return true;
}

SmallInt OpenCompanyResources(SignedByte permission) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return 0;
    return CARBONSUPPORT_MYOPENRFPERM(Str255(TheDefaults().fileNames[kFileCompany]), GLOBALVARIABLES_ALTVREFS[0],
                                      permission);
}

// Writes size bytes (host order) as type 128 of the current resource file.
void PutRecord(ResType type, const void* bytes, Size size, const char* typeName) {
    Handle h = Get1Resource(type, kCompanyResID);
    const bool added = h == nullptr;
    if (added) h = NewHandle(size);
    else SetHandleSize(h, size);
    if (!h || GetHandleSize(h) != size) return;
    std::memcpy(*h, bytes, std::size_t(size));
    if (added) {
        AddResource(h, type, kCompanyResID, Str255());
        if (ResError() != noErr) {
            DisposeHandle(h);
            return;
        }
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
    WriteResource(h);
    ReleaseResource(h);
}

version10CompInfoRec LoadContact() {
    version10CompInfoRec contact{};
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kCompanyInfo10Type, kCompanyResID, Str255("version10CompInfoHndl"))) {
        std::memcpy(&contact, *h, std::min<std::size_t>(sizeof contact, std::size_t(GetHandleSize(h))));
        ReleaseResource(h);
    }
    return contact;
}

void HoldContact(const version10CompInfoRec& contact) {
    if (GLOBALVARIABLES_G_VERSION10COMPINFO) DisposeHandle(GLOBALVARIABLES_G_VERSION10COMPINFO);
    GLOBALVARIABLES_G_VERSION10COMPINFO = NewHandleClear(kContactSize);
    if (GLOBALVARIABLES_G_VERSION10COMPINFO) std::memcpy(*GLOBALVARIABLES_G_VERSION10COMPINFO, &contact, sizeof contact);
}


// ---- The three pop-ups (check form, register, employee list) ----------------

enum : SmallInt { kCheckFormPopup = 35, kRegisterPopup = 36, kListPopup = 37 };
constexpr SmallInt kFirstPopupMenu = 9800;  // 9800-9802, tab menus 1-3
constexpr SmallInt kChosenMark = 0xA5;
constexpr SmallInt kNewEntryItem = 1;
// The first register of the registers menu and the first list of the lists
// menu: the entries before them are commands (item 1 makes a new one).
constexpr SmallInt kFirstRegisterEntry = 7;
constexpr SmallInt kFirstListEntry = 8;
// The check form a company without a chosen one is shown with.
constexpr const char* kDefaultCheckForm = "Quickbooks Laser";
constexpr ResType kPayDefaultsFixType = FourCC("HpFx");
constexpr std::size_t kHpFxTextOffset = 52;
constexpr std::size_t kHpFxTextBytes = 51;  // a string[50]
constexpr SmallInt kEnrolmentNoteAlert = 9980;
constexpr const char* kEnrolmentForm = "EFTPS P1 Form";

MenuRef CheckFormsMenu() { return GLOBALVARIABLES_NEWP7MENUS[8]; }
// The registers menu (73): the older table's slot when it is loaded, else the new one's.
MenuRef RegistersMenu() { return GLOBALVARIABLES_THEMENU[10] ? GLOBALVARIABLES_THEMENU[10] : GLOBALVARIABLES_NEWP7MENUS[9]; }
MenuRef ListsMenu() { return GLOBALVARIABLES_NEWP7MENUS[14]; }

// The tab menu (9800-9802) of a pop-up item.
MenuRef& TabMenu(SmallInt item) { return TheTabData().menus[item - kCheckFormPopup]; }

ControlHandle PopupControl(SmallInt item) {
    DialogPtr dialog = EZDialog();
    return dialog ? UTILITIES_GETCHANDLE(dialog, item) : nullptr;
}

// Appends an entry whose text is taken as it is: the placeholder keeps any
// character of the name from acting as a menu meta-character.
void AppendPlainItem(MenuRef menu, const Str255& text) {
    AppendMenu(menu, Str255("x"));
    SetMenuItemText(menu, CountMenuItems(menu), text);
}

// Marks entry chosen of a tab menu (and no other).
void MarkChosen(MenuRef menu, SmallInt chosen) {
    for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) SetItemMark(menu, k, k == chosen ? kChosenMark : 0);
}

// Gives a pop-up its menu: the maximum its item count, the value chosen and
// the chosen entry's text as title.
void AttachTabPopup(SmallInt item, MenuRef menu, SmallInt chosen) {
    ControlHandle control = PopupControl(item);
    if (!control || !menu) return;
    SetControlPopupMenuHandle(control, menu);
    SetControlMinimum(control, 0);
    SetControlMaximum(control, CountMenuItems(menu));
    mainloops::SetPopupValue(item, menu, chosen);
}

// Fills a tab menu with the entries of source (their texts and enabled
// state); the checked entry of source is marked and is the result (0 when
// none is checked).
SmallInt CopyMenu(MenuRef source, MenuRef menu) {
    SmallInt chosen = 0;
    if (!source || !menu) return 0;
    for (SmallInt k = 1; k <= CountMenuItems(source); ++k) {
        Str255 text;
        GetMenuItemText(source, k, text);
        AppendPlainItem(menu, text);
        if (!IsMenuItemEnabled(source, k)) DisableMenuItem(menu, k);
        SmallInt mark = 0;
        GetItemMark(source, k, &mark);
        if (mark != 0) chosen = k;
    }
    return chosen;
}

// Replaces the tab's three pop-up menus by fresh ones filled from the
// check-forms, registers and employee-lists menus; the pop-ups show them in
// Geneva 9.
void FillPopups() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    const MenuRef sources[3] = {CheckFormsMenu(), RegistersMenu(), ListsMenu()};
    for (SmallInt k = 0; k < 3; ++k) {
        const SmallInt item = SmallInt(kCheckFormPopup + k);
        MenuRef& menu = TabMenu(item);
        if (menu) {
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
            menu = nullptr;
        }
        if (GetMenuHandle(SmallInt(kFirstPopupMenu + k))) DeleteMenu(SmallInt(kFirstPopupMenu + k));
        menu = GetMenu(SmallInt(kFirstPopupMenu + k));
        if (!menu) continue;
        InsertMenu(menu, hierMenu);
        SmallInt chosen = CopyMenu(sources[k], menu);
        if (item == kCheckFormPopup && chosen == 0) {
            for (SmallInt n = 1; n <= CountMenuItems(menu); ++n) {
                Str255 text;
                GetMenuItemText(menu, n, text);
                if (EqualString(text, Str255(kDefaultCheckForm), false, false)) {
                    chosen = n;
                    break;
                }
            }
        }
        MarkChosen(menu, chosen);
        AttachTabPopup(item, menu, chosen);
        if (ControlHandle control = PopupControl(item)) {
            ControlFontStyleRec style{};
            style.flags = kControlUseFontMask | kControlUseSizeMask;
            style.font = kFontIDGeneva;
            style.size = 9;
            SetControlFontStyle(control, &style);
        }
    }
}

// The open company's record in memory keeps the register (file slot 0) and
// check form (slot 1) chosen on the tab: the defaults take their names from
// it when they are written at quit, so that the next start opens the company
// with them.
void KeepInCompanyIdentity(int fileSlot, const Str255& name) {
    if (!GLOBALVARIABLES_CURRENTCOMPANY || GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) < Size(sizeof(NewCompRec))) return;
    NewCompRec& identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    identity.fileNames[fileSlot == kFileCheckForm ? 5 : 1].name = PStr<32>(name);
}

// The text of entry value of a tab menu (empty when it is none).
Str255 TabMenuText(SmallInt item, SmallInt value) {
    Str255 text;
    MenuRef menu = GLOBALVARIABLES_EZDATAHANDLE ? TabMenu(item) : nullptr;
    if (menu && value >= 1 && value <= CountMenuItems(menu)) GetMenuItemText(menu, value, text);
    return text;
}

SmallInt PopupValue(SmallInt item) {
    ControlHandle control = PopupControl(item);
    return control ? GetControlValue(control) : 0;
}

// Checks entry chosen of menu from item first on and unchecks the others.
void CheckOnly(MenuRef menu, SmallInt first, SmallInt chosen) {
    if (!menu) return;
    for (SmallInt k = first; k <= CountMenuItems(menu); ++k) CheckMenuItem(menu, k, k == chosen);
    if (chosen >= 1 && chosen < first && chosen <= CountMenuItems(menu)) CheckMenuItem(menu, chosen, true);
}

// Clears the text at offset 52 of 'HpFx' 128 of "Pay Defaults" when it is there.
void ClearPayDefaultsFixText() {
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return;
    Handle h = Get1Resource(kPayDefaultsFixType, kCompanyResID);
    if (!h) return;
    if (std::size_t(GetHandleSize(h)) >= kHpFxTextOffset + kHpFxTextBytes) {
        std::memset(*h + kHpFxTextOffset, 0, kHpFxTextBytes);
        ChangedResource(h);
        WriteResource(h);
    }
    ReleaseResource(h);
}

// Item 1 of the register or list pop-up: makes a new register or list. The
// new one (file-table entry fileEntry) is appended to the tab menu and
// chosen; a cancel puts the pop-up back as it was before it was pressed.
// Any other command entry of the pop-up (before firstName) names no file
// and is put back as well.
void HandleFilePopup(SmallInt item, SmallInt firstName, SmallInt fileEntry) {
    MenuRef menu = GLOBALVARIABLES_EZDATAHANDLE ? TabMenu(item) : nullptr;
    if (!menu) return;
    const SmallInt value = PopupValue(item);
    const SmallInt saved = GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE;
    if (value >= firstName) {
        MarkChosen(menu, value);
        mainloops::SetPopupValue(item, menu, value);
        return;
    }
    bool made = false;
    if (value == kNewEntryItem) {
        made = item == kRegisterPopup ? LEDGERUTILS_NEWLEDGER(false) : EZENTRYEDITOR_NEWEZENTRYLIST(false);
        made = made && GLOBALVARIABLES_THEDEFAULTS && !Str255(TheDefaults().fileNames[fileEntry]).empty();
    }
    if (!made) {
        mainloops::SetPopupValue(item, menu, saved);
        return;
    }
    AppendPlainItem(menu, Str255(TheDefaults().fileNames[fileEntry]));
    const SmallInt added = CountMenuItems(menu);
    MarkChosen(menu, added);
    if (ControlHandle control = PopupControl(item)) SetControlMaximum(control, added);
    mainloops::SetPopupValue(item, menu, added);
}

}  // namespace

void EDITCOMPINFO_REFILLCOMPANYPOPUPS() {
    if (GLOBALVARIABLES_EZDATAHANDLE && GLOBALVARIABLES_G_CURRENTMODE == kModeCompany) FillPopups();
}

void EDITCOMPINFO_FILLCOMPANYEZSCREEN() {
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyResources(fsRdWrShPerm);
    version10CompInfoRec contact{};
    if (ref > 0) {
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kMICRBankInfoType, kCompanyResID, Str255("MICRBankInfoHndl"));
        editcompinfo::MICRBankInfo() = editcompinfo::BankInfoOf(h);
        if (h) ReleaseResource(h);
        contact = LoadContact();
        editcompinfo::LoadDDCheckForm();
        CARBONSUPPORT_MYCLOSERESFILE(ref);
        if (previous != 0) UseResFile(previous);
    } else if (GLOBALVARIABLES_G_VERSION10COMPINFO &&
               GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= kContactSize) {
        std::memcpy(&contact, *GLOBALVARIABLES_G_VERSION10COMPINFO, sizeof contact);
    }
    HoldContact(contact);

    NewCompRec company{};
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof company))
        std::memcpy(&company, *GLOBALVARIABLES_CURRENTCOMPANY, sizeof company);
    const Str255 texts[13] = {
        Str255(company.name),    Str255(company.phone), Str255(company.name2),    Str255(contact.contact),
        Str255(company.address), Str255(contact.fax),   Str255(contact.address2), Str255(contact.email),
        Str255(company.city),    Str255(company.state), Str255(company.zip),      Str255(company.ein),
        Str255(contact.field13),
    };
    for (SmallInt n = 1; n <= 13; ++n) SetField(n, texts[n - 1]);
    EDITCOMPINFO_DOWNLOADSTATELIST();
    FillPopups();
}

bool EDITCOMPINFO_DUMPCOMPANYEZSCREEN(bool dropStateList) {
    // The pop-ups are read only while the tab shows them.
    const bool popups = PopupControl(kCheckFormPopup) != nullptr && GLOBALVARIABLES_THEDEFAULTS;
    // A state cell open with no state's code in it is refused before anything is written.
    if (!EDITCOMPINFO_STATECELLACCEPTABLE()) return false;
    if (!CompanyNumbersAcceptable()) return false;
    if (popups) {
        // The check form: refused, before anything is written, when none is
        // chosen while there are check forms to choose from.
        const SmallInt form = PopupValue(kCheckFormPopup);
        const Str255 formName = TabMenuText(kCheckFormPopup, form);
        MenuRef forms = CheckFormsMenu();
        if (formName.empty() && forms && CountMenuItems(forms) > 0) {
            utilities::StopMessage(Str255("Please select a checkform to use before continuing!"));
            return false;
        }
        CheckOnly(forms, 1, form);
        TheDefaults().fileNames[kFileCheckForm] = PStr<33>(formName);
        KeepInCompanyIdentity(kFileCheckForm, formName);
        // Loaded for printing; an empty name would ask the user to choose one.
        if (!formName.empty()) ReadTemplateFile(formName, GLOBALVARIABLES_ALTVREFS[4]);
    }
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyResources(fsRdWrShPerm);
    version10CompInfoRec contact{};
    if (ref > 0) contact = LoadContact();
    else if (GLOBALVARIABLES_G_VERSION10COMPINFO && GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= kContactSize)
        std::memcpy(&contact, *GLOBALVARIABLES_G_VERSION10COMPINFO, sizeof contact);

    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec))) {
        NewCompRec& company = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
        company.name = PStr<50>(FieldText(1));
        company.phone = PStr<20>(FieldText(2));
        company.name2 = PStr<50>(FieldText(3));
        company.address = PStr<100>(FieldText(5));
        company.city = PStr<30>(FieldText(9));
        company.state = PStr<5>(FieldText(10));
        company.zip = PStr<15>(FieldText(11));
        company.ein = PStr<15>(FieldText(12));
    }
    contact.contact = PStr<32>(FieldText(4));
    contact.fax = PStr<15>(FieldText(6));
    contact.address2 = PStr<50>(FieldText(7));
    contact.email = PStr<50>(FieldText(8));
    contact.field13 = PStr<20>(FieldText(13));
    if (ref > 0) {
        PutRecord(kMICRBankInfoType, &editcompinfo::MICRBankInfo(), Size(sizeof(MICRBankInfoRec)), "MICRBankInfoHndl");
        PutRecord(kCompanyInfo10Type, &contact, kContactSize, "version10CompInfoHndl");
        CARBONSUPPORT_MYCLOSERESFILE(ref);
        if (previous != 0) UseResFile(previous);
    }
    HoldContact(contact);
    ClearPayDefaultsFixText();

    KillStateList(dropStateList);
    if (GLOBALVARIABLES_G_CHANGEDDEPTGROUP && !EDITCOMPINFO_SAVEDEPTGROUPLIST()) return false;
    if (popups) {
        // The register and its next check number. Without a choice the
        // company keeps its register: the entries before the registers are
        // the menu's commands, whose texts name no register.
        const SmallInt reg = PopupValue(kRegisterPopup);
        if (reg >= kFirstRegisterEntry) {
            CheckOnly(RegistersMenu(), kFirstRegisterEntry, reg);
            const Str255 registerName = TabMenuText(kRegisterPopup, reg);
            TheDefaults().fileNames[kFileRegister] = PStr<33>(registerName);
            KeepInCompanyIdentity(kFileRegister, registerName);
            GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(registerName, 0);
        }
        // The employee list; without a choice the company keeps its list.
        const SmallInt list = PopupValue(kListPopup);
        if (list > 0) {
            CheckOnly(ListsMenu(), 1, list);
            TheDefaults().fileNames[kFileEmployeeList] = PStr<33>(TabMenuText(kListPopup, list));
        }
    }
    return true;
}

void EDITCOMPINFO_DROPCOMPANYEZSCREEN() {
    DropStateList();
    GLOBALVARIABLES_G_CHANGEDDEPTGROUP = false;
}

void EDITCOMPINFO_HANDLECOMPANYDIALOG(SmallInt item, const EventRecord& event) {
    DialogPtr dialog = EZDialog();
    switch (item) {
    case 46: case 47: EDITCOMPINFO_SHOWDEPTGROUPKIND(false); break;
    case 48: case 49: EDITCOMPINFO_SHOWDEPTGROUPKIND(true); break;
    case 50: EDITCOMPINFO_ADDDEPTGROUP(); break;
    case 51: EDITCOMPINFO_RENAMEDEPTGROUP(); break;
    case 52: {
        ListHandle list = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().list : nullptr;
        if (!list || !dialog) break;
        GrafPtr saved = GetQDGlobalsThePort();
        SetPortWindowPort(GetDialogWindow(dialog));
        Point where = event.where;
        GlobalToLocal(&where);
        const bool twice = LClick(where, event.modifiers, list);
        Cell cell{0, 0};
        const bool selected = LGetSelect(true, &cell, list);
        if (ControlHandle edit = UTILITIES_GETCHANDLE(dialog, 51)) HiliteControl(edit, selected ? 0 : 255);
        SetPort(saved);
        if (twice && selected) EDITCOMPINFO_RENAMEDEPTGROUP();
        break;
    }
    case kRegisterPopup: HandleFilePopup(item, kFirstRegisterEntry, kFileRegister); break;
    case kListPopup: HandleFilePopup(item, kFirstListEntry, kFileEmployeeList); break;
    default: break;
    }
}

void EDITCOMPINFO_NEWCOMPANYFROMWIZARD() {
    GLOBALVARIABLES_G_CONVERTINGQUICKBOOKS = false;
    // The open company's identity is kept before the wizard takes its place.
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec))) {
        const SmallInt previous = CurResFile();
        const SmallInt ref = OpenCompanyResources(fsRdWrPerm);
        if (ref > 0) {
            PutRecord(kCompanyInfoType, *GLOBALVARIABLES_CURRENTCOMPANY, Size(sizeof(NewCompRec)), "NewCompHndl");
            CloseResFile(ref);
        }
        if (previous > 0) UseResFile(previous);
    }
    Str255 name;
    OpenNewCompanyWizard(name);
    if (name.empty()) return;

    DefaultBlock& defaults = TheDefaults();
    defaults.fileNames[kFileCompany] = PStr<33>(name);
    if (GLOBALVARIABLES_EZWINDOW) SetWTitle(EZWindow(), name);
    INITUTILS_COMPANYFOLDER = name;
    INITUTILS_COMPANYFOLDER += ":";
    INITUTILS_GETALTVREFS(true);
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(Str255(kMasterListFileName), employees, kCompanyCreator,
                                                  kEmployeeListFileType);
    SmallInt master = 0;
    if (CARBONSUPPORT_FSOPEN(Str255(kMasterListFileName), employees, &master) == noErr) {
        UTILITIES_BUILDEMPLOYEELISTS(employees, 7, master, nullptr);
        FSClose(master);
    }
    // The new company is the one checked in the companies menus and the one
    // selected among the companies of the tab.
    editcompinfo::ShowCompanies();
    // The new company's check form and check numbers replace the old one's.
    GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(Str255(defaults.fileNames[kFileRegister]), 0);
    ReadTemplateFile(Str255(defaults.fileNames[kFileCheckForm]), GLOBALVARIABLES_ALTVREFS[4]);
    editcompinfo::ShowNoEmployeeOfTheOldCompany();
    if (GLOBALVARIABLES_EZDATAHANDLE && GLOBALVARIABLES_G_CURRENTMODE == kModeCompany) EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    InvalEZWindow();
}

void EDITCOMPINFO_HANDLECOMPANYICONCOMMAND(SmallInt command) {
    switch (command) {
    case 1100: EditBankInfo(); break;
    case 1101:
        ACHSUPPORT_ACHSETUP();
        InvalEZWindow();
        break;
    case 1102:
        NEWPREFS_HANDLENEWPREFS(kPrefsProgramPage);
        break;
    case 1103: {
        // The electronic-payment enrolment form of the forms program.
        FInfo info{};
        if (HGetFInfo(0, GLOBALVARIABLES_ALTVREFS[8], Str255(kEnrolmentForm), &info) != noErr) {
            utilities::StopMessage(Str255(std::string("The file \"") + kEnrolmentForm +
                                          "\" is missing from your \"Government Forms\" folder.  "
                                          "Please call our support desk to enrol."));
            break;
        }
        if (NoteAlert(kEnrolmentNoteAlert, nullptr) == 1) {
            RFINDER_STARTSIM(Str255(kMasterListFileName), Str255(kEnrolmentForm));
        }
        InvalEZWindow();
        break;
    }
    case 1104:
        OpenReminders();
        InvalEZWindow();
        break;
    case 1105: CheckStockSetup(); break;
    case 1106:
        OpenErrorChecker();
        break;
    case 1107: EDITCOMPINFO_NEWCOMPANYFROMWIZARD(); break;
    default: break;
    }
}
