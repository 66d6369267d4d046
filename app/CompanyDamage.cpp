#include "app/CompanyDamage.h"

#include <sys/stat.h>

#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/BackupRestoreRestore.h"
#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/PayHistoryRows.h"
#include "payrun/SetPrintUnit.h"
#include "platform/AppleDouble.h"
#include "platform/Files.h"
#include "platform/FolderNames.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace companydamage {
namespace {

// What is wrong with the companion ("._name", the Finder information and
// the resource fork) of the file name of folder; empty when nothing is.
std::string CompanionDamage(LongInt folder, const Str255& name) {
    const std::string companion = "\"._" + name.utf8() + "\"";
    struct stat st{};
    if (!platform::StatCompanionOfName(folder, name, &st)) return companion + " holding its resource fork is missing";
    // (Refused unread: the resource layer reads none longer.)
    if (uint64_t(st.st_size) > platform::appledouble::kMostCompanionBytes)
        return utilities::FileTooLongText(companion, int64_t(st.st_size),
                                          int64_t(platform::appledouble::kMostCompanionBytes));
    FSSpec spec{};
    if (FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, folder, name, &spec) != noErr) return "";
    if (platform::ResourceForkDamaged(spec)) return companion + " holding its resource fork is damaged";
    return "";
}

}  // namespace

std::vector<std::string> DamagedCompanyFiles(const Str255& company) {
    std::vector<std::string> lines;
    // Nothing is written while the files are looked at: each folder is
    // checked once and each name looked up once.
    const platform::LookupsOfOneRun lookups;
    const auto note = [&](const Str255& file, const std::string& what) {
        lines.push_back("\"" + file.utf8() + "\": " + what);
    };
    // The company file: its company record (the name, the addresses, the
    // identity and the names of the company's files) comes first.
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    CatInfo info;
    if (defaults != 0 && GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, defaults, 0, company, &info) == noErr && !info.isFolder) {
        if (info.dataLength > 0 && info.dataLength < LongInt(sizeof(CompanyRec)))
            note(company, "the company file ends inside its company record");
        // A company the wizard made has no record until its departments or
        // groups are first saved: an empty data fork is damage only when the
        // company's newest backup holds a record (nothing ever empties it).
        LongInt held = 0;
        std::string dated;
        if (info.dataLength == 0 && CompanyFileInNewestBackup(company, &held, &dated) &&
            held >= LongInt(sizeof(CompanyRec)))
            note(company, "the company file is empty, but its backup of " + dated + " holds its company record");
    }
    // The item files: their items' settings are resources.
    const LongInt items = GLOBALVARIABLES_ALTVREFS[18];
    const char* const standard[3] = {kIncomeSourcesName, kDeductionTypesName, kEmployerContributionsName};
    for (int k = 0; k < 3 && items != 0; ++k) {
        Str255 name(GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileIncomeItems + k]) : Str255());
        if (name.empty()) name = Str255(standard[k]);
        FSSpec spec{};
        if (FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, items, name, &spec) != noErr) {
            note(name, "the item file is missing");
            continue;
        }
        if (const std::string what = CompanionDamage(items, name); !what.empty()) note(name, "the file " + what);
    }
    // The pay histories: the version of each is a resource.
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    const std::string suffix = kPayHistorySuffix;
    std::vector<Str255> histories;
    // The folder's file names alone: no file's companion is read for them.
    std::vector<Str255> files;
    if (employees != 0) platform::FileNamesIn(employees, files);
    for (const Str255& file : files) {
        const std::string_view n = file.bytes();
        if (n.size() > suffix.size() && n.substr(n.size() - suffix.size()) == suffix) histories.push_back(file);
    }
    for (const Str255& name : histories) {
        if (const std::string what = CompanionDamage(employees, name); !what.empty())
            note(name, "the pay history's file " + what);
        // A pay history without its employee: his master file (and its
        // companion) gone, he would drop out of every list without a word.
        const Str255 employee = Str255::fromBytes(name.bytes().substr(0, name.size() - suffix.size()));
        // (Whether it is there is all that is asked: its companion is not read.)
        FSSpec master{};
        if (FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, employees, employee, &master) == fnfErr) {
            note(name, "the pay history's employee file \"" + employee.utf8() + "\" is missing");
            continue;
        }
        // Its rows against its checks (a part of a row, or junk, after the
        // last check's rows), as the main job's start and every print path
        // find it: its length, not its rows, is read.
        if (const std::string damage = setprintunit::PayHistoryDamage(employee, employees); !damage.empty())
            note(name, damage);
    }
    // The liability registers: a row that does not read (junk anywhere
    // among them, or a part of a row at the end), as the main job's start
    // finds it.
    for (const liabilityregs::DamagedRegister& d : liabilityregs::DamagedRegisters(GLOBALVARIABLES_ALTVREFS[2]))
        note(d.name, d.readErr != noErr ? "the liability register cannot be read (error " +
                                              std::to_string(d.readErr) + ")"
                                        : "the liability register is damaged (" + d.damage + ")");
    return lines;
}

void NameDamagedCompanyFiles(const Str255& company) {
    const std::vector<std::string> lines = DamagedCompanyFiles(company);
    if (lines.empty()) return;
    // The message holds 255 characters: the files past what fits are counted
    // (the log names each).
    const std::string end = ".  They were left as they are; restore them from a backup.";
    std::string text = "Files of the company \"" + company.utf8() + "\" are damaged or missing: ";
    std::size_t shown = 0;
    for (; shown < lines.size(); ++shown) {
        const std::string next = (shown == 0 ? "" : "; ") + lines[shown];
        const std::string more = "; and " + std::to_string(lines.size() - shown - 1) + " more (see the log)";
        if (Utf8ToMacRoman(text + next + (shown + 1 < lines.size() ? more : "") + end).size() > 255 && shown > 0) break;
        text += next;
    }
    if (shown < lines.size()) text += "; and " + std::to_string(lines.size() - shown) + " more (see the log)";
    text += end;
    for (const std::string& line : lines)
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("A file of the company \"" + company.utf8() + "\" is damaged: " + line));
    utilities::StopMessage(Str255(text));
}

}  // namespace companydamage
