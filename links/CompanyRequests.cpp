// The company check of a chart hand-off and the look-up of a company by its EIN.
#include "links/CompanyRequests.h"

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Folders.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/MacText.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr std::size_t kEINDigits = 9;
constexpr SmallInt kCompanyFolderSlot = 0;

// Alert 1045 with the text, as a note.
void Note(const std::string& text) { utilities::NoteMessage(Str255::fromBytes(text)); }

// The open company's EIN, digits only; empty when no company is open.
std::string OpenCompanyEIN() {
    Handle company = GLOBALVARIABLES_CURRENTCOMPANY;
    if (!company || !*company || GetHandleSize(company) < Size(sizeof(NewCompRec))) return std::string();
    const NewCompRec identity = **reinterpret_cast<NewCompRec**>(company);
    return links::EINDigits(identity.ein.bytes());
}

// The EIN digits of a company file's identity; false when it has none.
bool CompanyFileEIN(const Str255& name, LongInt folder, std::string& digits) {
    diskutils::EmployeeResFork fork(name, folder, fsRdPerm);
    if (!fork.ok()) return false;
    fork.use();
    Handle identity = PAYROLLVARIABLES_ADJGET1RESOURCE(kCompanyInfoType, kCompanyResID, Str255("NewCompHndl"));
    if (!identity) return false;
    bool found = false;
    if (GetHandleSize(identity) >= Size(sizeof(NewCompRec))) {
        const NewCompRec rec = **reinterpret_cast<NewCompRec**>(identity);
        digits = links::EINDigits(rec.ein.bytes());
        found = true;
    }
    ReleaseResource(identity);
    return found;
}

// The company list of the Company tab shows the company now open as the chosen row.
void SelectCompanyRow(const Str255& company) {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!list) return;
    for (SmallInt row = 0; row < LRowCount(list); ++row) {
        Cell cell{};
        cell.v = row;
        Str255 text;
        UTILITIES_GETSTRINGINLIST(list, cell, text);
        LSetSelect(EqualString(text, company, false, false), cell, list);
    }
}

}  // namespace

namespace links {

std::string EINDigits(std::string_view ein) {
    std::string digits;
    for (char c : ein)
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
}

bool HandOffEIN(const Str255& fileName, std::string& digits) {
    digits.clear();
    const std::string_view name = fileName.bytes();
    if (name.size() != 3 + kEINDigits) return false;
    if (!EqualString(Str255::fromBytes(name.substr(0, 3)), Str255("COA"), false, false)) return false;
    const std::string_view rest = name.substr(3);
    if (EINDigits(rest) != rest) return false;
    digits = std::string(rest);
    return true;
}

bool IsInHandOffFolder(const FSSpec& file) {
    SmallInt volume = 0;
    LongInt folder = 0;
    if (FindFolder(kOnSystemDisk, kChewableItemsFolderType, kDontCreateFolder, &volume, &folder) != noErr) return false;
    return folder != 0 && file.parID == folder;
}

}  // namespace links

bool FindCompanyFromEIN(Str255& ein) {
    const std::string sought = links::EINDigits(ein.bytes());
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kCompanyFolderSlot];
    bool found = false;
    for (SmallInt index = 1; index > 0 && !found && folder != 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != kCompanyFileType) continue;
        const Str255 name(info.name);
        std::string digits;
        if (!CompanyFileEIN(name, folder, digits) || digits.empty() || digits != sought) continue;
        ein = name;
        found = true;
    }
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    return found;
}

bool QUICKBOOKSLINK_QBCHECKCOMPANY(const FSSpec& file) {
    const Str255 fileName(file.name);
    std::string digits;
    // Only "COA" and the nine digits of an EIN name a hand-off.
    if (!links::HandOffEIN(fileName, digits)) return false;
    // The accounting program leaves its charts in the hand-off folder; a file
    // of that name anywhere else was not left there by it.
    if (!links::IsInHandOffFolder(file)) {
        Note("The chart of accounts \"" + std::string(fileName.bytes()) +
             "\" was not read: QuickBooks hands its charts over only in the Cleanup At Startup folder.");
        return false;
    }
    if (OpenCompanyEIN() == digits) return true;

    Str255 company = Str255::fromBytes(digits);
    if (!FindCompanyFromEIN(company)) {
        Note("QuickBooks has requested that another company be opened, but no company with the Federal EIN \"" +
             digits + "\" exists.");
        return false;
    }
    if (!HandleModeSwitch(kModeCompany, 1)) {
        Note("QuickBooks has requested that another company be opened, but you cancelled the operation.");
        return false;
    }
    const bool switched = MAINLOOPS_SWITCHCOMPANYONTAB(company);
    if (switched) SelectCompanyRow(company);
    InvalEZWindow();
    if (!switched) {
        Note("QuickBooks has requested that another company be opened, but the company \"" +
             std::string(company.bytes()) + "\" could not be opened.");
        return false;
    }
    return true;
}
