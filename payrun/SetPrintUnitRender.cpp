// Check-form rendering: the run state of check printing.
#include "app/GlobalVariables.h"
#include "payrun/SetPrintUnit.h"

bool SETPRINTUNIT_PRINTINGALLQUEUE = false;
uint8_t SETPRINTUNIT_MAXPAGES = 0;
uint8_t SETPRINTUNIT_ONPAGE = 1;
bool SETPRINTUNIT_RUNTHROUGHQUEUE = false;
bool SETPRINTUNIT_ABORTED = false;
bool SETPRINTUNIT_TESTPRINTING = false;
bool SETPRINTUNIT_JUSTENTER = false;

namespace {
void ResetCheckPrintingGlobals() {
    SETPRINTUNIT_PRINTINGALLQUEUE = false;
    SETPRINTUNIT_MAXPAGES = 0;
    SETPRINTUNIT_ONPAGE = 1;
    SETPRINTUNIT_RUNTHROUGHQUEUE = false;
    SETPRINTUNIT_ABORTED = false;
    SETPRINTUNIT_TESTPRINTING = false;
    SETPRINTUNIT_JUSTENTER = false;
}
const GlobalReset kResetCheckPrintingGlobals(&ResetCheckPrintingGlobals);
}  // namespace

// Placeholders until the renderer lands.
bool SETPRINTUNIT_PREPARETOPRINT(TemplateHndl, bool, PMPrintSettings&) { return false; }
void SETPRINTUNIT_PRINTFORM(TemplateHndl, SmallInt, bool, PMPrintSettings&) {}
bool SETPRINTUNIT_ITSANUMBER(TemplateHndl) { return false; }
void SETPRINTUNIT_DRAWLONGSTRING(const Str255&, SmallInt, SmallInt, SmallInt) {}
