// The pay run's switches for hours from time cards and from the accounting
// program's time report (part of the MultiMainDLogs module).
#include "app/GlobalVariables.h"
#include "company/MultiMainDLogs.h"

bool MULTIMAINDLOGS_IMPORTFROMTC = false;
bool MULTIMAINDLOGS_IMPORTTCFROMQB = false;

namespace {
void Reset() {
    MULTIMAINDLOGS_IMPORTFROMTC = false;
    MULTIMAINDLOGS_IMPORTTCFROMQB = false;
}
const GlobalReset kResetImportFromTC(&Reset);
}  // namespace
