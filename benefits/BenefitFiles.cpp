#include "benefits/BenefitFiles.h"

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"

namespace benefitfiles {

Str255 FileTableEntry(int entry) {
    Handle d = GLOBALVARIABLES_THEDEFAULTS;
    if (!d || !*d || GetHandleSize(d) < Size(sizeof(DefaultBlock))) return Str255();
    return Str255(TheDefaults().fileNames[entry]);
}

std::string FileText(const Str255& name) {
    return name.empty() ? std::string("(no file)") : "\"" + name.utf8() + "\"";
}

OSErr OpenError(const File& file) {
    const OSErr resErr = ResError();
    FSSpec spec{};
    const OSErr nameErr = DISKUTILS_EMPLOYEEFILESPEC(file.name, file.folder, &spec);
    if (nameErr != noErr) return nameErr;
    return resErr != noErr ? resErr : OSErr(resFNotFound);
}

}  // namespace benefitfiles
