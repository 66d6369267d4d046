#include "timecards/ImportEmployees.h"

#include "app/GlobalVariables.h"

Str255 IMPORTEMPLOYEES_IMPORTHOURSFROM;

namespace {
void Reset() { IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255(); }
const GlobalReset kResetImportEmployees(&Reset);
}  // namespace
