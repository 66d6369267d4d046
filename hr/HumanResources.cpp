#include "hr/HumanResources.h"

#include "app/GlobalVariables.h"

ControlHandle HUMANRESOURCES_G_HRTABSEPARATORS[kHRTabSeparators] = {};
SmallInt HUMANRESOURCES_G_PREVIOUSHRMODE = -1;

namespace {
void Reset() {
    for (ControlHandle& c : HUMANRESOURCES_G_HRTABSEPARATORS) c = nullptr;
    HUMANRESOURCES_G_PREVIOUSHRMODE = -1;
}
const GlobalReset kResetHumanResources(&Reset);
}  // namespace
