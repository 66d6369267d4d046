// Conversion of old items to tax-table ids, at every start while no
// deduction or employer contribution carries one: the wizard proposes a tax
// of the tax tables for each item, and every employee file then follows.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11DeductionEditorSupport.h"
#include "items/V11VEAssistant.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportMenus.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kStationeryName = "Default Stationery";
constexpr LongInt kSettingsStart = LongInt(sizeof(NewRecord));
constexpr LongInt kSettingSize = LongInt(sizeof(OtherRecord));
constexpr Size kConfigSize = 256;

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

// A deduction or contribution the tables may compute: a tax type, or a type
// that the wizard proposes a state tax for.
bool MayBeATax(const IncWithRec& item, SmallInt kind) {
    if (!RIVODADISUPPORT_NOTAREASONABLERBTYPE(item.typeWord, kind)) return true;
    const LongInt t = item.typeWord;
    if (kind == kItemDeduction)
        return CARBONSUPPORT_BTST(t, dtDisability) || CARBONSUPPORT_BTST(t, dtTraining) ||
               CARBONSUPPORT_BTST(t, dtUnemployment);
    return CARBONSUPPORT_BTST(t, ctDisability) || CARBONSUPPORT_BTST(t, ctTraining);
}

// The filing status as a configuration pair's value, empty for none.
std::string StatusValue(SmallInt filingStatus) {
    switch (filingStatus) {
    case 1: return "1";
    case 2:
    case 3: return "2";
    case 4: return "3";
    default: return {};
    }
}

// The configuration string 'Txcf' 128 of the open resource file with the
// status pair put in its place: an earlier pair of that name is replaced,
// never added again, and the string keeps at most 255 characters.
void PutStatusPair(const std::string& value) {
    Str255 config;
    Handle h = Get1Resource(kTaxConfigResType, 128);
    if (h && GetHandleSize(h) > 0) {
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        config = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 1),
                                                    std::min<std::size_t>(p[0], std::size_t(GetHandleSize(h) - 1))));
    }
    // The pair goes through the employee configuration's one writer.
    const Str255 kept = GLOBALVARIABLES_G_TAXCONFIGSTRING;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = config;
    RIVODADISUPPORT_INSERTINTOVARLIST(Str255("FSFE"), Str255(value));
    const Str255 updated = GLOBALVARIABLES_G_TAXCONFIGSTRING;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = kept;
    // A pair that no longer fits whole leaves the string as it was.
    if (updated.size() >= 255 && updated.bytes().back() != ';') {
        if (h) ReleaseResource(h);
        return;
    }
    if (h && updated == config) {
        ReleaseResource(h);
        return;
    }
    if (!h) {
        h = NewHandleClear(kConfigSize);
        if (!h) return;
        AddResource(h, kTaxConfigResType, 128, Str255());
        if (ResError() != noErr) {
            DisposeHandle(h);
            return;
        }
    }
    SetHandleSize(h, kConfigSize);
    std::memset(*h, 0, std::size_t(kConfigSize));
    (*h)[0] = char(updated.size());
    std::memcpy(*h + 1, updated.bytes().data(), updated.size());
    ChangedResource(h);
    WriteResource(h);
    ReleaseResource(h);
}

void ConvertEmployeeFile(const Str255& file) {
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(file, EmployeeFolder(), &spec) != noErr) return;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdWrPerm, &ref) != noErr) return;
    NewRecord master{};
    LongInt count = kSettingsStart;
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &master, Str255("NewRecord")) != noErr || count != kSettingsStart) {
        FSClose(ref);
        return;
    }
    if (const std::string value = StatusValue(master.filingStatus); !value.empty()) {
        const SmallInt previous = CurResFile();
        const SmallInt res = FSpOpenResFile(&spec, fsRdWrPerm);
        if (res > 0) {
            UseResFile(res);
            PutStatusPair(value);
            CloseResFile(res);
        }
        UseResFile(previous);
    }
    for (LongInt at = kSettingsStart;; at += kSettingSize) {
        if (SetFPos(ref, fsFromStart, at) != noErr) break;
        OtherRecord s{};
        count = kSettingSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &s, Str255("OtherRecord")) != noErr || count != kSettingSize) break;
        if (!RIVODADISUPPORT_RECORDHASRIVODADIID(s)) continue;
        for (SmallInt bit = 10; bit <= 16; ++bit) s.methodWord &= ~(LongInt(1) << bit);
        s.methodWord &= ~(LongInt(1) << 24);
        s.methodWord |= LongInt(1) << 15;
        count = kSettingSize;
        if (SetFPos(ref, fsFromStart, at) != noErr) break;
        KeepTheErr(PAYROLLVARIABLES_ADJWRITE(ref, &count, &s, Str255("OtherRecord")));
    }
    KeepTheErr(FSClose(ref));
}

}  // namespace

void RIVODADISUPPORT_CONVERTEMPLOYEESTORIVODADI() {
    ConvertEmployeeFile(Str255(kStationeryName));
    for (const Str255& name : deductioneditor::ListedEmployees(Str255(kMasterListName))) ConvertEmployeeFile(name);
}

void RIVODADISUPPORT_CONVERTTONEWRIVODADI() {
    if (!RIVODADISUPPORT_G_RIVODADIVALID) return;
    std::vector<std::pair<SmallInt, SmallInt>> taxes;
    for (SmallInt kind : {SmallInt(kItemDeduction), SmallInt(kItemEmployer)}) {
        const SmallInt count = CountItemRecords(kind);
        for (SmallInt i = 0; i < count; ++i) {
            IncWithRec item{};
            if (ReadItemRecord(kind, i, item) != noErr) continue;
            // A company with a tax-table id is converted.
            if (item.taxTableID > 0) return;
            if (MayBeATax(item, kind)) taxes.emplace_back(kind, i);
        }
    }
    // The wizard shows only when there is a tax to convert.
    if (!taxes.empty()) {
        std::vector<std::pair<SmallInt, SmallInt>> pages;
        for (SmallInt kind : {SmallInt(kItemDeduction), SmallInt(kItemEmployer)})
            for (SmallInt i = 0, n = CountItemRecords(kind); i < n; ++i) pages.emplace_back(kind, i);
        RIVODADISUPPORT_RUNCONVERSIONWIZARD(pages);
    }
    RIVODADISUPPORT_CONVERTEMPLOYEESTORIVODADI();
}
