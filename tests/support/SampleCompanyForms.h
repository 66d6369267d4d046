// What opening the sample company (in Documents, as the starting data
// installs it) gives a pay run: shared by the pay run test fixtures and the
// benchmarks.
#pragma once

#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "layout/TemplateFiles.h"
#include "payrun/LedgerUtils.h"
#include "payrun/PayCheckReports.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"

namespace samplecompany {

constexpr SmallInt kCheckFormsMenuID = 79;
constexpr SmallInt kRegistersMenuID = 73;

// The menus of the check forms and of the registers (six commands, then the
// registers), the company's identity, bank and MICR data, and its register and
// check form as opening the company takes them from its file (the check form
// read). "" when done; otherwise what failed.
inline std::string OpenForms() {
    GLOBALVARIABLES_NEWP7MENUS[8] = NewMenu(kCheckFormsMenuID, Str255("Check Forms"));
    PAYCHECKREPORTS_LOADCHECKSMENU(GLOBALVARIABLES_NEWP7MENUS[8]);
    GLOBALVARIABLES_THEMENU[10] = NewMenu(kRegistersMenuID, Str255("Registers"));
    for (int i = 0; i < 6; ++i) AppendMenu(GLOBALVARIABLES_THEMENU[10], Str255("(-"));
    LEDGERUTILS_BUILDFILELIST(GLOBALVARIABLES_ALTVREFS[2]);
    CompanyRec company{};
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Sample Company"), fsRdPerm, &ref) != noErr)
        return "the company file was not opened";
    LongInt count = sizeof company;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &company, "CompanyRec");
    FSClose(ref);
    if (err != noErr) return "the company file was not read";
    const SmallInt previous = CurResFile();
    const SmallInt res = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Sample Company"), fsRdPerm);
    if (res <= 0) return "the company's resources were not opened";
    editcompinfo::LoadCompanyResources(res, company);
    CloseResFile(res);
    UseResFile(previous);
    DefaultBlock& defaults = **TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS);
    defaults.fileNames[kFileRegister] = PStr<33>(company.pairs[1].name);
    defaults.fileNames[kFileCheckForm] = PStr<33>(company.pairs[5].name);
    ReadTemplateFile(Str255(defaults.fileNames[kFileCheckForm]), GLOBALVARIABLES_ALTVREFS[4]);
    return "";
}

}  // namespace samplecompany
