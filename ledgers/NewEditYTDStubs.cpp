// Placeholders removed one by one as the tab is built.
#include "ledgers/NewEditYTD.h"

// Bodies that do nothing and touch no shared state; those with a result return false or zero. A
// program may hold only one definition of each such function, so none of these can be linked
// beside another body with the same signature.
void NEWEDITYTD_READTHEYTDS(SmallInt) { }
void NEWEDITYTD_WRITETHEYTDS(SmallInt) { }
void NEWEDITYTD_GETVACAHOURS(LongWord) { }
void NEWEDITYTD_PUTVACAHOURS(LongWord) { }
void NEWEDITYTD_LOADP7YTDS() { }
void NEWEDITYTD_HANDLEEDITYTD(SmallInt, const EventRecord&) { }
void NEWEDITYTD_HANDLEPAYHISTORYICONCOMMAND(SmallInt) { }
bool NEWEDITYTD_SWAPEMPYTDDATA(bool, Point) { return false; }
void NEWEDITYTD_SHOWCHECK(SmallInt) { }
// False is what a cancelled save question gives, so a caller that tests it stops before dropping
// the check on screen.
bool NEWEDITYTD_ASKTOSAVE() { return false; }
void NEWEDITYTD_DELETEDIALOG() { }
void NEWEDITYTD_DELETEPAYCHECK(SmallInt, bool) { }
void NEWEDITYTD_DELETEALLCHECKS(LongWord) { }
bool NEWEDITYTD_ADDREMOVEITEMS(bool) { return false; }
bool NEWEDITYTD_VAREXISTS(const Str255&, SmallInt) { return false; }
void NEWEDITYTD_INSERTENTRY(const YTDRecord&, const Str255&) { }
void NEWEDITYTD_NEWPERIOD() { }
void NEWEDITYTD_DUPLICATEPERIOD() { }
void NEWEDITYTD_FILLHANDLE(YTDRecInMemHndl, SmallInt) { }
bool NEWEDITYTD_GEEZABUN() { return false; }
void NEWEDITYTD_LOADINCWITHDEDS() { }
void NEWEDITYTD_KILLINCWITHDEDS() { }
void NEWEDITYTD_HANDLEREPRINT() { }
// The empty braces give zero, and the referenced argument keeps its value.
LongInt NEWEDITYTD_LOCALRETURNNET(LongInt&) { return {}; }
