// Damage to the files of a company that its opening does not read whole,
// named when the company is opened (at start and when the person switches to
// it): its company record cut short (or emptied, when the company's newest
// backup holds one), a missing item file, a missing or
// damaged companion ("._name": the Finder information and the resource fork)
// of an item file or of a pay history, a pay history whose employee file is
// missing, a liability register whose rows do not read. The files are left
// as they are.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace companydamage {

// What is wrong, one line a file ("\"name\": what is wrong"), for the open
// company whose company file is named company (folder-table slots 0, 1, 18).
std::vector<std::string> DamagedCompanyFiles(const Str255& company);
// Tells the person what DamagedCompanyFiles finds, in one stop message, and
// writes each line to the diagnostic log. Nothing when nothing is wrong.
void NameDamagedCompanyFiles(const Str255& company);

}  // namespace companydamage
