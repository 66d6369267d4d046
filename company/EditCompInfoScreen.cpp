// The Company tab: filling it from the open company's records and saving it.
#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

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

}  // namespace

void EDITCOMPINFO_FILLCOMPANYEZSCREEN() {
    const SmallInt previous = CurResFile();
    const SmallInt ref = OpenCompanyResources(fsRdWrShPerm);
    version10CompInfoRec contact{};
    if (ref > 0) {
        MICRBankInfoRec& bank = editcompinfo::MICRBankInfo();
        bank = MICRBankInfoRec{};
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kMICRBankInfoType, kCompanyResID, Str255("MICRBankInfoHndl"))) {
            std::memcpy(&bank, *h, std::min<std::size_t>(sizeof bank, std::size_t(GetHandleSize(h))));
            ReleaseResource(h);
        }
        contact = LoadContact();
        CARBONSUPPORT_MYCLOSERESFILE(ref);
        if (previous != 0) UseResFile(previous);
    } else if (GLOBALVARIABLES_G_VERSION10COMPINFO &&
               GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= kContactSize) {
        std::memcpy(&contact, *GLOBALVARIABLES_G_VERSION10COMPINFO, sizeof contact);
    }
    HoldContact(contact);
    // Not built yet: the 'DDfm' reload of the tab's filling — the company
    // switch has loaded it already.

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
    // Not built yet: the tab's three pop-ups (check form, register, employee
    // list) filled from the check-forms, registers and employee-lists menus.
}

bool EDITCOMPINFO_DUMPCOMPANYEZSCREEN(bool dropStateList) {
    // Not built yet: the check-form pop-up's choice (item 35) and the refusal
    // "Please select a checkform to use before continuing!" — the tab keeps
    // the check form the company already uses.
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
    // Not built yet: clearing the string at offset 52 of "Pay Defaults"' 'HpFx' 128.

    KillStateList(dropStateList);
    if (GLOBALVARIABLES_G_CHANGEDDEPTGROUP && !EDITCOMPINFO_SAVEDEPTGROUPLIST()) return false;
    // Not built yet: the register (item 36) and employee-list (item 37)
    // pop-ups' choices into the file table and the next check number.
    return true;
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
    default:
        // Not built yet: items 36 and 37 — item 1 of the register and list
        // pop-ups creates a new register or employee list.
        break;
    }
}

void EDITCOMPINFO_HANDLECOMPANYICONCOMMAND(SmallInt command) {
    switch (command) {
    case 1100: EditBankInfo(); break;
    case 1101: utilities::NotAvailable("Direct Deposit"); break;
    case 1102: utilities::NotAvailable("Preferences"); break;
    case 1103: utilities::NotAvailable("Electronic Payment Enrolment"); break;
    case 1104: utilities::NotAvailable("Reminders"); break;
    case 1105: utilities::NotAvailable("Check Stock"); break;
    case 1106: utilities::NotAvailable("Error Checking"); break;
    case 1107: utilities::NotAvailable("New Company"); break;
    default: break;
    }
    // Not built yet: commands 1101-1107 — direct deposit, preferences, the
    // enrolment form, reminders, check stock, error checking, new company.
}
