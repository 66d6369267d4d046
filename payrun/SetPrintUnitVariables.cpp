// Check-form variables: placeholders until the fill routines land.
#include "payrun/SetPrintUnit.h"

void SETPRINTUNIT_GETTHEVAR(TemplateHndl) {}
LongInt SETPRINTUNIT_RETURNADJGROSS() { return 0; }
LongWord SETPRINTUNIT_RETURNPPSTARTDATE(LongWord endDate) { return endDate; }
Str255 SETPRINTUNIT_RETRIEVEFSA(SmallInt) { return Str255(); }
Str255 SETPRINTUNIT_RETURNSTATENAMEID(bool, bool, SmallInt) { return Str255(); }
Str255 SETPRINTUNIT_GETVACATION(SmallInt) { return Str255(); }
void SETPRINTUNIT_RETURNVAR(TemplateHndl) {}
bool SETPRINTUNIT_NOTHOURLY(YTDRecInMemHndl) { return true; }
void SETPRINTUNIT_FIGACCUM(TemplateHndl) {}
SmallInt SETPRINTUNIT_REMAPTYPES(SmallInt, SmallInt) { return -1; }
void SETPRINTUNIT_ADDTHEYTDS(bool) {}
bool SETPRINTUNIT_NOTZERO(YTDRecInMemHndl) { return false; }
bool SETPRINTUNIT_NOTHOURLYRATE(YTDRecInMemHndl) { return true; }
LongInt SETPRINTUNIT_ALLHOURS() { return 0; }
void SETPRINTUNIT_DRAWDETAILCOLUMN(TemplateHndl, SmallInt) {}
