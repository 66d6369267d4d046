#include "calc/JobCosting.h"

#include "app/GlobalVariables.h"

MenuRef JOBCOSTING_JOBREPORTPOPUP = nullptr;

namespace {
void ResetJobCostingGlobals() { JOBCOSTING_JOBREPORTPOPUP = nullptr; }
const GlobalReset kResetJobCostingGlobals(&ResetJobCostingGlobals);
}  // namespace
