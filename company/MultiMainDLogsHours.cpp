// The pay run's switch for hours from time cards (part of the MultiMainDLogs module).
#include "app/GlobalVariables.h"
#include "company/MultiMainDLogs.h"

bool MULTIMAINDLOGS_IMPORTFROMTC = false;

namespace {
void Reset() { MULTIMAINDLOGS_IMPORTFROMTC = false; }
const GlobalReset kResetImportFromTC(&Reset);
}  // namespace
